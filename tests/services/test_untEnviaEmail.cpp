// The mail sender against the SMTP test server on loopback (scripts/start-smtp.sh): a plain
// listener that offers AUTH in the clear, a STARTTLS listener and an implicit-TLS listener. The
// server writes every message and every AUTH attempt it received as JSON files; the tests read them.
#include "platform/gui/RegistroFormularios.h"
#include "services/ClienteSMTP.h"
#include "services/ufrmStatusEnvioEmail.h"
#include "services/untEnviaEmail.h"
#include "support/Suporte.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUuid>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Picks which listener of the test server a send goes to; Relay is a fourth listener whose port
// may be unset, and the relay test skips in that case.
enum class Servidor { Plain, Starttls, Tls, Relay };

// Connection data read from the environment when the object is built; every EnvioEmail fixture
// builds a fresh one.
struct ServidorTeste {
    QString host = qEnvironmentVariable("QIR_SMTP_HOST");
    QString pasta = qEnvironmentVariable("QIR_SMTP_OUT");
    QString ca = qEnvironmentVariable("QIR_SMTP_CA");
    QString usuario = qEnvironmentVariable("QIR_SMTP_USER");
    QString senha = qEnvironmentVariable("QIR_SMTP_PASSWORD");

    // Only the output folder and the user are required; host, CA and password may be empty and the
    // tests still run.
    bool Disponivel() const { return !pasta.isEmpty() && !usuario.isEmpty(); }
    // Any value that is not Plain, Starttls or Relay falls through to the implicit-TLS port. An
    // unset variable gives an empty string, and the tests compare these strings to tell which
    // listener a case uses.
    static QString Porta(Servidor s) {
        const char* variavel = s == Servidor::Plain      ? "QIR_SMTP_PORT_PLAIN"
                               : s == Servidor::Starttls ? "QIR_SMTP_PORT_STARTTLS"
                               : s == Servidor::Relay    ? "QIR_SMTP_PORT_RELAY"
                                                         : "QIR_SMTP_PORT_TLS";
        return qEnvironmentVariable(variavel);
    }
};

// Appends a 128-bit UUID as hex without braces, e.g. "dest-<32 hex digits>@destino.example", so
// the server's records can be told apart between tests and runs. An empty domain (used for
// passwords) leaves just prefix, dash and UUID.
QString Unico(const QString& prefixo, const QString& dominio = QStringLiteral("@destino.example")) {
    return prefixo + u'-' + QUuid::createUuid().toString(QUuid::Id128) + dominio;
}

// A loopback port nobody listens on: bound once by us, then released.
int PortaFechada() {
    // Binding with sin_port left at zero makes the kernel choose a free port; getsockname reads
    // that choice back and ntohs turns it from network order. Once the socket is closed, nothing
    // listens there and a connect is refused.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    bind(s, reinterpret_cast<sockaddr*>(&endereco), tamanho);
    getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    close(s);
    return ntohs(endereco.sin_port);
}

