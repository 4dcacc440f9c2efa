// DataDriverEh, base driver topic: reading records from a provider dataset, building the
// table's structure from it, master/detail reader parameters, and resolving changed records
// into the provider with the per-record error actions.
#include "grid/memtable/DataDriverEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

using namespace DataDriverEhConsts;

TDataDriverEh::TDataDriverEh(TComponent* aOwner) : TComponent(aOwner) {}

TDataDriverEh::~TDataDriverEh() {
  // An owned reader is freed with the driver.
  SetProviderEOF(true);
}

// Removal notices clear the stored pointers so no freed component is used later. A removed reader
// is only forgotten, never deleted: FFreeOnEof is reset and FProviderEOF set directly rather than
// through SetProviderEOF.
void TDataDriverEh::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  if (operation != opRemove) return;
  if (aComponent == FProviderDataSet) FProviderDataSet = nullptr;
  if (aComponent == FDataReader) {
    FDataReader = nullptr;
    FFreeOnEof = false;
    FProviderEOF = true;
  }
}

// Registers for free notification on the new provider and drops it from the old one, so
// Notification can null FProviderDataSet when the provider is freed.
void TDataDriverEh::SetProviderDataSet(TDataSet* value) {
  if (value == FProviderDataSet) return;
  if (FProviderDataSet) FProviderDataSet->RemoveFreeNotification(this);
  FProviderDataSet = value;
  if (value) value->FreeNotification(this);
}

// ---------------------------------------------------------------------------------------------
// Reading

void TDataDriverEh::SetProviderEOF(bool value) {
  // Every real change detaches FDataReader, whether the pass ends or starts. The reader is deleted
  // only when the pass ends and the driver owns it (FFreeOnEof).
  if (value == FProviderEOF) return;
  FProviderEOF = value;
  TDataSet* reader = FDataReader;
  FDataReader = nullptr;
  if (value && reader && FFreeOnEof) {
    FFreeOnEof = false;
    delete reader;
  }
}

// An active reader is reused. Otherwise the current pass is ended (freeing an owned reader) and a
// new pass is begun before a reader is produced.
TDataSet* TDataDriverEh::GetDataReader() {
  if (FDataReader && FDataReader->GetActive()) return FDataReader;
  // A reader of an earlier pass that the driver owns is released before a new one is made.
  SetProviderEOF(true);
  // Clears ownership even when SetProviderEOF(true) returned early, so a stale flag cannot make
  // the next reader be deleted.
  FFreeOnEof = false;
  SetProviderEOF(false);
  TDataSet* reader = nullptr;
  bool freeOnEof = false;
  // The event takes precedence over the default producer and may leave the reader null, in which
  // case null is returned.
  if (OnProduceDataReader)
    OnProduceDataReader(this, reader, freeOnEof);
  else
    DefaultProduceDataReader(reader, freeOnEof);
  FDataReader = reader;
  FFreeOnEof = freeOnEof;
  return FDataReader;
}

// The provider itself serves as the reader, opened and rewound to its first row. It is never
// owned, so ending a pass does not delete it.
void TDataDriverEh::DefaultProduceDataReader(TDataSet*& dataReader, bool& freeOnEof) {
  if (!FProviderDataSet) return;
  FProviderDataSet->Open();
  FProviderDataSet->First();
  freeOnEof = false;
  dataReader = FProviderDataSet;
}

// A negative count reads until the end, and zero reads nothing. The result counts passes, not
// records: with count 3 and two rows left, rows one and two are fetched, the third pass meets the
// end, and 3 is returned.
int TDataDriverEh::ReadData(TMemTableDataEh* memTableData, int count) {
  if (FProviderEOF || count == 0) return 0;
  TRecordsListEh* list = memTableData->GetRecordsList();
  int read = 0;
  while (true) {
    TMemoryRecordEh* rec = list->NewRecord();
    bool eof = false;
    try {
      if (OnReadRecord)
        OnReadRecord(this, memTableData, rec, eof);
      else
        DefaultReadRecord(memTableData, rec, eof);
    } catch (...) {
      // A record the reader failed to fill was never handed to the list, so it is freed here
      // before the error is passed on.
      delete rec;
      throw;
    }
    // When the end is met, this ends the pass and frees an owned reader before the loop stops.
    SetProviderEOF(eof);
    if (eof) {
      delete rec;
    } else {
      try {
        list->FetchRecord(rec);
      } catch (...) {
        // Once FetchRecord has attached the record, the list owns it, so only an unattached record
        // is deleted.
        if (!rec->GetAttached()) delete rec;
        throw;
      }
    }
    read++;  // the pass that met the end counts too
    if (eof || (count > 0 && read >= count)) break;
  }
  return read;
}

