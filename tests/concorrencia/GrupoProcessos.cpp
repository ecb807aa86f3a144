/*
 * Starts several helper processes with one program, waits for each to print its ready line, then
 * releases them together by sending a newline on stdin. It then collects each one's exit state,
 * stdout lines and stderr once it ends or the shared deadline passes. Each TProcesso owns its
 * QProcess and keeps stdout in saida, so output read while waiting for the ready line is not lost.
 * Adiciona must come before Executa, and the destructor kills anything still running.
 */
#include "GrupoProcessos.h"

#include <QElapsedTimer>

namespace {
const QByteArray kPronto = QByteArrayLiteral("PRONTO\n");

// Milliseconds left of prazoMs, never negative: a 45000 deadline after 45200 ms elapsed gives 0.
int Restante(const QElapsedTimer& relogio, int prazoMs) {
    return qMax(0, prazoMs - static_cast<int>(relogio.elapsed()));
}
} // namespace

std::vector<QStringList> ResultadoProcesso::Registros(const QString& marca) const {
    std::vector<QStringList> registros;
    for (const QString& linha : linhas) {
        // Empty fields are dropped, so "POSSE A 10 20" with marca "POSSE" yields {A, 10, 20}.
        QStringList campos = linha.split(u' ', Qt::SkipEmptyParts);
        if (!campos.isEmpty() && campos.front() == marca) {
            campos.removeFirst();
            registros.push_back(campos);
        }
    }
    return registros;
}

QString ResultadoProcesso::Descricao() const {
    return QStringLiteral("[%1] finished=%2 exit=%3 stderr: %4")
        .arg(argumentos.join(u' '))
        .arg(terminou)
        .arg(codigo)
        .arg(erros.trimmed());
}

GrupoProcessos::~GrupoProcessos() {
    for (TProcesso& p : m_processos) {
        if (p.processo->state() != QProcess::NotRunning) {
            p.processo->kill();
            p.processo->waitForFinished(2000);
        }
    }
}

void GrupoProcessos::Adiciona(const QStringList& argumentos) {
    TProcesso p;
    p.processo = std::make_unique<QProcess>();
    p.argumentos = argumentos;
    m_processos.push_back(std::move(p));
}

bool GrupoProcessos::AguardaPronto(TProcesso& p, int restanteMs) {
    QElapsedTimer relogio;
    relogio.start();
    // Searching the whole buffer still finds a ready line that arrived split across two reads.
    while (!p.saida.contains(kPronto)) {
        if (p.processo->state() == QProcess::NotRunning)
            return false;
        // The wait is at least 1 ms. An early false return alone does not end the loop; only a
        // spent deadline does, and a dead process is caught by the state check.
        if (!p.processo->waitForReadyRead(qMax(1, Restante(relogio, restanteMs))) &&
            relogio.elapsed() >= restanteMs)
            return false;
        p.saida += p.processo->readAllStandardOutput();
    }
    return true;
}

std::vector<ResultadoProcesso> GrupoProcessos::Executa(int prazoMs) {
    QElapsedTimer relogio;
    relogio.start();
    // A benchmark may run another build's helper (the code before a change) in the same harness.
    const QString programa = qEnvironmentVariable("QIR_TESTE_PROCESSO", QStringLiteral(QIR_TESTE_PROCESSO));
    for (TProcesso& p : m_processos)
        p.processo->start(programa, p.argumentos);
    for (TProcesso& p : m_processos)
        AguardaPronto(p, Restante(relogio, prazoMs));
    // Everyone that came up starts now; one that did not is reported below.
    for (TProcesso& p : m_processos) {
        if (p.processo->state() == QProcess::Running) {
            // Without an event loop a write leaves only when waited for.
            p.processo->write("\n");
            p.processo->waitForBytesWritten(1000);
            p.processo->closeWriteChannel();
        }
    }
    std::vector<ResultadoProcesso> resultados;
    for (TProcesso& p : m_processos) {
        ResultadoProcesso r;
        r.argumentos = p.argumentos;
        // Already stopped processes are not waited on again.
        r.terminou = p.processo->state() == QProcess::NotRunning ||
                     p.processo->waitForFinished(qMax(1, Restante(relogio, prazoMs)));
        if (!r.terminou) {
            p.processo->kill();
            p.processo->waitForFinished(2000);
        }
        // A crash or a kill counts as not ended by itself.
        r.terminou = r.terminou && p.processo->exitStatus() == QProcess::NormalExit;
        r.codigo = p.processo->exitCode();
        p.saida += p.processo->readAllStandardOutput();
        r.linhas = QString::fromUtf8(p.saida).split(u'\n', Qt::SkipEmptyParts);
        r.erros = QString::fromUtf8(p.processo->readAllStandardError());
        // Qt's error text replaces the empty stderr of a program that never started.
        if (p.processo->error() == QProcess::FailedToStart) {
            r.terminou = false;
            r.erros = p.processo->errorString();
        }
        resultados.push_back(std::move(r));
    }
    return resultados;
}

::testing::AssertionResult TodosTerminaramBem(const std::vector<ResultadoProcesso>& resultados) {
    QStringList falhas;
    for (const ResultadoProcesso& r : resultados)
        if (!r.Sucesso())
            falhas << r.Descricao();
    if (falhas.isEmpty())
        return ::testing::AssertionSuccess();
    // Each failure's description goes on its own line.
    return ::testing::AssertionFailure() << falhas.join(u'\n').toStdString();
}
