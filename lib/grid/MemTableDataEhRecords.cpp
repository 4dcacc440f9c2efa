// MemTableDataEh, records topic: records with their value versions, the records list with its
// change log and deleted list, the observers, and the stored rows ("Data") of a form resource.
#include "grid/MemTableDataEh.h"
#include "grid/MemTableDataEhPool.h"

#include "classes/Filer.h"
#include "db/DBErrors.h"
#include "grid/VeDizVCL.h"

#include <cassert>
#include <new>

namespace {

const char* const SNotEditing = "Dataset not in edit or insert mode";

// Resets a record's cached-update bookkeeping that lives in the list's change log.
void ClearLogSlot(std::vector<TMemoryRecordEh*>& Log, TMemoryRecordEh* Rec, int& Slot) {
  // The slot is cleared only when it is in range and still holds this very record, so a stale
  // index never wipes another record's entry. The log keeps its length and is left with a null
  // hole, which HasCachedChanges, MergeChangeLog and CleanupChangedRecs skip.
  if (Slot >= 0 && Slot < static_cast<int>(Log.size()) && Log[Slot] == Rec)
    Log[Slot] = nullptr;
  // Reset in every case, so that AddToChangeLog's "already logged" test lets the record be logged
  // again later.
  Slot = -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMemoryRecordEh

// A plain record (no old or pre-edit values) is kept to 40 bytes before its values: millions of
// them are common, and with four values the block stays within a 176-byte heap chunk.
static_assert(sizeof(void*) != 8 || sizeof(TMemoryRecordEh) <= 40, "records are meant to stay small");
// The values are placed directly after the object in the same block, so the object's size must
// keep them aligned.
static_assert(sizeof(TMemoryRecordEh) % alignof(Variant) == 0, "values follow the record");

// The target keeps its own value count. Extra source values are dropped and missing ones become
// Null: a four-value record assigned from a two-value one ends with values 2 and 3 Null.
TRecordValuesEh& TRecordValuesEh::operator=(const TRecordValuesEh& Source) {
  if (&Source == this)
    return *this;
  for (int I = 0; I < FCount; I++)
    Items()[I] = I < Source.FCount ? Source[I] : Null();
  return *this;
}

// Same rule as the record-to-record copy: the vector's length never changes this record's count.
TRecordValuesEh& TRecordValuesEh::operator=(const std::vector<Variant>& Source) {
  for (int I = 0; I < FCount; I++)
    Items()[I] = I < static_cast<int>(Source.size()) ? Source[I] : Null();
  return *this;
}

// Values are moved one by one, then the source is cleared, so the caller always gets back an empty
// vector.
TRecordValuesEh& TRecordValuesEh::operator=(std::vector<Variant>&& Source) {
  for (int I = 0; I < FCount; I++)
    Items()[I] = I < static_cast<int>(Source.size()) ? std::move(Source[I]) : Null();
  Source.clear();
  return *this;
}

TMemoryRecordEh::TMemoryRecordEh(TRecordsListEh* List) : FRecordsList(List) {}

// A negative count becomes zero and a count above MaxValueCount raises. One block holds the object
// followed by Count values, each built as Null. The count is set only after all of them exist, so
// the destructor destroys exactly those values.
TMemoryRecordEh* TMemoryRecordEh::Create(TRecordsListEh* List, int Count) {
  Count = std::max(Count, 0);
  if (Count > MaxValueCount)
    throw Exception(QStringLiteral("A record holds at most %1 fields.").arg(MaxValueCount));
  void* Block = TRecordMemoryEh::Allocate(sizeof(TMemoryRecordEh) + sizeof(Variant) * static_cast<size_t>(Count));
  auto* Rec = new (Block) TMemoryRecordEh(List);
  // The values start where the object ends (the value header is its last member).
  assert(reinterpret_cast<char*>(&Rec->FData + 1) == reinterpret_cast<char*>(Rec) + sizeof(TMemoryRecordEh));
  Variant* Values = Rec->FData.Items();
  for (int I = 0; I < Count; I++)
    new (Values + I) Variant(Null());
  Rec->FData.FCount = static_cast<std::uint16_t>(Count);
  return Rec;
}

// Matches Create: the block came from TRecordMemoryEh, so a plain delete on a record returns it
// there rather than to the global heap.
void TMemoryRecordEh::operator delete(void* Block) { TRecordMemoryEh::Release(Block); }

// The update error is owned as a raw pointer and deleted by hand. The values were built in place,
// so each one is destroyed explicitly; the extras block itself goes with its unique_ptr.
TMemoryRecordEh::~TMemoryRecordEh() {
  if (FExtras)
    delete FExtras->UpdateError;
  Variant* Values = FData.Items();
  for (int I = 0; I < FData.FCount; I++)
    Values[I].~Variant();
}

// Built on first use only, so a record with no old values, pre-edit copy or error carries just an
// empty pointer.
TMemoryRecordEh::TExtrasEh& TMemoryRecordEh::Extras() {
  if (!FExtras)
    FExtras = std::make_unique<TExtrasEh>();
  return *FExtras;
}

// Drops the extras block as soon as all three of its parts are empty, returning the record to its
// small form.
void TMemoryRecordEh::TrimExtras() {
  if (FExtras && !FExtras->OldData && !FExtras->EditData && !FExtras->UpdateError)
    FExtras.reset();
}

void TMemoryRecordEh::ReleaseOldValues() {
  if (FExtras)
    FExtras->OldData.reset();
  TrimExtras();
}

void TMemoryRecordEh::ReleaseEditValues() {
  if (FExtras)
    FExtras->EditData.reset();
  TrimExtras();
}

// Unlike a plain delete, it first lets the owning list raise if the record is still in its deleted
// list, change log or active list.
void TMemoryRecordEh::Free() {
  if (FRecordsList)
    FRecordsList->CheckForDestroyRecord(this);
  delete this;
}

// Takes ownership of Value and deletes the previous error. Passing the error already held returns
// at once, so it is never deleted out from under itself. Passing null on a record without extras
// builds the block and trims it away again.
void TMemoryRecordEh::SetUpdateError(TUpdateErrorEh* Value) {
  if (UpdateError() == Value)
    return;
  TExtrasEh& E = Extras();
  delete E.UpdateError;
  E.UpdateError = Value;
  TrimExtras();
}

TMTDataStructEh* TMemoryRecordEh::GetDataStruct() const {
  return FRecordsList ? FRecordsList->GetDataStruct() : nullptr;
}

// Raises EListError for any index outside 0..count-1, before any value is touched.
void TMemoryRecordEh::CheckIndex(int FieldIndex) const {
  if (FieldIndex < 0 || FieldIndex >= FData.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(FieldIndex));
}

// Maps a version to storage. Value and edit versions both resolve to the live values. Old resolves
// to the values kept since the first cached change. Cur resolves to the pre-edit copy while
// editing, else the live values. Oldest prefers old, then the pre-edit copy, then the live values.
// Refresh prefers old, else the live values. The old and edit versions raise when their block is
// missing.
Variant* TMemoryRecordEh::ValueSlot(int FieldIndex, TDataValueVersionEh Version) {
  CheckIndex(FieldIndex);
  if (Version == dvvOldValueEh && !OldValues())
    throw Exception(QStringLiteral("TMemoryRecordEh.GetDataValues: Old values is not accessible."));
  if (Version == dvvEditValueEh && !EditValues())
    throw Exception(QStringLiteral("TMemoryRecordEh.GetDataValues: Edit values is not accessible."));
  switch (Version) {
    case dvvValueEh:
    case dvvEditValueEh:
      return &FData[FieldIndex];
    case dvvOldValueEh:
      return &(*OldValues())[FieldIndex];
    case dvvCurValueEh:
      return EditValues() ? &(*EditValues())[FieldIndex] : &FData[FieldIndex];
    case dvvOldestValue:
      if (OldValues())
        return &(*OldValues())[FieldIndex];
      return EditValues() ? &(*EditValues())[FieldIndex] : &FData[FieldIndex];
    case dvvRefreshValue:
      return OldValues() ? &(*OldValues())[FieldIndex] : &FData[FieldIndex];
  }
  // Reached only by enum values not listed in the switch; they read the live values.
  return &FData[FieldIndex];
}

Variant TMemoryRecordEh::GetDataValue(int FieldIndex, TDataValueVersionEh Version) const {
  // ValueSlot is not const, so the const getter casts constness away; it returns a copy of the
  // slot.
  return *const_cast<TMemoryRecordEh*>(this)->ValueSlot(FieldIndex, Version);
}

// Null values, a missing structure, an index beyond the structure, catch-all field types and
// values already of the field's type are all returned unchanged. Array fields take arrays as they
// are; any other value is turned into text and then into its bytes. A string field accepts a
// Unicode string; everything else goes through AsType, which may raise.
Variant TMemoryRecordEh::ConvertForField(int FieldIndex, const Variant& Value) const {
  if (Value.IsNull())
    return Value;
  TMTDataStructEh* Struct = GetDataStruct();
  if (!Struct || FieldIndex >= Struct->GetCount())
    return Value;
  const TVarType Target = Struct->GetDataField(FieldIndex)->GetVarDataType();
  if (Target == varVariant || Target == varError || Target == varUnknown || Target == varDispatch)
    return Value;
  if (Value.VarType() == Target)
    return Value;
  if (Target & varArray) {
    if (Value.IsArray())
      return Value;
    return BytesToVarArray(BytesOf(Value.ToString()));
  }
  if (Target == varString && Value.VarType() == varUString)
    return Value;
  return Value.AsType(Target);
}

void TMemoryRecordEh::SetDataValue(int FieldIndex, TDataValueVersionEh Version, const Variant& Value) {
  // Resolving the slot first means a bad index or a missing version raises before anything is
  // written.
  Variant* Slot = ValueSlot(FieldIndex, Version);
  TMTDataStructEh* Struct = GetDataStruct();
  TMTDataFieldEh* Field = Struct && FieldIndex < Struct->GetCount() ? Struct->GetDataField(FieldIndex) : nullptr;
  // Fields that hold objects are cast with DataVarCastAsObject rather than converted by type.
  if (Field && Field->HoldsObjects()) {
    Variant Dest;
    DataVarCastAsObject(Dest, Value);
    FData[FieldIndex] = Dest;
    return;
  }
  // A value of the field's own type (what the dataset hands over) is stored as it is.
  if (Field && Value.VarType() == Field->GetVarDataType()) {
    *Slot = Value;
    return;
  }
  *Slot = ConvertForField(FieldIndex, Value);  // raises with nothing stored
}

// Without a ';' the name is looked up on its own. With ';' GetFieldList resolves the list:
// "Name;Age" gives two indexes in list order. No structure gives an empty result.
static std::vector<int> IndexesOfNames(const TMTDataStructEh* Struct, const String& FieldNames) {
  std::vector<int> Result;
  if (!Struct)
    return Result;
  if (!FieldNames.contains(QLatin1Char(';'))) {
    Result.push_back(Struct->FieldIndex(FieldNames));
    return Result;
  }
  std::vector<TMTDataFieldEh*> Fields;
  Struct->GetFieldList(&Fields, FieldNames);
  for (TMTDataFieldEh* F : Fields)
    Result.push_back(F->GetIndex());
  return Result;
}

// A single name returns a plain value. A name list returns a variant array with one element per
// field, e.g. "Name;Age" gives elements 0 and 1.
Variant TMemoryRecordEh::GetDataValues(const String& FieldNames, TDataValueVersionEh Version) const {
  const std::vector<int> Idx = IndexesOfNames(GetDataStruct(), FieldNames);
  if (!FieldNames.contains(QLatin1Char(';')))
    return GetDataValue(Idx.front(), Version);
  return GetDataIndexValues(Idx, Version);
}

void TMemoryRecordEh::SetDataValues(const String& FieldNames, TDataValueVersionEh Version, const Variant& Value) {
  const std::vector<int> Idx = IndexesOfNames(GetDataStruct(), FieldNames);
  if (!FieldNames.contains(QLatin1Char(';'))) {
    SetDataValue(Idx.front(), Version, Value);
    return;
  }
  for (size_t I = 0; I < Idx.size(); I++)
    SetDataValue(Idx[I], Version, Value.GetElement(static_cast<int>(I)));
}

// One index yields the bare value rather than a one-element array. Otherwise a varVariant array
// with bounds 0..n-1 is filled in index order.
Variant TMemoryRecordEh::GetDataIndexValues(const std::vector<int>& Indexes, TDataValueVersionEh Version) const {
  if (Indexes.size() == 1)
    return GetDataValue(Indexes.front(), Version);
  Variant Result = VarArrayCreate({0, static_cast<int>(Indexes.size()) - 1}, varVariant);
  for (size_t I = 0; I < Indexes.size(); I++)
    Result.PutElement(static_cast<int>(I), GetDataValue(Indexes[I], Version));
  return Result;
}

void TMemoryRecordEh::SetDataIndexValues(const std::vector<int>& Indexes, TDataValueVersionEh Version,
                                         const Variant& Value) {
  // An empty list stores nothing. A single index takes Value whole, not an element of it.
  if (Indexes.size() < 2) {
    if (!Indexes.empty())
      SetDataValue(Indexes.front(), Version, Value);
    return;
  }
  for (size_t I = 0; I < Indexes.size(); I++)
    SetDataValue(Indexes[I], Version, Value.GetElement(static_cast<int>(I)));
}

// Calling it again while editing or on a new record keeps the first snapshot. The copy of the
// current values is what Cancel restores and what a cached Post turns into old values.
void TMemoryRecordEh::Edit() {
  if (FEditState == mesEditingEh || FEditState == mesNewEh)
    return;
  FEditState = mesEditingEh;
  FEditChanged = false;
  Extras().EditData = std::make_unique<std::vector<Variant>>(FData.ToVector());
}

// A new record is not in the list yet: posting it only appends it through AddRecord, which sets
// its state and update status. An edited record is bracketed by changing and changed
// notifications.
void TMemoryRecordEh::Post() {
  if (FEditState != mesEditingEh && FEditState != mesNewEh)
    DatabaseError(QString::fromLatin1(SNotEditing));
  if (FEditState == mesNewEh) {
    FRecordsList->AddRecord(this);
    return;
  }
  FRecordsList->Notify(this, FIndex, rlnRecChangingEh);
  // In cached mode the change is logged instead of applied. An unmodified record becomes modified;
  // an inserted one keeps its status.
  if (FRecordsList->GetCachedUpdates()) {
    if (FUpdateStatus == usUnmodified)
      FUpdateStatus = usModified;
    FRecordsList->AddToChangeLog(this);
    // Only the first cached edit since the last merge keeps its pre-edit copy as old values, so
    // later edits still compare against the original values. Inserted records never get old
    // values.
    if (FUpdateStatus == usModified && !OldValues())
      Extras().OldData = std::move(Extras().EditData);
    ReleaseEditValues();
  } else {
    // Without cached updates the change goes to the apply-updates handlers at once, while the
    // record is still in edit state with its pre-edit copy.
    FRecordsList->ApplyUpdateFor(this, usModified);
    ReleaseEditValues();
  }
  FEditState = mesNotEditingEh;
  FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
}

void TMemoryRecordEh::Cancel() {
  if (FEditState != mesEditingEh && FEditState != mesNewEh)
    DatabaseError(QString::fromLatin1(SNotEditing));
  // A new record was never added to the list, so cancelling frees it. The caller must not use the
  // pointer afterwards.
  if (FEditState == mesNewEh) {
    delete this;
    return;
  }
  // Restores the values taken at Edit, dropping every change made since.
  if (EditValues())
    FData = std::move(*EditValues());
  ReleaseEditValues();
  FEditState = mesNotEditingEh;
}

// Accepts a pending change. A deleted record still in the active list is moved to the deleted
// list, not freed. Old values, the log slot and any update error are then cleared.
void TMemoryRecordEh::MergeChanges() {
  if (FUpdateStatus == usUnmodified)
    return;
  if (FUpdateStatus == usDeleted && FRecordsList && FIndex >= 0)
    FRecordsList->PersistRemoveRecord(FIndex);
  ReleaseOldValues();
  FUpdateStatus = usUnmodified;
  if (FRecordsList)
    ClearLogSlot(FRecordsList->FDeltaList, this, FChangeLogIndex);
  SetUpdateError(nullptr);
}

// A modified record gets its old values back. A deleted one was never changed, so only its status
// is reset. Inserted records are not handled here; TRecordsListEh::RevertRecord removes them. The
// update error is cleared in every case.
void TMemoryRecordEh::RevertRecord() {
  if (FUpdateStatus == usModified) {
    FRecordsList->Notify(this, FIndex, rlnRecChangingEh);
    if (OldValues())
      FData = std::move(*OldValues());
    ReleaseOldValues();
    FUpdateStatus = usUnmodified;
    FRecordsList->RemoveFromChangeLog(this);
    FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
  } else if (FUpdateStatus == usDeleted) {
    FRecordsList->Notify(this, FIndex, rlnRecChangingEh);
    FUpdateStatus = usUnmodified;
    FRecordsList->RemoveFromChangeLog(this);
    FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
  }
  SetUpdateError(nullptr);
}

// When the record has pending cached changes, only its old values are replaced, so the edits stay
// and now sit on the refreshed base. Otherwise the current values are overwritten, keeping this
// record's own value count.
void TMemoryRecordEh::RefreshRecord(TMemoryRecordEh* Source) {
  if (FUpdateStatus == usModified && OldValues())
    *OldValues() = Source->FData.ToVector();
  else
    FData = Source->FData;
}

// Acts only on a record in the active list. FIndex itself is renumbered by Move through
// ReIndexRecs, not set here.
void TMemoryRecordEh::SetIndex(int Value) {
  if (FIndex != -1 && FRecordsList && Value != FIndex)
    FRecordsList->Move(FIndex, Value);
}

// ---------------------------------------------------------------------------------------------
// TRecordsListEh

TRecordsListEh::TRecordsListEh(TMemTableDataEh* AMemTableData)
    : TComponent(AMemTableData), FMemTableData(AMemTableData) {
  FIndexes = new TMTIndexesEh(this);
}

// Records are destroyed with a plain delete, not Free, so CheckForDestroyRecord is never
// consulted. Slots and indexes are reset first, and the index set is deleted last.
TRecordsListEh::~TRecordsListEh() {
  for (TMemoryRecordEh* Rec : FRecList)
    Rec->FChangeLogIndex = -1;
  for (TMemoryRecordEh* Rec : FDeltaList)
    if (Rec)
      Rec->FChangeLogIndex = -1;
  FDeltaList.clear();
  for (TMemoryRecordEh* Rec : FRecList) {
    Rec->FIndex = -1;
    delete Rec;
  }
  FRecList.clear();
  for (TMemoryRecordEh* Rec : FDeletedList)
    delete Rec;
  FDeletedList.clear();
  delete FIndexes;
}

TMTDataStructEh* TRecordsListEh::GetDataStruct() const { return FMemTableData ? FMemTableData->GetDataStruct() : nullptr; }

// Without a structure the count is zero, so NewRecord then makes records with no values.
int TRecordsListEh::GeRecValCount() const {
  TMTDataStructEh* S = GetDataStruct();
  return S ? S->GetCount() : 0;
}

// The record is bound to this list but not attached. Each record made here takes the list's next
// hash code, so codes grow in creation order.
TMemoryRecordEh* TRecordsListEh::NewRecord() {
  TMemoryRecordEh* Rec = TMemoryRecordEh::Create(this, GeRecValCount());
  Rec->FHashCode = FNextHashCode++;
  return Rec;
}

// A record is logged at most once. Its slot is its position in the log: with three entries already
// there it gets slot 3.
void TRecordsListEh::AddToChangeLog(TMemoryRecordEh* Rec) {
  if (Rec->FChangeLogIndex >= 0)
    return;
  Rec->FChangeLogIndex = static_cast<int>(FDeltaList.size());
  FDeltaList.push_back(Rec);
}

void TRecordsListEh::RemoveFromChangeLog(TMemoryRecordEh* Rec) { ClearLogSlot(FDeltaList, Rec, Rec->FChangeLogIndex); }

// Cleared slots leave null holes, so a non-empty log may hold no pending change; only a non-null
// entry counts.
bool TRecordsListEh::HasCachedChanges() const {
  for (TMemoryRecordEh* Rec : FDeltaList)
    if (Rec)
      return true;
  return false;
}

// The record must belong to this list and not yet be attached. The adding notification goes out
// before any change. Fetched rows get no auto-increment value and are not sent to the handlers.
int TRecordsListEh::InternalAdd(int Index, TMemoryRecordEh* Rec, bool Append, bool Fetching) {
  if (Rec->FRecordsList != this)
    throw Exception(QStringLiteral("Record.RecordsList is not the same."));
  if (Rec->GetAttached())
    throw Exception(QStringLiteral("The record already attached to RecordsList."));
  // With Append the Index argument is ignored and the record goes last.
  const int Pos = Append ? GetCount() : Index;
  Notify(Rec, Pos, rlnRecAddingEh);
  if (!Fetching)
    FMemTableData->SetAutoIncValue(Rec);
  if (!Fetching && !FCachedUpdates)
    ApplyUpdateFor(Rec, usInserted);
  // Records after the insert point shift by one: inserting at 2 into five records renumbers the
  // old 2..4 as 3..5.
  FRecList.insert(FRecList.begin() + Pos, Rec);
  Rec->FIndex = Pos;
  if (Pos + 1 < GetCount())
    ReIndexRecs(Pos + 1, GetCount() - 1);
  // Only cached mode marks the record inserted and logs it. FetchRecord turns cached mode off, so
  // fetched rows always land unmodified.
  if (FCachedUpdates) {
    Rec->FUpdateStatus = usInserted;
    AddToChangeLog(Rec);
  } else {
    Rec->FUpdateStatus = usUnmodified;
  }
  Rec->FEditState = mesNotEditingEh;
  Notify(Rec, Pos, rlnRecAddedEh);
  return Pos;
}

int TRecordsListEh::AddRecord(TMemoryRecordEh* Rec) { return InternalAdd(GetCount(), Rec, true, false); }

int TRecordsListEh::InsertRecord(int Index, TMemoryRecordEh* Rec) { return InternalAdd(Index, Rec, false, false); }

// Cached updates are off for the call, so the row is neither logged nor marked inserted. The saved
// flag is restored whether or not InternalAdd raises.
int TRecordsListEh::FetchRecord(TMemoryRecordEh* Rec) {
  const bool Saved = FCachedUpdates;
  FCachedUpdates = false;
  try {
    const int Result = InternalAdd(GetCount(), Rec, true, true);
    FCachedUpdates = Saved;
    return Result;
  } catch (...) {
    FCachedUpdates = Saved;
    throw;
  }
}

// Without cached updates the record is applied, removed and freed at once.
void TRecordsListEh::DeleteRecord(int Index) {
  TMemoryRecordEh* Rec = FRecList.at(Index);
  if (!FCachedUpdates) {
    PersistDeleteRecord(Index);
    return;
  }
  // Marking an already deleted record again raises.
  if (Rec->FUpdateStatus == usDeleted)
    throw Exception(QStringLiteral("Can not MarkDel Deleted record"));
  // An inserted record never reached the source, so deleting it drops it entirely instead of
  // logging a delete.
  if (Rec->FUpdateStatus == usInserted) {
    RemoveFromChangeLog(Rec);
    PersistDeleteRecord(Index);
    return;
  }
  // A pending modification is merged first, so the record is logged only as deleted. It stays in
  // the active list until the log is merged or cancelled.
  Rec->MergeChanges();
  Rec->FUpdateStatus = usDeleted;
  AddToChangeLog(Rec);
  Notify(Rec, Index, rlnRecMarkedForDelEh);
}

// Applies the delete to the handlers only outside cached mode. The record is detached and
// renumbering done before the deleted notification, then its log slot is cleared and it is freed.
void TRecordsListEh::PersistDeleteRecord(int Index) {
  TMemoryRecordEh* Rec = FRecList.at(Index);
  Notify(Rec, Index, rlnRecDeletingEh);
  if (!FCachedUpdates)
    ApplyUpdateFor(Rec, usDeleted);
  FRecList.erase(FRecList.begin() + Index);
  ReIndexRecs(Index, GetCount() - 1);
  Rec->FIndex = -1;
  Notify(Rec, Index, rlnRecDeletedEh);
  RemoveFromChangeLog(Rec);
  delete Rec;
}

// Like PersistDeleteRecord, but the record is kept in the deleted list, still owned by this list.
// FreeDeletedRecords, Clear or the destructor frees it later. Its log slot is left to the caller.
void TRecordsListEh::PersistRemoveRecord(int Index) {
  TMemoryRecordEh* Rec = FRecList.at(Index);
  Notify(Rec, Index, rlnRecDeletingEh);
  FDeletedList.push_back(Rec);
  FRecList.erase(FRecList.begin() + Index);
  ReIndexRecs(Index, GetCount() - 1);
  Rec->FIndex = -1;
  Notify(Rec, Index, rlnRecDeletedEh);
}

// A silent removal: no notification, no log change and no freeing, so the caller takes over the
// record.
void TRecordsListEh::Delete(int Index) {
  TMemoryRecordEh* Rec = FRecList.at(Index);
  FRecList.erase(FRecList.begin() + Index);
  ReIndexRecs(Index, GetCount() - 1);
  Rec->FIndex = -1;
}

// The erase happens before the insert, so NewIndex is a position in the final list: A B C D with
// Move(0, 2) gives B C A D. Renumbering runs from the lower index to the end.
void TRecordsListEh::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  TMemoryRecordEh* Rec = FRecList.at(CurIndex);
  FRecList.erase(FRecList.begin() + CurIndex);
  FRecList.insert(FRecList.begin() + NewIndex, Rec);
  ReIndexRecs(std::min(CurIndex, NewIndex), GetCount() - 1);
  // Reported through RecordMoved, not Notify, so a move is reported even while updates are
  // suspended.
  RecordMoved(Rec, CurIndex, NewIndex);
}

void TRecordsListEh::RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
  FIndexes->RecordMoved(Rec, OldIndex, NewIndex);
  FMemTableData->RecordMoved(Rec, OldIndex, NewIndex);
}

