/*
 * Runs the panel's HTTP server. It routes each request by path to the static assets, the public
 * password pages, login and logout, the network page or one office's pages, and it admits
 * live-page WebSockets only after checking session, origin and a global cap. When Rede() is true
 * each office is matched by its base path /e/<name>; otherwise the first office takes every path.
 * Database reads and login checks run off the event loop, and their callbacks answer through a
 * shared responder. A timer sweeps expired sessions and login counts, and closes the live pages of
 * sessions that have ended.
 */
#include "ServidorWeb.h"

#include "data/firebird/PoolAnexos.h"
#include "environment/AcessoUsuario.h"
#include "environment/untInfoConexao.h"
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "services/untLib_Funcoes.h"
#include "web/PaginaSenha.h"
#include "web/PaginasWeb.h"
#include "web/PorteiroWeb.h"
#include "web/RespostaWeb.h"
#include "web/admin/PaginasAdmin.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <map>
#include <sodium.h>

namespace {

// Name of the cookie that carries the session id, read from each request and written by
// CookieSessao.
const QByteArray kCookie = QByteArrayLiteral("qir_sessao");
// Cap over all live pages, counting network pages plus each office's own; at the cap a new upgrade
// is closed.
constexpr int kMaximoPaginasAoVivo = 2000;
// Limit handed to CampoLimitado for every form or query field read through Campo.
constexpr int kTamanhoMaximoCampo = 200;
// Bytes allowed in one incoming WebSocket frame or message; pages are never expected to send
// anything.
constexpr qint64 kQuadroMaximo = 1024;
// Grace time after a socket enters the closing state before it is aborted.
constexpr int kFechamentoMs = 1000;
// Sweep period of Varre: 30000 ms, that is every 30 seconds.
constexpr int kVarreduraMs = 30000;

// A page whose figures could not be read: it says so, with the database's first line.
void RespondeSemBanco(QHttpServerResponder& r, TContextoPagina contexto, const QString& titulo,
                      const QString& erro) {
    // contexto is taken by value, so marking the database as down here leaves the caller's copy
    // unchanged.
    contexto.bancoOk = false;
    RespondeHtml(
        r, TStatus::ServiceUnavailable,
        PaginaAviso(
            contexto, titulo,
            QStringLiteral("Não foi possível ler o banco de dados: %1").arg(erro.section(u'\n', 0, 0))));
}

// 303 See Other makes the browser follow with a GET, so reloading after a form POST does not send
// the form again.
void Redireciona(QHttpServerResponder& r, const QByteArray& destino, const TCabecalhos& extras = {}) {
    // Copied so that Location is added without touching the caller's list.
    TCabecalhos cabecalhos = extras;
    cabecalhos.emplace_back("Location", destino);
    Responde(r, TStatus::SeeOther, "text/plain; charset=utf-8", "", cabecalhos);
}

QUrlQuery Formulario(const QHttpServerRequest& request) {
    return CamposFormulario(request.body());
}

QString Campo(const QUrlQuery& q, const char* nome) {
    return CampoLimitado(q, nome, kTamanhoMaximoCampo);
}

// What no page sends: a live page that sends anything, or a frame past the small limit, is closed.
void LimitaEntrada(QWebSocket* s) {
    // Anything past 1024 bytes is refused by the socket itself, before fecha is ever reached.
    s->setMaxAllowedIncomingFrameSize(kQuadroMaximo);
    s->setMaxAllowedIncomingMessageSize(kQuadroMaximo);
    // Sends the close handshake first; the queued abort runs on a later event-loop pass, after
    // this handler returns, and ends the socket even if the peer never answers the close.
    auto fecha = [s] {
        s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("nada a receber"));
        QMetaObject::invokeMethod(s, &QWebSocket::abort, Qt::QueuedConnection);
    };
    // Any text or binary frame at all triggers fecha, so a page that sends anything is dropped.
    QObject::connect(s, &QWebSocket::textFrameReceived, s, fecha);
    QObject::connect(s, &QWebSocket::binaryFrameReceived, s, fecha);
    // A close that the other side never completes (a huge frame still arriving) ends anyway.
    QObject::connect(s, &QWebSocket::stateChanged, s, [s](QAbstractSocket::SocketState estado) {
        // The timer takes s as its context, so it does nothing if the socket is destroyed first.
        if (estado == QAbstractSocket::ClosingState)
            QTimer::singleShot(kFechamentoMs, s, &QWebSocket::abort);
    });
}

