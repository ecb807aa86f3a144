/*
 * Lets one process per user and desktop hold a lock file in the temp folder. The file's name is
 * built from the program, the USER variable and a sanitised desktop name. A process-wide static
 * remembers the path of the lock currently held, and only a successful Adquire sets it. The
 * destructor clears it only when this object is the holder.
 */
#include "InstanciaUnica.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QRegularExpression>

namespace {
// A function-local static shared by every TInstanciaUnica in the process.
QString& TravaAtual() {
    static QString caminho;
    return caminho;
}
} // namespace

TInstanciaUnica::TInstanciaUnica(const QString& programa) : m_programa(programa) {}

TInstanciaUnica::~TInstanciaUnica() {
    // The path is cleared only if this object holds the lock and it is the one recorded. A second
    // object that failed to acquire leaves the record alone.
    if (m_trava && m_trava->isLocked() && TravaAtual() == m_trava->fileName())
        TravaAtual().clear();
}

QString TInstanciaUnica::CaminhoTravaAtual() {
    return TravaAtual();
}

QString TInstanciaUnica::NomeDesktop() {
    // DISPLAY is tried before WAYLAND_DISPLAY. The variable's name is kept in front of its value
    // so that both kinds cannot produce the same name.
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
    // With program "kiosk", USER "op" and DISPLAY ":0", the desktop becomes "DISPLAY_0" and the
    // path "<temp>/kiosk-op-DISPLAY_0.lock".
    desktop.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir::temp().filePath(
        QStringLiteral("%1-%2-%3.lock").arg(m_programa, qEnvironmentVariable("USER"), desktop));
}

bool TInstanciaUnica::Adquire() {
    m_trava = std::make_unique<QLockFile>(CaminhoTrava());
    m_trava->setStaleLockTime(0); // stale only when its process is gone
    // A timeout of 0 tries once and returns at once, without waiting for the other holder.
    if (!m_trava->tryLock(0))
        return false;
    TravaAtual() = m_trava->fileName();
    return true;
}
