#pragma once

#include <QStringList>

class QTextStream;

// qir-admin's commands for how the office's attendants work. Each takes the command's arguments
// (without the command word), prints results on `saida`, and returns the exit code; failures raise.

// attendant-login LOCAL [S|N]: shows, or sets, whether attendants log in at their terminal (S), so
// that every start, finish and no-show records who served; N: no login.
int LoginAtendente(const QStringList& p_Argumentos, QTextStream& saida);

// justification LOCAL list | add "Text" | required [S|N]: the office's justifications for finishing
// a ticket or marking a no-show. list prints "key<TAB>text" per active one; add creates one (or
// reuses the one with that text) and prints its key; required shows, or sets, whether finishing
// and no-shows must give one.
int JustificativasAdmin(const QStringList& p_Argumentos, QTextStream& saida);