// An empty field gives padrao, while text that is not a valid ISO date (such as "abc") gives
// nullopt, which callers turn into a 400 page.
std::optional<QDate> Data(const QUrlQuery& q, const char* nome, const QDate& padrao) {
    const QString texto = Campo(q, nome);
    if (texto.isEmpty())
        return padrao;
    const QDate d = QDate::fromString(texto, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

// Splits at the last colon so that IPv6 works: "[::1]:8080" gives host "::1" and port 8080. dois
// <= 0 rejects text with no colon (-1) as well as an empty host such as ":80".
bool LeEnderecoEscuta(const QString& texto, QHostAddress& endereco, quint16& porta) {
    const qsizetype dois = texto.lastIndexOf(u':');
    if (dois <= 0)
        return false;
    QString host = texto.left(dois);
    // Brackets are stripped only when both are present.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool numero = false;
    const int p = texto.mid(dois + 1).toInt(&numero);
    // The port must be a whole number from 1 to 65535, so 0 is refused. setAddress parses only
    // literal addresses, so a host name such as "localhost" is refused too.
    if (!numero || p < 1 || p > 65535 || !endereco.setAddress(host))
        return false;
    porta = static_cast<quint16>(p);
    return true;
}

// A single office with an empty name, so its base is empty and its paths carry no /e/ prefix.
TServidorWeb::TServidorWeb(const TParametrosConexao& p_Parametros, bool p_Https, QObject* dono)
    : TServidorWeb(std::vector<TEscritorio>{{QString(), p_Parametros}}, p_Https, dono) {}

// The gatekeeper receives LimiteCorpo as a callback, so the allowed body size is chosen from the
// headers before any body is read.
TServidorWeb::TServidorWeb(const std::vector<TEscritorio>& p_Escritorios, bool p_Https, QObject* dono)
    : QAbstractHttpServer(dono), m_https(p_Https),
      m_porteiro(new TPorteiroWeb(
          this, [this](const TCabecalhoPedido& c) { return LimiteCorpo(c); }, TPorteiroWeb::TLimites(),
          this)),
      m_admin(new TPaginasAdmin(this)) {
    AtivaHsts(p_Https);
    // One check at a time: each takes the hash's memory (64 MB) for a moment.
    m_verificacoes.setMaxThreadCount(1);
    m_varredura.setInterval(kVarreduraMs);
    connect(&m_varredura, &QTimer::timeout, this, &TServidorWeb::Varre);
    m_varredura.start();
    for (const TEscritorio& e : p_Escritorios) {
        // Named offices live under "/e/<name>"; the nameless one gets an empty base.
        const QString base = e.nome.isEmpty() ? QString() : QStringLiteral("/e/") + e.nome;
        m_escritorios.push_back(std::make_unique<TEscritorioWeb>(e.nome, base, e.parametros, this));
        // Every read by any office triggers TransmiteRede, so network pages refresh after each
        // office read.
        connect(m_escritorios.back().get(), &TEscritorioWeb::Leu, this, &TServidorWeb::TransmiteRede);
        TEscritorioWeb& escritorio = *m_escritorios.back();
        // Keyed by the office's address, which stays put because the vector holds unique_ptrs;
        // every office gets an entry, which PaginasSenhaDoCaminho relies on with at().
        m_paginasSenha[&escritorio] =
            std::make_unique<TPaginasSenha>(escritorio.Parametros(), escritorio.Avisos());
    }
    // Upgraded sockets are picked up one batch at a time by NovaConexaoAoVivo.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &TServidorWeb::NovaConexaoAoVivo);
}

TServidorWeb::~TServidorWeb() {
    Encerra();
}

bool TServidorWeb::NomeValido(const QString& nome) {
    // From 1 to 40 letters, digits, underscores or hyphens, so a name fits in one path segment and
    // contains no slash.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    return valido.match(nome).hasMatch();
}

void TServidorWeb::DefineTls(const QSslConfiguration& tls) {
    // Must be called before Escuta, which hands the configuration held at that moment to the
    // gatekeeper.
    m_tls = tls;
}

quint16 TServidorWeb::Escuta(const QHostAddress& endereco, quint16 porta) {
    // Returns 0 when listening fails; otherwise it returns the port actually bound, so asking for
    // port 0 yields the one the system picked.
    QTcpServer* servidor = m_porteiro->Escuta(endereco, porta, m_tls);
    if (!servidor)
        return 0;
    bind(servidor);
    return servidor->serverPort();
}

// Example: a multipart POST to /e/a/admin/versoes with a live session cookie gets the configured
// megabytes, another multipart /admin/ path gets kCorpoEnvioAdmin, and everything else, including
// a missing or expired cookie, gets kCorpoFormulario.
qint64 TServidorWeb::LimiteCorpo(const TCabecalhoPedido& cabecalho) {
    QString resto;
    if (!EscritorioDoCaminho(cabecalho.Caminho(), resto) || !resto.startsWith(QLatin1String("/admin/")) ||
        !cabecalho.Valor("content-type").toLower().startsWith("multipart/form-data"))
        return kCorpoFormulario;
    // Only a session's upload is read at that size; nobody else's large body ever is.
    const QByteArray id = ValorCookie(cabecalho.Valor("cookie"), kCookie);
    if (id.isEmpty() || !m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc()))
        return kCorpoFormulario;
    // The cast comes before the multiplications so they are done in 64 bits: a setting of 50
    // becomes 52428800 bytes.
    return resto == QLatin1String("/admin/versoes")
               ? qint64(Configuracao::MegabytesEnvioVersao()) * 1024 * 1024
               : kCorpoEnvioAdmin;
}

void TServidorWeb::Varre() {
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    m_sessoes.Limpa(agora);
    m_tentativas.Limpa(agora.toMSecsSinceEpoch());
    // The keys are copied first because FechaPaginasDaSessao removes entries from this hash.
    const QList<QByteArray> ids = m_paginasDaSessao.keys();
    for (const QByteArray& id : ids)
        if (!m_sessoes.Sessao(id, agora))
            FechaPaginasDaSessao(id);
    // The refusal summary is logged only when there is something to report.
    if (const QString linha = m_recusas.Linha(); !linha.isEmpty())
        GravaLog(linha, QStringLiteral("S"));
}

void TServidorWeb::SegueSessao(const QByteArray& id, QWebSocket* s) {
    // operator[] creates the list for the first page of a session; removeAll(nullptr) drops
    // pointers that QPointer nulled when their sockets were destroyed, so the list does not keep
    // growing.
    QList<QPointer<QWebSocket>>& paginas = m_paginasDaSessao[id];
    paginas.removeAll(nullptr);
    paginas.append(s);
}

void TServidorWeb::FechaPaginasDaSessao(const QByteArray& id) {
    // The script goes to the login page on this code.
    for (const QPointer<QWebSocket>& s : m_paginasDaSessao.take(id))
        if (s)
            s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("login"));
}

