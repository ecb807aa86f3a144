#pragma once

#include "terminal/TerminalAtendimento.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class Exception;
class TNotificacoesFila;

// The attendant's window, open all day beside the counter: the ticket in hand, the terminal's
// queue in calling order with its waiting count, and big buttons to call the next ticket, call it
// again, start and finish the attendance (F2, F6, F3, F4; F5 reads everything again; Alt+F4 or Ctrl+Q
// closes it). The window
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
    QLabel* LblAviso;
    QLabel* LblMensagem;
    QLabel* LblIdentificacao;
    QTimer* TmrAtualiza;

private:
    enum class TomMensagem { Informacao, Sucesso, Erro };

    QWidget* CriaCabecalho();
    QWidget* CriaPainelAtendimento();
    QWidget* CriaPainelNaoCadastrado();
    void CriaAtalhos();
    // Runs an action with the buttons held; a database failure ends in the message line. After
    // the attendant's own action, input queued meanwhile is dropped (no double call).
    void Executa(const std::function<void()>& acao, bool pedidoDoAtendente = false);
    void MostraChamada(const TChamada& chamada);
    void MostraRechamada(const TRechamada& rechamada);
    // The server's date (a change of day shows in the window) and the terminal's row; connection
    // errors propagate.
    void LeServidor();
    // LeServidor, then false (and a message) when this machine is no terminal.
    bool TerminalCadastrado();
    // Starts or finishes the ticket in hand and says how it went.
    void MudaStatus(bool (TTerminalAtendimento::*mudanca)(), const QString& feito, const QString& nada);
    void MostraTerminal();
    void MostraSenhaEmMaos();
    void MostraFila();
    void MostraFalha(const Exception& e);
    void Mensagem(const QString& texto, TomMensagem tom);

    TTerminalAtendimento& m_terminal;
    TSenhaEmMaos m_emMaos;
    bool m_podeChamarNovamente = false;
    bool m_semConexao = false;
    bool m_ocupada = false;
};
