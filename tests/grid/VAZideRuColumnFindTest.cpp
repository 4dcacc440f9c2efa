// Columns found by the name of their field, the focus frame of a row-select grid, and the
// in-title filter button found under the mouse.
#include "VAZideRuTestSupport.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Four columns are added, the field Name twice, each 120 wide; three rows are attached and events
// are processed so that cell rectangles are laid out before any test reads them.
struct ColumnFindFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price", "Name"}) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(name));
      c->SetWidth(120);
    }
    Attach(MakeGridTable(3));
    QApplication::processEvents();
  }
};

}  // namespace

TEST_F(ColumnFindFixture, AColumnIsFoundByItsFieldNameInAnyCase) {
  TDBGridColumnsEh* columns = Grid->GetColumns();
  EXPECT_EQ(Grid->FindFieldColumn(QStringLiteral("price")), columns->GetColumn(2));
  // Columns 1 and 3 both show the field Name; the case-insensitive lookup returns the lower index,
  // 1.
  EXPECT_EQ(Grid->FindFieldColumn(QStringLiteral("NAME")), columns->GetColumn(1)) << "the first of two";
  EXPECT_EQ(Grid->FindFieldColumn(QStringLiteral("Flag")), nullptr);
  // GetFieldColumns finds the column the same way FindFieldColumn does, but for a missing field it
  // throws EInvalidGridOperationEh instead of returning null, as the catch below checks.
  EXPECT_EQ(Grid->GetFieldColumns(QStringLiteral("id")), columns->GetColumn(0));
  try {
    Grid->GetFieldColumns(QStringLiteral("Flag"));
    FAIL() << "a missing field is an error";
  } catch (const EInvalidGridOperationEh& e) {
    EXPECT_EQ(e.GetMessage(), QString::fromUtf8("Имя поля 'Flag' не найдено"));
  }
}

// The focus checks need the grid to hold focus first. Then each step changes one condition: cell
// selection gives false, dgRowSelect gives true, and turning default drawing off gives false
// again.
TEST_F(ColumnFindFixture, OnlyAFocusedRowSelectGridThatDrawsItselfFramesTheRow) {
  Grid->SetFocus();
  QApplication::processEvents();
  ASSERT_TRUE(Grid->Focused());
  EXPECT_FALSE(Grid->CanDrawFocusRowRect()) << "cell selection";
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgRowSelect});
  EXPECT_TRUE(Grid->CanDrawFocusRowRect());
  Grid->SetDefaultDrawing(false);
  EXPECT_FALSE(Grid->CanDrawFocusRowRect());
}

TEST_F(ColumnFindFixture, TheFilterButtonIsHitOnlyInItsStripOfATitleCellWithAnInTitleFilter) {
  TColumnEh* name = Grid->GetColumns()->GetColumn(1);
  // Row 0 is the title row; data column 1 is converted to its raw grid column before CellRect is
  // asked for.
  const TGridCoord cell = GridCoord(Grid->DataToRawColumn(1), 0);
  const TRect r = Grid->CellRect(cell.X, cell.Y);
  const TPoint middle((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // This point is three pixels in from the cell's right edge, at the vertical middle, inside the
  // strip where the filter button is reported.
  const TPoint onButton(r.Right - 3, middle.Y);
  TRect button;
  EXPECT_EQ(Grid->GetMouseHitCellState(cell, onButton, r, name, button), 0) << "no filter in the titles";
  Grid->GetSTFilter()->SetVisible(true);
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetMouseHitCellState(cell, onButton, r, name, button), kMouseHitFilterButtonEh);
  EXPECT_EQ(button.Right, r.Right - 1) << "inside the 3-D frame";
  // Worked example: if the cell were 120 wide, the button width would be the smaller of 59, that
  // is (120 - 2) / 2, and the system scroll-bar width.
  EXPECT_EQ(button.Width(), std::min(GetSystemMetrics(SM_CXVSCROLL), (r.Width() - 2) / 2));
  EXPECT_EQ(Grid->GetMouseHitCellState(cell, middle, r, name, button), 0);
  // GetTopDataOffset is the first data row, so the same column there gives no button.
  EXPECT_EQ(Grid->GetMouseHitCellState(GridCoord(cell.X, Grid->GetTopDataOffset()), onButton, r, name, button), 0)
      << "a data cell has no filter button";
  // The grid's in-title filter stays visible; hiding only this column's filter is enough to get 0.
  name->GetSTFilter()->SetVisible(false);
  EXPECT_EQ(Grid->GetMouseHitCellState(cell, onButton, r, name, button), 0) << "the column shows no filter";
  name->GetSTFilter()->SetVisible(true);
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgTitles});
  EXPECT_EQ(Grid->GetMouseHitCellState(cell, onButton, r, name, button), 0) << "no titles";
}
