/*
 * Exercises the server data module DMServer on a test database opened as the kiosk. It covers the
 * configuration repository, generators, module versions, login and permission checks, access by
 * IP, assorted lookups, providers served to client datasets, and the server version read through
 * the administration service. Several checks read the statement left in SQLDSConsulta2 to see how
 * filters are built from the arguments. Several confirm that a refused input neither runs as SQL
 * nor leaves a dataset open or a transaction active. The last test needs a server named in
 * QIR_FB_SERVER.
 */
#include "data/ConexaoSQL.h"
#include "data/Provedores.h"
#include "data/firebird/ErroFirebird.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <gtest/gtest.h>

namespace {

class DMServerTeste : public ::testing::Test {
protected:
    // Each test connects its own BancoTeste before it uses DMServer.
    void SetUp() override { banco.ConectaComoQuiosque(); }
    BancoTeste banco;
};

TEST_F(DMServerTeste, RepositorioDeConfiguracao) {
    const QString maquina = "00-1A-2B-3C-4D-5E";
    // A key never written reads as an empty string.
    EXPECT_EQ(DMServer->RetornaConteudoConfiguracao(maquina, "SERVIDOR", "ACESSO"), "");
    EXPECT_TRUE(DMServer->GravaConfiguracao(maquina, "SERVIDOR", "ACESSO", "d'Ávila"));
    EXPECT_TRUE(DMServer->GravaConfiguracao(maquina, "SERVIDOR", "ACESSO", "IP")); // replaces, one row
    EXPECT_TRUE(DMServer->GravaConfiguracao("OUTRA", "X", "P", "valor de X"));
    EXPECT_EQ(DMServer->RetornaConteudoConfiguracao(maquina, "SERVIDOR", "ACESSO"), "IP");
    // Every filter is written as a quoted literal; with all three arguments given, the WHERE
    // carries them in that order.
    EXPECT_EQ(DMServer->SQLDSConsulta2->CommandText,
              "SELECT FIRST 1 CONTEUDO FROM CONFIGURACAO WHERE  MAQUINA = '00-1A-2B-3C-4D-5E' AND "
              "IDENTIFICADOR = 'SERVIDOR' AND PARAMETRO = 'ACESSO'");
    // Two writes to the same machine, identifier and parameter leave one row, holding the last
    // value.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM CONFIGURACAO WHERE MAQUINA = '00-1A-2B-3C-4D-5E'"), "1");
    // Only the identifier: any machine and parameter match.
    EXPECT_EQ(DMServer->RetornaConteudoConfiguracao("", "X", ""), "valor de X");
    // Empty arguments add no condition, so only IDENTIFICADOR filters and FIRST 1 picks whichever
    // row matches.
    EXPECT_EQ(DMServer->SQLDSConsulta2->CommandText,
              "SELECT FIRST 1 CONTEUDO FROM CONFIGURACAO WHERE IDENTIFICADOR = 'X'");
    // Values come back as they were written, the script separator and quotes included.
    for (const QString& valor :
         {QString::fromUtf8("ação 'x'"), "a" + SeparadorScript() + "b", "'" + SeparadorScript() + "'"}) {
        // Quotes and the script separator survive the write, so the value read back equals the one
        // given.
        EXPECT_TRUE(DMServer->GravaConfiguracao("M", "I", "P", valor)) << valor.toStdString();
        EXPECT_EQ(DMServer->RetornaConteudoConfiguracao("M", "I", "P"), valor);
    }
    // A value the table cannot hold is not stored: false, nothing raised, the old value stays.
    EXPECT_FALSE(DMServer->GravaConfiguracao(QString(101, u'M'), "I", "P", "v"));
    // A 101-character machine or a 1001-character value exceeds the columns: the write returns
    // false without raising, the earlier value is kept and no transaction stays open.
    EXPECT_FALSE(DMServer->GravaConfiguracao("M", "I", "P", QString(1001, u'v')));
    EXPECT_EQ(DMServer->RetornaConteudoConfiguracao("M", "I", "P"), "'" + SeparadorScript() + "'");
    EXPECT_FALSE(DMServer->SQLConnectionServer->InTransaction());
}

TEST_F(DMServerTeste, GeradoresEVersoes) {
    CapturaCaixas caixas;
    // Increment 0 reads without advancing, as the repeated read at atual + 1 shows.
    const int atual = DMServer->RetornaValorGenerator("GEN_ID_ATEND_SENHA", 0);
    EXPECT_EQ(DMServer->RetornaValorGenerator("GEN_ID_ATEND_SENHA", 1), atual + 1);
    EXPECT_EQ(DMServer->RetornaValorGenerator("GEN_ID_ATEND_SENHA", 0), atual + 1);
    EXPECT_TRUE(caixas.caixas.empty());
    // An unknown name that carries SQL returns 0 and one message box quoting the name verbatim.
    // EMPRESA still has its row, so the text never ran as a statement, and the generator dataset
    // is left closed.
    EXPECT_EQ(DMServer->RetornaValorGenerator("GEN_NAO_EXISTE'); DELETE FROM EMPRESA; --", 1), 0);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].texto,
              QString::fromUtf8(
                  "Generator não existe no banco de dados: GEN_NAO_EXISTE'); DELETE FROM EMPRESA; --"));
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM EMPRESA"), "1");
    EXPECT_FALSE(DMServer->SQLDSGenerator->Active());

    // The argument is upper-cased before matching, so senhas finds SENHAS, and a name stored in
    // lower case is never found.
    EXPECT_EQ(DMServer->RetornaUltimaVersaoModulo("senhas"), "1.0.0.1"); // matched upper-cased
    EXPECT_EQ(DMServer->RetornaUltimaVersaoModulo("outro.exe"), "");
    banco.Executa("UPDATE UC_MODULOS SET NOMEEXECUTAVEL = 'senhas2' WHERE UC_IDMODULO = 1");
    EXPECT_EQ(DMServer->RetornaUltimaVersaoModulo("senhas2"), ""); // stored in lower case never matches
}