void TDataDriverEh::DefaultReadRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec, bool& providerEOF) {
  // A missing, closed or exhausted reader counts as the end of data, so ReadData stops.
  if (!FDataReader || !FDataReader->GetActive() || FDataReader->Eof()) {
    providerEOF = true;
    return;
  }
  TMTDataStructEh* s = memRec->GetDataStruct();
  // Each data field takes its current value from the reader's current row, and then the reader
  // advances.
  for (int i = 0; i < s->GetCount(); i++) AssignFieldValue(memTableData, memRec, i, dvvValueEh, FDataReader);
  FDataReader->Next();
}

void TDataDriverEh::AssignFieldValue(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec, int dataFieldIndex,
                                     TDataValueVersionEh dataValueVersion, TDataSet* readerDataSet) {
  if (OnAssignFieldValue)
    OnAssignFieldValue(this, memTableData, memRec, dataFieldIndex, dataValueVersion, readerDataSet);
  else
    DefaultAssignFieldValue(memTableData, memRec, dataFieldIndex, dataValueVersion, readerDataSet);
}

void TDataDriverEh::DefaultAssignFieldValue(TMemTableDataEh*, TMemoryRecordEh* memRec, int dataFieldIndex,
                                            TDataValueVersionEh dataValueVersion, TDataSet* readerDataSet) {
  // Fields are matched by name. A data field the reader lacks keeps the value it already had.
  const String name = memRec->GetDataStruct()->GetDataField(dataFieldIndex)->GetFieldName();
  if (TField* f = readerDataSet->FindField(name))
    memRec->SetDataValue(dataFieldIndex, dataValueVersion, f->GetAsVariant());
}

void TDataDriverEh::ConsumerClosed(TObject*) {
  // Closing the consumer closes the provider and ends the pass, which frees an owned reader.
  if (FProviderDataSet) FProviderDataSet->Close();
  SetProviderEOF(true);
}

// ---------------------------------------------------------------------------------------------
// Structure

void TDataDriverEh::BuildDataStruct(TMTDataStructEh* dataStruct) {
  // Priority is the event first, then a produced reader, then the default. The produced-reader
  // path does not call SetAutoIncFields.
  if (OnBuildDataStruct) {
    OnBuildDataStruct(this, dataStruct);
    return;
  }
  if (OnProduceDataReader) {
    if (TDataSet* reader = GetDataReader()) dataStruct->BuildStructFromFields(reader->GetFields());
    return;
  }
  DefaultBuildDataStruct(dataStruct);
}

void TDataDriverEh::DefaultBuildDataStruct(TMTDataStructEh* dataStruct) {
  // An active reader's fields win over the provider's fields.
  if (FDataReader && FDataReader->GetActive()) {
    dataStruct->BuildStructFromFields(FDataReader->GetFields());
    SetAutoIncFields(FDataReader->GetFields(), dataStruct);
    return;
  }
  if (!FProviderDataSet) return;
  // A provider with no fields is opened just long enough to build from its fields, then closed
  // again.
  if (FProviderDataSet->GetFields()->GetCount() == 0) {
    FProviderDataSet->Open();
    dataStruct->BuildStructFromFields(FProviderDataSet->GetFields());
    SetAutoIncFields(FProviderDataSet->GetFields(), dataStruct);
    FProviderDataSet->Close();
    return;
  }
  dataStruct->BuildStructFromFields(FProviderDataSet->GetFields());
  SetAutoIncFields(FProviderDataSet->GetFields(), dataStruct);
}

// Empty in this driver: nothing is marked as auto-increment here.
void TDataDriverEh::SetAutoIncFields(TFields*, TMTDataStructEh*) {}

// ---------------------------------------------------------------------------------------------
// Master/detail parameters

void TDataDriverEh::SetReaderParamsFromCursor(TDataSet* cursor) {
  // Each unbound provider parameter takes the value of the cursor field with the same name.
  // Without a provider or parameters, nothing happens.
  TParams* params = FProviderDataSet ? FProviderDataSet->PSGetParams() : nullptr;
  if (!params) return;
  cursor->GetFieldDefs()->Update();
  for (int i = 0; i < params->GetCount(); i++) {
    TParam* p = params->Items(i);
    if (p->GetBound()) continue;
    p->SetValue(cursor->FieldByName(p->GetName())->GetAsVariant());
    // Keeping the parameter unbound lets the next call overwrite it again, because bound
    // parameters are skipped.
    p->SetBound(false);
  }
}

