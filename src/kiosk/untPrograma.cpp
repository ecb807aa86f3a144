/*
 * Runs the kiosk. A second instance shows a message and returns 0. Otherwise the application is
 * named and the main window is built and shown. The event loop runs unless a termination was
 * requested during construction or showing.
 */
#include "untPrograma.h"

#include "kiosk/ufrmPrincipal.h"
#include "platform/Aplicacao.h"
#include "platform/CaixaMensagem.h"
#include "platform/InstanciaUnica.h"

int ExecutaQuiosque(TAplicacaoQt& app) {
    TInstanciaUnica instancia(QStringLiteral("korva-qir-senhas"));
    if (!instancia.Adquire()) {
        MostraCaixaMensagem(QStringLiteral("Aplicação já está sendo executada."), QStringLiteral("QIR"),
                            IconeCaixa::Informacao);
        return 0;
    }
    QApplication::setApplicationName(QStringLiteral("KORVA QIR - Senhas"));
    QApplication::setApplicationDisplayName(QStringLiteral("KORVA QIR - Senhas"));
    TFrmPrincipal janela;
    // Terminado is checked after construction and again after show. A Terminate in either step
    // skips the event loop.
    if (TAplicacaoQt::Terminado())
        return 0;
    janela.show();
    return TAplicacaoQt::Terminado() ? 0 : app.exec();
}
