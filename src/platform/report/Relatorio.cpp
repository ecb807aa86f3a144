/*
 * Turns a loaded .fr3 design into prepared pages and draws them as images, as PDF or through any
 * painter. PrepareReport passes each visible design page to PreparaPagina. OrdenaBandas sorts that
 * page's bands by kind and splits them into flow, repeated-header, footer and overlay lists, and
 * PreparaPagina stacks clones of the visible objects at absolute template-pixel boxes, opening a
 * new prepared page when a band overflows. ResolveExpressoes then expands bracketed variables in
 * the clones only, so the design objects can be refilled and prepared again. Renderiza scales a
 * prepared page to a device rectangle, and the export functions prepare first when nothing is
 * prepared.
 */
#include "Relatorio.h"

#include "CodigoBarras.h"
#include "LeitorFr3.h"
#include "platform/DataHora.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A function-local static, so the receiver exists before its first use; it is shared by every
// report in the process, and DefineAvisoRelatorio replaces it.
AvisoRelatorio& Aviso() {
    static AvisoRelatorio aviso;
    return aviso;
}

// One object placed on a prepared page. It owns its own clone, so later fills of the design's
// objects leave pages that are already prepared unchanged.
struct ItemPreparado {
    QRectF caixa; // template pixels from the paper's top-left corner
    std::unique_ptr<TfrxView> objeto;
};

bool MesmoNome(const TfrxComponent& objeto, const QString& nome) {
    return objeto.Name.compare(nome, Qt::CaseInsensitive) == 0;
}

// Where a band prints among the bands of its page, by its kind; bands of other kinds print after
// the data and its footers. Page footers, overlays and child bands have places of their own.
int OrdemDaBanda(const TfrxBand& banda, bool tituloAntesDoCabecalho) {
    // Even steps leave room for the title's other place (5), between the column header (4) and the
    // header (6). Unknown kinds get 26, between footer (24) and summary (28). With
    // tituloAntesDoCabecalho false, a title sorts at 5 and prints below a page header at 2.
    static const QHash<QString, int> ordem = {
        {QStringLiteral("TfrxReportTitle"), 0},   {QStringLiteral("TfrxPageHeader"), 2},
        {QStringLiteral("TfrxColumnHeader"), 4},  {QStringLiteral("TfrxHeader"), 6},
        {QStringLiteral("TfrxGroupHeader"), 8},   {QStringLiteral("TfrxMasterData"), 10},
        {QStringLiteral("TfrxDetailData"), 12},   {QStringLiteral("TfrxSubdetailData"), 14},
        {QStringLiteral("TfrxDataBand4"), 16},    {QStringLiteral("TfrxDataBand5"), 18},
        {QStringLiteral("TfrxDataBand6"), 20},    {QStringLiteral("TfrxGroupFooter"), 22},
        {QStringLiteral("TfrxFooter"), 24},       {QStringLiteral("TfrxReportSummary"), 28},
        {QStringLiteral("TfrxColumnFooter"), 30},
    };
    if (banda.ClassName() == QStringLiteral("TfrxReportTitle") && !tituloAntesDoCabecalho)
        return 5; // below the page and column headers
    return ordem.value(banda.ClassName(), 26);
}

// The band and the child bands that follow it, as far as they are visible.
std::vector<const TfrxBand*> Cadeia(const TfrxBand& banda, const TfrxReportPage& pagina) {
    std::vector<const TfrxBand*> cadeia;
    // Stops at the first hidden band, so a hidden child also drops every child after it, and a
    // hidden main band yields an empty chain.
    for (const TfrxBand* atual = &banda; atual && atual->Visible;) {
        if (std::find(cadeia.begin(), cadeia.end(), atual) != cadeia.end())
            break; // a child that names an earlier band
        cadeia.push_back(atual);
        const TfrxBand* filha = nullptr;
        // When several child bands carry the same name, the last one in the page's list wins,
        // because filha is overwritten on each match.
        for (const auto& outra : pagina.Bandas) {
            if (outra->Filha() && !atual->Child.isEmpty() && MesmoNome(*outra, atual->Child))
                filha = outra.get();
        }
        atual = filha;
    }
    return cadeia;
}

