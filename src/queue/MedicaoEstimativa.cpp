/*
 * Replays closed days to compare the wait each ticket's page would have shown at issue with the
 * wait it really had. Prepara indexes a day's calls once. For each ticket, FotoNoInstante rebuilds
 * the queue as it stood at the ticket's issue, PreveFila and LugarNaFila estimate it, and the
 * first call gives the real wait. MedeDiasFechados handles each unmeasured day of the window in
 * its own transaction: it stores the ticket measures and a day summary, then republishes the
 * office range. LeMedicoes reads the summaries back for a period.
 */
#include "MedicaoEstimativa.h"

#include "data/firebird/Anexo.h"
#include "data/firebird/Transacao.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A ticket's first call of the day, who made it, and when that counter moved on from it (its own
// next call; the day's end when there is none).
struct TPrimeiraChamada {
    int momento = -1;
    int terminal = 0;
    // Starts at the day's end (86400 s), so a ticket whose counter made no later call never reads
    // as moved on.
    int seguinte = 24 * 3600;
};

// What every issue's photo of a closed day needs, worked out once for the day.
struct TDiaParaReproduzir {
    // A reference: the prepared day is valid only while the photo it came from lives.
    const TFotoFila& dia;
    std::map<int, TPrimeiraChamada> primeiras;
    std::vector<std::pair<int, bool>> normais; // each call in time order: its moment, a normal ticket's
};

TDiaParaReproduzir Prepara(const TFotoFila& dia) {
    TDiaParaReproduzir d{dia, {}, {}};
    std::map<int, int> preferencial;
    for (const TSenhaDoDia& s : dia.senhas)
        preferencial[s.chave] = s.preferencial;
    std::vector<const TChamadaFeita*> chamadas;
    for (const TChamadaFeita& c : dia.chamadas)
        if (!c.rechamada)
            chamadas.push_back(&c);
    // With recalls dropped and calls in time order (equal moments keep their input order), "first
    // call" and "next call" follow the clock.
    std::stable_sort(chamadas.begin(), chamadas.end(), [](auto a, auto b) { return a->momento < b->momento; });
    std::map<int, std::vector<int>> pendentes; // terminal -> its tickets not yet followed by a call
    for (const TChamadaFeita* c : chamadas) {
        if (const auto p = preferencial.find(c->senha); p != preferencial.end())
            d.normais.emplace_back(c->momento, p->second == 0);
        std::vector<int>& doTerminal = pendentes[c->terminal];
        // A terminal's new call closes each of its pending tickets called strictly earlier by
        // setting its `seguinte` to this moment. A ticket called at the same moment stays pending.
        std::erase_if(doTerminal, [&](int chave) {
            TPrimeiraChamada& anterior = d.primeiras[chave];
            if (anterior.momento >= c->momento)
                return false;
            anterior.seguinte = c->momento;
            return true;
        });
        // Only a ticket's first call is kept. A later call of the same ticket, at any terminal,
        // neither replaces it nor becomes pending.
        if (d.primeiras.try_emplace(c->senha, TPrimeiraChamada{c->momento, c->terminal}).second)
            doTerminal.push_back(c->senha);
    }
    return d;
}

// The ticket as it stood at `instante`.
TSenhaDoDia SenhaNoInstante(const TSenhaDoDia& senha, const TPrimeiraChamada* chamada, int instante) {
    TSenhaDoDia s = senha;
    // A ticket not yet called at `instante` is waiting, with no terminal and no times.
    if (!chamada || chamada->momento > instante) {
        s.status = u'A';
        s.terminal = 0;
        s.inicio = s.fim = -1;
        return s;
    }
    s.terminal = chamada->terminal;
    if (senha.fim >= 0 && senha.fim <= instante) {
        s.status = u'F';
        return s;
    }
    if (senha.fim < 0 && chamada->seguinte <= instante) {
        s.status = u'N'; // a no-show or a transfer: the counter had moved on
        return s;
    }
    // A ticket still in hand at `instante` has its later end hidden. It is E once its start has
    // passed, otherwise A with its terminal set (called but not started).
    s.fim = -1;
    s.inicio = senha.inicio >= 0 && senha.inicio <= instante ? senha.inicio : -1;
    s.status = s.inicio >= 0 ? u'E' : u'A';
    return s;
}

// The run of normal calls before `instante`, as the calling procedure keeps it.
int ContadorNoInstante(const TDiaParaReproduzir& d, int instante) {
    // Only calls strictly before `instante` of tickets in the day's list count. For example,
    // normal, normal, preferential, normal gives 1.
    int contador = 0;
    for (const auto& [momento, normal] : d.normais) {
        if (momento >= instante)
            break;
        contador = normal ? contador + 1 : 0;
    }
    return contador;
}

