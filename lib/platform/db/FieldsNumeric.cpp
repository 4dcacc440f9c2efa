// The numeric field classes: integers of each width, large integers, floats, currency and BCD.
// Texts use DisplayFormat (grid) or EditFormat (editor) through FormatFloat; without a format
// integers print plainly and floats with the general format at the field's precision.
#include <cstdint>
#include <cstring>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/Format.h"
#include "system/Math.h"

namespace {

String ChooseFormat(bool DisplayText, const String& displayFormat, const String& editFormat) {
  return DisplayText || editFormat.isEmpty() ? displayFormat : editFormat;
}

}  // namespace

// ==== TNumericField ====

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
  FAlignment = taRightJustify;
  FDefaultAlignment = taRightJustify;
}

void TNumericField::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& Value) {
  if (FEditFormat == Value) return;
  FEditFormat = Value;
  PropertyChanged(false);
}

bool TNumericField::IsValidChar(QChar InputChar) const {
  if (InputChar.isDigit() || InputChar == QLatin1Char('+') || InputChar == QLatin1Char('-')) return true;
  bool floating = FDataType == ftFloat || FDataType == ftCurrency || FDataType == ftBCD || FDataType == ftFMTBcd;
  if (!floating) return false;
  return InputChar == FormatSettings().DecimalSeparator || InputChar == QLatin1Char('E') ||
         InputChar == QLatin1Char('e');
}

// ==== TIntegerField and its narrower kin ====

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { FDataType = ftInteger; }

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
  FDataType = ftSmallint;
  FMinRange = INT16_MIN;
  FMaxRange = INT16_MAX;
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
  FDataType = ftWord;
  FMinRange = 0;
  FMaxRange = UINT16_MAX;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { FDataType = ftAutoInc; }

bool TIntegerField::GetValue(int& Value) const {
  switch (FDataType) {
    case ftSmallint: {
      std::int16_t v = 0;
      if (!GetData(&v)) return false;
      Value = v;
      return true;
    }
    case ftWord: {
      std::uint16_t v = 0;
      if (!GetData(&v)) return false;
      Value = v;
      return true;
    }
    default: {
      std::int32_t v = 0;
      if (!GetData(&v)) return false;
      Value = v;
      return true;
    }
  }
}

void TIntegerField::CheckRange(long long Value) const {
  long long low = FMinRange, high = FMaxRange;
  if (FMinValue != 0 || FMaxValue != 0) {
    low = FMinValue;
    high = FMaxValue;
  }
  if (Value >= low && Value <= high) return;
  DatabaseErrorFmt(DBConsts::SFieldRangeError,
                   {IntToStr(Value), DisplayName(), IntToStr(low), IntToStr(high)});
}

Variant TIntegerField::GetAsVariant() const {
  int v;
  if (!GetValue(v)) return Null();
  if (FDataType == ftSmallint) return Variant(short(v));
  if (FDataType == ftWord) return Variant((unsigned short)v);
  return Variant(v);
}

int TIntegerField::GetAsInteger() const {
  int v;
  return GetValue(v) ? v : 0;
}

String TIntegerField::GetAsString() const {
  int v;
  return GetValue(v) ? IntToStr(v) : String();
}

void TIntegerField::SetAsInteger(int Value) {
  CheckRange(Value);
  switch (FDataType) {
    case ftSmallint: {
      std::int16_t v = std::int16_t(Value);
      SetData(&v);
      break;
    }
    case ftWord: {
      std::uint16_t v = std::uint16_t(Value);
      SetData(&v);
      break;
    }
    default: {
      std::int32_t v = Value;
      SetData(&v);
      break;
    }
  }
}

void TIntegerField::SetAsLargeInt(long long Value) {
  CheckRange(Value);
  SetAsInteger(int(Value));
}

void TIntegerField::SetAsFloat(double Value) {
  double rounded = double(Round(Value));
  if (rounded < double(INT32_MIN) || rounded > double(INT32_MAX))
    DatabaseErrorFmt(DBConsts::SFieldRangeError,
                     {FloatToStr(Value), DisplayName(), IntToStr(FMinRange), IntToStr(FMaxRange)});
  SetAsLargeInt((long long)rounded);
}

void TIntegerField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  long long v;
  if (!TryStrToInt64(Value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {Value, DisplayName()});
  SetAsLargeInt(v);
}

void TIntegerField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.ToString());
    return;
  }
  if (VarIsFloat(Value)) {
    SetAsFloat(Value.ToDouble());
    return;
  }
  SetAsLargeInt(Value.ToInt64());
}

String TIntegerField::GetTextOf(bool DisplayText) const {
  int v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(DisplayText, FDisplayFormat, FEditFormat);
  return fmt.isEmpty() ? IntToStr(v) : FormatFloat(fmt, v);
}

// ==== TLargeintField ====

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) { FDataType = ftLargeint; }

