// Lookup fields whose lookup dataset is their own (each row's parent name from the same rows),
// on a dataset served by the base's scanning Locate and Lookup: the looked-up values are right
// in a window filled at once, while browsing and while searching by them, the cursor ends where
// the navigation put it, and rows that are their own or each other's parents end no loop.
#include "SelfLookupTestSupport.h"
#include "TestLink.h"

#include <gtest/gtest.h>

#include <map>

namespace {

String U(const char* text) { return String::fromUtf8(text); }

struct TTree {
  TTree() {
    Data.AddColumn(QStringLiteral("ID"), ftInteger);
    Data.AddColumn(QStringLiteral("Parent"), ftInteger);
    Data.AddColumn(QStringLiteral("Name"), ftString, 20);
    Data.AddRow({1, Null(), U("Корень")});
    Data.AddRow({2, 1, U("Станция")});
    Data.AddRow({3, 2, U("Датчик")});
    Data.AddRow({4, 4, U("Сам")});             // its own parent
    Data.AddRow({5, 6, QStringLiteral("A")});  // 5 and 6 are each other's parents
    Data.AddRow({6, 5, QStringLiteral("B")});
    ID = AddTestField(Data, new TIntegerField(nullptr), "ID");
    AddTestField(Data, new TIntegerField(nullptr), "Parent");
    Name = AddTestField(Data, new TStringField(nullptr), "Name");
    Name->SetSize(20);
    ParentName = AddSelfLookup(Data, "ParentName", "Parent", "ID", "Name");
    GrandParentName = AddSelfLookup(Data, "GrandParentName", "Parent", "ID", "ParentName");
    Label = AddTestField(Data, new TStringField(nullptr), "Label");
    Label->SetSize(50);
    Label->SetFieldKind(fkCalculated);
    Data.OnCalcFields = [this](TDataSet*) {
      Label->SetAsString(Name->GetAsString() + " < " + ParentName->GetAsString());
    };
  }
  String Row() const {
    return ParentName->GetAsString() + " | " + GrandParentName->GetAsString() + " | " + Label->GetAsString();
  }

  TVectorDataSet Data;
  TField *ID, *Name, *ParentName, *GrandParentName, *Label;
};

const std::map<int, String> kExpected = {
    {1, U(" |  | Корень < ")},
    {2, U("Корень |  | Станция < Корень")},
    {3, U("Станция | Корень | Датчик < Станция")},
    {4, U("Сам | Сам | Сам < Сам")},
    {5, QStringLiteral("B | A | A < B")},
    {6, QStringLiteral("A | B | B < A")},
};

}  // namespace

TEST(SelfLookup, AWindowFilledAtOnceHoldsEachRowsOwnParents) {
  TTree t;
  TDataSource source;
  source.SetDataSet(&t.Data);
  TTestLink link;
  link.SetBufferCount(6);
  link.SetDataSource(&source);
  t.Data.Open();
  ASSERT_EQ(link.GetRecordCount(), 6);
  std::map<int, String> window;
  for (int row = 0; row < link.GetRecordCount(); ++row) {
    link.SetActiveRecord(row);
    window[t.ID->GetAsInteger()] = t.Row();
  }
  EXPECT_EQ(window, kExpected);
  link.SetDataSource(nullptr);
}

TEST(SelfLookup, BrowsingReadsEveryRowOnceInOrder) {
  TTree t;
  t.Data.Open();
  std::map<int, String> rows;
  std::vector<int> order;
  for (t.Data.First(); !t.Data.Eof(); t.Data.Next()) {
    order.push_back(t.ID->GetAsInteger());
    rows[t.ID->GetAsInteger()] = t.Row();
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(rows, kExpected);
  for (t.Data.Last(); !t.Data.Bof(); t.Data.Prior()) order.push_back(t.ID->GetAsInteger());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1}));
}

TEST(SelfLookup, SearchingByALookedUpValueFindsItsRow) {
  TTree t;
  t.Data.Open();
  t.Data.MoveBy(1);
  EXPECT_EQ(t.Data.Lookup(QStringLiteral("ID"), 3, QStringLiteral("GrandParentName")).ToString(), U("Корень"));
  EXPECT_EQ(t.ID->GetAsInteger(), 2) << "Lookup leaves the cursor alone";
  ASSERT_TRUE(t.Data.Locate(QStringLiteral("ParentName"), U("Станция"), {}));
  EXPECT_EQ(t.ID->GetAsInteger(), 3);
  EXPECT_EQ(t.Row(), kExpected.at(3));
  ASSERT_TRUE(t.Data.Locate(QStringLiteral("Label"), QStringLiteral("B < A"), {}));
  EXPECT_EQ(t.ID->GetAsInteger(), 6);
  t.Data.Next();
  EXPECT_TRUE(t.Data.Eof());
  t.Data.Prior();
  EXPECT_EQ(t.ID->GetAsInteger(), 5);
  EXPECT_EQ(t.Row(), kExpected.at(5));
}

