// The data grid over an in-memory table: every view row is a grid row, the table's row events
// change single grid rows, the grid scrolls by itself without moving the current record, instant
// reads are always left, and a million-row table is attached, scrolled and jumped through with
// correct extents and positions and no pass over all rows.
#include "VAZideRuTestSupport.h"
#include "system/ScopeGuard.h"

namespace {

// Fixture with one Id column added after the base setup. IdAt reads the Id at any data row without
// moving the current record. AppendId appends and posts one record.
struct ViewGridFixture : GridFixture {
  TColumnEh* IdCol = nullptr;
  void SetUp() override {
    GridFixture::SetUp();
    IdCol = Grid->GetColumns()->Add();
    IdCol->SetFieldName(QStringLiteral("Id"));
  }
  /// The Id shown by data row R, read through an instant read.
  int IdAt(int r) {
    Grid->InstantReadRecordEnter(r);
    // The guard leaves instant-read mode even when the field read throws. Without it, later reads
    // would still see row r.
    auto leave = Finally([&] { Grid->InstantReadRecordLeave(); });
    return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger();
  }
  void AppendId(int id) {
    Table->Append();
    Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
    Table->Post();
  }
};

TEST_F(ViewGridFixture, RegistersWithTheTableAndCountsItsRows) {
  Attach(MakeGridTable(5));
  ASSERT_TRUE(Grid->MemTableSupport());
  EXPECT_EQ(Grid->DataRowCount(), 5);
  EXPECT_EQ(Grid->InstantReadRecordCount(), 5);
  // Data rows count from 0 and the fresh table's Ids from 1, so data row 3 shows Id 4.
  EXPECT_EQ(IdAt(3), 4);
  EXPECT_EQ(Table->GetRecNo(), 1) << "an instant read does not move the current record";
  Table->SetRecNo(4);
  // Grid rows are data rows shifted by Offset(). RecNo 4 is data row 3.
  EXPECT_EQ(Grid->GetRow(), Offset() + 3);
  EXPECT_TRUE(Grid->IsCurrentRow(3));
  EXPECT_EQ(Grid->DataRowToRecNo(3), 4);
}

TEST_F(ViewGridFixture, SwitchingTablesRegistersWithTheNewOneBeforeLeavingTheOld) {
  Attach(MakeGridTable(2));
  auto second = MakeGridTable(7);
  Source->SetDataSet(second.get());
  EXPECT_EQ(Grid->GetMemTable(), static_cast<IMemTableEh*>(second.get()));
  EXPECT_EQ(Grid->DataRowCount(), 7);
  // The record goes to the first table, which now has 3 rows. The grid still counts the 7 rows of
  // the second table.
  AppendId(100);  // the old table no longer reaches the grid
  EXPECT_EQ(Grid->DataRowCount(), 7);
  Source->SetDataSet(Table.get());
  // The second table is destroyed only after the grid has moved back to the first table.
  second.reset();
  EXPECT_EQ(Grid->DataRowCount(), 3);
}

TEST_F(ViewGridFixture, EmptyTableShowsOneRowThatTheFirstRecordReuses) {
  // An empty table still shows one row. The first appended record takes that row instead of adding
  // another.
  Attach(MakeGridTable(0));
  EXPECT_EQ(Grid->DataRowCount(), 1);
  AppendId(1);
  EXPECT_EQ(Grid->DataRowCount(), 1) << "no row is added for the first record";
  AppendId(2);
  EXPECT_EQ(Grid->DataRowCount(), 2);
  Table->First();
  Table->Delete();
  Table->Delete();
  EXPECT_EQ(Grid->DataRowCount(), 1) << "deleting the last record keeps the empty row";
}

TEST_F(ViewGridFixture, EveryRowEventChangesTheRightGridRow) {
  Attach(MakeGridTable(10));
  int rows = Grid->GetRowCount();
  Table->SetRecNo(4);
  // Inserting at RecNo 4 puts the new record at data row 3. The grid gains one row and its current
  // row stays on the new record.
  Table->Insert();
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(99);
  Table->Post();
  EXPECT_EQ(Grid->GetRowCount(), rows + 1);
  EXPECT_EQ(IdAt(3), 99);
  EXPECT_EQ(Grid->GetRow(), Offset() + 3);
  Table->Edit();
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(98);
  Table->Post();
  EXPECT_EQ(IdAt(3), 98);
  Table->Delete();
  EXPECT_EQ(Grid->GetRowCount(), rows);
  EXPECT_EQ(IdAt(3), 4);
  // The row-moved event is sent straight to the grid. It changes no row count.
  Grid->MTViewDataEvent(3, mtRowMovedEh, 7);
  EXPECT_EQ(Grid->GetRowCount(), rows) << "a move does not recount";
  // After the insert and delete, Ids 1 to 10 remain. The filter keeps 7, 8, 9 and 10: four rows.
  Table->SetFilter(QStringLiteral("Id > 6"));
  Table->SetFiltered(true);
  EXPECT_EQ(Grid->DataRowCount(), 4) << "a changed view recounts";
}

TEST_F(ViewGridFixture, CurrentRowOfMinusOneGoesToTheFirstDataRow) {
  Attach(MakeGridTable(3));
  Table->Last();
  ASSERT_EQ(Grid->GetRow(), Offset() + 2);
  Table->Close();
  Table->Open();
  // After reopening and emptying, the table has no current record, and the grid puts its row on
  // the first data row.
  Table->EmptyTable();
  EXPECT_EQ(Grid->GetRow(), Offset());
}

TEST_F(ViewGridFixture, PageDownMovesOnlyTheTopRow) {
  Attach(MakeGridTable(100));
  FitRows(10);
  Grid->LayoutChanged();
  ASSERT_EQ(Grid->GetTopRow(), 1);
  TGridDrawInfoEh info;
  Grid->CalcDrawInfo(info);
  // Ten rows fit with the top at row 1, so row 10 is the last fully visible one.
  ASSERT_EQ(info.Vert.LastFullVisibleCell, 10);
  TMessage m(WM_VSCROLL, SB_PAGEDOWN, 0);
  // Page down makes the last fully visible row the new top row: 10.
  Grid->WMVScroll(m);
  EXPECT_EQ(Grid->GetTopRow(), 10);
  EXPECT_EQ(Table->GetRecNo(), 1) << "the current record stays where it was";
  auto bar = Grid->GetVertBarState();
  EXPECT_EQ(bar.Pos, 10);
  EXPECT_EQ(bar.Max, 100);
  EXPECT_EQ(bar.Page, 10);
}

TEST_F(ViewGridFixture, InstantReadIsLeftWhenAMeasurementRaises) {
  Attach(MakeGridTable(5));
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghAutoFitRowHeight});
  // The handler throws in the middle of an instant-read measurement.
  Grid->OnGetRowHeight = [](TCustomVAZideRu*, int&) { throw Exception(QStringLiteral("boom")); };
  EXPECT_THROW(Grid->CalcRowDataRowHeight(3), Exception);
  Grid->OnGetRowHeight = nullptr;
  EXPECT_FALSE(Table->InstantReadMode());
  // Having left instant read, the field shows the current record, Id 1, again.
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
}

