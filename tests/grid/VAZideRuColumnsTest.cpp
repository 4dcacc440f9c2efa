// The data grid's column model: the cell text with display formats and the decimal comma, key
// and pick lists, check-box states, stepping values, sort marking, assigned settings, footers
// and their sums, and column names.
#include "VAZideRuTestSupport.h"

#include "system/Format.h"

namespace {

struct ColumnGrid : GridFixture {
  TColumnEh* Col(const char* Field) {
    TColumnEh* C = Grid->GetColumns()->Add();
    C->SetFieldName(QString::fromLatin1(Field));
    return C;
  }
  void SetField(const char* Field, const Variant& V) {
    Table->Edit();
    Table->FieldByName(QString::fromLatin1(Field))->SetAsVariant(V);
    Table->Post();
  }
};

TEST_F(ColumnGrid, DisplayFormatsOfTheProgramWithTheDecimalComma) {
  TColumnEh* C = Col("Price");
  Attach(MakeGridTable(1));
  struct Case {
    const char* Format;
    double Value;
    const char* Text;
  } Cases[] = {
      {"0.00", 1.5, "1,50"},         {"0.0", 2.25, "2,3"},          {"0.#", 3.0, "3"},
      {"0.#", 3.14, "3,1"},          {"0.##", 0.125, "0,13"},        {"0.###", 12.3456, "12,346"},
      {"0.#####", 1.0 / 3, "0,33333"}, {"0.#######", 2.5, "2,5"},     {"0.##########", 0.1, "0,1"},
      {"#", 42.4, "42"},             {"#", 0.0, ""},                {"<#", 7.0, "<7"},
      {">#", 7.0, ">7"},             {"0.00", -0.5, "-0,50"},
  };
  for (const Case& K : Cases) {
    C->SetDisplayFormat(QString::fromLatin1(K.Format));
    SetField("Price", Variant(K.Value));
    EXPECT_EQ(C->DisplayText(), QString::fromLatin1(K.Text)) << K.Format << " " << K.Value;
  }
  SetField("Price", Null());
  EXPECT_EQ(C->DisplayText(), String()) << "a null float shows nothing";
}

TEST_F(ColumnGrid, FormatOnAFieldItCannotFormatShowsNothing) {
  TColumnEh* C = Col("Name");
  Attach(MakeGridTable(1));
  EXPECT_EQ(C->DisplayText(), QStringLiteral("r1"));
  C->SetDisplayFormat(QStringLiteral("0.00"));
  EXPECT_EQ(C->DisplayText(), String());
}

TEST_F(ColumnGrid, KeyListShowsPickListTexts) {
  TColumnEh* C = Col("Id");
  C->GetKeyList()->Add(QStringLiteral("1"));
  C->GetKeyList()->Add(QStringLiteral("2"));
  C->GetPickList()->Add(QStringLiteral("One"));
  Attach(MakeGridTable(2));
  EXPECT_EQ(C->GetColumnType(), ctKeyPickList);
  EXPECT_EQ(C->DisplayText(), QStringLiteral("One"));
  Table->Next();
  EXPECT_EQ(C->DisplayText(), String()) << "index 1 is beyond the pick list";
  C->SetNotInKeyListIndex(0);
  EXPECT_EQ(C->DisplayText(), QStringLiteral("One"));
}

TEST_F(ColumnGrid, ColumnTypes) {
  TColumnEh* Flag = Col("Flag");
  TColumnEh* Pick = Col("Name");
  Pick->GetPickList()->Add(QStringLiteral("a"));
  TColumnEh* Plain = Col("Price");
  Attach(MakeGridTable(1));
  EXPECT_EQ(Flag->GetColumnType(), ctCheckboxes) << "a boolean field shows a check box";
  EXPECT_EQ(Pick->GetColumnType(), ctPickList);
  EXPECT_EQ(Plain->GetColumnType(), ctCommon);
  EXPECT_TRUE(Pick->GetWordWrap()) << "string fields wrap by default";
  EXPECT_FALSE(Plain->GetWordWrap());
  EXPECT_FALSE(Flag->GetTextEditing());
}

TEST_F(ColumnGrid, CheckBoxStates) {
  TColumnEh* Flag = Col("Flag");
  TColumnEh* Num = Col("Id");
  Num->SetCheckboxes(true);
  TColumnEh* Text = Col("Name");
  Text->SetCheckboxes(true);
  Text->GetKeyList()->Add(QStringLiteral("Y;y"));
  Text->GetKeyList()->Add(QStringLiteral("N;"));
  Attach(MakeGridTable(1));
  EXPECT_EQ(Flag->GetCheckboxState(), cbGrayed) << "a null boolean is grayed";
  SetField("Flag", Variant(true));
  EXPECT_EQ(Flag->GetCheckboxState(), cbChecked);
  EXPECT_EQ(Num->GetCheckboxState(), cbChecked) << "the value exactly 1 is checked";
  SetField("Id", Variant(2));
  EXPECT_EQ(Num->GetCheckboxState(), cbUnchecked);
  struct Case {
    const char* Text;
    TCheckBoxState State;
  } Cases[] = {{"y", cbChecked}, {"Y", cbChecked}, {"", cbUnchecked}, {"n", cbUnchecked}, {"x", cbGrayed}};
  for (const Case& K : Cases) {
    SetField("Name", Variant(QString::fromLatin1(K.Text)));
    EXPECT_EQ(Text->GetCheckboxState(), K.State) << K.Text;
  }
  Table->Edit();
  Text->SetCheckboxState(cbChecked);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("Y"));
  Num->SetCheckboxState(cbUnchecked);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 0);
  Flag->SetCheckboxState(cbGrayed);
  EXPECT_TRUE(Table->FieldByName(QStringLiteral("Flag"))->IsNull());
  Table->Cancel();
}

