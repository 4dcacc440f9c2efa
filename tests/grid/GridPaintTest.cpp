// Painting of the base grid, checked through the drawing calls (one poly-polyline per colour and
// band, line ends, the frozen border, cell states, the paint lock) and a few pixels of an
// offscreen bitmap.
#include "GridTestGrid.h"

#include <gtest/gtest.h>

namespace {

struct TPainted {
  std::unique_ptr<TTestGridEh> Grid;
  TCanvasRecorder Rec;
  TCanvas Canvas;
};

std::unique_ptr<TTestGridEh> MakeGrid(int w = 200, int h = 100) {
  auto g = std::make_unique<TTestGridEh>();
  g->SetBounds(0, 0, w, h);
  return g;
}

void PaintRecorded(TTestGridEh& g, TCanvasRecorder& rec) {
  TCanvas canvas;
  canvas.SetRecorder(&rec);
  g.Polys.clear();
  g.Drawn.clear();
  g.PaintTo(&canvas);
}

TEST(GridPaint, OnePolyPolylinePerBandAndColour) {
  auto g = MakeGrid();
  TCanvasRecorder rec;
  PaintRecorded(*g, rec);
  // Fixed corner, fixed row, fixed column, data: the three fixed bands dark, the data bright.
  ASSERT_EQ(g->Polys.size(), 4u);
  EXPECT_EQ(g->Polys[0].Color, clGray);
  EXPECT_EQ(g->Polys[1].Color, clGray);
  EXPECT_EQ(g->Polys[2].Color, clGray);
  EXPECT_EQ(g->Polys[3].Color, clSilver);
  // The data band: 3 columns (two full, one cut) x 3 rows, one right and
  // one bottom line each.
  EXPECT_EQ(g->Polys[3].Lines, 2 * 3 * 3);
}

TEST(GridPaint, SilverGridDrawsBrightLinesGray) {
  auto g = MakeGrid();
  g->SetColor(clSilver);
  TCanvasRecorder rec;
  PaintRecorded(*g, rec);
  ASSERT_FALSE(g->Polys.empty());
  EXPECT_EQ(g->Polys.back().Color, clGray);
}

TEST(GridPaint, VerticalLinesMeetHorizontalOnesOnlyWithBoth) {
  for (bool horz : {false, true}) {
    auto g = MakeGrid();
    TGridOptions o{goFixedVertLine, goFixedHorzLine, goVertLine};
    if (horz) o.Include(goHorzLine);
    g->SetOptions(o);
    TCanvasRecorder rec;
    PaintRecorded(*g, rec);
    const TPolyCallEh& data = g->Polys.back();
    // The first line of the data band is the right border of cell (1, 1).
    ASSERT_GE(data.Points.size(), 2u);
    EXPECT_EQ(data.Points[0], TPoint(129, 25));
    EXPECT_EQ(data.Points[1], TPoint(129, horz ? 50 : 49)) << "horizontal lines " << horz;
  }
}

TEST(GridPaint, FrozenRowBorderIsDark) {
  auto g = MakeGrid(300, 150);
  g->SetRowCount(6);
  g->SetFixedRows(2);
  g->SetFrozenRowCount(1);
  TCanvasRecorder rec;
  PaintRecorded(*g, rec);
  // The border under the last fixed row: one two-point line in the dark colour, at y 49.
  int borders = 0;
  for (const TPolyCallEh& p : g->Polys)
    if (p.Lines == 1 && p.Points[0].Y == 49 && p.Points[1].Y == 49) {
      EXPECT_EQ(p.Color, clGray);
      ++borders;
    }
  EXPECT_EQ(borders, 2);  // under the fixed columns, then continued under the scrollable ones
  // The frozen row's own lines are bright.
  bool brightFrozen = false;
  for (const TPolyCallEh& p : g->Polys)
    if (p.Lines > 1 && p.Color == clSilver && p.Points[0].Y >= 25 && p.Points[0].Y < 49) brightFrozen = true;
  EXPECT_TRUE(brightFrozen);
}

TEST(GridPaint, CellStates) {
  auto g = MakeGrid();
  TCanvasRecorder rec;
  PaintRecorded(*g, rec);
  auto find = [&](int c, int r) -> const TDrawnCellEh* {
    for (const TDrawnCellEh& d : g->Drawn)
      if (d.Col == c && d.Row == r) return &d;
    return nullptr;
  };
  const TDrawnCellEh* corner = find(0, 0);
  ASSERT_TRUE(corner);
  EXPECT_TRUE(corner->State.Contains(gdFixed));
  const TDrawnCellEh* cur = find(1, 1);
  ASSERT_TRUE(cur);
  EXPECT_TRUE(cur->State.Contains(gdCurrent));
  EXPECT_TRUE(cur->State.Contains(gdSelected));
  EXPECT_FALSE(cur->State.Contains(gdFocused));  // the grid has no focus
  EXPECT_EQ(cur->Rect, TRect(65, 25, 129, 49));
  const TDrawnCellEh* other = find(2, 1);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->State.Empty());
  // The selected cell is filled with the highlight colour, the others with the grid colour.
  EXPECT_NE(rec.Joined().indexOf("FillRect 65,25,129,49 color=#"), -1);
  g->HotTrack = true;
  g->UpdateHotTackInfo(150, 30);
  PaintRecorded(*g, rec);
  EXPECT_TRUE(find(2, 1)->State.Contains(gdHotTrack));
}

