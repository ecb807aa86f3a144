/*
 * An in-memory table: column definitions, rows of values converted to each column's type, and a
 * list of the row indexes visible under an optional single-equality filter. A cursor moves over
 * the visible list with BOF/EOF flags. TField is a light handle, made of a dataset pointer and a
 * column index, that reads the current row and converts its value on demand. CreateDataSet must
 * run before rows can be appended. Changing the filter, or the flag that enables it, rebuilds the
 * visible list and moves the cursor to the first row.
 */
#include "DataSet.h"

#include "platform/Excecoes.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Boolean counts as numeric, so a filter on a Boolean column compares it as 0 or 1.
bool Numerico(TFieldType tipo) {
    switch (tipo) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::Boolean:
        return true;
    default:
        return false;
    }
}

QVariant Converte(const QVariant& valor, TFieldType tipo) {
    // Null and invalid values both become an invalid QVariant, which is the only form of null kept
    // in rows; IsNull tests exactly that.
    if (!valor.isValid() || valor.isNull())
        return {};
    switch (tipo) {
    case TFieldType::Integer:
        return valor.toInt();
    case TFieldType::LargeInt:
        return valor.toLongLong();
    case TFieldType::Float:
    case TFieldType::Currency:
        return valor.toDouble();
    case TFieldType::String:
    case TFieldType::Memo:
        return valor.toString();
    case TFieldType::Date:
        return valor.toDate();
    case TFieldType::Time:
        return valor.toTime();
    case TFieldType::DateTime:
        return valor.toDateTime();
    case TFieldType::Boolean:
        return valor.toBool();
    case TFieldType::Blob:
        return valor.toByteArray();
    }
    return {};
}

// The text of a stored value as AsString gives it.
QString Texto(const QVariant& v, TFieldType tipo) {
    if (!v.isValid())
        return {};
    switch (tipo) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
        return QString::number(v.toLongLong());
    case TFieldType::Float:
    case TFieldType::Currency:
        return FloatToStr(v.toDouble());
    case TFieldType::Date:
        return DateToStr(ParaTDateTime(v.toDate()));
    case TFieldType::Time:
        return TimeToStr(ParaTDateTime(v.toTime()));
    case TFieldType::DateTime:
        return DateTimeToStr(ParaTDateTime(v.toDateTime()));
    case TFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::Blob:
        // Blob bytes are read as Latin-1, one character per byte.
        return QString::fromLatin1(v.toByteArray());
    case TFieldType::String:
    case TFieldType::Memo:
        return v.toString();
    }
    return {};
}

const QVariant& Nulo() {
    // Gives Valor a null it can return by reference when there is no current row.
    static const QVariant nulo;
    return nulo;
}

} // namespace

// --- TField ----------------------------------------------------------------------------------

const TFieldDef& TField::Def() const {
    // Reads the definition through the dataset on each call, so the handle holds no copy of it.
    return m_dataSet->m_defs[static_cast<size_t>(m_indice)];
}

const QString& TField::FieldName() const {
    return Def().Name;
}
TFieldType TField::DataType() const {
    return Def().DataType;
}
int TField::Size() const {
    return Def().Size;
}
bool TField::Required() const {
    return Def().Required;
}

bool TField::IsNull() const {
    // This is also true when the dataset has no current row.
    return !m_dataSet->Valor(m_indice).isValid();
}

QVariant TField::Value() const {
    return m_dataSet->Valor(m_indice);
}

void TField::ErroConversao(const QString& tipo) const {
    throw EConvertError(QStringLiteral("Cannot access field '%1' as type %2").arg(FieldName(), tipo));
}

QString TField::AsString() const {
    return Texto(m_dataSet->Valor(m_indice), DataType());
}

qint64 TField::AsLargeInt() const {
    const QVariant& v = m_dataSet->Valor(m_indice);
    if (!v.isValid())
        return 0;
    switch (DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Boolean:
        return v.toLongLong();
    case TFieldType::Float:
    case TFieldType::Currency:
        // Rounds to the nearest integer, with halves going away from zero: 2.5 gives 3 and -2.5
        // gives -3.
        return std::llround(v.toDouble());
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob: {
        bool ok = false;
        const QString texto = AsString();
        // Text is trimmed and must be a whole integer: " 42 " gives 42, while "4.2" raises
        // EConvertError.
        const qint64 n = texto.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
        return n;
    }
    default:
        // Date and time columns cannot be read as integers; ErroConversao throws.
        ErroConversao(QStringLiteral("Integer"));
    }
}

int TField::AsInteger() const {
    // Narrows the 64-bit result of AsLargeInt, so it inherits every rule of that method.
    return static_cast<int>(AsLargeInt());
}

