// Scrolling of the base grid: the thumb mapping of the cell-mode bar, line steps over hidden
// columns, pixel scrolling clamped to the data, the empty-range guard of the thumb position and
// the column-move auto-scroll timing.
#include "GridTestGrid.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TTestGridEh> MakeGrid(int cols, int rows, int w, int h) {
  auto g = std::make_unique<TTestGridEh>();
  g->SetColCount(cols);
  g->SetRowCount(rows);
  g->SetBounds(0, 0, w, h);
  return g;
}

TEST(GridScroll, ThumbPositionMapsOntoFixedCountAndMaximumTopLeft) {
  auto g = MakeGrid(5, 100, 200, 100);  // rows of 25 pixels, three fit after the fixed one
  struct TCase {
    int Pos, Row;
  } cases[] = {{127, 97}, {0, 1}, {64, 1 + 48}};
  for (const TCase& c : cases) {
    g->ModifyScrollBar(SB_VERT, SB_THUMBPOSITION, c.Pos, true);
    EXPECT_EQ(g->GetTopRow(), c.Row) << "thumb " << c.Pos;
  }
  // Thumb tracking moves only with goThumbTracking.
  g->ModifyScrollBar(SB_VERT, SB_THUMBTRACK, 127, true);
  EXPECT_EQ(g->GetTopRow(), 49);
  g->SetOptions(g->GetOptions() + TGridOptions{goThumbTracking});
  g->ModifyScrollBar(SB_VERT, SB_THUMBTRACK, 127, true);
  EXPECT_EQ(g->GetTopRow(), 97);
}

TEST(GridScroll, LinePageTopAndBottom) {
  auto g = MakeGrid(5, 100, 200, 100);
  g->ModifyScrollBar(SB_VERT, SB_LINEDOWN, 0, true);
  EXPECT_EQ(g->GetTopRow(), 2);
  g->ModifyScrollBar(SB_VERT, SB_PAGEDOWN, 0, true);  // last fully visible (4) - top (2)
  EXPECT_EQ(g->GetTopRow(), 4);
  g->ModifyScrollBar(SB_VERT, SB_PAGEUP, 0, true);  // the old top row becomes the last one
  EXPECT_EQ(g->GetTopRow(), 2);
  g->ModifyScrollBar(SB_VERT, SB_BOTTOM, 0, true);
  EXPECT_EQ(g->GetTopRow(), 97);
  g->ModifyScrollBar(SB_VERT, SB_LINEDOWN, 0, true);  // clamped at the maximum
  EXPECT_EQ(g->GetTopRow(), 97);
  g->ModifyScrollBar(SB_VERT, SB_TOP, 0, true);
  EXPECT_EQ(g->GetTopRow(), 1);
}

TEST(GridScroll, LineStepSkipsZeroWidthColumns) {
  auto g = MakeGrid(10, 5, 200, 100);
  for (int c : {2, 3, 4}) g->SetColWidths(c, 0);
  g->ModifyScrollBar(SB_HORZ, SB_LINEDOWN, 0, true);
  EXPECT_EQ(g->GetLeftCol(), 5);
  g->ModifyScrollBar(SB_HORZ, SB_LINEUP, 0, true);
  EXPECT_EQ(g->GetLeftCol(), 1);
}

TEST(GridScroll, ThumbPositionWhenEveryCellFits) {
  // MulDiv answers -1 for the empty range; the thumb stays at the start.
  EXPECT_EQ(TCustomGridEh::ThumbPosForCell(1, 1, 1), 0);
  EXPECT_EQ(TCustomGridEh::ThumbPosForCell(1, 1, 0), 0);
  EXPECT_EQ(TCustomGridEh::ThumbPosForCell(97, 1, 97), 127);
  EXPECT_EQ(TCustomGridEh::ThumbPosForCell(49, 1, 97), 64);
}

TEST(GridScroll, RowSelectSwitchesTheHorizontalBarToPixels) {
  auto g = MakeGrid(5, 5, 200, 100);
  EXPECT_FALSE(g->IsSmoothHorzScroll());
  g->SetOptions(g->GetOptions() + TGridOptions{goRowSelect});
  EXPECT_TRUE(g->IsSmoothHorzScroll());
  EXPECT_EQ(g->GetHorzDataExtent(), 4 * 65);
  EXPECT_EQ(g->GetHorzScrollPage(), 200 - 65);
  EXPECT_EQ(g->GetHorzScrollStep(), (200 - 65) / 20);
}

TEST(GridScroll, PixelScrollStopsAtTheDataEnd) {
  auto g = MakeGrid(5, 5, 200, 100);
  g->SetOptions(g->GetOptions() + TGridOptions{goRowSelect});
  g->SafeSmoothScrollData(1000, 0);
  TGridDrawInfoEh i = g->Info();
  // The last column and its trailing line end exactly at the client edge: no blank space after
  // the data, and the line is not clipped.
  int end = i.Horz.FirstCellStart;
  for (int c = g->GetLeftCol(); c < g->GetColCount(); ++c) end += g->GetColWidths(c) + 1;
  EXPECT_EQ(end, 200);
  EXPECT_EQ(g->GetLeftCol(), 2);
  EXPECT_EQ(g->GetInCellScrollOffset().X, 60);
  // A further step forward changes nothing.
  g->SafeSmoothScrollData(5, 0);
  EXPECT_EQ(g->GetInCellScrollOffset().X, 60);
  // Back past the start stops at the first scrollable column.
  g->SafeSmoothScrollData(-1000, 0);
  EXPECT_EQ(g->GetLeftCol(), 1);
  EXPECT_EQ(g->GetInCellScrollOffset().X, 0);
}

