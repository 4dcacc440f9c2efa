// Dragging the grid's selection: with DragMode dmAutomatic a left press on a cell that is part
// of the selection does not start a new selection; moving the mouse then drags the selection
// to another window or program, in the formats Copy puts on the clipboard, and a release
// without a move toggles the row (Ctrl under dgRowSelect) or clears the selection.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/VAZideRuAddOns.h"
#include "system/ScopeGuard.h"

#include <cstdlib>

void TCustomVAZideRu::WndProc(TMessage& message) {
  const bool leftPress = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK;
  if (!leftPress || GetDragMode() != dmAutomatic) {
    TCustomGridEh::WndProc(message);
    return;
  }
  // The press is the grid's to handle (it may mark a selection drag), not the automatic drag's.
  SetDragMode(dmManual);
  FPressWithAutomaticDrag = true;
  auto back = Finally([&] {
    FPressWithAutomaticDrag = false;
    SetDragMode(dmAutomatic);
  });
  TCustomGridEh::WndProc(message);
}

bool TCustomVAZideRu::MouseMoveStartsSelectionDrag(int x, int y) {
  if (!FPossibleSelectionDrag) return false;
  if (std::abs(x - FDownPoint.X) <= kDefaultDragThreshold && std::abs(y - FDownPoint.Y) <= kDefaultDragThreshold)
    return true;
  FPossibleSelectionDrag = false;
  StopTracking();
  FSelectionDragging = true;
  auto done = Finally([&] { FSelectionDragging = false; });
  BeginDrag(true);
  return true;
}

void TCustomVAZideRu::MouseUpAfterPossibleSelectionDrag(TShiftState shift) {
  FPossibleSelectionDrag = false;
  if (shift.Contains(ssCtrl) && FOptions.Contains(dgRowSelect))
    ToggleCurrentRowSelected();
  else if (FOptionsEh.Contains(dghClearSelection))
    ClearSelection();
}

void TCustomVAZideRu::DoStartDrag(TDragObject& dragObject) {
  if (FSelectionDragging)
    VAZideRuAddOns().WriteExportFormats(
        this, false, [&](TClipboardFormat format, const QByteArray& bytes) { dragObject.SetBuffer(format, bytes); });
  TCustomGridEh::DoStartDrag(dragObject);
}
