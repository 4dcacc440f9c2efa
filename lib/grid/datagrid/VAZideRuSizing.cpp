// The data grid's sizing and dragging with the mouse: where a column (a frozen one, or a cell of
// the row panel) can be sized, what the end of a row-panel sizing changes (widths and line
// counts, with the columns that share the sized edge), dragging a title cell of the row panel
// to another place with its drag box and move line, and the auto-scroll that timer 1 drives
// while the mouse holds a selection or a drag outside the data area.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"
#include "ui/Messages.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr UINT kAutoScrollTimerEh = 1;
/// Pixels either side of a row-panel cell's edge where the sizing cursor shows.
constexpr int kPanelSizingZoneEh = 3;
/// A sized row-panel edge snaps to another column's edge closer than this.
constexpr int kPanelSnapEh = 4;
/// Timer 1 while a dragged title cell pushes the panel sideways.
constexpr int kTitleDragTimerEh = 60;
/// Auto-scroll of a selection: up to this many rows per tick, one more row per this many pixels.
constexpr int kMaxRowsPerTickEh = 8;
constexpr int kPixelsPerRowEh = 6;
}  // namespace

// ---- sizing states ----

void TCustomVAZideRu::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs,
                                      TGridDrawInfoEh& fixedInfo) {
  state = gsNormal;
  index = -1;
  if (FRowPanel->GetActive()) {
    // The panel's cells are sized on the title panel only; rows are never sized with a panel.
    const TGridOptions opts = EffectiveGridOptions();
    const bool allowed = opts.Contains(goColSizing) || opts.Contains(goRowSizing);
    const int localX = UseRightToLeftAlignment() ? GetClientWidth() - x : x;
    if (allowed && localX >= fixedInfo.Horz.FixedBoundary && y < fixedInfo.Vert.FixedBoundary)
      CalcSizingStateForRowPanel(x, y, state, index, sizingPos, sizingOfs);
    return;
  }
  TCustomGridEh::CalcSizingState(x, y, state, index, sizingPos, sizingOfs, fixedInfo);
  if (state != gsColSizing) return;
  const TGridAxisDrawInfoEh& h = fixedInfo.Horz;
  // An edge on the contra boundary belongs to the last column of the grid.
  if (index >= h.GridCellCount) {
    index = GetColCount() - 1;
    return;
  }
  // One column wider than the scrollable area stays sizable by its visible right end.
  const int scrollWidth = h.GridBoundary - h.FixedBoundary;
  if (h.FirstGridCell == h.LastFullVisibleCell && GetColWidths(h.FirstGridCell) > scrollWidth &&
      h.FirstGridCell < index)
    index = h.FirstGridCell;
}

TRect TCustomVAZideRu::RowPanelTitleCellRect(TColumnEh* column) {
  const TRect row = CellRect(FIndicatorOffset, 0);
  const TRowPanelCellEh& pc = column->GetRowPanelCell();
  const int left = row.Left + pc.CellLeft - GetHorzScrollPos();
  TRect r(left, row.Top + pc.CellTop, left + pc.CellWidth, row.Top + pc.CellTop + pc.CellHeight);
  if (UseRightToLeftAlignment()) r = TRect(GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom);
  return r;
}

void TCustomVAZideRu::CalcSizingStateForRowPanel(int x, int y, TGridState& state, int& index, int& sizingPos,
                                                 int& sizingOfs) {
  state = gsNormal;
  index = -1;
  if (MouseCoord(x, y).Y != 0) return;
  const TGridOptions opts = EffectiveGridOptions();
  const int localX = UseRightToLeftAlignment() ? GetClientWidth() - x : x;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    TRect r = RowPanelTitleCellRect(column);
    if (UseRightToLeftAlignment()) r = TRect(GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom);
    if (opts.Contains(goColSizing) && y >= r.Top && y < r.Bottom && std::abs(localX - r.Right) <= kPanelSizingZoneEh) {
      state = gsColSizing;
      sizingPos = r.Right;
      sizingOfs = r.Right - localX;
      index = i;
      return;
    }
    if (opts.Contains(goRowSizing) && localX >= r.Left && localX < r.Right &&
        std::abs(y - r.Bottom) <= kPanelSizingZoneEh) {
      state = gsRowSizing;
      sizingPos = r.Bottom;
      sizingOfs = r.Bottom - y;
      index = i;
      return;
    }
  }
}

