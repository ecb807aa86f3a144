#include "Programa.h"

#include "kiosk/ufrmPrincipal.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/InstanciaUnica.h"

#include <QTimer>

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
    if (TAplicacaoQt::Terminado())
        return 0;
    janela.show();
    // A kiosk often runs on a bare X server: without a window manager nobody activates the window,
    // so ask for it, and run the first activation anyway if it does not come.
    janela.raise();
    janela.activateWindow();
    QTimer::singleShot(1500, &janela, [&janela] { janela.ConcluiPrimeiraAtivacao(); });
    return TAplicacaoQt::Terminado() ? 0 : app.exec();
}
