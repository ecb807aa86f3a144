// The call display on the Firebird server (needs QIR_FB_SERVER and QIR_FB_SERVER_DIR, as the tests
// do: scripts/start-test-services.sh).
//   ChamadaAteATela   200 calls (SP_CHAMASENHA committed on an attachment of its own, as a terminal
//                     calls), each timed from the call until the display's window shows it, by the
//                     database's events: counters mediana_ms, p99_ms, max_ms
//   PainelParado/S    qir-painel itself (sound off, 1920 x 1080 offscreen) left alone for S seconds
//                     after it settled: counter cpu_pct, its processor time over the wall time
// The template database: $QIR_BANCO_MODELO, else the tests' one in the build tree, else one made
// here with the admin tool.

#include "data/ConexaoSQL.h"
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "data/ufrmDMServer.h"
#include "display/JanelaPainel.h"
#include "display/PainelChamadas.h"
#include "environment/ProgramaDados.h"
#include "platform/gui/Aplicacao.h"
#include "services/MensagensNoTerminal.h"
#include "services/untLib_Funcoes.h"
#include "suporte/Bancada.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// A server copy of the demo office with `senhas` waiting tickets of today (CA 1..n); removed with
// the object.
class TBancoPainel final {
public:
    explicit TBancoPainel(int senhas) : m_copia(BancoModelo(), QStringLiteral("bench_painel_")) {
        if (!m_copia.Disponivel())
            throw std::runtime_error("QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server");
        Anexo().Executa(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "I = I + 1; INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, "
                           "NUMERO_SENHA, DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL) VALUES (:I, "
                           "'CA', :I, CURRENT_DATE, 'A', 0, 'S'); END END")
                .arg(senhas));
    }
    ~TBancoPainel() { TPoolAnexos::Global().Esvazia(); } // before the file goes
    TBancoPainel(const TBancoPainel&) = delete;
    TBancoPainel& operator=(const TBancoPainel&) = delete;

    QString Local() const { return m_copia.Local(); }
    const QString& Servidor() const { return m_copia.Servidor(); }
    const QString& Arquivo() const { return m_copia.Arquivo(); }
    TAnexo Anexo() const { return TAnexo(TAdminBanco::ParametrosDoLocal(Local())); }

private:
    TCopiaNoServidor m_copia;
};

// Runs the event loop until `pronto` holds after a signal of `painel`; false after `prazoMs`.
template <typename Condicao> bool EsperaTela(TPainelChamadas& painel, Condicao pronto, int prazoMs) {
    if (pronto())
        return true;
    QEventLoop laco;
    const auto ligacao = QObject::connect(&painel, &TPainelChamadas::Lido, &laco, [&] {
        if (pronto())
            laco.quit();
    });
    QTimer::singleShot(prazoMs, &laco, &QEventLoop::quit);
    laco.exec();
    QObject::disconnect(ligacao);
    return pronto();
}

void BM_ChamadaAteATela(benchmark::State& state) {
    constexpr int kChamadas = 200;
    try {
        TBancoPainel banco(kChamadas);
        TProgramaDados dados(banco.Local(), QStringLiteral("BENCH QIR"));
        const TParametrosConexao& parametros = DMServer->SQLConnectionServer->Parametros;
        TPainelChamadas painel(parametros, parametros, nullptr);
        TJanelaPainel janela;
        janela.Acompanha(painel);
        janela.resize(1920, 1080);
        janela.show();
        painel.Inicia();
        if (!EsperaTela(
                painel, [&] { return painel.Avisos().Ouvindo() && painel.Conectado(); }, 10000))
            throw std::runtime_error("the display did not start listening");
        TAnexo terminal = banco.Anexo();
        std::vector<double> ms;
        for (auto _ : state) {
            for (int senha = 1; senha <= kChamadas; ++senha) {
                const QString esperado = QStringLiteral("CA-%1").arg(senha);
                QElapsedTimer relogio;
                relogio.start();
                terminal.Consulta(QStringLiteral("SELECT * FROM SP_CHAMASENHA(?, ?)"),
                                  {senha, 1 + senha % 2});
                if (!EsperaTela(
                        painel, [&] { return janela.LblSenha->text() == esperado; }, 10000))
                    throw std::runtime_error("a call did not reach the display");
                ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
                // The event wakes the display once; the next call comes when it has settled.
                QThread::msleep(20);
            }
        }
        state.counters["mediana_ms"] = Percentil(ms, 0.5);
        state.counters["p99_ms"] = Percentil(ms, 0.99);
        state.counters["max_ms"] = Percentil(ms, 1.0);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Processor time of a process so far, in seconds (user + system, from /proc).
double TempoProcessador(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the display's /proc entry");
    const QByteArray linha = stat.readAll();
    // Fields after the command's closing parenthesis: state is the 3rd field, utime the 14th.
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    return (campos.value(11).toDouble() + campos.value(12).toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_PainelParado(benchmark::State& state) {
    try {
        TBancoPainel banco(10);
        QDir pasta(PastaPrograma().filePath(QStringLiteral("painel")));
        pasta.mkpath(QStringLiteral("."));
        const QString programa = pasta.filePath(QStringLiteral("qir-painel"));
        QFile::remove(programa);
        if (!QFile::copy(QStringLiteral(QIR_PAINEL_EXE), programa))
            throw std::runtime_error("cannot copy qir-painel");
        QFile ini(pasta.filePath(QStringLiteral("KORVA_CLIENTE.INI")));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the settings");
        ini.write(QStringLiteral("[CLIENTE]\nSERVIDOR=%1\nBANCO=%2\n\n[PAINEL]\nSOM=N\n")
                      .arg(banco.Servidor(), banco.Arquivo())
                      .toUtf8());
        ini.close();
        for (auto _ : state) {
            QProcess processo;
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            ambiente.insert(QStringLiteral("TMPDIR"), pasta.path());
            processo.setProcessEnvironment(ambiente);
            processo.start(programa, {QStringLiteral("--janela"), QStringLiteral("1920x1080")});
            if (!processo.waitForStarted())
                throw std::runtime_error("qir-painel did not start");
            QThread::sleep(5); // started, read, listening
            const double antes = TempoProcessador(processo.processId());
            QElapsedTimer relogio;
            relogio.start();
            QThread::sleep(static_cast<unsigned long>(state.range(0)));
            const double cpu = TempoProcessador(processo.processId()) - antes;
            state.counters["cpu_pct"] = 100.0 * cpu / (static_cast<double>(relogio.elapsed()) / 1000.0);
            processo.terminate();
            if (!processo.waitForFinished(5000))
                processo.kill();
            processo.waitForFinished();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK(BM_ChamadaAteATela)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PainelParado)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    PreparaProgramaSemTela();
    TAplicacaoQt app(argc, argv);
    DesviaMensagensParaTerminal();
    DefineCaminhoExecutavel(PastaPrograma().filePath(QStringLiteral("qir-painel")));
    QDir::setCurrent(PastaPrograma().path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
