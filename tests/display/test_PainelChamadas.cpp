// The call display on a server copy of the demo office, with the calls made as an attendant makes
// them (qir-terminal) and the window on the offscreen platform: a call reaches the screen through
// the database's events, and on the slow reading when the events are cut; the history's order and
// the waiting count; a restart rebuilds the screen from the call log; a recall is logged and leaves
// the queue alone; a second display (qir-painel, its announcements kept as WAV files) sees and says
// the same calls. Demo terminals: 1 "Guichê 1" (02-00-00-00-00-01, CA IN AP), 2 "Guichê 2"
// (02-00-00-00-00-02, PG ND, preferential first).
#include "data/ConexaoSQL.h"
#include "data/ufrmDMServer.h"
#include "display/ConfiguracaoPainel.h"
#include "display/FilaAnuncios.h"
#include "display/JanelaPainel.h"
#include "display/PainelChamadas.h"
#include "environment/ConfiguracaoEscritorio.h"
#include "environment/ProgramaDados.h"
#include "support/Programa.h"
#include "support/ProxyTcp.h"
#include "support/ServidorTeste.h"
#include "support/TelaVirtual.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kGuiche1 = QStringLiteral("02-00-00-00-00-01");
const QString kGuiche2 = QStringLiteral("02-00-00-00-00-02");

// One display: its work, its window and (when asked) its announcements kept as files.
struct Painel {
    Painel(const TParametrosConexao& dados, const TParametrosConexao& eventos, const QString& pastaSom)
        : anuncios(pastaSom.isEmpty()
                       ? nullptr
                       : std::make_unique<TFilaAnuncios>(
                             std::make_unique<TSaidaArquivos>(pastaSom),
                             TSinteseVoz(QStringLiteral("pt-br"), TConfiguracaoPainel::kVelocidadePadrao))),
          trabalho(dados, eventos, anuncios.get()) {
        trabalho.Avisos().DefineIntervalos(200, 60000);
        janela.Acompanha(trabalho);
        janela.resize(1280, 720);
        janela.show();
    }
    // Started, read once and listening to the database.
    void Inicia() {
        QSignalSpy lido(&trabalho, &TPainelChamadas::Lido);
        trabalho.Inicia();
        ASSERT_TRUE(lido.wait(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return trabalho.Avisos().Ouvindo(); }, 10000));
    }
    QStringList Historico() const {
        QStringList linhas;
        for (int i = 0; i < TPainelChamadas::kHistorico; ++i)
            if (!janela.LblHistoricoSenha[i]->text().isEmpty())
                linhas << janela.LblHistoricoSenha[i]->text() + u' ' + janela.LblHistoricoTerminal[i]->text();
        return linhas;
    }
    QString Atual() const { return janela.LblSenha->text() + u' ' + janela.LblTerminal->text(); }

    std::unique_ptr<TFilaAnuncios> anuncios;
    TPainelChamadas trabalho;
    TJanelaPainel janela;
};

// The lines of a folder's anuncios.txt: the text of each announcement.
QStringList Anunciados(const QString& pasta) {
    QFile lista(QDir(pasta).filePath(QStringLiteral("anuncios.txt")));
    if (!lista.open(QIODevice::ReadOnly))
        return {};
    QStringList textos;
    for (const QString& linha : QString::fromUtf8(lista.readAll()).split(u'\n', Qt::SkipEmptyParts))
        textos << linha.section(u'\t', 2);
    return textos;
}

class PainelNoServidor : public TesteNoServidor {
protected:
    void SetUp() override {
        TesteNoServidor::SetUp();
        if (IsSkipped())
            return;
        dados = std::make_unique<TProgramaDados>(banco.Local(), QStringLiteral("PAINEL QIR"));
        ASSERT_TRUE(dados->Conectado());
    }
    const TParametrosConexao& Parametros() const { return DMServer->SQLConnectionServer->Parametros; }

