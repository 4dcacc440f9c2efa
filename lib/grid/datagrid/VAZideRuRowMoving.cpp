// Moving data rows with the mouse: the user drags the selected rows (or the row under the
// mouse) by the row indicator and drops them between other rows; in a tree-shaped memory table
// the horizontal mouse position also chooses the tree level. The grid only shows the drop line
// and asks the dataset (or the OnMoveRecords handler) to move the records; the selection list
// follows the moved records through the table's row events.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"
#include "ui/Messages.h"

#include <algorithm>

namespace {
// Width in pixels of one tree level: the drop line for level n starts n times this far right of
// the first data column, so level 2 starts 36 pixels in.
constexpr int kTreeIndentEh = 18;
constexpr UINT kRowMoveTimerEh = 1;
// Period given to SetTimer when a drag starts; the timer is killed in EndRowMoving.
constexpr UINT kRowMoveTimerStartEh = 60;
}  // namespace

// The default lets every drag start. The rows are passed by reference so an override can change
// them, and a false return makes CheckBeginRowMoving report success without entering the moving
// state.
bool TCustomVAZideRu::BeginDataRowDrag(int&, int&, const TPoint&) { return true; }

// Points instant reading at the data row, reads its levels and always leaves instant reading
// through the guard, even if a read throws; either level pointer may be null.
int TCustomVAZideRu::TreeLevelOfDataRow(int dataRow, int* prevLevel, int* nextLevel) {
  InstantReadRecordEnter(dataRow);
  auto leave = Finally([&] { InstantReadRecordLeave(); });
  if (prevLevel) *prevLevel = FIntMemTable->GetPrevVisibleTreeNodeLevel();
  if (nextLevel) *nextLevel = FIntMemTable->GetNextVisibleTreeNodeLevel();
  return FIntMemTable->GetTreeNodeLevel();
}

// A drag starts only from the indicator column on a shown data row. With bookmark selection
// allowed, the row must be selected and no Shift, Alt or Ctrl may be held. With checkOnly the
// tests run and nothing changes.
bool TCustomVAZideRu::CheckBeginRowMoving(int x, int y, bool checkOnly) {
  TDataSet* ds = GetDataSet();
  if (!FDataLink->GetActive() || !ds || !FOptionsEh.Contains(dghRecordMoving)) return false;
  TGridCoord cell = MouseCoord(x, y);
  int offset = GetTopDataOffset();
  if (cell.X < 0 || cell.X >= FIndicatorOffset || cell.Y < offset || cell.Y >= GetRowCount()) return false;
  if (ds->Eof() && ds->Bof()) return false;
  int dataRow = cell.Y - offset;
  // The rows below the last shown record have no record to drag.
  if (dataRow >= InstantReadRecordCount()) return false;
  TBookmark bookmark;
  int level = -1;
  {
    // The bookmark and level belong to the row under the mouse, not to the current record; the
    // guard points the buffer back afterwards.
    InstantReadRecordEnter(dataRow);
    auto leave = Finally([&] { InstantReadRecordLeave(); });
    bookmark = ds->GetBookmark();
    if (ViewScroll() && FIntMemTable->MemTableIsTreeList()) level = FIntMemTable->GetTreeNodeLevel();
  }
  if (FAllowedSelections.Contains(gstRecordBookmarks)) {
    int index = 0;
    if (!FBookmarkList->Find(bookmark, index)) return false;
    TShiftState shift = KeyboardStateToShiftState();
    if (shift.Contains(ssShift) || shift.Contains(ssAlt) || shift.Contains(ssCtrl)) return false;
  }
  if (checkOnly) return true;
  // Source and target start equal, so the first line is drawn at the pressed row.
  FMoveFromRow = FMoveToRow = cell.Y;
  FMoveBookmark = bookmark;
  FMoveFromLevel = level;
  if (!BeginDataRowDrag(FMoveFromRow, FMoveToRow, TPoint{x, y})) return true;
  FVAZideRuState = dgsRowMoving;
  Update();
  FMoveLineLeft = CalcLeftMoveLine(FMoveToRow, TPoint{x, y}, FMoveToLevel);
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  DrawDataRowMove(FMoveLineLeft, info.Horz.GridBoundary);
  // The flag lets EndRowMoving kill the timer only when it was set.
  SetTimer(kRowMoveTimerEh, kRowMoveTimerStartEh);
  FMoveTimerActive = true;
  return true;
}