// Fast path: the record's stored index is trusted only when that slot points back at it. Otherwise
// a linear search runs; -1 means not in the list.
int TRecordsListEh::IndexOf(TMemoryRecordEh* Rec) const {
  if (Rec && Rec->FRecordsList == this && Rec->FIndex >= 0 && Rec->FIndex < GetCount() && FRecList[Rec->FIndex] == Rec)
    return Rec->FIndex;
  auto It = std::find(FRecList.begin(), FRecList.end(), Rec);
  return It == FRecList.end() ? -1 : static_cast<int>(It - FRecList.begin());
}

// Replaces the pointer without touching either record's index, log slot or ownership.
void TRecordsListEh::SetRec(int Index, TMemoryRecordEh* Rec) { FRecList.at(Index) = Rec; }

Variant TRecordsListEh::GetValue(int RecNo, int ValNo) const { return FRecList.at(RecNo)->GetDataValue(ValNo, dvvValueEh); }

// Writes the live value directly: no version lookup, no conversion and no change log, only the two
// notifications.
void TRecordsListEh::SetValue(int RecNo, int ValNo, const Variant& Value) {
  TMemoryRecordEh* Rec = FRecList.at(RecNo);
  Rec->CheckIndex(ValNo);
  Notify(Rec, RecNo, rlnRecChangingEh);
  Rec->FData[ValNo] = Value;
  Notify(Rec, RecNo, rlnRecChangedEh);
}

