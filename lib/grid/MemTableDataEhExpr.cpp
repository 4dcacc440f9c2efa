// MemTableDataEh, expressions topic: evaluation of filter and aggregate expressions.
//
// The platform's expression parser turns the text into a tree of nodes; this evaluator walks the
// tree against one record (filters) or over the accountable rows of a records view (aggregates).
// Function arguments are collected in one program-wide list, as the dataset's expressions always
// did: a function written inside a later argument of another function sees the outer call's
// earlier arguments and fails its argument-count check.
#include "grid/MemTableDataEh.h"

#include "db/DBErrors.h"
#include "db/Fields.h"
#include "grid/ToolCtrlsEhInterfaces.h"
#include "grid/VeDizVCL.h"
#include "system/DateTime.h"

#include <optional>

namespace {

// Program-wide evaluation state (one thread evaluates one expression at a time).
std::vector<Variant> GArgs;
int GCurAggRow = 0;

bool IsText(const Variant& V) { return V.VarType() == varString || V.VarType() == varUString || V.VarType() == varOleStr; }

Variant Bool(bool B) { return Variant(B); }

bool ToBool(const Variant& V) {
  if (V.IsClear())
    return false;
  return V.ToBoolean();
}

// Three-valued logic of AND / OR (Null unknown).
Variant LogicalAnd(const Variant& A, const Variant& B) {
  if ((!A.IsClear() && !A.ToBoolean()) || (!B.IsClear() && !B.ToBoolean()))
    return Bool(false);
  if (A.IsClear() || B.IsClear())
    return Null();
  return Bool(true);
}

Variant LogicalOr(const Variant& A, const Variant& B) {
  if ((!A.IsClear() && A.ToBoolean()) || (!B.IsClear() && B.ToBoolean()))
    return Bool(true);
  if (A.IsClear() || B.IsClear())
    return Null();
  return Bool(false);
}

String TrimChars(const String& S, QChar C, bool Left, bool Right) {
  int B = 0;
  int E = S.size();
  if (Left)
    while (B < E && S[B] == C)
      B++;
  if (Right)
    while (E > B && S[E - 1] == C)
      E--;
  return S.mid(B, E - B);
}

// Matches Segment against Value at Pos, "_" matching any character.
bool SegmentAt(const String& Value, int Pos, const String& Segment) {
  if (Pos < 0 || Pos + Segment.size() > Value.size())
    return false;
  for (int I = 0; I < Segment.size(); I++)
    if (Segment[I] != QLatin1Char('_') && Segment[I] != Value[Pos + I])
      return false;
  return true;
}

int FindSegment(const String& Value, int From, const String& Segment) {
  if (!Segment.contains(QLatin1Char('_')))
    return Value.indexOf(Segment, From);
  for (int P = From; P + Segment.size() <= Value.size(); P++)
    if (SegmentAt(Value, P, Segment))
      return P;
  return -1;
}

}  // namespace

