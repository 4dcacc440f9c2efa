// The number edit: edit formats from display formats, text checking and regrouping, ranges and
// rounding, and the control with stepping, typing, posting and the drop-down calculator.
#include "EditTestSupport.h"
#include "db/DataSource.h"
#include "grid/edits/CalculatorEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QChar kNbsp(0x00A0);  // the program's thousand separator

TEST(NumberFormats, EditFormatOfADisplayFormat) {
  struct TCase {
    const char* Display;
    const char* Edit;
  } cases[] = {
      {"", ""},
      {",0.00", ",0.00"},
      {"#,##0.00 'р.';-#,##0.00", "#,##0.00"},
      {"0.0\"kg\"", "0.0"},
      {"0.00E+00", "0.00"},
      {"x#.#y", "#.#"},
  };
  // Only the first section before ';' is kept. Quoted text, the exponent part and loose letters
  // such as x and y are dropped, while '#', '0', ',' and '.' stay as they are.
  for (const TCase& c : cases) EXPECT_EQ(DisplayFormatToEditFormat(c.Display), c.Edit) << c.Display;
}

TEST(NumberText, ConversionTextRegroupingAndChecks) {
  // Surrounding spaces and the non-breaking group separator are removed, and '.' becomes ',', the
  // decimal separator in use here.
  EXPECT_EQ(TextToValText(QString(" 1") + kNbsp + "234.5 "), "1234,5");
  EXPECT_EQ(TextToValText("7,25"), "7,25");
  // When the format holds ',', the integer digits are grouped by three with kNbsp, so 1234567
  // becomes 1, 234, 567; the fraction stays as typed and is not padded to the format's two places.
  // A format without ',' leaves the digits ungrouped, and a lone sign passes through unchanged.
  EXPECT_EQ(ReformatNumberTextEh("1234567,5", ",0.00"), QString("1") + kNbsp + "234" + kNbsp + "567,5");
  EXPECT_EQ(ReformatNumberTextEh("-1234", "#,##0"), QString("-1") + kNbsp + "234");
  EXPECT_EQ(ReformatNumberTextEh("1234", "0.00"), "1234");
  EXPECT_EQ(ReformatNumberTextEh("-", ",0"), "-");
  struct TCase {
    const char* Text;
    unsigned Places;
    double Min, Max;
    bool Valid;
  } cases[] = {
      {"", 2, 0, 0, true},
      {"12,34", 2, 0, 0, true},
      {"12,345", 2, 0, 0, false},
      {"12,", 2, 0, 0, true},
      {"1e5", 0, 0, 0, true},
      {"-", 2, 0, 0, true},
      {"+", 2, 0, 0, true},
      {"-3", 2, 0, 100, false},
      {"-", 2, 0, 100, false},
      {"-3", 2, -10, 100, true},
      {"12a", 2, 0, 0, false},
      {"1-2", 2, 0, 0, false},
      // Only a text that converts as it stands.
      {"1e", 2, 0, 0, false},
      {"1e+", 2, 0, 0, false},
      {"1e-2", 2, 0, 0, true},
      {"+5", 2, 0, 0, true},
      {"--", 2, 0, 0, false},
  };
  // Min and Max both 0 mean no range. A text with more decimals than Places fails, so "12,345"
  // with 2 places is false, while a trailing ',' or a lone sign may stand. A minus fails when the
  // range cannot hold negatives, as with "-" and 0..100.
  for (const TCase& c : cases)
    EXPECT_EQ(IsValidNumberTextEh(c.Text, c.Places, c.Min, c.Max), c.Valid) << c.Text << " " << c.Min << ".." << c.Max;
}

