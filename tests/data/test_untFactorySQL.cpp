/*
 * Tests TFactorySQL, which turns a mapped object's metadata into INSERT, UPDATE and DELETE
 * statements and appends them to one pending script kept as static state. It also validates
 * required columns, answers questions about column types and, against a test database, commits the
 * pending script in one transaction and loads objects with ConsultarObjeto. Because the script is
 * shared, the fixture clears it before and after each test, and tests clear it between generations
 * when they compare a single statement. Local mappings cover per-type value formatting
 * (TValorUnico), composite keys and column order (TCompleta), a table without a key (TSemChave), a
 * class without a table (TSemTabela) and a time column without a flag (TSenhaSemIndicador).
 * Messages meant for the user are captured by CapturaMensagens, and the database tests connect
 * through BancoTeste in FactorySQLBanco.
 */
#include "data/Provedores.h"
#include "data/ufrmDMServer.h"
#include "data/untFactorySQL.h"
#include "environment/untEmpresaCTR.h"
#include "platform/gui/Componentes.h"
#include "queue/untAtend_SenhaCTR.h"
#include "queue/untAtend_parametroCTR.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A key ID and one more column, declared per case, over a member of the case's value kind.
class TValorUnico final : public TObjetoPublicado {
public:
    // ID starts at 1, so every statement the case table expects is keyed on '1'.
    int ID = 1;
    QString TEXTO;
    double REAL = 0;
    int INTEIRO = 0;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    // Unlike the other mappings, these metadata belong to the instance rather than a static,
    // because each case gives the value column different TCampo arguments.
    TValorUnico(const QString& membro, const TArgsCampo& args) : m_metadados(Monta(membro, args)) {}
    const TMetadados& Metadados() const override { return m_metadados; }

private:
    TMetadados Monta(const QString& membro, const TArgsCampo& args) const {
        std::vector<TPropriedade> p;
        p.push_back(QIR_COLUNA(ID, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger));
        // Any member name other than TEXTO or REAL falls back to INTEIRO. The TCampo is built with
        // that same name, so the column and the property share it.
        TPropriedade valor = membro == "TEXTO"  ? QIR_PROPRIEDADE(TEXTO)
                             : membro == "REAL" ? QIR_PROPRIEDADE(REAL)
                                                : QIR_PROPRIEDADE(INTEIRO);
        // Com attaches the case's TCampo. The two lists get TNullable and TNotNullable and no
        // column, so they never appear in the SQL.
        p.push_back(std::move(valor).Com(TCampo(membro, args)));
        p.push_back(QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()));
        p.push_back(QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()));
        // The table name T is the one the case table expects in every statement.
        return TMetadados(TTabela(QStringLiteral("T")), nullptr, std::move(p));
    }
    TMetadados m_metadados;
};

// Two keys, a memo declared first, a required text, money and a calculated column.
class TCompleta final : public TObjetoPublicado {
public:
    // NOTA, a memo, is declared before NOME. The tests show that an insert keeps this order, while
    // an update writes the memo last. CALCULADO is flagged as calculated and appears in neither
    // statement.
    int ID_A = 0;
    QString ID_B;
    QString NOTA;
    QString NOME;
    double VALOR = 0;
    int CALCULADO = 0;
    QStringList LISTA_NULOS;
    QStringList LISTA_NAO_NULOS;

    const TMetadados& Metadados() const override {
        static const TMetadados metadados = TMetadados::De<TCompleta>(
            TTabela(QStringLiteral("COMPLETA")),
            {
                QIR_COLUNA(ID_A, .Titulo = "Chave A", .Chave = true, .TipoCampo = ftInteger),
                QIR_COLUNA(ID_B, .Titulo = "Chave B", .Chave = true, .Tamanho = 3, .TipoCampo = ftString),
                QIR_COLUNA(NOTA, .Titulo = "Nota", .PodeSerNulo = true, .TipoCampo = ftMemo),
                QIR_COLUNA(NOME, .Titulo = "Nome", .Tamanho = 5, .TipoCampo = ftString,
                           .CampoFonetico = true),
                QIR_COLUNA(VALOR, .Titulo = "Valor", .TipoCampo = ftCurrency),
                QIR_COLUNA(CALCULADO, .Titulo = "Calculado", .CampoCalculado = true, .TipoCampo = ftInteger),
                QIR_PROPRIEDADE(LISTA_NULOS).Com(TNullable()),
                QIR_PROPRIEDADE(LISTA_NAO_NULOS).Com(TNotNullable()),
            });
        return metadados;
    }
};

