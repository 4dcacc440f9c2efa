// Keys that select and keys of the row panel: Shift with the arrows, pages and Home/End marks
// records or stretches a rectangle as far as the allowed selections permit, Ctrl+A selects the
// whole grid, a panel moved cell to cell follows the cells' places, Ctrl+' copies the previous
// record's value, and Ctrl+Down opens the row detail panel. None of these keys adds or removes
// a record of the program's one-record grids.
#include "VAZideRuTestSupport.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Adds helpers over GridFixture: Titled builds and attaches a grid, Press sends one key and lets
// the queued events run, and Id and Marked read back the current record and the marked records.
struct SelectionKeysFixture : GridFixture {
  // The options are the defaults plus extra; each name in fields becomes one column bound to that
  // field, and then a table of rows records is attached and the grid takes focus.
  void Titled(int rows, TDBGridOptions extra, std::initializer_list<const char*> fields = {"Id", "Name", "Price"}) {
    Grid->SetOptions(kDefaultDBGridOptions + extra);
    for (const char* name : fields) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(rows));
    Grid->SetFocus();
    // Runs the pending events, so focus and layout changes have taken effect before the first key
    // arrives.
    QApplication::processEvents();
  }
  // Sends the key straight to the grid's KeyDown and then processes what it queued, so each check
  // sees the grid after all of the key's effects.
  void Press(WORD key, TShiftState shift = TShiftState()) {
    Grid->KeyDown(key, shift);
    QApplication::processEvents();
  }
  // The Id of the record the table cursor stands on, which is how every test reads where a key
  // moved to.
  int Id() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  /// Ids of the marked records, in order.
  std::vector<int> Marked() {
    std::vector<int> ids;
    // Saves the cursor so that walking the bookmarks leaves the current record as it was; without
    // the return below, an Id() check after Marked() would see the last marked record instead.
    const TBookmark here = Table->GetBookmark();
    TBookmarkListEh* list = Grid->GetBookmarkList();
    // An empty bookmark list gives an empty vector, which is what the steps that expect no marks
    // compare against.
    for (int i = 0; i < list->Count(); i++) {
      Table->GotoBookmark(list->GetItem(i));
      ids.push_back(Id());
    }
    Table->GotoBookmark(here);
    // Sorted so the expected vectors can be written in ascending order, whatever order the list
    // holds its bookmarks in.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

// One key of a scripted sequence: the key and its modifiers, then the sorted Ids expected to be
// marked and the Id expected to be current afterwards; Name labels failures.
struct TMarkStep {
  const char* Name;
  WORD Key;
  TShiftState Shift;
  std::vector<int> Marked;
  int Id;
};

}  // namespace

TEST_F(SelectionKeysFixture, ShiftWithRowKeysMarksRecordsAndGoingBackUnmarks) {
  // Eight records with whole-row selection and multiple marks; the first step's expected marks {1,
  // 2} show that record 1 is current at the start.
  Titled(8, {dgMultiSelect, dgRowSelect});
  // The step table needs a page of four records: Shift+PgDn from Id 2 reaches Id 6.
  FitRows(4);
  const TShiftState shift{ssShift};
  // Each step starts from the state the previous one left. The anchor stays on record 1 through
  // the Shift steps, so Shift+Up from 3 to 2 unmarks 3. After the plain Down to 7, Shift+Ctrl+Home
  // marks from 7 up to 1, which is seven records.
  const TMarkStep steps[] = {
      {"Shift+Down marks the row left and the row reached", VK_DOWN, shift, {1, 2}, 2},
      {"and the next", VK_DOWN, shift, {1, 2, 3}, 3},
      {"Shift+Up back towards the anchor unmarks the row left", VK_UP, shift, {1, 2}, 2},
      {"Shift+PgDn marks a page", VK_NEXT, shift, {1, 2, 3, 4, 5, 6}, 6},
      {"a plain Down clears the selection", VK_DOWN, {}, {}, 7},
      {"Shift+Ctrl+Home marks up to the first record", VK_HOME, TShiftState{ssShift, ssCtrl}, {1, 2, 3, 4, 5, 6, 7}, 1},
  };
  for (const TMarkStep& s : steps) {
    SCOPED_TRACE(s.Name);
    // Marks and cursor are checked after every key, so SCOPED_TRACE names the key whose step
    // failed.
    Press(s.Key, s.Shift);
    EXPECT_EQ(Marked(), s.Marked);
    EXPECT_EQ(Id(), s.Id);
  }
  // No key in the sequence appended or removed a record.
  EXPECT_EQ(Table->GetRecordCount(), 8);
}

