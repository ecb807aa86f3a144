/*
 * Converts a text object's designer markup into HTML for rich text. HtmlDoMemo scans for
 * tag-shaped runs, escapes the text between them, and takes each tag's replacement from MarcaRica:
 * a listed tag, a coloured span, a line break or nothing. A div wraps the result, and its
 * white-space style keeps spaces and line breaks, with or without wrapping.
 */
#include "TextoHtml.h"

#include <QColor>
#include <QRegularExpression>

namespace {

// Colours are written as "#RRGGBB", as HTML names, or as the platform's names ("clRed").
QColor CorDaMarca(const QString& atributos) {
    // Takes the first color attribute, quoted or not. 'color="clRed"' yields "clRed", then "Red";
    // a name QColor does not know gives an invalid colour.
    static const QRegularExpression cor(QStringLiteral("color\\s*=\\s*[\"']?\\s*([#\\w]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString nome = cor.match(atributos).captured(1);
    if (nome.startsWith(QStringLiteral("cl"), Qt::CaseInsensitive))
        nome = nome.mid(2);
    return QColor::fromString(nome);
}

QString MarcaRica(const QRegularExpressionMatch& marca) {
    // Capture 1 is the optional slash of a closing tag.
    const bool fecha = !marca.captured(1).isEmpty();
    QString nome = marca.captured(2).toLower();
    if (nome == QStringLiteral("strike"))
        nome = QStringLiteral("s");
    // A closing br produces nothing; only the opening form breaks the line.
    if (nome == QStringLiteral("br"))
        return fecha ? QString() : QStringLiteral("<br/>");
    if (nome == QStringLiteral("font")) {
        if (fecha)
            return QStringLiteral("</span>");
        const QColor cor = CorDaMarca(marca.captured(3));
        return cor.isValid() ? QStringLiteral("<span style=\"color:%1\">").arg(cor.name())
                             : QStringLiteral("<span>");
    }
    static const QStringList simples = {QStringLiteral("b"), QStringLiteral("i"),   QStringLiteral("u"),
                                        QStringLiteral("s"), QStringLiteral("sub"), QStringLiteral("sup")};
    // Unknown tags are dropped, while the text around them is kept.
    if (!simples.contains(nome))
        return QString();
    return QStringLiteral("<%1%2>").arg(fecha ? QStringLiteral("/") : QString(), nome);
}

} // namespace

QString HtmlDoMemo(const QString& texto, bool quebra) {
    // Needs a letter after '<', so "a < b" or "<3" is no tag and comes out escaped as text.
    static const QRegularExpression marca(QStringLiteral("<\\s*(/?)\\s*([A-Za-z]+)\\b([^<>]*)>"));
    QString html = QStringLiteral("<div style=\"white-space:%1\">")
                       .arg(quebra ? QStringLiteral("pre-wrap") : QStringLiteral("pre"));
    qsizetype inicio = 0;
    for (const QRegularExpressionMatch& achado : marca.globalMatch(texto)) {
        html += texto.mid(inicio, achado.capturedStart() - inicio).toHtmlEscaped();
        html += MarcaRica(achado);
        inicio = achado.capturedEnd();
    }
    return html + texto.mid(inicio).toHtmlEscaped() + QStringLiteral("</div>");
}
