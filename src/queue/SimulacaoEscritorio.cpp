/*
 * Plays office days in memory and measures the queue estimate against the waits that follow. A
 * TDiaSimulado draws the day's arrivals, then steps from event to event: an arrival, a counter
 * finishing, or an absence ending. At each step it closes finished tickets, issues arrivals with
 * the estimate read from a photo of the day as then known, and lets free counters call in
 * OrdemDoTerminal order. SimulaDias runs the days on one seeded generator, learns the error range
 * on the first half and checks it on the second. TabelaSimulacao formats the result.
 */
#include "SimulacaoEscritorio.h"

#include "queue/FaixaEstimativa.h"
#include "queue/SituacaoFila.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

struct TTipoSimulado {
    const char* sigla;
    const char* nome;
    double parcela;  // of the arrivals
    double medianaS; // of the service time (log-normal)
};

// The shares add up to 1. Chega picks a type by subtracting them in this order.
constexpr TTipoSimulado kTipos[] = {
    {"CA", "Cadastro", 0.35, 360},
    {"IN", "Informações", 0.25, 150},
    {"AP", "Aposentadoria", 0.10, 720},
    {"PG", "Pagamentos", 0.20, 240},
    {"ND", "Negociação de dívidas", 0.10, 300},
};
constexpr double kDispersao = 0.5;     // sigma of the log of the service time
constexpr double kPreferenciais = 0.2; // share of preferential tickets
constexpr double kCaminhadaMedianaS = 40; // from the call to the start at the counter (log-normal)
constexpr double kCaminhadaDispersao = 0.6;
constexpr double kAtrasados = 0.12;  // customers who come only after a recall
constexpr double kAusentes = 0.05;   // customers who never come: two recalls, then the next call
constexpr int kRechamadaS = 45;      // between a call and its recall
constexpr double kSaidas = 0.5;      // counters that leave once a day without a pause (idle)
constexpr int kAbertura = 8 * 3600;
constexpr int kUltimaChegada = 17 * 3600;
// The preferential-to-normal ratio, used both in each counter's calling order and in the photo the
// estimate reads.
constexpr int kRelacao = 3;
// Arrivals per hour from 8:00 to 16:00.
constexpr double kChegadasPorHora[] = {23, 41, 47, 36, 27, 32, 38, 32, 14};

// A time a counter calls nobody: a pause the attendant records, or a silent absence.
struct TAusencia {
    int de = -1; // seconds of the day
    int ate = -1;
    bool registrada = true;
};

struct TTerminalSimulado {
    TTerminalFila fila;
    int pausaDe = -1; // the lunch pause, seconds of the day
    int pausaAte = -1;
    // Time the counter's current ticket ends (or its no-show recalls end). A counter holding no
    // ticket may call only once this has passed.
    int livreEm = 0;
    int senha = -1; // index of the ticket in hand
    std::vector<TAusencia> ausencias;
};

// Five counters with their modes and types, three of them with a lunch pause. Counter 5 offers
// every type, so every ticket has at least one counter.
std::vector<TTerminalSimulado> Terminais() {
    const QStringList todos = {QStringLiteral("CA"), QStringLiteral("IN"), QStringLiteral("AP"),
                               QStringLiteral("PG"), QStringLiteral("ND")};
    return {
        {{1, QStringLiteral("TD"), {QStringLiteral("CA"), QStringLiteral("IN"), QStringLiteral("AP")}},
         -1,
         -1,
         0,
         -1,
         {}},
        {{2, QStringLiteral("TD"), {QStringLiteral("CA"), QStringLiteral("IN")}},
         12 * 3600,
         13 * 3600,
         0,
         -1,
         {}},
        {{3, QStringLiteral("PN"), {QStringLiteral("PG"), QStringLiteral("ND")}},
         12 * 3600 + 1800,
         13 * 3600 + 1800,
         0,
         -1,
         {}},
        {{4, QStringLiteral("NP"), {QStringLiteral("CA"), QStringLiteral("PG")}}, -1, -1, 0, -1, {}},
        {{5, QStringLiteral("SP"), todos}, 11 * 3600 + 1800, 12 * 3600 + 1800, 0, -1, {}},
    };
}

