// The dataset features behind the grid's centre: the registry, filtering and sorting of the
// in-memory table, the SQL text rewriting with bound parameters over SQLite, one sort direction
// for title markers, local sorting and ORDER BY, and record moving that never loses a record.
#include "ExceptionTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/Strings.h"
#include "db/Fields.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Names whose order differs from the ids': ascending by name the ids read 2, 4, 1, 5, 3.
const char* const kNames[] = {"c", "a", "e", "b", "d"};

// Grid fixture with Id, Name and Price columns over a five-record table. SetUp renames record i+1
// to kNames[i], so the Id order and the Name order differ and a sort by Name shows in the Ids.
struct FeaturesFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(5));
    for (int i = 0; i < 5; ++i) {
      // Each record is found with Locate by Id, so the renaming does not depend on where the
      // cursor is. ASSERT stops SetUp if an Id is missing.
      ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(i + 1), {}));
      Table->Edit();
      Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(kNames[i]));
      Table->Post();
    }
    Table->First();
  }
  // Collects the Ids in dataset order by walking from First to Eof. The cursor is left at Eof, so
  // a caller that needs a position must move again.
  static QList<int> Ids(TDataSet* dataSet) {
    QList<int> ids;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
      ids << dataSet->FieldByName(QStringLiteral("Id"))->GetAsInteger();
    return ids;
  }
  // Sets the filter texts by column position: the first text goes to column 0, the next to column
  // 1. Columns past the list keep their expressions.
  static void SetFilters(TCustomVAZideRu* grid, std::initializer_list<const char*> texts) {
    int i = 0;
    for (const char* text : texts)
      grid->GetColumns()->GetColumn(i++)->GetSTFilter()->SetExpressionStr(QString::fromUtf8(text));
  }
};

/// A SQLite table with the fixture's rows and a query over it shown in a second grid.
struct QueryFixture {
  // Dir is the first member, so it is destroyed last, after the query and connection that use the
  // file inside it.
  QTemporaryDir Dir;
  TADOConnection Connection{nullptr};
  TADOQuery Query{nullptr};
  // Writes a SQLite file with the same five rows as the fixture table: the names follow kNames and
  // Price is Id times 1.5. It then connects, sets the SQL text and opens the query.
  explicit QueryFixture(const char* sqlText) {
    const String path = Dir.filePath(QStringLiteral("features.db"));
    CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE T (Id INTEGER, Name VARCHAR(20), Price REAL);"
                                                  "INSERT INTO T VALUES (1,'c',1.5),(2,'a',3),(3,'e',4.5),(4,'b',6),"
                                                  "(5,'d',7.5);"));
    Connection.SetConnectionString(QStringLiteral("Data Source=%1").arg(path));
    Query.SetConnection(&Connection);
    Query.GetSQL()->SetText(QString::fromUtf8(sqlText));
    Query.Open();
  }
};

TEST_F(FeaturesFixture, TheCentreFiltersTheInMemoryTableByTheColumnConditions) {
  struct TCase {
    const char* Id;
    const char* Name;
    const char* Price;
    const char* Filter;
    QList<int> Ids;
  } cases[] = {
      {"", "", "", "", {1, 2, 3, 4, 5}},
      {">=4", "", "", "[Id] >= 4", {4, 5}},
      {"<3", "~%", "", "[Id] < 3 AND  [Name] Like '%'", {1, 2}},
      {"=1 or =3", "", "", "( [Id] = 1 OR [Id] = 3)", {1, 3}},
      {"", "in (a,c)", "", "([Name] = 'a' OR [Name] = 'c')", {1, 2}},
      {"", "!in (a,c)", "", "NOT ([Name] = 'a' OR [Name] = 'c')", {3, 4, 5}},
      // The program's decimal comma makes "1,3" one number in a numeric column.
      {"in (1,3)", "", "", "([Id] = 1.3)", {}},
      {"", "a or d", "", "( [Name] Like 'a' OR [Name] Like 'd')", {2, 5}},
      {"", "", ">4,5", "[Price] > 4.5", {4, 5}},
      {"", "='it''s'", "", "[Name] = 'it''s'", {}},
  };
  // Worked case: "in (a,c)" keeps Name a (Id 2) and c (Id 1), giving {1, 2}; its "!in" form keeps
  // Ids 3, 4 and 5.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    SetFilters(Grid, {c.Id, c.Name, c.Price});
    Grid->GetCenter()->ApplyFilter(Grid);
    EXPECT_EQ(Table->GetFilter(), QString::fromUtf8(c.Filter));
    // Filtered is expected on exactly when the expected filter string is non-empty. The first
    // case, with every text empty, therefore leaves filtering off.
    EXPECT_EQ(Table->GetFiltered(), c.Filter[0] != 0);
    EXPECT_EQ(Ids(Table.get()), c.Ids);
  }
}

