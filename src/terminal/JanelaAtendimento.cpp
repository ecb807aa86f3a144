/*
 * Runs the attendant's window for one terminal: a header, a stack of three pages (attendance, not
 * registered, login) and a message strip under them. Every button, shortcut, timer tick and queue
 * notice goes through Executa, which greys the window, runs the work and turns any Exception into
 * a message through MostraFalha. Atualiza then reads the terminal again and redraws the ticket in
 * hand, the queue, the user and the buttons. These methods share m_emMaos, m_pausa,
 * m_podeChamarNovamente, m_exigeLogin and m_semConexao. Each action runs its own Executa first and
 * calls Atualiza afterwards, so the screen shows what the database holds after the action.
 */
#include "JanelaAtendimento.h"

#include "platform/Excecoes.h"
#include "queue/NotificacoesFila.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/untLib_Funcoes.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// More lines than the list shows on the largest screen; the label gives the whole count.
constexpr int kLinhasFila = 60;

// Selectors match the object names that Rotulo, Botao and the panel builders set, so renaming a
// widget drops its style. The :enabled and :disabled variants make the greyed look follow
// setEnabled, which HabilitaBotoes and the offline state drive.
const char* const kEstilo = R"(
TJanelaAtendimento { background: #eef2f6; }
#PnlCabecalho { background: #0b3d6e; }
#PnlCabecalho QLabel { color: white; }
#LblTitulo { font-size: 15pt; font-weight: bold; }
#LblTerminal { font-size: 12pt; }
#PnlSenha, #PnlFila, #PnlNaoCadastrado, #PnlLogin { background: white; border: 1px solid #c5cfd9; border-radius: 6px; }
#LblRotuloSenha, #LblAguardando { font-size: 12pt; font-weight: bold; }
#LblSenha { font-size: 54pt; font-weight: bold; }
#LblPreferencial { font-size: 16pt; font-weight: bold; }
#LblSituacao { font-size: 12pt; }
QLabel:disabled, #LstFila:disabled { color: #90a4ae; }
#LblRotuloSenha:enabled, #LblAguardando:enabled, #LblSenha:enabled { color: #0b3d6e; }
#LblPreferencial:enabled { color: #b35400; }
#LblSituacao:enabled { color: #37474f; }
#LstFila { border: none; font-size: 15pt; }
#LstFila::item { padding: 4px 8px; border-bottom: 1px solid #e3e8ee; }
QPushButton { min-height: 48px; font-size: 12pt; font-weight: bold; color: white; border-radius: 6px;
              padding: 0 10px; }
QPushButton:disabled { background: #cfd8dc; color: #90a4ae; }
#BtnChamar:enabled { background: #1b7f3a; }
#BtnChamarNovamente:enabled { background: #00727d; }
#BtnIniciar:enabled { background: #1565c0; }
#BtnFinalizar:enabled { background: #a33a12; }
#BtnNaoCompareceu:enabled { background: #6d4c41; }
#BtnEncaminhar:enabled { background: #5e35b1; }
#BtnPausa:enabled { background: #546e7a; }
#BtnEntrar:enabled { background: #1565c0; }
#LblUsuario { font-size: 12pt; font-weight: bold; }
#BtnSair { min-height: 26px; font-size: 11pt; background: #1d5a93; border: 1px solid #90caf9; padding: 0 12px; }
#PnlLogin QLineEdit { font-size: 14pt; padding: 6px; min-width: 260px; }
#LblTituloLogin { color: #0b3d6e; font-size: 16pt; font-weight: bold; }
#LblExplicacaoLogin { color: #37474f; font-size: 11pt; }
QPushButton:focus:enabled { border: 3px solid #ffca28; }
#LblAviso { background: #fff3cd; color: #6d4c00; border: 1px solid #e0c36a; border-radius: 4px; padding: 6px; }
#LblMensagem { font-size: 12pt; padding: 6px 10px; border-radius: 4px; }
#LblTituloNaoCadastrado { color: #a33a12; font-size: 18pt; font-weight: bold; }
#LblIdentificacao { font-size: 12pt; color: #263238; }
#DlgPergunta { background: #eef2f6; }
#DlgPergunta QLabel { color: #102a43; font-size: 12pt; }
#DlgPergunta QComboBox { font-size: 12pt; padding: 4px 6px; }
#DlgPergunta QPushButton { min-height: 34px; min-width: 100px; color: #102a43; background: #dfe6ee;
                           border: 1px solid #7b8ea3; }
#DlgPergunta QPushButton:default { background: #cfe0f5; border: 2px solid #1565c0; }
#DlgPergunta QPushButton:focus { border: 3px solid #ffca28; }
)";

// Makes a label carrying the object name the style sheet keys on. It has no parent; the layout it
// is added to reparents it, and from then on the window owns it.
QLabel* Rotulo(const char* nome, const QString& texto = QString()) {
    auto* rotulo = new QLabel(texto);
    rotulo->setObjectName(QString::fromLatin1(nome));
    return rotulo;
}

// Same as Rotulo for buttons, with a pointing-hand cursor; the caller connects clicked.
QPushButton* Botao(const char* nome, const QString& texto) {
    auto* botao = new QPushButton(texto);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setCursor(Qt::PointingHandCursor);
    return botao;
}

} // namespace

// The panel builders run before any connect because they set the button and field pointers that
// the connects use.
TJanelaAtendimento::TJanelaAtendimento(TTerminalAtendimento& p_Terminal, QWidget* dono)
    : QWidget(dono), m_terminal(p_Terminal) {
    setObjectName(QStringLiteral("TJanelaAtendimento"));
    setWindowTitle(QStringLiteral("KORVA QIR - Terminal de Atendimento"));
    setStyleSheet(QString::fromUtf8(kEstilo));
    setMinimumSize(640, 520);
    resize(860, 620);

    // The pages are always switched with setCurrentWidget, so the order they are added in carries
    // no meaning.
    Paginas = new QStackedWidget;
    PnlAtendimento = CriaPainelAtendimento();
    PnlNaoCadastrado = CriaPainelNaoCadastrado();
    PnlLogin = CriaPainelLogin();
    Paginas->addWidget(PnlAtendimento);
    Paginas->addWidget(PnlNaoCadastrado);
    Paginas->addWidget(PnlLogin);
    // The hook is set to the modal combo-box question below, with the window as the box's parent.
    Pergunta = [this](const QString& titulo, const QString& pergunta, const QStringList& opcoes,
                      bool editavel) { return PerguntaEmCaixa(titulo, pergunta, opcoes, editavel); };

    // Holds the last message until another replaces it; nothing clears it on a later refresh.
    LblMensagem = Rotulo("LblMensagem");
    LblMensagem->setWordWrap(true);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 12, 12, 12);
    corpo->addWidget(Paginas, 1);
    corpo->addWidget(LblMensagem);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CriaCabecalho());
    layout->addLayout(corpo, 1);

    // Each button runs the same slot as its function key in CriaAtalhos, so both paths go through
    // Executa.
    connect(BtnChamar, &QPushButton::clicked, this, &TJanelaAtendimento::ChamaProxima);
    connect(BtnChamarNovamente, &QPushButton::clicked, this, &TJanelaAtendimento::ChamaNovamente);
    connect(BtnIniciar, &QPushButton::clicked, this, &TJanelaAtendimento::IniciaAtendimento);
    connect(BtnFinalizar, &QPushButton::clicked, this, &TJanelaAtendimento::Finaliza);
    connect(BtnNaoCompareceu, &QPushButton::clicked, this, &TJanelaAtendimento::NaoCompareceu);
    connect(BtnEncaminhar, &QPushButton::clicked, this, &TJanelaAtendimento::Encaminha);
    connect(BtnPausa, &QPushButton::clicked, this, &TJanelaAtendimento::AlternaPausa);
    connect(BtnEntrar, &QPushButton::clicked, this, &TJanelaAtendimento::Entra);
    // Enter in the password field logs in the same way the button does.
    connect(EdtSenha, &QLineEdit::returnPressed, this, &TJanelaAtendimento::Entra);
    connect(BtnSair, &QPushButton::clicked, this, &TJanelaAtendimento::Sai);
    CriaAtalhos();

    // The timer is the fallback refresh; OuveAvisos changes its interval depending on whether
    // database notices are arriving.
    TmrAtualiza = new QTimer(this);
    TmrAtualiza->setObjectName(QStringLiteral("TmrAtualiza"));
    TmrAtualiza->setInterval(kIntervaloAtualizacaoMs);
    connect(TmrAtualiza, &QTimer::timeout, this, &TJanelaAtendimento::Atualiza);
    TmrAtualiza->start();
    // First reading now, so the window opens on the right page without waiting one interval.
    Atualiza();
}

