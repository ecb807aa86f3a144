// Many kiosks on one server database at once, each a process of its own (this program started
// again as a worker):
//   Comparacao  eight processes issuing tickets, five letters in turn or all on the same letters,
//               through the kiosk's path (GeraSenha and the read-back the print runs) and through
//               the floor (INSERT ... RETURNING + COMMIT and the same read-back, each in a
//               transaction of its own on an attachment that is already open); the four in turn
//               within every round, each on a fresh copy of the database;
//   Dia         an office's day in small: eight kiosks issuing tickets of random letters with short
//               random pauses, then the database checked: every letters group numbered 1..N with
//               no repeat and no gap. Terminals calling the tickets join once the attendant
//               operations exist in this build.
// Reported: tickets per second over the time all processes were working, the median and the 99th
// percentile of one ticket's time, and the ratios to the floor (closing summary).
//
// Needs the Firebird server of the tests (QIR_FB_SERVER, QIR_FB_SERVER_DIR). Options after the
// benchmark's own: --senhas=N tickets per process in a comparison round (default 60),
// --rodadas=N rounds (default 3), --dia=N tickets per kiosk in the day (default 150).

#include "data/Provedores.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"
#include "data/udmDMClient.h"
#include "environment/ProgramaDados.h"
#include "platform/Processo.h"
#include "platform/gui/Aplicacao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/MensagensNoTerminal.h"
#include "suporte/Bancada.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kProcessos = 8;
constexpr int kPrazoMs = 15 * 60 * 1000;
const QStringList kCincoLetras = {QStringLiteral("CA"), QStringLiteral("IN"), QStringLiteral("AP"),
                                  QStringLiteral("PG"), QStringLiteral("ND")};
const QString kLeitura = QStringLiteral("SELECT SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, DATA_SENHA, "
                                        "HORA_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ");

long long AgoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- the worker ------------------------------------------------------------------------------

// What one worker process does:
//   --trabalhador quiosque|piso LOCAL N LETRAS PAUSA_MS
// LETRAS: letters separated by commas, taken in turn starting at a place of the process's own;
// PAUSA_MS: a random pause of up to that many milliseconds after each ticket (0: none).
// It issues one ticket untimed, prints "PRONTO", starts when a line arrives on stdin, prints "INICIO ns", one
// "L µs" per ticket and "FIM ns" (steady clock, comparable between processes of this machine).
struct TPedido {
    bool quiosque = true;
    QString local;
    int senhas = 0;
    QStringList letras;
    int pausaMs = 0;
};

// The kiosk's program folder and data layer, as the kiosk brings them up.
class TProgramaQuiosque final {
public:
    explicit TProgramaQuiosque(const QString& local) {
        if (!m_pasta.isValid())
            throw std::runtime_error("no temporary folder");
        DefineCaminhoExecutavel(m_pasta.filePath(QStringLiteral("senhas")));
        QDir::setCurrent(m_pasta.path());
        const auto separador = local.indexOf(u':');
        QFile ini(m_pasta.filePath(QStringLiteral("KORVA_CLIENTE.INI")));
        const QByteArray texto = QStringLiteral("[GERAL]\nLOG_ATIVO=N\n\n[CLIENTE]\nSERVIDOR=%1\nBANCO=%2\n")
                                     .arg(local.left(separador), local.mid(separador + 1))
                                     .toUtf8();
        if (!ini.open(QIODevice::WriteOnly) || ini.write(texto) != texto.size())
            throw std::runtime_error("cannot write KORVA_CLIENTE.INI");
        ini.close();
        m_dados = std::make_unique<TProgramaDados>(QString(), QStringLiteral("SENHAS"));
        if (!m_dados->Conectado())
            throw std::runtime_error("the database did not open");
    }
    ~TProgramaQuiosque() {
        m_dados.reset();
        QDir::setCurrent(QDir::tempPath());
    }
    TProgramaQuiosque(const TProgramaQuiosque&) = delete;
    TProgramaQuiosque& operator=(const TProgramaQuiosque&) = delete;

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<TProgramaDados> m_dados;
};

void EmiteNoQuiosque(const QString& letras) {
    const int id =
        TAtend_SenhaCTR::GeraSenha(letras, QStringLiteral("CADASTRO"), 0, 1, QStringLiteral("S"), 0, 0);
    if (id <= 0)
        throw std::runtime_error("GeraSenha failed");
    const auto linha = DMClient->GetClientDataSet(gv_SQLConnection, kLeitura + QString::number(id), QString(),
                                                  QString(), false);
    if (linha->IsEmpty())
        throw std::runtime_error("the new ticket was not read back");
}

