// The memory-table view of the data grid: over an in-memory table every record of the table's
// current view is a grid row, any row is read directly without moving the current record
// ("instant read"), the grid scrolls by itself, and the table tells the grid which rows were
// inserted, changed, deleted or moved. Outside the view the same row reading goes through the
// data link's buffer window.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"

#include <algorithm>
#include <utility>

// ---- the interface reference ----

void TCustomVAZideRu::CheckIMemTable() {
  // The grid follows a table only while the switch is on, the data link is active and its dataset,
  // not being destroyed, offers the memory-table interface; in every other case the reference
  // becomes null and the old table is left.
  IMemTableEh* old = FIntMemTable;
  IMemTableEh* newTable = nullptr;
  TComponent* newComponent = nullptr;
  if (FMemTableSwitch && FDataLink && FDataLink->GetActive()) {
    TDataSet* ds = GetDataSet();
    if (ds && !ds->InState(csDestroying)) {
      newTable = dynamic_cast<IMemTableEh*>(ds);
      if (newTable) newComponent = ds;
    }
  }
  if (newTable == old) return;
  // The saved record belongs to the old table's view, so any change of table drops it.
  FSavedRec = nullptr;
  FIntMemTable = newTable;
  FIntMemTableComponent = newComponent;
  // Registration with the new table comes before leaving the old one.
  if (newTable) {
    newTable->RegisterEventReceiver(this);
    // The free notification lets the grid hear when the table's component goes away.
    newComponent->FreeNotification(this);
  }
  if (old) old->UnregisterEventReceiver(this);
}

// ---- row events of the table ----

void TCustomVAZideRu::FollowSavedRecord(int rowNum, TMTViewEventTypeEh event, int oldRowNum) {
  // FSavedRecRow is the saved record's row in the view, or -1 when unknown, and FSavedRecViewCount
  // is the view's size; each event shifts them. For example, with a saved row of 5, an insert at
  // row 3 makes it 6, and an insert at row 7 leaves it 5.
  if (!FSavedRec) return;
  switch (event) {
    case mtRowInsertedEh:
      FSavedRecViewCount++;
      if (FSavedRecRow >= 0 && rowNum <= FSavedRecRow) FSavedRecRow++;
      break;
    case mtRowDeletedEh:
      FSavedRecViewCount--;
      // With the row unknown, any deletion may have been this record, so it is dropped.
      if (rowNum == FSavedRecRow || FSavedRecRow < 0)
        FSavedRec = nullptr;  // it, or possibly it, went away
      else if (rowNum < FSavedRecRow)
        FSavedRecRow--;
      break;
    case mtRowMovedEh:
      // Rows between the two places shift by one. For example, with a saved row of 4, a record
      // moved from 2 to 6 gives 3, and one moved from 7 to 1 gives 5.
      if (FSavedRecRow == oldRowNum)
        FSavedRecRow = rowNum;
      else if (oldRowNum < FSavedRecRow && rowNum >= FSavedRecRow)
        FSavedRecRow--;
      else if (oldRowNum > FSavedRecRow && rowNum <= FSavedRecRow)
        FSavedRecRow++;
      break;
    case mtViewDataChangedEh: {
      // Sorting keeps every record; a view that shrank may have freed the saved one.
      int now = FIntMemTable ? FIntMemTable->InstantReadRowCount() : 0;
      if (!FIntMemTable || now < FSavedRecViewCount) FSavedRec = nullptr;
      FSavedRecViewCount = now;
      // After a change of the whole view the record's row is no longer known.
      FSavedRecRow = -1;
      break;
    }
    case mtRowChangedEh: break;
  }
}

