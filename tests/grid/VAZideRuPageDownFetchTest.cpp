// Page Down over an in-memory table that reads its records from a data driver on demand: the
// rows of the next page are asked for before the move, so the page below the view is there.
#include "VAZideRuTestSupport.h"
#include "grid/memtable/DataDriverEh.h"
#include "system/Keys.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct PageDownFixture : GridFixture {
  std::unique_ptr<TMemTableEh> Provider;
  TDataSetDriverEh Driver{nullptr};

  void SetUp() override {
    GridFixture::SetUp();
    Provider = MakeGridTable(200);
    Driver.SetProviderDataSet(Provider.get());
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->SetDataDriver(&Driver);
    t->Open();
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(std::move(t));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    GridFixture::TearDown();
    Provider.reset();
  }
  int Fetched() { return Table->GetMemTableData()->GetRecordsList()->GetCount(); }
};

}  // namespace

TEST_F(PageDownFixture, PageDownFetchesTheNextPageBeforeMoving) {
  ASSERT_NE(Grid->GetMemTable(), nullptr);
  const int page = Grid->GetVisibleRowCount();
  ASSERT_GT(page, 3);
  ASSERT_LT(Fetched(), 200);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    const int firstShown = Grid->GetTopRow() - Offset();  // records above the view
    WORD key = VK_NEXT;
    Grid->KeyDown(key, TShiftState());
    QApplication::processEvents();
    EXPECT_EQ(Table->GetRecNo(), 1 + step * page);
    // The view as it was and a whole page below it are read, not just up to the new record.
    EXPECT_GE(Fetched(), firstShown + 2 * page);
  }
}
