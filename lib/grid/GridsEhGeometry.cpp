// Base grid geometry: construction and state, the extents lists, the draw info that tells where
// every band begins and ends, hit tests (cell from point, sizing zones), cell rectangles, and the
// structure changes (counts, fixed/frozen/contra cells, moving and deleting columns and rows).
#include "grid/GridsEh.h"

#include <algorithm>

#include "system/Math.h"
#include "ui/Forms.h"

// Messages for InvalidOpEh, which throws them as EInvalidGridOperationEh.
const char* const SGridIndexOutOfRangeEh = "Grid index out of range";
const char* const STooManyDeletedEh = "Too many rows or columns deleted";
const char* const SGridTooLargeEh = "Grid too large for operation";
const char* const SFixedColTooBigEh = "Fixed column count must be less than column count";
const char* const SFixedRowTooBigEh = "Fixed row count must be less than row count";

void InvalidOpEh(const char* Message) { throw EInvalidGridOperationEh(String::fromUtf8(Message)); }

TGridCoord GridCoord(int ACol, int ARow) { return {ACol, ARow}; }

// Normalises two corners in any order, so (5,2) and (1,7) give Left 1, Top 2, Right 5, Bottom 7.
TGridRect GridRect(const TGridCoord& Coord1, const TGridCoord& Coord2) {
  return TGridRect(std::min(Coord1.X, Coord2.X), std::min(Coord1.Y, Coord2.Y), std::max(Coord1.X, Coord2.X),
                   std::max(Coord1.Y, Coord2.Y));
}

// Both bounds are inclusive, so a one-cell rectangle has Left == Right and Top == Bottom.
bool PointInGridRect(int Col, int Row, const TGridRect& Rect) {
  return Col >= Rect.Left && Col <= Rect.Right && Row >= Rect.Top && Row <= Rect.Bottom;
}

// The Rows flag picks which list of the owning grid is read, so one axis record serves both
// columns and rows.
int TGridAxisDrawInfoEh::GetExtent(int Index) const {
  return Rows ? Grid->GetRowHeights(Index) : Grid->GetColWidths(Index);
}

namespace {

/// Pixels a cell takes on its axis: its extent and its line; a hidden cell (negative extent)
/// takes nothing beyond what its line would give back.
inline int Span(const TGridAxisDrawInfoEh& A, int Index) {
  return std::max(0, A.GetExtent(Index) + A.EffectiveLineWidth);
}

}  // namespace

// ---- construction ----

TCustomGridEh::TCustomGridEh(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // Line colours and indents first: everything that measures the grid reads them.
  gridLineColors_ = std::make_unique<TGridLineColorsEh>(this);
  outBoundaryData_ = std::make_unique<TGridOutBoundaryDataEh>(this);
  // The initial size is every regular cell at its default extent; the extents lists are still
  // empty here, so every cell reads as default.
  SetBounds(GetLeft(), GetTop(), colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
  // Sets current, top-left and anchor to the first non-fixed cell before the data extents are
  // measured.
  Initialize();
  // (-1, -1) is the same "no cell" value that MouseCoord returns.
  buttonDownCell_ = GridCoord(-1, -1);
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  hotTrackCell_ = GridCoord(-1, -1);
  hotTrackInCellPos_ = TPoint(-1, -1);
}

TCustomGridEh::~TCustomGridEh() {
  // The shared move marker is a window of its own: it must not outlive a move in progress.
  if (gridState_ == gsColMoving) GetMoveLineEh()->Hide();
  // The in-place editor is owned by the grid; the pointer is cleared so that later calls during
  // teardown do not see a freed editor.
  delete inplaceEdit_;
  inplaceEdit_ = nullptr;
}

std::unique_ptr<TGridLineColorsEh> TCustomGridEh::CreateGridLineColors() {
  return std::make_unique<TGridLineColorsEh>(this);
}

void TCustomGridEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  // The scroll bar bits must be set at window creation, which is why SetScrollBars recreates the
  // window.
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  // Assigns rather than ORs, so CS_DBLCLKS is the only class style the grid keeps.
  Params.WindowClass.style = CS_DBLCLKS;
  if (borderStyle_ == bsSingle) {
    // With 3D look the sunken client edge replaces the plain border; without it the plain
    // WS_BORDER is used.
    if (GetCtl3D()) {
      Params.Style &= ~WS_BORDER;
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      Params.Style |= WS_BORDER;
    }
  }
}

void TCustomGridEh::Initialize() {
  current_ = GridCoord(fixedCols_, fixedRows_);
  topLeft_ = current_;
  anchor_ = current_;
  // With row select, the anchor sits on the last column so that the selection from anchor to
  // current spans the whole row.
  if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
}

// ---- draw info ----

void TCustomGridEh::CalcDrawInfo(TGridDrawInfoEh& DrawInfo) {
  // Once a window exists, the client size (without border and scroll bars) is measured; before
  // that, only the control's outer size is known.
  if (HandleAllocated())
    CalcDrawInfoXY(DrawInfo, GetClientWidth(), GetClientHeight());
  else
    CalcDrawInfoXY(DrawInfo, GetWidth(), GetHeight());
}

