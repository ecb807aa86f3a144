#include "kiosk/Programa.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/InstanciaUnica.h"
#include "services/untLib_Funcoes.h"
#include "support/QuiosqueTeste.h"
#include "support/Suporte.h"
#include "support/TextoArquivo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Programa, SegundaInstanciaNoMesmoDesktopERecusada) {
    PastaProgramaTeste pasta;
    qputenv("TMPDIR", pasta.Pasta().toUtf8()); // a desktop of our own
    TInstanciaUnica primeira(QStringLiteral("korva-qir-senhas"));
    ASSERT_TRUE(primeira.Adquire());
    CapturaCaixas caixas;
    auto* app = static_cast<TAplicacaoQt*>(QCoreApplication::instance());
    EXPECT_EQ(ExecutaQuiosque(*app), 0);
    ASSERT_EQ(caixas.caixas.size(), 1u);
    EXPECT_EQ(caixas.caixas[0].texto, QString::fromUtf8("Aplicação já está sendo executada."));
    EXPECT_EQ(caixas.caixas[0].titulo, "QIR");
    EXPECT_EQ(caixas.caixas[0].icone, IconeCaixa::Informacao);
}

// The start notice shows once also when the start failed: the program's fallback activation
// comes while it is up. The process then ends with a failure status, the cause in the log.
TEST(Programa, InicioQueFalhaAvisaUmaVezETerminaComFalha) {
    QuiosqueTeste q;
    QFile::remove(q.banco.CaminhoBanco());
    const VariavelAmbienteTeste tmp("TMPDIR", q.banco.pasta.Pasta().toUtf8()); // a desktop of its own
    int avisos = 0;
    q.mensagens.aoExibir = [&avisos](const MensagemCapturada& m) {
        if (m.tipo != 64)
            return;
        ++avisos;
        QTest::qWait(2500); // up as long as a person reads it
    };
    auto* app = static_cast<TAplicacaoQt*>(QCoreApplication::instance());
    EXPECT_EQ(ExecutaQuiosque(*app), 1);
    EXPECT_EQ(avisos, 1);
    const QString log = q.Log();
    EXPECT_TRUE(log.contains("Falha ao conectar no banco de dados :" + q.banco.CaminhoBanco() + ": "))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Falha na inicialização: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("SISTEMA FINALIZADO (falha na inicialização)")))
        << log.toStdString();
}

// The kiosk program as a service manager runs it, in a program folder of its own: the database,
// its settings, the ticket template and the program file.
class ProgramaReal {
public:
    // What the program folder lacks or gets wrong.
    enum class Defeito { Nenhum, ModeloEstragado, SemArquivoDeConexao, BancoInexistente };

    explicit ProgramaReal(bool modeloEstragado)
        : ProgramaReal(modeloEstragado ? Defeito::ModeloEstragado : Defeito::Nenhum) {}
    explicit ProgramaReal(Defeito defeito, const QList<QPair<QString, QString>>& variaveis = {}) {
        QFile::copy(PastaFontes() + "/templates/SENHA.FR3", banco.pasta.Caminho("SENHA.FR3"));
        if (defeito == Defeito::ModeloEstragado)
            QFile(banco.pasta.Caminho("SENHA.FR3")).resize(300);
        const QString programa = banco.pasta.Caminho("senhas-quiosque/senhas");
        QDir().mkpath(QFileInfo(programa).path());
        // Its folder is the program's: settings and log beside it.
        for (const char* arquivo : {"KORVA_CLIENTE.INI", "SENHA.FR3"})
            QFile::copy(banco.pasta.Caminho(arquivo), QFileInfo(programa).path() + "/" + arquivo);
        m_pasta = QFileInfo(programa).path() + "/";
        if (defeito == Defeito::SemArquivoDeConexao)
            QFile::remove(m_pasta + "KORVA_CLIENTE.INI");
        if (defeito == Defeito::BancoInexistente) {
            QFile ini(m_pasta + "KORVA_CLIENTE.INI");
            ini.open(QIODevice::WriteOnly);
            ini.write(QByteArray("[GERAL]\nLOG_ATIVO=S\n[CLIENTE]\nSERVIDOR=\nBANCO=") +
                      banco.pasta.Caminho("nao-existe.fdb").toUtf8() + "\n");
        }
        const QString original = PastaBuild() + "/src/senhas";
        if (::link(original.toLocal8Bit().constData(), programa.toLocal8Bit().constData()) != 0)
            QFile::copy(original, programa);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        ambiente.insert("TMPDIR", m_pasta); // its single-instance lock goes here
        for (const auto& [nome, valor] : variaveis)
            ambiente.insert(nome, valor);
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(m_pasta);
        if (variaveis.isEmpty())
            processo.setProcessChannelMode(QProcess::ForwardedChannels);
        processo.start(programa, {});
    }
    ~ProgramaReal() {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    }
    QString Log() const {
        QFile log(m_pasta + "LOG/" + QFileInfo(ArquivoLogDoDia()).fileName());
        return log.open(QIODevice::ReadOnly) ? TextoDoArquivo(log.readAll()) : QString();
    }
    QStringList Travas() const { return QDir(m_pasta).entryList({"*.lock"}, QDir::Files); }

