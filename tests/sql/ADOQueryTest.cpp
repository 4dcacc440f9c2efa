// TADOQuery: SQL with bound parameters (quotes in values stay data), the Jet forms TOP n and
// [names], ExecSQL, and the errors of missing tables and columns.

#include "SqlTestSupport.h"
#include "classes/Strings.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "sql/ADODB.h"
#include "sql/SqlConsts.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <typeinfo>
#include <vector>

namespace {

class ADOQueryTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPath = FDir.filePath(QStringLiteral("BD.mdb"));
    MakeSQLiteFile(FPath, QStringLiteral(R"(
      CREATE TABLE "Датчик" ("Ключ" INTEGER PRIMARY KEY AUTOINCREMENT, "Температура" DOUBLE, "Код АЦП" DOUBLE, "Тип" VARCHAR(25));
      INSERT INTO "Датчик" ("Температура","Код АЦП","Тип") VALUES
        (-50, 100.4, 'A''1'), (0, 300, 'A''1'), (100, 900.7, 'A''1'), (20, 500, 'B');)"));
    FConnection.SetConnectionString(ConnectionStringFor(FPath));
    FQuery.SetConnection(&FConnection);
  }

  // One change of the text, as assigning SQL.Text does (parameter values carry over).
  void SetSQL(const QStringList& lines) {
    FQuery.Close();
    FQuery.GetSQL()->SetText(lines.join(QLatin1Char('\n')));
  }

  QTemporaryDir FDir;
  String FPath;
  TADOConnection FConnection{nullptr};
  TADOQuery FQuery{nullptr};
};

TEST_F(ADOQueryTest, NeighbourQueryWithTopBracketsAndAQuotedType) {
  // The code-table builder's upper-neighbour query, with the sensor type as a parameter.
  SetSQL({QStringLiteral("SELECT TOP 1 [Код АЦП], Температура FROM Датчик WHERE [Код АЦП]>=301"),
          QStringLiteral(" AND [Код АЦП]<=1023"), QStringLiteral(" AND Тип=:Typ"), QStringLiteral(" ORDER BY [Код АЦП]")});
  ASSERT_EQ(FQuery.GetParameters()->GetCount(), 1);
  FQuery.GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(QStringLiteral("A'1")));
  FQuery.Open();
  EXPECT_EQ(FQuery.GetRecordCount(), 1);
  EXPECT_EQ(FQuery.FieldByName(QStringLiteral("Код АЦП"))->GetAsFloat(), 900.7);
  EXPECT_EQ(FQuery.FieldByName(QStringLiteral("Температура"))->GetAsFloat(), 100.0);
  EXPECT_FALSE(FQuery.GetCanModify());

  // The parameter value survives a new text that keeps its name.
  SetSQL({QStringLiteral("SELECT TOP 2 Температура FROM Датчик WHERE Тип=:Typ ORDER BY [Код АЦП] DESC")});
  FQuery.Open();
  QStringList temperatures;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) temperatures << FQuery.GetFields()->Fields(0)->GetAsString();
  EXPECT_EQ(temperatures, (QStringList{QStringLiteral("100"), QStringLiteral("0")}));
}

TEST_F(ADOQueryTest, QuotesInParameterValuesAreData) {
  SetSQL({QStringLiteral("SELECT count(*) AS n FROM Датчик WHERE Тип = :Typ")});
  for (const char* value : {"A'1", "' OR '1'='1", "B"}) {
    FQuery.GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(QString::fromUtf8(value)));
    FQuery.Open();
    const int expected = std::string(value) == "A'1" ? 3 : (std::string(value) == "B" ? 1 : 0);
    EXPECT_EQ(FQuery.FieldByName(QStringLiteral("n"))->GetAsInteger(), expected) << value;
    FQuery.Close();
  }
}

