#include "platform/Processo.h"
#include "platform/gui/InstanciaUnica.h"
#include "services/untLib_Funcoes.h"
#include "support/Suporte.h"
#include "update/ErroAtualizacao.h"
#include "update/InstalacaoTeste.h"
#include "update/SubstituicaoExecutavel.h"
#include "update/VersaoRecusada.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

const QFile::Permissions kExecutavel =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;

// A program folder with its TEMP folder and a lock folder of its own; the stand-in of a new
// kiosk version takes its lock there.
class Substituicao : public ::testing::Test {
protected:
    Substituicao() : tmp("TMPDIR", pasta.Caminho("tmp").toUtf8()) {
        QDir().mkpath(pasta.Caminho("TEMP"));
        QDir().mkpath(pasta.Caminho("tmp"));
        QFile::remove(pasta.Caminho("senhas"));
        s = {pasta.Pasta(), "senhas", "9.0.0.0", TInstanciaUnica("korva-qir-senhas").CaminhoTrava(), "S"};
        s.arquivoNovo = "sha256:0123abcd";
    }
    ~Substituicao() override {
        DefineInterceptadorConclusao({});
        velho.waitForFinished();
        // The stand-in, wherever it runs, ends when PARAR appears; then it is collected.
        pasta.EscreveArquivo("PARAR", "");
        const qint64 pid = pasta.LeArquivo("SUBSTITUTO.TXT").section('\n', 0, 0).toLongLong();
        if (pid > 0)
            ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }

    void Programa(const QString& nome, const QByteArray& conteudo,
                  QFile::Permissions permissoes = kExecutavel) const {
        pasta.EscreveArquivo(nome, conteudo);
        QFile::setPermissions(pasta.Caminho(nome), permissoes);
    }
    void Substituto(const QString& nome) const {
        QFile binario(QStringLiteral(QIR_TESTE_SUBSTITUTO));
        ASSERT_TRUE(binario.open(QIODevice::ReadOnly));
        Programa(nome, binario.readAll());
    }
    QByteArray Bytes(const QString& nome) const {
        QFile arquivo(pasta.Caminho(nome));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }
    QString Log() const { return pasta.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName()); }
    // A case's own program folder: `programa` in place as the new version, `anterior` kept as O.
    TSubstituicao EmPastaPropria(const PastaProgramaTeste& propria, const QByteArray& programa,
                                 QFile::Permissions permissoes, const QByteArray& anterior) const {
        QDir().mkpath(propria.Caminho("TEMP"));
        QFile::remove(propria.Caminho("senhas"));
        propria.EscreveArquivo("senhas", programa);
        QFile::setPermissions(propria.Caminho("senhas"), permissoes);
        propria.EscreveArquivo("senhas.OLD", anterior);
        QFile::setPermissions(propria.Caminho("senhas.OLD"), kExecutavel);
        TSubstituicao t = s;
        t.pasta = propria.Pasta();
        return t;
    }
    // The stand-in's marker: the helper may see the lock taken a moment before it is written.
    QStringList MarcaDoSubstituto() const {
        QElapsedTimer espera;
        espera.start();
        while (!QFile::exists(pasta.Caminho("SUBSTITUTO.TXT")) && espera.elapsed() < 10000)
            QThread::msleep(20);
        return pasta.LeArquivo("SUBSTITUTO.TXT").split('\n');
    }
    // A finished process that only needs a moment: the old program about to end.
    qint64 ProcessoQueTermina() {
        velho.start("sleep", {"0.3"});
        velho.waitForStarted();
        return velho.processId();
    }

    PastaProgramaTeste pasta;
    VariavelAmbienteTeste tmp;
    TSubstituicao s;
    QProcess velho;
};

