// The attendant's window on a copy of the demo office, driven by its keys and buttons: the queue,
// the ticket in hand, nothing to call, a machine that is not a terminal, a new day, and the
// database going away and coming back (on the real server, through a relay that can be cut).
// Pictures go to QIR_SCREENSHOT_DIR when it is set.
#include "data/ConexaoSQL.h"
#include "data/firebird/Anexo.h"
#include "data/ufrmDMServer.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "environment/ProgramaDados.h"
#include "environment/untInfoConexao.h"
#include "queue/NotificacoesFila.h"
#include "services/untLib_Funcoes.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "support/ImpressaoQt.h"
#include "support/ProxyTcp.h"
#include "support/ServidorTeste.h"
#include "terminal/JanelaAtendimento.h"
#include "terminal/TerminalAtendimento.h"
#include "tools/AdminBanco.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void Foto(QWidget& janela, const char* nome) {
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (!pasta.isEmpty())
        janela.grab().save(QDir(pasta).filePath(QString::fromLatin1(nome)));
}

QStringList Itens(const QListWidget* lista) {
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->item(i)->text();
    return itens;
}

class Janela : public ::testing::Test {
protected:
    void SetUp() override {
        banco.ConectaComoQuiosque();
        TInfoConexao::DataHoraServidor = 0;
    }
    std::unique_ptr<TJanelaAtendimento> Abre(const QString& mac = kTerminal1) {
        terminal = std::make_unique<TTerminalAtendimento>(mac);
        auto janela = std::make_unique<TJanelaAtendimento>(*terminal);
        janela->show();
        janela->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get())); // shortcuts need the active window
        return janela;
    }
    QString Status(int id) const {
        return banco.Valor(
            QStringLiteral("SELECT STATUS || ':' || COALESCE(ID_ATEND_TERM, 0) FROM ATEND_SENHA WHERE "
                           "ID_ATEND_SENHA = %1")
                .arg(id));
    }

    BancoTeste banco;
    CapturaMensagens mensagens;
    std::unique_ptr<TTerminalAtendimento> terminal;
};