TEST(NumberValue, RangesAndRounding) {
  struct TCase {
    const char* What;
    double X, Min, Max;
    unsigned Places;
    double Result;
  } cases[] = {
      {"no range", 1e6, 0, 0, 2, 1e6},
      {"clamped below", -5, 1, 10, 2, 1},
      {"clamped above", 50, 1, 10, 2, 10},
      {"min 5 max 0: only the lower bound", 3, 5, 0, 2, 5},
      {"min 5 max 0: large values stay", 1000, 5, 0, 2, 1000},
      {"min 0 max -5: only the upper bound", 0, 0, -5, 2, -5},
      {"min above max, both set: no range", 50, 20, 10, 2, 50},
      {"ties to even down", 2.5, 0, 0, 0, 2},
      {"ties to even up", 3.5, 0, 0, 0, 4},
      {"two places", 1.23456, 0, 0, 2, 1.23},
      {"38 places: unrounded", 1.23456, 0, 0, 38, 1.23456},
      {"too large to round: kept, no overflow", 1e300, 0, 0, 2, 1e300},
      {"beyond a 64-bit integer at 0 places", 1e19 + 0.0, 0, 0, 0, 1e19},
  };
  // Min 0 and Max 0 disable the range. When only one bound is non-zero, just that bound applies;
  // with both set and Min above Max, the range is disabled too. Ties round to the even neighbour,
  // 2.5 to 2 and 3.5 to 4, while 38 places and values too large to round come back unchanged.
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(CheckNumberValueEh(c.X, c.Min, c.Max, c.Places), c.Result) << c.What;
  // NaN passes through rounding as NaN.
  EXPECT_TRUE(std::isnan(RoundToDecimalPlacesEh(std::nan(""), 2)));
}

// ---- the control ----

TEST(NumberEdit, ShowsTheDisplayFormatAndPostsTheValue) {
  InitializeForms();
  // With no data source, the edit keeps its value in the data link as a data-independent value,
  // which is checked below.
  TDBNumberEditEh edit(nullptr);
  EXPECT_TRUE(edit.GetValue().IsNull());
  EXPECT_EQ(edit.GetTextAlignment(), taRightJustify);
  // ",0.00" groups the integer part and pads to two places, so 1234.5 shows as 1, kNbsp, 234,50.
  edit.SetDisplayFormat(",0.00");
  edit.SetValue(Variant(1234.5));
  EXPECT_EQ(edit.GetText(), QString("1") + kNbsp + "234,50");
  EXPECT_DOUBLE_EQ(edit.GetDataLink()->GetDataIndependentValue().ToDouble(), 1234.5);
  edit.SetText("7,125");
  EXPECT_DOUBLE_EQ(edit.GetValue().ToDouble(), 7.125) << "a programmatic text is not range-checked or rounded";
  // An empty text sets the value to Null, and a text that is not a number throws instead of being
  // taken.
  edit.SetText("");
  EXPECT_TRUE(edit.GetValue().IsNull());
  EXPECT_THROW(edit.SetText("abc"), Exception);
}

