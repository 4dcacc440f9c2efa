// MemTableDataEh, structure topic: field descriptors, the data structure, the auto-increment
// settings and the container that holds them (plus its form streaming).
#include "grid/MemTableDataEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "db/DBErrors.h"

#include <QStringList>

// ---------------------------------------------------------------------------------------------
// Type tables

TMTDataFieldClassEh DefaultDataFieldClassForType(TFieldType DataType) {
  // Chooses the descriptor factory for a dataset field type, and several types can share one class
  // (ftAutoInc and ftFMTBcd both get the numeric descriptor). ftUnknown gets the object-holding
  // descriptor. Any type not listed returns nullptr, and each caller either skips that type or
  // falls back to the plain TMTDataFieldEh factory.
  switch (DataType) {
    case ftUnknown:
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
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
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

// Gives the variant type a value of the field type is stored as. Blobs and memos travel as
// strings, and wide strings travel as OLE strings. Any type with no mapping yields varError.
TVarType VarTypeForFieldType(TFieldType DataType) {
  switch (DataType) {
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
    case ftWideString: return varOleStr;
    case ftLargeint: return varInt64;
    case ftVariant: return varVariant;
    case ftInterface: return varUnknown;
    case ftIDispatch: return varDispatch;
    // Byte fields are stored as a byte array, so the flags combine the array bit with the byte
    // element type.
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
  // With both set to -1, the first values Promote hands out are -1, -2, -3 and so on, until a step
  // or initial value is assigned.
  FStep = -1;
  FInitValue = -1;
  // The current value starts equal to the initial value. SetInitValue uses this equality to tell a
  // counter that has never moved from one that has.
  FCurValue = FInitValue;
}

// Copies the step and the initial value but never the current value. The current value follows the
// new start only if this counter has not yet moved.
void TAutoIncrementEh::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TAutoIncrementEh*>(Source);
  if (!Src) {
    TPersistent::Assign(Source);
    return;
  }
  FStep = Src->FStep;
  SetInitValue(Src->FInitValue);
}

// If the counter has not moved since the last start, it restarts at the new value. Example: init
// -1, cur -1, then SetInitValue(1) gives cur 1. After one Promote with step -1, cur is -2, and
// SetInitValue(1) leaves cur at -2.
void TAutoIncrementEh::SetInitValue(int Value) {
  if (FCurValue == FInitValue)
    FCurValue = Value;
  FInitValue = Value;
}

// Returns the current value, then advances by the step. Example: cur 10, step 5 returns 10 and
// leaves 15.
int TAutoIncrementEh::Promote() {
  const int Result = FCurValue;
  FCurValue += FStep;
  return Result;
}

// ---------------------------------------------------------------------------------------------
// TMTDataFieldEh

TMTDataFieldEh::TMTDataFieldEh(TComponent* AOwner) : TComponent(AOwner) {}

// Takes this descriptor out of its structure's list so that the list keeps no pointer to a freed
// object. The structure's Clear and destructor null FDataStruct first, so this step is skipped
// while they tear the list down.
TMTDataFieldEh::~TMTDataFieldEh() {
  if (FDataStruct) {
    auto& L = FDataStruct->FList;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
}

// Raises first if the owning table data is active. The duplicate check runs only when the name
// changes case-insensitively; otherwise renaming "id" to "ID" would find this very descriptor and
// be refused.
void TMTDataFieldEh::SetFieldName(const String& Value) {
  CheckInactive();
  if (FDataStruct && AnsiCompareText(Value, FFieldName) != 0)
    FDataStruct->CheckFieldName(Value);
  FFieldName = Value;
}

// Raises for descriptor classes whose size cannot change. This is why AssignProps, Assign and
// BuildStructFromFieldDefs test CanDinaSize before calling it.
void TMTDataFieldEh::SetSize(int Value) {
  if (!CanDinaSize())
    DatabaseError(QStringLiteral("Invalid field size"));
  FSize = Value;
}

TVarType TMTDataFieldEh::GetVarDataType() const { return VarTypeForFieldType(GetDataType()); }

// The base accepts no type at all. Each subclass handles its own types and passes any other here,
// so an unsuitable type raises.
void TMTDataFieldEh::AssignDataType(TFieldType) {
  throw Exception(QStringLiteral("Can not assign DataType from Field"));
}

void TMTDataFieldEh::AssignProps(TField* Field) {
  SetAlignment(Field->GetAlignment());
  SetDefaultExpression(Field->GetDefaultExpression());
  SetDisplayLabel(Field->GetDisplayLabel());
  SetDisplayWidth(Field->GetDisplayWidth());
  SetEditMask(Field->GetEditMask());
  SetRequired(Field->GetRequired());
  if (Field->GetAutoGenerateValue() == arAutoInc)
    SetAutoIncrement(true);
  if (CanDinaSize())
    SetSize(Field->GetSize());
  SetVisible(Field->GetVisible());
}

// Copies the common settings from another descriptor. The data type selector and class-specific
// settings are copied by each subclass after this call returns.
void TMTDataFieldEh::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TMTDataFieldEh*>(Source);
  if (!Src) {
    TComponent::Assign(Source);
    return;
  }
  // Goes through SetFieldName, so the name is checked against this descriptor's own structure and
  // raises on a duplicate there.
  SetFieldName(Src->GetFieldName());
  if (CanDinaSize())
    SetSize(Src->GetSize());
  SetAlignment(Src->GetAlignment());
  SetDefaultExpression(Src->GetDefaultExpression());
  SetDisplayLabel(Src->GetDisplayLabel());
  SetDisplayWidth(Src->GetDisplayWidth());
  SetEditMask(Src->GetEditMask());
  SetRequired(Src->GetRequired());
  SetVisible(Src->GetVisible());
}

// Position is found by a linear search of the structure's list. A detached descriptor, or one not
// in the list, gives -1.
int TMTDataFieldEh::GetIndex() const {
  if (!FDataStruct)
    return -1;
  const auto& L = FDataStruct->FList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

// Moves the descriptor only through RemoveField and InsertField. That keeps the list and the back
// pointer in step, and tells both table data objects that their structure changed.
void TMTDataFieldEh::SetDataStruct(TMTDataStructEh* Struct) {
  if (FDataStruct == Struct)
    return;
  if (FDataStruct)
    FDataStruct->RemoveField(this);
  if (Struct)
    Struct->InsertField(this);
}

// A detached descriptor, or one in a structure without table data (such as the restructure copy),
// skips the check, so it can be edited while the table is active.
void TMTDataFieldEh::CheckInactive() {
  if (FDataStruct && FDataStruct->MemTableData())
    FDataStruct->MemTableData()->CheckInactive();
}

TComponent* TMTDataFieldEh::GetParentComponent() const { return FDataStruct; }

// Ignored while loading, because ReadState attaches the descriptor to the reader's parent once its
// properties are read. Any other parent than a structure raises.
void TMTDataFieldEh::SetParentComponent(TComponent* Value) {
  if (InState(csLoading))
    return;
  auto* Struct = dynamic_cast<TMTDataStructEh*>(Value);
  if (!Struct)
    throw Exception(QStringLiteral("TMTDataFieldEh.SetParentComponent: parent must be a TMTDataStructEh"));
  SetDataStruct(Struct);
}

// Properties are read before attaching, so the field name is in place when the descriptor joins
// the list.
void TMTDataFieldEh::ReadState(TReader* Reader) {
  TComponent::ReadState(Reader);
  if (auto* Struct = dynamic_cast<TMTDataStructEh*>(Reader->GetParent()))
    SetDataStruct(Struct);
}

// Keeps only ASCII letters, digits and underscores. Example: "Unit Price($)" becomes "UnitPrice".
static String KeepIdentChars(const String& S) {
  String Result;
  for (QChar C : S) {
    const ushort U = C.unicode();
    if ((U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '_')
      Result += C;
  }
  return Result;
}

// Builds a component name from a field name. A stem that is empty or starts with a digit gets the
// class name, less its leading 'T', as a prefix. Example: "2nd" on TMTBooleanDataFieldEh gives
// "MTBooleanDataFieldEh2nd".
String TMTDataFieldEh::CreateUniqueName(const String& Base) const {
  String Stem = KeepIdentChars(Base);
  if (Stem.isEmpty() || Stem[0].isDigit()) {
    String ClassPart = ClassName();
    if (ClassPart.isEmpty())
      ClassPart = QStringLiteral("Field");
    if (ClassPart.startsWith(QLatin1Char('T')))
      ClassPart = ClassPart.mid(1);
    Stem = KeepIdentChars(ClassPart + Stem);
  }
  // Tries the stem, then stem2, stem3 and so on, comparing case-insensitively with the component
  // names (not the field names) of the other descriptors. Example: with "Price" and "Price2"
  // taken, the result is "Price3".
  for (int N = 1;; N++) {
    const String Candidate = N == 1 ? Stem : Stem + QString::number(N);
    // Without a structure there is nothing to clash with, so the bare stem is returned.
    if (!FDataStruct)
      return Candidate;
    bool Taken = false;
    for (TMTDataFieldEh* F : FDataStruct->FList)
      if (F != this && AnsiCompareText(F->GetName(), Candidate) == 0) {
        Taken = true;
        break;
      }
    if (!Taken)
      return Candidate;
  }
}

// ---- descriptor subclasses

TMTStringDataFieldEh::TMTStringDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

TFieldType TMTStringDataFieldEh::GetDataType() const {
  switch (FStringDataType) {
    case fdtFixedCharEh: return ftFixedChar;
    case fdtWideStringEh: return ftWideString;
    case fdtGuidEh: return ftGuid;
    default: return ftString;
  }
}

// Records which of the four string types this descriptor stands for. Any other type goes to the
// base, which raises.
void TMTStringDataFieldEh::AssignDataType(TFieldType DataType) {
  switch (DataType) {
    case ftString: FStringDataType = fdtStringEh; break;
    case ftFixedChar: FStringDataType = fdtFixedCharEh; break;
    case ftWideString: FStringDataType = fdtWideStringEh; break;
    case ftGuid: FStringDataType = fdtGuidEh; break;
    default: TMTDataFieldEh::AssignDataType(DataType);
  }
}

void TMTStringDataFieldEh::AssignProps(TField* Field) {
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TStringField*>(Field)) {
    FFixedChar = F->GetFixedChar();
    FTransliterate = F->GetTransliterate();
  }
}

void TMTStringDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTStringDataFieldEh*>(Source)) {
    FStringDataType = Src->FStringDataType;
    FFixedChar = Src->FFixedChar;
    FTransliterate = Src->FTransliterate;
  }
}

TMTNumericDataFieldEh::TMTNumericDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

// The order must match TNumericDataFieldTypesEh: GetDataType indexes this table by the selector,
// and AssignDataType stores the table position as the selector.
static const TFieldType NumericTypes[] = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency,
                                          ftBCD, ftAutoInc, ftLargeint, ftFMTBcd};

