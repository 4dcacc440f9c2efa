// Lookup fields of a query over a real SQLite file whose keys the record's calculation sets
// after them (a key the handler calculates, a key looked up by a lookup field placed after it): a
// Lookup and a Locate by such a field, or by a value the handler makes of it, find what the
// browse shows.
#include "LookupOrderTestSupport.h"
#include "SqlTestSupport.h"
#include "sql/ADODB.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TOrderQueries {
  explicit TOrderQueries(TLookupOrderSetUp setUp) {
    const String path = Dir.filePath(QStringLiteral("BD.mdb"));
    MakeSQLiteFile(path, QStringLiteral(R"(
      CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(20), CityID INTEGER);
      INSERT INTO T VALUES (1, 'b', 1), (2, 'a', 2), (3, 'c', 3);
      CREATE TABLE Names (Code INTEGER, Name VARCHAR(20));
      INSERT INTO Names VALUES (10, 'Ten'), (20, 'Twenty');
      CREATE TABLE Regions (City VARCHAR(20), Region VARCHAR(20));
      INSERT INTO Regions VALUES ('Omsk', 'Siberia'), ('Kazan', 'Tatarstan');
      CREATE TABLE Cities (ID INTEGER, Name VARCHAR(20));
      INSERT INTO Cities VALUES (1, 'Omsk'), (2, 'Kazan'), (3, 'Tver');)"));
    Connection.SetConnectionString(ConnectionStringFor(path));
    Connection.SetLoginPrompt(false);
    Connection.Open();
    const bool calculatedKey = setUp == TLookupOrderSetUp::CalculatedKey;
    OpenQuery(A, calculatedKey ? "SELECT Code, Name FROM Names" : "SELECT City, Region FROM Regions");
    if (!calculatedKey) OpenQuery(B, "SELECT ID, Name FROM Cities");
    T.SetConnection(&Connection);
    T.GetSQL()->SetText(QStringLiteral("SELECT ID, Name, CityID FROM T ORDER BY ID"));
    AddTestField(T, new TIntegerField(nullptr), "ID");
    AddTestField(T, new TWideStringField(nullptr), "Name")->SetSize(20);
    AddTestField(T, new TIntegerField(nullptr), "CityID");
    F.Add(setUp, T, A, &B);
    T.Open();
  }
  void OpenQuery(TADOQuery& query, const char* sql) {
    query.SetConnection(&Connection);
    query.GetSQL()->SetText(QString::fromLatin1(sql));
    query.Open();
  }

  QTemporaryDir Dir;
  TADOConnection Connection{nullptr};
  TADOQuery A{nullptr}, B{nullptr}, T{nullptr};
  TLookupOrderFields F;
};

}  // namespace

TEST(ADOLookupOrder, LookupAndLocateSeeWhatTheBrowseShows) {
  for (TLookupOrderSetUp setUp : {TLookupOrderSetUp::CalculatedKey, TLookupOrderSetUp::LaterKey}) {
    SCOPED_TRACE(setUp == TLookupOrderSetUp::CalculatedKey ? "a calculated key" : "a key looked up later");
    TOrderQueries q(setUp);
    ExpectSearchesSeeTheBrowse(setUp, q.T, q.F);
  }
}
