// The grouped view of the data grid: every row of the grid is a node of the grouping's flat
// list (a group row or a record row), group rows are painted across the row with their
// expand box and text, record rows are indented by one box per group level, the keys and the
// mouse open and close groups, and the current row and the dataset's current record follow
// each other.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// One box per group level; the expand button of a group row takes one too.
constexpr int kGroupBoxWidth = 18;

// The first record below a node (the node itself for a record); none for an empty group.
TGroupDataTreeNodeEh* FirstRecordOf(TGroupDataTreeNodeEh* node) {
  while (node && node->IsGroup()) node = node->Count() > 0 ? node->GetDataItem(0) : nullptr;
  return node;
}

}  // namespace

// ---- following the table ----

void TCustomVAZideRu::GroupedViewDataEvent(int rowNum, TMTViewEventTypeEh event) {
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  switch (event) {
    case mtRowInsertedEh: tree->RecordInserted(rowNum); break;
    case mtRowChangedEh: tree->RecordChanged(rowNum); break;
    case mtRowDeletedEh: tree->RecordDeleted(rowNum); break;
    case mtRowMovedEh:
    case mtViewDataChangedEh: tree->RebuildDataTreeEx(FIntMemTable); break;
  }
}

void TCustomVAZideRu::DataGroupsVisibleChanged() {
  if (!FDataGrouping->IsGroupingWorks()) {
    UpdateAllGridDataRowHeights();
    Invalidate();
    return;
  }
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  if (tree->IndexOfVisibleNode(FCurGroupDataNode) < 0) FCurGroupDataNode = nullptr;
  const int offset = GetTopDataOffset();
  SetGroupIndentWidth(FDataGrouping->ActiveGroupLevelsCount() * kGroupBoxWidth);
  SetRowCount(offset + std::max(1, tree->GetVisibleCount()));
  UpdateAllGridDataRowHeights();
  if (HandleAllocated() && !FInDatasetPosSync) {
    const int cur = GroupedCurrentDataRow();
    if (cur >= 0 && cur + offset != GetRow() && cur + offset < GetRowCount())
      MoveColRow(GetCol(), cur + offset, true, false);
  }
  Invalidate();
}

int TCustomVAZideRu::GroupedRecordViewNo(int dataRow) const {
  TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(dataRow);
  if (!node) return dataRow;
  TGroupDataTreeNodeEh* record = FirstRecordOf(node);
  return record ? record->RecordViewNo : 0;
}

int TCustomVAZideRu::GroupedCurrentDataRow() {
  const int cur = FIntMemTable ? FIntMemTable->GetInstantReadCurRowNum() : -1;
  if (!FDataGrouping->IsGroupingWorks()) return cur;
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  // A current group row stays current while the dataset sits on the record it chose.
  const int curIndex = tree->IndexOfVisibleNode(FCurGroupDataNode);
  if (curIndex >= 0) {
    TGroupDataTreeNodeEh* record = FirstRecordOf(FCurGroupDataNode);
    if (record && record->RecordViewNo == cur) return curIndex;
  }
  TGroupDataTreeNodeEh* node = tree->GetNodeByRecordViewNo(cur);
  while (node && tree->IndexOfVisibleNode(node) < 0) node = node->GetParentNode();
  FCurGroupDataNode = node;
  return node ? tree->IndexOfVisibleNode(node) : -1;
}

int TCustomVAZideRu::GroupIndentForLayout() {
  if (!FDataGrouping->IsGroupingWorks()) return 0;
  return FDataGrouping->ActiveGroupLevelsCount() * kGroupBoxWidth;
}

void TCustomVAZideRu::CheckGroupRowBorder(int aCol, int aRow, TGridCellBorderTypeEh borderType, bool& isDraw) {
  const int dataRow = aRow - GetTopDataOffset();
  if (aCol < FIndicatorOffset || dataRow < 0 || !FDataLink->GetActive()) return;
  TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(dataRow);
  if (!node) return;
  if (node->IsGroup()) {
    // A group row is one band across the columns: only its far end has a line; its bottom
    // line is its own.
    if (borderType == cbtBottomEh || borderType == cbtLeftEh)
      isDraw = false;
    else if (borderType == cbtRightEh && aCol != FLastVisibleRawColumn)
      isDraw = false;
    return;
  }
  // Under the group indent of a record row the indent's boxes draw their own closing lines.
  const int dataCol = RawToDataColumn(aCol);
  if (borderType == cbtBottomEh && FVisibleColumns->Count() > 0 && dataCol >= 0 &&
      dataCol < FColumns->GetCount() && FColumns->GetColumn(dataCol) == FVisibleColumns->GetColumn(0))
    isDraw = false;
}

