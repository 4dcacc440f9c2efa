// The base grid in a window: bringing cells into view, the scroll bar thumb, the in-place
// editor's key routing and text round trip, typing into a cell, column sizing and cell clicks
// with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <map>

#include "GridTestGrid.h"
#include "ui/Forms.h"

namespace {

struct WindowGrid : ::testing::Test {
  TForm* form = nullptr;
  TTestGridEh* grid = nullptr;
  std::map<std::pair<int, int>, String> cells;

  void SetUp() override {
    InitializeForms();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 420, 260);
    grid = new TTestGridEh(form);
    static_cast<TControl*>(grid)->SetParent(form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetRowCount(60);
    grid->OnGetEditText = [this](TObject*, int c, int r, String& v) { v = cells[{c, r}]; };
    grid->OnSetEditText = [this](TObject*, int c, int r, const String& v) { cells[{c, r}] = v; };
    form->Show();
    form->SetActiveControl(grid);
    grid->SetFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete form;
    QApplication::processEvents();
  }
  void EnableEditing(TGridOptions extra = TGridOptions()) {
    grid->SetOptions(grid->GetOptions() + TGridOptions{goEditing} + extra);
  }
};

TEST_F(WindowGrid, ClampInViewScrollsToTheCell) {
  ASSERT_TRUE(grid->HandleAllocated());
  grid->MoveColRow(1, 50, true, true);
  TGridDrawInfoEh i = grid->Info();
  EXPECT_LE(grid->GetTopRow(), 50);
  EXPECT_GE(i.Vert.LastFullVisibleCell, 50);
  EXPECT_EQ(i.Vert.LastFullVisibleCell, 50);  // scrolled just enough
  grid->MoveColRow(1, 3, true, true);
  EXPECT_EQ(grid->GetTopRow(), 3);
}

TEST_F(WindowGrid, ThumbStaysAtZeroWhenEveryRowFits) {
  grid->SetRowCount(3);
  grid->UpdateScrollPos();
  EXPECT_EQ(grid->GetScrollPos(SB_VERT), 0);
  grid->SetRowCount(60);
  grid->SetTopRow(20);
  grid->UpdateScrollPos();
  TScrollInfo si;
  si.fMask = SIF_ALL;
  grid->GetScrollInfo(SB_VERT, si);
  EXPECT_GT(grid->GetScrollPos(SB_VERT), 0) << si.nMin << ".." << si.nMax << " page " << si.nPage << " showing "
                                            << grid->GetShowing();
}

TEST_F(WindowGrid, EditorShowsTheCellTextAndWritesItBack) {
  cells[{1, 1}] = "abc";
  EnableEditing();
  grid->ShowEditor();
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed);
  EXPECT_TRUE(ed->EditorVisible());
  EXPECT_EQ(ed->GetText(), String("abc"));
  EXPECT_EQ(ed->GetBoundsRect(), grid->CellEditRect(1, 1));
  ed->SetText("xyz");
  grid->HideEditor();
  EXPECT_FALSE(ed->EditorVisible());
  EXPECT_EQ(cells[(std::pair<int, int>{1, 1})], String("xyz"));
}

TEST_F(WindowGrid, EditorKeyRouting) {
  cells[{1, 1}] = "hello";
  EnableEditing();
  grid->ShowEditor();
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed);
  // Without goAlwaysShowEditor, Left and Right never leave the editor.
  ed->SetSelStart(5);
  ed->SetSelLength(0);
  WORD k = VK_RIGHT;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(grid->GetCol(), 1);
  // Up, Down and Tab go to the grid.
  k = VK_DOWN;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(k, 0);
  EXPECT_EQ(grid->GetRow(), 2);
  k = VK_TAB;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(grid->GetCol(), 2);
}

TEST_F(WindowGrid, EditorEdgesWithAlwaysShowEditor) {
  cells[{1, 1}] = "hello";
  EnableEditing(TGridOptions{goAlwaysShowEditor});
  grid->ShowEditor();
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed);
  ed->SetSelStart(2);
  ed->SetSelLength(0);
  WORD k = VK_RIGHT;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(grid->GetCol(), 1) << "the caret in the middle moves inside the text";
  ed->SetSelStart(5);
  ed->SetSelLength(0);
  k = VK_RIGHT;
  ed->KeyDown(k, TShiftState());
  EXPECT_EQ(grid->GetCol(), 2) << "at the end the grid moves on";
}

