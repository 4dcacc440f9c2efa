// Base grid painting: band by band, lines first and cells after. The lines of one band are
// gathered per colour in the lines cache and drawn with one poly-polyline call per colour; the
// colours of every kind of grid line come from TGridLineColorsEh. Also the out-boundary strips,
// the contra bands, the fading continuation of vertical lines under the data, 3-D edges of
// fixed cells, the focus rectangle and the repaint requests.
#include <algorithm>

#include "grid/GridsEh.h"
#include "grid/ToolCtrlsEh.h"
#include "system/Math.h"

namespace {
// Gives how far a hidden row or column moves the running coordinate: its extent plus the effective
// line width. The sum is clamped at zero, so an extent of -5 with a line width of 1 gives 0 and
// the position never moves backwards.
inline int Span(const TGridAxisDrawInfoEh& A, int Index) {
  return std::max(0, A.GetExtent(Index) + A.EffectiveLineWidth);
}
}  // namespace

// ---- line colours ----

TGridLineColorsEh::TGridLineColorsEh(TCustomGridEh* AGrid) : grid_(AGrid) {}

// An unassigned dark colour falls back to clGray.
TColor TGridLineColorsEh::GetDarkColor() { return DarkColor != clUnassignedLineColorEh ? DarkColor : clGray; }

// An unassigned bright colour defaults to 0xF0F0F0 when the grid fills selection by theme,
// otherwise to clSilver.
TColor TGridLineColorsEh::GetBrightColor() {
  if (BrightColor != clUnassignedLineColorEh) return BrightColor;
  TColor def = grid_->CanFillSelectionByTheme() ? TColor(0xF0F0F0) : clSilver;
  // If the grid background already equals that default, clGray is used instead so the lines stay
  // visible. For example, a clSilver grid without theme fill gets clGray lines.
  if (TColor(ColorToRGB(grid_->GetColor())) == def) return clGray;
  return def;
}

// Picks the line colour of the band holding a cell. Non-frozen fixed columns and rows get the dark
// colour, data cells the bright one, and cells past ColCount or RowCount the contra colours. For
// example, with FixedCols 3 and FrozenColCount 1, columns 0 and 1 are dark.
TColor TGridLineColorsEh::GetCellColor(int ACol, int ARow) {
  TCustomGridEh* g = grid_;
  if (ACol < g->GetFixedCols() - g->GetFrozenColCount() || ARow < g->GetFixedRows() - g->GetFrozenRowCount())
    return GetDarkColor();
  // An index at or past the real count lies in a contra band, the rows or columns drawn after the
  // data.
  bool contraCol = ACol >= g->GetColCount();
  bool contraRow = ARow >= g->GetRowCount();
  if (!contraCol && !contraRow) return GetBrightColor();
  if (!contraCol && contraRow) return GetVertAreaContraVertColor();
  if (contraCol && !contraRow) return GetHorzAreaContraHorzColor();
  // The corner where a contra column meets a contra row takes the same colour as the contra rows.
  return GetVertAreaContraVertColor();
}