TFieldType TMTNumericDataFieldEh::GetDataType() const { return NumericTypes[FNumericDataType]; }

void TMTNumericDataFieldEh::AssignDataType(TFieldType DataType) {
  // 9 is the number of entries in NumericTypes; a type not among them goes to the base and raises.
  for (int I = 0; I < 9; I++)
    if (NumericTypes[I] == DataType) {
      FNumericDataType = static_cast<TNumericDataFieldTypesEh>(I);
      return;
    }
  TMTDataFieldEh::AssignDataType(DataType);
}

// Settings come from the most specific field class matched. Integer fields give a range, float
// fields give currency, range and precision, and BCD fields give currency and precision only.
void TMTNumericDataFieldEh::AssignProps(TField* Field) {
  TMTDataFieldEh::AssignProps(Field);
  auto* Num = dynamic_cast<TNumericField*>(Field);
  if (!Num)
    return;
  FDisplayFormat = Num->GetDisplayFormat();
  FEditFormat = Num->GetEditFormat();
  if (auto* F = dynamic_cast<TIntegerField*>(Field)) {
    FMaxValue = F->GetMaxValue();
    FMinValue = F->GetMinValue();
  } else if (auto* F = dynamic_cast<TFloatField*>(Field)) {
    FCurrency = F->GetCurrency();
    FMaxValue = F->GetMaxValue();
    FMinValue = F->GetMinValue();
    FPrecision = F->GetPrecision();
  } else if (auto* F = dynamic_cast<TBCDField*>(Field)) {
    FCurrency = F->GetCurrency();
    FPrecision = F->GetPrecision();
  }
}

void TMTNumericDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTNumericDataFieldEh*>(Source)) {
    FNumericDataType = Src->FNumericDataType;
    FDisplayFormat = Src->FDisplayFormat;
    FEditFormat = Src->FEditFormat;
    FCurrency = Src->FCurrency;
    FMaxValue = Src->FMaxValue;
    FMinValue = Src->FMinValue;
    FPrecision = Src->FPrecision;
  }
}

TMTDateTimeDataFieldEh::TMTDateTimeDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

TFieldType TMTDateTimeDataFieldEh::GetDataType() const {
  switch (FDateTimeDataType) {
    case fdtTimeEh: return ftTime;
    case fdtDateTimeEh: return ftDateTime;
    default: return ftDate;
  }
}

void TMTDateTimeDataFieldEh::AssignDataType(TFieldType DataType) {
  switch (DataType) {
    case ftDate: FDateTimeDataType = fdtDateEh; break;
    case ftTime: FDateTimeDataType = fdtTimeEh; break;
    case ftDateTime: FDateTimeDataType = fdtDateTimeEh; break;
    default: TMTDataFieldEh::AssignDataType(DataType);
  }
}

void TMTDateTimeDataFieldEh::AssignProps(TField* Field) {
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TDateTimeField*>(Field))
    FDisplayFormat = F->GetDisplayFormat();
}

void TMTDateTimeDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTDateTimeDataFieldEh*>(Source)) {
    FDateTimeDataType = Src->FDateTimeDataType;
    FDisplayFormat = Src->FDisplayFormat;
  }
}

TMTBlobDataFieldEh::TMTBlobDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

