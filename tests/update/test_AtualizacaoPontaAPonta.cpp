#include "platform/Processo.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/Suporte.h"
#include "update/ZipTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace {

QByteArray Conteudo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// A virtual X display of the test's own.
class TelaVirtual {
public:
    TelaVirtual() {
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (m_xvfb.waitForStarted() && m_xvfb.waitForReadyRead(15000))
            m_display = ':' + QString::fromLatin1(m_xvfb.readLine().trimmed());
    }
    ~TelaVirtual() {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished();
    }
    QString Display() const { return m_display; }

private:
    QProcess m_xvfb;
    QString m_display;
};

// The built kiosk in a program folder whose path has spaces, on a copy of the demo database on the
// test server, under a virtual display. A newer version is registered with qir-admin; its archive
// holds, under another folder and in capitals, a stand-in of the kiosk that takes the kiosk's
// single-instance lock and writes SUBSTITUTO.TXT. The kiosk's own waits are the real ones (the 5 s
// notice, the window's 15 s timer, the 3 s final message).
TEST(AtualizacaoPontaAPonta, QuiosqueInstalaESubstituiSePelaNovaVersao) {
    BancoServidorTeste servidor;
    if (!servidor.Disponivel())
        GTEST_SKIP() << "QIR_FB_SERVER is not set: the kiosk and qir-admin share the server database";
    TelaVirtual tela;
    ASSERT_FALSE(tela.Display().isEmpty()) << "Xvfb did not start";

    QTemporaryDir base;
    const QString pasta = base.filePath("Pasta do Quiosque") + '/';
    QDir().mkpath(pasta);
    QDir().mkpath(base.filePath("tmp"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QIR_SENHAS_EXE), pasta + "senhas"));
    ASSERT_TRUE(QFile::copy(PastaFontes() + "/templates/SENHA.FR3", pasta + "SENHA.FR3"));
    const QString local = servidor.Local();
    const qsizetype doisPontos = local.indexOf(':');
    QFile ini(pasta + "KORVA_CLIENTE.INI");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[GERAL]\nLOG_ATIVO=S\n\n[CLIENTE]\nSERVIDOR=%1\nBANCO=%2\n")
                  .arg(local.left(doisPontos), local.mid(doisPontos + 1))
                  .toUtf8());
    ini.close();

    const QByteArray substituto = Conteudo(QStringLiteral(QIR_TESTE_SUBSTITUTO));
    const QByteArray quiosque = Conteudo(pasta + "senhas");
    const QString zip = base.filePath("senhas-9.zip");
    QFile arquivoZip(zip);
    ASSERT_TRUE(arquivoZip.open(QIODevice::WriteOnly));
    arquivoZip.write(CriaZip({{"Quiosque 9/SENHAS", substituto}, {"Quiosque 9/LEIAME.txt", "novidades"}}));
    arquivoZip.close();
    QProcess admin;
    admin.start(QStringLiteral(QIR_ADMIN_EXE), {"register-version", local, "senhas", "9.0.0.0", zip});
    ASSERT_TRUE(admin.waitForFinished(60000));
    ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("QT_QPA_PLATFORM");
    ambiente.insert("DISPLAY", tela.Display());
    ambiente.insert("TMPDIR", base.filePath("tmp")); // the single-instance lock of this test alone
    QProcess kiosk;
    kiosk.setProcessEnvironment(ambiente);
    kiosk.setWorkingDirectory(pasta);
    kiosk.setStandardOutputFile(base.filePath("quiosque.txt"));
    kiosk.setStandardErrorFile(base.filePath("quiosque.txt"), QIODevice::Append);
    QElapsedTimer relogio;
    relogio.start();
    kiosk.start(pasta + "senhas", {});
    ASSERT_TRUE(kiosk.waitForStarted());
    const bool veio = QTest::qWaitFor([&] { return QFile::exists(pasta + "SUBSTITUTO.TXT"); }, 90000);
    const qint64 ms = relogio.elapsed();
    std::cout << "start of the kiosk to the new version running: " << ms << " ms" << std::endl;
    ::testing::Test::RecordProperty("ms_ate_nova_versao", QString::number(ms).toStdString());
    const auto log = [&] {
        return QString::fromLatin1(Conteudo(pasta + "LOG/" + QFileInfo(ArquivoLogDoDia()).fileName()));
    };
    ASSERT_TRUE(veio) << log().toStdString() << Conteudo(base.filePath("quiosque.txt")).toStdString();
    const QStringList marca = QString::fromUtf8(Conteudo(pasta + "SUBSTITUTO.TXT")).split('\n');
    const qint64 pidNovo = marca.value(0).toLongLong();
    const auto encerraNovo = qScopeGuard([&] {
        QFile(pasta + "PARAR").open(QIODevice::WriteOnly);
        (void)QTest::qWaitFor([&] { return !ProcessoAtivo(pidNovo); }, 10000);
    });

    // The kiosk ended on its own and the new version started once it had.
    EXPECT_TRUE(QTest::qWaitFor([&] { return kiosk.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(kiosk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kiosk.exitCode(), 0);
    EXPECT_EQ(marca.value(1) + '/', pasta);
    EXPECT_EQ(marca.value(2), "trava");
    // The notice, the timer and the final message all ran their course before that.
    EXPECT_GE(ms, 5000 + 15000 + 3000);

    EXPECT_EQ(Conteudo(pasta + "senhas"), substituto);
    EXPECT_TRUE(QFileInfo(pasta + "senhas").isExecutable());
    EXPECT_EQ(Conteudo(pasta + "senhas.OLD"), quiosque);
    EXPECT_EQ(QDir(pasta + "TEMP").entryList(QDir::Files), QStringList("LEIAME.txt"));
    EXPECT_EQ(QDir(pasta).entryList({"*.BAT", "*.TMP", "*.ZIP"}, QDir::Files), QStringList());

    const QStringList passos = {
        "Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)",
        "Atualização: lendo o arquivo da versão 9.0.0.0 de SENHAS.",
        "Atualização: 2 arquivo(s) extraído(s)",
        "Atualização: versão 9.0.0.0 no lugar de " + pasta + "senhas",
        QStringLiteral("Atualização: versão 9.0.0.0 iniciada (processo %1).").arg(pidNovo),
    };
    // The helper writes its last line once it has seen the new program take the lock.
    (void)QTest::qWaitFor([&] { return log().contains(passos.last()); }, 5000);
    const QString texto = log();
    qsizetype depois = 0;
    for (const QString& passo : passos) {
        const qsizetype onde = texto.indexOf(passo, depois);
        EXPECT_GE(onde, 0) << passo.toStdString() << "\n" << texto.toStdString();
        depois = qMax(depois, onde);
    }
}

} // namespace
