// Base grid painting: band by band, lines first and cells after. The lines of one band are
// gathered per colour in the lines cache and drawn with one poly-polyline call per colour; the
// colours of every kind of grid line come from TGridLineColorsEh. Also the out-boundary strips,
// the contra bands, the fading continuation of vertical lines under the data, 3-D edges of
// fixed cells, the focus rectangle and the repaint requests.
#include "grid/base/GridsEh.h"

#include "grid/base/ToolCtrlsEh.h"
#include "system/Math.h"
#include "system/ValueLimits.h"

#include <algorithm>

namespace {
// Advance past a hidden cell, one whose extent is negative, with the floor at zero. For example,
// extent -1 under a 1-pixel line gives 0, so the hidden cell and its line take no pixel.
inline int Span(const TGridAxisDrawInfoEh& a, int index) {
  return std::max(0, a.GetExtent(index) + a.EffectiveLineWidth);
}
}  // namespace

// ---- line colours ----

TGridLineColorsEh::TGridLineColorsEh(TCustomGridEh* aGrid) : FGrid(aGrid) {}

// An unassigned dark colour falls back to gray.
TColor TGridLineColorsEh::GetDarkColor() { return DarkColor != clUnassignedLineColorEh ? DarkColor : clGray; }

// An assigned bright colour wins. Otherwise the default depends on whether the grid fills
// selection by theme, and it is swapped for gray when it equals the grid's own colour, so the
// lines never vanish into the background.
TColor TGridLineColorsEh::GetBrightColor() {
  if (BrightColor != clUnassignedLineColorEh) return BrightColor;
  TColor def = FGrid->CanFillSelectionByTheme() ? TColor(0xF0F0F0) : clSilver;
  if (TColor(ColorToRGB(FGrid->GetColor())) == def) return clGray;
  return def;
}

// A cell in the non-frozen fixed part gets the dark colour. For example, with FixedCols 3 and
// FrozenColCount 1, columns 0 and 1 are dark, and so are their rows. Data cells get the bright
// colour. Cells at or past ColCount or RowCount belong to the contra bands: a contra row alone, or
// a contra row and column together, take the vertical-area contra colour, and a contra column
// alone takes the horizontal-area one.
TColor TGridLineColorsEh::GetCellColor(int aCol, int aRow) {
  TCustomGridEh* g = FGrid;
  if (aCol < g->GetFixedCols() - g->GetFrozenColCount() || aRow < g->GetFixedRows() - g->GetFrozenRowCount())
    return GetDarkColor();
  bool contraCol = aCol >= g->GetColCount();
  bool contraRow = aRow >= g->GetRowCount();
  if (!contraCol && !contraRow) return GetBrightColor();
  if (!contraCol && contraRow) return GetVertAreaContraVertColor();
  if (contraCol && !contraRow) return GetHorzAreaContraHorzColor();
  return GetVertAreaContraVertColor();
}

