// The in-memory dataset: opening from a structure, navigation and bookmarks, the editing flow
// with cached updates on and off, sorting, key search, filter and aggregate expressions, and
// tables declared in text form resources as the program's windows declare them.
#include "grid/MemTableEh.h"

#include "classes/FormResource.h"
#include "db/DBErrors.h"

#include <gtest/gtest.h>

namespace {

String MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.Message();
  }
  return QStringLiteral("<no exception>");
}

// A table with Id (integer), Name (string 20), Price (float), D (date) made from definitions.
std::unique_ptr<TMemTableEh> MakeTable() {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  T->FieldDefs()->Add(QStringLiteral("D"), ftDate);
  T->CreateDataSet();
  return T;
}

void AddRow(TMemTableEh* T, int Id, const Variant& Name, const Variant& Price = Null()) {
  T->Append();
  T->FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(Id));
  T->FieldByName(QStringLiteral("Name"))->SetAsVariant(Name);
  T->FieldByName(QStringLiteral("Price"))->SetAsVariant(Price);
  T->Post();
}

std::vector<int> Ids(TMemTableEh* T) {
  std::vector<int> Out;
  T->First();
  while (!T->Eof()) {
    Out.push_back(T->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    T->Next();
  }
  return Out;
}

TEST(MemTable, OpensOnlyWithAStructure) {
  TMemTableEh T(nullptr);
  EXPECT_EQ(MessageOf([&] { T.Open(); }), QStringLiteral("MemTable don't have data."));
  EXPECT_FALSE(T.GetActive());
}

TEST(MemTable, DefaultFieldsFollowTheStructureAndStayVisible) {
  auto T = MakeTable();
  ASSERT_EQ(T->FieldCount(), 4);
  EXPECT_EQ(T->Fields()->Fields(1)->GetFieldName(), QStringLiteral("Name"));
  for (TField* F : *T->Fields())
    EXPECT_TRUE(F->GetVisible()) << F->GetFieldName().toStdString();
  EXPECT_EQ(T->GetMemTableData()->GetDataStruct()->GetCount(), 4);
}

TEST(MemTable, EmptyTableReadsNullNotAnError) {
  auto T = MakeTable();
  EXPECT_TRUE(T->IsEmpty());
  EXPECT_TRUE(T->FieldByName(QStringLiteral("Name"))->IsNull());
  EXPECT_EQ(T->GetRecordCount(), 0);
}

TEST(MemTable, AppendNavigateAndBookmarks) {
  auto T = MakeTable();
  for (int I = 1; I <= 5; I++)
    AddRow(T.get(), I, QStringLiteral("r%1").arg(I), I * 1.5);
  EXPECT_EQ(T->GetRecordCount(), 5);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 3, 4, 5}));
  T->SetRecNo(3);
  EXPECT_EQ(T->GetRecNo(), 3);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r3"));
  T->SetRecNo(0);
  T->SetRecNo(6);
  EXPECT_EQ(T->GetRecNo(), 3);  // ignored
  const TBookmark B = T->GetBookmark();
  T->Last();
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 5);
  T->GotoBookmark(B);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  EXPECT_FALSE(T->BookmarkValid(T->RecNoToBookmarkStr(0)));
  EXPECT_FALSE(T->BookmarkValid(T->RecNoToBookmarkStr(6)));
  EXPECT_TRUE(T->BookmarkValid(T->RecNoToBookmarkStr(5)));
  EXPECT_EQ(T->CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_EQ(T->CompareBookmarks(TBookmark(), B), -1);
  EXPECT_EQ(MessageOf([&] { T->GotoBookmark(T->RecNoToBookmarkStr(9)); }), QStringLiteral("Record not found"));
}