TEST(SelfLookup, AnEditedRowFollowsItsNewParent) {
  TTree t;
  t.Data.Open();
  ASSERT_TRUE(t.Data.Locate(QStringLiteral("ID"), 3, {}));
  t.Data.Edit();
  t.Data.FieldByName(QStringLiteral("Parent"))->SetAsInteger(4);
  EXPECT_EQ(t.Row(), U("Сам | Сам | Датчик < Сам"));
  t.Data.Post();
  EXPECT_EQ(t.ID->GetAsInteger(), 3);
  t.Data.Next();
  EXPECT_EQ(t.ID->GetAsInteger(), 4);
  EXPECT_EQ(t.Row(), kExpected.at(4));
}

namespace {

// Rows 1..Rows in one line: row R's parent is row R-1.
void FillLine(TVectorDataSet& data, int rows) {
  data.AddColumn(QStringLiteral("ID"), ftInteger);
  data.AddColumn(QStringLiteral("Parent"), ftInteger);
  data.AddColumn(QStringLiteral("Name"), ftString, 20);
  for (int row = 1; row <= rows; ++row) data.AddRow({row, row > 1 ? Variant(row - 1) : Null(), LineRowName(row)});
  AddTestField(data, new TIntegerField(nullptr), "ID");
  AddTestField(data, new TIntegerField(nullptr), "Parent");
  AddTestField(data, new TStringField(nullptr), "Name")->SetSize(20);
}

}  // namespace

TEST(SelfLookupDemand, AChainOfLookupFieldsReadsEachAncestorOnceAField) {
  constexpr int kRows = 10;
  TLookupCounting<TVectorDataSet> data;
  FillLine(data, kRows);
  const std::vector<TField*> chain = AddAncestorChain(data, 7, "Parent", "ID", "Name");
  data.Open();
  ExpectChainReadsOnlyWhatItNeeds(data, chain, kRows);
}

TEST(SelfLookupDemand, TheHandlerRunsForACalculatedResultAndSeesTheLookupsItReads) {
  constexpr int kRows = 4;
  TLookupCounting<TVectorDataSet> data;
  FillLine(data, kRows);
  THandlerFields fields;
  fields.Add(data, "Parent", "ID");
  data.Open();
  ExpectHandlerRunsOnlyWhereNeeded(data, fields, kRows);
  ExpectLookupCalculatesOnlyItsResult(data, fields, "ID");
}

TEST(SelfLookupDemand, LookupFieldsWithTheSameKeysReadTheirRecordOnceAndKeepTheirOrder) {
  constexpr int kRows = 5;
  TLookupCounting<TVectorDataSet> data;
  FillLine(data, kRows);
  // In field order: a parent's name; a lookup keyed by the grandparent's ID, which is calculated
  // after it and so is Null when it is calculated; that ID, read with the parent's name; the same
  // lookup after the ID; and a field whose value is its own value in the parent, which never ends
  // and stays Null.
  TField* parentName = AddSelfLookup(data, "ParentName", "Parent", "ID", "Name");
  TField* early = AddSelfLookup(data, "Early", "GrandID", "ID", "Name");
  auto* grandId = new TIntegerField(nullptr);
  grandId->SetFieldKind(fkLookup);
  grandId->SetKeyFields(QStringLiteral("Parent"));
  grandId->SetLookupDataSet(&data);
  grandId->SetLookupKeyFields(QStringLiteral("ID"));
  grandId->SetLookupResultField(QStringLiteral("Parent"));
  AddTestField(data, grandId, "GrandID");
  TField* late = AddSelfLookup(data, "Late", "GrandID", "ID", "Name");
  TField* loop = AddSelfLookup(data, "Loop", "Parent", "ID", "Loop");
  data.Open();
  for (int row = 1; row <= kRows; ++row) {
    if (row > 1) {
      const int before = data.Lookups;
      data.Next();
      // ParentName and GrandID at once, Late, and Loop alone (the parent's Loop does not look further).
      EXPECT_EQ(data.Lookups - before, 2 + (row > 2 ? 1 : 0)) << "row " << row;
    }
    EXPECT_EQ(parentName->GetAsString(), row > 1 ? LineRowName(row - 1) : String()) << "row " << row;
    EXPECT_TRUE(early->IsNull()) << "row " << row;
    EXPECT_EQ(grandId->IsNull(), row <= 2) << "row " << row;
    if (row > 2) EXPECT_EQ(grandId->GetAsInteger(), row - 2) << "row " << row;
    EXPECT_EQ(late->GetAsString(), row > 2 ? LineRowName(row - 2) : String()) << "row " << row;
    EXPECT_TRUE(loop->IsNull()) << "row " << row;
  }
}
