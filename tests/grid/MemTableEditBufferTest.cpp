// The in-memory table's edit buffer: what the fields read while a record is edited, what a
// post stores and a cancel restores (texts, numbers, dates, Nulls), a refused post, the values
// before a cached change, a filter or a sort order that the post changes, and the row a grid
// reads while the record is being edited.
#include "ExceptionTestSupport.h"
#include "db/DBErrors.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const char* const kNames[] = {"Id", "Name", "Price", "Day", "Note"};

// Ids 1..count; Name in mixed Russian and Latin letters; Price count - id + 0.5; Day a date;
// Note Null on even ids.
std::unique_ptr<TMemTableEh> MakeTable(int count) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("Note"), ftWideString, 10);
  t->CreateDataSet();
  for (int id = 1; id <= count; id++) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ёж Hedgehog №%1").arg(id));
    t->FieldByName(QStringLiteral("Price"))->SetAsFloat(count - id + 0.5);
    t->FieldByName(QStringLiteral("Day"))->SetAsDateTime(TDateTime(45000 + id));
    if (id % 2 != 0) t->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("заметка"));
    t->Post();
  }
  t->First();
  return t;
}

TField* F(TMemTableEh& t, const char* name) { return t.FieldByName(QString::fromLatin1(name)); }

// Every field's value of the current record, as the fields read it.
std::vector<Variant> Row(TMemTableEh& t) {
  std::vector<Variant> out;
  for (const char* name : kNames) out.push_back(F(t, name)->GetAsVariant());
  return out;
}

// Every value of the stored record at a position of the view, read past the buffers.
std::vector<Variant> Stored(TMemTableEh& t, int recNo) {
  TMemoryRecordEh* rec = t.RecordsView()->GetViewRecord(recNo - 1);
  std::vector<Variant> out;
  for (int i = 0; i < rec->ValueCount(); i++) out.push_back(rec->Value(i));
  return out;
}

void ExpectSame(const std::vector<Variant>& expected, const std::vector<Variant>& actual, const char* what) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(expected[i].IsNull(), actual[i].IsNull()) << what << ": " << kNames[i];
    if (!expected[i].IsNull() && !actual[i].IsNull())
      EXPECT_TRUE(VarEquals(expected[i], actual[i])) << what << ": " << kNames[i];
  }
}

// Writes that cover a text, a number, a date, a Null over a value and a value over a Null.
void WriteSome(TMemTableEh& t) {
  F(t, "Name")->SetAsString(QStringLiteral("Новое NAME"));
  F(t, "Price")->SetAsFloat(-7.25);
  F(t, "Day")->Clear();
  if (F(t, "Note")->IsNull())
    F(t, "Note")->SetAsString(QStringLiteral("было пусто"));
  else
    F(t, "Note")->Clear();
}

TEST(MemTableEditBuffer, ReadsWhileEditingShowTheWrittenValuesAndTheRecordsOwn) {
  auto t = MakeTable(6);
  for (int recNo : {3, 4}) {  // a Note with a value, and a Null one
    t->SetRecNo(recNo);
    const std::vector<Variant> before = Row(*t);
    t->Edit();
    ExpectSame(before, Row(*t), "entering the edit");
    F(*t, "Price")->SetAsFloat(99.5);
    std::vector<Variant> expected = before;
    expected[2] = Variant(99.5);
    ExpectSame(expected, Row(*t), "one value written");
    EXPECT_EQ(QStringLiteral("Ёж Hedgehog №%1").arg(recNo), F(*t, "Name")->GetAsString());
    ExpectSame(before, Stored(*t, recNo), "the record is untouched before the post");
    t->Cancel();
  }
}

TEST(MemTableEditBuffer, CancelRestoresEveryField) {
  auto t = MakeTable(6);
  for (int recNo : {1, 2}) {
    t->SetRecNo(recNo);
    const std::vector<Variant> before = Row(*t);
    t->Edit();
    WriteSome(*t);
    F(*t, "Id")->SetAsInteger(1000);
    t->Cancel();
    ExpectSame(before, Row(*t), "after the cancel");
    ExpectSame(before, Stored(*t, recNo), "the stored record");
    // Editing again starts from the record, not from the cancelled values.
    t->Edit();
    ExpectSame(before, Row(*t), "a new edit");
    t->Cancel();
  }
}

TEST(MemTableEditBuffer, PostStoresTheWrittenValuesAndKeepsTheOthers) {
  auto t = MakeTable(6);
  for (int recNo : {5, 6}) {
    t->SetRecNo(recNo);
    t->Edit();
    WriteSome(*t);
    const std::vector<Variant> edited = Row(*t);
    t->Post();
    ExpectSame(edited, Row(*t), "the fields after the post");
    ExpectSame(edited, Stored(*t, recNo), "the stored record");
    // Written twice, and a value written back to what it was.
    t->Edit();
    F(*t, "Price")->SetAsFloat(1);
    F(*t, "Price")->SetAsFloat(2);
    F(*t, "Name")->SetAsString(F(*t, "Name")->GetAsString());
    t->Post();
    std::vector<Variant> expected = edited;
    expected[2] = Variant(2.0);
    ExpectSame(expected, Stored(*t, recNo), "written twice");
  }
  // The records not edited kept theirs.
  t->SetRecNo(1);
  EXPECT_EQ(QStringLiteral("Ёж Hedgehog №1"), F(*t, "Name")->GetAsString());
  EXPECT_EQ(5.5, F(*t, "Price")->GetAsFloat());
}

