// TField (the common part of every field class), TFields and the type maps.
// The typed classes are in FieldsNumeric.cpp, FieldsText.cpp and FieldsOther.cpp.
#include "db/Fields.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "system/ScopeGuard.h"

#include <cstring>

// Copies one value between two native buffers of the field's type. A variant-valued field's buffer
// holds a Variant object, so it is assigned through Variant's own operator=. Every other type is
// copied as GetDataSize() raw bytes, e.g. 4 bytes for an integer field or 8 for a float field.
void CopyNativeValue(const TField* field, const void* source, void* dest) {
  if (field->InheritsFrom<TVariantValueField>()) {
    *static_cast<Variant*>(dest) = *static_cast<const Variant*>(source);
    return;
  }
  std::memcpy(dest, source, size_t(field->GetDataSize()));
}

// ==== TField ====

TField::TField(TComponent* aOwner) : TComponent(aOwner) {}

TField::~TField() {
  if (!FDataSet) return;
  TDataSet* ds = FDataSet;
  // FDataSet is cleared before RemoveField runs, so during and after the removal the field reports
  // no dataset.
  FDataSet = nullptr;
  ds->RemoveField(this);
  // Buffers are laid out by the field list: an open dataset that loses a field closes (after
  // the field left the list, so that closing does not free it a second time).
  if (ds->GetActive() && !ds->InState(csDestroying)) {
    // Close may raise, but an exception leaving a destructor would end the program, so any error
    // from closing is swallowed here.
    try {
      ds->Close();
    } catch (...) {
    }
  }
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

void TField::SetParentComponent(TComponent* value) {
  // While loading, the parent is only remembered. ReadState attaches it after all properties are
  // read, because SetDataSet checks FieldName and would raise "Field name missing" on the still
  // empty name.
  if (InState(csLoading)) {
    FStreamedParent = value;
    return;
  }
  SetDataSet(dynamic_cast<TDataSet*>(value));
}

void TField::ReadState(TReader* reader) {
  TComponent::ReadState(reader);
  if (!FStreamedParent) return;
  TComponent* parent = FStreamedParent;
  FStreamedParent = nullptr;
  SetDataSet(dynamic_cast<TDataSet*>(parent));
}

void TField::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  // The lookup dataset is being destroyed (the free notification comes from SetLookupDataSet), so
  // the pointer is dropped before it dangles and field setup is marked changed.
  if (operation == opRemove && aComponent == FLookupDataSet) {
    FLookupDataSet = nullptr;
    TDataSet::FieldSetupChanged();
  }
}

void TField::SetDataSet(TDataSet* aDataSet) {
  if (aDataSet == FDataSet) return;
  // Both datasets must be closed and the name must be free before anything changes, so a raise
  // here leaves the field attached where it was.
  if (FDataSet) FDataSet->CheckInactive();
  if (aDataSet) {
    aDataSet->CheckInactive();
    aDataSet->GetFields()->CheckFieldName(FFieldName);
  }
  if (FDataSet) {
    TDataSet* old = FDataSet;
    FDataSet = nullptr;
    old->RemoveField(this);
  }
  if (aDataSet) {
    FDataSet = aDataSet;
    aDataSet->AddField(this);
  }
}

void TField::SetFieldName(const String& value) {
  if (FFieldName == value) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    // The name check is skipped when only letter case changes. FindField compares
    // case-insensitively, so renaming "id" to "ID" would find this very field and raise "Duplicate
    // field name".
    if (value.compare(FFieldName, Qt::CaseInsensitive) != 0) FDataSet->GetFields()->CheckFieldName(value);
  }
  FFieldName = value;
  if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

int TField::FindIndex() const {
  if (!FDataSet) return -1;
  // Linear search; the result is kept in FIndexHint so GetIndex can answer later calls without
  // searching while the field stays at that position.
  FIndexHint = FDataSet->GetFields()->List().indexOf(const_cast<TField*>(this));
  return FIndexHint;
}

