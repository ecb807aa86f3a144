#pragma once

#include "terminal/ComandosTerminal.h"

#include <QString>
#include <QStringList>

// What the command line of qir-terminal asks for.
struct TOpcoesTerminal {
    QString local;          // database location; empty: the one of KORVA_CLIENTE.INI
    QString mac;            // stands in for this machine's identity; empty: the machine's own
    TPedidoTerminal pedido; // the command, its arguments and options; no command: the window
    bool ajuda = false;
    QString erro; // why the command line was not understood

    static TOpcoesTerminal Le(const QStringList& argumentos); // without the program name
};

QString UsoTerminal();

// The attendant program: the window with no command, else one command of the command form.
// Returns the process exit code.
int ExecutaTerminal(int argc, char** argv);
