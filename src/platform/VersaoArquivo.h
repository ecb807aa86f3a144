#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

using NumerosVersao = std::array<std::uint16_t, 4>; // major, minor, release, build

// Reads the version stamp that every program file of ours carries; nothing when the file has none.
std::optional<NumerosVersao> LeVersaoDoArquivo(const QString& caminho);

// The version compiled into this program.
NumerosVersao VersaoCompilada();
