// MemTableDataEh, structure topic: field descriptors, the data structure, the auto-increment
// settings and the container that holds them (plus its form streaming).
#include "grid/memtable/MemTableDataEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

#include <QStringList>

// ---------------------------------------------------------------------------------------------
// Type tables

TMTDataFieldClassEh DefaultDataFieldClassForType(TFieldType dataType) {
  // Each field type maps to the factory of its descriptor class, and nullptr means no class fits.
  // Assign and BeginRestruct then fall back to the base descriptor, while NewDescriptor skips the
  // field.
  switch (dataType) {
    case ftUnknown:
      // An unknown type gets the object-reference descriptor, whose constructor sets
      // FHoldsObjects.
      return &CreateDataFieldOf<TMTRefObjectFieldEh>;
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
      return &CreateDataFieldOf<TMTStringDataFieldEh>;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
      return &CreateDataFieldOf<TMTNumericDataFieldEh>;
    case ftBoolean:
      return &CreateDataFieldOf<TMTBooleanDataFieldEh>;
    case ftDate: case ftTime: case ftDateTime:
      return &CreateDataFieldOf<TMTDateTimeDataFieldEh>;
    case ftBytes: case ftVarBytes: case ftVariant:
      return &CreateDataFieldOf<TMTVariantDataFieldEh>;
    case ftBlob: case ftMemo: case ftWideMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return &CreateDataFieldOf<TMTBlobDataFieldEh>;
    case ftInterface: case ftIDispatch:
      return &CreateDataFieldOf<TMTInterfaceDataFieldEh>;
    case ftTimeStamp:
      return &CreateDataFieldOf<TMTSQLTimeStampDataFieldEh>;
    default:
      return nullptr;
  }
}

// This is the Variant type a field's values are read as. Blobs and memos read as varString, wide
// texts as varOleStr, and any type not listed as varError.
TVarType VarTypeForFieldType(TFieldType dataType) {
  switch (dataType) {
    case ftString: case ftFixedChar: case ftGuid:
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return varString;
    case ftSmallint: return varSmallint;
    case ftInteger: case ftWord: case ftAutoInc: return varInteger;
    case ftBoolean: return varBoolean;
    case ftFloat: return varDouble;
    case ftCurrency: case ftBCD: return varCurrency;
    case ftDate: case ftTime: case ftDateTime: return varDate;
    case ftWideString: case ftWideMemo: return varOleStr;
    case ftLargeint: return varInt64;
    case ftVariant: return varVariant;
    case ftInterface: return varUnknown;
    case ftIDispatch: return varDispatch;
    // Byte fields read as an array of bytes: the array flag combined with the element type.
    case ftBytes: case ftVarBytes: return varArray | varByte;
    // No time-stamp or FMT BCD variant exists here: time stamps travel as dates, FMT BCD as
    // currency.
    case ftTimeStamp: return varDate;
    case ftFMTBcd: return varCurrency;
    default: return varError;
  }
}

// ---------------------------------------------------------------------------------------------
// TAutoIncrementEh

TAutoIncrementEh::TAutoIncrementEh() {
  // With step and initial value both -1, Promote yields -1, -2, -3 and so on.
  FStep = -1;
  FInitValue = -1;
  FCurValue = FInitValue;
}

void TAutoIncrementEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TAutoIncrementEh*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // The step is copied as is, while the initial value goes through SetInitValue, so the current
  // value moves only if it had not yet advanced.
  FStep = src->FStep;
  SetInitValue(src->FInitValue);
}

// For example, with init -1 and current -1 (never promoted), SetInitValue(10) makes both 10. After
// two promotions, current is -3 and stays -3.
void TAutoIncrementEh::SetInitValue(int value) {
  if (FCurValue == FInitValue)
    FCurValue = value;
  FInitValue = value;
}

// The current value is returned, then stepped: from current -1 with step -1, this returns -1 and
// leaves -2.
int TAutoIncrementEh::Promote() {
  const int result = FCurValue;
  FCurValue += FStep;
  return result;
}

// ---------------------------------------------------------------------------------------------
// TMTDataFieldEh

TMTDataFieldEh::TMTDataFieldEh(TComponent* aOwner) : TComponent(aOwner) {}

