// Keys in a record shown as a panel of cells: moving from cell to cell by the cells' places in
// the panel (left and right on a line, up and down between lines, over to the neighbouring
// record at the panel's edge), and the arrow into an open row detail panel.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"

#include <algorithm>

// ---- where the cells lie in the panel ----

namespace {

bool Overlap(int a, int b, int c, int d) { return (c <= a && a <= d) || (a <= c && c <= b); }

}  // namespace

TColumnEh* TDBGridColumnsEh::GetNextHorzColumn(TColumnEh* column, bool forward, bool toNextLine,
                                                bool tabStopOnly) const {
  if (!column) return nullptr;
  const TRowPanelCellEh& from = column->GetRowPanelCell();
  TColumnEh* sameLine = nullptr;
  TColumnEh* otherLine = nullptr;
  for (int i = 0; i < GetCount(); i++) {
    TColumnEh* c = GetColumn(i);
    if (c == column || !c->GetVisible() || (tabStopOnly && !c->IsTabStop())) continue;
    const TRowPanelCellEh& cell = c->GetRowPanelCell();
    if (cell.CellTop == from.CellTop) {
      if (forward ? cell.CellLeft <= from.CellLeft : cell.CellLeft >= from.CellLeft) continue;
      const TRowPanelCellEh* best = sameLine ? &sameLine->GetRowPanelCell() : nullptr;
      if (!best || (forward ? cell.CellLeft < best->CellLeft : cell.CellLeft > best->CellLeft)) sameLine = c;
      continue;
    }
    if (forward ? cell.CellTop < from.CellTop : cell.CellTop > from.CellTop) continue;
    const TRowPanelCellEh* best = otherLine ? &otherLine->GetRowPanelCell() : nullptr;
    // Forward: the top-most line below, then its left-most cell; backward the other way round.
    const bool better = !best || (forward ? (cell.CellTop < best->CellTop ||
                                             (cell.CellTop == best->CellTop && cell.CellLeft < best->CellLeft))
                                          : (cell.CellTop > best->CellTop ||
                                             (cell.CellTop == best->CellTop && cell.CellLeft > best->CellLeft)));
    if (better) otherLine = c;
  }
  if (sameLine) return sameLine;
  if (toNextLine && otherLine) return otherLine;
  return column;
}

TColumnEh* TDBGridColumnsEh::GetNextVertColumn(TColumnEh* column, bool down) const {
  if (!column) return nullptr;
  TColumnEh* reference = FCurrentColumn ? FCurrentColumn : column;
  const TRowPanelCellEh& ref = reference->GetRowPanelCell();
  const TRowPanelCellEh& from = column->GetRowPanelCell();
  const int fromBottom = from.CellTop + from.CellHeight;
  TColumnEh* result = nullptr;
  for (int i = 0; i < GetCount(); i++) {
    TColumnEh* c = GetColumn(i);
    if (c == column || !c->GetVisible()) continue;
    const TRowPanelCellEh& cell = c->GetRowPanelCell();
    if (!Overlap(ref.CellLeft, ref.CellLeft + ref.CellWidth, cell.CellLeft, cell.CellLeft + cell.CellWidth)) continue;
    if (down ? cell.CellTop < fromBottom : cell.CellTop + cell.CellHeight > from.CellTop) continue;
    if (!result) {
      result = c;
      continue;
    }
    const TRowPanelCellEh& best = result->GetRowPanelCell();
    // The nearest line first, then the smallest left.
    const bool nearer = down ? cell.CellTop < best.CellTop : cell.CellTop > best.CellTop;
    if (nearer || (cell.CellTop == best.CellTop && cell.CellLeft < best.CellLeft)) result = c;
  }
  return result ? result : column;
}

TColumnEh* TDBGridColumnsEh::GetTopColumn(TColumnEh* column) const {
  // Every step goes to a line strictly above, so the walk ends.
  for (TColumnEh* next = GetNextVertColumn(column, false); next != column; next = GetNextVertColumn(column, false))
    column = next;
  return column;
}

TColumnEh* TDBGridColumnsEh::GetBottomColumn(TColumnEh* column) const {
  for (TColumnEh* next = GetNextVertColumn(column, true); next != column; next = GetNextVertColumn(column, true))
    column = next;
  return column;
}

// ---- the keys ----

void TCustomVAZideRu::RowPanelHorzStep(bool forward) {
  TColumnEh* current = GetCurrentColumn();
  if (!current) return;
  StopInplaceSearch();
  TColumnEh* next = FColumns->GetNextHorzColumn(current, forward, false, false);
  if (next != current) SetSelectedIndex(next->GetIndex());
  FColumns->SetCurrentColumnRef(GetCurrentColumn());
}

void TCustomVAZideRu::RowPanelVertStep(bool down, bool select) {
  TDataSet* ds = GetDataSet();
  TColumnEh* current = GetCurrentColumn();
  if (!ds || !current) {
    if (down)
      NextRowStep(select);
    else
      PriorRowStep(select);
    return;
  }
  // The column the vertical walk started in keeps the walk in its part of the panel.
  TColumnEh* reference = FColumns->GetCurrentColumnRef();
  if (!reference) reference = current;
  FColumns->SetCurrentColumnRef(reference);
  TColumnEh* next = FColumns->GetNextVertColumn(current, down);
  if (next != current) {
    SetSelectedIndex(next->GetIndex());
  } else if (!down || !ds->Eof()) {
    const TBookmark before = ds->GetBookmark();
    const TDataSetState stateBefore = ds->GetState();
    if (down) {
      FCellToCellDownMove = true;
      auto done = Finally([&] { FCellToCellDownMove = false; });
      NextRowStep(select);
    } else {
      PriorRowStep(select);
    }
    // At the first or last record the cell stays where it is.
    const bool moved = ds->GetState() != stateBefore || ds->GetBookmark() != before;
    if (moved) {
      TColumnEh* target = down ? FColumns->GetTopColumn(current) : FColumns->GetBottomColumn(current);
      SetSelectedIndex(target->GetIndex());
    }
  }
  FColumns->SetCurrentColumnRef(reference);
}

void TCustomVAZideRu::FocusRowDetailPanel() {
  if (!FRowDetailPanel->GetActive() || !FRowDetailPanelControl || IsLoading() || InState(csDesigning)) return;
  if (!FRowDetailPanel->GetVisible()) {
    if (!RowHaveDetailPanel()) return;
    FRowDetailPanel->SetVisible(true);
    if (!FRowDetailPanel->GetVisible()) return;
  }
  TWinControl* target = FRowDetailPanel->GetActiveControl();
  if (!target) {
    std::vector<TWinControl*> order;
    FRowDetailPanelControl->GetTabOrderList(order);
    for (TWinControl* c : order)
      if (c->CanFocus() && c->GetTabStop()) {
        target = c;
        break;
      }
  }
  if (target && target->CanFocus()) target->SetFocus();
}
