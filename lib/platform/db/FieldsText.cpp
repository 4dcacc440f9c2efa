// String, Boolean and date/time fields.
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where the first zero unit is among the first Length units (Length if none). Every text
// written is searched: eight units a step where the processor compares them at once.
qsizetype ZeroUnitOrLength(const char16_t* units, qsizetype length) {
#if defined(__SSE2__)
  // The vector path needs at least eight units, because the final step reads the eight units that
  // end at length.
  if (length >= 8) {
    const __m128i zero = _mm_setzero_si128();
    auto zerosAt = [&](qsizetype i) {
      // Each 16-bit unit equal to zero sets two bits in the byte mask, so half the lowest set
      // bit's index is the unit offset: a zero at unit 3 sets bits 6 and 7, ctz gives 6, and 6 / 2
      // = 3.
      return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)), zero));
    };
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8)
      if (const int found = zerosAt(i)) return i + __builtin_ctz(found) / 2;
    // The last units in one step, which looks at some units searched already (none of them zero).
    if (i < length)
      if (const int found = zerosAt(length - 8)) return length - 8 + __builtin_ctz(found) / 2;
    return length;
  }
#endif
  // Fewer than eight units, or no SSE2: a plain scan that gives the same answer.
  for (qsizetype i = 0; i < length; ++i)
    if (units[i] == 0) return i;
  return length;
}

}  // namespace

// ==== TStringField ====

TStringField::TStringField(TComponent* aOwner) : TField(aOwner) {
  FDataType = ftString;
  // Size counts UTF-16 units, not bytes: the buffers below hold Size units plus one terminator.
  FSize = 20;
}

TWideStringField::TWideStringField(TComponent* aOwner) : TStringField(aOwner) { FDataType = ftWideString; }

TGuidField::TGuidField(TComponent* aOwner) : TStringField(aOwner) {
  FDataType = ftGuid;
  FSize = 38;
}

void TStringField::CheckTypeSize(int value) {
  // Sizes above dsMaxStringSize are refused here, before the base class checks the rest.
  if (value > dsMaxStringSize) DatabaseError(String::fromUtf8(DBConsts::SInvalidFieldSize), GetDataSet());
  TField::CheckTypeSize(value);
}

bool TStringField::GetValue(String& value) const {
  // Zeroed first, so if a dataset writes fewer than Size units the rest still reads as the end of
  // the text.
  TextBuffer buffer(qsizetype(FSize) + 1);
  std::memset(buffer.data(), 0, size_t(buffer.size()) * sizeof(char16_t));
  if (!GetData(buffer.data())) return false;
  buffer[FSize] = 0;  // whatever the dataset wrote, the text ends within the buffer
  // The length stops at the first zero unit: with Size 5 and a buffer holding "ab", then zeros,
  // the value is "ab".
  size_t length = 0;
  while (buffer[qsizetype(length)] != 0) ++length;
  // The units as stored: a leading U+FEFF or U+FFFE is text here, not a byte-order mark.
  value = String(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(length));
  // Fixed-width text comes back without its trailing padding, e.g. "ab   " reads as "ab"; leading
  // spaces are kept.
  if (FFixedChar) {
    while (value.endsWith(QLatin1Char(' '))) value.chop(1);
  }
  return true;
}

// Null when GetValue fails; GetAsString answers an empty string in that case instead.
Variant TStringField::GetAsVariant() const {
  String v;
  return GetValue(v) ? Variant(v) : Null();
}

String TStringField::GetAsString() const {
  String v;
  return GetValue(v) ? v : String();
}

