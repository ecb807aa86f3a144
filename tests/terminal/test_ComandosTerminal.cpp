// qir-terminal's command form, run as the program it is, on a copy of the demo office (terminal 1:
// MAC 02-00-00-00-00-01, mode TD, types CA, IN and AP).
#include "platform/gui/InstanciaUnica.h"
#include "support/BancoTeste.h"
#include "support/ImpressaoQt.h"
#include "support/Programa.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class ComandosTerminal : public ::testing::Test {
protected:
    // Prepends the fixture database path and terminal 1's MAC to the command words, so each step
    // names only its command and options.
    SaidaPrograma Terminal(const QStringList& argumentos) const {
        return ExecutaPrograma(QStringLiteral(QIR_TERMINAL_EXE),
                               QStringList{"--local", banco.CaminhoBanco(), "--mac", kTerminal1} +
                                   argumentos);
    }
    // Packs a ticket into one string, status, terminal and then one mark each for HORA_ATEND and
    // HORA_FIM_ATEND. For example, "E:1:+-" is in attendance at terminal 1, started and not
    // finished, and "A:0:--" is waiting with no terminal, since COALESCE turns the missing
    // terminal into 0.
    QString Status(int id) const {
        return banco.Valor(
            QStringLiteral("SELECT STATUS || ':' || COALESCE(ID_ATEND_TERM, 0) || ':' || "
                           "IIF(HORA_ATEND IS NULL, '-', '+') || IIF(HORA_FIM_ATEND IS NULL, '-', '+') "
                           "FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1")
                .arg(id));
    }
    // Each test gets its own database copy; the program runs as a separate process, so its effects
    // are read back through SQL.
    BancoTeste banco;
};

// The steps share one database and run in order, each expecting the state the previous step left.
// Reordering them changes every later status.
TEST_F(ComandosTerminal, UmAtendimentoDoComecoAoFim) {
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "IN", 1, 1);
    banco.InsereSenha(3, "PG", 1, 0); // another terminal's
    // Each step has its words, exit code, exact stdout lines, a stderr fragment and which ticket's
    // Status to check. An empty fragment matches any stderr.
    const struct {
        QString comando;
        int codigo;
        QStringList linhas;
        const char* erro; // a part of stderr, or nothing
        int senha;
        const char* status;
    } passos[] = {
        {"queue", 0, {"CA-1", "IN-1 Preferencial"}, "", 1, "A:0:--"},
        {"last", 0, {}, "", 1, "A:0:--"},
        {"start", 3, {}, "Nenhuma senha com este terminal", 1, "A:0:--"},
        {"recall", 3, {}, "Nenhuma senha chamada aguardando", 1, "A:0:--"},
        {"call", 0, {"1 CA-1"}, "", 1, "A:1:--"},
        {"call", 1, {}, "ainda está com este terminal", 2, "A:0:--"},
        {"last", 0, {"CA#1##1#A"}, "", 1, "A:1:--"},
        {"recall", 0, {"1 CA-1"}, "", 1, "A:1:--"},
        {"start", 0, {"1 CA-1"}, "", 1, "E:1:+-"},
        {"recall", 3, {}, "Nenhuma senha chamada aguardando", 1, "E:1:+-"},
        {"last", 0, {"CA#1##1#E"}, "", 1, "E:1:+-"},
        {"last --legivel", 0, {"1 CA-1 em atendimento"}, "", 1, "E:1:+-"},
        {"finish", 0, {"1 CA-1"}, "", 1, "F:1:++"},
        {"finish", 3, {}, "Nenhuma senha com este terminal", 1, "F:1:++"},
        {"call", 0, {"2 IN-1 Preferencial"}, "", 2, "A:1:--"},
        {"finish", 0, {"2 IN-1 Preferencial"}, "", 2, "F:1:-+"},
        {"queue", 0, {}, "", 3, "A:0:--"},
        {"call", 3, {}, "Nenhuma senha aguardando", 3, "A:0:--"},
    };
    // The second "call" exits 1 and leaves ticket 2 at "A:0:--" because CA-1 is still held.
    // Finishing IN-1 without "start" gives "F:1:-+", with HORA_ATEND never set.
    for (const auto& p : passos) {
        SCOPED_TRACE(p.comando.toStdString());
        // Splitting on spaces makes "last --legivel" two arguments.
        const SaidaPrograma s = Terminal(p.comando.split(u' '));
        EXPECT_EQ(s.codigo, p.codigo) << s.erros.toStdString();
        EXPECT_EQ(s.Linhas(), p.linhas);
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(p.erro))) << s.erros.toStdString();
        EXPECT_EQ(Status(p.senha), p.status);
    }
}

