// Base grid geometry: construction and state, the extents lists, the draw info that tells where
// every band begins and ends, hit tests (cell from point, sizing zones), cell rectangles, and the
// structure changes (counts, fixed/frozen/contra cells, moving and deleting columns and rows).
#include "grid/base/GridsEh.h"

#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "system/ValueLimits.h"
#include "ui/Forms.h"

#include <algorithm>
#include <cstdint>

// Always throws, so callers can treat the call as the end of the method.
void InvalidOpEh(const char* message) { throw EInvalidGridOperationEh(String::fromUtf8(message)); }

TGridCoord GridCoord(int aCol, int aRow) { return {aCol, aRow}; }

// The corners may come in any order. For example, (5,2) and (1,7) give Left 1, Top 2, Right 5,
// Bottom 7.
TGridRect GridRect(const TGridCoord& coord1, const TGridCoord& coord2) {
  return TGridRect(std::min(coord1.X, coord2.X), std::min(coord1.Y, coord2.Y), std::max(coord1.X, coord2.X),
                   std::max(coord1.Y, coord2.Y));
}

// All four bounds are inclusive, so a one-cell rectangle contains its own cell.
bool PointInGridRect(int col, int row, const TGridRect& rect) {
  return col >= rect.Left && col <= rect.Right && row >= rect.Top && row <= rect.Bottom;
}

// The Rows flag picks row heights or column widths, so one axis routine serves both directions.
int TGridAxisDrawInfoEh::GetExtent(int index) const {
  return Rows ? Grid->GetRowHeights(index) : Grid->GetColWidths(index);
}

namespace {

/// Pixels a cell takes on its axis: its extent and its line; a hidden cell (negative extent)
/// takes nothing beyond what its line would give back.
inline int Span(const TGridAxisDrawInfoEh& a, int index) {
  return std::max(0, a.GetExtent(index) + a.EffectiveLineWidth);
}

}  // namespace

// ---- construction ----

TCustomGridEh::TCustomGridEh(TComponent* aOwner) : TCustomControl(aOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // Line colours and indents first: everything that measures the grid reads them.
  FGridLineColors = std::make_unique<TGridLineColorsEh>(this);
  FOutBoundaryData = std::make_unique<TGridOutBoundaryDataEh>(this);
  // The initial size is the cell counts times the default extents.
  SetBounds(GetLeft(), GetTop(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  // Initialize runs after the counts are known. It puts the current cell, anchor and top-left on
  // the first non-fixed cell.
  Initialize();
  // (-1, -1) means that no cell is pressed or hot-tracked.
  FButtonDownCell = GridCoord(-1, -1);
  // The data extents are measured only now, because they read the line colours and indents made
  // above.
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  FHotTrackCell = GridCoord(-1, -1);
  FHotTrackInCellPos = TPoint(-1, -1);
}

TCustomGridEh::~TCustomGridEh() {
  // The shared move marker is a window of its own: it must not outlive a move in progress.
  if (FGridState == gsColMoving) GetMoveLineEh()->Hide();
  delete FInplaceEdit;
  FInplaceEdit = nullptr;
}

std::unique_ptr<TGridLineColorsEh> TCustomGridEh::CreateGridLineColors() {
  return std::make_unique<TGridLineColorsEh>(this);
}

// The scroll bar styles and the border follow FScrollBars and FBorderStyle. Their setters recreate
// the window so that these flags are applied again. With Ctl3D, a single border becomes a client
// edge.
void TCustomGridEh::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) params.Style |= WS_HSCROLL;
  params.WindowClass.Style = CS_DBLCLKS;
  if (FBorderStyle == bsSingle) {
    if (GetCtl3D()) {
      params.Style &= ~WS_BORDER;
      params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      params.Style |= WS_BORDER;
    }
  }
}

// Resets the selection and scroll position to the first scrollable cell. SetFixedCols and
// SetFixedRows call it, so changing a fixed count also moves the current cell. With goRowSelect,
// the anchor reaches the last column so the whole row is selected.
void TCustomGridEh::Initialize() {
  FCurrent = GridCoord(FFixedCols, FFixedRows);
  FTopLeft = FCurrent;
  FAnchor = FCurrent;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

// ---- draw info ----

void TCustomGridEh::CalcDrawInfo(TGridDrawInfoEh& drawInfo) {
  // Before the window handle exists, the outer size stands in for the client size.
  if (HandleAllocated())
    CalcDrawInfoXY(drawInfo, GetClientWidth(), GetClientHeight());
  else
    CalcDrawInfoXY(drawInfo, GetWidth(), GetHeight());
}

void TCustomGridEh::CalcFixedInfo(TGridDrawInfoEh& drawInfo) {
  auto calcAxis = [this](TGridAxisDrawInfoEh& a, bool rows) {
    a.Grid = this;
    a.Rows = rows;
    a.StartIndent = rows ? FOutBoundaryData->GetTopIndent() : FOutBoundaryData->GetLeftIndent();
    a.EndIndent = rows ? FOutBoundaryData->GetBottomIndent() : FOutBoundaryData->GetRightIndent();
    bool lines = rows ? (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine))
                      : (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine));
    a.EffectiveLineWidth = lines ? FGridLineWidth : 0;
    int fixedCount = rows ? FFixedRows : FFixedCols;
    int frozen = rows ? FFrozenRowCount : FFrozenColCount;
    // The frozen cells are the last fixed cells, so there can be no more of them than fixed cells.
    frozen = std::clamp(frozen, 0, fixedCount);
    int b = a.StartIndent;
    for (int i = 0; i < fixedCount; ++i) b += Span(a, i);
    a.FixedBoundary = b;
    int fb = b;
    for (int i = fixedCount - 1; i >= fixedCount - frozen; --i) fb -= Span(a, i);
    a.FrozenBoundary = fb;
    a.FrozenCellCount = frozen;
    a.FixedCellCount = fixedCount;
    a.FirstGridCell = rows ? FTopLeft.Y : FTopLeft.X;
    a.GridCellCount = rows ? FRowCount : FColCount;
    // This reads the ContraCellCount that CalcContraInfo stored. CalcDrawInfoXY therefore runs
    // CalcContraInfo first.
    a.FullCellCount = a.GridCellCount + a.ContraCellCount;
  };
  calcAxis(drawInfo.Horz, false);
  calcAxis(drawInfo.Vert, true);
}

