// The data grid's mouse on an offscreen grid: presses, moves and releases sent as window
// messages at points taken from the grid's own cell rectangles. Title clicks and sort marking,
// check boxes that change only on a release in the pressed cell, the editor on a click, record,
// rectangle and column selections made by dragging (and the bookmark lists they leave), the
// wheel in each mode, the right button's capture, and the column change.
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <set>

namespace {

// Test helper for mouse input: it sends mouse messages straight to the grid through Perform, at
// points worked out from the grid's own CellRect, and maps record Ids to grid rows. Raw column 0
// is the indicator, so the tests address data column n as raw column n + 1.
struct MouseFixture : GridFixture {
  void Columns(std::initializer_list<const char*> names) {
    // Each name adds one column bound to the field of that name, in the order given.
    for (const char* name : names) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
  }
  // Attaches a table of the given size and gives the grid the focus; processEvents handles the
  // queued events before any test reads a cell rectangle.
  void Open(int rows) {
    Attach(MakeGridTable(rows));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  // Integer midpoint of the cell. For example, Left 10 and Right 75 give X 42.
  TPoint Center(int rawCol, int row) {
    TRect r = Grid->CellRect(rawCol, row);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // MAKELPARAM packs X into the low word and Y into the high word, as the window messages expect.
  static LPARAM At(TPoint p) { return MAKELPARAM(p.X, p.Y); }
  // A right-button down adds MK_RBUTTON; every other message adds MK_LBUTTON, a double click
  // included. Any extra keys such as MK_CONTROL are ORed in.
  void Press(TPoint p, WPARAM keys = 0, UINT msg = WM_LBUTTONDOWN) {
    Grid->Perform(msg, keys | (msg == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON), At(p));
  }
  // By default the left button is held, so a move counts as a drag rather than a hover.
  void Move(TPoint p, WPARAM keys = MK_LBUTTON) { Grid->Perform(WM_MOUSEMOVE, keys, At(p)); }
  // No button flag is added, because the button is already up when the release arrives.
  void Release(TPoint p, WPARAM keys = 0, UINT msg = WM_LBUTTONUP) { Grid->Perform(msg, keys, At(p)); }
  // The same keys go with both halves, so a Ctrl+click holds Ctrl through the press and the
  // release.
  void Click(TPoint p, WPARAM keys = 0) {
    Press(p, keys);
    Release(p, keys);
  }
  /// The grid row that shows the record with this Id (memory-table view, no scrolling).
  int RowOf(int id) { return id - 1 + Offset() - (Grid->GetTopRow() - Offset()); }
  int CurrentId() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  // Walks every record and asks the bookmark list whether the current one is marked, then goes
  // back to the saved bookmark, so the caller's current record is unchanged. The set is empty when
  // no record list exists, for example under a rectangle selection.
  std::set<int> SelectedIds() {
    std::set<int> ids;
    TBookmark keep = Table->GetBookmark();
    for (Table->First(); !Table->Eof(); Table->Next())
      if (Grid->GetBookmarkList()->GetCurrentRowSelected()) ids.insert(CurrentId());
    Table->GotoBookmark(keep);
    return ids;
  }
};

// ---- titles ----

struct TitleFixture : MouseFixture {
  // Counts OnSortMarkingChanged calls, which is how often the markers were actually applied as a
  // sort.
  int Applied = 0;
  void SetUp() override {
    MouseFixture::SetUp();
    Columns({"Id", "Name", "Price"});
    // Title buttons together with automatic and multi-column sort marking make title clicks set
    // markers. The handler is hooked up before Open so that no change is missed.
    Grid->GetColumnDefValues()->GetTitle()->SetTitleButton(true);
    Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghAutoSortMarking, dghMultiSortMarking});
    Grid->OnSortMarkingChanged = [this](TObject*) { ++Applied; };
    Open(5);
  }
  // Reads the sort marker of a data column, counting from 0, not of a raw grid column.
  TSortMarkerEh Marker(int column) { return Grid->GetColumns()->GetColumn(column)->GetTitle()->GetSortMarker(); }
};

}  // namespace

