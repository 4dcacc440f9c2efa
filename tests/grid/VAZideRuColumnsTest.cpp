// The data grid's column model: the cell text with display formats and the decimal comma, key
// and pick lists, check-box states, stepping values, sort marking, assigned settings, footers
// and their sums, and column names.
#include "VAZideRuTestSupport.h"
#include "system/Format.h"

namespace {

// Col appends a column bound to a field, so tests can build columns before or after Attach.
// SetField wraps the change in its own Edit and Post, so the record is posted before the column
// reads it.
struct ColumnGridFixture : GridFixture {
  TColumnEh* Col(const char* field) {
    TColumnEh* c = Grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(field));
    return c;
  }
  void SetField(const char* field, const Variant& v) {
    Table->Edit();
    Table->FieldByName(QString::fromLatin1(field))->SetAsVariant(v);
    Table->Post();
  }
};

// Every case runs on the same single record: the format is set first, then the value is posted, so
// DisplayText sees both. Worked examples: "0.0" on 2.25 gives "2,3", "0.##" on 0.125 gives "0,13",
// and "#" on 0 gives empty text. Each result uses the comma as decimal separator.
TEST_F(ColumnGridFixture, DisplayFormatsOfTheProgramWithTheDecimalComma) {
  TColumnEh* c = Col("Price");
  Attach(MakeGridTable(1));
  struct TCase {
    const char* Format;
    double Value;
    const char* Text;
  } cases[] = {
      {"0.00", 1.5, "1,50"},         {"0.0", 2.25, "2,3"},          {"0.#", 3.0, "3"},
      {"0.#", 3.14, "3,1"},          {"0.##", 0.125, "0,13"},        {"0.###", 12.3456, "12,346"},
      {"0.#####", 1.0 / 3, "0,33333"}, {"0.#######", 2.5, "2,5"},     {"0.##########", 0.1, "0,1"},
      {"#", 42.4, "42"},             {"#", 0.0, ""},                {"<#", 7.0, "<7"},
      {">#", 7.0, ">7"},             {"0.00", -0.5, "-0,50"},
  };
  for (const TCase& k : cases) {
    c->SetDisplayFormat(QString::fromLatin1(k.Format));
    SetField("Price", Variant(k.Value));
    EXPECT_EQ(c->DisplayText(), QString::fromLatin1(k.Text)) << k.Format << " " << k.Value;
  }
  SetField("Price", Null());
  EXPECT_EQ(c->DisplayText(), String()) << "a null float shows nothing";
}

// Name is a string field. Given a numeric format, the column shows empty text, not the raw "r1".
TEST_F(ColumnGridFixture, FormatOnAFieldItCannotFormatShowsNothing) {
  TColumnEh* c = Col("Name");
  Attach(MakeGridTable(1));
  EXPECT_EQ(c->DisplayText(), QStringLiteral("r1"));
  c->SetDisplayFormat(QStringLiteral("0.00"));
  EXPECT_EQ(c->DisplayText(), String());
}

// The table is built by hand with one DateTime field, and a blank row is appended and posted so
// that Attach has a current record to show.
TEST_F(ColumnGridFixture, DateFormatOnAValueNoDateStandsForShowsTheFieldsErrorText) {
  auto table = std::make_unique<TMemTableEh>(nullptr);
  table->GetFieldDefs()->Add(QStringLiteral("Day"), ftDateTime);
  table->CreateDataSet();
  table->Append();
  table->Post();
  TColumnEh* c = Col("Day");
  c->SetDisplayFormat(QStringLiteral("dd.mm.yyyy"));
  Attach(std::move(table));
  SetField("Day", Variant(TDateTime(46000)));
  EXPECT_EQ(c->DisplayText(), FormatDateTime(QStringLiteral("dd.mm.yyyy"), TDateTime(46000)));
  Table->Edit();
  // 1e300 is stored as a float in the date field. The column's text then equals the field's own
  // display text, which starts with '#'.
  Table->FieldByName(QStringLiteral("Day"))->SetAsFloat(1e300);
  Table->Post();
  const String text = c->DisplayText();
  EXPECT_EQ(text, Table->FieldByName(QStringLiteral("Day"))->GetDisplayText());
  EXPECT_TRUE(text.startsWith(QStringLiteral("#"))) << text.toStdString();
}

