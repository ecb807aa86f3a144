/*
 * Main kiosk window. It builds a title strip with two test buttons, a page control with three
 * pages, an options menu, the customer notice and the printer and database watches. An
 * application-wide event filter sees input aimed at this window first: it restarts the idle timer
 * and handles the service keys. The first activation shows the key notice, or closes the window
 * when startup flagged the end. Every resize scales the registered components by the ratio of the
 * new size to the last recorded one. State is shared with the rest of the program through the gv_
 * globals.
 */
#include "ufrmPrincipal.h"

#include "AvisoCliente.h"
#include "VigiaBanco.h"
#include "VigiaImpressora.h"
#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/BotaoNavegacao.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/ControlePaginas.h"
#include "platform/gui/Shell.h"
#include "platform/report/Relatorio.h"
#include "queue/NotificacoesFila.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/ufrmMensagem.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The keys listed here are the ones FormKeyDown handles; the red-then-blue sequence is handled by
// the two test-button clicks.
const QString kAvisoTeclas = QStringLiteral(
    "Para emitir uma senha de teste, pressione Alt+F1\r\n"
    "Para fechar este programa, pressione Alt+F4\r\n"
    "Ou clique primeiro no botão Vermelho no topo da tela e depois no botão Azul para ativar o menu "
    "de opções.");

// The Align property set to Client makes AlinhadoPeloPai treat the panel as placed by its parent,
// so scaling never sets its geometry.
QWidget* CriaPainelDaPagina(QWidget* pagina, const QString& nome) {
    auto* painel = new QWidget(pagina);
    painel->setObjectName(nome);
    painel->setProperty("Align", QStringLiteral("Client"));
    return painel;
}

