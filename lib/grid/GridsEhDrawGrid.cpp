// The owner-drawn grids: TCustomDrawGridEh maps the base grid's hooks to published events
// (cell drawing, editing texts, cell selection, moves, scrolling); TDrawGridEh publishes them.
#include "grid/GridsEh.h"

void TCustomDrawGridEh::MouseToCell(int X, int Y, int& ACol, int& ARow) {
  TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

String TCustomDrawGridEh::GetEditMask(int ACol, int ARow) {
  String r;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, r);
  return r;
}

String TCustomDrawGridEh::GetEditText(int ACol, int ARow) {
  String r;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, r);
  return r;
}

void TCustomDrawGridEh::SetEditText(int ACol, int ARow, const String& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

bool TCustomDrawGridEh::SelectCell(int ACol, int ARow) {
  bool r = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, r);
  return r;
}

void TCustomDrawGridEh::ColumnMoved(int FromIndex, int ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGridEh::RowMoved(int FromIndex, int ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGridEh::TopLeftChanged() {
  TCustomGridEh::TopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomDrawGridEh::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (!OnDrawCell) return;
  if (!UseRightToLeftAlignment()) {
    OnDrawCell(this, ACol, ARow, ARect, AState);
    return;
  }
  // The event sees unmirrored coordinates on a canvas with normal orientation.
  TRect r = ARect;
  int cw = GetClientWidth();
  r = TRect(cw - ARect.Right, ARect.Top, cw - ARect.Left, ARect.Bottom);
  ChangeGridOrientation(false);
  OnDrawCell(this, ACol, ARow, r, AState);
  ChangeGridOrientation(true);
}
