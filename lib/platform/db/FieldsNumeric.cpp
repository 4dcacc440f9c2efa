// The numeric field classes: integers of each width, large integers, floats, currency and BCD.
// Texts use DisplayFormat (grid) or EditFormat (editor) through FormatFloat; without a format
// integers print plainly and floats with the general format at the field's precision.
#include "db/Fields.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "system/Format.h"
#include "system/Math.h"

#include <cstdint>
#include <cstring>

namespace {

// Picks the format for GetTextOf. The display format is used when displayText is true or
// EditFormat is empty, otherwise the edit format is used. For example, editing with EditFormat
// "0.00" uses "0.00", while editing with an empty EditFormat falls back to DisplayFormat.
String ChooseFormat(bool displayText, const String& displayFormat, const String& editFormat) {
  return displayText || editFormat.isEmpty() ? displayFormat : editFormat;
}

// Writes a native number: as a Variant of the buffer's type where the dataset takes one, else
// through the buffer.
template <class T>
void SetNativeValue(TField* field, T value) {
  // The value is taken by value, so &value points at a local of type T. The buffer write is
  // therefore exactly as wide as T, for example 2 bytes for std::int16_t.
  if (!field->SetDataValue(Variant(value))) field->SetData(&value);
}

}  // namespace

// ==== TNumericField ====

TNumericField::TNumericField(TComponent* aOwner) : TField(aOwner) {
  FAlignment = taRightJustify;
  FDefaultAlignment = taRightJustify;
}

void TNumericField::SetDisplayFormat(const String& value) {
  // The early return means setting the same format again does not call PropertyChanged.
  if (FDisplayFormat == value) return;
  FDisplayFormat = value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& value) {
  if (FEditFormat == value) return;
  FEditFormat = value;
  PropertyChanged(false);
}

// Digits and both signs pass for every numeric type. The decimal separator, 'E' and 'e' pass only
// for float, currency and BCD types, so an integer field rejects '.'. Each character is checked
// alone, not by its position, so "1-2" passes this check.
bool TNumericField::IsValidChar(QChar inputChar) const {
  if (inputChar.isDigit() || inputChar == QLatin1Char('+') || inputChar == QLatin1Char('-')) return true;
  bool floating = FDataType == ftFloat || FDataType == ftCurrency || FDataType == ftBCD || FDataType == ftFMTBcd;
  if (!floating) return false;
  return inputChar == FormatSettings().DecimalSeparator || inputChar == QLatin1Char('E') ||
         inputChar == QLatin1Char('e');
}

// ==== TIntegerField and its narrower kin ====

TIntegerField::TIntegerField(TComponent* aOwner) : TNumericField(aOwner) { FDataType = ftInteger; }

TSmallintField::TSmallintField(TComponent* aOwner) : TIntegerField(aOwner) {
  FDataType = ftSmallint;
  // These native bounds are what RangeError reports when MinValue and MaxValue are both zero.
  FMinRange = INT16_MIN;
  FMaxRange = INT16_MAX;
}

TWordField::TWordField(TComponent* aOwner) : TIntegerField(aOwner) {
  FDataType = ftWord;
  FMinRange = 0;
  FMaxRange = UINT16_MAX;
}

TAutoIncField::TAutoIncField(TComponent* aOwner) : TIntegerField(aOwner) { FDataType = ftAutoInc; }

