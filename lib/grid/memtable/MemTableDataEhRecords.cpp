// MemTableDataEh, records topic: records with their value versions, the records list with its
// change log and deleted list, the observers, and the stored rows ("Data") of a form resource.
#include "grid/memtable/MemTableDataEh.h"

#include "classes/Filer.h"
#include "classes/Lists.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "grid/base/VeDizVCL.h"
#include "grid/memtable/MemTableDataEhPool.h"
#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

// ---------------------------------------------------------------------------------------------
// TMemoryRecordEh

// A plain record is its vptr, place in the list and row (or the row's address): millions of them
// are common. An inline row starts right after the place in the list, so a record's chunk is 12
// bytes and its row, rounded to 8.
static_assert(sizeof(void*) != 8 || sizeof(TMemoryRecordEh) == 24, "records are meant to stay small");
// Allocate is called with kRowGranularity, which aligns a chunk to 8 bytes and no more, and
// RefOfChunk asserts 8-byte alignment. A record needing stricter alignment would therefore be
// misplaced in its chunk.
static_assert(sizeof(void*) != 8 || alignof(TMemoryRecordEh) == 8, "record chunks are 8-byte aligned");
// The place's first byte tells an inline row (its flags, low bit set) from an address (aligned,
// so its lowest byte has the low bit clear): that holds where the lowest byte comes first.
static_assert(std::endian::native == std::endian::little, "a row's address is told by its lowest byte");

namespace {

// Record and row chunks are rounded up to this. It matches the 8-byte unit of a chunk reference.
// For example, a request of 29 bytes becomes (29 + 7) & ~7 = 32.
constexpr std::size_t kRowGranularity = 8;

// Records without text fields know their row's size when they are made; those with texts take
// theirs as values come, in a chunk of its own, so that the record's chunk holds just the row's
// address. Rows past kLargestInlineRow never move into the record's chunk.

// Room for texts in a draft record beside the fixed part of its row, so that putting a record's
// values together takes no memory of its own. A new record's row apart has as much: its texts go
// in without a chunk of their own each, and the row takes its own size when the record is added.
constexpr std::uint32_t kDraftTextRoom = 256;

// The layout's row of every value Null, put together in Row.
const std::uint8_t* NullRowInto(const TRowLayoutEh& layout, std::vector<std::uint8_t>& row) {
  // Row is reused scratch. Resizing to FixedSize gives WriteNullRowEh exactly one fixed part to
  // fill. The returned pointer stays valid only until Row is resized again.
  row.resize(layout.FixedSize);
  WriteNullRowEh(layout, row.data());
  return row.data();
}

}  // namespace

namespace {

// Gives a chunk of the record pool back unless released: a row chunk taken before its record's.
struct TChunkReleaseEh {
  void operator()(std::uint8_t* chunk) const noexcept { TRecordMemoryEh::Release(chunk); }
};
using TOwnedChunkEh = std::unique_ptr<std::uint8_t, TChunkReleaseEh>;

}  // namespace

// Fast path for a ready row with no spare room: one chunk holds both the record and its row. The
// chunk is at least sizeof(TMemoryRecordEh), so a short row still leaves room for the whole record
// object.
TMemoryRecordEh* TMemoryRecordEh::MakeInline(TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size) {
  assert(size <= kLargestInlineRow && (row[0] & kRowTagEh) && "rows carry the tag that tells them from an address");
  // Granularity 8 rounds the chunk up. The row's tail bytes past its size up to the chunk's end
  // are left unset.
  void* block = TRecordMemoryEh::Allocate(std::max<std::size_t>(sizeof(TMemoryRecordEh), kInlineRowOffset + size),
                                          kRowGranularity);
  // Records lists name records by their chunk's place in a pool block.
  assert(TRecordMemoryEh::ChunkSize(block) != 0 && "a record's chunk comes from a pool block");
  auto* rec = new (block) TMemoryRecordEh;
  // The row is copied after the placement new, so any bytes the constructor set in that range are
  // overwritten by the row.
  std::memcpy(reinterpret_cast<std::uint8_t*>(rec) + kInlineRowOffset, row, size);
  // Each record holds one reference on its layout. The destructor gives it back after its last use
  // of Layout().
  layout.AddRef();
  return rec;
}

// Record and row come either in one chunk (inline) or in two, with the record's place holding the
// row chunk's address.
TMemoryRecordEh* TMemoryRecordEh::Make(TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size,
                                       bool inlineRow, std::uint32_t room) {
  // A row longer than kLargestInlineRow goes apart whatever the caller asked for.
  inlineRow = inlineRow && size <= kLargestInlineRow;
  // An inline row that is given and needs no room skips the owned-chunk machinery below.
  if (inlineRow && row && room == 0)
    return MakeInline(layout, row, size);
  // The clamp keeps kInlineRowOffset + room within kMaxChunk. Beyond that, the record's own inline
  // chunk would come from the general heap, which the assertion below rules out.
  room = std::min<std::uint32_t>(room, TRecordMemoryEh::kMaxChunk - kInlineRowOffset);
  // Holds the apart row until the record exists. If the record's Allocate throws, the unique_ptr
  // gives the row chunk back.
  TOwnedChunkEh own;
  if (!inlineRow) {
    // The owned chunk is never asked for as zero bytes. A row without texts yet still takes the
    // larger of its size and its room.
    const std::uint32_t ownSize = std::max({size, room, 1u});
    TSpareRowChunkEh& spare = RecordScratchEh().SpareRowChunk;
    // The spare chunk left by FitRowApart is reused only for requests with room (drafts and new
    // records) and only when it is big enough. std::exchange empties the slot so the chunk is not
    // handed out twice.
    if (room > 0 && spare.Chunk && spare.Size >= ownSize)
      own.reset(std::exchange(spare.Chunk, nullptr));
    else
      own.reset(static_cast<std::uint8_t*>(TRecordMemoryEh::Allocate(ownSize, kRowGranularity)));
  }
  // An inline chunk holds the record plus the larger of the row and its room. For example,
  // FixedSize 40 with room 296 takes kInlineRowOffset + 296 bytes, rounded to 8.
  const std::size_t chunk = inlineRow ? std::max<std::size_t>(sizeof(TMemoryRecordEh), kInlineRowOffset + std::max(size, room))
                                      : sizeof(TMemoryRecordEh);
  void* block = TRecordMemoryEh::Allocate(chunk, kRowGranularity);
  // Records lists name records by their chunk's place in a pool block.
  assert(TRecordMemoryEh::ChunkSize(block) != 0 && "a record's chunk comes from a pool block");
  auto* rec = new (block) TMemoryRecordEh;
  // RefOfChunk and the inline/apart test both depend on the place sitting at kPlaceOffset in every
  // record.
  assert(reinterpret_cast<std::uint8_t*>(rec->FPlace) - reinterpret_cast<std::uint8_t*>(rec) == kPlaceOffset);
  // This is where the row's bytes go: inside the record's chunk, or the owned chunk.
  std::uint8_t* place = inlineRow ? reinterpret_cast<std::uint8_t*>(rec) + kInlineRowOffset : own.get();
  // A null row pointer means a fresh record: the layout's all-Null row is written in place.
  if (!row)
    WriteNullRowEh(layout, place);
  else
    std::memcpy(place, row, size);
  // The first byte of the place decides inline versus address, so every row must start with the
  // tag bit set.
  assert((place[0] & kRowTagEh) && "rows carry the tag that tells them from an address");
  if (!inlineRow) {
    // Released only after everything that can throw. The chunk's aligned address, stored in the
    // place, has a clear low bit in its first byte, which marks the row as apart.
    std::uint8_t* apart = own.release();
    std::memcpy(rec->FPlace, &apart, sizeof(apart));
  }
  // The reference is taken last, so a throw above leaves the layout's count untouched.
  layout.AddRef();
  return rec;
}

