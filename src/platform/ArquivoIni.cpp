/*
 * Reads and writes INI files by loading the whole file again on every call, so nothing is cached
 * and edits made by others are seen. Carrega decodes as UTF-8 or falls back to Latin-1, drops a
 * BOM, notes whether CRLF is used and splits the text into lines. Lookups use the first section
 * whose header matches case-insensitively, and keys match case-insensitively, skipping ';' lines.
 * WriteString edits the line list and saves it through QSaveFile in the encoding and line end it
 * was read with, throwing EInOutError on failure.
 */
#include "ArquivoIni.h"

#include "Excecoes.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>

struct TIniFile::Conteudo {
    QStringList linhas;
    bool utf8 = true;
    QString fimDeLinha = QStringLiteral("\n");
};

namespace {

// "  [ Geral ] x" gives "Geral", while "[abc" without a closing bracket is not a header.
std::optional<QString> NomeSecao(const QString& linha) {
    const QString t = linha.trimmed();
    if (t.startsWith(u'[')) {
        const auto fecha = t.indexOf(u']');
        if (fecha > 0)
            return t.mid(1, fecha - 1).trimmed();
    }
    return std::nullopt;
}

// `Nome = "Ana"` matches key nome and gives Ana. Quotes are removed only when the same quote
// closes the value, and a line starting with '=' is never a key.
bool EhChave(const QString& linha, const QString& chave, QString* valor = nullptr) {
    const QString t = linha.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return false;
    const auto igual = t.indexOf(u'=');
    if (igual <= 0 || t.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) != 0)
        return false;
    if (valor != nullptr) {
        QString v = t.mid(igual + 1).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *valor = v;
    }
    return true;
}

// Index range [inicio, fim) of the body lines of the first section of that name; inicio = -1 when absent.
std::pair<qsizetype, qsizetype> Secao(const QStringList& linhas, const QString& secao) {
    // A section's body runs until the next header line or the end. Later sections with the same
    // name are never reached.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const auto nome = NomeSecao(linhas[i]);
        if (nome && nome->compare(secao, Qt::CaseInsensitive) == 0) {
            qsizetype fim = i + 1;
            while (fim < linhas.size() && !NomeSecao(linhas[fim]))
                ++fim;
            return {i + 1, fim};
        }
    }
    return {-1, -1};
}

} // namespace

TIniFile::TIniFile(QString caminho) : m_caminho(std::move(caminho)) {}

bool TIniFile::Existe() const {
    return QFile::exists(m_caminho);
}

// A missing or unreadable file yields no lines with UTF-8 and "\n" defaults. Reads then return
// their defaults, and a write creates the file.
TIniFile::Conteudo TIniFile::Carrega() const {
    Conteudo c;
    QFile arquivo(m_caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return c;
    const QByteArray bytes = arquivo.readAll();
    auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador(bytes);
    if (decodificador.hasError()) {
        c.utf8 = false; // written by an 8-bit editor
        texto = QString::fromLatin1(bytes);
    }
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    // A single CRLF anywhere makes the whole file be written back with CRLF.
    if (texto.contains(QStringLiteral("\r\n")))
        c.fimDeLinha = QStringLiteral("\r\n");
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    c.linhas = texto.split(u'\n');
    // A final line end leaves an empty last element. It is dropped so that writing, which appends
    // a line end, does not add a blank line.
    if (!c.linhas.isEmpty() && c.linhas.back().isEmpty())
        c.linhas.removeLast();
    return c;
}

QString TIniFile::ReadString(const QString& secao, const QString& chave, const QString& padrao) const {
    const Conteudo c = Carrega();
    const auto [inicio, fim] = Secao(c.linhas, secao);
    if (inicio < 0)
        return padrao;
    QString valor;
    for (qsizetype i = inicio; i < fim; ++i)
        if (EhChave(c.linhas[i], chave, &valor))
            return valor;
    return padrao;
}

int TIniFile::ReadInteger(const QString& secao, const QString& chave, int padrao) const {
    bool ok = false;
    // "12" gives 12. An empty value, "abc" or "0x10" fails in base 10 and returns padrao.
    const int valor = ReadString(secao, chave, QString()).toInt(&ok, 10);
    return ok ? valor : padrao;
}

bool TIniFile::SectionExists(const QString& secao) const {
    return Secao(Carrega().linhas, secao).first >= 0;
}

bool TIniFile::ValueExists(const QString& secao, const QString& chave) const {
    const Conteudo c = Carrega();
    const auto [inicio, fim] = Secao(c.linhas, secao);
    // Testing inicio >= 0 in the loop condition makes an absent section report false.
    for (qsizetype i = inicio; inicio >= 0 && i < fim; ++i)
        if (EhChave(c.linhas[i], chave))
            return true;
    return false;
}

QStringList TIniFile::ReadSection(const QString& secao) const {
    const Conteudo c = Carrega();
    const auto [inicio, fim] = Secao(c.linhas, secao);
    QStringList chaves;
    for (qsizetype i = inicio; inicio >= 0 && i < fim; ++i) {
        const QString t = c.linhas[i].trimmed();
        const auto igual = t.indexOf(u'=');
        // Keys come back in file order, duplicates included.
        if (igual > 0 && !t.startsWith(u';'))
            chaves << t.left(igual).trimmed();
    }
    return chaves;
}

void TIniFile::WriteString(const QString& secao, const QString& chave, const QString& valor) {
    Conteudo c = Carrega();
    const QString nova = chave + u'=' + valor;
    auto [inicio, fim] = Secao(c.linhas, secao);
    // A new section goes at the end, after a blank separator line unless the file already ends
    // with one.
    if (inicio < 0) {
        if (!c.linhas.isEmpty() && !c.linhas.back().trimmed().isEmpty())
            c.linhas << QString();
        c.linhas << u'[' + secao + u']' << nova;
    } else {
        bool trocou = false;
        for (qsizetype i = inicio; i < fim && !trocou; ++i) {
            if (EhChave(c.linhas[i], chave)) {
                c.linhas[i] = nova;
                trocou = true;
            }
        }
        if (!trocou) {
            // An absent key goes before the section's trailing blank lines, so the blank line
            // before the next header stays in place.
            qsizetype pos = fim;
            while (pos > inicio && c.linhas[pos - 1].trimmed().isEmpty())
                --pos;
            c.linhas.insert(pos, nova);
        }
    }
    const QString texto = c.linhas.join(c.fimDeLinha) + c.fimDeLinha;
    QSaveFile arquivo(m_caminho);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old contents. A
    // file read as Latin-1 is written back as Latin-1.
    if (!arquivo.open(QIODevice::WriteOnly) ||
        arquivo.write(c.utf8 ? texto.toUtf8() : texto.toLatin1()) < 0 || !arquivo.commit())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_caminho, arquivo.errorString()));
}

void TIniFile::WriteInteger(const QString& secao, const QString& chave, int valor) {
    WriteString(secao, chave, QString::number(valor));
}
