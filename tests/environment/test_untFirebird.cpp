/*
 * Tests how TFirebird builds a database connection. It covers where the database location comes
 * from (the client INI or dbxconnections.ini), the parameters set on TSQLConnection, and the
 * narrower set that reaches the engine. It also covers how a failed open is reported, the switch
 * to the users database, and the process exit when no usable settings exist. The global
 * CaminhoBanco holds the resolved location between calls. The fixture resets it to "CARREGAR"
 * before each test, and that value makes CriaConexao read the settings files again, while any
 * other value is reused as it stands. Each test gets its own program folder and message capture.
 */
#include "data/ConexaoSQL.h"
#include "environment/untFirebird.h"
#include "platform/gui/Aplicacao.h"
#include "services/untLib_Funcoes.h"
#include "services/untLib_Mensagem.h"
#include "support/CapturaMensagens.h"
#include "support/Suporte.h"
#include "support/TextoArquivo.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class FirebirdTeste : public ::testing::Test {
protected:
    void SetUp() override { CaminhoBanco = QStringLiteral("CARREGAR"); }
    PastaProgramaTeste pasta;
    CapturaMensagens mensagens;
    TSQLConnection conexao;
};

// LeLocalBanco joins SERVIDOR and BANCO with a colon, giving "SRV01" + ":" + the BANCO path.
TEST_F(FirebirdTeste, LocalDoArquivoDoClienteEParametrosQueChegamAoBanco) {
    pasta.EscreveArquivo("KORVA_CLIENTE.INI", "[CLIENTE]\nSERVIDOR=SRV01\nBANCO=C:\\DADOS\\KORVA.FDB\n");
    EXPECT_EQ(TFirebird::LeLocalBanco(), "SRV01:C:\\DADOS\\KORVA.FDB");

    // A local file that does not exist: the open fails quickly and is reported once.
    pasta.EscreveArquivo("KORVA_CLIENTE.INI",
                         "[CLIENTE]\nBANCO=" + pasta.Caminho("nao-existe.fdb").toUtf8() + "\n");
    // Without SERVIDOR the location starts with a bare colon. The connection is named and the
    // login prompt is turned off before the open is attempted.
    EXPECT_FALSE(TFirebird::CriaConexao(&conexao, "", false));
    EXPECT_EQ(CaminhoBanco, ":" + pasta.Caminho("nao-existe.fdb"));
    EXPECT_EQ(conexao.ConnectionName, "KORVA");
    EXPECT_FALSE(conexao.LoginPrompt);
    // Only the prefix "Database=:" is checked, because the path after it belongs to the test
    // folder. ServerCharSet is always the last parameter, and it is empty here because an empty
    // charset was passed.
    for (const char* linha :
         {"Database=:", "User_Name=KORVA", "rolename=RoleName", "sqldialect=3",
          "isolationlevel=ReadCommitted", "waitonlocks=True", "commitretain=False", "blobsize=-1"}) {
        EXPECT_TRUE(conexao.Params.join("\n").contains(linha)) << linha;
    }
    EXPECT_EQ(conexao.Params.last(), "ServerCharSet=");
    EXPECT_EQ(conexao.ParamValue("Password"), "qirkorva");
    // What reaches the engine: the file without the empty host part, no placeholder role.
    EXPECT_EQ(conexao.Parametros.local, pasta.Caminho("nao-existe.fdb"));
    EXPECT_EQ(conexao.Parametros.usuario, "KORVA");
    EXPECT_EQ(conexao.Parametros.senha, "qirkorva");
    EXPECT_EQ(conexao.Parametros.papel, "");
    // Exactly one error message is raised, number 2 with type 16. Its text is the fixed heading,
    // then the location as configured with its leading colon, then the error label. The password
    // never appears in it, and UltimoErro holds the failure afterwards.
    ASSERT_EQ(mensagens.mensagens.size(), 1u);
    EXPECT_EQ(mensagens.mensagens[0].numero, 2);
    EXPECT_EQ(mensagens.mensagens[0].tipo, 16);
    EXPECT_TRUE(mensagens.mensagens[0].texto.startsWith(
        QString::fromUtf8(
            "Não foi possível criar uma conexão com o Firebird para o banco de dados em:\r\n:") +
        pasta.Caminho("nao-existe.fdb") + "\r\nErro ocorrido:\r\n"));
    EXPECT_FALSE(mensagens.mensagens[0].texto.contains("qirkorva")); // never the password
    EXPECT_TRUE(TFirebird::UltimoErro() != nullptr);
}