// There are two keys but only one pick text. Record 1 has Id 1, key index 0, and shows "One".
// Record 2 has Id 2, key index 1, which has no pick text, so its text is empty.
TEST_F(ColumnGridFixture, KeyListShowsPickListTexts) {
  TColumnEh* c = Col("Id");
  c->GetKeyList()->Add(QStringLiteral("1"));
  c->GetKeyList()->Add(QStringLiteral("2"));
  c->GetPickList()->Add(QStringLiteral("One"));
  Attach(MakeGridTable(2));
  EXPECT_EQ(c->GetColumnType(), ctKeyPickList);
  EXPECT_EQ(c->DisplayText(), QStringLiteral("One"));
  Table->Next();
  EXPECT_EQ(c->DisplayText(), String()) << "index 1 is beyond the pick list";
  // With the not-in-key-list index set to 0, the second record shows pick text 0, "One".
  c->SetNotInKeyListIndex(0);
  EXPECT_EQ(c->DisplayText(), QStringLiteral("One"));
}

// The column type follows the field and the lists. Boolean Flag shows check boxes, a pick list
// alone gives ctPickList, and no list gives ctCommon. A key list plus a pick list, as in the test
// above, gives ctKeyPickList.
TEST_F(ColumnGridFixture, ColumnTypes) {
  TColumnEh* flag = Col("Flag");
  TColumnEh* pick = Col("Name");
  pick->GetPickList()->Add(QStringLiteral("a"));
  TColumnEh* plain = Col("Price");
  Attach(MakeGridTable(1));
  EXPECT_EQ(flag->GetColumnType(), ctCheckboxes) << "a boolean field shows a check box";
  EXPECT_EQ(pick->GetColumnType(), ctPickList);
  EXPECT_EQ(plain->GetColumnType(), ctCommon);
  EXPECT_TRUE(pick->GetWordWrap()) << "string fields wrap by default";
  EXPECT_FALSE(plain->GetWordWrap());
  EXPECT_FALSE(flag->GetTextEditing());
}

TEST_F(ColumnGridFixture, CheckBoxStates) {
  TColumnEh* flag = Col("Flag");
  TColumnEh* num = Col("Id");
  num->SetCheckboxes(true);
  TColumnEh* text = Col("Name");
  text->SetCheckboxes(true);
  // Each key-list line is a ';'-separated set of texts: the first line is read as checked and the
  // second as unchecked. "N;" also holds an empty entry, so empty text is unchecked, and "x"
  // matches neither line, so it is grayed.
  text->GetKeyList()->Add(QStringLiteral("Y;y"));
  text->GetKeyList()->Add(QStringLiteral("N;"));
  Attach(MakeGridTable(1));
  EXPECT_EQ(flag->GetCheckboxState(), cbGrayed) << "a null boolean is grayed";
  SetField("Flag", Variant(true));
  EXPECT_EQ(flag->GetCheckboxState(), cbChecked);
  EXPECT_EQ(num->GetCheckboxState(), cbChecked) << "the value exactly 1 is checked";
  SetField("Id", Variant(2));
  EXPECT_EQ(num->GetCheckboxState(), cbUnchecked);
  struct TCase {
    const char* Text;
    TCheckBoxState State;
  } cases[] = {{"y", cbChecked}, {"Y", cbChecked}, {"", cbUnchecked}, {"n", cbUnchecked}, {"x", cbGrayed}};
  for (const TCase& k : cases) {
    SetField("Name", Variant(QString::fromLatin1(k.Text)));
    EXPECT_EQ(text->GetCheckboxState(), k.State) << k.Text;
  }
  // One Edit covers all three writes, and the Cancel below drops them. Checked on the text column
  // writes "Y", the first text of its first line; grayed on the boolean writes null.
  Table->Edit();
  text->SetCheckboxState(cbChecked);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("Y"));
  num->SetCheckboxState(cbUnchecked);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 0);
  flag->SetCheckboxState(cbGrayed);
  EXPECT_TRUE(Table->FieldByName(QStringLiteral("Flag"))->IsNull());
  Table->Cancel();
}