TEST_F(Janela, FilaSenhaEmMaosEAtalhos) {
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "IN", 1, 0);
    banco.InsereSenha(3, "AP", 1, 0);
    banco.InsereSenha(4, "CA", 2, 0);
    banco.InsereSenha(5, "CA", 3, 1);
    banco.InsereSenha(6, "PG", 1, 1); // another terminal's
    auto janela = Abre();
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlAtendimento);
    // Three normal tickets, then the preferential one (the demo office's ratio).
    EXPECT_EQ(Itens(janela->LstFila), QStringList({"CA-1", "IN-1", "AP-1", "CA-3 Preferencial", "CA-2"}));
    EXPECT_EQ(janela->LblAguardando->text(), "5 senhas aguardando");
    EXPECT_EQ(janela->LblSenha->text(), QString::fromUtf8("—"));
    // The counter's name as the waiting room's display shows it.
    EXPECT_TRUE(janela->LblTerminal->text().contains(QString::fromUtf8("Guichê 1 · modo TD")))
        << janela->LblTerminal->text().toStdString();
    EXPECT_TRUE(janela->BtnChamar->isEnabled());
    EXPECT_FALSE(janela->BtnIniciar->isEnabled());
    EXPECT_FALSE(janela->BtnFinalizar->isEnabled());
    Foto(*janela, "terminal-fila.png");

    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(janela->LblSenha->text(), "CA-1");
    EXPECT_FALSE(janela->LblPreferencial->isVisible());
    EXPECT_TRUE(janela->LblMensagem->text().contains("Senha CA-1 chamada"))
        << janela->LblMensagem->text().toStdString();
    EXPECT_EQ(janela->LblAguardando->text(), "4 senhas aguardando");
    EXPECT_EQ(Status(1), "A:1");
    // One ticket at a time: calling again waits for the end of this one.
    EXPECT_FALSE(janela->BtnChamar->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(2), "A:0");

    // Called again: logged, the ticket stays where it was.
    EXPECT_TRUE(janela->BtnChamarNovamente->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F6);
    EXPECT_EQ(janela->LblMensagem->text(), "Senha CA-1 chamada novamente (1 de 3).");
    EXPECT_EQ(Status(1), "A:1");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_CHAMADA WHERE TIPO = 'R'"), "1");

    QTest::keyClick(janela.get(), Qt::Key_F3);
    EXPECT_EQ(Status(1), "E:1");
    EXPECT_FALSE(janela->BtnChamarNovamente->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F6);
    EXPECT_EQ(janela->LblMensagem->text(), "Nenhuma senha chamada aguardando o cliente.");
    EXPECT_EQ(janela->LblSituacao->text(), "Em atendimento");
    EXPECT_FALSE(janela->BtnIniciar->isEnabled());
    EXPECT_TRUE(janela->BtnFinalizar->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F4);
    EXPECT_EQ(Status(1), "F:1");
    EXPECT_EQ(janela->LblSenha->text(), QString::fromUtf8("—"));

    for (const char* esperada : {"IN-1", "AP-1"}) {
        QTest::mouseClick(janela->BtnChamar, Qt::LeftButton);
        EXPECT_EQ(janela->LblSenha->text(), esperada);
        QTest::mouseClick(janela->BtnFinalizar, Qt::LeftButton);
    }
    QTest::mouseClick(janela->BtnChamar, Qt::LeftButton);
    EXPECT_EQ(janela->LblSenha->text(), "CA-3");
    EXPECT_TRUE(janela->LblPreferencial->isVisible());
    EXPECT_EQ(janela->LblSituacao->text(), "Chamada: aguardando o cliente chegar");
    EXPECT_EQ(Itens(janela->LstFila), QStringList({"CA-2"}));
    Foto(*janela, "terminal-senha-em-maos.png");
    EXPECT_TRUE(mensagens.mensagens.empty());
}

TEST_F(Janela, NadaAChamar) {
    auto janela = Abre(QStringLiteral("02-00-00-00-00-02"));
    EXPECT_EQ(janela->LblAguardando->text(), "Nenhuma senha aguardando");
    QTest::mouseClick(janela->BtnChamar, Qt::LeftButton);
    EXPECT_EQ(janela->LblMensagem->text(), "Nenhuma senha aguardando.");
    EXPECT_EQ(janela->LblSenha->text(), QString::fromUtf8("—"));
    EXPECT_TRUE(janela->BtnChamar->isEnabled());
    EXPECT_FALSE(janela->LblAviso->isVisible());
    Foto(*janela, "terminal-nada-a-chamar.png");

    // A terminal without types says why its queue stays empty.
    banco.Executa("DELETE FROM ATEND_TERM_TIPO WHERE ID_ATEND_TERM = 2");
    janela->Atualiza();
    EXPECT_TRUE(janela->LblAviso->isVisible());
}

TEST_F(Janela, MaquinaNaoCadastrada) {
    const QString mac = QStringLiteral("02-42-AC-11-00-09'");
    banco.InsereSenha(1, "CA", 1, 0);
    auto janela = Abre(mac);
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlNaoCadastrado);
    EXPECT_TRUE(janela->LblIdentificacao->text().contains("02-42-AC-11-00-09&#x27;") ||
                janela->LblIdentificacao->text().contains("02-42-AC-11-00-09'"));
    EXPECT_FALSE(janela->BtnChamar->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(1), "A:0");
    EXPECT_TRUE(janela->LblMensagem->text().contains(QString::fromUtf8("não está cadastrada")));
    Foto(*janela, "terminal-nao-cadastrado.png");

    // Registered while the window is open: the next reading finds it.
    banco.Executa("INSERT INTO ATEND_TERMINAL (ID_ATEND_TERM, MAC_ADDRESS, ATENDIMENTO) VALUES (7, "
                  "'02-42-AC-11-00-09''', 'PN')");
    banco.Executa("INSERT INTO ATEND_TERM_TIPO (ID_ATEND_TERM, ID_ATEND_TIPO) VALUES (7, 1)");
    janela->Atualiza();
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlAtendimento);
    EXPECT_EQ(Itens(janela->LstFila), QStringList({"CA-1"}));
    EXPECT_TRUE(mensagens.mensagens.empty());
}

