/*
 * Tests loading, saving and checking of a TAtend_parametroCTR row against a test database reached
 * as a kiosk. Valores flattens the eight fields into one pipe-separated string, so a whole record
 * can be compared in one assertion. The database tests get a fresh connection from the
 * ParametroBanco fixture, while ParametroPodeGravar runs without any database. CapturaMensagens
 * collects the messages raised, so a test can assert on them instead of a dialog showing.
 */
#include "data/untFactorySQL.h"
#include "queue/untAtend_parametroCTR.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <gtest/gtest.h>

namespace {

// Fields appear in a fixed order: key, TEMPO_PAINEL, RELACAO_PREF_NORMAL, JUSTIFICAR_SENHA,
// TAB_PAINEL, TAB_SENHA, SENHA_SEQUENCIAL, TELA_PREF_NORMAL. Empty strings leave empty segments,
// so a fresh object reads "0|0|0||0|0||".
QString Valores(const TAtend_parametroCTR& p) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(p.ID_ATEND_PARAM)
        .arg(p.TEMPO_PAINEL)
        .arg(p.RELACAO_PREF_NORMAL)
        .arg(p.JUSTIFICAR_SENHA)
        .arg(p.TAB_PAINEL)
        .arg(p.TAB_SENHA)
        .arg(p.SENHA_SEQUENCIAL, p.TELA_PREF_NORMAL);
}

class ParametroBanco : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so each test starts connected as the kiosk.
    void SetUp() override { banco.ConectaComoQuiosque(); }
    BancoTeste banco;
};

TEST_F(ParametroBanco, CargaDaLinha1) {
    CapturaMensagens capturadas;
    // The tests' template asks for no justification (the demo office does).
    EXPECT_EQ(Valores(*TAtend_parametroCTR::CarregaObjeto("1", "", "")), "1|3|3|N|1|1|N|S");
    // Only the listed column is read.
    EXPECT_EQ(Valores(*TAtend_parametroCTR::CarregaObjeto("1", "", "RELACAO_PREF_NORMAL")), "0|0|3||0|0||");
    // No such row: a fresh object.
    EXPECT_EQ(Valores(*TAtend_parametroCTR::CarregaObjeto("7", "", "")), "0|0|0||0|0||");
    // Not all digits: the database is not asked.
    banco.Executa("DELETE FROM ATEND_PARAMETRO");
    EXPECT_EQ(Valores(*TAtend_parametroCTR::CarregaObjeto("1a", "", "")), "0|0|0||0|0||");
    // None of the four loads above may have raised a message, not even the one for the missing
    // row.
    EXPECT_TRUE(capturadas.mensagens.empty());
}

TEST_F(ParametroBanco, AtualizacaoEInsercao) {
    auto parametro = TAtend_parametroCTR::CarregaObjeto("1", "", "");
    parametro->TELA_PREF_NORMAL = "N";
    parametro->RELACAO_PREF_NORMAL = 2;
    // The check reads both changed columns joined into one string: "N" followed by 2.
    EXPECT_TRUE(TModel::UpdateDireto(*parametro, true, true));
    EXPECT_EQ(
        banco.Valor(
            "SELECT TELA_PREF_NORMAL || RELACAO_PREF_NORMAL FROM ATEND_PARAMETRO WHERE ID_ATEND_PARAM = 1"),
        "N2");

    // A new row takes key 1 without the generator; the row 1 exists, so the database refuses it.
    CapturaMensagens capturadas;
    auto novo = TAtend_parametroCTR::NovoRegistro();
    novo->ID_ATEND_PARAM = -5;
    EXPECT_FALSE(TModel::InsertDireto(*novo, true, true));
    // The -5 set above does not survive the insert attempt: it is replaced by 1 even though the
    // insert fails.
    EXPECT_EQ(novo->ID_ATEND_PARAM, 1);
    ASSERT_EQ(capturadas.mensagens.size(), 1u);
    // Exactly one message, number 2, reports the refused duplicate key.
    EXPECT_EQ(capturadas.mensagens[0].numero, 2);
    banco.Executa("DELETE FROM ATEND_PARAMETRO");
    // The same object is inserted once the table is empty. Reloading it gives the NovoRegistro
    // defaults with key 1.
    EXPECT_TRUE(TModel::InsertDireto(*novo, true, true));
    EXPECT_EQ(Valores(*TAtend_parametroCTR::CarregaObjeto("1", "", "")), "1|3|3|S|1|1|N|S");
}

TEST(ParametroPodeGravar, ColunasVaziasNaOrdem) {
    CapturaMensagens capturadas;
    TAtend_parametroCTR p;
    p.TEMPO_PAINEL = 4;
    p.SENHA_SEQUENCIAL = "N";
    // With null columns, PodeGravar("A") still returns true. It only lists the empty columns, in
    // column order. TEMPO_PAINEL and SENHA_SEQUENCIAL were filled, so they are absent from the
    // list.
    EXPECT_TRUE(p.PodeGravar("A"));
    EXPECT_EQ(p.LISTA_NAO_NULOS.join(','),
              "ID_ATEND_PARAM,RELACAO_PREF_NORMAL,JUSTIFICAR_SENHA,TAB_PAINEL,TAB_SENHA,TELA_PREF_NORMAL");
    EXPECT_TRUE(p.LISTA_NULOS.isEmpty());
    // None of its columns may be null: the save is refused with their captions.
    EXPECT_FALSE(TModel::Atualizar(p, false));
    ASSERT_EQ(capturadas.mensagens.size(), 1u);
    EXPECT_EQ(
        capturadas.mensagens[0].texto,
        QString::fromUtf8("Campo(s) de preenchimento obrigatório:\r\nCódigo, Relação Preferência/Normal, "
                          "Justificar Senha, TAB_PAINEL, TAB_SENHA, TELA_PREF_NORMAL"));
    // The refused save built no SQL script.
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");

    const auto novo = TAtend_parametroCTR::NovoRegistro();
    // For an insert only the key is listed: every other column already holds a default from
    // NovoRegistro.
    EXPECT_TRUE(novo->PodeGravar("I"));
    EXPECT_EQ(novo->LISTA_NAO_NULOS, QStringList{"ID_ATEND_PARAM"});
    EXPECT_EQ(Valores(*novo), "0|3|3|S|1|1|N|S");
    TAtend_parametroCTR chave;
    // DefineGeneratorFinal turns 0 and -2 into 1 and keeps the positive 5.
    for (const auto& [antes, depois] : {std::pair{0, 1}, std::pair{-2, 1}, std::pair{5, 5}}) {
        chave.ID_ATEND_PARAM = antes;
        chave.DefineGeneratorFinal();
        EXPECT_EQ(chave.ID_ATEND_PARAM, depois) << antes;
    }
}

} // namespace
