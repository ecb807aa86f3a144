// Touch to spooled ticket on the running kiosk window, on the embedded engine and on the server
// (server figures need QIR_FB_SERVER and QIR_FB_SERVER_DIR, as the tests do), and its two parts:
//   Toque     a touch on a service-type button (queue parameter "N") until CUPS has accepted the job,
//             on a settled window: what the previous touch left for the event loop (its repaint,
//             following its print job) runs before the clock starts, as it does between customers;
//   Banco     GeraSenha and the read-back of the new row that the printing runs;
//   Impressao the ticket template filled, prepared and printed, with no database;
//   ImpressaoDoZero  the same with the printer set up afresh for the print, as every print did
//             before the report kept its printer.
// Each alone, then Comparacao: the four in turn within every iteration, whose medians give the
// ratio Toque / (Banco + Impressao) and Impressao / ImpressaoDoZero (counters and the closing
// summary). Parte_* split the print into its steps.
//
// Needs the test services (scripts/start-test-services.sh): a CUPS scheduler whose default queue
// takes the jobs. Our jobs go in under a user name of their own so that their PDFs, and only
// theirs, are removed at the end. The template database: $QIR_BANCO_MODELO, else the tests' one in
// the build tree, else one made here with the build's qir-admin.

#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/PoolAnexos.h"
#include "data/udmDMClient.h"
#include "environment/untInfoConexao.h"
#include "environment/untInfoEmpresa.h"
#include "platform/Relogio.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/report/Relatorio.h"
#include "printing/SenhaImpressa.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"
#include "support/QuiosqueTeste.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cups/cups.h>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <time.h>
#include <vector>

namespace {

constexpr const char* kUsuarioCups = "qir-bancada";
const QString kTipo = QStringLiteral("CADASTRO");
const QString kLeitura =
    QStringLiteral("SELECT SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, DATA_SENHA, HORA_SENHA "
                   "FROM ATEND_SENHA WHERE ID_ATEND_SENHA = ");

enum class Medida { Toque, Banco, Impressao, ImpressaoDoZero };

// Milliseconds of every timed iteration, per (server?, measure), of the clock on the wall and of
// this process's CPU: the summary takes their medians.
struct Serie {
    std::vector<double> parede;
    std::vector<double> cpu;
};

std::map<std::pair<bool, Medida>, Serie>& Amostras() {
    static std::map<std::pair<bool, Medida>, Serie> amostras;
    return amostras;
}

std::optional<double> Mediana(std::vector<double> v) {
    if (v.empty())
        return std::nullopt;
    const auto meio = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), meio, v.end());
    if (v.size() % 2 != 0)
        return *meio;
    return (*meio + *std::max_element(v.begin(), meio)) / 2;
}

std::optional<double> Mediana(bool servidor, Medida medida, bool cpu = false) {
    const Serie& serie = Amostras()[{servidor, medida}];
    return Mediana(cpu ? serie.cpu : serie.parede);
}

double MsCpuDoProcesso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times one iteration's work into the samples of its measure.
class Cronometro {
public:
    Cronometro(bool servidor, Medida medida) : m_serie(Amostras()[{servidor, medida}]) {}
    template <typename F> void Mede(F&& trabalho) {
        const double cpu = MsCpuDoProcesso();
        const auto inicio = std::chrono::steady_clock::now();
        trabalho();
        m_serie.parede.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
        m_serie.cpu.push_back(MsCpuDoProcesso() - cpu);
    }

private:
    Serie& m_serie;
};

// --- CUPS: our jobs -------------------------------------------------------------------------

struct Trabalho {
    int id;
    QString fila;
};

std::vector<Trabalho> Trabalhos(int quais) {
    cups_job_t* lista = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &lista, nullptr, 1, quais);
    std::vector<Trabalho> nossos;
    for (int i = 0; i < n; ++i)
        if (lista[i].user != nullptr && qstrcmp(lista[i].user, kUsuarioCups) == 0)
            nossos.push_back({lista[i].id, QString::fromUtf8(lista[i].dest)});
    cupsFreeJobs(n, lista);
    return nossos;
}

