#pragma once

#include <QStringList>

class QTextStream;

// qir-admin's commands for the customer's phone.

// ticket-link LOCAL KEY: prints the path of the ticket's page, "/s/TOKEN" (the web server's
// address goes before it).
int LinkDaSenha(const QStringList& p_Argumentos, QTextStream& saida);

// simulate [DAYS] [SEED]: plays office days in memory and prints how far the wait estimate was
// from the waits, beside the naive estimate.
int SimulaEscritorio(const QStringList& p_Argumentos, QTextStream& saida);

// estimate-error LOCAL: measures the wait estimate on the office's closed days not measured yet,
// prints each day's figures and the range the pages publish now.
int MedeErroDaEstimativa(const QStringList& p_Argumentos, QTextStream& saida);
