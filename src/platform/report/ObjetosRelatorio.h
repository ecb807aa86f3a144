#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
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

// Frame lines of a view (bitmask of the engine: 1 left, 2 right, 4 top, 8 bottom).
struct Moldura {
    int lados = 0;
    double largura = 1; // template pixels
    QColor cor = Qt::black;

    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const;
};

struct FonteRelatorio {
    QString nome = QStringLiteral("Arial");
    double pontos = 10;
    int estilo = 0; // 1 bold, 2 italic, 4 underline, 8 strikeout
    QColor cor = Qt::black;
};

enum class AlinhamentoH { Esquerda, Direita, Centro, Justificado };
enum class AlinhamentoV { Topo, Base, Centro };

class TfrxMemoView final : public TfrxView {
public:
    QString ClassName() const override { return QStringLiteral("TfrxMemoView"); }
    std::unique_ptr<TfrxView> Clone() const override;
    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const override;

    const QString& Text() const { return m_texto; }
    void SetText(const QString& texto);

    FonteRelatorio Fonte;
    AlinhamentoH HAlign = AlinhamentoH::Esquerda;
    AlinhamentoV VAlign = AlinhamentoV::Topo;
    bool WordWrap = true;
    bool AllowExpressions = true;
    double GapX = 2; // text inset, template pixels
    double GapY = 1;
    QColor Cor; // fill; invalid = none
    Moldura Frame;

private:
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
    QColor Cor; // fill; invalid = none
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

// A band of the page: its objects are placed relative to it; bands print one below the other.
class TfrxBand final : public TfrxComponent {
public:
    explicit TfrxBand(QString classe) : m_classe(std::move(classe)) {}
    QString ClassName() const override { return m_classe; }
    // Page footers print at the bottom of the page rather than below the previous band.
    bool RodapeDePagina() const { return m_classe == QStringLiteral("TfrxPageFooter"); }

    std::vector<std::unique_ptr<TfrxView>> Objetos;

private:
    QString m_classe;
};

class TfrxReportPage final : public TfrxComponent {
public:
    QString ClassName() const override { return QStringLiteral("TfrxReportPage"); }

    QSizeF PapelMm{210, 297};
    QMarginsF MargensMm{10, 10, 10, 10};                  // left, top, right, bottom
    std::vector<std::unique_ptr<TfrxBand>> Bandas;        // in design order
    std::vector<std::unique_ptr<TfrxView>> ObjetosSoltos; // placed on the page itself
};
