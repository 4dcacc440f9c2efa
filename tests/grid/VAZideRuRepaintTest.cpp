// What the data grid repaints when records of its in-memory table change, read from the region
// the window still has to paint: a changed field's cells, the changed record's row (with the rows
// that hide duplicates against it and a footer that shows record values), the rows from an insert
// or a delete down, and the whole window for a change the table does not describe row by row.
#include "VAZideRuTestSupport.h"

#include <functional>
#include <utility>

namespace {

struct RepaintFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(30));
    FitRows(10);
    Table->SetRecNo(5);
    Settle();
  }
  /// Paints what is pending and forgets it. The indicator's look, checked as a paint pass starts
  /// after a state change, may ask for a paint, which the second pass does.
  void Settle() {
    QApplication::processEvents();
    QApplication::processEvents();
    QRegion pending;
    Grid->BackingImage(pending);
  }
  /// The region still to paint, in the window's coordinates.
  QRegion Pending() {
    QRegion pending;
    Grid->BackingImage(pending);
    return pending;
  }
  /// The centre of a cell of grid row Row in the data column Col, in the window's coordinates
  /// (past the border; the scroll bar on the right moves nothing).
  QPoint Centre(int row, int col = 2) {
    TRect cell = Grid->CellRect(col + Grid->GetIndicatorOffset(), row);
    return QPoint((cell.Left + cell.Right) / 2 + Grid->NonClientLeft(),
                  (cell.Top + cell.Bottom) / 2 + Grid->NonClientTop());
  }
  int RowOf(int recNo) { return Offset() + recNo - 1; }
  /// The centre of data column Col's cell of the current record, plain or in a row panel.
  QPoint CurrentCellCentre(int col) {
    const int row = Grid->CurrentRecordRow();
    if (!Grid->GetRowPanel()->GetActive()) return Centre(row, col);
    const TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), row);
    const TRowPanelCellEh& cell = Grid->GetColumns()->GetColumn(col)->GetRowPanelCell();
    return QPoint(panel.Left + cell.DataLeft + cell.DataWidth / 2 + Grid->NonClientLeft(),
                  panel.Top + cell.CellTop + cell.CellHeight / 2 + Grid->NonClientTop());
  }
  void PostPrice(double price) {
    Table->Edit();
    Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(price);
    Table->Post();
  }
};

TEST_F(RepaintFixture, APostedEditRepaintsItsChangedCellOnly) {
  PostPrice(77);
  QRegion pending = Pending();
  EXPECT_TRUE(pending.contains(Centre(RowOf(5)))) << "the edited cell";
  for (int col : {-1, 0, 1}) EXPECT_FALSE(pending.contains(Centre(RowOf(5), col))) << "unchanged column " << col;
  for (int recNo : {1, 4, 6, 9}) EXPECT_FALSE(pending.contains(Centre(RowOf(recNo)))) << "record " << recNo;
  // The indicator went from the arrow to the edit sign and back before any paint: it shows the
  // arrow still, and the event loop does not paint it again.
  PostPrice(78);
  const int indicatorPaints = Grid->IndicatorPaints;
  Settle();
  EXPECT_EQ(indicatorPaints, Grid->IndicatorPaints);
}

TEST_F(RepaintFixture, APostThatMovesTheRecordIsFollowedByTheCurrentRow) {
  Table->SetSortOrder(QStringLiteral("Price"));
  Table->SetRecNo(5);
  Settle();
  PostPrice(1.0);  // now the first record
  Settle();
  EXPECT_EQ(1, Table->GetRecNo());
  EXPECT_EQ(RowOf(1), Grid->GetRow());
  QRegion none;
  const QImage changedOnly = Grid->BackingImage(none).copy();
  Grid->Invalidate();
  Settle();
  EXPECT_EQ(changedOnly, Grid->BackingImage(none).copy());
}

TEST_F(RepaintFixture, AnIndicatorThatChangesItsLookIsRepainted) {
  QRegion none;
  auto refusePost = [](TDataSet*) { throw Exception(QStringLiteral("refused")); };
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"edit", [&] { Table->Edit(); }},
      {"edit posted", [&] { Table->Post(); }},
      {"edit entered and posted", [&] {
         Table->Edit();
         Settle();
         Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(5);
         Table->Post();
       }},
      {"post refused, still editing", [&] {
         Table->Edit();
         Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(6);
         Table->BeforePost = refusePost;
         EXPECT_THROW(Table->Post(), Exception);
         Table->BeforePost = nullptr;
       }},
      {"cancelled", [&] { Table->Cancel(); }},
      {"insert", [&] { Table->Insert(); }},
      {"insert cancelled", [&] { Table->Cancel(); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    Settle();
    const QImage changedOnly = Grid->BackingImage(none).copy();
    Grid->Invalidate();
    Settle();
    EXPECT_EQ(changedOnly, Grid->BackingImage(none).copy()) << name;
  }
}

