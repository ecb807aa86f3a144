/*
 * Serves a customer's ticket page over HTTP and keeps its open WebSocket pages current. Responde
 * answers the page, and its fixed stylesheet and script, after a method check, a per-address limit
 * on unknown tokens and a database lookup run through NoPool. NovaConexao admits live sockets into
 * m_abertas. Atualiza starts one background reading of the queue snapshot at a time, triggered by
 * the timer, queue notifications or a new page. TerminaLeitura stores that snapshot, closes the
 * pages whose token is not in it, and sends each page a JSON message only when it differs from the
 * last one sent.
 */
#include "PaginaSenha.h"

#include "queue/NotificacoesFila.h"
#include "services/untLib_Funcoes.h"
#include "web/EscritorioWeb.h"
#include "web/PedidoWeb.h"
#include "web/RespostaWeb.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Pages live under kPrefixo, and their live socket path adds kAoVivo to the page path, which is
// the URL the script builds.
const QString kPrefixo = QStringLiteral("/s/");
const QString kAoVivo = QStringLiteral("/ao-vivo");

// Reached by every phone: no inline style (the content policy forbids it), large type.
const QByteArray kEstilo = R"CSS(
*{box-sizing:border-box}
body{margin:0;font-family:"Liberation Sans",Arial,sans-serif;background:#f2f4f7;color:#1d2733}
main{max-width:480px;margin:0 auto;padding:24px 20px 12px}
.servico{font-size:18px;color:#51606f;margin:0 0 4px}
.senha{font-size:64px;font-weight:bold;margin:0;letter-spacing:1px}
.pref{display:inline-block;font-size:14px;font-weight:bold;color:#7a4b00;background:#ffe3a8;border-radius:4px;padding:2px 8px}
.estado{display:inline-block;margin:16px 0 8px;padding:6px 14px;border-radius:16px;font-weight:bold;font-size:16px}
.aguardando .estado{background:#dde7f3;color:#1f4f86}
.chamada .estado{background:#1e7d32;color:#fff}
.atendimento .estado{background:#e0f0e3;color:#1e7d32}
.finalizada .estado,.invalida .estado,.naoimpressa .estado,.cancelada .estado,.encerrada .estado{background:#e4e6e9;color:#4a545e}
.cartao{background:#fff;border-radius:12px;padding:18px;margin:12px 0;box-shadow:0 1px 3px rgba(0,0,0,.12)}
.numero{font-size:44px;font-weight:bold;margin:0}
.rotulo{font-size:16px;color:#51606f;margin:0}
.espera{font-size:28px;font-weight:bold;margin:4px 0 0}
.chamada .cartao{background:#1e7d32;color:#fff}
.guiche{font-size:40px;font-weight:bold;line-height:1.15;margin:6px 0}
.texto{font-size:18px;margin:6px 0}
.rodape{max-width:480px;margin:0 auto;padding:0 20px 24px;font-size:13px;color:#6b7682}
.aviso{color:#a33}
)CSS";

// Runs on the page. It opens the socket unless the page starts as 'invalida' or the browser lacks
// WebSocket, and replaces the main element's content and class with each message. It vibrates only
// on entering 'chamada'. After any close but 1008 it reconnects, waiting 1 s, then 2, 4 and so on
// up to 30 s; a successful open resets the wait.
const QByteArray kScript = R"JS(
(function () {
  var alvo = document.getElementById('senha');
  var aviso = document.getElementById('aviso');
  var estado = alvo.getAttribute('data-estado');
  var espera = 1000;
  function abre() {
    var ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host +
                           location.pathname + '/ao-vivo');
    ws.onopen = function () { espera = 1000; aviso.textContent = ''; };
    ws.onmessage = function (e) {
      var m = JSON.parse(e.data);
      aviso.textContent = m.aviso || '';
      if (!m.html) return;
      alvo.innerHTML = m.html;
      alvo.className = m.estado;
      if (m.estado === 'chamada' && estado !== 'chamada' && navigator.vibrate)
        navigator.vibrate([400, 150, 400, 150, 400]);
      estado = m.estado;
      alvo.setAttribute('data-estado', estado);
    };
    ws.onclose = function (e) {
      if (e.code === 1008) return; // the ticket is no longer followed
      aviso.textContent = 'Sem conexão: tentando novamente…';
      setTimeout(abre, espera);
      espera = Math.min(espera * 2, 30000);
    };
  }
  if (estado !== 'invalida' && 'WebSocket' in window) abre();
})();
)JS";

// CSS class and data-estado value for a state. NaoCompareceu shares 'encerrada' with Encerrada,
// and OutroDia's 'invalida' keeps the script from connecting. A value outside the switch gives an
// empty class.
QString Classe(TSituacaoSenha::Estado e) {
    using E = TSituacaoSenha::Estado;
    switch (e) {
    case E::Aguardando:
        return QStringLiteral("aguardando");
    case E::Chamada:
        return QStringLiteral("chamada");
    case E::EmAtendimento:
        return QStringLiteral("atendimento");
    case E::Finalizada:
        return QStringLiteral("finalizada");
    case E::NaoImpressa:
        return QStringLiteral("naoimpressa");
    case E::NaoCompareceu:
        return QStringLiteral("encerrada");
    case E::Cancelada:
        return QStringLiteral("cancelada");
    case E::Encerrada:
        return QStringLiteral("encerrada");
    case E::OutroDia:
        return QStringLiteral("invalida");
    }
    return QString();
}

QString Rotulo(TSituacaoSenha::Estado e) {
    using E = TSituacaoSenha::Estado;
    switch (e) {
    case E::Aguardando:
        return QStringLiteral("Aguardando");
    case E::Chamada:
        return QStringLiteral("Chamada");
    case E::EmAtendimento:
        return QStringLiteral("Em atendimento");
    case E::Finalizada:
        return QStringLiteral("Finalizada");
    case E::NaoImpressa:
        return QStringLiteral("Não impressa");
    case E::NaoCompareceu:
        return QStringLiteral("Não compareceu");
    case E::Cancelada:
        return QStringLiteral("Cancelada");
    case E::Encerrada:
        return QStringLiteral("Encerrada");
    case E::OutroDia:
        return QStringLiteral("Não é mais válida");
    }
    return QString();
}

// Only 1 takes the singular, so 0 and 2 both read 'senhas'.
QString AFrente(int n) {
    return n == 1 ? QStringLiteral("senha à sua frente") : QStringLiteral("senhas à sua frente");
}

// A card of one sentence (already HTML).
QString CartaoDeTexto(const QString& texto) {
    // The text goes in unescaped, so callers escape anything taken from the data first, as Corpo
    // does with the counter.
    return QStringLiteral("<div class=\"cartao\"><p class=\"texto\">%1</p></div>").arg(texto);
}

// How many tickets are ahead, as a card.
QString CartaoAFrente(int aFrente) {
    return QStringLiteral("<div class=\"cartao\"><p class=\"numero\">%1</p><p class=\"rotulo\">%2</p></div>")
        .arg(QString::number(aFrente), AFrente(aFrente));
}

// Builds the state's own card under the ticket. The counter name is escaped once here for the two
// states that show it, and a state outside the switch gives no card.
QString Corpo(const TSituacaoSenha& s) {
    using E = TSituacaoSenha::Estado;
    const QString guiche = s.guiche.toHtmlEscaped();
    switch (s.estado) {
    case E::Aguardando:
        return CartaoAFrente(s.aFrente) +
               (s.espera.semGuiche // no time at all rather than one nobody will keep
                    ? CartaoDeTexto(TextoEspera(s.espera) + u'.')
                    : QStringLiteral("<div class=\"cartao\"><p class=\"rotulo\">Espera estimada</p>"
                                     "<p class=\"espera\">%1</p></div>")
                          .arg(TextoEsperaComFaixa(s.espera, s.faixa)));
    case E::Chamada:
        return QStringLiteral("<div class=\"cartao\"><p class=\"texto\">Sua senha foi chamada.</p>"
                              "<p class=\"guiche\">Dirija-se ao %1</p></div>")
            .arg(guiche);
    case E::EmAtendimento:
        return CartaoDeTexto(QStringLiteral("Em atendimento no %1.").arg(guiche));
    case E::Finalizada:
        return CartaoDeTexto(QStringLiteral("Atendimento finalizado. Obrigado!"));
    case E::NaoImpressa:
        return CartaoDeTexto(QStringLiteral("Esta senha não foi impressa. Procure o atendimento."));
    case E::NaoCompareceu:
        return CartaoDeTexto(
            QStringLiteral("Sua senha foi chamada e não houve comparecimento. Procure o atendimento."));
    case E::Cancelada:
        return CartaoDeTexto(QStringLiteral("Esta senha foi cancelada. Procure o atendimento."));
    case E::Encerrada:
        return CartaoDeTexto(QStringLiteral("Esta senha foi encerrada. Procure o atendimento."));
    case E::OutroDia:
        return CartaoDeTexto(QStringLiteral("Esta senha foi emitida em %1 e não é mais válida. Retire uma "
                                            "nova senha no totem.")
                                 .arg(s.dia.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    return QString();
}

// Without a situation only the notice is sent. The script then updates the notice alone and leaves
// the page as it was, and an empty notice clears the one shown.
QByteArray Mensagem(const TSituacaoSenha* s, const QString& aviso) {
    QJsonObject m;
    if (s) {
        m[QStringLiteral("html")] = FragmentoSenha(*s);
        m[QStringLiteral("estado")] = Classe(s->estado);
    }
    m[QStringLiteral("aviso")] = aviso;
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

} // namespace

// The part of the page replaced on each live message: the service, the ticket, the Preferencial
// badge only when preferential, the state label and Corpo's card.
QString FragmentoSenha(const TSituacaoSenha& s) {
    return QStringLiteral("<p class=\"servico\">%1</p><p class=\"senha\">%2</p>%3"
                          "<div><span class=\"estado\">%4</span></div>%5")
        .arg(s.servico.toHtmlEscaped(), s.Senha().toHtmlEscaped(),
             s.preferencial ? QStringLiteral("<span class=\"pref\">Preferencial</span>") : QString(),
             Rotulo(s.estado), Corpo(s));
}

// The token is not used. The main element carries the state's class both as class and as
// data-estado, which the script reads as its starting state. OutroDia pages leave out the line
// saying the page updates itself, because the script never connects for them.
QString PaginaDaSenha(const TSituacaoSenha& s, const QString& /*token*/) {
    return QStringLiteral("<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<meta name=\"referrer\" content=\"no-referrer\">"
                          "<title>Senha %1</title><link rel=\"stylesheet\" href=\"celular.css\"></head><body>"
                          "<main id=\"senha\" class=\"%2\" data-estado=\"%2\">%3</main>"
                          "<p class=\"rodape\">%4<span id=\"aviso\" class=\"aviso\"></span></p>"
                          "<script src=\"celular.js\"></script></body></html>")
        .arg(s.Senha().toHtmlEscaped(), Classe(s.estado), FragmentoSenha(s),
             s.estado == TSituacaoSenha::Estado::OutroDia
                 ? QString()
                 : QStringLiteral("Esta página se atualiza sozinha. "));
}

TPaginasSenha::TPaginasSenha(const TParametrosConexao& p_Parametros, TNotificacoesFila& p_Avisos,
                             QObject* dono)
    : QObject(dono), m_parametros(p_Parametros) {
    m_timer.setInterval(kLeituraMs);
    connect(&m_timer, &QTimer::timeout, this, &TPaginasSenha::Atualiza);
    connect(&p_Avisos, &TNotificacoesFila::SenhaChamada, this, &TPaginasSenha::Atualiza);
    connect(&p_Avisos, &TNotificacoesFila::FilaMudou, this, &TPaginasSenha::Atualiza);
    // While notifications are not listening, the timer reads six times as often: every 5 s instead
    // of every 30 s.
    connect(&p_Avisos, &TNotificacoesFila::Estado, this,
            [this](bool ouvindo) { m_timer.setInterval(ouvindo ? kLeituraMs : kLeituraMs / 6); });
    connect(&m_leitura, &QFutureWatcher<TLeitura>::finished, this, &TPaginasSenha::TerminaLeitura);
    m_timer.start();
}

// Pages are closed first so that Atualiza starts no new reading, then any reading still running on
// the pool is awaited before the members go away.
TPaginasSenha::~TPaginasSenha() {
    Encerra();
    m_leitura.waitForFinished();
}

bool TPaginasSenha::EhCaminho(const QString& caminho) {
    return caminho.startsWith(kPrefixo);
}

bool TPaginasSenha::Conhecido(const QString& token) const {
    return m_conhecidos.contains(token) || (m_foto && m_foto->porToken.contains(token));
}

// One pass counts this token's pages and this address's pages. With kPaginasPorToken at 8, the
// ninth page of a ticket is refused while eight are open.
bool TPaginasSenha::Cheio(const QString& token, const QString& endereco) const {
    int doToken = 0;
    int doEndereco = 0;
    for (const TAberta& a : m_abertas) {
        doToken += a.token == token;
        doEndereco += a.endereco == endereco;
    }
    return static_cast<int>(m_abertas.size()) >= kMaximoPaginas || doToken >= kPaginasPorToken ||
           doEndereco >= kPaginasPorEndereco;
}

// Each unknown token counts as a miss for the address. The log line is written when m_limite no
// longer permits the address after this miss.
void TPaginasSenha::NaoEncontrada(const QString& endereco, std::shared_ptr<QHttpServerResponder> responder) {
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    m_limite.Falhou(endereco, endereco, agora);
    if (!m_limite.Permite(endereco, endereco, agora))
        GravaLog(
            QStringLiteral("qir-web: %1 pediu senhas desconhecidas demais; aguarda um minuto").arg(endereco),
            QStringLiteral("S"));
    ::Responde(*responder, TStatus::NotFound, "text/plain; charset=utf-8", "Não encontrado\n");
}

// Checks run in a fixed order. A non-GET request is refused, and the fixed stylesheet and script
// are served on any path ending in them before any limit applies. An address over the limit is
// refused unless the token is known, and the live path or a malformed token counts as a miss. Only
// then is the ticket read from the database on the pool.
void TPaginasSenha::Responde(const QHttpServerRequest& request, QTcpSocket* socket,
                             std::shared_ptr<QHttpServerResponder> responder) {
    const QString caminho = request.url().path();
    const QString endereco = request.remoteAddress().toString();
    if (request.method() != QHttpServerRequest::Method::Get) {
        ::Responde(*responder, TStatus::MethodNotAllowed, "text/plain; charset=utf-8",
                   "Método não permitido\n");
        return;
    }
    if (caminho.endsWith(QLatin1String("/s/celular.css"))) {
        ::Responde(*responder, TStatus::Ok, "text/css; charset=utf-8", kEstilo);
        return;
    }
    if (caminho.endsWith(QLatin1String("/s/celular.js"))) {
        ::Responde(*responder, TStatus::Ok, "text/javascript; charset=utf-8", kScript);
        return;
    }
    const QString token = TokenDoCaminho(caminho);
    if (!m_limite.Permite(endereco, endereco, QDateTime::currentMSecsSinceEpoch()) && !Conhecido(token)) {
        ::Responde(*responder, TStatus::TooManyRequests, "text/plain; charset=utf-8",
                   "Muitas consultas. Aguarde um minuto.\n", {{"Retry-After", "60"}});
        return;
    }
    if (caminho.endsWith(kAoVivo) || !TokenValido(token)) {
        NaoEncontrada(endereco, responder);
        return;
    }
    NoPool<std::optional<TSituacaoSenha>>(
        this, m_parametros, socket, [token](TAnexo& anexo) { return LeSituacaoSenha(anexo, nullptr, token); },
        [=, this](const std::optional<TSituacaoSenha>* situacao, const QString& erro) {
            // A null pointer means the database could not be reached: only the error's first line
            // is logged, and the phone is told to retry in 10 s. An empty result is an unknown
            // token and counts as a miss.
            if (!situacao) {
                GravaLog(
                    QStringLiteral("qir-web: página de senha sem banco (%1)").arg(erro.section(u'\n', 0, 0)),
                    QStringLiteral("S"));
                ::Responde(*responder, TStatus::ServiceUnavailable, "text/plain; charset=utf-8",
                           "Não foi possível consultar a senha agora. Tente de novo em instantes.\n",
                           {{"Retry-After", "10"}});
            } else if (!*situacao) {
                NaoEncontrada(endereco, responder);
            } else {
                // The known set is emptied at kConhecidosMaximo rather than trimmed, so tokens
                // shown before then lose their exemption until they are shown again.
                if (m_conhecidos.size() >= kConhecidosMaximo)
                    m_conhecidos.clear();
                m_conhecidos.insert(token);
                RespondeHtml(*responder, TStatus::Ok, PaginaDaSenha(**situacao, token));
            }
        });
}

// Reparenting makes this object own the socket. A bad path or token, a different origin and an
// over-limit unknown token are all refused with 1008, which stops the script, but only a bad path
// or token counts as a miss. A full server or ticket closes with kCodigoCheio, after which the
// script keeps retrying.
void TPaginasSenha::NovaConexao(QWebSocket* s) {
    s->setParent(this);
    const QNetworkRequest pedido = s->request();
    const QString caminho = pedido.url().path();
    const QByteArray host = pedido.rawHeader("Host");
    const QString token = TokenDoCaminho(caminho);
    const QString endereco = s->peerAddress().toString();
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    const bool valido = caminho.endsWith(kAoVivo) && TokenValido(token);
    if (!valido || !MesmaOrigem(host, s->origin()) ||
        (!m_limite.Permite(endereco, endereco, agora) && !Conhecido(token))) {
        if (!valido)
            m_limite.Falhou(endereco, endereco, agora);
        s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("senha"));
        s->deleteLater();
        return;
    }
    if (Cheio(token, endereco)) {
        s->close(static_cast<QWebSocketProtocol::CloseCode>(kCodigoCheio), QStringLiteral("cheio"));
        s->deleteLater();
        return;
    }
    m_abertas.push_back({s, token, endereco, {}});
    // The page leaves m_abertas as soon as its socket disconnects, whoever closed it.
    connect(s, &QWebSocket::disconnected, this, [this, s] {
        std::erase_if(m_abertas, [s](const TAberta& a) { return a.socket == s; });
        s->deleteLater();
    });
    connect(s, &QWebSocket::textMessageReceived, s, [](const QString&) {}); // pages send nothing
    // A new page gets the last snapshot at once when there is one, and Atualiza then asks for a
    // fresh reading.
    if (m_foto)
        Envia(m_abertas.back());
    Atualiza();
}

void TPaginasSenha::Encerra() {
    for (TAberta& a : m_abertas) {
        // Disconnecting this first keeps the disconnected handler from erasing from m_abertas
        // while it is being walked.
        a.socket->disconnect(this);
        a.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        a.socket->deleteLater();
    }
    m_abertas.clear();
}

// Only one reading runs at a time. Calls made during a reading set m_repetir, so any number of
// them cause just one more reading after it ends. The lambda takes a copy of the parameters and
// touches nothing of this object.
void TPaginasSenha::Atualiza() {
    if (m_abertas.empty())
        return;
    if (m_leitura.isRunning()) {
        m_repetir = true;
        return;
    }
    m_repetir = false;
    m_leitura.setFuture(QtConcurrent::run([parametros = m_parametros] {
        TLeitura r;
        r.erro = NoAnexoDoPool(parametros, [&r](TAnexo& anexo) { r.foto = LeFotoFila(anexo); });
        return r;
    }));
}

// A failed reading keeps the previous snapshot but clears m_bancoOk. Pages then still get their
// last state with the no-connection notice, and none is closed for being missing from it.
void TPaginasSenha::TerminaLeitura() {
    TLeitura r = m_leitura.result();
    m_bancoOk = r.foto.has_value();
    if (r.foto)
        m_foto = std::move(r.foto);
    std::vector<QWebSocket*> encerrar;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    QHash<QString, QByteArray> feitas;
    for (TAberta& a : m_abertas) {
        if (m_foto && m_bancoOk && !m_foto->porToken.contains(a.token)) {
            // Unknown, or of another day: nothing will change. A miss, as on the page's own path.
            if (!m_conhecidos.contains(a.token))
                m_limite.Falhou(a.endereco, a.endereco, agora);
            encerrar.push_back(a.socket);
        } else {
            Envia(a, &feitas);
        }
    }
    // Closed after the loop, because the disconnected handler erases from m_abertas.
    for (QWebSocket* s : encerrar)
        s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("senha"));
    emit Lido();
    // A request that arrived during this reading starts the next one now.
    if (m_repetir)
        Atualiza();
}

void TPaginasSenha::Envia(TAberta& aberta, QHash<QString, QByteArray>* feitas) {
    // Pages of one ticket (a family's phones) get the message written once for each reading.
    QByteArray m = feitas ? feitas->value(aberta.token) : QByteArray();
    // An empty value means the message has not been written yet this round. Mensagem never returns
    // one empty, since the JSON always holds at least the notice.
    if (m.isEmpty()) {
        const std::optional<TSituacaoSenha> s = m_foto ? SituacaoNaFoto(*m_foto, aberta.token) : std::nullopt;
        m = Mensagem(s ? &*s : nullptr,
                     m_bancoOk ? QString()
                               : QStringLiteral("Sem conexão com o sistema: tentando novamente…"));
        if (feitas)
            feitas->insert(aberta.token, m);
    }
    // A page whose message equals the last one sent gets nothing, so repeated readings send only
    // changes.
    if (m == aberta.ultima)
        return;
    aberta.ultima = m;
    aberta.socket->sendTextMessage(QString::fromUtf8(m));
}