TColor TGridLineColorsEh::GetLeftBorderCellColor(int ACol, int) {
  // Only the first contra column gets the contra border colour on its left edge.
  return ACol == grid_->GetColCount() ? GetVertAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetTopBorderCellColor(int, int ARow) {
  return ARow == grid_->GetRowCount() ? GetHorzAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsEh::GetRightBorderCellColor(int ACol, int) {
  // When columns are frozen, the right edge of the last fixed column takes the frozen border
  // colour, separating the frozen columns from the scrolled ones.
  if (grid_->GetFrozenColCount() > 0 && ACol == grid_->GetFixedCols() - 1) return GetVertAreaFrozenBorderColor();
  return GetBrightColor();
}
TColor TGridLineColorsEh::GetDownBorderCellColor(int, int ARow) {
  // When rows are frozen, the bottom edge of the last fixed row takes the dark colour.
  if (grid_->GetFrozenRowCount() > 0 && ARow == grid_->GetFixedRows() - 1) return GetDarkColor();
  return GetBrightColor();
}
// Fixed and border lines resolve their fields through OrDark, while frozen, data and contra lines
// resolve through OrBright.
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

TGridLinesEh* TGridLinesCacheEh::GetGridLines(TColor Color) {
  // A linear search by colour gives one group per distinct colour. Groups are drawn in the order
  // their colours were first used.
  for (auto& g : groups_)
    if (g->Color == Color) return g.get();
  // Groups are held by unique_ptr, so a pointer returned earlier stays valid when the vector
  // grows.
  groups_.push_back(std::make_unique<TGridLinesEh>(Color));
  return groups_.back().get();
}

// Each line is stored as two consecutive points, so a group's point count is always even.
void TGridLinesCacheEh::AddLine(TColor Color, int X1, int Y1, int X2, int Y2) {
  TGridLinesEh* g = GetGridLines(Color);
  g->Points.push_back(TPoint(X1, Y1));
  g->Points.push_back(TPoint(X2, Y2));
}

// All groups share one counts array whose entries are all 2. It is sized to the largest group's
// line count. For example, groups of 6 and 10 points need 5 entries, and the 6-point group reads
// only the first 3.
void TGridLinesCacheEh::Draw(TCustomGridEh* Grid, TCanvas* Canvas) {
  size_t largest = 0;
  for (auto& g : groups_) largest = std::max(largest, g->Points.size());
  // The array is only rebuilt when it is too short; it is never shrunk.
  if (counts_.size() < largest / 2) counts_.assign(largest / 2, 2);
  for (auto& g : groups_) {
    // Groups that hold no points are skipped, so no empty call reaches the canvas.
    if (g->Points.empty()) continue;
    Canvas->GetPen()->SetColor(g->Color);
    // Each group is drawn with a single call in its own pen colour; the width, style and end cap
    // are whatever the caller set.
    Grid->DrawPolyPolyline(g->Points.data(), counts_.data(), int(g->Points.size()));
  }
}

namespace {

// Mirrored mapping puts logical x at device width - x, the pixel right of the mirror of pixel
// x: a vertical line moves one to the right to land on its mirror. A horizontal line is
// turned round so that it runs left to right on the device, from the mirror of its far end
// (included) to the mirror of its start: its pixels are then the mirror of the unmirrored
// ones whichever end point the canvas leaves out.
void MirrorLineEnds(TPoint& A, TPoint& B) {
  if (A.Y == B.Y && A.X != B.X) {
    if (A.X < B.X) std::swap(A, B);
    return;
  }
  // Vertical lines and single points are not horizontal segments of nonzero length, so they take
  // only the one-pixel shift.
  A.X += 1;
  B.X += 1;
}

}  // namespace

// Draws on the canvas of the paint in progress, or on the control's canvas otherwise. The canvas
// receives PointCount / 2 polylines, matching the two-point lines that DrawLinesEh and
// DrawBorderLine build.
void TCustomGridEh::DrawPolyPolyline(const TPoint* Points, const int* Counts, int PointCount) {
  TCanvas* c = paintCanvas_ ? paintCanvas_ : GetCanvas();
  if (UseRightToLeftAlignment()) {
    // Right to left, the points are copied so the caller's array, such as a lines-cache group,
    // keeps its logical coordinates for the next paint.
    std::vector<TPoint> pts(Points, Points + PointCount);
    // Walks the polylines by their counts: `at` is the index of the first point of polyline i.
    for (int i = 0, at = 0; at < PointCount; at += Counts[i], ++i) {
      TPoint* line = pts.data() + at;
      // Two-point lines get the full mirroring treatment. Longer polylines only shift each point
      // one pixel to the right.
      if (Counts[i] == 2) {
        MirrorLineEnds(line[0], line[1]);
        continue;
      }
      for (int k = 0; k < Counts[i]; ++k) line[k].X += 1;
    }
    c->PolyPolyline(pts.data(), Counts, PointCount / 2);
    return;
  }
  c->PolyPolyline(Points, Counts, PointCount / 2);
}

// Follows the canvas's own mirror state rather than the grid's right-to-left flag. The points are
// taken by value, so the caller's points are untouched.
void TCustomGridEh::DrawMarkerLine(TCanvas* ACanvas, TPoint A, TPoint B) {
  if (ACanvas->IsMirrored()) MirrorLineEnds(A, B);
  ACanvas->MoveTo(A.X, A.Y);
  ACanvas->LineTo(B.X, B.Y);
}

void TCustomGridEh::DrawPolyline(const TPoint* Points, int HighIndex) {
  TCanvas* c = paintCanvas_ ? paintCanvas_ : GetCanvas();
  // HighIndex is the index of the last point, so HighIndex + 1 points are copied and drawn.
  std::vector<TPoint> pts(Points, Points + HighIndex + 1);
  if (UseRightToLeftAlignment())
    for (auto& p : pts) p.X += 1;
  c->Polyline(pts.data(), int(pts.size()));
}

// ---- out-boundary data ----

void TGridOutBoundaryDataEh::Changed() { grid_->OutBoundaryDataChanged(); }

// Each generated setter calls Changed only when the value really differs, so assigning the same
// indent or priority again triggers no OutBoundaryDataChanged.
#define SET_OUTBOUNDARY(Name, field)                                \
  void TGridOutBoundaryDataEh::Set##Name(decltype(field) Value) {   \
    if (field == Value) return;                                     \
    field = Value;                                                  \
    Changed();                                                      \
  }
SET_OUTBOUNDARY(LeftIndent, leftIndent_)
SET_OUTBOUNDARY(TopIndent, topIndent_)
SET_OUTBOUNDARY(RightIndent, rightIndent_)
SET_OUTBOUNDARY(BottomIndent, bottomIndent_)
SET_OUTBOUNDARY(LeftTopDrawPriority, leftTop_)
SET_OUTBOUNDARY(RightTopDrawPriority, rightTop_)
SET_OUTBOUNDARY(RightBottomDrawPriority, rightBottom_)
#undef SET_OUTBOUNDARY

bool TGridOutBoundaryDataEh::GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeEh BorderType) const {
  // Builds one side's strip inside the client area; a zero or negative indent yields no strip. A
  // corner with vertical data priority goes to the left or right strip, otherwise to the top or
  // bottom one. For example, with width 200, LeftIndent 10, TopIndent 20 and a vertical LeftTop
  // priority, the top strip is (10,0,200,20) and the left strip starts at y 0.
  int cw = grid_->GetClientWidth(), ch = grid_->GetClientHeight();
  auto vert = [](TCornerDrawPriorityEh p) { return p == crpVerticalDataPriorityEh; };
  switch (BorderType) {
    case cbtTopEh:
      if (topIndent_ <= 0) return false;
      ARect = TRect(vert(leftTop_) ? leftIndent_ : 0, 0, vert(rightTop_) ? cw - rightIndent_ : cw, topIndent_);
      return true;
    case cbtBottomEh:
      if (bottomIndent_ <= 0) return false;
      ARect = TRect(vert(leftBottom_) ? leftIndent_ : 0, ch - bottomIndent_,
                    vert(rightBottom_) ? cw - rightIndent_ : cw, ch);
      return true;
    case cbtLeftEh:
      if (leftIndent_ <= 0) return false;
      ARect = TRect(0, vert(leftTop_) ? 0 : topIndent_, leftIndent_, vert(leftBottom_) ? ch : ch - bottomIndent_);
      return true;
    case cbtRightEh:
      if (rightIndent_ <= 0) return false;
      ARect = TRect(cw - rightIndent_, vert(rightTop_) ? 0 : topIndent_, cw,
                    vert(rightBottom_) ? ch : ch - bottomIndent_);
      return true;
  }
  // A border type other than the four sides has no strip.
  return false;
}

void TGridOutBoundaryDataEh::InvalidateOutBoundary(TGridCellBorderTypeEh BorderType) {
  TRect r;
  // Nothing is invalidated before the window exists. The background is not erased, because the
  // paint fills the strip itself.
  if (GetOutBoundaryRect(r, BorderType) && grid_->HandleAllocated()) grid_->InvalidateRect(&r, false);
}