// Returns true as soon as one parameter differs from the cursor field of the same name. Parameters
// with no such field are ignored.
bool TDataDriverEh::RefreshReaderParamsFromCursor(TDataSet* cursor) {
  TParams* params = FProviderDataSet ? FProviderDataSet->PSGetParams() : nullptr;
  if (!params) return false;
  for (int i = 0; i < params->GetCount(); i++) {
    TParam* p = params->Items(i);
    TField* f = cursor->FindField(p->GetName());
    if (f && !VarEquals(p->GetValue(), f->GetAsVariant())) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Resolving

int TDataDriverEh::ApplyUpdates(TMemTableDataEh* memTableData) {
  TRecordsListEh* list = memTableData->GetRecordsList();
  // Changed-record cleanup runs on every exit, including a rethrown error.
  auto cleanup = Finally([list] { list->CleanupChangedRecs(); });
  int written = 0;
  // The log may not change while it is walked: records are merged in place (their slots
  // emptied), never added.
  const std::vector<TMemoryRecordEh*> log = list->DeltaList();
  for (TMemoryRecordEh* rec : log) {
    if (!rec) continue;
    // The default handler keeps ueaBreakRaiseEh, so without OnUpdateError the first failed record
    // rethrows and stops the walk.
    TUpdateErrorActionEh action = ueaBreakRaiseEh;
    bool applied = false;
    // ueaRetryEh calls UpdateRecord again. Each failure stores a copy of the error on the record
    // before the next try.
    while (true) {
      try {
        UpdateRecord(memTableData, rec);
        applied = true;
        written++;
        break;
      } catch (const EDatabaseError& e) {
        if (OnUpdateError)
          OnUpdateError(this, memTableData, rec, action);
        else
          DefaultUpdateError(memTableData, rec, action);
        if (action == ueaBreakRaiseEh) throw;
        rec->SetUpdateError(std::make_unique<TUpdateErrorEh>(std::make_unique<EDatabaseError>(e)));
        if (action != ueaRetryEh) break;
      }
    }
    // Abort stops the walk, leaving this and later records unmerged. Skip leaves only this
    // record's changes pending. Any other action merges the record even though it was not written.
    // Example: three records with the second skipped returns 2.
    if (action == ueaBreakAbortEh && !applied) break;
    if (action == ueaCountinueSkip && !applied) continue;
    // Applied, or the user chose to go on and accept the change as it stands.
    rec->MergeChanges();
  }
  return written;
}

void TDataDriverEh::UpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec) {
  if (OnUpdateRecord)
    OnUpdateRecord(this, memTableData, memRec);
  else
    DefaultUpdateRecord(memTableData, memRec);
}

void TDataDriverEh::DefaultUpdateError(TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& action) {
  action = ueaBreakRaiseEh;
}

// With no key fields set, every provider field name is joined with ';', for example "ID;NAME".
// This path needs a provider.
String TDataDriverEh::ProviderKeyFields() const {
  if (!FKeyFields.isEmpty()) return FKeyFields;
  QStringList names;
  for (TField* f : *FProviderDataSet->GetFields()) names << f->GetFieldName();
  return names.join(QLatin1Char(';'));
}

namespace {

// The record's values of the ';'-separated data fields Names in Version: one value for one
// name, an array for several.
Variant RecordKeyValues(TMemoryRecordEh* rec, const String& names, TDataValueVersionEh version) {
  return rec->GetDataValues(names, version);
}

}  // namespace

void TDataDriverEh::DefaultUpdateRecord(TMemTableDataEh*, TMemoryRecordEh* memRec) {
  // Does nothing unless resolving to a dataset is enabled and a provider is set. The provider's
  // position is restored on every exit.
  if (!FResolveToDataSet || !FProviderDataSet) return;
  TDataSet* p = FProviderDataSet;
  TBookmark saved = p->GetBookmark();
  auto restore = Finally([&] {
    if (!saved.isEmpty() && p->GetActive() && p->BookmarkValid(saved)) p->GotoBookmark(saved);
  });
  const TUpdateStatus status = memRec->GetUpdateStatus();
  const String keys = ProviderKeyFields();
  if (status == usModified || status == usDeleted) {
    // The oldest value version is used for the lookup, so a record whose key was edited locally is
    // still found by the key the provider holds.
    const Variant key = RecordKeyValues(memRec, keys, dvvOldestValue);
    // A record whose key is gone (deleted or rekeyed by someone else) was not written: that is
    // an update error for the error actions, not a change accepted as applied.
    if (!p->Locate(keys, key, {})) DatabaseError(QString::fromLatin1(SRecordNotFoundForUpdate), this);
    // When the deleted row is the saved position, the bookmark is dropped so the restore does not
    // seek a row that no longer exists.
    if (status == usDeleted && !saved.isEmpty() && p->CompareBookmarks(p->GetBookmark(), saved) == 0) saved.clear();
  }
  // Statuses other than modified, inserted or deleted write nothing.
  switch (status) {
    case usModified:
      p->Edit();
      break;
    case usInserted:
      p->Insert();
      break;
    case usDeleted:
      p->Delete();
      return;
    default:
      return;
  }
  TMTDataStructEh* s = memRec->GetDataStruct();
  try {
    // Values are copied by name, skipping fields the provider lacks or marks read-only.
    for (int i = 0; i < s->GetCount(); i++) {
      TField* f = p->FindField(s->GetDataField(i)->GetFieldName());
      if (f && !f->GetReadOnly()) f->SetAsVariant(memRec->GetDataValue(i, dvvValueEh));
    }
    p->Post();
  } catch (const EDatabaseError&) {
    // A pending edit or insert is cancelled so the provider is not left mid-edit. The error then
    // goes to ApplyUpdates' error actions.
    if (dsEditModes.Contains(p->GetState())) p->Cancel();
    throw;
  }
  // Values the provider computed (defaults, counters) come back into the record.
  memRec->Edit();
  // The record is edited and posted to take back every matching provider value after the post.
  for (int i = 0; i < s->GetCount(); i++)
    if (TField* f = p->FindField(s->GetDataField(i)->GetFieldName()))
      memRec->SetDataValue(i, dvvValueEh, f->GetAsVariant());
  memRec->Post();
}

void TDataDriverEh::RefreshRecord(TMemoryRecordEh* memRec) {
  if (OnRefreshRecord)
    OnRefreshRecord(this, memRec->RecordsList()->MemTableData(), memRec);
  else
    DefaultRefreshRecord(memRec);
}

void TDataDriverEh::DefaultRefreshRecord(TMemoryRecordEh* memRec) {
  if (!FProviderDataSet) return;
  TDataSet* p = FProviderDataSet;
  // The provider is opened before its bookmark is taken, so refreshing works on a closed provider
  // too.
  p->Open();
  const TBookmark saved = p->GetBookmark();
  auto restore = Finally([&] {
    if (!saved.isEmpty() && p->BookmarkValid(saved)) p->GotoBookmark(saved);
  });
  // Without key fields the record is found by all the provider's fields.
  const String keys = ProviderKeyFields();
  // A locally modified record is located by its old values, since its current key may not exist in
  // the provider yet.
  const TDataValueVersionEh version = memRec->GetUpdateStatus() == usModified ? dvvOldValueEh : dvvValueEh;
  // Not finding the key raises a plain Exception, not an EDatabaseError.
  if (!p->Locate(keys, RecordKeyValues(memRec, keys, version), {}))
    throw Exception(QString::fromLatin1(SKeyNotFoundInProvider));
  TMTDataStructEh* s = memRec->GetDataStruct();
  // Provider values go into the refresh version, leaving current values untouched. Fields the
  // provider lacks are skipped.
  for (int i = 0; i < s->GetCount(); i++)
    AssignFieldValue(memRec->RecordsList()->MemTableData(), memRec, i, dvvRefreshValue, p);
}

// ---------------------------------------------------------------------------------------------

void VarParamsToParams(const Variant& values, TParams* params) {
  // Reads a flat array of name/value pairs: {"ID", 5, "NAME", "x"} sets or creates ID and NAME. An
  // odd trailing element is ignored.
  if (values.IsClear() || !values.IsArray()) return;
  // Pairs are read from the array's own low bound, whatever it is.
  const int low = values.LowBound(1);
  const int high = values.HighBound(1);
  for (int i = low; i + 1 <= high; i += 2) {
    const String name = values.GetElement(i).ToString();
    const Variant value = values.GetElement(i + 1);
    TParam* p = params->FindParam(name);
    if (!p) {
      // A new parameter takes its type from the value, and string is used when no type matches.
      // Existing parameters keep their type and only take the value.
      TFieldType type = VarTypeToDataType(value.VarType());
      if (type == ftUnknown) type = ftString;
      p = params->CreateParam(type, name, ptInputOutput);
    }
    p->SetValue(value);
  }
}
