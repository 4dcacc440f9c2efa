// TDataSet: its fields, field definitions, calculated fields and the default field-data path
// (native <-> field format conversion of dates and times).
#include "db/DataSet.h"

#include "classes/Strings.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "system/DateTime.h"
#include "system/ScopeGuard.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// ---- field list ----

int TDataSet::FieldCount() const { return FFields->GetCount(); }

TFieldList* TDataSet::FieldList() {
  FFieldList->FList = FFields->FList;
  return FFieldList;
}

TFieldDefList* TDataSet::FieldDefList() { return FFieldDefList; }

TField* TDataSet::FindField(const String& fieldName) const { return FFields->FindField(fieldName); }

TField* TDataSet::FieldByName(const String& fieldName) const {
  TField* field = FindField(fieldName);
  if (!field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {fieldName}, this);
  return field;
}

TField* TDataSet::FieldByNumber(int fieldNo) const { return FFields->FieldByNumber(fieldNo); }

void TDataSet::GetFieldList(QList<TField*>& list, const String& fieldNames) const {
  const QStringList names = fieldNames.split(QLatin1Char(';'));
  for (const String& raw : names) {
    String name = raw.trimmed();
    if (name.isEmpty()) continue;
    list.append(FieldByName(name));
  }
}

void TDataSet::GetFieldNames(TStrings* list) {
  if (!list) return;
  list->Clear();
  if (FFields->GetCount() > 0) {
    for (TField* field : *FFields) list->Add(field->GetFieldName());
    return;
  }
  // Without fields the definitions tell the names (brought up to date first).
  FFieldDefs->Update();
  for (int i = 0; i < FieldDefList()->Count(); ++i) list->Add(FieldDefList()->Strings(i));
}

void TDataSet::AddField(TField* field) {
  FFields->Add(field);
  DataEvent(deFieldListChange, 0);
}

void TDataSet::RemoveField(TField* field) {
  FFields->Remove(field);
  FieldSetupChanged();
  if (!InState(csDestroying)) DataEvent(deFieldListChange, 0);
}

void TDataSet::DestroyFields() {
  // Deleting a field removes it from the list through its destructor.
  while (FFields->GetCount() > 0) {
    TField* field = FFields->FList.last();
    delete field;
  }
}

TFieldClass TDataSet::GetFieldClass(TFieldType fieldType) const { return DefaultFieldClass(fieldType); }

TField* TDataSet::CreateFieldOfType(TFieldType dataType, const String& fieldName, int size, TComponent* aOwner) {
  TFieldClass fieldClass = GetFieldClass(dataType);
  if (!fieldClass) DatabaseErrorFmt(DBConsts::SUnknownFieldType, {fieldName}, this);
  TField* field = fieldClass(aOwner);
  try {
    field->SetFieldName(fieldName);
    if (size > 0) field->SetSize(size);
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
    if (def->GetDataType() == ftUnknown || IsObjectFieldType(def->GetDataType())) continue;
    if (def->GetAttributes().Contains(faHiddenCol) && !FFieldDefs->GetHiddenFields()) continue;
    def->CreateField(this, defs->Strings(i));
  }
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  auto closeCursor = Finally([&] { CloseCursor(); });
  OpenCursor(true);
}

void TDataSet::InitFieldDefsFromFields() {
  if (FFieldDefs->GetCount() > 0) return;
  FFieldDefs->BeginUpdate();
  auto endUpdate = Finally([&] { FFieldDefs->EndUpdate(); });
  for (TField* field : *FFields) {
    if (field->GetFieldKind() != fkData && field->GetFieldKind() != fkInternalCalc) continue;
    TFieldDef* def = FFieldDefs->Add(field->GetFieldName(), field->GetDataType(), field->GetSize(), field->GetRequired());
    if (field->GetFieldKind() == fkInternalCalc) def->SetInternalCalcField(true);
    if (auto* f = dynamic_cast<TFloatField*>(field)) def->SetPrecision(f->GetPrecision());
    if (auto* b = dynamic_cast<TBCDField*>(field)) def->SetPrecision(b->GetPrecision());
    if (field->GetReadOnly()) def->SetAttributes(def->GetAttributes() + faReadonly);
  }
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

void TDataSet::BindFields(bool binding) {
  FieldSetupChanged();
  FCalcFieldsCount = 0;
  FInternalCalcFields = false;
  for (TField* field : *FFields) {
    field->FOffset = -1;
    if (!binding) {
      if (field->GetFieldKind() == fkData || field->GetFieldKind() == fkInternalCalc) field->FFieldNo = 0;
      continue;
    }
    switch (field->GetFieldKind()) {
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
        if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {field->GetDisplayName()}, this);
        // NULLs alone fit a field of any type: the form's field says what the column holds.
        if (!def->GetFitsAnyField()) CheckFieldFitsDef(field, def->GetDataType(), def->GetSize());
        field->FFieldNo = def->GetFieldNo();
        if (field->GetFieldKind() == fkInternalCalc || def->GetInternalCalcField()) FInternalCalcFields = true;
        break;
      }
    }
  }
}

