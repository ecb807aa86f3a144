/*
 * Wraps QApplication so exceptions escaping event delivery reach one installable handler. notify
 * ignores EAbort, passes Exception and std::exception to TrataExcecao, and reports the event as
 * unhandled. The file also provides process helpers: a termination flag with a deferred exit, an
 * overridable executable path, an immediate exit, and environment setup for the runtime folder and
 * runs without a screen.
 */
#include "Aplicacao.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {
// These are function-local statics, created on first use, so they do not depend on the
// initialisation order of other globals.
TAplicacaoQt::ManipuladorExcecao& Manipulador() {
    static TAplicacaoQt::ManipuladorExcecao m;
    return m;
}
bool gTerminado = false;
QString& CaminhoDefinido() {
    static QString c;
    return c;
}
} // namespace

TAplicacaoQt::TAplicacaoQt(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacaoQt::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        TrataExcecao(receptor, e);
    } catch (const std::exception& e) {
        TrataExcecao(receptor, Exception(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

void TAplicacaoQt::DefineManipuladorExcecao(ManipuladorExcecao manipulador) {
    Manipulador() = std::move(manipulador);
}

void TAplicacaoQt::TrataExcecao(QObject* sender, const Exception& e) {
    // With no handler installed, the exception is dropped.
    if (!Manipulador())
        return;
    try {
        // An EAbort thrown by the handler is swallowed; any other exception propagates out.
        Manipulador()(sender, e);
    } catch (const EAbort&) {
    }
}

void TAplicacaoQt::Terminate() {
    // The flag is set first, so Terminado is true even before the loop runs. The exit is queued
    // through a zero timer and takes effect once the event loop processes it. Without an
    // application instance, only the flag is set.
    gTerminado = true;
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

bool TAplicacaoQt::Terminado() {
    return gTerminado;
}

void EncerraProcesso(int codigo) {
    // Flushes the C stdio streams first, because _exit ends the process without flushing them.
    std::fflush(nullptr);
    _exit(codigo);
}

QString CaminhoExecutavel() {
    if (!CaminhoDefinido().isEmpty())
        return CaminhoDefinido();
    return QCoreApplication::applicationFilePath();
}

void DefineCaminhoExecutavel(const QString& caminho) {
    CaminhoDefinido() = caminho;
}

void GarantePastaRuntime() {
    // An existing XDG_RUNTIME_DIR is kept. Otherwise a per-user owner-only folder under the temp
    // path is used, for example qir-runtime-1000 for uid 1000.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString pasta = QDir::tempPath() + QStringLiteral("/qir-runtime-") + QString::number(getuid());
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", pasta.toUtf8());
}

void PreparaProgramaSemTela() {
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GarantePastaRuntime();
}
