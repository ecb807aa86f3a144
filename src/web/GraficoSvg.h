#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Charts as inline SVG, written here: a title, axis labels, a value scale, and every bar or point
// carrying its value in a <title> (shown on hover) and in data-valor (read by tests). Bars are
// rect elements of class "barra"; their height is value / scale maximum * the plot's height.
struct TSerieGrafico {
    QString nome;
    QString classe; // CSS class giving its colour ("serie-1", "serie-2")
    std::vector<double> valores;
};

struct TGrafico {
    QString titulo;
    QString rotuloX;
    QString rotuloY;
    QStringList categorias; // one per value
    std::vector<TSerieGrafico> series;
};

// Grouped bars: one group per category, one bar per series.
QString GraficoBarras(const TGrafico& grafico);
// A line per series with a marker per point.
QString GraficoLinha(const TGrafico& grafico);

// The top of the value scale: a round number at or above the largest value (at least 1).
double TopoEscala(double maximo);

// The plot's height in SVG units (bar heights are measured against it).
constexpr double kAlturaPlotagem = 200;
