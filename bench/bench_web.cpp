// The manager's view (qir-web) on the Firebird server (needs QIR_FB_SERVER and QIR_FB_SERVER_DIR,
// as the tests do: scripts/start-test-services.sh).
//   RelatorioTrintaDias     30 days of 10 000 tickets each (300 000, every one called, started and
//                           finished, with its call logged): read them as the period report does,
//                           compute the period's and each day's figures and write the page and the
//                           CSV. Real time per report, through the closed days a running qir-web
//                           keeps: counters primeiro_ms (nothing kept yet: every day read) and
//                           seguintes_ms (median of the later reports, the days kept).
//   ChamadaAQuinhentasPaginas  qir-web itself with 500 live pages open (WebSockets of this process,
//                           logged in): 20 calls (SP_CHAMASENHA committed on an attachment of its
//                           own, as a terminal calls), each timed from the commit until every page
//                           has the ticket: counters p50_ms, p99_ms over all pages and calls;
//                           rss_mb, qir-web's resident memory with the 500 pages open.
//   ChamadaAPaginasDeSenha/N  the same with N customers' ticket pages (/s/TOKEN, one per waiting
//                           ticket, all normal, so that the call of the first moves every other one's
//                           place), from several loopback addresses: each call is timed until every
//                           page has its new state; rss_mb with the pages open.
//   SobAtaque               a normal client's GET / and GET /s/TOKEN (each on a new connection) while
//                           400 wrong logins are always in flight from 200 addresses, 1 000 idle
//                           connections are held and 100 MB bodies keep arriving: p50_ms, p99_ms of
//                           the normal requests, rss_max_mb (qir-web's largest resident memory).
#include "data/firebird/Anexo.h"
#include "data/firebird/PoolAnexos.h"
#include "environment/AcessoUsuario.h"
#include "platform/gui/Aplicacao.h"
#include "queue/untAtend_SenhaCTR.h"
#include "services/MensagensNoTerminal.h"
#include "suporte/Bancada.h"
#include "tools/AdminBanco.h"
#include "web/FigurasAtendimento.h"
#include "web/MovimentoGuardado.h"
#include "web/PaginasWeb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>

