/*
 * Tests the company side of the environment layer: the CPF/CNPJ validators, the company record's
 * checks before saving, temporary file names and image copying, and the loading of company 1 from
 * a test database. The validator tests run tables of formatted, bare, malformed, repeated-digit
 * and wrong-length numbers, and CapturaMensagens collects any message the code raises so its
 * number, text and type can be checked. Each file test runs inside its own PastaProgramaTeste, so
 * the TEMP subfolder can be checked empty afterwards. The EmpresaBanco fixture connects as the
 * kiosk before each test and reads logos straight from the EMPRESA row to compare with what the
 * code loaded.
 */
#include "data/untModel.h"
#include "environment/untEmpresaCTR.h"
#include "environment/untInfoEmpresa.h"
#include "environment/untLib_Arquivos.h"
#include "environment/untLib_ValidaDocumento.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Accepted forms are full punctuation, bare digits, spaces anywhere between digits, and
// surrounding whitespace. Rejected forms are a wrong check digit, dashes where dots belong, a
// missing dash, all-equal digits, 13 or 15 digits, a letter, and the empty string.
TEST(ValidaDocumento, CNPJ) {
    const struct {
        const char* numero;
        bool valido;
    } casos[] = {
        {"11.444.777/0001-61", true}, {"11444777000161", true},      {"114 447 770 00161", true},
        {" 11444777000161\t", true},  {"11.444.777/0001-62", false}, {"11444777000162", false},
        {"11444777000151", false},    {"11-444-777/0001-61", false}, {"11.444.777/000161", false},
        {"00000000000000", false},    {"99999999999999", false},     {"1144477700016", false},
        {"114447770001610", false},   {"1144477700016A", false},     {"", false},
    };
    // False turns the message off, so only the return value is checked here. The streamed number
    // names the failing case in the test output.
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCNPJ(c.numero, false), c.valido) << c.numero;
}

