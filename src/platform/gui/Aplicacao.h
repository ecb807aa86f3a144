#pragma once

#include "platform/Excecoes.h"
#include "platform/Processo.h"

#include <QApplication>
#include <functional>

// The application object. Exceptions that escape an event handler end in notify(): the silent
// abort is dropped, every other exception goes to the installed handler (or is dropped when none
// is installed). Nothing escapes into Qt's event loop.
class TAplicacaoQt final : public QApplication {
    Q_OBJECT
public:
    using ManipuladorExcecao = std::function<void(QObject* sender, const Exception& e)>;

    TAplicacaoQt(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;

    static void DefineManipuladorExcecao(ManipuladorExcecao manipulador);
    // Hands an exception to the installed handler as notify() does; the handler's own silent abort
    // is dropped here too.
    static void TrataExcecao(QObject* sender, const Exception& e);

    // Asks the application to terminate: the message loop ends as soon as it runs (or at once, when
    // it already runs).
    static void Terminate();
    static bool Terminado();
};

// Before the application object of a program that never shows a window to anyone (benchmarks,
// helper processes): the offscreen platform unless another was chosen, and a runtime folder.
void PreparaProgramaSemTela();
