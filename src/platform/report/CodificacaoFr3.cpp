/*
 * Turns the raw bytes of a .fr3 template into text, and translates the XML reader's errors into
 * Portuguese. DecodificaModelo leaves UTF-16 byte-order marks and any declared encoding other than
 * UTF-8 to the XML reader. Otherwise it walks the bytes with SequenciaUtf8, copying well-formed
 * runs as UTF-8 and turning each stray byte into one Windows-1252 character, and it records the
 * line where the first such byte appears. ErroXmlEmPortugues matches Qt's message against an
 * ordered table of patterns and fills the captured parts into the Portuguese text.
 */
#include "CodificacaoFr3.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Only the first 256 bytes, read as Latin-1, are searched for an encoding in a leading XML
// declaration. The result is trimmed and lower-cased, so encoding="UTF-8" gives "utf-8", and it is
// empty when there is no declaration.
QString CodificacaoDeclarada(const QByteArray& bytes) {
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*?\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    return declaracao.match(QString::fromLatin1(bytes.left(256))).captured(1).trimmed().toLower();
}

// Length of the well-formed UTF-8 sequence at p; 0 when the byte there does not start one.
qsizetype SequenciaUtf8(const uchar* p, qsizetype resto) {
    const uchar primeiro = p[0];
    if (primeiro < 0x80)
        return 1;
    qsizetype tamanho = 0;
    uchar menor = 0x80, maior = 0xBF; // allowed range of the second byte
    if (primeiro >= 0xC2 && primeiro <= 0xDF) {
        tamanho = 2;
    } else if (primeiro >= 0xE0 && primeiro <= 0xEF) {
        tamanho = 3;
        if (primeiro == 0xE0)
            menor = 0xA0; // no overlong forms
        else if (primeiro == 0xED)
            maior = 0x9F; // no surrogates
    } else if (primeiro >= 0xF0 && primeiro <= 0xF4) {
        tamanho = 4;
        if (primeiro == 0xF0)
            menor = 0x90;
        else if (primeiro == 0xF4)
            maior = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the buffer is rejected before any byte past the end is
    // read. Only the second byte has a narrowed range; the later bytes only need to be plain
    // continuation bytes.
    if (resto < tamanho || p[1] < menor || p[1] > maior)
        return 0;
    for (qsizetype i = 2; i < tamanho; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return tamanho;
}

QString Windows1252(char byte) {
    QStringDecoder decodificador("windows-1252");
    // When the platform lacks the Windows-1252 codec, the byte becomes the Unicode code point of
    // the same value.
    return decodificador.isValid() ? decodificador.decode(QByteArrayView(&byte, 1))
                                   : QString(QChar(uchar(byte)));
}

} // namespace

std::optional<TextoFr3> DecodificaModelo(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return std::nullopt; // UTF-16
    // The UTF-8 byte-order mark is dropped so that it neither keeps the anchored pattern from
    // seeing the declaration nor reaches the text.
    const QByteArray conteudo = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    const QString declarada = CodificacaoDeclarada(conteudo);
    if (!declarada.isEmpty() && declarada != QStringLiteral("utf-8") && declarada != QStringLiteral("utf8"))
        return std::nullopt;
    TextoFr3 resultado;
    const auto* p = reinterpret_cast<const uchar*>(conteudo.constData());
    const qsizetype tamanho = conteudo.size();
    qsizetype inicio = 0; // of the well-formed run not yet copied
    qint64 linha = 1;
    // inicio marks where the pending well-formed run begins, and a run is copied in one piece only
    // when a bad byte or the end interrupts it. Newlines are counted on one-byte sequences, which
    // is where every newline byte falls.
    for (qsizetype i = 0; i < tamanho;) {
        const qsizetype sequencia = SequenciaUtf8(p + i, tamanho - i);
        if (sequencia > 0) {
            linha += p[i] == '\n';
            i += sequencia;
            continue;
        }
        // For example, a three-byte lead byte followed by an ASCII letter fails the second-byte
        // check. The run before it is flushed, the lead byte alone becomes one character, and
        // scanning resumes at the letter.
        resultado.texto +=
            QString::fromUtf8(conteudo.constData() + inicio, i - inicio) + Windows1252(conteudo[i]);
        if (resultado.linhaForaDoUtf8 == 0)
            resultado.linhaForaDoUtf8 = linha;
        inicio = ++i;
    }
    resultado.texto += QString::fromUtf8(conteudo.constData() + inicio, tamanho - inicio);
    return resultado;
}

QString ErroXmlEmPortugues(const QString& erro) {
    struct Traducao {
        const char* ingles; // a regular expression over Qt's message
        const char* portugues;
    };
    static const Traducao traducoes[] = {
        {"^Opening and ending tag mismatch", "marca de abertura e de fechamento não correspondem"},
        {"^Extra content at end of document", "conteúdo a mais depois do fim do documento"},
        {"^Premature end of document", "fim do documento antes do esperado"},
        {"^Encountered incorrectly encoded content", "conteúdo com codificação incorreta"},
        {"^Invalid XML character", "caractere inválido em XML"},
        {"^Invalid XML name", "nome XML inválido"},
        {"^Invalid character reference", "referência de caractere inválida"},
        {"^Invalid entity value", "valor de entidade inválido"},
        {"^Invalid document", "documento inválido"},
        {"^Start tag expected", "marca de abertura esperada"},
        {"^Expected character data", "texto esperado"},
        {"^XML declaration not at start of document", "declaração XML fora do início do documento"},
        {"^Attribute '(.*)' redefined", "atributo '%1' repetido"},
        {"^Entity '(.*)' not declared", "entidade '%1' não declarada"},
        {"^Encoding (.*) is unsupported", "codificação %1 não suportada"},
        {"^(.*) is an invalid encoding name", "nome de codificação inválido: %1"},
        {"^Unexpected '(.*)'\\.?$", "'%1' inesperado"},
        {"^Expected (.*), but got '(.*)'", "esperado %1, encontrado '%2'"},
    };
    for (const Traducao& t : traducoes) {
        const QRegularExpressionMatch achado = QRegularExpression(QString::fromLatin1(t.ingles)).match(erro);
        if (!achado.hasMatch())
            continue;
        const QString texto = QString::fromUtf8(t.portugues);
        // Patterns are tried in table order and the first match wins. The number of capture groups
        // decides how many placeholders are filled, so "Attribute 'x' redefined" gives "atributo
        // 'x' repetido".
        switch (achado.lastCapturedIndex()) {
        case 0:
            return texto;
        case 1:
            return texto.arg(achado.captured(1));
        default:
            return texto.arg(achado.captured(1), achado.captured(2));
        }
    }
    return QStringLiteral("XML malformado (%1)").arg(erro);
}
