// Base grid scrolling: the top-left cell and the in-cell pixel offsets, the window's scroll
// bars in cell mode (a 0..127 proportional bar) and in pixel mode (the bar covers the data
// extent), moving painted pixels with the window scroll instead of repainting, bringing a cell
// into view, and the auto-scroll timer of selecting and moving.
#include "grid/base/GridsEh.h"

#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "system/ValueLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {
inline int Span(const TGridAxisDrawInfoEh& a, int index) {
  return std::max(0, a.GetExtent(index) + a.EffectiveLineWidth);
}
constexpr UINT kScrollTimerId = 1;
}  // namespace

// ---- pixel-scroll data ----

namespace {
/// Pixel extent of the scrollable cells [First, Count) of an axis and the position of TopLeft.
void ScrollableExtent(const std::function<int(int)>& extent, int lineWidth, int first, int count, int topLeft,
                      int& dataExtent, int& position) {
  dataExtent = 0;
  position = 0;
  for (int i = first; i < count; ++i) {
    int s = std::max(0, extent(i) + lineWidth);
    dataExtent += s;
    if (i < topLeft) position += s;
  }
}
}  // namespace

void TCustomGridEh::UpdateGridDataWidth() {
  int pos = 0;
  ScrollableExtent([this](int i) { return GetColWidths(i); }, FGridLineWidth, FFixedCols, FColCount, FTopLeft.X,
                   FHorzDataExtent, pos);
  FHorzPos = pos + FHorzInCellOffset;
  if (!FOutBoundaryData) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  FHorzPage = std::max(0, info.Horz.ContraStart - info.Horz.FixedBoundary);
}

void TCustomGridEh::UpdateGridDataHeight() {
  // Default height times the count plus the deviating rows: no pass over the rows.
  const std::int64_t span = std::max(0, FDefaultRowHeight + FGridLineWidth);
  const int top = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, FRowCount));
  const std::int64_t extent = std::int64_t(std::max(0, FRowCount - FFixedRows)) * span +
                              FRowHeights.DeviationSum(FFixedRows, FRowCount, FDefaultRowHeight, FGridLineWidth);
  const std::int64_t pos = std::int64_t(top - FFixedRows) * span +
                           FRowHeights.DeviationSum(FFixedRows, top, FDefaultRowHeight, FGridLineWidth);
  // Rows past what int measures in pixels are beyond the scroll bar's reach: it ends there.
  FVertDataExtent = ClampScrollExtent(extent);
  FVertPos = ClampScrollExtent(pos + FVertInCellOffset);
  if (!FOutBoundaryData) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  FVertPage = std::max(0, info.Vert.ContraStart - info.Vert.FixedBoundary);
}

int TCustomGridEh::GetHorzScrollStep() { return std::max(1, FHorzPage / 20); }
int TCustomGridEh::GetVertScrollStep() { return std::max(1, FVertPage / 20); }

int TCustomGridEh::GetChangingGridDataExtendForFixedData(int oldCount, int newCount, bool rows) {
  const int regular = rows ? FRowCount : FColCount;
  const int from = std::max(0, std::min(oldCount, newCount));
  const int to = std::min(regular, std::max(oldCount, newCount));
  int span = 0;
  for (int i = from; i < to; ++i) span += std::max(0, (rows ? GetRowHeights(i) : GetColWidths(i)) + FGridLineWidth);
  return newCount > oldCount ? -span : span;
}

int TCustomGridEh::GetChangingGridDataExtendForContraData(int oldCount, int newCount, bool rows) {
  const int fixed = rows ? FFixedRows : FFixedCols;
  const int regular = rows ? FRowCount : FColCount;
  const int full = rows ? GetFullRowCount() : GetFullColCount();
  // More contra cells take the last regular ones; fewer give the first contra ones back.
  const int from = newCount > oldCount ? std::max(fixed, regular - (newCount - oldCount)) : regular;
  const int to = newCount > oldCount ? regular : std::min(full, regular + (oldCount - newCount));
  int span = 0;
  for (int i = from; i < to; ++i) span += std::max(0, (rows ? GetRowHeights(i) : GetColWidths(i)) + FGridLineWidth);
  return newCount > oldCount ? -span : span;
}

