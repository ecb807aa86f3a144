/*
 * Tests TInfoConexao, the shared holder of connection and program settings. Some tests cover its
 * creation from the client or server INI, the detection of a remote session, fallbacks for bad or
 * missing keys, the abort when the client INI is missing, and the completion of the server INI
 * with its database-name check. The rest use a database as the kiosk and cover the file server
 * path, the links and the module lookup. PastaProgramaTeste supplies the INI files,
 * TextoDoLogDoDia reads what was logged, and CapturaMensagens records any message boxes raised.
 */
#include "data/udmDMClient.h"
#include "environment/untInfoConexao.h"
#include "environment/untLib_Rede.h"
#include "platform/gui/Aplicacao.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "support/TextoArquivo.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// With only LOG_ATIVO in the INI, creation falls back to LOCALHOST, port 211 and the program
// folder as file server. CodigoModulo comes out as "QIR" for this system name. The log always gets
// the non-remote line and the IP/MAC line.
TEST(InfoConexao, InstanciaUnicaComValoresIniciais) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("KORVA_CLIENTE.INI", "[GERAL]\nLOG_ATIVO=S\n");
    TInfoConexao* a = TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    EXPECT_EQ(TAplicacao::NomeSistema, "KORVA QIR");
    EXPECT_EQ(TAplicacao::CodigoModulo, "QIR");
    EXPECT_EQ(TAplicacao::VersaoAtual, "1.0.0.1");
    EXPECT_EQ(TInfoConexao::HostName, "LOCALHOST");
    EXPECT_EQ(TInfoConexao::PortaDataSnap, 211);
    EXPECT_EQ(TInfoConexao::GeraLog, "S");
    EXPECT_EQ(TInfoConexao::ServidorArquivos, pasta.Pasta());
    const QString log = TextoDoLogDoDia();
    EXPECT_TRUE(log.contains(QString::fromUtf8("  Conexão Não Remota")));
    EXPECT_TRUE(
        log.contains("  IP: " + TInfoConexao::EnderecoIP + "   MacAddress: " + TInfoConexao::MacAddress));
    // A later call with other arguments is the same object and changes nothing.
    EXPECT_EQ(TInfoConexao::GetInstance("SERVIDOR", "OUTRO"), a);
    EXPECT_EQ(TAplicacao::NomeSistema, "KORVA QIR");
    EXPECT_FALSE(QFile::exists(pasta.Caminho("KORVA_SERVIDOR.INI")));
}

TEST(InfoConexao, SessaoRemotaUsaOEnderecoDoCliente) {
    PastaProgramaTeste pasta;
    TFontesRede fontes;
    // Only SSH_CONNECTION is answered. Its first field is the client address, which becomes both
    // EnderecoIP and MacAddress. The real sources are restored before the assertions so that a
    // failing check cannot leave the fake in place.
    fontes.variavelAmbiente = [](const char* nome) {
        return QString::fromLatin1(nome) == QLatin1String("SSH_CONNECTION")
                   ? QStringLiteral("10.0.0.7 5555 10.0.0.1 22")
                   : QString();
    };
    DefineFontesRede(fontes);
    TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    RestauraFontesRede();
    EXPECT_TRUE(TInfoConexao::SessaoRemota);
    EXPECT_EQ(TInfoConexao::EnderecoIP, "10.0.0.7");
    EXPECT_EQ(TInfoConexao::MacAddress, "10.0.0.7");
    EXPECT_EQ(TInfoConexao::GeraLog, "N"); // no settings file: logging off, but these lines always go
    EXPECT_TRUE(TextoDoLogDoDia().contains(QString::fromUtf8("  Conexão por Sessão Remota")));
}

