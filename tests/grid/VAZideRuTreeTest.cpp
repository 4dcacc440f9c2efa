// The tree area of the data grid over an in-memory table in tree mode: the width of a row's
// boxes, presses on a row's plus/minus (also while an insert is pending), presses on the lines,
// and the keypad keys that open and close the current node.
#include "TreeTestTable.h"
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Records 1 (a) with children 2 (b) and 3 (c, with child 6), then 4 (d) with child 5 (e).
struct TreeFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    auto t = MakeTreeTable({{1, 0, "a"}, {2, 1, "b"}, {3, 1, "c"}, {4, 0, "d"}, {5, 4, "e"}, {6, 3, "f"}});
    for (const char* name : {"Name", "Id"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(std::move(t));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  /// Ids of the rows in view order.
  String Rows() {
    String out;
    TBookmark keep = Table->GetBookmark();
    for (Table->First(); !Table->Eof(); Table->Next())
      out += Table->FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char(' ');
    Table->GotoBookmark(keep);
    return out.trimmed();
  }
  int CurrentId() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  bool GoTo(int id) { return Table->Locate(QStringLiteral("Id"), id, {}); }
  /// The grid row showing a record of the view (rows counted from the first data row).
  int GridRow(int viewRow) { return viewRow + Offset(); }
  /// A point in the first data column, Dx pixels right of the cell's left edge.
  TPoint InTree(int viewRow, int dx) {
    TRect r = Grid->CellRect(Grid->GetIndicatorOffset(), GridRow(viewRow));
    return TPoint(r.Left + dx, (r.Top + r.Bottom) / 2);
  }
  void Click(TPoint p) {
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
  }
};

}  // namespace

TEST_F(TreeFixture, EveryLevelTakesOneBoxOfTheTreeArea) {
  ASSERT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5"));
  const struct {
    int Id;
    int Width;
  } cases[] = {{1, 18}, {2, 36}, {6, 54}, {4, 18}};
  for (const auto& c : cases) {
    ASSERT_TRUE(GoTo(c.Id));
    EXPECT_EQ(Grid->GetCellTreeElmentsAreaWidth(), c.Width) << "record " << c.Id;
  }
}

TEST_F(TreeFixture, APressOnTheButtonOfAnotherRowTogglesItAndKeepsTheCurrentRecordAndTopRow) {
  ASSERT_TRUE(GoTo(5));
  const int top = Grid->GetTopRow();
  // Record 3 is in view row 2 at level 2: its button is the second box.
  Click(InTree(2, 18 + 9));
  EXPECT_EQ(Rows(), QStringLiteral("1 2 3 4 5")) << "record 3 closed";
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Grid->GetTopRow(), top);
  EXPECT_EQ(Grid->GetRow(), GridRow(4)) << "the grid row follows the current record";
  Click(InTree(2, 18 + 9));
  EXPECT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5")) << "and open again";
  EXPECT_EQ(CurrentId(), 5);
}

TEST_F(TreeFixture, ClosingTheNodeAboveTheCurrentRecordMovesToThatNode) {
  ASSERT_TRUE(GoTo(6));
  Click(InTree(0, 9));
  EXPECT_EQ(Rows(), QStringLiteral("1 4 5"));
  EXPECT_EQ(CurrentId(), 1) << "the current record went out of view with its ancestor";
}

TEST_F(TreeFixture, PressesOnTheLinesOrBesideTheAreaToggleNothing) {
  ASSERT_TRUE(GoTo(1));
  // Record 6 (view row 3, level 3): its first two boxes are connector lines.
  EXPECT_TRUE(Grid->CellTreeElementMouseDown(InTree(3, 9).X, InTree(3, 9).Y, true)) << "a line is in the area";
  Click(InTree(3, 9));
  EXPECT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5"));
  // Beyond the area the press is the cell's: the grid moves there.
  EXPECT_FALSE(Grid->CellTreeElementMouseDown(InTree(0, 18 + 5).X, InTree(0, 18 + 5).Y, true));
  Click(InTree(3, 54 + 10));
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5"));
}

TEST_F(TreeFixture, APressWhileAnInsertIsPendingActsOnTheRowPressed) {
  ASSERT_TRUE(GoTo(2));
  Table->Insert();  // a new row before record 2: records 2.. move one row down
  ASSERT_EQ(Table->GetState(), dsInsert);
  // View row 5 now shows record 4 (the pending row is view row 1).
  Click(InTree(5, 9));
  EXPECT_EQ(Table->GetState(), dsBrowse) << "the untouched insert was left first";
  EXPECT_EQ(Rows(), QStringLiteral("1 2 3 6 4")) << "record 4 closed, not its neighbour";
}