TFotoFila FotoNoInstante(const TDiaParaReproduzir& d, const TSenhaDoDia& emitida) {
    const int instante = emitida.emissao;
    TFotoFila foto;
    foto.dia = d.dia.dia;
    foto.agora = instante;
    foto.terminais = d.dia.terminais;
    foto.relacao = d.dia.relacao;
    foto.contador = ContadorNoInstante(d, instante);
    for (const TSenhaDoDia& s : d.dia.senhas) {
        // Only tickets up to the issued one are in the photo, and the break assumes `dia.senhas`
        // is in key order.
        if (s.chave > emitida.chave)
            break;
        const auto c = d.primeiras.find(s.chave);
        foto.senhas.push_back(SenhaNoInstante(s, c != d.primeiras.end() ? &c->second : nullptr, instante));
    }
    for (const TChamadaFeita& c : d.dia.chamadas)
        if (c.momento <= instante)
            foto.chamadas.push_back(c);
    // A pause begun by the instant keeps its end only if that end had passed; otherwise it reads
    // as still running.
    for (const TPausaFeita& p : d.dia.pausas)
        if (p.inicio <= instante)
            foto.pausas.push_back({p.terminal, p.inicio, p.fim >= 0 && p.fim <= instante ? p.fim : -1});
    return foto;
}

// The absolute miss at index size/2 after nth_element: the middle one, or the upper middle for an
// even count. It is 0 when there are no measures.
int MedianaAbsoluta(const std::vector<TEstimativaMedida>& medidas) {
    if (medidas.empty())
        return 0;
    std::vector<int> erros;
    for (const TEstimativaMedida& m : medidas)
        erros.push_back(std::abs(m.espera - m.estimativa));
    std::nth_element(erros.begin(), erros.begin() + static_cast<long>(erros.size() / 2), erros.end());
    return erros[erros.size() / 2];
}

// Everything goes through the caller's transaction, so these rows commit together with
// PublicaFaixa's update.
void GuardaDia(TTransacao& t, const QDate& dia, const std::vector<std::pair<int, TEstimativaMedida>>& medidas,
               const TMedicaoDia& medicao) {
    for (const auto& [chave, m] : medidas)
        t.Executa(QStringLiteral("INSERT INTO ATEND_ESTIMATIVA_MEDIDA (ID_ATEND_SENHA, DATA_SENHA, ESTIMATIVA_S, "
                                 "ESPERA_S) VALUES (?, ?, ?, ?)"),
                  {chave, dia, m.estimativa, m.espera});
    t.Executa(QStringLiteral("INSERT INTO ATEND_ESTIMATIVA_DIA (DATA_SENHA, SENHAS, ERRO_MEDIANO_S, "
                             "ACIMA_DA_FAIXA) VALUES (?, ?, ?, ?)"),
              {dia, medicao.senhas, medicao.erroMedianoS, medicao.acimaDaFaixa});
}

// The range of the measured days of the window, when there are enough of them.
void PublicaFaixa(TTransacao& t, const QDate& hoje) {
    TDataSet linhas = t.Consulta(QStringLiteral("SELECT ESTIMATIVA_S, ESPERA_S, DATA_SENHA FROM "
                                                "ATEND_ESTIMATIVA_MEDIDA WHERE DATA_SENHA >= ? AND DATA_SENHA < ?"),
                                 {hoje.addDays(-kDiasMedidos), hoje});
    std::vector<TEstimativaMedida> medidas;
    QSet<QDate> dias;
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        medidas.push_back({linhas.Fields(0).AsInteger(), linhas.Fields(1).AsInteger()});
        dias.insert(linhas.Fields(2).Value().toDate());
    }
    // With fewer than kMinimoDias distinct days or kMinimoSenhas measures, nothing is written and
    // the stored range is left as it is.
    if (dias.size() < kMinimoDias || static_cast<int>(medidas.size()) < kMinimoSenhas)
        return;
    const TFaixaErro faixa = FaixaDosErros(medidas, static_cast<int>(dias.size()));
    // A single row with id 1, inserted the first time and updated after that.
    t.Executa(QStringLiteral("UPDATE OR INSERT INTO ATEND_ESTIMATIVA_FAIXA (ID_ATEND_ESTIMATIVA_FAIXA, BAIXO, "
                             "ALTO, DIAS, SENHAS, ATUALIZADA) VALUES (1, ?, ?, ?, ?, CURRENT_TIMESTAMP) "
                             "MATCHING (ID_ATEND_ESTIMATIVA_FAIXA)"),
              {faixa.baixo, faixa.alto, faixa.dias, static_cast<int>(medidas.size())});
}

// Each called ticket's key with its measure.
std::vector<std::pair<int, TEstimativaMedida>> MedidasDoDia(const TFotoFila& dia) {
    const TDiaParaReproduzir d = Prepara(dia);
    std::vector<std::pair<int, TEstimativaMedida>> medidas;
    for (const TSenhaDoDia& s : dia.senhas) {
        const auto chamada = d.primeiras.find(s.chave);
        // Tickets never called, or first called before their issue, give no measure.
        if (chamada == d.primeiras.end() || chamada->second.momento < s.emissao)
            continue;
        TFotoFila foto = FotoNoInstante(d, s);
        PreveFila(foto);
        const TLugarNaFila lugar = LugarNaFila(foto, s.chave);
        if (lugar.espera.semGuiche)
            continue;
        // The real wait runs from issue to first call.
        medidas.push_back({s.chave, {lugar.espera.segundos, chamada->second.momento - s.emissao}});
    }
    return medidas;
}

} // namespace

