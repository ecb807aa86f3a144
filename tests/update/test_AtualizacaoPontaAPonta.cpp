#include "platform/Processo.h"
#include "update/InstalacaoTeste.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/VersaoRecusada.h"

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
// takes the kiosk's single-instance lock and writes SUBSTITUTO.TXT. The kiosk's own waits (the
// notice, the window's timer, the final message) are the fixture's short settings.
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
    // The notice, the timer and the final message all ran their course before that (timers may
    // fire up to 5 % early).
    EXPECT_GE(ms, (kAvisoS + kInicioS + kConcluidaS) * 1000 * 95 / 100);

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

// An archive without the program, nobody at the kiosk: the window shows its failure for its bound
// and the kiosk, run by hand, ends with a failure status and its closing line. Its next start does
// not try that version again and serves.
TEST_F(AtualizacaoPontaAPonta, ArquivoSemOProgramaEncerraEDepoisAtende) {
    RegistraVersao("9.0.0.0", {{"LEIAME.txt", "sem o programa"}}, false); // qir-admin refuses it
    QProcess kiosk;
    QElapsedTimer relogio;
    relogio.start();
    Inicia(kiosk, Ambiente());
    ASSERT_TRUE(kiosk.waitForStarted());
    ASSERT_TRUE(kiosk.waitForFinished(60000)) << Log().toStdString() << Saida().toStdString();
    const qint64 ms = relogio.elapsed();
    std::cout << "start of the kiosk to its end after the failed update: " << ms << " ms" << std::endl;
    EXPECT_EQ(kiosk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kiosk.exitCode(), 1) << Log().toStdString();
    // The failure state stayed up for its bound before the window closed.
    EXPECT_GE(ms, (kAvisoS + kInicioS + kFalhaS) * 1000 * 95 / 100);
    EXPECT_EQ(Conteudo(pasta + "senhas"), quiosque);
    EXPECT_FALSE(QFileInfo::exists(pasta + "senhas.OLD"));
    EXPECT_EQ(VersaoRecusada(pasta), "9.0.0.0");
    EXPECT_TRUE(Ajudantes().isEmpty());
    const QString texto = Log();
    for (const QString& trecho :
         {QString::fromUtf8("falha: o arquivo de atualização não contém o programa senhas; a versão atual continua. "
                            "A versão 9.0.0.0 não será instalada de novo"),
          QString::fromUtf8("Atualização: a versão 9.0.0.0 não foi instalada; o programa termina com o código 1."),
          QString::fromUtf8("FrmPrincipal.FormClose SISTEMA FINALIZADO (atualização não instalada, código 1)")})
        EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << "\n" << texto.toStdString();

    // The next start passes that version by and offers its pages until it is stopped.
    QProcess proximo;
    Inicia(proximo, Ambiente());
    ASSERT_TRUE(proximo.waitForStarted());
    const QString ignorada =
        QString::fromUtf8("Verificação de atualização ignorada: a versão 9.0.0.0 de senhas foi recusada");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Log().contains(ignorada); }, 30000)) << Log().toStdString();
    QTest::qWait(1500);
    EXPECT_EQ(proximo.state(), QProcess::Running) << Saida().toStdString();
    EXPECT_EQ(Log().count(QString::fromUtf8("lendo o arquivo da versão 9.0.0.0")), 1);
    proximo.terminate();
    ASSERT_TRUE(proximo.waitForFinished(15000));
    EXPECT_EQ(proximo.exitCode(), 0);
}

} // namespace
