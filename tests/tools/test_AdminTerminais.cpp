// qir-admin's commands for the attendant side, run as the program: registering terminals and
// issuing tickets without a kiosk, on a copy of the demo office.
#include "support/BancoTeste.h"
#include "support/ImpressaoQt.h"
#include "support/Programa.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class AdminTerminais : public ::testing::Test {
protected:
    // The database path always comes right after the command name, before the command's own
    // arguments. For example, Admin("terminal", {mac, "SP", "CA,IN"}) runs qir-admin terminal with
    // the path, then mac, SP and CA,IN.
    SaidaPrograma Admin(const QString& comando, const QStringList& argumentos) const {
        return ExecutaAdmin(QStringList{comando, banco.CaminhoBanco()} + argumentos);
    }
    // "mode:letters,..." of the terminal with this MAC, or empty.
    QString Terminal(const QString& mac) const {
        // The inner subquery orders the letters by ID_ATEND_TIPO, not by the order the command was
        // given them. Single quotes in the MAC are doubled, so a MAC like the one below stays
        // inside the SQL literal.
        return banco.Valor(
            QStringLiteral("SELECT M.ATENDIMENTO || ':' || (SELECT LIST(T.SIGLA, ',') FROM "
                           "(SELECT P.SIGLA FROM ATEND_TERM_TIPO X JOIN ATEND_TIPO P ON "
                           "P.ID_ATEND_TIPO = X.ID_ATEND_TIPO WHERE X.ID_ATEND_TERM = M.ID_ATEND_TERM "
                           "ORDER BY P.ID_ATEND_TIPO) T) FROM ATEND_TERMINAL M WHERE M.MAC_ADDRESS = '%1'")
                .arg(QString(mac).replace(u'\'', QStringLiteral("''"))));
    }
    // gtest builds a new fixture for each test, so every test's commands change only its own
    // database.
    BancoTeste banco;
};