// Jobs still being converted by the scheduler load the machine: a measure starts without them.
bool EsperaFilaVazia(std::chrono::seconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!Trabalhos(CUPS_WHICHJOBS_ACTIVE).empty()) {
        if (std::chrono::steady_clock::now() > fim)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int gImpressoes = 0; // jobs this run handed to CUPS

// Removes the PDFs our jobs left and the jobs themselves from the scheduler's history.
void LimpaTrabalhos() {
    if (!EsperaFilaVazia(std::chrono::seconds(60)))
        std::fprintf(stderr, "bench_quiosque: some jobs were still active at the end\n");
    const QString saida = qEnvironmentVariable("QIR_CUPS_OUT", QStringLiteral("/tmp/qir-cups-out"));
    const std::vector<Trabalho> nossos = Trabalhos(CUPS_WHICHJOBS_ALL);
    int arquivos = 0;
    for (const Trabalho& t : nossos) {
        if (QFile::remove(QDir(saida).filePath(QStringLiteral("%1-%2.pdf").arg(t.fila).arg(t.id))))
            ++arquivos;
        cupsCancelJob2(CUPS_HTTP_DEFAULT, t.fila.toUtf8().constData(), t.id, 1);
    }
    std::printf("verificacao: %d trabalhos entregues ao CUPS, %zu vistos no agendador, %d PDFs removidos\n",
                gImpressoes, nossos.size(), arquivos);
}

// --- the kiosk --------------------------------------------------------------------------------

// A database copy on the server, removed when the kiosk on it is gone.
struct ArquivoServidor {
    QString arquivo;
    ~ArquivoServidor() {
        if (arquivo.isEmpty())
            return;
        TPoolAnexos::Global().Esvazia();
        QFile::remove(arquivo);
    }
};

// One running kiosk window (queue parameter "N", one active group: the type page stays up after
// each ticket) on its own database, and a second copy of its template for the print on its own.
class Quiosque {
public:
    explicit Quiosque(bool servidor);
    bool Servidor() const { return m_servidor; }
    TJvNavPanelButton* Botao() const { return m_botao; }
    int Senhas() const;

    // The three things measured. The kiosk reports its failures to nobody (its handler drops
    // them), so callers check the ticket count afterwards.
    void Toca();     // the whole: a touch on the type button, until CUPS took the job
    static void Assenta(); // lets the window finish what the last touch left queued, untimed
    bool EmiteELe(); // the database part: GeraSenha and the read-back of the row
    // Filling, preparing and printing the template, no database; `doZero`: with the printer set up
    // afresh.
    bool ImprimeSemBanco(bool doZero = false);
    void PreencheModelo(); // the template's text objects, as the kiosk fills them
    TfrxReport& Relatorio() { return m_relatorio; }

private:
    bool m_servidor;
    ArquivoServidor m_servidorArquivo; // destroyed after the window and its attachments
    QuiosqueTeste m_q;
    TJvNavPanelButton* m_botao = nullptr;
    TfrxReport m_relatorio;
    int m_numero = 0; // of the tickets printed without a database
};

QString IniCliente(const QString& servidor, const QString& banco) {
    return QStringLiteral("[GERAL]\nLOG_ATIVO=N\n\n[CLIENTE]\nSERVIDOR=%1\nBANCO=%2\n").arg(servidor, banco);
}

Quiosque::Quiosque(bool servidor) : m_servidor(servidor) {
    m_q.Configura(QStringLiteral("N"), 1);
    QString host;
    QString banco = m_q.banco.CaminhoBanco();
    if (servidor) {
        host = qEnvironmentVariable("QIR_FB_SERVER");
        m_servidorArquivo.arquivo = qEnvironmentVariable("QIR_FB_SERVER_DIR") +
                                    QStringLiteral("/bench-quiosque-") +
                                    QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
        if (!QFile::copy(banco, m_servidorArquivo.arquivo))
            throw std::runtime_error("cannot copy the database to the server folder");
        QFile(m_servidorArquivo.arquivo)
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                            QFile::ReadOther | QFile::WriteOther);
        banco = m_servidorArquivo.arquivo;
    }
    // The office default: tracing off.
    m_q.banco.pasta.EscreveArquivo(QStringLiteral("KORVA_CLIENTE.INI"), IniCliente(host, banco).toUtf8());
    const TFrmPrincipal::TDesenho& janela = m_q.Inicia().Desenho();
    if (janela.PgCntrlSenhas->ActivePage() != janela.TbShtTipo_Atend)
        throw std::runtime_error("the kiosk did not open on the type page");
    m_botao = m_q.Botao(janela.PnlTipo_Atend, kTipo);
    m_relatorio.CarregaDoArquivo(m_q.banco.pasta.Caminho(QStringLiteral("SENHA.FR3")));
}

