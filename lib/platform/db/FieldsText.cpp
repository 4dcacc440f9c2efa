// String, Boolean and date/time fields.
#include <QVarLengthArray>
#include <cmath>
#include <cstring>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/DateTime.h"
#include "system/Format.h"

namespace {

// The native buffer of a text value: on the stack for the usual sizes, as every write and read
// of a text field goes through one.
using TextBuffer = QVarLengthArray<char16_t, 256>;

}  // namespace

// ==== TStringField ====

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  FDataType = ftString;
  FSize = 20;
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { FDataType = ftWideString; }

TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
  FDataType = ftGuid;
  FSize = 38;
}

bool TStringField::GetValue(String& Value) const {
  TextBuffer buffer(qsizetype(FSize) + 1);
  std::memset(buffer.data(), 0, size_t(buffer.size()) * sizeof(char16_t));
  if (!GetData(buffer.data())) return false;
  buffer[FSize] = 0;  // whatever the dataset wrote, the text ends within the buffer
  size_t length = 0;
  while (buffer[qsizetype(length)] != 0) ++length;
  // The units as stored: a leading U+FEFF or U+FFFE is text here, not a byte-order mark.
  Value = String(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(length));
  if (FFixedChar) {
    while (Value.endsWith(QLatin1Char(' '))) Value.chop(1);
  }
  return true;
}

Variant TStringField::GetAsVariant() const {
  String v;
  return GetValue(v) ? Variant(v) : Null();
}

String TStringField::GetAsString() const {
  String v;
  return GetValue(v) ? v : String();
}

void TStringField::SetAsString(const String& Value) {
  TextBuffer buffer(qsizetype(FSize) + 1);
  qsizetype n = std::min<qsizetype>(Value.size(), FSize);
  std::memcpy(buffer.data(), Value.utf16(), size_t(n) * sizeof(char16_t));
  std::memset(buffer.data() + n, 0, size_t(FSize + 1 - n) * sizeof(char16_t));
  SetData(buffer.data());
}

int TStringField::GetAsInteger() const {
  String s = GetAsString();
  int v;
  if (!TryStrToInt(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {s, DisplayName()});
  return v;
}

long long TStringField::GetAsLargeInt() const {
  String s = GetAsString();
  long long v;
  if (!TryStrToInt64(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {s, DisplayName()});
  return v;
}

double TStringField::GetAsFloat() const {
  String s = GetAsString();
  double v;
  if (!TryStrToFloat(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {s, DisplayName()});
  return v;
}

bool TStringField::GetAsBoolean() const {
  String s = GetAsString();
  if (s.isEmpty()) return false;
  QChar c = s.at(0).toUpper();
  return c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('1');
}

TDateTime TStringField::GetAsDateTime() const {
  String s = GetAsString();
  TDateTime v;
  if (!TryStrToDateTime(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidDateTimeValue, {s, DisplayName()});
  return v;
}

void TStringField::SetVarValue(const Variant& Value) { SetAsString(Value.ToString()); }

// ==== TBooleanField ====

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
  FDataType = ftBoolean;
  SetDisplayValues(String());
}

void TBooleanField::SetDisplayValues(const String& Value) {
  FDisplayValues = Value;
  if (Value.isEmpty()) {
    FTextValues[1] = String::fromUtf8(DBConsts::STextTrue);
    FTextValues[0] = String::fromUtf8(DBConsts::STextFalse);
  } else {
    int p = Value.indexOf(QLatin1Char(';'));
    FTextValues[1] = p < 0 ? Value : Value.left(p);
    FTextValues[0] = p < 0 ? String() : Value.mid(p + 1);
  }
  PropertyChanged(true);
}

bool TBooleanField::GetAsBoolean() const {
  std::int16_t v = 0;
  return GetData(&v) && v != 0;
}

Variant TBooleanField::GetAsVariant() const {
  std::int16_t v = 0;
  if (!GetData(&v)) return Null();
  return Variant(v != 0);
}

String TBooleanField::GetAsString() const {
  std::int16_t v = 0;
  if (!GetData(&v)) return String();
  return FTextValues[v != 0 ? 1 : 0];
}

void TBooleanField::SetAsBoolean(bool Value) {
  std::int16_t v = Value ? -1 : 0;
  SetData(&v);
}

void TBooleanField::SetAsString(const String& Value) {
  int length = Value.size();
  if (length == 0) {
    if (FTextValues[0].isEmpty()) SetAsBoolean(false);
    else if (FTextValues[1].isEmpty()) SetAsBoolean(true);
    else Clear();
    return;
  }
  if (AnsiCompareText(Value, FTextValues[0].left(length)) == 0) SetAsBoolean(false);
  else if (AnsiCompareText(Value, FTextValues[1].left(length)) == 0) SetAsBoolean(true);
  else DatabaseErrorFmt(DBConsts::SInvalidBoolValue, {Value, DisplayName()});
}

void TBooleanField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsString(Value.ToString());
  else SetAsBoolean(Value.ToBoolean());
}

// ==== TDateTimeField ====

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { FDataType = ftDateTime; }

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftDate; }

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftTime; }

