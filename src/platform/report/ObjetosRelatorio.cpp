#include "ObjetosRelatorio.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QRectF Escala::Mapeia(const QRectF& caixa) const {
    return QRectF(origem.x() + caixa.x() * x, origem.y() + caixa.y() * y, caixa.width() * x,
                  caixa.height() * y);
}

namespace {

QPen Caneta(const Moldura& moldura, const Escala& escala) {
    return QPen(moldura.cor, std::max(moldura.largura * escala.y, 0.5), Qt::SolidLine, Qt::FlatCap);
}

QFont FonteDispositivo(const FonteRelatorio& fonte, const Escala& escala) {
    QFont resultado(fonte.nome);
    // Pixel sizes keep the text the same size on every device, whatever its logical dpi.
    resultado.setPixelSize(std::max(1, int(std::lround(fonte.pontos * 96.0 / 72.0 * escala.y))));
    resultado.setBold(fonte.estilo & 1);
    resultado.setItalic(fonte.estilo & 2);
    resultado.setUnderline(fonte.estilo & 4);
    resultado.setStrikeOut(fonte.estilo & 8);
    return resultado;
}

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

QString LinhasDoTexto(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    return texto;
}

} // namespace

void Moldura::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    if (lados == 0)
        return;
    pintor.save();
    pintor.setPen(Caneta(*this, escala));
    if (lados & 1)
        pintor.drawLine(caixa.topLeft(), caixa.bottomLeft());
    if (lados & 2)
        pintor.drawLine(caixa.topRight(), caixa.bottomRight());
    if (lados & 4)
        pintor.drawLine(caixa.topLeft(), caixa.topRight());
    if (lados & 8)
        pintor.drawLine(caixa.bottomLeft(), caixa.bottomRight());
    pintor.restore();
}

std::unique_ptr<TfrxView> TfrxMemoView::Clone() const {
    return std::make_unique<TfrxMemoView>(*this);
}

void TfrxMemoView::SetText(const QString& texto) {
    m_texto = texto;
}

void TfrxMemoView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    pintor.save();
    if (Cor.isValid())
        pintor.fillRect(caixa, Cor);
    pintor.setClipRect(caixa, Qt::IntersectClip);
    pintor.setFont(FonteDispositivo(Fonte, escala));
    pintor.setPen(Fonte.cor);
    const QRectF interno =
        caixa.adjusted(GapX * escala.x, GapY * escala.y, -GapX * escala.x, -GapY * escala.y);
    int flags = Alinhamento(HAlign, VAlign);
    if (WordWrap)
        flags |= Qt::TextWordWrap;
    pintor.drawText(interno, flags, LinhasDoTexto(m_texto));
    pintor.restore();
    Frame.Desenha(pintor, caixa, escala);
}

std::unique_ptr<TfrxView> TfrxLineView::Clone() const {
    return std::make_unique<TfrxLineView>(*this);
}

void TfrxLineView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    pintor.save();
    pintor.setPen(Caneta(Frame, escala));
    pintor.drawLine(caixa.topLeft(), caixa.bottomRight());
    pintor.restore();
}

std::unique_ptr<TfrxView> TfrxShapeView::Clone() const {
    return std::make_unique<TfrxShapeView>(*this);
}

void TfrxShapeView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Caneta(Frame, escala));
    pintor.setBrush(Cor.isValid() ? QBrush(Cor) : QBrush(Qt::NoBrush));
    switch (Shape) {
    case FormaShape::Retangulo:
        pintor.drawRect(caixa);
        break;
    case FormaShape::RetanguloArredondado: {
        const double raio = std::min(caixa.width(), caixa.height()) / 4;
        pintor.drawRoundedRect(caixa, raio, raio);
        break;
    }
    case FormaShape::Elipse:
        pintor.drawEllipse(caixa);
        break;
    }
    pintor.restore();
}

std::unique_ptr<TfrxView> TfrxPictureView::Clone() const {
    return std::make_unique<TfrxPictureView>(*this);
}

void TfrxPictureView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    if (Imagem.isNull())
        return;
    QSizeF tamanho(Imagem.width() * escala.x, Imagem.height() * escala.y);
    if (Stretched)
        tamanho = KeepAspectRatio ? tamanho.scaled(caixa.size(), Qt::KeepAspectRatio) : caixa.size();
    QRectF destino(caixa.topLeft(), tamanho);
    if (Center)
        destino.moveCenter(caixa.center());
    pintor.save();
    pintor.setClipRect(caixa, Qt::IntersectClip);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(destino, Imagem);
    pintor.restore();
}