// Every strip that exists is filled in the same way, whichever side it is on.
void TCustomGridEh::DrawOutBoundaryData() {
  TRect r;
  for (TGridCellBorderTypeEh side : {cbtTopEh, cbtLeftEh, cbtBottomEh, cbtRightEh})
    if (outBoundaryData_->GetOutBoundaryRect(r, side)) DrawTopOutBoundaryData(r);
}

void TCustomGridEh::DrawTopOutBoundaryData(const TRect& ARect) {
  TCanvas* c = paintCanvas_ ? paintCanvas_ : GetCanvas();
  // Strips are filled with the fixed colour.
  c->GetBrush()->SetColor(fixedColor_);
  c->FillRect(ARect);
}

// ---- cell borders and lines ----

void TCustomGridEh::CheckDrawCellBorder(int, int, TGridCellBorderTypeEh BorderType, bool& IsDraw, TColor&,
                                        bool& IsExtent) {
  // Left and right borders are vertical lines and follow goVertLine. They are extended by a line
  // width when horizontal lines are also on, so the crossing pixel gets covered. The colour is
  // left as the caller set it.
  if (BorderType == cbtLeftEh || BorderType == cbtRightEh) {
    IsDraw = options_.Contains(goVertLine);
    IsExtent = options_.Contains(goHorzLine);
  } else {
    IsDraw = options_.Contains(goHorzLine);
    IsExtent = options_.Contains(goVertLine);
  }
}

// Collects the right and bottom line of every visible cell in one band into the lines cache, then
// draws them all at once. The walk starts at X0/Y0 and stops at the clip's right and bottom. Lines
// sit centred in the gap after the cell: with width 3, a cell at x 10 of width 50 gets its line at
// x 61, covering 60 to 62.
void TCustomGridEh::DrawLinesEh(TGridDrawInfoEh& DrawInfo, int StartCol, int StartRow, int EndCol, int EndRow,
                                const TRect& Clip, int X0, int Y0, bool VertOpt, bool HorzOpt, TColor BackColor,
                                TColor LineColor) {
  const TGridAxisDrawInfoEh& H = DrawInfo.Horz;
  const TGridAxisDrawInfoEh& V = DrawInfo.Vert;
  int lw = gridLineWidth_;
  // With no gap on either axis there is nothing to draw. The cache is not cleared in that case.
  if (H.EffectiveLineWidth == 0 && V.EffectiveLineWidth == 0) return;
  linesCache_.Clear();
  int half = lw / 2;
  int y = Y0;
  for (int row = StartRow; row < EndRow && y < Clip.Bottom; ++row) {
    int h = GetRowHeights(row);
    // Only negative heights skip here, so a zero-height row still gets its bottom line.
    if (h < 0) {
      y += Span(V, row);
      continue;
    }
    int x = X0;
    for (int col = StartCol; col < EndCol && x < Clip.Right; ++col) {
      int w = GetColWidths(col);
      if (w < 0) {
        x += Span(H, col);
        continue;
      }
      if (H.EffectiveLineWidth > 0) {
        bool draw = true, ext = false;
        // With the line option off, the gap is painted in the back colour instead of being left
        // unpainted. CheckDrawCellBorder may still change the colour, suppress the line or extend
        // it.
        TColor color = VertOpt ? LineColor : BackColor;
        CheckDrawCellBorder(col, row, cbtRightEh, draw, color, ext);
        // An extended vertical line reaches one vertical line width further down, covering the
        // crossing with the horizontal line below.
        if (draw) linesCache_.AddLine(color, x + w + half, y, x + w + half, y + h + (ext ? V.EffectiveLineWidth : 0));
      }
      if (V.EffectiveLineWidth > 0) {
        bool draw = true, ext = false;
        TColor color = HorzOpt ? LineColor : BackColor;
        CheckDrawCellBorder(col, row, cbtBottomEh, draw, color, ext);
        if (draw) linesCache_.AddLine(color, x, y + h + half, x + w + (ext ? H.EffectiveLineWidth : 0), y + h + half);
      }
      // The position advances by the cell plus its gap whether or not a line was added, so later
      // cells stay aligned.
      x += w + H.EffectiveLineWidth;
    }
    y += h + V.EffectiveLineWidth;
  }
  TCanvas* c = paintCanvas_;
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetWidth(lw);
  // Flat caps keep thick lines from reaching past their end points into the next band. A round cap
  // is used for one-pixel lines.
  c->GetPen()->SetEndCap(lw > 1 ? pecFlat : pecRound);
  linesCache_.Draw(this, c);
}

// Goes through DrawPolyPolyline so a border line is mirrored right to left exactly like the cached
// lines. Only the colour and width are set; the pen style and mode stay as they were.
void TCustomGridEh::DrawBorderLine(TColor Color, int X1, int Y1, int X2, int Y2) {
  TCanvas* c = paintCanvas_;
  c->GetPen()->SetColor(Color);
  c->GetPen()->SetWidth(gridLineWidth_);
  TPoint pts[2] = {TPoint(X1, Y1), TPoint(X2, Y2)};
  int counts[1] = {2};
  DrawPolyPolyline(pts, counts, 2);
}

// ---- cells ----