namespace {

constexpr int kDias = 30;
constexpr int kSenhasPorDia = 10000;
constexpr int kPaginas = 500;
constexpr int kChamadas = 20;

TCopiaNoServidor& Copia() {
    static TCopiaNoServidor copia(BancoModelo(), QStringLiteral("bench_web_"));
    if (!copia.Disponivel())
        throw std::runtime_error("QIR_FB_SERVER / QIR_FB_SERVER_DIR not set: no Firebird server");
    return copia;
}

TParametrosConexao Parametros() {
    return TAdminBanco::ParametrosDoLocal(Copia().Local());
}

void BM_RelatorioTrintaDias(benchmark::State& estado) {
    TAnexo anexo(Parametros());
    const QDate fim = QDate::currentDate().addDays(-40);
    const QDate inicio = fim.addDays(-(kDias - 1));
    // Tickets through the day from 08:00, 3 s apart; called 5 min later, served in 4 min.
    anexo.Executa(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE D INTEGER = 0; DECLARE I INTEGER; DECLARE K INTEGER = 0; "
            "DECLARE T TIMESTAMP; BEGIN WHILE (D < %1) DO BEGIN I = 0; WHILE (I < %2) DO BEGIN "
            "I = I + 1; K = K + 1; T = DATEADD(DAY, D, CAST('%3' AS TIMESTAMP)) + (8 * 3600 + I * 3) / "
            "86400.0; "
            "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, ID_ATEND_TERM, SIGLA_SENHA, "
            "NUMERO_SENHA, "
            "DATA_SENHA, HORA_SENHA, HORA_ATEND, HORA_FIM_ATEND, STATUS, PREFERENCIAL, PRESENCIAL) VALUES "
            "(1000000 + :K, 1, 1 + MOD(:K, 4), 'CA', :I, CAST(:T AS DATE), CAST(:T AS TIME), "
            "CAST(DATEADD(MINUTE, 5, :T) AS TIME), CAST(DATEADD(MINUTE, 9, :T) AS TIME), 'F', MOD(:K, 5) / "
            "4, 'S'); "
            "INSERT INTO ATEND_CHAMADA (ID_ATEND_CHAMADA, ID_ATEND_SENHA, ID_ATEND_TERM, TIPO, MOMENTO, "
            "SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, NOME_TERMINAL, ID_TRANSACAO) VALUES (1000000 + :K, "
            "1000000 + :K, 1 + MOD(:K, 4), 'C', DATEADD(MINUTE, 5, :T), 'CA', :I, 0, 'G', 0); "
            "END D = D + 1; END END")
            .arg(kDias)
            .arg(kSenhasPorDia)
            .arg(inicio.toString(Qt::ISODate)));
    qint64 bytes = 0;
    TMovimentoGuardado guardado;
    std::vector<double> ms;
    for (auto _ : estado) {
        QElapsedTimer relogio;
        relogio.start();
        TAnexoDoPool leitura = TPoolAnexos::Global().Obtem(Parametros());
        const TCadastroEscritorio cadastro = LeCadastro(*leitura);
        const TRelatorioPeriodo r = TRelatorioPeriodo::Calcula(
            guardado.Le(*leitura, inicio, fim), cadastro, inicio, fim, true, LePausas(*leitura, inicio, fim));
        if (r.periodo.total.emitidas != kDias * kSenhasPorDia || r.dias.size() != kDias)
            throw std::runtime_error("the report did not count every ticket");
        bytes = PaginaRelatorio({}, inicio, fim, &r.periodo, r.dias).size() +
                RelatorioCsv(inicio, fim, r.periodo, r.dias).size();
        ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
    }
    estado.counters["primeiro_ms"] = ms.front();
    if (ms.size() > 1)
        estado.counters["seguintes_ms"] = Percentil(std::vector<double>(ms.begin() + 1, ms.end()), 0.5);
    estado.counters["tickets"] = kDias * kSenhasPorDia;
    estado.counters["page_and_csv_kb"] = static_cast<double>(bytes) / 1024;
}

int PortaLivre() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

double MemoriaMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void IniciaWeb(QProcess& web, int porta) {
    web.start(QStringLiteral(QIR_WEB_EXE),
              {"--local", Copia().Local(), "--listen", QStringLiteral("127.0.0.1:%1").arg(porta)});
    if (!web.waitForStarted() || !QTest::qWaitFor([&] { return web.canReadLine(); }, 30000))
        throw std::runtime_error("qir-web did not start");
}

// The figures of a push: delays from each call to each page, qir-web's memory; then the pages and
// qir-web are closed.
template <typename TPagina>
void Conclui(benchmark::State& estado, const std::vector<double>& atrasos, double memoria,
             std::vector<std::unique_ptr<TPagina>>& paginas, QProcess& web) {
    const TResumoAmostras resumo = Resume(atrasos);
    estado.counters["p50_ms"] = resumo.mediana;
    estado.counters["p99_ms"] = resumo.p99;
    estado.counters["rss_mb"] = memoria;
    paginas.clear();
    web.terminate();
    web.waitForFinished(15000);
}