int TCustomGridEh::GetChangingGridDataExtendForColWidth(int index, int oldWidth, int newWidth) {
  if (index < FFixedCols || index >= FColCount) return 0;
  return std::max(0, newWidth + FGridLineWidth) - std::max(0, oldWidth + FGridLineWidth);
}

void TCustomGridEh::ResizeCol(int index, int oldSize, int newSize) {
  Invalidate();
  if (IsSmoothHorzScroll()) FHorzDataExtent += GetChangingGridDataExtendForColWidth(index, oldSize, newSize);
}

void TCustomGridEh::ResizeRow(int index, int oldSize, int newSize) {
  Invalidate();
  if (IsSmoothVertScroll() && index >= FFixedRows && index < FRowCount)
    FVertDataExtent = ClampScrollExtent(std::int64_t(FVertDataExtent) + std::max(0, newSize + FGridLineWidth) -
                                        std::max(0, oldSize + FGridLineWidth));
}

// ---- scroll bar commands ----

void TCustomGridEh::ModifyScrollBar(UINT scrollBar, UINT scrollCode, UINT pos, bool useRightToLeft) {
  int sign = (useRightToLeft && UseRightToLeftAlignment()) ? -1 : 1;
  if (GetVisible() && CanFocus() && GetTabStop() && !InDesign() && !Focused()) SetFocus();
  bool horz = scrollBar == SB_HORZ;
  if ((horz && (IsSmoothHorzScroll() || FColCount == 1)) || (!horz && IsSmoothVertScroll())) {
    ModifyPixelScrollBar(scrollBar, scrollCode, pos, useRightToLeft);
    return;
  }
  if (scrollCode > 7) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridCoord maxTL = CalcMaxTopLeft(GridCoord(FColCount - 1, FRowCount - 1), info);
  const TGridAxisDrawInfoEh& a = horz ? info.Horz : info.Vert;
  int first = a.FixedCellCount;
  int last = horz ? maxTL.X : maxTL.Y;
  int old = horz ? FTopLeft.X : FTopLeft.Y;
  int stepSign = horz ? sign : 1;
  int nv = old;
  int step = 0;
  switch (scrollCode) {
    case SB_LINEUP: step = -stepSign; break;
    case SB_LINEDOWN: step = stepSign; break;
    case SB_PAGEUP: {
      TGridCoord back = CalcMaxTopLeft(FTopLeft, info);
      step = -stepSign * std::max(1, old - (horz ? back.X : back.Y));
      break;
    }
    case SB_PAGEDOWN: step = stepSign * std::max(1, a.LastFullVisibleCell - old); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (scrollCode == SB_THUMBTRACK && !FOptions.Contains(goThumbTracking)) break;
      if (horz && useRightToLeft && UseRightToLeftAlignment())
        nv = last - MulDiv(int(pos), last - first, 127);
      else
        nv = first + MulDiv(int(pos), last - first, 127);
      break;
    case SB_TOP: nv = first; break;
    case SB_BOTTOM: nv = last; break;
  }
  if (step != 0) {
    nv = old + step;
    // Skip cells that take no pixels, so that one step always shows something new.
    int unit = step > 0 ? 1 : -1;
    while (nv > first && nv < last && a.GetExtent(nv) <= 0) nv += unit;
  }
  nv = std::clamp(nv, first, std::max(first, last));
  if (nv == old) return;
  if (horz)
    MoveTopLeft(nv, FTopLeft.Y);
  else
    MoveTopLeft(FTopLeft.X, nv);
}

void TCustomGridEh::ModifyPixelScrollBar(UINT scrollBar, UINT scrollCode, UINT pos, bool useRightToLeft) {
  bool horz = scrollBar == SB_HORZ;
  int sign = (horz && useRightToLeft && UseRightToLeftAlignment()) ? -1 : 1;
  int current = horz ? FHorzPos : FVertPos;
  int page = horz ? FHorzPage : FVertPage;
  int stepPx = horz ? GetHorzScrollStep() : GetVertScrollStep();
  int delta = 0;
  switch (scrollCode) {
    case SB_LINEUP: delta = -stepPx * sign; break;
    case SB_LINEDOWN: delta = stepPx * sign; break;
    case SB_PAGEUP: delta = -page * sign; break;
    case SB_PAGEDOWN: delta = page * sign; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (scrollCode == SB_THUMBTRACK && !FOptions.Contains(goThumbTracking)) return;
      delta = sign < 0 ? current - int(pos) : int(pos) - current;
      break;
    // To the start and to the end: the clamps of SafeSmoothScrollData stop at the data edges.
    case SB_TOP: delta = -current; break;
    case SB_BOTTOM: delta = (horz ? FHorzDataExtent : FVertDataExtent) - current; break;
    default: return;
  }
  if (horz)
    SafeSmoothScrollData(delta, 0);
  else
    SafeSmoothScrollData(0, delta);
}

