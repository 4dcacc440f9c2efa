// Format: the runtime's printf. A directive is "%" [index ":"] ["-"] [width] ["." precision] type;
// width and precision may be "*" (taken from the arguments). Arguments that do not suit the
// type raise EConvertError naming the whole format, as the runtime does.
#include "system/Format.h"

#include "system/Exceptions.h"
#include "system/FloatDecimal.h"

#include <cmath>

namespace {

[[noreturn]] void RaiseInvalid(const String& format) {
  throw EConvertError(Format(QString::fromUtf8(SInvalidFormat), {format}));
}

class TFormatter {
public:
  TFormatter(const String& format, const QList<Variant>& args) : FFormat(format), FArgs(args) {}

  String Run() {
    const int n = int(FFormat.size());
    int i = 0;
    while (i < n) {
      const QChar c = FFormat[i];
      if (c != QLatin1Char('%')) {
        FOut += c;
        ++i;
        continue;
      }
      ++i;
      if (i >= n) RaiseInvalid(FFormat);
      if (FFormat[i] == QLatin1Char('%')) {
        FOut += QLatin1Char('%');
        ++i;
        continue;
      }
      i = Directive(i);
    }
    return FOut;
  }

private:
  // Reads a number or "*" at i; returns -1 when there is none.
  int ReadNumber(int& i) {
    const int n = int(FFormat.size());
    if (i < n && FFormat[i] == QLatin1Char('*')) {
      ++i;
      // A width or precision taken from an argument has the same bound as one written out: a
      // stray large value must not ask for a padding of gigabytes.
      const int value = NextArg().ToInteger();
      if (value > 100000) RaiseInvalid(FFormat);
      return value;
    }
    int value = -1;
    while (i < n && FFormat[i] >= QLatin1Char('0') && FFormat[i] <= QLatin1Char('9')) {
      value = (value < 0 ? 0 : value) * 10 + (FFormat[i].unicode() - '0');
      if (value > 100000) RaiseInvalid(FFormat);
      ++i;
    }
    return value;
  }

  const Variant& NextArg() {
    if (FArgIndex >= FArgs.size()) throw EConvertError(Format(QString::fromUtf8(SArgumentMissing), {FFormat}));
    return FArgs[FArgIndex++];
  }

  int Directive(int i) {
    const int n = int(FFormat.size());
    // "%0:s": the argument index (digits only); a following directive without one continues after it.
    int j = i;
    int index = 0;
    while (j < n && FFormat[j] >= QLatin1Char('0') && FFormat[j] <= QLatin1Char('9') && index < 100000)
      index = index * 10 + (FFormat[j++].unicode() - '0');
    if (j > i && j < n && FFormat[j] == QLatin1Char(':')) {
      FArgIndex = index;
      i = j + 1;
    }
    bool left = false;
    if (i < n && FFormat[i] == QLatin1Char('-')) {
      left = true;
      ++i;
    }
    const int width = ReadNumber(i);
    int precision = -1;
    if (i < n && FFormat[i] == QLatin1Char('.')) {
      ++i;
      precision = ReadNumber(i);
      if (precision < 0) precision = 0;
    }
    if (i >= n) RaiseInvalid(FFormat);
    const QChar type = FFormat[i].toLower();
    ++i;
    const String text = Convert(type, precision);
    if (width > text.size()) {
      const String pad(width - text.size(), QLatin1Char(' '));
      FOut += left ? text + pad : pad + text;
    } else {
      FOut += text;
    }
    return i;
  }

  // The bits of an integer argument read as unsigned: a negative 32-bit argument shows as its
  // unsigned 32-bit value, a 64-bit one as its unsigned 64-bit value.
  static unsigned long long UnsignedOf(const Variant& v) {
    if (v.VarType() == varUInt64) return v.ToUInt64();
    const auto bits = static_cast<unsigned long long>(v.ToInt64());
    return v.VarType() == varInt64 ? bits : (bits & 0xFFFFFFFFULL);
  }

