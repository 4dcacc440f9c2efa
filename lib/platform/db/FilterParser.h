// The parser of filter and aggregate expressions ("Name LIKE 'a%' AND [Дата] >= '01.01.2024'",
// "SUM(Qty * Price)"). It turns the text into a tree of TExprNode that an evaluator walks; the
// in-memory dataset evaluates it against its records.
//
// Grammar (keywords and function names are case-insensitive):
//   expr     := or ;  or := and { OR and } ;  and := not { AND not } ;  not := NOT not | cmp
//   cmp      := sum [ (= | <> | < | > | <= | >=) sum | IS [NOT] NULL | [NOT] LIKE sum
//                    | [NOT] IN ( expr {, expr} ) ]
//   sum      := term { (+ | -) term } ;  term := unary { (* | /) unary } ;  unary := - unary | atom
//   atom     := name | [bracketed name] | "quoted name" | 'text' | number | TRUE | FALSE | NULL
//               | ( expr ) | function ( [args] ) | COUNT(*)
//   A string written with doubled quotes inside ('O''Brien') holds one quote.
//
// The tree:
//   nodeFIELD    FieldName, FieldNo (the dataset field's number, 0 when unknown), DataType
//   nodeCONST    Value (Variant), DataType (ftString, ftInteger, ftLargeint, ftFloat, ftBoolean,
//                ftDate, ftTime, ftDateTime: the literal's type, a text compared with a date
//                field is read as a date of the field's type)
//   nodeUNARY    Operator coNOT, coMINUS, coISBLANK (IS NULL), coNOTBLANK (IS NOT NULL);
//                Args[0] the operand
//   nodeBINARY   coEQ coNE coGT coLT coGE coLE coAND coOR coADD coSUB coMUL coDIV coLIKE coIN;
//                Args[0] left, Args[1] right (for coIN a nodeLIST of the values)
//   nodeCOMPARE  coEQ, coNE or coLIKE between a field and a text when the comparison is
//                case-insensitive (foCaseInsensitive) or partial (a text ending in '*', unless
//                foNoPartialCompare): CaseInsensitive, PartialLength (characters before the '*',
//                which is removed from the text; 0 = whole); Args as for nodeBINARY
//   nodeLIST     Args the elements of an IN list
//   nodeFUNC     FunctionName as written; Operator coFUNC2, or for the aggregates SUM COUNT MIN
//                MAX AVG the operator coSUM .. coAVG; Args the arguments (COUNT(*) has none)
//   "NOT x LIKE y" and "x NOT IN (...)" give coNOT over the LIKE / IN node.
// Function names accepted: UPPER LOWER SUBSTRING TRIM TRIMLEFT TRIMRIGHT YEAR MONTH DAY HOUR
// MINUTE SECOND GETDATE DATE TIME, and with poAggregate SUM COUNT MIN MAX AVG.
#pragma once

#include "db/DBTypes.h"
#include "system/Variant.h"

#include <QStringList>

#include <memory>
#include <vector>

enum TExprNodeClass {
  nodeNULL, nodeUNARY, nodeBINARY, nodeCOMPARE, nodeFIELD, nodeCONST,
  nodeTUPLE, nodeCONTINUE, nodeUDF, nodeLIST, nodeFUNC, nodeLISTELEM
};

enum TCANOperator {
  coNOTDEFINED, coISBLANK, coNOTBLANK, coEQ, coNE, coGT, coLT, coGE, coLE,      // 0..8
  coNOT, coAND, coOR, coTUPLE2, coFIELD2, coCONST2, coMINUS, coADD, coSUB,      // 9..17
  coMUL, coDIV, coMOD, coREM, coSUM, coCOUNT, coMIN, coMAX, coAVG, coCONT,      // 18..27
  coUDF2, coCONTINUE2, coLIKE, coIN, coLIST2, coUPPER, coLOWER, coFUNC2,        // 28..35
  coLISTELEM2, coASSIGN                                                          // 36..37
};

enum TParserOption { poExtSyntax, poAggregate, poDefaultExpr, poUseOrigNames, poFieldNameGiven, poFieldDepend };
using TParserOptions = TSet<TParserOption>;

struct TExprNode {
  TExprNodeClass NodeClass = nodeNULL;
  TCANOperator Operator = coNOTDEFINED;
  TFieldType DataType = ftUnknown;
  String FieldName;      // nodeFIELD
  int FieldNo = 0;       // nodeFIELD
  Variant Value;         // nodeCONST
  String FunctionName;   // nodeFUNC
  bool CaseInsensitive = false;  // nodeCOMPARE
  int PartialLength = 0;         // nodeCOMPARE
  std::vector<std::unique_ptr<TExprNode>> Args;
  /// Height of the subtree (1 for a leaf); the parser refuses trees higher than MaxExprDepth.
  int Depth = 1;

  TExprNode* Arg(int index) const { return Args.at(size_t(index)).get(); }
  int ArgCount() const { return int(Args.size()); }
  /// True when the node or one below it is an aggregate function.
  bool HasAggregate() const;
  /// A readable form of the tree for diagnostics and tests, e.g. "AND(EQ(F:A,C:1),ISBLANK(F:B))".
  String Dump() const;
};

/// The highest tree the parser builds ("Incorrectly formed filter expression" beyond), so that
/// evaluating, printing and freeing a tree cannot exhaust the stack. Chains of AND / OR count
/// one level per operator; brackets nest at most about 200 deep.
inline constexpr int kMaxExprDepth = 4096;

class TExprParser {
public:
  /// Parses Text. DataSet (may be null) resolves field names: an unknown name raises "Field '%s'
  /// not found". Errors are EDatabaseError with the class library's texts.
  TExprParser(TDataSet* dataSet, const String& text, TFilterOptions options = {},
              TParserOptions parserOptions = {poExtSyntax}, const String& fieldName = String());
  ~TExprParser();
  TExprParser(const TExprParser&) = delete;
  TExprParser& operator=(const TExprParser&) = delete;

  /// The root of the tree; nullptr for an empty text.
  const TExprNode* Root() const { return FRoot.get(); }
  /// Hands the tree to the caller.
  std::unique_ptr<TExprNode> TakeRoot() { return std::move(FRoot); }
  /// The names of the fields the expression reads, in order of first use.
  const QStringList& FieldNames() const { return FFieldNames; }
  TFilterOptions Options() const { return FOptions; }
  TParserOptions ParserOptions() const { return FParserOptions; }

private:
  struct Impl;
  std::unique_ptr<TExprNode> FRoot;
  QStringList FFieldNames;
  TFilterOptions FOptions;
  TParserOptions FParserOptions;
};
