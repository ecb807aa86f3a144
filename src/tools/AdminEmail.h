#pragma once

#include <QStringList>

// One line from standard input (a password); on a terminal `pergunta` is shown and the line is read
// without echo.
QString LeSenha(const char* pergunta);

// qir-admin's mail commands. Both take the whole argument list (command first), print their
// result on standard output and their errors on standard error, and return the exit code.

// mail-account LOCAL USERID ADDRESS SMTP PORT S|N: writes a user's mail account, creating the
// UC_USUARIOS row when it is missing. The password comes from standard input only.
int GravaContaEmail(const QStringList& args);

// send-test-mail LOCAL USERID TO: sends a short message through that user's account, printing
// the server's progress lines.
int EnviaEmailTeste(const QStringList& args);
