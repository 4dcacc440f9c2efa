// Lookup fields of an in-memory table whose keys the record's calculation sets after them (a key
// the handler calculates, a key looked up by a lookup field placed after it): a Lookup, a Locate
// and a sort by such a field, or by a value the handler makes of it, see what the browse shows.
// And the plan of the lookup fields is made once for a browse, not once a record, and made again
// when the fields it rests on change.
#include "LookupOrderTestSupport.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TField* AddData(TMemTableEh& table, TField* field, const char* name) {
  if (field->GetDataType() == ftString) field->SetSize(20);
  return AddTestField(table, field, name);
}

struct TOrderTables {
  explicit TOrderTables(TLookupOrderSetUp setUp) {
    if (setUp == TLookupOrderSetUp::CalculatedKey) {
      AddData(A, new TIntegerField(nullptr), "Code");
      AddData(A, new TStringField(nullptr), "Name");
      A.CreateDataSet();
      A.AppendRecord({10, QStringLiteral("Ten")});
      A.AppendRecord({20, QStringLiteral("Twenty")});
    } else {
      AddData(A, new TStringField(nullptr), "City");
      AddData(A, new TStringField(nullptr), "Region");
      A.CreateDataSet();
      A.AppendRecord({QStringLiteral("Omsk"), QStringLiteral("Siberia")});
      A.AppendRecord({QStringLiteral("Kazan"), QStringLiteral("Tatarstan")});
      AddData(B, new TIntegerField(nullptr), "ID");
      AddData(B, new TStringField(nullptr), "Name");
      B.CreateDataSet();
      B.AppendRecord({1, QStringLiteral("Omsk")});
      B.AppendRecord({2, QStringLiteral("Kazan")});
      B.AppendRecord({3, QStringLiteral("Tver")});
    }
    AddData(T, new TIntegerField(nullptr), "ID");
    AddData(T, new TStringField(nullptr), "Name");
    AddData(T, new TIntegerField(nullptr), "CityID");
    F.Add(setUp, T, A, &B);
    T.CreateDataSet();
    for (const TLookupOrderRow& r : kLookupOrderRows) T.AppendRecord({r.ID, QString::fromLatin1(r.Name), r.CityID});
  }

  TMemTableEh A{nullptr}, B{nullptr}, T{nullptr};
  TLookupOrderFields F;
};

}  // namespace

TEST(MemTableLookupOrder, LookupLocateAndSortSeeWhatTheBrowseShows) {
  for (TLookupOrderSetUp setUp : {TLookupOrderSetUp::CalculatedKey, TLookupOrderSetUp::LaterKey}) {
    SCOPED_TRACE(setUp == TLookupOrderSetUp::CalculatedKey ? "a calculated key" : "a key looked up later");
    TOrderTables t(setUp);
    auto shown = ExpectSearchesSeeTheBrowse(setUp, t.T, t.F);
    // Sorted by a field (ties by ID), the rows come in the order of the values the browse shows.
    for (TField* field : t.F.Checked()) {
      const String name = field->GetFieldName();
      std::vector<int> expected{1, 2, 3};
      std::stable_sort(expected.begin(), expected.end(),
                       [&](int a, int b) { return shown[a][name] < shown[b][name]; });
      t.T.SortByFields(name + QStringLiteral(", ID"));
      std::vector<int> order;
      for (t.T.First(); !t.T.Eof(); t.T.Next()) {
        order.push_back(t.F.ID->GetAsInteger());
        EXPECT_EQ(field->GetAsString(), shown[order.back()][name]) << name.toStdString();
      }
      EXPECT_EQ(order, expected) << "sorted by " << name.toStdString();
    }
  }
}

namespace {

// A table of 40 rows with two lookup fields by keys of their own into a table of names.
struct TTwoLookups {
  TTwoLookups() {
    AddData(Names, new TIntegerField(nullptr), "id");
    AddData(Names, new TStringField(nullptr), "name");
    AddData(Names, new TStringField(nullptr), "other");
    Names.CreateDataSet();
    for (int id = 0; id < 5; ++id) Names.AppendRecord({id, Name(id), Other(id)});
    AddData(T, new TIntegerField(nullptr), "ID");
    AddData(T, new TIntegerField(nullptr), "k1");
    AddData(T, new TIntegerField(nullptr), "k2");
    First = AddOrderTestField(T, "First", fkLookup, "k1", &Names, "id", "name");
    Second = AddOrderTestField(T, "Second", fkLookup, "k2", &Names, "id", "name");
    T.CreateDataSet();
    for (int id = 0; id < kRows; ++id) T.AppendRecord({id, id % 5, (id + 2) % 5});
  }
  static String Name(int id) { return (id % 2 ? String::fromUtf8("Имя ") : QStringLiteral("Name ")) + String::number(id); }
  static String Other(int id) { return QStringLiteral("Other ") + String::number(id); }
  // Browses T; true when every row shows the names of its keys (by Second's result, name or
  // other, and by its key, k2 or k1).
  bool BrowseShowsTheNames(bool secondOther, bool secondByK1 = false) {
    int rows = 0;
    for (T.First(); !T.Eof(); T.Next(), ++rows) {
      const int id = T.FieldByName(QStringLiteral("ID"))->GetAsInteger();
      const int second = secondByK1 ? id % 5 : (id + 2) % 5;
      if (First->GetAsString() != Name(id % 5)) return false;
      if (Second->GetAsString() != (secondOther ? Other(second) : Name(second))) return false;
    }
    return rows == kRows;
  }

  static constexpr int kRows = 40;
  TMemTableEh Names{nullptr}, T{nullptr};
  TField *First = nullptr, *Second = nullptr;
};

}  // namespace

TEST(MemTableLookupPlan, ABrowseMakesThePlanOnceNotOnceARecord) {
  TTwoLookups t;
  const int before = t.T.LookupPlansMade();
  EXPECT_TRUE(t.BrowseShowsTheNames(false));
  EXPECT_LE(t.T.LookupPlansMade() - before, 1);
  EXPECT_GE(t.T.LookupPlansMade(), 1);
  const int afterBrowse = t.T.LookupPlansMade();
  EXPECT_TRUE(t.BrowseShowsTheNames(false));
  EXPECT_EQ(t.T.LookupPlansMade(), afterBrowse) << "nothing changed: the plan is kept";
}

TEST(MemTableLookupPlan, ThePlanFollowsTheFieldsItRestsOn) {
  TTwoLookups t;
  ASSERT_TRUE(t.BrowseShowsTheNames(false));
  // A lookup property set while the table is open.
  t.Second->SetLookupResultField(QStringLiteral("other"));
  t.T.Refresh();
  EXPECT_TRUE(t.BrowseShowsTheNames(true));
  // The table looked into closed and opened again.
  t.Names.Close();
  t.T.Refresh();
  t.T.First();
  EXPECT_TRUE(t.First->IsNull());
  EXPECT_TRUE(t.Second->IsNull());
  t.Names.Open();
  t.T.Refresh();
  EXPECT_TRUE(t.BrowseShowsTheNames(true));
  // Its key changed while open: the plan reads the new one.
  t.Second->SetKeyFields(QStringLiteral("k1"));
  t.T.Refresh();
  EXPECT_TRUE(t.BrowseShowsTheNames(true, true));
}
