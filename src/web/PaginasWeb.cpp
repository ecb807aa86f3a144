/*
 * Builds the manager panel's HTML pages, the login page and the report's CSV as strings. Each page
 * body is made by fragment and table helpers and wrapped by PaginaComMoldura. The wrapper adds the
 * head from Cabecalho, the menu, the logout form with its csrf token and the database notice.
 * Fragments such as FragmentoAgora and FragmentoRede are also returned on their own. Numbers use a
 * comma as the decimal mark, and several helpers show a dash where there is no value.
 */
#include "PaginasWeb.h"

#include "web/GraficoSvg.h"

#include <QTime>

namespace {

QString E(const QString& texto) {
    return texto.toHtmlEscaped();
}

// Seconds since midnight as HH:mm, so 30600 gives 08:30. A negative value means none and shows a
// dash.
QString Hora(int segundos) {
    return segundos < 0 ? QStringLiteral("–")
                        : QTime(0, 0).addSecs(segundos).toString(QStringLiteral("HH:mm"));
}

// A fraction as a percentage with one decimal and a comma, so 0.125 gives '12,5 %'. A negative
// value means none.
QString Percentual(double fracao) {
    return fracao < 0 ? QStringLiteral("–")
                      : QString::number(fracao * 100, 'f', 1).replace(u'.', u',') + QStringLiteral(" %");
}

// Opens the document up to the end of head, and each caller adds its own body and closing tags.
// Only the title is escaped.
QString Cabecalho(const QString& titulo) {
    return QStringLiteral(
               "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1 · KORVA QIR</title><link rel=\"stylesheet\" href=\"/estilo.css\"></head>")
        .arg(E(titulo));
}

} // namespace

// The titulo is escaped but conteudo is inserted as it stands, so callers pass finished markup.
QString PaginaComMoldura(const TContextoPagina& c, const QString& titulo, const QString& conteudo) {
    // Builds one menu link, marked aria-current when its key equals c.atual.
    auto item = [&](const char* chave, const QString& href, const char* nome) {
        return QStringLiteral("<a href=\"%1\"%2>%3</a>")
            .arg(E(href),
                 c.atual == QLatin1String(chave) ? QStringLiteral(" aria-current=\"page\"") : QString(),
                 QString::fromUtf8(nome));
    };
    // Only network users see the Rede link. With rede set and no base, as on the network page
    // itself, only that link shows. The Administração link needs administrador as well as an
    // office base.
    QString menu = c.rede ? item("rede", QStringLiteral("/rede"), "Rede") : QString();
    // The network page has no office of its own to link into.
    if (!c.rede || !c.base.isEmpty())
        menu += item("agora", c.base + u'/', "Agora") + item("dia", c.base + QStringLiteral("/dia"), "Dia") +
                item("relatorio", c.base + QStringLiteral("/relatorio"), "Relatório") +
                item("fila", c.base + QStringLiteral("/fila"), "Fila");
    if (c.administrador && (!c.rede || !c.base.isEmpty()))
        menu += item("admin", c.base + QStringLiteral("/admin"), "Administração");
    QString html = Cabecalho(titulo);
    // The body's data-ao-vivo falls back to /ao-vivo when no address is given, and a missing
    // office name falls back to Escritório. The csrf bytes go into the logout form's hidden field.
    html += QStringLiteral(
                "<body data-ao-vivo=\"%1\"><header class=\"topo\"><div class=\"marca\"><strong>%2</strong>"
                "<span>Painel do gerente</span></div><nav>%3</nav><form class=\"sair\" method=\"post\" "
                "action=\"/sair\">"
                "<input type=\"hidden\" name=\"csrf\" value=\"%4\"><span class=\"usuario\">%5</span>"
                "<button type=\"submit\">Sair</button></form></header>")
                .arg(E(c.aoVivo.isEmpty() ? QStringLiteral("/ao-vivo") : c.aoVivo),
                     E(c.escritorio.isEmpty() ? QStringLiteral("Escritório") : c.escritorio), menu,
                     QString::fromLatin1(c.csrf), E(c.usuario));
    if (!c.avisoSeguranca.isEmpty())
        html +=
            QStringLiteral("<div class=\"aviso seguranca\" role=\"alert\">%1</div>").arg(E(c.avisoSeguranca));
    // The database notice is always emitted, hidden and empty while bancoOk holds, so the element
    // with id aviso-banco is always present.
    html += QStringLiteral("<div id=\"aviso-banco\" class=\"aviso\" role=\"status\"%1>%2</div>")
                .arg(c.bancoOk ? QStringLiteral(" hidden") : QString(),
                     E(c.bancoOk ? QString()
                                 : QStringLiteral("Sem conexão com o banco de dados: os números podem "
                                                  "estar desatualizados. Tentando novamente…")));
    // The main heading repeats the escaped title, and painel.js is loaded on every framed page.
    html += QStringLiteral("<main><h1>%1</h1>%2</main><script src=\"/painel.js\"></script></body></html>")
                .arg(E(titulo), conteudo);
    return html;
}

