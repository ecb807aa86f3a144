/*
 * Asks CUPS about one print queue and about the user's unfinished jobs on it, and turns the
 * answers into TEstadoImpressora and TTrabalhoImpressao values. The template's printer name is
 * first checked against the default-printer spellings. The state comes from the destination's
 * options, and printer-state-reasons are filtered through MotivoImpedeImpressao so only blocking
 * reasons are kept. CUPS allocations are released by scope guards.
 */
#include "EstadoImpressora.h"

#include <QScopeGuard>
#include <algorithm>
#include <cups/cups.h>

namespace {

// Reasons without a severity suffix that CUPS sets while it works normally.
const QStringList kMotivosDeTrabalho = {
    QStringLiteral("none"),
    QStringLiteral("connecting-to-device"),
    QStringLiteral("cups-waiting-for-job-completed"),
    QStringLiteral("cups-remote-pending"),
    QStringLiteral("cups-remote-pending-held"),
};

QString OpcaoDoDestino(const cups_dest_t& destino, const char* nome) {
    return QString::fromUtf8(cupsGetOption(nome, destino.num_options, destino.options));
}

QString EstadoDoTrabalho(ipp_jstate_t estado) {
    switch (estado) {
    case IPP_JSTATE_PENDING:
        return QStringLiteral("pendente");
    case IPP_JSTATE_HELD:
        return QStringLiteral("retido");
    case IPP_JSTATE_PROCESSING:
        return QStringLiteral("imprimindo");
    default:
        return QStringLiteral("parado");
    }
}

} // namespace

bool EhImpressoraPadrao(const QString& nome) {
    // After trimming, blank, "Default" or "Padrão" in any letter case all mean the system default.
    const QString escolhida = nome.trimmed();
    return escolhida.isEmpty() || escolhida.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0 ||
           escolhida.compare(QStringLiteral("Padrão"), Qt::CaseInsensitive) == 0;
}

bool MotivoImpedeImpressao(const QString& motivo) {
    // Order matters: "offline-report" blocks even though other -report reasons do not. For
    // example, "media-empty-error" and any unlisted bare keyword give true, while
    // "toner-low-warning" and "none" give false.
    if (motivo == QLatin1String("paused") || motivo == QLatin1String("offline-report"))
        return true;
    if (motivo.endsWith(QLatin1String("-warning")) || motivo.endsWith(QLatin1String("-report")))
        return false;
    return !kMotivosDeTrabalho.contains(motivo);
}

bool TEstadoImpressora::PodeImprimir() const {
    return Existe && Habilitada && AceitaTrabalhos && Motivos.isEmpty();
}

QString TEstadoImpressora::Descricao() const {
    if (!Existe)
        return Nome.isEmpty() ? QStringLiteral("nenhuma impressora padrão instalada")
                              : QStringLiteral("impressora \"%1\" não instalada").arg(Nome);
    // For example, a stopped queue with media-empty-error reads: impressora "X": parada,
    // media-empty-error.
    QStringList problemas;
    if (!Habilitada)
        problemas << QStringLiteral("parada");
    if (!AceitaTrabalhos)
        problemas << QStringLiteral("recusando trabalhos");
    problemas << Motivos;
    return QStringLiteral("impressora \"%1\": %2")
        .arg(Nome, problemas.isEmpty() ? QStringLiteral("pronta") : problemas.join(QStringLiteral(", ")));
}

TEstadoImpressora ConsultaEstadoImpressora(const QString& impressoraDoModelo) {
    TEstadoImpressora estado;
    const bool padrao = EhImpressoraPadrao(impressoraDoModelo);
    if (!padrao)
        estado.Nome = impressoraDoModelo.trimmed();
    const QByteArray nome = estado.Nome.toUtf8();
    // A null name makes libcups resolve the default destination itself.
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, padrao ? nullptr : nome.constData(), nullptr);
    if (destino == nullptr) {
        // A default printer that is named (PRINTER, LPDEST, lpoptions) but gone: say which.
        if (padrao)
            estado.Nome = QString::fromUtf8(cupsGetDefault2(CUPS_HTTP_DEFAULT));
        return estado;
    }
    const auto libera = qScopeGuard([destino] { cupsFreeDests(1, destino); });
    estado.Nome = QString::fromUtf8(destino->name);
    estado.Existe = true;
    // In IPP, printer-state 3 is idle, 4 processing and 5 stopped; a missing option reads as
    // empty, so it counts as enabled.
    estado.Habilitada = OpcaoDoDestino(*destino, "printer-state") != QLatin1String("5"); // 5: stopped
    estado.AceitaTrabalhos = OpcaoDoDestino(*destino, "printer-is-accepting-jobs") == QLatin1String("true");
    // Reasons are comma-separated keywords; each one is trimmed before it is tested and stored.
    for (const QString& motivo :
         OpcaoDoDestino(*destino, "printer-state-reasons").split(u',', Qt::SkipEmptyParts)) {
        if (MotivoImpedeImpressao(motivo.trimmed()))
            estado.Motivos << motivo.trimmed();
    }
    return estado;
}

QList<TTrabalhoImpressao> TrabalhosAtivos(const QString& impressora) {
    cups_job_t* trabalhos = nullptr;
    // The 1 asks for this user's jobs only, and CUPS_WHICHJOBS_ACTIVE leaves out completed,
    // cancelled and aborted jobs.
    const int quantos = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabalhos, impressora.toUtf8().constData(), 1,
                                     CUPS_WHICHJOBS_ACTIVE);
    if (quantos <= 0)
        return {};
    const auto libera = qScopeGuard([&] { cupsFreeJobs(quantos, trabalhos); });
    QList<TTrabalhoImpressao> ativos;
    for (int i = 0; i < quantos; ++i) {
        const cups_job_t& t = trabalhos[i];
        ativos << TTrabalhoImpressao{.Id = t.id,
                                     .Impressora = QString::fromUtf8(t.dest),
                                     .Titulo = QString::fromUtf8(t.title),
                                     .Criado = QDateTime::fromSecsSinceEpoch(t.creation_time),
                                     .Estado = EstadoDoTrabalho(t.state)};
    }
    // Sorted by descending job id.
    std::sort(ativos.begin(), ativos.end(), [](const auto& a, const auto& b) { return a.Id > b.Id; });
    return ativos;
}
