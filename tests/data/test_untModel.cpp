/*
 * Tests the TModel base. They check which entity hooks Inserir, Atualizar and Excluir call for
 * each operation and JSON flag, and whether a statement reaches the shared static script that
 * InicializaScript empties and RetornaScript returns. They also cover copying and comparing
 * objects, building datasets from a select list, and generator lookups. On a real database they
 * check direct writes, flushing the script, generator increments and queries. TCidadeTeste is an
 * entity on table CIDADE that logs its hooks and answers as configured. Because the script is
 * shared across calls, it is reset before and after each test and before each table case.
 */
#include "data/DataSet.h"
#include "data/udmDMClient.h"
#include "data/untFactorySQL.h"
#include "data/untModel.h"
#include "environment/untEmpresaCTR.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "update/untUC_VersaoCTR.h"

#include <gtest/gtest.h>

namespace {

// Records the hooks the base calls, and answers as told. Mapped on CIDADE, without generator.
class TCidadeTeste final : public TModel {
public:
    // CODCIDADE is the key column. Cidade() sets it to -1 so that a value of 9000001 shows
    // DefineGeneratorFinal ran.
    int CODCIDADE = 0;
    QString CIDADE;
    QString ESTADO;
    // These two lists are registered as properties with TNullable and TNotNullable, not as
    // columns. The base reads LISTA_NAO_NULOS after PodeGravar and refuses the write when it names
    // a column, reporting that column's Titulo.
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    // Each hook appends its name and operation letter here. The tests join the entries with '|' to
    // compare the exact order of calls.
    QStringList chamadas;
    // podeGravar and regrasValidas are what PodeGravar and ValidaRegrasNivelSeguranca return, so a
    // case can make either one refuse.
    bool podeGravar = true;
    bool regrasValidas = true;
    // This counter is static because it counts SetOldValue calls made through CopyObject. Tests
    // read it before and after a copy rather than expecting a fixed value.
    inline static int copiasLembradas = 0;

    // The function-local static builds the mapping once, so every call returns the same object for
    // the whole run.
    const TMetadados& Metadados() const override {
        static const TMetadados metadados = TMetadados::De<TCidadeTeste>(
            TTabela(QStringLiteral("CIDADE")),
            {
                QIR_COLUNA(CODCIDADE, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger),
                QIR_COLUNA(CIDADE, .Titulo = "Cidade", .Tamanho = 60, .TipoCampo = ftString),
                QIR_COLUNA(ESTADO, .Titulo = "Estado", .Tamanho = 2, .TipoCampo = ftString),
                QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
                QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()),
            });
        return metadados;
    }
    bool PodeGravar(const QString& p_Operacao) override {
        chamadas << "PodeGravar " + p_Operacao;
        // The list is cleared first so repeated calls on one object don't pile up names. With
        // CIDADE empty it holds exactly "CIDADE", which the base reports as the title "Cidade".
        LISTA_NAO_NULOS.clear();
        if (CIDADE.isEmpty())
            LISTA_NAO_NULOS << "CIDADE";
        // A true return is not enough to write. ValorObrigatorioAusenteNaoAcrescentaNada gets
        // false from Inserir while this returns true, because the required-value list is not
        // empty.
        return podeGravar;
    }
    void DefineGeneratorFinal() override {
        chamadas << "DefineGeneratorFinal";
        // Only a key that is not positive is replaced, like a generator would do. The -1 from
        // Cidade() becomes 9000001, the value the database test finds in the INSERT text.
        if (CODCIDADE <= 0)
            CODCIDADE = 9000001;
    }
    bool ValidaRegrasNivelSeguranca(const QString& p_Operacao) override {
        chamadas << "ValidaRegrasNivelSeguranca " + p_Operacao;
        return regrasValidas;
    }
    void SetOldValue() override { ++copiasLembradas; }
    TSelectConsulta CarregaSelectConsulta() const override { return {}; }
};

class ModelTeste : public ::testing::Test {
protected:
    // The script is reset in both SetUp and TearDown, so a test starts with no statements and
    // leaves none to the next one.
    void SetUp() override { TModel::InicializaScript(); }
    void TearDown() override { TModel::InicializaScript(); }
    TCidadeTeste Cidade() {
        TCidadeTeste c;
        c.CODCIDADE = -1;
        c.CIDADE = "Lapa";
        c.ESTADO = "PR";
        return c;
    }
};

