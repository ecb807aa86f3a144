/*
 * Routes exceptions that escape event delivery to one replaceable handler, and records a request
 * to terminate that ends the event loop on its next turn. The handler lives in a function-local
 * static, built on first use.
 */
#include "Aplicacao.h"

#include "platform/Processo.h"

#include <QTimer>

namespace {
TAplicacaoQt::ManipuladorExcecao& Manipulador() {
    static TAplicacaoQt::ManipuladorExcecao m;
    return m;
}
bool gTerminado = false;
} // namespace

TAplicacaoQt::TAplicacaoQt(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacaoQt::notify(QObject* receptor, QEvent* evento) {
    try {
        // EAbort is dropped silently, and a std::exception is wrapped with its what() text.
        // Returning false tells Qt the event was not handled.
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
    if (!Manipulador())
        return;
    try {
        // An EAbort from the handler itself is dropped; anything else it throws propagates to the
        // caller.
        Manipulador()(sender, e);
    } catch (const EAbort&) {
    }
}

void TAplicacaoQt::Terminate() {
    gTerminado = true;
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

bool TAplicacaoQt::Terminado() {
    return gTerminado;
}

void PreparaProgramaSemTela() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GarantePastaRuntime();
}