TEST(MemTable, FieldValuesOfEveryKind) {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("S"), ftString, 5);
  T->FieldDefs()->Add(QStringLiteral("W"), ftWideString, 10);
  T->FieldDefs()->Add(QStringLiteral("Sm"), ftSmallint);
  T->FieldDefs()->Add(QStringLiteral("L"), ftLargeint);
  T->FieldDefs()->Add(QStringLiteral("B"), ftBoolean);
  T->FieldDefs()->Add(QStringLiteral("C"), ftCurrency);
  T->FieldDefs()->Add(QStringLiteral("Bcd"), ftBCD);
  T->FieldDefs()->Add(QStringLiteral("Dt"), ftDateTime);
  T->FieldDefs()->Add(QStringLiteral("M"), ftMemo);
  T->CreateDataSet();
  T->Append();
  T->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("Длинный текст"));
  T->FieldByName(QStringLiteral("W"))->SetAsString(QStringLiteral("Ключ"));
  T->FieldByName(QStringLiteral("Sm"))->SetAsInteger(-12);
  T->FieldByName(QStringLiteral("L"))->SetAsVariant(Variant(5000000000LL));
  T->FieldByName(QStringLiteral("B"))->SetAsBoolean(true);
  T->FieldByName(QStringLiteral("C"))->SetAsFloat(12.25);
  T->FieldByName(QStringLiteral("Bcd"))->SetAsVariant(Variant("3,5"));
  T->FieldByName(QStringLiteral("Dt"))->SetAsDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 10, 0));
  T->FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("memo text"));
  T->Post();
  EXPECT_EQ(T->FieldByName(QStringLiteral("S"))->GetAsString(), QStringLiteral("Длинн"));  // at most Size characters
  EXPECT_EQ(T->FieldByName(QStringLiteral("W"))->GetAsString(), QStringLiteral("Ключ"));
  EXPECT_EQ(T->FieldByName(QStringLiteral("Sm"))->GetAsInteger(), -12);
  EXPECT_EQ(T->FieldByName(QStringLiteral("L"))->GetAsLargeInt(), 5000000000LL);
  EXPECT_TRUE(T->FieldByName(QStringLiteral("B"))->GetAsBoolean());
  EXPECT_DOUBLE_EQ(T->FieldByName(QStringLiteral("C"))->GetAsFloat(), 12.25);
  EXPECT_DOUBLE_EQ(T->FieldByName(QStringLiteral("Bcd"))->GetAsFloat(), 3.5);
  EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), T->FieldByName(QStringLiteral("Dt"))->GetAsDateTime()),
            QStringLiteral("29.02.2024 13:45:10"));
  EXPECT_EQ(T->FieldByName(QStringLiteral("M"))->GetAsString(), QStringLiteral("memo text"));
  // What is stored in the record has the descriptor's value type.
  TMemoryRecordEh* R = T->GetRec();
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->Value(2).VarType(), varSmallint);
  EXPECT_EQ(R->Value(3).VarType(), varInt64);
  EXPECT_EQ(R->Value(6).VarType(), varCurrency);
}

// Texts are stored and read back as written, whatever their first character (a byte-order mark
// included).
TEST(MemTable, TextsAreStoredAsWritten) {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("S"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("W"), ftWideString, 20);
  T->CreateDataSet();
  const String Texts[] = {String(), QStringLiteral("abc"), QStringLiteral("Ёлка и ёж"), QString(QChar(0xFEFF)) + "x",
                          QString(QChar(0xFFFE)) + "y", QStringLiteral("  padded  ")};
  for (const String& Text : Texts) {
    T->Append();
    T->FieldByName(QStringLiteral("S"))->SetAsString(Text);
    T->FieldByName(QStringLiteral("W"))->SetAsString(Text);
    T->Post();
    EXPECT_EQ(T->GetRec()->Value(0).ToString(), Text) << Text.size();
    EXPECT_EQ(T->GetRec()->Value(1).ToString(), Text) << Text.size();
    EXPECT_EQ(T->FieldByName(QStringLiteral("S"))->GetAsString(), Text);
    EXPECT_EQ(T->FieldByName(QStringLiteral("W"))->GetAsString(), Text);
    EXPECT_EQ(T->FieldByName(QStringLiteral("S"))->GetAsVariant().ToString(), Text);
  }
}

TEST(MemTable, BufferShowsLiveRecordUntilTheFirstWrite) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "a");
  T->Edit();
  TMemoryRecordEh* R = T->GetRec();
  ASSERT_NE(R, nullptr);
  R->Data()[1] = Variant("changed behind");
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("changed behind"));
  T->FieldByName(QStringLiteral("Price"))->SetAsFloat(1);
  R->Data()[1] = Variant("later");
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("changed behind"));
  T->Cancel();
}

TEST(MemTable, EditPostCancelDeleteWithoutCachedUpdates) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "a");
  AddRow(T.get(), 2, "b");
  T->First();
  T->Edit();
  T->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
  T->Post();
  EXPECT_EQ(T->GetRec()->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("A"));
  EXPECT_EQ(T->GetRec()->GetUpdateStatus(), usUnmodified);
  T->Edit();
  T->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("zzz"));
  T->Cancel();
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("A"));
  T->Insert();
  T->FieldByName(QStringLiteral("Id"))->SetAsInteger(0);
  T->Post();
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{0, 1, 2}));
  T->Last();
  T->Delete();
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{0, 1}));
  EXPECT_FALSE(T->GetMemTableData()->GetRecordsList()->HasCachedChanges());
}