// ---- the current row ----

TGroupDataTreeNodeEh* TCustomVAZideRu::GetCurGroupDataNode() const {
  if (!FDataGrouping->IsGroupingWorks()) return nullptr;
  return FDataGrouping->GetGroupDataTree()->IndexOfVisibleNode(FCurGroupDataNode) >= 0 ? FCurGroupDataNode : nullptr;
}

void TCustomVAZideRu::SetCurGroupDataNode(TGroupDataTreeNodeEh* node, bool force) {
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  if (!node || tree->IndexOfVisibleNode(node) < 0) return;
  FCurGroupDataNode = node;
  {
    tree->BeginUpdate();
    auto end = Finally([&] { tree->EndUpdate(); });
    for (TGroupDataTreeNodeEh* p = node->GetParentNode(); p; p = p->GetParentNode()) p->SetExpanded(true);
  }
  const int row = tree->IndexOfVisibleNode(node) + GetTopDataOffset();
  const int oldTop = GetTopRow();
  if (row != GetRow() && row < GetRowCount()) {
    InvalidateRow(GetRow());
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    const bool show = !FRowPanel->GetActive() || node->IsGroup() || !force;
    MoveColRow(GetCol(), row, true, show);
    if (FRowPanel->GetActive()) {
      // The panel's row and the current cell inside it come into view.
      ClampInView(GridCoord(GetCol(), row), false, true);
      ClampInViewRowPanelCell(GetSelectedIndex());
    }
    InvalidateEditor();
    InvalidateRow(GetRow());
  }
  UpdateDatasetPosFromRowPos();
  // The editor still shows another record's text (the row stayed, the record under it did not);
  // text the user typed into it is kept.
  TField* f = GetSelectedField();
  if (f && GetEditorMode() && !FDataLink->GetModified() && InplaceEditor() && InplaceEditor()->GetText() != f->GetText())
    InvalidateEditor();
  // The top row shows the values the rows below hide as duplicates: a new top row shows them,
  // the old one hides them again.
  if (GetTopRow() != oldTop && HaveHideDuplicates()) {
    InvalidateRow(oldTop);
    InvalidateRow(GetTopRow());
  }
}

void TCustomVAZideRu::CheckSetCurGroupDataNode(TGroupDataTreeNodeEh* node, bool force) {
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  while (node && node->GetParentNode() && tree->IndexOfVisibleNode(node) < 0) node = node->GetParentNode();
  SetCurGroupDataNode(node, force);
}

void TCustomVAZideRu::DataGroupsGotoRecordViewNo(int recViewNo, bool force) {
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  TGroupDataTreeNodeEh* node = tree->GetNodeByRecordViewNo(recViewNo);
  if (!node) return;
  if (force)
    SetCurGroupDataNode(node, true);
  else
    CheckSetCurGroupDataNode(node, false);
}

void TCustomVAZideRu::UpdateDatasetPosFromRowPos() {
  if (!FDataLink->GetActive() || FInDatasetPosSync || !FDataGrouping->IsGroupingWorks()) return;
  FInDatasetPosSync = true;
  auto clear = Finally([&] { FInDatasetPosSync = false; });
  TGroupDataTreeNodeEh* record = FirstRecordOf(GetCurGroupDataNode());
  if (!record) return;
  TDataSet* ds = GetDataSet();
  const int recNo = ds->GetRecNo();
  if (recNo <= 0)
    ds->SetRecNo(record->RecordViewNo + 1);
  else if (record->RecordViewNo + 1 != recNo)
    ds->MoveBy(record->RecordViewNo + 1 - recNo);
  UpdateDatasetPosFromGroupNode(GetCurGroupDataNode());
}