bool TCustomVAZideRu::CalcFrozenSizingState(int x, int y, int& index, int& sizingPos, int& sizingOfs) {
  index = -1;
  TGridOptions opts = TCustomGridEh::GetOptions();
  if (InState(csDesigning)) opts += GetDesignOptionsBoost();
  if (!opts.Contains(goColSizing) || FRowPanel->GetActive()) return false;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  if (y >= info.Vert.FixedBoundary) return false;
  const TGridAxisDrawInfoEh& h = info.Horz;
  const int localX = UseRightToLeftAlignment() ? GetClientWidth() - x : x;
  const int w = h.EffectiveLineWidth;
  const int zone = w > 6 ? w : 7;
  const int before = w > 6 ? 0 : (7 - w) / 2;
  int edge = h.FrozenBoundary;
  for (int i = h.FixedCellCount - h.FrozenCellCount; i < h.FixedCellCount; ++i) {
    const int width = GetColWidths(i);
    if (width <= 0) continue;
    edge += width;
    if (edge > h.GridExtent) {
      // The grid is cut at the client's right edge: its last pixels size the cut column.
      if (localX >= h.GridExtent - before && localX < h.GridExtent) {
        index = i;
        sizingPos = edge;
        sizingOfs = edge - localX;
        return true;
      }
      return false;
    }
    if (localX >= edge - before && localX < edge - before + zone) {
      index = i;
      sizingPos = edge;
      sizingOfs = edge - localX;
      return true;
    }
    edge += w;
  }
  return false;
}

bool TCustomVAZideRu::FrozenSizing(int x, int y) {
  if (FVAZideRuState != dgsNormal) return true;
  int index = 0, pos = 0, ofs = 0;
  return CalcFrozenSizingState(x, y, index, pos, ofs);
}

bool TCustomVAZideRu::CheckForDesigntTimeColMoving(int x, int y) {
  if (!FRowPanel->GetActive()) return false;
  TGridCoord cell = MouseCoord(x, y);
  return cell.X >= FIndicatorOffset && cell.Y >= 0 && cell.Y < GetTitleRows();
}

void TCustomVAZideRu::DrawSizingLineEx(int width, int height) {
  // The line is painted with the grid from the sizing position: outside a paint, ask for one.
  TCanvas* c = FPaintCanvas;
  if (!c) {
    Invalidate();
    return;
  }
  TPen saved;
  saved.Assign(c->GetPen());
  auto restore = Finally([&] { c->GetPen()->Assign(&saved); });
  c->GetPen()->SetStyle(psDot);
  c->GetPen()->SetMode(pmXor);
  c->GetPen()->SetColor(clWhite);
  c->GetPen()->SetWidth(1);
  if (FGridState == gsRowSizing)
    DrawMarkerLine(c, TPoint(0, FSizingPos), TPoint(width, FSizingPos));
  else
    DrawMarkerLine(c, TPoint(FSizingPos, 0), TPoint(FSizingPos, height));
}

void TCustomVAZideRu::GetDrawSizingLineBound(TGridDrawInfoEh& drawInfo, int& startPos, int& endPos) {
  const bool ownSpan = FRowPanel->GetActive() && FDownShift.Contains(ssShift) && FSizingIndex >= 0 &&
                       FSizingIndex < FColumns->GetCount();
  if (!ownSpan) {
    TCustomGridEh::GetDrawSizingLineBound(drawInfo, startPos, endPos);
    return;
  }
  // With Shift only the sized cell changes: the line spans that cell alone.
  const TRect r = RowPanelTitleCellRect(FColumns->GetColumn(FSizingIndex));
  if (FGridState == gsRowSizing) {
    startPos = r.Left;
    endPos = r.Right;
  } else {
    startPos = r.Top;
    endPos = r.Bottom;
  }
}

// ---- the end of a row-panel sizing ----

