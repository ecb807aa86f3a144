/*
 * Tests TDB_ExecutaScriptNoBanco on the test Firebird database. It splits a script on
 * SeparadorScript, runs it in one transaction and returns "OK", or rolls back and rethrows the
 * engine's EFirebird. The tests check that a separator inside quotes does not split, that a
 * refused commit leaves no open transaction, and that extra TSQLDataSet components join the same
 * batch and undo it with an error string when one fails. They also check how EDBException turns
 * engine errors into message numbers, and that an update conflict with another writer is retried
 * until it succeeds. TransacoesTeste connects as kiosk before each test.
 */
#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/ErroFirebird.h"
#include "data/ufrmDMServer.h"
#include "data/untFactorySQL.h"
#include "data/untTransacoesBancoDados.h"
#include "environment/untInfoConexao.h"
#include "platform/Configuracoes.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class TransacoesTeste : public ::testing::Test {
protected:
    void SetUp() override { banco.ConectaComoQuiosque(); }
    // Runs on DMServer's server connection with the flag false. Success comes back as text, and
    // engine errors come back as exceptions.
    QString Executa(const QString& script) {
        return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, DMServer->SQLConnectionServer, false);
    }
    BancoTeste banco;
};

TEST_F(TransacoesTeste, TudoOuNada) {
    EXPECT_EQ(
        Executa("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (1, 'A', 'PR')" + SeparadorScript() +
                "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (2, 'B', 'PR')" + SeparadorScript()),
        "OK");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE IN (1, 2)"), "2");
    // A successful script leaves no transaction open on the connection.
    EXPECT_FALSE(DMServer->SQLConnectionServer->InTransaction());

    // The second of three fails: nothing of the first stays, the engine's error reaches the caller.
    try {
        // The third statement would empty CIDADE. The count below shows it never took effect.
        Executa("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (3, 'C', 'PR')" + SeparadorScript() +
                "INSERT INTO TABELA_QUE_NAO_EXISTE VALUES (1)" + SeparadorScript() + "DELETE FROM CIDADE" +
                SeparadorScript());
        FAIL() << "no error";
    } catch (const EFirebird& e) {
        EXPECT_TRUE(e.Message().contains("TABELA_QUE_NAO_EXISTE"));
    }
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE = 3"), "0");
    // The total is unchanged from before the script: the DELETE did not stick, and row 3 was
    // rolled back.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE"), "5");
    EXPECT_FALSE(DMServer->SQLConnectionServer->InTransaction());

    // One statement without separator; the empty script is one empty statement, which fails.
    EXPECT_EQ(Executa("UPDATE CIDADE SET ESTADO = 'SC' WHERE CODCIDADE = 1"), "OK");
    // An empty script is sent as one empty statement, and the engine rejects it.
    EXPECT_THROW(Executa(""), EFirebird);
}

// The separator inside a quoted text or name is part of the value, not the end of a statement.
TEST_F(TransacoesTeste, SeparadorDentroDeTextoCitadoNaoCorta) {
    // The value holds an apostrophe, which QuotedStr doubles, and the separator itself. The
    // splitter must honour the quotes to keep the statement whole.
    const QString valor = "d'A" + SeparadorScript() + "B";
    // The double-quoted "ESTADO" checks that quoted names are skipped the same way.
    EXPECT_EQ(Executa("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (6, " + QuotedStr(valor) +
                      ", 'PR')" + SeparadorScript() + "UPDATE CIDADE SET \"ESTADO\" = 'SC' WHERE CIDADE = " +
                      QuotedStr(valor) + SeparadorScript()),
              "OK");
    // The value is stored intact, and the UPDATE matched it, which turned ESTADO into SC.
    EXPECT_EQ(banco.Valor("SELECT CIDADE || '/' || ESTADO FROM CIDADE WHERE CODCIDADE = 6"), valor + "/SC");
}

