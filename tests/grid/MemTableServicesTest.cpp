// The in-memory table's services: distinct field values, row moving, copying records from and
// to other datasets, master/detail over a data source, key search through an index past hidden
// duplicates, and the field types that cannot be written.
#include "ExceptionTestSupport.h"
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

// Builds a table with Id (integer), Name (string, size 20) and Grp (integer) from field defs.
// CreateDataSet must come after the Add calls so the fields exist before any row is appended. The
// copy tests later check for that size of 20.
std::unique_ptr<TMemTableEh> MakeTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Grp"), ftInteger);
  t->CreateDataSet();
  return t;
}

// Appends and posts one row. Grp defaults to Null, so rows given no group leave it empty. It takes
// a TDataSet* so the same helper fills master, detail and destination tables alike.
void AddRow(TDataSet* t, int id, const Variant& name, const Variant& grp = Null()) {
  t->Append();
  t->FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(id));
  t->FieldByName(QStringLiteral("Name"))->SetAsVariant(name);
  t->FieldByName(QStringLiteral("Grp"))->SetAsVariant(grp);
  t->Post();
}

// Reads Id from First to Eof in view order, so the result follows any sort, filter or detail range
// in force. It leaves the cursor at Eof, so callers relocate before reading fields.
std::vector<int> Ids(TDataSet* t) {
  std::vector<int> out;
  t->First();
  while (!t->Eof()) {
    out.push_back(t->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    t->Next();
  }
  return out;
}

QStringList Texts(TStrings* list) {
  QStringList out;
  for (int i = 0; i < list->GetCount(); i++) out << list->Strings(i);
  return out;
}

TEST(MemTableServices, FieldValueListsGiveDistinctValuesInOrder) {
  auto t = MakeTable();
  AddRow(t.get(), 3, QStringLiteral("b"));
  AddRow(t.get(), 1, QStringLiteral("a"));
  AddRow(t.get(), 3, QStringLiteral("B"));
  AddRow(t.get(), 2, Null());
  // Ask for the list once; the same object is queried again below, after a new row and a filter.
  auto names = t->GetFieldValueList(QStringLiteral("Name"));
  ASSERT_TRUE(names);
  // "B" is a case-insensitive duplicate of "b"; Null is the empty text.
  EXPECT_EQ(Texts(names->GetValues()), (QStringList{"", "a", "b"}));
  // Id 3 appears twice but is listed once, and the values come out in numeric order.
  auto ids = t->GetFieldValueList(QStringLiteral("Id"));
  EXPECT_EQ(Texts(ids->GetValues()), (QStringList{"1", "2", "3"}));
  // An unknown field name gives a null list rather than an exception.
  EXPECT_FALSE(t->GetFieldValueList(QStringLiteral("NoSuchField")));

  // The values follow later changes and the filter the grid sets.
  AddRow(t.get(), 7, QStringLiteral("c"));
  EXPECT_EQ(Texts(ids->GetValues()), (QStringList{"1", "2", "3", "7"}));
  // The filter is set on the list, not on the table; only Ids 3 and 7 pass "Id > 2".
  ids->SetFilter(QStringLiteral("Id > 2"));
  EXPECT_EQ(Texts(ids->GetValues()), (QStringList{"3", "7"}));
}

TEST(MemTableServices, FieldValueListsSkipRecordsDeletedUnderCachedUpdates) {
  auto t = MakeTable();
  AddRow(t.get(), 1, QStringLiteral("keep"));
  AddRow(t.get(), 2, QStringLiteral("gone"));
  // Cached updates are switched on only after both rows are posted, so only the Delete falls under
  // them.
  t->SetCachedUpdates(true);
  ASSERT_TRUE(t->Locate(QStringLiteral("Id"), 2, {}));
  t->Delete();
  auto ids = t->GetFieldValueList(QStringLiteral("Id"));
  auto names = t->GetFieldValueList(QStringLiteral("Name"));
  EXPECT_EQ(Texts(ids->GetValues()), (QStringList{"1"}));
  EXPECT_EQ(Texts(names->GetValues()), (QStringList{"keep"}));
}

TEST(MemTableServices, MoveRecordsPutsTheListedRowsBeforeTheTarget) {
  auto t = MakeTable();
  for (int i = 1; i <= 6; i++) AddRow(t.get(), i, QStringLiteral("r%1").arg(i));
  t->SetRecNo(5);  // the cursor is on record 5 and follows it
  TBMListEh marks;
  marks.AppendItem(t->RecNoToBookmarkStr(4));
  marks.AppendItem(t->RecNoToBookmarkStr(5));

  // With the last argument true the call only checks whether the move can be made, and it returns
  // true. The order below shows nothing moved.
  EXPECT_TRUE(t->MoveRecords(&marks, 2, 0, true));
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "a check moves nothing";

  t->SetRecNo(5);
  // Trace: rows 1..6; taking out records 4 and 5 and putting them before record 2 gives
  // 1,4,5,2,3,6. The cursor stays on Id 5, and the bookmarks in marks now point at record numbers
  // 2 and 3.
  EXPECT_TRUE(t->MoveRecords(&marks, 2, 0, false));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 5);
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 4, 5, 2, 3, 6}));
  ASSERT_EQ(marks.Count(), 2);
  EXPECT_EQ(t->BookmarkToRecNo(marks.GetItem(0)), 2);
  EXPECT_EQ(t->BookmarkToRecNo(marks.GetItem(1)), 3);
}

