#include "platform/Mascara.h"

#include <gtest/gtest.h>

namespace {

const QString kCnpj = QStringLiteral("99\\.999\\.999\\/9999-99;0; ");
const QString kCpf = QStringLiteral("999\\.999\\.999\\-99;0; ");
const QString kTelefone = QStringLiteral("\\(99\\) 9999\\-9999;0; ");
const QString kCep = QStringLiteral("99999\\-999;0; ");

struct CasoMascara {
    const char* nome;
    QString mascara;
    QString valor;
    QString esperado;
};

void PrintTo(const CasoMascara& caso, std::ostream* os) {
    *os << caso.nome;
}

class Mascara : public ::testing::TestWithParam<CasoMascara> {};

TEST_P(Mascara, FormataOValor) {
    const CasoMascara& caso = GetParam();
    EXPECT_EQ(FormatMaskText(caso.mascara, caso.valor), caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentosDoTicket, Mascara,
    ::testing::Values(CasoMascara{"cnpj", kCnpj, "12345678000190", "12.345.678/0001-90"},
                      CasoMascara{"cpf", kCpf, "12345678901", "123.456.789-01"},
                      CasoMascara{"telefone", kTelefone, "4133334444", "(41) 3333-4444"},
                      CasoMascara{"cep", kCep, "80000000", "80000-000"},
                      // A longer value keeps what the mask has no place for at the end.
                      CasoMascara{"celular_onze_digitos", kTelefone, "41999998888", "(41) 9999-98888"},
                      // A shorter value: one blank per missing place, literals still in their places.
                      CasoMascara{"telefone_oito_digitos", kTelefone, "33334444", "(33) 3344-44  "},
                      CasoMascara{"cpf_vazio", kCpf, "", "   .   .   -  "},
                      CasoMascara{"cep_curto", kCep, "8", "8    -   "}),
    [](const auto& caso) { return std::string(caso.param.nome); });

INSTANTIATE_TEST_SUITE_P(
    RegrasDaMascara, Mascara,
    ::testing::Values(
        // No third field: the platform's own blank "_" fills the missing places.
        CasoMascara{"branco_padrao", "99-99;0", "12", "12-__"},
        CasoMascara{"branco_escolhido", "99-99;0;*", "123", "12-3*"},
        // Without ";0" the value carries its literals: each literal place consumes one character.
        CasoMascara{"valor_com_literais", "99/99;1;_", "12/34", "12/34"},
        CasoMascara{"sem_campos_valor_com_literais", "99-99", "12-34", "12-34"},
        // A backslash makes any mask character a literal, ";" included.
        CasoMascara{"literais_escapados", "\\9\\;99;0; ", "12", "9;12"},
        CasoMascara{"maiusculas_e_minusculas", ">LL<>ll<cc;0; ", "abCDEF", "ABCDef"},
        CasoMascara{"sublinhado_e_espaco", "99_99 99;0;#", "123456", "12 34 56"},
        CasoMascara{"mascara_vazia", "", "abc", "abc"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
