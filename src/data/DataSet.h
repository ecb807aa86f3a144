#pragma once

#include "platform/DataHora.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

// The in-memory client dataset: typed columns, rows of values (NULL allowed), a current row, and
// a simple filter. Filled by a query (TTransacao::Consulta) or built with FieldDefs +
// CreateDataSet() + AppendRecord().

enum class TFieldType {
    Integer,
    LargeInt,
    Float,
    Currency,
    String,
    Date,
    Time,
    DateTime,
    Boolean,
    Blob,
    Memo
};

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0; // characters, for String
    bool Required = false;
};

class TDataSet;

// One column seen through the current row. Cheap to copy; valid while its dataset lives.
class TField final {
public:
    const QString& FieldName() const;
    TFieldType DataType() const;
    int Size() const;
    bool Required() const;

    bool IsNull() const;
    // The stored value: int, qlonglong, double, QString, QDate, QTime, QDateTime, bool or
    // QByteArray by column type; invalid when NULL.
    QVariant Value() const;
    // Integers in decimal, floats with the process's decimal separator, dates and times in the
    // process's formats, blob bytes as Latin-1, booleans "True"/"False"; NULL gives "".
    QString AsString() const;
    // Texts are converted (EConvertError when they are not numbers); NULL gives 0.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;

private:
    friend class TDataSet;
    TField(const TDataSet* dataSet, int indice) : m_dataSet(dataSet), m_indice(indice) {}
    const TFieldDef& Def() const;
    [[noreturn]] void ErroConversao(const QString& tipo) const;

    const TDataSet* m_dataSet;
    int m_indice;
};

// Query components and client datasets derive from it.
class TDataSet {
public:
    TDataSet() = default;
    virtual ~TDataSet() = default;
    TDataSet(const TDataSet&) = default;
    TDataSet& operator=(const TDataSet&) = default;
    TDataSet(TDataSet&&) = default;
    TDataSet& operator=(TDataSet&&) = default;

    // Column definitions used by CreateDataSet().
    std::vector<TFieldDef>& FieldDefs() { return m_defs; }
    const std::vector<TFieldDef>& FieldDefs() const { return m_defs; }
    // Opens an empty dataset with the FieldDefs' columns.
    void CreateDataSet();
    // Adds a row (one value per column, converted to the column's type; an invalid QVariant is
    // NULL) and makes it current.
    void AppendRecord(const QVariantList& valores);
    void Close();
    bool Active() const { return m_ativo; }

    int FieldCount() const { return static_cast<int>(m_defs.size()); }
    TField Fields(int indice) const;
    // Case-insensitive; an unknown name raises Exception "Field 'X' not found".
    TField FieldByName(const QString& nome) const;
    std::optional<TField> FindField(const QString& nome) const;

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // 1-based among the rows that pass the filter; 0 when there is none.
    int RecNo() const;
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }

    // The form COLUMN = value, value a number or a quoted text ('it''s'); applied while Filtered.
    void SetFilter(const QString& filtro);
    const QString& Filter() const { return m_filtro; }
    void SetFiltered(bool filtrado);
    bool Filtered() const { return m_filtrado; }

private:
    friend class TField;
    struct TCondicao {
        int coluna = -1;
        QString texto;
        bool numerico = false;
        double numero = 0;
    };
    const QVariant& Valor(int coluna) const;
    bool Passa(const std::vector<QVariant>& linha) const;
    std::optional<TCondicao> Condicao(const QString& filtro, bool filtrado) const;
    void Aplica(std::optional<TCondicao> condicao);
    void VerificaAtivo() const;

    std::vector<TFieldDef> m_defs;
    QHash<QString, int> m_indicePorNome; // upper-case name -> column
    std::vector<std::vector<QVariant>> m_linhas;
    bool m_ativo = false;

    QString m_filtro;
    bool m_filtrado = false;
    std::optional<TCondicao> m_condicao;

    std::vector<int> m_visiveis; // rows that pass the filter, in order
    int m_atual = -1;            // index into m_visiveis
    bool m_eof = true;
    bool m_bof = true;
};