TEST(MemTableServices, MovingARowPostsAPendingEditFirst) {
  auto t = MakeTable();
  for (int i = 1; i <= 3; i++) AddRow(t.get(), i, QStringLiteral("r%1").arg(i));
  t->SetRecNo(1);
  t->Edit();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("edited"));
  // The move is started while record 1 is still in Edit. The state returns to dsBrowse and the new
  // Name survives, so the pending edit was posted, not cancelled.
  EXPECT_TRUE(t->MoveRecord(0, 2, 0, false));
  EXPECT_EQ(t->GetState(), dsBrowse);
  ASSERT_TRUE(t->Locate(QStringLiteral("Id"), 1, {}));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("edited"));
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{2, 3, 1})) << "row 1 takes the list place of row 3";
}

TEST(MemTableServices, LoadFromDataSetTakesCountsModesAndTheChangeLog) {
  auto source = MakeTable();
  // Ten rows; Grp cycles through i % 3, so the copies carry a non-null Grp as well.
  for (int i = 1; i <= 10; i++) AddRow(source.get(), i, QStringLiteral("s%1").arg(i), i % 3);

  struct TCase {
    int StartRecNo;
    int Count;
    std::vector<int> Expected;
  };
  // Start 4 with count 5 gives 4..8. Count 0 takes every record from the first, not from the
  // current one. Start 9 with count 5 stops at the end after 2 rows.
  const TCase cases[] = {
      {4, 5, {4, 5, 6, 7, 8}},
      {4, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {9, 5, {9, 10}},
  };
  for (const TCase& c : cases) {
    TMemTableEh dest(nullptr);
    source->SetRecNo(c.StartRecNo);
    // dest is a fresh, unopened table; lmCopy gives it the source structure. The return value is
    // the number of records copied.
    const int taken = dest.LoadFromDataSet(source.get(), c.Count, lmCopy, false);
    EXPECT_EQ(taken, static_cast<int>(c.Expected.size()));
    EXPECT_EQ(Ids(&dest), c.Expected);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Name"))->GetSize(), 20) << "the structure comes from the source";
  }

  // Appending keeps the records; with cached updates on both sides they enter the change log,
  // otherwise they are taken as fetched records.
  auto dest = MakeTable();
  AddRow(dest.get(), 100, QStringLiteral("own"));
  dest->SetCachedUpdates(true);
  source->SetRecNo(1);
  // lmAppend keeps the own row 100. With the last argument true and dest in cached updates, the
  // first copied row (record 2) reads usInserted.
  EXPECT_EQ(dest->LoadFromDataSet(source.get(), 2, lmAppend, true), 2);
  EXPECT_EQ(Ids(dest.get()), (std::vector<int>{100, 1, 2}));
  dest->SetRecNo(2);
  EXPECT_EQ(dest->UpdateStatus(), usInserted);
  source->SetRecNo(3);
  // The same append with false: the copied row, Id 3, reads usUnmodified.
  EXPECT_EQ(dest->LoadFromDataSet(source.get(), 1, lmAppend, false), 1);
  dest->Last();
  EXPECT_EQ(dest->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  EXPECT_EQ(dest->UpdateStatus(), usUnmodified);

  EXPECT_EQ(dest->LoadFromDataSet(dest.get(), 0, lmAppend, false), 0) << "a table never loads itself";
}

TEST(MemTableServices, SaveToDataSetWritesFromTheCurrentOrTheFirstRecord) {
  auto source = MakeTable();
  for (int i = 1; i <= 6; i++) AddRow(source.get(), i, QStringLiteral("s%1").arg(i));
  auto dest = MakeTable();
  source->SetRecNo(5);
  // From current record 5 only 5 and 6 remain, so 2 are written even though 3 were asked for.
  EXPECT_EQ(source->SaveToDataSet(dest.get(), 3), 2);
  EXPECT_EQ(Ids(dest.get()), (std::vector<int>{5, 6}));
  // Count 0 writes all six from the first record; dest then holds the earlier 2 plus these 6,
  // which makes 8. Saving into itself writes none.
  EXPECT_EQ(source->SaveToDataSet(dest.get(), 0), 6);
  EXPECT_EQ(dest->GetRecordCount(), 8);
  EXPECT_EQ(source->SaveToDataSet(source.get(), 0), 0);
}

TEST(MemTableServices, DetailOnSelfFollowsTheMasterRecord) {
  auto master = MakeTable();
  AddRow(master.get(), 1, QStringLiteral("one"));
  AddRow(master.get(), 2, QStringLiteral("two"));
  TDataSource source(nullptr);
  source.SetDataSet(master.get());

  auto detail = MakeTable();
  AddRow(detail.get(), 10, QStringLiteral("a"), 1);
  AddRow(detail.get(), 11, QStringLiteral("b"), 2);
  AddRow(detail.get(), 12, QStringLiteral("c"), 1);
  // Detail Grp is matched to master Id. Master Id 1 shows details 10 and 12; Id 2 shows 11.
  detail->SetDetailFields(QStringLiteral("Grp"));
  detail->SetMasterFields(QStringLiteral("Id"));
  detail->SetMasterSource(&source);
  EXPECT_TRUE(detail->DetailMode());

  master->First();
  EXPECT_EQ(Ids(detail.get()), (std::vector<int>{10, 12}));
  master->Next();
  EXPECT_EQ(Ids(detail.get()), (std::vector<int>{11}));

  // A new detail record takes the master's values.
  detail->Append();
  detail->FieldByName(QStringLiteral("Id"))->SetAsInteger(13);
  // Grp was never set on the new row; posting it under master Id 2 fills Grp with 2.
  detail->Post();
  EXPECT_EQ(detail->FieldByName(QStringLiteral("Grp"))->GetAsInteger(), 2);
  EXPECT_EQ(Ids(detail.get()), (std::vector<int>{11, 13}));

  // The same with an index on the detail fields (records are collected through it).
  detail->GetIndexDefs()->Add(QStringLiteral("ByGrp"), QStringLiteral("Grp"), {});
  // The index def takes effect only after a Close and Open; the detail range is then collected
  // through the index with the same result.
  detail->Close();
  detail->Open();
  master->First();
  EXPECT_EQ(Ids(detail.get()), (std::vector<int>{10, 12}));

  detail->SetMasterSource(nullptr);
  EXPECT_FALSE(detail->DetailMode());
  // With no master source every row shows again: 10, 11, 12 and the appended 13.
  EXPECT_EQ(detail->GetRecordCount(), 4);
}

TEST(MemTableServices, ATableNeverBecomesItsOwnMaster) {
  auto a = MakeTable();
  auto b = MakeTable();
  TDataSource sourceA(nullptr);
  sourceA.SetDataSet(a.get());
  TDataSource sourceB(nullptr);
  sourceB.SetDataSet(b.get());
  EXPECT_EQ(MessageOf([&] { a->SetMasterSource(&sourceA); }), QStringLiteral("Circular datalinks are not allowed"));
  b->SetMasterSource(&sourceA);
  // b already follows a, so making a follow b would close a loop, and it is refused just as a
  // direct self-link is. After both refusals a still has no master.
  EXPECT_EQ(MessageOf([&] { a->SetMasterSource(&sourceB); }), QStringLiteral("Circular datalinks are not allowed"));
  EXPECT_EQ(a->GetMasterSource(), nullptr);
}

TEST(MemTableServices, IndexSearchFindsAVisibleRecordPastAFilteredOutDuplicate) {
  auto t = MakeTable();
  // Close and Open build the index on Grp before any row is added. Both rows share Grp 5 and only
  // the second passes the filter, so the index search must step past the hidden first match.
  t->GetIndexDefs()->Add(QStringLiteral("ByGrp"), QStringLiteral("Grp"), {});
  t->Close();
  t->Open();
  AddRow(t.get(), 1, QStringLiteral("hidden"), 5);
  AddRow(t.get(), 2, QStringLiteral("shown"), 5);
  t->SetFilter(QStringLiteral("Id = 2"));
  t->SetFiltered(true);
  ASSERT_TRUE(t->Locate(QStringLiteral("Grp"), 5, {}));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("shown"));
}

TEST(MemTableServices, FormattedMemoFieldsCannotBeWritten) {
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("F"), ftFmtMemo);
  t.GetFieldDefs()->Add(QStringLiteral("M"), ftMemo);
  t.CreateDataSet();
  t.Append();
  // On the formatted memo field both writing a text and Clear raise the same message, while the
  // plain memo field below writes and posts normally.
  EXPECT_EQ(MessageOf([&] { t.FieldByName(QStringLiteral("F"))->SetAsString(QStringLiteral("x")); }),
            QStringLiteral("SUsupportedFieldType"));
  EXPECT_EQ(MessageOf([&] { t.FieldByName(QStringLiteral("F"))->Clear(); }), QStringLiteral("SUsupportedFieldType"));
  t.FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("memo text"));
  t.Post();
  EXPECT_EQ(t.FieldByName(QStringLiteral("M"))->GetAsString(), QStringLiteral("memo text"));
}