TEST(MemTable, CachedUpdatesCollectAndApply) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "a");
  AddRow(T.get(), 2, "b");
  T->SetCachedUpdates(true);
  T->First();
  T->Edit();
  T->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
  T->Post();
  EXPECT_EQ(T->UpdateStatus(), usModified);
  AddRow(T.get(), 3, "c");
  EXPECT_EQ(T->UpdateStatus(), usInserted);
  T->First();
  T->Next();
  T->Delete();  // marked: leaves the view
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 3}));
  EXPECT_TRUE(T->GetMemTableData()->GetRecordsList()->HasCachedChanges());
  T->CancelUpdates();
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2}));
  T->First();
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("a"));

  T->Edit();
  T->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("B"));
  T->Post();
  EXPECT_EQ(T->ApplyUpdates(-1), 0);
  EXPECT_FALSE(T->GetMemTableData()->GetRecordsList()->HasCachedChanges());
  EXPECT_EQ(T->UpdateStatus(), usUnmodified);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("B"));
}

TEST(MemTable, PostingInASortedViewMovesTheCursorWithTheRecord) {
  auto T = MakeTable();
  for (int I : {1, 2, 3})
    AddRow(T.get(), I, QStringLiteral("n"), I * 10.0);
  T->SetSortOrder(QStringLiteral("Price DESC"));
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{3, 2, 1}));
  T->Last();  // Id 1
  T->Edit();
  T->FieldByName(QStringLiteral("Price"))->SetAsFloat(99);
  T->Post();
  EXPECT_EQ(T->GetRecNo(), 1);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  AddRow(T.get(), 4, "n", 15.0);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(MessageOf([&] { T->SetSortOrder(QStringLiteral("Price Name")); }), QStringLiteral(" Invalid token - \"Name\""));
  EXPECT_EQ(T->GetSortOrder(), QStringLiteral("Price DESC"));
}

TEST(MemTable, NullsSortFirstAscendingAndLastDescending) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "a", 5.0);
  AddRow(T.get(), 2, "b");
  AddRow(T.get(), 3, "c", 1.0);
  T->SetSortOrder(QStringLiteral("Price"));
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{2, 3, 1}));
  T->SetSortOrder(QStringLiteral("Price DESC"));
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 3, 2}));
  T->SetSortOrder(String());
  T->SortByFields(QStringLiteral("Name DESC"));  // reorders the records themselves once
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{3, 2, 1}));
}

TEST(MemTable, LocateAndLookup) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "Abc", 1.0);
  AddRow(T.get(), 2, "abd", 2.0);
  AddRow(T.get(), 3, "Ac", 3.0);
  EXPECT_TRUE(T->Locate(QStringLiteral("Name"), Variant("Ab"), {loPartialKey}));
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  EXPECT_FALSE(T->Locate(QStringLiteral("Name"), Variant("AC "), {loPartialKey}));
  EXPECT_TRUE(T->Locate(QStringLiteral("Name"), Variant("ABD"), {loCaseInsensitive}));
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 2);
  EXPECT_TRUE(T->Locate(QStringLiteral("Id;Price"), VarArrayOf({3, 3.0}), {}));
  EXPECT_EQ(T->GetRecNo(), 3);
  EXPECT_EQ(T->Lookup(QStringLiteral("Id"), Variant(1), QStringLiteral("Name")).ToString(), QStringLiteral("Abc"));
  EXPECT_EQ(T->GetRecNo(), 3);  // the cursor did not move
  EXPECT_TRUE(T->Lookup(QStringLiteral("Id"), Variant(9), QStringLiteral("Name")).IsEmpty());

  // With an index on the key the search goes through it.
  T->Close();
  T->GetIndexDefs()->Add(QStringLiteral("ByName"), QStringLiteral("Name"), {});
  T->Open();
  EXPECT_TRUE(T->Locate(QStringLiteral("Name"), Variant("Ac"), {}));
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);

  auto E = MakeTable();
  EXPECT_FALSE(E->Locate(QStringLiteral("Id"), Variant(1), {}));
}