void TCustomVAZideRu::ExpandCellWidthForEmptySpace(int columnIndex) {
  if (columnIndex < 0 || columnIndex >= FColumns->GetCount()) return;
  TColumnEh* column = FColumns->GetColumn(columnIndex);
  const TRowPanelCellEh& pc = column->GetRowPanelCell();
  const int lineWidth = FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0;
  const int right = pc.DataLeft + column->GetWidth() + lineWidth;
  const int firstLine = std::max(0, column->GetInRowLinePos());
  const int lastLine = firstLine + std::max(1, column->GetInRowLineHeight());
  int target = -1;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TColumnEh* other = FColumns->GetColumn(i);
    if (other == column || !other->GetVisible()) continue;
    const int otherFirst = std::max(0, other->GetInRowLinePos());
    const int otherLast = otherFirst + std::max(1, other->GetInRowLineHeight());
    if (otherLast <= firstLine || otherFirst >= lastLine) continue;
    const int left = other->GetRowPanelCell().CellLeft;
    if (left >= right && (target < 0 || left < target)) target = left;
  }
  const bool atPanelEnd = target < 0;
  if (atPanelEnd) target = FRowPanel->GetGridWidth();
  const int gap = target - right;
  if (gap <= 0) return;
  column->SetWidth(column->GetWidth() + gap + (atPanelEnd ? 1 : 0));
}

void TCustomVAZideRu::MouseUpInTitleRowPanel(TMouseButton button, TShiftState shift, int x, int y) {
  TColumnEh* column = nullptr;
  if ((FGridState == gsRowSizing || FGridState == gsColSizing) && FSizingIndex >= 0 &&
      FSizingIndex < FColumns->GetCount()) {
    column = FColumns->GetColumn(FSizingIndex);
  } else {
    TGridCoord cell = MouseCoord(x, y);
    TRect row = CellRect(cell.X, cell.Y);
    TPoint inPanel(x - row.Left + GetHorzScrollPos(), y - row.Top);
    if (UseRightToLeftAlignment()) inPanel.X = row.Right - x + GetHorzScrollPos();
    if (cell.Y == 0) column = GetColumnInRowPanelAtPos(inPanel, true);
  }
  MouseUpInTitleCell(button, shift, x, y, column);
}

void TCustomVAZideRu::MouseUpInTitleCell(TMouseButton, TShiftState shift, int x, int y, TColumnEh* column) {
  auto normal = Finally([&] {
    FGridState = gsNormal;
    Invalidate();
  });
  const bool onlyThis = shift.Contains(ssShift) || FDownShift.Contains(ssShift);
  if (FGridState == gsRowSizing && column) {
    EndRowPanelLineSizing(column, y, onlyThis);
    return;
  }
  if (FGridState == gsColSizing && column) {
    EndRowPanelWidthSizing(column, x, onlyThis);
    return;
  }
  if (!FTracking) return;
  const bool click = column && column->GetIndex() == FPressedDataCol && MouseCoord(x, y).Y == 0;
  StopTracking();
  if (click) TitleButtonClick(shift, column);
}

// The column takes the lines the mouse moved to; unless only this column is sized (Shift), the
// others ending on the same line grow or shrink with it.
void TCustomVAZideRu::EndRowPanelLineSizing(TColumnEh* column, int y, bool onlyThis) {
  const int step = InRowPanelLineHeight() + GetGridLineWidth();
  const int lines = column->GetInRowLineHeight();
  const int count = int(std::lround(double(step * lines + y - FDownPoint.Y) / step));
  if (count <= 0) return;
  const int delta = count - lines;
  const int bottom = column->GetInRowLinePos() + lines;
  FColumns->BeginUpdate();
  auto end = Finally([&] { FColumns->EndUpdate(); });
  if (!onlyThis)
    for (int i = 0; i < FColumns->GetCount(); ++i) {
      TColumnEh* other = FColumns->GetColumn(i);
      if (other == column || other->GetInRowLinePos() + other->GetInRowLineHeight() != bottom) continue;
      if (other->GetInRowLineHeight() + delta > 0) other->SetInRowLineHeight(other->GetInRowLineHeight() + delta);
    }
  column->SetInRowLineHeight(count);
  if (ViewScroll()) UpdateAllDataRowHeights();
}

