// The filter and aggregate expression parser: a tokenizer and a recursive-descent parser that
// builds the TExprNode tree described in FilterParser.h.
#include "db/FilterParser.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/DateTime.h"

namespace {

// Tokenize ends every list with one End token, which the parser relies on as a sentinel.
enum class TTok { End, Name, QuotedName, String, Number, Symbol };

struct TToken {
  TTok Kind = TTok::End;
  String Text;  // name, string contents, number text or the symbol
  // Index in the source text where the token starts.
  qsizetype Pos = 0;
};

bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// A dot continues a name, so "Orders.Total" is one name token.
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

// With no arguments the text is raised as it is; otherwise it is formatted with them. The function
// never returns.
[[noreturn]] void Fail(const char* text, std::initializer_list<Variant> args = {}) {
  if (args.size() == 0) DatabaseError(String::fromUtf8(text));
  DatabaseErrorFmt(text, args);
}

// Each reader below takes one token that starts at i and answers the index just past it.

// 'text' with '' standing for one quote.
qsizetype ReadString(const String& text, qsizetype i, TToken& t) {
  // The doubled quote is unescaped: 'it''s' gives the token text it's. Reaching the end of the
  // text without a closing quote fails with SExprStringError.
  const qsizetype n = text.size();
  String value;
  qsizetype j = i + 1;
  while (j < n) {
    if (text.at(j) != QLatin1Char('\'')) {
      value += text.at(j++);
      continue;
    }
    if (j + 1 < n && text.at(j + 1) == QLatin1Char('\'')) {
      value += QLatin1Char('\'');
      j += 2;
      continue;
    }
    t.Kind = TTok::String;
    t.Text = value;
    return j + 1;
  }
  Fail(DBConsts::SExprStringError);
}

// [name] or "name".
qsizetype ReadQuotedName(const String& text, qsizetype i, TToken& t) {
  // There is no escape inside: the name ends at the first closing character, so [Order Date] gives
  // "Order Date".
  const QChar close = text.at(i) == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
  const qsizetype j = text.indexOf(close, i + 1);
  if (j < 0) Fail(DBConsts::SExprNameError);
  t.Kind = TTok::QuotedName;
  t.Text = text.mid(i + 1, j - i - 1);
  return j + 1;
}

// Digits and points, then an exponent only when digits follow it.
qsizetype ReadNumber(const String& text, qsizetype i, TToken& t) {
  // "1.5e3" is one token, while "2e" stops before the e and leaves it to be read as a name. Extra
  // points, as in "1.2.3", are accepted here and fail later in NumberNode.
  const qsizetype n = text.size();
  qsizetype j = i;
  while (j < n && (text.at(j).isDigit() || text.at(j) == QLatin1Char('.'))) ++j;
  if (j < n && (text.at(j) == QLatin1Char('e') || text.at(j) == QLatin1Char('E'))) {
    qsizetype k = j + 1;
    if (k < n && (text.at(k) == QLatin1Char('+') || text.at(k) == QLatin1Char('-'))) ++k;
    if (k < n && text.at(k).isDigit()) {
      j = k;
      while (j < n && text.at(j).isDigit()) ++j;
    }
  }
  t.Kind = TTok::Number;
  t.Text = text.mid(i, j - i);
  return j;
}

qsizetype ReadName(const String& text, qsizetype i, TToken& t) {
  qsizetype j = i;
  while (j < text.size() && IsNamePart(text.at(j))) ++j;
  t.Kind = TTok::Name;
  t.Text = text.mid(i, j - i);
  return j;
}

// Two-character operators first ("!=" reads as "<>"), then the one-character symbols.
qsizetype ReadSymbol(const String& text, qsizetype i, TToken& t) {
  // "!=" is turned into "<>" so the parser only ever sees one form of not-equal; a character
  // outside the known symbols fails with SExprInvalidChar.
  t.Kind = TTok::Symbol;
  static const char* const twoChar[] = {"<>", "<=", ">=", "!="};
  const String two = text.mid(i, 2);
  for (const char* s : twoChar) {
    if (two != QLatin1String(s)) continue;
    t.Text = two == QLatin1String("!=") ? QStringLiteral("<>") : two;
    return i + 2;
  }
  const QChar c = text.at(i);
  if (!String(QStringLiteral("=<>+-*/(),")).contains(c)) Fail(DBConsts::SExprInvalidChar, {String(c)});
  t.Text = String(c);
  return i + 1;
}

std::vector<TToken> Tokenize(const String& text) {
  std::vector<TToken> tokens;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (true) {
    while (i < n && text.at(i).isSpace()) ++i;
    TToken t;
    t.Pos = i;
    if (i >= n) {
      tokens.push_back(t);
      return tokens;
    }
    const QChar c = text.at(i);
    // A point starts a number only when a digit follows, so ".5" is a number while a lone "." goes
    // to ReadSymbol and fails there.
    if (c == QLatin1Char('\''))
      i = ReadString(text, i, t);
    else if (c == QLatin1Char('[') || c == QLatin1Char('"'))
      i = ReadQuotedName(text, i, t);
    else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text.at(i + 1).isDigit()))
      i = ReadNumber(text, i, t);
    else if (IsNameStart(c))
      i = ReadName(text, i, t);
    else
      i = ReadSymbol(text, i, t);
    tokens.push_back(t);
  }
}

