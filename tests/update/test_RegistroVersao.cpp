#include "data/Provedores.h"
#include "data/firebird/Anexo.h"
#include "data/udmDMClient.h"
#include "environment/ProgramaDados.h"
#include "support/BancoTeste.h"
#include "support/Suporte.h"
#include "tools/AdminBanco.h"
#include "update/ZipTeste.h"
#include "update/ufrmAtualizaModulo.h"

#include <QFile>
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
    QByteArray programa(20 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(programa.data()), programa.size() / 4);
    const QByteArray zip = CriaZip({{"senhas", programa}, {"LEIAME.txt", "versão 9"}});
    ASSERT_GT(zip.size(), 20 * 1024 * 1024);
    pasta.EscreveArquivo("senhas-9.zip", zip);

    for (const char* versao : {"8.0.0.0", "9.0.0.0"}) { // registering again replaces the row
        QProcess admin;
        admin.start(QStringLiteral(QIR_ADMIN_EXE),
                    {"register-version", servidor.Local(), "senhas", versao, pasta.Caminho("senhas-9.zip")});
        ASSERT_TRUE(admin.waitForFinished(120000));
        ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(admin.readAllStandardOutput()),
                  QString::fromUtf8("Versão %1 de SENHAS registrada.\n").arg(versao));
    }

    TAnexo anexo(TAdminBanco::ParametrosDoLocal(servidor.Local()));
    TDataSet linhas = anexo.Consulta(
        "SELECT V.VERSAO, V.ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M ON V.UC_IDMODULO = M.UC_IDMODULO "
        "WHERE M.NOMEEXECUTAVEL = 'SENHAS'");
    ASSERT_EQ(linhas.RecordCount(), 1);
    EXPECT_EQ(linhas.FieldByName("VERSAO").AsString(), "9.0.0.0");
    EXPECT_TRUE(linhas.FieldByName("ARQUIVO").AsBytes() == zip);

    TProgramaDados modulos(servidor.Local(), QStringLiteral("KORVA QIR"));
    ASSERT_TRUE(modulos.Conectado());
    auto consulta = DMClient->GetClientDataSet(gv_SQLConnection, TFrmAtualizaModulo::SqlArquivo("SENHAS"),
                                               QString(), QString(), true);
    ASSERT_FALSE(consulta->IsEmpty());
    EXPECT_TRUE(consulta->FieldByName("ARQUIVO").AsBytes() == zip);
}

} // namespace