TEST_F(Janela, NovoDiaMostraAFilaDoDia) {
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "CA", 7, 0, "A", "NULL", "DATEADD(1 DAY TO CURRENT_DATE)");
    auto janela = Abre();
    EXPECT_EQ(Itens(janela->LstFila), QStringList({"CA-1"}));
    EXPECT_EQ(janela->LblMensagem->text(), "");                  // the first reading is no change of day
    terminal->LeDataHoraServidor = [] { return Hoje() + 1.25; }; // 06:00 the next morning
    janela->TmrAtualiza->setInterval(10);                        // the window's own reading finds the new day
    ASSERT_TRUE(QTest::qWaitFor([&] { return Itens(janela->LstFila) == QStringList({"CA-7"}); }, 5000));
    EXPECT_TRUE(janela->LblMensagem->text().startsWith("Novo dia"))
        << janela->LblMensagem->text().toStdString();
    EXPECT_EQ(DateOf(TInfoConexao::DataHoraServidor), Hoje() + 1);
    EXPECT_TRUE(janela->LblTerminal->text().contains(DateToStr(Hoje() + 1)));
    janela->TmrAtualiza->stop();
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(2), "A:1");
    EXPECT_EQ(Status(1), "A:0");
    QFile log(ArquivoLogDoDia());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("o dia do servidor mudou"));
}

// A ticket in attendance at midnight stays in hand on the new day until it is finished, in the
// open window and in a terminal started after midnight; only then is the next one called.
TEST_F(Janela, SenhaEmMaosAtravessaAMeiaNoite) {
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "CA", 7, 0, "A", "NULL", "DATEADD(1 DAY TO CURRENT_DATE)");
    auto janela = Abre();
    QTest::keyClick(janela.get(), Qt::Key_F2);
    QTest::keyClick(janela.get(), Qt::Key_F3);
    ASSERT_EQ(Status(1), "E:1");
    terminal->LeDataHoraServidor = [] { return Hoje() + 1 + 1.0 / (24 * 60); }; // 00:01 the next day
    janela->Atualiza();
    EXPECT_EQ(Itens(janela->LstFila), QStringList({"CA-7"}));
    EXPECT_EQ(janela->LblSenha->text(), "CA-1");
    EXPECT_FALSE(janela->BtnChamar->isEnabled());
    EXPECT_TRUE(janela->BtnFinalizar->isEnabled());

    TTerminalAtendimento reiniciado(kTerminal1); // a terminal program started after midnight
    reiniciado.LeDataHoraServidor = terminal->LeDataHoraServidor;
    ASSERT_TRUE(reiniciado.Identifica());
    reiniciado.AcompanhaDia();
    EXPECT_EQ(reiniciado.SenhaEmMaos().chave, 1);
    EXPECT_EQ(reiniciado.ChamaProxima().resultado, TChamada::Resultado::SenhaEmMaos);

    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(2), "A:0");
    QTest::keyClick(janela.get(), Qt::Key_F4);
    EXPECT_EQ(Status(1), "F:1");
    EXPECT_TRUE(janela->BtnChamar->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(2), "A:1");
    EXPECT_EQ(janela->LblSenha->text(), "CA-7");
    EXPECT_EQ(reiniciado.SenhaEmMaos().chave, 2);
}