TEST_F(TitleFixture, TitleClicksCycleSortMarkersAndCtrlDefersTheSorting) {
  struct TStep {
    const char* Name;
    int Column;
    WPARAM Keys;
    // Id is the expected marker of data column 0 and NameMarker that of data column 1.
    TSortMarkerEh Id, NameMarker;
    int Applied;
  };
  const TStep steps[] = {
      {"plain click marks and sorts at once", 0, 0, smDownEh, smNoneEh, 1},
      {"second click reverses", 0, 0, smUpEh, smNoneEh, 2},
      {"Ctrl+click adds a second marker, sorting waits", 1, MK_CONTROL, smUpEh, smDownEh, 2},
      {"another Ctrl+click still waits", 1, MK_CONTROL, smUpEh, smUpEh, 2},
  };
  // The steps run in order on one grid, and each one starts from the markers the previous step
  // left.
  for (const TStep& s : steps) {
    Click(Center(s.Column + 1, 0), s.Keys);
    EXPECT_EQ(Marker(0), s.Id) << s.Name;
    EXPECT_EQ(Marker(1), s.NameMarker) << s.Name;
    EXPECT_EQ(Applied, s.Applied) << s.Name;
  }
  // KeyUp takes the key by reference, so it is passed through a variable, and that variable is set
  // again before the second call.
  WORD key = VK_CONTROL;
  Grid->KeyUp(key, TShiftState());
  EXPECT_EQ(Applied, 3) << "releasing Ctrl applies the pending markers once";
  key = VK_CONTROL;
  Grid->KeyUp(key, TShiftState());
  EXPECT_EQ(Applied, 3) << "nothing is pending any more";
}

TEST_F(TitleFixture, LosingTheFocusAppliesTheMarkersCtrlLeftPending) {
  // Two Ctrl+clicks on different titles leave markers set but unapplied, which the ASSERT confirms
  // before the focus is taken away.
  Click(Center(1, 0), MK_CONTROL);
  Click(Center(2, 0), MK_CONTROL);
  ASSERT_EQ(Applied, 0);
  Grid->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Applied, 1) << "the pending markers are applied once";
  WORD key = VK_CONTROL;
  Grid->KeyUp(key, TShiftState());
  EXPECT_EQ(Applied, 1) << "releasing Ctrl afterwards finds nothing pending";
  Grid->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(Applied, 1);
}

TEST_F(TitleFixture, ATitleButtonClicksOnlyWhenReleasedOverItself) {
  // Without column moving a press that wanders off stays a press of the button.
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghColumnMove});
  int clicks = 0;
  Grid->OnTitleBtnClick = [&](TObject*, int, TColumnEh*) { ++clicks; };
  Press(Center(1, 0));
  // GetPressedTitleCol reports the raw column, here 1, and -1 when no title shows as pressed.
  EXPECT_EQ(Grid->GetPressedTitleCol(), 1) << "the button shows pressed";
  Move(Center(2, 0));
  EXPECT_EQ(Grid->GetPressedTitleCol(), -1) << "the button pops up while the mouse is away";
  Release(Center(2, 0));
  EXPECT_EQ(clicks, 0);
  // No click fired, so the Id column gets no sort marker either.
  EXPECT_EQ(Marker(0), smNoneEh);
  Click(Center(1, 0));
  EXPECT_EQ(clicks, 1);
}

TEST_F(TitleFixture, ATitleDragStartsAColumnMoveOnlyBeyondThreePixels) {
  struct TCase {
    int Dx;
    bool Moves;
  };
  // The boundary cases: a 3-pixel move stays a press and a 4-pixel move starts the column move.
  for (const TCase& c : {TCase{3, false}, TCase{4, true}}) {
    TPoint p = Center(1, 0);
    Press(p);
    Move(TPoint(p.X + c.Dx, p.Y));
    EXPECT_EQ(Grid->GetGridState() == gsColMoving, c.Moves) << c.Dx << " pixels";
    // WM_CANCELMODE ends whatever the press started, so each case begins from gsNormal with no
    // title tracking.
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    EXPECT_FALSE(Grid->GetTitleButtonTracking());
  }
}

