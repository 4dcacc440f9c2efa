// Text form resources: conversion between the readable text and the binary component
// stream, and reading/writing component trees through them.
#include "classes/FormResource.h"

#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/RegularFile.h"
#include "system/SysConst.h"
#include "system/ValueLimits.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace {

// Limits recursion for both object nesting and value nesting, in both conversion directions; going
// past it throws instead of growing the stack without bound.
constexpr int kMaxDepth = 200;

// ---- tokenizer ----------------------------------------------------------------------------

enum class TTok { Eof, Symbol, String, Integer, Float, Char };

// A tokenizer that holds exactly one current token. Callers test it through Token, IsChar and
// IsSymbol and move on with Next, so each converter step must call Next once it has used a token.
class TParser {
public:
  // Reading the first token here means Token() is valid straight after construction.
  TParser(const String& text, const String& source) : FText(text), FSource(source) { Next(); }

  TTok Token() const { return FTok; }
  int Line() const { return FTokLine; }
  QChar Ch() const { return FCh; }
  const String& Symbol() const { return FValue; }
  const String& StringValue() const { return FValue; }
  long long Integer() const { return FInt; }
  double FloatValue() const { return FFloat; }
  /// The number as written, sign included, without its suffix.
  const String& NumberText() const { return FNumberText; }
  // This is the lower-case suffix letter, or a null character when the number has none.
  QChar FloatSuffix() const { return FSuffix; }

  bool IsChar(char c) const { return FTok == TTok::Char && FCh == QLatin1Char(c); }
  bool IsSymbol(const char* s) const {
    return FTok == TTok::Symbol && FValue.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
  }

  [[noreturn]] void Error(const String& expected) const {
    // The message gives the source name, the line of the current token, what was expected and a
    // short description of what was found instead.
    throw EParserError(String::fromUtf8(SParserExpected).arg(FSource, String::number(FTokLine), expected, Describe()));
  }
  [[noreturn]] void Fail(const String& message) const {
    throw EParserError(String::fromUtf8(SParserFailed).arg(FSource, String::number(FTokLine), message));
  }
  void CheckChar(char c) {
    if (!IsChar(c)) Error(QStringLiteral("'%1'").arg(QLatin1Char(c)));
  }
  String CheckSymbol() {
    if (FTok != TTok::Symbol) Error(SExpectedIdentifier);
    return FValue;
  }

  void Next();
  // Binary data between '{' and '}': read raw hex digits.
  QByteArray ReadHexBody();

private:
  // Past the end this returns a null character, which matches none of the tested characters, so
  // every scanning loop stops at the end of the text.
  QChar Peek(int k = 0) const { return FPos + k < FText.size() ? FText[FPos + k] : QChar(); }
  void SkipBlanks();
  void ReadString();
  // The two kinds of run ReadString joins: a 'quoted' run and a #nnn (or #$hh) character code.
  void ReadQuotedRun();
  void ReadCharacterCode();
  void ReadNumber();
  String Describe() const;

  String FText;
  String FSource;
  int FPos = 0;
  // FLine is the line being scanned; FTokLine is the line where the current token began, and it is
  // the one used in error messages.
  int FLine = 1;
  TTok FTok = TTok::Eof;
  int FTokLine = 1;
  QChar FCh;
  // One buffer serves both Symbol and StringValue, and only the current token kind says which
  // meaning applies.
  String FValue;
  long long FInt = 0;
  double FFloat = 0;
  String FNumberText;
  QChar FSuffix;
};

String TParser::Describe() const {
  switch (FTok) {
    case TTok::Eof: return QStringLiteral("end of text");
    case TTok::Symbol: return QStringLiteral("'%1'").arg(FValue);
    case TTok::String: return QStringLiteral("a string");
    case TTok::Integer:
    case TTok::Float: return QStringLiteral("a number");
    case TTok::Char: return QStringLiteral("'%1'").arg(FCh);
  }
  return String();
}

void TParser::SkipBlanks() {
  // Every character up to and including space counts as blank. A CR followed by LF is counted once
  // (at the LF), while a lone CR counts as its own line break.
  while (FPos < FText.size()) {
    QChar c = FText[FPos];
    if (c == QLatin1Char('\n')) {
      ++FLine;
    } else if (c == QLatin1Char('\r')) {
      if (Peek(1) != QLatin1Char('\n')) ++FLine;
    } else if (c.unicode() > ' ') {
      return;
    }
    ++FPos;
  }
}