namespace {

QString Celula(int n) {
    return QStringLiteral("<td class=\"num\">%1</td>").arg(n);
}

// Mean, median and 90th percentile cells in minutes. All three show a dash when nothing was
// measured, that is when n is 0.
QString CelulasEstatistica(const TEstatistica& e) {
    return QStringLiteral("<td class=\"num\">%1</td><td class=\"num\">%2</td><td class=\"num\">%3</td>")
        .arg(Minutos(e.media, e.n > 0), Minutos(e.mediana, e.n > 0), Minutos(e.p90, e.n > 0));
}

// The cell order follows TabelaServicos's header. naoImpressas and canceladas share one
// placeholder, so the pattern stays within %1..%9. A non-empty classe becomes the row's class, as
// 'total' does for the footer.
QString LinhaServico(const TFigurasServico& s, const QString& classe = QString()) {
    return QStringLiteral("<tr%1><th scope=\"row\">%2</th>%3%4%5%6%7%8%9</tr>")
        .arg(classe.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(classe), E(s.nome),
             Celula(s.emitidas), Celula(s.chamadas), Celula(s.atendidas), Celula(s.naoCompareceram),
             Celula(s.naoImpressas) + Celula(s.canceladas), CelulasEstatistica(s.espera),
             CelulasEstatistica(s.atendimento));
}

// Each service is a body row, and the period's total is the single footer row.
QString TabelaServicos(const TFigurasPeriodo& f) {
    QString html = QStringLiteral(
        "<div class=\"tabela\"><table class=\"servicos\"><caption>Por serviço (tempos em "
        "minutos)</caption><thead>"
        "<tr><th rowspan=\"2\">Serviço</th><th rowspan=\"2\">Emitidas</th><th rowspan=\"2\">Chamadas</th>"
        "<th rowspan=\"2\">Atendidas</th><th rowspan=\"2\">Não compareceram</th><th rowspan=\"2\">Não "
        "impressas</th>"
        "<th rowspan=\"2\">Canceladas</th><th colspan=\"3\">Espera (emissão → chamada)</th>"
        "<th colspan=\"3\">Atendimento (início → fim)</th></tr><tr><th>média</th><th>mediana</th><th>90 "
        "%</th>"
        "<th>média</th><th>mediana</th><th>90 %</th></tr></thead><tbody>");
    for (const TFigurasServico& s : f.servicos)
        html += LinhaServico(s);
    html += QStringLiteral("</tbody><tfoot>") + LinhaServico(f.total, QStringLiteral("total")) +
            QStringLiteral("</tfoot></table></div>");
    return html;
}

// Terminals always get a table, with a one-row message when none called. The attendants' table
// follows only when there are any attendants.
QString TabelaTerminais(const TFigurasPeriodo& f) {
    QString html = QStringLiteral("<div class=\"tabela\"><table class=\"terminais\"><caption>Por "
                                  "terminal</caption><thead><tr><th>Terminal</th>"
                                  "<th>Atendidas</th><th>Atendimento médio (min)</th><th>Em pausa "
                                  "(min)</th><th>Tempo sem senha</th></tr></thead><tbody>");
    for (const TFigurasTerminal& t : f.terminais)
        html +=
            QStringLiteral("<tr><th scope=\"row\">%1</th>%2<td class=\"num\">%3</td><td class=\"num\">%4</td>"
                           "<td class=\"num\">%5</td></tr>")
                .arg(E(t.nome), Celula(t.atendidas), Minutos(t.atendimento.media, t.atendimento.n > 0),
                     Minutos(t.pausaS), Percentual(t.Ociosidade()));
    if (f.terminais.empty())
        html += QStringLiteral("<tr><td colspan=\"5\">Nenhum terminal chamou senhas.</td></tr>");
    html += QStringLiteral(
        "</tbody></table><p class=\"nota\">Tempo sem senha: parte do tempo entre a primeira chamada e o "
        "último fim de atendimento do terminal, fora as pausas, em que ele não tinha senha em mãos "
        "(da chamada ao fim).</p></div>");
    if (f.atendentes.empty())
        return html;
    html += QStringLiteral(
        "<div class=\"tabela\"><table class=\"atendentes\"><caption>Por atendente</caption><thead><tr>"
        "<th>Atendente</th><th>Atendidas</th><th>Atendimento médio (min)</th></tr></thead><tbody>");
    for (const TFigurasAtendente& a : f.atendentes)
        html += QStringLiteral("<tr><th scope=\"row\">%1</th>%2<td class=\"num\">%3</td></tr>")
                    .arg(E(a.nome), Celula(a.atendidas), Minutos(a.atendimento.media, a.atendimento.n > 0));
    return html + QStringLiteral("</tbody></table></div>");
}

// Hours from the first to the last with any arrival or call (8 to 18 on an empty day).
std::pair<int, int> FaixaHoras(const TFigurasPeriodo& f) {
    int primeira = 24;
    int ultima = -1;
    // A day with tickets only at 9 and 14 gives 9..14, with the empty hours between them included.
    for (int h = 0; h < 24; ++h)
        if (f.chegadasPorHora[static_cast<size_t>(h)] > 0 || f.chamadasPorHora[static_cast<size_t>(h)] > 0) {
            primeira = std::min(primeira, h);
            ultima = h;
        }
    if (ultima >= 0)
        return {primeira, ultima};
    // No ticket: the office's usual hours, up to now when it is today.
    const int ate = std::min(18, f.ultimaHora);
    // An ultimaHora of 23 gives 8..18, 10 gives 8..10 and 5 gives 5..5, so the range is never
    // reversed.
    return {std::min(8, ate), ate};
}

// Builds up to three charts. The first shows arrivals and calls per hour over FaixaHoras's range,
// labelled '08h' and so on. The second shows tickets waiting through the day, only when aguardando
// has points. The third is the wait distribution, whose five labels are fixed while its values
// come in distribuicaoEspera's order.
QString Graficos(const TFigurasPeriodo& f) {
    const auto [primeira, ultima] = FaixaHoras(f);
    TGrafico porHora{QStringLiteral("Chegadas e chamadas por hora"),
                     QStringLiteral("Hora do dia"),
                     QStringLiteral("Senhas"),
                     {},
                     {{QStringLiteral("Chegadas"), QStringLiteral("serie-1"), {}},
                      {QStringLiteral("Chamadas"), QStringLiteral("serie-2"), {}}}};
    // Each hour in range adds a value to both series, so the categories and both series stay the
    // same length.
    for (int h = primeira; h <= ultima; ++h) {
        porHora.categorias << QStringLiteral("%1h").arg(h, 2, 10, QLatin1Char('0'));
        porHora.series[0].valores.push_back(f.chegadasPorHora[static_cast<size_t>(h)]);
        porHora.series[1].valores.push_back(f.chamadasPorHora[static_cast<size_t>(h)]);
    }
    TGrafico distribuicao{QStringLiteral("Distribuição da espera"),
                          QStringLiteral("Espera (minutos)"),
                          QStringLiteral("Senhas chamadas"),
                          {QStringLiteral("0–5"), QStringLiteral("5–10"), QStringLiteral("10–20"),
                           QStringLiteral("20–40"), QStringLiteral("40 ou mais")},
                          {{QStringLiteral("Senhas"), QStringLiteral("serie-3"), {}}}};
    for (const int n : f.distribuicaoEspera)
        distribuicao.series[0].valores.push_back(n);
    QString html =
        QStringLiteral("<section class=\"graficos\"><figure>%1</figure>").arg(GraficoBarras(porHora));
    if (!f.aguardando.empty()) {
        TGrafico fila{QStringLiteral("Senhas aguardando ao longo do dia"),
                      QStringLiteral("Hora do dia"),
                      QStringLiteral("Senhas aguardando"),
                      {},
                      {{QStringLiteral("Aguardando"), QStringLiteral("serie-1"), {}}}};
        // Each point's first value is minutes since midnight, so 570 is labelled 09:30.
        for (const auto& [minuto, n] : f.aguardando) {
            fila.categorias << QTime(0, 0).addSecs(minuto * 60).toString(QStringLiteral("HH:mm"));
            fila.series[0].valores.push_back(n);
        }
        html += QStringLiteral("<figure>%1</figure>").arg(GraficoLinha(fila));
    }
    html += QStringLiteral("<figure>%1</figure></section>").arg(GraficoBarras(distribuicao));
    return html;
}

// One decimal with a comma, so 1.5 gives '1,5'.
QString Numero(double v) {
    return QString::number(v, 'f', 1).replace(u'.', u',');
}

// Three cells in minutes, already joined by ';'. With no value it is ';;', three empty cells, so
// the row keeps its width.
QString CsvEstatistica(const TEstatistica& e) {
    if (e.n == 0)
        return QStringLiteral(";;");
    return Numero(e.media / 60) + u';' + Numero(e.mediana / 60.0) + u';' + Numero(e.p90 / 60.0);
}

// A name as one cell: a spreadsheet takes a cell that starts with = + - @, a tab or a carriage
// return as a formula, so such a cell starts with an apostrophe; then quoted when it holds the
// separator, a quote or a line break.
QString CsvTexto(QString t) {
    if (!t.isEmpty() && QStringLiteral("=+-@\t\r").contains(t.front()))
        t.prepend(u'\'');
    // A name such as -5 gets the apostrophe first. One such as a;b is then wrapped in quotes, with
    // each inner quote written twice.
    if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
        return u'"' + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return t;
}

// One row from its cells, each already a cell's text: joined, never substituted into a pattern.
QString CsvLinha(const QStringList& celulas) {
    return celulas.join(u';') + QStringLiteral("\r\n");
}

// Every row has the header's 17 cells, with each CsvEstatistica counting as three. There is one
// row per service, the total as one more Serviço row, then one row per terminal and one per
// attendant, blank where a column does not apply.
QString CsvLinhas(const QString& dia, const TFigurasPeriodo& f) {
    QString csv;
    const QString vazia;
    auto n = [](int v) { return QString::number(v); };
    // Service rows leave the terminal columns blank and put naoCompareceram and canceladas in the
    // last two columns.
    auto servico = [&](const TFigurasServico& s) {
        csv += CsvLinha({dia, QStringLiteral("Serviço"), CsvTexto(s.nome), n(s.emitidas), n(s.chamadas),
                         n(s.atendidas), n(s.naoImpressas), CsvEstatistica(s.espera),
                         CsvEstatistica(s.atendimento), vazia, vazia, n(s.naoCompareceram), n(s.canceladas)});
    };
    for (const TFigurasServico& s : f.servicos)
        servico(s);
    servico(f.total);
    // A negative idle fraction means none and leaves its cell empty.
    for (const TFigurasTerminal& t : f.terminais)
        csv += CsvLinha({dia, QStringLiteral("Terminal"), CsvTexto(t.nome), vazia, vazia, n(t.atendidas),
                         vazia, vazia, vazia, vazia, CsvEstatistica(t.atendimento),
                         t.Ociosidade() < 0 ? QString() : Numero(t.Ociosidade() * 100),
                         Numero(t.pausaS / 60.0), vazia, vazia});
    for (const TFigurasAtendente& a : f.atendentes)
        csv +=
            CsvLinha({dia, QStringLiteral("Atendente"), CsvTexto(a.nome), vazia, vazia, n(a.atendidas), vazia,
                      vazia, vazia, vazia, CsvEstatistica(a.atendimento), vazia, vazia, vazia, vazia});
    return csv;
}

QString DataBr(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Each measured day's error of the estimate; nothing when no day of the period was measured.
QString TabelaErroPorDia(const std::vector<TFigurasPeriodo>& dias) {
    QString linhas;
    for (const TFigurasPeriodo& d : dias) {
        const TMedicaoDia& e = d.erroEstimativa;
        // Only measured days are listed, so the percentage never divides by zero. 12 of 40 calls
        // after the range shows 30 %.
        if (e.senhas > 0)
            linhas += QStringLiteral("<tr><th scope=\"row\">%1</th><td>%2</td><td>%3</td><td>%4 %</td></tr>")
                          .arg(DataBr(d.de), QString::number(e.senhas),
                               Numero(e.erroMedianoS / 60.0),
                               QString::number(std::lround(100.0 * e.acimaDaFaixa / e.senhas)));
    }
    if (linhas.isEmpty())
        return QString();
    return QStringLiteral("<div class=\"tabela\"><table class=\"dias\"><caption>Espera estimada, por dia medido"
                          "</caption><thead><tr><th>Dia</th><th>Senhas medidas</th><th>Erro mediano (min)</th>"
                          "<th>Chamadas depois da faixa</th></tr></thead><tbody>%1</tbody></table></div>")
        .arg(linhas);
}

// How far the real waits fell from the page's estimate, as measured once the day closed.
QString ErroDaEstimativa(const TMedicaoDia& e, const QString& quando) {
    // An unmeasured period says so instead, which also keeps the division below from running with
    // zero tickets.
    if (e.senhas == 0)
        return QStringLiteral("<p class=\"nota\">A espera estimada %1 ainda não foi medida: cada dia é medido "
                              "depois de fechado.</p>")
            .arg(quando);
    return QStringLiteral("<p class=\"nota\">Espera estimada %1: erro mediano de %2 min em %3 senhas medidas; "
                          "%4 (%5 %) chamadas depois do fim da faixa mostrada.</p>")
        .arg(quando, Numero(e.erroMedianoS / 60.0), QString::number(e.senhas),
             QString::number(e.acimaDaFaixa), QString::number(std::lround(100.0 * e.acimaDaFaixa / e.senhas)));
}

} // namespace

// Seconds shown as minutes with one decimal, so 90 gives '1,5'. It shows a dash when there are no
// values.
QString Minutos(double segundos, bool haValores) {
    return haValores ? Numero(segundos / 60) : QStringLiteral("–");
}

// Only the message and the typed login are put back, both escaped. The error paragraph appears
// only with a message, and the password field is always empty.
QString PaginaLogin(const QString& mensagem, const QString& login) {
    return Cabecalho(QStringLiteral("Entrar")) +
           QStringLiteral(
               "<body class=\"pagina-login\"><main class=\"login\"><h1>Painel do gerente</h1>"
               "<p>Entre com seu login de supervisor ou administrador.</p>%1"
               "<form method=\"post\" action=\"/login\"><label>Login<input name=\"login\" value=\"%2\" "
               "autocomplete=\"username\" required autofocus></label><label>Senha<input name=\"senha\" "
               "type=\"password\" autocomplete=\"current-password\" required></label>"
               "<button type=\"submit\">Entrar</button></form></main></body></html>")
               .arg(mensagem.isEmpty()
                        ? QString()
                        : QStringLiteral("<p class=\"erro\" role=\"alert\">%1</p>").arg(E(mensagem)),
                    E(login));
}

// The longest wait shows a dash when negative. Each terminal card gets a livre, chamando or
// atendendo class, and it shows the ticket with its start time only while it holds one.
QString FragmentoAgora(const TAgora& a) {
    QString html = QStringLiteral("<p class=\"momento\">Atualizado às <time>%1</time></p>")
                       .arg(a.momento.time().toString(QStringLiteral("HH:mm:ss")));
    html += QStringLiteral(
        "<div class=\"tabela\"><table class=\"agora-servicos\"><caption>Serviços hoje</caption><thead><tr>"
        "<th rowspan=\"2\">Serviço</th><th colspan=\"3\">Aguardando agora</th><th "
        "colspan=\"2\">Hoje</th></tr>"
        "<tr><th>normal</th><th>pref.</th><th>maior espera</th><th>emitidas</th><th>atendidas</th></tr>"
        "</thead><tbody>");
    // A service row shows the normal and preferential tickets waiting, the longest wait in
    // minutes, and the day's issued and served counts.
    for (const TAgora::TServico& s : a.servicos)
        html += QStringLiteral("<tr><th scope=\"row\">%1</th>%2%3<td class=\"num\">%4</td>%5%6</tr>")
                    .arg(E(s.nome), Celula(s.aguardandoNormal), Celula(s.aguardandoPreferencial),
                         s.maiorEsperaS < 0 ? QStringLiteral("–")
                                            : Minutos(s.maiorEsperaS) + QStringLiteral(" min"),
                         Celula(s.emitidas), Celula(s.atendidas));
    html += QStringLiteral("</tbody></table></div><div class=\"terminais-agora\">");
    // The same state decides both the CSS class and the label, and anything not Livre or Chamando
    // is treated as attending.
    for (const TAgora::TTerminal& t : a.terminais) {
        const char* classe = t.estado == TAgora::EstadoTerminal::Livre      ? "livre"
                             : t.estado == TAgora::EstadoTerminal::Chamando ? "chamando"
                                                                            : "atendendo";
        const QString estado = t.estado == TAgora::EstadoTerminal::Livre ? QStringLiteral("Livre")
                               : t.estado == TAgora::EstadoTerminal::Chamando
                                   ? QStringLiteral("Chamando")
                                   : QStringLiteral("Em atendimento");
        html +=
            QStringLiteral("<article class=\"terminal %1\"><h2>%2</h2><p class=\"estado\">%3</p>%4</article>")
                .arg(QLatin1String(classe), E(t.nome), estado,
                     t.senha.isEmpty()
                         ? QString()
                         : QStringLiteral("<p class=\"senha\">%1</p><p class=\"desde\">desde %2</p>")
                               .arg(E(t.senha), Hora(t.desde)));
    }
    // An office without terminals gets a one-line note instead of cards.
    if (a.terminais.empty())
        html += QStringLiteral("<p>Nenhum terminal cadastrado.</p>");
    return html + QStringLiteral("</div>");
}

// Without figures yet the region shows a reading message. PaginaRede wraps its content in the same
// id agora region.
QString PaginaAgora(const TContextoPagina& c, const TAgora* agora) {
    const QString conteudo =
        QStringLiteral("<div id=\"agora\" aria-live=\"polite\">%1</div>")
            .arg(agora ? FragmentoAgora(*agora) : QStringLiteral("<p>Lendo o banco de dados…</p>"));
    return PaginaComMoldura(c, QStringLiteral("Agora"), conteudo);
}

// Each office is one card. Without access, the card's text depends on whether the office's server
// answered. With access but no figures, the card shows a reading message only while lido is false.
// Otherwise the office's services and terminals are totalled.
QString FragmentoRede(const std::vector<TResumoEscritorio>& escritorios) {
    QString html = QStringLiteral("<div class=\"rede\">");
    for (const TResumoEscritorio& e : escritorios) {
        if (!e.acesso) {
            html += e.bancoOk
                        ? QStringLiteral(
                              "<article class=\"escritorio sem-acesso\"><h2>%1</h2><p>Sem acesso: seu login "
                              "não é de supervisor ou administrador neste escritório (ou ele estava fora "
                              "do ar quando você entrou: saia e entre de novo).</p></article>")
                              .arg(E(e.nome))
                        : QStringLiteral(
                              "<article class=\"escritorio fora\"><h2>%1</h2><p class=\"erro\">Sem conexão "
                              "com o servidor do escritório.</p></article>")
                              .arg(E(e.nome));
            continue;
        }
        const QString titulo = e.empresa.isEmpty()
                                   ? e.nome
                                   : QStringLiteral("%1 <small>%2</small>").arg(E(e.empresa), E(e.nome));
        html += QStringLiteral("<article class=\"escritorio%1\"><h2><a href=\"%2/\">%3</a></h2>")
                    .arg(e.bancoOk ? QString() : QStringLiteral(" fora"), E(e.base), titulo);
        // An office that is down still links to its own pages, and only the first line of its
        // error is shown.
        if (!e.bancoOk)
            html += QStringLiteral("<p class=\"erro\">Sem conexão com o servidor do escritório: %1</p>")
                        .arg(E(e.erro.section(u'\n', 0, 0)));
        // Once lido is true and there are no figures, the card ends right after its title.
        if (!e.agora) {
            html += e.lido ? QString() : QStringLiteral("<p>Lendo o banco de dados…</p>");
            html += QStringLiteral("</article>");
            continue;
        }
        // The waiting counts add normal and preferential tickets over all services. maiorEspera
        // starts at -1, so with no one waiting anywhere it stays negative and shows a dash. Busy
        // terminals are those not Livre: two calling and one attending out of five gives '3 de 5'.
        int normal = 0, preferencial = 0, maiorEspera = -1, emitidas = 0, atendidas = 0, ocupados = 0;
        for (const TAgora::TServico& s : e.agora->servicos) {
            normal += s.aguardandoNormal;
            preferencial += s.aguardandoPreferencial;
            maiorEspera = std::max(maiorEspera, s.maiorEsperaS);
            emitidas += s.emitidas;
            atendidas += s.atendidas;
        }
        for (const TAgora::TTerminal& t : e.agora->terminais)
            ocupados += t.estado != TAgora::EstadoTerminal::Livre;
        // Chained arg calls fill %1 to %8 in turn, the lowest placeholder first.
        html +=
            QStringLiteral(
                "<dl><dt>Aguardando</dt><dd>%1 <small>(%2 pref.)</small></dd><dt>Maior espera</dt><dd>%3</dd>"
                "<dt>Emitidas hoje</dt><dd>%4</dd><dt>Atendidas hoje</dt><dd>%5</dd>"
                "<dt>Terminais ocupados</dt><dd>%6 de %7</dd></dl><p class=\"momento\">às %8</p></article>")
                .arg(normal + preferencial)
                .arg(preferencial)
                .arg(maiorEspera < 0 ? QStringLiteral("–") : Minutos(maiorEspera) + QStringLiteral(" min"))
                .arg(emitidas)
                .arg(atendidas)
                .arg(ocupados)
                .arg(e.agora->terminais.size())
                .arg(e.agora->momento.time().toString(QStringLiteral("HH:mm:ss")));
    }
    return html + QStringLiteral("</div>");
}

// Unlike PaginaAgora, the fragment arrives already built, so callers pass FragmentoRede's output.
QString PaginaRede(const TContextoPagina& c, const QString& fragmento) {
    return PaginaComMoldura(c, QStringLiteral("Rede de escritórios"),
                            QStringLiteral("<div id=\"agora\" aria-live=\"polite\">%1</div>").arg(fragmento));
}

// %4, the escaped base, appears three times. The previous and next links step one day with
// addDays, across months and years. Charts and tables appear only when figures were given.
QString PaginaDia(const TContextoPagina& c, const QDate& dia, const TFigurasPeriodo* f) {
    QString conteudo =
        QStringLiteral(
            "<form class=\"filtro\" method=\"get\" action=\"%4/dia\"><label>Dia <input type=\"date\" "
            "name=\"data\" value=\"%1\"></label><button type=\"submit\">Ver</button>"
            "<a href=\"%4/dia?data=%2\">« anterior</a><a href=\"%4/dia?data=%3\">seguinte »</a></form>")
            .arg(dia.toString(Qt::ISODate), dia.addDays(-1).toString(Qt::ISODate),
                 dia.addDays(1).toString(Qt::ISODate), E(c.base));
    if (f)
        conteudo += Graficos(*f) + TabelaServicos(*f) + TabelaTerminais(*f) +
                    ErroDaEstimativa(f->erroEstimativa, QStringLiteral("deste dia"));
    return PaginaComMoldura(c, QStringLiteral("Dia %1").arg(DataBr(dia)), conteudo);
}

QString PaginaRelatorio(const TContextoPagina& c, const QDate& de, const QDate& ate,
                        const TFigurasPeriodo* periodo, const std::vector<TFigurasPeriodo>& dias) {
    // The & is written as &amp; because the query sits inside an href attribute.
    const QString consulta =
        QStringLiteral("de=%1&amp;ate=%2").arg(de.toString(Qt::ISODate), ate.toString(Qt::ISODate));
    QString conteudo =
        QStringLiteral(
            "<form class=\"filtro\" method=\"get\" action=\"%4/relatorio\"><label>De <input type=\"date\" "
            "name=\"de\" "
            "value=\"%1\"></label><label>Até <input type=\"date\" name=\"ate\" value=\"%2\"></label>"
            "<button type=\"submit\">Ver</button><a class=\"baixar\" href=\"%4/relatorio.csv?%3\">Baixar "
            "CSV</a>"
            "<button type=\"button\" class=\"imprimir\">Imprimir / PDF</button></form>")
            .arg(de.toString(Qt::ISODate), ate.toString(Qt::ISODate), consulta, E(c.base));
    // Without figures only the form with its CSV link is shown. With them, the period's charts and
    // tables follow, then a per-day totals table, the measured-error table and each busy day's
    // services.
    if (periodo) {
        conteudo += QStringLiteral("<h2>Período</h2>") + Graficos(*periodo) + TabelaServicos(*periodo) +
                    TabelaTerminais(*periodo) + ErroDaEstimativa(periodo->erroEstimativa, QStringLiteral("no período"));
        conteudo += QStringLiteral(
            "<h2>Por dia</h2><div class=\"tabela\"><table class=\"dias\"><caption>Todos os serviços, por dia "
            "(tempos em minutos)</caption><thead><tr><th rowspan=\"2\">Dia</th><th "
            "rowspan=\"2\">Emitidas</th>"
            "<th rowspan=\"2\">Chamadas</th><th rowspan=\"2\">Atendidas</th><th rowspan=\"2\">Não "
            "compareceram</th>"
            "<th rowspan=\"2\">Não impressas</th><th rowspan=\"2\">Canceladas</th>"
            "<th colspan=\"3\">Espera</th><th colspan=\"3\">Atendimento</th></tr><tr><th>média</th>"
            "<th>mediana</th><th>90 %</th><th>média</th><th>mediana</th><th>90 %</th></tr></thead><tbody>");
        for (const TFigurasPeriodo& d : dias) {
            TFigurasServico linha = d.total;
            linha.nome = DataBr(d.de);
            // Each day's total row reuses LinhaServico with the date as its name, then swaps its
            // row header for a link to that day. The match works because a dd/MM/yyyy date is
            // unchanged by escaping.
            conteudo += LinhaServico(linha).replace(
                QStringLiteral("<th scope=\"row\">%1</th>").arg(linha.nome),
                QStringLiteral("<th scope=\"row\"><a href=\"%3/dia?data=%1\">%2</a></th>")
                    .arg(d.de.toString(Qt::ISODate), linha.nome, E(c.base)));
        }
        conteudo += QStringLiteral("</tbody></table></div>") + TabelaErroPorDia(dias);
        // A per-service table follows for each day that issued any ticket.
        for (const TFigurasPeriodo& d : dias)
            if (d.total.emitidas > 0)
                conteudo += QStringLiteral("<section class=\"dia\"><h3>%1</h3>%2</section>")
                                .arg(DataBr(d.de), TabelaServicos(d));
    }
    return PaginaComMoldura(c, QStringLiteral("Relatório de %1 a %2").arg(DataBr(de), DataBr(ate)), conteudo);
}

// Each ticket row has two forms, move and cancel, each with the same hidden csrf field.
// Placeholders used more than once, such as %1 in the header, the label and the confirmation, are
// all filled.
QString PaginaFila(const TContextoPagina& c, const TFilaAguardando& fila, const QString& aviso, bool erro) {
    const QString csrf =
        QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">").arg(QString::fromLatin1(c.csrf));
    QString conteudo;
    if (!aviso.isEmpty())
        conteudo += QStringLiteral("<p class=\"%1\" role=\"status\">%2</p>")
                        .arg(erro ? QStringLiteral("erro") : QStringLiteral("ok"), E(aviso));
    // fila.total counts all waiting tickets while fila.senhas may hold only the first ones, so a
    // total of 40 with 25 rows reads 'as 25 primeiras abaixo'.
    conteudo +=
        QStringLiteral(
            "<p>%1 senha(s) aguardando agora%2. Cancelar ou encaminhar fica registrado com o seu nome.</p>")
            .arg(fila.total)
            .arg(fila.total > static_cast<int>(fila.senhas.size())
                     ? QStringLiteral(" (as %1 primeiras abaixo)").arg(fila.senhas.size())
                     : QString());
    conteudo += QStringLiteral("<div class=\"tabela\"><table class=\"fila\"><caption>Aguardando, na ordem de "
                               "emissão</caption><thead><tr>"
                               "<th>Senha</th><th>Fila</th><th>Atendimento</th><th>Emitida "
                               "às</th><th>Ações</th></tr></thead><tbody>");
    for (const TSenhaAguardando& s : fila.senhas) {
        // The hidden senha field carries the ticket's numeric key, not its printed code.
        const QString chave = QString::number(s.chave);
        QString opcoes; // the other services: moving to its own queue does nothing
        // With a single service the list is empty, leaving nothing to move the ticket to.
        for (const auto& [sigla, nome] : fila.tipos)
            if (sigla != s.fila)
                opcoes += QStringLiteral("<option value=\"%1\">%2</option>").arg(E(sigla), E(nome));
        conteudo += QStringLiteral(
                        "<tr><th scope=\"row\">%1</th><td>%2</td><td>%3</td><td "
                        "class=\"num\">%4</td><td><div class=\"acoes\">"
                        "<form method=\"post\" action=\"%5/fila/mover\">%6<input type=\"hidden\" "
                        "name=\"senha\" value=\"%7\">"
                        "<select name=\"sigla\" "
                        "aria-label=\"Novo serviço de %1\">%8</select>"
                        "<button type=\"submit\">Encaminhar</button></form>"
                        "<form method=\"post\" action=\"%5/fila/cancelar\" data-confirma=\"Cancelar a senha "
                        "%1?\">%6"
                        "<input type=\"hidden\" name=\"senha\" value=\"%7\">"
                        "<button type=\"submit\" class=\"perigo\">Cancelar</button></form></div></td></tr>")
                        .arg(E(s.senha), E(s.fila),
                             s.preferencial ? QStringLiteral("Preferencial") : QStringLiteral("Normal"),
                             Hora(s.emissao), E(c.base), csrf, chave, opcoes);
    }
    // An empty list still renders the table, with one row spanning its five columns.
    if (fila.senhas.empty())
        conteudo += QStringLiteral("<tr><td colspan=\"5\">Nenhuma senha aguardando.</td></tr>");
    conteudo += QStringLiteral("</tbody></table></div>");
    return PaginaComMoldura(c, QStringLiteral("Fila"), conteudo);
}