TEST_F(SelectionKeysFixture, RecordMarkingNeedsMultiSelectAndTheKindAllowed) {
  struct TCase {
    const char* Name;
    TDBGridOptions Extra;
    TVAZideRuAllowedSelections Allowed;
    std::vector<int> Marked;
  };
  // Only the last case has both dgMultiSelect and gstRecordBookmarks. The first case lacks the
  // option and the second allows only rectangles and the whole grid, so both expect no marks, yet
  // all three end on Id 3.
  const TCase cases[] = {
      {"without dgMultiSelect Shift only moves", {dgRowSelect}, {gstRecordBookmarks}, {}},
      {"records not allowed", {dgMultiSelect, dgRowSelect}, {gstRectangle, gstAll}, {}},
      {"row select marks records", {dgMultiSelect, dgRowSelect}, {gstRecordBookmarks}, {1, 2, 3}},
  };
  // The grid is built once; each case then sets its own options and allowed kinds on the same
  // grid.
  Titled(4, {});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetOptions(kDefaultDBGridOptions + c.Extra);
    Grid->SetAllowedSelections(c.Allowed);
    // Back to record 1, so two Shift+Down presses end on Id 3 in every case.
    Table->First();
    Press(VK_DOWN, TShiftState{ssShift});
    Press(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(Marked(), c.Marked);
    EXPECT_EQ(Id(), 3);
  }
}

TEST_F(SelectionKeysFixture, ShiftArrowsStretchARectangleOfCells) {
  // Five records with multiple selection; only rectangles are allowed, so Shift with the arrows
  // builds a cell rectangle instead of marking records.
  Titled(5, {dgMultiSelect});
  Grid->SetAllowedSelections({gstRectangle});
  // Shift+Right from column 0 starts the rectangle over columns 0 to 1.
  Press(VK_RIGHT, TShiftState{ssShift});
  TVAZideRuSelection* sel = Grid->GetSelection();
  ASSERT_EQ(sel->GetSelectionType(), gstRectangle);
  // Two Shift+Down presses from record 1 stretch the rectangle down to record 3 and keep its
  // columns.
  Press(VK_DOWN, TShiftState{ssShift});
  Press(VK_DOWN, TShiftState{ssShift});
  TVAZideRuSelectionRect* rect = sel->GetRect();
  EXPECT_EQ(rect->GetLeftCol(), 0);
  EXPECT_EQ(rect->GetRightCol(), 1);
  // The rectangle's rows are bookmarks. The test takes the third record's bookmark, steps to the
  // first to take its bookmark, and goes back so the cursor sits on record 3 again.
  const TBookmark third = Table->GetBookmark();
  Table->First();
  const TBookmark first = Table->GetBookmark();
  Table->GotoBookmark(third);
  EXPECT_EQ(rect->GetTopRow(), first);
  EXPECT_EQ(rect->GetBottomRow(), third);
  // Column 1 lies inside the 0 to 1 span on the bottom row; column 2 lies outside it.
  EXPECT_TRUE(sel->DataCellSelected(1, third));
  EXPECT_FALSE(sel->DataCellSelected(2, third));
  EXPECT_TRUE(Marked().empty()) << "no record is marked by a rectangle";

  Press(VK_END, TShiftState{ssShift});  // several columns: to the last one, selecting
  EXPECT_EQ(rect->GetRightCol(), 2);
  Press(VK_LEFT);  // a plain arrow clears it
  EXPECT_EQ(sel->GetSelectionType(), gstNon);
}

