// The office's set-up pages of qir-web, through the real server on a server copy of the demo
// office: who may open them, the CSRF token, and per page the values saved and the values refused
// (with the message beside the field and nothing written). qir-web attaches as an office's web
// server does, a machine user with the role QIR_WEB, so a missing grant fails here; the writes of
// users and versions, which that role may not make, run with qir-web as the database owner.
#include "support/MaquinaTeste.h"
#include "support/Programa.h"
#include "support/ServidorTeste.h"
#include "web/admin/FormularioAdmin.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <span>

namespace {

// Drives the qir-web set-up pages end to end: each fixture test starts qir-web as a child process
// on a free local port, talks HTTP to it through one QNetworkAccessManager, and checks the
// database with direct queries. Espera handles every reply and captures the session cookie, which
// Pedido then sends on every later request. Entra must run before any Post that carries a token,
// because it logs in and reads the form token that Post and PostArquivos add. Each post is paired
// with a row count or a concatenated column value taken before and after it, so a refusal is shown
// by an unchanged value and a save by its exact increase. One plain test checks TFormularioAdmin's
// body parser without a server.
const QString kSenhaAdmin = QStringLiteral("senha-do-administrador");
const QString kSenhaSupervisor = QStringLiteral("senha-do-supervisor");

// What Espera keeps of a reply: the HTTP status (0 when the reply carries none), the body decoded
// as UTF-8, and the raw Location header, which tests can see because Pedido stops redirects from
// being followed.
struct RespostaAdmin {
    int status = 0;
    QString corpo;
    QByteArray localizacao;
};

// A picture file of the given format.
QByteArray Imagem(const char* formato, int lado = 32) {
    // Fills a square with one colour and encodes it in `formato`. With the default 32 pixels the
    // file stays small. A large `lado` with an uncompressed format such as BMP gives a large file.
    QImage imagem(lado, lado, QImage::Format_RGB32);
    imagem.fill(QColor(20, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, formato);
    return bytes;
}

// A form posted to a page: refused on one field with nothing written, or saved with `novas` more
// rows in `tabela`.
struct CasoCadastro {
    // Label printed with every failed expectation of the case.
    const char* caso;
    const char* pagina;
    // Sent urlencoded by Post, which appends the csrf token after these fields.
    QUrlQuery campos;
    const char* recusado; // the field refused; empty: saved
    const char* tabela;   // counted before and after
    // Expected rise in the row count of `tabela`; here it is 0 for every refusal and 1 for every
    // save.
    int novas;
};

} // namespace

// Fixture that owns the qir-web process, the HTTP client, the session cookie and the form token.
// Tests call Entra before posting, and may call IniciaWeb again to restart the server with other
// arguments or under another identity.
class PaginasAdminWeb : public TesteNoServidor {
protected:
    // The order matters here. Both logins must exist before qir-web starts, and `maquina` must
    // exist before IniciaWeb, which takes its environment from it. chefe is created with no role
    // flag and then raised by setting UCPRIVILEGED to '-1' directly; the privilege test later
    // resets that value to '0'.
    void SetUp() override {
        TesteNoServidor::SetUp();
        // When the base fixture skips the test, nothing is created and no server starts; TearDown
        // then finds `web` null and does nothing.
        if (IsSkipped())
            return;
        Usuario(QStringLiteral("chefe"), kSenhaAdmin, {});
        direto->Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCPRIVILEGED = '-1' WHERE UCLOGIN = 'chefe'"));
        Usuario(QStringLiteral("supervisora"), kSenhaSupervisor, {QStringLiteral("--supervisor")});
        maquina = std::make_unique<MaquinaTeste>(banco.Local(), QStringLiteral("web"));
        IniciaWeb({"--local", banco.Local()});
    }
    // Stops a running qir-web with terminate and waits up to 10 s for it to end. IniciaWeb also
    // calls this, so a restart first ends the previous process.
    void TearDown() override {
        if (web && web->state() != QProcess::NotRunning) {
            web->terminate();
            web->waitForFinished(10000);
        }
    }

    // Creates `login`, using the same text as both login and name, with qir-admin's user command.
    // It then sets the password by writing it, followed by a newline, to the standard input of
    // user-password. `extras` carries flags such as --supervisor. `local` defaults to the
    // fixture's database, and the network test points it at another one.
    void Usuario(const QString& login, const QString& senha, const QStringList& extras, QString local = {}) {
        if (local.isEmpty())
            local = banco.Local();
        const SaidaPrograma criado = ExecutaAdmin(QStringList{"user", local, login, login} + extras);
        ASSERT_EQ(criado.codigo, 0) << criado.erros.toStdString();
        const SaidaPrograma definida =
            ExecutaAdmin({"user-password", local, login}, (senha + u'\n').toUtf8());
        ASSERT_EQ(definida.codigo, 0) << definida.erros.toStdString();
    }