void TField::SetIndex(int value) {
  if (FDataSet) FDataSet->GetFields()->SetFieldIndex(this, value);
}

void TField::SetFieldKind(TFieldKind value) {
  if (FFieldKind == value) return;
  if (FDataSet) FDataSet->CheckInactive();
  FFieldKind = value;
  TDataSet::FieldSetupChanged();
}

void TField::SetKeyFields(const String& value) {
  FKeyFields = value;
  TDataSet::FieldSetupChanged();
}

void TField::SetLookupKeyFields(const String& value) {
  FLookupKeyFields = value;
  TDataSet::FieldSetupChanged();
}

void TField::SetLookupResultField(const String& value) {
  FLookupResultField = value;
  TDataSet::FieldSetupChanged();
}

void TField::SetCalculated(bool value) {
  // Turning Calculated off only resets a calculated field to fkData; a lookup field stays a
  // lookup, and SetLookup below follows the same rule.
  if (value) SetFieldKind(fkCalculated);
  else if (FFieldKind == fkCalculated) SetFieldKind(fkData);
}

void TField::SetLookup(bool value) {
  if (value) SetFieldKind(fkLookup);
  else if (FFieldKind == fkLookup) SetFieldKind(fkData);
}

int TField::GetDataSize() const { return 0; }

void TField::SetSize(int value) {
  if (FSize == value) return;
  if (FDataSet) FDataSet->CheckInactive();
  // The size is checked before it is stored, so a refused value (negative here, with further
  // limits in subclasses such as TStringField) leaves FSize unchanged.
  CheckTypeSize(value);
  FSize = value;
}

void TField::CheckTypeSize(int value) {
  if (value < 0) DatabaseError(String::fromUtf8(DBConsts::SInvalidFieldSize), FDataSet);
}

String TField::GetDisplayName() const {
  if (!FDisplayLabel.isEmpty()) return FDisplayLabel;
  if (!FFieldName.isEmpty()) return FFieldName;
  return GetName();
}

void TField::SetDisplayLabel(const String& value) {
  // A label equal to FieldName is stored as empty. With FieldName "Price",
  // SetDisplayLabel("Price") leaves FDisplayLabel empty, so it is not streamed
  // (IsDisplayLabelStored) and GetDisplayName follows later renames of the field.
  String v = value == FFieldName ? String() : value;
  if (FDisplayLabel == v) return;
  FDisplayLabel = v;
  PropertyChanged(true);
}

// Zero or a negative width means not set and falls back to the class default, e.g. 10 for the base
// class or Size for a string field.
int TField::GetDisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }

void TField::SetDisplayWidth(int value) {
  if (FDisplayWidth == value) return;
  FDisplayWidth = value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment value) {
  if (FAlignment == value) return;
  FAlignment = value;
  PropertyChanged(false);
}

void TField::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  PropertyChanged(true);
}

void TField::SetReadOnly(bool value) {
  if (FReadOnly == value) return;
  FReadOnly = value;
  PropertyChanged(true);
}