void TCustomGridEh::CalcContraInfo(TGridDrawInfoEh& drawInfo, int useWidth, int useHeight) {
  auto calcAxis = [this](TGridAxisDrawInfoEh& a, bool rows, int extent) {
    a.Grid = this;
    a.Rows = rows;
    bool lines = rows ? (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine))
                      : (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine));
    a.EffectiveLineWidth = lines ? FGridLineWidth : 0;
    a.EndIndent = rows ? FOutBoundaryData->GetBottomIndent() : FOutBoundaryData->GetRightIndent();
    a.GridExtent = extent;
    a.ContraCellCount = rows ? FContraRowCount : FContraColCount;
    int regular = rows ? FRowCount : FColCount;
    // The contra band ends where the far indent begins, so that pinned cells never cover the
    // out-boundary strip.
    int s = extent - a.EndIndent;
    for (int i = regular; i < regular + a.ContraCellCount; ++i) s -= Span(a, i);
    // This extra line is the border between the scrollable band and the contra band.
    if (a.ContraCellCount > 0) s -= a.EffectiveLineWidth;
    a.ContraStart = s;
    a.InCellOffset = rows ? FVertInCellOffset : FHorzInCellOffset;
  };
  calcAxis(drawInfo.Horz, false, useWidth);
  calcAxis(drawInfo.Vert, true, useHeight);
}

void TCustomGridEh::CalcDrawInfoXY(TGridDrawInfoEh& drawInfo, int useWidth, int useHeight) {
  // Rows of the default height from row I on, up to the next row with a height of its own, are
  // fitted at once rather than one by one (every repaint and every cell invalidated asks for the
  // draw info). I moves past those that fit; true when one of them does not fit.
  auto fitDefaultRows = [this](TGridAxisDrawInfoEh& a, int& i, int limit) {
    // The run ends at the next row with a height of its own, or at the row count.
    const int runEnd = std::min(a.GridCellCount, FRowHeights.NextDeviation(i));
    if (runEnd <= i) return false;
    const int span = std::max(0, FDefaultRowHeight + a.EffectiveLineWidth);
    const int room = limit - a.GridBoundary;
    // A negative room fits nothing. A span of 0 (rows hidden by a height of -line) fits the whole
    // run. Example: room 100, span 21 and 10 rows fit 4 rows, and GridBoundary grows by 84.
    const int fit = room < 0 ? 0 : span == 0 ? runEnd - i : std::min(runEnd - i, room / span);
    if (fit > 0) {
      a.GridBoundary += fit * span;
      a.LastFullVisibleCell = i + fit - 1;
      a.FullVisBoundary = a.GridBoundary;
      i += fit;
    }
    // When the whole run fits, i stops on the deviating row (or the count). The rest of the
    // caller's iteration measures that row on its own.
    if (i == runEnd) return false;
    // This matches the overflow case below: the partly shown row reaches up to ContraStart.
    a.GridBoundary = a.ContraStart;
    return true;
  };
  CalcContraInfo(drawInfo, useWidth, useHeight);
  CalcFixedInfo(drawInfo);
  // Only rows take the fast path, because only row heights are kept sparse.
  for (TGridAxisDrawInfoEh* a : {&drawInfo.Horz, &drawInfo.Vert}) {
    a->ContraBandLimit = a->GridExtent - a->EndIndent;
    // A scrolled axis can start its first cell InCellOffset pixels before the fixed boundary, so
    // that cell is partly hidden under the fixed band.
    a->FirstCellStart = a->FixedBoundary - a->InCellOffset;
    a->GridBoundary = a->FirstCellStart;
    a->FullVisBoundary = a->FixedBoundary;
    a->LastFullVisibleCell = a->FirstGridCell;
    // A cell counts as fully visible when its extent fits; its trailing line may fall on the
    // contra border line or just outside the window (the same allowance CalcMaxTopLeft makes).
    int limit = a->ContraStart + a->EffectiveLineWidth;
    for (int i = a->FirstGridCell; i < a->GridCellCount; ++i) {
      if (a->Rows && fitDefaultRows(*a, i, limit)) break;
      if (i >= a->GridCellCount) break;
      int edge = a->GridBoundary + Span(*a, i);
      if (edge > limit) {
        // GridBoundary takes ContraStart, which is the far edge less the end indent when there are
        // no contra cells. The cell that did not fit is therefore drawn up to that point.
        a->GridBoundary = a->ContraStart;
        break;
      }
      a->GridBoundary = edge;
      a->LastFullVisibleCell = i;
      a->FullVisBoundary = edge;
    }
    // With contra cells, the data reaches the contra band's far end; without them, it ends at the
    // last drawn cell.
    a->DataEnd = a->ContraCellCount > 0 ? a->ContraBandLimit : a->GridBoundary;
  }
}

TGridCoord TCustomGridEh::CalcMinLeftTopNonVisiblePart(const TGridCoord& coord, const TGridDrawInfoEh& drawInfo,
                                                       TPoint& overflow) {
  auto calc = [](const TGridAxisDrawInfoEh& a, int start, int& overflow) {
    int line = a.ContraStart + a.EffectiveLineWidth;
    // A hidden cell is never the answer: the walk starts at the last visible one.
    while (start > a.FixedCellCount && a.GetExtent(start) <= 0) --start;
    int result = start;
    overflow = 0;
    for (int i = start; i >= a.FixedCellCount; --i) {
      int ext = a.GetExtent(i);
      if (ext <= 0) continue;
      line -= ext + a.EffectiveLineWidth;
      if (line < a.FixedBoundary) {
        overflow = a.FixedBoundary - line;
        break;
      }
      result = i;
    }
    return result;
  };
  TGridCoord r;
  r.X = calc(drawInfo.Horz, coord.X, overflow.X);
  r.Y = calc(drawInfo.Vert, coord.Y, overflow.Y);
  return r;
}

