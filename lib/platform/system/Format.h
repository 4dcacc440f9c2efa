// Number formatting and parsing as the runtime does it, over the program's fixed Russian
// format settings (decimal comma, non-breaking space between thousands, dd.mm.yyyy), which
// never follow the machine's locale. Also Format(), the runtime's printf.
#pragma once

#include "system/Currency.h"
#include "system/String.h"
#include "system/Variant.h"

#include <initializer_list>

/// The program's format settings. One fixed instance (FormatSettings()) holds the Russian values.
struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char(',');
  QChar ThousandSeparator = QChar(0x00A0);
  QChar DateSeparator = QLatin1Char('.');
  QChar TimeSeparator = QLatin1Char(':');
  QChar ListSeparator = QLatin1Char(';');
  String ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  String LongDateFormat = QStringLiteral("d mmmm yyyy 'г.'");
  String ShortTimeFormat = QStringLiteral("h:nn");
  String LongTimeFormat = QStringLiteral("h:nn:ss");  // the Russian system default
  String TimeAMString;
  String TimePMString;
  String CurrencyString = QStringLiteral("р.");
  /// 3: "1 234,00 р."; negative 8: "-1 234,00 р.".
  int CurrencyFormat = 3;
  int NegCurrFormat = 8;
  int CurrencyDecimals = 2;
  /// Two-digit years are read within 50 years of the current year.
  int TwoDigitYearCenturyWindow = 50;
  String ShortMonthNames[12];
  String LongMonthNames[12];
  String ShortDayNames[7];
  String LongDayNames[7];
};

/// The program's fixed Russian settings.
const TFormatSettings& FormatSettings();

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue { fvExtended, fvCurrency };

/// The runtime's number patterns: sections "pos;neg;zero", 0 and # digit places, "." decimal point,
/// "," thousands, E+ E- e+ e- exponents, quoted literals.
String FormatFloat(const String& format, double value);
String FormatCurr(const String& format, Currency value);
/// General format with 15 significant digits: 1,5 / 0,1 / 1E20 / 1,23456789012346E-5.
String FloatToStr(double value);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
String CurrToStrF(Currency value, TFloatFormat format, int digits);
/// Reads a number with the decimal comma (leading and trailing blanks allowed, exponent allowed);
/// raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const String& text);
bool TryStrToFloat(const String& text, double& value);
double StrToFloatDef(const String& text, double defaultValue);

/// The runtime's Format: %s %d %u %x %e %f %g %n %m %p and %%, with "index:" "-" width and
/// ".precision" ("*" takes them from the arguments). Raises EConvertError "Format '%s' invalid or
/// incompatible with argument" for a wrong argument type and "No argument for format '%s'" for a
/// missing one.
String Format(const String& format, std::initializer_list<Variant> args);
String Format(const String& format, const QList<Variant>& args);