double TField::AsFloat() const {
    const QVariant& v = m_dataSet->Valor(m_indice);
    if (!v.isValid())
        return 0;
    switch (DataType()) {
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Blob: {
        const QString texto = AsString();
        // NaN serves as the failure marker, since StrToFloatDef returns its default when the text
        // does not parse.
        const double n = StrToFloatDef(texto, std::nan(""));
        if (std::isnan(n))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
        return n;
    }
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        // Date and time columns give their TDateTime serial number.
        return AsDateTime();
    default:
        return v.toDouble();
    }
}

TDateTime TField::AsDateTime() const {
    const QVariant& v = m_dataSet->Valor(m_indice);
    if (!v.isValid())
        return 0;
    switch (DataType()) {
    case TFieldType::Date:
        return ParaTDateTime(v.toDate());
    case TFieldType::Time:
        return ParaTDateTime(v.toTime());
    case TFieldType::DateTime:
        return ParaTDateTime(v.toDateTime());
    case TFieldType::Float:
    case TFieldType::Currency:
        // A Float or Currency value is taken as a TDateTime serial number as it stands.
        return v.toDouble();
    case TFieldType::String:
    case TFieldType::Memo: {
        const QString texto = v.toString();
        const TDateTime d = StrToDateTimeDef(texto, std::nan(""));
        if (std::isnan(d))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(texto));
        return d;
    }
    default:
        // Integer, LargeInt, Boolean and Blob columns raise here; Blob has no text path in this
        // method.
        ErroConversao(QStringLiteral("DateTime"));
    }
}

