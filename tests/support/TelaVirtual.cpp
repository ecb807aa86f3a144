/*
 * Starts Xvfb with -displayfd 1, so the server writes its display number to standard output.
 * m_display is set only after xwininfo reaches that display; it stays empty when the start, the
 * read or all 100 attempts fail. Janelas queries the same display, and the destructor stops the
 * server.
 */
#include "TelaVirtual.h"

#include <QProcessEnvironment>
#include <QThread>

TelaVirtual::TelaVirtual(const QString& tamanho) {
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), tamanho + QStringLiteral("x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The display number has up to 15 s to arrive. Without it, Display() stays empty.
    if (!m_xvfb.waitForStarted() || !m_xvfb.waitForReadyRead(15000))
        return;
    // For example, an output of "99\n" becomes ":99".
    const QString display = u':' + QString::fromLatin1(m_xvfb.readLine().trimmed());
    // The number can come a moment before the server takes connections (seen on a loaded machine):
    // the screen is given only once a client has reached it.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        QProcess xwininfo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("DISPLAY"), display);
        xwininfo.setProcessEnvironment(ambiente);
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        if (xwininfo.waitForFinished(5000) && xwininfo.exitStatus() == QProcess::NormalExit &&
            xwininfo.exitCode() == 0) {
            m_display = display;
            return;
        }
        QThread::msleep(100);
    }
}

TelaVirtual::~TelaVirtual() {
    // terminate asks the server to stop, kill follows after 5 s, and the last wait reaps the
    // process.
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(5000))
        m_xvfb.kill();
    m_xvfb.waitForFinished();
}

QString TelaVirtual::Janelas() const {
    QProcess xwininfo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), m_display);
    xwininfo.setProcessEnvironment(ambiente);
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // The result is not checked, so a slow or failed run returns whatever output there is,
    // possibly none.
    xwininfo.waitForFinished(10000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}
