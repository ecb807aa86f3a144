/*
 * Checks LimitesArquivoConfigurados and EsperasConfiguradas, which build archive limits in bytes
 * and waits in milliseconds from QIR_UPDATE_* environment variables given in MB and seconds. Each
 * setting that is unreadable or out of range falls back to its default.
 */
#include "support/Suporte.h"
#include "update/LimitesAtualizacao.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Limits are stated in bytes; this converts the MB defaults.
constexpr qint64 kMB = 1024 * 1024;

// This case runs with no QIR_UPDATE_* setting in the environment, so every field is at its
// default.
TEST(LimitesAtualizacao, PadroesDasConfiguracoes) {
    const TLimitesArquivo l = LimitesArquivoConfigurados();
    EXPECT_EQ(l.arquivo, 200 * kMB);
    EXPECT_EQ(l.extraido, 256 * kMB);
    EXPECT_EQ(l.razao, 200);
    const TEsperasAtualizacao e = EsperasConfiguradas();
    EXPECT_EQ(e.aviso, 5000);
    EXPECT_EQ(e.inicio, 15000);
    EXPECT_EQ(e.concluida, 3000);
    EXPECT_EQ(e.falha, 20000);
    EXPECT_EQ(e.fimAntigo, 30000);
    EXPECT_EQ(e.travaNova, 30000);
    // A kiosk nobody touches leaves a failed update (notice, wait, failure state) well within a
    // minute of its start, with room for the start itself.
    EXPECT_LE(e.aviso + e.inicio + e.falha, 45000);
}

// A setting that cannot be read, or is out of range, keeps the default; seconds may have decimals.
TEST(LimitesAtualizacao, AjustesEValoresInvalidos) {
    // Each case sets one variable and reads one field through a lambda, so one loop covers both
    // structs. Examples: "0.5" MB gives 524288 bytes. "0", "-3", "1e12", "abc" and "nan" keep the
    // default. " 2 " with spaces reads as 2000 ms. "0.01" s expects 100 ms rather than 10.
    const struct {
        const char* variavel;
        QByteArray valor;
        std::function<qint64()> lido;
        qint64 esperado;
    } casos[] = {
        {"QIR_UPDATE_MAX_ARCHIVE_MB", "1", [] { return LimitesArquivoConfigurados().arquivo; }, kMB},
        {"QIR_UPDATE_MAX_ARCHIVE_MB", "0", [] { return LimitesArquivoConfigurados().arquivo; }, 200 * kMB},
        {"QIR_UPDATE_MAX_EXTRACTED_MB", "0.5", [] { return LimitesArquivoConfigurados().extraido; }, kMB / 2},
        {"QIR_UPDATE_MAX_EXTRACTED_MB", "1e12", [] { return LimitesArquivoConfigurados().extraido; }, 256 * kMB},
        {"QIR_UPDATE_MAX_RATIO", "abc", [] { return LimitesArquivoConfigurados().razao; }, 200},
        {"QIR_UPDATE_MAX_RATIO", "50", [] { return LimitesArquivoConfigurados().razao; }, 50},
        {"QIR_UPDATE_START_SECONDS", "0.5", [] { return qint64(EsperasConfiguradas().inicio); }, 500},
        {"QIR_UPDATE_START_SECONDS", "-3", [] { return qint64(EsperasConfiguradas().inicio); }, 15000},
        {"QIR_UPDATE_NOTICE_SECONDS", "0.01", [] { return qint64(EsperasConfiguradas().aviso); }, 100},
        {"QIR_UPDATE_DONE_SECONDS", " 2 ", [] { return qint64(EsperasConfiguradas().concluida); }, 2000},
        {"QIR_UPDATE_FAILURE_SECONDS", "nan", [] { return qint64(EsperasConfiguradas().falha); }, 20000},
        {"QIR_UPDATE_LOCK_SECONDS", "4", [] { return qint64(EsperasConfiguradas().fimAntigo); }, 4000},
        {"QIR_UPDATE_LOCK_SECONDS", "4", [] { return qint64(EsperasConfiguradas().travaNova); }, 4000},
    };
    for (const auto& c : casos) {
        // The trace shows the variable and its value, such as QIR_UPDATE_RATIO=50, next to any
        // failed expectation.
        SCOPED_TRACE(std::string(c.variavel) + "=" + c.valor.toStdString());
        // The setting is scoped to a single iteration, so cases do not see each other's values.
        const VariavelAmbienteTeste ajuste(c.variavel, c.valor);
        EXPECT_EQ(c.lido(), c.esperado);
    }
}

} // namespace
