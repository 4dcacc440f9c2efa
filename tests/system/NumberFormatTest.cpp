// Numbers as text in the program's fixed Russian settings: decimal comma, non-breaking space
// between thousands, the runtime's rounding of formatted digits (half away from zero).
#include "system/DateTime.h"
#include "system/Exceptions.h"
#include "system/Format.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// The thousands separator of the fixed settings, a non-breaking space.
String Nb(const char* utf8) {
  // Decoding as UTF-8 keeps the Cyrillic expected texts intact.
  String s = String::fromUtf8(utf8);
  // Each '_' becomes U+00A0, so the tables can show the invisible separator. A real underscore in
  // an expected text would be turned as well.
  s.replace(QLatin1Char('_'), QChar(0x00A0));
  return s;
}

}  // namespace

// FormatSettings hands back by reference the settings the formatting and parsing routines read.
TEST(NumberFormat, SettingsAreFixedRussian) {
  const TFormatSettings& fs = FormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(fs.ThousandSeparator, QChar(0x00A0));
  EXPECT_EQ(fs.DateSeparator, QLatin1Char('.'));
  EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(fs.TimeSeparator, QLatin1Char(':'));
}

TEST(NumberFormat, TheMachinesLocaleDoesNotMatter) {
  // A default-constructed QLocale copies the current default. Restoring it before the checks means
  // later tests start from the machine's default whatever the checks find.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The three pieces are "1234,5", "1 234,50" and "05.03.2024", joined without separators into the
  // single expected string.
  const String text = FloatToStr(1234.5) + FormatFloat(QStringLiteral("#,##0.00"), 1234.5) + DateToStr(EncodeDate(2024, 3, 5));
  double v = 0;
  // Under the English default "1,5" would not mean 1.5, so reading it proves the parser ignores
  // the system locale.
  const bool read = TryStrToFloat(QStringLiteral("1,5"), v);
  QLocale::setDefault(saved);
  EXPECT_EQ(text, Nb("1234,51_234,5005.03.2024"));
  EXPECT_TRUE(read);
  EXPECT_DOUBLE_EQ(v, 1.5);
}

TEST(NumberFormat, FormatFloatPatterns) {
  // '0' forces a digit, '#' shows one only when needed, ',' groups thousands and ';' splits
  // positive, negative and zero sections. The zero section is chosen after rounding, so 0.001 at
  // "0.00" is 0,00 and prints the zero text. The tie cases show the stored value decides: 0.125 is
  // exact and goes away to 0,13, while 2.675 lies below the tie and gives 2,67.
  const struct {
    const char* Format;
    double Value;
    const char* Expected;  // '_' stands for the non-breaking thousands separator
  } cases[] = {
      {"0.#####", 1.5, "1,5"},
      {"0.#####", 1, "1"},
      {"0.#####", 0.123456, "0,12346"},
      {"0.#####", -0.000001, "0"},
      {"0.00", 1, "1,00"},
      {"0.00", 0.125, "0,13"},      // an exact tie rounds away from zero
      {"0.00", -0.125, "-0,13"},
      {"0.00", 2.675, "2,67"},      // 2.675 is stored just below the tie
      {"0.00", 1e15, "1000000000000000,00"},
      {"#", 0, ""},
      {"#", 12.5, "13"},
      {"#", 3.49, "3"},
      {"#", -2.5, "-3"},
      {"0", -0.4, "0"},             // rounds to zero: no minus sign
      {"0.#######", 1.0 / 3, "0,3333333"},
      {"0.###", 2.0625, "2,063"},
      {"0.###", 100, "100"},
      {"#.##", 0.5, ",5"},
      {"00000", 42, "00042"},
      {"#,##0.00", 1234567.891, "1_234_567,89"},
      {"#,##0.00", -1234.5, "-1_234,50"},
      {"#,##0.00", 0, "0,00"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1_000"},
      {"0.00;(0.00)", -1.5, "(1,50)"},
      {"0.00;(0.00);'ноль'", 0, "ноль"},
      {"0.00;(0.00);'ноль'", 0.001, "ноль"},  // rounds to zero: the zero section
      {"0.00;;'ноль'", -2, "-2,00"},          // an empty negative section uses the first one
      {"0.00E+00", 1234.5, "1,23E+03"},
      {"0.###E-0", 0.00012, "1,2E-4"},
      {"0.00e+000", 1.5, "1,50e+000"},
      {"0.0 'В'", 12.34, "12,3 В"},
      {"0\" мА\"", 50, "50 мА"},
      {"", 1.5, "1,5"},
      {"0", 1e20, "1E20"},  // beyond the digits a pattern can show: general format
  };
  // The first pass walks the table in order; the second walks it backwards, so each format follows
  // a different neighbour.
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(String::fromUtf8(c.Format), c.Value), Nb(c.Expected)) << c.Format << " " << c.Value;
  // Again in the other order, each format used right after another one: the text does not
  // depend on the format used before.
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c)
    EXPECT_EQ(FormatFloat(String::fromUtf8(c->Format), c->Value), Nb(c->Expected)) << c->Format << " " << c->Value;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
