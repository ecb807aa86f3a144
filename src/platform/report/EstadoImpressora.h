#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the print system says about a printer and its jobs, asked from CUPS at the moment of the
// call. A print that QPrinter hands over is accepted or refused, but a paused, disabled or
// rejecting queue, or a printer out of paper, only shows here.

// The designer writes the default printer under its own name, translated: "Padrão" in Portuguese.
bool EhImpressoraPadrao(const QString& nome);

struct TEstadoImpressora {
    QString Nome{};          // the queue; for the default printer, the one it resolved to
    bool Existe = false;     // the queue is installed (there is a default printer)
    bool Habilitada = false; // not stopped (disabled or paused)
    bool AceitaTrabalhos = false;
    QStringList Motivos{}; // printer-state-reasons that keep it from printing now

    bool PodeImprimir() const;
    // For the log: the queue and what is wrong with it ("pronta" when nothing is).
    QString Descricao() const;
};

// The state of the template's printer: a printer name, or "Default"/"Padrão"/empty for the
// system's default printer (the PRINTER and LPDEST variables choose it as libcups does).
TEstadoImpressora ConsultaEstadoImpressora(const QString& impressoraDoModelo);

// Whether a printer-state-reasons keyword keeps the printer from printing: errors (no suffix or
// "-error"), the queue paused or the printer offline; warnings and reports do not.
bool MotivoImpedeImpressao(const QString& motivo);

struct TTrabalhoImpressao {
    int Id = 0;
    QString Impressora{};
    QString Titulo{};
    QDateTime Criado{};
    QString Estado{}; // "pendente", "retido", "imprimindo" or "parado"
};

// This user's jobs on that printer that have not ended (pending, held, printing, stopped), the
// newest first.
QList<TTrabalhoImpressao> TrabalhosAtivos(const QString& impressora);
