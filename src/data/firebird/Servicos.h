#pragma once

#include <QString>

// What a Firebird server says about itself through the services API.
struct TVersaoServidor {
    QString versao;        // e.g. "LI-V3.0.11.33637 Firebird 3.0"
    QString implementacao; // e.g. "Firebird/Linux/AMD/Intel/x64"
    int versaoServico = 0;

    // "%s %s %d" of the three.
    QString Texto() const;
};

// Asks the server (a host, "host/port", or empty for this machine's embedded engine) for its
// version. Throws EFirebird (class Recusada when the server cannot be reached).
TVersaoServidor ObtemVersaoServidor(const QString& servidor, const QString& usuario, const QString& senha);
