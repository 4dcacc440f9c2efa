// Sizing cells of the data grid's row panel with the mouse (the Shift rule, the snap to a
// neighbour's edge, the double click that fills the empty space) and the auto-scroll of a
// selection dragged outside the data area, driven tick by tick through timer 1's message.
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct PanelSizingFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    // Id and Name share the first panel line; Price fills the second one and ends where Name does.
    const struct {
      const char* Field;
      int Line, Width;
    } layout[] = {{"Id", 0, 40}, {"Name", 0, 40}, {"Price", 1, 81}};
    for (const auto& l : layout) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(l.Field));
      c->SetInRowLinePos(l.Line);
      c->SetWidth(l.Width);
    }
    Grid->GetRowPanel()->SetActive(true);
    Attach(MakeGridTable(3));
    Grid->SetFocus();
    // Lets pending events be processed so the layout of the row panel is in place before edges are
    // measured.
    QApplication::processEvents();
  }
  /// Columns by their place in the layout above: the collection itself is kept in panel order
  /// (Id, Price, Name), which is what Tab walks.
  TColumnEh* Column(int i) {
    // Looks columns up by field name because their collection order differs from the layout order
    // used by the tests.
    const char* const fields[] = {"Id", "Name", "Price"};
    TDBGridColumnsEh* cols = Grid->GetColumns();
    for (int k = 0; k < cols->GetCount(); ++k)
      if (cols->GetColumn(k)->GetFieldName() == QString::fromLatin1(fields[i])) return cols->GetColumn(k);
    return nullptr;
  }
  // The right edge of a cell in data coordinates; Id starts at 0 with width 40, so Right(0) is 40.
  int Right(int i) { return Column(i)->GetRowPanelCell().DataLeft + Column(i)->GetWidth(); }
  /// A point on the right edge of a column's title cell, in the middle of its height.
  TPoint EdgeOf(int i) {
    // The panel occupies row 0 in the first data column; cell coordinates are added to its
    // top-left corner.
    TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), 0);
    const TRowPanelCellEh& pc = Column(i)->GetRowPanelCell();
    return TPoint(panel.Left + Right(i), panel.Top + pc.CellTop + pc.CellHeight / 2);
  }
  // Packs the point into an LPARAM the way mouse messages carry it.
  static LPARAM At(TPoint p) { return MAKELPARAM(p.X, p.Y); }
};

}  // namespace

TEST_F(PanelSizingFixture, SizingAPanelCellMovesTheEdgesItShares) {
  struct TCase {
    const char* Name;
    int Column, Dx;
    WPARAM Keys;
    // Expected widths of Id, Name and Price after the button comes up.
    int Id, NameWidth, Price;  // widths after the release
  };
  const TCase cases[] = {
      {"without Shift the column ending on the same edge follows", 1, 20, 0, 40, 60, 101},
      {"with Shift only the sized column changes", 1, 20, MK_SHIFT, 40, 60, 81},
      {"an edge released near another column's edge snaps to it", 0, 38, MK_SHIFT, 81, 40, 81},
      {"a width of 1 or less is refused", 1, -45, 0, 40, 40, 81},
  };
  for (const TCase& c : cases) {
    // Widths are reset to the layout's values so each case starts from Name and Price sharing the
    // edge at 81.
    Column(0)->SetWidth(40);
    Column(1)->SetWidth(40);
    Column(2)->SetWidth(81);
    TPoint p = EdgeOf(c.Column);
    int state = 0, index = 0, pos = 0, ofs = 0;
    TGridState gs = gsNormal;
    // The hit test must report column sizing on the chosen column before the press, otherwise the
    // press would start something else.
    Grid->CalcSizingStateForRowPanel(p.X, p.Y, gs, index, pos, ofs);
    state = gs;
    ASSERT_EQ(state, gsColSizing) << c.Name;
    ASSERT_EQ(Grid->GetColumns()->GetColumn(index), Column(c.Column)) << c.Name;
    // The Keys bits travel with every message, so the Shift rule applies to the press, the move
    // and the release alike.
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON | c.Keys, At(p));
    ASSERT_EQ(Grid->GetGridState(), gsColSizing) << c.Name;
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON | c.Keys, At(TPoint(p.X + c.Dx, p.Y)));
    Grid->Perform(WM_LBUTTONUP, c.Keys, At(TPoint(p.X + c.Dx, p.Y)));
    // The release ends sizing; the widths are checked only afterwards.
    EXPECT_EQ(Grid->GetGridState(), gsNormal) << c.Name;
    EXPECT_EQ(Column(0)->GetWidth(), c.Id) << c.Name;
    EXPECT_EQ(Column(1)->GetWidth(), c.NameWidth) << c.Name;
    EXPECT_EQ(Column(2)->GetWidth(), c.Price) << c.Name;
  }
}

