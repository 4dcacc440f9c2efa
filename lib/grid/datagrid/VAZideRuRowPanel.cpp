// The data grid's row panel: a record shown as a panel of cells on several lines instead of one
// line of cells. The columns collection places every column on the panel's lines
// (RelayoutCellsInRowPanel), the grid paints title, data and footer rows as panels by calling
// its ordinary cell painters once per panel cell, answers which column lies under a point of
// the panel, scrolls a panel cell into view and keeps the collection (and with it the Tab
// order) in panel order.
#include "grid/datagrid/VAZideRu.h"

#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "ui/WinApi.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// ---- the columns' placement ----

// A line past the panel's last is kept as the last: sums of lines and spans stay inside int. A
// line above the first is the first and a span of less than a line is one, as form text and
// stored layouts give them.
void TColumnEh::SetInRowLinePos(int value) {
  value = ClampLineIndex(value);
  if (value == FInRowLinePos) return;
  FInRowLinePos = value;
  Changed(true);
}

void TColumnEh::SetInRowLineHeight(int value) {
  value = std::max(1, ClampLineCount(value));
  if (value == FInRowLineHeight) return;
  FInRowLineHeight = value;
  Changed(true);
}

namespace {

/// Places every column on the panel's lines with the width widthOf(i) gives column i, and
/// sets the panel's width and height.
template <class WidthOf>
void PlaceRowPanelCells(TCustomVAZideRu* grid, TDBGridColumnsEh* columns, WidthOf widthOf) {
  // The right edge reached so far on each panel line; lines are added as columns reach down.
  std::vector<int> edges(1, 0);
  const int lineHeight = grid->InRowPanelLineHeight();
  const int lineWidth = grid->GetGridLineWidth();
  const int step = lineWidth + lineHeight;
  const int indent = grid->GetGroupIndentWidth();
  int panelWidth = 0, panelHeight = 0;
  for (int i = 0; i < columns->GetCount(); i++) {
    TColumnEh* column = columns->GetColumn(i);
    // A negative line or a span below one line would index outside the panel: read as 0 and 1.
    // Lines past the panel's last are read as the last, so no placement grows the panel (and
    // the line positions measured in pixels) without bound.
    const int pos = ClampLineIndex(column->GetInRowLinePos());
    const int span = std::clamp(column->GetInRowLineHeight(), 1, kMaxLineCount - pos);
    if (int(edges.size()) < pos + span) edges.resize(pos + span, 0);
    const int start = *std::max_element(edges.begin() + pos, edges.begin() + pos + span);
    const bool visible = column->GetVisible();
    const int width = widthOf(i);
    TRowPanelCellEh cell;
    cell.CellLeft = start;
    cell.CellTop = pos * step;
    cell.CellWidth = visible ? width : 0;
    cell.CellHeight = span * step - 1;
    cell.DataLeft = cell.CellLeft;
    cell.DataWidth = cell.CellWidth;
    if (cell.CellLeft == 0) {
      cell.CellWidth += indent;
      cell.DataLeft += indent;
    }
    column->SetRowPanelCell(cell);
    // However many columns share a line, its edge stays a place a window can have.
    const int edge = visible ? ClampControlPos(std::int64_t(start) + cell.CellWidth + lineWidth) : start;
    std::fill(edges.begin() + pos, edges.begin() + pos + span, edge);
    if (!visible) continue;
    panelWidth = std::max(panelWidth, cell.CellLeft + width);
    panelHeight = std::max(panelHeight, cell.CellTop + cell.CellHeight);
  }
  grid->GetRowPanel()->SetGridWidth(panelWidth);
  grid->GetRowPanel()->SetGridHeight(std::max(panelHeight, lineHeight));
}

/// The width of a cell at `left` when a panel `oldWidth` wide (its closing line included) is
/// scaled to `newWidth`: its right edge and its left edge are scaled apart, so the cells of a
/// line still meet.
int ScaledCellWidth(int width, int left, int lineWidth, int oldWidth, int newWidth) {
  const double l = left;
  const int scaled = int(Round((width + l + lineWidth) / oldWidth * newWidth)) - int(Round(newWidth * l / oldWidth)) -
                     lineWidth;
  // -1 would hide the column and smaller widths mean nothing: the narrowest cell is empty.
  return std::max(0, scaled);
}

}  // namespace