// Makes an unlisted record in the new state. Post later adds it to its list.
TMemoryRecordEh* TMemoryRecordEh::Create(TRecordsListEh* list, int count) {
  // A negative count is treated as no fields. Counts above kMaxValueCount raise before any memory
  // is taken.
  count = std::max(count, 0);
  if (count > kMaxValueCount)
    throw Exception(String::fromUtf8(MemTableEhConsts::STooManyRecordFields).arg(kMaxValueCount));
  TRowLayoutEh* layout = nullptr;
  // The list's current layout is shared when its field count matches. Otherwise a layout for this
  // count is made for the list.
  if (list) {
    layout = list->CurrentLayout();
    if (layout->Count != count)
      layout = TRowLayoutEh::Make(list, list->GetDataStruct(), count);
  } else {
    layout = TRowLayoutEh::Make(nullptr, nullptr, count);
  }
  // Held while the record is made: a layout made here goes should that fail.
  layout->AddRef();
  // Make takes the record's own reference on the layout. Once it succeeds, that reference keeps
  // the layout alive after this hold is released.
  auto hold = Finally([layout] { layout->Release(); });
  // A record with text fields gets its row apart with FixedSize + kDraftTextRoom bytes to grow in.
  // For example, FixedSize 40 gives 296.
  const bool inlineRow = layout->TextFields.empty();
  TMemoryRecordEh* rec =
      Make(*layout, nullptr, layout->FixedSize, inlineRow, inlineRow ? 0 : layout->FixedSize + kDraftTextRoom);
  // The new state makes Post hand the record to AddRecord instead of logging an edit.
  rec->SetEditState(mesNewEh);
  return rec;
}

// Called by InternalAdd before a record is listed. It shrinks a row that grew apart into the
// smallest fitting storage.
void TMemoryRecordEh::FitRowApart() {
  // An inline row already sits in the record's own chunk, sized when it was made.
  if (RowInline())
    return;
  std::uint8_t* row = OutOfLineRow();
  std::uint32_t size = RowSize();
  // Kept without its states where every value is in its usual form, as a posted record is.
  CompactRowInPlaceEh(RowLayout(), row, size);
  const std::size_t chunk = TRecordMemoryEh::ChunkSize(row);
  // The fitted size is the row rounded up to 8, and never less than 8. For example, size 70 gives
  // 72.
  const std::size_t fitted = (std::max<std::uint32_t>(size, 1) + kRowGranularity - 1) / kRowGranularity * kRowGranularity;
  // A chunk size of 0 means a general-heap row, which is left as it is. If rounding saves nothing,
  // the row stays too: size 290 in a 296-byte chunk fits to 296 and is kept.
  if (chunk == 0 || fitted >= chunk)
    return;
  // A row that fits in the record's chunk past kInlineRowOffset becomes inline.
  if (size <= sizeof(TMemoryRecordEh) - kInlineRowOffset) {
    // Small enough for the record's own chunk, as a posted record would hold it.
    const auto copy = RecordScratchEh().FittedRow.Use();
    // The row is copied to scratch first, so PutRow does not read from the record's current row
    // storage while it replaces it.
    copy->assign(row, row + size);
    PutRow(copy->data(), size);
    return;
  }
  // A new exact-size chunk for the row. Its address is stored in the place below.
  auto* own = static_cast<std::uint8_t*>(TRecordMemoryEh::Allocate(size, kRowGranularity));
  std::memcpy(own, row, size);
  std::memcpy(FPlace, &own, sizeof(own));
  TSpareRowChunkEh& spare = RecordScratchEh().SpareRowChunk;
  // The old chunk is kept in the single spare slot when it is bigger than kDraftTextRoom and the
  // slot is empty, so the next record made with room can take it in Make. Otherwise it goes back
  // to the pool.
  if (chunk > kDraftTextRoom && !spare.Chunk) {
    spare.Chunk = row;
    spare.Size = chunk;
  } else {
    TRecordMemoryEh::Release(row);
  }
}

// Puts the record back to all-Null values in the new state. This lets the draft be reused for the
// next row.
void TMemoryRecordEh::ClearValues() {
  TRowLayoutEh& layout = Layout();
  // Dropping the extras discards old and edit values, the error, the log index and boxed values
  // all at once.
  if (FindExtras())
    layout.Extras.erase(this);
  const auto nullRow = RecordScratchEh().NullRow.Use();
  PutRow(NullRowInto(layout, *nullRow), layout.FixedSize);
  SetEditState(mesNewEh);
}

// Makes the stored copy of a filled draft. The row is compacted when CompactRowEh can do so,
// otherwise taken as it is.
TMemoryRecordEh* TMemoryRecordEh::CreateLike(const TMemoryRecordEh& source) {
  TRowLayoutEh& layout = source.Layout();
  // Records made this way (every appended or loaded record) are kept compact where they can be.
  const std::uint8_t* row = source.RowBytes();
  std::uint32_t size = source.RowSize();
  const auto compact = RecordScratchEh().CompactRow.Use();
  if (CompactRowEh(layout, row, size, *compact)) {
    row = compact->data();
    size = static_cast<std::uint32_t>(compact->size());
  }
  // The unique_ptr deletes the new record, returning its chunk to the pool, should copying the
  // extras below throw.
  std::unique_ptr<TMemoryRecordEh> rec(Make(layout, row, size, true));
  // The first byte gets the tag and the source's compact bit only. The extras bit is cleared
  // because no extras exist yet; Extras() sets it again if boxed values are copied.
  rec->Row()[0] = static_cast<std::uint8_t>(kRowTagEh | (row[0] & kRowCompactEh));
  // Only boxed values carry over. The old and edit values, error and log index belong to the
  // source record alone.
  if (const TExtrasEh* e = source.FindExtras(); e && !e->Boxed.empty())
    rec->Extras().Boxed = e->Boxed;
  rec->SetEditState(mesNewEh);
  return rec.release();
}

