// The filter and aggregate expression parser: the tree it builds for each construct (as a
// table of texts and their trees), the options that make compare nodes, and its errors.
#include "db/FilterParser.h"

#include "VectorDataSet.h"
#include "db/DBErrors.h"
#include "system/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Parse runs the whole parser in the TExprParser constructor, so a malformed text throws from
// here. It returns the root's Dump, or "<empty>" when the parser built no root, as for text of
// only spaces. The default options are poExtSyntax alone, so aggregate functions are refused
// unless poAggregate is passed. With the default null dataset, no name is checked against columns,
// and any name dumps as F:<name>.
String Parse(const char* text, TFilterOptions options = {}, TParserOptions parser = {poExtSyntax},
             TDataSet* dataSet = nullptr) {
  TExprParser p(dataSet, QString::fromUtf8(text), options, parser);
  return p.Root() ? p.Root()->Dump() : QStringLiteral("<empty>");
}

}  // namespace

TEST(FilterParser, BuildsTheTreeOfEachConstruct) {
  struct TCase {
    const char* Text;
    TFilterOptions Options;
    TParserOptions Parser;
    // This is the expected Dump text, where F: marks a field and C: a constant. Constants are
    // printed as the dump formats them, so 2.5 appears as "C:2,5" and true as "C:True".
    const char* Tree;
  };
  const TParserOptions ext{poExtSyntax};
  // Without poAggregate, SUM in a filter is an error (see the error table).
  const TParserOptions agg{poExtSyntax, poAggregate};
  // The rows show that AND binds tighter than OR, that "= NULL" and "<> NULL" become ISBLANK and
  // NOTBLANK just as IS [NOT] NULL does, and that NOT LIKE and NOT IN wrap the positive node in
  // NOT. A doubled quote reads as one quote. Bracketed and double-quoted names lose their quotes
  // and keep their spaces. A trailing '*' compared with = or <> becomes a partial-compare node
  // with the star stripped, unless foNoPartialCompare is set. foCaseInsensitive turns EQ and LIKE
  // into their CMP_*_CI nodes.
  const TCase cases[] = {
      {"Name = 'abc'", {}, ext, "EQ(F:Name,C:'abc')"},
      {"[Код поля] >= 10 and Name <> 'x'", {}, ext, "AND(GE(F:Код поля,C:10),NE(F:Name,C:'x'))"},
      {"\"Quoted\" < 2.5", {}, ext, "LT(F:Quoted,C:2,5)"},
      {"NOT (A = 1 OR B = 2)", {}, ext, "NOT(OR(EQ(F:A,C:1),EQ(F:B,C:2)))"},
      {"A = 1 OR B = 2 AND C = 3", {}, ext, "OR(EQ(F:A,C:1),AND(EQ(F:B,C:2),EQ(F:C,C:3)))"},
      {"A IS NULL", {}, ext, "ISBLANK(F:A)"},
      {"A is not null", {}, ext, "NOTBLANK(F:A)"},
      {"A = NULL", {}, ext, "ISBLANK(F:A)"},
      {"A <> NULL", {}, ext, "NOTBLANK(F:A)"},
      {"Name LIKE 'a_c%'", {}, ext, "LIKE(F:Name,C:'a_c%')"},
      {"Name NOT LIKE 'a%'", {}, ext, "NOT(LIKE(F:Name,C:'a%'))"},
      {"ID IN (1, 2, 3)", {}, ext, "IN(F:ID,LIST(C:1,C:2,C:3))"},
      {"ID NOT IN (1)", {}, ext, "NOT(IN(F:ID,LIST(C:1)))"},
      {"A + B * 2 > 10 - C / 4", {}, ext, "GT(ADD(F:A,MUL(F:B,C:2)),SUB(C:10,DIV(F:C,C:4)))"},
      {"-A < -1.5", {}, ext, "LT(MINUS(F:A),C:-1,5)"},
      {"Big = 5000000000", {}, ext, "EQ(F:Big,C:5000000000)"},
      {"Flag = TRUE", {}, ext, "EQ(F:Flag,C:True)"},
      {"UPPER(SUBSTRING(Name, 1, 2)) = 'AB'", {}, ext, "EQ(UPPER(SUBSTRING(F:Name,C:1,C:2)),C:'AB')"},
      {"GETDATE() > D", {}, ext, "GT(GETDATE(),F:D)"},
      {"Name = 'O''Brien'", {}, ext, "EQ(F:Name,C:'O'Brien')"},
      {"Name = 'abc'", {foCaseInsensitive}, ext, "CMP_EQ_CI(F:Name,C:'abc')"},
      {"Name LIKE 'a%'", {foCaseInsensitive}, ext, "CMP_LIKE_CI(F:Name,C:'a%')"},
      {"Name = 'ab*'", {}, ext, "CMP_EQ_P2(F:Name,C:'ab')"},
      {"Name <> 'ab*'", {foCaseInsensitive}, ext, "CMP_NE_CI_P2(F:Name,C:'ab')"},
      {"Name = 'ab*'", {foNoPartialCompare}, ext, "EQ(F:Name,C:'ab*')"},
      {"SUM(Qty * Price)", {}, agg, "SUM(MUL(F:Qty,F:Price))"},
      {"COUNT(*)", {}, agg, "COUNT()"},
      {"AVG(X) + MAX(Y)", {}, agg, "ADD(AVG(F:X),MAX(F:Y))"},
      {"   ", {}, ext, "<empty>"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Parse(c.Text, c.Options, c.Parser), QString::fromUtf8(c.Tree)) << c.Text;
}

TEST(FilterParser, ReportsMalformedExpressionsWithTheFrameworkTexts) {
  struct TCase {
    const char* Text;
    TParserOptions Parser;
    const char* Error;
  };
  const TParserOptions ext{poExtSyntax};
  // NULL after any operator other than = or <>, and IS followed by a non-NULL value, both give the
  // same message. A keyword where an operand is expected gives "Invalid use of keyword".
  const TCase cases[] = {
      {"Name = 'abc", ext, "Unterminated string constant"},
      {"[Name = 1", ext, "Unterminated field name"},
      {"A = ", ext, "Expression expected but nothing found"},
      {"(A = 1", ext, "')' expected but nothing found"},
      {"F(A, B", ext, "')' or ',' expected but nothing found"},
      {"A = 1 B", ext, "Filter expression incorrectly terminated"},
      {"A # 1", ext, "Invalid filter expression character: '#'"},
      {"A IN ()", ext, "IN predicate list may not be empty"},
      {"A > NULL", ext, "NULL only allowed with '=' and '<>'"},
      {"A IS 5", ext, "NULL only allowed with '=' and '<>'"},
      {"SUM(A) > 1", ext, "Aggregate expressions not allowed in filters"},
      {"A = AND", ext, "Invalid use of keyword"},
  };
  for (const TCase& c : cases) {
    try {
      Parse(c.Text, {}, c.Parser);
      // ADD_FAILURE records the failure but lets the loop go on, so every row is still checked.
      ADD_FAILURE() << c.Text << ": parsed";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), QString::fromUtf8(c.Error)) << c.Text;
    }
  }
}

