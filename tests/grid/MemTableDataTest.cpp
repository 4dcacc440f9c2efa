// Record storage of the in-memory table: descriptors and type conversion on store, records and
// their versions, the change log with cached updates on and off, the notification order, key
// indexes through every notification, records views with sort order and aggregates, and the
// stored rows of a form stream.
#include "grid/MemTableDataEh.h"

#include "classes/Filer.h"
#include "classes/Streams.h"
#include "db/DBErrors.h"

#include <gtest/gtest.h>

namespace {

// A container with the fields Id (integer), Name (string 20), Price (float), D (date).
struct Table {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  Table() {
    auto* S = Data.GetDataStruct();
    Add(S, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Id");
    Add(S, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Name")->SetSize(20);
    Add(S, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Price");
    Add(S, &CreateDataFieldOf<TMTDateTimeDataFieldEh>, ftDate, "D");
  }
  static TMTDataFieldEh* Add(TMTDataStructEh* S, TMTDataFieldClassEh Cls, TFieldType T, const char* Name) {
    TMTDataFieldEh* F = S->CreateField(Cls);
    F->AssignDataType(T);
    F->SetFieldName(QString::fromLatin1(Name));
    F->SetName(F->CreateUniqueName(F->GetFieldName()));
    return F;
  }
  TMemoryRecordEh* Append(int Id, const Variant& Name, double Price = 0) {
    TMemoryRecordEh* R = List->NewRecord();
    R->SetDataValue(0, dvvValueEh, Variant(Id));
    R->SetDataValue(1, dvvValueEh, Name);
    R->SetDataValue(2, dvvValueEh, Variant(Price));
    try {
      List->AddRecord(R);
    } catch (...) {
      delete R;
      throw;
    }
    return R;
  }
};

// Records every notification that reaches an observer.
struct Recorder : TRecordsListNotificatorEh {
  std::vector<std::pair<TRecordsListNotification, int>> Events;
  Recorder() : TRecordsListNotificatorEh(nullptr) {
    OnDataEvent = [this](TMemoryRecordEh*, int Index, TRecordsListNotification A) { Events.push_back({A, Index}); };
  }
};

String MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.Message();
  }
  return QStringLiteral("<no exception>");
}

// ---- descriptors

TEST(MemTableData, DescriptorTypesAndValueTypes) {
  struct Case {
    TFieldType Type;
    TVarType VarType;
    bool DinaSize;
  };
  const Case Cases[] = {
      {ftString, varString, true},     {ftWideString, varOleStr, true}, {ftSmallint, varSmallint, false},
      {ftInteger, varInteger, false},  {ftAutoInc, varInteger, false},  {ftFloat, varDouble, false},
      {ftCurrency, varCurrency, false}, {ftBCD, varCurrency, false},    {ftLargeint, varInt64, false},
      {ftBoolean, varBoolean, false},  {ftDate, varDate, false},        {ftDateTime, varDate, false},
      {ftMemo, varString, false},      {ftVariant, varVariant, false},  {ftBytes, varArray | varByte, true},
  };
  TMemTableDataEh Data(nullptr);
  for (const Case& C : Cases) {
    TMTDataFieldClassEh Cls = DefaultDataFieldClassForType(C.Type);
    ASSERT_NE(Cls, nullptr) << int(C.Type);
    TMTDataFieldEh* F = Data.GetDataStruct()->CreateField(Cls);
    F->AssignDataType(C.Type);
    EXPECT_EQ(F->GetDataType(), C.Type);
    EXPECT_EQ(F->GetVarDataType(), C.VarType) << int(C.Type);
    EXPECT_EQ(F->CanDinaSize(), C.DinaSize) << int(C.Type);
  }
  EXPECT_EQ(DefaultDataFieldClassForType(ftADT), nullptr);
  EXPECT_EQ(DefaultDataFieldClassForType(ftDataSet), nullptr);
}

TEST(MemTableData, DescriptorChecks) {
  Table T;
  auto* S = T.Data.GetDataStruct();
  TMTDataFieldEh* Name = S->FieldByName(QStringLiteral("name"));
  EXPECT_EQ(MessageOf([&] { S->FindField(QStringLiteral("Id"))->SetFieldName(QStringLiteral("NAME")); }),
            QStringLiteral("Duplicate field name 'NAME'"));
  Name->SetFieldName(QStringLiteral("NAME"));  // a case variant of its own name passes
  EXPECT_EQ(Name->GetFieldName(), QStringLiteral("NAME"));
  EXPECT_EQ(MessageOf([&] { S->FindField(QStringLiteral("Id"))->SetFieldName(String()); }),
            QStringLiteral("SFieldNameMissing"));
  EXPECT_EQ(MessageOf([&] { S->FindField(QStringLiteral("Id"))->SetSize(4); }), QStringLiteral("Invalid field size"));
  EXPECT_EQ(MessageOf([&] { S->FieldByName(QStringLiteral("Nope")); }), QStringLiteral("DataStruct: Field 'Nope' not found"));
  EXPECT_EQ(MessageOf([&] { S->FindField(QStringLiteral("Id"))->AssignDataType(ftString); }),
            QStringLiteral("Can not assign DataType from Field"));
}

TEST(MemTableData, UniqueNamesAndFieldLists) {
  Table T;
  auto* S = T.Data.GetDataStruct();
  TMTDataFieldEh* F = S->CreateField(&CreateDataFieldOf<TMTStringDataFieldEh>);
  EXPECT_EQ(F->CreateUniqueName(QStringLiteral("1st field")), QStringLiteral("MTStringDataFieldEh1stfield"));
  F->SetName(QStringLiteral("MTStringDataFieldEh1stfield"));
  TMTDataFieldEh* G = S->CreateField(&CreateDataFieldOf<TMTStringDataFieldEh>);
  EXPECT_EQ(G->CreateUniqueName(QStringLiteral("1st field")), QStringLiteral("MTStringDataFieldEh1stfield2"));
  EXPECT_EQ(G->CreateUniqueName(QStringLiteral("N1")), QStringLiteral("N1"));

  EXPECT_EQ(S->FieldsIndex(QStringLiteral("Price; Id")), (std::vector<int>{2, 0}));
  EXPECT_TRUE(S->FieldsIndex(QStringLiteral("Nope")).empty());
  EXPECT_EQ(MessageOf([&] { S->FieldsIndex(QStringLiteral("Id;Nope")); }),
            QStringLiteral("DataStruct: Field 'Nope' not found"));
  EXPECT_NE(F->FieldId(), G->FieldId());
}

TEST(MemTableData, AssignCopiesDescriptorsButNotSizeOfNumerics) {
  TMemTableDataEh A(nullptr);
  TMTDataFieldEh* N = Table::Add(A.GetDataStruct(), &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Amount");
  N->SetDisplayWidth(7);
  N->SetVisible(false);
  static_cast<TMTNumericDataFieldEh*>(N)->SetDisplayFormat(QStringLiteral("0.00"));
  TMemTableDataEh B(nullptr);
  B.GetDataStruct()->Assign(A.GetDataStruct());
  ASSERT_EQ(B.GetDataStruct()->GetCount(), 1);
  auto* Copy = dynamic_cast<TMTNumericDataFieldEh*>(B.GetDataStruct()->GetDataField(0));
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->GetFieldName(), QStringLiteral("Amount"));
  EXPECT_EQ(Copy->GetDisplayWidth(), 7);
  EXPECT_FALSE(Copy->GetVisible());
  EXPECT_EQ(Copy->GetDisplayFormat(), QStringLiteral("0.00"));
  EXPECT_EQ(Copy->GetDataType(), ftFloat);

  Table T;
  T.Append(1, "x");
  EXPECT_EQ(MessageOf([&] { T.Data.GetDataStruct()->Assign(A.GetDataStruct()); }),
            QStringLiteral("Can not assign struct for not empty list of records"));
}

// Committing a restructure pairs every descriptor of the new structure with the descriptor of the
// same identity in force (renamed ones too); added ones pair with nothing; the structure in force
// and the records stay as they were.
TEST(MemTableData, CommitRestructPairsDescriptorsByIdentity) {
  Table T;
  T.Append(1, "a", 2.5);
  TMTDataStructEh* InForce = T.Data.GetDataStruct();
  std::vector<TMTDataFieldEh*> Old;
  for (int I = 0; I < InForce->GetCount(); I++)
    Old.push_back(InForce->GetDataField(I));

  TMTDataStructEh* New = T.Data.BeginRestruct();
  ASSERT_EQ(New->GetCount(), 4);
  EXPECT_EQ(New->GetDataField(0)->PairedField(), nullptr);  // nothing is paired before the commit
  New->GetDataField(1)->SetFieldName(QStringLiteral("Title"));
  delete New->GetDataField(2);  // Price goes
  TMTDataFieldEh* Added = Table::Add(New, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Extra");
  for (TMTDataFieldEh* F : Old)
    EXPECT_NE(Added->FieldId(), F->FieldId());
  T.Data.CommitRestruct();

  EXPECT_FALSE(T.Data.RestructMode());
  ASSERT_EQ(New->GetCount(), 4);
  struct Pair {
    const char* NewName;
    TMTDataFieldEh* Expected;
  };
  const Pair Pairs[] = {{"Id", Old[0]}, {"Title", Old[1]}, {"D", Old[3]}, {"Extra", nullptr}};
  for (const Pair& P : Pairs) {
    TMTDataFieldEh* F = New->FindField(QString::fromLatin1(P.NewName));
    ASSERT_NE(F, nullptr) << P.NewName;
    EXPECT_EQ(F->PairedField(), P.Expected) << P.NewName;
  }
  for (TMTDataFieldEh* F : Old)
    EXPECT_EQ(F->PairedField(), nullptr);
  ASSERT_EQ(InForce->GetCount(), 4);
  EXPECT_EQ(InForce->GetDataField(1)->GetFieldName(), QStringLiteral("Name"));
  EXPECT_EQ(InForce->GetDataField(2)->GetFieldName(), QStringLiteral("Price"));
  ASSERT_EQ(T.List->GetCount(), 1);
  EXPECT_EQ(T.List->GetRec(0)->Value(1).ToString(), QStringLiteral("a"));
  EXPECT_EQ(T.List->GetRec(0)->Value(2).ToDouble(), 2.5);

  // A new restructure starts from fresh, unpaired copies; cancelling pairs nothing.
  New = T.Data.BeginRestruct();
  EXPECT_EQ(New->GetDataField(0)->PairedField(), nullptr);
  T.Data.CancelRestruct();
  EXPECT_FALSE(T.Data.RestructMode());
  EXPECT_EQ(T.Data.NewDataStruct()->GetCount(), 0);
}

TEST(MemTableData, AutoIncrementCounts) {
  TAutoIncrementEh A;
  EXPECT_EQ(A.Promote(), -1);
  EXPECT_EQ(A.Promote(), -2);
  EXPECT_EQ(A.Promote(), -3);
  TAutoIncrementEh B;
  B.SetInitValue(10);
  B.SetStep(-1);
  EXPECT_EQ(B.Promote(), 10);
  EXPECT_EQ(B.Promote(), 9);
  B.SetInitValue(100);  // after a promote the current value stays
  EXPECT_EQ(B.Promote(), 8);
}

TEST(MemTableData, AutoIncFieldsTakeOneValuePerRecord) {
  Table T;
  TMTDataFieldEh* Key = Table::Add(T.Data.GetDataStruct(), &CreateDataFieldOf<TMTNumericDataFieldEh>, ftAutoInc, "Key");
  T.Data.GetAutoIncrement()->SetInitValue(1);
  T.Data.GetAutoIncrement()->SetStep(1);
  T.Append(0, "a");
  T.Append(0, "b");
  const int K = Key->GetIndex();
  EXPECT_EQ(T.List->GetRec(0)->GetDataValue(K, dvvValueEh).ToInteger(), 1);
  EXPECT_EQ(T.List->GetRec(1)->GetDataValue(K, dvvValueEh).ToInteger(), 2);
  EXPECT_FALSE(T.Data.GetIsEmpty());
}

// ---- records

TEST(MemTableData, ValuesAreConvertedToTheFieldTypeOnStore) {
  Table T;
  TMemoryRecordEh* R = T.List->NewRecord();
  struct Case {
    int Field;
    Variant In;
    TVarType Stored;
  };
  const Case Cases[] = {
      {0, Variant("42"), varInteger},   {0, Variant(7.0), varInteger}, {1, Variant(12), varString},
      {2, Variant("1,5"), varDouble},   {2, Variant(3), varDouble},    {3, Variant(45000.0), varDate},
      {1, Null(), varNull},
  };
  for (const Case& C : Cases) {
    R->SetDataValue(C.Field, dvvValueEh, C.In);
    const Variant V = R->GetDataValue(C.Field, dvvValueEh);
    EXPECT_EQ(V.VarType() == varUString ? varString : V.VarType(), C.Stored) << C.Field << " " << VarToStr(C.In).toStdString();
  }
  EXPECT_EQ(R->GetDataValue(2, dvvValueEh).ToDouble(), 3.0);
  R->SetDataValue(0, dvvValueEh, Variant(5));
  EXPECT_ANY_THROW(R->SetDataValue(0, dvvValueEh, Variant("abc")));
  EXPECT_EQ(R->GetDataValue(0, dvvValueEh).ToInteger(), 5);  // nothing stored on failure
  delete R;
}

TEST(MemTableData, VersionAccessRules) {
  Table T;
  TMemoryRecordEh* R = T.Append(1, "a");
  EXPECT_EQ(MessageOf([&] { R->GetDataValue(0, dvvOldValueEh); }),
            QStringLiteral("TMemoryRecordEh.GetDataValues: Old values is not accessible."));
  EXPECT_EQ(MessageOf([&] { R->GetDataValue(0, dvvEditValueEh); }),
            QStringLiteral("TMemoryRecordEh.GetDataValues: Edit values is not accessible."));
  EXPECT_EQ(R->GetDataValue(0, dvvOldestValue).ToInteger(), 1);
  EXPECT_EQ(MessageOf([&] { R->GetDataValue(4, dvvValueEh); }), QStringLiteral("List index out of bounds (4)"));
  R->Edit();
  R->SetDataValue(0, dvvValueEh, Variant(2));
  EXPECT_EQ(R->GetDataValue(0, dvvCurValueEh).ToInteger(), 1);
  EXPECT_EQ(R->GetDataValue(0, dvvEditValueEh).ToInteger(), 2);
  R->Cancel();
  EXPECT_EQ(R->GetDataValue(0, dvvValueEh).ToInteger(), 1);
  EXPECT_EQ(MessageOf([&] { R->Post(); }), QStringLiteral("Dataset not in edit or insert mode"));
}

TEST(MemTableData, ChangeLogWithCachedUpdates) {
  Table T;
  T.Append(1, "a");
  T.Append(2, "b");
  T.List->SetCachedUpdates(true);
  TMemoryRecordEh* R = T.List->GetRec(0);
  R->Edit();
  R->SetDataValue(1, dvvValueEh, Variant("x"));
  R->Post();
  R->Edit();
  R->SetDataValue(1, dvvValueEh, Variant("y"));
  R->Post();
  EXPECT_EQ(R->GetUpdateStatus(), usModified);
  EXPECT_EQ(R->GetDataValue(1, dvvOldValueEh).ToString(), QStringLiteral("a"));
  EXPECT_TRUE(T.List->HasCachedChanges());

  Recorder Rec;
  Rec.SetMemTableData(&T.Data);
  Rec.Events.clear();
  T.List->RevertRecord(0);
  EXPECT_EQ(R->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("a"));
  EXPECT_EQ(R->GetUpdateStatus(), usUnmodified);
  ASSERT_EQ(Rec.Events.size(), 2u);
  EXPECT_EQ(Rec.Events[0].first, rlnRecChangingEh);
  EXPECT_EQ(Rec.Events[1].first, rlnRecChangedEh);
  EXPECT_FALSE(T.List->HasCachedChanges());

  // An inserted record goes at once; an unmodified one is only marked.
  TMemoryRecordEh* New = T.Append(3, "c");
  EXPECT_EQ(New->GetUpdateStatus(), usInserted);
  T.List->DeleteRecord(2);
  EXPECT_EQ(T.List->GetCount(), 2);
  Rec.Events.clear();
  T.List->DeleteRecord(1);
  EXPECT_EQ(T.List->GetCount(), 2);
  EXPECT_EQ(T.List->GetRec(1)->GetUpdateStatus(), usDeleted);
  ASSERT_EQ(Rec.Events.size(), 1u);
  EXPECT_EQ(Rec.Events[0].first, rlnRecMarkedForDelEh);
  EXPECT_EQ(MessageOf([&] { T.List->DeleteRecord(1); }), QStringLiteral("Can not MarkDel Deleted record"));
  T.List->MergeChangeLog();
  EXPECT_EQ(T.List->GetCount(), 1);
  EXPECT_FALSE(T.List->HasCachedChanges());
}

TEST(MemTableData, CancelUpdatesRestoresEverything) {
  Table T;
  T.Append(1, "a");
  T.Append(2, "b");
  T.List->SetCachedUpdates(true);
  T.List->SetValue(0, 1, Variant("changed"));  // not through Edit: no old version
  TMemoryRecordEh* R = T.List->GetRec(1);
  R->Edit();
  R->SetDataValue(1, dvvValueEh, Variant("B"));
  R->Post();
  T.Append(3, "c");
  T.List->DeleteRecord(0);
  T.List->CancelUpdates();
  ASSERT_EQ(T.List->GetCount(), 2);
  EXPECT_EQ(T.List->GetRec(1)->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("b"));
  EXPECT_EQ(T.List->GetRec(0)->GetUpdateStatus(), usUnmodified);
  EXPECT_EQ(T.List->GetRec(1)->GetIndex(), 1);
  EXPECT_FALSE(T.List->HasCachedChanges());
}

TEST(MemTableData, WithoutCachedUpdatesEveryChangeIsResolvedAtOnce) {
  Table T;
  std::vector<std::pair<TUpdateStatus, String>> Applied;
  TRecordsListNotificatorEh Resolver(nullptr);
  Resolver.OnApplyUpdates = [&Applied](TMemTableDataEh* Shadow) {
    TRecordsListEh* L = Shadow->GetRecordsList();
    for (TMemoryRecordEh* R : L->DeltaList())
      if (R) {
        Applied.push_back({R->GetUpdateStatus(), R->GetDataValue(1, dvvOldestValue).ToString()});
        // Values set while resolving come back into the record.
        if (R->GetUpdateStatus() == usInserted)
          R->SetDataValue(0, dvvValueEh, Variant(100));
      }
  };
  Resolver.SetMemTableData(&T.Data);
  TMemoryRecordEh* R = T.Append(1, "a");
  EXPECT_EQ(R->GetDataValue(0, dvvValueEh).ToInteger(), 100);
  R->Edit();
  R->SetDataValue(1, dvvValueEh, Variant("b"));
  R->Post();
  T.List->DeleteRecord(0);
  ASSERT_EQ(Applied.size(), 3u);
  EXPECT_EQ(Applied[0].first, usInserted);
  EXPECT_EQ(Applied[1].first, usModified);
  EXPECT_EQ(Applied[1].second, QStringLiteral("a"));  // the old value travels with the change
  EXPECT_EQ(Applied[2].first, usDeleted);
  EXPECT_EQ(T.List->GetCount(), 0);
  EXPECT_FALSE(T.List->HasCachedChanges());
}

TEST(MemTableData, RecordStillHeldCannotBeFreed) {
  Table T;
  TMemoryRecordEh* R = T.Append(1, "a");
  EXPECT_EQ(MessageOf([&] { R->Free(); }), QStringLiteral("Can not delete Record if it present in active list."));
  EXPECT_EQ(T.List->GetCount(), 1);
  TMemoryRecordEh* Loose = T.List->NewRecord();
  Loose->Free();  // never attached: goes quietly
}

TEST(MemTableData, NotificationsAndUpdateBracket) {
  Table T;
  Recorder Rec;
  Rec.SetMemTableData(&T.Data);
  Rec.Events.clear();
  T.Append(1, "a");
  T.List->SetValue(0, 1, Variant("b"));
  using P = std::pair<TRecordsListNotification, int>;
  EXPECT_EQ(Rec.Events, (std::vector<P>{{rlnRecAddingEh, 0}, {rlnRecAddedEh, 0}, {rlnRecChangingEh, 0},
                                         {rlnRecChangedEh, 0}}));
  Rec.Events.clear();
  T.List->BeginUpdate();
  T.List->BeginUpdate();
  T.Append(2, "c");
  T.List->EndUpdate();
  EXPECT_TRUE(Rec.Events.empty());
  T.List->EndUpdate();
  EXPECT_EQ(Rec.Events, (std::vector<P>{{rlnListChangedEh, -1}}));
}

// ---- stored rows

TEST(MemTableData, StoredRowsRoundTripWithNull) {
  Table T;
  T.Append(54, "3tyw", 1.5);
  T.Append(-70000, Null(), 0);
  TMemoryStream S;
  T.List->WriteData(&S);
  const QByteArray Bytes = S.ToByteArray();
  ASSERT_GE(Bytes.size(), 4);
  EXPECT_EQ(Bytes[0], 0x01);
  EXPECT_EQ(Bytes[1], 0x01);
  EXPECT_EQ(static_cast<unsigned char>(Bytes[2]), 0x02);  // 54 fits one byte
  EXPECT_EQ(Bytes[3], 54);
  EXPECT_TRUE(Bytes.contains(char(0x0D)));  // Null as nil, never as end of list
  EXPECT_EQ(Bytes.right(2), QByteArray("\x00\x00", 2));

  Table U;
  U.Append(9, "old");
  S.Seek(0, soBeginning);
  U.List->ReadData(&S);
  ASSERT_EQ(U.List->GetCount(), 2);  // cleared first
  EXPECT_EQ(U.List->GetRec(0)->GetDataValue(0, dvvValueEh).ToInteger(), 54);
  EXPECT_EQ(U.List->GetRec(0)->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("3tyw"));
  EXPECT_EQ(U.List->GetRec(0)->GetDataValue(2, dvvValueEh).ToDouble(), 1.5);
  EXPECT_EQ(U.List->GetRec(1)->GetDataValue(0, dvvValueEh).ToInteger(), -70000);
  EXPECT_TRUE(U.List->GetRec(1)->GetDataValue(1, dvvValueEh).IsNull());
  EXPECT_EQ(U.List->GetRec(1)->GetUpdateStatus(), usUnmodified);
}

TEST(MemTableData, UnassignedValueRefusesToBeStored) {
  Table T;
  TMemoryRecordEh* R = T.Append(1, "a");
  R->Data()[2] = Variant();
  TMemoryStream S;
  EXPECT_EQ(MessageOf([&] { T.List->WriteData(&S); }),
            QStringLiteral("\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty"));
}

// ---- indexes

std::vector<int> Keys(TMTIndexEh* I) {
  std::vector<int> Out;
  for (int K = 0; K < I->Count(); K++)
    Out.push_back(I->KeyValue(K).ToInteger());
  return Out;
}

// Every item names the list position of a record whose key it holds.
void ExpectConsistent(TMTIndexEh* I, TRecordsListEh* L) {
  for (int K = 0; K < I->Count(); K++) {
    TIndexItemEh* Item = I->Items(K);
    ASSERT_LT(Item->ListIndex, L->GetCount());
    EXPECT_EQ(VarToStr(L->GetRec(Item->ListIndex)->GetDataValue(0, dvvValueEh)), VarToStr(Item->Key));
  }
}

TEST(MemTableData, IndexKeepsOrderAndFindsKeys) {
  Table T;
  for (int K : {5, 3, 5, 1})
    T.Append(K, "x");
  TMTIndexEh* I = T.List->IndexesItems()->Add();
  I->SetFields(QStringLiteral("Id"));
  I->SetActive(true);
  EXPECT_EQ(Keys(I), (std::vector<int>{1, 3, 5, 5}));
  int Pos = -1;
  EXPECT_TRUE(I->FindKeyValueIndex(Variant(5), Pos));
  EXPECT_GE(Pos, 2);
  std::vector<TMemoryRecordEh*> Recs;
  I->FillMatchedRecsList(Variant(5), Recs);
  EXPECT_EQ(Recs.size(), 2u);
  EXPECT_FALSE(I->FindKeyValueIndex(Variant(4), Pos));
  EXPECT_EQ(Pos, 2);
  EXPECT_EQ(MessageOf([&] { I->FindKeyValueIndex(VarArrayOf({1, 2}), Pos); }),
            QStringLiteral("TMTIndexEh.FindKeyValueIndex: values is not comparable."));
}

TEST(MemTableData, IndexFollowsEveryNotification) {
  Table T;
  for (int K : {5, 3, 5, 1})
    T.Append(K, "x");
  TMTIndexEh* I = T.List->IndexesItems()->Add();
  I->SetFields(QStringLiteral("Id"));
  I->SetActive(true);

  // Insert at position 0: every other item's position moves up.
  TMemoryRecordEh* R = T.List->NewRecord();
  R->SetDataValue(0, dvvValueEh, Variant(4));
  T.List->InsertRecord(0, R);
  EXPECT_EQ(Keys(I), (std::vector<int>{1, 3, 4, 5, 5}));
  ExpectConsistent(I, T.List);

  // Change through edit/post and through SetValue.
  R->Edit();
  R->SetDataValue(0, dvvValueEh, Variant(0));
  R->Post();
  T.List->SetValue(1, 0, Variant(9));  // the first 5 becomes 9
  EXPECT_EQ(Keys(I), (std::vector<int>{0, 1, 3, 5, 9}));
  ExpectConsistent(I, T.List);

  // Move and delete.
  T.List->Move(0, 4);
  ExpectConsistent(I, T.List);
  T.List->DeleteRecord(2);
  EXPECT_EQ(I->Count(), 4);
  ExpectConsistent(I, T.List);

  // Sorting the list renumbers everything.
  T.List->SortData([](TObject*, TMemoryRecordEh* A, TMemoryRecordEh* B,
                      TObject*) { return B->Value(0).ToInteger() - A->Value(0).ToInteger(); },
                   nullptr, nullptr);
  ExpectConsistent(I, T.List);
}

TEST(MemTableData, UniqueIndexAndRecordsMarkedForDeletion) {
  Table T;
  T.Append(1, "a");
  T.Append(2, "b");
  TMTIndexEh* I = T.List->IndexesItems()->Add();
  I->SetFields(QStringLiteral("Id"));
  I->SetUnical(true);
  I->SetActive(true);
  EXPECT_EQ(MessageOf([&] { T.Append(2, "dup"); }), QStringLiteral("Unical key violation 2"));
  EXPECT_EQ(T.List->GetCount(), 2);
  TMemoryRecordEh* R = T.List->GetRec(0);
  R->Edit();
  R->SetDataValue(0, dvvValueEh, Variant(2));
  EXPECT_EQ(MessageOf([&] { R->Post(); }), QStringLiteral("Unical key violation 2"));
  R->Cancel();
  R->Edit();
  R->Post();  // its own old key is no violation
  EXPECT_EQ(R->GetDataValue(0, dvvValueEh).ToInteger(), 1);

  // Cached deletion: the record stays in the list but leaves the index, so its key may be
  // used again, and the index stays in step with the list.
  T.List->SetCachedUpdates(true);
  T.List->DeleteRecord(1);
  EXPECT_EQ(Keys(I), (std::vector<int>{1}));
  T.Append(2, "again");
  EXPECT_EQ(Keys(I), (std::vector<int>{1, 2}));
  ExpectConsistent(I, T.List);
  T.List->MergeChangeLog();  // the deleted record leaves the list for good
  ASSERT_EQ(T.List->GetCount(), 2);
  ExpectConsistent(I, T.List);
  int RecIndex = -1;
  ASSERT_TRUE(I->FindRecordIndexByKey(Variant(2), RecIndex));
  EXPECT_EQ(T.List->GetRec(RecIndex)->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("again"));
}

TEST(MemTableData, RevertedDeletionIsIndexedAgain) {
  Table T;
  T.Append(1, "a");
  T.Append(2, "b");
  TMTIndexEh* I = T.List->IndexesItems()->Add();
  I->SetFields(QStringLiteral("Id"));
  I->SetActive(true);
  T.List->SetCachedUpdates(true);
  T.List->DeleteRecord(0);
  EXPECT_EQ(Keys(I), (std::vector<int>{2}));
  T.List->RevertRecord(0);
  EXPECT_EQ(Keys(I), (std::vector<int>{1, 2}));
  ExpectConsistent(I, T.List);
}

// ---- views

std::vector<int> ViewIds(TRecordsViewEh& V) {
  std::vector<int> Out;
  for (int I = 0; I < V.GetCount(); I++)
    Out.push_back(V.GetViewRecord(I)->Value(0).ToInteger());
  return Out;
}

TEST(MemTableData, SortOrderText) {
  Table T;
  TRecordsViewEh View(nullptr);
  View.SetMemTableData(&T.Data);
  TOrderByList& O = *View.OrderByList();
  O.ParseOrderByStr(QStringLiteral("[Name] DESC, Id"));
  ASSERT_EQ(O.Count(), 2);
  EXPECT_EQ(O.Items(0)->FieldIndex, 1);
  EXPECT_TRUE(O.Items(0)->Desc);
  EXPECT_FALSE(O.Items(1)->Desc);
  EXPECT_EQ(MessageOf([&] { O.ParseOrderByStr(QStringLiteral("Id Name")); }), QStringLiteral(" Invalid token - \"Name\""));
  EXPECT_EQ(O.Count(), 2);  // the previous order stays
  EXPECT_EQ(MessageOf([&] { O.ParseOrderByStr(QStringLiteral("Nope")); }), QStringLiteral(" Field - \"Nope\" not found."));
  O.ParseOrderByStr(QStringLiteral("Id DESC,"));
  EXPECT_EQ(O.Count(), 1);
  O.ParseOrderByStr(QStringLiteral("Name DESC ASC"));
  EXPECT_TRUE(O.Items(0)->Desc);
  O.ParseOrderByStr(String());
  EXPECT_EQ(O.Count(), 0);
}

TEST(MemTableData, ViewKeepsSortOrderThroughChanges) {
  Table T;
  TRecordsViewEh View(nullptr);
  View.SetMemTableData(&T.Data);
  for (int K : {30, 10, 20})
    T.Append(K, "x", K);
  View.SetSortOrder(QStringLiteral("Price"));
  EXPECT_EQ(ViewIds(View), (std::vector<int>{10, 20, 30}));
  T.Append(15, "x", 15);
  EXPECT_EQ(ViewIds(View), (std::vector<int>{10, 15, 20, 30}));

  int Moves = 0;
  View.OnViewRecordMoved = [&Moves](TMemoryRecordEh*, int, int) { Moves++; };
  // Still between its neighbours: no move.
  T.List->SetValue(T.List->IndexOf(View.GetViewRecord(1)), 2, Variant(16.0));
  EXPECT_EQ(Moves, 0);
  EXPECT_EQ(ViewIds(View), (std::vector<int>{10, 15, 20, 30}));
  T.List->SetValue(T.List->IndexOf(View.GetViewRecord(1)), 2, Variant(99.0));
  EXPECT_EQ(Moves, 1);
  EXPECT_EQ(ViewIds(View), (std::vector<int>{10, 20, 30, 15}));
  T.List->DeleteRecord(T.List->IndexOf(View.GetViewRecord(0)));
  EXPECT_EQ(ViewIds(View), (std::vector<int>{20, 30, 15}));
  View.SetSortOrder(String());
  EXPECT_EQ(ViewIds(View), (std::vector<int>{30, 20, 15}));  // back to list order
  View.OnViewRecordMoved = nullptr;
}

TEST(MemTableData, StatusFilterAndFilterDisable) {
  Table T;
  TRecordsViewEh View(nullptr);
  View.SetMemTableData(&T.Data);
  T.Append(1, "a");
  T.Append(2, "b");
  T.List->SetCachedUpdates(true);
  std::vector<TRecordsListNotification> Seen;
  View.OnViewDataEvent = [&Seen](TMemoryRecordEh*, int, TRecordsListNotification A) { Seen.push_back(A); };
  T.List->DeleteRecord(0);
  EXPECT_EQ(ViewIds(View), (std::vector<int>{2}));
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back(), rlnRecDeletedEh);
  View.SetStatusFilter({usUnmodified, usModified, usInserted, usDeleted});
  EXPECT_EQ(ViewIds(View), (std::vector<int>{1, 2}));

  View.InstantDisableFilter();
  T.Append(3, "c");
  EXPECT_EQ(View.GetCount(), 2);
  View.InstantEnableFilter();
  View.OnViewDataEvent = nullptr;
}

TEST(MemTableData, SimpleAggregates) {
  Table T;
  TRecordsViewEh View(nullptr);
  View.SetMemTableData(&T.Data);
  T.Append(1, "a", 2);
  T.Append(2, Null(), 4);
  TMemoryRecordEh* R = T.Append(3, "c", 0);
  T.List->SetValue(R->GetIndex(), 2, Null());
  EXPECT_EQ(View.CalcAggrFieldFunc(QStringLiteral("*"), QStringLiteral("COUNT")).ToInteger(), 3);
  EXPECT_EQ(View.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("SUM")).ToDouble(), 6.0);
  EXPECT_EQ(View.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("AVG")).ToDouble(), 2.0);
  EXPECT_EQ(View.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("MIN")).ToDouble(), 2.0);
  EXPECT_EQ(View.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("MAX")).ToDouble(), 4.0);
  EXPECT_EQ(View.CalcAggrFieldFunc(QStringLiteral("NAME"), QStringLiteral("COUNT")).ToInteger(), 2);
  EXPECT_EQ(MessageOf([&] { View.CalcAggrFieldFunc(QStringLiteral("X"), QStringLiteral("SUM")); }),
            QStringLiteral("Invalid field name: X"));
  EXPECT_EQ(MessageOf([&] { View.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("MEDIAN")); }),
            QStringLiteral("Unsupported aggrigate function: MEDIAN"));

  TMTAggregatesEh Aggs(&View);
  TMTAggregateEh* A = Aggs.Add();
  A->SetExpression(QStringLiteral("count( Price )"));
  EXPECT_EQ(CalcAggregateValue(A, nullptr, &View).ToInteger(), 2);
  A->SetExpression(QStringLiteral("COUNT(*)"));
  EXPECT_EQ(CalcAggregateValue(A, nullptr, &View).ToInteger(), 3);
  EXPECT_TRUE(A->Value().IsNull());  // no open dataset: the item itself has no value
}