std::vector<TEstimativaMedida> ReproduzDiaFechado(const TFotoFila& dia) {
    std::vector<TEstimativaMedida> medidas;
    for (const auto& [chave, m] : MedidasDoDia(dia))
        medidas.push_back(m);
    return medidas;
}

std::vector<TMedicaoDia> MedeDiasFechados(TAnexo& anexo) {
    // This read-only transaction only finds the days, and it commits before the writing
    // transactions begin.
    TTransacao leitura(anexo, TAcessoTransacao::SomenteLeitura);
    const QDate hoje =
        leitura.Consulta(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).Fields(0).Value().toDate();
    // Days of the window that have tickets but no summary row yet, oldest first. Once summarized,
    // a day is never measured again.
    TDataSet pendentes = leitura.Consulta(
        QStringLiteral("SELECT DISTINCT S.DATA_SENHA FROM ATEND_SENHA S WHERE S.DATA_SENHA >= ? AND "
                       "S.DATA_SENHA < ? AND NOT EXISTS (SELECT 1 FROM ATEND_ESTIMATIVA_DIA D WHERE "
                       "D.DATA_SENHA = S.DATA_SENHA) ORDER BY 1"),
        {hoje.addDays(-kDiasMedidos), hoje});
    std::vector<QDate> dias;
    for (pendentes.First(); !pendentes.Eof(); pendentes.Next())
        dias.push_back(pendentes.Fields(0).Value().toDate());
    leitura.Commit();
    std::vector<TMedicaoDia> medidos;
    // Each day gets its own transaction, so its measures, summary and republished range commit
    // together.
    for (const QDate& dia : dias) {
        TTransacao t(anexo);
        const TFaixaErro faixa = LeFaixa(t); // the range the pages published that day
        const auto medidas = MedidasDoDia(LeDiaFechado(t, dia));
        TMedicaoDia medicao{dia, static_cast<int>(medidas.size()), 0, 0};
        std::vector<TEstimativaMedida> soMedidas;
        for (const auto& [chave, m] : medidas) {
            soMedidas.push_back(m);
            // Counts waits above the top of the range read at the start of this day's transaction.
            medicao.acimaDaFaixa += AcimaDaFaixa(m, faixa) ? 1 : 0;
        }
        medicao.erroMedianoS = MedianaAbsoluta(soMedidas);
        GuardaDia(t, dia, medidas, medicao);
        // Runs after GuardaDia in the same transaction, and the window ends before today, so the
        // new range includes the day just stored.
        PublicaFaixa(t, hoje);
        t.Commit();
        medidos.push_back(medicao);
    }
    return medidos;
}

std::vector<TMedicaoDia> LeMedicoes(TAnexo& anexo, const QDate& de, const QDate& ate, TMedicaoDia& periodo) {
    TTransacao t(anexo, TAcessoTransacao::SomenteLeitura);
    TDataSet linhas = t.Consulta(QStringLiteral("SELECT DATA_SENHA, SENHAS, ERRO_MEDIANO_S, ACIMA_DA_FAIXA FROM "
                                                "ATEND_ESTIMATIVA_DIA WHERE DATA_SENHA BETWEEN ? AND ? ORDER BY 1"),
                                 {de, ate});
    std::vector<TMedicaoDia> dias;
    // `periodo` is reset to the start date with zero totals, which is what remains when there are
    // no rows.
    periodo = {de, 0, 0, 0};
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        dias.push_back({linhas.Fields(0).Value().toDate(), linhas.Fields(1).AsInteger(), linhas.Fields(2).AsInteger(),
                        linhas.Fields(3).AsInteger()});
        periodo.senhas += dias.back().senhas;
        periodo.acimaDaFaixa += dias.back().acimaDaFaixa;
    }
    // One day takes its stored median. Several days recompute it from all their measures, since
    // daily medians cannot be combined.
    if (dias.size() == 1)
        periodo.erroMedianoS = dias.front().erroMedianoS;
    else if (dias.size() > 1) {
        TDataSet erros = t.Consulta(QStringLiteral("SELECT ESTIMATIVA_S, ESPERA_S FROM ATEND_ESTIMATIVA_MEDIDA "
                                                   "WHERE DATA_SENHA BETWEEN ? AND ?"),
                                    {de, ate});
        std::vector<TEstimativaMedida> medidas;
        for (erros.First(); !erros.Eof(); erros.Next())
            medidas.push_back({erros.Fields(0).AsInteger(), erros.Fields(1).AsInteger()});
        periodo.erroMedianoS = MedianaAbsoluta(medidas);
    }
    t.Commit();
    return dias;
}
