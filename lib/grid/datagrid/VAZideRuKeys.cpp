// The data grid's keyboard: moving the current record and column, Tab with wrap to the next or
// prior record, appending at the end and cancelling an untouched append, Insert, Ctrl+Delete,
// Esc and F2. Records are added or deleted only where the grid's options and AllowedOperations
// allow it, so a grid over a one-record table keeps its one record unless told otherwise.
#include "grid/datagrid/VAZideRu.h"

#include <algorithm>

// ---- what the grid may do to the records ----

namespace {

bool DataSetModifiable(TDataSet* ds) { return ds && ds->GetActive() && ds->GetCanModify(); }

}  // namespace

bool TCustomVAZideRu::CanAppendByGrid() {
  return DataSetModifiable(GetDataSet()) && !FReadOnly && FOptions.Contains(dgEditing) &&
         FAllowedOperations.Contains(alopAppendEh);
}

bool TCustomVAZideRu::CanInsertByGrid() {
  return DataSetModifiable(GetDataSet()) && !FReadOnly && FOptions.Contains(dgEditing) &&
         (FAllowedOperations.Contains(alopInsertEh) || FAllowedOperations.Contains(alopAppendEh));
}

bool TCustomVAZideRu::CanDeleteByGrid() {
  TDataSet* ds = GetDataSet();
  return DataSetModifiable(ds) && !FReadOnly && !ds->IsEmpty() && FAllowedOperations.Contains(alopDeleteEh);
}

void TCustomVAZideRu::InsertByGrid() {
  if (!CanInsertByGrid()) return;
  CheckClearSelection();
  if (FAllowedOperations.Contains(alopInsertEh))
    DataInsert();
  else
    DataAppend();
}

void TCustomVAZideRu::DeleteByGrid() {
  if (!CanDeleteByGrid() || !DeletePrompt()) return;
  // The bookmark list holds the marked records themselves, taken before the first delete, so
  // deleting one never shifts the choice onto another record.
  if (FBookmarkList->Count() > 0)
    FBookmarkList->Delete();
  else
    GetDataSet()->Delete();
}

// ---- selection ----

void TCustomVAZideRu::ClearSelection() {
  if (FOptions.Contains(dgMultiSelect)) FBookmarkList->Clear();
  FRowSelectionInProgress = false;
  if (FSelection->GetSelectionType() == gstNon) return;
  FSelection->Clear();
  Invalidate();
  if (InplaceEditor()) InplaceEditor()->Invalidate();
}

void TCustomVAZideRu::CheckClearSelection() {
  if (FOptionsEh.Contains(dghClearSelection)) ClearSelection();
  FRowSelectionInProgress = false;
}

// ---- steps ----

void TCustomVAZideRu::NextRowStep(bool select) {
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  if (ds->GetState() == dsInsert && !ds->GetModified() && !FDataLink->GetModified()) {
    // An untouched new record: at the end it stays, elsewhere it goes away.
    if (ds->Eof()) return;
    ds->Cancel();
  } else if (select) {
    DoSelection(true, 1, !CanSelectType(gstRectangle), false);
  } else {
    DoSelection(false, 1, true, false);
  }
  if (ds->Eof() && CanAppendByGrid()) ds->Append();
}

void TCustomVAZideRu::PriorRowStep(bool select) {
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  if (ds->GetState() == dsInsert && !ds->GetModified() && ds->Eof() && !FDataLink->GetModified()) {
    ds->Cancel();
    return;
  }
  if (select)
    DoSelection(true, -1, !CanSelectType(gstRectangle), false);
  else
    DoSelection(false, -1, true, false);
}

void TCustomVAZideRu::TabStep(bool forward) {
  CheckClearSelection();
  StopInplaceSearch();
  // Tab carries editing on: the move writes what was typed and closes the editor, and the
  // editor opens again in the cell reached.
  const bool editing = GetEditorMode();
  TabToNextColumn(forward);
  if (editing && !GetEditorMode()) ShowEditor();
}

void TCustomVAZideRu::TabToNextColumn(bool forward) {
  // The tab order ends before the contra columns, which the current cell never takes.
  auto reachable = [this](TColumnEh* c) { return c && !IsContraDataColumn(c->GetIndex()); };
  TColumnEh* current = GetCurrentColumn();
  TColumnEh* next = current ? FColumns->GetNextTabColumn(current, forward) : nullptr;
  if (reachable(next) && next != current) {
    SetSelectedIndex(next->GetIndex());
    return;
  }
  if (forward) {
    NextRowStep(false);
    next = FColumns->GetFirstTabColumn();
  } else {
    PriorRowStep(false);
    next = FColumns->GetLastTabColumn();
    for (TColumnEh* before = next; before && !reachable(before); before = next) {
      next = FColumns->GetNextTabColumn(before, false);
      if (next == before) next = nullptr;
    }
  }
  if (reachable(next)) SetSelectedIndex(next->GetIndex());
}