// Column ColCount is the first contra column, so its left border is the contra border line.
TColor TGridLineColorsEh::GetLeftBorderCellColor(int aCol, int) {
  return aCol == FGrid->GetColCount() ? GetVertAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetTopBorderCellColor(int, int aRow) {
  return aRow == FGrid->GetRowCount() ? GetHorzAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetRightBorderCellColor(int aCol, int) {
  // The last fixed column's right border is the frozen border only when frozen columns exist; any
  // other column uses the bright colour.
  if (FGrid->GetFrozenColCount() > 0 && aCol == FGrid->GetFixedCols() - 1) return GetVertAreaFrozenBorderColor();
  return GetBrightColor();
}
TColor TGridLineColorsEh::GetDownBorderCellColor(int, int aRow) {
  // The last fixed row's bottom border takes the dark colour only when frozen rows exist.
  if (FGrid->GetFrozenRowCount() > 0 && aRow == FGrid->GetFixedRows() - 1) return GetDarkColor();
  return GetBrightColor();
}
// Fixed and border colours fall back through OrDark and the other kinds through OrBright, so each
// unassigned colour follows the dark or bright default above.
TColor TGridLineColorsEh::GetFixedVertColor() { return OrDark(FixedVertColor); }
TColor TGridLineColorsEh::GetFixedHorzColor() { return OrDark(FixedHorzColor); }
TColor TGridLineColorsEh::GetVertAreaFrozenVertColor() { return OrBright(VertAreaFrozenVertColor); }
TColor TGridLineColorsEh::GetVertAreaFrozenHorzColor() { return OrBright(VertAreaFrozenHorzColor); }
TColor TGridLineColorsEh::GetHorzAreaFrozenVertColor() { return OrBright(HorzAreaFrozenVertColor); }
TColor TGridLineColorsEh::GetHorzAreaFrozenHorzColor() { return OrBright(HorzAreaFrozenHorzColor); }
TColor TGridLineColorsEh::GetVertAreaFrozenBorderColor() { return OrDark(VertAreaFrozenBorderColor); }
TColor TGridLineColorsEh::GetHorzAreaFrozenBorderColor() { return OrDark(HorzAreaFrozenBorderColor); }
TColor TGridLineColorsEh::GetDataVertColor() { return OrBright(DataVertColor); }
TColor TGridLineColorsEh::GetDataHorzColor() { return OrBright(DataHorzColor); }
TColor TGridLineColorsEh::GetVertAreaContraVertColor() { return OrBright(VertAreaContraVertColor); }
TColor TGridLineColorsEh::GetVertAreaContraHorzColor() { return OrBright(VertAreaContraHorzColor); }
TColor TGridLineColorsEh::GetHorzAreaContraVertColor() { return OrBright(HorzAreaContraVertColor); }
TColor TGridLineColorsEh::GetHorzAreaContraHorzColor() { return OrBright(HorzAreaContraHorzColor); }
TColor TGridLineColorsEh::GetVertAreaContraBorderColor() { return OrDark(VertAreaContraBorderColor); }
TColor TGridLineColorsEh::GetHorzAreaContraBorderColor() { return OrDark(HorzAreaContraBorderColor); }

// ---- lines cache ----

TGridLinesEh* TGridLinesCacheEh::GetGridLines(TColor color) {
  // The search is linear, by exact colour, so there is one group per distinct colour. Groups are
  // drawn in the order their colour was first used.
  for (auto& g : FGroups)
    if (g->Color == color) return g.get();
  // Groups are owned by the cache through unique_ptr. The returned pointer stays valid while the
  // group is kept, because growing the vector moves only the owning pointers.
  FGroups.push_back(std::make_unique<TGridLinesEh>(color));
  return FGroups.back().get();
}

// Each call appends one two-point segment, so a group's point count is always even.
void TGridLinesCacheEh::AddLine(TColor color, int x1, int y1, int x2, int y2) {
  TGridLinesEh* g = GetGridLines(color);
  g->Points.push_back(TPoint(x1, y1));
  g->Points.push_back(TPoint(x2, y2));
}

// One count array of 2s serves every group. It is sized to the largest group's segment count, and
// smaller groups read only its prefix. For example, groups of 6 and 4 points need 3 counts. Only
// the pen colour is set here; width, style, mode and caps are left as the caller set them.
void TGridLinesCacheEh::Draw(TCustomGridEh* grid, TCanvas* canvas) {
  size_t largest = 0;
  for (auto& g : FGroups) largest = std::max(largest, g->Points.size());
  // The array only grows, and assign refills it entirely with 2s.
  if (FCounts.size() < largest / 2) FCounts.assign(largest / 2, 2);
  for (auto& g : FGroups) {
    // A colour group with no segments makes no pen change and no draw call.
    if (g->Points.empty()) continue;
    canvas->GetPen()->SetColor(g->Color);
    // The number of polylines passed on is half the point count, which matches the two-point
    // segments that AddLine stores.
    grid->DrawPolyPolyline(g->Points.data(), FCounts.data(), int(g->Points.size()));
  }
}

namespace {

// Mirrored mapping puts logical x at device width - x, the pixel right of the mirror of pixel
// x: a vertical line moves one to the right to land on its mirror. A horizontal line is
// turned round so that it runs left to right on the device, from the mirror of its far end
// (included) to the mirror of its start: its pixels are then the mirror of the unmirrored
// ones whichever end point the canvas leaves out.
void MirrorLineEnds(TPoint& a, TPoint& b) {
  // A horizontal segment is only reordered to run right to left, with no shift. A vertical
  // segment, or one that is a single point, falls through to the one-pixel shift.
  if (a.Y == b.Y && a.X != b.X) {
    if (a.X < b.X) std::swap(a, b);
    return;
  }
  a.X += 1;
  b.X += 1;
}

}  // namespace

// Under right-to-left alignment, the points are copied so that the caller's array, such as the
// lines cache, is left unmirrored. Two-point runs are mirrored by MirrorLineEnds, and longer runs
// are shifted one pixel right point by point.
void TCustomGridEh::DrawPolyPolyline(const TPoint* points, const int* counts, int pointCount) {
  // FPaintCanvas is set only for the length of PaintTo. Outside a paint, drawing goes to the
  // control's own canvas.
  TCanvas* c = FPaintCanvas ? FPaintCanvas : GetCanvas();
  if (UseRightToLeftAlignment()) {
    std::vector<TPoint> pts(points, points + pointCount);
    // The walk steps through the runs by their counts; at is the index of each run's first point.
    for (int i = 0, at = 0; at < pointCount; at += counts[i], ++i) {
      TPoint* line = pts.data() + at;
      if (counts[i] == 2) {
        MirrorLineEnds(line[0], line[1]);
        continue;
      }
      for (int k = 0; k < counts[i]; ++k) line[k].X += 1;
    }
    c->PolyPolyline(pts.data(), counts, pointCount / 2);
    return;
  }
  c->PolyPolyline(points, counts, pointCount / 2);
}

void TCustomGridEh::DrawMarkerLine(TCanvas* aCanvas, TPoint a, TPoint b) {
  // This path mirrors by the canvas's own mirrored flag, not by the grid's alignment, so it works
  // on any canvas handed in.
  if (aCanvas->IsMirrored()) MirrorLineEnds(a, b);
  aCanvas->MoveTo(a.X, a.Y);
  aCanvas->LineTo(b.X, b.Y);
}

// highIndex is the index of the last point, not a count: highIndex 3 draws 4 points. Every point
// moves one pixel right when mirrored.
void TCustomGridEh::DrawPolyline(const TPoint* points, int highIndex) {
  TCanvas* c = FPaintCanvas ? FPaintCanvas : GetCanvas();
  std::vector<TPoint> pts(points, points + highIndex + 1);
  if (UseRightToLeftAlignment())
    for (auto& p : pts) p.X += 1;
  c->Polyline(pts.data(), int(pts.size()));
}

// ---- out-boundary data ----

void TGridOutBoundaryDataEh::Changed() { FGrid->OutBoundaryDataChanged(); }

// Each generated setter returns without notifying the grid when the value is unchanged. Otherwise
// it stores the value and calls Changed, which forwards to the grid's OutBoundaryDataChanged.
#define SET_OUTBOUNDARY(Name, field)                                \
  void TGridOutBoundaryDataEh::Set##Name(decltype(field) Value) {   \
    if (field == Value) return;                                     \
    field = Value;                                                  \
    Changed();                                                      \
  }
// An indent is as wide as a cell at most.
#define SET_OUTBOUNDARY_INDENT(Name, field)           \
  void TGridOutBoundaryDataEh::Set##Name(int Value) { \
    Value = ClampCellExtent(Value);                   \
    if (field == Value) return;                       \
    field = Value;                                    \
    Changed();                                        \
  }
// Indent setters clamp before comparing, so a value that clamps to the current indent causes no
// change notification.
SET_OUTBOUNDARY_INDENT(LeftIndent, FLeftIndent)
SET_OUTBOUNDARY_INDENT(TopIndent, FTopIndent)
SET_OUTBOUNDARY_INDENT(RightIndent, FRightIndent)
SET_OUTBOUNDARY_INDENT(BottomIndent, FBottomIndent)
#undef SET_OUTBOUNDARY_INDENT
SET_OUTBOUNDARY(LeftTopDrawPriority, FLeftTop)
SET_OUTBOUNDARY(RightTopDrawPriority, FRightTop)
SET_OUTBOUNDARY(RightBottomDrawPriority, FRightBottom)
#undef SET_OUTBOUNDARY

bool TGridOutBoundaryDataEh::GetOutBoundaryRect(TRect& aRect, TGridCellBorderTypeEh borderType) const {
  // A corner whose priority is vertical belongs to the left or right strip, and the top or bottom
  // strip is shortened to leave room for it. Example: client width 200, LeftIndent 10, RightIndent
  // 15, TopIndent 20, left-top vertical and right-top not: the top strip is (10,0,200,20), and the
  // right strip starts at y 20.
  int cw = FGrid->GetClientWidth(), ch = FGrid->GetClientHeight();
  auto vert = [](TCornerDrawPriorityEh p) { return p == crpVerticalDataPriorityEh; };
  switch (borderType) {
    case cbtTopEh:
      // A zero or negative indent means no strip. aRect is then left untouched and false is
      // returned.
      if (FTopIndent <= 0) return false;
      aRect = TRect(vert(FLeftTop) ? FLeftIndent : 0, 0, vert(FRightTop) ? cw - FRightIndent : cw, FTopIndent);
      return true;
    case cbtBottomEh:
      if (FBottomIndent <= 0) return false;
      aRect = TRect(vert(FLeftBottom) ? FLeftIndent : 0, ch - FBottomIndent,
                    vert(FRightBottom) ? cw - FRightIndent : cw, ch);
      return true;
    case cbtLeftEh:
      if (FLeftIndent <= 0) return false;
      aRect = TRect(0, vert(FLeftTop) ? 0 : FTopIndent, FLeftIndent, vert(FLeftBottom) ? ch : ch - FBottomIndent);
      return true;
    case cbtRightEh:
      if (FRightIndent <= 0) return false;
      aRect = TRect(cw - FRightIndent, vert(FRightTop) ? 0 : FTopIndent, cw,
                    vert(FRightBottom) ? ch : ch - FBottomIndent);
      return true;
  }
  // A border type outside the four sides yields no rectangle.
  return false;
}

