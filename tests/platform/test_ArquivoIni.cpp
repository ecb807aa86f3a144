/*
 * Checks TIniFile against files written to a PastaProgramaTeste. Reads follow Windows profile
 * rules for letter case, spaces, quotes and repeated sections. A missing file, section or key
 * yields the default passed in. Writes change the file in place, keeping every other line, its
 * line endings and its 8-bit encoding.
 */
#include "platform/ArquivoIni.h"
#include "platform/Excecoes.h"
#include "support/Suporte.h"

#include <gtest/gtest.h>

namespace {

// Mixes the cases read below: a comment, a padded key and value, a quoted value, a non-numeric
// number and a padded one, an empty value, and a second section that differs from the first only
// in case.
const QByteArray kIni = "; comentario\r\n"
                        "[Geral]\r\n"
                        "  Log_Ativo =  S  \r\n"
                        "AJUDA=\"http://ajuda.local\"\r\n"
                        "\r\n"
                        "[CLIENTE]\r\n"
                        "PORTA_DATASNAP=abc\r\n"
                        "PORTA_SOCKET= 588 \r\n"
                        "BANCO=C:\\DADOS\\KORVA.FDB\r\n"
                        "VAZIO=\r\n"
                        "[cliente]\r\n"
                        "BANCO=segunda secao ignorada\r\n";

struct CasoLeitura {
    const char* secao;
    const char* chave;
    const char* esperado;
};

TEST(ArquivoIni, LeComASemanticaDosPerfisDoWindows) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("a.ini", kIni);
    TIniFile ini(pasta.Caminho("a.ini"));
    const CasoLeitura casos[] = {
        {"GERAL", "LOG_ATIVO", "S"},                  // section and key without letter case, value trimmed
        {"geral", "ajuda", "http://ajuda.local"},     // enclosing quotes dropped
        {"CLIENTE", "BANCO", "C:\\DADOS\\KORVA.FDB"}, // first section of that name wins
        {"CLIENTE", "VAZIO", ""},
        {"CLIENTE", "FALTA", "padrao"},
        {"NAOEXISTE", "BANCO", "padrao"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ini.ReadString(c.secao, c.chave, "padrao"), QString::fromUtf8(c.esperado))
            << c.secao << "/" << c.chave;
    EXPECT_EQ(ini.ReadInteger("CLIENTE", "PORTA_DATASNAP", 211), 211); // not a whole number
    EXPECT_EQ(ini.ReadInteger("CLIENTE", "PORTA_SOCKET", 0), 588);
    // An empty value reads as the default for integers, yet ValueExists still reports the key as
    // present.
    EXPECT_EQ(ini.ReadInteger("CLIENTE", "VAZIO", 7), 7);
    EXPECT_TRUE(ini.ValueExists("cliente", "vazio"));
    EXPECT_FALSE(ini.ValueExists("cliente", "falta"));
}

TEST(ArquivoIni, ArquivoAusenteLeOsPadroes) {
    PastaProgramaTeste pasta;
    TIniFile ini(pasta.Caminho("nao.ini"));
    EXPECT_FALSE(ini.Existe());
    EXPECT_EQ(ini.ReadString("A", "B", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("A", "B", 8080), 8080);
}

TEST(ArquivoIni, GravacaoMantemAsOutrasLinhasECriaOQueFalta) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("a.ini", kIni);
    TIniFile ini(pasta.Caminho("a.ini"));
    // The replaced line takes the key as written in the call, so it becomes porta_datasnap in
    // lower case.
    ini.WriteString("cliente", "porta_datasnap", "211"); // replaces the line in place
    ini.WriteString("GERAL", "NOVA", "1");               // appended inside its section
    ini.WriteString("SERVIDOR", "PORTA_HTTP", "8080");   // new section at the end
    const QString texto = pasta.LeArquivo("a.ini");
    EXPECT_TRUE(texto.startsWith("; comentario\r\n[Geral]\r\n  Log_Ativo =  S  \r\n"));
    // The new key goes in before the blank line that ends [Geral], and untouched lines keep their
    // spacing and CRLF endings byte for byte.
    EXPECT_TRUE(
        texto.contains("AJUDA=\"http://ajuda.local\"\r\nNOVA=1\r\n\r\n[CLIENTE]\r\nporta_datasnap=211\r\n"));
    EXPECT_TRUE(texto.endsWith("[SERVIDOR]\r\nPORTA_HTTP=8080\r\n"));
    EXPECT_EQ(ini.ReadInteger("CLIENTE", "PORTA_DATASNAP", 0), 211);

    TIniFile novo(pasta.Caminho("sub/novo.ini"));
    EXPECT_THROW(novo.WriteString("S", "K", "V"), EInOutError); // folder missing: a clear error, no crash
    TIniFile criado(pasta.Caminho("novo.ini"));
    // A file that does not exist yet is created on the first write, and non-ASCII text reads back
    // unchanged.
    criado.WriteString("S", "K", "Ação");
    EXPECT_EQ(criado.ReadString("s", "k", ""), QString::fromUtf8("Ação"));
}

TEST(ArquivoIni, Arquivo8BitsComAcentos) {
    PastaProgramaTeste pasta;
    // The file is written as Latin-1, not UTF-8, so both the section name and the value must be
    // decoded as 8-bit text.
    pasta.EscreveArquivo("a.ini", QString::fromUtf8("[PARÂMETROS]\nAJUDA=http://x/é\n").toLatin1());
    TIniFile ini(pasta.Caminho("a.ini"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("PARÂMETROS"), "AJUDA", ""), QString::fromUtf8("http://x/é"));
    ini.WriteString(QString::fromUtf8("PARÂMETROS"), "B", QString::fromUtf8("ç"));
    // The write keeps the file's LF endings and Latin-1 bytes instead of switching to CRLF or
    // UTF-8.
    EXPECT_EQ(pasta.LeArquivo("a.ini").toLatin1(),
              QString::fromUtf8("[PARÂMETROS]\nAJUDA=http://x/é\nB=ç\n").toLatin1());
}

} // namespace