// Numeric steps add the step value, but a null goes to 0 first. Trace: null, then 0, 1, 2; then -1
// gives 1 and +0.5 gives 1.5.
TEST_F(ColumnGridFixture, SetNextFieldValueStepsBySignAndReportsRefusals) {
  TColumnEh* price = Col("Price");
  TColumnEh* pick = Col("Name");
  for (const char* s : {"a", "b", "c"}) pick->GetPickList()->Add(QString::fromLatin1(s));
  TColumnEh* flag = Col("Flag");
  Attach(MakeGridTable(1));
  SetField("Price", Null());
  EXPECT_TRUE(price->SetNextFieldValue(1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 0.0) << "a null steps to 0 first";
  EXPECT_TRUE(price->SetNextFieldValue(1.0));
  EXPECT_TRUE(price->SetNextFieldValue(1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 2.0);
  EXPECT_TRUE(price->SetNextFieldValue(-1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 1.0) << "a negative step goes down";
  EXPECT_TRUE(price->SetNextFieldValue(0.5));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 1.5) << "a positive step goes up";
  // The record is still in edit from the steps above, so the field can be set directly; the Post
  // below stores everything at once.
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("a"));
  // Pick list a, b, c: -1 from "a" wraps to "c", and +1 from "c" wraps back to "a".
  EXPECT_TRUE(pick->SetNextFieldValue(-1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("c")) << "wraps to the last";
  EXPECT_TRUE(pick->SetNextFieldValue(1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("a"));
  // The boolean field toggles. It starts null and steps to checked, then to unchecked.
  EXPECT_TRUE(flag->SetNextFieldValue(1.0));
  EXPECT_EQ(flag->GetCheckboxState(), cbChecked);
  EXPECT_TRUE(flag->SetNextFieldValue(1.0));
  EXPECT_EQ(flag->GetCheckboxState(), cbUnchecked);
  Table->Post();
  price->SetReadOnly(true);
  EXPECT_FALSE(price->SetNextFieldValue(1.0)) << "a refused step says so";
  price->SetReadOnly(false);
  // With only insert allowed, a step on the existing record is refused and returns false.
  Grid->SetAllowedOperations({alopInsertEh});
  EXPECT_FALSE(price->SetNextFieldValue(1.0));
}

// Keys 1, 2, 3, starting at Id 1: +1 gives 2; -1 twice gives 1 and then wraps to 3; +1 from 3
// wraps to 1.
TEST_F(ColumnGridFixture, SetNextFieldValueStepsAKeyListAndLeavesATextAlone) {
  TColumnEh* id = Col("Id");
  for (const char* k : {"1", "2", "3"}) id->GetKeyList()->Add(QString::fromLatin1(k));
  for (const char* t : {"One", "Two", "Three"}) id->GetPickList()->Add(QString::fromLatin1(t));
  TColumnEh* name = Col("Name");
  Attach(MakeGridTable(1));
  ASSERT_EQ(id->GetColumnType(), ctKeyPickList);
  TField* idField = Table->FieldByName(QStringLiteral("Id"));
  EXPECT_TRUE(id->SetNextFieldValue(1.0));
  EXPECT_EQ(idField->GetAsInteger(), 2) << "the next key";
  EXPECT_TRUE(id->SetNextFieldValue(-1.0));
  EXPECT_TRUE(id->SetNextFieldValue(-1.0));
  EXPECT_EQ(idField->GetAsInteger(), 3) << "back from the first key wraps to the last";
  EXPECT_TRUE(id->SetNextFieldValue(1.0));
  EXPECT_EQ(idField->GetAsInteger(), 1) << "on from the last key wraps to the first";
  EXPECT_FALSE(name->SetNextFieldValue(1.0)) << "a text without a list has no next value";
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r1"));
  Table->Cancel();
}

// In multi-sort mode, indexes follow the order of marking: 1, 2, 3. Unmarking b closes the gap, so
// c becomes 2 and b becomes 0. Setting c to 1 pushes a to 2. The sort-marked list is ordered by
// index, so c comes first.
TEST_F(ColumnGridFixture, SortMarkingWithAndWithoutMultiSort) {
  TColumnEh* a = Col("Id");
  TColumnEh* b = Col("Name");
  TColumnEh* c = Col("Price");
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  a->GetTitle()->SetSortMarker(smDownEh);
  b->GetTitle()->SetSortMarker(smDownEh);
  c->GetTitle()->SetSortMarker(smUpEh);
  EXPECT_EQ(a->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(b->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(c->GetTitle()->GetSortIndex(), 3);
  b->GetTitle()->SetSortMarker(smNoneEh);
  EXPECT_EQ(a->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(c->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(b->GetTitle()->GetSortIndex(), 0);
  c->GetTitle()->SetSortIndex(1);
  EXPECT_EQ(c->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(a->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(Grid->GetSortMarkedColumns()->GetColumn(0), c);

  // Without multi-sort, marking b clears a's marker, so b takes index 1 and the list holds only b.
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghMultiSortMarking});
  a->GetTitle()->SetSortMarker(smNoneEh);
  c->GetTitle()->SetSortMarker(smNoneEh);
  a->GetTitle()->SetSortMarker(smDownEh);
  b->GetTitle()->SetSortMarker(smDownEh);
  EXPECT_EQ(a->GetTitle()->GetSortMarker(), smNoneEh) << "single sorting keeps one marker";
  EXPECT_EQ(b->GetTitle()->GetSortIndex(), 1);
  ASSERT_EQ(Grid->GetSortMarkedColumns()->Count(), 1);
}

// With false, clicks alternate down and up and never return to none. With true and multi-sort on,
// the third click clears the marker.
TEST_F(ColumnGridFixture, TitleClicksCycleTheMarker) {
  TColumnEh* a = Col("Id");
  std::vector<TSortMarkerEh> single, multi;
  for (int i = 0; i < 4; i++) {
    a->GetTitle()->SetNextSortMarkerValue(false);
    single.push_back(a->GetTitle()->GetSortMarker());
  }
  a->GetTitle()->SetSortMarker(smNoneEh);
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  for (int i = 0; i < 3; i++) {
    a->GetTitle()->SetNextSortMarkerValue(true);
    multi.push_back(a->GetTitle()->GetSortMarker());
  }
  EXPECT_EQ(single, (std::vector<TSortMarkerEh>{smDownEh, smUpEh, smDownEh, smUpEh}));
  EXPECT_EQ(multi, (std::vector<TSortMarkerEh>{smDownEh, smUpEh, smNoneEh}));
}

// The same down marker gives a sort-marking width of 2 in a 10-pixel column and 16 in a 100-pixel
// column.
TEST_F(ColumnGridFixture, SortMarkingWidth) {
  TColumnEh* narrow = Col("Id");
  TColumnEh* wide = Col("Name");
  narrow->SetWidth(10);
  wide->SetWidth(100);
  narrow->GetTitle()->SetSortMarker(smDownEh);
  EXPECT_EQ(narrow->GetTitle()->GetSortMarkingWidth(), 2);
  narrow->GetTitle()->SetSortMarker(smNoneEh);
  wide->GetTitle()->SetSortMarker(smDownEh);
  EXPECT_EQ(wide->GetTitle()->GetSortMarkingWidth(), 16);
}

// A width equal to DefaultWidth is not written out. MaxWidth 100 clamps 150 to 100, and -1 leaves
// the width at 100.
TEST_F(ColumnGridFixture, AssignedSettingsAndTheirStoredRule) {
  TColumnEh* c = Col("Price");
  Attach(MakeGridTable(1));
  int defaultWidth = c->DefaultWidth();
  c->SetWidth(defaultWidth);
  EXPECT_FALSE(c->IsWidthStored()) << "assigned equal to the default: not written";
  c->SetMaxWidth(100);
  c->SetWidth(150);
  EXPECT_EQ(c->GetWidth(), 100);
  c->SetWidth(-1);
  EXPECT_EQ(c->GetWidth(), 100) << "-1 only notifies";
  EXPECT_EQ(c->GetColor(), Grid->GetColor());
  int repaints = 0;
  // Price is the only column, so column 0 is c itself; the next call repeats the same colour and
  // the colour still counts as stored.
  Grid->GetColumns()->GetColumn(0)->SetColor(clRed);
  c->SetColor(clRed);
  EXPECT_TRUE(c->IsColorStored());
  (void)repaints;
  EXPECT_EQ(c->GetTitle()->GetCaption(), QStringLiteral("Price"));
  c->GetTitle()->SetCaption(QStringLiteral("Цена"));
  EXPECT_EQ(c->GetTitle()->GetCaption(), QString::fromUtf8("Цена"));
  // RestoreDefaults puts the caption back to the field name and makes the colour no longer stored.
  c->RestoreDefaults();
  EXPECT_EQ(c->GetTitle()->GetCaption(), QStringLiteral("Price"));
  EXPECT_FALSE(c->IsColorStored());
}

TEST_F(ColumnGridFixture, SetColorNotifiesOnlyOnAChange) {
  TColumnEh* c = Col("Price");
  // The counter is reset so that only the two SetColor calls below are measured; the second, with
  // the same colour, must not raise it.
  Grid->AttributePasses = 0;
  c->SetColor(clRed);
  int afterFirst = Grid->AttributePasses;
  c->SetColor(clRed);
  EXPECT_EQ(Grid->AttributePasses, afterFirst) << "the same colour again changes nothing";
}

TEST_F(ColumnGridFixture, ColumnNamesAndLookupByName) {
  Col("Id");
  Col("Name");
  Col("Price");
  Attach(MakeGridTable(1));
  // Names are built as Column_<index>_<field>. FindColumnByName compares case-sensitively, so the
  // lower-case name finds nothing.
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetName(), QStringLiteral("Column_2_Price"));
  EXPECT_EQ(Grid->GetColumns()->FindColumnByName(QStringLiteral("Column_0_Id")), Grid->GetColumns()->GetColumn(0));
  EXPECT_EQ(Grid->GetColumns()->FindColumnByName(QStringLiteral("column_0_id")), nullptr);
}

TEST_F(ColumnGridFixture, FootersBindSumsAndShowThem) {
  TColumnEh* price = Col("Price");
  Col("Name");
  // An average footer binds a sum item named after the field, and the collection finds it by
  // operation and a lower-case field name. Switching to static text removes the item, leaving the
  // collection empty.
  price->GetFooter()->SetValueType(fvtAvg);
  Grid->SetFooterRowCount(1);
  Grid->GetSumList()->SetActive(true);
  Attach(MakeGridTable(4));
  ASSERT_NE(price->GetFooter()->GetSumItem(), nullptr);
  EXPECT_EQ(price->GetFooter()->GetSumItem()->GetFieldName(), QStringLiteral("Price"));
  EXPECT_EQ(Grid->GetSumList()->GetSumCollection()->GetSumByOpAndFName(goAvg, QStringLiteral("price")),
            price->GetFooter()->GetSumItem());
  EXPECT_EQ(price->GetFooter()->GetSumValue().ToDouble(), 3.75);  // (1.5 + 3 + 4.5 + 6) / 4
  EXPECT_EQ(Grid->GetFooterValue(0, price), QStringLiteral("3,75"));
  price->GetFooter()->SetValueType(fvtStaticText);
  EXPECT_EQ(price->GetFooter()->GetSumItem(), nullptr) << "a static text needs no sum";
  price->GetFooter()->SetValue(QString::fromUtf8("Итого"));
  EXPECT_EQ(Grid->GetFooterValue(0, price), QString::fromUtf8("Итого"));
  EXPECT_EQ(Grid->GetSumList()->GetSumCollection()->GetCount(), 0);
}

TEST_F(ColumnGridFixture, FooterSumsFollowEditsDeletesAndFilters) {
  TColumnEh* price = Col("Price");
  price->GetFooter()->SetValueType(fvtSum);
  Grid->SetFooterRowCount(1);
  Grid->GetSumList()->SetActive(true);
  Attach(MakeGridTable(4));
  // Prices 1.5, 3, 4.5, 6 sum to 15. Setting the first to 10 gives 23.5, and the cancelled edit
  // leaves it there. Delete removes that first record, leaving 13.5, and the filter Price > 4
  // keeps 4.5 and 6, so 10.5.
  auto sum = [&] { return price->GetFooter()->GetSumValue().ToDouble(); };
  EXPECT_EQ(sum(), 15.0);
  SetField("Price", Variant(10.0));  // first record 1.5 -> 10
  EXPECT_EQ(sum(), 23.5);
  Table->Edit();
  Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(0);
  Table->Cancel();
  EXPECT_EQ(sum(), 23.5);
  Table->Delete();
  EXPECT_EQ(sum(), 13.5);
  Table->SetFilter(QStringLiteral("Price > 4"));
  Table->SetFiltered(true);
  Table->First();
  EXPECT_EQ(sum(), 10.5);
}

TEST_F(ColumnGridFixture, ColumnsRoundTripThroughAStream) {
  TColumnEh* a = Col("Price");
  a->SetDisplayFormat(QStringLiteral("0.##"));
  a->GetTitle()->SetCaption(QString::fromUtf8("Цена"));
  a->GetFooter()->SetValueType(fvtSum);
  Col("Name")->SetVisible(false);
  TMemoryStream s;
  Grid->GetColumns()->SaveToStream(&s);
  Grid->GetColumns()->Clear();
  // The stream is rewound after saving; otherwise loading would start reading at its end.
  s.SetPosition(0);
  Grid->GetColumns()->LoadFromStream(&s);
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 2);
  TColumnEh* b = Grid->GetColumns()->GetColumn(0);
  EXPECT_EQ(b->GetFieldName(), QStringLiteral("Price"));
  EXPECT_EQ(b->GetDisplayFormat(), QStringLiteral("0.##"));
  EXPECT_EQ(b->GetTitle()->GetCaption(), QString::fromUtf8("Цена"));
  EXPECT_EQ(b->GetFooter()->GetValueType(), fvtSum);
  EXPECT_FALSE(Grid->GetColumns()->GetColumn(1)->GetVisible());
}

// Pick-list matching ignores case, so "alpha" raises no OnNotInList event. "beta" raises it once
// and is still written to the field.
TEST_F(ColumnGridFixture, UpdateDataByColumnType) {
  TColumnEh* pick = Col("Name");
  pick->GetPickList()->Add(QStringLiteral("Alpha"));
  TColumnEh* keyed = Col("Id");
  keyed->GetKeyList()->Add(QStringLiteral("10"));
  keyed->GetKeyList()->Add(QStringLiteral("20"));
  keyed->GetPickList()->Add(QStringLiteral("ten"));
  keyed->GetPickList()->Add(QStringLiteral("twenty"));
  Attach(MakeGridTable(1));
  std::vector<String> notInList;
  pick->OnNotInList = [&](TObject*, const String& t, bool&) { notInList.push_back(t); };
  Table->Edit();
  Grid->SetSelectedIndex(0);
  Grid->SetGridEditText(QStringLiteral("alpha"));
  Grid->UpdateData();
  EXPECT_TRUE(notInList.empty()) << "found ignoring case";
  Grid->SetGridEditText(QStringLiteral("beta"));
  Grid->UpdateData();
  EXPECT_EQ(notInList, (std::vector<String>{QStringLiteral("beta")}));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("beta"));
  // On the key/pick column, the chosen text is stored as its key: "twenty" gives 20, and a text in
  // neither list leaves the field null.
  Grid->SetSelectedIndex(1);
  Grid->SetGridEditText(QStringLiteral("twenty"));
  Grid->UpdateData();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 20) << "the key of the chosen text";
  Grid->SetGridEditText(QStringLiteral("nothing"));
  Grid->UpdateData();
  EXPECT_TRUE(Table->FieldByName(QStringLiteral("Id"))->IsNull());
  Table->Cancel();
}

// The integer column accepts digits only, and GetAcceptableEditText drops the other characters, so
// "1a2b" becomes "12". A column with a key list accepts any key.
TEST_F(ColumnGridFixture, EditorKeyFilter) {
  TColumnEh* num = Col("Id");
  TColumnEh* keyed = Col("Price");
  keyed->GetKeyList()->Add(QStringLiteral("1"));
  Attach(MakeGridTable(1));
  EXPECT_TRUE(num->CanEditAcceptKey(QLatin1Char('7')));
  EXPECT_FALSE(num->CanEditAcceptKey(QLatin1Char('x')));
  EXPECT_EQ(num->GetAcceptableEditText(QStringLiteral("1a2b")), QStringLiteral("12"));
  EXPECT_TRUE(keyed->CanEditAcceptKey(QLatin1Char('x'))) << "a key list takes any key";
}

}  // namespace