// The saved record and the bookmark list follow the event first, and then the grid's own rows do.
void TCustomVAZideRu::MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) {
  FollowSavedRecord(rowNum, event, oldRowNum);
  FBookmarkList->FollowViewEvent(event, rowNum, oldRowNum);
  // Tree lists are recounted and repainted as a whole by the dataset change that follows.
  FRowEventsRepainted = false;
  FPostedAsShown = false;
  // std::exchange reads and clears the in-place flag, so it serves only the event that follows its
  // setting.
  const bool inPlace = std::exchange(FRowEventsInPlace, false);
  // A grouped view maps records to rows itself.
  if (FDataGrouping->IsGroupingWorks()) {
    GroupedViewDataEvent(rowNum, event);
    return;
  }
  if (FIntMemTable && FIntMemTable->MemTableIsTreeList()) return;
  // The offset is the number of title rows above the data: data row n is grid row n + offset.
  int offset = GetTopDataOffset();
  switch (event) {
    case mtRowInsertedEh: {
      if (!FIntMemTable) return;
      // The first record reuses the empty row an empty table shows.
      if (FIntMemTable->InstantReadRowCount() > 1) {
        SetRowCount(GetRowCount() + 1);
        MoveRow(GetRowCount() - 1, rowNum + offset);
      }
      UpdateDataRowHeight(rowNum);
      InvalidateRowsFrom(rowNum + offset);
      break;
    }
    case mtRowChangedEh:
      UpdateDataRowHeight(rowNum);
      // While the row shows its editor it is not repainted; the change counts as in place only if
      // rows cannot differ in height.
      if (RowShowsItsEdit(rowNum + offset)) {
        FPostedAsShown = true;
        FRowEventsInPlace = inPlace && !RowsMayDifferInHeight();
      } else {
        InvalidateRecordRow(rowNum + offset);
      }
      break;
    case mtRowDeletedEh:
      // The last record's row stays as the empty row.
      if (FIntMemTable && FIntMemTable->InstantReadRowCount() > 0 && rowNum + offset < GetRowCount() &&
          GetRowCount() > offset + 1)
        DeleteRow(rowNum + offset);
      InvalidateRowsFrom(rowNum + offset);
      break;
    case mtRowMovedEh:
      // The grid rows move only when both lie inside the grid, but both places are repainted
      // either way.
      if (oldRowNum + offset < GetRowCount() && rowNum + offset < GetRowCount())
        MoveRow(oldRowNum + offset, rowNum + offset);
      for (int row : {oldRowNum + offset, rowNum + offset}) InvalidateRecordRow(row);
      break;
    case mtViewDataChangedEh: {
      // An empty view still keeps one data row: 0 records gives offset + 1 rows.
      int rows = FIntMemTable ? FIntMemTable->InstantReadRowCount() : 0;
      if (FIntMemTable)
        SetRowCount(rows + offset + (rows == 0 ? 1 : 0));
      else
        SetRowCount(offset + 1);
      UpdateAllDataRowHeights();
      Invalidate();
      // This return, like the earlier ones, leaves FRowEventsRepainted false; only the single-row
      // cases reach the end.
      return;
    }
  }
  FRowEventsRepainted = true;
}

// ---- row count and current row ----

void TCustomVAZideRu::MTUpdateRowCount() {
  // At least one row must lie below the fixed title rows.
  int offset = GetTopDataOffset();
  if (offset >= GetRowCount()) SetRowCount(offset + 1);
  SetFixedRows(offset);
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
  if (FOptions.Contains(dgTitles) && GetRowHeights(0) != FTitleRowHeight) SetRowHeights(0, FTitleRowHeight);
  for (int r = GetTitleRows(); r < offset; r++)
    if (GetRowHeights(r) != GetSubTitleRowHeights()) SetRowHeights(r, GetSubTitleRowHeights());
  SetContraRowCount(FFooterRowCount);
  // Footer rows are the contra rows and are numbered after the row count.
  for (int i = 0; i < FFooterRowCount; i++)
    if (GetRowHeights(GetRowCount() + i) != FStdDefaultRowHeight) SetRowHeights(GetRowCount() + i, FStdDefaultRowHeight);
  // A tree list takes its rows from the table's count, at least one, and the default row height.
  if (FIntMemTable->MemTableIsTreeList()) {
    if (GetDefaultRowHeight() != FStdDefaultRowHeight) {
      SetDefaultRowHeight(FStdDefaultRowHeight);
      if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    }
    SetRowCount(std::max(1, FDataLink->GetActive() ? FIntMemTable->InstantReadRowCount() : 0) + offset);
  }
  // The remaining steps need the window handle.
  if (!HandleAllocated()) return;
  MTUpdateTopRow();
  // Heights are recomputed as a whole only once the grid holds a row for every record.
  if (FAllDataRowHeightsNeedRecompute && DataRowCount() == InstantReadRecordCount()) {
    UpdateAllDataRowHeights();
    FAllDataRowHeightsNeedRecompute = false;
  }
  int cur = GroupedCurrentDataRow();
  if (GetRow() - offset != cur) {
    InvalidateRow(GetRow());
    int target = cur + offset;
    // If the current record has no row in the grid, the first data row is used.
    if (cur < 0 || target >= GetRowCount()) target = offset;
    // The last argument is false while the grid itself drives the move or the row panel is active.
    MoveColRow(GetCol(), target, true, !FGridDrivenMove && !FRowPanel->GetActive());
    InvalidateRow(GetRow());
  }
  // Records are fetched so the rows filling the view have data.
  FetchRecordsInView();
  if (!FRepaintRecordRowsOnly) Invalidate();
}