void TServidorWeb::Inicia() {
    for (const auto& e : m_escritorios)
        e->Inicia();
}

// Also runs from the destructor; after a first call the network list is empty, so a second call
// closes no network page again.
void TServidorWeb::Encerra() {
    for (const auto& [escritorio, paginas] : m_paginasSenha)
        paginas->Encerra();
    for (const auto& e : m_escritorios)
        e->Encerra();
    for (const TPaginaRede& p : m_aoVivoRede) {
        // Disconnecting first keeps the disconnected handler from erasing entries of m_aoVivoRede
        // during this loop.
        p.socket->disconnect(this);
        p.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        p.socket->deleteLater();
    }
    m_aoVivoRede.clear();
}

// When Rede() is false the first office takes the whole path, which requires at least one office.
// Otherwise, with base "/e/a": "/e/a" gives resto "/", "/e/a/fila" gives "/fila", and "/e/ab"
// matches no office because the prefix test includes the slash.
TEscritorioWeb* TServidorWeb::EscritorioDoCaminho(const QString& caminho, QString& resto) const {
    if (!Rede()) {
        resto = caminho;
        return m_escritorios.front().get();
    }
    for (const auto& e : m_escritorios) {
        if (caminho == e->Base()) {
            resto = QStringLiteral("/");
            return e.get();
        }
        if (caminho.startsWith(e->Base() + u'/')) {
            resto = caminho.mid(e->Base().size());
            return e.get();
        }
    }
    return nullptr;
}

TPaginasSenha* TServidorWeb::PaginasSenhaDoCaminho(const QString& caminho) const {
    QString resto;
    const TEscritorioWeb* escritorio = EscritorioDoCaminho(caminho, resto);
    // Only a path that falls under an office and that TPaginasSenha recognises gets that office's
    // password pages.
    return escritorio && TPaginasSenha::EhCaminho(resto) ? m_paginasSenha.at(escritorio).get() : nullptr;
}

QString TServidorWeb::FragmentoRedeAtual(const QHash<QString, int>& acesso) const {
    std::vector<TResumoEscritorio> resumos;
    for (const auto& e : m_escritorios) {
        // An office the session cannot reach is still listed, but with no base, company or
        // figures, and marked as not accessible.
        if (!acesso.contains(e->Nome())) {
            // That it is away is no secret; its figures and name in the database are.
            resumos.push_back(
                {e->Nome(), QString(), QString(), e->Lido(), e->BancoOk(), e->UltimoErro(), nullptr, false});
            continue;
        }
        resumos.push_back({e->Nome(), e->Base(), e->Empresa(), e->Lido(), e->BancoOk(), e->UltimoErro(),
                           e->Agora() ? &*e->Agora() : nullptr, true});
    }
    return FragmentoRede(resumos);
}

// The version number grows on every broadcast, even when some pages are skipped because nothing
// they show changed.
void TServidorWeb::TransmiteRede() {
    if (!Rede() || m_aoVivoRede.empty())
        return;
    ++m_versaoRede;
    // Pages of sessions with the same offices see the same figures: written once for each set.
    QHash<QList<QString>, QByteArray> porAcesso;
    for (TPaginaRede& p : m_aoVivoRede) {
        // QHash key order is unspecified, so the office names are sorted to give one key per set
        // of offices.
        QList<QString> chave = p.acesso.keys();
        std::sort(chave.begin(), chave.end());
        auto it = porAcesso.find(chave);
        if (it == porAcesso.end())
            it = porAcesso.insert(chave, MensagemAoVivo(true, FragmentoRedeAtual(p.acesso)));
        const QByteArray& conteudo = *it;
        if (conteudo == p.mensagem)
            continue; // nothing this page shows has changed
        p.mensagem = conteudo;
        // The text sent is the shared message with the current version added; p.mensagem keeps the
        // message without it for the next comparison.
        p.socket->sendTextMessage(ComVersao(conteudo, m_versaoRede));
    }
}

