// The data grid's selection: selected records stay on their own records through inserts,
// deletes, moves, sorting and filtering of an in-memory table; the rules of the rectangle,
// column and whole-grid selections; the grid rectangles the clipboard reads.
#include "VAZideRuTestSupport.h"
#include "grid/base/LibConstsEh.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <functional>

namespace {

struct SelectionFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    // Gives the grid three data columns, so a record selection can be asked about column 0 and the
    // rectangle tests below can span columns 1 and 2.
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    // Counts each selection-changed notice; tests reset it to 0 just before the action whose
    // notices they count.
    Grid->OnSelectionChanged = [this](TObject*) { ++Changes; };
  }
  TBookmarkListEh* Rows() { return Grid->GetBookmarkList(); }
  TVAZideRuSelection* Sel() { return Grid->GetSelection(); }
  void GoToId(int id) { ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {})); }
  // Each Id becomes the current record first, because SetCurrentRowSelected marks whichever record
  // is current; an Id that Locate cannot find fails the assertion inside GoToId.
  void SelectIds(std::initializer_list<int> ids) {
    for (int id : ids) {
      GoToId(id);
      Rows()->SetCurrentRowSelected(true);
    }
  }
  /// The Ids of the selected records, read at each bookmark's view row (in list order).
  std::vector<int> SelectedIds() {
    std::vector<int> ids;
    for (int i = 0; i < Rows()->Count(); ++i) {
      // A bookmark is turned into its row in the current view, so after a sort or filter the Id
      // read is the one the record carries now, not the one it had when it was selected.
      int row = Grid->GetMemTable()->InstantReadIndexOfBookmark(Rows()->GetItem(i));
      Grid->InstantReadRecordEnter(row);
      // The guard pairs every InstantReadRecordEnter with a Leave, even when FieldByName or
      // GetAsInteger throws, so the grid never stays switched to the temporary record.
      auto leave = Finally([&] { Grid->InstantReadRecordLeave(); });
      ids.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    }
    return ids;
  }
  std::vector<int> SortedSelectedIds() {
    auto ids = SelectedIds();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Moves the current record to the Id as a side effect; callers that rely on the current record
  // must not call this between positioning and acting.
  TBookmark BookmarkOfId(int id) {
    GoToId(id);
    return Table->GetBookmark();
  }
  int Changes = 0;
};

// ---- selected records follow their records ----

struct TFollowCase {
  const char* Name;
  // Runs against the fixture after Ids 3, 5 and 7 were selected in a fresh 8-record table.
  std::function<void(SelectionFixture&)> Change;
  std::vector<int> Expected;  // selected Ids afterwards, ascending
};

