#include "data/LiteraisBinarios.h"
#include "data/firebird/Anexo.h"
#include "data/untFactorySQL.h"
#include "environment/untEmpresaCTR.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "tools/AdminBanco.h"

#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

TEST(LiteraisBinarios, SoOsLongosViramParametros) {
    const QByteArray grande(2000, '\x27'); // quote bytes, to be sure nothing is read as text
    const QByteArray outro = QByteArray(1500, 'a') + QByteArray(1, '\0');
    const struct {
        QString sql;
        QString esperado;
        QVariantList parametros;
    } casos[] = {
        {"UPDATE T SET A = X'504B' WHERE K = '1'", "UPDATE T SET A = X'504B' WHERE K = '1'", {}},
        {"INSERT INTO T(A,B,C) VALUES ('1',X'" + Hex(grande) + "',x'" + Hex(outro) + "')",
         "INSERT INTO T(A,B,C) VALUES ('1',?,?)",
         {grande, outro}},
        // Inside a quoted text, a quoted name or a comment a literal is only text.
        {"UPDATE T SET A = 'X''" + Hex(grande) + "''' /* X'" + Hex(grande) + "' */",
         "UPDATE T SET A = 'X''" + Hex(grande) + "''' /* X'" + Hex(grande) + "' */",
         {}},
        {"UPDATE \"MAX'" + Hex(grande) + "\" SET A = X'" + Hex(grande) + "'",
         "UPDATE \"MAX'" + Hex(grande) + "\" SET A = ?",
         {grande}},
        // Part of a name, or not hexadecimal: not a binary literal.
        {"UPDATE T SET AX'" + Hex(grande) + "'", "UPDATE T SET AX'" + Hex(grande) + "'", {}},
        {"UPDATE T SET A = X'" + Hex(grande) + "Z'", "UPDATE T SET A = X'" + Hex(grande) + "Z'", {}},
        {"UPDATE T SET A = X'", "UPDATE T SET A = X'", {}},
    };
    for (const auto& c : casos) {
        const TComandoParametrizado r = SeparaLiteraisBinarios(c.sql);
        EXPECT_EQ(r.sql, c.esperado) << c.sql.left(60).toStdString();
        EXPECT_EQ(r.parametros, c.parametros) << c.sql.left(60).toStdString();
    }
}

// A picture of several hundred KB goes through the statement generator and the pending script
// like any other value, and comes back unchanged.
TEST(LiteraisBinarios, ImagemGrandePeloGeradorDeComandos) {
    BancoTeste banco;
    banco.ConectaComoQuiosque();
    CapturaMensagens mensagens;
    QImage ruido(400, 400, QImage::Format_RGB32);
    auto* aleatorio = QRandomGenerator::global();
    for (int y = 0; y < ruido.height(); ++y)
        for (int x = 0; x < ruido.width(); ++x)
            ruido.setPixel(x, y, aleatorio->generate());
    TEmpresaCTR empresa;
    TFactorySQL::ConsultarObjeto(empresa, "1", "", "", "");
    empresa.LOGOTIPO = ruido;
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(empresa, script));
    ASSERT_GT(script.size(), 400 * 400 * 3 * 2); // the literal is far over the engine's limit
    EXPECT_TRUE(TFactorySQL::GravaScriptNoBanco());
    EXPECT_TRUE(mensagens.mensagens.empty()) << mensagens.mensagens[0].texto.toStdString();

    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
    const QByteArray gravado =
        anexo.Consulta("SELECT LOGOTIPO FROM EMPRESA WHERE ID_EMPRESA = 1").Fields(0).AsBytes();
    EXPECT_EQ(QImage::fromData(gravado).convertToFormat(QImage::Format_RGB32), ruido);
}

} // namespace
