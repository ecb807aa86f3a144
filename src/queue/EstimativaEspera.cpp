/*
 * Estimates when each waiting ticket will be called, using what the counters did earlier in the
 * day. CiclosDoDia pairs each counter's consecutive first calls into cycles. TTemposAtendimento
 * averages those cycles and the finished attendances by letters, and Medio picks from those
 * averages in a fixed fallback order. ReproduzChamadas repeatedly lets the counter that is free
 * first call the head of its own order (PrimeiroDoTerminal), then keeps that counter busy for
 * Medio of the ticket it called. TextoEspera turns the resulting seconds into the page's words.
 */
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

namespace {

// Means by letters over the last hour and over the day, each from kMinimoAmostras samples on.
struct TMedias {
    std::map<QString, TSoma> hora;
    std::map<QString, TSoma> dia;
    TSoma geral;

    // Intervals that end before they start, or end after `agora`, are dropped. Each accepted
    // sample counts for the day. It also counts for the hour when it ended within kJanelaS of
    // `agora`; with agora 36000, that means ends from 32400 on.
    void Soma(const QString& sigla, int inicio, int fim, int agora) {
        if (fim < inicio || fim > agora)
            return;
        const double d = fim - inicio;
        dia[sigla].total += d;
        ++dia[sigla].n;
        geral.total += d;
        ++geral.n;
        if (fim >= agora - TTemposAtendimento::kJanelaS) {
            hora[sigla].total += d;
            ++hora[sigla].n;
        }
    }
    // Letters below kMinimoAmostras samples get no entry, which makes Medio fall through to its
    // next source.
    static void Guarda(const std::map<QString, TSoma>& somas, std::map<QString, double>& medias) {
        for (const auto& [sigla, soma] : somas)
            if (soma.n >= TTemposAtendimento::kMinimoAmostras)
                medias[sigla] = soma.Media();
    }
    double Geral() const { return geral.n >= TTemposAtendimento::kMinimoAmostras ? geral.Media() : 0; }
};

template <typename T>
const double* Busca(const std::map<QString, T>& medias, const QString& sigla) {
    const auto m = medias.find(sigla);
    return m != medias.end() ? &m->second : nullptr;
}

// A pause overlaps [de, ate] when it began by `ate` and either still lasts (fim -1) or ended at or
// after `de`. For example, calls at 1000 and 1500 with a pause from 1400 to 1450 give no cycle.
bool PausouEntre(const std::vector<TPausaFeita>& pausas, int terminal, int de, int ate) {
    return std::any_of(pausas.begin(), pausas.end(), [&](const TPausaFeita& p) {
        return p.terminal == terminal && p.inicio <= ate && (p.fim < 0 || p.fim >= de);
    });
}

} // namespace

std::vector<TCicloFeito> CiclosDoDia(std::vector<TChamadaFeita> chamadas, const std::vector<TPausaFeita>& pausas,
                                     const std::map<int, TSenhaDoCiclo>& senhas) {
    // Keeping recalls would cut one ticket's cycle at the recall and split its cost in two.
    std::erase_if(chamadas, [](const TChamadaFeita& c) { return c.rechamada; });
    std::stable_sort(chamadas.begin(), chamadas.end(), [](const TChamadaFeita& a, const TChamadaFeita& b) {
        return a.terminal != b.terminal ? a.terminal < b.terminal : a.momento < b.momento;
    });
    std::vector<TCicloFeito> ciclos;
    for (size_t i = 1; i < chamadas.size(); ++i) {
        const TChamadaFeita& antes = chamadas[i - 1];
        const TChamadaFeita& depois = chamadas[i];
        const auto senha = senhas.find(antes.senha);
        const auto seguinte = senhas.find(depois.senha);
        if (antes.terminal != depois.terminal || senha == senhas.end() || seguinte == senhas.end())
            continue;
        // The next ticket already waited when the counter was done with this one: no idle time in
        // between. A pause in between is no part of any ticket's cost either.
        const int livre = std::max(antes.momento, senha->second.fim);
        // Here livre is max(call, end of service), or just the call when there is no service end
        // (-1). For example, a ticket called at 1000 and finished at 1300 keeps its cycle if the
        // next ticket was issued at 1250. If that ticket was issued at 1400, the counter may have
        // been idle, and the pair is skipped.
        if (seguinte->second.emissao > livre || PausouEntre(pausas, antes.terminal, antes.momento, depois.momento))
            continue;
        ciclos.push_back({senha->second.sigla, antes.momento, depois.momento});
    }
    return ciclos;
}