void TDBGridColumnsEh::RelayoutCellsInRowPanel() {
  PlaceRowPanelCells(FGrid, this, [this](int i) { return GetColumn(i)->GetWidth(); });
}

void TDBGridColumnsEh::ScaleWidths(int oldWidth, int newWidth) {
  // A panel of no width gives no scale (a division by zero otherwise): the widths stay.
  if (oldWidth > 0) {
    const int lineWidth = FGrid->GetGridLineWidth();
    // Each column is scaled from the placement before the first width changes.
    std::vector<int> lefts;
    for (int i = 0; i < GetCount(); i++) lefts.push_back(GetColumn(i)->GetRowPanelCell().CellLeft);
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    for (int i = 0; i < GetCount(); i++) {
      TColumnEh* column = GetColumn(i);
      column->SetWidth(ScaledCellWidth(column->GetWidth(), lefts[i], lineWidth, oldWidth, newWidth));
    }
  }
  RelayoutCellsInRowPanel();
}

// ---- the panel's line height and its cells ----

TGridOptions TCustomVAZideRu::EffectiveGridOptions() const {
  if (!InState(csDesigning)) return TCustomGridEh::GetOptions();
  TGridOptions result{goColSizing};
  if (FColumns->GetState() == csCustomized) {
    result.Include(goColMoving);
    if (FRowPanel->GetActive()) result.Include(goRowSizing);
  }
  return result;
}

int TCustomVAZideRu::InRowPanelLineHeight() {
  TCanvas* c = GetCanvas();
  TFont saved;
  saved.Assign(c->GetFont());
  // The title font is borrowed for the measure only; later text keeps the canvas's own font.
  auto restore = Finally([&] { c->GetFont()->Assign(&saved); });
  c->GetFont()->Assign(FTitleFont.get());
  return c->TextHeight(QStringLiteral("Wg")) + 4 + (GetFlat() ? 0 : 1);
}

void TCustomVAZideRu::SetGroupIndentWidth(int value) {
  value = ClampCellExtent(value);
  if (value == FGroupIndentWidth) return;
  FGroupIndentWidth = value;
  if (FRowPanel->GetActive()) LayoutChanged();
}

TGridDrawState TCustomVAZideRu::RowPanelCellState(int aRow, int columnIndex, TGridDrawState rowState) {
  TGridDrawState state = rowState;
  state.Exclude(gdSelected);
  state.Exclude(gdFocused);
  state.Exclude(gdHotTrack);
  const bool currentRow = aRow == GetRow();
  const bool selectedColumn = columnIndex == GetSelectedIndex() || FOptions.Contains(dgRowSelect);
  if (IsActiveControl() && currentRow && selectedColumn) state.Include(gdFocused);
  if (currentRow && selectedColumn) state.Include(gdSelected);
  TGridCoord hot = GetHotTrackCell();
  if (aRow == hot.Y && columnIndex + FIndicatorOffset == hot.X) state.Include(gdHotTrack);
  return state;
}

void TCustomVAZideRu::AddRowPanelCellLines(std::vector<TPoint>& lines, const TRect& cell, const TRect& row) {
  // Only inner lines: the grid's own lines draw the panel's outer border.
  if (cell.Bottom < row.Bottom) {
    lines.push_back(TPoint(cell.Left, cell.Bottom));
    lines.push_back(TPoint(cell.Right + 1, cell.Bottom));
  }
  if (cell.Right < row.Right) {
    lines.push_back(TPoint(cell.Right, cell.Top));
    lines.push_back(TPoint(cell.Right, cell.Bottom + 1));
  }
}

