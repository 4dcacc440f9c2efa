// Base grid scrolling: the top-left cell and the in-cell pixel offsets, the window's scroll
// bars in cell mode (a 0..127 proportional bar) and in pixel mode (the bar covers the data
// extent), moving painted pixels with the window scroll instead of repainting, bringing a cell
// into view, and the auto-scroll timer of selecting and moving.
#include <algorithm>
#include <cmath>
#include <functional>

#include "grid/GridsEh.h"
#include "system/Math.h"

namespace {
// Pixels one cell takes on an axis, its grid line included; a sum below zero counts as 0, so a
// cell with extent -5 and a 1-pixel line adds nothing.
inline int Span(const TGridAxisDrawInfoEh& A, int Index) {
  return std::max(0, A.GetExtent(Index) + A.EffectiveLineWidth);
}
// The one timer id used for auto-scrolling while selecting or moving; WMTimer passes any other id
// on to the base class.
constexpr UINT kScrollTimerId = 1;
}  // namespace

// ---- pixel-scroll data ----

namespace {
/// Pixel extent of the scrollable cells [First, Count) of an axis and the position of TopLeft.
void ScrollableExtent(const std::function<int(int)>& Extent, int LineWidth, int First, int Count, int TopLeft,
                      int& DataExtent, int& Position) {
  DataExtent = 0;
  Position = 0;
  for (int i = First; i < Count; ++i) {
    int s = std::max(0, Extent(i) + LineWidth);
    DataExtent += s;
    if (i < TopLeft) Position += s;
  }
}
}  // namespace

void TCustomGridEh::UpdateGridDataWidth() {
  int pos = 0;
  ScrollableExtent([this](int i) { return GetColWidths(i); }, gridLineWidth_, fixedCols_, colCount_, topLeft_.X,
                   horzDataExtent_, pos);
  // horzPos_ is the pixel position of the first visible scrollable pixel: the whole columns left
  // of the top-left plus the in-cell offset.
  horzPos_ = pos + horzInCellOffset_;
  // Without outBoundaryData_ the page keeps its last value; only the extent and the position are
  // refreshed.
  if (!outBoundaryData_) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // The page is the visible scrollable width, from the end of the fixed columns to ContraStart.
  horzPage_ = std::max(0, info.Horz.ContraStart - info.Horz.FixedBoundary);
}

void TCustomGridEh::UpdateGridDataHeight() {
  int pos = 0;
  ScrollableExtent([this](int i) { return GetRowHeights(i); }, gridLineWidth_, fixedRows_, rowCount_, topLeft_.Y,
                   vertDataExtent_, pos);
  // Same as the width, using row heights and vertInCellOffset_.
  vertPos_ = pos + vertInCellOffset_;
  if (!outBoundaryData_) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  vertPage_ = std::max(0, info.Vert.ContraStart - info.Vert.FixedBoundary);
}

// One line step of a pixel bar is a twentieth of the page and at least 1 pixel: a 300-pixel page
// steps 15, a 10-pixel page steps 1.
int TCustomGridEh::GetHorzScrollStep() { return std::max(1, horzPage_ / 20); }
int TCustomGridEh::GetVertScrollStep() { return std::max(1, vertPage_ / 20); }

int TCustomGridEh::GetChangingGridDataExtend(int Index, int Count, bool Rows) {
  int fixed = Rows ? fixedRows_ : fixedCols_;
  int regular = Rows ? rowCount_ : colCount_;
  int def = Rows ? defaultRowHeight_ : defaultColWidth_;
  int result = 0;
  if (Count > 0) {
    // An insert counts only inside the scrollable range; Index equal to the count, an append at
    // the end, counts too.
    if (Index >= fixed && Index <= regular) result = Count * std::max(0, def + gridLineWidth_);
  } else {
    // Covers Index..Index-Count-1 and stops at the cell count; fixed cells among them add nothing.
    for (int i = Index; i < Index - Count && i < regular; ++i)
      if (i >= fixed) result -= std::max(0, (Rows ? GetRowHeights(i) : GetColWidths(i)) + gridLineWidth_);
  }
  return result;
}

int TCustomGridEh::GetChangingGridDataExtendForColWidth(int Index, int OldWidth, int NewWidth) {
  if (Index < fixedCols_ || Index >= colCount_) return 0;
  return std::max(0, NewWidth + gridLineWidth_) - std::max(0, OldWidth + gridLineWidth_);
}

