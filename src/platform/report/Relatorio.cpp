#include "Relatorio.h"

#include "LeitorFr3.h"
#include "platform/DataHora.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <cmath>

namespace {

AvisoRelatorio& Aviso() {
    static AvisoRelatorio aviso;
    return aviso;
}

struct ItemPreparado {
    QRectF caixa; // template pixels from the paper's top-left corner
    std::unique_ptr<TfrxView> objeto;
};

bool MesmoNome(const TfrxComponent& objeto, const QString& nome) {
    return objeto.Name.compare(nome, Qt::CaseInsensitive) == 0;
}

// The engine's built-in variables between brackets; any other bracketed text is left as it is.
QString ExpandeExpressoes(const QString& texto, const QString& data, const QString& hora, int pagina,
                          int total) {
    static const QRegularExpression expressao(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QString resultado;
    qsizetype inicio = 0;
    for (const QRegularExpressionMatch& achado : expressao.globalMatch(texto)) {
        const QString nome = achado.captured(1).trimmed().toLower();
        QString valor = achado.captured(0);
        if (nome == QStringLiteral("date"))
            valor = data;
        else if (nome == QStringLiteral("time"))
            valor = hora;
        else if (nome == QStringLiteral("page") || nome == QStringLiteral("page#"))
            valor = QString::number(pagina);
        else if (nome == QStringLiteral("totalpages") || nome == QStringLiteral("totalpages#"))
            valor = QString::number(total);
        resultado += texto.mid(inicio, achado.capturedStart() - inicio) + valor;
        inicio = achado.capturedEnd();
    }
    return resultado + texto.mid(inicio);
}

} // namespace

void DefineAvisoRelatorio(AvisoRelatorio aviso) {
    Aviso() = std::move(aviso);
}

void AvisaRelatorio(const QString& texto) {
    if (Aviso())
        Aviso()(texto);
    else
        qWarning("%s", qUtf8Printable(texto));
}

struct TfrxReport::PaginaPreparada {
    QSizeF papelMm;
    std::vector<ItemPreparado> itens;
};

TfrxReport::TfrxReport() = default;

TfrxReport::~TfrxReport() = default;

void TfrxReport::CarregaDoArquivo(const QString& arquivo) {
    ModeloFr3 modelo = LeModeloFr3(arquivo);
    m_paginas = std::move(modelo.paginas);
    m_opcoes = modelo.opcoes;
    m_arquivo = arquivo;
    m_preparadas.clear();
}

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

TfrxMemoView* ComoMemo(TfrxComponent* objeto) {
    if (!objeto)
        return nullptr;
    if (auto* memo = dynamic_cast<TfrxMemoView*>(objeto))
        return memo;
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

QPageLayout LayoutDaPagina(const QSizeF& papelMm) {
    const QPageSize tamanho(papelMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(tamanho, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    // Full-page mode belongs to the layout itself: QPrinter drops a setFullPage() made before it.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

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
    const QMarginsF& m = pagina.MargensMm;
    const double k = kPixelsPorMilimetro;
    const QRectF area(m.left() * k, m.top() * k, (pagina.PapelMm.width() - m.left() - m.right()) * k,
                      (pagina.PapelMm.height() - m.top() - m.bottom()) * k);
    double alturaRodapes = 0;
    for (const auto& banda : pagina.Bandas) {
        if (banda->RodapeDePagina())
            alturaRodapes += banda->Caixa.height();
    }
    const double limite = area.bottom() - alturaRodapes;

    auto coloca = [&](const std::vector<std::unique_ptr<TfrxView>>& objetos, QPointF origem) {
        for (const auto& objeto : objetos)
            m_preparadas.back().itens.push_back({objeto->Caixa.translated(origem), objeto->Clone()});
    };
    auto novaPagina = [&] {
        m_preparadas.push_back({pagina.PapelMm, {}});
        coloca(pagina.ObjetosSoltos, area.topLeft());
        double y = limite;
        for (const auto& banda : pagina.Bandas) {
            if (!banda->RodapeDePagina())
                continue;
            coloca(banda->Objetos, QPointF(area.left() + banda->Caixa.left(), y));
            y += banda->Caixa.height();
        }
    };

    // Bands print one below the other in design order; one that does not fit starts a new page.
    novaPagina();
    double y = area.top();
    for (const auto& banda : pagina.Bandas) {
        if (banda->RodapeDePagina())
            continue;
        if (y + banda->Caixa.height() > limite + 0.01 && y > area.top()) {
            novaPagina();
            y = area.top();
        }
        coloca(banda->Objetos, QPointF(area.left() + banda->Caixa.left(), y));
        y += banda->Caixa.height();
    }
}

void TfrxReport::ResolveExpressoes(std::size_t primeira) {
    const TDateTime agora = Agora();
    const QString data = DateToStr(agora);
    const QString hora = TimeToStr(agora);
    const int total = int(m_preparadas.size());
    for (std::size_t i = primeira; i < m_preparadas.size(); ++i) {
        for (ItemPreparado& item : m_preparadas[i].itens) {
            auto* memo = dynamic_cast<TfrxMemoView*>(item.objeto.get());
            if (memo && memo->AllowExpressions)
                memo->SetText(ExpandeExpressoes(memo->Text(), data, hora, int(i) + 1, total));
        }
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
    const auto* memo = dynamic_cast<const TfrxMemoView*>(ObjetoPreparado(nome, pagina, &caixa));
    return memo ? memo->Text() : QString();
}

void TfrxReport::PreparaSeVazio() {
    if (m_preparadas.empty() && !PrepareReport(true))
        throw Exception(QStringLiteral("O relatório não tem páginas"));
}

void TfrxReport::Renderiza(QPainter& pintor, const QRectF& paginaEmPixelsDoDispositivo, int pagina) const {
    const PaginaPreparada& preparada = Preparada(pagina);
    const QRectF& destino = paginaEmPixelsDoDispositivo;
    Escala escala;
    escala.origem = destino.topLeft();
    escala.x = destino.width() / (preparada.papelMm.width() * kPixelsPorMilimetro);
    escala.y = destino.height() / (preparada.papelMm.height() * kPixelsPorMilimetro);
    pintor.save();
    pintor.setClipRect(destino, Qt::IntersectClip);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    for (const ItemPreparado& item : preparada.itens)
        item.objeto->Desenha(pintor, escala.Mapeia(item.caixa), escala);
    pintor.restore();
}

QImage TfrxReport::Imagem(double dpi, int pagina) {
    PreparaSeVazio();
    const QSizeF papel = PapelMm(pagina);
    const QSize tamanho(int(std::lround(papel.width() / 25.4 * dpi)),
                        int(std::lround(papel.height() / 25.4 * dpi)));
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    imagem.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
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
            dispositivo.setPageLayout(LayoutDaPagina(PapelMm(pagina)));
            dispositivo.newPage();
        }
        Renderiza(pintor, QRectF(0, 0, dispositivo.width(), dispositivo.height()), pagina);
    }
}