void TGridOutBoundaryDataEh::InvalidateOutBoundary(TGridCellBorderTypeEh borderType) {
  TRect r;
  // Nothing is invalidated before the window handle exists or when the strip is empty.
  if (GetOutBoundaryRect(r, borderType) && FGrid->HandleAllocated()) FGrid->InvalidateRect(&r, false);
}

// The four strips are filled in the order top, left, bottom, right. Each one goes through
// DrawTopOutBoundaryData whatever its side.
void TCustomGridEh::DrawOutBoundaryData() {
  TRect r;
  for (TGridCellBorderTypeEh side : {cbtTopEh, cbtLeftEh, cbtBottomEh, cbtRightEh})
    if (FOutBoundaryData->GetOutBoundaryRect(r, side)) DrawTopOutBoundaryData(r);
}

void TCustomGridEh::DrawTopOutBoundaryData(const TRect& aRect) {
  // Every strip is filled with the fixed colour.
  TCanvas* c = FPaintCanvas ? FPaintCanvas : GetCanvas();
  c->GetBrush()->SetColor(FFixedColor);
  c->FillRect(aRect);
}

// ---- cell borders and lines ----

void TCustomGridEh::CheckDrawCellBorder(int, int, TGridCellBorderTypeEh borderType, bool& isDraw, TColor&,
                                        bool& isExtent) {
  // The base hook ignores the cell and the colour. A vertical border is drawn when goVertLine is
  // set and lengthened when goHorzLine is set; a horizontal border mirrors this. The same
  // data-line options decide for fixed bands too, and the caller's colour choice then decides
  // whether the line is visible.
  if (borderType == cbtLeftEh || borderType == cbtRightEh) {
    isDraw = FOptions.Contains(goVertLine);
    isExtent = FOptions.Contains(goHorzLine);
  } else {
    isDraw = FOptions.Contains(goHorzLine);
    isExtent = FOptions.Contains(goVertLine);
  }
}

/// What gathering the lines of a band's rows needs: its columns, the clip, how far before the
/// clip a line can still reach into it, and the colour each kind of line starts from.
struct TGridLinesPassEh {
  // The axis that lays out columns; its EffectiveLineWidth spaces columns and its extents are
  // column widths.
  const TGridAxisDrawInfoEh& Horz;
  const TGridAxisDrawInfoEh& Vert;
  const TGridSpanEh& Cols;
  const TRect& Clip;
  // The extra pixels by which a cell may end before the clip and still have its line drawn: 0 for
  // a 1-pixel pen, otherwise pen width plus the larger effective line width.
  int Reach;
  int Half;  // half the pen: lines are centred on the pixels past their cells
  // The line colour when the option is on, else the band's background colour. Switched-off lines
  // are painted over in the background rather than skipped.
  TColor VertColor;
  TColor HorzColor;
};

// Walk the band's rows from Rows.Start, passing each visible row near the clip to AddRowLinesEh,
// which queues right and bottom lines per colour in the member cache. Then set the pen once and
// draw every colour group in one call. The cache is shared, so it is cleared first.
void TCustomGridEh::DrawLinesEh(TGridDrawInfoEh& drawInfo, const TGridBandEh& band, const TRect& clip, bool vertOpt,
                                bool horzOpt, TColor backColor, TColor lineColor) {
  const TGridAxisDrawInfoEh& horz = drawInfo.Horz;
  const TGridAxisDrawInfoEh& vert = drawInfo.Vert;
  int lw = FGridLineWidth;
  // With both effective widths zero there is nothing to draw, and the cache is left as it was.
  if (horz.EffectiveLineWidth == 0 && vert.EffectiveLineWidth == 0) return;
  FLinesCache.Clear();
  // Lines of cells that end above or left of the clip cannot reach it: a repaint of one cell
  // draws the lines around it, not the page's. A thin line covers the pixel past its cell and an
  // extended one ends where the next cell starts; a wider pen, or a mirrored grid (its vertical
  // lines move a pixel), is allowed a pen's width and the extended line more.
  const int reach = lw > 1 || UseRightToLeftAlignment()
                        ? lw + std::max(horz.EffectiveLineWidth, vert.EffectiveLineWidth)
                        : 0;
  // Example reach: a 1-pixel pen on an unmirrored grid gives 0. A pen of 3 with effective widths
  // of 3 gives 3 + 3 = 6.
  const TGridLinesPassEh pass{
      horz, vert, band.Cols, clip, reach, lw / 2, vertOpt ? lineColor : backColor, horzOpt ? lineColor : backColor};
  int y = band.Rows.Start;
  // Rows stop at the band's end or once they start at or below the clip bottom.
  for (int row = band.Rows.From; row < band.Rows.To && y < clip.Bottom; ++row) {
    int h = GetRowHeights(row);
    // Only a negative height marks a hidden row here. A zero-height row still gets its lines,
    // unlike in DrawBandCells, which skips it.
    if (h < 0) {
      y += Span(vert, row);
      continue;
    }
    // Example: y 0, h 18, reach 0, clip.Top 19. The bottom line sits at pixel 18, above the clip,
    // and 18 < 19 skips the row.
    if (y + h + reach >= clip.Top) AddRowLinesEh(pass, row, y, h);
    y += h + vert.EffectiveLineWidth;
  }
  // This requires PaintTo to have set FPaintCanvas.
  TCanvas* c = FPaintCanvas;
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetWidth(lw);
  // A flat cap ends a wide line at its end points, so joining segments do not overrun one another.
  // A 1-pixel pen keeps round caps.
  c->GetPen()->SetEndCap(lw > 1 ? pecFlat : pecRound);
  FLinesCache.Draw(this, c);
}

// Walk the columns of one row from Cols.Start, skipping hidden columns and columns that end before
// the clip minus reach, and stop at the clip's right edge. For each column, queue the right line
// at x + w + Half from y to y + h, and the bottom line at y + h + Half from x to x + w. Each is
// lengthened by one line width when extended.
void TCustomGridEh::AddRowLinesEh(const TGridLinesPassEh& pass, int row, int y, int h) {
  const TGridAxisDrawInfoEh& horz = pass.Horz;
  const TGridAxisDrawInfoEh& vert = pass.Vert;
  int x = pass.Cols.Start;
  for (int col = pass.Cols.From; col < pass.Cols.To && x < pass.Clip.Right; ++col) {
    int w = GetColWidths(col);
    if (w < 0) {
      x += Span(horz, col);
      continue;
    }
    // Example: x 10, w 50, reach 0, Clip.Left 61. The right line at pixel 60 lies left of the
    // clip, so the column is passed over.
    if (x + w + pass.Reach < pass.Clip.Left) {
      x += w + horz.EffectiveLineWidth;
      continue;
    }
    if (horz.EffectiveLineWidth > 0) {
      bool draw = true, ext = false;
      TColor color = pass.VertColor;
      // The hook may switch the line off, recolour it or extend it. Each line starts from the
      // option-chosen colour in the pass.
      CheckDrawCellBorder(col, row, cbtRightEh, draw, color, ext);
      const int right = x + w + pass.Half;
      // Example: x 10, w 50, Half 0, h 18, effective width 1, extended: this is a vertical segment
      // at x 60 from y to y + 19, reaching the next row's top.
      if (draw) FLinesCache.AddLine(color, right, y, right, y + h + (ext ? vert.EffectiveLineWidth : 0));
    }
    if (vert.EffectiveLineWidth > 0) {
      bool draw = true, ext = false;
      TColor color = pass.HorzColor;
      CheckDrawCellBorder(col, row, cbtBottomEh, draw, color, ext);
      const int bottom = y + h + pass.Half;
      if (draw) FLinesCache.AddLine(color, x, bottom, x + w + (ext ? horz.EffectiveLineWidth : 0), bottom);
    }
    x += w + horz.EffectiveLineWidth;
  }
}

