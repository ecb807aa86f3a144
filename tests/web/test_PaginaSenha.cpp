// The customer's ticket page on qir-web, on a server copy of the demo office: the link that
// qir-admin prints, the page through a real call, start and finish at a terminal (on the page and
// pushed live), a ticket of another day and one not printed, 404s that say nothing, an address
// walking tokens slowed down, and the live pages' limits.
#include "support/MaquinaTeste.h"
#include "support/Programa.h"
#include "support/ServidorTeste.h"
#include "web/PaginaSenha.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PaginaSenha : public TesteNoServidor {
protected:
    void SetUp() override {
        TesteNoServidor::SetUp();
        if (IsSkipped())
            return;
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        porta = livre.serverPort();
        livre.close();
        // qir-web attaches as an office's web server does: its own user and role.
        maquina = std::make_unique<MaquinaTeste>(banco.Local(), QStringLiteral("web"));
        web.setProcessEnvironment(maquina->Ambiente());
        web.start(QStringLiteral(QIR_WEB_EXE),
                  {"--local", banco.Local(), "--listen", QStringLiteral("127.0.0.1:%1").arg(porta)});
        ASSERT_TRUE(web.waitForStarted());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return web.canReadLine() || web.state() == QProcess::NotRunning; }, 30000));
        ASSERT_TRUE(web.readAllStandardOutput().contains("servindo"))
            << web.readAllStandardError().toStdString();
    }
    void TearDown() override {
        if (web.state() != QProcess::NotRunning) {
            web.terminate();
            web.waitForFinished(10000);
        }
    }

    SaidaPrograma Programa(const char* programa, const QStringList& argumentos) {
        const SaidaPrograma s = ExecutaPrograma(QString::fromLatin1(programa), argumentos);
        EXPECT_EQ(s.codigo, 0) << argumentos.join(u' ').toStdString() << ": " << s.erros.toStdString();
        return s;
    }
    void Terminal(const char* comando) {
        Programa(QIR_TERMINAL_EXE,
                 {"--local", banco.Local(), "--mac", "02-00-00-00-00-01", QString::fromLatin1(comando)});
    }
    // The page of that path: status and text.
    std::pair<int, QString> Pede(const QString& caminho) {
        QNetworkReply* r =
            rede.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(porta).arg(caminho))));
        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        QTimer::singleShot(30000, &laco, &QEventLoop::quit);
        laco.exec();
        const std::pair<int, QString> resposta{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                               QString::fromUtf8(r->readAll())};
        r->deleteLater();
        return resposta;
    }
    // Opens the live page at `caminho` ("/s/TOKEN"), waits for its first message or its close;
    // the code and reason of the close (1000 when it was open and closed here).
    std::pair<int, QString> AoVivo(const QString& caminho) {
        QWebSocket s(QStringLiteral("http://127.0.0.1:%1").arg(porta));
        QSignalSpy chegadas(&s, &QWebSocket::textMessageReceived);
        s.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2/ao-vivo").arg(porta).arg(caminho)));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !chegadas.isEmpty() || s.state() == QAbstractSocket::UnconnectedState; }, 10000));
        // An unknown token's page is closed after the reading that does not find it.
        [[maybe_unused]] const bool fechada =
            QTest::qWaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 2000);
        if (s.state() != QAbstractSocket::UnconnectedState) {
            s.close();
            return {QWebSocketProtocol::CloseCodeNormal, QString()};
        }
        return {s.closeCode(), s.closeReason()};
    }
    QString Link(int chave) {
        return Programa(QIR_ADMIN_EXE, {"ticket-link", banco.Local(), QString::number(chave)})
            .saida.trimmed();
    }
    int UltimaChave() const {
        return Valor(QStringLiteral("SELECT MAX(ID_ATEND_SENHA) FROM ATEND_SENHA")).toInt();
    }

    std::unique_ptr<MaquinaTeste> maquina;
    QProcess web;
    int porta = 0;
    QNetworkAccessManager rede;
};

QString TokenAleatorio() {
    QString t;
    for (int i = 0; i < 4; ++i)
        t += QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return t;
}

