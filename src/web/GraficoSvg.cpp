/*
 * Builds the inline SVG charts. GraficoBarras and GraficoLinha each take the scale's top from
 * Maximo, the width of a category from Passo, and the frame, grid, labels and legend from Moldura,
 * then append their bars or their line and points and close the svg element. A value v sits at y =
 * base - v / topo * kAlturaPlotagem, where base = kMargemTopo + kAlturaPlotagem. Values past the
 * last category are not drawn. Titles, labels and names are HTML-escaped, but series classes are
 * inserted as they stand.
 */
#include "GraficoSvg.h"

#include <algorithm>
#include <cmath>

namespace {

// Width of the viewBox; the plot spans it minus both side margins, which is 532 units.
constexpr double kLargura = 600;
constexpr double kMargemEsquerda = 56;
constexpr double kMargemDireita = 12;
constexpr double kMargemTopo = 40;
constexpr double kMargemBase = 56;
// Number of grid steps; TopoEscala returns four of its steps, so each grid line falls on a round
// value.
constexpr int kDivisoes = 4;

QString Coordenada(double v) {
    return QString::number(v, 'f', 1);
}

QString Valor(double v) {
    return v == std::floor(v) ? QString::number(static_cast<qint64>(v))
                              : QString::number(v, 'f', 1).replace(u'.', u',');
}

// Starts at 0, so negative values never lower the scale. An empty chart gives TopoEscala(0) = 4,
// so the top is never zero and the divisions by it hold.
double Maximo(const TGrafico& g) {
    double m = 0;
    for (const TSerieGrafico& s : g.series)
        for (const double v : s.valores)
            m = std::max(m, v);
    return TopoEscala(m);
}

// Frame, title, axis labels, horizontal grid with the scale, category labels and the legend.
QString Moldura(const TGrafico& g, double topo, double passo, double largura) {
    const double base = kMargemTopo + kAlturaPlotagem;
    QString svg =
        QStringLiteral("<svg class=\"grafico\" viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"%3\">"
                       "<title>%3</title>")
            .arg(Coordenada(largura), Coordenada(kMargemTopo + kAlturaPlotagem + kMargemBase),
                 g.titulo.toHtmlEscaped());
    svg += QStringLiteral("<text class=\"titulo-grafico\" x=\"%1\" y=\"18\">%2</text>")
               .arg(Coordenada(kMargemEsquerda), g.titulo.toHtmlEscaped());
    // Five lines, from the base (value 0) up to the top (value topo), each one carrying its scale
    // value.
    for (int i = 0; i <= kDivisoes; ++i) {
        const double v = topo * i / kDivisoes;
        const double y = base - kAlturaPlotagem * i / kDivisoes;
        svg += QStringLiteral("<line class=\"grade\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>"
                              "<text class=\"escala\" x=\"%4\" y=\"%5\">%6</text>")
                   .arg(Coordenada(kMargemEsquerda), Coordenada(y), Coordenada(largura - kMargemDireita),
                        Coordenada(kMargemEsquerda - 6), Coordenada(y + 4), Valor(v));
    }
    // Every n-th category label, so that labels do not run into each other (a few categories all
    // keep theirs).
    qsizetype maisLongo = 1;
    for (const QString& c : g.categorias)
        maisLongo = std::max(maisLongo, c.size());
    // Estimated width of a label at 10 units per character plus a gap of 10. For 24 hour labels
    // "0".."23": porRotulo = 30, passo = 532 / 24 ≈ 22.2, so salto = ceil(1.35) = 2 and every
    // second hour is labelled.
    const double porRotulo = 10.0 * static_cast<double>(maisLongo) + 10;
    const int salto =
        g.categorias.size() <= 8 ? 1 : std::max(1, static_cast<int>(std::ceil(porRotulo / passo)));
    for (qsizetype i = 0; i < g.categorias.size(); i += salto)
        svg += QStringLiteral("<text class=\"categoria\" x=\"%1\" y=\"%2\">%3</text>")
                   .arg(Coordenada(kMargemEsquerda + passo * (static_cast<double>(i) + 0.5)),
                        Coordenada(base + 16), g.categorias[i].toHtmlEscaped());
    svg += QStringLiteral("<text class=\"rotulo-eixo\" x=\"%1\" y=\"%2\">%3</text>")
               .arg(Coordenada(kMargemEsquerda + (largura - kMargemEsquerda - kMargemDireita) / 2),
                    Coordenada(base + 36), g.rotuloX.toHtmlEscaped());
    // Inside rotate(-90), x runs upward with its sign flipped, so the plot's vertical middle is
    // -(40 + 100) = -140.
    svg += QStringLiteral("<text class=\"rotulo-eixo\" transform=\"rotate(-90)\" x=\"%1\" y=\"14\">%2</text>")
               .arg(Coordenada(-(kMargemTopo + kAlturaPlotagem / 2)), g.rotuloY.toHtmlEscaped());
    // Legend entries are laid left to right, each one advancing by its 10-unit swatch, its gaps
    // and 10 units per character of its name.
    double x = kMargemEsquerda;
    for (const TSerieGrafico& s : g.series) {
        svg += QStringLiteral("<rect class=\"%1\" x=\"%2\" y=\"%3\" width=\"10\" height=\"10\"/>"
                              "<text class=\"legenda\" x=\"%4\" y=\"%5\">%6</text>")
                   .arg(s.classe, Coordenada(x), Coordenada(base + 42), Coordenada(x + 14),
                        Coordenada(base + 51), s.nome.toHtmlEscaped());
        x += 28 + 10.0 * static_cast<double>(s.nome.size());
    }
    svg += QStringLiteral("<line class=\"eixo\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>")
               .arg(Coordenada(kMargemEsquerda), Coordenada(base), Coordenada(largura - kMargemDireita));
    return svg;
}

// Each category gets an equal share of the plot's width; the max with 1 keeps an empty category
// list from dividing by zero.
double Passo(const TGrafico& g) {
    return (kLargura - kMargemEsquerda - kMargemDireita) / std::max<qsizetype>(1, g.categorias.size());
}

} // namespace

