// The base grid in a window: bringing cells into view, the scroll bar thumb, the in-place
// editor's key routing and text round trip, typing into a cell, column sizing and cell clicks
// with the mouse.
#include "EventLoopTestSupport.h"
#include "GridWindowTestSupport.h"
#include "ui/Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct TWindowGrid : TTextGridWindow {
  void SetUp() override { OpenWindow(60); }
  void EnableEditing(TGridOptions extra = TGridOptions()) {
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing} + extra);
  }
};

TEST_F(TWindowGrid, ClampInViewScrollsToTheCell) {
  ASSERT_TRUE(Grid->HandleAllocated());
  Grid->MoveColRow(1, 50, true, true);
  TGridDrawInfoEh i = Grid->Info();
  EXPECT_LE(Grid->GetTopRow(), 50);
  EXPECT_GE(i.Vert.LastFullVisibleCell, 50);
  EXPECT_EQ(i.Vert.LastFullVisibleCell, 50);  // scrolled just enough
  Grid->MoveColRow(1, 3, true, true);
  EXPECT_EQ(Grid->GetTopRow(), 3);
}

TEST_F(TWindowGrid, ThumbStaysAtZeroWhenEveryRowFits) {
  Grid->SetRowCount(3);
  Grid->UpdateScrollPos();
  EXPECT_EQ(Grid->GetScrollPos(SB_VERT), 0);
  Grid->SetRowCount(60);
  Grid->SetTopRow(20);
  Grid->UpdateScrollPos();
  TScrollInfo si;
  si.fMask = SIF_ALL;
  Grid->GetScrollInfo(SB_VERT, si);
  EXPECT_GT(Grid->GetScrollPos(SB_VERT), 0) << si.nMin << ".." << si.nMax << " page " << si.nPage << " showing "
                                            << Grid->GetShowing();
}

TEST_F(TWindowGrid, ScrollRangeFollowsTheRowCount) {
  TScrollInfo si;
  si.fMask = SIF_ALL;
  DrainPostedEvents();  // the range set up when the window was still hidden is made at its first paint
  Grid->SetTopRow(50);
  Grid->GetScrollInfo(SB_VERT, si);
  EXPECT_EQ(si.nMax, 127);
  // The top row is now past the last one that can be at the top: it moves back so that the
  // last row ends the view.
  Grid->SetRowCount(55);
  EXPECT_LT(Grid->GetTopRow(), 50);
  EXPECT_EQ(Grid->Info().Vert.LastFullVisibleCell, 54);
  // Every row fits: the range is empty and the view starts at the first scrollable row.
  Grid->SetRowCount(3);
  Grid->GetScrollInfo(SB_VERT, si);
  EXPECT_EQ(si.nMax, 0);
  EXPECT_EQ(Grid->GetTopRow(), 1);
}

TEST_F(TWindowGrid, PixelScrollRangeFollowsTheColumnWidths) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowSelect});
  for (int c = 1; c < Grid->GetColCount(); ++c) Grid->SetColWidths(c, 200);
  Grid->SafeSmoothScrollData(10000, 0);
  const int farPos = Grid->GetHorzScrollPos();
  ASSERT_GT(farPos, 0);
  // Narrower columns: the position past the new end is pulled back inside the data.
  for (int c = 1; c < Grid->GetColCount(); ++c) Grid->SetColWidths(c, 100);
  EXPECT_LT(Grid->GetHorzScrollPos(), farPos);
  EXPECT_LE(Grid->GetHorzScrollPos(), std::max(0, Grid->GetHorzDataExtent() - Grid->GetHorzScrollPage()));
  // Columns that all fit: back at the start.
  for (int c = 1; c < Grid->GetColCount(); ++c) Grid->SetColWidths(c, 10);
  EXPECT_EQ(Grid->GetHorzScrollPos(), 0);
}

TEST_F(TWindowGrid, EditorShowsTheCellTextAndWritesItBack) {
  Cells[{1, 1}] = "abc";
  EnableEditing();
  Grid->ShowEditor();
  TInplaceEdit* ed = Grid->InplaceEditor();
  ASSERT_TRUE(ed);
  EXPECT_TRUE(ed->EditorVisible());
  EXPECT_EQ(ed->GetText(), String("abc"));
  EXPECT_EQ(ed->GetBoundsRect(), Grid->CellEditRect(1, 1));
  ed->SetText("xyz");
  Grid->HideEditor();
  EXPECT_FALSE(ed->EditorVisible());
  EXPECT_EQ(Cells[(std::pair<int, int>{1, 1})], String("xyz"));
}

TEST_F(TWindowGrid, EditorKeyRouting) {
  Cells[{1, 1}] = "hello";
  EnableEditing();
  Grid->ShowEditor();
  TInplaceEdit* ed = Grid->InplaceEditor();
  ASSERT_TRUE(ed);
  // Without goAlwaysShowEditor, Left and Right never leave the editor.
  ed->SetSelStart(5);
  ed->SetSelLength(0);
  WORD k = VK_RIGHT;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(Grid->GetCol(), 1);
  // Up, Down and Tab go to the grid.
  k = VK_DOWN;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(k, 0);
  EXPECT_EQ(Grid->GetRow(), 2);
  k = VK_TAB;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(Grid->GetCol(), 2);
}