void TCustomGridEh::WMHScroll(TWMHScroll& message) {
  ModifyScrollBar(SB_HORZ, UINT(message.ScrollCode()), UINT(std::uint16_t(message.ScrollPos())), true);
  message.Result = 0;
}

void TCustomGridEh::WMVScroll(TWMVScroll& message) {
  UINT pos = UINT(std::uint16_t(message.ScrollPos()));
  int code = message.ScrollCode();
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    // The message carries 16 bits; the bar itself knows the full 32-bit position.
    TScrollInfo si;
    si.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(SB_VERT, si)) pos = UINT(si.nTrackPos);
  }
  ModifyScrollBar(SB_VERT, UINT(code), pos, true);
  message.Result = 0;
}

// ---- pixel scrolling ----

void TCustomGridEh::SafeSmoothScrollData(int dx, int dy) {
  if (!(IsSmoothHorzScroll() || FColCount == 1)) dx = 0;
  if (!IsSmoothVertScroll()) dy = 0;
  if (dx == 0 && dy == 0) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  auto clamp = [](const TGridAxisDrawInfoEh& a, int delta, int fixedCount, int currentPos) -> int {
    if (delta > 0) {
      int pos = a.FixedBoundary - a.InCellOffset - delta;
      // The last cell's trailing line is part of the data: its end meets the contra start.
      int limit = a.ContraStart;
      for (int i = a.FirstGridCell; i < a.GridCellCount && pos < limit; ++i) pos += Span(a, i);
      if (pos < limit) delta -= limit - pos;
      if (delta < 0) delta = 0;
    } else if (delta < 0) {
      (void)fixedCount;
      if (-delta > currentPos) delta = -currentPos;
    }
    return delta;
  };
  dx = clamp(info.Horz, dx, FFixedCols, FHorzPos);
  dy = clamp(info.Vert, dy, FFixedRows, FVertPos);
  if (dx != 0 || dy != 0) SmoothScrollData(dx, dy);
}

void TCustomGridEh::SmoothScrollData(int dx, int dy) {
  TGridCoord oldTL = FTopLeft;
  TPoint oldOfs(FHorzInCellOffset, FVertInCellOffset);
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  auto walk = [](const TGridAxisDrawInfoEh& a, int& index, int offset) -> int {
    while (offset > 0 && index < a.GridCellCount - 1 && Span(a, index) <= offset) {
      offset -= Span(a, index);
      ++index;
    }
    while (offset < 0 && index > a.FixedCellCount) {
      --index;
      offset += Span(a, index);
    }
    return std::max(0, offset);
  };
  if (dx != 0) FHorzInCellOffset = walk(info.Horz, FTopLeft.X, FHorzInCellOffset + dx);
  if (dy != 0) FVertInCellOffset = walk(info.Vert, FTopLeft.Y, FVertInCellOffset + dy);
  TopLeftMoved(oldTL, oldOfs);
}

// ---- moving the top-left cell ----