// A record lives in a pool chunk, so delete returns that chunk to the pool instead of the general
// heap.
void TMemoryRecordEh::operator delete(void* block) { TRecordMemoryEh::Release(block); }

// The extras entry is keyed by this record's address and must go before the address can be reused.
// The layout is released last because Layout() is needed above.
TMemoryRecordEh::~TMemoryRecordEh() {
  TRowLayoutEh& layout = Layout();
  if (FindExtras())
    layout.Extras.erase(this);
  if (!RowInline())
    TRecordMemoryEh::Release(OutOfLineRow());
  layout.Release();
}

// Extras live in a map on the layout, keyed by record. The row's first byte carries a bit saying
// an entry exists.
TMemoryRecordEh::TExtrasEh& TMemoryRecordEh::Extras() {
  if (TExtrasEh* e = FindExtras())
    return *e;
  TExtrasEh& e = *Layout().Extras.emplace(this, std::make_unique<TExtrasEh>()).first->second;
  Row()[0] = static_cast<std::uint8_t>(Row()[0] | kHasExtrasBit);
  return e;
}

// The entry is dropped once every part is empty. A log index of -1 counts as empty, so records
// with no pending state hold no map entry.
void TMemoryRecordEh::TrimExtras() {
  TExtrasEh* e = FindExtras();
  if (!e || e->OldData || e->EditData || e->UpdateError || e->LogIndex >= 0 || !e->Boxed.empty())
    return;
  Layout().Extras.erase(this);
  Row()[0] = static_cast<std::uint8_t>(Row()[0] & ~kHasExtrasBit);
}

void TMemoryRecordEh::SetLogIndex(int value) {
  // Clearing the log index of a record without extras does not create an entry just to empty it.
  if (value < 0 && !FindExtras())
    return;
  Extras().LogIndex = value;
  TrimExtras();
}

namespace {

// Resets a record's cached-update bookkeeping that lives in the list's change log.
void ClearLogSlot(std::vector<TMemoryRecordEh*>& log, TMemoryRecordEh* rec, int slot) {
  // A slot is cleared only if it still names this record. An index that is out of range or stale
  // leaves the log unchanged.
  if (slot >= 0 && slot < static_cast<int>(log.size()) && log[slot] == rec)
    log[slot] = nullptr;
}

}  // namespace

void TMemoryRecordEh::ReleaseOldValues() {
  if (TExtrasEh* e = FindExtras())
    e->OldData.reset();
  TrimExtras();
}

void TMemoryRecordEh::ReleaseEditValues() {
  if (TExtrasEh* e = FindExtras())
    e->EditData.reset();
  TrimExtras();
}

// CheckForDestroyRecord raises while the record is still in the deleted list, the change log or
// the active list, and then nothing is freed.
void TMemoryRecordEh::Free() {
  if (RecordsList())
    RecordsList()->CheckForDestroyRecord(this);
  delete this;
}

void TMemoryRecordEh::SetUpdateError(std::unique_ptr<TUpdateErrorEh> value) {
  assert((!value || value.get() != UpdateError()) && "an error has one owner");
  // Clearing an error on a record that has none would otherwise create an extras entry.
  if (!value && !UpdateError())
    return;
  Extras().UpdateError = std::move(value);
  TrimExtras();
}

TMTDataStructEh* TMemoryRecordEh::GetDataStruct() const {
  return RecordsList() ? RecordsList()->GetDataStruct() : nullptr;
}

// Raises the list's index error for any field outside 0 to ValueCount() - 1.
void TMemoryRecordEh::CheckIndex(int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= ValueCount())
    TList::Error(SListIndexError, fieldIndex);
}

// The values a version reads and writes: the old or pre-edit values, or nullptr for the current
// ones in the row.
std::vector<Variant>* TMemoryRecordEh::VersionValues(int fieldIndex, TDataValueVersionEh version) const {
  // Maps a version to its store. Value and edit value read the row. Old value reads the saved old
  // values and current value reads the edit snapshot. Oldest value reads old values, else the edit
  // snapshot, else the row. Refresh value reads old values. Asking for absent old or edit values
  // raises.
  CheckIndex(fieldIndex);
  if (version == dvvOldValueEh && !OldValues())
    throw Exception(MemTableEhConsts::SOldValuesNotAccessible);
  if (version == dvvEditValueEh && !EditValues())
    throw Exception(MemTableEhConsts::SEditValuesNotAccessible);
  switch (version) {
    case dvvValueEh:
    case dvvEditValueEh:
      return nullptr;
    case dvvOldValueEh:
      return OldValues();
    case dvvCurValueEh:
      return EditValues();
    case dvvOldestValue:
      return OldValues() ? OldValues() : EditValues();
    case dvvRefreshValue:
      return OldValues();
  }
  return nullptr;
}

Variant TMemoryRecordEh::GetDataValue(int fieldIndex, TDataValueVersionEh version) const {
  const std::vector<Variant>* values = VersionValues(fieldIndex, version);
  // A nullptr from VersionValues means the row's current value.
  return values ? (*values)[fieldIndex] : Value(fieldIndex);
}

Variant TMemoryRecordEh::ConvertForField(int fieldIndex, const Variant& value) const {
  // Values are returned unchanged when they are Null, when there is no field description, when the
  // target is a catch-all variant type, or when they already have the target type.
  if (value.IsNull())
    return value;
  TMTDataStructEh* dataStruct = GetDataStruct();
  if (!dataStruct || fieldIndex >= dataStruct->GetCount())
    return value;
  const TVarType target = dataStruct->GetDataField(fieldIndex)->GetVarDataType();
  if (target == varVariant || target == varError || target == varUnknown || target == varDispatch)
    return value;
  if (value.VarType() == target)
    return value;
  // Array fields keep arrays as they are. Any other value is stored as the bytes of its string
  // form.
  if (target & varArray) {
    if (value.IsArray())
      return value;
    return BytesToVarArray(BytesOf(value.ToString()));
  }
  // A Unicode string is accepted for a string field without conversion. Other mismatches go
  // through AsType, which may raise.
  if (target == varString && value.VarType() == varUString)
    return value;
  return value.AsType(target);
}

bool TMemoryRecordEh::TakesAsItIs(int fieldIndex, const Variant& value) const {
  const TRecordsListEh* list = RecordsList();
  const TRowFieldEh* f = list ? list->KnownField(fieldIndex) : nullptr;
  // Fields with SourceObjects, and fields the list does not know, always take the converting path.
  if (!f || f->SourceObjects)
    return false;
  // As ConvertForField leaves them: Null, a value of the field's type, a Unicode string for a
  // string field.
  const TVarType type = value.VarType();
  return type == f->VarType || type == varNull || (f->VarType == varString && type == varUString);
}