    BancoTeste banco;
    QProcess processo;

private:
    QString m_pasta;
};

// SIGTERM (a service manager's stop) and SIGINT end the kiosk at once through Escape's path: the
// closing line in the log, the single-instance lock released. Also while a box waits for a click.
TEST(Programa, SinalDeParadaEncerraComoEsc) {
    const struct {
        int sinal;
        bool modeloEstragado;
        const char* pronto; // in the log when the program waits
        int codigo;
    } casos[] = {
        {SIGTERM, false, "FormShow", 0},
        {SIGINT, false, "FormShow", 0},
        {SIGTERM, true, "lido: Modelo", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << "sinal " << c.sinal << (c.modeloEstragado ? " modelo estragado" : ""));
        ProgramaReal programa(c.modeloEstragado);
        ASSERT_TRUE(programa.processo.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return programa.Log().contains(c.pronto); }, 20000))
            << programa.Log().toStdString();
        QTest::qWait(500); // the start notice, or the template's error box, is up
        EXPECT_EQ(programa.Travas().size(), 1);
        QElapsedTimer relogio;
        relogio.start();
        ::kill(static_cast<pid_t>(programa.processo.processId()), c.sinal);
        ASSERT_TRUE(programa.processo.waitForFinished(5000)) << "still running 5 s after the signal";
        RecordProperty("ms_ate_o_fim", static_cast<int>(relogio.elapsed()));
        EXPECT_EQ(programa.processo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programa.processo.exitCode(), c.codigo);
        const QString sinal = c.sinal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_TRUE(
            programa.Log().contains("FrmPrincipal.FormClose SISTEMA FINALIZADO (sinal " + sinal + ")"))
            << programa.Log().toStdString();
        EXPECT_TRUE(programa.Travas().isEmpty());
    }
}

// Under a service manager nobody clicks a box away: a start that fails ends by itself, after the
// bound of its boxes, with status 1 and the reason on standard error (the journal). The log never
// says it connected after it could not.
TEST(Programa, InicioQueFalhaTerminaSozinhoComOMotivo) {
    const struct {
        ProgramaReal::Defeito defeito;
        const char* motivo; // on standard error and in the log
    } casos[] = {
        {ProgramaReal::Defeito::SemArquivoDeConexao, "Arquivo de conexão não localizado."},
        {ProgramaReal::Defeito::BancoInexistente, "Falha na inicialização: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        QElapsedTimer relogio;
        relogio.start();
        ProgramaReal programa(c.defeito, {{"QIR_START_FAILURE_BOX_SECONDS", "2"}});
        ASSERT_TRUE(programa.processo.waitForStarted(10000));
        ASSERT_TRUE(programa.processo.waitForFinished(60000)) << "still waiting after 60 s";
        EXPECT_EQ(programa.processo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programa.processo.exitCode(), 1);
        const QString erros = QString::fromUtf8(programa.processo.readAllStandardError());
        EXPECT_TRUE(erros.contains(QString::fromUtf8(c.motivo))) << erros.toStdString();
        const QString log = programa.Log();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.motivo))) << log.toStdString();
        EXPECT_FALSE(log.contains("FormCreate Conectado")) << log.toStdString();
        RecordProperty("ms_ate_o_fim", static_cast<int>(relogio.elapsed()));
    }
}

// A second kiosk on the same desktop says so where a service manager shows it, and ends.
TEST(Programa, SegundaInstanciaAvisaNoErroPadrao) {
    ProgramaReal primeiro(ProgramaReal::Defeito::Nenhum);
    ASSERT_TRUE(primeiro.processo.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return primeiro.Log().contains("FormShow"); }, 20000));
    QProcess segundo;
    segundo.setProcessEnvironment(primeiro.processo.processEnvironment());
    segundo.setWorkingDirectory(primeiro.processo.workingDirectory());
    QProcessEnvironment ambiente = primeiro.processo.processEnvironment();
    ambiente.insert("QIR_START_FAILURE_BOX_SECONDS", "1");
    segundo.setProcessEnvironment(ambiente);
    segundo.start(primeiro.processo.program(), {});
    ASSERT_TRUE(segundo.waitForFinished(30000));
    EXPECT_EQ(segundo.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(segundo.readAllStandardError())
                    .contains(QString::fromUtf8("Aplicação já está sendo executada.")));
    EXPECT_TRUE(
        primeiro.Log().contains(QString::fromUtf8("Início recusado: Aplicação já está sendo executada.")));
    ::kill(static_cast<pid_t>(primeiro.processo.processId()), SIGTERM);
    EXPECT_TRUE(primeiro.processo.waitForFinished(10000));
}

} // namespace