TJanelaAtendimento::~TJanelaAtendimento() = default;

// Asks with a combo box and returns the chosen or typed text, or nullopt on Cancel. With editavel
// the attendant may type a value that is not in the list. The box starts on the first option, or
// on an empty string when the list is empty.
std::optional<QString> TJanelaAtendimento::PerguntaEmCaixa(const QString& titulo, const QString& pergunta,
                                                           const QStringList& opcoes, bool editavel) {
    // As a child of the window with the object name DlgPergunta, the box picks up the #DlgPergunta
    // rules of the window's style sheet.
    QInputDialog caixa(this);
    caixa.setObjectName(QStringLiteral("DlgPergunta"));
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(pergunta);
    caixa.setComboBoxItems(opcoes);
    caixa.setComboBoxEditable(editavel);
    caixa.setTextValue(opcoes.value(0));
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    const bool aceita = caixa.exec() == QDialog::Accepted;
    // Without a window manager nobody hands the keyboard back, and the next F2 would go nowhere.
    activateWindow();
    raise();
    return aceita ? std::optional<QString>(caixa.textValue()) : std::nullopt;
}

// The user's name and the Sair button start hidden; MostraUsuario shows both once someone is
// logged in.
QWidget* TJanelaAtendimento::CriaCabecalho() {
    auto* cabecalho = new QWidget;
    cabecalho->setObjectName(QStringLiteral("PnlCabecalho"));
    // A plain QWidget paints its style-sheet background only with this attribute; without it the
    // dark header band would not show.
    cabecalho->setAttribute(Qt::WA_StyledBackground);
    LblTerminal = Rotulo("LblTerminal");
    LblTerminal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblUsuario = Rotulo("LblUsuario");
    LblUsuario->hide();
    BtnSair = Botao("BtnSair", QStringLiteral("Sair"));
    // Sair never takes keyboard focus, so Tab and Enter stay on the attendance buttons.
    BtnSair->setFocusPolicy(Qt::NoFocus);
    BtnSair->hide();
    auto* layout = new QHBoxLayout(cabecalho);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(Rotulo("LblTitulo", QStringLiteral("KORVA QIR · Atendimento")));
    layout->addStretch(1);
    layout->addWidget(LblTerminal);
    layout->addWidget(LblUsuario);
    layout->addWidget(BtnSair);
    return cabecalho;
}