// The step is the first of 1, 2, 2.5, 5 or 10 times the power of ten that is at least maximo / 4
// and whole. For 37: the minimum step is 9.25, the power is 1, and 10 is the first that fits, so
// the top is 40. For 90: the minimum step is 22.5, the power is 10, and 25 fits, so the top is
// 100. For 3: the minimum step is raised to 1, so the top is 4.
double TopoEscala(double maximo) {
    // Four equal steps of 1, 2, 2.5 or 5 times a power of ten (whole steps for counts).
    const double minimoPasso = std::max(1.0, maximo / kDivisoes);
    const double potencia = std::pow(10.0, std::floor(std::log10(minimoPasso)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double passo = m * potencia;
        // The 1e-9 tolerance absorbs rounding from pow. The wholeness test skips 2.5 when the
        // power is 1.
        if (passo >= minimoPasso - 1e-9 && passo == std::floor(passo))
            return passo * kDivisoes;
    }
    return 10 * potencia * kDivisoes;
}

QString GraficoBarras(const TGrafico& g) {
    const double topo = Maximo(g);
    const double passo = Passo(g);
    const double base = kMargemTopo + kAlturaPlotagem;
    QString svg = Moldura(g, topo, passo, kLargura);
    // The series share 80% of a category's width, leaving 10% at each side. With 2 series and
    // passo ≈ 22.2, each bar is about 8.9 wide.
    const double larguraBarra = passo * 0.8 / std::max<size_t>(1, g.series.size());
    for (size_t s = 0; s < g.series.size(); ++s) {
        const TSerieGrafico& serie = g.series[s];
        for (size_t i = 0; i < serie.valores.size() && i < static_cast<size_t>(g.categorias.size()); ++i) {
            const double v = serie.valores[i];
            // Measured against the scale's top: v = 37 and topo = 40 give 185 of the 200 units.
            const double altura = v / topo * kAlturaPlotagem;
            // Start of the category, then its 10% gap, then one bar width per series index before
            // this one.
            const double x = kMargemEsquerda + passo * static_cast<double>(i) + passo * 0.1 +
                             larguraBarra * static_cast<double>(s);
            svg += QStringLiteral("<rect class=\"barra %1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" "
                                  "data-serie=\"%6\" data-categoria=\"%7\" data-valor=\"%8\"><title>%7 · %6: "
                                  "%9</title></rect>")
                       .arg(serie.classe, Coordenada(x), Coordenada(base - altura), Coordenada(larguraBarra),
                            Coordenada(altura), serie.nome.toHtmlEscaped(),
                            g.categorias[static_cast<qsizetype>(i)].toHtmlEscaped(), QString::number(v),
                            Valor(v));
        }
    }
    return svg + QStringLiteral("</svg>");
}

QString GraficoLinha(const TGrafico& g) {
    const double topo = Maximo(g);
    const double passo = Passo(g);
    const double base = kMargemTopo + kAlturaPlotagem;
    QString svg = Moldura(g, topo, passo, kLargura);
    for (const TSerieGrafico& serie : g.series) {
        QStringList pontos;
        QString marcas;
        for (size_t i = 0; i < serie.valores.size() && i < static_cast<size_t>(g.categorias.size()); ++i) {
            const double x = kMargemEsquerda + passo * (static_cast<double>(i) + 0.5);
            const double y = base - serie.valores[i] / topo * kAlturaPlotagem;
            // The polyline takes "x,y" pairs separated by spaces.
            pontos << Coordenada(x) + u',' + Coordenada(y);
            marcas +=
                QStringLiteral("<circle class=\"ponto %1\" cx=\"%2\" cy=\"%3\" r=\"3\" data-valor=\"%4\">"
                               "<title>%5 · %6: %7</title></circle>")
                    .arg(serie.classe, Coordenada(x), Coordenada(y), QString::number(serie.valores[i]),
                         g.categorias[static_cast<qsizetype>(i)].toHtmlEscaped(), serie.nome.toHtmlEscaped(),
                         Valor(serie.valores[i]));
        }
        // The line is written before its markers so that the circles are drawn over it.
        svg += QStringLiteral("<polyline class=\"linha %1\" points=\"%2\"/>")
                   .arg(serie.classe, pontos.join(u' ')) +
               marcas;
    }
    return svg + QStringLiteral("</svg>");
}
