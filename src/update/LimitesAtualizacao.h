#pragma once

#include <QtGlobal>

// What an update may take and how long its steps wait. Each is a setting (see Configuracoes.h:
// environment variable QIR_<NAME>, else [QIR] <NAME> in qir.ini beside the program), read when the
// update runs; a value that is missing, unreadable or out of range keeps the default.

// The bounds of an update archive: a small archive must not fill a kiosk's disk.
struct TLimitesArquivo {
    qint64 arquivo = 200LL * 1024 * 1024;  // the archive itself (UPDATE_MAX_ARCHIVE_MB, 200)
    qint64 extraido = 256LL * 1024 * 1024; // every entry together, uncompressed (UPDATE_MAX_EXTRACTED_MB, 256)
    qint64 razao = 200; // an entry's uncompressed size to its compressed size (UPDATE_MAX_RATIO, 200:1)
    // Entries below this size are not held to the ratio: a small file cannot fill a disk, and short
    // runs of one byte compress far better than 200:1.
    qint64 razaoAPartirDe = 1024 * 1024;
    int entradas = 10000; // files in one archive
};

TLimitesArquivo LimitesArquivoConfigurados();

// The update's waits, in milliseconds.
struct TEsperasAtualizacao {
    int aviso = 5000;        // the notice before the window (UPDATE_NOTICE_SECONDS, 5)
    int inicio = 15000;      // the window's wait before it starts by itself (UPDATE_START_SECONDS, 15)
    int concluida = 3000;    // the final message before the restart (UPDATE_DONE_SECONDS, 3)
    int falha = 20000;       // the failure state before the window closes (UPDATE_FAILURE_SECONDS, 20)
    int fimAntigo = 30000;   // for the old process to end (UPDATE_LOCK_SECONDS, 30)
    int travaNova = 30000;   // for the new version to take the single-instance lock (UPDATE_LOCK_SECONDS)
};

// Seconds may have decimals ("0.5"); each wait is at least 100 ms and at most a day.
TEsperasAtualizacao EsperasConfiguradas();