// A computed column has no declared type: whatever 64-bit integer it holds reads whole, and
// the column's first value does not decide how wide the others may be.
TEST_F(ADOQueryTest, AComputedIntegerColumnReadsEverySixtyFourBitValue) {
  const struct {
    const char* Sql;
    Variant Param;  // bound to :p when given
    std::vector<long long> Values;
  } cases[] = {
      {"SELECT 5000000000 AS n", Variant(), {5000000000LL}},
      {"SELECT :p AS n", Variant(5000000000LL), {5000000000LL}},
      {"SELECT :p AS n", Variant(std::numeric_limits<long long>::min()), {std::numeric_limits<long long>::min()}},
      {"SELECT sum(v) AS n FROM (SELECT 4000000000 AS v UNION ALL SELECT 5000000000)", Variant(), {9000000000LL}},
      {"SELECT 9223372036854775807 AS n", Variant(), {std::numeric_limits<long long>::max()}},
      {"SELECT 7 AS n UNION ALL SELECT 5000000000 UNION ALL SELECT -5000000000", Variant(),
       {7, 5000000000LL, -5000000000LL}},
      {"SELECT count(*) AS n FROM Датчик", Variant(), {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    SetSQL({QString::fromUtf8(c.Sql)});
    if (!c.Param.IsEmpty()) FQuery.GetParameters()->ParamByName(QStringLiteral("p"))->SetValue(c.Param);
    FQuery.Open();
    TField* field = FQuery.FieldByName(QStringLiteral("n"));
    EXPECT_EQ(field->GetDataType(), ftLargeint);
    std::vector<long long> values;
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) values.push_back(field->GetAsLargeInt());
    EXPECT_EQ(values, c.Values);
    FQuery.Close();
  }
}

// A value as the cases below write it, whatever the decimal separator of the format settings:
// NULL, a number in C form, a blob's bytes as UTF-8, else the field's text.
String Shown(TField* field) {
  if (field->IsNull()) return QStringLiteral("NULL");
  if (typeid(*field) == typeid(TFloatField)) return QString::number(field->GetAsFloat(), 'g', 17);
  if (typeid(*field) == typeid(TBlobField)) return String::fromUtf8(field->GetAsString().toLatin1());
  return field->GetAsString();
}

// Columns without a declared type are typed by all their values, and a form's persistent
// integer fields read the 64-bit columns SQLite computes: each query opens with the field class
// given and reads every value, or fails with the exact error. A value is never cut.
TEST_F(ADOQueryTest, ComputedColumnsTakeTheTypeOfAllTheirValuesAndPersistentIntegerFieldsReadThem) {
  FConnection.Execute(QStringLiteral(
      "CREATE TABLE Goods (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Price DOUBLE, Grp INTEGER, Weight BIGINT)"));
  FConnection.Execute(QStringLiteral(
      "INSERT INTO Goods VALUES (1, 'Болт', NULL, NULL, 4000000000), (2, 'Nut', 2.5, 1, 5000000000),"
      "  (3, 'Шайба', 3, 1, 7)"));
  using TMake = std::function<TField*(TComponent*)>;
  const TMake none;
  const TMake integer = [](TComponent* o) { return new TIntegerField(o); };
  const TMake smallint = [](TComponent* o) { return new TSmallintField(o); };
  const TMake word = [](TComponent* o) { return new TWordField(o); };
  const TMake autoInc = [](TComponent* o) { return new TAutoIncField(o); };
  const TMake largeint = [](TComponent* o) { return new TLargeintField(o); };
  const TMake real = [](TComponent* o) { return new TFloatField(o); };
  const auto doesNotFit = [](const char* value, const char* field, int row, const char* sql, const char* range) {
    return QString::fromUtf8(SqlConsts::SValueDoesNotFit)
        .arg(QString::fromUtf8(value), QString::fromUtf8(field), String::number(row), QString::fromUtf8(sql),
             QString::fromUtf8(range));
  };
  const char* const kInt32 = "-2147483648 .. 2147483647";
  const char* const sumSql = "SELECT sum(Weight) AS S FROM Goods";
  const char* const weightSql = "SELECT Weight AS W FROM Goods ORDER BY Id";
  const char* const unionSql = "SELECT NULL AS n UNION ALL SELECT 5000000000";
  const char* const coalesceSql = "SELECT coalesce(Price, 0) AS v FROM Goods ORDER BY Id";
  const struct {
    const char* Sql;
    const char* Field;
    TMake Persistent;  // the form's field on the column, or none (default fields)
    const std::type_info* Class;
    QStringList Values;  // each row's text, "NULL" for none; empty when Error is given
    String Error;
  } cases[] = {
      {"SELECT count(*) AS N FROM Goods", "N", none, &typeid(TLargeintField), {"3"}, {}},
      {"SELECT count(*) AS N FROM Goods", "N", integer, &typeid(TIntegerField), {"3"}, {}},
      {"SELECT 1 AS Flag FROM Goods", "Flag", none, &typeid(TLargeintField), {"1", "1", "1"}, {}},
      {"SELECT 1 AS Flag FROM Goods", "Flag", integer, &typeid(TIntegerField), {"1", "1", "1"}, {}},
      {"SELECT 1 AS Flag FROM Goods", "Flag", smallint, &typeid(TSmallintField), {"1", "1", "1"}, {}},
      {"SELECT 1 AS Flag FROM Goods", "Flag", word, &typeid(TWordField), {"1", "1", "1"}, {}},
      {"SELECT Id + 0 AS K FROM Goods ORDER BY Id", "K", autoInc, &typeid(TAutoIncField), {"1", "2", "3"}, {}},
      {"SELECT length(Name) AS L FROM Goods ORDER BY Id", "L", none, &typeid(TLargeintField), {"4", "3", "5"}, {}},
      {"SELECT length(Name) AS L FROM Goods ORDER BY Id", "L", integer, &typeid(TIntegerField), {"4", "3", "5"}, {}},
      {sumSql, "S", none, &typeid(TLargeintField), {"9000000007"}, {}},
      {sumSql, "S", largeint, &typeid(TLargeintField), {"9000000007"}, {}},
      {sumSql, "S", integer, nullptr, {}, doesNotFit("9000000007", "S", 1, sumSql, kInt32)},
      // A declared 64-bit column: typed as declared, read by a narrower field while its values fit.
      {weightSql, "W", largeint, &typeid(TLargeintField), {"4000000000", "5000000000", "7"}, {}},
      {weightSql, "W", integer, nullptr, {}, doesNotFit("4000000000", "W", 1, weightSql, kInt32)},
      {"SELECT 40000 AS n", "n", smallint, nullptr, {},
       doesNotFit("40000", "n", 1, "SELECT 40000 AS n", "-32768 .. 32767")},
      {"SELECT 1 AS n UNION ALL SELECT -1", "n", word, nullptr, {},
       doesNotFit("-1", "n", 2, "SELECT 1 AS n UNION ALL SELECT -1", "0 .. 65535")},
      // NULL, a real and an integer: a float, whichever comes first.
      {coalesceSql, "v", none, &typeid(TFloatField), {"0", "2.5", "3"}, {}},
      {coalesceSql, "v", real, &typeid(TFloatField), {"0", "2.5", "3"}, {}},
      {coalesceSql, "v", integer, nullptr, {},
       QString::fromUtf8(DBConsts::SFieldTypeMismatch)
           .replace(QStringLiteral("'%s'"), QStringLiteral("'v'"))
           .replace(QStringLiteral("expecting: %s"), QStringLiteral("expecting: Integer"))
           .replace(QStringLiteral("actual: %s"), QStringLiteral("actual: Float"))},
      {"SELECT ifnull(Price, 0) AS v FROM Goods ORDER BY Id", "v", none, &typeid(TFloatField), {"0", "2.5", "3"}, {}},
      {"SELECT CASE WHEN Price IS NULL THEN 0 ELSE Price END AS v FROM Goods ORDER BY Id", "v", none,
       &typeid(TFloatField), {"0", "2.5", "3"}, {}},
      {"SELECT max(Price) AS m FROM Goods GROUP BY Grp ORDER BY Grp", "m", none, &typeid(TFloatField), {"NULL", "3"}, {}},
      {unionSql, "n", none, &typeid(TLargeintField), {"NULL", "5000000000"}, {}},
      {unionSql, "n", largeint, &typeid(TLargeintField), {"NULL", "5000000000"}, {}},
      {unionSql, "n", integer, nullptr, {}, doesNotFit("5000000000", "n", 2, unionSql, kInt32)},
      {"SELECT 1 AS n UNION ALL SELECT 2.5", "n", none, &typeid(TFloatField), {"1", "2.5"}, {}},
      {"SELECT 1 AS n UNION ALL SELECT 1e19", "n", none, &typeid(TFloatField), {"1", "1e+19"}, {}},
      // Any text makes a text; numbers in it read as SQLite writes them.
      {"SELECT 1 AS n UNION ALL SELECT 3.0 UNION ALL SELECT '9223372036854775808' UNION ALL SELECT 1e19", "n", none,
       &typeid(TWideStringField), {"1", "3.0", "9223372036854775808", "1.0e+19"}, {}},
      {"SELECT Name AS n FROM Goods UNION ALL SELECT Price FROM Goods WHERE Id = 2", "n", none,
       &typeid(TWideStringField), {"Болт", "Nut", "Шайба", "2.5"}, {}},
      // Any blob makes a blob field, which keeps every value as its bytes.
      {"SELECT x'41' AS n UNION ALL SELECT 7 UNION ALL SELECT 'Б'", "n", none, &typeid(TBlobField), {"A", "7", "Б"}, {}},
      // Nothing but NULLs: a text, as before.
      {"SELECT NULL AS n UNION ALL SELECT NULL", "n", none, &typeid(TWideStringField), {"NULL", "NULL"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Sql) + (c.Persistent ? " (persistent field)" : ""));
    TADOQuery query(nullptr);
    query.SetConnection(&FConnection);
    query.GetSQL()->SetText(QString::fromUtf8(c.Sql));
    if (c.Persistent) {
      TField* field = c.Persistent(&query);
      field->SetFieldName(QString::fromUtf8(c.Field));
      field->SetDataSet(&query);
    }
    try {
      query.Open();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage().toStdString(), c.Error.toStdString());
      EXPECT_FALSE(query.GetActive());
      continue;
    }
    ASSERT_TRUE(c.Error.isEmpty()) << "opened; expected " << c.Error.toStdString();
    TField* field = query.FieldByName(QString::fromUtf8(c.Field));
    EXPECT_EQ(typeid(*field), *c.Class) << typeid(*field).name();
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
      values << Shown(field);
    EXPECT_EQ(values.join(QLatin1Char('|')).toStdString(), c.Values.join(QLatin1Char('|')).toStdString());
  }
}