    // qir-web under the web's machine user and role, with `ambiente` added; as the database
    // owner (no role) with `comoDono`.
    void IniciaWeb(const QStringList& argumentos, bool comoDono = false,
                   const QProcessEnvironment& ambiente = {}) {
        // Ends any earlier server, so a second call replaces the first process instead of running
        // beside it.
        TearDown();
        // Binding to port 0 lets the system choose a free port; the port is read, released, and
        // then handed to qir-web through --listen.
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        porta = livre.serverPort();
        livre.close();
        web = std::make_unique<QProcess>();
        // With `comoDono`, qir-web gets the test's own environment unchanged; otherwise it gets
        // the machine user's environment. The entries of `ambiente` are inserted last and replace
        // any entries with the same name.
        QProcessEnvironment completo =
            comoDono ? QProcessEnvironment::systemEnvironment() : maquina->Ambiente();
        completo.insert(ambiente);
        web->setProcessEnvironment(completo);
        web->start(QStringLiteral(QIR_WEB_EXE),
                   argumentos + QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(porta)});
        ASSERT_TRUE(web->waitForStarted());
        // Waits up to 30 s for the first line of output or for the process to end. The next check
        // requires that output to contain "servindo", so a server that exited early or printed
        // something else fails here.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return web->canReadLine() || web->state() == QProcess::NotRunning; }, 30000));
        ASSERT_TRUE(web->readAllStandardOutput().contains("servindo"));
    }

    // Blocks in a local event loop until the reply finishes or 30 s pass, then reads the status,
    // body and Location. A Set-Cookie header replaces the stored session with its first segment:
    // "sid=abc; Path=/; HttpOnly" becomes "sid=abc". deleteLater releases the reply together with
    // a multipart body parented to it.
    RespostaAdmin Espera(QNetworkReply* r) {
        QEventLoop laco;
        QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        QTimer::singleShot(30000, &laco, &QEventLoop::quit);
        laco.exec();
        RespostaAdmin resposta{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                               QString::fromUtf8(r->readAll()), r->rawHeader("Location")};
        if (const QByteArray cookie = r->rawHeader("Set-Cookie"); !cookie.isEmpty())
            sessao = cookie.split(';').value(0);
        r->deleteLater();
        return resposta;
    }
    QNetworkRequest Pedido(const QString& caminho) const {
        QNetworkRequest pedido(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(porta).arg(caminho)));
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!sessao.isEmpty())
            pedido.setRawHeader("Cookie", sessao);
        return pedido;
    }
    RespostaAdmin Get(const QString& caminho) { return Espera(rede.get(Pedido(caminho))); }
    // A form as a browser posts it; the session's token is added unless `csrf` is false.
    RespostaAdmin Post(const QString& caminho, QUrlQuery campos, bool csrf = true) {
        // The token is appended after the caller's fields. With `csrf` false the post carries no
        // token at all; the login needs this, and the tests use it to check refusal.
        if (csrf)
            campos.addQueryItem(QStringLiteral("csrf"), token);
        QNetworkRequest pedido = Pedido(caminho);
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // FullyEncoded percent-encodes the values, so non-ASCII text such as "Cartório" travels as
        // escaped UTF-8 bytes.
        return Espera(rede.post(pedido, campos.toString(QUrl::FullyEncoded).toUtf8()));
    }
    // The same as multipart/form-data, with files (field, file name, bytes).
    RespostaAdmin PostArquivos(const QString& caminho, const QUrlQuery& campos,
                               const std::vector<std::tuple<QString, QString, QByteArray>>& arquivos) {
        // Allocated on the heap because it must live until the reply has sent it. Parenting it to
        // the reply below ties its lifetime to the reply's.
        auto* partes = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // Adds one part. A null `arquivo` gives a plain field; any non-null name adds filename to
        // the disposition, which marks the part as an uploaded file.
        auto parte = [&](const QString& nome, const QByteArray& valor, const QString& arquivo) {
            QHttpPart p;
            QString disposicao = QStringLiteral("form-data; name=\"%1\"").arg(nome);
            if (!arquivo.isNull())
                disposicao += QStringLiteral("; filename=\"%1\"").arg(arquivo);
            p.setHeader(QNetworkRequest::ContentDispositionHeader, disposicao);
            p.setBody(valor);
            partes->append(p);
        };
        // The token part goes first and is always sent, unlike in Post, which can leave it out.
        parte(QStringLiteral("csrf"), token.toLatin1(), QString());
        // Fields are taken decoded, because multipart parts carry raw bytes and need no
        // percent-encoding.
        for (const auto& [nome, valor] : campos.queryItems(QUrl::FullyDecoded))
            parte(nome, valor.toUtf8(), QString());
        for (const auto& [nome, arquivo, bytes] : arquivos)
            parte(nome, bytes, arquivo);
        QNetworkReply* r = rede.post(Pedido(caminho), partes);
        partes->setParent(r);
        return Espera(r);
    }
    // Logs in; the session's token is read from the page at `inicio`.
    void Entra(const QString& login, const QString& senha, const QString& inicio = QStringLiteral("/")) {
        // Clearing the old cookie makes the login request start without a session, so the cookie
        // kept is the one from the login's reply.
        sessao.clear();
        QUrlQuery campos;
        campos.addQueryItem(QStringLiteral("login"), login);
        campos.addQueryItem(QStringLiteral("senha"), senha);
        // Posted without a token. Success is a 303 whose reply sets the session cookie through
        // Espera.
        ASSERT_EQ(Post(QStringLiteral("/login"), campos, false).status, 303);
        ASSERT_FALSE(sessao.isEmpty());
        // Reads the token from the hidden csrf input of the page at `inicio`. The pattern accepts
        // only lowercase hex digits, so a page without such an input leaves the token empty and
        // fails the next assertion.
        token = QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""))
                    .match(Get(inicio).corpo)
                    .captured(1);
        ASSERT_FALSE(token.isEmpty());
    }
    // Builds a form from literal name and value pairs, keeping their order and any repeated names.
    static QUrlQuery Campos(std::initializer_list<std::pair<const char*, QString>> itens) {
        QUrlQuery q;
        for (const auto& [nome, valor] : itens)
            q.addQueryItem(QLatin1String(nome), valor);
        return q;
    }
    // `sql` is appended after FROM, so it may be a table name alone or a table with a WHERE
    // clause. The count comes back as text, as Valor returns it.
    QString Contagem(const QString& sql) const {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + sql);
    }
    void PostaCasos(std::span<const CasoCadastro> casos);

    std::unique_ptr<MaquinaTeste> maquina;
    std::unique_ptr<QProcess> web;
    // Port of the qir-web started last, set by IniciaWeb.
    int porta = 0;
    // The "name=value" pair from the last Set-Cookie seen; empty means no session.
    QByteArray sessao;
    // Form token of the session Entra opened; each call to Entra replaces it.
    QString token;
    QNetworkAccessManager rede;
};