// The column takes the width the mouse moved to, snapped to another column's right edge near
// it; unless only this column is sized (Shift), the others ending where it ended follow.
void TCustomVAZideRu::EndRowPanelWidthSizing(TColumnEh* column, int x, bool onlyThis) {
  const int lineWidth = FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0;
  const int moved = UseRightToLeftAlignment() ? FDownPoint.X - x : x - FDownPoint.X;
  const int left = column->GetRowPanelCell().DataLeft;
  const int oldRight = left + column->GetWidth();
  int width = column->GetWidth() + moved;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TColumnEh* other = FColumns->GetColumn(i);
    if (other == column || !other->GetVisible()) continue;
    const int otherRight = other->GetRowPanelCell().DataLeft + other->GetWidth();
    if (std::abs(left + width - otherRight) < kPanelSnapEh + lineWidth) {
      width = otherRight - left;
      break;
    }
  }
  if (width <= 1) return;
  const int delta = width - column->GetWidth();
  FColumns->BeginUpdate();
  auto end = Finally([&] { FColumns->EndUpdate(); });
  if (!onlyThis)
    for (int i = 0; i < FColumns->GetCount(); ++i) {
      TColumnEh* other = FColumns->GetColumn(i);
      if (other == column || other->GetRowPanelCell().DataLeft + other->GetWidth() != oldRight) continue;
      if (other->GetWidth() + delta > 1) other->SetWidth(other->GetWidth() + delta);
    }
  column->SetWidth(width);
}

// ---- dragging a title cell of the row panel ----

void TCustomVAZideRu::StartRowPanelTitleCellDrag(TShiftState shift, int x, TColumnEh* column, int y) {
  StartRowPanelTitleCellDragBox(shift, x, y, RowPanelTitleCellRect(column), column);
}

void TCustomVAZideRu::StartRowPanelTitleCellDragBox(TShiftState, int x, int y, const TRect& cellRect,
                                                    TColumnEh* column) {
  if (FTracking) {
    StopTracking();
    Invalidate();
    SetMouseCapture(true);
  }
  FPressedDataCol = column->GetIndex();
  FGridState = gsColMoving;
  FDragTargetCol = column->GetIndex();
  FDragTargetLine = column->GetInRowLinePos();
  FDragOffset = TPoint(cellRect.Left - x, cellRect.Top - y);
  FDragBoxRect = cellRect;
  DrawMoveLineOrTitleCell(true);
  if (HandleAllocated())
    GetDragBoxEh()->StartShow(this, TPoint(cellRect.Left, cellRect.Top), cellRect.Width(), cellRect.Height());
}

void TCustomVAZideRu::GoRowPanelTitleCellDrag(TShiftState, int x, int y) {
  if (FGridState != gsColMoving) return;
  const int step = InRowPanelLineHeight() + GetGridLineWidth();
  const int panelTop = CellRect(FIndicatorOffset, 0).Top;
  const int maxLine = std::max(0, FRowPanel->GetGridHeight() / std::max(1, step));
  const int line = std::clamp((y + FDragOffset.Y - panelTop) / std::max(1, step), 0, maxLine);
  int target = -1, targetRight = 0;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    const int first = std::max(0, column->GetInRowLinePos());
    if (line < first || line >= first + std::max(1, column->GetInRowLineHeight())) continue;
    const int right = RowPanelTitleCellRect(column).Right;
    if (right < x && (target < 0 || right > targetRight)) {
      target = i;
      targetRight = right;
    }
  }
  const int boxWidth = FDragBoxRect.Width(), boxHeight = FDragBoxRect.Height();
  FDragBoxRect = TRect(x + FDragOffset.X, y + FDragOffset.Y, x + FDragOffset.X + boxWidth, y + FDragOffset.Y + boxHeight);
  if (HandleAllocated() && GetDragBoxEh()->GetVisible()) GetDragBoxEh()->MoveToFor(this, FDragBoxRect.TopLeft());
  const int movedX = x - FLastMousePoint.X;
  const bool leavingLeft = FDragBoxRect.Left < 0 && movedX <= 0;
  const bool leavingRight = FDragBoxRect.Right > GetClientWidth() && movedX >= 0;
  if (leavingLeft || leavingRight) {
    SafeSmoothScrollData((leavingLeft ? -1 : 1) * std::max(1, GetHorzScrollStep() / 2), 0);
    ResetTimer(kTitleDragTimerEh);
    DrawMoveLineOrTitleCell(true);
  } else {
    StopTimer();
  }
  if (target != FDragTargetCol || line != FDragTargetLine) {
    FDragTargetCol = target;
    FDragTargetLine = line;
    DrawMoveLineOrTitleCell(true);
  }
}