// Clear and the structure's destructor set FDataStruct to null first, so in those paths the
// descriptor does not search a list being torn down.
TMTDataFieldEh::~TMTDataFieldEh() {
  NoteMTStructChangeEh();
  if (FDataStruct) {
    auto& l = FDataStruct->FList;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
}

// FindAutoIncFields stamps its answer with the change count, so noting a change here makes an
// earlier stamp older than the current count.
void TMTDataFieldEh::SetAutoIncrement(bool value) {
  FAutoIncrement = value;
  NoteMTStructChangeEh();
}

// The duplicate check runs only when the name differs case-insensitively. Changing just the case
// of its own name therefore does not find this descriptor as a duplicate.
void TMTDataFieldEh::SetFieldName(const String& value) {
  CheckInactive();
  if (FDataStruct && AnsiCompareText(value, FFieldName) != 0)
    FDataStruct->CheckFieldName(value);
  FFieldName = value;
}

// SetSize raises for a descriptor that takes no size, which is why AssignProps, Assign and the
// builders test CanDinaSize before calling it.
void TMTDataFieldEh::SetSize(int value) {
  if (!CanDinaSize())
    DatabaseError(String::fromUtf8(DBConsts::SInvalidFieldSize));
  FSize = value;
}

TVarType TMTDataFieldEh::GetVarDataType() const { return VarTypeForFieldType(GetDataType()); }

// The base accepts no type: subclasses take their own types and pass any other here, so an
// unsuitable type raises.
void TMTDataFieldEh::AssignDataType(TFieldType) {
  throw Exception(MemTableEhConsts::SCannotAssignDataType);
}

void TMTDataFieldEh::AssignProps(TField* field) {
  NoteMTStructChangeEh();  // a subclass takes the field's data type after this
  SetAlignment(field->GetAlignment());
  SetDefaultExpression(field->GetDefaultExpression());
  SetDisplayLabel(field->GetDisplayLabel());
  SetDisplayWidth(field->GetDisplayWidth());
  SetEditMask(field->GetEditMask());
  SetRequired(field->GetRequired());
  // The auto-increment flag is only ever set here, never cleared.
  if (field->GetAutoGenerateValue() == arAutoInc)
    SetAutoIncrement(true);
  // The size is copied only where CanDinaSize allows it, so SetSize does not raise.
  if (CanDinaSize())
    SetSize(field->GetSize());
  SetVisible(field->GetVisible());
}

// A source that is no descriptor goes to TComponent::Assign. The field name goes through
// SetFieldName, so the inactivity and duplicate checks apply to the copy.
void TMTDataFieldEh::Assign(TPersistent* source) {
  NoteMTStructChangeEh();  // a subclass copies the data type after this
  auto* src = dynamic_cast<TMTDataFieldEh*>(source);
  if (!src) {
    TComponent::Assign(source);
    return;
  }
  SetFieldName(src->GetFieldName());
  if (CanDinaSize())
    SetSize(src->GetSize());
  SetAlignment(src->GetAlignment());
  SetDefaultExpression(src->GetDefaultExpression());
  SetDisplayLabel(src->GetDisplayLabel());
  SetDisplayWidth(src->GetDisplayWidth());
  SetEditMask(src->GetEditMask());
  SetRequired(src->GetRequired());
  SetVisible(src->GetVisible());
}

// This is a linear search of the owner's list; a detached descriptor, or one not in the list,
// gives -1.
int TMTDataFieldEh::GetIndex() const {
  if (!FDataStruct)
    return -1;
  const auto& l = FDataStruct->FList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

// RemoveField and InsertField set FDataStruct themselves. Returning early on the same structure
// keeps the descriptor from being appended a second time.
void TMTDataFieldEh::SetDataStruct(TMTDataStructEh* dataStruct) {
  if (FDataStruct == dataStruct)
    return;
  if (FDataStruct)
    FDataStruct->RemoveField(this);
  if (dataStruct)
    dataStruct->InsertField(this);
}

// The check is made only when the structure belongs to table data. BeginRestruct's scratch
// structure has none, so changes there pass.
void TMTDataFieldEh::CheckInactive() {
  if (FDataStruct && FDataStruct->MemTableData())
    FDataStruct->MemTableData()->CheckInactive();
}

TComponent* TMTDataFieldEh::GetParentComponent() const { return FDataStruct; }

void TMTDataFieldEh::SetParentComponent(TComponent* value) {
  // While loading, the parent is attached by ReadState instead.
  if (InState(csLoading))
    return;
  auto* dataStruct = dynamic_cast<TMTDataStructEh*>(value);
  if (!dataStruct)
    throw Exception(MemTableEhConsts::SFieldParentNotStruct);
  SetDataStruct(dataStruct);
}

// The base reads the descriptor's properties first; only then is it attached to the reader's
// parent, if that parent is a structure.
void TMTDataFieldEh::ReadState(TReader* reader) {
  TComponent::ReadState(reader);
  if (auto* dataStruct = dynamic_cast<TMTDataStructEh*>(reader->GetParent()))
    SetDataStruct(dataStruct);
}

// Only ASCII digits, letters and underscore are kept, so "Unit Price ($)" becomes "UnitPrice".
static String KeepIdentChars(const String& s) {
  String result;
  for (QChar c : s) {
    const ushort u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_')
      result += c;
  }
  return result;
}

// An empty stem, or one starting with a digit, gets the class name without its leading T in front.
// Candidates stem, stem2, stem3 and so on are then tried against the other descriptors' component
// names, compared case-insensitively. A detached descriptor takes the stem as it is.
String TMTDataFieldEh::CreateUniqueName(const String& base) const {
  String stem = KeepIdentChars(base);
  if (stem.isEmpty() || stem[0].isDigit()) {
    String classPart = ClassName();
    if (classPart.isEmpty())
      classPart = QStringLiteral("Field");
    if (classPart.startsWith(QLatin1Char('T')))
      classPart = classPart.mid(1);
    stem = KeepIdentChars(classPart + stem);
  }
  for (int n = 1;; n++) {
    const String candidate = n == 1 ? stem : stem + QString::number(n);
    if (!FDataStruct)
      return candidate;
    bool taken = false;
    for (TMTDataFieldEh* f : FDataStruct->FList)
      if (f != this && AnsiCompareText(f->GetName(), candidate) == 0) {
        taken = true;
        break;
      }
    if (!taken)
      return candidate;
  }
}

// ---- descriptor subclasses

TMTStringDataFieldEh::TMTStringDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

TFieldType TMTStringDataFieldEh::GetDataType() const {
  switch (FStringDataType) {
    case fdtFixedCharEh: return ftFixedChar;
    case fdtWideStringEh: return ftWideString;
    case fdtGuidEh: return ftGuid;
    default: return ftString;
  }
}

// Each subclass notes the change before storing its own kind, and passes any other type to the
// base, which raises.
void TMTStringDataFieldEh::AssignDataType(TFieldType dataType) {
  NoteMTStructChangeEh();
  switch (dataType) {
    case ftString: FStringDataType = fdtStringEh; break;
    case ftFixedChar: FStringDataType = fdtFixedCharEh; break;
    case ftWideString: FStringDataType = fdtWideStringEh; break;
    case ftGuid: FStringDataType = fdtGuidEh; break;
    default: TMTDataFieldEh::AssignDataType(dataType);
  }
}

void TMTStringDataFieldEh::AssignProps(TField* field) {
  TMTDataFieldEh::AssignProps(field);
  // Fixed-char and transliterate settings come only from a TStringField; other fields leave them
  // as they were.
  if (auto* f = dynamic_cast<TStringField*>(field)) {
    FFixedChar = f->GetFixedChar();
    FTransliterate = f->GetTransliterate();
  }
}

void TMTStringDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTStringDataFieldEh*>(source)) {
    FStringDataType = src->FStringDataType;
    FFixedChar = src->FFixedChar;
    FTransliterate = src->FTransliterate;
  }
}

