// The simple-filter dialog over a grid's columns, driven through its controls without a modal
// loop: the operator lists by field type, the filter text each choice writes (text values
// quoted only where the parser would read them otherwise, an empty first row left out), the rows read back from a column's filter, and a text
// the parser refuses leaving the column's filter as it was.
#include "ExceptionTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "grid/services/VAZideRuSimpleFilterDlg.h"

#include <gtest/gtest.h>

namespace {

// kId, kName and kPrice are the column indexes in the order SetUp adds Id, Name and Price, so they
// must stay 0, 1 and 2 for Column(index) to find the right column.
enum { kId, kName, kPrice };

// Each test gets a grid with the three named columns over a three-row table from MakeGridTable,
// plus one dialog created with the form as its owner and reused by every Open in the case loops.
struct SimpleFilterFixture : GridFixture {
  TVAZideRuSimpleFilterDialog* Dialog = nullptr;
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(3));
    Dialog = new TVAZideRuSimpleFilterDialog(Form);
  }
  TColumnEh* Column(int index) { return Grid->GetColumns()->GetColumn(index); }
  // The filter text is set on the column before SetColumn and Init, so Init fills both rows from
  // the column's current filter, as the round-trip test below relies on.
  void Open(int column, const char* filter) {
    Column(column)->GetSTFilter()->SetExpressionStr(QString::fromUtf8(filter));
    Dialog->SetColumn(Column(column));
    Dialog->Init();
  }
};

// Id and Price offer 11 operators in each combo box and Name offers 19, among them "содержит". The
// drop-down count equals the item count, so the whole list shows at once.
TEST_F(SimpleFilterFixture, TextOperatorsOnlyForTextColumns) {
  struct TCase {
    int Column;
    int Items;
    bool Contains;  // "содержит" is offered
  } cases[] = {{kId, 11, false}, {kPrice, 11, false}, {kName, 19, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    // An empty filter leaves both rows blank, so the lists depend only on the column's field type.
    Open(c.Column, "");
    EXPECT_EQ(Dialog->ComboBox1->GetItems()->GetCount(), c.Items);
    EXPECT_EQ(Dialog->ComboBox2->GetItems()->GetCount(), c.Items);
    EXPECT_EQ(Dialog->ComboBox1->GetDropDownCount(), c.Items);
    EXPECT_EQ(Dialog->ComboBox1->GetItems()->IndexOf(QString::fromUtf8("содержит")) >= 0, c.Contains);
    // SelectCode reports whether the code is in the list. Code 11 is the operator that writes
    // "~%abc%" for "abc" in the next test, so only Name has it.
    EXPECT_EQ(Dialog->SelectCode(Dialog->ComboBox1, 11), c.Contains);
  }
}

TEST_F(SimpleFilterFixture, ChoicesWriteTheFilterText) {
  struct TCase {
    int Column;
    int Code1;
    const char* Value1;
    bool Or;
    int Code2;
    const char* Value2;
    const char* Text;
    // Reads is false only for the Id case "(2)": the text "='(2)'" is refused for a number column,
    // so AcceptFilter raises and the filter stays as Open left it.
    bool Reads;  // the filter parser takes the text for this column
  } cases[] = {
      {kName, 11, "abc", false, 0, "", "~%abc%", true},
      {kName, 7, "ab", false, 0, "", "~ab%", true},
      {kName, 10, "ab", false, 0, "", "!~%ab", true},
      {kName, 1, "it's", false, 0, "", "=it's", true},  // a quote inside a word reads back
      {kName, 1, " x", false, 0, "", "=' x'", true},
      {kName, 2, "a and b", false, 0, "", "<>'a and b'", true},
      {kName, 15, "a, b", false, 0, "", "in(a, b)", true},
      {kName, 15, "1,2", false, 0, "", "in(1,2)", true},
      {kName, 15, "a,it's", false, 0, "", "in(a,it's)", true},
      {kName, 15, "'a,b", false, 0, "", "in('''a','b')", true},
      {kName, 1, "Null", false, 0, "", "='Null'", true},
      {kName, 1, "x)", false, 0, "", "='x)'", true},
      {kName, 17, "dropped", false, 18, "dropped", "=Null AND <>Null", true},
      {kId, 15, "1,2", false, 0, "", "in(1,2)", true},
      {kId, 3, "5", true, 5, "2", ">5 OR <2", true},
      {kId, 4, "1", false, 6, "3", ">=1 AND <=3", true},
      {kId, 0, "7", false, 1, "3", "=3", true},
      {kId, 0, "", false, 0, "", "", true},
      {kId, 1, "(2)", false, 0, "", "='(2)'", false},
      {kPrice, 5, "2,5", false, 0, "", "<2,5", true},
  };
  // Worked cases: code 15 with "'a,b" quotes each item and doubles the inner quote, giving
  // in('''a','b'). Codes 17 and 18 ignore the typed values and give "=Null AND <>Null". An empty
  // first row (code 0) is left out, so a second row "=3" writes just "=3". Price keeps the decimal
  // comma, as in "<2,5".
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Open(c.Column, "");
    // The ASSERT stops the case when the code is not offered, instead of building text from a
    // stale choice.
    ASSERT_TRUE(Dialog->SelectCode(Dialog->ComboBox1, c.Code1));
    Dialog->DBComboBoxEh1->SetText(QString::fromUtf8(c.Value1));
    ASSERT_TRUE(Dialog->SelectCode(Dialog->ComboBox2, c.Code2));
    Dialog->DBComboBoxEh2->SetText(QString::fromUtf8(c.Value2));
    (c.Or ? Dialog->OrRadio : Dialog->AndRadio)->SetChecked(true);
    // BuildFilterText only composes the text. The column's filter changes only inside
    // AcceptFilter, on the next line.
    EXPECT_EQ(Dialog->BuildFilterText(), QString::fromUtf8(c.Text));
    // MessageOf gives "<no exception>" when the call returns normally and otherwise the message
    // raised, which is printed on failure.
    const String error = MessageOf([&] { Dialog->AcceptFilter(); });
    EXPECT_EQ(error == QStringLiteral("<no exception>"), c.Reads) << error.toStdString();
    // A refused text leaves the column's filter as the empty one that Open set, hence String().
    EXPECT_EQ(Column(c.Column)->GetSTFilter()->GetExpressionStr(), c.Reads ? QString::fromUtf8(c.Text) : String());
  }
}

