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

bool ExprLikeEh(const String& AValue, const String& APattern, bool CaseInsensitive) {
  if (AValue == APattern)
    return true;
  String Pattern = APattern;
  while (Pattern.contains(QLatin1String("%%")))
    Pattern.replace(QLatin1String("%%"), QLatin1String("%"));
  Pattern.replace(QLatin1String("_%"), QLatin1String("%"));
  Pattern.replace(QLatin1String("%_"), QLatin1String("%"));
  if (Pattern == QLatin1String("%"))
    return true;
  if (AValue.isEmpty() || Pattern.isEmpty())
    return false;
  String Value = AValue;
  if (CaseInsensitive) {
    Value = AnsiUpperCase(Value);
    Pattern = AnsiUpperCase(Pattern);
  }
  int PI = 0;
  int VI = 0;
  while (PI < Pattern.size() && VI < Value.size()) {
    const QChar PC = Pattern[PI];
    if (PC != QLatin1Char('%')) {
      if (PC != QLatin1Char('_') && PC != Value[VI])
        return false;
      PI++;
      VI++;
      continue;
    }
    const int Next = Pattern.indexOf(QLatin1Char('%'), PI + 1);
    if (Next < 0) {
      const String Segment = Pattern.mid(PI + 1);
      if (Segment.isEmpty())
        return true;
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
  if (VI < Value.size())
    return false;
  // What is left of the pattern may only be "%" signs (each matching the empty rest).
  for (int I = PI; I < Pattern.size(); I++)
    if (Pattern[I] != QLatin1Char('%'))
      return false;
  return true;
}

struct TExprEvaluatorEh {
  TDataSetExprParserEh* Owner;
  TMemoryRecordEh* Rec = nullptr;
  TRecordsViewEh* View = nullptr;

  bool CaseInsensitiveFilter() const { return Owner->FFilterOptions.Contains(foCaseInsensitive); }

  Variant Eval(const TExprNode* Node) {
    switch (Node->NodeClass) {
      case nodeFIELD: return FieldValue(Node);
      case nodeCONST: return Node->Value;
      case nodeUNARY: return Unary(Node);
      case nodeBINARY: return Binary(Node);
      case nodeCOMPARE: return Compare(Node);
      case nodeFUNC: return Function(Node);
      default:
        throw Exception(QStringLiteral("Operator <%1:%2> not supported.").arg(int(Node->NodeClass)).arg(int(Node->Operator)));
    }
  }

  Variant FieldValue(const TExprNode* Node) {
    auto It = Owner->FFieldPos.find(Node);
    const int Pos = It != Owner->FFieldPos.end() ? It->second : Node->FieldNo - 1;
    if (Rec)
      return Rec->GetDataValue(Pos, dvvValueEh);
    if (View)
      return View->GetAccountableRecord(GCurAggRow)->GetDataValue(Pos, dvvValueEh);
    // (record values are read through GetDataValue so that a bad position raises)
    return Owner->FDataSet->FieldByName(Node->FieldName)->GetAsVariant();
  }

  Variant Unary(const TExprNode* Node) {
    const Variant A = Eval(Node->Arg(0));
    switch (Node->Operator) {
      case coISBLANK:
        return Bool(IsText(A) ? A.ToString().isEmpty() : A.IsClear());
      case coNOTBLANK:
        return Bool(!(IsText(A) ? A.ToString().isEmpty() : A.IsClear()));
      case coNOT:
        return A.IsClear() ? Null() : Bool(!A.ToBoolean());
      case coMINUS:
        return -A;
      case coUPPER:
        return A.IsClear() ? Null() : Variant(AnsiUpperCase(A.ToString()));
      case coLOWER:
        return A.IsClear() ? Null() : Variant(AnsiLowerCase(A.ToString()));
      default:
        throw Exception(QStringLiteral("Operator <%1:%2> not supported.").arg(int(Node->NodeClass)).arg(int(Node->Operator)));
    }
  }

  // Relational operators other than "=": texts by the locale, else the variant comparison.
  Variant Relation(TCANOperator Op, const Variant& A, const Variant& B) {
    int C = 0;
    if (IsText(A) || IsText(B)) {
      const String SA = VarToStr(A);
      const String SB = VarToStr(B);
      C = CaseInsensitiveFilter() ? AnsiCompareText(SA, SB) : AnsiCompareStr(SA, SB);
    } else {
      const TVariantRelationship R = VarCompareValue(A, B);
      if (R == vrNotEqual)
        return Bool(Op == coNE);
      C = R == vrLessThan ? -1 : (R == vrGreaterThan ? 1 : 0);
    }
    switch (Op) {
      case coNE: return Bool(C != 0);
      case coGT: return Bool(C > 0);
      case coLT: return Bool(C < 0);
      case coGE: return Bool(C >= 0);
      case coLE: return Bool(C <= 0);
      default: return Bool(false);
    }
  }

  Variant Binary(const TExprNode* Node) {
    if (Node->Operator == coIN) {
      const Variant A = Eval(Node->Arg(0));
      const TExprNode* List = Node->Arg(1);
      GArgs.clear();
      bool Found = false;
      const int N = List->NodeClass == nodeLIST ? List->ArgCount() : 1;
      for (int I = 0; I < N; I++)
        GArgs.push_back(Eval(List->NodeClass == nodeLIST ? List->Arg(I) : List));
      for (const Variant& V : GArgs)
        if (!A.IsClear() && !V.IsClear() && VarEquals(A, V))
          Found = true;
      GArgs.clear();
      return Bool(Found);
    }
    const Variant A = Eval(Node->Arg(0));
    const Variant B = Eval(Node->Arg(1));
    switch (Node->Operator) {
      case coEQ:
        if (IsText(A) || IsText(B)) {
          const String SA = VarToStr(A);
          const String SB = VarToStr(B);
          const bool Wide = A.VarType() == varOleStr || B.VarType() == varOleStr;
          return Bool((Wide ? WideStringCompare(SA, SB, 0, false) : AnsiStringCompare(SA, SB, 0, false)) == 0);
        }
        if (A.IsClear() || B.IsClear())
          return Bool(A.IsNull() && B.IsNull());
        return Bool(VarCompareValue(A, B) == vrEqual);
      case coNE: case coGT: case coLT: case coGE: case coLE:
        return Relation(Node->Operator, A, B);
      case coAND: return LogicalAnd(A, B);
      case coOR: return LogicalOr(A, B);
      case coADD:
        if (A.IsClear() && B.IsClear())
          return Null();
        if (IsText(A) || IsText(B))
          return Variant(VarToStr(A) + VarToStr(B));
        return A + B;
      case coSUB: return A - B;
      case coMUL: return A * B;
      case coDIV: return A / B;
      case coLIKE: return Bool(ExprLikeEh(VarToStr(A), VarToStr(B), CaseInsensitiveFilter()));
      default:
        throw Exception(QStringLiteral("Operator <%1:%2> not supported.").arg(int(Node->NodeClass)).arg(int(Node->Operator)));
    }
  }

  Variant Compare(const TExprNode* Node) {
    const String SA = VarToStr(Eval(Node->Arg(0)));
    const String SB = VarToStr(Eval(Node->Arg(1)));
    switch (Node->Operator) {
      case coEQ:
        return Bool(WideStringCompare(SA, SB, Node->PartialLength, Node->CaseInsensitive) == 0);
      case coNE: {
        const int L = Node->PartialLength;
        const String A = L >= 1 ? SA.left(L) : SA;
        const String B = L >= 1 ? SB.left(L) : SB;
        return Bool((Node->CaseInsensitive ? AnsiCompareText(A, B) : AnsiCompareStr(A, B)) != 0);
      }
      case coLIKE:
        return Bool(ExprLikeEh(SA, SB, Node->CaseInsensitive));
      default:
        throw Exception(QStringLiteral("Operator <%1:%2> not supported.").arg(int(Node->NodeClass)).arg(int(Node->Operator)));
    }
  }

  static bool IsAggregateName(const String& Name) {
    return Name == QLatin1String("SUM") || Name == QLatin1String("MIN") || Name == QLatin1String("MAX") ||
           Name == QLatin1String("AVG") || Name == QLatin1String("COUNT");
  }

  Variant Aggregate(const String& Name, const TExprNode* Node) {
    if (!View)
      throw Exception(QStringLiteral("Unsupported function: %1").arg(Node->FunctionName));
    const int Rows = View->AccountableItemsCount();
    if (Node->ArgCount() == 0) {
      if (Name != QLatin1String("COUNT"))
        throw Exception(QStringLiteral("Incorrect number of arguments in function <%1>").arg(Node->FunctionName));
      return Variant(Rows);
    }
    if (Node->ArgCount() != 1)
      throw Exception(QStringLiteral("Incorrect number of arguments in function <%1>").arg(Node->FunctionName));
    if (Rows == 0)
      return Null();
    const TExprNode* Arg = Node->Arg(0);
    const bool Summing = Name == QLatin1String("SUM") || Name == QLatin1String("AVG");
    auto Summable = [](const Variant& V) { return !V.IsClear() && (V.IsNumeric() || V.VarType() == varBoolean); };
    auto Less = [](const Variant& A, const Variant& B) {
      if (IsText(A) || IsText(B))
        return AnsiCompareStr(VarToStr(A), VarToStr(B)) < 0;
      return VarCompareValue(A, B) == vrLessThan;
    };
    GCurAggRow = 0;
    Variant V = Eval(Arg);
    Variant Acc;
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
    if (Name == QLatin1String("AVG"))
      return Acc / Variant(Rows);
    return Acc;
  }

  static void CheckArgs(const TExprNode* Node, int Count, int Min, int Max) {
    if (Count < Min || Count > Max)
      throw Exception(QStringLiteral("Incorrect number of arguments in function <%1>").arg(Node->FunctionName));
  }

  Variant Function(const TExprNode* Node) {
    const String Name = Node->FunctionName.toUpper();
    if (IsAggregateName(Name) || (Node->Operator >= coSUM && Node->Operator <= coAVG)) {
      const Variant R = Aggregate(Name.isEmpty() ? AggregateNameOf(Node->Operator) : Name, Node);
      GArgs.clear();
      return R;
    }
    for (int I = 0; I < Node->ArgCount(); I++) {
      Variant V = Eval(Node->Arg(I));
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
      String TrimText = N == 2 ? VarToStr(Args[1]) : QStringLiteral(" ");
      if (TrimText.size() != 1)
        return Variant(S);
      const bool L = Name != QLatin1String("TRIMRIGHT");
      const bool R = Name != QLatin1String("TRIMLEFT");
      return Variant(TrimChars(S, TrimText[0], L, R));
    }
    if (Name == QLatin1String("YEAR") || Name == QLatin1String("MONTH") || Name == QLatin1String("DAY") ||
        Name == QLatin1String("HOUR") || Name == QLatin1String("MINUTE") || Name == QLatin1String("SECOND")) {
      CheckArgs(Node, N, 1, 1);
      if (Args[0].IsClear())
        return Null();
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
      return Variant(Now());
    }
    if (Name == QLatin1String("DATE") || Name == QLatin1String("TIME")) {
      CheckArgs(Node, N, 1, 1);
      if (Args[0].IsClear())
        return Null();
      const TDateTime D = Args[0].ToDateTime();
      return Variant(Name == QLatin1String("DATE") ? DateOf(D) : TimeOf(D));
    }
    throw Exception(QStringLiteral("Unsupported function: %1").arg(Node->FunctionName));
  }

  static String AggregateNameOf(TCANOperator Op) {
    switch (Op) {
      case coSUM: return QStringLiteral("SUM");
      case coCOUNT: return QStringLiteral("COUNT");
      case coMIN: return QStringLiteral("MIN");
      case coMAX: return QStringLiteral("MAX");
      default: return QStringLiteral("AVG");
    }
  }

  Variant Run(const TExprNode* Root) {
    GArgs.clear();
    GCurAggRow = 0;
    try {
      Variant R = Eval(Root);
      GArgs.clear();
      return R;
    } catch (...) {
      GArgs.clear();
      GCurAggRow = 0;
      throw;
    }
  }
};

TDataSetExprParserEh::TDataSetExprParserEh(TDataSet* DataSet, TDataSetExprParserTypeEh ParserType)
    : FDataSet(DataSet), FParserType(ParserType) {}

TDataSetExprParserEh::~TDataSetExprParserEh() = default;

// Resolves every field node to its position in the table's structure.
static void CollectFieldPositions(const TExprNode* Node, TMTDataStructEh* Struct,
                                  std::unordered_map<const TExprNode*, int>& Out) {
  if (!Node)
    return;
  if (Node->NodeClass == nodeFIELD) {
    const int Pos = Struct ? Struct->FieldIndex(Node->FieldName) : -1;
    Out[Node] = Pos >= 0 ? Pos : Node->FieldNo - 1;
  }
  for (const auto& Arg : Node->Args)
    CollectFieldPositions(Arg.get(), Struct, Out);
}

TMTDataStructEh* MemTableStructOfEh(TDataSet* DataSet);

void TDataSetExprParserEh::ParseExpression(const String& Expression) {
  TParserOptions Options{poExtSyntax};
  if (FParserType == dsptAggregateEh)
    Options.Include(poAggregate);
  const TFilterOptions FilterOptions = FDataSet ? FDataSet->GetFilterOptions() : TFilterOptions();
  TExprParser Parser(FDataSet, Expression, FilterOptions, Options);  // errors leave the old tree
  std::shared_ptr<TExprNode> Root(Parser.TakeRoot().release());
  std::unordered_map<const TExprNode*, int> Positions;
  CollectFieldPositions(Root.get(), MemTableStructOfEh(FDataSet), Positions);
  FRoot = std::move(Root);
  FFieldPos = std::move(Positions);
  FFilterOptions = FilterOptions;
}

bool TDataSetExprParserEh::IsCurRecordInFilter(TMemoryRecordEh* Rec) {
  if (!FRoot)
    return false;
  TExprEvaluatorEh E{this, Rec, nullptr};
  return ToBool(E.Run(FRoot.get()));
}

Variant TDataSetExprParserEh::CalcAggregateValue(TRecordsViewEh* View) {
  if (!FRoot)
    return Variant(false);
  TExprEvaluatorEh E{this, nullptr, View};
  return E.Run(FRoot.get());
}

Variant TDataSetExprParserEh::Evaluate() {
  if (!FRoot)
    return Variant(false);
  TExprEvaluatorEh E{this, nullptr, nullptr};
  return E.Run(FRoot.get());
}