void TMemoryRecordEh::SetDataValue(int fieldIndex, TDataValueVersionEh version, const Variant& value) {
  // Most writes (every value of a bulk load): a current value the field takes as it is.
  if (version == dvvValueEh && TakesAsItIs(fieldIndex, value)) {
    // The fast path skips VersionValues but still checks the index before storing.
    CheckIndex(fieldIndex);
    StoreValue(fieldIndex, value);
    return;
  }
  SetConvertedValue(fieldIndex, version, value);
}

void TMemoryRecordEh::SetConvertedValue(int fieldIndex, TDataValueVersionEh version, const Variant& value) {
  // Called first so a bad index or an absent version raises before anything is stored.
  std::vector<Variant>* values = VersionValues(fieldIndex, version);
  TMTDataStructEh* dataStruct = GetDataStruct();
  TMTDataFieldEh* field = dataStruct && fieldIndex < dataStruct->GetCount() ? dataStruct->GetDataField(fieldIndex) : nullptr;
  // Object-holding fields are cast to an object value and written to the row.
  if (field && field->HoldsObjects()) {
    Variant dest;
    DataVarCastAsObject(dest, value);
    StoreValue(fieldIndex, dest);
    return;
  }
  // A value of the field's own type (what the dataset hands over) is stored as it is.
  if (field && value.VarType() == field->GetVarDataType()) {
    if (values)
      (*values)[fieldIndex] = value;
    else
      StoreValue(fieldIndex, value);
    return;
  }
  // Conversion happens into a local first, so a failed conversion leaves the stored value
  // untouched.
  Variant converted = ConvertForField(fieldIndex, value);  // raises with nothing stored
  if (values)
    (*values)[fieldIndex] = std::move(converted);
  else
    StoreValue(fieldIndex, converted);
}

// A name without ';' resolves to a single FieldIndex. A ';'-separated list resolves through
// GetFieldList in that list's order. Without a field description the result is empty.
static std::vector<int> IndexesOfNames(const TMTDataStructEh* dataStruct, const String& fieldNames) {
  std::vector<int> result;
  if (!dataStruct)
    return result;
  if (!fieldNames.contains(QLatin1Char(';'))) {
    result.push_back(dataStruct->FieldIndex(fieldNames));
    return result;
  }
  std::vector<TMTDataFieldEh*> fields;
  dataStruct->GetFieldList(&fields, fieldNames);
  for (TMTDataFieldEh* f : fields)
    result.push_back(f->GetIndex());
  return result;
}

Variant TMemoryRecordEh::GetDataValues(const String& fieldNames, TDataValueVersionEh version) const {
  const std::vector<int> idx = IndexesOfNames(GetDataStruct(), fieldNames);
  // A single name gives a scalar value, and a list gives a variant array.
  if (!fieldNames.contains(QLatin1Char(';')))
    return GetDataValue(idx.front(), version);
  return GetDataIndexValues(idx, version);
}

void TMemoryRecordEh::SetDataValues(const String& fieldNames, TDataValueVersionEh version, const Variant& value) {
  const std::vector<int> idx = IndexesOfNames(GetDataStruct(), fieldNames);
  if (!fieldNames.contains(QLatin1Char(';'))) {
    SetDataValue(idx.front(), version, value);
    return;
  }
  // The value's elements are taken by position, from 0 up to the number of names minus one.
  for (size_t i = 0; i < idx.size(); i++)
    SetDataValue(idx[i], version, value.GetElement(static_cast<int>(i)));
}

Variant TMemoryRecordEh::GetDataIndexValues(const std::vector<int>& indexes, TDataValueVersionEh version) const {
  // One index gives a plain value. More indexes give a zero-based variant array: {2, 5} yields
  // elements 0 and 1.
  if (indexes.size() == 1)
    return GetDataValue(indexes.front(), version);
  Variant result = VarArrayCreate({0, static_cast<int>(indexes.size()) - 1}, varVariant);
  for (size_t i = 0; i < indexes.size(); i++)
    result.PutElement(static_cast<int>(i), GetDataValue(indexes[i], version));
  return result;
}

void TMemoryRecordEh::SetDataIndexValues(const std::vector<int>& indexes, TDataValueVersionEh version,
                                         const Variant& value) {
  // An empty list does nothing. A single index takes the value whole rather than its element 0.
  if (indexes.size() < 2) {
    if (!indexes.empty())
      SetDataValue(indexes.front(), version, value);
    return;
  }
  for (size_t i = 0; i < indexes.size(); i++)
    SetDataValue(indexes[i], version, value.GetElement(static_cast<int>(i)));
}

void TMemoryRecordEh::Edit() {
  // Repeated Edit calls, and Edit on a new record, keep the first snapshot.
  if (EditState() == mesEditingEh || EditState() == mesNewEh)
    return;
  SetEditState(mesEditingEh);
  SetEditChanged(false);
  // The snapshot of the row is what Cancel restores and what becomes the old values on a first
  // cached edit.
  Extras().EditData = std::make_unique<std::vector<Variant>>(Data().ToVector());
}

void TMemoryRecordEh::Post() {
  if (EditState() != mesEditingEh && EditState() != mesNewEh)
    DatabaseError(QString::fromLatin1(DBConsts::SNotEditing));
  TRecordsListEh* list = RecordsList();
  // A new record is posted by adding it to the list. InternalAdd sets its state and sends the
  // notices.
  if (EditState() == mesNewEh) {
    list->AddRecord(this);
    return;
  }
  list->Notify(this, FIndex, rlnRecChangingEh);
  if (list->GetCachedUpdates()) {
    // With cached updates, the old values are taken from the edit snapshot only when none are held
    // yet. They therefore keep the values from before the first edit since the last merge.
    if (GetUpdateStatus() == usUnmodified)
      SetUpdateStatus(usModified);
    list->AddToChangeLog(this);
    if (GetUpdateStatus() == usModified && !OldValues())
      Extras().OldData = std::move(Extras().EditData);
    ReleaseEditValues();
  } else {
    // Without cached updates, the change goes through any resolvers at once before the state is
    // reset.
    list->ApplyUpdateFor(this, usModified);
    ReleaseEditValues();
  }
  SetEditState(mesNotEditingEh);
  list->Notify(this, FIndex, rlnRecChangedEh);
}

void TMemoryRecordEh::Cancel() {
  if (EditState() != mesEditingEh && EditState() != mesNewEh)
    DatabaseError(QString::fromLatin1(DBConsts::SNotEditing));
  // A new record is freed outright, so the caller's pointer is dangling after this.
  if (EditState() == mesNewEh) {
    delete this;
    return;
  }
  // Restores the values saved by Edit, then drops the snapshot.
  if (EditValues())
    AssignValues(*EditValues());
  ReleaseEditValues();
  SetEditState(mesNotEditingEh);
}

