// Currency arithmetic in exact ten-thousandths; products and quotients are rounded half to even.
#include "system/Currency.h"

#include "system/Exceptions.h"
#include "system/Format.h"

#include <algorithm>
#include <cmath>
#include <string>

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

}  // namespace

// The amount of the double's own value, rounded half to even. Past 2^53 ten-thousandths a product
// of the double is rounded to a step of up to 1024 of them, and took the double just past the
// minimum, -922337203685477.625, for the minimum itself: there the whole part and the fraction are
// taken apart, each exact, and the fraction in ten-thousandths is exact as well.
bool TryFloatToCurr(double value, Currency& result) {
  double scaled = value * double(Currency::kScale);
  std::int64_t whole = 0;
  if (!(std::fabs(scaled) < 0x1p53)) {
    if (!(std::fabs(value) < 1e15)) return false;  // out of range, infinite or not a number
    whole = static_cast<std::int64_t>(value);
    scaled = (value - double(whole)) * double(Currency::kScale);
  }
  // nearbyint rounds ties to even in the default rounding mode; written out to not depend on it.
  // The whole part in ten-thousandths is even, so the fraction alone decides a tie.
  const double floor = std::floor(scaled);
  const double diff = scaled - floor;
  double rounded = floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0)) rounded = floor + 1;
  const __int128 raw = __int128(whole) * Currency::kScale + static_cast<std::int64_t>(rounded);
  if (raw > INT64_MAX || raw < INT64_MIN) return false;
  result = Currency::FromRaw(static_cast<std::int64_t>(raw));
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

String CurrToStr(Currency value) { return CurrToStr(value, FormatSettings().DecimalSeparator); }

String CurrToStr(Currency value, QChar decimalSeparator) {
  const std::int64_t raw = value.Raw();
  const unsigned long long magnitude = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  String text = String::number(magnitude / Currency::kScale);
  unsigned long long fraction = magnitude % Currency::kScale;
  if (fraction != 0) {
    String digits = String::number(fraction).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += decimalSeparator + digits;
  }
  return raw < 0 ? QLatin1Char('-') + text : text;
}

namespace {

// A number as its significant digits and the power of ten they are scaled by.
struct TDecimalNumber {
  bool Negative = false;
  std::string Digits;  // without leading zeros
  long long Exponent = 0;
};

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// [sign]digits[separator digits][e[sign]digits], at least one digit before the exponent.
bool ParseDecimal(QStringView text, QChar separator, TDecimalNumber& number) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) number.Negative = text[i++] == QLatin1Char('-');
  bool digits = false;
  auto take = [&](bool fraction) {
    for (; i < n && IsDigit(text[i]); ++i) {
      digits = true;
      if (!number.Digits.empty() || text[i] != QLatin1Char('0')) number.Digits += char(text[i].unicode());
      if (fraction) --number.Exponent;
    }
  };
  take(false);
  if (i < n && text[i] == separator) {
    ++i;
    take(true);
  }
  if (!digits) return false;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) negative = text[i++] == QLatin1Char('-');
    if (i >= n || !IsDigit(text[i])) return false;
    long long exponent = 0;
    // Past a million the number is zero or out of range whatever the digits say.
    for (; i < n && IsDigit(text[i]); ++i) exponent = std::min(exponent * 10 + (text[i].unicode() - '0'), 1000000LL);
    number.Exponent += negative ? -exponent : exponent;
  }
  return i == n;
}

// The number in ten-thousandths, rounded half to even; false when out of range.
bool DecimalToRaw(const TDecimalNumber& number, std::int64_t& raw, bool& rounded) {
  rounded = false;
  raw = 0;
  if (number.Digits.empty()) return true;  // zero, whatever its exponent
  const long long length = static_cast<long long>(number.Digits.size());
  const long long shift = number.Exponent + 4;  // the amount is Digits * 10^shift ten-thousandths
  const long long whole = std::clamp(length + shift, 0LL, length);  // digits before the point
  const long long zeros = std::max(shift, 0LL);
  if (whole + zeros > 19) return false;
  __int128 value = 0;
  for (long long k = 0; k < whole; ++k) value = value * 10 + (number.Digits[size_t(k)] - '0');
  for (long long k = 0; k < zeros; ++k) value *= 10;
  // The digits past the fourth decimal round it; when zeros stand before them they are less than half.
  rounded = whole < length && length + shift < 0;
  if (whole < length && length + shift == whole) {
    const char first = number.Digits[size_t(whole)];
    const bool tail = number.Digits.find_first_not_of('0', size_t(whole) + 1) != std::string::npos;
    rounded = first != '0' || tail;
    if (first > '5' || (first == '5' && (tail || value % 2 != 0))) ++value;
  }
  if (number.Negative) value = -value;
  if (value > INT64_MAX || value < INT64_MIN) return false;
  raw = static_cast<std::int64_t>(value);
  return true;
}

}  // namespace

bool TryDecimalToCurr(QStringView text, QChar decimalSeparator, Currency& value, bool* rounded) {
  TDecimalNumber number;
  if (!ParseDecimal(text.trimmed(), decimalSeparator, number)) return false;
  std::int64_t raw = 0;
  bool cut = false;
  if (!DecimalToRaw(number, raw, cut)) return false;
  value = Currency::FromRaw(raw);
  if (rounded != nullptr) *rounded = cut;
  return true;
}

bool TryStrToCurr(const String& text, Currency& value) {
  return TryDecimalToCurr(text, FormatSettings().DecimalSeparator, value);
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