// chegada and chamada are seconds of the day, and their difference is the wait measured.
// estimativa and ingenua are what the photo gave at issue.
struct TSenhaSimulada {
    TSenhaDoDia dados;
    int chegada = 0;
    int chamada = -1;
    bool veio = true; // false: a no-show
    int estimativa = 0;
    int ingenua = 0;
    bool calculando = false;
    bool semGuiche = false; // issued while no counter serving it was working: no time shown
};

class TDiaSimulado final {
public:
    // The photo's fixed parts (titles, counters, ratio) are set once. Each counter draws its
    // absences here, so the draws depend on the shared generator's state.
    explicit TDiaSimulado(std::mt19937& sorteio) : m_sorteio(sorteio), m_terminais(Terminais()) {
        for (const TTipoSimulado& t : kTipos)
            m_foto.titulosSiglas[QString::fromUtf8(t.sigla)] = QString::fromUtf8(t.nome);
        for (TTerminalSimulado& t : m_terminais) {
            m_foto.terminais.push_back(t.fila);
            SorteiaAusencias(t);
        }
        m_foto.relacao = kRelacao;
    }

    // Returns every ticket of the day with its call time and the estimates shown at issue. All
    // counters start free at opening.
    std::vector<TSenhaSimulada> Joga() {
        std::vector<int> chegadas = Chegadas();
        size_t proxima = 0;
        int agora = kAbertura;
        for (TTerminalSimulado& t : m_terminais)
            t.livreEm = kAbertura;
        // The day goes on while tickets are still to arrive, waiting or in service. A counter that
        // is free but absent wakes the loop when its absence ends, and only if some ticket it
        // offers is waiting.
        while (proxima < chegadas.size() || Aguardando() > 0 || Ocupados() > 0) {
            // The next moment something happens: an arrival or a counter that frees or comes back.
            int seguinte = proxima < chegadas.size() ? chegadas[proxima] : std::numeric_limits<int>::max();
            for (const TTerminalSimulado& t : m_terminais) {
                if (t.senha >= 0)
                    seguinte = std::min(seguinte, t.livreEm);
                else if (!OrdemDe(t).empty())
                    seguinte = std::min(seguinte, Pausa(t, std::max(agora, t.livreEm)));
            }
            // Nothing can happen any more: the tickets still waiting are ones that no counter
            // offers.
            if (seguinte == std::numeric_limits<int>::max())
                break; // tickets that no counter offers
            // The max keeps the clock from going back. Ending, arriving and calling run in that
            // order, so a counter that frees at an arrival's second can call that ticket.
            agora = std::max(agora, seguinte);
            Termina(agora);
            while (proxima < chegadas.size() && chegadas[proxima] <= agora)
                Chega(chegadas[proxima++]);
            Chama(agora);
        }
        return m_senhas;
    }

private:
    // Arrivals follow exponential gaps whose rate is the table's figure for the hour the previous
    // arrival fell in. For example, at 9:30 the hour index is 1, so 41 per hour and a mean gap of
    // about 88 s. The last table entry covers every later hour, and arrivals at or past 17:00 are
    // dropped.
    std::vector<int> Chegadas() {
        std::vector<int> chegadas;
        double t = kAbertura;
        std::exponential_distribution<double> intervalo(1.0);
        while (t < kUltimaChegada) {
            const size_t hora = static_cast<size_t>((static_cast<int>(t) - kAbertura) / 3600);
            const double porSegundo =
                kChegadasPorHora[std::min(hora, std::size(kChegadasPorHora) - 1)] / 3600.0;
            t += intervalo(m_sorteio) / porSegundo;
            if (t < kUltimaChegada)
                chegadas.push_back(static_cast<int>(t));
        }
        return chegadas;
    }

