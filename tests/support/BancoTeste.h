#pragma once

#include "support/Suporte.h"

#include <QString>
#include <memory>

class TProgramaDados;

// A copy of the demo database of its own for one test, in the test's program folder, with the
// KORVA_CLIENTE.INI that points at it (log switched on).
class BancoTeste {
public:
    BancoTeste();
    ~BancoTeste();

    PastaProgramaTeste pasta;
    QString CaminhoBanco() const; // the database file

    // Brings up what the kiosk brings up at start: the connection settings singleton, the
    // process-wide data modules and the first connection.
    void ConectaComoQuiosque();

    // Runs SQL directly on the file, outside the program's own connections (fixtures, checks).
    void Executa(const QString& sql) const;
    QString Valor(const QString& sql) const; // first column of the first row, as text
    // A ticket row with the given key and number; `terminal` and `dia` are SQL expressions.
    void InsereSenha(int id, const QString& sigla, int numero, int preferencial,
                     const QString& status = QStringLiteral("A"),
                     const QString& terminal = QStringLiteral("NULL"),
                     const QString& dia = QStringLiteral("CURRENT_DATE")) const;

private:
    std::unique_ptr<TProgramaDados> m_modulos;
};

// A copy of the demo database on the Firebird server (empty when no server is configured for the
// tests). The file is removed at the end.
class BancoServidorTeste {
public:
    BancoServidorTeste();
    ~BancoServidorTeste();
    bool Disponivel() const { return !m_local.isEmpty(); }
    QString Local() const { return m_local; } // host:path
    QString Arquivo() const { return m_arquivo; }

private:
    QString m_local;
    QString m_arquivo;
};