namespace {

// What a value refused on a page looks like: 422, the message beside the field named, nothing
// written.
void EsperaRecusa(const RespostaAdmin& r, const QString& campo, const std::string& caso) {
    // A refusal must give 422, an element with id erro-<campo> so the message sits beside the
    // refused field, and the text "Nada foi gravado". `caso` labels each failure.
    EXPECT_EQ(r.status, 422) << caso << r.corpo.toStdString();
    EXPECT_TRUE(r.corpo.contains(QStringLiteral("id=\"erro-%1\"").arg(campo)))
        << caso << r.corpo.toStdString();
    EXPECT_TRUE(r.corpo.contains(QLatin1String("Nada foi gravado"))) << caso;
}

} // namespace

// For each case: counts the rows of its table, posts the form with the token, checks the response,
// and checks that the count rose by exactly `novas`. Cases run in array order against the same
// database, so a later case sees what an earlier one saved.
void PaginasAdminWeb::PostaCasos(std::span<const CasoCadastro> casos) {
    for (const CasoCadastro& c : casos) {
        const QString antes = Contagem(QLatin1String(c.tabela));
        const RespostaAdmin r = Post(QLatin1String(c.pagina), c.campos);
        // *c.recusado reads the first character, so "" takes the saved branch and expects a 303.
        if (*c.recusado)
            EsperaRecusa(r, QLatin1String(c.recusado), c.caso);
        else
            EXPECT_EQ(r.status, 303) << c.caso << r.corpo.toStdString();
        // Both counts come back as text and are compared as integers.
        EXPECT_EQ(Contagem(QLatin1String(c.tabela)).toInt(), antes.toInt() + c.novas) << c.caso;
    }
}

// Parts of a multipart body the browsers send, and bodies that are no form.
TEST(FormularioAdmin, CorpoMultipartEUrlencoded) {
    // The boundary parameter is ----X1. Each delimiter line in the body prefixes it with two
    // dashes, giving ------X1, and the closing delimiter also adds two trailing dashes.
    const QByteArray tipo = "multipart/form-data; boundary=----X1";
    // The literal is split after \xc3\xa7 because a C++ hex escape keeps consuming hex digits, so
    // "\xa7a" would form one escape. The logo's content contains CRLF and "--x" to show that only
    // a full delimiter ends a part. The part with an empty filename stands for a file input left
    // blank.
    const QByteArray corpo =
        "------X1\r\nContent-Disposition: form-data; name=\"titulo\"\r\n\r\nCa\xc3\xa7"
        "a\r\n"
        "------X1\r\nContent-Disposition: form-data; name=\"tipos\"\r\n\r\n3\r\n"
        "------X1\r\nContent-Disposition: form-data; name=\"tipos\"\r\n\r\n5\r\n"
        "------X1\r\nContent-Disposition: form-data; name=\"logo\"; filename=\"a.png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n--x\r\n"
        "------X1\r\nContent-Disposition: form-data; name=\"vazio\"; filename=\"\"\r\n\r\n\r\n"
        "------X1--\r\n";
    const auto f = TFormularioAdmin::DoCorpo(tipo, corpo);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Campo(QStringLiteral("titulo")), QStringLiteral("Caça"));
    // Repeated names are kept in order as a list, the way a multi-select sends them.
    EXPECT_EQ(f->Campos(QStringLiteral("tipos")), (QStringList{"3", "5"}));
    ASSERT_TRUE(f->Arquivo(QStringLiteral("logo")));
    // The content excludes the CRLF that comes before the next delimiter.
    EXPECT_EQ(f->Arquivo(QStringLiteral("logo"))->conteudo, QByteArray("\x89PNG\r\n--x"));
    EXPECT_FALSE(f->Arquivo(QStringLiteral("vazio"))); // a file field left empty

    // In urlencoded bodies '+' decodes to a space and %C3%A9 to é.
    const auto u = TFormularioAdmin::DoCorpo("application/x-www-form-urlencoded", "a=1+2&b=%C3%A9&b=x");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Campo(QStringLiteral("a")), QStringLiteral("1 2"));
    EXPECT_EQ(u->Campos(QStringLiteral("b")), (QStringList{QStringLiteral("é"), "x"}));

    // Each pair must be refused: a type that is neither form kind, multipart with no boundary
    // parameter, a body that ends before the closing delimiter, and a part whose disposition has
    // no name.
    for (const auto& [t, c] : std::vector<std::pair<QByteArray, QByteArray>>{
             {"text/plain", "a=1"},
             {"multipart/form-data", "--x\r\n"},                                        // no boundary
             {tipo, "------X1\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"}, // never closed
             {tipo, "------X1\r\nContent-Type: text/plain\r\n\r\n1\r\n------X1--"},     // no name
         })
        EXPECT_FALSE(TFormularioAdmin::DoCorpo(t, c)) << c.toStdString();
}

