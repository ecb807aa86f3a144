#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// qir-admin's commands for the attendant side: registering a terminal and issuing tickets as the
// kiosk does, without a kiosk. Each takes the command's arguments (without the command word),
// prints results on `saida` and warnings on `erro`, and returns the exit code; failures raise.

// terminal LOCAL MAC MODE SIGLA[,SIGLA...]: registers the terminal (or updates the one with that
// MAC) with its mode and the types whose letters are given; prints the terminal's key.
int RegistraTerminal(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro);

// issue-ticket LOCAL SIGLA [normal|preferential] [COUNT]: issues tickets through the kiosk's
// ticket generation, without printing them; prints their display lines.
int EmiteSenhas(const QStringList& p_Argumentos, QTextStream& saida, QTextStream& erro);

// The attendance modes a terminal may have.
const QStringList& ModosAtendimento();
