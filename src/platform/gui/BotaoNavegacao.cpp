/*
 * Paints a gradient navigation button from the state that AparenciaAtual picks, in this priority:
 * disabled, held down, hot, normal. The enter, leave, hide and enable-change handlers keep
 * m_quente, the hot flag, current, and every setter calls update() so the next paint shows the
 * change. paintEvent raises the face above a shadow margin and lowers it while held down.
 * PintaFundo then draws two shadow layers, the gradient face and a top highlight, and PintaTexto
 * draws the text over an offset shadow in a contrasting colour.
 */
#include "BotaoNavegacao.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Defaults of a button whose colours are never set: a light steel face, a warm hot state
// and an amber selected state.
const QColor kNormalDe(0xF7, 0xF9, 0xFC);
const QColor kNormalAte(0xC9, 0xD3, 0xE0);
const QColor kHotDe(0xFF, 0xF4, 0xD6);
const QColor kHotAte(0xFF, 0xD3, 0x7A);
const QColor kSelecionadoDe(0xFF, 0xD2, 0x8C);
const QColor kSelecionadoAte(0xF2, 0x8C, 0x38);

// This height is kept under the face for its shadow; a held-down face drops into half of it.
constexpr qreal kMargemSombra = 3.0;
// The corner radius is capped here; smaller buttons use a fifth of their shorter side.
constexpr qreal kRaioMaximo = 12.0;
// Padding between the face's edge and the text, horizontal and vertical.
constexpr int kFolgaTextoH = 10;
constexpr int kFolgaTextoV = 6;

// A greyed, lighter version of a colour for the disabled look.
QColor Apagada(const QColor& cor) {
    const int cinza = qGray(cor.rgb());
    // The grey moves two fifths of the way to white: grey 100 gives 100 + 155*2/5 = 162.
    const int claro = cinza + (255 - cinza) * 2 / 5;
    return QColor(claro, claro, claro, cor.alpha());
}

QPainterPath Arredondado(const QRectF& area) {
    // Example: a 200x40 area gets radius min(12, 40/5) = 8, while a 200x100 area is capped at 12.
    const qreal raio = std::min(kRaioMaximo, std::min(area.width(), area.height()) / 5.0);
    QPainterPath caminho;
    caminho.addRoundedRect(area, raio, raio);
    return caminho;
}

} // namespace

// The resolved state for one paint, built fresh by AparenciaAtual each time.
struct TJvNavPanelButton::Aparencia {
    Gradiente fundo;
    QFont fonte;
    QColor texto;
    bool pressionado = false;
};

TJvNavPanelButton::TJvNavPanelButton(QWidget* parent)
    : QAbstractButton(parent), m_hotTrackFont(font()), m_corFonte(Qt::black),
      m_corFonteHot(Qt::black), m_normal{kNormalDe, kNormalAte}, m_hot{kHotDe, kHotAte},
      m_selecionado{kSelecionadoDe, kSelecionadoAte} {
    // A graphic button of the platform: never focused, so no focus mark and no key handling.
    setFocusPolicy(Qt::NoFocus);
    // Hover makes Qt repaint the button as the pointer enters and leaves.
    setAttribute(Qt::WA_Hover);
}

TJvNavPanelButton::~TJvNavPanelButton() = default;

void TJvNavPanelButton::SetHotTrackFont(const QFont& fonte) {
    m_hotTrackFont = fonte;
    // From here on, font changes on the widget no longer overwrite the hot-track font.
    m_hotTrackSegueFonte = false;
    update();
}

void TJvNavPanelButton::SetFontColor(const QColor& cor) {
    DefineCor(m_corFonte, cor);
}

void TJvNavPanelButton::SetHotTrackFontColor(const QColor& cor) {
    DefineCor(m_corFonteHot, cor);
}

void TJvNavPanelButton::SetAlignment(Qt::Alignment alinhamento) {
    m_alinhamento = alinhamento;
    update();
}

void TJvNavPanelButton::DefineCor(QColor& campo, const QColor& cor) {
    campo = cor;
    update();
}

QSize TJvNavPanelButton::sizeHint() const {
    const QFontMetrics medidas(font());
    const QSize texto = medidas.size(Qt::TextSingleLine, text());
    // This leaves room for four paddings across and six down, never below 120x48. Example: a
    // 100x16 text gives 140x52.
    return {std::max(120, texto.width() + 4 * kFolgaTextoH), std::max(48, texto.height() + 6 * kFolgaTextoV)};
}

void TJvNavPanelButton::enterEvent(QEnterEvent* evento) {
    // A disabled button never becomes hot.
    m_quente = isEnabled();
    update();
    QAbstractButton::enterEvent(evento);
}

