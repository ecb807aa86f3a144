#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// What the command line of qir-web asks for.
struct TOpcoesWeb {
    QString local;                                        // database; empty: the one of KORVA_CLIENTE.INI
    std::vector<std::pair<QString, QString>> escritorios; // --escritorio NOME=LOCAL, in order
    QString escuta = QStringLiteral("127.0.0.1:8080");    // ADDR:PORT
    QString certificado;                                  // PEM files for HTTPS; both or neither
    QString chave;
    bool ajuda = false;
    QString erro;

    static TOpcoesWeb Le(const QStringList& argumentos); // without the program name
};

QString UsoWeb();

// The offices of section [ESCRITORIOS] of an INI file (NOME=LOCAL per line), in order; an invalid
// name or an empty LOCAL throws.
std::vector<std::pair<QString, QString>> EscritoriosDoIni(const QString& arquivo);

// The manager's web server; returns the process exit code.
int ExecutaWeb(int argc, char** argv);