// A program with a destination for connection failures (the kiosk) gets the report there and no
// box; without one the box is back.
TEST_F(FirebirdTeste, FalhaDeConexaoVaiAoDestinoDoProgramaSemCaixa) {
    pasta.EscreveArquivo("KORVA_CLIENTE.INI",
                         "[CLIENTE]\nBANCO=" + pasta.Caminho("nao-existe.fdb").toUtf8() + "\n");
    QStringList recebidas;
    // While a destination is set, the failure report goes to it as text and no message box is
    // raised. The lambda captures recebidas by reference, so it must be cleared before this test
    // returns.
    DefineDestinoFalhaConexao([&recebidas](const QString& detalhes) { recebidas << detalhes; });
    EXPECT_FALSE(TFirebird::CriaConexao(&conexao, "", false));
    DefineDestinoFalhaConexao({});
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_TRUE(
        recebidas[0].startsWith(QString::fromUtf8("Não foi possível criar uma conexão com o Firebird")))
        << recebidas[0].toStdString();
    EXPECT_TRUE(recebidas[0].contains(pasta.Caminho("nao-existe.fdb")));
    EXPECT_TRUE(mensagens.mensagens.empty());

    // After the destination is cleared, the same failure raises a box again and the destination is
    // not called. The message count is 1 and the received count stays 1.
    EXPECT_FALSE(TFirebird::CriaConexao(&conexao, "", false));
    EXPECT_EQ(recebidas.size(), 1);
    EXPECT_EQ(mensagens.mensagens.size(), 1u);
}

TEST_F(FirebirdTeste, LocalCarregadoNaoReleOArquivoAteCarregarDeNovo) {
    pasta.EscreveArquivo("KORVA_CLIENTE.INI", "[CLIENTE]\nSERVIDOR=\nBANCO=/a/primeiro.fdb\n");
    // The first call resolves ":/a/primeiro.fdb" and stores it in CaminhoBanco. The second call
    // reuses that value even though the INI now names another file. Setting "CARREGAR" again makes
    // the third call read the new file. The charset argument becomes the ServerCharSet parameter.
    TFirebird::CriaConexao(&conexao, "ISO8859_1", false);
    pasta.EscreveArquivo("KORVA_CLIENTE.INI", "[CLIENTE]\nSERVIDOR=\nBANCO=/a/segundo.fdb\n");
    TFirebird::CriaConexao(&conexao, "ISO8859_1", false);
    EXPECT_EQ(CaminhoBanco, ":/a/primeiro.fdb");
    EXPECT_EQ(conexao.ParamValue("ServerCharSet"), "ISO8859_1");
    CaminhoBanco = "CARREGAR";
    TFirebird::CriaConexao(&conexao, "ISO8859_1", false);
    EXPECT_EQ(CaminhoBanco, ":/a/segundo.fdb");
}

TEST_F(FirebirdTeste, SemArquivoDoClienteNoDiretorioAtualUsaODbxconnections) {
    // The program folder holds both files, the current directory none: the driver file decides,
    // in the section named by the product word found in the program folder's path.
    QDir(pasta.Pasta()).mkpath("Korva_Qir/bin");
    // The executable path makes Korva_Qir/bin the program folder. SecaoDbxConnections picks the
    // section from a word in that path, and a path without the word yields "". The location comes
    // from that section's Database value as written, with no added colon, while the INI in the
    // program folder is ignored.
    DefineCaminhoExecutavel(pasta.Caminho("Korva_Qir/bin/senhas"));
    pasta.EscreveArquivo("Korva_Qir/bin/KORVA_CLIENTE.INI", "[CLIENTE]\nSERVIDOR=X\nBANCO=Y\n");
    pasta.EscreveArquivo("Korva_Qir/bin/dbxconnections.ini",
                         "[OUTRO]\nDatabase=errado\n[QIR]\nDatabase=srv:/dados/qir.fdb\n");
    EXPECT_EQ(TFirebird::SecaoDbxConnections(pasta.Caminho("Korva_Qir/bin/")), "QIR");
    EXPECT_EQ(TFirebird::SecaoDbxConnections("/opt/outro/"), "");
    TFirebird::CriaConexao(&conexao, "", false);
    EXPECT_EQ(CaminhoBanco, "srv:/dados/qir.fdb");
}

