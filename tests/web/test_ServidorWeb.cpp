// qir-web as a program on a server copy of the demo office, asked over loopback: what a visitor
// without a session gets, the login and its refusals, a small day computed by hand checked figure
// by figure in the page, the charts and the CSV, tickets issued by qir-admin counted in the CSV,
// the live push on a WebSocket, a lost database shown and recovered, and the stop on SIGTERM.
#include "web/ServidorWebTeste.h"

namespace {

using teste_web::Celulas;
using teste_web::kDia;
using teste_web::kSenhaGerente;
using teste_web::PortaLivre;
using teste_web::Resposta;
using teste_web::ServidorWeb;

TEST_F(ServidorWeb, SemSessaoNenhumaPaginaMostraNumeros) {
    IniciaWeb(banco.Local());
    EXPECT_TRUE(saidaInicial.contains(QLatin1String("HTTP SEM criptografia"))) << saidaInicial.toStdString();
    for (const char* caminho :
         {"/", "/dia", "/dia?data=2026-03-10", "/relatorio", "/relatorio.csv", "/nada"}) {
        const Resposta r = Pede(QString::fromLatin1(caminho));
        EXPECT_EQ(r.status, 303) << caminho;
        EXPECT_EQ(r.localizacao, "/login") << caminho;
        EXPECT_FALSE(r.Texto().contains(empresa)) << caminho;
    }
    const Resposta login = Pede(QStringLiteral("/login"));
    EXPECT_EQ(login.status, 200);
    EXPECT_TRUE(login.Texto().contains(QLatin1String("name=\"senha\"")));
    // A session id the server never gave is no session.
    sessao = "qir_sessao=0123456789abcdef0123456789abcdef";
    EXPECT_EQ(Pede(QStringLiteral("/")).status, 303);
}

// With a certificate and its key it serves HTTPS only, and the session cookie is Secure.
TEST_F(ServidorWeb, HttpsComCertificadoEChave) {
    QTemporaryDir pastaTls;
    const QString certificado = pastaTls.filePath(QStringLiteral("cert.pem"));
    const QString chave = pastaTls.filePath(QStringLiteral("key.pem"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                 "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                                 "-keyout", chave, "-out", certificado}),
              0);
    QFile pem(certificado);
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    confianca = QSslCertificate(pem.readAll(), QSsl::Pem);
    IniciaWeb(banco.Local(), {"--cert", certificado, "--key", chave});
    EXPECT_TRUE(saidaInicial.contains(QLatin1String("servindo HTTPS"))) << saidaInicial.toStdString();
    esquema = QStringLiteral("https");
    const Resposta r = Entra(QStringLiteral("gerente"), kSenhaGerente);
    EXPECT_EQ(r.status, 303);
    EXPECT_TRUE(r.cookie.contains("; Secure")) << r.cookie.toStdString();
    EXPECT_TRUE(r.hsts.startsWith("max-age=")) << r.hsts.toStdString();
    // TLS 1.2 with forward secrecy and authenticated encryption only.
    for (const auto& [nome, aceita] :
         {std::pair{"ECDHE-RSA-AES128-GCM-SHA256", true}, std::pair{"AES128-SHA", false},
          std::pair{"ECDHE-RSA-AES128-SHA", false}, std::pair{"AES128-GCM-SHA256", false}}) {
        const QSslCipher cifra(QString::fromLatin1(nome));
        ASSERT_FALSE(cifra.isNull()) << nome << " cannot be offered by this client";
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({confianca});
        tls.setProtocol(QSsl::TlsV1_2);
        tls.setCiphers({cifra});
        QSslSocket cliente;
        cliente.setSslConfiguration(tls);
        cliente.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(porta));
        EXPECT_EQ(cliente.waitForEncrypted(5000), aceita)
            << nome << ": " << cliente.errorString().toStdString();
    }
    esquema = QStringLiteral("http");
    EXPECT_EQ(Pede(QStringLiteral("/login")).status, 0); // no plain HTTP answer on that port
}

TEST_F(ServidorWeb, LoginSoDeSupervisorOuAdministradorSemDizerSeOLoginExiste) {
    Admin({"user", banco.Local(), "atendente", "Atendente Comum"});
    DefineSenha("atendente", "senha-da-atendente");
    Admin({"user", banco.Local(), "admin", "Administradora"});
    DefineSenha("admin", "senha-da-admin-1");
    direto->Executa(QStringLiteral("UPDATE UC_USUARIOS SET UCPRIVILEGED = '-1' WHERE UCLOGIN = 'admin'"));
    IniciaWeb(banco.Local());

    // Wrong password, unknown login, a user without the right: one answer, no session.
    QString mensagem;
    for (const auto& [login, senha] :
         std::vector<std::pair<const char*, const char*>>{{"gerente", "errada-errada"},
                                                          {"ninguem", "qualquer-coisa"},
                                                          {"atendente", "senha-da-atendente"}}) {
        const Resposta r = Entra(QString::fromLatin1(login), QString::fromLatin1(senha));
        EXPECT_EQ(r.status, 401) << login;
        EXPECT_TRUE(r.cookie.isEmpty()) << login;
        const QString texto = r.Texto().section(QStringLiteral("class=\"erro\""), 1).section(u'<', 0, 0);
        EXPECT_FALSE(texto.isEmpty());
        if (mensagem.isEmpty())
            mensagem = texto;
        EXPECT_EQ(texto, mensagem) << login;
    }

    const Resposta certo = Entra(QStringLiteral("gerente"), kSenhaGerente);
    ASSERT_EQ(certo.status, 303);
    EXPECT_EQ(certo.localizacao, "/");
    for (const char* atributo : {"HttpOnly", "SameSite=Strict", "Max-Age=28800", "Path=/"})
        EXPECT_TRUE(certo.cookie.contains(atributo)) << certo.cookie.toStdString();
    sessao = certo.cookie.split(';').value(0);
    const Resposta agora = Pede(QStringLiteral("/"));
    EXPECT_EQ(agora.status, 200);
    EXPECT_TRUE(agora.Texto().contains(empresa.toHtmlEscaped())) << empresa.toStdString();
    EXPECT_TRUE(agora.Texto().contains(QStringLiteral("Gerente do Escritório")));

    // The logout form needs the session's token; with it the session ends.
    EXPECT_EQ(Pede(QStringLiteral("/sair"), "csrf=falso", true).status, 403);
    const QString csrf =
        agora.Texto().section(QStringLiteral("name=\"csrf\" value=\""), 1).section(u'"', 0, 0);
    EXPECT_EQ(Pede(QStringLiteral("/sair"), "csrf=" + csrf.toLatin1(), true).status, 303);
    EXPECT_EQ(Pede(QStringLiteral("/")).status, 303);
    sessao.clear();

    // A system administrator enters without the supervisor's row.
    EXPECT_EQ(Entra(QStringLiteral("admin"), QStringLiteral("senha-da-admin-1")).status, 303);

    // Five failures of "gerente" from this address (its login above cleared the first): even the
    // right password waits here; from an address that has not failed it enters.
    for (int i = 0; i < TLimiteTentativas::kLivres; ++i)
        EXPECT_EQ(Entra(QStringLiteral("gerente"), QStringLiteral("errada-2")).status, 401);
    const Resposta espera = Entra(QStringLiteral("gerente"), kSenhaGerente);
    EXPECT_EQ(espera.status, 429);
    EXPECT_TRUE(espera.cookie.isEmpty());
    EXPECT_EQ(EntraJuntos({{QStringLiteral("gerente"), kSenhaGerente, QStringLiteral("127.0.0.2")}}),
              std::vector<int>{303});
}

// A hundred guesses sent at once for one login: each is counted before its password is checked and
// only a couple are checked at a time, so a handful at most are checked (401) and the rest wait
// (429); then the right password waits too. Guesses for many logins from many addresses fill the
// checks' own small queue (503) while the ticket pages go on being read.
TEST_F(ServidorWeb, TentativasJuntasNaoPassamDoLimite) {
    IniciaWeb(banco.Local());
    const std::vector<int> estados =
        EntraJuntos(std::vector<Tentativa>(100, {QStringLiteral("gerente"), QStringLiteral("errada")}));
    const auto conta = [&](int status) { return std::count(estados.begin(), estados.end(), status); };
    EXPECT_GE(conta(401), 1);
    EXPECT_LE(conta(401), TLimiteTentativas::kLivres);
    EXPECT_EQ(conta(401) + conta(429), 100);
    EXPECT_EQ(EntraJuntos({{QStringLiteral("gerente"), kSenhaGerente}}), std::vector<int>{429});

    std::vector<Tentativa> lote;
    for (int i = 0; i < 10; ++i)
        lote.push_back({QStringLiteral("nome-%1").arg(i), QStringLiteral("x"),
                        QStringLiteral("127.0.1.%1").arg(i / 2 + 1)});
    const std::vector<int> espalhadas = EntraJuntos(lote);
    EXPECT_GE(std::count(espalhadas.begin(), espalhadas.end(), 503), 1);
    EXPECT_EQ(std::count(espalhadas.begin(), espalhadas.end(), 401) +
                  std::count(espalhadas.begin(), espalhadas.end(), 503),
              10);
}

TEST_F(ServidorWeb, DiaCalculadoAMaoNaPaginaENoCsv) {
    DiaCalculadoAMao();
    IniciaWeb(banco.Local());
    EntraComoGerente();
    const Resposta dia = Pede(QStringLiteral("/dia?data=") + kDia);
    ASSERT_EQ(dia.status, 200);
    const QString html = dia.Texto();
    // Issued, called, served, no-shows, not printed, cancelled; wait average, median, 90 %; service
    // the same (minutes).
    EXPECT_EQ(Celulas(html, Tipo("CA")).join(u'|'), QStringLiteral("3|2|2|0|1|0|8,0|4,0|12,0|4,5|3,0|6,0"));
    EXPECT_EQ(Celulas(html, Tipo("IN")).join(u'|'),
              QStringLiteral("2|2|1|0|0|0|26,0|6,0|46,0|10,0|10,0|10,0"));
    EXPECT_EQ(Celulas(html, QStringLiteral("Todos")).join(u'|'),
              QStringLiteral("5|4|3|0|1|0|17,0|6,0|46,0|6,3|6,0|10,0"));
    // Served, average service, share of the open time with no ticket in hand: 630 s busy of
    // 09:04-09:25:30 and 600 s of 10:21-11:06.
    EXPECT_EQ(Celulas(html, Terminal(1)).join(u'|'), QStringLiteral("2|4,5|0,0|51,2 %"));
    EXPECT_EQ(Celulas(html, Terminal(2)).join(u'|'), QStringLiteral("1|10,0|0,0|77,8 %"));

    // Chart bars: their values are the counts, their heights proportional to them.
    const QRegularExpression barra(QStringLiteral(
        "<rect class=\"barra [^\"]*\" x=\"[^\"]*\" y=\"[^\"]*\" width=\"[^\"]*\" height=\"([^\"]*)\" "
        "data-serie=\"([^\"]*)\" data-categoria=\"([^\"]*)\" data-valor=\"([^\"]*)\""));
    std::map<QString, double> valores;
    std::map<QString, double> alturas;
    for (auto it = barra.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        valores[m.captured(2) + u'@' + m.captured(3)] = m.captured(4).toDouble();
        alturas[m.captured(2) + u'@' + m.captured(3)] = m.captured(1).toDouble();
    }
    const std::map<QString, double> esperados = {
        {"Chegadas@09h", 3}, {"Chegadas@10h", 2}, {"Chegadas@11h", 0},     {"Chamadas@09h", 2},
        {"Chamadas@10h", 1}, {"Chamadas@11h", 1}, {"Senhas@0–5", 1},       {"Senhas@5–10", 1},
        {"Senhas@10–20", 1}, {"Senhas@20–40", 0}, {"Senhas@40 ou mais", 1}};
    for (const auto& [chave, valor] : esperados)
        EXPECT_EQ(valores[chave], valor) << chave.toStdString();
    // Scale 0..4 for the hours' chart over a 200-unit plot.
    EXPECT_NEAR(alturas["Chegadas@09h"], 150.0, 0.1);
    EXPECT_NEAR(alturas["Chegadas@10h"], 100.0, 0.1);
    EXPECT_NEAR(alturas["Chamadas@11h"], 50.0, 0.1);
    EXPECT_NEAR(alturas["Senhas@20–40"], 0.0, 0.1);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>09h · Chegadas: 3</title>")));
    // Waiting across the day: at 09:15 only the preferential CA waits; at 10:30 the second IN.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>09:15 · Aguardando: 1</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>09:30 · Aguardando: 0</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>10:30 · Aguardando: 1</title>")));

    const Resposta csv = Pede(QStringLiteral("/relatorio.csv?de=%1&ate=%1").arg(kDia));
    ASSERT_EQ(csv.status, 200);
    EXPECT_TRUE(csv.tipo.startsWith("text/csv"));
    ASSERT_TRUE(csv.corpo.startsWith("\xEF\xBB\xBF"));
    const QStringList linhas =
        QString::fromUtf8(csv.corpo.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("10/03/2026;Serviço;%1;3;2;2;1;8,0;4,0;12,0;4,5;3,0;6,0;;;0;0").arg(Tipo("CA"))))
        << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("10/03/2026;Serviço;%1;2;2;1;0;26,0;6,0;46,0;10,0;10,0;10,0;;;0;0").arg(Tipo("IN"))));
    EXPECT_TRUE(
        linhas.contains(QStringLiteral("10/03/2026;Serviço;Todos;5;4;3;1;17,0;6,0;46,0;6,3;6,0;10,0;;;0;0")));
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("10/03/2026;Terminal;%1;;;2;;;;;4,5;3,0;6,0;51,2;0,0;;").arg(Terminal(1))));
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("10/03/2026 a 10/03/2026;Serviço;Todos;5;4;3;1;17,0;6,0;46,0;6,3;6,0;10,0;;;0;0")));

    // The period's page has the day in its per-day table.
    const Resposta relatorio = Pede(QStringLiteral("/relatorio?de=2026-03-09&ate=2026-03-11"));
    ASSERT_EQ(relatorio.status, 200);
    EXPECT_EQ(Celulas(relatorio.Texto(), QStringLiteral("10/03/2026")).join(u'|'),
              QStringLiteral("5|4|3|0|1|0|17,0|6,0|46,0|6,3|6,0|10,0"));
    EXPECT_EQ(Celulas(relatorio.Texto(), QStringLiteral("09/03/2026")).value(0), QStringLiteral("0"));
    EXPECT_EQ(Pede(QStringLiteral("/relatorio?de=2026-03-11&ate=2026-03-09")).status, 400);
    EXPECT_EQ(Pede(QStringLiteral("/dia?data=ontem")).status, 400);
}

