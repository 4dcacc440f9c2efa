// Geometry of the base grid: draw info of the bands, cells from points at cell edges, zero
// widths, indents, contra cells, sizing zones, cell rectangles, counts and their errors.
#include "GridTestGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A 5 x 5 grid of 64 x 24 cells with 1-pixel lines, 200 x 100 pixels, no window yet (the draw
// info then uses Width and Height).
std::unique_ptr<TTestGridEh> MakeGrid(int w = 200, int h = 100) {
  auto g = std::make_unique<TTestGridEh>();
  g->SetBounds(0, 0, w, h);
  return g;
}

TEST(GridGeometry, DefaultsAfterConstruction) {
  TTestGridEh g;
  EXPECT_EQ(g.GetColCount(), 5);
  EXPECT_EQ(g.GetRowCount(), 5);
  EXPECT_EQ(g.GetOptions().Mask(), 31u);
  EXPECT_EQ(g.GetDesignOptionsBoost().Mask(), 704u);
  EXPECT_EQ(g.GetWidth(), 5 * 64);
  EXPECT_EQ(g.GetHeight(), 5 * 24);
  EXPECT_EQ(g.GetCol(), 1);
  EXPECT_EQ(g.GetRow(), 1);
  EXPECT_EQ(g.GetFixedLineColor(), clBlack);
  g.SetFlat(true);
  EXPECT_EQ(g.GetFixedLineColor(), clGray);
}

TEST(GridGeometry, AxisBoundaries) {
  auto g = MakeGrid();
  TGridDrawInfoEh i = g->Info();
  EXPECT_EQ(i.Horz.EffectiveLineWidth, 1);
  EXPECT_EQ(i.Horz.FixedBoundary, 65);
  EXPECT_EQ(i.Horz.ContraStart, 200);
  EXPECT_EQ(i.Horz.LastFullVisibleCell, 2);  // columns 1 and 2 end at 130 and 195
  EXPECT_EQ(i.Horz.FullVisBoundary, 195);
  EXPECT_EQ(i.Horz.GridBoundary, 200);
  EXPECT_EQ(i.Vert.FixedBoundary, 25);
  EXPECT_EQ(i.Vert.LastFullVisibleCell, 3);  // rows end at 50, 75, 100
  // Without line options no line width is taken.
  g->SetOptions(TGridOptions{goRangeSelect});
  i = g->Info();
  EXPECT_EQ(i.Horz.EffectiveLineWidth, 0);
  EXPECT_EQ(i.Horz.FixedBoundary, 64);
}

// The rows that fit, walked one by one here, against the draw info, which fits the rows of the
// default height a run at a time: own heights among them, a hidden row, a zero default height,
// a window ending on a row's line or inside a row, a grid scrolled down, fewer rows than fit.
TEST(GridGeometry, FullyVisibleRowsMatchARowByRowWalk) {
  struct TCase {
    const char* What;
    int DefaultHeight;
    std::vector<std::pair<int, int>> Own;  // row, height
    int WindowHeight, TopRow;
  } cases[] = {
      {"all of the default height", 24, {}, 100, 1},
      {"window ends on a row's line", 24, {}, 25 + 3 * 25, 1},
      {"a row's line falls just outside the window", 24, {}, 25 + 3 * 25 - 1, 1},
      {"a row's last pixel falls outside", 24, {}, 25 + 3 * 25 - 2, 1},
      {"own heights among them", 24, {{3, 40}, {4, 10}, {9, 60}}, 300, 1},
      {"own heights side by side at the top", 24, {{1, 5}, {2, 7}}, 120, 1},
      {"a hidden row", 24, {{2, -1}}, 150, 1},
      {"zero default height with lines", 0, {{5, 30}}, 120, 1},
      {"scrolled down past an own height", 24, {{3, 40}}, 200, 6},
      {"own height that does not fit", 24, {{3, 500}}, 200, 1},
      {"fewer rows than the window holds", 24, {{7, 30}}, 2000, 1},
  };
  for (const TCase& c : cases) {
    auto g = MakeGrid(200, c.WindowHeight);
    g->SetRowCount(40);
    g->SetDefaultRowHeight(c.DefaultHeight);
    for (auto [row, height] : c.Own) g->SetRowHeights(row, height);
    g->SetTopRow(c.TopRow);
    const TGridAxisDrawInfoEh v = g->Info().Vert;
    ASSERT_EQ(v.FirstGridCell, c.TopRow) << c.What;
    int boundary = v.FirstCellStart, last = v.FirstGridCell, fullEnd = v.FixedBoundary;
    bool cut = false;
    for (int i = v.FirstGridCell; i < g->GetRowCount() && !cut; ++i) {
      const int edge = boundary + std::max(0, g->GetRowHeights(i) + v.EffectiveLineWidth);
      cut = edge > v.ContraStart + v.EffectiveLineWidth;
      if (!cut) boundary = fullEnd = edge, last = i;
    }
    EXPECT_EQ(v.LastFullVisibleCell, last) << c.What;
    EXPECT_EQ(v.FullVisBoundary, fullEnd) << c.What;
    EXPECT_EQ(v.GridBoundary, cut ? v.ContraStart : boundary) << c.What;
  }
}