TEST_F(RepaintFixture, APostedEditLooksAsAfterAWholeRepaint) {
  QRegion none;
  for (double price : {77.0, 1234567.5}) {
    PostPrice(price);
    Settle();
    const QImage changedOnly = Grid->BackingImage(none).copy();
    Grid->Invalidate();
    Settle();
    EXPECT_EQ(changedOnly, Grid->BackingImage(none).copy()) << "price " << price;
  }
}

TEST_F(RepaintFixture, AnEditPostedByMovingToAnotherRowLooksAsAfterAWholeRepaint) {
  QRegion none;
  for (int target : {7, 3}) {
    const int edited = Table->GetRecNo();
    Table->Edit();
    Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(500 + target);
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Правка Edit %1").arg(target));
    Table->SetRecNo(target);  // posts the edit first
    Settle();
    EXPECT_EQ(target, Table->GetRecNo());
    EXPECT_EQ(RowOf(target), Grid->GetRow());
    const QImage changedOnly = Grid->BackingImage(none).copy();
    Grid->Invalidate();
    Settle();
    EXPECT_EQ(changedOnly, Grid->BackingImage(none).copy()) << "posted from record " << edited;
  }
}

TEST_F(RepaintFixture, APostedEditRepaintsTheRowWhenCellsMayFollowOtherFields) {
  Table->FieldByName(QStringLiteral("Price"))->OnGetText = [](auto&&...) {};
  Table->Edit();
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
  Settle();
  Table->Post();
  const QRegion pending = Pending();
  for (int col : {0, 1, 2}) EXPECT_TRUE(pending.contains(Centre(RowOf(5), col))) << "column " << col;
  Table->FieldByName(QStringLiteral("Price"))->OnGetText = nullptr;
}

TEST_F(RepaintFixture, AFieldChangeWhileEditingRepaintsTheCurrentRow) {
  Table->Edit();
  Settle();
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
  QRegion pending = Pending();
  EXPECT_TRUE(pending.contains(Centre(RowOf(5), 1)));
  EXPECT_FALSE(pending.contains(Centre(RowOf(8), 1)));
  Table->Cancel();
  pending = Pending();
  EXPECT_TRUE(pending.contains(Centre(RowOf(5), 1))) << "the cancelled value is shown again";
}

TEST_F(RepaintFixture, AFieldChangeRepaintsOnlyTheCellsThatShowIt) {
  for (bool panel : {false, true}) {
    Grid->GetRowPanel()->SetActive(panel);
    Table->Edit();
    Settle();
    ASSERT_GE(Grid->CurrentRecordRow(), Grid->GetFixedRows()) << "panel " << panel;
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    const QRegion pending = Pending();
    EXPECT_TRUE(pending.contains(CurrentCellCentre(1))) << "panel " << panel << ": the changed field";
    for (int col : {0, 2})
      EXPECT_FALSE(pending.contains(CurrentCellCentre(col))) << "panel " << panel << ": column " << col;
    Table->Cancel();
    Settle();
  }
}

TEST_F(RepaintFixture, CellsThatMayFollowOtherFieldsRepaintWithTheRow) {
  TField* price = Table->FieldByName(QStringLiteral("Price"));
  TColumnEh* priceColumn = Grid->GetColumns()->GetColumn(2);
  const auto anything = [](auto&&...) {};
  struct TCase {
    const char* What;
    std::function<void(bool)> Set;
  };
  const TCase cases[] = {
      {"the grid's cell parameters handler",
       [&](bool on) { Grid->OnGetCellParams = on ? TGetCellEhParamsEvent(anything) : nullptr; }},
      {"a column's cell parameters handler",
       [&](bool on) { priceColumn->OnGetCellParams = on ? TGetColCellParamsEventEh(anything) : nullptr; }},
      {"a field's text handler", [&](bool on) { price->OnGetText = on ? TFieldGetTextEvent(anything) : nullptr; }},
  };
  for (bool panel : {false, true}) {
    Grid->GetRowPanel()->SetActive(panel);
    for (const TCase& c : cases) {
      c.Set(true);
      Table->Edit();
      Settle();
      Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
      EXPECT_TRUE(Pending().contains(CurrentCellCentre(2))) << c.What << ", panel " << panel;
      Table->Cancel();
      c.Set(false);
      Settle();
    }
  }
}