// Without a key column, an update has no WHERE clause and a delete needs a caller's condition. The
// tests show both being refused.
class TSemChave final : public TObjetoPublicado {
public:
    QString NOME = QStringLiteral("x");
    const TMetadados& Metadados() const override {
        static const TMetadados metadados =
            TMetadados::De<TSemChave>(TTabela(QStringLiteral("SEM_CHAVE")),
                                      {QIR_COLUNA(NOME, .Titulo = "Nome", .TipoCampo = ftString)});
        return metadados;
    }
};

// std::nullopt gives the class no table, so RetornaNomeTabelaObjeto returns "" and the generators
// fail.
class TSemTabela final : public TObjetoPublicado {
public:
    int ID = 1;
    const TMetadados& Metadados() const override {
        static const TMetadados metadados = TMetadados::De<TSemTabela>(
            std::nullopt, {QIR_COLUNA(ID, .Titulo = "ID", .Chave = true, .TipoCampo = ftInteger)});
        return metadados;
    }
};

// A ticket mapping whose time column has no _IS_NULL flag.
class TSenhaSemIndicador final : public TObjetoPublicado {
public:
    // HORA_ATEND has no HORA_ATEND_IS_NULL member, so loading a row whose HORA_ATEND is NULL
    // throws while the object is being filled.
    int ID_ATEND_SENHA = 0;
    QString SIGLA_SENHA;
    TDateTime HORA_ATEND = 0;
    QString STATUS;
    const TMetadados& Metadados() const override {
        static const TMetadados metadados = TMetadados::De<TSenhaSemIndicador>(
            TTabela(QStringLiteral("ATEND_SENHA")),
            {
                QIR_COLUNA(ID_ATEND_SENHA, .Titulo = "Código", .Chave = true, .TipoCampo = ftInteger),
                QIR_COLUNA(SIGLA_SENHA, .Titulo = "Sigla", .Tamanho = 2, .TipoCampo = ftString),
                QIR_COLUNA(HORA_ATEND, .Titulo = "Hora", .CampoTimeStamp = true, .TipoCampo = ftTime),
                QIR_COLUNA(STATUS, .Titulo = "Status", .Tamanho = 1, .TipoCampo = ftString),
            });
        return metadados;
    }
};

class FactorySQL : public ::testing::Test {
protected:
    // The pending script is static and shared by all tests. Clearing it on both sides keeps one
    // test's leftover statements out of the next test's expectations.
    void SetUp() override { TFactorySQL::InicializaScript(); }
    void TearDown() override { TFactorySQL::InicializaScript(); }
};