TMTNumericDataFieldEh::TMTNumericDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

// GetDataType indexes this table by FNumericDataType, and AssignDataType turns a position back
// into that enum. Position and enumerator must therefore agree: ftCurrency at position 4 is
// enumerator value 4.
static const TFieldType kNumericTypes[] = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency,
                                          ftBCD, ftAutoInc, ftLargeint, ftFMTBcd};

TFieldType TMTNumericDataFieldEh::GetDataType() const { return kNumericTypes[FNumericDataType]; }

void TMTNumericDataFieldEh::AssignDataType(TFieldType dataType) {
  NoteMTStructChangeEh();
  // 9 is the number of entries in kNumericTypes.
  for (int i = 0; i < 9; i++)
    if (kNumericTypes[i] == dataType) {
      SetNumericDataType(static_cast<TNumericDataFieldTypesEh>(i));
      return;
    }
  TMTDataFieldEh::AssignDataType(dataType);
}

void TMTNumericDataFieldEh::AssignProps(TField* field) {
  TMTDataFieldEh::AssignProps(field);
  auto* num = dynamic_cast<TNumericField*>(field);
  if (!num)
    return;
  FDisplayFormat = num->GetDisplayFormat();
  FEditFormat = num->GetEditFormat();
  // Integer fields give a range; float fields give currency, range and precision; BCD fields give
  // currency and precision.
  if (auto* f = dynamic_cast<TIntegerField*>(field)) {
    FMaxValue = f->GetMaxValue();
    FMinValue = f->GetMinValue();
  } else if (auto* f = dynamic_cast<TFloatField*>(field)) {
    FCurrency = f->GetCurrency();
    FMaxValue = f->GetMaxValue();
    FMinValue = f->GetMinValue();
    FPrecision = f->GetPrecision();
  } else if (auto* f = dynamic_cast<TBCDField*>(field)) {
    FCurrency = f->GetCurrency();
    FPrecision = f->GetPrecision();
  }
}

void TMTNumericDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTNumericDataFieldEh*>(source)) {
    SetNumericDataType(src->FNumericDataType);
    FDisplayFormat = src->FDisplayFormat;
    FEditFormat = src->FEditFormat;
    FCurrency = src->FCurrency;
    FMaxValue = src->FMaxValue;
    FMinValue = src->FMinValue;
    FPrecision = src->FPrecision;
  }
}

TMTDateTimeDataFieldEh::TMTDateTimeDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

TFieldType TMTDateTimeDataFieldEh::GetDataType() const {
  switch (FDateTimeDataType) {
    case fdtTimeEh: return ftTime;
    case fdtDateTimeEh: return ftDateTime;
    default: return ftDate;
  }
}

