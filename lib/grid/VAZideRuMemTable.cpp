// The memory-table view of the data grid: over an in-memory table every record of the table's
// current view is a grid row, any row is read directly without moving the current record
// ("instant read"), the grid scrolls by itself, and the table tells the grid which rows were
// inserted, changed, deleted or moved. Outside the view the same row reading goes through the
// data link's buffer window.
#include <algorithm>

#include "grid/VAZideRu.h"
#include "system/ScopeGuard.h"

// ---- the interface reference ----

void TCustomVAZideRu::CheckIMemTable() {
  // Resolves which memory table the grid listens to. A table is found only when FMemTableSwitch is
  // on, the data link is active, and the data set is not being destroyed and implements
  // IMemTableEh. In every other case the reference becomes null. Returning when the result equals
  // the current table keeps repeated calls from registering again.
  IMemTableEh* Old = FIntMemTable;
  IMemTableEh* New = nullptr;
  TComponent* NewComponent = nullptr;
  if (FMemTableSwitch && FDataLink && FDataLink->GetActive()) {
    TDataSet* DS = GetDataSet();
    if (DS && !DS->InState(csDestroying)) {
      New = dynamic_cast<IMemTableEh*>(DS);
      if (New) NewComponent = DS;
    }
  }
  if (New == Old) return;
  // Any switch forgets the saved record, because FollowSavedRecord tracks its row in the old
  // table's view and those numbers mean nothing for another table.
  FSavedRec = nullptr;
  FIntMemTable = New;
  FIntMemTableComponent = NewComponent;
  // Registration with the new table comes before leaving the old one.
  if (New) {
    New->RegisterEventReceiver(this);
    // FreeNotification lets the grid learn when the table component is freed, so the interface
    // reference can be dropped before it dangles.
    NewComponent->FreeNotification(this);
  }
  if (Old) Old->UnregisterEventReceiver(this);
}

// ---- row events of the table ----

void TCustomVAZideRu::FollowSavedRecord(int RowNum, TMTViewEventTypeEh Event, int OldRowNum) {
  // Keeps FSavedRecRow (the saved record's view row, -1 when unknown) and FSavedRecViewCount (the
  // view size) in step with each table event. The saved record is forgotten as soon as an event
  // may have removed it.
  if (!FSavedRec) return;
  switch (Event) {
    case mtRowInsertedEh:
      FSavedRecViewCount++;
      // Example: with the saved record at row 5, an insert at row 3 or 5 pushes it to 6, while an
      // insert at row 7 leaves it at 5.
      if (FSavedRecRow >= 0 && RowNum <= FSavedRecRow) FSavedRecRow++;
      break;
    case mtRowDeletedEh:
      FSavedRecViewCount--;
      // When the row is unknown (-1), any delete could have hit the saved record. A delete below
      // it shifts it up: saved at 5 with row 2 deleted gives 4.
      if (RowNum == FSavedRecRow || FSavedRecRow < 0)
        FSavedRec = nullptr;  // it, or possibly it, went away
      else if (RowNum < FSavedRecRow)
        FSavedRecRow--;
      break;
    case mtRowMovedEh:
      // Example with the saved record at 5: if it moves itself from 5 to 9 it becomes 9; a record
      // moved from 2 to 7 shifts it up to 4; a record moved from 8 to 3 shifts it down to 6.
      if (FSavedRecRow == OldRowNum)
        FSavedRecRow = RowNum;
      else if (OldRowNum < FSavedRecRow && RowNum >= FSavedRecRow)
        FSavedRecRow--;
      else if (OldRowNum > FSavedRecRow && RowNum <= FSavedRecRow)
        FSavedRecRow++;
      break;
    case mtViewDataChangedEh: {
      // Sorting keeps every record; a view that shrank may have freed the saved one.
      int Now = FIntMemTable ? FIntMemTable->InstantReadRowCount() : 0;
      if (!FIntMemTable || Now < FSavedRecViewCount) FSavedRec = nullptr;
      FSavedRecViewCount = Now;
      // After a whole-view change the position is unknown, so any later delete drops the saved
      // record.
      FSavedRecRow = -1;
      break;
    }
    case mtRowChangedEh: break;
  }
}