TEST_F(Substituicao, GuardaOAntigoPoeONovoComAsPermissoesEIniciaOAjudante) {
    Programa("senhas", "programa em uso", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Programa("senhas.OLD", "de uma atualização anterior");
    Programa("TEMP/SENHAS", "programa novo", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QString ajudante;
    QStringList argumentos;
    DefineInterceptadorConclusao([&](const QString& programa, const QStringList& a) {
        ajudante = programa;
        argumentos = a;
    });
    SubstituiPrograma(s, pasta.Caminho("TEMP/SENHAS"), 4242);

    EXPECT_TRUE(ProgramaSubstituido());
    EXPECT_EQ(CodigoSaidaNormal(), 0); // not a service: the helper starts the new version
    EXPECT_EQ(Bytes("senhas"), "programa novo");
    EXPECT_EQ(QFile::permissions(pasta.Caminho("senhas")) & 0x7077,
              (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) & 0x7077);
    EXPECT_EQ(Bytes("senhas.OLD"), "programa em uso");
    EXPECT_FALSE(QFileInfo::exists(pasta.Caminho("TEMP/SENHAS")));
    // The helper is the kept old program, told whom to wait for and what to watch.
    EXPECT_EQ(ajudante, pasta.Caminho("senhas.OLD"));
    EXPECT_EQ(argumentos, QStringList({"--conclui-atualizacao", "4242", pasta.Pasta(), "senhas", "9.0.0.0",
                                       s.trava, "S", "", "sha256:0123abcd"}));
}

// As a service the old process ends with the status on which the unit restarts it, and the helper
// is told so.
TEST_F(Substituicao, ComoServicoOProgramaTerminaComOCodigoDeReinicio) {
    Programa("senhas", "programa em uso");
    Programa("TEMP/SENHAS", "programa novo");
    QStringList argumentos;
    DefineInterceptadorConclusao([&](const QString&, const QStringList& a) { argumentos = a; });
    s.servico = true;
    SubstituiPrograma(s, pasta.Caminho("TEMP/SENHAS"), 4242);
    EXPECT_TRUE(ProgramaSubstituido());
    EXPECT_EQ(CodigoSaidaNormal(), kSaidaNovaVersaoServico);
    EXPECT_EQ(argumentos.value(7), "servico");
    EXPECT_EQ(Bytes("senhas"), "programa novo");
}

TEST_F(Substituicao, SemNovoProgramaNadaMuda) {
    Programa("senhas", "programa em uso");
    Programa("senhas.OLD", "de uma atualização anterior");
    bool iniciado = false;
    DefineInterceptadorConclusao([&](const QString&, const QStringList&) { iniciado = true; });
    // Not replaced and 0 in a test's own process; the kiosk is not restarted for nothing.
    const bool substituido = ProgramaSubstituido();
    const int codigo = CodigoSaidaNormal();
    s.servico = true;
    EXPECT_THROW(SubstituiPrograma(s, pasta.Caminho("TEMP/SENHAS"), 4242), EAtualizacao);
    EXPECT_EQ(ProgramaSubstituido(), substituido);
    EXPECT_EQ(CodigoSaidaNormal(), codigo);
    EXPECT_EQ(Bytes("senhas"), "programa em uso");
    EXPECT_EQ(Bytes("senhas.OLD"), "de uma atualização anterior");
    EXPECT_FALSE(iniciado);
}

TEST_F(Substituicao, AjudanteIniciaANovaVersaoQuandoOAntigoTermina) {
    Substituto("senhas");
    Programa("senhas.OLD", "programa anterior");
    pasta.EscreveArquivo("TEMP/VERSAO_RECUSADA.TXT", "8.0.0.0");
    EXPECT_EQ(ConcluiSubstituicao(s, ProcessoQueTermina()), TResultadoConclusao::NovaVersaoIniciada);

    const QStringList marca = MarcaDoSubstituto();
    ASSERT_GE(marca.size(), 3);
    EXPECT_EQ(marca[1] + '/', pasta.Pasta()); // started in the program's folder
    EXPECT_EQ(marca[2], "trava");
    EXPECT_EQ(pasta.LeArquivo("tmp/" + QFileInfo(s.trava).fileName()).section('\n', 0, 0), marca[0]);
    EXPECT_EQ(Bytes("senhas.OLD"), "programa anterior"); // O stays until the next update
    EXPECT_EQ(VersaoRecusada(pasta.Pasta()), QString());
    EXPECT_TRUE(Log().contains(
        QString::fromUtf8("Atualização: versão 9.0.0.0 iniciada (processo %1).").arg(marca[0])))
        << Log().toStdString();
}

// A new program that does not come up is ended; the previous one comes back from O and starts, and
// that version is not installed again by the next start.
TEST_F(Substituicao, NovaVersaoQueNaoIniciaDevolveAAnterior) {
    const struct {
        const char* caso;
        QByteArray programa;
        QFile::Permissions permissoes;
        const char* motivo;
    } casos[] = {
        {"sai com erro", "#!/bin/sh\nexit 3\n", kExecutavel, "terminou com o código 3"},
        {"não toma a trava", "#!/bin/sh\nexec sleep 30\n", kExecutavel, "não obteve a trava"},
        {"não executável", "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::WriteOwner,
         "Não foi possível iniciar"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaProgramaTeste propria;
        const QByteArray anterior = Conteudo(QStringLiteral(QIR_TESTE_SUBSTITUTO));
        const TSubstituicao t = EmPastaPropria(propria, c.programa, c.permissoes, anterior);

        TLimitesConclusao limites;
        limites.travaNova = 1500;
        EXPECT_EQ(ConcluiSubstituicao(t, ProcessoQueTermina(), limites),
                  TResultadoConclusao::NovaVersaoNaoIniciou);
        velho.waitForFinished();

        QFile restaurado(propria.Caminho("senhas"));
        ASSERT_TRUE(restaurado.open(QIODevice::ReadOnly));
        EXPECT_EQ(restaurado.readAll(), anterior);
        EXPECT_TRUE(QFileInfo(propria.Caminho("senhas")).isExecutable());
        EXPECT_FALSE(QFileInfo::exists(propria.Caminho("senhas.OLD")));
        EXPECT_EQ(propria.LeArquivo("TEMP/senhas").toUtf8(), c.programa);
        EXPECT_EQ(VersaoRecusada(propria.Pasta()), "9.0.0.0");
        EXPECT_EQ(LeVersaoRecusada(propria.Pasta()).arquivo, "sha256:0123abcd"); // the archive refused
        const QString log = propria.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName());
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.motivo))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8("Versão anterior restaurada e iniciada")))
            << log.toStdString();

        // The restored program started in its folder.
        QElapsedTimer espera;
        espera.start();
        while (!QFile::exists(propria.Caminho("SUBSTITUTO.TXT")) && espera.elapsed() < 20000)
            QThread::msleep(50);
        const qint64 pid = propria.LeArquivo("SUBSTITUTO.TXT").section('\n', 0, 0).toLongLong();
        EXPECT_GT(pid, 0);
        propria.EscreveArquivo("PARAR", "");
        if (pid > 0)
            ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
}