bool TLargeintField::GetValue(long long& Value) const {
  std::int64_t v = 0;
  if (!GetData(&v)) return false;
  Value = v;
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

int TLargeintField::GetAsInteger() const {
  long long v = GetAsLargeInt();
  if (v < INT32_MIN || v > INT32_MAX)
    DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  return int(v);
}

String TLargeintField::GetAsString() const {
  long long v;
  return GetValue(v) ? IntToStr(v) : String();
}

void TLargeintField::SetAsLargeInt(long long Value) {
  std::int64_t v = Value;
  SetData(&v);
}

void TLargeintField::SetAsFloat(double Value) {
  if (Value < -9.2e18 || Value > 9.2e18) DatabaseErrorFmt(DBConsts::SFieldOutOfRange, {DisplayName()});
  SetAsLargeInt(Round(Value));
}

void TLargeintField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  long long v;
  if (!TryStrToInt64(Value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidIntegerValue, {Value, DisplayName()});
  SetAsLargeInt(v);
}

void TLargeintField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsString(Value.ToString());
  else if (VarIsFloat(Value)) SetAsFloat(Value.ToDouble());
  else SetAsLargeInt(Value.ToInt64());
}

String TLargeintField::GetTextOf(bool DisplayText) const {
  long long v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(DisplayText, FDisplayFormat, FEditFormat);
  return fmt.isEmpty() ? IntToStr(v) : FormatFloat(fmt, double(v));
}

// ==== TFloatField ====

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { FDataType = ftFloat; }

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  FDataType = ftCurrency;
  SetCurrency(true);
}

void TFloatField::SetCurrency(bool Value) {
  if (FCurrency == Value) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TFloatField::SetPrecision(int Value) {
  if (Value < 2) Value = 2;
  if (Value > 15) Value = 15;
  if (FPrecision == Value) return;
  FPrecision = Value;
  PropertyChanged(false);
}

bool TFloatField::GetValue(double& Value) const {
  double v = 0;
  if (!GetData(&v)) return false;
  Value = v;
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

int TFloatField::GetAsInteger() const { return int(Round(GetAsFloat())); }

long long TFloatField::GetAsLargeInt() const { return Round(GetAsFloat()); }

Currency TFloatField::GetAsCurrency() const { return Currency(GetAsFloat()); }

String TFloatField::GetAsString() const {
  double v;
  return GetValue(v) ? FloatToStr(v) : String();
}

void TFloatField::SetAsFloat(double Value) {
  if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
    DatabaseErrorFmt(DBConsts::SFieldRangeError,
                     {FloatToStr(Value), DisplayName(), FloatToStr(FMinValue), FloatToStr(FMaxValue)});
  double v = Value;
  SetData(&v);
}

void TFloatField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  double v;
  if (!TryStrToFloat(Value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {Value, DisplayName()});
  SetAsFloat(v);
}

void TFloatField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsString(Value.ToString());
  else SetAsFloat(Value.ToDouble());
}

String TFloatField::GetTextOf(bool DisplayText) const {
  double v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(DisplayText, FDisplayFormat, FEditFormat);
  if (!fmt.isEmpty()) return FormatFloat(fmt, v);
  if (FCurrency)
    return FloatToStrF(v, DisplayText ? ffCurrency : ffFixed, FPrecision, FormatSettings().CurrencyDecimals);
  return FloatToStrF(v, ffGeneral, FPrecision, 0);
}

// ==== TBCDField ====

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  FDataType = ftBCD;
  FSize = 4;
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TBCDField(AOwner) {
  FDataType = ftFMTBcd;
  FSize = 8;
}

void TBCDField::SetCurrency(bool Value) {
  if (FCurrency == Value) return;
  FCurrency = Value;
  PropertyChanged(false);
}

bool TBCDField::GetValue(Currency& Value) const {
  Currency v;
  if (!GetData(&v)) return false;
  Value = v;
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

int TBCDField::GetAsInteger() const { return int(GetAsCurrency().Round()); }

long long TBCDField::GetAsLargeInt() const { return GetAsCurrency().Round(); }

String TBCDField::GetAsString() const {
  Currency v;
  return GetValue(v) ? CurrToStr(v) : String();
}

void TBCDField::SetAsCurrency(Currency Value) { SetData(&Value); }

void TBCDField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  Currency v;
  if (!TryStrToCurr(Value.trimmed(), v)) DatabaseErrorFmt(DBConsts::SInvalidFloatValue, {Value, DisplayName()});
  SetAsCurrency(v);
}

void TBCDField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsString(Value.ToString());
  else SetAsCurrency(Value.ToCurrency());
}

String TBCDField::GetTextOf(bool DisplayText) const {
  Currency v;
  if (!GetValue(v)) return String();
  String fmt = ChooseFormat(DisplayText, FDisplayFormat, FEditFormat);
  if (!fmt.isEmpty()) return FormatCurr(fmt, v);
  if (FCurrency) return CurrToStrF(v, DisplayText ? ffCurrency : ffFixed, FormatSettings().CurrencyDecimals);
  return CurrToStrF(v, ffGeneral, 0);
}