// Some window systems announce the activation before the window may be drawn (the offscreen one,
// for one): the page is painted first, as where the exposure comes first, and a notice is built
// over it.
void PintaAntesDoAviso(const QWidget& janela) {
    // Events are processed only when a handle exists and is not yet exposed, and user input is
    // held back so that no touch is handled at this point.
    if (janela.windowHandle() != nullptr && !janela.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Whether a layout of the parent places this widget (its bounds then come from the alignment).
bool AlinhadoPeloPai(const QWidget* w) {
    // A widget counts as placed by its parent in three cases: it has the Client alignment, it sits
    // directly in the page control, or it is in its parent's layout.
    if (w->property("Align").toString() == QLatin1String("Client") ||
        qobject_cast<const TPageControl*>(w->parentWidget()))
        return true;
    const QWidget* pai = w->parentWidget();
    return pai != nullptr && pai->layout() != nullptr && pai->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

} // namespace

// Order matters: the shell is blocked before anything can be touched, and the widgets exist before
// the key filter and FormCreate run.
TFrmPrincipal::TFrmPrincipal(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmPrincipal"));
    // Nothing a customer touches (the message dialog's help, its links) may open another program.
    DefineShellBloqueado(true);
    CriaDesenho();
    qApp->installEventFilter(this); // key preview: the window sees every key first
    FormCreate();
}

// Undoes the constructor's global settings and clears the handlers, so that none of them still
// points at this window once it is gone.
TFrmPrincipal::~TFrmPrincipal() {
    qApp->removeEventFilter(this);
    TAplicacaoQt::DefineManipuladorExcecao({});
    DefineDestinoFalhaConexao({});
    DefineShellBloqueado(false);
}

// The list RedimensionaControles walks; a component not registered here is never scaled.
void TFrmPrincipal::RegistraComponente(QObject* componente, TipoComponente tipo) {
    m_componentes.push_back({componente, tipo});
}

void TFrmPrincipal::CriaDesenho() {
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSize(8);
    fonte.setBold(true);
    setFont(fonte);
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(paleta);
    // The design size; the first recorded gv_Width and gv_Height come from FormResize.
    resize(794, 571);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CriaTitulo();
    CriaPaginas();
    layout->addWidget(m_desenho.pnlTitulo);
    // A stretch of 1 gives the pages all the height that the 22-pixel title leaves.
    layout->addWidget(m_desenho.PgCntrlSenhas, 1);
    CriaBotoesEstaticos();
    CriaMenuOpcoes();
    frxReportSenha = std::make_unique<TfrxReport>();
    CriaVigias();
}

// The notices over the pages, the printer's and the database's watches and the idle return.
void TFrmPrincipal::CriaVigias() {
    // The notice covers only the page control, so the title strip with its test buttons stays
    // reachable.
    m_desenho.PnlAvisoCliente = new TAvisoCliente(m_desenho.PgCntrlSenhas);
    m_vigia = new TVigiaImpressora(this);
    connect(m_vigia, &TVigiaImpressora::EstadoMudou, this, &TFrmPrincipal::MostraEstadoImpressora);
    // The probe reads the one-row system table and throws from Consulta when the server cannot be
    // reached.
    m_vigiaBanco = new TVigiaBanco(
        [] { DMServer->SQLConnectionServer->Consulta(QStringLiteral("SELECT 1 FROM RDB$DATABASE")); }, this);
    connect(m_vigiaBanco, &TVigiaBanco::EstadoMudou, this, &TFrmPrincipal::MostraEstadoBanco);
    // Single shot: each input restarts it through ReiniciaOcioso, so RetornaAoInicio runs only
    // after a pause with no input.
    m_tmrOcioso = new QTimer(this);
    m_tmrOcioso->setSingleShot(true);
    connect(m_tmrOcioso, &QTimer::timeout, this, &TFrmPrincipal::RetornaAoInicio);
}

void TFrmPrincipal::CriaTitulo() {
    m_desenho.pnlTitulo = new QWidget(this);
    m_desenho.pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    m_desenho.pnlTitulo->setAutoFillBackground(true);
    QPalette paleta = m_desenho.pnlTitulo->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    m_desenho.pnlTitulo->setPalette(paleta);
    // A fixed height (minimum equal to maximum) is what RedimensionaComponente still scales for a
    // widget placed by a layout.
    m_desenho.pnlTitulo->setFixedHeight(22);
    m_desenho.pnlTitulo->setFocusPolicy(Qt::StrongFocus);
    RegistraComponente(m_desenho.pnlTitulo, TipoComponente::Janelado);

    m_desenho.BtnTesteImpressao1 = new QPushButton(m_desenho.pnlTitulo);
    m_desenho.BtnTesteImpressao1->setObjectName(QStringLiteral("BtnTesteImpressao1"));
    m_desenho.BtnTesteImpressao2 = new QPushButton(m_desenho.pnlTitulo);
    m_desenho.BtnTesteImpressao2->setObjectName(QStringLiteral("BtnTesteImpressao2"));
    for (QPushButton* botao : {m_desenho.BtnTesteImpressao1, m_desenho.BtnTesteImpressao2}) {
        botao->setFixedSize(40, 20);
        // Without focus, the keyboard never lands on buttons the customer cannot see.
        botao->setFocusPolicy(Qt::NoFocus);
        botao->setFlat(true);
        // Registered as Outro, which RedimensionaComponente skips, so the layout alone sizes them.
        RegistraComponente(botao, TipoComponente::Outro);
    }
    DefineBotoesOpacos(false);
    connect(m_desenho.BtnTesteImpressao1, &QPushButton::clicked, this,
            &TFrmPrincipal::BtnTesteImpressao1Click);
    connect(m_desenho.BtnTesteImpressao2, &QPushButton::clicked, this,
            &TFrmPrincipal::BtnTesteImpressao2Click);

    m_desenho.LblTitulo = new QLabel(QStringLiteral("SENHAS PARA ATENDIMENTO"), m_desenho.pnlTitulo);
    m_desenho.LblTitulo->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(m_desenho.pnlTitulo);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_desenho.BtnTesteImpressao1);
    layout->addWidget(m_desenho.LblTitulo, 1);
    layout->addWidget(m_desenho.BtnTesteImpressao2);
}

void TFrmPrincipal::CriaPaginas() {
    m_desenho.PgCntrlSenhas = new TPageControl(this);
    m_desenho.PgCntrlSenhas->setObjectName(QStringLiteral("PgCntrlSenhas"));
    // The fixed tag keeps the page control out of RedimensionaControles.
    DefineTag(m_desenho.PgCntrlSenhas, kTagFixo);
    RegistraComponente(m_desenho.PgCntrlSenhas, TipoComponente::Janelado);

    struct Pagina {
        QWidget** pagina;
        const char* nome;
        QWidget** painel;
        const char* nomePainel;
    } paginas[] = {
        {&m_desenho.TbShtGrupo_Tipo, "TbShtGrupo_Tipo", &m_desenho.PnlGrupo_Tipo, "PnlGrupo_Tipo"},
        {&m_desenho.TabSheet_Pref_Normal, "TabSheet_Pref_Normal", &m_desenho.Panel_Pref_Normal,
         "Panel_Pref_Normal"},
        {&m_desenho.TbShtTipo_Atend, "TbShtTipo_Atend", &m_desenho.PnlTipo_Atend, "PnlTipo_Atend"},
    };
    // Each page gets a panel with the Client alignment, and both are registered for scaling.
    for (const auto& p : paginas) {
        *p.pagina = new QWidget;
        (*p.pagina)->setObjectName(QString::fromLatin1(p.nome));
        m_desenho.PgCntrlSenhas->AddPage(*p.pagina, QString::fromLatin1(p.nome));
        *p.painel = CriaPainelDaPagina(*p.pagina, QString::fromLatin1(p.nomePainel));
        RegistraComponente(*p.pagina, TipoComponente::Janelado);
        RegistraComponente(*p.painel, TipoComponente::Janelado);
    }
}

void TFrmPrincipal::CriaMenuOpcoes() {
    m_desenho.PopupMenuOpcoes = new QMenu(this);
    m_desenho.PopupMenuOpcoes->setObjectName(QStringLiteral("PopupMenuOpcoes"));
    m_desenho.ImprimirSenhadeTeste1 = m_desenho.PopupMenuOpcoes->addAction(QString());
    m_desenho.ImprimirSenhadeTeste1->setObjectName(QStringLiteral("ImprimirSenhadeTeste1"));
    m_desenho.ImprimirSenhadeTeste2 =
        m_desenho.PopupMenuOpcoes->addAction(QStringLiteral("Imprimir Senha de Teste"));
    m_desenho.ImprimirSenhadeTeste2->setObjectName(QStringLiteral("ImprimirSenhadeTeste2"));
    m_desenho.PopupMenuOpcoes->addAction(QString());
    m_desenho.Fecharesteprograma1 =
        m_desenho.PopupMenuOpcoes->addAction(QStringLiteral("Fechar este programa"));
    m_desenho.Fecharesteprograma1->setObjectName(QStringLiteral("Fecharesteprograma1"));
    connect(m_desenho.ImprimirSenhadeTeste2, &QAction::triggered, this,
            &TFrmPrincipal::ImprimirSenhadeTeste2Click);
    connect(m_desenho.Fecharesteprograma1, &QAction::triggered, this,
            &TFrmPrincipal::Fecharesteprograma1Click);
    RegistraComponente(m_desenho.PopupMenuOpcoes, TipoComponente::Outro);
}

void TFrmPrincipal::DefineBotoesOpacos(bool opacos) {
    // Transparent buttons still take touches; they show their colours only while the notice is up.
    m_desenho.BtnTesteImpressao1->setStyleSheet(
        opacos ? QStringLiteral("QPushButton{background:#ff0000;border:1px solid #ffc0c0;}")
               : QStringLiteral("QPushButton{background:transparent;border:none;}"));
    m_desenho.BtnTesteImpressao2->setStyleSheet(
        opacos ? QStringLiteral("QPushButton{background:#0000ff;border:1px solid #000000;}")
               : QStringLiteral("QPushButton{background:transparent;border:none;}"));
}

// Every activation reaches FormActivate, but the gv_AtivaForm guard lets only the first one act.
bool TFrmPrincipal::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(evento);
}

