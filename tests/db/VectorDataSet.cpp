// The tests' own dataset (see VectorDataSet.h).
#include "VectorDataSet.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/FieldDefs.h"

#include <cstring>

TVectorDataSet::TVectorDataSet(TComponent* aOwner) : TDataSet(aOwner) {}

// Destroying() runs before Close so the base knows the dataset is going away while it closes. Any
// exception from Close is swallowed because a destructor must not let one escape.
TVectorDataSet::~TVectorDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
}

// Short rows are padded with Null up to the column count, and longer rows are cut to it. Each row
// gets a fresh id from FNextId, and ids are never reused, so after three AddRow calls the ids are
// 1, 2, 3, and a deleted id stays unused.
void TVectorDataSet::AddRow(std::vector<Variant> values) {
  values.resize(Columns.size(), Null());
  Rows.push_back(std::move(values));
  FIds.push_back(FNextId++);
}

// Each handler appends its event's name to Log. The inner lambda keeps the literal's pointer,
// which lives for the whole program.
void TVectorDataSet::LogEvents() {
  auto log = [this](const char* name) { return [this, name](TDataSet*) { Log << QString::fromLatin1(name); }; };
  BeforeOpen = log("BeforeOpen");
  AfterOpen = log("AfterOpen");
  BeforeClose = log("BeforeClose");
  AfterClose = log("AfterClose");
  BeforeInsert = log("BeforeInsert");
  AfterInsert = log("AfterInsert");
  BeforeEdit = log("BeforeEdit");
  AfterEdit = log("AfterEdit");
  BeforePost = log("BeforePost");
  AfterPost = log("AfterPost");
  BeforeCancel = log("BeforeCancel");
  AfterCancel = log("AfterCancel");
  BeforeDelete = log("BeforeDelete");
  AfterDelete = log("AfterDelete");
  BeforeScroll = log("BeforeScroll");
  AfterScroll = log("AfterScroll");
  OnNewRecord = log("OnNewRecord");
}

// ---- buffers ----

TRecordBuffer TVectorDataSet::AllocRecordBuffer() {
  // First fit: the first slot not in use is taken, and the pool grows only when every slot is
  // taken. The handle is the slot index + 1, so 0 can mean "no buffer" (StateBuffer relies on
  // that). emplace_back may move the pool, so a TRecBuf& from Buf() must not be held across an
  // allocation.
  size_t i = 0;
  while (i < FPool.size() && FPool[i].InUse) ++i;
  if (i == FPool.size()) FPool.emplace_back();
  FPool[i].InUse = true;
  FPool[i].Values.assign(size_t(FieldCount()), Null());
  return TRecordBuffer(i + 1);
}

// The slot becomes free for reuse and the caller's handle is zeroed, so it cannot be used again by
// mistake.
void TVectorDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  Buf(buffer).InUse = false;
  Buf(buffer).Values.clear();
  buffer = 0;
}

// Id 0 matches no row because ids start at 1. A blank record therefore has no valid bookmark until
// it is posted.
void TVectorDataSet::InternalInitRecord(TRecordBuffer buffer) {
  Buf(buffer).Values.assign(size_t(FieldCount()), Null());
  Buf(buffer).Id = 0;
}

// Values are indexed by field position. Only calculated and lookup entries are reset, and data
// values stay as read.
void TVectorDataSet::ClearCalcFields(TRecordBuffer buffer) {
  for (TField* field : *GetFields())
    if (field->GetFieldKind() == fkCalculated || field->GetFieldKind() == fkLookup)
      Buf(buffer).Values[size_t(field->GetIndex())] = Null();
}

// Fields with FieldNo > 0 are data fields and read column FieldNo - 1. Calculated and lookup
// fields stay Null here and are filled later by GetCalcFields.
void TVectorDataSet::Fill(TRecordBuffer buffer, int row) {
  TRecBuf& buf = Buf(buffer);
  buf.Id = FIds[size_t(row)];
  buf.Flag = bfCurrent;
  buf.Values.assign(size_t(FieldCount()), Null());
  for (TField* field : *GetFields())
    if (field->GetFieldNo() > 0) buf.Values[size_t(field->GetIndex())] = Rows[size_t(row)][size_t(field->GetFieldNo() - 1)];
}

// With no Filtered flag or no OnFilterRecord handler, every row is accepted. Otherwise
// FFilterBuffer points at the candidate so that StateBuffer in dsFilter reads it. The previous
// value is restored so a nested call does not clobber an outer one.
bool TVectorDataSet::Accepts(TRecordBuffer buffer) {
  if (!GetFiltered() || !GetOnFilterRecord()) return true;
  TRecordBuffer saved = FFilterBuffer;
  FFilterBuffer = buffer;
  bool accept = RecordFilterAccepts(buffer);
  FFilterBuffer = saved;
  return accept;
}