// Ticket column on the left, queue column on the right, and above them a warning that
// MostraTerminal shows only when the terminal serves no ticket type.
QWidget* TJanelaAtendimento::CriaPainelAtendimento() {
    auto* senha = new QWidget;
    senha->setObjectName(QStringLiteral("PnlSenha"));
    senha->setAttribute(Qt::WA_StyledBackground);
    LblSenha = Rotulo("LblSenha");
    LblSenha->setAlignment(Qt::AlignCenter);
    LblPreferencial = Rotulo("LblPreferencial", QStringLiteral("PREFERENCIAL"));
    LblPreferencial->setAlignment(Qt::AlignCenter);
    LblSituacao = Rotulo("LblSituacao");
    LblSituacao->setAlignment(Qt::AlignCenter);
    LblSituacao->setWordWrap(true);
    // The & gives each caption an Alt mnemonic; the function keys named in the captions are wired
    // separately in CriaAtalhos.
    BtnChamar = Botao("BtnChamar", QStringLiteral("&Chamar próxima  F2"));
    BtnChamarNovamente = Botao("BtnChamarNovamente", QStringLiteral("Chamar &novamente  F6"));
    BtnIniciar = Botao("BtnIniciar", QStringLiteral("&Iniciar atendimento  F3"));
    BtnFinalizar = Botao("BtnFinalizar", QStringLiteral("&Finalizar  F4"));
    BtnNaoCompareceu = Botao("BtnNaoCompareceu", QStringLiteral("Não &compareceu  F5"));
    BtnEncaminhar = Botao("BtnEncaminhar", QStringLiteral("&Encaminhar  F7"));
    BtnPausa = Botao("BtnPausa", QStringLiteral("&Pausa  F8"));
    auto* botoes = new QGridLayout;
    botoes->setSpacing(8);
    botoes->addWidget(BtnChamar, 0, 0);
    botoes->addWidget(BtnChamarNovamente, 0, 1);
    botoes->addWidget(BtnIniciar, 1, 0);
    botoes->addWidget(BtnFinalizar, 1, 1);
    botoes->addWidget(BtnNaoCompareceu, 2, 0);
    botoes->addWidget(BtnEncaminhar, 2, 1);
    // Pause spans both columns of the last row.
    botoes->addWidget(BtnPausa, 3, 0, 1, 2);
    auto* colunaSenha = new QVBoxLayout(senha);
    colunaSenha->setContentsMargins(16, 12, 16, 16);
    colunaSenha->addWidget(Rotulo("LblRotuloSenha", QStringLiteral("Senha em atendimento")));
    colunaSenha->addStretch(1);
    colunaSenha->addWidget(LblSenha);
    colunaSenha->addWidget(LblPreferencial);
    colunaSenha->addWidget(LblSituacao);
    colunaSenha->addStretch(1);
    colunaSenha->addLayout(botoes);

    auto* fila = new QWidget;
    fila->setObjectName(QStringLiteral("PnlFila"));
    fila->setAttribute(Qt::WA_StyledBackground);
    LblAguardando = Rotulo("LblAguardando");
    LblAguardando->setWordWrap(true);
    LstFila = new QListWidget;
    LstFila->setObjectName(QStringLiteral("LstFila"));
    // The queue is display only: no focus and no selection, so keys stay with the buttons.
    LstFila->setFocusPolicy(Qt::NoFocus);
    LstFila->setSelectionMode(QAbstractItemView::NoSelection);
    auto* colunaFila = new QVBoxLayout(fila);
    colunaFila->setContentsMargins(12, 12, 12, 12);
    colunaFila->addWidget(LblAguardando);
    colunaFila->addWidget(LstFila, 1);

    LblAviso = Rotulo("LblAviso");
    LblAviso->setWordWrap(true);
    LblAviso->hide();

    auto* painel = new QWidget;
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(10);
    grade->addWidget(LblAviso, 0, 0, 1, 2);
    grade->addWidget(senha, 1, 0);
    grade->addWidget(fila, 1, 1);
    // The stretch factors give the ticket column 3/5 of the width and the queue 2/5.
    grade->setColumnStretch(0, 3);
    grade->setColumnStretch(1, 2);
    grade->setRowStretch(1, 1);
    return painel;
}

