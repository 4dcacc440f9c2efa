// Sizes, counts and positions set from code at the ends of int and at ±2·10^9: each is kept in
// its range, never negative where it cannot be, and the grids and lists still show, scroll and
// paint. The lookup grids and the drop-down list size themselves from a hostile size as well.
#include "VAZideRuTestSupport.h"
#include "grid/base/GridsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "system/ValueLimits.h"
#include "ui/Graphics.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// INT_MIN cannot be negated in int, while the ±2000000000 pair lies inside int yet far past any
// range checked below. Each test feeds all four values in turn.
const int kHostileValues[] = {INT_MAX, INT_MIN, 2000000000, -2000000000};

// Both bounds are inclusive. Each side is checked separately, so a failure shows which bound was
// crossed.
void ExpectInRange(int kept, int low, int high) {
  EXPECT_GE(kept, low);
  EXPECT_LE(kept, high);
}

/// Paints the grid onto a bitmap of its client size and through its window.
void Paint(TCustomGridEh* grid) {
  // Pending events run first, so painting follows whatever the preceding calls queued.
  QApplication::processEvents();
  TBitmap bmp;
  bmp.SetSize(grid->GetClientWidth(), grid->GetClientHeight());
  // The grid is painted twice: off screen through PaintTo, and on screen through Repaint. A
  // setting that breaks either path then shows up here.
  grid->PaintTo(bmp.GetCanvas());
  grid->Repaint();
  QApplication::processEvents();
}

/// Scrolls to the far ends and back by the keys.
void ScrollToTheEnds(TCustomGridEh* grid) {
  // Perform sends each key straight to the grid's window. The first four keys move to the last
  // column and row, and Home and PageUp bring the grid back toward the start.
  for (WORD key : {WORD(VK_END), WORD(VK_NEXT), WORD(VK_RIGHT), WORD(VK_DOWN), WORD(VK_HOME), WORD(VK_PRIOR)})
    grid->Perform(WM_KEYDOWN, key, 0);
}

// ---- the drawn grid: positions ----

struct HostileDrawGridPositionsTest : ::testing::Test {
  // The grid is created with the form as its owner, and the fixture never deletes it. The raw Grid
  // pointer is therefore used only while Form lives.
  std::unique_ptr<TForm> Form;
  TDrawGridEh* Grid = nullptr;
  void SetUp() override {
    InitializeForms();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 420, 320);
    Grid = new TDrawGridEh(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 400, 300);
    // Thirty columns and 1000 rows, two of each fixed, make the grid much larger than its 400×300
    // window. TopRow and LeftCol have room to move both ways.
    Grid->SetColCount(30);
    Grid->SetRowCount(1000);
    Grid->SetFixedCols(2);
    Grid->SetFixedRows(2);
    Form->Show();
    QApplication::processEvents();
  }
};

TEST_F(HostileDrawGridPositionsTest, TheTopLeftCellAndTheSelectionStayCellsOfTheGrid) {
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    Grid->SetTopRow(value);
    Grid->SetLeftCol(value);
    // TopRow and LeftCol must stay among the scrolling cells. With this fixture that is rows
    // 2..999 and columns 2..29.
    ExpectInRange(Grid->GetTopRow(), Grid->GetFixedRows(), Grid->GetRowCount() - 1);
    ExpectInRange(Grid->GetLeftCol(), Grid->GetFixedCols(), Grid->GetColCount() - 1);
    Paint(Grid);
    // Halving before negating keeps the expression inside int even for INT_MIN. INT_MIN/2 is
    // −1073741824, which negates to 1073741824, whereas negating INT_MIN itself would overflow.
    Grid->SetSelection(TGridRect(value, value, -(value / 2), value / 2));
    const TGridRect selection = Grid->GetSelection();
    // The selection may cover fixed cells, so its lower bound is 0 rather than the fixed count.
    for (int col : {selection.Left, selection.Right}) ExpectInRange(col, 0, Grid->GetColCount() - 1);
    for (int row : {selection.Top, selection.Bottom}) ExpectInRange(row, 0, Grid->GetRowCount() - 1);
    Paint(Grid);
    ScrollToTheEnds(Grid);
    Paint(Grid);
  }
}

