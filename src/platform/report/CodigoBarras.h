#pragma once

#include "platform/report/ObjetosRelatorio.h"

// Barcodes (TfrxBarCodeView: Code 128, EAN/UPC, 2 of 5, Code 39, Code 93, ...) and 2D codes
// (TfrxBarcode2DView: QR, Data Matrix, PDF417, Aztec), encoded by libzint. Modules are drawn on
// whole device pixels, as large as the template asks and never beyond the object's box.
class TfrxBarCodeView final : public TfrxView {
public:
    explicit TfrxBarCodeView(QString classe) : m_classe(std::move(classe)) {}
    QString ClassName() const override { return m_classe; }
    std::unique_ptr<TfrxView> Clone() const override;
    void Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const override;

    // Whether the engine's bar type ("bcCode128", "bcCodeEAN13", "bcCodeQR", ...) can be drawn.
    static bool TipoSuportado(const QString& barType);
    bool Bidimensional() const;

    const QString& Text() const { return m_texto; }
    void SetText(const QString& texto) { m_texto = texto; }
    // Empty when the text can be encoded, else the library's reason.
    QString Valida() const;

    QString BarType;
    bool ShowText = true;      // the text below the code
    bool CalcCheckSum = false; // 2 of 5 and Code 39: append a check digit
    int Rotation = 0;          // degrees counter-clockwise: 0, 90, 180 or 270
    double Zoom = 1;
    double PixelSize = 4; // 2D: template pixels per module (before the zoom)
    int QuietZone = 0;    // 2D: modules of blank margin
    int ErrorLevel = 0;   // QR: 1 (L) to 4 (H); 0: the library's choice
    AlinhamentoH HAlign = AlinhamentoH::Esquerda;
    FonteRelatorio Fonte;
    Preenchimento Fill;
    Moldura Frame;

private:
    QString m_classe;
    QString m_texto;
};
