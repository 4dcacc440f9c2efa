// A lookup field whose lookup table is its own table (each row's parent name from the same
// table), with a calculated field beside it that uses the looked-up name: the values are right
// while the table is filled, browsed, edited and searched, for chains, a row that is its own
// parent and two rows that are each other's, and a second lookup that reads the first.
#include "SelfLookupTestSupport.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <map>

namespace {

String U(const char* text) { return String::fromUtf8(text); }

struct TSelfLookupTable {
  TSelfLookupTable() {
    Key = AddTestField(Table, new TIntegerField(nullptr), "Key");
    ParentKey = AddTestField(Table, new TIntegerField(nullptr), "ParentKey");
    auto* name = new TStringField(nullptr);
    name->SetSize(30);
    Name = AddTestField(Table, name, "Name");
    ParentName = AddSelfLookup(Table, "ParentName", "ParentKey", "Key", "Name");
    GrandParentName = AddSelfLookup(Table, "GrandParentName", "ParentKey", "Key", "ParentName");
    auto* label = new TStringField(nullptr);
    label->SetSize(70);
    Label = AddTestField(Table, label, "Label");
    Label->SetFieldKind(fkCalculated);
    Table.CreateDataSet();
    Table.OnCalcFields = [this](TDataSet*) {
      Label->SetAsString(Name->GetAsString() + " < " + (ParentName->IsNull() ? U("-") : ParentName->GetAsString()));
    };
  }
  void Add(int key, const Variant& parentKey, const char* name) {
    Table.Append();
    Key->SetAsInteger(key);
    ParentKey->SetValue(parentKey);
    Name->SetAsString(U(name));
    Table.Post();
  }
  struct TRow {
    String ParentName, GrandParentName, Label;
    bool operator==(const TRow&) const = default;
  };
  std::map<int, TRow> Rows() {
    std::map<int, TRow> rows;
    for (Table.First(); !Table.Eof(); Table.Next())
      rows[Key->GetAsInteger()] = {ParentName->GetAsString(), GrandParentName->GetAsString(), Label->GetAsString()};
    return rows;
  }

  TMemTableEh Table{nullptr};
  TField *Key, *ParentKey, *Name, *ParentName, *GrandParentName, *Label;
};

void PrintTo(const TSelfLookupTable::TRow& r, std::ostream* os) {
  *os << "{" << r.ParentName.toStdString() << ", " << r.GrandParentName.toStdString() << ", " << r.Label.toStdString()
      << "}";
}

}  // namespace

TEST(MemTableSelfLookup, ParentNamesComeFromTheSameTableWhileFilledAndBrowsed) {
  TSelfLookupTable t;
  t.Add(1, Null(), "Корень");
  t.Add(2, 1, "Станция");
  t.Add(3, 2, "Датчик");
  EXPECT_EQ(t.ParentName->GetAsString(), U("Станция")) << "the row just posted shows its parent";
  t.Add(4, 4, "Сам себе");  // its own parent
  t.Add(5, 6, "A");         // 5 and 6 are each other's parents
  t.Add(6, 5, "B");
  t.Add(7, 99, "Сирота");  // a parent that is not there

  using R = TSelfLookupTable::TRow;
  const std::map<int, R> expected = {
      {1, R{"", "", U("Корень < -")}},
      {2, R{U("Корень"), "", U("Станция < Корень")}},
      {3, R{U("Станция"), U("Корень"), U("Датчик < Станция")}},
      {4, R{U("Сам себе"), U("Сам себе"), U("Сам себе < Сам себе")}},
      {5, R{"B", "A", U("A < B")}},
      {6, R{"A", "B", U("B < A")}},
      {7, R{"", "", U("Сирота < -")}},
  };
  EXPECT_EQ(t.Rows(), expected);
}