// Accepts a record's pending change. A deleted record moves to the deleted list rather than being
// freed; its old values, log slot and error are cleared.
void TMemoryRecordEh::MergeChanges() {
  if (GetUpdateStatus() == usUnmodified)
    return;
  TRecordsListEh* list = RecordsList();
  if (GetUpdateStatus() == usDeleted && list && FIndex >= 0)
    list->PersistRemoveRecord(FIndex);
  ReleaseOldValues();
  SetUpdateStatus(usUnmodified);
  if (list)
    ClearLogSlot(list->FDeltaList, this, ChangeLogIndex());
  SetLogIndex(-1);
  SetUpdateError(nullptr);
}

void TMemoryRecordEh::RevertRecord() {
  TRecordsListEh* list = RecordsList();
  // A modified record gets its old values back. A deleted one is only unmarked. Inserted records
  // are handled by the list's RevertRecord.
  if (GetUpdateStatus() == usModified) {
    list->Notify(this, FIndex, rlnRecChangingEh);
    if (OldValues())
      AssignValues(*OldValues());
    ReleaseOldValues();
    SetUpdateStatus(usUnmodified);
    list->RemoveFromChangeLog(this);
    list->Notify(this, FIndex, rlnRecChangedEh);
  } else if (GetUpdateStatus() == usDeleted) {
    list->Notify(this, FIndex, rlnRecChangingEh);
    SetUpdateStatus(usUnmodified);
    list->RemoveFromChangeLog(this);
    list->Notify(this, FIndex, rlnRecChangedEh);
  }
  SetUpdateError(nullptr);
}

void TMemoryRecordEh::RefreshRecord(TMemoryRecordEh* source) {
  // A modified record refreshes only its old values, so pending edits survive. Otherwise all
  // values are copied.
  if (GetUpdateStatus() == usModified && OldValues())
    *OldValues() = source->Data().ToVector();
  else
    CopyValuesFrom(*source);
}

void TMemoryRecordEh::SetIndex(int value) {
  // Only a listed record moves. Move renumbers FIndex through ReIndexRecs.
  if (FIndex != -1 && RecordsList() && value != FIndex)
    RecordsList()->Move(FIndex, value);
}

// ---------------------------------------------------------------------------------------------
// TRecordsListEh

TRecordsListEh::TRecordsListEh(TMemTableDataEh* aMemTableData)
    : TComponent(aMemTableData), FMemTableData(aMemTableData) {
  FIndexes = std::make_unique<TMTIndexesEh>(this);
}

TRecordsListEh::~TRecordsListEh() {
  // The draft goes first. The log is emptied without touching its records, which are freed with
  // the lists below.
  FDraft.reset();
  FDeltaList.clear();
  for (TRecordRefEh ref : FRecList) {
    TMemoryRecordEh* rec = RecordOfRefEh(ref);
    // Records in the active list get FIndex -1 before they are deleted.
    rec->FIndex = -1;
    delete rec;
  }
  FRecList.clear();
  for (TMemoryRecordEh* rec : FDeletedList)
    delete rec;
  FDeletedList.clear();
  FIndexes.reset();
  // Records made here and never added outlive the list: their layouts forget it.
  for (TRowLayoutEh* layout : FLayouts)
    layout->List = nullptr;
  FLayouts.clear();
  if (FLayout)
    FLayout->Release();
}

TMTDataStructEh* TRecordsListEh::GetDataStruct() const { return FMemTableData ? FMemTableData->GetDataStruct() : nullptr; }

// Without a field description a list has records of zero values.
int TRecordsListEh::GeRecValCount() const {
  TMTDataStructEh* s = GetDataStruct();
  return s ? s->GetCount() : 0;
}

TMemoryRecordEh* TRecordsListEh::NewRecord() {
  return TMemoryRecordEh::Create(this, GeRecValCount());
}

TMemoryRecordEh* TRecordsListEh::DraftRecord() {
  // A draft of the current layout is cleared and reused. A layout change rebuilds it.
  TRowLayoutEh* layout = CurrentLayout();
  if (FDraft && &FDraft->RowLayout() == layout) {
    FDraft->ClearValues();
    return FDraft.get();
  }
  FDraft.reset();
  const auto nullRow = RecordScratchEh().NullRow.Use();
  // The draft asks for an inline row with FixedSize + kDraftTextRoom bytes of room, unless
  // FixedSize exceeds kLargestInlineRow. Its texts then go in without their own chunks.
  FDraft.reset(TMemoryRecordEh::Make(*layout, NullRowInto(*layout, *nullRow), layout->FixedSize, true,
                                     layout->FixedSize + kDraftTextRoom));
  FDraft->SetEditState(mesNewEh);
  return FDraft.get();
}

TMemoryRecordEh* TRecordsListEh::NewRecord(TMemoryRecordEh& draft) {
  assert(draft.RecordsList() == this && !draft.GetAttached());
  // The stored record is a fitted, compacted copy. The draft is cleared for the next row.
  TMemoryRecordEh* rec = TMemoryRecordEh::CreateLike(draft);
  draft.ClearValues();
  return rec;
}

void TRecordsListEh::AddToChangeLog(TMemoryRecordEh* rec) {
  // Adding twice is a no-op. A record's log index is its slot in FDeltaList.
  if (rec->ChangeLogIndex() >= 0)
    return;
  FDeltaList.push_back(rec);
  rec->SetLogIndex(static_cast<int>(FDeltaList.size()) - 1);
}

void TRecordsListEh::RemoveFromChangeLog(TMemoryRecordEh* rec) {
  // Leaves a null slot instead of erasing, so the log indexes of other records stay valid until
  // CleanupChangedRecs compacts the log.
  ClearLogSlot(FDeltaList, rec, rec->ChangeLogIndex());
  rec->SetLogIndex(-1);
}

bool TRecordsListEh::HasCachedChanges() const {
  // Null slots are entries removed from the log, so only a non-null slot counts as a change.
  for (TMemoryRecordEh* rec : FDeltaList)
    if (rec)
      return true;
  return false;
}

// Whether an observer resolves each change as it is made (with cached updates off).
static bool AnyResolver(const TMemTableDataEh* data) {
  for (const TRecordsListNotificatorEh* n : data->Notificators())
    if (n->OnApplyUpdates)
      return true;
  return false;
}