void BM_ChamadaAQuinhentasPaginas(benchmark::State& estado) {
    TAnexo anexo(Parametros());
    GravaUsuario(anexo, QStringLiteral("bench"), QStringLiteral("Bancada"), true);
    DefineSenhaUsuario(anexo, QStringLiteral("bench"), "senha-da-bancada");
    const int porta = PortaLivre();
    QProcess web;
    IniciaWeb(web, porta);
    QNetworkAccessManager rede;
    QNetworkRequest login(QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(porta)));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    login.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* resposta = rede.post(login, "login=bench&senha=senha-da-bancada");
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec();
    const QByteArray cookie = resposta->rawHeader("Set-Cookie").split(';').value(0);
    resposta->deleteLater();

    std::vector<std::unique_ptr<QWebSocket>> paginas;
    std::vector<QString> ultima(kPaginas);
    std::vector<qint64> quando(kPaginas, 0);
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < kPaginas; ++i) {
        auto pagina = std::make_unique<QWebSocket>();
        QObject::connect(pagina.get(), &QWebSocket::textMessageReceived, [&, i](const QString& m) {
            ultima[static_cast<size_t>(i)] = m;
            quando[static_cast<size_t>(i)] = relogio.nsecsElapsed();
        });
        QNetworkRequest pedido(QUrl(QStringLiteral("ws://127.0.0.1:%1/ao-vivo").arg(porta)));
        pedido.setRawHeader("Cookie", cookie);
        pedido.setRawHeader("Origin", QStringLiteral("http://127.0.0.1:%1").arg(porta).toLatin1());
        pagina->open(pedido);
        paginas.push_back(std::move(pagina));
    }
    if (!QTest::qWaitFor(
            [&] {
                return std::all_of(ultima.begin(), ultima.end(),
                                   [](const QString& m) { return !m.isEmpty(); });
            },
            60000))
        throw std::runtime_error("not every page got the live state");
    QTest::qWait(2000);
    const double memoria = MemoriaMb(web.processId());
    std::vector<double> atrasos;
    for (auto _ : estado) {
        for (int c = 1; c <= kChamadas; ++c) {
            const int chave = 2000000 + c;
            anexo.Executa(
                QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, "
                               "DATA_SENHA, STATUS, "
                               "PREFERENCIAL, PRESENCIAL) VALUES (?, 1, 'BW', CURRENT_DATE, 'A', 0, 'S')"),
                {chave});
            QTest::qWait(300);
            const QString senha = QStringLiteral("BW-%1").arg(c);
            anexo.Consulta(QStringLiteral("SELECT ID_ATENDIMENTO FROM SP_CHAMASENHA(?, 1)"), {chave});
            const qint64 inicio = relogio.nsecsElapsed();
            if (!QTest::qWaitFor(
                    [&] {
                        return std::all_of(ultima.begin(), ultima.end(),
                                           [&](const QString& m) { return m.contains(senha); });
                    },
                    20000))
                throw std::runtime_error("a call did not reach every page");
            for (const qint64 t : quando)
                atrasos.push_back(static_cast<double>(t - inicio) / 1e6);
            anexo.Executa(QStringLiteral("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE ID_ATEND_SENHA = ?"),
                          {chave});
            QTest::qWait(300);
        }
    }
    Conclui(estado, atrasos, memoria, paginas, web);
}

// A phone's live page on a raw socket from a loopback address of its own choosing (thousands of
// pages come from several addresses, as phones do): the upgrade, then the time of every text frame.
class TPaginaCrua final {
public:
    TPaginaCrua(const QString& origem, int porta, const QString& caminho, std::function<void()> mensagem)
        : m_mensagem(std::move(mensagem)) {
        m_socket.bind(QHostAddress(origem));
        QObject::connect(&m_socket, &QIODevice::readyRead, [this] { Le(); });
        m_socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(porta));
        m_socket.write("GET " + caminho.toLatin1() +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(porta) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                       "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:" +
                       QByteArray::number(porta) + "\r\n\r\n");
    }
    bool Aberta() const { return m_aberta; }
    bool Fechada() const { return m_socket.state() == QAbstractSocket::UnconnectedState || m_fechada; }