// Mirrors one table event on the grid rows, where data row N sits at grid row N +
// GetTopDataOffset(). Saved-record tracking runs before the tree-list return, so it happens even
// when tree lists leave the grid rows alone.
void TCustomVAZideRu::MTViewDataEvent(int RowNum, TMTViewEventTypeEh Event, int OldRowNum) {
  FollowSavedRecord(RowNum, Event, OldRowNum);
  if (FIntMemTable && FIntMemTable->MemTableIsTreeList()) return;
  int Offset = GetTopDataOffset();
  switch (Event) {
    case mtRowInsertedEh: {
      if (!FIntMemTable) return;
      // The first record reuses the empty row an empty table shows.
      if (FIntMemTable->InstantReadRowCount() > 1) {
        SetRowCount(GetRowCount() + 1);
        MoveRow(GetRowCount() - 1, RowNum + Offset);
      }
      UpdateDataRowHeight(RowNum);
      break;
    }
    case mtRowChangedEh:
      UpdateDataRowHeight(RowNum);
      InvalidateRow(RowNum + Offset);
      break;
    case mtRowDeletedEh:
      // The last record's row stays as the empty row.
      if (FIntMemTable && FIntMemTable->InstantReadRowCount() > 0 && RowNum + Offset < GetRowCount() &&
          GetRowCount() > Offset + 1)
        DeleteRow(RowNum + Offset);
      break;
    case mtRowMovedEh:
      // The move is skipped when either grid row lies past the end, for example while the row
      // count lags behind the table.
      if (OldRowNum + Offset < GetRowCount() && RowNum + Offset < GetRowCount())
        MoveRow(OldRowNum + Offset, RowNum + Offset);
      break;
    case mtViewDataChangedEh: {
      int Rows = FIntMemTable ? FIntMemTable->InstantReadRowCount() : 0;
      if (FIntMemTable)
        SetRowCount(Rows + Offset + (Rows == 0 ? 1 : 0));
      else
        SetRowCount(Offset + 1);
      UpdateAllDataRowHeights();
      break;
    }
  }
}

// ---- row count and current row ----

void TCustomVAZideRu::MTUpdateRowCount() {
  // Rebuilds the fixed part and the footer rows. Only for tree lists is the row count taken from
  // the table here; for other tables it follows the row events in MTViewDataEvent. It dereferences
  // FIntMemTable, so it needs a resolved table.
  int Offset = GetTopDataOffset();
  // Guarantees at least one row beyond the fixed ones before the fixed-row count is set to Offset.
  if (Offset >= GetRowCount()) SetRowCount(Offset + 1);
  SetFixedRows(Offset);
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
  if (FOptions.Contains(dgTitles) && GetRowHeights(0) != FTitleRowHeight) SetRowHeights(0, FTitleRowHeight);
  // Rows between the title rows and the data offset always take the standard height.
  for (int R = GetTitleRows(); R < Offset; R++)
    if (GetRowHeights(R) != FStdDefaultRowHeight) SetRowHeights(R, FStdDefaultRowHeight);
  SetContraRowCount(FFooterRowCount);
  for (int I = 0; I < FFooterRowCount; I++)
    if (GetRowHeights(GetRowCount() + I) != FStdDefaultRowHeight) SetRowHeights(GetRowCount() + I, FStdDefaultRowHeight);
  if (FIntMemTable->MemTableIsTreeList()) {
    if (GetDefaultRowHeight() != FStdDefaultRowHeight) {
      SetDefaultRowHeight(FStdDefaultRowHeight);
      if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    }
    // Example: a tree list with 25 records and offset 1 gives 26 rows. An inactive link or an
    // empty table still gives one empty data row.
    SetRowCount(std::max(1, FDataLink->GetActive() ? FIntMemTable->InstantReadRowCount() : 0) + Offset);
  }
  // Everything below needs a window: draw info, scrolling and fetching.
  if (!HandleAllocated()) return;
  MTUpdateTopRow();
  // A pending full height pass waits until the grid has exactly one data row per record, so no
  // heights are computed for rows that are still missing.
  if (FAllDataRowHeightsNeedRecompute && DataRowCount() == InstantReadRecordCount()) {
    UpdateAllDataRowHeights();
    FAllDataRowHeightsNeedRecompute = false;
  }
  int Cur = FIntMemTable->GetInstantReadCurRowNum();
  if (GetRow() - Offset != Cur) {
    InvalidateRow(GetRow());
    int Target = Cur + Offset;
    // Example: with offset 1 and current record 4 the target is row 5. A current record of -1, or
    // one past the grid's rows, falls back to the first data row.
    if (Cur < 0 || Target >= GetRowCount()) Target = Offset;
    MoveColRow(GetCol(), Target, true, !FGridDrivenMove && !FRowPanel->GetActive());
    InvalidateRow(GetRow());
  }
  // Moving the current row may leave part of the view empty, so more records are requested before
  // the repaint.
  FetchRecordsInView();
  Invalidate();
}

