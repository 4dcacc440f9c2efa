// The tests' own dataset (see VectorDataSet.h).
#include "VectorDataSet.h"

#include <cstring>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/FieldDefs.h"

TVectorDataSet::TVectorDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TVectorDataSet::~TVectorDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
}

void TVectorDataSet::AddRow(std::vector<Variant> Values) {
  Values.resize(Columns.size(), Null());
  Rows.push_back(std::move(Values));
  FIds.push_back(FNextId++);
}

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
  size_t i = 0;
  while (i < FPool.size() && FPool[i].InUse) ++i;
  if (i == FPool.size()) FPool.emplace_back();
  FPool[i].InUse = true;
  FPool[i].Values.assign(size_t(FieldCount()), Null());
  return TRecordBuffer(i + 1);
}

void TVectorDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  Buf(Buffer).InUse = false;
  Buf(Buffer).Values.clear();
  Buffer = 0;
}

void TVectorDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  Buf(Buffer).Values.assign(size_t(FieldCount()), Null());
  Buf(Buffer).Id = 0;
}

void TVectorDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  for (TField* field : *Fields())
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
      Buf(Buffer).Values[size_t(field->GetIndex())] = Null();
}

void TVectorDataSet::Fill(TRecordBuffer Buffer, int Row) {
  RecBuf& buf = Buf(Buffer);
  buf.Id = FIds[size_t(Row)];
  buf.Flag = bfCurrent;
  buf.Values.assign(size_t(FieldCount()), Null());
  for (TField* field : *Fields())
    if (field->FieldNo() > 0) buf.Values[size_t(field->GetIndex())] = Rows[size_t(Row)][size_t(field->FieldNo() - 1)];
}

bool TVectorDataSet::Accepts(TRecordBuffer Buffer) {
  if (!GetFiltered() || !GetOnFilterRecord()) return true;
  TRecordBuffer saved = FFilterBuffer;
  FFilterBuffer = Buffer;
  bool accept = RecordFilterAccepts(Buffer);
  FFilterBuffer = saved;
  return accept;
}

TGetResult TVectorDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  const int n = int(Rows.size());
  for (;;) {
    switch (GetMode) {
      case gmCurrent:
        if (FCursor < 0 || FCursor >= n) {
          if (DoCheck) DatabaseError(QStringLiteral("No current record"), this);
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
    Fill(Buffer, FCursor);
    if (Accepts(Buffer)) break;
    if (GetMode == gmCurrent) return grError;
  }
  ++Reads;
  GetCalcFields(Buffer);
  return grOK;
}

// ---- cursor ----

void TVectorDataSet::InternalInitFieldDefs() {
  FieldDefs()->Clear();
  for (const Column& c : Columns) FieldDefs()->Add(c.Name, c.Type, c.Size);
}

void TVectorDataSet::InternalOpen() {
  FOpen = true;
  FieldDefs()->SetUpdated(false);
  FieldDefs()->Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  SetBookmarkSize(4);
  FOriginal = Rows;
  FOriginalIds = FIds;
  InternalFirst();
}

void TVectorDataSet::InternalClose() {
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
  FOpen = false;
}

int TVectorDataSet::IndexOfId(int Id) const {
  for (size_t i = 0; i < FIds.size(); ++i)
    if (FIds[i] == Id) return int(i);
  return -1;
}

void TVectorDataSet::InternalSetToRecord(TRecordBuffer Buffer) { InternalGotoBookmark(GetBookmarkData(Buffer)); }

void TVectorDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  std::int32_t id = 0;
  if (Bookmark.size() == 4) std::memcpy(&id, Bookmark.constData(), 4);
  int row = IndexOfId(id);
  if (row < 0) DatabaseError(String::fromUtf8(DBConsts::SRecordNotFound), this);
  FCursor = row;
}

TBookmark TVectorDataSet::GetBookmarkData(TRecordBuffer Buffer) {
  std::int32_t id = Buf(Buffer).Id;
  return TBookmark(reinterpret_cast<const char*>(&id), 4);
}

void TVectorDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  std::int32_t id = 0;
  if (Data.size() == 4) std::memcpy(&id, Data.constData(), 4);
  Buf(Buffer).Id = id;
}