TEST_F(PanelSizingFixture, ADoubleClickOnAnEdgeFillsTheEmptySpaceUpToTheNextCell) {
  Column(2)->SetWidth(120);
  struct TCase {
    const char* Name;
    int Column;
    int RightAfter;
  };
  const TCase cases[] = {
      {"Name grows to the end of the panel", 1, 120},
      {"Id touches Name already: no change", 0, 40},
  };
  for (const TCase& c : cases) {
    Column(1)->SetWidth(40);
    TPoint p = EdgeOf(c.Column);
    // A button-up follows the double click so the grid is back to normal before the next case.
    Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
    Grid->Perform(WM_LBUTTONUP, 0, At(p));
    // Name's edge moves to 120, while Id's edge, already touching Name, stays at 40.
    EXPECT_EQ(Right(c.Column), c.RightAfter) << c.Name;
    EXPECT_EQ(Column(2)->GetWidth(), 120) << c.Name;
  }
}

namespace {

struct AutoScrollFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    // Multi-select lets a drag mark records as it passes them.
    Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
    Attach(MakeGridTable(40));
    // Only five rows are visible, so a drag below them has to scroll.
    FitRows(5);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  int CurrentId() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
};

}  // namespace

TEST_F(AutoScrollFixture, ASelectionDraggedBelowTheDataStepsRowsByDistance) {
  struct TCase {
    int Below;         // pixels below the data area
    int RowsPerTick;   // distance div 6, at most 8
    int Interval;      // 200 - 15 x distance, never below 10
  };
  // Worked cases: 20 px gives 20 div 6 = 3 rows and 200 - 300, raised to 10; 6 px gives 1 row and
  // 110; 1 px gives 0 rows and 185; 100 px gives 16 rows, capped at 8, and 10.
  const TCase cases[] = {{20, 3, 10}, {6, 1, 110}, {1, 0, 185}, {100, 8, 10}};
  for (const TCase& c : cases) {
    Table->First();
    // Each case starts with Id 1 at the top and the current record moved back to the start.
    Grid->SafeMoveTop(Offset(), false);
    TRect ind = Grid->CellRect(0, Offset() + 1);
    const int x = (ind.Left + ind.Right) / 2;
    // The press lands in the indicator cell of the second visible row, which makes Id 2 current.
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(x, (ind.Top + ind.Bottom) / 2));
    ASSERT_EQ(CurrentId(), 2);
    const int bottom = Grid->DataRect().Bottom;
    // Because of the minus 1 the distance the grid measures equals Below, as the cases expect.
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(x, bottom + c.Below - 1));
    EXPECT_TRUE(Grid->GetAutoScrollTimerActive()) << c.Below;
    EXPECT_EQ(Grid->GetAutoScrollInterval(), c.Interval) << c.Below;
    EXPECT_EQ(CurrentId(), 2 + c.RowsPerTick) << c.Below << ": the move itself steps once";
    // Timer 1's message performs one auto-scroll step, just as the real timer would.
    Grid->Perform(WM_TIMER, 1, 0);
    EXPECT_EQ(CurrentId(), 2 + 2 * c.RowsPerTick) << c.Below << ": and each tick once more";
    // Id 2 is marked when the drag starts, and each row passed adds one mark: 1 + 2 × RowsPerTick.
    EXPECT_EQ(Grid->GetBookmarkList()->Count(), 1 + 2 * c.RowsPerTick) << c.Below << ": every row passed is marked";
    TRect inside = Grid->CellRect(0, Grid->GetTopRow() + 1);
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(x, (inside.Top + inside.Bottom) / 2));
    // Moving back over a data row stops the timer; the button-up then returns the grid to its
    // normal state.
    EXPECT_FALSE(Grid->GetAutoScrollTimerActive()) << c.Below << ": back inside, the timer stops";
    Grid->Perform(WM_LBUTTONUP, 0, At(x, (inside.Top + inside.Bottom) / 2));
    EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal);
  }
}