// Returns the x where the drop line starts and sets level to the tree level a drop there gives.
// Example: left 20, node level 1, next level 2, target below the source: level 2, start 56; a
// mouse at x 100 asks for (100-20)/18 = 4 but is held to prevLevel+1 = 2.
int TCustomVAZideRu::CalcLeftMoveLine(int row, const TPoint& mousePt, int& level) {
  level = -1;
  // Outside a tree the line starts at 0 and level stays -1.
  if (!ViewScroll() || !FIntMemTable->MemTableIsTreeList()) return 0;
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int left = CellRect(FIndicatorOffset, GetTopRow()).Left;
  int dataRows = InstantReadRecordCount();
  if (dataRows == 0) return left;
  // A target row outside the shown records is read as the nearest shown one.
  int r = std::clamp(row - GetTopDataOffset(), 0, dataRows - 1);
  int prevLevel = 0, nextLevel = 0;
  int nodeLevel = TreeLevelOfDataRow(r, &prevLevel, &nextLevel);
  if (nextLevel <= 0) nextLevel = 1;
  level = nodeLevel;
  int start = left + level * kTreeIndentEh;
  int compareAt = start;
  int sourceRow = FMoveFromRow - GetTopDataOffset();
  // Below the source the drop goes under the target row, so that row becomes the previous node and
  // the next level is the default.
  if (r > sourceRow) {
    prevLevel = nodeLevel;
    level = nextLevel;
    start = left + nextLevel * kTreeIndentEh;
  }
  if (r >= sourceRow) compareAt = left + nextLevel * kTreeIndentEh;
  if (mousePt.X > compareAt) {
    // The mouse may choose a deeper level, but at most one below the node that would precede the
    // dropped rows.
    level = std::min((mousePt.X - left) / kTreeIndentEh, prevLevel + 1);
    start = left + level * kTreeIndentEh;
  }
  return start;
}

// The line goes under the target row when moving down, or on the source row when a shallower level
// was chosen, and over it otherwise. An already shown line is moved, not shown again.
void TCustomVAZideRu::DrawDataRowMove(int left, int right) {
  if (FVAZideRuState != dgsRowMoving) return;
  bool down = FMoveFromRow < FMoveToRow || (FMoveFromRow == FMoveToRow && FMoveToLevel < FMoveFromLevel);
  TRect cell = CellRect(0, FMoveToRow);
  int y = down ? cell.Bottom : cell.Top;
  TGridMoveLineEh* line = GetMoveLineEh();
  if (FMoveLineShown)
    line->MoveToFor(this, TPoint{left, y});
  else
    line->StartShow(this, TPoint{left, y}, false, right - left);
  FMoveLineLeftShown = left;
  FMoveLineRightShown = right;
  FMoveLineShown = true;
}

void TCustomVAZideRu::HideDataRowMove() {
  // The flag is cleared even when nothing was shown.
  if (FMoveLineShown) GetMoveLineEh()->Hide();
  FMoveLineShown = false;
}

// Follows the mouse during a drag. At the top or bottom edge the grid scrolls one row (by top row
// in a tree view, by moving the dataset otherwise) and the target becomes the edge row. The line
// moves only when the datasets accept the target in a check-only move.
void TCustomVAZideRu::MoveDataRowAndScroll(int x, int y, int row, const TPoint& mousePt) {
  if (FVAZideRuState != dgsRowMoving) return;
  if (UseRightToLeftAlignment()) x = GetClientWidth() - x;
  int level = -1;
  int lineLeft = CalcLeftMoveLine(row, TPoint{x, mousePt.Y}, level);
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int offset = GetTopDataOffset();
  int dataTop = CellRect(0, GetTopRow()).Top;
  int lastVisible = std::min(GetRowCount() - 1, GetTopRow() + std::max(0, GetVisibleRowCount() - 1));
  if (ViewScroll()) {
    // Nothing changes on the same line position and row, or when pushing past the first or last
    // row that cannot scroll further.
    if ((lineLeft == FMoveLineLeft && row == FMoveToRow) || (y < dataTop && FMoveToRow == GetTopRow() && GetTopRow() == offset) ||
        (y > info.Vert.GridBoundary && FMoveToRow == GetRowCount() - 1))
      return;
    if (y < dataTop) {
      if (GetTopRow() > offset) {
        HideDataRowMove();
        SetTopRow(GetTopRow() - 1);
        Update();
      }
      row = GetTopRow();
    } else if (y > info.Vert.GridBoundary) {
      if (lastVisible < GetRowCount() - 1) {
        HideDataRowMove();
        SetTopRow(GetTopRow() + 1);
        Update();
      }
      row = std::min(GetRowCount() - 1, GetTopRow() + std::max(0, GetVisibleRowCount() - 1));
    }
    if (row < 0) row = FMoveToRow;
  } else {
    if (row == FMoveToRow && y >= dataTop && y <= info.Vert.GridBoundary) return;
    TDataSet* ds = GetDataSet();
    if (row >= GetRowCount() || y > info.Vert.GridBoundary) {
      HideDataRowMove();
      // The current record is moved past the last buffered record, so the buffer scrolls and a
      // further row comes into view.
      ds->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord());
      ds->MoveBy(1);
      row = GetRowCount() - 1;
    } else if (row < offset) {
      HideDataRowMove();
      ds->MoveBy(-FDataLink->GetActiveRecord());
      ds->MoveBy(-1);
      row = offset;
    }
  }
  // A refused target keeps the line and the target where they were.
  if (!MoveSelectedDataRows(row - offset, level, true)) return;
  HideDataRowMove();
  FMoveToRow = row;
  FMoveToLevel = level;
  DrawDataRowMove(lineLeft, info.Horz.GridBoundary);
  FMoveLineLeft = lineLeft;
}