void TCustomGridEh::CalcFixedInfo(TGridDrawInfoEh& DrawInfo) {
  auto calcAxis = [this](TGridAxisDrawInfoEh& A, bool rows) {
    A.Grid = this;
    A.Rows = rows;
    A.StartIndent = rows ? outBoundaryData_->GetTopIndent() : outBoundaryData_->GetLeftIndent();
    A.EndIndent = rows ? outBoundaryData_->GetBottomIndent() : outBoundaryData_->GetRightIndent();
    bool lines = rows ? (options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine))
                      : (options_.Contains(goFixedVertLine) || options_.Contains(goVertLine));
    A.EffectiveLineWidth = lines ? gridLineWidth_ : 0;
    int fixedCount = rows ? fixedRows_ : fixedCols_;
    int frozen = rows ? frozenRowCount_ : frozenColCount_;
    // Frozen cells are a tail of the fixed cells, so any count is held to 0..fixedCount.
    frozen = std::clamp(frozen, 0, fixedCount);
    int b = A.StartIndent;
    for (int i = 0; i < fixedCount; ++i) b += Span(A, i);
    A.FixedBoundary = b;
    int fb = b;
    for (int i = fixedCount - 1; i >= fixedCount - frozen; --i) fb -= Span(A, i);
    A.FrozenBoundary = fb;
    A.FrozenCellCount = frozen;
    A.FixedCellCount = fixedCount;
    A.FirstGridCell = rows ? topLeft_.Y : topLeft_.X;
    A.GridCellCount = rows ? rowCount_ : colCount_;
    // Reads ContraCellCount, which only CalcContraInfo sets, so that must run first.
    A.FullCellCount = A.GridCellCount + A.ContraCellCount;
  };
  calcAxis(DrawInfo.Horz, false);
  calcAxis(DrawInfo.Vert, true);
}

void TCustomGridEh::CalcContraInfo(TGridDrawInfoEh& DrawInfo, int UseWidth, int UseHeight) {
  auto calcAxis = [this](TGridAxisDrawInfoEh& A, bool rows, int extent) {
    A.Grid = this;
    A.Rows = rows;
    bool lines = rows ? (options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine))
                      : (options_.Contains(goFixedVertLine) || options_.Contains(goVertLine));
    A.EffectiveLineWidth = lines ? gridLineWidth_ : 0;
    A.EndIndent = rows ? outBoundaryData_->GetBottomIndent() : outBoundaryData_->GetRightIndent();
    A.GridExtent = extent;
    A.ContraCellCount = rows ? contraRowCount_ : contraColCount_;
    int regular = rows ? rowCount_ : colCount_;
    // The contra band ends where the far indent begins, so that pinned cells never cover the
    // out-boundary strip.
    int s = extent - A.EndIndent;
    for (int i = regular; i < regular + A.ContraCellCount; ++i) s -= Span(A, i);
    // One extra line width is kept before the band as its border line; it is only kept when the
    // band has cells.
    if (A.ContraCellCount > 0) s -= A.EffectiveLineWidth;
    A.ContraStart = s;
    A.InCellOffset = rows ? vertInCellOffset_ : horzInCellOffset_;
  };
  calcAxis(DrawInfo.Horz, false, UseWidth);
  calcAxis(DrawInfo.Vert, true, UseHeight);
}

void TCustomGridEh::CalcDrawInfoXY(TGridDrawInfoEh& DrawInfo, int UseWidth, int UseHeight) {
  // Contra info goes first because CalcFixedInfo derives FullCellCount from ContraCellCount.
  CalcContraInfo(DrawInfo, UseWidth, UseHeight);
  CalcFixedInfo(DrawInfo);
  // Walks the scrollable cells from the top-left one. InCellOffset pulls the first cell's start
  // back under the fixed band.
  for (TGridAxisDrawInfoEh* A : {&DrawInfo.Horz, &DrawInfo.Vert}) {
    A->ContraBandLimit = A->GridExtent - A->EndIndent;
    A->FirstCellStart = A->FixedBoundary - A->InCellOffset;
    A->GridBoundary = A->FirstCellStart;
    A->FullVisBoundary = A->FixedBoundary;
    // If not even the first scrollable cell fits, LastFullVisibleCell stays at FirstGridCell and
    // FullVisBoundary stays at FixedBoundary. Callers tell this case apart by comparing the two
    // boundaries.
    A->LastFullVisibleCell = A->FirstGridCell;
    // A cell counts as fully visible when its extent fits; its trailing line may fall on the
    // contra border line or just outside the window (the same allowance CalcMaxTopLeft makes).
    int limit = A->ContraStart + A->EffectiveLineWidth;
    for (int i = A->FirstGridCell; i < A->GridCellCount; ++i) {
      int edge = A->GridBoundary + Span(*A, i);
      // With FirstCellStart 65, spans of 21 and limit 415, sixteen cells end at 401; the
      // seventeenth would end at 422, so the grid boundary snaps to ContraStart and that cell
      // counts as cut.
      if (edge > limit) {
        A->GridBoundary = A->ContraStart;
        break;
      }
      A->GridBoundary = edge;
      A->LastFullVisibleCell = i;
      A->FullVisBoundary = edge;
    }
    // With pinned cells the data reaches the far band's end; otherwise it ends with the last
    // regular cell drawn.
    A->DataEnd = A->ContraCellCount > 0 ? A->ContraBandLimit : A->GridBoundary;
  }
}

