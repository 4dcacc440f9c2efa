// Internal: a double as decimal digits, the way the runtime's formatting routines see it.
// value = 0.d1d2...dn * 10^Exponent; the digits are rounded half away from zero from an
// 18-digit expansion, which is why FormatFloat('0', 2.5) gives "3" while Round(2.5) gives 2.
#pragma once

#include "system/Currency.h"

#include <string>

struct TFloatDecimal {
  bool Negative = false;
  bool Nan = false;
  bool Infinite = false;
  int Exponent = 0;
  std::string Digits;  // no trailing zeros; empty for zero
};

/// Rounds to at most `precision` significant digits and to at most `decimals` digits after the
/// decimal point (pass a large value for no limit on decimals).
TFloatDecimal ToFloatDecimal(double value, int precision, int decimals);
/// The same from a currency's own digits (up to 19 significant ones), never through a double.
TFloatDecimal CurrencyToDecimal(Currency value, int precision, int decimals);