// The field types for which Compare allows a trailing '*' partial match.
bool IsTextType(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid: case ftMemo:
    case ftWideMemo: case ftFmtMemo:
      return true;
    default:
      return false;
  }
}

bool IsAggregateName(const String& upper) {
  return upper == QLatin1String("SUM") || upper == QLatin1String("COUNT") || upper == QLatin1String("MIN") ||
         upper == QLatin1String("MAX") || upper == QLatin1String("AVG");
}

// Anything that is not one of the first four names answers coAVG, so callers check IsAggregateName
// first.
TCANOperator AggregateOperator(const String& upper) {
  if (upper == QLatin1String("SUM")) return coSUM;
  if (upper == QLatin1String("COUNT")) return coCOUNT;
  if (upper == QLatin1String("MIN")) return coMIN;
  if (upper == QLatin1String("MAX")) return coMAX;
  return coAVG;
}

using NodePtr = std::unique_ptr<TExprNode>;

// Nested calls of the parser itself (about three per bracket level).
constexpr int kMaxNesting = 600;

NodePtr MakeNode(TExprNodeClass cls, TCANOperator op) {
  auto node = std::make_unique<TExprNode>();
  node->NodeClass = cls;
  node->Operator = op;
  return node;
}

// Adds a child and keeps the node's height; a tree past MaxExprDepth is refused.
void Attach(TExprNode* parent, NodePtr child) {
  // The parent's Depth becomes one more than its deepest child's; once it passes kMaxExprDepth,
  // parsing fails with SExprIncorrect.
  if (child->Depth + 1 > parent->Depth) parent->Depth = child->Depth + 1;
  if (parent->Depth > kMaxExprDepth) Fail(DBConsts::SExprIncorrect);
  parent->Args.push_back(std::move(child));
}

NodePtr Unary(TCANOperator op, NodePtr operand) {
  auto node = MakeNode(nodeUNARY, op);
  Attach(node.get(), std::move(operand));
  return node;
}

NodePtr Binary(TCANOperator op, NodePtr left, NodePtr right) {
  auto node = MakeNode(nodeBINARY, op);
  Attach(node.get(), std::move(left));
  Attach(node.get(), std::move(right));
  return node;
}

}  // namespace

// A token list with a cursor, parsed by recursive descent. Precedence runs from lowest to highest:
// OR, AND, NOT, comparison, + and -, * and /, unary signs, atoms.
struct TExprParser::Impl {
  TExprParser& Owner;
  TDataSet* DataSet;
  std::vector<TToken> Tokens;
  size_t Index = 0;

