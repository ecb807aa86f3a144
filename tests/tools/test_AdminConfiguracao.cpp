// qir-admin's office set-up commands as a script runs them, from a database made by init alone to
// a ticket of the office's own service, and the configuration copied to another empty database.
#include "data/firebird/Anexo.h"
#include "environment/AcessoUsuario.h"
#include "support/BancoTeste.h"
#include "support/Programa.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Opens a fresh attachment on every call, so it sees what the separate qir-admin processes
// committed; it returns the first column of the first row trimmed, or an empty string when the
// query yields no row.
QString ValorNoBanco(const QString& banco, const QString& sql) {
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco));
    const TDataSet d = anexo.Consulta(sql);
    return d.IsEmpty() ? QString() : d.Fields(0).AsString().trimmed();
}

// Each test gets its own scratch program folder; Novo creates a database there with qir-admin init
// and returns its path, recording a failure without stopping the test when init exits non-zero.
class AdminConfiguracao : public ::testing::Test {
protected:
    PastaProgramaTeste pasta;
    QString Novo(const QString& nome) {
        const QString banco = pasta.Caminho(nome);
        EXPECT_EQ(ExecutaAdmin({"init", banco}).codigo, 0);
        return banco;
    }
};

TEST_F(AdminConfiguracao, DoBancoVazioAPrimeiraSenhaDoServicoDoEscritorio) {
    const QString banco = Novo("escritorio.fdb");
    const QStringList empresa{"company", banco, "razaosocial=Cartório Central Ltda",
                              "fantasia=Cartório Central"};

    // The two CNPJ values differ only in their last digit; this one is refused with exit code 2
    // and an error naming cnpj, and the counts below show that neither a company row nor a history
    // row was written.
    SaidaPrograma r = ExecutaAdmin(empresa + QStringList{"cnpj=11.444.777/0001-62"});
    EXPECT_EQ(r.codigo, 2) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains("cnpj")) << r.erros.toStdString();
    EXPECT_EQ(ValorNoBanco(banco, "SELECT COUNT(*) FROM EMPRESA"), "0");
    EXPECT_EQ(ValorNoBanco(banco, "SELECT COUNT(*) FROM ADM_HISTORICO"), "0");
    r = ExecutaAdmin(empresa + QStringList{"cnpj=11.444.777/0001-61"});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The CNPJ is stored as digits only: "11.444.777/0001-61" reads back as "11444777000161".
    EXPECT_EQ(ValorNoBanco(banco, "SELECT FANTASIA || '/' || CNPJ FROM EMPRESA"),
              QString::fromUtf8("Cartório Central/11444777000161"));

    r = ExecutaAdmin({"group", banco, "add", "Atendimento"});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    // group add prints the new group's key on standard output, and the service commands below take
    // that text as their GRUPO argument.
    const QString grupo = r.saida.trimmed();
    EXPECT_GT(grupo.toInt(), 0) << r.saida.toStdString();
    const QStringList servico{"service", banco, "add", "XY", QString::fromUtf8("Serviço XY"), grupo};
    r = ExecutaAdmin(servico + QStringList{"--cor-botao", "clGreen"});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    // Adding the same sigla a second time is refused with code 2 and an error naming sigla.
    r = ExecutaAdmin(servico);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.contains("sigla")) << r.erros.toStdString();
    // A three-letter sigla and the colour "roxo" (where "clGreen" was accepted) are both refused,
    // and the LIST check below confirms that only XY reached ATEND_TIPO.
    EXPECT_EQ(ExecutaAdmin({"service", banco, "add", "XYZ", "Três", grupo}).codigo, 2);
    EXPECT_EQ(ExecutaAdmin({"service", banco, "add", "ZZ", "Cor", grupo, "--cor-fonte", "roxo"}).codigo, 2);
    EXPECT_EQ(ValorNoBanco(banco, "SELECT LIST(SIGLA) FROM ATEND_TIPO"), "XY");
    r = ExecutaAdmin({"service", banco, "list"});
    // service list writes one line per service with sigla, title and group key separated by tabs.
    EXPECT_TRUE(r.saida.contains(QString::fromUtf8("XY\tServiço XY\t") + grupo)) << r.saida.toStdString();

    r = ExecutaAdmin({"issue-ticket", banco, "XY", "normal", "1"});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains("XY")) << r.saida.toStdString();

    EXPECT_EQ(ExecutaAdmin({"service", banco, "set", "XY", "situacao=I"}).codigo, 0);
    EXPECT_NE(ExecutaAdmin({"issue-ticket", banco, "XY", "normal", "1"}).codigo, 0);
}

