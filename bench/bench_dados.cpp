// What the data layer adds on top of the database: a forwarded facade call (a fresh server module
// and its clone per call) with warm pooled attachments and with fresh ones, against the bare costs
// it is built from (attach + detach, GERACODIGO on an open attachment, an INSERT + COMMIT), and a
// ticket script through the server module against the same INSERT + COMMIT on an open attachment.
// Every figure runs on the embedded engine and, when QIR_FB_SERVER is set, on the server.

#include "data/ConexaoSQL.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"
#include "platform/DataHora.h"
#include "platform/gui/Aplicacao.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kGenerator = QStringLiteral("GEN_ID_ATEND_SENHA");

// One database with the whole schema and the demo office, kept open by a holder attachment (as
// the kiosk's own connection keeps it open) so that no figure includes opening the file itself.
struct TBanco {
    QString nome;
    QString local;
    std::unique_ptr<TAnexo> dono;
    qint64 proximaChave = 1'000'000;
};

TBanco CriaBanco(const QString& nome, const QString& local) {
    TAdminBanco admin(local);
    admin.Inicializa();
    admin.CarregaDemo(QStringLiteral("1.0.0.1"));
    TBanco banco{nome, local, std::make_unique<TAnexo>(admin.Parametros())};
    banco.dono->Executa(
        QStringLiteral("CREATE TABLE BENCH_PISO (ID BIGINT NOT NULL PRIMARY KEY, TXT VARCHAR(40))"));
    return banco;
}

std::vector<TBanco>& Bancos() {
    static std::vector<TBanco> bancos;
    return bancos;
}

// The kiosk's process-wide modules, pointed at one database at a time.
struct TModulos {
    std::unique_ptr<TDMServer> server;
    std::unique_ptr<TDMClient> client;
    QString ligadoA;
};

TModulos& Modulos() {
    static TModulos modulos;
    return modulos;
}

void Liga(const TBanco& banco) {
    TModulos& m = Modulos();
    if (!m.server) {
        m.server = std::make_unique<TDMServer>();
        m.client = std::make_unique<TDMClient>();
        DMServer = m.server.get();
        DMClient = m.client.get();
        gv_LocalConnection = DMServer->LocalConnectionCS;
        gv_SQLConnection = DMClient->DTSNPConexao;
        TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QStringLiteral("KORVA QIR"));
    }
    if (m.ligadoA == banco.local)
        return;
    CaminhoBanco = banco.local;
    if (!TFirebird::CriaConexao(DMServer->SQLConnectionServer, QStringLiteral("ISO8859_1"), false))
        throw Exception(QStringLiteral("no connection to ") + banco.local);
    m.ligadoA = banco.local;
}

void Desliga() {
    TModulos& m = Modulos();
    DMClient = nullptr;
    DMServer = nullptr;
    gv_LocalConnection = nullptr;
    gv_SQLConnection = nullptr;
    m.client.reset();
    m.server.reset();
    TPoolAnexos::Global().Esvazia();
}

QString InsercaoSenha() {
    return QStringLiteral(
               "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, STATUS, "
               "PREFERENCIAL, PRESENCIAL) VALUES (NEXT VALUE FOR GEN_ID_ATEND_SENHA, 1, 'CA', %1, 'A', 0, "
               "'S')")
        .arg(QuotedStr(DataSQL(Hoje())));
}

void BM_AnexaDesanexa(benchmark::State& state, TBanco* banco) {
    for (auto _ : state) {
        TAnexo anexo(banco->dono->Parametros());
        benchmark::DoNotOptimize(anexo.Interface());
    }
}

// A fresh attachment's first GERACODIGO: what a call without the pool pays twice over (module and
// clone), less the module itself.
void BM_AnexoNovoGeraCodigo(benchmark::State& state, TBanco* banco) {
    Liga(*banco);
    const TParametrosConexao parametros = DMServer->SQLConnectionServer->Parametros;
    const QString sql = QStringLiteral("SELECT NOVO FROM GERACODIGO('%1', 0)").arg(kGenerator);
    for (auto _ : state) {
        TAnexo anexo(parametros);
        benchmark::DoNotOptimize(anexo.Consulta(sql).Fields(0).AsLargeInt());
    }
}

// The facade's per-call pattern: module, clone, GERACODIGO, release; attachments from the pool.
void BM_FachadaComPool(benchmark::State& state, TBanco* banco) {
    Liga(*banco);
    for (auto _ : state)
        benchmark::DoNotOptimize(DMClient->RetornaGenerator(kGenerator, 0));
}

// The same with the pool emptied after each call: each call attaches afresh (module and clone).
void BM_FachadaSemPool(benchmark::State& state, TBanco* banco) {
    Liga(*banco);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DMClient->RetornaGenerator(kGenerator, 0));
        TPoolAnexos::Global().Esvazia(); // the detaches belong to a call without a pool
    }
}

// The parts of a facade call, each alone.
void BM_CriaModuloServidor(benchmark::State& state, TBanco* banco) {
    Liga(*banco);
    for (auto _ : state) {
        TDMServer modulo;
        benchmark::DoNotOptimize(&modulo);
    }
}