void TCustomGridEh::MoveTopLeft(int aLeft, int aTop) {
  // From code as from the user, the top-left cell is a scrolling one of the grid.
  aLeft = std::clamp(aLeft, FFixedCols, std::max(FFixedCols, FColCount - 1));
  aTop = std::clamp(aTop, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  if (aLeft == FTopLeft.X && aTop == FTopLeft.Y) return;
  TGridCoord oldTL = FTopLeft;
  TPoint oldOfs(FHorzInCellOffset, FVertInCellOffset);
  FTopLeft = GridCoord(aLeft, aTop);
  if (aLeft != oldTL.X) FHorzInCellOffset = 0;
  if (aTop != oldTL.Y) FVertInCellOffset = 0;
  TopLeftMoved(oldTL, oldOfs);
}

void TCustomGridEh::SetLeftCol(int value) {
  if (value != FTopLeft.X) MoveTopLeft(value, FTopLeft.Y);
}

void TCustomGridEh::SetTopRow(int value) {
  if (value != FTopLeft.Y) MoveTopLeft(FTopLeft.X, value);
}

void TCustomGridEh::TopLeftMoved(const TGridCoord& oldTopLeft, TPoint oldInCellOffsets) {
  UpdateScrollPos();
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // Distance between the old and the new first visible pixel of each axis. Only a distance within
  // the scrolling room is used (the pixels are moved); a longer one repaints everything, so the
  // cells are summed only until they pass that room: a jump over a million rows reads a page.
  auto distance = [](const TGridAxisDrawInfoEh& a, int oldIndex, int newIndex, int oldOfs, int newOfs) -> long long {
    const long long room = a.GridBoundary - a.FixedBoundary;
    const long long ofs = newOfs - oldOfs;
    const long long enough = room + std::llabs(ofs) + 1;
    long long d = 0;
    for (int i = std::min(oldIndex, newIndex); i < std::max(oldIndex, newIndex) && d < enough; ++i) d += Span(a, i);
    if (newIndex < oldIndex) d = -d;
    return d + ofs;
  };
  long long dx = distance(info.Horz, oldTopLeft.X, FTopLeft.X, oldInCellOffsets.X, FHorzInCellOffset);
  long long dy = distance(info.Vert, oldTopLeft.Y, FTopLeft.Y, oldInCellOffsets.Y, FVertInCellOffset);
  if (dx != 0 || dy != 0) {
    if (std::llabs(dx) > info.Horz.GridBoundary - info.Horz.FixedBoundary ||
        std::llabs(dy) > info.Vert.GridBoundary - info.Vert.FixedBoundary)
      Invalidate();
    else
      ScrollData(int(-dx), int(-dy));
  }
  TopLeftChanged();
}

void TCustomGridEh::ScrollData(int dx, int dy) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  ScrollDataInfo(dx, dy, info);
}

void TCustomGridEh::ScrollDataInfo(int dx, int dy, TGridDrawInfoEh& drawInfo) {
  if (!HandleAllocated()) return;
  UINT flags = FDefaultDrawing ? SW_INVALIDATE : (SW_INVALIDATE | SW_ERASE);
  const int xf = drawInfo.Horz.FixedBoundary, yf = drawInfo.Vert.FixedBoundary;
  const int xc = drawInfo.Horz.ContraStart, yc = drawInfo.Vert.ContraStart;
  const int xl = drawInfo.Horz.GridExtent - drawInfo.Horz.EndIndent;
  const int yl = drawInfo.Vert.GridExtent - drawInfo.Vert.EndIndent;
  const int li = FOutBoundaryData->GetLeftIndent(), ti = FOutBoundaryData->GetTopIndent();
  auto scroll = [&](TRect r, int dx, int dy) {
    if (IsRectEmpty(r)) return;
    ScrollWindowEx(this, dx, dy, &r, &r, nullptr, nullptr, flags);
  };
  bool rtl = UseRightToLeftAlignment();
  int cw = GetClientWidth();
  auto mirror = [&](TRect r) { return rtl ? TRect(cw - r.Right, r.Top, cw - r.Left, r.Bottom) : r; };
  int sdx = rtl ? -dx : dx;
  if (dx != 0 && dy != 0) {
    scroll(mirror(TRect(xf, ti, xc, yf)), sdx, 0);
    scroll(mirror(TRect(li, yf, xf, yc)), 0, dy);
    scroll(mirror(TRect(xf, yf, xc, yc)), sdx, dy);
    scroll(mirror(TRect(xf, yc, xc, yl)), sdx, 0);
    scroll(mirror(TRect(xc, yf, xl, yc)), 0, dy);
  } else if (dy != 0) {
    scroll(mirror(TRect(li, yf, xl, yc)), 0, dy);
  } else if (dx != 0) {
    scroll(mirror(TRect(xf, ti, xc, yl)), sdx, 0);
  }
  if (FOptions.Contains(goRowSelect)) InvalidateGridRect(GetSelection());
}