TEST_F(FactorySQL, ValoresEscritosPorTipoDeColuna) {
    const TDateTime dia = EncodeDate(2016, 3, 25);
    // Worked examples from the table: "O'Brien" doubles its apostrophe, and Tamanho 3 cuts
    // "ABCDEF" to 'ABC'. Tamanho 4 cuts "Ação!" to 'Ação', counting characters. A zero date or
    // time becomes ''. Currency uses a dot ('1234.56', no thousands separator) while ftFloat uses
    // a comma ('2,25'). Listed as null, currency writes 0 on insert but NULL on update, while
    // integer and text write NULL in both.
    const struct {
        const char* caso;
        const char* membro;
        TArgsCampo args;
        QVariant valor;
        bool nulo; // listed in LISTA_NULOS
        const char* naInsercao;
        const char* naAtualizacao;
    } casos[] = {
        {"apostrophe",
         "TEXTO",
         {.Tamanho = 10, .TipoCampo = ftString},
         "O'Brien",
         false,
         "'O''Brien'",
         "'O''Brien'"},
        {"cut to size", "TEXTO", {.Tamanho = 3, .TipoCampo = ftString}, "ABCDEF", false, "'ABC'", "'ABC'"},
        {"unsized text", "TEXTO", {.TipoCampo = ftString}, "ABCDEF", false, "'ABCDEF'", "'ABCDEF'"},
        {"accents",
         "TEXTO",
         {.Tamanho = 4, .TipoCampo = ftString},
         QString::fromUtf8("Ação!"),
         false,
         "'Ação'",
         "'Ação'"},
        {"date",
         "REAL",
         {.CampoTimeStamp = true, .TipoCampo = ftDate},
         dia,
         false,
         "'03/25/2016'",
         "'03/25/2016'"},
        {"date and time",
         "REAL",
         {.CampoTimeStamp = true, .TipoCampo = ftDateTime},
         dia + EncodeTime(9, 30, 0),
         false,
         "'03/25/2016 09:30:00'",
         "'03/25/2016 09:30:00'"},
        {"time",
         "REAL",
         {.CampoTimeStamp = true, .TipoCampo = ftTime},
         EncodeTime(14, 5, 9),
         false,
         "'14:05:09'",
         "'14:05:09'"},
        {"midnight", "REAL", {.CampoTimeStamp = true, .TipoCampo = ftTime}, 0.0, false, "''", "''"},
        {"empty date", "REAL", {.CampoTimeStamp = true, .TipoCampo = ftDate}, 0.0, false, "''", "''"},
        {"money", "REAL", {.TipoCampo = ftCurrency}, 12.5, false, "'12.5'", "'12.5'"},
        {"money, no thousands", "REAL", {.TipoCampo = ftCurrency}, 1234.56, false, "'1234.56'", "'1234.56'"},
        {"money listed as null", "REAL", {.TipoCampo = ftCurrency}, 12.5, true, "0", "NULL"},
        {"float: decimal comma", "REAL", {.TipoCampo = ftFloat}, 2.25, false, "'2,25'", "'2,25'"},
        {"integer", "INTEIRO", {.TipoCampo = ftInteger}, -7, false, "'-7'", "'-7'"},
        {"integer listed as null", "INTEIRO", {.TipoCampo = ftInteger}, 7, true, "NULL", "NULL"},
        {"text listed as null", "TEXTO", {.Tamanho = 9, .TipoCampo = ftString}, "abc", true, "NULL", "NULL"},
        {"memo", "TEXTO", {.TipoCampo = ftMemo}, "a\r\nb'c", false, "'a\r\nb''c'", "'a\r\nb''c'"},
    };
    // Each case builds a fresh object from its own metadata. The script is cleared before each
    // generation, because the generators append and return the whole pending script.
    for (const auto& c : casos) {
        TValorUnico o(c.membro, c.args);
        // SetPropValue converts the QVariant into the chosen member, for example the TDateTime dia
        // into the double REAL.
        SetPropValue(o, c.membro, c.valor);
        if (c.nulo)
            o.LISTA_NULOS << c.membro;
        const QString coluna = QString::fromLatin1(c.membro);
        QString script;
        TFactorySQL::InicializaScript();
        // ASSERT stops at the first failed generation, so a failed insert does not also report a
        // broken string. Every value, the key included, is quoted, and each statement ends with ";
        // " plus SeparadorScript().
        ASSERT_TRUE(TFactorySQL::GeraScriptInsert(o, script)) << c.caso;
        EXPECT_EQ(script, "INSERT INTO T(ID," + coluna + ") VALUES ('1'," + QString::fromUtf8(c.naInsercao) +
                              "); " + SeparadorScript())
            << c.caso;
        TFactorySQL::InicializaScript();
        ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(o, script)) << c.caso;
        // The update sets only the non-key column and addresses the row through the key in WHERE.
        EXPECT_EQ(script, "UPDATE T SET " + coluna + " = " + QString::fromUtf8(c.naAtualizacao) +
                              " WHERE ID = '1'; " + SeparadorScript())
            << c.caso;
    }
}

TEST_F(FactorySQL, OsTresExemplos) {
    TAtend_SenhaCTR senha;
    senha.ID_ATEND_SENHA = 15;
    senha.ID_ATEND_TIPO = 3;
    senha.SIGLA_SENHA = "NP";
    senha.NUMERO_SENHA = 7;
    senha.DATA_SENHA = EncodeDate(2016, 3, 25);
    senha.HORA_SENHA = EncodeTime(14, 5, 9);
    senha.STATUS = "A";
    senha.PREFERENCIAL = 0;
    senha.PRESENCIAL = "S";
    senha.TOKEN_SENHA = "0123456789abcdef0123456789abcdef";
    // Those listed columns come out as NULL in the insert, while PREFERENCIAL, set to 0, is still
    // written as '0'. The _IS_NULL flags and the lists map no column, so they are absent from the
    // column list.
    ASSERT_TRUE(senha.PodeGravar("I")); // lists the terminal, justification, attendance time and collaborator
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(senha, script));
    EXPECT_EQ(
        script,
        "INSERT INTO ATEND_SENHA(ID_ATEND_SENHA,ID_ATEND_TIPO,ID_ATEND_TERM,ID_ATEND_JUST,SIGLA_SENHA,"
        "NUMERO_SENHA,DATA_SENHA,HORA_SENHA,HORA_ATEND,STATUS,PREFERENCIAL,ID_COLABORADOR,PRESENCIAL,"
        "TOKEN_SENHA) VALUES ('15','3',NULL,NULL,'NP','7','03/25/2016','14:05:09',NULL,'A','0',NULL,'S',"
        "'0123456789abcdef0123456789abcdef'); " +
            SeparadorScript());

    // The key ID_ATEND_PARAM is left out of SET and used only in WHERE.
    TAtend_parametroCTR parametro;
    parametro.ID_ATEND_PARAM = 1;
    parametro.TEMPO_PAINEL = 10;
    parametro.RELACAO_PREF_NORMAL = 2;
    parametro.JUSTIFICAR_SENHA = "N";
    parametro.TAB_PAINEL = 1;
    parametro.TAB_SENHA = 2;
    parametro.SENHA_SEQUENCIAL = "S";
    parametro.TELA_PREF_NORMAL = "S";
    // Clearing first makes script hold only this update, not the insert before it.
    TFactorySQL::InicializaScript();
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(parametro, script));
    EXPECT_EQ(
        script,
        "UPDATE ATEND_PARAMETRO SET TEMPO_PAINEL = '10',RELACAO_PREF_NORMAL = '2',JUSTIFICAR_SENHA = 'N',"
        "TAB_PAINEL = '1',TAB_SENHA = '2',SENHA_SEQUENCIAL = 'S',TELA_PREF_NORMAL = 'S' "
        "WHERE ID_ATEND_PARAM = '1'; " +
            SeparadorScript());

    TFactorySQL::InicializaScript();
    // The caller's condition replaces the key condition entirely.
    ASSERT_TRUE(TFactorySQL::GeraScriptExcluir(senha, script, "ID_ATEND_SENHA > 100"));
    EXPECT_EQ(script, "DELETE FROM ATEND_SENHA WHERE ID_ATEND_SENHA > 100; " + SeparadorScript());
}