    void InsereSenha(int id, const char* sigla, int numero, int preferencial) const {
        direto->Executa(QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                                       "DATA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL) VALUES (%1, '%2', %3, "
                                       "CURRENT_DATE, 'A', %4, 'S')")
                            .arg(id)
                            .arg(QString::fromLatin1(sigla))
                            .arg(numero)
                            .arg(preferencial));
    }
    // qir-terminal's command at a demo terminal; returns its output's first line.
    QString Terminal(const QString& mac, const QString& comando) const {
        const SaidaPrograma s = ExecutaPrograma(QStringLiteral(QIR_TERMINAL_EXE),
                                                {"--local", banco.Local(), "--mac", mac, comando});
        EXPECT_EQ(s.codigo, 0) << comando.toStdString() << ": " << s.erros.toStdString();
        return s.Linhas().value(0);
    }
    int Aguardando() const {
        return Valor("SELECT COUNT(*) FROM ATEND_SENHA WHERE STATUS = 'A' AND ID_ATEND_TERM IS NULL").toInt();
    }

    // qir-painel copied into `pasta` with its KORVA_CLIENTE.INI on this test's database and the
    // [PAINEL] line given, started with `argumentos` and these environment variables.
    void IniciaPainel(QProcess& painel, const QString& pastaPrograma, const QString& linhaPainel,
                      const QStringList& argumentos, const QList<QPair<QString, QString>>& variaveis) const {
        const QString programa = QDir(pastaPrograma).filePath("qir-painel");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QIR_PAINEL_EXE), programa));
        QFile ini(QDir(pastaPrograma).filePath("KORVA_CLIENTE.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GERAL]\nLOG_ATIVO=S\n\n[CLIENTE]\nSERVIDOR=%1\nBANCO=%2\n\n[PAINEL]\n%3\n")
                      .arg(banco.Local().section(u':', 0, 0), banco.Arquivo(), linhaPainel)
                      .toUtf8());
        ini.close();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("TMPDIR", pastaPrograma); // its one-per-screen lock, apart from other runs
        for (const auto& [nome, valor] : variaveis)
            ambiente.insert(nome, valor);
        painel.setProcessEnvironment(ambiente);
        painel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        painel.start(programa, argumentos);
        ASSERT_TRUE(painel.waitForStarted());
    }
    static void Encerra(QProcess& painel) {
        if (painel.state() != QProcess::NotRunning) {
            painel.kill();
            painel.waitForFinished();
        }
    }

    std::unique_ptr<TProgramaDados> dados;
};

// With ESPERA=S the display adds a line per active service: its waiting count and the estimated
// wait of a ticket issued now, following the queue; without it, no such line.
TEST_F(PainelNoServidor, EsperaPorServicoSoComEsperaS) {
    InsereSenha(1, "CA", 1, 0);
    InsereSenha(2, "CA", 2, 1);
    InsereSenha(3, "PG", 1, 0);
    Painel semEspera(Parametros(), Parametros(), QString());
    ASSERT_NO_FATAL_FAILURE(semEspera.Inicia());
    EXPECT_FALSE(semEspera.janela.LblEspera->isVisible());

    Painel painel(Parametros(), Parametros(), QString());
    painel.trabalho.DefineEspera(true);
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());
    EXPECT_TRUE(painel.janela.LblEspera->isVisible());
    const QStringList linhas = painel.janela.LblEspera->text().split(u'\n');
    const QStringList servicos = Valor("SELECT LIST(TRIM(TITULO), '|') FROM (SELECT TITULO FROM ATEND_TIPO WHERE "
                                       "SITUACAO = 'A' ORDER BY SIGLA)")
                                     .split(u'|');
    ASSERT_EQ(linhas.size(), servicos.size()) << linhas.join(u'/').toStdString();
    EXPECT_TRUE(linhas.contains(QString::fromUtf8("CADASTRO: 2 · espera calculando…"))) << linhas.join(u'/').toStdString();
    EXPECT_TRUE(linhas.contains(QString::fromUtf8("PAGAMENTOS: 1 · espera calculando…")));
    Terminal(kGuiche1, "call");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return painel.janela.LblEspera->text().contains(QString::fromUtf8("CADASTRO: 1 ·")); }, 10000))
        << painel.janela.LblEspera->text().toStdString();
}