void TFrmPrincipal::FormActivate() {
    // Cleared on both branches below, so the window system and the fallback timer in
    // ConcluiPrimeiraAtivacao cannot run this twice.
    if (!gv_AtivaForm)
        return;
    DefineCursorTela(CursorTela::Ampulheta);
    // Repaints at once so the hourglass and page appear before the blocking steps below.
    repaint();
    if (gv_FinalizarSistema) {
        // An activation while the notice below is up (the program's fallback timer, the window
        // system) must not show it again.
        gv_AtivaForm = false;
        m_motivoFechamento = QStringLiteral("falha na inicialização");
        // Without this, FormCloseQuery would refuse the close that follows.
        gv_PodeFechar = true;
        close();
    } else {
        gv_AtivaForm = false;
        DefineCursorTela(CursorTela::Padrao);
        // Set so that the resize caused by maximising scales the components.
        gv_Redimensionar = true;
        showMaximized();
        // Without a window manager (a kiosk on a bare X server) nobody maximises: take the screen.
        if (screen() != nullptr && size() != screen()->availableGeometry().size())
            setGeometry(screen()->availableGeometry());
    }
    // Puts the pointer at the window's right edge, 80 pixels down.
    QCursor::setPos(width(), 80);
    // The buttons show their colours only while the notice is up; a touch on them works the same
    // either way.
    DefineBotoesOpacos(true);
    PintaAntesDoAviso(*this);
    // The notice closes by itself after 5 s and is given the area of the visible buttons as
    // evitar.
    ExibeMensagem(ParametrosMensagem{
        .texto = kAvisoTeclas, .tipo = 64, .tempoEsperaMs = 5000, .evitar = BotoesVisiveis()});
    DefineBotoesOpacos(false);
}

