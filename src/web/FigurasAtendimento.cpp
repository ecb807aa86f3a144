/*
 * Turns ticket rows into the office's figures. LeMovimento reads a period's tickets packed into a
 * few integers per row, and LePausas reads the terminals' pauses cut into single days. LeCadastro
 * supplies names for types and terminals. TRelatorioPeriodo::Calcula groups the tickets by day
 * when asked and hands each group to TFigurasPeriodo::Calcula, which builds the per-service,
 * per-terminal and per-attendant figures along with hourly and wait-class counts. LeAgora builds
 * the live snapshot for today, and CortaEm trims a report of today to the current moment. All
 * times are seconds from the ticket's midnight, with -1 meaning none.
 */
#include "FigurasAtendimento.h"

#include "data/firebird/Anexo.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Upper bounds, in minutes, of the wait classes. Four bounds give five classes: under 5, 5–9,
// 10–19, 20–39 and 40 or more.
const std::array<int, kClassesEspera - 1> kLimitesEsperaMin = {5, 10, 20, 40};

namespace {

constexpr int kDiaS = 24 * 3600;
constexpr int kQuartoS = 15 * 60;

// A time past midnight, such as a call the next day counted from the ticket's midnight, lands in
// hour 23.
int IndiceHora(int segundos) {
    return std::clamp(segundos / 3600, 0, 23);
}

// Total length of the union of the intervals.
int Uniao(std::vector<std::pair<int, int>> intervalos) {
    // After sorting, overlapping or touching intervals merge. The -1/-1 start adds nothing for the
    // first interval. For example, (10,20), (15,30) and (40,50) give 20 + 10 = 30, and an empty
    // list gives 0.
    std::sort(intervalos.begin(), intervalos.end());
    int total = 0;
    int inicio = -1;
    int fim = -1;
    for (const auto& [a, b] : intervalos) {
        if (a > fim) {
            total += fim - inicio;
            inicio = a;
            fim = b;
        } else {
            fim = std::max(fim, b);
        }
    }
    return total + (fim - inicio);
}

// A ticket counts as called once it has a terminal. Waits are taken from called tickets only, and
// service times from finished ('F') tickets only. Negative values are left out of both.
TFigurasServico FigurasDe(const QString& nome, const std::vector<const TSenhaMovimento*>& senhas) {
    TFigurasServico f;
    f.nome = nome;
    std::vector<int> esperas;
    std::vector<int> atendimentos;
    for (const TSenhaMovimento* s : senhas) {
        ++f.emitidas;
        if (s->status == u'I')
            ++f.naoImpressas;
        if (s->status == u'N')
            ++f.naoCompareceram;
        if (s->status == u'X')
            ++f.canceladas;
        if (s->terminal != 0)
            ++f.chamadas;
        if (s->status == u'F')
            ++f.atendidas;
        if (s->terminal != 0 && s->Espera() >= 0)
            esperas.push_back(s->Espera());
        if (s->status == u'F' && s->Atendimento() >= 0)
            atendimentos.push_back(s->Atendimento());
    }
    f.espera = TEstatistica::De(std::move(esperas));
    f.atendimento = TEstatistica::De(std::move(atendimentos));
    return f;
}

// Samples every 15 minutes from the hour of the first issue up to one hour past the hour of the
// last issue or call, stopping at midnight. For example, a first issue at 08:20 and a last event
// at 10:05 give 13 points, from 08:00 to 11:00. Each point is (minute of the day, tickets
// waiting). Tickets with status 'I' or with no issue time are left out.
std::vector<std::pair<int, int>> AguardandoNoDia(std::span<const TSenhaMovimento> senhas) {
    int primeiro = kDiaS;
    int ultimo = 0;
    for (const TSenhaMovimento& s : senhas) {
        if (s.emissao < 0 || s.status == u'I')
            continue;
        primeiro = std::min(primeiro, s.emissao);
        ultimo = std::max({ultimo, s.emissao, std::min(s.chamada, kDiaS - 1)});
    }
    std::vector<std::pair<int, int>> pontos;
    if (primeiro > ultimo)
        return pontos;
    for (int t = primeiro / 3600 * 3600; t <= (ultimo / 3600 + 1) * 3600 && t <= kDiaS; t += kQuartoS) {
        int n = 0;
        for (const TSenhaMovimento& s : senhas)
            if (s.status != u'I' && s.emissao >= 0 && s.emissao <= t &&
                (s.chamada < 0 ? s.terminal == 0 : s.chamada > t))
                ++n;
        pontos.emplace_back(t / 60, n);
    }
    return pontos;
}

// The part of the terminal's pauses on `dia` that falls within [inicio, fim].
int PausaDentro(std::span<const TPausa> pausas, int terminal, const QDate& dia, int inicio, int fim) {
    int total = 0;
    for (const TPausa& p : pausas)
        if (p.terminal == terminal && p.dia == dia)
            total += std::max(0, std::min(fim, p.fim) - std::max(inicio, p.inicio));
    return total;
}

// For each day, the open span runs from the terminal's first call to the latest call, start or
// finish. Pauses inside that span are taken off. Busy time is the union of each ticket's [call,
// latest time], capped at the open time. For example, tickets 09:00–09:10, 09:05–09:20 and
// 10:00–10:15 give a span of 4500 s. With 600 s of pause inside it, open time is 3900 s and busy
// time is 1200 + 900 = 2100 s.
TFigurasTerminal FigurasTerminal(const QString& nome, int terminal,
                                 const std::vector<const TSenhaMovimento*>& senhas,
                                 std::span<const TPausa> pausas) {
    TFigurasTerminal f;
    f.nome = nome;
    std::vector<int> atendimentos;
    std::map<QDate, std::vector<std::pair<int, int>>> porDia;
    std::map<QDate, std::pair<int, int>> aberto;
    for (const TSenhaMovimento* s : senhas) {
        if (s->status == u'F') {
            ++f.atendidas;
            if (s->Atendimento() >= 0)
                atendimentos.push_back(s->Atendimento());
        }
        // Tickets never called still count as finished above, but they take up no terminal time.
        if (s->chamada < 0)
            continue;
        const int fim = std::max({s->chamada, s->inicio, s->fim});
        porDia[s->dia].emplace_back(s->chamada, fim);
        auto [it, novo] = aberto.try_emplace(s->dia, s->chamada, fim);
        if (!novo)
            it->second = {std::min(it->second.first, s->chamada), std::max(it->second.second, fim)};
    }
    for (const auto& [dia, intervalos] : porDia) {
        const auto [inicio, fim] = aberto[dia];
        const int pausa = PausaDentro(pausas, terminal, dia, inicio, fim);
        f.pausaS += pausa;
        f.abertoS += fim - inicio - pausa;
        f.ocupadoS += std::min(Uniao(intervalos), fim - inicio - pausa);
    }
    f.atendimento = TEstatistica::De(std::move(atendimentos));
    return f;
}

} // namespace