TEST(FilterParser, ResolvesFieldsOfADatasetAndReadsDatesInTheirFieldType) {
  TVectorDataSet data;
  data.AddColumn(QStringLiteral("Name"), ftString, 10);
  data.AddColumn(QStringLiteral("Day"), ftDate);
  data.AddRow({QStringLiteral("a"), EncodeDate(2024, 1, 1)});
  data.Open();
  TExprParser p(&data, QStringLiteral("day >= '01.02.2024' AND name = 'x'"));
  ASSERT_NE(p.Root(), nullptr);
  // The root is the AND node, and its first argument is the GE comparison.
  const TExprNode* ge = p.Root()->Arg(0);
  EXPECT_EQ(ge->Arg(0)->FieldName, QStringLiteral("Day"));  // the field's own spelling
  // Day is the second column added, so field numbers start at 1.
  EXPECT_EQ(ge->Arg(0)->FieldNo, 2);
  EXPECT_EQ(ge->Arg(0)->DataType, ftDate);
  EXPECT_EQ(ge->Arg(1)->DataType, ftDate);
  EXPECT_DOUBLE_EQ(ge->Arg(1)->Value.ToDouble(), EncodeDate(2024, 2, 1));
  // Each referenced field is listed once, in the dataset's spelling.
  EXPECT_EQ(p.FieldNames(), (QStringList{QStringLiteral("Day"), QStringLiteral("Name")}));
  EXPECT_FALSE(p.Root()->HasAggregate());
  try {
    TExprParser bad(&data, QStringLiteral("Nope = 1"));
    FAIL();
  } catch (const EDatabaseError& e) {
    // The error names the field as it was written in the text.
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Field 'Nope' not found"));
  }
  // A constant that cannot be read in the field's type also throws from the constructor.
  EXPECT_THROW(TExprParser(&data, QStringLiteral("Day = 'not a date'")), EDatabaseError);
}

TEST(FilterParser, LongChainsParseButRunawayNestingIsRefused) {
  QStringList terms;
  for (int i = 0; i < 1000; ++i) terms << QStringLiteral("A = %1").arg(i);
  TExprParser chain(nullptr, terms.join(QStringLiteral(" OR ")));
  ASSERT_NE(chain.Root(), nullptr);
  // Since this chain parses, a depth of 1001 is within the parser's limit.
  EXPECT_EQ(chain.Root()->Depth, 1001);  // 999 ORs over the comparisons over their operands

  const String deep = String(5000, QLatin1Char('(')) + QStringLiteral("A = 1") + String(5000, QLatin1Char(')'));
  const String nots = QStringLiteral("NOT ").repeated(5000) + QStringLiteral("A = 1");
  // Each "A + " adds one level, so this exceeds kMaxExprDepth by at least ten.
  const String chainTooLong = QStringLiteral("A + ").repeated(kMaxExprDepth + 10) + QStringLiteral("1");
  // Nested parentheses, repeated NOTs and an over-long chain must all be refused with the same
  // generic message.
  for (const String& text : {deep, nots, chainTooLong}) {
    try {
      TExprParser p(nullptr, text);
      // Only the first 20 characters are shown, because these texts run to thousands of
      // characters.
      ADD_FAILURE() << "parsed " << text.left(20).toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), QStringLiteral("Incorrectly formed filter expression"));
    }
  }
}
