// Scaling inside a value's range.
#include "system/ValueLimits.h"

#include "system/Math.h"

int ScaleWithin(int value, int m, int d, int limit) {
  if (d == 0) return value;
  // The exact quotient first: past int, MulDiv answers -1.
  const long long scaled = static_cast<long long>(value) * m / d;
  if (scaled > limit || scaled < -static_cast<long long>(limit))
    return static_cast<int>(std::clamp<long long>(scaled, -static_cast<long long>(limit), limit));
  return std::clamp(MulDiv(value, m, d), -limit, limit);
}