void TCustomGridEh::DrawEdgeEh(TCanvas* ACanvas, TRect ARect, bool IsDown, bool IsFlat) {
  // Right to left the edge keeps its light top-left side: it is drawn unmirrored.
  if (ACanvas->IsMirrored()) {
    // The nested call sees an unmirrored canvas and device coordinates, so it takes the
    // non-mirrored path below.
    WithUnmirroredRect(ACanvas, ARect, [&](const TRect& r) { DrawEdgeEh(ACanvas, r, IsDown, IsFlat); });
    return;
  }
  if (!IsFlat) {
    // The non-flat look uses only the inner border of the canvas edge, raised or sunken.
    ACanvas->DrawEdge(ARect, IsDown ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
    return;
  }
  // Flat look: single-pixel lines, highlight on the top-left, shadow on the bottom-right.
  TColor tl = IsDown ? clBtnShadow : clBtnHighlight;
  TColor br = IsDown ? clBtnHighlight : clBtnShadow;
  // The top-left polyline runs up the left side and along the top.
  TPoint a[3] = {TPoint(ARect.Left, ARect.Bottom - 1), TPoint(ARect.Left, ARect.Top), TPoint(ARect.Right, ARect.Top)};
  ACanvas->GetPen()->SetColor(tl);
  ACanvas->GetPen()->SetWidth(1);
  ACanvas->Polyline(a, 3);
  // The bottom-right polyline runs along the bottom row and up the right column, both one pixel
  // inside the rectangle.
  TPoint b[3] = {TPoint(ARect.Left, ARect.Bottom - 1), TPoint(ARect.Right - 1, ARect.Bottom - 1),
                 TPoint(ARect.Right - 1, ARect.Top - 1)};
  ACanvas->GetPen()->SetColor(br);
  ACanvas->Polyline(b, 3);
}

// Draws every visible cell of one band. It computes the draw state, widens the cell over a line
// gap whose line is suppressed, fills the background and calls DrawCell. Afterwards it adds the
// 3-D edge of fixed cells and the focus rectangle. Non-positive sizes are skipped, and rows or
// cells wholly outside ClipR are stepped over without drawing.
void TCustomGridEh::DrawBandCells(TGridDrawInfoEh& DrawInfo, int StartCol, int EndCol, int X0, int XLimit,
                                  int StartRow, int EndRow, int Y0, int YLimit, TGridDrawState BaseState,
                                  TColor BandColor, bool Contra, const TRect& ClipR) {
  const TGridAxisDrawInfoEh& H = DrawInfo.Horz;
  const TGridAxisDrawInfoEh& V = DrawInfo.Vert;
  TCanvas* c = paintCanvas_;
  // Contra cells are never marked focused.
  bool focusedGrid = !Contra && IsActiveControl();
  TGridRect sel = GetSelection();
  bool designing = InDesign();
  // With row select, the current row is marked from this column on, frozen columns included. For
  // example, FixedCols 3 and FrozenColCount 1 give column 2 onwards.
  int selFromCol = fixedCols_ - frozenColCount_;
  int y = Y0;
  for (int row = StartRow; row < EndRow && y < YLimit; ++row) {
    int h = GetRowHeights(row);
    // Unlike in DrawLinesEh, zero-size rows and columns are skipped here too, since they have no
    // area to paint.
    if (h <= 0) {
      y += Span(V, row);
      continue;
    }
    // A row outside the clip still advances by its height and gap, so the rows after it keep their
    // positions.
    if (y + h < ClipR.Top || y > ClipR.Bottom) {
      y += h + V.EffectiveLineWidth;
      continue;
    }
    int x = X0;
    for (int col = StartCol; col < EndCol && x < XLimit; ++col) {
      int w = GetColWidths(col);
      if (w <= 0) {
        x += Span(H, col);
        continue;
      }
      TRect where(x, y, x + w, y + h);
      // The position advances before the horizontal clip test, so the `continue` below leaves it
      // correct.
      x += w + H.EffectiveLineWidth;
      if (where.Right < ClipR.Left || where.Left > ClipR.Right) continue;
      TGridDrawState state = BaseState;
      // Hot-track, current and selected states apply only to real cells, never to contra bands.
      if (!Contra) {
        if (hotTrackCell_.X == col && hotTrackCell_.Y == row) state.Include(gdHotTrack);
        bool current = row == current_.Y &&
                       (col == current_.X || (options_.Contains(goRowSelect) && col >= selFromCol));
        if (current) {
          state.Include(gdCurrent);
          if (focusedGrid) state.Include(gdFocused);
        }
        if (PointInGridRect(col, row, sel)) state.Include(gdSelected);
      }
      // When a right or bottom line is not drawn, the cell rectangle takes over that gap so the
      // gap gets the cell's own background.
      bool draw = true, ext = false;
      TColor dummy = 0;
      if (H.EffectiveLineWidth > 0) {
        CheckDrawCellBorder(col, row, cbtRightEh, draw, dummy, ext);
        if (!draw) where.Right += H.EffectiveLineWidth;
      }
      if (V.EffectiveLineWidth > 0) {
        // `draw` is reset because the right-border check above may have cleared it.
        draw = true;
        CheckDrawCellBorder(col, row, cbtBottomEh, draw, dummy, ext);
        if (!draw) where.Bottom += V.EffectiveLineWidth;
      }
      // At design time, contra cells are filled even without default drawing, so their area does
      // not keep stale pixels.
      if (defaultDrawing_ || (Contra && designing)) {
        if (!c->GetFont()->Equals(*GetFont())) c->SetFont(GetFont());
        // A selected cell is highlighted unless it is the focused cell and neither
        // goDrawFocusSelected nor goRowSelect is set; that cell is filled with the band colour
        // instead.
        bool highlight = state.Contains(gdSelected) &&
                         (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
                          options_.Contains(goRowSelect));
        if (highlight) {
          c->GetBrush()->SetColor(clHighlight);
          c->GetFont()->SetColor(clHighlightText);
        } else {
          c->GetBrush()->SetColor(BandColor);
        }
        c->FillRect(where);
      }
      // DrawCell is called for every visible cell, whether or not default drawing is on.
      DrawCell(col, row, where, state);
      // Fixed cells get a 3-D edge only when at least one fixed line option is on. The edge spans
      // any gap whose fixed line option is off.
      if (defaultDrawing_ && state.Contains(gdFixed) && GetCtl3D() &&
          (options_.Contains(goFixedVertLine) || options_.Contains(goFixedHorzLine))) {
        TRect edge = where;
        if (!options_.Contains(goFixedVertLine)) edge.Right += H.EffectiveLineWidth;
        if (!options_.Contains(goFixedHorzLine)) edge.Bottom += V.EffectiveLineWidth;
        DrawEdgeEh(c, edge, false, flat_);
      }
      // The cell focus rectangle is left out under row select, which gets one rectangle around the
      // whole selection in PaintTo. It is also left out when the editor is always shown.
      if (defaultDrawing_ && !designing && state.Contains(gdFocused) &&
          !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor)) &&
          !options_.Contains(goRowSelect)) {
        c->DrawFocusRect(where);
      }
    }
    y += h + V.EffectiveLineWidth;
  }
}

