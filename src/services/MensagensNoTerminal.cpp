#include "MensagensNoTerminal.h"

#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/RegistroFormularios.h"
#include "ufrmMensagem.h"

#include <iostream>

namespace {

class TFrmMensagemNoTerminal final : public TFrmMensagem {
public:
    using TFrmMensagem::TFrmMensagem;
    int exec() override {
        std::cerr << "mensagem " << Parametros().numero << ": " << Parametros().texto.toStdString()
                  << std::endl;
        Resposta = RespostaMensagem::Ok;
        return Resposta;
    }
};

} // namespace

void DesviaMensagensParaTerminal() {
    RegistroFormularios::Registra(QStringLiteral("TFrmMensagem"),
                                  [](QWidget* dono) { return new TFrmMensagemNoTerminal(dono); });
    DefineInterceptadorCaixa([](const QString& texto, const QString&, IconeCaixa) {
        std::cerr << "caixa: " << texto.toStdString() << std::endl;
    });
    DefineInterceptadorPedeTexto(
        [](const QString&, const QString&, const QString& padrao) { return padrao; });
}
