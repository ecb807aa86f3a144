/*
 * Runs qir-web as a child process against the fixture's database and talks to it over HTTP or
 * HTTPS on a free loopback port. SetUp creates the supervisor "gerente" with a known password,
 * reads the company name and builds the machine whose environment the process inherits. IniciaWeb
 * must run before Pede or EntraJuntos, because it sets porta. A session cookie stored by
 * EntraComoGerente goes with every later Pede. Senha and DiaCalculadoAMao write tickets with fixed
 * times through direto, so reported durations can be checked by hand, and Celulas pulls a row's
 * cells out of the returned HTML.
 */
#pragma once

// qir-web started as a program on a server copy of the demo office and asked over loopback: the
// fixture of the server's tests, with its helpers.
#include "platform/Excecoes.h"
#include "support/MaquinaTeste.h"
#include "support/Programa.h"
#include "support/ProxyTcp.h"
#include "support/ServidorTeste.h"
#include "support/TextoArquivo.h"
#include "web/SessoesWeb.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>

namespace teste_web {

// SetUp sets this password and EntraComoGerente logs in with it, so the two must stay the same.
inline const QString kSenhaGerente = QStringLiteral("senha-do-gerente-1");
// Every ticket and call that Senha writes falls on this date.
inline const QString kDia = QStringLiteral("2026-03-10");

// A header missing from the reply leaves its field empty; status stays 0 when no HTTP status
// arrived, as after a timeout.
struct Resposta {
    int status = 0;
    QByteArray corpo;
    QByteArray localizacao;
    // This holds the whole header, attributes included; EntraComoGerente keeps only the
    // "name=value" part before the first ';'.
    QByteArray cookie; // Set-Cookie
    QByteArray tipo;
    QByteArray hsts;
    QString Texto() const { return QString::fromUtf8(corpo); }
};

// Port 0 lets the system choose a free port; it is released when s goes out of scope, so qir-web
// can bind it.
inline int PortaLivre() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The cells of the table row whose heading is `rotulo`.
inline QStringList Celulas(const QString& html, const QString& rotulo) {
    // The label is HTML-escaped and then regex-escaped, because the page prints it escaped; the
    // heading may be wrapped in a link. The lazy match ends at the first </tr>, and only the first
    // matching row is used. Example: "<tr><th scope="row">Total</th><td>3</td><td>5</td></tr>"
    // with rotulo "Total" gives ["3", "5"].
    const QRegularExpression linha(
        QStringLiteral("<tr[^>]*><th scope=\"row\">(?:<a [^>]*>)?%1(?:</a>)?</th>(.*?)</tr>")
            .arg(QRegularExpression::escape(rotulo.toHtmlEscaped())));
    const auto m = linha.match(html);
    QStringList celulas;
    if (!m.hasMatch())
        return celulas;
    // '.' does not match newlines here, so a row or cell split across lines is not found; cell
    // contents come back raw, with any markup.
    const QRegularExpression celula(QStringLiteral("<td[^>]*>(.*?)</td>"));
    for (auto it = celula.globalMatch(m.captured(1)); it.hasNext();)
        celulas << it.next().captured(1);
    return celulas;
}

class ServidorWeb : public TesteNoServidor {
protected:
    void SetUp() override {
        TesteNoServidor::SetUp();
        // A skipped test stops here, with maquina left null.
        if (IsSkipped())
            return;
        Admin({"user", banco.Local(), "gerente", "Gerente do Escritório", "--supervisor"});
        DefineSenha("gerente", kSenhaGerente);
        empresa = Valor("SELECT FIRST 1 FANTASIA FROM EMPRESA ORDER BY ID_EMPRESA").trimmed();
        maquina = std::make_unique<MaquinaTeste>(banco.Local(), QStringLiteral("web"));
    }
    void TearDown() override {
        // The process is asked to stop and given up to ten seconds to exit.
        if (web && web->state() != QProcess::NotRunning) {
            web->terminate();
            web->waitForFinished(10000);
        }
    }