TEST_F(ColumnGrid, SetNextFieldValueStepsBySignAndReportsRefusals) {
  TColumnEh* Price = Col("Price");
  TColumnEh* Pick = Col("Name");
  for (const char* S : {"a", "b", "c"}) Pick->GetPickList()->Add(QString::fromLatin1(S));
  TColumnEh* Flag = Col("Flag");
  Attach(MakeGridTable(1));
  SetField("Price", Null());
  EXPECT_TRUE(Price->SetNextFieldValue(1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 0.0) << "a null steps to 0 first";
  EXPECT_TRUE(Price->SetNextFieldValue(1.0));
  EXPECT_TRUE(Price->SetNextFieldValue(1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 2.0);
  EXPECT_TRUE(Price->SetNextFieldValue(-1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 1.0) << "a negative step goes down";
  EXPECT_TRUE(Price->SetNextFieldValue(0.5));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 1.5) << "a positive step goes up";
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("a"));
  EXPECT_TRUE(Pick->SetNextFieldValue(-1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("c")) << "wraps to the last";
  EXPECT_TRUE(Pick->SetNextFieldValue(1.0));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("a"));
  EXPECT_TRUE(Flag->SetNextFieldValue(1.0));
  EXPECT_EQ(Flag->GetCheckboxState(), cbChecked);
  EXPECT_TRUE(Flag->SetNextFieldValue(1.0));
  EXPECT_EQ(Flag->GetCheckboxState(), cbUnchecked);
  Table->Post();
  Price->SetReadOnly(true);
  EXPECT_FALSE(Price->SetNextFieldValue(1.0)) << "a refused step says so";
  Price->SetReadOnly(false);
  Grid->SetAllowedOperations({alopInsertEh});
  EXPECT_FALSE(Price->SetNextFieldValue(1.0));
}

TEST_F(ColumnGrid, SortMarkingWithAndWithoutMultiSort) {
  TColumnEh* A = Col("Id");
  TColumnEh* B = Col("Name");
  TColumnEh* C = Col("Price");
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  A->GetTitle()->SetSortMarker(smDownEh);
  B->GetTitle()->SetSortMarker(smDownEh);
  C->GetTitle()->SetSortMarker(smUpEh);
  EXPECT_EQ(A->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(B->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(C->GetTitle()->GetSortIndex(), 3);
  B->GetTitle()->SetSortMarker(smNoneEh);
  EXPECT_EQ(A->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(C->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(B->GetTitle()->GetSortIndex(), 0);
  C->GetTitle()->SetSortIndex(1);
  EXPECT_EQ(C->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(A->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(Grid->GetSortMarkedColumns()->GetColumn(0), C);

  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghMultiSortMarking});
  A->GetTitle()->SetSortMarker(smNoneEh);
  C->GetTitle()->SetSortMarker(smNoneEh);
  A->GetTitle()->SetSortMarker(smDownEh);
  B->GetTitle()->SetSortMarker(smDownEh);
  EXPECT_EQ(A->GetTitle()->GetSortMarker(), smNoneEh) << "single sorting keeps one marker";
  EXPECT_EQ(B->GetTitle()->GetSortIndex(), 1);
  ASSERT_EQ(Grid->GetSortMarkedColumns()->Count(), 1);
}

TEST_F(ColumnGrid, TitleClicksCycleTheMarker) {
  TColumnEh* A = Col("Id");
  std::vector<TSortMarkerEh> Single, Multi;
  for (int I = 0; I < 4; I++) {
    A->GetTitle()->SetNextSortMarkerValue(false);
    Single.push_back(A->GetTitle()->GetSortMarker());
  }
  A->GetTitle()->SetSortMarker(smNoneEh);
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  for (int I = 0; I < 3; I++) {
    A->GetTitle()->SetNextSortMarkerValue(true);
    Multi.push_back(A->GetTitle()->GetSortMarker());
  }
  EXPECT_EQ(Single, (std::vector<TSortMarkerEh>{smDownEh, smUpEh, smDownEh, smUpEh}));
  EXPECT_EQ(Multi, (std::vector<TSortMarkerEh>{smDownEh, smUpEh, smNoneEh}));
}

TEST_F(ColumnGrid, SortMarkingWidth) {
  TColumnEh* Narrow = Col("Id");
  TColumnEh* Wide = Col("Name");
  Narrow->SetWidth(10);
  Wide->SetWidth(100);
  Narrow->GetTitle()->SetSortMarker(smDownEh);
  EXPECT_EQ(Narrow->GetTitle()->GetSortMarkingWidth(), 2);
  Narrow->GetTitle()->SetSortMarker(smNoneEh);
  Wide->GetTitle()->SetSortMarker(smDownEh);
  EXPECT_EQ(Wide->GetTitle()->GetSortMarkingWidth(), 16);
}

TEST_F(ColumnGrid, AssignedSettingsAndTheirStoredRule) {
  TColumnEh* C = Col("Price");
  Attach(MakeGridTable(1));
  int Default = C->DefaultWidth();
  C->SetWidth(Default);
  EXPECT_FALSE(C->IsWidthStored()) << "assigned equal to the default: not written";
  C->SetMaxWidth(100);
  C->SetWidth(150);
  EXPECT_EQ(C->GetWidth(), 100);
  C->SetWidth(-1);
  EXPECT_EQ(C->GetWidth(), 100) << "-1 only notifies";
  EXPECT_EQ(C->GetColor(), Grid->GetColor());
  int Repaints = 0;
  Grid->GetColumns()->GetColumn(0)->SetColor(clRed);
  C->SetColor(clRed);
  EXPECT_TRUE(C->IsColorStored());
  (void)Repaints;
  EXPECT_EQ(C->GetTitle()->GetCaption(), QStringLiteral("Price"));
  C->GetTitle()->SetCaption(QStringLiteral("Цена"));
  EXPECT_EQ(C->GetTitle()->GetCaption(), QString::fromUtf8("Цена"));
  C->RestoreDefaults();
  EXPECT_EQ(C->GetTitle()->GetCaption(), QStringLiteral("Price"));
  EXPECT_FALSE(C->IsColorStored());
}

TEST_F(ColumnGrid, SetColorNotifiesOnlyOnAChange) {
  TColumnEh* C = Col("Price");
  Grid->AttributePasses = 0;
  C->SetColor(clRed);
  int AfterFirst = Grid->AttributePasses;
  C->SetColor(clRed);
  EXPECT_EQ(Grid->AttributePasses, AfterFirst) << "the same colour again changes nothing";
}

TEST_F(ColumnGrid, ColumnNamesAndLookupByName) {
  Col("Id");
  Col("Name");
  Col("Price");
  Attach(MakeGridTable(1));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetName(), QStringLiteral("Column_2_Price"));
  EXPECT_EQ(Grid->GetColumns()->FindColumnByName(QStringLiteral("Column_0_Id")), Grid->GetColumns()->GetColumn(0));
  EXPECT_EQ(Grid->GetColumns()->FindColumnByName(QStringLiteral("column_0_id")), nullptr);
}

TEST_F(ColumnGrid, FootersBindSumsAndShowThem) {
  TColumnEh* Price = Col("Price");
  Col("Name");
  Price->GetFooter()->SetValueType(fvtAvg);
  Grid->SetFooterRowCount(1);
  Grid->GetSumList()->SetActive(true);
  Attach(MakeGridTable(4));
  ASSERT_NE(Price->GetFooter()->GetSumItem(), nullptr);
  EXPECT_EQ(Price->GetFooter()->GetSumItem()->GetFieldName(), QStringLiteral("Price"));
  EXPECT_EQ(Grid->GetSumList()->GetSumCollection()->GetSumByOpAndFName(goAvg, QStringLiteral("price")),
            Price->GetFooter()->GetSumItem());
  EXPECT_EQ(Price->GetFooter()->GetSumValue().ToDouble(), 3.75);  // (1.5 + 3 + 4.5 + 6) / 4
  EXPECT_EQ(Grid->GetFooterValue(0, Price), QStringLiteral("3,75"));
  Price->GetFooter()->SetValueType(fvtStaticText);
  EXPECT_EQ(Price->GetFooter()->GetSumItem(), nullptr) << "a static text needs no sum";
  Price->GetFooter()->SetValue(QString::fromUtf8("Итого"));
  EXPECT_EQ(Grid->GetFooterValue(0, Price), QString::fromUtf8("Итого"));
  EXPECT_EQ(Grid->GetSumList()->GetSumCollection()->GetCount(), 0);
}

TEST_F(ColumnGrid, FooterSumsFollowEditsDeletesAndFilters) {
  TColumnEh* Price = Col("Price");
  Price->GetFooter()->SetValueType(fvtSum);
  Grid->SetFooterRowCount(1);
  Grid->GetSumList()->SetActive(true);
  Attach(MakeGridTable(4));
  auto Sum = [&] { return Price->GetFooter()->GetSumValue().ToDouble(); };
  EXPECT_EQ(Sum(), 15.0);
  SetField("Price", Variant(10.0));  // first record 1.5 -> 10
  EXPECT_EQ(Sum(), 23.5);
  Table->Edit();
  Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(0);
  Table->Cancel();
  EXPECT_EQ(Sum(), 23.5);
  Table->Delete();
  EXPECT_EQ(Sum(), 13.5);
  Table->SetFilter(QStringLiteral("Price > 4"));
  Table->SetFiltered(true);
  Table->First();
  EXPECT_EQ(Sum(), 10.5);
}

TEST_F(ColumnGrid, ColumnsRoundTripThroughAStream) {
  TColumnEh* A = Col("Price");
  A->SetDisplayFormat(QStringLiteral("0.##"));
  A->GetTitle()->SetCaption(QString::fromUtf8("Цена"));
  A->GetFooter()->SetValueType(fvtSum);
  Col("Name")->SetVisible(false);
  TMemoryStream S;
  Grid->GetColumns()->SaveToStream(&S);
  Grid->GetColumns()->Clear();
  S.SetPosition(0);
  Grid->GetColumns()->LoadFromStream(&S);
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 2);
  TColumnEh* B = Grid->GetColumns()->GetColumn(0);
  EXPECT_EQ(B->GetFieldName(), QStringLiteral("Price"));
  EXPECT_EQ(B->GetDisplayFormat(), QStringLiteral("0.##"));
  EXPECT_EQ(B->GetTitle()->GetCaption(), QString::fromUtf8("Цена"));
  EXPECT_EQ(B->GetFooter()->GetValueType(), fvtSum);
  EXPECT_FALSE(Grid->GetColumns()->GetColumn(1)->GetVisible());
}

TEST_F(ColumnGrid, UpdateDataByColumnType) {
  TColumnEh* Pick = Col("Name");
  Pick->GetPickList()->Add(QStringLiteral("Alpha"));
  TColumnEh* Keyed = Col("Id");
  Keyed->GetKeyList()->Add(QStringLiteral("10"));
  Keyed->GetKeyList()->Add(QStringLiteral("20"));
  Keyed->GetPickList()->Add(QStringLiteral("ten"));
  Keyed->GetPickList()->Add(QStringLiteral("twenty"));
  Attach(MakeGridTable(1));
  std::vector<String> NotInList;
  Pick->OnNotInList = [&](TObject*, const String& T, bool&) { NotInList.push_back(T); };
  Table->Edit();
  Grid->SetSelectedIndex(0);
  Grid->SetGridEditText(QStringLiteral("alpha"));
  Grid->UpdateData();
  EXPECT_TRUE(NotInList.empty()) << "found ignoring case";
  Grid->SetGridEditText(QStringLiteral("beta"));
  Grid->UpdateData();
  EXPECT_EQ(NotInList, (std::vector<String>{QStringLiteral("beta")}));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("beta"));
  Grid->SetSelectedIndex(1);
  Grid->SetGridEditText(QStringLiteral("twenty"));
  Grid->UpdateData();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 20) << "the key of the chosen text";
  Grid->SetGridEditText(QStringLiteral("nothing"));
  Grid->UpdateData();
  EXPECT_TRUE(Table->FieldByName(QStringLiteral("Id"))->IsNull());
  Table->Cancel();
}

TEST_F(ColumnGrid, EditorKeyFilter) {
  TColumnEh* Num = Col("Id");
  TColumnEh* Keyed = Col("Price");
  Keyed->GetKeyList()->Add(QStringLiteral("1"));
  Attach(MakeGridTable(1));
  EXPECT_TRUE(Num->CanEditAcceptKey(QLatin1Char('7')));
  EXPECT_FALSE(Num->CanEditAcceptKey(QLatin1Char('x')));
  EXPECT_EQ(Num->GetAcceptableEditText(QStringLiteral("1a2b")), QStringLiteral("12"));
  EXPECT_TRUE(Keyed->CanEditAcceptKey(QLatin1Char('x'))) << "a key list takes any key";
}

}  // namespace