void TCustomGridEh::ResizeCol(int Index, int OldSize, int NewSize) {
  Invalidate();
  // In pixel mode the cached extent is moved by the difference instead of being summed again.
  if (IsSmoothHorzScroll()) horzDataExtent_ += GetChangingGridDataExtendForColWidth(Index, OldSize, NewSize);
}

void TCustomGridEh::ResizeRow(int Index, int OldSize, int NewSize) {
  Invalidate();
  if (IsSmoothVertScroll() && Index >= fixedRows_ && Index < rowCount_)
    vertDataExtent_ += std::max(0, NewSize + gridLineWidth_) - std::max(0, OldSize + gridLineWidth_);
}

// ---- scroll bar commands ----

void TCustomGridEh::ModifyScrollBar(UINT ScrollBar, UINT ScrollCode, UINT Pos, bool UseRightToLeft) {
  // -1 mirrors steps in right-to-left layout; in cell mode only the horizontal bar uses it.
  int sign = (UseRightToLeft && UseRightToLeftAlignment()) ? -1 : 1;
  if (GetVisible() && CanFocus() && GetTabStop() && !InDesign() && !Focused()) SetFocus();
  bool horz = ScrollBar == SB_HORZ;
  // Pixel-mode bars, and the horizontal bar of a single-column grid, go to ModifyPixelScrollBar;
  // the rest moves whole cells.
  if ((horz && (IsSmoothHorzScroll() || colCount_ == 1)) || (!horz && IsSmoothVertScroll())) {
    ModifyPixelScrollBar(ScrollBar, ScrollCode, Pos, UseRightToLeft);
    return;
  }
  // Codes above SB_BOTTOM (7), such as SB_ENDSCROLL, do nothing.
  if (ScrollCode > 7) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // maxTL is the top-left that still shows the last cell; the top-left may take first..last on
  // this axis.
  TGridCoord maxTL = CalcMaxTopLeft(GridCoord(colCount_ - 1, rowCount_ - 1), info);
  const TGridAxisDrawInfoEh& A = horz ? info.Horz : info.Vert;
  int first = A.FixedCellCount;
  int last = horz ? maxTL.X : maxTL.Y;
  int old = horz ? topLeft_.X : topLeft_.Y;
  int stepSign = horz ? sign : 1;
  int nv = old;
  int step = 0;
  switch (ScrollCode) {
    case SB_LINEUP: step = -stepSign; break;
    case SB_LINEDOWN: step = stepSign; break;
    case SB_PAGEUP: {
      TGridCoord back = CalcMaxTopLeft(topLeft_, info);
      // Page up steps back by the distance to CalcMaxTopLeft of the current top-left, and by at
      // least one cell.
      step = -stepSign * std::max(1, old - (horz ? back.X : back.Y));
      break;
    }
    // The last fully visible cell becomes the top-left; when that is the top-left itself, as with
    // one huge cell, the step is still 1.
    case SB_PAGEDOWN: step = stepSign * std::max(1, A.LastFullVisibleCell - old); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Without goThumbTracking dragging the thumb moves nothing; only the final SB_THUMBPOSITION
      // does.
      if (ScrollCode == SB_THUMBTRACK && !options_.Contains(goThumbTracking)) break;
      if (horz && UseRightToLeft && UseRightToLeftAlignment())
        nv = last - MulDiv(int(Pos), last - first, 127);
      else
        nv = first + MulDiv(int(Pos), last - first, 127);
      break;
    case SB_TOP: nv = first; break;
    case SB_BOTTOM: nv = last; break;
  }
  if (step != 0) {
    nv = old + step;
    // Skip cells that take no pixels, so that one step always shows something new.
    int unit = step > 0 ? 1 : -1;
    while (nv > first && nv < last && A.GetExtent(nv) <= 0) nv += unit;
  }
  // When every cell fits, last is below first and the range collapses to first.
  nv = std::clamp(nv, first, std::max(first, last));
  if (nv == old) return;
  if (horz)
    MoveTopLeft(nv, topLeft_.Y);
  else
    MoveTopLeft(topLeft_.X, nv);
}

