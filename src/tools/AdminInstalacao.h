#pragma once

#include <QString>
#include <QStringList>

// What qir-admin does to install the office's machines from the Debian package: each account's
// program folder made from the package's pristine copy, an account set up as a kiosk, a display or
// an attendant's machine, and the server's database password and network binding.

// Where the package puts the pristine copy, seen from the folder of the running qir-admin
// (/usr/bin -> /usr/lib/korva-qir).
QString PastaPristina();

struct TPastaPreparada {
    QStringList copiados;    // files that were missing
    QStringList atualizados; // programs replaced by the pristine copy's newer version
};
// Makes `pasta` (and its LOG folder) a program folder: copies each file of `origem` that is
// missing, and replaces a program whose version stamp is older than the pristine copy's (after an
// `apt upgrade`), or the same with other contents (a rebuild). A newer program in the folder
// (installed by a self-update from the database) stays, and so do the files an office may have edited (the
// ticket template). Replacements are renames, so a program running from the folder keeps running.
TPastaPreparada PreparaPastaPrograma(const QString& pasta, const QString& origem);

// The kinds of machine an account can be set up for: the user unit each one enables.
enum class TipoConta { Quiosque, Painel, Atendente };

struct TContaPreparada {
    QString pasta;      // the program folder
    QString unidade;    // the user unit enabled (empty for an attendant)
    bool senha = false; // a database password was stored
};
struct TPedidoConta {
    QString conta; // the account's name
    QString local; // database location, host:path or a local file
    TipoConta tipo = TipoConta::Quiosque;
    // The machine's credential as qir-admin machine LOCAL add printed it (DB_USER=, DB_PASSWORD=,
    // DB_ROLE= lines), or the one line DB_PASSWORD=... of qir-admin setup-server, or empty.
    QString linhas;
    QString origem;     // pristine copy (PastaPristina() when empty)
    QString pastaUnidades = QStringLiteral("/usr/lib/systemd/user"); // where the package put the units
};
// Prepares an existing account: program folder in its home (korva-qir), KORVA_CLIENTE.INI naming the
// database, the database credential in qir.ini readable by the account only, and the user unit
// enabled as `systemctl --user enable` would. Everything made belongs to the account. The current
// account's home is $HOME. Raises Exception on a bad name, location or credential: a machine of
// another computer than the server's takes a credential of its own whose role fits its kind
// (quiosque for a kiosk, painel for a display, terminal or web for an attendant's account).
TContaPreparada PreparaConta(const TPedidoConta& pedido);

// The settings line a client machine needs, checked: "DB_PASSWORD=..." with a usable password.
// Returns the password; raises Exception otherwise.
QString SenhaDaLinha(const QString& linha);

// A database credential read from settings lines: DB_USER, DB_PASSWORD and DB_ROLE. A lone
// DB_PASSWORD line is the owner's credential (usuario and papel empty).
struct TCredencialBanco {
    QString usuario;
    QString senha;
    QString papel;
};
// Raises Exception on lines that are not a complete credential.
TCredencialBanco CredencialDasLinhas(const QString& linhas);

// Points the Firebird server's RemoteBindAddress at loopback, or at every interface when `rede`.
// Returns true when the file changed (the server must be restarted to see it).
bool AjustaEscutaFirebird(const QString& arquivoConf, bool rede);

struct TPedidoServidor {
    QString servidor = QStringLiteral("localhost"); // where the Firebird server is reached from here
    QString usuario = QStringLiteral("KORVA");      // the database user the programs attach as
    QString senhaSYSDBA;                            // empty: the setting, else the server's own file
    QString arquivoSYSDBA = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
    QString arquivoConf = QStringLiteral("/etc/firebird/3.0/firebird.conf");
    QString arquivoConfiguracao; // empty: Configuracao::ArquivoSistema()
    QString pastaBancos = QStringLiteral("/var/lib/firebird/3.0/data"); // a folder the server writes
    bool rede = false;
};
struct TServidorPreparado {
    QString senha;
    bool escutaMudou = false;
};
// Generates a random password for the database user, creates or changes that user on the server
// (with the right to create databases), stores the password in the machine's settings file
// (readable by root and the korva-qir group only) and sets the server's network binding.
TServidorPreparado PreparaServidor(const TPedidoServidor& pedido);

// The server administrator's (SYSDBA) password: the setting SYSDBA_PASSWORD, else the server
// package's own file, else the setting's default.
QString SenhaSYSDBADoServidor(
    const QString& arquivoSYSDBA = QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));

// A random password of `tamanho` letters and digits from the system's secure random source.
QString GeraSenhaAleatoria(int tamanho = 24);
