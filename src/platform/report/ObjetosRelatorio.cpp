/*
 * Draws the template objects onto a QPainter in device pixels. Each view's Desenha gets its box
 * already mapped through Escala and uses the scale only for line widths, gaps and font sizes.
 * Memos and shapes paint their fill first and their frame last, so lines sit over backgrounds and
 * text. Helpers turn the template's line styles, alignments and gradient kinds into Qt pens, flags
 * and gradients. The drawing methods wrap changes of pen, clip or transform in save/restore, so
 * the caller's painter state is left as it was.
 */
#include "ObjetosRelatorio.h"

#include "TextoHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

// Scales position and size by x and y, then shifts by the paper origin. For example, the box
// (10,20,100,30) with origin (50,50) and x=y=2 maps to (70,90,200,60).
QRectF Escala::Mapeia(const QRectF& caixa) const {
    return QRectF(origem.x() + caixa.x() * x, origem.y() + caixa.y() * y, caixa.width() * x,
                  caixa.height() * y);
}

QFont FonteDispositivo(const FonteRelatorio& fonte, const Escala& escala) {
    QFont resultado(fonte.nome);
    // Points times 96/72 gives template pixels, and times escala.y gives device pixels, rounded
    // and kept at least 1. For example, 10 pt at y=1 gives 13.33, so 13 px; at y=3 it gives 40 px.
    resultado.setPixelSize(std::max(1, int(std::lround(fonte.pontos * 96.0 / 72.0 * escala.y))));
    // Each style bit is tested on its own, so combinations work: estilo 5 gives bold and
    // underline.
    resultado.setBold(fonte.estilo & 1);
    resultado.setItalic(fonte.estilo & 2);
    resultado.setUnderline(fonte.estilo & 4);
    resultado.setStrikeOut(fonte.estilo & 8);
    return resultado;
}

namespace {

// The pen has a flat cap so that dashes and line ends stop at the given points. Dupla stays solid
// here because LinhaMoldura::Desenha draws it as two lines.
QPen Caneta(const LinhaMoldura& linha, double largura) {
    QPen caneta(linha.cor, largura, Qt::SolidLine, Qt::FlatCap);
    switch (linha.estilo) {
    case EstiloLinha::Solida:
    case EstiloLinha::Dupla:
        break;
    case EstiloLinha::Tracejada:
        caneta.setStyle(Qt::DashLine);
        break;
    case EstiloLinha::TracoPonto:
        caneta.setStyle(Qt::DashDotLine);
        break;
    case EstiloLinha::TracoPontoPonto:
        caneta.setStyle(Qt::DashDotDotLine);
        break;
    case EstiloLinha::Pontilhada:
        caneta.setStyle(Qt::DotLine);
        break;
    case EstiloLinha::PontosAlternados:
        // Dash patterns are measured in pen widths: one on, one off.
        caneta.setDashPattern({1, 1});
        break;
    case EstiloLinha::Quadrados:
        caneta.setDashPattern({1, 1});
        caneta.setCapStyle(Qt::SquareCap);
        break;
    }
    return caneta;
}

// Joins one horizontal and one vertical flag. For example, Direita with Base gives
// AlignRight|AlignBottom.
int Alinhamento(AlinhamentoH h, AlinhamentoV v) {
    int flags = 0;
    switch (h) {
    case AlinhamentoH::Esquerda:
        flags = Qt::AlignLeft;
        break;
    case AlinhamentoH::Direita:
        flags = Qt::AlignRight;
        break;
    case AlinhamentoH::Centro:
        flags = Qt::AlignHCenter;
        break;
    case AlinhamentoH::Justificado:
        flags = Qt::AlignJustify;
        break;
    }
    switch (v) {
    case AlinhamentoV::Topo:
        return flags | Qt::AlignTop;
    case AlinhamentoV::Base:
        return flags | Qt::AlignBottom;
    case AlinhamentoV::Centro:
        return flags | Qt::AlignVCenter;
    }
    return flags;
}

// CRLF is replaced first and lone CR second, so "a\r\nb\rc" becomes "a\nb\nc" without doubled
// breaks.
QString LinhasDoTexto(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    return texto;
}

// Builds only the gradient's geometry; Preenchimento::Desenha sets the two stop colours.
QGradient Gradiente(EstiloGradiente estilo, const QRectF& caixa) {
    switch (estilo) {
    case EstiloGradiente::Horizontal:
        return QLinearGradient(caixa.topLeft(), caixa.topRight());
    case EstiloGradiente::Vertical:
        return QLinearGradient(caixa.topLeft(), caixa.bottomLeft());
    // With reflect spread and the final stop at the centre, the start colour at the left runs to
    // the end colour in the middle and mirrors back to the start colour at the right.
    case EstiloGradiente::CentroHorizontal: {
        QLinearGradient g(caixa.topLeft(), caixa.topRight());
        g.setSpread(QGradient::ReflectSpread);
        g.setFinalStop(caixa.center().x(), caixa.top());
        return g;
    }
    case EstiloGradiente::CentroVertical: {
        // The same mirrored run vertically: start colour at the top, end colour at mid-height,
        // start colour again at the bottom.
        QLinearGradient g(caixa.topLeft(), QPointF(caixa.left(), caixa.center().y()));
        g.setSpread(QGradient::ReflectSpread);
        return g;
    }
    // Elliptical and rectangular both fall through to the one radial gradient below.
    case EstiloGradiente::Eliptico:
    case EstiloGradiente::Retangular:
        break;
    }
    // From the centre (start colour) to the edge (end colour).
    QRadialGradient g(QPointF(0.5, 0.5), 0.5);
    // ObjectMode makes the centre (0.5,0.5) and the radius 0.5 relative to the filled rectangle,
    // so the gradient fits any box.
    g.setCoordinateMode(QGradient::ObjectMode);
    return g;
}

} // namespace

