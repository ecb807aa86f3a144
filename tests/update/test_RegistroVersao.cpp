/*
 * Runs the qir-admin tool's register-version command as a separate process against a Firebird
 * server named by QIR_FB_SERVER, and checks the result in the UC_VERSAO row of the SENHAS module.
 * The first test registers a 20 MB archive and reads it back both directly and through the update
 * window's own query. The second test feeds the command a series of versions, archives and
 * options. It checks the exit code, a one-line reason on standard error, and that the registered
 * version changes only when the command succeeds. Both tests skip when no server is configured.
 */
#include "data/Provedores.h"
#include "data/firebird/Anexo.h"
#include "data/udmDMClient.h"
#include "environment/ProgramaDados.h"
#include "support/BancoTeste.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"
#include "update/InstalacaoTeste.h"
#include "update/ZipTeste.h"
#include "update/ufrmAtualizaModulo.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A whole program folder's archive (20 MB) registered with qir-admin on the server comes back byte
// for byte, both to the tool's own reading and through the update window's query.
TEST(RegistroVersao, ArquivoDe20MBChegaIntacto) {
    BancoServidorTeste servidor;
    if (!servidor.Disponivel())
        GTEST_SKIP() << "QIR_FB_SERVER is not set: qir-admin and the reader are separate programs";
    PastaProgramaTeste pasta;
    // Random bytes keep the archive from compressing, so it stays above 20 MB, as ASSERT_GT
    // checks. The first ten bytes become a shebang so the content counts as a script program.
    QByteArray programa(20 * 1024 * 1024, Qt::Uninitialized);
    // fillRange writes 32-bit words, so it is given a quarter of the byte count.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(programa.data()), programa.size() / 4);
    programa.replace(0, 10, "#!/bin/sh\n");
    const QByteArray zip = CriaZip({{"senhas", programa}, {"LEIAME.txt", "versão 9"}});
    ASSERT_GT(zip.size(), 20 * 1024 * 1024);
    pasta.EscreveArquivo("senhas-9.zip", zip);

    for (const char* versao : {"8.0.0.0", "9.0.0.0"}) { // registering again replaces the row
        QProcess admin;
        admin.start(QStringLiteral(QIR_ADMIN_EXE),
                    {"register-version", servidor.Local(), "senhas", versao, pasta.Caminho("senhas-9.zip")});
        // The 120 s bound allows for sending a 20 MB archive to the server.
        ASSERT_TRUE(admin.waitForFinished(120000));
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(admin.readAllStandardOutput())
                        .startsWith(QString::fromUtf8("Versão %1 de SENHAS registrada com o arquivo ").arg(versao)));
    }

    TAnexo anexo(TAdminBanco::ParametrosDoLocal(servidor.Local()));
    // The module is matched by its executable name in upper case, while the command was given
    // "senhas" in lower case.
    TDataSet linhas = anexo.Consulta(
        "SELECT V.VERSAO, V.ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M ON V.UC_IDMODULO = M.UC_IDMODULO "
        "WHERE M.NOMEEXECUTAVEL = 'SENHAS'");
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_EQ(linhas.FieldByName("VERSAO").AsString(), "9.0.0.0");
    // The whole blob is compared with the bytes that were built, not only its size.
    EXPECT_TRUE(linhas.FieldByName("ARQUIVO").AsBytes() == zip);

    TProgramaDados modulos(servidor.Local(), QStringLiteral("KORVA QIR"));
    ASSERT_TRUE(modulos.Conectado());
    // SqlArquivo supplies the update window's own SQL. It runs on gv_SQLConnection, which is used
    // only after TProgramaDados reports a connection.
    auto consulta = DMClient->GetClientDataSet(gv_SQLConnection, TFrmAtualizaModulo::SqlArquivo("SENHAS"),
                                               QString(), QString(), true);
    ASSERT_FALSE(consulta->IsEmpty());
    EXPECT_TRUE(consulta->FieldByName("ARQUIVO").AsBytes() == zip);
}

