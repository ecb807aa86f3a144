/*
 * Finds and parses the version stamp compiled into each program file, and parses, compares and
 * formats dotted version texts. A file is searched through a memory map when that works; otherwise
 * its whole contents are read. The search skips any prefix match that is not followed by a valid
 * stamp and keeps looking. MaisNovaDasVersoes compares the numbers from InterpretaVersao with the
 * array's lexicographic ordering.
 */
#include "VersaoArquivo.h"

#include "qir_version.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// The stamp is "QIRFV" 0x1F, four dotted numbers, 0x1E. The prefix below is followed by a NUL in
// this binary, never by a digit, so the reader cannot mistake its own search text for a stamp.
constexpr std::string_view kPrefixo{"QIRFV\x1f"};
// This ends the fourth number; each of the three before it ends in a dot.
constexpr char kFim = '\x1e';

std::optional<NumerosVersao> InterpretaCarimbo(std::string_view texto) {
    NumerosVersao numeros{};
    std::size_t pos = 0;
    for (int parte = 0; parte < 4; ++parte) {
        std::uint32_t valor = 0;
        std::size_t inicio = pos;
        // At most five digits per part, so valor never overflows uint32. For example, 99999 is
        // read in full and then refused below.
        while (pos < texto.size() && texto[pos] >= '0' && texto[pos] <= '9' && pos - inicio < 5) {
            valor = valor * 10 + static_cast<std::uint32_t>(texto[pos] - '0');
            ++pos;
        }
        // An empty part or a value over 65535 rejects the whole stamp; "1..2.3" fails at the
        // second part.
        if (pos == inicio || valor > 0xFFFF)
            return std::nullopt;
        numeros[static_cast<std::size_t>(parte)] = static_cast<std::uint16_t>(valor);
        const char esperado = parte < 3 ? '.' : kFim;
        if (pos >= texto.size() || texto[pos] != esperado)
            return std::nullopt;
        ++pos;
    }
    return numeros;
}

} // namespace

namespace {
std::optional<NumerosVersao> ProcuraCarimbo(std::string_view dados) {
    const std::boyer_moore_horspool_searcher busca(kPrefixo.begin(), kPrefixo.end());
    auto it = dados.begin();
    while (true) {
        it = std::search(it, dados.end(), busca);
        if (it == dados.end())
            return std::nullopt;
        const auto inicio = static_cast<std::size_t>(it - dados.begin()) + kPrefixo.size();
        // Only 32 bytes after the prefix are parsed, and a longest valid stamp needs 24. substr
        // shortens the count near the end of the data.
        if (auto numeros = InterpretaCarimbo(dados.substr(inicio, 32)))
            return numeros;
        // The search resumes one byte past a failed candidate, so one bad match never ends it.
        ++it;
    }
}
} // namespace

std::optional<NumerosVersao> LeVersaoDoArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly) || arquivo.size() <= 0)
        return std::nullopt;
    // The mapping is read only while arquivo is still open, before the function returns.
    const uchar* mapa = arquivo.map(0, arquivo.size());
    if (mapa != nullptr)
        return ProcuraCarimbo(
            std::string_view(reinterpret_cast<const char*>(mapa), static_cast<std::size_t>(arquivo.size())));
    // This is the fallback when the file cannot be mapped.
    return LeVersaoDosBytes(arquivo.readAll());
}

std::optional<NumerosVersao> LeVersaoDosBytes(const QByteArray& conteudo) {
    return ProcuraCarimbo(std::string_view(conteudo.constData(), static_cast<std::size_t>(conteudo.size())));
}

std::optional<NumerosVersao> InterpretaVersao(const QString& texto) {
    NumerosVersao numeros{};
    if (texto.trimmed().isEmpty())
        return numeros;
    const QStringList partes = texto.trimmed().split(u'.');
    if (partes.size() > 4)
        return std::nullopt;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const QString& parte = partes[i];
        // Each part must be one or more ASCII digits, so "1.-2" and "1..2" both fail.
        bool ok = !parte.isEmpty() &&
                  std::all_of(parte.begin(), parte.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const uint valor = ok ? parte.toUInt(&ok) : 0;
        if (!ok || valor > 0xFFFF)
            return std::nullopt;
        numeros[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(valor);
    }
    return numeros;
}

QString MaisNovaDasVersoes(const QStringList& versoes) {
    QString maisNova;
    std::optional<NumerosVersao> maior;
    for (const QString& versao : versoes) {
        const std::optional<NumerosVersao> numeros = InterpretaVersao(versao);
        if (numeros && !versao.trimmed().isEmpty() && (!maior || *maior < *numeros)) {
            maior = numeros;
            maisNova = versao.trimmed();
        }
    }
    // When no text is a version, the first non-blank text is returned for the caller to report.
    if (!maior)
        for (const QString& versao : versoes)
            if (!versao.trimmed().isEmpty())
                return versao.trimmed();
    return maisNova;
}

QString TextoVersao(const NumerosVersao& numeros) {
    return QStringLiteral("%1.%2.%3.%4").arg(numeros[0]).arg(numeros[1]).arg(numeros[2]).arg(numeros[3]);
}

NumerosVersao VersaoCompilada() {
    // These values come from qir_version.h at build time.
    return {QIR_VERSION_MAJOR, QIR_VERSION_MINOR, QIR_VERSION_PATCH, QIR_VERSION_TWEAK};
}