QString TCadastroEscritorio::NomeTipo(const TSenhaMovimento& s) const {
    const auto it = tipos.find(s.tipo);
    if (it != tipos.end())
        return it->second;
    // Unknown types fall back to the ticket's letters, or to "(sem tipo)" when it has none.
    return s.sigla.isEmpty() ? QStringLiteral("(sem tipo)") : s.sigla;
}

QString TCadastroEscritorio::NomeTerminal(int terminal) const {
    const auto it = terminais.find(terminal);
    return it != terminais.end() ? it->second : QStringLiteral("Terminal %1").arg(terminal);
}

TEstatistica TEstatistica::De(std::vector<int> valores) {
    TEstatistica e;
    e.n = static_cast<int>(valores.size());
    if (e.n == 0)
        return e;
    std::sort(valores.begin(), valores.end());
    e.media = std::accumulate(valores.begin(), valores.end(), 0.0) / e.n;
    // Nearest-rank position. With n = 10, the median is the 5th value and p90 the 9th. With n = 1,
    // both are the only value. The small epsilon stops a product that should be exactly whole from
    // rounding up to the next rank.
    auto posicao = [&](double p) { return std::max(1, static_cast<int>(std::ceil(p * e.n - 1e-9))) - 1; };
    e.mediana = valores[posicao(0.5)];
    e.p90 = valores[posicao(0.9)];
    return e;
}