// Today's tickets issued by the admin tool count in the CSV; today's waiting chart ends at the
// server's clock, with no point at a time still to come.
TEST_F(ServidorWeb, HojeNoCsvENoGraficoAteAgora) {
    IniciaWeb(banco.Local());
    EntraComoGerente();
    const auto horaDoServidor = [&] {
        return direto->Consulta(QStringLiteral("SELECT CAST(CURRENT_TIME AS TIME) FROM RDB$DATABASE"))
            .Fields(0)
            .Value()
            .toTime();
    };
    // A day without tickets yet: its hours' chart has no hour still to come either.
    const QString vazio = Pede(QStringLiteral("/dia")).Texto();
    const QRegularExpression hora(QStringLiteral("data-categoria=\"(\\d\\d)h\""));
    int horas = 0;
    for (auto it = hora.globalMatch(vazio); it.hasNext(); ++horas)
        EXPECT_LE(it.next().captured(1).toInt(), horaDoServidor().hour());
    EXPECT_GT(horas, 0) << vazio.toStdString();
    Admin({"issue-ticket", banco.Local(), "CA", "normal", "3"});
    Admin({"issue-ticket", banco.Local(), "IN", "preferential", "2"});
    const QString hoje = direto->Consulta(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"))
                             .Fields(0)
                             .Value()
                             .toDate()
                             .toString(QStringLiteral("dd/MM/yyyy"));
    const Resposta csv = Pede(QStringLiteral("/relatorio.csv"));
    ASSERT_EQ(csv.status, 200);
    const QString texto = QString::fromUtf8(csv.corpo);
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n%1;Serviço;%2;3;0;0;0;").arg(hoje, Tipo("CA"))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n%1;Serviço;%2;2;0;0;0;").arg(hoje, Tipo("IN"))));
    EXPECT_TRUE(texto.contains(QStringLiteral("\r\n%1;Serviço;Todos;5;0;0;0;").arg(hoje)));

    const Resposta dia = Pede(QStringLiteral("/dia"));
    ASSERT_EQ(dia.status, 200);
    const QTime agora = horaDoServidor();
    std::vector<QTime> pontos;
    const QRegularExpression ponto(QStringLiteral("<title>(\\d\\d:\\d\\d) · Aguardando: (\\d+)</title>"));
    for (auto it = ponto.globalMatch(dia.Texto()); it.hasNext();)
        pontos.push_back(QTime::fromString(it.next().captured(1), QStringLiteral("HH:mm")));
    ASSERT_FALSE(pontos.empty()) << dia.Texto().toStdString();
    for (const QTime& p : pontos)
        EXPECT_LE(p, agora) << p.toString().toStdString() << " after " << agora.toString().toStdString();
    // It runs up to now: the last point is the last quarter of an hour already reached.
    EXPECT_GT(pontos.back().secsTo(agora), -1);
    EXPECT_LT(pontos.back().secsTo(agora), 15 * 60 + 5);
}