    void Admin(const QStringList& argumentos) {
        const SaidaPrograma s = ExecutaAdmin(argumentos);
        // As with any ASSERT in a void helper, a failure ends only this helper; the calling test
        // goes on.
        ASSERT_EQ(s.codigo, 0) << argumentos.join(u' ').toStdString() << ": " << s.erros.toStdString();
    }
    void DefineSenha(const QString& login, const QString& senha, QString local = QString()) {
        QProcess p;
        p.start(QStringLiteral(QIR_ADMIN_EXE),
                {"user-password", local.isEmpty() ? banco.Local() : local, login});
        ASSERT_TRUE(p.waitForStarted());
        // The password goes in on standard input, and the channel is closed so the program sees
        // end of input. An empty local means the fixture's database.
        p.write((senha + u'\n').toUtf8());
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // Starts qir-web on the database at `local`; waits until it listens.
    void IniciaWeb(const QString& local, const QStringList& extras = {}) {
        IniciaWebCom(QStringList{"--local", local} + extras);
    }
    void IniciaWebCom(const QStringList& argumentos) {
        // Each start picks a new port and a new process.
        porta = PortaLivre();
        web = std::make_unique<QProcess>();
        web->setProcessChannelMode(QProcess::SeparateChannels);
        // qir-web attaches as an office's web server does: its own user and role.
        QProcessEnvironment ambiente = maquina->Ambiente();
        // Keys in ambienteWeb override the same keys from the machine's environment.
        ambiente.insert(ambienteWeb);
        web->setProcessEnvironment(ambiente);
        web->start(QStringLiteral(QIR_WEB_EXE),
                   argumentos + QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(porta)});
        ASSERT_TRUE(web->waitForStarted());
        // Waits up to 30 s for the first line of output or for an exit. The extra 300 ms collects
        // the lines that follow it into saidaInicial.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return web->canReadLine() || web->state() == QProcess::NotRunning; }, 30000));
        saidaInicial = QString::fromUtf8(web->readAllStandardOutput());
        ASSERT_TRUE(saidaInicial.contains(QLatin1String("servindo")))
            << saidaInicial.toStdString() << web->readAllStandardError().toStdString();
        QTest::qWait(300);
        saidaInicial += QString::fromUtf8(web->readAllStandardOutput());
    }