TFigurasPeriodo TFigurasPeriodo::Calcula(std::span<const TSenhaMovimento> senhas,
                                         const TCadastroEscritorio& cadastro, const QDate& de,
                                         const QDate& ate, std::span<const TPausa> pausas) {
    TFigurasPeriodo f;
    f.de = de;
    f.ate = ate;
    std::map<QString, std::vector<const TSenhaMovimento*>> porServico;
    std::map<int, std::vector<const TSenhaMovimento*>> porTerminal;
    std::map<int, std::vector<int>> porAtendente; // service times of the tickets each one finished
    std::vector<const TSenhaMovimento*> todas;
    for (const TSenhaMovimento& s : senhas) {
        todas.push_back(&s);
        // Grouped by display name, so types sharing a name form one service. The map also orders
        // the services by name.
        porServico[cadastro.NomeTipo(s)].push_back(&s);
        if (s.terminal != 0)
            porTerminal[s.terminal].push_back(&s);
        if (s.status == u'F' && s.colaborador != 0)
            porAtendente[s.colaborador].push_back(s.Atendimento());
        if (s.emissao >= 0)
            ++f.chegadasPorHora[IndiceHora(s.emissao)];
        if (s.chamada >= 0)
            ++f.chamadasPorHora[IndiceHora(s.chamada)];
        if (s.terminal != 0 && s.Espera() >= 0) {
            const int minutos = s.Espera() / 60;
            // upper_bound picks the class. For example, 4 minutes gives class 0, while exactly 5
            // gives class 1, because a bound belongs to the class above it.
            const auto classe =
                std::upper_bound(kLimitesEsperaMin.begin(), kLimitesEsperaMin.end(), minutos) -
                kLimitesEsperaMin.begin();
            ++f.distribuicaoEspera[static_cast<size_t>(classe)];
        }
    }
    for (const auto& [nome, lista] : porServico)
        f.servicos.push_back(FigurasDe(nome, lista));
    for (const auto& [terminal, lista] : porTerminal)
        f.terminais.push_back(FigurasTerminal(cadastro.NomeTerminal(terminal), terminal, lista, pausas));
    std::sort(f.terminais.begin(), f.terminais.end(),
              [](const auto& a, const auto& b) { return a.nome < b.nome; });
    for (auto& [usuario, tempos] : porAtendente) {
        TFigurasAtendente a;
        const auto nome = cadastro.usuarios.find(usuario);
        a.nome = nome != cadastro.usuarios.end() ? nome->second : QStringLiteral("Usuário %1").arg(usuario);
        a.atendidas = static_cast<int>(tempos.size());
        std::erase_if(tempos, [](int t) { return t < 0; });
        a.atendimento = TEstatistica::De(std::move(tempos));
        f.atendentes.push_back(std::move(a));
    }
    std::sort(f.atendentes.begin(), f.atendentes.end(),
              [](const auto& a, const auto& b) { return a.nome < b.nome; });
    f.total = FigurasDe(QStringLiteral("Todos"), todas);
    // The waiting curve is built only for a single day.
    if (de == ate)
        f.aguardando = AguardandoNoDia(senhas);
    return f;
}

void TFigurasPeriodo::CortaEm(const QDateTime& agora) {
    // Only a report covering exactly today is trimmed. Points after the current minute are
    // dropped, and ultimaHora marks the hour reached.
    if (de != agora.date() || ate != agora.date())
        return;
    const int minuto = agora.time().msecsSinceStartOfDay() / 60000;
    std::erase_if(aguardando, [minuto](const auto& ponto) { return ponto.first > minuto; });
    ultimaHora = agora.time().hour();
}

void TRelatorioPeriodo::CortaEm(const QDateTime& agora) {
    periodo.CortaEm(agora);
    for (TFigurasPeriodo& dia : dias)
        dia.CortaEm(agora);
}