// Accepts any type whose enum value lies from ftBlob to ftOraClob. Others are ignored without
// raising, unlike the other descriptor classes.
void TMTBlobDataFieldEh::AssignDataType(TFieldType DataType) {
  if (DataType >= ftBlob && DataType <= ftOraClob)
    FBlobType = DataType;
}

void TMTBlobDataFieldEh::AssignProps(TField* Field) {
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TBlobField*>(Field)) {
    FBlobType = F->GetBlobType();
  }
}

// Besides the blob type, the graphic header and transliteration settings are copied, although
// AssignProps takes only the blob type from a dataset field.
void TMTBlobDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTBlobDataFieldEh*>(Source)) {
    FBlobType = Src->FBlobType;
    FGraphicHeader = Src->FGraphicHeader;
    FTransliterate = Src->FTransliterate;
  }
}

TMTBooleanDataFieldEh::TMTBooleanDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

// A boolean descriptor stands for one type only, so it needs no selector. It just refuses other
// types.
void TMTBooleanDataFieldEh::AssignDataType(TFieldType DataType) {
  if (DataType != ftBoolean)
    TMTDataFieldEh::AssignDataType(DataType);
}

void TMTBooleanDataFieldEh::AssignProps(TField* Field) {
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TBooleanField*>(Field))
    FDisplayValues = F->GetDisplayValues();
}

void TMTBooleanDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTBooleanDataFieldEh*>(Source))
    FDisplayValues = Src->FDisplayValues;
}

TMTInterfaceDataFieldEh::TMTInterfaceDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

TFieldType TMTInterfaceDataFieldEh::GetDataType() const {
  return FInterfaceDataType == fdtIDispatchEh ? ftIDispatch : ftInterface;
}

void TMTInterfaceDataFieldEh::AssignDataType(TFieldType DataType) {
  if (DataType == ftInterface)
    FInterfaceDataType = fdtInterfaceEh;
  else if (DataType == ftIDispatch)
    FInterfaceDataType = fdtIDispatchEh;
  else
    TMTDataFieldEh::AssignDataType(DataType);
}

void TMTInterfaceDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTInterfaceDataFieldEh*>(Source))
    FInterfaceDataType = Src->FInterfaceDataType;
}

TMTVariantDataFieldEh::TMTVariantDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

TFieldType TMTVariantDataFieldEh::GetDataType() const {
  switch (FVariantDataType) {
    case fdtBytes: return ftBytes;
    case fdtVarBytes: return ftVarBytes;
    default: return ftVariant;
  }
}

void TMTVariantDataFieldEh::AssignDataType(TFieldType DataType) {
  switch (DataType) {
    case ftVariant: FVariantDataType = fdtVariant; break;
    case ftBytes: FVariantDataType = fdtBytes; break;
    case ftVarBytes: FVariantDataType = fdtVarBytes; break;
    default: TMTDataFieldEh::AssignDataType(DataType);
  }
}

void TMTVariantDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTVariantDataFieldEh*>(Source))
    FVariantDataType = Src->FVariantDataType;
}

// This class marks its values as holding objects; it is the class chosen for ftUnknown.
TMTRefObjectFieldEh::TMTRefObjectFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) { FHoldsObjects = true; }

// Accepts only ftUnknown, the one type mapped to this class.
void TMTRefObjectFieldEh::AssignDataType(TFieldType DataType) {
  if (DataType != ftUnknown)
    TMTDataFieldEh::AssignDataType(DataType);
}

TMTSQLTimeStampDataFieldEh::TMTSQLTimeStampDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

// Accepts only ftTimeStamp; there is no selector because one type maps here.
void TMTSQLTimeStampDataFieldEh::AssignDataType(TFieldType DataType) {
  if (DataType != ftTimeStamp)
    TMTDataFieldEh::AssignDataType(DataType);
}

void TMTSQLTimeStampDataFieldEh::AssignProps(TField* Field) {
  TMTDataFieldEh::AssignProps(Field);
  // The display format comes from a date-time dataset field.
  if (auto* F = dynamic_cast<TDateTimeField*>(Field))
    FDisplayFormat = F->GetDisplayFormat();
}

void TMTSQLTimeStampDataFieldEh::Assign(TPersistent* Source) {
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTSQLTimeStampDataFieldEh*>(Source))
    FDisplayFormat = Src->FDisplayFormat;
}

// ---------------------------------------------------------------------------------------------
// TMTDataStructEh

TMTDataStructEh::TMTDataStructEh(TMemTableDataEh* AOwner) : TComponent(AOwner), FMemTableData(AOwner) {}

TMTDataStructEh::~TMTDataStructEh() {
  // Descriptors are owned (as components) by the structure; detach them first so that their own
  // destructors do not touch the list while it is being torn down.
  for (TMTDataFieldEh* F : FList)
    F->FDataStruct = nullptr;
  FList.clear();
}

