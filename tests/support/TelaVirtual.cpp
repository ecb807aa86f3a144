#include "TelaVirtual.h"

#include <QProcessEnvironment>

TelaVirtual::TelaVirtual(const QString& tamanho) {
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), tamanho + QStringLiteral("x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (m_xvfb.waitForStarted() && m_xvfb.waitForReadyRead(15000))
        m_display = u':' + QString::fromLatin1(m_xvfb.readLine().trimmed());
}

TelaVirtual::~TelaVirtual() {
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
    xwininfo.waitForFinished(10000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}
