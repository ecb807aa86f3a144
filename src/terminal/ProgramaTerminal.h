#pragma once

#include <QString>
#include <QStringList>

// What the command line of qir-terminal asks for.
struct TOpcoesTerminal {
    QString local;   // database location; empty: the one of KORVA_CLIENTE.INI
    QString mac;     // stands in for this machine's identity; empty: the machine's own
    QString comando; // empty: the window
    bool ajuda = false;
    bool legivel = false; // `last --legivel`
    QString erro;         // why the command line was not understood

    static TOpcoesTerminal Le(const QStringList& argumentos); // without the program name
};

QString UsoTerminal();

// The attendant program: the window with no command, else one command of the command form.
// Returns the process exit code.
int ExecutaTerminal(int argc, char** argv);