void TServidorWeb::NovaConexaoAoVivo() {
    while (hasPendingWebSocketConnections()) {
        // release takes ownership, so every path below must either hand the socket on or call
        // deleteLater.
        QWebSocket* s = nextPendingWebSocketConnection().release();
        LimitaEntrada(s);
        // Password pages are checked before the session, so their sockets need no cookie.
        if (TPaginasSenha* paginas = PaginasSenhaDoCaminho(s->request().url().path())) {
            paginas->NovaConexao(s);
            continue;
        }
        const QNetworkRequest pedido = s->request();
        const QByteArray id = ValorCookie(pedido.rawHeader("Cookie"), kCookie);
        const QByteArray host = pedido.rawHeader("Host");
        // Pages of this server only: the browser sends the page's origin with the upgrade.
        const bool mesmaOrigem = MesmaOrigem(host, s->origin());
        const std::optional<TSessoesWeb::TSessao> sessao =
            m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc());
        // The count covers network pages plus each office's pages, compared against one global
        // cap.
        int abertas = static_cast<int>(m_aoVivoRede.size());
        for (const auto& e : m_escritorios)
            abertas += e->PaginasAoVivo();
        const QString caminho = pedido.url().path();
        QString resto;
        TEscritorioWeb* escritorio = EscritorioDoCaminho(caminho, resto);
        const bool daRede = Rede() && caminho == QLatin1String("/rede/ao-vivo");
        const bool doEscritorio = escritorio && resto == QLatin1String("/ao-vivo") && sessao &&
                                  sessao->usuarios.contains(escritorio->Nome());
        // Every failed check (wrong origin, no session, cap reached, or a path this session may
        // not watch) ends the same way.
        if (!mesmaOrigem || !sessao || abertas >= kMaximoPaginasAoVivo || (!daRede && !doEscritorio)) {
            s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("login"));
            s->deleteLater();
            continue;
        }
        // Recorded under the session so that logout or expiry closes this page as well.
        SegueSessao(id, s);
        if (doEscritorio) {
            escritorio->AdicionaPagina(s);
            continue;
        }
        // Parented to the server so it is deleted with it; the disconnected handler removes it
        // from the list and deletes it earlier.
        s->setParent(this);
        // The first message goes out at once, so the page need not wait for the next read, and it
        // is stored so TransmiteRede skips identical pushes.
        const QByteArray mensagem = MensagemAoVivo(true, FragmentoRedeAtual(sessao->usuarios));
        m_aoVivoRede.push_back({s, sessao->usuarios, mensagem});
        connect(s, &QWebSocket::disconnected, this, [this, s] {
            std::erase_if(m_aoVivoRede, [s](const TPaginaRede& p) { return p.socket == s; });
            s->deleteLater();
        });
        s->sendTextMessage(ComVersao(mensagem, m_versaoRede));
    }
}

std::optional<TSessoesWeb::TSessao> TServidorWeb::SessaoDe(const QHttpServerRequest& request) {
    const QByteArray id = ValorCookie(request.value("cookie"), kCookie);
    if (id.isEmpty())
        return std::nullopt;
    return m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc());
}

// With no office the context is the network's; otherwise the display name joins company and
// office, for example company "X" and office "a" give "X · a", an empty company gives "a", and an
// empty office name gives "X".
TContextoPagina TServidorWeb::Contexto(const TEscritorioWeb* escritorio, const TSessoesWeb::TSessao& sessao,
                                       const char* atual) const {
    TContextoPagina c;
    c.usuario = escritorio ? sessao.NomeEm(escritorio->Nome()) : sessao.nome;
    c.csrf = sessao.csrf;
    c.atual = QString::fromLatin1(atual);
    c.rede = Rede();
    if (escritorio) {
        c.administrador = sessao.administrador.contains(escritorio->Nome());
        c.escritorio = escritorio->Empresa().isEmpty() ? escritorio->Nome()
                       : escritorio->Nome().isEmpty()
                           ? escritorio->Empresa()
                           : escritorio->Empresa() + QStringLiteral(" · ") + escritorio->Nome();
        c.bancoOk = escritorio->BancoOk();
        c.base = escritorio->Base();
        c.aoVivo = escritorio->Base() + QStringLiteral("/ao-vivo");
        c.avisoSeguranca = escritorio->Parametros().AvisoSenhaPadrao();
    } else {
        c.escritorio = QStringLiteral("Rede de escritórios");
        c.aoVivo = QStringLiteral("/rede/ao-vivo");
    }
    return c;
}

// Sair passes an empty id with Max-Age 0 to clear the cookie; Secure is added only under HTTPS.
QByteArray TServidorWeb::CookieSessao(const QByteArray& id, qint64 maxAge) const {
    return kCookie + '=' + id + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + QByteArray::number(maxAge) +
           (m_https ? "; Secure" : "");
}

