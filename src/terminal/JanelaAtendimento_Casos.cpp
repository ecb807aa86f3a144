// The attendant window's actions on the ticket in hand and the terminal: start, finish, no-show,
// transfer, pause, and the attendant's login.
#include "terminal/JanelaAtendimento.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Starts the called ticket's attendance as the attendant's own action, so input queued while it
// runs is dropped afterwards.
void TJanelaAtendimento::IniciaAtendimento() {
    Executa(
        [this] {
            if (!TerminalCadastrado())
                return;
            // Read before IniciaAtendimento so that the success message names the ticket as it was
            // when the attendance began.
            const TSenhaEmMaos senha = m_terminal.SenhaEmMaos();
            if (m_terminal.IniciaAtendimento())
                Mensagem(QStringLiteral("Atendimento da senha %1 iniciado.").arg(senha.Linha().trimmed()),
                         TomMensagem::Sucesso);
            else
                Mensagem(QStringLiteral("Nenhuma senha chamada aguardando o início do atendimento."),
                         TomMensagem::Informacao);
        },
        true);
    // Runs whatever happened inside Executa (not registered, no ticket, a database failure), so
    // the window always shows the terminal's current state after F3.
    Atualiza();
}

// F4 and F5 both go through Encerra; only the flag differs.
void TJanelaAtendimento::Finaliza() {
    Encerra(false);
}

void TJanelaAtendimento::NaoCompareceu() {
    Encerra(true);
}

// Three stages: one Executa reads the registration, whether the office asks for a justification
// and the list. The dialog opens after Executa returns, so the buttons are not held while the
// attendant chooses. The answer is then mapped back to a key.
std::optional<int> TJanelaAtendimento::PerguntaJustificativa(const QString& titulo) {
    bool pode = false;
    bool exige = false;
    QList<TJustificativa> lista;
    // When TerminalCadastrado throws, Executa turns the failure into a message and pode stays
    // false, so the method returns none and nothing is ended.
    Executa([&] {
        pode = TerminalCadastrado();
        // The assignment inside the condition sets exige only for a registered terminal. The list
        // is read only when a justification is required.
        if (pode && (exige = m_terminal.ExigeJustificativa()))
            lista = m_terminal.Justificativas();
    });
    if (!pode)
        return std::nullopt;
    if (!exige)
        return 0;
    if (lista.isEmpty()) {
        Mensagem(QStringLiteral("O escritório pede uma justificativa, mas não tem nenhuma cadastrada "
                                "(qir-admin justification LOCAL add). Nada foi feito."),
                 TomMensagem::Erro);
        return std::nullopt;
    }
    QStringList opcoes;
    // Each option is "key - description". For key 3 and description "Desistiu" this gives "3 -
    // Desistiu". opcoes follows lista's order, so an index in one is the same entry in the other.
    for (const TJustificativa& j : lista)
        opcoes << QStringLiteral("%1 - %2").arg(j.id).arg(j.descricao);
    const std::optional<QString> escolha = Pergunta(titulo, QStringLiteral("Justificativa:"), opcoes, false);
    // The answer is matched by exact text. A cancelled dialog, or an answer that is not one of the
    // options, gives -1 and nothing is done.
    const qsizetype i = escolha ? opcoes.indexOf(*escolha) : -1;
    if (i < 0) {
        Mensagem(QStringLiteral("Nenhuma justificativa escolhida: nada foi feito."), TomMensagem::Informacao);
        return std::nullopt;
    }
    return lista[i].id;
}

