#pragma once

#include <QString>

// Text functions of the platform's run-time library.

// Trim as the platform does it: spaces and control characters at both ends.
QString Trim(const QString& texto);
// Standard SQL text literal: single quotes, inner single quotes doubled.
QString QuotedStr(const QString& texto);

// Parts of SQL text that a statement separator never cuts. When a quoted text ('...', a doubled
// quote inside it is two quoted texts in a row) or a quoted name ("...") begins at `inicio`, the
// position just after it; the end of `sql` when it is not closed; otherwise `inicio`.
qsizetype FimDoTextoCitadoSql(QStringView sql, qsizetype inicio);
// The same for a comment: "--" to the end of the line (the line break is not part of it), "/*" to "*/".
qsizetype FimDoComentarioSql(QStringView sql, qsizetype inicio);

// The file name with its extension (from the last "." on) replaced by `extensao`, which carries its
// own dot (".ZIP"); a name without extension gets `extensao` appended.
QString ChangeFileExt(const QString& nome, const QString& extensao);

// A text of several lines (an engine's error, a message box's text) as one line for a console or a
// journal: its lines trimmed, the engine's leading "-" dropped, joined by "; " (by a space after
// a line that ends in ":").
QString UmaLinha(const QString& texto);
