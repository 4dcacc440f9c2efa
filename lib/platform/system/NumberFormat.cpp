// Number text as the runtime writes and reads it: FloatToStr, FloatToStrF, FormatFloat,
// CurrToStrF, FormatCurr and StrToFloat, over the fixed Russian settings.
#include "system/Exceptions.h"
#include "system/FloatDecimal.h"
#include "system/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

// ---- settings ----

namespace {

TFormatSettings MakeRussianSettings() {
  TFormatSettings fs;
  const char* shortMonths[12] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
  const char* longMonths[12] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь",
                                "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  const char* shortDays[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  const char* longDays[7] = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = String::fromUtf8(shortMonths[i]);
    fs.LongMonthNames[i] = String::fromUtf8(longMonths[i]);
  }
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = String::fromUtf8(shortDays[i]);
    fs.LongDayNames[i] = String::fromUtf8(longDays[i]);
  }
  return fs;
}

}  // namespace

const TFormatSettings& FormatSettings() {
  static const TFormatSettings kSettings = MakeRussianSettings();
  return kSettings;
}

// ---- decimal digits ----

namespace {

// Rounds the expansion 0.d1d2... * 10^exponent half away from zero to at most `precision`
// significant digits and at most `decimals` digits after the point.
TFloatDecimal RoundDigits(bool negative, const std::string& digits, int exponent, int precision, int decimals) {
  TFloatDecimal r;
  r.Negative = negative;
  long long keep = precision;
  if (decimals < 10000 && exponent + decimals < keep) keep = exponent + decimals;
  if (keep < 0) {
    r.Negative = false;
    return r;
  }
  std::string kept = digits.substr(0, std::min(size_t(keep), digits.size()));
  if (size_t(keep) < digits.size() && digits[size_t(keep)] >= '5') {
    // Round half away from zero on the expansion.
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9') {
      kept[size_t(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++kept[size_t(i)];
    } else {
      kept.insert(kept.begin(), '1');
      ++exponent;
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  if (kept.empty()) {
    r.Negative = false;
    return r;
  }
  r.Digits = kept;
  r.Exponent = exponent;
  return r;
}

}  // namespace

TFloatDecimal ToFloatDecimal(double value, int precision, int decimals) {
  TFloatDecimal r;
  if (std::isnan(value)) {
    r.Nan = true;
    return r;
  }
  if (std::isinf(value)) {
    r.Negative = std::signbit(value);
    r.Infinite = true;
    return r;
  }
  if (value == 0) return r;
  // 18 significant digits, correctly rounded, whatever the process locale says about the
  // decimal point: "d.ddddddddddddddddde[+-]xx".
  char buf[40];
  const auto written = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 17);
  *written.ptr = '\0';
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 17);
  const int exp10 = std::atoi(buf + 20);
  return RoundDigits(std::signbit(value), digits, exp10 + 1, std::clamp(precision, 1, 18), decimals);
}

TFloatDecimal CurrencyToDecimal(Currency value, int precision, int decimals) {
  const std::int64_t raw = value.Raw();
  const unsigned long long magnitude = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  if (magnitude == 0) return TFloatDecimal();
  const std::string digits = std::to_string(magnitude);
  // Every one of its up to 19 digits counts: none is lost to a double's 17.
  return RoundDigits(raw < 0, digits, int(digits.size()) - 4, std::clamp(precision, 1, 19), decimals);
}

namespace {

const TFormatSettings& FS() { return FormatSettings(); }

String SpecialText(const TFloatDecimal& d) {
  if (d.Nan) return QStringLiteral("NAN");
  return d.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Digit i (0-based) of the decimal expansion, '0' beyond the stored digits.
char DigitAt(const TFloatDecimal& d, int i) { return i >= 0 && i < int(d.Digits.size()) ? d.Digits[size_t(i)] : '0'; }

// The integer part's digits ("0" when there are none).
String IntegerDigits(const TFloatDecimal& d) {
  String s;
  for (int i = 0; i < d.Exponent; ++i) s += QLatin1Char(DigitAt(d, i));
  return s.isEmpty() ? QStringLiteral("0") : s;
}

// `count` digits after the decimal point.
String FractionDigits(const TFloatDecimal& d, int count) {
  String s;
  for (int i = 0; i < count; ++i) s += QLatin1Char(DigitAt(d, d.Exponent + i));
  return s;
}

String GroupThousands(const String& digits) {
  String out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    const int fromRight = n - 1 - i;
    if (fromRight > 0 && fromRight % 3 == 0) out += FS().ThousandSeparator;
  }
  return out;
}

String ExponentText(int exponent, bool alwaysSign, int minDigits) {
  String s = String::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
  if (exponent < 0) return QLatin1Char('-') + s;
  return alwaysSign ? QLatin1Char('+') + s : s;
}

String GeneralText(double value, int precision, int expDigits) {
  if (precision > 15) precision = 15;
  if (precision < 1) precision = 1;
  const TFloatDecimal d = ToFloatDecimal(value, precision, 1 << 20);
  if (d.Nan || d.Infinite) return SpecialText(d);
  if (d.Digits.empty()) return QStringLiteral("0");
  String out = d.Negative ? QStringLiteral("-") : String();
  if (d.Exponent > precision || d.Exponent < -3) {
    out += QLatin1Char(d.Digits[0]);
    if (d.Digits.size() > 1) out += FS().DecimalSeparator + String::fromLatin1(d.Digits.c_str() + 1);
    out += QLatin1Char('E') + ExponentText(d.Exponent - 1, false, expDigits);
    return out;
  }
  out += IntegerDigits(d);
  const int decimals = int(d.Digits.size()) - d.Exponent;
  if (decimals > 0) out += FS().DecimalSeparator + FractionDigits(d, decimals);
  return out;
}

String ExponentFormText(double value, int precision, int expDigits) {
  if (precision > 18) precision = 18;
  if (precision < 1) precision = 1;
  if (expDigits > 4) expDigits = 4;
  const TFloatDecimal d = ToFloatDecimal(value, precision, 1 << 20);
  if (d.Nan || d.Infinite) return SpecialText(d);
  String out = d.Negative ? QStringLiteral("-") : String();
  out += QLatin1Char(DigitAt(d, 0));
  if (precision > 1) {
    out += FS().DecimalSeparator;
    for (int i = 1; i < precision; ++i) out += QLatin1Char(DigitAt(d, i));
  }
  const int exponent = d.Digits.empty() ? 0 : d.Exponent - 1;
  out += QLatin1Char('E') + ExponentText(exponent, true, expDigits);
  return out;
}

// Fixed, number and currency forms share the digits; they differ in grouping and decoration.
bool FixedDigits(double value, int precision, int digits, TFloatDecimal& d, String& integerPart, String& fraction) {
  if (digits > 18) digits = 18;
  if (digits < 0) digits = 0;
  d = ToFloatDecimal(value, precision, digits);
  if (d.Nan || d.Infinite) return false;
  integerPart = IntegerDigits(d);
  fraction = FractionDigits(d, digits);
  return true;
}

String CurrencyDecorate(const String& number, bool negative) {
  const String& cur = FS().CurrencyString;
  if (!negative) {
    switch (FS().CurrencyFormat) {
      case 0: return cur + number;
      case 1: return number + cur;
      case 2: return cur + QLatin1Char(' ') + number;
      default: return number + QLatin1Char(' ') + cur;
    }
  }
  switch (FS().NegCurrFormat) {
    case 0: return QLatin1Char('(') + cur + number + QLatin1Char(')');
    case 1: return QLatin1Char('-') + cur + number;
    case 2: return cur + QLatin1Char('-') + number;
    case 3: return cur + number + QLatin1Char('-');
    case 4: return QLatin1Char('(') + number + cur + QLatin1Char(')');
    case 5: return QLatin1Char('-') + number + cur;
    case 6: return number + QLatin1Char('-') + cur;
    case 7: return number + cur + QLatin1Char('-');
    case 8: return QLatin1Char('-') + number + QLatin1Char(' ') + cur;
    case 9: return QLatin1Char('-') + cur + QLatin1Char(' ') + number;
    case 10: return number + QLatin1Char(' ') + cur + QLatin1Char('-');
    case 11: return cur + QLatin1Char(' ') + number + QLatin1Char('-');
    case 12: return cur + QLatin1Char(' ') + QLatin1Char('-') + number;
    case 13: return number + QLatin1Char('-') + QLatin1Char(' ') + cur;
    case 14: return QLatin1Char('(') + cur + QLatin1Char(' ') + number + QLatin1Char(')');
    default: return QLatin1Char('(') + number + QLatin1Char(' ') + cur + QLatin1Char(')');
  }
}

}  // namespace

String FloatToStr(double value) { return GeneralText(value, 15, 0); }

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (format == ffGeneral) return GeneralText(value, precision, digits);
  if (format == ffExponent) return ExponentFormText(value, precision, digits);
  if (precision > 15) precision = 15;
  if (precision < 1) precision = 1;
  // Values with more integer digits than the precision are written in exponent form.
  const TFloatDecimal probe = ToFloatDecimal(value, precision, 1 << 20);
  if (probe.Nan || probe.Infinite) return SpecialText(probe);
  if (probe.Exponent > precision) return ExponentFormText(value, precision, 0);
  TFloatDecimal d;
  String integerPart, fraction;
  FixedDigits(value, precision, digits, d, integerPart, fraction);
  const bool grouped = format == ffNumber || format == ffCurrency;
  String number = grouped ? GroupThousands(integerPart) : integerPart;
  if (!fraction.isEmpty()) number += FS().DecimalSeparator + fraction;
  if (format == ffCurrency) return CurrencyDecorate(number, d.Negative);
  return d.Negative ? QLatin1Char('-') + number : number;
}