    Resposta Pede(const QString& caminho, const QByteArray& formulario = QByteArray(), bool post = false) {
        // caminho must begin with "/", because it is appended straight after the port.
        QNetworkRequest pedido(
            QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(esquema).arg(porta).arg(caminho)));
        if (!confianca.isNull()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // With a certificate set, only that certificate is trusted as the authority.
            tls.setCaCertificates({confianca});
            pedido.setSslConfiguration(tls);
        }
        // Redirects are not followed, so tests see the 303 and its Location.
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!sessao.isEmpty())
            pedido.setRawHeader("Cookie", sessao);
        QNetworkReply* r = nullptr;
        // A non-empty form always posts; post = true with an empty form sends an empty POST.
        if (post || !formulario.isEmpty()) {
            pedido.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            r = rede.post(pedido, formulario);
        } else {
            r = rede.get(pedido);
        }
        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        // After 30 s the loop ends anyway, and whatever arrived by then is read.
        QTimer::singleShot(30000, &laco, &QEventLoop::quit);
        laco.exec();
        Resposta resposta;
        resposta.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        resposta.corpo = r->readAll();
        resposta.localizacao = r->rawHeader("Location");
        resposta.cookie = r->rawHeader("Set-Cookie");
        resposta.tipo = r->rawHeader("Content-Type");
        resposta.hsts = r->rawHeader("Strict-Transport-Security");
        r->deleteLater();
        return resposta;
    }
    struct Tentativa {
        QString login;
        QString senha;
        // The socket binds to this address, so a login can seem to come from another client
        // address.
        QString origem = QStringLiteral("127.0.0.1"); // a loopback address
    };
    // Logins sent at once, each on a connection of its own; their answers' status codes in order.
    std::vector<int> EntraJuntos(const std::vector<Tentativa>& tentativas) {
        // Every request is written before any reply is read, so the server has all of them pending
        // at once.
        std::vector<std::unique_ptr<QTcpSocket>> conexoes;
        for (const auto& [login, senha, origem] : tentativas) {
            const QByteArray corpo =
                "login=" + QUrl::toPercentEncoding(login) + "&senha=" + QUrl::toPercentEncoding(senha);
            auto s = std::make_unique<QTcpSocket>();
            s->bind(QHostAddress(origem));
            s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(porta));
            s->write("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: " +
                     QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
            conexoes.push_back(std::move(s));
        }
        std::vector<int> estados;
        for (auto& s : conexoes) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return s->canReadLine() || s->state() == QAbstractSocket::UnconnectedState; }, 30000));
            // The status comes from the status line, e.g. "HTTP/1.1 429 Too Many Requests" gives
            // 429. A socket closed with no line gives 0.
            estados.push_back(s->readLine().split(' ').value(1).toInt());
        }
        return estados;
    }
    Resposta Entra(const QString& login, const QString& senha) {
        return Pede(QStringLiteral("/login"),
                    "login=" + QUrl::toPercentEncoding(login) + "&senha=" + QUrl::toPercentEncoding(senha),
                    true);
    }
    void EntraComoGerente() {
        const Resposta r = Entra(QStringLiteral("gerente"), kSenhaGerente);
        ASSERT_EQ(r.status, 303) << r.Texto().toStdString();
        // From here on, every Pede sends this cookie.
        sessao = r.cookie.split(';').value(0);
    }

    // A ticket of the hand-computed day: issued, and (when given) called at a terminal, started
    // and finished at those times; times "HH:MM:SS", empty when not reached.
    void Senha(int chave, const char* sigla, int preferencial, const char* emissao, const char* status,
               int terminal = 0, const char* chamada = "", const char* inicio = "", const char* fim = "") {
        // The ticket starts as 'A' and takes the active type of that sigla with the lowest key.
        // Its final status and times are written last, after any call.
        direto->Executa(
            QStringLiteral(
                "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, "
                "HORA_SENHA, "
                "STATUS, PREFERENCIAL, PRESENCIAL) VALUES (?, (SELECT FIRST 1 ID_ATEND_TIPO FROM ATEND_TIPO "
                "WHERE SIGLA = ? AND SITUACAO = 'A' ORDER BY ID_ATEND_TIPO), ?, ?, ?, 'A', ?, 'S')"),
            {chave, sigla, sigla, QDate::fromString(kDia, Qt::ISODate),
             QTime::fromString(QString::fromLatin1(emissao)), preferencial});
        if (terminal != 0) {
            // The call as the terminals make it (the trigger logs it), then moved to its time.
            direto->Executa(
                QStringLiteral("UPDATE ATEND_SENHA SET ID_ATEND_TERM = ? WHERE ID_ATEND_SENHA = ?"),
                {terminal, chave});
            direto->Executa(QStringLiteral("UPDATE ATEND_CHAMADA SET MOMENTO = ? WHERE ID_ATEND_SENHA = ?"),
                            {QDateTime(QDate::fromString(kDia, Qt::ISODate),
                                       QTime::fromString(QString::fromLatin1(chamada))),
                             chave});
        }
        auto hora = [](const char* h) {
            // An empty string stores NULL, as for a ticket never started or finished.
            return *h ? QVariant(QTime::fromString(QString::fromLatin1(h))) : QVariant();
        };
        direto->Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = ?, HORA_ATEND = ?, HORA_FIM_ATEND = "
                                       "? WHERE ID_ATEND_SENHA = ?"),
                        {status, hora(inicio), hora(fim), chave});
    }
    // CA: 3 issued, 2 called and served, 1 not printed. IN: 2 issued and called, 1 served.
    void DiaCalculadoAMao() {
        // Worked times: 9001 waits 4 min for its call and is served 6 min; 9002, preferential,
        // waits 12 min and is served 3 min; 9004 waits 6 min and is served 10 min; 9005 is called
        // after 46 min and is still open with no start.
        Senha(9001, "CA", 0, "09:00:00", "F", 1, "09:04:00", "09:05:00", "09:11:00");
        Senha(9002, "CA", 1, "09:10:00", "F", 1, "09:22:00", "09:22:30", "09:25:30");
        Senha(9003, "CA", 0, "09:30:00", "I");
        Senha(9004, "IN", 0, "10:15:00", "F", 2, "10:21:00", "10:21:00", "10:31:00");
        Senha(9005, "IN", 0, "10:20:00", "A", 2, "11:06:00");
    }
    QString Tipo(const char* sigla) const {
        // The same type row that Senha inserts against (lowest active key) gives the label, e.g.
        // "CA · <title>".
        const QString titulo =
            Valor(
                QStringLiteral("SELECT FIRST 1 TITULO FROM ATEND_TIPO WHERE SIGLA = '%1' AND SITUACAO = 'A' "
                               "ORDER BY ID_ATEND_TIPO")
                    .arg(QLatin1String(sigla)))
                .trimmed();
        return QLatin1String(sigla) + QStringLiteral(" · ") + titulo;
    }
    QString Terminal(int chave) const {
        // The name comes from SP_NOME_TERMINAL and is trimmed before use.
        return Valor(QStringLiteral("SELECT NOME FROM SP_NOME_TERMINAL(%1)").arg(chave)).trimmed();
    }

    std::unique_ptr<MaquinaTeste> maquina;
    // Set this before IniciaWeb; it is merged in again at each start.
    QProcessEnvironment ambienteWeb; // more settings for qir-web
    std::unique_ptr<QProcess> web;
    // Set to "https" together with confianca for TLS tests.
    QString esquema = QStringLiteral("http");
    QSslCertificate confianca; // the only certificate trusted for HTTPS
    int porta = 0;
    QString saidaInicial;
    // While empty, requests carry no Cookie header.
    QByteArray sessao;
    QString empresa;
    // One manager serves every Pede of the test.
    QNetworkAccessManager rede;
};

} // namespace teste_web