// A supervisor keeps the figures and the queue but gets 403 on every set-up page, posting with a
// valid token too; an administrator is served; a post without the session's token changes nothing.
TEST_F(PaginasAdminWeb, SoAdministradorEComTokenDoFormulario) {
    // Without a session the admin index redirects; only the Location is checked.
    EXPECT_EQ(Get(QStringLiteral("/admin")).localizacao, "/login"); // no session
    Entra(QStringLiteral("supervisora"), kSenhaSupervisor);
    EXPECT_EQ(Get(QStringLiteral("/")).status, 200);
    EXPECT_EQ(Get(QStringLiteral("/fila")).status, 200);
    // The supervisor's home page carries no link to /admin.
    EXPECT_FALSE(Get(QStringLiteral("/")).corpo.contains(QLatin1String("/admin\"")));
    // Row count taken before the supervisor's post, to show that the post wrote nothing.
    const QString grupos = Contagem(QStringLiteral("ATEND_GRUPO_TIPO"));
    for (const char* caminho : {"/admin", "/admin/empresa", "/admin/grupos", "/admin/historico"})
        EXPECT_EQ(Get(QLatin1String(caminho)).status, 403) << caminho;
    // Posted with the supervisor's valid token, so the 403 comes from the missing right and not
    // from the token.
    EXPECT_EQ(
        Post(QStringLiteral("/admin/grupos"), Campos({{"titulo", QStringLiteral("Da supervisora")}})).status,
        403);
    EXPECT_EQ(Contagem(QStringLiteral("ATEND_GRUPO_TIPO")), grupos);

    Entra(QStringLiteral("chefe"), kSenhaAdmin);
    const RespostaAdmin indice = Get(QStringLiteral("/admin"));
    EXPECT_EQ(indice.status, 200);
    // All eight set-up pages must be linked from the administrator's index.
    for (const char* pagina :
         {"empresa", "grupos", "servicos", "guiches", "usuarios", "regras", "versoes", "historico"})
        EXPECT_TRUE(indice.corpo.contains(QStringLiteral("href=\"/admin/%1\"").arg(QLatin1String(pagina))))
            << pagina;
    EXPECT_TRUE(Get(QStringLiteral("/")).corpo.contains(QLatin1String("href=\"/admin\"")));
    // The administrator posting without a token is refused as well, and the count stays unchanged.
    EXPECT_EQ(Post(QStringLiteral("/admin/grupos"), Campos({{"titulo", QStringLiteral("Sem token")}}), false)
                  .status,
              403);
    EXPECT_EQ(Contagem(QStringLiteral("ATEND_GRUPO_TIPO")), grupos);
    // The right is read at every request: taken away, the next click is refused.
    direto->Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCPRIVILEGED = '0' WHERE UCLOGIN = 'chefe'"));
    // Same session as before; only the database value changed between the two requests.
    EXPECT_EQ(Get(QStringLiteral("/admin")).status, 403);
}