// Sets only colour and width, so style, mode and caps come from whatever the canvas holds. Going
// through DrawPolyPolyline makes the line follow right-to-left mirroring.
void TCustomGridEh::DrawBorderLine(TColor color, int x1, int y1, int x2, int y2) {
  TCanvas* c = FPaintCanvas;
  c->GetPen()->SetColor(color);
  c->GetPen()->SetWidth(FGridLineWidth);
  TPoint pts[2] = {TPoint(x1, y1), TPoint(x2, y2)};
  int counts[1] = {2};
  DrawPolyPolyline(pts, counts, 2);
}

// ---- cells ----

void TCustomGridEh::DrawEdgeEh(TCanvas* aCanvas, TRect aRect, bool isDown, bool isFlat) {
  // Right to left the edge keeps its light top-left side: it is drawn unmirrored.
  if (aCanvas->IsMirrored()) {
    // Inside the callback the canvas is no longer mirrored, so the recursive call takes the plain
    // path below once.
    WithUnmirroredRect(aCanvas, aRect, [&](const TRect& r) { DrawEdgeEh(aCanvas, r, isDown, isFlat); });
    return;
  }
  if (!isFlat) {
    // The non-flat look is a single inner bevel: raised for a normal cell, sunken when isDown.
    aCanvas->DrawEdge(aRect, isDown ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
    return;
  }
  // Flat look: single-pixel lines, highlight on the top-left, shadow on the bottom-right.
  TColor tl = isDown ? clBtnShadow : clBtnHighlight;
  TColor br = isDown ? clBtnHighlight : clBtnShadow;
  // The highlight runs up the left column from the bottom row and then along the top row.
  TPoint a[3] = {TPoint(aRect.Left, aRect.Bottom - 1), TPoint(aRect.Left, aRect.Top), TPoint(aRect.Right, aRect.Top)};
  aCanvas->GetPen()->SetColor(tl);
  aCanvas->GetPen()->SetWidth(1);
  aCanvas->Polyline(a, 3);
  // The shadow runs along the bottom row and up the right column inside the rectangle, so the edge
  // never paints past the cell's right or bottom.
  TPoint b[3] = {TPoint(aRect.Left, aRect.Bottom - 1), TPoint(aRect.Right - 1, aRect.Bottom - 1),
                 TPoint(aRect.Right - 1, aRect.Top - 1)};
  aCanvas->GetPen()->SetColor(br);
  aCanvas->Polyline(b, 3);
}

// Paint the cells of one band row by row and column by column. Cells that are hidden, have no size
// or lie outside the clip are skipped. Each remaining cell's state is computed by BandCellState
// and it is drawn through DrawBandCell. The selection is read once for the whole band.
void TCustomGridEh::DrawBandCells(TGridDrawInfoEh& drawInfo, const TGridBandEh& band, const TGridBandLookEh& look,
                                  const TRect& clipR) {
  const TGridAxisDrawInfoEh& horz = drawInfo.Horz;
  const TGridAxisDrawInfoEh& vert = drawInfo.Vert;
  // Contra bands are never drawn as focused.
  const bool focusedGrid = !look.Contra && IsActiveControl();
  const TGridRect selection = GetSelection();
  // The clip's right and bottom edges are outside it: a cell starting there has nothing to paint
  // (a mirrored grid's clip is swapped, so its horizontal edges are both kept).
  const int clipRight = UseRightToLeftAlignment() ? clipR.Right + 1 : clipR.Right;
  int y = band.Rows.Start;
  // Rows only go down: none from the clip's bottom on can reach it (a changed cell's repaint
  // then looks at the rows down to it, not at the whole page).
  for (int row = band.Rows.From; row < band.Rows.To && y < band.Rows.Limit && y < clipR.Bottom; ++row) {
    int h = GetRowHeights(row);
    // Rows of zero height are skipped here, as well as hidden ones.
    if (h <= 0) {
      y += Span(vert, row);
      continue;
    }
    // A row ending exactly at clip.Top is still drawn, because the test is strictly less than.
    if (y + h < clipR.Top) {
      y += h + vert.EffectiveLineWidth;
      continue;
    }
    int x = band.Cols.Start;
    // Columns stop at the band's limit but not at the clip: cells right of the clip are skipped
    // one by one by the test below.
    for (int col = band.Cols.From; col < band.Cols.To && x < band.Cols.Limit; ++col) {
      int w = GetColWidths(col);
      if (w <= 0) {
        x += Span(horz, col);
        continue;
      }
      // The cell rectangle is taken before x advances past the cell and its line.
      TRect where(x, y, x + w, y + h);
      x += w + horz.EffectiveLineWidth;
      if (where.Right < clipR.Left || where.Left >= clipRight) continue;
      DrawBandCell(drawInfo, col, row, where, BandCellState(col, row, look, focusedGrid, selection), look);
    }
    y += h + vert.EffectiveLineWidth;
  }
}

// Contra bands keep only the band's base state. Other cells add hot tracking, current and focused,
// and selected as they apply.
TGridDrawState TCustomGridEh::BandCellState(int aCol, int aRow, const TGridBandLookEh& look, bool focusedGrid,
                                            const TGridRect& selection) const {
  TGridDrawState state = look.BaseState;
  if (look.Contra) return state;
  if (FHotTrackCell.X == aCol && FHotTrackCell.Y == aRow) state.Include(gdHotTrack);
  // Under row select, every column from the first frozen column on counts as current in the
  // current row. Example: FixedCols 2 and FrozenColCount 1 give columns 1 and up.
  const int selFromCol = FFixedCols - FFrozenColCount;
  const bool current =
      aRow == FCurrent.Y && (aCol == FCurrent.X || (FOptions.Contains(goRowSelect) && aCol >= selFromCol));
  if (current) {
    state.Include(gdCurrent);
    if (focusedGrid) state.Include(gdFocused);
  }
  if (PointInGridRect(aCol, aRow, selection)) state.Include(gdSelected);
  return state;
}

// Widen the cell over any border it does not draw. Fill the cell if drawing by default, let
// DrawCell paint the content, then add the 3-D edge of fixed cells and the focus rectangle.
void TCustomGridEh::DrawBandCell(TGridDrawInfoEh& drawInfo, int aCol, int aRow, TRect where, TGridDrawState state,
                                 const TGridBandLookEh& look) {
  const TGridAxisDrawInfoEh& horz = drawInfo.Horz;
  const TGridAxisDrawInfoEh& vert = drawInfo.Vert;
  TCanvas* c = FPaintCanvas;
  const bool designing = InDesign();
  // A border the cell does not draw belongs to the cell.
  bool draw = true, ext = false;
  // The colour out of the hook is ignored here; only whether each border is drawn matters.
  TColor dummy = 0;
  if (horz.EffectiveLineWidth > 0) {
    CheckDrawCellBorder(aCol, aRow, cbtRightEh, draw, dummy, ext);
    if (!draw) where.Right += horz.EffectiveLineWidth;
  }
  if (vert.EffectiveLineWidth > 0) {
    // The first check may have cleared draw, so it is reset before the bottom border is checked.
    draw = true;
    CheckDrawCellBorder(aCol, aRow, cbtBottomEh, draw, dummy, ext);
    if (!draw) where.Bottom += vert.EffectiveLineWidth;
  }
  // At design time contra cells are filled even without default drawing.
  if (FDefaultDrawing || (look.Contra && designing)) {
    // The font is reassigned only when it differs from the grid's.
    if (!c->GetFont()->Equals(*GetFont())) c->SetFont(GetFont());
    // A selected cell is highlighted unless it is the focused cell. Under goDrawFocusSelected or
    // goRowSelect it is highlighted even when focused.
    const bool highlight = state.Contains(gdSelected) && (!state.Contains(gdFocused) ||
                                                          FOptions.Contains(goDrawFocusSelected) ||
                                                          FOptions.Contains(goRowSelect));
    if (highlight) {
      c->GetBrush()->SetColor(clHighlight);
      c->GetFont()->SetColor(clHighlightText);
    } else {
      c->GetBrush()->SetColor(look.Color);
    }
    c->FillRect(where);
  }
  DrawCell(aCol, aRow, where, state);
  // The 3-D edge is drawn only with default drawing, Ctl3D and at least one fixed-line option. A
  // side whose fixed line is off has its edge pushed over that line's pixels.
  if (FDefaultDrawing && state.Contains(gdFixed) && GetCtl3D() &&
      (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goFixedHorzLine))) {
    TRect edge = where;
    if (!FOptions.Contains(goFixedVertLine)) edge.Right += horz.EffectiveLineWidth;
    if (!FOptions.Contains(goFixedHorzLine)) edge.Bottom += vert.EffectiveLineWidth;
    DrawEdgeEh(c, edge, false, FFlat);
  }
  // The per-cell focus rectangle is left out under row select, where PaintRowSelectFocus draws one
  // for the whole selection, and while the editor is always shown.
  if (FDefaultDrawing && !designing && state.Contains(gdFocused) &&
      !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) && !FOptions.Contains(goRowSelect)) {
    c->DrawFocusRect(where);
  }
}

