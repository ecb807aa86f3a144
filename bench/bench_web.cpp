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
//   ChamadaAQuinhentasPaginasDeSenha  the same with 500 customers' ticket pages (/s/TOKEN, one per
//                           waiting ticket, all normal, so that the call of the first moves every
//                           other one's place): each call is timed until every page has its new state.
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
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <stdexcept>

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
void Conclui(benchmark::State& estado, const std::vector<double>& atrasos, double memoria,
             std::vector<std::unique_ptr<QWebSocket>>& paginas, QProcess& web) {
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

void BM_ChamadaAQuinhentasPaginasDeSenha(benchmark::State& estado) {
    TAnexo anexo(Parametros());
    anexo.Executa(QStringLiteral("DELETE FROM ATEND_SENHA WHERE DATA_SENHA = CURRENT_DATE"));
    QStringList insercoes;
    std::vector<QString> tokens;
    for (int i = 0; i < kPaginas; ++i) {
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
    std::vector<std::unique_ptr<QWebSocket>> paginas;
    std::vector<qint64> quando(kPaginas, 0);
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < kPaginas; ++i) {
        auto pagina = std::make_unique<QWebSocket>();
        QObject::connect(pagina.get(), &QWebSocket::textMessageReceived,
                         [&, i](const QString&) { quando[static_cast<size_t>(i)] = relogio.nsecsElapsed(); });
        QNetworkRequest pedido(QUrl(
            QStringLiteral("ws://127.0.0.1:%1/s/%2/ao-vivo").arg(porta).arg(tokens[static_cast<size_t>(i)])));
        pedido.setRawHeader("Origin", QStringLiteral("http://127.0.0.1:%1").arg(porta).toLatin1());
        pagina->open(pedido);
        paginas.push_back(std::move(pagina));
    }
    if (!QTest::qWaitFor(
            [&] { return std::all_of(quando.begin(), quando.end(), [](qint64 t) { return t > 0; }); }, 60000))
        throw std::runtime_error("not every ticket page got its state");
    QTest::qWait(2000);
    const double memoria = MemoriaMb(web.processId());
    std::vector<double> atrasos;
    for (auto _ : estado) {
        for (int c = 0; c < kChamadas; ++c) {
            const qint64 inicio = relogio.nsecsElapsed();
            // The first in key order: every ticket behind it moves up one place.
            anexo.Consulta(QStringLiteral("SELECT ID_ATENDIMENTO FROM SP_CHAMASENHA(?, 1)"), {3000000 + c});
            if (!QTest::qWaitFor(
                    [&] {
                        return std::all_of(quando.begin() + c, quando.end(),
                                           [&](qint64 t) { return t > inicio; });
                    },
                    20000))
                throw std::runtime_error("a call did not reach every ticket page");
            for (auto t = quando.begin() + c; t != quando.end(); ++t)
                atrasos.push_back(static_cast<double>(*t - inicio) / 1e6);
            QTest::qWait(300);
        }
    }
    Conclui(estado, atrasos, memoria, paginas, web);
}

BENCHMARK(BM_RelatorioTrintaDias)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChamadaAQuinhentasPaginas)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChamadaAQuinhentasPaginasDeSenha)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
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
