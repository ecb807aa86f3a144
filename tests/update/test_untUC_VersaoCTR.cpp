#include "data/firebird/Anexo.h"
#include "data/untFactorySQL.h"
#include "support/BancoTeste.h"
#include "support/CapturaMensagens.h"
#include "tools/AdminBanco.h"
#include "update/untUC_VersaoCTR.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray BytesAleatorios(qsizetype tamanho) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), tamanho / 4);
    return bytes;
}

// A version row with an archive of realistic size, written by the statement generator (insert,
// update, delete), loaded back through the entity and read byte by byte from the table.
TEST(VersaoBanco, GravaCarregaEExcluiComArquivoGrande) {
    BancoTeste banco;
    banco.ConectaComoQuiosque();
    CapturaMensagens mensagens;
    TAnexo anexo(TAdminBanco::ParametrosDoLocal(banco.CaminhoBanco()));
    const auto arquivoGravado = [&](int id) {
        TDataSet dados = anexo.Consulta("SELECT ARQUIVO FROM UC_VERSAO WHERE ID_VERSAO = ?", {id});
        return dados.IsEmpty() ? QByteArray("nenhuma linha") : dados.Fields(0).AsBytes();
    };

    TUC_VersaoCTR versao;
    versao.ID_VERSAO = 77;
    versao.UC_IDMODULO = 1;
    versao.VERSAO = "9.0.0.0";
    const QByteArray zip = BytesAleatorios(3 * 1024 * 1024);
    versao.ARQUIVO = QString::fromLatin1(zip);
    QString script;
    TFactorySQL::InicializaScript();
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(versao, script));
    ASSERT_TRUE(TFactorySQL::GravaScriptNoBanco());
    EXPECT_EQ(arquivoGravado(77), zip);

    // Both key columns are compared with the same code, so a row is loaded by its condition.
    TUC_VersaoCTR carregada;
    TFactorySQL::ConsultarObjeto(carregada, "", "", "", "ID_VERSAO = 77");
    EXPECT_EQ(carregada.VERSAO, "9.0.0.0");
    EXPECT_EQ(carregada.UC_IDMODULO, 1);
    EXPECT_EQ(carregada.ARQUIVO.toLatin1(), zip);

    const QByteArray outro = BytesAleatorios(200 * 1024);
    versao.ARQUIVO = QString::fromLatin1(outro);
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(versao, script));
    ASSERT_TRUE(TFactorySQL::GravaScriptNoBanco());
    EXPECT_EQ(arquivoGravado(77), outro);

    ASSERT_TRUE(TFactorySQL::GeraScriptExcluir(versao, script, QString()));
    ASSERT_TRUE(TFactorySQL::GravaScriptNoBanco());
    EXPECT_EQ(arquivoGravado(77), "nenhuma linha");
    EXPECT_TRUE(mensagens.mensagens.empty()) << mensagens.mensagens[0].texto.toStdString();
}

} // namespace