// Page shown when the MAC address is not registered; MostraTerminal fills in the identification
// text on each refresh.
QWidget* TJanelaAtendimento::CriaPainelNaoCadastrado() {
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("PnlNaoCadastrado"));
    painel->setAttribute(Qt::WA_StyledBackground);
    auto* titulo = Rotulo("LblTituloNaoCadastrado",
                          QStringLiteral("Esta máquina não está cadastrada como terminal de atendimento."));
    titulo->setWordWrap(true);
    LblIdentificacao = Rotulo("LblIdentificacao");
    LblIdentificacao->setWordWrap(true);
    // Selectable with the mouse so the MAC address can be copied into the registration command.
    LblIdentificacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(18);
    layout->addWidget(titulo);
    layout->addWidget(LblIdentificacao);
    layout->addStretch(1);
    return painel;
}

// Login page; Enter in the login field moves to the password field, and Enter there logs in.
QWidget* TJanelaAtendimento::CriaPainelLogin() {
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("PnlLogin"));
    painel->setAttribute(Qt::WA_StyledBackground);
    EdtLogin = new QLineEdit;
    EdtLogin->setObjectName(QStringLiteral("EdtLogin"));
    EdtLogin->setPlaceholderText(QStringLiteral("Login"));
    // Longer logins cannot be typed.
    EdtLogin->setMaxLength(30);
    EdtSenha = new QLineEdit;
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    EdtSenha->setPlaceholderText(QStringLiteral("Senha"));
    EdtSenha->setEchoMode(QLineEdit::Password);
    BtnEntrar = Botao("BtnEntrar", QStringLiteral("Entrar"));
    connect(EdtLogin, &QLineEdit::returnPressed, EdtSenha, qOverload<>(&QWidget::setFocus));
    auto* explicacao = Rotulo("LblExplicacaoLogin", QStringLiteral("O escritório registra quem atende cada "
                                                                   "senha: use seu login e sua senha."));
    explicacao->setWordWrap(true);
    auto* campos = new QVBoxLayout;
    campos->setSpacing(10);
    campos->addStretch(1);
    campos->addWidget(Rotulo("LblTituloLogin", QStringLiteral("Entre para atender neste terminal")));
    campos->addWidget(explicacao);
    campos->addSpacing(6);
    campos->addWidget(EdtLogin);
    campos->addWidget(EdtSenha);
    campos->addWidget(BtnEntrar);
    campos->addStretch(2);
    auto* layout = new QHBoxLayout(painel);
    layout->addStretch(1);
    layout->addLayout(campos);
    layout->addStretch(1);
    return painel;
}

// Shows the user's trimmed name, or the login when the name is blank. It switches pages only when
// the need for a login changes. While the login page is up and still needed, a refresh leaves the
// page, the focus and the typed text alone. Once a user is set, or the office stops asking, it
// goes back to attendance, or to the not-registered page if the MAC address has gone.
void TJanelaAtendimento::MostraUsuario() {
    const auto& usuario = m_terminal.Usuario();
    LblUsuario->setText(
        usuario ? (usuario->nome.trimmed().isEmpty() ? usuario->login : usuario->nome.trimmed()) : QString());
    LblUsuario->setVisible(usuario.has_value());
    BtnSair->setVisible(usuario.has_value());
    // Offline, the login page is not forced: whatever page was shown stays, greyed.
    const bool pedeLogin = !m_semConexao && m_terminal.Registrado() && m_exigeLogin && !usuario;
    if (pedeLogin && Paginas->currentWidget() != PnlLogin) {
        Paginas->setCurrentWidget(PnlLogin);
        EdtLogin->setFocus();
    } else if (!pedeLogin && Paginas->currentWidget() == PnlLogin) {
        Paginas->setCurrentWidget(m_terminal.Registrado() ? PnlAtendimento : PnlNaoCadastrado);
    }
}

