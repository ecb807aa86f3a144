#include "PorteiroWeb.h"

#include <QDateTime>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <limits>
#include <vector>

namespace {

// How long a refused request's body is still read and dropped, so that a client that sends it
// whole before reading gets the answer instead of a reset connection.
constexpr int kDescarteMs = 10000;

qint64 Agora() {
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray RespostaRecusa(int status, const QByteArray& frase, const QByteArray& texto) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + frase +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(texto.size()) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" +
           texto;
}

// A plain TCP server whose sockets reach the door before they reach Qt's parser.
class TServidorTcp final : public QTcpServer {
public:
    TServidorTcp(std::function<bool(QTcpSocket*)> acolhe, QObject* dono)
        : QTcpServer(dono), m_acolhe(std::move(acolhe)) {}

protected:
    void incomingConnection(qintptr descritor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descritor) || !m_acolhe(socket)) {
            socket->abort();
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }

private:
    std::function<bool(QTcpSocket*)> m_acolhe;
};

} // namespace

TPorteiroWeb::TPorteiroWeb(QObject* http, TLimiteCorpo limite, const TLimites& limites, QObject* dono)
    : QObject(dono), m_http(http), m_limite(std::move(limite)), m_limites(limites) {
    m_varredura.setInterval(1000);
    connect(&m_varredura, &QTimer::timeout, this, &TPorteiroWeb::Varre);
    m_varredura.start();
}

TPorteiroWeb::~TPorteiroWeb() {
    for (const TConexao& c : std::as_const(m_conexoes))
        if (c.socket)
            c.socket->disconnect(this);
}

QTcpServer* TPorteiroWeb::Escuta(const QHostAddress& endereco, quint16 porta,
                                 const std::optional<QSslConfiguration>& tls) {
    QTcpServer* servidor = nullptr;
    if (tls) {
        auto* seguro = new QSslServer(this);
        seguro->setSslConfiguration(*tls);
        seguro->setHandshakeTimeout(m_limites.esperaCabecalhoMs);
        connect(seguro, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket* socket) {
            if (!Acolhe(socket))
                socket->abort();
        });
        servidor = seguro;
    } else {
        servidor = new TServidorTcp([this](QTcpSocket* socket) { return Acolhe(socket); }, this);
    }
    servidor->setListenBacklogSize(1024);
    if (!servidor->listen(endereco, porta)) {
        delete servidor;
        return nullptr;
    }
    return servidor;
}