int TCustomVAZideRu::DataGroupsMoveBy(int distance) {
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  FDataLink->UpdateRecord();
  TDataSet* ds = GetDataSet();
  if (distance != 0 && ds &&
      (ds->GetState() == dsEdit || ds->GetState() == dsInsert || ds->GetState() == dsSetKey)) {
    if (ds->GetModified())
      ds->Post();
    else
      ds->Cancel();
  }
  // Posting or cancelling may have moved rows: the current row is looked up only now.
  const int index = std::max(0, GroupedCurrentDataRow());
  const int count = tree->GetVisibleCount();
  if (count == 0) return 0;
  const int target = std::clamp(index + distance, 0, count - 1);
  SetCurGroupDataNode(tree->GetFlatVisibleItem(target), true);
  UpdateDatasetPosFromRowPos();
  return target - index;
}

void TCustomVAZideRu::DataInsert() {
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  if (FDataGrouping->IsGroupingWorks() && FIntMemTable) {
    // The new record joins the groups of the record it is inserted at.
    const int row = GroupedRecordViewNo(GetRow() - GetTopDataOffset());
    if (row >= 0 && row < FIntMemTable->InstantReadRowCount())
      FDataGrouping->SetInsertingKeyValue(FDataGrouping->GetGroupDataTree()->GetKeyValueForViewRecNo(row));
  }
  ds->Insert();
}

void TCustomVAZideRu::DataAppend() {
  if (TDataSet* ds = GetDataSet()) ds->Append();
}

// ---- keys on a group row ----

bool TCustomVAZideRu::KeyDownInGroupDataNode(WORD& key, TShiftState shift) {
  TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(GetRow() - GetTopDataOffset());
  if (!node || !node->IsGroup()) return false;
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  const bool ctrl = shift.Contains(ssCtrl);
  const bool otherShift = shift.Contains(ssShift) || shift.Contains(ssAlt);
  auto take = [&] {
    key = 0;
    return true;
  };
  if (ctrl && !otherShift) {
    switch (key) {
      case VK_MULTIPLY:
        if (node->Expanded())
          tree->CollapseLevel(node->Level());
        else
          tree->ExpandLevel(node->Level());
        CheckSetCurGroupDataNode(node, true);
        return take();
      case VK_ADD:
        tree->ExpandLevel(node->Level());
        return take();
      case VK_SUBTRACT:
        tree->CollapseLevel(node->Level());
        CheckSetCurGroupDataNode(node, true);
        return take();
      default: return take();  // other Ctrl combinations do nothing on a group row
    }
  }
  if (!shift.Empty()) return take();
  switch (key) {
    case VK_ESCAPE:
      FDataLink->Reset();
      ClearSelection();
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      if (GetGridState() == gsRowSizing || GetGridState() == gsColSizing || GetGridState() == gsColMoving ||
          FVAZideRuState == dgsColSizing || FVAZideRuState == dgsRowMoving ||
          FVAZideRuState == dgsGroupPanelTitleMoving)
        Perform(WM_CANCELMODE, 0, 0);
      return take();
    case VK_PRIOR: DataGroupsMoveBy(-std::max(1, GetVisibleRowCount())); return take();
    case VK_NEXT: DataGroupsMoveBy(std::max(1, GetVisibleRowCount())); return take();
    case VK_UP: DataGroupsMoveBy(-1); return take();
    case VK_DOWN: DataGroupsMoveBy(1); return take();
    case VK_LEFT:
      if (node->Expanded())
        node->SetExpanded(false);
      else
        SafeSmoothScrollData(-GetHorzScrollStep(), 0);
      return take();
    case VK_RIGHT:
      if (!node->Expanded())
        node->SetExpanded(true);
      else
        SafeSmoothScrollData(GetHorzScrollStep(), 0);
      return take();
    case VK_MULTIPLY: node->SetExpanded(!node->Expanded()); return take();
    case VK_ADD: node->SetExpanded(true); return take();
    case VK_SUBTRACT: node->SetExpanded(false); return take();
    // A group row has no record: Insert, Home, End, Tab, F2 and the rest have nothing to act on.
    default: return take();
  }
}

// ---- the mouse on a group row ----