// ---- gradients under the data ----

void TCustomGridEh::FillGradient(TCanvas* ACanvas, const TRect& ARect, TColor FromColor) {
  // Drawn unmirrored on the mirrored strip, so the strip lands on the mirror of its line
  // whether the gradient is made of rectangles or of lines.
  WithUnmirroredRect(ACanvas, ARect, [&](const TRect& r) { FillGradientEh(ACanvas, r, FromColor, GetColor()); });
}

// Runs Draw with device coordinates on an unmirrored canvas when the canvas is mirrored. The
// rectangle is flipped by the client width: with width 300, left 10 and right 20 become 280 and
// 290. Mirroring is switched back on whether Draw returns or throws.
void TCustomGridEh::WithUnmirroredRect(TCanvas* ACanvas, const TRect& ARect,
                                       const std::function<void(const TRect&)>& Draw) {
  if (!ACanvas->IsMirrored()) {
    Draw(ARect);
    return;
  }
  const int cw = GetClientWidth();
  TRect device(cw - ARect.Right, ARect.Top, cw - ARect.Left, ARect.Bottom);
  ACanvas->SetMirrored(false, cw, GetClientHeight());
  try {
    Draw(device);
  } catch (...) {
    ACanvas->SetMirrored(true, cw, GetClientHeight());
    throw;
  }
  ACanvas->SetMirrored(true, cw, GetClientHeight());
}

// Paints one-pixel fading strips below the last data row, from GridBoundary down to ContraStart,
// under each column line. Fixed columns are handled when the fixed area reaches FromX, and
// scrolled columns up to the last fully visible one when the scrolled area starts before ToX.
void TCustomGridEh::DrawGradientUnderDataLines(TGridDrawInfoEh& DrawInfo, int FromX, int ToX) {
  if (!options_.Contains(goVertLine)) return;
  const TGridAxisDrawInfoEh& H = DrawInfo.Horz;
  const TGridAxisDrawInfoEh& V = DrawInfo.Vert;
  int top = V.GridBoundary, bottom = V.ContraStart;
  // A gap shorter than 2 pixels gets no strips.
  if (bottom - top < 2) return;
  TCanvas* c = paintCanvas_;
  auto strip = [&](int x, TColor color) { FillGradient(c, TRect(x, top, x + 1, bottom), color); };
  if (H.FixedBoundary >= FromX) {
    int x = H.StartIndent;
    for (int i = 0; i < fixedCols_; ++i) {
      // Each strip sits on the first pixel of the gap after its column. With StartIndent 0, widths
      // 20 and 30 and a gap of 1, the strips are at x 20 and 51.
      x += std::max(0, GetColWidths(i));
      // Non-frozen fixed columns and the last frozen column fade from the dark colour, other
      // frozen columns from the bright one. For example, with FixedCols 3 and FrozenColCount 2,
      // column 1 is bright and columns 0 and 2 are dark.
      bool frozen = i >= fixedCols_ - frozenColCount_;
      bool lastFrozen = i == fixedCols_ - 1 && frozenColCount_ > 0;
      strip(x, (!frozen || lastFrozen) ? gridLineColors_->GetDarkColor() : gridLineColors_->GetBrightColor());
      x += H.EffectiveLineWidth;
    }
  }
  if (H.FixedBoundary < ToX) {
    int x = H.FirstCellStart;
    for (int i = topLeft_.X; i <= H.LastFullVisibleCell && i < colCount_; ++i) {
      x += std::max(0, GetColWidths(i));
      // Strips of scrolled columns that would land left of the fixed boundary are dropped, so they
      // never paint over the fixed area.
      if (x >= H.FixedBoundary) strip(x, gridLineColors_->GetBrightColor());
      x += H.EffectiveLineWidth;
    }
  }
}

// ---- contra bands ----

void TCustomGridEh::DrawContraInfo(TGridDrawInfoEh& DrawInfo, const TRect& ClipR) {
  const TGridAxisDrawInfoEh& H = DrawInfo.Horz;
  const TGridAxisDrawInfoEh& V = DrawInfo.Vert;
  // Paints the contra bands: rows after RowCount up to the full row count along the bottom, and
  // columns after ColCount along the right.
  if (contraColCount_ == 0 && contraRowCount_ == 0) return;
  int nfCols = fixedCols_ - frozenColCount_, nfRows = fixedRows_ - frozenRowCount_;
  // Contra cells start after the line at ContraStart.
  int ccx = H.ContraStart + H.EffectiveLineWidth, ccy = V.ContraStart + V.EffectiveLineWidth;
  int fullCols = GetFullColCount(), fullRows = GetFullRowCount();
  bool anyLines = H.EffectiveLineWidth > 0 || V.EffectiveLineWidth > 0;
  TColor color = GetColor();
  // Column groups: fixed, frozen, scrollable, contra; row groups likewise.
  struct Group { int from, to, start, limit; };
  Group cols[4] = {{0, nfCols, H.StartIndent, H.FrozenBoundary},
                   {nfCols, fixedCols_, H.FrozenBoundary, H.FixedBoundary},
                   {topLeft_.X, colCount_, H.FirstCellStart, std::min(H.GridBoundary, H.ContraStart)},
                   {colCount_, fullCols, ccx, H.ContraBandLimit}};
  Group rows[4] = {{0, nfRows, V.StartIndent, V.FrozenBoundary},
                   {nfRows, fixedRows_, V.FrozenBoundary, V.FixedBoundary},
                   {topLeft_.Y, rowCount_, V.FirstCellStart, std::min(V.GridBoundary, V.ContraStart)},
                   {rowCount_, fullRows, ccy, V.ContraBandLimit}};
  // One band is the crossing of a column group and a row group. Empty groups draw nothing.
  auto band = [&](int ci, int ri, bool fixed) {
    const Group& cg = cols[ci];
    const Group& rg = rows[ri];
    if (cg.from >= cg.to || rg.from >= rg.to) return;
    // A scrolled group's clip starts no further left or up than the fixed boundary, so partly
    // scrolled-off cells never cover the fixed area.
    TRect clip(std::max(cg.start, ci == 2 ? H.FixedBoundary : cg.start), std::max(rg.start, ri == 2 ? V.FixedBoundary : rg.start),
               cg.limit, rg.limit);
    if (IsRectEmpty(clip)) return;
    // Saving and restoring the DC keeps each band's clip from narrowing the bands drawn after it.
    int saved = paintCanvas_->SaveDC();
    paintCanvas_->IntersectClipRect(clip);
    // Bands marked fixed get their gaps painted in the fixed colour in place of lines. Other bands
    // draw lines in the band's line colour.
    if (anyLines)
      DrawLinesEh(DrawInfo, cg.from, rg.from, cg.to, rg.to, clip, cg.start, rg.start, fixed ? false : true,
                  fixed ? false : true, fixed ? fixedColor_ : color,
                  gridLineColors_->GetCellColor(cg.from, rg.from));
    DrawBandCells(DrawInfo, cg.from, cg.to, cg.start, cg.limit, rg.from, rg.to, rg.start, rg.limit,
                  fixed ? TGridDrawState(gdFixed) : TGridDrawState(), fixed ? fixedColor_ : color, true, ClipR);
    paintCanvas_->RestoreDC(saved);
  };
  // Border lines of the pinned bands.
  if (contraColCount_ > 0 && H.EffectiveLineWidth > 0)
    DrawBorderLine(gridLineColors_->GetLeftBorderCellColor(colCount_, 0), H.ContraStart, V.StartIndent, H.ContraStart,
                   V.DataEnd);
  // Both border lines are drawn before any band, so the bands' own lines and cells are painted
  // over them where they meet.
  if (contraRowCount_ > 0 && V.EffectiveLineWidth > 0)
    DrawBorderLine(gridLineColors_->GetTopBorderCellColor(0, rowCount_), H.StartIndent, V.ContraStart, H.DataEnd,
                   V.ContraStart);
  // Only the non-frozen fixed group is drawn as fixed. The frozen and scrolled groups use the grid
  // colour. The corner band is drawn only when both contra rows and contra columns exist.
  if (contraRowCount_ > 0) {
    band(0, 3, true);
    band(1, 3, false);
    band(2, 3, false);
  }
  if (contraColCount_ > 0) {
    band(3, 0, true);
    band(3, 1, false);
    band(3, 2, false);
    if (contraRowCount_ > 0) band(3, 3, false);
  }
}

