#pragma once

#include <QStringList>

class QTextStream;

// qir-admin's commands for the office's users and its demo day. Each takes the command's
// arguments (without the command word), prints results on `saida`, and returns the exit code;
// failures raise.

// user LOCAL LOGIN "Full name" [--supervisor]: creates the user (or renames it); --supervisor also
// grants the supervisor's right that qir-web asks for. Prints the user's key.
int GravaUsuarioAdmin(const QStringList& p_Argumentos, QTextStream& saida);

// user-password LOCAL LOGIN: sets the user's password, read from standard input (one line).
int DefineSenhaAdmin(const QStringList& p_Argumentos, QTextStream& saida);

// demo-day LOCAL [YYYY-MM-DD]: fills a past day (yesterday by default) with a realistic day of
// tickets: arrivals peaking mid-morning and after lunch, calls, attendances and finishes at four
// terminals, service times that differ per type, a few tickets not printed. A day that already has
// tickets is refused.
int DiaDemonstracao(const QStringList& p_Argumentos, QTextStream& saida);