// The limit of recalls says so in the window and logs nothing more.
TEST_F(Janela, ChamarNovamenteAteOLimite) {
    banco.InsereSenha(1, "CA", 1, 1);
    banco.Executa("INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', 'PAINEL', 'LIMITE_RECHAMADAS', '1')");
    auto janela = Abre();
    QTest::keyClick(janela.get(), Qt::Key_F2);
    QTest::mouseClick(janela->BtnChamarNovamente, Qt::LeftButton);
    EXPECT_EQ(janela->LblMensagem->text(), "Senha CA-1 Preferencial chamada novamente (1 de 1).");
    // At the limit the button is off; its key says why.
    EXPECT_FALSE(janela->BtnChamarNovamente->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F6);
    EXPECT_EQ(janela->LblMensagem->text(),
              QString::fromUtf8(
                  "A senha CA-1 Preferencial já foi chamada novamente 1 vez(es), o limite do escritório. "
                  "Se o cliente não veio, marque Não compareceu (F5)."));
    EXPECT_TRUE(janela->BtnNaoCompareceu->hasFocus());
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM ATEND_CHAMADA WHERE TIPO = 'R'"), "1");
    EXPECT_EQ(Status(1), "A:1");
}

// F5 marks a customer who never came, F7 sends the ticket to another service, F8 pauses and
// resumes the terminal, Ctrl+R reads everything again.
TEST_F(Janela, NaoCompareceuEncaminharEPausa) {
    banco.InsereSenha(1, "CA", 1, 0);
    banco.InsereSenha(2, "CA", 2, 1);
    auto janela = Abre();
    janela->TmrAtualiza->stop();
    QStringList perguntadas;
    QString resposta;
    janela->Pergunta = [&](const QString& titulo, const QString&, const QStringList& opcoes,
                           bool) -> std::optional<QString> {
        perguntadas << titulo + u':' + opcoes.join(u',');
        return resposta;
    };
    EXPECT_FALSE(janela->BtnNaoCompareceu->isEnabled());
    EXPECT_FALSE(janela->BtnEncaminhar->isEnabled());
    EXPECT_TRUE(janela->BtnPausa->isEnabled());
    QTest::keyClick(janela.get(), Qt::Key_F2);
    ASSERT_EQ(Status(1), "A:1");
    EXPECT_TRUE(janela->BtnNaoCompareceu->isEnabled());
    EXPECT_TRUE(janela->BtnEncaminhar->isEnabled());
    EXPECT_FALSE(janela->BtnPausa->isEnabled()); // a ticket in hand first
    Foto(*janela, "terminal-botoes.png");
    QTest::keyClick(janela.get(), Qt::Key_F5);
    EXPECT_EQ(Status(1), "N:1");
    EXPECT_TRUE(janela->LblMensagem->text().contains(QString::fromUtf8("não compareceu")))
        << janela->LblMensagem->text().toStdString();
    EXPECT_EQ(janela->LblSenha->text(), QString::fromUtf8("—"));
    EXPECT_TRUE(janela->BtnChamar->isEnabled());
    EXPECT_TRUE(perguntadas.isEmpty()); // no justification asked where the office wants none

    QTest::keyClick(janela.get(), Qt::Key_F2);
    ASSERT_EQ(janela->LblSenha->text(), "CA-2");
    resposta = QStringLiteral("PG - PAGAMENTOS");
    QTest::keyClick(janela.get(), Qt::Key_F7);
    ASSERT_EQ(perguntadas.size(), 1);
    EXPECT_TRUE(perguntadas[0].startsWith("Encaminhar a senha CA-2 Preferencial:CA - CADASTRO,"));
    EXPECT_TRUE(perguntadas[0].contains("PG - PAGAMENTOS"));
    EXPECT_FALSE(perguntadas[0].contains("SV -")); // inactive
    EXPECT_EQ(Status(2), "A:0");
    EXPECT_EQ(banco.Valor("SELECT SIGLA_FILA || SIGLA_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 2"),
              "PGCA");
    EXPECT_EQ(janela->LblMensagem->text(),
              QString::fromUtf8(
                  "Senha CA-2 Preferencial encaminhada para PAGAMENTOS (PG). O terminal está livre."));
    EXPECT_EQ(janela->LblSenha->text(), QString::fromUtf8("—"));

    banco.InsereSenha(3, "CA", 3, 0);
    QTest::keySequence(janela.get(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(Itens(janela->LstFila), QStringList({"CA-3"}));
    resposta = QString::fromUtf8("Almoço");
    QTest::keyClick(janela.get(), Qt::Key_F8);
    EXPECT_EQ(janela->LblSenha->text(), "PAUSA");
    EXPECT_TRUE(janela->LblSituacao->text().contains(QString::fromUtf8(": Almoço")))
        << janela->LblSituacao->text().toStdString();
    EXPECT_FALSE(janela->BtnChamar->isEnabled());
    EXPECT_TRUE(janela->BtnPausa->text().startsWith("&Retomar"));
    Foto(*janela, "terminal-pausa.png");
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(3), "A:0");
    EXPECT_TRUE(janela->LblMensagem->text().contains("em pausa"))
        << janela->LblMensagem->text().toStdString();
    QTest::keyClick(janela.get(), Qt::Key_F8);
    EXPECT_TRUE(janela->LblMensagem->text().startsWith("Pausa encerrada"))
        << janela->LblMensagem->text().toStdString();
    EXPECT_EQ(banco.Valor("SELECT MOTIVO || IIF(FIM IS NULL, ' aberta', ' fechada') FROM ATEND_PAUSA"),
              QString::fromUtf8("Almoço fechada"));
    EXPECT_EQ(perguntadas.size(), 2); // resuming asks nothing
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(3), "A:1");
    EXPECT_TRUE(mensagens.mensagens.empty());
}

