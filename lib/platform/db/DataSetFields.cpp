// TDataSet: its fields, field definitions, calculated fields and the default field-data path
// (native <-> field format conversion of dates and times).
#include <cmath>
#include <cstring>
#include <vector>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "classes/Strings.h"
#include "system/DateTime.h"

// ---- field list ----

int TDataSet::FieldCount() const { return FFields->Count(); }

TFieldList* TDataSet::FieldList() {
  FFieldList->FList = FFields->FList;
  return FFieldList;
}

TFieldDefList* TDataSet::FieldDefList() { return FFieldDefList; }

TField* TDataSet::FindField(const String& FieldName) const { return FFields->FindField(FieldName); }

TField* TDataSet::FieldByName(const String& FieldName) const {
  TField* field = FindField(FieldName);
  if (!field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {FieldName}, this);
  return field;
}

TField* TDataSet::FieldByNumber(int FieldNo) const { return FFields->FieldByNumber(FieldNo); }

void TDataSet::GetFieldList(QList<TField*>& List, const String& FieldNames) const {
  const QStringList names = FieldNames.split(QLatin1Char(';'));
  for (const String& raw : names) {
    String name = raw.trimmed();
    if (name.isEmpty()) continue;
    List.append(FieldByName(name));
  }
}

void TDataSet::GetFieldNames(TStrings* List) {
  if (!List) return;
  List->Clear();
  if (FFields->Count() > 0) {
    for (TField* field : *FFields) List->Add(field->FieldName());
    return;
  }
  // Without fields the definitions tell the names (brought up to date first).
  FFieldDefs->Update();
  for (int i = 0; i < FieldDefList()->Count(); ++i) List->Add(FieldDefList()->Strings(i));
}

void TDataSet::AddField(TField* Field) {
  FFields->Add(Field);
  DataEvent(deFieldListChange, 0);
}

void TDataSet::RemoveField(TField* Field) {
  FFields->Remove(Field);
  if (!InState(csDestroying)) DataEvent(deFieldListChange, 0);
}

void TDataSet::DestroyFields() {
  // Deleting a field removes it from the list through its destructor.
  while (FFields->Count() > 0) {
    TField* field = FFields->FList.last();
    delete field;
  }
}

TFieldClass TDataSet::GetFieldClass(TFieldType FieldType) const { return DefaultFieldClass(FieldType); }

TField* TDataSet::CreateFieldOfType(TFieldType DataType, const String& FieldName, int Size, TComponent* AOwner) {
  TFieldClass fieldClass = GetFieldClass(DataType);
  if (!fieldClass) DatabaseErrorFmt(DBConsts::SUnknownFieldType, {FieldName}, this);
  TField* field = fieldClass(AOwner);
  try {
    field->SetFieldName(FieldName);
    if (Size > 0) field->SetSize(Size);
    field->SetDataSet(this);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

void TDataSet::CreateFields() {
  TFieldDefList* defs = FieldDefList();
  for (int i = 0; i < defs->Count(); ++i) {
    TFieldDef* def = defs->FieldDefs(i);
    if (def->DataType() == ftUnknown || IsObjectFieldType(def->DataType())) continue;
    if (def->GetAttributes().Contains(faHiddenCol) && !FFieldDefs->GetHiddenFields()) continue;
    def->CreateField(this, defs->Strings(i));
  }
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  try {
    OpenCursor(true);
  } catch (...) {
    CloseCursor();
    throw;
  }
  CloseCursor();
}

void TDataSet::InitFieldDefsFromFields() {
  if (FFieldDefs->Count() > 0) return;
  FFieldDefs->BeginUpdate();
  try {
    for (TField* field : *FFields) {
      if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) continue;
      TFieldDef* def = FFieldDefs->Add(field->FieldName(), field->DataType(), field->GetSize(), field->GetRequired());
      if (field->FieldKind() == fkInternalCalc) def->SetInternalCalcField(true);
      if (auto* f = dynamic_cast<TFloatField*>(field)) def->SetPrecision(f->GetPrecision());
      if (auto* b = dynamic_cast<TBCDField*>(field)) def->SetPrecision(b->GetPrecision());
      if (field->GetReadOnly()) def->SetAttributes(def->GetAttributes() + faReadonly);
    }
  } catch (...) {
    FFieldDefs->EndUpdate();
    throw;
  }
  FFieldDefs->EndUpdate();
}

namespace {

// Field and definition types that share a native format.
int TypeFamily(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
      return 1;
    case ftInteger: case ftAutoInc:
      return 2;
    case ftFloat: case ftCurrency:
      return 3;
    case ftBCD: case ftFMTBcd:
      return 4;
    case ftBlob: case ftMemo: case ftWideMemo: case ftFmtMemo: case ftGraphic: case ftTypedBinary:
    case ftOraBlob: case ftOraClob: case ftParadoxOle: case ftDBaseOle:
      return 5;
    default:
      return 100 + int(type);
  }
}

}  // namespace

