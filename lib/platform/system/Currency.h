// Currency: a fixed-point amount held as a 64-bit count of ten-thousandths, so that sums of
// money add up exactly. Conversions from double round half to even at the fourth decimal,
// as the runtime does.
#pragma once

#include "system/String.h"

#include <cstdint>

class Currency {
public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  constexpr Currency(int value) : FRaw(std::int64_t(value) * kScale) {}  // every int fits
  // Whole amounts past ±922337203685477 raise EOverflow.
  constexpr Currency(long value) : FRaw(CheckedScale(value)) {}
  constexpr Currency(long long value) : FRaw(CheckedScale(value)) {}
  /// Rounds to the nearest ten-thousandth, ties to even; raises EOverflow when out of range.
  Currency(double value);

  /// A Currency from its raw count of ten-thousandths.
  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.FRaw = raw;
    return c;
  }
  constexpr std::int64_t Raw() const { return FRaw; }
  double ToDouble() const { return double(FRaw) / double(kScale); }
  /// Rounded to an integer, ties to even.
  std::int64_t Round() const;
  /// Truncated toward zero.
  constexpr std::int64_t Trunc() const { return FRaw / kScale; }

  // Sums, differences, negations, products and quotients whose result is out of range raise
  // EOverflow: an amount never wraps round to one of the opposite sign.
  friend constexpr Currency operator+(Currency a, Currency b) {
    std::int64_t raw = 0;
    if (__builtin_add_overflow(a.FRaw, b.FRaw, &raw)) RaiseCurrencyOverflow();
    return FromRaw(raw);
  }
  friend constexpr Currency operator-(Currency a, Currency b) {
    std::int64_t raw = 0;
    if (__builtin_sub_overflow(a.FRaw, b.FRaw, &raw)) RaiseCurrencyOverflow();
    return FromRaw(raw);
  }
  friend constexpr Currency operator-(Currency a) { return Currency() - a; }
  /// Exact product rounded half to even at the fourth decimal.
  friend Currency operator*(Currency a, Currency b);
  /// Quotient rounded half to even; raises EZeroDivide for a zero divisor.
  friend Currency operator/(Currency a, Currency b);
  constexpr Currency& operator+=(Currency o) { return *this = *this + o; }
  constexpr Currency& operator-=(Currency o) { return *this = *this - o; }
  Currency& operator*=(Currency o) { return *this = *this * o; }
  Currency& operator/=(Currency o) { return *this = *this / o; }

  friend constexpr bool operator==(Currency a, Currency b) { return a.FRaw == b.FRaw; }
  friend constexpr bool operator!=(Currency a, Currency b) { return a.FRaw != b.FRaw; }
  friend constexpr bool operator<(Currency a, Currency b) { return a.FRaw < b.FRaw; }
  friend constexpr bool operator<=(Currency a, Currency b) { return a.FRaw <= b.FRaw; }
  friend constexpr bool operator>(Currency a, Currency b) { return a.FRaw > b.FRaw; }
  friend constexpr bool operator>=(Currency a, Currency b) { return a.FRaw >= b.FRaw; }

private:
  static constexpr std::int64_t CheckedScale(long long value) {
    std::int64_t raw = 0;
    if (__builtin_mul_overflow(std::int64_t(value), kScale, &raw)) RaiseCurrencyOverflow();
    return raw;
  }
  /// Raises EOverflow with the currency text; out of line so that this header needs no exceptions.
  [[noreturn]] static void RaiseCurrencyOverflow();

  std::int64_t FRaw = 0;
};

/// Shortest text with the decimal comma: 1,5 / -0,0001 / 12.
String CurrToStr(Currency value);
/// The same exact text with the given separator (a form resource writes a point).
String CurrToStr(Currency value, QChar decimalSeparator);
/// Reads an amount with the decimal comma; raises EConvertError "'%s' is not a valid floating point value".
Currency StrToCurr(const String& text);
bool TryStrToCurr(const String& text, Currency& value);
/// Reads [sign]digits[separator digits][e[sign]digits] digit by digit, never through a double, so
/// that every amount of the range reads exactly; more decimals round half to even. False for
/// other text or an amount out of range. Blanks around the number are let pass. Rounded, when
/// given, tells whether decimals past the fourth were dropped.
bool TryDecimalToCurr(QStringView text, QChar decimalSeparator, Currency& value, bool* rounded = nullptr);
Currency StrToCurrDef(const String& text, Currency defaultValue);
Currency FloatToCurr(double value);
bool TryFloatToCurr(double value, Currency& result);
