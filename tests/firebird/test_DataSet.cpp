/*
 * Checks the in-memory TDataSet without any engine: definitions and CreateDataSet, AppendRecord,
 * the cursor (First, Next, Prior, Last, Eof, Bof, RecNo), field lookup, AsString and the typed
 * accessors, and equality filters. Expected texts follow the process's default Brazilian
 * Portuguese locale, which main sets before running the tests.
 */
#include "data/DataSet.h"
#include "platform/Excecoes.h"

#include <QDateTime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Service types as the kiosk reads them: ID, group, letters.
TDataSet TiposDeAtendimento() {
    // Each definition is name, type, then optional size and required flag, going by the Size and
    // Required checks below: SIGLA has size 2 and only ID_TIPO is required.
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("ID_TIPO"), TFieldType::Integer, 0, true},
                      {QStringLiteral("ID_GRUPO_TIPO"), TFieldType::Integer},
                      {QStringLiteral("SIGLA"), TFieldType::String, 2}};
    ds.CreateDataSet();
    ds.AppendRecord({1, 3, QStringLiteral("AA")});
    ds.AppendRecord({2, 5, QStringLiteral("BB")});
    // A quote inside a value, which the filter cases reach through a doubled quote in the literal.
    ds.AppendRecord({3, 3, QStringLiteral("O'")});
    // A null group, so no group filter matches this row.
    ds.AppendRecord({4, QVariant(), QStringLiteral("DD")});
    // Leaves the cursor on row 1 for callers that read fields right away.
    ds.First();
    return ds;
}

QStringList Siglas(TDataSet& ds) {
    QStringList siglas;
    // Restarts from the first row whatever the current position, and leaves the cursor at the end.
    for (ds.First(); !ds.Eof(); ds.Next())
        siglas << ds.FieldByName(QStringLiteral("SIGLA")).AsString();
    return siglas;
}

// Eof turns true on the last row itself, not past it. Next there and Prior on row 1 do not move
// the cursor, and RecNo counts from 1.
TEST(DataSet, NavegacaoPorFirstNextPriorLastComEofEBof) {
    TDataSet ds = TiposDeAtendimento();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);

    ds.Next();
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID_TIPO")).AsInteger(), 2);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Next(); // past the end: stays on the last row
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID_TIPO")).AsInteger(), 4);
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    ds.First();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);

    EXPECT_EQ(Siglas(ds), QStringList({"AA", "BB", "O'", "DD"}));
}

// An empty dataset is at both ends with RecNo 0, and its fields read as null, with AsString giving
// a null QString. After Close, appending raises Exception.
TEST(DataSet, DataSetVazioEstaNasDuasPontasELeNulos) {
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("N"), TFieldType::Integer}};
    ds.CreateDataSet();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("N")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsString(), QString());

    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.AppendRecord({1}), Exception);
}

// Lookup ignores letter case, and FieldName answers the defined spelling. FindField returns an
// empty optional for an unknown name, where FieldByName raises with the exact message checked
// below.
TEST(DataSet, FieldByNameIgnoraCaixaENomeDesconhecidoLevantaErro) {
    TDataSet ds = TiposDeAtendimento();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sigla")).AsString(), QStringLiteral("AA"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id_Grupo_Tipo")).FieldName(), QStringLiteral("ID_GRUPO_TIPO"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SIGLA")).Size(), 2);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("ID_TIPO")).Required());
    EXPECT_EQ(ds.FieldCount(), 3);
    EXPECT_EQ(ds.Fields(2).FieldName(), QStringLiteral("SIGLA"));
    EXPECT_FALSE(ds.FindField(QStringLiteral("NOME")).has_value());
    try {
        ds.FieldByName(QStringLiteral("NOME"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'NOME' not found"));
    }
}

// Decimal comma, day/month/year dates and a DateTime at midnight written without its time all come
// from the process locale. Blob bytes are read as Latin-1, so E7 and E3 become ç and ã. An invalid
// QVariant stores a null that AsString writes empty.
TEST(DataSet, AsStringEscreveCadaTipoNosFormatosDoProcesso) {
    const QDate data(2016, 12, 11);
    const struct {
        TFieldType tipo;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {TFieldType::Integer, 42, "42"},
        {TFieldType::LargeInt, Q_INT64_C(9000000000123), "9000000000123"},
        {TFieldType::Float, 1234.5, "1234,5"},
        {TFieldType::Currency, 0.25, "0,25"},
        {TFieldType::Date, data, "11/12/2016"},
        {TFieldType::Time, QTime(14, 5, 9), "14:05:09"},
        {TFieldType::DateTime, QDateTime(data, QTime(14, 5, 9)), "11/12/2016 14:05:09"},
        {TFieldType::DateTime, QDateTime(data, QTime(0, 0)), "11/12/2016"},
        {TFieldType::Boolean, true, "True"},
        {TFieldType::String, QStringLiteral("ab   "), "ab   "},
        {TFieldType::Memo, QStringLiteral("ação"), "ação"},
        {TFieldType::Blob, QByteArray("a\xE7\xE3o"), "ação"},
        {TFieldType::Integer, QVariant(), ""},
    };
    for (const auto& c : casos) {
        TDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("V"), c.tipo}};
        ds.CreateDataSet();
        ds.AppendRecord({c.valor});
        EXPECT_EQ(ds.Fields(0).AsString(), QString::fromUtf8(c.texto)) << c.texto;
        EXPECT_EQ(ds.Fields(0).IsNull(), !c.valor.isValid()) << c.texto;
    }
}