bool TServidorWeb::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Qt 6.4 upgrades a WebSocket request only when this returns true having written nothing; the
    // session and the page's origin are checked once the socket is upgraded (NovaConexaoAoVivo).
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        m_porteiro->Promovida(socket);
        // What a live page's socket may hold unread: a large frame waits in the network, not here.
        socket->setReadBufferSize(64 * 1024);
        return true;
    }
    // Shared so that the asynchronous callbacks below keep the responder alive after this method
    // returns. Every branch of this method returns true.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const QString caminho = request.url().path();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (get && caminho == QLatin1String("/estilo.css")) {
        Responde(*responder, TStatus::Ok, "text/css; charset=utf-8", EstiloCss());
        return true;
    }
    if (get && caminho == QLatin1String("/painel.js")) {
        Responde(*responder, TStatus::Ok, "text/javascript; charset=utf-8", ScriptPainel());
        return true;
    }
    // Checked before the session, so these pages need no cookie.
    if (TPaginasSenha* paginas = PaginasSenhaDoCaminho(caminho)) { // public, by private link
        paginas->Responde(request, socket, responder);
        return true;
    }
    if (caminho == QLatin1String("/login")) {
        // A GET of /login with a live session goes straight to "/".
        if (post)
            Login(request, responder);
        else if (SessaoDe(request))
            Redireciona(*responder, "/");
        else
            RespondeHtml(*responder, TStatus::Ok, PaginaLogin(QString(), QString()));
        return true;
    }
    if (caminho == QLatin1String("/sair") && post) {
        Sair(request, responder);
        return true;
    }
    const std::optional<TSessoesWeb::TSessao> sessao = SessaoDe(request);
    // Every later path requires a session; without one the browser is sent to /login.
    if (!sessao) {
        Redireciona(*responder, "/login");
        return true;
    }
    // Methods other than GET and POST are refused only once the session is known.
    if (!get && !post) {
        Responde(*responder, TStatus::MethodNotAllowed, "text/plain; charset=utf-8",
                 "Método não permitido\n");
        return true;
    }
    if (Rede() && caminho == QLatin1String("/")) {
        Redireciona(*responder, "/rede");
        return true;
    }
    if (Rede() && caminho == QLatin1String("/rede")) {
        RespondeHtml(*responder, TStatus::Ok,
                     PaginaRede(Contexto(nullptr, *sessao, "rede"), FragmentoRedeAtual(sessao->usuarios)));
        return true;
    }
    QString resto;
    TEscritorioWeb* escritorio = EscritorioDoCaminho(caminho, resto);
    if (!escritorio) {
        RespondeHtml(*responder, TStatus::NotFound,
                     PaginaAviso(Contexto(nullptr, *sessao, ""), QStringLiteral("Página não encontrada"),
                                 QStringLiteral("Não há página em %1.").arg(caminho)));
        return true;
    }
    // A logged-in user without this office gets 503 when the office's database is down and 403
    // when it is up.
    if (!sessao->usuarios.contains(escritorio->Nome())) {
        // As the network page says it: an office that cannot be read now is out of reach, not refused.
        if (!escritorio->BancoOk())
            RespondeHtml(*responder, TStatus::ServiceUnavailable,
                         PaginaAviso(Contexto(nullptr, *sessao, ""), QStringLiteral("Sem conexão"),
                                     QStringLiteral("Sem conexão com o servidor do escritório %1: não foi "
                                                    "possível alcançá-lo. Tente de novo em instantes.")
                                         .arg(escritorio->Nome())));
        else
            RespondeHtml(
                *responder, TStatus::Forbidden,
                PaginaAviso(Contexto(nullptr, *sessao, ""), QStringLiteral("Sem acesso"),
                            QStringLiteral("Seu login não é de supervisor ou administrador neste "
                                           "escritório (ou ele estava fora do ar quando você entrou: "
                                           "saia e entre de novo).")));
        return true;
    }
    if (TPaginasAdmin::EhCaminho(resto)) {
        // The session's user id in this office goes with the request to the admin pages.
        m_admin->Responde(*escritorio, resto, request, sessao->usuarios.value(escritorio->Nome()),
                          Contexto(escritorio, *sessao, "admin"), socket, responder);
        return true;
    }
    PaginaDoEscritorio(*escritorio, resto, request, *sessao, socket, responder);
    return true;
}

// Only the two queue actions accept POST; any other POST gets 405, and each GET path has its own
// reader.
void TServidorWeb::PaginaDoEscritorio(TEscritorioWeb& escritorio, const QString& caminho,
                                      const QHttpServerRequest& request, const TSessoesWeb::TSessao& sessao,
                                      QTcpSocket* socket, TResponder responder) {
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (post && (caminho == QLatin1String("/fila/cancelar") || caminho == QLatin1String("/fila/mover"))) {
        AcaoNaFila(escritorio, request, sessao, socket, responder, caminho.endsWith(QLatin1String("mover")));
        return;
    }
    if (post) {
        Responde(*responder, TStatus::MethodNotAllowed, "text/plain; charset=utf-8",
                 "Método não permitido\n");
        return;
    }
    if (caminho == QLatin1String("/fila"))
        Fila(escritorio, request, sessao, socket, responder);
    else if (caminho == QLatin1String("/"))
        RespondeHtml(*responder, TStatus::Ok,
                     PaginaAgora(Contexto(&escritorio, sessao, "agora"),
                                 escritorio.Agora() ? &*escritorio.Agora() : nullptr));
    else if (caminho == QLatin1String("/dia"))
        Dia(escritorio, request, sessao, socket, responder);
    else if (caminho == QLatin1String("/relatorio") || caminho == QLatin1String("/relatorio.csv"))
        Relatorio(escritorio, request, sessao, socket, responder, caminho.endsWith(QLatin1String(".csv")));
    else
        RespondeHtml(*responder, TStatus::NotFound,
                     PaginaAviso(Contexto(&escritorio, sessao, ""), QStringLiteral("Página não encontrada"),
                                 QStringLiteral("Não há página em %1.").arg(request.url().path())));
}

void TServidorWeb::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto r = makeResponder(request, socket);
    Responde(r, TStatus::NotFound, "text/plain; charset=utf-8", "Não encontrado\n");
}