// ---- gradients under the data ----

void TCustomGridEh::FillGradient(TCanvas* aCanvas, const TRect& aRect, TColor fromColor) {
  // Drawn unmirrored on the mirrored strip, so the strip lands on the mirror of its line
  // whether the gradient is made of rectangles or of lines.
  WithUnmirroredRect(aCanvas, aRect, [&](const TRect& r) { FillGradientEh(aCanvas, r, fromColor, GetColor()); });
}

// Translate the rectangle to device coordinates by x' = client width - x and draw with mirroring
// off. Example: width 300 and rect 10..40 give 260..290. Mirroring is restored after the draw, and
// also if it throws.
void TCustomGridEh::WithUnmirroredRect(TCanvas* aCanvas, const TRect& aRect,
                                       const std::function<void(const TRect&)>& draw) {
  if (!aCanvas->IsMirrored()) {
    draw(aRect);
    return;
  }
  const int cw = GetClientWidth();
  TRect device(cw - aRect.Right, aRect.Top, cw - aRect.Left, aRect.Bottom);
  aCanvas->SetMirrored(false, cw, GetClientHeight());
  try {
    draw(device);
  } catch (...) {
    aCanvas->SetMirrored(true, cw, GetClientHeight());
    throw;
  }
  aCanvas->SetMirrored(true, cw, GetClientHeight());
}

// Continue each vertical line below the last row, from GridBoundary down to ContraStart, as a
// 1-pixel strip filled by FillGradient. Fixed columns are handled when FixedBoundary is at or past
// fromX, and scrollable columns when FixedBoundary is before toX.
void TCustomGridEh::DrawGradientUnderDataLines(TGridDrawInfoEh& drawInfo, int fromX, int toX) {
  if (!FOptions.Contains(goVertLine)) return;
  const TGridAxisDrawInfoEh& h = drawInfo.Horz;
  const TGridAxisDrawInfoEh& v = drawInfo.Vert;
  int top = v.GridBoundary, bottom = v.ContraStart;
  // Strips shorter than 2 pixels are not drawn.
  if (bottom - top < 2) return;
  TCanvas* c = FPaintCanvas;
  // A repaint of some cells seldom reaches below the data: strips out of the clip are skipped
  // (a pixel of margin each side, for a mirrored canvas's strip drawn unmirrored).
  auto strip = [&](int x, TColor color) {
    if (c->RectVisible(TRect(x - 1, top, x + 2, bottom))) FillGradient(c, TRect(x, top, x + 1, bottom), color);
  };
  // A hidden column (width -1 under a 1-pixel line) takes no pixel and has no line to continue:
  // counting its line would spread the strips into a grey block right of the data.
  if (h.FixedBoundary >= fromX) {
    int x = h.StartIndent;
    for (int i = 0; i < FFixedCols; ++i) {
      const int w = GetColWidths(i);
      if (w < 0) {
        x += Span(h, i);
        continue;
      }
      x += w;
      bool frozen = i >= FFixedCols - FFrozenColCount;
      bool lastFrozen = i == FFixedCols - 1 && FFrozenColCount > 0;
      // Non-frozen fixed columns, and the last frozen one whose line is the frozen border,
      // continue in the dark colour. Other frozen columns continue in the bright colour.
      strip(x, (!frozen || lastFrozen) ? FGridLineColors->GetDarkColor() : FGridLineColors->GetBrightColor());
      x += h.EffectiveLineWidth;
    }
  }
  if (h.FixedBoundary < toX) {
    int x = h.FirstCellStart;
    // Only columns from TopLeft up to the last fully visible one and below ColCount get a strip.
    for (int i = FTopLeft.X; i <= h.LastFullVisibleCell && i < FColCount; ++i) {
      const int w = GetColWidths(i);
      if (w < 0) {
        x += Span(h, i);
        continue;
      }
      x += w;
      // Scrolled columns whose line still falls under the fixed area get no strip.
      if (x >= h.FixedBoundary) strip(x, FGridLineColors->GetBrightColor());
      x += h.EffectiveLineWidth;
    }
  }
}

// ---- contra bands ----

