// TField (the common part of every field class), TFields and the type maps.
// The typed classes are in FieldsNumeric.cpp, FieldsText.cpp and FieldsOther.cpp.
#include "db/Fields.h"

#include <cstring>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"

void CopyNativeValue(const TField* Field, const void* Source, void* Dest) {
  if (Field->InheritsFrom<TVariantValueField>()) {
    *static_cast<Variant*>(Dest) = *static_cast<const Variant*>(Source);
    return;
  }
  std::memcpy(Dest, Source, size_t(Field->GetDataSize()));
}

// ==== TField ====

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
  if (!FDataSet) return;
  TDataSet* ds = FDataSet;
  FDataSet = nullptr;
  ds->RemoveField(this);
  // Buffers are laid out by the field list: an open dataset that loses a field closes (after
  // the field left the list, so that closing does not free it a second time).
  if (ds->GetActive() && !ds->InState(csDestroying)) {
    try {
      ds->Close();
    } catch (...) {
    }
  }
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

void TField::SetParentComponent(TComponent* Value) {
  if (InState(csLoading)) {
    FStreamedParent = Value;
    return;
  }
  SetDataSet(dynamic_cast<TDataSet*>(Value));
}

void TField::ReadState(TReader* Reader) {
  TComponent::ReadState(Reader);
  if (!FStreamedParent) return;
  TComponent* parent = FStreamedParent;
  FStreamedParent = nullptr;
  SetDataSet(dynamic_cast<TDataSet*>(parent));
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

void TField::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == FDataSet) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (ADataSet) {
    ADataSet->CheckInactive();
    ADataSet->Fields()->CheckFieldName(FFieldName);
  }
  if (FDataSet) {
    TDataSet* old = FDataSet;
    FDataSet = nullptr;
    old->RemoveField(this);
  }
  if (ADataSet) {
    FDataSet = ADataSet;
    ADataSet->AddField(this);
  }
}

void TField::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    if (Value.compare(FFieldName, Qt::CaseInsensitive) != 0) FDataSet->Fields()->CheckFieldName(Value);
  }
  FFieldName = Value;
  if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

// Datasets ask for the position on every value they read or write: the last answer is kept and
// trusted while the list still holds this field there, so no change to the list can make it stale.
int TField::GetIndex() const {
  if (!FDataSet) return -1;
  const QList<TField*>& list = FDataSet->Fields()->List();
  if (FIndexHint >= 0 && FIndexHint < list.size() && list[FIndexHint] == this) return FIndexHint;
  FIndexHint = list.indexOf(const_cast<TField*>(this));
  return FIndexHint;
}

void TField::SetIndex(int Value) {
  if (FDataSet) FDataSet->Fields()->SetFieldIndex(this, Value);
}

void TField::SetFieldKind(TFieldKind Value) {
  if (FFieldKind == Value) return;
  if (FDataSet) FDataSet->CheckInactive();
  FFieldKind = Value;
}

void TField::SetCalculated(bool Value) {
  if (Value) SetFieldKind(fkCalculated);
  else if (FFieldKind == fkCalculated) SetFieldKind(fkData);
}

void TField::SetLookup(bool Value) {
  if (Value) SetFieldKind(fkLookup);
  else if (FFieldKind == fkLookup) SetFieldKind(fkData);
}

int TField::GetDataSize() const { return 0; }

void TField::SetSize(int Value) {
  if (FSize == Value) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (Value < 0) DatabaseError(String::fromUtf8(DBConsts::SInvalidFieldSize), FDataSet);
  FSize = Value;
}

String TField::DisplayName() const {
  if (!FDisplayLabel.isEmpty()) return FDisplayLabel;
  if (!FFieldName.isEmpty()) return FFieldName;
  return GetName();
}

void TField::SetDisplayLabel(const String& Value) {
  String v = Value == FFieldName ? String() : Value;
  if (FDisplayLabel == v) return;
  FDisplayLabel = v;
  PropertyChanged(true);
}

int TField::GetDisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }

void TField::SetDisplayWidth(int Value) {
  if (FDisplayWidth == Value) return;
  FDisplayWidth = Value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  PropertyChanged(false);
}

