// The data grid and its window: a resize made while an update runs is caught up when the update
// ends, and an outside horizontal scroll bar shows and drives the left column.
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Columns alternate between Id (even index) and Name (odd index), the two fields of MakeGridTable.
struct WindowFixture : GridFixture {
  void Columns(int count, int width) {
    for (int i = 0; i < count; i++) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(i % 2 ? QStringLiteral("Name") : QStringLiteral("Id"));
      c->SetWidth(width);
    }
  }
  // Starts at GetIndicatorOffset so the indicator column stays out of the sum.
  int DataWidth() {
    int sum = 0;
    for (int i = Grid->GetIndicatorOffset(); i < Grid->GetColCount(); i++) sum += Grid->GetColWidths(i);
    return sum;
  }
};

}  // namespace

TEST_F(WindowFixture, AResizeDuringAnUpdateIsFollowedWhenTheUpdateEnds) {
  Columns(2, 100);
  Attach(MakeGridTable(30));
  // Autofit is on before the first settle, so fitted is the width the columns take to fill the
  // grid.
  Grid->WriteAutoFitColWidths(true);
  QApplication::processEvents();
  const int fitted = DataWidth();
  Grid->BeginUpdate();
  Grid->SetWidth(Grid->GetWidth() - 200);
  QApplication::processEvents();
  // Inside the update the 200-pixel shrink only raises the indicator-changed flag; EndUpdate must
  // then lay the columns out and clear it.
  EXPECT_TRUE(Grid->GetIndicatorChanged());
  EXPECT_EQ(DataWidth(), fitted) << "no relayout inside the update";
  Grid->EndUpdate();
  EXPECT_FALSE(Grid->GetIndicatorChanged());
  EXPECT_LT(DataWidth(), fitted - 150) << "the columns fit the narrower window";
}

TEST_F(WindowFixture, AnOutsideHorizontalBarShowsAndMovesTheLeftColumn) {
  Columns(12, 90);
  Attach(MakeGridTable(5));
  // Without smooth stepping the outside bar counts in steps, not pixels.
  Grid->GetHorzScrollBar()->SetSmoothStep(false);
  auto* bar = new TScrollBar(Form);
  bar->SetParent(Form);
  bar->SetBounds(0, 300, 500, 16);
  Grid->GetHorzScrollBar()->SetExtScrollBar(bar);
  QApplication::processEvents();
  EXPECT_EQ(bar->GetMin(), 0);
  EXPECT_EQ(bar->GetMax(), 127);
  EXPECT_EQ(bar->GetPosition(), 0);
  // The bar's end moves the grid to its last left column, and the bar stays there.
  Grid->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 127), 0);
  // The thumb at the bar's end scrolls to the last left column, and the bar keeps its end
  // position.
  const int lastLeft = Grid->GetLeftCol();
  EXPECT_GT(lastLeft, Grid->GetFixedCols() + 1);
  EXPECT_EQ(bar->GetPosition(), 127);
  // Moving the grid by a column moves the bar between its ends.
  Grid->Perform(WM_HSCROLL, SB_LINEUP, 0);
  // One line up is one column, which takes the bar off its end without reaching 0.
  EXPECT_EQ(Grid->GetLeftCol(), lastLeft - 1);
  EXPECT_GT(bar->GetPosition(), 0);
  EXPECT_LT(bar->GetPosition(), 127);
  Grid->SetLeftCol(Grid->GetFixedCols());
  EXPECT_EQ(bar->GetPosition(), 0);
  // Narrow columns all fit: nothing to scroll.
  for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) Grid->GetColumns()->GetColumn(i)->SetWidth(20);
  // Twelve 20-pixel columns take 240 of the 500 pixels, so nothing scrolls and the range collapses
  // to 0.
  QApplication::processEvents();
  EXPECT_EQ(bar->GetMax(), 0);
  EXPECT_EQ(bar->GetPosition(), 0);
  Grid->GetHorzScrollBar()->SetExtScrollBar(nullptr);
}

TEST_F(WindowFixture, UnderPixelScrollingTheOutsideBarCountsPixels) {
  Columns(12, 90);
  Attach(MakeGridTable(5));
  ASSERT_TRUE(Grid->GetHorzScrollBar()->GetSmoothStep());
  auto* bar = new TScrollBar(Form);
  bar->SetParent(Form);
  Grid->GetHorzScrollBar()->SetExtScrollBar(bar);
  QApplication::processEvents();
  // The range is the data extent less one page; twelve 90-pixel columns make about 1080 pixels
  // against a page under 500.
  const int range = Grid->GetHorzDataExtent() - Grid->GetHorzScrollPage();
  ASSERT_GT(range, 127);
  EXPECT_EQ(bar->GetMax(), range);
  Grid->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
  EXPECT_EQ(Grid->GetHorzScrollPos(), 200);
  EXPECT_EQ(bar->GetPosition(), 200);
  Grid->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
  // A line step adds GetHorzScrollStep pixels to the position.
  EXPECT_EQ(bar->GetPosition(), 200 + Grid->GetHorzScrollStep());
  Grid->GetHorzScrollBar()->SetExtScrollBar(nullptr);
}

