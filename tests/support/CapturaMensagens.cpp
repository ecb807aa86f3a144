/*
 * Replaces the form registered under "TFrmMensagem" with a subclass whose exec records the
 * dialog's parameters and shown text, then returns a scripted answer without displaying anything.
 * Captures nest like a stack through gAtiva and each object's m_anterior. Destroying one
 * reinstalls the capture it was nested in, or registers the real dialog again when none is left.
 */
#include "support/CapturaMensagens.h"

#include "platform/gui/RegistroFormularios.h"

#include <QTextEdit>

namespace {

const QString kNomeClasse = QStringLiteral("TFrmMensagem");

// Innermost live capture; constructors push onto it and destructors pop from it.
CapturaMensagens* gAtiva = nullptr;

class TFrmMensagemCapturada final : public TFrmMensagem {
public:
    TFrmMensagemCapturada(QWidget* dono, CapturaMensagens* captura)
        : TFrmMensagem(dono), m_captura(captura) {}

    int exec() override {
        // Resposta is set as well, so callers that read the field after exec see the same answer.
        Resposta = m_captura->Registra(*this);
        return Resposta;
    }

private:
    CapturaMensagens* m_captura;
};

} // namespace

CapturaMensagens::CapturaMensagens(int resposta) : resposta(resposta), m_anterior(gAtiva) {
    gAtiva = this;
    Instala();
}

CapturaMensagens::~CapturaMensagens() {
    gAtiva = m_anterior;
    if (m_anterior != nullptr) {
        m_anterior->Instala();
        return;
    }
    RegistroFormularios::Remove(kNomeClasse);
    RegistraFrmMensagem();
}

void CapturaMensagens::Instala() {
    RegistroFormularios::Registra(kNomeClasse,
                                  [this](QWidget* dono) { return new TFrmMensagemCapturada(dono, this); });
}

int CapturaMensagens::Registra(const TFrmMensagem& dialogo) {
    MensagemCapturada mensagem;
    // Slicing assignment copies only the ParametrosMensagem part into the record.
    static_cast<ParametrosMensagem&>(mensagem) = dialogo.Parametros();
    mensagem.textoExibido = dialogo.MmMensagem->toPlainText();
    mensagens.push_back(mensagem);
    if (aoExibir)
        aoExibir(mensagem);
    // Queued answers are used first, in order. With respostas {2, 3} and resposta 1, four calls
    // answer 2, 3, 1, 1.
    if (respostas.empty())
        return resposta;
    const int proxima = respostas.front();
    respostas.pop_front();
    return proxima;
}
