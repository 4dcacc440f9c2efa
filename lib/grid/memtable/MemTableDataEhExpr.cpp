// MemTableDataEh, expressions topic: evaluation of filter and aggregate expressions.
//
// The platform's expression parser turns the text into a tree of nodes; this evaluator walks the
// tree against one record (filters) or over the accountable rows of a records view (aggregates).
// Function arguments are collected in one list for the whole evaluation (the thread's evaluation
// state, MemTableDataEhScratch.h), as the dataset's expressions always did: a function written
// inside a later argument of another function sees the outer call's earlier arguments and fails
// its argument-count check.
#include "grid/memtable/MemTableDataEh.h"

#include "db/DBErrors.h"
#include "db/Fields.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/base/VeDizVCL.h"
#include "grid/memtable/MemTableDataEhRowRead.h"
#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/DateTime.h"
#include "system/ScopeGuard.h"

#include <optional>

namespace {

bool IsText(const Variant& v) { return v.VarType() == varString || v.VarType() == varUString || v.VarType() == varOleStr; }

Variant Bool(bool b) { return Variant(b); }

bool ToBool(const Variant& v) {
  if (v.IsClear())
    return false;
  return v.ToBoolean();
}

String TrimChars(const String& s, QChar c, bool left, bool right) {
  int b = 0;
  int e = s.size();
  if (left)
    while (b < e && s[b] == c)
      b++;
  if (right)
    while (e > b && s[e - 1] == c)
      e--;
  return s.mid(b, e - b);
}

// Matches Segment against Value at Pos, "_" matching any character.
bool SegmentAt(const String& value, int pos, const String& segment) {
  if (pos < 0 || pos + segment.size() > value.size())
    return false;
  for (int i = 0; i < segment.size(); i++)
    if (segment[i] != QLatin1Char('_') && segment[i] != value[pos + i])
      return false;
  return true;
}

int FindSegment(const String& value, int from, const String& segment) {
  if (!segment.contains(QLatin1Char('_')))
    return value.indexOf(segment, from);
  for (int p = from; p + segment.size() <= value.size(); p++)
    if (SegmentAt(value, p, segment))
      return p;
  return -1;
}

// A LIKE pattern with its redundant wildcards folded: runs of "%" become one, and a "_" beside a
// "%" is absorbed by it (as the dataset's expressions always matched).
String FoldLikePattern(const String& aPattern) {
  String pattern = aPattern;
  while (pattern.contains(QLatin1String("%%")))
    pattern.replace(QLatin1String("%%"), QLatin1String("%"));
  pattern.replace(QLatin1String("_%"), QLatin1String("%"));
  pattern.replace(QLatin1String("%_"), QLatin1String("%"));
  return pattern;
}

// True when the pattern from position From on holds "%" signs only (each matching the empty rest).
bool OnlyPercentSignsFrom(const String& pattern, int from) {
  for (int i = from; i < pattern.size(); i++)
    if (pattern[i] != QLatin1Char('%'))
      return false;
  return true;
}

// Matches a folded, non-trivial pattern: single characters step by step, and at each "%" the
// segment up to the next "%" at its first occurrence (the last segment at the value's end).
bool MatchFoldedLike(const String& value, const String& pattern) {
  int pi = 0;
  int vi = 0;
  while (pi < pattern.size() && vi < value.size()) {
    const QChar pc = pattern[pi];
    if (pc != QLatin1Char('%')) {
      if (pc != QLatin1Char('_') && pc != value[vi])
        return false;
      pi++;
      vi++;
      continue;
    }
    const int next = pattern.indexOf(QLatin1Char('%'), pi + 1);
    if (next < 0) {
      const String segment = pattern.mid(pi + 1);
      if (segment.isEmpty())
        return true;
      if (value.size() - vi < segment.size())
        return false;
      return SegmentAt(value, value.size() - segment.size(), segment);
    }
    const String segment = pattern.mid(pi + 1, next - pi - 1);
    const int found = FindSegment(value, vi, segment);
    if (found < 0)
      return false;
    vi = found + segment.size();
    pi = next;
  }
  return vi >= value.size() && OnlyPercentSignsFrom(pattern, pi);
}

}  // namespace

bool ExprLikeEh(const String& aValue, const String& aPattern, bool caseInsensitive) {
  if (aValue == aPattern)
    return true;
  const String pattern = FoldLikePattern(aPattern);
  if (pattern == QLatin1String("%"))
    return true;
  if (aValue.isEmpty() || pattern.isEmpty())
    return false;
  if (caseInsensitive)
    return MatchFoldedLike(AnsiUpperCase(aValue), AnsiUpperCase(pattern));
  return MatchFoldedLike(aValue, pattern);
}

