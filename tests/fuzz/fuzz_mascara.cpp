// Edit masks: any mask formats any value; with a mask that keeps no literals in the value and
// changes no letter case, every character of the value appears in the result, in order.
// Input: the mask on the first line, the value after it.
#include "Fuzz.h"
#include "platform/Mascara.h"

namespace {
bool Subsequencia(const QString& parte, const QString& todo) {
    qsizetype j = 0;
    for (qsizetype i = 0; i < todo.size() && j < parte.size(); ++i)
        if (todo[i] == parte[j])
            ++j;
    return j == parte.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QStringList linhas = Linhas(dados, tamanho);
    const QString mascara = linhas.value(0);
    const QString valor = linhas.mid(1).join(u'\n');
    const QString formatado = FormatMaskText(mascara, valor);
    QIR_EXIGE(formatado.endsWith(valor.right(qMax<qsizetype>(0, valor.size() - mascara.size()))), mascara);

    QString edicao = mascara;
    // No field separator, no case directive; the space keeps a trailing backslash off the ";".
    edicao.remove(u';').remove(u'<').remove(u'>');
    const QString semLiterais = FormatMaskText(edicao + QStringLiteral(" ;0;_"), valor);
    QIR_EXIGE(Subsequencia(valor, semLiterais),
              edicao + QStringLiteral(" | ") + valor + QStringLiteral(" -> ") + semLiterais);
    return 0;
}
