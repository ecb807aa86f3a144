#include "platform/Processo.h"
#include "support/Suporte.h"
#include "update/InstalacaoTeste.h"
#include "update/LimitesAtualizacao.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/VersaoRecusada.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// The directives of the kiosk's systemd unit (each is set once there).
QMap<QString, QString> DiretivasDaUnidade() {
    QMap<QString, QString> diretivas;
    const QString texto = QString::fromUtf8(Conteudo(PastaFontes() + "/deploy/korva-qir-senhas.service"));
    for (const QString& linha : texto.split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (!linha.startsWith('#') && igual > 0)
            diretivas.insert(linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
    }
    return diretivas;
}

// The kiosk run as its unit says, with the test playing systemd's part: each start is the service's
// main process (INVOCATION_ID set, a new one per start), its end is restarted after RestartSec (scaled
// down with the helper's lock bound, which the fixture shortens: their ratio is what counts) when
// Restart=on-failure or RestartForceExitStatus= ask for it, and with KillMode=process nothing else
// is signalled. A process killed by a signal counts as failed: the only signal besides the stop is
// the update helper's SIGKILL.
class AtualizacaoComoServico : public AtualizacaoPontaAPonta {
protected:
    void SetUp() override {
        unidade = DiretivasDaUnidade();
        ASSERT_EQ(unidade.value("KillMode"), "process") << "the update helper must outlive the old kiosk";
        ASSERT_EQ(unidade.value("Restart"), "on-failure");
        // The helper waits the lock bound (30 s by default) from the old kiosk's end for the restart
        // to bring the new version up: RestartSec must stay well below it.
        const int reinicio = unidade.value("RestartSec").toInt();
        ASSERT_GT(reinicio, 0);
        ASSERT_LE(reinicio * 2 * 1000, TEsperasAtualizacao().travaNova);
        reinicioMs = static_cast<int>(reinicio * 1000 * kTravaS * 1000 / TEsperasAtualizacao().travaNova);
        AtualizacaoPontaAPonta::SetUp();
    }
    void TearDown() override {
        ParaServico();
        AtualizacaoPontaAPonta::TearDown();
    }

    // systemctl start
    void IniciaServico() {
        QProcessEnvironment ambiente = Ambiente();
        ambiente.insert("INVOCATION_ID", QUuid::createUuid().toString(QUuid::Id128));
        auto& processo = *execucoes.emplace_back(std::make_unique<QProcess>());
        QObject::connect(&processo, &QProcess::finished, &m_contexto,
                         [this](int codigo, QProcess::ExitStatus estado) {
                             if (!m_parado && Reinicia(codigo, estado))
                                 QTimer::singleShot(reinicioMs, &m_contexto, [this] { IniciaServico(); });
                         });
        Inicia(processo, ambiente);
    }
    // systemctl stop: SIGTERM to the main process, no restart.
    void ParaServico() {
        m_parado = true;
        if (execucoes.empty() || execucoes.back()->state() == QProcess::NotRunning)
            return;
        execucoes.back()->terminate();
        const int prazo = unidade.value("TimeoutStopSec").toInt() * 1000;
        if (!execucoes.back()->waitForFinished(prazo))
            execucoes.back()->kill();
        execucoes.back()->waitForFinished();
    }
    QProcess& Principal() { return *execucoes.back(); }
    // How each start ended so far, "-" for the one still running.
    QStringList Fins() const {
        QStringList fins;
        for (const auto& p : execucoes)
            fins.append(p->state() != QProcess::NotRunning       ? QStringLiteral("-")
                        : p->exitStatus() == QProcess::CrashExit ? QStringLiteral("sinal")
                                                                 : QString::number(p->exitCode()));
        return fins;
    }
    std::string Diagnostico() const {
        return (QStringLiteral("fins: ") + Fins().join(' ') + "\n" + Log() + Saida()).toStdString();
    }

    QMap<QString, QString> unidade;
    int reinicioMs = 0; // RestartSec, scaled
    std::vector<std::unique_ptr<QProcess>> execucoes;

private:
    bool Reinicia(int codigo, QProcess::ExitStatus estado) const {
        if (estado == QProcess::CrashExit)
            return true;
        const QStringList forcados = unidade.value("RestartForceExitStatus").split(' ', Qt::SkipEmptyParts);
        const QStringList sucessos = unidade.value("SuccessExitStatus").split(' ', Qt::SkipEmptyParts);
        return forcados.contains(QString::number(codigo)) ||
               (codigo != 0 && !sucessos.contains(QString::number(codigo)));
    }

    QObject m_contexto;
    bool m_parado = false;
};

// The old kiosk puts the new version in place and ends with the restart status; the manager's
// restart runs the new version, and the helper, still alive, sees it take the lock.
TEST_F(AtualizacaoComoServico, ReinicioDoServicoIniciaANovaVersao) {
    const QByteArray substituto = Conteudo(QStringLiteral(QIR_TESTE_SUBSTITUTO));
    RegistraVersao("9.0.0.0", {{"SENHAS", substituto}});
    IniciaServico();
    const QString iniciada = QString::fromUtf8("Atualização: versão 9.0.0.0 iniciada (processo ");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Log().contains(iniciada) && QFile::exists(pasta + "SUBSTITUTO.TXT"); }, 90000))
        << Diagnostico();
    const QStringList marca = QString::fromUtf8(Conteudo(pasta + "SUBSTITUTO.TXT")).split('\n');

    EXPECT_EQ(Fins().value(0), QString::number(kSaidaNovaVersaoServico)) << Diagnostico();
    ASSERT_EQ(execucoes.size(), 2u) << Diagnostico();
    EXPECT_EQ(marca.value(0).toLongLong(), execucoes[1]->processId()); // the manager's start, no other
    EXPECT_EQ(marca.value(2), "trava");
    EXPECT_TRUE(Log().contains(iniciada + marca.value(0) + ").")) << Diagnostico();
    EXPECT_TRUE(
        Log().contains(QString::fromUtf8("Atualização: aguardando o serviço iniciar a versão 9.0.0.0.")));
    EXPECT_EQ(Conteudo(pasta + "senhas"), substituto);
    EXPECT_EQ(Conteudo(pasta + "senhas.OLD"), quiosque);
    EXPECT_EQ(VersaoRecusada(pasta), QString());
    // The new version's own clean end is not restarted.
    QFile(pasta + "PARAR").open(QIODevice::WriteOnly);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Principal().state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(Fins().value(1), "0");
}