// Order: rate limit, then a cap on waiting checks, then an asynchronous check of the password in
// every office, whose callback opens the session or refuses.
void TServidorWeb::Login(const QHttpServerRequest& request, TResponder responder) {
    const QUrlQuery campos = Formulario(request);
    const QString login = Campo(campos, "login").trimmed();
    const QByteArray senha = Campo(campos, "senha").toUtf8();
    const QString endereco = request.remoteAddress().toString();
    qint64 esperaMs = 0;
    // Counted before the check: guesses sent at once meet the count of those before them.
    if (m_tentativas.Tenta(login, endereco, QDateTime::currentMSecsSinceEpoch(), &esperaMs) !=
        TLimiteTentativas::EDecisao::Permitida) {
        m_recusas.Conta(endereco);
        RespondeHtml(
            *responder, TStatus::TooManyRequests,
            PaginaLogin(QStringLiteral("Muitas tentativas sem sucesso. Aguarde um minuto e tente de novo."),
                        login),
            {{"Retry-After", QByteArray::number(std::max<qint64>((esperaMs + 999) / 1000, 1))}});
        return;
    }
    if (m_verificacoesAbertas > kVerificacoesEsperando) {
        // Every attempt that Tenta allowed is closed by exactly one Terminou, either here or in
        // the callback.
        m_tentativas.Terminou(login, endereco, false);
        RespondeHtml(
            *responder, TStatus::ServiceUnavailable,
            PaginaLogin(QStringLiteral("Muitos logins ao mesmo tempo. Tente de novo em instantes."), login),
            {{"Retry-After", "2"}});
        return;
    }
    // Checked in every office: a network's manager logs in once, into the offices where the login
    // is a supervisor's or an administrator's.
    struct TVerificacao {
        QString escritorio;
        TParametrosConexao parametros;
        std::optional<TUsuarioAcesso> usuario;
        bool autorizado = false;
        QString erro;
    };
    QList<TVerificacao> alvos;
    for (const auto& e : m_escritorios)
        alvos.append({e->Nome(), e->Parametros(), std::nullopt, false, QString()});
    // Raised before the job starts and lowered in its callback, so once more than
    // kVerificacoesEsperando checks are waiting, new logins are turned away.
    ++m_verificacoesAbertas;
    auto* leitura = new QFutureWatcher<QList<TVerificacao>>(this);
    connect(leitura, &QFutureWatcherBase::finished, this, [=, this] {
        leitura->deleteLater();
        --m_verificacoesAbertas;
        QHash<QString, int> usuarios;
        QHash<QString, QString> nomes;
        QSet<QString> administrador;
        QString nome;
        QString loginGravado;
        QString erro;
        bool respondeu = false; // some office's database checked the password
        for (const TVerificacao& v : leitura->result()) {
            // An empty error means that office's database was reached and gave an answer.
            respondeu = respondeu || v.erro.isEmpty();
            if (v.autorizado) {
                usuarios.insert(v.escritorio, v.usuario->id);
                nomes.insert(v.escritorio, v.usuario->nome);
                // The display name comes from the first authorizing office in server order, while
                // loginGravado ends up as the last one's.
                if (nome.isEmpty())
                    nome = v.usuario->nome;
                if (v.usuario->administrador)
                    administrador.insert(v.escritorio);
                loginGravado = v.usuario->login;
            } else if (!v.erro.isEmpty() && erro.isEmpty()) {
                erro = v.erro;
            }
        }
        m_tentativas.Terminou(login, endereco, !usuarios.isEmpty());
        // No office authorized and none could be reached: this is logged and answered with 503,
        // without counting a refusal against the address.
        if (usuarios.isEmpty() && !respondeu) {
            GravaLog(QStringLiteral("qir-web: login não verificado (%1)").arg(erro.section(u'\n', 0, 0)),
                     QStringLiteral("S"));
            RespondeHtml(*responder, TStatus::ServiceUnavailable,
                         PaginaLogin(QStringLiteral(
                                         "Não foi possível verificar o login agora (sem conexão com o banco "
                                         "de dados). Tente de novo em instantes."),
                                     login));
            return;
        }
        if (usuarios.isEmpty()) {
            // The same answer whatever the reason, and whether or not another office is away.
            m_recusas.Conta(endereco);
            RespondeHtml(
                *responder, TStatus::Unauthorized,
                PaginaLogin(QStringLiteral("Login ou senha incorretos, ou sem acesso a este painel."),
                            login));
            return;
        }
        // The session maps each authorizing office to its user id there, with per-office names and
        // admin flags.
        const QByteArray id =
            m_sessoes.Abre(usuarios, nome, QDateTime::currentDateTimeUtc(), nomes, administrador);
        GravaLog(QStringLiteral("qir-web: %1 entrou (de %2)").arg(loginGravado, endereco),
                 QStringLiteral("S"));
        Redireciona(*responder, "/", {{"Set-Cookie", CookieSessao(id, TSessoesWeb::kDuracaoS)}});
    });
    // The worker receives copies of the targets, login and password, and checks the offices one
    // after another on the single-thread pool.
    leitura->setFuture(QtConcurrent::run(&m_verificacoes, [alvos, login, senha] {
        QList<TVerificacao> resultado = alvos;
        for (TVerificacao& v : resultado)
            v.erro = NoAnexoDoPool(v.parametros, [&](TAnexo& anexo) {
                v.usuario = AutenticaUsuario(anexo, login, senha);
                // Authorization needs both a matching user and the supervise permission for this
                // module.
                v.autorizado = v.usuario && PodeSupervisionar(anexo, *v.usuario, TAplicacao::CodigoModulo);
            });
        return resultado;
    }));
}