void TCustomVAZideRu::MTScroll(int Distance) {
  (void)Distance;
  if (!FDataLink) return;
  // Follows the table's current record with the grid's current row. This happens only with view
  // scrolling, an active link, a window handle, and outside loading.
  if (ViewScroll() && FDataLink->GetActive() && HandleAllocated() && !IsLoading()) {
    InvalidateRow(GetRow());
    int Offset = GetTopDataOffset();
    int Cur = FIntMemTable->GetInstantReadCurRowNum();
    int Target = Cur + Offset;
    // Example: with 2 fixed rows and current record 3 the target is row 5. An unknown or
    // out-of-range record falls back to the first row after the fixed rows.
    if (Cur < 0 || Target >= GetRowCount()) Target = GetFixedRows();
    if (Target != GetRow()) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      int OldTop = GetTopRow();
      MoveColRow(GetCol(), Target, true, !FGridDrivenMove && !FRowPanel->GetActive());
      (void)OldTop;
      InvalidateEditor();
      InvalidateRow(GetRow());
    }
    TField* F = GetSelectedField();
    // The editor is redrawn when the selected field's text no longer matches the text being
    // edited, for example after the record under it changed.
    if (F && GetEditorMode() && F->GetText() != FEditText) InvalidateEditor();
  }
  // Footers are repainted on every scroll because an fvtFieldValue footer shows the data set's
  // current record.
  if (FFooterRowCount > 0) Invalidate();
  UpdateScrollBar();
}

void TCustomVAZideRu::FetchRecordsInView() {
  // Asks the table for enough records to fill the visible area. FInFetchRecordsInView blocks
  // re-entry while a fetch is under way, and Finally resets it even if FetchRecords throws.
  if (!FIntMemTable || FInFetchRecordsInView || !HandleAllocated()) return;
  FInFetchRecordsInView = true;
  auto Clear = Finally([&] { FInFetchRecordsInView = false; });
  TGridDrawInfoEh Info;
  CalcDrawInfo(Info);
  int Bottom = Info.Vert.ContraStart;
  if (Info.Vert.GridBoundary < Bottom) {
    int Gap = Bottom - Info.Vert.GridBoundary;
    // Example: a gap of 50 pixels under the last row with a default height of 20 asks for 50/20 +
    // 1 = 3 records. The max(1, …) guards against a zero height.
    FIntMemTable->FetchRecords(Gap / std::max(1, FStdDefaultRowHeight) + 1);
  } else if (Info.Vert.LastFullVisibleCell >= GetRowCount() - 1) {
    FIntMemTable->FetchRecords(1);
  }
}

void TCustomVAZideRu::MTUpdateTopRow() {
  TGridDrawInfoEh Info;
  CalcDrawInfo(Info);
  int MaxTop = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), Info).Y;
  // Pulls the top row back when it lies past the largest top row that still fills the view, for
  // example after rows were deleted. The result never moves above the fixed rows.
  if (MaxTop < GetTopRow()) SetTopRow(std::max(GetFixedRows(), MaxTop));
}