void TField::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  PropertyChanged(true);
}

void TField::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  PropertyChanged(true);
}

void TField::PropertyChanged(bool LayoutAffected) {
  if (!FDataSet || !FDataSet->GetActive()) return;
  FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

bool TField::GetCanModify() const {
  if (FFieldNo <= 0 || !FDataSet) return false;
  if (FDataSet->State() == dsSetKey) return true;
  return !FReadOnly && FDataSet->CanModify();
}

void TField::CheckReadOnly() const {
  if (FReadOnly) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {DisplayName()});
}

void TField::CheckWrite() const {
  if (!FDataSet) return;
  TDataSetState state = FDataSet->State();
  if (state != dsEdit && state != dsInsert) return;
  if (FFieldKind == fkData || FFieldKind == fkInternalCalc) CheckReadOnly();
}

void TField::FocusControl() {
  if (!FDataSet || !FDataSet->GetActive()) return;
  TField* field = this;
  FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

void TField::SetLookupDataSet(TDataSet* Value) {
  if (FLookupDataSet == Value) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
  FLookupDataSet = Value;
  if (Value) FreeNotification(Value);
}

void TField::CalcLookupValue() {
  if (!FLookupDataSet || !FLookupDataSet->GetActive() || !FDataSet) return;
  Variant key = FDataSet->GetFieldValue(FKeyFields);
  if (VarIsClear(key)) return;  // no key, no value: the field stays Null
  SetValue(FLookupDataSet->Lookup(FLookupKeyFields, key, FLookupResultField));
}

// ---- raw data ----

bool TField::GetData(void* Buffer, bool NativeFormat) const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  if (!FValidating) return FDataSet->GetFieldData(const_cast<TField*>(this), Buffer, NativeFormat);
  // Inside OnValidate: the value being validated, in the dataset's native format.
  if (!FValueBuffer) return false;
  if (!Buffer) return true;
  bool dateTime = FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime;
  if (dateTime && NativeFormat != FValidateNative)
    FDataSet->DataConvert(const_cast<TField*>(this), FValueBuffer, Buffer, NativeFormat);
  else if (dateTime)
    std::memcpy(Buffer, FValueBuffer, NativeFormat ? size_t(GetDataSize()) : sizeof(double));
  else
    CopyNativeValue(this, FValueBuffer, Buffer);
  return true;
}

void TField::SetData(const void* Buffer, bool NativeFormat) {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  CheckWrite();
  FDataSet->SetFieldData(this, Buffer, NativeFormat);
}