bool TCustomVAZideRu::MouseDownInGroupDataCell(TMouseButton button, TShiftState shift, int x, int y) {
  const TGridCoord cell = MouseCoord(x, y);
  TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(cell.Y - GetTopDataOffset());
  if (!node || !node->IsGroup() || cell.X < FIndicatorOffset) return false;
  if (button != mbLeft) return true;
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  const TRect rowRect = CalcRectForGroupCell(cell.Y);
  const int signLeft = rowRect.Left + (node->Level() - 1) * kGroupBoxWidth;
  // The row is laid out unmirrored: a right-to-left press is mirrored onto it.
  const int inRow = UseRightToLeftAlignment() ? GetClientWidth() - 1 - x : x;
  if (inRow >= signLeft && inRow < signLeft + kGroupBoxWidth) {
    if (shift.Contains(ssCtrl)) {
      if (node->Expanded())
        tree->CollapseLevel(node->Level());
      else
        tree->ExpandLevel(node->Level());
    } else {
      node->SetExpanded(!node->Expanded());
    }
    // The current row may have gone into a collapsed group: its group becomes current.
    if (TGroupDataTreeNodeEh* current = FCurGroupDataNode) CheckSetCurGroupDataNode(current, false);
    return true;
  }
  SetCurGroupDataNode(node, true);
  return true;
}

namespace {

// Left edge of the scrollable columns: after the indicator and the frozen columns.
int FixedPartWidth(TCustomVAZideRu* grid) {
  int left = 0;
  for (int c = 0; c < grid->GetFixedCols(); c++) left += grid->GetColWidths(c) + grid->GetGridLineWidth();
  return left;
}

}  // namespace

TRect TCustomVAZideRu::CalcRectForGroupCell(int aRow) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  const int firstCol = std::max(FIndicatorOffset, GetFixedCols());
  const int leftCol = std::max(firstCol, GetLeftCol());
  TRect r = CellRect(leftCol, aRow);
  // Outside painting a right-to-left grid answers mirrored cells; the row is kept unmirrored,
  // as the painters (on their mirrored canvas) and the draw information see it.
  if (UseRightToLeftAlignment() && !FPaintCanvas) {
    const int client = GetClientWidth();
    r = TRect(client - r.Right, r.Top, client - r.Left, r.Bottom);
  }
  // The row starts at the first scrollable column as if it had not been scrolled.
  for (int c = firstCol; c < leftCol; c++) r.Left -= GetColWidths(c) + GetGridLineWidth();
  r.Right = info.Horz.GridBoundary;
  return r;
}

// ---- painting ----

bool TCustomVAZideRu::HighlightGroupDataCellColor(int, int dataRow, const String&, TGridDrawState state,
                                                  TColor& aColor, TFont* aFont) {
  const bool current = dataRow == GetRow() - GetTopDataOffset();
  const bool focusedGrid = FocusedForPaint() && FOptionsEh.Contains(dghHighlightFocus);
  const bool highlight = (current || state.Contains(gdSelected)) &&
                         (FOptions.Contains(dgAlwaysShowSelection) || current || focusedGrid) && FUpdateLock == 0;
  if (!highlight) return false;
  if (IsSelectionActive()) {
    aColor = clHighlight;
    aFont->SetColor(clHighlightText);
  } else if (current && (focusedGrid || FOptions.Contains(dgAlwaysShowSelection))) {
    aColor = clBtnShadow;
    aFont->SetColor(clHighlightText);
  } else {
    aColor = clBtnFace;
  }
  return true;
}

void TCustomVAZideRu::DrawGroupDataArea(int, int dataRow, bool, const TRect& aRect, TGridDrawState, int level) {
  TCanvas* c = CellCanvas();
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  const TColor bright = GridLineColors()->GetBrightColor();
  const TRect indent(aRect.Left, aRect.Top, aRect.Left + FGroupIndentWidth, aRect.Bottom);
  c->FillRectColor(indent, GetColor());
  c->FillRectColor(TRect(indent.Right - 1, aRect.Bottom - 1, aRect.Right, aRect.Bottom), bright);
  const int nextLevel =
      dataRow + 1 < tree->GetVisibleCount() ? tree->GetFlatVisibleItem(dataRow + 1)->Level() : 0;
  // Boxes of the enclosing groups, innermost at the right: each in its level's colour.
  for (int k = 0; k < level - 1; k++) {
    const int right = aRect.Left + (level - 1 - k) * kGroupBoxWidth;
    const TRect box(right - kGroupBoxWidth, aRect.Top, right, aRect.Bottom);
    const int activeIndex = level - k - 2;
    if (activeIndex >= 0 && activeIndex < FDataGrouping->ActiveGroupLevelsCount())
      c->FillRectColor(box, FDataGrouping->ActiveGroupLevels(activeIndex)->GetColor());
    c->FillRectColor(TRect(box.Right - 1, box.Top, box.Right, box.Bottom), bright);
    // The group of this box ends with this row.
    if (k + nextLevel < level) c->FillRectColor(TRect(box.Left, box.Bottom - 1, box.Right, box.Bottom), bright);
  }
}