TEST_F(MouseFixture, ColumnsAreSelectedOnTheStripAtTheBottomOfTheirTitles) {
  Columns({"Id", "Name", "Price", "Flag"});
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  Open(3);
  // The selection strip is a point 2 pixels above the bottom of a title cell.
  auto strip = [&](int rawCol) {
    TRect r = Grid->CellRect(rawCol, 0);
    return TPoint((r.Left + r.Right) / 2, r.Bottom - 2);
  };
  // Collects the data-column indices of the column selection, in the order the selection holds
  // them.
  auto selected = [&] {
    std::vector<int> cols;
    TVAZideRuSelectionCols* c = Grid->GetSelection()->GetColumns();
    for (int i = 0; i < c->Count(); ++i) cols.push_back(c->GetColumn(i)->GetIndex());
    return cols;
  };
  // The zone test is called directly for a point 1 pixel under the top of the title, which lies
  // outside the strip.
  EXPECT_FALSE(Grid->InColumnSelectionZone(Center(1, 0).X, Grid->CellRect(1, 0).Top + 1)) << "top of the title";
  // A drag from raw column 1 to raw column 3 selects data columns 0 to 2.
  Press(strip(1));
  Move(strip(3));
  Release(strip(3));
  EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), gstColumns);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(Grid->GetAutoScrollTimerActive());
  // Ctrl on raw column 2 toggles data column 1 out of the three.
  Click(strip(2), MK_CONTROL);
  EXPECT_EQ(selected(), (std::vector<int>{0, 2})) << "Ctrl toggles one column";
  // Raw column 4 is data column 3, the only one left after a plain press.
  Click(strip(4));
  EXPECT_EQ(selected(), (std::vector<int>{3})) << "a plain press starts again";
}

// ---- data cells ----

TEST_F(MouseFixture, ACheckBoxChangesOnlyWhenReleasedOnThePressedCell) {
  Columns({"Id", "Flag"});
  Open(4);
  // Locates the record and returns its Flag value, which moves the current record as a side
  // effect.
  auto flag = [&](int id) {
    Table->Locate(QStringLiteral("Id"), Variant(id), {});
    return Table->FieldByName(QStringLiteral("Flag"))->GetAsBoolean();
  };
  struct TCase {
    const char* Name;
    int PressId;
    int ReleaseCol, ReleaseId;  // raw column and record of the release
    bool Toggles;
  };
  // In the second and third cases the release lands on another record's box or on the Id cell of
  // the pressed record's row.
  const TCase cases[] = {
      {"press and release on the same box", 2, 2, 2, true},
      {"press on one box, release on another", 3, 2, 4, false},
      {"press on a box, release on the Id cell of its row", 3, 1, 3, false},
  };
  for (const TCase& c : cases) {
    const bool before = flag(c.PressId);
    const bool otherBefore = flag(c.ReleaseId);
    // Every press then starts from record 1 as the current record, which is never the pressed
    // record.
    Table->Locate(QStringLiteral("Id"), Variant(1), {});
    // Raw column 2 is the Flag check-box column.
    Press(Center(2, RowOf(c.PressId)));
    Release(Center(c.ReleaseCol, RowOf(c.ReleaseId)));
    // Posts any edit the toggle left open before the values are read back.
    if (Table->GetState() == dsEdit) Table->Post();
    EXPECT_EQ(flag(c.PressId) != before, c.Toggles) << c.Name;
    // A release on another box must not change that box either.
    if (c.ReleaseId != c.PressId) EXPECT_EQ(flag(c.ReleaseId), otherBefore) << c.Name;
  }
}

