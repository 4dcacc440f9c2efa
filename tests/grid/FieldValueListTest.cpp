// Distinct values of a dataset field: one sorted copy of each text, rebuilt only after the
// dataset, the field name or the data changed, and nothing for a missing field.
#include <gtest/gtest.h>

#include "classes/Strings.h"
#include "db/DataSource.h"
#include "grid/MemTableEh.h"
#include "grid/ToolCtrlsEh.h"

namespace {

std::unique_ptr<TMemTableEh> MakeTable(std::initializer_list<const char*> Names) {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->CreateDataSet();
  int id = 0;
  for (const char* n : Names) {
    T->Append();
    T->FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(++id));
    T->FieldByName(QStringLiteral("Name"))->SetAsVariant(Variant(String(n)));
    T->Post();
  }
  return T;
}

QStringList Texts(TStrings* S) {
  QStringList out;
  for (int i = 0; i < S->GetCount(); ++i) out << S->Get(i);
  return out;
}

}  // namespace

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
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->SetName(QStringLiteral("mtPair"));
  T->FieldDefs()->Add(QStringLiteral("A"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("B"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->CreateDataSet();
  T->Append();
  T->FieldByName(QStringLiteral("A"))->SetAsVariant(Variant(1));
  T->FieldByName(QStringLiteral("B"))->SetAsVariant(Variant(2));
  return T;
}

TEST(FieldLists, FieldsInListOrderAndTheFirstMissingNameIsAnError) {
  auto T = PairTable();
  TFieldsArrEh fields = GetFieldsProperty(T.get(), T.get(), QStringLiteral("Name;A"));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], T->FieldByName(QStringLiteral("Name")));
  EXPECT_EQ(fields[1], T->FieldByName(QStringLiteral("A")));
  std::vector<TField*> list;
  try {
    GetFieldsProperty(&list, T.get(), T.get(), QStringLiteral("B;Zed;Other"));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("Field 'Zed' not found"))) << e.GetMessage().toStdString();
  }
  EXPECT_EQ(list.size(), 1u);  // the names before the missing one were taken
}

TEST(FieldLists, SetFieldValues) {
  Variant fromOne = VarArrayCreate({1, 2}, varVariant);
  fromOne.PutElement(1, Variant(30));
  fromOne.PutElement(2, Variant(40));
  struct Case {
    const char* what;
    const char* names;
    Variant value;
    Variant a, b;
  } cases[] = {
      {"Null clears every listed field", "A;B", Null(), Null(), Null()},
      {"one value for one field", "B", Variant(9), Variant(1), Variant(9)},
      {"an array from its low bound on", "A;B", fromOne, Variant(30), Variant(40)},
  };
  for (const Case& c : cases) {
    auto T = PairTable();
    DataSetSetFieldValues(T.get(), QString::fromLatin1(c.names), c.value);
    EXPECT_TRUE(VarEquals(T->FieldByName(QStringLiteral("A"))->GetValue(), c.a)) << c.what;
    EXPECT_TRUE(VarEquals(T->FieldByName(QStringLiteral("B"))->GetValue(), c.b)) << c.what;
    T->Cancel();
  }
}

}  // namespace