// Nothing is sent while the field is detached or its dataset closed. Alignment passes false and
// sends deDataSetChange; label, width, Visible and ReadOnly pass true and send deLayoutChange.
void TField::PropertyChanged(bool layoutAffected) {
  if (!FDataSet || !FDataSet->GetActive()) return;
  FDataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

bool TField::GetCanModify() const {
  // FieldNo 0 (unbound) and negative numbers (calculated and lookup fields) are never modifiable.
  // In dsSetKey any bound field is modifiable, even a read-only one.
  if (FFieldNo <= 0 || !FDataSet) return false;
  if (FDataSet->GetState() == dsSetKey) return true;
  return !FReadOnly && FDataSet->GetCanModify();
}

void TField::ReadOnlyError() const { DatabaseErrorFmt(DBConsts::SFieldReadOnly, {GetDisplayName()}); }

void TField::FocusControl() {
  if (!FDataSet || !FDataSet->GetActive()) return;
  TField* field = this;
  // The event carries the address of a local pointer to this field, which is valid only while
  // DataEvent runs.
  FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

void TField::SetLookupDataSet(TDataSet* value) {
  if (FLookupDataSet == value) return;
  if (FDataSet) FDataSet->CheckInactive();
  // The free notification moves from the old lookup dataset to the new one, so Notification clears
  // FLookupDataSet when that dataset is destroyed.
  if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
  FLookupDataSet = value;
  if (value) FreeNotification(value);
  TDataSet::FieldSetupChanged();
}

bool TField::LookupReady() const {
  return FLookupDataSet && FLookupDataSet->GetActive() && FDataSet && !FCalculatingLookup;
}

void TField::CalcLookupValue(const Variant& key) {
  if (!LookupReady() || VarIsClear(key)) return;  // no key, no value: the field stays Null
  // Reading the found record calculates what the result needs; this field stays Null in there.
  Variant value;
  {
    // The flag makes LookupReady false while the lookup runs, so a lookup that reaches this field
    // again returns without recursing. Finally resets the flag even when Lookup raises.
    FCalculatingLookup = true;
    auto done = Finally([this] { FCalculatingLookup = false; });
    value = FLookupDataSet->Lookup(FLookupKeyFields, key, FLookupResultField);
  }
  // The value is written after the guard block, when the flag is already reset. A Null or clear
  // result clears the field through SetAsVariant.
  SetValue(value);
}

// ---- raw data ----

bool TField::GetData(void* buffer, bool nativeFormat) const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  if (!FValidating) {
    // Calculated and lookup fields have their value computed by the dataset before it is read.
    if (FFieldKind != fkData) FDataSet->CalcFieldOnDemand(const_cast<TField*>(this));
    return FDataSet->GetFieldData(const_cast<TField*>(this), buffer, nativeFormat);
  }
  // Inside OnValidate: the value being validated, in the dataset's native format.
  if (!FValueBuffer) return false;
  // A null buffer only asks whether there is a value; while validating, a present value buffer
  // means not Null.
  if (!buffer) return true;
  bool dateTime = FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime;
  // Dates and times have two formats. When the requested format differs from the one being
  // validated, the dataset converts. Otherwise the bytes are copied: GetDataSize() of them
  // natively, or the 8 bytes of a double. Other types have one format and are copied as they are.
  if (dateTime && nativeFormat != FValidateNative)
    FDataSet->DataConvert(const_cast<TField*>(this), FValueBuffer, buffer, nativeFormat);
  else if (dateTime)
    std::memcpy(buffer, FValueBuffer, nativeFormat ? size_t(GetDataSize()) : sizeof(double));
  else
    CopyNativeValue(this, FValueBuffer, buffer);
  return true;
}

void TField::SetData(const void* buffer, bool nativeFormat) {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  // The read-only check comes before the dataset is touched, so a refused write stores nothing.
  CheckWrite();
  FDataSet->SetFieldData(this, buffer, nativeFormat);
}

void TField::Validate(const void* buffer, bool nativeFormat) {
  // Without a handler nothing is recorded, so GetData keeps reading from the dataset.
  if (!OnValidate) return;
  FValueBuffer = buffer;
  FValidateNative = nativeFormat;
  FValidating = true;
  // Finally restores normal reading even when OnValidate raises, so the field never keeps pointing
  // at a buffer that belongs to the caller.
  auto restore = Finally([&] {
    FValidating = false;
    FValueBuffer = nullptr;
  });
  OnValidate(this);
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

// ---- values ----

bool TField::IsNull() const { return !GetData(nullptr); }

// Null is written as a nullptr buffer and passes the same read-only check as any other write.
void TField::Clear() { SetData(nullptr); }

void TField::AccessError(const char* typeName) const {
  DatabaseErrorFmt(DBConsts::SFieldAccessError, {GetDisplayName(), String::fromLatin1(typeName)});
}

// The base field has no value type of its own; reaching this version raises the access error for
// type Variant.
Variant TField::GetAsVariant() const { AccessError("Variant"); }

void TField::SetAsVariant(const Variant& value) {
  if (VarIsClear(value)) Clear();
  else SetVarValue(value);
}

void TField::SetVarValue(const Variant& value) {
  (void)value;
  AccessError("Variant");
}

// A Null value gives an empty string without calling GetAsVariant, which raises on fields that do
// not override it.
String TField::GetAsString() const { return IsNull() ? String() : VarToStr(GetAsVariant()); }

void TField::SetAsString(const String& value) { SetVarValue(Variant(value)); }

int TField::GetAsInteger() const {
  // Null reads as 0. A value the variant cannot convert turns its EVariantError into the field's
  // access error naming "Integer". The getters below follow the same pattern with their own empty
  // value and type name.
  if (IsNull()) return 0;
  try {
    return GetAsVariant().ToInteger();
  } catch (const EVariantError&) {
    AccessError("Integer");
  }
}

void TField::SetAsInteger(int value) { SetVarValue(Variant(value)); }

long long TField::GetAsLargeInt() const {
  if (IsNull()) return 0;
  try {
    return GetAsVariant().ToInt64();
  } catch (const EVariantError&) {
    AccessError("LargeInt");
  }
}

void TField::SetAsLargeInt(long long value) { SetVarValue(Variant(value)); }

double TField::GetAsFloat() const {
  if (IsNull()) return 0;
  try {
    return GetAsVariant().ToDouble();
  } catch (const EVariantError&) {
    AccessError("Float");
  }
}

void TField::SetAsFloat(double value) { SetVarValue(Variant(value)); }

Currency TField::GetAsCurrency() const {
  if (IsNull()) return Currency();
  try {
    return GetAsVariant().ToCurrency();
  } catch (const EVariantError&) {
    AccessError("Currency");
  }
}

void TField::SetAsCurrency(Currency value) { SetVarValue(Variant(value)); }

bool TField::GetAsBoolean() const {
  if (IsNull()) return false;
  try {
    return GetAsVariant().ToBoolean();
  } catch (const EVariantError&) {
    AccessError("Boolean");
  }
}

void TField::SetAsBoolean(bool value) { SetVarValue(Variant(value)); }

TDateTime TField::GetAsDateTime() const {
  if (IsNull()) return TDateTime(0.0);
  try {
    return GetAsVariant().ToDateTime();
  } catch (const EVariantError&) {
    AccessError("DateTime");
  }
}

void TField::SetAsDateTime(TDateTime value) { SetVarValue(Variant(value)); }

// The bytes are the UTF-8 encoding of the text, so "é" gives two bytes.
QByteArray TField::GetAsBytes() const { return GetAsString().toUtf8(); }

void TField::SetAsBytes(const QByteArray& value) { SetVarValue(BytesToVarArray(value)); }

String TField::GetTextOf(bool displayText) const {
  (void)displayText;
  return GetAsString();
}

String TField::GetTextImpl(bool displayText) const {
  // OnGetText replaces the class's own text entirely; the handler starts from an empty string.
  if (OnGetText) {
    String text;
    OnGetText(const_cast<TField*>(this), text, displayText);
    return text;
  }
  return GetTextOf(displayText);
}

void TField::SetText(const String& value) {
  // When OnSetText is assigned, the text reaches the field only if the handler writes it.
  if (OnSetText) OnSetText(this, value);
  else SetAsString(value);
}

Variant TField::GetOldValue() const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  return FDataSet->GetStateFieldValue(dsOldValue, const_cast<TField*>(this));
}

Variant TField::GetCurValue() const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  return FDataSet->GetStateFieldValue(dsCurValue, const_cast<TField*>(this));
}

