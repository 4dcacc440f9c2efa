// Fields whose native value is a Variant (bytes, blobs, memos, graphics, variants, interfaces)
// and aggregate fields.
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/Format.h"

// ==== TVariantValueField ====

TVariantValueField::TVariantValueField(TComponent* AOwner) : TField(AOwner) {}

Variant TVariantValueField::ReadVariant() const {
  Variant v;
  if (!GetData(&v)) return Null();
  return v;
}

void TVariantValueField::WriteVariant(const Variant& Value) {
  if (VarIsClear(Value)) {
    Clear();
    return;
  }
  SetData(&Value);
}

Variant TVariantValueField::GetAsVariant() const { return ReadVariant(); }

void TVariantValueField::SetVarValue(const Variant& Value) { WriteVariant(Value); }

String TVariantValueField::GetAsString() const {
  Variant v = ReadVariant();
  if (VarIsArray(v)) return String::fromLatin1(VarArrayToBytes(v));
  return VarToStr(v);
}

void TVariantValueField::SetAsString(const String& Value) { WriteVariant(Variant(Value)); }

QByteArray TVariantValueField::GetAsBytes() const {
  Variant v = ReadVariant();
  if (VarIsClear(v)) return QByteArray();
  if (VarIsArray(v)) return VarArrayToBytes(v);
  return VarToStr(v).toLatin1();
}

void TVariantValueField::SetAsBytes(const QByteArray& Value) { WriteVariant(BytesToVarArray(Value)); }

// ==== bytes ====

TBinaryField::TBinaryField(TComponent* AOwner) : TVariantValueField(AOwner) {}

TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
  FDataType = ftBytes;
  FSize = 16;
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBytesField(AOwner) { FDataType = ftVarBytes; }

String TBinaryField::GetAsString() const { return String::fromLatin1(GetAsBytes()); }

String TBinaryField::GetTextOf(bool DisplayText) const {
  (void)DisplayText;
  return QStringLiteral("(%1)").arg(FieldTypeName(FDataType));
}

// ==== blobs ====

TBlobField::TBlobField(TComponent* AOwner) : TVariantValueField(AOwner) { FDataType = ftBlob; }

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { FDataType = ftMemo; }

TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner) { FDataType = ftWideMemo; }

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { FDataType = ftGraphic; }

String TBlobField::GetTextOf(bool DisplayText) const {
  (void)DisplayText;
  // "(BLOB)" for a value, "(blob)" for none: a grid shows that something is there.
  String name = FDataType == ftGraphic ? QStringLiteral("GRAPHIC") : QStringLiteral("BLOB");
  return QStringLiteral("(%1)").arg(IsNull() ? name.toLower() : name);
}

String TMemoField::GetAsString() const {
  Variant v = ReadVariant();
  if (VarIsArray(v)) return String::fromUtf8(VarArrayToBytes(v));
  return VarToStr(v);
}

String TMemoField::GetTextOf(bool DisplayText) const {
  (void)DisplayText;
  String name = FDataType == ftWideMemo ? QStringLiteral("WIDEMEMO") : QStringLiteral("MEMO");
  return QStringLiteral("(%1)").arg(IsNull() ? name.toLower() : name);
}

// ==== variants and interfaces ====

TVariantField::TVariantField(TComponent* AOwner) : TVariantValueField(AOwner) { FDataType = ftVariant; }

String TVariantField::GetAsString() const { return VarToStr(ReadVariant()); }

int TVariantField::GetAsInteger() const {
  Variant v = ReadVariant();
  return VarIsClear(v) ? 0 : v.ToInteger();
}

double TVariantField::GetAsFloat() const {
  Variant v = ReadVariant();
  return VarIsClear(v) ? 0.0 : v.ToDouble();
}

bool TVariantField::GetAsBoolean() const {
  Variant v = ReadVariant();
  return VarIsClear(v) ? false : v.ToBoolean();
}

TDateTime TVariantField::GetAsDateTime() const {
  Variant v = ReadVariant();
  return VarIsClear(v) ? TDateTime(0.0) : v.ToDateTime();
}

TInterfaceField::TInterfaceField(TComponent* AOwner) : TVariantValueField(AOwner) { FDataType = ftInterface; }

TIDispatchField::TIDispatchField(TComponent* AOwner) : TInterfaceField(AOwner) { FDataType = ftIDispatch; }

// ==== TAggregateField ====

TAggregateField::TAggregateField(TComponent* AOwner) : TField(AOwner) {
  SetFieldKind(fkAggregate);
  SetVisible(false);
}

void TAggregateField::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (GetDataSet()) GetDataSet()->ResetAggField(this);
}

void TAggregateField::SetExpression(const String& Value) {
  if (FExpression == Value) return;
  if (GetDataSet() && FActive) DatabaseError(String::fromUtf8(DBConsts::SAggActive), GetDataSet());
  FExpression = Value;
}

void TAggregateField::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

Variant TAggregateField::GetAsVariant() const {
  if (!GetDataSet() || !FActive) return Null();
  return GetDataSet()->GetAggregateValue(const_cast<TAggregateField*>(this));
}

String TAggregateField::GetAsString() const { return VarToStr(GetAsVariant()); }

String TAggregateField::GetTextOf(bool DisplayText) const {
  (void)DisplayText;
  Variant v = GetAsVariant();
  if (VarIsClear(v)) return String();
  if (!FDisplayFormat.isEmpty() && VarIsNumeric(v)) return FormatFloat(FDisplayFormat, v.ToDouble());
  if (!FDisplayFormat.isEmpty() && VarType(v) == varDate) return FormatDateTime(FDisplayFormat, v.ToDateTime());
  return VarToStr(v);
}
