/*
 * Checks the batch-file text that replaces the program, the names derived from the program's name,
 * and the unique batch-file name taken in a folder.
 */
#include "platform/Texto.h"
#include "support/Suporte.h"
#include "update/ArquivoLote.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(ArquivoLote, SeteLinhasDaSubstituicao) {
    // The label loop retries the rename until the old name is free, then moves in the new program,
    // runs it, and deletes the batch file.
    EXPECT_EQ(TextoArquivoLote("SENHA.EXE", "C:\\Prog\\TEMP\\", "1A2F.BAT"),
              QByteArray(":Label1\r\n"
                         "@echo off\r\n"
                         "ren SENHA.EXE SENHA.OLD\r\n"
                         "if Exist SENHA.EXE goto :Label1\r\n"
                         "move C:\\Prog\\TEMP\\SENHA.EXE SENHA.EXE\r\n"
                         "Call  SENHA.EXE\r\n"
                         "del 1A2F.BAT\r\n"));
}

// A folder with spaces would split the move command's arguments: such paths are quoted.
TEST(ArquivoLote, CaminhoComEspacosVaiEntreAspas) {
    const QList<QByteArray> linhas =
        TextoArquivoLote("SENHA.EXE", "C:\\Meus Programas\\TEMP\\", "1A2F.BAT").split('\n');
    // Splitting on LF leaves each CR at the end of its line.
    ASSERT_EQ(linhas.size(), 8); // seven lines and the empty text after the last CR LF
    EXPECT_EQ(linhas[2], "ren SENHA.EXE SENHA.OLD\r");
    EXPECT_EQ(linhas[4], "move \"C:\\Meus Programas\\TEMP\\SENHA.EXE\" SENHA.EXE\r");
}

// Only the extension after the last dot of the file name is replaced: the dot in the folder "v1.2"
// is kept, and a name with no dot gets the extension appended.
TEST(ArquivoLote, NomesDerivadosDoPrograma) {
    const struct {
        const char* nome;
        const char* extensao;
        const char* esperado;
    } casos[] = {
        {"SENHA.EXE", ".OLD", "SENHA.OLD"}, {"SENHAS", ".OLD", "SENHAS.OLD"},
        {"senha.exe", ".ZIP", "senha.ZIP"}, {"senhas", ".ZIP", "senhas.ZIP"},
        {"a.b.exe", ".ZIP", "a.b.ZIP"},     {"C:\\v1.2\\senha", ".OLD", "C:\\v1.2\\senha.OLD"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ChangeFileExt(c.nome, c.extensao), c.esperado) << c.nome;
    EXPECT_EQ(NomeArquivoAntigo("SENHAS"), "SENHAS.OLD");
}

TEST(ArquivoLote, NomeUnicoHexadecimalSemSobras) {
    PastaProgramaTeste pasta;
    const QString primeiro = NomeArquivoLote(pasta.Pasta());
    const QString segundo = NomeArquivoLote(pasta.Pasta());
    // The expected name is one to four uppercase hexadecimal digits, then .BAT.
    const QRegularExpression formato(QStringLiteral("^[0-9A-F]{1,4}\\.BAT$"));
    EXPECT_TRUE(formato.match(primeiro).hasMatch()) << primeiro.toStdString();
    EXPECT_TRUE(formato.match(segundo).hasMatch()) << segundo.toStdString();
    // The service's empty .TMP file is gone again; the batch file itself is not written.
    EXPECT_TRUE(QDir(pasta.Pasta()).entryList({"*.TMP", "*.BAT"}, QDir::Files).isEmpty());
}

} // namespace
