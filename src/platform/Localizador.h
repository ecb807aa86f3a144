#pragma once

#include <QHash>
#include <QString>

// Translations of the user-interface component texts, loaded from an INI-style file
// ("key=translation" lines in any section) when activated.
class TLocalizador final {
public:
    QString FileName;
    int Locale = 0;

    void SetActive(bool ativo);
    bool Active() const { return m_ativo; }
    // The translation of a key, or the key itself when the file has none.
    QString Traduz(const QString& chave) const;

private:
    bool m_ativo = false;
    QHash<QString, QString> m_traducoes;
};
