// INI files: whatever the file holds, writing one key changes that key only. Input: the section,
// the key and the value on the first three lines, the file's content after them.
#include "Fuzz.h"
#include "platform/ArquivoIni.h"

#include <QFile>
#include <map>

namespace {

// A name or value the format can carry on one line as it is: printable ASCII without the
// characters that mean something on a line, nothing to trim, not blank.
bool Simples(const QString& texto) {
    if (texto.isEmpty() || texto.trimmed() != texto)
        return false;
    for (const QChar c : texto)
        if (c < u' ' || c > u'~' || QStringLiteral("[]=;\"'").contains(c))
            return false;
    return true;
}

// Every section name the file's lines could hold, and what each of those sections reads as.
std::map<QString, std::map<QString, QString>> Secoes(const TIniFile& ini, const QString& conteudo) {
    std::map<QString, std::map<QString, QString>> secoes;
    for (const QString& linha : conteudo.split(u'\n')) {
        const QString t = linha.trimmed();
        const auto fecha = t.indexOf(u']');
        if (!t.startsWith(u'[') || fecha < 1)
            continue;
        const QString nome = t.mid(1, fecha - 1).trimmed().toUpper();
        auto& valores = secoes[nome];
        for (const QString& chave : ini.ReadSection(nome))
            valores[chave.toUpper()] = ini.ReadString(nome, chave, QStringLiteral("\x01"));
    }
    return secoes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray entrada = Bytes(dados, tamanho);
    const QList<QByteArray> partes = entrada.split('\n');
    if (partes.size() < 4)
        return 0;
    const QString secao = QString::fromLatin1(partes[0]);
    const QString chave = QString::fromLatin1(partes[1]);
    const QString valor = QString::fromLatin1(partes[2]);
    if (!Simples(secao) || !Simples(chave) || !Simples(valor))
        return 0;
    const QByteArray conteudo = entrada.mid(partes[0].size() + partes[1].size() + partes[2].size() + 3);
    TIniFile ini(ArquivoTemporario("ini", conteudo));
    const QString texto = QString::fromLatin1(conteudo);

    auto antes = Secoes(ini, texto);
    ini.WriteString(secao, chave, valor);
    QIR_EXIGE(ini.ReadString(secao, chave, QString()) == valor, secao + u'/' + chave);
    QIR_EXIGE(ini.SectionExists(secao) && ini.ValueExists(secao, chave), secao + u'/' + chave);
    auto depois = Secoes(ini, texto);
    antes.erase(secao.toUpper());
    depois.erase(secao.toUpper());
    for (const auto& [nome, valores] : antes)
        QIR_EXIGE(depois[nome] == valores,
                  QStringLiteral("section [%1] changed by writing %2/%3").arg(nome, secao, chave));
    QFile::remove(ini.FileName());
    return 0;
}
