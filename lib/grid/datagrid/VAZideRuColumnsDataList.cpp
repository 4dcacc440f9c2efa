// A column's drop-down lookup grid: made on first use and kept with the column, so that its
// columns and sizes last from one drop-down to the next. The in-cell editor parents it while it
// serves the column; whichever of the two goes first, the other forgets it.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/DBLookupGridsEh.h"

void TColumnEh::TDataListDeleterEh::operator()(TPopupDataGridEh* dataList) const {
  dataList->OnDestroying = nullptr;
  delete dataList;
}

TPopupDataGridEh* TColumnEh::GetDataList() {
  if (FDataList) return FDataList.get();
  FDataList.reset(new TPopupDataGridEh(nullptr));
  FDataList->SetName(QStringLiteral("DataList"));
  FDataList->SetVisible(false);
  FDataList->SetListField(GetLookupDisplayFields());
  // A parent that frees the grid with itself leaves the column without one.
  FDataList->OnDestroying = [this] { (void)FDataList.release(); };
  return FDataList.get();
}

TDataSet* TColumnEh::UsedLookupDataSet() {
  TDataSource* listSource = FDropDownBox->GetListSource();
  if (listSource && listSource->GetDataSet()) return listSource->GetDataSet();
  return FullListDataSet();
}

TDataSet* TColumnEh::FullListDataSet() {
  TField* field = GetField();
  return field ? field->GetLookupDataSet() : nullptr;
}

// ---- the owner of the drop-down box's lookup grid ----

void TColumnEh::SetDropDownBoxListSource(TDataSource* source) {
  if (source && GetGrid()) source->FreeNotification(GetGrid());
}

TCustomVAZideRu* TColumnEh::GetLookupGrid() { return GetDataList(); }

TDBLookupGridEhOptions TColumnEh::GetOptions() { return GetDataList()->GetOptions(); }

void TColumnEh::SetOptions(TDBLookupGridEhOptions value) { GetDataList()->SetOptions(value); }