// Whatever is typed into a text column's row, the text written reads back as the condition typed.
TEST_F(SimpleFilterFixture, TypedTextValuesReadBackAsTyped) {
  // The values cover spaces at either end, a quote, parentheses, commas, the words AND, or and
  // Null, operator-like prefixes (%, ~, =, <>, !), Cyrillic and a dot.
  const char* const values[] = {"abc", " a", "a ", "a b", "it's", "(x)", "a,b", "AND", "or", "Null",
                                "%", "~x", "=x", "<>", "Иванов И.И.", "a&b", "!x"};
  for (const char* typed : values) {
    const String value = QString::fromUtf8(typed);
    // These are the codes the mapping below assigns: 1 to foEqual, 2 to foNotEqual, 15 to foIn,
    // and 11 and 13 to foLike.
    for (int code : {1, 2, 11, 13, 15}) {
      SCOPED_TRACE(std::string(typed) + " code " + std::to_string(code));
      Open(kName, "");
      ASSERT_TRUE(Dialog->SelectCode(Dialog->ComboBox1, code));
      Dialog->DBComboBoxEh1->SetText(value);
      // Second row code 0 keeps the written text to one condition, so Operator2 must read back as
      // foNon.
      ASSERT_TRUE(Dialog->SelectCode(Dialog->ComboBox2, 0));
      const String text = Dialog->BuildFilterText();
      TSTFilterExpressionEh read;
      // The text is parsed as a text-typed expression, as for the Name column.
      read.ExpressionType = botString;
      ASSERT_EQ(MessageOf([&] { ParseSTFilterExpressionEh(text, read, fdoAuto); }), QStringLiteral("<no exception>"))
          << text.toStdString();
      // Code 11 reads back wrapped in %, so "ab" becomes "%ab%". Code 15 reads back as the typed
      // text split at commas and trimmed, so "a,b" becomes {"a", "b"} while "a b" stays one item.
      QStringList expected{code == 11 ? QLatin1Char('%') + value + QLatin1Char('%') : value};
      if (code == 15) {
        expected = value.split(QLatin1Char(','));
        for (String& part : expected) part = part.trimmed();
      }
      QStringList got;
      // An in-list comes back as a Variant array. Its bounds are read from the array rather than
      // assumed to start at 0.
      if (VarIsArray(read.Operand1)) {
        for (int i = VarArrayLowBound(read.Operand1, 1); i <= VarArrayHighBound(read.Operand1, 1); ++i)
          got << VarToStr(VarArrayGet(read.Operand1, {i}));
      } else {
        got << VarToStr(read.Operand1);
      }
      const TSTFilterOperatorEh op = code == 1    ? foEqual
                                     : code == 2  ? foNotEqual
                                     : code == 15 ? foIn
                                                  : foLike;
      EXPECT_EQ(read.Operator1, op) << text.toStdString();
      EXPECT_EQ(read.Operator2, foNon) << text.toStdString();
      EXPECT_EQ(got, expected) << text.toStdString();
    }
  }
}