// Each case passes its full argument list itself, so a missing --mac, a missing --local value or a
// bad word can be tested. Usage errors exit 2; setup failures exit 1.
TEST_F(ComandosTerminal, ErrosClaros) {
    banco.InsereSenha(1, "CA", 1, 0);
    const struct {
        QStringList argumentos;
        int codigo;
        const char* erro;
    } casos[] = {
        {{"--local", banco.CaminhoBanco(), "--mac", "02-00-00-00-00-99", "call"}, 1, "não está cadastrada"},
        {{"--local", banco.CaminhoBanco(), "--mac", "x' OR '1'='1", "call"}, 1, "não está cadastrada"},
        {{"--local", banco.pasta.Caminho("nao-existe.fdb"), "--mac", kTerminal1, "queue"},
         1,
         "qir-terminal: Não foi possível criar uma conexão com o Firebird para o banco de dados em: "},
        {{"--local", banco.CaminhoBanco(), "call", "--legivel"}, 2, "--legivel só vale para o comando last"},
        {{"--local", banco.CaminhoBanco(), "chama"}, 2, "argumento não reconhecido: chama"},
        {{"queue", "--local"}, 2, "falta o valor de --local"},
        {{"--mac", kTerminal1, "queue"}, 1, "KORVA_CLIENTE.INI"}, // no settings beside the program
    };
    // A MAC holding quote characters must fail exactly like an unknown MAC.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(u' ').toStdString());
        const SaidaPrograma s = ExecutaPrograma(QStringLiteral(QIR_TERMINAL_EXE), c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(c.erro))) << s.erros.toStdString();
        // Every failure reports only on stderr and prints nothing to stdout.
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
        EXPECT_FALSE(s.erros.contains("mensagem ")) << s.erros.toStdString();
    }
    // No failing case touched ticket 1.
    EXPECT_EQ(Status(1), "A:0:--");
    // --help exits 0 and names every command and both options on stdout.
    const SaidaPrograma ajuda = ExecutaPrograma(QStringLiteral(QIR_TERMINAL_EXE), {"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    for (const char* parte : {"queue", "call", "start", "finish", "last", "recall", "--local", "--mac"})
        EXPECT_TRUE(ajuda.saida.contains(QString::fromLatin1(parte))) << parte;
}

// Without --local the program reads KORVA_CLIENTE.INI beside it, as the kiosk does.
TEST_F(ComandosTerminal, LocalDoArquivoDeConfiguracao) {
    // The executable is copied into the test folder so that KORVA_CLIENTE.INI beside it is the one
    // read.
    banco.InsereSenha(1, "CA", 1, 0);
    const QString programa = banco.pasta.Caminho("qir-terminal");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QIR_TERMINAL_EXE), programa));
    const SaidaPrograma s = ExecutaPrograma(programa, {"--mac", kTerminal1, "call"}, banco.pasta.Pasta());
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.Linhas(), QStringList({"1 CA-1"}));
    // Only the first file in the LOG folder is searched for the call's line.
    EXPECT_TRUE(
        banco.pasta.LeArquivo("LOG/" + QDir(banco.pasta.Caminho("LOG")).entryList(QDir::Files).value(0))
            .contains("Senha chamada: CA-1"));
}