  const TToken& Cur() const { return Tokens[Index]; }
  void Advance() {
    // Never moves past the last token, so Cur stays on the End token once the input is used up.
    if (Index + 1 < Tokens.size()) ++Index;
  }
  bool IsSymbol(const char* s) const { return Cur().Kind == TTok::Symbol && Cur().Text == QLatin1String(s); }
  bool IsKeyword(const char* s) const {
    return Cur().Kind == TTok::Name && Cur().Text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
  }
  bool IsKeywordAt(size_t at, const char* s) const {
    return at < Tokens.size() && Tokens[at].Kind == TTok::Name &&
           Tokens[at].Text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
  }
  String Describe() const {
    if (Cur().Kind == TTok::End) return String::fromUtf8(DBConsts::SExprNothing);
    if (Cur().Kind == TTok::String) return QStringLiteral("'%1'").arg(Cur().Text);
    return QStringLiteral("'%1'").arg(Cur().Text);
  }
  // Consumes the symbol, or fails with the error text, which is given a description of what was
  // found.
  void Expect(const char* symbol, const char* error) {
    if (!IsSymbol(symbol)) Fail(error, {Describe()});
    Advance();
  }

  // Parentheses, NOT and signs nest the parser's own calls: bounded like the tree.
  int Nesting = 0;
  struct TNestingGuard {
    int& Level;
    // Every guarded call counts one level while it is running; the destructor gives the level back
    // on return and when an error unwinds the stack.
    explicit TNestingGuard(int& level) : Level(level) {
      if (++Level > kMaxNesting) Fail(DBConsts::SExprIncorrect);
    }
    ~TNestingGuard() { --Level; }
  };

  // Left-associative: "a OR b OR c" builds OR(OR(a,b),c).
  NodePtr ParseOr() {
    TNestingGuard guard(Nesting);
    NodePtr left = ParseAnd();
    while (IsKeyword("OR")) {
      Advance();
      left = Binary(coOR, std::move(left), ParseAnd());
    }
    return left;
  }

  NodePtr ParseAnd() {
    NodePtr left = ParseNot();
    while (IsKeyword("AND")) {
      Advance();
      left = Binary(coAND, std::move(left), ParseNot());
    }
    return left;
  }

  NodePtr ParseNot() {
    TNestingGuard guard(Nesting);
    if (IsKeyword("NOT")) {
      Advance();
      // Recursive, so "NOT NOT x" nests two NOT nodes.
      return Unary(coNOT, ParseNot());
    }
    return ParseComparison();
  }