void EmiteNoPiso(TAnexo& anexo, const QString& letras) {
    int id = 0;
    {
        TTransacao escrita(anexo);
        id = escrita
                 .Consulta(
                     QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, "
                                    "DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL) VALUES "
                                    "(GEN_ID(GEN_ID_ATEND_SENHA, 1), 1, ?, CURRENT_DATE, 'A', 0, 'S') "
                                    "RETURNING ID_ATEND_SENHA"),
                     {letras})
                 .Fields(0)
                 .AsInteger();
        escrita.Commit();
    }
    TTransacao leitura(anexo, TAcessoTransacao::SomenteLeitura);
    if (leitura.Consulta(kLeitura + QString::number(id)).IsEmpty())
        throw std::runtime_error("the new ticket was not read back");
    leitura.Commit();
}

int Trabalha(const TPedido& pedido) {
    std::unique_ptr<TProgramaQuiosque> programa;
    std::unique_ptr<TAnexo> anexo;
    if (pedido.quiosque)
        programa = std::make_unique<TProgramaQuiosque>(pedido.local);
    else
        anexo = std::make_unique<TAnexo>(TAdminBanco::ParametrosDoLocal(pedido.local));
    const int inicio = static_cast<int>(QCoreApplication::applicationPid() % pedido.letras.size());
    std::vector<long long> latencias;
    latencias.reserve(static_cast<size_t>(pedido.senhas));
    // One ticket before the start, not timed: a kiosk's start-up has attached and prepared what a
    // touch uses long before the first customer comes.
    const auto emite = [&](const QString& letras) {
        if (pedido.quiosque)
            EmiteNoQuiosque(letras);
        else
            EmiteNoPiso(*anexo, letras);
    };
    emite(pedido.letras[inicio]);

    std::cout << "PRONTO" << std::endl;
    std::string linha;
    std::getline(std::cin, linha);
    std::cout << "INICIO " << AgoraNs() << '\n';
    for (int i = 0; i < pedido.senhas; ++i) {
        const QString& letras = pedido.letras[(inicio + i) % pedido.letras.size()];
        const long long antes = AgoraNs();
        emite(letras);
        latencias.push_back((AgoraNs() - antes) / 1000);
        if (pedido.pausaMs > 0)
            QThread::msleep(QRandomGenerator::global()->bounded(static_cast<quint32>(pedido.pausaMs) + 1));
    }
    std::cout << "FIM " << AgoraNs() << '\n';
    for (const long long us : latencias)
        std::cout << "L " << us << '\n';
    std::cout.flush();
    return 0;
}

int ExecutaTrabalhador(const QStringList& args) {
    // args: program --trabalhador quiosque|piso LOCAL N LETRAS PAUSA_MS
    if (args.size() < 7)
        throw std::invalid_argument("worker: missing arguments");
    TPedido pedido;
    pedido.quiosque = args[2] == QLatin1String("quiosque");
    pedido.local = args[3];
    pedido.senhas = args[4].toInt();
    pedido.letras = args[5].split(u',', Qt::SkipEmptyParts);
    pedido.pausaMs = args[6].toInt();
    if (pedido.senhas <= 0 || pedido.letras.isEmpty())
        throw std::invalid_argument("worker: bad arguments");
    return Trabalha(pedido);
}

// --- the processes ---------------------------------------------------------------------------

struct TResultado {
    int senhas = 0;
    double segundos = 0; // from the first start to the last end
    std::vector<double> latenciasMs;
    double PorSegundo() const { return segundos > 0 ? senhas / segundos : 0; }
};