// The cursor keeps moving in getMode's direction until a row passes the filter or an end is
// reached. gmNext past the last row parks the cursor at n (grEOF), and gmPrior before the first
// parks it at -1 (grBOF). For example, with 10 rows, a filter accepting only ID 3 and the cursor
// at -1, gmNext rejects rows 0 and 1 and returns row 2. On an empty table, gmNext sees -1 >= -1
// and returns grEOF with the cursor at 0.
TGetResult TVectorDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  const int n = int(Rows.size());
  for (;;) {
    switch (getMode) {
      case gmCurrent:
        if (FCursor < 0 || FCursor >= n) {
          if (doCheck) DatabaseError(QStringLiteral("No current record"), this);
          return grError;
        }
        break;
      case gmNext:
        if (FCursor >= n - 1) {
          FCursor = n;
          return grEOF;
        }
        ++FCursor;
        break;
      case gmPrior:
        if (FCursor <= 0) {
          FCursor = -1;
          return grBOF;
        }
        --FCursor;
        break;
    }
    Fill(buffer, FCursor);
    if (Accepts(buffer)) break;
    // A rejected current row is an error rather than a reason to move, since gmCurrent has no
    // direction.
    if (getMode == gmCurrent) return grError;
  }
  // Reads counts only records returned. Calculated fields are computed after the filter test, so
  // the filter handler sees them as Null.
  ++Reads;
  GetCalcFields(buffer);
  return grOK;
}

// ---- cursor ----

void TVectorDataSet::InternalInitFieldDefs() {
  // The defs are cleared first so that reopening does not add the columns a second time.
  GetFieldDefs()->Clear();
  for (const TColumn& c : Columns) GetFieldDefs()->Add(c.Name, c.Type, c.Size);
}

// SetUpdated(false) forces Update to rebuild the defs from Columns. Fields are created only for
// default fields and are bound after that. The bookmark size 4 matches the int32 row id. The row
// and id snapshot made here is what dsOldValue reads, and the cursor starts before the first row.
void TVectorDataSet::InternalOpen() {
  FOpen = true;
  GetFieldDefs()->SetUpdated(false);
  GetFieldDefs()->Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  SetBookmarkSize(4);
  FOriginal = Rows;
  FOriginalIds = FIds;
  InternalFirst();
}

// Fields are unbound before the default ones are destroyed. Persistent fields and Rows survive the
// close.
void TVectorDataSet::InternalClose() {
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
  FOpen = false;
}

// A linear search that returns -1 for a deleted id or for 0.
int TVectorDataSet::IndexOfId(int id) const {
  for (size_t i = 0; i < FIds.size(); ++i)
    if (FIds[i] == id) return int(i);
  return -1;
}

void TVectorDataSet::InternalSetToRecord(TRecordBuffer buffer) { InternalGotoBookmark(GetBookmarkData(buffer)); }

// A bookmark of any size other than 4 leaves id at 0, which matches no row, so it raises "record
// not found" like a deleted one.
void TVectorDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  std::int32_t id = 0;
  if (bookmark.size() == 4) std::memcpy(&id, bookmark.constData(), 4);
  int row = IndexOfId(id);
  if (row < 0) DatabaseError(String::fromUtf8(DBConsts::SRecordNotFound), this);
  FCursor = row;
}

// The bookmark is the id's four raw bytes in host byte order.
TBookmark TVectorDataSet::GetBookmarkData(TRecordBuffer buffer) {
  std::int32_t id = Buf(buffer).Id;
  return TBookmark(reinterpret_cast<const char*>(&id), 4);
}

void TVectorDataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) {
  std::int32_t id = 0;
  if (data.size() == 4) std::memcpy(&id, data.constData(), 4);
  Buf(buffer).Id = id;
}

TBookmarkFlag TVectorDataSet::GetBookmarkFlag(TRecordBuffer buffer) { return Buf(buffer).Flag; }

void TVectorDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) { Buf(buffer).Flag = value; }

// A bookmark is invalid while the dataset is closed, when it has the wrong size, or when its row
// was deleted.
bool TVectorDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!FOpen || bookmark.size() != 4) return false;
  std::int32_t id;
  std::memcpy(&id, bookmark.constData(), 4);
  return IndexOfId(id) >= 0;
}

// Bookmarks are ordered by where their rows stand now, not by id value. An id inserted at row 0
// later compares before id 1. A deleted id gives index -1, so it sorts before every live row.
int TVectorDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.isEmpty() || bookmark2.isEmpty()) return TDataSet::CompareBookmarks(bookmark1, bookmark2);
  std::int32_t a, b;
  std::memcpy(&a, bookmark1.constData(), 4);
  std::memcpy(&b, bookmark2.constData(), 4);
  int ia = IndexOfId(a), ib = IndexOfId(b);
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// The count of all rows, regardless of any filter.
int TVectorDataSet::GetRecordCount() const {
  CheckActive();
  return int(Rows.size());
}

