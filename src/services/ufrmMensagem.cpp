/*
 * Builds the common message dialog in code: a white text panel with an icon, an optional strip
 * holding a confirmation check box or a link to a file's folder, and a bottom bar with the message
 * number, tool buttons and up to three option buttons. Configura decodes the caller's tipo into an
 * icon and a button set and fills in the texts. FormShow, run when the program shows the dialog,
 * picks the strip and tools, starts the auto-answer timer, grows the height for long texts and
 * places the window clear of a protected area. Each option button carries its result code as a
 * tag; clicking one sets Resposta and ends the modal loop.
 */
#include "ufrmMensagem.h"

#include "platform/ArquivoIni.h"
#include "platform/Configuracoes.h"
#include "platform/gui/CaixaMensagem.h"
#include "platform/gui/Componentes.h"
#include "platform/gui/RegistroFormularios.h"
#include "platform/gui/Shell.h"
#include "untLib_Funcoes.h"
#include "untLib_Mensagem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Both the registry name and the dialog's object name.
const QString kNomeClasse = QStringLiteral("TFrmMensagem");

const QColor kCorFundo(80, 150, 186);
const QColor kCorMarinho(0, 0, 128);

QWidget* CriaFrmMensagem(QWidget* dono) {
    return new TFrmMensagem(dono);
}

const RegistroAutomatico kRegistro(kNomeClasse, CriaFrmMensagem);

// An invalid colour, as the confirmation strip passes, leaves the panel unfilled so the dialog's
// blue shows through.
QFrame* NovoPainel(QWidget* pai, const QRect& geometria, const QColor& cor) {
    auto* painel = new QFrame(pai);
    painel->setGeometry(geometria);
    if (cor.isValid()) {
        QPalette paleta = painel->palette();
        paleta.setColor(QPalette::Window, cor);
        painel->setPalette(paleta);
        painel->setAutoFillBackground(true);
    }
    return painel;
}

void DefineCorTexto(QWidget* componente, const QColor& cor) {
    QPalette paleta = componente->palette();
    paleta.setColor(QPalette::WindowText, cor);
    componente->setPalette(paleta);
}

// The pictures of the tool buttons, drawn rather than shipped as files.
constexpr int kLadoDesenho = 24;

// A new pixmap's contents are undefined, so it is cleared to transparent before anything is drawn
// on it.
QPixmap NovoDesenho() {
    QPixmap desenho(kLadoDesenho, kLadoDesenho);
    desenho.fill(Qt::transparent);
    return desenho;
}

QIcon DesenhoAjuda() {
    QPixmap desenho = NovoDesenho();
    QPainter pintor(&desenho);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(20, 70, 140), 1));
    pintor.setBrush(QColor(40, 120, 210));
    pintor.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setPixelSize(17);
    pintor.setFont(fonte);
    pintor.setPen(Qt::white);
    pintor.drawText(QRect(0, 0, kLadoDesenho, kLadoDesenho), Qt::AlignCenter, QStringLiteral("?"));
    return QIcon(desenho);
}

// Ruled lines every 3 pixels, from 4 below the top to short of 2 above the bottom, inset 3 at each
// side. For the sheet at top 1.5 with height 15 (bottom 16.5), lines fall at 5.5, 8.5 and 11.5;
// 14.5 fails the strict test.
void DesenhaFolha(QPainter& pintor, const QRectF& folha) {
    pintor.setPen(QPen(QColor(90, 90, 90), 1));
    pintor.setBrush(Qt::white);
    pintor.drawRect(folha);
    pintor.setPen(QPen(QColor(120, 150, 190), 1));
    for (qreal y = folha.top() + 4; y < folha.bottom() - 2; y += 3)
        pintor.drawLine(QPointF(folha.left() + 3, y), QPointF(folha.right() - 3, y));
}