// Through the window's own connection: the database may be on the server.
int Quiosque::Senhas() const {
    const auto dados = DMClient->GetClientDataSet(
        gv_SQLConnection, QStringLiteral("SELECT COUNT(*) FROM ATEND_SENHA"), QString(), QString(), false);
    return dados->Fields(0).AsInteger();
}

std::unique_ptr<Quiosque>& QuiosqueAtual() {
    static std::unique_ptr<Quiosque> quiosque;
    return quiosque;
}

// The kiosk of the benchmark's database kind; one window at a time (an embedded database is
// locked by its process, and the window owns the process-wide data modules).
Quiosque* Ambiente(benchmark::State& state, bool servidor) {
    if (servidor &&
        (qEnvironmentVariableIsEmpty("QIR_FB_SERVER") || qEnvironmentVariableIsEmpty("QIR_FB_SERVER_DIR"))) {
        state.SkipWithError("QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server");
        return nullptr;
    }
    auto& atual = QuiosqueAtual();
    if (!atual || atual->Servidor() != servidor) {
        atual.reset();
        try {
            atual = std::make_unique<Quiosque>(servidor);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }
    if (!EsperaFilaVazia(std::chrono::seconds(30))) {
        state.SkipWithError("the CUPS queue did not drain");
        return nullptr;
    }
    return atual.get();
}

// A ticket like the touch's, with the company the window loaded.
TTextosSenha TextosDaSenha(int numero) {
    const QDateTime agora = QDateTime::currentDateTime();
    return {QStringLiteral("CA"), QString::number(numero), QString(),
            agora.toString(QStringLiteral("dd/MM/yyyy")), agora.toString(QStringLiteral("HH:mm:ss"))};
}

void Quiosque::Assenta() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Quiosque::Toca() {
    QTest::mouseClick(m_botao, Qt::LeftButton);
    ++gImpressoes;
}

bool Quiosque::EmiteELe() {
    const int id =
        TAtend_SenhaCTR::GeraSenha(m_botao->Hint(), kTipo, 0, Tag(m_botao), QStringLiteral("S"), 0, 0);
    const auto linha = DMClient->GetClientDataSet(gv_SQLConnection, kLeitura + QString::number(id), QString(),
                                                  QString(), false);
    benchmark::DoNotOptimize(linha->FieldByName(QStringLiteral("NUMERO_SENHA")).AsString());
    return id > 0 && !linha->IsEmpty();
}

void Quiosque::PreencheModelo() {
    PreencheModeloSenha(m_relatorio, EmpresaCarregada(), TextosDaSenha(++m_numero));
}

bool Quiosque::ImprimeSemBanco(bool doZero) {
    if (doZero)
        m_relatorio.EsqueceImpressora();
    PreencheModelo();
    m_relatorio.PrepareReport(true);
    m_relatorio.PrintOptions().ShowDialog = false;
    try {
        m_relatorio.Imprime();
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_quiosque: %s\n", qPrintable(e.Message()));
        return false;
    }
    ++gImpressoes;
    return true;
}

// --- the measures -----------------------------------------------------------------------------

void BM_Toque(benchmark::State& state) {
    Quiosque* k = Ambiente(state, state.range(0) != 0);
    if (!k)
        return;
    const int antes = k->Senhas();
    for (auto _ : state) {
        state.PauseTiming();
        Quiosque::Assenta();
        state.ResumeTiming();
        k->Toca();
    }
    if (k->Senhas() - antes != state.iterations())
        state.SkipWithError("a touch did not issue its ticket");
}

void BM_Banco(benchmark::State& state) {
    Quiosque* k = Ambiente(state, state.range(0) != 0);
    if (!k)
        return;
    bool falhou = false;
    for (auto _ : state)
        falhou = !k->EmiteELe() || falhou;
    if (falhou)
        state.SkipWithError("a ticket was not issued or not read back");
}

void BM_Impressao(benchmark::State& state) {
    Quiosque* k = Ambiente(state, state.range(0) != 0);
    if (!k)
        return;
    for (auto _ : state)
        if (!k->ImprimeSemBanco()) {
            state.SkipWithError("the print failed");
            return;
        }
}

// The comparison: the whole and its parts in turn within each iteration (the order rotates), so
// that all three see the same moments of a shared, noisy machine. Counters: medians in ms.
void BM_Comparacao(benchmark::State& state) {
    Quiosque* k = Ambiente(state, state.range(0) != 0);
    if (!k)
        return;
    const bool servidor = k->Servidor();
    Cronometro toque(servidor, Medida::Toque);
    Cronometro banco(servidor, Medida::Banco);
    Cronometro impressao(servidor, Medida::Impressao);
    Cronometro doZero(servidor, Medida::ImpressaoDoZero);
    const int antes = k->Senhas();
    bool falhou = false;
    int volta = 0;
    for (auto _ : state) {
        for (int passo = 0; passo < 4; ++passo) {
            switch ((volta + passo) % 4) {
            case 0:
                Quiosque::Assenta();
                toque.Mede([&] { k->Toca(); });
                break;
            case 1:
                banco.Mede([&] { falhou = !k->EmiteELe() || falhou; });
                break;
            case 2:
                impressao.Mede([&] { falhou = !k->ImprimeSemBanco() || falhou; });
                break;
            default:
                doZero.Mede([&] { falhou = !k->ImprimeSemBanco(true) || falhou; });
                break;
            }
        }
        ++volta;
    }
    if (falhou || k->Senhas() - antes != 2 * state.iterations()) {
        state.SkipWithError("a ticket was not issued, read back or printed");
        return;
    }
    const double t = *Mediana(servidor, Medida::Toque);
    const double b = *Mediana(servidor, Medida::Banco);
    const double i = *Mediana(servidor, Medida::Impressao);
    const double z = *Mediana(servidor, Medida::ImpressaoDoZero);
    state.counters["toque_ms"] = t;
    state.counters["banco_ms"] = b;
    state.counters["impressao_ms"] = i;
    state.counters["impressao_do_zero_ms"] = z;
    state.counters["razao"] = t / (b + i);
}

// Where the print's time goes, step by step: the texts and the page laid out; that and the page
// drawn into a PDF file of our own; finding the default printer and setting up a printer object
// on it, which the print does for every ticket; handing a ready PDF ticket to the scheduler.
Quiosque* QuiosqueQualquer(benchmark::State& state) {
    return Ambiente(state, QuiosqueAtual() && QuiosqueAtual()->Servidor());
}

void BM_Parte_Preparacao(benchmark::State& state) {
    Quiosque* k = QuiosqueQualquer(state);
    if (!k)
        return;
    for (auto _ : state) {
        k->PreencheModelo();
        benchmark::DoNotOptimize(k->Relatorio().PrepareReport(true));
    }
}

void BM_Parte_PdfLocal(benchmark::State& state) {
    Quiosque* k = QuiosqueQualquer(state);
    if (!k)
        return;
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("senha.pdf"));
    for (auto _ : state) {
        k->PreencheModelo();
        k->Relatorio().PrepareReport(true);
        k->Relatorio().ExportaPdf(pdf);
    }
}