// prints 0,3, while 2/3 rounds its last digit up to 7. Exponent form starts at 1e15 and below
// 1e-4, so 0.0001 stays fixed and 0.00001 becomes 1E-5. Negative zero prints without a sign.
TEST(NumberFormat, FloatToStrUsesFifteenDigitsGeneralFormat) {
  const struct {
    double Value;
    const char* Expected;
  } cases[] = {
      {1.5, "1,5"},
      {0.1, "0,1"},
      {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {100, "100"},
      {-42.25, "-42,25"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {123456789012345678.0, "1,23456789012346E17"},
      {0.0001, "0,0001"},
      {0.00001, "1E-5"},
      {-0.00001234, "-1,234E-5"},
      {0, "0"},
      {-0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), String::fromUtf8(c.Expected)) << c.Value;
}

// The third argument is significant digits, applied before the fourth, decimal places. So
// 1.23456789 with 4 digits becomes 1.235 and is then padded to 1,235000.
TEST(NumberFormat, FloatToStrF) {
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), QStringLiteral("1234,57"));
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2), Nb("1_234,57"));
  EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), Nb("1_234,50 р."));
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), Nb("-1_234,50 р."));
  EXPECT_EQ(FloatToStrF(1234.5678, ffExponent, 4, 2), QStringLiteral("1,235E+03"));
  EXPECT_EQ(FloatToStrF(0.00012, ffExponent, 3, 0), QStringLiteral("1,20E-4"));
  // A tie at zero decimals goes away from zero, so 0.5 gives 1, unlike Round.
  EXPECT_EQ(FloatToStrF(0.5, ffFixed, 15, 0), QStringLiteral("1"));
  // -0.001 rounds to zero at two decimals, and the minus sign is dropped.
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), QStringLiteral("0,00"));
  EXPECT_EQ(FloatToStrF(1.23456789, ffFixed, 4, 6), QStringLiteral("1,235000"));
  EXPECT_EQ(FloatToStrF(1.5, ffGeneral, 15, 0), QStringLiteral("1,5"));
  // 123456 cannot be shown in three digits, so the general format falls back to the exponent.
  EXPECT_EQ(FloatToStrF(123456, ffGeneral, 3, 0), QStringLiteral("1,23E5"));
}

// Only the decimal comma is accepted. Surrounding spaces, a sign and an exponent are allowed.
// Underflow like 1e-400 reads as 0, but overflow like 1e400 fails. A dot, a space between
// thousands and a non-ASCII digit are all refused.
TEST(NumberFormat, StrToFloatReadsTheDecimalComma) {
  const struct {
    const char* Text;
    bool Ok;
    double Value;
  } cases[] = {
      {"1,5", true, 1.5},     {" -2,25 ", true, -2.25}, {"1E3", true, 1000},  {"1,5e-2", true, 0.015},
      {",5", true, 0.5},      {"5,", true, 5},          {"+3", true, 3},      {"0", true, 0},
      {"1e-400", true, 0},
      {"1.5", false, 0},      {"", false, 0},           {"  ", false, 0},     {"1 000", false, 0},
      {"abc", false, 0},      {"1,5,", false, 0},       {"1e", false, 0},     {"--1", false, 0},
      {"1e400", false, 0},    {",", false, 0},          {"١", false, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 makes the "0" row prove that a successful parse really wrote its value.
    double v = -1;
    EXPECT_EQ(TryStrToFloat(String::fromUtf8(c.Text), v), c.Ok) << c.Text;
    if (c.Ok) EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
  }
  // The message quotes the rejected text as given.
  try {
    StrToFloat(QStringLiteral("1.5"));
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("'1.5' is not a valid floating point value"));
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), 2.5), 2.5);
}

TEST(NumberFormat, FormattedValuesReadBack) {
  // A value like 1/7 does not survive fifteen digits exactly. The reference is therefore the value
  // printed at 15 digits by Qt and parsed by std::stod, not v itself.
  for (double v : {0.1, -123.456, 1e-7, 98765.4321, 1.0 / 7}) {
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), std::stod(QString::number(v, 'g', 15).toStdString())) << v;
  }
}

