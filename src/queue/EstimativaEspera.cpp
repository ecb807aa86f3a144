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

std::map<int, TEstimativa> ReproduzChamadas(const std::vector<TSenhaEmEspera>& aguardando,
                                            const std::vector<TTerminalFila>& terminais,
                                            const std::vector<TTerminalAgora>& agora, int contador,
                                            int relacao, const TTemposAtendimento& tempos, int instante) {
    std::vector<double> livre;
    livre.reserve(agora.size());
    for (const TTerminalAgora& t : agora) {
        if (!t.ocupado) {
            livre.push_back(0);
            continue;
        }
        const double medio = tempos.Medio(t.sigla);
        livre.push_back(t.emAtendimento ? std::max(medio - (instante - t.desde), medio / 4) : medio);
    }
    std::vector<bool> ativo(terminais.size(), true);
    std::vector<TSenhaEmEspera> restantes = aguardando;
    std::map<int, TEstimativa> chamadas;
    while (!restantes.empty()) {
        size_t proximo = terminais.size();
        for (size_t t = 0; t < terminais.size(); ++t)
            if (ativo[t] && (proximo == terminais.size() || livre[t] < livre[proximo]))
                proximo = t;
        if (proximo == terminais.size())
            break; // what is left, no terminal calls
        const std::vector<int> ordem = OrdemDoTerminal(restantes, terminais[proximo], contador, relacao);
        if (ordem.empty()) {
            ativo[proximo] = false;
            continue;
        }
        const auto chamada = std::find_if(restantes.begin(), restantes.end(),
                                          [&](const TSenhaEmEspera& s) { return s.chave == ordem.front(); });
        chamadas[chamada->chave] = {static_cast<int>(std::lround(livre[proximo])), !tempos.TemHistorico()};
        contador = chamada->preferencial == 0 ? contador + 1 : 0;
        livre[proximo] += tempos.Medio(chamada->sigla);
        restantes.erase(chamada);
    }
    return chamadas;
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
    return arredondado % 60 == 0
               ? QStringLiteral("cerca de %1 h").arg(arredondado / 60)
               : QStringLiteral("cerca de %1 h %2 min").arg(arredondado / 60).arg(arredondado % 60);
}