TEST_F(SelectionFixture, SelectedRecordsStayOnTheirRecordsThroughTableChanges) {
  auto setId = [](SelectionFixture& f, int id) { f.Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(id); };
  const TFollowCase cases[] = {
      {"insert before the selection",
       [&](SelectionFixture& f) {
         // Inserting at Id 2 puts the new record ahead of every selected record, which shifts
         // their rows but must not shift their marks.
         f.GoToId(2);
         f.Table->Insert();
         setId(f, 99);
         f.Table->Post();
       },
       {3, 5, 7}},
      {"append", [&](SelectionFixture& f) { f.Table->Append(); setId(f, 99); f.Table->Post(); }, {3, 5, 7}},
      {"cancelled insert",
       [&](SelectionFixture& f) {
         // Insert followed by Cancel posts nothing, so the selection must come back exactly as it
         // was.
         f.GoToId(4);
         f.Table->Insert();
         f.Table->Cancel();
       },
       {3, 5, 7}},
      {"delete an unselected record before",
       [&](SelectionFixture& f) {
         f.GoToId(1);
         f.Table->Delete();
       },
       {3, 5, 7}},
      {"delete a selected record",
       [&](SelectionFixture& f) {
         // Only the deleted record leaves the list; 3 and 7 keep their marks.
         f.GoToId(5);
         f.Table->Delete();
       },
       {3, 7}},
      {"edit a selected record",
       [&](SelectionFixture& f) {
         f.GoToId(3);
         f.Table->Edit();
         f.Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
         f.Table->Post();
       },
       {3, 5, 7}},
      {"sort descending", [&](SelectionFixture& f) { f.Table->SetSortOrder(QStringLiteral("Id DESC")); }, {3, 5, 7}},
      {"filter",
       [&](SelectionFixture& f) {
         // Id 3 is filtered out, so the list holds only 5 and 7 while the filter is on.
         f.Table->SetFilter(QStringLiteral("Id > 4"));
         f.Table->SetFiltered(true);
       },
       {5, 7}},
      {"several changes while controls are disabled",
       [&](SelectionFixture& f) {
         // With controls disabled the grid hears about the three changes only when EnableControls
         // runs, so the list must still be right after a batch it did not see step by step.
         f.Table->DisableControls();
         auto enable = Finally([&] { f.Table->EnableControls(); });
         f.GoToId(1);
         f.Table->Delete();
         f.GoToId(7);
         f.Table->Delete();
         f.GoToId(4);
         f.Table->Insert();  // may reuse the freed record of Id 7
         setId(f, 99);
         // Expected {3, 5}: Ids 1 and 7 are gone, and the new record 99 does not inherit 7's mark
         // even if it reuses 7's storage.
         f.Table->Post();
       },
       {3, 5}},
      {"emptied and refilled",
       [&](SelectionFixture& f) {
         // After EmptyTable the refilled records are new records, so Ids 3, 5 and 7 come back
         // unselected.
         f.Table->EmptyTable();
         for (int id = 1; id <= 8; ++id) {
           f.Table->Append();
           setId(f, id);
           f.Table->Post();
         }
       },
       {}},
  };
  // Every case starts from its own fresh table and grid binding, so one case's changes never reach
  // the next.
  for (const TFollowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Attach(MakeGridTable(8));
    SelectIds({3, 5, 7});
    ASSERT_EQ(SortedSelectedIds(), (std::vector<int>{3, 5, 7}));
    ASSERT_EQ(Sel()->GetSelectionType(), gstRecordBookmarks);
    c.Change(*this);
    EXPECT_EQ(SortedSelectedIds(), c.Expected);
    // Adjacent bookmarks must compare strictly ascending; the list's binary-search Find depends on
    // this order.
    for (int i = 1; i < Rows()->Count(); ++i)
      EXPECT_LT(Table->CompareBookmarks(Rows()->GetItem(i - 1), Rows()->GetItem(i)), 0) << "bookmark order";
    for (int id : c.Expected) EXPECT_TRUE(Sel()->DataCellSelected(0, BookmarkOfId(id))) << "Id " << id;
    // Sort and filter are cleared so that every record left in the table can be located for the
    // check below.
    Table->SetFiltered(false);
    Table->SetSortOrder(String());
    // Locate can fail because a case may have deleted the Id, so only records still present are
    // checked.
    for (int id : {2, 4, 6, 8})
      if (Table->Locate(QStringLiteral("Id"), Variant(id), {}))
        EXPECT_FALSE(Sel()->DataCellSelected(0, Table->GetBookmark())) << "Id " << id << " was never selected";
    // Unbinds the grid before the next Attach replaces the table.
    Grid->SetDataSource(nullptr);
  }
}

// Under a descending sort the list is kept in CompareBookmarks order, which now puts Id 5 before
// Id 2.
TEST_F(SelectionFixture, BookmarksKeepTheDatasetOrderAfterASort) {
  Attach(MakeGridTable(6));
  SelectIds({2, 5});
  Table->SetSortOrder(QStringLiteral("Id DESC"));
  ASSERT_EQ(Rows()->Count(), 2);
  EXPECT_LT(Table->CompareBookmarks(Rows()->GetItem(0), Rows()->GetItem(1)), 0);
  // SelectedIds reads in list order, so {5, 2} shows the list was reordered to follow the sort.
  EXPECT_EQ(SelectedIds(), (std::vector<int>{5, 2}));
  int index = 0;
  EXPECT_TRUE(Rows()->Find(BookmarkOfId(2), index)) << "binary search still finds the records";
}

