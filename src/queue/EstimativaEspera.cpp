#include "EstimativaEspera.h"

#include <algorithm>
#include <cmath>

namespace {

struct TSoma {
    double total = 0;
    int n = 0;
    double Media() const { return n > 0 ? total / n : 0; }
};

} // namespace

TTemposAtendimento::TTemposAtendimento(const std::vector<TAtendimentoFeito>& feitos, int agora) {
    std::map<QString, TSoma> hora;
    std::map<QString, TSoma> dia;
    TSoma geral;
    for (const TAtendimentoFeito& f : feitos) {
        if (f.fim < f.inicio || f.fim > agora)
            continue;
        const double d = f.fim - f.inicio;
        dia[f.sigla].total += d;
        ++dia[f.sigla].n;
        geral.total += d;
        ++geral.n;
        if (f.fim >= agora - kJanelaS) {
            hora[f.sigla].total += d;
            ++hora[f.sigla].n;
        }
    }
    for (const auto& [sigla, s] : hora)
        if (s.n >= kMinimoAmostras)
            m_hora[sigla] = s.Media();
    for (const auto& [sigla, s] : dia)
        if (s.n >= kMinimoAmostras)
            m_dia[sigla] = s.Media();
    if (geral.n >= kMinimoAmostras)
        m_geral = geral.Media();
}

double TTemposAtendimento::Medio(const QString& sigla) const {
    if (const auto h = m_hora.find(sigla); h != m_hora.end())
        return h->second;
    if (const auto d = m_dia.find(sigla); d != m_dia.end())
        return d->second;
    return m_geral > 0 ? m_geral : kPadraoS;
}

TEstimativa EstimaEspera(const TTemposAtendimento& tempos, const std::vector<QString>& siglasAFrente,
                         const std::vector<TTerminalAgora>& terminais, int agora) {
    TEstimativa e;
    if (terminais.empty())
        return e;
    std::vector<double> livre;
    livre.reserve(terminais.size());
    for (const TTerminalAgora& t : terminais) {
        if (!t.ocupado) {
            livre.push_back(0);
            continue;
        }
        const double medio = tempos.Medio(t.sigla);
        livre.push_back(t.emAtendimento ? std::max(medio - (agora - t.desde), medio / 4) : medio);
    }
    for (const QString& sigla : siglasAFrente) {
        auto primeiro = std::min_element(livre.begin(), livre.end());
        *primeiro += tempos.Medio(sigla);
    }
    e.segundos = static_cast<int>(std::lround(*std::min_element(livre.begin(), livre.end())));
    e.calculando = !tempos.TemHistorico();
    return e;
}

int EstimativaIngenua(int aFrente, double medioS, int terminais) {
    return terminais > 0 ? static_cast<int>(std::lround(aFrente * medioS / terminais)) : 0;
}

QString TextoEspera(const TEstimativa& estimativa) {
    if (estimativa.calculando)
        return QStringLiteral("calculando…");
    const int minutos = static_cast<int>(std::lround(estimativa.segundos / 60.0));
    if (minutos < 1)
        return QStringLiteral("menos de 1 min");
    if (minutos < 60)
        return QStringLiteral("cerca de %1 min").arg(minutos);
    const int arredondado = (minutos + 2) / 5 * 5; // long waits in steps of 5 minutes
    return arredondado % 60 == 0 ? QStringLiteral("cerca de %1 h").arg(arredondado / 60)
                                 : QStringLiteral("cerca de %1 h %2 min").arg(arredondado / 60).arg(arredondado % 60);
}
