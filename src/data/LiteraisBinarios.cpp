/*
 * Rewrites a SQL text so that long hexadecimal binary literals travel as positional parameters
 * instead. One left-to-right scan skips comments and quoted texts or names, using helpers that
 * find where each ends, and at every X'…' that is not the tail of a name it checks the digits.
 * Each literal that qualifies is cut out and replaced by "?", and its decoded bytes are appended
 * to the parameter list in order of appearance. Text between cuts is copied lazily from the
 * `copiado` mark, so a statement with nothing to cut is returned exactly as given.
 */
#include "LiteraisBinarios.h"

#include <QByteArray>

namespace {

// An X preceded by one of these characters ends a name and does not start a literal.
bool ParteDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where the quoted part that starts at `inicio` ends (just after its closing quote); quotes inside are
// doubled. The end of the text when it is not closed.
qsizetype FimDoCitado(const QString& sql, qsizetype inicio) {
    // The opening character decides the closing one: a single quote for texts, a double quote for
    // names. Example: for 'it''s' at 0, the doubled pair at 3–4 is skipped and 6 is returned, just
    // past the last quote.
    const QChar aspa = sql[inicio];
    qsizetype i = inicio + 1;
    while (i < sql.size()) {
        if (sql[i] == aspa) {
            if (i + 1 < sql.size() && sql[i + 1] == aspa) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// Where the comment that starts at `inicio` ends; -1 when no comment starts there.
qsizetype FimDoComentario(const QString& sql, qsizetype inicio) {
    const QStringView resto = QStringView(sql).mid(inicio);
    if (resto.startsWith(u"--")) {
        const qsizetype fim = sql.indexOf(u'\n', inicio);
        return fim < 0 ? sql.size() : fim + 1;
    }
    if (resto.startsWith(u"/*")) {
        const qsizetype fim = sql.indexOf(QStringLiteral("*/"), inicio + 2);
        return fim < 0 ? sql.size() : fim + 2;
    }
    return -1;
}

bool SoDigitosHexadecimais(QStringView texto) {
    // Two digits make one byte, so an odd count is refused.
    if (texto.size() % 2 != 0)
        return false;
    for (QChar c : texto)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    return true;
}

bool InicioDeLiteralBinario(const QString& sql, qsizetype i) {
    return (sql[i] == u'X' || sql[i] == u'x') && i + 1 < sql.size() && sql[i + 1] == u'\'' &&
           (i == 0 || !ParteDeNome(sql[i - 1]));
}

} // namespace

TComandoParametrizado SeparaLiteraisBinarios(const QString& sql, qsizetype limiteBytes) {
    // Without any X' in the text, case-insensitively, no literal can exist and the scan is
    // skipped.
    if (!sql.contains(QStringLiteral("X'"), Qt::CaseInsensitive))
        return {sql, {}};
    TComandoParametrizado resultado;
    resultado.sql.reserve(sql.size());
    qsizetype copiado = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (const qsizetype fim = FimDoComentario(sql, i); fim >= 0) {
            i = fim;
        } else if (sql[i] == u'\'' || sql[i] == u'"') {
            i = FimDoCitado(sql, i);
        } else if (InicioDeLiteralBinario(sql, i)) {
            // Example: X'ABCD' at i=10 has its quote at 11 and its closing quote at 16, so
            // fimLiteral=17 and the digits are mid(12, 4) = "ABCD".
            const qsizetype fimLiteral = FimDoCitado(sql, i + 1);
            const QStringView digitos = QStringView(sql).mid(i + 2, fimLiteral - i - 3);
            // An unclosed literal, one of limiteBytes bytes or fewer, an odd digit count or a
            // non-hex digit leaves the literal in the text.
            if (sql[fimLiteral - 1] == u'\'' && fimLiteral - i >= 3 && digitos.size() / 2 > limiteBytes &&
                SoDigitosHexadecimais(digitos)) {
                resultado.sql += QStringView(sql).mid(copiado, i - copiado);
                resultado.sql += u'?';
                resultado.parametros << QByteArray::fromHex(digitos.toLatin1());
                copiado = fimLiteral;
            }
            // Whether it was cut or not, the scan resumes after the literal, so its digits are
            // never read as anything else.
            i = fimLiteral;
        } else {
            ++i;
        }
    }
    if (resultado.parametros.isEmpty())
        return {sql, {}};
    resultado.sql += QStringView(sql).mid(copiado);
    return resultado;
}