TRelatorioPeriodo TRelatorioPeriodo::Calcula(std::vector<TSenhaMovimento> senhas,
                                             const TCadastroEscritorio& cadastro, const QDate& de,
                                             const QDate& ate, bool porDia,
                                             const std::vector<TPausa>& pausas) {
    TRelatorioPeriodo r;
    if (porDia) {
        // The stable sort keeps read order within a day. Every ticket's day must lie in [de, ate],
        // which LeMovimento's BETWEEN ensures. A ticket outside that range would end the first
        // day's search at once, and every day would come out empty.
        std::stable_sort(senhas.begin(), senhas.end(),
                         [](const auto& a, const auto& b) { return a.dia < b.dia; });
        auto inicio = senhas.cbegin();
        for (QDate d = de; d <= ate; d = d.addDays(1)) {
            const auto fim =
                std::find_if(inicio, senhas.cend(), [&](const TSenhaMovimento& s) { return s.dia != d; });
            // Days with no tickets still get an entry, with zero figures.
            r.dias.push_back(TFigurasPeriodo::Calcula(std::span(inicio, fim), cadastro, d, d, pausas));
            inicio = fim;
        }
    }
    // The whole period is computed over all tickets, whatever `porDia` says.
    r.periodo = TFigurasPeriodo::Calcula(senhas, cadastro, de, ate, pausas);
    return r;
}

TCadastroEscritorio LeCadastro(TAnexo& anexo) {
    TCadastroEscritorio c;
    TDataSet e = anexo.Consulta(QStringLiteral("SELECT FIRST 1 FANTASIA FROM EMPRESA ORDER BY ID_EMPRESA"));
    // The company is the first EMPRESA row by ID, or empty when the table has no rows.
    c.empresa = e.IsEmpty() ? QString() : e.Fields(0).AsString().trimmed();
    TDataSet t =
        anexo.Consulta(QStringLiteral("SELECT ID_ATEND_TIPO, SIGLA, TITULO, SITUACAO FROM ATEND_TIPO"));
    for (t.First(); !t.Eof(); t.Next()) {
        const QString sigla = t.Fields(1).AsString().trimmed();
        const QString titulo = t.Fields(2).AsString().trimmed();
        // Labelled "letters · title", or just the title when there are no letters. This same text
        // is what groups services and names them.
        c.tipos[t.Fields(0).AsInteger()] = sigla.isEmpty() ? titulo : sigla + QStringLiteral(" · ") + titulo;
        c.tiposAtivos[t.Fields(0).AsInteger()] = t.Fields(3).AsString() == u'A';
    }
    TDataSet m = anexo.Consulta(QStringLiteral("SELECT T.ID_ATEND_TERM, (SELECT NOME FROM "
                                               "SP_NOME_TERMINAL(T.ID_ATEND_TERM)) FROM ATEND_TERMINAL T"));
    for (m.First(); !m.Eof(); m.Next())
        c.terminais[m.Fields(0).AsInteger()] = m.Fields(1).AsString().trimmed();
    return c;
}

std::map<int, QString> LeNomesUsuarios(TAnexo& anexo) {
    std::map<int, QString> nomes;
    TDataSet u = anexo.Consulta(QStringLiteral("SELECT UCIDUSER, UCUSERNAME FROM UC_USUARIOS_NOMES"));
    for (u.First(); !u.Eof(); u.Next())
        nomes[u.Fields(0).AsInteger()] = u.Fields(1).AsString().trimmed();
    return nomes;
}

