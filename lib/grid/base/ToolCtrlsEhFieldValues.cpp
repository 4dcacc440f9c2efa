// The distinct values of one field of any dataset, for the value lists of the grid's title
// filters. The list is rebuilt lazily: changes of the field, the dataset or its structure only
// mark it obsolete, and the next GetValues walks the dataset once.
#include "grid/base/ToolCtrlsEh.h"

#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

TDatasetFieldValueListEh::TDatasetFieldValueListEh()
    : FValues(std::make_unique<TStringList>()),
      FDataSource(std::make_unique<TDataSource>(nullptr)),
      FDataLink(std::make_unique<TDataLinkEh>()) {
  FValues->SetSorted(true);
  FValues->SetDuplicates(dupIgnore);
  FDataLink->OnDataEvent = [this](TDataEvent event, std::intptr_t info) { DataSetEvent(event, info); };
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh() {
  FDataLink->OnDataEvent = nullptr;
  FDataLink->SetDataSource(nullptr);
}

void TDatasetFieldValueListEh::SetFieldName(const String& value) {
  if (FFieldName == value) return;
  FFieldName = value;
  FObsolete = true;
}

TDataSet* TDatasetFieldValueListEh::GetDataSet() const { return FDataLink->GetDataSet(); }

void TDatasetFieldValueListEh::SetDataSet(TDataSet* value) {
  if (FDataLink->GetDataSource() == FDataSource.get() && FDataSource->GetDataSet() == value) return;
  FDataLink->SetDataSource(FDataSource.get());
  FDataSource->SetDataSet(value);
  FObsolete = true;
}

TDataSource* TDatasetFieldValueListEh::GetDataSource() const { return FDataLink->GetDataSource(); }

void TDatasetFieldValueListEh::SetDataSource(TDataSource* value) {
  if (FDataLink->GetDataSource() == value) return;
  FDataLink->SetDataSource(value);
  FObsolete = true;
}

void TDatasetFieldValueListEh::DataSetEvent(TDataEvent event, std::intptr_t) {
  if (event == deDataSetChange || event == dePropertyChange || event == deFieldListChange) FObsolete = true;
  // A dataset that closed no longer has these values; the next open rebuilds them.
  if (!FDataLink->GetActive()) FObsolete = true;
}

TStrings* TDatasetFieldValueListEh::GetValues() {
  if (FObsolete) RefreshValues();
  return FValues.get();
}

void TDatasetFieldValueListEh::RefreshValues() {
  FValues->Clear();
  if (!FDataLink->GetActive()) return;
  TDataSet* ds = FDataLink->GetDataSet();
  TField* field = ds ? ds->FindField(FFieldName) : nullptr;
  if (!field) return;
  {
    ds->DisableControls();
    auto enable = Finally([&] { ds->EnableControls(); });
    FValues->BeginUpdate();
    auto endUpdate = Finally([&] { FValues->EndUpdate(); });
    for (ds->First(); !ds->Eof(); ds->Next()) FValues->Add(field->GetAsString());
  }
  FObsolete = false;

}