// Walks backwards from the start cell, taking each shown cell's span off the position of the
// contra border line. The result is the lowest index from which the cells up to the start cell all
// fit after FixedBoundary. Overflow is how far the first cell that does not fit would reach into
// the fixed band. For example, with the border at 415, FixedBoundary 65 and spans of 21, sixteen
// cells fit; the seventeenth would begin at 58, so the overflow is 7.
TGridCoord TCustomGridEh::CalcMinLeftTopNonVisiblePart(const TGridCoord& Coord, const TGridDrawInfoEh& DrawInfo,
                                                       TPoint& Overflow) {
  auto calc = [](const TGridAxisDrawInfoEh& A, int start, int& overflow) {
    int line = A.ContraStart + A.EffectiveLineWidth;
    int result = start;
    overflow = 0;
    for (int i = start; i >= A.FixedCellCount; --i) {
      int ext = A.GetExtent(i);
      // Hidden cells take no room and never become the result themselves.
      if (ext <= 0) continue;
      line -= ext + A.EffectiveLineWidth;
      if (line < A.FixedBoundary) {
        overflow = A.FixedBoundary - line;
        break;
      }
      result = i;
    }
    return result;
  };
  TGridCoord r;
  r.X = calc(DrawInfo.Horz, Coord.X, Overflow.X);
  r.Y = calc(DrawInfo.Vert, Coord.Y, Overflow.Y);
  return r;
}

// The top-left that shows Coord as the last fully visible cell; the overflow of the partly fitting
// cell is dropped.
TGridCoord TCustomGridEh::CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfoEh& DrawInfo) {
  TPoint dummy;
  return CalcMinLeftTopNonVisiblePart(Coord, DrawInfo, dummy);
}

TGridCoord TCustomGridEh::CalcCoordFromPoint(int X, int Y, const TGridDrawInfoEh& DrawInfo) {
  // Each band is scanned from its own start, and a cell owns its trailing line. A point on the
  // contra border line therefore maps to the first contra cell. -1 means before the start indent
  // or past the band's last cell.
  auto calc = [](const TGridAxisDrawInfoEh& A, int p) -> int {
    if (p < A.StartIndent) return -1;
    auto scan = [&](int start, int from, int to) -> int {
      for (int i = from; i < to; ++i) {
        start += Span(A, i);
        if (start > p) return i;
      }
      return -1;
    };
    if (p < A.FixedBoundary) return scan(A.StartIndent, 0, A.FixedCellCount);
    if (A.ContraCellCount > 0 && p >= A.ContraStart)
      return scan(A.ContraStart + A.EffectiveLineWidth, A.GridCellCount, A.FullCellCount);
    int r = scan(A.FirstCellStart, A.FirstGridCell, A.GridCellCount);
    // Points past the grid boundary lie over no regular cell.
    return r;
  };
  // Hit tests work in unmirrored coordinates, so a right-to-left X is flipped first.
  if (UseRightToLeftAlignment()) X = GetClientWidth() - X;
  return GridCoord(calc(DrawInfo.Horz, X), calc(DrawInfo.Vert, Y));
}

TGridCoord TCustomGridEh::MouseCoord(int X, int Y) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridCoord r = CalcCoordFromPoint(X, Y, info);
  // A miss on either axis yields (-1, -1) for both, never a half-valid coordinate.
  if (r.X < 0 || r.Y < 0) r = GridCoord(-1, -1);
  return r;
}

// ---- sizing zones ----

void TCustomGridEh::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                    TGridDrawInfoEh& FixedInfo) {
  State = gsNormal;
  Index = -1;
  // Only the effective options decide which sizing zones exist; with neither sizing option set, no
  // hit test runs.
  TGridOptions opts = EffectiveOptions();
  if (!opts.Contains(goColSizing) && !opts.Contains(goRowSizing)) return;

  // Tests one axis; pos is the pointer along the axis. Answers true on a hit.
  auto checkAxis = [&](const TGridAxisDrawInfoEh& A, int pos) -> bool {
    int w = A.EffectiveLineWidth;
    // The grab zone around an edge is 7 pixels or the line itself if wider. For line width 1, d is
    // 3, so positions edge-3 to edge+4 hit; for line width 8, positions edge to edge+8 hit.
    int W = w > 6 ? w : 7;
    int d = w > 6 ? 0 : (7 - w) / 2;
    auto hit = [&](int edge, int index) -> bool {
      if (pos >= edge - d && pos <= edge + W - d) {
        Index = index;
        SizingPos = edge;
        // The edge is where the cell's extent ends. SizingOfs keeps the pointer's distance from
        // it, so a drag can move the edge without a jump.
        SizingOfs = edge - pos;
        return true;
      }
      return false;
    };
    // frozen cells
    int line = A.FrozenBoundary;
    // Only frozen fixed cells can be sized; the fixed cells before FrozenBoundary have no sizing
    // zone.
    for (int i = A.FixedCellCount - A.FrozenCellCount; i < A.FixedCellCount; ++i) {
      line += A.GetExtent(i);
      if (hit(line, i)) return true;
      line += A.EffectiveLineWidth;
    }
    // scrollable cells
    line = A.FirstCellStart;
    for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
      line += A.GetExtent(i);
      // A cut cell has no edge of its own inside the grid, so the scan stops there.
      if (line > A.GridBoundary) break;
      if (hit(line, i)) return true;
      line += A.EffectiveLineWidth;
    }
    // contra band
    if (A.ContraCellCount > 0) {
      // When the last regular cell is cut, the contra border line acts as that cell's edge. If no
      // cell fully fits, the cut cell is LastFullVisibleCell itself; otherwise it is the next one.
      if (A.ContraStart == A.GridBoundary) {
        int idx = A.FullVisBoundary == A.FixedBoundary ? A.LastFullVisibleCell + 1 : A.LastFullVisibleCell;
        if (idx < A.GridCellCount && hit(A.ContraStart, idx)) return true;
      }
      line = A.ContraStart + A.EffectiveLineWidth;
      for (int i = A.GridCellCount; i < A.FullCellCount; ++i) {
        line += A.GetExtent(i);
        if (line > A.ContraBandLimit) break;
        if (hit(line, i)) return true;
        line += A.EffectiveLineWidth;
      }
    }
    return false;
  };

  int x = UseRightToLeftAlignment() ? GetClientWidth() - X : X;
  const TGridAxisDrawInfoEh& H = FixedInfo.Horz;
  const TGridAxisDrawInfoEh& V = FixedInfo.Vert;
  // Columns are sized only with the pointer in the fixed rows before FrozenBoundary. With no
  // frozen rows that is the whole fixed row band; x must lie at or past the non-frozen fixed
  // columns.
  if (opts.Contains(goColSizing) && x >= H.FrozenBoundary && Y >= V.StartIndent && Y < V.FrozenBoundary) {
    if (checkAxis(H, x)) {
      State = gsColSizing;
      return;
    }
  }
  // Rows are sized only with the pointer over the fixed columns before FrozenBoundary; column
  // sizing is tested first and wins where the zones overlap.
  if (opts.Contains(goRowSizing) && Y >= V.FrozenBoundary && x < H.FrozenBoundary) {
    if (checkAxis(V, Y)) {
      State = gsRowSizing;
      return;
    }
  }
  Index = -1;
}

