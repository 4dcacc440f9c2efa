// Record storage of the in-memory table: descriptors and type conversion on store, records and
// their versions, the change log with cached updates on and off, the notification order, key
// indexes through every notification, records views with sort order and aggregates, and the
// stored rows of a form stream.
#include "ExceptionTestSupport.h"
#include "MemTableDataTestSupport.h"
#include "classes/Filer.h"
#include "classes/Streams.h"
#include "db/DBErrors.h"
#include "grid/memtable/MemTableDataEh.h"

#include <gtest/gtest.h>

namespace {

// A container with the fields Id (integer), Name (string 20), Price (float), D (date).
struct TTable {
  TMemTableDataEh Data{nullptr};
  // List is read from Data during member initialisation. That works only because Data is declared
  // first, and members initialise in declaration order.
  TRecordsListEh* List = Data.GetRecordsList();
  // The four fields take indexes 0 to 3 in the order they are added. Every test that passes a
  // numeric field index relies on this order, for example 1 for Name and 2 for Price.
  TTable() {
    auto* s = Data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Id");
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Name")->SetSize(20);
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Price");
    AddDataField(s, &CreateDataFieldOf<TMTDateTimeDataFieldEh>, ftDate, "D");
  }
  // Creates a loose record, fills Id, Name and Price (D is not written), then attaches it. If
  // AddRecord throws, as on a unique key violation below, the record is deleted and the exception
  // rethrown. A refused append therefore leaks nothing and leaves the list count unchanged.
  TMemoryRecordEh* Append(int id, const Variant& name, double price = 0) {
    TMemoryRecordEh* r = List->NewRecord();
    r->SetDataValue(0, dvvValueEh, Variant(id));
    r->SetDataValue(1, dvvValueEh, name);
    r->SetDataValue(2, dvvValueEh, Variant(price));
    try {
      List->AddRecord(r);
    } catch (...) {
      delete r;
      throw;
    }
    return r;
  }
};

// Records every notification that reaches an observer.
struct TRecorder : TRecordsListNotificatorEh {
  // Each pair holds the notification kind and the record index passed with it. List-wide
  // notifications arrive with index -1, as the update bracket test expects.
  std::vector<std::pair<TRecordsListNotification, int>> Events;
  TRecorder() : TRecordsListNotificatorEh(nullptr) {
    // The lambda captures this, so a copied or moved TRecorder would still write into the original
    // object's vector.
    OnDataEvent = [this](TMemoryRecordEh*, int index, TRecordsListNotification a) { Events.push_back({a, index}); };
  }
};

// ---- descriptors

TEST(MemTableData, DescriptorTypesAndValueTypes) {
  // One row per field type: the type assigned, the variant type its values are expected to carry,
  // and the expected CanDinaSize answer.
  struct TCase {
    TFieldType Type;
    TVarType VarType;
    bool DinaSize;
  };
  // Only the string, wide string and bytes rows expect CanDinaSize to be true. ftBytes maps to an
  // array of bytes, formed by OR-ing varArray with varByte.
  const TCase cases[] = {
      {ftString, varString, true},     {ftWideString, varOleStr, true}, {ftSmallint, varSmallint, false},
      {ftInteger, varInteger, false},  {ftAutoInc, varInteger, false},  {ftFloat, varDouble, false},
      {ftCurrency, varCurrency, false}, {ftBCD, varCurrency, false},    {ftLargeint, varInt64, false},
      {ftBoolean, varBoolean, false},  {ftDate, varDate, false},        {ftDateTime, varDate, false},
      {ftMemo, varString, false},      {ftVariant, varVariant, false},  {ftBytes, varArray | varByte, true},
  };
  // One container serves every case. Each iteration creates another unnamed field in the same
  // structure.
  TMemTableDataEh data(nullptr);
  for (const TCase& c : cases) {
    TMTDataFieldClassEh cls = DefaultDataFieldClassForType(c.Type);
    // A null class would make CreateField unusable, so the loop stops there. The checks after the
    // loop show that ftADT and ftDataSet have no default class.
    ASSERT_NE(cls, nullptr) << int(c.Type);
    TMTDataFieldEh* f = data.GetDataStruct()->CreateField(cls);
    f->AssignDataType(c.Type);
    EXPECT_EQ(f->GetDataType(), c.Type);
    EXPECT_EQ(f->GetVarDataType(), c.VarType) << int(c.Type);
    EXPECT_EQ(f->CanDinaSize(), c.DinaSize) << int(c.Type);
  }
  EXPECT_EQ(DefaultDataFieldClassForType(ftADT), nullptr);
  EXPECT_EQ(DefaultDataFieldClassForType(ftDataSet), nullptr);
}

// Names compare without case. FieldByName finds Name through "name", and renaming Id to NAME
// collides with Name, yet Name itself may take a case variant.
TEST(MemTableData, DescriptorChecks) {
  TTable t;
  auto* s = t.Data.GetDataStruct();
  TMTDataFieldEh* name = s->FieldByName(QStringLiteral("name"));
  EXPECT_EQ(MessageOf([&] { s->FindField(QStringLiteral("Id"))->SetFieldName(QStringLiteral("NAME")); }),
            QStringLiteral("Duplicate field name 'NAME'"));
  name->SetFieldName(QStringLiteral("NAME"));  // a case variant of its own name passes
  EXPECT_EQ(name->GetFieldName(), QStringLiteral("NAME"));
  // An empty name is refused, and the expected message text is SFieldNameMissing as it stands.
  EXPECT_EQ(MessageOf([&] { s->FindField(QStringLiteral("Id"))->SetFieldName(String()); }),
            QStringLiteral("SFieldNameMissing"));
  // Id is an integer field, so setting a size on it is refused.
  EXPECT_EQ(MessageOf([&] { s->FindField(QStringLiteral("Id"))->SetSize(4); }), QStringLiteral("Invalid field size"));
  EXPECT_EQ(MessageOf([&] { s->FieldByName(QStringLiteral("Nope")); }), QStringLiteral("DataStruct: Field 'Nope' not found"));
  // Id already has a numeric type, so assigning ftString to it is refused with this message.
  EXPECT_EQ(MessageOf([&] { s->FindField(QStringLiteral("Id"))->AssignDataType(ftString); }),
            QStringLiteral("Can not assign DataType from Field"));
}

TEST(MemTableData, UniqueNamesAndFieldLists) {
  TTable t;
  auto* s = t.Data.GetDataStruct();
  TMTDataFieldEh* f = s->CreateField(&CreateDataFieldOf<TMTStringDataFieldEh>);
  // "1st field" comes back with the class-derived prefix and its space removed. Once a field holds
  // that name, the next request for the same text gets the suffix 2, while "N1" is returned
  // unchanged.
  EXPECT_EQ(f->CreateUniqueName(QStringLiteral("1st field")), QStringLiteral("MTStringDataFieldEh1stfield"));
  f->SetName(QStringLiteral("MTStringDataFieldEh1stfield"));
  TMTDataFieldEh* g = s->CreateField(&CreateDataFieldOf<TMTStringDataFieldEh>);
  EXPECT_EQ(g->CreateUniqueName(QStringLiteral("1st field")), QStringLiteral("MTStringDataFieldEh1stfield2"));
  EXPECT_EQ(g->CreateUniqueName(QStringLiteral("N1")), QStringLiteral("N1"));

  // FieldsIndex splits on ';', trims spaces and keeps the given order, so "Price; Id" gives {2,
  // 0}. A lone unknown name gives an empty list, but an unknown name among several throws.
  EXPECT_EQ(s->FieldsIndex(QStringLiteral("Price; Id")), (std::vector<int>{2, 0}));
  EXPECT_TRUE(s->FieldsIndex(QStringLiteral("Nope")).empty());
  EXPECT_EQ(MessageOf([&] { s->FieldsIndex(QStringLiteral("Id;Nope")); }),
            QStringLiteral("DataStruct: Field 'Nope' not found"));
  // Each created field gets its own FieldId, even two of the same class.
  EXPECT_NE(f->FieldId(), g->FieldId());
}

TEST(MemTableData, AssignCopiesDescriptorsButNotSizeOfNumerics) {
  TMemTableDataEh a(nullptr);
  TMTDataFieldEh* n = AddDataField(a.GetDataStruct(), &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Amount");
  n->SetDisplayWidth(7);
  n->SetVisible(false);
  static_cast<TMTNumericDataFieldEh*>(n)->SetDisplayFormat(QStringLiteral("0.00"));
  TMemTableDataEh b(nullptr);
  // Assign copies name, display width, visibility, display format and data type of each descriptor
  // into b, which starts with no fields.
  b.GetDataStruct()->Assign(a.GetDataStruct());
  ASSERT_EQ(b.GetDataStruct()->GetCount(), 1);
  auto* copy = dynamic_cast<TMTNumericDataFieldEh*>(b.GetDataStruct()->GetDataField(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetFieldName(), QStringLiteral("Amount"));
  EXPECT_EQ(copy->GetDisplayWidth(), 7);
  EXPECT_FALSE(copy->GetVisible());
  EXPECT_EQ(copy->GetDisplayFormat(), QStringLiteral("0.00"));
  EXPECT_EQ(copy->GetDataType(), ftFloat);

  TTable table;
  table.Append(1, "x");
  // With records present, replacing the structure by Assign is refused. The restructure path in
  // the next test works while records exist.
  EXPECT_EQ(MessageOf([&] { table.Data.GetDataStruct()->Assign(a.GetDataStruct()); }),
            QStringLiteral("Can not assign struct for not empty list of records"));
}

// Committing a restructure pairs every descriptor of the new structure with the descriptor of the
// same identity in force (renamed ones too); added ones pair with nothing; the structure in force
// and the records stay as they were.
TEST(MemTableData, CommitRestructPairsDescriptorsByIdentity) {
  TTable t;
  t.Append(1, "a", 2.5);
  TMTDataStructEh* inForce = t.Data.GetDataStruct();
  // Pointers to the descriptors in force are kept so their PairedField can be checked after the
  // commit.
  std::vector<TMTDataFieldEh*> old;
  for (int i = 0; i < inForce->GetCount(); i++)
    old.push_back(inForce->GetDataField(i));

  // BeginRestruct hands out a separate copy of the four descriptors, and the edits below touch
  // only that copy.
  TMTDataStructEh* restructured = t.Data.BeginRestruct();
  ASSERT_EQ(restructured->GetCount(), 4);
  EXPECT_EQ(restructured->GetDataField(0)->PairedField(), nullptr);  // nothing is paired before the commit
  restructured->GetDataField(1)->SetFieldName(QStringLiteral("Title"));
  delete restructured->GetDataField(2);  // Price goes
  TMTDataFieldEh* added = AddDataField(restructured, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Extra");
  // The added field's FieldId differs from every old one, and it ends up unpaired after the
  // commit.
  for (TMTDataFieldEh* f : old)
    EXPECT_NE(added->FieldId(), f->FieldId());
  t.Data.CommitRestruct();

  EXPECT_FALSE(t.Data.RestructMode());
  // Four again: Price was deleted (three left) and Extra was added.
  ASSERT_EQ(restructured->GetCount(), 4);
  struct TPair {
    const char* NewName;
    TMTDataFieldEh* Expected;
  };
  const TPair pairs[] = {{"Id", old[0]}, {"Title", old[1]}, {"D", old[3]}, {"Extra", nullptr}};
  for (const TPair& p : pairs) {
    TMTDataFieldEh* f = restructured->FindField(QString::fromLatin1(p.NewName));
    ASSERT_NE(f, nullptr) << p.NewName;
    EXPECT_EQ(f->PairedField(), p.Expected) << p.NewName;
  }
  // Pairing points one way only: the old descriptors point at nothing.
  for (TMTDataFieldEh* f : old)
    EXPECT_EQ(f->PairedField(), nullptr);
  // The structure in force keeps its names and count, and the stored record still reads "a" and
  // 2.5 at indexes 1 and 2.
  ASSERT_EQ(inForce->GetCount(), 4);
  EXPECT_EQ(inForce->GetDataField(1)->GetFieldName(), QStringLiteral("Name"));
  EXPECT_EQ(inForce->GetDataField(2)->GetFieldName(), QStringLiteral("Price"));
  ASSERT_EQ(t.List->GetCount(), 1);
  EXPECT_EQ(t.List->GetRec(0)->Value(1).ToString(), QStringLiteral("a"));
  EXPECT_EQ(t.List->GetRec(0)->Value(2).ToDouble(), 2.5);

  // A new restructure starts from fresh, unpaired copies; cancelling pairs nothing.
  restructured = t.Data.BeginRestruct();
  EXPECT_EQ(restructured->GetDataField(0)->PairedField(), nullptr);
  t.Data.CancelRestruct();
  EXPECT_FALSE(t.Data.RestructMode());
  // After CancelRestruct, restructure mode is off and NewDataStruct is empty.
  EXPECT_EQ(t.Data.NewDataStruct()->GetCount(), 0);
}

TEST(MemTableData, AutoIncrementCounts) {
  TAutoIncrementEh a;
  // A fresh counter starts at -1 and steps by -1.
  EXPECT_EQ(a.Promote(), -1);
  EXPECT_EQ(a.Promote(), -2);
  EXPECT_EQ(a.Promote(), -3);
  TAutoIncrementEh b;
  b.SetInitValue(10);
  b.SetStep(-1);
  // With init 10 and step -1, the first Promote returns the init value itself and the next returns
  // 9.
  EXPECT_EQ(b.Promote(), 10);
  EXPECT_EQ(b.Promote(), 9);
  b.SetInitValue(100);  // after a promote the current value stays
  EXPECT_EQ(b.Promote(), 8);
}

TEST(MemTableData, AutoIncFieldsTakeOneValuePerRecord) {
  TTable t;
  // Key is added after the four TTable fields, so its index is 4. Append never writes it, so its
  // value comes from the container's counter.
  TMTDataFieldEh* key = AddDataField(t.Data.GetDataStruct(), &CreateDataFieldOf<TMTNumericDataFieldEh>, ftAutoInc, "Key");
  t.Data.GetAutoIncrement()->SetInitValue(1);
  t.Data.GetAutoIncrement()->SetStep(1);
  t.Append(0, "a");
  t.Append(0, "b");
  const int k = key->GetIndex();
  // With init 1 and step 1, the two appended records take 1 and 2 in append order.
  EXPECT_EQ(t.List->GetRec(0)->GetDataValue(k, dvvValueEh).ToInteger(), 1);
  EXPECT_EQ(t.List->GetRec(1)->GetDataValue(k, dvvValueEh).ToInteger(), 2);
  EXPECT_FALSE(t.Data.GetIsEmpty());
}

// ---- records

TEST(MemTableData, ValuesAreConvertedToTheFieldTypeOnStore) {
  TTable t;
  // This record is never attached to the list, so the test deletes it itself at the end.
  TMemoryRecordEh* r = t.List->NewRecord();
  struct TCase {
    int Field;
    Variant In;
    TVarType Stored;
  };
  // Each value is converted to the field's type on store. "42" and 7.0 become integers in Id, 12
  // becomes a string in Name, "1,5" and 3 become doubles in Price, 45000.0 becomes a date in D,
  // and Null stays null.
  const TCase cases[] = {
      {0, Variant("42"), varInteger},   {0, Variant(7.0), varInteger}, {1, Variant(12), varString},
      {2, Variant("1,5"), varDouble},   {2, Variant(3), varDouble},    {3, Variant(45000.0), varDate},
      {1, Null(), varNull},
  };
  for (const TCase& c : cases) {
    r->SetDataValue(c.Field, dvvValueEh, c.In);
    const Variant v = r->GetDataValue(c.Field, dvvValueEh);
    // A string may come back as varUString, so that type is folded into varString before
    // comparing.
    EXPECT_EQ(v.VarType() == varUString ? varString : v.VarType(), c.Stored) << c.Field << " " << VarToStr(c.In).toStdString();
  }
  // Price last received the integer 3 in the loop, which reads back as 3.0.
  EXPECT_EQ(r->GetDataValue(2, dvvValueEh).ToDouble(), 3.0);
  r->SetDataValue(0, dvvValueEh, Variant(5));
  EXPECT_ANY_THROW(r->SetDataValue(0, dvvValueEh, Variant("abc")));
  // The failed conversion of "abc" throws before anything is stored, so the 5 set just before
  // remains.
  EXPECT_EQ(r->GetDataValue(0, dvvValueEh).ToInteger(), 5);  // nothing stored on failure
  delete r;
}

TEST(MemTableData, VersionAccessRules) {
  TTable t;
  TMemoryRecordEh* r = t.Append(1, "a");
  // Outside an edit, the old and edit versions are refused, while the oldest value reads the
  // current 1.
  EXPECT_EQ(MessageOf([&] { r->GetDataValue(0, dvvOldValueEh); }),
            QStringLiteral("TMemoryRecordEh.GetDataValues: Old values is not accessible."));
  EXPECT_EQ(MessageOf([&] { r->GetDataValue(0, dvvEditValueEh); }),
            QStringLiteral("TMemoryRecordEh.GetDataValues: Edit values is not accessible."));
  EXPECT_EQ(r->GetDataValue(0, dvvOldestValue).ToInteger(), 1);
  // Index 4 is past the last of the four fields, and the message carries the index.
  EXPECT_EQ(MessageOf([&] { r->GetDataValue(4, dvvValueEh); }), QStringLiteral("List index out of bounds (4)"));
  r->Edit();
  r->SetDataValue(0, dvvValueEh, Variant(2));
  // During an edit, SetDataValue writes the edit version, and the current version keeps 1 until
  // Post.
  EXPECT_EQ(r->GetDataValue(0, dvvCurValueEh).ToInteger(), 1);
  EXPECT_EQ(r->GetDataValue(0, dvvEditValueEh).ToInteger(), 2);
  r->Cancel();
  EXPECT_EQ(r->GetDataValue(0, dvvValueEh).ToInteger(), 1);
  // Cancel ended the edit, so Post finds no edit or insert mode.
  EXPECT_EQ(MessageOf([&] { r->Post(); }), QStringLiteral("Dataset not in edit or insert mode"));
}

TEST(MemTableData, ChangeLogWithCachedUpdates) {
  TTable table;
  table.Append(1, "a");
  table.Append(2, "b");
  table.List->SetCachedUpdates(true);
  TMemoryRecordEh* r = table.List->GetRec(0);
  r->Edit();
  r->SetDataValue(1, dvvValueEh, Variant("x"));
  r->Post();
  r->Edit();
  r->SetDataValue(1, dvvValueEh, Variant("y"));
  r->Post();
  EXPECT_EQ(r->GetUpdateStatus(), usModified);
  // Two posts under cached updates keep one old version. It holds "a" from before the first edit,
  // not the intermediate "x".
  EXPECT_EQ(r->GetDataValue(1, dvvOldValueEh).ToString(), QStringLiteral("a"));
  EXPECT_TRUE(table.List->HasCachedChanges());

  TRecorder rec;
  rec.SetMemTableData(&table.Data);
  // The recorder is attached after the edits. Clearing drops anything the attach may have emitted,
  // so only the revert's events are counted.
  rec.Events.clear();
  // RevertRecord restores the old value and the unmodified status, and reports the change as
  // changing then changed.
  table.List->RevertRecord(0);
  EXPECT_EQ(r->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("a"));
  EXPECT_EQ(r->GetUpdateStatus(), usUnmodified);
  ASSERT_EQ(rec.Events.size(), 2u);
  EXPECT_EQ(rec.Events[0].first, rlnRecChangingEh);
  EXPECT_EQ(rec.Events[1].first, rlnRecChangedEh);
  EXPECT_FALSE(table.List->HasCachedChanges());

  // An inserted record goes at once; an unmodified one is only marked.
  TMemoryRecordEh* restructured = table.Append(3, "c");
  // A record appended while caching is usInserted. Deleting it removes it from the list at once,
  // so the count is back to 2.
  EXPECT_EQ(restructured->GetUpdateStatus(), usInserted);
  table.List->DeleteRecord(2);
  EXPECT_EQ(table.List->GetCount(), 2);
  rec.Events.clear();
  table.List->DeleteRecord(1);
  EXPECT_EQ(table.List->GetCount(), 2);
  // Deleting an unmodified record only marks it. The count stays 2, one rlnRecMarkedForDelEh is
  // sent, and a second delete of the marked record is refused.
  EXPECT_EQ(table.List->GetRec(1)->GetUpdateStatus(), usDeleted);
  ASSERT_EQ(rec.Events.size(), 1u);
  EXPECT_EQ(rec.Events[0].first, rlnRecMarkedForDelEh);
  EXPECT_EQ(MessageOf([&] { table.List->DeleteRecord(1); }), QStringLiteral("Can not MarkDel Deleted record"));
  // MergeChangeLog drops the marked record for good, leaving one record and no cached changes.
  table.List->MergeChangeLog();
  EXPECT_EQ(table.List->GetCount(), 1);
  EXPECT_FALSE(table.List->HasCachedChanges());
}

TEST(MemTableData, CancelUpdatesRestoresEverything) {
  TTable t;
  t.Append(1, "a");
  t.Append(2, "b");
  t.List->SetCachedUpdates(true);
  t.List->SetValue(0, 1, Variant("changed"));  // not through Edit: no old version
  TMemoryRecordEh* r = t.List->GetRec(1);
  r->Edit();
  r->SetDataValue(1, dvvValueEh, Variant("B"));
  r->Post();
  t.Append(3, "c");
  t.List->DeleteRecord(0);
  // CancelUpdates undoes the post on record 1, removes the appended record 3 and lifts the
  // deletion mark on record 0.
  t.List->CancelUpdates();
  ASSERT_EQ(t.List->GetCount(), 2);
  EXPECT_EQ(t.List->GetRec(1)->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("b"));
  EXPECT_EQ(t.List->GetRec(0)->GetUpdateStatus(), usUnmodified);
  // Each remaining record's own index matches its list position after the cancel.
  EXPECT_EQ(t.List->GetRec(1)->GetIndex(), 1);
  EXPECT_FALSE(t.List->HasCachedChanges());
}

TEST(MemTableData, WithoutCachedUpdatesEveryChangeIsResolvedAtOnce) {
  TTable t;
  std::vector<std::pair<TUpdateStatus, String>> applied;
  TRecordsListNotificatorEh resolver(nullptr);
  // With cached updates off, every change calls OnApplyUpdates at once. The call receives a
  // container whose DeltaList holds the change, and null entries are skipped.
  resolver.OnApplyUpdates = [&applied](TMemTableDataEh* shadow) {
    TRecordsListEh* l = shadow->GetRecordsList();
    for (TMemoryRecordEh* r : l->DeltaList())
      if (r) {
        // dvvOldestValue gives the value from before the change, so the modification carries "a"
        // rather than "b".
        applied.push_back({r->GetUpdateStatus(), r->GetDataValue(1, dvvOldestValue).ToString()});
        // Values set while resolving come back into the record.
        if (r->GetUpdateStatus() == usInserted)
          r->SetDataValue(0, dvvValueEh, Variant(100));
      }
  };
  resolver.SetMemTableData(&t.Data);
  TMemoryRecordEh* r = t.Append(1, "a");
  // The resolver runs before Append returns, so Id already reads the 100 it wrote.
  EXPECT_EQ(r->GetDataValue(0, dvvValueEh).ToInteger(), 100);
  r->Edit();
  r->SetDataValue(1, dvvValueEh, Variant("b"));
  r->Post();
  t.List->DeleteRecord(0);
  // Three resolutions in order: insert, modify, delete. Afterwards the list is empty and nothing
  // is left cached.
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_EQ(applied[0].first, usInserted);
  EXPECT_EQ(applied[1].first, usModified);
  EXPECT_EQ(applied[1].second, QStringLiteral("a"));  // the old value travels with the change
  EXPECT_EQ(applied[2].first, usDeleted);
  EXPECT_EQ(t.List->GetCount(), 0);
  EXPECT_FALSE(t.List->HasCachedChanges());
}

TEST(MemTableData, RecordStillHeldCannotBeFreed) {
  TTable t;
  TMemoryRecordEh* r = t.Append(1, "a");
  // Free refuses a record that is still in the list, and the count stays 1.
  EXPECT_EQ(MessageOf([&] { r->Free(); }), QStringLiteral("Can not delete Record if it present in active list."));
  EXPECT_EQ(t.List->GetCount(), 1);
  TMemoryRecordEh* loose = t.List->NewRecord();
  loose->Free();  // never attached: goes quietly
}

TEST(MemTableData, NotificationsAndUpdateBracket) {
  TTable t;
  TRecorder rec;
  rec.SetMemTableData(&t.Data);
  rec.Events.clear();
  t.Append(1, "a");
  t.List->SetValue(0, 1, Variant("b"));
  using P = std::pair<TRecordsListNotification, int>;
  // Append sends adding then added for index 0, and SetValue sends changing then changed for the
  // same index.
  EXPECT_EQ(rec.Events, (std::vector<P>{{rlnRecAddingEh, 0}, {rlnRecAddedEh, 0}, {rlnRecChangingEh, 0},
                                         {rlnRecChangedEh, 0}}));
  rec.Events.clear();
  t.List->BeginUpdate();
  t.List->BeginUpdate();
  t.Append(2, "c");
  // BeginUpdate nests. The inner EndUpdate emits nothing, and only the outer one sends a single
  // rlnListChangedEh with index -1 instead of per-record events.
  t.List->EndUpdate();
  EXPECT_TRUE(rec.Events.empty());
  t.List->EndUpdate();
  EXPECT_EQ(rec.Events, (std::vector<P>{{rlnListChangedEh, -1}}));
}

// ---- stored rows

TEST(MemTableData, StoredRowsRoundTripWithNull) {
  TTable t;
  // The second record stores Null in Name, and its Id needs more than one byte.
  t.Append(54, "3tyw", 1.5);
  t.Append(-70000, Null(), 0);
  TMemoryStream s;
  // WriteData writes the list's records as rows into the stream.
  t.List->WriteData(&s);
  const QByteArray bytes = s.ToByteArray();
  ASSERT_GE(bytes.size(), 4);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0x02);  // 54 fits one byte
  EXPECT_EQ(bytes[3], 54);
  EXPECT_TRUE(bytes.contains(char(0x0D)));  // Null as nil, never as end of list
  EXPECT_EQ(bytes.right(2), QByteArray("\x00\x00", 2));

  TTable u;
  // u holds a record before reading, so the count of 2 afterwards shows that ReadData clears the
  // list first.
  u.Append(9, "old");
  // The write left the position at the end, so the stream is rewound before reading.
  s.Seek(0, soBeginning);
  u.List->ReadData(&s);
  ASSERT_EQ(u.List->GetCount(), 2);  // cleared first
  EXPECT_EQ(u.List->GetRec(0)->GetDataValue(0, dvvValueEh).ToInteger(), 54);
  EXPECT_EQ(u.List->GetRec(0)->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("3tyw"));
  EXPECT_EQ(u.List->GetRec(0)->GetDataValue(2, dvvValueEh).ToDouble(), 1.5);
  EXPECT_EQ(u.List->GetRec(1)->GetDataValue(0, dvvValueEh).ToInteger(), -70000);
  EXPECT_TRUE(u.List->GetRec(1)->GetDataValue(1, dvvValueEh).IsNull());
  // The row with a null Name reads back as null and as an unmodified record.
  EXPECT_EQ(u.List->GetRec(1)->GetUpdateStatus(), usUnmodified);
}

TEST(MemTableData, UnassignedValueRefusesToBeStored) {
  TTable table;
  TMemoryRecordEh* r = table.Append(1, "a");
  // Data() exposes the raw value array. Writing an empty Variant there bypasses the conversion
  // done by SetDataValue, and WriteData then refuses varEmpty.
  r->Data()[2] = Variant();
  TMemoryStream stream;
  EXPECT_EQ(MessageOf([&] { table.List->WriteData(&stream); }),
            QStringLiteral("\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty"));
}

// ---- indexes

std::vector<int> Keys(TMTIndexEh* i) {
  // Reads the keys in index order as integers; every index in these tests is on Id.
  std::vector<int> out;
  for (int k = 0; k < i->Count(); k++)
    out.push_back(i->KeyValue(k).ToInteger());
  return out;
}

// Every item names the list position of a record whose key it holds.
void ExpectConsistent(TMTIndexEh* i, TRecordsListEh* l) {
  for (int k = 0; k < i->Count(); k++) {
    TIndexItemEh* item = i->Items(k);
    // Stopping at an out-of-range position keeps GetRec from being called with it.
    ASSERT_LT(item->ListIndex, l->GetCount());
    // Only field 0 is compared, so this check fits only indexes on Id. VarToStr lets key and value
    // of different variant types compare equal by text.
    EXPECT_EQ(VarToStr(l->GetRec(item->ListIndex)->GetDataValue(0, dvvValueEh)), VarToStr(item->Key));
  }
}

TEST(MemTableData, IndexKeepsOrderAndFindsKeys) {
  TTable t;
  for (int k : {5, 3, 5, 1})
    t.Append(k, "x");
  TMTIndexEh* index = t.List->IndexesItems()->Add();
  index->SetFields(QStringLiteral("Id"));
  index->SetActive(true);
  // Activating the index sorts the existing keys 5, 3, 5, 1 into 1, 3, 5, 5, keeping duplicates
  // because the index is not unique.
  EXPECT_EQ(Keys(index), (std::vector<int>{1, 3, 5, 5}));
  int pos = -1;
  EXPECT_TRUE(index->FindKeyValueIndex(Variant(5), pos));
  // Positions 2 and 3 both hold 5, so the found position is one of them.
  EXPECT_GE(pos, 2);
  std::vector<TMemoryRecordEh*> recs;
  index->FillMatchedRecsList(Variant(5), recs);
  EXPECT_EQ(recs.size(), 2u);
  EXPECT_FALSE(index->FindKeyValueIndex(Variant(4), pos));
  // For the missing key 4, FindKeyValueIndex returns false and sets pos to 2, the slot between 3
  // and 5.
  EXPECT_EQ(pos, 2);
  // A two-element array key is refused on this one-field index.
  EXPECT_EQ(MessageOf([&] { index->FindKeyValueIndex(VarArrayOf({1, 2}), pos); }),
            QStringLiteral("TMTIndexEh.FindKeyValueIndex: values is not comparable."));
}

TEST(MemTableData, IndexFollowsEveryNotification) {
  TTable t;
  for (int k : {5, 3, 5, 1})
    t.Append(k, "x");
  TMTIndexEh* i = t.List->IndexesItems()->Add();
  i->SetFields(QStringLiteral("Id"));
  i->SetActive(true);

  // Insert at position 0: every other item's position moves up.
  TMemoryRecordEh* r = t.List->NewRecord();
  r->SetDataValue(0, dvvValueEh, Variant(4));
  // Inserting at list position 0 shifts every other record one place up, so every stored list
  // position in the index must move too.
  t.List->InsertRecord(0, r);
  EXPECT_EQ(Keys(i), (std::vector<int>{1, 3, 4, 5, 5}));
  ExpectConsistent(i, t.List);

  // Change through edit/post and through SetValue.
  r->Edit();
  r->SetDataValue(0, dvvValueEh, Variant(0));
  r->Post();
  // r sits at list position 0, so position 1 holds the first appended record, whose key is 5.
  t.List->SetValue(1, 0, Variant(9));  // the first 5 becomes 9
  // r went from 4 to 0 through Edit/Post, and the first 5 became 9, giving keys 0, 1, 3, 5, 9.
  EXPECT_EQ(Keys(i), (std::vector<int>{0, 1, 3, 5, 9}));
  ExpectConsistent(i, t.List);

  // Move and delete.
  t.List->Move(0, 4);
  // Move takes r from list position 0 to 4. Keys stay the same and only positions change.
  ExpectConsistent(i, t.List);
  t.List->DeleteRecord(2);
  // Deleting list position 2 removes one key, leaving four of the five.
  EXPECT_EQ(i->Count(), 4);
  ExpectConsistent(i, t.List);

  // Sorting the list renumbers everything.
  t.List->SortData([](TObject*, TMemoryRecordEh* a, TMemoryRecordEh* b,
                      TObject*) { return b->Value(0).ToInteger() - a->Value(0).ToInteger(); },
                   nullptr, nullptr);
  // The comparator returns b minus a, so the list is ordered by Id descending. The check confirms
  // that every item still names the right list position.
  ExpectConsistent(i, t.List);
}

TEST(MemTableData, UniqueIndexAndRecordsMarkedForDeletion) {
  TTable table;
  table.Append(1, "a");
  table.Append(2, "b");
  TMTIndexEh* i = table.List->IndexesItems()->Add();
  i->SetFields(QStringLiteral("Id"));
  i->SetUnical(true);
  i->SetActive(true);
  // The refused duplicate is deleted by TTable::Append, so the list still holds two records.
  EXPECT_EQ(MessageOf([&] { table.Append(2, "dup"); }), QStringLiteral("Unical key violation 2"));
  EXPECT_EQ(table.List->GetCount(), 2);
  TMemoryRecordEh* r = table.List->GetRec(0);
  r->Edit();
  r->SetDataValue(0, dvvValueEh, Variant(2));
  // Post checks the edit version against the unique index, and key 2 belongs to the other record.
  EXPECT_EQ(MessageOf([&] { r->Post(); }), QStringLiteral("Unical key violation 2"));
  r->Cancel();
  r->Edit();
  r->Post();  // its own old key is no violation
  EXPECT_EQ(r->GetDataValue(0, dvvValueEh).ToInteger(), 1);

  // Cached deletion: the record stays in the list but leaves the index, so its key may be
  // used again, and the index stays in step with the list.
  table.List->SetCachedUpdates(true);
  table.List->DeleteRecord(1);
  EXPECT_EQ(Keys(i), (std::vector<int>{1}));
  table.Append(2, "again");
  EXPECT_EQ(Keys(i), (std::vector<int>{1, 2}));
  ExpectConsistent(i, table.List);
  table.List->MergeChangeLog();  // the deleted record leaves the list for good
  ASSERT_EQ(table.List->GetCount(), 2);
  ExpectConsistent(i, table.List);
  int recIndex = -1;
  // FindRecordIndexByKey yields a list position, which GetRec then uses directly.
  ASSERT_TRUE(i->FindRecordIndexByKey(Variant(2), recIndex));
  EXPECT_EQ(table.List->GetRec(recIndex)->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("again"));
}

TEST(MemTableData, StoredRowsThatBreakAUniqueIndexStopAtTheFirstDuplicate) {
  TTable source;
  for (int id : {1, 2, 2, 3})
    source.Append(id, "row");
  TMemoryStream s;
  source.List->WriteData(&s);

  TTable t;
  TMTIndexEh* i = t.List->IndexesItems()->Add();
  i->SetFields(QStringLiteral("Id"));
  i->SetUnical(true);
  i->SetActive(true);
  s.Seek(0, soBeginning);
  // Reading into a container with a unique index on Id throws at the second 2.
  EXPECT_EQ(MessageOf([&] { t.List->ReadData(&s); }), QStringLiteral("Unical key violation 2"));
  // The rows before the duplicate stay, and the index agrees with the list.
  EXPECT_EQ(Keys(i), (std::vector<int>{1, 2}));
  ExpectConsistent(i, t.List);
}

TEST(MemTableData, RevertedDeletionIsIndexedAgain) {
  TTable t;
  t.Append(1, "a");
  t.Append(2, "b");
  TMTIndexEh* i = t.List->IndexesItems()->Add();
  i->SetFields(QStringLiteral("Id"));
  i->SetActive(true);
  t.List->SetCachedUpdates(true);
  // Under cached updates, deleting takes key 1 out of the index while the record stays in the
  // list.
  t.List->DeleteRecord(0);
  EXPECT_EQ(Keys(i), (std::vector<int>{2}));
  t.List->RevertRecord(0);
  // RevertRecord brings the record back, and key 1 returns to its sorted place before 2.
  EXPECT_EQ(Keys(i), (std::vector<int>{1, 2}));
  ExpectConsistent(i, t.List);
}

// ---- views

std::vector<int> ViewIds(TRecordsViewEh& v) {
  // Reads Id of each record in view order.
  std::vector<int> out;
  for (int i = 0; i < v.GetCount(); i++)
    out.push_back(v.GetViewRecord(i)->Value(0).ToInteger());
  return out;
}

TEST(MemTableData, SortOrderText) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  TOrderByList& o = *view.OrderByList();
  // Names may be bracketed and items are separated by commas. DESC marks the item it follows, and
  // Name resolves to field index 1.
  o.ParseOrderByStr(QStringLiteral("[Name] DESC, Id"));
  ASSERT_EQ(o.Count(), 2);
  EXPECT_EQ(o.Items(0)->FieldIndex, 1);
  EXPECT_TRUE(o.Items(0)->Desc);
  EXPECT_FALSE(o.Items(1)->Desc);
  // Two names without a comma are refused, and the order from the previous parse is kept.
  EXPECT_EQ(MessageOf([&] { o.ParseOrderByStr(QStringLiteral("Id Name")); }), QStringLiteral(" Invalid token - \"Name\""));
  EXPECT_EQ(o.Count(), 2);  // the previous order stays
  EXPECT_EQ(MessageOf([&] { o.ParseOrderByStr(QStringLiteral("Nope")); }), QStringLiteral(" Field - \"Nope\" not found."));
  o.ParseOrderByStr(QStringLiteral("Id DESC,"));
  // A trailing comma is accepted and yields just the Id item.
  EXPECT_EQ(o.Count(), 1);
  o.ParseOrderByStr(QStringLiteral("Name DESC ASC"));
  // With both DESC and ASC after Name, the item still ends up descending.
  EXPECT_TRUE(o.Items(0)->Desc);
  // An empty string clears the order.
  o.ParseOrderByStr(String());
  EXPECT_EQ(o.Count(), 0);
}

TEST(MemTableData, ViewKeepsSortOrderThroughChanges) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  // Each record's Price equals its Id, so sorting by Price gives the same order as sorting by Id.
  for (int k : {30, 10, 20})
    t.Append(k, "x", k);
  view.SetSortOrder(QStringLiteral("Price"));
  EXPECT_EQ(ViewIds(view), (std::vector<int>{10, 20, 30}));
  t.Append(15, "x", 15);
  // A record appended after sorting is placed at its sorted position, between 10 and 20.
  EXPECT_EQ(ViewIds(view), (std::vector<int>{10, 15, 20, 30}));

  int moves = 0;
  // View position 1 holds record 15. Changing its Price reports a move only if the new value
  // leaves it out of place among its neighbours.
  view.OnViewRecordMoved = [&moves](TMemoryRecordEh*, int, int) { moves++; };
  // Still between its neighbours: no move.
  t.List->SetValue(t.List->IndexOf(view.GetViewRecord(1)), 2, Variant(16.0));
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(ViewIds(view), (std::vector<int>{10, 15, 20, 30}));
  // 99 sorts after 30, so the record moves once to the end, giving 10, 20, 30, 15.
  t.List->SetValue(t.List->IndexOf(view.GetViewRecord(1)), 2, Variant(99.0));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(ViewIds(view), (std::vector<int>{10, 20, 30, 15}));
  // The view's first record, 10, is deleted through its list position.
  t.List->DeleteRecord(t.List->IndexOf(view.GetViewRecord(0)));
  EXPECT_EQ(ViewIds(view), (std::vector<int>{20, 30, 15}));
  view.SetSortOrder(String());
  // Without a sort order the view follows the list, where 30 and 20 came before 15 and 10 is gone.
  EXPECT_EQ(ViewIds(view), (std::vector<int>{30, 20, 15}));  // back to list order
  // moves is declared after the view and is destroyed first, so the callback that captures it is
  // cleared here.
  view.OnViewRecordMoved = nullptr;
}

TEST(MemTableData, StatusFilterAndFilterDisable) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  t.Append(1, "a");
  t.Append(2, "b");
  t.List->SetCachedUpdates(true);
  std::vector<TRecordsListNotification> seen;
  view.OnViewDataEvent = [&seen](TMemoryRecordEh*, int, TRecordsListNotification a) { seen.push_back(a); };
  // Under cached updates the deleted record stays in the list, but the view's default status
  // filter hides it. The view reports rlnRecDeletedEh as its last event.
  t.List->DeleteRecord(0);
  EXPECT_EQ(ViewIds(view), (std::vector<int>{2}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), rlnRecDeletedEh);
  // Listing all four statuses brings the record marked as deleted back into view.
  view.SetStatusFilter({usUnmodified, usModified, usInserted, usDeleted});
  EXPECT_EQ(ViewIds(view), (std::vector<int>{1, 2}));