void TCustomGridEh::ModifyPixelScrollBar(UINT ScrollBar, UINT ScrollCode, UINT Pos, bool UseRightToLeft) {
  bool horz = ScrollBar == SB_HORZ;
  int sign = (horz && UseRightToLeft && UseRightToLeftAlignment()) ? -1 : 1;
  int current = horz ? horzPos_ : vertPos_;
  int page = horz ? horzPage_ : vertPage_;
  int stepPx = horz ? GetHorzScrollStep() : GetVertScrollStep();
  int delta = 0;
  switch (ScrollCode) {
    case SB_LINEUP: delta = -stepPx * sign; break;
    case SB_LINEDOWN: delta = stepPx * sign; break;
    case SB_PAGEUP: delta = -page * sign; break;
    case SB_PAGEDOWN: delta = page * sign; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (ScrollCode == SB_THUMBTRACK && !options_.Contains(goThumbTracking)) return;
      // Distance from the current position to Pos, negated for a mirrored bar.
      delta = sign < 0 ? current - int(Pos) : int(Pos) - current;
      break;
    // To the start and to the end: the clamps of SafeSmoothScrollData stop at the data edges.
    case SB_TOP: delta = -current; break;
    // Asks for the whole extent; SafeSmoothScrollData cuts it to the last page.
    case SB_BOTTOM: delta = (horz ? horzDataExtent_ : vertDataExtent_) - current; break;
    default: return;
  }
  if (horz)
    SafeSmoothScrollData(delta, 0);
  else
    SafeSmoothScrollData(0, delta);
}

void TCustomGridEh::WMHScroll(TWMHScroll& Message) {
  // The 16-bit message position is read unsigned; true lets the horizontal bar mirror in
  // right-to-left.
  ModifyScrollBar(SB_HORZ, UINT(Message.ScrollCode()), UINT(std::uint16_t(Message.ScrollPos())), true);
  Message.Result = 0;
}

void TCustomGridEh::WMVScroll(TWMVScroll& Message) {
  UINT pos = UINT(std::uint16_t(Message.ScrollPos()));
  int code = Message.ScrollCode();
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    // The message carries 16 bits; the bar itself knows the full 32-bit position.
    TScrollInfo si;
    si.fMask = SIF_TRACKPOS;
    // If GetScrollInfo fails, the 16-bit value stays.
    if (GetScrollInfo(SB_VERT, si)) pos = UINT(si.nTrackPos);
  }
  ModifyScrollBar(SB_VERT, UINT(code), pos, true);
  Message.Result = 0;
}

// ---- pixel scrolling ----

void TCustomGridEh::SafeSmoothScrollData(int DX, int DY) {
  // Axes not in pixel mode are zeroed; horizontally a single-column grid also counts as pixel
  // mode.
  if (!(IsSmoothHorzScroll() || colCount_ == 1)) DX = 0;
  if (!IsSmoothVertScroll()) DY = 0;
  if (DX == 0 && DY == 0) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  auto clamp = [](const TGridAxisDrawInfoEh& A, int delta, int fixedCount, int currentPos) -> int {
    if (delta > 0) {
      // Forward: starts at the first scrollable cell moved by delta and adds spans until the
      // contra area is reached. If the data ends short of it, delta shrinks by the shortfall so
      // the last cell ends flush. Example: FixedBoundary 20, offset 0, delta 50, limit 301, five
      // spans of 65 left: pos reaches 295, so delta becomes 44.
      int pos = A.FixedBoundary - A.InCellOffset - delta;
      int limit = A.ContraStart + A.EffectiveLineWidth;
      for (int i = A.FirstGridCell; i < A.GridCellCount && pos < limit; ++i) pos += Span(A, i);
      if (pos < limit) delta -= limit - pos;
      if (delta < 0) delta = 0;
    } else if (delta < 0) {
      (void)fixedCount;
      // Backward moves stop at position 0.
      if (-delta > currentPos) delta = -currentPos;
    }
    return delta;
  };
  DX = clamp(info.Horz, DX, fixedCols_, horzPos_);
  DY = clamp(info.Vert, DY, fixedRows_, vertPos_);
  if (DX != 0 || DY != 0) SmoothScrollData(DX, DY);
}

