// The sorted bookmark list: binary search with its one-entry cache, selection of the current
// row, clearing, and the custom sort that must end for any input.
#include "StreamingTestSupport.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Bookmarks are one-byte keys ordered by value; the "current row" is set by the test.
class TTestBMList : public TBMListEh {
public:
  // Orders bookmarks by TBookmark's own == and <, so one-byte keys sort by their byte.
  int Compare(const TBookmark& a, const TBookmark& b) override {
    return a == b ? 0 : (a < b ? -1 : 1);
  }
  // Counts repaint requests so that tests can check when the list asks for one.
  int Invalidates = 0;
  void Invalidate() override { ++Invalidates; }
};

// A one-byte bookmark holding c.
TBookmark Bm(char c) { return TBookmark(1, c); }

// Inserting each key at the index Find reports keeps the list sorted. For a missing key, Find
// gives its insertion place: 'c' falls between b (0) and d (1), so 1, and 'g' after f gives 3, the
// count.
TEST(BookmarkList, FindOnEmptyListAndInsertionPlace) {
  TTestBMList l;
  int i = -1;
  EXPECT_FALSE(l.Find(Bm('m'), i));
  EXPECT_EQ(i, 0);
  for (char c : {'b', 'd', 'f'}) {
    l.Find(Bm(c), i);
    l.InsertItem(i, Bm(c));
  }
  struct TCase {
    char Key;
    bool Found;
    int Index;
  } cases[] = {{'a', false, 0}, {'b', true, 0}, {'c', false, 1}, {'d', true, 1}, {'f', true, 2}, {'g', false, 3}};
  for (const TCase& c : cases) {
    EXPECT_EQ(l.Find(Bm(c.Key), i), c.Found) << c.Key;
    EXPECT_EQ(i, c.Index) << c.Key;
  }
  EXPECT_EQ(l.IndexOf(Bm('c')), -1);
  EXPECT_EQ(l.IndexOf(Bm('f')), 2);
}

// The second Find of the same key costs no compares. After DeleteItem(0) the list is b, c, d, so c
// must be found again at 1 rather than answered from the cache.
TEST(BookmarkList, RepeatedFindUsesTheCacheUntilTheListChanges) {
  TTestBMList l;
  for (char c : {'a', 'b', 'c', 'd'}) l.AppendItem(Bm(c));
  int i;
  l.Find(Bm('c'), i);
  int calls = l.CompareCalls();
  EXPECT_TRUE(l.Find(Bm('c'), i));
  EXPECT_EQ(l.CompareCalls(), calls);
  l.DeleteItem(0);
  EXPECT_TRUE(l.Find(Bm('c'), i));
  EXPECT_EQ(i, 1);
  EXPECT_GT(l.CompareCalls(), calls);
}

// With no active dataset, asking for the current row raises the closed-dataset error.
TEST(BookmarkList, CurrentRowNeedsAnActiveLink) {
  TTestBMList l;
  try {
    l.CurrentRow();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), String("Cannot perform this operation on a closed dataset"));
  }
}

// Clearing an empty list asks for no repaint; clearing one entry asks for exactly one.
TEST(BookmarkList, ClearRepaintsOnlyWhenSomethingWasSelected) {
  TTestBMList l;
  l.Clear();
  EXPECT_EQ(l.Invalidates, 0);
  l.AppendItem(Bm('x'));
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Invalidates, 1);
}

// Three inputs per size: random keys, all keys equal, and keys in descending order. The fixed seed
// makes each run repeat. The compare counter turns a sort that never ends into a failure after
// 100000 calls.
TEST(BookmarkList, CustomSortEndsAndOrders) {
  std::mt19937 rng(7);
  for (int n : {2, 3, 7, 50, 200}) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      TTestBMList l;
      for (int k = 0; k < n; ++k) {
        char c = pattern == 0 ? char(rng() % 256) : pattern == 1 ? 'q' : char(n - k);  // random, equal, reversed
        l.AppendItem(Bm(c));
      }
      int compares = 0;
      l.CustomSort(nullptr, [&](TBMListEh* list, TDataSet*, int a, int b) {
        ++compares;
        EXPECT_LT(compares, 100000) << "the sort does not end";
        const TBookmark &x = list->GetItem(a), &y = list->GetItem(b);
        return x == y ? 0 : (x < y ? -1 : 1);
      });
      // The order must be non-decreasing and no entry may be lost.
      for (int k = 1; k < l.Count(); ++k) EXPECT_LE(l.GetItem(k - 1), l.GetItem(k)) << n << "/" << pattern;
      EXPECT_EQ(l.Count(), n);
    }
  }
}

}  // namespace

