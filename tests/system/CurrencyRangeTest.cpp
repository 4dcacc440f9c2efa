// Currency at the ends of its range: results that fit are exact to the last ten-thousandth,
// results that do not raise EOverflow with the currency text instead of wrapping round.
#include "system/Currency.h"

#include "system/Exceptions.h"
#include "system/Format.h"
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

// A double becomes the amount of its own value, rounded half to even to the fourth decimal: near
// the ends of the range a product of the double would be rounded to 1024 ten-thousandths, and
// take the double just past the minimum for the minimum.
TEST(CurrencyRange, DoublesNearTheEndsBecomeTheirOwnAmount) {
  const struct {
    double Value;
    bool Fits;
    std::int64_t Raw;
  } cases[] = {
      {922337203685477.5, true, 9223372036854775000LL},
      {-922337203685477.5, true, -9223372036854775000LL},
      {922337203685477.625, false, 0},   // nearest double to ...477.5807
      {-922337203685477.625, false, 0},  // nearest double to ...477.5808
      {-922337203685477.75, false, 0},
      {900000000000000.125, true, 9000000000000001250LL},
      {-123456789012.34567, true, -1234567890123457LL},
      {0.00015, true, 1},  // the double is 0.000149999...: not a tie
      {2.5, true, 25000},
      {-0.0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    Currency amount;
    ASSERT_EQ(TryFloatToCurr(c.Value, amount), c.Fits);
    if (c.Fits) EXPECT_EQ(amount.Raw(), c.Raw);
  }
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

// Amounts are read from text digit by digit: the whole range is exact, and decimals past the
// fourth round half to even by their digits, not by a double near them.
TEST(CurrencyRange, TextIsReadDigitByDigit) {
  const struct {
    const char* Text;
    bool Reads;
    std::int64_t Raw;
    bool Rounded;
  } cases[] = {
      {"922337203685477,5807", true, kMaxRaw, false},
      {"-922337203685477,5808", true, kMinRaw, false},
      {"922337203685477,5808", false, 0, false},
      {"-922337203685477,5809", false, 0, false},
      {"1234567890123,4567", true, 12345678901234567LL, false},
      {"+1234567890123,45670000", true, 12345678901234567LL, false},
      {"9,22337203685477580749e14", true, kMaxRaw, true},
      {"9,2233720368547758075e14", false, 0, true},
      {"0,00005", true, 0, true},
      {"0,00015", true, 2, true},
      {"-0,00015", true, -2, true},
      {"0,000050001", true, 1, true},
      {"0,0000000000000000000000009", true, 0, true},
      {"00000000000000000000000001,5", true, 15000, false},
      {"1,5e3", true, 15000000, false},
      {"12345E-4", true, 12345, false},
      {"1e-5", true, 0, true},
      {" 7 ", true, 70000, false},
      {"7,", true, 70000, false},
      {",5", true, 5000, false},
      {"0e999999999", true, 0, false},
      {"1e999999999", false, 0, false},
      {"1.5", false, 0, false},
      {"", false, 0, false},
      {"-", false, 0, false},
      {"e5", false, 0, false},
      {"1e", false, 0, false},
      {"1e+", false, 0, false},
      {"--1", false, 0, false},
      {"1 000", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const String text = String::fromUtf8(c.Text);
    Currency value = Currency::FromRaw(-1);
    bool rounded = !c.Rounded;
    ASSERT_EQ(TryDecimalToCurr(text, QLatin1Char(','), value, &rounded), c.Reads);
    Currency viaStr;
    EXPECT_EQ(TryStrToCurr(text, viaStr), c.Reads);
    if (!c.Reads) continue;
    EXPECT_EQ(value.Raw(), c.Raw);
    EXPECT_EQ(viaStr.Raw(), c.Raw);
    EXPECT_EQ(rounded, c.Rounded);
    // A point is the separator of form text.
    Currency withPoint;
    String pointText = text;
    pointText.replace(QLatin1Char(','), QLatin1Char('.'));
    ASSERT_TRUE(TryDecimalToCurr(pointText, QLatin1Char('.'), withPoint));
    EXPECT_EQ(withPoint.Raw(), c.Raw);
  }
  // And back: every decimal is written, with the separator asked for.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(kMaxRaw), QLatin1Char('.')), QStringLiteral("922337203685477.5807"));
  EXPECT_EQ(CurrToStr(Currency::FromRaw(kMinRaw)), QStringLiteral("-922337203685477,5808"));
  EXPECT_EQ(Variant(String::fromUtf8("1234567890123,4567")).ToCurrency().Raw(), 12345678901234567LL);
}

// A format pattern is applied to the amount's own digits: all nineteen of them count.
TEST(CurrencyRange, FormattedFromItsOwnDigits) {
  const struct {
    const char* Format;
    std::int64_t Raw;
    const char* Expected;
  } cases[] = {
      {"0.0000", 12345678901234567LL, "1234567890123,4567"},
      {"0.0000", kMaxRaw, "922337203685477,5807"},
      {"0.0000", kMinRaw, "-922337203685477,5808"},
      {"0.000", kMaxRaw, "922337203685477,581"},
      {"0", 25000, "3"},
      {"0", -25000, "-3"},
      {"0.00;(0.00)", -12345678901234567LL, "(1234567890123,46)"},
      {"0.00;;'zero'", 49, "zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(FormatCurr(String::fromUtf8(c.Format), Currency::FromRaw(c.Raw)), String::fromUtf8(c.Expected));
  }
}