TTemposAtendimento::TTemposAtendimento(const std::vector<TAtendimentoFeito>& feitos, int agora,
                                       const std::vector<TCicloFeito>& ciclos) {
    TMedias servico;
    TSoma caminhada;
    for (const TAtendimentoFeito& f : feitos) {
        servico.Soma(f.sigla, f.inicio, f.fim, agora);
        // The walk is one office-wide mean, not kept per letters. It counts only attendances with
        // a known call, a start no earlier than that call, and an end by agora.
        if (f.chamada >= 0 && f.inicio >= f.chamada && f.fim <= agora) {
            caminhada.total += f.inicio - f.chamada;
            ++caminhada.n;
        }
    }
    TMedias ciclo;
    for (const TCicloFeito& c : ciclos)
        ciclo.Soma(c.sigla, c.inicio, c.fim, agora);
    TMedias::Guarda(servico.hora, m_hora);
    TMedias::Guarda(servico.dia, m_dia);
    TMedias::Guarda(ciclo.hora, m_cicloHora);
    TMedias::Guarda(ciclo.dia, m_cicloDia);
    m_geral = servico.Geral();
    m_cicloGeral = ciclo.Geral();
    m_caminhada = caminhada.n >= kMinimoAmostras ? caminhada.Media() : 0;
}

// The order is: the hour's cycle mean, then the day's (a cycle already includes the walk); then
// the hour's or day's service mean plus the walk; then the office cycle mean; then office service
// plus walk; else kPadraoS. For example, letters with 2 cycles but attendances averaging 240 s,
// with a 30 s walk, give 270.
double TTemposAtendimento::Medio(const QString& sigla) const {
    for (const auto* medias : {&m_cicloHora, &m_cicloDia})
        if (const double* m = Busca(*medias, sigla))
            return *m;
    for (const auto* medias : {&m_hora, &m_dia})
        if (const double* m = Busca(*medias, sigla))
            return *m + m_caminhada;
    if (m_cicloGeral > 0)
        return m_cicloGeral;
    return m_geral > 0 ? m_geral + m_caminhada : kPadraoS;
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
        // A busy counter is free after what is left of its ticket's cost, never less than a
        // quarter of it. With a mean of 300: called 120 s ago gives 180, and called 280 s ago
        // gives 75, not 20.
        livre.push_back(t.desde >= 0 ? std::max(medio - (instante - t.desde), medio / 4) : medio);
    }
    std::vector<bool> ativo(terminais.size(), true);
    std::vector<TSenhaEmEspera> restantes = aguardando;
    std::map<int, TEstimativa> chamadas;
    while (!restantes.empty()) {
        // `livre` comes from `agora` but is read with `terminais`' indices, so the two lists must
        // match one for one. A tie goes to the lower index.
        size_t proximo = terminais.size();
        for (size_t t = 0; t < terminais.size(); ++t)
            if (ativo[t] && (proximo == terminais.size() || livre[t] < livre[proximo]))
                proximo = t;
        if (proximo == terminais.size())
            break; // what is left, no terminal calls
        const std::optional<int> primeira = PrimeiroDoTerminal(restantes, terminais[proximo], contador, relacao);
        if (!primeira) {
            ativo[proximo] = false;
            continue;
        }
        const auto chamada = std::find_if(restantes.begin(), restantes.end(),
                                          [&](const TSenhaEmEspera& s) { return s.chave == *primeira; });
        chamadas[chamada->chave] = {static_cast<int>(std::lround(livre[proximo])), !tempos.TemHistorico()};
        // This mirrors the run of normal calls: kind 0 adds one and any other kind resets it, so
        // later TD calls see the ratio move.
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
    if (estimativa.semGuiche)
        return QStringLiteral("Nenhum guichê está atendendo este serviço agora");
    if (estimativa.calculando)
        return QStringLiteral("calculando…");
    const int minutos = static_cast<int>(std::lround(estimativa.segundos / 60.0));
    if (minutos < 1)
        return QStringLiteral("menos de 1 min");
    if (minutos < 60)
        return QStringLiteral("cerca de %1 min").arg(minutos);
    // Rounds to the nearest multiple of 5: 82 min gives 84/5*5 = 80 ("cerca de 1 h 20 min"), and
    // 119 gives 120 ("cerca de 2 h").
    const int arredondado = (minutos + 2) / 5 * 5; // long waits in steps of 5 minutes
    return arredondado % 60 == 0
               ? QStringLiteral("cerca de %1 h").arg(arredondado / 60)
               : QStringLiteral("cerca de %1 h %2 min").arg(arredondado / 60).arg(arredondado % 60);
}