// The company: a wrong CNPJ check digit, a short CEP, an unknown state, a 2 MB picture and a text
// file named ".png" are refused with nothing written; a good form with a picture is saved, the
// picture re-encoded and previewed, and the change is in the history.
TEST_F(PaginasAdminWeb, EmpresaRecusadaOuGravadaComImagens) {
    Entra(QStringLiteral("chefe"), kSenhaAdmin);
    // Snapshot of the name and CNPJ joined by '|', with a missing CNPJ read as empty text; it is
    // compared after every refusal.
    const QString antes =
        Valor(QStringLiteral("SELECT RAZAOSOCIAL || '|' || COALESCE(CNPJ, '') FROM EMPRESA"));
    const QUrlQuery boa = Campos({{"razaosocial", QStringLiteral("Cartório Modelo Ltda")},
                                  {"fantasia", QStringLiteral("Cartório Modelo")},
                                  {"endereco", QStringLiteral("Rua das Flores")},
                                  {"numeropredio", QStringLiteral("100")},
                                  {"bairro", QStringLiteral("Centro")},
                                  {"cep", QStringLiteral("01310100")},
                                  {"cidade", QStringLiteral("São Paulo")},
                                  {"estado", QStringLiteral("SP")},
                                  {"telefone", QStringLiteral("1133334444")},
                                  {"cnpj", QStringLiteral("11222333000181")}});
    // `com` copies the good form and replaces a single field, so each refused form differs in one
    // value from a form that would be saved. For the CNPJ case only the last digit changes, from 1
    // to 2.
    auto com = [&](const char* campo, const QString& valor) {
        QUrlQuery q = boa;
        q.removeAllQueryItems(QLatin1String(campo));
        q.addQueryItem(QLatin1String(campo), valor);
        return q;
    };
    QByteArray grande = Imagem("BMP", 820); // about 2 MB
    // Confirms the picture really exceeds 1.9 MB before it is used as the oversized case.
    ASSERT_GT(grande.size(), 1900000);
    // Company refusals carry files, so they go through PostArquivos instead of PostaCasos, and
    // they are checked against the snapshot instead of a row count.
    const struct {
        const char* caso;
        QUrlQuery campos;
        std::vector<std::tuple<QString, QString, QByteArray>> arquivos;
        const char* campo;
    } recusas[] = {
        {"CNPJ check digit", com("cnpj", QStringLiteral("11222333000182")), {}, "cnpj"},
        {"CEP of 4 digits", com("cep", QStringLiteral("0131")), {}, "cep"},
        {"unknown state", com("estado", QStringLiteral("XX")), {}, "estado"},
        {"empty name", com("razaosocial", QString()), {}, "razaosocial"},
        {"2 MB picture",
         boa,
         {{QStringLiteral("logotipo"), QStringLiteral("grande.bmp"), grande}},
         "logotipo"},
        {"text named .png",
         boa,
         {{QStringLiteral("logorel"), QStringLiteral("logo.png"), "isto nao e uma imagem\n"}},
         "logorel"},
    };
    for (const auto& c : recusas) {
        EsperaRecusa(PostArquivos(QStringLiteral("/admin/empresa"), c.campos, c.arquivos),
                     QLatin1String(c.campo), c.caso);
        EXPECT_EQ(Valor(QStringLiteral("SELECT RAZAOSOCIAL || '|' || COALESCE(CNPJ, '') FROM EMPRESA")),
                  antes)
            << c.caso;
    }

    // The good form with a JPEG logotipo; success redirects back to the page with ?gravado=1.
    const RespostaAdmin gravada =
        PostArquivos(QStringLiteral("/admin/empresa"), boa,
                     {{QStringLiteral("logotipo"), QStringLiteral("logo.jpg"), Imagem("JPEG")}});
    ASSERT_EQ(gravada.status, 303) << gravada.corpo.toStdString();
    EXPECT_EQ(gravada.localizacao, "/admin/empresa?gravado=1");
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT FANTASIA || '|' || CNPJ || '|' || CEP || '|' || ESTADO FROM EMPRESA")),
        QStringLiteral("Cartório Modelo|11222333000181|01310100|SP"));
    // Pulls the logo preview's data URI from the page and decodes its base64. It must start with
    // the PNG signature even though a JPEG was sent.
    const QByteArray logo = QByteArray::fromBase64(
        QRegularExpression(
            QStringLiteral("alt=\"Logotipo do quiosque\" src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""))
            .match(Get(QStringLiteral("/admin/empresa?gravado=1")).corpo)
            .captured(1)
            .toLatin1());
    EXPECT_TRUE(logo.startsWith("\x89PNG")) << "the JPEG is stored re-encoded and previewed";
    // The pages' header takes the new name from the database's event, not from the next timed reading.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Get(QStringLiteral("/"))
                .corpo.contains(QStringLiteral("<strong>Cartório Modelo</strong>"));
        },
        5000));
    // The history must list the saved company name and the login that made the change.
    const QString historico = Get(QStringLiteral("/admin/historico")).corpo;
    EXPECT_TRUE(historico.contains(QStringLiteral("Cartório Modelo Ltda"))) << historico.toStdString();
    EXPECT_TRUE(historico.contains(QLatin1String("chefe")));
}