namespace {

TEST(SpecialRow, CellsTextParsing) {
  struct TCase {
    const char* Text;
    std::vector<const char*> Cells;
  } cases[] = {
      {"a;b", {"a", "b"}},
      {"a; b", {"a", " b"}},            // the second cell keeps its leading blank
      {"\"x;y\";z", {"x;y", "z"}},      // a quoted cell may hold the separator
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"  lead", {"lead"}},             // leading blanks and controls are skipped
  };
  // Each case parses into a fresh row so that cells from an earlier case cannot remain.
  for (const TCase& c : cases) {
    TSpecRowEh row;
    row.SetCellsText(String::fromUtf8(c.Text));
    ASSERT_EQ(row.CellCount(), int(c.Cells.size())) << c.Text;
    for (size_t i = 0; i < c.Cells.size(); ++i) EXPECT_EQ(row.GetCellText(int(i)), String::fromUtf8(c.Cells[i]));
  }
  TSpecRowEh two;
  two.SetCellsText("a;b");
  // An index past the last cell gives an empty string rather than an error.
  EXPECT_EQ(two.GetCellText(5), String());
}

// Setting the same value twice raises OnChanged once. SetVisible raises a second change. Inside
// BeginUpdate, the changes are held and come out as a single notification at EndUpdate (2, then
// 3). LocateKey only finds the key while the row is visible.
TEST(SpecialRow, ValueAndNotifications) {
  TSpecRowEh row;
  int changes = 0;
  row.OnChanged = [&](TObject*) { ++changes; };
  EXPECT_TRUE(VarIsNull(row.GetValue()));
  row.SetValue(Variant(5));
  row.SetValue(Variant(5));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(row.LocateKey(Variant(5)));  // not visible
  row.SetVisible(true);
  EXPECT_TRUE(row.LocateKey(Variant(5)));
  row.BeginUpdate();
  row.SetCellsText("x");
  row.SetShortCut(0);
  EXPECT_EQ(changes, 2);
  row.EndUpdate();
  EXPECT_EQ(changes, 3);
  TSpecRowEh copy;
  copy.Assign(&row);
  EXPECT_EQ(copy.GetCellsText(), String("x"));
  EXPECT_TRUE(copy.GetVisible());
  EXPECT_TRUE(copy.IsColorAssigned());
}

// The defaults written for an untouched row show what is always stored. The round trip then covers
// a quoted cell holding the separator, non-Latin text, and every property set away from its
// default.
TEST(SpecRow, StoredRulesAndRoundTrip) {
  RegisterToolCtrlsEhClasses();
  TSpecRowEh plain;
  const QByteArray defaults = WritePropsOf(&plain);
  // Always written: the shortcut and the two switches; the colour, font and value only once set.
  for (const char* name : {"ShortCut", "ShowIfNotInKeyList", "Visible"}) EXPECT_TRUE(defaults.contains(name)) << name;
  for (const char* name : {"Color", "Font", "Value"}) EXPECT_FALSE(defaults.contains(name)) << name;

  TSpecRowEh row;
  row.SetCellsText(QStringLiteral("\"x;y\";(нет)"));
  row.SetColor(clYellow);
  row.GetFont()->SetSize(12);
  row.SetValue(Variant(5));
  row.SetShortCut(0);
  row.SetShowIfNotInKeyList(false);
  row.SetVisible(true);
  TSpecRowEh copy;
  ReadPropsInto(WritePropsOf(&row), &copy);
  ASSERT_EQ(copy.CellCount(), 2);
  EXPECT_EQ(copy.GetCellText(0), QStringLiteral("x;y"));
  EXPECT_EQ(copy.GetCellText(1), QStringLiteral("(нет)"));
  EXPECT_TRUE(copy.IsColorAssigned());
  EXPECT_EQ(copy.GetColor(), clYellow);
  EXPECT_TRUE(copy.IsFontAssigned());
  EXPECT_EQ(copy.GetFont()->GetSize(), 12);
  EXPECT_TRUE(VarEquals(copy.GetValue(), Variant(5)));
  EXPECT_EQ(copy.GetShortCut(), 0);
  EXPECT_FALSE(copy.GetShowIfNotInKeyList());
  EXPECT_TRUE(copy.GetVisible());
  EXPECT_TRUE(copy.LocateKey(Variant(5)));
}

// ---- over a dataset ----

/// A selection over a real dataset, counting its repaints and state updates.
class TDataSetBMList : public TBMListEh {
public:
  // Counts repaints and state updates so that tests can see when the list reports a change.
  explicit TDataSetBMList(TDataSet* dataSet) : FDs(dataSet) {}
  TDataSet* GetDataSet() override { return FDs; }
  void Invalidate() override { ++Invalidates; }
  void UpdateState() override { ++Updates; }
  int Invalidates = 0, Updates = 0;

private:
  TDataSet* FDs;
};

