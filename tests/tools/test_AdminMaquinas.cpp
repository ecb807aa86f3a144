// One database user per machine, one role per program, on a copy of the demo office on the Firebird
// server: each role may do what its list says and nothing else, and a machine revoked cannot attach.
#include "data/firebird/Anexo.h"
#include "data/firebird/ErroFirebird.h"
#include "data/firebird/Transacao.h"
#include "environment/ProgramaDados.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/MaquinaTeste.h"
#include "support/Programa.h"
#include "support/ServidorTeste.h"
#include "tools/AdminBanco.h"
#include "tools/PapeisBanco.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class MaquinasNoServidor : public TesteNoServidor {
protected:
    void SetUp() override {
        TesteNoServidor::SetUp();
        // IsSkipped is checked first, so a skip the server fixture already chose keeps its own
        // reason and this second check only adds a skip when the server exists but the SYSDBA
        // password does not.
        if (!IsSkipped() && qEnvironmentVariableIsEmpty("QIR_SYSDBA_PASSWORD"))
            GTEST_SKIP() << "QIR_SYSDBA_PASSWORD is not set: creating users needs the server's SYSDBA";
    }
};

// Runs `sql` alone as the machine and undoes it; empty when it ran, else the engine's SQLSTATE and
// message.
QString Tenta(TAnexo& anexo, const QString& sql) {
    try {
        // Each statement gets its own transaction, so nothing one statement leaves behind reaches
        // the next one tried on the same attachment.
        TTransacao transacao(anexo);
        // Statements are told apart only by the leading keyword: SELECT goes through Consulta, and
        // everything else goes through Executa, including EXECUTE PROCEDURE and UPDATE OR INSERT.
        if (sql.startsWith(QLatin1String("SELECT")))
            transacao.Consulta(sql);
        else
            transacao.Executa(sql);
        // Rolling back undoes even a statement that got through and changed rows, so the order in
        // which statements are tried does not matter.
        transacao.Rollback();
        return QString();
    } catch (const EFirebird& e) {
        // Only EFirebird is caught; any other exception escapes and fails the test instead of
        // being read as a refusal.
        return e.SqlState() + u' ' + e.Message();
    }
}

bool Recusado(const QString& erro) {
    // A refusal is SQLSTATE 28000 together with the engine's "no permission" text; any other
    // error, such as a NULL passed to a procedure that rejects it, counts as having got past the
    // rights check.
    return erro.startsWith(QLatin1String("28000")) && erro.contains(QLatin1String("no permission"));
}

// A statement that needs exactly one right on an object of the database (and that, refused or
// not, changes nothing: it is rolled back and touches no row).
struct TObjeto {
    // The name as the system tables hold it, trimmed, and put into the statements unquoted.
    QString nome;
    // Empty for procedures and sequences.
    QString primeiraColuna; // tables
    // Left at -1 for tables and sequences; 0 or more marks a procedure, so a procedure with no
    // inputs still counts as one.
    int entradas = -1;      // procedures: how many input parameters
    // Checked before entradas, so a sequence always gets the GEN_ID statement, whatever privilege
    // is asked.
    bool sequencia = false;
};

// Builds a statement that needs one right and changes nothing. GEN_ID with step 0 reads a sequence
// without advancing it. A procedure gets one NULL per input, so two inputs give EXECUTE PROCEDURE
// P NULL,NULL. Every table statement carries WHERE 1 = 0, so no row is read or written.
QString Comando(const QString& privilegio, const TObjeto& o) {
    if (o.sequencia)
        return QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(o.nome);
    // For a procedure the privilege passed in is ignored; the statement is the same for any right.
    if (o.entradas >= 0) {
        QStringList nulos;
        for (int i = 0; i < o.entradas; ++i)
            nulos << QStringLiteral("NULL");
        return QStringLiteral("EXECUTE PROCEDURE %1 %2").arg(o.nome, nulos.join(u','));
    }
    if (privilegio == QLatin1String("SELECT"))
        return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1 = 0").arg(o.nome);
    // INSERT ... SELECT with a false condition inserts no row, yet still needs the insert right on
    // the named first column.
    if (privilegio == QLatin1String("INSERT"))
        return QStringLiteral("INSERT INTO %1 (%2) SELECT NULL FROM RDB$DATABASE WHERE 1 = 0")
            .arg(o.nome, o.primeiraColuna);
    // SET column = column needs the update right on that one column only.
    if (privilegio == QLatin1String("UPDATE"))
        return QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 1 = 0").arg(o.nome, o.primeiraColuna);
    // Any privilege other than SELECT, INSERT and UPDATE ends here as a DELETE.
    return QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(o.nome);
}