// Reads the buffer at the width of the data type and widens it to int. A word of 65535 still fits.
// The default branch covers ftInteger, ftAutoInc and any other type, using 32 bits. The function
// returns false when GetData does, and value is then left untouched.
bool TIntegerField::GetValue(int& value) const {
  switch (FDataType) {
    case ftSmallint: {
      std::int16_t v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
    case ftWord: {
      std::uint16_t v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
    default: {
      std::int32_t v = 0;
      if (!GetData(&v)) return false;
      value = v;
      return true;
    }
  }
}

// User limits win when either one is non-zero, otherwise the native range is reported. For
// example, a smallint with no MinValue/MaxValue given 40000 reports the range -32768 to 32767.
void TIntegerField::RangeError(long long value) const {
  long long low = FMinRange, high = FMaxRange;
  if (FMinValue != 0 || FMaxValue != 0) {
    low = FMinValue;
    high = FMaxValue;
  }
  DatabaseErrorFmt(DBConsts::SFieldRangeError,
                   {IntToStr(value), GetDisplayName(), IntToStr(low), IntToStr(high)});
}

// The Variant takes the field's own width, short or unsigned short for the 16-bit types. A field
// with no data gives Null.
Variant TIntegerField::GetAsVariant() const {
  int v;
  if (!GetValue(v)) return Null();
  if (FDataType == ftSmallint) return Variant(short(v));
  if (FDataType == ftWord) return Variant((unsigned short)v);
  return Variant(v);
}

// No data reads as 0 here and as an empty string in GetAsString.
int TIntegerField::GetAsInteger() const {
  int v;
  return GetValue(v) ? v : 0;
}

String TIntegerField::GetAsString() const {
  int v;
  return GetValue(v) ? IntToStr(v) : String();
}

// CheckRange runs before the value is narrowed to the width of the data type.
void TIntegerField::SetAsInteger(int value) {
  CheckRange(value);
  switch (FDataType) {
    case ftSmallint:
      SetNativeValue(this, std::int16_t(value));
      break;
    case ftWord:
      SetNativeValue(this, std::uint16_t(value));
      break;
    default:
      SetNativeValue(this, std::int32_t(value));
      break;
  }
}

// The value is checked at full 64-bit width before the cast to int truncates it.
void TIntegerField::SetAsLargeInt(long long value) {
  CheckRange(value);
  SetAsInteger(int(value));
}

// The value is rounded first and then tested against the 32-bit limits. For example, 2.6 becomes 3
// and passes on to SetAsLargeInt for the field's own range check.
void TIntegerField::SetAsFloat(double value) {
  double rounded = double(Round(value));
  if (rounded < double(INT32_MIN) || rounded > double(INT32_MAX))
    DatabaseErrorFmt(DBConsts::SFieldRangeError,
                     {FloatToStr(value), GetDisplayName(), IntToStr(FMinRange), IntToStr(FMaxRange)});
  SetAsLargeInt((long long)rounded);
}

// Only an exactly empty string clears the field. Any other text is trimmed and then parsed as a
// 64-bit integer, so the range check sees large values whole.
void TIntegerField::SetAsString(const String& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  long long v;
  if (!TryStrToInt64(value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {value, GetDisplayName()});
  SetAsLargeInt(v);
}

// Strings are parsed and floats are rounded through SetAsFloat. Every other Variant goes through
// ToInt64.
void TIntegerField::SetVarValue(const Variant& value) {
  if (VarIsStr(value)) {
    SetAsString(value.ToString());
    return;
  }
  if (VarIsFloat(value)) {
    SetAsFloat(value.ToDouble());
    return;
  }
  SetAsLargeInt(value.ToInt64());
}

// A field with no data shows as empty. With a format, the int is passed to FormatFloat; without
// one, it is printed plainly.
String TIntegerField::GetTextOf(bool displayText) const {
  int v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(displayText, FDisplayFormat, FEditFormat);
  return fmt.isEmpty() ? IntToStr(v) : FormatFloat(fmt, v);
}

// ==== TLargeintField ====

TLargeintField::TLargeintField(TComponent* aOwner) : TNumericField(aOwner) { FDataType = ftLargeint; }

// Always reads an 8-byte buffer, whatever the field's data type.
bool TLargeintField::GetValue(long long& value) const {
  std::int64_t v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

Variant TLargeintField::GetAsVariant() const {
  long long v;
  return GetValue(v) ? Variant(v) : Null();
}

long long TLargeintField::GetAsLargeInt() const {
  long long v;
  return GetValue(v) ? v : 0;
}

// Values outside the 32-bit range report SFieldOutOfRange. A field with no data gives 0 through
// GetAsLargeInt.
int TLargeintField::GetAsInteger() const {
  long long v = GetAsLargeInt();
  if (v < INT32_MIN || v > INT32_MAX)
    DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {GetDisplayName()});
  return int(v);
}

String TLargeintField::GetAsString() const {
  long long v;
  return GetValue(v) ? IntToStr(v) : String();
}

// Writes the 8-byte buffer directly through SetData, with no MinValue/MaxValue check.
void TLargeintField::SetAsLargeInt(long long value) {
  std::int64_t v = value;
  SetData(&v);
}

void TLargeintField::SetAsFloat(double value) {
  // The ±9.2e18 bounds sit just inside the int64 limit of about ±9.223e18, so any value that
  // passes fits the result of Round.
  if (value < -9.2e18 || value > 9.2e18) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {GetDisplayName()});
  SetAsLargeInt(Round(value));
}

void TLargeintField::SetAsString(const String& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  long long v;
  if (!TryStrToInt64(value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {value, GetDisplayName()});
  SetAsLargeInt(v);
}

// Uses the same dispatch as TIntegerField::SetVarValue: string, then float, then integer.
void TLargeintField::SetVarValue(const Variant& value) {
  if (VarIsStr(value)) SetAsString(value.ToString());
  else if (VarIsFloat(value)) SetAsFloat(value.ToDouble());
  else SetAsLargeInt(value.ToInt64());
}

String TLargeintField::GetTextOf(bool displayText) const {
  long long v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(displayText, FDisplayFormat, FEditFormat);
  // With a format, the value goes through a double. Above 2^53 (9007199254740992) the formatted
  // text can lose low digits, while the unformatted IntToStr output stays exact.
  return fmt.isEmpty() ? IntToStr(v) : FormatFloat(fmt, double(v));
}

// ==== TFloatField ====

TFloatField::TFloatField(TComponent* aOwner) : TNumericField(aOwner) { FDataType = ftFloat; }

TCurrencyField::TCurrencyField(TComponent* aOwner) : TFloatField(aOwner) {
  FDataType = ftCurrency;
  // Turning on the currency flag makes GetTextOf use currency formats when no DisplayFormat or
  // EditFormat is set.
  SetCurrency(true);
}

void TFloatField::SetCurrency(bool value) {
  if (FCurrency == value) return;
  FCurrency = value;
  PropertyChanged(false);
}

// Precision is clamped to 2..15 before the change check, so 20 is stored as 15 and 0 as 2.
void TFloatField::SetPrecision(int value) {
  if (value < 2) value = 2;
  if (value > 15) value = 15;
  if (FPrecision == value) return;
  FPrecision = value;
  PropertyChanged(false);
}

bool TFloatField::GetValue(double& value) const {
  double v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

Variant TFloatField::GetAsVariant() const {
  double v;
  return GetValue(v) ? Variant(v) : Null();
}

double TFloatField::GetAsFloat() const {
  double v;
  return GetValue(v) ? v : 0.0;
}

// A field with no data reads as 0.0 first, so it rounds to 0.
int TFloatField::GetAsInteger() const { return int(Round(GetAsFloat())); }

long long TFloatField::GetAsLargeInt() const { return Round(GetAsFloat()); }

Currency TFloatField::GetAsCurrency() const { return Currency(GetAsFloat()); }

String TFloatField::GetAsString() const {
  double v;
  return GetValue(v) ? FloatToStr(v) : String();
}

void TFloatField::SetAsFloat(double value) {
  // Both limits at zero means no bound. For example, with MinValue 0 and MaxValue 100, the value
  // 150 is reported, while 0 to 100 is written.
  if ((FMinValue != 0 || FMaxValue != 0) && (value < FMinValue || value > FMaxValue))
    DatabaseErrorFmt(DBConsts::SFieldRangeError,
                     {FloatToStr(value), GetDisplayName(), FloatToStr(FMinValue), FloatToStr(FMaxValue)});
  SetNativeValue(this, value);
}

// As with integers, only an exactly empty string clears the field. Other text is trimmed before
// TryStrToFloat.
void TFloatField::SetAsString(const String& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  double v;
  if (!TryStrToFloat(value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {value, GetDisplayName()});
  SetAsFloat(v);
}

void TFloatField::SetVarValue(const Variant& value) {
  if (VarIsStr(value)) SetAsString(value.ToString());
  else SetAsFloat(value.ToDouble());
}

// An explicit format wins. Otherwise a currency field shows ffCurrency in the grid and ffFixed in
// the editor, both with CurrencyDecimals digits. A plain float uses ffGeneral with FPrecision
// significant digits.
String TFloatField::GetTextOf(bool displayText) const {
  double v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(displayText, FDisplayFormat, FEditFormat);
  if (!fmt.isEmpty()) return FormatFloat(fmt, v);
  if (FCurrency)
    return FloatToStrF(v, displayText ? ffCurrency : ffFixed, FPrecision, FormatSettings().CurrencyDecimals);
  return FloatToStrF(v, ffGeneral, FPrecision, 0);
}

// ==== TBCDField ====

TBCDField::TBCDField(TComponent* aOwner) : TNumericField(aOwner) {
  FDataType = ftBCD;
  FSize = 4;
}

TFMTBCDField::TFMTBCDField(TComponent* aOwner) : TBCDField(aOwner) {
  FDataType = ftFMTBcd;
  FSize = 8;
}

void TBCDField::SetCurrency(bool value) {
  if (FCurrency == value) return;
  FCurrency = value;
  PropertyChanged(false);
}

// BCD and FMTBcd values are both read into a Currency.
bool TBCDField::GetValue(Currency& value) const {
  Currency v;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

Variant TBCDField::GetAsVariant() const {
  Currency v;
  return GetValue(v) ? Variant(v) : Null();
}

Currency TBCDField::GetAsCurrency() const {
  Currency v;
  return GetValue(v) ? v : Currency();
}

// Rounds the Currency value, and a field with no data gives 0.
int TBCDField::GetAsInteger() const { return int(GetAsCurrency().Round()); }

long long TBCDField::GetAsLargeInt() const { return GetAsCurrency().Round(); }

String TBCDField::GetAsString() const {
  Currency v;
  return GetValue(v) ? CurrToStr(v) : String();
}

void TBCDField::SetAsCurrency(Currency value) {
  // Uses the same rule as TFloatField::SetAsFloat, in Currency: zero for both limits means
  // unbounded.
  if ((FMinValue != Currency() || FMaxValue != Currency()) && (value < FMinValue || value > FMaxValue))
    DatabaseErrorFmt(DBConsts::SFieldRangeError, {CurrToStr(value), GetDisplayName(), CurrToStr(FMinValue),
                                                  CurrToStr(FMaxValue)});
  SetData(&value);
}

void TBCDField::SetAsString(const String& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  Currency v;
  if (!TryStrToCurr(value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {value, GetDisplayName()});
  SetAsCurrency(v);
}

// Strings are parsed by SetAsString. Every other Variant is converted with ToCurrency, so there is
// no separate float path.
void TBCDField::SetVarValue(const Variant& value) {
  if (VarIsStr(value)) SetAsString(value.ToString());
  else SetAsCurrency(value.ToCurrency());
}

// Follows the same order as TFloatField::GetTextOf, but uses FormatCurr and CurrToStrF. The
// general format here has no precision limit.
String TBCDField::GetTextOf(bool displayText) const {
  Currency v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(displayText, FDisplayFormat, FEditFormat);
  if (!fmt.isEmpty()) return FormatCurr(fmt, v);
  if (FCurrency) return CurrToStrF(v, displayText ? ffCurrency : ffFixed, FormatSettings().CurrencyDecimals);
  return CurrToStrF(v, ffGeneral, 0);
}
