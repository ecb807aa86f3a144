// The attendant side on the Firebird server (needs QIR_FB_SERVER and QIR_FB_SERVER_DIR, as the
// tests do: scripts/start-test-services.sh).
//   ChamaProximaSenha/N   one call of the next ticket by a terminal in mode TD with N waiting tickets
//                         of the day beside QIR_BENCH_HISTORICO (default 200 000) tickets of past
//                         days; counters mediana_ms and p90_ms per call (the called ticket is put
//                         back between calls, outside the timing, so the queue keeps its size)
//   ChamaProximaSenhaFilaInteira/N  the same call as the operation texts word it: the whole queue
//                         read and ordered (the code before the head of the queue; same ticket)
//   PisoDaChamada         the floor of one call with 1 000 waiting: take the semaphore, the
//                         calling procedure on a known ticket, release, on the open attachment
//   RetornaListaSenhas/N  the display lines of that queue, nothing called
//   RetornaCabecaListaSenhas/N  what the attendant window reads: the first 60 lines and the count
// The closing summary: ChamaProximaSenha's median at 100 000 over 1 000 (goal <= 1.5) and over the
// floor (goal <= 3).
//   TerminaisEQuiosques   4 terminals calling while 2 kiosks issue 2 x 300 tickets, each a process
//                         (qir_teste_processo): tickets/s, calls/s, double calls and lost tickets
//   TerminaisFilaCheia    4 terminals emptying a queue of 1 000 tickets: calls/s
//   DiaDoEscritorio       an office's day in small: 8 kiosks issuing QIR_BENCH_DIA (default 150)
//                         tickets each, CA and IN, while 4 terminals call them: tickets/s, median and
//                         p99 of one ticket's issue, calls/s; checked: no number repeated or skipped
//                         per letters, every ticket called once
// QIR_TESTE_PROCESSO runs the several-process figures with another build's helper (the code before
// a change, for a before/after table in one harness).
// The template database: $QIR_BANCO_MODELO, else the tests' one in the build tree, else one made
// here with the admin tool.

#include "GrupoProcessos.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/firebird/Transacao.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "environment/ProgramaDados.h"
#include "environment/untInfoConexao.h"
#include "platform/gui/Aplicacao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/MensagensNoTerminal.h"
#include "suporte/Bancada.h"
#include "tools/AdminBanco.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

const QString kTerminal1 = QStringLiteral("02-00-00-00-00-01");

// A server copy of the demo office with a queue of `espera` tickets of today (letters CA, IN, AP of
// terminal 1 and PG of another terminal; every fifth preferential) beside `historico` finished
// tickets of past days. Removed with the object.
class TBancoFila final {
public:
    TBancoFila(int espera, int historico) : m_copia(BancoModelo(), QStringLiteral("bench_terminal_")) {
        if (!m_copia.Disponivel())
            throw std::runtime_error("QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server");
        Preenche(espera, historico);
    }
    ~TBancoFila() {
        m_dados.reset();
        TPoolAnexos::Global().Esvazia(); // before the file goes
    }
    TBancoFila(const TBancoFila&) = delete;
    TBancoFila& operator=(const TBancoFila&) = delete;

