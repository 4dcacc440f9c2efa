// Keyboard and selection rules of the base grid: Tab wrapping, Home/End and pages, the anchor
// of range selections and row selection, and the cell-selection veto.
#include "GridTestGrid.h"

#include <gtest/gtest.h>

namespace {

// A fresh grid per test at a fixed size, so every expectation starts from the same layout. The
// navigation table shows that layout: Left stops at column 1 and Ctrl+End reaches (4, 4), so data
// cells run from (1, 1) to (4, 4).
std::unique_ptr<TTestGridEh> MakeGrid(int w = 400, int h = 200) {
  auto g = std::make_unique<TTestGridEh>();
  g->SetBounds(0, 0, w, h);
  return g;
}

// KeyDown takes the key by reference, but Press hands it a by-value copy, so a key the grid clears
// is lost here. Tests that check the cleared key call KeyDown on their own variable.
void Press(TTestGridEh& g, WORD key, TShiftState shift = TShiftState()) { g.KeyDown(key, shift); }

// Each case gets a new grid, so a move in one row cannot change the start of the next. The case's
// text is streamed into both expectations to name the failing row.
TEST(GridKeys, NavigationTable) {
  struct TCase {
    const char* What;
    TGridCoord Start;
    WORD Key;
    TShiftState Shift;
    TGridCoord Expected;
  } cases[] = {
      {"Tab steps right", {1, 1}, VK_TAB, {}, {2, 1}},
      {"Tab wraps to the next row", {4, 1}, VK_TAB, {}, {1, 2}},
      {"Tab after the last cell wraps to the first", {4, 4}, VK_TAB, {}, {1, 1}},
      {"Shift+Tab on the first cell goes to the last", {1, 1}, VK_TAB, TShiftState{ssShift}, {4, 4}},
      {"Shift+Tab wraps to the previous row", {1, 3}, VK_TAB, TShiftState{ssShift}, {4, 2}},
      {"Alt+Tab is ignored", {2, 2}, VK_TAB, TShiftState{ssAlt}, {2, 2}},
      {"Home", {3, 2}, VK_HOME, {}, {1, 2}},
      {"End", {2, 2}, VK_END, {}, {4, 2}},
      {"Ctrl+Home", {3, 3}, VK_HOME, TShiftState{ssCtrl}, {1, 1}},
      {"Ctrl+End", {1, 1}, VK_END, TShiftState{ssCtrl}, {4, 4}},
      {"Left stops at the fixed column", {1, 2}, VK_LEFT, {}, {1, 2}},
      {"Down stops at the last row", {1, 4}, VK_DOWN, {}, {1, 4}},
      {"Right", {1, 1}, VK_RIGHT, {}, {2, 1}},
  };
  for (const TCase& c : cases) {
    auto g = MakeGrid();
    // Places the current cell on the case's start cell before the single key press under test.
    g->MoveColRow(c.Start.X, c.Start.Y, true, false);
    Press(*g, c.Key, c.Shift);
    EXPECT_EQ(g->GetCol(), c.Expected.X) << c.What;
    EXPECT_EQ(g->GetRow(), c.Expected.Y) << c.What;
  }
}

// Tab from (1, 1) with columns 2 and 3 off skips straight to column 4.
TEST(GridKeys, TabSkipsColumnsWithoutTabStop) {
  auto g = MakeGrid();
  g->SetTabStops(2, false);
  g->SetTabStops(3, false);
  Press(*g, VK_TAB);
  EXPECT_EQ(g->GetCol(), 4);
  // With the first column off too, Tab wraps to the same column of the next row.
  g->SetTabStops(1, false);
  // From (4, 1), columns 1 to 3 are all off, so the only stop in the next row is column 4, giving
  // (4, 2).
  Press(*g, VK_TAB);
  EXPECT_EQ(g->GetCol(), 4);
  EXPECT_EQ(g->GetRow(), 2);
}

TEST(GridKeys, PagesMoveByTheVisibleRows) {
  // From row 1, Page Down lands on row 4, three rows further, and Page Up returns to row 1.
  auto g = MakeGrid(400, 125);  // the fixed row and four data rows
  g->SetRowCount(50);
  Press(*g, VK_NEXT);
  EXPECT_EQ(g->GetRow(), 1 + 3);
  Press(*g, VK_PRIOR);
  EXPECT_EQ(g->GetRow(), 1);
  // The expected row is read from the grid's own draw info instead of a fixed number, so it tracks
  // the visible row count.
  Press(*g, VK_NEXT, TShiftState{ssCtrl});  // the last fully visible row
  EXPECT_EQ(g->GetRow(), g->Info().Vert.LastFullVisibleCell);
  Press(*g, VK_DOWN, TShiftState{ssCtrl});  // scrolls without moving the cell
  EXPECT_EQ(g->GetTopRow(), 2);
}

// Shift+Down and then Shift+Right from (1, 1) keep the anchor at (1, 1) and grow the rectangle to
// (1, 1)-(2, 2). A plain Down from (2, 2) then collapses it to the single cell (2, 3).
TEST(GridSelection, ShiftExtendsFromTheAnchor) {
  auto g = MakeGrid();
  Press(*g, VK_DOWN, TShiftState{ssShift});
  Press(*g, VK_RIGHT, TShiftState{ssShift});
  EXPECT_EQ(g->GetAnchor(), GridCoord(1, 1));
  EXPECT_EQ(g->GetSelection(), TGridRect(1, 1, 2, 2));
  Press(*g, VK_DOWN);
  EXPECT_EQ(g->GetSelection(), TGridRect(2, 3, 2, 3));
}

TEST(GridSelection, WithoutRangeSelectTheAnchorFollows) {
  auto g = MakeGrid();
  // With goRangeSelect removed, Shift no longer extends the selection. The move behaves as a plain
  // move and selects only (1, 2).
  g->SetOptions(g->GetOptions() - TGridOptions{goRangeSelect});
  Press(*g, VK_DOWN, TShiftState{ssShift});
  EXPECT_EQ(g->GetSelection(), TGridRect(1, 2, 1, 2));
}

TEST(GridSelection, RowSelectKeepsTheAnchorInTheLastColumn) {
  auto g = MakeGrid();
  // Turning on goRowSelect moves the anchor to the last column, 4, before any key is pressed.
  // After Down, the selection covers the whole row 2 from column 1 to the anchor's column.
  g->SetOptions(g->GetOptions() + TGridOptions{goRowSelect});
  EXPECT_EQ(g->GetAnchor().X, 4);
  Press(*g, VK_DOWN);
  EXPECT_EQ(g->GetAnchor(), GridCoord(4, 2));
  EXPECT_EQ(g->GetSelection(), TGridRect(1, 2, 4, 2));
  // Left and Right scroll by a twentieth of the data width instead of moving the cell.
  g->SetColCount(20);
  Press(*g, VK_RIGHT);
  EXPECT_EQ(g->GetCol(), 1);
  EXPECT_EQ(g->GetInCellScrollOffset().X, g->GetHorzScrollStep());
}

TEST(GridSelection, MoveAnchorWithEditingMovesTheCurrentCell) {
  auto g = MakeGrid();
  // Only with goEditing does MoveAnchor move the current cell as well, here to column 3.
  g->SetOptions(g->GetOptions() + TGridOptions{goEditing});
  g->MoveAnchor(GridCoord(3, 3), false);
  EXPECT_EQ(g->GetCol(), 3);
  EXPECT_EQ(g->GetAnchor(), GridCoord(3, 3));
}

TEST(GridSelection, SelectCellVetoKeepsTheCell) {
  auto g = MakeGrid();
  // The handler refuses every cell in column 2. Right from (1, 1) is therefore refused and the
  // cell stays in column 1. SetSelection then keeps the anchor at (1, 1) and puts the current cell
  // in column 3, which the handler allows.
  g->OnSelectCell = [](TObject*, int col, int, bool& can) { can = col != 2; };
  Press(*g, VK_RIGHT);
  EXPECT_EQ(g->GetCol(), 1);
  g->SetSelection(TGridRect(1, 1, 3, 2));
  EXPECT_EQ(g->GetAnchor(), GridCoord(1, 1));
  EXPECT_EQ(g->GetCol(), 3);
}

TEST(GridSelection, CanGridAcceptKeyVeto) {
  // Refuses only Down. After KeyDown the key variable comes back as 0 and the row is still 1.
  struct TVetoGrid : TTestGridEh {
    bool CanGridAcceptKey(WORD key, TShiftState) override { return key != VK_DOWN; }
  } g;
  g.SetBounds(0, 0, 400, 200);
  WORD k = VK_DOWN;
  g.KeyDown(k, TShiftState());
  EXPECT_EQ(k, 0);
  EXPECT_EQ(g.GetRow(), 1);
}

TEST(GridSelection, EnterTogglesTheEditorMode) {
  auto g = MakeGrid();
  g->SetOptions(g->GetOptions() + TGridOptions{goEditing});
  // Character 13 is Enter. With goEditing, the first press turns editor mode on and clears the
  // character to 0.
  QChar k(13);
  g->KeyPress(k);
  EXPECT_TRUE(g->GetEditorMode());
  EXPECT_EQ(k.unicode(), 0);
  // Reset because the first press cleared k; the second Enter turns editor mode off.
  k = QChar(13);
  g->KeyPress(k);
  EXPECT_FALSE(g->GetEditorMode());
}

}  // namespace