TEST_F(FactorySQL, DuasChavesMemoPorUltimoECalculadoIgnorado) {
    TCompleta o;
    o.ID_A = 4;
    o.ID_B = "x'y";
    o.NOTA = "longa";
    o.NOME = "Maria";
    o.VALOR = 1.5;
    o.CALCULADO = 99;
    // Besides the key, the UPDATE below shows the memo NOTA moved after NOME and VALOR and
    // CALCULADO left out. The quote in the text key is doubled inside WHERE.
    o.LISTA_NULOS << "ID_A"; // a key listed as null still addresses the row
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(o, script));
    EXPECT_EQ(script, "UPDATE COMPLETA SET NOME = 'Maria',VALOR = '1.5',NOTA = 'longa' WHERE ID_A = '4' AND "
                      "ID_B = 'x''y'; " +
                          SeparadorScript());
    TFactorySQL::InicializaScript();
    // The list is emptied so that the insert writes every value.
    o.LISTA_NULOS.clear();
    // The insert keeps declaration order, NOTA before NOME, unlike the update above.
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(o, script));
    EXPECT_EQ(script,
              "INSERT INTO COMPLETA(ID_A,ID_B,NOTA,NOME,VALOR) VALUES ('4','x''y','longa','Maria','1.5'); " +
                  SeparadorScript());
    // The script is not cleared after the insert, so this delete is appended after it. An empty
    // condition falls back to both keys joined with AND.
    ASSERT_TRUE(TFactorySQL::GeraScriptExcluir(o, script, ""));
    // The generators hand back the whole pending script.
    EXPECT_TRUE(script.endsWith("; " + SeparadorScript() +
                                "DELETE FROM COMPLETA WHERE ID_A = '4' AND ID_B = 'x''y'; " +
                                SeparadorScript()));
    EXPECT_EQ(script, TFactorySQL::RetornaScript());
    EXPECT_EQ(TFactorySQL::RetornaChaveTabelaObjeto(o), "ID_A,ID_B");
    EXPECT_EQ(TFactorySQL::RetornaNomeTabelaObjeto(o), "COMPLETA");
}