bool TField::AsBoolean() const {
    const QVariant& v = m_dataSet->Valor(m_indice);
    if (!v.isValid())
        return false;
    if (DataType() == TFieldType::Boolean)
        return v.toBool();
    if (Numerico(DataType()))
        return v.toDouble() != 0;
    const QString texto = AsString().trimmed();
    if (texto.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (texto.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(texto));
}

QByteArray TField::AsBytes() const {
    const QVariant& v = m_dataSet->Valor(m_indice);
    if (!v.isValid())
        return {};
    if (DataType() == TFieldType::Blob)
        return v.toByteArray();
    // A non-Blob value goes through AsString and then Latin-1, so a Float column yields the bytes
    // of its text.
    return AsString().toLatin1();
}

// --- TDataSet --------------------------------------------------------------------------------

void TDataSet::CreateDataSet() {
    // Names are stored upper-cased for case-insensitive lookup, and a later field with the same
    // upper-cased name replaces the earlier entry.
    m_indicePorNome.clear();
    for (int i = 0; i < FieldCount(); ++i)
        m_indicePorNome.insert(m_defs[static_cast<size_t>(i)].Name.toUpper(), i);
    m_linhas.clear();
    m_ativo = true;
    // Condicao ignores the filter while the dataset is inactive, so a filter set earlier is only
    // parsed here and may raise here.
    Aplica(Condicao(m_filtro, m_filtrado));
}

void TDataSet::AppendRecord(const QVariantList& valores) {
    VerificaAtivo();
    if (valores.size() != FieldCount())
        throw Exception(
            QStringLiteral("AppendRecord: %1 values for %2 fields").arg(valores.size()).arg(FieldCount()));
    std::vector<QVariant> linha;
    linha.reserve(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i)
        linha.push_back(Converte(valores[i], m_defs[static_cast<size_t>(i)].DataType));
    // Every row is stored, but only a row that passes the filter is made visible and current.
    const bool passa = Passa(linha);
    m_linhas.push_back(std::move(linha));
    if (passa) {
        m_visiveis.push_back(static_cast<int>(m_linhas.size()) - 1);
        m_atual = static_cast<int>(m_visiveis.size()) - 1;
        m_eof = m_bof = false;
    }
}

void TDataSet::Close() {
    m_linhas.clear();
    m_visiveis.clear();
    m_indicePorNome.clear();
    // The field definitions are kept, so CreateDataSet can reopen with the same columns.
    m_ativo = false;
    m_atual = -1;
    m_eof = m_bof = true;
}

void TDataSet::VerificaAtivo() const {
    if (!m_ativo)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

TField TDataSet::Fields(int indice) const {
    if (indice < 0 || indice >= FieldCount())
        throw Exception(QStringLiteral("Field index out of range"));
    return TField(this, indice);
}

std::optional<TField> TDataSet::FindField(const QString& nome) const {
    // Lookup trims and upper-cases the name, matching how CreateDataSet built the index.
    const auto it = m_indicePorNome.constFind(nome.trimmed().toUpper());
    if (it == m_indicePorNome.constEnd())
        return std::nullopt;
    return TField(this, it.value());
}

TField TDataSet::FieldByName(const QString& nome) const {
    const std::optional<TField> campo = FindField(nome);
    if (!campo)
        throw Exception(QStringLiteral("Field '%1' not found").arg(nome));
    return *campo;
}

const QVariant& TDataSet::Valor(int coluna) const {
    if (m_atual < 0 || m_atual >= static_cast<int>(m_visiveis.size()))
        return Nulo();
    // m_atual indexes the visible list, and that entry gives the index of the stored row.
    return m_linhas[static_cast<size_t>(m_visiveis[static_cast<size_t>(m_atual)])]
                   [static_cast<size_t>(coluna)];
}

void TDataSet::First() {
    m_atual = m_visiveis.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visiveis.empty();
}

void TDataSet::Last() {
    m_atual = static_cast<int>(m_visiveis.size()) - 1;
    m_eof = true;
    m_bof = m_visiveis.empty();
}

void TDataSet::Next() {
    if (m_atual + 1 < static_cast<int>(m_visiveis.size())) {
        ++m_atual;
        m_bof = m_eof = false;
    } else {
        // Moving past the last row raises EOF but leaves the last row current; Prior does the same
        // at the first row with BOF.
        m_eof = true;
    }
}

void TDataSet::Prior() {
    if (m_atual > 0) {
        --m_atual;
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

int TDataSet::RecNo() const {
    // RecNo is one-based over the visible rows: 0 when none are visible, otherwise the cursor
    // position plus 1.
    return m_visiveis.empty() ? 0 : m_atual + 1;
}

int TDataSet::RecordCount() const {
    return static_cast<int>(m_visiveis.size());
}

bool TDataSet::Passa(const std::vector<QVariant>& linha) const {
    if (!m_condicao)
        return true;
    const QVariant& v = linha[static_cast<size_t>(m_condicao->coluna)];
    // A null value never matches any filter.
    if (!v.isValid())
        return false;
    const TFieldType tipo = m_defs[static_cast<size_t>(m_condicao->coluna)].DataType;
    if (Numerico(tipo)) {
        if (!m_condicao->numerico)
            return false;
        // A numeric column needs a numeric literal; "QTD = '10'" matches 10 because quoted text is
        // also parsed as a number.
        return v.toDouble() == m_condicao->numero;
    }
    // Other columns compare their AsString text, so a date matches only the exact text DateToStr
    // produces.
    return Texto(v, tipo) == m_condicao->texto;
}

void TDataSet::SetFilter(const QString& filtro) {
    // The filter is parsed and applied before it is stored, so a bad filter raises and leaves the
    // old one in force. SetFiltered follows the same order.
    Aplica(Condicao(filtro, m_filtrado));
    m_filtro = filtro;
}

void TDataSet::SetFiltered(bool filtrado) {
    Aplica(Condicao(m_filtro, filtrado));
    m_filtrado = filtrado;
}

// The parsed filter when it is in force; raises for a malformed one or an unknown column.
std::optional<TDataSet::TCondicao> TDataSet::Condicao(const QString& filtro, bool filtrado) const {
    if (!filtrado || !m_ativo || filtro.trimmed().isEmpty())
        return std::nullopt;
    static const QRegularExpression forma(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_$]*)\s*=\s*('(?:[^']|'')*'|[-+]?\d+(?:\.\d+)?)\s*$)"));
    const QRegularExpressionMatch m = forma.match(filtro);
    if (!m.hasMatch())
        throw Exception(QStringLiteral("Invalid filter expression: %1").arg(filtro));
    TCondicao c;
    c.coluna = FieldByName(m.captured(1)).m_indice;
    const QString valor = m.captured(2);
    if (valor.startsWith(u'\'')) {
        // "NOME = 'O''Brien'" gives the text O'Brien; the text is also tried as a number.
        c.texto = valor.mid(1, valor.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        c.numero = c.texto.trimmed().toDouble(&c.numerico);
    } else {
        c.texto = valor;
        // For "-3", the text is "-3" and the number is -3 with numerico true.
        c.numero = valor.toDouble(&c.numerico);
    }
    return c;
}

// Rebuilds the visible rows under the condition; the first one becomes current.
void TDataSet::Aplica(std::optional<TCondicao> condicao) {
    m_condicao = std::move(condicao);
    m_visiveis.clear();
    // Row order is kept: visible indexes follow the stored order.
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (Passa(m_linhas[i]))
            m_visiveis.push_back(static_cast<int>(i));
    First();
}