// Gives the top-left at which Coord is the last fully visible cell; the overflow is not needed
// here.
TGridCoord TCustomGridEh::CalcMaxTopLeft(const TGridCoord& coord, const TGridDrawInfoEh& drawInfo) {
  TPoint dummy;
  return CalcMinLeftTopNonVisiblePart(coord, drawInfo, dummy);
}

// Returns -1 on an axis when the point lies before the start indent, past the last cell of its
// band, or in the fixed band's trailing gap. The bands are tested in order: fixed, contra,
// scrollable.
TGridCoord TCustomGridEh::CalcCoordFromPoint(int x, int y, const TGridDrawInfoEh& drawInfo) {
  auto calc = [](const TGridAxisDrawInfoEh& a, int p) -> int {
    if (p < a.StartIndent) return -1;
    auto scan = [&](int start, int from, int to) -> int {
      for (int i = from; i < to; ++i) {
        // A cell owns its trailing line: point p belongs to the first cell whose end, line
        // included, lies past p.
        start += Span(a, i);
        if (start > p) return i;
      }
      return -1;
    };
    if (p < a.FixedBoundary) return scan(a.StartIndent, 0, a.FixedCellCount);
    if (a.ContraCellCount > 0 && p >= a.ContraStart)
      return scan(a.ContraStart + a.EffectiveLineWidth, a.GridCellCount, a.FullCellCount);
    int r = scan(a.FirstCellStart, a.FirstGridCell, a.GridCellCount);
    // Points past the grid boundary lie over no regular cell.
    return r;
  };
  // In right-to-left mode, x is mirrored so the bands are measured from their logical start.
  if (UseRightToLeftAlignment()) x = GetClientWidth() - x;
  return GridCoord(calc(drawInfo.Horz, x), calc(drawInfo.Vert, y));
}

TGridCoord TCustomGridEh::MouseCoord(int x, int y) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridCoord r = CalcCoordFromPoint(x, y, info);
  // A miss on either axis makes both coordinates -1.
  if (r.X < 0 || r.Y < 0) r = GridCoord(-1, -1);
  return r;
}

// ---- sizing zones ----

namespace {

/// The band around cell edges of one axis where a press starts resizing a cell; it remembers
/// the edge it was found on.
struct TSizingZoneEh {
  // A hit is any position in [edge - Lead, edge + Width - Lead]. For line width 1, Lead is 3 and
  // Width is 7, so edge 100 accepts 97 to 104.
  int Pos;    // the pointer along the axis
  int Lead;   // pixels before an edge that still count
  int Width;  // pixels of the band, its lead included
  int Index = -1;
  int Edge = 0;

  bool Hit(int edge, int cellIndex) {
    if (Pos < edge - Lead || Pos > edge + Width - Lead) return false;
    Index = cellIndex;
    Edge = edge;
    return true;
  }
};

/// A thin line gets a band of 7 pixels centred on it; a wide line is its own band.
TSizingZoneEh SizingZoneAt(const TGridAxisDrawInfoEh& a, int pos) {
  const int w = a.EffectiveLineWidth;
  // A line wider than 6 pixels starts its band at the edge itself, with no lead.
  if (w > 6) return TSizingZoneEh{pos, 0, w};
  return TSizingZoneEh{pos, (7 - w) / 2, 7};
}

// Only the frozen fixed cells are sized here. Their edges are measured from the frozen boundary,
// and each edge lies at the end of the cell, before its line.
bool HitFrozenSizingEdge(const TGridAxisDrawInfoEh& a, TSizingZoneEh& zone) {
  int line = a.FrozenBoundary;
  for (int i = a.FixedCellCount - a.FrozenCellCount; i < a.FixedCellCount; ++i) {
    line += a.GetExtent(i);
    if (zone.Hit(line, i)) return true;
    line += a.EffectiveLineWidth;
  }
  return false;
}

// An edge past GridBoundary ends the search, so a cell cut off by the window cannot be sized.
bool HitScrollableSizingEdge(const TGridAxisDrawInfoEh& a, TSizingZoneEh& zone) {
  int line = a.FirstCellStart;
  for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
    line += a.GetExtent(i);
    if (line > a.GridBoundary) return false;
    if (zone.Hit(line, i)) return true;
    line += a.EffectiveLineWidth;
  }
  return false;
}

bool HitContraSizingEdge(const TGridAxisDrawInfoEh& a, TSizingZoneEh& zone) {
  // The index sized at this border depends on whether the layout fitted any regular cell fully.
  if (a.ContraCellCount <= 0) return false;
  // The contra band starting right at the grid boundary: its first line sizes the last
  // visible regular cell.
  if (a.ContraStart == a.GridBoundary) {
    const int idx = a.FullVisBoundary == a.FixedBoundary ? a.LastFullVisibleCell + 1 : a.LastFullVisibleCell;
    if (idx < a.GridCellCount && zone.Hit(a.ContraStart, idx)) return true;
  }
  int line = a.ContraStart + a.EffectiveLineWidth;
  for (int i = a.GridCellCount; i < a.FullCellCount; ++i) {
    line += a.GetExtent(i);
    // Edges past the contra band's end lie outside the window and are not offered.
    if (line > a.ContraBandLimit) return false;
    if (zone.Hit(line, i)) return true;
    line += a.EffectiveLineWidth;
  }
  return false;
}

/// Tests one axis; pos is the pointer along the axis.
bool HitSizingEdge(const TGridAxisDrawInfoEh& a, int pos, TSizingZoneEh& zone) {
  zone = SizingZoneAt(a, pos);
  // The first band with a hit wins: frozen, then scrollable, then contra.
  return HitFrozenSizingEdge(a, zone) || HitScrollableSizingEdge(a, zone) || HitContraSizingEdge(a, zone);
}

}  // namespace