String CurrToStrF(Currency value, TFloatFormat format, int digits) {
  // A currency has at most 19 significant digits, more than a double holds: write it exactly.
  if (format == ffGeneral) return CurrToStr(value);
  if (format == ffExponent) return FloatToStrF(value.ToDouble(), format, 15, digits);
  if (digits > 4) digits = 4;
  if (digits < 0) digits = 0;
  const std::int64_t raw = value.Raw();
  const bool negative = raw < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  // Round half away from zero to `digits` decimals, as the runtime's formatting does.
  unsigned long long unit = 1;
  for (int i = digits; i < 4; ++i) unit *= 10;
  magnitude = (magnitude + unit / 2) / unit * unit;
  const String integerPart = String::number(magnitude / 10000);
  const String fraction = String::number(magnitude % 10000).rightJustified(4, QLatin1Char('0')).left(digits);
  const bool grouped = format == ffNumber || format == ffCurrency;
  String number = grouped ? GroupThousands(integerPart) : integerPart;
  if (!fraction.isEmpty()) number += FS().DecimalSeparator + fraction;
  const bool showNegative = negative && magnitude != 0;
  if (format == ffCurrency) return CurrencyDecorate(number, showNegative);
  return showNegative ? QLatin1Char('-') + number : number;
}

// ---- FormatFloat ----

