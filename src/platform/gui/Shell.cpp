/*
 * Opens targets through the desktop. A process-wide block flag is checked first, then an optional
 * interceptor, and only then QDesktopServices.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
std::function<void(const QString&)>& Interceptador() {
    static std::function<void(const QString&)> interceptador;
    return interceptador;
}
bool gBloqueado = false;
} // namespace

QUrl UrlParaShell(const QString& alvo) {
    const QUrl url(alvo, QUrl::StrictMode);
    // A one-letter scheme is a drive letter, not an address.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(alvo).absoluteFilePath());
}

void AbreNoShell(const QString& alvo) {
    if (gBloqueado)
        return;
    // An empty std::function is false here, so clearing the interceptor falls back to
    // QDesktopServices.
    if (Interceptador()) {
        Interceptador()(alvo);
        return;
    }
    QDesktopServices::openUrl(UrlParaShell(alvo));
}

void DefineShellBloqueado(bool bloqueado) {
    gBloqueado = bloqueado;
}

bool ShellBloqueado() {
    return gBloqueado;
}

void DefineInterceptadorShell(std::function<void(const QString& alvo)> interceptador) {
    Interceptador() = std::move(interceptador);
}