void TCustomVAZideRu::MoveColumnBy(int direction) {
  TColumnEh* current = GetCurrentColumn();
  if (!current || direction == 0) return;
  StopInplaceSearch();
  int i = current->GetIndex();
  while (true) {
    i += direction > 0 ? 1 : -1;
    if (i < 0 || i >= FColumns->GetCount() || IsContraDataColumn(i)) return;
    if (FColumns->GetColumn(i)->GetVisible()) break;
  }
  SetSelectedIndex(i);
}

void TCustomVAZideRu::FirstLastRecordStep(bool first, bool select) {
  if (select)
    DoSelection(true, first ? -1 : 1, false, true);
  else if (first)
    GetDataSet()->First();
  else
    GetDataSet()->Last();
}

void TCustomVAZideRu::ScreenEdgeStep(bool toTop, bool select) {
  // To the first or last row on screen (in the memory-table view too, where the buffer is not
  // what the screen shows).
  const int pageRows = std::max(1, VisibleDataRowCount());
  int current = GetRow() - GetTopDataOffset();
  int first = GetTopRow() - GetTopDataOffset();
  int last = std::min(first + pageRows - 1, DataRowCount() - 1);
  if (!ViewScroll()) {
    current = FDataLink->GetActiveRecord();
    first = 0;
    last = FDataLink->GetBufferCount() - 1;
  }
  const int distance = (toTop ? first : last) - current;
  if (select)
    DoSelection(true, distance, false, false);
  else
    MoveBy(distance);
}

void TCustomVAZideRu::PageStep(bool down, bool select) {
  const int pageRows = std::max(1, VisibleDataRowCount());
  if (select) {
    DoSelection(true, down ? pageRows : -pageRows, !CanSelectType(gstRectangle), false);
    return;
  }
  CheckClearSelection();
  if (down && ViewScroll()) {
    // The in-memory dataset delivers the rows the page below the view still lacks at once,
    // not one by one as the move reaches them.
    const int below = GetRowCount() - GetTopRow() - pageRows;
    if (below < pageRows) FIntMemTable->FetchRecords(pageRows - std::max(0, below));
  }
  MoveBy(down ? pageRows : -pageRows);
}

void TCustomVAZideRu::HomeEndStep(bool home, bool select) {
  const bool singleColumn = FOptions.Contains(dgRowSelect) || FVisibleColumns->Count() == 1;
  if (singleColumn) {
    if (!select) CheckClearSelection();
    FirstLastRecordStep(home, select);
  } else if (FVisibleColumns->Count() > 0) {
    KeyMoveCol(home ? 0 : FColumns->GetCount() - 1, home ? 1 : -1, select);
  }
}

void TCustomVAZideRu::HorzStep(bool right, bool select) {
  if (select) {
    TColumnEh* current = GetCurrentColumn();
    const int step = right ? 1 : -1;
    if (current) KeyMoveCol(current->GetIndex() + step, step, true);
    return;
  }
  CheckClearSelection();
  if (IsRowPanelCellToCell())
    RowPanelHorzStep(right);
  else
    MoveColumnBy(right ? 1 : -1);
}

bool TCustomVAZideRu::IsRowPanelCellToCell() {
  return FRowPanel->GetActive() && FRowPanel->GetNavKeysNavigationType() == rpntCellToCellEh;
}

// ---- keys ----

namespace {

WORD MirroredHorzKey(WORD key) {
  if (key == VK_LEFT) return VK_RIGHT;
  if (key == VK_RIGHT) return VK_LEFT;
  return key;
}

}  // namespace

void TCustomVAZideRu::KeyDown(WORD& key, TShiftState shift) {
  FSelectionToggle = shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
  TCustomControl::KeyDown(key, shift);  // the grid's OnKeyDown sees the key first
  if (key == 0) return;
  if (FilterKeyDown(key, shift)) return;
  if (UseRightToLeftAlignment()) key = MirroredHorzKey(key);
  if (!FDataLink->GetActive() || !CanGridAcceptKey(key, shift)) return;
  if (FDataGrouping->IsGroupingWorks() && KeyDownInGroupDataNode(key, shift)) return;
  if (DropDownInTitleFilterByKey(key, shift)) return;
  if (InplaceSearchKeyDown(key, shift)) return;
  if (ClipboardKeyDown(key, shift)) {
    key = 0;
    return;
  }
  if (shift.Contains(ssCtrl)) {
    if (CtrlKeyDown(key, shift)) key = 0;
    return;
  }
  if ((key == VK_LEFT || key == VK_RIGHT) && FOptions.Contains(dgRowSelect)) {
    TCustomGridEh::KeyDown(key, shift);  // horizontal scrolling of the base grid
    return;
  }
  if (PlainKeyDown(key, shift)) key = 0;
}

bool TCustomVAZideRu::DropDownInTitleFilterByKey(WORD key, TShiftState shift) {
  if (ShortCut(key, shift) != VAZideRuShowInTitleFilterBox || !FSTFilter->GetVisible() ||
      FSTFilter->GetLocation() != stflInTitleFilterEh)
    return false;
  TColumnEh* column = GetCurrentColumn();
  if (!column || !column->GetSTFilter()->GetVisible()) return false;
  InTitleFilterListboxDropDown(column);
  return true;
}

