// TADOQuery: SQL with bound parameters (quotes in values stay data), the Jet forms TOP n and
// [names], ExecSQL, and the errors of missing tables and columns.

#include "SqlTestSupport.h"
#include "classes/Strings.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "sql/ADODB.h"

#include <gtest/gtest.h>

#include <limits>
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
      {"SELECT 1 AS n UNION ALL SELECT 3.0 UNION ALL SELECT '9223372036854775807'", Variant(),
       {1, 3, std::numeric_limits<long long>::max()}},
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
  // What is no whole number, or lies past 64 bits, is named instead of being cut.
  for (const char* sql : {"SELECT 1 AS n UNION ALL SELECT 2.5", "SELECT 1 AS n UNION ALL SELECT 1e19",
                          "SELECT 1 AS n UNION ALL SELECT '9223372036854775808'"}) {
    SCOPED_TRACE(sql);
    SetSQL({QString::fromUtf8(sql)});
    try {
      FQuery.Open();
      FAIL() << "opened";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("-9223372036854775808 .. 9223372036854775807")))
          << e.GetMessage().toStdString();
    }
  }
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
