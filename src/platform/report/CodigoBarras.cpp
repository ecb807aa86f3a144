/*
 * Draws barcode objects with libzint: each designer bar type name maps to a libzint symbology,
 * Codifica encodes the text into libzint's vector layout, and Desenha scales that layout to device
 * pixels inside the object's box. Valida runs the same encoding only to collect libzint's error
 * text. For linear codes, Desenha encodes twice: first to learn the width and whether there is
 * human-readable text, then again with a bar height in modules that fills the box. Rotation is
 * left to the painter, so the layout is always worked out on unrotated axes.
 */
#include "CodigoBarras.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <zint.h>

namespace {

struct TipoCodigo {
    const char* nome; // the engine's BarType
    int simbologia;   // libzint's
    bool verificavel; // CalcCheckSum adds a check digit
};

// The designer's bar types; Code 128 and EAN-128 subsets are chosen by the library.
constexpr TipoCodigo kTipos[] = {
    {"bcCode_2_5_interleaved", BARCODE_C25INTER, true},
    {"bcCode_2_5_industrial", BARCODE_C25IND, true},
    {"bcCode_2_5_matrix", BARCODE_C25STANDARD, true},
    {"bcCode39", BARCODE_CODE39, true},
    {"bcCode39Extended", BARCODE_EXCODE39, true},
    {"bcCode128", BARCODE_CODE128, false},
    {"bcCode128A", BARCODE_CODE128, false},
    {"bcCode128B", BARCODE_CODE128, false},
    {"bcCode128C", BARCODE_CODE128, false},
    {"bcCode93", BARCODE_CODE93, false},
    {"bcCode93Extended", BARCODE_CODE93, false},
    {"bcCodeMSI", BARCODE_MSI_PLESSEY, false},
    {"bcCodePostNet", BARCODE_POSTNET, false},
    {"bcCodeCodabar", BARCODE_CODABAR, false},
    {"bcCodeEAN8", BARCODE_EANX, false},
    {"bcCodeEAN13", BARCODE_EANX, false},
    {"bcCodeUPC_A", BARCODE_UPCA, false},
    {"bcCodeUPC_E0", BARCODE_UPCE, false},
    {"bcCodeUPC_E1", BARCODE_UPCE, false},
    {"bcCodeUPC_Supp2", BARCODE_EANX, false},
    {"bcCodeUPC_Supp5", BARCODE_EANX, false},
    {"bcCodeEAN128", BARCODE_GS1_128, false},
    {"bcCodeEAN128A", BARCODE_GS1_128, false},
    {"bcCodeEAN128B", BARCODE_GS1_128, false},
    {"bcCodeEAN128C", BARCODE_GS1_128, false},
    {"bcCodeQR", BARCODE_QRCODE, false},
    {"bcCodeDataMatrix", BARCODE_DATAMATRIX, false},
    {"bcCodePDF417", BARCODE_PDF417, false},
    {"bcCodeAztec", BARCODE_AZTEC, false},
};

// Linear search that ignores letter case; it returns a pointer into the static table, or null for
// a name the table lacks.
const TipoCodigo* TipoDoNome(const QString& nome) {
    for (const TipoCodigo& tipo : kTipos) {
        if (nome.compare(QLatin1String(tipo.nome), Qt::CaseInsensitive) == 0)
            return &tipo;
    }
    return nullptr;
}

using Simbolo = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// Encodes the text and lays it out with one vector unit per module; altura: the bars' height in
// modules (0: the library's). Null with the reason when the text cannot be encoded.
Simbolo Codifica(const TfrxBarCodeView& codigo, float altura, QString* erro) {
    const TipoCodigo* tipo = TipoDoNome(codigo.BarType);
    Simbolo simbolo(ZBarcode_Create(), &ZBarcode_Delete);
    // Both failures return a null Simbolo that still carries its deleter, so callers only need to
    // test it for null.
    if (!tipo || !simbolo) {
        *erro = QStringLiteral("tipo de código \"%1\" não suportado").arg(codigo.BarType);
        return Simbolo(nullptr, &ZBarcode_Delete);
    }
    zint_symbol& s = *simbolo;
    s.symbology = tipo->simbologia;
    s.scale = 0.5f; // one vector unit per module
    s.show_hrt = codigo.ShowText ? 1 : 0;
    // GS1-128 data is read as GS1 with application identifiers written in parentheses; every other
    // type passes the text as Unicode.
    s.input_mode = tipo->simbologia == BARCODE_GS1_128 ? (GS1_MODE | GS1PARENS_MODE) : UNICODE_MODE;
    if (tipo->verificavel && codigo.CalcCheckSum)
        s.option_2 = 1;
    if (tipo->simbologia == BARCODE_QRCODE && codigo.ErrorLevel > 0)
        s.option_1 = codigo.ErrorLevel;
    if (codigo.Bidimensional())
        s.whitespace_width = s.whitespace_height = codigo.QuietZone;
    if (altura > 0)
        s.height = altura;
    const QByteArray dados = codigo.Text().toUtf8();
    int resultado =
        ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()));
    // Warnings below ZINT_ERROR still let the symbol be laid out. An error from either encoding or
    // buffering, or a missing vector, returns null with libzint's errtxt as the reason.
    if (resultado < ZINT_ERROR)
        resultado = ZBarcode_Buffer_Vector(&s, 0);
    if (resultado >= ZINT_ERROR || !s.vector) {
        *erro = QString::fromUtf8(s.errtxt);
        return Simbolo(nullptr, &ZBarcode_Delete);
    }
    return simbolo;
}