// Groups, services, terminals, users and rules: a table of posts, each refused with its field's
// message and nothing written, or saved.
TEST_F(PaginasAdminWeb, CadastrosAceitosERecusados) {
    Entra(QStringLiteral("chefe"), kSenhaAdmin);
    // Lowest existing group id, given to every service case.
    const QString grupo =
        Valor(QStringLiteral("SELECT FIRST 1 ID_GRUPO_TIPO FROM ATEND_GRUPO_TIPO ORDER BY 1"));
    // The active service with letters CA. It is reused for the duplicate-letters refusal and as
    // the terminal's only service.
    const QString tipoCA = Valor(
        QStringLiteral("SELECT FIRST 1 ID_ATEND_TIPO FROM ATEND_TIPO WHERE SIGLA = 'CA' AND SITUACAO = 'A'"));
    // The order matters. The XY case without a title runs before XY is saved, so it fails on the
    // title and not on duplicate letters. The terminal's refused and saved cases share one MAC,
    // which works only because the refusal wrote nothing.
    const CasoCadastro casos[] = {
        {"group without title", "/admin/grupos", Campos({{"titulo", QString()}, {"situacao", "S"}}), "titulo",
         "ATEND_GRUPO_TIPO", 0},
        {"group", "/admin/grupos",
         Campos({{"titulo", QStringLiteral("Protocolo")},
                 {"ordem", "5"},
                 {"cor_botao", "clNavy"},
                 {"situacao", "S"}}),
         "", "ATEND_GRUPO_TIPO", 1},
        {"three letters", "/admin/servicos",
         Campos({{"sigla", "ABC"},
                 {"titulo", QStringLiteral("Três")},
                 {"id_grupo_tipo", grupo},
                 {"situacao", "S"}}),
         "sigla", "ATEND_TIPO", 0},
        {"duplicate active letters", "/admin/servicos",
         Campos({{"sigla", "CA"},
                 {"titulo", QStringLiteral("Outro cadastro")},
                 {"id_grupo_tipo", grupo},
                 {"situacao", "S"}}),
         "sigla", "ATEND_TIPO", 0},
        {"service without title", "/admin/servicos",
         Campos({{"sigla", "XY"}, {"titulo", QString()}, {"id_grupo_tipo", grupo}, {"situacao", "S"}}),
         "titulo", "ATEND_TIPO", 0},
        {"service", "/admin/servicos",
         Campos({{"sigla", "XY"},
                 {"titulo", QStringLiteral("Serviço XY")},
                 {"id_grupo_tipo", grupo},
                 {"cor_botao", "$00804000"},
                 {"cor_fonte", "clWhite"},
                 {"tamanho_fonte", "20"},
                 {"situacao", "S"}}),
         "", "ATEND_TIPO", 1},
        {"unknown mode", "/admin/guiches",
         Campos({{"mac_address", "AA:BB:CC:00:00:09"},
                 {"nome_exibicao", QStringLiteral("Guichê 9")},
                 {"atendimento", "ZZ"},
                 {"tipos", tipoCA},
                 {"situacao", "S"}}),
         "atendimento", "ATEND_TERMINAL", 0},
        {"terminal", "/admin/guiches",
         Campos({{"mac_address", "AA:BB:CC:00:00:09"},
                 {"nome_exibicao", QStringLiteral("Guichê 9")},
                 {"atendimento", "PN"},
                 {"tipos", tipoCA},
                 {"situacao", "S"}}),
         "", "ATEND_TERMINAL", 1},
        {"ratio not a number", "/admin/regras",
         Campos({{"relacao_pref_normal", "muitas"},
                 {"limite_rechamadas", "2"},
                 {"tempo_painel", "3"},
                 {"tela_pref_normal", "S"}}),
         "relacao_pref_normal", "ATEND_PARAMETRO", 0},
    };
    PostaCasos(casos);
    // The saved service is active and keeps its button colour exactly as typed.
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM ATEND_TIPO WHERE SIGLA = 'XY' AND SITUACAO = 'A' AND "
                             "COR_BOTAO = '$00804000'")),
        QStringLiteral("1"));
    const QString terminal =
        Valor(QStringLiteral("SELECT ID_ATEND_TERM FROM ATEND_TERMINAL WHERE MAC_ADDRESS = "
                             "'AA:BB:CC:00:00:09'"));
    // LIST over a single linked service gives just its id with no separator, so this requires
    // tipoCA to be the terminal's only service.
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(ID_ATEND_TIPO) FROM ATEND_TERM_TIPO WHERE ID_ATEND_TERM = ") +
                    terminal),
              tipoCA);
    // A preview draws the button from what was typed and saves nothing.
    const QString tipos = Contagem(QStringLiteral("ATEND_TIPO"));
    // previa=1 asks for a preview: status 200, a button drawn in clMaroon (expected as #800000),
    // and no new row. No group is sent with it.
    const RespostaAdmin previa =
        Post(QStringLiteral("/admin/servicos"), Campos({{"sigla", "PV"},
                                                        {"titulo", QStringLiteral("Prévia")},
                                                        {"cor_botao", "clMaroon"},
                                                        {"situacao", "S"},
                                                        {"previa", "1"}}));
    EXPECT_EQ(previa.status, 200);
    EXPECT_TRUE(previa.corpo.contains(QLatin1String("fill=\"#800000\" stroke=\"#333\"")));
    EXPECT_EQ(Contagem(QStringLiteral("ATEND_TIPO")), tipos);
    // The list shows the button's colour as the kiosk reads it: $00BBGGRR.
    EXPECT_TRUE(Get(QStringLiteral("/admin/servicos")).corpo.contains(QLatin1String("fill=\"#004080\"")));
    // The rules and the recall limit, and the history of every change above.
    EXPECT_EQ(Post(QStringLiteral("/admin/regras"), Campos({{"relacao_pref_normal", "4"},
                                                            {"limite_rechamadas", "5"},
                                                            {"tempo_painel", "4"},
                                                            {"tela_pref_normal", "F"}}))
                  .status,
              303);
    // The first parameter row by id must hold the new ratio of 4.
    EXPECT_EQ(Valor(QStringLiteral(
                  "SELECT FIRST 1 RELACAO_PREF_NORMAL FROM ATEND_PARAMETRO ORDER BY ID_ATEND_PARAM")),
              QStringLiteral("4"));
    const QString historico = Get(QStringLiteral("/admin/historico")).corpo;
    // The history must show a changed column's name and the new terminal's name.
    EXPECT_TRUE(historico.contains(QLatin1String("LIMITE_RECHAMADAS"))) << historico.toStdString();
    EXPECT_TRUE(historico.contains(QStringLiteral("Guichê 9")));
    // A justification, the last list the pages write.
    const QString justificativas = Contagem(QStringLiteral("ATEND_JUSTIFICATIVA"));
    EXPECT_EQ(Post(QStringLiteral("/admin/justificativas"),
                   Campos({{"descricao", QStringLiteral("Documento ilegível")}, {"situacao", "S"}}))
                  .status,
              303);
    // One more justification row after a 303.
    EXPECT_EQ(Contagem(QStringLiteral("ATEND_JUSTIFICATIVA")).toInt(), justificativas.toInt() + 1);
}

