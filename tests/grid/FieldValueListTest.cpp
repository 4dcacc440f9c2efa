// Distinct values of a dataset field: one sorted copy of each text, rebuilt only after the
// dataset, the field name or the data changed, and nothing for a missing field.
#include "classes/Strings.h"
#include "db/DataSource.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

// An in-memory table with Id (integer) and Name (string of 20). Each name becomes one posted
// record, with Ids 1, 2, … in list order.
std::unique_ptr<TMemTableEh> MakeTable(std::initializer_list<const char*> names) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  int id = 0;
  for (const char* n : names) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(++id));
    t->FieldByName(QStringLiteral("Name"))->SetAsVariant(Variant(String(n)));
    t->Post();
  }
  return t;
}

// Copies the list's strings into a QStringList for comparison.
QStringList Texts(TStrings* s) {
  QStringList out;
  for (int i = 0; i < s->GetCount(); ++i) out << s->Get(i);
  return out;
}

}  // namespace

// The duplicate "b" appears once and the values come sorted. After the build the list is no longer
// obsolete, and SetFilter leaves the values as they were.
TEST(FieldValueList, DistinctSortedValuesAndFilterChangesNothing) {
  auto t = MakeTable({"b", "a", "b"});
  TDatasetFieldValueListEh list;
  list.SetDataSet(t.get());
  list.SetFieldName(QStringLiteral("Name"));
  EXPECT_EQ(Texts(list.GetValues()), (QStringList{"a", "b"}));
  EXPECT_FALSE(list.IsObsolete());
  list.SetFilter(QStringLiteral("a"));
  EXPECT_EQ(Texts(list.GetValues()), (QStringList{"a", "b"}));
  // Served through the interface the grid's title filter asks for.
  IMemTableDataFieldValueListEh* iface = &list;
  EXPECT_EQ(iface->GetValues()->GetCount(), 2);
}

// For an unknown field the list stays empty and obsolete, so the next GetValues tries again.
// Switching to Id gives its value as the text "1".
TEST(FieldValueList, MissingFieldGivesAnEmptyListThatStaysObsolete) {
  auto t = MakeTable({"x"});
  TDatasetFieldValueListEh list;
  list.SetDataSet(t.get());
  list.SetFieldName(QStringLiteral("NoSuchField"));
  EXPECT_EQ(list.GetValues()->GetCount(), 0);
  EXPECT_TRUE(list.IsObsolete());
  list.SetFieldName(QStringLiteral("Id"));
  EXPECT_EQ(Texts(list.GetValues()), (QStringList{"1"}));
}

// A record posted after the first read makes the next GetValues rebuild, so "c" joins the sorted
// values.
TEST(FieldValueList, DataChangesMarkTheValuesObsolete) {
  auto t = MakeTable({"b", "a"});
  TDatasetFieldValueListEh list;
  list.SetDataSet(t.get());
  list.SetFieldName(QStringLiteral("Name"));
  ASSERT_EQ(list.GetValues()->GetCount(), 2);
  t->Append();
  t->FieldByName(QStringLiteral("Name"))->SetAsVariant(Variant(String("c")));
  t->Post();
  EXPECT_EQ(Texts(list.GetValues()), (QStringList{"a", "b", "c"}));
}

// Through the source, GetDataSet gives the source's dataset. Closing that dataset empties the
// values.
TEST(FieldValueList, ClosedDatasetOrOutsideSource) {
  // The datasets outlive the list, as a grid's datasets outlive the lists it asks for.
  auto t = MakeTable({"q", "p"});
  auto other = MakeTable({"z"});
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TDatasetFieldValueListEh list;
  list.SetFieldName(QStringLiteral("Name"));
  list.SetDataSource(&src);
  EXPECT_EQ(list.GetDataSource(), &src);
  EXPECT_EQ(list.GetDataSet(), t.get());
  EXPECT_EQ(Texts(list.GetValues()), (QStringList{"p", "q"}));
  t->Close();
  EXPECT_EQ(list.GetValues()->GetCount(), 0);
  // Switching to a dataset of its own detaches the outside source.
  list.SetDataSet(other.get());
  EXPECT_NE(list.GetDataSource(), &src);
  EXPECT_EQ(Texts(list.GetValues()), (QStringList{"z"}));
}

namespace {

// ---- field lists ----

std::unique_ptr<TMemTableEh> PairTable() {
  // Appends one record with A=1 and B=2 but does not post it. This leaves the table in insert
  // mode, so the tests can write fields directly and Cancel can drop the record. Name stays null.
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->SetName(QStringLiteral("mtPair"));
  t->GetFieldDefs()->Add(QStringLiteral("A"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("B"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("A"))->SetAsVariant(Variant(1));
  t->FieldByName(QStringLiteral("B"))->SetAsVariant(Variant(2));
  return t;
}

// Fields come back in the order of the names, not the table's order. The overload that fills a
// list adds fields until the first missing name throws: B is added, Zed throws, and Other is never
// reached.
TEST(FieldLists, FieldsInListOrderAndTheFirstMissingNameIsAnError) {
  auto t = PairTable();
  TFieldsArrEh fields = GetFieldsProperty(t.get(), t.get(), QStringLiteral("Name;A"));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], t->FieldByName(QStringLiteral("Name")));
  EXPECT_EQ(fields[1], t->FieldByName(QStringLiteral("A")));
  std::vector<TField*> list;
  try {
    GetFieldsProperty(&list, t.get(), t.get(), QStringLiteral("B;Zed;Other"));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("Field 'Zed' not found"))) << e.GetMessage().toStdString();
  }
  EXPECT_EQ(list.size(), 1u);  // the names before the missing one were taken
}

TEST(FieldLists, SetFieldValues) {
  // A variant array with bounds 1..2. Its elements 1 and 2 should land in A and B in that order.
  Variant fromOne = VarArrayCreate({1, 2}, varVariant);
  fromOne.PutElement(1, Variant(30));
  fromOne.PutElement(2, Variant(40));
  struct TCase {
    const char* What;
    const char* Names;
    Variant Value;
    Variant A, B;
  } cases[] = {
      {"Null clears every listed field", "A;B", Null(), Null(), Null()},
      {"one value for one field", "B", Variant(9), Variant(1), Variant(9)},
      {"an array from its low bound on", "A;B", fromOne, Variant(30), Variant(40)},
  };
  // Each case gets a fresh table, and Cancel discards its unposted record afterwards.
  for (const TCase& c : cases) {
    auto t = PairTable();
    DataSetSetFieldValues(t.get(), QString::fromLatin1(c.Names), c.Value);
    EXPECT_TRUE(VarEquals(t->FieldByName(QStringLiteral("A"))->GetValue(), c.A)) << c.What;
    EXPECT_TRUE(VarEquals(t->FieldByName(QStringLiteral("B"))->GetValue(), c.B)) << c.What;
    t->Cancel();
  }
}

}  // namespace
