// Version texts: comparing never raises anything but a conversion error, a version is never newer
// than itself, and of two versions at most one is the newer. Input: two lines, two versions.
#include "Fuzz.h"
#include "environment/VersaoECifra.h"
#include "platform/Excecoes.h"

#include <optional>

namespace {
std::optional<bool> Nova(const QString& atual, const QString& nova) {
    try {
        return ExisteVersaoNova(atual, nova);
    } catch (const EConvertError& e) {
        QIR_EXIGE(!e.Message().isEmpty(), atual + QStringLiteral(" / ") + nova);
        return std::nullopt;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QStringList linhas = Linhas(dados, tamanho);
    const QString a = linhas.value(0);
    const QString b = linhas.value(1);
    QIR_EXIGE(Nova(a, a) != std::optional<bool>(true), a);
    const auto ab = Nova(a, b);
    const auto ba = Nova(b, a);
    QIR_EXIGE(!(ab.value_or(false) && ba.value_or(false)), a + QStringLiteral(" / ") + b);
    const int largura = tamanho > 0 ? dados[0] : 0;
    QIR_EXIGE(CompletaEsquerda(a, largura, u'0').size() == largura, a);
    return 0;
}
