// The door ahead of Qt's HTTP parser, with a real Qt HTTP server behind it that answers each
// request with the size of the body it got, over loopback: heads and bodies past their limits are
// refused before they are read, half-sent and idle connections end, and a flood of idle sockets
// from one address does not keep a normal request out.
#include "web/PorteiroWeb.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr qint64 kPequeno = 1024;
constexpr qint64 kGrande = 1024 * 1024;

class TServidorEco final : public QAbstractHttpServer {
public:
    explicit TServidorEco(const TPorteiroWeb::TLimites& limites)
        : porteiro(
              this,
              [](const TCabecalhoPedido& c) {
                  return c.Caminho() == QLatin1String("/grande") ? kGrande : kPequeno;
              },
              limites) {
        QTcpServer* servidor = porteiro.Escuta(QHostAddress::LocalHost, 0);
        bind(servidor);
        porta = servidor->serverPort();
    }
    TPorteiroWeb porteiro;
    quint16 porta = 0;
    int pedidos = 0;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        ++pedidos;
        makeResponder(request, socket).write(QByteArray::number(request.body().size()), "text/plain");
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

std::unique_ptr<QTcpSocket> Conecta(quint16 porta, const QString& origem = QStringLiteral("127.0.0.1")) {
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(origem));
    s->connectToHost(QHostAddress::LocalHost, porta);
    EXPECT_TRUE(s->waitForConnected(5000));
    return s;
}

// The status codes of the answers in `resposta`, in order.
std::vector<int> Estados(const QByteArray& resposta) {
    std::vector<int> estados;
    for (qsizetype i = resposta.indexOf("HTTP/1.1 "); i >= 0; i = resposta.indexOf("HTTP/1.1 ", i + 1))
        estados.push_back(resposta.mid(i + 9, 3).toInt());
    return estados;
}

// Everything the server sends until it closes, or until `respostas` answers came (and a moment
// more for any other), or `esperaMs` pass.
QByteArray LeAteFechar(QTcpSocket& s, int esperaMs = 5000, size_t respostas = 1000) {
    QByteArray recebido;
    const auto conexao = QObject::connect(&s, &QIODevice::readyRead, [&] { recebido += s.readAll(); });
    [[maybe_unused]] const bool fechou = QTest::qWaitFor(
        [&] {
            return s.state() == QAbstractSocket::UnconnectedState || Estados(recebido).size() >= respostas;
        },
        esperaMs);
    QTest::qWait(s.state() == QAbstractSocket::UnconnectedState ? 0 : 100);
    QObject::disconnect(conexao);
    return recebido + s.readAll();
}

QByteArray Post(const char* caminho, qint64 tamanho) {
    return "POST " + QByteArray(caminho) +
           " HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(tamanho) + "\r\n\r\n" +
           QByteArray(tamanho, 'x');
}

double MemoriaMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

TEST(PorteiroWeb, CabecalhoECorpoAlemDoLimiteRecusadosAntesDeLidos) {
    TServidorEco servidor({});
    const struct {
        const char* caso;
        QByteArray envio;
        std::vector<int> estados;
        int pedidos; // that reached the server behind the door
    } casos[] = {
        {"small form", Post("/x", 5), {200}, 1},
        {"body past the form limit", Post("/x", kPequeno + 1), {413}, 0},
        {"the same size where more is allowed", Post("/grande", kPequeno + 1), {200}, 1},
        {"past the larger limit too", Post("/grande", kGrande + 1), {413}, 0},
        {"no length, chunked",
         "POST /x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
         {411},
         0},
        {"two lengths that differ",
         "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 900000\r\n\r\nx",
         {400},
         0},
        {"a head past its limit",
         "GET / HTTP/1.1\r\nHost: a\r\nX-A: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n",
         {431},
         0},
        {"not a request", "\x16\x03\x01\x02\x01\xfc\x03\x03\r\n\r\n", {400}, 0},
        {"kept alive: a small request, then a large one", Post("/x", 3), {200, 413}, 1},
        {"a length that no body of the limit can have",
         Post("/x", 0).replace("0", "99999999999999999999"),
         {400},
         0},
    };
    for (const auto& c : casos) {
        servidor.pedidos = 0;
        auto s = Conecta(servidor.porta);
        s->write(c.envio);
        QByteArray resposta = LeAteFechar(*s, 3000, 1);
        if (c.estados.size() > 1) {
            s->write(Post("/x", 5 * kPequeno));
            resposta += LeAteFechar(*s, 3000, 1);
        }
        EXPECT_EQ(Estados(resposta), c.estados) << c.caso << ": " << resposta.left(300).toStdString();
        EXPECT_EQ(servidor.pedidos, c.pedidos) << c.caso;
    }
}