    // Lunch, a recorded break of 10-20 minutes in the afternoon, and for some counters a silent
    // absence of 10-25 minutes at some moment of the day.
    void SorteiaAusencias(TTerminalSimulado& t) {
        std::uniform_int_distribution<int> tarde(14 * 3600, 16 * 3600);
        std::uniform_int_distribution<int> pausa(600, 1200);
        std::uniform_int_distribution<int> dia(9 * 3600, 16 * 3600);
        std::uniform_int_distribution<int> saida(600, 1500);
        std::uniform_real_distribution<double> u(0, 1);
        // The lunch pause, when the counter has one, becomes a recorded absence like the afternoon
        // break. Unrecorded absences appear in no photo, so only the idle rule can notice them.
        if (t.pausaDe >= 0)
            t.ausencias.push_back({t.pausaDe, t.pausaAte, true});
        const int de = tarde(m_sorteio);
        t.ausencias.push_back({de, de + pausa(m_sorteio), true});
        if (u(m_sorteio) < kSaidas) {
            const int sai = dia(m_sorteio);
            t.ausencias.push_back({sai, sai + saida(m_sorteio), false});
        }
    }

    // The moment a free counter can call: after any absence `t` falls in.
    static int Pausa(const TTerminalSimulado& terminal, int t) {
        // Absences can overlap or follow one another. The scan repeats until `t` lies in none of
        // them. For example, 12:10 inside a lunch 12:00–13:00, followed by a silent absence
        // 12:55–13:10, gives 13:00 and then 13:10.
        for (bool mudou = true; mudou;) {
            mudou = false;
            for (const TAusencia& a : terminal.ausencias)
                if (t >= a.de && t < a.ate) {
                    t = a.ate;
                    mudou = true;
                }
        }
        return t;
    }

    // Waiting means status 'A' and no counter yet. A called ticket keeps 'A' with its counter set
    // until Termina closes it.
    int Aguardando() const {
        return static_cast<int>(std::count_if(m_senhas.begin(), m_senhas.end(), [](const TSenhaSimulada& s) {
            return s.dados.status == u'A' && s.dados.terminal == 0;
        }));
    }

    int Ocupados() const {
        return static_cast<int>(std::count_if(m_terminais.begin(), m_terminais.end(),
                                              [](const auto& t) { return t.senha >= 0; }));
    }

    void Termina(int agora) {
        for (TTerminalSimulado& t : m_terminais) {
            if (t.senha >= 0 && t.livreEm <= agora) {
                TSenhaSimulada& s = m_senhas[static_cast<size_t>(t.senha)];
                // A ticket ends as 'F' when the customer came and as 'N' for a no-show, whatever
                // the time the counter was busy.
                s.dados.status = s.veio ? u'F' : u'N';
                t.senha = -1;
            }
        }
    }

    std::vector<int> OrdemDe(const TTerminalSimulado& t) const {
        std::vector<TSenhaEmEspera> aguardando;
        for (const TSenhaSimulada& s : m_senhas)
            if (s.dados.status == u'A' && s.dados.terminal == 0)
                aguardando.push_back({s.dados.chave, s.dados.sigla, s.dados.numero, s.dados.preferencial});
        // The keys come back in calling order. Because key is index + 1, Chama turns the first key
        // into its index.
        return OrdemDoTerminal(aguardando, t.fila, m_foto.contador, kRelacao);
    }