void TCustomVAZideRu::MTScroll(int distance) {
  (void)distance;
  if (!FDataLink) return;
  // The distance is ignored: the current row is found again from the current data row.
  if (ViewScroll() && FDataLink->GetActive() && HandleAllocated() && !IsLoading()) {
    int offset = GetTopDataOffset();
    int cur = GroupedCurrentDataRow();
    int target = cur + offset;
    if (cur < 0 || target >= GetRowCount()) target = GetFixedRows();
    // The current row's look changes only when the current row moves; a change of its record
    // repaints it through the record's own events.
    if (target != GetRow()) {
      InvalidateRow(GetRow());
      // The editor is hidden unless the options keep it always shown.
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      int oldTop = GetTopRow();
      MoveColRow(GetCol(), target, true, !FGridDrivenMove && !FRowPanel->GetActive());
      (void)oldTop;
      InvalidateEditor();
      InvalidateRow(GetRow());
    }
    InvalidateEditorOnTextChange();
  }
  // The footer and scroll bar are refreshed in every case, even without view scrolling.
  InvalidateFooter();
  UpdateScrollBar();
}

void TCustomVAZideRu::FetchRecordsInView() {
  // The flag, cleared by the scope guard, stops a nested call while records are being fetched.
  if (!FIntMemTable || FInFetchRecordsInView || !HandleAllocated()) return;
  FInFetchRecordsInView = true;
  auto clear = Finally([&] { FInFetchRecordsInView = false; });
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int bottom = info.Vert.ContraStart;
  if (info.Vert.GridBoundary < bottom) {
    // The count is the empty gap in default rows, plus one. For example, a 100-pixel gap with
    // 20-pixel rows fetches 6 records.
    int gap = bottom - info.Vert.GridBoundary;
    FIntMemTable->FetchRecords(gap / std::max(1, FStdDefaultRowHeight) + 1);
  } else if (info.Vert.LastFullVisibleCell >= GetRowCount() - 1) {
    FIntMemTable->FetchRecords(1);
  }
}

void TCustomVAZideRu::MTUpdateTopRow() {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int maxTop = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), info).Y;
  // The top row is pulled back when it lies past the last top that still fills the view, for
  // example after rows were removed.
  if (maxTop < GetTopRow()) SetTopRow(std::max(GetFixedRows(), maxTop));
}

int TCustomVAZideRu::SafeMoveTop(int aRow, bool onlyCalc) {
  // For example, with 1 fixed row, 50 rows and a highest top of 40, a request for 100 is clamped
  // to 49 and then to 40.
  int row = std::clamp(aRow, GetFixedRows(), std::max(GetFixedRows(), GetRowCount() - 1));
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int maxTop = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), info).Y;
  row = std::max(GetFixedRows(), std::min(row, maxTop));
  // With onlyCalc set, the clamped row is only reported.
  if (onlyCalc) return row;
  if (row != GetTopRow()) {
    SetTopRow(row);
    MTUpdateVertScrollBar();
  }
  return row;
}

void TCustomVAZideRu::MTWMVScroll(TWMVScroll& message) {
  if (!FDataLink->GetActive()) return;
  // The message carries 16 bits of the thumb; the bar itself knows the full 32-bit position.
  int thumb = message.ScrollPos();
  if (message.ScrollCode() == SB_THUMBPOSITION || message.ScrollCode() == SB_THUMBTRACK) {
    TScrollInfo si;
    si.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(SB_VERT, si)) thumb = si.nTrackPos;
  }
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int top = GetTopRow();
  int target = top;
  switch (message.ScrollCode()) {
    case SB_LINEUP: target = top - 1; break;
    case SB_LINEDOWN: target = top + 1; break;
    case SB_PAGEUP: {
      int prevTop = CalcMaxTopLeft(GridCoord(GetLeftCol(), top), info).Y;
      // The top moves up by the distance to prevTop, and always by at least one row.
      target = top - std::max(1, top - prevTop);
      break;
    }
    // Page down moves by the fully visible rows, at least one.
    case SB_PAGEDOWN: target = top + std::max(1, info.Vert.LastFullVisibleCell - top); break;
    case SB_TOP: target = GetFixedRows(); break;
    // SafeMoveTop clamps this past-the-end value to the highest top.
    case SB_BOTTOM: target = GetRowCount(); break;
    // Thumb positions start at 1, as MTUpdateVertScrollBar sets them, so thumb 1 is the first data
    // row.
    case SB_THUMBPOSITION: target = GetFixedRows() + thumb - 1; break;
    case SB_THUMBTRACK:
      // Without tracking, a dragged thumb only resets the bar.
      if (!FVertScrollBar->GetTracking()) {
        MTUpdateVertScrollBar();
        return;
      }
      target = GetFixedRows() + thumb - 1;
      break;
    default: return;
  }
  SafeMoveTop(target, false);
  MTUpdateVertScrollBar();
}

