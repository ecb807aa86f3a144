/*
 * Tests the reader of .fr3 report templates. A parameter table checks how one memo's text, box,
 * font, colour, alignment and wrapping are read from its attributes. Unsupported object kinds are
 * dropped with a warning naming file, line, class and object name. A malformed template throws
 * ERelatorioInvalido naming file, line and reason while the earlier template stays loaded. A tiny
 * page still renders to a non-empty image, and a missing file throws EInOutError. The Relatorio
 * fixture supplies relatorio, avisos and the template helpers used unqualified here.
 */
#include "platform/report/Relatorio.h"
#include "support/RelatorioTeste.h"

#include <gtest/gtest.h>

namespace {

// --- Reading the template ------------------------------------------------------------------

struct CasoMemo {
    // Each case splices atributos into one memo tag. The fields after caixa default to the values
    // the reader is expected to give an absent attribute: 10 points, regular, black, left, top,
    // wrapping on. A case therefore lists only what it changes.
    const char* nome;
    const char* atributos;
    QString texto;
    QRectF caixa;
    double pontos = 10;
    int estilo = 0;
    QColor cor = Qt::black;
    AlinhamentoH h = AlinhamentoH::Esquerda;
    AlinhamentoV v = AlinhamentoV::Topo;
    bool quebra = true;
};

// gtest calls this to print a parameter, so failures show the case name instead of the struct's
// raw bytes.
void PrintTo(const CasoMemo& caso, std::ostream* os) {
    *os << caso.nome;
}

// Mixing the Relatorio fixture with WithParamInterface gives each parameterised test the fixture's
// report, warning list and helpers.
class LeituraDoMemo : public Relatorio, public ::testing::WithParamInterface<CasoMemo> {};

TEST_P(LeituraDoMemo, LeAtributosDoObjetoDeTexto) {
    const CasoMemo& caso = GetParam();
    // The memo is placed inside a master data band of height 100, so it is read as a band's child
    // like a real template's objects.
    Carrega(Fr3(QStringLiteral("<TfrxMasterData Name=\"Dados\" Height=\"100\">"
                               "<TfrxMemoView Name=\"m\" %1/></TfrxMasterData>")
                    .arg(QString::fromUtf8(caso.atributos))));
    const TfrxMemoView* memo = relatorio.FindMemo(QStringLiteral("m"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), caso.texto);
    EsperaCaixa(memo->Caixa, caso.caixa, caso.nome);
    EXPECT_EQ(memo->Fonte.nome, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(memo->Fonte.pontos, caso.pontos);
    EXPECT_EQ(memo->Fonte.estilo, caso.estilo);
    EXPECT_EQ(memo->Fonte.cor, caso.cor);
    EXPECT_EQ(memo->HAlign, caso.h);
    EXPECT_EQ(memo->VAlign, caso.v);
    EXPECT_EQ(memo->WordWrap, caso.quebra);
    // A supported memo must read without any warning; any that appear are joined into the failure
    // message.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
}

// The cases accept both a decimal comma and a point. Memo.UTF8W takes character references.
// Memo.UTF8 references are UTF-8 bytes, so the two bytes 195 and 163 become one ã. Memo.Text keeps
// its CR LF. A Font.Height of -16 pixels is read as 16 × 72 / 96 = 12 points. A style set of
// italic and underline gives 2 + 4 = 6. A numeric colour is in blue-green-red order, so 255 is
// red. Alignments are read by name. The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Fr3, LeituraDoMemo,
    ::testing::Values(
        CasoMemo{
            "padroes_do_motor", R"(Left="1" Top="2" Width="30" Height="4" Text="x")", "x", {1, 2, 30, 4}},
        CasoMemo{"decimais_com_virgula",
                 R"(Left="10,5" Top="2.25" Width="100,75" Height="18,9" Text="")",
                 "",
                 {10.5, 2.25, 100.75, 18.9}},
        CasoMemo{
            "utf8w_com_referencias",
            R"(Left="0" Top="0" Width="1" Height="1" Memo.UTF8W="Jo&#227;o &#x00E0; &amp; &lt;b&gt;&#13;&#10;Pra&#231;a")",
            QStringLiteral("João à & <b>\r\nPraça"),
            {0, 0, 1, 1}},
        CasoMemo{"utf8_em_bytes",
                 R"(Width="1" Height="1" Memo.UTF8="S&#195;&#163;o Jos&#195;&#169;")",
                 QStringLiteral("São José"),
                 {0, 0, 1, 1}},
        CasoMemo{"memo_text_em_linhas",
                 R"(Width="1" Height="1" Memo.Text="Linha 1&#13;&#10;Linha 2")",
                 "Linha 1\r\nLinha 2",
                 {0, 0, 1, 1}},
        CasoMemo{"altura_da_fonte_em_pixels",
                 R"(Width="1" Height="1" Font.Name="Arial" Font.Height="-16")",
                 "",
                 {0, 0, 1, 1},
                 12},
        CasoMemo{"tamanho_em_pontos_negrito",
                 R"(Width="1" Height="1" Font.Size="40" Font.Style="1")",
                 "",
                 {0, 0, 1, 1},
                 40,
                 1},
        CasoMemo{"estilos_por_nome_cor_bgr",
                 R"(Width="1" Height="1" Font.Style="[fsItalic, fsUnderline]" Font.Color="255")",
                 "",
                 {0, 0, 1, 1},
                 10,
                 6,
                 QColor(255, 0, 0)},
        CasoMemo{
            "cor_por_nome_alinhamentos",
            R"(Width="1" Height="1" Font.Color="clBlue" HAlign="haRight" VAlign="vaCenter" WordWrap="False")",
            "",
            {0, 0, 1, 1},
            10,
            0,
            QColor(0, 0, 255),
            AlinhamentoH::Direita,
            AlinhamentoV::Centro,
            false},
        CasoMemo{
            "centro_justificado_base",
            R"(Width="1" Height="1" Font.Color="-16777208" Font.Style="8" HAlign="haBlock" VAlign="vaBottom")",
            "",
            {0, 0, 1, 1},
            10,
            8,
            Qt::black,
            AlinhamentoH::Justificado,
            AlinhamentoV::Base},
        CasoMemo{"centro",
                 R"(Width="1" Height="1" HAlign="haCenter")",
                 "",
                 {0, 0, 1, 1},
                 10,
                 0,
                 Qt::black,
                 AlinhamentoH::Centro}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(Relatorio, TiposDesconhecidosSaoIgnoradosComAviso) {
    const QString arquivo = Grava(QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxDataPage Name="Data" Width="1000" Height="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="65">
    <TfrxMasterData Name="Dados" Height="50">
      <TfrxBarCodeView Name="Codigo" Left="0" Top="0" Width="10" Height="10"/>
      <TfrxMemoView Name="mm_Senha" Left="0" Top="10" Width="10" Height="10" Text="1"/>
    </TfrxMasterData>
    <TfrxRichView Name="Rico" Left="0" Top="0" Width="10" Height="10"><Extra/></TfrxRichView>
    <TfrxLineView Name="Linha" Left="0" Top="30" Width="100" Height="0"/>
  </TfrxReportPage>
  <TfrxDialogPage Name="Dialogo"><TfrxButtonControl Name="Ok"/></TfrxDialogPage>
</TfrxReport>
)"));
    relatorio.CarregaDoArquivo(arquivo);
    // Exactly three warnings: the rich view's child and the dialog page's button add none of their
    // own, since their parents are skipped with everything inside.
    ASSERT_EQ(avisos.size(), 3) << avisos.join('\n').toStdString();
    const struct {
        int linha;
        const char* classe;
        const char* nome;
    } esperados[] = {
        {6, "TfrxBarCodeView", "Codigo"}, {9, "TfrxRichView", "Rico"}, {12, "TfrxDialogPage", "Dialogo"}};
    for (int i = 0; i < 3; ++i) {
        const QString& aviso = avisos[i];
        EXPECT_TRUE(aviso.contains(arquivo)) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("linha %1").arg(esperados[i].linha)))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(esperados[i].classe)) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(esperados[i].nome)) << aviso.toStdString();
    }
    // A dropped object cannot be found by name, so code filling it by name gets null.
    EXPECT_EQ(relatorio.FindObject("Codigo"), nullptr);
    EXPECT_EQ(relatorio.FindObject("Rico"), nullptr);
    ASSERT_NE(relatorio.FindObject("Linha"), nullptr);
    // Dropping the barcode from the data band leaves its memo sibling in place and printable.
    ASSERT_TRUE(relatorio.PrepareReport());
    EXPECT_EQ(relatorio.TextoPreparado("mm_Senha"), "1");
}

