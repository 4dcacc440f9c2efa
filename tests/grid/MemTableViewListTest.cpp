// Records views that read the records list itself while they neither filter out anything, nor
// sort, nor show a tree, and keep a list of their own otherwise: the rows, their order and the
// notifications stay the same through every switch between the two, for the view and for the
// dataset navigating it.
#include "MemTableDataTestSupport.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// A container with the fields Id (integer) and Price (float).
struct TTable {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TTable() {
    auto* s = Data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, QStringLiteral("Id"));
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, QStringLiteral("Price"));
  }
  TMemoryRecordEh* Make(int id, double price) {
    TMemoryRecordEh* r = List->NewRecord();
    r->SetDataValue(0, dvvValueEh, Variant(id));
    r->SetDataValue(1, dvvValueEh, Variant(price));
    return r;
  }
  void Append(int id, double price) { List->AddRecord(Make(id, price)); }
  void Insert(int index, int id, double price) { List->InsertRecord(index, Make(id, price)); }
  int IndexOfId(int id) const {
    for (int i = 0; i < List->GetCount(); i++)
      if (List->GetRec(i)->Value(0).ToInteger() == id)
        return i;
    ADD_FAILURE() << "no record " << id;
    return -1;
  }
};

std::vector<int> ViewIds(TRecordsViewEh& v) {
  std::vector<int> out;
  for (int i = 0; i < v.GetCount(); i++)
    out.push_back(v.GetViewRecord(i)->Value(0).ToInteger());
  return out;
}

// The rows a view with no filter and no order must show: the records list in its order without
// the records marked deleted.
std::vector<int> ShownListIds(const TTable& t) {
  std::vector<int> out;
  for (TMemoryRecordEh* rec : t.List->Records())
    if (rec->GetUpdateStatus() != usDeleted)
      out.push_back(rec->Value(0).ToInteger());
  return out;
}

using TEvents = std::vector<std::pair<TRecordsListNotification, int>>;

// One change made to a view, and what the view shows after it.
struct TViewStep {
  const char* What;
  std::function<void()> Do;
  std::vector<int> Ids;
  bool OwnList;
  std::optional<TEvents> Events;  // when the step's notifications are checked
};

// Makes the step's change and checks the view's rows, whether it keeps a list of its own, the
// notifications it gave (events are those heard since the step began), and that every way of
// reading the view agrees with its rows.
void RunViewStep(TRecordsViewEh& view, const TViewStep& step, TEvents& events) {
  events.clear();
  step.Do();
  EXPECT_EQ(ViewIds(view), step.Ids);
  EXPECT_EQ(view.HasOwnList(), step.OwnList);
  if (step.Events)
    EXPECT_EQ(events, *step.Events);
  const std::vector<TMemoryRecordEh*>& recs = view.FilteredRecs();
  ASSERT_EQ(static_cast<int>(recs.size()), view.GetCount());
  for (int i = 0; i < view.GetCount(); i++) {
    EXPECT_EQ(recs[i], view.GetViewRecord(i));
    EXPECT_EQ(view.GetRec(i), view.GetViewRecord(i));
    EXPECT_EQ(view.IndexOf(view.GetViewRecord(i)), i);
  }
}