TEST_F(MouseFixture, AClickOnTheCurrentCellOpensTheEditorAClickElsewhereOnlyMoves) {
  Columns({"Id", "Name"});
  Open(4);
  // Checks for a null editor first, because none may exist before the first edit.
  auto editorShown = [&] { return Grid->InplaceEditor() && Grid->InplaceEditor()->EditorVisible(); };
  Click(Center(2, RowOf(3)));
  EXPECT_EQ(CurrentId(), 3);
  // Selected index 1 is the Name column, data column 1.
  EXPECT_EQ(Grid->GetSelectedIndex(), 1);
  EXPECT_FALSE(editorShown()) << "a click on another cell only moves there";
  // The same cell, now the current one, is clicked a second time.
  Click(Center(2, RowOf(3)));
  EXPECT_TRUE(editorShown()) << "a click on the current cell opens the editor";
  Click(Center(1, RowOf(2)));
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_FALSE(editorShown());
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgAlwaysShowEditor});
  Click(Center(2, RowOf(4)));
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_TRUE(editorShown()) << "dgAlwaysShowEditor opens it on any cell";
}

// ---- selections by dragging ----

TEST_F(MouseFixture, DraggingOverTheIndicatorMarksTheRecordsPassed) {
  Columns({"Id", "Name"});
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  Open(8);
  struct TCase {
    const char* Name;
    int From;
    std::vector<int> Via;
    std::set<int> Selected;
  };
  // The cases run one after another on one grid, and each plain press drops the marks of the case
  // before. "across the anchor" goes 4 → 6 → 2 and keeps only 2 to 4, the span between the anchor
  // and the last point.
  const TCase cases[] = {
      {"down", 2, {5}, {2, 3, 4, 5}},
      {"down and back again", 2, {6, 3}, {2, 3}},
      {"up", 6, {4}, {4, 5, 6}},
      {"across the anchor", 4, {6, 2}, {2, 3, 4}},
      {"a click alone", 3, {}, {3}},
  };
  for (const TCase& c : cases) {
    Press(Center(0, RowOf(c.From)));
    for (int id : c.Via) Move(Center(0, RowOf(id)));
    // Releases where the drag ended, or at the press point when the case has no moves.
    TPoint last = Center(0, RowOf(c.Via.empty() ? c.From : c.Via.back()));
    Release(last);
    EXPECT_EQ(SelectedIds(), c.Selected) << c.Name;
    // The grid's drag state goes back to dgsNormal after each release.
    EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal) << c.Name;
  }
}

TEST_F(MouseFixture, CtrlAndShiftClicksOnTheIndicatorToggleAndExtend) {
  Columns({"Id"});
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  Open(8);
  Click(Center(0, RowOf(2)));
  Click(Center(0, RowOf(5)), MK_CONTROL);
  EXPECT_EQ(SelectedIds(), (std::set<int>{2, 5}));
  Click(Center(0, RowOf(2)), MK_CONTROL);
  EXPECT_EQ(SelectedIds(), (std::set<int>{5})) << "Ctrl toggles a marked record off";
  // After the Ctrl+click on record 2, Shift marks every record from 2 through 7, so record 5 stays
  // marked inside the range.
  Click(Center(0, RowOf(7)), MK_SHIFT);
  EXPECT_EQ(SelectedIds(), (std::set<int>{2, 3, 4, 5, 6, 7})) << "Shift marks from the current record on";
  Click(Center(0, RowOf(4)));
  EXPECT_EQ(SelectedIds(), (std::set<int>{4})) << "a plain click starts again";
}

TEST_F(MouseFixture, DraggingOverDataCellsSelectsARectangle) {
  Columns({"Id", "Name", "Price"});
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  Open(6);
  // A drag from (raw 1, record 2) to (raw 3, record 4) builds a rectangle over data columns 0 to
  // 2.
  Press(Center(1, RowOf(2)));
  Move(Center(2, RowOf(3)));
  Move(Center(3, RowOf(4)));
  Release(Center(3, RowOf(4)));
  TVAZideRuSelection* sel = Grid->GetSelection();
  ASSERT_EQ(sel->GetSelectionType(), gstRectangle);
  TVAZideRuSelectionRect* r = sel->GetRect();
  EXPECT_EQ(r->GetLeftCol(), 0);
  EXPECT_EQ(r->GetRightCol(), 2);
  // The rectangle's top and bottom rows are bookmarks, so they are checked by going to them and
  // reading Id.
  Table->GotoBookmark(r->GetTopRow());
  EXPECT_EQ(CurrentId(), 2);
  Table->GotoBookmark(r->GetBottomRow());
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_TRUE(SelectedIds().empty()) << "no record list with a rectangle";
  // Shift+click on (raw 1, record 5) keeps the anchor at (record 2, column 0) and moves the far
  // corner to (record 5, column 0).
  Click(Center(1, RowOf(5)), MK_SHIFT);
  ASSERT_EQ(sel->GetSelectionType(), gstRectangle);
  EXPECT_EQ(r->GetLeftCol(), 0) << "Shift keeps the anchor and moves the far corner";
  EXPECT_EQ(r->GetRightCol(), 0);
  Table->GotoBookmark(r->GetTopRow());
  EXPECT_EQ(CurrentId(), 2);
  Table->GotoBookmark(r->GetBottomRow());
  EXPECT_EQ(CurrentId(), 5);
}