// The factory makes the structure the descriptor's owner. Identities come from a counter that only
// grows, so an identity is never reused within one structure. It is set after InsertField, so
// StructChanged runs before the descriptor has its identity.
TMTDataFieldEh* TMTDataStructEh::CreateField(TMTDataFieldClassEh FieldClass) {
  TMTDataFieldEh* F = FieldClass(this);
  InsertField(F);
  F->FFieldId = FFieldIdCounter++;
  return F;
}

// Appends without checking for duplicates, then rebuilds the table data's auto-increment list, if
// there is table data.
void TMTDataStructEh::InsertField(TMTDataFieldEh* Field) {
  FList.push_back(Field);
  Field->FDataStruct = this;
  if (FMemTableData)
    FMemTableData->StructChanged();
}

// A descriptor belonging to another structure is left alone. Its pairing is dropped because a
// pairing means something only while the descriptor sits in the restructure copy.
void TMTDataStructEh::RemoveField(TMTDataFieldEh* Field) {
  if (Field->FDataStruct != this)
    return;
  FList.erase(std::remove(FList.begin(), FList.end(), Field), FList.end());
  Field->FDataStruct = nullptr;
  Field->FPairedIn = nullptr;  // a pairing holds only inside the new structure
  if (FMemTableData)
    FMemTableData->StructChanged();
}

// Raises for an empty name, or for one already used here in any letter case.
void TMTDataStructEh::CheckFieldName(const String& FieldName) {
  if (FieldName.isEmpty())
    DatabaseError(QStringLiteral("SFieldNameMissing"), FMemTableData);
  if (FindField(FieldName))
    DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(FieldName), FMemTableData);
}

// Case-insensitive; the first match in list order wins.
TMTDataFieldEh* TMTDataStructEh::FindField(const String& FieldName) const {
  for (TMTDataFieldEh* F : FList)
    if (AnsiCompareText(F->GetFieldName(), FieldName) == 0)
      return F;
  return nullptr;
}

// Raises with this structure as the component when the name is unknown.
TMTDataFieldEh* TMTDataStructEh::FieldByName(const String& FieldName) const {
  TMTDataFieldEh* F = FindField(FieldName);
  if (!F)
    DatabaseError(QStringLiteral("Field '%1' not found").arg(FieldName), this);
  return F;
}

// Unlike FieldByName, an unknown name gives -1 rather than raising.
int TMTDataStructEh::FieldIndex(const String& FieldName) const {
  for (size_t I = 0; I < FList.size(); I++)
    if (CompareText(FList[I]->GetFieldName(), FieldName) == 0)
      return static_cast<int>(I);
  return -1;
}

// Splits on ';', trims the parts and drops empty ones. Example: " Id; Name;;" gives ["Id",
// "Name"].
static QStringList SplitFieldNames(const String& FieldNames) {
  QStringList Result;
  for (const String& Part : FieldNames.split(QLatin1Char(';'))) {
    const String Name = Part.trimmed();
    if (!Name.isEmpty())
      Result << Name;
  }
  return Result;
}

// A list with ';' must name existing fields, because FieldByName raises otherwise. A single name
// that is unknown yields an empty vector instead. Example: "Id;Name" over [Id, Name, Price] gives
// [0, 1].
std::vector<int> TMTDataStructEh::FieldsIndex(const String& FieldNames) const {
  std::vector<int> Result;
  if (FieldNames.contains(QLatin1Char(';'))) {
    for (const String& Name : SplitFieldNames(FieldNames))
      Result.push_back(FieldByName(Name)->GetIndex());
    return Result;
  }
  const int I = FieldIndex(FieldNames);
  if (I != -1)
    Result.push_back(I);
  return Result;
}

// Each name is checked through FieldByName even when List is null, so a null List only validates
// the names.
void TMTDataStructEh::GetFieldList(std::vector<TMTDataFieldEh*>* List, const String& FieldNames) const {
  for (const String& Name : SplitFieldNames(FieldNames)) {
    TMTDataFieldEh* F = FieldByName(Name);
    if (List)
      List->push_back(F);
  }
}

// The list is emptied by the swap and each back pointer is nulled before deleting. This way no
// descriptor destructor edits the list being walked.
void TMTDataStructEh::Clear() {
  std::vector<TMTDataFieldEh*> Old;
  Old.swap(FList);
  for (TMTDataFieldEh* F : Old) {
    F->FDataStruct = nullptr;
    delete F;
  }
  if (FMemTableData)
    FMemTableData->StructChanged();
}

// Streaming visits the descriptors in list order, which is also the order they are read back.
void TMTDataStructEh::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TMTDataFieldEh* F : FList)
    Proc(F);
}

