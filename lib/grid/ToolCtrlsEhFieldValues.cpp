// The distinct values of one field of any dataset, for the value lists of the grid's title
// filters. The list is rebuilt lazily: changes of the field, the dataset or its structure only
// mark it obsolete, and the next GetValues walks the dataset once.
#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/ToolCtrlsEh.h"

TDatasetFieldValueListEh::TDatasetFieldValueListEh()
    : values_(std::make_unique<TStringList>()),
      dataSource_(std::make_unique<TDataSource>(nullptr)),
      dataLink_(std::make_unique<TDataLinkEh>()) {
  values_->SetSorted(true);
  values_->SetDuplicates(dupIgnore);
  dataLink_->OnDataEvent = [this](TDataEvent Event, std::intptr_t Info) { DataSetEvent(Event, Info); };
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh() {
  dataLink_->OnDataEvent = nullptr;
  dataLink_->SetDataSource(nullptr);
}

void TDatasetFieldValueListEh::SetFieldName(const String& Value) {
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  obsolete_ = true;
}

TDataSet* TDatasetFieldValueListEh::GetDataSet() const { return dataLink_->GetDataSet(); }

void TDatasetFieldValueListEh::SetDataSet(TDataSet* Value) {
  if (dataLink_->GetDataSource() == dataSource_.get() && dataSource_->GetDataSet() == Value) return;
  dataLink_->SetDataSource(dataSource_.get());
  dataSource_->SetDataSet(Value);
  obsolete_ = true;
}

TDataSource* TDatasetFieldValueListEh::GetDataSource() const { return dataLink_->GetDataSource(); }

void TDatasetFieldValueListEh::SetDataSource(TDataSource* Value) {
  if (dataLink_->GetDataSource() == Value) return;
  dataLink_->SetDataSource(Value);
  obsolete_ = true;
}

void TDatasetFieldValueListEh::DataSetEvent(TDataEvent Event, std::intptr_t) {
  if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange) obsolete_ = true;
  // A dataset that closed no longer has these values; the next open rebuilds them.
  if (!dataLink_->GetActive()) obsolete_ = true;
}

TStrings* TDatasetFieldValueListEh::GetValues() {
  if (obsolete_) RefreshValues();
  return values_.get();
}

void TDatasetFieldValueListEh::RefreshValues() {
  values_->Clear();
  if (!dataLink_->GetActive()) return;
  TDataSet* ds = dataLink_->GetDataSet();
  TField* field = ds ? ds->FindField(fieldName_) : nullptr;
  if (!field) return;
  ds->DisableControls();
  try {
    values_->BeginUpdate();
    for (ds->First(); !ds->Eof(); ds->Next()) values_->Add(field->GetAsString());
    values_->EndUpdate();
  } catch (...) {
    values_->EndUpdate();
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  obsolete_ = false;
}