TEST(MemTableEditBuffer, ARecordChangedBehindTheEditGetsTheBufferAsItShowed) {
  auto t = MakeTable(4);
  t->SetRecNo(3);
  const std::vector<Variant> before = Row(*t);
  t->Edit();
  F(*t, "Price")->SetAsFloat(8.5);
  // Written straight into the stored record after the buffer took it over: not seen, and the
  // post stores the buffer as it showed the record.
  TMemoryRecordEh* rec = t->GetRec();
  rec->Data()[1] = Variant(QStringLiteral("behind"));
  rec->Data()[4] = Null();
  std::vector<Variant> expected = before;
  expected[2] = Variant(8.5);
  ExpectSame(expected, Row(*t), "while editing");
  t->Post();
  ExpectSame(expected, Stored(*t, 3), "after the post");
}

TEST(MemTableEditBuffer, ARefusedPostKeepsTheEditAndItsValues) {
  auto t = MakeTable(4);
  t->SetRecNo(2);
  const std::vector<Variant> before = Row(*t);
  t->Edit();
  WriteSome(*t);
  const std::vector<Variant> edited = Row(*t);
  t->BeforePost = [](TDataSet*) { throw Exception(QStringLiteral("refused")); };
  EXPECT_THROW(t->Post(), Exception);
  t->BeforePost = nullptr;
  EXPECT_EQ(dsEdit, t->GetState());
  ExpectSame(edited, Row(*t), "still editing");
  ExpectSame(before, Stored(*t, 2), "nothing stored");
  t->Post();
  ExpectSame(edited, Stored(*t, 2), "stored by the second post");
}

TEST(MemTableEditBuffer, APostWithCachedUpdatesKeepsTheValuesBeforeIt) {
  auto t = MakeTable(4);
  t->SetCachedUpdates(true);
  t->SetRecNo(3);
  const std::vector<Variant> before = Row(*t);
  t->Edit();
  WriteSome(*t);
  const std::vector<Variant> edited = Row(*t);
  t->Post();
  ExpectSame(edited, Stored(*t, 3), "the cached change");
  EXPECT_EQ(1.5, F(*t, "Price")->GetOldValue().ToDouble()) << "the value before the change";
  EXPECT_EQ(QStringLiteral("Ёж Hedgehog №3"), VarToStr(F(*t, "Name")->GetOldValue()));
  t->CancelUpdates();
  ExpectSame(before, Row(*t), "the cached change taken back");
  ExpectSame(before, Stored(*t, 3), "the stored record taken back");
}

TEST(MemTableEditBuffer, AReadOfTheEditedRowShowsTheBuffer) {
  auto t = MakeTable(5);
  t->SetRecNo(4);
  t->Edit();
  F(*t, "Name")->SetAsString(QStringLiteral("ввод Typed"));
  const std::vector<Variant> edited = Row(*t);
  // The grid reads its rows this way: the current row shows the edit, others their records.
  t->InstantReadEnter(3);
  ExpectSame(edited, Row(*t), "the edited row");
  t->InstantReadLeave();
  t->InstantReadEnter(2);
  EXPECT_EQ(QStringLiteral("Ёж Hedgehog №3"), F(*t, "Name")->GetAsString());
  t->InstantReadLeave();
  t->Post();
}

TEST(MemTableEditBuffer, APostThatTheFilterDropsLeavesTheView) {
  auto t = MakeTable(6);
  t->SetFilterText(QStringLiteral("Price > 2"));  // ids 1..4
  t->SetFiltered(true);
  ASSERT_EQ(4, t->GetRecordCount());
  t->SetRecNo(2);
  t->Edit();
  F(*t, "Price")->SetAsFloat(1);
  t->Post();
  EXPECT_EQ(3, t->GetRecordCount());
  for (int recNo = 1; recNo <= t->GetRecordCount(); recNo++) {
    t->SetRecNo(recNo);
    EXPECT_NE(2, F(*t, "Id")->GetAsInteger());
  }
  t->SetFiltered(false);
  ASSERT_TRUE(t->Locate(QStringLiteral("Id"), Variant(2), {}));
  EXPECT_EQ(1.0, F(*t, "Price")->GetAsFloat());
  EXPECT_EQ(QStringLiteral("Ёж Hedgehog №2"), F(*t, "Name")->GetAsString());
}

TEST(MemTableEditBuffer, APostThatTheSortOrderMovesFollowsTheRecord) {
  auto t = MakeTable(6);
  t->SetSortOrder(QStringLiteral("Price"));  // ids 6..1
  t->SetRecNo(2);
  ASSERT_EQ(5, F(*t, "Id")->GetAsInteger());
  t->Edit();
  F(*t, "Price")->SetAsFloat(100);
  t->Post();
  EXPECT_EQ(6, t->GetRecNo()) << "the current record is the moved one, now the last";
  EXPECT_EQ(5, F(*t, "Id")->GetAsInteger());
  EXPECT_EQ(QStringLiteral("Ёж Hedgehog №5"), F(*t, "Name")->GetAsString());
  t->First();
  EXPECT_EQ(6, F(*t, "Id")->GetAsInteger());
}

}  // namespace