void TDataSet::CheckFieldFitsDef(const TField* field, TFieldType type, int size) const {
  // A dataset that refuses each value a narrower integer field cannot hold lets such a field
  // read a 64-bit definition (forms hold 32-bit fields on counts and the like).
  const bool narrowed =
      type == ftLargeint && IsNarrowIntegerFieldType(field->GetDataType()) && ChecksNarrowIntegerFields();
  if (TypeFamily(type) != TypeFamily(field->GetDataType()) && !narrowed)
    DatabaseErrorFmt(DBConsts::SFieldTypeMismatch,
                     {field->GetDisplayName(), FieldTypeName(field->GetDataType()), FieldTypeName(type)}, this);
  if (TypeFamily(field->GetDataType()) == 1 && field->GetSize() != size && size > 0)
    DatabaseErrorFmt(DBConsts::SFieldSizeMismatch, {field->GetDisplayName(), field->GetSize(), size}, this);
}

void TDataSet::UpdateFieldCounts() {
  FCalcFieldsCount = 0;
  for (TField* field : *FFields)
    if (field->GetFieldKind() == fkCalculated || field->GetFieldKind() == fkLookup) ++FCalcFieldsCount;
}

// ---- calculated fields ----

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (!HasCalcFields()) return;
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer savedCalc = FCalcBuffer;
  auto restore = Finally([&] {
    FCalcBuffer = savedCalc;
    RestoreState(saved);
  });
  CalculateFields(buffer);
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  FCalcBuffer = buffer;
  if (FState != dsInternalCalc) {
    ClearCalcFields(buffer);
    if (FCalcDemand) {
      CalculateDemanded(buffer);
      return;
    }
  }
  // Every value of this record is calculated: a limited calculation around it has no say here.
  TCalcFrame* outer = std::exchange(FCalcFrame, nullptr);
  auto restore = Finally([&] { FCalcFrame = outer; });
  if (FState != dsInternalCalc) {
    const std::shared_ptr<const TLookupPlan> plan = LookupPlan();
    TLookupPending pending;
    for (const TLookupPlanItem& item : plan->Lookups) CalcLookupField(*plan, item, nullptr, pending);
  }
  DoOnCalcFields();
}

void TDataSet::DoOnCalcFields() {
  if (OnCalcFields) OnCalcFields(this);
}

// ---- field values by name ----

Variant TDataSet::GetFieldValue(const String& fieldName) {
  if (!fieldName.contains(QLatin1Char(';'))) return FieldByName(fieldName)->GetValue();
  QList<TField*> fields;
  GetFieldList(fields, fieldName);
  Variant result = VarArrayCreate({0, int(fields.size()) - 1}, varVariant);
  for (int i = 0; i < fields.size(); ++i) result.PutElement(i, fields[i]->GetValue());
  return result;
}

void TDataSet::SetFieldValue(const String& fieldName, const Variant& value) {
  if (!VarIsArray(value)) {
    FieldByName(fieldName)->SetValue(value);
    return;
  }
  QList<TField*> fields;
  GetFieldList(fields, fieldName);
  int low = value.LowBound();
  for (int i = 0; i < fields.size(); ++i) fields[i]->SetValue(value.GetElement(low + i));
}

Variant TDataSet::GetStateFieldValue(TDataSetState state, TField* field) {
  if (field->GetFieldKind() != fkData && field->GetFieldKind() != fkInternalCalc) return Null();
  TDataSetState saved = FState;
  FState = state;
  auto restore = Finally([&] { FState = saved; });
  return field->GetValue();
}

void TDataSet::SetStateFieldValue(TDataSetState state, TField* field, const Variant& value) {
  TDataSetState saved = SetTempState(state);
  auto restore = Finally([&] { RestoreState(saved); });
  field->SetValue(value);
}

// ---- field data ----

bool TDataSet::GetFieldData(TField* field, void* buffer) {
  (void)field;
  (void)buffer;
  return false;
}