std::vector<TSenhaMovimento> LeMovimento(TAnexo& anexo, const QDate& de, const QDate& ate) {
    // A period holds hundreds of thousands of tickets and the wire costs far more per row and per
    // column than the engine does per expression, so the engine packs each ticket into three
    // integers: day offset, status letter and preferential flag; issue and last call; start and
    // finish (seconds since the ticket's midnight, plus one, 0 for none).
    // The day's range walks IDX_ATEND_SENHA_DATA_STATUS; each ticket's last call comes through
    // the call log's foreign-key index. "+ 0" keeps the engine from answering MAX by walking the
    // whole log down its descending index on MOMENTO, once per ticket.
    TDataSet d = anexo.Consulta(
        QStringLiteral(
            "SELECT DATEDIFF(DAY FROM CAST(? AS DATE) TO S.DATA_SENHA) "
            "+ 1024 * ASCII_VAL(COALESCE(NULLIF(S.STATUS, ''), 'A')) + IIF(S.PREFERENCIAL = 1, 262144, 0), "
            "S.ID_ATEND_TIPO, S.ID_ATEND_TERM, "
            "COALESCE(DATEDIFF(SECOND FROM TIME '00:00:00' TO S.HORA_SENHA) + 1, 0) + 4194304 * "
            "COALESCE((SELECT DATEDIFF(SECOND FROM CAST(S.DATA_SENHA AS TIMESTAMP) TO MAX(C.MOMENTO + 0)) + "
            "1 "
            "FROM ATEND_CHAMADA C WHERE C.ID_ATEND_SENHA = S.ID_ATEND_SENHA AND C.TIPO = 'C'), 0), "
            "COALESCE(DATEDIFF(SECOND FROM TIME '00:00:00' TO S.HORA_ATEND) + 1, 0) + 4194304 * "
            "COALESCE(DATEDIFF(SECOND FROM TIME '00:00:00' TO S.HORA_FIM_ATEND) + 1, 0), "
            "S.SIGLA_SENHA, S.NUMERO_SENHA, S.ID_COLABORADOR "
            "FROM ATEND_SENHA S WHERE S.DATA_SENHA BETWEEN ? AND ?"),
        {de, de, ate});
    constexpr qint64 kMetade = 4194304; // 2^22: a first call up to 48 days after the issue still fits
    // Low part, then high part, each stored plus one so that 0 means none. For example, issue
    // 08:00:00 and call 08:10:00 arrive as 28801 + 4194304 × 29401, which gives back (28800,
    // 29400).
    const auto Par = [](qint64 n) {
        return std::pair<int, int>(static_cast<int>(n % kMetade) - 1, static_cast<int>(n / kMetade) - 1);
    };
    std::vector<TSenhaMovimento> senhas;
    senhas.reserve(static_cast<size_t>(d.RecordCount()));
    for (d.First(); !d.Eof(); d.Next()) {
        TSenhaMovimento s;
        const qint64 dia = d.Fields(0).AsLargeInt();
        // The day offset sits in the low 10 bits, the status letter's code in the next 8, and the
        // preferential flag above them. For example, 2 + 70 × 1024 = 71682 gives day de+2, status
        // 'F' and not preferential.
        s.dia = de.addDays(dia % 1024);
        s.status = QChar(static_cast<char16_t>(dia / 1024 % 256));
        s.preferencial = dia >= 262144;
        s.tipo = d.Fields(1).AsInteger();
        s.terminal = d.Fields(2).AsInteger();
        std::tie(s.emissao, s.chamada) = Par(d.Fields(3).AsLargeInt());
        std::tie(s.inicio, s.fim) = Par(d.Fields(4).AsLargeInt());
        s.sigla = d.Fields(5).AsString().trimmed();
        s.numero = d.Fields(6).AsInteger();
        s.colaborador = d.Fields(7).AsInteger();
        senhas.push_back(std::move(s));
    }
    return senhas;
}

std::vector<TPausa> LePausas(TAnexo& anexo, const QDate& de, const QDate& ate) {
    // Selects the pauses that overlap [de, ate + 1 day). A pause still open is taken as ending at
    // the server's current time.
    TDataSet d = anexo.Consulta(QStringLiteral("SELECT ID_ATEND_TERM, INICIO, COALESCE(FIM, "
                                               "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)) FROM ATEND_PAUSA "
                                               "WHERE INICIO < ? AND (FIM IS NULL OR FIM >= ?)"),
                                {QDateTime(ate.addDays(1), QTime(0, 0)), QDateTime(de, QTime(0, 0))});
    std::vector<TPausa> pausas;
    for (d.First(); !d.Eof(); d.Next()) {
        const int terminal = d.Fields(0).AsInteger();
        const QDateTime inicio = d.Fields(1).Value().toDateTime();
        const QDateTime fim = d.Fields(2).Value().toDateTime();
        // One piece per day it covers.
        for (QDate dia = std::max(inicio.date(), de); dia <= std::min(fim.date(), ate);
             dia = dia.addDays(1)) {
            // A pause spread over several days gets cut at midnight. For example, 23:50 to 00:10
            // becomes (day 1, 85800, 86400) and (day 2, 0, 600).
            const int a = dia == inicio.date() ? inicio.time().msecsSinceStartOfDay() / 1000 : 0;
            const int b = dia == fim.date() ? fim.time().msecsSinceStartOfDay() / 1000 : kDiaS;
            pausas.push_back({dia, terminal, a, b});
        }
    }
    return pausas;
}