// Stopping always kills the timer, hides the line and leaves the moving state. Only an accepted
// drop that EndRowDrag does not veto moves records.
void TCustomVAZideRu::EndRowMoving(int x, int y, bool accept) {
  if (FMoveTimerActive) KillTimer(kRowMoveTimerEh);
  FMoveTimerActive = false;
  HideDataRowMove();
  FVAZideRuState = dgsNormal;
  if (!accept) return;
  if (!EndRowDrag(FMoveFromRow, FMoveToRow, TPoint{x, y})) return;
  // Dropping on the source row at its own level moves nothing.
  if (FMoveFromRow == FMoveToRow && FMoveToLevel == FMoveFromLevel) return;
  MoveSelectedDataRows(FMoveToRow - GetTopDataOffset(), FMoveToLevel, false);
}

// Moves all selected rows when bookmarks are selected, else only the pressed row, through a
// one-item list.
bool TCustomVAZideRu::MoveSelectedDataRows(int toDataRow, int treeLevel, bool checkOnly) {
  if (FBookmarkList->Count() > 0) {
    bool moved = MoveDataRows(FBookmarkList.get(), toDataRow, treeLevel, checkOnly);
    // A dataset that moves the records writes their new bookmarks into the list itself.
    if (!checkOnly && FBookmarkList->Count() > 0) FSelection->SetSelectionType(gstRecordBookmarks);
    return moved;
  }
  TBMListEh single;
  single.AppendItem(FMoveBookmark);
  return MoveDataRows(&single, toDataRow, treeLevel, checkOnly);
}

// The handler, when set, replaces the default move entirely.
bool TCustomVAZideRu::MoveDataRows(TBMListEh* bookmarkList, int toDataRow, int treeLevel, bool checkOnly) {
  int toRecNo = DataRowToRecNo(toDataRow);
  if (OnMoveRecords) return OnMoveRecords(this, bookmarkList, toRecNo, treeLevel, checkOnly);
  return DefaultMoveDataRows(bookmarkList, toRecNo, treeLevel, checkOnly);
}

// Example of the restore: a buffer of 10 records with the active record at 7 and RecNo 57 gives
// distance 7-5+1 = 3 and middle RecNo 54. After the move the dataset goes to 54 and then 3
// forward.
bool TCustomVAZideRu::DefaultMoveDataRows(TBMListEh* bookmarkList, int toRecNo, int treeLevel, bool checkOnly) {
  if (!GetDataSource() || !GetDataSet()) return false;
  if (ViewScroll()) return FIntMemTable->MoveRecords(bookmarkList, toRecNo, treeLevel, checkOnly);
  if (!FCenter) return false;
  // Other datasets move records through the centre. The rows on the screen stay where they were:
  // the buffer's middle record is found again, then the current row's distance from it.
  TDataSet* ds = GetDataSet();
  const int count = FDataLink->GetActive() ? FDataLink->GetRecordCount() : 0;
  const int distance = count > 0 ? FDataLink->GetActiveRecord() - count / 2 + (count + 1) % 2 : 0;
  const int middleRecNo = ds->GetActive() ? ds->GetRecNo() - distance : -1;
  const bool moved = FCenter->MoveRecords(this, bookmarkList, toRecNo, checkOnly);
  // A check-only call, an unknown record number (below 1) or a closed dataset leaves the position
  // as the centre left it.
  if (checkOnly || middleRecNo < 1 || !ds->GetActive()) return moved;
  ds->SetRecNo(middleRecNo);
  ds->MoveBy(distance);
  return moved;
}

bool TCustomVAZideRu::NeedBufferedPaint() {
  // Tree lines and row panels or multi-line titles are painted through a buffer.
  if (ViewScroll() && FIntMemTable->MemTableIsTreeList() && FOptions.Contains(dgRowLines)) return true;
  return FRowPanel->GetActive() || FUseMultiTitle;
}