// As a service the helper starts nothing: the service manager's restart starts the new version (here
// a moment after the old process's end), and the helper sees it take the single-instance lock.
TEST_F(Substituicao, ComoServicoANovaVersaoEIniciadaPeloGerente) {
    Substituto("senhas");
    Programa("senhas.OLD", "programa anterior");
    pasta.EscreveArquivo("TEMP/VERSAO_RECUSADA.TXT", "8.0.0.0");
    s.servico = true;
    QProcess gerente;
    gerente.setWorkingDirectory(pasta.Pasta());
    gerente.start("sh", {"-c", "sleep 1; exec ./senhas"});
    ASSERT_TRUE(gerente.waitForStarted());
    EXPECT_EQ(ConcluiSubstituicao(s, ProcessoQueTermina()), TResultadoConclusao::NovaVersaoIniciada);

    const QStringList marca = MarcaDoSubstituto();
    ASSERT_GE(marca.size(), 3);
    EXPECT_EQ(marca[0].toLongLong(), gerente.processId()); // the one the manager started, no other
    EXPECT_EQ(marca[2], "trava");
    EXPECT_EQ(Bytes("senhas.OLD"), "programa anterior");
    EXPECT_EQ(VersaoRecusada(pasta.Pasta()), QString());
    for (const QString& linha :
         {QString::fromUtf8("Atualização: aguardando o serviço iniciar a versão 9.0.0.0."),
          QString::fromUtf8("Atualização: versão 9.0.0.0 iniciada (processo %1).").arg(gerente.processId())})
        EXPECT_TRUE(Log().contains(linha)) << Log().toStdString();
    pasta.EscreveArquivo("PARAR", "");
    EXPECT_TRUE(gerente.waitForFinished(10000));
}

