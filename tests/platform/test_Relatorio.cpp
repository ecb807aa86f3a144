/*
 * Tests laying out, preparing, rendering, exporting and printing report templates. Small inline
 * templates check band stacking, lookup of objects by name and type, expression resolution, and
 * the snapshot kept by PrepareReport. The default ticket template, filled as the kiosk fills it,
 * is checked pixel by pixel, as PDF text and in printer setup. A table of designer-made fixtures
 * covers pictures, fills, frames, hidden objects, band order, encodings, HTML, barcodes and data
 * fields. The CUPS tests skip unless the test script has set up a scheduler and queues.
 */
#include "platform/DataHora.h"
#include "platform/Mascara.h"
#include "platform/report/Relatorio.h"
#include "support/FilaImpressoraTeste.h"
#include "support/RelatorioTeste.h"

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
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

QString ModeloPadrao() {
    return PastaFontes() + QStringLiteral("/templates/SENHA.FR3");
}

// The demo office's ticket, as the kiosk fills it.
std::map<QString, QString> TextosDoTicket() {
    // CNPJ, phone and CEP go through FormatMaskText with the same masks the mask tests use, so the
    // phone digits 4133334444 print as (41) 3333-4444.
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

// Each name must be a memo of the template. The ASSERT returns only from this helper, so the
// calling test goes on after a missing name, with that failure recorded.
void Preenche(TfrxReport& relatorio, const std::map<QString, QString>& textos) {
    for (const auto& [nome, texto] : textos) {
        TfrxMemoView* memo = relatorio.FindMemo(nome);
        ASSERT_NE(memo, nullptr) << nome.toStdString();
        memo->SetText(texto);
    }
}

// Expected texts are trimmed, so blanks a mask pads with need not appear in the output. Blank
// values print nothing and are skipped.
void EsperaTextos(const QString& texto, const std::map<QString, QString>& textos) {
    for (const auto& [nome, esperado] : textos) {
        if (!esperado.trimmed().isEmpty()) {
            EXPECT_TRUE(texto.contains(esperado.trimmed())) << nome.toStdString() << " ausente em:\n"
                                                            << texto.toStdString();
        }
    }
}

// --- Laying out and finding objects -------------------------------------------------------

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
    // Title and data fit on page 1 above the 20-pixel footer, but the 80-pixel note band does not,
    // so it starts page 2 at the top margin.
    ASSERT_TRUE(relatorio.PrepareReport());
    ASSERT_EQ(relatorio.PaginasPreparadas(), 2);
    // Prepared coordinates are in pixels, kPixelsPorMilimetro per millimetre. The page's left
    // margin is 3 mm and its top margin 5 mm.
    const double x0 = 3 * kPixelsPorMilimetro, y0 = 5 * kPixelsPorMilimetro;
    // The footer ends at the bottom margin: 65 mm of paper less 3 mm, less the footer's own
    // 20-pixel height.
    const double rodape = (65 - 3) * kPixelsPorMilimetro - 20;
    EsperaCaixa(relatorio.CaixaPreparada("a"), {x0 + 5, y0 + 3, 20, 10}, "a");
    // b's band follows the 40-pixel title directly; the title's design Top of 300 is ignored.
    EsperaCaixa(relatorio.CaixaPreparada("b"), {x0 + 7, y0 + 40, 20, 10}, "b");
    // With no page given the box is looked up on page 0, where c was never placed, so the box is
    // null.
    EXPECT_TRUE(relatorio.CaixaPreparada("c").isNull());
    EsperaCaixa(relatorio.CaixaPreparada("c", 1), {x0, y0 + 1, 20, 10}, "c");
    for (int pagina : {0, 1}) {
        EsperaCaixa(relatorio.CaixaPreparada("solto", pagina), {x0 + 4, y0 + 6, 10, 10}, "solto");
        EsperaCaixa(relatorio.CaixaPreparada("d", pagina), {x0, rodape + 2, 20, 10}, "d");
    }
    // The second page keeps the template's 80 by 65 mm paper.
    EXPECT_EQ(relatorio.PapelMm(1), QSizeF(80, 65));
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
    // ComoMemo of null gives null instead of throwing, unlike FindMemo on an object of another
    // type.
    EXPECT_EQ(ComoMemo(nullptr), nullptr);
    // Line, shape, picture, band and page are all found as objects, yet asking for any of them as
    // a memo throws EInvalidCast.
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

// --- Preparing -------------------------------------------------------------------------------

TEST_F(Relatorio, PreparacaoGuardaOsTextosDoMomentoEResolveExpressoes) {
    Carrega(Fr3(QStringLiteral(R"(<TfrxReportTitle Name="T" Height="100">
      <TfrxMemoView Name="m" Width="10" Height="10" Text="[Date] [TIME] [Page#]/[TotalPages#] [Desconhecida] [Page"/>
      <TfrxMemoView Name="literal" Top="20" Width="10" Height="10" AllowExpressions="False" Text="[Date]"/>
    </TfrxReportTitle>)")));
    const QString hoje = DateToStr(Hoje());
    ASSERT_TRUE(relatorio.PrepareReport());
    const QString preparado = relatorio.TextoPreparado("m");
    // Known names are replaced: date, a time of day, and page 1 of 1. An unknown name keeps its
    // brackets, and an unclosed "[Page" stays as literal text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d 1/1 \\[Desconhecida\\] \\[Page$")
                                       .arg(QRegularExpression::escape(hoje)))
                    .match(preparado)
                    .hasMatch())
        << preparado.toStdString();
    // With AllowExpressions False the brackets are printed as written.
    EXPECT_EQ(relatorio.TextoPreparado("literal"), "[Date]");
    EXPECT_EQ(relatorio.FindMemo("m")->Text().left(6), "[Date]"); // the design keeps its expression

    relatorio.FindMemo("literal")->SetText(QStringLiteral("segunda"));
    EXPECT_EQ(relatorio.TextoPreparado("literal"), "[Date]"); // prepared pages are a snapshot
    // PrepareReport(false) appends to the prepared pages instead of starting over. Page 1 keeps
    // the old snapshot, and the new page shows the changed text.
    ASSERT_TRUE(relatorio.PrepareReport(false));
    ASSERT_EQ(relatorio.PaginasPreparadas(), 2);
    EXPECT_EQ(relatorio.TextoPreparado("literal", 0), "[Date]");
    EXPECT_EQ(relatorio.TextoPreparado("literal", 1), "segunda");
    // TotalPages counts the appended page, so page 2's memo reads 2/2.
    EXPECT_TRUE(relatorio.TextoPreparado("m", 1).contains(QStringLiteral(" 2/2 ")));
    ASSERT_TRUE(relatorio.PrepareReport(true));
    // PrepareReport(true) discards earlier pages, leaving one page with the current text.
    EXPECT_EQ(relatorio.PaginasPreparadas(), 1);
    EXPECT_EQ(relatorio.TextoPreparado("literal"), "segunda");
}

// --- Rendering the default ticket ----------------------------------------------------------

bool Escuro(QRgb pixel) {
    // A pixel is dark when its gray value is below 128, the middle of 0 to 255.
    return qGray(pixel) < 128;
}

// Height in millimetres of what is drawn inside a box of the image.
double AlturaDaTinta(const QImage& imagem, const QRect& caixa, double dpi) {
    // Rows are scanned top down; the first dark pixel in a row marks that row and skips the rest
    // of it. Height runs from the first marked row to the last, inclusive, at 25.4 mm per inch.
    // For example, rows 10 to 89 at 203 dpi give 80 × 25.4 / 203 ≈ 10.0 mm. With no ink the result
    // is 0.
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
    // 80 / 25.4 × 203 ≈ 639.4 and 65 / 25.4 × 203 ≈ 519.5, which gives the 639 by 519 expected
    // below.
    const QImage imagem = relatorio.Imagem(dpi).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(imagem.size(), QSize(639, 519)); // 80 x 65 mm
    // The scale from prepared coordinates to image pixels comes from the image's actual width, not
    // from dpi, so rounding in the image size does not shift the boxes.
    const double escala = imagem.width() / (80 * kPixelsPorMilimetro);

    // fora is a copy in which every object's box is painted white; any dark pixel left in it is
    // ink drawn outside all boxes.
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
    // Traco is not filled by Preenche. It is added with a non-empty text only so the loop expects
    // ink in its box and whitens that box too.
    textos[QStringLiteral("Traco")] = QStringLiteral("-");
    for (const auto& [nome, texto] : textos) {
        SCOPED_TRACE(nome.toStdString());
        const QRect caixa = caixaNaImagem(nome);
        ASSERT_FALSE(caixa.isEmpty());
        // An empty text must leave its box free of ink; a filled one must put more than 30 dark
        // pixels in it.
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
    // The first byte is the class name's length: 9 before "TPngImage", 10 before "TJPEGImage".
    // Here the size follows the name as four little-endian bytes.
    QByteArray tamanho(4, '\0');
    qToLittleEndian<quint32>(quint32(png.size()), tamanho.data());
    // The data under the JPEG class name is still PNG, so the blue pixel expected for it shows the
    // picture is decoded from its content.
    const QByteArray comTamanho = QByteArray("\x0aTJPEGImage") + tamanho + png;
    // The shape's numeric colour 255 is in blue-green-red order and so fills red. The memo's frame
    // draws only its left and top lines.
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
    // At 96 dpi with zero margins, image pixels match template coordinates one to one. For
    // example, (30, 30) falls inside the shape spanning 10 to 50.
    const QImage imagem = relatorio.Imagem(96).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(imagem.pixelColor(30, 30), QColor(Qt::red));
    // The 4-pixel line at Top 20 covers row 20 but not row 30.
    EXPECT_EQ(imagem.pixelColor(110, 20), QColor(Qt::black));
    EXPECT_EQ(imagem.pixelColor(110, 30), QColor(Qt::white));
    EXPECT_EQ(imagem.pixelColor(30, 80), QColor(Qt::blue));
    EXPECT_EQ(imagem.pixelColor(80, 80), QColor(Qt::blue));
    EXPECT_EQ(imagem.pixelColor(130, 80), QColor(Qt::yellow));
    EXPECT_EQ(imagem.pixelColor(110, 80), QColor(Qt::green));  // left frame line
    EXPECT_EQ(imagem.pixelColor(148, 80), QColor(Qt::yellow)); // no right frame line
}

// --- Templates as the designer writes them ------------------------------------------------

// One fixture of tests/platform/modelos, loaded and prepared, with what it prints.
class Impresso {
public:
    // Only holds references, so the report, folder and warning list must outlive it. The report is
    // expected to be prepared already: its helpers render, export or scan what was prepared.
    Impresso(TfrxReport& modelo, PastaProgramaTeste& pasta, const QStringList& avisosDoModelo)
        : relatorio(modelo), avisos(avisosDoModelo), m_pasta(pasta) {}

    QImage Imagem(double dpi) { return relatorio.Imagem(dpi).convertToFormat(QImage::Format_RGB32); }
    QString Pdf() {
        // PDF and PNG go to fixed names in the test folder, so each call overwrites the last one's
        // file.
        const QString arquivo = m_pasta.Caminho(QStringLiteral("impresso.pdf"));
        relatorio.ExportaPdf(arquivo);
        return TextoDoPdf(arquivo);
    }
    // The barcodes a reader finds on the page, as "TYPE:data", sorted.
    QStringList Codigos(double dpi) {
        const QString arquivo = m_pasta.Caminho(QStringLiteral("impresso.png"));
        relatorio.SalvaPng(arquivo, dpi);
        return CodigosLidos(arquivo);
    }
    // An object's prepared box in the pixels of an image of the page at that resolution.
    QRect NaImagem(const QString& nome, double dpi) const {
        const QRectF c = relatorio.CaixaPreparada(nome);
        // Prepared coordinates are at 96 per inch, so dpi / 96 maps them to image pixels.
        // toAlignedRect rounds outward, so the box covers every pixel it touches.
        const double k = dpi / 96.0;
        return QRectF(c.x() * k, c.y() * k, c.width() * k, c.height() * k).toAlignedRect();
    }

    TfrxReport& relatorio;
    const QStringList& avisos;

private:
    PastaProgramaTeste& m_pasta;
};

// The box is clipped to the image first, so a box running off the page is counted only where
// pixels exist.
int Conta(const QImage& imagem, const QRect& caixa, const std::function<bool(QRgb)>& condicao) {
    int n = 0;
    const QRect dentro = caixa.intersected(imagem.rect());
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            n += condicao(imagem.pixel(x, y));
    return n;
}

// Dark stretches along one row of the image, from x0 to x1.
int TrechosEscuros(const QImage& imagem, int y, int x0, int x1) {
    // Counts light-to-dark transitions: a solid line across the row counts 1, a dotted one once
    // per dot. A row already dark at x0 counts, since escuro starts false.
    int trechos = 0;
    bool escuro = false;
    for (int x = x0; x <= x1; ++x) {
        const bool agora = Escuro(imagem.pixel(x, y));
        trechos += agora && !escuro;
        escuro = agora;
    }
    return trechos;
}

struct CasoDesigner {
    // arquivo is a file in tests/platform/modelos; confere runs its checks on the report once it
    // has been loaded and prepared.
    const char* arquivo;
    std::function<void(Impresso&)> confere;
};

void PrintTo(const CasoDesigner& caso, std::ostream* os) {
    *os << caso.arquivo;
}

class ModeloDoDesigner : public Relatorio, public ::testing::WithParamInterface<CasoDesigner> {};

TEST_P(ModeloDoDesigner, ImprimeComoODesignerMostra) {
    relatorio.CarregaDoArquivo(PastaFontes() + QStringLiteral("/tests/platform/modelos/") +
                               QString::fromLatin1(GetParam().arquivo));
    // Preparing happens before the checks, so every case sees prepared pages and may prepare again
    // on its own.
    ASSERT_TRUE(relatorio.PrepareReport());
    Impresso impresso(relatorio, pasta, avisos);
    GetParam().confere(impresso);
}

const CasoDesigner kCasosDesigner[] = {
    {"figuras.fr3",
     [](Impresso& p) {
         // Bitmap, PNG and JPEG in the designer's property stream.
         EXPECT_TRUE(p.avisos.isEmpty()) << p.avisos.join('\n').toStdString();
         // At 96 dpi, image pixels equal template coordinates.
         const QImage imagem = p.Imagem(96);
         EXPECT_EQ(imagem.pixelColor(30, 30), QColor(Qt::red));
         EXPECT_EQ(imagem.pixelColor(80, 30), QColor(Qt::blue));
         const QColor jpeg = imagem.pixelColor(130, 30);
         // The JPEG pixel is checked by ranges, since lossy compression does not keep pure green.
         EXPECT_TRUE(jpeg.green() > 220 && jpeg.red() < 40 && jpeg.blue() < 40) << jpeg.name().toStdString();
     }},
    {"preenchimento.fr3",
     [](Impresso& p) {
         const QImage imagem = p.Imagem(96);
         // White text on a black box.
         const QRect invertido = p.NaImagem(QStringLiteral("Invertido"), 96);
         const int area = invertido.width() * invertido.height();
         // The black fill must cover more than 60 percent of the box, yet over 100 light pixels
         // must remain for the white text drawn on it.
         EXPECT_GT(Conta(imagem, invertido, Escuro), area * 6 / 10);
         EXPECT_GT(Conta(imagem, invertido, [](QRgb c) { return qGray(c) > 200; }), 100);
         // Red to blue, left to right.
         const QRect gradiente = p.NaImagem(QStringLiteral("Gradiente"), 96);
         // Samples are taken 2 pixels inside each edge at mid-height, keeping them off the box's
         // border pixels.
         const QColor esquerda = imagem.pixelColor(gradiente.left() + 2, gradiente.center().y());
         const QColor direita = imagem.pixelColor(gradiente.right() - 2, gradiente.center().y());
         EXPECT_TRUE(esquerda.red() > 200 && esquerda.blue() < 50) << esquerda.name().toStdString();
         EXPECT_TRUE(direita.blue() > 200 && direita.red() < 50) << direita.name().toStdString();
         // Black cross hatching on yellow.
         const QRect hachura = p.NaImagem(QStringLiteral("Hachura"), 96);
         EXPECT_GT(Conta(imagem, hachura, [](QRgb c) { return c == qRgb(255, 255, 0); }), area / 4);
         EXPECT_GT(Conta(imagem, hachura, [](QRgb c) { return c == qRgb(0, 0, 0); }), area / 10);
         EXPECT_EQ(imagem.pixelColor(p.NaImagem(QStringLiteral("Forma"), 96).center()), QColor(0, 128, 0));
     }},
    {"sistema.fr3",
     [](Impresso& p) {
         EXPECT_EQ(p.relatorio.TextoPreparado(QStringLiteral("SysMemo2")), QStringLiteral("Página 1 de 1"));
         EXPECT_EQ(p.relatorio.TextoPreparado(QStringLiteral("SysMemo3")),
                   QStringLiteral("Senhas do balcão"));
         // Only the start is compared: what follows the date in SysMemo1 is not fixed by the test.
         EXPECT_TRUE(p.relatorio.TextoPreparado(QStringLiteral("SysMemo1")).startsWith(DateToStr(Hoje())));
         const QString pdf = p.Pdf();
         for (const QString& parte :
              {DateToStr(Hoje()), QStringLiteral("Página 1 de 1"), QStringLiteral("Senhas do balcão")})
             EXPECT_TRUE(pdf.contains(parte)) << parte.toStdString() << "\n" << pdf.toStdString();
     }},
    {"oculto.fr3",
     [](Impresso& p) {
         // The PDF text shows which objects printed; the hidden band and the hidden object must be
         // absent from it.
         const QString pdf = p.Pdf();
         EXPECT_TRUE(pdf.contains(QStringLiteral("VISIVEL")) && pdf.contains(QStringLiteral("DEPOIS")))
             << pdf.toStdString();
         EXPECT_FALSE(pdf.contains(QStringLiteral("ESCONDIDO")) || pdf.contains(QStringLiteral("OCULTA")))
             << pdf.toStdString();
         // A hidden band takes no room; a hidden object can still be filled by name.
         EXPECT_DOUBLE_EQ(p.relatorio.CaixaPreparada(QStringLiteral("Depois")).y(), 30);
         EXPECT_NE(p.relatorio.FindMemo(QStringLiteral("Escondido")), nullptr);
     }},
    {"ordem.fr3",
     [](Impresso& p) {
         // The file lists the bands backwards; the child band follows its data band, and a child
         // band that no band names does not print.
         const struct {
             const char* nome;
             double y;
         } esperados[] = {{"mTitulo", 0},     {"mCabecalhoPagina", 20},
                          {"mCabecalho", 40}, {"mDados", 60},
                          {"mFilha", 80},     {"mRodape", 100},
                          {"mResumo", 120},   {"mRodapePagina", 100 * kPixelsPorMilimetro - 20}};
         // Bands are expected at 20-pixel steps in design order: title, page header, header, data,
         // its child, footer, summary. The page footer ends at the 100 mm mark.
         for (const auto& e : esperados) {
             SCOPED_TRACE(e.nome);
             const QRectF caixa = p.relatorio.CaixaPreparada(QString::fromLatin1(e.nome));
             ASSERT_FALSE(caixa.isNull());
             EXPECT_NEAR(caixa.y(), e.y, 1e-6);
         }
         // mSolta sits in a child band that no band names, so it has no prepared box.
         EXPECT_TRUE(p.relatorio.CaixaPreparada(QStringLiteral("mSolta")).isNull());
     }},
    {"latin1.fr3",
     [](Impresso& p) {
         ASSERT_EQ(p.avisos.size(), 1) << p.avisos.join('\n').toStdString();
         EXPECT_TRUE(p.avisos[0].contains(QStringLiteral("linha 2")) &&
                     p.avisos[0].contains(QStringLiteral("Windows-1252")))
             << p.avisos[0].toStdString();
         EXPECT_EQ(p.relatorio.PrintOptions().Printer, QStringLiteral("Padrão"));
         const QString pdf = p.Pdf();
         for (const QString& parte : {QStringLiteral("Praça São João"), QStringLiteral("Endereço")})
             EXPECT_TRUE(pdf.contains(parte)) << parte.toStdString() << "\n" << pdf.toStdString();
     }},
    {"molduras.fr3",
     [](Impresso& p) {
         const double dpi = 203, k = dpi / 96;
         const QImage imagem = p.Imagem(dpi);
         // The row is scanned from 12 to 288 template pixels, scaled to 203 dpi. Each y is given
         // in template pixels and rounded to the nearest image row.
         const int x0 = int(12 * k), x1 = int(288 * k);
         auto trechos = [&](double y) { return TrechosEscuros(imagem, int(std::lround(y * k)), x0, x1); };
         EXPECT_EQ(trechos(30), 1);  // solid
         EXPECT_GT(trechos(60), 30); // dotted
         EXPECT_GT(trechos(80), 10); // dashed line object
         EXPECT_LT(trechos(80), 40);
         // The frame's bottom line is solid even though the frame's other lines have a style of
         // their own.
         EXPECT_EQ(trechos(100), 1); // a frame whose bottom line has a style of its own
         EXPECT_GT(trechos(120), 10);
     }},
    {"rolo.fr3",
     [](Impresso& p) {
         // A 3-metre roll page prints as tall as its content: margins, bands and page footer.
         ASSERT_EQ(p.relatorio.PaginasPreparadas(), 1);
         // The page shrinks from the template's 3 metres to its content: 5 mm margins at top and
         // bottom plus 170 pixels of bands and footer, converted to millimetres.
         const double altura = 5 + 170 / kPixelsPorMilimetro + 5;
         EXPECT_NEAR(p.relatorio.PapelMm(0).height(), altura, 0.001);
         EXPECT_NEAR(p.relatorio.CaixaPreparada(QStringLiteral("Fim")).y(), 5 * kPixelsPorMilimetro + 150,
                     1e-6);
         // The rendered height follows the shrunk page: millimetres / 25.4 × 203, rounded.
         EXPECT_EQ(p.Imagem(203).height(), std::lround(altura / 25.4 * 203));
     }},
    {"html.fr3",
     [](Impresso& p) {
         const QString pdf = p.Pdf();
         EXPECT_TRUE(pdf.contains(QStringLiteral("Total: R$ 10,00 em m")) &&
                     pdf.contains(QStringLiteral("fim")))
             << pdf.toStdString();
         // With AllowHTML on, tags are applied rather than printed, so no tag text reaches the
         // PDF.
         EXPECT_FALSE(pdf.contains(QStringLiteral("<font")) || pdf.contains(QStringLiteral("<p>")))
             << pdf.toStdString();
         EXPECT_TRUE(pdf.contains(QStringLiteral("<b>cru</b>"))) << pdf.toStdString(); // no AllowHTML
         const QImage imagem = p.Imagem(203);
         // The HTML memo's red font colour reaches the pixels: more than 50 reddish pixels in its
         // box.
         EXPECT_GT(Conta(imagem, p.NaImagem(QStringLiteral("Rico"), 203),
                         [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }),
                   50);
     }},
    {"pequeno.fr3",
     [](Impresso& p) {
         // The same capitals in a small memo with a vertical gap and in a roomy one.
         const double dpi = 600;
         // At 600 dpi one pixel is 25.4 / 600 ≈ 0.042 mm, so the 0.05 tolerance allows about one
         // pixel row.
         const QImage imagem = p.Imagem(dpi);
         const double pequeno = AlturaDaTinta(imagem, p.NaImagem(QStringLiteral("Pequeno"), dpi), dpi);
         const double folgado = AlturaDaTinta(imagem, p.NaImagem(QStringLiteral("Folgado"), dpi), dpi);
         // The small memo's vertical gap must not clip or shrink its letters: they stand as tall
         // as in the roomy memo.
         EXPECT_GT(folgado, 1.5);
         EXPECT_NEAR(pequeno, folgado, 0.05);
     }},
    {"codigos.fr3",
     [](Impresso& p) {
         // All valid codes, one of them vertical, must be read back.
         EXPECT_EQ(p.Codigos(203),
                   QStringList({QStringLiteral("CODE-128:KORVA-123"), QStringLiteral("CODE-128:VERTICAL"),
                                QStringLiteral("EAN-13:7891234567895"), QStringLiteral("I2/5:12345678"),
                                QStringLiteral("QR-Code:https://korva.example/senha/42")}));
         // The invalid code gets one warning naming it and leaves its box with no ink.
         ASSERT_EQ(p.avisos.size(), 1) << p.avisos.join('\n').toStdString();
         EXPECT_TRUE(p.avisos[0].contains(QStringLiteral("\"Invalido\""))) << p.avisos[0].toStdString();
         EXPECT_EQ(Conta(p.Imagem(96), p.NaImagem(QStringLiteral("Invalido"), 96), Escuro), 0);
     }},
    {"campos.fr3",
     [](Impresso& p) {
         // Unresolved data fields print as empty text. A memo holding only a field is empty;
         // others keep their literal text around the gap.
         EXPECT_EQ(p.relatorio.TextoPreparado(QStringLiteral("Nome")), QString());
         EXPECT_EQ(p.relatorio.TextoPreparado(QStringLiteral("Total")), QStringLiteral("Total:  itens"));
         EXPECT_EQ(p.relatorio.TextoPreparado(QStringLiteral("Soma")), QStringLiteral("Soma: "));
         EXPECT_EQ(p.relatorio.TextoPreparado(QStringLiteral("Repetido")), QString());
         // A second preparation prints the fields again; the warning count below must not grow
         // with it.
         ASSERT_TRUE(p.relatorio.PrepareReport());
         EXPECT_FALSE(p.Pdf().contains(u'['));
         // One warning per field, however often it is printed.
         ASSERT_EQ(p.avisos.size(), 2) << p.avisos.join('\n').toStdString();
         EXPECT_TRUE(p.avisos[0].contains(QStringLiteral("Produtos.\"NOME\""))) << p.avisos[0].toStdString();
         EXPECT_TRUE(p.avisos[1].contains(QStringLiteral("Produtos.\"TOTAL\""))) << p.avisos[1].toStdString();
     }},
};

// Each test is named after its fixture file's base name, so figuras.fr3 gives figuras.
INSTANTIATE_TEST_SUITE_P(Fr3, ModeloDoDesigner, ::testing::ValuesIn(kCasosDesigner), [](const auto& caso) {
    return QFileInfo(QString::fromLatin1(caso.param.arquivo)).baseName().toStdString();
});

TEST_F(Relatorio, PdfDoTicketTemOsTextosEOPapelDoModelo) {
    relatorio.CarregaDoArquivo(ModeloPadrao());
    auto textos = TextosDoTicket();
    textos.erase(QStringLiteral("mm_Data")); // the design's [Date] and [Time] stay
    textos.erase(QStringLiteral("mm_Hora"));
    Preenche(relatorio, textos);
    const QString pdf = pasta.Caminho(QStringLiteral("ticket.pdf"));
    relatorio.ExportaPdf(pdf); // prepares by itself
    const QString texto = TextoDoPdf(pdf);
    // The PDF's text is read by pdftotext; an empty result means it could not read the file, and
    // the text checks would mean nothing.
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext could not read " << pdf.toStdString();
    EsperaTextos(texto, textos);
    EXPECT_TRUE(texto.contains(DateToStr(Hoje()))) << texto.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")).match(texto).hasMatch());
    // 80 / 25.4 × 72 ≈ 226.8 and 65 / 25.4 × 72 ≈ 184.3 points, which round to 227 by 184.
    const QString info = SaidaDe(QStringLiteral("pdfinfo"), {pdf});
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
    // Full-page mode off and 10 mm margins are set first. The test can then see
    // ConfiguraImpressora turn full page on, clear the margins and set paper and copies from the
    // template.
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
    // Runs as EXPECT_EXIT's child, so the result is carried only by the exit code: 3 for EPrinter,
    // 4 for any other exception, 0 for success. _exit skips destructors and does not flush stdio,
    // so stderr is flushed by hand for the message EXPECT_EXIT matches.
    TfrxReport relatorio;
    relatorio.CarregaDoArquivo(ModeloPadrao());
    // An empty name keeps the template's own printer setting.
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
    // Templates made on Portuguese Windows name the default printer "Padrão".
    for (const QString& padrao : {QString(), QStringLiteral("Padrão")})
        EXPECT_EXIT(ImprimeEFinaliza(padrao), ::testing::ExitedWithCode(3),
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

// The printer is set up once and kept, yet a change of the default printer counts from the next
// ticket on: the default moves from the shared queue to one of the test's own, which then refuses
// jobs for one print and takes them again.
TEST_F(Relatorio, TrocaDaImpressoraPadraoValeNaImpressaoSeguinte) {
    const QByteArray compartilhada = qgetenv("QIR_CUPS_PRINTER");
    if (compartilhada.isEmpty() || !FilaImpressoraTeste::Disponivel())
        GTEST_SKIP() << "no CUPS scheduler: run scripts/start-cups.sh";
    // Loaded once, so one report object serves every print below. Each print must therefore look
    // up the current default printer again.
    relatorio.CarregaDoArquivo(ModeloPadrao());
    {
        // LPDEST and PRINTER point at the shared queue only for this block.
        const VariavelAmbienteTeste padrao("LPDEST", compartilhada);
        const VariavelAmbienteTeste printer("PRINTER", compartilhada);
        ASSERT_NO_THROW(relatorio.Imprime());
    }
    FilaImpressoraTeste fila; // this process's default printer from here on
    ASSERT_NO_THROW(relatorio.Imprime());
    // One job in the new queue shows the second print followed the new default rather than the one
    // used before.
    EXPECT_EQ(fila.Impressos().size(), 1) << "the print went to the former default printer";
    fila.Recusa();
    try {
        relatorio.Imprime();
        ADD_FAILURE() << "a queue refusing jobs took the print";
    } catch (const EPrinter& e) {
        EXPECT_TRUE(e.Message().contains(fila.Nome())) << e.Message().toStdString();
    }
    // Accepting again must let the same report print with no reload.
    fila.Aceita();
    ASSERT_NO_THROW(relatorio.Imprime());
    EXPECT_EQ(fila.Impressos().size(), 2);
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
    // Files modified more than a second before printing cannot be this job and are skipped.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    relatorio.Imprime();

    // The test queue writes each job into a new file of that folder.
    QElapsedTimer relogio;
    relogio.start();
    QString impresso;
    // Polls for up to 20 seconds, every 50 ms. Each pass reads the newest PDFs first, since
    // QDir::Time sorts by newest, until one contains the street number.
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
