/*
 * Builds the HTML of the set-up pages from plain values. Labels, values, options, hints and
 * messages are escaped through Escapa. TCampoHtml::atributos and the CSRF token go in as given,
 * and TabelaHtml's cells are taken as HTML already. FormularioHtml writes the form head with the
 * token and hidden pairs, then one labelled block per TCampoHtml whose control comes from Entrada,
 * and puts the refusal's message under the single field it names. AvisoHtml writes the notice
 * shown above a page, and LinkHtml and ImagemHtml write the small pieces the pages embed.
 */
#include "HtmlAdmin.h"

namespace {

// Returns ` name="value"` with a leading space so it can be appended straight after a tag name or
// another attribute; the value is escaped, so a quote in it cannot close the attribute early.
QString Atributo(const char* nome, const QString& valor) {
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(nome), Escapa(valor));
}

// `comuns` gathers id, name, the aria attributes of a refused field (`descrito`), maxlength only
// when maximo is positive, and any extra attributes; every kind of control uses it except Marcas,
// whose checkboxes repeat only the name and put the id on the surrounding span.
QString Entrada(const TCampoHtml& c, const QString& id, const QString& descrito) {
    const QString comuns = Atributo("id", id) + Atributo("name", c.nome) + descrito +
                           (c.maximo > 0 ? QStringLiteral(" maxlength=\"%1\"").arg(c.maximo) : QString()) +
                           (c.atributos.isEmpty() ? QString() : u' ' + c.atributos);
    switch (c.tipo) {
    case ETipoCampo::Escolha: {
        QString html = QStringLiteral("<select%1>").arg(comuns);
        // The option whose value equals c.valor is marked selected, so an empty-valued first
        // option is selected when nothing is stored.
        for (const auto& [valor, texto] : c.opcoes)
            html += QStringLiteral("<option%1%2>%3</option>")
                        .arg(Atributo("value", valor),
                             valor == c.valor ? QStringLiteral(" selected") : QString(), Escapa(texto));
        return html + QStringLiteral("</select>");
    }
    // One checkbox per option, all under the same name, so the browser posts every ticked value
    // under that name and the page reads them back with Campos.
    case ETipoCampo::Marcas: {
        QString html = QStringLiteral("<span class=\"marcas\" id=\"%1\">").arg(Escapa(id));
        for (const auto& [valor, texto] : c.opcoes)
            html +=
                QStringLiteral("<label><input type=\"checkbox\"%1%2%3> %4</label>")
                    .arg(Atributo("name", c.nome), Atributo("value", valor),
                         c.marcados.contains(valor) ? QStringLiteral(" checked") : QString(), Escapa(texto));
        return html + QStringLiteral("</span>");
    }
    // A ticked box posts "S" and an unticked one posts nothing at all, which is why the pages
    // treat an absent field as not ticked.
    case ETipoCampo::Caixa:
        return QStringLiteral("<input type=\"checkbox\" value=\"S\"%1%2>")
            .arg(comuns, c.valor == QLatin1String("S") ? QStringLiteral(" checked") : QString());
    case ETipoCampo::Arquivo:
        return QStringLiteral("<input type=\"file\" accept=\"image/png,image/jpeg,image/bmp,.zip\"%1>")
            .arg(comuns);
    // The password control never writes c.valor, so neither a stored nor a typed password is sent
    // back to the browser.
    case ETipoCampo::Senha:
        return QStringLiteral("<input type=\"password\" autocomplete=\"new-password\"%1>").arg(comuns);
    case ETipoCampo::Numero:
        return QStringLiteral("<input type=\"text\" inputmode=\"numeric\"%1%2>")
            .arg(comuns, Atributo("value", c.valor));
    // Cor and Texto leave the switch and get the plain text input below, with their value.
    case ETipoCampo::Cor:
    case ETipoCampo::Texto:
        break;
    }
    return QStringLiteral("<input type=\"text\"%1%2>").arg(comuns, Atributo("value", c.valor));
}

} // namespace

QString Escapa(const QString& texto) {
    return texto.toHtmlEscaped();
}

QString LinkHtml(const QString& href, const QString& texto) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(Escapa(href), Escapa(texto));
}

QString ImagemHtml(const QByteArray& png, const QString& alternativo) {
    return QStringLiteral("<img class=\"previa\" alt=\"%1\" src=\"data:image/png;base64,%2\">")
        .arg(Escapa(alternativo), QString::fromLatin1(png.toBase64()));
}