// A missing or unreadable file gives an empty object, and the filters then reject it because its
// fields are absent.
QJsonObject LeJson(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// Records the server wrote whose file name starts with `prefixo` and that `filtro` accepts. They
// are the asking test's own (each test matches its unique addresses), so they are removed.
std::vector<QJsonObject> Registros(const ServidorTeste& s, const char* prefixo,
                                   const std::function<bool(const QJsonObject&)>& filtro) {
    std::vector<QJsonObject> achados;
    // The name filter is prefix plus "*.json", e.g. "msg-*.json" for messages or "auth-*.json" for
    // login attempts; files the filter rejects stay for other tests.
    for (const QFileInfo& arquivo : QDir(s.pasta).entryInfoList({QString::fromLatin1(prefixo) + "*.json"})) {
        const QJsonObject registro = LeJson(arquivo.filePath());
        if (filtro(registro)) {
            achados.push_back(registro);
            // Deleting the matched record means a second lookup for the same address finds
            // nothing, so each test reads its records once.
            QFile::remove(arquivo.filePath());
        }
    }
    return achados;
}

// The one message that reached `destino` (it is written before the server says 250).
std::optional<QJsonObject> Recebida(const ServidorTeste& s, const QString& destino) {
    // Matches on the envelope recipient list; QJsonArray::contains compares the address as a
    // string value.
    const auto achados =
        Registros(s, "msg-", [&](const QJsonObject& m) { return m["rcpt_tos"].toArray().contains(destino); });
    // Both zero matches and more than one give nullopt, so a duplicate delivery fails a test just
    // as a missing one does; the matched files are deleted in either case.
    if (achados.size() != 1)
        return std::nullopt;
    return achados.front();
}

// The server stores raw bytes as Base64 text; decoding gives back the exact bytes for
// byte-for-byte comparison.
QByteArray Bytes(const QJsonValue& base64) {
    return QByteArray::fromBase64(base64.toString().toLatin1());
}

// What the status window showed while it was on screen.
struct VistaJanela {
    // The defaults (not visible, empty texts, AutoText) are what Vista returns when no status
    // window exists.
    bool visivel = false;
    QString destinatario;
    QString assunto;
    QString status;
    Qt::TextFormat formatoStatus = Qt::AutoText;
};

TFrmStatusEnvioEmail* JanelaStatus() {
    // Returns the first top-level TFrmStatusEnvioEmail; nullptr after a send shows the window was
    // closed and destroyed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* janela = qobject_cast<TFrmStatusEnvioEmail*>(w))
            return janela;
    return nullptr;
}

VistaJanela Vista() {
    // Copies the values out, because the window is gone once EnviarEmail returns; the hooks call
    // this while the send is still running.
    TFrmStatusEnvioEmail* j = JanelaStatus();
    if (j == nullptr)
        return {};
    return {j->isVisible(), j->StcTxtDestinatario->text(), j->StcTxtAssunto->text(), j->LblStatus->text(),
            j->LblStatus->textFormat()};
}

void GuardaTela(const char* arquivo) {
    const QString pasta = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    // Does nothing unless QIR_SCREENSHOT_DIR is set and a status window is open; grab renders the
    // window into a pixmap that is saved under the given file name.
    if (TFrmStatusEnvioEmail* j = JanelaStatus(); j != nullptr && !pasta.isEmpty()) {
        EXPECT_TRUE(j->grab().save(QDir(pasta).filePath(QString::fromLatin1(arquivo))));
    }
}

// Replaces TEnviaEmail's static hooks with recorders, so a test can see the progress texts, the
// waits and the window without sleeping.
class EnvioEmail : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the server's output folder there is nothing to read back, so the whole test is
        // skipped.
        if (!servidor.Disponivel())
            GTEST_SKIP()
                << "QIR_SMTP_OUT is not set: scripts/start-test-services.sh starts the SMTP test server";
        // Points the mail client at the test server's CA so its certificates verify; the
        // certificate failure case removes the variable for one send.
        qputenv("QIR_MAIL_CA_FILE", servidor.ca.toLocal8Bit());
        // Records the wait in milliseconds instead of sleeping and snapshots the window as it
        // stands during the wait. std::exchange clears telaErro, so the error screenshot is taken
        // at most once per setting.
        TEnviaEmail::Espera = [this](int ms) {
            esperas.push_back(ms);
            vistaNaEspera = Vista();
            if (telaErro != nullptr)
                GuardaTela(std::exchange(telaErro, nullptr));
        };
        // Collects every progress text; each call overwrites vistaNoEnvio, so it ends up holding
        // the window as it was at the last status. The sending screenshot is taken when the "DATA"
        // step is reported.
        TEnviaEmail::AoInformarStatus = [this](const QString& texto) {
            status.append(texto);
            vistaNoEnvio = Vista();
            if (telaEnvio != nullptr && texto == QLatin1String("DATA"))
                GuardaTela(std::exchange(telaEnvio, nullptr));
        };
        // The body and attachment list are static pointers into this fixture; TearDown sets them
        // back to nullptr, because these members are destroyed after each test.
        TEnviaEmail::corpo = &corpo;
        TEnviaEmail::anexos = &anexos;
    }
    void TearDown() override {
        TEnviaEmail::corpo = nullptr;
        TEnviaEmail::anexos = nullptr;
        qunsetenv("QIR_MAIL_CA_FILE");
    }

    void Conta(const QString& endereco, const QString& senha, Servidor s, const QString& autSsl,
               const QString& host = QString()) {
        // An empty host means the server's host; the "ignorado" fields are values that no test
        // checks.
        envio.DefineContaEmail(host.isEmpty() ? servidor.host : host, endereco, QStringLiteral("ignorado"),
                               senha, QStringLiteral("ignorado"), ServidorTeste::Porta(s), autSsl);
    }
    // Sends and returns the error message, empty on success.
    QString Envia() {
        // A false return still fails the test through EXPECT_TRUE, but Envia returns empty; an
        // exception with an empty message becomes "?" so it can never pass for a success.
        try {
            EXPECT_TRUE(envio.EnviarEmail());
            return QString();
        } catch (const EEnvioEmail& e) {
            return e.Message().isEmpty() ? QStringLiteral("?") : e.Message();
        }
    }

    ServidorTeste servidor;
    TEnviaEmail envio;
    QPlainTextEdit corpo;
    QStringList anexos;
    QStringList status;
    // Each wait the sender asked for, in milliseconds; the failure tests expect exactly {5000}.
    std::vector<int> esperas;
    VistaJanela vistaNoEnvio;
    VistaJanela vistaNaEspera;
    // Pictures for the documentation (QIR_SCREENSHOT_DIR): the window while sending, after an error.
    const char* telaEnvio = nullptr;
    // Set to a file name just before a send; the hooks clear it after one screenshot.
    const char* telaErro = nullptr;
};