// A service renamed or switched off by an administrator changes the waiting lines of a running
// display from the database's event, without its slow reading.
TEST_F(PainelNoServidor, ServicoAlteradoChegaSemReiniciar) {
    InsereSenha(1, "CA", 1, 0);
    Painel painel(Parametros(), Parametros(), QString());
    painel.trabalho.DefineEspera(true);
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());
    ASSERT_TRUE(painel.janela.LblEspera->text().contains("CADASTRO:"))
        << painel.janela.LblEspera->text().toStdString();
    TConfiguracaoEscritorio config(*direto, QStringLiteral("teste"));
    config.AlteraServico(*config.ChaveServicoAtivo("CA"), {{"titulo", "CADASTRO GERAL"}});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return painel.janela.LblEspera->text().contains(QString::fromUtf8("CADASTRO GERAL: 1 ·")); },
        2000))
        << painel.janela.LblEspera->text().toStdString();
    config.AlteraServico(*config.ChaveServicoAtivo("PG"), {{"situacao", "I"}});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !painel.janela.LblEspera->text().contains("PAGAMENTOS"); }, 2000))
        << painel.janela.LblEspera->text().toStdString();
}

// Each call of an attendant is on the screen within a second of the command's end, the calls
// before it below, newest first, each ticket once; the waiting count follows the queue.
TEST_F(PainelNoServidor, ChamadaDoTerminalNaTelaEmUmSegundoComHistoricoEAguardando) {
    InsereSenha(1, "CA", 1, 0);
    InsereSenha(2, "PG", 1, 1);
    InsereSenha(3, "ND", 1, 0);
    InsereSenha(4, "CA", 2, 0);
    InsereSenha(5, "CA", 3, 0);
    Painel painel(Parametros(), Parametros(), QString());
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());
    EXPECT_EQ(painel.janela.LblSenha->text(), QString::fromUtf8("—"));
    EXPECT_EQ(painel.janela.LblAguardando->text(), "5 senhas aguardando");

    const struct {
        QString mac;
        const char* comando;
        const char* atual;
        QStringList historico;
        bool preferencial;
    } passos[] = {
        {kGuiche1, "call", "CA-1 Guichê 1", {}, false},
        {kGuiche2, "call", "PG-1 Guichê 2", {"CA-1 Guichê 1"}, true}, // preferential first there
        {kGuiche1, "finish", nullptr, {}, false},
        {kGuiche1, "call", "CA-2 Guichê 1", {"PG-1 Guichê 2", "CA-1 Guichê 1"}, false},
        {kGuiche2, "finish", nullptr, {}, false},
        {kGuiche2, "call", "ND-1 Guichê 2", {"CA-2 Guichê 1", "PG-1 Guichê 2", "CA-1 Guichê 1"}, false},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.comando + (u' ' + p.mac).toStdString());
        const QString antes = painel.Atual();
        const QString linha = Terminal(p.mac, QString::fromLatin1(p.comando));
        if (!p.atual)
            continue;
        QElapsedTimer relogio;
        relogio.start();
        const QString esperado = QString::fromUtf8(p.atual);
        ASSERT_TRUE(QTest::qWaitFor([&] { return painel.Atual() == esperado; }, 1000))
            << "shown: " << painel.Atual().toStdString() << " (before: " << antes.toStdString()
            << "), called: " << linha.toStdString();
        EXPECT_LT(relogio.elapsed(), 1000);
        EXPECT_TRUE(painel.janela.Piscando());
        EXPECT_EQ(painel.janela.LblPreferencial->isVisible(), p.preferencial);
        EXPECT_EQ(painel.Historico(), p.historico);
        const int aguardando = Aguardando();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return painel.janela.LblAguardando->text().startsWith(QString::number(aguardando) + u' ');
            },
            1000))
            << painel.janela.LblAguardando->text().toStdString() << " / " << aguardando;
    }
    EXPECT_EQ(painel.janela.LblAguardando->text(), "1 senha aguardando");
}

