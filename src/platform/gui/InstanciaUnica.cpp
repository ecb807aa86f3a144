#include "InstanciaUnica.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QRegularExpression>

TInstanciaUnica::TInstanciaUnica(const QString& programa) : m_programa(programa) {}

TInstanciaUnica::~TInstanciaUnica() = default;

QString TInstanciaUnica::NomeDesktop() {
    for (const char* variavel : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const QString valor = qEnvironmentVariable(variavel);
        if (!valor.isEmpty())
            return QString::fromLatin1(variavel) + valor;
    }
    return QGuiApplication::platformName().isEmpty() ? QStringLiteral("console")
                                                     : QGuiApplication::platformName();
}

QString TInstanciaUnica::CaminhoTrava() const {
    QString desktop = NomeDesktop();
    desktop.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir::temp().filePath(
        QStringLiteral("%1-%2-%3.lock").arg(m_programa, qEnvironmentVariable("USER"), desktop));
}

bool TInstanciaUnica::Adquire() {
    m_trava = std::make_unique<QLockFile>(CaminhoTrava());
    m_trava->setStaleLockTime(0); // stale only when its process is gone
    return m_trava->tryLock(0);
}