void TCustomGridEh::ClampInView(const TGridCoord& coord, bool checkCols, bool checkRows) {
  if (!HandleAllocated()) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  bool colIn = coord.X >= FTopLeft.X && coord.X <= info.Horz.LastFullVisibleCell &&
               !(coord.X == FTopLeft.X && FHorzInCellOffset > 0);
  bool rowIn = coord.Y >= FTopLeft.Y && coord.Y <= info.Vert.LastFullVisibleCell &&
               !(coord.Y == FTopLeft.Y && FVertInCellOffset > 0);
  if (colIn && rowIn) return;
  // No repaint first: parts waiting to be painted move with the scrolled pixels, and the event
  // loop paints once what the move leaves.
  TGridCoord oldTL = FTopLeft;
  TPoint oldOfs(FHorzInCellOffset, FVertInCellOffset);
  TPoint over;
  TGridCoord minTL = CalcMinLeftTopNonVisiblePart(coord, info, over);
  auto clampAxis = [&](const TGridAxisDrawInfoEh& a, int coord, int& tl, int& ofs, int minIndex, int overflow,
                       bool smooth) {
    if (coord == tl && ofs > 0) {
      ofs = 0;
    } else if (coord < tl && coord >= a.FixedCellCount) {
      tl = coord;
      ofs = 0;
    } else if (coord > a.LastFullVisibleCell && coord < a.GridCellCount) {
      tl = minIndex;
      ofs = 0;
      if (smooth && overflow > 0 && tl > a.FixedCellCount && overflow < Span(a, tl - 1)) {
        tl -= 1;
        ofs = overflow;
      }
    }
  };
  if (checkCols && !colIn)
    clampAxis(info.Horz, coord.X, FTopLeft.X, FHorzInCellOffset, minTL.X, over.X, IsSmoothHorzScroll());
  if (checkRows && !rowIn)
    clampAxis(info.Vert, coord.Y, FTopLeft.Y, FVertInCellOffset, minTL.Y, over.Y, IsSmoothVertScroll());
  if (FTopLeft != oldTL || oldOfs != TPoint(FHorzInCellOffset, FVertInCellOffset)) TopLeftMoved(oldTL, oldOfs);
}

// ---- the window's scroll bars ----

void TCustomGridEh::SetGridScrollInfo(int bar, int min, int pos, int page, int max) {
  TScrollInfo cur;
  cur.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (GetScrollInfo(bar, cur) && cur.nMin == min && cur.nMax == max && int(cur.nPage) == page && cur.nPos == pos)
    return;
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = min;
  si.nMax = max;
  si.nPage = UINT(std::max(0, page));
  si.nPos = pos;
  SetScrollInfo(bar, si, true);
}

void TCustomGridEh::UpdateScrollPos() {
  // The pixel position is kept even without bars: pixel scrolling clamps with it.
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  if (!HandleAllocated() || FScrollBars == ssNone) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridCoord maxTL = CalcMaxTopLeft(GridCoord(FColCount - 1, FRowCount - 1), info);
  bool rtl = UseRightToLeftAlignment();
  // Cell-mode thumb: a proportional 0..127 position. When every cell fits the range is empty
  // and the thumb stays at 0 (no division by the empty range).
  auto cellPos = [](int index, int fixed, int maxIndex) { return ThumbPosForCell(index, fixed, maxIndex); };
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    if (IsSmoothHorzScroll()) {
      int pos = rtl ? FHorzDataExtent - FHorzPos - FHorzPage : FHorzPos;
      SetGridScrollInfo(SB_HORZ, 0, pos, FHorzPage, std::max(0, FHorzDataExtent - 1));
    } else if (FColCount == 1) {
      if (GetScrollPos(SB_HORZ) != FOneColOffset) SetScrollPos(SB_HORZ, FOneColOffset, true);
    } else {
      int p = cellPos(FTopLeft.X, FFixedCols, maxTL.X);
      if (rtl) p = 127 - p;
      if (GetScrollPos(SB_HORZ) != p) SetScrollPos(SB_HORZ, p, true);
    }
  }
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    if (IsSmoothVertScroll()) {
      SetGridScrollInfo(SB_VERT, 0, FVertPos, FVertPage, std::max(0, FVertDataExtent - 1));
    } else {
      int p = cellPos(FTopLeft.Y, FFixedRows, maxTL.Y);
      if (GetScrollPos(SB_VERT) != p) SetScrollPos(SB_VERT, p, true);
    }
  }
}