// Names are data in the CSV: one that a spreadsheet would run as a formula arrives as text, and a
// "%1" in a name stays as it is, its row keeping every column.
TEST_F(ServidorWeb, CsvGuardaNomesComoTexto) {
    DiaCalculadoAMao();
    direto->Executa(QStringLiteral("UPDATE ATEND_TERMINAL SET NOME_EXIBICAO = ? WHERE ID_ATEND_TERM = ?"),
                    {QStringLiteral("=1+2"), 1});
    direto->Executa(QStringLiteral("UPDATE ATEND_TERMINAL SET NOME_EXIBICAO = ? WHERE ID_ATEND_TERM = ?"),
                    {QStringLiteral("NEG %1 %2 DEB"), 2});
    IniciaWeb(banco.Local());
    EntraComoGerente();
    const Resposta csv = Pede(QStringLiteral("/relatorio.csv?de=%1&ate=%1").arg(kDia));
    ASSERT_EQ(csv.status, 200);
    const QStringList linhas = csv.Texto().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype colunas = linhas.front().split(u';').size();
    QStringList terminais;
    for (const QString& linha : linhas) {
        EXPECT_EQ(linha.split(u';').size(), colunas) << linha.toStdString();
        if (linha.startsWith(QStringLiteral("10/03/2026;Terminal;")))
            terminais << linha.section(u';', 2, 2);
    }
    EXPECT_EQ(terminais, (QStringList{QStringLiteral("'=1+2"), QStringLiteral("NEG %1 %2 DEB")}))
        << csv.Texto().toStdString();
}

