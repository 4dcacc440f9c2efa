// MemTableEh, buffers topic: the record buffers handed to the dataset base (handles of TRecBuf
// objects), the choice of the buffer a field read or write addresses in each state, and the
// conversion of field values to and from the platform's native field formats.
#include "grid/memtable/MemTableEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <typeinfo>

namespace {


[[noreturn]] void UnsupportedType(const TComponent* dataSet) {
  DatabaseError(String::fromUtf8(MemTableEhConsts::SUsupportedFieldType), dataSet);
}

bool IsStringType(TFieldType t) {
  return t == ftString || t == ftFixedChar || t == ftGuid || t == ftWideString || t == ftFixedWideChar;
}

bool IsVariantHeld(TFieldType t) {
  switch (t) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftWideMemo: case ftGraphic: case ftFmtMemo:
    case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftVariant:
    case ftInterface: case ftIDispatch:
      return true;
    default:
      return false;
  }
}

// The type of the Variant FieldValueToVarValue makes of a buffer of the type; varEmpty for the types
// whose values are taken only through the buffer.
TVarType BufferVarType(TFieldType t) {
  switch (t) {
    case ftSmallint: return varSmallint;
    case ftWord: return varWord;
    case ftInteger: case ftAutoInc: return varInteger;
    case ftFloat: case ftCurrency: return varDouble;
    case ftDate: case ftTime: case ftDateTime: return varDate;
    default: return varEmpty;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRecBuf

Variant TRecBuf::GetValue(TField* field) const {
  const int fieldNo = field->GetFieldNo();
  const int i = field->GetIndex();
  if (UseMemRec && MemRec && fieldNo > 0 && !IsWritten(i))
    return (HasWrittenValues() ? FTaken.get() : MemRec)->GetDataValue(fieldNo - 1, dvvValueEh);
  return i >= 0 && i < static_cast<int>(Values.size()) ? Values[i] : Null();
}

Variant TRecBuf::GetOldValue(TField* field) const {
  const int fieldNo = field->GetFieldNo();
  const int i = field->GetIndex();
  if (UseMemRec && MemRec && fieldNo > 0 && !IsWritten(i)) {
    // Once written to, the buffer answers with its own values.
    if (HasWrittenValues())
      return FTaken->GetDataValue(fieldNo - 1, dvvValueEh);
    return MemRec->HasOldValues() ? MemRec->GetDataValue(fieldNo - 1, dvvOldValueEh) : Null();
  }
  return i >= 0 && i < static_cast<int>(Values.size()) ? Values[i] : Null();
}

void TRecBuf::Clear() {
  static const Variant kNull = Null();
  for (Variant& v : Values)
    if (!v.IsNull())
      v = kNull;
}

// From the first data write on, the buffer keeps the record's values as they were then: a copy
// of its row (the values written are the buffer's own).
void TRecBuf::NoteWritten(TField* field, int fieldPos) {
  const TFieldKind kind = field->GetFieldKind();
  TDataSet* dataSet = field->GetDataSet();
  if ((kind != fkData && kind != fkInternalCalc && kind != fkAggregate) || !dataSet)
    return;
  const int n = std::max(dataSet->GetFields()->GetCount(), fieldPos + 1);
  if (!HasWrittenValues()) {
    TRecordsListEh* list = MemRec ? MemRec->RecordsList() : nullptr;
    if (!list) {
      TakeRecordValues(dataSet);
      return;
    }
    // The copy of the last record is made over when it is this buffer's alone and of the list.
    const bool reusable = FTaken && FTaken.use_count() == 1 && FTaken->RecordsList() == list &&
                          FTaken->ValueCount() == MemRec->ValueCount();
    if (!reusable)
      FTaken.reset(list->NewRecord());
    FTaken->TakeValuesOf(*MemRec);
    FWritten.assign(static_cast<size_t>(n), 0);
  }
  if (static_cast<int>(Values.size()) < n)
    Values.resize(n, Null());
  if (static_cast<int>(FWritten.size()) < n)
    FWritten.resize(n, 0);
  if (fieldPos >= 0)
    FWritten[fieldPos] = 1;
}

// A buffer of no record, or of a record no list holds, copies every value out.
void TRecBuf::TakeRecordValues(TDataSet* dataSet) {
  const int n = dataSet->GetFields()->GetCount();
  if (static_cast<int>(Values.size()) < n)
    Values.resize(n, Null());
  if (MemRec)
    for (int i = 0; i < n; i++) {
      TField* f = dataSet->GetFields()->Fields(i);
      if (f->GetFieldNo() > 0)
        Values[i] = MemRec->GetDataValue(f->GetFieldNo() - 1, dvvValueEh);
    }
  UseMemRec = false;
}

// ---------------------------------------------------------------------------------------------
// Buffer pool

TRecordBuffer TCustomMemTableEh::AllocRecordBuffer() {
  int slot = -1;
  for (size_t i = 0; i < FBufferPool.size(); i++)
    if (!FBufferPool[i]->InUse) {
      slot = static_cast<int>(i);
      break;
    }
  if (slot < 0) {
    FBufferPool.push_back(new TRecBuf());
    slot = static_cast<int>(FBufferPool.size()) - 1;
  }
  TRecBuf* b = FBufferPool[slot];
  b->InUse = true;
  b->SetLength(FieldCount());
  return IndexToBuffer(slot);
}

void TCustomMemTableEh::FreeRecordBuffer(TRecordBuffer& buffer) {
  const int i = BufferToIndex(buffer);
  buffer = 0;
  if (i < 0 || i >= static_cast<int>(FBufferPool.size()))
    return;
  if (i == static_cast<int>(FBufferPool.size()) - 1 && BufferCount() < static_cast<int>(FBufferPool.size()) - 2) {
    delete FBufferPool.back();
    FBufferPool.pop_back();
    return;
  }
  TRecBuf* b = FBufferPool[i];
  b->InUse = false;
  b->RecIndex = -1;
  b->Values.clear();
  b->TreeNode = nullptr;
  b->ShowNoRecord();
}

void TCustomMemTableEh::InternalInitRecord(TRecordBuffer buffer) {
  TRecBuf* b = BufferToRecBuf(buffer);
  if (!b)
    return;
  const int fieldCount = GetFields()->GetCount();
  if (b->ReadValueCount() != fieldCount)
    b->SetLength(fieldCount);
  else
    b->Clear();
  b->TreeNode = nullptr;
  b->ShowNoRecord();
}

// The base class's steps, but the inserted flag is set here with the rest of the position.
void TCustomMemTableEh::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  if (TRecBuf* b = BufferToRecBuf(buffer)) {
    b->BookmarkData = INT_MIN;
    b->BookmarkFlag = bfInserted;
    b->RecIndex = -1;
  }
}

void TCustomMemTableEh::ClearCalcFields(TRecordBuffer buffer) {
  TRecBuf* b = BufferToRecBuf(buffer);
  if (!b || CalcFieldsSize() == 0)
    return;
  for (TField* f : FCalcFields)
    b->SetValue(f, Null());
}

void TCustomMemTableEh::BindCalFields() {
  FCalcFieldIndexes.assign(FieldCount(), -1);
  FCalcFields.clear();
  for (int i = 0; i < FieldCount(); i++) {
    TField* f = GetFields()->GetField(i);
    if (f->GetFieldKind() != fkCalculated && f->GetFieldKind() != fkLookup) continue;
    FCalcFieldIndexes[i] = int(FCalcFields.size());
    FCalcFields.push_back(f);
  }
}

int TCustomMemTableEh::CalcFieldIndex(const TField* field) const {
  const int i = field->GetIndex();
  return i >= 0 && i < int(FCalcFieldIndexes.size()) ? FCalcFieldIndexes[i] : -1;
}

void TCustomMemTableEh::CopyBuffer(TRecordBuffer source, TRecordBuffer dest) {
  TRecBuf* s = BufferToRecBuf(source);
  TRecBuf* d = BufferToRecBuf(dest);
  if (!s || !d || s == d)
    return;
  const bool inUse = d->InUse;
  *d = *s;
  d->InUse = inUse;
}

void TCustomMemTableEh::RecordToBuffer(TMemoryRecordEh* rec, TDataValueVersionEh, int index, TRecordBuffer buffer) {
  TRecBuf* b = BufferToRecBuf(buffer);
  if (!b)
    return;
  if (const int fieldCount = GetFields()->GetCount(); b->ReadValueCount() != fieldCount)
    b->SetLength(fieldCount);
  b->BookmarkData = index + 1;
  b->RecIndex = index;
  b->BookmarkFlag = bfCurrent;
  b->ShowRecord(rec);
  b->TreeNode = nullptr;
  // Every record read comes here; with nothing to calculate GetCalcFields would return at once.
  if (CalcFieldsSize() != 0 || FInternalCalcFields)
    GetCalcFields(buffer);
}

TGetResult TCustomMemTableEh::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  if (getMode == gmNext && FDataDriver && FRecordPos >= FRecordsView->ViewItemsCount() - 1) {
    BeginRecordsViewUpdate();
    auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
    DoFetchRecords(FFetchAllOnOpen ? -1 : 1);
  }
  const int n = FRecordsView->ViewItemsCount();
  TGetResult result = grOK;
  switch (getMode) {
    case gmCurrent:
      if (FRecordPos < 0 || FRecordPos >= n)
        result = grError;
      break;
    case gmNext:
      if (FRecordPos < n - 1)
        FRecordPos++;
      else {
        FRecordPos = n;
        result = grEOF;
      }
      break;
    case gmPrior:
      if (FRecordPos > 0)
        FRecordPos--;
      else {
        FRecordPos = -1;
        FInstantReadCurRowNum = 0;
        result = grBOF;
      }
      break;
  }
  if (FRecordPos >= 0 && result != grEOF)
    FInstantReadCurRowNum = FRecordPos;
  if (result == grOK) {
    RecordToBuffer(FRecordsView->GetViewRecord(FRecordPos), dvvValueEh, FRecordPos, buffer);
    if (FRecordsView->GetViewAsTreeList())
      if (TRecBuf* b = BufferToRecBuf(buffer))
        b->TreeNode = FRecordsView->MemoryTreeList()->GetVisibleItem(FRecordPos);
  } else if (result == grError && doCheck) {
    DatabaseError(String::fromUtf8(MemTableEhConsts::SNoDataFound), this);
  }
  return result;
}

