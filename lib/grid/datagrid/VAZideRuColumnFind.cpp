// Columns found by their field's name, and what a point hits in a title cell.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "system/Format.h"
#include "ui/WinApi.h"

// Returns the first column, in collection order, whose field name matches case-insensitively;
// nullptr when none matches, so two columns on one field yield the earlier.
TColumnEh* TCustomVAZideRu::FindFieldColumn(const String& fieldName) const {
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* c = FColumns->GetColumn(i);
    if (c->GetFieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c;
  }
  return nullptr;
}

// The throwing form of FindFieldColumn: a name no column carries raises EInvalidGridOperationEh
// with the name in the message instead of returning nullptr.
TColumnEh* TCustomVAZideRu::GetFieldColumns(const String& fieldName) const {
  TColumnEh* c = FindFieldColumn(fieldName);
  if (!c) throw EInvalidGridOperationEh(Format(LoadResStringEh(_SFieldNameNotFoundEh), {fieldName}));
  return c;
}

bool TCustomVAZideRu::CanDrawFocusRowRect() {
  return !InState(csDesigning) && FOptions.Contains(dgRowSelect) && GetDefaultDrawing() && Focused();
}

// The button sits at the trailing edge, or the leading edge for right-to-left, and is at most half
// the cell wide: a 30-pixel cell caps it at 15. A cell taller than the edit button centres it,
// e.g. height 24 and button 16 give a top 4 pixels down.
bool TCustomVAZideRu::CheckTitleCellFilterButtonPos(TPoint point, const TRect& cellRect, TColumnEh*,
                                                     TRect& buttonRect) {
  TRect r = cellRect;
  if (FOptionsEh.Contains(dghFixed3D)) InflateRect(r, -1, -1);
  const int width = std::min(GetFlat() ? FlatButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL), r.Width() / 2);
  buttonRect = UseRightToLeftAlignment() ? Rect(r.Left, r.Top, r.Left + width, r.Bottom)
                                         : Rect(r.Right - width, r.Top, r.Right, r.Bottom);
  if (GetEditButtonHeight() < r.Height()) {
    buttonRect.Top = r.Top + (r.Height() - GetEditButtonHeight()) / 2;
    buttonRect.Bottom = buttonRect.Top + GetEditButtonHeight();
  }
  return PtInRect(buttonRect, point);
}

int TCustomVAZideRu::GetMouseHitCellState(TGridCoord cell, TPoint point, const TRect& cellRect, TColumnEh* column,
                                          TRect& buttonRect) {
  // Cleared first so callers see an empty rectangle whenever no filter button is hit.
  buttonRect = TRect();
  if (!column || !FOptions.Contains(dgTitles) || !FSTFilter->GetVisible() ||
      FSTFilter->GetLocation() != stflInTitleFilterEh || !column->GetSTFilter()->GetVisible())
    return 0;
  // Only data columns past the indicator, and only the last title row, carry the filter button.
  if (cell.X < FIndicatorOffset || cell.Y != GetTitleRows() - 1) return 0;
  TRect r = cellRect;
  if (FRowPanel->GetActive()) {
    // The panel cell under the point, not the panel's one wide grid cell.
    column = GetColumnInRowPanelAtPos(TPoint(point.X - r.Left, point.Y - r.Top), true);
    if (!column || !column->GetSTFilter()->GetVisible()) return 0;
    r = RowPanelCellRectEh(cellRect, column->GetRowPanelCell());
  } else if (IsUseMultiTitle() && FHeadTree) {
    // Only the column's own band at the bottom of a multi-level title holds the button.
    if (THeadTreeNode* leaf = GetColumnTitleNode(column->GetIndex())) r.Top = r.Bottom - leaf->Height;
    if (point.Y < r.Top) return 0;
  }
  // The result is kMouseHitFilterButtonEh or 0; buttonRect keeps the computed button even when the
  // point misses it.
  return CheckTitleCellFilterButtonPos(point, r, column, buttonRect) ? kMouseHitFilterButtonEh : 0;
}