// Identical strings match before any pattern handling, so a value equal to its own pattern text
// matches even when it holds "%" or "_".
bool ExprLikeEh(const String& AValue, const String& APattern, bool CaseInsensitive) {
  if (AValue == APattern)
    return true;
  String Pattern = APattern;
  // Runs of "%" collapse to one, so "a%%%b" becomes "a%b".
  while (Pattern.contains(QLatin1String("%%")))
    Pattern.replace(QLatin1String("%%"), QLatin1String("%"));
  // A "_" next to a "%" is folded into the "%", so "a_%" acts as "a%" and also matches "a".
  Pattern.replace(QLatin1String("_%"), QLatin1String("%"));
  Pattern.replace(QLatin1String("%_"), QLatin1String("%"));
  // A pattern left as a single "%" matches every value, the empty one included.
  if (Pattern == QLatin1String("%"))
    return true;
  // Past the equality check, an empty value or an empty pattern cannot match.
  if (AValue.isEmpty() || Pattern.isEmpty())
    return false;
  String Value = AValue;
  // Case-insensitive matching compares upper-cased copies of both strings.
  if (CaseInsensitive) {
    Value = AnsiUpperCase(Value);
    Pattern = AnsiUpperCase(Pattern);
  }
  int PI = 0;
  int VI = 0;
  // A literal character or "_" consumes one character of each; a "%" hands off to a segment
  // search, so the loop never backtracks.
  while (PI < Pattern.size() && VI < Value.size()) {
    const QChar PC = Pattern[PI];
    if (PC != QLatin1Char('%')) {
      if (PC != QLatin1Char('_') && PC != Value[VI])
        return false;
      PI++;
      VI++;
      continue;
    }
    // The text between this "%" and the next one is a segment taken at its leftmost place from VI.
    // For "a%b%c" against "axbyc", "b" is found at 2, VI becomes 3, and the last segment "c" must
    // then end the value.
    const int Next = Pattern.indexOf(QLatin1Char('%'), PI + 1);
    if (Next < 0) {
      const String Segment = Pattern.mid(PI + 1);
      if (Segment.isEmpty())
        return true;
      // The tail segment must fit after VI, so it cannot reuse characters already matched, and it
      // is tested only at the very end of the value.
      if (Value.size() - VI < Segment.size())
        return false;
      return SegmentAt(Value, Value.size() - Segment.size(), Segment);
    }
    const String Segment = Pattern.mid(PI + 1, Next - PI - 1);
    const int Found = FindSegment(Value, VI, Segment);
    if (Found < 0)
      return false;
    VI = Found + Segment.size();
    PI = Next;
  }
  // A pattern used up while value characters remain fails, so "ab" does not match "abc".
  if (VI < Value.size())
    return false;
  // What is left of the pattern may only be "%" signs (each matching the empty rest).
  for (int I = PI; I < Pattern.size(); I++)
    if (Pattern[I] != QLatin1Char('%'))
      return false;
  return true;
}

// Operands of comparisons are read where they are stored (record values, constants) and compared
// directly when both are numbers or both texts; any other pair takes the variant rules. The
// direct comparisons give exactly what those rules give for such pairs.
namespace {

// All the integer variant types, compared exactly through Int64 rather than through double.
bool IsIntegerType(TVarType T) {
  switch (T) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

// varDate counts as real, so dates and numbers order against each other as doubles.
bool IsRealType(TVarType T) { return T == varDouble || T == varSingle || T == varDate; }

// Uses only operator<, returning -1, 0 or 1; two values where neither is less give 0.
template <class T>
int Sign3(T A, T B) { return A < B ? -1 : (B < A ? 1 : 0); }

}  // namespace

// Order is set only when true is returned; on false the caller falls back to the variant rules.
// Two integers compare as Int64, any other number or date pair as doubles (varInteger 3 against
// varDouble 2.5 gives Order 1), and two texts only when TextsToo.
bool CompareFilterValuesEh(const Variant& A, const Variant& B, bool TextsToo, int& Order) {
  const TVarType TA = A.VarType();
  const TVarType TB = B.VarType();
  const bool IA = IsIntegerType(TA);
  const bool IB = IsIntegerType(TB);
  if (IA && IB) {
    Order = Sign3(A.ToInt64(), B.ToInt64());
    return true;
  }
  if ((IA || IsRealType(TA)) && (IB || IsRealType(TB))) {
    Order = Sign3(A.ToDouble(), B.ToDouble());
    return true;
  }
  if (TextsToo && IsText(A) && IsText(B)) {
    Order = CompareTextValuesEh(A.StrRef(), B.StrRef());
    return true;
  }
  return false;
}

namespace {

// Three-valued truth: trNull is the unknown result of an operand that is Null.
enum TTruthEh : std::uint8_t { trFalse, trTrue, trNull };

// The outcome of a node in a logical context: a truth when the node yields one directly, else
// the node's value, converted only where the logical operator looks at it.
struct TLogicalEh {
  // Read only when Value is empty, so a default-built outcome counts as Null.
  TTruthEh Truth = trNull;
  std::optional<Variant> Value;
  // Both accessors prefer the held value and fall back to the truth, letting AND, OR and NOT treat
  // both kinds of operand the same way.
  bool IsClear() const { return Value ? Value->IsClear() : Truth == trNull; }
  bool ToBoolean() const { return Value ? Value->ToBoolean() : Truth == trTrue; }
};

Variant TruthToVariant(TTruthEh T) { return T == trNull ? Null() : Bool(T == trTrue); }

}  // namespace

// Walks one resolved tree against one source: Rec for a filter, View (row GCurAggRow) for an
// aggregate, or neither, in which case fields come from the dataset's current field values.
struct TExprEvaluatorEh {
  using TNode = TResolvedExprNodeEh;
  // Supplies the dataset and the filter options the parse saved.
  TDataSetExprParserEh* Owner;
  TMemoryRecordEh* Rec = nullptr;
  TRecordsViewEh* View = nullptr;