// The current cell set from code outside the grid is refused, and the cell stays where it was.
TEST_F(HostileDrawGridPositionsTest, ACurrentCellOutsideTheGridIsRefused) {
  // A known current cell, column 5 and row 7, is set first. The test can then see that it is
  // unchanged after each refused value.
  Grid->SetCol(5);
  Grid->SetRow(7);
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    // Col and Row throw here, unlike TopRow and LeftCol above, which keep the value inside the
    // grid.
    EXPECT_THROW(Grid->SetCol(value), EInvalidGridOperationEh);
    EXPECT_THROW(Grid->SetRow(value), EInvalidGridOperationEh);
    EXPECT_EQ(Grid->GetCol(), 5);
    EXPECT_EQ(Grid->GetRow(), 7);
  }
  Paint(Grid);
}

// ---- the data grid: sizes, lines and counts ----

/// A data grid setting, its reading, and the range what is kept of it lies in.
struct TDataGridSetting {
  const char* Name;
  // The table below passes captureless lambdas, which convert to these plain function pointers.
  void (*Set)(TCustomVAZideRu* grid, int value);
  int (*Get)(TCustomVAZideRu* grid);
  // Both bounds are inclusive, as ExpectInRange checks them.
  int Low, High;
};

// The column and group-level entries reach into index 0. The fixture's SetUp creates both before
// any setting is applied.
TColumnEh* FirstColumn(TCustomVAZideRu* grid) { return grid->GetColumns()->GetColumn(0); }
TGridDataGroupLevelEh* FirstLevel(TCustomVAZideRu* grid) {
  return grid->GetDataGrouping()->GetGroupLevels()->GetLevel(0);
}

// Each entry becomes one test instance. Low is 0 for every entry except ColumnDropDownWidth, whose
// range starts at −1.
const TDataGridSetting kDataGridSettings[] = {
    {"TitleHeight", [](TCustomVAZideRu* g, int v) { g->SetTitleHeight(v); },
     [](TCustomVAZideRu* g) { return g->GetTitleHeight(); }, 0, kMaxCellExtent},
    {"TitleLines", [](TCustomVAZideRu* g, int v) { g->SetTitleLines(v); },
     [](TCustomVAZideRu* g) { return g->GetTitleLines(); }, 0, kMaxLineCount},
    {"RowHeight", [](TCustomVAZideRu* g, int v) { g->SetRowHeight(v); },
     [](TCustomVAZideRu* g) { return g->GetRowHeight(); }, 0, kMaxCellExtent},
    {"RowLines", [](TCustomVAZideRu* g, int v) { g->SetRowLines(v); },
     [](TCustomVAZideRu* g) { return g->GetRowLines(); }, 0, kMaxLineCount},
    {"FooterRowCount", [](TCustomVAZideRu* g, int v) { g->SetFooterRowCount(v); },
     [](TCustomVAZideRu* g) { return g->GetFooterRowCount(); }, 0, kMaxLineCount},
    {"FrozenCols", [](TCustomVAZideRu* g, int v) { g->SetFrozenCols(v); },
     [](TCustomVAZideRu* g) { return g->GetFrozenCols(); }, 0, kMaxGridFixedCount},
    {"VTitleMargin", [](TCustomVAZideRu* g, int v) { g->SetVTitleMargin(v); },
     [](TCustomVAZideRu* g) { return g->GetVTitleMargin(); }, 0, kMaxCellExtent},
    {"MinAutoFitWidth", [](TCustomVAZideRu* g, int v) { g->SetMinAutoFitWidth(v); },
     [](TCustomVAZideRu* g) { return g->GetMinAutoFitWidth(); }, 0, kMaxCellExtent},
    {"ColumnWidth", [](TCustomVAZideRu* g, int v) { FirstColumn(g)->SetWidth(v); },
     [](TCustomVAZideRu* g) { return FirstColumn(g)->GetWidth(); }, 0, kMaxCellExtent},
    {"ColumnMinWidth", [](TCustomVAZideRu* g, int v) { FirstColumn(g)->SetMinWidth(v); },
     [](TCustomVAZideRu* g) { return FirstColumn(g)->GetMinWidth(); }, 0, kMaxCellExtent},
    {"ColumnMaxWidth", [](TCustomVAZideRu* g, int v) { FirstColumn(g)->SetMaxWidth(v); },
     [](TCustomVAZideRu* g) { return FirstColumn(g)->GetMaxWidth(); }, 0, kMaxCellExtent},
    {"ColumnDropDownWidth", [](TCustomVAZideRu* g, int v) { FirstColumn(g)->SetDropDownWidth(v); },
     [](TCustomVAZideRu* g) { return FirstColumn(g)->GetDropDownWidth(); }, -1, kMaxCellExtent},
    {"ColumnDropDownRows", [](TCustomVAZideRu* g, int v) { FirstColumn(g)->SetDropDownRows(v); },
     [](TCustomVAZideRu* g) { return FirstColumn(g)->GetDropDownRows(); }, 0, kMaxLineCount},
    {"DetailPanelHeight", [](TCustomVAZideRu* g, int v) { g->GetRowDetailPanel()->SetHeight(v); },
     [](TCustomVAZideRu* g) { return g->GetRowDetailPanel()->GetHeight(); }, 0, kMaxCellExtent},
    {"DetailPanelWidth", [](TCustomVAZideRu* g, int v) { g->GetRowDetailPanel()->SetWidth(v); },
     [](TCustomVAZideRu* g) { return g->GetRowDetailPanel()->GetWidth(); }, 0, kMaxCellExtent},
    {"GroupRowHeight", [](TCustomVAZideRu* g, int v) { FirstLevel(g)->SetRowHeight(v); },
     [](TCustomVAZideRu* g) { return FirstLevel(g)->GetRowHeight(); }, 0, kMaxCellExtent},
    {"GroupRowLines", [](TCustomVAZideRu* g, int v) { FirstLevel(g)->SetRowLines(v); },
     [](TCustomVAZideRu* g) { return FirstLevel(g)->GetRowLines(); }, 0, kMaxLineCount},
};