TEST_F(EnvioEmail, MensagemCompletaPorSTARTTLSComLogin) {
    PastaProgramaTeste pasta;
    QByteArray binario;
    // 1024 bytes cycling through every value 0 to 255, to check that binary attachments arrive
    // intact.
    for (int i = 0; i < 1024; ++i)
        binario.append(static_cast<char>(i % 256));
    // The explicit length is needed because the literal holds a NUL, where a plain C string would
    // stop; the lines of dots test that data cannot end the message early.
    binario.append("\r\n.\r\n.. \n\0\r", 10); // a lone dot line must not end the data
    pasta.EscreveArquivo("a.txt", "primeiro anexo\n");
    pasta.EscreveArquivo("b.bin", binario);
    pasta.EscreveArquivo(QString::fromUtf8("relatório março.pdf"), "%PDF-1.4 terceiro");
    // The blank " " and "" entries must be dropped; the check on anexos below shows the list
    // itself is rewritten without them.
    anexos = {pasta.Caminho("a.txt"), " ", pasta.Caminho("b.bin"), "",
              pasta.Caminho(QString::fromUtf8("relatório março.pdf"))};

    TEnviaEmail::destinatario = Unico("dest");
    TEnviaEmail::nomeDestinatario = QString::fromUtf8("José da Silva");
    TEnviaEmail::copia = Unico("copia");
    TEnviaEmail::copiaOculta = Unico("oculta");
    TEnviaEmail::assunto = QString::fromUtf8("Atenção: relatório de março");
    corpo.setPlainText(QString::fromUtf8("Olá José,\nsegue o relatório.\n.\nAção concluída."));
    // The "S" switch on the STARTTLS listener leads to AUTH LOGIN inside TLS, as the checks below
    // expect.
    Conta(servidor.usuario, servidor.senha, Servidor::Starttls, "S");
    telaEnvio = "envio-email-enviando.png";
    ASSERT_EQ(Envia(), "");

    const auto m = Recebida(servidor, TEnviaEmail::destinatario);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ((*m)["servidor"], "starttls");
    EXPECT_TRUE((*m)["tls"].toBool());
    EXPECT_EQ((*m)["auth"]["mecanismo"], "LOGIN");
    EXPECT_EQ((*m)["auth"]["login"], servidor.usuario);
    EXPECT_EQ((*m)["mail_from"], servidor.usuario);
    // The envelope holds To, Cc and Bcc in that order, while the headers below must not show the
    // blind copy.
    EXPECT_EQ((*m)["rcpt_tos"].toArray(),
              QJsonArray({TEnviaEmail::destinatario, TEnviaEmail::copia, TEnviaEmail::copiaOculta}));
    // The blind copy is in the envelope only.
    EXPECT_FALSE(Bytes((*m)["bruto_b64"]).contains(TEnviaEmail::copiaOculta.toLatin1()));
    for (const QJsonValue& cabecalho : (*m)["cabecalhos"].toArray())
        EXPECT_NE(cabecalho[0].toString().toLower(), "bcc");
    EXPECT_EQ((*m)["assunto"], TEnviaEmail::assunto);
    // The display name goes before the address in angle brackets.
    EXPECT_EQ((*m)["para"], QString::fromUtf8("José da Silva <") + TEnviaEmail::destinatario + ">");
    EXPECT_TRUE((*m)["cc"].toString().contains(TEnviaEmail::copia));
    EXPECT_TRUE((*m)["de"].toString().contains("<" + servidor.usuario + ">"));
    // The body fits Latin-1, so iso-8859-1 is expected; its lone "." line must arrive as text.
    EXPECT_EQ((*m)["corpo"]["charset"], "iso-8859-1");
    // CR LF is turned into LF before comparing with the text that was typed.
    EXPECT_EQ((*m)["corpo"]["texto"].toString().replace("\r\n", "\n"),
              QString::fromUtf8("Olá José,\nsegue o relatório.\n.\nAção concluída."));

    // Attached from the last entry to the first, blank entries dropped from the list; byte-exact.
    const QJsonArray recebidos = (*m)["anexos"].toArray();
    // Five list entries minus the two blank ones leave three attachments.
    ASSERT_EQ(recebidos.size(), 3);
    EXPECT_EQ(recebidos[0]["nome"], QString::fromUtf8("relatório março.pdf"));
    EXPECT_EQ(recebidos[1]["nome"], "b.bin");
    EXPECT_EQ(recebidos[2]["nome"], "a.txt");
    EXPECT_EQ(Bytes(recebidos[0]["dados_b64"]), "%PDF-1.4 terceiro");
    EXPECT_EQ(Bytes(recebidos[1]["dados_b64"]), binario);
    EXPECT_EQ(Bytes(recebidos[2]["dados_b64"]), "primeiro anexo\n");
    EXPECT_EQ(anexos, QStringList({pasta.Caminho("a.txt"), pasta.Caminho("b.bin"),
                                   pasta.Caminho(QString::fromUtf8("relatório março.pdf"))}));

    // The window showed the send; the progress never showed the credentials.
    EXPECT_TRUE(vistaNoEnvio.visivel);
    // The window shows recipient and copy joined by ';' and never the blind copy.
    EXPECT_EQ(vistaNoEnvio.destinatario, TEnviaEmail::destinatario + ";" + TEnviaEmail::copia);
    EXPECT_EQ(vistaNoEnvio.assunto, TEnviaEmail::assunto);
    // vistaNoEnvio is taken at the last status callback, so the window's status label must equal
    // that last text.
    EXPECT_EQ(vistaNoEnvio.status, status.last());
    for (const char* passo : {"STARTTLS", "AUTH LOGIN", "DATA", "QUIT", "Mensagem enviada."})
        EXPECT_TRUE(status.contains(QString::fromLatin1(passo))) << passo;
    // Checks both the password and its Base64 form, which is what AUTH LOGIN would send, against
    // every progress text.
    for (const QString& texto : status) {
        EXPECT_FALSE(texto.contains(servidor.senha)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QString::fromLatin1(servidor.senha.toUtf8().toBase64())))
            << texto.toStdString();
    }
    EXPECT_EQ(JanelaStatus(), nullptr); // closed and destroyed
    // A successful send never waits.
    EXPECT_TRUE(esperas.empty());
}