void TParser::Next() {
  SkipBlanks();
  // The token's line is recorded after the blanks are skipped, so errors point at the token
  // itself.
  FTokLine = FLine;
  if (FPos >= FText.size()) {
    FTok = TTok::Eof;
    return;
  }
  QChar c = FText[FPos];
  if (c.isLetter() || c == QLatin1Char('_')) {
    int start = FPos;
    while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == QLatin1Char('_'))) ++FPos;
    FValue = FText.mid(start, FPos - start);
    FTok = TTok::Symbol;
    return;
  }
  if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
    ReadString();
    return;
  }
  if (c.isDigit() || c == QLatin1Char('$') ||
      ((c == QLatin1Char('-') || c == QLatin1Char('+')) && (Peek(1).isDigit() || Peek(1) == QLatin1Char('$')))) {
    ReadNumber();
    return;
  }
  FCh = c;
  ++FPos;
  FTok = TTok::Char;
}

// Adjacent 'quoted' runs and #nnn character codes form one string.
void TParser::ReadString() {
  // For example, 'a'#13'b' is read as one string, "a\rb", with no blanks allowed between the
  // parts.
  FValue.clear();
  for (;;) {
    QChar c = Peek();
    if (c == QLatin1Char('\''))
      ReadQuotedRun();
    else if (c == QLatin1Char('#'))
      ReadCharacterCode();
    else
      break;
  }
  FTok = TTok::String;
}

void TParser::ReadQuotedRun() {
  // Skips the opening quote. A quoted run may not cross a line break. A doubled quote is a literal
  // quote, so 'it''s' reads as it's.
  ++FPos;
  for (;;) {
    if (FPos >= FText.size() || FText[FPos] == QLatin1Char('\n') || FText[FPos] == QLatin1Char('\r'))
      Fail(SUnterminatedString);
    QChar s = FText[FPos++];
    if (s == QLatin1Char('\'')) {
      if (Peek() == QLatin1Char('\'')) {
        FValue += s;
        ++FPos;
        continue;
      }
      break;
    }
    FValue += s;
  }
}

void TParser::ReadCharacterCode() {
  // The code is read in decimal, or in hex after '$'. Scanning stops after the ninth digit, so the
  // value always fits in a long long before the range check. For example, #65 gives 'A', and
  // #$1F600 goes through fromUcs4 and becomes two UTF-16 units.
  ++FPos;
  long long code = 0;
  int digits = 0;
  if (Peek() == QLatin1Char('$')) {
    ++FPos;
    while (Peek().isDigit() || (Peek().toLower() >= QLatin1Char('a') && Peek().toLower() <= QLatin1Char('f'))) {
      code = code * 16 + QString(Peek()).toInt(nullptr, 16);
      ++FPos;
      if (++digits > 8) break;
    }
  } else {
    while (Peek().isDigit()) {
      code = code * 10 + Peek().digitValue();
      ++FPos;
      if (++digits > 8) break;
    }
  }
  // Both a bare '#' and a code above the Unicode range fail here.
  if (digits == 0 || code > 0x10FFFF) Fail(SBadCharacterCode);
  if (code <= 0xFFFF) {
    FValue += QChar(char16_t(code));
  } else {
    const char32_t c32 = char32_t(code);
    FValue += String::fromUcs4(&c32, 1);
  }
}