TEST(MemTableServices, DriverAndSharedDataExcludeEachOther) {
  auto t = MakeTable();
  auto other = MakeTable();
  TDataSetDriverEh driver(nullptr);
  t->SetDataDriver(&driver);
  // Each setter checks the other, so whichever of driver or shared data is assigned first blocks
  // the second until it is reset to nullptr.
  EXPECT_EQ(MessageOf([&] { t->SetExternalMemData(other.get()); }),
            QStringLiteral("Assigning to ExternalMemData is not allowed if DataDriver is assigned"));
  t->SetDataDriver(nullptr);
  t->SetExternalMemData(other.get());
  EXPECT_EQ(MessageOf([&] { t->SetDataDriver(&driver); }),
            QStringLiteral("Assigning to DataDriver is not allowed if ExternalMemData is assigned"));

  // A driver serves one table: binding it to a second one unbinds the first.
  auto third = MakeTable();
  auto fourth = MakeTable();
  third->SetDataDriver(&driver);
  fourth->SetDataDriver(&driver);
  EXPECT_EQ(third->GetDataDriver(), nullptr);
  EXPECT_EQ(driver.GetDataDriverConsumer(), fourth.get());
}

TEST(MemTableServices, DeltaTableHasTheStructureAndCachedUpdates) {
  auto t = MakeTable();
  // The delta table comes back active, with cached updates and the same three fields. It has no
  // owner, so the unique_ptr is what frees it.
  std::unique_ptr<TCustomMemTableEh> delta(t->CreateDeltaDataSet());
  EXPECT_TRUE(delta->GetActive());
  EXPECT_TRUE(delta->GetCachedUpdates());
  EXPECT_EQ(delta->FieldCount(), 3);
  EXPECT_EQ(delta->FieldByName(QStringLiteral("Name"))->GetSize(), 20);
  EXPECT_EQ(delta->GetOwner(), nullptr);
}

}  // namespace
