#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// Backups of an office's database through the engine's services manager: online and in one
// snapshot, while kiosks and terminals keep working. They run as the server administrator
// (SYSDBA), whose password comes from the setting SYSDBA_PASSWORD or the server package's file,
// as qir-admin machine reads it. A server location must be on this machine: the engine writes
// and reads the backup file on its own side, and only here can it be renamed into place.

// Backs `local` up into `destino`; a folder gets "QIR-AAAAMMDD-HHMMSS.fbk" and loses the backups
// older than BACKUP_KEEP_DAYS days (default 14). Written under a temporary name, then renamed.
// Returns the file written.
QString CopiaBanco(const QString& local, const QString& destino, QTextStream& saida);

// Restores `arquivo` into the new database `localNovo`; refuses an existing one.
void RestauraBanco(const QString& arquivo, const QString& localNovo, QTextStream& saida);

// Restores `arquivo` into a scratch database of the embedded engine, prints each table's rows and
// checks them against what the restore reported and, when `local` is given, against that
// database. The scratch database is removed. Throws when the file does not restore or a count
// differs.
void ConfereCopia(const QString& arquivo, const QString& local, QTextStream& saida);

// backup LOCAL DESTINO | restore ARQUIVO LOCAL_NOVO | verify-backup ARQUIVO [LOCAL]
int CopiasAdmin(const QStringList& p_Argumentos, QTextStream& saida);