// One click at a time on the Name title drives both grids. The markers must cycle down, up, down,
// and the local sort and the rewritten ORDER BY must give the same Id order each time.
TEST_F(FeaturesFixture, TitleMarkersLocalSortAndOrderByAgreeOnTheDirection) {
  QueryFixture sql("SELECT Id, Name, Price FROM T\nORDER BY Id");
  auto* queryGrid = new TVAZideRu(Form);
  for (const char* name : {"Id", "Name", "Price"})
    queryGrid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
  TDataSource querySource(nullptr);
  querySource.SetDataSet(&sql.Query);
  queryGrid->SetDataSource(&querySource);
  TSQLDatasetFeaturesEh sqlFeatures;
  // With this flag set, the expected ORDER BY lines below name the column by its field, Name.
  sqlFeatures.SetSortUsingFieldName(true);

  struct TCase {
    TSortMarkerEh Marker;  // after one more click on the Name title
    const char* OrderBy;
    QList<int> Ids;
  } cases[] = {
      {smDownEh, "ORDER BY Name", {2, 4, 1, 5, 3}},
      {smUpEh, "ORDER BY Name DESC", {3, 5, 1, 4, 2}},
      {smDownEh, "ORDER BY Name", {2, 4, 1, 5, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.OrderBy);
    for (TCustomVAZideRu* grid : {static_cast<TCustomVAZideRu*>(Grid), static_cast<TCustomVAZideRu*>(queryGrid)}) {
      // Each call advances the Name title's marker one step in both grids. The marker is checked
      // before sorting, so a disagreement stops the case there.
      grid->GetColumns()->GetColumn(1)->GetTitle()->SetNextSortMarkerValue(false);
      ASSERT_EQ(grid->GetColumns()->GetColumn(1)->GetTitle()->GetSortMarker(), c.Marker);
    }
    Grid->GetCenter()->ApplySorting(Grid);
    sqlFeatures.ApplySorting(queryGrid, &sql.Query, true);
    // The query text is two lines, the SELECT and the ORDER BY. Strings(1) is the second line, the
    // one the sorting rewrites.
    EXPECT_EQ(sql.Query.GetSQL()->Strings(1), QString::fromUtf8(c.OrderBy));
    EXPECT_EQ(Ids(Table.get()), c.Ids) << "local sort";
    EXPECT_EQ(Ids(&sql.Query), c.Ids) << "SQL sort";
  }
  // Detaches the grid, which Form owns and which outlives this scope, from the local querySource
  // before that source goes.
  queryGrid->SetDataSource(nullptr);
}

TEST_F(FeaturesFixture, SQLFilterGoesToTheMarkerLineWithItsValuesBound) {
  QueryFixture sql("SELECT Id, Name, Price FROM T WHERE\n/*FILTER*/ 1=1\nORDER BY Id");
  auto* queryGrid = new TVAZideRu(Form);
  for (const char* name : {"Id", "Name", "Price"})
    queryGrid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
  TDataSource querySource(nullptr);
  querySource.SetDataSet(&sql.Query);
  queryGrid->SetDataSource(&querySource);

  struct TCase {
    const char* Id;
    const char* Name;
    const char* Line;
    QList<Variant> Params;
    QList<int> Ids;
  } cases[] = {
      {"", "", "/*FILTER*/ (1=1)", {}, {1, 2, 3, 4, 5}},
      {"", "=b", "/*FILTER*/ ( Name = :STFilter1 )", {Variant(QStringLiteral("b"))}, {4}},
      {"",
       "in (a,b)",
       "/*FILTER*/ ( Name IN (:STFilter1,:STFilter2) )",
       {Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))},
       {2, 4}},
      {">=2 and <4", "", "/*FILTER*/ ( Id >= :STFilter1 AND Id < :STFilter2 )", {Variant(2.0), Variant(4.0)}, {2, 3}},
      {"", "~%", "/*FILTER*/ ( Name LIKE :STFilter1 )", {Variant(QStringLiteral("%"))}, {1, 2, 3, 4, 5}},
      // A typed text is a value, never SQL: the quote trick finds nothing and changes nothing.
      {"", "='x'' OR ''1''=''1'", "/*FILTER*/ ( Name = :STFilter1 )", {Variant(QStringLiteral("x' OR '1'='1"))}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    SetFilters(queryGrid, {c.Id, c.Name, ""});
    // The last argument names the dataset property that holds the SQL text. The same call on the
    // in-memory table's grid fails, as the rewriting test below shows.
    ApplyFilterSQLBasedDataSet(queryGrid, nullptr, true, QStringLiteral("SQL"));
    EXPECT_EQ(sql.Query.GetSQL()->Strings(1), QString::fromUtf8(c.Line));
    // Numeric values come back as doubles, which is why the Id case expects Variant(2.0) and
    // Variant(4.0).
    for (int i = 0; i < c.Params.size(); ++i)
      EXPECT_EQ(sql.Query.GetParameters()->ParamByName(QStringLiteral("STFilter%1").arg(i + 1))->GetValue(),
                c.Params[i]);
    EXPECT_EQ(Ids(&sql.Query), c.Ids);
  }
  queryGrid->SetDataSource(nullptr);
}

