#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One entry of a test archive: a file (stored uncompressed, so its bytes can be found and damaged;
// deflated when `comprime`) or a symbolic link whose target is `conteudo`.
struct EntradaZip {
    QString nome;
    QByteArray conteudo;
    bool link = false;
    bool comprime = false;
};

// A ZIP archive written by libzip with these entries, in this order.
QByteArray CriaZip(const std::vector<EntradaZip>& entradas);

// The same archive with one byte of `conteudo` (an entry's stored data) changed: reading that entry
// to its end gives a CRC error.
QByteArray CorrompeEntrada(QByteArray zip, const QByteArray& conteudo);