TEST_F(AdminConfiguracao, LogotipoEAdministrador) {
    const QString banco = Novo("escritorio.fdb");
    ASSERT_EQ(ExecutaAdmin({"company", banco, "razaosocial=Escritório", "fantasia=Escritório"}).codigo, 0);
    // A file whose name ends in .png but which holds text is refused with code 2, while the real
    // JPEG below is accepted.
    pasta.EscreveArquivo("texto.png", "não é imagem");
    QImage imagem(40, 20, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(pasta.Caminho("logo.jpg"), "JPEG"));
    EXPECT_EQ(ExecutaAdmin({"logo", banco, pasta.Caminho("texto.png")}).codigo, 2);
    // With --relatorio the JPEG goes to LOGOREL, read back as a PNG of the original 40x20 size,
    // and LOGOTIPO stays empty, so its length coalesces to 0.
    EXPECT_EQ(ExecutaAdmin({"logo", banco, pasta.Caminho("logo.jpg"), "--relatorio"}).codigo, 0);
    EXPECT_EQ(ValorNoBanco(banco, "SELECT COALESCE(OCTET_LENGTH(LOGOTIPO), 0) FROM EMPRESA"), "0");
    {
        TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco));
        const QByteArray png = anexo.Consulta("SELECT LOGOREL FROM EMPRESA").Fields(0).Value().toByteArray();
        EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(40, 20));
    }

    // The password is read from standard input, not from the arguments; "curta" is refused with
    // code 2 and no user row is created.
    EXPECT_EQ(ExecutaAdmin({"admin-user", banco, "chefe", "Chefe do Escritório"}, "curta\n").codigo, 2);
    EXPECT_EQ(ValorNoBanco(banco, "SELECT COUNT(*) FROM UC_USUARIOS"), "0");
    const SaidaPrograma r =
        ExecutaAdmin({"admin-user", banco, "chefe", "Chefe do Escritório"}, "senha-do-chefe\n");
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco));
    // Logging in with the password given on standard input succeeds, and the user is an
    // administrator; the command's output never echoes that password.
    const auto chefe = AutenticaUsuario(anexo, "chefe", "senha-do-chefe");
    ASSERT_TRUE(chefe);
    EXPECT_TRUE(chefe->administrador);
    EXPECT_FALSE(r.saida.contains("senha-do-chefe"));
}

TEST_F(AdminConfiguracao, ExportaImportaEmOutroBancoVazioEExportaIgual) {
    BancoTeste demo; // the demo office, pictures included
    const QString origem = demo.CaminhoBanco();
    const QString destino = Novo("outro.fdb");
    // Export, then a dry-run import that leaves ATEND_TIPO empty, then a real import and a second
    // export that must match the first byte for byte, so the configuration survives the round
    // trip; the imported service CA can issue tickets.
    ASSERT_EQ(ExecutaAdmin({"export", origem, pasta.Caminho("a.json")}).codigo, 0);
    SaidaPrograma r = ExecutaAdmin({"import", destino, pasta.Caminho("a.json"), "--dry-run"});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(ValorNoBanco(destino, "SELECT COUNT(*) FROM ATEND_TIPO"), "0");
    r = ExecutaAdmin({"import", destino, pasta.Caminho("a.json")});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    ASSERT_EQ(ExecutaAdmin({"export", destino, pasta.Caminho("b.json")}).codigo, 0);
    EXPECT_EQ(pasta.LeArquivo("b.json"), pasta.LeArquivo("a.json"));
    EXPECT_EQ(ExecutaAdmin({"issue-ticket", destino, "CA", "normal", "1"}).codigo, 0);

    // Replacing the colour "clRed" with "vermelho" in the JSON makes the import fail with code 2
    // naming cor_botao, and EMPRESA stays empty, so a single bad value keeps the import from
    // writing anything.
    pasta.EscreveArquivo("c.json", pasta.LeArquivo("a.json").replace("\"clRed\"", "\"vermelho\"").toUtf8());
    const QString terceiro = Novo("terceiro.fdb");
    r = ExecutaAdmin({"import", terceiro, pasta.Caminho("c.json")});
    EXPECT_EQ(r.codigo, 2) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains("cor_botao")) << r.erros.toStdString();
    EXPECT_EQ(ValorNoBanco(terceiro, "SELECT COUNT(*) FROM EMPRESA"), "0");
}

TEST(AdminConfiguracaoAjuda, ListaOsComandos) {
    const SaidaPrograma r = ExecutaAdmin({"--help"});
    EXPECT_EQ(r.codigo, 0);
    for (const char* forma :
         {"company LOCAL CAMPO=VALOR", "logo LOCAL FICHEIRO [--relatorio]",
          "group LOCAL add \"Título\" [--ordem N] [--cor COR]", "group LOCAL list",
          "group LOCAL set CHAVE CAMPO=VALOR", "service LOCAL add SIGLA \"Título\" GRUPO",
          "service LOCAL list", "service LOCAL set SIGLA CAMPO=VALOR", "admin-user LOCAL LOGIN \"Nome\"",
          "export LOCAL FICHEIRO.json", "import LOCAL FICHEIRO.json [--dry-run]"})
        EXPECT_TRUE(r.saida.contains(QString::fromUtf8(forma))) << forma;
}

} // namespace