void TParser::ReadNumber() {
  int start = FPos;
  bool negative = false;
  if (Peek() == QLatin1Char('-') || Peek() == QLatin1Char('+')) {
    negative = Peek() == QLatin1Char('-');
    ++FPos;
  }
  // A hex number is read as unsigned 64-bit and then negated if it had a sign, and it takes no
  // suffix. A bare "$" has no digits, so the conversion fails.
  if (Peek() == QLatin1Char('$')) {
    ++FPos;
    int hs = FPos;
    while (Peek().isDigit() || (Peek().toLower() >= QLatin1Char('a') && Peek().toLower() <= QLatin1Char('f'))) ++FPos;
    bool ok = false;
    unsigned long long v = FText.mid(hs, FPos - hs).toULongLong(&ok, 16);
    if (!ok) Fail(SBadHexNumber);
    FInt = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    FTok = TTok::Integer;
    return;
  }
  while (Peek().isDigit()) ++FPos;
  bool isFloat = false;
  // A '.' counts only when a digit follows it, so in "1." the dot is left as the next Char token.
  if (Peek() == QLatin1Char('.') && Peek(1).isDigit()) {
    isFloat = true;
    ++FPos;
    while (Peek().isDigit()) ++FPos;
  }
  // An exponent needs a digit, either directly or after a sign. The += 2 skips the 'e' together
  // with that sign or first digit.
  if ((Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E')) &&
      (Peek(1).isDigit() || ((Peek(1) == QLatin1Char('-') || Peek(1) == QLatin1Char('+')) && Peek(2).isDigit()))) {
    isFloat = true;
    FPos += 2;
    while (Peek().isDigit()) ++FPos;
  }
  String text = FText.mid(start, FPos - start);
  FNumberText = text;
  FSuffix = QChar();
  // The suffix is taken only when no identifier character follows it, so "5c" is a suffix while
  // "5cx" is not. Any suffix makes the token a Float: "5c" gives a Float token with NumberText
  // "5".
  QChar s = Peek().toLower();
  if (s == QLatin1Char('s') || s == QLatin1Char('c') || s == QLatin1Char('d')) {
    if (!(Peek(1).isLetterOrNumber() || Peek(1) == QLatin1Char('_'))) {
      FSuffix = s;
      isFloat = true;
      ++FPos;
    }
  }
  bool ok = false;
  if (isFloat) {
    FFloat = text.toDouble(&ok);
    FTok = TTok::Float;
  } else {
    FInt = text.toLongLong(&ok);
    FTok = TTok::Integer;
  }
  // A conversion failure, such as an integer beyond the range of long long, fails with the
  // number's text.
  if (!ok) Fail(String::fromUtf8(SBadNumber).arg(text));
}

QByteArray TParser::ReadHexBody() {
  // Scanning starts right after the '{' that Next already used up, and works on raw characters,
  // not tokens. Blanks and line breaks are skipped, and each pair of hex digits makes one byte,
  // high nibble first: "0A 1F" gives 0x0A 0x1F.
  QByteArray out;
  int nibble = -1;
  for (;;) {
    if (FPos >= FText.size()) Fail(SBinaryDataUnclosed);
    QChar c = FText[FPos++];
    if (c == QLatin1Char('}')) break;
    if (c == QLatin1Char('\n')) {
      ++FLine;
      continue;
    }
    if (c == QLatin1Char('\r')) {
      if (Peek() != QLatin1Char('\n')) ++FLine;
      continue;
    }
    if (c.unicode() <= ' ') continue;
    int v = -1;
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9') v = u - '0';
    else if (u >= 'a' && u <= 'f') v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F') v = u - 'A' + 10;
    if (v < 0) {
      // The token line is moved to the bad digit's line so that the error points there.
      FTokLine = FLine;
      Fail(String::fromUtf8(SBinaryDataDigitExpected).arg(c));
    }
    if (nibble < 0) {
      nibble = v;
    } else {
      out.append(char((nibble << 4) | v));
      nibble = -1;
    }
  }
  if (nibble >= 0) Fail(SBinaryDataOddDigits);
  // Loads the token that follows '}', so the caller carries on as with any other value.
  Next();
  return out;
}

// ---- text to binary ---------------------------------------------------------------------

// A plain number whose decimals a double loses but a currency holds exactly (1234567890123.4567,
// and either end of the range, 922337203685477.5807 and -922337203685477.5808): it is kept as that
// amount, so that a currency reads it whole.
bool IsExactAmountOnly(const String& text, double value, Currency& amount) {
  bool rounded = true;
  // Returns false when the text does not parse as a currency or when the parse reports rounding.
  // It returns true only when converting through the double fails or gives a different amount; 1.5
  // survives the double, so it stays a float.
  if (!TryDecimalToCurr(text, QLatin1Char('.'), amount, &rounded) || rounded) return false;
  Currency viaDouble;
  return !TryFloatToCurr(value, viaDouble) || viaDouble != amount;
}

// A recursive descent over the parser's tokens that writes the binary form through the writer into
// FOut. When FMap is given, each object, property and collection item adds a pair of stream offset
// and source line, taken before its bytes are written.
class TTextToBinary {
public:
  TTextToBinary(TParser& p, TWriter& w, TMemoryStream& out, std::vector<std::pair<std::int64_t, int>>* map)
      : FP(p), FW(w), FOut(out), FMap(map) {}

  void ConvertObject(int depth);

private:
  void Mark() {
    if (FMap != nullptr) FMap->emplace_back(FOut.GetPosition(), FP.Line());
  }
  void ConvertHeader();
  void ConvertProperty(int depth);
  void ConvertValue(int depth);
  void ConvertFloatValue();
  void ConvertIdentValue();
  void ConvertSetValue();
  void ConvertListValue(int depth);
  void ConvertCollectionValue(int depth);
  String ConvertStringValue();
  void WriteNumber(long long v) { FW.WriteInteger(v); }

  TParser& FP;
  TWriter& FW;
  TMemoryStream& FOut;
  std::vector<std::pair<std::int64_t, int>>* FMap;
};

// Any of the three keywords begins an object header.
bool IsObjectStart(const TParser& p) { return p.IsSymbol("object") || p.IsSymbol("inherited") || p.IsSymbol("inline"); }

void TTextToBinary::ConvertHeader() {
  // The flag bits are 1 for inherited, 4 for inline and 2 for a child position. The 0xF0|flags
  // prefix is written only when some flag is set, so "inherited X: T [3]" gives 0xF3 and then the
  // integer 3. In "object TButton" the single symbol is the class, and the name is empty.
  int flags = 0;
  if (FP.IsSymbol("inherited")) flags |= 1;
  if (FP.IsSymbol("inline")) flags |= 4;
  FP.Next();
  String name = FP.CheckSymbol();
  String className;
  FP.Next();
  if (FP.IsChar(':')) {
    FP.Next();
    className = FP.CheckSymbol();
    FP.Next();
  } else {
    className = name;
    name.clear();
  }
  long long position = -1;
  if (FP.IsChar('[')) {
    FP.Next();
    if (FP.Token() != TTok::Integer) FP.Error(SExpectedChildPosition);
    position = FP.Integer();
    FP.Next();
    FP.CheckChar(']');
    FP.Next();
    flags |= 2;
  }
  if (flags != 0) {
    FW.WriteValue(TValueType(0xF0 | flags));
    if (flags & 2) FW.WriteInteger(position);
  }
  FW.WriteStr(className);
  FW.WriteStr(name);
}

void TTextToBinary::ConvertObject(int depth) {
  if (depth > kMaxDepth) FP.Fail(SObjectsTooDeep);
  if (!IsObjectStart(FP)) FP.Error(SExpectedObject);
  Mark();
  ConvertHeader();
  // Properties run until "end" or a nested object; after the first child, only further children or
  // "end" are accepted. The two end markers match the layout in TWriter::WriteData.
  while (!FP.IsSymbol("end") && !IsObjectStart(FP)) {
    if (FP.Token() == TTok::Eof) FP.Error(SExpectedEnd);
    ConvertProperty(depth);
  }
  FW.WriteListEnd();
  while (!FP.IsSymbol("end")) {
    if (FP.Token() == TTok::Eof) FP.Error(SExpectedEnd);
    if (!IsObjectStart(FP)) FP.Error(SExpectedObjectOrEnd);
    ConvertObject(depth + 1);
  }
  FW.WriteListEnd();
  FP.Next();
}

void TTextToBinary::ConvertProperty(int depth) {
  Mark();
  String name = FP.CheckSymbol();
  FP.Next();
  while (FP.IsChar('.')) {
    FP.Next();
    name += QLatin1Char('.') + FP.CheckSymbol();
    FP.Next();
  }
  // The length is checked here, in CP1251 bytes, so that an overlong name becomes a parser error
  // with a line number instead of an EWriteError from WriteStr.
  if (StringToCp1251(name).size() > 255) FP.Fail(SPropertyNameTooLong);
  FW.WriteStr(name);
  FP.CheckChar('=');
  FP.Next();
  ConvertValue(depth);
}

String TTextToBinary::ConvertStringValue() {
  String s = FP.StringValue();
  FP.Next();
  // Joins 'abc' + 'def', even across lines, into one string before it is written.
  while (FP.IsChar('+')) {
    FP.Next();
    if (FP.Token() != TTok::String) FP.Error(SExpectedStringAfterPlus);
    s += FP.StringValue();
    FP.Next();
  }
  return s;
}

void TTextToBinary::ConvertValue(int depth) {
  // The Eof case cannot fall through, since Error never returns.
  if (depth > kMaxDepth) FP.Fail(SValuesTooDeep);
  switch (FP.Token()) {
    case TTok::Integer:
      WriteNumber(FP.Integer());
      FP.Next();
      return;
    case TTok::Float: ConvertFloatValue(); return;
    case TTok::String: FW.WriteString(ConvertStringValue()); return;
    case TTok::Symbol: ConvertIdentValue(); return;
    case TTok::Char: break;
    case TTok::Eof: FP.Error(SExpectedValue);
  }
  if (FP.IsChar('[')) {
    ConvertSetValue();
    return;
  }
  if (FP.IsChar('(')) {
    ConvertListValue(depth);
    return;
  }
  if (FP.IsChar('{')) {
    FW.WriteBinary(FP.ReadHexBody());
    return;
  }
  if (FP.IsChar('<')) {
    ConvertCollectionValue(depth);
    return;
  }
  FP.Error(SExpectedValue);
}

// A number with its suffix: s single, c currency, d date, none a float. A currency is read digit
// by digit: a double does not hold the last decimals of a large amount.
void TTextToBinary::ConvertFloatValue() {
  const QChar suffix = FP.FloatSuffix();
  const double v = FP.FloatValue();
  Currency c;
  if (suffix == QLatin1Char('s')) {
    FW.WriteSingle(float(v));
  } else if (suffix == QLatin1Char('c')) {
    if (!TryDecimalToCurr(FP.NumberText(), QLatin1Char('.'), c)) FP.Fail(SCurrencyOutOfRange);
    FW.WriteCurrency(c);
  } else if (suffix == QLatin1Char('d')) {
    FW.WriteDate(TDateTime(v));
  } else if (IsExactAmountOnly(FP.NumberText(), v, c)) {
    FW.WriteCurrency(c);
  } else {
    FW.WriteFloat(v);
  }
  FP.Next();
}

void TTextToBinary::ConvertIdentValue() {
  String ident = FP.Symbol();
  FP.Next();
  while (FP.IsChar('.')) {  // component references such as DM.dsParam
    FP.Next();
    ident += QLatin1Char('.') + FP.CheckSymbol();
    FP.Next();
  }
  // The CP1251 byte length is checked so that an overlong identifier fails with a line number.
  if (StringToCp1251(ident).size() > 255) FP.Fail(SIdentifierTooLong);
  FW.WriteIdent(ident);
}

void TTextToBinary::ConvertSetValue() {
  // "[A, B]" becomes vaSet, "A", "B" and then the empty string, while "[]" writes only vaSet and
  // the empty string.
  FP.Next();
  FW.WriteValue(vaSet);
  if (!FP.IsChar(']')) {
    for (;;) {
      String name = FP.CheckSymbol();
      if (StringToCp1251(name).size() > 255) FP.Fail(SIdentifierTooLong);
      FW.WriteStr(name);
      FP.Next();
      if (FP.IsChar(']')) break;
      FP.CheckChar(',');
      FP.Next();
    }
  }
  FW.WriteStr(String());
  FP.Next();
}

void TTextToBinary::ConvertListValue(int depth) {
  // Each element is converted one level deeper until ')' is reached, so deeply nested lists reach
  // the depth limit.
  FP.Next();
  FW.WriteListBegin();
  while (!FP.IsChar(')')) {
    if (FP.Token() == TTok::Eof) FP.Error(SExpectedRightParen);
    ConvertValue(depth + 1);
  }
  FW.WriteListEnd();
  FP.Next();
}

void TTextToBinary::ConvertCollectionValue(int depth) {
  // The text "<item ... end item [2] ... end>" becomes vaCollection and then, for each item, an
  // optional index integer followed by a list of its properties. A final end marker closes the
  // collection.
  FP.Next();
  FW.WriteValue(vaCollection);
  while (!FP.IsChar('>')) {
    if (!FP.IsSymbol("item")) FP.Error(SExpectedItemOrClose);
    Mark();
    FP.Next();
    if (FP.IsChar('[')) {
      FP.Next();
      if (FP.Token() != TTok::Integer) FP.Error(SExpectedItemIndex);
      FW.WriteInteger(FP.Integer());
      FP.Next();
      FP.CheckChar(']');
      FP.Next();
    }
    FW.WriteListBegin();
    while (!FP.IsSymbol("end")) {
      if (FP.Token() == TTok::Eof) FP.Error(SExpectedEnd);
      ConvertProperty(depth + 1);
    }
    FW.WriteListEnd();
    FP.Next();
  }
  FW.WriteListEnd();
  FP.Next();
}

// ---- binary to text ---------------------------------------------------------------------

class TBinaryToText {
public:
  TBinaryToText(TReader& r, String& out) : FR(r), FOut(out) {}
  void ConvertObject(int indent, int depth);

private:
  // Appends one line indented by the given number of spaces.
  void Line(int indent, const String& s) {
    FOut += String(indent, QLatin1Char(' '));
    FOut += s;
    FOut += QLatin1Char('\n');
  }
  void ConvertProperty(int indent, int depth);
  void ConvertValue(int indent, int depth, String& lineText);
  static String QuoteString(const String& s);
  static String FloatText(double v);
  static String CurrencyText(Currency c);

  TReader& FR;
  String& FOut;
};

String TBinaryToText::FloatText(double v) {
  // A value that is not finite is written as "0". Otherwise precisions from 1 to 17 are tried and
  // the first one that reads back equal is kept: 0.1 becomes "0.1", and 100 becomes "1e+02".
  if (!std::isfinite(v)) return QStringLiteral("0");
  String s = QString::number(v, 'g', 17);
  // Prefer the shortest text that reads back as the same double.
  for (int prec = 1; prec <= 17; ++prec) {
    String t = QString::number(v, 'g', prec);
    if (t.toDouble() == v) {
      s = t;
      break;
    }
  }
  // The ".0" keeps the parser from reading a whole value as an integer: 5 becomes "5.0".
  if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
  return s;
}

// Every one of the four decimals, as the amount holds them: never through a double.
String TBinaryToText::CurrencyText(Currency c) {
  String s = CurrToStr(c, QLatin1Char('.'));
  // For example, 12 becomes "12.0c", and 1.2345 becomes "1.2345c".
  if (!s.contains(QLatin1Char('.'))) s += QStringLiteral(".0");
  return s + QLatin1Char('c');
}

// Printable runs in quotes, control characters as #nnn.
String TBinaryToText::QuoteString(const String& s) {
  if (s.isEmpty()) return QStringLiteral("''");
  String result;
  bool inQuote = false;
  for (QChar c : s) {
    // Control characters, DEL and surrogate halves are written as #nnn of the UTF-16 unit, and
    // quotes are doubled, so "a\nb" becomes 'a'#10'b'. A surrogate pair gives two codes, and since
    // ReadCharacterCode reads each one below 0x10000 back as a single unit, the pair is rebuilt.
    if (c.unicode() < ' ' || c.unicode() == 0x7F || c.isSurrogate()) {
      if (inQuote) {
        result += QLatin1Char('\'');
        inQuote = false;
      }
      result += QLatin1Char('#') + QString::number(c.unicode());
    } else {
      if (!inQuote) {
        result += QLatin1Char('\'');
        inQuote = true;
      }
      if (c == QLatin1Char('\'')) result += QLatin1Char('\'');
      result += c;
    }
  }
  if (inQuote) result += QLatin1Char('\'');
  return result;
}

void TBinaryToText::ConvertObject(int indent, int depth) {
  if (depth > kMaxDepth) FR.Error(SObjectsTooDeep);
  int flags = 0;
  // A tag from 0xF0 upward is a flag prefix, with the flags in its low nibble. When both bits are
  // present, "inherited" is chosen over "inline".
  if ((std::uint8_t(FR.NextValue()) & 0xF0) == 0xF0) {
    flags = std::uint8_t(FR.ReadValue()) & 0x0F;
  }
  long long position = -1;
  if (flags & 2) position = FR.ReadInteger();
  String className = FR.ReadStr();
  String name = FR.ReadStr();
  String head = (flags & 1) ? QStringLiteral("inherited ") : (flags & 4) ? QStringLiteral("inline ") : QStringLiteral("object ");
  head += name.isEmpty() ? className : name + QStringLiteral(": ") + className;
  if (flags & 2) head += QStringLiteral(" [%1]").arg(position);
  Line(indent, head);
  while (!FR.EndOfList()) ConvertProperty(indent + 2, depth);
  FR.ReadListEnd();
  while (!FR.EndOfList()) ConvertObject(indent + 2, depth + 1);
  FR.ReadListEnd();
  Line(indent, QStringLiteral("end"));
}

void TBinaryToText::ConvertProperty(int indent, int depth) {
  String name = FR.ReadStr();
  if (name.isEmpty()) FR.Error(SPropertyNameExpected);
  // The whole value is built in text first, because lists, long strings, binary data and
  // collections add further lines of their own.
  String text = name + QStringLiteral(" = ");
  ConvertValue(indent, depth, text);
  FOut += String(indent, QLatin1Char(' ')) + text + QLatin1Char('\n');
}

void TBinaryToText::ConvertValue(int indent, int depth, String& t) {
  if (depth > kMaxDepth) FR.Error(SValuesTooDeep);
  // Continuation lines of multi-line values are indented two spaces beyond the property.
  const String pad(indent + 2, QLatin1Char(' '));
  switch (FR.NextValue()) {
    case vaList: {
      FR.ReadValue();
      t += QLatin1Char('(');
      while (!FR.EndOfList()) {
        t += QLatin1Char('\n') + pad;
        ConvertValue(indent + 2, depth + 1, t);
      }
      FR.ReadListEnd();
      t += QLatin1Char(')');
      return;
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    // Every integer width is printed in decimal, without a suffix.
    case vaInt64: t += QString::number(FR.ReadInt64()); return;
    case vaExtended:
    case vaDouble: t += FloatText(FR.ReadFloat()); return;
    case vaSingle: t += FloatText(FR.ReadSingle()) + QLatin1Char('s'); return;
    case vaCurrency: t += CurrencyText(FR.ReadCurrency()); return;
    case vaDate: t += FloatText(FR.ReadDate().Value()) + QLatin1Char('d'); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: {
      String s = FR.ReadString();
      // A string longer than 64 UTF-16 units is split into 64-unit pieces on separate lines joined
      // with " +", which ConvertStringValue joins back together. A 150-unit string becomes pieces
      // of 64, 64 and 22.
      if (s.size() <= 64) {
        t += QuoteString(s);
        return;
      }
      for (int i = 0; i < s.size(); i += 64) {
        t += QLatin1Char('\n') + pad + QuoteString(s.mid(i, 64));
        if (i + 64 < s.size()) t += QStringLiteral(" +");
      }
      return;
    }
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull: t += FR.ReadIdent(); return;
    case vaSet: {
      FR.ReadValue();
      QStringList names;
      // Names are collected until the empty name that ends the set.
      for (String n = FR.ReadStr(); !n.isEmpty(); n = FR.ReadStr()) names << n;
      t += QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
      return;
    }
    case vaBinary: {
      QByteArray bytes = FR.ReadBinary();
      // The bytes are written as upper-case hex, 64 digits (32 bytes) to a line, and ReadHexBody
      // ignores those line breaks.
      QByteArray hex = bytes.toHex().toUpper();
      t += QLatin1Char('{');
      for (int i = 0; i < hex.size(); i += 64) t += QLatin1Char('\n') + pad + String::fromLatin1(hex.mid(i, 64));
      t += QLatin1Char('}');
      return;
    }
    case vaCollection: {
      FR.ReadValue();
      t += QLatin1Char('<');
      while (!FR.EndOfList()) {
        String item = QStringLiteral("item");
        TValueType n = FR.NextValue();
        // An index is printed only when the next tag is an 8-, 16- or 32-bit integer.
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) item += QStringLiteral(" [%1]").arg(FR.ReadInteger());
        t += QLatin1Char('\n') + pad + item + QLatin1Char('\n');
        FR.ReadListBegin();
        // ConvertProperty appends to FOut, so FOut is swapped for an empty buffer while the item
        // is converted. Its text is then moved into the value, and the outer output is restored.
        String saved = FOut;
        FOut.clear();
        while (!FR.EndOfList()) ConvertProperty(indent + 4, depth + 1);
        FR.ReadListEnd();
        t += FOut;
        FOut = saved;
        t += pad + QStringLiteral("end");
      }
      FR.ReadListEnd();
      t += QLatin1Char('>');
      return;
    }
    // The unexpected tag is shown as two hex digits.
    default: FR.Error(String::fromUtf8(SValueTagExpected).arg(int(FR.NextValue()), 2, 16, QLatin1Char('0')));
  }
}

String DecodeFormText(const QByteArray& text) {
  // A UTF-8 byte order mark is dropped, and the rest is decoded as UTF-8.
  if (text.startsWith("\xEF\xBB\xBF")) return String::fromUtf8(text.mid(3));
  return String::fromUtf8(text);
}

}  // namespace