struct BandasDaPagina {
    std::vector<const TfrxBand*> fluxo;         // one below the other, in print order
    std::vector<const TfrxBand*> cabecalhos;    // opening every further page
    std::vector<const TfrxBand*> rodapes;       // at the bottom of every page
    std::vector<const TfrxBand*> sobreposicoes; // over every page
};

BandasDaPagina OrdenaBandas(const TfrxReportPage& pagina) {
    // Child bands are left out here. They enter only through the chain of the band that names
    // them, right after it.
    std::vector<const TfrxBand*> principais;
    for (const auto& banda : pagina.Bandas) {
        if (!banda->Filha())
            principais.push_back(banda.get());
    }
    // stable_sort keeps the design's order among bands of the same kind, so two master data bands
    // print in the order they are declared.
    std::stable_sort(principais.begin(), principais.end(), [&](const TfrxBand* a, const TfrxBand* b) {
        return OrdemDaBanda(*a, pagina.TitleBeforeHeader) < OrdemDaBanda(*b, pagina.TitleBeforeHeader);
    });
    BandasDaPagina bandas;
    for (const TfrxBand* banda : principais) {
        const std::vector<const TfrxBand*> cadeia = Cadeia(*banda, pagina);
        // A page-header chain also goes to the flow, where it prints on the first page, and is
        // copied into cabecalhos for the pages that follow.
        auto& destino = banda->RodapeDePagina() ? bandas.rodapes
                        : banda->Sobreposicao() ? bandas.sobreposicoes
                                                : bandas.fluxo;
        destino.insert(destino.end(), cadeia.begin(), cadeia.end());
        if (banda->CabecalhoDePagina())
            bandas.cabecalhos.insert(bandas.cabecalhos.end(), cadeia.begin(), cadeia.end());
    }
    return bandas;
}

// Heights simply add up because empilha stacks chains without gaps.
double Altura(const std::vector<const TfrxBand*>& bandas) {
    double altura = 0;
    for (const TfrxBand* banda : bandas)
        altura += banda->Caixa.height();
    return altura;
}

// A data field: DataSet."FIELD", also between the angle brackets of a longer expression.
const QRegularExpression& CampoDeDados() {
    // Captures the data set name (letters, digits, underscore, spaces) and the quoted field name.
    // In 'Itens."PRECO" * 2' it matches 'Itens."PRECO"', with captures Itens and PRECO.
    static const QRegularExpression campo(QStringLiteral("([A-Za-z_][\\w ]*)\\.\"([^\"]*)\""));
    return campo;
}

} // namespace

// An empty std::function brings back the qWarning fallback, because AvisaRelatorio tests the
// receiver before calling it.
void DefineAvisoRelatorio(AvisoRelatorio aviso) {
    Aviso() = std::move(aviso);
}

void AvisaRelatorio(const QString& texto) {
    if (Aviso())
        Aviso()(texto);
    else
        qWarning("%s", qUtf8Printable(texto));
}

// papelMm starts as the design page's paper; only its height changes, and only on endless pages.
struct TfrxReport::PaginaPreparada {
    QSizeF papelMm;
    std::vector<ItemPreparado> itens;
};

TfrxReport::TfrxReport() = default;

TfrxReport::~TfrxReport() = default;

// The file is read completely before any member is assigned, so a throw from LeModeloFr3 leaves
// the report as it was. Prepared pages and past warnings belong to the old template and are
// dropped.
void TfrxReport::CarregaDoArquivo(const QString& arquivo) {
    ModeloFr3 modelo = LeModeloFr3(arquivo);
    m_paginas = std::move(modelo.paginas);
    m_opcoes = modelo.opcoes;
    m_opcoesRelatorio = modelo.opcoesRelatorio;
    m_arquivo = arquivo;
    m_preparadas.clear();
    m_avisados.clear();
}

