// Hot tracking of the data grid: the cell under the mouse, the part of it that is hot (the leaf
// band of a multi-level title, the edit button), the rows that show the hot tint and the group
// panel's level button under the mouse (and whether the mouse is on its filter button). A row panel
// is one grid cell wide, so there the hot cell is the panel cell under the mouse, numbered as the
// column's index plus the indicator offset; painters compare it with their column the same way.
#include "grid/datagrid/VAZideRu.h"

#include "ui/WinApi.h"

void TCustomVAZideRu::UpdateHotTackInfo(int x, int y) {
  const TGridCoord oldCell = FHotTrackCell;
  if (FRowPanel->GetActive())
    UpdateRowPanelHotCell(x, y);
  else
    TCustomGridEh::UpdateHotTackInfo(x, y);
  UpdateHotCellParts(x, y, FHotTrackCell == oldCell);
  InvalidateHotRows(oldCell);
  UpdateGroupPanelHotTitle(x, y);
}

void TCustomVAZideRu::InvalidateHotRows(TGridCoord oldCell) {
  // The hot tint covers the whole row: the row left behind loses it and the new one gets it.
  if (!FOptionsEh.Contains(dghHotTrack)) return;
  if (!FOptionsEh.Contains(dghRowHighlight) && !FOptions.Contains(dgRowSelect)) return;
  const bool oldInData = oldCell.X >= FIndicatorOffset, newInData = FHotTrackCell.X >= FIndicatorOffset;
  if (oldCell.Y == FHotTrackCell.Y && oldInData == newInData) return;
  if (oldCell.Y >= 0) InvalidateRow(oldCell.Y);
  if (FHotTrackCell.Y >= 0) InvalidateRow(FHotTrackCell.Y);
}

void TCustomVAZideRu::UpdateGroupPanelHotTitle(int x, int y) {
  const bool inPanel = FDataGrouping->GetGroupPanelVisible() && y >= 0 && y < OutBoundaryData()->GetTopIndent();
  const int hot = inPanel ? GroupPanelLevelAt(x, y) : -1;
  const int button = hot >= 0 && GroupPanelFilterButtonAt(hot, x, y) ? 0 : -1;
  const int oldHot = FDataGrouping->GetHotTitleIndex();
  if (hot == oldHot && button == FDataGrouping->GetHotButtonIndex()) return;
  FDataGrouping->SetHotTitle(hot, button);
  InvalidateGroupPanelTitle(oldHot);
  if (hot != oldHot) InvalidateGroupPanelTitle(hot);
}

void TCustomVAZideRu::InvalidateGroupPanelTitle(int levelIndex) {
  if (!HandleAllocated() || levelIndex < 0 || levelIndex >= FDataGrouping->ActiveGroupLevelsCount()) return;
  TRect r = FDataGrouping->ActiveGroupLevels(levelIndex)->GetGroupPanelRect();
  // The buttons are laid out unmirrored; right to left the panel is painted mirrored.
  if (UseRightToLeftAlignment()) r = TRect(GetClientWidth() - r.Right, r.Top, GetClientWidth() - r.Left, r.Bottom);
  InvalidateRect(&r, false);
}

bool TCustomVAZideRu::CanMouseTrackMode() const {
  switch (GetGridState()) {
    case gsRowSizing:
    case gsColSizing:
    case gsRowMoving:
    case gsColMoving: return false;
    default: break;
  }
  return FVAZideRuState != dgsColSizing && FVAZideRuState != dgsRowMoving &&
         FVAZideRuState != dgsGroupPanelTitleMoving;
}

void TCustomVAZideRu::UpdateRowPanelHotCell(int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  TRect cellRect = cell.X >= 0 && cell.Y >= 0 ? CellRect(cell.X, cell.Y) : TRect();
  if (cell.X >= FIndicatorOffset && cell.Y >= 0) {
    TColumnEh* column = HintColumnAt(cell, TPoint(x, y), cellRect);
    cell.X = column ? column->GetIndex() + FIndicatorOffset : -1;
  }
  if (cell.X >= 0 && !CanHotTackCell(cell.X, cell.Y)) cell = GridCoord(-1, -1);
  if (cell == FHotTrackCell) return;
  InvalidateHotCell(FHotTrackCell);
  FHotTrackCell = cell;
  FHotTrackInCellPos = cell.X >= 0 ? TPoint(x - cellRect.Left, y - cellRect.Top) : TPoint(-1, -1);
  InvalidateHotCell(cell);
}

void TCustomVAZideRu::InvalidateHotCell(TGridCoord cell) {
  if (cell.X < 0 || cell.Y < 0) return;
  if (!FRowPanel->GetActive() || cell.X < FIndicatorOffset) {
    InvalidateCell(cell.X, cell.Y);
    return;
  }
  const int index = cell.X - FIndicatorOffset;
  if (index >= FColumns->GetCount() || UseRightToLeftAlignment()) {
    // A mirrored panel places its cells from the right: the whole panel is repainted.
    InvalidateCell(FIndicatorOffset, cell.Y);
    return;
  }
  if (!HandleAllocated()) return;
  TRect r = ScrolledRowPanelCellRect(cell.Y, FColumns->GetColumn(index));
  // The cell's own lines go with it.
  r.Right += GetGridLineWidth();
  r.Bottom += GetGridLineWidth();
  InvalidateRect(&r, false);
}

