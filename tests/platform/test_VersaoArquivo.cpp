/*
 * Checks that LeVersaoDoArquivo finds a version stamp anywhere in a file's bytes: the test
 * program's own stamp must equal VersaoCompilada(), and of files written to a temporary folder
 * only one with a well-formed four-part stamp yields a version.
 */
#include "platform/VersaoArquivo.h"
#include "support/Suporte.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(VersaoArquivo, LeOCarimboDoProprioPrograma) {
    // Reads the running test executable itself, so its build must carry a stamp.
    const auto lida = LeVersaoDoArquivo(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(lida.has_value());
    EXPECT_EQ(*lida, VersaoCompilada());
}

// Built at run time so that this test program does not carry the samples as stamps of its own.
QByteArray Carimbo(const QByteArray& versao) {
    return QByteArray("QIRF") + QByteArray("V\x1f") + versao + "\x1e";
}

TEST(VersaoArquivo, ArquivosSemCarimboOuComCarimboInvalido) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("texto.txt", "apenas texto");
    pasta.EscreveArquivo("vazio.bin", "");
    pasta.EscreveArquivo("quebrado.bin", "xx" + Carimbo("1.2.x.4") + Carimbo("70000.0.0.0"));
    pasta.EscreveArquivo("bom.bin", QByteArray(1000, '\0') + Carimbo("1.2") + Carimbo("2.10.3.45") +
                                        QByteArray(10, 'z'));
    EXPECT_FALSE(LeVersaoDoArquivo(pasta.Caminho("texto.txt")));
    EXPECT_FALSE(LeVersaoDoArquivo(pasta.Caminho("vazio.bin")));
    EXPECT_FALSE(LeVersaoDoArquivo(pasta.Caminho("quebrado.bin")));
    // A missing path gives an empty result rather than an exception.
    EXPECT_FALSE(LeVersaoDoArquivo(pasta.Caminho("nao-existe")));
    const auto bom = LeVersaoDoArquivo(pasta.Caminho("bom.bin"));
    ASSERT_TRUE(bom.has_value());
    EXPECT_EQ(*bom, (NumerosVersao{2, 10, 3, 45}));
}
