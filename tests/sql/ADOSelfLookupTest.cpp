// Lookup fields into their own table on a table of a real SQLite file: a row read for a lookup's
// result calculates only what that result needs, so a line of ancestors costs one lookup per
// ancestor a field reads, and the calculation handler runs only for a calculated result.
#include "SelfLookupTestSupport.h"
#include "SqlTestSupport.h"
#include "sql/ADODB.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows 1..Rows in one line: row R's parent is row R-1.
class ADOSelfLookupTest : public ::testing::Test {
protected:
  void Open(int rows) {
    String sql = QStringLiteral("CREATE TABLE Nodes (ID INTEGER PRIMARY KEY, Parent INTEGER, Name VARCHAR(20));");
    for (int row = 1; row <= rows; ++row)
      sql += QStringLiteral("INSERT INTO Nodes VALUES (%1, %2, '%3');")
                 .arg(row)
                 .arg(row > 1 ? String::number(row - 1) : QStringLiteral("NULL"), LineRowName(row));
    const String path = FDir.filePath(QStringLiteral("BD.mdb"));
    MakeSQLiteFile(path, sql);
    FConnection.SetConnectionString(ConnectionStringFor(path));
    FConnection.SetLoginPrompt(false);
    FConnection.Open();
    FTable.SetConnection(&FConnection);
    FTable.SetTableName(QStringLiteral("Nodes"));
    AddTestField(FTable, new TIntegerField(nullptr), "ID");
    AddTestField(FTable, new TIntegerField(nullptr), "Parent");
    AddTestField(FTable, new TWideStringField(nullptr), "Name")->SetSize(20);
  }

  QTemporaryDir FDir;
  TADOConnection FConnection{nullptr};
  TLookupCounting<TADOTable> FTable{nullptr};
};

}  // namespace

TEST_F(ADOSelfLookupTest, AChainOfLookupFieldsReadsEachAncestorOnceAField) {
  constexpr int kRows = 9;
  Open(kRows);
  const std::vector<TField*> chain = AddAncestorChain(FTable, 6, "Parent", "ID", "Name");
  FTable.Open();
  ExpectChainReadsOnlyWhatItNeeds(FTable, chain, kRows);
}

TEST_F(ADOSelfLookupTest, TheHandlerRunsForACalculatedResultAndSeesTheLookupsItReads) {
  constexpr int kRows = 4;
  Open(kRows);
  THandlerFields fields;
  fields.Add(FTable, "Parent", "ID");
  FTable.Open();
  ExpectHandlerRunsOnlyWhereNeeded(FTable, fields, kRows);
  ExpectLookupCalculatesOnlyItsResult(FTable, fields, "ID");
}
