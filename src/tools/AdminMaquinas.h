#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class QTextStream;
struct TParametrosConexao;

// One database user per machine of an office: created on the Firebird server with a random password
// and the role of its program, listed with its last attachment, and dropped when the machine is
// lost or retired. Creating and dropping users takes the server administrator (SYSDBA), whose
// password comes from the setting SYSDBA_PASSWORD or else the server package's own file, as
// qir-admin setup-server reads it; never from the command line.

struct TMaquinaCriada {
    QString usuario; // the database user, upper case
    QString senha;
    QString papel;
};
// Creates user `nome` with the role of machine kind `tipo` (quiosque, terminal, painel, web) in the
// office's database `local` (host:path). Refuses an embedded location, an invalid name or kind, and
// a user that already exists.
TMaquinaCriada CriaMaquina(const QString& local, const QString& nome, const QString& tipo);

struct TMaquina {
    QString usuario;
    QString papel;
    QDateTime ultimaConexao; // invalid: never attached with its role
    QString endereco;        // where that attachment came from
    int conectadaAgora = 0;  // attachments open now
};
// The machine users of the database: those holding one of the programs' roles.
std::vector<TMaquina> ListaMaquinas(const QString& local);

// Takes the role from machine user `nome`, cuts its open attachments and drops the user, so that
// the machine is refused at its next attachment. Refuses a user that is not a machine of this
// database (the owner, for one).
void RevogaMaquina(const QString& local, const QString& nome);

// `local` attached as the server administrator (SYSDBA), with its password as above.
TParametrosConexao ComoSYSDBA(const QString& local);

// The settings lines a machine needs, for its qir.ini or qir-admin setup-kiosk's standard input.
QString LinhasDaMaquina(const TMaquinaCriada& maquina);

// machine LOCAL add NOME TIPO | list | revoke NOME
int MaquinasAdmin(const QStringList& p_Argumentos, QTextStream& saida);