// Rebuilds this structure as a copy of another. Records of the old layout would no longer fit, so
// it refuses while any exist.
void TMTDataStructEh::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TMTDataStructEh*>(Source);
  if (!Src) {
    TComponent::Assign(Source);
    return;
  }
  if (FMemTableData && FMemTableData->GetRecordsList()->GetCount() > 0)
    throw Exception(QStringLiteral("Can not assign struct for not empty list of records"));
  Clear();
  for (TMTDataFieldEh* SrcField : Src->FList) {
    TMTDataFieldClassEh Cls = DefaultDataFieldClassForType(SrcField->GetDataType());
    // The descriptor class follows the source's class, not its data type.
    if (dynamic_cast<TMTRefObjectFieldEh*>(SrcField))
      Cls = &CreateDataFieldOf<TMTRefObjectFieldEh>;
    else if (dynamic_cast<TMTBlobDataFieldEh*>(SrcField))
      Cls = &CreateDataFieldOf<TMTBlobDataFieldEh>;
    // A type with no descriptor class still gets a plain descriptor, so the copy keeps one entry
    // per source entry.
    if (!Cls)
      Cls = &CreateDataFieldOf<TMTDataFieldEh>;
    TMTDataFieldEh* F = CreateField(Cls);
    // The settings are copied first and the component name second. Identities are fresh from this
    // structure's counter, not the source's.
    F->Assign(SrcField);
    F->SetName(SrcField->GetName());
  }
}

// Gives a descriptor built from a definition or a field its data type, name and component name.
static TMTDataFieldEh* NewDescriptor(TMTDataStructEh* Struct, TFieldType DataType, const String& FieldName) {
  // Types without a descriptor class give nullptr, and the callers skip them.
  TMTDataFieldClassEh Cls = DefaultDataFieldClassForType(DataType);
  if (!Cls)
    return nullptr;
  TMTDataFieldEh* F = Struct->CreateField(Cls);
  // The type is set before the name. SetFieldName raises on a duplicate name, so two definitions
  // with the same name stop the build.
  F->AssignDataType(DataType);
  F->SetFieldName(FieldName);
  F->SetName(F->CreateUniqueName(FieldName));
  return F;
}

void TMTDataStructEh::BuildStructFromFieldDefs(TFieldDefs* FieldDefs) {
  // Destroys indexes, records and descriptors first, because the old records would not match the
  // new layout.
  FMemTableData->DestroyTable();
  for (int I = 0; I < FieldDefs->Count(); I++) {
    TFieldDef* Def = FieldDefs->Items(I);
    TMTDataFieldEh* F = NewDescriptor(this, Def->GetDataType(), Def->GetName());
    if (!F)
      continue;
    F->SetRequired(Def->GetRequired());
    // Precision is taken only for numeric descriptors; sizes only where the class allows them.
    if (auto* Num = dynamic_cast<TMTNumericDataFieldEh*>(F))
      Num->SetPrecision(Def->GetPrecision());
    if (F->CanDinaSize())
      F->SetSize(Def->GetSize());
  }
}

void TMTDataStructEh::BuildStructFromFields(TFields* Fields) {
  FMemTableData->DestroyTable();
  for (int I = 0; I < Fields->Count(); I++) {
    TField* Field = Fields->Fields(I);
    // Only data and internal-calc fields become descriptors; other field kinds are skipped.
    if (Field->GetFieldKind() != fkData && Field->GetFieldKind() != fkInternalCalc)
      continue;
    TMTDataFieldEh* F = NewDescriptor(this, Field->GetDataType(), Field->GetFieldName());
    if (F)
      F->AssignProps(Field);
  }
}

