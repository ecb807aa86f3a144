#include "platform/DataHora.h"
#include "platform/Mascara.h"
#include "platform/report/Relatorio.h"
#include "support/Suporte.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

const QString kPapelDoTicket = QStringLiteral(
    R"(PaperWidth="80" PaperHeight="65" LeftMargin="3" RightMargin="5" TopMargin="5" BottomMargin="3")");

// A template whose report page holds `conteudo` from line 4 on.
QByteArray Fr3(const QString& conteudo, const QString& atributosRelatorio = QString(),
               const QString& atributosPagina = kPapelDoTicket) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TfrxReport Version=\"1.0\" %1>\n"
                          "  <TfrxReportPage Name=\"Page1\" %2>\n"
                          "%3\n"
                          "  </TfrxReportPage>\n"
                          "</TfrxReport>\n")
        .arg(atributosRelatorio, atributosPagina, conteudo)
        .toUtf8();
}

QString ModeloPadrao() {
    return PastaFontes() + QStringLiteral("/templates/SENHA.FR3");
}

// The demo office's ticket, as the kiosk fills it.
std::map<QString, QString> TextosDoTicket() {
    return {
        {QStringLiteral("mm_NomeEmpresa"), QStringLiteral("KORVA Atendimento Ltda")},
        {QStringLiteral("mm_CNPJ_CPF"),
         QStringLiteral("CNPJ: ") +
             FormatMaskText(QStringLiteral("99\\.999\\.999\\/9999-99;0; "), "11444777000161")},
        {QStringLiteral("mm_Telefone"),
         FormatMaskText(QStringLiteral("\\(99\\) 9999\\-9999;0; "), "4133334444")},
        {QStringLiteral("mm_Endereco"), QStringLiteral("Rua das Flores, 123")},
        {QStringLiteral("mm_Bairro"), QStringLiteral("Centro")},
        {QStringLiteral("mm_CEP"), FormatMaskText(QStringLiteral("99999\\-999;0; "), "80000000")},
        {QStringLiteral("mm_Sigla"), QStringLiteral("AB")},
        {QStringLiteral("mm_Senha"), QStringLiteral("17")},
        {QStringLiteral("mm_Preferencial"), QStringLiteral("PREFERENCIAL")},
        {QStringLiteral("mm_Data"), QStringLiteral("13/12/2026")},
        {QStringLiteral("mm_Hora"), QStringLiteral("08:45:12")},
    };
}

void Preenche(TfrxReport& relatorio, const std::map<QString, QString>& textos) {
    for (const auto& [nome, texto] : textos) {
        TfrxMemoView* memo = relatorio.FindMemo(nome);
        ASSERT_NE(memo, nullptr) << nome.toStdString();
        memo->SetText(texto);
    }
}

QString Executa(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(20000) || processo.exitCode() != 0)
        return QString();
    return QString::fromUtf8(processo.readAllStandardOutput());
}

QString TextoDoPdf(const QString& arquivo) {
    return Executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
}

void EsperaTextos(const QString& texto, const std::map<QString, QString>& textos) {
    for (const auto& [nome, esperado] : textos) {
        if (!esperado.trimmed().isEmpty()) {
            EXPECT_TRUE(texto.contains(esperado.trimmed())) << nome.toStdString() << " ausente em:\n"
                                                            << texto.toStdString();
        }
    }
}

void EsperaCaixa(const QRectF& real, const QRectF& esperada, const char* nome) {
    SCOPED_TRACE(nome);
    ASSERT_FALSE(real.isNull());
    EXPECT_NEAR(real.x(), esperada.x(), 1e-6);
    EXPECT_NEAR(real.y(), esperada.y(), 1e-6);
    EXPECT_NEAR(real.width(), esperada.width(), 1e-6);
    EXPECT_NEAR(real.height(), esperada.height(), 1e-6);
}

class Relatorio : public ::testing::Test {
protected:
    void SetUp() override {
        DefineAvisoRelatorio([this](const QString& texto) { avisos << texto; });
    }
    void TearDown() override { DefineAvisoRelatorio({}); }

    QString Grava(const QByteArray& xml, const QString& nome = QStringLiteral("modelo.fr3")) {
        pasta.EscreveArquivo(nome, xml);
        return pasta.Caminho(nome);
    }
    void Carrega(const QByteArray& xml) { relatorio.CarregaDoArquivo(Grava(xml)); }

