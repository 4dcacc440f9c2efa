// Records lists name their records by 32-bit references into the record pool: the list reads
// back the very records it was given, in its order, through every change of order, across many
// pool blocks; and a record's hash code (its reference) is unique among live records and stays
// the same for the record's whole life.
#include "MemTableDataTestSupport.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableDataEhPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// A container of records with a key and a text.
struct TTable {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TTable() {
    auto* s = Data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "K");
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "S")->SetSize(4000);
  }
  TMemoryRecordEh* Add(int key, const String& text) {
    TMemoryRecordEh* rec = List->NewRecord();
    rec->Data()[0] = Variant(key);
    rec->Data()[1] = Variant(text);
    List->AddRecord(rec);
    return rec;
  }
};

int Key(const TMemoryRecordEh* rec) { return rec->Value(0).ToInteger(); }

// The list agrees with the records expected, in order, through each way of reading it.
::testing::AssertionResult ListIs(const TRecordsListEh& list, const std::vector<TMemoryRecordEh*>& expected) {
  if (list.GetCount() != static_cast<int>(expected.size()))
    return ::testing::AssertionFailure() << list.GetCount() << " records instead of " << expected.size();
  const TRecordsRangeEh range = list.Records();
  if (range.size() != expected.size() || !(range == expected))
    return ::testing::AssertionFailure() << "Records() differs";
  std::size_t walked = 0;
  for (TMemoryRecordEh* rec : range)
    if (rec != expected[walked++])
      return ::testing::AssertionFailure() << "iteration differs at " << walked - 1;
  for (int i = 0; i < list.GetCount(); i++) {
    TMemoryRecordEh* rec = expected[static_cast<std::size_t>(i)];
    if (list.GetRec(i) != rec || range[static_cast<std::size_t>(i)] != rec)
      return ::testing::AssertionFailure() << "record " << i << " differs";
    if (rec->GetIndex() != i || list.IndexOf(rec) != i)
      return ::testing::AssertionFailure() << "record " << i << " says index " << rec->GetIndex();
  }
  return ::testing::AssertionSuccess();
}