// register-version checks what it registers as the kiosks will take it: each refusal leaves the
// registered version as it was and says why in one message; what it accepts it describes.
TEST(RegistroVersao, ConfereVersaoEArquivoAntesDeRegistrar) {
    BancoServidorTeste servidor;
    if (!servidor.Disponivel())
        GTEST_SKIP() << "QIR_FB_SERVER is not set: qir-admin runs as a program of its own";
    PastaProgramaTeste pasta;
    // QIR_TESTE_SUBSTITUTO is a test program built for this machine, so its ELF header carries the
    // local architecture.
    const QByteArray elf = Conteudo(QStringLiteral(QIR_TESTE_SUBSTITUTO));
    ASSERT_TRUE(elf.startsWith("\x7f" "ELF"));
    QByteArray outraArquitetura = elf.left(4096);
    // The ELF machine field sits at bytes 18 and 19 and is read little-endian.
    const quint16 maquina = static_cast<quint8>(elf[18]) | (static_cast<quint8>(elf[19]) << 8);
    const quint16 outra = maquina == 183 ? 62 : 183; // aarch64 / x86-64
    // The first 4096 bytes are kept with the machine field swapped, which is enough for a header
    // check to see another architecture.
    outraArquitetura[18] = static_cast<char>(outra & 0xff);
    outraArquitetura[19] = static_cast<char>(outra >> 8);
    // The 2 MiB of random content cannot compress below the 1 MB limit that two cases set through
    // ajuste.
    QByteArray grande(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    grande.replace(0, 10, "#!/bin/sh\n");

    const QByteArray kCarimbado9009("#!/bin/sh\n# QIRFV\x1f" "9.0.0.9\x1e\n");
    const struct {
        const char* caso;
        const char* versao;
        QByteArray zip; // empty: no archive argument
        QStringList opcoes;
        int codigo;
        const char* mensagem; // on standard error when refused, on standard output when accepted
        // Exit code 2 marks a usage error, 1 a refusal and 0 a registration.
        const char* ajuste = nullptr; // a setting for this run, NAME=value
    } casos[] = {
        {"versão com letra", "1.0.0.2a", CriaZip({{"senhas", "#!/bin/sh\n"}}), {}, 2, "versão inválida: 1.0.0.2a"},
        {"versão com três números", "1.0.2", CriaZip({{"senhas", "#!/bin/sh\n"}}), {}, 2, "versão inválida"},
        {"sem o programa", "9.0.0.0", CriaZip({{"LEIAME.txt", "leia"}, {"senhas.exe", "#!/bin/sh\n"}}), {}, 1,
         "não contém o programa senhas"},
        {"programa acima do limite", "9.0.0.0", CriaZip({{"senhas", grande}}), {}, 1, "UPDATE_MAX_EXTRACTED_MB",
         "QIR_UPDATE_MAX_EXTRACTED_MB=1"},
        {"programa que expande demais", "9.0.0.0",
         CriaZip({{"senhas", "#!/bin/sh\n" + QByteArray(8 * 1024 * 1024, ' '), false, true}}), {}, 1,
         "UPDATE_MAX_RATIO"},
        {"arquivo acima do limite", "9.0.0.0", CriaZip({{"senhas", grande}}), {}, 1, "UPDATE_MAX_ARCHIVE_MB",
         "QIR_UPDATE_MAX_ARCHIVE_MB=1"},
        {"texto sem #!", "9.0.0.0", CriaZip({{"senhas", "echo nova versao\n"}}), {}, 1, "não é um programa"},
        {"ELF de outra arquitetura", "9.0.0.0", CriaZip({{"senhas", outraArquitetura}}), {}, 1,
         "de outra arquitetura"},
        {"não é ZIP", "9.0.0.0", "PK isto nao e um zip", {}, 1, "não pôde ser aberto"},
        {"nova sem arquivo", "9.0.0.0", {}, {}, 1, "é mais nova que a dos quiosques"},
        {"sem arquivo e com arquivo", "9.0.0.0", CriaZip({{"senhas", "#!/bin/sh\n"}}), {"--sem-arquivo"}, 2,
         "argumentos demais"},
        {"opção desconhecida", "9.0.0.0", {}, {"--sem-arquivos"}, 2, "opção desconhecida: --sem-arquivos"},
        {"nova sem arquivo, pedido", "9.0.0.0", {}, {"--sem-arquivo"}, 0,
         "Versão 9.0.0.0 de SENHAS registrada sem arquivo de instalação.\n"},
        {"ELF desta máquina", "9.0.0.1", CriaZip({{"Nova/SENHAS", elf}, {"LEIAME.txt", "leia"}}), {}, 0,
         "registrada com o arquivo"},
        {"script", "9.0.0.2", CriaZip({{"senhas", "#!/bin/sh\necho nova\n"}}), {}, 0,
         "programa senhas, script (#!/bin/sh), 20 bytes)."},
        {"mais antiga que a registrada", "9.0.0.0", CriaZip({{"senhas", "#!/bin/sh\n"}}), {}, 0,
         "Os quiosques na versão 9.0.0.2 não a instalam: não é mais nova."},
        // A program carries its version: registered under another number, a kiosk would install it
        // at every start (or refuse it at the office).
        {"programa de outra versão", "9.0.0.10", CriaZip({{"senhas", kCarimbado9009}}), {}, 1,
         "o programa senhas do arquivo"},
        {"programa da versão registrada", "9.0.0.9", CriaZip({{"senhas", kCarimbado9009}}), {}, 0,
         "Versão 9.0.0.9 de SENHAS registrada com o arquivo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The registered version is read before each run, so a refusal can be checked as leaving
        // it unchanged.
        const QString antes = TAdminBanco(servidor.Local()).VersaoRegistrada("senhas");
        QStringList argumentos = {"register-version", servidor.Local(), "senhas", c.versao};
        // An empty zip means the archive argument is left out, which lets the cases that use no
        // archive be tested.
        if (!c.zip.isEmpty()) {
            pasta.EscreveArquivo("versao.zip", c.zip);
            argumentos << pasta.Caminho("versao.zip");
        }
        argumentos << c.opcoes;
        QProcess admin;
        if (c.ajuste) {
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            // The split on '=' gives the variable name and its value; it is applied to this child
            // process only.
            const QStringList partes = QString::fromLatin1(c.ajuste).split('=');
            ambiente.insert(partes[0], partes[1]);
            admin.setProcessEnvironment(ambiente);
        }
        admin.start(QStringLiteral(QIR_ADMIN_EXE), argumentos);
        ASSERT_TRUE(admin.waitForFinished(60000));
        const QString saida = QString::fromUtf8(admin.readAllStandardOutput());
        const QString erro = QString::fromUtf8(admin.readAllStandardError());
        EXPECT_EQ(admin.exitCode(), c.codigo) << erro.toStdString() << saida.toStdString();
        const QString depois = TAdminBanco(servidor.Local()).VersaoRegistrada("senhas");
        if (c.codigo != 0) {
            // The first line names the problem; a refusal is that one line, a usage error adds the usage.
            EXPECT_TRUE(erro.section('\n', 0, 0).contains(QString::fromUtf8(c.mensagem))) << erro.toStdString();
            if (c.codigo == 1) {
                // A refusal is exactly one line, ending in one newline.
                EXPECT_EQ(erro.count('\n'), 1) << erro.toStdString();
            }
            // A refused run prints nothing on standard output.
            EXPECT_TRUE(saida.isEmpty()) << saida.toStdString();
            EXPECT_EQ(depois, antes);
        } else {
            EXPECT_TRUE(saida.contains(QString::fromUtf8(c.mensagem))) << saida.toStdString();
            // On success the registered version becomes the requested one, even when it is older
            // than the version registered before.
            EXPECT_EQ(depois, c.versao);
        }
    }
}

} // namespace
