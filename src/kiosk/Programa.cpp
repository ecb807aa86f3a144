#include "Programa.h"

#include "data/firebird/PoolAnexos.h"
#include "kiosk/ufrmPrincipal.h"
#include "platform/Configuracoes.h"
#include "platform/SaidaPadrao.h"
#include "platform/SinalEncerramento.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/InstanciaUnica.h"
#include "services/untLib_Funcoes.h"
#include "update/SubstituicaoExecutavel.h"

#include <QTimer>

namespace {

QString MotivoDoSinal(int sinal) {
    return QStringLiteral("sinal ") + TSinalEncerramento::Nome(sinal);
}

// Runs the kiosk window until it closes; the process's exit code.
int ExecutaJanela(TAplicacaoQt& app, TSinalEncerramento& sinais) {
    // A stop request while the window is still being built leaves any box that waits for a click.
    QObject::connect(&sinais, &TSinalEncerramento::Encerrar, &app, [] { QCoreApplication::exit(0); });
    TFrmPrincipal::PreparaConexao();
    TFrmPrincipal janela;
    sinais.Reinstala(); // the database engine loaded with the first connection
    if (TAplicacaoQt::Terminado())
        return 0;
    // From now on the same way out as Escape, then out of every event loop (a notice may be up).
    QObject::disconnect(&sinais, nullptr, &app, nullptr);
    QObject::connect(&sinais, &TSinalEncerramento::Encerrar, &janela, [&janela](int sinal) {
        janela.FechaPrograma(MotivoDoSinal(sinal));
        QCoreApplication::exit(0);
    });
    if (TSinalEncerramento::Recebido() != 0) {
        janela.FechaPrograma(MotivoDoSinal(TSinalEncerramento::Recebido()));
        return janela.InicioFalhou() ? 1 : 0;
    }
    janela.show();
    if (!janela.InicioFalhou())
        DefinePrazoCaixas(0); // started: a box from now on is for the person at the kiosk
    // A kiosk often runs on a bare X server: without a window manager nobody activates the window,
    // so ask for it, and run the first activation anyway if it does not come.
    janela.raise();
    janela.activateWindow();
    QTimer::singleShot(1500, &janela, [&janela] { janela.ConcluiPrimeiraAtivacao(); });
    if (!TAplicacaoQt::Terminado() && TSinalEncerramento::Recebido() == 0 && janela.isVisible())
        app.exec();
    // A failed start ends with a status a service manager can tell from a stop.
    return janela.InicioFalhou() ? 1 : 0;
}

} // namespace

int ExecutaQuiosque(TAplicacaoQt& app) {
    // Nobody may be there to click a box away while the kiosk starts: each one closes by itself.
    DefinePrazoCaixas(Configuracao::SegundosCaixaFalhaInicio() * 1000);
    TInstanciaUnica instancia(QStringLiteral("korva-qir-senhas"));
    if (!instancia.Adquire()) {
        const QString texto = QStringLiteral("Aplicação já está sendo executada.");
        GravaLog(QStringLiteral("Início recusado: ") + texto, QStringLiteral("S"));
        ErroPadrao() << "senhas: " << texto << Qt::endl;
        MostraCaixaMensagem(texto, QStringLiteral("QIR"), IconeCaixa::Informacao);
        return 0;
    }
    QApplication::setApplicationName(QStringLiteral("KORVA QIR - Senhas"));
    QApplication::setApplicationDisplayName(QStringLiteral("KORVA QIR - Senhas"));
    TSinalEncerramento sinais;
    const int codigo = ExecutaJanela(app, sinais);
    // Detached now: left attached to the end of the process, the engine's own shutdown waits for
    // them for seconds.
    TPoolAnexos::Global().Esvazia();
    // Replaced by a new version as a service: a status on which the service manager starts it.
    return codigo != 0 ? codigo : CodigoSaidaNormal();
}