TEST_F(WindowGrid, TypingIntoACellOpensTheEditor) {
  cells[{1, 1}] = "old";
  EnableEditing();
  grid->Perform(WM_CHAR, 'n', 0);
  TInplaceEdit* ed = grid->InplaceEditor();
  ASSERT_TRUE(ed);
  EXPECT_TRUE(grid->GetEditorMode());
  EXPECT_EQ(ed->GetText(), String("n"));  // the whole old text was selected and replaced
  QChar enter(13);
  ed->KeyPress(enter);  // Enter goes to the grid first: it closes the editor
  EXPECT_FALSE(grid->GetEditorMode());
  EXPECT_EQ(cells[(std::pair<int, int>{1, 1})], String("n"));
}

TEST_F(WindowGrid, ReadOnlyEditorDropsTyping) {
  struct ReadOnlyGrid : TTestGridEh {
    using TTestGridEh::TTestGridEh;
    bool CanEditModify() override { return false; }
  };
  auto* ro = new ReadOnlyGrid(form);
  static_cast<TControl*>(ro)->SetParent(form);
  ro->SetBounds(0, 0, 300, 150);
  ro->SetOptions(ro->GetOptions() + TGridOptions{goEditing});
  ro->OnGetEditText = [](TObject*, int, int, String& v) { v = "keep"; };
  form->SetActiveControl(ro);
  ro->SetFocus();
  QApplication::processEvents();
  ro->ShowEditor();
  ASSERT_TRUE(ro->InplaceEditor());
  ro->InplaceEditor()->TypeChar('x');
  ro->InplaceEditor()->TypeChar(QChar(8));
  EXPECT_EQ(ro->InplaceEditor()->GetText(), String("keep"));
}

TEST_F(WindowGrid, ColumnSizingWithTheMouse) {
  grid->SetOptions(grid->GetOptions() + TGridOptions{goColSizing});
  // The line after column 1 is at x 129; drag it 20 pixels right.
  grid->MouseDown(mbLeft, TShiftState{ssLeft}, 130, 5);
  EXPECT_EQ(grid->GetGridState(), gsColSizing);
  grid->MouseMove(TShiftState{ssLeft}, 150, 5);
  grid->MouseUp(mbLeft, TShiftState(), 150, 5);
  EXPECT_EQ(grid->GetGridState(), gsNormal);
  EXPECT_EQ(grid->GetColWidths(1), 64 + 20);
  // Dragging to a width of 1 or less keeps the old width.
  grid->MouseDown(mbLeft, TShiftState{ssLeft}, 149, 5);
  grid->MouseMove(TShiftState{ssLeft}, 66, 5);
  grid->MouseUp(mbLeft, TShiftState(), 66, 5);
  EXPECT_EQ(grid->GetColWidths(1), 84);
}

TEST_F(WindowGrid, SelectingByDraggingTheMouse) {
  grid->MouseDown(mbLeft, TShiftState{ssLeft}, 70, 30);  // cell (1, 1)
  EXPECT_EQ(grid->GetGridState(), gsSelecting);
  grid->MouseMove(TShiftState{ssLeft}, 140, 80);  // cell (2, 3)
  grid->MouseUp(mbLeft, TShiftState(), 140, 80);
  EXPECT_EQ(grid->GetSelection(), TGridRect(1, 1, 2, 3));
  EXPECT_EQ(grid->GetGridState(), gsNormal);
}

TEST_F(WindowGrid, CellClickOnlyWhenDownAndUpOnTheSameCell) {
  std::vector<TGridCoord> clicks;
  grid->OnCellMouseClick = [&](TCustomGridEh*, TGridCoord c, TMouseButton, TShiftState, int, int) {
    clicks.push_back(c);
  };
  grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 30));
  grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(140, 30));
  EXPECT_TRUE(clicks.empty());
  grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 30));
  grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(141, 31));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], GridCoord(2, 1));
}

TEST_F(WindowGrid, CellClickReportsEachButton) {
  struct Case {
    UINT down, up;
    WPARAM keys;
    TMouseButton button;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, mbLeft},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, mbRight},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, mbMiddle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.button));
    std::vector<std::pair<TGridCoord, TMouseButton>> clicks;
    grid->OnCellMouseClick = [&](TCustomGridEh*, TGridCoord cell, TMouseButton b, TShiftState, int, int) {
      clicks.push_back({cell, b});
    };
    grid->Perform(c.down, c.keys, MAKELPARAM(200, 60));
    grid->Perform(c.up, 0, MAKELPARAM(201, 61));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, GridCoord(3, 2));
    EXPECT_EQ(clicks[0].second, c.button);
    // Down on one cell and up on another is no click.
    grid->Perform(c.down, c.keys, MAKELPARAM(200, 60));
    grid->Perform(c.up, 0, MAKELPARAM(280, 60));
    EXPECT_EQ(clicks.size(), 1u);
  }
}

}  // namespace
