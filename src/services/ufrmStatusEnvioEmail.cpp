/*
 * Builds the fixed-size status window shown while an e-mail is sent, and makes it creatable by
 * class name through the form registry. A namespace-scope registrar object and
 * RegistraFrmStatusEnvioEmail both register the same factory. The latter registers only when the
 * name is still unknown. The constructor lays out a colored band with a drawn envelope and a
 * title, then the recipient and subject lines, a divider and a word-wrapped status label. Callers
 * write into the public labels, and MostraErro switches the title and the status color for a
 * failure.
 */
#include "ufrmStatusEnvioEmail.h"

#include "platform/gui/RegistroFormularios.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The name under which the registry knows the window. CriaDesenho also sets it as the window's
// object name.
const QString kNomeClasseStatus = QStringLiteral("TFrmStatusEnvioEmail");
const QColor kCorFaixa(80, 150, 186);
constexpr int kLargura = 440;
constexpr int kAltura = 190;

// Factory handed to the registry. It is called with the owner and returns the new window as a
// plain QWidget.
QWidget* CriaFrmStatusEnvioEmail(QWidget* dono) {
    return new TFrmStatusEnvioEmail(dono);
}

// A namespace-scope object, so it is built during static initialization.
// RegistraFrmStatusEnvioEmail registers the same factory for the case where this object is not
// run.
const RegistroAutomatico kRegistroStatus(kNomeClasseStatus, CriaFrmStatusEnvioEmail);

// An envelope drawn in white, for the window's band.
QPixmap DesenhoEnvelope() {
    // The size matches the icon label's 32 by 24 geometry in CriaDesenho. It is filled transparent
    // first so only the white strokes show over the band's color.
    QPixmap desenho(32, 24);
    desenho.fill(Qt::transparent);
    QPainter pintor(&desenho);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(Qt::white, 2));
    // The outline is inset by 2 pixels so the 2-pixel pen is not clipped at the pixmap's edges.
    // The flap path then runs from near the top corners down to the middle point 16,14.
    pintor.drawRoundedRect(QRectF(2, 2, 28, 20), 2, 2);
    QPainterPath aba;
    aba.moveTo(3, 4);
    aba.lineTo(16, 14);
    aba.lineTo(29, 4);
    pintor.drawPath(aba);
    return desenho;
}

QLabel* NovoRotulo(QWidget* pai, const QString& texto, const QRect& geometria) {
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setGeometry(geometria);
    rotulo->setTextFormat(Qt::PlainText); // server replies and addresses are never markup
    return rotulo;
}

// A one-line static text that ends in "..." when it does not fit.
class TTextoEstatico final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Paints the text itself instead of using QLabel's painting, so it can elide. elidedText cuts
    // the string to the label's width and appends an ellipsis, while text() keeps the whole
    // string. The pen takes the palette's WindowText role, so DefineCor colors these labels too.
    void paintEvent(QPaintEvent*) override {
        QPainter pintor(this);
        pintor.setPen(palette().color(QPalette::WindowText));
        pintor.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                        fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// Each static text gets its member's name as object name, then the same plain-text format as the
// other labels.
QLabel* NovoTextoEstatico(QWidget* pai, const char* nome, const QRect& geometria) {
    auto* texto = new TTextoEstatico(pai);
    texto->setObjectName(QString::fromLatin1(nome));
    texto->setGeometry(geometria);
    texto->setTextFormat(Qt::PlainText);
    return texto;
}

// Changes only the WindowText role, on a copy of the widget's palette that is then set back, so
// every other color stays. The status label uses it for navy by default and dark red on error.
void DefineCor(QWidget* componente, const QColor& cor) {
    QPalette paleta = componente->palette();
    paleta.setColor(QPalette::WindowText, cor);
    componente->setPalette(paleta);
}

} // namespace

// Checking Registrado first means repeated calls, or a call after the static registrar ran,
// register the factory only once.
void RegistraFrmStatusEnvioEmail() {
    if (!RegistroFormularios::Registrado(kNomeClasseStatus))
        RegistroFormularios::Registra(kNomeClasseStatus, CriaFrmStatusEnvioEmail);
}

// Qt::Dialog makes it a separate top-level window even with an owner. CustomizeWindowHint with
// only WindowTitleHint asks for a title bar without the system buttons.
TFrmStatusEnvioEmail::TFrmStatusEnvioEmail(QWidget* dono)
    : QWidget(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    CriaDesenho();
}

TFrmStatusEnvioEmail::~TFrmStatusEnvioEmail() = default;

void TFrmStatusEnvioEmail::CriaDesenho() {
    setObjectName(kNomeClasseStatus);
    setWindowTitle(QStringLiteral("KORVA - Envio de e-mail"));
    // Fixed at 440 by 190. Most child geometries below are computed from kLargura and kAltura, so
    // they follow a change to these constants.
    setFixedSize(kLargura, kAltura);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    // Without autoFillBackground, the white Window color set in the palette would not be painted.
    setAutoFillBackground(true);

    // The band is 40 pixels tall across the full width. Its WindowText is white, so the title
    // label, a child of the band, draws white text.
    auto* faixa = new QFrame(this);
    faixa->setGeometry(0, 0, kLargura, 40);
    QPalette corFaixa = faixa->palette();
    corFaixa.setColor(QPalette::Window, kCorFaixa);
    corFaixa.setColor(QPalette::WindowText, Qt::white);
    faixa->setPalette(corFaixa);
    faixa->setAutoFillBackground(true);
    auto* icone = new QLabel(faixa);
    icone->setPixmap(DesenhoEnvelope());
    icone->setGeometry(10, 8, 32, 24);
    // The title is kept in m_titulo because MostraErro replaces its text.
    m_titulo = NovoRotulo(faixa, QStringLiteral("Enviando e-mail"), QRect(52, 0, kLargura - 60, 40));
    m_titulo->setFont(QFont(QStringLiteral("Tahoma"), 11, QFont::Bold));

    const QFont negrito(QStringLiteral("Tahoma"), 8, QFont::Bold);
    NovoRotulo(this, QStringLiteral("Para:"), QRect(12, 50, 60, 18))->setFont(negrito);
    // Values start at x=76, after the 60-pixel captions placed at x=12, and end 12 pixels before
    // the right edge: 76 + (440 - 88) = 428.
    StcTxtDestinatario = NovoTextoEstatico(this, "StcTxtDestinatario", QRect(76, 50, kLargura - 88, 18));
    NovoRotulo(this, QStringLiteral("Assunto:"), QRect(12, 72, 60, 18))->setFont(negrito);
    StcTxtAssunto = NovoTextoEstatico(this, "StcTxtAssunto", QRect(76, 72, kLargura - 88, 18));

    auto* linha = new QFrame(this);
    linha->setGeometry(12, 98, kLargura - 24, 1);
    linha->setFrameShape(QFrame::HLine);
    linha->setStyleSheet(QStringLiteral("color: #c8d8e4"));

    // The status area takes the remaining height, from y=106 to 106 + (190 - 114) = 182, which
    // leaves 8 pixels above the bottom.
    LblStatus = NovoRotulo(this, QString(), QRect(12, 106, kLargura - 24, kAltura - 114));
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setWordWrap(true);
    LblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DefineCor(LblStatus, QColor(0, 0, 128));
}

// Only the title text and the status color change. The error text replaces whatever progress text
// the status label held.
void TFrmStatusEnvioEmail::MostraErro(const QString& mensagem) {
    m_titulo->setText(QStringLiteral("Falha no envio do e-mail"));
    DefineCor(LblStatus, QColor(170, 0, 0));
    LblStatus->setText(mensagem);
}