void BM_Parte_Impressora(benchmark::State& state) {
    Quiosque* k = QuiosqueQualquer(state);
    if (!k)
        return;
    for (auto _ : state) {
        const QPrinterInfo destino = QPrinterInfo::defaultPrinter();
        QPrinter impressora(destino, QPrinter::HighResolution);
        k->Relatorio().ConfiguraImpressora(impressora);
        benchmark::DoNotOptimize(impressora.pageRect(QPrinter::DevicePixel));
    }
}

// What the print now asks before each ticket instead: which printer is the default one.
void BM_Parte_PadraoAtual(benchmark::State& state) {
    for (auto _ : state) {
        cups_dest_t* padrao = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        benchmark::DoNotOptimize(padrao);
        cupsFreeDests(padrao ? 1 : 0, padrao);
    }
}

void BM_Parte_EnvioCups(benchmark::State& state) {
    Quiosque* k = QuiosqueQualquer(state);
    if (!k)
        return;
    QTemporaryDir pasta;
    const QByteArray pdf = pasta.filePath(QStringLiteral("senha.pdf")).toLocal8Bit();
    k->PreencheModelo();
    k->Relatorio().PrepareReport(true);
    k->Relatorio().ExportaPdf(QString::fromLocal8Bit(pdf));
    const QByteArray fila = QPrinterInfo::defaultPrinter().printerName().toUtf8();
    for (auto _ : state) {
        if (cupsPrintFile(fila.constData(), pdf.constData(), "SENHA", 0, nullptr) <= 0) {
            state.SkipWithError(cupsLastErrorString());
            return;
        }
        ++gImpressoes;
    }
}