    QString Local() const { return m_copia.Local(); }
    TAnexo Anexo() const { return TAnexo(TAdminBanco::ParametrosDoLocal(Local())); }
    // The data layer of a terminal on this database, in this process.
    void Conecta(const QString& mac) {
        m_dados = std::make_unique<TProgramaDados>(Local(), QStringLiteral("BENCH QIR"));
        TInfoConexao::MacAddress = mac;
        TInfoConexao::DataHoraServidor = DMServer->RetornaData_HoraServidor();
    }
    // Four terminals in mode TD for CA and IN: the demo's first and three more.
    QStringList QuatroTerminais() const {
        QStringList macs = {kTerminal1};
        TAnexo anexo = Anexo();
        TTransacao t(anexo);
        for (int id = 11; id <= 13; ++id) {
            macs << QStringLiteral("02-00-00-00-00-%1").arg(id);
            t.Executa(
                QStringLiteral("INSERT INTO ATEND_TERMINAL (ID_ATEND_TERM, MAC_ADDRESS, ATENDIMENTO) VALUES "
                               "(?, ?, 'TD')"),
                {id, macs.back()});
            for (int tipo : {1, 2})
                t.Executa(QStringLiteral(
                              "INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (?, ?)"),
                          {id, tipo});
        }
        t.Commit();
        return macs;
    }

private:
    void Preenche(int espera, int historico) const {
        Anexo().Executa(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                "WHILE (I < %1) DO BEGIN I = I + 1; "
                "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, NUMERO_SENHA, "
                "DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL, ID_ATEND_TERM) VALUES (:I, 1, 'CA', :I, "
                "DATEADD(-1 - MOD(:I, 300) DAY TO CURRENT_DATE), 'F', 0, 'S', 1); END "
                "WHILE (I < %1 + %2) DO BEGIN I = I + 1; "
                "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, NUMERO_SENHA, "
                "DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL) VALUES (:I, 1, DECODE(MOD(:I, 4), 0, 'CA', "
                "1, 'IN', 2, 'AP', 'PG'), :I, CURRENT_DATE, 'A', IIF(MOD(:I, 5) = 0, 1, 0), 'S'); END END")
                .arg(historico)
                .arg(espera));
        // Index statistics as a database in use has them.
        for (const char* indice : {"PK_ATEND_SENHA", "IDX_ATEND_SENHA_FILA", "IDX_ATEND_SENHA_TERM",
                                   "IDX_ATEND_SENHA_FILA_SIGLA", "IDX_ATEND_SENHA_INCOMUM"})
            Anexo().Executa(QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice)));
    }

    TCopiaNoServidor m_copia;
    std::unique_ptr<TProgramaDados> m_dados;
};

int Historico() {
    const QString valor = qEnvironmentVariable("QIR_BENCH_HISTORICO");
    return valor.isEmpty() ? 200000 : valor.toInt();
}

// Medians by benchmark name, for the closing summary.
std::map<std::string, double>& Medianas() {
    static std::map<std::string, double> medianas;
    return medianas;
}

void Tempos(benchmark::State& state, const std::vector<double>& ms, const std::string& nome = {}) {
    state.counters["mediana_ms"] = Percentil(ms, 0.5);
    state.counters["p90_ms"] = Percentil(ms, 0.9);
    if (!nome.empty())
        Medianas()[nome] = Percentil(ms, 0.5);
}

