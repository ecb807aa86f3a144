/*
 * Reads and compares four-part version numbers, derives a two-digit check number from nine digits,
 * and ciphers stored mail passwords with a 16-bit running key. Passwords go out through CifraSenha
 * and then CodificaGrupos, and come back through DecodificaGrupos and then DecifraSenha. Both
 * directions take the multiplier and addend from the configuration, so a password only deciphers
 * under the same configuration and key it was written with. The mail wrappers add the configured
 * offset to the key and pass through Latin-1 text. ChavePermissao hashes a text plus the
 * configured salt with OpenSSL's MD5.
 */
#include "VersaoECifra.h"

#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "platform/VersaoArquivo.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <openssl/evp.h>

namespace {

// Raised with only the offending character. When the text is shorter than nine characters, the
// character reported is a null QChar.
[[noreturn]] void ErroConversao(const QString& texto) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
}

// Each part is a number: 1.0.10.0 is newer than 1.0.9.0 and 10.0.0.0 newer than 9.0.0.0.
NumerosVersao NumerosDaVersao(const QString& versao) {
    const std::optional<NumerosVersao> numeros = InterpretaVersao(versao);
    if (!numeros)
        throw EConvertError(QStringLiteral("'%1' is not a valid version (four numbers)").arg(versao));
    return *numeros;
}

// Modulo-11 check digit: remainders 0 and 1 give 11 and 10, and both become 0. Example: soma 95 →
// 95 % 11 = 7 → 4; soma 100 → remainder 1 → 10 → 0.
int CalculaDigito(int soma) {
    const int digito = 11 - soma % 11;
    return digito > 9 ? 0 : digito;
}

// Index in the standard Base64 alphabet; anything else counts as 0.
quint32 ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<quint32>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<quint32>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<quint32>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

// Groups of four characters, least significant first; a group of n characters gives n - 1 bytes.
QByteArray DecodificaGrupos(const QByteArray& armazenado) {
    QByteArray bytes;
    // A trailing group shorter than four still decodes: 3 characters give 2 bytes, 2 give 1 byte,
    // and a lone final character gives none.
    for (qsizetype inicio = 0; inicio < armazenado.size(); inicio += 4) {
        const qsizetype tamanho = std::min<qsizetype>(4, armazenado.size() - inicio);
        quint32 numero = 0;
        // The group is walked backwards so its first character lands in the lowest six bits.
        // Example: "BA" → 'A' gives 0, then 0*64 + 'B'(1) = 1 → one byte 0x01.
        for (qsizetype i = tamanho - 1; i >= 0; --i)
            numero = numero * 64 + ValorBase64(armazenado[inicio + i]);
        // Only the low 8*(n-1) bits are emitted, lowest byte first; four characters carry 24 bits,
        // which is three bytes.
        for (qsizetype i = 0; i < tamanho - 1; ++i)
            bytes.append(static_cast<char>((numero >> (8 * i)) & 0xFF));
    }
    return bytes;
}

constexpr char kAlfabetoBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Groups of three bytes, least significant first; a group of n bytes gives n + 1 characters.
QByteArray CodificaGrupos(const QByteArray& bytes) {
    QByteArray texto;
    for (qsizetype inicio = 0; inicio < bytes.size(); inicio += 3) {
        const qsizetype tamanho = std::min<qsizetype>(3, bytes.size() - inicio);
        quint32 numero = 0;
        // This mirrors DecodificaGrupos: the first byte of the group ends in the lowest eight
        // bits.
        for (qsizetype i = tamanho - 1; i >= 0; --i)
            numero = (numero << 8) | static_cast<unsigned char>(bytes[inicio + i]);
        // Emitting n bytes takes n + 1 characters to cover 8n bits, six bits per character from
        // the bottom up. Example: the single byte 0x01 → numero 1 → 'B' then 'A', which
        // DecodificaGrupos turns back into 0x01.
        for (qsizetype i = 0; i <= tamanho; ++i)
            texto.append(kAlfabetoBase64[(numero >> (6 * i)) & 63]);
    }
    return texto;
}

quint32 Multiplicador() {
    // Only the low 16 bits of each configured value take part in the key update.
    return static_cast<quint32>(Configuracao::MultiplicadorCifra() & 0xFFFF);
}
quint32 Soma() {
    return static_cast<quint32>(Configuracao::SomaCifra() & 0xFFFF);
}

// Characters outside ASCII become "?", as an ASCII encoder writes them.
QByteArray BytesAscii(const QString& texto) {
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto)
        bytes.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    return bytes;
}

} // namespace

QString RetornaVersaoArquivo(const QString& caminho, const QString& variante) {
    // Only the word BUILD, in any case, adds the fourth part; every other variant gives three
    // parts.
    const bool comBuild = variante.toUpper() == QStringLiteral("BUILD");
    // An unreadable file or a missing stamp yields zeros instead of an error.
    const NumerosVersao numeros = LeVersaoDoArquivo(caminho).value_or(NumerosVersao{});
    QString versao = QStringLiteral("%1.%2.%3").arg(numeros[0]).arg(numeros[1]).arg(numeros[2]);
    if (comBuild)
        versao += u'.' + QString::number(numeros[3]);
    return versao;
}

bool ExisteVersaoNova(const QString& atual, const QString& nova, QWidget** formulario) {
    // A text that fails to parse throws before any form is touched, and the form is freed only
    // when the result is true.
    const bool resultado = NumerosDaVersao(atual) < NumerosDaVersao(nova);
    // A null pointer or a null form is accepted; resetting *formulario keeps the caller from
    // holding a deleted pointer.
    if (resultado && formulario != nullptr && *formulario != nullptr) {
        (*formulario)->close();
        delete *formulario;
        *formulario = nullptr;
    }
    return resultado;
}