struct CasoInvalido {
    // nome names the test; conteudo is the whole file written to disk; linha is the line the
    // message must cite; motivo is a fragment the message must contain.
    const char* nome;
    QByteArray conteudo;
    int linha;
    const char* motivo;
};

void PrintTo(const CasoInvalido& caso, std::ostream* os) {
    *os << caso.nome;
}

class ModeloInvalido : public Relatorio, public ::testing::WithParamInterface<CasoInvalido> {};

TEST_P(ModeloInvalido, FalhaNomeandoArquivoELinhaEMantemOProjetoAnterior) {
    // A valid template with an object named "anterior" is loaded first, so the test can tell
    // whether the failed load replaced it.
    Carrega(Fr3(QStringLiteral(R"(<TfrxMemoView Name="anterior" Width="1" Height="1"/>)")));
    const QString arquivo = Grava(GetParam().conteudo, QStringLiteral("invalido.fr3"));
    // Reaching FAIL means the load returned normally instead of throwing.
    try {
        relatorio.CarregaDoArquivo(arquivo);
        FAIL() << "no ERelatorioInvalido";
    } catch (const ERelatorioInvalido& e) {
        EXPECT_TRUE(e.Message().contains(arquivo)) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("linha %1").arg(GetParam().linha))) << e.what();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().motivo))) << e.what();
    }
    // The earlier object is still found, so a failed load leaves the previous project whole.
    EXPECT_NE(relatorio.FindObject(QStringLiteral("anterior")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Fr3, ModeloInvalido,
    ::testing::Values(
        CasoInvalido{
            "marca_sem_fechamento",
            Fr3("<TfrxReportTitle Name=\"T\" Height=\"10\">\n<TfrxMemoView Name=\"a\">\n</TfrxReportTitle>"),
            6, "marca de abertura e de fechamento não correspondem"},
        CasoInvalido{"lixo_depois_do_relatorio", Fr3(QString()) + "<outro/>\n", 7,
                     "conteúdo a mais depois do fim do documento"},
        CasoInvalido{"sem_pagina", "<TfrxReport>\n  <TfrxDataPage Name=\"Data\"/>\n</TfrxReport>\n", 4,
                     "não tem página de relatório (TfrxReportPage)"},
        CasoInvalido{"raiz_errada", "<?xml version=\"1.0\"?>\n<Relatorio/>\n", 2, "<Relatorio>"},
        CasoInvalido{"numero_invalido", Fr3("<TfrxMemoView Name=\"a\" Left=\"1x\"/>"), 4, "\"1x\" em Left"},
        CasoInvalido{"alinhamento_invalido", Fr3("<TfrxMemoView Name=\"a\" HAlign=\"haMeio\"/>"), 4,
                     "haMeio"},
        CasoInvalido{"vazio", "", 1, "fim do documento antes do esperado"},
        // Numbers the engine cannot hold are the template's fault, never undefined behaviour.
        CasoInvalido{"copias_demais", Fr3(QString(), "PrintOptions.Copies=\"1e10\""), 2,
                     "número fora do intervalo \"1e10\" em PrintOptions.Copies"},
        CasoInvalido{"largura_nan", Fr3(QString(), QString(), "PaperWidth=\"nan\" PaperHeight=\"65\""), 3,
                     "número inválido \"nan\" em PaperWidth"},
        CasoInvalido{"altura_infinita", Fr3(QString(), QString(), "PaperWidth=\"80\" PaperHeight=\"inf\""), 3,
                     "número inválido \"inf\" em PaperHeight"},
        CasoInvalido{"papel_de_um_quilometro", Fr3(QString(), QString(), "PaperWidth=\"1e6\""), 3,
                     "número fora do intervalo \"1e6\" em PaperWidth"},
        // A page under a centimetre is refused, naming the attribute, before anything draws it.
        CasoInvalido{"papel_de_um_milimetro",
                     Fr3(QString(), QString(), "PaperWidth=\"01\" PaperHeight=\"100\""), 3,
                     "número fora do intervalo \"01\" em PaperWidth (de 10 a 5000)"},
        CasoInvalido{"papel_baixo_demais", Fr3(QString(), QString(), "PaperWidth=\"80\" PaperHeight=\"9.9\""),
                     3, "número fora do intervalo \"9.9\" em PaperHeight"},
        CasoInvalido{"posicao_gigante", Fr3("<TfrxMemoView Name=\"a\" Top=\"-1e300\"/>"), 4,
                     "número fora do intervalo \"-1e300\" em Top"},
        CasoInvalido{"fonte_gigante", Fr3("<TfrxMemoView Name=\"a\" Font.Size=\"50000\"/>"), 4,
                     "tamanho de fonte inválido"},
        CasoInvalido{"estilo_de_preenchimento", Fr3("<TfrxMemoView Name=\"a\" Fill.Style=\"bsNada\"/>"), 4,
                     "valor inválido \"bsNada\" em Fill.Style"},
        // A Windows-1252 byte before a real fault: the fault is reported where it is.
        CasoInvalido{"latin1_e_marca_sem_fechamento",
                     Fr3("<TfrxReportTitle Name=\"T\" Height=\"10\">\n<TfrxMemoView Name=\"@\">\n"
                         "</TfrxReportTitle>")
                         .replace("@", "Padr\xE3o"),
                     6, "marca de abertura e de fechamento não correspondem"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The smallest page drawn at the coarsest resolutions is at least one pixel each way.
TEST_F(Relatorio, MenorPaginaViraImagemDeAoMenosUmPixel) {
    // A 10 mm square page with zero margins is the smallest the reader accepts, per the 10 to 5000
    // range above.
    Carrega(Fr3(
        QString(), QString(),
        QStringLiteral(
            R"(PaperWidth="10" PaperHeight="10" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0")")));
    // At 0.5 dpi the 10 mm page is 10 / 25.4 × 0.5 ≈ 0.2 pixels, so the size must round up to one
    // pixel rather than down to an empty image.
    for (const double dpi : {0.5, 1.0, 4.0}) {
        const QImage imagem = relatorio.Imagem(dpi);
        EXPECT_GE(imagem.width(), 1) << dpi;
        EXPECT_GE(imagem.height(), 1) << dpi;
    }
    // At 25.4 dpi one pixel is one millimetre, so the 10 mm page is exactly 10 by 10.
    EXPECT_EQ(relatorio.Imagem(25.4).size(), QSize(10, 10));
}

TEST_F(Relatorio, ArquivoAusenteDaErroDeEntradaESaida) {
    // Nothing is written at this path in the test folder, so the load meets a missing file.
    const QString arquivo = pasta.Caminho(QStringLiteral("SENHA.FR3"));
    try {
        relatorio.CarregaDoArquivo(arquivo);
        FAIL() << "no EInOutError";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(arquivo)) << e.what();
    }
}

} // namespace