bool TCustomVAZideRu::CtrlKeyDown(WORD key, TShiftState shift) {
  const bool shiftHeld = shift.Contains(ssShift);
  const bool multi = shiftHeld && FOptions.Contains(dgMultiSelect);
  switch (key) {
    case VK_HOME:
    case VK_END:
      if (!shiftHeld) CheckClearSelection();
      FirstLastRecordStep(key == VK_HOME, multi);
      return true;
    case VK_PRIOR:
    case VK_UP:
    case VK_NEXT:
    case VK_DOWN:
      if (!shiftHeld) CheckClearSelection();
      if (key == VK_DOWN && FRowDetailPanel->GetActive())
        FocusRowDetailPanel();
      else
        ScreenEdgeStep(key == VK_PRIOR || key == VK_UP, multi);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      if (FVisibleColumns->Count() > 0)
        KeyMoveCol(key == VK_LEFT ? 0 : FColumns->GetCount() - 1, key == VK_LEFT ? 1 : -1, false);
      return true;
    case VK_DELETE:
      // Over a selection with geaDeleteEh, ClipboardKeyDown has run the clipboard's delete.
      DeleteByGrid();
      return true;
    default: return false;
  }
}

bool TCustomVAZideRu::PlainKeyDown(WORD key, TShiftState shift) {
  const bool shiftHeld = shift.Contains(ssShift);
  const bool multi = shiftHeld && FOptions.Contains(dgMultiSelect);
  switch (key) {
    case VK_TAB:
      if (shift.Contains(ssAlt)) return false;
      TabStep(!shiftHeld);
      return true;
    case VK_RETURN:
      if (!FOptionsEh.Contains(dghEnterAsTab)) return false;
      TabStep(!shiftHeld);
      return true;
    case VK_ESCAPE: CancelByEscape(); return true;
    case VK_UP:
      if (IsRowPanelCellToCell())
        RowPanelVertStep(false, multi);
      else
        PriorRowStep(multi);
      return true;
    case VK_DOWN:
      if (FRowDetailPanel->GetActive() && FRowDetailPanel->GetVisible())
        FocusRowDetailPanel();
      else if (IsRowPanelCellToCell())
        RowPanelVertStep(true, multi);
      else
        NextRowStep(multi);
      return true;
    case VK_PRIOR:
    case VK_NEXT: PageStep(key == VK_NEXT, multi); return true;
    case VK_HOME:
    case VK_END: HomeEndStep(key == VK_HOME, multi); return true;
    case VK_LEFT:
    case VK_RIGHT: HorzStep(key == VK_RIGHT, multi); return true;
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT: return ToggleNodeOrDetailPanel(key);
    case VK_INSERT:
      if (shiftHeld) return false;  // Shift+Insert is the paste action
      InsertByGrid();
      return true;
    case VK_F2: SetEditorMode(true); return true;
    case VK_DELETE: return ClearCellByDelete();
    default: return false;
  }
}

void TCustomVAZideRu::CancelByEscape() {
  FDataLink->Reset();
  ClearSelection();
  if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
  if (GetGridState() == gsRowSizing || GetGridState() == gsColSizing || GetGridState() == gsColMoving ||
      FVAZideRuState == dgsColSizing || FVAZideRuState == dgsRowMoving || FVAZideRuState == dgsGroupPanelTitleMoving)
    Perform(WM_CANCELMODE, 0, 0);
}

bool TCustomVAZideRu::ToggleNodeOrDetailPanel(WORD key) {
  // In an in-memory tree these keys open and close its nodes (the tree view's keys);
  // otherwise they open and close the row detail panel.
  if (IsTreeView()) {
    KeyDownInTreeNode(key);
    return true;
  }
  if (!FRowDetailPanel->GetActive()) return false;
  if (key == VK_ADD || (key == VK_MULTIPLY && !FRowDetailPanel->GetVisible())) {
    if (RowHaveDetailPanel()) FRowDetailPanel->SetVisible(true);
  } else {
    FRowDetailPanel->SetVisible(false);
  }
  return true;
}

bool TCustomVAZideRu::ClearCellByDelete() {
  TColumnEh* column = GetCurrentColumn();
  if (FOptions.Contains(dgRowSelect) || !column) return false;
  if (column->GetColumnType() != ctKeyImageList && column->GetColumnType() != ctCheckboxes) return false;
  TField* field = column->GetField();
  if (field && !field->GetRequired() && column->CanModify(true)) column->UpdateDataValues(String(), Null(), false);
  return true;
}

void TCustomVAZideRu::KeyPress(Char& key) {
  if (FOptionsEh.Contains(dghEnterAsTab) && key == QChar(13)) key = QChar(9);
  if (key == QChar(13) && !FOptions.Contains(dgAlwaysShowEditor)) FDataLink->UpdateRecord();
  TCustomGridEh::KeyPress(key);
  InplaceSearchKeyPress(key);
}
