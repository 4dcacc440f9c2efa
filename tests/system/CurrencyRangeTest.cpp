// Currency at the ends of its range: results that fit are exact to the last ten-thousandth,
// results that do not raise EOverflow with the currency text instead of wrapping round.
#include "system/Currency.h"

#include "system/Exceptions.h"
#include "system/Variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();
// The largest and least whole amounts a Currency holds.
constexpr long long kMaxWhole = kMaxRaw / Currency::kScale;
constexpr long long kMinWhole = kMinRaw / Currency::kScale;

enum class TOp { Add, Sub, AddAssign, SubAssign, Neg, Mul, Div };

struct TRangeCase {
  const char* Name;
  TOp Op;
  std::int64_t A;
  std::int64_t B;
  bool Fits;
  std::int64_t Result;  // raw, when it fits
};

Currency Apply(TOp op, Currency a, Currency b) {
  switch (op) {
    case TOp::Add: return a + b;
    case TOp::Sub: return a - b;
    case TOp::AddAssign: return a += b;
    case TOp::SubAssign: return a -= b;
    case TOp::Neg: return -a;
    case TOp::Mul: return a * b;
    case TOp::Div: return a / b;
  }
  return Currency();
}

// Runs `make` and checks that it raises EOverflow with the currency text.
template <typename F>
void ExpectCurrencyOverflow(F make, const std::string& what) {
  try {
    const Currency c = make();
    ADD_FAILURE() << what << ": no overflow, got raw " << c.Raw();
  } catch (const EOverflow& e) {
    EXPECT_EQ(e.GetMessage(), String::fromUtf8(SCurrencyOverflow)) << what;
  }
}

}  // namespace

TEST(CurrencyRange, ArithmeticAtAndPastTheLimits) {
  const std::int64_t one = Currency::kScale;
  const TRangeCase cases[] = {
      {"max + 0", TOp::Add, kMaxRaw, 0, true, kMaxRaw},
      {"max-1 + tiny", TOp::Add, kMaxRaw - 1, 1, true, kMaxRaw},
      {"max + tiny", TOp::Add, kMaxRaw, 1, false, 0},
      {"max + max", TOp::Add, kMaxRaw, kMaxRaw, false, 0},
      {"min + max", TOp::Add, kMinRaw, kMaxRaw, true, -1},
      {"min + -tiny", TOp::Add, kMinRaw, -1, false, 0},
      {"min + min", TOp::Add, kMinRaw, kMinRaw, false, 0},
      {"max += tiny", TOp::AddAssign, kMaxRaw, 1, false, 0},
      {"min += -tiny", TOp::AddAssign, kMinRaw, -1, false, 0},
      {"min+1 += -tiny", TOp::AddAssign, kMinRaw + 1, -1, true, kMinRaw},
      {"min - tiny", TOp::Sub, kMinRaw, 1, false, 0},
      {"min - min", TOp::Sub, kMinRaw, kMinRaw, true, 0},
      {"-tiny - min", TOp::Sub, -1, kMinRaw, true, kMaxRaw},
      {"0 - min", TOp::Sub, 0, kMinRaw, false, 0},
      {"max - -tiny", TOp::Sub, kMaxRaw, -1, false, 0},
      {"min -= tiny", TOp::SubAssign, kMinRaw, 1, false, 0},
      {"max -= -tiny", TOp::SubAssign, kMaxRaw, -1, false, 0},
      {"max-1 -= -tiny", TOp::SubAssign, kMaxRaw - 1, -1, true, kMaxRaw},
      {"-max", TOp::Neg, kMaxRaw, 0, true, kMinRaw + 1},
      {"-min", TOp::Neg, kMinRaw, 0, false, 0},
      {"max * 1", TOp::Mul, kMaxRaw, one, true, kMaxRaw},
      {"min * 1", TOp::Mul, kMinRaw, one, true, kMinRaw},
      {"max * -1", TOp::Mul, kMaxRaw, -one, true, -kMaxRaw},
      {"min * -1", TOp::Mul, kMinRaw, -one, false, 0},
      {"max * 2", TOp::Mul, kMaxRaw, 2 * one, false, 0},
      {"min / -1", TOp::Div, kMinRaw, -one, false, 0},
      {"max / -1", TOp::Div, kMaxRaw, -one, true, -kMaxRaw},
  };
  for (const TRangeCase& c : cases) {
    const Currency a = Currency::FromRaw(c.A);
    const Currency b = Currency::FromRaw(c.B);
    if (!c.Fits) {
      ExpectCurrencyOverflow([&] { return Apply(c.Op, a, b); }, c.Name);
      continue;
    }
    EXPECT_EQ(Apply(c.Op, a, b).Raw(), c.Result) << c.Name;
  }
}

TEST(CurrencyRange, WholeAmountsAtAndPastTheLimits) {
  struct TWholeCase {
    long long Value;
    bool Fits;
  };
  const TWholeCase cases[] = {
      {kMaxWhole, true},
      {kMinWhole, true},
      {kMaxWhole + 1, false},
      {kMinWhole - 1, false},
      {std::numeric_limits<long long>::max(), false},
      {std::numeric_limits<long long>::min(), false},
  };
  for (const TWholeCase& c : cases) {
    const std::string what = std::to_string(c.Value);
    if (!c.Fits) {
      ExpectCurrencyOverflow([&] { return Currency(c.Value); }, what + " as long long");
      ExpectCurrencyOverflow([&] { return Currency(static_cast<long>(c.Value)); }, what + " as long");
      continue;
    }
    EXPECT_EQ(Currency(c.Value).Raw(), c.Value * Currency::kScale) << what;
    EXPECT_EQ(Currency(static_cast<long>(c.Value)).Raw(), c.Value * Currency::kScale) << what;
  }
  ExpectCurrencyOverflow([] { return Currency(1e300); }, "1e300");
  ExpectCurrencyOverflow([] { return Currency(-9.3e14); }, "-9.3e14");
  EXPECT_EQ(Currency(-9.2e14).Raw(), -9200000000000000000LL);
  // Every int fits.
  EXPECT_EQ(Currency(std::numeric_limits<int>::min()).Raw(),
            std::int64_t(std::numeric_limits<int>::min()) * Currency::kScale);
}

// Variant arithmetic on amounts goes through Currency: the overflow reaches its caller as well.
TEST(CurrencyRange, VariantSumOfAmountsFailsInsteadOfWrapping) {
  const Variant big(Currency::FromRaw(kMaxRaw));
  const Variant tiny(Currency::FromRaw(1));
  ExpectCurrencyOverflow([&] { return (big + tiny).ToCurrency(); }, "variant max + tiny");
  ExpectCurrencyOverflow([&] { return (-big - Variant(Currency::FromRaw(2))).ToCurrency(); },
                         "variant -max - 2 tiny");
  ExpectCurrencyOverflow([&] { return (-(-big - tiny)).ToCurrency(); }, "variant -min");
  EXPECT_EQ((big - tiny).ToCurrency().Raw(), kMaxRaw - 1);
}