TEST_F(FactorySQL, ValoresObrigatoriosAusentes) {
    CapturaMensagens capturadas;
    TCompleta o;
    o.ID_A = 1;
    // NOME and VALOR are the columns reported, by their titles and in declaration order, joined
    // with ", ".
    o.LISTA_NAO_NULOS = {"NOME", "VALOR", "NOTA", "CALCULADO"}; // NOTA may be null; CALCULADO is ignored
    // Queuing a statement first shows that the failed generations below leave the pending script
    // untouched.
    TFactorySQL::AdicionaScript("SELECT 1 FROM RDB$DATABASE");
    const QString antes = TFactorySQL::RetornaScript();
    // script starts as "x" to show that a failed insert empties its output argument.
    QString script = "x";

    // The validation, the insert and the update each show the same message once, which gives the
    // three captured messages. Only the message number differs between the first message and the
    // other two.
    EXPECT_FALSE(TFactorySQL::ValidaCamposObrigatorios(o));
    EXPECT_FALSE(TFactorySQL::GeraScriptInsert(o, script));
    EXPECT_EQ(script, "");
    EXPECT_FALSE(TFactorySQL::GeraScriptAtualizar(o, script));
    EXPECT_EQ(TFactorySQL::RetornaScript(), antes);
    ASSERT_EQ(capturadas.mensagens.size(), 3u);
    const int numeros[] = {16, 11, 11};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(capturadas.mensagens[i].numero, numeros[i]);
        EXPECT_EQ(capturadas.mensagens[i].texto,
                  QString::fromUtf8("Campo(s) de preenchimento obrigatório:\r\nNome, Valor"));
        EXPECT_EQ(capturadas.mensagens[i].tipo, 64);
    }
    o.LISTA_NAO_NULOS.clear();
    // With the list empty, validation passes and adds no message.
    EXPECT_TRUE(TFactorySQL::ValidaCamposObrigatorios(o));
    EXPECT_EQ(capturadas.mensagens.size(), 3u);
}

TEST_F(FactorySQL, ComandoSemCondicaoEClasseSemTabela) {
    CapturaMensagens capturadas;
    TSemChave semChave;
    QString script;
    // The update has no key to build WHERE from, and the delete gets no condition, so both are
    // refused with a message and nothing is appended.
    EXPECT_FALSE(TFactorySQL::GeraScriptAtualizar(semChave, script));
    EXPECT_FALSE(TFactorySQL::GeraScriptExcluir(semChave, script, ""));
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
    ASSERT_EQ(capturadas.mensagens.size(), 2u);
    EXPECT_TRUE(capturadas.mensagens[0].texto.startsWith("Comando UPDATE recusado: a tabela SEM_CHAVE"));
    EXPECT_TRUE(capturadas.mensagens[1].texto.startsWith("Comando DELETE recusado"));
    EXPECT_EQ(capturadas.mensagens[1].tipo, 16);
    // An explicit condition lets the delete through even without a key.
    EXPECT_TRUE(TFactorySQL::GeraScriptExcluir(semChave, script, "NOME = 'x'"));
    EXPECT_EQ(script, "DELETE FROM SEM_CHAVE WHERE NOME = 'x'; " + SeparadorScript());
    // This insert is appended after the delete. The script is cleared just below, before the class
    // without a table is tried.
    EXPECT_TRUE(TFactorySQL::GeraScriptInsert(semChave, script)); // inserts need no key

    TFactorySQL::InicializaScript();
    TSemTabela semTabela;
    // Without a table, both generators fail without a message, since the count stays at two. The
    // script stays empty.
    EXPECT_FALSE(TFactorySQL::GeraScriptInsert(semTabela, script));
    EXPECT_FALSE(TFactorySQL::GeraScriptAtualizar(semTabela, script));
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
    EXPECT_EQ(TFactorySQL::RetornaNomeTabelaObjeto(semTabela), "");
    EXPECT_EQ(capturadas.mensagens.size(), 2u);
    // The screen cursor is back to the default after the failures.
    EXPECT_EQ(CursorTelaAtual(), CursorTela::Padrao);
}

// Names are compared exactly. An integer key and a currency column count as numeric, and only
// NOME, flagged CampoFonetico, has a phonetic column. An ftTime column is not a date.
TEST_F(FactorySQL, PerguntasSobreColunas) {
    const TCompleta o;
    const TAtend_SenhaCTR senha;
    const struct {
        const TObjetoPublicado& objeto;
        const char* coluna;
        bool numerico, data, fonetico;
    } casos[] = {
        {o, "ID_A", true, false, false},
        {o, "VALOR", true, false, false},
        {o, "NOME", false, false, true},
        {o, "nome", false, false, false}, // exact name
        {o, "NAO_HA", false, false, false},
        {senha, "DATA_SENHA", false, true, false},
        {senha, "HORA_SENHA", false, false, false}, // a time is no date
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TFactorySQL::EhCampoTipoNumerico(c.objeto, c.coluna), c.numerico) << c.coluna;
        EXPECT_EQ(TFactorySQL::EhCampoTipoData(c.objeto, c.coluna), c.data) << c.coluna;
        EXPECT_EQ(TFactorySQL::TemCampoFoneticoAssociado(c.objeto, c.coluna), c.fonetico) << c.coluna;
    }
}

// --- On a database ------------------------------------------------------------------------------

