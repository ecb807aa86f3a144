#pragma once

#include <QColor>
#include <QString>

// The platform's colour number: low byte red, then green, then blue ($00BBGGRR). A high byte of
// $FF marks a system colour (the low byte is its index); $1FFFFFFF is clNone, $20000000 clDefault.
// A distinct type so that a bare integer is never mistaken for Qt's 0xRRGGBB, and the reverse.
enum TColor : qint32 {};

// System colours resolve to fixed values of a light desktop theme; clNone is transparent and
// clDefault the button face. Raises EConvertError for a number that is no colour of the platform.
QColor ColorToQColor(TColor cor);

// Reads a colour text as the platform does: trimmed, then a colour constant name ("clRed",
// compared without letter case) or a whole number, decimal or "$" + hexadecimal.
// Raises EConvertError ("'xyz' is not a valid integer value") for anything else.
QColor StringToColor(const QString& texto);
TColor StringToTColor(const QString& texto);

// The same without the exception: false, and cor unchanged, when the text is no colour.
bool ConverteCor(const QString& texto, QColor& cor);