void BM_GeraCodigoAnexoAberto(benchmark::State& state, TBanco* banco) {
    TAnexo anexo(banco->dono->Parametros());
    const QString sql = QStringLiteral("SELECT NOVO FROM GERACODIGO('%1', 0)").arg(kGenerator);
    for (auto _ : state)
        benchmark::DoNotOptimize(anexo.Consulta(sql).Fields(0).AsLargeInt());
}

// The same query in a transaction that stays open: the statement without the commit.
void BM_GeraCodigoSemCommit(benchmark::State& state, TBanco* banco) {
    TAnexo anexo(banco->dono->Parametros());
    TTransacao transacao(anexo);
    const QString sql = QStringLiteral("SELECT NOVO FROM GERACODIGO('%1', 0)").arg(kGenerator);
    for (auto _ : state)
        benchmark::DoNotOptimize(transacao.Consulta(sql).Fields(0).AsLargeInt());
}

void BM_ScriptUmaSenha(benchmark::State& state, TBanco* banco) {
    Liga(*banco);
    const QString script = InsercaoSenha();
    for (auto _ : state)
        if (DMServer->DMS_ExecutaScriptNoBanco(script, false) != QLatin1String("OK"))
            state.SkipWithError("the script failed");
}

// The same ticket INSERT + COMMIT on an open attachment: what the script path adds is the difference.
void BM_InsertSenhaCommit(benchmark::State& state, TBanco* banco) {
    TAnexo anexo(banco->dono->Parametros());
    const QString sql = InsercaoSenha();
    for (auto _ : state) {
        TTransacao transacao(anexo);
        transacao.Executa(sql);
        transacao.Commit();
    }
}

// The floor of any write: a bare INSERT + COMMIT into a table without triggers, values as literals.
void BM_InsertCommitPiso(benchmark::State& state, TBanco* banco) {
    TAnexo anexo(banco->dono->Parametros());
    for (auto _ : state) {
        TTransacao transacao(anexo);
        transacao.Executa(
            QStringLiteral("INSERT INTO BENCH_PISO (ID, TXT) VALUES (%1, 'Atendimento São João')")
                .arg(++banco->proximaChave));
        transacao.Commit();
    }
}

using TFuncao = void (*)(benchmark::State&, TBanco*);

void Registra(const char* nome, TFuncao funcao) {
    for (TBanco& banco : Bancos())
        benchmark::RegisterBenchmark((QString::fromLatin1(nome) + u'/' + banco.nome).toLatin1().constData(),
                                     [funcao, b = &banco](benchmark::State& s) { funcao(s, b); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

void PreparaBancos(const QTemporaryDir& pasta) {
    Bancos().reserve(2);
    Bancos().push_back(CriaBanco(QStringLiteral("embutido"), pasta.filePath(QStringLiteral("BENCH.FDB"))));
    const QString servidor = qEnvironmentVariable("QIR_FB_SERVER");
    if (servidor.isEmpty())
        return;
    const QString pastaServidor =
        qEnvironmentVariable("QIR_FB_SERVER_DIR", QStringLiteral("/tmp/qir-fbserver"));
    Bancos().push_back(
        CriaBanco(QStringLiteral("servidor"),
                  QStringLiteral("%1:%2/bench-dados-%3.fdb")
                      .arg(servidor, pastaServidor, QUuid::createUuid().toString(QUuid::Id128))));
}

void ApagaBancos() {
    Desliga();
    for (TBanco& banco : Bancos()) {
        if (!banco.dono->Embutido())
            banco.dono->ExcluiBanco();
        banco.dono.reset();
    }
    Bancos().clear();
}

} // namespace

int main(int argc, char** argv) {
    PreparaProgramaSemTela();
    TAplicacaoQt app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    DesviaMensagensParaTerminal();

    // The program folder (settings, the log every server module writes to) is a folder of its own.
    QTemporaryDir pasta;
    DefineCaminhoExecutavel(pasta.filePath(QStringLiteral("senhas")));
    QDir::setCurrent(pasta.path());
    try {
        PreparaBancos(pasta);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot create the databases: %s\n", e.what());
        ApagaBancos();
        return 1;
    }

    Registra("BM_AnexaDesanexa", BM_AnexaDesanexa);
    Registra("BM_AnexoNovoGeraCodigo", BM_AnexoNovoGeraCodigo);
    Registra("BM_FachadaComPool", BM_FachadaComPool);
    Registra("BM_FachadaSemPool", BM_FachadaSemPool);
    Registra("BM_CriaModuloServidor", BM_CriaModuloServidor);
    Registra("BM_GeraCodigoAnexoAberto", BM_GeraCodigoAnexoAberto);
    Registra("BM_GeraCodigoSemCommit", BM_GeraCodigoSemCommit);
    Registra("BM_ScriptUmaSenha", BM_ScriptUmaSenha);
    Registra("BM_InsertSenhaCommit", BM_InsertSenhaCommit);
    Registra("BM_InsertCommitPiso", BM_InsertCommitPiso);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    ApagaBancos();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