// The events' route is cut: the display says nothing on the screen (the data still reads), reads
// on its timer, and a call shows within that bound.
TEST_F(PainelNoServidor, SemEventosAChamadaChegaNaConsultaPeriodica) {
    InsereSenha(1, "CA", 1, 0);
    InsereSenha(2, "CA", 2, 0);
    ProxyTcp ponte(3050);
    TParametrosConexao eventos = Parametros();
    eventos.local = PelaPonte(ponte);
    Painel painel(Parametros(), eventos, QString());
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());
    EXPECT_EQ(painel.trabalho.TmrConsulta->interval(), TPainelChamadas::kConsultaComAvisosMs);

    ponte.Derruba();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painel.trabalho.Avisos().Ouvindo(); }, 5000));
    EXPECT_EQ(painel.trabalho.TmrConsulta->interval(), TPainelChamadas::kConsultaSemAvisosMs);
    EXPECT_TRUE(painel.trabalho.TmrConsulta->isActive());
    Terminal(kGuiche1, "call");
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel.Atual() == QString::fromUtf8("CA-1 Guichê 1"); },
                                TPainelChamadas::kConsultaSemAvisosMs + 2000));
    EXPECT_LE(relogio.elapsed(), TPainelChamadas::kConsultaSemAvisosMs + 1000);
    EXPECT_EQ(painel.janela.LblAguardando->text(), "1 senha aguardando");
    EXPECT_FALSE(painel.janela.LblAviso->isVisible()); // the data is read: nothing wrong to tell the room
}

// The server goes away: the screen stays as it was with the notice in the corner; when the server
// is back the display reads again by itself, drops the notice and shows the calls made meanwhile.
TEST_F(PainelNoServidor, BancoInacessivelMantemATelaEVoltaSozinho) {
    InsereSenha(1, "CA", 1, 0);
    InsereSenha(2, "CA", 2, 0);
    ProxyTcp ponte(3050);
    TParametrosConexao pelaPonte = Parametros();
    pelaPonte.local = PelaPonte(ponte);
    Painel painel(pelaPonte, pelaPonte, QString());
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());
    Terminal(kGuiche1, "call");
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel.Atual() == QString::fromUtf8("CA-1 Guichê 1"); }, 2000));

    ponte.Derruba();
    painel.trabalho.Atualiza();
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel.janela.LblAviso->isVisible(); }, 5000));
    EXPECT_TRUE(
        painel.janela.LblAviso->text().startsWith(QString::fromUtf8("Sem conexão com o banco de dados")))
        << painel.janela.LblAviso->text().toStdString();
    EXPECT_EQ(painel.Atual(), QString::fromUtf8("CA-1 Guichê 1"));
    // The count is not known while the server is away: none is claimed.
    EXPECT_TRUE(painel.janela.LblAguardando->text().isEmpty()) << painel.janela.LblAguardando->text().toStdString();

    Terminal(kGuiche1, "finish");
    Terminal(kGuiche1, "call"); // while the display cannot see the server
    ponte.Religa();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painel.janela.LblAviso->isVisible(); },
                                TPainelChamadas::kConsultaSemAvisosMs + 3000));
    EXPECT_EQ(painel.Atual(), QString::fromUtf8("CA-2 Guichê 1"));
    EXPECT_EQ(painel.Historico(), QStringList({QString::fromUtf8("CA-1 Guichê 1")}));
    EXPECT_EQ(painel.janela.LblAguardando->text(), "Nenhuma senha aguardando");
}