// A commit the database refuses (here a commit trigger) rolls the script back and leaves the
// connection ready for the next one.
TEST(TransacoesCommit, CommitRecusadoNaoDeixaTransacaoAberta) {
    BancoTeste banco;
    // The exception and trigger are created on the test database before the kiosk connection
    // opens.
    banco.Executa("CREATE EXCEPTION E_TESTE_COMMIT 'commit recusado'");
    banco.Executa(
        "CREATE TRIGGER TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS(SELECT 1 FROM CIDADE WHERE CODCIDADE = 88)) THEN EXCEPTION E_TESTE_COMMIT; END");
    banco.ConectaComoQuiosque();
    TSQLConnection* conexao = DMServer->SQLConnectionServer;
    try {
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
            "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (88, 'Recusada', 'PR')", conexao, false);
        FAIL() << "the commit did not fail";
    } catch (const EFirebird& e) {
        EXPECT_TRUE(e.Message().contains("E_TESTE_COMMIT")) << e.Message().toStdString();
    }
    // The failed commit is rolled back and leaves no open transaction, so the next script can
    // start its own.
    EXPECT_FALSE(conexao->InTransaction());
    EXPECT_EQ(
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
            "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (89, 'Aceita', 'PR')", conexao, false),
        "OK");
    // LIST returns just "89": row 88 was rolled back with its refused commit.
    EXPECT_EQ(banco.Valor("SELECT LIST(CODCIDADE) FROM CIDADE WHERE CODCIDADE IN (88, 89)"), "89");
}

TEST_F(TransacoesTeste, ComponenteQueFalhaDesfazOLote) {
    TSQLDataSet bom("bom", nullptr, nullptr);
    bom.CommandText = "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (20, 'X', 'PR')";
    TSQLDataSet ruim("ruim", nullptr, nullptr);
    // The NULL key makes this middle component fail; bom before it and depois after it are valid.
    ruim.CommandText = "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (NULL, 'Y', 'PR')";
    TSQLDataSet depois("depois", nullptr, nullptr);
    depois.CommandText = "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (21, 'Z', 'PR')";
    // In this overload a failing component is reported in the returned string, which names its
    // CommandText, instead of being thrown.
    const QString resultado = TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
        "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (19, 'W', 'PR')",
        DMServer->SQLConnectionServer, {&bom, &ruim, &depois}, false);
    EXPECT_EQ(resultado, "Erro ao processar SQLDataSet: " + ruim.CommandText);
    // None of rows 19, 20 or 21 remain. The script and the component that succeeded were undone,
    // and the one after the failure left nothing.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE BETWEEN 19 AND 21"), "0");
    // Running bom's text as the script plus depois alone inserts 20 and 21, giving the count of 2.
    EXPECT_EQ(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                  QString(bom.CommandText), DMServer->SQLConnectionServer, {&depois}, false),
              "OK");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CIDADE WHERE CODCIDADE BETWEEN 19 AND 21"), "2");
}

