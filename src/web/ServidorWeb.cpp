#include "ServidorWeb.h"

#include "environment/AcessoUsuario.h"
#include "environment/untInfoConexao.h"
#include "platform/Excecoes.h"
#include "services/untLib_Funcoes.h"
#include "web/PaginaSenha.h"
#include "web/PaginasWeb.h"
#include "web/RespostaWeb.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <map>

namespace {

const QByteArray kCookie = QByteArrayLiteral("qir_sessao");
constexpr int kMaximoPaginasAoVivo = 2000;
constexpr int kTamanhoMaximoCampo = 200;

// A page whose figures could not be read: it says so, with the database's first line.
void RespondeSemBanco(QHttpServerResponder& r, TContextoPagina contexto, const QString& titulo,
                      const QString& erro) {
    contexto.bancoOk = false;
    RespondeHtml(
        r, TStatus::ServiceUnavailable,
        PaginaAviso(
            contexto, titulo,
            QStringLiteral("Não foi possível ler o banco de dados: %1").arg(erro.section(u'\n', 0, 0))));
}

void Redireciona(QHttpServerResponder& r, const QByteArray& destino, const TCabecalhos& extras = {}) {
    TCabecalhos cabecalhos = extras;
    cabecalhos.emplace_back("Location", destino);
    Responde(r, TStatus::SeeOther, "text/plain; charset=utf-8", "", cabecalhos);
}

QByteArray ValorCookie(const QByteArray& cabecalho, const QByteArray& nome) {
    for (const QByteArray& parte : cabecalho.split(';')) {
        const QByteArray item = parte.trimmed();
        if (item.startsWith(nome + '='))
            return item.mid(nome.size() + 1);
    }
    return {};
}

QUrlQuery Formulario(const QHttpServerRequest& request) {
    QByteArray corpo = request.body();
    corpo.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(corpo));
}

QString Campo(const QUrlQuery& q, const char* nome) {
    return q.queryItemValue(QString::fromLatin1(nome), QUrl::FullyDecoded).left(kTamanhoMaximoCampo);
}