void TField::Validate(const void* Buffer, bool NativeFormat) {
  if (!OnValidate) return;
  FValueBuffer = Buffer;
  FValidateNative = NativeFormat;
  FValidating = true;
  try {
    OnValidate(this);
  } catch (...) {
    FValidating = false;
    FValueBuffer = nullptr;
    throw;
  }
  FValidating = false;
  FValueBuffer = nullptr;
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

// ---- values ----

bool TField::IsNull() const { return !GetData(nullptr); }

void TField::Clear() { SetData(nullptr); }

void TField::AccessError(const char* TypeName) const {
  DatabaseErrorFmt(DBConsts::SFieldAccessError, {DisplayName(), String::fromLatin1(TypeName)});
}

Variant TField::GetAsVariant() const { AccessError("Variant"); }

void TField::SetAsVariant(const Variant& Value) {
  if (VarIsClear(Value)) Clear();
  else SetVarValue(Value);
}

void TField::SetVarValue(const Variant& Value) {
  (void)Value;
  AccessError("Variant");
}

String TField::GetAsString() const { return IsNull() ? String() : VarToStr(GetAsVariant()); }

void TField::SetAsString(const String& Value) { SetVarValue(Variant(Value)); }

int TField::GetAsInteger() const {
  if (IsNull()) return 0;
  try {
    return GetAsVariant().ToInteger();
  } catch (const EVariantError&) {
    AccessError("Integer");
  }
}

void TField::SetAsInteger(int Value) { SetVarValue(Variant(Value)); }

long long TField::GetAsLargeInt() const {
  if (IsNull()) return 0;
  try {
    return GetAsVariant().ToInt64();
  } catch (const EVariantError&) {
    AccessError("LargeInt");
  }
}

void TField::SetAsLargeInt(long long Value) { SetVarValue(Variant(Value)); }

double TField::GetAsFloat() const {
  if (IsNull()) return 0;
  try {
    return GetAsVariant().ToDouble();
  } catch (const EVariantError&) {
    AccessError("Float");
  }
}

void TField::SetAsFloat(double Value) { SetVarValue(Variant(Value)); }

Currency TField::GetAsCurrency() const {
  if (IsNull()) return Currency();
  try {
    return GetAsVariant().ToCurrency();
  } catch (const EVariantError&) {
    AccessError("Currency");
  }
}

void TField::SetAsCurrency(Currency Value) { SetVarValue(Variant(Value)); }

bool TField::GetAsBoolean() const {
  if (IsNull()) return false;
  try {
    return GetAsVariant().ToBoolean();
  } catch (const EVariantError&) {
    AccessError("Boolean");
  }
}

void TField::SetAsBoolean(bool Value) { SetVarValue(Variant(Value)); }

TDateTime TField::GetAsDateTime() const {
  if (IsNull()) return TDateTime(0.0);
  try {
    return GetAsVariant().ToDateTime();
  } catch (const EVariantError&) {
    AccessError("DateTime");
  }
}

void TField::SetAsDateTime(TDateTime Value) { SetVarValue(Variant(Value)); }

QByteArray TField::GetAsBytes() const { return GetAsString().toUtf8(); }

void TField::SetAsBytes(const QByteArray& Value) { SetVarValue(BytesToVarArray(Value)); }

String TField::GetTextOf(bool DisplayText) const {
  (void)DisplayText;
  return GetAsString();
}

String TField::GetTextImpl(bool DisplayText) const {
  if (OnGetText) {
    String text;
    OnGetText(const_cast<TField*>(this), text, DisplayText);
    return text;
  }
  return GetTextOf(DisplayText);
}

void TField::SetText(const String& Value) {
  if (OnSetText) OnSetText(this, Value);
  else SetAsString(Value);
}

Variant TField::GetOldValue() const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  return FDataSet->GetStateFieldValue(dsOldValue, const_cast<TField*>(this));
}

Variant TField::GetCurValue() const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  return FDataSet->GetStateFieldValue(dsCurValue, const_cast<TField*>(this));
}

Variant TField::GetNewValue() const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  return FDataSet->GetStateFieldValue(dsNewValue, const_cast<TField*>(this));
}

void TField::SetNewValue(const Variant& Value) {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  FDataSet->SetStateFieldValue(dsNewValue, this, Value);
}

bool TField::IsValidChar(QChar InputChar) const {
  (void)InputChar;
  return true;
}

void TField::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* field = dynamic_cast<TField*>(Source)) {
    SetAsVariant(field->GetAsVariant());
    return;
  }
  TComponent::Assign(Source);
}

// ==== TFields ====

TFields::TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}

TFields::~TFields() = default;

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= FList.size()) DatabaseError(String::fromUtf8(DBConsts::SFieldIndexError), FDataSet);
  return FList[Index];
}

TField* TFields::FindField(const String& FieldName) const {
  for (TField* field : FList)
    if (field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) return field;
  return nullptr;
}

TField* TFields::FieldByName(const String& FieldName) const {
  TField* field = FindField(FieldName);
  if (!field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {FieldName}, FDataSet);
  return field;
}

TField* TFields::FieldByNumber(int FieldNo) const {
  for (TField* field : FList)
    if (field->FieldNo() == FieldNo) return field;
  return nullptr;
}

void TFields::CheckFieldName(const String& FieldName) const {
  if (FieldName.isEmpty()) DatabaseError(String::fromUtf8(DBConsts::SFieldNameMissing), FDataSet);
  if (FindField(FieldName)) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {FieldName}, FDataSet);
}

void TFields::Add(TField* Field) { FList.append(Field); }

void TFields::Remove(TField* Field) { FList.removeAll(Field); }