TEST_F(ViewGridFixture, AutomaticRowHeightsAndARowHeightHandler) {
  Attach(MakeGridTable(4));
  Grid->OnGetRowHeight = [this](TCustomVAZideRu*, int& h) {
    // Only Id 2, at data row 1, gets a height of 50.
    if (Table->FieldByName(QStringLiteral("Id"))->GetAsInteger() == 2) h = 50;
  };
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghAutoFitRowHeight});
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 1), 50);
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 2), Grid->GetDefaultDataRowHeight());
  Grid->OnGetRowHeight = nullptr;
  // Without auto-fit the handler's heights are dropped, and rows fall back to the default height.
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghAutoFitRowHeight});
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 1), Grid->GetDefaultDataRowHeight());
}

TEST_F(ViewGridFixture, AllRowHeightsAreSetInOneBatch) {
  Attach(MakeGridTable(2000));
  Grid->OnGetRowHeight = [this](TCustomVAZideRu*, int& h) {
    // Among 2000 records, 1000 have even Ids and are 7 pixels taller. That is where the 1000 × 7
    // added to the extent comes from.
    if (Table->FieldByName(QStringLiteral("Id"))->GetAsInteger() % 2 == 0) h += 7;
  };
  // HeightChanges counts height-change notices. The batch must report just one.
  Grid->HeightChanges = 0;
  Grid->UpdateAllDataRowHeights();
  EXPECT_EQ(Grid->HeightChanges, 1) << "one change reported for the whole pass";
  const int h = Grid->GetDefaultDataRowHeight();
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 1), h + 7);
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 2), h);
  const int l = Grid->GetGridLineWidth();
  EXPECT_EQ(Grid->GetVertDataExtent(), 2000 * (h + l) + 1000 * 7);
}