// ---- the wheel ----

TEST_F(MouseFixture, TheWheelMovesTheRecordOrScrollsTheViewByMode) {
  Columns({"Id"});
  Open(40);
  FitRows(5);
  struct TCase {
    const char* Name;
    bool Down;
    TShiftState Shift;
    // -99 in TopDelta means the view's movement is not checked for that case.
    int IdAfter;   // from record 10 shown at the top
    int TopDelta;  // view rows scrolled
  };
  const TCase cases[] = {
      {"plain: the view scrolls a row", true, {}, 10, 1},
      {"plain up", false, {}, 10, -1},
      {"Shift: the record moves one", true, {ssShift}, 11, -99},
      {"Shift+Ctrl: the record moves a page", true, {ssShift, ssCtrl}, 10 + Grid->GetVisibleRowCount(), -99},
      {"Ctrl: the view scrolls a page", true, {ssCtrl}, 10, Grid->GetVisibleRowCount()},
  };
  for (const TCase& c : cases) {
    // Each case starts with record 10 current. SafeMoveTop(Offset() + 9) is the row that RowOf
    // gives for record 10, so that record is also shown at the top.
    Table->Locate(QStringLiteral("Id"), Variant(10), {});
    Grid->SafeMoveTop(Offset() + 9, false);
    const int top = Grid->GetTopRow();
    if (c.Down)
      Grid->DoMouseWheelDown(c.Shift, TPoint(5, 5));
    else
      Grid->DoMouseWheelUp(c.Shift, TPoint(5, 5));
    EXPECT_EQ(CurrentId(), c.IdAfter) << c.Name;
    if (c.TopDelta != -99) EXPECT_EQ(Grid->GetTopRow() - top, c.TopDelta) << c.Name;
  }
  bool asked = false;
  // Setting handled to true tells the grid the wheel event is taken, so the Shift wheel step does
  // not move the record.
  Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) { asked = handled = true; };
  Table->Locate(QStringLiteral("Id"), Variant(10), {});
  Grid->DoMouseWheelDown(TShiftState{ssShift}, TPoint(5, 5));
  EXPECT_TRUE(asked);
  EXPECT_EQ(CurrentId(), 10) << "a handler that takes the wheel ends it";
}

TEST_F(MouseFixture, WithoutTheMemoryTableViewTheWheelMovesOneRecordPerNotch) {
  Columns({"Id"});
  Grid->SetMemTableSwitch(false);
  Open(10);
  ASSERT_FALSE(Grid->ViewScroll());
  Table->Locate(QStringLiteral("Id"), Variant(4), {});
  // One notch down moves from record 4 to record 5.
  Grid->DoMouseWheelDown(TShiftState(), TPoint(5, 5));
  EXPECT_EQ(CurrentId(), 5);
  // Ctrl and plain notches up each move one record, so 5 becomes 3.
  Grid->DoMouseWheelUp(TShiftState{ssCtrl}, TPoint(5, 5));
  Grid->DoMouseWheelUp(TShiftState(), TPoint(5, 5));
  EXPECT_EQ(CurrentId(), 3);
}

// ---- the right button ----