namespace {

// Splits a pattern into its ';' sections, ignoring ';' inside quotes.
QStringList SplitSections(const String& format) {
  QStringList sections;
  String current;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      current += c;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      current += c;
    } else if (c == QLatin1Char(';')) {
      sections << current;
      current.clear();
    } else {
      current += c;
    }
  }
  sections << current;
  return sections;
}

struct TSectionLayout {
  int IntPlaces = 0;       // # and 0 before the decimal point
  int MinIntDigits = 0;    // places from the first 0 to the decimal point
  int FracPlaces = 0;      // # and 0 after the decimal point
  int MinFracDigits = 0;   // places up to the last 0 after the decimal point
  bool Thousands = false;
  bool Scientific = false;
  int MinExpDigits = 0;
};

// The layout as a section's scan builds it, with where the scan stands.
struct TLayoutScan {
  TSectionLayout Layout;
  bool AfterPoint = false;
  int FirstZero = -1;  // the integer place of the first '0'
};

// "E+" or "E-" (either case) at i: the start of the exponent.
bool IsExponentStart(const String& section, int i) {
  const QChar c = section[i];
  if (c != QLatin1Char('E') && c != QLatin1Char('e')) return false;
  return i + 1 < section.size() && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'));
}

// Counts the '0' places of the exponent starting at i; returns the place of the last character read.
int ScanExponent(const String& section, int i, TSectionLayout& l) {
  l.Scientific = true;
  int j = i + 2;
  while (j < section.size() && section[j] == QLatin1Char('0')) {
    ++l.MinExpDigits;
    ++j;
  }
  return j - 1;
}

void ScanDigitPlace(QChar c, TLayoutScan& scan) {
  TSectionLayout& l = scan.Layout;
  if (scan.AfterPoint) {
    ++l.FracPlaces;
    if (c == QLatin1Char('0')) l.MinFracDigits = l.FracPlaces;
    return;
  }
  if (c == QLatin1Char('0') && scan.FirstZero < 0) scan.FirstZero = l.IntPlaces;
  ++l.IntPlaces;
}