TEST(GridGeometry, FrozenBoundaryCountsBackFromTheFixedBoundary) {
  auto g = MakeGrid(400, 200);
  g->SetColCount(8);
  g->SetFixedCols(3);
  g->SetFrozenColCount(2);
  TGridDrawInfoEh i = g->Info();
  EXPECT_EQ(i.Horz.FixedBoundary, 195);
  EXPECT_EQ(i.Horz.FrozenBoundary, 65);
  EXPECT_EQ(i.Horz.FrozenCellCount, 2);
}

TEST(GridGeometry, CellFromPointAtEdges) {
  struct TCase {
    const char* What;
    int ColWidth2, LeftIndent, X;
    int Col;
  } cases[] = {
      {"first pixel", 64, 0, 0, 0},
      {"last pixel of the fixed cell", 64, 0, 63, 0},
      {"fixed cell's line", 64, 0, 64, 0},
      {"first scrollable pixel", 64, 0, 65, 1},
      {"line after column 1", 64, 0, 129, 1},
      {"column 2", 64, 0, 130, 2},
      {"zero-width column takes its line pixel", 0, 0, 130, 2},
      {"after the zero-width column", 0, 0, 131, 3},
      {"inside the left indent", 64, 5, 4, -1},
      {"first pixel after the indent", 64, 5, 5, 0},
  };
  for (const TCase& c : cases) {
    auto g = MakeGrid(400, 100);
    g->SetColWidths(2, c.ColWidth2);
    g->OutBoundaryData()->SetLeftIndent(c.LeftIndent);
    EXPECT_EQ(g->CalcCoordFromPoint(c.X, 30, g->Info()).X, c.Col) << c.What;
  }
}

TEST(GridGeometry, MouseCoordOutsideCellsIsMinusOneForBoth) {
  auto g = MakeGrid(400, 100);
  EXPECT_EQ(g->MouseCoord(399, 30), GridCoord(-1, -1));  // right of the last column
  EXPECT_EQ(g->MouseCoord(70, 30), GridCoord(1, 1));
}

TEST(GridGeometry, ContraColumnsStayAtTheRightEdge) {
  auto g = MakeGrid(300, 100);
  g->SetContraColCount(2);
  TGridDrawInfoEh i = g->Info();
  EXPECT_EQ(i.Horz.ContraStart, 300 - 2 * 65 - 1);
  EXPECT_EQ(g->CalcCoordFromPoint(170, 30, i).X, 5);
  EXPECT_EQ(g->CalcCoordFromPoint(234, 30, i).X, 5);
  EXPECT_EQ(g->CalcCoordFromPoint(235, 30, i).X, 6);
  // A regular column never reaches into the pinned band.
  EXPECT_LE(i.Horz.GridBoundary, i.Horz.ContraStart);
  EXPECT_EQ(g->CellRect(5, 1).Left, 170);
  EXPECT_THROW(g->SetContraColCount(-1), Exception);
  try {
    g->SetContraRowCount(-1);
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), String("FContraRowCount can not be negative."));
  }
}