TEST_F(MouseFixture, TheRightButtonsCaptureIsReleasedOnEveryPath) {
  Columns({"Id", "Name"});
  Open(4);
  struct TCase {
    const char* Name;
    TPoint At;
    bool Throws;
  };
  const TCase cases[] = {
      {"data cell", Center(1, RowOf(2)), false},
      {"title with column moving", Center(1, 0), false},
      {"indicator", Center(0, RowOf(3)), false},
      {"a failing mouse-down handler", Center(2, RowOf(2)), true},
  };
  for (const TCase& c : cases) {
    // The lambda holds the loop's case by reference, so each case's handler sees that case's
    // Throws.
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
      if (c.Throws) throw Exception(QStringLiteral("handler failed"));
    };
    // The handler's exception leaves Perform and is caught here, so the capture check below runs
    // on the failing path too.
    try {
      Press(c.At, 0, WM_RBUTTONDOWN);
    } catch (const Exception&) {
    }
    if (!c.Throws) {
      EXPECT_TRUE(Grid->GetMouseCapture()) << c.Name << ": held while the button is down";
      Release(c.At, 0, WM_RBUTTONUP);
    }
    // Both the grid's own capture flag and the application's capture control are checked, after a
    // release or a throw.
    EXPECT_FALSE(Grid->GetMouseCapture()) << c.Name;
    EXPECT_NE(GetCaptureControl(), static_cast<TControl*>(Grid)) << c.Name;
  }
}

// ---- the column change ----

TEST_F(MouseFixture, MoveColSkipsHiddenColumnsInItsDirection) {
  Columns({"Id", "Name", "Price", "Flag"});
  Open(2);
  // Data columns 1 and 2 are hidden, so only 0 and 3 can be entered.
  Grid->GetColumns()->GetColumn(1)->SetVisible(false);
  Grid->GetColumns()->GetColumn(2)->SetVisible(false);
  int entered = 0;
  Grid->OnColEnter = [&](TObject*) { ++entered; };
  struct TCase {
    int From, To, Direction, Expected, Entered;
  };
  const TCase cases[] = {
      {0, 1, 1, 3, 1},    // walks right over both hidden columns
      {3, 2, -1, 0, 1},   // and left again
      {0, 0, 0, 0, 0},    // the same column: nothing happens
      {0, 9, 0, 3, 1},    // clamped to the last column
  };
  for (const TCase& c : cases) {
    // The first move, with direction 0, sets the start column; the counter is reset after it, so
    // only the tested move is counted.
    Grid->MoveCol(c.From, 0, false);
    entered = 0;
    Grid->MoveCol(c.To, c.Direction, false);
    // {0,1,1} walks right over hidden 1 and 2 and lands on 3. {0,9,0} is clamped to the last
    // column, 3.
    EXPECT_EQ(Grid->GetSelectedIndex(), c.Expected) << c.From << "->" << c.To;
    EXPECT_EQ(entered, c.Entered) << c.From << "->" << c.To;
  }
}

TEST_F(MouseFixture, HaveHideDuplicatesFollowsTheColumns) {
  Columns({"Id", "Name"});
  // No table is attached; the answer depends on the columns alone.
  EXPECT_FALSE(Grid->HaveHideDuplicates());
  Grid->GetColumns()->GetColumn(1)->SetHideDuplicates(true);
  EXPECT_TRUE(Grid->HaveHideDuplicates());
}

TEST_F(MouseFixture, AFreedDropDownListSourceIsForgottenAndNothingElseChanges) {
  Columns({"Id", "Name"});
  Open(3);
  // The form owns the data source. Deleting it is expected to clear the drop-down box's reference
  // while the grid's own source and data link stay as they were.
  auto* list = new TDataSource(Form);
  Grid->GetColumns()->GetColumn(1)->GetDropDownBox()->SetListSource(list);
  delete list;
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetDropDownBox()->GetListSource(), nullptr);
  EXPECT_EQ(Grid->GetDataSource(), Source);
  EXPECT_TRUE(Grid->GetDataLink()->GetActive());
}

