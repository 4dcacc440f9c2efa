// Text form resources: conversion between the readable text and the binary component
// stream, and reading/writing component trees through them.
#include "classes/FormResource.h"

#include <QFile>
#include <cmath>
#include <cstring>

#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

namespace {

constexpr int kMaxDepth = 200;

// ---- tokenizer ----------------------------------------------------------------------------

enum class Tok { Eof, Symbol, String, Integer, Float, Char };

class Parser {
public:
  Parser(const String& Text, const String& Source) : text_(Text), source_(Source) { Next(); }

  Tok token() const { return tok_; }
  int line() const { return tokLine_; }
  QChar ch() const { return ch_; }
  const String& symbol() const { return value_; }
  const String& stringValue() const { return value_; }
  long long integer() const { return int_; }
  double floatValue() const { return float_; }
  QChar floatSuffix() const { return suffix_; }

  bool IsChar(char c) const { return tok_ == Tok::Char && ch_ == QLatin1Char(c); }
  bool IsSymbol(const char* s) const {
    return tok_ == Tok::Symbol && value_.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
  }

  [[noreturn]] void Error(const String& Expected) const {
    throw EParserError(QStringLiteral("%1, line %2: expected %3, found %4").arg(source_).arg(tokLine_).arg(Expected, Describe()));
  }
  [[noreturn]] void Fail(const String& Message) const {
    throw EParserError(QStringLiteral("%1, line %2: %3").arg(source_).arg(tokLine_).arg(Message));
  }
  void CheckChar(char c) {
    if (!IsChar(c)) Error(QStringLiteral("'%1'").arg(QLatin1Char(c)));
  }
  String CheckSymbol() {
    if (tok_ != Tok::Symbol) Error(QStringLiteral("an identifier"));
    return value_;
  }

  void Next();
  // Binary data between '{' and '}': read raw hex digits.
  QByteArray ReadHexBody();

private:
  QChar Peek(int k = 0) const { return pos_ + k < text_.size() ? text_[pos_ + k] : QChar(); }
  void SkipBlanks();
  void ReadString();
  void ReadNumber();
  String Describe() const;

  String text_;
  String source_;
  int pos_ = 0;
  int line_ = 1;
  Tok tok_ = Tok::Eof;
  int tokLine_ = 1;
  QChar ch_;
  String value_;
  long long int_ = 0;
  double float_ = 0;
  QChar suffix_;
};

String Parser::Describe() const {
  switch (tok_) {
    case Tok::Eof: return QStringLiteral("end of text");
    case Tok::Symbol: return QStringLiteral("'%1'").arg(value_);
    case Tok::String: return QStringLiteral("a string");
    case Tok::Integer:
    case Tok::Float: return QStringLiteral("a number");
    case Tok::Char: return QStringLiteral("'%1'").arg(ch_);
  }
  return String();
}

void Parser::SkipBlanks() {
  while (pos_ < text_.size()) {
    QChar c = text_[pos_];
    if (c == QLatin1Char('\n')) {
      ++line_;
    } else if (c == QLatin1Char('\r')) {
      if (Peek(1) != QLatin1Char('\n')) ++line_;
    } else if (c.unicode() > ' ') {
      return;
    }
    ++pos_;
  }
}

void Parser::Next() {
  SkipBlanks();
  tokLine_ = line_;
  if (pos_ >= text_.size()) {
    tok_ = Tok::Eof;
    return;
  }
  QChar c = text_[pos_];
  if (c.isLetter() || c == QLatin1Char('_')) {
    int start = pos_;
    while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == QLatin1Char('_'))) ++pos_;
    value_ = text_.mid(start, pos_ - start);
    tok_ = Tok::Symbol;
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
  ch_ = c;
  ++pos_;
  tok_ = Tok::Char;
}

