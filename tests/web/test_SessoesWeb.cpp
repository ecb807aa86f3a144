// The login limits on their own: which tries of a login from an address wait, for how long, how
// checks in progress are counted, and that the records and the log stay bounded.
#include "web/SessoesWeb.h"

#include <gtest/gtest.h>

namespace {

using EDecisao = TLimiteTentativas::EDecisao;
constexpr qint64 kMinuto = 60 * 1000;

// Failures of one login from one address; then a try, of that pair or another, `em` ms later.
TEST(LimiteTentativas, EsperaCresceSoParaOParQueFalhou) {
    const struct {
        const char* caso;
        int falhas; // of "ana" from "x", all at 0 ms
        const char* login;
        const char* endereco;
        qint64 em;
        EDecisao esperada;
    } casos[] = {
        {"four failures, fifth try", 4, "ana", "x", 1, EDecisao::Permitida},
        {"five failures", 5, "ana", "x", 1, EDecisao::Espera},
        {"five failures, name in capitals", 5, "ANA", "x", 1, EDecisao::Espera},
        {"five failures, a minute later", 5, "ana", "x", kMinuto, EDecisao::Permitida},
        {"six failures wait two minutes", 6, "ana", "x", 2 * kMinuto - 1, EDecisao::Espera},
        {"six failures, two minutes later", 6, "ana", "x", 2 * kMinuto, EDecisao::Permitida},
        {"many failures wait a quarter of an hour at most", 40, "ana", "x", 15 * kMinuto,
         EDecisao::Permitida},
        {"same login, an address that has not failed", 40, "ana", "y", 1, EDecisao::Permitida},
        {"same address, another login", 10, "bia", "x", 1, EDecisao::Permitida},
    };
    for (const auto& c : casos) {
        TLimiteTentativas limite;
        for (int i = 0; i < c.falhas; ++i)
            limite.Falhou(QStringLiteral("ana"), QStringLiteral("x"), 0);
        qint64 espera = -1;
        EXPECT_EQ(limite.Tenta(QString::fromLatin1(c.login), QString::fromLatin1(c.endereco), c.em, &espera),
                  c.esperada)
            << c.caso;
        EXPECT_EQ(espera > 0, c.esperada == EDecisao::Espera) << c.caso << " " << espera;
    }
}

// A try is a failure until its check says otherwise: tries sent together meet the count of the
// earlier ones, and no more than two of one login or address are checked at once. A right
// password clears the pair; an address failing with many names waits for every name.
TEST(LimiteTentativas, ContaAntesDaVerificacaoEEmCurso) {
    TLimiteTentativas limite;
    const QString ana = QStringLiteral("ana");
    const QString x = QStringLiteral("x");
    std::vector<EDecisao> juntas;
    for (int i = 0; i < 100; ++i)
        juntas.push_back(limite.Tenta(ana, x, 0));
    EXPECT_EQ(std::count(juntas.begin(), juntas.end(), EDecisao::Permitida), TLimiteTentativas::kEmCurso);
    EXPECT_EQ(std::count(juntas.begin(), juntas.end(), EDecisao::EmCurso),
              TLimiteTentativas::kLivres - TLimiteTentativas::kEmCurso);
    limite.Terminou(ana, x, false);
    limite.Terminou(ana, x, false);
    EXPECT_EQ(limite.Tenta(ana, x, 1), EDecisao::Espera);

    TLimiteTentativas outro;
    EXPECT_EQ(outro.Tenta(ana, x, 0), EDecisao::Permitida);
    outro.Terminou(ana, x, true);
    for (int i = 0; i < TLimiteTentativas::kLivres - 1; ++i) {
        EXPECT_EQ(outro.Tenta(ana, x, 0), EDecisao::Permitida);
        outro.Terminou(ana, x, false);
    }
    EXPECT_EQ(outro.Tenta(ana, x, 0), EDecisao::Permitida) << "the right password cleared the first";

    TLimiteTentativas espalhado;
    for (int i = 0; i < TLimiteTentativas::kLivresPorEndereco; ++i) {
        ASSERT_EQ(espalhado.Tenta(QStringLiteral("nome%1").arg(i), x, 0), EDecisao::Permitida);
        espalhado.Terminou(QStringLiteral("nome%1").arg(i), x, false);
    }
    EXPECT_EQ(espalhado.Tenta(QStringLiteral("gerente"), x, 1), EDecisao::Espera);
    EXPECT_EQ(espalhado.Tenta(QStringLiteral("gerente"), QStringLiteral("y"), 1), EDecisao::Permitida);
}

// Thousands of long guessed names from thousands of addresses: the records stay under their cap
// and are all forgotten half an hour later.
TEST(LimiteTentativas, RegistrosLimitadosEEsquecidos) {
    TLimiteTentativas limite;
    const QString longo(200, u'n');
    for (int i = 0; i < TLimiteTentativas::kMaximoRegistros + 5000; ++i) {
        const QString endereco = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
        limite.Tenta(longo + QString::number(i), endereco, i);
        limite.Terminou(longo + QString::number(i), endereco, false);
    }
    EXPECT_LE(limite.Registros(), 2 * TLimiteTentativas::kMaximoRegistros);
    limite.Limpa(TLimiteTentativas::kMaximoRegistros + 5000 + TLimiteTentativas::kEsquecimentoMs);
    EXPECT_EQ(limite.Registros(), 0);
}

// Refused logins reach the log as one line for many, with the addresses that refused most.
TEST(ResumoRecusas, UmaLinhaPorMuitasRecusas) {
    TResumoRecusas resumo;
    EXPECT_TRUE(resumo.Linha().isEmpty());
    for (int i = 0; i < 930; ++i)
        resumo.Conta(i < 900 ? QStringLiteral("203.0.113.7") : QStringLiteral("198.51.100.%1").arg(i));
    const QString linha = resumo.Linha();
    EXPECT_TRUE(linha.contains(QStringLiteral("930 login(s)"))) << linha.toStdString();
    EXPECT_TRUE(linha.contains(QStringLiteral("31 endereço(s): 203.0.113.7 (900)"))) << linha.toStdString();
    EXPECT_LE(linha.count(QStringLiteral("198.51.100.")), TResumoRecusas::kEnderecosNaLinha - 1);
    EXPECT_TRUE(resumo.Linha().isEmpty());
}

} // namespace
