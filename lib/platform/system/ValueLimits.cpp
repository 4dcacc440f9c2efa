// Scaling inside a value's range.
#include "system/ValueLimits.h"

#include <algorithm>

// A negative d is moved onto the value so the divisor is positive. Half the divisor, added away
// from zero, rounds halves outward: 5*1/2 gives (5+1)/2 = 3, and -5*1/2 gives -3.
long long ScaleExact(long long value, int m, int d) {
  if (d == 0) return value;
  long long a = value, divisor = d;
  if (divisor < 0) {
    a = -a;
    divisor = -divisor;
  }
  const long long product = a * m;
  return product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor;
}

int ScaleWithin(int value, int m, int d, int limit) {
  return static_cast<int>(std::clamp<long long>(ScaleExact(value, m, d), -static_cast<long long>(limit), limit));
}