// ---- Paint ----

void TCustomGridEh::Paint() {
  // The first paint of a window whose bars could not be set while it was hidden sets them,
  // after this paint (changing the bars changes the client size).
  if (scrollRangePending_ && HandleAllocated()) PostMessage(WM_GRIDUPDATESCROLLRANGEEH, 0, 0);
  // All painting goes through PaintTo on the control's own canvas.
  PaintTo(GetCanvas());
}

void TCustomGridEh::PaintTo(TCanvas* ACanvas) {
  // Painting is skipped entirely while the paint lock is held.
  if (paintLock_ > 0) return;
  // paintCanvas_ holds the target canvas only for the length of this paint. Other methods fall
  // back to the control canvas when it is null.
  paintCanvas_ = ACanvas;
  TCanvas* c = ACanvas;
  bool rtl = UseRightToLeftAlignment();
  // The orientation is switched for right to left before the draw info is computed, and switched
  // back at the end.
  if (rtl) ChangeGridOrientation(true);
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  const TGridAxisDrawInfoEh& H = info.Horz;
  const TGridAxisDrawInfoEh& V = info.Vert;
  bool contra = contraColCount_ > 0 || contraRowCount_ > 0;
  int savedAll = c->SaveDC();
  if (contra) {
    int right = contraColCount_ > 0 ? H.ContraStart : H.GridExtent;
    int bottom = contraRowCount_ > 0 ? V.ContraStart : V.GridExtent;
    // While the main bands paint, the clip excludes the contra bands. They are painted after this
    // clip is dropped.
    c->IntersectClipRect(TRect(0, 0, right, bottom));
  }
  TRect clipR = c->GetClipRect();
  // Right to left, the clip box comes back with its sides reversed and is normalised here.
  if (rtl) std::swap(clipR.Left, clipR.Right);
  if (clipR.Left > clipR.Right) std::swap(clipR.Left, clipR.Right);
  // A canvas without a surface (the call recorder alone) reports no clip box: paint it all.
  if (IsRectEmpty(clipR) && !c->HasClip()) clipR = TRect(0, 0, H.GridExtent, V.GridExtent);
  DrawOutBoundaryData();

  // The frozen count is clamped so these counts never go negative. For example, FixedCols 2 with
  // FrozenColCount 5 gives 0.
  int nfCols = fixedCols_ - std::min(frozenColCount_, fixedCols_);
  int nfRows = fixedRows_ - std::min(frozenRowCount_, fixedRows_);
  TColor color = GetColor();
  struct Group { int from, to, start, limit; };
  Group allFixedCols{0, fixedCols_, H.StartIndent, H.FixedBoundary};
  Group nfC{0, nfCols, H.StartIndent, H.FrozenBoundary};
  Group frC{nfCols, fixedCols_, H.FrozenBoundary, H.FixedBoundary};
  Group scC{topLeft_.X, colCount_, H.FirstCellStart, H.GridBoundary};
  Group nfR{0, nfRows, V.StartIndent, V.FrozenBoundary};
  Group frR{nfRows, fixedRows_, V.FrozenBoundary, V.FixedBoundary};
  Group scR{topLeft_.Y, rowCount_, V.FirstCellStart, V.GridBoundary};
  bool anyLines = H.EffectiveLineWidth > 0 || V.EffectiveLineWidth > 0;

  // Only the scrolled-by-scrolled band uses the data line options and the grid colour. Every other
  // band, frozen ones included, uses the fixed line options and the fixed colour.
  auto bandLines = [&](const Group& cg, const Group& rg, bool last, const TRect& clip) {
    if (!anyLines || cg.from >= cg.to || rg.from >= rg.to) return;
    TColor lineColor = gridLineColors_->GetCellColor(cg.from, rg.from);
    if (last)
      DrawLinesEh(info, cg.from, rg.from, cg.to, rg.to, clip, cg.start, rg.start, options_.Contains(goVertLine),
                  options_.Contains(goHorzLine), color, lineColor);
    else
      DrawLinesEh(info, cg.from, rg.from, cg.to, rg.to, clip, cg.start, rg.start,
                  options_.Contains(goFixedVertLine), options_.Contains(goFixedHorzLine), fixedColor_, lineColor);
  };
  auto bandCells = [&](const Group& cg, const Group& rg, TGridDrawState base, TColor bandColor) {
    if (cg.from >= cg.to || rg.from >= rg.to) return;
    DrawBandCells(info, cg.from, cg.to, cg.start, cg.limit, rg.from, rg.to, rg.start, rg.limit, base, bandColor,
                  false, clipR);
  };
  auto groupRect = [](const Group& cg, const Group& rg) { return TRect(cg.start, rg.start, cg.limit, rg.limit); };
  TRect whole(0, 0, H.GridExtent, V.GridExtent);
  TRect scrollColsClip(H.FixedBoundary, 0, H.GridExtent, V.GridExtent);
  TRect scrollRowsClip(0, V.FixedBoundary, H.GridExtent, V.GridExtent);
  // A nonzero in-cell offset means a partly scrolled cell starts before the fixed boundary. The
  // scrolled bands are then clipped to start at that boundary.
  bool hOfs = horzInCellOffset_ != 0, vOfs = vertInCellOffset_ != 0;
  int lw = gridLineWidth_;

  // 1. Lines, band by band.
  bandLines(allFixedCols, nfR, false, groupRect(allFixedCols, nfR));
  bandLines(nfC, frR, false, groupRect(nfC, frR));
  bandLines(frC, frR, false, groupRect(frC, frR));
  // The frozen border lines lie in the gap just before the fixed boundary. For example,
  // FixedBoundary 100 with a gap and pen width of 1 puts the line at 99.
  bool frozenRowsBorder = frozenRowCount_ > 0 && V.EffectiveLineWidth > 0;
  bool frozenColsBorder = frozenColCount_ > 0 && H.EffectiveLineWidth > 0;
  int fyLine = V.FixedBoundary - V.EffectiveLineWidth + lw / 2;
  int fxLine = H.FixedBoundary - H.EffectiveLineWidth + lw / 2;
  if (frozenRowsBorder)
    DrawBorderLine(gridLineColors_->GetDownBorderCellColor(fixedCols_ - 1, fixedRows_ - 1), H.StartIndent, fyLine,
                   H.FixedBoundary, fyLine);
  if (frozenColsBorder)
    DrawBorderLine(gridLineColors_->GetRightBorderCellColor(fixedCols_ - 1, fixedRows_ - 1), fxLine, V.StartIndent,
                   fxLine, V.FixedBoundary);
  {
    // The DC is only saved when a clip is needed, and restored under the same condition.
    int saved = hOfs ? c->SaveDC() : 0;
    if (hOfs) c->IntersectClipRect(scrollColsClip);
    // The lines of scrolled columns in the fixed and frozen rows are drawn under this clip,
    // followed by the rest of the frozen rows' border line.
    bandLines(scC, nfR, false, groupRect(scC, nfR));
    bandLines(scC, frR, false, groupRect(scC, frR));
    if (frozenRowsBorder)
      DrawBorderLine(gridLineColors_->GetDownBorderCellColor(fixedCols_, fixedRows_ - 1), H.FixedBoundary, fyLine,
                     H.GridBoundary, fyLine);
    if (hOfs) c->RestoreDC(saved);
  }
  {
    int saved = vOfs ? c->SaveDC() : 0;
    if (vOfs) c->IntersectClipRect(scrollRowsClip);
    bandLines(nfC, scR, false, groupRect(nfC, scR));
    bandLines(frC, scR, false, groupRect(frC, scR));
    if (frozenColsBorder)
      DrawBorderLine(gridLineColors_->GetRightBorderCellColor(fixedCols_ - 1, fixedRows_), fxLine, V.FixedBoundary,
                     fxLine, V.GridBoundary);
    if (vOfs) c->RestoreDC(saved);
  }
  {
    int saved = (hOfs || vOfs) ? c->SaveDC() : 0;
    if (hOfs || vOfs) c->IntersectClipRect(TRect(H.FixedBoundary, V.FixedBoundary, H.GridExtent, V.GridExtent));
    // The data band is drawn last among the lines, under both in-cell clips.
    bandLines(scC, scR, true, groupRect(scC, scR));
    if (hOfs || vOfs) c->RestoreDC(saved);
  }

  // 2. Cells, band by band.
  bandCells(allFixedCols, nfR, TGridDrawState(gdFixed), fixedColor_);
  bandCells(nfC, frR, TGridDrawState(gdFixed), fixedColor_);
  // Frozen-by-frozen cells are drawn without the fixed state and in the grid colour.
  bandCells(frC, frR, TGridDrawState(), color);
  {
    int saved = hOfs ? c->SaveDC() : 0;
    if (hOfs) c->IntersectClipRect(scrollColsClip);
    bandCells(scC, nfR, TGridDrawState(gdFixed), fixedColor_);
    bandCells(scC, frR, TGridDrawState(), color);
    if (hOfs) c->RestoreDC(saved);
  }
  {
    int saved = vOfs ? c->SaveDC() : 0;
    if (vOfs) c->IntersectClipRect(scrollRowsClip);
    bandCells(nfC, scR, TGridDrawState(gdFixed), fixedColor_);
    bandCells(frC, scR, TGridDrawState(), color);
    if (vOfs) c->RestoreDC(saved);
  }
  {
    int saved = (hOfs || vOfs) ? c->SaveDC() : 0;
    if (hOfs || vOfs) c->IntersectClipRect(TRect(H.FixedBoundary, V.FixedBoundary, H.GridExtent, V.GridExtent));
    bandCells(scC, scR, TGridDrawState(), color);
    if (hOfs || vOfs) c->RestoreDC(saved);
  }

  // 3. Focus rectangle around the selected rows.
  if (options_.Contains(goRowSelect) && defaultDrawing_ && !InDesign() && IsActiveControl()) {
    TRect r;
    GridRectToScreenRect(GetSelection(), r, false);
    if (!IsRectEmpty(r)) c->DrawFocusRect(r);
  }

  // 4. The area after the data, up to the contra bands or the far edge.
  c->GetBrush()->SetColor(color);
  // The area past the data extends to the contra bands when there are any, otherwise to the band
  // limit.
  int rightEnd = contraColCount_ > 0 ? H.ContraStart : H.ContraBandLimit;
  int bottomEnd = contraRowCount_ > 0 ? V.ContraStart : V.ContraBandLimit;
  // The strip right of the data spans the whole height down to bottomEnd.
  if (H.GridBoundary < rightEnd) c->FillRect(TRect(H.GridBoundary, V.StartIndent, rightEnd, bottomEnd));
  if (V.GridBoundary < bottomEnd) {
    // The strip below the data is filled in two parts split at the fixed boundary. The second part
    // stops at the right strip.
    c->FillRect(TRect(H.StartIndent, V.GridBoundary, H.FixedBoundary, bottomEnd));
    c->FillRect(TRect(H.FixedBoundary, V.GridBoundary, std::min(H.GridBoundary, rightEnd), bottomEnd));
  }

  // 5. Fading vertical lines under the data.
  if (options_.Contains(goExtendVertLines)) DrawGradientUnderDataLines(info, 0, H.GridExtent);

  // Restoring the DC drops the clip that excluded the contra bands. The clip box is then read
  // again for them.
  c->RestoreDC(savedAll);
  TRect contraClip = c->GetClipRect();
  if (IsRectEmpty(contraClip) && !c->HasClip()) contraClip = TRect(0, 0, H.GridExtent, V.GridExtent);
  DrawContraInfo(info, contraClip);

  // 6. Feedback of a drag in progress.
  if (gridState_ == gsColSizing || gridState_ == gsRowSizing) DrawSizingLine(info);
  // (the column move marker is a window of its own: see DrawMove)
  if (gridState_ == gsRowMoving) DrawMove();
  if (rtl) ChangeGridOrientation(false);
  // Outside a paint, paintCanvas_ is null again.
  paintCanvas_ = nullptr;
}