/// A shown data grid of two columns over 30 rows, grouped by the second column, with its row
/// detail panel on.
struct HostileDataGridSettingsTest : GridFixture, ::testing::WithParamInterface<TDataGridSetting> {
  void SetUp() override {
    GridFixture::SetUp();
    // Column 0, bound to Id, is the one the column settings change. Column 1, bound to Name,
    // becomes the grouping column.
    for (const char* field : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(field));
    Attach(MakeGridTable(30));
    TGridDataGroupLevelEh* level = Grid->GetDataGrouping()->GetGroupLevels()->Add();
    level->SetColumn(Grid->GetColumns()->GetColumn(1));
    // With grouping and the detail panel on, the group rows and the panel take part in what is
    // painted and scrolled.
    Grid->GetDataGrouping()->SetActive(true);
    Grid->GetRowDetailPanel()->SetActive(true);
    QApplication::processEvents();
  }
};

TEST_P(HostileDataGridSettingsTest, IsKeptInItsRangeAndTheGridShowsAndPaints) {
  const TDataGridSetting& setting = GetParam();
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    setting.Set(Grid, value);
    const int kept = setting.Get(Grid);
    ExpectInRange(kept, setting.Low, setting.High);
    // A value above High must land exactly on High. This tests that the value stops at the top,
    // not merely that it ends up somewhere in range. For values below Low only the range is
    // checked.
    if (value > setting.High) EXPECT_EQ(kept, setting.High) << "a value past the top stops there";
    Paint(Grid);
    ScrollToTheEnds(Grid);
    Paint(Grid);
    // Every row the grid shows, the title's and the groups' among them, is a row of a cell's height.
    for (int row = 0; row < std::min(Grid->GetRowCount(), 40); ++row)
      ExpectInRange(Grid->GetRowHeights(row), 0, kMaxCellExtent);
    EXPECT_GE(Grid->GetColWidths(Grid->GetIndicatorOffset()), -kMaxCellExtent);
  }
}