// As a service, when no process of the new program takes the lock within the bound, the previous
// program goes back in place for the manager's next restart and nothing is started here (a stopped
// service stays stopped). A new program that runs without the lock is killed, so that the manager,
// which restarts only a failed process, restarts the unit.
TEST_F(Substituicao, ComoServicoSemANovaVersaoNaTravaVoltaAAnteriorParaOReinicio) {
    const QByteArray substituto = Conteudo(QStringLiteral(QIR_TESTE_SUBSTITUTO));
    const QByteArray preso = Conteudo(QStringLiteral("/bin/sleep"));
    const QByteArray anterior = "#!/bin/sh\ntouch ANTERIOR_INICIADO\n";
    enum class Gerente { NadaInicia, OutroPrograma, NovaVersao }; // what runs meanwhile
    const struct {
        const char* caso;
        QByteArray programa;
        Gerente gerente;
    } casos[] = {
        {"o serviço não reinicia", substituto, Gerente::NadaInicia},
        {"outro programa toma a trava", substituto, Gerente::OutroPrograma},
        {"a nova versão não toma a trava", preso, Gerente::NovaVersao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PastaProgramaTeste propria;
        TSubstituicao t = EmPastaPropria(propria, c.programa, kExecutavel, anterior);
        t.servico = true;
        QProcess gerente;
        gerente.setWorkingDirectory(propria.Pasta());
        if (c.gerente == Gerente::OutroPrograma)
            gerente.start(QStringLiteral(QIR_TESTE_SUBSTITUTO), {});
        if (c.gerente == Gerente::NovaVersao)
            gerente.start(propria.Caminho("senhas"), {"30"}); // a copy of sleep: up, never locking
        if (c.gerente != Gerente::NadaInicia) {
            ASSERT_TRUE(gerente.waitForStarted());
        }
        TLimitesConclusao limites;
        limites.travaNova = 1000;
        EXPECT_EQ(ConcluiSubstituicao(t, ProcessoQueTermina(), limites),
                  TResultadoConclusao::NovaVersaoNaoIniciou);
        velho.waitForFinished();

        EXPECT_EQ(propria.LeArquivo("senhas").toUtf8(), anterior);
        EXPECT_FALSE(QFileInfo::exists(propria.Caminho("senhas.OLD")));
        QFile recusado(propria.Caminho("TEMP/senhas"));
        ASSERT_TRUE(recusado.open(QIODevice::ReadOnly));
        EXPECT_EQ(recusado.readAll(), c.programa);
        EXPECT_EQ(VersaoRecusada(propria.Pasta()), "9.0.0.0");
        const QString log = propria.LeArquivo("LOG/" + QFileInfo(ArquivoLogDoDia()).fileName());
        for (const char* trecho : {"o serviço não a iniciou com a trava de instância única em 1 s",
                                   "Versão anterior restaurada; o serviço a inicia no próximo reinício"})
            EXPECT_TRUE(log.contains(QString::fromUtf8(trecho))) << log.toStdString();
        if (c.gerente == Gerente::NovaVersao) {
            const qint64 pid = gerente.processId();
            EXPECT_TRUE(gerente.waitForFinished(5000));
            EXPECT_EQ(gerente.exitStatus(), QProcess::CrashExit);
            EXPECT_TRUE(log.contains(QStringLiteral("encerrado: %1)").arg(pid))) << log.toStdString();
        } else if (c.gerente == Gerente::OutroPrograma) {
            EXPECT_EQ(gerente.state(), QProcess::Running); // another program is left alone
            propria.EscreveArquivo("PARAR", "");
            EXPECT_TRUE(gerente.waitForFinished(10000));
        }
        QThread::msleep(300);
        EXPECT_FALSE(QFileInfo::exists(propria.Caminho("ANTERIOR_INICIADO")));
    }
}

TEST_F(Substituicao, AntigoQueNaoTerminaFicaNoLugar) {
    Programa("senhas", "programa novo");
    Programa("senhas.OLD", "programa em uso");
    velho.start("sleep", {"30"});
    ASSERT_TRUE(velho.waitForStarted());
    TLimitesConclusao limites;
    limites.fimAntigo = 500;
    EXPECT_EQ(ConcluiSubstituicao(s, velho.processId(), limites), TResultadoConclusao::AntigoNaoTerminou);
    velho.kill();
    velho.waitForFinished();
    EXPECT_EQ(Bytes("senhas"), "programa em uso");
    EXPECT_EQ(Bytes("TEMP/senhas"), "programa novo");
    EXPECT_FALSE(QFileInfo::exists(pasta.Caminho("senhas.OLD")));
    EXPECT_FALSE(QFileInfo::exists(pasta.Caminho("SUBSTITUTO.TXT")));
    EXPECT_TRUE(Log().contains(QString::fromUtf8("não terminou em 0.5 s"))) << Log().toStdString();
}

// A program that holds no single-instance lock counts as up when it stays up or ends well.
TEST_F(Substituicao, SemTravaBastaONovoProgramaNaoFalhar) {
    const struct {
        const char* programa;
        TResultadoConclusao esperado;
    } casos[] = {
        {"#!/bin/sh\nexit 0\n", TResultadoConclusao::NovaVersaoIniciada},
        {"#!/bin/sh\nexec sleep 2\n", TResultadoConclusao::NovaVersaoIniciada},
        {"#!/bin/sh\nexit 1\n", TResultadoConclusao::NovaVersaoNaoIniciou},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.programa);
        Programa("senhas", c.programa);
        Programa("senhas.OLD", "#!/bin/sh\nexit 0\n");
        TSubstituicao t = s;
        t.trava.clear();
        TLimitesConclusao limites;
        limites.semTrava = 500;
        EXPECT_EQ(ConcluiSubstituicao(t, ProcessoQueTermina(), limites), c.esperado);
        velho.waitForFinished();
    }
}

} // namespace
