/*
 * Turns the gap between published estimates and real waits into a range shown beside an estimate.
 * ErroRelativo scales each miss by the estimate, and FaixaDosErros takes interpolated quantiles of
 * those errors. LimitesDaFaixa applies the quantiles back with the same scale, and DentroDaFaixa,
 * AcimaDaFaixa and TextoEsperaComFaixa all build on it.
 */
#include "FaixaEstimativa.h"

#include <algorithm>
#include <cmath>

namespace {

double Escala(int segundos) {
    return std::max(segundos, TFaixaErro::kEscalaMinimaS);
}

double Quantil(const std::vector<double>& ordenados, double q) {
    const double posicao = q * static_cast<double>(ordenados.size() - 1);
    const size_t i = static_cast<size_t>(std::floor(posicao));
    const size_t j = std::min(i + 1, ordenados.size() - 1);
    return ordenados[i] + (ordenados[j] - ordenados[i]) * (posicao - static_cast<double>(i));
}

int Minutos(int segundos) {
    return static_cast<int>(std::lround(segundos / 60.0));
}

// "12", "1 h", "1 h 20 min": the bounds of a range.
QString Limite(int minutos, bool comUnidade) {
    if (minutos < 60)
        return comUnidade ? QStringLiteral("%1 min").arg(minutos) : QString::number(minutos);
    return minutos % 60 == 0 ? QStringLiteral("%1 h").arg(minutos / 60)
                             : QStringLiteral("%1 h %2 min").arg(minutos / 60).arg(minutos % 60);
}

} // namespace

double ErroRelativo(const TEstimativaMedida& m) {
    return (m.espera - m.estimativa) / Escala(m.estimativa);
}

TFaixaErro FaixaDosErros(const std::vector<TEstimativaMedida>& medidas, int dias) {
    if (medidas.empty())
        return {};
    std::vector<double> erros;
    erros.reserve(medidas.size());
    for (const TEstimativaMedida& m : medidas)
        erros.push_back(ErroRelativo(m));
    std::sort(erros.begin(), erros.end());
    TFaixaErro faixa;
    faixa.baixo = Quantil(erros, TFaixaErro::kQuantilBaixo);
    faixa.alto = Quantil(erros, TFaixaErro::kQuantilAlto);
    faixa.dias = dias;
    return faixa;
}

std::pair<int, int> LimitesDaFaixa(int segundos, const TFaixaErro& faixa) {
    const double escala = Escala(segundos);
    // Bounds below 0 are clamped. For example, 600 s with -0.43 and 0.71 gives 342 and 1026.
    return {std::max(0, static_cast<int>(std::lround(segundos + faixa.baixo * escala))),
            std::max(0, static_cast<int>(std::lround(segundos + faixa.alto * escala)))};
}

bool DentroDaFaixa(const TEstimativaMedida& m, const TFaixaErro& faixa) {
    const auto [de, ate] = LimitesDaFaixa(m.estimativa, faixa);
    return m.espera >= de && m.espera <= ate;
}

bool AcimaDaFaixa(const TEstimativaMedida& m, const TFaixaErro& faixa) {
    return m.espera > LimitesDaFaixa(m.estimativa, faixa).second;
}

QString TextoEsperaComFaixa(const TEstimativa& estimativa, const TFaixaErro& faixa) {
    const QString texto = TextoEspera(estimativa);
    if (estimativa.calculando || estimativa.semGuiche)
        return texto;
    const auto [de, ate] = LimitesDaFaixa(estimativa.segundos, faixa);
    const int minimo = Minutos(de);
    const int maximo = Minutos(ate);
    // A top that rounds under a minute adds no range, and a bottom under a minute shows only the
    // top. Units appear on both bounds once the top reaches an hour.
    if (maximo < 1)
        return texto;
    if (minimo < 1)
        return QStringLiteral("%1 (até %2)").arg(texto, Limite(maximo, true));
    return QStringLiteral("%1 (entre %2 e %3)")
        .arg(texto, Limite(minimo, maximo >= 60), Limite(maximo, maximo >= 60));
}