  // At most one comparison is taken per operand: in "a = b = c" the second "= c" is left over, and
  // the constructor then fails with SExprTermination.
  NodePtr ParseComparison() {
    NodePtr left = ParseSum();
    static const struct {
      const char* Text;
      TCANOperator Op;
    } kOps[] = {{"=", coEQ}, {"<>", coNE}, {"<", coLT}, {">", coGT}, {"<=", coLE}, {">=", coGE}};
    for (const auto& op : kOps) {
      if (!IsSymbol(op.Text)) continue;
      Advance();
      // NULL is accepted only after = or <>; any other operator followed by NULL fails with
      // SExprBadNullTest.
      if (IsKeyword("NULL")) {
        // "x = NULL" and "x <> NULL" are the IS [NOT] NULL tests.
        if (op.Op != coEQ && op.Op != coNE) Fail(DBConsts::SExprBadNullTest);
        Advance();
        return Unary(op.Op == coEQ ? coISBLANK : coNOTBLANK, std::move(left));
      }
      return Compare(op.Op, std::move(left), ParseSum());
    }
    if (IsKeyword("IS")) {
      Advance();
      bool negate = false;
      if (IsKeyword("NOT")) {
        negate = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail(DBConsts::SExprBadNullTest);
      Advance();
      return Unary(negate ? coNOTBLANK : coISBLANK, std::move(left));
    }
    bool negate = false;
    // The lookahead makes NOT count here only when LIKE or IN follows, and a NOT-LIKE or NOT-IN is
    // built as NOT wrapped around the positive test.
    if (IsKeyword("NOT") && (IsKeywordAt(Index + 1, "LIKE") || IsKeywordAt(Index + 1, "IN"))) {
      negate = true;
      Advance();
    }
    if (IsKeyword("LIKE")) {
      Advance();
      NodePtr node = Compare(coLIKE, std::move(left), ParseSum());
      return negate ? Unary(coNOT, std::move(node)) : std::move(node);
    }
    if (IsKeyword("IN")) {
      Advance();
      Expect("(", DBConsts::SExprNoLParen);
      auto list = MakeNode(nodeLIST, coLIST2);
      // An IN list must have at least one item; each item is a full expression parsed by ParseOr.
      if (IsSymbol(")")) Fail(DBConsts::SExprEmptyInList);
      while (true) {
        Attach(list.get(), ParseOr());
        if (IsSymbol(",")) {
          Advance();
          continue;
        }
        Expect(")", DBConsts::SExprNoRParenOrComma);
        break;
      }
      // Date texts in the list are converted against the left operand, just as Compare does for a
      // single constant.
      CoerceConstants(left.get(), list.get());
      NodePtr node = Binary(coIN, std::move(left), std::move(list));
      return negate ? Unary(coNOT, std::move(node)) : std::move(node);
    }
    return left;
  }

  // A text constant compared with a date field becomes a date of the field's type, as the
  // user writes dates in the program's format ('01.02.2024').
  void CoerceConstant(const TExprNode* field, TExprNode* constant) {
    if (!field || !constant || field->NodeClass != nodeFIELD || constant->NodeClass != nodeCONST) return;
    if (constant->DataType != ftString) return;
    TFieldType type = field->DataType;
    if (type != ftDate && type != ftTime && type != ftDateTime && type != ftTimeStamp) return;
    TDateTime value;
    // For example, an ftDate field compared with '01.02.2024' gets a TDateTime constant;
    // ftTimeStamp fields get constants typed ftDateTime, and text that cannot be parsed fails with
    // SExprTypeMis.
    String text = constant->Value.ToString().trimmed();
    bool ok = type == ftDate ? TryStrToDate(text, value)
              : type == ftTime ? TryStrToTime(text, value)
                               : TryStrToDateTime(text, value);
    if (!ok) Fail(DBConsts::SExprTypeMis);
    constant->Value = Variant(value);
    constant->DataType = type == ftTimeStamp ? ftDateTime : type;
  }

  void CoerceConstants(const TExprNode* field, TExprNode* list) {
    for (auto& item : list->Args) CoerceConstant(field, item.get());
  }

  NodePtr Compare(TCANOperator op, NodePtr left, NodePtr right) {
    // Both directions are tried, so the date coercion works with the field on either side.
    CoerceConstant(left.get(), right.get());
    CoerceConstant(right.get(), left.get());
    TExprNode* field = left->NodeClass == nodeFIELD ? left.get() : (right->NodeClass == nodeFIELD ? right.get() : nullptr);
    TExprNode* text = left->NodeClass == nodeCONST && left->DataType == ftString ? left.get()
                      : right->NodeClass == nodeCONST && right->DataType == ftString ? right.get()
                                                                                      : nullptr;
    bool caseInsensitive = Owner.FOptions.Contains(foCaseInsensitive);
    int partial = 0;
    // Partial matching needs a text or untyped field, a text constant, = or <>, and
    // foNoPartialCompare unset: "Name = 'Sm*'" keeps "Sm" as the constant with a partial length of
    // 2.
    if (field && text && (IsTextType(field->DataType) || field->DataType == ftUnknown) && op != coLIKE &&
        !Owner.FOptions.Contains(foNoPartialCompare) && (op == coEQ || op == coNE)) {
      String s = text->Value.ToString();
      if (s.endsWith(QLatin1Char('*'))) {
        s.chop(1);
        text->Value = Variant(s);
        partial = int(s.size());
        if (partial == 0) partial = -1;  // "x = '*'": every non-empty text; kept distinct from "whole"
      }
    }
    // A special compare node is built only when case folding or a partial match applies; any other
    // comparison stays a plain binary node.
    bool compareNode = field && text && (caseInsensitive || partial != 0) && (op == coEQ || op == coNE || op == coLIKE);
    if (!compareNode) return Binary(op, std::move(left), std::move(right));
    auto node = MakeNode(nodeCOMPARE, op);
    node->CaseInsensitive = caseInsensitive;
    node->PartialLength = partial < 0 ? 0 : partial;
    Attach(node.get(), std::move(left));
    Attach(node.get(), std::move(right));
    return node;
  }

  NodePtr ParseSum() {
    NodePtr left = ParseTerm();
    while (IsSymbol("+") || IsSymbol("-")) {
      TCANOperator op = IsSymbol("+") ? coADD : coSUB;
      Advance();
      left = Binary(op, std::move(left), ParseTerm());
    }
    return left;
  }

  NodePtr ParseTerm() {
    NodePtr left = ParseUnary();
    while (IsSymbol("*") || IsSymbol("/")) {
      TCANOperator op = IsSymbol("*") ? coMUL : coDIV;
      Advance();
      left = Binary(op, std::move(left), ParseUnary());
    }
    return left;
  }

  NodePtr ParseUnary() {
    TNestingGuard guard(Nesting);
    if (IsSymbol("-")) {
      Advance();
      NodePtr operand = ParseUnary();
      // A minus before a numeric constant is folded into the constant, so "-5" becomes C:-5
      // instead of MINUS(C:5).
      if (operand->NodeClass == nodeCONST && VarIsNumeric(operand->Value)) {
        operand->Value = -operand->Value;
        return operand;
      }
      return Unary(coMINUS, std::move(operand));
    }
    if (IsSymbol("+")) {
      Advance();
      return ParseUnary();
    }
    return ParseAtom();
  }

  // With a dataset, the name must resolve through FindField, and the node takes the field's own
  // name, number and type; without a dataset the name is kept as written. FFieldNames gets each
  // name once, compared case-insensitively.
  NodePtr FieldNode(const String& name) {
    auto node = MakeNode(nodeFIELD, coNOTDEFINED);
    node->FieldName = name;
    if (DataSet) {
      TField* field = DataSet->FindField(name);
      if (!field) Fail(DBConsts::SFieldNotFound, {name});
      node->FieldName = field->GetFieldName();
      node->FieldNo = field->GetFieldNo();
      node->DataType = field->GetDataType();
    }
    if (!Owner.FFieldNames.contains(node->FieldName, Qt::CaseInsensitive)) Owner.FFieldNames << node->FieldName;
    return node;
  }

  NodePtr Constant(const Variant& value, TFieldType type) {
    auto node = MakeNode(nodeCONST, coNOTDEFINED);
    node->Value = value;
    node->DataType = type;
    return node;
  }

  NodePtr NumberNode(const String& text) {
    bool ok = false;
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
      long long v = text.toLongLong(&ok);
      if (ok) return v >= INT32_MIN && v <= INT32_MAX ? Constant(Variant(int(v)), ftInteger) : Constant(Variant(v), ftLargeint);
    }
    double d = text.toDouble(&ok);
    if (!ok) Fail(DBConsts::SExprRangeError);
    return Constant(Variant(d), ftFloat);
  }