// Column sizing starts only with the pointer in the frozen rows, right of the frozen columns'
// start. Row sizing starts only in the frozen columns, below the frozen rows' start. Column sizing
// is tested first. sizingOfs is the edge less the pointer: for example, edge 100 and pointer 98
// give 2.
void TCustomGridEh::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs,
                                    TGridDrawInfoEh& fixedInfo) {
  state = gsNormal;
  index = -1;
  TGridOptions opts = EffectiveOptions();
  if (!opts.Contains(goColSizing) && !opts.Contains(goRowSizing)) return;

  const int localX = UseRightToLeftAlignment() ? GetClientWidth() - x : x;
  const TGridAxisDrawInfoEh& horz = fixedInfo.Horz;
  const TGridAxisDrawInfoEh& vert = fixedInfo.Vert;
  TSizingZoneEh zone{};
  if (opts.Contains(goColSizing) && localX >= horz.FrozenBoundary && y >= vert.StartIndent &&
      y < vert.FrozenBoundary && HitSizingEdge(horz, localX, zone)) {
    state = gsColSizing;
  } else if (opts.Contains(goRowSizing) && y >= vert.FrozenBoundary && localX < horz.FrozenBoundary &&
             HitSizingEdge(vert, y, zone)) {
    state = gsRowSizing;
  } else {
    return;
  }
  index = zone.Index;
  sizingPos = zone.Edge;
  sizingOfs = zone.Edge - zone.Pos;
}

// While a resize is under way, this reports true without a hit test.
bool TCustomGridEh::Sizing(int x, int y) {
  if (FGridState == gsRowSizing || FGridState == gsColSizing) return true;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridState state;
  int index = 0, pos = 0, ofs = 0;
  CalcSizingState(x, y, state, index, pos, ofs, info);
  return state != gsNormal;
}

// ---- rectangles ----

TRect TCustomGridEh::CellRect(int aCol, int aRow) { return BoxRect(aCol, aRow, aCol, aRow); }

// includeLine is false, so the rectangle ends before the trailing grid line.
TRect TCustomGridEh::BoxRect(int aLeft, int aTop, int aRight, int aBottom) {
  TRect r;
  GridRectToScreenRect(TGridRect(aLeft, aTop, aRight, aBottom), r, false);
  return r;
}

namespace {

/// Start position of a cell on an axis, 0 when it is not visible.
int AxisCellStart(const TGridAxisDrawInfoEh& a, int index) {
  // Fixed cells are measured from the start indent. Contra cells are measured from just past the
  // border line, and give 0 when they start past the band's end. Scrollable cells before the
  // top-left also give 0, so callers test the index band along with a 0 result.
  if (index < a.FixedCellCount) {
    int start = a.StartIndent;
    for (int i = 0; i < index; ++i) start += Span(a, i);
    return start;
  }
  if (index >= a.GridCellCount) {
    int start = a.ContraStart + a.EffectiveLineWidth;
    for (int i = a.GridCellCount; i < index; ++i) start += Span(a, i);
    return start > a.ContraBandLimit ? 0 : start;
  }
  if (index < a.FirstGridCell) return 0;
  int start = a.FirstCellStart;
  for (int i = a.FirstGridCell; i < index; ++i) start += Span(a, i);
  return start;
}

/// Narrows [first, last] to the cells the axis shows; false when none of them is shown.
bool ClampToVisibleCells(const TGridAxisDrawInfoEh& a, int& first, int& last) {
  const bool reachesContra = a.ContraCellCount > 0 && last >= a.GridCellCount;
  // A range that starts beyond the first partly shown cell and does not reach the contra band
  // shows nothing.
  if (first > a.LastFullVisibleCell + 1 && !reachesContra) return false;
  first = std::max(0, std::min(first, a.FullCellCount - 1));
  // A range that starts among the scrolled-off cells is moved up to the first shown cell; if it
  // ends before that cell, it shows nothing.
  if (first >= a.FixedCellCount && first < a.FirstGridCell) {
    if (last < a.FirstGridCell) return false;
    first = a.FirstGridCell;
  }
  if (reachesContra) {
    last = std::min(last, a.FullCellCount - 1);
  } else if (last > a.LastFullVisibleCell) {
    const int next = a.LastFullVisibleCell + 1;
    // The range is cut at the partly shown cell when there is one (GridBoundary past
    // FullVisBoundary), otherwise at the last fully shown cell.
    last = (next < a.GridCellCount && a.GridBoundary > a.FullVisBoundary) ? next : a.LastFullVisibleCell;
  }
  return true;
}

/// The end of the range [first, last] on an axis, cut at the end of the band its last cell is in.
int AxisRangeEnd(const TGridAxisDrawInfoEh& a, int first, int start, int last) {
  const int lastStart = AxisCellStart(a, last);
  // When the last cell is not shown, the range falls back to the extent of its first cell.
  const bool lastVisible =
      !(last >= a.GridCellCount && lastStart == 0) && !(last >= a.FixedCellCount && last < a.FirstGridCell);
  const int right = lastVisible ? lastStart + std::max(0, a.GetExtent(last)) : start + std::max(0, a.GetExtent(first));
  // The end is cut at the end of the last cell's band, so a rectangle never spills into the next
  // band.
  if (last >= a.GridCellCount) return std::min(right, a.ContraBandLimit);
  if (last >= a.FixedCellCount) return std::min(right, a.ContraStart);
  return right;
}

/// Computes [lo, hi) of the range on one axis; false when nothing is visible.
bool AxisRangeToScreen(const TGridAxisDrawInfoEh& a, int first, int last, bool includeLine, int& lo, int& hi) {
  if (!ClampToVisibleCells(a, first, last)) return false;
  int start = AxisCellStart(a, first);
  if (first >= a.GridCellCount && start == 0) return false;
  int right = AxisRangeEnd(a, first, start, last);
  // The first scrolled cell can start under the fixed band (see FirstCellStart), so its rectangle
  // is cut at the fixed boundary.
  if (first >= a.FixedCellCount && first < a.GridCellCount) start = std::max(start, a.FixedBoundary);
  if (includeLine) right += a.EffectiveLineWidth;
  lo = start;
  // A negative width collapses to an empty range at the start.
  hi = std::max(start, right);
  return true;
}

}  // namespace