void TDataSet::BindFields(bool Binding) {
  FCalcFieldsCount = 0;
  FInternalCalcFields = false;
  for (TField* field : *FFields) {
    field->FOffset = -1;
    if (!Binding) {
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) field->FFieldNo = 0;
      continue;
    }
    switch (field->FieldKind()) {
      case fkCalculated:
      case fkLookup:
        field->FFieldNo = -1;
        field->FOffset = FCalcFieldsCount++;
        break;
      case fkAggregate:
        field->FFieldNo = -1;
        break;
      case fkData:
      case fkInternalCalc: {
        TFieldDef* def = FieldDefList()->Find(field->FullName());
        if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {field->DisplayName()}, this);
        if (TypeFamily(def->DataType()) != TypeFamily(field->DataType()))
          DatabaseErrorFmt(DBConsts::SFieldTypeMismatch,
                           {field->DisplayName(), FieldTypeName(field->DataType()), FieldTypeName(def->DataType())}, this);
        if (TypeFamily(field->DataType()) == 1 && field->GetSize() != def->Size() && def->Size() > 0)
          DatabaseErrorFmt(DBConsts::SFieldSizeMismatch, {field->DisplayName(), field->GetSize(), def->Size()}, this);
        field->FFieldNo = def->FieldNo();
        if (field->FieldKind() == fkInternalCalc || def->GetInternalCalcField()) FInternalCalcFields = true;
        break;
      }
    }
  }
}

void TDataSet::UpdateFieldCounts() {
  FCalcFieldsCount = 0;
  for (TField* field : *FFields)
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) ++FCalcFieldsCount;
}

// ---- calculated fields ----

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  if (FCalcFieldsCount == 0 && !FInternalCalcFields) return;
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer savedCalc = FCalcBuffer;
  try {
    CalculateFields(Buffer);
  } catch (...) {
    FCalcBuffer = savedCalc;
    RestoreState(saved);
    throw;
  }
  FCalcBuffer = savedCalc;
  RestoreState(saved);
}

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  FCalcBuffer = Buffer;
  if (FState != dsInternalCalc) {
    ClearCalcFields(Buffer);
    for (TField* field : *FFields)
      if (field->FieldKind() == fkLookup) field->CalcLookupValue();
  }
  DoOnCalcFields();
}

void TDataSet::DoOnCalcFields() {
  if (OnCalcFields) OnCalcFields(this);
}

// ---- field values by name ----

Variant TDataSet::GetFieldValue(const String& FieldName) {
  if (!FieldName.contains(QLatin1Char(';'))) return FieldByName(FieldName)->GetValue();
  QList<TField*> fields;
  GetFieldList(fields, FieldName);
  Variant result = VarArrayCreate({0, int(fields.size()) - 1}, varVariant);
  for (int i = 0; i < fields.size(); ++i) result.PutElement(i, fields[i]->GetValue());
  return result;
}

