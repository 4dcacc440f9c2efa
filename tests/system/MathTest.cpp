// Rounding and MulDiv as the runtime and the system do them.
#include "system/Math.h"

#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

// Ties go to the even neighbour, so 2.5 and -2.5 give 2 and -2 while 3.5 gives 4. 1e15 + 0.5 is
// held exactly, because the spacing of doubles near 1e15 is 0.125, so it is a true tie and rounds
// to the even 1e15.
TEST(Math, RoundIsHalfToEven) {
  const struct {
    double Value;
    long long Expected;
  } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999999, 2}, {2.5000001, 3}, {-2.6, -3}, {1e15 + 0.5, 1000000000000000LL}, {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Round(c.Value), c.Expected) << c.Value;
}

TEST(Math, TruncGoesTowardZero) {
  EXPECT_EQ(Trunc(2.9), 2);
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Trunc(-0.1), 0);
  // Frac keeps the sign of its argument: -2.25 minus its truncated part -2 leaves -0.25.
  EXPECT_DOUBLE_EQ(Frac(-2.25), -0.25);
}

// NaN and infinity have no integer, and 1e19 is above the signed 64-bit maximum of about 9.22e18,
// so each throws EInvalidOp; -9.2e18 lies just inside the range.
TEST(Math, RoundAndTruncRejectValuesWithoutAnInteger) {
  EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
  EXPECT_THROW(Round(std::numeric_limits<double>::infinity()), EInvalidOp);
  EXPECT_THROW(Trunc(1e19), EInvalidOp);
  EXPECT_EQ(Round(-9.2e18), -9200000000000000000LL);
}

// For every sign mix the tie goes away from zero, and -1 is the answer both for a zero denominator
// and for a quotient that does not fit an int. For example, 2000000000 * 3 is 6e9, past 32 bits,
// yet it divides back to 2000000000.
TEST(Math, MulDivRoundsHalfAwayFromZeroAndFlagsZeroDivisor) {
  const struct {
    int Number, Numerator, Denominator, Expected;
  } cases[] = {
      {10, 3, 4, 8},     // 7.5 -> 8
      {-10, 3, 4, -8},   // -7.5 -> -8
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, 4, 8},
      {5, 1, 2, 3},      // 2.5 -> 3, not 2 as Round would give
      {7, 1, 3, 2},      // 2.33 -> 2
      {8, 1, 3, 3},      // 2.67 -> 3
      {100, 96, 96, 100},
      {1, 1, 0, -1},
      {0, 5, 0, -1},
      {2000000000, 2, 1, -1},          // does not fit 32 bits
      {2000000000, 3, 3, 2000000000},  // the 64-bit product keeps it exact
      {-2147483647, 1, 1, -2147483647},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Expected)
        << c.Number << "*" << c.Numerator << "/" << c.Denominator;
}

TEST(Math, RoundToAndSimpleRoundTo) {
  // RoundTo(2.5, 0) gives 2, as ties go to even, while SimpleRoundTo takes ties away from zero in
  // both directions.
  EXPECT_DOUBLE_EQ(RoundTo(1.235, -2), 1.24);   // 1.235 is stored a little above
  EXPECT_DOUBLE_EQ(RoundTo(2.5, 0), 2.0);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(2.5, 0), 3.0);
  EXPECT_DOUBLE_EQ(SimpleRoundTo(-2.5, 0), -3.0);
}