// Searches one page at a time: the page itself, its loose objects, then each band followed by that
// band's objects. The first match wins, so a duplicate name resolves to the earliest object in
// this order.
TfrxComponent* TfrxReport::FindObject(const QString& nome) const {
    for (const auto& pagina : m_paginas) {
        if (MesmoNome(*pagina, nome))
            return pagina.get();
        for (const auto& objeto : pagina->ObjetosSoltos) {
            if (MesmoNome(*objeto, nome))
                return objeto.get();
        }
        for (const auto& banda : pagina->Bandas) {
            if (MesmoNome(*banda, nome))
                return banda.get();
            for (const auto& objeto : banda->Objetos) {
                if (MesmoNome(*objeto, nome))
                    return objeto.get();
            }
        }
    }
    return nullptr;
}

TfrxMemoView* TfrxReport::FindMemo(const QString& nome) const {
    return ComoMemo(FindObject(nome));
}

// Throws instead of returning null, so an object of another kind is told apart from a name the
// template lacks.
TfrxMemoView* ComoMemo(TfrxComponent* objeto) {
    if (!objeto)
        return nullptr;
    if (auto* memo = dynamic_cast<TfrxMemoView*>(objeto))
        return memo;
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

// ExactMatch keeps the custom size instead of snapping to a nearby standard one, so 80 x 297 mm
// roll paper stays 80 mm wide.
QPageLayout LayoutDaPagina(const QSizeF& papelMm) {
    const QPageSize tamanho(papelMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(tamanho, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    // Full-page mode belongs to the layout itself: QPrinter drops a setFullPage() made before it.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// New pages are appended after any kept ones. primeira marks where they start, so only these get
// their expressions resolved. The result is false when nothing came out, for example when every
// page is hidden.
bool TfrxReport::PrepareReport(bool ClearLastReport) {
    if (ClearLastReport)
        m_preparadas.clear();
    const std::size_t primeira = m_preparadas.size();
    for (const auto& pagina : m_paginas)
        PreparaPagina(*pagina);
    ResolveExpressoes(primeira);
    return m_preparadas.size() > primeira;
}

void TfrxReport::PreparaPagina(const TfrxReportPage& pagina) {
    if (!pagina.Visible)
        return;
    const QMarginsF& m = pagina.MargensMm;
    const double k = kPixelsPorMilimetro;
    // The printable rectangle in template pixels. An 80 mm paper with 3 mm side margins gives a
    // width of 74 * k.
    const QRectF area(m.left() * k, m.top() * k, (pagina.PapelMm.width() - m.left() - m.right()) * k,
                      (pagina.PapelMm.height() - m.top() - m.bottom()) * k);
    const BandasDaPagina bandas = OrdenaBandas(pagina);
    const double alturaRodapes = Altura(bandas.rodapes);
    // Roll paper has no page breaks: the page ends where its content does.
    const double limite =
        pagina.EndlessHeight ? std::numeric_limits<double>::infinity() : area.bottom() - alturaRodapes;

    // Each visible object's band-relative box is offset by origem, and a clone is added to the
    // last prepared page; novaPagina must therefore have pushed a page first.
    auto coloca = [&](const std::vector<std::unique_ptr<TfrxView>>& objetos, QPointF origem) {
        for (const auto& objeto : objetos) {
            if (objeto->Visible)
                m_preparadas.back().itens.push_back({objeto->Caixa.translated(origem), objeto->Clone()});
        }
    };
    // Returns the y just below the last band it placed.
    auto empilha = [&](const std::vector<const TfrxBand*>& faixas, double y) {
        for (const TfrxBand* banda : faixas) {
            coloca(banda->Objetos, QPointF(area.left() + banda->Caixa.left(), y));
            y += banda->Caixa.height();
        }
        return y;
    };
    // Loose objects, then overlays, then headers. Renderiza draws items in list order, so later
    // items paint over earlier ones.
    auto novaPagina = [&](bool primeira) {
        m_preparadas.push_back({pagina.PapelMm, {}});
        coloca(pagina.ObjetosSoltos, area.topLeft());
        empilha(bandas.sobreposicoes, area.top());
        // The first page's header has its place among the bands.
        return primeira ? area.top() : empilha(bandas.cabecalhos, area.top());
    };
    // On fixed pages the footers start at limite, so they end on the bottom margin. On endless
    // pages they follow the content directly.
    auto terminaPagina = [&](double y) {
        empilha(bandas.rodapes, pagina.EndlessHeight ? y : limite);
        // Up to a thousandth of a millimetre: the designer's pixel values carry rounding noise.
        if (pagina.EndlessHeight)
            m_preparadas.back().papelMm.setHeight(
                std::ceil(((y + alturaRodapes) / k + m.bottom()) * 1000 - 1e-6) / 1000);
    };

    // A band that does not fit starts a new page.
    double y = novaPagina(true);
    for (const TfrxBand* banda : bandas.fluxo) {
        // When nothing has been placed yet (y still at the top), an oversized band is placed
        // anyway instead of leaving an empty page. Each band causes at most one break. The 0.01 px
        // tolerance keeps a band that fits exactly from breaking.
        if (y + banda->Caixa.height() > limite + 0.01 && y > area.top()) {
            terminaPagina(y);
            y = novaPagina(false);
        }
        y = empilha({banda}, y);
    }
    // Closes the last page even when the flow is empty, so a visible page without flowing bands
    // still yields one prepared page.
    terminaPagina(y);
}

void TfrxReport::ResolveExpressoes(std::size_t primeira) {
    // Read once, so every page of this preparation shows the same moment.
    const TDateTime agora = Agora();
    const QString data = DateToStr(agora);
    const QString hora = TimeToStr(agora);
    // Page numbers and the total count every prepared page, including those kept from an earlier
    // preparation without clearing.
    const int total = int(m_preparadas.size());
    for (std::size_t i = primeira; i < m_preparadas.size(); ++i) {
        for (ItemPreparado& item : m_preparadas[i].itens) {
            // Only text objects with AllowExpressions and every barcode are expanded; other kinds
            // keep their text.
            if (auto* memo = dynamic_cast<TfrxMemoView*>(item.objeto.get())) {
                if (memo->AllowExpressions)
                    memo->SetText(ExpandeExpressoes(memo->Text(), data, hora, int(i) + 1, total));
            } else if (auto* codigo = dynamic_cast<TfrxBarCodeView*>(item.objeto.get())) {
                codigo->SetText(ExpandeExpressoes(codigo->Text(), data, hora, int(i) + 1, total));
                // A non-empty message from Valida is reported once per distinct text through
                // AvisaUmaVez.
                const QString erro = codigo->Valida();
                if (!erro.isEmpty())
                    AvisaUmaVez(QStringLiteral("%1: código \"%2\" não impresso: %3")
                                    .arg(m_arquivo, codigo->Name, erro));
            }
        }
    }
}

// The engine's built-in variables between brackets; data fields print empty; any other bracketed
// text is left as it is.
QString TfrxReport::ExpandeExpressoes(const QString& texto, const QString& data, const QString& hora,
                                      int pagina, int total) {
    // Matches only bracket pairs with no bracket inside. "[[Page#]]" matches the inner "[Page#]",
    // so page 1 prints "[1]".
    static const QRegularExpression expressao(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QString resultado;
    qsizetype inicio = 0;
    for (const QRegularExpressionMatch& achado : expressao.globalMatch(texto)) {
        // Trimmed and lowercased, so "[ Page# ]" and "[PAGE#]" both expand.
        const QString nome = achado.captured(1).trimmed().toLower();
        // By default the whole match, brackets included, is kept, so unknown names print
        // unchanged.
        QString valor = achado.captured(0);
        if (nome == QStringLiteral("date"))
            valor = data;
        else if (nome == QStringLiteral("time"))
            valor = hora;
        else if (nome == QStringLiteral("page") || nome == QStringLiteral("page#"))
            valor = QString::number(pagina);
        else if (nome == QStringLiteral("totalpages") || nome == QStringLiteral("totalpages#"))
            valor = QString::number(total);
        else if (nome == QStringLiteral("report.reportoptions.name"))
            valor = m_opcoesRelatorio.Name;
        else if (nome == QStringLiteral("report.reportoptions.author"))
            valor = m_opcoesRelatorio.Author;
        else if (nome == QStringLiteral("report.reportoptions.description"))
            valor = m_opcoesRelatorio.Description;
        else if (achado.captured(1).contains(CampoDeDados())) {
            // The program fills objects by name, never data sets: a customer must not see the
            // brackets of a field no one fills.
            for (const QRegularExpressionMatch& campo : CampoDeDados().globalMatch(achado.captured(1)))
                AvisaUmaVez(QStringLiteral("%1: campo %2 não é preenchido; impresso vazio")
                                .arg(m_arquivo, campo.captured(0).trimmed()));
            // The whole bracketed expression vanishes, not just the field: "[Itens."PRECO" * 2]"
            // prints nothing.
            valor.clear();
        }
        // Copies the text between matches verbatim. "Pág. [Page#] de [TotalPages#]" on page 2 of 3
        // becomes "Pág. 2 de 3".
        resultado += texto.mid(inicio, achado.capturedStart() - inicio) + valor;
        inicio = achado.capturedEnd();
    }
    return resultado + texto.mid(inicio);
}

void TfrxReport::AvisaUmaVez(const QString& texto) {
    // The set is cleared on each load, so the same text is reported again for a newly loaded
    // template.
    if (!m_avisados.contains(texto)) {
        m_avisados.insert(texto);
        AvisaRelatorio(texto);
    }
}

int TfrxReport::PaginasPreparadas() const {
    return int(m_preparadas.size());
}

const TfrxReport::PaginaPreparada& TfrxReport::Preparada(int pagina) const {
    if (pagina < 0 || pagina >= int(m_preparadas.size()))
        throw Exception(QStringLiteral("Página %1 do relatório não preparada").arg(pagina + 1));
    return m_preparadas[std::size_t(pagina)];
}

QSizeF TfrxReport::PapelMm(int pagina) const {
    return Preparada(pagina).papelMm;
}

// Takes the first item of that name on the page. caixa must not be null; it is left as given when
// nothing matches, so CaixaPreparada then returns an empty QRectF.
const TfrxView* TfrxReport::ObjetoPreparado(const QString& nome, int pagina, QRectF* caixa) const {
    for (const ItemPreparado& item : Preparada(pagina).itens) {
        if (MesmoNome(*item.objeto, nome)) {
            *caixa = item.caixa;
            return item.objeto.get();
        }
    }
    return nullptr;
}

QRectF TfrxReport::CaixaPreparada(const QString& nome, int pagina) const {
    QRectF caixa;
    ObjetoPreparado(nome, pagina, &caixa);
    return caixa;
}

QString TfrxReport::TextoPreparado(const QString& nome, int pagina) const {
    QRectF caixa;
    // Empty both for a missing object and for an object that is not text.
    const auto* memo = dynamic_cast<const TfrxMemoView*>(ObjetoPreparado(nome, pagina, &caixa));
    return memo ? memo->Text() : QString();
}

void TfrxReport::PreparaSeVazio() {
    // Prepares only when no page is prepared. Existing pages are reused as they are, so fills made
    // after a PrepareReport show only after the next one.
    if (m_preparadas.empty() && !PrepareReport(true))
        throw Exception(QStringLiteral("O relatório não tem páginas"));
}

void TfrxReport::Renderiza(QPainter& pintor, const QRectF& paginaEmPixelsDoDispositivo, int pagina) const {
    const PaginaPreparada& preparada = Preparada(pagina);
    const QRectF& destino = paginaEmPixelsDoDispositivo;
    Escala escala;
    escala.origem = destino.topLeft();
    // Separate x and y factors map the paper's template pixels onto the target. An 80 mm paper
    // drawn 640 px wide gives x = 640 / (80 * k).
    escala.x = destino.width() / (preparada.papelMm.width() * kPixelsPorMilimetro);
    escala.y = destino.height() / (preparada.papelMm.height() * kPixelsPorMilimetro);
    pintor.save();
    // Objects reaching past the paper are cut at the page rectangle instead of drawing over
    // whatever surrounds it on the device.
    pintor.setClipRect(destino, Qt::IntersectClip);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    for (const ItemPreparado& item : preparada.itens)
        item.objeto->Desenha(pintor, escala.Mapeia(item.caixa), escala);
    pintor.restore();
}

QImage TfrxReport::Imagem(double dpi, int pagina) {
    PreparaSeVazio();
    const QSizeF papel = PapelMm(pagina);
    // A page narrower than a pixel at a coarse resolution still draws as one pixel.
    const QSize tamanho(int(std::max(1L, std::lround(papel.width() / 25.4 * dpi))),
                        int(std::max(1L, std::lround(papel.height() / 25.4 * dpi))));
    QImage imagem(tamanho, QImage::Format_RGB32);
    if (imagem.isNull())
        throw EInOutError(QStringLiteral("A página de %1 x %2 mm é grande demais para uma imagem de %3 dpi")
                              .arg(papel.width())
                              .arg(papel.height())
                              .arg(dpi));
    // 203 dpi gives 203 / 0.0254 = 7992.1, stored as 7992 dots per metre, so the saved image
    // carries its resolution.
    imagem.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    imagem.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // The image starts with undefined pixels, and paper is white.
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    Renderiza(pintor, QRectF(QPointF(0, 0), QSizeF(tamanho)), pagina);
    return imagem;
}

void TfrxReport::SalvaPng(const QString& arquivo, double dpi, int pagina) {
    if (!Imagem(dpi, pagina).save(arquivo, "PNG"))
        throw EInOutError(QStringLiteral("Não foi possível gravar a imagem \"%1\"").arg(arquivo));
}

void TfrxReport::ExportaPdf(const QString& arquivo) {
    PreparaSeVazio();
    QPdfWriter pdf(arquivo);
    pdf.setCreator(QStringLiteral("KORVA QIR"));
    pdf.setTitle(QFileInfo(m_arquivo).completeBaseName());
    pdf.setResolution(600);
    // The first page's paper is set before painting begins; each later page sets its own in
    // DesenhaPaginas.
    pdf.setPageLayout(LayoutDaPagina(PapelMm(0)));
    QPainter pintor;
    if (!pintor.begin(&pdf))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\"").arg(arquivo));
    DesenhaPaginas(pdf, pintor);
    pintor.end();
}

void TfrxReport::DesenhaPaginas(QPagedPaintDevice& dispositivo, QPainter& pintor) {
    for (int pagina = 0; pagina < PaginasPreparadas(); ++pagina) {
        if (pagina > 0) {
            // The layout is set before newPage so the new page takes its own paper, for example
            // endless pages of different heights.
            dispositivo.setPageLayout(LayoutDaPagina(PapelMm(pagina)));
            dispositivo.newPage();
        }
        Renderiza(pintor, QRectF(0, 0, dispositivo.width(), dispositivo.height()), pagina);
    }
}