// Removing the last marked record must also drop the selection kind back to none and notify the
// owner.
TEST_F(SelectionFixture, DeletingTheOnlySelectedRecordEndsTheSelection) {
  Attach(MakeGridTable(4));
  SelectIds({2});
  Changes = 0;
  GoToId(2);
  Table->Delete();
  EXPECT_EQ(Rows()->Count(), 0);
  EXPECT_EQ(Sel()->GetSelectionType(), gstNon);
  EXPECT_GT(Changes, 0) << "the grid tells its owner that the selection changed";
  GoToId(3);
  // Id 3 takes over the deleted record's place in the view, yet it must not come out selected.
  EXPECT_FALSE(Sel()->DataCellSelected(0, Table->GetBookmark())) << "the next record did not inherit it";
}

// The bookmark is added behind the grid's back; the Resync and the delete that follow must not
// lose it or attach it to another record.
TEST_F(SelectionFixture, AListChangedFromOutsideIsNotedAtTheNextDataChange) {
  Attach(MakeGridTable(6));
  Rows()->AppendItem(BookmarkOfId(4));  // written directly, as a dataset's own record mover does
  Sel()->SetSelectionType(gstRecordBookmarks);
  Table->Resync({});
  GoToId(1);
  Table->Delete();
  EXPECT_EQ(SelectedIds(), (std::vector<int>{4}));
}

// SelectAll marks all five records and raises one notice rather than one per record.
TEST_F(SelectionFixture, SelectAllSelectsEveryRecordAndFollowsThem) {
  Attach(MakeGridTable(5));
  Changes = 0;
  Rows()->SelectAll();
  EXPECT_EQ(Rows()->Count(), 5);
  EXPECT_EQ(Changes, 1) << "one notice for the whole pass";
  Table->SetFilter(QStringLiteral("Id <> 3"));
  Table->SetFiltered(true);
  // Filtering Id 3 out leaves the other four marks on their own records.
  EXPECT_EQ(SortedSelectedIds(), (std::vector<int>{1, 2, 4, 5}));
}

// With no current record there is nothing to mark, and the list stays empty.
TEST_F(SelectionFixture, SelectingInAnEmptyTableDoesNothing) {
  Attach(MakeGridTable(0));
  Rows()->SetCurrentRowSelected(true);
  EXPECT_EQ(Rows()->Count(), 0);
}

// ---- the selection object's rules ----

TEST_F(SelectionFixture, CellSelectionOfEachKindAnswersColumnMinusOneAsTheRulesSay) {
  Attach(MakeGridTable(5));
  TBookmark b2 = BookmarkOfId(2);
  // Each case builds one kind of selection and says how DataCellSelected answers for Id 2 at
  // column 0, at column -1, and for Id 5 at column 0.
  struct TKindCase {
    const char* Name;
    std::function<void()> Make;
    TVAZideRuSelectionType Kind;
    bool AtColumn0, AtColumnMinus1, AtOtherRecord;
  };
  const TKindCase cases[] = {
      {"records", [&] { SelectIds({2}); }, gstRecordBookmarks, true, true, false},
      {"rectangle",
       [&] {
         Sel()->GetRect()->Select(0, BookmarkOfId(1), false);
         Sel()->GetRect()->Select(1, BookmarkOfId(3), true);
       },
       gstRectangle, true, false, false},
      {"columns", [&] { Sel()->GetColumns()->Select(Grid->GetColumns()->GetColumn(0), false); }, gstColumns, true,
       false, true},
      {"all", [&] { Sel()->SelectAll(); }, gstAll, true, true, true},
      {"none", [&] { Sel()->Clear(); }, gstNon, false, false, false},
  };
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clear first, so each case starts from no selection whatever the previous case left.
    Sel()->Clear();
    c.Make();
    EXPECT_EQ(Sel()->GetSelectionType(), c.Kind);
    EXPECT_EQ(Sel()->DataCellSelected(0, b2), c.AtColumn0);
    EXPECT_EQ(Sel()->DataCellSelected(-1, b2), c.AtColumnMinus1);
    EXPECT_EQ(Sel()->DataCellSelected(0, BookmarkOfId(5)), c.AtOtherRecord);
  }
}