    void Chega(int momento) {
        std::uniform_real_distribution<double> u(0, 1);
        double x = u(m_sorteio);
        // Example: with x = 0.62, CA leaves 0.27, IN leaves 0.02, AP goes below 0, so the ticket
        // is AP. Rounding that leaves x at or above 0 after the last share still gives the last
        // type, because `tipo` is set before the test.
        const TTipoSimulado* tipo = &kTipos[0];
        for (const TTipoSimulado& t : kTipos) {
            tipo = &t;
            if ((x -= t.parcela) < 0)
                break;
        }
        TSenhaSimulada s;
        s.chegada = momento;
        // Keys and numbers run 1, 2, 3… in arrival order. OrdemDe and Chama rely on key = index +
        // 1.
        s.dados.chave = static_cast<int>(m_senhas.size()) + 1;
        s.dados.sigla = s.dados.fila = QString::fromUtf8(tipo->sigla);
        s.dados.numero = s.dados.chave;
        s.dados.preferencial = u(m_sorteio) < kPreferenciais ? 1 : 0;
        s.dados.status = u'A';
        s.dados.emissao = momento;
        m_senhas.push_back(s);
        // The photo is taken after the ticket is pushed, so the ticket is waiting in it and
        // PreveFila gives it a place.
        const TFotoFila foto = Foto(momento);
        const TLugarNaFila lugar = LugarNaFila(foto, s.dados.chave);
        m_senhas.back().estimativa = lugar.espera.segundos;
        m_senhas.back().ingenua = lugar.ingenua;
        m_senhas.back().calculando = lugar.espera.calculando;
        m_senhas.back().semGuiche = lugar.espera.semGuiche;
    }

    void Chama(int agora) {
        for (TTerminalSimulado& t : m_terminais) {
            // A counter calls only when it holds nothing, its last ticket is over and it is in no
            // absence at this second.
            if (t.senha >= 0 || t.livreEm > agora || Pausa(t, agora) != agora)
                continue;
            const std::vector<int> ordem = OrdemDe(t);
            if (ordem.empty())
                continue;
            TSenhaSimulada& s = m_senhas[static_cast<size_t>(ordem.front() - 1)];
            // A normal call adds one to the run of normal calls, and a preferential call resets it
            // to 0. The ordering uses this run with the ratio.
            m_foto.contador = s.dados.preferencial == 0 ? m_foto.contador + 1 : 0;
            s.chamada = agora;
            s.dados.terminal = t.fila.id;
            // The first call is recorded at `agora`. Recalls are added by Atende at future
            // moments, which Foto hides until they are reached.
            m_foto.chamadas.push_back({t.fila.id, agora, s.dados.chave, false});
            Atende(s, t, agora);
            // The index comes from the reference's position in m_senhas. Nothing is added to the
            // vector between the lookup and here.
            t.senha = static_cast<int>(&s - m_senhas.data());
        }
    }

    // The customer walks to the counter (after a recall when late) and is served; a no-show costs
    // the counter two recalls.
    void Atende(TSenhaSimulada& s, TTerminalSimulado& t, int agora) {
        std::uniform_real_distribution<double> u(0, 1);
        std::lognormal_distribution<double> caminhada(std::log(kCaminhadaMedianaS), kCaminhadaDispersao);
        const double sorte = u(m_sorteio);
        int chega = agora;
        // About 5 % never come: recalls at +45 s and +90 s, and the counter is held until +135 s
        // with no start or end recorded.
        if (sorte < kAusentes) {
            s.veio = false;
            for (int r = 1; r <= 2; ++r)
                m_foto.chamadas.push_back({t.fila.id, agora + r * kRechamadaS, s.dados.chave, true});
            t.livreEm = agora + 3 * kRechamadaS;
            return;
        }
        // Draws in [0.05, 0.17) are late customers: one recall at +45 s, and the walk starts from
        // it.
        if (sorte < kAusentes + kAtrasados) {
            chega += kRechamadaS;
            m_foto.chamadas.push_back({t.fila.id, chega, s.dados.chave, true});
        }
        // Walk and service are both log-normal around their medians. A 360 s median with sigma 0.5
        // gives about two thirds of services between roughly 220 and 590 s. The type is always
        // found, since each ticket's sigla comes from kTipos.
        s.dados.inicio = chega + static_cast<int>(std::lround(caminhada(m_sorteio)));
        const TTipoSimulado& tipo = *std::find_if(std::begin(kTipos), std::end(kTipos), [&](const TTipoSimulado& x) {
            return s.dados.sigla == QString::fromUtf8(x.sigla);
        });
        std::lognormal_distribution<double> servico(std::log(tipo.medianaS), kDispersao);
        s.dados.fim = s.dados.inicio + static_cast<int>(std::lround(servico(m_sorteio)));
        t.livreEm = s.dados.fim;
    }

