/*
 * Converts between Qt's date and time types and the day-count TDateTime, and formats and parses
 * dates, times and numbers with the shared FormatSettings. Dates become whole days from kDataBase
 * and times a fraction of kMsPorDia, so each conversion back splits a value with floor.
 */
#include "DataHora.h"

#include <cmath>

namespace {
const QDate kDataBase(1899, 12, 30);
constexpr double kMsPorDia = 86400000.0;
} // namespace

TFormatSettings& FormatSettings() {
    static TFormatSettings f;
    return f;
}

TDateTime EncodeDate(int ano, int mes, int dia) {
    return ParaTDateTime(QDate(ano, mes, dia));
}

TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
    // This is plain milliseconds over a day: 12:00:00 gives 43200000 / 86400000 = 0.5.
    return ((hora * 60.0 + minuto) * 60.0 * 1000.0 + segundo * 1000.0 + milissegundo) / kMsPorDia;
}

TDateTime ParaTDateTime(const QDate& data) {
    return data.isValid() ? static_cast<double>(kDataBase.daysTo(data)) : 0.0;
}

TDateTime ParaTDateTime(const QTime& hora) {
    return hora.isValid() ? hora.msecsSinceStartOfDay() / kMsPorDia : 0.0;
}

TDateTime ParaTDateTime(const QDateTime& valor) {
    if (!valor.isValid())
        return 0.0;
    return ParaTDateTime(valor.date()) + ParaTDateTime(valor.time());
}

QDate ParaQDate(TDateTime valor) {
    // Floor, not truncation, puts a negative value on the day before the base: -0.25 gives
    // 29/12/1899, and ParaQTime gives 18:00.
    return kDataBase.addDays(static_cast<qint64>(std::floor(valor)));
}

QTime ParaQTime(TDateTime valor) {
    const double fracao = valor - std::floor(valor);
    auto ms = static_cast<int>(std::llround(fracao * kMsPorDia));
    // Rounding a fraction just under 1 can reach a full day, so the time stops at 23:59:59.999
    // rather than wrapping past the date ParaQDate gave.
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QDateTime ParaQDateTime(TDateTime valor) {
    return QDateTime(ParaQDate(valor), ParaQTime(valor));
}

TDateTime Agora() {
    return ParaTDateTime(QDateTime::currentDateTime());
}

TDateTime Hoje() {
    return ParaTDateTime(QDate::currentDate());
}

TDateTime DateOf(TDateTime valor) {
    return std::floor(valor);
}

QString DateToStr(TDateTime valor) {
    return ParaQDate(valor).toString(FormatSettings().ShortDateFormat);
}

QString TimeToStr(TDateTime valor) {
    return ParaQTime(valor).toString(FormatSettings().LongTimeFormat);
}

QString DateTimeToStr(TDateTime valor) {
    const QString data = DateToStr(valor);
    // The test runs after rounding to milliseconds, so a value a hair above midnight also prints
    // as a bare date.
    if (ParaQTime(valor).msecsSinceStartOfDay() == 0)
        return data;
    return data + u' ' + TimeToStr(valor);
}

TDateTime StrToDateTimeDef(const QString& texto, TDateTime padrao) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return padrao;
    const QString& fd = FormatSettings().ShortDateFormat;
    const QString& ft = FormatSettings().LongTimeFormat;
    const QDateTime completo = QDateTime::fromString(t, fd + u' ' + ft);
    if (completo.isValid())
        return ParaTDateTime(completo);
    const QDate data = QDate::fromString(t, fd);
    if (data.isValid())
        return ParaTDateTime(data);
    // These are tried only after both date forms fail, and a bare time gives a value below 1.
    for (const QString& formato : {ft, QStringLiteral("hh:mm:ss.zzz"), QStringLiteral("hh:mm")}) {
        const QTime hora = QTime::fromString(t, formato);
        if (hora.isValid())
            return ParaTDateTime(hora);
    }
    return padrao;
}

QString FloatToStr(double valor) {
    QString texto = QString::number(valor, 'g', 15);
    texto.replace(u'.', FormatSettings().DecimalSeparator);
    return texto;
}

double StrToFloatDef(const QString& texto, double padrao) {
    QString t = texto.trimmed();
    // After the swap the text is read with a C-locale point. With the default separators, "1,5"
    // gives 1.5 and "1.5" also passes, but "1.234,5" becomes "1.234.5" and gives padrao.
    t.replace(FormatSettings().DecimalSeparator, u'.');
    bool ok = false;
    const double valor = t.toDouble(&ok);
    return ok ? valor : padrao;
}