// The record number is 1-based and found from the active buffer's id, and it is -1 on an empty
// set. const_cast is needed because Buf is not const.
int TVectorDataSet::GetRecNo() const {
  CheckActive();
  if (IsEmpty()) return -1;
  auto* self = const_cast<TVectorDataSet*>(this);
  return IndexOfId(self->Buf(ActiveBuffer()).Id) + 1;
}

// Numbers outside 1..row count are ignored silently. For example, SetRecNo(3) sets the cursor to
// 2, and Resync rereads the window around it.
void TVectorDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value <= 0 || value > int(Rows.size())) return;
  DoBeforeScroll();
  FCursor = value - 1;
  Resync({});
  DoAfterScroll();
}

// ---- field data ----

TRecordBuffer TVectorDataSet::StateBuffer() {
  switch (GetState()) {
    case dsBrowse:
    case dsCurValue:
      return IsEmpty() ? 0 : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue:
      return ActiveBuffer();
    case dsCalcFields:
      return CalcBuffer();
    case dsFilter:
      return FFilterBuffer ? FFilterBuffer : TempBuffer();
    default:
      return 0;
  }
}

// A cleared Variant reads as null (false). In dsOldValue the value comes from the snapshot taken
// at open, so rows added since the open and non-data fields have no old value. A null buffer only
// reports whether a value is present.
bool TVectorDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
  TRecordBuffer handle = StateBuffer();
  if (!handle) return false;
  Variant value = Buf(handle).Values[size_t(field->GetIndex())];
  if (GetState() == dsOldValue) {
    // The value the record had when the table was opened.
    int row = -1;
    for (size_t i = 0; i < FOriginalIds.size(); ++i)
      if (FOriginalIds[i] == Buf(handle).Id) row = int(i);
    if (row < 0 || field->GetFieldNo() <= 0) return false;
    value = FOriginal[size_t(row)][size_t(field->GetFieldNo() - 1)];
  }
  if (VarIsClear(value)) return false;
  if (buffer) VariantToFieldBuffer(field, value, buffer, nativeFormat);
  return true;
}

// Writes outside the write modes raise an error. Validate runs before the store, and a null buffer
// stores Null. deFieldChange is held back in the calc, filter, new-value and internal-calc states.
void TVectorDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
  if (!dsWriteModes.Contains(GetState())) DatabaseError(String::fromUtf8(DBConsts::SNotEditing), this);
  TRecordBuffer handle = StateBuffer();
  if (!handle) return;
  field->Validate(buffer, nativeFormat);
  Buf(handle).Values[size_t(field->GetIndex())] = buffer ? FieldBufferToVariant(field, buffer, nativeFormat) : Null();
  TDataSetState s = GetState();
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue && s != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

// ---- editing ----

void TVectorDataSet::StoreInto(std::vector<Variant>& row, TRecordBuffer buffer) {
  // Only data fields are written back, and the row is padded to the column count first.
  row.resize(Columns.size(), Null());
  for (TField* field : *GetFields())
    if (field->GetFieldNo() > 0) row[size_t(field->GetFieldNo() - 1)] = Buf(buffer).Values[size_t(field->GetIndex())];
}

// A forced failure is raised after the base call but before anything is stored, so the row keeps
// its old values. Edit overwrites the cursor row. Insert adds a row, at the end when the buffer is
// flagged bfEOF.
void TVectorDataSet::InternalPost() {
  TDataSet::InternalPost();
  if (FailPosts > 0) {
    --FailPosts;
    DatabaseError(QStringLiteral("Disk full"), this);
  }
  if (GetState() == dsEdit) {
    StoreInto(Rows[size_t(FCursor)], ActiveBuffer());
    return;
  }
  InternalAddRecord(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
}

// When appending, the row goes at the end. Otherwise it goes at the cursor clamped to the row
// count, with -1 becoming 0. For example, a cursor at 3 inserts at index 3 and pushes the old row
// down. The cursor is left on the new row.
void TVectorDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  std::vector<Variant> row;
  StoreInto(row, buffer);
  int at = append ? int(Rows.size()) : (FCursor < 0 ? 0 : std::min(FCursor, int(Rows.size())));
  Rows.insert(Rows.begin() + at, std::move(row));
  FIds.insert(FIds.begin() + at, FNextId++);
  FCursor = at;
}

// After the erase, the next row takes the same index. Deleting the last row moves the cursor back
// one, and deleting the only row leaves it at -1.
void TVectorDataSet::InternalDelete() {
  Rows.erase(Rows.begin() + FCursor);
  FIds.erase(FIds.begin() + FCursor);
  if (FCursor >= int(Rows.size())) FCursor = int(Rows.size()) - 1;
}
