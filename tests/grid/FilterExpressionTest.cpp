// The in-title filter's condition parser (a table of texts with their operators and operands,
// and of texts with their errors) and the builders of dataset filter texts and SQL conditions;
// the local texts are read back by the dataset's own filter parser to show they mean what the
// user typed.
#include "db/FilterParser.h"
#include "db/Params.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "system/DateTime.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Every table text goes through this helper, so the Cyrillic literals are decoded as UTF-8 before
// they reach the parser or are compared.
String U(const char* text) { return String::fromUtf8(text); }

// An operand as text for comparison: arrays as [a|b], Null as <null>, numbers as the locale writes them.
String OperandText(const Variant& v) {
  // Null is tested first, so a Null operand and a Null element inside an array both print as
  // "<null>"; that is why one-condition rows expect "<null>" for the second operand.
  if (v.IsNull()) return QStringLiteral("<null>");
  // Scalars go through VarToStr, so a number prints with the locale's decimal separator, which is
  // why the table writes "2,5" and "1,5".
  if (!VarIsArray(v)) return VarToStr(v);
  QStringList items;
  // Walks the first dimension from its low to its high bound and recurses per element, so the
  // three-element list parsed from "1,2,3" prints as [1|2|3].
  for (int i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i) items.append(OperandText(VarArrayGet(v, {i})));
  return QLatin1Char('[') + items.join(QLatin1Char('|')) + QLatin1Char(']');
}

// One parser row: the text, the column type set before parsing, the default operator for text
// without an operator, the expected return value, and the expected operators and operands as
// OperandText renders them.
struct TParseCase {
  const char* Text;
  TSTOperandTypeEh Type;
  TSTFilterDefaultOperatorEh Default;
  // The parser's return value; it is true only when a relation joins a second condition, as in "a
  // and b".
  bool Two;
  TSTFilterOperatorEh Op1;
  const char* Operand1;
  TSTFilterOperatorEh Relation;
  TSTFilterOperatorEh Op2;
  const char* Operand2;
};

TEST(FilterExpressionParser, ReadsOperatorsOperandsAndRelations) {
  // A bare text takes its operator from the default: with fdoAuto "abc" becomes Like "abc",
  // fdoContains wraps it as %abc%, fdoEndsWith as %abc and fdoDoesntBeginWith gives NotLike
  // "abc%". For a number column "1,5" is one value compared by Equal, while for a string column
  // "1,2,3" becomes an In list of three.
  const TParseCase cases[] = {
      {">=5", botNumber, fdoAuto, false, foGreaterOrEqual, "5", foNon, foNon, "<null>"},
      {"  <2,5 ", botNumber, fdoAuto, false, foLessThan, "2,5", foNon, foNon, "<null>"},
      {"1,2,3", botString, fdoAuto, false, foIn, "[1|2|3]", foNon, foNon, "<null>"},
      {"1,5", botNumber, fdoAuto, false, foEqual, "1,5", foNon, foNon, "<null>"},
      {"=null", botString, fdoAuto, false, foNull, "<null>", foNon, foNon, "<null>"},
      {"<>NULL", botNumber, fdoAuto, false, foNotNull, "<null>", foNon, foNon, "<null>"},
      {"!~abc", botString, fdoAuto, false, foNotLike, "abc", foNon, foNon, "<null>"},
      {"~%ab c%", botString, fdoAuto, false, foLike, "%ab c%", foNon, foNon, "<null>"},
      {"not in (1,2)", botString, fdoAuto, false, foNotIn, "[1|2]", foNon, foNon, "<null>"},
      {"IN ( 'a,b' , c )", botString, fdoAuto, false, foIn, "[a,b|c]", foNon, foNon, "<null>"},
      {"='O''Brien'", botString, fdoAuto, false, foEqual, "O'Brien", foNon, foNon, "<null>"},
      {"!=7", botNumber, fdoAuto, false, foNotEqual, "7", foNon, foNon, "<null>"},
      {"a and b", botString, fdoAuto, true, foLike, "a", foAND, foLike, "b"},
      {">1 | <0", botNumber, fdoAuto, true, foGreaterThan, "1", foOR, foLessThan, "0"},
      {">=1 & <=9 ) x", botNumber, fdoAuto, true, foGreaterOrEqual, "1", foAND, foLessOrEqual, "9"},
      {"Иванов Пётр", botString, fdoAuto, false, foLike, "Иванов Пётр", foNon, foNon, "<null>"},
      {"abc", botString, fdoContains, false, foLike, "%abc%", foNon, foNon, "<null>"},
      {"abc", botString, fdoDoesntBeginWith, false, foNotLike, "abc%", foNon, foNon, "<null>"},
      {"abc", botString, fdoEndsWith, false, foLike, "%abc", foNon, foNon, "<null>"},
      {"abc", botString, fdoEqual, false, foEqual, "abc", foNon, foNon, "<null>"},
      {"7", botNumber, fdoAuto, false, foEqual, "7", foNon, foNon, "<null>"},
      {"x or 1,2", botString, fdoAuto, true, foLike, "x", foOR, foIn, "[1|2]"},
      {"=now", botDateTime, fdoAuto, false, foEqual, "now", foNon, foNon, "<null>"},
  };
  // Each row gets a fresh expression whose ExpressionType is set first, because the parser types
  // the operands by it; the row then checks that the parse left the type as it was.
  for (const TParseCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TSTFilterExpressionEh e;
    e.ExpressionType = c.Type;
    EXPECT_EQ(ParseSTFilterExpressionEh(U(c.Text), e, c.Default), c.Two);
    EXPECT_EQ(e.ExpressionType, c.Type);
    EXPECT_EQ(e.Operator1, c.Op1);
    EXPECT_EQ(OperandText(e.Operand1), U(c.Operand1));
    EXPECT_EQ(e.Relation, c.Relation);
    EXPECT_EQ(e.Operator2, c.Op2);
    EXPECT_EQ(OperandText(e.Operand2), U(c.Operand2));
  }
}

