#pragma once

#include <QString>
#include <map>
#include <vector>

// How long a waiting ticket will wait for its call, from what the office did today.
//
// Service time of a type: the mean of start -> finish of its tickets finished in the last hour
// (at least kMinimoAmostras of them), else of the whole day, else the mean of every type of the
// day, else kPadraoS (and the estimate says it is still "calculando").
//
// The wait: each terminal offering the ticket is free when its ticket in hand ends (its type's
// service time less what has already passed, at least a quarter of it; a ticket called and not yet
// started counts whole) or now. The tickets ahead go, in calling order, each to the terminal free
// first, which is then busy for that ticket's type's service time; the ticket's call comes when
// the first terminal is free after them.
struct TAtendimentoFeito {
    QString sigla;
    int inicio = 0; // seconds of the day
    int fim = 0;
};

struct TTerminalAgora {
    bool ocupado = false;  // a ticket in hand (called or in attendance)
    bool emAtendimento = false;
    QString sigla;         // of that ticket
    int desde = 0;         // the start of the attendance, seconds of the day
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

TEstimativa EstimaEspera(const TTemposAtendimento& tempos, const std::vector<QString>& siglasAFrente,
                         const std::vector<TTerminalAgora>& terminais, int agora);

// The naive figure the estimate is measured against: position x mean service time / terminals.
int EstimativaIngenua(int aFrente, double medioS, int terminais);

// "cerca de 15 min", "menos de 1 min", "cerca de 1 h 20 min"; "calculando…".
QString TextoEspera(const TEstimativa& estimativa);