Variant TField::GetNewValue() const {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  return FDataSet->GetStateFieldValue(dsNewValue, const_cast<TField*>(this));
}

void TField::SetNewValue(const Variant& value) {
  if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  FDataSet->SetStateFieldValue(dsNewValue, this, value);
}

bool TField::IsValidChar(QChar inputChar) const {
  (void)inputChar;
  return true;
}

void TField::Assign(TPersistent* source) {
  // A null source clears the field. Another field's value goes through a Variant, so SetAsVariant
  // converts it to this field's type.
  if (!source) {
    Clear();
    return;
  }
  if (auto* field = dynamic_cast<TField*>(source)) {
    SetAsVariant(field->GetAsVariant());
    return;
  }
  TComponent::Assign(source);
}

// ==== TFields ====

TFields::TFields(TDataSet* aDataSet) : FDataSet(aDataSet) {}

TFields::~TFields() = default;

TField* TFields::Fields(int index) const {
  // Any index outside 0..Count-1 raises, so a bad index never yields nullptr (unlike FindField).
  if (index < 0 || index >= FList.size()) DatabaseError(String::fromUtf8(DBConsts::SFieldIndexError), FDataSet);
  return FList[index];
}

TField* TFields::FindField(const String& fieldName) const {
  // Linear and case-insensitive: "name" finds a field called "Name", and the first match wins.
  for (TField* field : FList)
    if (field->GetFieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return field;
  return nullptr;
}

TField* TFields::FieldByName(const String& fieldName) const {
  TField* field = FindField(fieldName);
  if (!field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {fieldName}, FDataSet);
  return field;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  // Returns nullptr when no field has that number; all unbound fields share number 0, so 0 gives
  // the first of them.
  for (TField* field : FList)
    if (field->GetFieldNo() == fieldNo) return field;
  return nullptr;
}

void TFields::CheckFieldName(const String& fieldName) const {
  // The empty name is tested first, then duplicates, case-insensitively, so "NAME" is refused when
  // "Name" exists.
  if (fieldName.isEmpty()) DatabaseError(String::fromUtf8(DBConsts::SFieldNameMissing), FDataSet);
  if (FindField(fieldName)) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {fieldName}, FDataSet);
}