TEST(GridGeometry, MaxTopLeftSkipsZeroWidthColumns) {
  auto g = MakeGrid();
  TGridCoord last = GridCoord(4, 4);
  EXPECT_EQ(g->CalcMaxTopLeft(last, g->Info()).X, 3);
  g->SetColWidths(3, 0);
  EXPECT_EQ(g->CalcMaxTopLeft(last, g->Info()).X, 2);
  // Asked for the zero-width column itself, the answer is a visible one.
  g->SetColCount(10);
  g->SetColWidths(9, 0);
  int answer = g->CalcMaxTopLeft(GridCoord(9, 4), g->Info()).X;
  EXPECT_GT(g->GetColWidths(answer), 0);
}

TEST(GridGeometry, SizingZoneAroundALine) {
  struct TCase {
    int LineWidth, X;
    bool Hit;
  } cases[] = {
      // 1-pixel line at the edge 129: from 3 pixels before to 4 after, both included.
      {1, 125, false}, {1, 126, true}, {1, 129, true}, {1, 133, true}, {1, 134, false},
      // 7-pixel line at the edge 135: from the edge to 7 pixels after it.
      {7, 134, false}, {7, 135, true}, {7, 142, true}, {7, 143, false},
  };
  for (const TCase& c : cases) {
    auto g = MakeGrid(400, 100);
    g->SetOptions(g->GetOptions() + TGridOptions{goColSizing});
    g->SetGridLineWidth(c.LineWidth);
    TGridDrawInfoEh info = g->Info();
    TGridState state;
    int index = -1, pos = 0, ofs = 0;
    g->CalcSizingState(c.X, 5, state, index, pos, ofs, info);
    EXPECT_EQ(state == gsColSizing, c.Hit) << "line " << c.LineWidth << " x " << c.X;
    if (c.Hit) {
      EXPECT_EQ(index, 1);
      EXPECT_EQ(ofs, pos - c.X);
    }
  }
}

TEST(GridGeometry, SizingNeedsTheOptionAndTheTitleRows) {
  auto g = MakeGrid(400, 100);
  TGridDrawInfoEh info = g->Info();
  TGridState state;
  int index, pos, ofs;
  g->CalcSizingState(129, 5, state, index, pos, ofs, info);
  EXPECT_EQ(state, gsNormal);
  g->SetOptions(g->GetOptions() + TGridOptions{goColSizing});
  info = g->Info();
  g->CalcSizingState(129, 40, state, index, pos, ofs, info);  // a data row
  EXPECT_EQ(state, gsNormal);
  EXPECT_TRUE(g->Sizing(129, 5));
}

// Columns 5 and 6 pinned to the right edge of a 300-pixel grid: column 5 runs from 170 to 233,
// its line at 234 sizes it (from 3 pixels before to 4 after), the pixels between are no edge.
TEST(GridGeometry, SizingZonesOfTheContraColumns) {
  auto g = MakeGrid(300, 100);
  g->SetOptions(g->GetOptions() + TGridOptions{goColSizing});
  g->SetContraColCount(2);
  TGridDrawInfoEh info = g->Info();
  ASSERT_EQ(info.Horz.ContraStart, 169);
  struct TCase {
    int X;
    TGridState State;
    int Index, Ofs;
  } cases[] = {{230, gsNormal, -1, 0}, {231, gsColSizing, 5, 3}, {234, gsColSizing, 5, 0},
               {238, gsColSizing, 5, -4}, {239, gsNormal, -1, 0}, {200, gsNormal, -1, 0}};
  for (const TCase& c : cases) {
    TGridState state;
    int index = 0, pos = 0, ofs = 0;
    g->CalcSizingState(c.X, 5, state, index, pos, ofs, info);
    EXPECT_EQ(state, c.State) << "x " << c.X;
    EXPECT_EQ(index, c.Index) << "x " << c.X;
    if (c.State == gsColSizing) {
      EXPECT_EQ(pos, 234) << "x " << c.X;
      EXPECT_EQ(ofs, c.Ofs) << "x " << c.X;
    }
  }
}

