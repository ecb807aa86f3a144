#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QPainter;

// The objects of a ticket template. Positions and sizes are in the report engine's unit, pixels
// at 96 dpi, relative to the band or page that holds the object; paper sizes and margins are in
// millimetres.

constexpr double kPixelsPorMilimetro = 96.0 / 25.4;

// Maps the template's 96-dpi pixels onto a device.
struct Escala {
    QPointF origem; // the paper's top-left corner in device pixels
    double x = 1;   // device pixels per template pixel
    double y = 1;

    QRectF Mapeia(const QRectF& caixa) const;
};

class TfrxComponent {
public:
    virtual ~TfrxComponent() = default;

    // The engine's class name as written in the template ("TfrxMemoView", "TfrxMasterData", ...).
    virtual QString ClassName() const = 0;

    QString Name;
    QRectF Caixa; // Left, Top, Width, Height
    bool Visible = true;

protected:
    TfrxComponent() = default;
    TfrxComponent(const TfrxComponent&) = default;
    TfrxComponent& operator=(const TfrxComponent&) = default;
};

// An object that prints itself.
class TfrxView : public TfrxComponent {
public:
    virtual std::unique_ptr<TfrxView> Clone() const = 0;
    // caixa: the object's box in device pixels.
    virtual void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const = 0;
};

// Line styles of the engine's frames and lines.
enum class EstiloLinha {
    Solida,
    Tracejada,
    TracoPonto,
    TracoPontoPonto,
    Pontilhada,
    Dupla,
    PontosAlternados,
    Quadrados
};

struct LinhaMoldura {
    EstiloLinha estilo = EstiloLinha::Solida;
    double largura = 1;     // template pixels
    QColor cor = Qt::black; // invalid: no line

    void Desenha(QPainter& pintor, const QPointF& de, const QPointF& ate, const Escala& escala) const;
};

// Frame lines of a view (bitmask of the engine: 1 left, 2 right, 4 top, 8 bottom). Each side may
// have its own line; `geral` is the frame's own style, which line objects draw with.
struct Moldura {
    int lados = 0;
    LinhaMoldura geral;
    std::array<LinhaMoldura, 4> linhas; // left, right, top, bottom

    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const;
};

enum class EstiloGradiente { Horizontal, Vertical, Eliptico, Retangular, CentroVertical, CentroHorizontal };

// The background of a view: none, a plain or hatched brush, a two-colour gradient, or glass.
struct Preenchimento {
    enum class Tipo { Nenhum, Pincel, Gradiente, Vidro };
    Tipo tipo = Tipo::Nenhum;
    QColor fundo;  // brush: back colour; gradient: start colour; glass: colour
    QColor frente; // brush: hatch colour; gradient: end colour
    Qt::BrushStyle hachura = Qt::SolidPattern;
    EstiloGradiente gradiente = EstiloGradiente::Horizontal;
    double mistura = 0.5; // glass: how much lighter its upper half is (0 to 1)

    void Desenha(QPainter& pintor, const QRectF& caixa) const;
};

struct FonteRelatorio {
    QString nome = QStringLiteral("Arial");
    double pontos = 10;
    int estilo = 0; // 1 bold, 2 italic, 4 underline, 8 strikeout
    QColor cor = Qt::black;
};

// The device font of a template font: pixel sizes keep the text the same size on every device.
QFont FonteDispositivo(const FonteRelatorio& fonte, const Escala& escala);

enum class AlinhamentoH { Esquerda, Direita, Centro, Justificado };
enum class AlinhamentoV { Topo, Base, Centro };

// Text objects; also the engine's system text (TfrxSysMemoView), whose texts are expressions.
class TfrxMemoView final : public TfrxView {
public:
    explicit TfrxMemoView(QString classe = QStringLiteral("TfrxMemoView")) : m_classe(std::move(classe)) {}
    QString ClassName() const override { return m_classe; }
    std::unique_ptr<TfrxView> Clone() const override;
    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const override;

    const QString& Text() const { return m_texto; }
    void SetText(const QString& texto);

    FonteRelatorio Fonte;
    AlinhamentoH HAlign = AlinhamentoH::Esquerda;
    AlinhamentoV VAlign = AlinhamentoV::Topo;
    bool WordWrap = true;
    bool AllowExpressions = true;
    bool AllowHTML = false; // the designer's few tags: b, i, u, s, sub, sup, font color
    bool Clipped = true;    // the text stays inside the object's box
    double GapX = 2;        // text inset, template pixels
    double GapY = 1;
    Preenchimento Fill;
    Moldura Frame;

private:
    void DesenhaHtml(QPainter& pintor, const QRectF& interno, const Escala& escala) const;

    QString m_classe;
    QString m_texto;
};

class TfrxLineView final : public TfrxView {
public:
    QString ClassName() const override { return QStringLiteral("TfrxLineView"); }
    std::unique_ptr<TfrxView> Clone() const override;
    // From the box's top-left to its bottom-right corner: a zero width or height gives an upright
    // or a level line.
    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const override;

    Moldura Frame;
};

enum class FormaShape { Retangulo, RetanguloArredondado, Elipse };

class TfrxShapeView final : public TfrxView {
public:
    QString ClassName() const override { return QStringLiteral("TfrxShapeView"); }
    std::unique_ptr<TfrxView> Clone() const override;
    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const override;

    FormaShape Shape = FormaShape::Retangulo;
    Preenchimento Fill;
    Moldura Frame;
};

class TfrxPictureView final : public TfrxView {
public:
    QString ClassName() const override { return QStringLiteral("TfrxPictureView"); }
    std::unique_ptr<TfrxView> Clone() const override;
    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const override;

    QImage Imagem; // null when the template's picture could not be read
    bool Stretched = true;
    bool KeepAspectRatio = true;
    bool Center = false;
};

// A band of the page: its objects are placed relative to it. Bands print one below the other in
// the order of their kind, each followed by its child band.
class TfrxBand final : public TfrxComponent {
public:
    explicit TfrxBand(QString classe) : m_classe(std::move(classe)) {}
    QString ClassName() const override { return m_classe; }
    // Page footers print at the bottom of the page rather than below the previous band.
    bool RodapeDePagina() const { return m_classe == QStringLiteral("TfrxPageFooter"); }
    // Page headers open every page.
    bool CabecalhoDePagina() const { return m_classe == QStringLiteral("TfrxPageHeader"); }
    // Overlays print over every page from the top of its printable area and take no room.
    bool Sobreposicao() const { return m_classe == QStringLiteral("TfrxOverlay"); }
    // Child bands print only after the band that names them.
    bool Filha() const { return m_classe == QStringLiteral("TfrxChild"); }

    QString Child; // name of the child band that follows this one; empty when none
    std::vector<std::unique_ptr<TfrxView>> Objetos;

private:
    QString m_classe;
};

class TfrxReportPage final : public TfrxComponent {
public:
    QString ClassName() const override { return QStringLiteral("TfrxReportPage"); }

    QSizeF PapelMm{210, 297};
    QMarginsF MargensMm{10, 10, 10, 10}; // left, top, right, bottom
    // Roll paper: one page as tall as what it prints, whatever the paper height says.
    bool EndlessHeight = false;
    // The report title prints above the page header (else below it).
    bool TitleBeforeHeader = true;
    std::vector<std::unique_ptr<TfrxBand>> Bandas;        // in file order
    std::vector<std::unique_ptr<TfrxView>> ObjetosSoltos; // placed on the page itself
};
