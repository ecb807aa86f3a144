// The kiosk's cold start: from starting the program to its first page painted, against the floor of
// any such program, a bare Qt window that opens one database attachment first.
//   PartidaQuiosque   the kiosk as the program runs it (ExecutaQuiosque) on the embedded demo office
//   PartidaJanelaNua  an 800 x 600 empty window shown after one attachment to the same database
// Each iteration starts this program again as a child process (all libraries loaded afresh) and
// times it from the start until the child reports its first paint; the two alternate so that both
// see the same moments of a shared machine. The closing summary gives the medians and their ratio
// (goal <= 1.2). Offscreen; no printer needed (the kiosk starts also without one).

#include "data/firebird/Anexo.h"
#include "kiosk/Programa.h"
#include "kiosk/ufrmPrincipal.h"
#include "platform/Processo.h"
#include "platform/Relogio.h"
#include "platform/gui/Aplicacao.h"
#include "suporte/Bancada.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

const QString kFilho = QStringLiteral("--filho");
const QString kQuiosque = QStringLiteral("quiosque");
const QString kNua = QStringLiteral("nua");
constexpr int kLimiteMs = 60000;

// In the child: the first paint of the window being timed ends the process at once.
class PrimeiraPintura final : public QObject {
public:
    explicit PrimeiraPintura(bool quiosque) : m_quiosque(quiosque) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(objeto);
            if (widget != nullptr &&
                (!m_quiosque || qobject_cast<TFrmPrincipal*>(widget->window()) != nullptr)) {
                std::fputs("pintada\n", stdout);
                std::fflush(stdout);
                _exit(0); // no teardown: only the start is timed
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    bool m_quiosque;
};

int Filho(const QString& modo, const QString& pasta, int argc, char** argv) {
    GarantePastaRuntime();
    TAplicacaoQt app(argc, argv);
    DefineAjustadorRelogio([](const QDateTime&) { return true; }); // never the machine's clock
    DefineCaminhoExecutavel(QDir(pasta).filePath(QStringLiteral("senhas")));
    QDir::setCurrent(pasta);
    PrimeiraPintura pintura(modo == kQuiosque);
    app.installEventFilter(&pintura);
    if (modo == kQuiosque)
        return ExecutaQuiosque(app);
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(QDir(pasta).filePath(QStringLiteral("QIR.FDB"))));
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    return app.exec();
}

// The program folder of the children: the demo office, the ticket template, the settings.
QString PreparaPasta() {
    const QString pasta = PastaPrograma().path();
    const QString banco = QDir(pasta).filePath(QStringLiteral("QIR.FDB"));
    if (!QFile::exists(banco) && !QFile::copy(BancoModelo(), banco))
        throw std::runtime_error("cannot copy the template database");
    const QString modelo = QDir(pasta).filePath(QStringLiteral("SENHA.FR3"));
    if (!QFile::exists(modelo) && !QFile::copy(QStringLiteral(QIR_MODELO_SENHA), modelo))
        throw std::runtime_error("cannot copy the ticket template");
    // The program file the kiosk reads its version from: this one, which carries the same stamp
    // (a missing file would read as an older version and start the update).
    const QString programa = QDir(pasta).filePath(QStringLiteral("senhas"));
    if (!QFile::exists(programa) && !QFile::link(QCoreApplication::applicationFilePath(), programa))
        throw std::runtime_error("cannot link the program file");
    QFile ini(QDir(pasta).filePath(QStringLiteral("KORVA_CLIENTE.INI")));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    ini.write(QStringLiteral("[GERAL]\nLOG_ATIVO=N\n\n[CLIENTE]\nSERVIDOR=\nBANCO=%1\n").arg(banco).toUtf8());
    return pasta;
}

std::map<QString, std::vector<double>>& Amostras() {
    static std::map<QString, std::vector<double>> amostras;
    return amostras;
}

// Starts the child and returns the milliseconds until it said it painted.
double Partida(const QString& modo, const QString& pasta) {
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer relogio;
    relogio.start();
    filho.start(QCoreApplication::applicationFilePath(), {kFilho, modo, pasta});
    QByteArray saida;
    while (!saida.contains("pintada")) {
        if (!filho.waitForReadyRead(kLimiteMs - static_cast<int>(relogio.elapsed())))
            throw std::runtime_error(("the " + modo + " child did not paint").toStdString());
        saida += filho.readAllStandardOutput();
    }
    const double ms = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
    filho.waitForFinished(kLimiteMs);
    return ms;
}

void BM_Partida(benchmark::State& state, const QString& modo) {
    try {
        const QString pasta = PreparaPasta();
        Partida(modo, pasta); // the files in the page cache, as after any earlier start
        for (auto _ : state) {
            const double ms = Partida(modo, pasta);
            state.SetIterationTime(ms / 1e3);
            Amostras()[modo].push_back(ms);
        }
        state.counters["mediana_ms"] = Percentil(Amostras()[modo], 0.5);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Both in turn within one run, each iteration one start of each.
void BM_PartidaAlternada(benchmark::State& state) {
    try {
        const QString pasta = PreparaPasta();
        Partida(kNua, pasta);
        Partida(kQuiosque, pasta);
        for (auto _ : state) {
            double total = 0;
            for (const QString& modo : {kNua, kQuiosque}) {
                const double ms = Partida(modo, pasta);
                Amostras()[modo].push_back(ms);
                total += ms;
            }
            state.SetIterationTime(total / 1e3);
        }
        const double quiosque = Percentil(Amostras()[kQuiosque], 0.5);
        const double nua = Percentil(Amostras()[kNua], 0.5);
        state.counters["quiosque_ms"] = quiosque;
        state.counters["janela_nua_ms"] = nua;
        state.counters["razao"] = quiosque / nua;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK_CAPTURE(BM_Partida, JanelaNua, kNua)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Partida, Quiosque, kQuiosque)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartidaAlternada)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void Resumo() {
    const auto& a = Amostras();
    const auto quiosque = a.find(kQuiosque);
    const auto nua = a.find(kNua);
    if (quiosque == a.end() || nua == a.end())
        return;
    const double q = Percentil(quiosque->second, 0.5);
    const double n = Percentil(nua->second, 0.5);
    std::printf(
        "resumo: partida do quiosque %.1f ms, janela nua com um anexo %.1f ms (medianas de %zu e %zu); "
        "razao %.2f (alvo <= 1.2: %s)\n",
        q, n, quiosque->second.size(), nua->second.size(), q / n, q / n <= 1.2 ? "atingido" : "NAO atingido");
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && QString::fromLocal8Bit(argv[1]) == kFilho)
        return Filho(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The children's single-instance lock apart from any kiosk running on this machine.
    const QString runtime = PastaPrograma().filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    TAplicacaoQt app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Resumo();
    return 0;
}
