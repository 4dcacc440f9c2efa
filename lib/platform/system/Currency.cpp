// Currency arithmetic in exact ten-thousandths; products and quotients are rounded half to even.
#include "system/Currency.h"

#include "system/Exceptions.h"
#include "system/Format.h"

#include <cmath>

namespace {

// Divides with the quotient rounded half to even.
__int128 DivRoundHalfEven(__int128 numerator, __int128 denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  __int128 q = numerator / denominator;
  __int128 r = numerator % denominator;
  if (r < 0) {
    r = -r;
    const __int128 twice = r * 2;
    if (twice > denominator || (twice == denominator && (q % 2) != 0)) --q;
  } else {
    const __int128 twice = r * 2;
    if (twice > denominator || (twice == denominator && (q % 2) != 0)) ++q;
  }
  return q;
}

std::int64_t CheckedRaw(__int128 value) {
  if (value > INT64_MAX || value < INT64_MIN) throw EOverflow(SCurrencyOverflow);
  return static_cast<std::int64_t>(value);
}

constexpr double kRawLimit = 9223372036854775807.0;

}  // namespace

bool TryFloatToCurr(double value, Currency& result) {
  const double scaled = value * double(Currency::kScale);
  if (std::isnan(scaled) || scaled >= kRawLimit || scaled < -kRawLimit) return false;
  // nearbyint rounds ties to even in the default rounding mode; written out to not depend on it.
  const double floor = std::floor(scaled);
  const double diff = scaled - floor;
  double rounded = floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0)) rounded = floor + 1;
  result = Currency::FromRaw(static_cast<std::int64_t>(rounded));
  return true;
}

Currency FloatToCurr(double value) {
  Currency c;
  if (TryFloatToCurr(value, c)) return c;
  // Not a number keeps the runtime's floating point text; a number too large gets the currency one.
  if (std::isnan(value)) throw EOverflow();
  throw EOverflow(SCurrencyOverflow);
}

void Currency::RaiseCurrencyOverflow() { throw EOverflow(SCurrencyOverflow); }

Currency::Currency(double value) : FRaw(FloatToCurr(value).FRaw) {}

std::int64_t Currency::Round() const {
  return static_cast<std::int64_t>(DivRoundHalfEven(__int128(FRaw), __int128(kScale)));
}

Currency operator*(Currency a, Currency b) {
  return Currency::FromRaw(CheckedRaw(DivRoundHalfEven(__int128(a.FRaw) * b.FRaw, Currency::kScale)));
}

Currency operator/(Currency a, Currency b) {
  if (b.FRaw == 0) throw EZeroDivide();
  return Currency::FromRaw(CheckedRaw(DivRoundHalfEven(__int128(a.FRaw) * Currency::kScale, b.FRaw)));
}

String CurrToStr(Currency value) {
  const std::int64_t raw = value.Raw();
  const unsigned long long magnitude = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  String text = String::number(magnitude / Currency::kScale);
  unsigned long long fraction = magnitude % Currency::kScale;
  if (fraction != 0) {
    String digits = String::number(fraction).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += FormatSettings().DecimalSeparator + digits;
  }
  return raw < 0 ? QLatin1Char('-') + text : text;
}

bool TryStrToCurr(const String& text, Currency& value) {
  double d = 0;
  if (!TryStrToFloat(text, d)) return false;
  return TryFloatToCurr(d, value);
}

Currency StrToCurr(const String& text) {
  Currency c;
  if (!TryStrToCurr(text, c)) throw EConvertError(Format(QString::fromUtf8(SInvalidFloat), {text}));
  return c;
}

Currency StrToCurrDef(const String& text, Currency defaultValue) {
  Currency c;
  return TryStrToCurr(text, c) ? c : defaultValue;
}
