/*
 * Shows one of two texts over the page area: a timed notice, which wins while it lasts, and the
 * out-of-service text, which stays until it is set empty. Each setter stores its text and calls
 * Atualiza. Atualiza picks the text and colours, sizes the widget through Cobre, and shows or
 * hides it. The event filter on the covered widget keeps the size in step.
 */
#include "AvisoCliente.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kEstiloConfirmacao = QStringLiteral("background:#1d6b2f;color:#ffffff;");
const QString kEstiloFalha = QStringLiteral("background:#9c1c1c;color:#ffff00;");

} // namespace

TAvisoCliente::TAvisoCliente(QWidget* paginas) : QWidget(paginas), m_rotulo(new QLabel(this)) {
    setObjectName(QStringLiteral("PnlAvisoCliente"));
    setAttribute(Qt::WA_StyledBackground);
    m_rotulo->setObjectName(QStringLiteral("LblAvisoCliente"));
    m_rotulo->setAlignment(Qt::AlignCenter);
    m_rotulo->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addWidget(m_rotulo);
    m_tempo.setSingleShot(true);
    // When the time is up only the notice goes; Atualiza then falls back to the out-of-service
    // text or hides.
    connect(&m_tempo, &QTimer::timeout, this, [this] {
        m_temporario.clear();
        Atualiza();
    });
    paginas->installEventFilter(this);
    hide();
}

void TAvisoCliente::MostraPorTempo(const QString& texto, int ms, Tipo tipo) {
    m_temporario = texto;
    m_tipoTemporario = tipo;
    // Restarting the timer lets a new notice replace an earlier one with a fresh duration.
    m_tempo.start(ms);
    Atualiza();
}

void TAvisoCliente::DefineForaDeServico(const QString& texto) {
    m_foraDeServico = texto;
    Atualiza();
}

QString TAvisoCliente::Texto() const {
    return isHidden() ? QString() : m_rotulo->text();
}

void TAvisoCliente::Atualiza() {
    const bool temporario = !m_temporario.isEmpty();
    if (!temporario && m_foraDeServico.isEmpty()) {
        hide();
        return;
    }
    m_rotulo->setText(temporario ? m_temporario : m_foraDeServico);
    // The out-of-service text always takes the failure colours; only a notice can be green.
    setStyleSheet(temporario && m_tipoTemporario == Tipo::Confirmacao ? kEstiloConfirmacao : kEstiloFalha);
    Cobre();
    show();
    raise();
}

// Large type for a customer a step away from the screen: a tenth of the page's height per line.
void TAvisoCliente::Cobre() {
    setGeometry(parentWidget()->rect());
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setBold(true);
    fonte.setPixelSize(std::max(24, height() / 10));
    m_rotulo->setFont(fonte);
}

bool TAvisoCliente::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize && isVisible())
        Cobre();
    return QWidget::eventFilter(objeto, evento);
}

void TAvisoCliente::mousePressEvent(QMouseEvent* evento) {
    evento->accept(); // nothing under it may be touched
    // A touch on the out-of-service state is swallowed and changes nothing.
    if (m_temporario.isEmpty())
        return;
    m_tempo.stop();
    m_temporario.clear();
    Atualiza();
}