TBookmarkFlag TVectorDataSet::GetBookmarkFlag(TRecordBuffer Buffer) { return Buf(Buffer).Flag; }

void TVectorDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Buf(Buffer).Flag = Value; }

bool TVectorDataSet::BookmarkValid(const TBookmark& Bookmark) {
  if (!FOpen || Bookmark.size() != 4) return false;
  std::int32_t id;
  std::memcpy(&id, Bookmark.constData(), 4);
  return IndexOfId(id) >= 0;
}

int TVectorDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty()) return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
  std::int32_t a, b;
  std::memcpy(&a, Bookmark1.constData(), 4);
  std::memcpy(&b, Bookmark2.constData(), 4);
  int ia = IndexOfId(a), ib = IndexOfId(b);
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

int TVectorDataSet::GetRecordCount() const {
  CheckActive();
  return int(Rows.size());
}

int TVectorDataSet::GetRecNo() const {
  CheckActive();
  if (IsEmpty()) return -1;
  auto* self = const_cast<TVectorDataSet*>(this);
  return IndexOfId(self->Buf(ActiveBuffer()).Id) + 1;
}

void TVectorDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (Value <= 0 || Value > int(Rows.size())) return;
  DoBeforeScroll();
  FCursor = Value - 1;
  Resync({});
  DoAfterScroll();
}

// ---- field data ----

TRecordBuffer TVectorDataSet::StateBuffer() {
  switch (State()) {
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

bool TVectorDataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  TRecordBuffer handle = StateBuffer();
  if (!handle) return false;
  Variant value = Buf(handle).Values[size_t(Field->GetIndex())];
  if (State() == dsOldValue) {
    // The value the record had when the table was opened.
    int row = -1;
    for (size_t i = 0; i < FOriginalIds.size(); ++i)
      if (FOriginalIds[i] == Buf(handle).Id) row = int(i);
    if (row < 0 || Field->FieldNo() <= 0) return false;
    value = FOriginal[size_t(row)][size_t(Field->FieldNo() - 1)];
  }
  if (VarIsClear(value)) return false;
  if (Buffer) VariantToFieldBuffer(Field, value, Buffer, NativeFormat);
  return true;
}

void TVectorDataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  if (!dsWriteModes.Contains(State())) DatabaseError(String::fromUtf8(DBConsts::SNotEditing), this);
  TRecordBuffer handle = StateBuffer();
  if (!handle) return;
  Field->Validate(Buffer, NativeFormat);
  Buf(handle).Values[size_t(Field->GetIndex())] = Buffer ? FieldBufferToVariant(Field, Buffer, NativeFormat) : Null();
  TDataSetState s = State();
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue && s != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// ---- editing ----

void TVectorDataSet::StoreInto(std::vector<Variant>& Row, TRecordBuffer Buffer) {
  Row.resize(Columns.size(), Null());
  for (TField* field : *Fields())
    if (field->FieldNo() > 0) Row[size_t(field->FieldNo() - 1)] = Buf(Buffer).Values[size_t(field->GetIndex())];
}

void TVectorDataSet::InternalPost() {
  TDataSet::InternalPost();
  if (FailPosts > 0) {
    --FailPosts;
    DatabaseError(QStringLiteral("Disk full"), this);
  }
  if (State() == dsEdit) {
    StoreInto(Rows[size_t(FCursor)], ActiveBuffer());
    return;
  }
  InternalAddRecord(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
}

void TVectorDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  std::vector<Variant> row;
  StoreInto(row, Buffer);
  int at = Append ? int(Rows.size()) : (FCursor < 0 ? 0 : std::min(FCursor, int(Rows.size())));
  Rows.insert(Rows.begin() + at, std::move(row));
  FIds.insert(FIds.begin() + at, FNextId++);
  FCursor = at;
}

void TVectorDataSet::InternalDelete() {
  Rows.erase(Rows.begin() + FCursor);
  FIds.erase(FIds.begin() + FCursor);
  if (FCursor >= int(Rows.size())) FCursor = int(Rows.size()) - 1;
}
