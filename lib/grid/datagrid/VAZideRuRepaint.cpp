// What the data grid repaints when records change: a changed field repaints the cells that show
// it, a changed record repaints its own row (with the rows it is compared with and the footer that
// shows record values), an insert or a delete repaints the rows from its place down, and only
// changes the table does not describe row by row (a new sort order, a filter, a field's new display
// format) repaint the whole window.
#include "grid/datagrid/VAZideRu.h"

#include <algorithm>
#include <utility>

namespace {

// Every visible cell shows its own field and nothing else: no calculated or lookup value, no text
// or drawing handler, no cell compared with its neighbours.
bool CellsShowOnlyTheirField(TCustomVAZideRu* grid) {
  if (!grid->CanRepaintRecordRowsOnly() || grid->RowsShowNeighbours()) return false;
  // A handler of the program may draw a cell from any field of the record.
  if (grid->OnGetCellParams || grid->OnAdvDrawDataCell || grid->OnDrawColumnCell || grid->OnDrawDataCell) return false;
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); i++) {
    TColumnEh* column = columns->GetColumn(i);
    if (!column->GetVisible()) continue;
    if (column->OnGetCellParams || column->OnAdvDrawDataCell) return false;
    TField* f = column->GetField();
    // Calculated and lookup values follow other fields without a change event of their own.
    if (f && (f->GetFieldKind() != fkData || f->OnGetText)) return false;
  }
  return true;
}

// Repaints the cells of the current record that show Field; false when other cells may follow
// the field too and the whole record row has to be repainted.
bool InvalidateFieldCells(TCustomVAZideRu* grid, TField* field) {
  if (!field || !CellsShowOnlyTheirField(grid)) return false;
  const int row = grid->CurrentRecordRow();
  if (row < grid->GetFixedRows() || row >= grid->GetRowCount()) return false;
  const bool panel = grid->GetRowPanel()->GetActive();
  // A panel's cells are placed from the panel's own corner, which a part-way scroll or a
  // right-to-left grid moves out of the visible cell's rectangle.
  const TPoint inCell = grid->GetInCellScrollOffset();
  if (panel && (inCell.X != 0 || inCell.Y != 0 || grid->UseRightToLeftAlignment())) return false;
  const TRect rowRect = panel ? grid->CellRect(grid->GetIndicatorOffset(), row) : TRect();
  if (panel && IsRectEmpty(rowRect)) return false;  // no panel laid out to place the cells in
  const int colLine = grid->GetOptions().Contains(dgColLines) ? grid->GetGridLineWidth() : 0;
  const int rowLine = grid->GetOptions().Contains(dgRowLines) ? grid->GetGridLineWidth() : 0;
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); i++) {
    TColumnEh* column = columns->GetColumn(i);
    if (!column->GetVisible() || column->GetField() != field) continue;
    if (!panel) {
      grid->InvalidateCell(grid->DataToRawColumn(i), row);
      continue;
    }
    const TRowPanelCellEh& cell = column->GetRowPanelCell();
    TRect r(rowRect.Left + cell.DataLeft, rowRect.Top + cell.CellTop,
            rowRect.Left + cell.DataLeft + cell.DataWidth + colLine, rowRect.Top + cell.CellTop + cell.CellHeight + rowLine);
    IntersectRect(r, r, rowRect);
    if (!IsRectEmpty(r)) grid->InvalidateRect(&r, false);
  }
  return true;
}

}  // namespace

bool TCustomVAZideRu::CanRepaintRecordRowsOnly() const {
  if (FDataGrouping->IsGroupingWorks()) return false;
  return !(FIntMemTable && FIntMemTable->MemTableIsTreeList());
}

bool TCustomVAZideRu::RowsShowNeighbours() const {
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (column->GetVisible() && column->GetHideDuplicates()) return true;
  }
  return false;
}

bool TCustomVAZideRu::FooterShowsRecords() const {
  if (FFooterRowCount <= 0) return false;
  if (OnGetFooterParams || OnDrawFooterCell) return true;  // a handler may show anything
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* column = FColumns->GetColumn(i);
    for (int row = 0; row < FFooterRowCount; row++) {
      TFooterValueType type = column->UsedFooter(row)->GetValueType();
      if (type != fvtNon && type != fvtStaticText) return true;
    }
  }
  return false;
}

int TCustomVAZideRu::CurrentRecordRow() {
  if (!ViewScroll()) return GetRow();
  int cur = FIntMemTable->GetInstantReadCurRowNum();
  return cur >= 0 ? cur + GetTopDataOffset() : -1;
}

void TCustomVAZideRu::InvalidateRecordRow(int row) {
  if (!HandleAllocated() || row < GetFixedRows() || row >= GetRowCount()) return;
  if (!CanRepaintRecordRowsOnly()) {
    Invalidate();
    return;
  }
  InvalidateRow(row);
  if (!RowsShowNeighbours()) return;
  // A hidden duplicate shows against the row above; the row above draws its joining line
  // against this one.
  if (row - 1 >= GetFixedRows()) InvalidateRow(row - 1);
  if (row + 1 < GetRowCount()) InvalidateRow(row + 1);
}

void TCustomVAZideRu::InvalidateRowsFrom(int row) {
  if (!HandleAllocated()) return;
  if (!CanRepaintRecordRowsOnly()) {
    Invalidate();
    return;
  }
  if (RowsShowNeighbours()) row--;
  // Rows above the window moved too: every row shown is another record now.
  row = std::max(row, GetTopRow());
  if (row >= GetRowCount()) row = GetRowCount() - 1;
  TRect cells;
  GridRectToScreenRect(TGridRect(0, row, GetFullColCount() - 1, row), cells, true);
  if (IsRectEmpty(cells)) return;  // below the window
  // Down to the window's bottom: the space under the last row and the footer move with them.
  TRect r(0, cells.Top, GetClientWidth(), GetClientHeight());
  InvalidateRect(&r, false);
}

void TCustomVAZideRu::RecordChanged(TField* field) {
  const bool editEntered = std::exchange(FEditEntered, false);
  if (!HandleAllocated()) return;
  // Only the current record changed, also when no field is named (it was read again); a named
  // field changes only the cells that show it. Entering an edit changes no cell of the row.
  const bool editCopy = !field && editEntered && RowShowsItsEdit(CurrentRecordRow());
  if (!editCopy && !InvalidateFieldCells(this, field)) InvalidateRecordRow(CurrentRecordRow());
  InvalidateRecordFooter();
  InvalidateEditorOnTextChange();
}

void TCustomVAZideRu::InvalidateRecordFooter() {
  if (FooterShowsRecords()) InvalidateFooter();
}

bool TCustomVAZideRu::TakeRowEventsRepainted() {
  const bool repainted = FRowEventsRepainted;
  FRowEventsRepainted = false;
  return repainted && ViewScroll() && CanRepaintRecordRowsOnly();
}

bool TCustomVAZideRu::RowShowsItsEdit(int row) {
  // The current row shows the edit buffer while editing (InstantReadEnter), and each field
  // change repainted the cells that show it; other cells, handlers or neighbours may follow
  // the stored record instead.
  TDataSet* ds = GetDataSet();
  return ds && ds->GetState() == dsEdit && ViewScroll() && row == CurrentRecordRow() &&
         CellsShowOnlyTheirField(this);
}