TEST_F(PaginaSenha, EstadosDaSenhaPelaChamadaAoFimEAoVivo) {
    Programa(QIR_ADMIN_EXE, {"issue-ticket", banco.Local(), "CA", "normal", "2"});
    const int segunda = UltimaChave();
    const int primeira = segunda - 1;
    const QString link = Link(primeira);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^/s/[0-9a-f]{32}$")).match(link).hasMatch())
        << link.toStdString();
    EXPECT_EQ(
        link.mid(3),
        Valor(QStringLiteral("SELECT TOKEN_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1").arg(primeira)));
    const QString numero =
        Valor(QStringLiteral("SELECT NUMERO_SENHA FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1").arg(primeira));

    // Waiting: the ticket, its service, nothing ahead of the first; one ahead of the second.
    auto [status, pagina] = Pede(link);
    ASSERT_EQ(status, 200) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("CA-") + numero));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Cadastro"), Qt::CaseInsensitive)) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Aguardando")));
    EXPECT_TRUE(
        pagina.contains(QStringLiteral("<p class=\"numero\">0</p><p class=\"rotulo\">senhas à sua frente")));
    EXPECT_TRUE(Pede(Link(segunda))
                    .second.contains(
                        QStringLiteral("<p class=\"numero\">1</p><p class=\"rotulo\">senha à sua frente")));

    // The page follows the ticket live: the call names the counter, then the attendance and its end.
    QNetworkRequest pedido(QUrl(QStringLiteral("ws://127.0.0.1:%1%2/ao-vivo").arg(porta).arg(link)));
    pedido.setRawHeader("Origin", QStringLiteral("http://127.0.0.1:%1").arg(porta).toLatin1());
    QWebSocket aoVivo;
    QStringList recebidas;
    QObject::connect(&aoVivo, &QWebSocket::textMessageReceived, [&](const QString& m) { recebidas << m; });
    aoVivo.open(pedido);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recebidas.isEmpty(); }, 15000));
    EXPECT_TRUE(recebidas.last().contains(QLatin1String("\"estado\":\"aguardando\"")))
        << recebidas.last().toStdString();
    const QString guiche = Valor(QStringLiteral("SELECT NOME FROM SP_NOME_TERMINAL(1)")).trimmed();
    const struct {
        const char* comando;
        const char* estado;
        QString texto;
    } passos[] = {
        {"call", "chamada", QStringLiteral("Dirija-se ao ") + guiche},
        {"start", "atendimento", QStringLiteral("Em atendimento no ") + guiche},
        {"finish", "finalizada", QStringLiteral("Atendimento finalizado")},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.comando);
        Terminal(p.comando);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return recebidas.last().contains(
                    QStringLiteral("\"estado\":\"%1\"").arg(QLatin1String(p.estado)));
            },
            10000))
            << recebidas.last().toStdString();
        EXPECT_TRUE(recebidas.last().contains(p.texto)) << recebidas.last().toStdString();
        EXPECT_TRUE(Pede(link).second.contains(p.texto));
    }
    // Another ticket's page says nothing of this one.
    EXPECT_FALSE(Pede(Link(segunda)).second.contains(QStringLiteral("CA-") + numero + u'<'));

    // A ticket of another day is no longer valid; one that never printed, or that a supervisor
    // cancelled, or that ended otherwise, says so.
    direto->Executa(
        QStringLiteral(
            "UPDATE ATEND_SENHA SET DATA_SENHA = DATEADD(-1 DAY TO DATA_SENHA) WHERE ID_ATEND_SENHA = ?"),
        {primeira});
    std::tie(status, pagina) = Pede(link);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(pagina.contains(QStringLiteral("não é mais válida"))) << pagina.toStdString();
    direto->Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = 'I' WHERE ID_ATEND_SENHA = ?"),
                    {segunda});
    EXPECT_TRUE(Pede(Link(segunda)).second.contains(QStringLiteral("não foi impressa")));
    for (const auto& [letra, texto] :
         {std::pair{"X", "foi cancelada"}, std::pair{"N", "não houve comparecimento"},
          std::pair{"Z", "foi encerrada"}}) {
        direto->Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = ? WHERE ID_ATEND_SENHA = ?"),
                        {QString::fromLatin1(letra), segunda});
        const QString texto2 = Pede(Link(segunda)).second;
        EXPECT_TRUE(texto2.contains(QString::fromUtf8(texto))) << texto2.toStdString();
        EXPECT_FALSE(texto2.contains(QStringLiteral("à sua frente")));
    }
}

// The estimate promises only what the counters will keep: the sole counter of a service paused (or
// never at work today) gives no time; back from its pause it counts again. The ratio is counted as
// the calling procedure counts it, switched-off types included, so the preferential ticket that
// the next call takes is told it has nobody ahead.
TEST_F(PaginaSenha, EsperaSoDeGuichesQueAtendem) {
    const QString nenhum = QStringLiteral("Nenhum guichê está atendendo este serviço agora");
    Programa(QIR_ADMIN_EXE, {"issue-ticket", banco.Local(), "CA", "normal", "2"});
    const QString link = Link(UltimaChave());
    EXPECT_TRUE(Pede(link).second.contains(nenhum)); // no counter did anything today
    Terminal("call");
    Terminal("start");
    Terminal("finish");
    EXPECT_FALSE(Pede(link).second.contains(nenhum));
    Terminal("pause");
    EXPECT_TRUE(Pede(link).second.contains(nenhum));
    Terminal("resume");
    const QString voltou = Pede(link).second;
    EXPECT_FALSE(voltou.contains(nenhum)) << voltou.toStdString();
    EXPECT_TRUE(voltou.contains(QStringLiteral("calculando…"))); // one finished ticket is no history yet

    direto->Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = 'X' WHERE STATUS = 'A'"));
    direto->Executa(QStringLiteral("UPDATE ATEND_TIPO SET CONTADOR_ATENDIMENTO = IIF(SIGLA = 'CA', 1, "
                                   "IIF(SIGLA = 'SV', 2, 0))"));
    ASSERT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM ATEND_TIPO WHERE SIGLA = 'SV'")), QStringLiteral("I"));
    Programa(QIR_ADMIN_EXE, {"issue-ticket", banco.Local(), "CA", "normal", "1"});
    Programa(QIR_ADMIN_EXE, {"issue-ticket", banco.Local(), "CA", "preferential", "1"});
    const int preferencial = UltimaChave();
    EXPECT_TRUE(Pede(Link(preferencial))
                    .second.contains(
                        QStringLiteral("<p class=\"numero\">0</p><p class=\"rotulo\">senhas à sua frente")));
    Terminal("call");
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID_ATEND_TERM FROM ATEND_SENHA WHERE ID_ATEND_SENHA = %1")
                        .arg(preferencial)),
              QStringLiteral("1"));
}