// Where the office asks for it, the window opens on the login page, acts only for a logged-in
// attendant, records who started and finished with the chosen justification, and "Sair" logs out.
TEST_F(Janela, LoginDoAtendenteEJustificativa) {
    banco.Executa("UPDATE ATEND_PARAMETRO SET LOGIN_ATENDENTE = 'S', JUSTIFICAR_SENHA = 'S'");
    banco.InsereSenha(1, "CA", 1, 0);
    auto janela = Abre();
    janela->TmrAtualiza->stop();
    std::optional<QString> resposta;
    QStringList opcoesVistas;
    janela->Pergunta = [&](const QString&, const QString&, const QStringList& opcoes, bool) {
        opcoesVistas = opcoes;
        return resposta;
    };
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlLogin);
    EXPECT_FALSE(janela->BtnSair->isVisible());
    Foto(*janela, "terminal-login.png");
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(Status(1), "A:0");
    EXPECT_EQ(janela->LblMensagem->text(), "Entre com seu login antes de atender.");

    QTest::keyClicks(janela->EdtLogin, "maria");
    QTest::keyClicks(janela->EdtSenha, "joao-demo");
    QTest::keyClick(janela->EdtSenha, Qt::Key_Return);
    EXPECT_EQ(janela->LblMensagem->text(), "Login ou senha incorretos.");
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlLogin);
    EXPECT_TRUE(janela->EdtSenha->text().isEmpty());
    QTest::keyClicks(janela->EdtSenha, "maria-demo");
    QTest::mouseClick(janela->BtnEntrar, Qt::LeftButton);
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlAtendimento);
    EXPECT_EQ(janela->LblUsuario->text(), "Maria Atendente");
    EXPECT_TRUE(janela->BtnSair->isVisible());

    QTest::keyClick(janela.get(), Qt::Key_F2);
    QTest::keyClick(janela.get(), Qt::Key_F3);
    EXPECT_EQ(banco.Valor("SELECT STATUS || ':' || ID_COLABORADOR FROM ATEND_SENHA WHERE ID_ATEND_SENHA = 1"),
              "E:9001");
    Foto(*janela, "terminal-atendente.png");
    QTest::keyClick(janela.get(), Qt::Key_F4); // cancelled: nothing ends
    EXPECT_EQ(Status(1), "E:1");
    EXPECT_EQ(opcoesVistas.value(3), QString::fromUtf8("4 - Cliente não atendeu à chamada"));
    resposta = QString::fromUtf8("3 - Cliente desistiu");
    QTest::keyClick(janela.get(), Qt::Key_F4);
    EXPECT_EQ(banco.Valor("SELECT STATUS || ':' || ID_COLABORADOR || ':' || ID_ATEND_JUST FROM ATEND_SENHA "
                          "WHERE ID_ATEND_SENHA = 1"),
              "F:9001:3");

    QTest::mouseClick(janela->BtnSair, Qt::LeftButton);
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->PnlLogin);
    EXPECT_FALSE(janela->BtnSair->isVisible());
    EXPECT_FALSE(terminal->Usuario().has_value());
    EXPECT_TRUE(mensagens.mensagens.empty());
}

