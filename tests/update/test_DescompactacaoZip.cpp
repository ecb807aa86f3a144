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
    Descompactacao() {
        QDir().mkpath(pasta.Caminho("TEMP"));
        QDir().mkpath(pasta.Caminho("fora"));
    }
    QString Temp() const { return pasta.Caminho("TEMP/"); }
    void GravaZip(const QByteArray& bytes) { pasta.EscreveArquivo("TEMP/senhas.ZIP", bytes); }
    TExtracaoZip Extrai() { return ExtraiZipPlano(pasta.Caminho("TEMP/senhas.ZIP"), Temp()); }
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
    EXPECT_EQ(r.extraidos, QStringList({"SENHAS", "LEIAME.txt", "SENHA.FR3"}));
    EXPECT_EQ(r.ignorados, QStringList("Nova Versao/ (pasta)"));
    EXPECT_EQ(pasta.LeArquivo("TEMP/SENHAS"), "programa novo");
    EXPECT_EQ(pasta.LeArquivo("TEMP/LEIAME.txt"), "novo");
    EXPECT_EQ(pasta.LeArquivo("TEMP/SENHA.FR3"), "<modelo/>");
    EXPECT_FALSE(QFileInfo::exists(pasta.Caminho("TEMP/Nova Versao")));
}

// Entries that try to leave the folder are written inside it under their last name, or left out.
TEST_F(Descompactacao, ArquivoHostilNaoEscreveForaDaPasta) {
    // A link left in the folder by someone else points outside: extraction replaces it, never
    // writes through it.
    QFile::link(pasta.Caminho("fora/alvo"), Temp() + "armadilha");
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
    EXPECT_TRUE(ArquivosDe("fora").isEmpty()) << ArquivosDe("fora").join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists("/tmp/absoluto-qir"));
    EXPECT_FALSE(QFileInfo(Temp() + "link").exists());
    EXPECT_FALSE(QFileInfo(Temp() + "armadilha").isSymLink());
    EXPECT_EQ(pasta.LeArquivo("TEMP/armadilha"), "7");
    EXPECT_EQ(pasta.LeArquivo("TEMP/barras"), "4");
}

TEST_F(Descompactacao, ErroDeCrcFalhaSemTrocarOArquivoExistente) {
    pasta.EscreveArquivo("TEMP/SENHAS", "versao anterior extraida");
    const QByteArray programa(4096, 'p');
    GravaZip(CorrompeEntrada(CriaZip({{"LEIAME.txt", "ok"}, {"SENHAS", programa}}), programa));
    try {
        Extrai();
        FAIL() << "a damaged entry must fail the extraction";
    } catch (const EAtualizacao& e) {
        EXPECT_TRUE(e.Message().contains("SENHAS")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("CRC")) << e.Message().toStdString();
    }
    EXPECT_EQ(pasta.LeArquivo("TEMP/SENHAS"), "versao anterior extraida");
    // No half-written file stays behind.
    EXPECT_EQ(ArquivosDe("TEMP"), QStringList({"LEIAME.txt", "SENHAS", "senhas.ZIP"}));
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
        EXPECT_THROW(Extrai(), EAtualizacao) << c.caso;
    }
}

} // namespace