TEST_F(FeaturesFixture, ALocalGridFilterGoesToTheDatasetsOwnFilter) {
  // SQL features over a dataset that filters by itself: a local grid filter never touches SQL.
  Grid->GetSTFilter()->SetLocal(true);
  TSQLDatasetFeaturesEh features;
  SetFilters(Grid, {">=2", "<>d", ""});
  features.ApplyFilter(Grid, Table.get(), true);
  // Worked result: Id >= 2 drops Id 1 and Name <> 'd' drops Id 5, leaving 2, 3 and 4. The filter
  // text, spaces included, must match exactly.
  EXPECT_EQ(Table->GetFilter(), QStringLiteral(" [Id] >= 2 AND  [Name] <> 'd' "));
  EXPECT_TRUE(Table->GetFiltered());
  EXPECT_EQ(Ids(Table.get()), QList<int>({2, 3, 4}));

  // Without LIKE in the dataset's own filter a text condition refuses instead of comparing for
  // equality; with it, the pattern filters.
  SetFilters(Grid, {"", "~%b%", ""});
  // MessageOf gives "<no exception>" for a call that did not throw, so this expects ApplyFilter to
  // throw.
  EXPECT_NE(MessageOf([&] { features.ApplyFilter(Grid, Table.get(), true); }), QStringLiteral("<no exception>"));
  features.SetSupportsLocalLike(true);
  features.ApplyFilter(Grid, Table.get(), true);
  // The pattern %b% matches only Name b, which is Id 4.
  EXPECT_EQ(Ids(Table.get()), QList<int>({4}));
}

TEST_F(FeaturesFixture, SQLRewritingNeedsATextPropertyAndLeavesTextsWithoutMarkerAlone) {
  // The in-memory table has no SQL text property, so the rewriting throws and names its class.
  EXPECT_EQ(MessageOf([&] { ApplyFilterSQLBasedDataSet(Grid, nullptr, true, QStringLiteral("SQL")); }),
            QStringLiteral("TMemTableEh is not SQL based dataset"));
  TSQLDatasetFeaturesEh features;
  // With local sorting on, the SQL features refuse to sort and the message names the dataset, here
  // set to Orders.
  Grid->SetSortLocal(true);
  Table->SetName(QStringLiteral("Orders"));
  EXPECT_EQ(MessageOf([&] { features.ApplySorting(Grid, Table.get(), true); }),
            QStringLiteral("TSQLDatasetFeaturesEh can not sort data in dataset \"Orders\" in local mode"));

  QueryFixture sql("SELECT Id, Name, Price FROM T\nORDER BY Id");
  String text;
  EXPECT_TRUE(IsSQLBasedDataSet(&sql.Query, text));
  EXPECT_FALSE(IsSQLBasedDataSet(Table.get(), text));
  auto* queryGrid = new TVAZideRu(Form);
  queryGrid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
  TDataSource querySource(nullptr);
  querySource.SetDataSet(&sql.Query);
  queryGrid->SetDataSource(&querySource);
  SetFilters(queryGrid, {">1"});
  ApplyFilterSQLBasedDataSet(queryGrid, nullptr, true, QStringLiteral("SQL"));
  EXPECT_EQ(sql.Query.GetSQL()->GetText(), QStringLiteral("SELECT Id, Name, Price FROM T\nORDER BY Id\n"));
  EXPECT_EQ(Ids(&sql.Query), QList<int>({1, 2, 3, 4, 5}));
  queryGrid->SetDataSource(nullptr);
}