  view.InstantDisableFilter();
  t.Append(3, "c");
  // With the filter disabled, the view still counts 2 after record 3 is appended.
  EXPECT_EQ(view.GetCount(), 2);
  view.InstantEnableFilter();
  // seen is destroyed before the view, so the callback that captures it is cleared first.
  view.OnViewDataEvent = nullptr;
}

TEST(MemTableData, SimpleAggregates) {
  TTable t;
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(&t.Data);
  t.Append(1, "a", 2);
  t.Append(2, Null(), 4);
  TMemoryRecordEh* r = t.Append(3, "c", 0);
  // Append always stores a number in Price, so Null is set afterwards with SetValue.
  t.List->SetValue(r->GetIndex(), 2, Null());
  // COUNT over "*" counts rows: 3.
  EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("*"), QStringLiteral("COUNT")).ToInteger(), 3);
  EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("SUM")).ToDouble(), 6.0);
  // AVG divides the sum 6 by all three rows, giving 2.0. Dividing by the two non-null prices would
  // give 3.
  EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("AVG")).ToDouble(), 2.0);
  // MIN and MAX skip the null price: 2 and 4.
  EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("MIN")).ToDouble(), 2.0);
  EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("MAX")).ToDouble(), 4.0);
  // COUNT on a field skips its nulls, so only "a" and "c" count.
  EXPECT_EQ(view.CalcAggrFieldFunc(QStringLiteral("NAME"), QStringLiteral("COUNT")).ToInteger(), 2);
  EXPECT_EQ(MessageOf([&] { view.CalcAggrFieldFunc(QStringLiteral("X"), QStringLiteral("SUM")); }),
            QStringLiteral("Invalid field name: X"));
  EXPECT_EQ(MessageOf([&] { view.CalcAggrFieldFunc(QStringLiteral("PRICE"), QStringLiteral("MEDIAN")); }),
            QStringLiteral("Unsupported aggrigate function: MEDIAN"));

  TMTAggregatesEh aggs(&view);
  TMTAggregateEh* a = aggs.Add();
  a->SetExpression(QStringLiteral("count( Price )"));
  // The expression text is accepted in lower case and with spaces. count of Price counts its two
  // non-null values, while COUNT(*) counts all three rows.
  EXPECT_EQ(CalcAggregateValue(a, nullptr, &view).ToInteger(), 2);
  a->SetExpression(QStringLiteral("COUNT(*)"));
  EXPECT_EQ(CalcAggregateValue(a, nullptr, &view).ToInteger(), 3);
  EXPECT_TRUE(a->Value().IsNull());  // no open dataset: the item itself has no value
}