  bool CaseInsensitiveFilter() const { return Owner->FFilterOptions.Contains(foCaseInsensitive); }

  [[noreturn]] static void NotSupported(const TExprNode* Node) {
    throw Exception(QStringLiteral("Operator <%1:%2> not supported.").arg(int(Node->NodeClass)).arg(int(Node->Operator)));
  }

  Variant Eval(const TNode& N) {
    // List nodes and any other class reach the default branch and throw, except the list operand
    // that Binary reads itself for IN.
    switch (N.Node->NodeClass) {
      case nodeFIELD: return FieldValue(N);
      case nodeCONST: return N.Node->Value;
      case nodeUNARY: return Unary(N);
      case nodeBINARY: return Binary(N);
      case nodeCOMPARE: return Compare(N);
      case nodeFUNC: return Function(N);
      default: NotSupported(N.Node);
    }
  }

  // The record a field node reads; nullptr when fields are read from the dataset.
  TMemoryRecordEh* SourceRecord() {
    // A record takes precedence; a view yields the row the running aggregate has reached.
    if (Rec)
      return Rec;
    if (View)
      return View->GetAccountableRecord(GCurAggRow);
    return nullptr;
  }

  Variant FieldValue(const TNode& N) {
    if (TMemoryRecordEh* R = SourceRecord())
      return R->GetDataValue(N.FieldPos, dvvValueEh);  // raises for a bad position
    // Without a record, the field is looked up by name on the dataset on each evaluation.
    return Owner->FDataSet->FieldByName(N.Node->FieldName)->GetAsVariant();
  }

  // The stored value of a field or constant node without a copy; nullptr for any other node
  // (and for a field position the record does not have, which the copying path reports).
  const Variant* StoredValue(const TNode& N) {
    // Constants always have a stored value; fields only when a record or view is the source.
    if (N.Node->NodeClass == nodeCONST)
      return &N.Node->Value;
    if (N.Node->NodeClass != nodeFIELD || (!Rec && !View))
      return nullptr;
    TMemoryRecordEh* R = SourceRecord();
    // An out-of-range position returns nullptr so that Relation falls back to Eval, where
    // GetDataValue raises.
    if (!R || N.FieldPos < 0 || N.FieldPos >= static_cast<int>(R->Data().size()))
      return nullptr;
    return &R->Value(N.FieldPos);
  }

  Variant Unary(const TNode& N) {
    // NOT goes through Truth, so NOT Null stays Null instead of becoming a boolean.
    if (N.Node->Operator == coNOT)
      return TruthToVariant(Truth(N));
    const Variant A = Eval(N.Args.at(0));
    switch (N.Node->Operator) {
      case coISBLANK:
        // A text counts as blank when empty, any other value when clear: "" and Null are blank, 0
        // is not.
        return Bool(IsText(A) ? A.ToString().isEmpty() : A.IsClear());
      case coNOTBLANK:
        return Bool(!(IsText(A) ? A.ToString().isEmpty() : A.IsClear()));
      case coMINUS:
        return -A;
      case coUPPER:
        // Null stays Null; any other value is converted to text first.
        return A.IsClear() ? Null() : Variant(AnsiUpperCase(A.ToString()));
      case coLOWER:
        return A.IsClear() ? Null() : Variant(AnsiLowerCase(A.ToString()));
      default:
        NotSupported(N.Node);
    }
  }

  static bool IsRelational(TCANOperator Op) {
    return Op == coEQ || Op == coNE || Op == coGT || Op == coLT || Op == coGE || Op == coLE;
  }

  // Turns a -1/0/1 style order into a truth; an operator it does not know gives false.
  static TTruthEh FromOrder(TCANOperator Op, int C) {
    switch (Op) {
      case coEQ: return C == 0 ? trTrue : trFalse;
      case coNE: return C != 0 ? trTrue : trFalse;
      case coGT: return C > 0 ? trTrue : trFalse;
      case coLT: return C < 0 ? trTrue : trFalse;
      case coGE: return C >= 0 ? trTrue : trFalse;
      case coLE: return C <= 0 ? trTrue : trFalse;
      default: return trFalse;
    }
  }