std::optional<QDate> Data(const QUrlQuery& q, const char* nome, const QDate& padrao) {
    const QString texto = Campo(q, nome);
    if (texto.isEmpty())
        return padrao;
    const QDate d = QDate::fromString(texto, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

bool LeEnderecoEscuta(const QString& texto, QHostAddress& endereco, quint16& porta) {
    const qsizetype dois = texto.lastIndexOf(u':');
    if (dois <= 0)
        return false;
    QString host = texto.left(dois);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool numero = false;
    const int p = texto.mid(dois + 1).toInt(&numero);
    if (!numero || p < 1 || p > 65535 || !endereco.setAddress(host))
        return false;
    porta = static_cast<quint16>(p);
    return true;
}

TServidorWeb::TServidorWeb(const TParametrosConexao& p_Parametros, bool p_Https, QObject* dono)
    : QAbstractHttpServer(dono), m_parametros(p_Parametros), m_https(p_Https), m_avisos(p_Parametros),
      m_paginasSenha(std::make_unique<TPaginasSenha>(p_Parametros, m_avisos)) {
    m_timer.setInterval(kLeituraSemAvisosMs);
    connect(&m_timer, &QTimer::timeout, this, &TServidorWeb::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::SenhaChamada, this, &TServidorWeb::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::FilaMudou, this, &TServidorWeb::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::Estado, this, [this](bool ouvindo) {
        m_timer.setInterval(ouvindo ? kLeituraComAvisosMs : kLeituraSemAvisosMs);
        if (ouvindo)
            Atualiza(); // what changed while nobody listened
    });
    connect(&m_leitura, &QFutureWatcher<TLeituraAgora>::finished, this, &TServidorWeb::TerminaLeitura);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &TServidorWeb::NovaConexaoAoVivo);
}

TServidorWeb::~TServidorWeb() {
    Encerra();
    m_leitura.waitForFinished();
}

void TServidorWeb::Inicia() {
    m_avisos.Inicia();
    m_timer.start();
    Atualiza();
}

void TServidorWeb::Encerra() {
    m_paginasSenha->Encerra();
    for (QWebSocket* s : m_aoVivo) {
        s->disconnect(this);
        s->close(QWebSocketProtocol::CloseCodeGoingAway);
        s->deleteLater();
    }
    m_aoVivo.clear();
}

void TServidorWeb::Atualiza() {
    if (m_leitura.isRunning()) {
        m_repetir = true;
        return;
    }
    m_repetir = false;
    m_leitura.setFuture(QtConcurrent::run([parametros = m_parametros] {
        TLeituraAgora r;
        r.erro = NoAnexoDoPool(parametros, [&r](TAnexo& anexo) { r.agora = LeAgora(anexo); });
        return r;
    }));
}

void TServidorWeb::TerminaLeitura() {
    const TLeituraAgora r = m_leitura.result();
    if (r.agora) {
        if (!m_bancoOk && m_lidoAlgumaVez)
            GravaLog(QStringLiteral("qir-web: leitura do banco de dados restabelecida"), QStringLiteral("S"));
        m_bancoOk = true;
        m_ultimoErro.clear();
        m_agora = r.agora;
        m_empresa = r.agora->empresa;
        m_fragmentoAgora = FragmentoAgora(*r.agora);
    } else {
        if (r.erro != m_ultimoErro)
            GravaLog(QStringLiteral("qir-web: %1").arg(r.erro), QStringLiteral("S"));
        m_ultimoErro = r.erro;
        m_bancoOk = false;
    }
    m_lidoAlgumaVez = true;
    Transmite();
    emit Lido();
    if (m_repetir)
        Atualiza();
}

void TServidorWeb::Transmite() {
    QJsonObject m;
    m[QStringLiteral("banco")] = m_bancoOk;
    m[QStringLiteral("motivo")] =
        m_bancoOk ? QString()
                  : QStringLiteral("Sem conexão com o banco de dados: os números podem estar "
                                   "desatualizados. Tentando novamente…");
    m[QStringLiteral("agora")] = m_fragmentoAgora;
    m[QStringLiteral("versao")] = static_cast<double>(m_versao + 1);
    QJsonObject semVersao = m;
    semVersao.remove(QStringLiteral("versao"));
    const QByteArray conteudo = QJsonDocument(semVersao).toJson(QJsonDocument::Compact);
    if (conteudo == m_mensagem)
        return; // nothing a page shows has changed
    m_mensagem = conteudo;
    ++m_versao;
    const QString texto = QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact));
    for (QWebSocket* s : m_aoVivo)
        s->sendTextMessage(texto);
}

void TServidorWeb::NovaConexaoAoVivo() {
    while (hasPendingWebSocketConnections()) {
        QWebSocket* s = nextPendingWebSocketConnection().release();
        s->setParent(this);
        if (TPaginasSenha::EhCaminho(s->request().url().path())) {
            m_paginasSenha->NovaConexao(s);
            continue;
        }
        const QNetworkRequest pedido = s->request();
        const QByteArray id = ValorCookie(pedido.rawHeader("Cookie"), kCookie);
        const QByteArray host = pedido.rawHeader("Host");
        // Pages of this server only: the browser sends the page's origin with the upgrade.
        const QUrl origem(s->origin());
        const bool mesmaOrigem = !host.isEmpty() && origem.authority().toUtf8() == host;
        const bool valida = pedido.url().path() == QLatin1String("/ao-vivo") && mesmaOrigem &&
                            m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc()).has_value() &&
                            static_cast<int>(m_aoVivo.size()) < kMaximoPaginasAoVivo;
        if (!valida) {
            s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("login"));
            s->deleteLater();
            continue;
        }
        m_aoVivo.push_back(s);
        connect(s, &QWebSocket::disconnected, this, [this, s] {
            std::erase(m_aoVivo, s);
            s->deleteLater();
        });
        connect(s, &QWebSocket::textMessageReceived, s, [](const QString&) {}); // pages send nothing
        QJsonObject m = QJsonDocument::fromJson(m_mensagem).object();
        m[QStringLiteral("versao")] = static_cast<double>(m_versao);
        if (!m_mensagem.isEmpty())
            s->sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
    }
}

