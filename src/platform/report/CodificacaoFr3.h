#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct TextoFr3 {
    QString texto;
    qint64 linhaForaDoUtf8 = 0; // first line with bytes that are not UTF-8; 0 when none
};

// A template declared as UTF-8, or declaring nothing (which means UTF-8), decoded to text. The
// designer on Portuguese Windows still writes some attributes as single bytes of the local code
// page into such files: bytes that are not UTF-8 are read as Windows-1252. nullopt for other
// declared encodings, which the XML reader decodes by itself.
std::optional<TextoFr3> DecodificaModelo(const QByteArray& bytes);

// The XML reader's error in Portuguese.
QString ErroXmlEmPortugues(const QString& erro);