// Reads the catalog as the owner and collects three kinds of object: every user table or view with
// its first column by position, every user procedure with its count of input parameters (parameter
// type 0), and every user sequence.
std::vector<TObjeto> ObjetosDoBanco(TAnexo& dono) {
    std::vector<TObjeto> objetos;
    TDataSet t = dono.Consulta(QStringLiteral(
        "SELECT TRIM(R.RDB$RELATION_NAME), (SELECT FIRST 1 TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F "
        "WHERE F.RDB$RELATION_NAME = R.RDB$RELATION_NAME ORDER BY F.RDB$FIELD_POSITION) "
        "FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    for (t.First(); !t.Eof(); t.Next())
        objetos.push_back({t.Fields(0).AsString(), t.Fields(1).AsString()});
    TDataSet p = dono.Consulta(QStringLiteral(
        "SELECT TRIM(P.RDB$PROCEDURE_NAME), (SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS A WHERE "
        "A.RDB$PROCEDURE_NAME = P.RDB$PROCEDURE_NAME AND A.RDB$PARAMETER_TYPE = 0) FROM RDB$PROCEDURES P "
        "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"));
    for (p.First(); !p.Eof(); p.Next())
        objetos.push_back({p.Fields(0).AsString(), {}, p.Fields(1).AsInteger()});
    TDataSet g = dono.Consulta(QStringLiteral(
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (g.First(); !g.Eof(); g.Next())
        objetos.push_back({g.Fields(0).AsString(), {}, -1, true});
    return objetos;
}

// Every table, procedure and sequence of the database, with every kind of right, tried under each
// role: what the role's list grants gets past the engine's check, everything else is refused.
TEST_F(MaquinasNoServidor, CadaPapelSoPassaDoQueSuaListaConcede) {
    const std::vector<TObjeto> objetos = ObjetosDoBanco(*direto);
    // The catalog is expected to hold more than 40 objects, so a query that found too little stops
    // the test before it can pass on an almost empty list.
    ASSERT_GT(objetos.size(), 40u);
    // Rights are compared as text of the form ROLE: PRIVILEGE OBJECT, as built below, so a right
    // is granted only when the spelling matches this list exactly.
    const QStringList direitos = PapeisBanco::Direitos();
    for (const PapeisBanco::TPapel& papel : PapeisBanco::Papeis()) {
        // A fresh machine of the role's type is made for each role, and every object is tried
        // through its attachment.
        MaquinaTeste maquina(banco.Local(), papel.tipo);
        TAnexo anexo(maquina.Parametros());
        int concedidos = 0;
        for (const TObjeto& o : objetos) {
            // Sequences are tried only for USAGE and procedures only for EXECUTE; tables and views
            // are tried for all four data rights.
            const QStringList privilegios =
                o.sequencia       ? QStringList{QStringLiteral("USAGE")}
                : o.entradas >= 0 ? QStringList{QStringLiteral("EXECUTE")}
                                  : QStringList{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                                QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
            for (const QString& privilegio : privilegios) {
                const QString direito = papel.papel + QStringLiteral(": ") + privilegio + u' ' + o.nome;
                // A right on some columns only is tried on a column it does not cover.
                const bool concedido = direitos.contains(direito);
                const QString erro = Tenta(anexo, Comando(privilegio, o));
                // The bool adds 1 for each granted right, counting what the role's list covers.
                concedidos += concedido;
                if (concedido)
                    EXPECT_FALSE(Recusado(erro)) << direito.toStdString() << ": " << erro.toStdString();
                else
                    EXPECT_TRUE(Recusado(erro)) << direito.toStdString() << " passed: " << erro.toStdString();
            }
        }
        // More than three granted rights per role keeps the test from passing when a role's list
        // is empty or misspelled, which would make every statement refused and match.
        EXPECT_GT(concedidos, 3) << papel.papel.toStdString();
    }
}

// The statements a thief of a machine's credential would try first, each refused by the engine.
TEST_F(MaquinasNoServidor, OQueCadaMaquinaNaoPodeFazer) {
    // These statements are tried against every machine type; each type then adds statements of its
    // own.
    const QStringList contraTodas = {
        "UPDATE UC_USUARIOS SET UCPRIVILEGED = '-1'",
        "SELECT UCSENHA_HASH FROM UC_USUARIOS",
        "SELECT UCEMAIL_SENHA FROM UC_USUARIOS",
        "UPDATE UC_VERSAO SET VERSAO = '9.9.9.9'",
        "UPDATE UC_VERSAO SET ARQUIVO = NULL",
        "DELETE FROM ATEND_SENHA",
        "UPDATE ATEND_SENHA SET ID_ATEND_TERM = 2",
        "UPDATE OR INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) VALUES "
        "('#CONFIG_SISTEMA#', 'PAINEL', 'LIMITE_RECHAMADAS', '99') MATCHING (MAQUINA, IDENTIFICADOR, "
        "PARAMETRO)",
        "INSERT INTO UC_PERMISSOESEX (UCIDUSER, UCMODULO, UCFORMULARIO, UCCOMPONENTE) VALUES (1, 'QIR', 'a', "
        "'b')",
        "DELETE FROM ATEND_CHAMADA",
        "SELECT NOVO FROM GERACODIGO('GEN_ID_EMPRESA', 1)",
        "SELECT * FROM QIR_MAQUINA_CONEXAO",
    };
    const struct {
        const char* tipo;
        QStringList proprias;
    } casos[] = {
        {"quiosque",
         {"UPDATE ATEND_SENHA SET STATUS = 'F'", "SELECT * FROM SP_CHAMASENHA(1, 1)",
          "SELECT * FROM SP_USUARIO_LOGIN('maria')", "UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = 0"}},
        {"terminal",
         {"INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA) VALUES (900, 'CA')",
          "SELECT * FROM SP_CANCELASENHA(1, 1)", "UPDATE ATEND_SENHA SET SIGLA_FILA = 'PG'",
          "INSERT INTO ATEND_AUDITORIA (ID_ATEND_AUDITORIA, ID_USUARIO, ACAO) VALUES (1, 1, 'x')"}},
        {"painel",
         {"UPDATE ATEND_SENHA SET STATUS = 'F'", "SELECT * FROM SP_CHAMASENHA(1, 1)",
          "SELECT * FROM SP_USUARIO_LOGIN('maria')", "UPDATE EMPRESA SET FANTASIA = 'x'",
          "EXECUTE PROCEDURE SP_SENHA_NAO_IMPRESSA(1)"}},
        {"web",
         {"UPDATE ATEND_SENHA SET STATUS = 'F'", "SELECT * FROM SP_CHAMASENHA(1, 1)",
          "DELETE FROM ATEND_AUDITORIA", "UPDATE ATEND_AUDITORIA SET ACAO = 'x'",
          "EXECUTE PROCEDURE SP_SENHA_NAO_IMPRESSA(1)", "DELETE FROM ADM_HISTORICO",
          "UPDATE ADM_HISTORICO SET VALOR_NOVO = 'x'", "DELETE FROM ATEND_TIPO",
          "UPDATE CONFIGURACAO SET CONTEUDO = 'x'",
          "INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (900, 1, '9.9.9.9')"}},
    };
    // The row is read back at the end, so a statement that changed it without being refused and
    // without being undone would show.
    direto->Executa(
        "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, STATUS, PREFERENCIAL) VALUES (1, 'CA', "
        "'A', 0)");
    const QString usuarios =
        QStringLiteral("SELECT LIST(UCLOGIN || ':' || COALESCE(UCPRIVILEGED, '')) FROM UC_USUARIOS");
    // The logins and their privilege marks, taken before the machines run, must read the same
    // afterwards.
    const QString antes = Valor(usuarios);
    for (const auto& c : casos) {
        MaquinaTeste maquina(banco.Local(), QString::fromLatin1(c.tipo));
        TAnexo anexo(maquina.Parametros());
        // Adding the two lists tries every shared statement and then the type's own statements,
        // each on a single attachment.
        for (const QString& sql : contraTodas + c.proprias)
            EXPECT_TRUE(Recusado(Tenta(anexo, sql))) << c.tipo << ": " << sql.toStdString();
    }
    // COALESCE turns an absent terminal into 0, so the untouched row reads "A0".
    EXPECT_EQ(Valor("SELECT STATUS || COALESCE(ID_ATEND_TERM, 0) FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 1"),
              "A0");
    EXPECT_EQ(Valor(usuarios), antes);
}

// As an office does it, through qir-admin: the lines a machine needs, its last connection in the
// list, and after the revocation an attachment refused.
TEST_F(MaquinasNoServidor, CriadaListadaERevogadaPeloQirAdmin) {
    // The process id gives each run its own machine name on the shared server.
    const QString nome = "q" + QString::number(QCoreApplication::applicationPid());
    const SaidaPrograma criada = ExecutaAdmin({"machine", banco.Local(), "add", nome, "quiosque"});
    ASSERT_EQ(criada.codigo, 0) << criada.erros.toStdString();
    const QStringList linhas = criada.Linhas();
    // Exactly three lines are expected: user, password and role, in that order.
    ASSERT_EQ(linhas.size(), 3) << criada.saida.toStdString();
    EXPECT_EQ(linhas[0], "DB_USER=" + nome.toUpper());
    EXPECT_TRUE(QRegularExpression("^DB_PASSWORD=[A-Za-z0-9]{24}$").match(linhas[1]).hasMatch());
    EXPECT_EQ(linhas[2], "DB_ROLE=QIR_QUIOSQUE");
    // Nothing secret on the command line or elsewhere in the output.
    EXPECT_FALSE(criada.erros.contains(linhas[1].mid(12)));

    // mid(12) drops the 12 characters of "DB_PASSWORD=", leaving the password itself; the role is
    // chosen explicitly, as a machine must.
    TParametrosConexao p{banco.Local(), nome.toUpper(), linhas[1].mid(12), "QIR_QUIOSQUE", "ISO8859_1"};
    {
        TAnexo anexo(p);
        // Counting ATEND_TIPO shows that the role's read right is in effect for the new user.
        EXPECT_EQ(anexo.Consulta("SELECT COUNT(*) FROM ATEND_TIPO").Fields(0).AsInteger(), 6);
        // The list is taken while this attachment is open, so the entry reports one connection
        // now, from 127.0.0.1.
        const SaidaPrograma lista = ExecutaAdmin({"machine", banco.Local(), "list"});
        ASSERT_EQ(lista.codigo, 0) << lista.erros.toStdString();
        EXPECT_TRUE(QRegularExpression("^" + nome.toUpper() +
                                           "\tquiosque\túltima conexão \\d\\d/\\d\\d/\\d{4} [0-9:]{8} de "
                                           "127\\.0\\.0\\.1/\\d+\tconectada agora \\(1\\)$",
                                       QRegularExpression::MultilineOption)
                        .match(lista.saida)
                        .hasMatch())
            << lista.saida.toStdString();
        // The role itself must be chosen: without it the machine's user reads nothing.
        TParametrosConexao semPapel = p;
        semPapel.papel.clear();
        // The same user and password still attach without a role; only the statements are refused.
        TAnexo semDireitos(semPapel);
        EXPECT_TRUE(Recusado(Tenta(semDireitos, "SELECT COUNT(*) FROM ATEND_TIPO")));

        // The revocation runs while the attachment above is still open, inside the block.
        const SaidaPrograma revogada = ExecutaAdmin({"machine", banco.Local(), "revoke", nome});
        ASSERT_EQ(revogada.codigo, 0) << revogada.erros.toStdString();
        // An attachment open at the revocation is cut too.
        EXPECT_THROW(anexo.Consulta("SELECT COUNT(*) FROM ATEND_TIPO"), EFirebird);
    }
    try {
        // Attaching after the revocation must throw; reaching the next line means it did not.
        TAnexo depois(p);
        ADD_FAILURE() << "a revoked machine attached";
    } catch (const EFirebird& e) {
        EXPECT_TRUE(e.Message().contains("user name and password are not defined"))
            << e.Message().toStdString();
    }
    // A revoked machine no longer appears in the list.
    EXPECT_FALSE(ExecutaAdmin({"machine", banco.Local(), "list"}).saida.contains(nome.toUpper()));

    // A program with the revoked credential in its settings does not start, and its log says why.
    const VariavelAmbienteTeste usuario("QIR_DB_USER", p.usuario.toUtf8());
    const VariavelAmbienteTeste senha("QIR_DB_PASSWORD", p.senha.toUtf8());
    const VariavelAmbienteTeste papel("QIR_DB_ROLE", p.papel.toUtf8());
    // The program is given the revoked credential through the environment variables set just
    // above, and it must start unconnected.
    TProgramaDados programa(banco.Local(), QStringLiteral("KORVA QIR"));
    EXPECT_FALSE(programa.Conectado());
    // The log is the day's file under the program folder's LOG directory.
    const QString log = pasta.LeArquivo(QStringLiteral("LOG/") + QFileInfo(ArquivoLogDoDia()).fileName());
    EXPECT_TRUE(log.contains("O servidor recusou o usuário " + nome.toUpper() + " do banco"))
        << log.toStdString();
    // The log names the command that revokes a machine, with LOCAL written literally rather than
    // this database's location.
    EXPECT_TRUE(log.contains("qir-admin machine LOCAL revoke")) << log.toStdString();
    // The password from the credential must not appear anywhere in the log.
    EXPECT_FALSE(log.contains(p.senha));
}

TEST_F(MaquinasNoServidor, PedidosRecusados) {
    // A painel machine that already exists lets the duplicate case be tried on a real user.
    MaquinaTeste existente(banco.Local(), "painel");
    const struct {
        QStringList argumentos;
        int codigo;
        const char* erro;
    } casos[] = {
        {{"add", "q1;DROP", "quiosque"}, 2, "Nome de máquina inválido"},
        {{"add", "q1", "caixa"}, 2, "Tipo de máquina inválido"},
        {{"add", existente.credencial.usuario, "quiosque"}, 1, "já existe"},
        {{"add", "KORVA", "web"}, 1, "já existe"},
        {{"revoke", "KORVA"}, 1, "não é uma máquina deste banco"},
        {{"revoke", "SYSDBA"}, 1, "não é uma máquina deste banco"},
        {{"list", "demais"}, 2, "use machine LOCAL add"},
    };
    for (const auto& c : casos) {
        // Each case's arguments follow "machine LOCAL"; code 2 is for malformed names, types or
        // subcommands, and code 1 is for requests the database refuses.
        const SaidaPrograma r = ExecutaAdmin(QStringList{"machine", banco.Local()} + c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(r.erros.contains(QString::fromUtf8(c.erro))) << r.erros.toStdString();
    }
    // The owner and the machine that exists are as they were.
    EXPECT_NO_THROW(TAnexo(existente.Parametros()).Consulta("SELECT COUNT(*) FROM ATEND_CHAMADA"));
    // The owner still attaches through the location's own parameters after all the refused
    // requests.
    EXPECT_NO_THROW(TAnexo(TAdminBanco::ParametrosDoLocal(banco.Local())));
    // The embedded engine checks no password: a machine's user means nothing there.
    BancoTeste local;
    // On an embedded database the request fails with code 1 before any user is made.
    const SaidaPrograma embutido = ExecutaAdmin({"machine", local.CaminhoBanco(), "add", "q9", "quiosque"});
    EXPECT_EQ(embutido.codigo, 1);
    EXPECT_TRUE(embutido.erros.contains("só num banco de servidor")) << embutido.erros.toStdString();
}

} // namespace
