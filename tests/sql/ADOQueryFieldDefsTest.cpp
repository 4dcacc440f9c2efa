// The field definitions of a closed query: typed from the declarations with no row stepped;
// columns of no declared type typed by one pass over the rows, with no row kept; and always the
// definitions the opened query has.

#include "SqlTestSupport.h"
#include "classes/Strings.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "sql/ADODB.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STATION_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STATION_TEST_ASAN 1
#endif
#ifdef STATION_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>

namespace {

// The bytes the program has allocated and not freed.
std::int64_t HeapInUse() {
#ifdef STATION_TEST_ASAN
  return std::int64_t(__sanitizer_get_current_allocated_bytes());
#else
  return std::int64_t(mallinfo2().uordblks);
#endif
}

// Counted(x): x, counting each call and the most the heap grew since the first call of a pass.
struct TRowProbe {
  int Calls = 0;
  std::int64_t HeapAtFirst = 0;
  std::int64_t MostGrowth = 0;
};

void CountedFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  auto* probe = static_cast<TRowProbe*>(sqlite3_user_data(context));
  const std::int64_t heap = HeapInUse();
  if (probe->Calls++ == 0) probe->HeapAtFirst = heap;
  probe->MostGrowth = std::max(probe->MostGrowth, heap - probe->HeapAtFirst);
  sqlite3_result_value(context, arguments[0]);
}

constexpr int kRows = 3000;

class ADOQueryFieldDefsTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPath = FDir.filePath(QStringLiteral("BD.mdb"));
    // Each row carries a note of a thousand characters: a result kept in memory is megabytes.
    MakeSQLiteFile(FPath, QStringLiteral(R"(
      CREATE TABLE Goods (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Price DOUBLE, Qty INTEGER, Grp INTEGER,
                          Note TEXT, Extra);
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
      INSERT INTO Goods (Name, Price, Qty, Grp, Note, Extra)
        SELECT CASE i % 2 WHEN 0 THEN 'Болт М' || i ELSE 'Screw ' || i END, i * 0.5, i % 7, i % 3,
               'Примечание ' || i || replace(hex(zeroblob(990)), '00', 'ж'),
               CASE WHEN i % 5 = 0 THEN 'x' ELSE i END FROM n;)")
                             .arg(kRows));
    FConnection.SetConnectionString(ConnectionStringFor(FPath));
    FConnection.Open();
    // A small page cache: the heap the scan itself takes stays far below a kept result.
    FConnection.Execute(QStringLiteral("PRAGMA cache_size = 20"));
    ASSERT_EQ(sqlite3_create_function(FConnection.Handle(), "Counted", 1, SQLITE_UTF8, &FProbe, CountedFunction,
                                      nullptr, nullptr),
              SQLITE_OK);
  }

  QTemporaryDir FDir;
  String FPath;
  TADOConnection FConnection{nullptr};
  TRowProbe FProbe;
};

// Name, type, size, attributes and whether any field fits, of every definition.
String DefsText(TDataSet& dataSet) {
  QStringList defs;
  TFieldDefs* fieldDefs = dataSet.GetFieldDefs();
  for (int i = 0; i < fieldDefs->GetCount(); ++i) {
    const TFieldDef* def = fieldDefs->Items(i);
    defs << QStringLiteral("%1:%2(%3)%4%5%6")
                .arg(def->GetName(), FieldTypeName(def->GetDataType()))
                .arg(def->GetSize())
                .arg(def->GetRequired() ? QStringLiteral(" required") : String())
                .arg(def->GetAttributes().Contains(faReadonly) ? QStringLiteral(" readonly") : String())
                .arg(def->GetFitsAnyField() ? QStringLiteral(" any") : String());
  }
  return defs.join(QStringLiteral(", "));
}

// Counted(Id) in the WHERE clause runs once for each row the statement steps over.
TEST_F(ADOQueryFieldDefsTest, ClosedDefinitionsStepNoRowsTheyDoNotNeedAndEqualTheOpenedOnes) {
  const struct {
    const char* Sql;
    bool StepsRows;  // some column has no declared type: one pass over the rows
    const char* Defs;
  } cases[] = {
      {"SELECT Id, Name, Price, Qty, Note FROM Goods WHERE Counted(Id)", false,
       "Id:Integer(0), Name:WideString(40), Price:Float(0), Qty:Integer(0), Note:WideMemo(0)"},
      {"SELECT Id, Name, Price, Qty, Grp, Note FROM Goods WHERE Counted(Id) AND Grp = 9", false,
       "Id:Integer(0), Name:WideString(40), Price:Float(0), Qty:Integer(0), Grp:Integer(0), Note:WideMemo(0)"},
      {"SELECT Counted(Id) * 2 AS Twice, Price * Qty AS Amount FROM Goods", true,
       "Twice:Largeint(0), Amount:Float(0)"},
      {"SELECT Id, Name, Note, Price * Qty AS Amount, Extra FROM Goods WHERE Counted(Id)", true,
       "Id:Integer(0), Name:WideString(40), Note:WideMemo(0), Amount:Float(0), Extra:WideString(255)"},
      {"SELECT Id, NULL AS Blank, max(Price) AS Most FROM Goods WHERE Counted(Id) AND Grp = 9", true,
       "Id:Integer(0), Blank:WideString(255) any, Most:WideString(255) any"},
      {"SELECT Name, sum(Qty) AS Total FROM Goods WHERE Counted(Id) AND Grp = 9 GROUP BY Name", true,
       "Name:WideString(40), Total:WideString(255) any"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    TADOQuery query(nullptr);
    query.SetConnection(&FConnection);
    query.GetSQL()->SetText(QString::fromUtf8(c.Sql));
    FProbe = TRowProbe();
    query.GetFieldDefs()->Update();
    EXPECT_EQ(FProbe.Calls, c.StepsRows ? kRows : 0) << "rows stepped";
    // No row is kept: a thousand-character note in each would grow the heap by megabytes.
    EXPECT_LT(FProbe.MostGrowth, 1 << 20) << "bytes kept while the rows were stepped";
    const String closed = DefsText(query);
    EXPECT_EQ(closed.toStdString(), c.Defs);

    query.Open();
    EXPECT_EQ(DefsText(query).toStdString(), closed.toStdString()) << "the opened query's definitions";
    query.Close();

    // The names alone, from a closed query without fields, step no more.
    TStringList names;
    FProbe = TRowProbe();
    query.GetFieldDefs()->SetUpdated(false);
    query.GetFieldNames(&names);
    EXPECT_EQ(FProbe.Calls, c.StepsRows ? kRows : 0) << "rows stepped for the names";
    EXPECT_EQ(names.GetCount(), query.GetFieldDefs()->GetCount());
  }
}

}  // namespace