TEST_F(ServidorWeb, CadaChamadaChegaAPaginaAoVivoEOBancoPerdidoApareceEVolta) {
    ProxyTcp ponte(3050);
    IniciaWeb(PelaPonte(ponte));
    EntraComoGerente();

    // Without a session the live channel is closed at once.
    QWebSocket intruso;
    QSignalSpy fechado(&intruso, &QWebSocket::disconnected);
    intruso.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ao-vivo").arg(porta)));
    ASSERT_TRUE(fechado.wait(10000));
    EXPECT_EQ(intruso.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);

    QNetworkRequest pedido(QUrl(QStringLiteral("ws://127.0.0.1:%1/ao-vivo").arg(porta)));
    pedido.setRawHeader("Cookie", sessao);
    pedido.setRawHeader("Origin", QStringLiteral("http://127.0.0.1:%1").arg(porta).toLatin1());
    QWebSocket pagina;
    QStringList recebidas;
    QObject::connect(&pagina, &QWebSocket::textMessageReceived, [&](const QString& m) { recebidas << m; });
    pagina.open(pedido);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recebidas.isEmpty(); }, 15000));
    EXPECT_TRUE(recebidas.last().contains(QLatin1String("\"banco\":true")));

    // A call at a terminal reaches the open page with the ticket in hand.
    Admin({"issue-ticket", banco.Local(), "CA", "normal", "1"});
    const SaidaPrograma chamada = ExecutaPrograma(
        QStringLiteral(QIR_TERMINAL_EXE), {"--local", banco.Local(), "--mac", "02-00-00-00-00-01", "call"});
    ASSERT_EQ(chamada.codigo, 0) << chamada.erros.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recebidas.last().contains(QLatin1String("Chamando")); }, 10000))
        << recebidas.last().toStdString();
    EXPECT_TRUE(recebidas.last().contains(QLatin1String("CA-1")));

    // The database goes away: the page is told, and so is every page served meanwhile.
    ponte.Derruba();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recebidas.last().contains(QLatin1String("\"banco\":false")); }, 30000));
    EXPECT_FALSE(Pede(QStringLiteral("/"))
                     .Texto()
                     .contains(QLatin1String("id=\"aviso-banco\" class=\"aviso\" role=\"status\" hidden")));
    EXPECT_EQ(Pede(QStringLiteral("/dia")).status, 503);
    // It comes back by itself.
    ponte.Religa();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recebidas.last().contains(QLatin1String("\"banco\":true")); }, 30000));
    EXPECT_TRUE(Pede(QStringLiteral("/"))
                    .Texto()
                    .contains(QLatin1String("id=\"aviso-banco\" class=\"aviso\" role=\"status\" hidden")));
    EXPECT_EQ(Pede(QStringLiteral("/dia")).status, 200);

    // Its session's logout closes it: the page's script then goes to the login.
    const QString csrf = Pede(QStringLiteral("/"))
                             .Texto()
                             .section(QStringLiteral("name=\"csrf\" value=\""), 1)
                             .section(u'"', 0, 0);
    EXPECT_EQ(Pede(QStringLiteral("/sair"), "csrf=" + csrf.toLatin1(), true).status, 303);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagina.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(pagina.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);

    // A service stop ends it cleanly.
    web->terminate();
    ASSERT_TRUE(web->waitForFinished(15000));
    EXPECT_EQ(web->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(web->exitCode(), 0) << web->readAllStandardError().toStdString();
}