void TCustomGridEh::DrawContraInfo(TGridDrawInfoEh& drawInfo, const TRect& clipR) {
  const TGridAxisDrawInfoEh& horz = drawInfo.Horz;
  const TGridAxisDrawInfoEh& vert = drawInfo.Vert;
  if (FContraColCount == 0 && FContraRowCount == 0) return;
  int nfCols = FFixedCols - FFrozenColCount, nfRows = FFixedRows - FFrozenRowCount;
  // Contra cells start after the border line. Example: ContraStart 400 and line width 1 give 401.
  int ccx = horz.ContraStart + horz.EffectiveLineWidth, ccy = vert.ContraStart + vert.EffectiveLineWidth;
  int fullCols = GetFullColCount(), fullRows = GetFullRowCount();
  bool anyLines = horz.EffectiveLineWidth > 0 || vert.EffectiveLineWidth > 0;
  TColor color = GetColor();
  // Column runs: fixed, frozen, scrollable, contra; row runs likewise.
  const TGridSpanEh cols[4] = {{0, nfCols, horz.StartIndent, horz.FrozenBoundary},
                               {nfCols, FFixedCols, horz.FrozenBoundary, horz.FixedBoundary},
                               {FTopLeft.X, FColCount, horz.FirstCellStart, std::min(horz.GridBoundary, horz.ContraStart)},
                               {FColCount, fullCols, ccx, horz.ContraBandLimit}};
  const TGridSpanEh rows[4] = {{0, nfRows, vert.StartIndent, vert.FrozenBoundary},
                               {nfRows, FFixedRows, vert.FrozenBoundary, vert.FixedBoundary},
                               {FTopLeft.Y, FRowCount, vert.FirstCellStart, std::min(vert.GridBoundary, vert.ContraStart)},
                               {FRowCount, fullRows, ccy, vert.ContraBandLimit}};
  auto band = [&](int ci, int ri, bool fixed) {
    const TGridBandEh b{cols[ci], rows[ri]};
    if (b.IsEmpty()) return;
    // The scrollable runs are clipped from FixedBoundary, so scrolled cells never paint over the
    // fixed or frozen area.
    TRect clip(std::max(b.Cols.Start, ci == 2 ? horz.FixedBoundary : b.Cols.Start),
               std::max(b.Rows.Start, ri == 2 ? vert.FixedBoundary : b.Rows.Start), b.Cols.Limit, b.Rows.Limit);
    if (IsRectEmpty(clip)) return;
    int saved = FPaintCanvas->SaveDC();
    FPaintCanvas->IntersectClipRect(clip);
    // Only the first run, the non-frozen fixed one, takes the fixed look; frozen and scrollable
    // runs use the grid colour.
    const TColor bandColor = fixed ? FFixedColor : color;
    // Lines are gathered only where they can show: pinned cells may reach far out of the window.
    TRect shown;
    // The lines clip is narrowed to the paint clip, while the cells get the paint clip and test
    // each cell themselves.
    if (anyLines && IntersectRect(shown, clip, clipR)) DrawLines(drawInfo, b, shown, fixed);
    DrawBandCells(drawInfo, b, TGridBandLookEh{fixed ? TGridDrawState(gdFixed) : TGridDrawState(), bandColor, true},
                  clipR);
    FPaintCanvas->RestoreDC(saved);
  };
  // Border lines of the pinned bands.
  if (FContraColCount > 0 && horz.EffectiveLineWidth > 0)
    DrawBorderLine(FGridLineColors->GetLeftBorderCellColor(FColCount, 0), horz.ContraStart, vert.StartIndent, horz.ContraStart,
                   vert.DataEnd);
  if (FContraRowCount > 0 && vert.EffectiveLineWidth > 0)
    DrawBorderLine(FGridLineColors->GetTopBorderCellColor(0, FRowCount), horz.StartIndent, vert.ContraStart, horz.DataEnd,
                   vert.ContraStart);
  if (FContraRowCount > 0) {
    band(0, 3, true);
    band(1, 3, false);
    band(2, 3, false);
  }
  if (FContraColCount > 0) {
    band(3, 0, true);
    band(3, 1, false);
    band(3, 2, false);
    // The corner band is painted only when both contra runs exist.
    if (FContraRowCount > 0) band(3, 3, false);
  }
}

// For fixed contra bands both options are passed as off, so their lines are painted in the fixed
// colour. Data bands show all their lines in the colour of the band's first cell, and the cell
// hook decides for each line.
void TCustomGridEh::DrawLines(TGridDrawInfoEh& drawInfo, const TGridBandEh& band, const TRect& clip, bool fixed) {
  DrawLinesEh(drawInfo, band, clip, !fixed, !fixed, fixed ? FFixedColor : GetColor(),
              FGridLineColors->GetCellColor(band.Cols.From, band.Rows.From));
}

// ---- Paint ----

void TCustomGridEh::Paint() {
  // The first paint of a window whose bars could not be set while it was hidden sets them,
  // after this paint (changing the bars changes the client size).
  if (FScrollRangePending && HandleAllocated()) PostMessage(WM_GRIDUPDATESCROLLRANGEEH, 0, 0);
  // All painting, including the contra bands and drag feedback, goes through PaintTo onto the
  // control's canvas.
  PaintTo(GetCanvas());
}

void TCustomGridEh::PaintTo(TCanvas* aCanvas) {
  // While painting is locked, the paint is only recorded as skipped.
  if (FPaintLock > 0) {
    FPaintSkipped = true;
    return;
  }
  // FPaintCanvas is what every drawing helper of this paint uses, and it is cleared at the end.
  FPaintCanvas = aCanvas;
  TCanvas* c = aCanvas;
  bool rtl = UseRightToLeftAlignment();
  // The orientation is switched before the draw info is computed and switched back only after the
  // drag feedback.
  if (rtl) ChangeGridOrientation(true);
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  const TGridAxisDrawInfoEh& h = info.Horz;
  const TGridAxisDrawInfoEh& v = info.Vert;
  int savedAll = c->SaveDC();
  // The contra bands are painted last, outside this clip.
  if (FContraColCount > 0 || FContraRowCount > 0) {
    // Example: ContraStart 400 with contra columns clips the main paint at x 400. Without contra
    // columns it clips at GridExtent.
    int right = FContraColCount > 0 ? h.ContraStart : h.GridExtent;
    int bottom = FContraRowCount > 0 ? v.ContraStart : v.GridExtent;
    c->IntersectClipRect(TRect(0, 0, right, bottom));
  }
  const TRect clipR = CalcPaintClip(info);
  DrawOutBoundaryData();
  const TGridPaintSpansEh spans = CalcPaintSpans(info);
  // Lines are drawn before cells. A cell fills only its own rectangle, widened only over borders
  // it does not draw, so the lines stay visible.
  PaintBandLines(info, spans, clipR);
  PaintBandCells(info, spans, clipR);
  CellsPainted();
  PaintRowSelectFocus();
  PaintAreaAfterData(info);
  // The fading continuation covers every column, from 0 to the grid's full extent.
  if (FOptions.Contains(goExtendVertLines)) DrawGradientUnderDataLines(info, 0, h.GridExtent);
  c->RestoreDC(savedAll);

  // The contra bands are clipped to what the caller let through, not to the area before them.
  DrawContraInfo(info, CalcPaintClip(info));

  // Feedback of a drag in progress (the column move marker is a window of its own: see DrawMove).
  if (FGridState == gsColSizing || FGridState == gsRowSizing) DrawSizingLine(info);
  // Drag feedback is drawn last, on top of everything.
  if (FGridState == gsRowMoving) DrawMove();
  if (rtl) ChangeGridOrientation(false);
  FPaintCanvas = nullptr;
}