void TCustomGridEh::SmoothScrollData(int DX, int DY) {
  TGridCoord oldTL = topLeft_;
  TPoint oldOfs(horzInCellOffset_, vertInCellOffset_);
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  auto walk = [](const TGridAxisDrawInfoEh& A, int& index, int offset) -> int {
    // Turns the new offset into whole cells: forward it passes each cell whose span fits in the
    // offset, never onto the last cell; backward it steps to earlier scrollable cells, adding
    // their spans. Example: spans 65, offset 0 plus DX 150 moves two cells and leaves 20. A
    // negative rest at the first scrollable cell becomes 0.
    while (offset > 0 && index < A.GridCellCount - 1 && Span(A, index) <= offset) {
      offset -= Span(A, index);
      ++index;
    }
    while (offset < 0 && index > A.FixedCellCount) {
      --index;
      offset += Span(A, index);
    }
    return std::max(0, offset);
  };
  if (DX != 0) horzInCellOffset_ = walk(info.Horz, topLeft_.X, horzInCellOffset_ + DX);
  if (DY != 0) vertInCellOffset_ = walk(info.Vert, topLeft_.Y, vertInCellOffset_ + DY);
  TopLeftMoved(oldTL, oldOfs);
}

// ---- moving the top-left cell ----

void TCustomGridEh::MoveTopLeft(int ALeft, int ATop) {
  if (ALeft == topLeft_.X && ATop == topLeft_.Y) return;
  // Pending paints are flushed first, so no stale invalid area is shifted by ScrollWindowEx.
  if (HandleAllocated()) Update();
  TGridCoord oldTL = topLeft_;
  TPoint oldOfs(horzInCellOffset_, vertInCellOffset_);
  topLeft_ = GridCoord(ALeft, ATop);
  // A new cell on an axis starts at its edge; an axis whose cell stays keeps its offset.
  if (ALeft != oldTL.X) horzInCellOffset_ = 0;
  if (ATop != oldTL.Y) vertInCellOffset_ = 0;
  TopLeftMoved(oldTL, oldOfs);
}

void TCustomGridEh::SetLeftCol(int Value) {
  if (Value != topLeft_.X) MoveTopLeft(Value, topLeft_.Y);
}

void TCustomGridEh::SetTopRow(int Value) {
  if (Value != topLeft_.Y) MoveTopLeft(topLeft_.X, Value);
}

void TCustomGridEh::TopLeftMoved(const TGridCoord& OldTopLeft, TPoint OldInCellOffsets) {
  // Refreshes positions and bars first, so they match the new top-left.
  UpdateScrollPos();
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // Distance between the old and the new first visible pixel of each axis.
  auto distance = [](const TGridAxisDrawInfoEh& A, int oldIndex, int newIndex, int oldOfs, int newOfs) -> long long {
    long long d = 0;
    // Sums the spans between the two indexes, signs them by direction and adds the offset change.
    // Example: old index 3 offset 10, new 5 offset 0, spans 65: 130 - 10 = 120.
    for (int i = std::min(oldIndex, newIndex); i < std::max(oldIndex, newIndex); ++i) d += Span(A, i);
    if (newIndex < oldIndex) d = -d;
    return d + newOfs - oldOfs;
  };
  long long dx = distance(info.Horz, OldTopLeft.X, topLeft_.X, OldInCellOffsets.X, horzInCellOffset_);
  long long dy = distance(info.Vert, OldTopLeft.Y, topLeft_.Y, OldInCellOffsets.Y, vertInCellOffset_);
  if (dx != 0 || dy != 0) {
    // A move larger than the scrollable area on either axis would leave no pixel to keep, so
    // everything is repainted; otherwise painted pixels are shifted against the move.
    if (std::llabs(dx) > info.Horz.GridBoundary - info.Horz.FixedBoundary ||
        std::llabs(dy) > info.Vert.GridBoundary - info.Vert.FixedBoundary)
      Invalidate();
    else
      ScrollData(int(-dx), int(-dy));
  }
  TopLeftChanged();
}

void TCustomGridEh::ScrollData(int DX, int DY) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  ScrollDataInfo(DX, DY, info);
}

