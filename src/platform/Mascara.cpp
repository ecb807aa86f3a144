/*
 * Lays a value out through an edit mask. SeparaCampos splits off the optional second and third
 * fields, then FormatMaskText walks the edit part, filling place characters from the value and
 * emitting literals.
 */
#include "Mascara.h"

#include "DataHora.h"

namespace {

constexpr QChar kSeparadorCampos = u';';
constexpr QChar kBrancoPadrao = u'_';

bool EhLugar(QChar c) {
    switch (c.unicode()) {
    case u'9':
    case u'0':
    case u'#':
    case u'L':
    case u'l':
    case u'A':
    case u'a':
    case u'C':
    case u'c':
        return true;
    default:
        return false;
    }
}

struct PartesMascara {
    QString edicao;
    bool valorTemLiterais = true;
    QChar branco = kBrancoPadrao;
};

// Finds the first semicolon not escaped by a backslash; without one, both later fields keep their
// defaults. In "99\;9;0;*" the edit part is "99\;9".
PartesMascara SeparaCampos(const QString& mascara) {
    PartesMascara partes;
    qsizetype fim = mascara.size();
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        if (mascara[i] == u'\\') {
            ++i;
        } else if (mascara[i] == kSeparadorCampos) {
            fim = i;
            break;
        }
    }
    partes.edicao = mascara.left(fim);
    const QStringList campos = mascara.mid(fim + 1).split(kSeparadorCampos);
    // Only a leading "0" turns literals off; "1", "x" or any other character keeps them.
    if (fim < mascara.size() && !campos.value(0).isEmpty())
        partes.valorTemLiterais = campos.value(0).at(0) != u'0';
    if (campos.size() > 1 && !campos.at(1).isEmpty())
        partes.branco = campos.at(1).at(0);
    return partes;
}

enum class Caixa { Mantem, Alta, Baixa };

QChar AplicaCaixa(QChar c, Caixa caixa) {
    if (caixa == Caixa::Alta)
        return c.toUpper();
    if (caixa == Caixa::Baixa)
        return c.toLower();
    return c;
}

} // namespace

QString FormatMaskText(const QString& mascara, const QString& valor) {
    const PartesMascara partes = SeparaCampos(mascara);
    const QString& edicao = partes.edicao;
    QString resultado;
    qsizetype proximo = 0; // next character of the value
    Caixa caixa = Caixa::Mantem;

    auto literal = [&](QChar c) {
        resultado += c;
        // With literals in the value, each literal skips one value character without checking it.
        // For mask "99/99;1", value "12/34" gives "12/34" but "1234" gives "12/4_"; with ";0",
        // "1234" gives "12/34".
        if (partes.valorTemLiterais && proximo < valor.size())
            ++proximo;
    };

    for (qsizetype i = 0; i < edicao.size(); ++i) {
        const QChar c = edicao[i];
        if (c == u'\\') {
            if (i + 1 < edicao.size())
                literal(edicao[++i]);
        } else if (c == u'!') {
            // Reverse fill only matters while typing; the text is still laid out from the left.
        } else if (c == u'<' && i + 1 < edicao.size() && edicao[i + 1] == u'>') {
            // <> resets letter case, and both of its characters are consumed.
            caixa = Caixa::Mantem;
            ++i;
        } else if (c == u'>') {
            caixa = Caixa::Alta;
        } else if (c == u'<') {
            caixa = Caixa::Baixa;
        } else if (EhLugar(c)) {
            resultado += proximo < valor.size() ? AplicaCaixa(valor[proximo++], caixa) : partes.branco;
        } else if (c == u'/') {
            literal(FormatSettings().DateSeparator);
        } else if (c == u'_') {
            literal(u' ');
        } else {
            literal(c);
        }
    }
    resultado += valor.mid(proximo);
    return resultado;
}
