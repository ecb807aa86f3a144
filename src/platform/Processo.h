#pragma once

#include <QString>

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