// Dropped entirely while updates are suspended. Indexes hear of a change before the data object
// does.
void TRecordsListEh::Notify(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  if (FUpdateCount > 0)
    return;
  FIndexes->RLDataEvent(Rec, Index, Action);
  if (FMemTableData)
    FMemTableData->Notify(Rec, Index, Action);
}

// Unbalanced calls are ignored. The last one sends a single list-changed notification in place of
// the events that were dropped.
void TRecordsListEh::EndUpdate() {
  if (FUpdateCount <= 0)
    return;
  FUpdateCount--;
  if (FUpdateCount == 0)
    Notify(nullptr, -1, rlnListChangedEh);
}

// The deleted list is freed first, then the log is emptied with its slots reset, and the indexes
// are cleared before the records they refer to are freed. The swap leaves the list already empty
// while records are deleted. Nothing is sent to the handlers.
void TRecordsListEh::Clear() {
  for (TMemoryRecordEh* Rec : FDeletedList)
    delete Rec;  // already out of the active list and the log: nothing else holds them
  FDeletedList.clear();
  for (TMemoryRecordEh* Rec : FDeltaList)
    if (Rec)
      Rec->FChangeLogIndex = -1;
  FDeltaList.clear();
  for (int I = 0; I < FIndexes->Count(); I++)
    FIndexes->Items(I)->ClearIndex();
  std::vector<TMemoryRecordEh*> Old;
  Old.swap(FRecList);
  for (TMemoryRecordEh* Rec : Old) {
    Rec->FIndex = -1;
    delete Rec;
  }
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::SetCachedUpdates(bool Value) { FCachedUpdates = Value; }

// Walks backwards so erasing an inserted record does not shift records still to visit. Per-record
// notifications are not sent; one renumbering and one list-changed notification follow at the end.
void TRecordsListEh::CancelUpdates() {
  for (int I = GetCount() - 1; I >= 0; I--) {
    TMemoryRecordEh* Rec = FRecList[I];
    switch (Rec->FUpdateStatus) {
      case usModified:
        if (Rec->OldValues())
          Rec->FData = std::move(*Rec->OldValues());
        Rec->ReleaseOldValues();
        Rec->FUpdateStatus = usUnmodified;
        RemoveFromChangeLog(Rec);
        break;
      case usInserted:
        RemoveFromChangeLog(Rec);
        FRecList.erase(FRecList.begin() + I);
        Rec->FIndex = -1;
        delete Rec;
        break;
      case usDeleted:
        Rec->FUpdateStatus = usUnmodified;
        RemoveFromChangeLog(Rec);
        break;
      default:
        break;
    }
  }
  FDeltaList.clear();
  ReIndexRecs(0, GetCount() - 1);
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::MergeChangeLog() {
  // Merging a deleted record moves it into the deleted list, which may renumber records, but
  // never changes the log itself except for emptying the merged slot.
  for (size_t I = 0; I < FDeltaList.size(); I++)
    if (TMemoryRecordEh* Rec = FDeltaList[I])
      Rec->MergeChanges();
  // Deleted records merged above now sit in the deleted list and are freed here.
  FreeDeletedRecords();
  // Every logged record had its slot cleared by MergeChanges, so only null holes remain.
  FDeltaList.clear();
}

void TRecordsListEh::FreeDeletedRecords() {
  for (TMemoryRecordEh* Rec : FDeletedList)
    delete Rec;
  FDeletedList.clear();
}

// Frees the deleted list and compacts the log, renumbering each surviving slot: [A, null, B]
// becomes [A, B] with B's slot going from 2 to 1.
void TRecordsListEh::CleanupChangedRecs() {
  FreeDeletedRecords();
  std::vector<TMemoryRecordEh*> Kept;
  for (TMemoryRecordEh* Rec : FDeltaList)
    if (Rec) {
      Rec->FChangeLogIndex = static_cast<int>(Kept.size());
      Kept.push_back(Rec);
    }
  FDeltaList.swap(Kept);
}

void TRecordsListEh::RevertRecord(int Index) {
  TMemoryRecordEh* Rec = FRecList.at(Index);
  // Reverting an insert removes and frees the record; its slot is cleared before the removal.
  if (Rec->FUpdateStatus == usInserted) {
    RemoveFromChangeLog(Rec);
    PersistDeleteRecord(Index);
    return;
  }
  Rec->RevertRecord();
}

void TRecordsListEh::RefreshRecord(int Index, TMemoryRecordEh* FromRec) { FRecList.at(Index)->RefreshRecord(FromRec); }

void TRecordsListEh::ApplyUpdates(TMemTableDataEh* AMemTableData) { FMemTableData->ApplyUpdates(AMemTableData); }

// Used outside cached mode. It builds a one-record shadow data in cached mode, so a single change
// is expressed as a change log for the apply-updates handlers.
void TRecordsListEh::ApplyUpdateFor(TMemoryRecordEh* Rec, TUpdateStatus UpdateStatus) {
  // Nobody resolves changes: building the shadow record would change nothing.
  bool AnyResolver = false;
  for (TRecordsListNotificatorEh* N : FMemTableData->Notificators())
    if (N->OnApplyUpdates)
      AnyResolver = true;
  // With no apply-updates handler, building the shadow would have no effect.
  if (!AnyResolver)
    return;

  std::unique_ptr<TMemTableDataShadowEh> Shadow(new TMemTableDataShadowEh(FMemTableData));
  TRecordsListEh* List = Shadow->GetRecordsList();
  List->SetCachedUpdates(true);
  TMemoryRecordEh* ShadowRec = List->NewRecord();
  // Copies stop at the shorter of the two value counts.
  const int N = std::min(Rec->FData.size(), ShadowRec->FData.size());
  switch (UpdateStatus) {
    case usModified:
      for (int I = 0; I < N; I++)
        ShadowRec->FData[I] = Rec->GetDataValue(I, dvvOldestValue);
      List->FetchRecord(ShadowRec);
      // Editing, setting the current values and posting in cached mode logs the shadow as
      // modified, with the pre-edit values as its old values.
      ShadowRec->Edit();
      ShadowRec->FData = Rec->FData;
      ShadowRec->Post();
      break;
    case usInserted:
      ShadowRec->FData = Rec->FData;
      ShadowRec->Post();
      break;
    case usDeleted:
      // The shadow row is fetched with the oldest values, then marked deleted and logged, but not
      // removed.
      for (int I = 0; I < N; I++)
        ShadowRec->FData[I] = Rec->GetDataValue(I, dvvOldestValue);
      List->FetchRecord(ShadowRec);
      List->DeleteRecord(ShadowRec->FIndex);
      break;
    default:
      return;
  }
  // After the handlers run, inserted and modified values are copied back, so changes made to the
  // shadow during applying reach the record.
  ApplyUpdates(Shadow.get());
  if (UpdateStatus == usModified || UpdateStatus == usInserted)
    Rec->FData = ShadowRec->FData;
}

// A partition sort with the middle element as pivot: L=0, R=9 picks index 4. The pivot is held by
// pointer, so swaps do not move it. The left part is sorted by recursion and the right part by
// looping. Compare must return negative, zero or positive consistently; equal records may change
// order.
void QuickSortRecordsEh(std::vector<TMemoryRecordEh*>& List, int L, int R, const TCompareRecordsProcEh& Compare,
                        TObject* ParamSort, TObject* Context) {
  int I = 0;
  do {
    I = L;
    int J = R;
    TMemoryRecordEh* Pivot = List[(L + R) >> 1];
    do {
      while (Compare(Context, List[I], Pivot, ParamSort) < 0)
        I++;
      while (Compare(Context, List[J], Pivot, ParamSort) > 0)
        J--;
      if (I <= J) {
        std::swap(List[I], List[J]);
        I++;
        J--;
      }
    } while (I <= J);
    if (L < J)
      QuickSortRecordsEh(List, L, J, Compare, ParamSort, Context);
    L = I;
  } while (I < R);
}

// A list of 0 or 1 records is not sorted, but it is still renumbered and a list-changed
// notification is sent.
void TRecordsListEh::SortData(const TCompareRecordsProcEh& CompareProc, TObject* ParamSort, TObject* Context) {
  if (GetCount() > 1)
    QuickSortRecordsEh(FRecList, 0, GetCount() - 1, CompareProc, ParamSort, Context);
  ReIndexRecs(0, GetCount() - 1);
  Notify(nullptr, -1, rlnListChangedEh);
}

// Bounds are clamped: a negative start becomes 0, and an end out of range becomes the last index.
// On an empty list the end is -1, so nothing runs.
void TRecordsListEh::ReIndexRecs(int FromIndex, int ToIndex) {
  if (FromIndex < 0)
    FromIndex = 0;
  if (ToIndex < 0 || ToIndex >= GetCount())
    ToIndex = GetCount() - 1;
  for (int I = FromIndex; I <= ToIndex; I++)
    FRecList[I]->FIndex = I;
}

// Any log entry for the record raises, while a cleared slot (null) does not. The active-list check
// runs only for a record whose stored index marks it attached.
void TRecordsListEh::CheckForDestroyRecord(TMemoryRecordEh* Rec) const {
  if (std::find(FDeletedList.begin(), FDeletedList.end(), Rec) != FDeletedList.end())
    throw Exception(QStringLiteral("Can not delete Record if it present in DeletedList."));
  if (std::find(FDeltaList.begin(), FDeltaList.end(), Rec) != FDeltaList.end())
    throw Exception(QStringLiteral("Can not delete Record if it present in CachedUpdate pending list."));
  if (Rec->FIndex >= 0 && IndexOf(Rec) >= 0)
    throw Exception(QStringLiteral("Can not delete Record if it present in active list."));
}

// ---- stored rows

void TRecordsListEh::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // The "Data" property is written only when the list has rows; reading goes through ReadData.
  Filer->DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); },
      GetCount() > 0);
}

