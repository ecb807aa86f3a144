/*
 * Runs a child process with QProcess, optionally feeding its standard input, and collects its exit
 * code, stdout and stderr, decoded as UTF-8, into a SaidaPrograma.
 */
#include "support/Programa.h"

#include <QProcess>

QStringList SaidaPrograma::Linhas() const {
    // Blank lines are dropped, and "\r" is kept.
    return saida.split(u'\n', Qt::SkipEmptyParts);
}

SaidaPrograma ExecutaPrograma(const QString& programa, const QStringList& argumentos, const QString& pasta,
                              int prazoMs, const QByteArray& entrada) {
    QProcess processo;
    if (!pasta.isEmpty())
        processo.setWorkingDirectory(pasta);
    processo.start(programa, argumentos);
    // Closing the write channel gives the child end-of-input. Without input the channel stays
    // open.
    if (!entrada.isEmpty()) {
        processo.write(entrada);
        processo.closeWriteChannel();
    }
    SaidaPrograma resultado;
    // On timeout the child is killed, codigo stays -1 and erros starts with the timeout note. A
    // crash also gives -1.
    if (!processo.waitForFinished(prazoMs)) {
        processo.kill();
        processo.waitForFinished();
        resultado.erros = QStringLiteral("did not end in time\n");
    } else {
        resultado.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    }
    resultado.saida = QString::fromUtf8(processo.readAllStandardOutput());
    resultado.erros += QString::fromUtf8(processo.readAllStandardError());
    return resultado;
}

SaidaPrograma ExecutaAdmin(const QStringList& argumentos, const QByteArray& entrada) {
    // QIR_ADMIN_EXE is a build-time macro holding the program path; the limit is 120 s.
    return ExecutaPrograma(QStringLiteral(QIR_ADMIN_EXE), argumentos, QString(), 120000, entrada);
}