// The anchor is (column 2, Id 5) and the Shift corner is (column 1, Id 3); the getters must report
// the corners normalised, left/top first.
TEST_F(SelectionFixture, RectangleCoversTheCellsBetweenItsCornersInEitherDirection) {
  Attach(MakeGridTable(6));
  Sel()->GetRect()->Select(2, BookmarkOfId(5), false);
  Sel()->GetRect()->Select(1, BookmarkOfId(3), true);
  EXPECT_EQ(Sel()->GetRect()->GetLeftCol(), 1);
  EXPECT_EQ(Sel()->GetRect()->GetRightCol(), 2);
  EXPECT_EQ(Sel()->GetRect()->GetTopRow(), BookmarkOfId(3));
  EXPECT_EQ(Sel()->GetRect()->GetBottomRow(), BookmarkOfId(5));
  // Only columns 1 to 2 of Ids 3 to 5 are inside, which is 6 of the 18 cells.
  for (int id = 1; id <= 6; ++id)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(Sel()->DataCellSelected(col, BookmarkOfId(id)), id >= 3 && id <= 5 && col >= 1)
          << "Id " << id << " column " << col;
  TGridRect r = Sel()->SelectionToGridRect();
  EXPECT_EQ(r.Left, Grid->DataToRawColumn(1));
  EXPECT_EQ(r.Right, Grid->DataToRawColumn(2));
  // Id 1 is the first view row, at Offset(); so Id 3 sits at Offset()+2 and Id 5 at Offset()+4.
  EXPECT_EQ(r.Top, Offset() + 2);
  EXPECT_EQ(r.Bottom, Offset() + 4);
}

// A press without Shift only sets the anchor, and a Shift press back on the anchor collapses the
// rectangle to nothing.
TEST_F(SelectionFixture, ShiftOnTheAnchorCellIsNoRectangle) {
  Attach(MakeGridTable(3));
  Sel()->GetRect()->Select(1, BookmarkOfId(2), false);
  EXPECT_EQ(Sel()->GetSelectionType(), gstNon);
  Sel()->GetRect()->Select(1, BookmarkOfId(3), true);
  EXPECT_EQ(Sel()->GetSelectionType(), gstRectangle);
  Sel()->GetRect()->Select(1, BookmarkOfId(2), true);
  EXPECT_EQ(Sel()->GetSelectionType(), gstNon);
}

// Once the data source is detached, the rectangle's cell test and all four corner getters raise
// EInvalidGridOperationEh.
TEST_F(SelectionFixture, RectangleWithoutAnOpenDatasetRaisesItsErrors) {
  Attach(MakeGridTable(3));
  TBookmark b = BookmarkOfId(1);
  Grid->SetDataSource(nullptr);
  try {
    Sel()->GetRect()->DataCellSelected(0, b);
    FAIL() << "no error";
  } catch (const EInvalidGridOperationEh& e) {
    EXPECT_EQ(e.GetMessage(), String::fromUtf8(kSSelectionRectCellSelectedEh));
  }
  // Each getter is wrapped in a lambda so that every one is shown to throw on its own.
  for (auto corner : std::initializer_list<std::function<void()>>{
           [&] { Sel()->GetRect()->GetTopRow(); }, [&] { Sel()->GetRect()->GetBottomRow(); },
           [&] { Sel()->GetRect()->GetLeftCol(); }, [&] { Sel()->GetRect()->GetRightCol(); }})
    EXPECT_THROW(corner(), EInvalidGridOperationEh);
}

