#pragma once

#include "terminal/TerminalAtendimento.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class Exception;
class TNotificacoesFila;

// The attendant's window, open all day beside the counter: the ticket in hand, the terminal's
// queue in calling order with its waiting count, and big buttons to call the next ticket (F2),
// start (F3) and finish (F4) the attendance, mark a customer who never came (F5, Não compareceu),
// call again (F6), send the ticket to another service (F7, Encaminhar) and pause or resume the
// terminal (F8); Ctrl+R reads everything again; Alt+F4 or Ctrl+Q closes it. Where the office asks
// for it, the attendant logs in first and "Sair" in the header logs out. The window
// reads everything again after each action, when the database says the queue changed, and on a
// timer: every few seconds while nobody tells it of changes, once a minute while the database does.
// A lost database connection shows in the window and the next reading or action works again once
// the server is back.
class TJanelaAtendimento final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervaloAtualizacaoMs = 5000;
    static constexpr int kIntervaloComAvisosMs = 60000;

    explicit TJanelaAtendimento(TTerminalAtendimento& p_Terminal, QWidget* dono = nullptr);
    ~TJanelaAtendimento() override;
    Q_DISABLE_COPY_MOVE(TJanelaAtendimento)

    void Atualiza();
    void ChamaProxima();
    void IniciaAtendimento();
    void Finaliza();
    void ChamaNovamente();
    void NaoCompareceu();
    void Encaminha();
    // Pauses the terminal, or resumes it when paused.
    void AlternaPausa();
    // Logs in with the login page's fields; logs out.
    void Entra();
    void Sai();
    void Fecha();
    // Reads again whenever the database says the queue changed; polls slowly meanwhile.
    void OuveAvisos(TNotificacoesFila& avisos);

    QStackedWidget* Paginas;
    QWidget* PnlAtendimento;
    QWidget* PnlNaoCadastrado;
    QLabel* LblTerminal;
    QLabel* LblSenha;
    QLabel* LblPreferencial;
    QLabel* LblSituacao;
    QLabel* LblAguardando;
    QListWidget* LstFila;
    QPushButton* BtnChamar;
    QPushButton* BtnChamarNovamente;
    QPushButton* BtnIniciar;
    QPushButton* BtnFinalizar;
    QPushButton* BtnNaoCompareceu;
    QPushButton* BtnEncaminhar;
    QPushButton* BtnPausa;
    QWidget* PnlLogin;
    QLineEdit* EdtLogin;
    QLineEdit* EdtSenha;
    QPushButton* BtnEntrar;
    QLabel* LblUsuario;
    QPushButton* BtnSair;
    QLabel* LblAviso;
    QLabel* LblMensagem;
    QLabel* LblIdentificacao;
    QTimer* TmrAtualiza;

    // Asks the attendant to choose one of `opcoes` (or, when `editavel`, to type any text); none
    // when cancelled. A modal dialog by default; tests put their answer here.
    std::function<std::optional<QString>(const QString& titulo, const QString& pergunta,
                                         const QStringList& opcoes, bool editavel)>
        Pergunta;

private:
    enum class TomMensagem { Informacao, Sucesso, Erro };

    // Pergunta's box: the window's colours with dark text, Portuguese captions, and the keyboard
    // back on the window once it closes.
    std::optional<QString> PerguntaEmCaixa(const QString& titulo, const QString& pergunta,
                                           const QStringList& opcoes, bool editavel);
    QWidget* CriaCabecalho();
    QWidget* CriaPainelAtendimento();
    QWidget* CriaPainelNaoCadastrado();
    QWidget* CriaPainelLogin();
    // The header's user and the login page, after a reading.
    void MostraUsuario();
    // Enables the buttons for what can be done now.
    void HabilitaBotoes();
    void CriaAtalhos();
    // Runs an action with the buttons held; a database failure ends in the message line. After
    // the attendant's own action, input queued meanwhile is dropped (no double call).
    void Executa(const std::function<void()>& acao, bool pedidoDoAtendente = false);
    void MostraChamada(const TChamada& chamada);
    void MostraRechamada(const TRechamada& rechamada);
    // The server's date (a change of day shows in the window) and the terminal's row; connection
    // errors propagate.
    void LeServidor();
    // LeServidor, then false (and a message) when this machine is no terminal, or when the office
    // asks for a login and nobody is logged in.
    bool TerminalCadastrado();
    // The justification for finishing or a no-show: 0 when the office asks for none, none when the
    // attendant cancelled or there is nothing to end.
    std::optional<int> PerguntaJustificativa(const QString& titulo);
    // Finishes the ticket in hand, or marks it as not attended.
    void Encerra(bool naoCompareceu);
    void MostraTerminal();
    void MostraSenhaEmMaos();
    void MostraFila();
    void MostraFalha(const Exception& e);
    void Mensagem(const QString& texto, TomMensagem tom);

    TTerminalAtendimento& m_terminal;
    TSenhaEmMaos m_emMaos;
    bool m_podeChamarNovamente = false;
    bool m_exigeLogin = false;
    bool m_sugereNaoCompareceu = false;
    TPausa m_pausa;
    bool m_semConexao = false;
    bool m_ocupada = false;
};
