#pragma once

#include "LimitesAtualizacao.h"
#include "platform/VersaoArquivo.h"

#include <QString>
#include <QStringList>
#include <optional>

// What an extraction wrote and what it left out.
struct TExtracaoZip {
    QStringList extraidos; // file names written into the folder, in archive order
    QStringList ignorados; // entries left out, each with the reason
};

// Extracts every file of a ZIP archive directly into `pasta`: stored folders are dropped (each file
// goes in under its own name) and files of the same name are overwritten. Every entry is read to its
// end, so a damaged one (CRC error) fails the whole extraction. Folder entries, symbolic links and
// names that reduce to nothing, "." or ".." are left out, so nothing is ever written outside `pasta`;
// an existing symbolic link in `pasta` is replaced, never followed.
// Before anything is written, the entries' declared sizes are held to `limites` (count, sum, each
// entry's ratio); while writing, an entry that yields more than it declared stops the extraction.
// Raises EAtualizacao (with the archive's or the entry's error, or the limit passed) when the
// extraction fails; then the files this extraction wrote are removed again, so nothing of it stays.
TExtracaoZip ExtraiZipPlano(const QString& arquivoZip, const QString& pasta, const TLimitesArquivo& limites);

// The program found in an update archive.
struct TProgramaNoZip {
    QString entrada; // the entry's name in the archive
    qint64 tamanho = 0;
    QString tipo; // "ELF x86-64", "script (#!/bin/sh)"
    std::optional<NumerosVersao> versao; // the version stamped into it, when it has one
};

// Checks an archive before it is registered, as the kiosks will take it: a readable ZIP within
// `limites`, holding (under any folder, in any letter case) a file named `nomePrograma` that this
// machine can run: an ELF executable of this machine's architecture, or a script starting with "#!".
// Raises EAtualizacao saying what is wrong.
TProgramaNoZip VerificaArquivoAtualizacao(const QString& arquivoZip, const QString& nomePrograma,
                                          const TLimitesArquivo& limites);

// "12,5 MB": a size for messages.
QString TextoTamanho(qint64 bytes);