// Starts the workers, releases them together once all are ready and gathers their figures.
TResultado ExecutaProcessos(const std::vector<QStringList>& argumentos) {
    std::vector<std::unique_ptr<QProcess>> processos;
    for (const QStringList& a : argumentos) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--trabalhador")} + a);
        processos.push_back(std::move(p));
    }
    std::vector<QByteArray> saidas(processos.size());
    for (size_t i = 0; i < processos.size(); ++i) {
        QElapsedTimer relogio;
        relogio.start();
        while (!saidas[i].contains("PRONTO\n")) {
            if (processos[i]->state() == QProcess::NotRunning || relogio.elapsed() > 60000)
                throw std::runtime_error("a worker did not come up: " +
                                         processos[i]->readAllStandardError().toStdString());
            processos[i]->waitForReadyRead(1000);
            saidas[i] += processos[i]->readAllStandardOutput();
        }
    }
    for (auto& p : processos) {
        p->write("\n");
        p->waitForBytesWritten(1000);
        p->closeWriteChannel();
    }
    TResultado resultado;
    long long primeiro = 0;
    long long ultimo = 0;
    for (size_t i = 0; i < processos.size(); ++i) {
        QProcess& p = *processos[i];
        if (!p.waitForFinished(kPrazoMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("a worker failed: " + p.readAllStandardError().toStdString());
        saidas[i] += p.readAllStandardOutput();
        for (const QByteArray& linha : saidas[i].split('\n')) {
            const QList<QByteArray> campos = linha.split(' ');
            if (campos.size() != 2)
                continue;
            const long long valor = campos[1].toLongLong();
            if (campos[0] == "INICIO")
                primeiro = primeiro == 0 ? valor : std::min(primeiro, valor);
            else if (campos[0] == "FIM")
                ultimo = std::max(ultimo, valor);
            else if (campos[0] == "L") {
                resultado.latenciasMs.push_back(static_cast<double>(valor) / 1000.0);
                ++resultado.senhas;
            }
        }
    }
    resultado.segundos = static_cast<double>(ultimo - primeiro) / 1e9;
    return resultado;
}

struct TNumeracao {
    int senhas = 0;
    int grupos = 0;
    QStringList falhas; // letters groups with a repeat or a gap
};

// Every letters group of the day numbered 1..N without repeat or gap.
TNumeracao ConfereNumeracao(const QString& local) {
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(local));
    TDataSet d = anexo.Consulta(
        QStringLiteral("SELECT SIGLA_SENHA, COUNT(*), COUNT(DISTINCT NUMERO_SENHA), MIN(NUMERO_SENHA), "
                       "MAX(NUMERO_SENHA) FROM ATEND_SENHA GROUP BY SIGLA_SENHA"));
    TNumeracao n;
    for (d.First(); !d.Eof(); d.Next()) {
        const int total = d.Fields(1).AsInteger();
        n.senhas += total;
        ++n.grupos;
        if (d.Fields(2).AsInteger() != total || d.Fields(3).AsInteger() != 1 ||
            d.Fields(4).AsInteger() != total)
            n.falhas << d.Fields(0).AsString();
    }
    return n;
}

// --- the measures ----------------------------------------------------------------------------

int gSenhasPorProcesso = 60;
int gRodadas = 3;
int gSenhasNoDia = 150;

struct TCenario {
    const char* nome;
    bool quiosque;
    bool mesmasLetras;
};
const TCenario kCenarios[] = {
    {"piso, cinco letras", false, false},
    {"quiosque, cinco letras", true, false},
    {"piso, mesmas letras", false, true},
    {"quiosque, mesmas letras", true, true},
};

struct TAcumulado {
    std::vector<double> porSegundo; // one per round
    std::vector<double> latenciasMs;
};

std::map<int, TAcumulado>& Acumulados() {
    static std::map<int, TAcumulado> acumulados;
    return acumulados;
}

TResultado ExecutaCenario(const TCenario& cenario, int senhas, int pausaMs) {
    TCopiaNoServidor banco(BancoModelo(), QStringLiteral("bench-escritorio-"));
    std::vector<QStringList> argumentos;
    for (int i = 0; i < kProcessos; ++i)
        argumentos.push_back({cenario.quiosque ? QStringLiteral("quiosque") : QStringLiteral("piso"),
                              banco.Local(), QString::number(senhas),
                              cenario.mesmasLetras ? QStringLiteral("CA") : kCincoLetras.join(u','),
                              QString::number(pausaMs)});
    TResultado resultado = ExecutaProcessos(argumentos);
    const TNumeracao numeracao = ConfereNumeracao(banco.Local());
    if (numeracao.senhas != kProcessos * (senhas + 1) || !numeracao.falhas.isEmpty())
        throw std::runtime_error(QStringLiteral("%1: %2 tickets recorded, numbering broken in: %3")
                                     .arg(QString::fromLatin1(cenario.nome))
                                     .arg(numeracao.senhas)
                                     .arg(numeracao.falhas.join(u' '))
                                     .toStdString());
    return resultado;
}

