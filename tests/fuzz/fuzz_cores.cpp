// Colour texts: a text that parses always converts, to the same colour by every route.
#include "Fuzz.h"
#include "platform/Excecoes.h"
#include "platform/gui/Cores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString texto = QString::fromUtf8(Bytes(dados, tamanho));
    QColor cor;
    const bool converte = ConverteCor(texto, cor);
    try {
        const TColor numero = StringToTColor(texto);
        QIR_EXIGE(converte, texto);
        QIR_EXIGE(ColorToQColor(numero) == cor, texto);
        QIR_EXIGE(StringToColor(texto) == cor, texto);
        QIR_EXIGE(cor.isValid(), texto);
    } catch (const EConvertError& e) {
        QIR_EXIGE(!converte, texto + QStringLiteral(": ") + e.Message());
        QIR_EXIGE(!e.Message().isEmpty(), texto);
    }
    return 0;
}
