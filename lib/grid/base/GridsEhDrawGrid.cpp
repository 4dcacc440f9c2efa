// The owner-drawn grids: TCustomDrawGridEh maps the base grid's hooks to published events
// (cell drawing, editing texts, cell selection, moves, scrolling); TDrawGridEh publishes them.
#include "grid/base/GridsEh.h"

void TCustomDrawGridEh::MouseToCell(int x, int y, int& aCol, int& aRow) {
  TGridCoord c = MouseCoord(x, y);
  aCol = c.X;
  aRow = c.Y;
}

String TCustomDrawGridEh::GetEditMask(int aCol, int aRow) {
  String r;
  if (OnGetEditMask) OnGetEditMask(this, aCol, aRow, r);
  return r;
}

String TCustomDrawGridEh::GetEditText(int aCol, int aRow) {
  String r;
  if (OnGetEditText) OnGetEditText(this, aCol, aRow, r);
  return r;
}

void TCustomDrawGridEh::SetEditText(int aCol, int aRow, const String& value) {
  if (OnSetEditText) OnSetEditText(this, aCol, aRow, value);
}

bool TCustomDrawGridEh::SelectCell(int aCol, int aRow) {
  bool r = true;
  if (OnSelectCell) OnSelectCell(this, aCol, aRow, r);
  return r;
}

void TCustomDrawGridEh::ColumnMoved(int fromIndex, int toIndex) {
  if (OnColumnMoved) OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomDrawGridEh::RowMoved(int fromIndex, int toIndex) {
  if (OnRowMoved) OnRowMoved(this, fromIndex, toIndex);
}

void TCustomDrawGridEh::TopLeftChanged() {
  TCustomGridEh::TopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomDrawGridEh::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  if (!OnDrawCell) return;
  if (!UseRightToLeftAlignment()) {
    OnDrawCell(this, aCol, aRow, aRect, aState);
    return;
  }
  // The event sees unmirrored coordinates on a canvas with normal orientation.
  TRect r = aRect;
  int cw = GetClientWidth();
  r = TRect(cw - aRect.Right, aRect.Top, cw - aRect.Left, aRect.Bottom);
  ChangeGridOrientation(false);
  OnDrawCell(this, aCol, aRow, r, aState);
  ChangeGridOrientation(true);
}