    // What the ticket's page would read at that moment.
    TFotoFila Foto(int agora) {
        // A start that has passed turns a called ticket into 'E'. An end is kept only for finished
        // tickets, and a start is dropped while the status is 'A', so no photo shows a time still
        // to come.
        TFotoFila foto = m_foto;
        foto.agora = agora;
        foto.senhas.reserve(m_senhas.size());
        for (const TSenhaSimulada& s : m_senhas) {
            TSenhaDoDia d = s.dados;
            // Times are known once they have happened.
            if (d.status == u'A' && d.terminal != 0 && d.inicio >= 0 && d.inicio <= agora)
                d.status = u'E';
            if (d.status != u'F')
                d.fim = -1;
            if (d.status == u'A')
                d.inicio = -1;
            foto.senhas.push_back(d);
        }
        // Recalls scheduled after `agora` are dropped. A recorded absence that has begun but not
        // ended is shown as an open pause, with -1 as its end.
        std::erase_if(foto.chamadas, [&](const TChamadaFeita& c) { return c.momento > agora; });
        for (const TTerminalSimulado& t : m_terminais)
            for (const TAusencia& a : t.ausencias)
                if (a.registrada && a.de <= agora)
                    foto.pausas.push_back({t.fila.id, a.de, agora < a.ate ? -1 : a.ate});
        // Fills the photo's prediction for every waiting ticket, which Chega then reads by key.
        PreveFila(foto);
        return foto;
    }

    std::mt19937& m_sorteio;
    std::vector<TTerminalSimulado> m_terminais;
    std::vector<TSenhaSimulada> m_senhas;
    TFotoFila m_foto;
};

double Mediana(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the two middle values: {1, 2, 3, 4} gives 2.5. An empty list gives 0.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString Decimal(double v, int casas) {
    // Fixed decimals with a comma separator, e.g. 2.5 with one place reads "2,5".
    return QString::number(v, 'f', casas).replace(u'.', u',');
}

} // namespace