// The second sheet is drawn later, so it covers the lower right of the first.
QIcon DesenhoCopiar() {
    QPixmap desenho = NovoDesenho();
    QPainter pintor(&desenho);
    DesenhaFolha(pintor, QRectF(2.5, 1.5, 12, 15));
    DesenhaFolha(pintor, QRectF(9.5, 7.5, 12, 15));
    return QIcon(desenho);
}

// The two flap lines meet at (12, 13.5), the horizontal centre of the envelope.
QIcon DesenhoEmail() {
    QPixmap desenho = NovoDesenho();
    QPainter pintor(&desenho);
    pintor.setRenderHint(QPainter::Antialiasing);
    const QRectF envelope(1.5, 5.5, 21, 14);
    pintor.setPen(QPen(QColor(140, 100, 40), 1));
    pintor.setBrush(QColor(250, 236, 190));
    pintor.drawRect(envelope);
    pintor.drawLine(envelope.topLeft(), QPointF(12, 13.5));
    pintor.drawLine(envelope.topRight(), QPointF(12, 13.5));
    return QIcon(desenho);
}

// NoFocus keeps the tool buttons from taking keyboard focus, so focus stays on the option button
// that FormShow focused.
QToolButton* NovoBotaoFerramenta(QWidget* pai, const QRect& geometria, const QIcon& desenho,
                                 const QString& dica) {
    auto* botao = new QToolButton(pai);
    botao->setGeometry(geometria);
    botao->setAutoRaise(true);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setIcon(desenho);
    botao->setIconSize(QSize(kLadoDesenho, kLadoDesenho));
    botao->setToolTip(dica);
    return botao;
}

// The buttons that agree (Ok, Repetir, Sim) are the ones locked until the confirmation box is
// ticked; Cancelar and Não stay usable, so the user can always decline.
bool ExigeConfirmacao(const QPushButton* botao) {
    const int codigo = Tag(botao);
    return codigo == RespostaMensagem::Ok || codigo == RespostaMensagem::Repetir ||
           codigo == RespostaMensagem::Sim;
}

} // namespace

// Above 5, the largest icon value not above tipo is subtracted. For example, 36 matches 32, giving
// image 1 (question) and remainder 4 (SimNao), while 66 matches 64, giving image 3 with remainder
// 2, which falls to Ok. Values 0 to 5 keep image 0 and use tipo itself as the remainder. Values 6
// to 15 match no icon and keep a remainder of 6 or more, so they also get Ok.
TipoDecodificado DecodificaTipo(int tipo) {
    int indice = 0;
    int resto = tipo;
    if (tipo > 5) {
        static constexpr std::pair<int, int> kIcones[] = {{64, 3}, {48, 2}, {32, 1}, {16, 0}};
        for (const auto& [valor, imagem] : kIcones) {
            if (tipo >= valor) {
                indice = imagem;
                resto = tipo - valor;
                break;
            }
        }
    }
    // Only 1, 3, 4 and 5 are button sets of ours. Remainder 0, 2 and everything else map to the
    // single OK button.
    switch (resto) {
    case 1:
    case 3:
    case 4:
    case 5:
        return {indice, static_cast<ConjuntoBotoes>(resto)};
    default:
        return {indice, ConjuntoBotoes::Ok};
    }
}

void RegistraFrmMensagem() {
    if (!RegistroFormularios::Registrado(kNomeClasse))
        RegistroFormularios::Registra(kNomeClasse, CriaFrmMensagem);
}

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the system close and
// minimise buttons. CriaDesenho must come first, because FormCreate uses the timer it creates.
TFrmMensagem::TFrmMensagem(QWidget* dono)
    : QDialog(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    CriaDesenho();
    FormCreate();
}

TFrmMensagem::~TFrmMensagem() = default;