std::optional<TSessoesWeb::TSessao> TServidorWeb::SessaoDe(const QHttpServerRequest& request) {
    const QByteArray id = ValorCookie(request.value("cookie"), kCookie);
    if (id.isEmpty())
        return std::nullopt;
    return m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc());
}

TContextoPagina TServidorWeb::Contexto(const TSessoesWeb::TSessao& sessao, const char* atual) const {
    TContextoPagina c;
    c.escritorio = m_empresa;
    c.usuario = sessao.nome;
    c.csrf = sessao.csrf;
    c.bancoOk = m_bancoOk;
    c.atual = QString::fromLatin1(atual);
    return c;
}

QByteArray TServidorWeb::CookieSessao(const QByteArray& id, qint64 maxAge) const {
    return kCookie + '=' + id + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + QByteArray::number(maxAge) +
           (m_https ? "; Secure" : "");
}

bool TServidorWeb::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Qt 6.4 upgrades a WebSocket request only when this returns true having written nothing; the
    // session and the page's origin are checked once the socket is upgraded (NovaConexaoAoVivo).
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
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
    if (TPaginasSenha::EhCaminho(caminho)) { // the customers' ticket pages: public, by private link
        m_paginasSenha->Responde(request, socket, responder);
        return true;
    }
    if (caminho == QLatin1String("/login")) {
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
    if (!sessao) {
        Redireciona(*responder, "/login");
        return true;
    }
    if (!get) {
        Responde(*responder, TStatus::MethodNotAllowed, "text/plain; charset=utf-8",
                 "Método não permitido\n");
        return true;
    }
    if (caminho == QLatin1String("/"))
        RespondeHtml(*responder, TStatus::Ok,
                     PaginaAgora(Contexto(*sessao, "agora"), m_agora ? &*m_agora : nullptr));
    else if (caminho == QLatin1String("/dia"))
        Dia(request, *sessao, socket, responder);
    else if (caminho == QLatin1String("/relatorio") || caminho == QLatin1String("/relatorio.csv"))
        Relatorio(request, *sessao, socket, responder, caminho.endsWith(QLatin1String(".csv")));
    else
        RespondeHtml(*responder, TStatus::NotFound,
                     PaginaAviso(Contexto(*sessao, ""), QStringLiteral("Página não encontrada"),
                                 QStringLiteral("Não há página em %1.").arg(caminho)));
    return true;
}

void TServidorWeb::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto r = makeResponder(request, socket);
    Responde(r, TStatus::NotFound, "text/plain; charset=utf-8", "Não encontrado\n");
}

