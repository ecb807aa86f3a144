/*
 * Wraps the engine's OO API for this folder. It shares the master and util interfaces, and
 * provides a status object that turns a failed call into EFirebird. It also keeps a small
 * least-recently-used cache of prepared statements and converts text to and from the connection
 * character sets. A call receives &status, then Verifica throws Erro, which reads codes, text and
 * SQLSTATE and then resets the status.
 */
#include "Interno.h"

#include <QStringDecoder>
#include <algorithm>
#include <ibase.h>
#include <vector>

namespace FbInterno {

namespace {

// Engine ids for the sets handled here. Any other id decodes as Latin-1 and counts one byte per
// character.
constexpr unsigned kCsNone = 0;
constexpr unsigned kCsUnicodeFss = 3;
constexpr unsigned kCsUtf8 = 4;
constexpr unsigned kCsIso8859_1 = 21;

// The engine's messages quote names and values in the attachment's character set; most are ASCII.
QString TextoDoMotor(const QByteArray& bytes) {
    // If the text is not valid UTF-8, the whole message is read as Latin-1 instead, which maps
    // every byte to a character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : texto;
}

} // namespace

Firebird::IMaster* Master() {
    // Fetched once, on the first call. Initialising a local static is thread-safe in C++11.
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() {
    return Master()->getUtilInterface();
}

TStatus::TStatus() : m_wrapper(Master()->getStatus()) {}

TStatus::~TStatus() {
    m_wrapper.dispose();
}

bool TStatus::Falhou() const {
    // Only the error bit counts; a status holding just warnings is not a failure.
    return (const_cast<Firebird::CheckStatusWrapper&>(m_wrapper).getState() &
            Firebird::IStatus::STATE_ERRORS) != 0;
}

EFirebird TStatus::Erro(bool anexando) {
    const intptr_t* vetor = m_wrapper.getErrors();
    std::vector<long> codigos;
    // The vector is (kind, value) pairs ending at isc_arg_end, and only isc_arg_gds values are
    // codes. For example, [gds, isc_login, end] yields {isc_login}.
    for (const intptr_t* v = vetor; v[0] != isc_arg_end; v += 2) {
        if (v[0] == isc_arg_gds)
            codigos.push_back(static_cast<long>(v[1]));
        else if (v[0] == isc_arg_cstring)
            ++v; // length, pointer: one slot more than the others
    }
    std::vector<char> texto(8192);
    const unsigned n = Util()->formatStatus(texto.data(), static_cast<unsigned>(texto.size()), &m_wrapper);
    // Five characters plus a terminator. Zero-filled, so an unfilled state becomes an empty
    // string.
    char estado[6] = {};
    fb_sqlstate(estado, reinterpret_cast<const ISC_STATUS*>(vetor));
    const ClasseErroFirebird classe = ClassificaErroFirebird(codigos, anexando);
    // Clears the status so the same TStatus can serve the next call. It must come after
    // formatStatus and fb_sqlstate, which read it through `vetor`.
    m_wrapper.init();
    return EFirebird(TextoDoMotor(QByteArray(texto.data(), n).trimmed()), std::move(codigos),
                     QString::fromLatin1(estado, qstrnlen(estado, 5)), classe);
}

void TStatus::Verifica(bool anexando) {
    if (Falhou())
        throw Erro(anexando);
}

namespace {
// When free() fails or the link is gone, only the local reference is released, so the interface is
// still let go.
void LiberaComando(Firebird::IStatement* comando, bool ligacaoPerdida) {
    if (!ligacaoPerdida) {
        TStatus status;
        comando->free(&status); // releases it as well
        if (!status.Falhou())
            return;
    }
    comando->release();
}
} // namespace

// Passes true, so destruction releases each statement locally and never calls the server.
TComandosPreparados::~TComandosPreparados() {
    Libera(true);
}

// A hit is moved to the back, which keeps the front as the least recently used entry.
Firebird::IStatement* TComandosPreparados::Obtem(const QByteArray& sql) {
    for (auto it = m_comandos.begin(); it != m_comandos.end(); ++it) {
        if (it->first != sql)
            continue;
        std::rotate(it, it + 1, m_comandos.end()); // now the most recently used
        return m_comandos.back().second;
    }
    return nullptr;
}

void TComandosPreparados::Guarda(const QByteArray& sql, Firebird::IStatement* comando) {
    // At eight entries, the front statement is freed on the server before the new one is added.
    if (m_comandos.size() >= kMaximo) {
        LiberaComando(m_comandos.front().second, false);
        m_comandos.erase(m_comandos.begin());
    }
    m_comandos.emplace_back(sql, comando);
}

// Frees only the first entry with this text; text that is not cached does nothing.
void TComandosPreparados::Esquece(const QByteArray& sql) {
    for (auto it = m_comandos.begin(); it != m_comandos.end(); ++it) {
        if (it->first == sql) {
            LiberaComando(it->second, false);
            m_comandos.erase(it);
            return;
        }
    }
}

void TComandosPreparados::Libera(bool ligacaoPerdida) {
    for (const auto& [sql, comando] : m_comandos)
        LiberaComando(comando, ligacaoPerdida);
    m_comandos.clear();
}

TCharset CharsetConexao(const QString& nome) {
    // " utf8 " becomes UTF8, and empty is treated as NONE. Every other name throws, including
    // UNICODE_FSS, which Decodifica can still read.
    const QString n = nome.trimmed().toUpper();
    if (n.isEmpty() || n == QLatin1String("NONE"))
        return {QStringLiteral("NONE"), kCsNone, TCodificacao::Latin1};
    if (n == QLatin1String("ISO8859_1"))
        return {n, kCsIso8859_1, TCodificacao::Latin1};
    if (n == QLatin1String("UTF8"))
        return {n, kCsUtf8, TCodificacao::Utf8};
    throw EFirebird(QStringLiteral("Conjunto de caracteres de conexão não suportado: %1").arg(nome));
}

QByteArray Codifica(const QString& texto, const TCharset& charset) {
    if (charset.codificacao == TCodificacao::Utf8)
        return texto.toUtf8();
    // Checks each UTF-16 unit. "é" (0xE9) passes, while "€" throws naming U+20AC. A surrogate pair
    // is reported as one character with its full code point.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i).unicode() <= 0xFF)
            continue;
        const bool par =
            texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate();
        const QString caractere = texto.mid(i, par ? 2 : 1);
        const char32_t codigo =
            par ? QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1)) : texto.at(i).unicode();
        throw EFirebird(
            QStringLiteral("O caractere \"%1\" (U+%2) não pode ser gravado: o conjunto de caracteres "
                           "%3 da conexão não o representa.")
                .arg(caractere, QString::number(codigo, 16).toUpper().rightJustified(4, u'0'), charset.nome));
    }
    return texto.toLatin1();
}

// NONE and unknown ids are read as Latin-1, which never fails.
QString Decodifica(const char* dados, qsizetype tamanho, unsigned id) {
    if (id == kCsUtf8 || id == kCsUnicodeFss)
        return QString::fromUtf8(dados, tamanho);
    return QString::fromLatin1(dados, tamanho);
}

// For example, a column of 10 characters in UTF8 can take 40 bytes.
unsigned BytesPorCaractere(unsigned id) {
    if (id == kCsUtf8)
        return 4;
    if (id == kCsUnicodeFss)
        return 3;
    return 1;
}

} // namespace FbInterno