// ResetTimer(0) starts the timer at kMinTimerIntervalEh, and StopTimer switches it off.
TEST_F(AutoScrollFixture, ATimerAskedForNoDelayRunsAtTheMinimum) {
  Grid->ResetTimer(0);
  EXPECT_TRUE(Grid->GetAutoScrollTimerActive());
  EXPECT_EQ(Grid->GetAutoScrollInterval(), kMinTimerIntervalEh);
  Grid->StopTimer();
  EXPECT_FALSE(Grid->GetAutoScrollTimerActive());
}

TEST_F(PanelSizingFixture, SizingAPanelCellsBottomChangesItsLineCount) {
  Grid->SetRowSizingAllowed(true);
  // One line step is a line's height plus a grid line, so a drag of that size adds exactly one
  // line.
  const int step = Grid->InRowPanelLineHeight() + Grid->GetGridLineWidth();
  struct TCase {
    const char* Name;
    WPARAM Keys;
    int Id, NameLines, Price;  // InRowLineHeight after the release
  };
  const TCase cases[] = {
      {"without Shift the cell ending on the same line follows", 0, 2, 2, 1},
      {"with Shift only the sized cell grows", MK_SHIFT, 2, 1, 1},
  };
  for (const TCase& c : cases) {
    // Every cell is reset to one line so each case starts from the same heights.
    for (int i = 0; i < 3; ++i) Column(i)->SetInRowLineHeight(1);
    TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), 0);
    const TRowPanelCellEh& pc = Column(0)->GetRowPanelCell();
    // The press is on the bottom edge of Id's cell, halfway across it.
    TPoint p(panel.Left + pc.CellLeft + pc.CellWidth / 2, panel.Top + pc.CellTop + pc.CellHeight);
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON | c.Keys, At(p));
    ASSERT_EQ(Grid->GetGridState(), gsRowSizing) << c.Name;
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON | c.Keys, At(TPoint(p.X, p.Y + step)));
    Grid->Perform(WM_LBUTTONUP, c.Keys, At(TPoint(p.X, p.Y + step)));
    EXPECT_EQ(Column(0)->GetInRowLineHeight(), c.Id) << c.Name;
    EXPECT_EQ(Column(1)->GetInRowLineHeight(), c.NameLines) << c.Name;
    EXPECT_EQ(Column(2)->GetInRowLineHeight(), c.Price) << c.Name;
  }
}