// Unassigned, DisplayFormat, currency and the range follow the bound field of every class that
// has them.
TEST(NumberEdit, FormatCurrencyAndRangeFollowEveryFieldClassThatHasThem) {
  InitializeForms();
  TMemTableEh t(nullptr);
  const std::pair<const char*, TFieldType> defs[] = {{"F", ftFloat},    {"C", ftCurrency},   {"B", ftBCD},
                                                     {"M", ftFMTBcd},   {"I", ftInteger},    {"D", ftDateTime},
                                                     {"T", ftTimeStamp}, {"S", ftString}};
  // S is the only string field and needs a size, 5; the others pass 0.
  for (const auto& [name, type] : defs) t.GetFieldDefs()->Add(QString::fromLatin1(name), type, type == ftString ? 5 : 0);
  t.CreateDataSet();
  auto* f = dynamic_cast<TFloatField*>(t.FieldByName("F"));
  f->SetDisplayFormat("0.0#");
  f->SetMinValue(1);
  f->SetMaxValue(9);
  dynamic_cast<TFloatField*>(t.FieldByName("C"))->SetCurrency(true);
  for (const char* name : {"B", "M"}) {
    // M is an ftFMTBcd field reached through TBCDField; the assert stops the test before a null
    // cast is used.
    auto* bcd = dynamic_cast<TBCDField*>(t.FieldByName(name));
    ASSERT_NE(bcd, nullptr) << name;
    bcd->SetDisplayFormat("0.000");
    bcd->SetCurrency(true);
    bcd->SetMinValue(Currency(2));
    bcd->SetMaxValue(Currency(8));
  }
  auto* i = dynamic_cast<TIntegerField*>(t.FieldByName("I"));
  i->SetMinValue(-3);
  i->SetMaxValue(30);
  dynamic_cast<TDateTimeField*>(t.FieldByName("D"))->SetDisplayFormat("dd.mm");
  dynamic_cast<TSQLTimeStampField*>(t.FieldByName("T"))->SetDisplayFormat("yyyy");
  TDataSource src(nullptr);
  src.SetDataSet(&t);
  TDBNumberEditEh edit(nullptr);
  edit.SetDataSource(&src);
  struct TCase {
    const char* Field;
    const char* DisplayFormat;
    bool Currency;
    double Min, Max;
  } cases[] = {{"F", "0.0#", false, 1, 9},  {"C", "", true, 0, 0},      {"B", "0.000", true, 2, 8},
               {"M", "0.000", true, 2, 8},  {"I", "", false, -3, 30},   {"D", "dd.mm", false, 0, 0},
               {"T", "yyyy", false, 0, 0},  {"S", "", false, 0, 0}};
  for (const TCase& c : cases) {
    // Binding a field replaces the display format, currency flag and range with the field's own.
    // Where the field leaves one of them unset, or its class lacks it, the edit reports the empty
    // or zero default.
    edit.SetDataField(QString::fromLatin1(c.Field));
    EXPECT_EQ(edit.GetDisplayFormat(), QString::fromLatin1(c.DisplayFormat)) << c.Field;
    EXPECT_EQ(edit.GetCurrency(), c.Currency) << c.Field;
    EXPECT_DOUBLE_EQ(edit.GetMinValue(), c.Min) << c.Field;
    EXPECT_DOUBLE_EQ(edit.GetMaxValue(), c.Max) << c.Field;
  }
  // What the user assigned wins over the field's.
  edit.SetDataField("B");
  edit.SetCurrency(false);
  edit.SetDisplayFormat("#");
  EXPECT_FALSE(edit.GetCurrency());
  EXPECT_EQ(edit.GetDisplayFormat(), "#");
  // Clearing DataField unbinds the edit from the field.
  edit.SetDataField(String());
}

TEST(NumberEdit, CurrencyEditsWithTheCurrencyPlaces) {
  InitializeForms();
  TDBNumberEditEh edit(nullptr);
  edit.SetCurrency(true);
  // Currency mode edits with two decimal places, giving the edit format ",#.00" and a text of
  // 12,50 followed by the currency string.
  EXPECT_EQ(edit.GetEditFormat(), ",#.00");
  edit.SetValue(Variant(12.5));
  EXPECT_EQ(edit.GetText(), QString::fromUtf8("12,50 р."));
}

TEST(NumberEdit, UpAndDownOnAnEmptyEditGiveTheIncrement) {
  TEditForm f;
  auto* edit = new TDBNumberEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  SendKey(edit, Qt::Key_Up);
  // On an empty edit both Up and Down set the value to the increment, 1. Only a value already set
  // is stepped, so Down from 1 gives 0.
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 1);
  edit->SetValue(Null());
  SendKey(edit, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 1);
  SendKey(edit, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 0);
  edit->SetMinValue(0);
  edit->SetMaxValue(5);
  // With the range 0..5, Down from 0 would give -1, which is clamped back to 0.
  SendKey(edit, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 0) << "clamped to the range";
}