void TCustomVAZideRu::MTUpdateVertScrollBar() {
  if (!ViewScroll()) return;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // For example, with 1 fixed row and 101 rows, the range is 1 to 100, and a top row of 11 gives
  // position 11.
  int rows = GetRowCount() - GetFixedRows();
  int page = std::max(1, info.Vert.LastFullVisibleCell - GetTopRow() + 1);
  int pos = GetTopRow() - GetFixedRows() + 1;
  // With automatic row heights the range ends at the highest top and no page size is set.
  if (FOptionsEh.Contains(dghAutoFitRowHeight)) {
    int maxTop = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), info).Y;
    SetVertScrollInfo(1, maxTop - GetFixedRows() + 1, 0, pos);
    return;
  }
  SetVertScrollInfo(1, std::max(1, rows), page, pos);
}

// ---- reading rows ----

void TCustomVAZideRu::InstantReadRecordEnter(int dataRowNum) {
  // Every enter must be paired with InstantReadRecordLeave, which restores the table's current row
  // or the link's active record saved here.
  if (ViewScroll()) {
    FInstantReadSavedRow = FIntMemTable->GetInstantReadCurRowNum();
    FIntMemTable->InstantReadEnter(GroupedRecordViewNo(dataRowNum));
    return;
  }
  FInstantReadSavedRow = FDataLink->GetActiveRecord();
  FDataLink->SetActiveRecord(dataRowNum);
}

void TCustomVAZideRu::InstantReadRecordLeave() {
  if (ViewScroll())
    FIntMemTable->InstantReadLeave();
  else if (FInstantReadSavedRow >= 0)
    FDataLink->SetActiveRecord(FInstantReadSavedRow);
  // -1 marks that no record is saved.
  FInstantReadSavedRow = -1;
}

int TCustomVAZideRu::InstantReadRecordCount() {
  // When grouped, rows are the group tree's visible nodes, not records.
  if (ViewScroll() && FDataGrouping->IsGroupingWorks()) return FDataGrouping->GetGroupDataTree()->GetVisibleCount();
  if (ViewScroll()) return FIntMemTable->InstantReadRowCount();
  return FDataLink->GetActive() ? FDataLink->GetRecordCount() : 0;
}

bool TCustomVAZideRu::IsCurrentRow(int dataRowNum) {
  // A grouped view finds the current row from the grid's row.
  if (ViewScroll() && FDataGrouping->IsGroupingWorks()) return dataRowNum == GetRow() - GetTopDataOffset();
  if (ViewScroll()) return FIntMemTable->GetInstantReadCurRowNum() == dataRowNum;
  return FDataLink->GetActive() && FDataLink->GetActiveRecord() == dataRowNum;
}

int TCustomVAZideRu::DataRowToRecNo(int dataRowNum) {
  if (!FDataLink->GetActive()) return 0;
  // Record numbers start at 1, and view numbers start at 0.
  if (ViewScroll()) return GroupedRecordViewNo(dataRowNum) + 1;
  int saved = FDataLink->GetActiveRecord();
  // The guard restores the link's active record even if reading the number fails.
  auto restore = Finally([&] { FDataLink->SetActiveRecord(saved); });
  FDataLink->SetActiveRecord(dataRowNum);
  return GetDataSet()->GetRecNo();
}

// ---- data row heights ----

bool TCustomVAZideRu::RowsMayDifferInHeight() const {
  return FOptionsEh.Contains(dghAutoFitRowHeight) || bool(OnGetRowHeight) ||
         (FRowDetailPanel->GetActive() && FRowDetailPanel->GetVisible()) || FDataGrouping->IsGroupingWorks() ||
         FRowPanel->GetActive();
}