QString FormularioHtml(const QString& acao, const QByteArray& csrf, const std::vector<TCampoHtml>& campos,
                       const TRecusaHtml& recusa, const QString& botao, const TOpcoes& ocultos, bool previa) {
    // One upload field is enough to switch the form to multipart/form-data, as on the company page
    // with its two picture fields.
    const bool envio = std::any_of(campos.begin(), campos.end(),
                                   [](const TCampoHtml& c) { return c.tipo == ETipoCampo::Arquivo; });
    QString html = QStringLiteral("<form class=\"cadastro\" method=\"post\"%1%2>"
                                  "<input type=\"hidden\" name=\"csrf\" value=\"%3\">")
                       .arg(Atributo("action", acao),
                            envio ? QStringLiteral(" enctype=\"multipart/form-data\"") : QString(),
                            QString::fromLatin1(csrf));
    for (const auto& [nome, valor] : ocultos)
        html += QStringLiteral("<input type=\"hidden\"%1%2>")
                    .arg(Atributo("name", nome), Atributo("value", valor));
    for (const TCampoHtml& c : campos) {
        // The id is "campo-" plus the field name, for example "campo-titulo"; the label's for
        // attribute points at it.
        const QString id = QStringLiteral("campo-") + c.nome;
        // A field counts as refused only when the refusal names it; an empty recusa.campo matches
        // no field, so such a message appears only through AvisoHtml.
        const bool recusado = !recusa.campo.isEmpty() && recusa.campo == c.nome;
        const QString descrito =
            recusado
                ? QStringLiteral(" aria-invalid=\"true\" aria-describedby=\"erro-%1\"").arg(Escapa(c.nome))
                : QString();
        html += QStringLiteral("<div class=\"campo%1%2\"><label for=\"%3\">%4</label>%5")
                    .arg(recusado ? QStringLiteral(" recusado") : QString(),
                         c.tipo == ETipoCampo::Caixa ? QStringLiteral(" caixa") : QString(), Escapa(id),
                         Escapa(c.rotulo), Entrada(c, id, descrito));
        if (!c.dica.isEmpty())
            html += QStringLiteral("<small>%1</small>").arg(Escapa(c.dica));
        // The paragraph's id "erro-NAME" is the one the control's aria-describedby points at.
        if (recusado)
            html += QStringLiteral("<p class=\"erro\" id=\"erro-%1\" role=\"alert\">%2</p>")
                        .arg(Escapa(c.nome), Escapa(recusa.mensagem));
        html += QStringLiteral("</div>");
    }
    // The second button posts the field previa, which GravaOuDesenha takes as a request to draw
    // the page rather than save.
    return html + QStringLiteral("<div class=\"botoes\"><button type=\"submit\">%1</button>%2</div></form>")
                      .arg(Escapa(botao),
                           previa ? QStringLiteral("<button type=\"submit\" name=\"previa\" "
                                                   "value=\"1\" class=\"secundario\">Pré-visualizar</button>")
                                  : QString());
}

QString TabelaHtml(const QString& legenda, const QStringList& cabecalho,
                   const std::vector<QStringList>& linhas, const QString& semLinhas) {
    QString html =
        QStringLiteral("<div class=\"tabela\"><table class=\"cadastro\"><caption>%1</caption><thead><tr>")
            .arg(Escapa(legenda));
    for (const QString& c : cabecalho)
        html += QStringLiteral("<th>%1</th>").arg(Escapa(c));
    html += QStringLiteral("</tr></thead><tbody>");
    for (const QStringList& linha : linhas) {
        html += QStringLiteral("<tr>");
        // Cells are written unescaped; callers escape plain values themselves and pass links and
        // colour swatches as ready HTML.
        for (const QString& celula : linha)
            html += QStringLiteral("<td>%1</td>").arg(celula);
        html += QStringLiteral("</tr>");
    }
    // With no rows, a single cell spans the whole header, for example colspan 5 under five
    // headings, and shows semLinhas.
    if (linhas.empty())
        html += QStringLiteral("<tr><td colspan=\"%1\">%2</td></tr>")
                    .arg(cabecalho.size())
                    .arg(Escapa(semLinhas));
    return html + QStringLiteral("</tbody></table></div>");
}

QString AvisoHtml(bool gravado, const TRecusaHtml& recusa) {
    // A refusal takes precedence over gravado, so a failed save never shows the success notice.
    if (!recusa.mensagem.isEmpty())
        return QStringLiteral("<p class=\"erro\" role=\"alert\">Nada foi gravado: %1</p>")
            .arg(Escapa(recusa.mensagem));
    if (gravado)
        return QStringLiteral("<p class=\"ok\" role=\"status\">Alterações gravadas.</p>");
    return QString();
}
