/*
 * Tests how a printer's state is judged. A fixed table of CUPS state-reason keywords checks which
 * ones block printing. A live check uses a queue the test creates, then pauses or sets to refuse
 * jobs and repairs again. Each way of naming the default printer must resolve to that queue,
 * report that it exists and describe its state. Once removed, the queue must be reported as not
 * installed.
 */
#include "platform/report/EstadoImpressora.h"
#include "support/FilaImpressoraTeste.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(EstadoImpressora, MotivosQueImpedemAImpressao) {
    const struct {
        const char* motivo;
        bool impede;
    } casos[] = {
        {"none", false},
        {"paused", true},
        {"offline-report", true},
        {"media-empty", true},
        {"media-empty-error", true},
        {"media-low-warning", false},
        {"toner-low-report", false},
        {"connecting-to-device", false},
        {"cups-waiting-for-job-completed", false},
        {"door-open", true},
    };
    // One EXPECT serves every row, so the reason is streamed to name the failing row.
    for (const auto& c : casos)
        EXPECT_EQ(MotivoImpedeImpressao(c.motivo), c.impede) << c.motivo;
}

// The queue's real state as CUPS reports it, through a queue of the test's own.
TEST(EstadoImpressora, EstadoDaFilaPadrao) {
    if (!FilaImpressoraTeste::Disponivel())
        GTEST_SKIP() << "no CUPS scheduler (the test script starts one)";
    FilaImpressoraTeste fila;
    const struct {
        const char* caso;
        std::function<void()> estraga;
        std::function<void()> conserta;
        const char* descricao;
    } casos[] = {
        {"pronta", [] {}, [] {}, "pronta"},
        {"pausada", [&] { fila.Pausa(); }, [&] { fila.Retoma(); }, "parada, paused"},
        {"recusando", [&] { fila.Recusa(); }, [&] { fila.Aceita(); }, "recusando trabalhos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.estraga();
        // The empty name, "Default" and "Padrão" must all resolve to the test queue, the process's
        // default printer, just as its own name does.
        for (const QString& nome :
             {QString("Default"), QString::fromUtf8("Padrão"), QString(), fila.Nome()}) {
            const TEstadoImpressora estado = ConsultaEstadoImpressora(nome);
            EXPECT_EQ(estado.Nome, fila.Nome());
            EXPECT_TRUE(estado.Existe);
            EXPECT_EQ(estado.PodeImprimir(), std::string(c.caso) == "pronta");
            EXPECT_EQ(estado.Descricao(), QString("impressora \"%1\": %2").arg(fila.Nome(), c.descricao));
        }
        // Each case repairs what it broke before the next starts, so every case begins from a
        // ready queue.
        c.conserta();
    }
    fila.Remove();
    const TEstadoImpressora ausente = ConsultaEstadoImpressora(fila.Nome());
    EXPECT_FALSE(ausente.Existe);
    EXPECT_FALSE(ausente.PodeImprimir());
    EXPECT_EQ(ausente.Descricao(), QString::fromUtf8("impressora \"%1\" não instalada").arg(fila.Nome()));
    fila.Cria();
}

} // namespace
