// The data grid and its window: a resize made while an update runs is caught up when the update
// ends, and an outside horizontal scroll bar shows and drives the left column.
#include <gtest/gtest.h>

#include <QApplication>

#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"
#include "ui/StdCtrls.h"

namespace {

struct WindowFixture : GridFixture {
  void Columns(int count, int width) {
    for (int i = 0; i < count; i++) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(i % 2 ? QStringLiteral("Name") : QStringLiteral("Id"));
      c->SetWidth(width);
    }
  }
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
  Grid->SetAutoFitColWidths(true);
  QApplication::processEvents();
  const int fitted = DataWidth();
  Grid->BeginUpdate();
  Grid->SetWidth(Grid->GetWidth() - 200);
  QApplication::processEvents();
  EXPECT_TRUE(Grid->GetIndicatorChanged());
  EXPECT_EQ(DataWidth(), fitted) << "no relayout inside the update";
  Grid->EndUpdate();
  EXPECT_FALSE(Grid->GetIndicatorChanged());
  EXPECT_LT(DataWidth(), fitted - 150) << "the columns fit the narrower window";
}

TEST_F(WindowFixture, AnOutsideHorizontalBarShowsAndMovesTheLeftColumn) {
  Columns(12, 90);
  Attach(MakeGridTable(5));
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
  const int lastLeft = Grid->GetLeftCol();
  EXPECT_GT(lastLeft, Grid->GetFixedCols() + 1);
  EXPECT_EQ(bar->GetPosition(), 127);
  // Moving the grid by a column moves the bar between its ends.
  Grid->Perform(WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Grid->GetLeftCol(), lastLeft - 1);
  EXPECT_GT(bar->GetPosition(), 0);
  EXPECT_LT(bar->GetPosition(), 127);
  Grid->SetLeftCol(Grid->GetFixedCols());
  EXPECT_EQ(bar->GetPosition(), 0);
  // Narrow columns all fit: nothing to scroll.
  for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) Grid->GetColumns()->GetColumn(i)->SetWidth(20);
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
  const int range = Grid->GetHorzDataExtent() - Grid->GetHorzScrollPage();
  ASSERT_GT(range, 127);
  EXPECT_EQ(bar->GetMax(), range);
  Grid->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
  EXPECT_EQ(Grid->GetHorzScrollPos(), 200);
  EXPECT_EQ(bar->GetPosition(), 200);
  Grid->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(bar->GetPosition(), 200 + Grid->GetHorzScrollStep());
  Grid->GetHorzScrollBar()->SetExtScrollBar(nullptr);
}