void TCustomVAZideRu::DrawRowPanelLines(TCanvas* c, const std::vector<TPoint>& lines, TColor color) {
  if (lines.empty()) return;
  c->GetPen()->SetColor(color);
  c->GetPen()->SetWidth(1);
  // The lines lie between the cells, so all of them go in one call before the cells are drawn.
  const std::vector<int> counts(lines.size() / 2, 2);
  c->PolyPolyline(lines.data(), counts.data(), int(counts.size()));
}

namespace {

TRect PanelDataRect(const TRect& row, const TRowPanelCellEh& cell) {
  return TRect(row.Left + cell.DataLeft, row.Top + cell.CellTop, row.Left + cell.DataLeft + cell.DataWidth,
               row.Top + cell.CellTop + cell.CellHeight);
}

}  // namespace

void TCustomVAZideRu::DrawTitlePanelRow(const TRect& aRect,
                                        const std::function<void(int dataCol, const TRect& cell)>& drawCell) {
  TCanvas* c = CellCanvas();
  c->GetBrush()->SetColor(FColumnDefValues->GetTitle()->GetColor());
  c->FillRect(aRect);
  std::vector<std::pair<int, TRect>> cells;
  std::vector<TPoint> lines;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    const TRect r = RowPanelCellRectEh(aRect, column->GetRowPanelCell());
    AddRowPanelCellLines(lines, r, aRect);
    cells.emplace_back(i, r);
  }
  DrawRowPanelLines(c, lines, GridLineColors()->GetDarkColor());
  for (const auto& [i, r] : cells) drawCell(i, r);
}

void TCustomVAZideRu::DrawTitleAsRowPanel(int, int aRow, const TRect& aRect, TGridDrawState aState) {
  DrawTitlePanelRow(aRect, [&](int i, const TRect& r) {
    DrawTitleCell(i + FIndicatorOffset, aRow, r, RowPanelCellState(aRow, i, aState));
  });
}

void TCustomVAZideRu::DrawDataAsRowPanel(int, int aRow, const TRect& aRect, TGridDrawState aState) {
  TCanvas* c = CellCanvas();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(aRect);
  // A panel holds many cells and a changed value repaints only its own: the others are not
  // laid out again (with their lines, one pixel past the cell).
  std::vector<std::pair<int, TRect>> cells;
  std::vector<TPoint> lines;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    const TRect r = PanelDataRect(aRect, column->GetRowPanelCell());
    const TRect reach(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
    if (!c->RectVisible(reach)) continue;
    AddRowPanelCellLines(lines, r, aRect);
    cells.emplace_back(i, r);
  }
  if (cells.empty()) return;
  // Inner lines of a multi-line panel are lighter, except on the current row.
  const TColor bright = GridLineColors()->GetBrightColor();
  TColor lineColor = bright;
  if (aRow != GetRow()) {
    const int lineHeight = InRowPanelLineHeight();
    const bool oneLine = lineHeight <= 0 || FRowPanel->GetGridHeight() / lineHeight <= 1;
    if (!oneLine) lineColor = ApproachToColorEh(bright, clWindow, 66);
  }
  DrawRowPanelLines(c, lines, lineColor);
  for (const auto& [i, r] : cells)
    DrawDataCell(i + FIndicatorOffset, aRow, i, aRow - GetTopDataOffset(), {hctDataEh, vctDataEh}, r,
                 RowPanelCellState(aRow, i, aState));
}

void TCustomVAZideRu::DrawFooterAsRowPanel(int, int row, const TRect& aRect, TGridDrawState aState) {
  TCanvas* c = CellCanvas();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(aRect);
  std::vector<std::pair<int, TRect>> cells;
  std::vector<TPoint> lines;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    const TRect r = RowPanelCellRectEh(aRect, column->GetRowPanelCell());
    AddRowPanelCellLines(lines, r, aRect);
    cells.emplace_back(i, r);
  }
  DrawRowPanelLines(c, lines, GridLineColors()->GetBrightColor());
  for (const auto& [i, r] : cells) DrawFooterCell(i, row, r, aState);
}