    PastaProgramaTeste pasta;
    TfrxReport relatorio;
    QStringList avisos;
};

// --- Reading the template ------------------------------------------------------------------

struct CasoMemo {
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

void PrintTo(const CasoMemo& caso, std::ostream* os) {
    *os << caso.nome;
}

class LeituraDoMemo : public Relatorio, public ::testing::WithParamInterface<CasoMemo> {};

TEST_P(LeituraDoMemo, LeAtributosDoObjetoDeTexto) {
    const CasoMemo& caso = GetParam();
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
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
}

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

TEST_F(Relatorio, BandasEmpilhadasNaOrdemDoProjetoEObjetosDaPagina) {
    // The design Top of a band does not matter; a band that does not fit goes to a new page; the
    // page footer and the page's own objects are on every page.
    Carrega(Fr3(QStringLiteral(R"(
    <TfrxMemoView Name="solto" Left="4" Top="6" Width="10" Height="10" Text="s"/>
    <TfrxReportTitle Name="Titulo" Top="300" Height="40">
      <TfrxMemoView Name="a" Left="5" Top="3" Width="20" Height="10"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="Dados" Top="0" Height="100">
      <TfrxMemoView Name="b" Left="7" Top="0" Width="20" Height="10"/>
    </TfrxMasterData>
    <TfrxNotaBand Name="Nota" Height="80">
      <TfrxMemoView Name="c" Left="0" Top="1" Width="20" Height="10"/>
    </TfrxNotaBand>
    <TfrxPageFooter Name="Rodape" Height="20">
      <TfrxMemoView Name="d" Left="0" Top="2" Width="20" Height="10"/>
    </TfrxPageFooter>)")));
    ASSERT_TRUE(relatorio.PrepareReport());
    ASSERT_EQ(relatorio.PaginasPreparadas(), 2);
    const double x0 = 3 * kPixelsPorMilimetro, y0 = 5 * kPixelsPorMilimetro;
    const double rodape = (65 - 3) * kPixelsPorMilimetro - 20;
    EsperaCaixa(relatorio.CaixaPreparada("a"), {x0 + 5, y0 + 3, 20, 10}, "a");
    EsperaCaixa(relatorio.CaixaPreparada("b"), {x0 + 7, y0 + 40, 20, 10}, "b");
    EXPECT_TRUE(relatorio.CaixaPreparada("c").isNull());
    EsperaCaixa(relatorio.CaixaPreparada("c", 1), {x0, y0 + 1, 20, 10}, "c");
    for (int pagina : {0, 1}) {
        EsperaCaixa(relatorio.CaixaPreparada("solto", pagina), {x0 + 4, y0 + 6, 10, 10}, "solto");
        EsperaCaixa(relatorio.CaixaPreparada("d", pagina), {x0, rodape + 2, 20, 10}, "d");
    }
    EXPECT_EQ(relatorio.PapelMm(1), QSizeF(80, 65));
}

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
    EXPECT_EQ(relatorio.FindObject("Codigo"), nullptr);
    EXPECT_EQ(relatorio.FindObject("Rico"), nullptr);
    ASSERT_NE(relatorio.FindObject("Linha"), nullptr);
    ASSERT_TRUE(relatorio.PrepareReport());
    EXPECT_EQ(relatorio.TextoPreparado("mm_Senha"), "1");
}

TEST_F(Relatorio, ObjetoComNomeDeCampoQueNaoETextoDaInvalidCast) {
    Carrega(Fr3(QStringLiteral(R"(
    <TfrxReportTitle Name="mm_Hora" Height="200">
      <TfrxMemoView Name="mm_Senha" Left="0" Top="0" Width="10" Height="10"/>
      <TfrxLineView Name="mm_CEP" Left="0" Top="0" Width="10" Height="0"/>
      <TfrxShapeView Name="mm_Bairro" Left="0" Top="0" Width="10" Height="10" Shape="skEllipse"/>
      <TfrxPictureView Name="mm_Sigla" Left="0" Top="0" Width="10" Height="10"/>
    </TfrxReportTitle>)")));
    TfrxMemoView* senha = relatorio.FindMemo(QStringLiteral("mm_Senha"));
    ASSERT_NE(senha, nullptr);
    EXPECT_EQ(relatorio.FindObject(QStringLiteral("MM_SENHA")), senha); // names ignore letter case
    EXPECT_EQ(relatorio.FindMemo(QStringLiteral("mm_Preferencial")),
              nullptr); // missing: skipped by the caller
    EXPECT_EQ(ComoMemo(nullptr), nullptr);
    for (const char* nome : {"mm_CEP", "mm_Bairro", "mm_Sigla", "mm_Hora", "Page1"}) {
        SCOPED_TRACE(nome);
        ASSERT_NE(relatorio.FindObject(QString::fromLatin1(nome)), nullptr);
        try {
            relatorio.FindMemo(QString::fromLatin1(nome));
            ADD_FAILURE() << "no EInvalidCast";
        } catch (const EInvalidCast& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid class typecast"));
        }
    }
}

struct CasoInvalido {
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
    Carrega(Fr3(QStringLiteral(R"(<TfrxMemoView Name="anterior" Width="1" Height="1"/>)")));
    const QString arquivo = Grava(GetParam().conteudo, QStringLiteral("invalido.fr3"));
    try {
        relatorio.CarregaDoArquivo(arquivo);
        FAIL() << "no ERelatorioInvalido";
    } catch (const ERelatorioInvalido& e) {
        EXPECT_TRUE(e.Message().contains(arquivo)) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("linha %1").arg(GetParam().linha))) << e.what();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().motivo))) << e.what();
    }
    EXPECT_NE(relatorio.FindObject(QStringLiteral("anterior")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Fr3, ModeloInvalido,
    ::testing::Values(
        CasoInvalido{
            "marca_sem_fechamento",
            Fr3("<TfrxReportTitle Name=\"T\" Height=\"10\">\n<TfrxMemoView Name=\"a\">\n</TfrxReportTitle>"),
            6, "tag mismatch"},
        CasoInvalido{"lixo_depois_do_relatorio", Fr3(QString()) + "<outro/>\n", 7, "Extra content"},
        CasoInvalido{"sem_pagina", "<TfrxReport>\n  <TfrxDataPage Name=\"Data\"/>\n</TfrxReport>\n", 4,
                     "não tem página de relatório (TfrxReportPage)"},
        CasoInvalido{"raiz_errada", "<?xml version=\"1.0\"?>\n<Relatorio/>\n", 2, "<Relatorio>"},
        CasoInvalido{"numero_invalido", Fr3("<TfrxMemoView Name=\"a\" Left=\"1x\"/>"), 4, "\"1x\" em Left"},
        CasoInvalido{"alinhamento_invalido", Fr3("<TfrxMemoView Name=\"a\" HAlign=\"haMeio\"/>"), 4,
                     "haMeio"},
        CasoInvalido{"vazio", "", 1, "Premature end of document"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(Relatorio, ArquivoAusenteDaErroDeEntradaESaida) {
    const QString arquivo = pasta.Caminho(QStringLiteral("SENHA.FR3"));
    try {
        relatorio.CarregaDoArquivo(arquivo);
        FAIL() << "no EInOutError";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(arquivo)) << e.what();
    }
}

// --- Preparing -------------------------------------------------------------------------------

TEST_F(Relatorio, PreparacaoGuardaOsTextosDoMomentoEResolveExpressoes) {
    Carrega(Fr3(QStringLiteral(R"(<TfrxReportTitle Name="T" Height="100">
      <TfrxMemoView Name="m" Width="10" Height="10" Text="[Date] [TIME] [Page#]/[TotalPages#] [Desconhecida] [Page"/>
      <TfrxMemoView Name="literal" Top="20" Width="10" Height="10" AllowExpressions="False" Text="[Date]"/>
    </TfrxReportTitle>)")));
    const QString hoje = DateToStr(Hoje());
    ASSERT_TRUE(relatorio.PrepareReport());
    const QString preparado = relatorio.TextoPreparado("m");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d 1/1 \\[Desconhecida\\] \\[Page$")
                                       .arg(QRegularExpression::escape(hoje)))
                    .match(preparado)
                    .hasMatch())
        << preparado.toStdString();
    EXPECT_EQ(relatorio.TextoPreparado("literal"), "[Date]");
    EXPECT_EQ(relatorio.FindMemo("m")->Text().left(6), "[Date]"); // the design keeps its expression

    relatorio.FindMemo("literal")->SetText(QStringLiteral("segunda"));
    EXPECT_EQ(relatorio.TextoPreparado("literal"), "[Date]"); // prepared pages are a snapshot
    ASSERT_TRUE(relatorio.PrepareReport(false));
    ASSERT_EQ(relatorio.PaginasPreparadas(), 2);
    EXPECT_EQ(relatorio.TextoPreparado("literal", 0), "[Date]");
    EXPECT_EQ(relatorio.TextoPreparado("literal", 1), "segunda");
    EXPECT_TRUE(relatorio.TextoPreparado("m", 1).contains(QStringLiteral(" 2/2 ")));
    ASSERT_TRUE(relatorio.PrepareReport(true));
    EXPECT_EQ(relatorio.PaginasPreparadas(), 1);
    EXPECT_EQ(relatorio.TextoPreparado("literal"), "segunda");
}

// --- Rendering the default ticket ----------------------------------------------------------

bool Escuro(QRgb pixel) {
    return qGray(pixel) < 128;
}

// Height in millimetres of what is drawn inside a box of the image.
double AlturaDaTinta(const QImage& imagem, const QRect& caixa, double dpi) {
    int topo = -1, base = -1;
    for (int y = caixa.top(); y <= caixa.bottom(); ++y) {
        for (int x = caixa.left(); x <= caixa.right(); ++x) {
            if (Escuro(imagem.pixel(x, y))) {
                if (topo < 0)
                    topo = y;
                base = y;
                break;
            }
        }
    }
    return topo < 0 ? 0 : (base - topo + 1) * 25.4 / dpi;
}

TEST_F(Relatorio, TicketPadraoDesenhaCadaTextoDentroDaSuaCaixa) {
    relatorio.CarregaDoArquivo(ModeloPadrao());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    auto textos = TextosDoTicket();
    textos[QStringLiteral("mm_Preferencial")].clear(); // a normal ticket
    Preenche(relatorio, textos);
    ASSERT_TRUE(relatorio.PrepareReport());
    const double dpi = 203;
    const QImage imagem = relatorio.Imagem(dpi).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(imagem.size(), QSize(639, 519)); // 80 x 65 mm
    const double escala = imagem.width() / (80 * kPixelsPorMilimetro);

    QImage fora = imagem;
    auto caixaNaImagem = [&](const QString& nome) {
        const QRectF c = relatorio.CaixaPreparada(nome);
        return QRectF(c.x() * escala, c.y() * escala, c.width() * escala, c.height() * escala)
            .toAlignedRect()
            .intersected(imagem.rect());
    };
    auto tinta = [&](const QRect& caixa) {
        int escuros = 0;
        for (int y = caixa.top(); y <= caixa.bottom(); ++y)
            for (int x = caixa.left(); x <= caixa.right(); ++x)
                escuros += Escuro(imagem.pixel(x, y));
        return escuros;
    };
    textos[QStringLiteral("Traco")] = QStringLiteral("-");
    for (const auto& [nome, texto] : textos) {
        SCOPED_TRACE(nome.toStdString());
        const QRect caixa = caixaNaImagem(nome);
        ASSERT_FALSE(caixa.isEmpty());
        if (texto.isEmpty())
            EXPECT_EQ(tinta(caixa), 0);
        else
            EXPECT_GT(tinta(caixa), 30);
        for (int y = caixa.top(); y <= caixa.bottom(); ++y)
            for (int x = caixa.left(); x <= caixa.right(); ++x)
                fora.setPixel(x, y, qRgb(255, 255, 255));
    }
    int escurosFora = 0;
    for (int y = 0; y < fora.height(); ++y)
        for (int x = 0; x < fora.width(); ++x)
            escurosFora += Escuro(fora.pixel(x, y));
    EXPECT_EQ(escurosFora, 0) << "drawn outside the objects' boxes";

    // Font sizes in points on the paper: digits of Arial 40 stand about 10 mm high, capitals of
    // Arial 7 about 1.8 mm.
    EXPECT_NEAR(AlturaDaTinta(imagem, caixaNaImagem("mm_Senha"), dpi), 10.0, 0.6);
    EXPECT_NEAR(AlturaDaTinta(imagem, caixaNaImagem("mm_Bairro"), dpi), 1.8, 0.3);
}

TEST_F(Relatorio, LinhasFormasFigurasEMoldurasSaoDesenhadas) {
    QByteArray png;
    {
        QImage azul(4, 4, QImage::Format_RGB32);
        azul.fill(Qt::blue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(azul.save(&buffer, "PNG"));
    }
    // A picture stream names its class first; some classes write the data's size before the data.
    const QByteArray semTamanho = QByteArray("\x09TPngImage") + png;
    QByteArray tamanho(4, '\0');
    qToLittleEndian<quint32>(quint32(png.size()), tamanho.data());
    const QByteArray comTamanho = QByteArray("\x0aTJPEGImage") + tamanho + png;
    Carrega(Fr3(QStringLiteral(R"(<TfrxReportTitle Name="T" Height="200">
      <TfrxShapeView Name="forma" Left="10" Top="10" Width="40" Height="40" Color="255"/>
      <TfrxLineView Name="linha" Left="60" Top="20" Width="100" Height="0" Frame.Width="4" Frame.Color="0"/>
      <TfrxPictureView Name="png" Left="10" Top="60" Width="40" Height="40" Picture.PropData="%1"/>
      <TfrxPictureView Name="jpeg" Left="60" Top="60" Width="40" Height="40" Picture.PropData="%2"/>
      <TfrxMemoView Name="m" Left="110" Top="60" Width="40" Height="40" Color="clYellow"
                    Frame.Typ="ftLeft, ftTop" Frame.Width="4" Frame.Color="clLime"/>
    </TfrxReportTitle>)")
                    .arg(QString::fromLatin1(semTamanho.toHex()), QString::fromLatin1(comTamanho.toHex())),
                QString(), QStringLiteral(R"(PaperWidth="80" PaperHeight="65" LeftMargin="0" RightMargin="0"
                                              TopMargin="0" BottomMargin="0")")));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    const QImage imagem = relatorio.Imagem(96).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(imagem.pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(imagem.pixelColor(110, 20), QColor(Qt::black));
    EXPECT_EQ(imagem.pixelColor(110, 30), QColor(Qt::white));
    EXPECT_EQ(imagem.pixelColor(30, 80), QColor(Qt::blue));
    EXPECT_EQ(imagem.pixelColor(80, 80), QColor(Qt::blue));
    EXPECT_EQ(imagem.pixelColor(130, 80), QColor(Qt::yellow));
    EXPECT_EQ(imagem.pixelColor(110, 80), QColor(Qt::green));  // left frame line
    EXPECT_EQ(imagem.pixelColor(148, 80), QColor(Qt::yellow)); // no right frame line
}

TEST_F(Relatorio, PdfDoTicketTemOsTextosEOPapelDoModelo) {
    relatorio.CarregaDoArquivo(ModeloPadrao());
    auto textos = TextosDoTicket();
    textos.erase(QStringLiteral("mm_Data")); // the design's [Date] and [Time] stay
    textos.erase(QStringLiteral("mm_Hora"));
    Preenche(relatorio, textos);
    const QString pdf = pasta.Caminho(QStringLiteral("ticket.pdf"));
    relatorio.ExportaPdf(pdf); // prepares by itself
    const QString texto = TextoDoPdf(pdf);
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext could not read " << pdf.toStdString();
    EsperaTextos(texto, textos);
    EXPECT_TRUE(texto.contains(DateToStr(Hoje()))) << texto.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")).match(texto).hasMatch());
    const QString info = Executa(QStringLiteral("pdfinfo"), {pdf});
    // 80 x 65 mm; Qt writes the page size in whole points.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       227 x 184 pts"))) << info.toStdString();
}

TEST_F(Relatorio, ImpressoraRecebePapelDoModeloSemMargensECopias) {
    Carrega(Fr3(QStringLiteral(R"(<TfrxMemoView Name="m" Width="10" Height="10"/>)"),
                QStringLiteral(R"(PrintOptions.Copies="2" PrintOptions.Printer="Default")")));
    EXPECT_EQ(relatorio.PrintOptions().Copies, 2);
    EXPECT_EQ(relatorio.PrintOptions().Printer, "Default");
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setFullPage(false);
    impressora.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    relatorio.ConfiguraImpressora(impressora);
    EXPECT_TRUE(impressora.fullPage());
    const QPageLayout layout = impressora.pageLayout();
    const QSizeF papel = layout.fullRect(QPageLayout::Millimeter).size();
    EXPECT_NEAR(papel.width(), 80, 0.01);
    EXPECT_NEAR(papel.height(), 65, 0.01);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF());
    EXPECT_EQ(impressora.copyCount(), 2);
}

// --- Printing through CUPS -----------------------------------------------------------------

// Runs a print in a child process and reports an EPrinter by its exit code and message.
void ImprimeEFinaliza(const QString& impressora) {
    TfrxReport relatorio;
    relatorio.CarregaDoArquivo(ModeloPadrao());
    if (!impressora.isEmpty())
        relatorio.PrintOptions().Printer = impressora;
    try {
        relatorio.Imprime();
    } catch (const EPrinter& e) {
        std::fprintf(stderr, "EPrinter: %s\n", e.what());
        std::fflush(stderr);
        _exit(3);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "other: %s\n", e.what());
        std::fflush(stderr);
        _exit(4);
    }
    _exit(0);
}

TEST(ImpressaoRelatorio, SemImpressoraPadraoDaEPrinter) {
    // A print system that cannot be reached leaves the machine without printers.
    const VariavelAmbienteTeste servidor("CUPS_SERVER", "127.0.0.1:1");
    EXPECT_EXIT(ImprimeEFinaliza(QString()), ::testing::ExitedWithCode(3),
                "EPrinter: Nenhuma impressora padr.o instalada");
    EXPECT_EXIT(ImprimeEFinaliza(QStringLiteral("NAO_EXISTE")), ::testing::ExitedWithCode(3),
                "EPrinter: A impressora \"NAO_EXISTE\" n.o est. instalada");
}

TEST(ImpressaoRelatorio, TrabalhoRecusadoPeloCupsDaEPrinter) {
    const QByteArray fila = qgetenv("QIR_CUPS_RECUSA");
    if (fila.isEmpty())
        GTEST_SKIP() << "QIR_CUPS_RECUSA is not set: scripts/start-cups.sh creates a queue that rejects jobs";
    const VariavelAmbienteTeste padrao("LPDEST", fila); // that queue becomes this process's default printer
    EXPECT_EXIT(ImprimeEFinaliza(QString()), ::testing::ExitedWithCode(3),
                "EPrinter: A impressora \"" + fila.toStdString() + "\" recusou a impress.o");
}

TEST_F(Relatorio, ImprimeNaImpressoraPadraoDoSistema) {
    const QString saida = qEnvironmentVariable("QIR_CUPS_OUT");
    if (saida.isEmpty())
        GTEST_SKIP()
            << "QIR_CUPS_OUT is not set: run scripts/start-cups.sh for a PDF queue as default printer";
    // Other tests may print meanwhile: this job is known by its street number.
    const QString numero = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    auto textos = TextosDoTicket();
    textos[QStringLiteral("mm_Endereco")] = QStringLiteral("Rua das Flores, ") + numero;
    relatorio.CarregaDoArquivo(ModeloPadrao());
    Preenche(relatorio, textos);
    ASSERT_TRUE(relatorio.PrepareReport());
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    relatorio.Imprime();

    // The test queue writes each job into a new file of that folder.
    QElapsedTimer relogio;
    relogio.start();
    QString impresso;
    while (impresso.isEmpty() && relogio.elapsed() < 20000) {
        const QFileInfoList pdfs =
            QDir(saida).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        for (const QFileInfo& pdf : pdfs) {
            if (pdf.lastModified() < antes)
                continue;
            const QString texto = TextoDoPdf(pdf.filePath());
            if (texto.contains(numero)) {
                impresso = texto;
                break;
            }
        }
        if (impresso.isEmpty())
            QThread::msleep(50);
    }
    ASSERT_FALSE(impresso.isEmpty()) << "no printed ticket with street number " << numero.toStdString()
                                     << " in " << saida.toStdString();
    EsperaTextos(impresso, textos);
}

} // namespace