void TMTDateTimeDataFieldEh::AssignDataType(TFieldType dataType) {
  NoteMTStructChangeEh();
  switch (dataType) {
    case ftDate: FDateTimeDataType = fdtDateEh; break;
    case ftTime: FDateTimeDataType = fdtTimeEh; break;
    case ftDateTime: FDateTimeDataType = fdtDateTimeEh; break;
    default: TMTDataFieldEh::AssignDataType(dataType);
  }
}

void TMTDateTimeDataFieldEh::AssignProps(TField* field) {
  TMTDataFieldEh::AssignProps(field);
  if (auto* f = dynamic_cast<TDateTimeField*>(field))
    FDisplayFormat = f->GetDisplayFormat();
}

void TMTDateTimeDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTDateTimeDataFieldEh*>(source)) {
    FDateTimeDataType = src->FDateTimeDataType;
    FDisplayFormat = src->FDisplayFormat;
  }
}

TMTBlobDataFieldEh::TMTBlobDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

// Types from ftBlob to ftOraClob, by enum order, are accepted, as is ftWideMemo. Any other type is
// ignored without raising.
void TMTBlobDataFieldEh::AssignDataType(TFieldType dataType) {
  NoteMTStructChangeEh();
  // A wide memo stays one: its number comes after the other large objects'.
  if ((dataType >= ftBlob && dataType <= ftOraClob) || dataType == ftWideMemo)
    FBlobType = dataType;
}

void TMTBlobDataFieldEh::AssignProps(TField* field) {
  TMTDataFieldEh::AssignProps(field);
  if (auto* f = dynamic_cast<TBlobField*>(field)) {
    FBlobType = f->GetBlobType();
  }
}

void TMTBlobDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTBlobDataFieldEh*>(source)) {
    FBlobType = src->FBlobType;
    FGraphicHeader = src->FGraphicHeader;
    FTransliterate = src->FTransliterate;
  }
}

TMTBooleanDataFieldEh::TMTBooleanDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

// Only ftBoolean is accepted, and nothing is stored for it because this descriptor has one data
// type.
void TMTBooleanDataFieldEh::AssignDataType(TFieldType dataType) {
  if (dataType != ftBoolean)
    TMTDataFieldEh::AssignDataType(dataType);
}

void TMTBooleanDataFieldEh::AssignProps(TField* field) {
  TMTDataFieldEh::AssignProps(field);
  if (auto* f = dynamic_cast<TBooleanField*>(field))
    FDisplayValues = f->GetDisplayValues();
}

void TMTBooleanDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTBooleanDataFieldEh*>(source))
    FDisplayValues = src->FDisplayValues;
}

TMTInterfaceDataFieldEh::TMTInterfaceDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

TFieldType TMTInterfaceDataFieldEh::GetDataType() const {
  return FInterfaceDataType == fdtIDispatchEh ? ftIDispatch : ftInterface;
}

void TMTInterfaceDataFieldEh::AssignDataType(TFieldType dataType) {
  NoteMTStructChangeEh();
  if (dataType == ftInterface)
    FInterfaceDataType = fdtInterfaceEh;
  else if (dataType == ftIDispatch)
    FInterfaceDataType = fdtIDispatchEh;
  else
    TMTDataFieldEh::AssignDataType(dataType);
}

void TMTInterfaceDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTInterfaceDataFieldEh*>(source))
    FInterfaceDataType = src->FInterfaceDataType;
}

TMTVariantDataFieldEh::TMTVariantDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

TFieldType TMTVariantDataFieldEh::GetDataType() const {
  switch (FVariantDataType) {
    case fdtBytes: return ftBytes;
    case fdtVarBytes: return ftVarBytes;
    default: return ftVariant;
  }
}

void TMTVariantDataFieldEh::AssignDataType(TFieldType dataType) {
  NoteMTStructChangeEh();
  switch (dataType) {
    case ftVariant: FVariantDataType = fdtVariant; break;
    case ftBytes: FVariantDataType = fdtBytes; break;
    case ftVarBytes: FVariantDataType = fdtVarBytes; break;
    default: TMTDataFieldEh::AssignDataType(dataType);
  }
}

void TMTVariantDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTVariantDataFieldEh*>(source))
    FVariantDataType = src->FVariantDataType;
}

// The object-reference descriptor is the one that marks FHoldsObjects.
TMTRefObjectFieldEh::TMTRefObjectFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) { FHoldsObjects = true; }

void TMTRefObjectFieldEh::AssignDataType(TFieldType dataType) {
  if (dataType != ftUnknown)
    TMTDataFieldEh::AssignDataType(dataType);
}

TMTSQLTimeStampDataFieldEh::TMTSQLTimeStampDataFieldEh(TComponent* aOwner) : TMTDataFieldEh(aOwner) {}

void TMTSQLTimeStampDataFieldEh::AssignDataType(TFieldType dataType) {
  if (dataType != ftTimeStamp)
    TMTDataFieldEh::AssignDataType(dataType);
}

