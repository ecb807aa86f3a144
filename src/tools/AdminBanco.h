#pragma once

#include "data/firebird/ParametrosConexao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <limits>

// What qir-admin does to a database: create it with the whole schema, bring it up to date with
// the numbered migrations, load the demo office.
class TAdminBanco final {
public:
    // LOCATION is a local file path (embedded engine) or host:path / host/port:path (a server).
    explicit TAdminBanco(const QString& local);

    // Splits a script in isql syntax ("SET TERM" aware; comments and quoted texts respected) into
    // its statements, without terminators; statements holding only comments are dropped.
    static QStringList SeparaComandos(const QString& script);

    struct TInicializacao {
        bool criado = false;
        QStringList aplicadas; // migration files applied by this run
    };
    // Creates the database when it does not exist, then applies the migrations it lacks, up to
    // number `ateMigracao` (an older schema, to check the way up from it).
    TInicializacao Inicializa(int ateMigracao = std::numeric_limits<int>::max());
    // Applies the migrations the database lacks, loads the demo office (again) and registers
    // `versao` as the kiosk's current version.
    void CarregaDemo(const QString& versao);
    // Registers `versao` of the module `programa` with its installation archive.
    void RegistraVersao(const QString& programa, const QString& versao, const QByteArray& arquivo);
    // The version registered for the module `programa`; empty when none.
    QString VersaoRegistrada(const QString& programa);

    const TParametrosConexao& Parametros() const { return m_parametros; }
    // How the programs of the family attach to a location: user KORVA, ISO8859_1.
    static TParametrosConexao ParametrosDoLocal(const QString& local);

    // A file of the demo office (its logos), built into the tool.
    static QByteArray ArquivoDemo(const QString& nome);

private:
    TParametrosConexao m_parametros;
};