void TFields::Clear() {
  while (!FList.isEmpty()) delete FList.last();
}

void TFields::SetFieldIndex(TField* Field, int Value) {
  int cur = FList.indexOf(Field);
  if (cur < 0) return;
  if (Value < 0) Value = 0;
  if (Value >= FList.size()) Value = FList.size() - 1;
  if (Value == cur) return;
  FList.move(cur, Value);
  Changed();
}

void TFields::Changed() {
  if (FDataSet && !FDataSet->InState(csDestroying)) FDataSet->DataEvent(deFieldListChange, 0);
}

// ==== type maps ====

namespace {

template <class T>
TField* Make(TComponent* Owner) {
  return new T(Owner);
}

}  // namespace

TFieldClass DefaultFieldClass(TFieldType FieldType) {
  switch (FieldType) {
    case ftString: case ftFixedChar: return &Make<TStringField>;
    case ftWideString: case ftFixedWideChar: return &Make<TWideStringField>;
    case ftGuid: return &Make<TGuidField>;
    case ftSmallint: return &Make<TSmallintField>;
    case ftInteger: return &Make<TIntegerField>;
    case ftWord: return &Make<TWordField>;
    case ftAutoInc: return &Make<TAutoIncField>;
    case ftLargeint: return &Make<TLargeintField>;
    case ftBoolean: return &Make<TBooleanField>;
    case ftFloat: return &Make<TFloatField>;
    case ftCurrency: return &Make<TCurrencyField>;
    case ftBCD: return &Make<TBCDField>;
    case ftFMTBcd: return &Make<TFMTBCDField>;
    case ftDate: return &Make<TDateField>;
    case ftTime: return &Make<TTimeField>;
    case ftDateTime: return &Make<TDateTimeField>;
    case ftTimeStamp: return &Make<TSQLTimeStampField>;
    case ftBytes: return &Make<TBytesField>;
    case ftVarBytes: return &Make<TVarBytesField>;
    case ftBlob: case ftTypedBinary: case ftOraBlob: case ftParadoxOle: case ftDBaseOle: return &Make<TBlobField>;
    case ftMemo: case ftFmtMemo: case ftOraClob: return &Make<TMemoField>;
    case ftWideMemo: return &Make<TWideMemoField>;
    case ftGraphic: return &Make<TGraphicField>;
    case ftVariant: return &Make<TVariantField>;
    case ftInterface: return &Make<TInterfaceField>;
    case ftIDispatch: return &Make<TIDispatchField>;
    default: return nullptr;
  }
}

TFieldType VarTypeToDataType(TVarType VarType) {
  if ((VarType & varArray) != 0) return (VarType & varTypeMask) == varByte ? ftBlob : ftVariant;
  switch (VarType & varTypeMask) {
    case varSmallint: case varShortInt: case varByte: return ftSmallint;
    case varWord: return ftWord;
    case varInteger: return ftInteger;
    case varLongWord: case varInt64: case varUInt64: return ftLargeint;
    case varSingle: case varDouble: return ftFloat;
    case varCurrency: return ftBCD;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varOleStr: case varUString: return ftWideString;
    case varString: return ftString;
    case varVariant: return ftVariant;
    case varDispatch: return ftIDispatch;
    case varUnknown: return ftInterface;
    default: return ftUnknown;
  }
}

TVarType FieldTypeToVarType(TFieldType FieldType) {
  switch (FieldType) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid: case ftMemo:
    case ftWideMemo: case ftFmtMemo: case ftOraClob:
      return varUString;
    case ftSmallint: return varSmallint;
    case ftWord: return varWord;
    case ftInteger: case ftAutoInc: return varInteger;
    case ftLargeint: return varInt64;
    case ftBoolean: return varBoolean;
    case ftFloat: return varDouble;
    case ftCurrency: case ftBCD: case ftFMTBcd: return varCurrency;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return varDate;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: case ftOraBlob:
    case ftParadoxOle: case ftDBaseOle:
      return varArray | varByte;
    case ftVariant: return varVariant;
    case ftInterface: return varUnknown;
    case ftIDispatch: return varDispatch;
    default: return varEmpty;
  }
}
