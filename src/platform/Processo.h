#pragma once

#include <QString>
#include <QStringList>

// The running process, independent of any window system.

// Ends the process at once, without clean-up.
[[noreturn]] void EncerraProcesso(int codigo);

// Full path of the running program file. Tests may point it elsewhere.
QString CaminhoExecutavel();
void DefineCaminhoExecutavel(const QString& caminho);
// The folder that holds it, ending in "/".
QString PastaExecutavel();

// Qt wants a private runtime folder; programs started without a desktop session get one of their own.
void GarantePastaRuntime();

// Starts a program directly (no shell) in the folder `pasta`, with this process's environment and
// default signal handling. A detached program gets a session of its own and no standard input, so it
// outlives this process and its terminal. Returns the process id; raises Exception when the program
// cannot be started.
qint64 IniciaPrograma(const QString& programa, const QStringList& argumentos, const QString& pasta,
                      bool desanexado);

// True while the process exists and has not ended; one that ended but was not yet collected by its
// parent counts as ended.
bool ProcessoAtivo(qint64 pid);