class FactorySQLBanco : public FactorySQL {
protected:
    // The database connection is opened before the base fixture clears the script.
    void SetUp() override {
        banco.ConectaComoQuiosque();
        FactorySQL::SetUp();
    }
    // A waiting ticket (no terminal, no attendance time) inserted outside the program.
    void InsereSenha(int id, const char* sigla) {
        // arg fills %1 with the id and %2 with the sigla. Columns not given here, such as
        // ID_ATEND_TERM and HORA_ATEND, are left NULL.
        banco.Executa(
            QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, STATUS, "
                           "PREFERENCIAL, PRESENCIAL) VALUES (%1, 1, '%2', 'A', 0, 'S')")
                .arg(id)
                .arg(sigla));
    }
    BancoTeste banco;
};

TEST_F(FactorySQLBanco, ScriptDeDoisComandosNumaTransacao) {
    CapturaMensagens capturadas;
    TAtend_SenhaCTR a;
    a.STATUS = "A";
    a.PRESENCIAL = "S";
    // One object is reused for both tickets. PodeGravar runs again for each ticket so that its
    // lists match that insert.
    for (const auto& [id, sigla] : {std::pair{501, "AA"}, std::pair{502, "BB"}}) {
        a.ID_ATEND_SENHA = id;
        a.SIGLA_SENHA = sigla;
        a.PodeGravar("I");
        QString script;
        // Both inserts stay queued, because the script is not cleared between them.
        ASSERT_TRUE(TFactorySQL::GeraScriptInsert(a, script));
    }
    // SeparaScript splits the pending script into its two statements.
    EXPECT_EQ(SeparaScript(TFactorySQL::RetornaScript()).size(), 2);
    // A successful commit empties the pending script.
    EXPECT_TRUE(TFactorySQL::GravaScriptNoBanco());
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
    EXPECT_EQ(
        banco.Valor("SELECT LIST(SIGLA_SENHA || NUMERO_SENHA, ',') FROM ATEND_SENHA WHERE ID_ATEND_SENHA IN "
                    "(501, 502)"),
        "AA1,BB1");

    // A generated statement and a failing one: nothing of the first stays.
    a.ID_ATEND_SENHA = 503;
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(a, script));
    // This statement repeats key 501, which is already committed, so the transaction fails. The
    // count check below shows that the insert of 503 was rolled back with it.
    TFactorySQL::AdicionaScript("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA) VALUES (501)");
    EXPECT_FALSE(TFactorySQL::GravaScriptNoBanco());
    // The pending script is emptied on failure as well.
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 503"), "0");
    ASSERT_EQ(capturadas.mensagens.size(), 1u);
    EXPECT_EQ(capturadas.mensagens[0].numero, 2);
    EXPECT_TRUE(capturadas.mensagens[0].texto.contains("PK_ATEND_SENHA"))
        << capturadas.mensagens[0].texto.toStdString();
    EXPECT_EQ(capturadas.mensagens[0].tipo, 16);
    EXPECT_EQ(CursorTelaAtual(), CursorTela::Padrao);

    // An empty script is one empty statement, which fails and is reported.
    EXPECT_FALSE(TFactorySQL::GravaScriptNoBanco());
    EXPECT_EQ(capturadas.mensagens.size(), 2u);
}

TEST_F(FactorySQLBanco, ResultadoDiferenteDeOKEhMostrado) {
    CapturaMensagens capturadas;
    TSQLDataSet ruim("ruim", nullptr, nullptr);
    ruim.CommandText = "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (NULL, 'Y', 'PR')";
    // The script's insert runs together with the dataset passed to GravaScriptNoBanco. The
    // dataset's NULL key makes it fail, so row 77 is not kept either.
    TFactorySQL::AdicionaScript("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (77, 'X', 'PR')");
    EXPECT_FALSE(TFactorySQL::GravaScriptNoBanco({&ruim}));
    ASSERT_EQ(capturadas.mensagens.size(), 1u);
    EXPECT_EQ(capturadas.mensagens[0].numero, 53);
    // The message quotes the failing dataset's CommandText.
    EXPECT_EQ(capturadas.mensagens[0].texto, "Erro ao processar SQLDataSet: " + ruim.CommandText);
    EXPECT_EQ(capturadas.mensagens[0].tipo, 16);
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE = 77"), "0");

    TSQLDataSet bom("bom", nullptr, nullptr);
    bom.CommandText = "UPDATE CIDADE SET ESTADO = 'SC' WHERE CODCIDADE = 77";
    TFactorySQL::AdicionaScript("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (77, 'X', 'PR')");
    // The dataset's UPDATE finds row 77, so it runs after the script's insert within the same
    // commit.
    EXPECT_TRUE(TFactorySQL::GravaScriptNoBanco({&bom}));
    EXPECT_EQ(banco.Valor("SELECT ESTADO FROM CIDADE WHERE CODCIDADE = 77"), "SC");
}