bool TPorteiroWeb::Acolhe(QTcpSocket* socket) {
    const QHostAddress endereco = socket->peerAddress();
    if (m_porEndereco.value(endereco) >= m_limites.porEndereco && !FechaOciosa(&endereco))
        return false;
    if (m_conexoes.size() >= m_limites.total && !FechaOciosa(nullptr))
        return false;
    const qint64 agora = Agora();
    TConexao c;
    c.socket = socket;
    c.endereco = endereco;
    c.prazo = agora + m_limites.esperaCabecalhoMs;
    c.desde = agora;
    m_conexoes.insert(socket, c);
    ++m_porEndereco[endereco];
    // Connected before Qt's own reading: each arrival is looked at here first.
    connect(socket, &QIODevice::readyRead, this, [this, socket] { Le(socket); });
    connect(socket, &QIODevice::bytesWritten, this, [this, socket] { Respondeu(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { Esquece(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { Esquece(socket); });
    return true;
}

void TPorteiroWeb::Promovida(QTcpSocket* socket) {
    socket->disconnect(this);
    Esquece(socket);
}

void TPorteiroWeb::Esquece(QTcpSocket* socket) {
    const auto it = m_conexoes.find(socket);
    if (it == m_conexoes.end())
        return;
    const auto n = m_porEndereco.find(it->endereco);
    if (n != m_porEndereco.end() && --*n <= 0)
        m_porEndereco.erase(n);
    m_conexoes.erase(it);
}

void TPorteiroWeb::Le(QTcpSocket* socket) {
    const auto it = m_conexoes.find(socket);
    if (it == m_conexoes.end())
        return;
    TConexao& c = *it;
    if (c.fase == EFase::Recusada) {
        Descarta(c);
        return;
    }
    // Qt's parser reads everything at each arrival, so what is available now is what is new.
    const qint64 novos = socket->bytesAvailable();
    qint64 lidos = 0;
    while (lidos < novos) {
        if (c.fase == EFase::Corpo) {
            const qint64 n = std::min(novos - lidos, c.restante);
            c.restante -= n;
            lidos += n;
            c.prazo = c.restante > 0 ? Agora() + m_limites.ociosaMs : 0;
            if (c.restante == 0)
                c.fase = EFase::Cabecalho;
            continue;
        }
        const qint64 cabe = std::min<qint64>(novos - lidos, m_limites.cabecalho + 1 - c.cabecalho.size());
        const qsizetype antes = c.cabecalho.size();
        c.cabecalho += socket->peek(lidos + cabe).mid(lidos);
        const qsizetype usados = LeCabecalho(c, lidos - antes);
        if (usados < 0)
            return;                                  // refused: its record may be gone
        lidos += usados > 0 ? usados - antes : cabe; // the head's bytes out of this arrival
    }
}

qsizetype TPorteiroWeb::LeCabecalho(TConexao& c, qint64 inicio) {
    TCabecalhoPedido cabecalho;
    qsizetype tamanho = 0;
    switch (LeCabecalhoPedido(c.cabecalho, cabecalho, tamanho)) {
    case ELeituraCabecalho::Incompleto:
        if (c.cabecalho.size() <= m_limites.cabecalho)
            return 0;
        Recusa(c, 431, "Request Header Fields Too Large", "Cabeçalho grande demais.\n", -1);
        return -1;
    case ELeituraCabecalho::Invalido:
        Recusa(c, 400, "Bad Request", "Pedido inválido.\n", -1);
        return -1;
    case ELeituraCabecalho::Completo:
        break;
    }
    if (tamanho > m_limites.cabecalho) {
        Recusa(c, 431, "Request Header Fields Too Large", "Cabeçalho grande demais.\n", -1);
        return -1;
    }
    if (cabecalho.emPedacos) {
        Recusa(c, 411, "Length Required", "Envie o tamanho do corpo (Content-Length).\n", -1);
        return -1;
    }
    const qint64 corpo = cabecalho.tamanhoCorpo.value_or(0);
    if (corpo > m_limite(cabecalho)) {
        // Dropped from the start of this arrival: what came before, the head, the body.
        Recusa(c, 413, "Content Too Large", "Conteúdo grande demais.\n",
               std::max<qint64>(inicio + tamanho, 0) + corpo);
        return -1;
    }
    c.cabecalho.clear();
    c.restante = corpo;
    c.fase = corpo > 0 ? EFase::Corpo : EFase::Cabecalho;
    c.prazo = corpo > 0 ? Agora() + m_limites.ociosaMs : 0; // none while it is being answered
    return tamanho;
}

void TPorteiroWeb::Recusa(TConexao& c, int status, const QByteArray& frase, const QByteArray& texto,
                          qint64 descartar) {
    const QPointer<QTcpSocket> socket = c.socket;
    // Qt's parser reads nothing more of it; what it kept of an unfinished head is let go.
    QObject::disconnect(socket, &QIODevice::readyRead, m_http, nullptr);
    if (socket->isTransactionStarted())
        socket->commitTransaction();
    c.fase = EFase::Recusada;
    c.cabecalho.clear();
    c.restante = descartar;
    c.prazo = Agora() + kDescarteMs;
    c.desde = 0; // the first to close when room is needed
    // A failed write may end the connection (and its record) at once.
    socket->write(RespostaRecusa(status, frase, texto));
    socket->flush();
    const auto it = m_conexoes.find(socket);
    if (socket && it != m_conexoes.end())
        Descarta(*it);
}

void TPorteiroWeb::Descarta(TConexao& c) {
    const qint64 n = c.socket->skip(c.socket->bytesAvailable());
    if (c.restante < 0)
        return; // length unknown: dropped until the deadline
    c.restante -= std::max<qint64>(n, 0);
    // Later: closing now would drop this connection's record while it is being read.
    if (c.restante <= 0)
        QMetaObject::invokeMethod(c.socket, &QAbstractSocket::disconnectFromHost, Qt::QueuedConnection);
}

void TPorteiroWeb::Respondeu(QTcpSocket* socket) {
    const auto it = m_conexoes.find(socket);
    if (it == m_conexoes.end() || it->fase == EFase::Recusada || it->prazo != 0 || socket->bytesToWrite() > 0)
        return;
    it->prazo = Agora() + m_limites.ociosaMs;
    it->desde = Agora();
}

void TPorteiroWeb::Fecha(QTcpSocket* socket) {
    Esquece(socket);
    socket->disconnect(this);
    socket->abort();
    // Qt's parser deletes a socket it still follows when it disconnects; one it dropped (after an
    // error of its own) it does not: a second deferred deletion is harmless.
    socket->deleteLater();
}

void TPorteiroWeb::Varre() {
    const qint64 agora = Agora();
    std::vector<QTcpSocket*> vencidas;
    for (auto it = m_conexoes.begin(); it != m_conexoes.end(); ++it)
        if (it->prazo != 0 && it->prazo <= agora)
            vencidas.push_back(it.key());
    for (QTcpSocket* socket : vencidas) {
        const TConexao c = m_conexoes.value(socket);
        if (!c.socket) {
            Esquece(socket);
            continue;
        }
        if (c.fase == EFase::Corpo || !c.cabecalho.isEmpty()) {
            // Half a request: it is told why before it is closed.
            QObject::disconnect(c.socket, &QIODevice::readyRead, m_http, nullptr);
            c.socket->write(RespostaRecusa(408, "Request Timeout", "Tempo esgotado.\n"));
            c.socket->flush();
        }
        Fecha(c.socket);
    }
}

bool TPorteiroWeb::FechaOciosa(const QHostAddress* endereco) {
    QTcpSocket* escolhida = nullptr;
    qint64 desde = std::numeric_limits<qint64>::max();
    for (auto it = m_conexoes.cbegin(); it != m_conexoes.cend(); ++it)
        if (it->prazo != 0 && it->desde < desde && it->socket && (!endereco || it->endereco == *endereco)) {
            escolhida = it.key();
            desde = it->desde;
        }
    if (!escolhida)
        return false;
    Fecha(escolhida);
    return true;
}