// The first rule whose text occurs in the account address (case-sensitive) picks the TLS mode;
// other addresses follow the S/N switch. Without a password nothing is authenticated.
TEST_F(EnvioEmail, DominioDaContaEscolheOTLS) {
    // Each case gives the account's domain, the S/N switch, the listener, whether delivery must
    // succeed and whether the message must arrive over TLS. For example "@gmail.com.br" matches a
    // rule that demands implicit TLS, so it is delivered on the TLS listener and fails on the
    // plain one; "@GMAIL.com.br" matches no rule because matching is case-sensitive, so "N" sends
    // in the clear.
    const struct {
        const char* dominio;
        const char* autSsl;
        Servidor servidor;
        bool entrega;
        bool tls;
    } casos[] = {
        {"@gmail.com.br", "N", Servidor::Tls, true, true},
        {"@gmail.com.br", "N", Servidor::Plain, false, false},  // implicit TLS, a plain server
        {"@GMAIL.com.br", "N", Servidor::Plain, true, false},   // no domain row: plain
        {"@GMAIL.com.br", "S", Servidor::Starttls, true, true}, // LOGIN row, STARTTLS when offered
        {"@hotmail.com", "N", Servidor::Starttls, true, true},
        {"@hotmail.com", "N", Servidor::Plain, false, false}, // STARTTLS required
        {"@yahoo.com.br", "N", Servidor::Starttls, true, true},
        {"@r7.com", "N", Servidor::Tls, true, true},
        {"@bol.com.br", "S", Servidor::Starttls, true, true},
        {"@empresa.example", "N", Servidor::Starttls, true, true},
        {"@empresa.example", "N", Servidor::Plain, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.dominio) + " " + c.autSsl + " " + std::to_string(int(c.servidor)));
        esperas.clear();
        TEnviaEmail::destinatario = Unico("dominio");
        TEnviaEmail::assunto = QStringLiteral("Teste de dominio");
        // The password is empty, so no case authenticates and every received message has a null
        // "auth".
        Conta(Unico("conta", QString::fromLatin1(c.dominio)), QString(), c.servidor, c.autSsl);
        const QString erro = Envia();
        EXPECT_EQ(erro.isEmpty(), c.entrega) << erro.toStdString();
        // No copy is set, so the window shows the recipient followed by an empty copy after the
        // ';'.
        EXPECT_EQ(vistaNoEnvio.destinatario, TEnviaEmail::destinatario + ";"); // empty copy
        const auto m = Recebida(servidor, TEnviaEmail::destinatario);
        EXPECT_EQ(m.has_value(), c.entrega);
        if (m) {
            EXPECT_EQ((*m)["tls"].toBool(), c.tls);
            EXPECT_TRUE((*m)["auth"].isNull());
        } else {
            // A failed case waits exactly once, 5000 ms, with the window still showing the error.
            EXPECT_EQ(esperas, std::vector<int>{5000});
        }
    }
}

