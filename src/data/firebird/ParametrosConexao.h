#pragma once

#include <QString>

// The server a location reaches: its host and TCP port; an embedded location has no host.
struct TServidorBanco {
    QString host;  // empty: the embedded engine of this process opens the file
    int porta = 0; // the port given in the location, else the engine's default (3050)

    bool Embutido() const { return host.isEmpty(); }
    // For a log line: "srv01 porta: 3050", or "banco embutido" for a file.
    QString Descricao() const;
};

// Where and as whom to attach. Dialect 3 always.
struct TParametrosConexao {
    // An embedded file path ("/dados/korva.fdb", "C:\dados\korva.fdb") or a server location
    // ("host:path", "host/port:path", "inet://host/path").
    QString local;
    QString usuario;
    QString senha;
    QString papel;   // SQL role; empty for none
    QString charset; // connection character set: ISO8859_1, UTF8 or NONE (empty = NONE)
    // How long one call to a server may block (attach included) before the link is cut, in
    // milliseconds; 0: no bound. Embedded locations have no link to cut and ignore it.
    int prazoMs = 0;

    bool Embutido() const { return LocalEmbutido(local); }

    // True when the location names no host: it is opened by the embedded engine of this process.
    // A single letter before ":" is a Windows drive, not a host.
    static bool LocalEmbutido(const QString& local);
    // True when the database runs on this machine: an embedded location, or a server named by a
    // loopback host ("localhost", 127.x.x.x, ::1). Names are not resolved.
    static bool LocalNestaMaquina(const QString& local);
    // Host and port of a server location ("srv01:/d.fdb", "srv01/3051:/d.fdb", "inet://srv01:3051/d.fdb").
    static TServidorBanco ServidorDoLocal(const QString& local);

    // The warning a program gives at every start when it attaches to a server beyond this machine
    // with the demo office's password (the DB_PASSWORD setting left at its default); else empty.
    QString AvisoSenhaPadrao() const;
};
