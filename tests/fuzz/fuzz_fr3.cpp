// Report templates: the reader either refuses a file (a template error, the design it had stays)
// or accepts it, and then every accepted template prepares and draws.
#include "Fuzz.h"
#include "platform/report/ObjetosRelatorio.h"
#include "platform/report/Relatorio.h"

#include <QFile>
#include <QImage>

namespace {

const char kModeloValido[] = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.3">
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="60">
    <TfrxReportTitle Name="ReportTitle1" Height="60" Top="16" Width="302">
      <TfrxMemoView Name="Anterior" Left="10" Top="10" Width="100" Height="13" Text="A"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    DefineAvisoRelatorio([](const QString&) {});
    TfrxReport relatorio;
    relatorio.CarregaDoArquivo(ArquivoTemporario("valido.fr3", QByteArray(kModeloValido)));
    const QString arquivo = ArquivoTemporario("modelo.fr3", Bytes(dados, tamanho));
    try {
        relatorio.CarregaDoArquivo(arquivo);
    } catch (const ERelatorioInvalido& e) {
        QIR_EXIGE(!e.Message().isEmpty(), arquivo);
        QIR_EXIGE(relatorio.FindMemo(QStringLiteral("Anterior")) != nullptr, e.Message());
        return 0;
    }
    relatorio.PrepareReport();
    const int paginas = qMin(relatorio.PaginasPreparadas(), 3);
    for (int pagina = 0; pagina < paginas; ++pagina) {
        const QSizeF papel = relatorio.PapelMm(pagina);
        QIR_EXIGE(papel.width() > 0 && papel.height() > 0, QStringLiteral("page %1").arg(pagina));
        const QImage imagem = relatorio.Imagem(4, pagina); // a few pixels a millimetre keep it quick
        QIR_EXIGE(!imagem.isNull(), QStringLiteral("page %1").arg(pagina));
    }
    QFile::remove(arquivo);
    return 0;
}