TEST_F(RepaintFixture, APanelCellRepaintedAloneLooksAsAfterAWholeRepaint) {
  Grid->GetRowPanel()->SetActive(true);
  Table->Edit();
  Settle();
  const QPoint name = CurrentCellCentre(1);
  QRegion none;
  const QImage before = Grid->BackingImage(none).copy();
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("a longer changed name"));
  Settle();
  const QImage cellOnly = Grid->BackingImage(none).copy();
  const QRect around(name.x() - 10, name.y() - 3, 20, 6);
  EXPECT_NE(before.copy(around), cellOnly.copy(around)) << "the new text is painted";
  Grid->Invalidate();
  Settle();
  EXPECT_EQ(cellOnly, Grid->BackingImage(none).copy()) << "nothing around the cell is left out or spoilt";
  Table->Cancel();
}

TEST_F(RepaintFixture, HiddenDuplicatesRepaintTheNeighbours) {
  Grid->GetColumns()->GetColumn(2)->SetHideDuplicates(true);
  Settle();
  PostPrice(6 * 1.5);  // now equal to the record below
  QRegion pending = Pending();
  for (int recNo : {4, 5, 6}) EXPECT_TRUE(pending.contains(Centre(RowOf(recNo)))) << "record " << recNo;
  EXPECT_FALSE(pending.contains(Centre(RowOf(8))));
}

TEST_F(RepaintFixture, InsertAndDeleteRepaintTheRowsFromThereDown) {
  Table->SetRecNo(4);
  Settle();
  const int top = Grid->GetTopRow();
  struct TCase {
    const char* What;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"insert",
       [&] {
         Table->Insert();
         Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(99);
         Table->Post();
       }},
      {"delete", [&] { Table->Delete(); }},
  };
  for (const TCase& c : cases) {
    c.Change();
    ASSERT_EQ(Grid->GetTopRow(), top) << c.What;
    QRegion pending = Pending();
    for (int recNo = 4; recNo <= 10; recNo++)
      EXPECT_TRUE(pending.contains(Centre(RowOf(recNo)))) << c.What << ", record " << recNo;
    // The row just above may repaint too: the current cell passes it while the row goes.
    for (int recNo : {1, 2}) EXPECT_FALSE(pending.contains(Centre(RowOf(recNo)))) << c.What << ", record " << recNo;
  }
}

TEST_F(RepaintFixture, ADeleteAboveTheWindowRepaintsEveryRowShown) {
  Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  const int top = Grid->GetTopRow();
  ASSERT_GT(top, RowOf(3));
  Table->SetRecNo(top - Offset() + 3);  // the current record stays in the window
  Settle();
  ASSERT_EQ(Grid->GetTopRow(), top);
  // The second record goes behind the cursor's back (the records are in view order).
  Table->GetMemTableData()->GetRecordsList()->DeleteRecord(1);
  ASSERT_EQ(Grid->DataRowCount(), 29);
  ASSERT_EQ(Grid->GetTopRow(), top);
  QRegion pending = Pending();
  for (int row = top; row < top + 9; row++) EXPECT_TRUE(pending.contains(Centre(row))) << "grid row " << row;
}

TEST_F(RepaintFixture, AFooterOfSumsIsRepaintedWithThePost) {
  Grid->SetFooterRowCount(1);
  Grid->GetColumns()->GetColumn(2)->GetFooter()->SetValueType(fvtSum);
  Grid->GetSumList()->SetActive(true);
  Settle();
  const QPoint footer = Centre(Grid->GetRowCount());
  PostPrice(1000);
  EXPECT_TRUE(Pending().contains(footer));
}

TEST_F(RepaintFixture, AChangeTheTableDoesNotDescribeRowByRowRepaintsEverything) {
  static_cast<TNumericField*>(Table->FieldByName(QStringLiteral("Price")))->SetDisplayFormat(QStringLiteral("0.000"));
  QRegion pending = Pending();
  for (int recNo : {1, 5, 9}) EXPECT_TRUE(pending.contains(Centre(RowOf(recNo)))) << "record " << recNo;
}

}  // namespace