// Order matters. The adding notice, auto-increment and any immediate resolve come before the
// record is listed, so a resolver that raises leaves the list unchanged. The renumbering and added
// notice come after.
int TRecordsListEh::InternalAdd(int index, TMemoryRecordEh* rec, bool append, bool fetching) {
  if (rec->RecordsList() != this)
    throw Exception(MemTableEhConsts::SRecordsListNotSame);
  if (rec->GetAttached())
    throw Exception(MemTableEhConsts::SRecordAlreadyAttached);
  // A record filled value by value holds its row apart with room to grow: it takes its own size
  // (compact where it can) before anyone hears of it.
  rec->FitRowApart();
  const int pos = append ? GetCount() : index;
  Notify(rec, pos, rlnRecAddingEh);
  // Fetched records keep their values: no auto-increment and no resolve.
  if (!fetching)
    FMemTableData->SetAutoIncValue(rec);
  if (!fetching && !FCachedUpdates && AnyResolver(FMemTableData))
    ApplyUpdateFor(rec, usInserted);
  // Records are listed by their 32-bit chunk reference, not their address.
  if (pos == GetCount())
    FRecList.push_back(RefOfRecordEh(rec));
  else
    FRecList.insert(FRecList.begin() + pos, RefOfRecordEh(rec));
  rec->FIndex = pos;
  // Inserting at 2 into 5 records renumbers the old records at 2 to 4, which are now at 3 to 5.
  if (pos + 1 < GetCount())
    ReIndexRecs(pos + 1, GetCount() - 1);
  if (FCachedUpdates) {
    rec->SetUpdateStatus(usInserted);
    AddToChangeLog(rec);
  } else {
    rec->SetUpdateStatus(usUnmodified);
  }
  rec->SetEditState(mesNotEditingEh);
  Notify(rec, pos, rlnRecAddedEh);
  return pos;
}

int TRecordsListEh::AddRecord(TMemoryRecordEh* rec) { return InternalAdd(GetCount(), rec, true, false); }

int TRecordsListEh::InsertRecord(int index, TMemoryRecordEh* rec) { return InternalAdd(index, rec, false, false); }

int TRecordsListEh::FetchRecord(TMemoryRecordEh* rec) {
  // Cached updates are off for the call, so the record enters unmodified and unlogged. Finally
  // restores the flag even if the add raises.
  const bool saved = FCachedUpdates;
  FCachedUpdates = false;
  auto restore = Finally([this, saved] { FCachedUpdates = saved; });
  return InternalAdd(GetCount(), rec, true, true);
}

void TRecordsListEh::DeleteRecord(int index) {
  TMemoryRecordEh* rec = RecordOfRefEh(FRecList.at(index));
  // Without cached updates the record is removed and freed at once.
  if (!FCachedUpdates) {
    PersistDeleteRecord(index);
    return;
  }
  if (rec->GetUpdateStatus() == usDeleted)
    throw Exception(MemTableEhConsts::SMarkDelDeleted);
  // A cached insert that is deleted leaves no trace in the log.
  if (rec->GetUpdateStatus() == usInserted) {
    RemoveFromChangeLog(rec);
    PersistDeleteRecord(index);
    return;
  }
  // Pending changes are merged first, so a deleted record keeps no old values. It stays in the
  // list, marked and logged.
  rec->MergeChanges();
  rec->SetUpdateStatus(usDeleted);
  AddToChangeLog(rec);
  Notify(rec, index, rlnRecMarkedForDelEh);
}

// The record is still valid during the deleted notice and is freed only after it leaves the log.
void TRecordsListEh::PersistDeleteRecord(int index) {
  TMemoryRecordEh* rec = RecordOfRefEh(FRecList.at(index));
  Notify(rec, index, rlnRecDeletingEh);
  if (!FCachedUpdates)
    ApplyUpdateFor(rec, usDeleted);
  FRecList.erase(FRecList.begin() + index);
  ReIndexRecs(index, GetCount() - 1);
  rec->FIndex = -1;
  Notify(rec, index, rlnRecDeletedEh);
  RemoveFromChangeLog(rec);
  delete rec;
}

// As PersistDeleteRecord, but the record is kept in the deleted list instead of freed, and no
// resolve runs.
void TRecordsListEh::PersistRemoveRecord(int index) {
  TMemoryRecordEh* rec = RecordOfRefEh(FRecList.at(index));
  Notify(rec, index, rlnRecDeletingEh);
  FDeletedList.push_back(rec);
  FRecList.erase(FRecList.begin() + index);
  ReIndexRecs(index, GetCount() - 1);
  rec->FIndex = -1;
  Notify(rec, index, rlnRecDeletedEh);
}

// Only unlinks the record: there are no notices and it is not freed, so the caller owns it
// afterwards.
void TRecordsListEh::Delete(int index) {
  TMemoryRecordEh* rec = RecordOfRefEh(FRecList.at(index));
  FRecList.erase(FRecList.begin() + index);
  ReIndexRecs(index, GetCount() - 1);
  rec->FIndex = -1;
}

void TRecordsListEh::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex)
    return;
  const TRecordRefEh ref = FRecList.at(curIndex);
  TMemoryRecordEh* rec = RecordOfRefEh(ref);
  FRecList.erase(FRecList.begin() + curIndex);
  FRecList.insert(FRecList.begin() + newIndex, ref);
  // Renumbers from the lower of the two places to the end. For example, a move from 5 to 2
  // renumbers 2 onward.
  ReIndexRecs(std::min(curIndex, newIndex), GetCount() - 1);
  RecordMoved(rec, curIndex, newIndex);
}

void TRecordsListEh::RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  FIndexes->RecordMoved(rec, oldIndex, newIndex);
  FMemTableData->RecordMoved(rec, oldIndex, newIndex);
}

int TRecordsListEh::IndexOf(TMemoryRecordEh* rec) const {
  if (!rec)
    return -1;
  // FIndex gives the place directly when it still matches. Otherwise a linear search over the
  // references runs.
  if (rec->RecordsList() == this && rec->FIndex >= 0 && rec->FIndex < GetCount() && GetRec(rec->FIndex) == rec)
    return rec->FIndex;
  auto it = std::find(FRecList.begin(), FRecList.end(), RefOfRecordEh(rec));
  return it == FRecList.end() ? -1 : static_cast<int>(it - FRecList.begin());
}

// Does not renumber or notify. The caller keeps FIndex in step.
void TRecordsListEh::SetRec(int index, TMemoryRecordEh* rec) { FRecList.at(index) = RefOfRecordEh(rec); }

Variant TRecordsListEh::GetValue(int recNo, int valNo) const {
  return RecordOfRefEh(FRecList.at(recNo))->GetDataValue(valNo, dvvValueEh);
}

void TRecordsListEh::SetValue(int recNo, int valNo, const Variant& value) {
  TMemoryRecordEh* rec = RecordOfRefEh(FRecList.at(recNo));
  rec->CheckIndex(valNo);
  Notify(rec, recNo, rlnRecChangingEh);
  rec->StoreValue(valNo, value);
  Notify(rec, recNo, rlnRecChangedEh);
}

