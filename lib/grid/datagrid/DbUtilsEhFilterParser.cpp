// The parser of the conditions typed into a column's in-title filter cell: ">=5", "~abc",
// "not in (1,2)", "=null", "a and b", or a bare value that takes the column's default operator.
// It reads tokens left to right with a 1-based position, as the filter cell's users expect the
// syntax of the library's other grids; errors raise the base exception with the whole text.
#include "DbUtilsEh.h"

#include "DbUtilsEhConsts.h"
#include "system/DateTime.h"
#include "system/Exceptions.h"
#include "system/Format.h"

using namespace DbUtilsEhConsts;

namespace {

String OperatorWordsInit(TSTFilterOperatorEh op) {
  static const char* const kWords[] = {"", "=", "<>", ">", "<", ">=", "<=", "~",
                                       "!~", "In", "!In", "Null", "Null", "AND", "OR", ""};
  return String::fromUtf8(kWords[op]);
}

// Fills the shared table of display words on the first call only and hands out a reference to it,
// so InitSTFilterOperatorsStrMap can overwrite entries that STFilterOperatorsStrMapEh then
// returns.
String (&DisplayWords())[foValue + 1] {
  static String words[foValue + 1];
  static bool filled = false;
  if (!filled) {
    for (int i = 0; i <= foValue; ++i) words[i] = OperatorWordsInit(TSTFilterOperatorEh(i));
    filled = true;
  }
  return words;
}

// A word (a keyword, or the start of a bare value) runs until a control character or one of the
// listed stop characters. "-" and "." are stops, so "1.5" yields the word "1", which is no
// keyword, and the whole text is then read again as a value.
bool IsWordChar(QChar c) {
  if (c.unicode() < 32) return false;
  static const QString kStops = QStringLiteral(" !\"&'()+,-.<=>|~");
  return !kStops.contains(c);
}

// The kinds of token besides the operators: none (end of text, a bracket, a stray NOT).
enum class TKeyword { None, Not, And, Or, Like, In, Null };

// Compares case-insensitively with the English word and, when its local constant is not empty,
// with that too. An empty word, such as the one found at a stop character, is never a keyword.
TKeyword KeywordOf(const String& word) {
  const auto is = [&](const char* english, const char* local) {
    return word.compare(QLatin1String(english), Qt::CaseInsensitive) == 0 ||
           (*local != 0 && word.compare(String::fromUtf8(local), Qt::CaseInsensitive) == 0);
  };
  if (word.isEmpty()) return TKeyword::None;
  if (is("NOT", SNotOperation)) return TKeyword::Not;
  if (is("AND", SAndOperation)) return TKeyword::And;
  if (is("OR", SOrOperation)) return TKeyword::Or;
  if (is("LIKE", SLikePredicat)) return TKeyword::Like;
  if (is("IN", SInOperation)) return TKeyword::In;
  if (is("NULL", SNullConst)) return TKeyword::Null;
  return TKeyword::None;
}

class TFilterTextParser {
public:
  TFilterTextParser(const String& text, bool allowLists) : FText(text), FAllowLists(allowLists) {}

  // The message is followed by the whole filter text, so the error shows what was typed.
  [[noreturn]] void Fail(const char* message) const {
    throw Exception(String::fromUtf8(message) + FText);
  }

  // Positions are 1-based; outside 1..size the null character comes back, which ends every
  // scanning loop at the end of the text.
  QChar At(int pos) const { return CharAtPos(FText, pos); }
  void SkipBlanks() {
    while (At(FPos) == QLatin1Char(' ')) ++FPos;
  }
  // With 1-based positions, the end is passed once FPos exceeds the length.
  bool AtEnd() const { return FPos > FText.size(); }
  int Pos() const { return FPos; }
  void SetPos(int pos) { FPos = pos; }