// One view filters and sorts step by step, a second view of the same container never does. At
// every step both show what they showed when each view always kept a list: the same rows in the
// same order, told with the same notifications, and each keeps a list only while it needs one.
TEST(MemTableViewList, SwitchingBetweenTheRecordsListAndAnOwnList) {
  TTable t;
  TRecordsViewEh view(nullptr);
  TRecordsViewEh plain(nullptr);
  view.SetMemTableData(&t.Data);
  plain.SetMemTableData(&t.Data);
  for (auto [id, price] : {std::pair{1, 50.0}, {2, 20.0}, {3, 40.0}, {4, 10.0}, {5, 30.0}})
    t.Append(id, price);
  TEvents events;
  view.OnViewDataEvent = [&events](TMemoryRecordEh*, int index, TRecordsListNotification a) {
    if (a != rlnListChangedEh || index != -1 || events.empty() || events.back().first != rlnListChangedEh)
      events.push_back({a, index});
  };
  auto inFilter = [](TMemoryRecordEh* rec, int) { return rec->Value(1).ToDouble() >= 20; };

  const TViewStep steps[] = {
      {"refreshed with no filter and no order", [&] { view.RefreshFilteredRecsList(); }, {1, 2, 3, 4, 5}, false,
       TEvents{{rlnListChangedEh, -1}}},
      {"appended", [&] { t.Append(6, 60); }, {1, 2, 3, 4, 5, 6}, false, TEvents{{rlnRecAddedEh, 5}}},
      {"inserted", [&] { t.Insert(2, 7, 5); }, {1, 2, 7, 3, 4, 5, 6}, false, TEvents{{rlnRecAddedEh, 2}}},
      {"deleted", [&] { t.List->DeleteRecord(t.IndexOfId(3)); }, {1, 2, 7, 4, 5, 6}, false,
       TEvents{{rlnRecDeletedEh, 3}}},
      {"changed", [&] { t.List->SetValue(t.IndexOfId(4), 1, Variant(15.0)); }, {1, 2, 7, 4, 5, 6}, false,
       TEvents{{rlnRecChangedEh, 3}}},
      {"moved", [&] { t.List->Move(0, 3); }, {2, 7, 4, 1, 5, 6}, false, TEvents{{rlnListChangingEh, -1}}},
      {"filter set",
       [&] {
         view.OnRecordInFilter = inFilter;
         view.RefreshFilteredRecsList();
       },
       {2, 1, 5, 6}, true, std::nullopt},
      {"appended, filtered out", [&] { t.Append(8, 1); }, {2, 1, 5, 6}, true, TEvents{}},
      {"appended, filtered in", [&] { t.Append(9, 45); }, {2, 1, 5, 6, 9}, true, TEvents{{rlnRecAddedEh, 4}}},
      {"order set", [&] { view.SetSortOrder(QStringLiteral("Price DESC")); }, {6, 1, 9, 5, 2}, true, std::nullopt},
      {"appended into the order", [&] { t.Append(10, 35); }, {6, 1, 9, 10, 5, 2}, true, TEvents{{rlnRecAddedEh, 3}}},
      {"deleted from the order", [&] { t.List->DeleteRecord(t.IndexOfId(9)); }, {6, 1, 10, 5, 2}, true,
       TEvents{{rlnRecDeletedEh, 2}}},
      {"filter cleared",
       [&] {
         view.OnRecordInFilter = nullptr;
         view.RefreshFilteredRecsList();
       },
       {6, 1, 10, 5, 2, 4, 7, 8}, true, std::nullopt},
      {"order cleared", [&] { view.SetSortOrder(String()); }, {2, 7, 4, 1, 5, 6, 8, 10}, false, std::nullopt},
      {"deleted with cached updates",
       [&] {
         t.List->SetCachedUpdates(true);
         t.List->DeleteRecord(t.IndexOfId(4));
       },
       {2, 7, 1, 5, 6, 8, 10}, true, TEvents{{rlnRecDeletedEh, 2}}},
      {"appended with a deletion pending", [&] { t.Append(11, 70); }, {2, 7, 1, 5, 6, 8, 10, 11}, true,
       TEvents{{rlnRecAddedEh, 7}}},
      {"deletion reverted", [&] { t.List->RevertRecord(t.IndexOfId(4)); }, {2, 7, 4, 1, 5, 6, 8, 10, 11}, false,
       TEvents{{rlnRecAddedEh, 2}}},
      {"deleted again", [&] { t.List->DeleteRecord(t.IndexOfId(4)); }, {2, 7, 1, 5, 6, 8, 10, 11}, true,
       TEvents{{rlnRecDeletedEh, 2}}},
      {"change log merged", [&] { t.List->MergeChangeLog(); }, {2, 7, 1, 5, 6, 8, 10, 11}, false, TEvents{}},
      {"deleted, then deletions shown",
       [&] {
         t.List->DeleteRecord(t.IndexOfId(7));
         view.SetStatusFilter({usUnmodified, usModified, usInserted, usDeleted});
       },
       {2, 7, 1, 5, 6, 8, 10, 11}, false, std::nullopt},
  };
  for (const TViewStep& step : steps) {
    SCOPED_TRACE(step.What);
    RunViewStep(view, step, events);
    EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("*"), QStringLiteral("COUNT")).ToInteger(), view.GetCount());
    // The view that never filters shows the records list without the deletions pending, and
    // keeps a list only while such a deletion is there to hide.
    const std::vector<int> shown = ShownListIds(t);
    EXPECT_EQ(ViewIds(plain), shown);
    EXPECT_EQ(plain.HasOwnList(), static_cast<int>(shown.size()) != t.List->GetCount());
  }
  view.OnViewDataEvent = nullptr;
}