// True as the third argument swaps the database file name for USUARIO.FDB. The host and directory
// are kept whether the separators are backslashes or slashes and whether any directory is present
// at all. For example, "SRV01:/dados/korva.fdb" becomes "SRV01:/dados/USUARIO.FDB". The Database
// parameter receives the same value.
TEST_F(FirebirdTeste, TrocaParaOBancoDeUsuarios) {
    const struct {
        const char* antes;
        const char* depois;
    } casos[] = {
        {"SRV01:C:\\DADOS\\KORVA.FDB", "SRV01:C:\\DADOS\\USUARIO.FDB"},
        {"SRV01:/dados/korva.fdb", "SRV01:/dados/USUARIO.FDB"},
        {"KORVA.FDB", "USUARIO.FDB"},
    };
    for (const auto& c : casos) {
        CaminhoBanco = c.antes;
        TFirebird::CriaConexao(&conexao, "", true);
        EXPECT_EQ(CaminhoBanco, c.depois);
        EXPECT_EQ(conexao.ParamValue("Database"), c.depois);
    }
}

// Without usable connection settings the process ends with a failure status; the box and the log
// name the file.
TEST_F(FirebirdTeste, SemArquivoDeConexaoUtilizavelEncerraOProcesso) {
    // Three unusable cases: no file, a 16-byte binary file, and a file without BANCO. An empty
    // conteudo means no file is written. The last two share one warning, and the first has its
    // own.
    const struct {
        const char* caso;
        QByteArray conteudo; // empty: no file
        const char* aviso;
    } casos[] = {
        {"sem arquivo", {}, "Arquivo de conex.*o n.*o localizado\\."},
        {"arquivo estragado", QByteArray("\x8f\x01\xff[CLI\x00ENTE\n\xfe\xfe=\x07", 16),
         "Arquivo de conex.*o sem o banco de dados\\."},
        {"sem banco", "[CLIENTE]\nSERVIDOR=srv01\n", "Arquivo de conex.*o sem o banco de dados\\."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (!c.conteudo.isEmpty())
            pasta.EscreveArquivo("KORVA_CLIENTE.INI", c.conteudo);
        // The death test runs in a program folder of its own: any folder, this file name.
        const std::string arquivo = "/.*/KORVA_CLIENTE\\.INI";
        // EXPECT_EXIT runs the block in a child process that must exit with code 1. The box
        // interceptor prints the error box's bracketed title, its text and the day's log to
        // stderr. The regex then finds the warning and the INI path twice, once in the box and
        // once in the log.
        EXPECT_EXIT(
            {
                DefineInterceptadorCaixa([](const QString& texto, const QString& titulo, IconeCaixa icone) {
                    // Only error boxes are printed, so output from any other box cannot satisfy or
                    // break the regex.
                    if (icone != IconeCaixa::Erro)
                        return;
                    QFile log(ArquivoLogDoDia());
                    log.open(QIODevice::ReadOnly);
                    fprintf(stderr, "[%s] %s\nLOG %s\n", qPrintable(titulo), qPrintable(texto),
                            qPrintable(TextoDoArquivo(log.readAll())));
                });
                TFirebird::CriaConexao(&conexao, "", false);
            },
            ::testing::ExitedWithCode(1),
            std::string("\\[KORVA\\] ") + c.aviso + ".." + arquivo + ".LOG .*" + c.aviso + " " + arquivo);
    }
}

} // namespace
