#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What the command line of qir-painel asks for.
struct TOpcoesPainel {
    QString local; // database location; empty: the one of KORVA_CLIENTE.INI
    QSize janela;  // a window of this size instead of the full screen; invalid: full screen
    bool ajuda = false;
    QString erro; // why the command line was not understood

    static TOpcoesPainel Le(const QStringList& argumentos); // without the program name
};

QString UsoPainel();

// The call display program; returns the process exit code.
int ExecutaPainel(int argc, char** argv);