void TCustomGridEh::ScrollDataInfo(int DX, int DY, TGridDrawInfoEh& DrawInfo) {
  if (!HandleAllocated()) return;
  // SW_ERASE is added only when defaultDrawing_ is off.
  UINT flags = defaultDrawing_ ? SW_INVALIDATE : (SW_INVALIDATE | SW_ERASE);
  const int xf = DrawInfo.Horz.FixedBoundary, yf = DrawInfo.Vert.FixedBoundary;
  const int xc = DrawInfo.Horz.ContraStart, yc = DrawInfo.Vert.ContraStart;
  // Ends of the grid less the end indents.
  const int xl = DrawInfo.Horz.GridExtent - DrawInfo.Horz.EndIndent;
  const int yl = DrawInfo.Vert.GridExtent - DrawInfo.Vert.EndIndent;
  const int li = outBoundaryData_->GetLeftIndent(), ti = outBoundaryData_->GetTopIndent();
  auto scroll = [&](TRect r, int dx, int dy) {
    if (IsRectEmpty(r)) return;
    ScrollWindowEx(this, dx, dy, &r, &r, nullptr, nullptr, flags);
  };
  bool rtl = UseRightToLeftAlignment();
  int cw = GetClientWidth();
  // Bands are built left to right, then mirrored for right-to-left, where the horizontal delta is
  // negated too.
  auto mirror = [&](TRect r) { return rtl ? TRect(cw - r.Right, r.Top, cw - r.Left, r.Bottom) : r; };
  int sdx = rtl ? -DX : DX;
  // Both axes: fixed rows move only horizontally, fixed columns only vertically, the data both
  // ways, the band from ContraStart down only horizontally, and the band from ContraStart right
  // only vertically.
  if (DX != 0 && DY != 0) {
    scroll(mirror(TRect(xf, ti, xc, yf)), sdx, 0);
    scroll(mirror(TRect(li, yf, xf, yc)), 0, DY);
    scroll(mirror(TRect(xf, yf, xc, yc)), sdx, DY);
    scroll(mirror(TRect(xf, yc, xc, yl)), sdx, 0);
    scroll(mirror(TRect(xc, yf, xl, yc)), 0, DY);
  } else if (DY != 0) {
    // Only vertical: every row band from the left indent to the end moves together.
    scroll(mirror(TRect(li, yf, xl, yc)), 0, DY);
  } else if (DX != 0) {
    scroll(mirror(TRect(xf, ti, xc, yl)), sdx, 0);
  }
  // With goRowSelect the selection is also invalidated, so its cells are painted again after the
  // shift.
  if (options_.Contains(goRowSelect)) InvalidateGridRect(GetSelection());
}

void TCustomGridEh::ClampInView(const TGridCoord& Coord, bool CheckCols, bool CheckRows) {
  if (!HandleAllocated()) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // A cell is in view between the top-left and the last fully visible cell, unless it is the
  // top-left cell partly scrolled out.
  bool colIn = Coord.X >= topLeft_.X && Coord.X <= info.Horz.LastFullVisibleCell &&
               !(Coord.X == topLeft_.X && horzInCellOffset_ > 0);
  bool rowIn = Coord.Y >= topLeft_.Y && Coord.Y <= info.Vert.LastFullVisibleCell &&
               !(Coord.Y == topLeft_.Y && vertInCellOffset_ > 0);
  if (colIn && rowIn) return;
  Update();
  TGridCoord oldTL = topLeft_;
  TPoint oldOfs(horzInCellOffset_, vertInCellOffset_);
  TPoint over;
  TGridCoord minTL = CalcMinLeftTopNonVisiblePart(Coord, info, over);
  auto clampAxis = [&](const TGridAxisDrawInfoEh& A, int coord, int& tl, int& ofs, int minIndex, int overflow,
                       bool smooth) {
    // The top-left cell partly hidden only loses its offset. A cell before it becomes the
    // top-left. A cell past the last full one makes minIndex the top-left; in pixel mode, when the
    // overflow is positive and below the span of the cell before, the top-left goes back one cell
    // with the overflow as its offset.
    if (coord == tl && ofs > 0) {
      ofs = 0;
    } else if (coord < tl && coord >= A.FixedCellCount) {
      tl = coord;
      ofs = 0;
    } else if (coord > A.LastFullVisibleCell && coord < A.GridCellCount) {
      tl = minIndex;
      ofs = 0;
      if (smooth && overflow > 0 && tl > A.FixedCellCount && overflow < Span(A, tl - 1)) {
        tl -= 1;
        ofs = overflow;
      }
    }
  };
  if (CheckCols && !colIn)
    clampAxis(info.Horz, Coord.X, topLeft_.X, horzInCellOffset_, minTL.X, over.X, IsSmoothHorzScroll());
  if (CheckRows && !rowIn)
    clampAxis(info.Vert, Coord.Y, topLeft_.Y, vertInCellOffset_, minTL.Y, over.Y, IsSmoothVertScroll());
  // Repaints only on a real change.
  if (topLeft_ != oldTL || oldOfs != TPoint(horzInCellOffset_, vertInCellOffset_)) TopLeftMoved(oldTL, oldOfs);
}

// ---- the window's scroll bars ----

