#pragma once

#include <QDateTime>
#include <QString>

// Date-time values as the persistence rules see them: days since 30/12/1899, the time of day as
// the fraction. 0 is the empty date; a value below 1 is a time without date.
using TDateTime = double;

// Process-wide formats for every date, time and number text (set once at start).
struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QChar DateSeparator = u'/';
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
};
TFormatSettings& FormatSettings();

TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo = 0);
TDateTime ParaTDateTime(const QDateTime& valor);
TDateTime ParaTDateTime(const QDate& data);
TDateTime ParaTDateTime(const QTime& hora);
QDateTime ParaQDateTime(TDateTime valor);
QDate ParaQDate(TDateTime valor);
QTime ParaQTime(TDateTime valor);
TDateTime Agora();
TDateTime Hoje();
TDateTime DateOf(TDateTime valor);

QString DateToStr(TDateTime valor);
QString TimeToStr(TDateTime valor);
// Date, then a space and the time; the time is left out when the time of day is exactly 0.
QString DateTimeToStr(TDateTime valor);
// Reads a date (and optional time) in the process's formats; the default when unreadable.
TDateTime StrToDateTimeDef(const QString& texto, TDateTime padrao);

// Numbers with the process's decimal separator and no thousands separator.
QString FloatToStr(double valor);
double StrToFloatDef(const QString& texto, double padrao);