// Device pixels per module: the template's module size, smaller when the code would not fit, on
// whole pixels whenever a module is one pixel or more.
double PixelsPorModulo(double pedido, double cabe) {
    const double tamanho = std::min(pedido, cabe);
    // The 1e-6 keeps a size such as 2.9999999 from flooring to 2. For example, asked 10 and
    // fitting 7.3 gives 7, while asked 0.8 stays 0.8, since a module under one pixel cannot be
    // whole.
    return tamanho >= 1 ? std::floor(tamanho + 1e-6) : tamanho;
}

double DeslocamentoH(AlinhamentoH alinhamento, double sobra) {
    switch (alinhamento) {
    case AlinhamentoH::Centro:
        // Centring floors half the spare width, so spare 7 gives offset 3 and a code with
        // whole-pixel modules starts on a whole pixel.
        return std::floor(sobra / 2);
    case AlinhamentoH::Direita:
        return sobra;
    case AlinhamentoH::Esquerda:
    case AlinhamentoH::Justificado:
        break;
    }
    return 0;
}

void DesenhaModulos(QPainter& pintor, const zint_symbol& s, QPointF origem, double ppm) {
    // Rectangles are in module units from the symbol's top left; multiplying by ppm puts them in
    // device pixels relative to origem.
    for (const zint_vector_rect* r = s.vector->rectangles; r; r = r->next)
        pintor.fillRect(
            QRectF(origem.x() + r->x * ppm, origem.y() + r->y * ppm, r->width * ppm, r->height * ppm),
            Qt::black);
}

// alinhamento as the library gives it: 0 centred on x, 1 starting at x, 2 ending at x.
void DesenhaTexto(QPainter& pintor, const QString& texto, double x, double base, int alinhamento) {
    const double medida = pintor.fontMetrics().horizontalAdvance(texto);
    if (alinhamento == 0)
        x -= medida / 2;
    else if (alinhamento == 2)
        x -= medida;
    pintor.drawText(QPointF(x, base), texto);
}

} // namespace

bool TfrxBarCodeView::TipoSuportado(const QString& barType) {
    return TipoDoNome(barType) != nullptr;
}