  // A relational operator over two values by the general rules.
  TTruthEh RelationOf(TCANOperator Op, const Variant& A, const Variant& B) {
    // Equality with a text on either side compares both as strings over their whole length,
    // case-sensitively, whatever the filter's case option; the wide comparison is used when either
    // side is varOleStr.
    if (Op == coEQ) {
      if (IsText(A) || IsText(B)) {
        const String SA = VarToStr(A);
        const String SB = VarToStr(B);
        const bool Wide = A.VarType() == varOleStr || B.VarType() == varOleStr;
        return (Wide ? WideStringCompare(SA, SB, 0, false) : AnsiStringCompare(SA, SB, 0, false)) == 0 ? trTrue : trFalse;
      }
      // For non-text pairs with a clear side, only Null = Null is true; Null = 5 is false, not
      // Null.
      if (A.IsClear() || B.IsClear())
        return A.IsNull() && B.IsNull() ? trTrue : trFalse;
      return VarCompareValue(A, B) == vrEqual ? trTrue : trFalse;
    }
    // Texts by the locale, else the variant comparison.
    int C = 0;
    // Ordering texts follows the locale and the filter's case option.
    if (IsText(A) || IsText(B)) {
      const String SA = VarToStr(A);
      const String SB = VarToStr(B);
      C = CaseInsensitiveFilter() ? AnsiCompareText(SA, SB) : AnsiCompareStr(SA, SB);
    } else {
      const TVariantRelationship R = VarCompareValue(A, B);
      // Values the variant comparison cannot order make only <> true.
      if (R == vrNotEqual)
        return Op == coNE ? trTrue : trFalse;
      C = R == vrLessThan ? -1 : (R == vrGreaterThan ? 1 : 0);
    }
    return FromOrder(Op, C);
  }

  // A relational operator over two stored values (record values, constants): numbers and
  // case-sensitive orderings of texts directly, the rest by the general rules. Computed operands
  // always take the general rules, so that the two routes can be checked against each other.
  TTruthEh RelationOfStored(TCANOperator Op, const Variant& A, const Variant& B) {
    // Texts are compared directly only for ordering under a case-sensitive filter; text equality
    // always takes RelationOf's string rule. For example, integers 5 and 7 under coLT give C = -1
    // and trTrue.
    int C = 0;
    if (CompareFilterValuesEh(A, B, Op != coEQ && !CaseInsensitiveFilter(), C))
      return FromOrder(Op, C);
    return RelationOf(Op, A, B);
  }

  TTruthEh Relation(const TNode& N) {
    const TCANOperator Op = N.Node->Operator;
    // The second operand is looked up only when the first was found; if either is missing, both
    // are evaluated into copies.
    const Variant* SA = StoredValue(N.Args.at(0));
    const Variant* SB = SA ? StoredValue(N.Args.at(1)) : nullptr;
    if (SA && SB)
      return RelationOfStored(Op, *SA, *SB);
    const Variant A = Eval(N.Args.at(0));
    const Variant B = Eval(N.Args.at(1));
    return RelationOf(Op, A, B);
  }

  TLogicalEh Logical(const TNode& N) {
    TLogicalEh L;
    // Relational, AND, OR and NOT nodes yield a truth directly; any other node is evaluated to a
    // value.
    if (IsTruthNode(N))
      L.Truth = Truth(N);
    else
      L.Value = Eval(N);
    return L;
  }

  static bool IsTruthNode(const TNode& N) {
    // Only NOT among unary nodes; compare-class nodes are never truth nodes and are evaluated
    // through Compare.
    if (N.Node->NodeClass == nodeUNARY)
      return N.Node->Operator == coNOT;
    if (N.Node->NodeClass != nodeBINARY)
      return false;
    const TCANOperator Op = N.Node->Operator;
    return Op == coAND || Op == coOR || IsRelational(Op);
  }