// Dots with a final dash, bare digits and spaces are accepted. A dot before the check digits,
// dashes among the groups, a dash without the dots, all-equal digits, 10 digits and a letter are
// all rejected.
TEST(ValidaDocumento, CPF) {
    const struct {
        const char* numero;
        bool valido;
    } casos[] = {
        {"111.444.777-35", true},
        {"11144477735", true},
        {"111 444 777 35", true},
        {"111.444.777-36", false},
        {"11144477745", false},
        {"111.444.777.35", false},
        {"111-444-777.35", false},
        {"11111111111", false},
        {"00000000000", false},
        {"1114447773", false},
        {"111444777-35", false},
        {"1114447773A", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCPF(c.numero, false), c.valido) << c.numero;
}

// A message appears only when both conditions hold: it was asked for with true, and the number is
// invalid. The first three calls therefore leave the list empty. The two invalid calls with true
// give messages 100 and 101, both of type 48. The too-short "123" still gets the CPF message, and
// the two texts differ by a trailing period, which the exact comparisons pin down.
TEST(ValidaDocumento, MensagemSoQuandoPedidaEInvalido) {
    CapturaMensagens capturadas;
    EXPECT_TRUE(ValidaCNPJ("11444777000161", true));
    EXPECT_TRUE(ValidaCPF("11144477735", true));
    EXPECT_FALSE(ValidaCNPJ("11444777000162", false));
    EXPECT_TRUE(capturadas.mensagens.empty());
    EXPECT_FALSE(ValidaCNPJ("11444777000162", true));
    EXPECT_FALSE(ValidaCPF("123", true));
    ASSERT_EQ(capturadas.mensagens.size(), 2u);
    EXPECT_EQ(capturadas.mensagens[0].numero, 100);
    EXPECT_EQ(capturadas.mensagens[0].texto, QString::fromUtf8("CNPJ inválido"));
    EXPECT_EQ(capturadas.mensagens[0].tipo, 48);
    EXPECT_EQ(capturadas.mensagens[1].numero, 101);
    EXPECT_EQ(capturadas.mensagens[1].texto, QString::fromUtf8("CPF inválido."));
    EXPECT_EQ(capturadas.mensagens[1].tipo, 48);
}

// With operation "I" each non-empty document must be valid, and empty ones pass. LISTA_NULOS is
// seeded with "VELHO": a successful check rebuilds the list so "VELHO" disappears, and a failed
// one leaves it as it was. No messages are captured even for invalid numbers, so this check
// validates silently.
TEST(EmpresaPodeGravar, DocumentosEListas) {
    CapturaMensagens capturadas;
    const struct {
        const char* cpf;
        const char* cnpj;
        bool resultado;
    } casos[] = {
        {"", "", true},
        {"111.444.777-35", "", true},
        {"", "11.444.777/0001-61", true},
        {"111.444.777-36", "11444777000161", false}, // the CPF is tested first
        {"11144477735", "11444777000162", false},
    };
    for (const auto& c : casos) {
        TEmpresaCTR empresa;
        empresa.CPF = c.cpf;
        empresa.CNPJ = c.cnpj;
        empresa.LISTA_NULOS << "VELHO";
        EXPECT_EQ(empresa.PodeGravar("I"), c.resultado) << c.cpf << " " << c.cnpj;
        EXPECT_EQ(empresa.LISTA_NULOS.contains("VELHO"), !c.resultado) << c.cpf << " " << c.cnpj;
    }
    EXPECT_TRUE(capturadas.mensagens.empty());

    // With operation "A" a successful check trims RAZAOSOCIAL and CPF but not TELEFONE. It then
    // sets both column lists in a fixed order. CIDADE, RAZAOSOCIAL, TELEFONE and CPF appear in
    // neither list.
    TEmpresaCTR empresa;
    empresa.RAZAOSOCIAL = QString::fromUtf8("  Razão  ");
    empresa.CIDADE = " Curitiba";
    empresa.TELEFONE = " 4133334444 ";
    empresa.CPF = " 11144477735 ";
    ASSERT_TRUE(empresa.PodeGravar("A"));
    EXPECT_EQ(empresa.RAZAOSOCIAL, QString::fromUtf8("Razão"));
    EXPECT_EQ(empresa.CPF, "11144477735");
    EXPECT_EQ(empresa.TELEFONE, " 4133334444 "); // not trimmed
    EXPECT_EQ(empresa.LISTA_NULOS.join(','), "COMPLEMENTO,CNPJ");
    EXPECT_EQ(empresa.LISTA_NAO_NULOS.join(','),
              "ID_EMPRESA,FANTASIA,ENDERECO,NUMEROPREDIO,BAIRRO,CEP,ESTADO");

    // Operation "E" skips both validation and trimming: the invalid CPF "123" still passes, and
    // the spaces around RAZAOSOCIAL remain.
    TEmpresaCTR exclusao;
    exclusao.CPF = "123";
    exclusao.RAZAOSOCIAL = " x ";
    EXPECT_TRUE(exclusao.PodeGravar("E"));
    EXPECT_EQ(exclusao.RAZAOSOCIAL, " x ");
}

// Each name lies under the program folder's TEMP/, ends in the given extension and differs from
// the last one. Asking for a name does not create the file.
TEST(ArquivosTemporarios, NomesNaPastaTEMP) {
    PastaProgramaTeste pasta;
    const QString a = RetornaArquivoTemporario(".JPG");
    const QString b = RetornaArquivoTemporario(".JPG");
    EXPECT_TRUE(a.startsWith(pasta.Pasta() + "TEMP/")) << a.toStdString();
    EXPECT_TRUE(a.endsWith(".JPG"));
    EXPECT_NE(a, b);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QDir(pasta.Caminho("TEMP")).isEmpty());

    // The 50% alpha fill checks that transparency survives the copy. The comparison converts to
    // ARGB32 first because the destination's format is not pinned. TEMP being empty afterwards
    // shows that any file made for the copy is removed.
    QImage origem(30, 20, QImage::Format_ARGB32);
    origem.fill(Qt::transparent);
    QPainter(&origem).fillRect(5, 5, 10, 10, QColor(200, 30, 40, 128));
    QImage destino;
    CopiaImagem(destino, &origem);
    EXPECT_EQ(destino.convertToFormat(QImage::Format_ARGB32), origem); // lossless, transparency kept
    EXPECT_TRUE(QDir(pasta.Caminho("TEMP")).isEmpty());
    CopiaImagem(destino, nullptr); // no source: unchanged
    EXPECT_FALSE(destino.isNull());
    const QImage vazia;
    CopiaImagem(destino, &vazia);
    EXPECT_TRUE(destino.isNull());
}

// A plain file named TEMP takes the place of the folder. No temporary name can be formed, so the
// empty string comes back, and CopiaImagem then leaves the 1x1 red destination as it was.
TEST(ArquivosTemporarios, SemPastaTEMPNadaECopiado) {
    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("TEMP", "a file where the folder should be");
    EXPECT_EQ(RetornaArquivoTemporario(".JPG"), "");
    QImage origem(4, 4, QImage::Format_RGB32);
    origem.fill(Qt::green);
    QImage destino(1, 1, QImage::Format_RGB32);
    destino.fill(Qt::red);
    CopiaImagem(destino, &origem);
    EXPECT_EQ(destino.size(), QSize(1, 1));
}

class EmpresaBanco : public ::testing::Test {
protected:
    void SetUp() override { banco.ConectaComoQuiosque(); }
    // Reads the column of company 1 as text, turns it back into bytes with toLatin1 and decodes
    // those bytes as an image. A NULL column yields a null QImage.
    QImage LogoDoBanco(const char* coluna) const {
        return QImage::fromData(
            banco.Valor(QStringLiteral("SELECT %1 FROM EMPRESA WHERE ID_EMPRESA = 1").arg(coluna))
                .toLatin1());
    }
    BancoTeste banco;
};