TEST_F(ViewGridFixture, KeepsTheRecordAcrossSavedBookmarks) {
  Attach(MakeGridTable(6));
  Table->SetRecNo(3);
  Grid->SaveBookmark();
  Table->First();
  // Inserting Id 0 at the front moves the saved record, Id 3, from RecNo 3 to RecNo 4.
  Table->Insert();
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(0);
  Table->Post();
  Grid->RestoreBookmark();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3)
      << "the saved record, not the record now at its old position";
  Grid->SaveBookmark();
  // This deletes the record just saved, Id 3. First then moves to Id 0, and the restore must leave
  // it there.
  Table->Delete();
  Table->First();
  Grid->RestoreBookmark();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 0)
      << "a deleted record is not replaced by its neighbour";
}

// ---- a million rows ----

TEST_F(ViewGridFixture, AMillionRowsAttachScrollAndJumpWithoutAPassOverAllRows) {
  constexpr int n = 1000000;
  auto t = MakeGridTable(n);
  FitRows(10);
  int reads = 0;
  Grid->OnGetRowHeight = nullptr;
  Attach(std::move(t));
  // The handler is set after Attach, so it counts only current-record moves caused by the
  // scrolling below.
  Table->AfterScroll = [&](TDataSet*) { reads++; };
  const int h = Grid->GetDefaultDataRowHeight() + Grid->GetGridLineWidth();
  EXPECT_EQ(Grid->DataRowCount(), n);
  // The extent is the default row height plus the line width, times the count. No row is read to
  // get it.
  EXPECT_EQ(Grid->GetVertDataExtent(), n * h) << "default height times count";
  EXPECT_EQ(Grid->GetTopRow(), 1);

  TMessage line(WM_VSCROLL, SB_LINEDOWN, 0);
  Grid->WMVScroll(line);
  EXPECT_EQ(Grid->GetTopRow(), 2);
  EXPECT_EQ(Grid->GetVertBarState().Pos, 2);

  TMessage page(WM_VSCROLL, SB_PAGEDOWN, 0);
  // From top row 2, with ten rows on screen, row 11 is the last fully visible row and becomes the
  // top.
  Grid->WMVScroll(page);
  EXPECT_EQ(Grid->GetTopRow(), 11);
  EXPECT_EQ(Grid->GetVertBarState().Pos, 11);

  TMessage bottom(WM_VSCROLL, SB_BOTTOM, 0);
  Grid->WMVScroll(bottom);
  TGridDrawInfoEh info;
  Grid->CalcDrawInfo(info);
  EXPECT_EQ(info.Vert.LastFullVisibleCell, n) << "the last row is on screen";
  // Showing row n as the tenth full row puts row n − 9 at the top.
  EXPECT_EQ(Grid->GetTopRow(), n - 9);
  auto bar = Grid->GetVertBarState();
  EXPECT_EQ(bar.Max, n);
  EXPECT_EQ(bar.Pos, n - 9);
  EXPECT_EQ(bar.Page, 10);
  EXPECT_EQ(Table->GetRecNo(), 1) << "scrolling the view never moves the current record";
  // No scroll moved the current record, so AfterScroll never fired.
  EXPECT_EQ(reads, 0);

  Table->Last();
  EXPECT_EQ(Grid->GetRow(), Offset() + n - 1);
  // The last row is already on screen, so moving the current record there leaves the top row where
  // it is.
  EXPECT_EQ(Grid->GetTopRow(), n - 9);
}

}  // namespace