// A display started again shows the last calls from the log as they were, and says none of them
// again; the call after that is announced.
TEST_F(PainelNoServidor, ReinicioRefazAsUltimasChamadasDoLogSemAnunciar) {
    for (int i = 1; i <= 4; ++i)
        InsereSenha(i, "CA", i, 0);
    QTemporaryDir som;
    QString atual;
    QStringList historico;
    {
        Painel painel(Parametros(), Parametros(), som.path());
        ASSERT_NO_FATAL_FAILURE(painel.Inicia());
        for (int i = 1; i <= 3; ++i) {
            Terminal(kGuiche1, "call");
            Terminal(kGuiche1, "finish");
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return painel.Atual() == QString::fromUtf8("CA-3 Guichê 1"); }, 2000));
        ASSERT_TRUE(painel.anuncios->EsperaSilencio(30000));
        atual = painel.Atual();
        historico = painel.Historico();
    }
    EXPECT_EQ(historico,
              QStringList({QString::fromUtf8("CA-2 Guichê 1"), QString::fromUtf8("CA-1 Guichê 1")}));
    EXPECT_EQ(Anunciados(som.path()), QStringList({QString::fromUtf8("Senha C A 1, Guichê 1"),
                                                   QString::fromUtf8("Senha C A 2, Guichê 1"),
                                                   QString::fromUtf8("Senha C A 3, Guichê 1")}));

    Painel outra(Parametros(), Parametros(), som.path());
    ASSERT_NO_FATAL_FAILURE(outra.Inicia());
    EXPECT_EQ(outra.Atual(), atual);
    EXPECT_EQ(outra.Historico(), historico);
    EXPECT_FALSE(outra.janela.Piscando());
    Terminal(kGuiche1, "call");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outra.Atual() == QString::fromUtf8("CA-4 Guichê 1"); }, 2000));
    ASSERT_TRUE(outra.anuncios->EsperaSilencio(30000));
    EXPECT_EQ(Anunciados(som.path()).size(), 4);
    EXPECT_EQ(Anunciados(som.path()).value(3), QString::fromUtf8("Senha C A 4, Guichê 1"));
}

// "Chamar novamente" logs a recall, is shown and said again, and changes nothing in the queue.
TEST_F(PainelNoServidor, RechamadaRegistradaSemMexerNaFila) {
    InsereSenha(1, "CA", 1, 0);
    InsereSenha(2, "CA", 2, 0);
    QTemporaryDir som;
    Painel painel(Parametros(), Parametros(), som.path());
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());
    Terminal(kGuiche1, "call");
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel.Atual() == QString::fromUtf8("CA-1 Guichê 1"); }, 2000));
    const QString fila =
        Valor("SELECT LIST(ID_ATEND_SENHA || STATUS || COALESCE(ID_ATEND_TERM, 0), ' ') FROM "
              "(SELECT * FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA)");
    EXPECT_EQ(fila, "1A1 2A0");

    EXPECT_EQ(Terminal(kGuiche1, "recall"), "1 CA-1");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return painel.janela.LblRotulo->text() == QString::fromUtf8("SENHA CHAMADA NOVAMENTE"); },
        1000));
    EXPECT_EQ(painel.Atual(), QString::fromUtf8("CA-1 Guichê 1"));
    EXPECT_TRUE(painel.Historico().isEmpty()); // the ticket once, not twice
    EXPECT_EQ(painel.janela.LblAguardando->text(), "1 senha aguardando");
    ASSERT_TRUE(painel.anuncios->EsperaSilencio(30000));
    EXPECT_EQ(Anunciados(som.path()), QStringList(2, QString::fromUtf8("Senha C A 1, Guichê 1")));
    EXPECT_EQ(Valor("SELECT LIST(TIPO || ID_ATEND_SENHA || ID_ATEND_TERM || NOME_TERMINAL, ' ') FROM "
                    "(SELECT * FROM ATEND_CHAMADA ORDER BY ID_ATEND_CHAMADA)"),
              QString::fromUtf8("C11Guichê 1 R11Guichê 1"));
    EXPECT_EQ(Valor("SELECT LIST(ID_ATEND_SENHA || STATUS || COALESCE(ID_ATEND_TERM, 0), ' ') FROM "
                    "(SELECT * FROM ATEND_SENHA ORDER BY ID_ATEND_SENHA)"),
              fila);
}