// The justification is asked first, outside any Executa. Ending the ticket is a separate attendant
// action.
void TJanelaAtendimento::Encerra(bool naoCompareceu) {
    // m_emMaos comes from the window's last reading. When it is empty, no question is asked and 0
    // is passed, so the terminal's own answer decides the message.
    const QString linha = m_emMaos.Linha().trimmed();
    const std::optional<int> justificativa =
        m_emMaos.Vazia() ? std::optional<int>(0)
                         : PerguntaJustificativa((naoCompareceu ? QStringLiteral("Não compareceu: senha ")
                                                                : QStringLiteral("Finalizar a senha ")) +
                                                 linha);
    // Cancelled or refused: the window still reads again so that it reflects any change made
    // meanwhile.
    if (!justificativa) {
        Atualiza();
        return;
    }
    Executa(
        [&] {
            if (!TerminalCadastrado())
                return;
            // Read before ending, because after Finaliza or NaoCompareceu the message still needs
            // the ticket's text.
            const TSenhaEmMaos senha = m_terminal.SenhaEmMaos();
            const TFimSenha fim = naoCompareceu ? m_terminal.NaoCompareceu(*justificativa)
                                                : m_terminal.Finaliza(*justificativa);
            switch (fim) {
            case TFimSenha::Feito:
                Mensagem((naoCompareceu
                              ? QStringLiteral("Senha %1: o cliente não compareceu. O terminal está livre.")
                              : QStringLiteral("Atendimento da senha %1 finalizado."))
                             .arg(senha.Linha().trimmed()),
                         TomMensagem::Sucesso);
                return;
            // Both results get one message: the justification was missing or not accepted, and
            // nothing was changed.
            case TFimSenha::FaltaJustificativa:
            case TFimSenha::JustificativaInvalida:
                Mensagem(QStringLiteral("Escolha uma justificativa do escritório: nada foi feito."),
                         TomMensagem::Erro);
                return;
            // SemSenha falls through to the messages below the switch.
            case TFimSenha::SemSenha:
                break;
            }
            // When a no-show is refused because the ticket is already being attended, the
            // attendant is pointed to F4 instead of a generic message.
            if (naoCompareceu && senha.EmAtendimento())
                Mensagem(QStringLiteral("A senha %1 já está em atendimento: finalize-a (F4).")
                             .arg(senha.Linha().trimmed()),
                         TomMensagem::Informacao);
            else
                Mensagem(naoCompareceu ? QStringLiteral("Nenhuma senha chamada aguardando o cliente.")
                                       : QStringLiteral("Nenhuma senha em atendimento para finalizar."),
                         TomMensagem::Informacao);
        },
        true);
    Atualiza();
}

// Three stages: read the ticket in hand and the destinations for its key in one Executa. Ask for
// the destination outside it. Then transfer as the attendant's own action.
void TJanelaAtendimento::Encaminha() {
    bool pode = false;
    TSenhaEmMaos senha;
    QList<TTipoDestino> tipos;
    Executa([&] {
        pode = TerminalCadastrado();
        if (pode)
            senha = m_terminal.SenhaEmMaos();
        if (pode && !senha.Vazia())
            tipos = m_terminal.TiposDestino(senha.chave);
    });
    // Messages here only when the reading succeeded. Otherwise TerminalCadastrado or the failure
    // path has already put its message in the line.
    if (pode && senha.Vazia())
        Mensagem(QStringLiteral("Nenhuma senha com este terminal para encaminhar."), TomMensagem::Informacao);
    else if (pode && tipos.isEmpty())
        Mensagem(QStringLiteral("Nenhum outro atendimento ativo para encaminhar a senha %1.")
                     .arg(senha.Linha().trimmed()),
                 TomMensagem::Informacao);
    // Any of the three cases ends here, with a fresh reading.
    if (!pode || senha.Vazia() || tipos.isEmpty()) {
        Atualiza();
        return;
    }
    QStringList opcoes;
    for (const TTipoDestino& t : tipos)
        opcoes << QStringLiteral("%1 - %2").arg(t.sigla, t.titulo);
    const std::optional<QString> escolha =
        Pergunta(QStringLiteral("Encaminhar a senha %1").arg(senha.Linha().trimmed()),
                 QStringLiteral("Para qual atendimento? A senha mantém a letra e o número."), opcoes, false);
    const qsizetype i = escolha ? opcoes.indexOf(*escolha) : -1;
    if (i < 0) {
        Atualiza();
        return;
    }
    // The destination is taken from the list read before the question. If it stopped being active
    // meanwhile, Encaminha answers SiglaDesconhecida.
    const TTipoDestino destino = tipos[i];
    Executa(
        [&] {
            if (!TerminalCadastrado())
                return;
            // Each TTransferencia result has one message. senha is the ticket read before the
            // dialog, so SemSenha names the ticket that left this terminal while the attendant
            // chose.
            switch (m_terminal.Encaminha(destino.sigla)) {
            case TTransferencia::Transferida:
                Mensagem(QStringLiteral("Senha %1 encaminhada para %2 (%3). O terminal está livre.")
                             .arg(senha.Linha().trimmed(), destino.titulo, destino.sigla),
                         TomMensagem::Sucesso);
                return;
            case TTransferencia::MesmaFila:
                Mensagem(QStringLiteral("A senha %1 já é da fila %2: nada foi feito.")
                             .arg(senha.Linha().trimmed(), destino.sigla),
                         TomMensagem::Informacao);
                return;
            case TTransferencia::SiglaDesconhecida:
                Mensagem(QStringLiteral("O atendimento %1 não está mais ativo: nada foi feito.")
                             .arg(destino.sigla),
                         TomMensagem::Erro);
                return;
            case TTransferencia::Ocupada:
                Mensagem(QStringLiteral("A senha estava sendo alterada por outro pedido. Tente de novo."),
                         TomMensagem::Erro);
                return;
            case TTransferencia::SemSenha:
                Mensagem(QStringLiteral("A senha %1 não está mais com este terminal.")
                             .arg(senha.Linha().trimmed()),
                         TomMensagem::Informacao);
                return;
            }
        },
        true);
    Atualiza();
}