void TFrmMensagem::CriaDesenho() {
    setObjectName(kNomeClasse);
    setFixedSize(LarguraCliente, AlturaCliente);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, kCorFundo);
    setPalette(paleta);
    setAutoFillBackground(true);

    CriaImagens();
    CriaPainelMensagem();
    CriaFaixaConfirmacao();
    CriaPainelBotoes();

    TmrTempoEspera = new QTimer(this);
    connect(TmrTempoEspera, &QTimer::timeout, this, &TFrmMensagem::TmrTempoEsperaTimer);

    // Key preview: the window sees every key before the focused control.
    installEventFilter(this);
    // findChildren sees only the widgets that exist now, so this runs after every Cria* step. A
    // widget added later would not pass its keys through FormKeyDown.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);
}

// The order matches the images of DecodificaTipo: 0 is critical, 1 is question, and 2 and 3 are
// both information.
void TFrmMensagem::CriaImagens() {
    const auto imagem = [this](QStyle::StandardPixmap figura) {
        return style()->standardIcon(figura, nullptr, this).pixmap(32, 32);
    };
    const QPixmap informacao = imagem(QStyle::SP_MessageBoxInformation);
    ImgLstMensagem = {imagem(QStyle::SP_MessageBoxCritical), imagem(QStyle::SP_MessageBoxQuestion),
                      informacao, informacao};
}

void TFrmMensagem::CriaPainelMensagem() {
    // The icon sits at x 5 and the text box is pushed to the right edge: 494 − 453 leaves 41
    // pixels, enough for the 32-pixel icon.
    Panel1 = NovoPainel(this, QRect(5, 5, 494, 84), Qt::white);

    ImgMensagem = new QLabel(Panel1);
    ImgMensagem->setGeometry(5, 5, 32, 32);
    ImgMensagem->setAlignment(Qt::AlignCenter);

    MmMensagem = new QTextEdit(Panel1);
    MmMensagem->setGeometry(Panel1->width() - 453, 0, 453, Panel1->height());
    MmMensagem->setReadOnly(true);
    MmMensagem->setAcceptRichText(false);
    MmMensagem->setFrameShape(QFrame::NoFrame);
    // With the scroll bar always on, the wrapping width stays the same whether or not the text
    // overflows, so LinhasExibidas counts lines at the width the user sees.
    MmMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MmMensagem->setLineWrapMode(QTextEdit::WidgetWidth);
    MmMensagem->setFont(QFont(QStringLiteral("Arial"), 10));
    MmMensagem->document()->setDocumentMargin(2);
}

void TFrmMensagem::CriaFaixaConfirmacao() {
    // The strip sits at y 93, 4 pixels below the text panel (5 + 84). It stays hidden until
    // FormShow decides what it holds.
    PnlMensagemChkBx = NovoPainel(this, QRect(5, 93, 493, AlturaFaixa), QColor());
    PnlMensagemChkBx->setVisible(false);

    ChkBxConfirmacao = new QCheckBox(PnlMensagemChkBx);
    ChkBxConfirmacao->setGeometry(32, 2, 461, 17);
    connect(ChkBxConfirmacao, &QCheckBox::toggled, this, &TFrmMensagem::ChkBxConfirmacaoClick);

    LblAbrirLocalArquivo = new QLabel(QStringLiteral("Abrir local do arquivo"), PnlMensagemChkBx);
    LblAbrirLocalArquivo->setAlignment(Qt::AlignCenter);
    LblAbrirLocalArquivo->setToolTip(QStringLiteral("Abrir a pasta onde o arquivo foi gravado."));
    LblAbrirLocalArquivo->setCursor(Qt::PointingHandCursor);
    DefineCorTexto(LblAbrirLocalArquivo, Qt::black);
    // Centred on its designed place, wide enough for the caption in this font.
    const int largura = std::max(101, LblAbrirLocalArquivo->sizeHint().width());
    // The label stays centred on x 246.5 (196 + 101/2). A caption that needs 121 pixels starts at
    // 196 + (101 − 121) / 2 = 186.
    LblAbrirLocalArquivo->setGeometry(196 + (101 - largura) / 2, 3, largura, 16);
    LblAbrirLocalArquivo->setVisible(false);
}

