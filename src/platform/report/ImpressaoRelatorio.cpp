#include "EstadoImpressora.h"
#include "Relatorio.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cups/cups.h>

namespace {

QPrinterInfo ImpressoraDoModelo(const QString& nome) {
    if (EhImpressoraPadrao(nome)) {
        const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
        if (padrao.isNull())
            throw EPrinter(QStringLiteral("Nenhuma impressora padrão instalada"));
        return padrao;
    }
    const QPrinterInfo escolhida = QPrinterInfo::printerInfo(nome);
    if (escolhida.isNull())
        throw EPrinter(QStringLiteral("A impressora \"%1\" não está instalada").arg(nome));
    return escolhida;
}

// QPainter::end() hands the document to CUPS but ignores its answer, so a refused job (a queue
// that rejects jobs, a scheduler that went away) looks like success. The answer to that last
// request is still kept by libcups for this thread.
void ConfirmaTrabalhoAceito(const QPrinter& impressora) {
    if (impressora.outputFormat() != QPrinter::NativeFormat)
        return;
    if (cupsLastError() >= IPP_STATUS_ERROR_BAD_REQUEST)
        throw EPrinter(QStringLiteral("A impressora \"%1\" recusou a impressão: %2")
                           .arg(impressora.printerName(), QString::fromUtf8(cupsLastErrorString())));
}

} // namespace

void TfrxReport::ConfiguraImpressora(QPrinter& impressora) const {
    QSizeF papel;
    if (!m_preparadas.empty())
        papel = PapelMm(0);
    else if (!m_paginas.empty())
        papel = m_paginas.front()->PapelMm;
    else
        throw Exception(QStringLiteral("O relatório não tem páginas"));
    impressora.setPageLayout(LayoutDaPagina(papel));
    impressora.setCopyCount(std::max(1, m_opcoes.Copies));
    impressora.setDocName(m_arquivo.isEmpty() ? QStringLiteral("KORVA QIR")
                                              : QFileInfo(m_arquivo).completeBaseName());
}

void TfrxReport::Imprime() {
    PreparaSeVazio();
    const QPrinterInfo destino = ImpressoraDoModelo(m_opcoes.Printer);
    QPrinter impressora(destino, QPrinter::HighResolution);
    ConfiguraImpressora(impressora);
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw EPrinter(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\"")
                           .arg(destino.printerName()));
    DesenhaPaginas(impressora, pintor);
    if (!pintor.end())
        throw EPrinter(QStringLiteral("A impressão na impressora \"%1\" falhou").arg(destino.printerName()));
    ConfirmaTrabalhoAceito(impressora);
}
