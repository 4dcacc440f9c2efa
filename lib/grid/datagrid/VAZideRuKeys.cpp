// The data grid's keyboard: moving the current record and column, Tab with wrap to the next or
// prior record, appending at the end and cancelling an untouched append, Insert, Ctrl+Delete,
// Esc and F2. Records are added or deleted only where the grid's options and AllowedOperations
// allow it, so a grid over a one-record table keeps its one record unless told otherwise.
#include <algorithm>

#include "grid/datagrid/VAZideRu.h"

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
  TColumnEh* current = GetCurrentColumn();
  TColumnEh* next = current ? FColumns->GetNextTabColumn(current, forward) : nullptr;
  if (next && next != current) {
    SetSelectedIndex(next->GetIndex());
    return;
  }
  if (forward) {
    NextRowStep(false);
    next = FColumns->GetFirstTabColumn();
  } else {
    PriorRowStep(false);
    next = FColumns->GetLastTabColumn();
  }
  if (next) SetSelectedIndex(next->GetIndex());
}

void TCustomVAZideRu::MoveColumnBy(int direction) {
  TColumnEh* current = GetCurrentColumn();
  if (!current || direction == 0) return;
  StopInplaceSearch();
  int i = current->GetIndex();
  while (true) {
    i += direction > 0 ? 1 : -1;
    if (i < 0 || i >= FColumns->GetCount()) return;
    if (FColumns->GetColumn(i)->GetVisible()) break;
  }
  SetSelectedIndex(i);
}

// ---- keys ----

