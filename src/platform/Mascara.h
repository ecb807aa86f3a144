#pragma once

#include <QString>

// The platform's edit-mask formatting. A mask is "edit mask;save literals;blank": each place
// character of the edit mask (9 0 # L l A a C c) takes the next character of the value, a
// character after a backslash is a literal, and every other character is a literal as well
// ("-", space, "(", ...), except the case directives > < <> and ! , which take no room. A "0"
// in the second field says the value carries no literals ("1", the default, says it does, so
// each literal place consumes one character of the value). The character in the third field
// (default "_") fills the places the value has no character for; characters of a longer value
// that the mask has no place for are appended unchanged.
QString FormatMaskText(const QString& mascara, const QString& valor);
