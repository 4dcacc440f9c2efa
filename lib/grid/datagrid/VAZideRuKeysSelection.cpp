// The keyboard's side of the grid's selection: which kinds the settings still allow, and moving
// the current column with Shift held (the rectangle follows the current cell).
#include "grid/datagrid/VAZideRu.h"

void TCustomVAZideRu::SetAllowedSelections(TVAZideRuAllowedSelections value) {
  FAllowedSelections = value;
  const TVAZideRuSelectionType kind = FSelection->GetSelectionType();
  if (kind != gstNon && !value.Contains(kind)) ClearSelection();
}

void TCustomVAZideRu::KeyMoveCol(int dataCol, int direction, bool select) {
  const int count = FColumns->GetCount();
  TDataSet* ds = GetDataSet();
  if (count == 0 || !ds) return;
  const bool rectangle = select && CanSelectType(gstRectangle);
  TVAZideRuSelectionRect* rect = FSelection->GetRect();
  if (rectangle && FSelection->GetSelectionType() != gstRectangle) {
    rect->Clear();
    rect->Select(GetSelectedIndex(), ds->GetBookmark(), false);
  }
  FDataLink->UpdateRecord();
  int target = std::clamp(dataCol, 0, count - 1);
  // The walk passes over hidden columns, and over the contra columns, which the current cell
  // never takes.
  auto passed = [&](int i) { return !FColumns->GetColumn(i)->GetVisible() || IsContraDataColumn(i); };
  if (direction != 0) {
    const int step = direction > 0 ? 1 : -1;
    while (target >= 0 && target < count && passed(target)) target += step;
    if (target < 0 || target >= count) return;
  } else if (passed(target)) {
    return;
  }
  if (target != GetSelectedIndex()) SetSelectedIndex(target);
  if (rectangle) rect->Select(GetSelectedIndex(), ds->GetBookmark(), true);
  StopInplaceSearch();
}