// ---- the records tree

struct TTreeTable : TTable {
  // The view builds a tree by matching each record's Parent to another record's Id. Every node
  // starts expanded, so Shape walks all of them.
  TRecordsViewEh View{nullptr};
  TTreeTable() {
    // Parent follows the four TTable fields, so its index is 4, the index Node writes.
    AddDataField(Data.GetDataStruct(), &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Parent");
    View.SetMemTableData(&Data);
    View.SetTreeViewKeyFieldName(QStringLiteral("Id"));
    View.SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
    View.SetViewAsTreeList(true);
    View.MemoryTreeList()->DefaultNodeExpanded = true;
  }
  // Like Append, but sets only Id and Parent, and deletes a refused record before rethrowing.
  TMemoryRecordEh* Node(int id, const Variant& parent) {
    TMemoryRecordEh* r = List->NewRecord();
    r->SetDataValue(0, dvvValueEh, Variant(id));
    r->SetDataValue(4, dvvValueEh, parent);
    try {
      List->AddRecord(r);
    } catch (...) {
      delete r;
      throw;
    }
    return r;
  }
  // Lists id@level for each node in walk order; top-level nodes report level 1.
  String Shape() {
    String out;
    TMemoryTreeListEh* t = View.MemoryTreeList();
    for (TBaseTreeNodeEh* n = t->GetFirst(); n; n = t->GetNext(n))
      out += QString::number(static_cast<TMemRecViewEh*>(n)->Rec()->Value(0).ToInteger()) + QLatin1Char('@') +
             QString::number(n->Level()) + QLatin1Char(' ');
    return out.trimmed();
  }
};

TEST(MemTableData, TreeBuildsFromParentReferences) {
  TTreeTable t;
  t.Node(1, Null());
  t.Node(2, 1);
  t.Node(3, 2);
  t.Node(4, 1);
  t.Node(5, Null());
  // 1 and 5 are roots, 2 and 4 hang under 1, and 3 under 2, giving levels 1, 2, 3, 2, 1.
  EXPECT_EQ(t.Shape(), QStringLiteral("1@1 2@2 3@3 4@2 5@1"));
  EXPECT_EQ(t.View.GetCount(), 5);
}

TEST(MemTableData, ChildAddedBeforeItsParentMovesUnderIt) {
  TTreeTable t;
  t.Node(2, 1);
  // Node 2 names parent 1, which does not exist yet, so it shows at the top level until its parent
  // is added.
  EXPECT_EQ(t.Shape(), QStringLiteral("2@1"));
  t.Node(1, Null());
  EXPECT_EQ(t.Shape(), QStringLiteral("1@1 2@2"));
}

TEST(MemTableData, TreeRefusesReferenceLoopsAndFollowsChanges) {
  TTreeTable table;
  TMemoryRecordEh* a = table.Node(1, Null());
  table.Node(2, 1);
  table.Node(3, Null());
  // A record naming itself as parent is refused, and Node deletes it, so the list keeps three
  // records.
  EXPECT_EQ(MessageOf([&] { table.Node(7, 7); }), QStringLiteral("Reference-loop found"));
  a->Edit();
  a->SetDataValue(4, dvvValueEh, Variant(2));
  // Making 1 the child of its own child 2 is refused on Post, and Cancel restores the original
  // parent.
  EXPECT_EQ(MessageOf([&] { a->Post(); }), QStringLiteral("Reference-loop found"));
  a->Cancel();
  // List position 2 holds Id 3, since the refused record 7 never stayed in the list.
  TMemoryRecordEh* c = table.List->GetRec(2);
  c->Edit();
  c->SetDataValue(4, dvvValueEh, Variant(2));
  c->Post();
  EXPECT_EQ(table.Shape(), QStringLiteral("1@1 2@2 3@3"));
  // List position 1 holds Id 2.
  table.List->DeleteRecord(1);  // 3 loses its parent and goes to the top
  EXPECT_EQ(table.Shape(), QStringLiteral("1@1 3@1"));
}

}  // namespace