void TMTSQLTimeStampDataFieldEh::AssignProps(TField* field) {
  TMTDataFieldEh::AssignProps(field);
  if (auto* f = dynamic_cast<TDateTimeField*>(field))
    FDisplayFormat = f->GetDisplayFormat();
}

void TMTSQLTimeStampDataFieldEh::Assign(TPersistent* source) {
  TMTDataFieldEh::Assign(source);
  if (auto* src = dynamic_cast<TMTSQLTimeStampDataFieldEh*>(source))
    FDisplayFormat = src->FDisplayFormat;
}

// ---------------------------------------------------------------------------------------------
// TMTDataStructEh

TMTDataStructEh::TMTDataStructEh(TMemTableDataEh* aOwner) : TComponent(aOwner), FMemTableData(aOwner) {
  // Making a structure counts as a structure change, as does destroying one.
  NoteMTStructChangeEh();
}

TMTDataStructEh::~TMTDataStructEh() {
  // Descriptors are owned (as components) by the structure; detach them first so that their own
  // destructors do not touch the list while it is being torn down.
  for (TMTDataFieldEh* f : FList)
    f->FDataStruct = nullptr;
  FList.clear();
  NoteMTStructChangeEh();
}

// The id comes from the structure's counter, so ids in one structure rise and are not given twice;
// PairedField matches descriptors by these ids. It is set after InsertField, so StructChanged runs
// before the id exists.
TMTDataFieldEh* TMTDataStructEh::CreateField(TMTDataFieldClassEh fieldClass) {
  TMTDataFieldEh* f = fieldClass(this);
  InsertField(f);
  f->FFieldId = FFieldIdCounter++;
  return f;
}

// Appending notes a change, and the table's StructChanged rebuilds its list of auto-increment
// columns.
void TMTDataStructEh::InsertField(TMTDataFieldEh* field) {
  FList.push_back(field);
  field->FDataStruct = this;
  NoteMTStructChangeEh();
  if (FMemTableData)
    FMemTableData->StructChanged();
}

// A descriptor of another structure is ignored.
void TMTDataStructEh::RemoveField(TMTDataFieldEh* field) {
  if (field->FDataStruct != this)
    return;
  FList.erase(std::remove(FList.begin(), FList.end(), field), FList.end());
  field->FDataStruct = nullptr;
  NoteMTStructChangeEh();
  field->FPairedIn = nullptr;  // a pairing holds only inside the new structure
  if (FMemTableData)
    FMemTableData->StructChanged();
}

void TMTDataStructEh::CheckFieldName(const String& fieldName) {
  if (fieldName.isEmpty())
    // Intended: the library raises the constant's name itself, not a field-name text.
    DatabaseError(String::fromUtf8(MemTableEhConsts::SFieldNameMissingLiteral), FMemTableData);
  // FindField compares case-insensitively, so "Name" and "NAME" clash.
  if (FindField(fieldName))
    DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {fieldName}, FMemTableData);
}

// The count is read before the scan, so a change made during the scan leaves the stamp older than
// the count. A field counts if its type is ftAutoInc or its flag is set.
bool TMTDataStructEh::FindAutoIncFields() const {
  const std::uint64_t changes = GMTStructChangesEh.load(std::memory_order_relaxed);
  FHasAutoInc = std::any_of(FList.begin(), FList.end(), [](const TMTDataFieldEh* f) {
    return f->GetDataType() == ftAutoInc || f->GetAutoIncrement();
  });
  FAutoIncCheckedAt = changes;
  return FHasAutoInc;
}

TMTDataFieldEh* TMTDataStructEh::FindField(const String& fieldName) const {
  for (TMTDataFieldEh* f : FList)
    if (AnsiCompareText(f->GetFieldName(), fieldName) == 0)
      return f;
  return nullptr;
}

TMTDataFieldEh* TMTDataStructEh::FieldByName(const String& fieldName) const {
  TMTDataFieldEh* f = FindField(fieldName);
  if (!f)
    DatabaseErrorFmt(DBConsts::SFieldNotFound, {fieldName}, this);
  return f;
}

// Names are compared with CompareText here, while FindField uses AnsiCompareText.
int TMTDataStructEh::FieldIndex(const String& fieldName) const {
  for (size_t i = 0; i < FList.size(); i++)
    if (CompareText(FList[i]->GetFieldName(), fieldName) == 0)
      return static_cast<int>(i);
  return -1;
}

// Parts are trimmed and empty ones dropped, so "A;;B ;" gives A and B.
static QStringList SplitFieldNames(const String& fieldNames) {
  QStringList result;
  for (const String& part : fieldNames.split(QLatin1Char(';'))) {
    const String name = part.trimmed();
    if (!name.isEmpty())
      result << name;
  }
  return result;
}

