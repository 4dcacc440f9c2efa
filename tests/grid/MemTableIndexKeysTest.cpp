// An index over a text field keeps its keys packed and makes an item only when one is asked for:
// what it hands out (keys, items, found records) is what an index of items would hand out, for
// texts of every kind a row stores, and a subclass that watches items being filed still gets them.
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

const String kFieldId = QStringLiteral("Id");
const String kFieldName = QStringLiteral("Name");

// Texts a row stores in different ways: single bytes (Cyrillic and Latin), UTF-8 or UTF-16 for
// characters outside the single-byte set, nothing at all, one of a few hundred bytes, and one too
// long to be packed; and, with a Null among them, keys that are not all texts (they are sorted
// another way).
std::vector<Variant> Keys(bool withNull) {
  std::vector<Variant> keys = {Variant(QStringLiteral("Петров Pyotr 12")),
                               Variant(QStringLiteral("Zürich – 東京")),
                               Variant(QStringLiteral("Ёлкин")),
                               Variant(String()),
                               Variant(QStringLiteral("Иванов ") + String(3000, QChar(u'ж'))),
                               Variant(QStringLiteral("Сидоров ") + String(300, QChar(u'д'))),
                               Variant(QStringLiteral("Smith")),
                               Variant(QStringLiteral("ёлкин"))};
  if (withNull)
    keys.insert(keys.begin() + 5, Null());
  return keys;
}

struct TTable {
  std::unique_ptr<TMemTableEh> Table = std::make_unique<TMemTableEh>(nullptr);

  TTable(TFieldType nameType, bool withNull) {
    Table->GetFieldDefs()->Add(kFieldId, ftInteger);
    Table->GetFieldDefs()->Add(kFieldName, nameType, 4000);
    Table->CreateDataSet();
    int id = 0;
    for (const Variant& key : Keys(withNull)) {
      Table->Append();
      Table->FieldByName(kFieldId)->SetAsInteger(id++);
      Table->FieldByName(kFieldName)->SetAsVariant(key);
      Table->Post();
    }
  }

  TRecordsListEh* List() const { return Table->GetMemTableData()->GetRecordsList(); }

  TMTIndexEh* AddIndex() {
    Table->Close();
    Table->GetIndexDefs()->Add(QStringLiteral("ByName"), kFieldName, {});
    Table->Open();
    return List()->IndexesItems()->GetIndexForFields(kFieldName);
  }
};

bool SameValue(const Variant& a, const Variant& b) {
  return a.VarType() == b.VarType() && (a.IsNull() || a.ToString() == b.ToString());
}

// Every key the index hands out is its record's value, of the same type, in the keys' order,
// whether read as a key or through the item made for it.
void ExpectKeysOfRecords(TMTIndexEh* index, TRecordsListEh* list) {
  ASSERT_EQ(index->Count(), list->GetCount());
  for (int i = 0; i < index->Count(); i++) {
    SCOPED_TRACE(i);
    const Variant key = index->KeyValue(i);
    TIndexItemEh* item = index->Items(i);
    EXPECT_EQ(index->Items(i), item) << "an item, once made, stays";
    EXPECT_TRUE(SameValue(item->Key, key));
    ASSERT_GE(item->ListIndex, 0);
    ASSERT_LT(item->ListIndex, list->GetCount());
    EXPECT_TRUE(SameValue(list->GetRec(item->ListIndex)->Value(1), key));
    if (i > 0)
      EXPECT_NE(DBVarCompareValue(index->KeyValue(i - 1), key), DBVarGreaterEh);
  }
}

class MemTableIndexKeysTest : public testing::TestWithParam<std::tuple<TFieldType, bool>> {
protected:
  TFieldType NameType() const { return std::get<0>(GetParam()); }
  bool WithNull() const { return std::get<1>(GetParam()); }
};

TEST_P(MemTableIndexKeysTest, KeysOfEveryKindComeBackAsTheRecordsHoldThem) {
  TTable t(NameType(), WithNull());
  TMTIndexEh* index = t.AddIndex();
  ASSERT_TRUE(index && index->GetActive());
  // Read as keys first, with no item made yet, then made into items.
  for (int i = 0; i < index->Count(); i++) {
    const Variant key = index->KeyValue(i);
    int found = -1;
    ASSERT_TRUE(index->FindKeyValueIndex(key, found)) << i;
    EXPECT_TRUE(SameValue(index->KeyValue(found), key));
  }
  ExpectKeysOfRecords(index, t.List());
  for (const Variant& key : Keys(WithNull())) {
    if (key.IsNull())
      continue;
    SCOPED_TRACE(key.ToString().left(20).toStdString());
    ASSERT_TRUE(t.Table->Locate(kFieldName, key, {}));
    EXPECT_EQ(t.Table->FieldByName(kFieldName)->GetAsString(), key.ToString());
    std::vector<TMemoryRecordEh*> recs;
    index->FillMatchedRecsList(key, recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]->Value(1).ToString(), key.ToString());
  }
  // Null and the empty text are different keys.
  std::vector<TMemoryRecordEh*> empty;
  index->FillMatchedRecsList(Variant(String()), empty);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(empty[0]->Value(1).IsNull());
  std::vector<TMemoryRecordEh*> nulls;
  index->FillMatchedRecsList(Null(), nulls);
  ASSERT_EQ(nulls.size(), WithNull() ? 1u : 0u);
  if (WithNull())
    EXPECT_TRUE(nulls[0]->Value(1).IsNull());
  // A text with a code of its own is found through the codes, empty values or not.
  TMemoryRecordEh* rec = nullptr;
  int place = -1;
  ASSERT_TRUE(index->FindSoleRecord(Variant(QStringLiteral("Smith")), rec, place));
  EXPECT_EQ(rec->Value(1).ToString(), QStringLiteral("Smith"));
}