// "%x" of -1 prints the 32-bit pattern. "%0:s" picks an argument by index, and a later plain
// directive continues after it, so "%1:s %s" gives b then c. '*' takes the width from the argument
// list. "%.0f" of 2.5 goes away from zero to 3.
TEST(NumberFormat, FormatDirectives) {
  const struct {
    const char* Format;
    QList<Variant> Args;
    const char* Expected;
  } cases[] = {
      {"%s = %d", {"x", 5}, "x = 5"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.3d", {7}, "007"},
      {"%.3d", {-7}, "-007"},
      {"%d", {9000000000LL}, "9000000000"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%.2f", {3.14159}, "3,14"},
      {"%f", {2.5}, "2,50"},
      {"%.0f", {2.5}, "3"},
      {"%8.2f|", {-1.5}, "   -1,50|"},
      {"%0:s %1:s %0:s", {"a", "b"}, "a b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%e", {1.5}, "1,50000000000000E+000"},
      {"%.3e", {-12345.0}, "-1,23E+004"},
      {"%g", {1.5}, "1,5"},
      {"%n", {1234567.891}, "1_234_567,89"},
      {"%m", {1234.5}, "1_234,50 р."},
      {"100%%", {}, "100%"},
      {"%.3s", {"abcdef"}, "abc"},
      {"%*d", {5, 42}, "   42"},
      {"%s", {QStringLiteral("Привет")}, "Привет"},
      {"Блок %d: %s", {3, QStringLiteral("ошибка")}, "Блок 3: ошибка"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(String::fromUtf8(c.Format), c.Args), Nb(c.Expected)) << c.Format;
}

// Each failure raises EConvertError quoting the whole format. Only too few arguments gives its own
// message; a type mismatch, a trailing '%', an unknown letter and an oversized '*' value all share
// the invalid text.
TEST(NumberFormat, FormatErrorsNameTheFormat) {
  const struct {
    const char* Format;
    QList<Variant> Args;
    const char* Message;
  } cases[] = {
      {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%f", {"1,5"}, "Format '%f' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"abc %", {}, "Format 'abc %' invalid or incompatible with argument"},
      {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
      {"%*d", {2000000000, 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%.*d", {2000000000, 1}, "Format '%.*d' invalid or incompatible with argument"},
  };
  for (const auto& c : cases) {
    try {
      Format(String::fromUtf8(c.Format), c.Args);
      // ADD_FAILURE rather than FAIL lets the remaining rows still run.
      ADD_FAILURE() << "no exception for " << c.Format;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.GetMessage(), String::fromUtf8(c.Message));
    }
  }
}

TEST(Currency, ExactTenThousandths) {
  // Raw counts ten-thousandths, so 1.23456 becomes 12346 (the fifth decimal, 6, rounds up) and
  // -1.23454 becomes -12345.
  EXPECT_EQ(Currency(1.23456).Raw(), 12346);
  EXPECT_EQ(Currency(-1.23454).Raw(), -12345);
  EXPECT_EQ(Currency(7).Raw(), 70000);
  EXPECT_EQ((Currency(1.5) * Currency(1.5)).Raw(), 22500);
  // Products and quotients round half to even at the fourth decimal.
  EXPECT_EQ((Currency::FromRaw(1) * Currency::FromRaw(5000)).Raw(), 0);
  // 0.0003 * 0.5 is 0.00015, raw 1.5, a tie that goes to the even 2; raw 1 times 0.5 gives raw
  // 0.5, which goes to the even 0.
  EXPECT_EQ((Currency::FromRaw(3) * Currency::FromRaw(5000)).Raw(), 2);
  // 1/3 is 0.33333…, raw 3333; 2/3 is 0.66666…, which rounds up to 6667.
  EXPECT_EQ((Currency(1) / Currency(3)).Raw(), 3333);
  EXPECT_EQ((Currency(2) / Currency(3)).Raw(), 6667);
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
  // 1e300 ten-thousandths cannot fit the raw count, so construction throws EOverflow.
  EXPECT_THROW(Currency(1e300), EOverflow);
  // Adding 0.1 ten times is exactly 1, unlike with doubles.
  Currency sum;
  for (int i = 0; i < 10; ++i) sum += Currency(0.1);
  EXPECT_EQ(sum, Currency(1));
  // Round of 2.5 and 3.5 goes to the even neighbours 2 and 4.
  EXPECT_EQ(Currency::FromRaw(25000).Round(), 2);
  EXPECT_EQ(Currency::FromRaw(35000).Round(), 4);
}

TEST(Currency, Text) {
  // CurrToStr shows up to four decimals and drops trailing zeros, so 12 has no comma at all.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-12345)), QStringLiteral("-1,2345"));
  EXPECT_EQ(CurrToStr(Currency(12)), QStringLiteral("12"));
  EXPECT_EQ(CurrToStr(Currency::FromRaw(5)), QStringLiteral("0,0005"));
  EXPECT_EQ(StrToCurr(QStringLiteral("1,23456")).Raw(), 12346);
  EXPECT_THROW(StrToCurr(QStringLiteral("1.2")), EConvertError);
  EXPECT_EQ(CurrToStrF(Currency(1234.5), ffCurrency, 2), Nb("1_234,50 р."));
  // -0.0005 rounds to zero at two decimals and loses its sign.
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-5), ffFixed, 2), QStringLiteral("0,00"));
  // 922337203685477 * 10000 + 5807 is 9223372036854775807, the largest signed 64-bit value, and it
  // prints whole with grouping.
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(922337203685477LL * 10000 + 5807), ffNumber, 4),
            Nb("922_337_203_685_477,5807"));
}