// With a semicolon, every name must exist (FieldByName raises otherwise). A single name that is
// missing gives an empty vector without raising.
std::vector<int> TMTDataStructEh::FieldsIndex(const String& fieldNames) const {
  std::vector<int> result;
  if (fieldNames.contains(QLatin1Char(';'))) {
    for (const String& name : SplitFieldNames(fieldNames))
      result.push_back(FieldByName(name)->GetIndex());
    return result;
  }
  const int i = FieldIndex(fieldNames);
  if (i != -1)
    result.push_back(i);
  return result;
}

void TMTDataStructEh::GetFieldList(std::vector<TMTDataFieldEh*>* list, const String& fieldNames) const {
  // Every name is looked up, so a missing one raises even when list is null.
  for (const String& name : SplitFieldNames(fieldNames)) {
    TMTDataFieldEh* f = FieldByName(name);
    if (list)
      list->push_back(f);
  }
}

// The list is swapped out first, so each descriptor's destructor sees a null FDataStruct and a
// list that is already empty. The table then rebuilds its auto-increment list once.
void TMTDataStructEh::Clear() {
  std::vector<TMTDataFieldEh*> old;
  old.swap(FList);
  NoteMTStructChangeEh();
  for (TMTDataFieldEh* f : old) {
    f->FDataStruct = nullptr;
    delete f;
  }
  if (FMemTableData)
    FMemTableData->StructChanged();
}

void TMTDataStructEh::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TMTDataFieldEh* f : FList)
    proc(f);
}

void TMTDataStructEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TMTDataStructEh*>(source);
  if (!src) {
    TComponent::Assign(source);
    return;
  }
  // A structure is replaced only while the table holds no records.
  if (FMemTableData && FMemTableData->GetRecordsList()->GetCount() > 0)
    throw Exception(MemTableEhConsts::SStructOfNonEmptyRecords);
  Clear();
  for (TMTDataFieldEh* srcField : src->FList) {
    TMTDataFieldClassEh cls = DefaultDataFieldClassForType(srcField->GetDataType());
    // The descriptor class follows the source's class, not its data type.
    if (dynamic_cast<TMTRefObjectFieldEh*>(srcField))
      cls = &CreateDataFieldOf<TMTRefObjectFieldEh>;
    else if (dynamic_cast<TMTBlobDataFieldEh*>(srcField))
      cls = &CreateDataFieldOf<TMTBlobDataFieldEh>;
    if (!cls)
      cls = &CreateDataFieldOf<TMTDataFieldEh>;
    TMTDataFieldEh* f = CreateField(cls);
    f->Assign(srcField);
    // The component name is copied after Assign, which copies only the field name.
    f->SetName(srcField->GetName());
  }
}

// Gives a descriptor built from a definition or a field its data type, name and component name.
static TMTDataFieldEh* NewDescriptor(TMTDataStructEh* dataStruct, TFieldType dataType, const String& fieldName) {
  // The order is: create, set the type, set the field name (which checks for duplicates), then
  // give a component name unique in the structure.
  TMTDataFieldClassEh cls = DefaultDataFieldClassForType(dataType);
  if (!cls)
    return nullptr;
  TMTDataFieldEh* f = dataStruct->CreateField(cls);
  f->AssignDataType(dataType);
  f->SetFieldName(fieldName);
  f->SetName(f->CreateUniqueName(fieldName));
  return f;
}

void TMTDataStructEh::BuildStructFromFieldDefs(TFieldDefs* fieldDefs) {
  // The indexes, records and structure are cleared before the new descriptors are added.
  FMemTableData->DestroyTable();
  for (int i = 0; i < fieldDefs->GetCount(); i++) {
    TFieldDef* def = fieldDefs->Items(i);
    TMTDataFieldEh* f = NewDescriptor(this, def->GetDataType(), def->GetName());
    if (!f)
      continue;
    f->SetRequired(def->GetRequired());
    if (auto* num = dynamic_cast<TMTNumericDataFieldEh*>(f))
      num->SetPrecision(def->GetPrecision());
    if (f->CanDinaSize())
      f->SetSize(def->GetSize());
  }
}

void TMTDataStructEh::BuildStructFromFields(TFields* fields) {
  FMemTableData->DestroyTable();
  for (int i = 0; i < fields->GetCount(); i++) {
    TField* field = fields->Fields(i);
    // Only data and internal-calculated fields get descriptors.
    if (field->GetFieldKind() != fkData && field->GetFieldKind() != fkInternalCalc)
      continue;
    TMTDataFieldEh* f = NewDescriptor(this, field->GetDataType(), field->GetFieldName());
    if (f)
      f->AssignProps(field);
  }
}

void TMTDataStructEh::BuildFieldDefsFromStruct(TFieldDefs* fieldDefs) {
  fieldDefs->BeginUpdate();
  // The guard runs EndUpdate even if a setter below throws.
  auto endUpdate = Finally([fieldDefs] { fieldDefs->EndUpdate(); });
  fieldDefs->Clear();
  for (TMTDataFieldEh* f : FList) {
    TFieldDef* def = fieldDefs->AddFieldDef();
    def->SetName(f->GetFieldName());
    def->SetDataType(f->GetDataType());
    def->SetSize(f->GetSize());
    def->SetRequired(f->GetRequired());
    // Precision is written only for BCD descriptors.
    if (auto* num = dynamic_cast<TMTNumericDataFieldEh*>(f); num && num->GetDataType() == ftBCD)
      def->SetPrecision(num->GetPrecision());
  }
}

