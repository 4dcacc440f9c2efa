// Base grid behaviour found wanting when tried as a user would: a hidden last column must not
// become the maximum left column, pixel scrolling must reach the very end of the data, and a
// cell edited in place shows its new text as soon as the editor closes.
#include "GridWindowTestSupport.h"
#include "ui/Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <map>

namespace {

struct MendGridFixture : TTextGridWindow {
  void SetUp() override { OpenWindow(); }
};

TEST_F(MendGridFixture, AHiddenLastColumnIsNeverTheMaximumLeftColumn) {
  Grid->SetColCount(4);
  Grid->SetColWidths(1, 80);
  Grid->SetColWidths(2, 900);  // wider than the whole client area
  Grid->SetColWidths(3, 0);    // hidden
  TGridDrawInfoEh info = Grid->Info();
  EXPECT_EQ(Grid->CalcMaxTopLeft(GridCoord(3, Grid->GetRowCount() - 1), info).X, 2);
  Grid->ModifyScrollBar(SB_HORZ, SB_BOTTOM, 0, true);
  EXPECT_EQ(Grid->GetLeftCol(), 2) << "scrolled to its end the grid still shows a data column";
  Grid->SetColWidths(3, -1);  // hidden with a line width of -1
  Grid->SetLeftCol(1);
  Grid->ModifyScrollBar(SB_HORZ, SB_BOTTOM, 0, true);
  EXPECT_EQ(Grid->GetLeftCol(), 2);
}

TEST_F(MendGridFixture, PixelScrollingReachesTheEndOfTheData) {
  Grid->SetColCount(12);
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowSelect});  // horizontal pixel scrolling
  ASSERT_TRUE(Grid->IsSmoothHorzScroll());
  Grid->ModifyScrollBar(SB_HORZ, SB_BOTTOM, 0, true);
  Grid->UpdateScrollPos();
  EXPECT_EQ(Grid->GetHorzScrollPos(), Grid->GetHorzDataExtent() - Grid->GetHorzScrollPage())
      << "the bar reaches its end";
  TGridDrawInfoEh info = Grid->Info();
  EXPECT_EQ(info.Horz.GridBoundary, info.Horz.ContraStart) << "the last column's trailing line is on screen";
  Grid->ModifyScrollBar(SB_HORZ, SB_LINEDOWN, 0, true);
  EXPECT_EQ(Grid->GetHorzScrollPos(), Grid->GetHorzDataExtent() - Grid->GetHorzScrollPage()) << "and no further";
}

TEST_F(MendGridFixture, TheCellShowsItsNewTextAsSoonAsTheEditorCloses) {
  Cells[{1, 1}] = "old";
  Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
  Grid->Perform(WM_CHAR, 'n', 0);
  TInplaceEdit* ed = Grid->InplaceEditor();
  ASSERT_TRUE(ed && ed->EditorVisible());
  QApplication::processEvents();
  QRegion pending;
  Grid->BackingImage(pending);  // everything painted so far
  QChar enter(13);
  ed->KeyPress(enter);
  EXPECT_FALSE(ed->EditorVisible());
  EXPECT_EQ(Cells[(std::pair<int, int>{1, 1})], String("n"));
  // The window keeps its pixels and repaints only what is invalid: the cell under the editor
  // must be among it, or it keeps showing the old text.
  Grid->BackingImage(pending);
  TRect cell = Grid->CellRect(1, 1);
  int border = (Grid->GetWidth() - Grid->GetClientWidth()) / 2;
  QPoint centre((cell.Left + cell.Right) / 2 + border, (cell.Top + cell.Bottom) / 2 + border);
  EXPECT_TRUE(pending.contains(centre)) << "the cell under the editor is painted again";
}

}  // namespace