// The fourth argument names each instance after its setting. A failure then reads as
// Settings/HostileDataGridSettingsTest.IsKeptInItsRangeAndTheGridShowsAndPaints/RowHeight.
INSTANTIATE_TEST_SUITE_P(Settings, HostileDataGridSettingsTest, ::testing::ValuesIn(kDataGridSettings),
                         [](const ::testing::TestParamInfo<TDataGridSetting>& info) { return info.param.Name; });

// ---- the lookup grids and the drop-down list size themselves ----

/// A form with a lookup grid over 30 rows, the same as a drop-down, and a drop-down list.
struct HostileLookupSizesTest : ::testing::Test {
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TMemTableEh> Table;
  TDataSource* Source = nullptr;
  // The vector holds a TDBLookupGridEh and a TPopupDataGridEh through the base pointer, so each
  // check runs on both.
  std::vector<TDBLookupGridEh*> Grids;
  TPopupListboxEh* List = nullptr;

  void SetUp() override {
    InitializeForms();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 400);
    Table = MakeGridTable(30);
    Source = new TDataSource(Form.get());
    Source->SetDataSet(Table.get());
    Grids = {new TDBLookupGridEh(Form.get()), new TPopupDataGridEh(Form.get())};
    for (TDBLookupGridEh* grid : Grids) {
      grid->SetParent(Form.get());
      grid->SetBounds(0, 0, 300, 100);
      grid->SetKeyField(QStringLiteral("Id"));
      grid->SetListField(QStringLiteral("Name"));
      grid->SetListSource(Source);
      grid->GetSpecRow()->SetCellsText(QStringLiteral("(нет)"));
      grid->GetSpecRow()->SetVisible(true);
    }
    List = new TPopupListboxEh(Form.get());
    List->SetParent(Form.get());
    for (const char* item : {"a", "b", "c"}) List->GetItems()->Add(QString::fromLatin1(item));
    Form->Show();
    QApplication::processEvents();
  }
  // The grids are detached from Source first. The form then goes, taking Source and the controls
  // it owns with it. The table goes last, once no data source refers to it.
  void TearDown() override {
    for (TDBLookupGridEh* grid : Grids) grid->SetListSource(nullptr);
    Form.reset();
    Table.reset();
    QApplication::processEvents();
  }
};

// Left and top may be negative down to −kMaxControlExtent. Width and height must lie within
// 0..kMaxControlExtent.
void ExpectWindowSize(TControl* control) {
  ExpectInRange(control->GetLeft(), -kMaxControlExtent, kMaxControlExtent);
  ExpectInRange(control->GetTop(), -kMaxControlExtent, kMaxControlExtent);
  ExpectInRange(control->GetWidth(), 0, kMaxControlExtent);
  ExpectInRange(control->GetHeight(), 0, kMaxControlExtent);
}

TEST_F(HostileLookupSizesTest, AHostileSizeFromCodeGivesWholeRowsOfAWindowsSize) {
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    for (TDBLookupGridEh* grid : Grids) {
      // Only the height is hostile at first; then all four bounds take the value at once. After
      // each, the grid must still keep at least one row.
      grid->SetBounds(0, 0, 200, value);
      ExpectWindowSize(grid);
      EXPECT_GE(grid->GetRowCount(), 1);
      grid->SetBounds(value, value, value, value);
      ExpectWindowSize(grid);
      EXPECT_GE(grid->GetRowCount(), 1);
      Form->Repaint();
      // Bounds return to 300×100 before painting, so the next value starts from the same size.
      grid->SetBounds(0, 0, 300, 100);
      Paint(grid);
    }
    List->SetItemHeight(value);
    // The item height's floor is 1, not 0.
    ExpectInRange(List->GetItemHeight(), 1, kMaxCellExtent);
    List->SetBounds(value, value, value, value);
    ExpectWindowSize(List);
    EXPECT_GE(List->GetRowCount(), 1);
    // Setting RowCount directly must also leave the list's window within a control's extent.
    List->SetRowCount(value);
    ExpectWindowSize(List);
    Form->Repaint();
    // The list goes back to 16-pixel items at 200×100, placed at top 120 below the grids' area,
    // before the next value.
    List->SetItemHeight(16);
    List->SetBounds(0, 120, 200, 100);
    List->Repaint();
    QApplication::processEvents();
  }
}

}  // namespace
