// A filter over more records than its walk reads ahead shows exactly the records its expression
// accepts, in list order, whoever fails first or last and whether a record's row lies in its own
// chunk (records appended) or apart (records loaded through the records list); a filter handler
// is asked in the filter state, and the table is back in browse state after the walk.
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 100;

std::unique_ptr<TMemTableEh> MakeTable(bool throughList) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 40);
  t->CreateDataSet();
  for (int id = 1; id <= kRecords; id++) {
    const double price = (id * 37) % 101;  // prices in no order
    const String name = QStringLiteral("Запись %1 record").arg(id);
    if (throughList) {
      TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
      TMemoryRecordEh* rec = list->NewRecord();
      rec->SetDataValue(0, dvvValueEh, Variant(id));
      rec->SetDataValue(1, dvvValueEh, Variant(price));
      rec->SetDataValue(2, dvvValueEh, Variant(name));
      list->FetchRecord(rec);
    } else {
      t->Append();
      t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
      t->FieldByName(QStringLiteral("Price"))->SetAsFloat(price);
      t->FieldByName(QStringLiteral("Name"))->SetAsString(name);
      t->Post();
    }
  }
  return t;
}

std::vector<int> ShownIds(TMemTableEh* t) {
  std::vector<int> ids;
  for (t->First(); !t->Eof(); t->Next())
    ids.push_back(t->FieldByName(QStringLiteral("Id"))->GetAsInteger());
  return ids;
}

std::vector<int> IdsWhere(const std::function<bool(int id, double price)>& accepts) {
  std::vector<int> ids;
  for (int id = 1; id <= kRecords; id++)
    if (accepts(id, (id * 37) % 101))
      ids.push_back(id);
  return ids;
}

class MemTableFilterScanTest : public testing::TestWithParam<bool> {};

TEST_P(MemTableFilterScanTest, ShowsExactlyTheAcceptedRecords) {
  struct TCase {
    const char* Filter;
    std::function<bool(int, double)> Accepts;
  };
  const TCase cases[] = {
      {"Price >= 0", [](int, double) { return true; }},
      {"Price > 1000", [](int, double) { return false; }},
      {"Id > 1", [](int id, double) { return id > 1; }},
      {"Id < 100", [](int id, double) { return id < 100; }},
      {"Price > 20 AND Id < 80", [](int id, double price) { return price > 20 && id < 80; }},
      {"Price < 10 OR Id > 90", [](int id, double price) { return price < 10 || id > 90; }},
      {"Name LIKE '%5 record'", [](int id, double) { return id % 10 == 5; }},
  };
  auto t = MakeTable(GetParam());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    t->SetFiltered(false);
    t->SetFilter(QString::fromUtf8(c.Filter));
    t->SetFiltered(true);
    EXPECT_EQ(ShownIds(t.get()), IdsWhere(c.Accepts));
  }
}

TEST_P(MemTableFilterScanTest, AHandlerIsAskedInTheFilterStateAndTheStateComesBack) {
  auto t = MakeTable(GetParam());
  int asked = 0;
  bool inFilterState = true;
  t->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
    asked++;
    inFilterState = inFilterState && d->GetState() == dsFilter;
    accept = accept && d->FieldByName(QStringLiteral("Id"))->GetAsInteger() % 2 == 0;
  });
  t->SetFilter(QStringLiteral("Price > 50"));
  t->SetFiltered(true);
  EXPECT_EQ(asked, kRecords);
  EXPECT_TRUE(inFilterState);
  EXPECT_EQ(t->GetState(), dsBrowse);
  EXPECT_EQ(ShownIds(t.get()), IdsWhere([](int id, double price) { return price > 50 && id % 2 == 0; }));
}

INSTANTIATE_TEST_SUITE_P(AppendedAndLoaded, MemTableFilterScanTest, testing::Bool());

}  // namespace