void TFrmMensagem::CriaPainelBotoes() {
    PnlBotoes = NovoPainel(this, QRect(0, AlturaCliente - 40, LarguraCliente, 40), kCorFundo);

    Label1 = new QLabel(QStringLiteral("Mensagem:"), PnlBotoes);
    Label1->move(5, 4);
    Label1->adjustSize();

    LblNumeroMensagem = new QLabel(PnlBotoes);
    LblNumeroMensagem->setGeometry(5, 21, 55, 14);
    LblNumeroMensagem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DefineCorTexto(LblNumeroMensagem, kCorMarinho);

    SpdBtnAjuda = NovoBotaoFerramenta(PnlBotoes, QRect(79, 2, 30, 32), DesenhoAjuda(),
                                      QStringLiteral("Ir para página de ajuda"));
    connect(SpdBtnAjuda, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnAjudaClick);
    SpdBtnCopiarMensagem = NovoBotaoFerramenta(PnlBotoes, QRect(108, 5, 30, 30), DesenhoCopiar(),
                                               QStringLiteral("Copiar mensagem"));
    connect(SpdBtnCopiarMensagem, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnCopiarMensagemClick);
    // Sending the message to support has no action of its own.
    SpeedButton1 = NovoBotaoFerramenta(PnlBotoes, QRect(141, 6, 30, 30), DesenhoEmail(),
                                       QStringLiteral("Enviar esta mensagem por e-mail para o suporte"));

    // Each option button answers through BtnOkCancelar_OkClick with itself as the sender, so the
    // tag set by ConfiguraBotoes decides the result. All three start hidden. ConfiguraBotoes fills
    // them from the right, so BtnOpcao3 is always shown.
    const int esquerdas[] = {204, 301, 398};
    QPushButton** botoes[] = {&BtnOpcao1, &BtnOpcao2, &BtnOpcao3};
    for (int i = 0; i < 3; ++i) {
        auto* botao = new QPushButton(PnlBotoes);
        botao->setGeometry(esquerdas[i], 7, 75, 25);
        botao->setVisible(false);
        connect(botao, &QPushButton::clicked, this, [this, botao] { BtnOkCancelar_OkClick(botao); });
        *botoes[i] = botao;
    }
    setTabOrder(BtnOpcao1, BtnOpcao2);
    setTabOrder(BtnOpcao2, BtnOpcao3);
}

void TFrmMensagem::FormCreate() {
    // −1 keeps FormCloseQuery false, so the dialog refuses to close until a button sets a positive
    // code. An interval of 0 means no automatic answer unless Configura sets one.
    Resposta = -1;
    setWindowTitle(QStringLiteral("KORVA"));
    TmrTempoEspera->stop();
    TmrTempoEspera->setInterval(0);
}

// Must run before the dialog is shown, because FormShow reads the check box text and the file path
// stored here. The wait applies only to the single-OK set; a negative wait becomes 0, which leaves
// the timer off.
void TFrmMensagem::Configura(const ParametrosMensagem& parametros) {
    m_parametros = parametros;
    const TipoDecodificado tipo = DecodificaTipo(parametros.tipo);
    ConfiguraBotoes(tipo.conjunto, parametros.legendas, parametros.botaoPadrao);
    if (tipo.conjunto == ConjuntoBotoes::Ok)
        TmrTempoEspera->setInterval(std::max(0, parametros.tempoEsperaMs));
    ImgMensagem->setPixmap(ImgLstMensagem.at(tipo.indiceImagem));
    MmMensagem->setPlainText(TextoMensagemPadrao(parametros.numero) + parametros.texto);
    LblNumeroMensagem->setText(QString::number(parametros.numero));
    ChkBxConfirmacao->setText(parametros.textoConfirmacao);
}

