/*
 * Checks that ExtraiZipPlano unpacks an archive flat into the program's TEMP folder. Each entry is
 * written under its last path component, while folder entries, symbolic links and names such as
 * ".." are reported in ignorados and not written. A damaged, non-ZIP or over-limit archive raises
 * EAtualizacao. Each test gets a fresh PastaProgramaTeste holding TEMP and a sibling "fora"
 * folder, which lets a test detect writes that escape TEMP. The failure cases check that TEMP
 * holds exactly what it held before the call, so extraction is all or nothing.
 */
#include "support/Suporte.h"
#include "update/DescompactacaoZip.h"
#include "update/ErroAtualizacao.h"
#include "update/ZipTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class Descompactacao : public ::testing::Test {
protected:
    // "fora" has to exist before a test runs, so that a link can point into it and an empty
    // listing of it shows that nothing escaped TEMP.
    Descompactacao() {
        QDir().mkpath(pasta.Caminho("TEMP"));
        QDir().mkpath(pasta.Caminho("fora"));
    }
    // The trailing slash lets callers append a file name directly, as in Temp() + "armadilha".
    QString Temp() const { return pasta.Caminho("TEMP/"); }
    void GravaZip(const QByteArray& bytes) { pasta.EscreveArquivo("TEMP/senhas.ZIP", bytes); }
    // The archive always has the same name inside TEMP, so failure checks expect to find
    // "senhas.ZIP" listed next to whatever survived.
    TExtracaoZip Extrai(const TLimitesArquivo& limites = {}) {
        return ExtraiZipPlano(pasta.Caminho("TEMP/senhas.ZIP"), Temp(), limites);
    }
    // System and Hidden are included so that symbolic links, even dangling ones, and dot files
    // also show up in the listing.
    QStringList ArquivosDe(const QString& relativo) const {
        return QDir(pasta.Caminho(relativo)).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    PastaProgramaTeste pasta;
};

TEST_F(Descompactacao, PlanaSobrescreveEIgnoraPastas) {
    pasta.EscreveArquivo("TEMP/LEIAME.txt", "antigo");
    GravaZip(CriaZip({{"Nova Versao/", {}},
                      {"Nova Versao/SENHAS", "programa novo"},
                      {"Nova Versao/docs/LEIAME.txt", "novo"},
                      {"SENHA.FR3", "<modelo/>"}}));
    const TExtracaoZip r = Extrai();
    // Names follow entry order, and the nested "Nova Versao/docs/LEIAME.txt" lands as plain
    // "LEIAME.txt", overwriting the "antigo" file written before.
    EXPECT_EQ(r.extraidos, QStringList({"SENHAS", "LEIAME.txt", "SENHA.FR3"}));
    EXPECT_EQ(r.ignorados, QStringList("Nova Versao/ (pasta)"));
    EXPECT_EQ(pasta.LeArquivo("TEMP/SENHAS"), "programa novo");
    EXPECT_EQ(pasta.LeArquivo("TEMP/LEIAME.txt"), "novo");
    EXPECT_EQ(pasta.LeArquivo("TEMP/SENHA.FR3"), "<modelo/>");
    // Folders named in entry paths are never recreated under TEMP.
    EXPECT_FALSE(QFileInfo::exists(pasta.Caminho("TEMP/Nova Versao")));
}

// Entries that try to leave the folder are written inside it under their last name, or left out.
TEST_F(Descompactacao, ArquivoHostilNaoEscreveForaDaPasta) {
    // A link left in the folder by someone else points outside: extraction replaces it, never
    // writes through it.
    QFile::link(pasta.Caminho("fora/alvo"), Temp() + "armadilha");
    // "../fora/subiu" becomes "subiu" and "a/../../fora/voltou" becomes "voltou". Backslashes also
    // count as separators, so "..\\..\\fora\\barras" becomes "barras".
    GravaZip(CriaZip({{"../fora/subiu", "1"},
                      {"/tmp/absoluto-qir", "2"},
                      {"a/../../fora/voltou", "3"},
                      {"..\\..\\fora\\barras", "4"},
                      {"link", "../fora", true},
                      {"..", "5"},
                      {"x/.", "6"},
                      {"armadilha", "7"}}));
    const TExtracaoZip r = Extrai();
    EXPECT_EQ(r.extraidos, QStringList({"subiu", "absoluto-qir", "voltou", "barras", "armadilha"}));
    EXPECT_EQ(r.ignorados,
              QStringList({"link (link simbólico)", ".. (nome inválido)", "x/. (nome inválido)"}));
    // The failure message lists whatever leaked into "fora".
    EXPECT_TRUE(ArquivosDe("fora").isEmpty()) << ArquivosDe("fora").join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists("/tmp/absoluto-qir"));
    EXPECT_FALSE(QFileInfo(Temp() + "link").exists());
    // The link placed beforehand was replaced by a regular file rather than followed.
    EXPECT_FALSE(QFileInfo(Temp() + "armadilha").isSymLink());
    EXPECT_EQ(pasta.LeArquivo("TEMP/armadilha"), "7");
    EXPECT_EQ(pasta.LeArquivo("TEMP/barras"), "4");
}