// Adjacent 'quoted' runs and #nnn character codes form one string.
void Parser::ReadString() {
  value_.clear();
  for (;;) {
    QChar c = Peek();
    if (c == QLatin1Char('\'')) {
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == QLatin1Char('\n') || text_[pos_] == QLatin1Char('\r'))
          Fail(QStringLiteral("unterminated string"));
        QChar s = text_[pos_++];
        if (s == QLatin1Char('\'')) {
          if (Peek() == QLatin1Char('\'')) {
            value_ += s;
            ++pos_;
            continue;
          }
          break;
        }
        value_ += s;
      }
    } else if (c == QLatin1Char('#')) {
      ++pos_;
      long long code = 0;
      int digits = 0;
      if (Peek() == QLatin1Char('$')) {
        ++pos_;
        while (Peek().isDigit() || (Peek().toLower() >= QLatin1Char('a') && Peek().toLower() <= QLatin1Char('f'))) {
          code = code * 16 + QString(Peek()).toInt(nullptr, 16);
          ++pos_;
          if (++digits > 8) break;
        }
      } else {
        while (Peek().isDigit()) {
          code = code * 10 + Peek().digitValue();
          ++pos_;
          if (++digits > 8) break;
        }
      }
      if (digits == 0 || code > 0x10FFFF) Fail(QStringLiteral("invalid character code after '#'"));
      if (code <= 0xFFFF) {
        value_ += QChar(char16_t(code));
      } else {
        const char32_t c32 = char32_t(code);
        value_ += String::fromUcs4(&c32, 1);
      }
    } else {
      break;
    }
  }
  tok_ = Tok::String;
}

