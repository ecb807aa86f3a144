/*
 * Keeps one office's live state for qir-web. Atualiza starts a background reading through the
 * attachment pool, and TerminaLeitura takes in its result on the object's thread. Transmite then
 * pushes a versioned JSON message to every WebSocket page held in m_aoVivo. Readings are started
 * by the database's notifications and by m_timer, and a reading asked for while one is running is
 * folded into a single repeat. Alongside this, an hourly job measures the wait estimate and a
 * one-off job at start loads the last month's closed days into the shared TMovimentoGuardado.
 */
#include "EscritorioWeb.h"

#include "data/firebird/PoolAnexos.h"
#include "platform/Excecoes.h"
#include "services/untLib_Funcoes.h"
#include "web/PaginasWeb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>

// The inner handler lets the attachment be discarded before the error reaches the outer handler,
// which turns it into the returned text. Only Exception errors are caught this way.
QString NoAnexoDoPool(const TParametrosConexao& parametros, const std::function<void(TAnexo&)>& leitura) {
    try {
        TAnexoDoPool anexo = TPoolAnexos::Global().Obtem(parametros);
        try {
            leitura(*anexo);
        } catch (const Exception&) {
            anexo.Descarta();
            throw;
        }
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

QByteArray MensagemAoVivo(bool bancoOk, const QString& fragmento) {
    QJsonObject m;
    m[QStringLiteral("banco")] = bancoOk;
    m[QStringLiteral("motivo")] =
        bancoOk ? QString()
                : QStringLiteral("Sem conexão com o banco de dados: os números podem estar "
                                 "desatualizados. Tentando novamente…");
    // "motivo" is empty while the database reads well.
    m[QStringLiteral("agora")] = fragmento;
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

QString ComVersao(const QByteArray& mensagem, qint64 versao) {
    QJsonObject m = QJsonDocument::fromJson(mensagem).object();
    // Parses the compact message back and adds "versao" to it, so that the stored m_mensagem stays
    // free of the version and can be compared from one push to the next.
    m[QStringLiteral("versao")] = static_cast<double>(versao);
    return QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact));
}

TEscritorioWeb::TEscritorioWeb(const QString& nome, const QString& base, const TParametrosConexao& parametros,
                               QObject* dono)
    : QObject(dono), m_nome(nome), m_base(base), m_parametros(parametros), m_avisos(parametros) {
    // Starts at the short interval. Once notifications are being heard, the timer only serves as a
    // slower fallback.
    m_timer.setInterval(kLeituraSemAvisosMs);
    connect(&m_timer, &QTimer::timeout, this, &TEscritorioWeb::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::SenhaChamada, this, &TEscritorioWeb::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::FilaMudou, this, &TEscritorioWeb::Atualiza);
    // A new company name, service or terminal shows on the pages without waiting for the timer.
    connect(&m_avisos, &TNotificacoesFila::ConfiguracaoMudou, this, &TEscritorioWeb::Atualiza);
    connect(&m_avisos, &TNotificacoesFila::Estado, this, [this](bool ouvindo) {
        m_timer.setInterval(ouvindo ? kLeituraComAvisosMs : kLeituraSemAvisosMs);
        if (ouvindo)
            Atualiza(); // what changed while nobody listened
    });
    connect(&m_leitura, &QFutureWatcher<TLeituraAgora>::finished, this, &TEscritorioWeb::TerminaLeitura);
    m_medicao.setInterval(3600 * 1000);
    connect(&m_medicao, &QTimer::timeout, this, &TEscritorioWeb::MedeEstimativa);
    connect(&m_medindo, &QFutureWatcher<TMedicoes>::finished, this, &TEscritorioWeb::TerminaMedicao);
}

// Pages are closed first, then each background job is waited for so that none is still running
// once the members go.
TEscritorioWeb::~TEscritorioWeb() {
    Encerra();
    m_leitura.waitForFinished();
    m_diasFechados.waitForFinished();
    m_medindo.waitForFinished();
}

void TEscritorioWeb::Inicia() {
    m_avisos.Inicia();
    m_timer.start();
    Atualiza();
    // So that the first report of the last month is as quick as the later ones. A failure is left
    // to the reports themselves.
    m_diasFechados = QtConcurrent::run([parametros = m_parametros, movimento = m_movimento] {
        NoAnexoDoPool(parametros, [&](TAnexo& anexo) { movimento->GuardaUltimosDias(anexo, 31); });
    });
    m_medicao.start();
    MedeEstimativa();
}

void TEscritorioWeb::MedeEstimativa() {
    // A measurement still running is not stacked with another one. The hourly tick that found it
    // running is simply skipped.
    if (m_medindo.isRunning())
        return;
    m_medindo.setFuture(QtConcurrent::run([parametros = m_parametros] {
        TMedicoes m;
        m.erro = NoAnexoDoPool(parametros, [&](TAnexo& anexo) { m.dias = MedeDiasFechados(anexo); });
        return m;
    }));
}

void TEscritorioWeb::TerminaMedicao() {
    const TMedicoes m = m_medindo.result();
    const QString quem = m_nome.isEmpty() ? QStringLiteral("qir-web") : QStringLiteral("qir-web [%1]").arg(m_nome);
    for (const TMedicaoDia& d : m.dias)
        GravaLog(QStringLiteral("%1: espera estimada medida em %2: %3 senhas, erro mediano %4 s")
                     .arg(quem, d.dia.toString(Qt::ISODate))
                     .arg(d.senhas)
                     .arg(d.erroMedianoS),
                 QStringLiteral("S"));
    if (!m.erro.isEmpty())
        GravaLog(QStringLiteral("%1: espera estimada não medida: %2").arg(quem, m.erro), QStringLiteral("S"));
}

void TEscritorioWeb::Encerra() {
    for (QWebSocket* s : m_aoVivo) {
        // Disconnected first so that the `disconnected` handler set in AdicionaPagina cannot erase
        // entries from m_aoVivo while this loop walks it.
        s->disconnect(this);
        s->close(QWebSocketProtocol::CloseCodeGoingAway);
        s->deleteLater();
    }
    m_aoVivo.clear();
}

void TEscritorioWeb::AdicionaPagina(QWebSocket* pagina) {
    // Parented to the office, so a page still open is deleted together with it.
    pagina->setParent(this);
    m_aoVivo.push_back(pagina);
    connect(pagina, &QWebSocket::disconnected, this, [this, pagina] {
        std::erase(m_aoVivo, pagina);
        pagina->deleteLater();
    });
    connect(pagina, &QWebSocket::textMessageReceived, pagina, [](const QString&) {}); // pages send nothing
    // A page that joins gets the last pushed state at once. Before the first push it waits for the
    // next change.
    if (!m_mensagem.isEmpty())
        pagina->sendTextMessage(ComVersao(m_mensagem, m_versao));
}

void TEscritorioWeb::Atualiza() {
    // Coalescing: any number of requests made during a reading lead to one more reading once it
    // ends. For example, three notifications during a slow read cause exactly one extra read.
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

void TEscritorioWeb::TerminaLeitura() {
    const TLeituraAgora r = m_leitura.result();
    const QString quem =
        m_nome.isEmpty() ? QStringLiteral("qir-web") : QStringLiteral("qir-web [%1]").arg(m_nome);
    if (r.agora) {
        // Recovery is logged only after a failed read that followed at least one earlier reading,
        // so the very first success logs nothing.
        if (!m_bancoOk && m_lidoAlgumaVez)
            GravaLog(QStringLiteral("%1: leitura do banco de dados restabelecida").arg(quem),
                     QStringLiteral("S"));
        m_bancoOk = true;
        m_ultimoErro.clear();
        m_agora = r.agora;
        m_empresa = r.agora->empresa;
        m_fragmentoAgora = FragmentoAgora(*r.agora);
    } else {
        // The same error repeating on every timer tick is logged once, until its text changes. On
        // failure, m_agora and the fragment keep the last good state, so pages still show it with
        // "motivo" set.
        if (r.erro != m_ultimoErro)
            GravaLog(QStringLiteral("%1: %2").arg(quem, r.erro), QStringLiteral("S"));
        m_ultimoErro = r.erro;
        m_bancoOk = false;
    }
    m_lidoAlgumaVez = true;
    Transmite();
    emit Leu();
    if (m_repetir)
        Atualiza();
}

void TEscritorioWeb::Transmite() {
    const QByteArray conteudo = MensagemAoVivo(m_bancoOk, m_fragmentoAgora);
    // The comparison leaves "versao" out, so a reading with nothing new neither raises the version
    // nor sends anything.
    if (conteudo == m_mensagem)
        return; // nothing a page shows has changed
    m_mensagem = conteudo;
    ++m_versao;
    const QString texto = ComVersao(m_mensagem, m_versao);
    for (QWebSocket* s : m_aoVivo)
        s->sendTextMessage(texto);
}
