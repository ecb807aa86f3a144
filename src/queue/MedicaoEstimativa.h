#pragma once

#include "queue/FaixaEstimativa.h"
#include "queue/SituacaoFila.h"

#include <QDate>
#include <vector>

class TAnexo;

// The estimate measured on the office's own closed days: each ticket's issue played again on the
// day as it then stood (the tickets issued before it, the calls, the pauses, the run of normal
// calls up to that moment), the estimate the page would have shown set beside the wait the ticket
// had. Tickets never called, and those issued while no counter serving them was at work (no time
// was shown), are not measured.
std::vector<TEstimativaMedida> ReproduzDiaFechado(const TFotoFila& dia);

struct TMedicaoDia {
    QDate dia;
    int senhas = 0;
    int erroMedianoS = 0;
    int acimaDaFaixa = 0; // called later than the upper bound of the range published then
};

// Measures the closed days of the last kDiasMedidos not measured yet (oldest first), keeps them,
// then publishes the range of the errors of the measured days among them once there are at least
// kMinimoDias days and kMinimoSenhas tickets (throws EFirebird).
std::vector<TMedicaoDia> MedeDiasFechados(TAnexo& anexo);
constexpr int kDiasMedidos = 14;
constexpr int kMinimoDias = 3;
constexpr int kMinimoSenhas = 100;

// The measured days from..to, by day, and the whole period's figures (its median over all its
// tickets) in `periodo` (throws EFirebird).
std::vector<TMedicaoDia> LeMedicoes(TAnexo& anexo, const QDate& de, const QDate& ate, TMedicaoDia& periodo);