// The text is escaped and shown as an error paragraph inside the frame.
QString PaginaAviso(const TContextoPagina& c, const QString& titulo, const QString& texto) {
    return PaginaComMoldura(c, titulo, QStringLiteral("<p class=\"erro\">%1</p>").arg(E(texto)));
}

// Day rows come first, then the period's rows. Rows end in CRLF, and the UTF-8 text is preceded by
// the UTF-8 byte order mark.
QByteArray RelatorioCsv(const QDate& de, const QDate& ate, const TFigurasPeriodo& periodo,
                        const std::vector<TFigurasPeriodo>& dias) {
    QString csv = QStringLiteral(
        "Dia;Linha;Nome;Emitidas;Chamadas;Atendidas;Não impressas;Espera média (min);Espera mediana (min);"
        "Espera 90 % (min);Atendimento médio (min);Atendimento mediano (min);Atendimento 90 % (min);"
        "Tempo sem senha (%);Em pausa (min);Não compareceram;Canceladas\r\n");
    for (const TFigurasPeriodo& d : dias)
        csv += CsvLinhas(d.de.toString(QStringLiteral("dd/MM/yyyy")), d);
    // The period rows' Dia cell holds the range itself, written as two dd/MM/yyyy dates joined by
    // 'a', so one sheet holds both levels.
    csv += CsvLinhas(QStringLiteral("%1 a %2").arg(DataBr(de), DataBr(ate)), periodo);
    return QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8();
}