// Worked cases: {2,4} moved to record 1 gives 2,4,1,3,5; a target of 6, past the last record,
// appends; marks given as {4,2} still land as 2,4, in table order rather than mark order.
TEST_F(FeaturesFixture, MovedRecordsLandBeforeTheTargetAndNoneIsLost) {
  struct TCase {
    QList<int> Moved;
    int ToRecNo;
    QList<int> Ids;
  } cases[] = {
      {{2, 4}, 1, {2, 4, 1, 3, 5}}, {{1, 2}, 5, {3, 4, 1, 2, 5}}, {{1, 3}, 6, {2, 4, 5, 1, 3}},
      {{5}, 2, {1, 5, 2, 3, 4}},    {{4, 2}, 3, {1, 2, 4, 3, 5}},
  };
  TDatasetFeaturesEh features;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ToRecNo);
    // Each case attaches a fresh five-record table, so no case sees an earlier move.
    Attach(MakeGridTable(5));
    TBMListEh marks;
    for (int id : c.Moved) {
      ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
      marks.AppendItem(Table->GetBookmark());
    }
    EXPECT_TRUE(features.MoveRecords(Grid, &marks, c.ToRecNo, false));
    EXPECT_EQ(Ids(Table.get()), c.Ids);
    // The copies carry every value of their originals.
    for (Table->First(); !Table->Eof(); Table->Next()) {
      const int id = Table->FieldByName(QStringLiteral("Id"))->GetAsInteger();
      EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r%1").arg(id));
      EXPECT_DOUBLE_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), id * 1.5);
    }
  }

  // A copy that cannot be posted: the copies made so far go, every original stays.
  Attach(MakeGridTable(5));
  TBMListEh marks;
  for (int id : {2, 4}) {
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
    marks.AppendItem(Table->GetBookmark());
  }
  int posts = 0;
  // The second post throws, so the first copy is posted and the second fails. The test then
  // expects the table in browse, the original order restored and controls enabled again.
  Table->BeforePost = [&](TDataSet*) {
    if (++posts == 2) throw Exception(QStringLiteral("disk full"));
  };
  EXPECT_EQ(MessageOf([&] { features.MoveRecords(Grid, &marks, 1, false); }), QStringLiteral("disk full"));
  // The handler captures the local posts counter, so it is removed before anything else posts.
  Table->BeforePost = nullptr;
  EXPECT_EQ(Table->GetState(), dsBrowse);
  EXPECT_EQ(Ids(Table.get()), QList<int>({1, 2, 3, 4, 5}));
  EXPECT_FALSE(Table->ControlsDisabled());
}

// A lookup returns the features registered for the nearest class in the dataset class's ancestry.
// Before anything is registered here, TMemTableEh already has its own features and TADOQuery has
// none.
TEST(DatasetFeaturesRegistry, FindsTheNearestRegisteredClass) {
  const QMetaObject* memTable = &TMemTableEh::staticMetaObject;
  const QMetaObject* query = &TADOQuery::staticMetaObject;
  const QMetaObject* table = &TADOTable::staticMetaObject;
  EXPECT_NE(dynamic_cast<TMemTableDatasetFeaturesEh*>(GetDatasetFeaturesForDataSetClass(memTable)), nullptr);
  EXPECT_EQ(GetDatasetFeaturesForDataSetClass(query), nullptr);

  // TADOTable has no entry of its own, so it gets the features registered for TCustomADODataSet.
  TDatasetFeaturesEh* base = RegisterDatasetFeaturesEh<TDatasetFeaturesEh, TDataSet>();
  TDatasetFeaturesEh* sqlBased = RegisterDatasetFeaturesEh<TSQLDatasetFeaturesEh, TCustomADODataSet>();
  TDatasetFeaturesEh* commandText = RegisterDatasetFeaturesEh<TCommandTextDatasetFeaturesEh, TADOQuery>();
  EXPECT_EQ(GetDatasetFeaturesForDataSetClass(query), commandText);
  EXPECT_EQ(GetDatasetFeaturesForDataSetClass(table), sqlBased);
  EXPECT_NE(GetDatasetFeaturesForDataSetClass(memTable), base) << "the in-memory table's own features are nearer";
  // The features registered for TADOQuery read their SQL from the CommandText property.
  EXPECT_EQ(static_cast<TSQLDatasetFeaturesEh*>(commandText)->GetSQLPropName(), QStringLiteral("CommandText"));

  // Each unregistering falls back one level: query features, then the TCustomADODataSet entry,
  // then TDataSet's, then nullptr. The in-memory table's own entry is left in place.
  UnregisterDatasetFeaturesEh(query);
  EXPECT_EQ(GetDatasetFeaturesForDataSetClass(query), sqlBased);
  UnregisterDatasetFeaturesEh(&TCustomADODataSet::staticMetaObject);
  EXPECT_EQ(GetDatasetFeaturesForDataSetClass(query), base);
  UnregisterDatasetFeaturesEh(&TDataSet::staticMetaObject);
  EXPECT_EQ(GetDatasetFeaturesForDataSetClass(query), nullptr);
}

}  // namespace