  // Three-valued AND / OR / NOT (Null unknown) and the relational operators, without building a
  // value for each step.
  TTruthEh Truth(const TNode& N) {
    const TCANOperator Op = N.Node->Operator;
    // Reached only for NOT, the one unary truth node.
    if (N.Node->NodeClass == nodeUNARY) {  // NOT
      const TLogicalEh A = Logical(N.Args.at(0));
      if (A.IsClear())
        return trNull;
      return A.ToBoolean() ? trFalse : trTrue;
    }
    if (IsRelational(Op))
      return Relation(N);
    // Both operands are always evaluated, so an error in the right operand raises even when the
    // left one already decides the result.
    const TLogicalEh A = Logical(N.Args.at(0));
    const TLogicalEh B = Logical(N.Args.at(1));
    if (Op == coAND) {
      // A known false wins over Null: Null AND false is false, Null AND true is Null.
      if ((!A.IsClear() && !A.ToBoolean()) || (!B.IsClear() && !B.ToBoolean()))
        return trFalse;
      return A.IsClear() || B.IsClear() ? trNull : trTrue;
    }
    // A known true wins over Null: Null OR true is true, Null OR false is Null.
    if ((!A.IsClear() && A.ToBoolean()) || (!B.IsClear() && B.ToBoolean()))
      return trTrue;
    return A.IsClear() || B.IsClear() ? trNull : trFalse;
  }

  Variant Binary(const TNode& N) {
    const TCANOperator Op = N.Node->Operator;
    // IN evaluates the left operand once and the right as a list node's items, or as one value
    // when it is not a list. A clear operand never matches, so Null IN (Null) is false.
    if (Op == coIN) {
      const Variant A = Eval(N.Args.at(0));
      const TNode& List = N.Args.at(1);
      const bool IsList = List.Node->NodeClass == nodeLIST;
      // GArgs holds the evaluated items and is emptied before and after.
      GArgs.clear();
      bool Found = false;
      const int Count = IsList ? static_cast<int>(List.Args.size()) : 1;
      for (int I = 0; I < Count; I++)
        GArgs.push_back(Eval(IsList ? List.Args.at(I) : List));
      for (const Variant& V : GArgs)
        if (!A.IsClear() && !V.IsClear() && VarEquals(A, V))
          Found = true;
      GArgs.clear();
      return Bool(Found);
    }
    if (IsTruthNode(N))
      return TruthToVariant(Truth(N));
    const Variant A = Eval(N.Args.at(0));
    const Variant B = Eval(N.Args.at(1));
    switch (Op) {
      case coADD:
        // Two clear operands give Null; a text on either side concatenates both as strings, so 'A'
        // + 1 gives "A1".
        if (A.IsClear() && B.IsClear())
          return Null();
        if (IsText(A) || IsText(B))
          return Variant(VarToStr(A) + VarToStr(B));
        // Any other pair uses the variant arithmetic, as do the other three arithmetic operators.
        return A + B;
      case coSUB: return A - B;
      case coMUL: return A * B;
      case coDIV: return A / B;
      // The binary LIKE follows the filter's case option; the compare-node LIKE follows the node's
      // own flag.
      case coLIKE: return Bool(ExprLikeEh(VarToStr(A), VarToStr(B), CaseInsensitiveFilter()));
      default:
        NotSupported(N.Node);
    }
  }

  Variant Compare(const TNode& N) {
    // Compare nodes always compare both sides as strings, using the node's own partial length and
    // case flag.
    const String SA = VarToStr(Eval(N.Args.at(0)));
    const String SB = VarToStr(Eval(N.Args.at(1)));
    switch (N.Node->Operator) {
      case coEQ:
        return Bool(WideStringCompare(SA, SB, N.Node->PartialLength, N.Node->CaseInsensitive) == 0);
      case coNE: {
        // A partial length of 1 or more compares only that many leading characters: with 3, "ABCx"
        // <> "ABCy" is false.
        const int L = N.Node->PartialLength;
        const String A = L >= 1 ? SA.left(L) : SA;
        const String B = L >= 1 ? SB.left(L) : SB;
        return Bool((N.Node->CaseInsensitive ? AnsiCompareText(A, B) : AnsiCompareStr(A, B)) != 0);
      }
      case coLIKE:
        return Bool(ExprLikeEh(SA, SB, N.Node->CaseInsensitive));
      default:
        NotSupported(N.Node);
    }
  }