bool TCustomGridEh::Sizing(int X, int Y) {
  // While a sizing drag runs, its cursor must stay, so no new hit test is made.
  if (gridState_ == gsRowSizing || gridState_ == gsColSizing) return true;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridState state;
  int index = 0, pos = 0, ofs = 0;
  CalcSizingState(X, Y, state, index, pos, ofs, info);
  return state != gsNormal;
}

// ---- rectangles ----

TRect TCustomGridEh::CellRect(int ACol, int ARow) { return BoxRect(ACol, ARow, ACol, ARow); }

TRect TCustomGridEh::BoxRect(int ALeft, int ATop, int ARight, int ABottom) {
  TRect r;
  GridRectToScreenRect(TGridRect(ALeft, ATop, ARight, ABottom), r, false);
  return r;
}

// Returns an empty rectangle for a reversed range or when no part of the range is visible. The
// range is clipped to what is shown: scrolled-off cells are skipped, and regular cells stop at
// ContraStart.
void TCustomGridEh::GridRectToScreenRect(const TGridRect& GridRect, TRect& ScreenRect, bool IncludeLine) {
  ScreenRect = TRect();
  if (GridRect.Right < GridRect.Left || GridRect.Bottom < GridRect.Top) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);

  // Start position of a cell on an axis, 0 when it is not visible.
  auto cellStart = [](const TGridAxisDrawInfoEh& A, int index) -> int {
    int start = 0;
    if (index < A.FixedCellCount) {
      start = A.StartIndent;
      for (int i = 0; i < index; ++i) start += Span(A, i);
    } else if (index >= A.GridCellCount) {
      start = A.ContraStart + A.EffectiveLineWidth;
      for (int i = A.GridCellCount; i < index; ++i) start += Span(A, i);
      if (start > A.ContraBandLimit) return 0;
    } else {
      if (index < A.FirstGridCell) return 0;
      start = A.FirstCellStart;
      for (int i = A.FirstGridCell; i < index; ++i) start += Span(A, i);
    }
    return start;
  };

  // Computes [lo, hi) of the range on one axis; false when nothing is visible.
  auto calcAxis = [&](const TGridAxisDrawInfoEh& A, int first, int last, int& lo, int& hi) -> bool {
    bool reachesContra = A.ContraCellCount > 0 && last >= A.GridCellCount;
    // A range that begins beyond the cut cell after the last fully visible one, and does not reach
    // the pinned band, has nothing on screen.
    if (first > A.LastFullVisibleCell + 1 && !reachesContra) return false;
    first = std::max(0, std::min(first, A.FullCellCount - 1));
    // A start inside the scrolled-off cells moves to the top-left cell, unless the whole range is
    // scrolled off.
    if (first >= A.FixedCellCount && first < A.FirstGridCell) {
      if (last < A.FirstGridCell) return false;
      first = A.FirstGridCell;
    }
    if (reachesContra) {
      last = std::min(last, A.FullCellCount - 1);
    } else if (last > A.LastFullVisibleCell) {
      int next = A.LastFullVisibleCell + 1;
      // Past the visible cells the range ends at the cut cell, but only if it exists and some of
      // it shows (GridBoundary beyond FullVisBoundary). Otherwise it ends at the last full one.
      last = (next < A.GridCellCount && A.GridBoundary > A.FullVisBoundary) ? next : A.LastFullVisibleCell;
    }
    int start = cellStart(A, first);
    if (first >= A.GridCellCount && start == 0) return false;
    int lastStart = cellStart(A, last);
    bool lastVisible = !(last >= A.GridCellCount && lastStart == 0) &&
                       !(last >= A.FixedCellCount && last < A.FirstGridCell);
    // When the last cell is not drawn, the right edge falls back to the end of the first cell; a
    // hidden cell adds no width.
    int right = lastVisible ? lastStart + std::max(0, A.GetExtent(last)) : start + std::max(0, A.GetExtent(first));
    if (last >= A.GridCellCount)
      right = std::min(right, A.ContraBandLimit);
    else if (last >= A.FixedCellCount)
      right = std::min(right, A.ContraStart);
    // A first scrollable cell pulled left by InCellOffset is clipped at the fixed band. With
    // FixedBoundary 65 and offset 8, it would start at 57 but reports 65.
    if (first >= A.FixedCellCount && first < A.GridCellCount) start = std::max(start, A.FixedBoundary);
    if (IncludeLine) right += A.EffectiveLineWidth;
    lo = start;
    hi = std::max(start, right);
    return true;
  };

  int l, r, t, b;
  if (!calcAxis(info.Horz, GridRect.Left, GridRect.Right, l, r)) return;
  if (!calcAxis(info.Vert, GridRect.Top, GridRect.Bottom, t, b)) return;
  // On an already mirrored paint canvas the unmirrored coordinates are right as they are;
  // otherwise the horizontal range is flipped across the client width.
  if (UseRightToLeftAlignment() && !(paintCanvas_ && paintCanvas_->IsMirrored())) {
    int cw = GetClientWidth();
    int nl = cw - r, nr = cw - l;
    l = nl;
    r = nr;
  }
  ScreenRect = TRect(l, t, r, b);
}