// The stream is an outer list of rows, each an inner list of its values in field order. Null
// values are written, but an Empty value raises, leaving a partly written stream.
void TRecordsListEh::WriteData(TStream* Stream) {
  TWriter Writer(Stream);
  Writer.WriteListBegin();
  for (TMemoryRecordEh* Rec : FRecList) {
    Writer.WriteListBegin();
    for (const Variant& V : Rec->FData) {
      if (V.IsEmpty())
        throw Exception(QStringLiteral("\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty"));
      Writer.WriteVariant(V);
    }
    Writer.WriteListEnd();
  }
  Writer.WriteListEnd();
}

// Clear runs first, so existing rows, the log and the deleted list are dropped even if reading
// fails. Each row is read with the current structure's field count. Rows are attached with
// FetchRecord, so they are unmodified, unlogged and never sent to the handlers.
void TRecordsListEh::ReadData(TStream* Stream) {
  Clear();
  TReader Reader(Stream);
  const int FieldCount = GeRecValCount();
  Reader.ReadListBegin();
  while (!Reader.EndOfList()) {
    TMemoryRecordEh* Rec = NewRecord();
    try {
      Reader.ReadListBegin();
      for (int I = 0; I < FieldCount; I++) {
        const Variant V = Reader.ReadVariant();
        // Clear values are stored as Null; others are converted to their field's type, which may
        // raise.
        Rec->FData[I] = V.IsClear() ? Null() : Rec->ConvertForField(I, V);
      }
      Reader.ReadListEnd();
      FetchRecord(Rec);
    } catch (...) {
      // A row already attached belongs to the list; only a row still detached is freed. Rows read
      // before the failure stay.
      if (!Rec->GetAttached())
        delete Rec;
      throw;
    }
  }
  Reader.ReadListEnd();
}