void Parser::ReadNumber() {
  int start = pos_;
  bool negative = false;
  if (Peek() == QLatin1Char('-') || Peek() == QLatin1Char('+')) {
    negative = Peek() == QLatin1Char('-');
    ++pos_;
  }
  if (Peek() == QLatin1Char('$')) {
    ++pos_;
    int hs = pos_;
    while (Peek().isDigit() || (Peek().toLower() >= QLatin1Char('a') && Peek().toLower() <= QLatin1Char('f'))) ++pos_;
    bool ok = false;
    unsigned long long v = text_.mid(hs, pos_ - hs).toULongLong(&ok, 16);
    if (!ok) Fail(QStringLiteral("invalid hexadecimal number"));
    int_ = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    tok_ = Tok::Integer;
    return;
  }
  while (Peek().isDigit()) ++pos_;
  bool isFloat = false;
  if (Peek() == QLatin1Char('.') && Peek(1).isDigit()) {
    isFloat = true;
    ++pos_;
    while (Peek().isDigit()) ++pos_;
  }
  if ((Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E')) &&
      (Peek(1).isDigit() || ((Peek(1) == QLatin1Char('-') || Peek(1) == QLatin1Char('+')) && Peek(2).isDigit()))) {
    isFloat = true;
    pos_ += 2;
    while (Peek().isDigit()) ++pos_;
  }
  String text = text_.mid(start, pos_ - start);
  suffix_ = QChar();
  QChar s = Peek().toLower();
  if (s == QLatin1Char('s') || s == QLatin1Char('c') || s == QLatin1Char('d')) {
    if (!(Peek(1).isLetterOrNumber() || Peek(1) == QLatin1Char('_'))) {
      suffix_ = s;
      isFloat = true;
      ++pos_;
    }
  }
  bool ok = false;
  if (isFloat) {
    float_ = text.toDouble(&ok);
    tok_ = Tok::Float;
  } else {
    int_ = text.toLongLong(&ok);
    tok_ = Tok::Integer;
  }
  if (!ok) Fail(QStringLiteral("invalid number %1").arg(text));
}

QByteArray Parser::ReadHexBody() {
  QByteArray out;
  int nibble = -1;
  for (;;) {
    if (pos_ >= text_.size()) Fail(QStringLiteral("expected '}' to close binary data"));
    QChar c = text_[pos_++];
    if (c == QLatin1Char('}')) break;
    if (c == QLatin1Char('\n')) {
      ++line_;
      continue;
    }
    if (c == QLatin1Char('\r')) {
      if (Peek() != QLatin1Char('\n')) ++line_;
      continue;
    }
    if (c.unicode() <= ' ') continue;
    int v = -1;
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9') v = u - '0';
    else if (u >= 'a' && u <= 'f') v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F') v = u - 'A' + 10;
    if (v < 0) {
      tokLine_ = line_;
      Fail(QStringLiteral("expected hexadecimal digits in binary data, found '%1'").arg(c));
    }
    if (nibble < 0) {
      nibble = v;
    } else {
      out.append(char((nibble << 4) | v));
      nibble = -1;
    }
  }
  if (nibble >= 0) Fail(QStringLiteral("binary data has an odd number of hexadecimal digits"));
  Next();
  return out;
}

// ---- text to binary ---------------------------------------------------------------------

class TextToBinary {
public:
  TextToBinary(Parser& P, TWriter& W, TMemoryStream& Out, std::vector<std::pair<std::int64_t, int>>* Map)
      : p_(P), w_(W), out_(Out), map_(Map) {}

  void ConvertObject(int depth);

private:
  void Mark() {
    if (map_ != nullptr) map_->emplace_back(out_.GetPosition(), p_.line());
  }
  void ConvertHeader();
  void ConvertProperty(int depth);
  void ConvertValue(int depth);
  String ConvertStringValue();
  void WriteNumber(long long v) { w_.WriteInteger(v); }

  Parser& p_;
  TWriter& w_;
  TMemoryStream& out_;
  std::vector<std::pair<std::int64_t, int>>* map_;
};

bool IsObjectStart(const Parser& p) { return p.IsSymbol("object") || p.IsSymbol("inherited") || p.IsSymbol("inline"); }

void TextToBinary::ConvertHeader() {
  int flags = 0;
  if (p_.IsSymbol("inherited")) flags |= 1;
  if (p_.IsSymbol("inline")) flags |= 4;
  p_.Next();
  String name = p_.CheckSymbol();
  String className;
  p_.Next();
  if (p_.IsChar(':')) {
    p_.Next();
    className = p_.CheckSymbol();
    p_.Next();
  } else {
    className = name;
    name.clear();
  }
  long long position = -1;
  if (p_.IsChar('[')) {
    p_.Next();
    if (p_.token() != Tok::Integer) p_.Error(QStringLiteral("a child position"));
    position = p_.integer();
    p_.Next();
    p_.CheckChar(']');
    p_.Next();
    flags |= 2;
  }
  if (flags != 0) {
    w_.WriteValue(TValueType(0xF0 | flags));
    if (flags & 2) w_.WriteInteger(position);
  }
  w_.WriteStr(className);
  w_.WriteStr(name);
}

void TextToBinary::ConvertObject(int depth) {
  if (depth > kMaxDepth) p_.Fail(QStringLiteral("objects nested too deeply"));
  if (!IsObjectStart(p_)) p_.Error(QStringLiteral("'object'"));
  Mark();
  ConvertHeader();
  while (!p_.IsSymbol("end") && !IsObjectStart(p_)) {
    if (p_.token() == Tok::Eof) p_.Error(QStringLiteral("'end'"));
    ConvertProperty(depth);
  }
  w_.WriteListEnd();
  while (!p_.IsSymbol("end")) {
    if (p_.token() == Tok::Eof) p_.Error(QStringLiteral("'end'"));
    if (!IsObjectStart(p_)) p_.Error(QStringLiteral("'object' or 'end' (properties come before child objects)"));
    ConvertObject(depth + 1);
  }
  w_.WriteListEnd();
  p_.Next();
}

void TextToBinary::ConvertProperty(int depth) {
  Mark();
  String name = p_.CheckSymbol();
  p_.Next();
  while (p_.IsChar('.')) {
    p_.Next();
    name += QLatin1Char('.') + p_.CheckSymbol();
    p_.Next();
  }
  if (StringToCp1251(name).size() > 255) p_.Fail(QStringLiteral("property name too long"));
  w_.WriteStr(name);
  p_.CheckChar('=');
  p_.Next();
  ConvertValue(depth);
}

String TextToBinary::ConvertStringValue() {
  String s = p_.stringValue();
  p_.Next();
  while (p_.IsChar('+')) {
    p_.Next();
    if (p_.token() != Tok::String) p_.Error(QStringLiteral("a string after '+'"));
    s += p_.stringValue();
    p_.Next();
  }
  return s;
}

void TextToBinary::ConvertValue(int depth) {
  if (depth > kMaxDepth) p_.Fail(QStringLiteral("values nested too deeply"));
  switch (p_.token()) {
    case Tok::Integer:
      WriteNumber(p_.integer());
      p_.Next();
      return;
    case Tok::Float: {
      const QChar suffix = p_.floatSuffix();
      const double v = p_.floatValue();
      if (suffix == QLatin1Char('s')) {
        w_.WriteSingle(float(v));
      } else if (suffix == QLatin1Char('c')) {
        Currency c;
        if (!TryFloatToCurr(v, c)) p_.Fail(QStringLiteral("currency value out of range"));
        w_.WriteCurrency(c);
      } else if (suffix == QLatin1Char('d')) {
        w_.WriteDate(TDateTime(v));
      } else {
        w_.WriteFloat(v);
      }
      p_.Next();
      return;
    }
    case Tok::String: w_.WriteString(ConvertStringValue()); return;
    case Tok::Symbol: {
      String ident = p_.symbol();
      p_.Next();
      while (p_.IsChar('.')) {  // component references such as DM.dsParam
        p_.Next();
        ident += QLatin1Char('.') + p_.CheckSymbol();
        p_.Next();
      }
      if (StringToCp1251(ident).size() > 255) p_.Fail(QStringLiteral("identifier too long"));
      w_.WriteIdent(ident);
      return;
    }
    case Tok::Char: break;
    case Tok::Eof: p_.Error(QStringLiteral("a value"));
  }
  if (p_.IsChar('[')) {
    p_.Next();
    w_.WriteValue(vaSet);
    if (!p_.IsChar(']')) {
      for (;;) {
        String name = p_.CheckSymbol();
        if (StringToCp1251(name).size() > 255) p_.Fail(QStringLiteral("identifier too long"));
        w_.WriteStr(name);
        p_.Next();
        if (p_.IsChar(']')) break;
        p_.CheckChar(',');
        p_.Next();
      }
    }
    w_.WriteStr(String());
    p_.Next();
    return;
  }
  if (p_.IsChar('(')) {
    p_.Next();
    w_.WriteListBegin();
    while (!p_.IsChar(')')) {
      if (p_.token() == Tok::Eof) p_.Error(QStringLiteral("')'"));
      ConvertValue(depth + 1);
    }
    w_.WriteListEnd();
    p_.Next();
    return;
  }
  if (p_.IsChar('{')) {
    w_.WriteBinary(p_.ReadHexBody());
    return;
  }
  if (p_.IsChar('<')) {
    p_.Next();
    w_.WriteValue(vaCollection);
    while (!p_.IsChar('>')) {
      if (!p_.IsSymbol("item")) p_.Error(QStringLiteral("'item' or '>'"));
      Mark();
      p_.Next();
      if (p_.IsChar('[')) {
        p_.Next();
        if (p_.token() != Tok::Integer) p_.Error(QStringLiteral("an item index"));
        w_.WriteInteger(p_.integer());
        p_.Next();
        p_.CheckChar(']');
        p_.Next();
      }
      w_.WriteListBegin();
      while (!p_.IsSymbol("end")) {
        if (p_.token() == Tok::Eof) p_.Error(QStringLiteral("'end'"));
        ConvertProperty(depth + 1);
      }
      w_.WriteListEnd();
      p_.Next();
    }
    w_.WriteListEnd();
    p_.Next();
    return;
  }
  p_.Error(QStringLiteral("a value"));
}

// ---- binary to text ---------------------------------------------------------------------

class BinaryToText {
public:
  BinaryToText(TReader& R, String& Out) : r_(R), out_(Out) {}
  void ConvertObject(int indent, int depth);

private:
  void Line(int indent, const String& s) {
    out_ += String(indent, QLatin1Char(' '));
    out_ += s;
    out_ += QLatin1Char('\n');
  }
  void ConvertProperty(int indent, int depth);
  void ConvertValue(int indent, int depth, String& lineText);
  static String QuoteString(const String& s);
  static String FloatText(double v);

  TReader& r_;
  String& out_;
};

String BinaryToText::FloatText(double v) {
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
  if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
  return s;
}

// Printable runs in quotes, control characters as #nnn.
String BinaryToText::QuoteString(const String& s) {
  if (s.isEmpty()) return QStringLiteral("''");
  String result;
  bool inQuote = false;
  for (QChar c : s) {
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

void BinaryToText::ConvertObject(int indent, int depth) {
  if (depth > kMaxDepth) r_.Error(QStringLiteral("objects nested too deeply"));
  int flags = 0;
  if ((std::uint8_t(r_.NextValue()) & 0xF0) == 0xF0) {
    flags = std::uint8_t(r_.ReadValue()) & 0x0F;
  }
  long long position = -1;
  if (flags & 2) position = r_.ReadInteger();
  String className = r_.ReadStr();
  String name = r_.ReadStr();
  String head = (flags & 1) ? QStringLiteral("inherited ") : (flags & 4) ? QStringLiteral("inline ") : QStringLiteral("object ");
  head += name.isEmpty() ? className : name + QStringLiteral(": ") + className;
  if (flags & 2) head += QStringLiteral(" [%1]").arg(position);
  Line(indent, head);
  while (!r_.EndOfList()) ConvertProperty(indent + 2, depth);
  r_.ReadListEnd();
  while (!r_.EndOfList()) ConvertObject(indent + 2, depth + 1);
  r_.ReadListEnd();
  Line(indent, QStringLiteral("end"));
}

void BinaryToText::ConvertProperty(int indent, int depth) {
  String name = r_.ReadStr();
  if (name.isEmpty()) r_.Error(QStringLiteral("expected a property name"));
  String text = name + QStringLiteral(" = ");
  ConvertValue(indent, depth, text);
  out_ += String(indent, QLatin1Char(' ')) + text + QLatin1Char('\n');
}

void BinaryToText::ConvertValue(int indent, int depth, String& t) {
  if (depth > kMaxDepth) r_.Error(QStringLiteral("values nested too deeply"));
  const String pad(indent + 2, QLatin1Char(' '));
  switch (r_.NextValue()) {
    case vaList: {
      r_.ReadValue();
      t += QLatin1Char('(');
      while (!r_.EndOfList()) {
        t += QLatin1Char('\n') + pad;
        ConvertValue(indent + 2, depth + 1, t);
      }
      r_.ReadListEnd();
      t += QLatin1Char(')');
      return;
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: t += QString::number(r_.ReadInt64()); return;
    case vaExtended:
    case vaDouble: t += FloatText(r_.ReadFloat()); return;
    case vaSingle: t += FloatText(r_.ReadSingle()) + QLatin1Char('s'); return;
    case vaCurrency: t += FloatText(r_.ReadCurrency().ToDouble()) + QLatin1Char('c'); return;
    case vaDate: t += FloatText(r_.ReadDate().Value()) + QLatin1Char('d'); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: {
      String s = r_.ReadString();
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
    case vaNull: t += r_.ReadIdent(); return;
    case vaSet: {
      r_.ReadValue();
      QStringList names;
      for (String n = r_.ReadStr(); !n.isEmpty(); n = r_.ReadStr()) names << n;
      t += QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
      return;
    }
    case vaBinary: {
      QByteArray bytes = r_.ReadBinary();
      QByteArray hex = bytes.toHex().toUpper();
      t += QLatin1Char('{');
      for (int i = 0; i < hex.size(); i += 64) t += QLatin1Char('\n') + pad + String::fromLatin1(hex.mid(i, 64));
      t += QLatin1Char('}');
      return;
    }
    case vaCollection: {
      r_.ReadValue();
      t += QLatin1Char('<');
      while (!r_.EndOfList()) {
        String item = QStringLiteral("item");
        TValueType n = r_.NextValue();
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) item += QStringLiteral(" [%1]").arg(r_.ReadInteger());
        t += QLatin1Char('\n') + pad + item + QLatin1Char('\n');
        r_.ReadListBegin();
        String saved = out_;
        out_.clear();
        while (!r_.EndOfList()) ConvertProperty(indent + 4, depth + 1);
        r_.ReadListEnd();
        t += out_;
        out_ = saved;
        t += pad + QStringLiteral("end");
      }
      r_.ReadListEnd();
      t += QLatin1Char('>');
      return;
    }
    default: r_.Error(QStringLiteral("expected a value, found tag 0x%1").arg(int(r_.NextValue()), 2, 16, QLatin1Char('0')));
  }
}

String DecodeFormText(const QByteArray& Text) {
  if (Text.startsWith("\xEF\xBB\xBF")) return String::fromUtf8(Text.mid(3));
  return String::fromUtf8(Text);
}

}  // namespace

QByteArray ObjectTextToBinary(const QByteArray& Text, const String& SourceName,
                              std::vector<std::pair<std::int64_t, int>>* LineMap) {
  Parser parser(DecodeFormText(Text), SourceName);
  TMemoryStream out;
  TWriter writer(&out);
  writer.WriteSignature();
  TextToBinary converter(parser, writer, out, LineMap);
  converter.ConvertObject(0);
  if (parser.token() != Tok::Eof) parser.Error(QStringLiteral("end of text after the last 'end'"));
  return out.ToByteArray();
}

QByteArray ObjectBinaryToText(const QByteArray& Binary, const String& SourceName) {
  TMemoryStream in;
  in.LoadFromBytes(Binary);
  in.SetStreamName(SourceName);
  TReader reader(&in);
  reader.ReadSignature();
  String text;
  BinaryToText converter(reader, text);
  converter.ConvertObject(0, 0);
  return text.toUtf8();
}

TComponent* ReadComponentBinaryWithMap(const QByteArray& Binary, const String& SourceName, TComponent* Root,
                                       TComponent* Owner, std::vector<std::pair<std::int64_t, int>> Map) {
  TMemoryStream in;
  in.LoadFromBytes(Binary);
  in.SetStreamName(SourceName);
  TReader reader(&in);
  reader.SetLineMap(std::move(Map));
  reader.SetOwner(Owner);
  TComponent* result = reader.ReadRootComponent(Root);
  if (in.GetPosition() != in.GetSize()) {
    // Trailing bytes after the root record are tolerated: streams written by the filer may end
    // with one surplus end marker.
  }
  return result;
}

TComponent* ReadComponentBinary(const QByteArray& Binary, const String& SourceName, TComponent* Root,
                                TComponent* Owner) {
  return ReadComponentBinaryWithMap(Binary, SourceName, Root, Owner, {});
}

TComponent* ReadComponentText(const QByteArray& Text, const String& SourceName, TComponent* Root,
                              TComponent* Owner) {
  std::vector<std::pair<std::int64_t, int>> map;
  QByteArray binary = ObjectTextToBinary(Text, SourceName, &map);
  return ReadComponentBinaryWithMap(binary, SourceName, Root, Owner, std::move(map));
}

TComponent* ReadComponentResFile(const String& FileName, TComponent* Root, TComponent* Owner) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file %1. %2").arg(FileName, file.errorString()));
  return ReadComponentText(file.readAll(), FileName, Root, Owner);
}

QByteArray WriteComponentBinary(TComponent* Root) {
  TMemoryStream out;
  TWriter writer(&out);
  writer.WriteRootComponent(Root);
  return out.ToByteArray();
}

QByteArray WriteComponentText(TComponent* Root) {
  return ObjectBinaryToText(WriteComponentBinary(Root), Root->GetName());
}