int TCustomGridEh::GetVisibleColCount() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // Counts from top-left to the last fully visible column. It is at least 1 even when nothing
  // fully fits, because CalcDrawInfoXY then leaves LastFullVisibleCell at FirstGridCell.
  return info.Horz.LastFullVisibleCell - topLeft_.X + 1;
}

int TCustomGridEh::GetVisibleRowCount() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  return info.Vert.LastFullVisibleCell - topLeft_.Y + 1;
}

int TCustomGridEh::GetGridWidth() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // The end of the last fully visible column, or ContraStart when a column is cut.
  return info.Horz.GridBoundary;
}

int TCustomGridEh::GetGridHeight() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  return info.Vert.GridBoundary;
}

// ---- extents lists ----

void TCustomGridEh::ResizeExtents(std::vector<int>& Extents, int NewCount, int Default, int Index, int Amount) {
  // Element 0 holds the last index (count - 1) and cell i sits at [i + 1]; an empty list means
  // every cell has the default. For example, [2,10,20,30] with NewCount 4, Index 1, Amount 1 and
  // Default 5 becomes [3,10,5,20,30].
  if (NewCount < 0) InvalidOpEh(STooManyDeletedEh);
  if (NewCount > MaxGridExtentCountEh) InvalidOpEh(SGridTooLargeEh);
  int oldCount = Extents.empty() ? 0 : Extents[0] + 1;
  // A negative Index means the end of whichever list is shorter, so a plain resize pads or cuts at
  // the tail.
  if (Index < 0) Index = std::min(oldCount, NewCount);
  if (Index > oldCount) InvalidOpEh(SGridIndexOutOfRangeEh);
  std::vector<int> body(Extents.begin() + (Extents.empty() ? 0 : 1), Extents.end());
  if (Amount > 0) {
    body.insert(body.begin() + std::min<int>(Index, int(body.size())), Amount, Default);
  } else if (Amount < 0) {
    int n = std::min<int>(-Amount, int(body.size()) - Index);
    if (n > 0) body.erase(body.begin() + Index, body.begin() + Index + n);
  }
  // After the insert or erase, the body is cut to NewCount or padded with Default.
  body.resize(NewCount, Default);
  Extents.assign(1, NewCount - 1);
  Extents.insert(Extents.end(), body.begin(), body.end());
}

void TCustomGridEh::SetColWidths(int Index, int Value) {
  // The list is made on first use and covers regular and contra columns alike, with everything at
  // the default.
  if (colWidths_.empty()) ResizeExtents(colWidths_, GetFullColCount(), defaultColWidth_);
  if (Index < 0 || Index >= GetFullColCount()) InvalidOpEh(SGridIndexOutOfRangeEh);
  if (colWidths_[Index + 1] == Value) return;
  // ResizeCol still sees the old width in the list, since the new value is stored after it.
  ResizeCol(Index, colWidths_[Index + 1], Value);
  colWidths_[Index + 1] = Value;
  ColWidthsChanged();
}

void TCustomGridEh::SetRowHeights(int Index, int Value) {
  if (rowHeights_.empty()) ResizeExtents(rowHeights_, GetFullRowCount(), defaultRowHeight_);
  if (Index < 0 || Index >= GetFullRowCount()) InvalidOpEh(SGridIndexOutOfRangeEh);
  if (rowHeights_[Index + 1] == Value) return;
  ResizeRow(Index, rowHeights_[Index + 1], Value);
  rowHeights_[Index + 1] = Value;
  RowHeightsChanged();
}

bool TCustomGridEh::GetTabStops(int Index) const {
  // Without a list, or for an index out of range, every column is a tab stop.
  if (tabStops_.empty() || Index < 0 || Index >= GetFullColCount()) return true;
  return tabStops_[Index + 1] != 0;
}