// A password is sent only inside TLS: a server without STARTTLS gets nothing, even when it offers
// AUTH in the clear.
TEST_F(EnvioEmail, SenhaNuncaVaiSemTLS) {
    // Both switch values must refuse to send the password over the plain listener.
    for (const char* autSsl : {"S", "N"}) {
        SCOPED_TRACE(autSsl);
        const QString conta = Unico("sem-tls", "@empresa.example");
        // A unique password, with no domain, so any leak of it into errors or records can be
        // searched for.
        const QString senha = Unico("segredo", "");
        TEnviaEmail::destinatario = Unico("dest");
        Conta(conta, senha, Servidor::Plain, autSsl);
        const QString erro = Envia();
        EXPECT_TRUE(erro.contains("STARTTLS")) << erro.toStdString();
        EXPECT_FALSE(erro.contains(senha));
        EXPECT_FALSE(Recebida(servidor, TEnviaEmail::destinatario).has_value());
        // No auth record for this login means no AUTH command reached the plain server at all.
        const auto tentativas =
            Registros(servidor, "auth-", [&](const QJsonObject& a) { return a["login"] == conta; });
        EXPECT_TRUE(tentativas.empty());

        // The same account where STARTTLS is offered does try, inside TLS (and is refused).
        Conta(conta, senha, Servidor::Starttls, autSsl);
        EXPECT_FALSE(Envia().isEmpty());
        const auto comTls =
            Registros(servidor, "auth-", [&](const QJsonObject& a) { return a["login"] == conta; });
        ASSERT_EQ(comTls.size(), 1u);
        EXPECT_TRUE(comTls[0]["tls"].toBool());
        EXPECT_EQ(comTls[0]["mecanismo"], QString::fromLatin1(autSsl) == "S" ? "LOGIN" : "PLAIN");
    }
}

// A body keeps every character: Latin-1 while it fits, UTF-8 when it holds "€", dashes or
// typographic quotes.
TEST_F(EnvioEmail, CorpoForaDoLatin1VaiEmUtf8) {
    const struct {
        const char* corpo;
        const char* charset;
    } casos[] = {
        {"Olá José, ação concluída.", "iso-8859-1"},
        {"Total: € 12 – “pago” ‘ok’ …", "utf-8"},
    };
    // One account serves both cases; only the recipient and the body change.
    Conta(servidor.usuario, servidor.senha, Servidor::Starttls, "N");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.charset);
        TEnviaEmail::destinatario = Unico("corpo");
        corpo.setPlainText(QString::fromUtf8(c.corpo));
        ASSERT_EQ(Envia(), "");
        const auto m = Recebida(servidor, TEnviaEmail::destinatario);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ((*m)["corpo"]["charset"], c.charset);
        // Trimmed because the received body may carry a trailing line break.
        EXPECT_EQ((*m)["corpo"]["texto"].toString().trimmed(), QString::fromUtf8(c.corpo));
    }
}

