#pragma once

#include "platform/report/Relatorio.h"

#include <memory>
#include <vector>

struct ModeloFr3 {
    std::vector<std::unique_ptr<TfrxReportPage>> paginas;
    TfrxPrintOptions opcoes;
    TfrxReportOptions opcoesRelatorio;
};

// Reads a template in the .fr3 XML format. Raises EInOutError when the file cannot be opened and
// ERelatorioInvalido (with the file and line) when it is not a well-formed report template.
ModeloFr3 LeModeloFr3(const QString& arquivo);
