/*
 * Reads the update's size limits and waits from settings through Numero, which keeps the built-in
 * default whenever a value is missing, unreadable, not finite or not positive. Megabytes and
 * Milissegundos then convert units and hold each value to its range.
 */
#include "LimitesAtualizacao.h"

#include "platform/Configuracoes.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// A positive number of the setting `nome`, else `padrao`.
double Numero(const char* nome, double padrao) {
    bool ok = false;
    const double valor = Configuracao::Valor(QString::fromLatin1(nome), QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(valor) && valor > 0 ? valor : padrao;
}

qint64 Megabytes(const char* nome, qint64 padrao) {
    // A value of 1e6 MB or more keeps the default, so the byte count stays far from qint64
    // overflow; "0.5" gives 524288 bytes.
    const double mb = Numero(nome, static_cast<double>(padrao));
    return mb >= 1e6 ? padrao * 1024 * 1024 : static_cast<qint64>(mb * 1024 * 1024);
}

int Milissegundos(const char* nome, int padrao) {
    // The default goes in as seconds so that a missing setting comes back unchanged: 5000 becomes
    // 5.0, then 5000 again.
    const double segundos = Numero(nome, padrao / 1000.0);
    // Out-of-range values are clamped, not dropped: "0.05" gives 100 ms and "90000" gives
    // 86400000.
    return static_cast<int>(std::lround(std::clamp(segundos, 0.1, 86400.0) * 1000));
}

} // namespace

TLimitesArquivo LimitesArquivoConfigurados() {
    TLimitesArquivo limites;
    limites.arquivo = Megabytes("UPDATE_MAX_ARCHIVE_MB", 200);
    limites.extraido = Megabytes("UPDATE_MAX_EXTRACTED_MB", 256);
    const double razao = Numero("UPDATE_MAX_RATIO", 200);
    // Decimals are truncated, so "2.9" allows 2:1; a ratio below 1, or 1e9 and above, keeps 200.
    limites.razao = razao >= 1 && razao < 1e9 ? static_cast<qint64>(razao) : 200;
    return limites;
}

TEsperasAtualizacao EsperasConfiguradas() {
    TEsperasAtualizacao esperas;
    esperas.aviso = Milissegundos("UPDATE_NOTICE_SECONDS", esperas.aviso);
    esperas.inicio = Milissegundos("UPDATE_START_SECONDS", esperas.inicio);
    esperas.concluida = Milissegundos("UPDATE_DONE_SECONDS", esperas.concluida);
    esperas.falha = Milissegundos("UPDATE_FAILURE_SECONDS", esperas.falha);
    // Both lock waits read the one setting, with travaNova's default.
    esperas.fimAntigo = esperas.travaNova = Milissegundos("UPDATE_LOCK_SECONDS", esperas.travaNova);
    return esperas;
}