// ---- hit tests ----

TColumnEh* TCustomVAZideRu::GetColumnInRowPanelAtPos(const TPoint& pos, bool titleCells) {
  TPoint p = pos;
  if (UseRightToLeftAlignment()) p.X = FRowPanel->GetGridWidth() - p.X;
  const int colLine = FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0;
  const int rowLine = FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    // A hidden column has no cell: the grid line it sits on belongs to its neighbour.
    if (!column->GetVisible()) continue;
    const TRowPanelCellEh& cell = column->GetRowPanelCell();
    const int left = titleCells ? cell.CellLeft : cell.DataLeft;
    const int width = titleCells ? cell.CellWidth : cell.DataWidth;
    TRect r(left, cell.CellTop, left + width + colLine, cell.CellTop + cell.CellHeight + rowLine);
    if (PtInRect(r, p)) return column;
  }
  return nullptr;
}

TColumnEh* TCustomVAZideRu::GetCellRectInRowPanelAtPos(const TPoint& pos, TRect& cellRect, bool withLines) {
  cellRect = TRect();
  const int colLine = withLines && FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0;
  const int rowLine = withLines && FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    const TRowPanelCellEh& cell = column->GetRowPanelCell();
    cellRect = TRect(cell.CellLeft, cell.CellTop, cell.CellLeft + cell.CellWidth + colLine,
                     cell.CellTop + cell.CellHeight + rowLine);
    if (PtInRect(cellRect, pos)) return column;
  }
  return nullptr;
}

// ---- the current panel cell ----

void TCustomVAZideRu::ClampInViewRowPanelCell(int columnIndex) {
  if (!HandleAllocated() || columnIndex < 0 || columnIndex >= FColumns->GetCount()) return;
  const TRowPanelCellEh& cell = FColumns->GetColumn(columnIndex)->GetRowPanelCell();
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  const int visibleWidth = std::max(0, GetClientWidth() - info.Horz.FixedBoundary);
  const int lineWidth = FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0;
  const int cellLeft = cell.DataLeft, cellRight = cell.DataLeft + cell.DataWidth;
  int offset = GetHorzScrollPos();
  if (cellRight > offset + visibleWidth) {
    int target = cell.DataWidth > visibleWidth ? cellLeft : cellRight + lineWidth - visibleWidth;
    SafeSmoothScrollData(target - offset, 0);
    offset = GetHorzScrollPos();
  }
  if (cellLeft < offset) SafeSmoothScrollData(cellLeft - offset, 0);
}

void TCustomVAZideRu::SetColInRowPanel(int columnIndex) {
  if (columnIndex == FColInRowPanel) return;
  // -- in-cell editor: the cell left behind keeps what was typed into it, and the editor
  // is loaded again for the new cell (the grid's current cell stays the same in a panel) --
  if (FDataLink->GetActive() && GetEditorMode()) FDataLink->UpdateRecord();
  ClampInViewRowPanelCell(columnIndex);
  FColInRowPanel = columnIndex;
  InvalidateEditor();
  InvalidateRow(GetRow());
}

void TCustomVAZideRu::FocusCell(int aCol, int aRow, bool moveAnchor) {
  if (!FRowPanel->GetActive()) {
    TCustomGridEh::FocusCell(aCol, aRow, moveAnchor);
    return;
  }
  // The panel scrolls to its current cell, not to the grid's one wide column.
  MoveColRow(aCol, aRow, moveAnchor, false);
  ClampInViewRowPanelCell(GetSelectedIndex());
  UpdateEdit();
  Click();
}

bool TCustomVAZideRu::IsSmoothHorzScroll() {
  if (!FHorzScrollBar) return TCustomGridEh::IsSmoothHorzScroll();
  return FHorzScrollBar->GetSmoothStep() || FRowPanel->GetActive();
}