void TCustomVAZideRu::KeyDown(WORD& key, TShiftState shift) {
  FSelectionToggle = shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
  TCustomControl::KeyDown(key, shift);  // the grid's OnKeyDown sees the key first
  if (key == 0) return;
  if (FilterKeyDown(key, shift)) return;
  if (UseRightToLeftAlignment()) {
    if (key == VK_LEFT)
      key = VK_RIGHT;
    else if (key == VK_RIGHT)
      key = VK_LEFT;
  }
  if (!FDataLink->GetActive() || !CanGridAcceptKey(key, shift)) return;
  if (FDataGrouping->IsGroupingWorks() && KeyDownInGroupDataNode(key, shift)) return;
  if (ShortCut(key, shift) == VAZideRuShowInTitleFilterBox && FSTFilter->GetVisible() &&
      FSTFilter->GetLocation() == stflInTitleFilterEh && GetCurrentColumn() &&
      GetCurrentColumn()->GetSTFilter()->GetVisible()) {
    InTitleFilterListboxDropDown(GetCurrentColumn());
    return;
  }
  if (InplaceSearchKeyDown(key, shift)) return;
  TDataSet* ds = GetDataSet();
  const bool ctrl = shift.Contains(ssCtrl);
  const bool shiftHeld = shift.Contains(ssShift);
  const bool alt = shift.Contains(ssAlt);
  const bool rowSelect = FOptions.Contains(dgRowSelect);
  const bool singleColumn = rowSelect || FVisibleColumns->Count() == 1;
  const int pageRows = std::max(1, GetVisibleRowCount());
  const bool multi = shiftHeld && FOptions.Contains(dgMultiSelect);
  const bool cellToCell = FRowPanel->GetActive() && FRowPanel->GetNavKeysNavigationType() == rpntCellToCellEh;

  if (ClipboardKeyDown(key, shift)) {
    key = 0;
    return;
  }
  if (ctrl) {
    switch (key) {
      case VK_HOME:
      case VK_END:
        if (!shiftHeld) CheckClearSelection();
        if (multi)
          DoSelection(true, key == VK_HOME ? -1 : 1, false, true);
        else if (key == VK_HOME)
          ds->First();
        else
          ds->Last();
        key = 0;
        return;
      case VK_PRIOR:
      case VK_UP:
      case VK_NEXT:
      case VK_DOWN: {
        if (!shiftHeld) CheckClearSelection();
        if (key == VK_DOWN && FRowDetailPanel->GetActive()) {
          FocusRowDetailPanel();
          key = 0;
          return;
        }
        // To the first or last row on screen (in the memory-table view too, where the buffer is
        // not what the screen shows).
        const bool toTop = key == VK_PRIOR || key == VK_UP;
        int current = GetRow() - GetTopDataOffset();
        int first = GetTopRow() - GetTopDataOffset();
        int last = std::min(first + pageRows - 1, DataRowCount() - 1);
        if (!ViewScroll()) {
          current = FDataLink->GetActiveRecord();
          first = 0;
          last = FDataLink->GetBufferCount() - 1;
        }
        const int distance = (toTop ? first : last) - current;
        if (multi)
          DoSelection(true, distance, false, false);
        else
          MoveBy(distance);
        key = 0;
        return;
      }
      case VK_LEFT:
      case VK_RIGHT:
        if (FVisibleColumns->Count() > 0)
          KeyMoveCol(key == VK_LEFT ? 0 : FColumns->GetCount() - 1, key == VK_LEFT ? 1 : -1, false);
        key = 0;
        return;
      case VK_DELETE:
        // Over a selection with geaDeleteEh, ClipboardKeyDown has run the clipboard's delete.
        DeleteByGrid();
        key = 0;
        return;
      default: return;
    }
  }

  switch (key) {
    case VK_TAB:
      if (alt) return;
      TabStep(!shiftHeld);
      key = 0;
      return;
    case VK_RETURN:
      if (!FOptionsEh.Contains(dghEnterAsTab)) return;
      TabStep(!shiftHeld);
      key = 0;
      return;
    case VK_ESCAPE:
      FDataLink->Reset();
      ClearSelection();
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      if (GetGridState() == gsRowSizing || GetGridState() == gsColSizing || GetGridState() == gsColMoving ||
          FVAZideRuState == dgsColSizing || FVAZideRuState == dgsRowMoving ||
          FVAZideRuState == dgsGroupPanelTitleMoving)
        Perform(WM_CANCELMODE, 0, 0);
      key = 0;
      return;
    case VK_UP:
      if (cellToCell)
        RowPanelVertStep(false, multi);
      else
        PriorRowStep(multi);
      key = 0;
      return;
    case VK_DOWN:
      if (FRowDetailPanel->GetActive() && FRowDetailPanel->GetVisible())
        FocusRowDetailPanel();
      else if (cellToCell)
        RowPanelVertStep(true, multi);
      else
        NextRowStep(multi);
      key = 0;
      return;
    case VK_PRIOR:
    case VK_NEXT:
      if (multi) {
        DoSelection(true, key == VK_PRIOR ? -pageRows : pageRows, !CanSelectType(gstRectangle), false);
      } else {
        CheckClearSelection();
        if (key == VK_NEXT && ViewScroll()) {
          // The in-memory dataset delivers the rows the page below the view still lacks at once,
          // not one by one as the move reaches them.
          const int below = GetRowCount() - GetTopRow() - pageRows;
          if (below < pageRows) FIntMemTable->FetchRecords(pageRows - std::max(0, below));
        }
        MoveBy(key == VK_PRIOR ? -pageRows : pageRows);
      }
      key = 0;
      return;
    case VK_HOME:
    case VK_END:
      if (singleColumn) {
        if (multi) {
          DoSelection(true, key == VK_HOME ? -1 : 1, false, true);
        } else {
          CheckClearSelection();
          if (key == VK_HOME)
            ds->First();
          else
            ds->Last();
        }
      } else if (FVisibleColumns->Count() > 0) {
        KeyMoveCol(key == VK_HOME ? 0 : FColumns->GetCount() - 1, key == VK_HOME ? 1 : -1, multi);
      }
      key = 0;
      return;
    case VK_LEFT:
    case VK_RIGHT:
      if (rowSelect) break;  // horizontal scrolling of the base grid
      if (multi) {
        TColumnEh* current = GetCurrentColumn();
        const int step = key == VK_LEFT ? -1 : 1;
        if (current) KeyMoveCol(current->GetIndex() + step, step, true);
      } else {
        CheckClearSelection();
        if (cellToCell)
          RowPanelHorzStep(key == VK_RIGHT);
        else
          MoveColumnBy(key == VK_LEFT ? -1 : 1);
      }
      key = 0;
      return;
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
      // In an in-memory tree these keys open and close its nodes (the tree view's keys);
      // otherwise they open and close the row detail panel.
      if (IsTreeView()) {
        KeyDownInTreeNode(key);
        key = 0;
        return;
      }
      if (!FRowDetailPanel->GetActive()) return;
      if (key == VK_ADD || (key == VK_MULTIPLY && !FRowDetailPanel->GetVisible())) {
        if (RowHaveDetailPanel()) FRowDetailPanel->SetVisible(true);
      } else {
        FRowDetailPanel->SetVisible(false);
      }
      key = 0;
      return;
    case VK_INSERT:
      if (shiftHeld) return;  // Shift+Insert is the paste action
      InsertByGrid();
      key = 0;
      return;
    case VK_F2:
      SetEditorMode(true);
      key = 0;
      return;
    case VK_DELETE: {
      TColumnEh* column = GetCurrentColumn();
      if (rowSelect || !column) return;
      if (column->GetColumnType() != ctKeyImageList && column->GetColumnType() != ctCheckboxes) return;
      TField* field = column->GetField();
      if (field && !field->GetRequired() && column->CanModify(true)) column->UpdateDataValues(String(), Null(), false);
      key = 0;
      return;
    }
    default: return;
  }
  TCustomGridEh::KeyDown(key, shift);
}

void TCustomVAZideRu::KeyPress(Char& key) {
  if (FOptionsEh.Contains(dghEnterAsTab) && key == QChar(13)) key = QChar(9);
  if (key == QChar(13) && !FOptions.Contains(dgAlwaysShowEditor)) FDataLink->UpdateRecord();
  TCustomGridEh::KeyPress(key);
  InplaceSearchKeyPress(key);
}