// An order set on the order list itself (not through SetSortOrder) is still kept by a view that
// reads the records list: its rows stay in the order it showed until it is sorted.
TEST(MemTableViewList, OrderSetOnTheOrderListKeepsTheRowsShown) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  for (auto [id, price] : {std::pair{1, 30.0}, {2, 10.0}, {3, 20.0}})
    t.Append(id, price);
  view.RefreshFilteredRecsList();
  ASSERT_FALSE(view.HasOwnList());
  view.OrderByList()->ParseOrderByStr(QStringLiteral("Price"));
  t.List->Move(2, 0);
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(view.HasOwnList());
  view.Resort();
  EXPECT_EQ(ViewIds(view), (std::vector<int>{2, 3, 1}));
}

// A filtered view without an order keeps the records list's order through moves up and down,
// to either end, past hidden records, and of a hidden record (which changes nothing shown).
TEST(MemTableViewList, FilteredViewFollowsMovesOfTheRecordsList) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  for (auto [id, price] : {std::pair{1, 10.0}, {2, 1.0}, {3, 30.0}, {4, 40.0}, {5, 2.0}, {6, 60.0}})
    t.Append(id, price);
  view.OnRecordInFilter = [](TMemoryRecordEh* rec, int) { return rec->Value(1).ToDouble() >= 10; };
  view.RefreshFilteredRecsList();
  ASSERT_TRUE(view.HasOwnList());
  const std::pair<int, int> moves[] = {{3, 0}, {0, 5}, {4, 1}, {1, 4}, {2, 3}, {5, 2}, {1, 0}, {0, 1}};
  for (auto [from, to] : moves) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to);
    t.List->Move(from, to);
    std::vector<int> expected;
    for (TMemoryRecordEh* rec : t.List->Records())
      if (rec->Value(1).ToDouble() >= 10)
        expected.push_back(rec->Value(0).ToInteger());
    EXPECT_EQ(ViewIds(view), expected);
  }
  view.OnRecordInFilter = nullptr;
}

// While its filter is held, a view's rows stay as they were, also for a view that read the
// records list.
TEST(MemTableViewList, HeldFilterKeepsTheRows) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  t.Append(1, 1);
  t.Append(2, 2);
  view.RefreshFilteredRecsList();
  ASSERT_FALSE(view.HasOwnList());
  view.InstantDisableFilter();
  t.Append(3, 3);
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2}));
  view.InstantEnableFilter();
  view.RefreshFilteredRecsList();
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(view.HasOwnList());
}

// A tree view (here of root nodes only) navigates its tree and keeps no list of records; without
// the tree the view reads the records list again.
TEST(MemTableViewList, TreeViewAndBack) {
  TTable t;
  auto* parent = t.Data.GetDataStruct()->CreateField(&CreateDataFieldOf<TMTNumericDataFieldEh>);
  parent->AssignDataType(ftInteger);
  parent->SetFieldName(QStringLiteral("Parent"));
  parent->SetName(QStringLiteral("ParentField"));
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  t.Append(1, 1);
  t.Append(2, 2);
  view.SetTreeViewKeyFieldName(QStringLiteral("Id"));
  view.SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
  view.SetViewAsTreeList(true);
  EXPECT_TRUE(view.HasOwnList());
  EXPECT_TRUE(view.FilteredRecs().empty());
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2}));
  t.Append(3, 3);
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2, 3}));
  view.SetViewAsTreeList(false);
  EXPECT_FALSE(view.HasOwnList());
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2, 3}));
}

// The dataset over the view: its rows and record numbers are the same whether the view reads the
// records list or keeps a list of its own.
TEST(MemTableViewList, DatasetThroughTheSwitch) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->CreateDataSet();
  auto addRow = [&](int id, double price) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
    t->FieldByName(QStringLiteral("Price"))->SetAsFloat(price);
    t->Post();
  };
  for (auto [id, price] : {std::pair{1, 40.0}, {2, 10.0}, {3, 30.0}, {4, 20.0}})
    addRow(id, price);
  auto ids = [&] {
    std::vector<int> out;
    for (t->First(); !t->Eof(); t->Next())
      out.push_back(t->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    return out;
  };
  struct TStep {
    const char* What;
    std::function<void()> Do;
    std::vector<int> Ids;
    bool OwnList;
  };
  const TStep steps[] = {
      {"appended", [] {}, {1, 2, 3, 4}, false},
      {"filtered",
       [&] {
         t->SetFilter(QStringLiteral("Price > 15"));
         t->SetFiltered(true);
       },
       {1, 3, 4}, true},
      {"appended while filtered", [&] { addRow(5, 50); }, {1, 3, 4, 5}, true},
      {"sorted", [&] { t->SetSortOrder(QStringLiteral("Price")); }, {4, 3, 1, 5}, true},
      {"filter off", [&] { t->SetFiltered(false); }, {2, 4, 3, 1, 5}, true},
      {"order off", [&] { t->SetSortOrder(String()); }, {1, 2, 3, 4, 5}, false},
      {"appended again", [&] { addRow(6, 5); }, {1, 2, 3, 4, 5, 6}, false},
      {"deleted", [&] {
         t->Locate(QStringLiteral("Id"), Variant(2), {});
         t->Delete();
       },
       {1, 3, 4, 5, 6}, false},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    EXPECT_EQ(ids(), step.Ids);
    EXPECT_EQ(t->GetRecordCount(), static_cast<int>(step.Ids.size()));
    EXPECT_EQ(t->RecordsView()->HasOwnList(), step.OwnList);
    // Record numbers (which bookmarks are made of) in both directions.
    for (int recNo = static_cast<int>(step.Ids.size()); recNo >= 1; recNo--) {
      t->SetRecNo(recNo);
      EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), step.Ids[recNo - 1]);
    }
    ASSERT_TRUE(t->Locate(QStringLiteral("Id"), Variant(3), {}));
    const auto at = std::find(step.Ids.begin(), step.Ids.end(), 3);
    EXPECT_EQ(t->GetRecNo(), static_cast<int>(at - step.Ids.begin()) + 1);
  }
}