// A new version that fails at every start: the helper puts the old kiosk back within its bound, the
// manager's next restart runs it, it declines that version and serves; all in fewer starts than the
// unit's start limit.
TEST_F(AtualizacaoComoServico, NovaVersaoQueFalhaDaLugarAAnteriorNoReinicio) {
    const QByteArray defeituosa = "#!/bin/sh\necho 'nova versão com defeito' >&2\nexit 3\n";
    RegistraVersao("9.0.0.0", {{"senhas", defeituosa}});
    IniciaServico();
    const QString declinada = QString::fromUtf8(
        "Verificação de atualização ignorada: a versão 9.0.0.0 de senhas foi recusada na última tentativa");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log().contains(declinada); }, 100000)) << Diagnostico();
    QTest::qWait(1500);

    const QStringList fins = Fins();
    std::cout << "starts of the service: " << fins.join(' ').toStdString() << std::endl;
    EXPECT_EQ(fins.first(), QString::number(kSaidaNovaVersaoServico)) << Diagnostico();
    EXPECT_EQ(fins.last(), "-") << Diagnostico(); // the old kiosk serves
    EXPECT_EQ(fins.mid(1, fins.size() - 2), QStringList(fins.size() - 2, "3")) << Diagnostico();
    EXPECT_LT(static_cast<int>(execucoes.size()), unidade.value("StartLimitBurst").toInt());
    EXPECT_EQ(Conteudo(pasta + "senhas"), quiosque);
    EXPECT_EQ(Conteudo(pasta + "TEMP/senhas"), defeituosa);
    EXPECT_FALSE(QFileInfo::exists(pasta + "senhas.OLD"));
    EXPECT_EQ(VersaoRecusada(pasta), "9.0.0.0");
    EXPECT_TRUE(LeVersaoRecusada(pasta).arquivo.startsWith("sha256:")); // handed to the helper
    for (const QString& trecho :
         {QString::fromUtf8("o serviço não a iniciou com a trava de instância única em %1 s").arg(kTravaS),
          QString::fromUtf8("Versão anterior restaurada; o serviço a inicia no próximo reinício")})
        EXPECT_TRUE(Log().contains(trecho)) << trecho.toStdString() << Diagnostico();

    // systemctl stop: the kiosk's clean end, not restarted.
    ParaServico();
    EXPECT_EQ(Fins().last(), "0") << Diagnostico();
}

} // namespace