// One call of the next ticket per iteration, the called ticket put back outside the timing.
template <typename Chamada>
void Chamadas(benchmark::State& state, const std::string& nome, int espera, Chamada&& chama) {
    try {
        TBancoFila banco(espera, Historico());
        banco.Conecta(kTerminal1);
        TAnexo devolve = banco.Anexo();
        std::vector<double> ms;
        for (auto _ : state) {
            QElapsedTimer relogio;
            relogio.start();
            int chave = 0;
            chama(chave);
            ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
            state.PauseTiming();
            if (chave <= 0)
                throw std::runtime_error("nothing was called");
            devolve.Executa(
                QStringLiteral("UPDATE ATEND_SENHA SET ID_ATEND_TERM = NULL WHERE ID_ATEND_SENHA = ?"),
                {chave});
            state.ResumeTiming();
        }
        Tempos(state, ms, nome);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ChamaProximaSenha(benchmark::State& state) {
    const int espera = static_cast<int>(state.range(0));
    Chamadas(state, "ChamaProximaSenha/" + std::to_string(espera), espera, [](int& chave) {
        benchmark::DoNotOptimize(
            TAtend_SenhaCTR::ChamaProximaSenha(kTerminal1, chave, 1, QStringLiteral("TD")));
    });
}

void BM_ChamaProximaSenhaFilaInteira(benchmark::State& state) {
    const int espera = static_cast<int>(state.range(0));
    Chamadas(state, "ChamaProximaSenhaFilaInteira/" + std::to_string(espera), espera, [](int& chave) {
        benchmark::DoNotOptimize(
            TAtend_SenhaCTR::ChamaProximaSenhaFilaInteira(kTerminal1, chave, 1, QStringLiteral("TD")));
    });
}

// What no call can go below: the semaphore taken and released around the procedure that gives one
// known waiting ticket to the terminal, each a statement and a commit on the open attachment.
void BM_PisoDaChamada(benchmark::State& state) {
    constexpr int kEspera = 1000;
    const int primeira = Historico() + 1; // the first waiting ticket's key
    Chamadas(state, "PisoDaChamada", kEspera, [&](int& chave) {
        const QString computador = TInfoConexao::MacAddress;
        const QString semaforo = QStringLiteral("SNH");
        if (!DMClient->SinalizaSemaforo(QStringLiteral("F"), computador, semaforo, TInfoConexao::GeraLog))
            return;
        if (!DMClient->ChamaSenha(primeira, 1).isEmpty())
            chave = primeira;
        DMClient->SinalizaSemaforo(QStringLiteral("A"), computador, semaforo, TInfoConexao::GeraLog);
    });
}

// One reading of the queue's lines per iteration; `le` gives how many lines it got (0 is a fault).
template <typename Leitura> void Leituras(benchmark::State& state, Leitura&& le) {
    try {
        TBancoFila banco(static_cast<int>(state.range(0)), Historico());
        banco.Conecta(kTerminal1);
        std::vector<double> ms;
        for (auto _ : state) {
            QElapsedTimer relogio;
            relogio.start();
            const qsizetype linhas = le();
            ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
            if (linhas == 0)
                throw std::runtime_error("empty queue");
        }
        Tempos(state, ms);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_RetornaCabecaListaSenhas(benchmark::State& state) {
    Leituras(state, [] {
        const auto fila = TAtend_SenhaCTR::RetornaCabecaListaSenhas(kTerminal1, QStringLiteral("TD"), 60);
        return fila.total < fila.linhas.size() ? 0 : fila.linhas.size();
    });
}

void BM_RetornaListaSenhas(benchmark::State& state) {
    Leituras(state,
             [] { return TAtend_SenhaCTR::RetornaListaSenhas(kTerminal1, 1, QStringLiteral("TD")).size(); });
}

long long Nanos(const QString& texto) {
    return texto.toLongLong();
}

// Runs the processes and sets the counters; the double calls and lost tickets must be 0.
std::vector<ResultadoProcesso> ProcessosNoServidor(benchmark::State& state, TBancoFila& banco,
                                                   GrupoProcessos& grupo, int esperadas) {
    const auto resultados = grupo.Executa(300000);
    const auto ok = TodosTerminaramBem(resultados);
    if (!ok)
        throw std::runtime_error(ok.message());
    long long largada = std::numeric_limits<long long>::max();
    long long ultimaEmitida = 0;
    long long ultimaChamada = 0;
    int emitidas = 0;
    std::map<int, int> vezes;
    for (const ResultadoProcesso& r : resultados) {
        for (const QStringList& campos : r.Registros(QStringLiteral("LARGADA")))
            largada = std::min(largada, Nanos(campos.value(0)));
        for (const QStringList& campos : r.Registros(QStringLiteral("EMITIDA"))) {
            ++emitidas;
            ultimaEmitida = std::max(ultimaEmitida, Nanos(campos.value(1)));
        }
        for (const QStringList& campos : r.Registros(QStringLiteral("CHAMADA"))) {
            ++vezes[campos.value(0).toInt()];
            ultimaChamada = std::max(ultimaChamada, Nanos(campos.value(1)));
        }
    }
    int duplas = 0;
    for (const auto& [chave, n] : vezes)
        duplas += n > 1 ? 1 : 0;
    const int naoChamadas =
        banco.Anexo()
            .Consulta(QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA WHERE ID_ATEND_TERM IS NULL"))
            .Fields(0)
            .AsInteger();
    if (emitidas > 0)
        state.counters["senhas_por_s"] = emitidas / (static_cast<double>(ultimaEmitida - largada) / 1e9);
    state.counters["chamadas_por_s"] =
        static_cast<double>(vezes.size()) / (static_cast<double>(ultimaChamada - largada) / 1e9);
    state.counters["chamadas"] = static_cast<double>(vezes.size());
    state.counters["chamadas_duplas"] = duplas;
    state.counters["perdidas"] = esperadas - static_cast<double>(vezes.size()) + naoChamadas;
    if (duplas > 0 || static_cast<int>(vezes.size()) != esperadas || naoChamadas > 0)
        state.SkipWithError("a ticket was called twice or not at all");
    return resultados;
}

void BM_TerminaisEQuiosques(benchmark::State& state) {
    constexpr int kPorQuiosque = 300;
    for (auto _ : state) {
        try {
            TBancoFila banco(0, 0);
            GrupoProcessos grupo;
            grupo.Adiciona({QStringLiteral("gera"), banco.Local(), QString::number(kPorQuiosque),
                            QStringLiteral("CA"), QStringLiteral("4")});
            grupo.Adiciona({QStringLiteral("gera"), banco.Local(), QString::number(kPorQuiosque),
                            QStringLiteral("IN"), QStringLiteral("5")});
            for (const QString& mac : banco.QuatroTerminais())
                grupo.Adiciona({QStringLiteral("proxima"), banco.Local(), mac,
                                QString::number(2 * kPorQuiosque), QStringLiteral("0")});
            ProcessosNoServidor(state, banco, grupo, 2 * kPorQuiosque);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

// Every letters group of the day numbered 1..N, no repeat, no gap; empty when so.
QString FalhasDeNumeracao(TBancoFila& banco) {
    TDataSet grupos = banco.Anexo().Consulta(
        QStringLiteral("SELECT SIGLA_SENHA, COUNT(*), COUNT(DISTINCT NUMERO_SENHA), MIN(NUMERO_SENHA), "
                       "MAX(NUMERO_SENHA) FROM ATEND_SENHA WHERE DATA_SENHA = CURRENT_DATE GROUP BY 1"));
    QStringList falhas;
    for (; !grupos.Eof(); grupos.Next()) {
        const int n = grupos.Fields(1).AsInteger();
        if (grupos.Fields(2).AsInteger() != n || grupos.Fields(3).AsInteger() != 1 ||
            grupos.Fields(4).AsInteger() != n)
            falhas << grupos.Fields(0).AsString();
    }
    return falhas.join(u',');
}

// One ticket's issue time in a kiosk process: from the start or its previous ticket to its own.
std::vector<double> TemposDeEmissao(const std::vector<ResultadoProcesso>& resultados) {
    std::vector<double> ms;
    for (const ResultadoProcesso& r : resultados) {
        const auto largada = r.Registros(QStringLiteral("LARGADA"));
        if (largada.empty())
            continue;
        long long antes = Nanos(largada.front().value(0));
        for (const QStringList& campos : r.Registros(QStringLiteral("EMITIDA"))) {
            const long long agora = Nanos(campos.value(1));
            ms.push_back(static_cast<double>(agora - antes) / 1e6);
            antes = agora;
        }
    }
    return ms;
}

void BM_DiaDoEscritorio(benchmark::State& state) {
    const QString dia = qEnvironmentVariable("QIR_BENCH_DIA");
    const int porQuiosque = dia.isEmpty() ? 150 : dia.toInt();
    constexpr int kQuiosques = 8;
    for (auto _ : state) {
        try {
            TBancoFila banco(0, 0);
            const QStringList terminais = banco.QuatroTerminais();
            GrupoProcessos grupo;
            for (int k = 0; k < kQuiosques; ++k)
                grupo.Adiciona({QStringLiteral("gera"), banco.Local(), QString::number(porQuiosque),
                                k % 2 == 0 ? QStringLiteral("CA") : QStringLiteral("IN"),
                                QStringLiteral("5")});
            for (const QString& mac : terminais)
                grupo.Adiciona({QStringLiteral("proxima"), banco.Local(), mac,
                                QString::number(kQuiosques * porQuiosque), QStringLiteral("0")});
            const auto resultados = ProcessosNoServidor(state, banco, grupo, kQuiosques * porQuiosque);
            const TResumoAmostras emissao = Resume(TemposDeEmissao(resultados));
            state.counters["emissao_mediana_ms"] = emissao.mediana;
            state.counters["emissao_p99_ms"] = emissao.p99;
            if (const QString falhas = FalhasDeNumeracao(banco); !falhas.isEmpty())
                state.SkipWithError(("numbering broken in " + falhas).toStdString().c_str());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

void BM_TerminaisFilaCheia(benchmark::State& state) {
    constexpr int kFila = 1000;
    for (auto _ : state) {
        try {
            TBancoFila banco(kFila, 0);
            banco.Anexo().Executa(
                QStringLiteral("UPDATE ATEND_SENHA SET SIGLA_SENHA = IIF(MOD(ID_ATEND_SENHA, 2) = 0, "
                               "'CA', 'IN')")); // the four terminals' letters
            GrupoProcessos grupo;
            for (const QString& mac : banco.QuatroTerminais())
                grupo.Adiciona({QStringLiteral("proxima"), banco.Local(), mac, QString::number(kFila),
                                QStringLiteral("0")});
            ProcessosNoServidor(state, banco, grupo, kFila);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

BENCHMARK(BM_ChamaProximaSenha)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ChamaProximaSenhaFilaInteira)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PisoDaChamada)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RetornaCabecaListaSenhas)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RetornaListaSenhas)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TerminaisEQuiosques)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminaisFilaCheia)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiaDoEscritorio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void Resumo() {
    const auto mediana = [](const std::string& nome) -> std::optional<double> {
        const auto it = Medianas().find(nome);
        return it == Medianas().end() ? std::nullopt : std::optional<double>(it->second);
    };
    const auto mil = mediana("ChamaProximaSenha/1000");
    const auto cemMil = mediana("ChamaProximaSenha/100000");
    const auto piso = mediana("PisoDaChamada");
    if (!mil || !cemMil)
        return;
    const double crescimento = *cemMil / *mil;
    std::printf("resumo: ChamaProximaSenha mediana %.2f ms com 1 000 aguardando, %.2f ms com 100 000: "
                "%.2fx (alvo <= 1.5: %s)\n",
                *mil, *cemMil, crescimento, crescimento <= 1.5 ? "atingido" : "NAO atingido");
    if (piso) {
        const double sobrePiso = *cemMil / *piso;
        std::printf(
            "resumo: piso de uma chamada %.2f ms; 100 000 aguardando = %.2fx o piso (alvo <= 3: %s)\n", *piso,
            sobrePiso, sobrePiso <= 3 ? "atingido" : "NAO atingido");
    }
}

} // namespace

int main(int argc, char** argv) {
    PreparaProgramaSemTela();
    TAplicacaoQt app(argc, argv);
    DesviaMensagensParaTerminal();
    DefineCaminhoExecutavel(PastaPrograma().filePath(QStringLiteral("qir-terminal")));
    QDir::setCurrent(PastaPrograma().path());
    TInfoConexao::GetInstance(QStringLiteral("CLIENTE"), QStringLiteral("KORVA QIR"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Resumo();
    std::fflush(stdout); // before the engine's and Qt's teardown
    return 0;
}