QByteArray ObjectTextToBinary(const QByteArray& text, const String& sourceName,
                              std::vector<std::pair<std::int64_t, int>>* lineMap) {
  TParser parser(DecodeFormText(text), sourceName);
  TMemoryStream out;
  TWriter writer(&out);
  // The signature comes before the root object. Exactly one root is allowed: any token after its
  // "end" is an error.
  writer.WriteSignature();
  TTextToBinary converter(parser, writer, out, lineMap);
  converter.ConvertObject(0);
  if (parser.Token() != TTok::Eof) parser.Error(SExpectedEndOfText);
  return out.ToByteArray();
}

QByteArray ObjectBinaryToText(const QByteArray& binary, const String& sourceName) {
  TMemoryStream in;
  // The stream is given the source name before reading starts, and the result is returned as UTF-8
  // bytes.
  in.LoadFromBytes(binary);
  in.SetStreamName(sourceName);
  TReader reader(&in);
  reader.ReadSignature();
  String text;
  TBinaryToText converter(reader, text);
  converter.ConvertObject(0, 0);
  return text.toUtf8();
}

TComponent* ReadComponentBinaryWithMap(const QByteArray& binary, const String& sourceName, TComponent* root,
                                       TComponent* owner, std::vector<std::pair<std::int64_t, int>> map) {
  TMemoryStream in;
  in.LoadFromBytes(binary);
  in.SetStreamName(sourceName);
  TReader reader(&in);
  // The line map is moved into the reader before the root is read; ReadComponentBinary passes an
  // empty map.
  reader.SetLineMap(std::move(map));
  reader.SetOwner(owner);
  TComponent* result = reader.ReadRootComponent(root);
  if (in.GetPosition() != in.GetSize()) {
    // Trailing bytes after the root record are tolerated: streams written by the filer may end
    // with one surplus end marker.
  }
  return result;
}

