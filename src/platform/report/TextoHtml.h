#pragma once

#include <QString>

// A text object's text with the designer's HTML tags (b, i, u, s/strike, sub, sup, br and
// font color) as rich text for QTextDocument. Other tags are left out; every other character
// prints as written. quebra: the lines wrap at the box's width.
QString HtmlDoMemo(const QString& texto, bool quebra);