// The header names the counter as the display does; Alt+F4 and Ctrl+Q close the window like any
// other, also without a window manager to handle them.
TEST_F(Janela, NomeDoPainelEFechamentoPeloTeclado) {
    banco.Executa(
        QString::fromUtf8("UPDATE ATEND_TERMINAL SET NOME_EXIBICAO = 'Guichê 9' WHERE MAC_ADDRESS = '") +
        kTerminal1 + "'");
    for (const QKeySequence& tecla :
         {QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
        SCOPED_TRACE(tecla.toString().toStdString());
        auto janela = Abre();
        EXPECT_TRUE(janela->LblTerminal->text().startsWith(QString::fromUtf8("Guichê 9 · modo TD")))
            << janela->LblTerminal->text().toStdString();
        EXPECT_TRUE(janela->windowTitle().endsWith(QString::fromUtf8("Guichê 9")));
        QTest::keySequence(janela.get(), tecla);
        EXPECT_FALSE(janela->isVisible());
    }
}

// The database goes away between two readings and comes back: the window says so, calls nothing
// meanwhile, loses no ticket, and calls again once the server answers.
using JanelaNoServidor = TesteNoServidor;

TEST_F(JanelaNoServidor, ServidorSomeEVolta) {
    direto->Executa("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, DATA_SENHA, STATUS, "
                    "PREFERENCIAL, PRESENCIAL) VALUES (1, 'CA', 1, CURRENT_DATE, 'A', 0, 'S')");
    const auto status = [&] {
        return Valor("SELECT STATUS || ':' || COALESCE(ID_ATEND_TERM, 0) FROM ATEND_SENHA");
    };
    ProxyTcp proxy(3050);
    TProgramaDados dados(PelaPonte(proxy), QStringLiteral("TERMINAL QIR"));
    ASSERT_TRUE(dados.Conectado());
    TTerminalAtendimento terminal(kTerminal1);
    TInfoConexao::MacAddress = kTerminal1;
    TJanelaAtendimento janela(terminal);
    janela.TmrAtualiza->stop();
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(Itens(janela.LstFila), QStringList({"CA-1"}));

    proxy.Derruba();
    QTest::keyClick(&janela, Qt::Key_F2);
    EXPECT_TRUE(janela.LblMensagem->text().startsWith(QString::fromUtf8("Sem conexão com o banco de dados")))
        << janela.LblMensagem->text().toStdString();
    EXPECT_FALSE(janela.BtnChamar->isEnabled());
    janela.Atualiza(); // still away: refused now
    EXPECT_TRUE(janela.LblMensagem->text().startsWith(QString::fromUtf8("Sem conexão")));
    EXPECT_EQ(status(), "A:0");
    Foto(janela, "terminal-sem-conexao.png");

    proxy.Religa();
    janela.Atualiza();
    EXPECT_EQ(janela.LblMensagem->text(), QString::fromUtf8("Conexão com o banco de dados restabelecida."));
    EXPECT_TRUE(janela.BtnChamar->isEnabled());
    QTest::keyClick(&janela, Qt::Key_F2);
    EXPECT_EQ(janela.LblSenha->text(), "CA-1");
    EXPECT_EQ(status(), "A:1");
    EXPECT_TRUE(mensagens.mensagens.empty()); // said in the window, no dialog to click away
}

// What another machine does (a kiosk issuing, another terminal calling) reaches the window through
// the database's events well before its own slow reading; with the events cut it reads on its
// timer again.
TEST_F(JanelaNoServidor, AvisosDoBancoAtualizamAFila) {
    TProgramaDados dados(banco.Local(), QStringLiteral("TERMINAL QIR"));
    ASSERT_TRUE(dados.Conectado());
    TTerminalAtendimento terminal(kTerminal1);
    TJanelaAtendimento janela(terminal);
    ProxyTcp proxy(3050);
    TParametrosConexao pelaPonte = DMServer->SQLConnectionServer->Parametros;
    pelaPonte.local = PelaPonte(proxy);
    TNotificacoesFila avisos(pelaPonte);
    avisos.DefineIntervalos(200, 60000);
    janela.OuveAvisos(avisos);
    avisos.Inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.Ouvindo(); }, 5000));
    EXPECT_EQ(janela.TmrAtualiza->interval(), TJanelaAtendimento::kIntervaloComAvisosMs);
    EXPECT_EQ(janela.LblAguardando->text(), "Nenhuma senha aguardando");

    QElapsedTimer relogio;
    relogio.start();
    direto->Executa("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, DATA_SENHA, STATUS, PREFERENCIAL, "
                    "PRESENCIAL) VALUES (1, 'CA', CURRENT_DATE, 'A', 0, 'S')");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Itens(janela.LstFila) == QStringList({"CA-1"}); }, 1000));
    EXPECT_LT(relogio.elapsed(), 1000);
    direto->Consulta("SELECT * FROM SP_CHAMASENHA(1, 2)"); // another terminal takes it
    ASSERT_TRUE(QTest::qWaitFor([&] { return janela.LstFila->count() == 0; }, 1000));

    proxy.Derruba();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avisos.Ouvindo(); }, 3000));
    EXPECT_EQ(janela.TmrAtualiza->interval(), TJanelaAtendimento::kIntervaloAtualizacaoMs);
    EXPECT_TRUE(mensagens.mensagens.empty());
}