// Operands of comparisons are read where they are stored (record values, constants) and compared
// directly when both are numbers or both texts; any other pair takes the variant rules. The
// direct comparisons give exactly what those rules give for such pairs.
namespace {

bool IsIntegerType(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsRealType(TVarType t) { return t == varDouble || t == varSingle || t == varDate; }

template <class T>
int Sign3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

bool CompareFilterValuesEh(const Variant& a, const Variant& b, bool textsToo, int& order) {
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  const bool ia = IsIntegerType(ta);
  const bool ib = IsIntegerType(tb);
  if (ia && ib) {
    order = Sign3(a.ToInt64(), b.ToInt64());
    return true;
  }
  if ((ia || IsRealType(ta)) && (ib || IsRealType(tb))) {
    order = Sign3(a.ToDouble(), b.ToDouble());
    return true;
  }
  if (textsToo && IsText(a) && IsText(b)) {
    order = CompareTextValuesEh(a.StrRef(), b.StrRef());
    return true;
  }
  return false;
}

namespace {

enum TTruthEh : std::uint8_t { trFalse, trTrue, trNull };

// The outcome of a node in a logical context: a truth when the node yields one directly, else
// the node's value, converted only where the logical operator looks at it.
struct TLogicalEh {
  TTruthEh Truth = trNull;
  std::optional<Variant> Value;
  bool IsClear() const { return Value ? Value->IsClear() : Truth == trNull; }
  bool ToBoolean() const { return Value ? Value->ToBoolean() : Truth == trTrue; }
};

Variant TruthToVariant(TTruthEh t) { return t == trNull ? Null() : Bool(t == trTrue); }

}  // namespace

struct TExprEvaluatorEh {
  using TNode = TResolvedExprNodeEh;
  TDataSetExprParserEh* Owner;
  TMemoryRecordEh* Rec = nullptr;
  TRecordsViewEh* View = nullptr;
  // The thread's evaluation state while Guarded runs; a tree that leaves it alone (see Accepts)
  // is evaluated without it.
  TExprStateEh* State = nullptr;

  bool CaseInsensitiveFilter() const { return Owner->FFilterOptions.Contains(foCaseInsensitive); }

  [[noreturn]] static void NotSupported(const TExprNode* node) {
    throw Exception(String::fromUtf8(MemTableEhConsts::SOperatorNotSupported).arg(int(node->NodeClass)).arg(int(node->Operator)));
  }

  Variant Eval(const TNode& n) {
    switch (n.Node->NodeClass) {
      case nodeFIELD: return FieldValue(n);
      case nodeCONST: return n.Node->Value;
      case nodeUNARY: return Unary(n);
      case nodeBINARY: return Binary(n);
      case nodeCOMPARE: return Compare(n);
      case nodeFUNC: return Function(n);
      default: NotSupported(n.Node);
    }
  }

  // The record a field node reads; nullptr when fields are read from the dataset.
  TMemoryRecordEh* SourceRecord() {
    if (Rec)
      return Rec;
    if (View)
      return View->GetAccountableRecord(State->CurAggRow);
    return nullptr;
  }

  Variant FieldValue(const TNode& n) {
    if (TMemoryRecordEh* r = SourceRecord())
      return r->GetDataValue(n.FieldPos, dvvValueEh);  // raises for a bad position
    return Owner->FDataSet->FieldByName(n.Node->FieldName)->GetAsVariant();
  }

  Variant Unary(const TNode& n) {
    if (n.Node->Operator == coNOT)
      return TruthToVariant(Truth(n));
    const Variant a = Eval(n.Args.at(0));
    switch (n.Node->Operator) {
      case coISBLANK:
        return Bool(IsText(a) ? a.ToString().isEmpty() : a.IsClear());
      case coNOTBLANK:
        return Bool(!(IsText(a) ? a.ToString().isEmpty() : a.IsClear()));
      case coMINUS:
        return -a;
      case coUPPER:
        return a.IsClear() ? Null() : Variant(AnsiUpperCase(a.ToString()));
      case coLOWER:
        return a.IsClear() ? Null() : Variant(AnsiLowerCase(a.ToString()));
      default:
        NotSupported(n.Node);
    }
  }

  static bool IsRelational(TCANOperator op) {
    return op == coEQ || op == coNE || op == coGT || op == coLT || op == coGE || op == coLE;
  }

  static TTruthEh FromOrder(TCANOperator op, int c) {
    switch (op) {
      case coEQ: return c == 0 ? trTrue : trFalse;
      case coNE: return c != 0 ? trTrue : trFalse;
      case coGT: return c > 0 ? trTrue : trFalse;
      case coLT: return c < 0 ? trTrue : trFalse;
      case coGE: return c >= 0 ? trTrue : trFalse;
      case coLE: return c <= 0 ? trTrue : trFalse;
      default: return trFalse;
    }
  }

  // A relational operator over two values by the general rules.
  TTruthEh RelationOf(TCANOperator op, const Variant& a, const Variant& b) {
    if (op == coEQ) {
      if (IsText(a) || IsText(b)) {
        const String sa = VarToStr(a);
        const String sb = VarToStr(b);
        const bool wide = a.VarType() == varOleStr || b.VarType() == varOleStr;
        return (wide ? WideStringCompare(sa, sb, 0, false) : AnsiStringCompare(sa, sb, 0, false)) == 0 ? trTrue : trFalse;
      }
      if (a.IsClear() || b.IsClear())
        return a.IsNull() && b.IsNull() ? trTrue : trFalse;
      return VarCompareValue(a, b) == vrEqual ? trTrue : trFalse;
    }
    // Texts by the locale, else the variant comparison.
    int c = 0;
    if (IsText(a) || IsText(b)) {
      const String sa = VarToStr(a);
      const String sb = VarToStr(b);
      c = CaseInsensitiveFilter() ? AnsiCompareText(sa, sb) : AnsiCompareStr(sa, sb);
    } else {
      const TVariantRelationship r = VarCompareValue(a, b);
      if (r == vrNotEqual)
        return op == coNE ? trTrue : trFalse;
      c = r == vrLessThan ? -1 : (r == vrGreaterThan ? 1 : 0);
    }
    return FromOrder(op, c);
  }

  // A relational operator over two stored values (record values, constants): numbers and
  // case-sensitive orderings of texts directly, the rest by the general rules. Computed operands
  // always take the general rules, so that the two routes can be checked against each other.
  TTruthEh RelationOfStored(TCANOperator op, const Variant& a, const Variant& b) {
    int c = 0;
    if (CompareFilterValuesEh(a, b, op != coEQ && !CaseInsensitiveFilter(), c))
      return FromOrder(op, c);
    return RelationOf(op, a, b);
  }

  // An operand of a comparison as it is stored: a constant, or a record's value read from its
  // row. Integers, reals and texts are compared as they stand (as CompareFilterValuesEh
  // compares them); any other value is made (Value) and takes the general rules.
  struct TStoredOperandEh {
    enum TClass : std::uint8_t { soInteger, soReal, soText, soOther };
    TClass Class = soOther;
    std::int64_t Integer = 0;
    double Real = 0;
    const String* Text = nullptr;  // a constant's text
    TRowValueEh Row;               // a record's value
    const Variant* Constant = nullptr;
    TMemoryRecordEh* Rec = nullptr;
    int Field = -1;

    Variant Value() const { return Constant ? *Constant : Rec->Value(Field); }
    double AsReal() const { return Class == soReal ? Real : static_cast<double>(Integer); }
    const String& TextOf(String& scratch) const { return Text ? *Text : TRowReaderEh::Text(Row, scratch); }
  };

  // Reads the stored operand of a field or constant node; false for any other node (and for a
  // field position the record does not have, which the general path reports).
  bool StoredOperand(const TNode& n, TStoredOperandEh& o) {
    if (n.Node->NodeClass == nodeCONST) {
      const Variant& c = n.Node->Value;
      o.Constant = &c;
      const TVarType t = c.VarType();
      if (IsIntegerType(t)) {
        o.Class = TStoredOperandEh::soInteger;
        o.Integer = c.ToInt64();
      } else if (IsRealType(t)) {
        o.Class = TStoredOperandEh::soReal;
        o.Real = c.ToDouble();
      } else if (IsText(c)) {
        o.Class = TStoredOperandEh::soText;
        o.Text = &c.StrRef();
      }
      return true;
    }
    if (n.Node->NodeClass != nodeFIELD || (!Rec && !View))
      return false;
    TMemoryRecordEh* r = SourceRecord();
    if (!r || n.FieldPos < 0 || n.FieldPos >= r->ValueCount())
      return false;
    o.Rec = r;
    o.Field = n.FieldPos;
    o.Row = TRowReaderEh::Read(r, n.FieldPos);
    switch (o.Row.Kind) {
      case rvIntegerEh:
        o.Class = TStoredOperandEh::soInteger;
        o.Integer = o.Row.Integer;
        break;
      case rvRealEh:
        o.Class = TStoredOperandEh::soReal;
        o.Real = o.Row.Real;
        break;
      case rvTextEh:
        o.Class = TStoredOperandEh::soText;
        break;
      default:
        break;
    }
    return true;
  }

  // RelationOfStored over two stored operands, without making their values where they are
  // numbers or texts.
  TTruthEh RelationOfOperands(TCANOperator op, const TStoredOperandEh& a, const TStoredOperandEh& b) {
    using O = TStoredOperandEh;
    if (a.Class == O::soInteger && b.Class == O::soInteger)
      return FromOrder(op, Sign3(a.Integer, b.Integer));
    if ((a.Class == O::soInteger || a.Class == O::soReal) && (b.Class == O::soInteger || b.Class == O::soReal))
      return FromOrder(op, Sign3(a.AsReal(), b.AsReal()));
    if (a.Class == O::soText && b.Class == O::soText && op != coEQ && !CaseInsensitiveFilter()) {
      TRecordScratchEh& scratch = RecordScratchEh();
      const auto textA = scratch.FilterTextA.Use();
      const auto textB = scratch.FilterTextB.Use();
      return FromOrder(op, CompareTextValuesEh(a.TextOf(*textA), b.TextOf(*textB)));
    }
    return RelationOfStored(op, a.Value(), b.Value());
  }

  // A comparison of a field with a number (NumberArg) for the field's number V.
  static TTruthEh NumberRelation(const TNode& n, const TRowValueEh& v) {
    const int c = v.Kind == rvIntegerEh && n.NumberIsInteger ? Sign3(v.Integer, n.NumberInteger)
                                                             : Sign3(v.AsReal(), n.NumberReal);
    return FromOrder(n.Node->Operator, n.NumberArg == 1 ? c : -c);
  }

  TTruthEh Relation(const TNode& n) {
    const TCANOperator op = n.Node->Operator;
    if (n.NumberArg >= 0 && (Rec || View)) {
      // A field and a number: a number the row holds is compared as it stands.
      const TNode& fieldNode = n.Args[static_cast<size_t>(1 - n.NumberArg)];
      TMemoryRecordEh* r = SourceRecord();
      TRowValueEh v;
      if (r && fieldNode.FieldPos >= 0 && fieldNode.FieldPos < r->ValueCount() &&
          TRowReaderEh::ReadNumber(r, fieldNode.FieldPos, v))
        return NumberRelation(n, v);
    }
    TStoredOperandEh oa;
    TStoredOperandEh ob;
    if (StoredOperand(n.Args.at(0), oa) && StoredOperand(n.Args.at(1), ob))
      return RelationOfOperands(op, oa, ob);
    const Variant a = Eval(n.Args.at(0));
    const Variant b = Eval(n.Args.at(1));
    return RelationOf(op, a, b);
  }

  TLogicalEh Logical(const TNode& n) {
    TLogicalEh l;
    if (IsTruthNode(n))
      l.Truth = Truth(n);
    else
      l.Value = Eval(n);
    return l;
  }

  static bool IsTruthNode(const TNode& n) {
    if (n.Node->NodeClass == nodeUNARY)
      return n.Node->Operator == coNOT;
    if (n.Node->NodeClass != nodeBINARY)
      return false;
    const TCANOperator op = n.Node->Operator;
    return op == coAND || op == coOR || IsRelational(op);
  }

  // Three-valued AND / OR / NOT (Null unknown) and the relational operators, without building a
  // value for each step.
  TTruthEh Truth(const TNode& n) {
    const TCANOperator op = n.Node->Operator;
    if (n.Node->NodeClass == nodeUNARY) {  // NOT
      const TLogicalEh a = Logical(n.Args.at(0));
      if (a.IsClear())
        return trNull;
      return a.ToBoolean() ? trFalse : trTrue;
    }
    if (IsRelational(op))
      return Relation(n);
    if (IsTruthNode(n.Args.at(0)) && IsTruthNode(n.Args.at(1))) {
      // Both sides are truths (comparisons, say): no value to hold for either.
      const TTruthEh a = Truth(n.Args[0]);
      const TTruthEh b = Truth(n.Args[1]);
      const TTruthEh decisive = op == coAND ? trFalse : trTrue;
      if (a == decisive || b == decisive)
        return decisive;
      return a == trNull || b == trNull ? trNull : (op == coAND ? trTrue : trFalse);
    }
    const TLogicalEh a = Logical(n.Args.at(0));
    const TLogicalEh b = Logical(n.Args.at(1));
    if (op == coAND) {
      if ((!a.IsClear() && !a.ToBoolean()) || (!b.IsClear() && !b.ToBoolean()))
        return trFalse;
      return a.IsClear() || b.IsClear() ? trNull : trTrue;
    }
    if ((!a.IsClear() && a.ToBoolean()) || (!b.IsClear() && b.ToBoolean()))
      return trTrue;
    return a.IsClear() || b.IsClear() ? trNull : trFalse;
  }

  Variant Binary(const TNode& n) {
    const TCANOperator op = n.Node->Operator;
    if (op == coIN) {
      const Variant a = Eval(n.Args.at(0));
      const TNode& list = n.Args.at(1);
      const bool isList = list.Node->NodeClass == nodeLIST;
      State->Args.clear();
      bool found = false;
      const int count = isList ? static_cast<int>(list.Args.size()) : 1;
      for (int i = 0; i < count; i++)
        State->Args.push_back(Eval(isList ? list.Args.at(i) : list));
      for (const Variant& v : State->Args)
        if (!a.IsClear() && !v.IsClear() && VarEquals(a, v))
          found = true;
      State->Args.clear();
      return Bool(found);
    }
    if (IsTruthNode(n))
      return TruthToVariant(Truth(n));
    const Variant a = Eval(n.Args.at(0));
    const Variant b = Eval(n.Args.at(1));
    switch (op) {
      case coADD:
        if (a.IsClear() && b.IsClear())
          return Null();
        if (IsText(a) || IsText(b))
          return Variant(VarToStr(a) + VarToStr(b));
        return a + b;
      case coSUB: return a - b;
      case coMUL: return a * b;
      case coDIV: return a / b;
      case coLIKE: return Bool(ExprLikeEh(VarToStr(a), VarToStr(b), CaseInsensitiveFilter()));
      default:
        NotSupported(n.Node);
    }
  }

  Variant Compare(const TNode& n) {
    const String sa = VarToStr(Eval(n.Args.at(0)));
    const String sb = VarToStr(Eval(n.Args.at(1)));
    switch (n.Node->Operator) {
      case coEQ:
        return Bool(WideStringCompare(sa, sb, n.Node->PartialLength, n.Node->CaseInsensitive) == 0);
      case coNE: {
        const int l = n.Node->PartialLength;
        const String a = l >= 1 ? sa.left(l) : sa;
        const String b = l >= 1 ? sb.left(l) : sb;
        return Bool((n.Node->CaseInsensitive ? AnsiCompareText(a, b) : AnsiCompareStr(a, b)) != 0);
      }
      case coLIKE:
        return Bool(ExprLikeEh(sa, sb, n.Node->CaseInsensitive));
      default:
        NotSupported(n.Node);
    }
  }

  static bool IsAggregateName(const String& name) {
    return name == QLatin1String("SUM") || name == QLatin1String("MIN") || name == QLatin1String("MAX") ||
           name == QLatin1String("AVG") || name == QLatin1String("COUNT");
  }

  Variant Aggregate(const String& name, const TNode& n) {
    const TExprNode* node = n.Node;
    if (!View)
      throw Exception(String::fromUtf8(MemTableEhConsts::SUnsupportedFunction).arg(node->FunctionName));
    const int rows = View->AccountableItemsCount();
    if (n.Args.empty()) {
      if (name != QLatin1String("COUNT"))
        throw Exception(String::fromUtf8(MemTableEhConsts::SIncorrectArgumentCount).arg(node->FunctionName));
      return Variant(rows);
    }
    if (n.Args.size() != 1)
      throw Exception(String::fromUtf8(MemTableEhConsts::SIncorrectArgumentCount).arg(node->FunctionName));
    if (rows == 0)
      return Null();
    const TNode& arg = n.Args.front();
    TAggregateFoldEh fold(name);
    if (FoldFieldRows(arg, rows, fold)) {
      if (name == QLatin1String("AVG"))
        return fold.Acc / Variant(rows);
      return fold.Acc;
    }
    State->CurAggRow = 0;
    fold.Start(Eval(arg));
    for (int row = 1; row < rows; row++) {
      State->CurAggRow = row;
      fold.Add(Eval(arg));
    }
    State->CurAggRow = 0;
    if (name == QLatin1String("AVG"))
      return fold.Acc / Variant(rows);
    return fold.Acc;
  }

  // The running value of one aggregate over the rows: a sum (SUM, AVG) of the numbers and
  // Booleans, a count (COUNT) of the values that are not Null, or the least (MIN) or greatest
  // (MAX) value, texts by the locale.
  struct TAggregateFoldEh {
    enum TKind { akSum, akCount, akMin, akMax };
    TKind Kind;
    Variant Acc;

    explicit TAggregateFoldEh(const String& name)
        : Kind(name == QLatin1String("SUM") || name == QLatin1String("AVG") ? akSum
               : name == QLatin1String("COUNT")                               ? akCount
               : name == QLatin1String("MIN")                                 ? akMin
                                                                              : akMax) {}

    static bool Summable(const Variant& v) { return !v.IsClear() && (v.IsNumeric() || v.VarType() == varBoolean); }

    static bool Less(const Variant& a, const Variant& b) {
      if (IsText(a) || IsText(b))
        return AnsiCompareStr(VarToStr(a), VarToStr(b)) < 0;
      return VarCompareValue(a, b) == vrLessThan;
    }

    // The first row's value.
    void Start(const Variant& v) {
      switch (Kind) {
        case akSum: Acc = Summable(v) ? v : Variant(0); break;
        case akCount: Acc = Variant(v.IsClear() ? 0 : 1); break;
        default: Acc = v; break;
      }
    }

    // Every further row's value.
    void Add(const Variant& v) {
      switch (Kind) {
        case akSum:
          if (Summable(v))
            Acc = Acc + v;
          return;
        case akCount:
          if (!v.IsClear())
            Acc = Acc + Variant(1);
          return;
        default:
          if (v.IsClear())
            return;
          if (Acc.IsClear() || (Kind == akMin ? Less(v, Acc) : Less(Acc, v)))
            Acc = v;
          return;
      }
    }
  };

  // Folds a field's values over the view's rows read straight from the rows, taking the very
  // steps the fold takes for them (see TAggregateFoldEh): COUNT of a field without values kept
  // aside, SUM and AVG of a field of doubles, MIN and MAX of a field of numbers of one type,
  // Nulls and Empties aside. False, with nothing folded, for any other argument or field.
  bool FoldFieldRows(const TNode& arg, int rows, TAggregateFoldEh& fold) {
    if (arg.Node->NodeClass != nodeFIELD || arg.FieldPos < 0)
      return false;
    const int field = arg.FieldPos;
    std::vector<TMemoryRecordEh*> recs(static_cast<size_t>(rows));
    for (int row = 0; row < rows; row++) {
      recs[static_cast<size_t>(row)] = View->GetAccountableRecord(row);
      if (!recs[static_cast<size_t>(row)] || field >= recs[static_cast<size_t>(row)]->ValueCount())
        return false;
    }
    using TFold = TAggregateFoldEh;
    const TRowFoldKindEh kind = fold.Kind == TFold::akCount ? rfCountEh
                                : fold.Kind == TFold::akSum ? rfSumEh
                                : fold.Kind == TFold::akMin ? rfMinEh
                                                            : rfMaxEh;
    TRowFoldEh read;
    if (!FoldRowValuesEh(recs, field, kind, read))
      return false;
    switch (fold.Kind) {
      case TFold::akCount: fold.Acc = Variant(read.Count); break;
      case TFold::akSum:
        // The fold starts from the first row's value, or from the integer 0 when that row has none.
        fold.Acc = read.Count == 0 ? Variant(0) : Variant(read.First == recs.front() ? read.Sum : 0.0 + read.Sum);
        break;
      default: fold.Acc = read.Held ? read.Held->Value(field) : recs.front()->Value(field); break;
    }
    return true;
  }

  static void CheckArgs(const TExprNode* node, int count, int min, int max) {
    if (count < min || count > max)
      throw Exception(String::fromUtf8(MemTableEhConsts::SIncorrectArgumentCount).arg(node->FunctionName));
  }

  // Evaluates the arguments into the evaluation's list (where a function inside a later argument
  // sees them, see the file's head) and hands them out, leaving the list empty.
  std::vector<Variant> CollectArgs(const TNode& fn) {
    for (const TNode& arg : fn.Args) {
      Variant v = Eval(arg);
      State->Args.push_back(v);
    }
    std::vector<Variant> args = State->Args;
    State->Args.clear();
    return args;
  }

  Variant Function(const TNode& fn) {
    const TExprNode* node = fn.Node;
    const String name = node->FunctionName.toUpper();
    if (IsAggregateName(name) || (node->Operator >= coSUM && node->Operator <= coAVG)) {
      const Variant r = Aggregate(name.isEmpty() ? AggregateNameOf(node->Operator) : name, fn);
      State->Args.clear();
      return r;
    }
    const std::vector<Variant> args = CollectArgs(fn);
    if (std::optional<Variant> r = TextFunction(node, name, args))
      return *r;
    if (std::optional<Variant> r = DateFunction(node, name, args))
      return *r;
    throw Exception(String::fromUtf8(MemTableEhConsts::SUnsupportedFunction).arg(node->FunctionName));
  }

  // SUBSTRING, UPPER, LOWER, TRIM, TRIMLEFT, TRIMRIGHT; nothing for any other name.
  static std::optional<Variant> TextFunction(const TExprNode* node, const String& name,
                                             const std::vector<Variant>& args) {
    const int n = static_cast<int>(args.size());
    if (name == QLatin1String("SUBSTRING")) {
      CheckArgs(node, n, 2, 3);
      if (args[0].IsClear())
        return Null();
      const String s = args[0].ToString();
      const int from = args[1].ToInteger();
      return n == 2 ? Variant(s.mid(from - 1)) : Variant(s.mid(from - 1, args[2].ToInteger()));
    }
    if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER")) {
      CheckArgs(node, n, 1, 1);
      if (args[0].IsClear())
        return Null();
      return name == QLatin1String("UPPER") ? Variant(AnsiUpperCase(args[0].ToString()))
                                            : Variant(AnsiLowerCase(args[0].ToString()));
    }
    if (name == QLatin1String("TRIM") || name == QLatin1String("TRIMLEFT") || name == QLatin1String("TRIMRIGHT")) {
      CheckArgs(node, n, 1, 2);
      if (args[0].IsClear())
        return Null();
      const String s = args[0].ToString();
      if (s.isEmpty())
        return Variant(s);
      const String trimText = n == 2 ? VarToStr(args[1]) : QStringLiteral(" ");
      if (trimText.size() != 1)
        return Variant(s);
      const bool l = name != QLatin1String("TRIMRIGHT");
      const bool r = name != QLatin1String("TRIMLEFT");
      return Variant(TrimChars(s, trimText[0], l, r));
    }
    return std::nullopt;
  }

  // YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, GETDATE, DATE, TIME; nothing for any other name.
  static std::optional<Variant> DateFunction(const TExprNode* node, const String& name,
                                             const std::vector<Variant>& args) {
    const int n = static_cast<int>(args.size());
    if (name == QLatin1String("YEAR") || name == QLatin1String("MONTH") || name == QLatin1String("DAY") ||
        name == QLatin1String("HOUR") || name == QLatin1String("MINUTE") || name == QLatin1String("SECOND")) {
      CheckArgs(node, n, 1, 1);
      if (args[0].IsClear())
        return Null();
      const TDateTime d = args[0].ToDateTime();
      if (name == QLatin1String("YEAR")) return Variant(YearOf(d));
      if (name == QLatin1String("MONTH")) return Variant(MonthOf(d));
      if (name == QLatin1String("DAY")) return Variant(DayOf(d));
      if (name == QLatin1String("HOUR")) return Variant(HourOf(d));
      if (name == QLatin1String("MINUTE")) return Variant(MinuteOf(d));
      return Variant(SecondOf(d));
    }
    if (name == QLatin1String("GETDATE")) {
      CheckArgs(node, n, 0, 0);
      return Variant(Now());
    }
    if (name == QLatin1String("DATE") || name == QLatin1String("TIME")) {
      CheckArgs(node, n, 1, 1);
      if (args[0].IsClear())
        return Null();
      const TDateTime d = args[0].ToDateTime();
      return Variant(name == QLatin1String("DATE") ? DateOf(d) : TimeOf(d));
    }
    return std::nullopt;
  }

  static String AggregateNameOf(TCANOperator op) {
    switch (op) {
      case coSUM: return QStringLiteral("SUM");
      case coCOUNT: return QStringLiteral("COUNT");
      case coMIN: return QStringLiteral("MIN");
      case coMAX: return QStringLiteral("MAX");
      default: return QStringLiteral("AVG");
    }
  }

  // Runs one evaluation with the thread's evaluation state, reset before and after, also on
  // failure. An evaluation never starts another on its thread (the use asserts that).
  template <class F>
  auto Guarded(F&& evaluate) {
    const auto state = RecordScratchEh().Evaluation.Use();
    State = &*state;
    State->Args.clear();
    State->CurAggRow = 0;
    auto reset = Finally([this] {
      State->Args.clear();
      State->CurAggRow = 0;
      State = nullptr;
    });
    return evaluate();
  }

  Variant Run(const TNode& root) {
    return Guarded([&] { return Eval(root); });
  }

  // A filter's verdict: true only for a true result (Null and False reject the record). A tree
  // without function calls and IN lists leaves the evaluation state alone: it needs no guard.
  bool Accepts(const TNode& root, bool callsFunctions) {
    if (!callsFunctions && IsTruthNode(root) && !View)
      return Truth(root) == trTrue;
    return Guarded([&] { return IsTruthNode(root) ? Truth(root) == trTrue : ToBool(Eval(root)); });
  }
};

TDataSetExprParserEh::TDataSetExprParserEh(TDataSet* dataSet, TDataSetExprParserTypeEh parserType)
    : FDataSet(dataSet), FParserType(parserType) {}

TDataSetExprParserEh::~TDataSetExprParserEh() = default;

// Copies the tree, resolving every field node to its position in the table's structure.
static TResolvedExprNodeEh ResolveFields(const TExprNode* node, TMTDataStructEh* dataStruct) {
  TResolvedExprNodeEh r;
  r.Node = node;
  if (node->NodeClass == nodeFIELD) {
    const int pos = dataStruct ? dataStruct->FieldIndex(node->FieldName) : -1;
    r.FieldPos = pos >= 0 ? pos : node->FieldNo - 1;
  }
  r.Args.reserve(node->Args.size());
  for (const auto& arg : node->Args)
    r.Args.push_back(ResolveFields(arg.get(), dataStruct));
  const TCANOperator op = node->Operator;
  const bool relational = op == coEQ || op == coNE || op == coGT || op == coLT || op == coGE || op == coLE;
  if (node->NodeClass == nodeBINARY && relational && r.Args.size() == 2) {
    for (int i = 0; i < 2; i++) {
      const TExprNode* constant = r.Args[static_cast<size_t>(i)].Node;
      const TExprNode* other = r.Args[static_cast<size_t>(1 - i)].Node;
      if (constant->NodeClass != nodeCONST || other->NodeClass != nodeFIELD)
        continue;
      const TVarType t = constant->Value.VarType();
      if (!IsIntegerType(t) && !IsRealType(t))
        continue;
      r.NumberArg = i;
      r.NumberIsInteger = IsIntegerType(t);
      r.NumberInteger = r.NumberIsInteger ? constant->Value.ToInt64() : 0;
      r.NumberReal = constant->Value.ToDouble();
      break;
    }
  }
  return r;
}

// Collects the comparisons of fields with numbers of a tree that is nothing but their
// conjunction; false for any other tree.
static bool CollectNumberTests(const TResolvedExprNodeEh& node, std::vector<const TResolvedExprNodeEh*>& tests) {
  if (node.NumberArg >= 0) {
    tests.push_back(&node);
    return true;
  }
  if (node.Node->NodeClass != nodeBINARY || node.Node->Operator != coAND || node.Args.size() != 2)
    return false;
  return CollectNumberTests(node.Args[0], tests) && CollectNumberTests(node.Args[1], tests);
}

// True when the tree calls a function or has an IN list: those keep their arguments in the
// evaluation's list.
static bool CallsFunctions(const TExprNode* node) {
  if (node->NodeClass == nodeFUNC || (node->NodeClass == nodeBINARY && node->Operator == coIN))
    return true;
  for (const auto& arg : node->Args)
    if (CallsFunctions(arg.get()))
      return true;
  return false;
}

TMTDataStructEh* MemTableStructOfEh(TDataSet* dataSet);

void TDataSetExprParserEh::ParseExpression(const String& expression) {
  TParserOptions options{poExtSyntax};
  if (FParserType == dsptAggregateEh)
    options.Include(poAggregate);
  const TFilterOptions filterOptions = FDataSet ? FDataSet->GetFilterOptions() : TFilterOptions();
  TExprParser parser(FDataSet, expression, filterOptions, options);  // errors leave the old tree
  std::shared_ptr<TExprNode> root(parser.TakeRoot().release());
  TResolvedExprNodeEh resolved;
  if (root)
    resolved = ResolveFields(root.get(), MemTableStructOfEh(FDataSet));
  FCallsFunctions = root && CallsFunctions(root.get());
  FRoot = std::move(root);
  FResolved = std::move(resolved);
  FFilterOptions = filterOptions;
  FNumberTests.clear();
  if (FRoot && !CollectNumberTests(FResolved, FNumberTests))
    FNumberTests.clear();
}

bool TDataSetExprParserEh::IsCurRecordInFilter(TMemoryRecordEh* rec) {
  if (!FRoot)
    return false;
  if (!FNumberTests.empty()) {
    // A conjunction of comparisons of fields with numbers over fields that hold numbers: each
    // comparison is true or false, none raises, and the record passes when all are true. A
    // field holding anything else (Null, a value kept aside) takes the whole evaluation.
    bool all = true;
    bool numbers = true;
    for (const TResolvedExprNodeEh* test : FNumberTests) {
      const int field = test->Args[static_cast<size_t>(1 - test->NumberArg)].FieldPos;
      if (field < 0 || field >= rec->ValueCount()) {
        numbers = false;
        break;
      }
      TRowValueEh v;
      if (!TRowReaderEh::ReadNumber(rec, field, v)) {
        numbers = false;
        break;
      }
      all = TExprEvaluatorEh::NumberRelation(*test, v) == trTrue && all;
    }
    if (numbers)
      return all;
  }
  TExprEvaluatorEh e{this, rec, nullptr};
  return e.Accepts(FResolved, FCallsFunctions);
}

Variant TDataSetExprParserEh::CalcAggregateValue(TRecordsViewEh* view) {
  if (!FRoot)
    return Variant(false);
  TExprEvaluatorEh e{this, nullptr, view};
  return e.Run(FResolved);
}

Variant TDataSetExprParserEh::Evaluate() {
  if (!FRoot)
    return Variant(false);
  TExprEvaluatorEh e{this, nullptr, nullptr};
  return e.Run(FResolved);
}