void TCustomGridEh::SetTabStops(int Index, bool Value) {
  if (tabStops_.empty()) ResizeExtents(tabStops_, GetFullColCount(), 1);
  if (Index < 0 || Index >= GetFullColCount()) InvalidOpEh(SGridIndexOutOfRangeEh);
  tabStops_[Index + 1] = Value ? 1 : 0;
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

void TCustomGridEh::SetDefaultColWidth(int Value) {
  // Clearing the list drops every custom width, so all columns take the new default.
  colWidths_.clear();
  defaultColWidth_ = Value;
  ColWidthsChanged();
  Invalidate();
}

void TCustomGridEh::SetDefaultRowHeight(int Value) {
  rowHeights_.clear();
  defaultRowHeight_ = Value;
  RowHeightsChanged();
  Invalidate();
}

void TCustomGridEh::SetGridLineWidth(int Value) {
  if (Value == gridLineWidth_) return;
  gridLineWidth_ = Value;
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGridEh::SetFixedColor(TColor Value) {
  if (Value == fixedColor_) return;
  fixedColor_ = Value;
  Invalidate();
}

void TCustomGridEh::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // The border is set at window creation (CreateParams), so a live window must be recreated.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridEh::SetScrollBars(TScrollStyle Value) {
  if (Value == scrollBars_) return;
  scrollBars_ = Value;
  if (HandleAllocated()) RecreateWnd();
  UpdateScrollRange();
}

void TCustomGridEh::SetFlat(bool Value) {
  if (Value == flat_) return;
  flat_ = Value;
  UpdateFixedLineColor();
  FlatChanged();
  Invalidate();
}

// Flat grids draw fixed lines in gray, the others in black.
void TCustomGridEh::UpdateFixedLineColor() { fixedLineColor_ = flat_ ? clGray : clBlack; }

void TCustomGridEh::SetOptions(TGridOptions Value) {
  if (Value == options_) return;
  // Row select and an always-shown editor exclude each other; row select wins.
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  options_ = Value;
  // While the editor is open, its visibility is left as it is.
  if (!editorMode_) {
    if (Value.Contains(goAlwaysShowEditor))
      ShowEditor();
    else
      HideEditor();
  }
  if (Value.Contains(goRowSelect)) {
    // Moving to the current cell again re-applies the row-wide anchor now that row select is on.
    MoveCurrent(current_.X, current_.Y, true, false, false);
    UpdateGridDataWidth();
    UpdateGridDataHeight();
  }
  UpdateScrollRange();
  Invalidate();
}

// ---- counts ----

void TCustomGridEh::SetColCount(int Value) {
  if (Value == colCount_) return;
  // Counts below 1 become 1, and fixed columns shrink so that at least one regular column remains.
  if (Value <= 0) Value = 1;
  if (fixedCols_ >= Value) SetFixedCols(Value - 1);
  // With pinned columns, cells are added or removed at the end of the regular band via AdjustSize,
  // so contra entries move along with their extents. For example, 5 to 3 columns with 2 contra
  // runs AdjustSize(3, -2). Without pinned columns, ChangeSize pads or cuts the tail.
  if (contraColCount_ > 0)
    AdjustSize(std::min(colCount_, Value), Value - colCount_, false);
  else
    ChangeSize(Value, rowCount_);
  if (options_.Contains(goRowSelect)) {
    anchor_.X = colCount_ - 1;
    Invalidate();
  }
  UpdateGridDataWidth();
  UpdateScrollRange();
}

void TCustomGridEh::SetRowCount(int Value) {
  if (Value == rowCount_) return;
  if (Value <= 0) Value = 1;
  if (fixedRows_ >= Value) SetFixedRows(Value - 1);
  if (contraRowCount_ > 0)
    AdjustSize(std::min(rowCount_, Value), Value - rowCount_, true);
  else
    ChangeSize(colCount_, Value);
  UpdateGridDataHeight();
  UpdateScrollRange();
}

void TCustomGridEh::SetFixedCols(int Value) {
  if (Value == fixedCols_) return;
  if (Value < 0) InvalidOpEh(SGridIndexOutOfRangeEh);
  // At least one regular column must remain; otherwise this throws.
  if (Value >= colCount_) InvalidOpEh(SFixedColTooBigEh);
  fixedCols_ = Value;
  UpdateGridDataWidth();
  UpdateScrollRange();
  // Changing the fixed count resets current, top-left and anchor to the new first non-fixed cell.
  Initialize();
  Invalidate();
}

void TCustomGridEh::SetFixedRows(int Value) {
  if (Value == fixedRows_) return;
  if (Value < 0) InvalidOpEh(SGridIndexOutOfRangeEh);
  if (Value >= rowCount_) InvalidOpEh(SFixedRowTooBigEh);
  fixedRows_ = Value;
  UpdateGridDataHeight();
  UpdateScrollRange();
  Initialize();
  Invalidate();
}

void TCustomGridEh::SetContraColCount(int Value) {
  if (Value == contraColCount_) return;
  // Negative counts throw before any state changes.
  if (Value < 0) throw Exception(String("FContraColCount can not be negative."));
  SetContraSize(Value, contraRowCount_);
  UpdateGridDataWidth();
  UpdateScrollRange();
}

void TCustomGridEh::SetContraRowCount(int Value) {
  if (Value == contraRowCount_) return;
  if (Value < 0) throw Exception(String("FContraRowCount can not be negative."));
  SetContraSize(contraColCount_, Value);
  UpdateGridDataHeight();
  UpdateScrollRange();
}

void TCustomGridEh::SetContraSize(int NewContraColCount, int NewContraRowCount) {
  int oldCols = contraColCount_, oldRows = contraRowCount_;
  contraColCount_ = NewContraColCount;
  contraRowCount_ = NewContraRowCount;
  try {
    // The full count includes the pinned cells, so each existing list is refit to the new total.
    if (!colWidths_.empty()) ResizeExtents(colWidths_, GetFullColCount(), defaultColWidth_);
    if (!tabStops_.empty()) ResizeExtents(tabStops_, GetFullColCount(), 1);
    if (!rowHeights_.empty()) ResizeExtents(rowHeights_, GetFullRowCount(), defaultRowHeight_);
  } catch (const Exception&) {
    // A failed resize keeps the old pinned counts; nothing else has changed.
    contraColCount_ = oldCols;
    contraRowCount_ = oldRows;
  }
  // Repaint and scroll update run whether or not the resize failed.
  Invalidate();
  UpdateScrollRange();
}

void TCustomGridEh::SetFrozenColCount(int Value) {
  // No range check here; CalcFixedInfo clamps the frozen count to the fixed count when measuring.
  frozenColCount_ = Value;
  Invalidate();
}

void TCustomGridEh::SetFrozenRowCount(int Value) {
  frozenRowCount_ = Value;
  Invalidate();
}

void TCustomGridEh::ChangeSize(int NewColCount, int NewRowCount) {
  int oldColCount = colCount_, oldRowCount = rowCount_;
  // Snapshots counts, lists and the old draw info, so the catch below can restore the counts and
  // lists and the repaint can compare old and new visible cells.
  std::vector<int> oldColWidths = colWidths_, oldRowHeights = rowHeights_, oldTabStops = tabStops_;
  TGridCoord oldTopLeft = topLeft_;
  TGridDrawInfoEh oldInfo;
  CalcDrawInfo(oldInfo);
  auto apply = [this](int cols, int rows) {
    colCount_ = cols;
    rowCount_ = rows;
    // A fixed count above the new count is cut to one less than it.
    if (fixedCols_ > cols) fixedCols_ = cols - 1;
    if (fixedRows_ > rows) fixedRows_ = rows - 1;
    if (!colWidths_.empty()) ResizeExtents(colWidths_, GetFullColCount(), defaultColWidth_);
    if (!tabStops_.empty()) ResizeExtents(tabStops_, GetFullColCount(), 1);
    if (!rowHeights_.empty()) ResizeExtents(rowHeights_, GetFullRowCount(), defaultRowHeight_);
  };
  try {
    apply(NewColCount, NewRowCount);
    TGridCoord cur = current_;
    if (cur.X >= colCount_) cur.X = colCount_ - 1;
    if (cur.Y >= rowCount_) cur.Y = rowCount_ - 1;
    if (cur != current_) MoveCurrent(cur.X, cur.Y, true, true, true);
    TGridCoord anc = anchor_;
    if (anc.X >= colCount_) anc.X = colCount_ - 1;
    if (anc.Y >= rowCount_) anc.Y = rowCount_ - 1;
    if (anc != anchor_) MoveAnchor(anc, true);
    if (topLeft_.X >= colCount_) topLeft_.X = std::max(fixedCols_, colCount_ - 1);
    if (topLeft_.Y >= rowCount_) topLeft_.Y = std::max(fixedRows_, rowCount_ - 1);
    // If the grid scrolled, all is repainted. Otherwise only the strips right of the last column
    // and below the last row that were visible both before and after are repainted.
    if (topLeft_ != oldTopLeft || fullRepaint_) {
      Invalidate();
    } else if (HandleAllocated()) {
      TGridDrawInfoEh newInfo;
      CalcDrawInfo(newInfo);
      int lastCol = std::min(oldInfo.Horz.LastFullVisibleCell, newInfo.Horz.LastFullVisibleCell);
      int lastRow = std::min(oldInfo.Vert.LastFullVisibleCell, newInfo.Vert.LastFullVisibleCell);
      TRect r = CellRect(lastCol, 0);
      TRect area(r.Left, 0, GetClientWidth(), GetClientHeight());
      InvalidateRect(&area, false);
      r = CellRect(0, lastRow);
      area = TRect(0, r.Top, GetClientWidth(), GetClientHeight());
      InvalidateRect(&area, false);
    }
    UpdateScrollRange();
    SizeChanged(oldColCount, oldRowCount);
  } catch (...) {
    colCount_ = oldColCount;
    rowCount_ = oldRowCount;
    colWidths_ = oldColWidths;
    rowHeights_ = oldRowHeights;
    tabStops_ = oldTabStops;
    if (current_.X >= colCount_) current_.X = colCount_ - 1;
    if (current_.Y >= rowCount_) current_.Y = rowCount_ - 1;
    Invalidate();
    UpdateScrollRange();
    throw;
  }
}

void TCustomGridEh::AdjustSize(int Index, int Amount, bool Rows) {
  // Inserts (Amount > 0) or removes (Amount < 0) regular cells at Index; pinned cells after the
  // regular band move with the list.
  if (Amount == 0) return;
  int count = Rows ? rowCount_ : colCount_;
  int newCount = count + Amount;
  // Removing more cells than exist after Index throws before anything changes.
  if (newCount < Index) InvalidOpEh(STooManyDeletedEh);
  int oldCols = colCount_, oldRows = rowCount_;
  // pixel shift of everything after Index
  int shift = 0;
  if (Amount > 0 || (Rows ? rowHeights_.empty() : colWidths_.empty())) {
    shift = (Rows ? defaultRowHeight_ : defaultColWidth_) * Amount;
  } else {
    for (int i = Index; i < Index - Amount; ++i) shift -= (Rows ? GetRowHeights(i) : GetColWidths(i)) + gridLineWidth_;
  }
  if (Rows) {
    // GetFullRowCount still reads the old rowCount_ here, so the list is resized to old total plus
    // Amount before the count is updated.
    if (!rowHeights_.empty()) ResizeExtents(rowHeights_, GetFullRowCount() + Amount, defaultRowHeight_, Index, Amount);
    rowCount_ = newCount;
  } else {
    if (!colWidths_.empty()) ResizeExtents(colWidths_, GetFullColCount() + Amount, defaultColWidth_, Index, Amount);
    if (!tabStops_.empty()) ResizeExtents(tabStops_, GetFullColCount() + Amount, 1, Index, Amount);
    colCount_ = newCount;
  }
  TGridCoord newCur = current_;
  int& c = Rows ? newCur.Y : newCur.X;
  // A current cell at or after Index moves by Amount but not below Index. For example, current 7,
  // Index 3 and Amount -5 give 3.
  if (c >= Index) c = std::max(Index, c + Amount);
  if (c >= newCount) c = newCount - 1;
  if (HandleAllocated()) {
    // The pinned band stays at the far edge and cannot be scrolled with the rest, so any pinned
    // cells force a full repaint. Otherwise the area from the cell at Index onwards is scrolled by
    // the shift.
    if (contraColCount_ > 0 || contraRowCount_ > 0) {
      Invalidate();
    } else {
      TRect r = Rows ? CellRect(0, Index) : CellRect(Index, 0);
      TRect scroll = Rows ? TRect(0, r.Top, GetClientWidth(), GetClientHeight())
                          : TRect(r.Left, 0, GetClientWidth(), GetClientHeight());
      if (Rows)
        ScrollWindowEx(this, 0, shift, &scroll, &scroll, nullptr, nullptr, SW_INVALIDATE);
      else
        ScrollWindowEx(this, shift, 0, &scroll, &scroll, nullptr, nullptr, SW_INVALIDATE);
    }
  }
  SizeChanged(oldCols, oldRows);
  if (newCur != current_) MoveCurrent(newCur.X, newCur.Y, true, true, true);
  UpdateScrollRange();
}

namespace {
/// Where a stored index lands when the cell at From moves to To.
int MovedIndex(int Index, int From, int To) {
  // From 2 to 5 maps 2 to 5 and 3..5 to 2..4; from 5 to 2 maps 5 to 2 and 2..4 to 3..5; other
  // indexes stay.
  if (Index == From) return To;
  if (From < To && Index > From && Index <= To) return Index - 1;
  if (From > To && Index >= To && Index < From) return Index + 1;
  return Index;
}
// Entries sit one slot after their index because of the header element; an empty (all-default)
// list has nothing to move.
void MoveEntry(std::vector<int>& list, int From, int To) {
  if (list.empty()) return;
  int v = list[From + 1];
  list.erase(list.begin() + From + 1);
  list.insert(list.begin() + To + 1, v);
}
}  // namespace

void TCustomGridEh::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  // Recorded before the move; with all-default widths the move leaves the geometry unchanged, so
  // no width update is needed.
  bool hasWidths = !colWidths_.empty();
  MoveEntry(colWidths_, FromIndex, ToIndex);
  MoveEntry(tabStops_, FromIndex, ToIndex);
  // Current, anchor and inplaceCol_ follow the moved column with the same mapping the lists use.
  current_.X = MovedIndex(current_.X, FromIndex, ToIndex);
  anchor_.X = MovedIndex(anchor_.X, FromIndex, ToIndex);
  inplaceCol_.X = MovedIndex(inplaceCol_.X, FromIndex, ToIndex);
  int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
  // Only the columns between the two positions change, on every row including the pinned ones.
  InvalidateGridRect(TGridRect(lo, 0, hi, GetFullRowCount() - 1));
  ColumnMoved(FromIndex, ToIndex);
  if (hasWidths) ColWidthsChanged();
  UpdateEdit();
}