// Calling again is logged each time, up to the office's limit; the queue never changes.
TEST_F(ComandosTerminal, ChamarNovamenteAteOLimite) {
    // Ticket 2 is queued behind ticket 1 and must stay untouched by recalls.
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "CA", 2, 0);
    // With a limit of 2, the first two recalls print the ticket and the third exits 5.
    banco.Executa("INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', 'PAINEL', 'LIMITE_RECHAMADAS', '2')");
    ASSERT_EQ(Terminal({"call"}).codigo, 0);
    for (int codigo : {0, 0, 5}) {
        const SaidaPrograma s = Terminal({"recall"});
        EXPECT_EQ(s.codigo, codigo) << s.erros.toStdString();
        EXPECT_EQ(s.Linhas(), codigo == 0 ? QStringList({"1 CA-1"}) : QStringList());
        if (codigo == 5) {
            EXPECT_TRUE(s.erros.contains(QString::fromUtf8("o limite do escritório é 2")))
                << s.erros.toStdString();
        }
    }
    // Rows in id order concatenate to "CRR": one call, then one row per accepted recall. The
    // refused third recall adds none.
    EXPECT_EQ(
        banco.Valor("SELECT LIST(TIPO, '') FROM (SELECT TIPO FROM ATEND_CHAMADA ORDER BY ID_ATEND_CHAMADA)"),
        "CRR");
    EXPECT_EQ(Status(1), "A:1:--");
    EXPECT_EQ(Status(2), "A:0:--");
    EXPECT_EQ(Terminal({"queue"}).Linhas(), QStringList({"CA-2"}));
}

// Another machine holds the calling semaphore: after its six tries the command says so and
// calls nothing.
TEST_F(ComandosTerminal, OutroTerminalChamando) {
    // A SNH semaphore row owned by another computer makes "call" give up with exit 4. The row
    // stays with OUTRA, so the command neither takes nor clears it.
    banco.InsereSenha(1, "CA", 1, 0);
    banco.Executa(
        "INSERT INTO SEMAFORO (TIPO, COMPUTADOR, MOMENTO) VALUES ('SNH', 'OUTRA', CURRENT_TIMESTAMP)");
    const SaidaPrograma s = Terminal({"call"});
    EXPECT_EQ(s.codigo, 4) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("Outro terminal estava chamando"));
    EXPECT_EQ(Status(1), "A:0:--");
    EXPECT_EQ(banco.Valor("SELECT COMPUTADOR FROM SEMAFORO"), "OUTRA");
}

// The attendant window ends cleanly on a session's stop or Ctrl+C, and gives its desktop lock back.
TEST_F(ComandosTerminal, JanelaTerminaComSinalDeEncerramento) {
    // The lock path comes from the instance name built from terminal 1's MAC with underscores.
    const QString trava = TInstanciaUnica("korva-qir-terminal-02_00_00_00_00_01").CaminhoTrava();
    // Both the session-stop signal and Ctrl+C must end the window with code 0 and remove the lock
    // file.
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal);
        QProcess janela;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window start without a display.
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        janela.setProcessEnvironment(ambiente);
        janela.start(QStringLiteral(QIR_TERMINAL_EXE),
                     {"--local", banco.CaminhoBanco(), "--mac", kTerminal1});
        ASSERT_TRUE(janela.waitForStarted(10000));
        // Up once the lock names this process (a lock file left by a killed run names another).
        const auto travada = [&] {
            qint64 dono = 0;
            return QLockFile(trava).getLockInfo(&dono, nullptr, nullptr) && dono == janela.processId();
        };
        ASSERT_TRUE(QTest::qWaitFor(travada, 60000)) << trava.toStdString();
        ::kill(static_cast<pid_t>(janela.processId()), sinal);
        ASSERT_TRUE(janela.waitForFinished(10000));
        EXPECT_EQ(janela.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(janela.exitCode(), 0) << janela.readAllStandardError().toStdString();
        // A normal exit alone is not enough: the lock file must be gone, or the next window would
        // find it held.
        EXPECT_FALSE(QFile::exists(trava));
    }
}

} // namespace