void LinhaMoldura::Desenha(QPainter& pintor, const QPointF& de, const QPointF& ate,
                           const Escala& escala) const {
    // An invalid colour means no line, so nothing is drawn.
    if (!cor.isValid())
        return;
    // Thickness follows the vertical scale but never drops below 0.5 device pixels. For example,
    // largura 1 at y=0.3 gives 0.5.
    const double espessura = std::max(largura * escala.y, 0.5);
    pintor.save();
    pintor.setPen(Caneta(*this, espessura));
    if (estilo == EstiloLinha::Dupla) {
        // Two lines of the frame's width, one width apart, centred on the frame's line.
        const QLineF linha(de, ate);
        const QLineF normal = linha.normalVector().unitVector();
        const QPointF desvio = (normal.p2() - normal.p1()) * espessura;
        pintor.drawLine(linha.translated(desvio));
        pintor.drawLine(linha.translated(-desvio));
    } else {
        pintor.drawLine(de, ate);
    }
    pintor.restore();
}

// Only sides whose bits are set are drawn, each with its own line. For example, lados 12 draws top
// and bottom; geral plays no part here.
void Moldura::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    if (lados & 1)
        linhas[0].Desenha(pintor, caixa.topLeft(), caixa.bottomLeft(), escala);
    if (lados & 2)
        linhas[1].Desenha(pintor, caixa.topRight(), caixa.bottomRight(), escala);
    if (lados & 4)
        linhas[2].Desenha(pintor, caixa.topLeft(), caixa.topRight(), escala);
    if (lados & 8)
        linhas[3].Desenha(pintor, caixa.bottomLeft(), caixa.bottomRight(), escala);
}

void Preenchimento::Desenha(QPainter& pintor, const QRectF& caixa) const {
    switch (tipo) {
    case Tipo::Nenhum:
        return;
    case Tipo::Pincel:
        // The back colour goes down first and the hatch over it, so a hatched brush shows on its
        // background; SolidPattern draws only fundo.
        if (fundo.isValid())
            pintor.fillRect(caixa, fundo);
        if (hachura != Qt::SolidPattern && frente.isValid())
            pintor.fillRect(caixa, QBrush(frente, hachura));
        return;
    case Tipo::Gradiente: {
        QGradient cores = Gradiente(gradiente, caixa);
        // Missing stop colours fall back to white.
        cores.setColorAt(0, fundo.isValid() ? fundo : QColor(Qt::white));
        cores.setColorAt(1, frente.isValid() ? frente : QColor(Qt::white));
        pintor.fillRect(caixa, cores);
        return;
    }
    case Tipo::Vidro: {
        if (!fundo.isValid())
            return;
        pintor.fillRect(caixa, fundo);
        // Each channel moves toward 1 by the clamped mix. For example, (0.2,0.4,0.6) with 0.5
        // becomes (0.6,0.7,0.8), painted over the upper half.
        const double m = std::clamp(mistura, 0.0, 1.0);
        const QColor claro = QColor::fromRgbF(float(fundo.redF() + (1 - fundo.redF()) * m),
                                              float(fundo.greenF() + (1 - fundo.greenF()) * m),
                                              float(fundo.blueF() + (1 - fundo.blueF()) * m));
        pintor.fillRect(QRectF(caixa.topLeft(), QSizeF(caixa.width(), caixa.height() / 2)), claro);
        return;
    }
    }
}

std::unique_ptr<TfrxView> TfrxMemoView::Clone() const {
    return std::make_unique<TfrxMemoView>(*this);
}

void TfrxMemoView::SetText(const QString& texto) {
    m_texto = texto;
}