namespace {

/// A popup menu that notes where it was asked to show instead of showing.
class TNotingMenu : public TPopupMenu {
public:
  using TPopupMenu::TPopupMenu;
  // Records the point instead of opening a menu, so the test sees which menu was asked and where.
  void Popup(int x, int y) override { Shown.push_back(TPoint(x, y)); }
  std::vector<TPoint> Shown;
};

}  // namespace

TEST_F(WindowFixture, ARightClickOnAColumnWithItsOwnMenuShowsThatMenuInsteadOfTheGrids) {
  Columns(2, 120);
  Attach(MakeGridTable(3));
  auto* columnMenu = new TNotingMenu(Form);
  auto* gridMenu = new TNotingMenu(Form);
  Grid->GetColumns()->GetColumn(1)->SetPopupMenu(columnMenu);
  Grid->SetPopupMenu(gridMenu);
  QApplication::processEvents();
  // Right-clicks the middle of a data column's cell in the second data row and returns that point
  // in screen coordinates.
  auto rightClick = [&](int dataCol) {
    const TRect cell = Grid->CellRect(Grid->DataToRawColumn(dataCol), Grid->GetTopDataOffset() + 1);
    const TPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    Grid->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.X, at.Y));
    Grid->Perform(WM_RBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    return Grid->ClientToScreen(at);
  };
  const TPoint screen = rightClick(1);
  ASSERT_EQ(columnMenu->Shown.size(), 1u);
  EXPECT_EQ(columnMenu->Shown[0], screen);
  EXPECT_EQ(columnMenu->GetPopupComponent(), Grid);
  EXPECT_TRUE(gridMenu->Shown.empty());
  rightClick(0);
  EXPECT_EQ(columnMenu->Shown.size(), 1u);
  EXPECT_EQ(gridMenu->Shown.size(), 1u) << "a column without a menu leaves it to the grid's";
  // With AutoPopup off the column's menu is passed over and the grid's menu shows.
  columnMenu->SetAutoPopup(false);
  rightClick(1);
  EXPECT_EQ(columnMenu->Shown.size(), 1u);
  EXPECT_EQ(gridMenu->Shown.size(), 2u);
}

TEST_F(WindowFixture, TimedScrollingUpOrDownMovesToTheRecordJustOutsideTheRows) {
  Columns(2, 100);
  Attach(MakeGridTable(40));
  FitRows(5);
  Table->SetRecNo(10);
  QApplication::processEvents();
  const int top = Grid->GetTopRow();
  // The record in the top visible row: 10 minus how far the current grid row lies below the top
  // row.
  const int firstShown = 10 - (Grid->GetRow() - top);
  const int rows = Grid->GetVisibleRowCount();
  // Down lands just past the visible rows, e.g. first shown 8 with five rows shown gives record
  // 13.
  Grid->TimedScroll(TGridScrollDirection{sdDown});
  EXPECT_EQ(Table->GetRecNo(), firstShown + rows);
  const int newFirst = Table->GetRecNo() - (Grid->GetRow() - Grid->GetTopRow());
  Grid->TimedScroll(TGridScrollDirection{sdUp});
  EXPECT_EQ(Table->GetRecNo(), newFirst - 1);
}

TEST_F(WindowFixture, ScalingTheFormScalesTheColumnsByRunningSums) {
  Columns(4, 33);
  Attach(MakeGridTable(2));
  QApplication::processEvents();
  const int width = Grid->GetWidth();
  // Each 33-pixel column becomes 49.5; rounded running sums 50, 99, 149 and 198 give widths 50,
  // 49, 50, 49, keeping the total at 198.
  Form->ScaleBy(3, 2);
  std::vector<int> w;
  for (int i = 0; i < 4; i++) w.push_back(Grid->GetColumns()->GetColumn(i)->GetWidth());
  EXPECT_EQ(w, (std::vector<int>{50, 49, 50, 49}));
  EXPECT_EQ(Grid->GetWidth(), width * 3 / 2);
}

TEST_F(WindowFixture, TitleAndFooterFontsFollowAGridFontThatFollowsTheForm) {
  Columns(2, 100);
  Attach(MakeGridTable(2));
  ASSERT_TRUE(Grid->GetParentFont());
  // While ParentFont holds, the form's size reaches the grid font and from it the title and footer
  // fonts.
  Form->GetFont()->SetSize(14);
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetFont()->GetSize(), 14);
  EXPECT_EQ(Grid->GetTitleFont()->GetSize(), 14);
  EXPECT_EQ(Grid->GetFooterFont()->GetSize(), 14);
  EXPECT_TRUE(Grid->GetParentFont()) << "following the form is no font of its own";
  // A grid with a font of its own keeps its titles when the form's font changes.
  Grid->GetFont()->SetSize(10);
  Grid->GetTitleFont()->SetSize(9);
  Form->GetFont()->SetSize(12);
  EXPECT_EQ(Grid->GetTitleFont()->GetSize(), 9);
}

TEST_F(WindowFixture, PreferringTheIncrementalSearchTheGridWantsTypedCharactersAlsoInRowSelection) {
  Columns(2, 100);
  Attach(MakeGridTable(2));
  // With row selection alone the grid does not ask for typed characters; adding incremental search
  // with its preference makes WM_GETDLGCODE ask for them.
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgRowSelect});
  EXPECT_EQ(Grid->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0);
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghIncSearch, dghPreferIncSearch});
  EXPECT_NE(Grid->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0);
}
