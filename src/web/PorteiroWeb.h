#pragma once

#include "web/PedidoWeb.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <functional>

class QTcpServer;
class QTcpSocket;

// Stands at the door of qir-web's connections, ahead of Qt's HTTP parser (which buffers a whole
// request, body included, before the server sees it): it reads each request's head as it
// arrives and refuses, before the body is read, a head too large (431), a body over the limit
// given for that request (413) or of unknown length (411). It also bounds how long a head may
// take and how long a connection may sit idle, and how many connections one address and all of
// them may hold: a new one past either cap closes the oldest idle connection of that address
// (or of all), so that a flood of idle sockets never keeps a real client out.
class TPorteiroWeb final : public QObject {
    Q_OBJECT
public:
    struct TLimites {
        int cabecalho = 16 * 1024;
        int esperaCabecalhoMs = 10000; // from a connection's start or its last answer
        int ociosaMs = 15000;          // a body that stops arriving, an idle kept-alive connection
        int porEndereco = 128;
        int total = 4000;
    };
    // The largest body that request may carry.
    using TLimiteCorpo = std::function<qint64(const TCabecalhoPedido&)>;

    // `http`: the server whose reading of a refused request is cut off.
    TPorteiroWeb(QObject* http, TLimiteCorpo limite, const TLimites& limites, QObject* dono = nullptr);
    ~TPorteiroWeb() override;
    Q_DISABLE_COPY_MOVE(TPorteiroWeb)

    // A listening server whose connections pass this door; HTTPS with a configuration.
    QTcpServer* Escuta(const QHostAddress& endereco, quint16 porta,
                       const std::optional<QSslConfiguration>& tls = std::nullopt);
    // A connection upgraded to a WebSocket: no longer an HTTP connection of this door.
    void Promovida(QTcpSocket* socket);
    int Conexoes() const { return static_cast<int>(m_conexoes.size()); }

private:
    enum class EFase { Cabecalho, Corpo, Recusada };
    struct TConexao {
        QPointer<QTcpSocket> socket;
        QHostAddress endereco;
        EFase fase = EFase::Cabecalho;
        QByteArray cabecalho; // what arrived of the head being read
        qint64 restante = 0;  // body bytes still to come (Corpo), or to drop (Recusada)
        qint64 prazo = 0;     // ms since the epoch; 0: none (a request is being answered)
        qint64 desde = 0;     // when it became idle, for choosing which one to close
    };

    bool Acolhe(QTcpSocket* socket);
    void Le(QTcpSocket* socket);
    // The bytes of `c.cabecalho` that made a complete head; 0 while it is incomplete, -1 when the
    // request was refused (and `c` may be gone).
    // `inicio`: where the head starts in this arrival (negative when it began in an earlier one).
    qsizetype LeCabecalho(TConexao& c, qint64 inicio);
    // Answers `status` and closes once `descartar` more bytes from the start of this arrival are
    // dropped (-1: unknown, until the deadline).
    void Recusa(TConexao& c, int status, const QByteArray& frase, const QByteArray& texto, qint64 descartar);
    void Descarta(TConexao& c);
    void Respondeu(QTcpSocket* socket);
    void Esquece(QTcpSocket* socket);
    void Fecha(QTcpSocket* socket);
    void Varre();
    // Closes the oldest idle connection (of that address, or of any when null); false when none is.
    bool FechaOciosa(const QHostAddress* endereco);

    QObject* m_http;
    TLimiteCorpo m_limite;
    TLimites m_limites;
    QHash<QTcpSocket*, TConexao> m_conexoes;
    QHash<QHostAddress, int> m_porEndereco;
    QTimer m_varredura;
};