void TMTDataStructEh::BuildFieldDefsFromStruct(TFieldDefs* FieldDefs) {
  // The try block makes sure EndUpdate runs even if adding a definition throws, so the definitions
  // never stay in update mode.
  FieldDefs->BeginUpdate();
  try {
    FieldDefs->Clear();
    for (TMTDataFieldEh* F : FList) {
      TFieldDef* Def = FieldDefs->AddFieldDef();
      Def->SetName(F->GetFieldName());
      Def->SetDataType(F->GetDataType());
      Def->SetSize(F->GetSize());
      Def->SetRequired(F->GetRequired());
      // Precision is written only for BCD; other numeric types keep the definition's default.
      if (auto* Num = dynamic_cast<TMTNumericDataFieldEh*>(F); Num && Num->GetDataType() == ftBCD)
        Def->SetPrecision(Num->GetPrecision());
    }
  } catch (...) {
    FieldDefs->EndUpdate();
    throw;
  }
  FieldDefs->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TMemTableDataEh

TMemTableDataEh::TMemTableDataEh(TComponent* AOwner) : TComponent(AOwner) {
  // The structure in force is owned by this object and streamed as the child "DataStruct".
  FDataStruct = new TMTDataStructEh(this);
  FDataStruct->SetName(QStringLiteral("DataStruct"));
  FNewDataStruct = new TMTDataStructEh(nullptr);
  // The restructure copy has no owner and no table data. Its inserts and clears therefore never
  // rebuild this object's auto-increment list, and its descriptors skip the inactive check.
  FNewDataStruct->FMemTableData = nullptr;
  FRecordsList = new TRecordsListEh(this);
  FRecordsList->SetName(QStringLiteral("RecordsList"));
  FAutoIncrement = new TAutoIncrementEh();
}

// The loop runs until the list is empty. A notificator tied to neither role is popped here, while
// the others are only told that this object is gone, so the list shrinks for them only through
// what those setters do.
TMemTableDataEh::~TMemTableDataEh() {
  // Detach every observer first: each is told that its data object is gone.
  while (!FNotificators.empty()) {
    TRecordsListNotificatorEh* N = FNotificators.back();
    if (N->GetDataObject() == this)
      N->SetDataObject(nullptr);
    else if (N->GetMemTableData() == this)
      N->SetMemTableData(nullptr);
    else
      FNotificators.pop_back();
  }
  Destroying();
  // Records go before the structure they are laid out by.
  delete FRecordsList;
  FRecordsList = nullptr;
  delete FDataStruct;
  FDataStruct = nullptr;
  delete FNewDataStruct;
  delete FAutoIncrement;
}

// Copies the settings into the owned counter; the pointer itself never changes.
void TMemTableDataEh::SetAutoIncrement(TAutoIncrementEh* Value) { FAutoIncrement->Assign(Value); }

void TMemTableDataEh::AddNotificator(TRecordsListNotificatorEh* N) { FNotificators.push_back(N); }

void TMemTableDataEh::RemoveNotificator(TRecordsListNotificatorEh* N) {
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), N), FNotificators.end());
}

void TMemTableDataEh::Notify(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  // A snapshot: an observer may unregister while being told.
  const TObserverSnapshotEh<TRecordsListNotificatorEh> List(FNotificators);
  for (TRecordsListNotificatorEh* N : List)
    N->DataEvent(Rec, Index, Action);
}

void TMemTableDataEh::RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
  // Works on a copy for the same reason as Notify.
  const std::vector<TRecordsListNotificatorEh*> List = FNotificators;
  for (TRecordsListNotificatorEh* N : List)
    N->RecordMoved(Rec, OldIndex, NewIndex);
}

// Returns the total number of records fetched by all observers.
int TMemTableDataEh::FetchRecords(int Count) {
  int Result = 0;
  const std::vector<TRecordsListNotificatorEh*> List = FNotificators;
  for (TRecordsListNotificatorEh* N : List)
    Result += N->FetchRecords(Count);
  return Result;
}

void TMemTableDataEh::ApplyUpdates(TMemTableDataEh* AMemTableData) {
  const std::vector<TRecordsListNotificatorEh*> List = FNotificators;
  for (TRecordsListNotificatorEh* N : List)
    N->ApplyUpdates(AMemTableData);
}

// Lists the positions of descriptors whose data type is ftAutoInc. A descriptor with only the
// auto-increment flag is not listed here.
void TMemTableDataEh::StructChanged() {
  FAutoIncList.clear();
  TMTDataStructEh* S = GetDataStruct();
  if (!S)
    return;
  for (int I = 0; I < S->GetCount(); I++)
    if (S->GetDataField(I)->GetDataType() == ftAutoInc)
      FAutoIncList.push_back(I);
}

// Promotes the counter at most once per record and gives the same value to every auto-increment
// field. Example: two such fields, cur 5, step 1: both get 5 and cur becomes 6. A layout with none
// leaves the counter unchanged.
void TMemTableDataEh::SetAutoIncValue(TMemoryRecordEh* Rec) {
  TMTDataStructEh* S = GetDataStruct();
  bool Promoted = false;
  int Value = 0;
  for (int I = 0; I < S->GetCount(); I++) {
    TMTDataFieldEh* F = S->GetDataField(I);
    // Both the ftAutoInc type and the auto-increment flag make a field take a value.
    if (F->GetDataType() != ftAutoInc && !F->GetAutoIncrement())
      continue;
    if (!Promoted) {
      Value = FAutoIncrement->Promote();
      Promoted = true;
    }
    Rec->SetDataValue(I, dvvValueEh, Variant(Value));
  }
}

void TMemTableDataEh::DestroyTable() {
  // Indexes are cleared before the records they refer to, and the records before the structure
  // that lays them out.
  FRecordsList->IndexesItems()->Clear();
  FRecordsList->Clear();
  FDataStruct->Clear();
}