void BM_Comparacao(benchmark::State& state) {
    int rodada = 0;
    for (auto _ : state) {
        double segundos = 0;
        try {
            for (int passo = 0; passo < 4; ++passo) {
                const int i = (rodada + passo) % 4;
                const TResultado r = ExecutaCenario(kCenarios[i], gSenhasPorProcesso, 0);
                TAcumulado& a = Acumulados()[i];
                a.porSegundo.push_back(r.PorSegundo());
                a.latenciasMs.insert(a.latenciasMs.end(), r.latenciasMs.begin(), r.latenciasMs.end());
                segundos += r.segundos;
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.SetIterationTime(segundos);
        ++rodada;
    }
    for (int i = 0; i < 4; ++i)
        state.counters[std::string("ps_") + std::to_string(i)] = Resume(Acumulados()[i].porSegundo).mediana;
}

TResultado gDia;
TNumeracao gNumeracaoDia;

void BM_Dia(benchmark::State& state) {
    for (auto _ : state) {
        try {
            TCopiaNoServidor banco(BancoModelo(), QStringLiteral("bench-dia-"));
            std::vector<QStringList> argumentos;
            for (int i = 0; i < kProcessos; ++i)
                argumentos.push_back({QStringLiteral("quiosque"), banco.Local(),
                                      QString::number(gSenhasNoDia), kCincoLetras.join(u','),
                                      QStringLiteral("40")});
            gDia = ExecutaProcessos(argumentos);
            gNumeracaoDia = ConfereNumeracao(banco.Local());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.SetIterationTime(gDia.segundos);
        if (gNumeracaoDia.senhas != kProcessos * (gSenhasNoDia + 1) || !gNumeracaoDia.falhas.isEmpty())
            state.SkipWithError("the day's numbering is broken");
    }
    state.counters["senhas_por_s"] = gDia.PorSegundo();
    state.counters["p99_ms"] = Resume(gDia.latenciasMs).p99;
}

void Resumo() {
    if (!Acumulados().empty()) {
        std::printf("\n%-26s %12s %14s %12s\n", "cenario (8 processos)", "senhas/s", "mediana ms", "p99 ms");
        for (int i = 0; i < 4; ++i) {
            const TAcumulado& a = Acumulados()[i];
            const TResumoAmostras t = Resume(a.latenciasMs);
            std::printf("%-26s %12.1f %14.2f %12.2f\n", kCenarios[i].nome, Resume(a.porSegundo).mediana,
                        t.mediana, t.p99);
        }
        const double vazaoCinco =
            Resume(Acumulados()[1].porSegundo).mediana / Resume(Acumulados()[0].porSegundo).mediana;
        const double p99Mesmas =
            Resume(Acumulados()[3].latenciasMs).p99 / Resume(Acumulados()[2].latenciasMs).p99;
        std::printf("resumo: vazao quiosque/piso, cinco letras = %.3f (alvo >= 0.8: %s); "
                    "p99 quiosque/piso, mesmas letras = %.3f (alvo <= 2: %s)\n",
                    vazaoCinco, vazaoCinco >= 0.8 ? "atingido" : "NAO atingido", p99Mesmas,
                    p99Mesmas <= 2.0 ? "atingido" : "NAO atingido");
    }
    if (gDia.senhas > 0) {
        const TResumoAmostras t = Resume(gDia.latenciasMs);
        std::printf("dia: %d quiosques, %d senhas em %.1f s (%.1f senhas/s), mediana %.2f ms, p99 %.2f ms; "
                    "%d grupos de letras, numeracao %s; terminais: nenhum nesta versao\n",
                    kProcessos, gDia.senhas, gDia.segundos, gDia.PorSegundo(), t.mediana, t.p99,
                    gNumeracaoDia.grupos,
                    gNumeracaoDia.falhas.isEmpty()
                        ? "sem repeticao nem buraco"
                        : qPrintable(QStringLiteral("QUEBRADA em ") + gNumeracaoDia.falhas.join(u' ')));
    }
}

// Our own options, removed from argv before the benchmark library reads it.
void LeOpcoes(int& argc, char** argv) {
    int destino = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--senhas=")))
            gSenhasPorProcesso = std::max(1, arg.mid(9).toInt());
        else if (arg.startsWith(QLatin1String("--rodadas=")))
            gRodadas = std::max(1, arg.mid(10).toInt());
        else if (arg.startsWith(QLatin1String("--dia=")))
            gSenhasNoDia = std::max(1, arg.mid(6).toInt());
        else
            argv[destino++] = argv[i];
    }
    argc = destino;
}

} // namespace

int main(int argc, char** argv) {
    PreparaProgramaSemTela();
    TAplicacaoQt app(argc, argv);
    DesviaMensagensParaTerminal();
    if (argc > 1 && qstrcmp(argv[1], "--trabalhador") == 0) {
        try {
            return ExecutaTrabalhador(QCoreApplication::arguments());
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
            return 1;
        }
    }
    if (qEnvironmentVariableIsEmpty("QIR_FB_SERVER") || qEnvironmentVariableIsEmpty("QIR_FB_SERVER_DIR")) {
        std::fprintf(stderr,
                     "bench_escritorio: QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server\n");
        return 1;
    }
    LeOpcoes(argc, argv);
    try {
        BancoModelo();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_escritorio: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_Comparacao", BM_Comparacao)
        ->Iterations(gRodadas)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_Dia", BM_Dia)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Resumo();
    return 0;
}