TEST_F(SelectionKeysFixture, CtrlASelectsAllOnlyWhereTheGridOffersIt) {
  struct TCase {
    const char* Name;
    TVAZideRuEditActions Actions;
    TVAZideRuAllowedSelections Allowed;
    TVAZideRuSelectionType Kind;
  };
  // Ctrl+A gives gstAll only when geaSelectAllEh is among the edit actions and gstAll is allowed;
  // missing either one leaves no selection.
  const TCase cases[] = {
      {"offered and allowed", {geaSelectAllEh}, {gstAll}, gstAll},
      {"not among the edit actions", {geaCopyEh}, {gstAll}, gstNon},
      {"whole-grid selection not allowed", {geaSelectAllEh}, {gstRecordBookmarks}, gstNon},
  };
  Titled(3, {dgMultiSelect});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared first, so a gstAll left by an earlier case cannot make a later gstNon check fail.
    Grid->GetSelection()->Clear();
    Grid->SetEditActions(c.Actions);
    Grid->SetAllowedSelections(c.Allowed);
    Press('A', TShiftState{ssCtrl});
    EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), c.Kind);
  }
  // Forbidding the kind in use clears it.
  Grid->SetEditActions({geaSelectAllEh});
  Grid->SetAllowedSelections({gstAll});
  Press('A', TShiftState{ssCtrl});
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstAll);
  // Allowing only rectangles while a whole-grid selection is active drops it to gstNon at once,
  // with no key pressed.
  Grid->SetAllowedSelections({gstRectangle});
  EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), gstNon);
}

TEST_F(SelectionKeysFixture, PreviousRecordValueIsCopiedIntoTheCurrentCell) {
  Titled(3, {});
  // Column 1 is Name, the field whose value the copy key takes from the previous record.
  Grid->SetSelectedIndex(1);
  const WORD quote = 0xDE;
  // Pressed on record 1, which has no previous record to copy from.
  Press(quote, TShiftState{ssCtrl});
  EXPECT_EQ(Table->GetState(), dsBrowse) << "the first record has no previous one";
  // Two Down presses reach record 3, whose previous record 2 holds the Name r2.
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(quote, TShiftState{ssCtrl});
  // The copy puts the table into edit state and shows the in-place editor; the cursor stays on
  // record 3, as the Id check shows.
  EXPECT_EQ(Table->GetState(), dsEdit);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r2"));
  EXPECT_EQ(Id(), 3);
  EXPECT_TRUE(Grid->InplaceEditorVisible());
  // Posting and then stepping back to record 2 shows that its own Name is still r2 and that no
  // record was added.
  Table->Post();
  Table->Prior();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r2"));
  EXPECT_EQ(Table->GetRecordCount(), 3);
}

TEST_F(SelectionKeysFixture, CtrlDownOpensTheDetailPanelAndFocusesItsControl) {
  Titled(3, {});
  // The TEdit is owned by Form and placed on the detail panel's control; the checks below expect
  // it to take focus when the panel opens.
  auto* edit = new TEdit(Form);
  edit->SetParent(Grid->GetRowDetailPanelControl());
  Grid->GetRowDetailPanel()->SetActive(true);
  bool allowed = false;
  // The handler answers for each row from allowed, so the test can switch the answer between the
  // two presses.
  Grid->OnCheckRowHaveDetailPanel = [&](TCustomVAZideRu*, bool& has) { has = allowed; };
  // With allowed false, record 1 has no panel.
  Press(VK_DOWN, TShiftState{ssCtrl});
  EXPECT_FALSE(Grid->GetRowDetailPanel()->GetVisible()) << "a record without a panel keeps it closed";
  EXPECT_EQ(Id(), 1) << "and Ctrl+Down does not move instead";
  allowed = true;
  Press(VK_DOWN, TShiftState{ssCtrl});
  EXPECT_TRUE(Grid->GetRowDetailPanel()->GetVisible());
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(Id(), 1);
}

// ---- the row panel moved cell to cell ----

namespace {

// One cell-to-cell key, with the field of the column expected to be current after it and the Id of
// the record expected to be current.
struct TPanelStep {
  const char* Name;
  WORD Key;
  const char* Column;
  int Id;
};

}  // namespace