void TServidorWeb::Login(const QHttpServerRequest& request, TResponder responder) {
    const QUrlQuery campos = Formulario(request);
    const QString login = Campo(campos, "login").trimmed();
    const QByteArray senha = Campo(campos, "senha").toUtf8();
    const QString endereco = request.remoteAddress().toString();
    const qint64 agoraMs = QDateTime::currentMSecsSinceEpoch();
    if (!m_tentativas.Permite(login, endereco, agoraMs)) {
        RespondeHtml(
            *responder, TStatus::TooManyRequests,
            PaginaLogin(QStringLiteral("Muitas tentativas sem sucesso. Aguarde um minuto e tente de novo."),
                        login),
            {{"Retry-After", "60"}});
        return;
    }
    struct TResultado {
        std::optional<TUsuarioAcesso> usuario;
        QString erro;
    };
    auto* leitura = new QFutureWatcher<TResultado>(this);
    connect(leitura, &QFutureWatcherBase::finished, this, [=, this] {
        leitura->deleteLater();
        const TResultado r = leitura->result();
        bool autorizado = false;
        QString erro = r.erro;
        if (r.usuario && erro.isEmpty()) {
            try {
                autorizado = r.usuario->administrador ||
                             TInfoConexao::VerificaSeEhSupervisorUsuario(r.usuario->id, r.usuario->perfil);
            } catch (const Exception& e) {
                erro = e.Message();
            }
        }
        if (!erro.isEmpty()) {
            GravaLog(QStringLiteral("qir-web: login não verificado (%1)").arg(erro.section(u'\n', 0, 0)),
                     QStringLiteral("S"));
            RespondeHtml(*responder, TStatus::ServiceUnavailable,
                         PaginaLogin(QStringLiteral(
                                         "Não foi possível verificar o login agora (sem conexão com o banco "
                                         "de dados). Tente de novo em instantes."),
                                     login));
            return;
        }
        if (!autorizado) {
            m_tentativas.Falhou(login, endereco, agoraMs);
            GravaLog(QStringLiteral("qir-web: login recusado de %1").arg(endereco), QStringLiteral("S"));
            RespondeHtml(
                *responder, TStatus::Unauthorized,
                PaginaLogin(QStringLiteral("Login ou senha incorretos, ou sem acesso a este painel."),
                            login));
            return;
        }
        const QByteArray id = m_sessoes.Abre(r.usuario->id, r.usuario->nome, QDateTime::currentDateTimeUtc());
        GravaLog(QStringLiteral("qir-web: %1 entrou (de %2)").arg(r.usuario->login, endereco),
                 QStringLiteral("S"));
        Redireciona(*responder, "/", {{"Set-Cookie", CookieSessao(id, TSessoesWeb::kDuracaoS)}});
    });
    leitura->setFuture(QtConcurrent::run([parametros = m_parametros, login, senha] {
        TResultado r;
        r.erro = NoAnexoDoPool(parametros,
                               [&](TAnexo& anexo) { r.usuario = AutenticaUsuario(anexo, login, senha); });
        return r;
    }));
}

void TServidorWeb::Sair(const QHttpServerRequest& request, TResponder responder) {
    const QByteArray id = ValorCookie(request.value("cookie"), kCookie);
    const std::optional<TSessoesWeb::TSessao> sessao = m_sessoes.Sessao(id, QDateTime::currentDateTimeUtc());
    if (sessao && Campo(Formulario(request), "csrf").toLatin1() != sessao->csrf) {
        Responde(*responder, TStatus::Forbidden, "text/plain; charset=utf-8", "Formulário inválido.\n");
        return;
    }
    m_sessoes.Encerra(id);
    Redireciona(*responder, "/login", {{"Set-Cookie", CookieSessao("", 0)}});
}

void TServidorWeb::LePeriodo(
    const QDate& de, const QDate& ate, QTcpSocket* socket,
    std::function<void(const TCadastroEscritorio*, const std::vector<TSenhaMovimento>*, const QString&)>
        pronto) {
    struct TResultado {
        TCadastroEscritorio cadastro;
        std::vector<TSenhaMovimento> senhas;
        QString erro;
    };
    QPointer<QTcpSocket> conexao(socket);
    auto* leitura = new QFutureWatcher<TResultado>(this);
    connect(leitura, &QFutureWatcherBase::finished, this, [=] {
        leitura->deleteLater();
        if (!conexao)
            return; // the page was closed meanwhile
        const TResultado r = leitura->result();
        if (r.erro.isEmpty())
            pronto(&r.cadastro, &r.senhas, QString());
        else
            pronto(nullptr, nullptr, r.erro);
    });
    leitura->setFuture(QtConcurrent::run([parametros = m_parametros, de, ate] {
        TResultado r;
        r.erro = NoAnexoDoPool(parametros, [&](TAnexo& anexo) {
            r.cadastro = LeCadastro(anexo);
            r.senhas = LeMovimento(anexo, de, ate);
        });
        return r;
    }));
}