TEST_F(ModelTeste, GancosChamadosPorCadaOperacao) {
    CapturaMensagens capturadas;
    // Each row gives the operation, the two hook answers, the expected result, the hook calls in
    // order, and whether a statement should be appended to the script.
    const struct {
        const char* caso;
        std::function<bool(TCidadeTeste&)> operacao;
        bool podeGravar, regrasValidas, resultado;
        const char* chamadas;
        bool acrescenta;
    } casos[] = {
        {"insert", [](TCidadeTeste& c) { return TModel::Inserir(c, false); }, true, true, true,
         "PodeGravar I|ValidaRegrasNivelSeguranca I|DefineGeneratorFinal", true},
        {"insert, JSON: no rules, no key, no statement",
         [](TCidadeTeste& c) { return TModel::Inserir(c, true); }, true, true, true, "PodeGravar I", false},
        {"insert refused by the entity", [](TCidadeTeste& c) { return TModel::Inserir(c, false); }, false,
         true, false, "PodeGravar I", false},
        {"insert refused by the rules", [](TCidadeTeste& c) { return TModel::Inserir(c, false); }, true,
         false, false, "PodeGravar I|ValidaRegrasNivelSeguranca I", false},
        {"update", [](TCidadeTeste& c) { return TModel::Atualizar(c, false); }, true, true, true,
         "PodeGravar A|ValidaRegrasNivelSeguranca A", true},
        {"update, JSON: no rules, still a statement",
         [](TCidadeTeste& c) { return TModel::Atualizar(c, true); }, true, false, true, "PodeGravar A", true},
        {"delete", [](TCidadeTeste& c) { return TModel::Excluir(c, false, nullptr, ""); }, true, false, true,
         "PodeGravar E", true},
        {"delete, JSON: nothing appended",
         [](TCidadeTeste& c) { return TModel::Excluir(c, true, nullptr, ""); }, true, true, true,
         "PodeGravar E", false},
        {"delete refused", [](TCidadeTeste& c) { return TModel::Excluir(c, false, nullptr, ""); }, false,
         true, false, "PodeGravar E", false},
    };
    for (const auto& c : casos) {
        // The reset is per case because acrescenta is judged only by whether the shared script is
        // empty.
        TModel::InicializaScript();
        TCidadeTeste cidade = Cidade();
        cidade.podeGravar = c.podeGravar;
        cidade.regrasValidas = c.regrasValidas;
        EXPECT_EQ(c.operacao(cidade), c.resultado) << c.caso;
        EXPECT_EQ(cidade.chamadas.join('|'), c.chamadas) << c.caso;
        // A non-empty script means a statement was appended. JSON insert and JSON delete append
        // nothing, while JSON update still does.
        EXPECT_EQ(!TModel::RetornaScript().isEmpty(), c.acrescenta) << c.caso;
        // The key changes only in cases whose call list includes DefineGeneratorFinal. In this
        // table that is only the plain insert that passes both hooks; every other case keeps -1.
        EXPECT_EQ(cidade.CODCIDADE, QString(c.chamadas).contains("DefineGeneratorFinal") ? 9000001 : -1)
            << c.caso;
    }
    // Refusals by the hooks show no message in any of these cases.
    EXPECT_TRUE(capturadas.mensagens.empty());
}

TEST_F(ModelTeste, ValorObrigatorioAusenteNaoAcrescentaNada) {
    CapturaMensagens capturadas;
    // A statement already in the script lets the test see that refused writes leave it as it was,
    // rather than clearing it.
    TModel::AdicionaScript("UPDATE CIDADE SET ESTADO = ESTADO WHERE 1 = 0");
    const QString antes = TModel::RetornaScript();
    TCidadeTeste cidade = Cidade();
    cidade.CIDADE.clear();
    EXPECT_FALSE(TModel::Inserir(cidade, false));
    // Even the JSON insert, which skips the rules hook, runs the required-value check.
    EXPECT_FALSE(TModel::Inserir(cidade, true));
    EXPECT_FALSE(TModel::Atualizar(cidade, false));
    EXPECT_EQ(TModel::RetornaScript(), antes);
    // There is one message per refused call, three in all. Each has number 16 and names the column
    // by its metadata Titulo.
    ASSERT_EQ(capturadas.mensagens.size(), 3u);
    for (const auto& m : capturadas.mensagens) {
        EXPECT_EQ(m.numero, 16);
        EXPECT_EQ(m.texto, QString::fromUtf8("Campo(s) de preenchimento obrigatório:\r\nCidade"));
    }
    // Each call stops right after PodeGravar, so neither the rules hook nor the key hook runs.
    EXPECT_EQ(cidade.chamadas.join('|'), "PodeGravar I|PodeGravar I|PodeGravar A");
}