TEST(MemTableSelfLookup, AnEditedOrInsertedRowFollowsItsNewParent) {
  TSelfLookupTable t;
  t.Add(1, Null(), "Корень");
  t.Add(2, 1, "Станция");
  t.Add(3, 2, "Датчик");
  ASSERT_TRUE(t.Table.Locate(QStringLiteral("Key"), 3, {}));
  t.Table.Edit();
  t.ParentKey->SetAsInteger(1);
  EXPECT_EQ(t.ParentName->GetAsString(), U("Корень")) << "recalculated while editing";
  EXPECT_EQ(t.Label->GetAsString(), U("Датчик < Корень"));
  t.Table.Post();
  EXPECT_EQ(t.ParentName->GetAsString(), U("Корень"));
  EXPECT_TRUE(t.GrandParentName->IsNull());

  // A row that names itself while it is being inserted: the new row is no row of the table yet.
  t.Table.Insert();
  t.Key->SetAsInteger(8);
  t.ParentKey->SetAsInteger(8);
  t.Name->SetAsString(U("Новый"));
  EXPECT_TRUE(t.ParentName->IsNull());
  t.Table.Post();
  ASSERT_TRUE(t.Table.Locate(QStringLiteral("Key"), 8, {}));
  EXPECT_EQ(t.ParentName->GetAsString(), U("Новый")) << "once posted it finds itself";
  EXPECT_EQ(t.Table.GetRecordCount(), 4);
}

// Searching the table by its own lookup field reads each row's looked-up value.
TEST(MemTableSelfLookup, LookupAndLocateReadTheLookedUpValues) {
  TSelfLookupTable t;
  t.Add(1, Null(), "Корень");
  t.Add(2, 1, "Станция");
  t.Add(3, 2, "Датчик");
  EXPECT_EQ(t.Table.Lookup(QStringLiteral("Key"), 3, QStringLiteral("ParentName")).ToString(), U("Станция"));
  EXPECT_EQ(t.Table.Lookup(QStringLiteral("Key"), 3, QStringLiteral("GrandParentName")).ToString(), U("Корень"));
  EXPECT_TRUE(t.Table.Locate(QStringLiteral("ParentName"), U("Станция"), {}));
  EXPECT_EQ(t.Key->GetAsInteger(), 3);
  EXPECT_TRUE(t.Table.Locate(QStringLiteral("Label"), U("Станция < Корень"), {}));
  EXPECT_EQ(t.Key->GetAsInteger(), 2);
}

namespace {

// The data fields of a table whose rows 1..Rows stand in one line (row R's parent is row R-1);
// FillLine appends the rows once the table is made.
void AddLineFields(TMemTableEh& table) {
  AddTestField(table, new TIntegerField(nullptr), "Key");
  AddTestField(table, new TIntegerField(nullptr), "ParentKey");
  AddTestField(table, new TStringField(nullptr), "Name")->SetSize(20);
}

void FillLine(TMemTableEh& table, int rows) {
  for (int row = 1; row <= rows; ++row)
    table.AppendRecord({row, row > 1 ? Variant(row - 1) : Null(), LineRowName(row)});
}

}  // namespace

TEST(MemTableSelfLookupDemand, AChainOfLookupFieldsReadsEachAncestorOnceAField) {
  constexpr int kRows = 10;
  TLookupCounting<TMemTableEh> table(nullptr);
  AddLineFields(table);
  const std::vector<TField*> chain = AddAncestorChain(table, 7, "ParentKey", "Key", "Name");
  table.CreateDataSet();
  FillLine(table, kRows);
  table.Lookups = 0;
  ExpectChainReadsOnlyWhatItNeeds(table, chain, kRows);
}

TEST(MemTableSelfLookupDemand, TheHandlerRunsForACalculatedResultAndSeesTheLookupsItReads) {
  constexpr int kRows = 4;
  TLookupCounting<TMemTableEh> table(nullptr);
  AddLineFields(table);
  THandlerFields fields;
  fields.Add(table, "ParentKey", "Key");
  table.CreateDataSet();
  FillLine(table, kRows);
  ExpectHandlerRunsOnlyWhereNeeded(table, fields, kRows);
  ExpectLookupCalculatesOnlyItsResult(table, fields, "Key");
}
