#pragma once

#include <QString>
#include <QStringList>

// What a program of ours printed and returned.
struct SaidaPrograma {
    int codigo = -1;
    QString saida;              // stdout
    QString erros;              // stderr
    QStringList Linhas() const; // stdout, one entry per line
};

// Runs a program to its end (at most `prazoMs`), in `pasta` when given; `entrada`, when given, is
// its standard input (then closed).
SaidaPrograma ExecutaPrograma(const QString& programa, const QStringList& argumentos,
                              const QString& pasta = QString(), int prazoMs = 120000,
                              const QByteArray& entrada = QByteArray());
// The build's qir-admin, run as above.
SaidaPrograma ExecutaAdmin(const QStringList& argumentos, const QByteArray& entrada = QByteArray());