// ---- the records tree

struct TreeTable : Table {
  TRecordsViewEh View{nullptr};
  TreeTable() {
    Add(Data.GetDataStruct(), &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Parent");
    View.SetMemTableData(&Data);
    View.SetTreeViewKeyFieldName(QStringLiteral("Id"));
    View.SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
    View.SetViewAsTreeList(true);
    View.MemoryTreeList()->DefaultNodeExpanded = true;
  }
  TMemoryRecordEh* Node(int Id, const Variant& Parent) {
    TMemoryRecordEh* R = List->NewRecord();
    R->SetDataValue(0, dvvValueEh, Variant(Id));
    R->SetDataValue(4, dvvValueEh, Parent);
    try {
      List->AddRecord(R);
    } catch (...) {
      delete R;
      throw;
    }
    return R;
  }
  String Shape() {
    String Out;
    TMemoryTreeListEh* T = View.MemoryTreeList();
    for (TBaseTreeNodeEh* N = T->GetFirst(); N; N = T->GetNext(N))
      Out += QString::number(static_cast<TMemRecViewEh*>(N)->Rec()->Value(0).ToInteger()) + QLatin1Char('@') +
             QString::number(N->Level()) + QLatin1Char(' ');
    return Out.trimmed();
  }
};

TEST(MemTableData, TreeBuildsFromParentReferences) {
  TreeTable T;
  T.Node(1, Null());
  T.Node(2, 1);
  T.Node(3, 2);
  T.Node(4, 1);
  T.Node(5, Null());
  EXPECT_EQ(T.Shape(), QStringLiteral("1@1 2@2 3@3 4@2 5@1"));
  EXPECT_EQ(T.View.GetCount(), 5);
}

TEST(MemTableData, ChildAddedBeforeItsParentMovesUnderIt) {
  TreeTable T;
  T.Node(2, 1);
  EXPECT_EQ(T.Shape(), QStringLiteral("2@1"));
  T.Node(1, Null());
  EXPECT_EQ(T.Shape(), QStringLiteral("1@1 2@2"));
}

TEST(MemTableData, TreeRefusesReferenceLoopsAndFollowsChanges) {
  TreeTable T;
  TMemoryRecordEh* A = T.Node(1, Null());
  T.Node(2, 1);
  T.Node(3, Null());
  EXPECT_EQ(MessageOf([&] { T.Node(7, 7); }), QStringLiteral("Reference-loop found"));
  A->Edit();
  A->SetDataValue(4, dvvValueEh, Variant(2));
  EXPECT_EQ(MessageOf([&] { A->Post(); }), QStringLiteral("Reference-loop found"));
  A->Cancel();
  TMemoryRecordEh* C = T.List->GetRec(2);
  C->Edit();
  C->SetDataValue(4, dvvValueEh, Variant(2));
  C->Post();
  EXPECT_EQ(T.Shape(), QStringLiteral("1@1 2@2 3@3"));
  T.List->DeleteRecord(1);  // 3 loses its parent and goes to the top
  EXPECT_EQ(T.Shape(), QStringLiteral("1@1 3@1"));
}

}  // namespace