TEST(MemTable, FilterExpressions) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "abcd", 1.0);
  AddRow(T.get(), 2, "abc", 5.0);
  AddRow(T.get(), 3, "ab", 10.0);
  AddRow(T.get(), 4, "ABCD", 20.0);
  AddRow(T.get(), 5, Null(), 30.0);
  struct Case {
    const char* Filter;
    bool CaseInsensitive;
    std::vector<int> Expected;
  };
  const Case Cases[] = {
      {"Name LIKE 'a_c%'", false, {1, 2}},
      {"Name LIKE 'a_c%'", true, {1, 2, 4}},
      {"Name LIKE '%%'", false, {1, 2, 3, 4, 5}},
      {"Name LIKE '%_'", false, {1, 2, 3, 4, 5}},
      {"Name LIKE '%cd'", false, {1}},
      {"Price > 2 AND Price <= 20", false, {2, 3, 4}},
      {"Name IS NULL", false, {5}},
      {"Name = 'abc' OR Id = 5", false, {2, 5}},
      {"Id IN (1, 3)", false, {1, 3}},
      {"UPPER(SUBSTRING(Name, 1, 2)) = 'AB'", false, {1, 2, 3, 4}},
      {"Price * 2 >= 40", false, {4, 5}},
      {"NOT (Id < 4)", false, {4, 5}},
  };
  for (const Case& C : Cases) {
    T->SetFilterOptions(C.CaseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    T->SetFiltered(false);
    T->SetFilter(QString::fromUtf8(C.Filter));
    T->SetFiltered(true);
    EXPECT_EQ(Ids(T.get()), C.Expected) << C.Filter;
  }
  T->SetFiltered(false);
  EXPECT_EQ(T->GetRecordCount(), 5);
}

TEST(MemTable, FilterFollowsEditsAndTheHandler) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "a", 1.0);
  AddRow(T.get(), 2, "b", 2.0);
  T->SetFilter(QStringLiteral("Price > 1"));
  T->SetFiltered(true);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{2}));
  AddRow(T.get(), 3, "c", 0.5);  // posted but not shown
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{2}));
  T->SetOnFilterRecord([](TDataSet* D, bool& Accept) {
    Accept = Accept && D->FieldByName(QStringLiteral("Name"))->GetAsString() != QStringLiteral("b");
  });
  EXPECT_TRUE(Ids(T.get()).empty());
}

TEST(MemTable, ExpressionEvaluationDetails) {
  auto T = MakeTable();
  AddRow(T.get(), 1, "000", 2.0);
  AddRow(T.get(), 2, Null(), Null());
  AddRow(T.get(), 3, "xyab", 4.0);
  TDataSetExprParserEh P(T.get(), dsptFilterEh);
  auto Eval = [&](const char* Text, int Row) {
    P.ParseExpression(QString::fromUtf8(Text));
    return P.IsCurRecordInFilter(T->GetMemTableData()->GetRecordsList()->GetRec(Row));
  };
  EXPECT_TRUE(Eval("TRIM(Name, '0') = ''", 0));
  EXPECT_TRUE(Eval("SUBSTRING(Name, 2) IS NULL", 1));
  EXPECT_TRUE(Eval("Name + 'x' = 'x'", 1));       // a text plus Null is the text
  EXPECT_TRUE(Eval("(Price + Price) IS NULL", 1));  // Null plus Null stays Null
  EXPECT_FALSE(Eval("Name LIKE 'xy%ab%ab%'", 2));
  EXPECT_TRUE(Eval("Name LIKE '%ab'", 2));
  EXPECT_EQ(MessageOf([&] { Eval("SUBSTRING(Name, 1, YEAR(D))", 0); }),
            QStringLiteral("Incorrect number of arguments in function <YEAR>"));

  TDataSetExprParserEh Unparsed(T.get(), dsptAggregateEh);
  EXPECT_FALSE(Unparsed.CalcAggregateValue(T->RecordsView()).ToBoolean());
  TDataSetExprParserEh A(T.get(), dsptAggregateEh);
  A.ParseExpression(QStringLiteral("AVG(Price)"));
  EXPECT_DOUBLE_EQ(A.CalcAggregateValue(T->RecordsView()).ToDouble(), 2.0);
  A.ParseExpression(QStringLiteral("COUNT(Price)"));
  EXPECT_EQ(A.CalcAggregateValue(T->RecordsView()).ToInteger(), 2);
  A.ParseExpression(QStringLiteral("COUNT(*)"));
  EXPECT_EQ(A.CalcAggregateValue(T->RecordsView()).ToInteger(), 3);
  A.ParseExpression(QStringLiteral("MAX(Name)"));
  EXPECT_EQ(A.CalcAggregateValue(T->RecordsView()).ToString(), QStringLiteral("xyab"));
  A.ParseExpression(QStringLiteral("SUM(Price * 10)"));
  EXPECT_DOUBLE_EQ(A.CalcAggregateValue(T->RecordsView()).ToDouble(), 60.0);
}