// The same expression is parsed three times and each parse replaces Operand1, so each assertion
// checks the type made from that column kind alone.
TEST(FilterExpressionParser, OperandsTakeTheTypeOfTheColumn) {
  TSTFilterExpressionEh e;
  e.ExpressionType = botNumber;
  ParseSTFilterExpressionEh(QStringLiteral(">=5"), e, fdoAuto);
  EXPECT_EQ(e.Operand1.VarType(), varDouble);
  EXPECT_DOUBLE_EQ(e.Operand1.ToDouble(), 5.0);

  e.ExpressionType = botDateTime;
  // The date operand is read as day.month.year: "01.02.2024" must equal EncodeDate(2024, 2, 1).
  ParseSTFilterExpressionEh(QStringLiteral("<01.02.2024"), e, fdoAuto);
  EXPECT_EQ(e.Operand1.VarType(), varDate);
  EXPECT_DOUBLE_EQ(e.Operand1.ToDouble(), EncodeDate(2024, 2, 1));

  e.ExpressionType = botString;
  ParseSTFilterExpressionEh(QStringLiteral("=5"), e, fdoAuto);
  // In a string column the digits stay a string instead of becoming a number.
  EXPECT_TRUE(VarIsStr(e.Operand1));
}

// Every syntax error ends with a colon and the whole input as given; the number conversion error
// instead names only the bad token, trimmed, as 'x'.
TEST(FilterExpressionParser, RejectsMalformedTextsWithTheWholeText) {
  struct TErrorCase {
    const char* Text;
    TSTOperandTypeEh Type;
    const char* Message;
  } cases[] = {
      {">null", botString, "Unexpected expression before Null: >null"},
      {"in 1,2", botString, "'(' expected: in 1,2"},
      {"='abc", botString, "Quote is absent: ='abc"},
      {"in (1,2", botString, "')' expected: in (1,2"},
      {"(abc", botString, "Error in expression: (abc"},
      {"= and", botString, "Unexpected expression after operator: = and"},
      {"=1 2)", botString, "Unexpected AND or OR: =1 2)"},
      {"=1 and (", botString, "Incorrect expression: =1 and ("},
      {"  >=x  ", botNumber, "'x' is not a valid floating point value"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TSTFilterExpressionEh e;
    e.ExpressionType = c.Type;
    // A parse that returns normally is itself a failure of the row.
    try {
      ParseSTFilterExpressionEh(U(c.Text), e, fdoAuto);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.GetMessage(), U(c.Message));
    }
  }
}

// Parsing "a or b" first fills both conditions, so the blank parse must actively reset operators
// to foNon and operands to Null while it returns false and keeps botString.
TEST(FilterExpressionParser, EmptyTextClearsTheExpressionAndKeepsItsType) {
  TSTFilterExpressionEh e;
  e.ExpressionType = botString;
  ParseSTFilterExpressionEh(QStringLiteral("a or b"), e, fdoAuto);
  EXPECT_FALSE(ParseSTFilterExpressionEh(QStringLiteral("   "), e, fdoAuto));
  EXPECT_EQ(e.ExpressionType, botString);
  EXPECT_EQ(e.Operator1, foNon);
  EXPECT_EQ(e.Relation, foNon);
  EXPECT_EQ(e.Operator2, foNon);
  EXPECT_TRUE(e.Operand1.IsNull());
  EXPECT_TRUE(e.Operand2.IsNull());
}

