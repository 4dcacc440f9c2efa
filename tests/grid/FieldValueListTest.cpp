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