// ---------------------------------------------------------------------------------------------
// TRecordsListNotificatorEh

TRecordsListNotificatorEh::TRecordsListNotificatorEh(TComponent* AOwner) : TComponent(AOwner) {}

// The data object and the separate mem table data are detached individually, and only when they
// differ.
TRecordsListNotificatorEh::~TRecordsListNotificatorEh() {
  if (FDataObject)
    Detach(FDataObject, this);
  if (FMemTableData && FMemTableData != FDataObject)
    Detach(FMemTableData, this);
  FDataObject = nullptr;
  FMemTableData = nullptr;
}

// Only mem table data and records views take notificators; any other component is ignored.
void TRecordsListNotificatorEh::Attach(TComponent* Object, TRecordsListNotificatorEh* N) {
  if (auto* Data = dynamic_cast<TMemTableDataEh*>(Object))
    Data->AddNotificator(N);
  else if (auto* View = dynamic_cast<TRecordsViewEh*>(Object))
    View->AddNotificator(N);
}

void TRecordsListNotificatorEh::Detach(TComponent* Object, TRecordsListNotificatorEh* N) {
  if (auto* Data = dynamic_cast<TMemTableDataEh*>(Object))
    Data->RemoveNotificator(N);
  else if (auto* View = dynamic_cast<TRecordsViewEh*>(Object))
    View->RemoveNotificator(N);
}