private:
    void Le() {
        m_dados += m_socket.readAll();
        if (!m_aberta) {
            const qsizetype fim = m_dados.indexOf("\r\n\r\n");
            if (fim < 0)
                return;
            m_aberta = m_dados.startsWith("HTTP/1.1 101");
            m_dados.remove(0, fim + 4);
        }
        while (m_dados.size() >= 2) {
            qint64 tamanho = static_cast<uchar>(m_dados[1]) & 0x7f;
            qsizetype cabecalho = 2;
            if (tamanho == 126) {
                if (m_dados.size() < 4)
                    return;
                tamanho = (static_cast<uchar>(m_dados[2]) << 8) | static_cast<uchar>(m_dados[3]);
                cabecalho = 4;
            } else if (tamanho == 127) {
                if (m_dados.size() < 10)
                    return;
                tamanho = 0;
                for (int b = 2; b < 10; ++b)
                    tamanho = (tamanho << 8) | static_cast<uchar>(m_dados[b]);
                cabecalho = 10;
            }
            if (m_dados.size() < cabecalho + tamanho)
                return;
            const int tipo = static_cast<uchar>(m_dados[0]) & 0x0f;
            m_dados.remove(0, cabecalho + tamanho);
            if (tipo == 1)
                m_mensagem();
            else if (tipo == 8)
                m_fechada = true;
        }
    }

    QTcpSocket m_socket;
    QByteArray m_dados;
    bool m_aberta = false;
    bool m_fechada = false;
    std::function<void()> m_mensagem;
};

void BM_ChamadaAPaginasDeSenha(benchmark::State& estado) {
    const int paginas = static_cast<int>(estado.range(0));
    // Up to 1 000 waiting tickets, each followed by one page or several (a family's phones).
    const int senhas = std::min(paginas, 1000);
    TAnexo anexo(Parametros());
    anexo.Executa(QStringLiteral("DELETE FROM ATEND_SENHA WHERE DATA_SENHA = CURRENT_DATE"));
    QStringList insercoes;
    std::vector<QString> tokens;
    for (int i = 0; i < senhas; ++i) {
        tokens.push_back(TAtend_SenhaCTR::NovoToken());
        insercoes << QStringLiteral(
                         "INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, "
                         "STATUS, PREFERENCIAL, PRESENCIAL, TOKEN_SENHA) VALUES (%1, 1, 'CA', CURRENT_DATE, "
                         "'A', 0, 'S', '%2');")
                         .arg(3000000 + i)
                         .arg(tokens.back());
    }
    for (qsizetype i = 0; i < insercoes.size(); i += 100) // a block holds at most 256 statements' contexts
        anexo.Executa(QStringLiteral("EXECUTE BLOCK AS BEGIN ") + insercoes.mid(i, 100).join(u' ') +
                      QStringLiteral(" END"));
    const int porta = PortaLivre();
    QProcess web;
    IniciaWeb(web, porta);
    std::vector<std::unique_ptr<TPaginaCrua>> abertas;
    std::vector<qint64> quando(static_cast<size_t>(paginas), 0);
    QElapsedTimer relogio;
    relogio.start();
    // In batches, each from one of several addresses, as phones on several networks open them.
    for (int lote = 0; lote < paginas; lote += 100) {
        for (int i = lote; i < std::min(paginas, lote + 100); ++i)
            abertas.push_back(std::make_unique<TPaginaCrua>(
                QStringLiteral("127.0.3.%1").arg(i / 500 + 1), porta,
                QStringLiteral("/s/%1/ao-vivo").arg(tokens[static_cast<size_t>(i % senhas)]),
                [&, i] { quando[static_cast<size_t>(i)] = relogio.nsecsElapsed(); }));
        if (!QTest::qWaitFor(
                [&] {
                    return std::all_of(abertas.begin() + lote, abertas.end(),
                                       [](const auto& p) { return p->Aberta() || p->Fechada(); });
                },
                30000))
            throw std::runtime_error("a ticket page was not upgraded");
    }
    if (!QTest::qWaitFor(
            [&] { return std::all_of(quando.begin(), quando.end(), [](qint64 t) { return t > 0; }); },
            120000))
        throw std::runtime_error("not every ticket page got its state");
    QTest::qWait(2000);
    const double memoria = MemoriaMb(web.processId());
    std::vector<double> atrasos;
    for (auto _ : estado) {
        for (int c = 0; c < kChamadas; ++c) {
            const qint64 inicio = relogio.nsecsElapsed();
            // The first in key order: every ticket behind it moves up one place. Pages of tickets
            // called before are left out (theirs no longer changes).
            anexo.Consulta(QStringLiteral("SELECT ID_ATENDIMENTO FROM SP_CHAMASENHA(?, 1)"), {3000000 + c});
            std::vector<size_t> seguem;
            for (size_t i = 0; i < quando.size(); ++i)
                if (static_cast<int>(i) % senhas >= c)
                    seguem.push_back(i);
            if (!QTest::qWaitFor(
                    [&] {
                        return std::all_of(seguem.begin(), seguem.end(),
                                           [&](size_t i) { return quando[i] > inicio; });
                    },
                    120000))
                throw std::runtime_error("a call did not reach every ticket page");
            for (size_t i : seguem)
                atrasos.push_back(static_cast<double>(quando[i] - inicio) / 1e6);
            QTest::qWait(300);
        }
    }
    Conclui(estado, atrasos, memoria, abertas, web);
}