TEST_F(Descompactacao, ErroDeCrcFalhaSemTrocarOArquivoExistente) {
    pasta.EscreveArquivo("TEMP/SENHAS", "versao anterior extraida");
    const QByteArray programa(4096, 'p');
    // CorrompeEntrada damages the entry whose data is programa, so the CRC check fails on SENHAS
    // after LEIAME.txt has already been extracted.
    GravaZip(CorrompeEntrada(CriaZip({{"LEIAME.txt", "ok"}, {"SENHAS", programa}}), programa));
    try {
        Extrai();
        FAIL() << "a damaged entry must fail the extraction";
    } catch (const EAtualizacao& e) {
        EXPECT_TRUE(e.Message().contains("SENHAS")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("CRC")) << e.Message().toStdString();
    }
    // The earlier extracted SENHAS keeps its content even though the archive has a SENHAS entry of
    // its own.
    EXPECT_EQ(pasta.LeArquivo("TEMP/SENHAS"), "versao anterior extraida");
    // No half-written file stays behind, nor the entries written before the damaged one.
    EXPECT_EQ(ArquivosDe("TEMP"), QStringList({"SENHAS", "senhas.ZIP"}));
}

TEST_F(Descompactacao, ArquivoQueNaoEZipFalha) {
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"texto", "isto nao e um zip"},
        {"vazio", QByteArray()},
        {"cortado", CriaZip({{"SENHAS", QByteArray(2000, 'x')}}).left(1500)},
    };
    for (const auto& c : casos) {
        GravaZip(c.bytes);
        // The same archive path is rewritten for each case; the case name in the message
        // identifies which one passed without throwing.
        EXPECT_THROW(Extrai(), EAtualizacao) << c.caso;
    }
}

// The limits hold before anything is written (declared sizes, count, ratio); a refused archive
// leaves the folder as it was, earlier files included.
TEST_F(Descompactacao, LimitesRecusamAntesDeEscrever) {
    // The limits are 100 KiB extracted in total, at most 3 entries, and a ratio check that applies
    // only from 10 KiB of extracted size on.
    TLimitesArquivo pequeno;
    pequeno.extraido = 100 * 1024;
    pequeno.razaoAPartirDe = 10 * 1024;
    pequeno.entradas = 3;
    // With 40 KiB blocks, two entries make 80 KiB and pass, while three make 120 KiB and exceed
    // the 100 KiB total.
    const QByteArray bloco(40 * 1024, 'b');
    const struct {
        const char* caso;
        QByteArray zip;
        const char* erro; // empty: extracted
    } casos[] = {
        {"dentro dos limites", CriaZip({{"a", bloco}, {"b", bloco}}), ""},
        {"soma acima do limite", CriaZip({{"a", bloco}, {"b", bloco}, {"c", bloco}}), "UPDATE_MAX_EXTRACTED_MB"},
        {"uma entrada acima do limite", CriaZip({{"a", QByteArray(101 * 1024, 'x'), false, true}}),
         "UPDATE_MAX_EXTRACTED_MB"},
        {"razão acima do limite", CriaZip({{"zeros", QByteArray(90 * 1024, '\0'), false, true}}), "UPDATE_MAX_RATIO"},
        {"pequena comprime à vontade", CriaZip({{"zeros", QByteArray(9 * 1024, '\0'), false, true}}), ""},
        {"entradas demais", CriaZip({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}), "entradas, acima do limite de 3"},
    };
    // Nine KiB of zeros stays under razaoAPartirDe, so however well it compresses it is accepted.
    // Ninety KiB of zeros is above it and refused for ratio.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from a clean TEMP that holds only an "a" file. The first archives would
        // overwrite that file if they were extracted.
        QDir(Temp()).removeRecursively();
        QDir().mkpath(Temp());
        pasta.EscreveArquivo("TEMP/a", "anterior");
        GravaZip(c.zip);
        // An empty erro marks a case that must extract; nothing more is checked for it.
        if (QString(c.erro).isEmpty()) {
            EXPECT_NO_THROW(Extrai(pequeno));
            continue;
        }
        try {
            Extrai(pequeno);
            ADD_FAILURE() << "extracted";
        } catch (const EAtualizacao& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.erro))) << e.Message().toStdString();
        }
        // A refused archive leaves "a" with its old content and adds no file.
        EXPECT_EQ(ArquivosDe("TEMP"), QStringList({"a", "senhas.ZIP"}));
        EXPECT_EQ(pasta.LeArquivo("TEMP/a"), "anterior");
    }
}

// An entry that fails after others were written takes them back with it: nothing of the refused
// archive stays.
TEST_F(Descompactacao, FalhaNoMeioDesfazOQueEscreveu) {
    const QByteArray programa(4096, 'p');
    // The middle entry "x/novo" would land as "novo". The damaged SENHAS comes last, after two
    // entries were written, and both of those must be gone.
    GravaZip(CorrompeEntrada(CriaZip({{"LEIAME.txt", "ok"}, {"x/novo", "novo"}, {"SENHAS", programa}}), programa));
    EXPECT_THROW(Extrai(), EAtualizacao);
    EXPECT_EQ(ArquivosDe("TEMP"), QStringList("senhas.ZIP"));
}

} // namespace