TEST_F(FactorySQLBanco, CargaDoObjeto) {
    CapturaMensagens capturadas;
    InsereSenha(601, "CA");
    banco.Executa("UPDATE ATEND_SENHA SET HORA_SENHA = '14:05:09', DATA_SENHA = '2016-03-25' WHERE "
                  "ID_ATEND_SENHA = 601");

    TAtend_SenhaCTR senha;
    // ConsultarObjeto fills the object passed and returns its address on success.
    ASSERT_EQ(TFactorySQL::ConsultarObjeto(senha, "601", "", "", ""), &senha);
    EXPECT_EQ(senha.ID_ATEND_SENHA, 601);
    EXPECT_EQ(senha.ID_ATEND_TIPO, 1);
    // A NULL integer column comes back as 0.
    EXPECT_EQ(senha.ID_ATEND_TERM, 0);
    EXPECT_EQ(senha.SIGLA_SENHA, "CA");
    EXPECT_EQ(senha.NUMERO_SENHA, 1);
    EXPECT_EQ(senha.DATA_SENHA, EncodeDate(2016, 3, 25));
    // EXPECT_NEAR is used because the time read back is a floating fraction of a day.
    EXPECT_NEAR(senha.HORA_SENHA, EncodeTime(14, 5, 9), 1e-9);
    EXPECT_FALSE(senha.HORA_SENHA_IS_NULL);
    EXPECT_EQ(senha.HORA_ATEND, 0);
    EXPECT_TRUE(senha.HORA_ATEND_IS_NULL); // a waiting ticket has no attendance time
    EXPECT_EQ(senha.STATUS, "A");
    EXPECT_TRUE(capturadas.mensagens.empty());

    // Status filter: no row, the object stays as it was.
    TAtend_SenhaCTR outra;
    outra.SIGLA_SENHA = "ZZ";
    // With the status filter "F" no row matches. The address is still returned, and the object
    // keeps its "ZZ".
    ASSERT_EQ(TFactorySQL::ConsultarObjeto(outra, "601", "F", "", ""), &outra);
    EXPECT_EQ(outra.SIGLA_SENHA, "ZZ");
    EXPECT_EQ(TFactorySQL::ConsultarObjeto(outra, "601", "A", "", ""), &outra);
    EXPECT_EQ(outra.SIGLA_SENHA, "CA");

    // A caller's condition replaces the key condition.
    TAtend_SenhaCTR porCondicao;
    // The key "999" is ignored once a condition is given.
    TFactorySQL::ConsultarObjeto(porCondicao, "999", "", "", "SIGLA_SENHA = 'CA'");
    EXPECT_EQ(porCondicao.ID_ATEND_SENHA, 601);
}

TEST_F(FactorySQLBanco, CargaComListaDeColunasEChaveVazia) {
    CapturaMensagens capturadas;
    InsereSenha(602, "IN");
    // Columns whose name is part of the list text: PRESENCIAL and STATUS, nothing else.
    TAtend_SenhaCTR parcial;
    // ID_ATEND_SENHA and SIGLA_SENHA are not named in the list text, so their members keep their
    // defaults.
    TFactorySQL::ConsultarObjeto(parcial, "602", "", "PRESENCIAL_STATUS", "");
    EXPECT_EQ(parcial.STATUS, "A");
    EXPECT_EQ(parcial.PRESENCIAL, "S");
    EXPECT_EQ(parcial.ID_ATEND_SENHA, 0);
    EXPECT_EQ(parcial.SIGLA_SENHA, "");

    // An empty key looks for the key '0'.
    banco.Executa("INSERT INTO ATEND_PARAMETRO (ID_ATEND_PARAM, TELA_PREF_NORMAL) VALUES (0, 'F')");
    TAtend_parametroCTR zero;
    // The row with key 0 was inserted just above, so an empty key finds it.
    ASSERT_EQ(TFactorySQL::ConsultarObjeto(zero, "", "", "", ""), &zero);
    EXPECT_EQ(zero.TELA_PREF_NORMAL, "F");
    EXPECT_TRUE(capturadas.mensagens.empty());

    // A list naming no column: "SELECT  FROM ...", which fails; nothing comes back.
    TAtend_SenhaCTR nenhuma;
    // A failed query returns nullptr and reports a connection error.
    EXPECT_EQ(TFactorySQL::ConsultarObjeto(nenhuma, "602", "", "XYZ", ""), nullptr);
    ASSERT_EQ(capturadas.mensagens.size(), 1u);
    EXPECT_EQ(capturadas.mensagens[0].numero, 3);
    EXPECT_TRUE(
        capturadas.mensagens[0].texto.startsWith("Erro de conexão com servidor. Mensagem recebida:\r\n"));
    EXPECT_EQ(capturadas.mensagens[0].tipo, 16);
}

