/*
 * Overloads of googletest's PrintTo hook, showing a QString in double quotes and a QStringList as
 * {"a", "b"}.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable Qt texts in test failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList& lista, std::ostream* saida) {
    *saida << '{';
    for (qsizetype i = 0; i < lista.size(); ++i) {
        *saida << (i > 0 ? ", " : "");
        PrintTo(lista[i], saida);
    }
    *saida << '}';
}
