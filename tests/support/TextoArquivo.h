#pragma once

#include <QByteArray>
#include <QString>

// A text file's bytes as text: UTF-8 when they are valid UTF-8 (new logs), else Latin-1 (the INI
// files, a log an older version began).
QString TextoDoArquivo(const QByteArray& bytes);
