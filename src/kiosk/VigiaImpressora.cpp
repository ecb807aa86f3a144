/*
 * Follows two things for the printer: its state, asked on every tick through Confirma, and a list
 * of print jobs. AcompanhaTrabalho only queues the print. IdentificaTrabalhos runs on the next
 * event-loop turn and on each tick, and matches queued prints to jobs in the queue.
 * VerificaTrabalhos then drops jobs that left the queue and logs, once, those still there after
 * the configured time.
 */
#include "VigiaImpressora.h"

#include "platform/Configuracoes.h"
#include "platform/report/EstadoImpressora.h"
#include "services/untLib_Funcoes.h"

#include <algorithm>

namespace {

void Log(const QString& texto) {
    GravaLog(texto, QStringLiteral("S"));
}

} // namespace

TVigiaImpressora::TVigiaImpressora(QObject* pai) : QObject(pai) {
    m_timer.setInterval(kIntervaloMs);
    connect(&m_timer, &QTimer::timeout, this, &TVigiaImpressora::Verifica);
}

void TVigiaImpressora::Inicia(const QString& impressoraDoModelo) {
    m_impressoraDoModelo = impressoraDoModelo;
    Confirma();
    m_timer.start();
}

bool TVigiaImpressora::Confirma() {
    const TEstadoImpressora estado = ConsultaEstadoImpressora(m_impressoraDoModelo);
    m_impressora = estado.Nome;
    const bool pode = estado.PodeImprimir();
    // No change means nothing is logged or emitted. The empty optional makes the first answer
    // always count as a change, so EstadoMudou is emitted for it, good or bad.
    if (m_podeImprimir == pode)
        return pode;
    // The first answer is logged only when it is bad; later ones at every change.
    if (!pode)
        Log(QStringLiteral("Impressora indisponível: ") + estado.Descricao());
    else if (m_podeImprimir.has_value())
        Log(QStringLiteral("Impressora disponível novamente: ") + estado.Descricao());
    m_podeImprimir = pode;
    emit EstadoMudou(pode);
    return pode;
}

void TVigiaImpressora::AcompanhaTrabalho(const QString& descricao, const QDateTime& inicio) {
    const QString impressora =
        m_impressora.isEmpty() ? ConsultaEstadoImpressora(m_impressoraDoModelo).Nome : m_impressora;
    if (impressora.isEmpty())
        return;
    // Only the first queued print schedules the search, so several prints before the next turn
    // share one pass.
    if (m_pendentes.isEmpty())
        QTimer::singleShot(0, this, &TVigiaImpressora::IdentificaTrabalhos);
    m_pendentes << TPendente{impressora, descricao, inicio};
}

// Each print's job is the oldest of ours created since that print started that no earlier print
// took; none: it has printed already.
void TVigiaImpressora::IdentificaTrabalhos() {
    QString impressoraConsultada;
    QList<TTrabalhoImpressao> ativos;
    for (const TPendente& p : std::as_const(m_pendentes)) {
        // The queue is asked again only when the printer differs from the previous entry's.
        if (p.Impressora != impressoraConsultada) {
            impressoraConsultada = p.Impressora;
            ativos = TrabalhosAtivos(p.Impressora); // the newest first
        }
        // The start's milliseconds are dropped, so a print begun at 10:00:05.700 still takes a job
        // created at 10:00:05.
        const QDateTime desde = p.Inicio.addMSecs(-p.Inicio.time().msec());
        // The list is newest first, so the reverse walk goes oldest first.
        for (auto t = ativos.crbegin(); t != ativos.crend(); ++t) {
            const bool tomado = std::any_of(m_trabalhos.cbegin(), m_trabalhos.cend(),
                                            [&](const TAcompanhado& a) { return a.Id == t->Id; });
            if (tomado || t->Criado < desde)
                continue;
            m_trabalhos << TAcompanhado{t->Id, p.Impressora, p.Descricao, t->Criado};
            break;
        }
    }
    m_pendentes.clear();
}

void TVigiaImpressora::Verifica() {
    Confirma();
    IdentificaTrabalhos();
    VerificaTrabalhos();
}

void TVigiaImpressora::VerificaTrabalhos() {
    if (m_trabalhos.isEmpty())
        return;
    const QDateTime agora = QDateTime::currentDateTime();
    const qint64 limite = Configuracao::SegundosTrabalhoParado();
    QList<TAcompanhado> restantes;
    QString impressoraConsultada;
    QList<TTrabalhoImpressao> ativos;
    for (const TAcompanhado& a : m_trabalhos) {
        if (a.Impressora != impressoraConsultada) {
            impressoraConsultada = a.Impressora;
            ativos = TrabalhosAtivos(a.Impressora);
        }
        const auto it =
            std::find_if(ativos.cbegin(), ativos.cend(), [&a](const auto& t) { return t.Id == a.Id; });
        if (it == ativos.cend())
            continue; // printed (or cancelled by someone who saw it)
        const qint64 espera = a.Criado.secsTo(agora);
        // With a limit of 60 s, a job created 45 s ago is kept for the next tick. One at 75 s is
        // logged and, being left out of restantes, never logged again.
        if (espera < limite) {
            restantes << a;
            continue;
        }
        Log(QStringLiteral("%1 não saiu da impressora \"%2\": trabalho %3 %4 há %5 s")
                .arg(a.Descricao, a.Impressora)
                .arg(a.Id)
                .arg(it->Estado)
                .arg(espera));
    }
    m_trabalhos = restantes;
}