// ---------------------------------------------------------------------------------------------
// TMemTableDataEh

TMemTableDataEh::TMemTableDataEh(TComponent* aOwner) : TComponent(aOwner) {
  // Both parts are named because ReadState finds them by class when a form is read. The
  // restructure copy has no table, so its InsertField and RemoveField never call StructChanged
  // here.
  FDataStruct = new TMTDataStructEh(this);
  FDataStruct->SetName(QStringLiteral("DataStruct"));
  FNewDataStruct = std::make_unique<TMTDataStructEh>(nullptr);
  FNewDataStruct->FMemTableData = nullptr;
  FRecordsList = new TRecordsListEh(this);
  FRecordsList->SetName(QStringLiteral("RecordsList"));
  FAutoIncrement = std::make_unique<TAutoIncrementEh>();
}

TMemTableDataEh::~TMemTableDataEh() {
  // Detach every observer first: each is told that its data object is gone.
  while (!FNotificators.empty()) {
    TRecordsListNotificatorEh* n = FNotificators.back();
    if (n->GetDataObject() == this)
      n->SetDataObject(nullptr);
    else if (n->GetMemTableData() == this)
      n->SetMemTableData(nullptr);
    else
      FNotificators.pop_back();
  }
  // Destroying runs while the records list and structure still exist; they are deleted after it.
  Destroying();
  delete FRecordsList;
  FRecordsList = nullptr;
  delete FDataStruct;
  FDataStruct = nullptr;
}

void TMemTableDataEh::SetAutoIncrement(TAutoIncrementEh* value) { FAutoIncrement->Assign(value); }

void TMemTableDataEh::AddNotificator(TRecordsListNotificatorEh* n) { FNotificators.push_back(n); }

void TMemTableDataEh::RemoveNotificator(TRecordsListNotificatorEh* n) {
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), n), FNotificators.end());
}

void TMemTableDataEh::Notify(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  // A lone observer (a table's own view) is told straight: nobody is left to tell after it
  // whatever it does to the list meanwhile.
  if (FNotificators.size() == 1) {
    FNotificators.front()->DataEvent(rec, index, action);
    return;
  }
  NotifyEach(rec, index, action);
}

void TMemTableDataEh::NotifyEach(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  // A snapshot: an observer may unregister while being told.
  const TObserverSnapshotEh<TRecordsListNotificatorEh*> list(FNotificators);
  for (TRecordsListNotificatorEh* n : list)
    n->DataEvent(rec, index, action);
}

void TMemTableDataEh::RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  // The list is copied so an observer can register or unregister while it is being told.
  const std::vector<TRecordsListNotificatorEh*> list = FNotificators;
  for (TRecordsListNotificatorEh* n : list)
    n->RecordMoved(rec, oldIndex, newIndex);
}

// The result is the sum of the counts every observer fetched.
int TMemTableDataEh::FetchRecords(int count) {
  int result = 0;
  const std::vector<TRecordsListNotificatorEh*> list = FNotificators;
  for (TRecordsListNotificatorEh* n : list)
    result += n->FetchRecords(count);
  return result;
}

void TMemTableDataEh::ApplyUpdates(TMemTableDataEh* aMemTableData) {
  const std::vector<TRecordsListNotificatorEh*> list = FNotificators;
  for (TRecordsListNotificatorEh* n : list)
    n->ApplyUpdates(aMemTableData);
}

// The list rebuilt here holds only columns typed ftAutoInc, not those with just the flag set. It
// stays empty when there is no structure.
void TMemTableDataEh::StructChanged() {
  FAutoIncList.clear();
  TMTDataStructEh* s = GetDataStruct();
  if (!s)
    return;
  for (int i = 0; i < s->GetCount(); i++)
    if (s->GetDataField(i)->GetDataType() == ftAutoInc)
      FAutoIncList.push_back(i);
}

void TMemTableDataEh::SetAutoIncValue(TMemoryRecordEh* rec) {
  if (GetDataStruct()->HasAutoIncFields())
    GiveAutoIncValues(rec);
}

// Promote runs once per record, and the value is shared by all its auto-increment fields. From
// current -1, a record with two such fields gets -1 in both, and the next record gets -2.
void TMemTableDataEh::GiveAutoIncValues(TMemoryRecordEh* rec) {
  TMTDataStructEh* s = GetDataStruct();
  bool promoted = false;
  int value = 0;
  for (int i = 0; i < s->GetCount(); i++) {
    TMTDataFieldEh* f = s->GetDataField(i);
    if (f->GetDataType() != ftAutoInc && !f->GetAutoIncrement())
      continue;
    if (!promoted) {
      value = FAutoIncrement->Promote();
      promoted = true;
    }
    rec->SetDataValue(i, dvvValueEh, Variant(value));
  }
}