void TCustomVAZideRu::DrawGroupDataCell(int, int aRow, int areaCol, int areaRow, TCellAreaTypeEh,
                                        const TRect& aRect, TGridDrawState aState) {
  TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(areaRow);
  if (!node) return;
  // The base grid fills every cell before its painter runs, so each cell of a group row paints
  // its own slice of the whole row; the list only tells which group rows this pass has shown.
  if (std::find(FPaintedGroupNodes.begin(), FPaintedGroupNodes.end(), node) == FPaintedGroupNodes.end())
    FPaintedGroupNodes.push_back(node);
  TCanvas* c = CellCanvas();
  TGridDataGroupLevelEh* level = node->DataGroupLevel;
  const String text = level ? level->GetGroupRowText(node) : node->KeyValueAsText;
  TGridDrawState state = aState;
  TCustomForm* form = GetParentForm(this);
  if (form && form->GetActiveControl() == this && aRow == GetRow()) state.Include(gdFocused);

  TRect row = CalcRectForGroupCell(aRow);
  row.Top = aRect.Top;
  row.Bottom = aRect.Bottom;
  // Scrolled to the left, the row's start slides under the fixed columns: it is cut there.
  const int boundary = FixedPartWidth(this);
  TRegion savedClip;
  const bool hadClip = c->GetClipRgn(savedClip) == 1;
  // The cell already holds the grid lines the group row does not draw (CheckGroupRowBorder).
  c->IntersectClipRect(TRect(std::max(boundary, aRect.Left), row.Top, aRect.Right, row.Bottom));
  auto restoreClip = Finally([&] { c->SelectClipRgn(hadClip ? &savedClip : nullptr); });
  const TColor bright = GridLineColors()->GetBrightColor();
  const int levelNo = node->Level();
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  const int nextLevel = areaRow + 1 < tree->GetVisibleCount() ? tree->GetFlatVisibleItem(areaRow + 1)->Level() : 0;
  for (int k = 0; k < levelNo - 1; k++) {
    const int right = row.Left + (levelNo - 1 - k) * kGroupBoxWidth;
    const TRect box(right - kGroupBoxWidth, row.Top, right, row.Bottom);
    const int activeIndex = levelNo - k - 2;
    if (activeIndex >= 0 && activeIndex < FDataGrouping->ActiveGroupLevelsCount())
      c->FillRectColor(box, FDataGrouping->ActiveGroupLevels(activeIndex)->GetColor());
    c->FillRectColor(TRect(box.Right - 1, box.Top, box.Right, box.Bottom), bright);
    if (k + nextLevel < levelNo) c->FillRectColor(TRect(box.Left, box.Bottom - 1, box.Right, box.Bottom), bright);
  }

  const TColor levelColor = level ? level->GetColor() : GetColor();
  TColor background = levelColor;
  if (level) c->GetFont()->Assign(level->GetFont());
  HighlightGroupDataCellColor(areaCol, areaRow, text, state, background, c->GetFont());

  const int boxLeft = row.Left + (levelNo - 1) * kGroupBoxWidth;
  const TRect box(boxLeft, row.Top, boxLeft + kGroupBoxWidth, row.Bottom - 1);
  c->FillRectColor(box, background);
  DrawTreeElement(c, box, node->Expanded() ? tehMinus : tehPlus, false, 1, 1, false);
  c->FillRectColor(TRect(box.Left, box.Bottom, box.Right, row.Bottom), node->Expanded() ? levelColor : bright);

  TRect textRect(box.Right, row.Top, row.Right, row.Bottom - 1);
  c->GetBrush()->SetColor(background);
  WriteCellText(nullptr, c, textRect, true, 2, GetFlat() ? 1 : 2, text, taLeftJustify, tlTop, false, false, 0, 0);
  c->FillRectColor(TRect(row.Left + (levelNo - 1) * kGroupBoxWidth, row.Bottom - 1, row.Right, row.Bottom), bright);
  if (state.Contains(gdFocused) && FocusedForPaint() && !FOptions.Contains(dgRowSelect))
    c->DrawFocusRect(TRect(box.Left, row.Top, row.Right, row.Bottom - 1));
}