TSectionLayout Analyse(const String& section) {
  TLayoutScan scan;
  TSectionLayout& l = scan.Layout;
  const int n = int(section.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = section[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const int close = int(section.indexOf(c, i + 1));
      if (close < 0) break;
      i = close;
      continue;
    }
    // Past the exponent only quoted text is left to skip.
    if (l.Scientific) continue;
    if (IsExponentStart(section, i))
      i = ScanExponent(section, i, l);
    else if (c == QLatin1Char('#') || c == QLatin1Char('0'))
      ScanDigitPlace(c, scan);
    else if (c == QLatin1Char('.'))
      scan.AfterPoint = true;
    else if (c == QLatin1Char(',') && !scan.AfterPoint)
      l.Thousands = true;
  }
  if (scan.FirstZero >= 0) l.MinIntDigits = l.IntPlaces - scan.FirstZero;
  return l;
}

// The digits a section shows: integer and decimal digits, and the exponent in scientific form.
struct TSectionDigits {
  String Int;
  String Frac;
  int Exponent = 0;
};

TSectionDigits ScientificDigits(const TSectionLayout& l, const TFloatDecimal& d) {
  TSectionDigits out;
  const int places = l.IntPlaces;
  for (int i = 0; i < places; ++i) out.Int += QLatin1Char(DigitAt(d, i));
  if (!d.Digits.empty()) out.Exponent = d.Exponent - places;
  int shown = l.FracPlaces;
  const int significant = int(d.Digits.size()) - places;
  if (shown > significant) shown = std::max(significant, l.MinFracDigits);
  for (int i = 0; i < shown; ++i) out.Frac += QLatin1Char(DigitAt(d, places + i));
  // Leading places that are '#' and would show zero are dropped.
  while (out.Int.size() > l.MinIntDigits && out.Int.startsWith(QLatin1Char('0'))) out.Int.remove(0, 1);
  return out;
}

TSectionDigits FixedDigits(const TSectionLayout& l, const TFloatDecimal& d) {
  TSectionDigits out;
  out.Int = d.Exponent > 0 ? IntegerDigits(d) : String();
  while (out.Int.size() < l.MinIntDigits) out.Int.prepend(QLatin1Char('0'));
  int shown = int(d.Digits.size()) - d.Exponent;
  if (shown > l.FracPlaces) shown = l.FracPlaces;
  if (shown < l.MinFracDigits) shown = l.MinFracDigits;
  if (shown < 0) shown = 0;
  out.Frac = FractionDigits(d, shown);
  return out;
}

// Writes a section's pattern with the digits it was given: quoted text without its quotes, the
// digit places filled with the thousands marks, the decimal separator where the decimals start,
// the exponent, and any other character as it stands.
class TSectionWriter {
public:
  TSectionWriter(const String& section, const TSectionLayout& l, const TSectionDigits& digits)
      : FSection(section), FLayout(l), FDigits(digits) {}

  String Write(bool addMinus) {
    FOut.reserve(FSection.size() + FDigits.Int.size() * 4 / 3 + FDigits.Frac.size() + 8);
    if (addMinus) FOut += QLatin1Char('-');
    const int n = int(FSection.size());
    for (int i = 0; i < n; ++i) {
      const QChar c = FSection[i];
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        i = WriteQuoted(i);
      } else if (!FExponentWritten && IsExponentAt(i)) {
        i = WriteExponent(i);
      } else if ((c == QLatin1Char('#') || c == QLatin1Char('0')) && !FExponentWritten) {
        WritePlace();
      } else if (c == QLatin1Char('.')) {
        WritePoint();
      } else if (c != QLatin1Char(',')) {
        // The thousands mark of the pattern is placed by the digits themselves.
        FOut += c;
      }
    }
    return FOut;
  }