// Only a generator the database lacks gets the generator message; a refused connection reaches the
// caller as what it is.
TEST_F(DMServerTeste, FalhaDeConexaoNoGeneratorNaoViraGeneratorInexistente) {
    CapturaCaixas caixas;
    // The module's own connection: its attachment is killed below, and its target is then changed.
    TSQLConnection* conexao = DMServer->SQLConnectionServer;

    // A link killed while idle is replaced before the lookup: the number comes, no message.
    const QString id = conexao->Consulta("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").Fields(0).AsString();
    // Deleting the attachment from MON$ATTACHMENTS cuts the link while it is idle; the next
    // generator call still returns a number and shows no box.
    banco.Executa("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + id);
    EXPECT_GT(DMServer->RetornaValorGenerator("GEN_ID_ATEND_SENHA", 1), 0);
    EXPECT_TRUE(caixas.caixas.empty());

    // A server that refuses the connection reaches the caller as that, not as a missing generator.
    conexao->Close();
    // Closed and pointed at port 3059, where no server is expected: the lookup raises EFirebird of
    // class Recusada, its message does not mention a generator, and no box is shown.
    conexao->Parametros.local = "localhost/3059:/tmp/qir-nada.fdb";
    try {
        DMServer->RetornaValorGenerator("GEN_ID_ATEND_SENHA", 1);
        ADD_FAILURE() << "no error";
    } catch (const EFirebird& e) {
        EXPECT_EQ(e.Classe(), ClasseErroFirebird::Recusada) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("Generator"));
    }
    EXPECT_TRUE(caixas.caixas.empty());
    EXPECT_FALSE(DMServer->SQLDSGenerator->Active());
}