TEST(InfoConexao, ArquivoDoClienteComValoresRuinsEFaltantes) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("KORVA_CLIENTE.INI",
                         "[GERAL]\nLOG_ATIVO=s\nAJUDA=http://ajuda\n[CLIENTE]\nPORTA_DATASNAP=abc\n"
                         "SERVIDOR=SRV01\nBANCO=C:\\DADOS\\KORVA.FDB\nAPELIDO=Loja 1\n");
    // GeraLog keeps the INI value as written, lowercase included.
    TInfoConexao* info = TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    EXPECT_EQ(TInfoConexao::GeraLog, "s");
    // Reading again fills the fields from the INI. The missing host is empty, the non-numeric
    // DataSnap port falls back to 211, and the socket port defaults to 588. The module name comes
    // from the argument.
    info->GetInfoConexao("CLIENTE", "PAINEL QIR", false, false);
    EXPECT_EQ(TInfoConexao::HostName, ""); // missing key: empty, not LOCALHOST
    EXPECT_EQ(TInfoConexao::PortaDataSnap, 211);
    EXPECT_EQ(TInfoConexao::PortaSocket, 588);
    EXPECT_EQ(TInfoConexao::Servidor, "SRV01");
    EXPECT_EQ(TInfoConexao::BancoCliente, "C:\\DADOS\\KORVA.FDB");
    EXPECT_EQ(TInfoConexao::Apelido, "Loja 1");
    EXPECT_EQ(TInfoConexao::Ajuda, "http://ajuda");
    EXPECT_EQ(TAplicacao::NomeModulo, "PAINEL QIR");
    EXPECT_EQ(TAplicacao::NomeExecutavel, "senhas");
    // GravaLog writes only when the flag is exactly "S", so a lowercase "s" logs nothing.
    GravaLog("linha", TInfoConexao::GeraLog); // "s" is not "S": nothing written
    EXPECT_FALSE(TextoDoLogDoDia().contains("  linha"));
}

TEST(InfoConexao, SemArquivoDoClienteAvisaETermina) {
    PastaProgramaTeste pasta;
    CapturaMensagens mensagens;
    TInfoConexao* info = TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    // A missing client INI throws EAbort and marks the application as terminated. Message 1 (type
    // 16) gives the full path that was expected.
    EXPECT_THROW(info->GetInfoConexao("CLIENTE", "PAINEL QIR", false, false), EAbort);
    EXPECT_TRUE(TAplicacaoQt::Terminado());
    ASSERT_EQ(mensagens.mensagens.size(), 1u);
    EXPECT_EQ(mensagens.mensagens[0].numero, 1);
    EXPECT_EQ(mensagens.mensagens[0].tipo, 16);
    EXPECT_EQ(mensagens.mensagens[0].texto,
              QString::fromUtf8("O arquivo de configuração de conexão não foi localizado:\r\n") +
                  pasta.Caminho("KORVA_CLIENTE.INI"));
}

TEST(InfoConexao, ServidorCompletaOArquivoEConfereOBanco) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("KORVA_SERVIDOR.INI",
                         "[SERVIDOR]\nBANCO=srv:/dados/QIR.FDB\nSERVERCHARSET=WIN1252\nPORTA_HTTP=0\n");
    CapturaMensagens mensagens;
    // No data modules here: reading the links fails clearly instead of crashing.
    EXPECT_THROW(TInfoConexao::GetInstance("SERVIDOR", ""), Exception);
    EXPECT_EQ(TAplicacao::NomeSistema, "QIR");
    EXPECT_EQ(TInfoConexao::ServerCharSet, "ISO8859_1");
    EXPECT_EQ(TInfoConexao::PortaHTTP, 8080);
    EXPECT_EQ(TInfoConexao::BancoServidor, "srv:/dados/QIR.FDB");
    const QString ini = pasta.LeArquivo("KORVA_SERVIDOR.INI");
    for (const char* linha : {"PORTA_HTTP=8080", "PORTA_DATASNAP=211", "PORTA_HTTP_WEB_BROKER=8081",
                              "PORTA_SOCKET=588", "SERVERCHARSET=WIN1252"})
        EXPECT_TRUE(ini.contains(linha)) << linha;
    EXPECT_TRUE(mensagens.mensagens.empty());
}

