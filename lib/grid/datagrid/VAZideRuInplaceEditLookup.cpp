// The in-cell editor's lookup list: a lookup field's column drops down its lookup grid over the
// lookup dataset, the arrow keys and the mouse choose a row, and an accepted choice puts the key
// into the grid's edit value and the row's text into the edit text, which the grid writes into
// the key fields when it posts. Escape gives the editor back the text it had.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/DBLookupGridsEh.h"
#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// The drop-down's rows: the column's list source narrows the field's lookup table.
TDataSet* LookupDataSetOf(TColumnEh* column) {
  TField* field = column ? column->GetField() : nullptr;
  if (!field || field->GetFieldKind() != fkLookup) return nullptr;
  return column->UsedLookupDataSet();
}

}  // namespace

void TDBGridInplaceEdit::Notification(TComponent* aComponent, TOperation operation) {
  TInplaceEdit::Notification(aComponent, operation);
  if (operation != opRemove || !FDataList || aComponent != FDataList) return;
  const bool active = FActivePopup == FDataList;
  FDataList = nullptr;
  if (!active) return;
  FActivePopup = nullptr;
  FDroppedDown = false;
  if (!InState(csDestroying)) FEditStyle = esSimple;
}

void TDBGridInplaceEdit::LookupGridFollowEditValue() {
  if (!FDroppedDown || !FDataList || FActivePopup != FDataList) return;
  TCustomVAZideRu* grid = GetDataGrid();
  if (grid) FDataList->SetKeyValue(grid->GetGridEditValue());
}

TWinControl* TDBGridInplaceEdit::LookupListPopup(TColumnEh* column) {
  TPopupDataGridEh* list = column->GetDataList();
  if (list != FDataList) {
    if (FDataList) FDataList->RemoveFreeNotification(this);
    FDataList = list;
    list->FreeNotification(this);
  }
  list->SetVisible(false);
  list->SetCtl3D(true);
  list->SetParentCtl3D(false);
  list->SetParent(this);
  list->OnMouseCloseUp = [this](TObject*, bool accept) { CloseUp(accept); };
  return list;
}

bool TDBGridInplaceEdit::PrepareLookupList(TColumnEh* column) {
  TDataSet* lookupData = LookupDataSetOf(column);
  if (!lookupData || !FDataList) return false;
  TField* field = column->GetField();
  if (!FLookupSource) FLookupSource = new TDataSource(this);
  FLookupSource->SetDataSet(lookupData);
  TPopupDataGridEh* list = FDataList;
  list->SetColor(GetColor());
  list->GetFont()->Assign(GetFont());
  list->SetSpecRow(column->GetDropDownSpecRow());
  list->SetShowTitles(column->GetDropDownShowTitles());
  list->SetUseMultiTitle(column->GetDropDownBox()->GetUseMultiTitle());
  // The list shows the display fields; the text of a row is the lookup field's result field.
  const String listFields = column->GetLookupDisplayFields();
  const QStringList names = listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  list->SetDisplayFieldIndex(std::max(0, int(names.indexOf(field->GetLookupResultField()))));
  list->SetListSource(nullptr);
  list->SetKeyField(field->GetLookupKeyFields());
  list->SetListField(listFields);
  list->SetListSource(FLookupSource);
  list->WriteAutoFitColWidths(column->GetDropDownBox()->GetAutoFitColWidths());
  int rows = column->GetDropDownRows();
  if (lookupData->IsSequenced()) {
    const int count = lookupData->GetRecordCount();
    if (count > 0 && count < rows) rows = count;
  }
  list->SetRowCount(rows);
  int width = column->GetDropDownWidth();
  if (width == -1) {
    width = list->GetBorderSize();
    for (int i = 0; i < list->GetVisibleColumns()->Count(); ++i)
      width += list->GetVisibleColumns()->GetColumn(i)->GetWidth() + list->GetGridLineWidth();
  } else if (width <= 0) {
    width = GetWidth();
  }
  list->SetWidth(std::max(width, GetWidth()));
  // The key the cell holds: the one chosen in this edit, else the record's own.
  TCustomVAZideRu* grid = GetDataGrid();
  Variant key = grid ? grid->GetGridEditValue() : Variant(Null());
  if (VarIsNull(key) && !field->GetKeyFields().isEmpty())
    key = field->GetDataSet()->GetFieldValue(field->GetKeyFields());
  list->SetKeyValue(key);
  list->GetSizeGrip()->SetVisible(column->GetDropDownSizing());
  list->SetSizeChanged(false);
  return true;
}

Variant TDBGridInplaceEdit::TakeLookupChoice(TColumnEh* column) {
  if (!FDataList) return Null();
  if (FDataList->GetSizeChanged() && column) {
    // The user's size is kept for the next drop-down.
    column->SetDropDownRows(FDataList->GetRowCount());
    column->SetDropDownWidth(FDataList->GetWidth());
  }
  return FDataList->GetKeyValue();
}

void TDBGridInplaceEdit::ReleaseLookupList() {
  if (FDataList) {
    FDataList->SetListSource(nullptr);
    FDataList->WriteAutoFitColWidths(false);
  }
  if (FLookupSource) FLookupSource->SetDataSet(nullptr);
}

void TDBGridInplaceEdit::AcceptLookupChoice(TCustomVAZideRu* grid, TColumnEh* column, const Variant& key) {
  TField* field = column->GetField();
  if (!field || field->GetFieldKind() != fkLookup || !LookupKeyFieldsModifiable(field)) return;
  if (!grid->CanEditModifyText() || !column->CanModify(true)) return;
  const String text = FDataList ? FDataList->GetDisplayText() : String();
  try {
    TGridDataLinkEh* link = grid->GetDataLink();
    link->Edit();
    if (link->GetEditing()) {
      link->Modified();
      grid->SetGridEditValue(key);
      grid->SetGridEditText(text);
    }
  } catch (const Exception&) {
    // The cell shows the field's own text, marked as changed, and the error goes on up.
    SetText(column->GetEditText() + QLatin1Char(' '));
    throw;
  }
  SetText(text);
  SelectAll();
}

bool TDBGridInplaceEdit::LookupListKey(WORD& key, TShiftState shift) {
  if (!FDroppedDown || !FDataList || FActivePopup != FDataList || shift.Contains(ssAlt)) return false;
  if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT) return false;
  FDataList->KeyDown(key, shift);
  if (FDataList->GetDisplayText() != GetText()) {
    // Browsing the list shows the row's text; the grid's edit text keeps the text from before
    // the drop-down until a choice is accepted, so that Escape can give it back.
    FLoading = true;
    auto loaded = Finally([&] { FLoading = false; });
    SetText(FDataList->GetDisplayText());
  }
  key = 0;
  return true;
}