// CharAtPos counts from 1 and yields a null QChar outside 1..length, here for positions 0 and 3 of
// "ab".
TEST(FilterExpressionParser, MapsFieldTypesAndCharacterPositions) {
  EXPECT_EQ(STFldTypeMapEh(ftWideString), botString);
  EXPECT_EQ(STFldTypeMapEh(ftGuid), botString);
  EXPECT_EQ(STFldTypeMapEh(ftFMTBcd), botNumber);
  EXPECT_EQ(STFldTypeMapEh(ftAutoInc), botNumber);
  EXPECT_EQ(STFldTypeMapEh(ftTimeStamp), botDateTime);
  EXPECT_EQ(STFldTypeMapEh(ftBoolean), botBoolean);
  EXPECT_EQ(STFldTypeMapEh(ftBlob), botNon);
  EXPECT_EQ(CharAtPos(QStringLiteral("ab"), 1), QLatin1Char('a'));
  EXPECT_EQ(CharAtPos(QStringLiteral("ab"), 3), QChar());
  EXPECT_EQ(CharAtPos(QStringLiteral("ab"), 0), QChar());
  // The SQL operator text is read before InitSTFilterOperatorsStrMap is called; the display texts
  // below are read only after it.
  EXPECT_EQ(STFilterOperatorsSQLStrMapEh(foNotNull), QStringLiteral("IS NOT NULL"));
  InitSTFilterOperatorsStrMap();
  EXPECT_EQ(STFilterOperatorsStrMapEh(foNotIn), QStringLiteral("Not In"));
  EXPECT_EQ(STFilterOperatorsStrMapEh(foNotLike), QStringLiteral("!~"));
  EXPECT_EQ(STFilterOperatorsStrMapEh(foNotNull), QStringLiteral("Null"));
}

// What the dataset's filter parser makes of a built text.
String ReadBack(const String& filter) {
  // The parser gets no dataset; an empty root reports "<empty>", and a text it cannot read
  // surfaces as an exception for the callers' EXPECT_NO_THROW.
  TExprParser parser(nullptr, filter);
  return parser.Root() ? parser.Root()->Dump() : QStringLiteral("<empty>");
}

// The rows show the local syntax: a leading space and the field in brackets, numbers with a dot
// (1.0 printed as 1), quotes doubled, In as a parenthesized OR chain and NotIn as NOT around it.
TEST(FilterExpressionBuilders, LocalFilterTexts) {
  struct TLocalCase {
    TSTFilterOperatorEh Op;
    Variant Value;
    bool Like;
    const char* Text;
  } cases[] = {
      {foGreaterOrEqual, 1.5, true, " [Цена] >= 1.5"},
      {foEqual, U("O'Brien"), true, " [Цена] = 'O''Brien'"},
      {foNull, Null(), true, " [Цена] IS NULL"},
      {foLike, U("%ab%"), true, " [Цена] Like '%ab%'"},
      {foNotLike, U("ab%"), true, " [Цена] Not Like 'ab%'"},
      {foIn, VarArrayOf({1.0, 2.5}), true, " ([Цена] = 1 OR [Цена] = 2.5)"},
      {foNotIn, VarArrayOf({U("a")}), true, " NOT ([Цена] = 'a')"},
  };
  for (const TLocalCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // No dataset and no date procedure are passed; the last argument true allows Like in the local
    // text.
    const String text = GetOneExpressionAsLocalFilterString(c.Op, c.Value, U("Цена"), nullptr, {}, c.Like);
    EXPECT_EQ(text, U(c.Text));
    // Reading the text back shows the dataset's own parser accepts each built text.
    EXPECT_NO_THROW(ReadBack(text)) << text.toStdString();
  }
}

