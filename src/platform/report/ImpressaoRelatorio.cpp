#include "EstadoImpressora.h"
#include "Relatorio.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <cups/cups.h>

namespace {

// The name of the printer a template prints on. The default one is asked of the print system for
// every print (one destination, a fraction of listing every printer), so that a change of the
// default printer is seen at the next ticket.
QString NomeDaImpressora(const QString& nomeNoModelo) {
    if (!EhImpressoraPadrao(nomeNoModelo))
        return nomeNoModelo.trimmed();
    const TEstadoImpressora padrao = ConsultaEstadoImpressora(nomeNoModelo);
    if (!padrao.Existe)
        throw EPrinter(QStringLiteral("Nenhuma impressora padrão instalada"));
    return padrao.Nome;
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

QPrinter& TfrxReport::Impressora(const QString& p_Resolvida) {
    const QString nome = p_Resolvida.isEmpty() ? NomeDaImpressora(m_opcoes.Printer) : p_Resolvida;
    if (m_impressora && m_impressora->printerName() == nome)
        return *m_impressora;
    m_impressora.reset();
    const QPrinterInfo destino = QPrinterInfo::printerInfo(nome);
    if (destino.isNull())
        throw EPrinter(EhImpressoraPadrao(m_opcoes.Printer)
                           ? QStringLiteral("Nenhuma impressora padrão instalada")
                           : QStringLiteral("A impressora \"%1\" não está instalada").arg(nome));
    m_impressora = std::make_unique<QPrinter>(destino, QPrinter::HighResolution);
    return *m_impressora;
}

void TfrxReport::EsqueceImpressora() {
    m_impressora.reset();
}

void TfrxReport::Imprime(const QString& p_Impressora) {
    PreparaSeVazio();
    QPrinter& impressora = Impressora(p_Impressora);
    // A printer whose job failed is set up afresh next time.
    auto esquece = qScopeGuard([this] { EsqueceImpressora(); });
    ConfiguraImpressora(impressora);
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw EPrinter(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\"")
                           .arg(impressora.printerName()));
    DesenhaPaginas(impressora, pintor);
    if (!pintor.end())
        throw EPrinter(
            QStringLiteral("A impressão na impressora \"%1\" falhou").arg(impressora.printerName()));
    ConfirmaTrabalhoAceito(impressora);
    esquece.dismiss();
}