// Builds window-wide shortcuts from a table of key and member function. F2–F8 mirror the buttons,
// Ctrl+R refreshes, and Alt+F4 and Ctrl+Q close the window.
void TJanelaAtendimento::CriaAtalhos() {
    const std::pair<QKeySequence, void (TJanelaAtendimento::*)()> atalhos[] = {
        {QKeySequence(Qt::Key_F2), &TJanelaAtendimento::ChamaProxima},
        {QKeySequence(Qt::Key_F3), &TJanelaAtendimento::IniciaAtendimento},
        {QKeySequence(Qt::Key_F4), &TJanelaAtendimento::Finaliza},
        {QKeySequence(Qt::Key_F5), &TJanelaAtendimento::NaoCompareceu},
        {QKeySequence(Qt::Key_F6), &TJanelaAtendimento::ChamaNovamente},
        {QKeySequence(Qt::Key_F7), &TJanelaAtendimento::Encaminha},
        {QKeySequence(Qt::Key_F8), &TJanelaAtendimento::AlternaPausa},
        {QKeySequence(Qt::CTRL | Qt::Key_R), &TJanelaAtendimento::Atualiza},
        // Closed like any window, also where no window manager gives Alt+F4 its meaning.
        {QKeySequence(Qt::ALT | Qt::Key_F4), &TJanelaAtendimento::Fecha},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &TJanelaAtendimento::Fecha},
    };
    // Each QShortcut is a child of the window and lives as long as it.
    for (const auto& [tecla, acao] : atalhos) {
        auto* atalho = new QShortcut(tecla, this);
        connect(atalho, &QShortcut::activated, this, acao);
    }
}

// Runs one piece of database work with the window disabled and a wait cursor. The scope guard
// restores both however acao leaves, including by an exception other than Exception, which goes on
// to the caller. An Exception is caught and shown instead. pedidoDoAtendente is true only for
// actions the attendant pressed.
void TJanelaAtendimento::Executa(const std::function<void()>& acao, bool pedidoDoAtendente) {
    if (m_ocupada)
        return; // a press during a call: the call in progress decides
    m_ocupada = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Also runs while an exception that is not an Exception unwinds, so the window never stays
    // disabled with m_ocupada set.
    const auto fim = qScopeGuard([this, pedidoDoAtendente] {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        // A second press queued while the attendant's own action ran must not call another
        // ticket; a press during a refresh of the window's own is kept.
        if (pedidoDoAtendente) {
            LimpaFilaTeclado();
            LimpaFilaMouse();
        }
        // Cleared last, so nothing the cleanup above does can start another Executa.
        m_ocupada = false;
    });
    try {
        acao();
    } catch (const Exception& e) {
        MostraFalha(e);
    }
}

// Reads the server state before anything else is shown or done. Reaching the line after the day
// check counts as the connection being back. That clears the offline state, and after an outage it
// logs and announces the recovery once. Identifica then reads the terminal's registration and
// settings.
void TJanelaAtendimento::LeServidor() {
    const bool eraSemConexao = m_semConexao;
    if (m_terminal.AcompanhaDia())
        Mensagem(
            QStringLiteral("Novo dia: a fila mostrada agora é a de %1.").arg(DateToStr(m_terminal.Dia())),
            TomMensagem::Informacao);
    m_semConexao = false;
    if (eraSemConexao) {
        GravaLog(QStringLiteral("Terminal %1: conexão com o banco de dados restabelecida")
                     .arg(m_terminal.MacAddress()),
                 QStringLiteral("S"));
        Mensagem(QStringLiteral("Conexão com o banco de dados restabelecida."), TomMensagem::Sucesso);
    }
    m_terminal.Identifica();
}

// Refresh order matters: the server and the terminal first, then the checks for registration and
// login, then the pause, since MostraSenhaEmMaos reads m_pausa. MostraUsuario and HabilitaBotoes
// run outside Executa, so they still redraw from the stored state when the read failed or when
// Executa dropped the call because another action was running.
void TJanelaAtendimento::Atualiza() {
    Executa([this] {
        LeServidor();
        MostraTerminal();
        if (!m_terminal.Registrado())
            return;
        m_exigeLogin = m_terminal.ExigeLogin();
        // Login required and nobody logged in: forget the ticket in hand so nothing from the last
        // user stays shown and every ticket button goes off.
        if (m_exigeLogin && !m_terminal.Usuario()) {
            m_emMaos = TSenhaEmMaos();
            m_podeChamarNovamente = false;
            return;
        }
        m_pausa = m_terminal.Pausa();
        MostraSenhaEmMaos();
        MostraFila();
    });
    MostraUsuario();
    HabilitaBotoes();
}