// A list-changing event goes out before the switch and a list-changed event after it. Free
// notification lets Notification clear the reference when the object is destroyed. A records view
// leaves FMemTableData as it was.
void TRecordsListNotificatorEh::SetDataObject(TComponent* Value) {
  if (Value == FDataObject)
    return;
  DataEvent(nullptr, -1, rlnListChangingEh);
  if (FDataObject) {
    Detach(FDataObject, this);
    FDataObject->RemoveFreeNotification(this);
  }
  if (Value) {
    Attach(Value, this);
    Value->FreeNotification(this);
  }
  FDataObject = Value;
  if (auto* Data = dynamic_cast<TMemTableDataEh*>(Value))
    FMemTableData = Data;
  else if (!Value)
    FMemTableData = nullptr;
  DataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsListNotificatorEh::SetMemTableData(TMemTableDataEh* Value) { SetDataObject(Value); }

void TRecordsListNotificatorEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataObject)
    SetDataObject(nullptr);
}

// Returns 0 when no handler is set.
int TRecordsListNotificatorEh::FetchRecords(int Count) { return OnFetchRecords ? OnFetchRecords(Count) : 0; }

void TRecordsListNotificatorEh::AfterDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  if (OnAfterDataEvent)
    OnAfterDataEvent(Rec, Index, Action);
}

// The handler sees every action first. Only added, changed, deleted and list-changed actions then
// reach a matching Record... method.
void TRecordsListNotificatorEh::DataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  if (OnDataEvent)
    OnDataEvent(Rec, Index, Action);
  switch (Action) {
    case rlnRecAddedEh: RecordAdded(Rec, Index); break;
    case rlnRecChangedEh: RecordChanged(Rec, Index); break;
    case rlnRecDeletedEh: RecordDeleted(Rec, Index); break;
    case rlnListChangedEh: RecordListChanged(); break;
    default: break;
  }
}

void TRecordsListNotificatorEh::RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
  if (OnRecordMoved)
    OnRecordMoved(Rec, OldIndex, NewIndex);
}

void TRecordsListNotificatorEh::ApplyUpdates(TMemTableDataEh* AMemTableData) {
  if (OnApplyUpdates)
    OnApplyUpdates(AMemTableData);
}