void TMemTableDataEh::DestroyTable() {
  FRecordsList->IndexesItems()->Clear();
  FRecordsList->Clear();
  FDataStruct->Clear();
}

// A second call raises while a restructure is open. The copy's id counter is raised to that of the
// structure in force: with counters 3 and 7 it becomes 7, so the first added descriptor gets 7.
TMTDataStructEh* TMemTableDataEh::BeginRestruct() {
  if (FRestructMode)
    throw Exception(MemTableEhConsts::SAlreadyInRestructMode);
  // The new structure is a scratch copy: it must accept the copy even while records exist.
  FNewDataStruct->Clear();
  // Descriptors added to the copy take identities the structure in force has never given, so
  // that no added descriptor is paired with an existing one.
  FNewDataStruct->FFieldIdCounter = std::max(FNewDataStruct->FFieldIdCounter, GetDataStruct()->FFieldIdCounter);
  for (int i = 0; i < FDataStruct->GetCount(); i++) {
    TMTDataFieldEh* src = FDataStruct->GetDataField(i);
    TMTDataFieldClassEh cls = DefaultDataFieldClassForType(src->GetDataType());
    if (!cls)
      cls = &CreateDataFieldOf<TMTDataFieldEh>;
    // The descriptor is made with the factory and InsertField rather than CreateField, so the
    // copy's counter does not advance. The source's id is copied so the pairing can find it later.
    TMTDataFieldEh* f = cls(FNewDataStruct.get());
    FNewDataStruct->InsertField(f);
    // Assign's duplicate check looks only at the copy, and the copy has no table, so CheckInactive
    // passes.
    f->Assign(src);
    f->FFieldId = src->FFieldId;
  }
  FRestructMode = true;
  return FNewDataStruct.get();
}

void TMemTableDataEh::CancelRestruct() {
  FRestructMode = false;
  FNewDataStruct->Clear();
}

void TMemTableDataEh::CommitRestruct() {
  // The committed structure does not replace the one in force, nor does it touch the records:
  // each of its descriptors is only paired with the one of the same identity in force.
  FRestructMode = false;
  for (int i = 0; i < FNewDataStruct->GetCount(); i++)
    FNewDataStruct->GetDataField(i)->FPairedIn = GetDataStruct();
}

// Resolved by identity on each call, so that a descriptor since removed from the structure in
// force is never answered.
TMTDataFieldEh* TMTDataFieldEh::PairedField() const {
  // A descriptor is unpaired, or paired with its own structure, gives nullptr; otherwise the
  // search is a linear one by id.
  if (!FPairedIn || FPairedIn == FDataStruct)
    return nullptr;
  for (int i = 0; i < FPairedIn->GetCount(); i++)
    if (FPairedIn->GetDataField(i)->FFieldId == FFieldId)
      return FPairedIn->GetDataField(i);
  return nullptr;
}

// The current value is streamed only when it differs from the initial value; reading it sets the
// current value directly.
void TMemTableDataEh::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  filer->DefineProperty(
      QStringLiteral("AutoIncCurValue"), [this](TReader* r) { ReadAutoIncCurValue(r); },
      [this](TWriter* w) { WriteAutoIncCurValue(w); },
      FAutoIncrement->CurValue() != FAutoIncrement->GetInitValue());
}

void TMemTableDataEh::ReadAutoIncCurValue(TReader* reader) { FAutoIncrement->SetCurValue(reader->ReadInteger()); }

void TMemTableDataEh::WriteAutoIncCurValue(TWriter* writer) { writer->WriteInteger(FAutoIncrement->CurValue()); }

void TMemTableDataEh::GetChildren(const TGetChildProc& proc, TComponent*) {
  proc(FDataStruct);
  proc(FRecordsList);
}

void TMemTableDataEh::ReadState(TReader* reader) {
  // The table is emptied before its parts are read back into.
  DestroyTable();
  // Children named like the owned parts are read into them instead of being created.
  auto oldHook = reader->OnCreateComponent;
  reader->OnCreateComponent = [this, oldHook](TReader* r, const String& className, TComponent*& component) {
    if (::InheritsFrom(className, QStringLiteral("TMTDataStructEh"))) {
      component = FDataStruct;
      return;
    }
    if (::InheritsFrom(className, QStringLiteral("TRecordsListEh"))) {
      component = FRecordsList;
      return;
    }
    if (oldHook)
      oldHook(r, className, component);
  };
  // oldHook is captured by reference and lives until the function returns, so the original hook is
  // restored even if reading throws.
  auto restoreHook = Finally([reader, &oldHook] { reader->OnCreateComponent = oldHook; });
  TComponent::ReadState(reader);
}

// A shadow has no owner and keeps a pointer to its source table data.
TMemTableDataShadowEh::TMemTableDataShadowEh(TMemTableDataEh* source) : TMemTableDataEh(nullptr), FSource(source) {}
