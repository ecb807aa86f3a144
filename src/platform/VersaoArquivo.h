#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

using NumerosVersao = std::array<std::uint16_t, 4>; // major, minor, release, build

// Reads the version stamp that every program file of ours carries; nothing when the file has none.
std::optional<NumerosVersao> LeVersaoDoArquivo(const QString& caminho);
// The same, from a program file's contents (an entry of an archive).
std::optional<NumerosVersao> LeVersaoDosBytes(const QByteArray& conteudo);

// The version compiled into this program.
NumerosVersao VersaoCompilada();

// "1.0.10.2" as its four numbers. Missing parts count as 0 ("" is 0.0.0.0, "1.0.6" is 1.0.6.0);
// nothing when a part is not a number from 0 to 65535 or there are more than four.
std::optional<NumerosVersao> InterpretaVersao(const QString& texto);

// The newest of the texts, by InterpretaVersao's numbers; texts that are not versions are passed
// over. When none is a version, the first text that is not empty (for the caller's comparison to
// report), else empty.
QString MaisNovaDasVersoes(const QStringList& versoes);

// The four numbers as "1.0.10.2".
QString TextoVersao(const NumerosVersao& numeros);