TEST(GridScroll, PixelStepsWalkAcrossCells) {
  auto g = MakeGrid(5, 5, 200, 100);
  g->SetOptions(g->GetOptions() + TGridOptions{goRowSelect});
  g->SafeSmoothScrollData(70, 0);
  EXPECT_EQ(g->GetLeftCol(), 2);
  EXPECT_EQ(g->GetInCellScrollOffset().X, 5);
  EXPECT_EQ(g->Info().Horz.FirstCellStart, 60);
  g->SafeSmoothScrollData(-10, 0);
  EXPECT_EQ(g->GetLeftCol(), 1);
  EXPECT_EQ(g->GetInCellScrollOffset().X, 60);
  // The vertical axis is not in pixel mode: no movement.
  g->SafeSmoothScrollData(0, 10);
  EXPECT_EQ(g->GetTopRow(), 1);
}

TEST(GridScroll, ColumnMoveTimerInterval) {
  EXPECT_EQ(TCustomGridEh::ColMoveTimerInterval(200, 5), 360);
  EXPECT_EQ(TCustomGridEh::ColMoveTimerInterval(200, 110), 63);
  EXPECT_EQ(TCustomGridEh::ColMoveTimerInterval(0, 5), 60);
}

TEST(GridScroll, TimedScrollMovesTheAnchorWithinTheGrid) {
  auto g = MakeGrid(5, 5, 400, 200);
  g->TimedScroll(TGridScrollDirection{sdRight, sdDown});
  EXPECT_EQ(g->GetAnchor(), GridCoord(2, 2));
  EXPECT_EQ(g->GetCol(), 1);  // the current cell stays: a range grows
  g->TimedScroll(TGridScrollDirection{sdLeft});
  g->TimedScroll(TGridScrollDirection{sdLeft});
  EXPECT_EQ(g->GetAnchor().X, 1);  // never into the fixed column
}

// A change of the fixed count moves the cells between the old and the new count out of the data
// extent or into it: the change foretold is the change the grid makes, on both axes.
TEST(GridScroll, FixedCountChangesTheDataExtentByTheCellsBetween) {
  auto g = MakeGrid(6, 6, 200, 100);
  g->SetColWidths(1, 30);
  g->SetColWidths(2, 0);
  g->SetColWidths(3, 45);
  g->SetRowHeights(2, 40);
  struct TCase {
    int From, To;
  };
  for (const TCase c : {TCase{1, 4}, TCase{4, 2}, TCase{2, 0}, TCase{0, 5}}) {
    g->SetFixedCols(c.From);
    g->SetFixedRows(c.From);
    const int cols = g->GetHorzDataExtent(), rows = g->GetVertDataExtent();
    const int colChange = g->GetChangingGridDataExtendForFixedData(c.From, c.To, false);
    const int rowChange = g->GetChangingGridDataExtendForFixedData(c.From, c.To, true);
    g->SetFixedCols(c.To);
    g->SetFixedRows(c.To);
    EXPECT_EQ(g->GetHorzDataExtent(), cols + colChange) << c.From << " -> " << c.To;
    EXPECT_EQ(g->GetVertDataExtent(), rows + rowChange) << c.From << " -> " << c.To;
    EXPECT_EQ(colChange < 0, c.To > c.From) << "more fixed cells leave less data";
  }
}

// Moving the border between the data and the contra band over the same full count, as the data
// grid does when its columns change: the change foretold is the change the grid makes.
TEST(GridScroll, ContraCountChangesTheDataExtentByTheCellsThatCrossTheBorder) {
  struct TCase {
    int From, To;
  };
  for (const TCase c : {TCase{0, 2}, TCase{2, 3}, TCase{3, 1}, TCase{2, 0}}) {
    auto g = MakeGrid(8, 8, 200, 100);
    for (const bool rows : {false, true}) {
      auto place = [&](int contra) {
        if (rows) {
          g->SetContraRowCount(0);
          g->SetRowCount(8 - contra);
          g->SetContraRowCount(contra);
        } else {
          g->SetContraColCount(0);
          g->SetColCount(8 - contra);
          g->SetContraColCount(contra);
        }
      };
      place(c.From);
      for (int i = 1; i < 8 - c.From; ++i) {
        if (rows)
          g->SetRowHeights(i, 10 + 3 * i);
        else
          g->SetColWidths(i, i == 4 ? 0 : 20 + 5 * i);
      }
      const int before = rows ? g->GetVertDataExtent() : g->GetHorzDataExtent();
      const int change = g->GetChangingGridDataExtendForContraData(c.From, c.To, rows);
      place(c.To);
      const int after = rows ? g->GetVertDataExtent() : g->GetHorzDataExtent();
      EXPECT_EQ(after, before + change) << (rows ? "rows " : "columns ") << c.From << " -> " << c.To;
      EXPECT_EQ(change < 0, c.To > c.From) << "more contra cells leave less data";
    }
  }
}

}  // namespace