// qir-painel itself, beside a display of this process: three calls within a second reach both, and
// the program says all three, whole and in order, into its folder of WAV files.
TEST_F(PainelNoServidor, DoisPaineisVeemAsMesmasChamadas) {
    InsereSenha(1, "CA", 1, 0);
    InsereSenha(2, "PG", 1, 1);
    InsereSenha(3, "CA", 2, 0);
    QTemporaryDir pastaPrograma;
    const QString som = QDir(pastaPrograma.path()).filePath("som");
    QProcess outro;
    ASSERT_NO_FATAL_FAILURE(IniciaPainel(outro, pastaPrograma.path(), "PASTA_SOM=" + som,
                                         {"--janela", "1280x720"}, {{"QT_QPA_PLATFORM", "offscreen"}}));
    const auto fim = qScopeGuard([&] { Encerra(outro); });
    const QString log = QDir(pastaPrograma.path()).filePath("LOG");
    const auto outroOuvindo = [&] {
        for (const QString& arquivo : QDir(log).entryList(QDir::Files)) {
            QFile f(QDir(log).filePath(arquivo));
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Avisos do banco de dados ativos"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(outroOuvindo, 15000)) << "qir-painel did not start listening";
    Painel painel(Parametros(), Parametros(), QString());
    ASSERT_NO_FATAL_FAILURE(painel.Inicia());

    QElapsedTimer relogio;
    relogio.start();
    for (const char* chamada : {"SP_CHAMASENHA(1, 1)", "SP_CHAMASENHA(2, 2)", "SP_CHAMASENHA(3, 2)"})
        ASSERT_FALSE(direto->Consulta(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(chamada)).Eof());
    EXPECT_LT(relogio.elapsed(), 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel.Atual() == QString::fromUtf8("CA-2 Guichê 2"); }, 2000));
    EXPECT_EQ(painel.Historico(),
              QStringList({QString::fromUtf8("PG-1 Guichê 2"), QString::fromUtf8("CA-1 Guichê 1")}));

    const QStringList esperados = {QString::fromUtf8("Senha C A 1, Guichê 1"),
                                   QString::fromUtf8("Senha preferencial P G 1, Guichê 2"),
                                   QString::fromUtf8("Senha C A 2, Guichê 2")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return Anunciados(som).size() >= 3; }, 30000))
        << Anunciados(som).join(u'|').toStdString();
    EXPECT_EQ(Anunciados(som), esperados);
    // Each file holds the chime and the whole sentence: longer than the chime by a spoken second.
    const TAudio campainha = Campainha(TSinteseVoz::Taxa());
    for (const QString& wav : QDir(som).entryList({"*.wav"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(wav.toStdString());
        const qint64 amostras = (QFileInfo(QDir(som).filePath(wav)).size() - 44) / 2;
        EXPECT_GT(amostras, static_cast<qint64>(campainha.amostras.size()) + TSinteseVoz::Taxa());
    }
    EXPECT_EQ(outro.state(), QProcess::Running);
    // A service manager's stop ends it, at once and cleanly.
    outro.terminate();
    ASSERT_TRUE(outro.waitForFinished(5000));
    EXPECT_EQ(outro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(outro.exitCode(), 0);
}

// A waiting room's TV often runs a bare X server, without a window manager to act on a request
// for full screen: the display takes the whole screen itself.
TEST_F(PainelNoServidor, TelaCheiaSemGerenciadorDeJanelas) {
    TelaVirtual tela(QStringLiteral("1920x1080"));
    ASSERT_FALSE(tela.Display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir pastaPrograma;
    QProcess painel;
    ASSERT_NO_FATAL_FAILURE(IniciaPainel(painel, pastaPrograma.path(), "SOM=N", {},
                                         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", tela.Display()}}));
    const auto fim = qScopeGuard([&] { Encerra(painel); });
    const auto linhaDaJanela = [&] {
        for (const QString& linha : tela.Janelas().split(u'\n'))
            if (linha.contains(QString::fromUtf8("\"KORVA QIR - Painel de Chamadas\"")))
                return linha;
        return QString();
    };
    // The window as the X server has it: its size and place on the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return linhaDaJanela().contains("1920x1080+0+0"); }, 15000))
        << tela.Janelas().toStdString();
    painel.terminate();
    ASSERT_TRUE(painel.waitForFinished(5000));
    EXPECT_EQ(painel.exitCode(), 0);
}

} // namespace