TEST_F(ModelTeste, CopiaEComparacao) {
    TAtend_SenhaCTR senha;
    senha.ID_ATEND_SENHA = 12;
    senha.SIGLA_SENHA = "CA";
    senha.DATA_SENHA = EncodeDate(2024, 2, 29);
    // The IS_NULL flag and LISTA_NULOS are set here to show that the copy does not carry them
    // over.
    senha.HORA_ATEND_IS_NULL = true;
    senha.LISTA_NULOS << "ID_ATEND_TERM";
    std::unique_ptr<TModel> copia;
    // CopyObject builds an object of the source's dynamic type into the unique_ptr, which is why
    // the dynamic_cast below succeeds.
    TModel::CopyObject(senha, copia);
    auto* senhaCopia = dynamic_cast<TAtend_SenhaCTR*>(copia.get());
    ASSERT_NE(senhaCopia, nullptr);
    EXPECT_EQ(senhaCopia->SIGLA_SENHA, "CA");
    EXPECT_EQ(senhaCopia->DATA_SENHA, senha.DATA_SENHA);
    EXPECT_TRUE(senhaCopia->LISTA_NULOS.isEmpty()); // only columns are copied
    EXPECT_FALSE(senhaCopia->HORA_ATEND_IS_NULL);
    // ObjetosIguais compares column values, so changing SIGLA_SENHA in the copy alone makes them
    // differ.
    EXPECT_TRUE(TModel::ObjetosIguais(senha, *copia));
    senhaCopia->SIGLA_SENHA = "CB";
    EXPECT_FALSE(TModel::ObjetosIguais(senha, *copia));

    // The copy goes to the class's SetOldValue.
    TCidadeTeste cidade = Cidade();
    // The counter is shared by every TCidadeTeste in the process, so only the increase caused by
    // this copy is checked.
    const int antes = TCidadeTeste::copiasLembradas;
    std::unique_ptr<TModel> copiaCidade;
    TModel::CopyObject(cidade, copiaCidade);
    EXPECT_EQ(TCidadeTeste::copiasLembradas, antes + 1);

    // Pictures are not copied and are compared as objects.
    TEmpresaCTR empresa;
    empresa.FANTASIA = "KORVA";
    std::unique_ptr<TModel> copiaEmpresa;
    TModel::CopyObject(empresa, copiaEmpresa);
    EXPECT_TRUE(TModel::ObjetosIguais(empresa, *copiaEmpresa)); // no pictures on either side
    // After CopyObject, TEmpresaCTR::ValorAnterior holds the copied values, FANTASIA included.
    ASSERT_TRUE(TEmpresaCTR::ValorAnterior().has_value());
    EXPECT_EQ(TEmpresaCTR::ValorAnterior()->FANTASIA, "KORVA");
    empresa.LOGOTIPO = QImage(2, 2, QImage::Format_RGB32);
    empresa.LOGOTIPO.fill(Qt::blue);
    // Copying again into the same unique_ptr replaces the previous copy.
    TModel::CopyObject(empresa, copiaEmpresa);
    auto* empresaCopia = static_cast<TEmpresaCTR*>(copiaEmpresa.get());
    EXPECT_TRUE(empresaCopia->LOGOTIPO.isNull());
    EXPECT_FALSE(TModel::ObjetosIguais(empresa, *copiaEmpresa));
    empresaCopia->LOGOTIPO = empresa.LOGOTIPO; // the same picture
    EXPECT_TRUE(TModel::ObjetosIguais(empresa, *copiaEmpresa));
    empresaCopia->LOGOTIPO = empresa.LOGOTIPO.copy(); // equal pixels, another picture
    // Pictures compare as objects: a QImage sharing the same data counts as equal, while a
    // pixel-equal copy() does not.
    EXPECT_FALSE(TModel::ObjetosIguais(empresa, *copiaEmpresa));
}