int TCustomVAZideRu::SafeMoveTop(int ARow, bool OnlyCalc) {
  // The wanted top row is first clamped to the range from the fixed rows to the last row, then
  // capped at the largest top that still fills the view. Example: with 1 fixed row, 100 rows and a
  // maximum top of 80, asking for 95 gives 80 and asking for 0 gives 1.
  int Row = std::clamp(ARow, GetFixedRows(), std::max(GetFixedRows(), GetRowCount() - 1));
  TGridDrawInfoEh Info;
  CalcDrawInfo(Info);
  int MaxTop = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), Info).Y;
  Row = std::max(GetFixedRows(), std::min(Row, MaxTop));
  // With OnlyCalc the clamped row is returned without scrolling, so callers can ask where a move
  // would land.
  if (OnlyCalc) return Row;
  if (Row != GetTopRow()) {
    SetTopRow(Row);
    MTUpdateVertScrollBar();
  }
  return Row;
}

void TCustomVAZideRu::MTWMVScroll(TWMVScroll& Message) {
  if (!FDataLink->GetActive()) return;
  // The message carries 16 bits of the thumb; the bar itself knows the full 32-bit position.
  int Thumb = Message.ScrollPos();
  // For thumb messages the 16-bit position in the message is replaced by the bar's 32-bit track
  // position, when the bar returns it.
  if (Message.ScrollCode() == SB_THUMBPOSITION || Message.ScrollCode() == SB_THUMBTRACK) {
    TScrollInfo Si;
    Si.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(SB_VERT, Si)) Thumb = Si.nTrackPos;
  }
  TGridDrawInfoEh Info;
  CalcDrawInfo(Info);
  int Top = GetTopRow();
  int Target = Top;
  switch (Message.ScrollCode()) {
    case SB_LINEUP: Target = Top - 1; break;
    case SB_LINEDOWN: Target = Top + 1; break;
    case SB_PAGEUP: {
      // PrevTop is the top row that would show the current top row as its last full row, so a page
      // up moves back by one screenful, and always by at least one row.
      int PrevTop = CalcMaxTopLeft(GridCoord(GetLeftCol(), Top), Info).Y;
      Target = Top - std::max(1, Top - PrevTop);
      break;
    }
    // Page down puts the last fully visible row at the top, and always moves by at least one row.
    case SB_PAGEDOWN: Target = Top + std::max(1, Info.Vert.LastFullVisibleCell - Top); break;
    case SB_TOP: Target = GetFixedRows(); break;
    // GetRowCount() lies past the end on purpose: SafeMoveTop clamps it to the largest useful top
    // row.
    case SB_BOTTOM: Target = GetRowCount(); break;
    // Thumb positions are 1-based like the Pos that MTUpdateVertScrollBar sets, so thumb 1 shows
    // the first data row.
    case SB_THUMBPOSITION: Target = GetFixedRows() + Thumb - 1; break;
    case SB_THUMBTRACK:
      // Without tracking, dragging the thumb only refreshes the bar, and the grid moves on
      // SB_THUMBPOSITION.
      if (!FVertScrollBar->GetTracking()) {
        MTUpdateVertScrollBar();
        return;
      }
      Target = GetFixedRows() + Thumb - 1;
      break;
    default: return;
  }
  SafeMoveTop(Target, false);
  MTUpdateVertScrollBar();
}

void TCustomVAZideRu::MTUpdateVertScrollBar() {
  if (!ViewScroll()) return;
  TGridDrawInfoEh Info;
  CalcDrawInfo(Info);
  // The range covers the data rows, the page covers the fully visible rows, and the position is
  // 1-based. Example: 1 fixed row, 101 rows, top 11 and last full row 30 give a range of 1..100, a
  // page of 20 and a position of 11.
  int Rows = GetRowCount() - GetFixedRows();
  int Page = std::max(1, Info.Vert.LastFullVisibleCell - GetTopRow() + 1);
  int Pos = GetTopRow() - GetFixedRows() + 1;
  // With automatic row heights the rows differ in height, so no page size is set and the range
  // ends at the largest top row. The thumb at the end then matches the last reachable top.
  if (FOptionsEh.Contains(dghAutoFitRowHeight)) {
    int MaxTop = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), Info).Y;
    SetVertScrollInfo(1, MaxTop - GetFixedRows() + 1, 0, Pos);
    return;
  }
  SetVertScrollInfo(1, std::max(1, Rows), Page, Pos);
}

