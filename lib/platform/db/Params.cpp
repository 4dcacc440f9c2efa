// Query and provider parameters, and the scanner that finds ":name" parameters in SQL.
#include "db/Params.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DBRegister.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

#include <utility>

// ==== TParam ====

namespace {
// Form text names the parameters' data types and kinds: registered with the parameter class,
// before any parameter reads its own.
const bool kGParamNamesRegistered = (RegisterParamNames(), true);
}  // namespace

TParam::TParam(TCollection* collection) : TCollectionItem(collection) {}

TParam::TParam(TParams* aParams, TParamType aParamType) : TCollectionItem(aParams), FParamType(aParamType) {}

// Leaves DataType, ParamType, Size and the other properties as they are; with FBound false,
// IsValueStored no longer writes the value.
void TParam::Clear() {
  FData = Null();
  FBound = false;
}

// A target of varEmpty or varVariant names no fixed variant type, and an array target (a blob)
// keeps the value unconverted. Any other type converts the held value through VarAsType.
void TParam::SetDataType(TFieldType value) {
  if (FDataType == value) return;
  const TVarType target = FieldTypeToVarType(value);
  // Converted before anything changes: a value the new type cannot hold raises, never turns Null.
  if (!VarIsClear(FData) && target != varEmpty && target != varVariant && (target & varArray) == 0)
    FData = VarAsType(FData, target);
  // Set only after the conversion succeeded, so a value that raises leaves the old type together
  // with the old value.
  FDataType = value;
}

// Only an ftUnknown parameter takes its type from the value: an integer fixes the type, and a
// later string is stored as it is. A Null value leaves the type unknown.
void TParam::SetValue(const Variant& value) {
  if (FDataType == ftUnknown && !VarIsClear(value)) FDataType = VarTypeToDataType(VarType(value));
  FData = value;
  FBound = true;
}

// While the form reader is busy, DataType may come after Value, so the value is held until EndRead
// instead of being converted against a type not yet read.
void TParam::SetStreamedValue(const Variant& value) {
  if (GetReading()) {
    FStreamedValue = value;
    FValueStreamed = true;
    return;
  }
  ApplyStreamedValue(value);
}

// The flag is cleared and FStreamedValue emptied before applying, so a value that raises is not
// applied a second time. propName reports Value as the property being applied.
void TParam::EndRead(String& propName) {
  if (!FValueStreamed) return;
  FValueStreamed = false;
  propName = QStringLiteral("Value");
  ApplyStreamedValue(std::exchange(FStreamedValue, Variant()));
}

// A nil read from a form becomes a bound Null, so it is written back on the next save.
void TParam::ApplyStreamedValue(const Variant& value) {
  if (VarIsClear(value)) {
    FData = Null();
    FBound = true;
    return;
  }
  const TVarType target = FieldTypeToVarType(FDataType);
  // An array read for an array type is rebuilt through its bytes into the byte-array form
  // SetAsBlob uses. An untyped or array type with a non-array value is stored unchanged.
  if ((target & varArray) != 0 && VarIsArray(value))
    SetValue(BytesToVarArray(VarArrayToBytes(value)));
  else if (target == varEmpty || target == varVariant || (target & varArray) != 0)
    SetValue(value);
  else
    SetValue(VarAsType(value, target));
}

// Used by the SetAs* setters: the type is replaced outright, with none of the conversion
// SetDataType does.
void TParam::SetTyped(TFieldType type, const Variant& value) {
  FDataType = type;
  FData = value;
  FBound = true;
}

// Null gives an empty array, an array value gives its raw bytes, and anything else gives its text
// as UTF-8.
QByteArray TParam::GetAsBytes() const {
  if (IsNull()) return QByteArray();
  if (VarIsArray(FData)) return VarArrayToBytes(FData);
  return FData.ToString().toUtf8();
}

void TParam::AssignField(TField* field) {
  if (!field) return;
  FName = field->GetFieldName();
  AssignFieldValue(field, field->GetValue());
}

void TParam::AssignFieldValue(TField* field, const Variant& value) {
  if (!field) return;
  // An autoincrement field's parameter is typed ftInteger; Size is copied from the field as well.
  FDataType = field->GetDataType() == ftAutoInc ? ftInteger : field->GetDataType();
  FSize = field->GetSize();
  FData = value;
  FBound = true;
}

// Copies every stored property but not a value still pending from the form reader. A TField is
// taken through AssignField, and any other source goes to the base class.
void TParam::Assign(TPersistent* source) {
  if (auto* src = dynamic_cast<TParam*>(source)) {
    FName = src->FName;
    FData = src->FData;
    FDataType = src->FDataType;
    FParamType = src->FParamType;
    FSize = src->FSize;
    FPrecision = src->FPrecision;
    FNumericScale = src->FNumericScale;
    FBound = src->FBound;
    return;
  }
  if (auto* field = dynamic_cast<TField*>(source)) {
    AssignField(field);
    return;
  }
  TCollectionItem::Assign(source);
}

// Size, Precision and NumericScale are not compared.
bool TParam::IsEqual(const TParam* other) const {
  return other && FName == other->FName && FDataType == other->FDataType && FParamType == other->FParamType &&
         FBound == other->FBound && VarSameValue(FData, other->FData);
}

// ==== TParams ====

TParams::TParams(TPersistent* owner) : TCollection(TCollectionItemClass::Of<TParam>(), owner) {}

// Setting the type on a fresh parameter converts nothing, since its value is still clear.
TParam* TParams::CreateParam(TFieldType fldType, const String& paramName, TParamType paramType) {
  auto* param = AddParameter();
  param->SetName(paramName);
  param->SetDataType(fldType);
  param->SetParamType(paramType);
  return param;
}