// Buttons follow the state read last. Example: a ticket has been called and not started, so
// chamada is true. Start and No-show are on, Finish and Forward are on, Call next is off, and
// Pause is off because the hands are not empty. While paused, only Pause, now labelled Resume, can
// be on without a ticket.
void TJanelaAtendimento::HabilitaBotoes() {
    // After a failure what is shown is old: greyed, and the buttons wait for the next good reading.
    PnlAtendimento->setEnabled(!m_semConexao);
    const bool pronto = !m_semConexao && m_terminal.Registrado() && (!m_exigeLogin || m_terminal.Usuario());
    // A ticket in hand that is not yet in attendance is one that has been called and is waiting
    // for the client.
    const bool chamada = !m_emMaos.Vazia() && !m_emMaos.EmAtendimento();
    BtnChamar->setEnabled(pronto && m_emMaos.Vazia() && !m_pausa.ativa);
    BtnChamarNovamente->setEnabled(pronto && m_podeChamarNovamente);
    BtnIniciar->setEnabled(pronto && chamada);
    BtnFinalizar->setEnabled(pronto && !m_emMaos.Vazia());
    BtnNaoCompareceu->setEnabled(pronto && chamada);
    BtnEncaminhar->setEnabled(pronto && !m_emMaos.Vazia());
    // Pausing needs empty hands; resuming is always allowed.
    BtnPausa->setEnabled(pronto && (m_pausa.ativa || m_emMaos.Vazia()));
    BtnPausa->setText(m_pausa.ativa ? QStringLiteral("&Retomar atendimento  F8")
                                    : QStringLiteral("&Pausa  F8"));
}

// Fills the header and page from the terminal's registration. An unregistered machine gets the
// not-registered page with its MAC address, and the ticket state is cleared so every button goes
// off. A registered one gets its display name, mode and day.
void TJanelaAtendimento::MostraTerminal() {
    if (!m_terminal.Registrado()) {
        setWindowTitle(QStringLiteral("KORVA QIR - Terminal de Atendimento - não cadastrado"));
        LblTerminal->setText(QStringLiteral("MAC %1").arg(m_terminal.MacAddress()));
        // arg fills every %1 with the HTML-escaped MAC address and %2 with the interval in whole
        // seconds.
        LblIdentificacao->setText(
            QStringLiteral("Identificação desta máquina (endereço MAC): <b>%1</b><br><br>"
                           "Peça ao responsável pelo sistema que a cadastre, com o modo de atendimento e as "
                           "siglas das senhas que ela atende:<br><tt style=\"white-space:pre\">qir-admin "
                           "terminal LOCAL %1 "
                           "MODO SIGLAS</tt>"
                           "<br>por exemplo<br><tt style=\"white-space:pre\">qir-admin terminal "
                           "servidor:/dados/QIR.FDB %1 "
                           "TD CA,IN</tt>"
                           "<br><br>A janela verifica de novo a cada %2 segundos.")
                .arg(m_terminal.MacAddress().toHtmlEscaped())
                .arg(kIntervaloAtualizacaoMs / 1000));
        Paginas->setCurrentWidget(PnlNaoCadastrado);
        m_emMaos = TSenhaEmMaos();
        m_podeChamarNovamente = false;
        return;
    }
    // The name the waiting room sees on the display, so that the attendant knows which counter
    // the room is sent to.
    const QString nome = m_terminal.NomePainel().isEmpty()
                             ? QStringLiteral("Terminal %1").arg(m_terminal.Id())
                             : m_terminal.NomePainel();
    setWindowTitle(QStringLiteral("KORVA QIR - Terminal de Atendimento - ") + nome);
    LblTerminal->setText(
        QStringLiteral("%1 · modo %2 · %3").arg(nome, m_terminal.Modo(), DateToStr(m_terminal.Dia())));
    LblAviso->setText(
        QStringLiteral("Este terminal não atende nenhum tipo de senha: a fila fica sempre vazia. "
                       "Cadastre as siglas dele com qir-admin terminal."));
    // Shown only when the terminal has no ticket types; otherwise hidden again on the next
    // refresh.
    LblAviso->setVisible(m_terminal.QtdeTipos() == 0);
    if (Paginas->currentWidget() != PnlLogin) // MostraUsuario leaves the login page once it is done
        Paginas->setCurrentWidget(PnlAtendimento);
}