void TDateTimeField::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

bool TDateTimeField::GetValue(TDateTime& Value) const {
  double v = 0;
  if (!GetData(&v, false)) return false;
  Value = TDateTime(v);
  return true;
}

Variant TDateTimeField::GetAsVariant() const {
  TDateTime v;
  return GetValue(v) ? Variant(v) : Null();
}

TDateTime TDateTimeField::GetAsDateTime() const {
  TDateTime v;
  return GetValue(v) ? v : TDateTime(0.0);
}

void TDateTimeField::SetAsDateTime(TDateTime Value) {
  double v = Value;
  SetData(&v, false);
}

String TDateTimeField::GetAsString() const { return GetTextOf(false); }

void TDateTimeField::SetAsString(const String& Value) {
  if (Value.trimmed().isEmpty()) {
    Clear();
    return;
  }
  TDateTime v;
  bool ok = FDataType == ftDate ? TryStrToDate(Value.trimmed(), v)
            : FDataType == ftTime ? TryStrToTime(Value.trimmed(), v)
                                  : TryStrToDateTime(Value.trimmed(), v);
  if (!ok) DatabaseErrorFmt(DBConsts::SInvalidDateTimeValue, {Value, DisplayName()});
  SetAsDateTime(v);
}

void TDateTimeField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsString(Value.ToString());
  else SetAsDateTime(Value.ToDateTime());
}

String TDateTimeField::DefaultFormat(TDateTime Value) const { return DateTimeToStr(Value); }

String TDateField::DefaultFormat(TDateTime Value) const { return DateToStr(Value); }

String TTimeField::DefaultFormat(TDateTime Value) const { return TimeToStr(Value); }

String TDateTimeField::GetTextOf(bool DisplayText) const {
  TDateTime v;
  if (!GetValue(v)) return String();
  if (DisplayText && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, v);
  return DefaultFormat(v);
}

// ==== TSQLTimeStampField ====

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& Value) {
  if (Value.Year == 0 && Value.Month == 0 && Value.Day == 0)
    return EncodeTime(Value.Hour, Value.Minute, Value.Second, int(Value.Fractions));
  TDateTime result;
  if (!TryEncodeDateTime(Value.Year, Value.Month, Value.Day, Value.Hour, Value.Minute, Value.Second,
                         int(Value.Fractions), result))
    DatabaseError(String::fromUtf8(DBConsts::SInvalidSqlTimeStamp));
  return result;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime Value) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(Value, y, mo, d, h, mi, s, ms);
  TSQLTimeStamp r;
  r.Year = std::int16_t(y);
  r.Month = std::uint16_t(mo);
  r.Day = std::uint16_t(d);
  r.Hour = std::uint16_t(h);
  r.Minute = std::uint16_t(mi);
  r.Second = std::uint16_t(s);
  r.Fractions = std::uint32_t(ms);
  return r;
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TField(AOwner) { FDataType = ftTimeStamp; }

void TSQLTimeStampField::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

TSQLTimeStamp TSQLTimeStampField::GetAsSQLTimeStamp() const {
  TSQLTimeStamp v;
  if (!GetData(&v)) return TSQLTimeStamp();
  return v;
}

void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& Value) { SetData(&Value); }

Variant TSQLTimeStampField::GetAsVariant() const {
  if (IsNull()) return Null();
  return Variant(SQLTimeStampToDateTime(GetAsSQLTimeStamp()));
}

TDateTime TSQLTimeStampField::GetAsDateTime() const {
  if (IsNull()) return TDateTime(0.0);
  return SQLTimeStampToDateTime(GetAsSQLTimeStamp());
}

void TSQLTimeStampField::SetAsDateTime(TDateTime Value) { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(Value)); }

String TSQLTimeStampField::GetAsString() const { return GetTextOf(false); }

void TSQLTimeStampField::SetAsString(const String& Value) {
  if (Value.trimmed().isEmpty()) {
    Clear();
    return;
  }
  TDateTime v;
  if (!TryStrToDateTime(Value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidDateTimeValue, {Value, DisplayName()});
  SetAsDateTime(v);
}

void TSQLTimeStampField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsString(Value.ToString());
  else SetAsDateTime(Value.ToDateTime());
}

String TSQLTimeStampField::GetTextOf(bool DisplayText) const {
  if (IsNull()) return String();
  TDateTime v = GetAsDateTime();
  if (DisplayText && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, v);
  return DateTimeToStr(v);
}
