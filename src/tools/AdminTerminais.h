#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// qir-admin's commands for the attendant side: registering a terminal and issuing tickets as the
// kiosk does, without a kiosk. Each takes the command's arguments (without the command word),
// prints results on `saida` and warnings on `erro`, and returns the exit code; failures raise.

// terminal LOCAL MAC MODE SIGLA[,SIGLA...] [NAME]: registers the terminal (or updates the one with
// that MAC) with its mode, the types whose letters are given and, when given, the name the call
// display shows and speaks (an empty name clears it); prints the terminal's key.
int RegistraTerminal(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro);

// issue-ticket LOCAL SIGLA [normal|preferential] [COUNT]: issues tickets through the kiosk's
// ticket generation, without printing them; prints their display lines.
int EmiteSenhas(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro);

// recall-limit LOCAL [N]: shows, or sets, how many times a ticket may be called again.
int LimiteRechamadas(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro);

// calls LOCAL [YYYY-MM-DD]: the calls and recalls of a day (today by default), in order: time,
// kind, ticket, counter, one per line, tab-separated.
int ChamadasDoDia(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro);