  /// Reads one token; foNon when there is none (end, a bracket, NOT before anything else).
  TSTFilterOperatorEh ReadToken(Variant& value) {
    // Only a foValue token fills value; every other token leaves it an empty string.
    value = String();
    SkipBlanks();
    if (AtEnd()) return foNon;
    const QChar c = At(FPos);
    const QChar next = At(FPos + 1);
    TSTFilterOperatorEh op = foNon;
    TKeyword keyword = TKeyword::None;
    bool isSymbol = true;
    bool isBracket = false;
    // Two-character operators are tested before their one-character prefixes, so "<=" is not read
    // as "<" followed by "=".
    if (c == QLatin1Char('!') && next == QLatin1Char('=')) {
      op = foNotEqual;
      FPos += 2;
    } else if (c == QLatin1Char('!')) {
      keyword = TKeyword::Not;
      ++FPos;
    } else if (c == QLatin1Char('&')) {
      keyword = TKeyword::And;
      ++FPos;
    } else if (c == QLatin1Char('|')) {
      keyword = TKeyword::Or;
      ++FPos;
    } else if (c == QLatin1Char('(')) {
      // An opening bracket is consumed but yields foNon. IN consumes its own bracket, so a bracket
      // that reaches this branch is a stray one.
      isBracket = true;
      ++FPos;
    } else if (c == QLatin1Char('<') && next == QLatin1Char('=')) {
      op = foLessOrEqual;
      FPos += 2;
    } else if (c == QLatin1Char('<') && next == QLatin1Char('>')) {
      op = foNotEqual;
      FPos += 2;
    } else if (c == QLatin1Char('<')) {
      op = foLessThan;
      ++FPos;
    } else if (c == QLatin1Char('=')) {
      op = foEqual;
      ++FPos;
    } else if (c == QLatin1Char('>') && next == QLatin1Char('=')) {
      op = foGreaterOrEqual;
      FPos += 2;
    } else if (c == QLatin1Char('>')) {
      op = foGreaterThan;
      ++FPos;
    } else if (c == QLatin1Char('~')) {
      keyword = TKeyword::Like;
      ++FPos;
    } else if (c == QLatin1Char('\'')) {
      // A quote always starts a value, even one spelling a keyword, so "'and'" is a text.
      value = ReadValues();
      return foValue;
    } else {
      isSymbol = false;
    }
    if (!isSymbol) {
      int end = FPos;
      while (end <= FText.size() && IsWordChar(At(end))) ++end;
      // mid takes a 0-based start, hence FPos - 1. In "in (1)" with FPos 1 the scan stops at the
      // blank (end 3), giving the word "in".
      keyword = KeywordOf(FText.mid(FPos - 1, end - FPos));
      if (keyword == TKeyword::None) {
        // Not a keyword: the same characters are read again as a value.
        value = ReadValues();
        return foValue;
      }
      // Only a keyword is consumed here; a plain word is left for ReadValues.
      FPos = end;
    }
    if (op != foNon) return op;
    if (isBracket) return foNon;
    SkipBlanks();
    switch (keyword) {
      // NOT only forms an operator together with the next token: "not like", "not in (" and "not
      // null" give foNotLike, foNotIn and foNotNull. Anything else gives foNon after both tokens
      // are consumed.
      case TKeyword::Not: {
        Variant ignored;
        const TSTFilterOperatorEh negated = ReadToken(ignored);
        if (negated == foLike) return foNotLike;
        if (negated == foIn) return foNotIn;
        if (negated == foNull) return foNotNull;
        return foNon;
      }
      case TKeyword::In:
        // IN must be followed, after blanks, by "(". That bracket is consumed here, so the caller
        // next reads the list and then the closing bracket.
        if (At(FPos) != QLatin1Char('(')) Fail(SLeftBracketExpected);
        ++FPos;
        return foIn;
      case TKeyword::And: return foAND;
      case TKeyword::Or: return foOR;
      case TKeyword::Like: return foLike;
      case TKeyword::Null: return foNull;
      case TKeyword::None: break;
    }
    return foNon;
  }