// An administrator renames the counter, changes its mode and switches it off while the attendant's
// window is open: the window follows each change from the database's event, without a restart.
TEST_F(JanelaNoServidor, ConfiguracaoDoGuicheChegaSemReiniciar) {
    TProgramaDados dados(banco.Local(), QStringLiteral("TERMINAL QIR"));
    ASSERT_TRUE(dados.Conectado());
    TTerminalAtendimento terminal(kTerminal1);
    TJanelaAtendimento janela(terminal);
    janela.TmrAtualiza->stop(); // only the event can bring the change
    TNotificacoesFila avisos(DMServer->SQLConnectionServer->Parametros);
    janela.OuveAvisos(avisos);
    avisos.Inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.Ouvindo(); }, 5000));
    janela.TmrAtualiza->stop();
    janela.Atualiza();
    ASSERT_TRUE(janela.LblTerminal->text().contains(QString::fromUtf8("modo TD")))
        << janela.LblTerminal->text().toStdString();

    TConfiguracaoEscritorio config(*direto, QStringLiteral("teste"));
    config.AlteraGuiche(1, {{"nome_exibicao", QString::fromUtf8("Mesa 7")}, {"atendimento", "PN"}});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return janela.LblTerminal->text().startsWith(QString::fromUtf8("Mesa 7 · modo PN")); }, 2000))
        << janela.LblTerminal->text().toStdString();
    config.AlteraGuiche(1, {{"situacao", "I"}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !terminal.Registrado(); }, 2000));
}

} // namespace