// ---- reading rows ----

void TCustomVAZideRu::InstantReadRecordEnter(int DataRowNum) {
  // Makes DataRowNum the record that fields read from, and saves the previous position in
  // FInstantReadSavedRow. Each call must be paired with InstantReadRecordLeave, which callers do
  // through Finally. View scrolling uses the table's instant-read mode; otherwise the data link's
  // buffer record is switched.
  if (ViewScroll()) {
    FInstantReadSavedRow = FIntMemTable->GetInstantReadCurRowNum();
    FIntMemTable->InstantReadEnter(DataRowNum);
    return;
  }
  FInstantReadSavedRow = FDataLink->GetActiveRecord();
  FDataLink->SetActiveRecord(DataRowNum);
}

void TCustomVAZideRu::InstantReadRecordLeave() {
  // In buffer mode a saved row of -1 means nothing was entered, so the active record is left as it
  // is.
  if (ViewScroll())
    FIntMemTable->InstantReadLeave();
  else if (FInstantReadSavedRow >= 0)
    FDataLink->SetActiveRecord(FInstantReadSavedRow);
  FInstantReadSavedRow = -1;
}

int TCustomVAZideRu::InstantReadRecordCount() {
  if (ViewScroll()) return FIntMemTable->InstantReadRowCount();
  // Outside view scrolling only the records in the data link's buffer window count, not the whole
  // table.
  return FDataLink->GetActive() ? FDataLink->GetRecordCount() : 0;
}

bool TCustomVAZideRu::IsCurrentRow(int DataRowNum) {
  if (ViewScroll()) return FIntMemTable->GetInstantReadCurRowNum() == DataRowNum;
  return FDataLink->GetActive() && FDataLink->GetActiveRecord() == DataRowNum;
}

int TCustomVAZideRu::DataRowToRecNo(int DataRowNum) {
  if (!FDataLink->GetActive()) return 0;
  // Under view scrolling data rows map directly to 1-based record numbers, so row 0 is RecNo 1.
  // Otherwise the buffer record is made active for the read and restored by Finally.
  if (ViewScroll()) return DataRowNum + 1;
  int Saved = FDataLink->GetActiveRecord();
  auto Restore = Finally([&] { FDataLink->SetActiveRecord(Saved); });
  FDataLink->SetActiveRecord(DataRowNum);
  return GetDataSet()->GetRecNo();
}

// ---- data row heights ----

bool TCustomVAZideRu::RowsMayDifferInHeight() const {
  // True when any setting can give a row its own height. The row-height updates return early when
  // this is false.
  return FOptionsEh.Contains(dghAutoFitRowHeight) || bool(OnGetRowHeight) ||
         (FRowDetailPanel->GetActive() && FRowDetailPanel->GetVisible()) || FDataGrouping->IsGroupingWorks() ||
         FRowPanel->GetActive();
}

// Uses the tallest of the visible columns for the current record. An empty data set, or columns
// that all report 0, fall back to the default height. OnGetRowHeight may then adjust the result.
int TCustomVAZideRu::CalcRowForCurRecordHeight() {
  int H = 0;
  if (GetDataSet() && !GetDataSet()->IsEmpty()) {
    for (int I = 0; I < FVisibleColumns->Count(); I++)
      H = std::max(H, FVisibleColumns->GetColumn(I)->CalcRowHeight());
  }
  if (H == 0) H = FStdDefaultRowHeight;
  if (OnGetRowHeight) OnGetRowHeight(this, H);
  return H;
}

int TCustomVAZideRu::CalcRowDataRowHeight(int DataRowNum) {
  if (!FDataLink->GetActive()) return FStdDefaultRowHeight;
  InstantReadRecordEnter(DataRowNum);
  // The height is measured while the row is entered for instant read, and Finally leaves it even
  // if a column throws.
  auto Leave = Finally([&] { InstantReadRecordLeave(); });
  return CalcRowForCurRecordHeight();
}