// ---- drag feedback painted with the grid (the setters only request the repaint) ----

void TCustomGridEh::GetDrawSizingLineBound(TGridDrawInfoEh& DrawInfo, int& StartPos, int& EndPos) {
  // Row sizing draws a horizontal line from the left indent to the data end. Column sizing draws a
  // vertical line from the top indent.
  if (gridState_ == gsRowSizing) {
    StartPos = outBoundaryData_->GetLeftIndent();
    EndPos = DrawInfo.Horz.DataEnd;
  } else {
    StartPos = outBoundaryData_->GetTopIndent();
    EndPos = DrawInfo.Vert.DataEnd;
  }
}

// Does nothing outside a paint. The line is a dotted white XOR line at sizingPos_. The pen mode
// and style are put back to copy and solid afterwards; the width stays 1.
void TCustomGridEh::DrawSizingLine(TGridDrawInfoEh& DrawInfo) {
  TCanvas* c = paintCanvas_;
  if (!c) return;
  int start = 0, end = 0;
  GetDrawSizingLineBound(DrawInfo, start, end);
  c->GetPen()->SetStyle(psDot);
  c->GetPen()->SetMode(pmXor);
  c->GetPen()->SetColor(clWhite);
  c->GetPen()->SetWidth(1);
  if (gridState_ == gsRowSizing)
    DrawMarkerLine(c, TPoint(start, sizingPos_), TPoint(end, sizingPos_));
  else
    DrawMarkerLine(c, TPoint(sizingPos_, start), TPoint(sizingPos_, end));
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetStyle(psSolid);
}