// The attendant's cases in the figures: a no-show and a cancelled ticket counted apart from the
// served ones, a pause left out of the counter's idle share, the served ticket under its attendant.
TEST_F(ServidorWeb, NaoComparecimentoCanceladaPausaEAtendenteNasFiguras) {
    Senha(9101, "PG", 0, "14:00:00", "N", 1, "14:05:00");
    Senha(9102, "PG", 0, "14:01:00", "X");
    Senha(9103, "PG", 0, "14:02:00", "F", 1, "14:10:00", "14:10:00", "14:20:00");
    direto->Executa(
        QStringLiteral("UPDATE ATEND_SENHA SET ID_COLABORADOR = (SELECT UCIDUSER FROM UC_USUARIOS WHERE "
                       "UCLOGIN = 'gerente') WHERE ID_ATEND_SENHA = 9103"));
    direto->Executa(
        QStringLiteral("INSERT INTO ATEND_PAUSA (ID_ATEND_PAUSA, ID_ATEND_TERM, MOTIVO, INICIO, FIM) "
                       "VALUES (1, 1, 'Café', ?, ?)"),
        {QDateTime(QDate::fromString(kDia, Qt::ISODate), QTime(14, 6)),
         QDateTime(QDate::fromString(kDia, Qt::ISODate), QTime(14, 8))});
    IniciaWeb(banco.Local());
    EntraComoGerente();
    const QString html = Pede(QStringLiteral("/dia?data=") + kDia).Texto();
    // Waits of 5 and 8 minutes (the no-show was called); one served in 10.
    EXPECT_EQ(Celulas(html, Tipo("PG")).join(u'|'), QStringLiteral("3|2|1|1|0|1|6,5|5,0|8,0|10,0|10,0|10,0"));
    // Open 14:05-14:20 less 2 min of pause = 780 s, 600 s of them with a ticket in hand.
    EXPECT_EQ(Celulas(html, Terminal(1)).join(u'|'), QStringLiteral("1|10,0|2,0|23,1 %"));
    EXPECT_EQ(Celulas(html, QStringLiteral("Gerente do Escritório")).join(u'|'), QStringLiteral("1|10,0"));
    const QString csv =
        QString::fromUtf8(Pede(QStringLiteral("/relatorio.csv?de=%1&ate=%1").arg(kDia)).corpo);
    EXPECT_TRUE(
        csv.contains(QStringLiteral("\r\n10/03/2026;Serviço;%1;3;2;1;0;6,5;5,0;8,0;10,0;10,0;10,0;;;1;1\r\n")
                         .arg(Tipo("PG"))))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains(
        QStringLiteral("\r\n10/03/2026;Atendente;Gerente do Escritório;;;1;;;;;10,0;10,0;10,0;;;;\r\n")));
}