void TServidorWeb::Dia(const QHttpServerRequest& request, const TSessoesWeb::TSessao& sessao,
                       QTcpSocket* socket, TResponder responder) {
    const QDate hoje = m_agora ? m_agora->momento.date() : QDate::currentDate();
    const std::optional<QDate> dia = Data(request.query(), "data", hoje);
    const TContextoPagina contexto = Contexto(sessao, "dia");
    if (!dia) {
        RespondeHtml(*responder, TStatus::BadRequest,
                     PaginaAviso(contexto, QStringLiteral("Data inválida"),
                                 QStringLiteral("Use a data no formato AAAA-MM-DD.")));
        return;
    }
    LePeriodo(*dia, *dia, socket,
              [=, this](const TCadastroEscritorio* cadastro, const std::vector<TSenhaMovimento>* senhas,
                        const QString& erro) {
                  if (!cadastro) {
                      RespondeSemBanco(
                          *responder, contexto,
                          QStringLiteral("Dia %1").arg(dia->toString(QStringLiteral("dd/MM/yyyy"))), erro);
                      return;
                  }
                  TContextoPagina c = contexto;
                  c.escritorio = cadastro->empresa;
                  const TFigurasPeriodo figuras = TFigurasPeriodo::Calcula(*senhas, *cadastro, *dia, *dia);
                  RespondeHtml(*responder, TStatus::Ok, PaginaDia(c, *dia, &figuras));
              });
}

void TServidorWeb::Relatorio(const QHttpServerRequest& request, const TSessoesWeb::TSessao& sessao,
                             QTcpSocket* socket, TResponder responder, bool csv) {
    const QDate hoje = m_agora ? m_agora->momento.date() : QDate::currentDate();
    const std::optional<QDate> de = Data(request.query(), "de", hoje.addDays(-6));
    const std::optional<QDate> ate = Data(request.query(), "ate", hoje);
    const TContextoPagina contexto = Contexto(sessao, "relatorio");
    if (!de || !ate || *de > *ate || de->daysTo(*ate) >= kMaximoDiasRelatorio) {
        RespondeHtml(
            *responder, TStatus::BadRequest,
            PaginaAviso(contexto, QStringLiteral("Período inválido"),
                        QStringLiteral("Informe de e até no formato AAAA-MM-DD, de não depois de até, "
                                       "no máximo %1 dias.")
                            .arg(kMaximoDiasRelatorio)));
        return;
    }
    LePeriodo(*de, *ate, socket,
              [=, this](const TCadastroEscritorio* cadastro, const std::vector<TSenhaMovimento>* senhas,
                        const QString& erro) {
                  if (!cadastro) {
                      RespondeSemBanco(*responder, contexto, QStringLiteral("Relatório"), erro);
                      return;
                  }
                  std::map<QDate, std::vector<TSenhaMovimento>> porDia;
                  for (QDate d = *de; d <= *ate; d = d.addDays(1))
                      porDia[d];
                  for (const TSenhaMovimento& s : *senhas)
                      porDia[s.dia].push_back(s);
                  std::vector<TFigurasPeriodo> dias;
                  for (const auto& [d, lista] : porDia)
                      dias.push_back(TFigurasPeriodo::Calcula(lista, *cadastro, d, d));
                  const TFigurasPeriodo periodo = TFigurasPeriodo::Calcula(*senhas, *cadastro, *de, *ate);
                  if (csv) {
                      const QByteArray nome = "relatorio-" + de->toString(Qt::ISODate).toLatin1() + "-a-" +
                                              ate->toString(Qt::ISODate).toLatin1() + ".csv";
                      Responde(*responder, TStatus::Ok, "text/csv; charset=utf-8",
                               RelatorioCsv(*de, *ate, periodo, dias),
                               {{"Content-Disposition", "attachment; filename=\"" + nome + "\""}});
                      return;
                  }
                  TContextoPagina c = contexto;
                  c.escritorio = cadastro->empresa;
                  RespondeHtml(*responder, TStatus::Ok, PaginaRelatorio(c, *de, *ate, &periodo, dias));
              });
}
