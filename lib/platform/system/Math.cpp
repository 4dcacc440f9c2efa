// The runtime's rounding and the system's MulDiv.
#include "system/Math.h"

#include "system/Exceptions.h"

#include <cfenv>
#include <cmath>

namespace {

// 2^63 as a double: the first value that no longer fits a signed 64-bit integer.
constexpr double kTwoPow63 = 9223372036854775808.0;

// Rejects NaN and anything outside [-2^63, 2^63) before the cast; infinities fail the range tests
// too.
std::int64_t CheckedToInt64(double value) {
  if (std::isnan(value) || value >= kTwoPow63 || value < -kTwoPow63) throw EInvalidOp();
  return static_cast<std::int64_t>(value);
}

// Half to even, whatever rounding mode the process may have set.
double RoundHalfEven(double value) {
  // Working from the floor makes a tie exact: -2.5 has floor -3 and diff 0.5, and -3 is odd, so
  // the result is -2.
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace

std::int64_t Round(double value) {
  if (std::isnan(value) || std::isinf(value)) throw EInvalidOp();
  return CheckedToInt64(RoundHalfEven(value));
}

std::int64_t Trunc(double value) {
  if (std::isnan(value) || std::isinf(value)) throw EInvalidOp();
  return CheckedToInt64(std::trunc(value));
}

// Keeps the sign: Frac(-2.75) is -0.75.
double Frac(double value) { return value - std::trunc(value); }
double Int(double value) { return std::trunc(value); }

double RoundTo(double value, int digit) {
  // Digit -2 gives factor 100: 0.125 becomes 12.5, rounds to 12, and the result is 0.12.
  const double factor = std::pow(10.0, -digit);
  return RoundHalfEven(value * factor) / factor;
}

double SimpleRoundTo(double value, int digit) {
  const double factor = std::pow(10.0, -digit);
  // Ties go away from zero: 0.125 gives 0.13 and -0.125 gives -0.13.
  return value < 0 ? std::trunc(value * factor - 0.5) / factor : std::trunc(value * factor + 0.5) / factor;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long a = number;
  long long d = denominator;
  // The divisor's sign is moved onto the number, so the rounding below depends only on the
  // product's sign.
  if (d < 0) {
    a = -a;
    d = -d;
  }
  const long long product = a * numerator;
  const bool positive = (a < 0 && numerator < 0) || (a >= 0 && numerator >= 0);
  // Half away from zero: MulDiv(5,1,2) is (5+1)/2 = 3, and MulDiv(-5,1,2) is (-5-1)/2 = -3.
  const long long result = positive ? (product + d / 2) / d : (product - d / 2) / d;
  // -2147483648 is out of range here too and gives -1.
  if (result > 2147483647LL || result < -2147483647LL) return -1;
  return static_cast<int>(result);
}

int Ceil(double value) { return static_cast<int>(CheckedToInt64(std::ceil(value))); }
int Floor(double value) { return static_cast<int>(CheckedToInt64(std::floor(value))); }
double Power(double base, double exponent) { return std::pow(base, exponent); }
bool IsNan(double value) { return std::isnan(value); }
bool IsInfinite(double value) { return std::isinf(value); }

bool SameValue(double a, double b, double epsilon) {
  // With no epsilon given, the tolerance is 1e-12 of the smaller magnitude, never below 1e-12. For
  // 1000 against 1000.0000000005 that is 1e-9, so the two count as the same.
  if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return a > b ? (a - b) <= epsilon : (b - a) <= epsilon;
}