void TfrxMemoView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    pintor.save();
    // The fill is painted before any clip, so the background always covers the whole box.
    Fill.Desenha(pintor, caixa);
    // The box clips the text, not the gaps inside it: a small memo keeps the bottoms of its letters.
    if (Clipped)
        pintor.setClipRect(caixa, Qt::IntersectClip);
    // Gaps are scaled per axis. For example, GapX 2 at x=3 insets the text 6 px on each side.
    const QRectF interno =
        caixa.adjusted(GapX * escala.x, GapY * escala.y, -GapX * escala.x, -GapY * escala.y);
    if (AllowHTML) {
        DesenhaHtml(pintor, interno, escala);
    } else {
        pintor.setFont(FonteDispositivo(Fonte, escala));
        pintor.setPen(Fonte.cor);
        // TextDontClip lets text run past the inner rectangle; the only limit is the box clip set
        // when Clipped.
        int flags = Alinhamento(HAlign, VAlign) | Qt::TextDontClip;
        if (WordWrap)
            flags |= Qt::TextWordWrap;
        pintor.drawText(interno, flags, LinhasDoTexto(m_texto));
    }
    // Restoring before the frame keeps the frame out of the text clip and drops the text's font
    // and pen.
    pintor.restore();
    Frame.Desenha(pintor, caixa, escala);
}

void TfrxMemoView::DesenhaHtml(QPainter& pintor, const QRectF& interno, const Escala& escala) const {
    QTextDocument documento;
    documento.setDocumentMargin(0);
    documento.setDefaultFont(FonteDispositivo(Fonte, escala));
    // Only the horizontal part of the alignment goes to the document, which lays out from the top;
    // vertical placement is done by the offset below.
    QTextOption opcao(Qt::Alignment(Alinhamento(HAlign, AlinhamentoV::Topo) & Qt::AlignHorizontal_Mask));
    // This wrap mode also breaks words too long for the width.
    opcao.setWrapMode(WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    documento.setDefaultTextOption(opcao);
    documento.setHtml(HtmlDoMemo(LinhasDoTexto(m_texto), WordWrap));
    // The width is set before size() is read, so the height includes any wrapping.
    documento.setTextWidth(interno.width());
    // sobra is negative when the text is taller than the box, so centring or bottom alignment
    // moves the text upward.
    const double sobra = interno.height() - documento.size().height();
    double topo = interno.top();
    if (VAlign == AlinhamentoV::Centro)
        topo += sobra / 2;
    else if (VAlign == AlinhamentoV::Base)
        topo += sobra;
    // The translation is undone by the restore in TfrxMemoView::Desenha, which wraps this call.
    pintor.translate(interno.left(), topo);
    QAbstractTextDocumentLayout::PaintContext contexto;
    // The layout draws with the palette's text colour, so the font colour has to go through the
    // palette.
    contexto.palette.setColor(QPalette::Text, Fonte.cor);
    documento.documentLayout()->draw(&pintor, contexto);
}

std::unique_ptr<TfrxView> TfrxLineView::Clone() const {
    return std::make_unique<TfrxLineView>(*this);
}

void TfrxLineView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    // Draws with the frame's geral line; lados and the per-side lines are not used.
    Frame.geral.Desenha(pintor, caixa.topLeft(), caixa.bottomRight(), escala);
}

std::unique_ptr<TfrxView> TfrxShapeView::Clone() const {
    return std::make_unique<TfrxShapeView>(*this);
}

void TfrxShapeView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    QPainterPath contorno;
    switch (Shape) {
    case FormaShape::Retangulo:
        contorno.addRect(caixa);
        break;
    case FormaShape::RetanguloArredondado: {
        // The corner radius is a quarter of the shorter side. For example, 80×40 gives 10.
        const double raio = std::min(caixa.width(), caixa.height()) / 4;
        contorno.addRoundedRect(caixa, raio, raio);
        break;
    }
    case FormaShape::Elipse:
        contorno.addEllipse(caixa);
        break;
    }
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    // Clipping to the outline keeps the fill inside round corners and ellipses.
    pintor.setClipPath(contorno, Qt::IntersectClip);
    Fill.Desenha(pintor, caixa);
    pintor.restore();
    const LinhaMoldura& linha = Frame.geral;
    // With an invalid frame colour, only the fill is drawn.
    if (!linha.cor.isValid())
        return;
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    // Uses the same thickness rule as LinhaMoldura: at least 0.5 device pixels.
    pintor.setPen(Caneta(linha, std::max(linha.largura * escala.y, 0.5)));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawPath(contorno);
    pintor.restore();
}

std::unique_ptr<TfrxView> TfrxPictureView::Clone() const {
    return std::make_unique<TfrxPictureView>(*this);
}

void TfrxPictureView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    if (Imagem.isNull())
        return;
    // Without stretching, the image's pixel counts count as template pixels. For example, 200×100
    // at x=y=2 draws at 400×200.
    QSizeF tamanho(Imagem.width() * escala.x, Imagem.height() * escala.y);
    if (Stretched)
        tamanho = KeepAspectRatio ? tamanho.scaled(caixa.size(), Qt::KeepAspectRatio) : caixa.size();
    QRectF destino(caixa.topLeft(), tamanho);
    // Without Center the image stays anchored at the box's top-left corner.
    if (Center)
        destino.moveCenter(caixa.center());
    pintor.save();
    // Clipping to the box keeps an oversized image from spilling past the object.
    pintor.setClipRect(caixa, Qt::IntersectClip);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(destino, Imagem);
    pintor.restore();
}
