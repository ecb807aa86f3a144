/*
 * Every SetActive call empties the table first, so deactivating drops all translations and
 * reactivating rereads the file.
 */
#include "Localizador.h"

#include <QFile>
#include <QTextStream>

void TLocalizador::SetActive(bool ativo) {
    m_traducoes.clear();
    m_ativo = ativo;
    if (!ativo)
        return;
    QFile arquivo(FileName);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream leitor(&arquivo);
    while (!leitor.atEnd()) {
        const QString linha = leitor.readLine().trimmed();
        const auto igual = linha.indexOf(u'=');
        // An index above 0 skips lines such as "=x". Sections are ignored, so a key repeated later
        // replaces the earlier translation.
        if (igual > 0 && !linha.startsWith(u';') && !linha.startsWith(u'['))
            m_traducoes.insert(linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
    }
}

QString TLocalizador::Traduz(const QString& chave) const {
    return m_traducoes.value(chave, chave);
}
