// MemTableEh, updates topic: the binding to a data driver (reading records on demand, applying
// and refreshing through it), copying records from and to other datasets, and the delta table.
#include "grid/memtable/MemTableEh.h"

#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

// ---------------------------------------------------------------------------------------------
// Data driver

void TCustomMemTableEh::SetDataDriver(TDataDriverEh* value) {
  if (value == FDataDriver) return;
  if (value && FExternalMemData)
    throw Exception(MemTableEhConsts::SDataDriverWithExternalMemData);
  if (FDataDriver) {
    FDataDriver->SetDataDriverConsumer(nullptr);
    FDataDriver->RemoveFreeNotification(this);
  }
  if (value)
    if (auto* other = dynamic_cast<TCustomMemTableEh*>(value->GetDataDriverConsumer()); other && other != this)
      other->SetDataDriver(nullptr);
  FDataDriver = value;
  // Changes are resolved through the driver; without one applying only merges the change log,
  // so the records list need not carry each change to the view.
  if (value) {
    value->SetDataDriverConsumer(this);
    value->FreeNotification(this);
    FRecordsView->OnApplyUpdates = [this](TMemTableDataEh* data) { MTApplyUpdates(data); };
    FRecordsView->OnFetchRecords = [this](int count) { return DoFetchRecords(count); };
  } else {
    FRecordsView->OnApplyUpdates = nullptr;
    FRecordsView->OnFetchRecords = nullptr;
  }
  DriverStructChanged();
}

void TCustomMemTableEh::DriverStructChanged() { DataEvent(dePropertyChange, 0); }

void TCustomMemTableEh::MTApplyUpdates(TMemTableDataEh* data) { InternalApplyUpdates(data, -1); }

int TCustomMemTableEh::DoFetchRecords(int count) {
  if (!FDataDriver) return 0;
  TMemTableDataEh* data = ActiveMemTableData();
  const int before = FRecordsView->ViewItemsCount();
  int read = FDataDriver->ReadData(data, count);
  // Records the view does not show (filtered out, detail of another master) do not count: read
  // on until the view has the rows asked for or the driver is exhausted.
  if (count > 0)
    while (!FDataDriver->GetProviderEOF() && FRecordsView->ViewItemsCount() < before + count)
      read += FDataDriver->ReadData(data, 1);
  return read;
}

void TCustomMemTableEh::PrepareDriverForOpen() {
  if (GetMasterSource() && (FMasterDetailSide == mdsOnProviderEh || FMasterDetailSide == mdsOnSelfAfterProviderEh))
    SetParamsFromCursor();
  // The driver's rows are read again on every opening: the table starts empty.
  TMemTableDataEh* data = ActiveMemTableData();
  data->DestroyTable();
  FDataDriver->GetDataReader();
  FDataDriver->BuildDataStruct(data->GetDataStruct());
  data->StructChanged();
}

void TCustomMemTableEh::RefreshRecord() {
  CheckActive();
  if (!FDataDriver || GetRecordCount() == 0) return;
  CheckBrowseMode();
  UpdateCursorPos();
  TMemoryRecordEh* rec = FRecordsView->GetViewRecord(FRecordPos);
  if (!rec) return;
  // The fresh values arrive as the refresh version and become the record's values at once.
  FDataDriver->RefreshRecord(rec);
  Resync({});
}

int TCustomMemTableEh::InternalApplyUpdates(TMemTableDataEh* aMemTableData, int) {
  if (FDataDriver) return FDataDriver->ApplyUpdates(aMemTableData);
  // Without a data driver there is nobody to resolve to: applying merges the change log.
  FRecordsView->MergeChangeLog();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Copying records

void AssignRecord(TDataSet* source, TDataSet* dest) {
  for (TField* f : *dest->GetFields()) {
    if (f->GetFieldKind() != fkData) continue;
    if (TField* s = source->FindField(f->GetFieldName())) f->SetAsVariant(s->GetAsVariant());
  }
}

void TCustomMemTableEh::FetchRecord(TDataSet* source) {
  CheckBrowseMode();
  TRecordsListEh* list = ActiveMemTableData()->GetRecordsList();
  TMemoryRecordEh* rec = FRecordsView->NewRecord();
  try {
    for (TField* f : *GetFields()) {
      if (f->GetFieldNo() <= 0) continue;
      if (TField* s = source->FindField(f->GetFieldName()))
        rec->SetDataValue(f->GetFieldNo() - 1, dvvValueEh, s->GetAsVariant());
    }
    list->FetchRecord(rec);
  } catch (...) {
    if (!rec->GetAttached()) delete rec;
    throw;
  }
}

int TCustomMemTableEh::LoadFromDataSet(TDataSet* source, int recordCount, TLoadMode mode, bool useCachedUpdates) {
  if (!source || source == this) return 0;
  DisableControls();
  source->DisableControls();
  auto enable = Finally([&] {
    source->EnableControls();
    EnableControls();
  });
  const bool sourceWasActive = source->GetActive();
  source->Open();
  source->CheckBrowseMode();
  source->UpdateCursorPos();
  if (mode == lmCopy) {
    Close();
    TMemTableDataEh* data = ActiveMemTableData();
    data->DestroyTable();
    data->GetDataStruct()->BuildStructFromFields(source->GetFields());
    data->StructChanged();
  }
  if (!GetActive()) Open();
  CheckBrowseMode();
  if (recordCount <= 0) source->First();
  int taken = 0;
  BeginRecordsViewUpdate();
  {
    auto endUpdate = Finally([&] { EndRecordsViewUpdate(false); });
    while (!source->Eof() && (recordCount <= 0 || taken < recordCount)) {
      if (useCachedUpdates && FCachedUpdates) {
        Append();
        AssignRecord(source, this);
        Post();
      } else {
        FetchRecord(source);
      }
      taken++;
      source->Next();
    }
  }
  First();
  if (!sourceWasActive) source->Close();
  return taken;
}

int TCustomMemTableEh::SaveToDataSet(TDataSet* dest, int recordCount) {
  if (!dest || dest == this) return 0;
  CheckBrowseMode();
  UpdateCursorPos();
  DisableControls();
  dest->DisableControls();
  auto enable = Finally([&] {
    dest->EnableControls();
    EnableControls();
  });
  if (dest->GetActive())
    dest->CheckBrowseMode();
  else
    dest->Open();
  if (recordCount <= 0) First();
  int written = 0;
  while (!Eof() && (recordCount <= 0 || written < recordCount)) {
    dest->Append();
    AssignRecord(this, dest);
    dest->Post();
    written++;
    Next();
  }
  dest->First();
  return written;
}

TCustomMemTableEh* TCustomMemTableEh::CreateDeltaDataSet() {
  auto delta = std::make_unique<TCustomMemTableEh>(nullptr);
  GetFieldDefs()->Update();
  delta->GetFieldDefs()->Assign(GetFieldDefs());
  delta->SetCachedUpdates(true);
  delta->CreateDataSet();
  return delta.release();
}