// The height is the highest of the visible columns; an empty dataset or no columns gives the
// default height, which the event may then change.
int TCustomVAZideRu::CalcRowForCurRecordHeight() {
  int h = 0;
  if (GetDataSet() && !GetDataSet()->IsEmpty()) {
    for (int i = 0; i < FVisibleColumns->Count(); i++)
      h = std::max(h, FVisibleColumns->GetColumn(i)->CalcRowHeight());
  }
  if (h == 0) h = FStdDefaultRowHeight;
  if (OnGetRowHeight) OnGetRowHeight(this, h);
  return h;
}

int TCustomVAZideRu::CalcRowDataRowHeight(int dataRowNum) {
  if (!FDataLink->GetActive()) return FStdDefaultRowHeight;
  // A group row has its own height and needs no record read.
  if (TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(dataRowNum); node && node->IsGroup()) return node->GetRowHeight();
  InstantReadRecordEnter(dataRowNum);
  auto leave = Finally([&] { InstantReadRecordLeave(); });
  return CalcRowForCurRecordHeight();
}

void TCustomVAZideRu::UpdateDataRowHeight(int dataRowNum) {
  // With no setting that can give a row its own height, every row keeps the default.
  if (!RowsMayDifferInHeight()) return;
  int row = dataRowNum + GetTopDataOffset();
  // Rows outside the data area are ignored.
  if (row < GetFixedRows() || row >= GetRowCount()) return;
  int h = CalcRowDataRowHeight(dataRowNum);
  // The detail panel adds its height to the current row only.
  if (FRowDetailPanel->GetActive() && FRowDetailPanel->GetVisible() && IsCurrentRow(dataRowNum))
    h += FRowDetailPanel->GetHeight();
  if (GetRowHeights(row) != h) SetRowHeights(row, h);
}

void TCustomVAZideRu::UpdateAllGridDataRowHeights() {
  // The per-row pass runs only for a view-scrolled table that is not a tree list.
  if (FDataLink->GetActive() && ViewScroll() && !FIntMemTable->MemTableIsTreeList()) {
    if (!RowsMayDifferInHeight()) {
      // No pass over the rows: every data row has the default height already, unless an
      // earlier setting gave rows heights of their own.
      if (GetDefaultRowHeight() != FStdDefaultRowHeight || GetRowHeightsAssigned()) {
        SetDefaultRowHeight(FStdDefaultRowHeight);
        if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
      }
      return;
    }
    // Painting and extent changes wait until the last row is set and are released by the guard.
    LockPaint();
    BeginExtentsUpdate();
    auto unlock = Finally([&] {
      EndExtentsUpdate();
      UnlockPaint();
    });
    int n = InstantReadRecordCount();
    for (int i = 0; i < n; i++) UpdateDataRowHeight(i);
    return;
  }
  // Otherwise only the first data row is reset to the default height.
  int first = GetTopDataOffset();
  if (first < GetRowCount() && GetRowHeights(first) != FStdDefaultRowHeight) SetRowHeights(first, FStdDefaultRowHeight);
}

void TCustomVAZideRu::UpdateAllDataRowHeights() {
  // Nothing is measured while loading.
  if (IsLoading()) return;
  UpdateAllGridDataRowHeights();
}

// ---- automatic row heights of a column ----

int TColumnEh::CalcRowHeight() {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid) return 0;
  int standard = grid->GetDefaultDataRowHeight();
  // Without automatic row heights, or over a tree list, every row takes the grid's default.
  if (!grid->GetOptionsEh().Contains(dghAutoFitRowHeight)) return standard;
  if (grid->GetMemTable() && grid->GetMemTable()->MemTableIsTreeList()) return standard;
  TCanvas* canvas = grid->GetCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  auto restore = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(GetFont());
  // The text is measured 4 pixels narrower than the column, at least 1 pixel wide.
  int w = GetWidth() - 4;
  if (w < 1) w = 1;
  TRect r(0, 0, w, 0);
  UINT flags = DT_CALCRECT | (GetWordWrap() ? UINT(DT_WORDBREAK) : 0u);
  canvas->DrawText(DisplayText(), r, flags);
  // For example, with a standard height of 18 and text measuring 30 on a flat grid with 1-pixel
  // row lines, the height is 30 + 1 + 1 = 32; on a non-flat grid it is 34.
  if (r.Height() <= standard) return standard;
  return r.Height() + (grid->GetFlat() ? 1 : 3) +
         (grid->GetOptions().Contains(dgRowLines) ? grid->GetGridLineWidth() : 0);
}