TEST_F(SelectionKeysFixture, CellToCellKeysFollowThePanelLayout) {
  // Line 0: Id | Name; line 1: Price | Flag.
  Grid->SetOptions(kDefaultDBGridOptions - TDBGridOptions{dgTitles, dgIndicator});
  const struct {
    const char* Field;
    int Line;
  } layout[] = {{"Id", 0}, {"Name", 0}, {"Price", 1}, {"Flag", 1}};
  for (const auto& l : layout) {
    TColumnEh* c = Grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(l.Field));
    c->SetInRowLinePos(l.Line);
    // The widths are equal. The steps expect Name to sit over Flag and Id over Price, so Down and
    // Up keep the cell's place on the line.
    c->SetWidth(60);
  }
  Grid->GetRowPanel()->SetActive(true);
  // Cell to cell makes the arrows move between the panel's cells rather than from row to row.
  Grid->GetRowPanel()->SetNavKeysNavigationType(rpntCellToCellEh);
  Attach(MakeGridTable(2));
  Grid->SetFocus();
  QApplication::processEvents();
  // The horizontal place is kept across records: Down from Flag goes to Name on record 2, and Up
  // from there returns to Flag on record 1. The last steps check that Down on the last record's
  // bottom line stays where it is.
  const TPanelStep steps[] = {
      {"Up on the first record's top line stays", VK_UP, "Id", 1},
      {"Right to the neighbour on the line", VK_RIGHT, "Name", 1},
      {"Right at the line's end stays", VK_RIGHT, "Name", 1},
      {"Down to the cell below", VK_DOWN, "Flag", 1},
      {"Down from the bottom line to the next record's top cell", VK_DOWN, "Name", 2},
      {"Up from the top line to the previous record's bottom cell", VK_UP, "Flag", 1},
      {"Left on the lower line", VK_LEFT, "Price", 1},
      {"Up to the cell above", VK_UP, "Id", 1},
      {"Down twice to the last record", VK_DOWN, "Price", 1},
      {"", VK_DOWN, "Id", 2},
      {"Down on the last record's bottom line stays", VK_DOWN, "Price", 2},
      {"", VK_DOWN, "Price", 2},
  };
  // Only updates are allowed, so a Down on the last record's bottom line cannot append a record.
  Grid->SetAllowedOperations({alopUpdateEh});
  for (const TPanelStep& s : steps) {
    SCOPED_TRACE(s.Name);
    Press(s.Key);
    // ASSERT stops the loop on a null column, so GetFieldName is never called through null.
    ASSERT_NE(Grid->GetCurrentColumn(), nullptr);
    EXPECT_EQ(Grid->GetCurrentColumn()->GetFieldName(), QString::fromLatin1(s.Column));
    EXPECT_EQ(Id(), s.Id);
  }
  EXPECT_EQ(Table->GetRecordCount(), 2);
  // Moving between cells and records left no edit or insert open.
  EXPECT_EQ(Table->GetState(), dsBrowse);
}

TEST_F(SelectionKeysFixture, SelectingKeysNeverAddOrRemoveARecordOfAOneRecordGrid) {
  // The program's row-panel grids over one record, with only updates allowed.
  Grid->SetOptions({dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit,
                    dgMultiSelect});
  for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
  Grid->GetRowPanel()->SetActive(true);
  // Updates only, with geaSelectAllEh offered so that Ctrl+A is handled as well.
  Grid->SetAllowedOperations({alopUpdateEh});
  Grid->SetEditActions({geaSelectAllEh});
  Attach(MakeGridTable(1));
  const struct {
    WORD Key;
    TShiftState Shift;
  } keys[] = {{VK_DOWN, {ssShift}}, {VK_NEXT, {ssShift}},         {VK_END, {ssShift, ssCtrl}},
              {VK_DOWN, {ssCtrl}},  {'A', {ssCtrl}},              {0xDE, {ssCtrl}},
              {VK_UP, {ssShift}},   {VK_PRIOR, {ssShift, ssCtrl}}, {VK_RIGHT, {ssShift}}};
  // Every key runs under both navigation types, and the record is not reset between the two
  // passes.
  for (TRowPanelNavigationTypeEh nav : {rpntRowToRowEh, rpntCellToCellEh}) {
    Grid->GetRowPanel()->SetNavKeysNavigationType(nav);
    for (const auto& k : keys) {
      SCOPED_TRACE(k.Key);
      Press(k.Key, k.Shift);
      EXPECT_NE(Table->GetState(), dsInsert);
      // Cancel drops any edit a key started, so the next key starts in browse state and the count
      // check sees only stored records.
      Table->Cancel();
      EXPECT_EQ(Table->GetRecordCount(), 1);
      EXPECT_EQ(Id(), 1);
    }
  }
}
