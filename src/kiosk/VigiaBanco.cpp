/*
 * Availability is the timer's state. Perdeu logs and starts the timer only while it is stopped,
 * and each tick runs the probe. The first probe that does not throw stops the timer, logs and
 * emits true.
 */
#include "VigiaBanco.h"

#include "platform/Excecoes.h"
#include "services/untLib_Funcoes.h"

TVigiaBanco::TVigiaBanco(std::function<void()> sonda, QObject* pai)
    : QObject(pai), m_sonda(std::move(sonda)) {
    m_timer.setInterval(kIntervaloMs);
    connect(&m_timer, &QTimer::timeout, this, &TVigiaBanco::Tenta);
}

void TVigiaBanco::Perdeu(const QString& detalhes) {
    if (!Disponivel())
        return;
    GravaLog(QStringLiteral("Banco de dados indisponível: ") + UmaLinha(detalhes), QStringLiteral("S"));
    m_timer.start();
    emit EstadoMudou(false);
}

void TVigiaBanco::Tenta() {
    try {
        m_sonda();
    } catch (const std::exception&) {
        return; // still away: said once already
    }
    m_timer.stop();
    GravaLog(QStringLiteral("Banco de dados disponível novamente"), QStringLiteral("S"));
    emit EstadoMudou(true);
}