void TFields::Add(TField* field) { FList.append(field); }

void TFields::Remove(TField* field) { FList.removeAll(field); }

// Each delete runs ~TField, which hands the field to the dataset's RemoveField. The loop ends only
// as those removals empty this list, and taking the last field keeps earlier positions unchanged.
void TFields::Clear() {
  while (!FList.isEmpty()) delete FList.last();
}

void TFields::SetFieldIndex(TField* field, int value) {
  int cur = FList.indexOf(field);
  if (cur < 0) return;
  // The target is clamped into range: with three fields, 7 becomes 2 and -1 becomes 0. A field not
  // in the list is ignored, and an unchanged position sends no event.
  if (value < 0) value = 0;
  if (value >= FList.size()) value = FList.size() - 1;
  if (value == cur) return;
  FList.move(cur, value);
  Changed();
}

void TFields::Changed() {
  // No field-list event is sent while the dataset is being destroyed.
  if (FDataSet && !FDataSet->InState(csDestroying)) FDataSet->DataEvent(deFieldListChange, 0);
}

// ==== type maps ====

namespace {

// Each instantiation gives a plain function that matches TFieldClass and creates that class with
// the given owner.
template <class T>
TField* Make(TComponent* owner) {
  return new T(owner);
}

}  // namespace

TFieldClass DefaultFieldClass(TFieldType fieldType) {
  // Several field types share a class (ftFixedChar uses TStringField; the OLE and Oracle blob
  // types use TBlobField). Types not listed give nullptr.
  switch (fieldType) {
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

TFieldType VarTypeToDataType(TVarType varType) {
  // Arrays are decided before the element type: an array of varByte is ftBlob and any other array
  // is ftVariant, while a single varByte maps to ftSmallint. Masking with varTypeMask leaves the
  // element type.
  if ((varType & varArray) != 0) return (varType & varTypeMask) == varByte ? ftBlob : ftVariant;
  switch (varType & varTypeMask) {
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

TVarType FieldTypeToVarType(TFieldType fieldType) {
  // This is not the inverse of VarTypeToDataType. ftCurrency gives varCurrency, which maps back to
  // ftBCD, and ftString gives varUString, which maps back to ftWideString. Types not listed give
  // varEmpty.
  switch (fieldType) {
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