TEST_P(MemTableIndexKeysTest, KeysFollowRecordsWhetherOrNotTheirItemsWereMade) {
  TTable t(NameType(), WithNull());
  TMTIndexEh* index = t.AddIndex();
  ASSERT_TRUE(index);
  // Half the items made, half left packed; then records are changed, inserted and deleted.
  for (int i = 0; i < index->Count(); i += 2)
    index->Items(i);
  for (const Variant& key : Keys(WithNull())) {
    if (key.IsNull())
      continue;
    ASSERT_TRUE(t.Table->Locate(kFieldName, key, {}));
    t.Table->Edit();
    t.Table->FieldByName(kFieldName)->SetAsString(key.ToString().left(10) + QStringLiteral(" исправлено"));
    t.Table->Post();
  }
  t.Table->First();
  t.Table->Insert();
  t.Table->FieldByName(kFieldId)->SetAsInteger(100);
  t.Table->FieldByName(kFieldName)->SetAsString(QStringLiteral("Абрамов"));
  t.Table->Post();
  t.Table->Last();
  t.Table->Delete();
  ExpectKeysOfRecords(index, t.List());
  ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(QStringLiteral("Петров Pyo исправлено")), {}));
  EXPECT_EQ(t.Table->FieldByName(kFieldId)->GetAsInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(TextFieldTypesWithAndWithoutNull, MemTableIndexKeysTest,
                         testing::Combine(testing::Values(ftString, ftWideString), testing::Bool()));

// Keys changed and deleted leave holes in the index's key store until it is written afresh: keys
// of every form (short, with a header, held by items) come back and are found through all of it.
TEST(MemTableIndexKeys, KeysStayTheRecordsThroughManyChanges) {
  TTable t(ftString, false);
  // A text of the usual form, every 7th one (the first among them) outside code page 1251.
  auto name = [](int id, int round) {
    String text = QStringLiteral("Запись %1 Latin ").arg(id) + String(round, QChar(u'ж'));
    if (id % 7 == 2)
      text += QStringLiteral(" 東京");
    return text;
  };
  t.Table->DisableControls();
  for (int id = 100; id < 3100; id++) {
    t.Table->Append();
    t.Table->FieldByName(kFieldId)->SetAsInteger(id);
    t.Table->FieldByName(kFieldName)->SetAsString(name(id, 0));
    t.Table->Post();
  }
  TMTIndexEh* index = t.AddIndex();
  ASSERT_TRUE(index);
  for (int i = 0; i < index->Count(); i += 11)
    index->Items(i);
  // Three rounds of every key changed, the last with every 5th record deleted.
  for (int round = 1; round <= 3; round++) {
    for (t.Table->First(); !t.Table->Eof();) {
      const int id = t.Table->FieldByName(kFieldId)->GetAsInteger();
      if (round == 3 && id % 5 == 0) {
        t.Table->Delete();
        continue;
      }
      t.Table->Edit();
      t.Table->FieldByName(kFieldName)->SetAsString(name(id, round));
      t.Table->Post();
      t.Table->Next();
    }
  }
  t.Table->EnableControls();
  ExpectKeysOfRecords(index, t.List());
  for (const int id : {100, 101, 107, 1000, 2099, 3099}) {
    SCOPED_TRACE(id);
    const bool deleted = id % 5 == 0;
    EXPECT_EQ(t.Table->Locate(kFieldName, Variant(name(id, 3)), {}), !deleted);
    if (!deleted)
      EXPECT_EQ(t.Table->FieldByName(kFieldId)->GetAsInteger(), id);
    EXPECT_FALSE(t.Table->Locate(kFieldName, Variant(name(id, 2)), {}));
  }
}

// An index class that overrides the filing hook is handed an item for every record filed, as
// before, and the index keeps that very item.
class TWatchingIndex : public TMTIndexEh {
public:
  using TMTIndexEh::TMTIndexEh;
  std::vector<TIndexItemEh*> Filed;
  void InsertIndexItemForValue(int position, const Variant& key, TIndexItemEh* item) override {
    Filed.push_back(item);
    TMTIndexEh::InsertIndexItemForValue(position, key, item);
  }
};

TEST(MemTableIndexKeys, AnIndexThatWatchesFilingIsHandedItems) {
  TTable t(ftString, false);
  TWatchingIndex index(t.List());
  index.SetFields(kFieldName);
  index.SetActive(true);
  TMemoryRecordEh* rec = t.List()->NewRecord();
  rec->SetDataValue(0, dvvValueEh, Variant(50));
  rec->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("Борисов")));
  t.List()->AddRecord(rec);
  index.RLDataEvent(rec, rec->GetIndex(), rlnRecAddedEh);
  ASSERT_EQ(index.Filed.size(), 1u);
  EXPECT_EQ(index.Filed[0]->Key.ToString(), QStringLiteral("Борисов"));
  EXPECT_EQ(index.Filed[0]->ListIndex, rec->GetIndex());
  int found = -1;
  ASSERT_TRUE(index.FindKeyValueIndex(Variant(QStringLiteral("Борисов")), found));
  EXPECT_EQ(index.Items(found), index.Filed[0]);
}

}  // namespace