  NodePtr ParseFunction(const String& name) {
    String upper = name.toUpper();
    Advance();  // the '('
    auto node = MakeNode(nodeFUNC, coFUNC2);
    node->FunctionName = name;
    // Aggregate names are only allowed when poAggregate is set; COUNT(*) gets no arguments, and
    // other functions keep coFUNC2 with their name as written.
    if (IsAggregateName(upper)) {
      if (!Owner.FParserOptions.Contains(poAggregate)) Fail(DBConsts::SExprNoAggFilter);
      node->Operator = AggregateOperator(upper);
      if (upper == QLatin1String("COUNT") && IsSymbol("*")) {
        Advance();
        Expect(")", DBConsts::SExprNoRParen);
        return node;
      }
    }
    if (IsSymbol(")")) {
      Advance();
      return node;
    }
    while (true) {
      Attach(node.get(), ParseOr());
      if (IsSymbol(",")) {
        Advance();
        continue;
      }
      Expect(")", DBConsts::SExprNoRParenOrComma);
      break;
    }
    return node;
  }

  NodePtr ParseAtom() {
    const TToken tok = Cur();
    switch (tok.Kind) {
      case TTok::End:
        Fail(DBConsts::SExprExpected, {Describe()});
      case TTok::String:
        Advance();
        return Constant(Variant(tok.Text), ftString);
      case TTok::Number:
        Advance();
        return NumberNode(tok.Text);
      case TTok::QuotedName:
        Advance();
        return FieldNode(tok.Text);
      case TTok::Symbol:
        if (tok.Text == QLatin1String("(")) {
          Advance();
          NodePtr inner = ParseOr();
          Expect(")", DBConsts::SExprNoRParen);
          return inner;
        }
        Fail(DBConsts::SExprExpected, {Describe()});
      case TTok::Name:
        break;
    }
    // A name token is TRUE or FALSE, NULL, a reserved word (refused here), a function call when
    // "(" follows, or else a field.
    String upper = tok.Text.toUpper();
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
      Advance();
      return Constant(Variant(upper == QLatin1String("TRUE")), ftBoolean);
    }
    if (upper == QLatin1String("NULL")) {
      Advance();
      return Constant(Null(), ftUnknown);
    }
    static const char* const kReserved[] = {"AND", "OR", "NOT", "LIKE", "IN", "IS"};
    for (const char* r : kReserved)
      if (upper == QLatin1String(r)) Fail(DBConsts::SInvalidKeywordUse);
    Advance();
    if (IsSymbol("(")) return ParseFunction(tok.Text);
    return FieldNode(tok.Text);
  }
};