  /// Reads one value or, while lists are allowed, a comma-separated list of them. A quoted
  /// value ends at its quote, so a comma after it separates list values even where a bare
  /// comma is a decimal comma ("in ('1,5','2,5')" for a number column).
  Variant ReadValues() {
    // A first value that starts with a quote lets a following comma separate values even when
    // lists are not allowed.
    QList<Variant> values;
    bool quoted = At(FPos) == QLatin1Char('\'');
    values.append(ReadValue());
    for (;;) {
      const int afterValue = FPos;
      SkipBlanks();
      // Stops unless a comma follows. FPos goes back to just after the value, so the blanks before
      // the next token are left for it. With lists allowed, "1, 2)" reads "1", passes the comma,
      // reads "2", sees ")" and stops after "2".
      if ((!FAllowLists && !quoted) || At(FPos) != QLatin1Char(',')) {
        FPos = afterValue;
        break;
      }
      ++FPos;
      SkipBlanks();
      quoted = At(FPos) == QLatin1Char('\'');
      // Without lists, an unquoted value after a comma could not be told from a decimal number, so
      // it is rejected.
      if (!FAllowLists && !quoted) Fail(SRightBracketExpected);
      values.append(ReadValue());
    }
    // One value stays a plain string; two or more become a variant array, which AutoOperator turns
    // into IN.
    if (values.size() == 1) return values.first();
    return VarArrayOf(values);
  }

private:
  /// True when an operator, AND, OR or NULL starts at the position (blanks skipped).
  bool OperatorFollows(int pos) const {
    while (At(pos) == QLatin1Char(' ')) ++pos;
    // These characters always start an operator or AND/OR token, so a blank before them ends a
    // bare value.
    static const QString kOperatorChars = QStringLiteral("!&|<=>~");
    if (kOperatorChars.contains(At(pos))) return true;
    // Otherwise the next word decides: "abc or x" ends the value at "abc", while "abc orange"
    // keeps going, since "orange" is no keyword.
    int end = pos;
    while (end <= FText.size() && IsWordChar(At(end))) ++end;
    const TKeyword keyword = KeywordOf(FText.mid(pos - 1, end - pos));
    return keyword != TKeyword::None;
  }

  Variant ReadValue() {
    if (At(FPos) == QLatin1Char('\'')) {
      String result;
      ++FPos;
      for (;;) {
        // A text that ends before its closing quote raises the error.
        if (AtEnd()) Fail(SQuoteIsAbsent);
        const QChar c = At(FPos);
        if (c == QLatin1Char('\'')) {
          // A single quote closes the value; a doubled one adds one quote, so "'it''s'" gives
          // it's.
          if (At(FPos + 1) != QLatin1Char('\'')) break;
          ++FPos;  // two quotes stand for one
        }
        result += c;
        ++FPos;
      }
      // Steps past the closing quote.
      ++FPos;
      return result;
    }
    // A bare value runs to a bracket, to a comma when lists are allowed, or to a blank that comes
    // before an operator or keyword, so "my value and x" gives "my value".
    const int start = FPos;
    while (!AtEnd()) {
      const QChar c = At(FPos);
      if (c == QLatin1Char('(') || c == QLatin1Char(')')) break;
      if (FAllowLists && c == QLatin1Char(',')) break;
      if (c == QLatin1Char(' ') && OperatorFollows(FPos)) break;
      ++FPos;
    }
    // Blanks before a stopping bracket are inside the scanned range and are trimmed here: "1 )"
    // gives "1".
    String result = FText.mid(start - 1, FPos - start);
    while (result.endsWith(QLatin1Char(' '))) result.chop(1);
    return result;
  }