void TRecordsListEh::Notify(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  // Notices are dropped while updates are batched. EndUpdate sends a single list-changed notice
  // when the count returns to 0.
  if (FUpdateCount > 0)
    return;
  // Kept apart so that a list without indexes passes the notice on as its last step.
  if (FIndexes->GetCount() > 0) {
    NotifyIndexesAndData(rec, index, action);
    return;
  }
  if (FMemTableData)
    FMemTableData->Notify(rec, index, action);
}

void TRecordsListEh::NotifyIndexesAndData(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  FIndexes->RLDataEvent(rec, index, action);
  if (FMemTableData)
    FMemTableData->Notify(rec, index, action);
}

void TRecordsListEh::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the count never goes negative.
  if (FUpdateCount <= 0)
    return;
  FUpdateCount--;
  if (FUpdateCount == 0)
    Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::Clear() {
  for (TMemoryRecordEh* rec : FDeletedList)
    delete rec;  // already out of the active list and the log: nothing else holds them
  FDeletedList.clear();
  // Log entries are unhooked from their records before the log is emptied.
  for (TMemoryRecordEh* rec : FDeltaList)
    if (rec)
      rec->SetLogIndex(-1);
  FDeltaList.clear();
  // Indexes are cleared before the records they refer to are freed.
  for (int i = 0; i < FIndexes->GetCount(); i++)
    FIndexes->Items(i)->ClearIndex();
  TRecordRefArrayEh old;
  // The list is swapped out first, so FRecList is already empty while records are deleted.
  old.swap(FRecList);
  for (TRecordRefEh ref : old) {
    TMemoryRecordEh* rec = RecordOfRefEh(ref);
    rec->FIndex = -1;
    delete rec;
  }
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::SetCachedUpdates(bool value) { FCachedUpdates = value; }

void TRecordsListEh::CancelUpdates() {
  // The walk runs from the end, so erasing the record at i never shifts records not yet visited.
  for (int i = GetCount() - 1; i >= 0; i--) {
    TMemoryRecordEh* rec = GetRec(i);
    switch (rec->GetUpdateStatus()) {
      case usModified:
        if (rec->OldValues())
          rec->AssignValues(*rec->OldValues());
        rec->ReleaseOldValues();
        rec->SetUpdateStatus(usUnmodified);
        RemoveFromChangeLog(rec);
        break;
      case usInserted:
        RemoveFromChangeLog(rec);
        FRecList.erase(FRecList.begin() + i);
        rec->FIndex = -1;
        delete rec;
        break;
      case usDeleted:
        rec->SetUpdateStatus(usUnmodified);
        RemoveFromChangeLog(rec);
        break;
      default:
        break;
    }
  }
  // The whole log is dropped and the list renumbered once after the walk.
  FDeltaList.clear();
  ReIndexRecs(0, GetCount() - 1);
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::MergeChangeLog() {
  // Merging a deleted record moves it into the deleted list, which may renumber records, but
  // never changes the log itself except for emptying the merged slot.
  const size_t logSize = FDeltaList.size();
  // Indexed by position, because MergeChanges clears the slot it reads. The assertion checks that
  // the log keeps its length.
  for (size_t i = 0; i < FDeltaList.size(); i++)
    if (TMemoryRecordEh* rec = FDeltaList[i]) {
      rec->MergeChanges();
      assert(FDeltaList.size() == logSize && !FDeltaList[i]);
    }
  (void)logSize;
  // Records merged as deleted sit in the deleted list until here.
  FreeDeletedRecords();
  FDeltaList.clear();
}

void TRecordsListEh::FreeDeletedRecords() {
  for (TMemoryRecordEh* rec : FDeletedList)
    delete rec;
  FDeletedList.clear();
}

// Compacts the log and renumbers log indexes. [A, null, B] becomes [A, B], and B's index goes from
// 2 to 1.
void TRecordsListEh::CleanupChangedRecs() {
  FreeDeletedRecords();
  std::vector<TMemoryRecordEh*> kept;
  for (TMemoryRecordEh* rec : FDeltaList)
    if (rec) {
      rec->SetLogIndex(static_cast<int>(kept.size()));
      kept.push_back(rec);
    }
  FDeltaList.swap(kept);
}

void TRecordsListEh::RevertRecord(int index) {
  TMemoryRecordEh* rec = RecordOfRefEh(FRecList.at(index));
  // Reverting an insert removes and frees the record. Other states revert in place.
  if (rec->GetUpdateStatus() == usInserted) {
    RemoveFromChangeLog(rec);
    PersistDeleteRecord(index);
    return;
  }
  rec->RevertRecord();
}

void TRecordsListEh::RefreshRecord(int index, TMemoryRecordEh* fromRec) {
  RecordOfRefEh(FRecList.at(index))->RefreshRecord(fromRec);
}

void TRecordsListEh::ApplyUpdates(TMemTableDataEh* aMemTableData) { FMemTableData->ApplyUpdates(aMemTableData); }

void TRecordsListEh::ApplyUpdateFor(TMemoryRecordEh* rec, TUpdateStatus updateStatus) {
  // Nobody resolves changes: building the shadow record would change nothing.
  if (!AnyResolver(FMemTableData))
    return;

  std::unique_ptr<TMemTableDataShadowEh> shadow(new TMemTableDataShadowEh(FMemTableData));
  TRecordsListEh* list = shadow->GetRecordsList();
  list->SetCachedUpdates(true);
  TMemoryRecordEh* shadowRec = list->NewRecord();
  // Only fields both records have are copied.
  const int n = std::min(rec->ValueCount(), shadowRec->ValueCount());
  switch (updateStatus) {
    case usModified:
      for (int i = 0; i < n; i++)
        shadowRec->StoreValue(i, rec->GetDataValue(i, dvvOldestValue));
      list->FetchRecord(shadowRec);
      shadowRec->Edit();
      shadowRec->CopyValuesFrom(*rec);
      shadowRec->Post();
      break;
    case usInserted:
      shadowRec->CopyValuesFrom(*rec);
      shadowRec->Post();
      break;
    case usDeleted:
      // A delete fetches the oldest values and then deletes them under cached updates, which marks
      // the shadow record as deleted.
      for (int i = 0; i < n; i++)
        shadowRec->StoreValue(i, rec->GetDataValue(i, dvvOldestValue));
      list->FetchRecord(shadowRec);
      list->DeleteRecord(shadowRec->FIndex);
      break;
    default:
      return;
  }
  ApplyUpdates(shadow.get());
  // Values a resolver changed on the shadow record come back to the real record.
  if (updateStatus == usModified || updateStatus == usInserted)
    rec->CopyValuesFrom(*shadowRec);
}

// Hoare partition around the middle element. It recurses on the left part and loops on the right,
// and is not stable. For example, l 0 and r 4 take the pivot at 2.
void QuickSortRecordsEh(std::vector<TMemoryRecordEh*>& list, int l, int r, const TCompareRecordsProcEh& compare,
                        TObject* paramSort, TObject* context) {
  int i = 0;
  do {
    i = l;
    int j = r;
    TMemoryRecordEh* pivot = list[(l + r) >> 1];
    do {
      while (compare(context, list[i], pivot, paramSort) < 0)
        i++;
      while (compare(context, list[j], pivot, paramSort) > 0)
        j--;
      if (i <= j) {
        std::swap(list[i], list[j]);
        i++;
        j--;
      }
    } while (i <= j);
    if (l < j)
      QuickSortRecordsEh(list, l, j, compare, paramSort, context);
    l = i;
  } while (i < r);
}

void TRecordsListEh::SortData(const TCompareRecordsProcEh& compareProc, TObject* paramSort, TObject* context) {
  if (GetCount() > 1) {
    // The sort works on addresses, which the compare procedures take.
    std::vector<TMemoryRecordEh*> recs = Records();
    QuickSortRecordsEh(recs, 0, GetCount() - 1, compareProc, paramSort, context);
    for (std::size_t i = 0; i < recs.size(); i++)
      FRecList[i] = RefOfRecordEh(recs[i]);
  }
  ReIndexRecs(0, GetCount() - 1);
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::ReIndexRecs(int fromIndex, int toIndex) {
  // A negative toIndex, or one past the end, means "to the last record". With no records the loop
  // does not run.
  if (fromIndex < 0)
    fromIndex = 0;
  if (toIndex < 0 || toIndex >= GetCount())
    toIndex = GetCount() - 1;
  for (int i = fromIndex; i <= toIndex; i++)
    GetRec(i)->FIndex = i;
}

// Refuses to free a record that a list or the log still names.
void TRecordsListEh::CheckForDestroyRecord(TMemoryRecordEh* rec) const {
  if (std::find(FDeletedList.begin(), FDeletedList.end(), rec) != FDeletedList.end())
    throw Exception(MemTableEhConsts::SDeleteInDeletedList);
  if (std::find(FDeltaList.begin(), FDeltaList.end(), rec) != FDeltaList.end())
    throw Exception(MemTableEhConsts::SDeleteInPendingList);
  if (rec->FIndex >= 0 && IndexOf(rec) >= 0)
    throw Exception(MemTableEhConsts::SDeleteInActiveList);
}

// ---- stored rows

void TRecordsListEh::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // The Data property is written only when the list has records.
  filer->DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); },
      GetCount() > 0);
}