// Union, in screen coordinates, of the visible navigation buttons on the active page and the two
// test buttons; an empty rectangle when none is visible, since joining an empty QRect yields the
// other one.
QRect TFrmPrincipal::BotoesVisiveis() const {
    QRect area;
    const auto junta = [&area](const QWidget* w) {
        if (w != nullptr && w->isVisible())
            area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    if (const QWidget* pagina = m_desenho.PgCntrlSenhas->ActivePage())
        for (const TJvNavPanelButton* botao : pagina->findChildren<TJvNavPanelButton*>())
            junta(botao);
    junta(m_desenho.BtnTesteImpressao1);
    junta(m_desenho.BtnTesteImpressao2);
    return area;
}

void TFrmPrincipal::ConcluiPrimeiraAtivacao() {
    FormActivate(); // does nothing once the first activation has run
}

bool TFrmPrincipal::FormCloseQuery() const {
    return gv_PodeFechar;
}

// A close request is refused unless gv_PodeFechar is set, so only FechaPrograma and the
// failed-start path can close the window. The reason is logged once and then cleared, so a
// repeated close writes nothing more.
void TFrmPrincipal::closeEvent(QCloseEvent* evento) {
    if (!FormCloseQuery()) {
        evento->ignore();
        return;
    }
    evento->accept();
    if (!m_motivoFechamento.isEmpty())
        GravaLog(QStringLiteral("Acesso ao sistema: FrmPrincipal.FormClose SISTEMA FINALIZADO (") +
                     m_motivoFechamento + u')',
                 QStringLiteral("S"));
    m_motivoFechamento.clear();
}

// The single way out used by the keys, the menu and the stop signal, with the reason that
// closeEvent logs.
void TFrmPrincipal::FechaPrograma(const QString& motivo) {
    m_motivoFechamento = motivo;
    gv_PodeFechar = true;
    close();
}

bool TFrmPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    const bool entrada =
        tipo == QEvent::KeyPress || tipo == QEvent::MouseButtonPress || tipo == QEvent::TouchBegin;
    // Only key presses, mouse presses and touch starts count as input; everything else passes
    // untouched.
    if (!entrada || !objeto->isWidgetType())
        return QWidget::eventFilter(objeto, evento);
    auto* w = static_cast<QWidget*>(objeto);
    // isAncestorOf stops at window boundaries, so dialogs and the popup menu, being windows of
    // their own, neither restart the idle timer nor reach FormKeyDown.
    if (w != this && !isAncestorOf(w))
        return QWidget::eventFilter(objeto, evento);
    ReiniciaOcioso();
    // The filter sees a key again at each parent it travels to: a service key is handled once.
    if (tipo == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(evento)))
        return true;
    return QWidget::eventFilter(objeto, evento);
}