void TFrmMensagem::ConfiguraBotoes(ConjuntoBotoes conjunto, const QStringList& legendas, int botaoPadrao) {
    // Custom captions count only when at least two are given, and only the two-button Ok/Cancelar
    // and Sim/Não sets use them. The & adds a mnemonic: {"Gravar", "Descartar"} shows "&Gravar"
    // answering Ok on BtnOpcao2 and "&Descartar" answering Cancelar on BtnOpcao3.
    const auto legenda = [&legendas](int i, const QString& padrao) {
        return legendas.size() >= 2 ? QStringLiteral("&") + legendas.at(i) : padrao;
    };
    const auto mostra = [](QPushButton* botao, const QString& texto, int codigo) {
        botao->setText(texto);
        DefineTag(botao, codigo);
        botao->setVisible(true);
    };
    const QString ok = QStringLiteral("&Ok");
    const QString cancelar = QStringLiteral("&Cancelar");
    const QString sim = QStringLiteral("&Sim");
    const QString nao = QStringLiteral("&Não");
    // Two-button sets: the second button is the default unless botaoPadrao is 0.
    QPushButton* padraoDeDois = botaoPadrao == 0 ? BtnOpcao2 : BtnOpcao3;
    QPushButton* padrao = nullptr;
    switch (conjunto) {
    case ConjuntoBotoes::Ok:
        mostra(BtnOpcao3, ok, RespostaMensagem::Ok);
        padrao = BtnOpcao3;
        break;
    case ConjuntoBotoes::OkCancelar:
        mostra(BtnOpcao2, legenda(0, ok), RespostaMensagem::Ok);
        mostra(BtnOpcao3, legenda(1, cancelar), RespostaMensagem::Cancelar);
        padrao = padraoDeDois;
        break;
    case ConjuntoBotoes::SimNaoCancelar:
        mostra(BtnOpcao1, sim, RespostaMensagem::Sim);
        mostra(BtnOpcao2, nao, RespostaMensagem::Nao);
        mostra(BtnOpcao3, cancelar, RespostaMensagem::Cancelar);
        // 256 picks the middle button and 512 the right one. Any other non-zero value leaves no
        // default. For the two-button sets, any non-zero value makes the right button the default.
        padrao = botaoPadrao == 0     ? BtnOpcao1
                 : botaoPadrao == 256 ? BtnOpcao2
                 : botaoPadrao == 512 ? BtnOpcao3
                                      : nullptr;
        break;
    case ConjuntoBotoes::SimNao:
        mostra(BtnOpcao2, legenda(0, sim), RespostaMensagem::Sim);
        mostra(BtnOpcao3, legenda(1, nao), RespostaMensagem::Nao);
        padrao = padraoDeDois;
        break;
    case ConjuntoBotoes::RepetirCancelar:
        mostra(BtnOpcao2, QStringLiteral("&Repetir"), RespostaMensagem::Repetir);
        mostra(BtnOpcao3, cancelar, RespostaMensagem::Cancelar);
        padrao = padraoDeDois;
        break;
    }
    // Every button is set, so only the chosen one stays default; with no choice, none is.
    for (QPushButton* botao : BotoesOpcao())
        botao->setDefault(botao == padrao);
}

QList<QPushButton*> TFrmMensagem::BotoesOpcao() const {
    return {BtnOpcao1, BtnOpcao2, BtnOpcao3};
}

QPushButton* TFrmMensagem::BotaoPadrao() const {
    for (QPushButton* botao : BotoesOpcao()) {
        if (botao->isDefault())
            return botao;
    }
    return nullptr;
}

void TFrmMensagem::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only the program's own show runs FormShow.
    if (!evento->spontaneous())
        FormShow();
}