void TCustomGridEh::UpdateScrollRange() {
  // The window's own visibility: the control chain above a top-level form ends without a parent.
  if (FScrollBars == ssNone || FPaintLock > 0) return;
  if (!HandleAllocated() || !GetShowingWindow()) {
    FScrollRangePending = true;  // done once the window shows (see Paint)
    return;
  }
  FScrollRangePending = false;
  TGridCoord oldTL = FTopLeft;
  TPoint oldOfs(FHorzInCellOffset, FVertInCellOffset);
  {
    TScrollStyle saved = FScrollBars;
    bool wantH = saved == ssHorizontal || saved == ssBoth;
    bool wantV = saved == ssVertical || saved == ssBoth;
    // The client size as if no bar were shown.
    int w0 = GetClientWidth() + (ScrollBarVisible(SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int h0 = GetClientHeight() + (ScrollBarVisible(SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    FScrollBars = ssNone;  // no recursion through scroll-bar changes
    auto restore = Finally([&] { FScrollBars = saved; });
    bool smoothH = IsSmoothHorzScroll();
    bool smoothV = IsSmoothVertScroll();
    // Each bar takes room from the other side: the second pass sees the bars the first one chose.
    int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    bool needH = false, needV = false;
    for (int pass = 0; pass < 2; ++pass) {
      needH = wantH && NeedsScrollBar(SB_HORZ, w0 - (needV ? sbw : 0), h0 - (needH ? sbh : 0), smoothH);
      needV = wantV && NeedsScrollBar(SB_VERT, w0 - (needV ? sbw : 0), h0 - (needH ? sbh : 0), smoothV);
    }
    int w = w0 - (needV ? sbw : 0), h = h0 - (needH ? sbh : 0);
    TGridDrawInfoEh info;
    CalcDrawInfoXY(info, w, h);
    TGridCoord maxTL = CalcMaxTopLeft(GridCoord(FColCount - 1, FRowCount - 1), info);
    if (wantH) {
      if (smoothH)
        UpdateSmoothScrollRange(SB_HORZ, info.Horz, needH, saved);
      else if (FColCount == 1)
        SetScrollRange(SB_HORZ, 0, std::max(0, GetColWidths(0) - w), true);
      else
        UpdateCellScrollRange(SB_HORZ, needH, maxTL.X);
    }
    if (wantV) {
      if (smoothV)
        UpdateSmoothScrollRange(SB_VERT, info.Vert, needV, saved);
      else
        UpdateCellScrollRange(SB_VERT, needV, maxTL.Y);
    }
  }
  UpdateScrollPos();
  if (FTopLeft != oldTL || oldOfs != TPoint(FHorzInCellOffset, FVertInCellOffset)) TopLeftMoved(oldTL, oldOfs);
}

// Whether the cells overflow a client area of the given size along one axis. A grid of one
// column scrolls that column's pixels; smooth scrolling compares the data extent with the
// scrollable room; cell scrolling asks whether the top-left cell could move past the fixed ones.
bool TCustomGridEh::NeedsScrollBar(int bar, int clientWidth, int clientHeight, bool smooth) {
  TGridDrawInfoEh info;
  CalcDrawInfoXY(info, clientWidth, clientHeight);
  if (bar == SB_HORZ) {
    bool overflows = false;
    if (FColCount == 1)
      overflows = GetColWidths(0) > std::max(0, clientWidth - info.Horz.FixedBoundary);
    else if (smooth)
      overflows = FHorzDataExtent > std::max(0, info.Horz.ContraStart - info.Horz.FixedBoundary);
    else
      overflows = CalcMaxTopLeft(GridCoord(FColCount - 1, FRowCount - 1), info).X > FFixedCols;
    return overflows && HorzOverflowNeedsScrollBar(clientWidth);
  }
  if (smooth) return FVertDataExtent > std::max(0, info.Vert.ContraStart - info.Vert.FixedBoundary);
  return CalcMaxTopLeft(GridCoord(FColCount - 1, FRowCount - 1), info).Y > FFixedRows;
}

// Smooth (pixel) scrolling along one axis: the page is the room between the frozen and the
// contra cells. A position past the new end scrolls back first, with the bars switched on again
// for that scroll; a bar that is not needed shows the whole extent and is hidden.
void TCustomGridEh::UpdateSmoothScrollRange(int bar, const TGridAxisDrawInfoEh& axis, bool needed,
                                            TScrollStyle restoredBars) {
  const bool horz = bar == SB_HORZ;
  int& page = horz ? FHorzPage : FVertPage;
  const int& pos = horz ? FHorzPos : FVertPos;
  const int& extent = horz ? FHorzDataExtent : FVertDataExtent;
  page = std::max(0, axis.ContraStart - axis.FixedBoundary);
  int over = pos - std::max(0, extent - page);
  if (over > 0) {
    FScrollBars = restoredBars;
    SafeSmoothScrollData(horz ? -over : 0, horz ? 0 : -over);
    FScrollBars = ssNone;
  }
  SetGridScrollInfo(bar, 0, pos, needed ? page : extent, std::max(0, extent - 1));
  if (!needed) ShowScrollBar(bar, false);
}

// Cell scrolling along one axis: the thumb runs over 0..127; a top-left cell past the last one
// that can be at the top (left) moves back to it.
void TCustomGridEh::UpdateCellScrollRange(int bar, bool needed, int maxTopLeft) {
  SetScrollRange(bar, 0, needed ? 127 : 0, true);
  const bool horz = bar == SB_HORZ;
  int& topLeft = horz ? FTopLeft.X : FTopLeft.Y;
  if (topLeft <= maxTopLeft) return;
  Update();
  topLeft = std::max(horz ? FFixedCols : FFixedRows, maxTopLeft);
  (horz ? FHorzInCellOffset : FVertInCellOffset) = 0;
}

// ---- auto-scroll while dragging ----

int TCustomGridEh::ThumbPosForCell(int index, int fixedCount, int maxIndex) {
  int p = MulDiv(index - fixedCount, 127, maxIndex - fixedCount);
  if (p < 0) return 0;  // MulDiv answers -1 for the empty range
  return std::min(p, 127);
}

int TCustomGridEh::ColMoveTimerInterval(int maxDist, int dist) {
  if (maxDist <= 0) return 60;
  int n = dist > 10 ? dist - 10 : 1;
  return int(std::trunc(double(maxDist) / n * 1.5)) + 60;
}

void TCustomGridEh::TimedScroll(TGridScrollDirection direction) {
  TGridCoord na = FAnchor;
  if (direction.Contains(sdLeft) && na.X > FFixedCols) --na.X;
  if (direction.Contains(sdRight) && na.X < FColCount - 1) ++na.X;
  if (direction.Contains(sdUp) && na.Y > FFixedRows) --na.Y;
  if (direction.Contains(sdDown) && na.Y < FRowCount - 1) ++na.Y;
  if (na != FAnchor) MoveAnchor(na, true);
}

void TCustomGridEh::WMTimer(TWMTimer& message) {
  if (message.TimerID() != kScrollTimerId) {
    TCustomControl::WMTimer(message);
    return;
  }
  TPoint pt = ScreenToClient(Mouse_CursorPos());
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int x = UseRightToLeftAlignment() ? GetClientWidth() - pt.X : pt.X;
  switch (FGridState) {
    case gsSelecting: {
      TGridScrollDirection dir;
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
      FLastMoveScrolledForward = false;
      MoveAndScroll(x, cell.X, info, info.Horz, SB_HORZ, pt);
      CalcDrawInfo(info);
      int interval = 60;
      if (FMovePos < FFixedCols) {
        interval = 60;
      } else if (x < info.Horz.FixedBoundary) {
        int fbScreen = ClientToScreen(TPoint(info.Horz.FixedBoundary, 0)).X;
        int maxDist = std::min(200, fbScreen);
        int dist = std::min(maxDist, info.Horz.FixedBoundary - x);
        interval = ColMoveTimerInterval(maxDist, dist);
      } else if (x > info.Horz.ContraStart) {
        int csScreen = ClientToScreen(TPoint(info.Horz.ContraStart, 0)).X;
        TRect desk;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &desk, 0);
        int maxDist = std::min(200, desk.Right - csScreen);
        int dist = std::min(maxDist, x - info.Horz.ContraStart);
        interval = ColMoveTimerInterval(maxDist, dist);
      } else {
        interval = FLastMoveScrolledForward ? 360 : 60;
      }
      SetTimer(kScrollTimerId, UINT(interval));
      break;
    }
    default: break;
  }
  message.Result = 0;
}

void TCustomGridEh::Dispatch(TMessage& message) {
  if (message.Msg == WM_GRIDUPDATESCROLLRANGEEH) {
    if (FScrollRangePending) UpdateScrollRange();
    return;
  }
  TCustomControl::Dispatch(message);
}