// A number sort of a view that reads the records list makes the view's list from its result:
// the rows, their order (equal values in list order, Nulls first going up and last going down),
// the notifications and every way of reading the view are those of a view that kept a list all
// along, through changes while sorted, a filter on the sorted view, and the order cleared and
// set again.
TEST(MemTableViewList, NumberSortOfTheRecordsList) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  for (auto [id, price] : {std::pair{1, 30.0}, {2, 10.0}, {3, 30.0}, {5, 20.0}})
    t.Append(id, price);
  TMemoryRecordEh* noPrice = t.List->NewRecord();
  noPrice->SetDataValue(0, dvvValueEh, Variant(4));
  t.List->InsertRecord(3, noPrice);
  view.RefreshFilteredRecsList();
  ASSERT_FALSE(view.HasOwnList());
  TEvents events;
  view.OnViewDataEvent = [&events](TMemoryRecordEh*, int index, TRecordsListNotification a) {
    events.push_back({a, index});
  };
  const TViewStep steps[] = {
      {"sorted up", [&] { view.SetSortOrder(QStringLiteral("Price")); }, {4, 2, 5, 1, 3}, true,
       TEvents{{rlnListChangedEh, -1}}},
      {"appended", [&] { t.Append(6, 25); }, {4, 2, 5, 6, 1, 3}, true, TEvents{{rlnRecAddedEh, 3}}},
      {"changed", [&] { t.List->SetValue(t.IndexOfId(2), 1, Variant(35.0)); }, {4, 5, 6, 1, 3, 2}, true,
       std::nullopt},
      {"deleted", [&] { t.List->DeleteRecord(t.IndexOfId(1)); }, {4, 5, 6, 3, 2}, true,
       TEvents{{rlnRecDeletedEh, 3}}},
      {"order cleared", [&] { view.SetSortOrder(String()); }, {2, 3, 4, 5, 6}, false, std::nullopt},
      {"sorted down", [&] { view.SetSortOrder(QStringLiteral("Price DESC")); }, {2, 3, 6, 5, 4}, true,
       TEvents{{rlnListChangedEh, -1}}},
      {"filtered while sorted",
       [&] {
         view.OnRecordInFilter = [](TMemoryRecordEh* rec, int) {
           return !rec->Value(1).IsClear() && rec->Value(1).ToDouble() >= 25;
         };
         view.RefreshFilteredRecsList();
       },
       {2, 3, 6}, true, std::nullopt},
      {"filter cleared",
       [&] {
         view.OnRecordInFilter = nullptr;
         view.RefreshFilteredRecsList();
       },
       {2, 3, 6, 5, 4}, true, std::nullopt},
      {"sorted by another field", [&] { view.SetSortOrder(QStringLiteral("Id DESC")); }, {6, 5, 4, 3, 2}, true,
       TEvents{{rlnListChangedEh, -1}}},
      {"order cleared again", [&] { view.SetSortOrder(String()); }, {2, 3, 4, 5, 6}, false, std::nullopt},
      {"appended after", [&] { t.Append(7, 1); }, {2, 3, 4, 5, 6, 7}, false, TEvents{{rlnRecAddedEh, 5}}},
  };
  for (const TViewStep& step : steps) {
    SCOPED_TRACE(step.What);
    RunViewStep(view, step, events);
  }
  view.OnViewDataEvent = nullptr;
}

}  // namespace
