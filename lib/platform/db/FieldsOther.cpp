// Fields whose native value is a Variant (bytes, blobs, memos, graphics, variants, interfaces)
// and aggregate fields.
#include "db/Fields.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "system/Format.h"

// ==== TVariantValueField ====

TVariantValueField::TVariantValueField(TComponent* aOwner) : TField(aOwner) {}

Variant TVariantValueField::ReadVariant() const {
  Variant v;
  if (!GetData(&v)) return Null();
  return v;
}

// A clear variant empties the field through Clear instead of being stored, so reading it back
// gives Null rather than an unassigned variant; any other variant goes to SetData as a pointer to
// the Variant itself.
void TVariantValueField::WriteVariant(const Variant& value) {
  if (VarIsClear(value)) {
    Clear();
    return;
  }
  SetData(&value);
}

Variant TVariantValueField::GetAsVariant() const { return ReadVariant(); }

void TVariantValueField::SetVarValue(const Variant& value) { WriteVariant(value); }

// An array variant is read as bytes and widened one byte per character, e.g. bytes 0x41 0x42 read
// as "AB"; any other variant is converted with VarToStr.
String TVariantValueField::GetAsString() const {
  Variant v = ReadVariant();
  if (VarIsArray(v)) return String::fromLatin1(VarArrayToBytes(v));
  return VarToStr(v);
}

void TVariantValueField::SetAsString(const String& value) { WriteVariant(Variant(value)); }

// Three cases: a clear variant gives an empty array, an array variant gives its bytes, and any
// other value is first turned into text and then narrowed with toLatin1.
QByteArray TVariantValueField::GetAsBytes() const {
  Variant v = ReadVariant();
  if (VarIsClear(v)) return QByteArray();
  if (VarIsArray(v)) return VarArrayToBytes(v);
  return VarToStr(v).toLatin1();
}

// Stored as a variant array, so GetAsBytes takes its VarIsArray branch and answers the same bytes.
void TVariantValueField::SetAsBytes(const QByteArray& value) { WriteVariant(BytesToVarArray(value)); }

// ==== bytes ====

TBinaryField::TBinaryField(TComponent* aOwner) : TVariantValueField(aOwner) {}

TBytesField::TBytesField(TComponent* aOwner) : TBinaryField(aOwner) {
  FDataType = ftBytes;
  FSize = 16;
}

TVarBytesField::TVarBytesField(TComponent* aOwner) : TBytesField(aOwner) { FDataType = ftVarBytes; }

// Binary fields skip the VarToStr branch of the base class: the value always goes through
// GetAsBytes and back to one character per byte.
String TBinaryField::GetAsString() const { return String::fromLatin1(GetAsBytes()); }

// Binary values never show their bytes as text; the result is the type's name in parentheses,
// whatever displayText asks for.
String TBinaryField::GetTextOf(bool displayText) const {
  (void)displayText;
  return QStringLiteral("(%1)").arg(FieldTypeName(FDataType));
}

// ==== blobs ====

TBlobField::TBlobField(TComponent* aOwner) : TVariantValueField(aOwner) { FDataType = ftBlob; }

TMemoField::TMemoField(TComponent* aOwner) : TBlobField(aOwner) { FDataType = ftMemo; }

TWideMemoField::TWideMemoField(TComponent* aOwner) : TMemoField(aOwner) { FDataType = ftWideMemo; }

TGraphicField::TGraphicField(TComponent* aOwner) : TBlobField(aOwner) { FDataType = ftGraphic; }

String TBlobField::GetTextOf(bool displayText) const {
  (void)displayText;
  // "(BLOB)" for a value, "(blob)" for none: a grid shows that something is there.
  String name = FDataType == ftGraphic ? QStringLiteral("GRAPHIC") : QStringLiteral("BLOB");
  // For example, a graphic field holding data shows "(GRAPHIC)", an empty one "(graphic)".
  return QStringLiteral("(%1)").arg(IsNull() ? name.toLower() : name);
}

// Unlike the base class, a memo decodes the stored bytes as UTF-8, so multibyte characters come
// back as one character each.
String TMemoField::GetAsString() const {
  Variant v = ReadVariant();
  if (VarIsArray(v)) return String::fromUtf8(VarArrayToBytes(v));
  return VarToStr(v);
}

// Same convention as blobs: the upper-case name when a value is present, lower case when null,
// e.g. "(WIDEMEMO)" against "(widememo)".
String TMemoField::GetTextOf(bool displayText) const {
  (void)displayText;
  String name = FDataType == ftWideMemo ? QStringLiteral("WIDEMEMO") : QStringLiteral("MEMO");
  return QStringLiteral("(%1)").arg(IsNull() ? name.toLower() : name);
}

// ==== variants and interfaces ====

TVariantField::TVariantField(TComponent* aOwner) : TVariantValueField(aOwner) { FDataType = ftVariant; }

String TVariantField::GetAsString() const { return VarToStr(ReadVariant()); }

// Each typed getter below maps a clear variant to that type's zero value (0, 0.0, false, date 0.0)
// before converting; otherwise the Variant's own conversion decides the result.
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

TInterfaceField::TInterfaceField(TComponent* aOwner) : TVariantValueField(aOwner) { FDataType = ftInterface; }

TIDispatchField::TIDispatchField(TComponent* aOwner) : TInterfaceField(aOwner) { FDataType = ftIDispatch; }

// ==== TAggregateField ====

TAggregateField::TAggregateField(TComponent* aOwner) : TField(aOwner) {
  // An aggregate is a field of its own kind and starts hidden, so a grid does not give it a column
  // unless it is made visible.
  SetFieldKind(fkAggregate);
  SetVisible(false);
}

// Only a real change counts, and then the owning dataset is told through ResetAggField so it can
// rebuild its aggregate state; without a dataset only the flag changes.
void TAggregateField::SetActive(bool value) {
  if (FActive == value) return;
  FActive = value;
  if (GetDataSet()) GetDataSet()->ResetAggField(this);
}

void TAggregateField::SetExpression(const String& value) {
  if (FExpression == value) return;
  // The expression of an active aggregate that is attached to a dataset cannot change; deactivate
  // it first, then set the expression.
  if (GetDataSet() && FActive) DatabaseError(String::fromUtf8(DBConsts::SAggActive), GetDataSet());
  FExpression = value;
}

void TAggregateField::SetDisplayFormat(const String& value) {
  if (FDisplayFormat == value) return;
  FDisplayFormat = value;
  PropertyChanged(false);
}

// A detached or inactive aggregate reads as Null; otherwise the dataset computes the value, and
// the const_cast is needed because GetAggregateValue takes a non-const field.
Variant TAggregateField::GetAsVariant() const {
  if (!GetDataSet() || !FActive) return Null();
  return GetDataSet()->GetAggregateValue(const_cast<TAggregateField*>(this));
}

String TAggregateField::GetAsString() const { return VarToStr(GetAsVariant()); }

String TAggregateField::GetTextOf(bool displayText) const {
  (void)displayText;
  Variant v = GetAsVariant();
  if (VarIsClear(v)) return String();
  // The display format applies only to numbers (FormatFloat) and dates (FormatDateTime); any other
  // value, such as a text aggregate, is shown through VarToStr and the format is ignored.
  if (!FDisplayFormat.isEmpty() && VarIsNumeric(v)) return FormatFloat(FDisplayFormat, v.ToDouble());
  if (!FDisplayFormat.isEmpty() && VarType(v) == varDate) return FormatDateTime(FDisplayFormat, v.ToDateTime());
  return VarToStr(v);
}
