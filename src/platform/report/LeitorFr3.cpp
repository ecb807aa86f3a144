/*
 * Parses an .fr3 report template into a ModeloFr3. LeModeloFr3 reads the file's bytes and hands
 * them to a one-shot Leitor, whose methods walk the XML downward: root report element, then pages,
 * then bands, then printable objects. Each level takes a snapshot of its element's attributes
 * before reading the children, builds the matching Tfrx object and appends it to its parent, so
 * the model keeps file order. Unsupported elements are warned about and skipped. Malformed XML, a
 * wrong root, a template with no page or a barcode rotation that is not a right angle stops the
 * read through Falha. Free helpers work out memo text, barcode data and the images inside picture
 * streams.
 */
#include "LeitorFr3.h"

#include "AtributosFr3.h"
#include "CodificacaoFr3.h"
#include "CodigoBarras.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>

namespace {

// Le checks the root element against kRaiz. kPagina is the only page class read; other Tfrx
// elements at report level are warned about and skipped.
const QString kRaiz = QStringLiteral("TfrxReport");
const QString kPagina = QStringLiteral("TfrxReportPage");

// Band classes of the engine; any other "Tfrx...Band" element counts as a band as well.
const QSet<QString> kBandas = {
    QStringLiteral("TfrxReportTitle"),   QStringLiteral("TfrxReportSummary"),
    QStringLiteral("TfrxPageHeader"),    QStringLiteral("TfrxPageFooter"),
    QStringLiteral("TfrxHeader"),        QStringLiteral("TfrxFooter"),
    QStringLiteral("TfrxMasterData"),    QStringLiteral("TfrxDetailData"),
    QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxDataBand4"),
    QStringLiteral("TfrxDataBand5"),     QStringLiteral("TfrxDataBand6"),
    QStringLiteral("TfrxGroupHeader"),   QStringLiteral("TfrxGroupFooter"),
    QStringLiteral("TfrxColumnHeader"),  QStringLiteral("TfrxColumnFooter"),
    QStringLiteral("TfrxChild"),         QStringLiteral("TfrxOverlay"),
};

// Report-level elements that hold data definitions only; nothing of them prints.
const QSet<QString> kSemImpressao = {
    QStringLiteral("TfrxDataPage"),
    QStringLiteral("Datasets"),
    QStringLiteral("Variables"),
    QStringLiteral("Styles"),
};

// The largest paper the engine lays out, in millimetres.
constexpr double kMaiorPapel = 5000;
// Narrower than any receipt or label stock: a smaller page is a typing slip in the template.
constexpr double kMenorPapel = 10;

// The set and the suffix rule cover different names: "TfrxDataBand4" does not end in "Band" and so
// must be listed, while an unlisted name such as "TfrxXyzBand" still passes by its suffix.
bool EhBanda(const QString& classe) {
    return kBandas.contains(classe) ||
           (classe.startsWith(QStringLiteral("Tfrx")) && classe.endsWith(QStringLiteral("Band")));
}

// A data field bound to the object prints what the field holds: the field as an expression.
QString CampoLigado(const AtributosFr3& a) {
    // An empty DataField means the object is unbound, and the empty result sends the caller to its
    // own text.
    const QString campo = a.Texto(QStringLiteral("DataField"));
    if (campo.isEmpty())
        return QString();
    // DataSetName is preferred, with DataSet as the fallback. For example, DataSetName "Vendas"
    // and DataField "Total" give [Vendas."Total"].
    const QString conjunto = a.Texto(QStringLiteral("DataSetName"), a.Texto(QStringLiteral("DataSet")));
    return QStringLiteral("[%1.\"%2\"]").arg(conjunto, campo);
}

// Precedence is bound field, Memo.UTF8W, Memo.UTF8, Memo.Text, then Text. The first attribute that
// is present wins, even when its value is empty.
QString TextoDoMemo(const AtributosFr3& a) {
    const QString campo = CampoLigado(a);
    if (!campo.isEmpty())
        return campo;
    // Character references are already resolved by the XML reader; Memo.UTF8 carries the bytes
    // of UTF-8 text one character each.
    if (a.Tem(QStringLiteral("Memo.UTF8W")))
        return a.Texto(QStringLiteral("Memo.UTF8W"));
    if (a.Tem(QStringLiteral("Memo.UTF8")))
        return QString::fromUtf8(a.Texto(QStringLiteral("Memo.UTF8")).toLatin1());
    if (a.Tem(QStringLiteral("Memo.Text")))
        return a.Texto(QStringLiteral("Memo.Text"));
    return a.Texto(QStringLiteral("Text"));
}

// What a barcode encodes: its bound field, its expression (a quoted literal, or anything else
// worked out like a text object's), or its text.
QString DadosDoCodigo(const AtributosFr3& a) {
    const QString campo = CampoLigado(a);
    if (!campo.isEmpty())
        return campo;
    const QString expressao = a.Texto(QStringLiteral("Expression")).trimmed();
    // A quoted literal loses its outer quotes and its doubled quotes are halved, so 'It''s'
    // becomes It's.
    if (expressao.size() >= 2 && expressao.startsWith(u'\'') && expressao.endsWith(u'\''))
        return expressao.mid(1, expressao.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (!expressao.isEmpty())
        return QStringLiteral("[%1]").arg(expressao);
    return a.Texto(QStringLiteral("Text"));
}

// The graphics a picture's stream may hold. The designer writes the property "Data" (a length
// byte and the name), the binary value's type, four bytes of length and then the graphic; the
// graphic alone is the older form.
QList<QByteArray> GraficosDoFluxo(const QByteArray& fluxo) {
    const QByteArray nome("\x04"
                          "Data");
    // Without the property header the whole stream is the one candidate graphic.
    if (!fluxo.startsWith(nome))
        return {fluxo};
    QList<QByteArray> graficos;
    // Both layouts are tried and each one that fits adds a candidate, so the list can hold zero,
    // one or two graphics. The caller tries them in order.
    for (qsizetype inicio : {nome.size() + 1, nome.size()}) { // with and without the type byte
        // The stream is too short to hold a length field at this offset, so this layout is
        // skipped.
        if (fluxo.size() < inicio + 4)
            continue;
        // The layout with the type byte is accepted only when the byte right after the name is
        // 0x0A.
        if (inicio > nome.size() && fluxo.at(nome.size()) != '\x0A')
            continue;
        // The length is little-endian. With the type byte it sits at bytes 6 to 9 and the graphic
        // starts at byte 10; without it, the length sits at bytes 5 to 8.
        const quint32 tamanho = qFromLittleEndian<quint32>(fluxo.constData() + inicio);
        // The subtraction cannot go negative because of the size check above. A length larger than
        // the bytes that remain drops this candidate.
        if (tamanho <= quint32(fluxo.size() - inicio - 4))
            graficos << fluxo.mid(inicio + 4, tamanho);
    }
    return graficos;
}

// A graphic is its class name (a length byte and the name) and its data; bitmaps and JPEG images
// put four bytes of size before their data.
QImage ImagemDoGrafico(const QByteArray& grafico, QString* classe) {
    // An empty graphic gives a null image and leaves classe as it was.
    if (grafico.isEmpty())
        return QImage();
    // The first byte is the name's length, from 0 to 255. The data starts right after the name.
    const int tamanhoNome = quint8(grafico.at(0));
    *classe = QString::fromLatin1(grafico.mid(1, tamanhoNome));
    const QByteArray dados = grafico.mid(1 + tamanhoNome);
    QImage imagem;
    // Formats that identify themselves load from the data as it is. Otherwise the four-byte size
    // is skipped and exactly that many bytes are loaded.
    if (imagem.loadFromData(dados))
        return imagem;
    if (dados.size() > 4 && imagem.loadFromData(dados.mid(4, qFromLittleEndian<quint32>(dados.constData()))))
        return imagem;
    return QImage();
}

// Leitor is a one-shot reader: m_xml and m_modelo accumulate state, so Le is called once per
// instance.
class Leitor {
public:
    explicit Leitor(const QString& arquivo) : m_arquivo(arquivo) {}

    ModeloFr3 Le(const QByteArray& bytes);

private:
    // This is a snapshot of the current element's attributes and line. It is right only while the
    // reader stands on that start element, so each reading method takes it before it reads any
    // child.
    AtributosFr3 Atributos() const { return AtributosFr3(m_arquivo, m_xml.lineNumber(), m_xml.attributes()); }
    // Reports the error at the current element's line. It is marked noreturn, so callers go on as
    // if the read has stopped.
    [[noreturn]] void Falha(const QString& motivo) const { Atributos().Falha(motivo); }
    void ConfirmaXml() const;

    void LeRelatorio();
    void LePagina();
    void LeBanda(TfrxReportPage& pagina);
    std::unique_ptr<TfrxView> LeObjeto();
    std::unique_ptr<TfrxMemoView> LeMemo(const AtributosFr3& a, const QString& classe);
    std::unique_ptr<TfrxLineView> LeLinha(const AtributosFr3& a);
    std::unique_ptr<TfrxShapeView> LeForma(const AtributosFr3& a);
    std::unique_ptr<TfrxPictureView> LeFigura(const AtributosFr3& a);
    std::unique_ptr<TfrxBarCodeView> LeCodigo(const AtributosFr3& a, const QString& classe);
    void LeOpcoesDeImpressao();

    QString m_arquivo;
    QXmlStreamReader m_xml;
    ModeloFr3 m_modelo;
};

// Stops at the XML reader's error, in Portuguese, at the line where it found it.
void Leitor::ConfirmaXml() const {
    // readNextStartElement returns false both at an element's end and on an error; calling this
    // after each loop tells the two apart.
    if (m_xml.hasError())
        Falha(ErroXmlEmPortugues(m_xml.errorString()));
}

ModeloFr3 Leitor::Le(const QByteArray& bytes) {
    // When DecodificaModelo yields text, the reader gets that text. Otherwise it gets the raw
    // bytes and works out the encoding itself.
    if (const std::optional<TextoFr3> texto = DecodificaModelo(bytes)) {
        m_xml.addData(texto->texto);
        // A line whose bytes are not UTF-8 only gives a warning naming the line; it does not stop
        // the read.
        if (texto->linhaForaDoUtf8 > 0)
            AvisaRelatorio(QStringLiteral("%1, linha %2: bytes que não são UTF-8 lidos como Windows-1252")
                               .arg(m_arquivo)
                               .arg(texto->linhaForaDoUtf8));
    } else {
        m_xml.addData(bytes);
    }
    // Finding no start element means either an XML error, which ConfirmaXml reports first, or a
    // document with no element at all.
    if (!m_xml.readNextStartElement()) {
        ConfirmaXml();
        Falha(QStringLiteral("o arquivo não contém XML"));
    }
    if (m_xml.name() != kRaiz)
        Falha(QStringLiteral("o elemento principal é <%1>, esperado <%2>").arg(m_xml.name(), kRaiz));
    LeRelatorio();
    // The rest of the file is read through so that trailing garbage or a second root is reported
    // by ConfirmaXml.
    while (!m_xml.atEnd())
        m_xml.readNext(); // anything after the report must still be well-formed
    ConfirmaXml();
    // A well-formed template still fails when it has no TfrxReportPage.
    if (m_modelo.paginas.empty())
        Falha(QStringLiteral("o modelo não tem página de relatório (%1)").arg(kPagina));
    // The model is moved out of the member, which is why the reader is not used again.
    return std::move(m_modelo);
}

void Leitor::LeRelatorio() {
    // Taken before the child loop, since reading children moves the reader off the root element.
    const AtributosFr3 a = Atributos();
    m_modelo.opcoesRelatorio = {a.Texto(QStringLiteral("ReportOptions.Name")),
                                a.Texto(QStringLiteral("ReportOptions.Author")),
                                a.Texto(QStringLiteral("ReportOptions.Description.Text"))};
    // Print options on the root come first; pages read them again and can override them.
    LeOpcoesDeImpressao();
    while (m_xml.readNextStartElement()) {
        const QString classe = m_xml.name().toString();
        if (classe == kPagina) {
            LePagina();
            continue;
        }
        // Unknown Tfrx elements get a warning. Data definitions and elements whose names do not
        // start with Tfrx are skipped silently.
        if (classe.startsWith(QStringLiteral("Tfrx")) && !kSemImpressao.contains(classe))
            Atributos().Avisa(QStringLiteral("página %1 \"%2\" ignorada (tipo não suportado)")
                                  .arg(classe, Atributos().Texto(QStringLiteral("Name"))));
        // Skips the whole subtree and leaves the reader on its end tag, so the loop goes on with
        // the next sibling.
        m_xml.skipCurrentElement();
    }
    ConfirmaXml();
}

void Leitor::LeOpcoesDeImpressao() {
    const AtributosFr3 a = Atributos();
    TfrxPrintOptions& opcoes = m_modelo.opcoes;
    // Copies is read in the range 0 to 999, with the current value as the default, then raised to
    // at least 1. A written 0 therefore prints one copy.
    opcoes.Copies = std::max(1, a.Inteiro(QStringLiteral("PrintOptions.Copies"), opcoes.Copies, 0, 999));
    // The current value is the default, so a missing attribute keeps what the root or an earlier
    // page set.
    opcoes.Printer = a.Texto(QStringLiteral("PrintOptions.Printer"), opcoes.Printer);
    opcoes.ShowDialog = a.Logico(QStringLiteral("PrintOptions.ShowDialog"), opcoes.ShowDialog);
}

// Reading print options here, with the current values as defaults, lets a page's attributes
// override the root's; a later page overrides an earlier one.
void Leitor::LePagina() {
    const AtributosFr3 a = Atributos();
    auto pagina = std::make_unique<TfrxReportPage>();
    pagina->Name = a.Texto(QStringLiteral("Name"));
    pagina->Visible = a.Logico(QStringLiteral("Visible"), true);
    pagina->PapelMm =
        QSizeF(a.Numero(QStringLiteral("PaperWidth"), pagina->PapelMm.width(), kMenorPapel, kMaiorPapel),
               a.Numero(QStringLiteral("PaperHeight"), pagina->PapelMm.height(), kMenorPapel, kMaiorPapel));
    // m refers to the current margins. All four values are read from it before the new QMarginsF
    // replaces them.
    const QMarginsF& m = pagina->MargensMm;
    pagina->MargensMm = QMarginsF(a.Numero(QStringLiteral("LeftMargin"), m.left(), 0, kMaiorPapel),
                                  a.Numero(QStringLiteral("TopMargin"), m.top(), 0, kMaiorPapel),
                                  a.Numero(QStringLiteral("RightMargin"), m.right(), 0, kMaiorPapel),
                                  a.Numero(QStringLiteral("BottomMargin"), m.bottom(), 0, kMaiorPapel));
    pagina->EndlessHeight = a.Logico(QStringLiteral("EndlessHeight"), false);
    pagina->TitleBeforeHeader = a.Logico(QStringLiteral("TitleBeforeHeader"), true);
    LeOpcoesDeImpressao();
    // Band elements go to LeBanda; any other child is a loose object placed on the page itself.
    while (m_xml.readNextStartElement()) {
        if (EhBanda(m_xml.name().toString())) {
            LeBanda(*pagina);
        } else if (auto objeto = LeObjeto()) {
            pagina->ObjetosSoltos.push_back(std::move(objeto));
        }
    }
    ConfirmaXml();
    m_modelo.paginas.push_back(std::move(pagina));
}

void Leitor::LeBanda(TfrxReportPage& pagina) {
    const AtributosFr3 a = Atributos();
    // The element name is kept as the class, and TfrxBand's kind tests compare against it.
    auto banda = std::make_unique<TfrxBand>(m_xml.name().toString());
    banda->Name = a.Texto(QStringLiteral("Name"));
    banda->Caixa = a.Caixa();
    banda->Visible = a.Logico(QStringLiteral("Visible"), true);
    banda->Child = a.Texto(QStringLiteral("Child"));
    // Each child goes through LeObjeto, so a band nested in a band is warned about as an
    // unsupported object.
    while (m_xml.readNextStartElement()) {
        if (auto objeto = LeObjeto())
            banda->Objetos.push_back(std::move(objeto));
    }
    ConfirmaXml();
    pagina.Bandas.push_back(std::move(banda));
}

// Every path ends in skipCurrentElement, so the caller's loop always resumes after this element,
// whether an object was built or not.
std::unique_ptr<TfrxView> Leitor::LeObjeto() {
    const QString classe = m_xml.name().toString();
    const AtributosFr3 a = Atributos();
    std::unique_ptr<TfrxView> objeto;
    if (classe == QStringLiteral("TfrxMemoView") || classe == QStringLiteral("TfrxSysMemoView"))
        objeto = LeMemo(a, classe);
    else if (classe == QStringLiteral("TfrxLineView"))
        objeto = LeLinha(a);
    else if (classe == QStringLiteral("TfrxShapeView"))
        objeto = LeForma(a);
    else if (classe == QStringLiteral("TfrxPictureView"))
        objeto = LeFigura(a);
    else if (classe == QStringLiteral("TfrxBarCodeView") || classe == QStringLiteral("TfrxBarcode2DView"))
        objeto = LeCodigo(a, classe);
    else
        a.Avisa(QStringLiteral("objeto %1 \"%2\" ignorado (tipo não suportado)")
                    .arg(classe, a.Texto(QStringLiteral("Name"))));
    // Name, box and visibility are set here once for every supported kind. An unsupported kind
    // returns null.
    if (objeto) {
        objeto->Name = a.Texto(QStringLiteral("Name"));
        objeto->Caixa = a.Caixa();
        objeto->Visible = a.Logico(QStringLiteral("Visible"), true);
    }
    m_xml.skipCurrentElement(); // formats, highlights and other details of the object
    ConfirmaXml();
    return objeto;
}

// Each attribute falls back to the memo's own initial value, so missing attributes keep
// TfrxMemoView's defaults.
std::unique_ptr<TfrxMemoView> Leitor::LeMemo(const AtributosFr3& a, const QString& classe) {
    auto memo = std::make_unique<TfrxMemoView>(classe);
    memo->Fonte = a.Fonte();
    memo->HAlign = a.HAlign();
    memo->VAlign = a.VAlign();
    memo->WordWrap = a.Logico(QStringLiteral("WordWrap"), memo->WordWrap);
    memo->AllowExpressions = a.Logico(QStringLiteral("AllowExpressions"), memo->AllowExpressions);
    memo->AllowHTML = a.Logico(QStringLiteral("AllowHTML"), memo->AllowHTML);
    memo->Clipped = a.Logico(QStringLiteral("Clipped"), memo->Clipped);
    memo->GapX = a.Numero(QStringLiteral("GapX"), memo->GapX);
    memo->GapY = a.Numero(QStringLiteral("GapY"), memo->GapY);
    memo->Fill = a.Fill();
    memo->Frame = a.Frame();
    memo->SetText(TextoDoMemo(a));
    return memo;
}

// A line keeps only its frame; where it runs comes from the box that LeObjeto sets.
std::unique_ptr<TfrxLineView> Leitor::LeLinha(const AtributosFr3& a) {
    auto linha = std::make_unique<TfrxLineView>();
    linha->Frame = a.Frame();
    return linha;
}

std::unique_ptr<TfrxShapeView> Leitor::LeForma(const AtributosFr3& a) {
    auto forma = std::make_unique<TfrxShapeView>();
    // A missing Shape means a rectangle. Unknown names keep the rectangle default, with a warning.
    const QString tipo = a.Texto(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
    if (tipo == QStringLiteral("skRoundRectangle"))
        forma->Shape = FormaShape::RetanguloArredondado;
    else if (tipo == QStringLiteral("skEllipse"))
        forma->Shape = FormaShape::Elipse;
    else if (tipo != QStringLiteral("skRectangle"))
        a.Avisa(QStringLiteral("forma %1 de \"%2\" desenhada como retângulo")
                    .arg(tipo, a.Texto(QStringLiteral("Name"))));
    forma->Fill = a.Fill();
    forma->Frame = a.Frame();
    return forma;
}

std::unique_ptr<TfrxPictureView> Leitor::LeFigura(const AtributosFr3& a) {
    auto figura = std::make_unique<TfrxPictureView>();
    figura->Stretched = a.Logico(QStringLiteral("Stretched"), figura->Stretched);
    figura->KeepAspectRatio = a.Logico(QStringLiteral("KeepAspectRatio"), figura->KeepAspectRatio);
    figura->Center = a.Logico(QStringLiteral("Center"), figura->Center);
    // The picture stream is stored as hex text, so toLatin1 loses nothing before the hex is
    // decoded.
    const QByteArray fluxo = QByteArray::fromHex(a.Texto(QStringLiteral("Picture.PropData")).toLatin1());
    // A picture with no data is kept with a null image and no warning.
    if (fluxo.isEmpty())
        return figura;
    QString classe;
    // The first candidate that gives a non-null image wins. classe ends up holding the class name
    // of the last graphic tried, which the warning uses.
    for (const QByteArray& grafico : GraficosDoFluxo(fluxo)) {
        figura->Imagem = ImagemDoGrafico(grafico, &classe);
        if (!figura->Imagem.isNull())
            return figura;
    }
    a.Avisa(
        QStringLiteral("imagem %1 de \"%2\" não pôde ser lida").arg(classe, a.Texto(QStringLiteral("Name"))));
    return figura;
}

std::unique_ptr<TfrxBarCodeView> Leitor::LeCodigo(const AtributosFr3& a, const QString& classe) {
    // A BarType that is not supported drops the object with a warning; LeObjeto still skips its
    // element.
    const QString tipo = a.Texto(QStringLiteral("BarType"));
    if (!TfrxBarCodeView::TipoSuportado(tipo)) {
        a.Avisa(QStringLiteral("objeto %1 \"%2\" ignorado (tipo de código \"%3\" não suportado)")
                    .arg(classe, a.Texto(QStringLiteral("Name")), tipo));
        return nullptr;
    }
    auto codigo = std::make_unique<TfrxBarCodeView>(classe);
    codigo->BarType = tipo;
    // ShowText defaults to true for linear codes and false for two-dimensional ones.
    codigo->ShowText = a.Logico(QStringLiteral("ShowText"), !codigo->Bidimensional());
    codigo->CalcCheckSum = a.Logico(QStringLiteral("CalcCheckSum"), codigo->CalcCheckSum);
    // A rotation outside the multiples of 90 stops the whole template read; the object is not just
    // dropped.
    codigo->Rotation = a.Inteiro(QStringLiteral("Rotation"), 0, 0, 359);
    if (codigo->Rotation % 90 != 0)
        a.Falha(QStringLiteral("rotação %1 de \"%2\" não suportada")
                    .arg(codigo->Rotation)
                    .arg(a.Texto(QStringLiteral("Name"))));
    codigo->Zoom = a.Numero(QStringLiteral("Zoom"), codigo->Zoom, 0.01, 100);
    codigo->PixelSize = a.Numero(QStringLiteral("BarProperties.PixelSize"), codigo->PixelSize, 0.01, 100);
    codigo->QuietZone = a.Inteiro(QStringLiteral("BarProperties.QuietZone"), 0, 0, 100);
    const QStringList niveis = {QStringLiteral("ecL"), QStringLiteral("ecM"), QStringLiteral("ecQ"),
                                QStringLiteral("ecH")};
    // With no attribute the default -1 becomes 0. A listed level becomes its position plus one, so
    // ecL gives 1 and ecH gives 4.
    codigo->ErrorLevel = a.Opcao(QStringLiteral("BarProperties.ErrorLevels"), niveis, -1) + 1;
    codigo->HAlign = a.HAlign();
    codigo->Fonte = a.Fonte();
    codigo->Fill = a.Fill();
    codigo->Frame = a.Frame();
    // The data comes from the bound field first, then the expression, then Text.
    codigo->SetText(DadosDoCodigo(a));
    return codigo;
}

} // namespace

// The whole file is read before parsing, so opening and reading failures raise EInOutError, apart
// from the template errors that Leitor raises.
ModeloFr3 LeModeloFr3(const QString& arquivo) {
    QFile arquivoXml(arquivo);
    if (!arquivoXml.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o modelo de relatório \"%1\": %2")
                              .arg(arquivo, arquivoXml.errorString()));
    const QByteArray bytes = arquivoXml.readAll();
    // readAll reports no failure by itself, so the device's error state is checked afterwards.
    if (arquivoXml.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o modelo de relatório \"%1\": %2")
                              .arg(arquivo, arquivoXml.errorString()));
    return Leitor(arquivo).Le(bytes);
}
