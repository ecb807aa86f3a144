#pragma once

#include <QString>
#include <QStringList>

// What the command line of qir-web asks for.
struct TOpcoesWeb {
    QString local;                                    // database; empty: the one of KORVA_CLIENTE.INI
    QString escuta = QStringLiteral("127.0.0.1:8080"); // ADDR:PORT
    QString certificado;                              // PEM files for HTTPS; both or neither
    QString chave;
    bool ajuda = false;
    QString erro;

    static TOpcoesWeb Le(const QStringList& argumentos); // without the program name
};

QString UsoWeb();

// The manager's web server; returns the process exit code.
int ExecutaWeb(int argc, char** argv);