// Reads the pause state first. Not paused: asks for a reason in an editable box whose last option
// is empty. Paused: resumes without a question.
void TJanelaAtendimento::AlternaPausa() {
    bool pode = false;
    TPausa pausa;
    Executa([&] {
        pode = TerminalCadastrado();
        if (pode)
            pausa = m_terminal.Pausa();
    });
    std::optional<QString> motivo;
    if (pode && !pausa.ativa)
        motivo = Pergunta(
            QStringLiteral("Pausa"), QStringLiteral("Motivo da pausa (pode ficar em branco):"),
            {QStringLiteral("Almoço"), QStringLiteral("Intervalo"), QStringLiteral("Reunião"), QString()},
            true);
    // The second Executa runs when resuming, or when the dialog returned a reason. An empty reason
    // still counts; only a cancel stops the pause.
    if (pode && (pausa.ativa || motivo)) {
        Executa(
            [&] {
                if (!TerminalCadastrado())
                    return;
                // Follows the state read before the dialog. When EncerraPausa gives none, no
                // message is shown and the reading below tells the state.
                if (pausa.ativa) {
                    const std::optional<int> segundos = m_terminal.EncerraPausa();
                    if (segundos)
                        Mensagem(QStringLiteral("Pausa encerrada após %1 min. O terminal volta a chamar.")
                                     .arg((*segundos + 30) / 60),
                                 TomMensagem::Sucesso);
                    return;
                }
                switch (m_terminal.IniciaPausa(*motivo)) {
                // An already paused terminal gets the same message as a new pause.
                case TInicioPausa::Pausado:
                case TInicioPausa::JaPausado:
                    Mensagem(QStringLiteral("Terminal em pausa: nenhuma senha é chamada até retomar (F8)."),
                             TomMensagem::Informacao);
                    return;
                case TInicioPausa::SenhaEmMaos:
                    Mensagem(QStringLiteral("Finalize, encaminhe ou marque a senha em mãos antes da pausa."),
                             TomMensagem::Erro);
                    return;
                }
            },
            true);
    }
    Atualiza();
}

void TJanelaAtendimento::Entra() {
    const QString login = EdtLogin->text().trimmed();
    // The password is taken as UTF-8 bytes and the field is cleared at once, even for an empty
    // login, so it never stays on screen after an attempt.
    const QByteArray senha = EdtSenha->text().toUtf8();
    EdtSenha->clear();
    if (login.isEmpty()) {
        Mensagem(QStringLiteral("Informe o login."), TomMensagem::Erro);
        EdtLogin->setFocus();
        return;
    }
    Executa(
        [&] {
            // Usuario() is dereferenced only after Entra succeeded.
            if (m_terminal.Entra(login, senha))
                Mensagem(QStringLiteral("Bem-vindo(a), %1.").arg(m_terminal.Usuario()->nome.trimmed()),
                         TomMensagem::Sucesso);
            else
                Mensagem(QStringLiteral("Login ou senha incorretos."), TomMensagem::Erro);
        },
        true);
    // The reading switches pages by the login state. After a failed login, focus goes to the
    // password for the retry.
    Atualiza();
    if (!m_terminal.Usuario())
        EdtSenha->setFocus();
}

void TJanelaAtendimento::Sai() {
    // The name is taken before m_terminal.Sai(). When nobody is logged in, it is empty and the
    // message reads " saiu.".
    const QString nome = m_terminal.Usuario() ? m_terminal.Usuario()->nome.trimmed() : QString();
    m_terminal.Sai();
    EdtLogin->clear();
    Mensagem(QStringLiteral("%1 saiu.").arg(nome), TomMensagem::Informacao);
    Atualiza();
}
