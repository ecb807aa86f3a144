#pragma once

#include "queue/FaixaEstimativa.h"

#include <QString>
#include <vector>

// Whole office days played in memory through the calling order of the terminals (OrdemDoTerminal,
// with the ratio of OrdenaPelaRelacao) and the estimate of the ticket's page (LugarNaFila on a
// photo of the simulated queue): arrivals by hour, service times per type, walks to the counter,
// late customers recalled and no-shows, terminals in different modes with lunch and a break
// recorded as pauses and some leaving a while unannounced, the ratio rule. Each ticket's estimate at issue is recorded beside the
// wait it then had.
struct TResultadoSimulacao {
    int dias = 0;
    int senhas = 0;
    int senhasAcimaDe5Min = 0;
    int calculando = 0;               // issued while the day had too little history
    int semGuiche = 0;                // issued while no counter serving them worked (not measured)
    double erroMedianoMin = 0;        // median absolute error of the estimate, minutes
    double erroMedianoIngenuoMin = 0; // of the naive one
    double dentro30 = 0;              // share within +-30 % of the wait, waits over 5 minutes
    double dentro30Ingenuo = 0;
    double esperaMedianaMin = 0;
    double viesMin = 0; // median of estimate - wait: below 0, the estimate is short
    double viesIngenuoMin = 0;
    TFaixaErro faixa;      // the range learnt on the first half of the days
    double cobertura = 0;  // share of the second half's tickets whose wait fell inside it
};

TResultadoSimulacao SimulaDias(int dias, unsigned semente);

// The table of the README, in Markdown.
QString TabelaSimulacao(const TResultadoSimulacao& r);
