// MemTableEh, buffers topic: the record buffers handed to the dataset base (handles of TRecBuf
// objects), the choice of the buffer a field read or write addresses in each state, and the
// conversion of field values to and from the platform's native field formats.
#include "grid/MemTableEh.h"

#include "db/DBErrors.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// Message raised by WritableRecBuf outside the write states and by SetMemoryRecordData in the
// filter state; each use converts it with fromLatin1.
const char* const SNotEditingText = "Dataset not in edit or insert mode";

// Raises through DatabaseError and never returns, so the switches in ValueToNative and
// ValueFromNative can end in their default branch without returning a value.
[[noreturn]] void UnsupportedType(const TComponent* DataSet) {
  DatabaseError(QStringLiteral("SUsupportedFieldType"), DataSet);
}

// Types whose native form is a zero-terminated char16_t text. ftGuid belongs here, while
// RefreshValues and RowMatches test a narrower set of four string types without it.
bool IsStringType(TFieldType T) {
  return T == ftString || T == ftFixedChar || T == ftGuid || T == ftWideString || T == ftFixedWideChar;
}

// Types whose native buffer holds a whole Variant object instead of raw bytes, so the conversions
// assign the Variant itself into or out of the buffer.
bool IsVariantHeld(TFieldType T) {
  switch (T) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftWideMemo: case ftGraphic: case ftFmtMemo:
    case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftVariant:
    case ftInterface: case ftIDispatch:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRecBuf

Variant TRecBuf::GetValue(TField* Field) const {
  // A buffer that still shows a record (UseMemRec with MemRec set) reads a data field straight
  // from that record; FieldNo counts from 1 and record slots from 0. Calculated or lookup fields
  // (FieldNo 0 or less) and detached buffers read Values by field position, with Null for a
  // position past the end.
  const int FieldNo = Field->GetFieldNo();
  if (UseMemRec && MemRec && FieldNo > 0)
    return MemRec->GetDataValue(FieldNo - 1, dvvValueEh);
  const int I = Field->GetIndex();
  return I >= 0 && I < static_cast<int>(Values.size()) ? Values[I] : Null();
}

Variant TRecBuf::GetOldValue(TField* Field) const {
  // This makes the same choice as GetValue but reads the record's old version, with Null when the
  // record has none. A detached buffer has no old version and returns its current value.
  const int FieldNo = Field->GetFieldNo();
  if (UseMemRec && MemRec && FieldNo > 0)
    return MemRec->HasOldValues() ? MemRec->GetDataValue(FieldNo - 1, dvvOldValueEh) : Null();
  const int I = Field->GetIndex();
  return I >= 0 && I < static_cast<int>(Values.size()) ? Values[I] : Null();
}

void TRecBuf::SetValue(TField* Field, const Variant& Value) {
  const TFieldKind Kind = Field->GetFieldKind();
  TDataSet* DataSet = Field->GetDataSet();
  // Only data, internal-calc and aggregate writes detach the buffer: it first copies every data
  // field's value out of the record into Values, so later reads see this copy and not the shared
  // record. Calculated and lookup writes, such as those from ClearCalcFields, leave the buffer
  // reading through the record.
  if (UseMemRec && (Kind == fkData || Kind == fkInternalCalc || Kind == fkAggregate) && DataSet) {
    // From the first data write on, the buffer keeps its own copy of the record's values.
    const int N = DataSet->Fields()->Count();
    // Values only grows, to the field count; positions never written stay Null.
    if (static_cast<int>(Values.size()) < N)
      Values.resize(N, Null());
    if (MemRec)
      for (int I = 0; I < N; I++) {
        TField* F = DataSet->Fields()->Fields(I);
        if (F->GetFieldNo() > 0)
          Values[I] = MemRec->GetDataValue(F->GetFieldNo() - 1, dvvValueEh);
      }
    // The buffer stays detached until RecordToBuffer or GetActiveRecBuf attaches a record again,
    // or FreeRecordBuffer or InternalInitRecord resets it.
    UseMemRec = false;
  }
  const int I = Field->GetIndex();
  // A field with no position is ignored. A position past the end grows Values: index 7 with 5
  // values gives 8 slots, and slots 5 and 6 are Null.
  if (I < 0)
    return;
  if (I >= static_cast<int>(Values.size()))
    Values.resize(I + 1, Null());
  Values[I] = Value;
}

// ---------------------------------------------------------------------------------------------
// Buffer pool

TRecBuf* TCustomMemTableEh::BufferToRecBuf(TRecordBuffer Buffer) const {
  // Maps a handle to its pool slot and returns nullptr for a handle outside the pool; the callers
  // in this code test for that.
  const int I = BufferToIndex(Buffer);
  if (I < 0 || I >= static_cast<int>(FBufferPool.size()))
    return nullptr;
  return FBufferPool[I];
}

TRecordBuffer TCustomMemTableEh::AllocRecordBuffer() {
  // The first free slot is reused, and the pool grows by one object only when every slot is in
  // use.
  int Slot = -1;
  for (size_t I = 0; I < FBufferPool.size(); I++)
    if (!FBufferPool[I]->InUse) {
      Slot = static_cast<int>(I);
      break;
    }
  if (Slot < 0) {
    FBufferPool.push_back(new TRecBuf());
    Slot = static_cast<int>(FBufferPool.size()) - 1;
  }
  TRecBuf* B = FBufferPool[Slot];
  B->InUse = true;
  // The buffer is sized to FieldCount, the same length that InternalInitRecord and RecordToBuffer
  // check against.
  B->SetLength(FieldCount());
  return IndexToBuffer(Slot);
}

void TCustomMemTableEh::FreeRecordBuffer(TRecordBuffer& Buffer) {
  const int I = BufferToIndex(Buffer);
  // The caller's handle is zeroed before the range check, so an unknown handle is cleared too.
  Buffer = 0;
  if (I < 0 || I >= static_cast<int>(FBufferPool.size()))
    return;
  // The pool shrinks only from its end: the last slot is deleted when the dataset's buffer count
  // is more than two below the pool size, e.g. 7 buffers with a pool of 10. Otherwise the slot is
  // only reset.
  if (I == static_cast<int>(FBufferPool.size()) - 1 && BufferCount() < static_cast<int>(FBufferPool.size()) - 2) {
    delete FBufferPool.back();
    FBufferPool.pop_back();
    return;
  }
  // The slot is reset and kept so AllocRecordBuffer can hand it out again; dropping MemRec and
  // Values keeps no record link or stale values for its next use.
  TRecBuf* B = FBufferPool[I];
  B->InUse = false;
  B->RecIndex = -1;
  B->Values.clear();
  B->TreeNode = nullptr;
  B->MemRec = nullptr;
  B->UseMemRec = false;
}

void TCustomMemTableEh::InternalInitRecord(TRecordBuffer Buffer) {
  TRecBuf* B = BufferToRecBuf(Buffer);
  if (!B)
    return;
  // The buffer is resized only when the field count changed and cleared in place otherwise; both
  // paths leave it detached from any record.
  if (B->ReadValueCount() != FieldCount())
    B->SetLength(FieldCount());
  else
    B->Clear();
  B->TreeNode = nullptr;
  B->MemRec = nullptr;
  B->UseMemRec = false;
}

void TCustomMemTableEh::InitRecord(TRecordBuffer Buffer) {
  // After the base initialisation the buffer is marked as a new record. INT_MIN names no row,
  // which InternalSetToRecord tests so it leaves the cursor alone, and RecIndex -1 makes GetRecNo
  // return 0.
  TDataSet::InitRecord(Buffer);
  if (TRecBuf* B = BufferToRecBuf(Buffer)) {
    B->BookmarkData = INT_MIN;
    B->BookmarkFlag = bfInserted;
    B->RecIndex = -1;
  }
}

void TCustomMemTableEh::ClearCalcFields(TRecordBuffer Buffer) {
  TRecBuf* B = BufferToRecBuf(Buffer);
  if (!B)
    return;
  // Only calculated and lookup fields are reset. Writes of these kinds do not detach the buffer,
  // so data fields keep reading through the record.
  for (TField* F : *Fields())
    if (F->GetFieldKind() == fkCalculated || F->GetFieldKind() == fkLookup)
      B->SetValue(F, Null());
}

void TCustomMemTableEh::CopyBuffer(TRecordBuffer Source, TRecordBuffer Dest) {
  TRecBuf* S = BufferToRecBuf(Source);
  TRecBuf* D = BufferToRecBuf(Dest);
  if (!S || !D || S == D)
    return;
  // Everything is copied (values, bookmark, record link) except InUse, which stays the destination
  // slot's own so the pool bookkeeping is not taken from the source.
  const bool InUse = D->InUse;
  *D = *S;
  D->InUse = InUse;
}

void TCustomMemTableEh::RecordToBuffer(TMemoryRecordEh* Rec, TDataValueVersionEh, int Index, TRecordBuffer Buffer) {
  TRecBuf* B = BufferToRecBuf(Buffer);
  if (!B)
    return;
  if (B->ReadValueCount() != FieldCount())
    B->SetLength(FieldCount());
  // This attaches the buffer to the record without copying values. BookmarkData is the view
  // position counted from 1: Index 4 gives bookmark 5 and RecIndex 4.
  B->BookmarkData = Index + 1;
  B->RecIndex = Index;
  B->BookmarkFlag = bfCurrent;
  B->MemRec = Rec;
  B->UseMemRec = true;
  // TreeNode is cleared here and set afterwards by GetRecord in tree-view mode; calculated fields
  // are computed last, once reads go to the new record.
  B->TreeNode = nullptr;
  GetCalcFields(Buffer);
}

TGetResult TCustomMemTableEh::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  // FRecordPos runs over 0..N-1, with -1 before the first row and N after the last. For N = 3 at
  // position 2, gmNext sets 3 and gives grEOF; at 0, gmPrior sets -1 and gives grBOF. gmCurrent
  // never moves and gives grError off the range.
  const int N = FRecordsView->ViewItemsCount();
  TGetResult Result = grOK;
  switch (GetMode) {
    case gmCurrent:
      if (FRecordPos < 0 || FRecordPos >= N)
        Result = grError;
      break;
    case gmNext:
      if (FRecordPos < N - 1)
        FRecordPos++;
      else {
        FRecordPos = N;
        Result = grEOF;
      }
      break;
    case gmPrior:
      if (FRecordPos > 0)
        FRecordPos--;
      else {
        FRecordPos = -1;
        FInstantReadCurRowNum = 0;
        Result = grBOF;
      }
      break;
  }
  // The instant-read row follows every row the cursor reaches; at EOF it keeps its previous row,
  // and at BOF it was set to 0 above.
  if (FRecordPos >= 0 && Result != grEOF)
    FInstantReadCurRowNum = FRecordPos;
  if (Result == grOK) {
    RecordToBuffer(FRecordsView->GetViewRecord(FRecordPos), dvvValueEh, FRecordPos, Buffer);
    // In tree-view mode the buffer also keeps the visible tree item at the same position.
    if (FRecordsView->GetViewAsTreeList())
      if (TRecBuf* B = BufferToRecBuf(Buffer))
        B->TreeNode = FRecordsView->MemoryTreeList()->GetVisibleItem(FRecordPos);
  } else if (Result == grError && DoCheck) {
    DatabaseError(QStringLiteral("No data found"), this);
  }
  return Result;
}