void TDataSet::SetFieldValue(const String& FieldName, const Variant& Value) {
  if (!VarIsArray(Value)) {
    FieldByName(FieldName)->SetValue(Value);
    return;
  }
  QList<TField*> fields;
  GetFieldList(fields, FieldName);
  int low = Value.LowBound();
  for (int i = 0; i < fields.size(); ++i) fields[i]->SetValue(Value.GetElement(low + i));
}

Variant TDataSet::GetStateFieldValue(TDataSetState State, TField* Field) {
  if (Field->FieldKind() != fkData && Field->FieldKind() != fkInternalCalc) return Null();
  TDataSetState saved = FState;
  FState = State;
  Variant result;
  try {
    result = Field->GetValue();
  } catch (...) {
    FState = saved;
    throw;
  }
  FState = saved;
  return result;
}

void TDataSet::SetStateFieldValue(TDataSetState State, TField* Field, const Variant& Value) {
  TDataSetState saved = SetTempState(State);
  try {
    Field->SetValue(Value);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

// ---- field data ----

bool TDataSet::GetFieldData(TField* Field, void* Buffer) {
  (void)Field;
  (void)Buffer;
  return false;
}

bool TDataSet::GetFieldData(int FieldNo, void* Buffer) {
  TField* field = FieldByNumber(FieldNo);
  return field ? GetFieldData(field, Buffer) : false;
}

namespace {

bool NeedsConversion(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

}  // namespace

bool TDataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  if (NativeFormat || !NeedsConversion(Field->DataType())) return GetFieldData(Field, Buffer);
  TDateTimeRec native{};
  bool result = GetFieldData(Field, &native);
  if (result && Buffer) DataConvert(Field, &native, Buffer, false);
  return result;
}

void TDataSet::SetFieldData(TField* Field, const void* Buffer) {
  (void)Field;
  (void)Buffer;
  DatabaseError(String::fromUtf8(DBConsts::SNotEditing), this);
}

void TDataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  if (NativeFormat || !NeedsConversion(Field->DataType()) || !Buffer) {
    SetFieldData(Field, Buffer);
    return;
  }
  TDateTimeRec native{};
  DataConvert(Field, Buffer, &native, true);
  SetFieldData(Field, &native);
}

void TDataSet::DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) {
  switch (Field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (ToNative) {
        double value;
        std::memcpy(&value, Source, sizeof value);
        TDateTimeRec rec{};
        double day = std::trunc(value);
        std::int32_t ms = std::int32_t(std::llround(std::fabs(value - day) * MSecsPerDay));
        if (Field->DataType() == ftDate) rec.Date = std::int32_t(day) + DateDelta;
        else if (Field->DataType() == ftTime) rec.Time = ms;
        else rec.DateTime = (day + DateDelta) * MSecsPerDay + ms;
        std::memcpy(Dest, &rec, Field->DataType() == ftDateTime ? sizeof(double) : sizeof(std::int32_t));
      } else {
        TDateTimeRec rec{};
        std::memcpy(&rec, Source, Field->DataType() == ftDateTime ? sizeof(double) : sizeof(std::int32_t));
        double value;
        if (Field->DataType() == ftDate) {
          value = double(rec.Date - DateDelta);
        } else if (Field->DataType() == ftTime) {
          value = rec.Time / MSecsPerDay;
        } else {
          double days = std::floor(rec.DateTime / MSecsPerDay);
          double ms = rec.DateTime - days * MSecsPerDay;
          days -= DateDelta;
          value = days >= 0 ? days + ms / MSecsPerDay : days - ms / MSecsPerDay;
        }
        std::memcpy(Dest, &value, sizeof value);
      }
      break;
    }
    default:
      CopyNativeValue(Field, Source, Dest);
      break;
  }
}