// An office relay that offers neither STARTTLS nor AUTH takes the mail without a login, even
// when the account keeps a password, which never goes out. Its replies show as plain text.
TEST_F(EnvioEmail, RelaySemLoginRecebeSemCredenciais) {
    // The relay listener is optional, so the test skips when its port is not configured.
    if (ServidorTeste::Porta(Servidor::Relay).isEmpty())
        GTEST_SKIP() << "QIR_SMTP_PORT_RELAY is not set: scripts/start-smtp.sh starts the relay";
    for (const char* autSsl : {"N", "S"}) {
        SCOPED_TRACE(autSsl);
        const QString conta = Unico("relay", "@empresa.example");
        const QString senha = Unico("segredo", "");
        Conta(conta, senha, Servidor::Relay, autSsl);
        TEnviaEmail::destinatario = Unico("dest");
        corpo.setPlainText(QStringLiteral("pelo relay"));
        // Cleared on each pass, so the AUTH check covers only this send's progress.
        status.clear();
        ASSERT_EQ(Envia(), "");
        const auto m = Recebida(servidor, TEnviaEmail::destinatario);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ((*m)["servidor"], "relay");
        EXPECT_FALSE((*m)["tls"].toBool());
        EXPECT_TRUE((*m)["auth"].isNull());
        // With no login, the envelope sender is the account address itself.
        EXPECT_EQ((*m)["mail_from"], conta);
        for (const QString& texto : status)
            EXPECT_FALSE(texto.contains(QStringLiteral("AUTH"))) << texto.toStdString();

        // A refusal with markup in it shows its tags as they came.
        esperas.clear();
        // The relay refuses recipients with this prefix, with a reply holding markup, as the
        // expected error shows.
        TEnviaEmail::destinatario = QStringLiteral("recusa-") + Unico("dest");
        const QString erro = Envia();
        EXPECT_TRUE(erro.contains(QStringLiteral("550 <b>Caixa</b> recusada"))) << erro.toStdString();
        EXPECT_FALSE(erro.contains(senha));
        // The window's label held exactly the error text, in plain-text format, so the tags were
        // shown as written and not rendered.
        EXPECT_EQ(vistaNaEspera.status, erro);
        EXPECT_EQ(vistaNaEspera.formatoStatus, Qt::PlainText);
    }
}

// Every failure stays 5 seconds in the window (with a beep), then reaches the caller.
TEST_F(EnvioEmail, FalhaFicaNaJanelaEDepoisSobe) {
    // Taken once for all cases, so the refused connection case has a port where nothing listens.
    const QString portaFechada = QString::number(PortaFechada());
    const struct {
        const char* caso;
        QString host;
        QString porta;
        QString senha;
        bool comCA;
        // The text the error message must contain for each case.
        const char* trecho;
    } casos[] = {
        {"recusada", "127.0.0.1", portaFechada, QString(), true, "conexão recusada"},
        {"senha errada", servidor.host, ServidorTeste::Porta(Servidor::Starttls), "senha-errada-123", true,
         "usuário ou senha recusados"},
        {"certificado desconhecido", servidor.host, ServidorTeste::Porta(Servidor::Tls), QString(), false,
         "certificado do servidor"},
        {"nome do servidor", "127.0.0.1", ServidorTeste::Porta(Servidor::Tls), QString(), true,
         "certificado do servidor"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        esperas.clear();
        vistaNaEspera = {};
        // Removing the CA makes the TLS listener's certificate unknown; the variable is set again
        // after the send, whatever the outcome.
        if (!c.comCA)
            qunsetenv("QIR_MAIL_CA_FILE");
        TEnviaEmail::destinatario = Unico("falha");
        // The error screenshot is taken only for the wrong password case.
        if (c.senha == QLatin1String("senha-errada-123"))
            telaErro = "envio-email-erro.png";
        TEnviaEmail::copia.clear();
        TEnviaEmail::assunto = QStringLiteral("Falha: ") + QString::fromLatin1(c.caso);
        // The STARTTLS and plain cases use the "S" switch; the TLS port gets "N".
        envio.DefineContaEmail(c.host, servidor.usuario, QString(), c.senha, QString(), c.porta,
                               c.porta == ServidorTeste::Porta(Servidor::Tls) ? "N" : "S");
        // On the TLS port the account is given a "@gmail.com" address, so the domain rule chooses
        // implicit TLS, which the "N" switch alone would not.
        if (c.porta == ServidorTeste::Porta(Servidor::Tls))
            envio.DefineContaEmail(c.host, Unico("conta", "@gmail.com"), QString(), c.senha, QString(),
                                   c.porta, "N");
        QString mensagem;
        try {
            envio.EnviarEmail();
            ADD_FAILURE() << "no error";
        } catch (const EEnvioEmail& e) {
            mensagem = e.Message();
        }
        qputenv("QIR_MAIL_CA_FILE", servidor.ca.toLocal8Bit());
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(c.trecho))) << mensagem.toStdString();
        // Each failure shows for exactly one 5-second wait before the exception reaches the
        // caller.
        EXPECT_EQ(esperas, std::vector<int>{5000});
        EXPECT_TRUE(vistaNaEspera.visivel);
        EXPECT_EQ(vistaNaEspera.status, mensagem);
        EXPECT_EQ(vistaNaEspera.assunto, TEnviaEmail::assunto);
        if (!c.senha.isEmpty()) {
            EXPECT_FALSE(mensagem.contains(c.senha));
        }
        EXPECT_FALSE(Recebida(servidor, TEnviaEmail::destinatario).has_value());
        // The window is closed and destroyed after a failure too.
        EXPECT_EQ(JanelaStatus(), nullptr);
    }
}

