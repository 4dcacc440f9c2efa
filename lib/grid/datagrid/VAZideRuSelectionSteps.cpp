// Stepping the grid's multi-selection while the current record moves: Shift with the arrow and
// page keys, and a mouse dragged over the rows, mark the records passed over (or, in the
// rectangle mode, stretch the rectangle to the new current cell). Going back towards the row
// the selection started on unmarks the rows again; with the toggle flag (Ctrl held, or
// dghClearSelection off) rows flip instead of being set.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/VeDizVCL.h"
#include "system/ScopeGuard.h"

bool TCustomVAZideRu::CanSelectType(TVAZideRuSelectionType type) const {
  if (type == gstNon) return true;
  if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(type)) return false;
  if (type == gstRectangle || type == gstColumns) return !FOptions.Contains(dgRowSelect);
  return true;
}

void TCustomVAZideRu::SetRowSelectionAnchor(const TBookmark& bookmark, bool selected) {
  FSelectionAnchor = bookmark;
  FSelectionAnchorSelected = selected;
  FRowSelectionInProgress = true;
}

void TCustomVAZideRu::DoSelection(bool select, int direction, bool rowOnly, bool maxDirection) {
  TDataSet* ds = GetDataSet();
  if (!ds || !FDataLink->GetActive()) return;
  BeginUpdate();
  auto done = Finally([&] {
    EndUpdate();
    Update();
  });
  if (rowOnly || FOptions.Contains(dgRowSelect))
    StepRowSelection(select, direction, maxDirection);
  else
    StepRectangleSelection(select, direction, maxDirection);
}

// Marks or unmarks the current record; the toggle mode sets the state given, otherwise every
// marked row is simply selected.
void TCustomVAZideRu::MarkCurrentRow(bool toggledState, bool plainState) {
  FBookmarkList->SetCurrentRowSelected(FSelectionToggle ? toggledState : plainState);
}

void TCustomVAZideRu::MarkRowBeforeStep(bool wanted, bool first, int direction) {
  if (!FOptions.Contains(dgMultiSelect)) return;
  if (!wanted) {
    CheckClearSelection();
    return;
  }
  TDataSet* ds = GetDataSet();
  if (first && !FRowSelectionInProgress) {
    SetRowSelectionAnchor(ds->GetBookmark(), FBookmarkList->GetCurrentRowSelected());
    MarkCurrentRow(!FSelectionAnchorSelected, true);
    return;
  }
  const int side = DataSetCompareBookmarks(ds, ds->GetBookmark(), FSelectionAnchor);
  const int sign = direction > 0 ? 1 : -1;
  // Going back towards the anchor: the row left behind loses its mark again.
  if (side != 0 && sign == -side) MarkCurrentRow(FSelectionAnchorSelected, false);
}

void TCustomVAZideRu::StepRowSelection(bool select, int direction, bool maxDirection) {
  const bool wanted = select && CanSelectType(gstRecordBookmarks);
  bool first = true;
  while (direction != 0) {
    MarkRowBeforeStep(wanted, first, direction);
    first = false;
    const int sign = direction > 0 ? 1 : -1;
    if (MoveBy(sign) == 0) break;
    if (wanted && FOptions.Contains(dgMultiSelect)) MarkCurrentRow(!FSelectionAnchorSelected, true);
    if (!maxDirection) direction -= sign;
  }
}

void TCustomVAZideRu::StepRectangleSelection(bool select, int direction, bool maxDirection) {
  TDataSet* ds = GetDataSet();
  TVAZideRuSelectionRect* rect = FSelection->GetRect();
  const bool rectangles = select && CanSelectType(gstRectangle);
  if (rectangles && FSelection->GetSelectionType() != gstRectangle) {
    rect->Clear();
    rect->Select(GetSelectedIndex(), ds->GetBookmark(), false);
  }
  if (maxDirection) {
    if (direction > 0)
      ds->Last();
    else
      ds->First();
  } else {
    MoveBy(direction);
  }
  if (rectangles) rect->Select(GetSelectedIndex(), ds->GetBookmark(), true);
}