TEST(InfoConexao, ServidorSemBancoPerguntaEBancoDeOutroSistemaTermina) {
    PastaProgramaTeste pasta;
    CapturaMensagens mensagens;
    // With no BANCO in the server INI the user is asked for one, and the expected prompt title,
    // label and default are checked here. The answer is saved to the INI before it is checked. A
    // database that does not belong to system "QIR" then gives message 70 and EAbort. Clearing the
    // interceptor afterwards keeps it out of later tests.
    DefineInterceptadorPedeTexto([](const QString& titulo, const QString& rotulo, const QString& padrao) {
        EXPECT_EQ(titulo, QString::fromUtf8("Informe a conexão com o banco de dados"));
        EXPECT_EQ(rotulo, "Banco:");
        EXPECT_EQ(padrao, "IP:\\CAMINHO\\BANCO.FDB");
        return QStringLiteral("srv:/dados/OUTRO.FDB");
    });
    EXPECT_THROW(TInfoConexao::GetInstance("SERVIDOR", "QIR"), EAbort);
    DefineInterceptadorPedeTexto({});
    EXPECT_TRUE(pasta.LeArquivo("KORVA_SERVIDOR.INI").contains("BANCO=srv:/dados/OUTRO.FDB"));
    ASSERT_EQ(mensagens.mensagens.size(), 1u);
    EXPECT_EQ(mensagens.mensagens[0].numero, 70);
    EXPECT_TRUE(mensagens.mensagens[0].texto.contains(
        "Banco de dados: srv:/dados/OUTRO.FDB\r\nVerifique o arquivo KORVA_SERVIDOR.INI"));
    EXPECT_TRUE(TAplicacaoQt::Terminado());
}

TEST(InfoConexao, BancoCorrespondeAoSistema) {
    const struct {
        const char* sistema;
        const char* banco;
        bool passa;
    } casos[] = {
        {"GED", "qualquer.fdb", true},         {"QIR", "C:\\DADOS\\QIR.FDB", true},
        {"QIR", "/dados/KORVA_QIR.FDB", true}, {"QIR", "/dados/outro.fdb", false},
        {"QIR", "/dados/qir.fdb", false},      {"KGED", "/d/KGED.FDB", true},
        {"QIR", "/d/KGED.FDB", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TInfoConexao::BancoCorrespondeAoSistema(c.sistema, c.banco), c.passa)
            << c.sistema << " " << c.banco;
}

class InfoConexaoBanco : public ::testing::Test {
protected:
    void SetUp() override { banco.ConectaComoQuiosque(); }
    BancoTeste banco;
};

TEST_F(InfoConexaoBanco, ServidorDeArquivos) {
    // When Servidor is localhost, the "_2_5" suffixes are dropped from the file server path. With
    // a remote server and no parameter row 8, the path is kept.
    TInfoConexao* info = TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    TInfoConexao::Servidor = "localhost";
    TInfoConexao::ServidorArquivos = "/opt/korva_2_5/bin_2_5/";
    info->GetServidorArquivos_Cliente();
    EXPECT_EQ(TInfoConexao::ServidorArquivos, "/opt/korva/bin/");

    TInfoConexao::Servidor = "SRV01";
    TInfoConexao::ServidorArquivos = "/programa/";
    info->GetServidorArquivos_Cliente(); // no row 8: unchanged
    EXPECT_EQ(TInfoConexao::ServidorArquivos, "/programa/");

    banco.Executa(
        "INSERT INTO PARAMETRO_SISTEMA (ID_PARAMETRO, CAMPO_VAR) VALUES (8, 'C:\\KORVA\\ARQUIVOS')");
    banco.Executa("INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) "
                  "VALUES ('#CONFIG_SISTEMA#', 'SERVIDOR', 'NOME', 'SRV01')");
    info->GetServidorArquivos_Cliente();
    EXPECT_EQ(TInfoConexao::ServidorArquivos, "\\\\SRV01/KORVA/ARQUIVOS/");
}

TEST_F(InfoConexaoBanco, LinksEModulos) {
    TInfoConexao* info = TInfoConexao::GetInstance("CLIENTE", "KORVA QIR");
    info->GetLinks();
    EXPECT_EQ(TLinks::LinkParametro7, "https://suporte.korva.example/atendimento");
    banco.Executa("DELETE FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO IN (7, 10)");
    banco.Executa("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = 'HTTP://NOVO' WHERE ID_PARAMETRO = 9");
    info->GetLinks();
    EXPECT_EQ(TLinks::LinkParametro9, "http://novo");
    EXPECT_EQ(TLinks::LinkParametro7, "https://suporte.korva.example/atendimento"); // kept
    // PossuiModulo matches case-sensitively. A name shaped like an SQL condition is just a name
    // that matches nothing.
    EXPECT_TRUE(info->PossuiModulo("SENHAS"));
    EXPECT_FALSE(info->PossuiModulo("senhas"));
    EXPECT_FALSE(info->PossuiModulo("X' OR '1'='1"));
}

} // namespace
