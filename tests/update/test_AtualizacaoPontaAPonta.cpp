#include "platform/Processo.h"
#include "update/InstalacaoTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The built kiosk in a program folder whose path has spaces. A newer version is registered with
// qir-admin; its archive holds, under another folder and in capitals, a stand-in of the kiosk that
// takes the kiosk's single-instance lock and writes SUBSTITUTO.TXT. The kiosk's own waits are the
// real ones (the 5 s notice, the window's 15 s timer, the 3 s final message).
TEST_F(AtualizacaoPontaAPonta, QuiosqueInstalaESubstituiSePelaNovaVersao) {
    const QByteArray substituto = Conteudo(QStringLiteral(QIR_TESTE_SUBSTITUTO));
    RegistraVersao("9.0.0.0", {{"Quiosque 9/SENHAS", substituto}, {"Quiosque 9/LEIAME.txt", "novidades"}});

    QProcess kiosk;
    QElapsedTimer relogio;
    relogio.start();
    Inicia(kiosk, Ambiente());
    ASSERT_TRUE(kiosk.waitForStarted());
    const bool veio = QTest::qWaitFor([&] { return QFile::exists(pasta + "SUBSTITUTO.TXT"); }, 90000);
    const qint64 ms = relogio.elapsed();
    std::cout << "start of the kiosk to the new version running: " << ms << " ms" << std::endl;
    ::testing::Test::RecordProperty("ms_ate_nova_versao", QString::number(ms).toStdString());
    ASSERT_TRUE(veio) << Log().toStdString() << Saida().toStdString();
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
    // The notice, the timer and the final message all ran their course before that (timers of
    // seconds are coarse: each may fire up to 5 % early).
    EXPECT_GE(ms, (5000 + 15000 + 3000) * 95 / 100);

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
    (void)QTest::qWaitFor([&] { return Log().contains(passos.last()); }, 5000);
    const QString texto = Log();
    qsizetype depois = 0;
    for (const QString& passo : passos) {
        const qsizetype onde = texto.indexOf(passo, depois);
        EXPECT_GE(onde, 0) << passo.toStdString() << "\n" << texto.toStdString();
        depois = qMax(depois, onde);
    }
}

} // namespace