TComponent* ReadComponentBinary(const QByteArray& binary, const String& sourceName, TComponent* root,
                                TComponent* owner) {
  return ReadComponentBinaryWithMap(binary, sourceName, root, owner, {});
}

TComponent* ReadComponentText(const QByteArray& text, const String& sourceName, TComponent* root,
                              TComponent* owner) {
  std::vector<std::pair<std::int64_t, int>> map;
  // The text is converted with its offset-to-line map recorded, and then read like any binary
  // stream.
  QByteArray binary = ObjectTextToBinary(text, sourceName, &map);
  return ReadComponentBinaryWithMap(binary, sourceName, root, owner, std::move(map));
}

namespace {

// The text of a resource compiled into the program (":/forms/..."), or the reason it has none.
bool ReadCompiledResource(const String& fileName, QByteArray& text, String& reason) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    reason = file.errorString();
    return false;
  }
  // Reading at most one byte beyond the limit is enough to detect an oversized resource without
  // loading all of it.
  text = file.read(kMaxResourceFileBytes + 1);
  if (text.size() <= kMaxResourceFileBytes) return true;
  reason = String::fromUtf8(SReasonTooLarge).arg(kMaxResourceFileBytes);
  return false;
}

}  // namespace

TComponent* ReadComponentResFile(const String& fileName, TComponent* root, TComponent* owner) {
  QByteArray text;
  String reason;
  // Names starting with ':' are compiled resources read through QFile; any other name is read as a
  // regular file under the same size limit. Either failure throws EFOpenError with the name and
  // the reason.
  if (fileName.startsWith(QLatin1Char(':'))) {
    if (!ReadCompiledResource(fileName, text, reason)) throw EFOpenError(Format(SFOpenErrorEx, {fileName, reason}));
    return ReadComponentText(text, fileName, root, owner);
  }
  // Only a regular file is read: a FIFO would wait for a writer, and a device such as /dev/zero
  // would be read until memory ran out. The file opened is the one looked at, so one swapped in
  // under the name meanwhile is refused all the same.
  const TRegularFileRead file = ReadRegularFile(fileName, kMaxResourceFileBytes);
  if (!file.Read()) {
    // An oversized file gets the same reason text as an oversized compiled resource.
    reason = file.TooLarge ? String::fromUtf8(SReasonTooLarge).arg(kMaxResourceFileBytes) : file.Reason;
    throw EFOpenError(Format(SFOpenErrorEx, {fileName, reason}));
  }
  return ReadComponentText(file.Bytes, fileName, root, owner);
}

QByteArray WriteComponentBinary(TComponent* root) {
  TMemoryStream out;
  TWriter writer(&out);
  // Writes the signature and then the whole tree below the root.
  writer.WriteRootComponent(root);
  return out.ToByteArray();
}

QByteArray WriteComponentText(TComponent* root) {
  // The text is produced by way of the binary form, with the root's name serving as the source
  // name in messages.
  return ObjectBinaryToText(WriteComponentBinary(root), root->GetName());
}