void Alvo(benchmark::internal::Benchmark* b) {
    b->ArgName("servidor")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

// All figures of one database kind before the other: the window is brought up once per kind.
BENCHMARK(BM_Toque)->Apply(Alvo)->Arg(0);
BENCHMARK(BM_Banco)->Apply(Alvo)->Arg(0);
BENCHMARK(BM_Impressao)->Apply(Alvo)->Arg(0);
BENCHMARK(BM_Comparacao)->Apply(Alvo)->Arg(0);
BENCHMARK(BM_Parte_Preparacao)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parte_PdfLocal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parte_Impressora)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parte_PadraoAtual)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Parte_EnvioCups)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Toque)->Apply(Alvo)->Arg(1);
BENCHMARK(BM_Banco)->Apply(Alvo)->Arg(1);
BENCHMARK(BM_Impressao)->Apply(Alvo)->Arg(1);
BENCHMARK(BM_Comparacao)->Apply(Alvo)->Arg(1);

void Resumo() {
    for (const bool servidor : {false, true}) {
        const auto toque = Mediana(servidor, Medida::Toque);
        const auto banco = Mediana(servidor, Medida::Banco);
        const auto impressao = Mediana(servidor, Medida::Impressao);
        if (!toque || !banco || !impressao)
            continue;
        const double razao = *toque / (*banco + *impressao);
        std::printf(
            "resumo %s (%zu voltas alternadas): medianas toque %.2f ms, banco %.2f ms, impressao %.2f ms; "
            "razao toque/(banco+impressao) = %.3f (alvo <= 1.2: %s)\n",
            servidor ? "servidor" : "embarcado", Amostras()[{servidor, Medida::Toque}].parede.size(), *toque,
            *banco, *impressao, razao, razao <= 1.2 ? "atingido" : "NAO atingido");
        if (const auto doZero = Mediana(servidor, Medida::ImpressaoDoZero)) {
            const double reducao = 1.0 - *impressao / *doZero;
            std::printf(
                "resumo %s: impressao com a impressora guardada %.2f ms, configurada do zero %.2f ms; "
                "%.0f %% abaixo (alvo >= 25 %%: %s)\n",
                servidor ? "servidor" : "embarcado", *impressao, *doZero, 100 * reducao,
                reducao >= 0.25 ? "atingido" : "NAO atingido");
        }
        const double toqueCpu = *Mediana(servidor, Medida::Toque, true);
        const double bancoCpu = *Mediana(servidor, Medida::Banco, true);
        const double impressaoCpu = *Mediana(servidor, Medida::Impressao, true);
        std::printf(
            "resumo %s, CPU deste processo: toque %.2f ms, banco %.2f ms, impressao %.2f ms; razao %.3f\n",
            servidor ? "servidor" : "embarcado", toqueCpu, bancoCpu, impressaoCpu,
            toqueCpu / (bancoCpu + impressaoCpu));
    }
}

QString BancoModelo(const QTemporaryDir& pasta) {
    const QString doAmbiente = qEnvironmentVariable("QIR_BANCO_MODELO");
    if (!doAmbiente.isEmpty() && QFile::exists(doAmbiente))
        return doAmbiente;
    if (QFile::exists(QStringLiteral(QIR_BANCO_MODELO_PADRAO)))
        return QStringLiteral(QIR_BANCO_MODELO_PADRAO);
    const QString novo = pasta.filePath(QStringLiteral("modelo.fdb"));
    const QString admin = QStringLiteral(QIR_BINARY_DIR) + QStringLiteral("/src/qir-admin");
    for (const char* comando : {"init", "demo"})
        if (QProcess::execute(admin, {QString::fromLatin1(comando), novo}) != 0)
            throw std::runtime_error("qir-admin could not build the template database");
    return novo;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir temporaria;
    if (!temporaria.isValid())
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(temporaria.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(temporaria.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", temporaria.filePath(QStringLiteral("runtime")).toUtf8());
    // Our jobs carry a user name of their own, so that the clean-up finds them and no one else's.
    qputenv("CUPS_USER", kUsuarioCups);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAplicacaoQt app(argc, argv);
    try {
        qputenv("QIR_BANCO_MODELO", BancoModelo(temporaria).toUtf8());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_quiosque: %s\n", e.what());
        return 1;
    }
    // Never the machine's clock, also outside the window's life.
    DefineAjustadorRelogio([](const QDateTime&) { return true; });

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuiosqueAtual().reset();
    DefineAjustadorRelogio([](const QDateTime&) { return true; });
    Resumo();
    LimpaTrabalhos();
    return 0;
}
