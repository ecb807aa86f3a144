#include "FilaEmOrdem.h"

#include "queue/untAtend_SenhaCTR.h"

#include <algorithm>
#include <map>

namespace {

QString Entrada(const TSenhaEmEspera& s) {
    return QStringLiteral("%1#%2#%3#%4").arg(s.chave).arg(s.sigla).arg(s.numero).arg(s.preferencial);
}

} // namespace

bool TerminalOferece(const TTerminalFila& terminal, const TSenhaEmEspera& senha) {
    if (!terminal.siglas.contains(senha.sigla))
        return false;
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

std::map<int, TPosicaoFila> PosicoesNaFila(const std::vector<TSenhaEmEspera>& aguardando,
                                           const std::vector<TTerminalFila>& terminais, int contador,
                                           int relacao) {
    std::vector<std::vector<int>> ordens;
    ordens.reserve(terminais.size());
    for (const TTerminalFila& t : terminais)
        ordens.push_back(OrdemDoTerminal(aguardando, t, contador, relacao));
    std::map<int, TPosicaoFila> posicoes;
    for (const TSenhaEmEspera& s : aguardando) {
        TPosicaoFila& posicao = posicoes[s.chave];
        posicao.aguardando = true;
        std::map<int, int> lugar; // key -> its earliest place in a queue that offers the ticket
        for (size_t t = 0; t < terminais.size(); ++t) {
            if (!TerminalOferece(terminais[t], s))
                continue;
            posicao.terminais.push_back(static_cast<int>(t));
            const std::vector<int>& ordem = ordens[t];
            for (size_t i = 0; i < ordem.size() && ordem[i] != s.chave; ++i) {
                auto [it, novo] = lugar.try_emplace(ordem[i], static_cast<int>(i));
                if (!novo)
                    it->second = std::min(it->second, static_cast<int>(i));
            }
        }
        std::vector<std::pair<int, int>> porLugar;
        for (const auto& [k, l] : lugar)
            porLugar.emplace_back(l, k);
        std::sort(porLugar.begin(), porLugar.end());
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
    return p != posicoes.end() ? std::move(p->second) : TPosicaoFila{};
}