TEST_F(ModelTeste, DataSetComAsColunasDaListaDeSelecao) {
    const TAtend_SenhaCTR senha;
    TDataSet dados;
    // Fields come from the select list, typed by the entity's metadata. A prefix such as "S." is
    // dropped. An alias such as STATUS takes that column's definition (string, size 1, not
    // required), even though the expression is a COUNT.
    TModel::CriaDataSetClasseDoObjeto(senha, "SELECT S.ID_ATEND_SENHA, COUNT(S.STATUS) AS STATUS", dados);
    ASSERT_TRUE(dados.Active());
    ASSERT_EQ(dados.FieldCount(), 2);
    EXPECT_EQ(dados.Fields(0).FieldName(), "ID_ATEND_SENHA");
    EXPECT_EQ(dados.Fields(0).DataType(), TFieldType::Integer);
    EXPECT_TRUE(dados.Fields(0).Required());
    EXPECT_EQ(dados.Fields(1).FieldName(), "STATUS");
    EXPECT_EQ(dados.Fields(1).DataType(), TFieldType::String);
    EXPECT_EQ(dados.Fields(1).Size(), 1);
    EXPECT_FALSE(dados.Fields(1).Required());
    // The dataset comes back open, with its fields, and accepts a record.
    dados.AppendRecord({5, "A"});
    EXPECT_EQ(dados.RecordCount(), 1);

    // Only a dataset without fields gets them.
    TModel::CriaDataSetClasseDoObjeto(senha, "SELECT SIGLA_SENHA", dados);
    // The second call only adds fields to a dataset that has none, so this one keeps its two.
    EXPECT_EQ(dados.FieldCount(), 2);

    // A FROM left in the text stays in the last item, which then names no column.
    TDataSet comFrom;
    // The text has three items but yields two fields. "SIGLA_SENHA FROM ATEND_SENHA" names no
    // column and is dropped.
    TModel::CriaDataSetClasseDoObjeto(senha, "SELECT DATA_SENHA, HORA_SENHA, SIGLA_SENHA FROM ATEND_SENHA",
                                      comFrom);
    ASSERT_EQ(comFrom.FieldCount(), 2);
    EXPECT_EQ(comFrom.Fields(0).DataType(), TFieldType::Date);
    EXPECT_EQ(comFrom.Fields(1).DataType(), TFieldType::Time);
}

TEST_F(ModelTeste, GeneratorInexistente) {
    CapturaCaixas caixas;
    const TCidadeTeste cidade;
    // TCidadeTeste declares no generator. RetornaGenerator returns 0 and shows one box, with no
    // icon and nothing after the colon.
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 1), 0);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].texto, "Generator inexistente: ");
    EXPECT_EQ(caixas.caixas[0].icone, IconeCaixa::Nenhum);
}

TEST_F(ModelTeste, EntidadeSemGancoDeChaveFinal) {
    CapturaMensagens capturadas;
    TUC_VersaoCTR versao;
    versao.ID_VERSAO = 3;
    versao.UC_IDMODULO = 1;
    versao.VERSAO = "  1.2.3.4 ";
    versao.ARQUIVO = "PK";
    // The insert reaches a key hook this entity does not provide and throws EAbstractError. VERSAO
    // is already trimmed at that point, and no statement has been appended.
    EXPECT_THROW(TModel::Inserir(versao, false), EAbstractError);
    EXPECT_EQ(versao.VERSAO, "1.2.3.4");
    EXPECT_EQ(TModel::RetornaScript(), "");
    // Updates address the row by both keys.
    EXPECT_TRUE(TModel::Atualizar(versao, false));
    // Every value is written as quoted text, numbers included. The binary ARQUIVO is written as a
    // hex literal. Both keys go in the WHERE, and the statement ends with "; " and the separator.
    EXPECT_EQ(TModel::RetornaScript(), "UPDATE UC_VERSAO SET UC_IDMODULO = '1',ARQUIVO = X'504B' WHERE "
                                       "ID_VERSAO = '3' AND VERSAO = '1.2.3.4'; " +
                                           SeparadorScript());
    versao.ARQUIVO.clear();
    versao.UC_IDMODULO = 0;
    // This entity's PodeGravar returns true but lists UC_IDMODULO at 0 and the empty ARQUIVO, in
    // column order. That list is what refuses the write.
    EXPECT_TRUE(versao.PodeGravar("A"));
    EXPECT_EQ(versao.LISTA_NAO_NULOS, (QStringList{"UC_IDMODULO", "ARQUIVO"}));
}