TEST(GridGeometry, CellRectangles) {
  auto g = MakeGrid();
  EXPECT_EQ(g->CellRect(0, 0), TRect(0, 0, 64, 24));
  EXPECT_EQ(g->CellRect(1, 1), TRect(65, 25, 129, 49));
  EXPECT_EQ(g->CellRect(3, 1), TRect(195, 25, 200, 49));  // partly visible, cut at the edge
  EXPECT_EQ(g->CellRect(4, 1), TRect());                  // beyond the visible cells
  EXPECT_EQ(g->BoxRect(1, 1, 2, 2), TRect(65, 25, 194, 74));
  TRect withLine;
  g->GridRectToScreenRect(TGridRect(1, 1, 1, 1), withLine, true);
  EXPECT_EQ(withLine, TRect(65, 25, 130, 50));
  g->SetLeftCol(2);
  EXPECT_EQ(g->CellRect(1, 1), TRect());  // scrolled out
}

TEST(GridGeometry, ColCountEdgeCases) {
  TTestGridEh g;
  g.SetColCount(0);
  EXPECT_EQ(g.GetColCount(), 1);
  EXPECT_EQ(g.GetFixedCols(), 0);
}

TEST(GridGeometry, ErrorsCarryTheirTexts) {
  TTestGridEh g;
  auto message = [](auto f) {
    try {
      f();
    } catch (const EInvalidGridOperationEh& e) {
      return e.GetMessage();
    }
    return String("no error");
  };
  EXPECT_EQ(message([&] { g.SetFixedCols(-1); }), String("Grid index out of range"));
  EXPECT_EQ(message([&] { g.SetFixedCols(5); }), String("Fixed column count must be less than column count"));
  EXPECT_EQ(message([&] { g.SetFixedRows(7); }), String("Fixed row count must be less than row count"));
  EXPECT_EQ(message([&] { g.SetColWidths(5, 10); }), String("Grid index out of range"));
  EXPECT_EQ(message([&] { g.MoveColRow(9, 1, true, false); }), String("Grid index out of range"));
}

TEST(GridGeometry, MoveColumnCarriesWidthAndShiftsIndexes) {
  TTestGridEh g;
  g.SetColWidths(1, 10);
  g.SetColWidths(3, 30);
  g.MoveColRow(3, 2, true, false);
  g.MoveColumn(1, 3);
  EXPECT_EQ(g.GetColWidths(3), 10);
  EXPECT_EQ(g.GetColWidths(2), 30);
  EXPECT_EQ(g.GetCol(), 2);  // a column between moves one step towards the origin
  g.MoveColumn(2, 1);
  EXPECT_EQ(g.GetCol(), 1);  // the moved column itself follows
}

TEST(GridGeometry, DeleteRowMovesTheCurrentRowUp) {
  TTestGridEh g;
  g.MoveColRow(1, 3, true, false);
  g.DeleteRow(3);
  EXPECT_EQ(g.GetRowCount(), 4);
  EXPECT_EQ(g.GetRow(), 2);
}

TEST(GridGeometry, ChangeSizePullsTheCurrentCellIn) {
  TTestGridEh g;
  g.MoveColRow(4, 4, true, false);
  g.SetRowCount(3);
  EXPECT_EQ(g.GetRow(), 2);
  g.SetColWidths(1, 20);
  g.SetColCount(8);
  EXPECT_EQ(g.GetColWidths(7), 64);
  EXPECT_EQ(g.GetColWidths(1), 20);
}

TEST(GridGeometry, OutBoundaryStrips) {
  auto g = MakeGrid(200, 100);
  auto* ob = g->OutBoundaryData();
  ob->SetTopIndent(10);
  ob->SetLeftIndent(5);
  TRect r;
  ASSERT_TRUE(ob->GetOutBoundaryRect(r, cbtTopEh));
  EXPECT_EQ(r, TRect(0, 0, 200, 10));
  ASSERT_TRUE(ob->GetOutBoundaryRect(r, cbtLeftEh));
  EXPECT_EQ(r, TRect(0, 10, 5, 100));
  ob->SetLeftTopDrawPriority(crpVerticalDataPriorityEh);
  ob->GetOutBoundaryRect(r, cbtTopEh);
  EXPECT_EQ(r.Left, 5);
  ob->GetOutBoundaryRect(r, cbtLeftEh);
  EXPECT_EQ(r.Top, 0);
  EXPECT_FALSE(ob->GetOutBoundaryRect(r, cbtBottomEh));
  // The indents move the cells.
  EXPECT_EQ(g->CellRect(0, 0), TRect(5, 10, 69, 34));
}

}  // namespace