// Marking a record replaces a rectangle selection instead of adding to it.
TEST_F(SelectionFixture, SelectingARecordEndsAnotherKindOfSelection) {
  Attach(MakeGridTable(4));
  Sel()->GetRect()->Select(0, BookmarkOfId(1), false);
  Sel()->GetRect()->Select(2, BookmarkOfId(2), true);
  ASSERT_EQ(Sel()->GetSelectionType(), gstRectangle);
  SelectIds({3});
  EXPECT_EQ(Sel()->GetSelectionType(), gstRecordBookmarks);
  // Id 1 was a corner of the old rectangle; once record mode starts it is no longer selected.
  EXPECT_FALSE(Sel()->DataCellSelected(0, BookmarkOfId(1)));
  EXPECT_TRUE(Sel()->DataCellSelected(0, BookmarkOfId(3)));
}

// SelectAll empties the record list before switching to whole-grid mode.
TEST_F(SelectionFixture, ClearAndSelectAllFollowTheirRules) {
  Attach(MakeGridTable(4));
  SelectIds({1, 2});
  Changes = 0;
  Sel()->SelectAll();
  EXPECT_EQ(Sel()->GetSelectionType(), gstAll);
  EXPECT_EQ(Rows()->Count(), 0) << "the record list was cleared first";
  EXPECT_GT(Changes, 0);
  TGridRect all = Sel()->SelectionToGridRect();
  // In whole-grid mode the rectangle reaches GetColCount and GetRowCount.
  EXPECT_EQ(all.Right, Grid->GetColCount());
  EXPECT_EQ(all.Bottom, Grid->GetRowCount());
  Sel()->Clear();
  EXPECT_EQ(Sel()->GetSelectionType(), gstNon);
  TGridRect none = Sel()->SelectionToGridRect();
  // With no selection, every side of the rectangle is -1.
  EXPECT_EQ(none.Left, -1);
  EXPECT_EQ(none.Bottom, -1);
}

// With 40 records and only 5 rows shown, the record rectangle spans every column and runs from the
// first to the last selected row that is visible.
TEST_F(SelectionFixture, RecordRectangleCoversOnlyVisibleSelectedRows) {
  Attach(MakeGridTable(40));
  FitRows(5);
  SelectIds({2, 4});
  Table->First();
  TGridRect r = Rows()->SelectionToGridRect();
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right, Grid->GetColCount() - 1);
  // Ids 2 and 4 are view rows 1 and 3 from the top, so the rectangle covers Offset()+1 to
  // Offset()+3, unselected Id 3 included.
  EXPECT_EQ(r.Top, Offset() + 1);
  EXPECT_EQ(r.Bottom, Offset() + 3);
  Rows()->Clear();
  // Id 30 is far below the five visible rows, so no visible row is selected and every side comes
  // back -1.
  SelectIds({30});
  Table->First();
  TGridRect none = Rows()->SelectionToGridRect();
  EXPECT_EQ(none.Left, -1);
  EXPECT_EQ(none.Top, -1);
  EXPECT_EQ(none.Right, -1);
  EXPECT_EQ(none.Bottom, -1);
}

// ---- columns ----

struct ColumnsFixture : SelectionFixture {
  void SetUp() override {
    SelectionFixture::SetUp();
    // The collection becomes Id, Name, Price, Flag, Id, so the indexes run 0 to 4 and the field Id
    // appears twice.
    Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Flag"));
    Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
    Attach(MakeGridTable(3));
  }
  TColumnEh* Col(int i) { return Grid->GetColumns()->GetColumn(i); }
  // Returns the selected columns' collection indexes in the order the selection lists them.
  std::vector<int> Listed() {
    std::vector<int> out;
    for (int i = 0; i < Sel()->GetColumns()->Count(); ++i) out.push_back(Sel()->GetColumns()->GetColumn(i)->GetIndex());
    return out;
  }
};

TEST_F(ColumnsFixture, CtrlClickOnTheOnlySelectedColumnLeavesNoSelection) {
  // Ctrl-clicking the same column twice selects it and then empties the selection.
  Sel()->GetColumns()->InvertSelect(Col(2));
  EXPECT_EQ(Sel()->GetSelectionType(), gstColumns);
  Sel()->GetColumns()->InvertSelect(Col(2));
  EXPECT_EQ(Sel()->GetSelectionType(), gstNon);
  EXPECT_EQ(Sel()->GetColumns()->Count(), 0);
}