// Parsing happens entirely in the constructor; an empty or blank text leaves no root, and FRoot is
// set only after the whole input has been used.
TExprParser::TExprParser(TDataSet* dataSet, const String& text, TFilterOptions options,
                         TParserOptions parserOptions, const String& fieldName)
    : FOptions(options), FParserOptions(parserOptions) {
  (void)fieldName;
  Impl impl{*this, dataSet, Tokenize(text)};
  if (impl.Cur().Kind == TTok::End) return;
  NodePtr root = impl.ParseOr();
  // Tokens left after a complete expression, such as "a = 1 b", fail with SExprTermination.
  if (impl.Cur().Kind != TTok::End) DatabaseError(String::fromUtf8(DBConsts::SExprTermination));
  FRoot = std::move(root);
}

TExprParser::~TExprParser() = default;

// ==== TExprNode ====

bool TExprNode::HasAggregate() const {
  // Tests the operator range coSUM to coAVG, the order the Dump name table also lists them in,
  // then searches the children.
  if (NodeClass == nodeFUNC && Operator >= coSUM && Operator <= coAVG) return true;
  for (const auto& arg : Args)
    if (arg->HasAggregate()) return true;
  return false;
}

String TExprNode::Dump() const {
  // Indexed by Operator, so its entries must stay in the same order as TCANOperator.
  static const char* const opNames[] = {
      "NOTDEFINED", "ISBLANK", "NOTBLANK", "EQ", "NE", "GT", "LT", "GE", "LE", "NOT", "AND", "OR", "TUPLE2",
      "FIELD2", "CONST2", "MINUS", "ADD", "SUB", "MUL", "DIV", "MOD", "REM", "SUM", "COUNT", "MIN", "MAX",
      "AVG", "CONT", "UDF2", "CONTINUE2", "LIKE", "IN", "LIST2", "UPPER", "LOWER", "FUNC2", "LISTELEM2", "ASSIGN"};
  String head;
  switch (NodeClass) {
    case nodeFIELD:
      return QStringLiteral("F:") + FieldName;
    case nodeCONST:
      if (VarIsNull(Value)) return QStringLiteral("C:NULL");
      if (DataType == ftString) return QStringLiteral("C:'") + Value.ToString() + QLatin1Char('\'');
      return QStringLiteral("C:") + VarToStr(Value);
    case nodeLIST:
      head = QStringLiteral("LIST");
      break;
    case nodeFUNC:
      head = FunctionName.toUpper();
      break;
    case nodeCOMPARE:
      // For example, a case-folding partial equality dumps as CMP_EQ_CI_P2(F:Name,C:'Sm').
      head = QStringLiteral("CMP_%1%2%3")
                 .arg(String::fromLatin1(opNames[Operator]))
                 .arg(CaseInsensitive ? QStringLiteral("_CI") : String())
                 .arg(PartialLength > 0 ? QStringLiteral("_P%1").arg(PartialLength) : String());
      break;
    default:
      head = String::fromLatin1(opNames[Operator]);
      break;
  }
  QStringList args;
  for (const auto& arg : Args) args << arg->Dump();
  // For example, "a = 1 AND b > 2" dumps as AND(EQ(F:a,C:1),GT(F:b,C:2)).
  return head + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
}