void TFrmMensagem::FormShow() {
    // The strip state is reset on every show, so a second show starts from the same hidden state.
    ChkBxConfirmacao->setVisible(false);
    LblAbrirLocalArquivo->setVisible(false);
    PnlMensagemChkBx->setVisible(false);
    // Where nothing may leave the program (the kiosk) the box offers no way out of it: no help page,
    // no mail to support, no folder, nor the copy that only those would take somewhere.
    const bool saidas = !ShellBloqueado();
    for (QToolButton* botao : {SpdBtnAjuda, SpdBtnCopiarMensagem, SpeedButton1})
        botao->setVisible(saidas);

    // A confirmation text takes the strip, and the file link then stays hidden even when a path
    // was given. Only visible agreeing buttons are locked; ChkBxConfirmacaoClick unlocks them.
    if (!ChkBxConfirmacao->text().isEmpty()) {
        ChkBxConfirmacao->setVisible(true);
        PnlMensagemChkBx->setVisible(true);
        for (QPushButton* botao : BotoesOpcao()) {
            if (!botao->isHidden() && ExigeConfirmacao(botao))
                botao->setEnabled(false);
        }
    } else if (!m_parametros.caminhoArquivo.isEmpty() && saidas) {
        PnlMensagemChkBx->setVisible(true);
        LblAbrirLocalArquivo->setVisible(true);
    }

    if (TmrTempoEspera->interval() > 0)
        TmrTempoEspera->start();

    QApplication::beep();
    // The height is set only after the strip's visibility is known, because AjustaAltura removes
    // the strip's room when it is hidden.
    AjustaAltura();

    if (QPushButton* padrao = BotaoPadrao())
        padrao->setFocus();
    update();
}

int TFrmMensagem::LinhasExibidas() const {
    QTextDocument* documento = MmMensagem->document();
    // Forcing the layout makes each block's lineCount valid. An empty paragraph still counts as
    // one line, so paragraphs wrapping to 3 and 1 lines plus an empty one give 5.
    documento->documentLayout()->documentSize(); // lays the whole text out at the box's width
    int linhas = 0;
    for (QTextBlock bloco = documento->begin(); bloco.isValid(); bloco = bloco.next())
        linhas += std::max(1, bloco.layout()->lineCount());
    return linhas;
}

// Eight displayed lines give (8 − 5) × 16 = 48 extra pixels. With the strip hidden, the height is
// 156 + 48 − 22 = 182, the text panel is 132 tall and the button bar moves to y 142. On a
// 700-pixel-high screen with a 30-pixel title bar, the growth stops at 514.
void TFrmMensagem::AjustaAltura() {
    // Sized from the design every time, so showing the dialog again does not grow it again.
    int aumento = std::max(0, LinhasExibidas() - LinhasSemAumento) * AlturaLinha;
    // Never taller than the screen: the buttons must stay reachable; the text box scrolls.
    if (const QScreen* tela = screen()) {
        const int limite = tela->availableGeometry().height() -
                           style()->pixelMetric(QStyle::PM_TitleBarHeight) - AlturaCliente;
        aumento = std::max(0, std::min(aumento, limite));
    }
    const int reducao = PnlMensagemChkBx->isHidden() ? AlturaFaixa : 0;
    const int altura = AlturaCliente + aumento - reducao;

    setFixedSize(LarguraCliente, altura);
    // Without the strip its room goes away; the text panel keeps its height so that five lines fit.
    Panel1->resize(Panel1->width(), 84 + aumento);
    MmMensagem->resize(MmMensagem->width(), Panel1->height());
    PnlMensagemChkBx->move(PnlMensagemChkBx->x(), 93 + aumento);
    PnlBotoes->move(0, altura - PnlBotoes->height());
    Centraliza();
}

void TFrmMensagem::Centraliza() {
    // On the screen of what it must leave visible, where there is such a thing.
    const QScreen* tela =
        m_parametros.evitar.isEmpty() ? nullptr : QGuiApplication::screenAt(m_parametros.evitar.center());
    // The screen under the centre of the protected area comes first, then the dialog's own screen.
    // With neither, the window stays where it is.
    if (tela == nullptr)
        tela = screen();
    if (tela == nullptr)
        return;
    QRect area(QPoint(0, 0), size());
    area.moveCenter(tela->availableGeometry().center());
    move(ForaDe(area, m_parametros.evitar, tela->availableGeometry()).topLeft());
}