QString CompletaEsquerda(const QString& texto, int largura, QChar preenchimento) {
    // A zero or negative width gives an empty string. Example: ("42", 5, '0') → "00042";
    // ("123456", 4, ' ') → "1234", keeping the left part.
    if (largura <= 0)
        return QString();
    if (texto.size() < largura)
        return QString(largura - texto.size(), preenchimento) + texto;
    return texto.left(largura);
}

int NumeroVerificador(const QString& texto) {
    std::array<int, 10> d{}; // d[1] .. d[9]
    // Only the first nine characters are read and anything after them is ignored; a shorter text
    // or any non-digit among the nine throws.
    for (int p = 1; p <= 9; ++p) {
        const QChar c = p <= texto.size() ? texto[p - 1] : QChar();
        if (c < u'0' || c > u'9')
            ErroConversao(QString(c));
        d[static_cast<std::size_t>(p)] = c.unicode() - u'0';
    }
    int soma1 = 0;
    // The first check digit weights d[1]..d[9] by 10 down to 2.
    for (int p = 1; p <= 9; ++p)
        soma1 += d[static_cast<std::size_t>(p)] * (11 - p);
    const int c1 = CalculaDigito(soma1);
    // The second check digit weights d[2]..d[9] by 10 down to 3 and adds the first check digit
    // weighted 2.
    int soma2 = c1 * 2;
    for (int p = 2; p <= 9; ++p)
        soma2 += d[static_cast<std::size_t>(p)] * (12 - p);
    const int c2 = CalculaDigito(soma2);

    // The two digits form 0..99, which is folded into 15..90: above 90 loses 10 (99 → 89), below 5
    // gains 15 (0 → 15), and 5..14 gains 10 (14 → 24). Example: c1 = 9, c2 = 8 → 98 → 88.
    int n = c1 * 10 + c2;
    if (n > 90)
        n -= 10;
    if (n < 15)
        n += n < 5 ? 15 : 10;
    return n;
}

quint16 ChaveSenhaEmail() {
    // Ten characters are passed, but only nine digits are read; a non-digit among them throws from
    // here.
    return static_cast<quint16>(NumeroVerificador(Configuracao::ConstanteChaveEmail().left(10)));
}

QByteArray DecifraSenha(const QByteArray& armazenado, quint16 chave) {
    const QByteArray cifra = DecodificaGrupos(armazenado);
    const quint32 multiplicador = Multiplicador();
    const quint32 soma = Soma();
    QByteArray texto;
    texto.reserve(cifra.size());
    // The given key seeds the sequence, and an empty input gives an empty result.
    quint32 k = chave;
    for (const char c : cifra) {
        const auto x = static_cast<quint32>(static_cast<unsigned char>(c));
        texto.append(static_cast<char>(x ^ (k >> 8)));
        // The key advances with the ciphered byte, as CifraSenha does, so both sides walk the same
        // sequence. The quint32 product may wrap, but wrapping modulo 2^32 leaves the low 16 bits
        // that are kept unchanged.
        k = ((x + k) * multiplicador + soma) & 0xFFFF;
    }
    return texto;
}

QByteArray CifraSenha(const QByteArray& senha, quint16 chave) {
    const quint32 multiplicador = Multiplicador();
    const quint32 soma = Soma();
    QByteArray cifra;
    cifra.reserve(senha.size());
    quint32 k = chave;
    for (const char c : senha) {
        // Each byte is XORed with the key's high eight bits, and the key then advances with the
        // ciphered byte, not the plain one.
        const quint32 x = static_cast<unsigned char>(c) ^ (k >> 8);
        cifra.append(static_cast<char>(x));
        k = ((x + k) * multiplicador + soma) & 0xFFFF;
    }
    return CodificaGrupos(cifra);
}

quint16 ChaveSenhasEmailArmazenadas(quint16 chaveSenhaEmail) {
    // The sum wraps modulo 65536; for example 65530 plus an offset of 10 gives 4.
    return static_cast<quint16>((chaveSenhaEmail + Configuracao::DeslocamentoChaveEmail()) & 0xFFFF);
}

QString DecifraSenhaEmail(const QString& armazenado, quint16 chaveSenhaEmail) {
    // Latin-1 maps each character to one byte; characters outside Latin-1 do not survive toLatin1,
    // so only Latin-1 passwords round-trip.
    return QString::fromLatin1(
        DecifraSenha(armazenado.toLatin1(), ChaveSenhasEmailArmazenadas(chaveSenhaEmail)));
}

QString CifraSenhaEmail(const QString& senha, quint16 chaveSenhaEmail) {
    return QString::fromLatin1(CifraSenha(senha.toLatin1(), ChaveSenhasEmailArmazenadas(chaveSenhaEmail)));
}

QString ChavePermissao(const QString& texto) {
    // The salt is appended before hashing. Non-ASCII characters hash as '?', so texts that differ
    // only in such characters get the same key.
    const QByteArray dados = BytesAscii(texto + Configuracao::SalPermissao());
    std::array<unsigned char, EVP_MAX_MD_SIZE> resumo{};
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), static_cast<std::size_t>(dados.size()), resumo.data(), &tamanho,
                   EVP_md5(), nullptr) != 1)
        throw Exception(QStringLiteral("MD5 digest is not available"));
    const QByteArray bytes(reinterpret_cast<const char*>(resumo.data()), static_cast<qsizetype>(tamanho));
    // The digest is written as upper-case hexadecimal, two digits per byte, which is 32 for MD5.
    return QString::fromLatin1(bytes.toHex().toUpper());
}
