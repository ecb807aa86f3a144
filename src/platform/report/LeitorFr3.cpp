#include "LeitorFr3.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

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

bool EhBanda(const QString& classe) {
    return kBandas.contains(classe) ||
           (classe.startsWith(QStringLiteral("Tfrx")) && classe.endsWith(QStringLiteral("Band")));
}

// Colours of the windowing platform: BGR integers, negative system colours, or names.
std::optional<QColor> CorDeSistema(quint32 valor) {
    switch (valor & 0xFF) {
    case 5:  // clWindow
    case 14: // clHighlightText
    case 20: // clBtnHighlight
        return QColor(Qt::white);
    case 15: // clBtnFace
        return QColor(0xF0, 0xF0, 0xF0);
    case 13: // clHighlight
        return QColor(0x00, 0x78, 0xD7);
    case 16: // clBtnShadow
        return QColor(0xA0, 0xA0, 0xA0);
    case 17: // clGrayText
        return QColor(0x6D, 0x6D, 0x6D);
    default: // the text colours
        return QColor(Qt::black);
    }
}

std::optional<QColor> CorDoValor(qint64 valor) {
    const auto bits = quint32(valor);
    if (bits == 0x1FFFFFFF || bits == 0x20000000) // clNone, clDefault
        return std::nullopt;
    if (bits & 0x80000000)
        return CorDeSistema(bits);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

const QHash<QString, qint64>& CoresPorNome() {
    static const QHash<QString, qint64> cores = {
        {QStringLiteral("clblack"), 0x000000},      {QStringLiteral("clmaroon"), 0x000080},
        {QStringLiteral("clgreen"), 0x008000},      {QStringLiteral("clolive"), 0x008080},
        {QStringLiteral("clnavy"), 0x800000},       {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000},       {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0},     {QStringLiteral("clred"), 0x0000FF},
        {QStringLiteral("cllime"), 0x00FF00},       {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000},       {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0xFFFF00},       {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clnone"), 0x1FFFFFFF},     {QStringLiteral("cldefault"), 0x20000000},
        {QStringLiteral("clwindow"), -16777211},    {QStringLiteral("clwindowtext"), -16777208},
        {QStringLiteral("clbtnface"), -16777201},   {QStringLiteral("clbtntext"), -16777198},
        {QStringLiteral("clhighlight"), -16777203}, {QStringLiteral("clhighlighttext"), -16777202},
        {QStringLiteral("clgraytext"), -16777199},  {QStringLiteral("clbtnshadow"), -16777200},
    };
    return cores;
}

class Leitor {
public:
    Leitor(const QString& arquivo, QIODevice& dispositivo) : m_arquivo(arquivo), m_xml(&dispositivo) {}

    ModeloFr3 Le();

private:
    [[noreturn]] void Falha(const QString& motivo) const;
    void Avisa(const QString& motivo) const;

    void LeRelatorio();
    void LePagina();
    void LeBanda(TfrxReportPage& pagina);
    std::unique_ptr<TfrxView> LeObjeto();
    std::unique_ptr<TfrxMemoView> LeMemo();
    std::unique_ptr<TfrxLineView> LeLinha();
    std::unique_ptr<TfrxShapeView> LeForma();
    std::unique_ptr<TfrxPictureView> LeFigura();
    void LeOpcoesDeImpressao();

    bool Tem(const QString& atributo) const { return m_xml.attributes().hasAttribute(atributo); }
    QString Texto(const QString& atributo, const QString& padrao = QString()) const;
    double Numero(const QString& atributo, double padrao) const;
    bool Logico(const QString& atributo, bool padrao) const;
    std::optional<QColor> Cor(const QString& atributo, std::optional<QColor> padrao) const;
    QRectF Caixa() const;
    Moldura LeMoldura() const;
    FonteRelatorio LeFonte() const;
    QString TextoDoMemo() const;

    QString m_arquivo;
    QXmlStreamReader m_xml;
    ModeloFr3 m_modelo;
};

void Leitor::Falha(const QString& motivo) const {
    throw ERelatorioInvalido(QStringLiteral("Modelo de relatório inválido \"%1\", linha %2: %3")
                                 .arg(m_arquivo)
                                 .arg(m_xml.lineNumber())
                                 .arg(motivo));
}

void Leitor::Avisa(const QString& motivo) const {
    AvisaRelatorio(QStringLiteral("%1, linha %2: %3").arg(m_arquivo).arg(m_xml.lineNumber()).arg(motivo));
}

ModeloFr3 Leitor::Le() {
    if (!m_xml.readNextStartElement())
        Falha(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("o arquivo não contém XML"));
    if (m_xml.name() != kRaiz)
        Falha(QStringLiteral("o elemento principal é <%1>, esperado <%2>").arg(m_xml.name(), kRaiz));
    LeRelatorio();
    while (!m_xml.atEnd())
        m_xml.readNext(); // anything after the report must still be well-formed
    if (m_xml.hasError())
        Falha(m_xml.errorString());
    if (m_modelo.paginas.empty())
        Falha(QStringLiteral("o modelo não tem página de relatório (%1)").arg(kPagina));
    return std::move(m_modelo);
}

void Leitor::LeRelatorio() {
    LeOpcoesDeImpressao();
    while (m_xml.readNextStartElement()) {
        const QString classe = m_xml.name().toString();
        if (classe == kPagina) {
            LePagina();
            continue;
        }
        if (classe.startsWith(QStringLiteral("Tfrx")) && !kSemImpressao.contains(classe))
            Avisa(QStringLiteral("página %1 \"%2\" ignorada (tipo não suportado)")
                      .arg(classe, Texto(QStringLiteral("Name"))));
        m_xml.skipCurrentElement();
    }
    if (m_xml.hasError())
        Falha(m_xml.errorString());
}

void Leitor::LeOpcoesDeImpressao() {
    TfrxPrintOptions& opcoes = m_modelo.opcoes;
    opcoes.Copies = std::max(1, int(Numero(QStringLiteral("PrintOptions.Copies"), opcoes.Copies)));
    opcoes.Printer = Texto(QStringLiteral("PrintOptions.Printer"), opcoes.Printer);
    opcoes.ShowDialog = Logico(QStringLiteral("PrintOptions.ShowDialog"), opcoes.ShowDialog);
}

void Leitor::LePagina() {
    auto pagina = std::make_unique<TfrxReportPage>();
    pagina->Name = Texto(QStringLiteral("Name"));
    pagina->PapelMm = QSizeF(Numero(QStringLiteral("PaperWidth"), pagina->PapelMm.width()),
                             Numero(QStringLiteral("PaperHeight"), pagina->PapelMm.height()));
    if (pagina->PapelMm.width() <= 0 || pagina->PapelMm.height() <= 0)
        Falha(QStringLiteral("tamanho de papel inválido"));
    const QMarginsF& m = pagina->MargensMm;
    pagina->MargensMm = QMarginsF(
        Numero(QStringLiteral("LeftMargin"), m.left()), Numero(QStringLiteral("TopMargin"), m.top()),
        Numero(QStringLiteral("RightMargin"), m.right()), Numero(QStringLiteral("BottomMargin"), m.bottom()));
    LeOpcoesDeImpressao();
    while (m_xml.readNextStartElement()) {
        if (EhBanda(m_xml.name().toString())) {
            LeBanda(*pagina);
        } else if (auto objeto = LeObjeto()) {
            pagina->ObjetosSoltos.push_back(std::move(objeto));
        }
    }
    if (m_xml.hasError())
        Falha(m_xml.errorString());
    m_modelo.paginas.push_back(std::move(pagina));
}

void Leitor::LeBanda(TfrxReportPage& pagina) {
    auto banda = std::make_unique<TfrxBand>(m_xml.name().toString());
    banda->Name = Texto(QStringLiteral("Name"));
    banda->Caixa = Caixa();
    while (m_xml.readNextStartElement()) {
        if (auto objeto = LeObjeto())
            banda->Objetos.push_back(std::move(objeto));
    }
    if (m_xml.hasError())
        Falha(m_xml.errorString());
    pagina.Bandas.push_back(std::move(banda));
}

std::unique_ptr<TfrxView> Leitor::LeObjeto() {
    const QString classe = m_xml.name().toString();
    std::unique_ptr<TfrxView> objeto;
    if (classe == QStringLiteral("TfrxMemoView"))
        objeto = LeMemo();
    else if (classe == QStringLiteral("TfrxLineView"))
        objeto = LeLinha();
    else if (classe == QStringLiteral("TfrxShapeView"))
        objeto = LeForma();
    else if (classe == QStringLiteral("TfrxPictureView"))
        objeto = LeFigura();
    else
        Avisa(QStringLiteral("objeto %1 \"%2\" ignorado (tipo não suportado)")
                  .arg(classe, Texto(QStringLiteral("Name"))));
    if (objeto) {
        objeto->Name = Texto(QStringLiteral("Name"));
        objeto->Caixa = Caixa();
    }
    m_xml.skipCurrentElement(); // formats, highlights and other details of the object
    if (m_xml.hasError())
        Falha(m_xml.errorString());
    return objeto;
}

std::unique_ptr<TfrxMemoView> Leitor::LeMemo() {
    auto memo = std::make_unique<TfrxMemoView>();
    memo->Fonte = LeFonte();
    const QString h = Texto(QStringLiteral("HAlign"), QStringLiteral("haLeft"));
    if (h == QStringLiteral("haLeft"))
        memo->HAlign = AlinhamentoH::Esquerda;
    else if (h == QStringLiteral("haRight"))
        memo->HAlign = AlinhamentoH::Direita;
    else if (h == QStringLiteral("haCenter"))
        memo->HAlign = AlinhamentoH::Centro;
    else if (h == QStringLiteral("haBlock"))
        memo->HAlign = AlinhamentoH::Justificado;
    else
        Falha(QStringLiteral("alinhamento horizontal inválido \"%1\"").arg(h));
    const QString v = Texto(QStringLiteral("VAlign"), QStringLiteral("vaTop"));
    if (v == QStringLiteral("vaTop"))
        memo->VAlign = AlinhamentoV::Topo;
    else if (v == QStringLiteral("vaBottom"))
        memo->VAlign = AlinhamentoV::Base;
    else if (v == QStringLiteral("vaCenter"))
        memo->VAlign = AlinhamentoV::Centro;
    else
        Falha(QStringLiteral("alinhamento vertical inválido \"%1\"").arg(v));
    memo->WordWrap = Logico(QStringLiteral("WordWrap"), memo->WordWrap);
    memo->AllowExpressions = Logico(QStringLiteral("AllowExpressions"), memo->AllowExpressions);
    memo->GapX = Numero(QStringLiteral("GapX"), memo->GapX);
    memo->GapY = Numero(QStringLiteral("GapY"), memo->GapY);
    memo->Cor = Cor(QStringLiteral("Color"), std::nullopt).value_or(QColor());
    memo->Frame = LeMoldura();
    memo->SetText(TextoDoMemo());
    return memo;
}

std::unique_ptr<TfrxLineView> Leitor::LeLinha() {
    auto linha = std::make_unique<TfrxLineView>();
    linha->Frame = LeMoldura();
    return linha;
}

std::unique_ptr<TfrxShapeView> Leitor::LeForma() {
    auto forma = std::make_unique<TfrxShapeView>();
    const QString tipo = Texto(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
    if (tipo == QStringLiteral("skRoundRectangle"))
        forma->Shape = FormaShape::RetanguloArredondado;
    else if (tipo == QStringLiteral("skEllipse"))
        forma->Shape = FormaShape::Elipse;
    else if (tipo != QStringLiteral("skRectangle"))
        Avisa(QStringLiteral("forma %1 de \"%2\" desenhada como retângulo")
                  .arg(tipo, Texto(QStringLiteral("Name"))));
    forma->Cor = Cor(QStringLiteral("Color"), std::nullopt).value_or(QColor());
    forma->Frame = LeMoldura();
    return forma;
}

std::unique_ptr<TfrxPictureView> Leitor::LeFigura() {
    auto figura = std::make_unique<TfrxPictureView>();
    figura->Stretched = Logico(QStringLiteral("Stretched"), figura->Stretched);
    figura->KeepAspectRatio = Logico(QStringLiteral("KeepAspectRatio"), figura->KeepAspectRatio);
    figura->Center = Logico(QStringLiteral("Center"), figura->Center);
    const QByteArray dados = QByteArray::fromHex(Texto(QStringLiteral("Picture.PropData")).toLatin1());
    if (dados.isEmpty())
        return figura;
    // The stream names the picture's class (one length byte, then the name); some classes put the
    // data's size in four bytes before the data itself.
    const QByteArray imagem = dados.mid(1 + quint8(dados.at(0)));
    if (!figura->Imagem.loadFromData(imagem) && !figura->Imagem.loadFromData(imagem.mid(4)))
        Avisa(QStringLiteral("imagem de \"%1\" não pôde ser lida").arg(Texto(QStringLiteral("Name"))));
    return figura;
}

QString Leitor::Texto(const QString& atributo, const QString& padrao) const {
    const QXmlStreamAttributes atributos = m_xml.attributes();
    return atributos.hasAttribute(atributo) ? atributos.value(atributo).toString() : padrao;
}

double Leitor::Numero(const QString& atributo, double padrao) const {
    if (!Tem(atributo))
        return padrao;
    QString texto = Texto(atributo).trimmed();
    texto.replace(u',', u'.');
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    if (!ok)
        Falha(QStringLiteral("número inválido \"%1\" em %2").arg(Texto(atributo), atributo));
    return valor;
}

bool Leitor::Logico(const QString& atributo, bool padrao) const {
    if (!Tem(atributo))
        return padrao;
    const QString texto = Texto(atributo).trimmed();
    if (texto.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (texto.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    Falha(QStringLiteral("valor lógico inválido \"%1\" em %2").arg(texto, atributo));
}

std::optional<QColor> Leitor::Cor(const QString& atributo, std::optional<QColor> padrao) const {
    if (!Tem(atributo))
        return padrao;
    const QString texto = Texto(atributo).trimmed();
    bool ok = false;
    qint64 valor = texto.startsWith(u'$') ? texto.mid(1).toLongLong(&ok, 16) : texto.toLongLong(&ok);
    if (!ok) {
        const auto nome = CoresPorNome().constFind(texto.toLower());
        if (nome == CoresPorNome().cend())
            Falha(QStringLiteral("cor inválida \"%1\" em %2").arg(texto, atributo));
        valor = nome.value();
    }
    return CorDoValor(valor);
}

QRectF Leitor::Caixa() const {
    return QRectF(Numero(QStringLiteral("Left"), 0), Numero(QStringLiteral("Top"), 0),
                  Numero(QStringLiteral("Width"), 0), Numero(QStringLiteral("Height"), 0));
}

// A set of flags: a number, or names such as "[fsBold, fsItalic]".
int Conjunto(const QString& texto, const QStringList& nomes, bool* ok) {
    int bits = texto.trimmed().toInt(ok);
    if (*ok)
        return bits;
    bits = 0;
    QString lista = texto.trimmed();
    if (lista.startsWith(u'[') && lista.endsWith(u']'))
        lista = lista.mid(1, lista.size() - 2);
    *ok = true;
    for (const QString& parte : lista.split(u',', Qt::SkipEmptyParts)) {
        const int indice = nomes.indexOf(parte.trimmed());
        if (indice < 0)
            *ok = false;
        else
            bits |= 1 << indice;
    }
    return bits;
}

Moldura Leitor::LeMoldura() const {
    Moldura moldura;
    if (Tem(QStringLiteral("Frame.Typ"))) {
        bool ok = false;
        const QStringList lados = {QStringLiteral("ftLeft"), QStringLiteral("ftRight"),
                                   QStringLiteral("ftTop"), QStringLiteral("ftBottom")};
        moldura.lados = Conjunto(Texto(QStringLiteral("Frame.Typ")), lados, &ok);
        if (!ok)
            Falha(QStringLiteral("moldura inválida \"%1\"").arg(Texto(QStringLiteral("Frame.Typ"))));
    }
    moldura.largura = Numero(QStringLiteral("Frame.Width"), moldura.largura);
    moldura.cor = Cor(QStringLiteral("Frame.Color"), moldura.cor).value_or(QColor());
    if (!moldura.cor.isValid())
        moldura.lados = 0;
    return moldura;
}

FonteRelatorio Leitor::LeFonte() const {
    FonteRelatorio fonte;
    fonte.nome = Texto(QStringLiteral("Font.Name"), fonte.nome);
    // The height wins when both are written, as in the engine's own files; a negative height is
    // the character height in pixels, a positive one the cell height.
    if (Tem(QStringLiteral("Font.Height")))
        fonte.pontos = std::abs(Numero(QStringLiteral("Font.Height"), 0)) * 72.0 / 96.0;
    else
        fonte.pontos = Numero(QStringLiteral("Font.Size"), fonte.pontos);
    if (fonte.pontos <= 0)
        Falha(QStringLiteral("tamanho de fonte inválido"));
    if (Tem(QStringLiteral("Font.Style"))) {
        bool ok = false;
        const QStringList estilos = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                                     QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
        fonte.estilo = Conjunto(Texto(QStringLiteral("Font.Style")), estilos, &ok);
        if (!ok)
            Falha(QStringLiteral("estilo de fonte inválido \"%1\"").arg(Texto(QStringLiteral("Font.Style"))));
    }
    fonte.cor = Cor(QStringLiteral("Font.Color"), fonte.cor).value_or(QColor(Qt::black));
    return fonte;
}

QString Leitor::TextoDoMemo() const {
    // Character references are already resolved by the XML reader; Memo.UTF8 carries the bytes
    // of UTF-8 text one character each.
    if (Tem(QStringLiteral("Memo.UTF8W")))
        return Texto(QStringLiteral("Memo.UTF8W"));
    if (Tem(QStringLiteral("Memo.UTF8")))
        return QString::fromUtf8(Texto(QStringLiteral("Memo.UTF8")).toLatin1());
    if (Tem(QStringLiteral("Memo.Text")))
        return Texto(QStringLiteral("Memo.Text"));
    return Texto(QStringLiteral("Text"));
}

} // namespace

ModeloFr3 LeModeloFr3(const QString& arquivo) {
    QFile arquivoXml(arquivo);
    if (!arquivoXml.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o modelo de relatório \"%1\": %2")
                              .arg(arquivo, arquivoXml.errorString()));
    return Leitor(arquivo, arquivoXml).Le();
}