  static bool IsAggregateName(const String& Name) {
    return Name == QLatin1String("SUM") || Name == QLatin1String("MIN") || Name == QLatin1String("MAX") ||
           Name == QLatin1String("AVG") || Name == QLatin1String("COUNT");
  }

  // Aggregates need a view; in a filter or a plain evaluation they throw as unsupported.
  Variant Aggregate(const String& Name, const TNode& N) {
    const TExprNode* Node = N.Node;
    if (!View)
      throw Exception(QStringLiteral("Unsupported function: %1").arg(Node->FunctionName));
    const int Rows = View->AccountableItemsCount();
    // COUNT() with no argument counts every accountable row; any other aggregate without an
    // argument throws.
    if (N.Args.empty()) {
      if (Name != QLatin1String("COUNT"))
        throw Exception(QStringLiteral("Incorrect number of arguments in function <%1>").arg(Node->FunctionName));
      return Variant(Rows);
    }
    if (N.Args.size() != 1)
      throw Exception(QStringLiteral("Incorrect number of arguments in function <%1>").arg(Node->FunctionName));
    // With no rows, every one-argument aggregate gives Null, COUNT(x) included.
    if (Rows == 0)
      return Null();
    const TNode& Arg = N.Args.front();
    const bool Summing = Name == QLatin1String("SUM") || Name == QLatin1String("AVG");
    // Numbers and booleans add up; clear and text values are left out of SUM and AVG.
    auto Summable = [](const Variant& V) { return !V.IsClear() && (V.IsNumeric() || V.VarType() == varBoolean); };
    // Texts order by the locale, case-sensitively; other values by the variant comparison.
    auto Less = [](const Variant& A, const Variant& B) {
      if (IsText(A) || IsText(B))
        return AnsiCompareStr(VarToStr(A), VarToStr(B)) < 0;
      return VarCompareValue(A, B) == vrLessThan;
    };
    // Row 0 seeds the accumulator and the later rows fold in; GCurAggRow tells field nodes which
    // row to read.
    GCurAggRow = 0;
    Variant V = Eval(Arg);
    Variant Acc;
    // SUM and AVG start from the first value, or 0 when it cannot be summed; COUNT starts at 0 or
    // 1; MIN and MAX start from the first value even when it is clear.
    if (Summing)
      Acc = Summable(V) ? V : Variant(0);
    else if (Name == QLatin1String("COUNT"))
      Acc = Variant(V.IsClear() ? 0 : 1);
    else
      Acc = V;
    for (int Row = 1; Row < Rows; Row++) {
      GCurAggRow = Row;
      V = Eval(Arg);
      if (Summing) {
        if (Summable(V))
          Acc = Acc + V;
      } else if (Name == QLatin1String("COUNT")) {
        if (!V.IsClear())
          Acc = Acc + Variant(1);
      } else if (V.IsClear()) {
        continue;
      } else if (Acc.IsClear()) {
        Acc = V;
      } else if (Name == QLatin1String("MIN") ? Less(V, Acc) : Less(Acc, V)) {
        Acc = V;
      }
    }
    GCurAggRow = 0;
    // AVG divides by every row, not only the summed ones: 2, Null and 4 over 3 rows give 6 / 3 =
    // 2.
    if (Name == QLatin1String("AVG"))
      return Acc / Variant(Rows);
    return Acc;
  }

  static void CheckArgs(const TExprNode* Node, int Count, int Min, int Max) {
    if (Count < Min || Count > Max)
      throw Exception(QStringLiteral("Incorrect number of arguments in function <%1>").arg(Node->FunctionName));
  }