// The hash codes of the given records: none is 0 and no two are the same.
::testing::AssertionResult HashCodesUnique(const std::vector<TMemoryRecordEh*>& recs) {
  std::set<quint32> seen;
  for (TMemoryRecordEh* rec : recs) {
    if (rec->HashCode() == 0)
      return ::testing::AssertionFailure() << "hash code 0 for key " << Key(rec);
    if (!seen.insert(rec->HashCode()).second)
      return ::testing::AssertionFailure() << "hash code shared, key " << Key(rec);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// Chunks of every size a block hands out, over several blocks, are found again by their
// references, which are never 0 and never shared; freed and handed out again, the same holds.
TEST(MemTableRecordRefs, ChunksAreFoundByTheirReferences) {
  const std::size_t sizes[] = {24, 40, 72, 4104, TRecordMemoryEh::kMaxChunk};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::size_t count = 2 * TRecordMemoryEh::kBlockSize / size + 5;  // three blocks
    std::vector<void*> chunks;
    for (int round = 0; round < 2; round++) {
      while (chunks.size() < count)
        chunks.push_back(TRecordMemoryEh::Allocate(size, 8));
      std::set<std::uint32_t> refs;
      int lost = 0;
      for (void* chunk : chunks) {
        const std::uint32_t ref = TRecordMemoryEh::RefOfChunk(chunk);
        EXPECT_NE(ref, 0u);
        refs.insert(ref);
        lost += TRecordMemoryEh::ChunkOfRef(ref) == chunk ? 0 : 1;
      }
      EXPECT_EQ(lost, 0);
      EXPECT_EQ(refs.size(), chunks.size());
      // Every second chunk and then the last third go back: blocks empty and are reused.
      std::vector<void*> kept;
      for (std::size_t i = 0; i < chunks.size(); i++)
        if (i % 2 == 1 && i < count * 2 / 3)
          kept.push_back(chunks[i]);
        else
          TRecordMemoryEh::Release(chunks[i]);
      chunks.swap(kept);
    }
    for (void* chunk : chunks)
      TRecordMemoryEh::Release(chunk);
  }
}

// Enough records to fill several pool blocks, their order changed in every way the list offers;
// the list is checked against the same changes made to a plain list of addresses.
TEST(MemTableRecordRefs, ListKeepsItsRecordsThroughEveryChangeOfOrder) {
  TTable t;
  std::vector<TMemoryRecordEh*> model;
  const int count = 60000;  // over 2 MB of records
  for (int i = 0; i < count; i++)
    model.push_back(t.Add(i, QStringLiteral("запись %1").arg(i)));
  ASSERT_TRUE(ListIs(*t.List, model));

  struct TStep {
    const char* What;
    std::function<void()> Do;
  };
  const TStep steps[] = {
      {"insert at the front and in the middle",
       [&] {
         for (int at : {0, count / 2, 17}) {
           TMemoryRecordEh* rec = t.List->NewRecord();
           rec->Data()[0] = Variant(-at);
           t.List->InsertRecord(at, rec);
           model.insert(model.begin() + at, rec);
         }
       }},
      {"move forward and back",
       [&] {
         for (auto [from, to] : {std::pair{3, 40000}, std::pair{50000, 1}, std::pair{7, 8}}) {
           t.List->Move(from, to);
           TMemoryRecordEh* rec = model[static_cast<std::size_t>(from)];
           model.erase(model.begin() + from);
           model.insert(model.begin() + to, rec);
         }
       }},
      {"delete at both ends and inside",
       [&] {
         for (int at : {static_cast<int>(model.size()) - 1, 0, 1234}) {
           t.List->PersistDeleteRecord(at);
           model.erase(model.begin() + at);
         }
       }},
      {"sort by key, descending",
       [&] {
         t.List->SortData([](TObject*, TMemoryRecordEh* a, TMemoryRecordEh* b, TObject*) { return Key(b) - Key(a); },
                          nullptr, nullptr);
         std::sort(model.begin(), model.end(), [](TMemoryRecordEh* a, TMemoryRecordEh* b) { return Key(a) > Key(b); });
       }},
      {"one record put in another's place",
       [&] {
         TMemoryRecordEh* first = model[0];
         TMemoryRecordEh* second = model[1];
         t.List->SetRec(0, second);
         t.List->SetRec(1, first);
         t.List->ReIndexRecs(0, 1);
         std::swap(model[0], model[1]);
       }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    ASSERT_TRUE(ListIs(*t.List, model));
  }
  EXPECT_TRUE(HashCodesUnique(model));
  // A record that is not in the list is not found in it.
  TMemoryRecordEh* loose = t.List->NewRecord();
  EXPECT_EQ(t.List->IndexOf(loose), -1);
  EXPECT_EQ(t.List->IndexOf(nullptr), -1);
  delete loose;
}

// A record's hash code is fixed when it is made: edits, a text that grows out of the record's
// chunk and shrinks back, moves, sorts and cached-update changes leave it as it was, while no
// two live records of a list share one (with another list's records made in between).
TEST(MemTableRecordRefs, HashCodeStaysForTheRecordsLife) {
  TTable t;
  TTable other;
  std::vector<TMemoryRecordEh*> recs;
  for (int i = 0; i < 200; i++) {
    recs.push_back(t.Add(i, QStringLiteral("a%1").arg(i)));
    recs.push_back(other.Add(i, QStringLiteral("b%1").arg(i)));
  }
  std::vector<quint32> codes;
  for (TMemoryRecordEh* rec : recs)
    codes.push_back(rec->HashCode());

  String longText;
  for (int i = 0; i < 300; i++)
    longText += QStringLiteral("длинный ");
  t.List->SetCachedUpdates(true);
  for (int i = 0; i < 200; i += 2) {
    TMemoryRecordEh* rec = t.List->GetRec(i);
    rec->Edit();
    rec->SetDataValue(1, dvvValueEh, Variant(longText));  // the row leaves the record's chunk
    rec->Post();
    rec->Edit();
    rec->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("к")));  // and comes back
    rec->SetDataValue(0, dvvValueEh, Variant(1000 - i));
    rec->Post();
  }
  t.List->Move(0, 150);
  t.List->SortData([](TObject*, TMemoryRecordEh* a, TMemoryRecordEh* b, TObject*) { return Key(a) - Key(b); }, nullptr,
                   nullptr);
  t.List->MergeChangeLog();
  for (std::size_t i = 0; i < recs.size(); i++)
    EXPECT_EQ(recs[i]->HashCode(), codes[i]) << "record " << i;
  EXPECT_TRUE(HashCodesUnique(t.List->Records()));
  EXPECT_TRUE(HashCodesUnique(other.List->Records()));
  // Records made after others went keep clear of the live ones' codes.
  for (int i = 0; i < 50; i++)
    t.List->PersistDeleteRecord(0);
  for (int i = 0; i < 80; i++)
    t.Add(5000 + i, String());
  EXPECT_TRUE(HashCodesUnique(t.List->Records()));
}