void TCustomGridEh::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  // Recorded before the move; with all-default heights the move leaves the geometry unchanged, so
  // no height update is needed.
  bool hasHeights = !rowHeights_.empty();
  MoveEntry(rowHeights_, FromIndex, ToIndex);
  current_.Y = MovedIndex(current_.Y, FromIndex, ToIndex);
  anchor_.Y = MovedIndex(anchor_.Y, FromIndex, ToIndex);
  inplaceCol_.Y = MovedIndex(inplaceCol_.Y, FromIndex, ToIndex);
  int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
  InvalidateGridRect(TGridRect(0, lo, GetFullColCount() - 1, hi));
  RowMoved(FromIndex, ToIndex);
  if (hasHeights) RowHeightsChanged();
  UpdateEdit();
}

void TCustomGridEh::DeleteColumn(int ACol) {
  // Moves the column to the last index of the full count, then lowers the regular count by one.
  MoveColumn(ACol, GetFullColCount() - 1);
  SetColCount(colCount_ - 1);
}

void TCustomGridEh::DeleteRow(int ARow) {
  // Painting is locked through the current move, row move and count change, so the intermediate
  // states are not drawn. The lock is released on failure too.
  LockPaint();
  try {
    // When the current row is deleted, it steps to the row above first; row 0 stays where it is.
    if (ARow == current_.Y && ARow > 0) MoveCurrent(current_.X, ARow - 1, true, false, false);
    MoveRow(ARow, GetFullRowCount() - 1);
    SetRowCount(rowCount_ - 1);
  } catch (...) {
    UnlockPaint();
    throw;
  }
  UnlockPaint();
  Invalidate();
}

void TCustomGridEh::ChangeGridOrientation(bool RightToLeftOrientation) {
  // While painting, the paint canvas is switched; otherwise the control's own canvas is.
  TCanvas* c = paintCanvas_ ? paintCanvas_ : GetCanvas();
  c->SetMirrored(RightToLeftOrientation, GetClientWidth(), GetClientHeight());
}