// Init maps each filter onto the rows. "!~abc" opens as code 14 with "abc". "~%%abc" opens as code
// 13 with "%%abc" kept whole, not as code 10. "=Null or a" opens as code 17 with no value, Or
// checked, then code 13 with "a". "' a'" opens as code 13 with its quotes.
TEST_F(SimpleFilterFixture, RowsOpenFromTheColumnsFilterAndWriteItBackAlike) {
  struct TCase {
    int Column;
    const char* Filter;
    int Code1;
    const char* Value1;
    bool Or;
    int Code2;
    const char* Value2;
  } cases[] = {
      {kName, "!~abc", 14, "abc", false, 0, ""},    {kName, "~%abc%", 11, "abc", false, 0, ""},
      {kName, "~abc%", 7, "abc", false, 0, ""},     {kName, "!~%abc", 10, "abc", false, 0, ""},
      {kName, "~%%abc", 13, "%%abc", false, 0, ""}, {kName, "=Null or a", 17, "", true, 13, "a"},
      {kName, "' a'", 13, "' a'", false, 0, ""},    {kId, ">=2 or =5", 4, "2", true, 1, "5"},
      {kId, "<3 and >1", 5, "3", false, 3, "1"},    {kPrice, "<=2,5", 6, "2,5", false, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    Open(c.Column, c.Filter);
    EXPECT_EQ(Dialog->SelectedCode(Dialog->ComboBox1), c.Code1);
    EXPECT_EQ(Dialog->DBComboBoxEh1->GetText(), QString::fromUtf8(c.Value1));
    EXPECT_EQ(Dialog->OrRadio->GetChecked(), c.Or);
    EXPECT_EQ(Dialog->SelectedCode(Dialog->ComboBox2), c.Code2);
    EXPECT_EQ(Dialog->DBComboBoxEh2->GetText(), QString::fromUtf8(c.Value2));

    // OK without changes writes a text that reads as the same condition.
    const TSTFilterExpressionEh before = GetColumnSTFilterExpressionEh(Column(c.Column));
    Dialog->AcceptFilter();
    const TSTFilterExpressionEh after = GetColumnSTFilterExpressionEh(Column(c.Column));
    EXPECT_EQ(after.Operator1, before.Operator1);
    EXPECT_EQ(VarToStr(after.Operand1), VarToStr(before.Operand1));
    EXPECT_EQ(after.Relation, before.Relation);
    EXPECT_EQ(after.Operator2, before.Operator2);
    EXPECT_EQ(VarToStr(after.Operand2), VarToStr(before.Operand2));
  }
}

// "abc" under = is refused for the integer Id column. AcceptFilter raises and the "=1" set by Open
// stays.
TEST_F(SimpleFilterFixture, ARefusedTextLeavesTheFilterAsItWas) {
  Open(kId, "=1");
  ASSERT_TRUE(Dialog->SelectCode(Dialog->ComboBox1, 1));
  Dialog->DBComboBoxEh1->SetText(QStringLiteral("abc"));
  EXPECT_NE(MessageOf([&] { Dialog->AcceptFilter(); }), QStringLiteral("<no exception>"));
  EXPECT_EQ(Column(kId)->GetSTFilter()->GetExpressionStr(), QStringLiteral("=1"));
}

}  // namespace