TRect TCustomGridEh::CalcPaintClip(const TGridDrawInfoEh& drawInfo) const {
  // Whatever order the canvas reports the edges in, the result has Left <= Right.
  TRect clipR = FPaintCanvas->GetClipRect();
  if (UseRightToLeftAlignment()) std::swap(clipR.Left, clipR.Right);
  if (clipR.Left > clipR.Right) std::swap(clipR.Left, clipR.Right);
  // A canvas without a surface (the call recorder alone) reports no clip box: paint it all.
  if (IsRectEmpty(clipR) && !FPaintCanvas->HasClip())
    clipR = TRect(0, 0, drawInfo.Horz.GridExtent, drawInfo.Vert.GridExtent);
  return clipR;
}

// Each span is {first index, end index, start pixel, limit pixel}. Plain fixed means fixed minus
// frozen, floored at 0. Example: FixedCols 3 and FrozenColCount 1 give plain columns 0..2 and
// frozen 2..3. A frozen count above the fixed count makes every fixed column frozen.
TGridPaintSpansEh TCustomGridEh::CalcPaintSpans(const TGridDrawInfoEh& drawInfo) const {
  const TGridAxisDrawInfoEh& h = drawInfo.Horz;
  const TGridAxisDrawInfoEh& v = drawInfo.Vert;
  const int plainCols = FFixedCols - std::min(FFrozenColCount, FFixedCols);
  const int plainRows = FFixedRows - std::min(FFrozenRowCount, FFixedRows);
  TGridPaintSpansEh s;
  s.AllFixedCols = {0, FFixedCols, h.StartIndent, h.FixedBoundary};
  s.PlainFixedCols = {0, plainCols, h.StartIndent, h.FrozenBoundary};
  s.FrozenCols = {plainCols, FFixedCols, h.FrozenBoundary, h.FixedBoundary};
  s.ScrollCols = {FTopLeft.X, FColCount, h.FirstCellStart, h.GridBoundary};
  s.PlainFixedRows = {0, plainRows, v.StartIndent, v.FrozenBoundary};
  s.FrozenRows = {plainRows, FFixedRows, v.FrozenBoundary, v.FixedBoundary};
  s.ScrollRows = {FTopLeft.Y, FRowCount, v.FirstCellStart, v.GridBoundary};
  return s;
}

// When clip is set, paint is run inside a saved and narrowed clip, which is restored after it. The
// callers use it when in-cell offsets are nonzero, so shifted scrollable cells stay out of the
// fixed area.
void TCustomGridEh::RestrictClipRegionAlignment(bool clip, const TRect& r, const std::function<void()>& paint) {
  if (!clip) {
    paint();
    return;
  }
  const int saved = FPaintCanvas->SaveDC();
  FPaintCanvas->IntersectClipRect(r);
  paint();
  FPaintCanvas->RestoreDC(saved);
}

// Draw the lines band by band: the fixed corner and the fixed rows and columns with the fixed-line
// options, then the frozen borders, and last the scrollable band with the data-line options. A
// band is drawn only where it meets the paint clip.
void TCustomGridEh::PaintBandLines(TGridDrawInfoEh& info, const TGridPaintSpansEh& s, const TRect& clipR) {
  const TGridAxisDrawInfoEh& h = info.Horz;
  const TGridAxisDrawInfoEh& v = info.Vert;
  if (h.EffectiveLineWidth == 0 && v.EffectiveLineWidth == 0) return;
  const TColor color = GetColor();
  // The scrollable band shows the data lines; every other band the fixed lines.
  auto lines = [&](const TGridSpanEh& cols, const TGridSpanEh& rows, bool data) {
    const TGridBandEh band{cols, rows};
    if (band.IsEmpty()) return;
    const TColor lineColor = FGridLineColors->GetCellColor(cols.From, rows.From);
    TRect clip;
    if (!IntersectRect(clip, band.Bounds(), clipR)) return;
    if (data)
      DrawLinesEh(info, band, clip, FOptions.Contains(goVertLine), FOptions.Contains(goHorzLine), color, lineColor);
    else
      DrawLinesEh(info, band, clip, FOptions.Contains(goFixedVertLine), FOptions.Contains(goFixedHorzLine), FFixedColor,
                  lineColor);
  };
  const int lw = FGridLineWidth;
  const bool frozenRowsBorder = FFrozenRowCount > 0 && v.EffectiveLineWidth > 0;
  const bool frozenColsBorder = FFrozenColCount > 0 && h.EffectiveLineWidth > 0;
  // Frozen borders are centred on the line pixels before FixedBoundary. Example: FixedBoundary 50
  // with width 1 gives 49; width 3 gives 50 - 3 + 1 = 48, the middle of 47..49.
  const int fyLine = v.FixedBoundary - v.EffectiveLineWidth + lw / 2;
  const int fxLine = h.FixedBoundary - h.EffectiveLineWidth + lw / 2;
  const bool hOfs = FHorzInCellOffset != 0, vOfs = FVertInCellOffset != 0;

  lines(s.AllFixedCols, s.PlainFixedRows, false);
  lines(s.PlainFixedCols, s.FrozenRows, false);
  lines(s.FrozenCols, s.FrozenRows, false);
  // Border lines come after the bands' lines at the same place, so they are drawn over them.
  if (frozenRowsBorder)
    DrawBorderLine(FGridLineColors->GetDownBorderCellColor(FFixedCols - 1, FFixedRows - 1), h.StartIndent, fyLine,
                   h.FixedBoundary, fyLine);
  if (frozenColsBorder)
    DrawBorderLine(FGridLineColors->GetRightBorderCellColor(FFixedCols - 1, FFixedRows - 1), fxLine, v.StartIndent,
                   fxLine, v.FixedBoundary);
  // Bands of scrollable columns over fixed or frozen rows are kept right of FixedBoundary when a
  // horizontal offset is set.
  RestrictClipRegionAlignment(hOfs, TRect(h.FixedBoundary, 0, h.GridExtent, v.GridExtent), [&] {
    lines(s.ScrollCols, s.PlainFixedRows, false);
    lines(s.ScrollCols, s.FrozenRows, false);
    if (frozenRowsBorder)
      DrawBorderLine(FGridLineColors->GetDownBorderCellColor(FFixedCols, FFixedRows - 1), h.FixedBoundary, fyLine,
                     h.GridBoundary, fyLine);
  });
  RestrictClipRegionAlignment(vOfs, TRect(0, v.FixedBoundary, h.GridExtent, v.GridExtent), [&] {
    lines(s.PlainFixedCols, s.ScrollRows, false);
    lines(s.FrozenCols, s.ScrollRows, false);
    if (frozenColsBorder)
      DrawBorderLine(FGridLineColors->GetRightBorderCellColor(FFixedCols - 1, FFixedRows), fxLine, v.FixedBoundary,
                     fxLine, v.GridBoundary);
  });
  RestrictClipRegionAlignment(hOfs || vOfs, TRect(h.FixedBoundary, v.FixedBoundary, h.GridExtent, v.GridExtent),
                 [&] { lines(s.ScrollCols, s.ScrollRows, true); });
}