TEST_F(ColumnsFixture, ColumnsStayInCollectionOrder) {
  Sel()->GetColumns()->Select(Col(3), false);
  // Passing true keeps column 3 selected while adding 0, so the list is {0, 3} before the Ctrl
  // click adds 2.
  Sel()->GetColumns()->Select(Col(0), true);
  Sel()->GetColumns()->InvertSelect(Col(2));
  EXPECT_EQ(Listed(), (std::vector<int>{0, 2, 3}));
  TGridRect r = Sel()->SelectionToGridRect();
  EXPECT_EQ(r.Left, Grid->DataToRawColumn(0));
  EXPECT_EQ(r.Right, Grid->DataToRawColumn(3));
  EXPECT_EQ(r.Bottom, Grid->GetRowCount());
}

TEST_F(ColumnsFixture, ShiftExtensionGivesTheAnchorsStateAndUndoesExactlyItsOwnChanges) {
  // A hidden column (3) lies inside the Shift ranges below and must never be selected.
  Col(3)->SetVisible(false);
  struct TStep {
    enum { Click, Ctrl, Shift } How;
    int Col;
    std::vector<int> Expected;
  };
  const TStep steps[] = {
      {TStep::Ctrl, 1, {1}},            // anchor 1, selected
      {TStep::Shift, 4, {1, 2, 4}},     // hidden column 3 is never added
      {TStep::Shift, 2, {1, 2}},        // pulled back: 4 restored, the target keeps its state
      {TStep::Shift, 0, {0, 1}},        // across the anchor: the right side undone, the left applied
      {TStep::Shift, 1, {1}},           // back onto the anchor: the anchor alone
  };
  // Applies each step as the grid's mouse handler would (click, Ctrl-click or Shift-click) and
  // checks the list after it.
  for (const TStep& s : steps) {
    switch (s.How) {
      case TStep::Click: Sel()->GetColumns()->Select(Col(s.Col), false); break;
      case TStep::Ctrl: Sel()->GetColumns()->InvertSelect(Col(s.Col)); break;
      case TStep::Shift: Sel()->GetColumns()->SelectShift(Col(s.Col)); break;
    }
    EXPECT_EQ(Listed(), s.Expected) << "after column " << s.Col;
  }
  EXPECT_EQ(Sel()->GetSelectionType(), gstColumns);
}

TEST_F(ColumnsFixture, ShiftFromAnUnselectedAnchorDeselects) {
  Sel()->GetColumns()->Select(Col(0), false);
  Sel()->GetColumns()->SelectShift(Col(2));
  ASSERT_EQ(Listed(), (std::vector<int>{0, 1, 2}));
  // After this step the list is {0, 2} and the anchor, column 1, is unselected.
  Sel()->GetColumns()->InvertSelect(Col(1));  // anchor 1, now unselected
  // Shift from an unselected anchor deselects the range 1 to 2, leaving {0}.
  Sel()->GetColumns()->SelectShift(Col(2));
  EXPECT_EQ(Listed(), (std::vector<int>{0}));
  Sel()->GetColumns()->SelectShift(Col(1));
  EXPECT_EQ(Listed(), (std::vector<int>{0, 2})) << "pulling back restores exactly what the extension took";
}

TEST_F(ColumnsFixture, RefreshDropsColumnsThatLeftTheGrid) {
  Sel()->GetColumns()->Select(Col(1), false);
  Sel()->GetColumns()->Select(Col(4), true);
  TColumnEh* gone = Col(1);
  // Deleting a column shifts the later ones down: the old index 4 becomes 3, and Refresh must drop
  // the deleted entry.
  delete gone;
  Sel()->GetColumns()->Refresh();
  ASSERT_EQ(Sel()->GetColumns()->Count(), 1);
  EXPECT_EQ(Sel()->GetColumns()->GetColumn(0), Col(3));
}

}  // namespace