// Strips that the area reaches past, such as a negative width when it overhangs the screen's edge,
// count as area 0. stable_sort keeps the order top, bottom, left, right among equal areas. For
// example, on a 1920×1080 screen with the area at y 400–699, the top strip (1920×400) beats the
// bottom one (1920×380), and the 504×156 box is centred in it.
QRect ForaDe(QRect caixa, const QRect& evitar, const QRect& tela) {
    if (evitar.isEmpty() || !caixa.intersects(evitar))
        return caixa;
    // The strips of the screen around the area, the roomiest first; the box goes in the middle of
    // the first one it fits in, else against the outer edge of the roomiest.
    const QRect faixas[] = {
        QRect(tela.left(), tela.top(), tela.width(), evitar.top() - tela.top()),
        QRect(tela.left(), evitar.bottom() + 1, tela.width(), tela.bottom() - evitar.bottom()),
        QRect(tela.left(), tela.top(), evitar.left() - tela.left(), tela.height()),
        QRect(evitar.right() + 1, tela.top(), tela.right() - evitar.right(), tela.height())};
    std::vector<QRect> ordem(std::begin(faixas), std::end(faixas));
    std::stable_sort(ordem.begin(), ordem.end(), [](const QRect& a, const QRect& b) {
        return qMax(0, a.width()) * qMax(0, a.height()) > qMax(0, b.width()) * qMax(0, b.height());
    });
    for (const QRect& faixa : ordem)
        if (faixa.width() >= caixa.width() && faixa.height() >= caixa.height()) {
            caixa.moveCenter(faixa.center());
            return caixa;
        }
    // No strip holds the box: it is centred across the roomiest strip and pushed against that
    // strip's outer screen edge, so it may still cover part of the area.
    const QRect& maior = ordem.front();
    caixa.moveCenter(maior.center());
    if (maior == faixas[0])
        caixa.moveTop(tela.top());
    else if (maior == faixas[1])
        caixa.moveBottom(tela.bottom());
    else if (maior == faixas[2])
        caixa.moveLeft(tela.left());
    else
        caixa.moveRight(tela.right());
    return caixa;
}

// Reached through eventFilter for every key in the dialog or its children, before they see it.
// Only the single-OK set has BtnOpcao3 answering Ok, so only there does Enter answer from
// anywhere. The key is swallowed even while the button is disabled.
bool TFrmMensagem::FormKeyDown(QKeyEvent* evento) {
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    if (!enter || BtnOpcao3->isHidden() || Tag(BtnOpcao3) != RespostaMensagem::Ok)
        return false;
    // A disabled OK waits for the confirmation box; Enter must not get past it.
    if (BtnOpcao3->isEnabled())
        BtnOkCancelar_OkClick(BtnOpcao3);
    return true;
}

// A positive code means an option button answered. −1 blocks closing from the window manager,
// Escape or reject.
bool TFrmMensagem::FormCloseQuery() const {
    return Resposta > 0;
}

// Without an answer, Escape and other reject paths do nothing. With an answer, the dialog ends
// with that answer rather than the rejected code.
void TFrmMensagem::reject() {
    if (FormCloseQuery())
        done(Resposta);
}