// AsInteger trims " 12 " and rounds 2.6 to 3. AsDateTime is a day count from EncodeDate, so noon
// adds 0.5. Nulls read as 0. Text that does not convert raises EConvertError, and "1,5" is a float
// under the decimal comma but neither an integer nor a date.
TEST(DataSet, AcessoresNumericosEDeDataConvertemOuLevantamErro) {
    TDataSet ds;
    ds.FieldDefs() = {{QStringLiteral("T"), TFieldType::String, 20},
                      {QStringLiteral("F"), TFieldType::Float},
                      {QStringLiteral("D"), TFieldType::DateTime}};
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral(" 12 "), 2.6, QDateTime(QDate(2016, 12, 11), QTime(12, 0))});
    ds.AppendRecord({QStringLiteral("abc"), QVariant(), QVariant()});
    ds.AppendRecord({QStringLiteral("1,5"), -2.5, QVariant()});

    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("T")).AsInteger(), 12);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("F")).AsInteger(), 3);
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("D")).AsDateTime(), EncodeDate(2016, 12, 11) + 0.5);
    ds.Next();
    EXPECT_THROW(ds.FieldByName(QStringLiteral("T")).AsInteger(), EConvertError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("T")).AsFloat(), EConvertError);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("F")).AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("D")).AsDateTime(), 0.0);
    ds.Next();
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("T")).AsFloat(), 1.5);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("T")).AsInteger(), EConvertError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("T")).AsDateTime(), EConvertError);
}

// Only "column = value" filters are used. The column matches in any case, spaces are optional, a
// quoted '3' matches the integer 3 and '' stands for one quote. Turning the filter off brings
// RecordCount back to 4 each time.
TEST(DataSet, FiltroMantemSoAsLinhasQueAtendemNaNavegacaoENaContagem) {
    TDataSet ds = TiposDeAtendimento();
    const struct {
        const char* filtro;
        QStringList siglas;
    } casos[] = {
        {"ID_GRUPO_TIPO = 3", {"AA", "O'"}},
        {"id_grupo_tipo=5", {"BB"}},
        {"ID_GRUPO_TIPO = '3'", {"AA", "O'"}},
        {"SIGLA = 'O'''", {"O'"}},
        {"SIGLA = 'XX'", {}},
        {"ID_GRUPO_TIPO = 9", {}},
    };
    for (const auto& c : casos) {
        ds.SetFilter(QString::fromLatin1(c.filtro));
        ds.SetFiltered(true);
        EXPECT_EQ(ds.RecordCount(), c.siglas.size()) << c.filtro;
        EXPECT_EQ(ds.IsEmpty(), c.siglas.isEmpty()) << c.filtro;
        EXPECT_EQ(Siglas(ds), c.siglas) << c.filtro;
        ds.SetFiltered(false);
        EXPECT_EQ(ds.RecordCount(), 4) << c.filtro;
    }
    // A row added while filtered is seen only when it passes.
    ds.SetFilter(QStringLiteral("ID_GRUPO_TIPO = 3"));
    ds.SetFiltered(true);
    ds.AppendRecord({5, 3, QStringLiteral("EE")});
    ds.AppendRecord({6, 4, QStringLiteral("FF")});
    EXPECT_EQ(Siglas(ds), QStringList({"AA", "O'", "EE"}));
}

TEST(DataSet, FiltroMalFormadoOuColunaDesconhecidaLevantaErro) {
    TDataSet ds = TiposDeAtendimento();
    ds.SetFilter(QStringLiteral("ID_GRUPO_TIPO > 3"));
    // A bad filter is only rejected when filtering is switched on, not when SetFilter stores it.
    EXPECT_THROW(ds.SetFiltered(true), Exception);
    ds.SetFiltered(false);
    ds.SetFilter(QStringLiteral("GRUPO = 3"));
    try {
        ds.SetFiltered(true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("Field 'GRUPO' not found"));
    }
}

} // namespace
