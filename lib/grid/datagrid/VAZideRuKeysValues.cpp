// Values through the keyboard: the current record takes the previous record's value of the
// selected column (Ctrl+'), and the small readers of columns' fields and texts.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"

void TCustomVAZideRu::SetValueFromPrevRecord() {
  if (!FDataLink->GetActive()) return;
  TColumnEh* column = GetCurrentColumn();
  if (!column) return;
  const auto currentRow = [&] { return ViewScroll() ? GetRow() - GetTopDataOffset() : FDataLink->GetActiveRecord(); };
  if (currentRow() <= 0) return;
  TField* field = column->GetField();
  // Puts the dataset into edit state; the previous row is read afterwards, from the buffer as
  // the edit left it.
  if (!field || !column->CanModify(true)) return;
  const int row = currentRow();
  if (row <= 0) return;
  String text;
  Variant value;
  {
    InstantReadRecordEnter(row - 1);
    auto leave = Finally([&] { InstantReadRecordLeave(); });
    if (field->GetFieldKind() == fkLookup && !field->GetKeyFields().isEmpty())
      value = field->GetDataSet()->GetFieldValue(field->GetKeyFields());
    else
      value = field->GetAsVariant();
    text = field->GetAsString();
  }
  ClearSelection();
  column->UpdateDataValues(text, value, false);
  ShowEditor();
  if (InplaceEditorVisible()) InplaceEditor()->SelectAll();
}

TField* TCustomVAZideRu::GetColField(int index) const {
  if (index < 0 || index >= FColumns->GetCount() || !FDataLink->GetActive()) return nullptr;
  return FColumns->GetColumn(index)->GetField();
}

String TCustomVAZideRu::GetFieldValue(int aCol) const {
  return GetColField(aCol) ? FColumns->GetColumn(aCol)->DisplayText() : String();
}

int TCustomVAZideRu::GetFieldCount() const { return FDataLink->GetFieldCount(); }

TField* TCustomVAZideRu::GetFields(int index) const { return FDataLink->GetFields(index); }