void TCustomGridEh::SetGridScrollInfo(int Bar, int Min, int Pos, int Page, int Max) {
  TScrollInfo cur;
  cur.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // Skips SetScrollInfo when range, page and position already match.
  if (GetScrollInfo(Bar, cur) && cur.nMin == Min && cur.nMax == Max && int(cur.nPage) == Page && cur.nPos == Pos)
    return;
  TScrollInfo si;
  // SIF_DISABLENOSCROLL keeps the bar shown but disabled when its range stops scrolling.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = Min;
  si.nMax = Max;
  si.nPage = UINT(std::max(0, Page));
  si.nPos = Pos;
  SetScrollInfo(Bar, si, true);
}

void TCustomGridEh::UpdateScrollPos() {
  // The pixel position is kept even without bars: pixel scrolling clamps with it.
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  if (!HandleAllocated() || scrollBars_ == ssNone) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridCoord maxTL = CalcMaxTopLeft(GridCoord(colCount_ - 1, rowCount_ - 1), info);
  bool rtl = UseRightToLeftAlignment();
  // Cell-mode thumb: a proportional 0..127 position. When every cell fits the range is empty
  // and the thumb stays at 0 (no division by the empty range).
  auto cellPos = [](int index, int fixed, int maxIndex) { return ThumbPosForCell(index, fixed, maxIndex); };
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
    if (IsSmoothHorzScroll()) {
      // A right-to-left pixel bar counts from the far end: extent 1000, page 300, horzPos_ 100
      // gives 600.
      int pos = rtl ? horzDataExtent_ - horzPos_ - horzPage_ : horzPos_;
      // Max is extent-1 with nPage as the page, so the thumb's top position is extent minus page.
      SetGridScrollInfo(SB_HORZ, 0, pos, horzPage_, std::max(0, horzDataExtent_ - 1));
    } else if (colCount_ == 1) {
      // A single-column grid shows oneColOffset_ on its horizontal bar.
      if (GetScrollPos(SB_HORZ) != oneColOffset_) SetScrollPos(SB_HORZ, oneColOffset_, true);
    } else {
      int p = cellPos(topLeft_.X, fixedCols_, maxTL.X);
      // Mirrored 0..127 position for right-to-left.
      if (rtl) p = 127 - p;
      if (GetScrollPos(SB_HORZ) != p) SetScrollPos(SB_HORZ, p, true);
    }
  }
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
    if (IsSmoothVertScroll()) {
      SetGridScrollInfo(SB_VERT, 0, vertPos_, vertPage_, std::max(0, vertDataExtent_ - 1));
    } else {
      int p = cellPos(topLeft_.Y, fixedRows_, maxTL.Y);
      if (GetScrollPos(SB_VERT) != p) SetScrollPos(SB_VERT, p, true);
    }
  }
}