TEST(MemTable, AggregateFieldsFollowInsertsEditsAndDeletes) {
  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  T.FieldDefs()->Add(QStringLiteral("Qty"), ftFloat);
  T.CreateDataSet();
  T.Close();
  T.Fields()->Clear();
  for (const char* Name : {"Id", "Qty"}) {
    TField* F = T.FieldDefs()->Find(QString::fromLatin1(Name)) ? static_cast<TFieldDef*>(T.FieldDefs()->Find(QString::fromLatin1(Name)))->CreateField(&T) : nullptr;
    ASSERT_NE(F, nullptr);
  }
  auto* Total = new TAggregateField(&T);
  Total->SetFieldName(QStringLiteral("Total"));
  Total->SetExpression(QStringLiteral("SUM(Qty)"));
  Total->SetActive(true);
  Total->SetDataSet(&T);
  T.SetAggregatesActive(true);
  T.Open();
  auto Add = [&T](int Id, double Qty) {
    T.Append();
    T.FieldByName(QStringLiteral("Id"))->SetAsInteger(Id);
    T.FieldByName(QStringLiteral("Qty"))->SetAsFloat(Qty);
    T.Post();
  };
  Add(1, 2.5);
  Add(2, 4);
  EXPECT_DOUBLE_EQ(Total->GetAsVariant().ToDouble(), 6.5);
  T.First();
  T.Edit();
  T.FieldByName(QStringLiteral("Qty"))->SetAsFloat(10);
  T.Post();
  EXPECT_DOUBLE_EQ(Total->GetAsVariant().ToDouble(), 14.0);
  T.Delete();
  EXPECT_DOUBLE_EQ(Total->GetAsVariant().ToDouble(), 4.0);
}

TEST(MemTable, RowEventsReachRegisteredReceivers) {
  struct Receiver : TComponent, IMTEventReceiverEh {
    std::vector<std::pair<TMTViewEventTypeEh, int>> Events;
    Receiver() : TComponent(nullptr) {}
    void MTViewDataEvent(int RowNum, TMTViewEventTypeEh Event, int) override { Events.push_back({Event, RowNum}); }
  };
  auto T = MakeTable();
  Receiver R;
  T->RegisterEventReceiver(&R);
  AddRow(T.get(), 1, "a");
  AddRow(T.get(), 2, "b");
  using P = std::pair<TMTViewEventTypeEh, int>;
  // Append: the pending row, the posted record (counted while the pending row still stands
  // before it), then the pending row goes.
  EXPECT_EQ(R.Events, (std::vector<P>{{mtRowInsertedEh, 0}, {mtRowInsertedEh, 1}, {mtRowDeletedEh, 0},
                                       {mtRowInsertedEh, 1}, {mtRowInsertedEh, 2}, {mtRowDeletedEh, 1}}));
  R.Events.clear();
  T->DisableControls();
  for (int I = 0; I < 20; I++)
    AddRow(T.get(), 10 + I, "x");
  T->EnableControls();
  EXPECT_EQ(R.Events, (std::vector<P>{{mtViewDataChangedEh, -1}}));
  T->UnregisterEventReceiver(&R);
}

TEST(MemTable, InstantReadShowsAnyRowWithoutMovingTheCursor) {
  auto T = MakeTable();
  for (int I = 1; I <= 3; I++)
    AddRow(T.get(), I, QStringLiteral("r%1").arg(I));
  T->First();
  T->InstantReadEnter(2);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  T->InstantReadEnter(1);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 2);
  T->InstantReadLeave();
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  T->InstantReadLeave();
  EXPECT_EQ(T->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  EXPECT_EQ(MessageOf([&] { T->InstantReadLeave(); }), QStringLiteral("TCustomMemTableEh not in instant read mode."));
  EXPECT_EQ(T->InstantReadRowCount(), 3);
}

// ---- tables in text form resources