bool TCustomVAZideRu::HorzOverflowNeedsScrollBar(int clientWidth) {
  if (!FRowPanel->GetActive()) return true;
  const int fixedWidth = FIndicatorOffset > 0 ? GetColWidths(0) + GetGridLineWidth() : 0;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (column->GetVisible() && fixedWidth + column->GetRowPanelCell().CellLeft >= clientWidth) return true;
  }
  // The room the form gave the grid: the client height with no horizontal bar shown.
  const int fullHeight = GetClientHeight() + (ScrollBarVisible(SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  int rowsHeight = 0;
  for (int row = 0; row < std::min(GetRowCount(), GetTopDataOffset() + 1); row++)
    rowsHeight += GetRowHeights(row) + GetGridLineWidth();
  return rowsHeight + GetSystemMetrics(SM_CYHSCROLL) <= fullHeight;
}

bool TCustomVAZideRu::FitRowPanelWithoutScrollBar() {
  if (FAutoFitColWidths || !FRowPanel->GetActive() || !HandleAllocated() || InState(csDesigning)) return false;
  // The columns keep their widths: only the panel on the screen is narrowed, from the widths
  // the columns ask for at every layout.
  FColumns->RelayoutCellsInRowPanel();
  const int clientWidth = GetClientWidth();
  const int fixedWidth = FIndicatorOffset > 0 ? GetColWidths(0) + GetGridLineWidth() : 0;
  // Every cell in sight (the panel's closing line may fall outside), or the bar reaches the rest.
  if (FRowPanel->GetGridWidth() <= clientWidth - fixedWidth || HorzOverflowNeedsScrollBar(clientWidth))
    return false;
  // The width auto-fit gives a panel: beside the indicator, with one pixel for the closing line.
  const int available = std::max(0, clientWidth - (FIndicatorOffset > 0 ? CalcIndicatorColWidth() : 0) -
                                        (FOptions.Contains(dgColLines) ? 1 : 0));
  const int oldWidth = FRowPanel->GetGridWidth() + GetGridLineWidth();
  std::vector<int> widths;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    widths.push_back(ScaledCellWidth(column->GetWidth(), column->GetRowPanelCell().CellLeft, GetGridLineWidth(),
                                     oldWidth, available));
  }
  PlaceRowPanelCells(this, FColumns.get(), [&](int i) { return widths[i]; });
  return true;
}

bool TCustomVAZideRu::IsSmoothVertScroll() {
  if (!FVertScrollBar) return TCustomGridEh::IsSmoothVertScroll();
  return FVertScrollBar->GetSmoothStep();
}

void TCustomVAZideRu::ResetTabIndexedColumns() {
  if (!FRowPanel->GetActive()) return;
  std::vector<TColumnEh*> order;
  for (int i = 0; i < FColumns->GetCount(); i++) order.push_back(FColumns->GetColumn(i));
  std::stable_sort(order.begin(), order.end(), [](TColumnEh* a, TColumnEh* b) {
    const TRowPanelCellEh& ca = a->GetRowPanelCell();
    const TRowPanelCellEh& cb = b->GetRowPanelCell();
    if (ca.CellLeft != cb.CellLeft) return ca.CellLeft < cb.CellLeft;
    if (ca.CellTop != cb.CellTop) return ca.CellTop < cb.CellTop;
    // A hidden column on the same spot comes first, so Tab reaches the visible one last.
    return !a->GetVisible() && b->GetVisible();
  });
  bool same = true;
  for (int i = 0; i < int(order.size()); i++) same = same && order[i] == FColumns->GetColumn(i);
  if (same) return;
  FColumns->BeginUpdate();
  auto end = Finally([&] { FColumns->EndUpdate(); });
  for (int i = 0; i < int(order.size()); i++) order[i]->SetIndex(i);
}
