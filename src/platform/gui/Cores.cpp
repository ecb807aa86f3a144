/*
 * Converts the platform's colour numbers and colour texts into QColor. Text goes through a
 * case-insensitive name table, then an integer reader, and CorDoNumero is the one check that both
 * ColorToQColor and StringToTColor use. A number accepted from text therefore always converts to a
 * QColor afterwards. Failures raise EConvertError, with one message for malformed integers and
 * another for numbers that are no colour; ConverteCor turns that exception into a false result.
 */
#include "Cores.h"

#include "platform/Excecoes.h"

#include <QRegularExpression>
#include <array>
#include <limits>
#include <optional>

namespace {

// The high byte that marks a system colour; Sistema ORs an index into the low byte, so Sistema(15)
// is 0xFF00000F.
constexpr quint32 kMarcaSistema = 0xFF000000u;
constexpr qint32 kClNone = 0x1FFFFFFF;
constexpr qint32 kClDefault = 0x20000000;
// clDefault resolves through this index of kCoresSistema, so it always matches clBtnFace.
constexpr int kIndiceBtnFace = 15;

constexpr TColor Sistema(int indice) {
    return TColor(qint32(kMarcaSistema | quint32(indice)));
}

struct CorNomeada {
    const char* nome;
    TColor numero;
};

// The platform's colour constants; clLtGray and clDkGray are its aliases of clSilver and clGray.
constexpr std::array kCoresNomeadas{
    CorNomeada{"clBlack", TColor(0x000000)},
    CorNomeada{"clMaroon", TColor(0x000080)},
    CorNomeada{"clGreen", TColor(0x008000)},
    CorNomeada{"clOlive", TColor(0x008080)},
    CorNomeada{"clNavy", TColor(0x800000)},
    CorNomeada{"clPurple", TColor(0x800080)},
    CorNomeada{"clTeal", TColor(0x808000)},
    CorNomeada{"clGray", TColor(0x808080)},
    CorNomeada{"clSilver", TColor(0xC0C0C0)},
    CorNomeada{"clRed", TColor(0x0000FF)},
    CorNomeada{"clLime", TColor(0x00FF00)},
    CorNomeada{"clYellow", TColor(0x00FFFF)},
    CorNomeada{"clBlue", TColor(0xFF0000)},
    CorNomeada{"clFuchsia", TColor(0xFF00FF)},
    CorNomeada{"clAqua", TColor(0xFFFF00)},
    CorNomeada{"clLtGray", TColor(0xC0C0C0)},
    CorNomeada{"clDkGray", TColor(0x808080)},
    CorNomeada{"clWhite", TColor(0xFFFFFF)},
    CorNomeada{"clMoneyGreen", TColor(0xC0DCC0)},
    CorNomeada{"clSkyBlue", TColor(0xF0CAA6)},
    CorNomeada{"clCream", TColor(0xF0FBFF)},
    CorNomeada{"clMedGray", TColor(0xA4A0A0)},
    CorNomeada{"clNone", TColor(kClNone)},
    CorNomeada{"clDefault", TColor(kClDefault)},
    CorNomeada{"clScrollBar", Sistema(0)},
    CorNomeada{"clBackground", Sistema(1)},
    CorNomeada{"clActiveCaption", Sistema(2)},
    CorNomeada{"clInactiveCaption", Sistema(3)},
    CorNomeada{"clMenu", Sistema(4)},
    CorNomeada{"clWindow", Sistema(5)},
    CorNomeada{"clWindowFrame", Sistema(6)},
    CorNomeada{"clMenuText", Sistema(7)},
    CorNomeada{"clWindowText", Sistema(8)},
    CorNomeada{"clCaptionText", Sistema(9)},
    CorNomeada{"clActiveBorder", Sistema(10)},
    CorNomeada{"clInactiveBorder", Sistema(11)},
    CorNomeada{"clAppWorkSpace", Sistema(12)},
    CorNomeada{"clHighlight", Sistema(13)},
    CorNomeada{"clHighlightText", Sistema(14)},
    CorNomeada{"clBtnFace", Sistema(15)},
    CorNomeada{"clBtnShadow", Sistema(16)},
    CorNomeada{"clGrayText", Sistema(17)},
    CorNomeada{"clBtnText", Sistema(18)},
    CorNomeada{"clInactiveCaptionText", Sistema(19)},
    CorNomeada{"clBtnHighlight", Sistema(20)},
    CorNomeada{"cl3DDkShadow", Sistema(21)},
    CorNomeada{"cl3DLight", Sistema(22)},
    CorNomeada{"clInfoText", Sistema(23)},
    CorNomeada{"clInfoBk", Sistema(24)},
    CorNomeada{"clHotLight", Sistema(26)},
    CorNomeada{"clGradientActiveCaption", Sistema(27)},
    CorNomeada{"clGradientInactiveCaption", Sistema(28)},
    CorNomeada{"clMenuHighlight", Sistema(29)},
    CorNomeada{"clMenuBar", Sistema(30)},
};

// The system colours by index, as 0xRRGGBB of a light desktop theme; 0 for the unused index 25.
constexpr std::array<QRgb, 31> kCoresSistema{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

// Only a high byte of exactly 0xFF with an index below 31, other than 25, is accepted. For example
// 0xFF00000F gives index 15 and 0xF0F0F0, while 0xFF000019 and 0xFE000005 both give nullopt.
std::optional<QColor> CorDoSistema(quint32 numero) {
    const quint32 indice = numero & 0xFFu;
    if ((numero & 0xFFFFFF00u) != kMarcaSistema || indice >= kCoresSistema.size() || indice == 25)
        return std::nullopt;
    return QColor::fromRgb(kCoresSistema[indice]);
}

// Plain numbers are stored low byte first, so 0x0000FF becomes QColor(255, 0, 0). clNone and
// clDefault lie above 0xFFFFFF and need their own cases. Every other value, negatives included, is
// left to CorDoSistema, which rejects anything but a system colour.
std::optional<QColor> CorDoNumero(qint32 numero) {
    if (numero >= 0 && numero <= 0xFFFFFF)
        return QColor(numero & 0xFF, (numero >> 8) & 0xFF, (numero >> 16) & 0xFF);
    if (numero == kClNone)
        return QColor(Qt::transparent);
    if (numero == kClDefault)
        return QColor::fromRgb(kCoresSistema[kIndiceBtnFace]);
    return CorDoSistema(quint32(numero));
}

// Linear scan with case-insensitive comparison, so "CLRED" and "clred" both give 0x0000FF. The
// caller has already trimmed the text.
std::optional<TColor> NumeroDoNome(const QString& nome) {
    for (const CorNomeada& cor : kCoresNomeadas)
        if (nome.compare(QLatin1String(cor.nome), Qt::CaseInsensitive) == 0)
            return cor.numero;
    return std::nullopt;
}

// A whole number as the platform's integer reader takes it: an optional sign, then decimal
// digits or "$" / "0x" and at most eight hexadecimal digits (which may fill all 32 bits).
std::optional<qint32> LeInteiro(const QString& texto) {
    // Compiled once and shared by every call. Capture 2 holds decimal digits and capture 3 holds
    // hexadecimal digits without their prefix.
    static const QRegularExpression formato(
        QStringLiteral(R"(^([+-]?)(?:([0-9]+)|(?:\$|0[xX])([0-9A-Fa-f]{1,8}))$)"));
    const QRegularExpressionMatch partes = formato.match(texto);
    if (!partes.hasMatch())
        return std::nullopt;
    // An absent sign and "+" both count as positive.
    const bool negativo = partes.captured(1) == u'-';
    bool ok = false;
    // Decimal text is read as 64 bits and then range-checked. "-2147483648" passes, while
    // "2147483648" gives nullopt. Digits beyond 64 bits make toLongLong fail, which also gives
    // nullopt.
    if (partes.hasCaptured(2)) {
        const qint64 valor = partes.captured(2).toLongLong(&ok) * (negativo ? -1 : 1);
        if (!ok || valor < std::numeric_limits<qint32>::min() || valor > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(valor);
    }
    // Eight hex digits always fit in quint32, and negation wraps modulo 2^32. "-$1" becomes
    // 0xFFFFFFFF and then -1, and "$FF000005" becomes a negative number that CorDoSistema accepts.
    const quint32 bits = partes.captured(3).toUInt(&ok, 16);
    return qint32(negativo ? 0u - bits : bits);
}

[[noreturn]] void ErroInteiro(const QString& texto) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
}

[[noreturn]] void ErroCor(const QString& texto) {
    throw EConvertError(QStringLiteral("'%1' is not a valid color value").arg(texto));
}

} // namespace

QColor ColorToQColor(TColor cor) {
    const std::optional<QColor> resultado = CorDoNumero(cor);
    // The error shows the number as "$" and eight uppercase hex digits, for example "$FF000019".
    if (!resultado)
        ErroCor(QStringLiteral("$%1").arg(quint32(cor), 8, 16, QLatin1Char('0')).toUpper());
    return *resultado;
}

TColor StringToTColor(const QString& texto) {
    const QString limpo = texto.trimmed();
    // Names are tried first, so a constant is never sent to the integer reader.
    if (const std::optional<TColor> nomeada = NumeroDoNome(limpo))
        return *nomeada;
    const std::optional<qint32> numero = LeInteiro(limpo);
    // Text that does not match the integer syntax raises the integer message.
    if (!numero)
        ErroInteiro(limpo);
    // A well-formed number that is no colour, such as "$FE000000", raises the colour message
    // instead.
    if (!CorDoNumero(*numero))
        ErroCor(limpo);
    return TColor(*numero);
}

QColor StringToColor(const QString& texto) {
    return ColorToQColor(StringToTColor(texto));
}

bool ConverteCor(const QString& texto, QColor& cor) {
    // Only EConvertError is caught here; any other exception propagates. cor is assigned only
    // after the conversion returns.
    try {
        cor = StringToColor(texto);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}