// Real engine errors, classified by their words as the user sees them.
TEST_F(TransacoesTeste, ErrosDoBancoViramAMensagemCerta) {
    CapturaMensagens mensagens;
    // erroDe returns a copy of the thrown EFirebird, or nullptr when the script succeeds.
    auto erroDe = [&](const QString& script) -> std::unique_ptr<Exception> {
        try {
            Executa(script);
        } catch (const EFirebird& e) {
            return std::make_unique<EFirebird>(e);
        }
        return nullptr;
    };
    const struct {
        const char* script;
        int numero;
    } casos[] = {
        {"INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (999, 1)", 2},   // foreign key
        {"INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO) VALUES (4106902, 'Dup', 'PR')", 2}, // primary key
        {"UPDATE CIDADE SET ESTADO = 'ESTADO LONGO DEMAIS' WHERE CODCIDADE = 4106902", 10},  // too long
    };
    for (const auto& c : casos) {
        mensagens.mensagens.clear();
        const auto erro = erroDe(c.script);
        ASSERT_TRUE(erro) << c.script;
        // TrataErroBanco shows exactly one message of type 16, whose text ends with the engine's
        // own message.
        EDBException::TrataErroBanco(*erro);
        ASSERT_EQ(mensagens.mensagens.size(), 1u);
        EXPECT_EQ(mensagens.mensagens[0].numero, c.numero) << erro->Message().toStdString();
        EXPECT_EQ(mensagens.mensagens[0].tipo, 16);
        EXPECT_TRUE(mensagens.mensagens[0].texto.endsWith(erro->Message()));
    }
    // isFK decides from the message wording alone, so a plain Exception is enough to test it.
    EXPECT_TRUE(EDBException::isFK(Exception("violation of Foreign Key constraint")));
    EXPECT_FALSE(EDBException::isFK(Exception("value too long")));
    // A refused connection is a network error whatever its wording.
    TSQLConnection morta;
    // Nothing listens on this port, so Open is refused rather than answered.
    morta.Parametros = {"localhost/3059:/tmp/nada.fdb", "KORVA", "x", "", ""};
    try {
        morta.Open();
        FAIL() << "connected to a closed port";
    } catch (const EFirebird& e) {
        // A refused connection is classed as a network error. It shows message number 3, whose
        // text opens with the connection prefix.
        EXPECT_TRUE(EDBException::isNW(e));
        mensagens.mensagens.clear();
        EDBException::TrataErroBanco(e);
        EXPECT_EQ(mensagens.mensagens.at(0).numero, 3);
        EXPECT_TRUE(mensagens.mensagens.at(0).texto.startsWith(
            QString::fromUtf8("Erro de conexão com servidor. Mensagem recebida:\r\n")));
    }
}

// Another writer holds the row until it commits: the script meets an update conflict, runs again
// and succeeds instead of failing the customer.
TEST(TransacoesServidor, ConflitoConcorrenteERepetidoAteDarCerto) {
    BancoServidorTeste servidor;
    // The test is skipped unless a server is configured, since it needs two separate connections.
    if (!servidor.Disponivel())
        GTEST_SKIP() << "no Firebird server configured for the tests (QIR_FB_SERVER)";
    PastaProgramaTeste pasta;
    TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    TSQLConnection nossa;
    nossa.Parametros = {servidor.Local(), "KORVA", Configuracao::SenhaBanco(), "", "ISO8859_1"};
    TSQLConnection outra;
    outra.Parametros = nossa.Parametros;
    // The other connection keeps an uncommitted update on row 4106902, so our update of the same
    // row must wait.
    outra.StartTransaction();
    outra.ExecuteDirect("UPDATE CIDADE SET CIDADE = 'Outra' WHERE CODCIDADE = 4106902");
    // The semaphore tells the main thread the worker has begun. terminou is atomic because the
    // main thread reads it while the worker writes it.
    QSemaphore comecou;
    std::atomic<bool> terminou = false;
    QString resultado;
    // resultado is written by the worker and read only after wait() returns, so the two threads
    // never touch it at once.
    std::unique_ptr<QThread> t(QThread::create([&] {
        comecou.release();
        resultado = TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
            "UPDATE CIDADE SET ESTADO = 'XX' WHERE CODCIDADE = 4106902", &nossa, false);
        terminou = true;
    }));
    t->start();
    comecou.acquire();
    QThread::msleep(300); // our update now waits on the row
    // The script is still blocked on the row while the other transaction is open.
    EXPECT_FALSE(terminou);
    // Committing releases the row. Our waiting update then meets the conflict and the script runs
    // again.
    outra.Commit();
    // The worker gets up to 20 s to finish after the commit.
    ASSERT_TRUE(t->wait(20000));
    EXPECT_EQ(resultado, "OK");
    // Both changes are present, the other writer's CIDADE and our ESTADO, so our run was repeated
    // after the commit rather than lost.
    TDataSet linha = outra.Consulta("SELECT CIDADE, ESTADO FROM CIDADE WHERE CODCIDADE = 4106902");
    EXPECT_EQ(linha.FieldByName("CIDADE").AsString(), "Outra");
    EXPECT_EQ(linha.FieldByName("ESTADO").AsString(), "XX");
}

} // namespace