// Makes a fresh copy of the structure in force and returns it. Calling it twice without a commit
// or cancel raises.
TMTDataStructEh* TMemTableDataEh::BeginRestruct() {
  if (FRestructMode)
    throw Exception(QStringLiteral("MemTableData already in RestructMode."));
  // The new structure is a scratch copy: it must accept the copy even while records exist.
  FNewDataStruct->Clear();
  // Descriptors added to the copy take identities the structure in force has never given, so
  // that no added descriptor is paired with an existing one.
  FNewDataStruct->FFieldIdCounter = std::max(FNewDataStruct->FFieldIdCounter, GetDataStruct()->FFieldIdCounter);
  for (int I = 0; I < FDataStruct->GetCount(); I++) {
    TMTDataFieldEh* Src = FDataStruct->GetDataField(I);
    // Here the class follows the data type only; the class-based choice of TMTDataStructEh::Assign
    // is not applied.
    TMTDataFieldClassEh Cls = DefaultDataFieldClassForType(Src->GetDataType());
    if (!Cls)
      Cls = &CreateDataFieldOf<TMTDataFieldEh>;
    // The copy is built directly rather than through CreateField, so it does not advance the
    // counter. The source identity is copied last, so each copy can be paired with its original.
    TMTDataFieldEh* F = Cls(FNewDataStruct);
    FNewDataStruct->InsertField(F);
    F->Assign(Src);
    F->FFieldId = Src->FFieldId;
  }
  FRestructMode = true;
  return FNewDataStruct;
}

// Leaves restructure mode and drops the copy. The structure in force is never touched.
void TMemTableDataEh::CancelRestruct() {
  FRestructMode = false;
  FNewDataStruct->Clear();
}

void TMemTableDataEh::CommitRestruct() {
  // The committed structure does not replace the one in force, nor does it touch the records:
  // each of its descriptors is only paired with the one of the same identity in force.
  FRestructMode = false;
  for (int I = 0; I < FNewDataStruct->GetCount(); I++)
    FNewDataStruct->GetDataField(I)->FPairedIn = GetDataStruct();
}

// Resolved by identity on each call, so that a descriptor since removed from the structure in
// force is never answered.
TMTDataFieldEh* TMTDataFieldEh::PairedField() const {
  // An unpaired descriptor gets null, and so does one whose pairing points at its own structure.
  if (!FPairedIn || FPairedIn == FDataStruct)
    return nullptr;
  for (int I = 0; I < FPairedIn->GetCount(); I++)
    if (FPairedIn->GetDataField(I)->FFieldId == FFieldId)
      return FPairedIn->GetDataField(I);
  return nullptr;
}

void TMemTableDataEh::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // AutoIncCurValue is written only once the counter has moved from its initial value. Otherwise
  // loading restores the initial value, and the current value follows it.
  Filer->DefineProperty(
      QStringLiteral("AutoIncCurValue"), [this](TReader* R) { ReadAutoIncCurValue(R); },
      [this](TWriter* W) { WriteAutoIncCurValue(W); },
      FAutoIncrement->CurValue() != FAutoIncrement->GetInitValue());
}

void TMemTableDataEh::ReadAutoIncCurValue(TReader* Reader) { FAutoIncrement->SetCurValue(Reader->ReadInteger()); }

void TMemTableDataEh::WriteAutoIncCurValue(TWriter* Writer) { Writer->WriteInteger(FAutoIncrement->CurValue()); }

void TMemTableDataEh::GetChildren(const TGetChildProc& Proc, TComponent*) {
  Proc(FDataStruct);
  Proc(FRecordsList);
}

void TMemTableDataEh::ReadState(TReader* Reader) {
  // The table is emptied first so that streamed records and descriptors replace the old ones
  // rather than being added to them.
  DestroyTable();
  // Children named like the owned parts are read into them instead of being created.
  auto OldHook = Reader->OnCreateComponent;
  Reader->OnCreateComponent = [this, OldHook](TReader* R, const String& ClassName, TComponent*& Component) {
    // The class check also accepts descendants of the owned part classes, so a stream of a
    // subclass still reads into the existing objects.
    if (::InheritsFrom(ClassName, QStringLiteral("TMTDataStructEh"))) {
      Component = FDataStruct;
      return;
    }
    if (::InheritsFrom(ClassName, QStringLiteral("TRecordsListEh"))) {
      Component = FRecordsList;
      return;
    }
    if (OldHook)
      OldHook(R, ClassName, Component);
  };
  try {
    TComponent::ReadState(Reader);
  } catch (...) {
    // The reader's previous hook is put back on both paths, so a failed read leaves the reader as
    // it was.
    Reader->OnCreateComponent = OldHook;
    throw;
  }
  Reader->OnCreateComponent = OldHook;
}

// A shadow has no owner and keeps a pointer to its source table data.
TMemTableDataShadowEh::TMemTableDataShadowEh(TMemTableDataEh* Source) : TMemTableDataEh(nullptr), FSource(Source) {}