void TCustomVAZideRu::DrawMoveLineOrTitleCell(bool show) {
  if (!HandleAllocated()) return;
  if (!show) {
    TCanvas* c = GetCanvas();
    TPen saved;
    saved.Assign(c->GetPen());
    auto restore = Finally([&] { c->GetPen()->Assign(&saved); });
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetMode(pmXor);
    c->GetPen()->SetColor(TColor(0x808080));
    c->GetPen()->SetWidth(1);
    c->GetBrush()->SetStyle(bsClear);
    c->Rectangle(FDragBoxRect);
    return;
  }
  const int step = InRowPanelLineHeight() + (FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0);
  const int panelTop = CellRect(FIndicatorOffset, 0).Top;
  int lineX = CellRect(FIndicatorOffset, 0).Left - 1;
  if (FDragTargetCol >= 0 && FDragTargetCol < FColumns->GetCount())
    lineX = RowPanelTitleCellRect(FColumns->GetColumn(FDragTargetCol)).Right;
  const TPoint at(lineX, panelTop + FDragTargetLine * step);
  TGridMoveLineEh* line = GetMoveLineEh();
  if (line->GetVisible()) {
    line->MoveToFor(this, at);
    return;
  }
  int height = step;
  if (FPressedDataCol >= 0 && FPressedDataCol < FColumns->GetCount())
    height = FColumns->GetColumn(FPressedDataCol)->GetRowPanelCell().CellHeight;
  line->StartShow(this, at, true, height);
}

void TCustomVAZideRu::StopRowPanelTitleCellDrag(TShiftState, int, int, bool accept) {
  GetMoveLineEh()->Hide();
  GetDragBoxEh()->Hide();
  FGridState = gsNormal;
  StopTimer();
  if (!accept || FPressedDataCol < 0 || FPressedDataCol >= FColumns->GetCount() ||
      FDragTargetCol == FPressedDataCol)
    return;
  TColumnEh* column = FColumns->GetColumn(FPressedDataCol);
  FColumns->BeginUpdate();
  auto end = Finally([&] { FColumns->EndUpdate(); });
  column->SetInRowLinePos(FDragTargetLine);
  if (FDragTargetCol < 0) {
    column->SetIndex(0);
    return;
  }
  // The cell goes after the last column (in collection order) that ends at or left of the
  // target's right edge, so that Tab still walks the panel left to right.
  const int targetRight = FColumns->GetColumn(FDragTargetCol)->GetRowPanelCell().CellLeft +
                          FColumns->GetColumn(FDragTargetCol)->GetRowPanelCell().CellWidth;
  int target = FDragTargetCol;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    const TRowPanelCellEh& pc = FColumns->GetColumn(i)->GetRowPanelCell();
    if (FColumns->GetColumn(i) != column && pc.CellLeft + pc.CellWidth <= targetRight) target = std::max(target, i);
  }
  const bool last = target == FColumns->GetCount() - 1;
  column->SetIndex(column->GetIndex() < target || last ? target : target + 1);
}

// ---- auto-scroll on timer 1 ----

int TCustomVAZideRu::AutoScrollInterval(int base, int step, int distance) {
  return std::max(kMinTimerIntervalEh, base - step * distance);
}

void TCustomVAZideRu::ResetTimer(int interval) {
  interval = std::max(kMinTimerIntervalEh, interval);
  if (FAutoScrollTimerActive && interval == FAutoScrollInterval) return;
  if (HandleAllocated()) SetTimer(kAutoScrollTimerEh, UINT(interval));
  FAutoScrollTimerActive = true;
  FAutoScrollInterval = interval;
}

void TCustomVAZideRu::StopTimer() {
  if (!FAutoScrollTimerActive) return;
  if (HandleAllocated()) KillTimer(kAutoScrollTimerEh);
  FAutoScrollTimerActive = false;
}