// A value that cannot be loaded into its property is no connection failure: the object comes back
// as far as it was filled and the user hears of an operation that failed.
TEST_F(FactorySQLBanco, ErroAoCarregarValorDevolveObjetoParcialSemFalarDeConexao) {
    InsereSenha(603, "AP");
    banco.Executa("UPDATE EMPRESA SET LOGOREL = 'isto nao e uma imagem' WHERE ID_EMPRESA = 1");
    // Both objects are reached through references in the case table, and each case's lambda checks
    // its own object.
    TSenhaSemIndicador senha;
    TEmpresaCTR empresa;
    const struct {
        const char* caso;
        TObjetoPublicado& objeto;
        const char* chave;
        std::function<bool()> parcial; // filled before the failing column, nothing after it
        const char* erro;
    } casos[] = {
        {"hora nula sem indicador", senha, "603",
         [&] { return senha.SIGLA_SENHA == "AP" && senha.STATUS.isEmpty(); },
         "Property HORA_ATEND_IS_NULL does not exist"},
        {"imagem ilegivel", empresa, "1",
         [&] { return !empresa.LOGOTIPO.isNull() && empresa.LOGOREL.isNull(); }, "Imagem inválida"},
    };
    for (const auto& c : casos) {
        // The capture is created inside the loop, so each case counts only its own messages.
        CapturaMensagens capturadas;
        // The address is still returned, and the message is an operation failure rather than the
        // connection error seen in the previous test.
        EXPECT_EQ(TFactorySQL::ConsultarObjeto(c.objeto, c.chave, "", "", ""), &c.objeto) << c.caso;
        EXPECT_TRUE(c.parcial()) << c.caso;
        ASSERT_EQ(capturadas.mensagens.size(), 1u) << c.caso;
        EXPECT_EQ(capturadas.mensagens[0].numero, 10) << c.caso;
        EXPECT_TRUE(capturadas.mensagens[0].texto.startsWith("Erro ao realizar esta operacao.\r\n"))
            << capturadas.mensagens[0].texto.toStdString();
        EXPECT_TRUE(capturadas.mensagens[0].texto.contains(QString::fromUtf8(c.erro)))
            << capturadas.mensagens[0].texto.toStdString();
        EXPECT_EQ(capturadas.mensagens[0].tipo, 16);
    }
}

TEST_F(FactorySQLBanco, ImagensPeloArquivoTemporario) {
    TEmpresaCTR empresa;
    // Pictures are read through the temporary file ImgTemp.jpg in the test folder, and the file
    // remains after the load.
    TFactorySQL::ConsultarObjeto(empresa, "1", "", "", "");
    // The stored bytes are PNG; they are read under the .jpg name all the same.
    const QByteArray png = banco.Valor("SELECT LOGOTIPO FROM EMPRESA WHERE ID_EMPRESA = 1").toLatin1();
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    ASSERT_FALSE(empresa.LOGOTIPO.isNull());
    EXPECT_EQ(empresa.LOGOTIPO, QImage::fromData(png));
    EXPECT_EQ(empresa.LOGOTIPO.size(), QSize(240, 80));
    EXPECT_TRUE(QFile::exists(banco.pasta.Caminho("ImgTemp.jpg")));
    EXPECT_FALSE(empresa.LOGOREL.isNull());
    // LOGOREL holds different stored bytes from LOGOTIPO, so the two images differ.
    EXPECT_NE(empresa.LOGOTIPO, empresa.LOGOREL);

    // A NULL picture leaves the property as it was.
    banco.Executa("UPDATE EMPRESA SET LOGOREL = NULL");
    TEmpresaCTR outra;
    // Preloading LOGOREL makes it visible that the load left it as it was.
    outra.LOGOREL = empresa.LOGOTIPO;
    TFactorySQL::ConsultarObjeto(outra, "1", "", "", "");
    EXPECT_EQ(outra.LOGOREL, empresa.LOGOTIPO);
}

TEST_F(FactorySQLBanco, RetornaNome) {
    // The row whose CODCIDADE matches the value gives its CIDADE.
    EXPECT_EQ(TFactorySQL::RetornaNome("CIDADE", "CODCIDADE", "3550308", "CIDADE"),
              QString::fromUtf8("São Paulo"));
    // A value with an apostrophe yields an empty string here rather than an error.
    EXPECT_EQ(TFactorySQL::RetornaNome("CIDADE", "CIDADE", "d'Ávila", "CODCIDADE"), "");
}

} // namespace