const char* const OneRecordForm = R"(object mtMon: TMemTableEh
  Active = True
  object mtMonZadI: TFloatField
    FieldName = 'ZadI'
  end
  object mtMonName: TStringField
    FieldName = 'Name'
    Size = 10
  end
  object MemTableData: TMemTableDataEh
    object DataStruct: TMTDataStructEh
      object ZadI: TMTNumericDataFieldEh
        FieldName = 'ZadI'
        NumericDataType = fdtFloatEh
        Alignment = taLeftJustify
        DisplayWidth = 0
        Required = False
        Visible = False
        currency = False
        Precision = 15
      end
      object Name: TMTStringDataFieldEh
        FieldName = 'Name'
        StringDataType = fdtStringEh
        DisplayWidth = 0
        Required = False
        Visible = False
        Size = 10
      end
    end
    object RecordsList: TRecordsListEh
    end
  end
end
)";

TEST(MemTable, OneRecordTableFromAFormIsEditedByFieldNameAndPosted) {
  RegisterMemTableEhClasses();
  TComponent* Root = ReadComponentText(QByteArray(OneRecordForm), QStringLiteral("mtMon.txt"), nullptr);
  std::unique_ptr<TComponent> Owner(Root);
  auto* T = dynamic_cast<TMemTableEh*>(Root);
  ASSERT_NE(T, nullptr);
  EXPECT_TRUE(T->GetActive());
  EXPECT_EQ(T->GetRecordCount(), 0);
  T->Edit();  // an empty table appends its record
  EXPECT_EQ(T->State(), dsInsert);
  T->FieldByName(QStringLiteral("ZadI"))->SetAsFloat(12.5);
  T->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ток"));
  T->Post();
  ASSERT_EQ(T->GetRecordCount(), 1);
  for (double V : {1.0, 2.0}) {  // the monitoring cycle: edit, assign, post
    T->Edit();
    T->FieldByName(QStringLiteral("ZadI"))->SetAsFloat(V);
    T->Post();
  }
  EXPECT_EQ(T->GetRecordCount(), 1);
  EXPECT_DOUBLE_EQ(T->FieldByName(QStringLiteral("ZadI"))->GetAsFloat(), 2.0);
  EXPECT_EQ(T->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("Ток"));
}

TEST(MemTable, StoredRowsRoundTripThroughAFormResource) {
  RegisterMemTableEhClasses();
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->SetName(QStringLiteral("mtData"));
  T->FieldDefs()->Add(QStringLiteral("Key"), ftAutoInc);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("Val"), ftFloat);
  T->CreateDataSet();
  T->GetAutoIncrement()->SetInitValue(1);
  T->GetAutoIncrement()->SetStep(1);
  for (const char* Name : {"первый", "second"}) {
    T->Append();
    T->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(Name));
    T->FieldByName(QStringLiteral("Val"))->SetAsFloat(0.25);
    T->Post();
  }
  T->Append();
  T->Post();  // a row of Nulls apart from its key
  T->Close();
  const QByteArray Text = WriteComponentText(T.get());
  EXPECT_TRUE(Text.contains("AutoIncCurValue = 4")) << Text.constData();
  EXPECT_TRUE(Text.contains("Data = {")) << Text.constData();

  std::unique_ptr<TComponent> Back(ReadComponentText(Text, QStringLiteral("mtData.txt"), nullptr));
  auto* U = dynamic_cast<TMemTableEh*>(Back.get());
  ASSERT_NE(U, nullptr);
  EXPECT_EQ(WriteComponentText(U), Text);
  U->Open();
  ASSERT_EQ(U->GetRecordCount(), 3);
  U->First();
  EXPECT_EQ(U->FieldByName(QStringLiteral("Key"))->GetAsInteger(), 1);
  EXPECT_EQ(U->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("первый"));
  U->Last();
  EXPECT_TRUE(U->FieldByName(QStringLiteral("Name"))->IsNull());
  U->Append();
  U->Post();
  EXPECT_EQ(U->FieldByName(QStringLiteral("Key"))->GetAsInteger(), 4);  // the counter came back
}

TEST(MemTable, EmptyTableWritesNoRows) {
  RegisterMemTableEhClasses();
  auto T = MakeTable();
  T->SetName(QStringLiteral("mtEmpty"));
  T->Close();
  const QByteArray Text = WriteComponentText(T.get());
  EXPECT_TRUE(Text.contains("object MemTableData: TMemTableDataEh"));
  EXPECT_FALSE(Text.contains("Data = {"));
  EXPECT_FALSE(Text.contains("AutoIncCurValue"));
}

}  // namespace