int TCustomMemTableEh::GetRecordSize() const { return FOpened ? 65535 : 0; }

// ---------------------------------------------------------------------------------------------
// Choosing the buffer

bool TCustomMemTableEh::GetActiveRecBuf(TRecBuf*& RecBuf, bool IsForWrite) {
  RecBuf = nullptr;
  // During an instant read, reads go to the innermost instant buffer whatever the state. Writes
  // skip it and fall through to the choice by state.
  if (!FInstantBuffers.empty() && !IsForWrite) {
    RecBuf = BufferToRecBuf(FInstantBuffers.back());
    return RecBuf != nullptr;
  }
  TRecordBuffer Buffer = 0;
  switch (State()) {
    case dsBrowse:
      // An empty dataset in browse state has no current row, so there is no buffer and the read
      // fails.
      if (!IsEmpty())
        Buffer = ActiveBuffer();
      break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      Buffer = ActiveBuffer();
      break;
    case dsCalcFields:
    case dsInternalCalc:
      Buffer = CalcBuffer();
      break;
    case dsFilter:
      Buffer = TempBuffer();
      break;
    case dsOldValue:
    // Old and current values are read through the temp buffer attached to the record at the
    // cursor. Old values require the record to have them, and current values require an existing
    // row, so a BOF, EOF or inserted active buffer gets none.
    case dsCurValue: {
      TMemoryRecordEh* Rec = (FRecordPos >= 0 && FRecordPos < FRecordsView->ViewItemsCount())
                                 ? FRecordsView->GetViewRecord(FRecordPos)
                                 : nullptr;
      if (!Rec)
        break;
      if (State() == dsOldValue && !Rec->HasOldValues())
        break;
      if (State() == dsCurValue) {
        const TBookmarkFlag Flag = GetBookmarkFlag(ActiveBuffer());
        if (Flag == bfBOF || Flag == bfEOF || Flag == bfInserted)
          break;
      }
      // The temp buffer is attached as RecordToBuffer would do it, but no calculated fields are
      // computed and BookmarkFlag is left as it was.
      Buffer = TempBuffer();
      if (TRecBuf* B = BufferToRecBuf(Buffer)) {
        B->BookmarkData = FRecordPos + 1;
        B->RecIndex = FRecordPos;
        B->MemRec = Rec;
        B->UseMemRec = true;
      }
      break;
    }
    default:
      break;
  }
  RecBuf = BufferToRecBuf(Buffer);
  return RecBuf != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Field data

void TCustomMemTableEh::ValueToNative(TField* Field, const Variant& Value, void* Buffer) const {
  const TFieldType T = Field->GetDataType();
  if (IsStringType(T)) {
    const String S = Value.ToString();
    // At most GetSize characters are copied, and the text is terminated at N and at Size. For size
    // 5 and "abcdefg" this writes "abcde" and a 0 at index 5, so the buffer takes Size+1
    // characters.
    const int Size = std::max(Field->GetSize(), 0);
    const int N = std::min(static_cast<int>(S.size()), Size);
    auto* Dest = static_cast<char16_t*>(Buffer);
    std::memcpy(Dest, S.utf16(), static_cast<size_t>(N) * sizeof(char16_t));
    Dest[N] = 0;
    Dest[Size] = 0;
    return;
  }
  if (IsVariantHeld(T)) {
    *static_cast<Variant*>(Buffer) = Value;
    return;
  }
  switch (T) {
    case ftSmallint: {
      // Narrowing keeps only the low bits: 70000 stored as ftSmallint becomes 4464.
      const std::int16_t V = static_cast<std::int16_t>(Value.ToInteger());
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftWord: {
      const std::uint16_t V = static_cast<std::uint16_t>(Value.ToInteger());
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftInteger:
    case ftAutoInc: {
      const std::int32_t V = Value.ToInteger();
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftLargeint: {
      const std::int64_t V = Value.ToInt64();
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftBoolean: {
      // Booleans are stored as a 16-bit 0 or 1; ValueFromNative reads any nonzero value as true.
      const std::int16_t V = Value.ToBoolean() ? 1 : 0;
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftFloat:
    case ftCurrency: {
      // ftCurrency is stored as a double here, while ftBCD and ftFMTBcd are stored as a Currency.
      const double V = Value.ToDouble();
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftBCD:
    case ftFMTBcd: {
      const Currency V = Value.ToCurrency();
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      const double V = Value.ToDateTime();
      // The native layout of dates and times is left to the dataset's DataConvert (ToNative true),
      // which is not const, hence the cast.
      const_cast<TCustomMemTableEh*>(this)->DataConvert(Field, &V, Buffer, true);
      return;
    }
    case ftTimeStamp: {
      const TSQLTimeStamp V = DateTimeToSQLTimeStamp(Value.ToDateTime());
      std::memcpy(Buffer, &V, sizeof V);
      return;
    }
    default:
      UnsupportedType(this);
  }
}

Variant TCustomMemTableEh::ValueFromNative(TField* Field, const void* Buffer) const {
  const TFieldType T = Field->GetDataType();
  if (IsStringType(T)) {
    // The text runs to its terminator; its characters are taken as they are (a leading
    // byte-order mark included, which a decoding would drop).
    const auto* Src = static_cast<const char16_t*>(Buffer);
    const String S(reinterpret_cast<const QChar*>(Src), static_cast<qsizetype>(std::char_traits<char16_t>::length(Src)));
    // Wide string types come back as an OLE string Variant and the others as a plain string
    // Variant.
    return T == ftWideString || T == ftFixedWideChar ? Variant(S).AsType(varOleStr) : Variant(S);
  }
  switch (T) {
    // These four types are read out as held Variants by ValueToNative, but converting them back
    // raises here, so SetFieldData with a buffer for them fails.
    case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
      UnsupportedType(this);
    default:
      break;
  }
  if (IsVariantHeld(T))
    return *static_cast<const Variant*>(Buffer);
  switch (T) {
    case ftSmallint: {
      std::int16_t V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(V);
    }
    case ftWord: {
      std::uint16_t V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(V);
    }
    case ftInteger:
    case ftAutoInc: {
      std::int32_t V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(V);
    }
    case ftLargeint: {
      std::int64_t V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(static_cast<long long>(V));
    }
    case ftBoolean: {
      std::int16_t V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(V != 0);
    }
    case ftFloat:
    case ftCurrency: {
      double V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(V);
    }
    case ftBCD:
    case ftFMTBcd: {
      Currency V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(V);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      double V = 0;
      const_cast<TCustomMemTableEh*>(this)->DataConvert(Field, Buffer, &V, false);
      return Variant(TDateTime(V));
    }
    case ftTimeStamp: {
      TSQLTimeStamp V;
      std::memcpy(&V, Buffer, sizeof V);
      return Variant(SQLTimeStampToDateTime(V));
    }
    default:
      UnsupportedType(this);
  }
}

bool TCustomMemTableEh::GetFieldData(TField* Field, void* Buffer) {
  TRecBuf* B = nullptr;
  // With no buffer for the state there is no value: the result is false and Buffer is left
  // untouched.
  if (!GetActiveRecBuf(B))
    return false;
  Variant V;
  // Aggregates are computed by GetAggregateValue and are never read from the buffer; in dsOldValue
  // other fields read the old version.
  if (Field->GetFieldKind() == fkAggregate)
    V = GetAggregateValue(Field);
  else
    V = State() == dsOldValue ? B->GetOldValue(Field) : B->GetValue(Field);
  // The read handler may replace the value before it is tested and converted.
  if (OnGetFieldValue)
    OnGetFieldValue(this, Field, V);
  if (V.IsClear())
    return false;
  // A null Buffer makes this a presence test only.
  if (Buffer)
    ValueToNative(Field, V, Buffer);
  return true;
}

bool TCustomMemTableEh::GetFieldData(int FieldNo, void* Buffer) {
  TField* F = FieldByNumber(FieldNo);
  return F ? GetFieldData(F, Buffer) : false;
}

bool TCustomMemTableEh::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  return TDataSet::GetFieldData(Field, Buffer, NativeFormat);
}

// The buffer a field write goes to; raises outside the writable states.
TRecBuf* TCustomMemTableEh::WritableRecBuf() {
  TRecBuf* B = nullptr;
  // One error covers two cases: a state outside dsWriteModes, and a write state that yields no
  // buffer. Asking for a write also keeps instant buffers out.
  if (!dsWriteModes.Contains(State()) || !GetActiveRecBuf(B, true))
    DatabaseError(QString::fromLatin1(SNotEditingText), this);
  return B;
}

// Stores a written value (after the write handler) and tells the field, outside the temporary
// states.
void TCustomMemTableEh::StoreFieldValue(TRecBuf* B, TField* Field, Variant Value) {
  if (OnSetFieldValue)
    OnSetFieldValue(this, Field, Value);
  B->SetValue(Field, Value);
  const TDataSetState S = State();
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

void TCustomMemTableEh::SetFieldData(TField* Field, const void* Buffer) {
  TRecBuf* B = WritableRecBuf();
  // The state check comes first, then validation on the native buffer; a null Buffer stores Null.
  Field->Validate(Buffer);
  StoreFieldValue(B, Field, Buffer ? ValueFromNative(Field, Buffer) : Null());
}

void TCustomMemTableEh::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  TDataSet::SetFieldData(Field, Buffer, NativeFormat);
}

bool TCustomMemTableEh::GetFieldDataAsObject(TField* Field, TObject*& Value) {
  // Value is cleared up front so that every false result leaves it null.
  Value = nullptr;
  TRecBuf* B = nullptr;
  if (!GetActiveRecBuf(B))
    return false;
  Variant V = B->GetValue(Field);
  if (OnGetFieldValue)
    OnGetFieldValue(this, Field, V);
  if (V.IsClear())
    return false;
  // A value that is present but not an object gives true with a null Value.
  Value = V.VarType() == varObject ? V.ToObject() : nullptr;
  return true;
}

void TCustomMemTableEh::SetFieldDataAsObject(TField* Field, TObject* Value) {
  TRecBuf* B = WritableRecBuf();
  StoreFieldValue(B, Field, Value ? Variant(Value) : Null());
}

void TCustomMemTableEh::SetMemoryRecordData(TRecordBuffer Buffer, TMemoryRecordEh* Rec) {
  // Only a detached buffer writes its own copy into the record; one still attached reads through
  // the record, as the comment below explains.
  if (State() == dsFilter)
    DatabaseError(QString::fromLatin1(SNotEditingText), this);
  TRecBuf* B = BufferToRecBuf(Buffer);
  if (!B)
    return;
  // A buffer that holds its own values is read in place, by field position (what GetValue
  // would copy out); one that still shows a record reads through it.
  const bool OwnValues = !B->UseMemRec || !B->MemRec;
  const int N = Fields()->Count();
  for (int I = 0; I < N; I++) {
    TField* F = Fields()->Fields(I);
    const int FieldNo = F->GetFieldNo();
    // Only data fields (FieldNo above 0) reach the record; calculated and lookup values stay in
    // the buffer.
    if (FieldNo <= 0)
      continue;
    if (!OwnValues)
      Rec->SetDataValue(FieldNo - 1, dvvValueEh, B->GetValue(F));
    else if (I < static_cast<int>(B->Values.size()))
      Rec->SetDataValue(FieldNo - 1, dvvValueEh, B->Values[I]);
    else
      Rec->SetDataValue(FieldNo - 1, dvvValueEh, Null());
  }
}

TStream* TCustomMemTableEh::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  return TDataSet::CreateBlobStream(Field, Mode);
}