// A memory table with Id 1..rows, appended in order.
std::unique_ptr<TMemTableEh> IdTable(int rows) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->CreateDataSet();
  for (int id = 1; id <= rows; ++id) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(id));
    t->Post();
  }
  return t;
}

// A linear scan. On a miss, FAIL() returns from this helper only, so the calling test goes on.
void GoToId(TDataSet* t, int id) {
  for (t->First(); !t->Eof(); t->Next())
    if (t->FieldByName(QStringLiteral("Id"))->GetAsInteger() == id) return;
  FAIL() << "no record " << id;
}

int CurrentId(TDataSet* t) { return t->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }

std::vector<int> IdsOf(TDataSet* t) {
  std::vector<int> out;
  for (t->First(); !t->Eof(); t->Next()) out.push_back(CurrentId(t));
  return out;
}

/// The ids of the listed bookmarks, in list order.
std::vector<int> SelectedIds(TBMListEh& l, TDataSet* t) {
  std::vector<int> out;
  for (int i = 0; i < l.Count(); ++i) {
    t->GotoBookmark(l.GetItem(i));
    out.push_back(CurrentId(t));
  }
  return out;
}

void Select(TBMListEh& l, TDataSet* t, std::initializer_list<int> ids) {
  for (int id : ids) {
    GoToId(t, id);
    l.SetCurrentRowSelected(true);
  }
}

// Selecting 4, 2, 4 leaves 2 and 4 in dataset order, with 4 listed once. SelectAll must return to
// record 3 afterwards.
TEST(BookmarkListOverDataSet, SelectingTwiceKeepsOneEntryAndSelectAllKeepsThePlace) {
  auto t = IdTable(5);
  TDataSetBMList l(t.get());
  l.LinkActive(true);
  Select(l, t.get(), {4, 2, 4});
  EXPECT_EQ(SelectedIds(l, t.get()), (std::vector<int>{2, 4}));  // dataset order, 4 once
  GoToId(t.get(), 3);
  EXPECT_FALSE(l.GetCurrentRowSelected());
  l.SetCurrentRowSelected(false);  // not selected: nothing changes
  EXPECT_EQ(l.Count(), 2);
  l.SelectAll();
  EXPECT_EQ(CurrentId(t.get()), 3);
  EXPECT_EQ(SelectedIds(l, t.get()), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Refresh returns true and repaints only when it drops entries whose records are gone. A second
// Refresh finds nothing to drop.
TEST(BookmarkListOverDataSet, RefreshDropsExactlyTheVanishedRecords) {
  auto t = IdTable(5);
  TDataSetBMList l(t.get());
  l.LinkActive(true);
  Select(l, t.get(), {2, 4, 5});
  GoToId(t.get(), 4);
  t->Delete();  // by other means than the list
  const int repaints = l.Invalidates;
  EXPECT_TRUE(l.Refresh());
  EXPECT_EQ(SelectedIds(l, t.get()), (std::vector<int>{2, 5}));
  EXPECT_GT(l.Invalidates, repaints);
  EXPECT_FALSE(l.Refresh());
  EXPECT_EQ(l.Count(), 2);
}

// The selected records are deleted from the table, the list is emptied, and UpdateState is called.
TEST(BookmarkListOverDataSet, DeleteRemovesTheSelectedRecords) {
  auto t = IdTable(5);
  TDataSetBMList l(t.get());
  l.LinkActive(true);
  Select(l, t.get(), {1, 3, 5});
  const int updates = l.Updates;
  l.Delete();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_GT(l.Updates, updates);
  EXPECT_EQ(IdsOf(t.get()), (std::vector<int>{2, 4}));
}

// A closed dataset and a missing one both raise the closed-dataset error. The unary + turns the
// capture-free lambdas into function pointers so they fit one list.
TEST(BookmarkListOverDataSet, ClosedOrMissingDataSetIsAnErrorNotACrash) {
  auto t = IdTable(2);
  t->Close();
  TDataSetBMList closed(t.get());
  TDataSetBMList none(nullptr);
  for (TBMListEh* l : {static_cast<TBMListEh*>(&closed), static_cast<TBMListEh*>(&none)}) {
    for (auto op : {+[](TBMListEh* l) { l->Delete(); }, +[](TBMListEh* l) { l->Refresh(); }}) {
      try {
        op(l);
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), String("Cannot perform this operation on a closed dataset"));
      }
    }
  }
}

}  // namespace