void TJvNavPanelButton::leaveEvent(QEvent* evento) {
    m_quente = false;
    update();
    QAbstractButton::leaveEvent(evento);
}

// A page change hides the button under the finger; it must not come back still lit.
void TJvNavPanelButton::hideEvent(QHideEvent* evento) {
    m_quente = false;
    QAbstractButton::hideEvent(evento);
}

void TJvNavPanelButton::changeEvent(QEvent* evento) {
    if (evento->type() == QEvent::FontChange && m_hotTrackSegueFonte)
        m_hotTrackFont = font();
    if (evento->type() == QEvent::EnabledChange && !isEnabled())
        m_quente = false;
    QAbstractButton::changeEvent(evento);
}

TJvNavPanelButton::Aparencia TJvNavPanelButton::AparenciaAtual() const {
    // Disabled wins over every other state: greyed normal colours, the widget font and grey text.
    if (!isEnabled())
        return {{Apagada(m_normal.de), Apagada(m_normal.ate)}, font(), QColor(0x80, 0x80, 0x80), false};
    const QFont& fonte = m_quente ? m_hotTrackFont : font();
    const QColor& texto = m_quente ? m_corFonteHot : m_corFonte;
    // Held down shows the selected colours but keeps the hot or normal font and text colour.
    if (isDown())
        return {m_selecionado, fonte, texto, true};
    return {m_quente ? m_hot : m_normal, fonte, texto, false};
}

void TJvNavPanelButton::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    const Aparencia aparencia = AparenciaAtual();
    // A one-pixel border on each side, plus the shadow margin at the bottom.
    QRectF area = QRectF(rect()).adjusted(1, 1, -1, -kMargemSombra - 1);
    // Held down, the face sinks onto its shadow.
    if (aparencia.pressionado)
        area.translate(0, kMargemSombra / 2);
    PintaFundo(pintor, area, aparencia);
    PintaTexto(pintor, area.toRect(), aparencia);
}

void TJvNavPanelButton::PintaFundo(QPainter& pintor, const QRectF& area, const Aparencia& aparencia) const {
    pintor.setPen(Qt::NoPen);
    // Two translucent layers, the deeper one at the full offset, make a soft shadow; held down,
    // both sit closer.
    const qreal sombra = aparencia.pressionado ? kMargemSombra / 2 : kMargemSombra;
    pintor.setBrush(QColor(0, 0, 0, 30));
    pintor.drawPath(Arredondado(area.translated(0, sombra)));
    pintor.setBrush(QColor(0, 0, 0, 40));
    pintor.drawPath(Arredondado(area.translated(0, sombra / 2)));

    QLinearGradient face(area.topLeft(), area.bottomLeft());
    face.setColorAt(0, aparencia.fundo.de);
    face.setColorAt(1, aparencia.fundo.ate);
    pintor.setBrush(face);
    // The outline is a darker shade of the bottom colour.
    pintor.setPen(QPen(aparencia.fundo.ate.darker(140), 1));
    pintor.drawPath(Arredondado(area));

    // A faint light edge along the top gives the face some depth.
    QLinearGradient brilho(area.topLeft(), area.bottomLeft());
    brilho.setColorAt(0, QColor(255, 255, 255, 110));
    // The highlight fades out over the top 35% of the height.
    brilho.setColorAt(0.35, QColor(255, 255, 255, 0));
    pintor.setBrush(Qt::NoBrush);
    pintor.setPen(QPen(QBrush(brilho), 1));
    pintor.drawPath(Arredondado(area.adjusted(1, 1, -1, -1)));
}

void TJvNavPanelButton::PintaTexto(QPainter& pintor, const QRect& area, const Aparencia& aparencia) const {
    const QRect caixa = area.adjusted(kFolgaTextoH, kFolgaTextoV, -kFolgaTextoH, -kFolgaTextoV);
    // The alignment comes from SetAlignment, with word wrap for long captions.
    const int flags = int(m_alinhamento) | Qt::TextWordWrap;
    pintor.setFont(aparencia.fonte);
    // The clip keeps wrapped text inside the face.
    pintor.setClipRect(area);
    // The shadow contrasts with the text: dark under light text, light under dark text.
    if (isEnabled()) {
        // A lightness above 128 counts as light text.
        const bool textoClaro = aparencia.texto.lightness() > 128;
        pintor.setPen(textoClaro ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 110));
        pintor.drawText(caixa.translated(1, 1), flags, text());
    }
    pintor.setPen(aparencia.texto);
    pintor.drawText(caixa, flags, text());
}
