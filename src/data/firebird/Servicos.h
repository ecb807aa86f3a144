#pragma once

#include <QString>
#include <functional>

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

// What a backup or restore reported, line by line (the engine's verbose output).
using TLinhaServico = std::function<void(const QString&)>;

// An online backup through the services manager of `servidor` (as ObtemVersaoServidor): the
// engine reads `banco` (a path on that server) in one snapshot and writes `arquivo` (a path the
// server writes). Throws EFirebird when the engine refuses or fails.
void CopiaBancoPeloServidor(const QString& servidor, const QString& usuario, const QString& senha,
                            const QString& banco, const QString& arquivo, const TLinhaServico& linha);

// Restores `arquivo` into the new database `banco`; the engine refuses an existing one.
void RestauraBancoPeloServidor(const QString& servidor, const QString& usuario, const QString& senha,
                               const QString& arquivo, const QString& banco, const TLinhaServico& linha);