void TServidorWeb::Fila(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
                        const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder) {
    const TContextoPagina contexto = Contexto(&escritorio, sessao, "fila");
    const QUrlQuery q = request.query();
    // The result of a change names its ticket by key; the page shows what the database has for it,
    // never text of the address. A word it does not know reads as "no longer waiting".
    const QString palavra = Campo(q, "r");
    bool mover = false;
    const EResultadoAcao resultado = ResultadoDaPalavra(palavra, mover).value_or(EResultadoAcao::NaoAguarda);
    // A missing or non-numeric "s" gives 0, so no ticket label is read.
    const int chave = Campo(q, "s").toInt();
    struct TLeituraFila {
        TFilaAguardando fila;
        std::optional<TRotuloSenha> rotulo;
    };
    NoPool<TLeituraFila>(
        this, escritorio.Parametros(), socket,
        [chave](TAnexo& anexo) {
            return TLeituraFila{LeFilaAguardando(anexo),
                                chave > 0 ? LeRotuloSenha(anexo, chave) : std::nullopt};
        },
        [=](const TLeituraFila* lida, const QString& falha) {
            if (!lida) {
                RespondeSemBanco(*responder, contexto, QStringLiteral("Fila"), falha);
                return;
            }
            QString aviso;
            // A notice appears only when a result word was given and the database still has the
            // ticket.
            if (!palavra.isEmpty() && lida->rotulo)
                aviso =
                    TextoResultado(resultado, lida->rotulo->senha, mover ? lida->rotulo->fila : QString());
            RespondeHtml(*responder, TStatus::Ok,
                         PaginaFila(contexto, lida->fila, aviso, resultado != EResultadoAcao::Feita));
        });
}

void TServidorWeb::AcaoNaFila(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
                              const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder,
                              bool mover) {
    const QUrlQuery campos = Formulario(request);
    const QByteArray csrf = Campo(campos, "csrf").toLatin1();
    // The lengths are compared first because sodium_memcmp reads csrf.size() bytes from both
    // buffers; the comparison itself takes the same time whatever bytes differ.
    if (csrf.size() != sessao.csrf.size() ||
        sodium_memcmp(csrf.constData(), sessao.csrf.constData(), static_cast<size_t>(csrf.size())) != 0) {
        Responde(*responder, TStatus::Forbidden, "text/plain; charset=utf-8", "Formulário inválido.\n");
        return;
    }
    bool numero = false;
    const int chave = Campo(campos, "senha").toInt(&numero);
    const QString sigla = Campo(campos, "sigla").trimmed().toUpper();
    static const QRegularExpression siglaValida(QStringLiteral("^[A-Z0-9]{1,2}$"));
    // The key must be a positive integer, and when moving, the code must be 1 or 2 uppercase
    // letters or digits after trimming: " a1 " becomes "A1" and passes.
    if (!numero || chave <= 0 || (mover && !siglaValida.match(sigla).hasMatch())) {
        Responde(*responder, TStatus::BadRequest, "text/plain; charset=utf-8",
                 "Senha ou serviço inválido.\n");
        return;
    }
    // handleRequest has already checked that the session holds this office.
    const int usuario = sessao.usuarios.value(escritorio.Nome());
    const QString base = escritorio.Base();
    const TContextoPagina contexto = Contexto(&escritorio, sessao, "fila");
    const QString quem = sessao.NomeEm(escritorio.Nome());
    struct TAcao {
        EResultadoAcao resultado;
        std::optional<TRotuloSenha> rotulo; // as the database has it: the form's own is not trusted
    };
    NoPool<TAcao>(
        this, escritorio.Parametros(), socket,
        [=](TAnexo& anexo) {
            const EResultadoAcao r =
                mover ? MoveSenha(anexo, chave, sigla, usuario) : CancelaSenha(anexo, chave, usuario);
            // The label is read after the action, so it reflects the ticket's state once the
            // change is applied.
            return TAcao{r, LeRotuloSenha(anexo, chave)};
        },
        [=](const TAcao* acao, const QString& falha) {
            if (!acao) {
                RespondeSemBanco(*responder, contexto, QStringLiteral("Fila"), falha);
                return;
            }
            if (acao->resultado == EResultadoAcao::Feita)
                GravaLog(QStringLiteral("qir-web: %1 %2 a senha %3%4")
                             .arg(quem, mover ? QStringLiteral("encaminhou") : QStringLiteral("cancelou"),
                                  acao->rotulo ? acao->rotulo->senha : QString::number(chave),
                                  mover ? QStringLiteral(" para ") + sigla : QString()),
                         QStringLiteral("S"));
            // Redirects to the queue with the result word and key; Fila reads the label again, so
            // a reload repeats nothing.
            QUrlQuery volta;
            volta.addQueryItem(QStringLiteral("r"), PalavraResultado(acao->resultado, mover));
            volta.addQueryItem(QStringLiteral("s"), QString::number(chave));
            Redireciona(*responder,
                        (base + QStringLiteral("/fila?") + volta.toString(QUrl::FullyEncoded)).toUtf8());
        });
}

void TServidorWeb::Sair(const QHttpServerRequest& request, TResponder responder) {
    // The form's token is checked only when the session is still valid; an expired or unknown
    // session is still ended, and its cookie cleared, without one.
    const QByteArray id = ValorCookie(request.value("cookie"), kCookie);
    const std::optional<TSessoesWeb::TSessao> sessao = m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc());
    if (sessao && Campo(Formulario(request), "csrf").toLatin1() != sessao->csrf) {
        Responde(*responder, TStatus::Forbidden, "text/plain; charset=utf-8", "Formulário inválido.\n");
        return;
    }
    m_sessoes.Encerra(id);
    // Live pages of the session are closed as well, so they do not outlive the logout.
    FechaPaginasDaSessao(id);
    Redireciona(*responder, "/login", {{"Set-Cookie", CookieSessao("", 0)}});
}