// A linear, case-insensitive scan. When names repeat, as ParseSQL can create them, the first one
// wins.
TParam* TParams::FindParam(const String& value) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Items(i)->GetName().compare(value, Qt::CaseInsensitive) == 0) return Items(i);
  return nullptr;
}

// When the owner is a component, the error names it; DatabaseErrorFmt raises, so a returned
// parameter is never null.
TParam* TParams::ParamByName(const String& value) const {
  TParam* param = FindParam(value);
  if (!param) {
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    DatabaseErrorFmt(DBConsts::SParameterNotFound, {value}, owner);
  }
  return param;
}

// "A; ;B" gives A and B: names are trimmed and empty ones skipped. The first unknown name raises,
// so no partial list is returned.
QList<TParam*> TParams::GetParamList(const String& paramNames) const {
  QList<TParam*> list;
  for (const String& raw : paramNames.split(QLatin1Char(';'))) {
    String name = raw.trimmed();
    if (!name.isEmpty()) list << ParamByName(name);
  }
  return list;
}

// Without ';' the plain value is returned. "A;B" gives a variant array indexed 0..1, and "A;" a
// one-element array.
Variant TParams::GetParamValues(const String& paramName) const {
  if (!paramName.contains(QLatin1Char(';'))) return ParamByName(paramName)->GetValue();
  QList<TParam*> list = GetParamList(paramName);
  Variant result = VarArrayCreate({0, int(list.size()) - 1}, varVariant);
  for (int i = 0; i < list.size(); ++i) result.PutElement(i, list[i]->GetValue());
  return result;
}

// Element low + i of the array goes to the i-th named parameter, so an array with low bound 1
// works the same as one starting at 0.
void TParams::SetParamValues(const String& paramName, const Variant& value) {
  if (!paramName.contains(QLatin1Char(';'))) {
    ParamByName(paramName)->SetValue(value);
    return;
  }
  QList<TParam*> list = GetParamList(paramName);
  int low = value.LowBound();
  for (int i = 0; i < list.size(); ++i) list[i]->SetValue(value.GetElement(low + i));
}

// Matched by name, case-insensitively. Assign copies the whole parameter, type and bound state
// included, and parameters only in Value are ignored.
void TParams::AssignValues(TParams* value) {
  if (!value) return;
  for (int i = 0; i < value->GetCount(); ++i) {
    TParam* mine = FindParam(value->Items(i)->GetName());
    if (mine) mine->Assign(value->Items(i));
  }
}

void TParams::AddParam(TParam* value) { value->SetCollection(this); }

void TParams::RemoveParam(TParam* value) { value->SetCollection(nullptr); }

// Compared by position, so the same parameters in another order are unequal.
bool TParams::IsEqual(const TParams* value) const {
  if (!value || value->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (!Items(i)->IsEqual(value->Items(i))) return false;
  return true;
}

namespace {

// '.' counts as part of a name, so ":t.id" is one parameter named "t.id".
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

bool IsQuote(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'); }

// Scans SQL; calls found(name) for each parameter and returns the text with '?' in their place.
template <class Found>
String ScanSQL(const String& sql, Found&& found) {
  String out;
  out.reserve(sql.size());
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    QChar c = sql.at(i);
    if (IsQuote(c)) {
      // Quoted text is copied unchanged; a doubled quote stays inside the text.
      qsizetype j = i + 1;
      while (j < n) {
        if (sql.at(j) == c) {
          if (j + 1 < n && sql.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unclosed quote copies everything up to the end of the text unchanged.
      qsizetype end = j < n ? j + 1 : n;
      out += sql.mid(i, end - i);
      i = end;
      continue;
    }
    if (c != QLatin1Char(':')) {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
      out += QLatin1Char(':');  // "::" stands for one colon
      i += 2;
      continue;
    }
    // ":[my name]" or ":\"my name\"" reports "my name". Without a closing mark the scan below
    // finds no name character, so the colon is copied and the quote is handled on the next pass.
    qsizetype start = i + 1;
    if (start < n && (sql.at(start) == QLatin1Char('"') || sql.at(start) == QLatin1Char('['))) {
      QChar close = sql.at(start) == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
      qsizetype j = sql.indexOf(close, start + 1);
      if (j > start) {
        found(sql.mid(start + 1, j - start - 1));
        out += QLatin1Char('?');
        i = j + 1;
        continue;
      }
    }
    // "id = :id AND x" reports "id" and gives "id = ? AND x".
    qsizetype j = start;
    while (j < n && IsNameChar(sql.at(j))) ++j;
    if (j == start) {
      out += c;  // a lone colon is no parameter
      ++i;
      continue;
    }
    found(sql.mid(start, j - start));
    out += QLatin1Char('?');
    i = j;
  }
  return out;
}

}  // namespace

// Names are collected before the collection is touched. The guard calls EndUpdate even when
// CreateParam raises, and Clear drops existing parameters, values included.
String TParams::ParseSQL(const String& sql, bool doCreate) {
  QStringList names;
  String result = ScanSQL(sql, [&](const String& name) { names << name; });
  if (doCreate) {
    BeginUpdate();
    auto endUpdate = Finally([&] { EndUpdate(); });
    Clear();
    for (const String& name : names) CreateParam(ftUnknown, name, ptInput);
  }
  return result;
}

// Static: scans only and leaves every collection unchanged.
QStringList TParams::ParamNamesOf(const String& sql) {
  QStringList names;
  ScanSQL(sql, [&](const String& name) { names << name; });
  return names;
}