// Each record is a nested list of its values in field order. An unassigned value raises.
void TRecordsListEh::WriteData(TStream* stream) {
  TWriter writer(stream);
  writer.WriteListBegin();
  for (TMemoryRecordEh* rec : Records()) {
    writer.WriteListBegin();
    for (int i = 0; i < rec->ValueCount(); i++) {
      const Variant v = rec->Value(i);
      if (v.IsEmpty())
        throw Exception(MemTableEhConsts::SWriteDataVarEmpty);
      writer.WriteVariant(v);
    }
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
}

void TRecordsListEh::ReadData(TStream* stream) {
  // Reading replaces the list's records.
  Clear();
  TReader reader(stream);
  const int fieldCount = GeRecValCount();
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    // Each row is read into the draft first, so that its record is made to the row's size.
    TMemoryRecordEh* draft = DraftRecord();
    reader.ReadListBegin();
    for (int i = 0; i < fieldCount; i++) {
      const Variant v = reader.ReadVariant();
      // Cleared values are stored as Null. Others are converted to the field's type.
      draft->StoreValue(i, v.IsClear() ? Null() : draft->ConvertForField(i, v));
    }
    reader.ReadListEnd();
    TMemoryRecordEh* rec = NewRecord(*draft);
    // A record the list did not take when the fetch failed is still this loop's.
    auto freeUntaken = Finally([rec] {
      if (!rec->GetAttached())
        delete rec;
    });
    FetchRecord(rec);
    freeUntaken.Dismiss();
  }
  reader.ReadListEnd();
}

// ---------------------------------------------------------------------------------------------
// TRecordsListNotificatorEh

TRecordsListNotificatorEh::TRecordsListNotificatorEh(TComponent* aOwner) : TComponent(aOwner) {}

TRecordsListNotificatorEh::~TRecordsListNotificatorEh() {
  // Detaches from both objects when the table data differs from the data object.
  if (FDataObject)
    Detach(FDataObject, this);
  if (FMemTableData && FMemTableData != FDataObject)
    Detach(FMemTableData, this);
  FDataObject = nullptr;
  FMemTableData = nullptr;
}

// Dispatches on the object's type. Other types are ignored.
void TRecordsListNotificatorEh::Attach(TComponent* object, TRecordsListNotificatorEh* n) {
  if (auto* data = dynamic_cast<TMemTableDataEh*>(object))
    data->AddNotificator(n);
  else if (auto* view = dynamic_cast<TRecordsViewEh*>(object))
    view->AddNotificator(n);
}

void TRecordsListNotificatorEh::Detach(TComponent* object, TRecordsListNotificatorEh* n) {
  if (auto* data = dynamic_cast<TMemTableDataEh*>(object))
    data->RemoveNotificator(n);
  else if (auto* view = dynamic_cast<TRecordsViewEh*>(object))
    view->RemoveNotificator(n);
}

void TRecordsListNotificatorEh::SetDataObject(TComponent* value) {
  if (value == FDataObject)
    return;
  // Observers are told of the change on both sides of the switch.
  DataEvent(nullptr, -1, rlnListChangingEh);
  if (FDataObject) {
    Detach(FDataObject, this);
    FDataObject->RemoveFreeNotification(this);
  }
  if (value) {
    Attach(value, this);
    // The free notice lets Notification clear the pointer when the object is destroyed.
    value->FreeNotification(this);
  }
  FDataObject = value;
  // A view leaves FMemTableData as it was. Only table data or nullptr replace it.
  if (auto* data = dynamic_cast<TMemTableDataEh*>(value))
    FMemTableData = data;
  else if (!value)
    FMemTableData = nullptr;
  DataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsListNotificatorEh::SetMemTableData(TMemTableDataEh* value) { SetDataObject(value); }

void TRecordsListNotificatorEh::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  if (operation == opRemove && aComponent == FDataObject)
    SetDataObject(nullptr);
}

// Without a handler, no records are fetched.
int TRecordsListNotificatorEh::FetchRecords(int count) { return OnFetchRecords ? OnFetchRecords(count) : 0; }

void TRecordsListNotificatorEh::AfterDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  if (OnAfterDataEvent)
    OnAfterDataEvent(rec, index, action);
}

void TRecordsListNotificatorEh::RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  if (OnRecordMoved)
    OnRecordMoved(rec, oldIndex, newIndex);
}

void TRecordsListNotificatorEh::ApplyUpdates(TMemTableDataEh* aMemTableData) {
  if (OnApplyUpdates)
    OnApplyUpdates(aMemTableData);
}