TEST_F(MouseFixture, APressOnACellsEditButtonOpensTheEditorAndPressesTheButton) {
  Columns({"Id", "Name"});
  Grid->GetColumns()->GetColumn(1)->GetPickList()->Add(QStringLiteral("r1"));
  Grid->GetColumns()->GetColumn(1)->GetPickList()->Add(QStringLiteral("r2"));
  Open(4);
  auto editor = [&] { return dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()); };
  TRect cell = Grid->CellRect(2, RowOf(3));
  // 10 pixels left of the centre of the Name cell of record 3, beside its button.
  TPoint onText((cell.Left + cell.Right) / 2 - 10, (cell.Top + cell.Bottom) / 2);
  Click(onText);
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_FALSE(editor() && editor()->EditorVisible()) << "a press beside the button only moves";
  TRect next = Grid->CellRect(2, RowOf(4));
  // 3 pixels inside the right edge of the Name cell of record 4, on its button.
  TPoint onButton(next.Right - 3, (next.Top + next.Bottom) / 2);
  // A press alone, with no release yet, is enough to move the record, open the editor and drop it
  // down.
  Press(onButton);
  EXPECT_EQ(CurrentId(), 4);
  ASSERT_TRUE(editor() && editor()->EditorVisible()) << "one press opens the editor";
  EXPECT_TRUE(editor()->GetDroppedDown()) << "and presses its button";
  Release(onButton);
  // Closes the dropped-down list before the test ends.
  editor()->CloseUp(false);
}

TEST_F(MouseFixture, ADoubleClickOnACheckBoxStepsTheValueOnce) {
  Columns({"Id", "Flag"});
  Open(3);
  // Runs once with DblClickNextVal off and once with it on.
  for (bool nextVal : {false, true}) {
    Grid->GetColumns()->GetColumn(1)->SetDblClickNextVal(nextVal);
    Table->Locate(QStringLiteral("Id"), Variant(2), {});
    const bool before = Table->FieldByName(QStringLiteral("Flag"))->GetAsBoolean();
    TPoint p = Center(2, RowOf(2));
    // Press, release, double-click message, release is the order of a real double click.
    Press(p);
    Release(p);
    Press(p, 0, WM_LBUTTONDBLCLK);
    Release(p);
    if (Table->GetState() == dsEdit) Table->Post();
    // In both modes the value differs from before, that is, one net step, since two steps would
    // restore it.
    EXPECT_NE(Table->FieldByName(QStringLiteral("Flag"))->GetAsBoolean(), before)
        << (nextVal ? "DblClickNextVal: the double click steps" : "the first release steps, the double click not");
  }
}

TEST_F(MouseFixture, AColumnSelectionDraggedPastTheRightEdgeScrollsAndGrows) {
  // Ten columns, all bound to Id and 100 pixels wide, are wider than the client area, so the view
  // can scroll right.
  for (int i = 0; i < 10; ++i) Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
  for (int i = 0; i < 10; ++i) Grid->GetColumns()->GetColumn(i)->SetWidth(100);
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  Open(3);
  TRect title = Grid->CellRect(1, 0);
  TPoint strip((title.Left + title.Right) / 2, title.Bottom - 2);
  Press(strip);
  const int left = Grid->GetLeftCol();
  // 10 pixels past the right client edge, on the height of the strip.
  TPoint outside(Grid->GetClientWidth() + 10, strip.Y);
  Move(outside);
  EXPECT_EQ(Grid->GetLeftCol(), left + 1);
  const int grown = Grid->GetSelection()->GetColumns()->Count();
  EXPECT_GT(grown, 1) << "the selection reaches the last visible column";
  EXPECT_TRUE(Grid->GetAutoScrollTimerActive());
  // WM_TIMER with id 1 plays one tick of the auto-scroll timer.
  Grid->Perform(WM_TIMER, 1, 0);
  EXPECT_EQ(Grid->GetLeftCol(), left + 2) << "each tick scrolls one more column";
  EXPECT_EQ(Grid->GetSelection()->GetColumns()->Count(), grown + 1);
  // The release stops the timer and puts the grid back into dgsNormal.
  Release(outside);
  EXPECT_FALSE(Grid->GetAutoScrollTimerActive());
  EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal);
}
