#pragma once

#include <QByteArray>
#include <QString>

// The seven-line batch file with which the program replaces itself on Windows, where a running
// program file cannot be renamed: it retries the rename until the old program has ended, moves the
// new file in, starts it and deletes itself. On Linux the replacement renames the running file
// directly (SubstituicaoExecutavel.h); the text is kept so that both platforms follow one plan.

// O: the program's name with its extension replaced by ".OLD".
QString NomeArquivoAntigo(const QString& nomePrograma);

// The batch text for program N (upper-cased name), temporary folder T (full path with its trailing
// separator) and batch name B: 8-bit text, CR LF after every line. A path with spaces is quoted.
QByteArray TextoArquivoLote(const QString& N, const QString& T, const QString& B);

// A new unique batch name in `pasta`, as the system's temporary-file-name service gives it: a
// hexadecimal number with the extension ".BAT" (the service's empty ".TMP" file is deleted again).
// Empty when the folder takes no new file.
QString NomeArquivoLote(const QString& pasta);