private:
  // The quoted text from the quote at i; returns the place of the closing quote.
  int WriteQuoted(int i) {
    const int n = int(FSection.size());
    int close = int(FSection.indexOf(FSection[i], i + 1));
    if (close < 0) close = n;
    FOut += FSection.mid(i + 1, close - i - 1);
    return close;
  }

  bool IsExponentAt(int i) const {
    const QChar c = FSection[i];
    return (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < FSection.size() &&
           (FSection[i + 1] == QLatin1Char('+') || FSection[i + 1] == QLatin1Char('-'));
  }

  // The exponent for "E+00" at i; returns the place of its last character.
  int WriteExponent(int i) {
    const int n = int(FSection.size());
    FOut += FSection[i];
    const bool plus = FSection[i + 1] == QLatin1Char('+');
    int j = i + 2;
    while (j < n && FSection[j] == QLatin1Char('0')) ++j;
    FOut += ExponentText(FDigits.Exponent, plus, FLayout.MinExpDigits);
    FExponentWritten = true;
    return j - 1;
  }

  // A '#' or '0' place: the next integer digit (the first place also writes every digit the
  // pattern has no place for), or after the point the next decimal.
  void WritePlace() {
    if (FAfterPoint) {
      if (FFracIndex < FDigits.Frac.size()) FOut += FDigits.Frac[FFracIndex];
      ++FFracIndex;
      return;
    }
    const int placeFromRight = FLayout.IntPlaces - 1 - FIntIndex;
    if (FIntIndex == 0)
      for (int r = int(FDigits.Int.size()) - 1; r > placeFromRight; --r) WriteIntDigit(r);
    WriteIntDigit(placeFromRight);
    ++FIntIndex;
  }

  void WritePoint() {
    if (FAfterPoint || FExponentWritten) return;
    FAfterPoint = true;
    const int intLen = int(FDigits.Int.size());
    if (FLayout.IntPlaces == 0 && intLen > 0)
      for (int r = intLen - 1; r >= 0; --r) WriteIntDigit(r);
    if (!FDigits.Frac.isEmpty() && !FPointWritten) {
      FOut += FS().DecimalSeparator;
      FPointWritten = true;
    }
  }

  // Writes the digit `fromRight` places from the right end, with a thousands mark after it.
  void WriteIntDigit(int fromRight) {
    const int at = int(FDigits.Int.size()) - 1 - fromRight;
    if (at < 0) return;
    FOut += FDigits.Int[at];
    if (FLayout.Thousands && fromRight > 0 && fromRight % 3 == 0) FOut += FS().ThousandSeparator;
  }

  const String& FSection;
  const TSectionLayout& FLayout;
  const TSectionDigits& FDigits;
  String FOut;
  int FIntIndex = 0;   // integer placeholders met so far
  int FFracIndex = 0;  // decimal placeholders met so far
  bool FAfterPoint = false;
  bool FPointWritten = false;
  bool FExponentWritten = false;
};

// Writes `value` (already known to belong to `section`) through the section's layout.
String ApplySection(const String& section, const TSectionLayout& l, const TFloatDecimal& d, bool addMinus) {
  const TSectionDigits digits = l.Scientific ? ScientificDigits(l, d) : FixedDigits(l, d);
  return TSectionWriter(section, l, digits).Write(addMinus);
}

// A format split into its sections, each with its layout.
struct TParsedFormat {
  String Format;
  QStringList Sections;
  std::vector<TSectionLayout> Layouts;
};

// Grids format every cell of a column with the same few formats: the last ones parsed are
// kept (per thread, as the formatting itself is thread-safe).
const TParsedFormat& ParsedFormat(const String& format) {
  constexpr size_t kKept = 8;
  thread_local std::vector<TParsedFormat> kept;
  thread_local size_t next = 0;
  for (const TParsedFormat& f : kept)
    if (f.Format == format) return f;
  kept.reserve(kKept);  // the kept entries never move
  TParsedFormat parsed{format, SplitSections(format), {}};
  for (const String& section : parsed.Sections) parsed.Layouts.push_back(Analyse(section));
  if (kept.size() < kKept) {
    kept.push_back(std::move(parsed));
    return kept.back();
  }
  const size_t at = next;
  next = (next + 1) % kKept;
  kept[at] = std::move(parsed);
  return kept[at];
}