// A column declared without a type is typed by all its values also when the field definitions
// are read before the query opens; a refresh keeps the type its fields were bound to, and a
// value that type cannot hold is named, not cut.
TEST_F(ADOQueryTest, AnUntypedColumnKeepsItsTypeAcrossARefresh) {
  FConnection.Execute(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, x)"));
  FConnection.Execute(QStringLiteral("INSERT INTO T VALUES (1, 1), (2, 2.5)"));
  SetSQL({QStringLiteral("SELECT x FROM T ORDER BY Id")});
  FQuery.GetFieldDefs()->Update();
  EXPECT_EQ(FQuery.GetFieldDefs()->FindDef(QStringLiteral("x"))->GetDataType(), ftFloat);

  FConnection.Execute(QStringLiteral("UPDATE T SET x = 5000000000 WHERE Id = 2"));
  FQuery.Open();
  EXPECT_EQ(FQuery.FieldByName(QStringLiteral("x"))->GetDataType(), ftLargeint);
  FConnection.Execute(QStringLiteral("UPDATE T SET x = 2.5 WHERE Id = 2"));
  try {
    FQuery.Requery();
    ADD_FAILURE() << "2.5 read into a 64-bit integer field";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage().toStdString(),
              QString::fromUtf8(SqlConsts::SValueDoesNotFit)
                  .arg(QStringLiteral("2.5"), QStringLiteral("x"), QStringLiteral("2"),
                       QStringLiteral("SELECT x FROM T ORDER BY Id"),
                       QStringLiteral("-9223372036854775808 .. 9223372036854775807"))
                  .toStdString());
  }
  FQuery.Close();
  FQuery.Open();
  EXPECT_EQ(FQuery.FieldByName(QStringLiteral("x"))->GetDataType(), ftFloat);
  FQuery.Last();
  EXPECT_EQ(FQuery.FieldByName(QStringLiteral("x"))->GetAsFloat(), 2.5);
}

