#pragma once

#include "services/ufrmMensagem.h"

#include <deque>
#include <functional>
#include <vector>

// One call of ExibeMensagem as the dialog received it.
struct MensagemCapturada : ParametrosMensagem {
    QString textoExibido; // the text box: standard text of the number + texto, line breaks as "\n"
};

// For its lifetime, ExibeMensagem shows nothing: a stand-in registered under "TFrmMensagem" records
// each call and answers at once. The answer is the next of `respostas`, else `resposta`.
// At destruction the registration that was there before comes back (the real dialog, or the
// capture this one was nested in).
class CapturaMensagens {
public:
    explicit CapturaMensagens(int resposta = 1);
    ~CapturaMensagens();
    CapturaMensagens(const CapturaMensagens&) = delete;
    CapturaMensagens& operator=(const CapturaMensagens&) = delete;

    std::vector<MensagemCapturada> mensagens;
    int resposta;
    std::deque<int> respostas;
    // Runs while the message is "on screen" (before the answer is given).
    std::function<void(const MensagemCapturada&)> aoExibir;

    // Called by the stand-in: records the call and gives the answer.
    int Registra(const TFrmMensagem& dialogo);

private:
    void Instala();

    CapturaMensagens* m_anterior;
};