bool TFrmPrincipal::FormKeyDown(QKeyEvent* evento) {
    // Only Shift, Control and Alt are compared, so Alt+Shift+F4 does nothing, while Escape closes
    // with any modifier.
    const auto modificadores =
        evento->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool soAlt = modificadores == Qt::AltModifier;
    if (evento->key() == Qt::Key_F4 && soAlt) {
        FechaPrograma(QStringLiteral("Alt+F4"));
    } else if (evento->key() == Qt::Key_Escape) {
        FechaPrograma(QStringLiteral("Esc"));
    } else if (evento->key() == Qt::Key_F1 && soAlt) {
        // The same test ticket as the menu item.
        ImprimeSenha(-1);
    } else {
        return false;
    }
    return true;
}

void TFrmPrincipal::BtnTesteImpressao1Click() {
    gv_ContadorTesteImpressao = 1;
}

void TFrmPrincipal::BtnTesteImpressao2Click() {
    // The menu opens only when blue follows red directly. Red then blue gives 2 and the menu; a
    // further blue gives 0; red, red, blue still opens it.
    gv_ContadorTesteImpressao = gv_ContadorTesteImpressao == 1 ? 2 : 0;
    if (gv_ContadorTesteImpressao == 2)
        m_desenho.PopupMenuOpcoes->popup(QCursor::pos());
}

void TFrmPrincipal::ImprimirSenhadeTeste2Click() {
    ImprimeSenha(-1);
}

void TFrmPrincipal::Fecharesteprograma1Click() {
    FechaPrograma(QStringLiteral("menu Fechar este programa"));
}

void TFrmPrincipal::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    FormResize();
    // Scaling runs first, then the preference buttons are anchored to the new size.
    AncoraBotoesPreferencia();
}

void TFrmPrincipal::FormResize() {
    // A resize that follows a cleared flag only records the new size as the base for the next
    // ratio.
    if (gv_Redimensionar)
        RedimensionaControles();
    gv_Redimensionar = true;
    gv_Width = width();
    gv_Height = height();
}

void TFrmPrincipal::RedimensionaControles() {
    // Ratios are against the last recorded size: from 794 to 1588 wide, rw is 2.0.
    const double rw = static_cast<double>(width()) / gv_Width;
    const double rh = static_cast<double>(height()) / gv_Height;
    for (const auto& c : m_componentes)
        if (c.objeto && Tag(c.objeto) != kTagFixo)
            RedimensionaComponente(c.objeto, c.tipo, rw, rh);
    QFont fonte = font();
    // The window font follows the height ratio: 8 pt with rh 2.0 becomes ArredondaPar of 16.0.
    fonte.setPointSize(ArredondaPar(fonte.pointSize() * rh));
    setFont(fonte);
}

void TFrmPrincipal::RedimensionaComponente(QObject* componente, TipoComponente tipo, double rw, double rh) {
    auto* w = qobject_cast<QWidget*>(componente);
    if (w == nullptr || tipo == TipoComponente::Outro)
        return;
    // The two preference buttons are left to AncoraBotoesPreferencia, which runs after this pass.
    if (tipo == TipoComponente::BotaoNavegacao && (w->objectName() == QLatin1String("BtnPreferencial") ||
                                                   w->objectName() == QLatin1String("BtnNaoPreferencial")))
        return; // anchored left and right: they stretch with the page
    if (tipo == TipoComponente::Rotulo) {
        // A label is sized by its text, so only its position is scaled.
        w->adjustSize();
        w->move(ArredondaPar(w->x() * rw), ArredondaPar(w->y() * rh));
        return;
    }
    if (AlinhadoPeloPai(w)) {
        // The alignment gives the bounds back; a fixed extent (a strip aligned to an edge) still scales.
        if (w->minimumHeight() == w->maximumHeight())
            w->setFixedHeight(ArredondaPar(w->height() * rh));
        if (w->minimumWidth() == w->maximumWidth())
            w->setFixedWidth(ArredondaPar(w->width() * rw));
        return;
    }
    // A free widget has its position and size scaled, each value passed through ArredondaPar.
    w->setGeometry(ArredondaPar(w->x() * rw), ArredondaPar(w->y() * rh), ArredondaPar(w->width() * rw),
                   ArredondaPar(w->height() * rh));
}