TEST_F(ADOQueryTest, ExecSQLRunsCommandsAndCountsRows) {
  SetSQL({QStringLiteral("DELETE FROM Датчик"), QStringLiteral(" WHERE Тип=:Typ")});
  FQuery.GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(QStringLiteral("A'1")));
  EXPECT_EQ(FQuery.ExecSQL(), 3);
  EXPECT_EQ(Sqlite3Tool(FPath, QStringLiteral("SELECT Тип FROM Датчик")), QStringLiteral("B"));
  // A command has no result set to open.
  SetSQL({QStringLiteral("DELETE FROM Датчик WHERE 1 = 0")});
  EXPECT_THROW(FQuery.Open(), EDatabaseError);
}

TEST_F(ADOQueryTest, IdentityGivesTheKeyOfTheLastInsert) {
  SetSQL({QStringLiteral("INSERT INTO Датчик (Тип) VALUES (:Typ)")});
  FQuery.GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(QStringLiteral("C")));
  EXPECT_EQ(FQuery.ExecSQL(), 1);
  SetSQL({QStringLiteral("SELECT @@IDENTITY")});
  FQuery.Open();
  EXPECT_EQ(FQuery.GetFields()->Fields(0)->GetAsInteger(), 5);
}

TEST_F(ADOQueryTest, MissingTableAndColumnAreNamed) {
  SetSQL({QStringLiteral("SELECT * FROM Нет")});
  try {
    FQuery.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("'Нет'"))) << e.GetMessage().toStdString();
  }
  SetSQL({QStringLiteral("SELECT [Пропало] FROM Датчик")});
  try {
    FQuery.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("Field 'Пропало' not found"))) << e.GetMessage().toStdString();
  }
}

}  // namespace