// Without an account address nothing happens: no window, no connection.
TEST_F(EnvioEmail, SemContaNaoAbreJanela) {
    int janelas = 0;
    // Registers a factory that counts the windows created, so the test can see whether a send
    // opened one.
    RegistroFormularios::Registra(QStringLiteral("TFrmStatusEnvioEmail"), [&janelas](QWidget* dono) {
        ++janelas;
        return new TFrmStatusEnvioEmail(dono);
    });
    TEnviaEmail::destinatario = Unico("ninguem");
    // No account has been defined on this object, so nothing is sent and false comes back.
    EXPECT_FALSE(envio.EnviarEmail()); // never defined
    // An empty account address is also refused, before any window opens.
    Conta(QString(), servidor.senha, Servidor::Starttls, "S");
    EXPECT_FALSE(envio.EnviarEmail());
    EXPECT_EQ(janelas, 0);
    // Plain listener, no password and "N": the send goes through and opens exactly one window.
    Conta(Unico("conta", "@empresa.example"), QString(), Servidor::Plain, "N");
    EXPECT_TRUE(envio.EnviarEmail());
    EXPECT_EQ(janelas, 1); // the registered window is the one a send opens
    // Removes the counting factory so later tests get the normal window creation.
    RegistroFormularios::Remove(QStringLiteral("TFrmStatusEnvioEmail"));
}

TEST(EnvioEmailCampos, InicializaEmailLimpaMensagemCorpoEAnexos) {
    TEnviaEmail envio;
    QPlainTextEdit corpo;
    QStringList anexos{"a", "b"};
    TEnviaEmail::corpo = &corpo;
    TEnviaEmail::anexos = &anexos;
    corpo.setPlainText("texto");
    // The chained assignment sets all five static text fields to "x".
    TEnviaEmail::destinatario = TEnviaEmail::nomeDestinatario = TEnviaEmail::copia =
        TEnviaEmail::copiaOculta = TEnviaEmail::assunto = "x";
    envio.InicializaEmail();
    for (const QString* campo : {&TEnviaEmail::destinatario, &TEnviaEmail::nomeDestinatario,
                                 &TEnviaEmail::copia, &TEnviaEmail::copiaOculta, &TEnviaEmail::assunto})
        EXPECT_TRUE(campo->isEmpty());
    EXPECT_TRUE(corpo.toPlainText().isEmpty());
    EXPECT_TRUE(anexos.isEmpty());
    TEnviaEmail::corpo = nullptr;
    TEnviaEmail::anexos = nullptr;
    TEnviaEmail::destinatario = "y";
    // With both pointers null, the call still clears the static text fields.
    envio.InicializaEmail(); // without body and attachment list
    EXPECT_TRUE(TEnviaEmail::destinatario.isEmpty());
}

} // namespace