// Three displays. Empty hands while paused show PAUSA with its start time and reason, for example
// "Em pausa desde 14:05." when there is no reason. Empty hands otherwise show a dash. Otherwise
// the sigla and number are shown, joined by a hyphen, with whether the ticket is only called or
// already in attendance.
void TJanelaAtendimento::MostraSenhaEmMaos() {
    m_emMaos = m_terminal.SenhaEmMaos();
    // Whether a recall is allowed is decided by the terminal for this ticket and feeds the Call
    // again button.
    m_podeChamarNovamente = m_terminal.PodeChamarNovamente(m_emMaos);
    LblPreferencial->setVisible(!m_emMaos.Vazia() && m_emMaos.preferencial);
    // The inline style beats the window sheet's #LblSenha:enabled colour, so the dash and PAUSA
    // are grey; an empty string gives the sheet's colour back.
    LblSenha->setStyleSheet(m_emMaos.Vazia() ? QStringLiteral("color: #b0bec5;") : QString());
    // A ticket in hand is shown even during a pause, since the pause check needs empty hands.
    if (m_emMaos.Vazia() && m_pausa.ativa) {
        LblSenha->setText(QStringLiteral("PAUSA"));
        LblSituacao->setText(
            QStringLiteral("Em pausa desde %1%2.\nRetome (F8) para chamar senhas.")
                .arg(m_pausa.inicio.toString(QStringLiteral("HH:mm")),
                     m_pausa.motivo.isEmpty() ? QString() : QStringLiteral(": ") + m_pausa.motivo));
        return;
    }
    if (m_emMaos.Vazia()) {
        LblSenha->setText(QStringLiteral("—"));
        LblSituacao->setText(
            QStringLiteral("Nenhuma senha em atendimento.\nChame a próxima quando estiver livre."));
        return;
    }
    LblSenha->setText(m_emMaos.sigla + u'-' + m_emMaos.numero);
    LblSituacao->setText(m_emMaos.EmAtendimento() ? QStringLiteral("Em atendimento")
                                                  : QStringLiteral("Chamada: aguardando o cliente chegar"));
}

// The list is rebuilt on every refresh from at most kLinhasFila lines, while the label counts the
// whole queue. A line marked preferential is drawn bold in orange; the check reads the line as it
// comes, before trimming.
void TJanelaAtendimento::MostraFila() {
    // A screenful: the window shows the head of a long queue and how long it is.
    const TAtend_SenhaCTR::TListaResumida fila = m_terminal.CabecaDaFila(kLinhasFila);
    LblAguardando->setText(TAtend_SenhaCTR::TextoAguardando(fila.total));
    LstFila->clear();
    for (const QString& linha : fila.linhas) {
        auto* item = new QListWidgetItem(linha.trimmed(), LstFila);
        if (linha.endsWith(QLatin1String("Preferencial"))) {
            item->setForeground(QColor(0xb3, 0x54, 0x00));
            QFont fonte = item->font();
            fonte.setBold(true);
            item->setFont(fonte);
        }
    }
}

// Reads the server again right before an action, so a machine deregistered, or a user logged out,
// since the last refresh is caught here. It returns false after posting the reason, and the caller
// then does nothing.
bool TJanelaAtendimento::TerminalCadastrado() {
    LeServidor();
    if (!m_terminal.Registrado()) {
        Mensagem(QStringLiteral("Esta máquina não está cadastrada como terminal: nada foi feito."),
                 TomMensagem::Erro);
        return false;
    }
    if (!m_terminal.Usuario() && m_terminal.ExigeLogin()) {
        Mensagem(QStringLiteral("Entre com seu login antes de atender."), TomMensagem::Erro);
        return false;
    }
    return true;
}

// The call runs inside Executa as the attendant's own press; the refresh after it shows the called
// ticket and the new button state.
void TJanelaAtendimento::ChamaProxima() {
    Executa(
        [this] {
            if (TerminalCadastrado())
                MostraChamada(m_terminal.ChamaProxima());
        },
        true);
    Atualiza();
}

// Turns each result of a call into a message and its tone; only a real call is reported as a
// success.
void TJanelaAtendimento::MostraChamada(const TChamada& chamada) {
    switch (chamada.resultado) {
    case TChamada::Resultado::Chamada:
        Mensagem(QStringLiteral("Senha %1 chamada.").arg(chamada.linha.trimmed()), TomMensagem::Sucesso);
        return;
    case TChamada::Resultado::FilaVazia:
        Mensagem(QStringLiteral("Nenhuma senha aguardando."), TomMensagem::Informacao);
        return;
    case TChamada::Resultado::Ocupada:
        Mensagem(
            QStringLiteral("Outro terminal estava chamando: nenhuma senha foi chamada agora. Tente de novo."),
            TomMensagem::Erro);
        return;
    case TChamada::Resultado::SenhaEmMaos:
        Mensagem(
            QStringLiteral("Finalize a senha %1 antes de chamar a próxima.").arg(chamada.linha.trimmed()),
            TomMensagem::Erro);
        return;
    case TChamada::Resultado::EmPausa:
        Mensagem(QStringLiteral("O terminal está em pausa: nenhuma senha foi chamada. Retome com F8."),
                 TomMensagem::Erro);
        return;
    }
}

// Closes the window like any other close.
void TJanelaAtendimento::Fecha() {
    close();
}