TEST_F(PanelSizingFixture, ATitleCellDraggedToAnotherLineMovesThereAfterTheTargetCell) {
  TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), 0);
  const TRowPanelCellEh& price = Column(2)->GetRowPanelCell();
  const int step = Grid->InRowPanelLineHeight() + Grid->GetGridLineWidth();
  TPoint down(panel.Left + price.CellLeft + price.CellWidth / 2, panel.Top + price.CellTop + price.CellHeight / 2);
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(down));
  // A move of 3 pixels stays below the drag threshold; the 4-pixel move below starts column
  // moving.
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(TPoint(down.X + 3, down.Y)));
  EXPECT_EQ(Grid->GetGridState(), gsNormal) << "3 pixels are not a drag yet";
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(TPoint(down.X + 4, down.Y)));
  ASSERT_EQ(Grid->GetGridState(), gsColMoving);
  // Up one line and right of Name's cell.
  TPoint over(panel.Left + Right(1) + 10, down.Y - step);
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(over));
  EXPECT_EQ(Grid->GetRowPanelDragTargetLine(), 0);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(Grid->GetRowPanelDragTargetCol()), Column(1));
  Grid->Perform(WM_LBUTTONUP, 0, At(over));
  EXPECT_EQ(Grid->GetGridState(), gsNormal);
  EXPECT_EQ(Column(2)->GetInRowLinePos(), 0);
  EXPECT_GT(Column(2)->GetRowPanelCell().CellLeft, Column(1)->GetRowPanelCell().CellLeft)
      << "Price now follows Name on the first line";
  // The column collection is reordered as well, so Tab reaches Price after Name.
  EXPECT_GT(Column(2)->GetIndex(), Column(1)->GetIndex()) << "and Tab reaches it after Name";
}

TEST_F(AutoScrollFixture, TracedColumnSizingChangesTheWidthWhileTheMouseMoves) {
  // With traced sizing on, every move applies the width at once instead of waiting for the
  // release.
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghTraceColSizing});
  TColumnEh* id = Grid->GetColumns()->GetColumn(0);
  id->SetWidth(60);
  TRect title = Grid->CellRect(1, 0);
  const int y = (title.Top + title.Bottom) / 2;
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(title.Right, y));
  ASSERT_EQ(Grid->GetGridState(), gsColSizing);
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(title.Right + 15, y));
  // 60 + 15 = 75 while the button is still down.
  EXPECT_EQ(id->GetWidth(), 75) << "sized before the button comes up";
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(title.Right - 70, y));
  // Moving 70 to the left would give 60 - 70 = -10; the width stops at 1 instead.
  EXPECT_EQ(id->GetWidth(), 1) << "never below one pixel";
  Grid->Perform(WM_LBUTTONUP, 0, At(title.Right + 5, y));
  EXPECT_EQ(Grid->GetGridState(), gsNormal);
  EXPECT_EQ(id->GetWidth(), 1) << "the release itself sizes nothing more";
}

TEST_F(AutoScrollFixture, AFrozenColumnIsSizedByItsEdgeOverTheTitlesOnly) {
  // The first data column is frozen, and its edge hit test is checked separately from the
  // scrolling columns.
  Grid->SetFrozenCols(1);
  QApplication::processEvents();
  TRect frozen = Grid->CellRect(1, 0), scrolled = Grid->CellRect(2, 0);
  const int titleY = (frozen.Top + frozen.Bottom) / 2;
  const int dataY = (Grid->CellRect(1, Offset()).Top + Grid->CellRect(1, Offset()).Bottom) / 2;
  struct TCase {
    const char* Name;
    int X, Y;
    bool Sizes;
  };
  const TCase cases[] = {
      {"the frozen column's edge in the title", frozen.Right, titleY, true},
      {"two pixels left of it", frozen.Right - 2, titleY, true},
      {"the middle of the frozen title", (frozen.Left + frozen.Right) / 2, titleY, false},
      {"the same edge over the data", frozen.Right, dataY, false},
      {"a scrolled column's edge", scrolled.Right, titleY, false},
  };
  for (const TCase& c : cases) {
    // For a hit, index is the frozen column's raw index 1, pos is its edge, and ofs is the
    // distance from the press to that edge.
    int index = -1, pos = 0, ofs = 0;
    EXPECT_EQ(Grid->CalcFrozenSizingState(c.X, c.Y, index, pos, ofs), c.Sizes) << c.Name;
    if (c.Sizes) {
      EXPECT_EQ(index, 1) << c.Name;
      EXPECT_EQ(pos, frozen.Right) << c.Name;
      // The press 2 pixels left of the edge gives ofs 2, so pos - ofs brings back the press x.
      EXPECT_EQ(pos - ofs, c.X) << c.Name;
    }
  }
}
