// The data grid's input method: the grid and its cell editor compose text with the input
// method the current column asks for (the grid's own otherwise), and a composition that starts
// in the grid opens the cell editor, which takes it. Also the grid's small questions about the
// mouse and about changing values.
#include "grid/datagrid/VAZideRu.h"

#include "ui/WinApi.h"

void TCustomVAZideRu::SetIme() {
  // The values to return to are those the window was made with: before it exists the grid's own
  // stay as they are.
  if (!HandleAllocated() || FColumns->GetCount() == 0) return;
  TImeName name = FOriginalImeName;
  TImeMode mode = FOriginalImeMode;
  if (TColumnEh* column = GetCurrentColumn()) {
    if (column->GetAssignedValues().Contains(cvImeName)) name = column->GetImeName();
    if (column->GetAssignedValues().Contains(cvImeMode)) mode = column->GetImeMode();
  }
  FImeName = name;
  FImeMode = mode;
  if (TInplaceEdit* editor = InplaceEditor()) {
    editor->SetImeName(name);
    editor->SetImeMode(mode);
  }
  UpdateIme();
}

void TCustomVAZideRu::WMIMEStartComposition(TMessage& message) {
  TCustomGridEh::WMIMEStartComposition(message);
  ShowEditor();
}

bool TCustomVAZideRu::IsMouseInRect(const TRect& rect) const { return PtInRect(rect, ScreenToClient(Mouse_CursorPos())); }

bool TCustomVAZideRu::AllowedOperationUpdate() {
  if (!FDataLink->GetActive()) return false;
  TDataSet* dataSet = FDataLink->GetDataSet();
  if (!FAllowedOperations.Contains(alopUpdateEh) && dataSet->GetState() != dsInsert) return false;
  return !dataSet->IsEmpty() || FAllowedOperations.Contains(alopInsertEh) || FAllowedOperations.Contains(alopAppendEh);
}
