// The grid's list of sort-marked columns holds every marked column once, in the order of their
// titles' sort indexes, whatever indexes the titles were given: a huge index grows no list, two
// equal indexes lose no column, and the list's readers (the ORDER BY list, switching multi-column
// marking off) meet no empty place.
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DbUtilsEh.h"

#include <climits>

namespace {

struct SortListFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(3));
    Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  }
  /// Gives the titles markers and sort indexes as a form or a program sets them in one go.
  void Mark(std::initializer_list<std::pair<TSortMarkerEh, int>> marks) {
    TDBGridColumnsEh* columns = Grid->GetColumns();
    columns->BeginUpdate();
    int i = 0;
    for (const auto& [marker, index] : marks) {
      columns->GetColumn(i)->GetTitle()->SetSortMarker(marker);
      columns->GetColumn(i)->GetTitle()->SetSortIndex(index);
      i++;
    }
    columns->EndUpdate();
  }
  String Listed() const {
    QStringList names;
    TColumnsEhList* marked = Grid->GetSortMarkedColumns();
    for (int i = 0; i < marked->Count(); i++)
      names << (marked->GetColumn(i) ? marked->GetColumn(i)->GetFieldName() : QStringLiteral("<none>"));
    return names.join(QLatin1Char(','));
  }
};

TEST_F(SortListFixture, HugeAndEqualSortIndexesKeepEveryColumnOnce) {
  Mark({{smDownEh, 3}, {smUpEh, INT_MAX}, {smDownEh, 3}});
  EXPECT_EQ(Listed(), QStringLiteral("Id,Price,Name")) << "equal indexes keep the columns' order";
  EXPECT_EQ(GetSortingOrderByListEh(Grid, true), QStringLiteral("Id, Price, Name DESC"));

  // Switching multi-column marking off keeps the first marked column only.
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghMultiSortMarking});
  EXPECT_EQ(Listed(), QStringLiteral("Id"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetTitle()->GetSortMarker(), smNoneEh);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetTitle()->GetSortMarker(), smNoneEh);
}

TEST_F(SortListFixture, GapsInTheIndexesLeaveNoEmptyPlaceForTheReaders) {
  Mark({{smNoneEh, 0}, {smDownEh, 5}, {smUpEh, 2}});
  EXPECT_EQ(Listed(), QStringLiteral("Price,Name"));
  EXPECT_EQ(GetSortingOrderByListEh(Grid, true), QStringLiteral("Price DESC, Name"));
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghMultiSortMarking});
  EXPECT_EQ(Listed(), QStringLiteral("Price"));
}

}  // namespace