// GetInstance returns one shared object: the second call gets the same pointer, and NomeSistema
// keeps the first name. Both logo images exist from creation but stay empty until GetInfoEmpresa
// fills them.
TEST_F(EmpresaBanco, InfoEmpresaCarregaAEmpresa1) {
    TInfoEmpresa* info = TInfoEmpresa::GetInstance("KORVA QIR");
    EXPECT_EQ(TInfoEmpresa::GetInstance("OUTRO"), info);
    EXPECT_EQ(TInfoEmpresa::NomeSistema, "KORVA QIR");
    ASSERT_NE(TInfoEmpresa::Logotipo, nullptr);
    ASSERT_NE(TInfoEmpresa::LogoRel, nullptr);
    EXPECT_TRUE(TInfoEmpresa::Logotipo->isNull());

    // GetInfoEmpresa copies every column into static fields, with the CNPJ bare and the CPF empty.
    // It decodes both logos to match what is stored, and it leaves nothing in TEMP.
    info->GetInfoEmpresa();
    EXPECT_EQ(TInfoEmpresa::Fantasia, "KORVA Atendimento");
    EXPECT_EQ(TInfoEmpresa::RazaoSocial, QString::fromUtf8("KORVA Serviços de Atendimento Ltda"));
    EXPECT_EQ(TInfoEmpresa::Endereco, QString::fromUtf8("Rua São João"));
    EXPECT_EQ(TInfoEmpresa::NumeroPredio, "1500");
    EXPECT_EQ(TInfoEmpresa::Bairro, QString::fromUtf8("Jardim Botânico"));
    EXPECT_EQ(TInfoEmpresa::CEP, "80210000");
    EXPECT_EQ(TInfoEmpresa::Telefone, "4133334444");
    EXPECT_EQ(TInfoEmpresa::CNPJ, "11444777000161");
    EXPECT_EQ(TInfoEmpresa::CPF, "");
    const QImage logotipo = LogoDoBanco("LOGOTIPO");
    ASSERT_FALSE(logotipo.isNull());
    EXPECT_EQ(*TInfoEmpresa::Logotipo, logotipo);
    EXPECT_EQ(*TInfoEmpresa::LogoRel, LogoDoBanco("LOGOREL"));
    EXPECT_NE(*TInfoEmpresa::Logotipo, *TInfoEmpresa::LogoRel);
    EXPECT_TRUE(QDir(banco.pasta.Caminho("TEMP")).isEmpty());

    // Loaded again: a company without report logo has none.
    banco.Executa("UPDATE EMPRESA SET LOGOREL = NULL, FANTASIA = 'Outra'");
    // Reloading after the update replaces Fantasia and turns the NULL report logo into an empty
    // image. Logotipo matches the stored image as before, because its column was not changed.
    info->GetInfoEmpresa();
    EXPECT_EQ(TInfoEmpresa::Fantasia, "Outra");
    EXPECT_TRUE(TInfoEmpresa::LogoRel->isNull());
    EXPECT_EQ(*TInfoEmpresa::Logotipo, logotipo);
}

TEST_F(EmpresaBanco, CadastroEGravacaoDaImagem) {
    CapturaMensagens capturadas;
    // EmpresaJaCadastrada is true while a row exists (false after the final delete). A non-numeric
    // id still yields an object, with empty fields.
    EXPECT_TRUE(TEmpresaCTR::EmpresaJaCadastrada());
    EXPECT_EQ(TEmpresaCTR::CarregaObjeto("1a", "", "")->FANTASIA, "");
    // GEN_ID with step 0 reads the generator without advancing it, so the new record takes the
    // next value. For example, a generator at 5 gives ID_EMPRESA 6.
    EXPECT_EQ(TEmpresaCTR::NovoRegistro()->ID_EMPRESA,
              banco.Valor("SELECT GEN_ID(GEN_ID_EMPRESA, 0) FROM RDB$DATABASE").toInt() + 1);

    // A new logo with transparency is written with the row and comes back unchanged.
    auto empresa = TEmpresaCTR::CarregaObjeto("1", "", "");
    QImage logo(50, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter(&logo).fillRect(0, 0, 25, 20, QColor(0, 75, 139));
    empresa->LOGOTIPO = logo;
    empresa->COMPLEMENTO = "Sala'1";
    // The direct update must succeed without any message. The logo read from the row and the logo
    // loaded again both equal the drawn one after conversion to ARGB32, so the transparent half
    // survives the round trip. The CNPJ is left as it was.
    ASSERT_TRUE(TModel::UpdateDireto(*empresa, true, true));
    EXPECT_TRUE(capturadas.mensagens.empty());
    EXPECT_EQ(LogoDoBanco("LOGOTIPO").convertToFormat(QImage::Format_ARGB32), logo);
    const auto relida = TEmpresaCTR::CarregaObjeto("1", "", "");
    EXPECT_EQ(relida->LOGOTIPO.convertToFormat(QImage::Format_ARGB32), logo);
    EXPECT_EQ(relida->COMPLEMENTO, "Sala'");
    EXPECT_EQ(relida->CNPJ, "11444777000161");

    banco.Executa("DELETE FROM EMPRESA");
    EXPECT_FALSE(TEmpresaCTR::EmpresaJaCadastrada());
}

} // namespace
