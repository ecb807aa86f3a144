#pragma once

#include "queue/FilaEmOrdem.h"

#include <QString>
#include <map>
#include <vector>

// How long a waiting ticket will wait for its call, from what the counters did today.
//
// The time a ticket of a type costs a counter is its cycle: from its call to the counter's next
// call (the walk to the counter, recalls, a no-show, the service and what follows it), measured
// between two calls of one counter that had a ticket waiting all along and took no pause between
// them. The mean of those cycles in the last hour (at least kMinimoAmostras), else of the whole
// day; else start -> finish of the type (last hour, else day) plus the office's mean walk (call ->
// start); else the office's mean cycle, else its mean service plus walk; else kPadraoS (and the
// estimate says it is still "calculando").
//
// The wait: the calls are played forward with those times at the counters serving now (the caller
// leaves out the paused and the idle ones). Each is free when its ticket in hand ends (its cycle
// less what passed since the call, at least a quarter of it) or now. The counter free first calls
// the first ticket of its own calling order over what still waits (its mode, its types, the ratio
// from the run of normal calls, which each call moves as the database does) and is then busy for
// that ticket's cycle; a counter with nothing to call drops out. A ticket's estimate is the moment
// it is called. Tickets issued later are not foreseen.
struct TAtendimentoFeito {
    QString sigla;
    int inicio = 0; // seconds of the day
    int fim = 0;
    int chamada = -1; // its call, -1 when unknown
};

// One cycle of a counter: the ticket called at `inicio` (its letters) until its next call at `fim`.
struct TCicloFeito {
    QString sigla;
    int inicio = 0;
    int fim = 0;
};

// A call or recall of the day as the call log keeps it.
struct TChamadaFeita {
    int terminal = 0;
    int momento = 0; // seconds of the day
    int senha = 0;   // the ticket's key
    bool rechamada = false;
};

// A counter's pause of the day; `fim` -1 while it lasts.
struct TPausaFeita {
    int terminal = 0;
    int inicio = 0;
    int fim = -1;
};

// What the cycles need of a called ticket: its queue's letters, its issue and the end of its
// service (-1 when it has none), seconds of the day.
struct TSenhaDoCiclo {
    QString sigla;
    int emissao = 0;
    int fim = -1;
};

// The cycles of the day from its calls (any order; recalls are left out), by the rule above;
// `senhas` by key.
std::vector<TCicloFeito> CiclosDoDia(std::vector<TChamadaFeita> chamadas, const std::vector<TPausaFeita>& pausas,
                                     const std::map<int, TSenhaDoCiclo>& senhas);

struct TTerminalAgora {
    bool ocupado = false; // a ticket in hand (called or in attendance)
    QString sigla;        // of that ticket
    int desde = -1; // its call (else the start of the attendance), seconds of the day; -1 unknown
};

class TTemposAtendimento final {
public:
    static constexpr int kJanelaS = 3600;
    static constexpr int kMinimoAmostras = 3;
    static constexpr int kPadraoS = 300;

    TTemposAtendimento(const std::vector<TAtendimentoFeito>& feitos, int agora,
                       const std::vector<TCicloFeito>& ciclos = {});
    // The time a ticket of the letters costs a counter, in seconds.
    double Medio(const QString& sigla) const;
    // Whether the day has enough history for any figure but the default.
    bool TemHistorico() const { return m_cicloGeral > 0 || m_geral > 0; }

private:
    std::map<QString, double> m_cicloHora;
    std::map<QString, double> m_cicloDia;
    std::map<QString, double> m_hora;
    std::map<QString, double> m_dia;
    double m_cicloGeral = 0;
    double m_geral = 0;
    double m_caminhada = 0; // call -> start
};

struct TEstimativa {
    int segundos = 0;
    bool calculando = true; // too little history
    bool semGuiche = false; // no counter that serves the ticket is serving now: no time at all
};

// The calls played forward: terminal i of `terminais` holds what `agora[i]` says. The estimate of
// every ticket of `aguardando` (key order) that some terminal calls.
std::map<int, TEstimativa> ReproduzChamadas(const std::vector<TSenhaEmEspera>& aguardando,
                                            const std::vector<TTerminalFila>& terminais,
                                            const std::vector<TTerminalAgora>& agora, int contador,
                                            int relacao, const TTemposAtendimento& tempos, int instante);

// The naive figure the estimate is measured against: position x mean service time / terminals.
int EstimativaIngenua(int aFrente, double medioS, int terminais);

// "cerca de 15 min", "menos de 1 min", "cerca de 1 h 20 min"; "calculando…"; "Nenhum guichê está
// atendendo este serviço agora".
QString TextoEspera(const TEstimativa& estimativa);