void TCustomVAZideRu::TimerScroll() {
  const TRect data = DataRect();
  const int x = UseRightToLeftAlignment() ? GetClientWidth() - FLastMousePoint.X : FLastMousePoint.X;
  const int y = FLastMousePoint.Y;
  if (FVAZideRuState == dgsColSelecting) {
    TimerScrollColumnSelection(x, data);
    return;
  }
  if (!FRowSelectingByMouse && !FCellSelectingByMouse && FVAZideRuState != dgsRectSelecting) return;
  int vertDistance = 0, vertDirection = 0, horzDistance = 0, horzDirection = 0;
  if (y < data.Top) {
    vertDistance = data.Top - y;
    vertDirection = -1;
  } else if (y >= data.Bottom) {
    vertDistance = y - data.Bottom + 1;
    vertDirection = 1;
  }
  // Records are selected over the indicator, left of the data: sideways nothing scrolls.
  const bool sideways = FVAZideRuState != dgsRowSelecting;
  if (sideways && x < data.Left) {
    horzDistance = data.Left - x;
    horzDirection = -1;
  } else if (sideways && x >= data.Right) {
    horzDistance = x - data.Right + 1;
    horzDirection = 1;
  }
  const int distance = std::max(vertDistance, horzDistance);
  if (distance == 0) {
    StopTimer();
    return;
  }
  const int rows = std::min(distance / kPixelsPerRowEh, kMaxRowsPerTickEh);
  TimerScrollSelection(vertDirection, horzDirection, rows);
  Update();
  ResetTimer(AutoScrollInterval(200, 15, distance));
}

// Columns selected by the mouse past the data's side: the next column scrolls in and joins
// the selection, faster the farther out the mouse is.
void TCustomVAZideRu::TimerScrollColumnSelection(int x, const TRect& data) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TVAZideRuSelectionCols* cols = FSelection->GetColumns();
  if (x >= data.Right) {
    if (info.Horz.LastFullVisibleCell < GetColCount() - 1) {
      SetLeftCol(GetLeftCol() + 1);
      CalcDrawInfo(info);
      const int dataCol = RawToDataColumn(info.Horz.LastFullVisibleCell);
      if (dataCol >= 0 && dataCol < FColumns->GetCount()) cols->SelectShift(FColumns->GetColumn(dataCol));
    }
    ResetTimer(AutoScrollInterval(200, 10, x - data.Right + 1));
  } else if (x < data.Left) {
    if (GetLeftCol() > GetFixedCols()) {
      SetLeftCol(GetLeftCol() - 1);
      const int dataCol = RawToDataColumn(GetLeftCol());
      if (dataCol >= 0 && dataCol < FColumns->GetCount()) cols->SelectShift(FColumns->GetColumn(dataCol));
    }
    ResetTimer(AutoScrollInterval(200, 10, data.Left - x));
  } else {
    StopTimer();
  }
}

// One tick of a row, cell or rectangle selection with the mouse outside the data: the rows
// selected on, the columns scrolled and the current cell moved, in one update.
void TCustomVAZideRu::TimerScrollSelection(int vertDirection, int horzDirection, int rows) {
  BeginUpdate();
  auto end = Finally([&] { EndUpdate(); });
  if (vertDirection != 0 && FVAZideRuState != dgsRectSelecting && rows > 0)
    DoSelection(FLastMouseShift.Contains(ssLeft), vertDirection * rows, true, false);
  if (horzDirection != 0 && FCellSelectingByMouse) {
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    if (horzDirection > 0 && info.Horz.LastFullVisibleCell < GetColCount() - 1)
      SetLeftCol(GetLeftCol() + 1);
    else if (horzDirection < 0 && GetLeftCol() > GetFixedCols())
      SetLeftCol(GetLeftCol() - 1);
  }
  if (horzDirection != 0 && FVAZideRuState != dgsRowSelecting)
    MoveCol(GetSelectedIndex() + horzDirection, horzDirection, false);
  if (FVAZideRuState == dgsRectSelecting && GetDataSet()) {
    if (vertDirection != 0 && rows > 0) MoveBy(vertDirection * rows);
    FSelection->GetRect()->Select(GetSelectedIndex(), GetDataSet()->GetBookmark(), true);
  }
}

void TCustomVAZideRu::WMTimer(TWMTimer& message) {
  if (message.TimerID() != kAutoScrollTimerEh) {
    TCustomGridEh::WMTimer(message);
    return;
  }
  if (FVAZideRuState == dgsRowMoving) {
    const TPoint p = ScreenToClient(Mouse_CursorPos());
    MoveDataRowAndScroll(p.X, p.Y, MouseCoord(p.X, p.Y).Y, p);
    return;
  }
  if (FGridState == gsColMoving && FRowPanel->GetActive()) {
    GoRowPanelTitleCellDrag(FLastMouseShift, FLastMousePoint.X, FLastMousePoint.Y);
    return;
  }
  if (FAutoScrollTimerActive) {
    TimerScroll();
    return;
  }
  TCustomGridEh::WMTimer(message);
}
