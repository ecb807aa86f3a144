// Cost of one kiosk ticket: GeraSenha (key from the generator, INSERT through the pending script)
// followed by the kiosk's read-back of the new row, on the embedded engine and on the server; and
// in the same run the floor: a bare ticket INSERT + COMMIT (and one with the read-back) on an
// attachment that is already open. Comparacao runs the ticket and the floor in turn and closes
// with their medians, p99 and ratio. Server figures need QIR_FB_SERVER and QIR_FB_SERVER_DIR, as
// the tests do (scripts/start-test-services.sh).
//
// The template database: see BancoModelo.

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFactorySQL.h"
#include "environment/untFirebird.h"
#include "environment/untInfoConexao.h"
#include "platform/Configuracoes.h"
#include "platform/gui/Aplicacao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/MensagensNoTerminal.h"
#include "suporte/Bancada.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// One database with the kiosk's process-wide modules on it, as the kiosk brings them up.
struct TAmbiente {
    QString local; // embedded path or host:path
    QString arquivo;
    std::unique_ptr<TDMServer> dmServer;
    std::unique_ptr<TDMClient> dmClient;

    void Ativa() {
        ::CaminhoBanco = local;
        DMServer = dmServer.get();
        DMClient = dmClient.get();
        gv_LocalConnection = dmServer->LocalConnectionCS;
        gv_SQLConnection = dmClient->DTSNPConexao;
    }
    // The same credential as the kiosk's connections: DB_USER, DB_PASSWORD and DB_ROLE, so that the
    // floor and the ticket are measured under the same rights (see README, Benchmarks).
    TParametrosConexao Parametros() const {
        return {local, Configuracao::UsuarioBanco(), Configuracao::SenhaBanco(), Configuracao::PapelBanco(),
                QStringLiteral("ISO8859_1")};
    }
};