// The attacks a public server meets, all at once, and a normal client among them.
class TAtaque final {
public:
    explicit TAtaque(int porta) : m_porta(static_cast<quint16>(porta)) {
        for (int i = 0; i < kLogins; ++i)
            Login(i);
        for (int i = 0; i < kOciosas; ++i)
            Ociosa(i);
        CorpoGrande();
    }
    ~TAtaque() { m_encerrando = true; }
    int respostasLogin = 0;
    int recusas413 = 0;

    static constexpr int kLogins = 400;
    static constexpr int kOciosas = 1000;

private:
    QTcpSocket* Novo(const QString& origem) {
        auto* s = new QTcpSocket(&m_dono);
        s->bind(QHostAddress(origem));
        s->connectToHost(QHostAddress::LocalHost, m_porta);
        return s;
    }
    // A wrong password for a login of its own, from one of 200 addresses; another when it ends.
    void Login(int i) {
        QTcpSocket* s = Novo(QStringLiteral("127.0.2.%1").arg(i % 200 + 1));
        const QByteArray corpo = "login=ataque-" + QByteArray::number(m_proximo++) + "&senha=errada";
        s->write("POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                 "Content-Length: " +
                 QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
        QObject::connect(s, &QIODevice::readyRead, s, [this, s] {
            if (s->canReadLine()) {
                ++respostasLogin;
                s->abort();
            }
        });
        QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s, i] {
            s->deleteLater();
            if (!m_encerrando)
                QTimer::singleShot(0, &m_dono, [this, i] { Login(i); });
        });
    }
    // Connected, saying nothing; again when the server closes it.
    void Ociosa(int i) {
        QTcpSocket* s = Novo(QStringLiteral("127.0.4.%1").arg(i % 10 + 1));
        QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s, i] {
            s->deleteLater();
            if (!m_encerrando)
                QTimer::singleShot(100, &m_dono, [this, i] { Ociosa(i); });
        });
    }
    // A login form of 100 MB, sent as fast as the server takes it; another when it ends.
    void CorpoGrande() {
        QTcpSocket* s = Novo(QStringLiteral("127.0.5.1"));
        constexpr qint64 kTotal = 100 * 1024 * 1024;
        s->write("POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(kTotal) +
                 "\r\n\r\n");
        auto enviados = std::make_shared<qint64>(0);
        auto envia = [s, enviados] {
            static const QByteArray bloco(256 * 1024, 'x');
            while (*enviados < kTotal && s->bytesToWrite() < bloco.size() &&
                   s->state() == QAbstractSocket::ConnectedState) {
                s->write(bloco);
                *enviados += bloco.size();
            }
        };
        QObject::connect(s, &QAbstractSocket::connected, s, envia);
        QObject::connect(s, &QIODevice::bytesWritten, s, envia);
        QObject::connect(s, &QIODevice::readyRead, s, [this, s] {
            if (s->readAll().contains(" 413 "))
                ++recusas413;
        });
        QObject::connect(s, &QAbstractSocket::disconnected, s, [this, s] {
            s->deleteLater();
            if (!m_encerrando)
                QTimer::singleShot(0, &m_dono, [this] { CorpoGrande(); });
        });
    }

    quint16 m_porta;
    QObject m_dono;
    int m_proximo = 0;
    bool m_encerrando = false;
};