void TCustomGridEh::GridRectToScreenRect(const TGridRect& gridRect, TRect& screenRect, bool includeLine) {
  screenRect = TRect();
  // An inverted rectangle yields an empty screen rectangle. So does one with no shown cell on
  // either axis.
  if (gridRect.Right < gridRect.Left || gridRect.Bottom < gridRect.Top) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int l, r, t, b;
  if (!AxisRangeToScreen(info.Horz, gridRect.Left, gridRect.Right, includeLine, l, r)) return;
  if (!AxisRangeToScreen(info.Vert, gridRect.Top, gridRect.Bottom, includeLine, t, b)) return;
  // On a canvas that is already mirrored, the logical coordinates are what it expects, so they are
  // only flipped for an unmirrored one.
  if (UseRightToLeftAlignment() && !(FPaintCanvas && FPaintCanvas->IsMirrored())) {
    int cw = GetClientWidth();
    int nl = cw - r, nr = cw - l;
    l = nl;
    r = nr;
  }
  screenRect = TRect(l, t, r, b);
}

int TCustomGridEh::GetVisibleColCount() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // Counts from the top-left to the last fully shown cell. For example, top-left column 3 and last
  // full column 10 give 8.
  return info.Horz.LastFullVisibleCell - FTopLeft.X + 1;
}

int TCustomGridEh::GetVisibleRowCount() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  return info.Vert.LastFullVisibleCell - FTopLeft.Y + 1;
}

int TCustomGridEh::GetGridWidth() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // This is the end of the last drawn column, or ContraStart when a column was cut off.
  return info.Horz.GridBoundary;
}

int TCustomGridEh::GetGridHeight() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  return info.Vert.GridBoundary;
}

// ---- extents lists ----

void TCustomGridEh::ResizeExtents(std::vector<int>& extents, int newCount, int defaultValue, int index, int amount) {
  // The list keeps the count minus one in element 0, followed by one value per entry; for example,
  // {2, 20, 30, 40} holds three entries. A negative Index inserts at the end of the shorter of the
  // old and new lists. After the insert or removal, the body is padded with the default or cut to
  // NewCount.
  if (newCount < 0) InvalidOpEh(STooManyDeletedEh);
  if (newCount > kMaxGridColCount + kMaxGridFixedCount) InvalidOpEh(SGridTooLargeEh);
  // An empty list counts as having no entries, so it can be resized without a header.
  int oldCount = extents.empty() ? 0 : extents[0] + 1;
  if (index < 0) index = std::min(oldCount, newCount);
  if (index > oldCount) InvalidOpEh(SGridIndexOutOfRangeEh);
  std::vector<int> body(extents.begin() + (extents.empty() ? 0 : 1), extents.end());
  if (amount > 0) {
    body.insert(body.begin() + std::min<int>(index, int(body.size())), amount, defaultValue);
  } else if (amount < 0) {
    // The removal is limited to the entries that exist from Index on.
    int n = std::min<int>(-amount, int(body.size()) - index);
    if (n > 0) body.erase(body.begin() + index, body.begin() + index + n);
  }
  body.resize(newCount, defaultValue);
  extents.assign(1, newCount - 1);
  extents.insert(extents.end(), body.begin(), body.end());
}

void TCustomGridEh::SetColWidths(int index, int value) {
  value = ClampSignedCellExtent(value);
  // The width list is created on first use, filled with the default for every column, contra
  // columns included.
  if (FColWidths.empty()) ResizeExtents(FColWidths, GetFullColCount(), FDefaultColWidth);
  if (index < 0 || index >= GetFullColCount()) InvalidOpEh(SGridIndexOutOfRangeEh);
  // Entry i is stored at i + 1 because element 0 holds the count.
  if (FColWidths[index + 1] == value) return;
  // ResizeCol runs before the store, so it still sees the old width.
  ResizeCol(index, FColWidths[index + 1], value);
  FColWidths[index + 1] = value;
  // Inside an extents update, the notification waits for EndExtentsUpdate.
  if (FExtentsUpdate > 0) {
    FColWidthsChangedLate = true;
    return;
  }
  ColWidthsChanged();
}

void TCustomGridEh::SetRowHeights(int index, int value) {
  value = ClampSignedCellExtent(value);
  if (index < 0 || index >= GetFullRowCount()) InvalidOpEh(SGridIndexOutOfRangeEh);
  int old = FRowHeights.Get(index, FDefaultRowHeight);
  // An unchanged height returns early only once the list is assigned. Otherwise Set still runs to
  // mark it assigned, and the next check skips the notifications.
  if (old == value && FRowHeights.IsAssigned()) return;
  FRowHeights.Set(index, value, FDefaultRowHeight);
  if (old == value) return;
  ResizeRow(index, old, value);
  if (FExtentsUpdate > 0) {
    FRowHeightsChangedLate = true;
    return;
  }
  RowHeightsChanged();
}

void TCustomGridEh::EndExtentsUpdate() {
  // The counter never goes below 0. Deferred notifications fire only when the outermost update
  // ends, columns before rows.
  if (FExtentsUpdate > 0) --FExtentsUpdate;
  if (FExtentsUpdate > 0) return;
  if (FColWidthsChangedLate) {
    FColWidthsChangedLate = false;
    ColWidthsChanged();
  }
  if (FRowHeightsChangedLate) {
    FRowHeightsChangedLate = false;
    RowHeightsChanged();
  }
}

bool TCustomGridEh::GetTabStops(int index) const {
  // With no list, or for an index outside the columns, every column is a tab stop.
  if (FTabStops.empty() || index < 0 || index >= GetFullColCount()) return true;
  return FTabStops[index + 1] != 0;
}

void TCustomGridEh::SetTabStops(int index, bool value) {
  // The list is created on first use with every column marked as a stop.
  if (FTabStops.empty()) ResizeExtents(FTabStops, GetFullColCount(), 1);
  if (index < 0 || index >= GetFullColCount()) InvalidOpEh(SGridIndexOutOfRangeEh);
  FTabStops[index + 1] = value ? 1 : 0;
}

