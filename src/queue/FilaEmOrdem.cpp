/*
 * Works out in memory which waiting tickets each terminal is offered and in what order it would
 * call them. TerminalOferece filters by letters and, for SP and SN, by kind. OrdemDoTerminal sorts
 * the offered tickets by mode and passes TD's through OrdenaPelaRelacao as text entries, while
 * PrimeiroDoTerminal finds only the head in one pass. PosicoesNaFila builds each terminal's order
 * once and, for each ticket, gathers the tickets any terminal offering it would call first.
 */
#include "FilaEmOrdem.h"

#include "queue/untAtend_SenhaCTR.h"

#include <algorithm>
#include <map>

namespace {

// The entry OrdenaPelaRelacao sorts holds the key first, so after sorting the key is read back as
// the text before the first '#'.
QString Entrada(const TSenhaEmEspera& s) {
    return QStringLiteral("%1#%2#%3#%4").arg(s.chave).arg(s.sigla).arg(s.numero).arg(s.preferencial);
}

} // namespace

bool TerminalOferece(const TTerminalFila& terminal, const TSenhaEmEspera& senha) {
    if (!terminal.siglas.contains(senha.sigla))
        return false;
    // SP offers only tickets of a kind other than 0, and SN only those of a kind other than 1. Any
    // other mode offers every ticket with the terminal's letters.
    if (terminal.modo == QLatin1String("SP"))
        return senha.preferencial != 0;
    if (terminal.modo == QLatin1String("SN"))
        return senha.preferencial != 1;
    return true;
}

std::vector<int> OrdemDoTerminal(const std::vector<TSenhaEmEspera>& aguardando, const TTerminalFila& terminal,
                                 int contador, int relacao) {
    std::vector<const TSenhaEmEspera*> oferecidas;
    for (const TSenhaEmEspera& s : aguardando)
        if (TerminalOferece(terminal, s))
            oferecidas.push_back(&s);
    const auto porChave = [](const TSenhaEmEspera* a, const TSenhaEmEspera* b) {
        return a->chave < b->chave;
    };
    // PN puts higher kinds first and NP lower kinds first, each ordered by key within a kind;
    // every other mode orders by key alone.
    if (terminal.modo == QLatin1String("PN"))
        std::stable_sort(oferecidas.begin(), oferecidas.end(), [&](auto a, auto b) {
            return a->preferencial != b->preferencial ? a->preferencial > b->preferencial : porChave(a, b);
        });
    else if (terminal.modo == QLatin1String("NP"))
        std::stable_sort(oferecidas.begin(), oferecidas.end(), [&](auto a, auto b) {
            return a->preferencial != b->preferencial ? a->preferencial < b->preferencial : porChave(a, b);
        });
    else
        std::stable_sort(oferecidas.begin(), oferecidas.end(), porChave);
    std::vector<int> ordem;
    ordem.reserve(oferecidas.size());
    if (terminal.modo != QLatin1String("TD")) {
        for (const TSenhaEmEspera* s : oferecidas)
            ordem.push_back(s->chave);
        return ordem;
    }
    QStringList entradas;
    entradas.reserve(static_cast<qsizetype>(oferecidas.size()));
    for (const TSenhaEmEspera* s : oferecidas)
        entradas << Entrada(*s);
    TAtend_SenhaCTR::OrdenaPelaRelacao(entradas, contador, relacao);
    for (const QString& e : entradas)
        ordem.push_back(e.section(u'#', 0, 0).toInt());
    return ordem;
}

