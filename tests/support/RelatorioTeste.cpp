/*
 * Helpers for report tests. Fr3 wraps page content in a minimal template, Grava writes it into the
 * fixture's folder, and Carrega loads it into the engine. SetUp and TearDown route report warnings
 * into avisos for one test only.
 */
#include "support/RelatorioTeste.h"

QString PapelDoTicket() {
    return QStringLiteral(
        R"(PaperWidth="80" PaperHeight="65" LeftMargin="3" RightMargin="5" TopMargin="5" BottomMargin="3")");
}

QByteArray Fr3(const QString& conteudo, const QString& atributosRelatorio, const QString& atributosPagina) {
    // %1 takes the report attributes, %2 the page attributes and %3 the content. The content
    // therefore starts on the fourth line of the XML.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TfrxReport Version=\"1.0\" %1>\n"
                          "  <TfrxReportPage Name=\"Page1\" %2>\n"
                          "%3\n"
                          "  </TfrxReportPage>\n"
                          "</TfrxReport>\n")
        .arg(atributosRelatorio, atributosPagina, conteudo)
        .toUtf8();
}

void EsperaCaixa(const QRectF& real, const QRectF& esperada, const char* nome) {
    SCOPED_TRACE(nome);
    // ASSERT ends the check here, so no coordinates of a null box are compared.
    ASSERT_FALSE(real.isNull());
    // Each edge is allowed 1e-6 of difference, which absorbs floating-point rounding only.
    EXPECT_NEAR(real.x(), esperada.x(), 1e-6);
    EXPECT_NEAR(real.y(), esperada.y(), 1e-6);
    EXPECT_NEAR(real.width(), esperada.width(), 1e-6);
    EXPECT_NEAR(real.height(), esperada.height(), 1e-6);
}

void Relatorio::SetUp() {
    DefineAvisoRelatorio([this](const QString& texto) { avisos << texto; });
}

void Relatorio::TearDown() {
    DefineAvisoRelatorio({});
}

QString Relatorio::Grava(const QByteArray& xml, const QString& nome) {
    pasta.EscreveArquivo(nome, xml);
    return pasta.Caminho(nome);
}

void Relatorio::Carrega(const QByteArray& xml) {
    relatorio.CarregaDoArquivo(Grava(xml));
}