// The key, a random token, a malformed one: 404 with nothing but "Não encontrado". Unknown tokens
// asked on either path, the page's or its live socket's, count the same: five within a minute make
// the address wait (429, and a log line) for any other unknown token, never for a ticket it holds.
TEST_F(PaginaSenha, DesconhecidasDao404EUmEnderecoQueVarreTokensEspera) {
    Programa(QIR_ADMIN_EXE, {"issue-ticket", banco.Local(), "IN", "preferential", "1"});
    const int chave = UltimaChave();
    const QString link = Link(chave);
    ASSERT_EQ(Pede(link).first, 200);
    for (const QString& caminho :
         {QStringLiteral("/s/%1").arg(chave), QStringLiteral("/s/") + TokenAleatorio(),
          QStringLiteral("/s/") + link.mid(3).toUpper()}) {
        const auto [status, texto] = Pede(caminho);
        EXPECT_EQ(status, 404) << caminho.toStdString();
        EXPECT_EQ(texto, QStringLiteral("Não encontrado\n")) << caminho.toStdString();
    }
    for (int i = 0; i < 2; ++i) {
        const auto [codigo, motivo] = AoVivo(QStringLiteral("/s/") + TokenAleatorio());
        EXPECT_EQ(codigo, QWebSocketProtocol::CloseCodePolicyViolated);
    }
    EXPECT_EQ(Pede(QStringLiteral("/s/") + TokenAleatorio()).first, 429);
    EXPECT_EQ(Pede(link).first, 200);
    EXPECT_EQ(AoVivo(link).first, QWebSocketProtocol::CloseCodeNormal); // still open: closed by us
}

// One ticket's link holds a few live pages, never every slot: past them a page is refused with a
// code its script retries on, and the others stay. Pages send nothing: one that sends anything,
// or a frame past the small limit, is closed.
TEST_F(PaginaSenha, UmLinkNaoTomaAsVagasEQuemEnviaEFechado) {
    Programa(QIR_ADMIN_EXE, {"issue-ticket", banco.Local(), "CA", "normal", "1"});
    const QString url = QStringLiteral("ws://127.0.0.1:%1%2/ao-vivo").arg(porta).arg(Link(UltimaChave()));
    std::vector<std::unique_ptr<QWebSocket>> abertas;
    auto abre = [&] {
        auto s = std::make_unique<QWebSocket>(QStringLiteral("http://127.0.0.1:%1").arg(porta));
        QSignalSpy chegadas(s.get(), &QWebSocket::textMessageReceived);
        s->open(QUrl(url));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !chegadas.isEmpty() || s->closeCode() != 1000 ||
                       s->state() == QAbstractSocket::UnconnectedState;
            },
            10000));
        [[maybe_unused]] const bool fechada =
            QTest::qWaitFor([&] { return s->state() == QAbstractSocket::UnconnectedState; }, 300);
        abertas.push_back(std::move(s));
    };
    const int vagas = TPaginasSenha::kPaginasPorToken;
    for (int i = 0; i <= vagas; ++i)
        abre();
    for (int i = 0; i < vagas; ++i)
        EXPECT_EQ(abertas[i]->state(), QAbstractSocket::ConnectedState) << i;
    EXPECT_EQ(abertas[vagas]->closeCode(), TPaginasSenha::kCodigoCheio);
    EXPECT_EQ(abertas[vagas]->closeReason(), QStringLiteral("cheio"));

    abertas[0]->sendTextMessage(QStringLiteral("oi"));
    abertas[1]->sendBinaryMessage(QByteArray(4096, 'x'));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return abertas[i]->state() == QAbstractSocket::UnconnectedState; }, 5000))
            << i;
    EXPECT_EQ(abertas[0]->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(abertas[1]->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    for (int i = 2; i < vagas; ++i)
        EXPECT_EQ(abertas[i]->state(), QAbstractSocket::ConnectedState) << i;
    abre(); // a slot freed
    EXPECT_EQ(abertas.back()->state(), QAbstractSocket::ConnectedState);
}

} // namespace