TEST_F(DMServerTeste, UsuariosPermissoesEAcessoPorIP) {
    banco.Executa("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCIDKORVA) VALUES (5, 'ana', 'K5')");
    banco.Executa("INSERT INTO UC_USUARIOS (UCIDUSER, UCLOGIN, UCIDKORVA) VALUES (6, 'bia', 'K6')");
    EXPECT_TRUE(DMServer->NomeLoginDuplicado("I", "ana", 5));
    EXPECT_FALSE(DMServer->NomeLoginDuplicado("A", "ana", 5)); // the user being changed is left out
    EXPECT_TRUE(DMServer->NomeLoginDuplicado("A", "ana", 6));
    EXPECT_FALSE(DMServer->CodLoginDuplicado("I", "K9", 0));
    // K6 belongs to user 6, so it counts as taken for user 5.
    EXPECT_TRUE(DMServer->CodLoginDuplicado("X", "K6", 5));
    EXPECT_EQ(DMServer->RetornaUserKORVA(6), "K6");
    // An unknown user id gives an empty code.
    EXPECT_EQ(DMServer->RetornaUserKORVA(99), "");

    banco.Executa("INSERT INTO UC_PERMISSOESEX (UCIDUSER, UCMODULO, UCFORMULARIO, UCCOMPONENTE, UCKEY) "
                  "VALUES (12, 'QIR', 'frmA', 'Btn', 'K')");
    // An empty or non-numeric user id raises and deletes nothing, so the count stays 1; only 12 as
    // a number removes the row.
    EXPECT_THROW(DMServer->ExcluiPermissoesEX("", "QIR", "frmA", "Btn"), Exception);
    EXPECT_THROW(DMServer->ExcluiPermissoesEX("12) OR (1=1", "QIR", "frmA", "Btn"), Exception);
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM UC_PERMISSOESEX"), "1");
    EXPECT_TRUE(DMServer->ExcluiPermissoesEX("12", "QIR", "frmA", "Btn"));
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM UC_PERMISSOESEX"), "0");

    banco.Executa("INSERT INTO UC_RESTRICAO_IP (IP, SITUACAO) VALUES ('10.0.0.1', 'L')");
    banco.Executa("INSERT INTO UC_RESTRICAO_IP (IP, SITUACAO) VALUES ('10.0.0.2', 'B')");
    banco.Executa("INSERT INTO UC_RESTRICAO_IP (IP, SITUACAO) VALUES ('10.0.0.3', 'X')");
    const struct {
        const char* ip;
        bool liberado;
    } casos[] = {{"10.0.0.9", true}, {"10.0.0.1", true}, {"10.0.0.2", false}, {"10.0.0.3", false}};
    for (const auto& c : casos)
        EXPECT_EQ(DMServer->IP_AcessoLiberado(c.ip), c.liberado) << c.ip;
}

TEST_F(DMServerTeste, ConsultasDiversas) {
    EXPECT_TRUE(DMServer->EmpresaJaCadastrada());
    // The city name is matched with its blanks trimmed; an unknown name gives 0.
    EXPECT_EQ(DMServer->RetornaCodigoCidade(QString::fromUtf8("  São Paulo "), "SP"), 3550308);
    EXPECT_EQ(DMServer->RetornaCodigoCidade("Atlantida", "SP"), 0);
    const QString eco = DMServer->EchoString("abc");
    // The echo is the time as hh:mm:ss followed by the text; the text Retorna Erro yields an empty
    // string.
    EXPECT_TRUE(QTime::fromString(eco.left(8), "hh:mm:ss").isValid());
    EXPECT_EQ(eco.mid(8), "abc");
    EXPECT_EQ(DMServer->EchoString("Retorna Erro"), "");
    const TDateTime agora = DMServer->RetornaData_HoraServidor();
    // TDateTime counts days, so 60.0 / 86400 is a one-minute tolerance.
    EXPECT_LT(std::abs(agora - Agora()), 60.0 / 86400);

    // A provider the module does not export is an error; a known one serves any statement.
    TClientDataSet dados;
    // The dataset reaches the module through LocalConnectionCS. DSP_CIDADE is not exported, so
    // Open raises, while DSPConsulta3 runs any statement and returns the three cities.
    dados.RemoteServer = DMServer->LocalConnectionCS;
    dados.ProviderName = "DSP_CIDADE";
    dados.CommandText = "select x from CIDADE";
    EXPECT_THROW(dados.Open(), Exception);
    dados.ProviderName = "DSPConsulta3";
    dados.CommandText = "SELECT CIDADE FROM CIDADE ORDER BY CODCIDADE";
    dados.Open();
    EXPECT_EQ(dados.RecordCount(), 3);
}

TEST(DMServerServidor, VersaoDoServidorPeloServicoDeAdministracao) {
    const QString servidor = qEnvironmentVariable("QIR_FB_SERVER");
    if (servidor.isEmpty())
        GTEST_SKIP() << "no Firebird server configured for the tests (QIR_FB_SERVER)";
    PastaProgramaTeste pasta;
    TDMServer modulo;
    const QString versao = modulo.ObterVersaoServidor(servidor);
    EXPECT_TRUE(versao.contains("Firebird 3.0")) << versao.toStdString();
    // The version must name Firebird 3.0 and read as a word, a space, text, a space and trailing
    // digits.
    EXPECT_TRUE(QRegularExpression("^\\S+ .+ \\d+$").match(versao).hasMatch()) << versao.toStdString();
}

} // namespace
