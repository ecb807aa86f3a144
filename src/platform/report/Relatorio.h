#pragma once

#include "platform/Excecoes.h"
#include "platform/report/ObjetosRelatorio.h"

#include <QImage>
#include <QPageLayout>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

// The ticket report engine: reads a template in the .fr3 XML format (report pages, bands, text,
// system text, line, shape, picture and barcode objects), lets the program fill its objects by
// name, prepares the pages and prints them on the system's default printer, or renders them to a
// PDF or PNG file.

// A template that is not well-formed or lacks what a report needs; the message names the file
// and the line.
class ERelatorioInvalido final : public Exception {
public:
    using Exception::Exception;
};

// Warnings of the engine (objects it skips, pictures it cannot read). The program connects its
// log here; without a receiver they go to qWarning.
using AvisoRelatorio = std::function<void(const QString& texto)>;
void DefineAvisoRelatorio(AvisoRelatorio aviso); // empty: qWarning
void AvisaRelatorio(const QString& texto);

struct TfrxPrintOptions {
    int Copies = 1;
    QString Printer = QStringLiteral("Default"); // "Default", "Padrão" or empty: the default printer
    bool ShowDialog = true;                      // no dialog is ever shown; kept as the template says
};

// The report's own texts, which text objects may show ([Report.ReportOptions.Name], ...).
struct TfrxReportOptions {
    QString Name;
    QString Author;
    QString Description;
};

class TfrxReport final {
public:
    TfrxReport();
    ~TfrxReport();
    TfrxReport(const TfrxReport&) = delete;
    TfrxReport& operator=(const TfrxReport&) = delete;

    // Replaces the design with the file's. Raises EInOutError when the file cannot be read and
    // ERelatorioInvalido when it is not a report template; the design is unchanged then.
    void CarregaDoArquivo(const QString& arquivo);
    const QString& FileName() const { return m_arquivo; }

    // Any page, band or object of that name (case-insensitive, as the engine does); null when none.
    TfrxComponent* FindObject(const QString& nome) const;
    // The text object of that name; null when the template lacks it, EInvalidCast when the object
    // of that name is not a text object.
    TfrxMemoView* FindMemo(const QString& nome) const;

    TfrxPrintOptions& PrintOptions() { return m_opcoes; }
    const TfrxPrintOptions& PrintOptions() const { return m_opcoes; }
    const TfrxReportOptions& ReportOptions() const { return m_opcoesRelatorio; }
    const std::vector<std::unique_ptr<TfrxReportPage>>& Paginas() const { return m_paginas; }

    // Lays the design out on pages, with the objects' texts as they are now and the expressions
    // [Date], [Time], [Page#], [TotalPages#] and [Report.ReportOptions.Name] (Author, Description)
    // worked out; data fields ([DataSet."FIELD"]) print empty, with one warning per field. Bands
    // print by their kind (title, page header, headers, data, footers, summary; the page footer
    // at the bottom), each followed by its child band; hidden bands and objects do not print.
    // Without clearing, the new pages follow the previously prepared ones. Returns whether any
    // page came out.
    bool PrepareReport(bool ClearLastReport = true);
    int PaginasPreparadas() const;
    QSizeF PapelMm(int pagina) const;
    // Where the object of that name landed on a prepared page (template pixels from the paper's
    // top-left corner) and the text it prints there; null when it is not on that page.
    QRectF CaixaPreparada(const QString& nome, int pagina = 0) const;
    QString TextoPreparado(const QString& nome, int pagina = 0) const;

    // Draws a prepared page into the rectangle that the whole paper takes on the device.
    void Renderiza(QPainter& pintor, const QRectF& paginaEmPixelsDoDispositivo, int pagina = 0) const;
    // The export and print functions prepare the report first when nothing is prepared.
    QImage Imagem(double dpi, int pagina = 0);
    void SalvaPng(const QString& arquivo, double dpi, int pagina = 0);
    void ExportaPdf(const QString& arquivo);
    // Prints every prepared page on the template's printer (the system's default one unless the
    // template names another), with the template's copies and no dialog. Raises EPrinter when
    // there is no such printer or the print system did not accept the job.
    // The printer is set up once and kept for the next prints; before each print one short
    // question to the print system tells whether the default printer is still the same one,
    // unless the caller has just asked it: p_Impressora is then the queue it named.
    void Imprime(const QString& p_Impressora = QString());
    // Forgets the printer set up by the last print: the next one sets it up afresh.
    void EsqueceImpressora();
    // Paper of the first prepared page, full page without margins, the template's copies.
    void ConfiguraImpressora(QPrinter& impressora) const;

private:
    struct PaginaPreparada;

    void PreparaPagina(const TfrxReportPage& pagina);
    void ResolveExpressoes(std::size_t primeira);
    QString ExpandeExpressoes(const QString& texto, const QString& data, const QString& hora, int pagina,
                              int total);
    // Warns of each text once for the loaded template.
    void AvisaUmaVez(const QString& texto);
    void PreparaSeVazio();
    void DesenhaPaginas(QPagedPaintDevice& dispositivo, QPainter& pintor);
    QPrinter& Impressora(const QString& p_Resolvida);
    const PaginaPreparada& Preparada(int pagina) const;
    const TfrxView* ObjetoPreparado(const QString& nome, int pagina, QRectF* caixa) const;

    QString m_arquivo;
    std::vector<std::unique_ptr<TfrxReportPage>> m_paginas;
    TfrxPrintOptions m_opcoes;
    TfrxReportOptions m_opcoesRelatorio;
    std::vector<PaginaPreparada> m_preparadas;
    QSet<QString> m_avisados;
    std::unique_ptr<QPrinter> m_impressora; // the last print's, for the next
};

// The platform's checked cast: null stays null, a text object passes, anything else raises
// EInvalidCast.
TfrxMemoView* ComoMemo(TfrxComponent* objeto);

// Page set-up for a paper in millimetres: full page, no margins, the exact custom size.
QPageLayout LayoutDaPagina(const QSizeF& papelMm);
