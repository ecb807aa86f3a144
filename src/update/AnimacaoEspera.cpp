/*
 * A ring busy indicator. A timer owned by the widget steps a counter through 0 to 11 every 80 ms
 * and requests a repaint. paintEvent then draws twelve dots on a circle, lighting the dot at that
 * step and fading the ones behind it. DefineAnimado starts or stops the timer, and Animado reads
 * its state, which switches the drawing to an even, dim ring.
 */
#include "AnimacaoEspera.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int kPontos = 12;
constexpr int kIntervaloMs = 80;
const QColor kCorPonto(0, 97, 193);
} // namespace

TAnimacaoEspera::TAnimacaoEspera(QWidget* pai) : QWidget(pai), m_relogio(new QTimer(this)) {
    m_relogio->setInterval(kIntervaloMs);
    connect(m_relogio, &QTimer::timeout, this, [this] {
        // Wraps so that after step 11 the head returns to dot 0.
        m_passo = (m_passo + 1) % kPontos;
        update();
    });
}

TAnimacaoEspera::~TAnimacaoEspera() = default;

void TAnimacaoEspera::DefineAnimado(bool animado) {
    if (animado)
        m_relogio->start();
    else
        m_relogio->stop();
    // Repaints at once, so stopping the widget also shows the dim resting ring before the next
    // timer tick.
    update();
}

bool TAnimacaoEspera::Animado() const {
    return m_relogio->isActive();
}

void TAnimacaoEspera::paintEvent(QPaintEvent* /*evento*/) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    const QPointF centro = QRectF(rect()).center();
    // The 8-pixel margin leaves room for the head's 5-pixel radius, so no dot is clipped at the
    // widget's edge.
    const double raio = qMin(width(), height()) / 2.0 - 8;
    for (int i = 0; i < kPontos; ++i) {
        // The head is the brightest dot; the ones behind it fade out.
        const int atraso = (m_passo - i + kPontos) % kPontos;
        QColor cor = kCorPonto;
        // With m_passo at 3, dot 3 has delay 0 and alpha 1.0, dot 2 has 0.93, and dot 4, with
        // delay 11, has 0.23.
        cor.setAlphaF(Animado() ? 1.0 - 0.07 * atraso : 0.35);
        pintor.setBrush(cor);
        // Subtracting a quarter turn puts dot 0 at the top. Because screen y grows downward,
        // rising indices run clockwise.
        const double angulo = 2 * M_PI * i / kPontos - M_PI / 2;
        const QPointF ponto = centro + QPointF(std::cos(angulo), std::sin(angulo)) * raio;
        const double tamanho = 3.5 + (Animado() && atraso == 0 ? 1.5 : 0);
        pintor.drawEllipse(ponto, tamanho, tamanho);
    }
}