std::optional<int> PrimeiroDoTerminal(const std::vector<TSenhaEmEspera>& aguardando,
                                      const TTerminalFila& terminal, int contador, int relacao) {
    // Each mode's first as its ordering puts it: PN the highest kind, NP the lowest, then the lowest
    // key; TD the lowest key, or, once the run of normal calls reached the ratio, the first ticket
    // that is not normal when it is a preferential one.
    const TSenhaEmEspera* primeiro = nullptr;
    const TSenhaEmEspera* naoNormal = nullptr;
    const bool pn = terminal.modo == QLatin1String("PN");
    const bool np = terminal.modo == QLatin1String("NP");
    for (const TSenhaEmEspera& s : aguardando) {
        if (!TerminalOferece(terminal, s))
            continue;
        // The first non-normal ticket in `aguardando`'s key order, needed only for TD's ratio
        // case.
        if (!naoNormal && s.preferencial != 0)
            naoNormal = &s;
        // A ticket goes ahead of the current first under PN when its kind is higher, and under NP
        // when its kind is lower. Otherwise it goes ahead when its key is lower, which matches
        // OrdemDoTerminal's sorts.
        const bool antes = !primeiro || (pn && s.preferencial != primeiro->preferencial
                                             ? s.preferencial > primeiro->preferencial
                                         : np && s.preferencial != primeiro->preferencial
                                             ? s.preferencial < primeiro->preferencial
                                             : s.chave < primeiro->chave);
        if (antes)
            primeiro = &s;
    }
    if (!primeiro)
        return std::nullopt;
    // For example, with ratio 3 and three normal calls in a row, the first kind-1 ticket is called
    // even though a lower key waits. If the first non-normal ticket is of another kind, the lowest
    // key is called instead.
    if (terminal.modo == QLatin1String("TD") && contador >= relacao && naoNormal && naoNormal->preferencial == 1)
        return naoNormal->chave;
    return primeiro->chave;
}

std::map<int, TPosicaoFila> PosicoesNaFila(const std::vector<TSenhaEmEspera>& aguardando,
                                           const std::vector<TTerminalFila>& terminais, int contador,
                                           int relacao) {
    // Places by index into `aguardando`, marked per ticket with a stamp: no map per ticket.
    std::map<int, size_t> indice;
    // Turns the terminals' key orders into indices into `aguardando`; a repeated key keeps its
    // last index.
    for (size_t i = 0; i < aguardando.size(); ++i)
        indice[aguardando[i].chave] = i;
    std::vector<std::vector<size_t>> ordens;
    ordens.reserve(terminais.size());
    for (const TTerminalFila& t : terminais) {
        std::vector<size_t> ordem;
        for (const int chave : OrdemDoTerminal(aguardando, t, contador, relacao))
            ordem.push_back(indice.at(chave));
        ordens.push_back(std::move(ordem));
    }
    // `marca[k] == n + 1` means ticket k was already met while placing ticket n. The +1 keeps the
    // initial 0 from matching n 0, so neither vector needs clearing between tickets.
    std::vector<size_t> marca(aguardando.size(), 0);
    std::vector<int> lugar(aguardando.size(), 0);
    std::map<int, TPosicaoFila> posicoes;
    for (size_t n = 0; n < aguardando.size(); ++n) {
        const TSenhaEmEspera& s = aguardando[n];
        TPosicaoFila& posicao = posicoes[s.chave];
        posicao.aguardando = true;
        std::vector<size_t> vistos;
        for (size_t t = 0; t < terminais.size(); ++t) {
            if (!TerminalOferece(terminais[t], s))
                continue;
            posicao.terminais.push_back(static_cast<int>(t));
            const std::vector<size_t>& ordem = ordens[t];
            // Every ticket met before ticket n in this order is ahead of it at place i.
            for (size_t i = 0; i < ordem.size() && ordem[i] != n; ++i) {
                const size_t k = ordem[i];
                if (marca[k] != n + 1) {
                    marca[k] = n + 1;
                    lugar[k] = static_cast<int>(i);
                    vistos.push_back(k);
                } else {
                    // A ticket ahead in several queues keeps its earliest place. Fourth at one
                    // terminal and second at another, it counts as place 1 (0-based).
                    lugar[k] = std::min(lugar[k], static_cast<int>(i));
                }
            }
        }
        std::vector<std::pair<int, int>> porLugar; // (earliest place, key)
        porLugar.reserve(vistos.size());
        for (const size_t k : vistos)
            porLugar.emplace_back(lugar[k], aguardando[k].chave);
        // Sorting (place, key) puts aFrente in order of earliest place, breaking ties by key.
        std::sort(porLugar.begin(), porLugar.end());
        posicao.aFrente.reserve(porLugar.size());
        for (const auto& [l, k] : porLugar)
            posicao.aFrente.push_back(k);
    }
    return posicoes;
}

TPosicaoFila PosicaoNaFila(const std::vector<TSenhaEmEspera>& aguardando,
                           const std::vector<TTerminalFila>& terminais, int contador, int relacao,
                           int chave) {
    std::map<int, TPosicaoFila> posicoes = PosicoesNaFila(aguardando, terminais, contador, relacao);
    const auto p = posicoes.find(chave);
    // A key that is not waiting gives an empty position with aguardando false.
    return p != posicoes.end() ? std::move(p->second) : TPosicaoFila{};
}