TEST(NumberEdit, TypingConvertsThePointAndDropsInvalidCharacters) {
  TEditForm f;
  auto* edit = new TDBNumberEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetTop(40);
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  // '.' is taken as the decimal separator ','. The third decimal digit is refused at two places,
  // and x is dropped, which leaves "12,34".
  TypeText(edit, "12.345x");
  EXPECT_EQ(edit->GetText(), "12,34") << "two decimal places; the letter is dropped";
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 12.34);
  ASSERT_TRUE(f.Focus(other));
  // Leaving the edit keeps its text and stores the value in the unbound edit's data link.
  EXPECT_DOUBLE_EQ(edit->GetDataLink()->GetDataIndependentValue().ToDouble(), 12.34);
  EXPECT_EQ(edit->GetText(), "12,34");
}

TEST(NumberEdit, BoundEditPostsOnExitAndEscapeCancels) {
  TEditForm f;
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add("Price", ftFloat);
  t.CreateDataSet();
  t.Append();
  t.FieldByName("Price")->SetAsVariant(Variant(2.5));
  t.Post();
  TDataSource src(nullptr);
  src.SetDataSet(&t);
  auto* edit = new TDBNumberEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetDataSource(&src);
  edit->SetDataField("Price");
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetTop(40);
  f.Show();
  // Without a display format, the field value 2.5 shows as "2,5", not padded.
  EXPECT_EQ(edit->GetText(), "2,5");
  ASSERT_TRUE(f.Focus(edit));
  edit->SelectAll();
  TypeText(edit, "9");
  // Escape discards the typed 9 and brings back the field's text.
  PressEscape(edit);
  EXPECT_EQ(edit->GetText(), "2,5");
  edit->SelectAll();
  TypeText(edit, "8,75");
  ASSERT_TRUE(f.Focus(other));
  // Leaving the edit posted the typed 8,75 into the Price field.
  EXPECT_DOUBLE_EQ(t.FieldByName("Price")->GetAsFloat(), 8.75);
  // Locals are destroyed in reverse order, so f would outlive src and t; resetting the form here
  // ends it while the data source the edit is bound to still exists.
  f.Form.reset();
}

TEST(NumberEdit, TheCalculatorComputesOnEnterAndAcceptsOnTheSecond) {
  TEditForm f;
  auto* edit = new TDBNumberEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetBounds(10, 10, 120, 22);
  edit->GetEditButton()->SetVisible(true);
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  // Alt+Down opens the drop-down calculator, which shows 0 for a Null value.
  ASSERT_TRUE(edit->GetDroppedDown());
  TPopupCalculatorEh* calc = edit->GetDropDownCalculator();
  EXPECT_EQ(calc->GetDisplayText(), "0") << "a Null value shows 0";
  // Keys typed while the calculator is open go to it, so the edit stays Null until a result is
  // accepted.
  TypeText(edit, "2+3");
  PressEnter(edit);
  EXPECT_TRUE(edit->GetDroppedDown()) << "the first Enter computes";
  EXPECT_EQ(calc->GetDisplayText(), "5");
  EXPECT_TRUE(edit->GetValue().IsNull());
  // The second Enter closes the calculator and takes its result, 5, as the value.
  PressEnter(edit);
  EXPECT_FALSE(edit->GetDroppedDown());
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 5);
  // Escape closes without taking the value; a division by zero takes nothing either.
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  TypeText(edit, "*4");
  PressEscape(edit);
  EXPECT_FALSE(edit->GetDroppedDown());
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 5);
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  TypeText(edit, "/0=");
  EXPECT_EQ(calc->GetDisplayText(), "Error");
  // Dividing by zero leaves the calculator showing Error, and closing with accept set still leaves
  // the value at 5.
  edit->CloseUp(true);
  EXPECT_DOUBLE_EQ(edit->GetValue().ToDouble(), 5);
}

}  // namespace