// The same day count and seed give the same result, since every draw comes from one generator
// shared by the days in order. Each day starts from a fresh TDiaSimulado, with free counters and
// no tickets.
TResultadoSimulacao SimulaDias(int dias, unsigned semente) {
    std::mt19937 sorteio(semente);
    TResultadoSimulacao r;
    r.dias = dias;
    std::vector<double> erros;
    std::vector<double> errosIngenuos;
    std::vector<double> esperas;
    std::vector<double> vieses;
    std::vector<double> viesesIngenuos;
    int dentro = 0;
    int dentroIngenuo = 0;
    // The range is learnt on the first half of the days and checked on the second, as an office
    // publishes what its past days measured.
    std::vector<TEstimativaMedida> aprendidas;
    std::vector<TEstimativaMedida> conferidas;
    // Example: 5 days learn on days 0–1 and check on days 2–4. With 1 day, that day serves both
    // halves. With 0 days nothing is played and every figure stays 0.
    const int diasAprendidos = dias > 1 ? dias / 2 : 1;
    for (int d = 0; d < dias; ++d) {
        for (const TSenhaSimulada& s : TDiaSimulado(sorteio).Joga()) {
            const double espera = s.chamada - s.chegada;
            ++r.senhas;
            r.calculando += s.calculando ? 1 : 0;
            // These tickets still count in senhas and calculando, but in none of the errors,
            // medians, shares or range.
            if (s.semGuiche) {
                ++r.semGuiche; // no figure was shown to measure
                continue;
            }
            const TEstimativaMedida medida{s.estimativa, static_cast<int>(espera)};
            if (d < diasAprendidos)
                aprendidas.push_back(medida);
            if (d >= diasAprendidos || dias == 1)
                conferidas.push_back(medida);
            esperas.push_back(espera / 60);
            erros.push_back(std::abs(s.estimativa - espera) / 60);
            vieses.push_back((s.estimativa - espera) / 60);
            viesesIngenuos.push_back((s.ingenua - espera) / 60);
            errosIngenuos.push_back(std::abs(s.ingenua - espera) / 60);
            // The ±30 % share counts only waits over 5 minutes. For a wait of 600 s, an estimate
            // from 420 to 780 s is inside.
            if (espera > 300) {
                ++r.senhasAcimaDe5Min;
                dentro += std::abs(s.estimativa - espera) <= 0.3 * espera ? 1 : 0;
                dentroIngenuo += std::abs(s.ingenua - espera) <= 0.3 * espera ? 1 : 0;
            }
        }
    }
    r.erroMedianoMin = Mediana(erros);
    r.erroMedianoIngenuoMin = Mediana(errosIngenuos);
    r.esperaMedianaMin = Mediana(esperas);
    r.viesMin = Mediana(vieses);
    r.viesIngenuoMin = Mediana(viesesIngenuos);
    if (r.senhasAcimaDe5Min > 0) {
        r.dentro30 = static_cast<double>(dentro) / r.senhasAcimaDe5Min;
        r.dentro30Ingenuo = static_cast<double>(dentroIngenuo) / r.senhasAcimaDe5Min;
    }
    // The range is learnt only from the learning half's measures, and the coverage below counts
    // only the checking half. A checking half with no measures gives 0.
    r.faixa = FaixaDosErros(aprendidas, diasAprendidos);
    const auto cobertas = std::count_if(conferidas.begin(), conferidas.end(),
                                        [&](const TEstimativaMedida& m) { return DentroDaFaixa(m, r.faixa); });
    r.cobertura = conferidas.empty() ? 0 : static_cast<double>(cobertas) / static_cast<double>(conferidas.size());
    return r;
}

// QString::arg fills the lowest placeholders still open. The single calls take %1–%5, the
// six-value call takes %6–%11 in order, %12 is semGuiche, and the last call gives %13–%17.
QString TabelaSimulacao(const TResultadoSimulacao& r) {
    return QStringLiteral("%1 dias simulados, %2 senhas (espera mediana %3 min; %4 esperaram mais de 5 min; "
                          "%5 emitidas com \"calculando…\", %12 sem guichê atendendo)\n\n"
                          "| Estimativa | erro absoluto mediano | dentro de ±30 % (esperas > 5 min) | erro "
                          "mediano com sinal |\n"
                          "|---|---|---|---|\n"
                          "| a da página da senha | %6 min | %7 % | %10 min |\n"
                          "| ingênua (posição × tempo médio ÷ guichês) | %8 min | %9 % | %11 min |\n\n"
                          "Faixa publicada (quantis %13 e %14 do erro relativo, aprendidos na primeira metade "
                          "dos dias): da estimativa %15 % a +%16 %; cobre a espera real de %17 % das senhas "
                          "da segunda metade.\n")
        .arg(r.dias)
        .arg(r.senhas)
        .arg(Decimal(r.esperaMedianaMin, 1))
        .arg(r.senhasAcimaDe5Min)
        .arg(r.calculando)
        .arg(Decimal(r.erroMedianoMin, 1), Decimal(100 * r.dentro30, 0), Decimal(r.erroMedianoIngenuoMin, 1),
             Decimal(100 * r.dentro30Ingenuo, 0), Decimal(r.viesMin, 1), Decimal(r.viesIngenuoMin, 1))
        .arg(r.semGuiche)
        .arg(Decimal(TFaixaErro::kQuantilBaixo, 2), Decimal(TFaixaErro::kQuantilAlto, 2),
             Decimal(100 * r.faixa.baixo, 0), Decimal(100 * r.faixa.alto, 0), Decimal(100 * r.cobertura, 0));
}
