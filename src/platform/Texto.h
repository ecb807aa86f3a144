#pragma once

#include <QString>

// Text functions of the platform's run-time library.

// Trim as the platform does it: spaces and control characters at both ends.
QString Trim(const QString& texto);
// Standard SQL text literal: single quotes, inner single quotes doubled.
QString QuotedStr(const QString& texto);
// The file name with its extension (from the last "." on) replaced by `extensao`, which carries its
// own dot (".ZIP"); a name without extension gets `extensao` appended.
QString ChangeFileExt(const QString& nome, const QString& extensao);