TEST(FilterExpressionBuilders, LocalTextsReadBackAsTheSameValues) {
  // A decimal comma would make the dataset's parser see two numbers (or fail); a lone quote would end the text.
  const String number = ReadBack(GetOneExpressionAsLocalFilterString(foGreaterThan, 2.25, U("N"), nullptr, {}, true));
  // Either separator is accepted in the dump; what matters is that 2.25 stays one number.
  EXPECT_TRUE(number.contains(QStringLiteral("2.25")) || number.contains(QStringLiteral("2,25"))) << number.toStdString();
  TExprParser parser(nullptr, GetOneExpressionAsLocalFilterString(foEqual, U("a'b"), U("N"), nullptr, {}, true));
  ASSERT_NE(parser.Root(), nullptr);
  // A single Equal node with the field and the value as its two arguments shows the doubled quote
  // did not end the string early.
  ASSERT_EQ(parser.Root()->ArgCount(), 2);
  EXPECT_EQ(parser.Root()->Arg(1)->Value.ToString(), U("a'b"));
  TExprParser notIn(nullptr, GetOneExpressionAsLocalFilterString(foNotIn, VarArrayOf({1.0, 2.0}), U("N"), nullptr, {}, true));
  ASSERT_NE(notIn.Root(), nullptr);
  EXPECT_EQ(notIn.Root()->Operator, coNOT);
}

// When Like is not allowed locally, both Like and NotLike raise instead of building a text.
TEST(FilterExpressionBuilders, LikeWithoutLocalLikeSupportRaises) {
  EXPECT_THROW(GetOneExpressionAsLocalFilterString(foLike, U("a%"), U("N"), nullptr, {}, false), Exception);
  EXPECT_THROW(GetOneExpressionAsLocalFilterString(foNotLike, U("a%"), U("N"), nullptr, {}, false), Exception);
}

// One TParams collects every bound value and names each :STFilterN after the count so far: Equal
// takes 1, the two NotIn values take 2 and 3, IsNotNull binds nothing, so Like gets 4. The value
// text lives only in the parameter, never in the SQL.
TEST(FilterExpressionBuilders, SQLConditionsBindTheirValues) {
  TParams params;
  EXPECT_EQ(GetOneExpressionAsSQLWhereString(foEqual, U("x'; DROP TABLE t; --"), U("Name"), nullptr, {}, params),
            QStringLiteral(" Name = :STFilter1"));
  EXPECT_EQ(GetOneExpressionAsSQLWhereString(foNotIn, VarArrayOf({1.0, 2.5}), U("Qty"), nullptr, {}, params),
            QStringLiteral("Qty NOT IN (:STFilter2,:STFilter3)"));
  EXPECT_EQ(GetOneExpressionAsSQLWhereString(foNotNull, Null(), U("Qty"), nullptr, {}, params),
            QStringLiteral(" Qty IS NOT NULL"));
  EXPECT_EQ(GetOneExpressionAsSQLWhereString(foLike, U("%a%"), U("Name"), nullptr, {}, params),
            QStringLiteral(" Name LIKE :STFilter4"));
  ASSERT_EQ(params.GetCount(), 4);
  EXPECT_EQ(params[0]->GetValue().ToString(), U("x'; DROP TABLE t; --"));
  EXPECT_DOUBLE_EQ(params[2]->GetValue().ToDouble(), 2.5);
  EXPECT_EQ(params[3]->GetName(), QStringLiteral("STFilter4"));

  // Date values are handed to this procedure, which writes them as an inline literal in the
  // dialect of the given database kind.
  const TDateValueToSQLStringProcEh access = [](TDataSet*, const Variant& v) {
    return DateValueToDataBaseSQLString(QStringLiteral("msaccess"), v);
  };
  EXPECT_EQ(GetOneExpressionAsSQLWhereString(foLessThan, Variant(TDateTime(EncodeDate(2024, 3, 9))), U("D"), nullptr,
                                             access, params),
            QStringLiteral(" D < #03/09/2024#"));
  // The date was written inline by the procedure, so no fifth parameter was added.
  EXPECT_EQ(params.GetCount(), 4);
}

// The kind is matched without regard to case ("msaccess" above and "MSAccess" here give the same
// #month/day/year# form); Oracle gets TO_DATE with a dd.mm.yyyy mask, and MSSQL and an unknown
// kind get a quoted day.month.year string.
TEST(FilterExpressionBuilders, DateLiteralsByDatabaseKind) {
  const Variant date = TDateTime(EncodeDate(2024, 3, 9));
  EXPECT_EQ(DateValueToDataBaseSQLString(QStringLiteral("MSAccess"), date), QStringLiteral("#03/09/2024#"));
  EXPECT_EQ(DateValueToDataBaseSQLString(QStringLiteral("oracle"), date),
            QStringLiteral("TO_DATE('09.03.2024','dd.mm.yyyy')"));
  EXPECT_EQ(DateValueToDataBaseSQLString(QStringLiteral("MSSQL"), date), QStringLiteral("'09.03.2024'"));
  EXPECT_EQ(DateValueToDataBaseSQLString(QStringLiteral("other"), date), QStringLiteral("'09.03.2024'"));
}

}  // namespace
