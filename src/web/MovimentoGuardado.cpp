/*
 * Serves the tickets of a date range from a per-day cache, reading from the database only the runs
 * of days not kept. The private Le first counts each day's marks with MarcasPorDia. Under the
 * mutex it takes the cached days whose count still matches, reads each remaining run with
 * LeMovimento, and then stores the newly read closed days. The public Le and GuardaUltimosDias
 * both go through it, with the server's date as today.
 */
#include "MovimentoGuardado.h"

#include "data/firebird/Anexo.h"

#include <optional>

namespace {

// Marks per day of the period; none when the database has no marks yet (not migrated): nothing
// is kept then.
std::optional<std::map<QDate, qint64>> MarcasPorDia(TAnexo& anexo, const QDate& de, const QDate& ate) {
    // Days without any mark are left out of the map, and Le's lookup treats them as 0.
    std::map<QDate, qint64> marcas;
    try {
        TDataSet d =
            anexo.Consulta(QStringLiteral("SELECT DATA_SENHA, COUNT(*) FROM ATEND_DIA_ALTERADO WHERE "
                                          "DATA_SENHA BETWEEN ? AND ? GROUP BY DATA_SENHA"),
                           {de, ate});
        for (d.First(); !d.Eof(); d.Next())
            marcas[d.Fields(0).Value().toDate()] = d.Fields(1).AsLargeInt();
    } catch (const EFirebird&) {
        // Any EFirebird error here means no marks, so Le then neither uses nor stores cached days.
        return std::nullopt;
    }
    return marcas;
}

} // namespace

std::vector<TSenhaMovimento> TMovimentoGuardado::Le(TAnexo& anexo, const QDate& de, const QDate& ate) {
    return Le(anexo, de, ate, DataDoServidor(anexo));
}

void TMovimentoGuardado::GuardaUltimosDias(TAnexo& anexo, int dias) {
    const QDate hoje = DataDoServidor(anexo);
    // The range ends at ultimoGuardado, so every day read is kept, and the returned tickets are
    // dropped. With dias 7 on the 10th it reads the 3rd to the 8th.
    Le(anexo, hoje.addDays(-dias), hoje.addDays(-2), hoje);
}

std::vector<TSenhaMovimento> TMovimentoGuardado::Le(TAnexo& anexo, const QDate& de, const QDate& ate,
                                                    const QDate& hoje) {
    const QDate ultimoGuardado = hoje.addDays(-2);
    // Counted before the days are read: a change committed in between makes the count grow
    // later, so the day is read again rather than kept stale.
    const std::optional<std::map<QDate, qint64>> marcas = MarcasPorDia(anexo, de, ate);
    const auto Marcas = [&](const QDate& d) {
        const auto it = marcas->find(d);
        return it == marcas->end() ? qint64(0) : it->second;
    };
    std::map<QDate, std::vector<TSenhaMovimento>> guardados;
    if (marcas) {
        const std::lock_guard<std::mutex> trava(m_mutex);
        for (auto it = m_dias.lower_bound(de); it != m_dias.end() && it->first <= ate; ++it)
            if (it->first <= ultimoGuardado && it->second.marcas == Marcas(it->first))
                guardados[it->first] = it->second.senhas;
    }
    std::vector<TSenhaMovimento> senhas;
    std::map<QDate, TDia> novos;
    // Each run of days not kept is one reading.
    for (QDate d = de; d <= ate;) {
        if (guardados.count(d) != 0) {
            auto& dia = guardados[d];
            senhas.insert(senhas.end(), std::make_move_iterator(dia.begin()),
                          std::make_move_iterator(dia.end()));
            d = d.addDays(1);
            continue;
        }
        QDate fim = d;
        // The run grows while the next day is not kept. With days 3 and 4 kept in 1..6, days 1..2
        // and 5..6 are two readings.
        while (fim < ate && guardados.count(fim.addDays(1)) == 0)
            fim = fim.addDays(1);
        std::vector<TSenhaMovimento> lidas = LeMovimento(anexo, d, fim);
        // The stable sort groups the tickets by day and keeps LeMovimento's order within each day.
        std::stable_sort(lidas.begin(), lidas.end(),
                         [](const auto& a, const auto& b) { return a.dia < b.dia; });
        if (marcas)
            for (QDate g = d; g <= std::min(fim, ultimoGuardado); g = g.addDays(1))
                novos[g].marcas = Marcas(g);
        // Copied, not moved, because lidas is moved into the result afterwards.
        for (TSenhaMovimento& s : lidas)
            if (const auto it = novos.find(s.dia); it != novos.end())
                it->second.senhas.push_back(s);
        senhas.insert(senhas.end(), std::make_move_iterator(lidas.begin()),
                      std::make_move_iterator(lidas.end()));
        d = fim.addDays(1);
    }
    if (!novos.empty()) {
        const std::lock_guard<std::mutex> trava(m_mutex);
        // Over the limit, the whole cache is dropped before the new days go in.
        if (m_dias.size() + novos.size() > kMaximoDias)
            m_dias.clear();
        for (auto& [d, dia] : novos)
            m_dias[d] = std::move(dia);
    }
    return senhas;
}

int TMovimentoGuardado::DiasGuardados() const {
    const std::lock_guard<std::mutex> trava(m_mutex);
    return static_cast<int>(m_dias.size());
}