  const String FText;
  const bool FAllowLists;
  // Starts at the first character, matching the 1-based At.
  int FPos = 1;
};

// A list means IN; otherwise string columns match with LIKE and other types compare with equality.
TSTFilterOperatorEh AutoOperator(const Variant& value, TSTOperandTypeEh type) {
  if (VarIsArray(value)) return foIn;
  return type == botString ? foLike : foEqual;
}

TSTFilterOperatorEh DefaultOperator(TSTFilterDefaultOperatorEh defaultOperator, Variant& value,
                                    TSTOperandTypeEh type) {
  // The value is changed in place. Begins-with and contains append "%", and ends-with and contains
  // prepend one, each skipped when the text already starts with "%". With fdoContains, "abc"
  // becomes "abc%" and then "%abc%", while "%abc" stays as typed.
  const auto textStartsWithPercent = [&] { return VarToStr(value).startsWith(QLatin1Char('%')); };
  switch (defaultOperator) {
    case fdoBeginsWith:
    case fdoDoesntBeginWith:
    case fdoContains:
    case fdoDoesntContain:
      if (!textStartsWithPercent()) value = VarToStr(value) + QLatin1Char('%');
      break;
    default: break;
  }
  switch (defaultOperator) {
    case fdoEndsWith:
    case fdoDoesntEndWith:
    case fdoContains:
    case fdoDoesntContain:
      if (!textStartsWithPercent()) value = QLatin1Char('%') + VarToStr(value);
      break;
    default: break;
  }
  // The begins, ends and contains defaults become LIKE or NOT LIKE on the wildcard text built
  // above.
  switch (defaultOperator) {
    case fdoAuto: return AutoOperator(value, type);
    case fdoEqual: return foEqual;
    case fdoNotEqual: return foNotEqual;
    case fdoGreaterThan: return foGreaterThan;
    case fdoLessThan: return foLessThan;
    case fdoGreaterOrEqual: return foGreaterOrEqual;
    case fdoLessOrEqual: return foLessOrEqual;
    case fdoLike: return foLike;
    case fdoNotLike: return foNotLike;
    case fdoIn: return foIn;
    case fdoNotIn: return foNotIn;
    case fdoBeginsWith:
    case fdoEndsWith:
    case fdoContains: return foLike;
    case fdoDoesntBeginWith:
    case fdoDoesntEndWith:
    case fdoDoesntContain: return foNotLike;
  }
  // Reached only for a default outside the listed ones.
  return foEqual;
}

// Reads the rest of one condition after its first token; `token` is that token.
TSTFilterOperatorEh ReadCondition(TFilterTextParser& parser, TSTFilterOperatorEh token, Variant& operand) {
  // The token after an operator must be a value, or NULL after "=" or "<>". So "=null" gives
  // foNull, "<>null" gives foNotNull, and ">null" fails.
  TSTFilterOperatorEh op = token;
  const TSTFilterOperatorEh operandToken = parser.ReadToken(operand);
  if (operandToken == foNull) {
    if (op == foEqual) return foNull;
    if (op == foNotEqual) return foNotNull;
    parser.Fail(SUnexpectedExpressionBeforeNull);
  }
  if (operandToken != foValue) parser.Fail(SUnexpectedExpressionAfterOperator);
  // ReadToken already consumed the "(" of IN, so the ")" must follow the list: "in (1,2)" passes,
  // "in (1,2" fails.
  if (op == foIn || op == foNotIn) {
    parser.SkipBlanks();
    if (parser.At(parser.Pos()) != QLatin1Char(')')) parser.Fail(SRightBracketExpected);
    parser.SetPos(parser.Pos() + 1);
  }
  return op;
}

Variant ConvertOperand(const Variant& operand, TSTOperandTypeEh type) {
  if (VarIsArray(operand)) {
    // List items are converted one by one into a new array.
    QList<Variant> items;
    for (int i = VarArrayLowBound(operand, 1); i <= VarArrayHighBound(operand, 1); ++i)
      items.append(ConvertOperand(VarArrayGet(operand, {i}), type));
    return VarArrayOf(items);
  }
  const String text = VarToStr(operand);
  switch (type) {
    // Number operands are read as floats. Date operands keep the word NOW, in any case, as text
    // and read other text as a date and time. Other types keep the text.
    case botNumber: return StrToFloat(text);
    case botDateTime:
      if (text.compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0) return text;
      return StrToDateTime(text);
    default: return text;
  }
}

Variant OperandFor(TSTFilterOperatorEh op, const Variant& operand, TSTOperandTypeEh type) {
  // Only the operators from foEqual to foNotIn take a value; NULL tests and AND/OR get Null.
  if (op >= foEqual && op <= foNotIn) return ConvertOperand(operand, type);
  return Null();
}

}  // namespace

// Types not listed give botNon, whose columns GetExpressionAsFilterString leaves out of the
// filter.
TSTOperandTypeEh STFldTypeMapEh(TFieldType dataType) {
  switch (dataType) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftGuid:
      return botString;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
      return botNumber;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
      return botDateTime;
    case ftBoolean:
      return botBoolean;
    default:
      return botNon;
  }
}

// Gives the local words once InitSTFilterOperatorsStrMap has run, the built-in ones before.
String STFilterOperatorsStrMapEh(TSTFilterOperatorEh op) { return DisplayWords()[op]; }

// Indexed in the same enum order as the display table; both filter-text builders take their
// operators from here.
String STFilterOperatorsSQLStrMapEh(TSTFilterOperatorEh op) {
  static const char* const kWords[] = {"", "=", "<>", ">", "<", ">=", "<=", "LIKE", "NOT LIKE",
                                       "IN", "NOT IN", "IS NULL", "IS NOT NULL", "AND", "OR", ""};
  return String::fromUtf8(kWords[op]);
}