TEST(GridPaint, PaintLock) {
  auto g = MakeGrid();
  g->LockPaint();
  TCanvasRecorder rec;
  PaintRecorded(*g, rec);
  EXPECT_TRUE(rec.Calls.empty());
  EXPECT_TRUE(g->Drawn.empty());
  g->UnlockPaint();
  g->UnlockPaint();
  EXPECT_EQ(g->PaintLockCount(), 0);
  PaintRecorded(*g, rec);
  EXPECT_FALSE(g->Drawn.empty());
}

TEST(GridPaint, LinesCacheGroupsByColourInCreationOrder) {
  TGridLinesCacheEh cache;
  cache.AddLine(clRed, 0, 0, 0, 10);
  cache.AddLine(clBlue, 1, 0, 1, 10);
  cache.AddLine(clRed, 2, 0, 2, 10);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache.Get(0)->Color, clRed);
  EXPECT_EQ(cache.Get(0)->Points.size(), 4u);
  EXPECT_EQ(cache.Get(1)->Color, clBlue);
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
}

TEST(GridPaint, Pixels) {
  auto g = MakeGrid();
  TBitmap bmp(200, 100);
  g->PaintTo(bmp.GetCanvas());
  auto px = [&](int x, int y) { return TColor(ColorToRGB(bmp.GetCanvas()->GetPixel(x, y))); };
  EXPECT_EQ(px(129, 30), TColor(ColorToRGB(clSilver)));   // vertical data line
  EXPECT_EQ(px(150, 49), TColor(ColorToRGB(clSilver)));   // horizontal data line
  EXPECT_EQ(px(150, 30), TColor(ColorToRGB(clWindow)));   // a plain data cell
  EXPECT_EQ(px(100, 30), TColor(ColorToRGB(clHighlight)));  // the selected cell
  EXPECT_EQ(px(64, 30), TColor(ColorToRGB(clGray)));      // the fixed column's line
  EXPECT_EQ(px(30, 10), TColor(ColorToRGB(clBtnFace)));   // inside a fixed cell
}

TEST(GridPaint, ContraColumnsArePaintedAtTheRightEdge) {
  auto g = MakeGrid(300, 100);
  g->SetContraColCount(1);
  TCanvasRecorder rec;
  PaintRecorded(*g, rec);
  bool contraCell = false;
  for (const TDrawnCellEh& d : g->Drawn)
    if (d.Col == 5 && d.Row == 1) {
      contraCell = true;
      EXPECT_EQ(d.Rect.Left, 300 - 65 - 1 + 1);
      EXPECT_FALSE(d.State.Contains(gdSelected));
    }
  EXPECT_TRUE(contraCell);
}

}  // namespace