// After a recall, MostraRechamada may have set m_sugereNaoCompareceu. std::exchange reads and
// clears it, so the hint acts once. Focus moves to No-show only if the refresh left that button
// enabled.
void TJanelaAtendimento::ChamaNovamente() {
    Executa(
        [this] {
            if (TerminalCadastrado())
                MostraRechamada(m_terminal.ChamaNovamente());
        },
        true);
    Atualiza();
    // At the limit of recalls the next step is usually the no-show.
    if (std::exchange(m_sugereNaoCompareceu, false) && BtnNaoCompareceu->isEnabled())
        BtnNaoCompareceu->setFocus();
}

// Reports a recall with its count against the office limit, for example "2 de 3". At the limit it
// also asks ChamaNovamente to move focus to No-show.
void TJanelaAtendimento::MostraRechamada(const TRechamada& rechamada) {
    const QString senha = rechamada.linha.trimmed();
    switch (rechamada.resultado) {
    case TRechamada::Resultado::Rechamada:
        Mensagem(QStringLiteral("Senha %1 chamada novamente (%2 de %3).")
                     .arg(senha)
                     .arg(rechamada.rechamadas)
                     .arg(rechamada.limite),
                 TomMensagem::Sucesso);
        return;
    case TRechamada::Resultado::Limite:
        Mensagem(QStringLiteral("A senha %1 já foi chamada novamente %2 vez(es), o limite do escritório. "
                                "Se o cliente não veio, marque Não compareceu (F5).")
                     .arg(senha)
                     .arg(rechamada.rechamadas),
                 TomMensagem::Erro);
        m_sugereNaoCompareceu = true;
        return;
    case TRechamada::Resultado::Ocupada:
        Mensagem(QStringLiteral("A senha %1 estava sendo chamada novamente por outro pedido. Tente de novo.")
                     .arg(senha),
                 TomMensagem::Erro);
        return;
    case TRechamada::Resultado::SemChamada:
        Mensagem(QStringLiteral("Nenhuma senha chamada aguardando o cliente."), TomMensagem::Informacao);
        return;
    }
}

// Database notices about the queue or about the configuration each trigger a full refresh. While
// notices arrive the timer uses kIntervaloComAvisosMs. When they stop it returns to
// kIntervaloAtualizacaoMs and refreshes at once.
void TJanelaAtendimento::OuveAvisos(TNotificacoesFila& avisos) {
    connect(&avisos, &TNotificacoesFila::FilaMudou, this, &TJanelaAtendimento::Atualiza);
    // Its mode, types and name are read again with every refresh.
    connect(&avisos, &TNotificacoesFila::ConfiguracaoMudou, this, &TJanelaAtendimento::Atualiza);
    connect(&avisos, &TNotificacoesFila::Estado, this, [this](bool ouvindo) {
        TmrAtualiza->setInterval(ouvindo ? kIntervaloComAvisosMs : kIntervaloAtualizacaoMs);
        if (!ouvindo)
            Atualiza(); // changes may have been missed while the link was going
    });
}

// Shows only the first line of the message but logs it whole. Connection failures set the offline
// state, and only the first one of an outage is logged. Any other failure is logged every time and
// leaves the connection state as it was.
void TJanelaAtendimento::MostraFalha(const Exception& e) {
    const QString detalhe = e.Message().section(u'\n', 0, 0);
    if (e.Falha() != FalhaConexao::Nenhuma) {
        if (!m_semConexao)
            GravaLog(QStringLiteral("Terminal %1: sem conexão com o banco de dados: %2")
                         .arg(m_terminal.MacAddress(), e.Message()),
                     QStringLiteral("S"));
        m_semConexao = true;
        Mensagem(
            QStringLiteral("Sem conexão com o banco de dados. A janela tenta de novo a cada %1 segundos.\n%2")
                .arg(kIntervaloAtualizacaoMs / 1000)
                .arg(detalhe),
            TomMensagem::Erro);
        return;
    }
    GravaLog(QStringLiteral("Terminal %1: %2").arg(m_terminal.MacAddress(), e.Message()),
             QStringLiteral("S"));
    Mensagem(QStringLiteral("Erro: ") + detalhe, TomMensagem::Erro);
}

// The numeric value of tom picks the style, so TomMensagem's values must count from 0 in the same
// order as these three entries.
void TJanelaAtendimento::Mensagem(const QString& texto, TomMensagem tom) {
    static const char* const estilos[] = {
        "background: #e3eaf1; color: #263238;",
        "background: #dff3e4; color: #1b5e20;",
        "background: #fde2dd; color: #8e1b04; font-weight: bold;",
    };
    LblMensagem->setStyleSheet(QString::fromLatin1(estilos[static_cast<int>(tom)]));
    LblMensagem->setText(texto);
}