void TCustomVAZideRu::UpdateDataRowHeight(int DataRowNum) {
  // With no setting that can give a row its own height, every row keeps the default.
  if (!RowsMayDifferInHeight()) return;
  int Row = DataRowNum + GetTopDataOffset();
  // Data rows outside the grid are skipped, for example while the row count still lags behind the
  // table.
  if (Row < GetFixedRows() || Row >= GetRowCount()) return;
  int H = CalcRowDataRowHeight(DataRowNum);
  // The current row grows by the detail panel: a 20-pixel row with a 100-pixel panel becomes 120.
  if (FRowDetailPanel->GetActive() && FRowDetailPanel->GetVisible() && IsCurrentRow(DataRowNum))
    H += FRowDetailPanel->GetHeight();
  if (GetRowHeights(Row) != H) SetRowHeights(Row, H);
}

void TCustomVAZideRu::UpdateAllGridDataRowHeights() {
  // The full per-row pass runs only for an active, view-scrolled table that is not a tree list.
  // Every other case only resets the first data row below.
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
    // Painting and row-height updates are locked together so that the pass repaints once. Finally
    // ends them in reverse order, even if it throws.
    LockPaint();
    BeginRowHeightsUpdate();
    auto Unlock = Finally([&] {
      EndRowHeightsUpdate();
      UnlockPaint();
    });
    int N = InstantReadRecordCount();
    for (int I = 0; I < N; I++) UpdateDataRowHeight(I);
    return;
  }
  int First = GetTopDataOffset();
  if (First < GetRowCount() && GetRowHeights(First) != FStdDefaultRowHeight) SetRowHeights(First, FStdDefaultRowHeight);
}

void TCustomVAZideRu::UpdateAllDataRowHeights() {
  // Nothing is computed while the grid is loading.
  if (IsLoading()) return;
  UpdateAllGridDataRowHeights();
}

void TCustomVAZideRu::DataGroupsVisibleChanged() {
  // Showing or hiding groups can change which rows differ in height, so every height is recomputed
  // before the repaint.
  UpdateAllGridDataRowHeights();
  Invalidate();
}

// ---- automatic row heights of a column ----

int TColumnEh::CalcRowHeight() {
  // Measures the column's display text for the current record in the column's font. The width is 4
  // pixels narrower than the column, and the text wraps when word wrap is on. Finally restores the
  // canvas font. Without a grid it returns 0, which CalcRowForCurRecordHeight treats as "no
  // height".
  TCustomVAZideRu* Grid = GetGrid();
  if (!Grid) return 0;
  int Std = Grid->GetDefaultDataRowHeight();
  if (!Grid->GetOptionsEh().Contains(dghAutoFitRowHeight)) return Std;
  if (Grid->GetMemTable() && Grid->GetMemTable()->MemTableIsTreeList()) return Std;
  TCanvas* C = Grid->GetCanvas();
  TFont Saved;
  Saved.Assign(C->GetFont());
  auto Restore = Finally([&] { C->GetFont()->Assign(&Saved); });
  C->GetFont()->Assign(GetFont());
  int W = GetWidth() - 4;
  // The width is kept at least 1 so that DT_CALCRECT measures against a positive width.
  if (W < 1) W = 1;
  TRect R(0, 0, W, 0);
  UINT Flags = DT_CALCRECT | (GetWordWrap() ? UINT(DT_WORDBREAK) : 0u);
  C->DrawText(DisplayText(), R, Flags);
  // Text that fits the default height keeps the default height. Example: a measured 32 with a
  // default of 18, a flat grid and 1-pixel row lines gives 32 + 1 + 1 = 34; a non-flat grid gives
  // 36.
  if (R.Height() <= Std) return Std;
  return R.Height() + (Grid->GetFlat() ? 1 : 3) +
         (Grid->GetOptions().Contains(dgRowLines) ? Grid->GetGridLineWidth() : 0);
}