void TStringField::SetAsString(const String& value) {
  // The text the native buffer carries: at most Size units, up to the first zero unit. A
  // dataset that takes it as it is gets it without the buffer (and without copying the units).
  qsizetype length = std::min<qsizetype>(value.size(), std::max(FSize, 0));
  const QChar* units = value.constData();
  length = ZeroUnitOrLength(reinterpret_cast<const char16_t*>(units), length);
  // Nothing was cut, so the original string is handed over as it is; a cut or null text becomes a
  // copy of the kept units.
  if (length == value.size() && !value.isNull()) {
    if (SetDataText(value)) return;
  } else if (SetDataText(length > 0 ? String(units, length) : QStringLiteral(""))) {  // never a null text
    return;
  }
  // SetDataText declined, so the value goes through the native buffer: at most Size units, then
  // zeros up to Size + 1.
  TextBuffer buffer(qsizetype(FSize) + 1);
  qsizetype n = std::min<qsizetype>(value.size(), FSize);
  std::memcpy(buffer.data(), value.utf16(), size_t(n) * sizeof(char16_t));
  std::memset(buffer.data() + n, 0, size_t(FSize + 1 - n) * sizeof(char16_t));
  SetData(buffer.data());
}

int TStringField::GetAsInteger() const {
  String s = GetAsString();
  int v;
  // Surrounding spaces are ignored when parsing, but the error message shows the text as read,
  // together with the field's display name.
  if (!TryStrToInt(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {s, GetDisplayName()});
  return v;
}

long long TStringField::GetAsLargeInt() const {
  String s = GetAsString();
  long long v;
  if (!TryStrToInt64(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {s, GetDisplayName()});
  return v;
}

double TStringField::GetAsFloat() const {
  String s = GetAsString();
  double v;
  if (!TryStrToFloat(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {s, GetDisplayName()});
  return v;
}

// Only the first character decides: a first letter T or Y, in either case, or the digit 1 reads
// true, so "yes" and "1" are true while "no", "0" and "" are false.
bool TStringField::GetAsBoolean() const {
  String s = GetAsString();
  if (s.isEmpty()) return false;
  QChar c = s.at(0).toUpper();
  return c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('1');
}

TDateTime TStringField::GetAsDateTime() const {
  String s = GetAsString();
  TDateTime v;
  if (!TryStrToDateTime(s.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidDateTimeValue, {s, GetDisplayName()});
  return v;
}

// Every variant is converted to text first and stored as a string, truncated as in SetAsString.
void TStringField::SetVarValue(const Variant& value) { SetAsString(value.ToString()); }

// ==== TBooleanField ====

TBooleanField::TBooleanField(TComponent* aOwner) : TField(aOwner) {
  FDataType = ftBoolean;
  // An empty DisplayValues installs the default true and false texts from DBConsts.
  SetDisplayValues(String());
}

// Text before the first ';' names true, the rest names false: "Yes;No" gives true "Yes" and false
// "No", and "Ja" gives true "Ja" with an empty false text.
void TBooleanField::SetDisplayValues(const String& value) {
  FDisplayValues = value;
  if (value.isEmpty()) {
    FTextValues[1] = String::fromUtf8(DBConsts::STextTrue);
    FTextValues[0] = String::fromUtf8(DBConsts::STextFalse);
  } else {
    int p = value.indexOf(QLatin1Char(';'));
    FTextValues[1] = p < 0 ? value : value.left(p);
    FTextValues[0] = p < 0 ? String() : value.mid(p + 1);
  }
  PropertyChanged(true);
}

bool TBooleanField::GetAsBoolean() const {
  std::int16_t v = 0;
  // The native value is a 16-bit integer where any non-zero value is true; a failed read also
  // answers false.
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

void TBooleanField::SetAsBoolean(bool value) {
  // True is stored as -1 and false as 0.
  std::int16_t v = value ? -1 : 0;
  SetData(&v);
}

void TBooleanField::SetAsString(const String& value) {
  int length = value.size();
  // Empty input means whichever state has an empty text, false being checked first; if both texts
  // are set, the field is cleared.
  if (length == 0) {
    if (FTextValues[0].isEmpty()) SetAsBoolean(false);
    else if (FTextValues[1].isEmpty()) SetAsBoolean(true);
    else Clear();
    return;
  }
  // The input only has to match the start of a display text, and the false text is tried first:
  // with "Yes;No", "Y" sets true and "N" sets false.
  if (AnsiCompareText(value, FTextValues[0].left(length)) == 0) SetAsBoolean(false);
  else if (AnsiCompareText(value, FTextValues[1].left(length)) == 0) SetAsBoolean(true);
  else DatabaseErrorFmt(DBConsts::SInvalidBoolValue, {value, GetDisplayName()});
}

void TBooleanField::SetVarValue(const Variant& value) {
  // Strings are parsed against the display texts; any other variant is converted with ToBoolean.
  if (VarIsStr(value)) SetAsString(value.ToString());
  else SetAsBoolean(value.ToBoolean());
}

// ==== TDateTimeField ====

TDateTimeField::TDateTimeField(TComponent* aOwner) : TField(aOwner) { FDataType = ftDateTime; }

TDateField::TDateField(TComponent* aOwner) : TDateTimeField(aOwner) { FDataType = ftDate; }

TTimeField::TTimeField(TComponent* aOwner) : TDateTimeField(aOwner) { FDataType = ftTime; }

void TDateTimeField::SetDisplayFormat(const String& value) {
  if (FDisplayFormat == value) return;
  FDisplayFormat = value;
  PropertyChanged(false);
}

bool TDateTimeField::GetValue(TDateTime& value) const {
  double v = 0;
  // The native value is a double, and it is wrapped in a TDateTime unchanged.
  if (!GetData(&v, false)) return false;
  value = TDateTime(v);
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

void TDateTimeField::SetAsDateTime(TDateTime value) {
  // The dataset gets the chance to take the Variant through SetDataValue first; only if that
  // returns false is the raw double written.
  if (SetDataValue(Variant(value))) return;
  double v = value;
  SetData(&v, false);
}

// Uses the default format, never DisplayFormat, because GetTextOf is called with displayText
// false.
String TDateTimeField::GetAsString() const { return GetTextOf(false); }

void TDateTimeField::SetAsString(const String& value) {
  if (value.trimmed().isEmpty()) {
    Clear();
    return;
  }
  TDateTime v;
  // The parser follows the field type: a TDateField accepts only a date, a TTimeField only a time,
  // and any other type a full date and time.
  bool ok = FDataType == ftDate ? TryStrToDate(value.trimmed(), v)
            : FDataType == ftTime ? TryStrToTime(value.trimmed(), v)
                                  : TryStrToDateTime(value.trimmed(), v);
  if (!ok) DatabaseErrorFmt(DBConsts::SInvalidDateTimeValue, {value, GetDisplayName()});
  SetAsDateTime(v);
}

void TDateTimeField::SetVarValue(const Variant& value) {
  if (VarIsStr(value)) SetAsString(value.ToString());
  else SetAsDateTime(value.ToDateTime());
}

// Each subclass overrides DefaultFormat, so GetTextOf prints just the part its type holds.
String TDateTimeField::DefaultFormat(TDateTime value) const { return DateTimeToStr(value); }

String TDateField::DefaultFormat(TDateTime value) const { return DateToStr(value); }

String TTimeField::DefaultFormat(TDateTime value) const { return TimeToStr(value); }

String TDateTimeField::GetTextOf(bool displayText) const {
  TDateTime v;
  if (!GetValue(v)) return String();
  // Shown as an error in this field only: the rest of the record and of the table stay readable.
  if (!IsDecodableDateTime(v)) return Format(String::fromUtf8(DBConsts::SUnshowableDateTime), {FloatToStr(v.Value())});
  // DisplayFormat applies only to display text; edit text and GetAsString use DefaultFormat.
  if (displayText && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, v);
  return DefaultFormat(v);
}

// For the message, the table is named by PSGetTableName, or by the dataset's name when that is
// empty. The row is shown as "?" when there is no dataset, it is inactive, or RecNo is not
// positive.
void UnshowableDateTimeError(const TField* field, double value) {
  const TDataSet* dataSet = field->GetDataSet();
  String table = dataSet ? dataSet->PSGetTableName() : String();
  if (table.isEmpty() && dataSet) table = dataSet->GetName();
  const int row = dataSet && dataSet->GetActive() ? dataSet->GetRecNo() : -1;
  DatabaseErrorFmt(
      DBConsts::SUnshowableDateTimeAt,
      {FloatToStr(value), field->GetDisplayName(), row > 0 ? String::number(row) : QStringLiteral("?"), table},
      dataSet);
}

// ==== TSQLTimeStampField ====

namespace {
constexpr int kMaxSQLTimeStampYear = 9999;
}  // namespace

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value) {
  // Year, month and day all zero mean a bare time, which is encoded without a date; Fractions are
  // passed as milliseconds.
  if (value.Year == 0 && value.Month == 0 && value.Day == 0)
    return EncodeTime(value.Hour, value.Minute, value.Second, int(value.Fractions));
  TDateTime result;
  // A date that cannot be encoded, such as month 13, raises SInvalidSqlTimeStamp.
  if (!TryEncodeDateTime(value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second,
                         int(value.Fractions), result))
    DatabaseError(String::fromUtf8(DBConsts::SInvalidSqlTimeStamp));
  return result;
}

// The years a time stamp is read back with (SQLTimeStampToDateTime): a date outside them would
// come back as another year (the year is 16 bits) or, before the first year, as a bare time.
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  // A value that cannot be decoded leaves y at 0, so the year check below rejects it the same way
  // it rejects year 10000.
  if (IsDecodableDateTime(value)) DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  if (y < 1 || y > kMaxSQLTimeStampYear) DatabaseError(String::fromUtf8(DBConsts::SInvalidSqlTimeStamp));
  TSQLTimeStamp r;
  r.Year = std::int16_t(y);
  r.Month = std::uint16_t(mo);
  r.Day = std::uint16_t(d);
  r.Hour = std::uint16_t(h);
  r.Minute = std::uint16_t(mi);
  r.Second = std::uint16_t(s);
  // Milliseconds go into Fractions, matching the way SQLTimeStampToDateTime reads them back.
  r.Fractions = std::uint32_t(ms);
  return r;
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* aOwner) : TField(aOwner) { FDataType = ftTimeStamp; }

void TSQLTimeStampField::SetDisplayFormat(const String& value) {
  if (FDisplayFormat == value) return;
  FDisplayFormat = value;
  PropertyChanged(false);
}

TSQLTimeStamp TSQLTimeStampField::GetAsSQLTimeStamp() const {
  TSQLTimeStamp v;
  // A failed read answers a default-constructed time stamp.
  if (!GetData(&v)) return TSQLTimeStamp();
  return v;
}

void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& value) { SetData(&value); }

Variant TSQLTimeStampField::GetAsVariant() const {
  // IsNull is checked first, so an empty field gives Null instead of a converted default time
  // stamp.
  if (IsNull()) return Null();
  return Variant(SQLTimeStampToDateTime(GetAsSQLTimeStamp()));
}

TDateTime TSQLTimeStampField::GetAsDateTime() const {
  if (IsNull()) return TDateTime(0.0);
  return SQLTimeStampToDateTime(GetAsSQLTimeStamp());
}

void TSQLTimeStampField::SetAsDateTime(TDateTime value) { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(value)); }

String TSQLTimeStampField::GetAsString() const { return GetTextOf(false); }

void TSQLTimeStampField::SetAsString(const String& value) {
  if (value.trimmed().isEmpty()) {
    Clear();
    return;
  }
  TDateTime v;
  // Unlike TDateTimeField, a full date-time parse is used here whatever the field holds.
  if (!TryStrToDateTime(value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidDateTimeValue, {value, GetDisplayName()});
  SetAsDateTime(v);
}

void TSQLTimeStampField::SetVarValue(const Variant& value) {
  if (VarIsStr(value)) SetAsString(value.ToString());
  else SetAsDateTime(value.ToDateTime());
}

// Null gives an empty string; otherwise DisplayFormat is used only for display text, and
// DateTimeToStr in every other case.
String TSQLTimeStampField::GetTextOf(bool displayText) const {
  if (IsNull()) return String();
  TDateTime v = GetAsDateTime();
  if (displayText && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, v);
  return DateTimeToStr(v);
}