  Variant Function(const TNode& FN) {
    const TExprNode* Node = FN.Node;
    const String Name = Node->FunctionName.toUpper();
    // An aggregate is recognised by name or by an operator from coSUM to coAVG; when the name is
    // empty, it comes from the operator.
    if (IsAggregateName(Name) || (Node->Operator >= coSUM && Node->Operator <= coAVG)) {
      const Variant R = Aggregate(Name.isEmpty() ? AggregateNameOf(Node->Operator) : Name, FN);
      GArgs.clear();
      return R;
    }
    // Arguments are evaluated in order into GArgs, then copied and cleared before the function
    // body runs.
    for (const TNode& Arg : FN.Args) {
      Variant V = Eval(Arg);
      GArgs.push_back(V);
    }
    const std::vector<Variant> Args = GArgs;
    const int N = static_cast<int>(Args.size());
    GArgs.clear();
    if (Name == QLatin1String("SUBSTRING")) {
      CheckArgs(Node, N, 2, 3);
      if (Args[0].IsClear())
        return Null();
      const String S = Args[0].ToString();
      const int From = Args[1].ToInteger();
      // Positions are 1-based: SUBSTRING('abcdef', 2, 3) takes mid(1, 3), which is "bcd"; the
      // two-argument form runs to the end.
      return N == 2 ? Variant(S.mid(From - 1)) : Variant(S.mid(From - 1, Args[2].ToInteger()));
    }
    if (Name == QLatin1String("UPPER") || Name == QLatin1String("LOWER")) {
      CheckArgs(Node, N, 1, 1);
      if (Args[0].IsClear())
        return Null();
      return Name == QLatin1String("UPPER") ? Variant(AnsiUpperCase(Args[0].ToString()))
                                            : Variant(AnsiLowerCase(Args[0].ToString()));
    }
    if (Name == QLatin1String("TRIM") || Name == QLatin1String("TRIMLEFT") || Name == QLatin1String("TRIMRIGHT")) {
      CheckArgs(Node, N, 1, 2);
      if (Args[0].IsClear())
        return Null();
      const String S = Args[0].ToString();
      if (S.isEmpty())
        return Variant(S);
      // The trim character defaults to a space; a second argument that is not exactly one
      // character leaves the text unchanged.
      String TrimText = N == 2 ? VarToStr(Args[1]) : QStringLiteral(" ");
      if (TrimText.size() != 1)
        return Variant(S);
      // TRIM trims both sides, TRIMLEFT only the left and TRIMRIGHT only the right.
      const bool L = Name != QLatin1String("TRIMRIGHT");
      const bool R = Name != QLatin1String("TRIMLEFT");
      return Variant(TrimChars(S, TrimText[0], L, R));
    }
    if (Name == QLatin1String("YEAR") || Name == QLatin1String("MONTH") || Name == QLatin1String("DAY") ||
        Name == QLatin1String("HOUR") || Name == QLatin1String("MINUTE") || Name == QLatin1String("SECOND")) {
      CheckArgs(Node, N, 1, 1);
      if (Args[0].IsClear())
        return Null();
      // The date parts come from the variant's date-time conversion; a value that cannot convert
      // raises there.
      const TDateTime D = Args[0].ToDateTime();
      if (Name == QLatin1String("YEAR")) return Variant(YearOf(D));
      if (Name == QLatin1String("MONTH")) return Variant(MonthOf(D));
      if (Name == QLatin1String("DAY")) return Variant(DayOf(D));
      if (Name == QLatin1String("HOUR")) return Variant(HourOf(D));
      if (Name == QLatin1String("MINUTE")) return Variant(MinuteOf(D));
      return Variant(SecondOf(D));
    }
    if (Name == QLatin1String("GETDATE")) {
      CheckArgs(Node, N, 0, 0);
      // GETDATE takes no arguments and gives the current date and time on each evaluation.
      return Variant(Now());
    }
    if (Name == QLatin1String("DATE") || Name == QLatin1String("TIME")) {
      CheckArgs(Node, N, 1, 1);
      if (Args[0].IsClear())
        return Null();
      const TDateTime D = Args[0].ToDateTime();
      // DATE keeps the date part of the value, TIME the time part.
      return Variant(Name == QLatin1String("DATE") ? DateOf(D) : TimeOf(D));
    }
    throw Exception(QStringLiteral("Unsupported function: %1").arg(Node->FunctionName));
  }

  // Maps an aggregate operator to its name; any operator not listed yields "AVG".
  static String AggregateNameOf(TCANOperator Op) {
    switch (Op) {
      case coSUM: return QStringLiteral("SUM");
      case coCOUNT: return QStringLiteral("COUNT");
      case coMIN: return QStringLiteral("MIN");
      case coMAX: return QStringLiteral("MAX");
      default: return QStringLiteral("AVG");
    }
  }

