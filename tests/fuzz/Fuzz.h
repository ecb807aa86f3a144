#pragma once

// Helpers shared by the fuzz targets: texts out of the fuzzer's bytes and a loud stop when a
// property does not hold (libFuzzer keeps the input that did it). Every target runs with a
// graphical application on the offscreen platform, made before the first input.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

QByteArray Bytes(const uint8_t* dados, size_t tamanho);
// The bytes as UTF-8 text (invalid sequences become U+FFFD), cut into pieces at each line break.
QStringList Linhas(const uint8_t* dados, size_t tamanho);
// A file of this process's own in the temporary folder, holding `conteudo`.
QString ArquivoTemporario(const char* nome, const QByteArray& conteudo);

[[noreturn]] void Falha(const char* propriedade, const QString& detalhe);
#define QIR_EXIGE(condicao, detalhe)                                                                         \
    do {                                                                                                     \
        if (!(condicao))                                                                                     \
            Falha(#condicao, detalhe);                                                                       \
    } while (false)