TEST_F(TreeFixture, KeypadKeysOpenAndCloseTheCurrentNode) {
  ASSERT_TRUE(GoTo(3));
  const struct {
    WORD Key;
    const char* Rows;
  } steps[] = {
      {VK_SUBTRACT, "1 2 3 4 5"}, {VK_SUBTRACT, "1 2 3 4 5"},     {VK_ADD, "1 2 3 6 4 5"},
      {VK_MULTIPLY, "1 2 3 4 5"}, {VK_MULTIPLY, "1 2 3 6 4 5"},
  };
  for (const auto& s : steps) {
    WORD key = s.Key;
    Grid->KeyDown(key, TShiftState());
    EXPECT_EQ(key, 0) << "the tree takes the key";
    EXPECT_EQ(Rows(), QString::fromLatin1(s.Rows)) << "after key " << s.Key;
    EXPECT_EQ(CurrentId(), 3);
  }
}

TEST_F(TreeFixture, TheButtonBoxShowsMinusOnOpenNodesPlusOnClosedOnesAndNothingOnLeaves) {
  auto paint = [&] {
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    return bmp.Image().copy();
  };
  // Dark pixels of the box at Level (1-based) of a view row: the box's sign is drawn in black,
  // the connectors in the shadow colour.
  auto dark = [&](const QImage& img, int viewRow, int level) {
    TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), GridRow(viewRow));
    int n = 0;
    for (int y = cell.Top; y < cell.Bottom; y++)
      for (int x = cell.Left + (level - 1) * 18; x < cell.Left + level * 18; x++)
        if (qGray(img.pixel(x, y)) < 64) ++n;
    return n;
  };
  QImage open = paint();
  const int minus = dark(open, 2, 2);  // record 3: open, with a child
  EXPECT_GT(minus, 0);
  EXPECT_EQ(dark(open, 1, 2), 0) << "record 2 is a leaf: connectors only";
  Click(InTree(2, 18 + 9));
  QImage closed = paint();
  EXPECT_GT(dark(closed, 2, 2), minus) << "the plus adds its vertical bar";
}

TEST_F(TreeFixture, BelowAnOpenDetailPanelOnlyTheLinesThatGoOnDownAreDrawn) {
  ASSERT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5"));
  Grid->GetRowDetailPanel()->SetActive(true);
  // Per level box of the row: whether a line goes on below it.
  const struct {
    int Id;
    int ViewRow;
    std::vector<bool> Continues;
  } cases[] = {
      {2, 1, {true, true}},         // under a: a has a sibling below, and so has b
      {6, 3, {true, false, false}}, // c is a's last child, f is c's only one
      {4, 4, {false}},              // d is the last root, its child starts its own box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    ASSERT_TRUE(GoTo(c.Id));
    Grid->GetRowDetailPanel()->SetVisible(true);
    QApplication::processEvents();
    ASSERT_TRUE(Grid->GetRowDetailPanel()->GetVisible());
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), GridRow(c.ViewRow));
    const int dataHeight = Grid->CalcRowDataRowHeight(c.ViewRow);
    ASSERT_GT(cell.Height(), dataHeight + 10) << "the row holds the panel";
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const QImage img = bmp.Image().copy();
    const QRgb background = img.pixel(cell.Right - 3, cell.Bottom - 4);
    for (size_t box = 0; box < c.Continues.size(); box++) {
      int drawn = 0;
      // Below the row's own height, clear of the row lines at its bottom.
      for (int y = cell.Top + dataHeight + 2; y < cell.Bottom - 2; y++)
        for (int x = cell.Left + int(box) * 18 + 1; x < cell.Left + int(box + 1) * 18 - 2; x++)
          if (img.pixel(x, y) != background) ++drawn;
      if (c.Continues[box])
        EXPECT_GT(drawn, 0) << "box " << box + 1 << " carries its line on";
      else
        EXPECT_EQ(drawn, 0) << "box " << box + 1 << " stays empty";
    }
    Grid->GetRowDetailPanel()->SetVisible(false);
  }
}

TEST_F(TreeFixture, RightToLeftTheTreeStartsAtTheCellsRightAndItsButtonsAnswerThere) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    ASSERT_TRUE(GoTo(1));
    QApplication::processEvents();
    ASSERT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5"));
    // Record 3 (view row 2) is open: its minus fills the middle of its second box.
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const QImage img = bmp.Image().copy();
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), GridRow(2));  // as the screen shows it
    auto darkInBox = [&](int box) {
      int n = 0;
      for (int y = cell.Top; y < cell.Bottom; y++)
        for (int dx = box * 18 + 3; dx < box * 18 + 15; dx++)
          if (qGray(img.pixel(rtl ? cell.Right - 1 - dx : cell.Left + dx, y)) < 64) ++n;
      return n;
    };
    EXPECT_GT(darkInBox(1), 0) << "the button is in the second box from the reading start";
    EXPECT_EQ(darkInBox(3), 0) << "nothing at the far end of the tree area";
    const int x = rtl ? cell.Right - 1 - (18 + 9) : cell.Left + 18 + 9;
    Click(TPoint(x, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(Rows(), QStringLiteral("1 2 3 4 5")) << "the press on the shown button closes record 3";
    Click(TPoint(x, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(Rows(), QStringLiteral("1 2 3 6 4 5"));
  }
}
