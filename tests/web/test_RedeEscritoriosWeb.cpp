// qir-web serving a network of offices, each on a database of its own: one login into the offices
// where it is a supervisor's, each office's pages under its name, and an office out of reach shown
// as such while the others go on.
#include "web/ServidorWebTeste.h"

namespace {

using teste_web::kSenhaGerente;
using teste_web::Resposta;
using teste_web::ServidorWeb;

// Several offices: each under /e/NOME/ on its own database, /rede side by side; an office whose
// server is away is shown as such while the others go on; a login reaches only the offices where
// it is a supervisor's.
TEST_F(ServidorWeb, RedeDeEscritoriosCadaUmNoSeuBancoEOForaDoArComoTal) {
    BancoServidorTeste norte;
    ASSERT_TRUE(norte.Disponivel());
    Admin({"user", norte.Local(), "gerente", "Gerente Regional", "--supervisor"});
    DefineSenha("gerente", kSenhaGerente, norte.Local());
    Admin({"user", norte.Local(), "ana", "Ana do Norte", "--supervisor"});
    DefineSenha("ana", "senha-da-ana-1", norte.Local());
    Admin({"issue-ticket", norte.Local(), "CA", "normal", "2"});
    // Each office attaches with its own credential.
    MaquinaTeste maquinaNorte(norte.Local(), QStringLiteral("web"));
    ambienteWeb.insert(QStringLiteral("QIR_DB_USER_NORTE"), maquinaNorte.credencial.usuario);
    ambienteWeb.insert(QStringLiteral("QIR_DB_PASSWORD_NORTE"), maquinaNorte.credencial.senha);
    ambienteWeb.insert(QStringLiteral("QIR_DB_ROLE_NORTE"), maquinaNorte.credencial.papel);
    ProxyTcp ponte(3050);
    IniciaWebCom({"--escritorio", "centro=" + banco.Local(), "--escritorio", "norte=" + norte.Local(),
                  "--escritorio", "sul=" + PelaPonte(ponte)});
    EXPECT_TRUE(saidaInicial.contains(QStringLiteral("escritório norte"))) << saidaInicial.toStdString();

    EntraComoGerente();
    const Resposta raiz = Pede(QStringLiteral("/"));
    EXPECT_EQ(raiz.status, 303);
    EXPECT_EQ(raiz.localizacao, "/rede");
    // The network page's live channel, open while "sul" goes away.
    QNetworkRequest pedido(QUrl(QStringLiteral("ws://127.0.0.1:%1/rede/ao-vivo").arg(porta)));
    pedido.setRawHeader("Cookie", sessao);
    pedido.setRawHeader("Origin", QStringLiteral("http://127.0.0.1:%1").arg(porta).toLatin1());
    QWebSocket paginaAoVivo;
    QStringList recebidas;
    QObject::connect(&paginaAoVivo, &QWebSocket::textMessageReceived,
                     [&](const QString& m) { recebidas << m; });
    paginaAoVivo.open(pedido);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recebidas.isEmpty(); }, 15000));
    EXPECT_TRUE(recebidas.last().contains(QLatin1String("/e/norte/"))) << recebidas.last().toStdString();
    ponte.Derruba(); // "sul" goes away
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return recebidas.last().contains(QStringLiteral("Sem conexão com o servidor do escritório")); },
        30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Pede(QStringLiteral("/rede"))
                .Texto()
                .contains(QStringLiteral("Sem conexão com o servidor do escritório"));
        },
        30000));
    const QString paginaRede = Pede(QStringLiteral("/rede")).Texto();
    EXPECT_TRUE(paginaRede.contains(QLatin1String("href=\"/e/centro/\""))) << paginaRede.toStdString();
    EXPECT_TRUE(paginaRede.contains(QLatin1String("href=\"/e/norte/\"")));
    EXPECT_TRUE(paginaRede.contains(QLatin1String("<dt>Emitidas hoje</dt><dd>2</dd>")))
        << paginaRede.toStdString();

    // Each office's pages read its own database.
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const Resposta csvNorte = Pede(QStringLiteral("/e/norte/relatorio.csv?de=%1&ate=%1").arg(hoje));
    ASSERT_EQ(csvNorte.status, 200);
    EXPECT_TRUE(csvNorte.Texto().contains(QStringLiteral(";Serviço;Todos;2;")))
        << csvNorte.Texto().toStdString();
    const Resposta csvCentro = Pede(QStringLiteral("/e/centro/relatorio.csv?de=%1&ate=%1").arg(hoje));
    EXPECT_TRUE(csvCentro.Texto().contains(QStringLiteral(";Serviço;Todos;0;")))
        << csvCentro.Texto().toStdString();
    const Resposta agoraCentro = Pede(QStringLiteral("/e/centro/"));
    EXPECT_EQ(agoraCentro.status, 200);
    EXPECT_TRUE(agoraCentro.Texto().contains(empresa.toHtmlEscaped()));
    // Each office's header names the user as that office knows them.
    EXPECT_TRUE(
        agoraCentro.Texto().contains(QStringLiteral("<span class=\"usuario\">Gerente do Escritório</span>")))
        << agoraCentro.Texto().toStdString();
    EXPECT_TRUE(Pede(QStringLiteral("/e/norte/"))
                    .Texto()
                    .contains(QStringLiteral("<span class=\"usuario\">Gerente Regional</span>")));
    EXPECT_TRUE(agoraCentro.Texto().contains(QLatin1String("data-ao-vivo=\"/e/centro/ao-vivo\"")));
    EXPECT_EQ(Pede(QStringLiteral("/e/sul/dia")).status, 503);
    EXPECT_EQ(Pede(QStringLiteral("/e/oeste/")).status, 404);

    // A supervisor of one office only sees the others' names, not their figures or pages; an
    // office away at the login does not keep anyone out of the others.
    sessao.clear();
    const Resposta ana = Entra(QStringLiteral("ana"), QStringLiteral("senha-da-ana-1"));
    ASSERT_EQ(ana.status, 303) << ana.Texto().toStdString();
    sessao = ana.cookie.split(';').value(0);
    EXPECT_EQ(Pede(QStringLiteral("/e/centro/")).status, 403);
    EXPECT_EQ(Pede(QStringLiteral("/e/centro/relatorio.csv")).status, 403);
    EXPECT_EQ(Pede(QStringLiteral("/e/norte/")).status, 200);
    // Away at her login, "sul" is out of reach, as the network page says, not refused.
    const Resposta sulAna = Pede(QStringLiteral("/e/sul/"));
    EXPECT_EQ(sulAna.status, 503);
    EXPECT_TRUE(sulAna.Texto().contains(QStringLiteral("Sem conexão com o servidor do escritório sul")))
        << sulAna.Texto().toStdString();
    EXPECT_FALSE(sulAna.Texto().contains(QStringLiteral("Sem acesso")));
    const QString redeAna = Pede(QStringLiteral("/rede")).Texto();
    EXPECT_FALSE(redeAna.contains(QLatin1String("href=\"/e/centro/\"")));
    EXPECT_TRUE(redeAna.contains(QLatin1String("<article class=\"escritorio sem-acesso\"><h2>centro</h2>")));
    EXPECT_TRUE(redeAna.contains(QLatin1String("<article class=\"escritorio fora\"><h2>sul</h2>")));

    // With "sul" away a wrong password is still a failure, answered as with every office there.
    sessao.clear();
    std::vector<int> estados;
    for (int i = 0; i < 7; ++i)
        estados.push_back(Entra(QStringLiteral("ana"), QStringLiteral("errada")).status);
    EXPECT_EQ(estados, (std::vector<int>{401, 401, 401, 401, 401, 429, 429}));
    EXPECT_EQ(Entra(QStringLiteral("ana"), QStringLiteral("senha-da-ana-1")).status, 429);
}

} // namespace