// A supervisor cancels and moves waiting tickets from the queue page: only with the session's CSRF
// token, each change a compare-and-set with its audit row naming the user.
TEST_F(ServidorWeb, SupervisorCancelaEEncaminhaComCsrfEAuditoria) {
    Admin({"issue-ticket", banco.Local(), "CA", "normal", "3"});
    IniciaWeb(banco.Local());
    EXPECT_EQ(Pede(QStringLiteral("/fila/cancelar"), "senha=1", true).localizacao, "/login");
    EntraComoGerente();
    const QString pagina = Pede(QStringLiteral("/fila")).Texto();
    const QString csrf =
        QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\"")).match(pagina).captured(1);
    ASSERT_FALSE(csrf.isEmpty()) << pagina.toStdString();
    auto chave = [&](int numero) {
        return Valor(
            QStringLiteral(
                "SELECT ID_ATEND_SENHA FROM ATEND_SENHA WHERE SIGLA_SENHA = 'CA' AND NUMERO_SENHA = %1 "
                "AND DATA_SENHA = CURRENT_DATE")
                .arg(numero));
    };
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(pagina.contains(QStringLiteral("name=\"senha\" value=\"%1\"").arg(chave(n)))) << n;
    // The label a form claims is not believed: the page and the log say the database's.
    const QByteArray cancelaUm = ("senha=" + chave(1) + "&rotulo=ZZ-999").toLatin1();
    EXPECT_TRUE(pagina.contains(QStringLiteral("data-confirma=\"Cancelar a senha CA-1?\"")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("onsubmit")));

    // Without the token, or with another one, nothing changes.
    EXPECT_EQ(Pede(QStringLiteral("/fila/cancelar"), cancelaUm, true).status, 403);
    EXPECT_EQ(Pede(QStringLiteral("/fila/cancelar"), cancelaUm + "&csrf=" + QByteArray(32, 'a'), true).status,
              403);
    EXPECT_EQ(Valor("SELECT STATUS FROM ATEND_SENHA WHERE ID_ATEND_SENHA = " + chave(1)),
              QStringLiteral("A"));

    const Resposta cancelada =
        Pede(QStringLiteral("/fila/cancelar"), cancelaUm + "&csrf=" + csrf.toLatin1(), true);
    EXPECT_EQ(cancelada.status, 303);
    EXPECT_EQ(cancelada.localizacao, "/fila?r=cancelada&s=" + chave(1).toLatin1());
    EXPECT_TRUE(Pede(QString::fromLatin1(cancelada.localizacao))
                    .Texto()
                    .contains(QStringLiteral("Senha CA-1 cancelada.")));
    // Nothing of the address is shown back.
    const QString inventada =
        Pede(QStringLiteral("/fila?r=cancelada&s=999999&para=Ligue%20para%200800")).Texto();
    EXPECT_FALSE(inventada.contains(QStringLiteral("999999")) || inventada.contains(QStringLiteral("0800")));
    EXPECT_EQ(Valor("SELECT STATUS FROM ATEND_SENHA WHERE ID_ATEND_SENHA = " + chave(1)),
              QStringLiteral("X"));
    // Twice: the second finds it no longer waiting.
    EXPECT_TRUE(Pede(QStringLiteral("/fila/cancelar"), cancelaUm + "&csrf=" + csrf.toLatin1(), true)
                    .localizacao.startsWith("/fila?r=nao"));

    const Resposta movida = Pede(QStringLiteral("/fila/mover"),
                                 ("senha=" + chave(2) + "&sigla=PG&csrf=" + csrf).toLatin1(), true);
    EXPECT_TRUE(movida.localizacao.startsWith("/fila?r=encaminhada")) << movida.localizacao.constData();
    EXPECT_EQ(Valor("SELECT SIGLA_FILA || '|' || SIGLA_SENHA || '|' || NUMERO_SENHA || '|' || STATUS FROM "
                    "ATEND_SENHA "
                    "WHERE ID_ATEND_SENHA = " +
                    chave(2)),
              QStringLiteral("PG|CA|2|A"));
    EXPECT_TRUE(Pede(QString::fromLatin1(movida.localizacao))
                    .Texto()
                    .contains(QStringLiteral("Senha CA-2 encaminhada para a fila PG.")));

    QString log;
    for (const QFileInfo& f : QDir(QFileInfo(QStringLiteral(QIR_WEB_EXE)).path() + QStringLiteral("/LOG"))
                                  .entryInfoList(QDir::Files))
        if (QFile arquivo(f.filePath()); arquivo.open(QIODevice::ReadOnly))
            log += TextoDoArquivo(arquivo.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("cancelou a senha CA-1")));
    EXPECT_FALSE(log.contains(QStringLiteral("ZZ-999")));

    const QString gerente = Valor("SELECT UCIDUSER FROM UC_USUARIOS WHERE UCLOGIN = 'gerente'");
    EXPECT_EQ(
        Valor("SELECT LIST(ACAO || ':' || ID_ATEND_SENHA || ':' || ID_USUARIO, ' ') FROM "
              "(SELECT ACAO, ID_ATEND_SENHA, ID_USUARIO FROM ATEND_AUDITORIA ORDER BY ID_ATEND_AUDITORIA)"),
        QStringLiteral("CANCELA:%1:%3 MOVE:%2:%3").arg(chave(1), chave(2), gerente));
}

} // namespace
