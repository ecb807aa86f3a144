#pragma once

#include "queue/FilaEmOrdem.h"

#include <QString>
#include <map>
#include <vector>

// How long a waiting ticket will wait for its call, from what the office did today.
//
// Service time of a type: the mean of start -> finish of its tickets finished in the last hour
// (at least kMinimoAmostras of them), else of the whole day, else the mean of every type of the
// day, else kPadraoS (and the estimate says it is still "calculando").
//
// The wait: the calls are played forward with those times. Each terminal is free when its ticket
// in hand ends (its type's service time less what has already passed, at least a quarter of it; a
// ticket called and not yet started counts whole) or now. The terminal free first calls the first
// ticket of its own calling order over what still waits (its mode, its types, the ratio from the
// run of normal calls, which each call moves as the database does) and is then busy for that
// ticket's type's service time; a terminal with nothing to call drops out. A ticket's estimate is
// the moment it is called. Tickets issued later are not foreseen.
struct TAtendimentoFeito {
    QString sigla;
    int inicio = 0; // seconds of the day
    int fim = 0;
};

struct TTerminalAgora {
    bool ocupado = false; // a ticket in hand (called or in attendance)
    bool emAtendimento = false;
    QString sigla; // of that ticket
    int desde = 0; // the start of the attendance, seconds of the day
};

class TTemposAtendimento final {
public:
    static constexpr int kJanelaS = 3600;
    static constexpr int kMinimoAmostras = 3;
    static constexpr int kPadraoS = 300;

    TTemposAtendimento(const std::vector<TAtendimentoFeito>& feitos, int agora);
    // The service time of the letters, in seconds.
    double Medio(const QString& sigla) const;
    // Whether the day has enough history for any figure but the default.
    bool TemHistorico() const { return m_geral > 0; }

private:
    std::map<QString, double> m_hora;
    std::map<QString, double> m_dia;
    double m_geral = 0;
};

struct TEstimativa {
    int segundos = 0;
    bool calculando = true; // too little history (or no terminal offers the ticket)
};

// The calls played forward: terminal i of `terminais` holds what `agora[i]` says. The estimate of
// every ticket of `aguardando` (key order) that some terminal calls.
std::map<int, TEstimativa> ReproduzChamadas(const std::vector<TSenhaEmEspera>& aguardando,
                                            const std::vector<TTerminalFila>& terminais,
                                            const std::vector<TTerminalAgora>& agora, int contador,
                                            int relacao, const TTemposAtendimento& tempos, int instante);

// The naive figure the estimate is measured against: position x mean service time / terminals.
int EstimativaIngenua(int aFrente, double medioS, int terminais);

// "cerca de 15 min", "menos de 1 min", "cerca de 1 h 20 min"; "calculando…".
QString TextoEspera(const TEstimativa& estimativa);