// Local constants replace the display words. NOT LIKE and NOT IN are built from the local NOT
// word, or "Not " when it is empty. "~" and "!~" stay when no local LIKE word exists.
void InitSTFilterOperatorsStrMap() {
  String(&words)[foValue + 1] = DisplayWords();
  const String notWord = String::fromUtf8(SNotOperation);
  const String notPrefix = notWord.isEmpty() ? QStringLiteral("Not ") : notWord + QLatin1Char(' ');
  const String likeWord = String::fromUtf8(SLikePredicat);
  if (!likeWord.isEmpty()) {
    words[foLike] = likeWord;
    words[foNotLike] = notPrefix + likeWord;
  }
  words[foIn] = String::fromUtf8(SInOperation);
  words[foNotIn] = notPrefix + String::fromUtf8(SInOperation);
  words[foNull] = String::fromUtf8(SNullConst);
  words[foNotNull] = String::fromUtf8(SNullConst);
  words[foAND] = String::fromUtf8(SAndOperation);
  words[foOR] = String::fromUtf8(SOrOperation);
}

// A mutable reference, so the marker can be changed. ApplyFilterSQLBasedDataSet looks for lines
// that start with it.
String& SQLFilterMarker() {
  static String marker = QStringLiteral("/*FILTER*/");
  return marker;
}

QChar CharAtPos(const String& text, int pos) {
  // Positions 0 and below also give the null character.
  if (pos < 1 || pos > text.size()) return QChar();
  return text.at(pos - 1);
}

// ExpressionType is left as it is, since ParseSTFilterExpressionEh reads it after clearing.
void ClearSTFilterExpression(TSTFilterExpressionEh& expression) {
  expression.Operator1 = foNon;
  expression.Operand1 = Null();
  expression.Relation = foNon;
  expression.Operator2 = foNon;
  expression.Operand2 = Null();
}

// Returns true only when two conditions joined by AND or OR were read. A single condition returns
// false with the first operator and operand set; blank text returns false with everything cleared.
// Errors throw.
bool ParseSTFilterExpressionEh(const String& text, TSTFilterExpressionEh& expression,
                               TSTFilterDefaultOperatorEh defaultOperator) {
  ClearSTFilterExpression(expression);
  const String trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  const TSTOperandTypeEh type = expression.ExpressionType;
  // A number column with a decimal comma cannot take bare comma lists: there "1,5" is one number,
  // and list values must be quoted.
  const bool allowLists = !(type == botNumber && FormatSettings().DecimalSeparator == QLatin1Char(','));
  TFilterTextParser parser(trimmed, allowLists);

  Variant value;
  TSTFilterOperatorEh token = parser.ReadToken(value);
  Variant operand;
  if (token == foValue) {
    expression.Operator1 = DefaultOperator(defaultOperator, value, type);
    operand = value;
  } else {
    // A text that starts with a bracket, or with NOT and no valid follower, has no first
    // condition.
    if (token == foNon) parser.Fail(SErrorInExpression);
    expression.Operator1 = ReadCondition(parser, token, operand);
  }
  expression.Operand1 = OperandFor(expression.Operator1, operand, type);

  // A stray bracket or NOT is "no token" but is not taken as read: the text then does not end.
  int tokenStart = parser.Pos();
  token = parser.ReadToken(value);
  if (token == foNon) {
    parser.SetPos(tokenStart);
    parser.SkipBlanks();
    if (!parser.AtEnd()) parser.Fail(SIncorrectExpression);
    return false;
  }
  // Only AND or OR may follow the first condition, so ">1 <2" fails at "<".
  if (token != foAND && token != foOR) parser.Fail(SUnexpectedANDorOR);
  expression.Relation = token;

  tokenStart = parser.Pos();
  token = parser.ReadToken(value);
  if (token == foNon) {
    parser.SetPos(tokenStart);
    parser.SkipBlanks();
    if (!parser.AtEnd()) parser.Fail(SIncorrectExpression);
    return false;
  }
  // Text after the second condition is not looked at, as the filter cell has always accepted it.
  if (token == foValue) {
    // A bare second value uses AutoOperator, not the column's default operator. With fdoContains
    // on a string column, "a or b" gives LIKE '%a%' OR LIKE 'b'.
    expression.Operator2 = AutoOperator(value, type);
    operand = value;
  } else {
    expression.Operator2 = ReadCondition(parser, token, operand);
  }
  expression.Operand2 = OperandFor(expression.Operator2, operand, type);
  return true;
}