// A client that sends a 100 MB body whole before it reads (as simple scripts do) gets the 413,
// and the body is dropped as it arrives, never kept.
TEST(PorteiroWeb, CemMegabytesRecusadosSemGuardar) {
    TServidorEco servidor({});
    const double antes = MemoriaMb();
    double maior = antes;
    auto s = Conecta(servidor.porta);
    constexpr qint64 kTotal = 100 * 1024 * 1024;
    s->write("POST /login HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(kTotal) + "\r\n\r\n");
    qint64 enviados = 0;
    const QByteArray bloco(256 * 1024, 'x');
    QByteArray resposta;
    QObject::connect(s.get(), &QIODevice::readyRead, [&] { resposta += s->readAll(); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (enviados < kTotal && s->bytesToWrite() < bloco.size() &&
                   s->state() == QAbstractSocket::ConnectedState) {
                s->write(bloco);
                enviados += bloco.size();
            }
            maior = std::max(maior, MemoriaMb());
            return s->state() == QAbstractSocket::UnconnectedState;
        },
        60000));
    EXPECT_EQ(enviados, kTotal);
    EXPECT_EQ(Estados(resposta), std::vector<int>{413}) << resposta.toStdString();
    EXPECT_EQ(servidor.pedidos, 0);
    EXPECT_LT(maior - antes, 30) << "MB held while the body arrived";
}

// A head that does not finish in time gets 408; a connection that sends nothing, or sits idle
// after its answer, is closed; bytes trickling in do not extend a head's time.
TEST(PorteiroWeb, CabecalhoLentoEConexaoOciosaSeFecham) {
    TPorteiroWeb::TLimites limites;
    limites.esperaCabecalhoMs = 1500;
    limites.ociosaMs = 1500;
    TServidorEco servidor(limites);
    auto metade = Conecta(servidor.porta);
    metade->write("GET / HTTP/1.1\r\nHo");
    auto calada = Conecta(servidor.porta);
    auto respondida = Conecta(servidor.porta);
    respondida->write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    auto gotejando = Conecta(servidor.porta);
    QTimer gota;
    QObject::connect(&gota, &QTimer::timeout, [&] { gotejando->write("X"); });
    gotejando->write("GET / HTTP/1.1\r\nX-Lento: ");
    gota.start(200);
    EXPECT_EQ(Estados(LeAteFechar(*metade, 6000)), std::vector<int>{408});
    EXPECT_EQ(LeAteFechar(*calada, 6000), QByteArray());
    EXPECT_EQ(Estados(LeAteFechar(*respondida, 6000)), std::vector<int>{200});
    EXPECT_EQ(Estados(LeAteFechar(*gotejando, 6000)), std::vector<int>{408});
    EXPECT_EQ(servidor.porteiro.Conexoes(), 0);
}

// 1 100 idle connections from one address, more than the process's default open-file limit:
// the oldest idle ones make room, and a normal request from that address, and from another, is
// answered.
TEST(PorteiroWeb, OciosasNaoBarramUmPedidoNormal) {
    rlimit limite{};
    getrlimit(RLIMIT_NOFILE, &limite);
    limite.rlim_cur = std::min<rlim_t>(limite.rlim_max, 8192);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limite), 0);
    const TPorteiroWeb::TLimites limites;
    TServidorEco servidor(limites);
    std::vector<std::unique_ptr<QTcpSocket>> ociosas;
    for (int i = 0; i < 1100; ++i) {
        ociosas.push_back(std::make_unique<QTcpSocket>());
        ociosas.back()->connectToHost(QHostAddress::LocalHost, servidor.porta);
        if (i % 50 == 0)
            QTest::qWait(20); // the server accepts meanwhile, as it would with clients elsewhere
    }
    QTest::qWait(500);
    EXPECT_LE(servidor.porteiro.Conexoes(), limites.porEndereco);
    for (const char* origem : {"127.0.0.1", "127.0.0.2"}) {
        auto normal = Conecta(servidor.porta, QString::fromLatin1(origem));
        normal->write("GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(Estados(LeAteFechar(*normal)), std::vector<int>{200}) << origem;
    }
}

} // namespace