void TFrmMensagem::closeEvent(QCloseEvent* evento) {
    if (!FormCloseQuery()) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TFrmMensagem::keyPressEvent(QKeyEvent* evento) {
    // Escape does nothing, and Enter acts only through the focused button (which takes it before
    // this): the dialog's own default-button handling would answer Yes from the text box.
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TFrmMensagem::eventFilter(QObject* objeto, QEvent* evento) {
    // The key test runs for every watched object. The label's hover and click are emulated because
    // a QLabel has neither; a release counts only inside the label, so dragging off cancels the
    // click.
    if (evento->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(evento)))
        return true;
    if (objeto == LblAbrirLocalArquivo) {
        switch (evento->type()) {
        case QEvent::Enter:
            LblAbrirLocalArquivoMouseEnter();
            break;
        case QEvent::Leave:
            LblAbrirLocalArquivoMouseLeave();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
                LblAbrirLocalArquivo->rect().contains(
                    static_cast<QMouseEvent*>(evento)->position().toPoint()))
                LblAbrirLocalArquivoClick();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmMensagem::BtnOkCancelar_OkClick(QPushButton* Sender) {
    // A ticked box overrides any button's code: even Cancelar then answers Confirmado (10). The
    // timer stops so it cannot answer a second time.
    Resposta = ChkBxConfirmacao->isChecked() ? RespostaMensagem::Confirmado : Tag(Sender);
    TmrTempoEspera->stop();
    done(Resposta);
}

// Connected to toggled, so unticking locks the agreeing buttons again.
void TFrmMensagem::ChkBxConfirmacaoClick() {
    for (QPushButton* botao : BotoesOpcao()) {
        if (ExigeConfirmacao(botao))
            botao->setEnabled(ChkBxConfirmacao->isChecked());
    }
}

// Answers as BtnOpcao3. The timer is only armed for the single-OK set, where that button is OK.
void TFrmMensagem::TmrTempoEsperaTimer() {
    BtnOkCancelar_OkClick(BtnOpcao3);
}

// The INI file beside the program must exist. Its AJUDA key in the PARÂMETROS section overrides
// the configured help address, and message 42 opens base + "/mensagem42.htm".
void TFrmMensagem::SpdBtnAjudaClick() {
    const QString arquivoIni = PastaAplicacao() + QStringLiteral("KORVA_CLIENTE.INI");
    if (!QFileInfo(arquivoIni).isFile()) {
        MostraCaixaMensagem(QStringLiteral("Não foi possível localizar o arquivo KORVA_CLIENTE.INI"),
                            QStringLiteral("KORVA"), IconeCaixa::Informacao);
        return;
    }
    QString base =
        TIniFile(arquivoIni).ReadString(QStringLiteral("PARÂMETROS"), QStringLiteral("AJUDA"), QString());
    if (base.isEmpty())
        base = Configuracao::EnderecoAjuda();
    AbreNoShell(base + QStringLiteral("/mensagem") + Trim(LblNumeroMensagem->text()) +
                QStringLiteral(".htm"));
}

void TFrmMensagem::SpdBtnCopiarMensagemClick() {
    // Copies the whole text shown, including the standard prefix that Configura put before the
    // caller's text.
    QGuiApplication::clipboard()->setText(MmMensagem->toPlainText());
    MostraCaixaMensagem(QStringLiteral("Mensagem copiada para área de transferência."),
                        QGuiApplication::applicationDisplayName(), IconeCaixa::Nenhum);
}

void TFrmMensagem::LblAbrirLocalArquivoClick() {
    AbreNoShell(m_parametros.caminhoArquivo);
}

void TFrmMensagem::LblAbrirLocalArquivoMouseEnter() {
    // On hover the link turns navy and underlined; MouseLeave restores black with no underline.
    DefineCorTexto(LblAbrirLocalArquivo, kCorMarinho);
    QFont fonte = LblAbrirLocalArquivo->font();
    fonte.setUnderline(true);
    LblAbrirLocalArquivo->setFont(fonte);
}

void TFrmMensagem::LblAbrirLocalArquivoMouseLeave() {
    DefineCorTexto(LblAbrirLocalArquivo, Qt::black);
    QFont fonte = LblAbrirLocalArquivo->font();
    fonte.setUnderline(false);
    LblAbrirLocalArquivo->setFont(fonte);
}