void TCustomGridEh::ColWidthsChanged() {
  UpdateGridDataWidth();
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomGridEh::RowHeightsChanged() {
  UpdateGridDataHeight();
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomGridEh::SetDefaultColWidth(int value) {
  // Per-column widths are discarded, so every column takes the new default.
  FColWidths.clear();
  FDefaultColWidth = ClampSignedCellExtent(value);
  ColWidthsChanged();
  Invalidate();
}

void TCustomGridEh::SetDefaultRowHeight(int value) {
  // Every row height is reset, so all rows take the new default.
  FRowHeights.Clear();
  FDefaultRowHeight = ClampSignedCellExtent(value);
  RowHeightsChanged();
  Invalidate();
}

void TCustomGridEh::SetGridLineWidth(int value) {
  value = ClampCellExtent(value);
  if (value == FGridLineWidth) return;
  FGridLineWidth = value;
  // The line width enters the spans on both axes, so both data extents are measured again.
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGridEh::SetFixedColor(TColor value) {
  if (value == FFixedColor) return;
  FFixedColor = value;
  Invalidate();
}

void TCustomGridEh::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridEh::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  if (HandleAllocated()) RecreateWnd();
  UpdateScrollRange();
}

void TCustomGridEh::SetFlat(bool value) {
  if (value == FFlat) return;
  FFlat = value;
  UpdateFixedLineColor();
  FlatChanged();
  Invalidate();
}

void TCustomGridEh::UpdateFixedLineColor() { FFixedLineColor = FFlat ? clGray : clBlack; }

void TCustomGridEh::SetOptions(TGridOptions value) {
  if (value == FOptions) return;
  // Row selection and an always-shown editor exclude each other; the row selection wins.
  if (value.Contains(goRowSelect)) value.Exclude(goAlwaysShowEditor);
  FOptions = value;
  // The editor is shown or hidden only when the grid is not in editor mode.
  if (!FEditorMode) {
    if (value.Contains(goAlwaysShowEditor))
      ShowEditor();
    else
      HideEditor();
  }
  if (value.Contains(goRowSelect)) {
    // Moving to the same cell applies the row selection to the current row.
    MoveCurrent(FCurrent.X, FCurrent.Y, true, false, false);
    UpdateGridDataWidth();
    UpdateGridDataHeight();
  }
  UpdateScrollRange();
  Invalidate();
}

// ---- counts ----

void TCustomGridEh::SetColCount(int value) {
  // There is at least one column. Fixed columns are cut first so that one scrollable column
  // remains.
  value = std::max(1, ClampCount(value, kMaxGridColCount));
  if (value == FColCount) return;
  if (FFixedCols >= value) SetFixedCols(value - 1);
  // With contra columns, cells are added or removed before them at min(old, new). For example, 10
  // columns with 2 contra columns set to 8 remove columns 8 and 9, and the contra widths move with
  // their cells.
  if (FContraColCount > 0)
    AdjustSize(std::min(FColCount, value), value - FColCount, false);
  else
    ChangeSize(value, FRowCount);
  if (FOptions.Contains(goRowSelect)) {
    // Under row selection, the anchor keeps reaching the last column.
    FAnchor.X = FColCount - 1;
    Invalidate();
  }
  UpdateGridDataWidth();
  UpdateScrollRange();
}

void TCustomGridEh::SetRowCount(int value) {
  value = std::max(1, ClampCount(value, kMaxGridRowCount));
  if (value == FRowCount) return;
  // Fixed rows are cut first so that one scrollable row remains.
  if (FFixedRows >= value) SetFixedRows(value - 1);
  if (FContraRowCount > 0)
    AdjustSize(std::min(FRowCount, value), value - FRowCount, true);
  else
    ChangeSize(FColCount, value);
  UpdateGridDataHeight();
  UpdateScrollRange();
}

void TCustomGridEh::SetFixedCols(int value) {
  if (value == FFixedCols) return;
  if (value < 0) InvalidOpEh(SGridIndexOutOfRangeEh);
  if (value >= FColCount) InvalidOpEh(SFixedColTooBigEh);
  FFixedCols = value;
  UpdateGridDataWidth();
  UpdateScrollRange();
  Initialize();
  Invalidate();
}

void TCustomGridEh::SetFixedRows(int value) {
  // Fixed columns stay below the column count, which is bounded; fixed rows, below a far larger
  // row count, get the bound of fixed cells.
  if (value < 0) InvalidOpEh(SGridIndexOutOfRangeEh);
  value = ClampFixedCount(value);
  if (value == FFixedRows) return;
  if (value >= FRowCount) InvalidOpEh(SFixedRowTooBigEh);
  FFixedRows = value;
  UpdateGridDataHeight();
  UpdateScrollRange();
  Initialize();
  Invalidate();
}

void TCustomGridEh::SetContraColCount(int value) {
  if (value == FContraColCount) return;
  // A negative count raises a general Exception, not EInvalidGridOperationEh.
  if (value < 0) throw Exception(SContraColCountNegativeEh);
  value = ClampFixedCount(value);
  SetContraSize(value, FContraRowCount);
  UpdateGridDataWidth();
  UpdateScrollRange();
}

void TCustomGridEh::SetContraRowCount(int value) {
  if (value == FContraRowCount) return;
  if (value < 0) throw Exception(SContraRowCountNegativeEh);
  value = ClampFixedCount(value);
  SetContraSize(FContraColCount, value);
  UpdateGridDataHeight();
  UpdateScrollRange();
}

void TCustomGridEh::SetContraSize(int newContraColCount, int newContraRowCount) {
  int oldCols = FContraColCount, oldRows = FContraRowCount;
  FContraColCount = newContraColCount;
  FContraRowCount = newContraRowCount;
  try {
    // The full counts already include the new contra counts, so the lists grow or shrink at their
    // end.
    if (!FColWidths.empty()) ResizeExtents(FColWidths, GetFullColCount(), FDefaultColWidth);
    if (!FTabStops.empty()) ResizeExtents(FTabStops, GetFullColCount(), 1);
    // An amount of 0 only trims the row heights past the new full count.
    FRowHeights.Resize(GetFullRowCount(), GetFullRowCount(), 0);
  } catch (const Exception&) {
    // A failed resize keeps the old pinned counts; nothing else has changed.
    FContraColCount = oldCols;
    FContraRowCount = oldRows;
  }
  Invalidate();
  UpdateScrollRange();
}

void TCustomGridEh::SetFrozenColCount(int value) {
  FFrozenColCount = ClampFixedCount(value);
  Invalidate();
}

void TCustomGridEh::SetFrozenRowCount(int value) {
  FFrozenRowCount = ClampFixedCount(value);
  Invalidate();
}

// Works on a copy of the counts and lists. When any step throws, they are restored, the current
// cell is kept within the restored counts, and the exception is passed on.
void TCustomGridEh::ChangeSize(int newColCount, int newRowCount) {
  int oldColCount = FColCount, oldRowCount = FRowCount;
  std::vector<int> oldColWidths = FColWidths, oldTabStops = FTabStops;
  TGridExtentsEh oldRowHeights = FRowHeights;
  TGridCoord oldTopLeft = FTopLeft;
  TGridDrawInfoEh oldInfo;
  CalcDrawInfo(oldInfo);
  auto apply = [this](int cols, int rows) {
    FColCount = cols;
    FRowCount = rows;
    // A fixed count beyond the new count drops to one less than that count.
    if (FFixedCols > cols) FFixedCols = cols - 1;
    if (FFixedRows > rows) FFixedRows = rows - 1;
    if (!FColWidths.empty()) ResizeExtents(FColWidths, GetFullColCount(), FDefaultColWidth);
    if (!FTabStops.empty()) ResizeExtents(FTabStops, GetFullColCount(), 1);
    // The row height map has no limit of its own, so the grid checks the row count here.
    if (GetFullRowCount() > kMaxGridRowCount + kMaxGridFixedCount) InvalidOpEh(SGridTooLargeEh);
    FRowHeights.Resize(GetFullRowCount(), GetFullRowCount(), 0);
  };
  try {
    apply(newColCount, newRowCount);
    TGridCoord cur = FCurrent;
    if (cur.X >= FColCount) cur.X = FColCount - 1;
    if (cur.Y >= FRowCount) cur.Y = FRowCount - 1;
    if (cur != FCurrent) MoveCurrent(cur.X, cur.Y, true, true, true);
    TGridCoord anc = FAnchor;
    if (anc.X >= FColCount) anc.X = FColCount - 1;
    if (anc.Y >= FRowCount) anc.Y = FRowCount - 1;
    if (anc != FAnchor) MoveAnchor(anc, true);
    // The top-left is pulled back to the last cell, but never into the fixed cells.
    if (FTopLeft.X >= FColCount) FTopLeft.X = std::max(FFixedCols, FColCount - 1);
    if (FTopLeft.Y >= FRowCount) FTopLeft.Y = std::max(FFixedRows, FRowCount - 1);
    // A new top-left, or a pending full repaint, repaints everything. Otherwise only the part from
    // the last cell fully shown in both layouts to the window edge is repainted.
    if (FTopLeft != oldTopLeft || FFullRepaint) {
      Invalidate();
    } else if (HandleAllocated()) {
      TGridDrawInfoEh newInfo;
      CalcDrawInfo(newInfo);
      int lastCol = std::min(oldInfo.Horz.LastFullVisibleCell, newInfo.Horz.LastFullVisibleCell);
      int lastRow = std::min(oldInfo.Vert.LastFullVisibleCell, newInfo.Vert.LastFullVisibleCell);
      // Only the axis whose count changed: a row more leaves every column's place as it was.
      if (FColCount != oldColCount) {
        TRect r = CellRect(lastCol, 0);
        TRect area(r.Left, 0, GetClientWidth(), GetClientHeight());
        InvalidateRect(&area, false);
      }
      if (FRowCount != oldRowCount) {
        TRect r = CellRect(0, lastRow);
        TRect area(0, r.Top, GetClientWidth(), GetClientHeight());
        InvalidateRect(&area, false);
      }
    }
    UpdateScrollRange();
    SizeChanged(oldColCount, oldRowCount);
  } catch (...) {
    FColCount = oldColCount;
    FRowCount = oldRowCount;
    FColWidths = oldColWidths;
    FRowHeights = oldRowHeights;
    FTabStops = oldTabStops;
    if (FCurrent.X >= FColCount) FCurrent.X = FColCount - 1;
    if (FCurrent.Y >= FRowCount) FCurrent.Y = FRowCount - 1;
    Invalidate();
    UpdateScrollRange();
    throw;
  }
}

void TCustomGridEh::AdjustSize(int index, int amount, bool rows) {
  if (amount == 0) return;
  int count = rows ? FRowCount : FColCount;
  int newCount = count + amount;
  // Fails when fewer than -Amount cells lie from Index to the end. For example, count 10, index 8
  // and amount -3 give 7 < 8.
  if (newCount < index) InvalidOpEh(STooManyDeletedEh);
  int oldCols = FColCount, oldRows = FRowCount;
  // pixel shift of everything after Index
  std::int64_t shift = 0;
  // When the cells being removed have no extents of their own, every cell has the default extent,
  // and the default times Amount is exact.
  if (amount > 0 || (rows ? FRowHeights.DeviationCount() == 0 : FColWidths.empty())) {
    shift = std::int64_t(rows ? FDefaultRowHeight : FDefaultColWidth) * amount;
  } else {
    for (int i = index; i < index - amount; ++i) shift -= (rows ? GetRowHeights(i) : GetColWidths(i)) + FGridLineWidth;
  }
  // A shift past the window moves nothing that stays in it.
  const int windowShift = ClampControlPos(shift);
  if (rows) {
    FRowHeights.Resize(GetFullRowCount() + amount, index, amount);
    FRowCount = newCount;
  } else {
    if (!FColWidths.empty()) ResizeExtents(FColWidths, GetFullColCount() + amount, FDefaultColWidth, index, amount);
    if (!FTabStops.empty()) ResizeExtents(FTabStops, GetFullColCount() + amount, 1, index, amount);
    FColCount = newCount;
  }
  TGridCoord newCur = FCurrent;
  int& c = rows ? newCur.Y : newCur.X;
  // A current cell at or past Index shifts by Amount, but not below Index. For example, with Index
  // 5 and Amount -3, current 9 becomes 6 and current 6 becomes 5.
  if (c >= index) c = std::max(index, c + amount);
  if (c >= newCount) c = newCount - 1;
  if (HandleAllocated()) {
    // The scrolled area would reach the contra band at the window's end, so the whole window is
    // repainted instead.
    if (FContraColCount > 0 || FContraRowCount > 0) {
      Invalidate();
    } else {
      TRect r = rows ? CellRect(0, index) : CellRect(index, 0);
      TRect scroll = rows ? TRect(0, r.Top, GetClientWidth(), GetClientHeight())
                          : TRect(r.Left, 0, GetClientWidth(), GetClientHeight());
      if (rows)
        ScrollWindowEx(this, 0, windowShift, &scroll, &scroll, nullptr, nullptr, SW_INVALIDATE);
      else
        ScrollWindowEx(this, windowShift, 0, &scroll, &scroll, nullptr, nullptr, SW_INVALIDATE);
    }
  }
  SizeChanged(oldCols, oldRows);
  // The current cell is moved only after the counts and extents are updated, so MoveCurrent works
  // on the new layout.
  if (newCur != FCurrent) MoveCurrent(newCur.X, newCur.Y, true, true, true);
  UpdateScrollRange();
}

namespace {
/// Where a stored index lands when the cell at From moves to To.
int MovedIndex(int index, int from, int to) {
  // Example: moving from 2 to 5 sends 2 to 5, 3 to 2 and 5 to 4, and leaves 6 as it is.
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (from > to && index >= to && index < from) return index + 1;
  return index;
}
void MoveEntry(std::vector<int>& list, int from, int to) {
  // An empty list has no values of its own, so there is nothing to reorder. The +1 skips the count
  // slot, which a move leaves as it is.
  if (list.empty()) return;
  int v = list[from + 1];
  list.erase(list.begin() + from + 1);
  list.insert(list.begin() + to + 1, v);
}
}  // namespace

void TCustomGridEh::MoveColumn(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  // Checked before the move: without a width list, every column keeps the default, so a move
  // changes no extent.
  bool hasWidths = !FColWidths.empty();
  MoveEntry(FColWidths, fromIndex, toIndex);
  MoveEntry(FTabStops, fromIndex, toIndex);
  FCurrent.X = MovedIndex(FCurrent.X, fromIndex, toIndex);
  FAnchor.X = MovedIndex(FAnchor.X, fromIndex, toIndex);
  // The current cell, the anchor and the in-place editor's cell follow the moved column.
  FInplaceCol.X = MovedIndex(FInplaceCol.X, fromIndex, toIndex);
  int lo = std::min(fromIndex, toIndex), hi = std::max(fromIndex, toIndex);
  InvalidateGridRect(TGridRect(lo, 0, hi, GetFullRowCount() - 1));
  // The event fires before the width notification and the editor update.
  ColumnMoved(fromIndex, toIndex);
  if (hasWidths) ColWidthsChanged();
  UpdateEdit();
}

void TCustomGridEh::MoveRow(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  // Checked before the move: with no deviating height, every row has the default, so the layout is
  // unchanged.
  bool hasHeights = FRowHeights.DeviationCount() > 0;
  FRowHeights.Move(fromIndex, toIndex);
  FCurrent.Y = MovedIndex(FCurrent.Y, fromIndex, toIndex);
  FAnchor.Y = MovedIndex(FAnchor.Y, fromIndex, toIndex);
  // The current cell, the anchor and the in-place editor's cell follow the moved row.
  FInplaceCol.Y = MovedIndex(FInplaceCol.Y, fromIndex, toIndex);
  int lo = std::min(fromIndex, toIndex), hi = std::max(fromIndex, toIndex);
  InvalidateGridRect(TGridRect(0, lo, GetFullColCount() - 1, hi));
  RowMoved(fromIndex, toIndex);
  if (hasHeights) RowHeightsChanged();
  UpdateEdit();
}

void TCustomGridEh::DeleteColumn(int aCol) {
  // Without contra columns, the column moved to the end is the one ChangeSize drops.
  MoveColumn(aCol, GetFullColCount() - 1);
  SetColCount(FColCount - 1);
}

void TCustomGridEh::DeleteRow(int aRow) {
  const bool skippedBefore = FPaintSkipped;
  FPaintSkipped = false;
  LockPaint();
  // The moved rows and the shortened end repaint themselves; only a paint that came while
  // painting was locked (a scroll into view paints at once) drew nothing, and then the whole
  // window is painted again.
  auto unlock = Finally([&] {
    UnlockPaint();
    if (FPaintSkipped) Invalidate();
    FPaintSkipped = FPaintSkipped || skippedBefore;
  });
  // Before the move, the current cell steps to the row above, so it does not travel with the
  // deleted row.
  if (aRow == FCurrent.Y && aRow > 0) MoveCurrent(FCurrent.X, aRow - 1, true, false, false);
  MoveRow(aRow, GetFullRowCount() - 1);
  SetRowCount(FRowCount - 1);
}

void TCustomGridEh::ChangeGridOrientation(bool rightToLeftOrientation) {
  // During a paint, the paint canvas is mirrored; otherwise the control's canvas is. DrawCell
  // turns the mirroring off around OnDrawCell and back on afterwards.
  TCanvas* c = FPaintCanvas ? FPaintCanvas : GetCanvas();
  c->SetMirrored(rightToLeftOrientation, GetClientWidth(), GetClientHeight());
}
