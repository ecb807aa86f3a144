#pragma once

#include "queue/EstimativaEspera.h"

#include <QString>
#include <utility>
#include <vector>

// The range published with an estimate: how far the office's real waits fell from what its page
// said. The error of one ticket is relative, (wait - estimate) / max(estimate, kEscalaMinimaS), so
// that long waits miss by more minutes than short ones; the range of an estimate E is E plus the
// kQuantilBaixo and kQuantilAlto quantiles of those errors, scaled the same way. An office's own
// closed days give the quantiles once there are enough of them; the office simulator's stand in
// until then.
struct TFaixaErro {
    static constexpr double kQuantilBaixo = 0.08;
    static constexpr double kQuantilAlto = 0.92;
    static constexpr int kEscalaMinimaS = 300;
    // The simulator's quantiles (`qir-admin simulate 20 1`).
    static constexpr double kBaixoSimulador = -0.43;
    static constexpr double kAltoSimulador = 0.71;

    double baixo = kBaixoSimulador;
    double alto = kAltoSimulador;
    int dias = 0; // the office's measured days behind it; 0: the simulator's
};

// What the page would have said at a ticket's issue, and the wait it then had, in seconds.
struct TEstimativaMedida {
    int estimativa = 0;
    int espera = 0;
};

double ErroRelativo(const TEstimativaMedida& m);
// The quantiles of the errors of `medidas`; the simulator's when there are none.
TFaixaErro FaixaDosErros(const std::vector<TEstimativaMedida>& medidas, int dias);
// The lowest and highest wait the range allows for an estimate, in seconds.
std::pair<int, int> LimitesDaFaixa(int segundos, const TFaixaErro& faixa);
bool DentroDaFaixa(const TEstimativaMedida& m, const TFaixaErro& faixa);
bool AcimaDaFaixa(const TEstimativaMedida& m, const TFaixaErro& faixa);

// "cerca de 16 min (entre 12 e 21)"; without a range where the estimate has no time.
QString TextoEsperaComFaixa(const TEstimativa& estimativa, const TFaixaErro& faixa);
