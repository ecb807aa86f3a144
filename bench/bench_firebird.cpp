// Cost of reaching the database: a fresh attach + detach, a pooled attachment, and the floor of
// any write (a bare INSERT + COMMIT on an open attachment), on the embedded engine and on the
// server. Server figures need QIR_FB_SERVER (and QIR_SYSDBA_PASSWORD), as the tests do.

#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"

#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// One database per kind, created on first use and kept open by a holder attachment (as the
// kiosk's process-wide connection keeps it open), so attach figures do not include opening the
// database file itself.
struct TBanco {
    TParametrosConexao params;
    std::unique_ptr<TAnexo> dono;
    qint64 proximoId = 0;
};

QTemporaryDir& PastaTemporaria() {
    static QTemporaryDir pasta;
    return pasta;
}

std::optional<TBanco>& Embutido() {
    static std::optional<TBanco> banco;
    if (!banco) {
        banco.emplace();
        banco->params = {PastaTemporaria().filePath(QStringLiteral("bench.fdb")), QStringLiteral("SYSDBA"),
                         QString(), QString(), QStringLiteral("ISO8859_1")};
        banco->dono = TAnexo::Cria(banco->params);
        banco->dono->Executa(
            QStringLiteral("CREATE TABLE T (ID BIGINT NOT NULL PRIMARY KEY, TXT VARCHAR(40))"));
    }
    return banco;
}

std::optional<TBanco> g_servidor;
bool g_servidorTentado = false;

std::optional<TBanco>& Servidor() {
    std::optional<TBanco>& banco = g_servidor;
    bool& tentado = g_servidorTentado;
    if (!tentado) {
        tentado = true;
        const QString servidor = qEnvironmentVariable("QIR_FB_SERVER");
        if (servidor.isEmpty() || qEnvironmentVariableIsEmpty("QIR_SYSDBA_PASSWORD"))
            return banco;
        banco.emplace();
        banco->params = {
            QStringLiteral("%1:%2/bench_%3.fdb")
                .arg(servidor, qEnvironmentVariable("QIR_FB_SERVER_DIR", QStringLiteral("/tmp/qir-fbserver")),
                     QUuid::createUuid().toString(QUuid::WithoutBraces)),
            QStringLiteral("SYSDBA"), qEnvironmentVariable("QIR_SYSDBA_PASSWORD"), QString(),
            QStringLiteral("ISO8859_1")};
        banco->dono = TAnexo::Cria(banco->params);
        banco->dono->Executa(
            QStringLiteral("CREATE TABLE T (ID BIGINT NOT NULL PRIMARY KEY, TXT VARCHAR(40))"));
    }
    return banco;
}

TBanco* Banco(benchmark::State& state, bool servidor) {
    std::optional<TBanco>& banco = servidor ? Servidor() : Embutido();
    if (!banco) {
        state.SkipWithError("QIR_FB_SERVER / QIR_SYSDBA_PASSWORD not set: no Firebird server");
        return nullptr;
    }
    return &*banco;
}

void BM_AnexaDesanexa(benchmark::State& state) {
    TBanco* banco = Banco(state, state.range(0) != 0);
    if (!banco)
        return;
    for (auto _ : state) {
        TAnexo anexo(banco->params);
        benchmark::DoNotOptimize(anexo.Interface());
    }
}

void BM_PoolObtemDevolve(benchmark::State& state) {
    TBanco* banco = Banco(state, state.range(0) != 0);
    if (!banco)
        return;
    TPoolAnexos pool;
    for (auto _ : state) {
        TAnexoDoPool anexo = pool.Obtem(banco->params);
        benchmark::DoNotOptimize(anexo.get());
    }
    pool.Esvazia();
}

// The statement generator writes values as literals, so the floor is measured that way.
void BM_InsertCommit(benchmark::State& state) {
    TBanco* banco = Banco(state, state.range(0) != 0);
    if (!banco)
        return;
    TAnexo anexo(banco->params);
    for (auto _ : state) {
        TTransacao transacao(anexo);
        transacao.Executa(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (%1, 'Atendimento São João')")
                              .arg(++banco->proximoId));
        transacao.Commit();
    }
}

void Alvos(benchmark::internal::Benchmark* b) {
    b->ArgName("servidor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_AnexaDesanexa)->Apply(Alvos);
BENCHMARK(BM_PoolObtemDevolve)->Apply(Alvos);
BENCHMARK(BM_InsertCommit)->Apply(Alvos);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_servidor)
        g_servidor->dono->ExcluiBanco();
    Embutido().reset();
    return 0;
}
