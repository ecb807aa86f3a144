#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a web address, a file or a folder with the desktop's default handler. A failure to open is
// not reported. Tests replace the opening with an interceptor instead of starting a browser.
void AbreNoShell(const QString& alvo);

// A text with a scheme of two letters or more ("http:", "file:") is an address; anything else is a
// path on this machine, made absolute against the current folder.
QUrl UrlParaShell(const QString& alvo);

// A blocked shell opens nothing, not even through the interceptor (the kiosk: a customer must
// never get another program over it); the message dialog then offers none of its ways out.
void DefineShellBloqueado(bool bloqueado);
bool ShellBloqueado();

// An empty function restores the real opening.
void DefineInterceptadorShell(std::function<void(const QString& alvo)> interceptador);