bool TDataSet::GetFieldData(int fieldNo, void* buffer) {
  TField* field = FieldByNumber(fieldNo);
  return field ? GetFieldData(field, buffer) : false;
}

namespace {

bool NeedsConversion(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

}  // namespace

bool TDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
  if (nativeFormat || !NeedsConversion(field->GetDataType())) return GetFieldData(field, buffer);
  TDateTimeRec native{};
  bool result = GetFieldData(field, &native);
  if (result && buffer) DataConvert(field, &native, buffer, false);
  return result;
}

void TDataSet::SetFieldData(TField* field, const void* buffer) {
  (void)field;
  (void)buffer;
  DatabaseError(String::fromUtf8(DBConsts::SNotEditing), this);
}

void TDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
  if (nativeFormat || !NeedsConversion(field->GetDataType()) || !buffer) {
    SetFieldData(field, buffer);
    return;
  }
  TDateTimeRec native{};
  DataConvert(field, buffer, &native, true);
  SetFieldData(field, &native);
}

bool TDataSet::SetFieldText(TField* field, const String& text) {
  (void)field;
  (void)text;
  return false;
}

bool TDataSet::SetFieldDataValue(TField* field, Variant&& value) {
  (void)field;
  (void)value;
  return false;
}

namespace {

// The time of day in milliseconds; an infinite value keeps none: it stays infinite through the
// millisecond count.
std::int32_t MillisecondsOf(double value, double day) {
  return std::isfinite(value) ? std::int32_t(std::llround(std::fabs(value - day) * MSecsPerDay)) : 0;
}

// The day count of the buffer's form (days since 01.01.0001, that day being 1) for the whole
// days of a date; false when a 32-bit integer does not hold it. The sum is made and checked as a
// double: a day count that only the added offset brings into range must not be cast first.
bool NativeDayCount(double day, std::int32_t& count) {
  const double sum = day + DateDelta;
  if (!(sum >= double(INT32_MIN) && sum <= double(INT32_MAX))) return false;
  count = std::int32_t(sum);
  return true;
}

// A date or time in the buffer's form: days (ftDate), milliseconds of the day (ftTime) or
// milliseconds (ftDateTime).
TDateTimeRec DateTimeToNative(TField* field, TFieldType type, double value) {
  const double day = std::trunc(value);
  TDateTimeRec native{};
  if (type == ftDateTime) {
    native.DateTime = (day + DateDelta) * MSecsPerDay + MillisecondsOf(value, day);
    return native;
  }
  // A day count or a time of day is a 32-bit integer: a value no calendar date stands for does
  // not fit and would become another date.
  std::int32_t dayCount = 0;
  if (!IsDecodableDateTime(TDateTime(value)) || !NativeDayCount(day, dayCount)) UnshowableDateTimeError(field, value);
  if (type == ftDate)
    native.Date = dayCount;
  else
    native.Time = MillisecondsOf(value, day);
  return native;
}

double DateTimeFromNative(TFieldType type, const TDateTimeRec& native) {
  // The offset is taken off in double: a day count near the 32-bit bottom has no int result.
  if (type == ftDate) return double(native.Date) - DateDelta;
  if (type == ftTime) return native.Time / MSecsPerDay;
  const double dateTime = native.DateTime;
  if (!std::isfinite(dateTime)) return dateTime;
  double days = std::floor(dateTime / MSecsPerDay);
  const double ms = dateTime - days * MSecsPerDay;
  days -= DateDelta;
  return days >= 0 ? days + ms / MSecsPerDay : days - ms / MSecsPerDay;
}

// The bytes of the buffer's form of the type.
size_t NativeDateTimeSize(TFieldType type) { return type == ftDateTime ? sizeof(double) : sizeof(std::int32_t); }

}  // namespace

double TDataSet::DateTimeThroughBuffer(TField* field, double value) {
  const TFieldType type = field->GetDataType();
  return DateTimeFromNative(type, DateTimeToNative(field, type, value));
}

void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
  const TFieldType type = field->GetDataType();
  switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (toNative) {
        double value;
        std::memcpy(&value, source, sizeof value);
        const TDateTimeRec native = DateTimeToNative(field, type, value);
        std::memcpy(dest, &native, NativeDateTimeSize(type));
      } else {
        TDateTimeRec native{};
        std::memcpy(&native, source, NativeDateTimeSize(type));
        const double value = DateTimeFromNative(type, native);
        std::memcpy(dest, &value, sizeof value);
      }
      break;
    }
    default:
      CopyNativeValue(field, source, dest);
      break;
  }
}