std::unique_ptr<TAmbiente> CriaAmbiente(const QString& arquivo, const QString& local) {
    if (!QFile::copy(BancoModelo(), arquivo))
        throw std::runtime_error("cannot copy the template database");
    QFile(arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    auto ambiente = std::make_unique<TAmbiente>();
    ambiente->local = local;
    ambiente->arquivo = arquivo;
    ::CaminhoBanco = local;
    ambiente->dmServer = std::make_unique<TDMServer>();
    ambiente->dmClient = std::make_unique<TDMClient>();
    ambiente->Ativa();
    if (!TFirebird::CriaConexao(DMServer->SQLConnectionServer, QStringLiteral("ISO8859_1"), false))
        throw std::runtime_error("the database did not open");
    return ambiente;
}

std::map<bool, std::unique_ptr<TAmbiente>>& Ambientes() {
    static std::map<bool, std::unique_ptr<TAmbiente>> ambientes;
    return ambientes;
}

TAmbiente* Ambiente(benchmark::State& state) {
    const bool servidor = state.range(0) != 0;
    auto& ambiente = Ambientes()[servidor];
    if (!ambiente) {
        const QString nome =
            QStringLiteral("bench_senha_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
        if (!servidor) {
            const QString arquivo = PastaPrograma().filePath(nome);
            ambiente = CriaAmbiente(arquivo, arquivo);
        } else {
            const QString host = qEnvironmentVariable("QIR_FB_SERVER");
            const QString pasta = qEnvironmentVariable("QIR_FB_SERVER_DIR");
            if (host.isEmpty() || pasta.isEmpty()) {
                state.SkipWithError("QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server");
                return nullptr;
            }
            const QString arquivo = pasta + u'/' + nome;
            ambiente = CriaAmbiente(arquivo, host + u':' + arquivo);
        }
    }
    ambiente->Ativa();
    return ambiente.get();
}

const QString kLeitura = QStringLiteral("SELECT SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, DATA_SENHA, "
                                        "HORA_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ");

// A few letters in turn, as customers choose different services.
const char* Sigla(qint64 i) {
    static const char* siglas[] = {"CA", "IN", "AP", "PG", "ND"};
    return siglas[i % 5];
}

// One kiosk ticket as a touch issues it: GeraSenha, and with the read-back, what the printing
// reads of the new row.
bool EmiteSenha(qint64 i, bool comLeitura) {
    const int id = TAtend_SenhaCTR::GeraSenha(QString::fromLatin1(Sigla(i)), QStringLiteral("CADASTRO"), 0, 1,
                                              QStringLiteral("S"), 0, 0);
    if (id <= 0)
        return false;
    if (!comLeitura)
        return true;
    auto linha = DMClient->GetClientDataSet(gv_SQLConnection, kLeitura + QString::number(id), QString(),
                                            QString(), false);
    return !linha->IsEmpty();
}

void EmiteSenhas(benchmark::State& state, bool comLeitura) {
    if (!Ambiente(state))
        return;
    qint64 i = 0;
    for (auto _ : state)
        if (!EmiteSenha(++i, comLeitura)) {
            state.SkipWithError("GeraSenha failed");
            return;
        }
}

void BM_GeraSenha(benchmark::State& state) {
    EmiteSenhas(state, false);
}

void BM_GeraSenhaELeitura(benchmark::State& state) {
    EmiteSenhas(state, true);
}

// The floor: the same ticket row as one statement on an attachment that is already open, each
// statement in a transaction of its own (the read-back read-only).
QString InsertPiso(qint64 i) {
    return QStringLiteral(
               "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, ID_ATEND_TERM, ID_ATEND_JUST, "
               "SIGLA_SENHA, NUMERO_SENHA, DATA_SENHA, HORA_SENHA, HORA_ATEND, STATUS, PREFERENCIAL, "
               "ID_COLABORADOR, PRESENCIAL) VALUES (GEN_ID(GEN_ID_ATEND_SENHA, 1), '1', NULL, NULL, "
               "'%1', NULL, CURRENT_DATE, NULL, NULL, 'A', '0', NULL, 'S') RETURNING ID_ATEND_SENHA")
        .arg(QString::fromLatin1(Sigla(i)));
}

bool EmitePiso(TAnexo& anexo, qint64 i, bool comLeitura) {
    TTransacao transacao(anexo);
    const int id = transacao.Consulta(InsertPiso(i)).Fields(0).AsInteger();
    transacao.Commit();
    if (!comLeitura)
        return id > 0;
    TTransacao leitura(anexo, TAcessoTransacao::SomenteLeitura);
    const bool lida = !leitura.Consulta(kLeitura + QString::number(id)).IsEmpty();
    leitura.Commit();
    return lida;
}

void Piso(benchmark::State& state, bool comLeitura) {
    TAmbiente* ambiente = Ambiente(state);
    if (!ambiente)
        return;
    TAnexo anexo(ambiente->Parametros());
    qint64 i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EmitePiso(anexo, ++i, comLeitura));
}

void BM_PisoInsertCommit(benchmark::State& state) {
    Piso(state, false);
}

void BM_PisoInsertCommitELeitura(benchmark::State& state) {
    Piso(state, true);
}

// The ticket with its read-back and the floor with its read-back in turn within each iteration
// (the order alternates), so both see the same moments of a shared, noisy machine. The samples of
// each kind give the medians and p99 of the closing summary.
std::map<std::pair<bool, bool>, std::vector<double>>& Amostras() {
    static std::map<std::pair<bool, bool>, std::vector<double>> amostras; // (server?, kiosk?) -> ms
    return amostras;
}

template <typename F> double MedeMs(F&& trabalho) {
    const auto inicio = std::chrono::steady_clock::now();
    trabalho();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
}

void BM_Comparacao(benchmark::State& state) {
    TAmbiente* ambiente = Ambiente(state);
    if (!ambiente)
        return;
    const bool servidor = state.range(0) != 0;
    TAnexo anexo(ambiente->Parametros());
    auto& piso = Amostras()[{servidor, false}];
    auto& senha = Amostras()[{servidor, true}];
    qint64 i = 0;
    bool ok = true;
    for (auto _ : state) {
        ++i;
        for (int passo = 0; passo < 2; ++passo) {
            if ((i + passo) % 2 == 0)
                piso.push_back(MedeMs([&] { ok = EmitePiso(anexo, i, true) && ok; }));
            else
                senha.push_back(MedeMs([&] { ok = EmiteSenha(i, true) && ok; }));
        }
    }
    if (!ok) {
        state.SkipWithError("a ticket was not issued or not read back");
        return;
    }
    const double mPiso = Resume(piso).mediana;
    const double mSenha = Resume(senha).mediana;
    state.counters["piso_ms"] = mPiso;
    state.counters["senha_ms"] = mSenha;
    state.counters["razao"] = mSenha / mPiso;
}

void Resumo() {
    for (const bool servidor : {false, true}) {
        const auto& piso = Amostras()[{servidor, false}];
        const auto& senha = Amostras()[{servidor, true}];
        if (piso.empty() || senha.empty())
            continue;
        const TResumoAmostras p = Resume(piso);
        const TResumoAmostras s = Resume(senha);
        std::printf(
            "resumo %s (%zu voltas alternadas): senha mediana %.3f ms p99 %.3f ms; piso mediana %.3f ms "
            "p99 %.3f ms; razao das medianas %.3f (alvo <= 1.2: %s)\n",
            servidor ? "servidor" : "embarcado", senha.size(), s.mediana, s.p99, p.mediana, p.p99,
            s.mediana / p.mediana, s.mediana / p.mediana <= 1.2 ? "atingido" : "NAO atingido");
    }
}

// Where a ticket's time goes: its pieces one by one.

// A per-call server module (constructor, log line, connection and its clone from the pool).
void BM_Parte_ModuloPorChamada(benchmark::State& state) {
    if (!Ambiente(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(DMClient->DMServerClient());
}

// NovoRegistro and DefineGeneratorFinal each make one such call.
void BM_Parte_RetornaGenerator(benchmark::State& state) {
    if (!Ambiente(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(DMClient->RetornaGenerator(QStringLiteral("GEN_ID_ATEND_SENHA"), 1));
}

// The pending script with the generated INSERT, on the process-wide module.
void BM_Parte_GravaScript(benchmark::State& state) {
    if (!Ambiente(state))
        return;
    TAtend_SenhaCTR senha;
    senha.ID_ATEND_TIPO = 1;
    senha.STATUS = QStringLiteral("A");
    senha.PRESENCIAL = QStringLiteral("S");
    senha.DATA_SENHA = Hoje();
    qint64 i = 0;
    for (auto _ : state) {
        senha.ID_ATEND_SENHA = DMServer->RetornaValorGenerator(QStringLiteral("GEN_ID_ATEND_SENHA"), 1);
        senha.SIGLA_SENHA = QString::fromLatin1(Sigla(++i));
        senha.PodeGravar(QStringLiteral("I"));
        TFactorySQL::InicializaScript();
        QString script;
        TFactorySQL::GeraScriptInsert(senha, script);
        if (!TFactorySQL::GravaScriptNoBanco()) {
            state.SkipWithError("script failed");
            return;
        }
    }
}

void BM_Parte_Leitura(benchmark::State& state) {
    if (!Ambiente(state))
        return;
    const int id =
        TAtend_SenhaCTR::GeraSenha(QStringLiteral("CA"), QString(), 0, 1, QStringLiteral("S"), 0, 0);
    for (auto _ : state) {
        auto linha = DMClient->GetClientDataSet(gv_SQLConnection, kLeitura + QString::number(id), QString(),
                                                QString(), false);
        benchmark::DoNotOptimize(linha->FieldByName(QStringLiteral("NUMERO_SENHA")).AsInteger());
    }
}

void Alvos(benchmark::internal::Benchmark* b) {
    b->ArgName("servidor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Comparacao)->Apply(Alvos)->MinTime(3.0);
BENCHMARK(BM_PisoInsertCommit)->Apply(Alvos);
BENCHMARK(BM_PisoInsertCommitELeitura)->Apply(Alvos);
BENCHMARK(BM_GeraSenha)->Apply(Alvos);
BENCHMARK(BM_GeraSenhaELeitura)->Apply(Alvos);
BENCHMARK(BM_Parte_ModuloPorChamada)->Apply(Alvos);
BENCHMARK(BM_Parte_RetornaGenerator)->Apply(Alvos);
BENCHMARK(BM_Parte_GravaScript)->Apply(Alvos);
BENCHMARK(BM_Parte_Leitura)->Apply(Alvos);

} // namespace

int main(int argc, char** argv) {
    PreparaProgramaSemTela();
    TAplicacaoQt app(argc, argv);
    DesviaMensagensParaTerminal();
    // The kiosk's program folder: its settings file, log folder and temporary files.
    DefineCaminhoExecutavel(PastaPrograma().filePath(QStringLiteral("senhas")));
    QDir::setCurrent(PastaPrograma().path());
    QFile ini(PastaPrograma().filePath(QStringLiteral("KORVA_CLIENTE.INI")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[GERAL]\nLOG_ATIVO=N\n") <= 0)
        return 1;
    ini.close();
    TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QStringLiteral("KORVA QIR"));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Resumo();

    for (auto& [servidor, ambiente] : Ambientes()) {
        DMClient = nullptr;
        DMServer = nullptr;
        ambiente->dmClient.reset();
        ambiente->dmServer.reset();
        TPoolAnexos::Global().Esvazia();
        if (servidor)
            QFile::remove(ambiente->arquivo);
    }
    return 0;
}