// Users as the database owner runs qir-web (the embedded demo): created with a password, or
// refused with nothing written.
TEST_F(PaginasAdminWeb, UsuariosGravadosComoDono) {
    // Restarts qir-web with the test's own environment instead of the machine user's; the login
    // comes after the restart.
    IniciaWeb({"--local", banco.Local()}, true);
    Entra(QStringLiteral("chefe"), kSenhaAdmin);
    // All three cases use the login beatriz. The two refusals write nothing, so the third can
    // still create it.
    const CasoCadastro casos[] = {
        {"short password", "/admin/usuarios",
         Campos({{"login", "beatriz"},
                 {"nome", QStringLiteral("Beatriz Souza")},
                 {"papel", "atendente"},
                 {"senha", "curta"}}),
         "senha", "UC_USUARIOS", 0},
        {"unknown role", "/admin/usuarios",
         Campos({{"login", "beatriz"}, {"nome", QStringLiteral("Beatriz Souza")}, {"papel", "dono"}}),
         "papel", "UC_USUARIOS", 0},
        {"attendant", "/admin/usuarios",
         Campos({{"login", "beatriz"},
                 {"nome", QStringLiteral("Beatriz Souza")},
                 {"papel", "atendente"},
                 {"senha", "senha-da-beatriz"}}),
         "", "UC_USUARIOS", 1},
    };
    PostaCasos(casos);
    // The new attendant logs in nowhere here (not a supervisor), but the password was stored.
    EXPECT_FALSE(
        Valor(QStringLiteral("SELECT UCSENHA_HASH FROM UC_USUARIOS WHERE UCLOGIN = 'beatriz'")).isEmpty());
    EXPECT_TRUE(Get(QStringLiteral("/admin/usuarios")).corpo.contains(QStringLiteral("Beatriz Souza")));
}

// Under the web's role the users and versions pages list what exists and say that their changes
// are made with qir-admin on the server; a forged post with a valid token (making oneself or a new
// login an administrator, registering a version) is refused with nothing written.
TEST_F(PaginasAdminWeb, SobOPapelUsuariosEVersoesSoNoServidor) {
    Entra(QStringLiteral("chefe"), kSenhaAdmin);
    // Under the web role, the users page must answer 200, list existing logins, name the qir-admin
    // command to use, and offer no cadastro form; the versions page follows below.
    const RespostaAdmin usuarios = Get(QStringLiteral("/admin/usuarios"));
    EXPECT_EQ(usuarios.status, 200);
    EXPECT_TRUE(usuarios.corpo.contains(QLatin1String("<td>supervisora</td>")))
        << usuarios.corpo.toStdString();
    EXPECT_TRUE(usuarios.corpo.contains(QLatin1String("qir-admin user-password")));
    EXPECT_FALSE(usuarios.corpo.contains(QLatin1String("<form class=\"cadastro\"")));
    const RespostaAdmin versoes = Get(QStringLiteral("/admin/versoes"));
    EXPECT_EQ(versoes.status, 200);
    EXPECT_TRUE(versoes.corpo.contains(QLatin1String("qir-admin register-version")));
    EXPECT_TRUE(versoes.corpo.contains(QStringLiteral("Versões registradas")));
    EXPECT_FALSE(versoes.corpo.contains(QLatin1String("<form class=\"cadastro\"")));

    // The supervisor's id, sent as `chave` so that the forged post edits an existing user instead
    // of creating one.
    const QString supervisora =
        Valor(QStringLiteral("SELECT UCIDUSER FROM UC_USUARIOS WHERE UCLOGIN = 'supervisora'"));
    // One text holding the count plus every user's login, privilege, inactive flag and password
    // hash, so a change to any of them shows as a difference.
    const QString estado = QStringLiteral(
        "SELECT COUNT(*) || '|' || LIST(UCLOGIN || UCPRIVILEGED || UCINATIVE || COALESCE(UCSENHA_HASH, '')) "
        "FROM UC_USUARIOS");
    const QString versao =
        QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(LIST(VERSAO), '') FROM UC_VERSAO");
    const QString usuariosAntes = Valor(estado);
    const QString versoesAntes = Valor(versao);
    const struct {
        const char* caso;
        const char* pagina;
        QUrlQuery campos;
    } forjados[] = {
        {"new administrator", "/admin/usuarios",
         Campos({{"login", "intruso"},
                 {"nome", QStringLiteral("Intruso")},
                 {"papel", "administrador"},
                 {"senha", "senha-do-intruso"}})},
        {"supervisor made administrator", "/admin/usuarios",
         Campos({{"chave", supervisora},
                 {"nome", QStringLiteral("Supervisora")},
                 {"papel", "administrador"},
                 {"situacao", "S"},
                 {"senha", "outra-senha-qualquer"}})},
        {"version", "/admin/versoes",
         Campos({{"programa", "senhas"}, {"versao", "9.0.0.1"}, {"sem_arquivo", "S"}})},
    };
    // Every forged post carries the valid token. Each must get a 403 with "Nada foi gravado" and a
    // hint naming qir-admin, and both snapshots must stay unchanged afterwards.
    for (const auto& f : forjados) {
        const RespostaAdmin r = Post(QLatin1String(f.pagina), f.campos);
        EXPECT_EQ(r.status, 403) << f.caso << r.corpo.toStdString();
        EXPECT_TRUE(r.corpo.contains(QLatin1String("Nada foi gravado"))) << f.caso;
        EXPECT_TRUE(r.corpo.contains(QLatin1String("qir-admin"))) << f.caso;
    }
    EXPECT_EQ(Valor(estado), usuariosAntes);
    EXPECT_EQ(Valor(versao), versoesAntes);
}