// --- On a database ------------------------------------------------------------------------------

class ModelBanco : public ModelTeste {
protected:
    void SetUp() override {
        banco.ConectaComoQuiosque();
        ModelTeste::SetUp();
    }
    // BancoTeste is a member, so the test database lives for the whole test, from before SetUp
    // connects as kiosk until after TearDown.
    BancoTeste banco;
};

TEST_F(ModelBanco, InsertDiretoSemGravarFicaPendente) {
    TCidadeTeste cidade = Cidade();
    // With the last argument false the INSERT only goes into the script, so the row is still
    // absent until GravaScriptNoBanco runs.
    EXPECT_TRUE(TModel::InsertDireto(cidade, true, false));
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE = 9000001"), "0");
    EXPECT_TRUE(
        TModel::RetornaScript().startsWith("INSERT INTO CIDADE(CODCIDADE,CIDADE,ESTADO) VALUES ('9000001'"));
    // GravaScriptNoBanco runs the pending script and empties it, as the two checks that follow
    // show.
    EXPECT_TRUE(TModel::GravaScriptNoBanco());
    EXPECT_EQ(banco.Valor("SELECT CIDADE FROM CIDADE WHERE CODCIDADE = 9000001"), "Lapa");
    EXPECT_EQ(TModel::RetornaScript(), "");

    // UpdateDireto writes the whole row at once.
    cidade.CIDADE = "Lapa'";
    cidade.ESTADO = "SC";
    EXPECT_TRUE(TModel::UpdateDireto(cidade, true, true));
    EXPECT_EQ(banco.Valor("SELECT CIDADE || ESTADO FROM CIDADE WHERE CODCIDADE = 9000001"), "Lapa'SC");

    // Excluir with JSON appends nothing; without, the row goes.
    EXPECT_TRUE(TModel::Excluir(cidade, true, TModel::RetornaSQLConnection(), ""));
    EXPECT_EQ(TModel::RetornaScript(), "");
    EXPECT_TRUE(TModel::Excluir(cidade, false, TModel::RetornaSQLConnection(), ""));
    EXPECT_TRUE(TModel::GravaScriptNoBanco());
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE = 9000001"), "0");
    // RetornaSQLConnection hands back the global gv_SQLConnection.
    EXPECT_EQ(TModel::RetornaSQLConnection(), gv_SQLConnection);
}

TEST_F(ModelBanco, GeneratorEConsulta) {
    TAtend_SenhaCTR senha;
    // An increment of 0 reads the generator's current value; 1 advances it and returns the new
    // value.
    const int atual = TModel::RetornaGenerator(senha, 0);
    EXPECT_EQ(TModel::RetornaGenerator(senha, 1), atual + 1);
    EXPECT_EQ(TModel::RetornaGenerator(senha, 0), atual + 1);

    TAtend_parametroCTR parametro;
    // Consultar fills the given object and returns its address. With "NENHUMA" in the fourth
    // argument it returns nullptr and shows one message.
    EXPECT_EQ(TModel::Consultar(parametro, "1", "", "", ""), &parametro);
    EXPECT_EQ(parametro.TELA_PREF_NORMAL, "S");
    // RetornaNome returns one field, RELACAO_PREF_NORMAL, of the row found by the key column and
    // key value.
    EXPECT_EQ(TModel::RetornaNome("ATEND_PARAMETRO", "ID_ATEND_PARAM", "1", "RELACAO_PREF_NORMAL"), "3");
    CapturaMensagens capturadas;
    EXPECT_EQ(TModel::Consultar(parametro, "1", "", "NENHUMA", ""), nullptr);
    EXPECT_EQ(capturadas.mensagens.size(), 1u);
}

} // namespace
