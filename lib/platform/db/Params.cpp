// Query and provider parameters, and the scanner that finds ":name" parameters in SQL.
#include "db/Params.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/Fields.h"

// ==== TParam ====

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

TParam::TParam(TParams* AParams, TParamType AParamType) : TCollectionItem(AParams), FParamType(AParamType) {}

void TParam::Clear() {
  FData = Null();
  FBound = false;
}

void TParam::SetDataType(TFieldType Value) {
  if (FDataType == Value) return;
  FDataType = Value;
  if (VarIsClear(FData)) return;
  TVarType target = FieldTypeToVarType(Value);
  if (target == varEmpty || (target & varArray) != 0) return;
  try {
    FData = VarAsType(FData, target);
  } catch (const Exception&) {
    FData = Null();  // a value that does not fit the new type is dropped, not kept mistyped
  }
}

void TParam::SetValue(const Variant& Value) {
  if (FDataType == ftUnknown && !VarIsClear(Value)) FDataType = VarTypeToDataType(VarType(Value));
  FData = Value;
  FBound = true;
}

void TParam::SetTyped(TFieldType Type, const Variant& Value) {
  FDataType = Type;
  FData = Value;
  FBound = true;
}

QByteArray TParam::GetAsBytes() const {
  if (IsNull()) return QByteArray();
  if (VarIsArray(FData)) return VarArrayToBytes(FData);
  return FData.ToString().toUtf8();
}

void TParam::AssignField(TField* Field) {
  if (!Field) return;
  FName = Field->FieldName();
  AssignFieldValue(Field, Field->GetValue());
}

void TParam::AssignFieldValue(TField* Field, const Variant& Value) {
  if (!Field) return;
  FDataType = Field->DataType() == ftAutoInc ? ftInteger : Field->DataType();
  FSize = Field->GetSize();
  FData = Value;
  FBound = true;
}

void TParam::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TParam*>(Source)) {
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
  if (auto* field = dynamic_cast<TField*>(Source)) {
    AssignField(field);
    return;
  }
  TCollectionItem::Assign(Source);
}

bool TParam::IsEqual(const TParam* Other) const {
  return Other && FName == Other->FName && FDataType == Other->FDataType && FParamType == Other->FParamType &&
         FBound == Other->FBound && VarSameValue(FData, Other->FData);
}

// ==== TParams ====

TParams::TParams(TPersistent* Owner) : TCollection(TCollectionItemClass::Of<TParam>(), Owner) {}

TParam* TParams::CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType) {
  auto* param = AddParameter();
  param->SetName(ParamName);
  param->SetDataType(FldType);
  param->SetParamType(ParamType);
  return param;
}

TParam* TParams::FindParam(const String& Value) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Items(i)->Name().compare(Value, Qt::CaseInsensitive) == 0) return Items(i);
  return nullptr;
}

TParam* TParams::ParamByName(const String& Value) const {
  TParam* param = FindParam(Value);
  if (!param) {
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    DatabaseErrorFmt(DBConsts::SParameterNotFound, {Value}, owner);
  }
  return param;
}

QList<TParam*> TParams::GetParamList(const String& ParamNames) const {
  QList<TParam*> list;
  for (const String& raw : ParamNames.split(QLatin1Char(';'))) {
    String name = raw.trimmed();
    if (!name.isEmpty()) list << ParamByName(name);
  }
  return list;
}

Variant TParams::GetParamValues(const String& ParamName) const {
  if (!ParamName.contains(QLatin1Char(';'))) return ParamByName(ParamName)->Value();
  QList<TParam*> list = GetParamList(ParamName);
  Variant result = VarArrayCreate({0, int(list.size()) - 1}, varVariant);
  for (int i = 0; i < list.size(); ++i) result.PutElement(i, list[i]->Value());
  return result;
}

void TParams::SetParamValues(const String& ParamName, const Variant& Value) {
  if (!ParamName.contains(QLatin1Char(';'))) {
    ParamByName(ParamName)->SetValue(Value);
    return;
  }
  QList<TParam*> list = GetParamList(ParamName);
  int low = Value.LowBound();
  for (int i = 0; i < list.size(); ++i) list[i]->SetValue(Value.GetElement(low + i));
}

void TParams::AssignValues(TParams* Value) {
  if (!Value) return;
  for (int i = 0; i < Value->GetCount(); ++i) {
    TParam* mine = FindParam(Value->Items(i)->Name());
    if (mine) mine->Assign(Value->Items(i));
  }
}

void TParams::AddParam(TParam* Value) { Value->SetCollection(this); }

void TParams::RemoveParam(TParam* Value) { Value->SetCollection(nullptr); }

bool TParams::IsEqual(const TParams* Value) const {
  if (!Value || Value->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (!Items(i)->IsEqual(Value->Items(i))) return false;
  return true;
}

namespace {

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

String TParams::ParseSQL(const String& SQL, bool DoCreate) {
  QStringList names;
  String result = ScanSQL(SQL, [&](const String& name) { names << name; });
  if (DoCreate) {
    BeginUpdate();
    try {
      Clear();
      for (const String& name : names) CreateParam(ftUnknown, name, ptInput);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  return result;
}

QStringList TParams::ParamNamesOf(const String& SQL) {
  QStringList names;
  ScanSQL(SQL, [&](const String& name) { names << name; });
  return names;
}