TEST_F(TWindowGrid, EditorEdgesWithAlwaysShowEditor) {
  Cells[{1, 1}] = "hello";
  EnableEditing(TGridOptions{goAlwaysShowEditor});
  Grid->ShowEditor();
  TInplaceEdit* ed = Grid->InplaceEditor();
  ASSERT_TRUE(ed);
  ed->SetSelStart(2);
  ed->SetSelLength(0);
  WORD k = VK_RIGHT;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(Grid->GetCol(), 1) << "the caret in the middle moves inside the text";
  ed->SetSelStart(5);
  ed->SetSelLength(0);
  k = VK_RIGHT;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(Grid->GetCol(), 2) << "at the end the grid moves on";
}

TEST_F(TWindowGrid, TypingIntoACellOpensTheEditor) {
  Cells[{1, 1}] = "old";
  EnableEditing();
  Grid->Perform(WM_CHAR, 'n', 0);
  TInplaceEdit* ed = Grid->InplaceEditor();
  ASSERT_TRUE(ed);
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(ed->GetText(), String("n"));  // the whole old text was selected and replaced
  QChar enter(13);
  ed->KeyPress(enter);  // Enter goes to the grid first: it closes the editor
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Cells[(std::pair<int, int>{1, 1})], String("n"));
}

TEST_F(TWindowGrid, ReadOnlyEditorDropsTyping) {
  struct TReadOnlyGrid : TTestGridEh {
    using TTestGridEh::TTestGridEh;
    bool CanEditModify() override { return false; }
  };
  auto* ro = new TReadOnlyGrid(Form);
  static_cast<TControl*>(ro)->SetParent(Form);
  ro->SetBounds(0, 0, 300, 150);
  ro->SetOptions(ro->GetOptions() + TGridOptions{goEditing});
  ro->OnGetEditText = [](TObject*, int, int, String& v) { v = "keep"; };
  Form->SetActiveControl(ro);
  ro->SetFocus();
  QApplication::processEvents();
  ro->ShowEditor();
  ASSERT_TRUE(ro->InplaceEditor());
  ro->InplaceEditor()->TypeChar('x');
  ro->InplaceEditor()->TypeChar(QChar(8));
  EXPECT_EQ(ro->InplaceEditor()->GetText(), String("keep"));
}

TEST_F(TWindowGrid, ColumnSizingWithTheMouse) {
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColSizing});
  // The line after column 1 is at x 129; drag it 20 pixels right.
  Grid->MouseDown(mbLeft, TShiftState{ssLeft}, 130, 5);
  EXPECT_EQ(Grid->GetGridState(), gsColSizing);
  Grid->MouseMove(TShiftState{ssLeft}, 150, 5);
  Grid->MouseUp(mbLeft, TShiftState(), 150, 5);
  EXPECT_EQ(Grid->GetGridState(), gsNormal);
  EXPECT_EQ(Grid->GetColWidths(1), 64 + 20);
  // Dragging to a width of 1 or less keeps the old width.
  Grid->MouseDown(mbLeft, TShiftState{ssLeft}, 149, 5);
  Grid->MouseMove(TShiftState{ssLeft}, 66, 5);
  Grid->MouseUp(mbLeft, TShiftState(), 66, 5);
  EXPECT_EQ(Grid->GetColWidths(1), 84);
}

TEST_F(TWindowGrid, SelectingByDraggingTheMouse) {
  Grid->MouseDown(mbLeft, TShiftState{ssLeft}, 70, 30);  // cell (1, 1)
  EXPECT_EQ(Grid->GetGridState(), gsSelecting);
  Grid->MouseMove(TShiftState{ssLeft}, 140, 80);  // cell (2, 3)
  Grid->MouseUp(mbLeft, TShiftState(), 140, 80);
  EXPECT_EQ(Grid->GetSelection(), TGridRect(1, 1, 2, 3));
  EXPECT_EQ(Grid->GetGridState(), gsNormal);
}

TEST_F(TWindowGrid, CellClickOnlyWhenDownAndUpOnTheSameCell) {
  std::vector<TGridCoord> clicks;
  Grid->OnCellMouseClick = [&](TCustomGridEh*, TGridCoord c, TMouseButton, TShiftState, int, int) {
    clicks.push_back(c);
  };
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 30));
  Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(140, 30));
  EXPECT_TRUE(clicks.empty());
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 30));
  Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(141, 31));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], GridCoord(2, 1));
}

TEST_F(TWindowGrid, CellClickReportsEachButton) {
  struct TCase {
    UINT Down, Up;
    WPARAM Keys;
    TMouseButton Button;
  };
  const TCase cases[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, mbLeft},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, mbRight},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, mbMiddle},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Button));
    std::vector<std::pair<TGridCoord, TMouseButton>> clicks;
    Grid->OnCellMouseClick = [&](TCustomGridEh*, TGridCoord cell, TMouseButton b, TShiftState, int, int) {
      clicks.push_back({cell, b});
    };
    Grid->Perform(c.Down, c.Keys, MAKELPARAM(200, 60));
    Grid->Perform(c.Up, 0, MAKELPARAM(201, 61));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, GridCoord(3, 2));
    EXPECT_EQ(clicks[0].second, c.Button);
    // Down on one cell and up on another is no click.
    Grid->Perform(c.Down, c.Keys, MAKELPARAM(200, 60));
    Grid->Perform(c.Up, 0, MAKELPARAM(280, 60));
    EXPECT_EQ(clicks.size(), 1u);
  }
}

}  // namespace