// ---- repaint requests ----

void TCustomGridEh::InvalidateGridRect(const TGridRect& ARect) {
  // Converts the cell range to a client rectangle and invalidates it without erasing. Ranges that
  // map to an empty rectangle and windows without a handle are skipped.
  if (!HandleAllocated()) return;
  TRect r;
  GridRectToScreenRect(ARect, r, true);
  if (!IsRectEmpty(r)) InvalidateRect(&r, false);
}

void TCustomGridEh::InvalidateCell(int ACol, int ARow) { InvalidateGridRect(TGridRect(ACol, ARow, ACol, ARow)); }

void TCustomGridEh::InvalidateCol(int ACol) {
  // The range runs from row 0 through one row past the visible ones, covering fixed rows, visible
  // rows and a partly visible last row. Contra rows lie past RowCount and need their own range.
  InvalidateGridRect(TGridRect(ACol, 0, ACol, topLeft_.Y + GetVisibleRowCount() + 1));
  if (contraRowCount_ > 0) InvalidateGridRect(TGridRect(ACol, rowCount_, ACol, GetFullRowCount() - 1));
}

void TCustomGridEh::InvalidateRow(int ARow) {
  // The range runs from column 0 through one column past the visible ones. Contra columns lie past
  // ColCount and need their own range.
  InvalidateGridRect(TGridRect(0, ARow, topLeft_.X + GetVisibleColCount() + 1, ARow));
  if (contraColCount_ > 0) InvalidateGridRect(TGridRect(colCount_, ARow, GetFullColCount() - 1, ARow));
}

void TCustomGridEh::InvalidateEditor() {
  // The stored in-place position is set to -1, -1, a position no cell has, before UpdateEdit runs.
  inplaceCol_ = GridCoord(-1, -1);
  UpdateEdit();
}

void TCustomGridEh::WMSize(TWMSize& Message) {
  // The base handler runs first.
  TCustomControl::WMSize(Message);
  // Nothing more is done before the out-boundary data exists.
  if (!outBoundaryData_) return;
  // Right to left, and with contra bands, positions depend on the client width or height, so the
  // whole grid is repainted.
  if (UseRightToLeftAlignment() || contraColCount_ > 0 || contraRowCount_ > 0) Invalidate();
  // The data width and height are updated before the scroll range, which UpdateScrollRange
  // recomputes from them, and the editor is updated last.
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  UpdateScrollRange();
  UpdateEdit();
}