int TCustomMemTableEh::GetRecordSize() const { return FOpened ? 65535 : 0; }

// ---------------------------------------------------------------------------------------------
// Choosing the buffer

bool TCustomMemTableEh::GetActiveRecBuf(TRecBuf*& recBuf, bool isForWrite) {
  recBuf = nullptr;
  if (!FInstantBuffers.empty() && !isForWrite) {
    recBuf = BufferToRecBuf(GetInstantBuffer());
    return recBuf != nullptr;
  }
  TRecordBuffer buffer = 0;
  switch (GetState()) {
    case dsBrowse:
      if (!IsEmpty())
        buffer = ActiveBuffer();
      break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      buffer = ActiveBuffer();
      break;
    case dsCalcFields:
    case dsInternalCalc:
      buffer = CalcBuffer();
      break;
    case dsFilter:
      buffer = TempBuffer();
      break;
    case dsOldValue:
    case dsCurValue: {
      TMemoryRecordEh* rec = (FRecordPos >= 0 && FRecordPos < FRecordsView->ViewItemsCount())
                                 ? FRecordsView->GetViewRecord(FRecordPos)
                                 : nullptr;
      if (!rec)
        break;
      if (GetState() == dsOldValue && !rec->HasOldValues())
        break;
      if (GetState() == dsCurValue) {
        const TBookmarkFlag flag = GetBookmarkFlag(ActiveBuffer());
        if (flag == bfBOF || flag == bfEOF || flag == bfInserted)
          break;
      }
      buffer = TempBuffer();
      if (TRecBuf* b = BufferToRecBuf(buffer)) {
        b->BookmarkData = FRecordPos + 1;
        b->RecIndex = FRecordPos;
        b->ShowRecord(rec);
      }
      break;
    }
    default:
      break;
  }
  recBuf = BufferToRecBuf(buffer);
  return recBuf != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Field data

void TCustomMemTableEh::VarValueToFieldValue(TField* field, const Variant& value, void* buffer) const {
  const TFieldType t = field->GetDataType();
  if (IsStringType(t)) {
    const String s = value.ToString();
    const int size = std::max(field->GetSize(), 0);
    const int n = std::min(static_cast<int>(s.size()), size);
    auto* dest = static_cast<char16_t*>(buffer);
    std::memcpy(dest, s.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
    dest[n] = 0;
    dest[size] = 0;
    return;
  }
  if (IsVariantHeld(t)) {
    *static_cast<Variant*>(buffer) = value;
    return;
  }
  switch (t) {
    case ftSmallint: {
      const std::int16_t v = static_cast<std::int16_t>(value.ToInteger());
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftWord: {
      const std::uint16_t v = static_cast<std::uint16_t>(value.ToInteger());
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftInteger:
    case ftAutoInc: {
      const std::int32_t v = value.ToInteger();
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftLargeint: {
      const std::int64_t v = value.ToInt64();
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftBoolean: {
      const std::int16_t v = value.ToBoolean() ? 1 : 0;
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftFloat:
    case ftCurrency: {
      const double v = value.ToDouble();
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftBCD:
    case ftFMTBcd: {
      const Currency v = value.ToCurrency();
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      const double v = value.ToDateTime();
      const_cast<TCustomMemTableEh*>(this)->DataConvert(field, &v, buffer, true);
      return;
    }
    case ftTimeStamp: {
      const TSQLTimeStamp v = DateTimeToSQLTimeStamp(value.ToDateTime());
      std::memcpy(buffer, &v, sizeof v);
      return;
    }
    default:
      UnsupportedType(this);
  }
}

Variant TCustomMemTableEh::FieldValueToVarValue(TField* field, const void* buffer) const {
  const TFieldType t = field->GetDataType();
  if (IsStringType(t)) {
    // The text runs to its terminator; its characters are taken as they are (a leading
    // byte-order mark included, which a decoding would drop).
    const auto* src = static_cast<const char16_t*>(buffer);
    const String s(reinterpret_cast<const QChar*>(src), static_cast<qsizetype>(std::char_traits<char16_t>::length(src)));
    return t == ftWideString || t == ftFixedWideChar ? Variant(s).AsType(varOleStr) : Variant(s);
  }
  switch (t) {
    case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
      UnsupportedType(this);
    default:
      break;
  }
  if (IsVariantHeld(t))
    return *static_cast<const Variant*>(buffer);
  switch (t) {
    case ftSmallint: {
      std::int16_t v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(v);
    }
    case ftWord: {
      std::uint16_t v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(v);
    }
    case ftInteger:
    case ftAutoInc: {
      std::int32_t v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(v);
    }
    case ftLargeint: {
      std::int64_t v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(static_cast<long long>(v));
    }
    case ftBoolean: {
      std::int16_t v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(v != 0);
    }
    case ftFloat:
    case ftCurrency: {
      double v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(v);
    }
    case ftBCD:
    case ftFMTBcd: {
      Currency v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(v);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      double v = 0;
      const_cast<TCustomMemTableEh*>(this)->DataConvert(field, buffer, &v, false);
      return Variant(TDateTime(v));
    }
    case ftTimeStamp: {
      TSQLTimeStamp v;
      std::memcpy(&v, buffer, sizeof v);
      return Variant(SQLTimeStampToDateTime(v));
    }
    default:
      UnsupportedType(this);
  }
}

bool TCustomMemTableEh::GetFieldData(TField* field, void* buffer) {
  TRecBuf* b = nullptr;
  if (!GetActiveRecBuf(b))
    return false;
  Variant v;
  if (field->GetFieldKind() == fkAggregate)
    v = GetAggregateValue(field);
  else
    v = GetState() == dsOldValue ? b->GetOldValue(field) : b->GetValue(field);
  if (OnGetFieldValue)
    OnGetFieldValue(this, field, v);
  if (v.IsClear())
    return false;
  if (buffer)
    VarValueToFieldValue(field, v, buffer);
  return true;
}

bool TCustomMemTableEh::GetFieldData(int fieldNo, void* buffer) {
  TField* f = FieldByNumber(fieldNo);
  return f ? GetFieldData(f, buffer) : false;
}

bool TCustomMemTableEh::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
  return TDataSet::GetFieldData(field, buffer, nativeFormat);
}

// The buffer a field write goes to outside the editing states; raises outside the writable ones.
TRecBuf* TCustomMemTableEh::OtherWritableRecBuf() {
  TRecBuf* b = nullptr;
  if (!dsWriteModes.Contains(GetState()) || !GetActiveRecBuf(b, true))
    DatabaseError(QString::fromLatin1(DBConsts::SNotEditing), this);
  return b;
}

// Stores a written value (after the write handler) and tells the field, outside the temporary
// states.
void TCustomMemTableEh::StoreFieldValue(TRecBuf* b, TField* field, Variant&& value) {
  if (OnSetFieldValue)
    OnSetFieldValue(this, field, value);
  b->SetValue(field, std::move(value));
  const TDataSetState s = GetState();
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue && s != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TCustomMemTableEh::CheckWritableType(TField* field) const {
  // These types have no conversion: writing them fails whatever the value, an empty one too.
  // A formatted memo is shown through a plain memo field: the stored type decides.
  TFieldType storedType = field->GetDataType();
  const TMTDataStructEh* dataStruct = ActiveMemTableData()->GetDataStruct();
  if (const int fieldNo = field->GetFieldNo(); fieldNo > 0 && fieldNo <= dataStruct->GetCount())
    storedType = dataStruct->GetDataField(fieldNo - 1)->GetDataType();
  switch (storedType) {
    case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
      UnsupportedType(this);
    default:
      break;
  }
}

void TCustomMemTableEh::SetFieldData(TField* field, const void* buffer) {
  TRecBuf* b = WritableRecBuf();
  CheckWritableType(field);
  field->Validate(buffer);
  StoreFieldValue(b, field, buffer ? FieldValueToVarValue(field, buffer) : Null());
}

// The text is stored as the value FieldValueToVarValue makes of the same text in the native buffer.
// A validation handler reads the value from that buffer: with one assigned the text goes the
// buffer's way.
bool TCustomMemTableEh::SetFieldText(TField* field, const String& text) {
  const TFieldType t = field->GetDataType();
  if (!IsStringType(t) || !TakesValuesDirectly(field))
    return false;
  TRecBuf* b = WritableRecBuf();
  CheckWritableType(field);
  StoreFieldValue(b, field, t == ftWideString || t == ftFixedWideChar ? Variant(text).AsType(varOleStr) : Variant(text));
  return true;
}

bool TCustomMemTableEh::TakesValuesDirectly(TField* field) const {
  if (field->OnValidate)
    return false;
  const std::type_info& type = typeid(*this);
  return type == typeid(TMemTableEh) || type == typeid(TCustomMemTableEh);
}

// The value is stored as FieldValueToVarValue makes it of the same value in the buffer: a date or a
// time goes to the buffer's form and back, which rounds it to the millisecond (or the day) and
// raises for one the buffer cannot hold, before anything else is checked.
bool TCustomMemTableEh::SetFieldDataValue(TField* field, Variant&& value) {
  const TVarType type = BufferVarType(field->GetDataType());
  if (type == varEmpty || value.VarType() != type || !TakesValuesDirectly(field))
    return false;
  if (type == varDate)
    value = Variant(TDateTime(DateTimeThroughBuffer(field, value.ToDateTime())));
  TRecBuf* b = WritableRecBuf();
  CheckWritableType(field);
  StoreFieldValue(b, field, std::move(value));
  return true;
}

void TCustomMemTableEh::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
  TDataSet::SetFieldData(field, buffer, nativeFormat);
}

bool TCustomMemTableEh::GetFieldDataAsObject(TField* field, TObject*& value) {
  value = nullptr;
  TRecBuf* b = nullptr;
  if (!GetActiveRecBuf(b))
    return false;
  Variant v = b->GetValue(field);
  if (OnGetFieldValue)
    OnGetFieldValue(this, field, v);
  if (v.IsClear())
    return false;
  value = v.VarType() == varObject ? v.ToObject() : nullptr;
  return true;
}

void TCustomMemTableEh::SetFieldDataAsObject(TField* field, TObject* value) {
  TRecBuf* b = WritableRecBuf();
  StoreFieldValue(b, field, value ? Variant(value) : Null());
}

void TCustomMemTableEh::SetMemoryRecordData(TRecordBuffer buffer, TMemoryRecordEh* rec) {
  if (GetState() == dsFilter)
    DatabaseError(QString::fromLatin1(DBConsts::SNotEditing), this);
  TRecBuf* b = BufferToRecBuf(buffer);
  if (!b)
    return;
  // A buffer that holds its own values is read in place, by field position (what GetValue
  // would copy out); one that still shows a record reads through it.
  const bool ownValues = !b->UseMemRec || !b->MemRec;
  const QList<TField*>& fields = GetFields()->List();
  const int n = static_cast<int>(fields.size());
  if (!ownValues && b->MemRec == rec && b->HasWrittenValues() && rec->HasSameRowAs(b->TakenValues())) {
    // The record is still as the buffer took it: only the values written change.
    for (int i = 0; i < n; i++)
      if (const int fieldNo = fields[i]->GetFieldNo(); fieldNo > 0 && b->IsWritten(i))
        rec->SetDataValue(fieldNo - 1, dvvValueEh, b->Values[i]);
    return;
  }
  for (int i = 0; i < n; i++) {
    TField* f = fields[i];
    const int fieldNo = f->GetFieldNo();
    if (fieldNo <= 0)
      continue;
    if (!ownValues)
      rec->SetDataValue(fieldNo - 1, dvvValueEh, b->GetValue(f));
    else if (i < static_cast<int>(b->Values.size()))
      rec->SetDataValue(fieldNo - 1, dvvValueEh, b->Values[i]);
    else
      rec->SetDataValue(fieldNo - 1, dvvValueEh, Null());
  }
}

TMemoryRecordEh* TCustomMemTableEh::NewRecordOfBuffer(TRecordBuffer buffer) {
  TRecordsListEh* list = FRecordsView->RecordsList();
  TRecBuf* b = BufferToRecBuf(buffer);
  // A buffer holding its own values (a new record's always does) is written straight into the
  // new record's row, by field position as SetMemoryRecordData reads it.
  if (b && (!b->UseMemRec || !b->MemRec) && GetState() != dsFilter) {
    const int count = list->GeRecValCount();
    // The values by structure field; a table of a usual width needs no memory for them.
    constexpr int kStackCount = 64;
    const Variant* stackValues[kStackCount];
    std::vector<const Variant*> heapValues;
    const Variant** values = stackValues;
    if (count > kStackCount) {
      heapValues.resize(static_cast<size_t>(count));
      values = heapValues.data();
    }
    std::fill(values, values + count, nullptr);
    const QList<TField*>& fields = GetFields()->List();
    const int n = static_cast<int>(fields.size());
    bool direct = true;
    for (int i = 0; i < n && direct; i++) {
      const int fieldNo = fields[i]->GetFieldNo();
      if (fieldNo <= 0)
        continue;
      direct = fieldNo <= count;  // past the structure: the draft raises for it
      if (direct)
        values[fieldNo - 1] = i < static_cast<int>(b->Values.size()) ? &b->Values[i] : nullptr;
    }
    if (direct)
      if (TMemoryRecordEh* rec = list->NewRecordOfValues(values, count))
        return rec;
  }
  // The values are put together in the list's draft, so that the record is made to their size.
  TMemoryRecordEh* draft = list->DraftRecord();
  SetMemoryRecordData(buffer, draft);
  return list->NewRecord(*draft);
}

TStream* TCustomMemTableEh::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  return new TMemBlobStreamEh(field, mode);
}

Variant TCustomMemTableEh::GetBlobData(TField* field, TRecBuf* recBuf) {
  Variant value = recBuf->GetValue(field);
  return value.IsNull() ? Variant(String()) : value;
}

void TCustomMemTableEh::SetBlobData(TField* field, TRecBuf* recBuf, const Variant& value) {
  TRecBuf* active = nullptr;
  GetActiveRecBuf(active, true);
  if (recBuf != active) return;
  if (GetState() == dsFilter) DatabaseError(QString::fromLatin1(DBConsts::SNotEditing), this);
  SetFieldData(field, &value);
}