// One normal request on a connection of its own: the time until its status line, in ms.
double PedidoNormal(int porta, const QByteArray& caminho) {
    QElapsedTimer relogio;
    relogio.start();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(porta));
    s.write("GET " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    if (!QTest::qWaitFor([&] { return s.canReadLine(); }, 10000))
        throw std::runtime_error("a normal request was not answered within 10 s: " + caminho.toStdString());
    const QByteArray status = s.readLine();
    if (!status.contains(" 200 ") && !status.contains(" 303 "))
        throw std::runtime_error("a normal request failed: " + status.toStdString());
    return static_cast<double>(relogio.nsecsElapsed()) / 1e6;
}

void BM_SobAtaque(benchmark::State& estado) {
    TAnexo anexo(Parametros());
    const QString token = TAtend_SenhaCTR::NovoToken();
    anexo.Executa(
        QStringLiteral("INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, DATA_SENHA, "
                       "STATUS, PREFERENCIAL, PRESENCIAL, TOKEN_SENHA) VALUES (4000000, 1, 'CA', "
                       "CURRENT_DATE, 'A', 0, 'S', ?)"),
        {token});
    const int porta = PortaLivre();
    QProcess web;
    IniciaWeb(web, porta);
    double memoria = MemoriaMb(web.processId());
    QTimer amostra;
    QObject::connect(&amostra, &QTimer::timeout,
                     [&] { memoria = std::max(memoria, MemoriaMb(web.processId())); });
    amostra.start(100);
    // The same requests on the quiet server first: what the machine itself gives.
    std::vector<double> calmo;
    for (int i = 0; i < 50; ++i) {
        calmo.push_back(PedidoNormal(porta, "/"));
        calmo.push_back(PedidoNormal(porta, "/s/" + token.toLatin1()));
    }
    std::vector<double> tempos;
    int logins = 0;
    int recusas = 0;
    for (auto _ : estado) {
        TAtaque ataque(porta);
        QTest::qWait(3000); // the flood at its height
        for (int i = 0; i < 100; ++i) {
            tempos.push_back(PedidoNormal(porta, "/"));
            tempos.push_back(PedidoNormal(porta, "/s/" + token.toLatin1()));
            QTest::qWait(50);
        }
        logins = ataque.respostasLogin;
        recusas = ataque.recusas413;
    }
    const TResumoAmostras resumo = Resume(tempos);
    estado.counters["p50_ms"] = resumo.mediana;
    estado.counters["p99_ms"] = resumo.p99;
    estado.counters["calmo_p99_ms"] = Resume(calmo).p99;
    estado.counters["rss_max_mb"] = memoria;
    estado.counters["logins_answered"] = logins;
    estado.counters["bodies_413"] = recusas;
    web.terminate();
    web.waitForFinished(15000);
}

BENCHMARK(BM_RelatorioTrintaDias)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChamadaAQuinhentasPaginas)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChamadaAPaginasDeSenha)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SobAtaque)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Thousands of pages and idle connections are files of this process too.
    rlimit limite{};
    getrlimit(RLIMIT_NOFILE, &limite);
    limite.rlim_cur = std::min<rlim_t>(limite.rlim_max, 65536);
    setrlimit(RLIMIT_NOFILE, &limite);
    QCoreApplication app(argc, argv);
    DesviaMensagensParaTerminal();
    QDir::setCurrent(PastaPrograma().path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TPoolAnexos::Global().Esvazia();
    return 0;
}
