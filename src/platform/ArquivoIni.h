#pragma once

#include <QString>
#include <QStringList>

// INI files with the semantics of the Windows profile functions: section and key names are
// compared without letter case, a missing section or key reads as the default, values are
// trimmed (and a pair of enclosing quotes dropped), and a write keeps every other line as it was.
// Each call reads the file afresh; a write rewrites it at once.
class TIniFile final {
public:
    explicit TIniFile(QString caminho);

    const QString& FileName() const { return m_caminho; }
    bool Existe() const;

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    // A value that is empty or not a whole number reads as the default.
    int ReadInteger(const QString& secao, const QString& chave, int padrao) const;
    bool SectionExists(const QString& secao) const;
    bool ValueExists(const QString& secao, const QString& chave) const;
    QStringList ReadSection(const QString& secao) const;

    // Creates the file and the section when missing. Raises EInOutError when the file cannot be written.
    void WriteString(const QString& secao, const QString& chave, const QString& valor);
    void WriteInteger(const QString& secao, const QString& chave, int valor);

private:
    struct Conteudo;
    Conteudo Carrega() const;

    QString m_caminho;
};