  // Runs one evaluation with the program-wide state reset before and after, also on failure.
  template <class F>
  auto Guarded(F&& Evaluate) {
    // Starts each run from empty state and clears it again on success; on an exception both
    // globals are reset before rethrowing, so a failed aggregate leaves no row index behind.
    GArgs.clear();
    GCurAggRow = 0;
    try {
      auto R = Evaluate();
      GArgs.clear();
      return R;
    } catch (...) {
      GArgs.clear();
      GCurAggRow = 0;
      throw;
    }
  }

  Variant Run(const TNode& Root) {
    return Guarded([&] { return Eval(Root); });
  }

  // A filter's verdict: true only for a true result (Null and False reject the record).
  bool Accepts(const TNode& Root) {
    // For a truth root, only trTrue accepts; any other root is evaluated and passed through
    // ToBool.
    return Guarded([&] { return IsTruthNode(Root) ? Truth(Root) == trTrue : ToBool(Eval(Root)); });
  }
};

// The parser holds no tree until ParseExpression succeeds, so the calls below answer false until
// then.
TDataSetExprParserEh::TDataSetExprParserEh(TDataSet* DataSet, TDataSetExprParserTypeEh ParserType)
    : FDataSet(DataSet), FParserType(ParserType) {}

TDataSetExprParserEh::~TDataSetExprParserEh() = default;

// Copies the tree, resolving every field node to its position in the table's structure.
static TResolvedExprNodeEh ResolveFields(const TExprNode* Node, TMTDataStructEh* Struct) {
  // Builds a copy that points into the parsed tree, so the copy is valid only while that tree
  // lives.
  TResolvedExprNodeEh R;
  R.Node = Node;
  if (Node->NodeClass == nodeFIELD) {
    const int Pos = Struct ? Struct->FieldIndex(Node->FieldName) : -1;
    // Takes the structure's position for the name when it is found, else the 1-based FieldNo made
    // 0-based; without a structure it always uses FieldNo - 1.
    R.FieldPos = Pos >= 0 ? Pos : Node->FieldNo - 1;
  }
  R.Args.reserve(Node->Args.size());
  for (const auto& Arg : Node->Args)
    R.Args.push_back(ResolveFields(Arg.get(), Struct));
  return R;
}

// Gives the memory table's structure for a dataset, used to resolve field positions.
TMTDataStructEh* MemTableStructOfEh(TDataSet* DataSet);

void TDataSetExprParserEh::ParseExpression(const String& Expression) {
  // Extended syntax is always on; aggregate parsing adds the aggregate functions.
  TParserOptions Options{poExtSyntax};
  if (FParserType == dsptAggregateEh)
    Options.Include(poAggregate);
  // Without a dataset the default filter options apply.
  const TFilterOptions FilterOptions = FDataSet ? FDataSet->GetFilterOptions() : TFilterOptions();
  TExprParser Parser(FDataSet, Expression, FilterOptions, Options);  // errors leave the old tree
  // Takes ownership of the parsed root into shared ownership.
  std::shared_ptr<TExprNode> Root(Parser.TakeRoot().release());
  TResolvedExprNodeEh Resolved;
  if (Root)
    Resolved = ResolveFields(Root.get(), MemTableStructOfEh(FDataSet));
  // The resolved copy holds pointers into Root, so the two are replaced together, and FRoot keeps
  // those nodes alive.
  FRoot = std::move(Root);
  FResolved = std::move(Resolved);
  // Saved here, since CaseInsensitiveFilter reads these options and not the dataset's current
  // ones.
  FFilterOptions = FilterOptions;
}

bool TDataSetExprParserEh::IsCurRecordInFilter(TMemoryRecordEh* Rec) {
  // Without a parsed expression, every record is rejected.
  if (!FRoot)
    return false;
  TExprEvaluatorEh E{this, Rec, nullptr};
  return E.Accepts(FResolved);
}

Variant TDataSetExprParserEh::CalcAggregateValue(TRecordsViewEh* View) {
  // Without a parsed expression, the result is false rather than Null.
  if (!FRoot)
    return Variant(false);
  TExprEvaluatorEh E{this, nullptr, View};
  return E.Run(FResolved);
}

// Uses neither record nor view, so fields are read by name from the dataset's current field
// values.
Variant TDataSetExprParserEh::Evaluate() {
  if (!FRoot)
    return Variant(false);
  TExprEvaluatorEh E{this, nullptr, nullptr};
  return E.Run(FResolved);
}