// Versions: the archive gets the checks of qir-admin register-version (a text file is no update
// archive, a version is four numbers), nothing registered when refused; a number alone is.
TEST_F(PaginasAdminWeb, VersaoComAsVerificacoesDoRegistro) {
    // Restarted with the test's own environment, as in the users test, so versions can be
    // registered here.
    IniciaWeb({"--local", banco.Local()}, true);
    Entra(QStringLiteral("chefe"), kSenhaAdmin);
    const QString versoes =
        QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(LIST(VERSAO), '') FROM UC_VERSAO");
    const QString antes = Valor(versoes);
    // A version form with neither an archive nor sem_arquivo; posted alone, it is the third
    // refusal.
    const QUrlQuery boa = Campos({{"programa", "senhas"}, {"versao", "9.0.0.1"}});
    const struct {
        const char* caso;
        QUrlQuery campos;
        std::vector<std::tuple<QString, QString, QByteArray>> arquivos;
        const char* campo;
    } recusas[] = {
        {"three numbers",
         Campos({{"programa", "senhas"}, {"versao", "9.0.1"}, {"sem_arquivo", "S"}}),
         {},
         "versao"},
        {"text named .zip",
         boa,
         {{QStringLiteral("arquivo"), QStringLiteral("senhas.zip"), "nao e um zip\n"}},
         "arquivo"},
        {"newer without its archive", boa, {}, "arquivo"},
    };
    for (const auto& c : recusas) {
        const RespostaAdmin r = PostArquivos(QStringLiteral("/admin/versoes"), c.campos, c.arquivos);
        EsperaRecusa(r, QLatin1String(c.campo), c.caso);
        // The refusal page must not contain the system temp directory followed by a slash, so no
        // server-side temporary path appears in it.
        EXPECT_FALSE(r.corpo.contains(QDir::tempPath() + u'/')) << c.caso << ": the server's copy is named";
        EXPECT_EQ(Valor(versoes), antes) << c.caso;
    }
    // Adding sem_arquivo=S to the same form registers the number without an archive.
    QUrlQuery soNumero = boa;
    soNumero.addQueryItem(QStringLiteral("sem_arquivo"), QStringLiteral("S"));
    EXPECT_EQ(PostArquivos(QStringLiteral("/admin/versoes"), soNumero, {}).status, 303);
    EXPECT_TRUE(Valor(versoes).contains(QLatin1String("9.0.0.1")));
    EXPECT_TRUE(Get(QStringLiteral("/admin/versoes")).corpo.contains(QLatin1String("<td>9.0.0.1</td>")));
}

// In a network each office has its own set-up pages under /e/NOME/admin, for the logins that are
// administrators there: the same person, a supervisor only in the other office, gets 403 there.
TEST_F(PaginasAdminWeb, NaRedeCadaEscritorioComSeusAdministradores) {
    // A second server database, given to the office named norte.
    BancoServidorTeste outro;
    // There chefe is only a supervisor, because no UCPRIVILEGED update is made on that database.
    Usuario(QStringLiteral("chefe"), kSenhaAdmin, {QStringLiteral("--supervisor")}, outro.Local());
    MaquinaTeste maquinaNorte(outro.Local(), QStringLiteral("web"));
    QProcessEnvironment norte;
    // The norte machine user's credentials go in through QIR_DB_*_NORTE variables, added on top of
    // the fixture machine's environment.
    norte.insert(QStringLiteral("QIR_DB_USER_NORTE"), maquinaNorte.credencial.usuario);
    norte.insert(QStringLiteral("QIR_DB_PASSWORD_NORTE"), maquinaNorte.credencial.senha);
    norte.insert(QStringLiteral("QIR_DB_ROLE_NORTE"), maquinaNorte.credencial.papel);
    // Each --escritorio gives a name=database pair; that office's pages are served under
    // /e/<name>/.
    IniciaWeb({"--escritorio", "centro=" + banco.Local(), "--escritorio", "norte=" + outro.Local()}, false,
              norte);
    // The token is read from /rede instead of the default home page.
    Entra(QStringLiteral("chefe"), kSenhaAdmin, QStringLiteral("/rede"));
    const RespostaAdmin indice = Get(QStringLiteral("/e/centro/admin"));
    EXPECT_EQ(indice.status, 200);
    EXPECT_TRUE(indice.corpo.contains(QLatin1String("href=\"/e/centro/admin/grupos\"")));
    // Same login and session, but the admin index of norte refuses it.
    EXPECT_EQ(Get(QStringLiteral("/e/norte/admin")).status, 403);
    EXPECT_EQ(Get(QStringLiteral("/e/norte/")).status, 200); // still a supervisor there

    const RespostaAdmin gravado =
        Post(QStringLiteral("/e/centro/admin/grupos"),
             Campos({{"titulo", QStringLiteral("Só no centro")}, {"situacao", "S"}}));
    EXPECT_EQ(gravado.status, 303);
    // The redirect keeps the /e/centro prefix.
    EXPECT_EQ(gravado.localizacao, "/e/centro/admin/grupos?gravado=1");
    // Contagem's argument carries the WHERE clause after the table name.
    EXPECT_EQ(Contagem(QStringLiteral("ATEND_GRUPO_TIPO WHERE TITULO = 'Só no centro'")),
              QStringLiteral("1"));
    // Posting to norte's group page is refused for the same login.
    EXPECT_EQ(Post(QStringLiteral("/e/norte/admin/grupos"), Campos({{"titulo", QStringLiteral("Do norte")}}))
                  .status,
              403);
}