bool TfrxBarCodeView::Bidimensional() const {
    const TipoCodigo* tipo = TipoDoNome(BarType);
    return tipo && (tipo->simbologia == BARCODE_QRCODE || tipo->simbologia == BARCODE_DATAMATRIX ||
                    tipo->simbologia == BARCODE_PDF417 || tipo->simbologia == BARCODE_AZTEC);
}

std::unique_ptr<TfrxView> TfrxBarCodeView::Clone() const {
    return std::make_unique<TfrxBarCodeView>(*this);
}

QString TfrxBarCodeView::Valida() const {
    QString erro;
    Codifica(*this, 0, &erro);
    return erro;
}

void TfrxBarCodeView::Desenha(QPainter& pintor, const QRectF& caixa, const Escala& escala) const {
    QString erro;
    Simbolo simbolo = Codifica(*this, 0, &erro);
    if (!simbolo)
        return; // reported when the report was prepared
    // The fill is drawn and the clip is set before any rotation, so both follow the unrotated box.
    pintor.save();
    Fill.Desenha(pintor, caixa);
    pintor.setClipRect(caixa, Qt::IntersectClip);
    // Lay the code out along its own axes, then turn it onto the box.
    const bool deitado = Rotation == 90 || Rotation == 270;
    const QSizeF area = deitado ? caixa.size().transposed() : caixa.size();
    pintor.translate(caixa.center());
    pintor.rotate(-Rotation);
    pintor.translate(-area.width() / 2, -area.height() / 2);

    const QFont fonte = FonteDispositivo(Fonte, escala);
    pintor.setFont(fonte);
    pintor.setPen(Fonte.cor);
    const double alturaTexto = QFontMetricsF(fonte).height();
    const double ascendente = QFontMetricsF(fonte).ascent();
    // 2D codes start from the template's pixels per module, and linear codes from one template
    // pixel per module; both are then multiplied by the zoom and the horizontal scale.
    const double modulo = (Bidimensional() ? PixelSize : 1) * Zoom * escala.x;
    if (Bidimensional()) {
        const zint_vector& v = *simbolo->vector;
        const double alturaCodigo = area.height() - (ShowText ? alturaTexto : 0);
        // The module must fit both the width and the height left over after the text, whichever is
        // tighter.
        const double ppm = PixelsPorModulo(modulo, std::min(area.width() / v.width, alturaCodigo / v.height));
        const QPointF origem(DeslocamentoH(HAlign, area.width() - v.width * ppm), 0);
        DesenhaModulos(pintor, *simbolo, origem, ppm);
        if (ShowText)
            DesenhaTexto(pintor, Text(), origem.x() + v.width * ppm / 2, v.height * ppm + ascendente, 0);
    } else {
        const double ppm = PixelsPorModulo(modulo, area.width() / simbolo->vector->width);
        const bool comTexto = ShowText && simbolo->vector->strings;
        // For example, an area of 200 by 60 with ppm 2 and text 12 high leaves 48 pixels of bars,
        // so the code is encoded again 24 modules tall. The bars never get shorter than one
        // module.
        const double alturaBarras = std::max(ppm, area.height() - (comTexto ? alturaTexto : 0));
        simbolo = Codifica(*this, float(alturaBarras / ppm), &erro);
        if (simbolo) {
            const zint_vector& v = *simbolo->vector;
            const QPointF origem(DeslocamentoH(HAlign, area.width() - v.width * ppm), 0);
            DesenhaModulos(pintor, *simbolo, origem, ppm);
            // Text lines come from libzint's layout, with x in modules and libzint's own
            // alignment, and each baseline sits one ascent below the bars.
            for (const zint_vector_string* t = comTexto ? v.strings : nullptr; t; t = t->next)
                DesenhaTexto(pintor, QString::fromUtf8(reinterpret_cast<const char*>(t->text)),
                             origem.x() + t->x * ppm, alturaBarras + ascendente, t->halign);
        }
    }
    pintor.restore();
    // The frame is drawn after restore, free of the clip and rotation, so it is not cut by the
    // box.
    Frame.Desenha(pintor, caixa, escala);
}