// Value formatted by Format; DigitsOf(precision, decimals) gives its decimal expansion, so that
// a currency is formatted from its own digits. Where the format gives no pattern, the general
// float text of Value stands.
template <class DigitsOf>
String FormatDecimal(const String& format, double value, DigitsOf&& digitsOf) {
  if (std::isnan(value) || std::isinf(value)) return FloatToStr(value);
  const TParsedFormat& parsed = ParsedFormat(format);
  const QStringList& sections = parsed.Sections;
  int index = 0;
  if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) index = 1;
  const String section = sections[index];
  if (format.isEmpty() && index == 0 && Trim(section).isEmpty()) return FloatToStr(value);
  const TSectionLayout& l = parsed.Layouts[size_t(index)];
  const int precision = l.Scientific ? std::max(1, l.IntPlaces + l.FracPlaces) : 19;
  const TFloatDecimal d = digitsOf(precision, l.Scientific ? (1 << 20) : l.FracPlaces);
  if (!l.Scientific && d.Exponent > 18) return FloatToStr(value);
  // A value that rounds to zero takes the zero section when there is one.
  if (d.Digits.empty() && sections.size() > 2 && !sections[2].isEmpty()) {
    const TSectionLayout& zero = parsed.Layouts[2];
    return ApplySection(sections[2], zero, ToFloatDecimal(0.0, 18, zero.FracPlaces), false);
  }
  const bool addMinus = d.Negative && index == 0 && !d.Digits.empty();
  if (section.isEmpty()) return addMinus ? QLatin1Char('-') + FloatToStr(std::fabs(value)) : FloatToStr(std::fabs(value));
  return ApplySection(section, l, d, addMinus);
}

}  // namespace

String FormatFloat(const String& format, double value) {
  return FormatDecimal(format, value, [&](int precision, int decimals) { return ToFloatDecimal(value, precision, decimals); });
}

String FormatCurr(const String& format, Currency value) {
  return FormatDecimal(format, value.ToDouble(),
                       [&](int precision, int decimals) { return CurrencyToDecimal(value, precision, decimals); });
}

// ---- reading ----

namespace {

// The power of ten of the first significant digit of a plain ASCII number ("123" -> 3,
// "0.01" -> -1, "5e-400" -> -399); used only to tell overflow from underflow.
long long DecimalMagnitude(const std::string& ascii) {
  long long exponent = 0;
  const size_t e = ascii.find('e');
  if (e != std::string::npos) exponent = std::strtoll(ascii.c_str() + e + 1, nullptr, 10);
  exponent = std::max(-1000000000LL, std::min(exponent, 1000000000LL));
  const std::string mantissa = ascii.substr(0, e);
  const size_t point = mantissa.find('.');
  const std::string whole = mantissa.substr(0, point);
  long long position = 0;
  bool found = false;
  for (size_t i = 0; i < whole.size() && !found; ++i) {
    if (whole[i] >= '1' && whole[i] <= '9') {
      position = static_cast<long long>(whole.size() - i);
      found = true;
    }
  }
  if (!found && point != std::string::npos) {
    for (size_t i = point + 1; i < mantissa.size() && !found; ++i) {
      if (mantissa[i] >= '1' && mantissa[i] <= '9') {
        position = -static_cast<long long>(i - point - 1);
        found = true;
      }
    }
  }
  return position + exponent;
}

}  // namespace

bool TryStrToFloat(const String& text, double& value) {
  const QChar decimal = FS().DecimalSeparator;
  std::string ascii;
  int i = 0;
  const int n = int(text.size());
  while (i < n && text[i].unicode() <= ' ') ++i;
  int end = n;
  while (end > i && text[end - 1].unicode() <= ' ') --end;
  if (i >= end) return false;
  bool digits = false;
  if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')) {
    if (text[i] == QLatin1Char('-')) ascii += '-';
    ++i;
  }
  while (i < end && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
    ascii += char(text[i].unicode());
    digits = true;
    ++i;
  }
  if (i < end && text[i] == decimal) {
    ascii += '.';
    ++i;
    while (i < end && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
      ascii += char(text[i].unicode());
      digits = true;
      ++i;
    }
  }
  if (!digits) return false;
  if (i < end && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
    ascii += 'e';
    ++i;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
      ascii += char(text[i].unicode());
      ++i;
    }
    bool expDigits = false;
    while (i < end && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
      ascii += char(text[i].unicode());
      expDigits = true;
      ++i;
    }
    if (!expDigits) return false;
  }
  if (i != end) return false;
  double result = 0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
  if (ec == std::errc::result_out_of_range && ptr == ascii.data() + ascii.size()) {
    // Too small a number reads as zero; too large a one is no number.
    if (DecimalMagnitude(ascii) > 0) return false;
    value = 0;
    return true;
  }
  if (ec != std::errc() || ptr != ascii.data() + ascii.size() || std::isinf(result)) return false;
  value = result;
  return true;
}

double StrToFloat(const String& text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) throw EConvertError(Format(QString::fromUtf8(SInvalidFloat), {text}));
  return v;
}

double StrToFloatDef(const String& text, double defaultValue) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : defaultValue;
}