// pronto receives either the figures with an empty error or a null pointer with the failure text.
void TServidorWeb::LePeriodo(const TEscritorioWeb& escritorio, const QDate& de, const QDate& ate, bool porDia,
                             QTcpSocket* socket,
                             std::function<void(const TFiguras*, const QString&)> pronto) {
    // Reading and computing both stay off the event loop: live pages go on being pushed meanwhile.
    NoPool<TFiguras>(
        this, escritorio.Parametros(), socket,
        [=, movimento = escritorio.Movimento()](TAnexo& anexo) {
            TFiguras r;
            r.cadastro = LeCadastro(anexo);
            r.cadastro.usuarios = LeNomesUsuarios(anexo);
            r.relatorio = TRelatorioPeriodo::Calcula(movimento->Le(anexo, de, ate), r.cadastro, de, ate,
                                                     porDia, LePausas(anexo, de, ate));
            r.relatorio.CortaEm(MomentoDoServidor(anexo));
            LeErroEstimativa(anexo, r.relatorio);
            return r;
        },
        std::move(pronto));
}

void TServidorWeb::Dia(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
                       const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder) {
    // "Today" is the date of the office's last read when there is one, otherwise the server's
    // local date.
    const QDate hoje = escritorio.Agora() ? escritorio.Agora()->momento.date() : QDate::currentDate();
    const std::optional<QDate> dia = Data(request.query(), "data", hoje);
    const TContextoPagina contexto = Contexto(&escritorio, sessao, "dia");
    if (!dia) {
        RespondeHtml(*responder, TStatus::BadRequest,
                     PaginaAviso(contexto, QStringLiteral("Data inválida"),
                                 QStringLiteral("Use a data no formato AAAA-MM-DD.")));
        return;
    }
    // A single day read with porDia false, so no per-day breakdown is computed.
    LePeriodo(escritorio, *dia, *dia, false, socket, [=, this](const TFiguras* figuras, const QString& erro) {
        if (!figuras) {
            RespondeSemBanco(*responder, contexto,
                             QStringLiteral("Dia %1").arg(dia->toString(QStringLiteral("dd/MM/yyyy"))), erro);
            return;
        }
        TContextoPagina c = contexto;
        // With a single office, the company name read from the database replaces the context's
        // label.
        if (!Rede())
            c.escritorio = figuras->cadastro.empresa;
        RespondeHtml(*responder, TStatus::Ok, PaginaDia(c, *dia, &figuras->relatorio.periodo));
    });
}

void TServidorWeb::Relatorio(TEscritorioWeb& escritorio, const QHttpServerRequest& request,
                             const TSessoesWeb::TSessao& sessao, QTcpSocket* socket, TResponder responder,
                             bool csv) {
    const QDate hoje = escritorio.Agora() ? escritorio.Agora()->momento.date() : QDate::currentDate();
    // The default range covers seven days ending today: today minus six through today.
    const std::optional<QDate> de = Data(request.query(), "de", hoje.addDays(-6));
    const std::optional<QDate> ate = Data(request.query(), "ate", hoje);
    const TContextoPagina contexto = Contexto(&escritorio, sessao, "relatorio");
    // daysTo is 0 for a single day, so this allows at most kMaximoDiasRelatorio calendar days
    // counted inclusively.
    if (!de || !ate || *de > *ate || de->daysTo(*ate) >= kMaximoDiasRelatorio) {
        RespondeHtml(
            *responder, TStatus::BadRequest,
            PaginaAviso(contexto, QStringLiteral("Período inválido"),
                        QStringLiteral("Informe de e até no formato AAAA-MM-DD, de não depois de até, "
                                       "no máximo %1 dias.")
                            .arg(kMaximoDiasRelatorio)));
        return;
    }
    LePeriodo(escritorio, *de, *ate, true, socket, [=, this](const TFiguras* figuras, const QString& erro) {
        if (!figuras) {
            RespondeSemBanco(*responder, contexto, QStringLiteral("Relatório"), erro);
            return;
        }
        const TFigurasPeriodo& periodo = figuras->relatorio.periodo;
        const std::vector<TFigurasPeriodo>& dias = figuras->relatorio.dias;
        if (csv) {
            // The file name is built from ISO dates, for example
            // relatorio-AAAA-MM-DD-a-AAAA-MM-DD.csv, which holds only digits, letters, dots and
            // hyphens inside the quotes.
            const QByteArray nome = "relatorio-" + de->toString(Qt::ISODate).toLatin1() + "-a-" +
                                    ate->toString(Qt::ISODate).toLatin1() + ".csv";
            Responde(*responder, TStatus::Ok, "text/csv; charset=utf-8",
                     RelatorioCsv(*de, *ate, periodo, dias),
                     {{"Content-Disposition", "attachment; filename=\"" + nome + "\""}});
            return;
        }
        TContextoPagina c = contexto;
        if (!Rede())
            c.escritorio = figuras->cadastro.empresa;
        RespondeHtml(*responder, TStatus::Ok, PaginaRelatorio(c, *de, *ate, &periodo, dias));
    });
}