void TCustomVAZideRu::UpdateHotCellParts(int x, int y, bool sameCell) {
  const TGridCoord hot = FHotTrackCell;
  const int dataCol = hot.X - FIndicatorOffset;
  bool inLeaf = false;
  int button = -1;
  if (hot.X >= FIndicatorOffset && hot.Y >= 0 && dataCol < FColumns->GetCount()) {
    TColumnEh* column = FColumns->GetColumn(dataCol);
    const TRect gridCell = CellRect(FRowPanel->GetActive() ? FIndicatorOffset : hot.X, hot.Y);
    inLeaf = HotTitleLeafPartAt(hot, column, gridCell, y);
    button = GetEditButtonIndexAt(hot.X, hot.Y, x - gridCell.Left, y - gridCell.Top, column);
  }
  // A new hot cell was repainted whole: only changes inside the same cell need a repaint here.
  const bool leafChanged = inLeaf != FHotTrackInTitleLeaf;
  const bool buttonChanged = button != FHotTrackEditButton;
  FHotTrackInTitleLeaf = inLeaf;
  FHotTrackEditButton = button;
  if (!sameCell || hot.X < FIndicatorOffset) return;
  const HCURSOR shown = ::GetCursor();
  const bool defaultCursor = shown != crHSplit && shown != crVSplit;
  if (leafChanged || (buttonChanged && defaultCursor)) InvalidateHotCell(hot);
}

bool TCustomVAZideRu::HotTitleLeafPartAt(TGridCoord hot, TColumnEh* column, const TRect& gridCell, int y) {
  if (FRowPanel->GetActive() || !IsUseMultiTitle() || !FHeadTree || hot.Y != GetTitleRows() - 1) return false;
  THeadTreeNode* leaf = GetColumnTitleNode(column->GetIndex());
  return leaf && y >= gridCell.Bottom - leaf->Height;
}

int TCustomVAZideRu::GetEditButtonIndexAt(int aCol, int aRow, int x, int y, TColumnEh* column) {
  if (!column || aCol < FIndicatorOffset || aRow < 0) return -1;
  const bool panel = FRowPanel->GetActive();
  const TRect gridCell = CellRect(panel ? FIndicatorOffset : aCol, aRow);
  const TPoint point(gridCell.Left + x, gridCell.Top + y);
  if (aRow < GetTopDataOffset()) {
    TRect buttonRect;
    const TGridCoord cell = GridCoord(panel ? FIndicatorOffset : aCol, aRow);
    return GetMouseHitCellState(cell, point, gridCell, column, buttonRect) == kMouseHitFilterButtonEh ? 0 : -1;
  }
  if (aRow >= GetRowCount()) return -1;
  TRect cellRect = gridCell;
  if (panel) {
    const TRowPanelCellEh& place = column->GetRowPanelCell();
    const int left = gridCell.Left - GetHorzScrollPos() + place.DataLeft;
    cellRect = TRect(left, gridCell.Top + place.CellTop, left + place.DataWidth,
                     gridCell.Top + place.CellTop + place.CellHeight);
  }
  return EditButtonIndexInCell(column, cellRect, point);
}

int TCustomVAZideRu::EditButtonIndexInCell(TColumnEh* column, const TRect& cellRect, TPoint point) {
  const int buttonsWidth = column->EditButtonsWidth();
  if (buttonsWidth <= 0) return -1;
  const int gap = GetFlat() ? 1 : 0;
  // The buttons stand at the cell's right end (its left end when mirrored), the main one first.
  int offset = UseRightToLeftAlignment() ? cellRect.Left + buttonsWidth - 1 - point.X
                                         : point.X - (cellRect.Right - buttonsWidth);
  if (offset < 0 || offset >= buttonsWidth || point.Y < cellRect.Top ||
      point.Y >= cellRect.Top + GetEditButtonHeight())
    return -1;
  TEditButtonsEh* buttons = column->GetEditButtons();
  int ownWidth = 0;
  for (int i = 0; i < buttons->GetCount(); i++) {
    TEditButtonEh* b = buttons->GetEditButton(i);
    if (b->GetVisible()) ownWidth += (b->GetWidth() < 1 ? GetEditButtonWidth() : b->GetWidth()) + gap;
  }
  const int mainWidth = buttonsWidth - ownWidth;
  if (offset < mainWidth) return 0;
  offset -= mainWidth;
  for (int i = 0; i < buttons->GetCount(); i++) {
    TEditButtonEh* b = buttons->GetEditButton(i);
    if (!b->GetVisible()) continue;
    const int width = (b->GetWidth() < 1 ? GetEditButtonWidth() : b->GetWidth()) + gap;
    if (offset < width) return i + 1;
    offset -= width;
  }
  return -1;
}
