/*
 * Text helpers: trimming by code point, SQL quoting, scanning past SQL quoted texts and comments,
 * swapping a file extension, and folding multi-line messages onto one line.
 */
#include "Texto.h"

#include <QRegularExpression>

namespace {

bool EhBranco(QChar c) {
    // Any character at or below space counts as blank, so tabs and line breaks are trimmed as
    // well.
    return c.unicode() <= 0x20;
}
} // namespace

QString Trim(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && EhBranco(texto[inicio]))
        ++inicio;
    while (fim > inicio && EhBranco(texto[fim - 1]))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString QuotedStr(const QString& texto) {
    QString t = texto;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

namespace {
qsizetype FimOuTudo(QStringView sql, qsizetype achado, qsizetype tamanhoDoFecho) {
    // When nothing is found, the element runs to the end of sql. When found, the closing mark's
    // length is added; a line comment passes 0, so its line break stays outside.
    return achado < 0 ? sql.size() : achado + tamanhoDoFecho;
}
} // namespace

qsizetype FimDoTextoCitadoSql(QStringView sql, qsizetype inicio) {
    if (inicio >= sql.size())
        return inicio;
    const QChar aspa = sql[inicio];
    if (aspa != u'\'' && aspa != u'"')
        return inicio;
    // Example: for 'ab'c scanned from 0, the closing quote is at 3, so the result is 4.
    return FimOuTudo(sql, sql.indexOf(aspa, inicio + 1), 1);
}

qsizetype FimDoComentarioSql(QStringView sql, qsizetype inicio) {
    // qMin keeps sliced inside the text when inicio is past its end.
    const QStringView resto = sql.sliced(qMin(inicio, sql.size()));
    if (resto.startsWith(u"--"))
        return FimOuTudo(sql, sql.indexOf(u'\n', inicio + 2), 0);
    if (resto.startsWith(u"/*"))
        return FimOuTudo(sql, sql.indexOf(u"*/", inicio + 2), 2);
    return inicio;
}

QString ChangeFileExt(const QString& nome, const QString& extensao) {
    // Only a dot after the last separator counts, so in dir.x/file the name gets extensao
    // appended.
    const qsizetype separador = qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return (ponto > separador ? nome.left(ponto) : nome) + extensao;
}

QString UmaLinha(const QString& texto) {
    static const QRegularExpression quebras(QStringLiteral("[\\r\\n]+"));
    QString junto;
    for (const QString& linha : texto.split(quebras, Qt::SkipEmptyParts)) {
        QString parte = linha.trimmed();
        // Only one leading dash is removed: "--x" becomes "-x".
        if (parte.startsWith(u'-'))
            parte.remove(0, 1);
        if (parte.isEmpty())
            continue;
        if (!junto.isEmpty())
            junto += junto.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral("; ");
        junto += parte;
    }
    return junto;
}