TEST_F(AdminTerminais, CadastraEAtualizaUmTerminal) {
    // The quote in this MAC tests the command's handling of it and the quote doubling in
    // Terminal().
    const QString mac = QStringLiteral("AA-BB-CC-DD-EE-0'1");
    SaidaPrograma s = Admin("terminal", {mac, "SP", "CA,IN"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // The first output line is the terminal's id and the second is the message.
    EXPECT_EQ(s.Linhas().value(0), "3"); // after the demo's two terminals
    EXPECT_TRUE(s.Linhas().value(1).contains("Terminal 3 cadastrado")) << s.saida.toStdString();
    EXPECT_EQ(Terminal(mac), "SP:CA,IN");
    // The same MAC again updates that terminal: new mode, the types replaced.
    s = Admin("terminal", {mac, "PN", " ND , PG,ND"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.Linhas().value(0), "3");
    EXPECT_EQ(Terminal(mac), "PN:PG,ND");
    // The second call reused row 3 instead of adding a row.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_TERMINAL"), "3");

    // The name on the call display: given, kept when not given, cleared by an empty one.
    const QString nome = "SELECT COALESCE(NOME_EXIBICAO, '-') FROM ATEND_TERMINAL WHERE ID_ATEND_TERM = 3";
    // No name has been given yet, so the column is NULL and COALESCE returns '-'.
    EXPECT_EQ(banco.Valor(nome), "-");
    // The message ends with the name the display will show. With nothing stored, that name is
    // "Terminal 3", built from the id.
    EXPECT_TRUE(s.Linhas().value(1).endsWith("nome no painel Terminal 3")) << s.saida.toStdString();
    // The rows run in order, and each depends on what the row before it left. " Mesa 2 " is stored
    // trimmed. Leaving out the fourth argument keeps "Mesa 2". An empty string sets the column
    // back to NULL ('-'), and the display falls back to "Terminal 3".
    const struct {
        QStringList argumentos;
        const char* gravado;
        const char* mostrado;
    } nomes[] = {
        {{mac, "PN", "PG", " Mesa 2 "}, "Mesa 2", "Mesa 2"},
        {{mac, "PN", "PG"}, "Mesa 2", "Mesa 2"},
        {{mac, "PN", "PG", "Guichê 3"}, "Guichê 3", "Guichê 3"},
        {{mac, "PN", "PG", ""}, "-", "Terminal 3"},
    };
    for (const auto& n : nomes) {
        // The arguments are joined with '|', so an empty last argument shows up in a failure as a
        // trailing '|'.
        SCOPED_TRACE(n.argumentos.join(u'|').toStdString());
        s = Admin("terminal", n.argumentos);
        ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
        EXPECT_EQ(banco.Valor(nome), QString::fromUtf8(n.gravado));
        EXPECT_TRUE(s.Linhas().value(1).endsWith(QString::fromUtf8(n.mostrado))) << s.saida.toStdString();
    }
    // A 31-character name is refused as a usage error and does not reach the database.
    EXPECT_EQ(Admin("terminal", {mac, "PN", "PG", QString(31, u'x')}).codigo, 2);
}

// All steps share one database. With no argument the command prints the limit, which starts at 3.
// A number sets the limit and prints it. The refused values (-1, text, 100) leave the 0 in place,
// so the last read still prints 0.
TEST_F(AdminTerminais, LimiteDeRechamadas) {
    const struct {
        QStringList argumentos;
        int codigo;
        const char* saida;
    } passos[] = {
        {{}, 0, "3"},    {{"5"}, 0, "5"},     {{}, 0, "5"},     {{"0"}, 0, "0"},
        {{"-1"}, 2, ""}, {{"muitas"}, 2, ""}, {{"100"}, 2, ""}, {{}, 0, "0"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.argumentos.join(u' ').toStdString());
        const SaidaPrograma s = Admin("recall-limit", p.argumentos);
        EXPECT_EQ(s.codigo, p.codigo) << s.erros.toStdString();
        // trimmed() drops the line end; a refused step prints nothing on standard output.
        EXPECT_EQ(s.saida.trimmed(), p.saida);
        // Only refusals are checked for the message on standard error.
        if (p.codigo != 0) {
            EXPECT_TRUE(s.erros.contains(QString::fromUtf8("Limite inválido"))) << s.erros.toStdString();
        }
    }
}

// A day of calls and recalls, as an auditor reads it.
TEST_F(AdminTerminais, ChamadasDoDia) {
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "PG", 7, 1);
    // Ticket 3 is dated yesterday, which is why only it shows up in yesterday's list further down.
    banco.InsereSenha(3, "CA", 9, 0, "A", "NULL", "CURRENT_DATE - 1");
    // The two calls and the recall make three events for today.
    banco.Executa("SELECT * FROM SP_CHAMASENHA(1, 1)");
    banco.Executa("SELECT * FROM SP_CHAMASENHA(2, 2)");
    banco.Executa("SELECT * FROM SP_RECHAMASENHA(1, 1)");
    // Ticket 3 is called today too. The UPDATE then moves that call back one day, since in
    // Firebird a timestamp minus 1 is one day earlier, so today's list leaves it out.
    banco.Executa("SELECT * FROM SP_CHAMASENHA(3, 1)");
    banco.Executa("UPDATE ATEND_CHAMADA SET MOMENTO = MOMENTO - 1 WHERE ID_ATEND_SENHA = 3");
    SaidaPrograma s = Admin("calls", {});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    QStringList linhas = s.Linhas();
    ASSERT_EQ(linhas.size(), 3) << s.saida.toStdString();
    // The time of day changes from run to run. So only its HH:MM:SS-and-tab form is checked, and
    // section() cuts it off to leave fields that can be compared exactly.
    for (QString& linha : linhas) {
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\t").match(linha).hasMatch())
            << linha.toStdString();
        linha = linha.section(u'\t', 1);
    }
    // The rows follow the order of the calls. The preferential ticket carries "Preferencial", and
    // the recall repeats CA-1 at the same terminal.
    EXPECT_EQ(linhas, QStringList({QString::fromUtf8("chamada\tCA-1\tGuichê 1"),
                                   QString::fromUtf8("chamada\tPG-7 Preferencial\tGuichê 2"),
                                   QString::fromUtf8("rechamada\tCA-1\tGuichê 1")}));
    s = Admin("calls", {QDate::currentDate().addDays(-1).toString(Qt::ISODate)});
    EXPECT_EQ(s.Linhas().size(), 1);
    EXPECT_TRUE(s.saida.contains("CA-9")) << s.saida.toStdString();
    // A date that is not in ISO form is a usage error (2), not a query returning no rows.
    s = Admin("calls", {"31/12/2024"});
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(s.erros.contains(QString::fromUtf8("Data inválida"))) << s.erros.toStdString();
}

TEST_F(AdminTerminais, LetrasDeDoisTiposLigamOsDois) {
    // This adds a second active type, id 7, with the same CA letters as an existing type.
    banco.Executa("INSERT INTO ATEND_TIPO (ID_ATEND_TIPO, TITULO, SIGLA, SITUACAO) VALUES (7, 'CADASTRO 2', "
                  "'CA', 'A')");
    const SaidaPrograma s = Admin("terminal", {"02-00-00-00-00-01", "TD", "CA"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // Getting id 1 rather than 3 shows this MAC already belongs to demo terminal 1, so that
    // terminal is updated. Its mode becomes TD and both CA types are linked, which is why
    // Terminal() lists CA twice. The warning goes to standard error, yet the command succeeds.
    EXPECT_EQ(s.Linhas().value(0), "1");
    EXPECT_TRUE(s.erros.contains("2 tipos têm a sigla CA")) << s.erros.toStdString();
    EXPECT_EQ(Terminal("02-00-00-00-00-01"), "TD:CA,CA");
}

TEST_F(AdminTerminais, RecusaOQueNaoServe) {
    // A value the command cannot take is a usage error (2); letters no type has, a refusal (1).
    const struct {
        QStringList argumentos;
        int codigo;
        const char* erro;
    } casos[] = {
        {{"AA", "XX", "CA"}, 2, "Modo de atendimento inválido: 'XX'"},
        {{"AA", "td", "CA"}, 2, "Modo de atendimento inválido: 'td'"},
        {{"AA", "TD", "CA,ZZ"}, 1, "Nenhum tipo de atendimento tem a sigla ZZ"},
        {{"AA", "TD", "ABC"}, 2, "Sigla inválida: 'ABC'"},
        {{"AA", "TD", "CA,,IN"}, 2, "Sigla inválida: ''"},
        {{"  ", "TD", "CA"}, 2, "MAC inválido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(u' ').toStdString());
        const SaidaPrograma s = Admin("terminal", c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(c.erro))) << s.erros.toStdString();
    }
    // These counts are the demo's, so no refused case wrote anything. That includes "CA,ZZ", where
    // CA alone would have been valid.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_TERMINAL"), "2");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_TERM_TIPO"), "5");
}

TEST_F(AdminTerminais, EmiteSenhasComoOQuiosque) {
    SaidaPrograma s = Admin("issue-ticket", {"CA", "normal", "3"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // The third argument is a count. Numbers go on per letters across calls, so CA-4 follows CA-3
    // even though IN-1 came between them. The kind defaults to normal and the count to 1.
    EXPECT_EQ(s.Linhas(), QStringList({"CA-1", "CA-2", "CA-3"}));
    s = Admin("issue-ticket", {"IN", "preferential"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.Linhas(), QStringList({"IN-1 Preferencial"}));
    s = Admin("issue-ticket", {"CA"});
    EXPECT_EQ(s.Linhas(), QStringList({"CA-4"}));
    // Each entry packs the ticket's fields in order. For example, "IN1:12AShoje" is letters IN,
    // number 1, preferential 1, type 2, status A, presential S, dated today.
    EXPECT_EQ(
        banco.Valor(
            "SELECT LIST(SIGLA_SENHA || NUMERO_SENHA || ':' || PREFERENCIAL || ID_ATEND_TIPO || STATUS || "
            "PRESENCIAL || IIF(DATA_SENHA = CURRENT_DATE, 'hoje', '?'), ' ') FROM (SELECT * FROM "
            "ATEND_SENHA ORDER BY ID_ATEND_SENHA)"),
        "CA1:01AShoje CA2:01AShoje CA3:01AShoje IN1:12AShoje CA4:01AShoje");

    const struct {
        QStringList argumentos;
        int codigo;
        const char* erro;
    } erros[] = {
        {{"ZZ"}, 1, "Nenhum tipo de atendimento ativo tem a sigla ZZ"},
        {{"SV"}, 1, "Nenhum tipo de atendimento ativo tem a sigla SV"}, // an inactive type
        {{"CA", "urgente"}, 2, "Use normal ou preferential"},
        {{"CA", "normal", "0"}, 2, "Quantidade inválida"},
        {{"CA", "normal", "x"}, 2, "Quantidade inválida"},
    };
    for (const auto& e : erros) {
        SCOPED_TRACE(e.argumentos.join(u' ').toStdString());
        s = Admin("issue-ticket", e.argumentos);
        EXPECT_EQ(s.codigo, e.codigo);
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(e.erro))) << s.erros.toStdString();
    }
    // Still five tickets, so the refused calls issued none.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_SENHA"), "5");
}

TEST(AdminAjuda, UmaLinhaPorComando) {
    const SaidaPrograma s = ExecutaAdmin({"--help"});
    EXPECT_EQ(s.codigo, 0);
    for (const char* comando : {"init", "demo", "register-version", "preview-ticket", "terminal",
                                "recall-limit", "calls", "issue-ticket", "--help"}) {
        const auto linhas = s.Linhas().filter(
            QRegularExpression(QStringLiteral("^  %1 ").arg(QRegularExpression::escape(comando))));
        EXPECT_EQ(linhas.size(), 1) << comando << "\n" << s.saida.toStdString();
    }
    EXPECT_TRUE(s.saida.contains("PN") && s.saida.contains("TD"));
}

} // namespace