// Paint cells in the same band order as the lines, each band only where it is non-empty. Fixed
// bands use the fixed look, while frozen cells and scrollable data use the plain look in the grid
// colour.
void TCustomGridEh::PaintBandCells(TGridDrawInfoEh& info, const TGridPaintSpansEh& s, const TRect& clipR) {
  const TGridAxisDrawInfoEh& h = info.Horz;
  const TGridAxisDrawInfoEh& v = info.Vert;
  const TGridBandLookEh fixedLook{TGridDrawState(gdFixed), FFixedColor, false};
  const TGridBandLookEh plainLook{TGridDrawState(), GetColor(), false};
  auto cells = [&](const TGridSpanEh& cols, const TGridSpanEh& rows, const TGridBandLookEh& look) {
    const TGridBandEh band{cols, rows};
    if (!band.IsEmpty()) DrawBandCells(info, band, look, clipR);
  };
  const bool hOfs = FHorzInCellOffset != 0, vOfs = FVertInCellOffset != 0;
  // The fixed-row band spans every fixed column, frozen ones included, so its corner is painted in
  // the fixed look.
  cells(s.AllFixedCols, s.PlainFixedRows, fixedLook);
  cells(s.PlainFixedCols, s.FrozenRows, fixedLook);
  cells(s.FrozenCols, s.FrozenRows, plainLook);
  RestrictClipRegionAlignment(hOfs, TRect(h.FixedBoundary, 0, h.GridExtent, v.GridExtent), [&] {
    cells(s.ScrollCols, s.PlainFixedRows, fixedLook);
    cells(s.ScrollCols, s.FrozenRows, plainLook);
  });
  RestrictClipRegionAlignment(vOfs, TRect(0, v.FixedBoundary, h.GridExtent, v.GridExtent), [&] {
    cells(s.PlainFixedCols, s.ScrollRows, fixedLook);
    cells(s.FrozenCols, s.ScrollRows, plainLook);
  });
  RestrictClipRegionAlignment(hOfs || vOfs, TRect(h.FixedBoundary, v.FixedBoundary, h.GridExtent, v.GridExtent),
                 [&] { cells(s.ScrollCols, s.ScrollRows, plainLook); });
}

void TCustomGridEh::PaintRowSelectFocus() {
  // The whole-selection focus rectangle appears only under row select, with default drawing,
  // outside design and while the grid is active.
  if (!FOptions.Contains(goRowSelect) || !FDefaultDrawing || InDesign() || !IsActiveControl()) return;
  TRect r;
  GridRectToScreenRect(GetSelection(), r, false);
  if (!IsRectEmpty(r)) FPaintCanvas->DrawFocusRect(r);
}

// Fill the space past the last column and below the last row with the grid colour. The fill stops
// at the contra bands, or at the band limit when there are none.
void TCustomGridEh::PaintAreaAfterData(const TGridDrawInfoEh& info) {
  const TGridAxisDrawInfoEh& h = info.Horz;
  const TGridAxisDrawInfoEh& v = info.Vert;
  TCanvas* c = FPaintCanvas;
  c->GetBrush()->SetColor(GetColor());
  const int rightEnd = FContraColCount > 0 ? h.ContraStart : h.ContraBandLimit;
  const int bottomEnd = FContraRowCount > 0 ? v.ContraStart : v.ContraBandLimit;
  // The strip right of the data spans from StartIndent down to bottomEnd, so it takes the corner.
  if (h.GridBoundary < rightEnd) c->FillRect(TRect(h.GridBoundary, v.StartIndent, rightEnd, bottomEnd));
  if (v.GridBoundary < bottomEnd) {
    c->FillRect(TRect(h.StartIndent, v.GridBoundary, h.FixedBoundary, bottomEnd));
    // The part below the data is split at FixedBoundary and ends before the right strip, so no
    // pixel is filled twice.
    c->FillRect(TRect(h.FixedBoundary, v.GridBoundary, std::min(h.GridBoundary, rightEnd), bottomEnd));
  }
}

// ---- drag feedback painted with the grid (the setters only request the repaint) ----

void TCustomGridEh::GetDrawSizingLineBound(TGridDrawInfoEh& drawInfo, int& startPos, int& endPos) {
  // A row sizing line is horizontal, from the left indent to the data end. A column sizing line is
  // vertical, from the top indent.
  if (FGridState == gsRowSizing) {
    startPos = FOutBoundaryData->GetLeftIndent();
    endPos = drawInfo.Horz.DataEnd;
  } else {
    startPos = FOutBoundaryData->GetTopIndent();
    endPos = drawInfo.Vert.DataEnd;
  }
}

void TCustomGridEh::DrawSizingLine(TGridDrawInfoEh& drawInfo) {
  TCanvas* c = FPaintCanvas;
  // There is nothing to draw outside a paint.
  if (!c) return;
  int start = 0, end = 0;
  GetDrawSizingLineBound(drawInfo, start, end);
  c->GetPen()->SetStyle(psDot);
  // A white dotted pen in XOR mode. Mode and style are set back to copy and solid afterwards;
  // colour and width are not.
  c->GetPen()->SetMode(pmXor);
  c->GetPen()->SetColor(clWhite);
  c->GetPen()->SetWidth(1);
  if (FGridState == gsRowSizing)
    DrawMarkerLine(c, TPoint(start, FSizingPos), TPoint(end, FSizingPos));
  else
    DrawMarkerLine(c, TPoint(FSizingPos, start), TPoint(FSizingPos, end));
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetStyle(psSolid);
}

// ---- repaint requests ----

void TCustomGridEh::InvalidateGridRect(const TGridRect& aRect) {
  // Nothing is invalidated before the handle exists or when the cells map to an empty rectangle.
  if (!HandleAllocated()) return;
  TRect r;
  GridRectToScreenRect(aRect, r, true);
  if (!IsRectEmpty(r)) InvalidateRect(&r, false);
}

void TCustomGridEh::InvalidateCell(int aCol, int aRow) { InvalidateGridRect(TGridRect(aCol, aRow, aCol, aRow)); }

void TCustomGridEh::InvalidateCol(int aCol) {
  // The rows reach one past the visible count, so a partly shown last row is included. The contra
  // rows are requested separately.
  InvalidateGridRect(TGridRect(aCol, 0, aCol, FTopLeft.Y + GetVisibleRowCount() + 1));
  if (FContraRowCount > 0) InvalidateGridRect(TGridRect(aCol, FRowCount, aCol, GetFullRowCount() - 1));
}

void TCustomGridEh::InvalidateRow(int aRow) {
  // The columns reach one past the visible count, and the contra columns are requested separately.
  InvalidateGridRect(TGridRect(0, aRow, FTopLeft.X + GetVisibleColCount() + 1, aRow));
  if (FContraColCount > 0) InvalidateGridRect(TGridRect(FColCount, aRow, GetFullColCount() - 1, aRow));
}

void TCustomGridEh::InvalidateEditor() {
  // The editor's cell is forgotten before UpdateEdit is called.
  FInplaceCol = GridCoord(-1, -1);
  UpdateEdit();
}

void TCustomGridEh::WMSize(TWMSize& message) {
  TCustomControl::WMSize(message);
  if (!FOutBoundaryData) return;
  // A mirrored grid maps through the client width, so a resize moves every pixel and the whole
  // control is invalidated.
  if (UseRightToLeftAlignment() || FContraColCount > 0 || FContraRowCount > 0) Invalidate();
  // Data size, scroll range and editor are brought up to date in that order after the base resize
  // handling.
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  UpdateScrollRange();
  UpdateEdit();
}
