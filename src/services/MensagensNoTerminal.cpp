/*
 * Sends the program's messages to the console when nobody is at the screen.
 * DesviaMensagensParaTerminal replaces the form registered as "TFrmMensagem" with a subclass that
 * prints instead of showing a window, and installs interceptors so that message boxes are printed
 * and text prompts return their default text at once.
 */
#include "MensagensNoTerminal.h"

#include "platform/Texto.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/RegistroFormularios.h"
#include "ufrmMensagem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <iostream>

namespace {

// "program: text", the text on one line, as console programs say what went wrong.
void Escreve(const QString& texto) {
    std::cerr << QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString() << ": "
              << UmaLinha(texto).toStdString() << std::endl;
}

class TFrmMensagemNoTerminal final : public TFrmMensagem {
public:
    using TFrmMensagem::TFrmMensagem;
    // Never opens a window: prints the configured text and sets Resposta to OK, as if the OK
    // button had been pressed, so the caller reads 1.
    int exec() override {
        Escreve(Parametros().texto);
        Resposta = RespostaMensagem::Ok;
        return Resposta;
    }
};

} // namespace

void DesviaMensagensParaTerminal() {
    RegistroFormularios::Registra(QStringLiteral("TFrmMensagem"),
                                  [](QWidget* dono) { return new TFrmMensagemNoTerminal(dono); });
    DefineInterceptadorCaixa([](const QString& texto, const QString&, IconeCaixa) { Escreve(texto); });
    DefineInterceptadorPedeTexto(
        [](const QString&, const QString&, const QString& padrao) { return padrao; });
}