// Uses the database server's clock, the same one that stamps the tickets, so "now" and the ticket
// times are compared on a single clock.
QDateTime MomentoDoServidor(TAnexo& anexo) {
    return anexo.Consulta(QStringLiteral("SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP) FROM RDB$DATABASE"))
        .Fields(0)
        .Value()
        .toDateTime();
}

QDate DataDoServidor(TAnexo& anexo) {
    return MomentoDoServidor(anexo).date();
}

TAgora LeAgora(TAnexo& anexo) {
    TAgora a;
    a.momento = MomentoDoServidor(anexo);
    const TCadastroEscritorio cadastro = LeCadastro(anexo);
    a.empresa = cadastro.empresa;
    const QDate hoje = a.momento.date();
    const int agora = a.momento.time().msecsSinceStartOfDay() / 1000;
    const std::vector<TSenhaMovimento> senhas = LeMovimento(anexo, hoje, hoje);
    std::map<QString, TAgora::TServico> servicos;
    // Every active type is seeded first, so a service with no tickets today still shows with
    // zeros. Tickets of inactive or unknown types add their own entries below.
    for (const auto& [id, nome] : cadastro.tipos)
        if (cadastro.tiposAtivos.at(id))
            servicos[nome].nome = nome;
    std::map<int, TAgora::TTerminal> terminais;
    for (const auto& [id, nome] : cadastro.terminais)
        terminais[id].nome = nome;
    for (const TSenhaMovimento& s : senhas) {
        TAgora::TServico& servico = servicos[cadastro.NomeTipo(s)];
        servico.nome = cadastro.NomeTipo(s);
        ++servico.emitidas;
        if (s.status == u'F')
            ++servico.atendidas;
        if (s.Aguardando()) {
            ++(s.preferencial ? servico.aguardandoPreferencial : servico.aguardandoNormal);
            if (s.emissao >= 0)
                servico.maiorEsperaS = std::max(servico.maiorEsperaS, std::max(0, agora - s.emissao));
        }
        // A terminal's state comes from its ticket being called ('A') or served ('E'). When
        // several match, the last one read wins. `desde` is the start time while serving and the
        // call time while calling.
        if (s.terminal != 0 && (s.status == u'A' || s.status == u'E')) {
            TAgora::TTerminal& t = terminais[s.terminal];
            if (t.nome.isEmpty())
                t.nome = cadastro.NomeTerminal(s.terminal);
            t.estado =
                s.status == u'E' ? TAgora::EstadoTerminal::EmAtendimento : TAgora::EstadoTerminal::Chamando;
            t.senha = s.sigla + u'-' + QString::number(s.numero);
            t.desde = s.status == u'E' ? s.inicio : s.chamada;
        }
    }
    for (auto& [nome, servico] : servicos)
        a.servicos.push_back(servico);
    for (auto& [id, terminal] : terminais)
        a.terminais.push_back(terminal);
    // Stable, so terminals with the same name keep their ID order.
    std::stable_sort(a.terminais.begin(), a.terminais.end(),
                     [](const auto& x, const auto& y) { return x.nome < y.nome; });
    return a;
}

// LeMedicoes fills the whole period's measurement through its last argument and returns the
// per-day ones, which are matched to the daily figures by date. A day with no measurement keeps
// its default.
void LeErroEstimativa(TAnexo& anexo, TRelatorioPeriodo& relatorio) {
    TMedicaoDia periodo;
    const std::vector<TMedicaoDia> dias =
        LeMedicoes(anexo, relatorio.periodo.de, relatorio.periodo.ate, periodo);
    relatorio.periodo.erroEstimativa = periodo;
    for (TFigurasPeriodo& f : relatorio.dias)
        for (const TMedicaoDia& d : dias)
            if (d.dia == f.de)
                f.erroEstimativa = d;
}