  static bool IsInteger(const Variant& v) { return v.IsOrdinal() && v.VarType() != varBoolean; }
  static bool IsNumber(const Variant& v) { return v.IsNumeric() && v.VarType() != varBoolean; }

  String Convert(QChar type, int precision) {
    const Variant& arg = NextArg();
    switch (type.unicode()) {
      case 'd': return SignedText(arg, precision);
      case 'u': return UnsignedText(arg, 10, precision);
      case 'x': return UnsignedText(arg, 16, precision);
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': return NumberText(arg, type, precision);
      case 'p': return PointerText(arg);
      case 's': return PlainText(arg, precision);
      default: RaiseInvalid(FFormat);
    }
  }

  // The precision of an integer is its least number of digits, made up with leading zeros.
  static String PadDigits(const String& digits, int precision) {
    return precision > digits.size() ? digits.rightJustified(precision, QLatin1Char('0')) : digits;
  }

  String SignedText(const Variant& arg, int precision) const {
    if (!IsInteger(arg)) RaiseInvalid(FFormat);
    const long long v = arg.ToInt64();
    const auto bits = static_cast<unsigned long long>(v);
    const unsigned long long magnitude = v < 0 ? 0ULL - bits : bits;
    const String digits = PadDigits(String::number(magnitude), precision);
    return v < 0 ? QLatin1Char('-') + digits : digits;
  }

  String UnsignedText(const Variant& arg, int base, int precision) const {
    if (!IsInteger(arg)) RaiseInvalid(FFormat);
    return PadDigits(String::number(UnsignedOf(arg), base).toUpper(), precision);
  }

  // "e" and "g" take the precision as significant digits, "f", "n" and "m" as decimals; a
  // currency argument is written exactly.
  String NumberText(const Variant& arg, QChar type, int precision) const {
    if (!IsNumber(arg)) RaiseInvalid(FFormat);
    switch (type.unicode()) {
      case 'e': return FloatToStrF(arg.ToDouble(), ffExponent, precision < 0 ? 15 : precision, 3);
      case 'g': return FloatToStrF(arg.ToDouble(), ffGeneral, precision < 0 ? 15 : precision, 3);
      case 'f': return DecimalsText(arg, ffFixed, precision < 0 ? 2 : precision);
      case 'n': return DecimalsText(arg, ffNumber, precision < 0 ? 2 : precision);
      default: return DecimalsText(arg, ffCurrency, precision < 0 ? FormatSettings().CurrencyDecimals : precision);
    }
  }

  static String DecimalsText(const Variant& arg, TFloatFormat format, int digits) {
    if (arg.VarType() == varCurrency) return CurrToStrF(arg.ToCurrency(), format, digits);
    return FloatToStrF(arg.ToDouble(), format, 15, digits);
  }

  String PointerText(const Variant& arg) const {
    if (arg.VarType() != varObject && !arg.IsClear()) RaiseInvalid(FFormat);
    const String digits = String::number(reinterpret_cast<quintptr>(arg.ToPointer()), 16).toUpper();
    return digits.rightJustified(16, QLatin1Char('0'));
  }

  // Any plain value is written as its text, like a variant argument in the runtime.
  String PlainText(const Variant& arg, int precision) const {
    if (arg.IsArray() || arg.VarType() == varObject) RaiseInvalid(FFormat);
    const String text = VarToStr(arg);
    return precision >= 0 && precision < text.size() ? text.left(precision) : text;
  }

  const String& FFormat;
  const QList<Variant>& FArgs;
  int FArgIndex = 0;
  String FOut;
};

}  // namespace

String Format(const String& format, const QList<Variant>& args) { return TFormatter(format, args).Run(); }

String Format(const String& format, std::initializer_list<Variant> args) { return Format(format, QList<Variant>(args)); }