void TCustomGridEh::UpdateScrollRange() {
  // The window's own visibility: the control chain above a top-level form ends without a parent.
  if (scrollBars_ == ssNone || paintLock_ > 0) return;
  if (!HandleAllocated() || !GetShowingWindow()) {
    scrollRangePending_ = true;  // done once the window shows (see Paint)
    return;
  }
  scrollRangePending_ = false;
  TGridCoord oldTL = topLeft_;
  TPoint oldOfs(horzInCellOffset_, vertInCellOffset_);
  TScrollStyle saved = scrollBars_;
  bool wantH = saved == ssHorizontal || saved == ssBoth;
  bool wantV = saved == ssVertical || saved == ssBoth;
  // The client size as if no bar were shown.
  int w0 = GetClientWidth() + (ScrollBarVisible(SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int h0 = GetClientHeight() + (ScrollBarVisible(SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  scrollBars_ = ssNone;  // no recursion through scroll-bar changes
  try {
    bool smoothH = IsSmoothHorzScroll();
    bool smoothV = IsSmoothVertScroll();
    // For a trial client size, tells whether an axis scrolls: a single column wider than the room
    // after the fixed area, a pixel extent above the page, or a maximum top-left past the first
    // scrollable cell.
    auto needs = [&](int w, int h, bool horz) -> bool {
      TGridDrawInfoEh info;
      CalcDrawInfoXY(info, w, h);
      if (horz) {
        if (colCount_ == 1) return GetColWidths(0) > std::max(0, w - info.Horz.FixedBoundary);
        if (smoothH) return horzDataExtent_ > std::max(0, info.Horz.ContraStart - info.Horz.FixedBoundary);
        return CalcMaxTopLeft(GridCoord(colCount_ - 1, rowCount_ - 1), info).X > fixedCols_;
      }
      if (smoothV) return vertDataExtent_ > std::max(0, info.Vert.ContraStart - info.Vert.FixedBoundary);
      return CalcMaxTopLeft(GridCoord(colCount_ - 1, rowCount_ - 1), info).Y > fixedRows_;
    };
    int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    bool needH = false, needV = false;
    // Two passes, since one bar narrows the client and can make the other needed. Pass 0 decides
    // the horizontal bar without a vertical one; pass 1 decides both again with the first pass's
    // answers.
    for (int pass = 0; pass < 2; ++pass) {
      needH = wantH && needs(w0 - (needV ? sbw : 0), h0 - (needH ? sbh : 0), true);
      needV = wantV && needs(w0 - (needV ? sbw : 0), h0 - (needH ? sbh : 0), false);
    }
    int w = w0 - (needV ? sbw : 0), h = h0 - (needH ? sbh : 0);
    TGridDrawInfoEh info;
    CalcDrawInfoXY(info, w, h);
    TGridCoord maxTL = CalcMaxTopLeft(GridCoord(colCount_ - 1, rowCount_ - 1), info);
    if (wantH) {
      if (smoothH) {
        horzPage_ = std::max(0, info.Horz.ContraStart - info.Horz.FixedBoundary);
        // A position past the last page, such as after the window grows, is scrolled back by the
        // excess; scrollBars_ is restored around the call so what it reaches sees the real
        // setting.
        int over = horzPos_ - std::max(0, horzDataExtent_ - horzPage_);
        if (over > 0) {
          scrollBars_ = saved;
          SafeSmoothScrollData(-over, 0);
          scrollBars_ = ssNone;
        }
        // An unneeded bar gets the whole extent as its page, so the thumb fills it, and is then
        // hidden.
        SetGridScrollInfo(SB_HORZ, 0, horzPos_, needH ? horzPage_ : horzDataExtent_, std::max(0, horzDataExtent_ - 1));
        if (!needH) ShowScrollBar(SB_HORZ, false);
      } else if (colCount_ == 1) {
        // A single column scrolls over the part of column 0 wider than the client.
        SetScrollRange(SB_HORZ, 0, std::max(0, GetColWidths(0) - w), true);
      } else {
        // Cell mode: 0..127 when needed, 0..0 otherwise.
        SetScrollRange(SB_HORZ, 0, needH ? 127 : 0, true);
        // A top-left past the new maximum is set directly; TopLeftMoved at the end repaints.
        if (topLeft_.X > maxTL.X) {
          Update();
          topLeft_.X = std::max(fixedCols_, maxTL.X);
          horzInCellOffset_ = 0;
        }
      }
    }
    if (wantV) {
      if (smoothV) {
        vertPage_ = std::max(0, info.Vert.ContraStart - info.Vert.FixedBoundary);
        int over = vertPos_ - std::max(0, vertDataExtent_ - vertPage_);
        if (over > 0) {
          scrollBars_ = saved;
          SafeSmoothScrollData(0, -over);
          scrollBars_ = ssNone;
        }
        SetGridScrollInfo(SB_VERT, 0, vertPos_, needV ? vertPage_ : vertDataExtent_, std::max(0, vertDataExtent_ - 1));
        if (!needV) ShowScrollBar(SB_VERT, false);
      } else {
        SetScrollRange(SB_VERT, 0, needV ? 127 : 0, true);
        if (topLeft_.Y > maxTL.Y) {
          Update();
          topLeft_.Y = std::max(fixedRows_, maxTL.Y);
          vertInCellOffset_ = 0;
        }
      }
    }
  } catch (...) {
    // On any exception the style is restored before rethrowing.
    scrollBars_ = saved;
    throw;
  }
  scrollBars_ = saved;
  UpdateScrollPos();
  if (topLeft_ != oldTL || oldOfs != TPoint(horzInCellOffset_, vertInCellOffset_)) TopLeftMoved(oldTL, oldOfs);
}

// ---- auto-scroll while dragging ----

int TCustomGridEh::ThumbPosForCell(int Index, int FixedCount, int MaxIndex) {
  // Example: Index 26, FixedCount 1, MaxIndex 51 gives MulDiv(25, 127, 50) = 64; an index past
  // MaxIndex is capped at 127.
  int p = MulDiv(Index - FixedCount, 127, MaxIndex - FixedCount);
  if (p < 0) return 0;  // MulDiv answers -1 for the empty range
  return std::min(p, 127);
}

int TCustomGridEh::ColMoveTimerInterval(int MaxDist, int Dist) {
  // The interval shrinks as the cursor goes farther: MaxDist 200 and Dist 60 give n 50 and 6+60 =
  // 66 ms; Dist 5 gives n 1 and 300+60 = 360 ms.
  if (MaxDist <= 0) return 60;
  int n = Dist > 10 ? Dist - 10 : 1;
  return int(std::trunc(double(MaxDist) / n * 1.5)) + 60;
}

void TCustomGridEh::TimedScroll(TGridScrollDirection Direction) {
  TGridCoord na = anchor_;
  // Moves the anchor one cell per tick in each requested direction, staying within the scrollable
  // cells.
  if (Direction.Contains(sdLeft) && na.X > fixedCols_) --na.X;
  if (Direction.Contains(sdRight) && na.X < colCount_ - 1) ++na.X;
  if (Direction.Contains(sdUp) && na.Y > fixedRows_) --na.Y;
  if (Direction.Contains(sdDown) && na.Y < rowCount_ - 1) ++na.Y;
  if (na != anchor_) MoveAnchor(na, true);
}

void TCustomGridEh::WMTimer(TWMTimer& Message) {
  if (Message.TimerID() != kScrollTimerId) {
    TCustomControl::WMTimer(Message);
    return;
  }
  TPoint pt = ScreenToClient(Mouse_CursorPos());
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // x is in left-to-right terms for right-to-left layout; pt itself still goes to
  // CalcCoordFromPoint and row moving.
  int x = UseRightToLeftAlignment() ? GetClientWidth() - pt.X : pt.X;
  switch (gridState_) {
    case gsSelecting: {
      TGridScrollDirection dir;
      // Left/right and up/down are tested on their own, so a corner gives a diagonal step.
      if (x < info.Horz.FixedBoundary) dir.Include(sdLeft);
      else if (x > info.Horz.FullVisBoundary) dir.Include(sdRight);
      if (pt.Y < info.Vert.FixedBoundary) dir.Include(sdUp);
      else if (pt.Y > info.Vert.FullVisBoundary) dir.Include(sdDown);
      if (!dir.Empty()) TimedScroll(dir);
      break;
    }
    case gsRowMoving: {
      TGridCoord cell = CalcCoordFromPoint(pt.X, pt.Y, info);
      MoveAndScroll(pt.Y, cell.Y, info, info.Vert, SB_VERT, pt);
      break;
    }
    case gsColMoving: {
      TGridCoord cell = CalcCoordFromPoint(pt.X, pt.Y, info);
      lastMoveScrolledForward_ = false;
      MoveAndScroll(x, cell.X, info, info.Horz, SB_HORZ, pt);
      CalcDrawInfo(info);
      int interval = 60;
      if (movePos_ < fixedCols_) {
        interval = 60;
      } else if (x < info.Horz.FixedBoundary) {
        // Left of the fixed area the distance is capped at 200 or at the boundary's screen x.
        int fbScreen = ClientToScreen(TPoint(info.Horz.FixedBoundary, 0)).X;
        int maxDist = std::min(200, fbScreen);
        int dist = std::min(maxDist, info.Horz.FixedBoundary - x);
        interval = ColMoveTimerInterval(maxDist, dist);
      } else if (x > info.Horz.ContraStart) {
        int csScreen = ClientToScreen(TPoint(info.Horz.ContraStart, 0)).X;
        TRect desk;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &desk, 0);
        // Right of ContraStart the cap is 200 or the room up to the right edge of the work area.
        int maxDist = std::min(200, desk.Right - csScreen);
        int dist = std::min(maxDist, x - info.Horz.ContraStart);
        interval = ColMoveTimerInterval(maxDist, dist);
      } else {
        interval = lastMoveScrolledForward_ ? 360 : 60;
      }
      // Calling SetTimer again with the same id changes the interval of the running timer.
      SetTimer(kScrollTimerId, UINT(interval));
      break;
    }
    default: break;
  }
  Message.Result = 0;
}

void TCustomGridEh::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GRIDUPDATESCROLLRANGEEH) {
    // The posted message finishes a range update that was deferred while the window was hidden.
    if (scrollRangePending_) UpdateScrollRange();
    return;
  }
  TCustomControl::Dispatch(Message);
}
