// Column widths and row heights of the base grid in a form stream: written only once set, the
// widths one entry per regular column, the heights one pair for each row of its own height, and
// read back through the grid's setters (heights one per row as well, as older resources hold
// them); the draw grid's published layout, look and events in form text.
#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/FormResource.h"
#include "classes/Streams.h"
#include "grid/base/GridsEh.h"
#include "system/ValueLimits.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

QByteArray WriteGrid(TCustomGridEh& grid) {
  TMemoryStream out;
  {
    TWriter w(&out);
    w.WriteProperties(&grid);
    w.WriteListEnd();
  }
  return out.ToByteArray();
}

void ReadGrid(const QByteArray& bytes, TCustomGridEh& grid) {
  TMemoryStream in;
  in.Write(bytes.constData(), bytes.size());
  in.SetPosition(0);
  TReader r(&in);
  while (!r.EndOfList()) r.ReadProperty(&grid);
  r.ReadListEnd();
}

}  // namespace

TEST(GridStreaming, DefaultExtentsAreNotWritten) {
  TDrawGridEh grid(nullptr);
  QByteArray bytes = WriteGrid(grid);
  EXPECT_FALSE(bytes.contains("ColWidths"));
  EXPECT_FALSE(bytes.contains("RowHeights"));
}

TEST(GridStreaming, SetExtentsRoundTripOverRegularCellsOnly) {
  TDrawGridEh grid(nullptr);
  grid.SetColCount(4);
  grid.SetRowCount(3);
  grid.SetContraColCount(1);
  grid.SetColWidths(1, 120);
  grid.SetColWidths(4, 33);  // contra column: laid out at run time, not streamed
  grid.SetRowHeights(2, 0);  // hidden row
  QByteArray bytes = WriteGrid(grid);
  ASSERT_TRUE(bytes.contains("ColWidths"));
  ASSERT_TRUE(bytes.contains("RowHeights"));

  TDrawGridEh copy(nullptr);
  copy.SetColCount(4);
  copy.SetRowCount(3);
  copy.SetContraColCount(1);
  ReadGrid(bytes, copy);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetColWidths(i), grid.GetColWidths(i)) << "column " << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.GetRowHeights(i), grid.GetRowHeights(i)) << "row " << i;
  EXPECT_EQ(copy.GetColWidths(4), copy.GetDefaultColWidth());
}

TEST(GridStreaming, StreamingFlagOffWritesNothing) {
  TDrawGridEh grid(nullptr);
  grid.SetColWidths(0, 80);
  grid.SetStreaming(false);
  EXPECT_FALSE(WriteGrid(grid).contains("ColWidths"));
}

TEST(GridStreaming, ExtraEntriesOfAWiderGridAreSkipped) {
  TDrawGridEh wide(nullptr);
  wide.SetColCount(6);
  for (int i = 0; i < 6; ++i) wide.SetColWidths(i, 10 + i);
  QByteArray bytes = WriteGrid(wide);

  TDrawGridEh narrow(nullptr);
  narrow.SetColCount(3);
  ASSERT_NO_THROW(ReadGrid(bytes, narrow));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(narrow.GetColWidths(i), 10 + i);
}

// ---- row heights: the rows that differ from the default ----

namespace {

std::unique_ptr<TDrawGridEh> ReadGridText(const QByteArray& text) {
  RegisterGridsEhClasses();
  std::unique_ptr<TComponent> read(ReadComponentText(text, QStringLiteral("grid text"), nullptr));
  auto* grid = dynamic_cast<TDrawGridEh*>(read.get());
  if (!grid) return nullptr;
  read.release();
  return std::unique_ptr<TDrawGridEh>(grid);
}

}  // namespace

// A grid of the most rows with three rows of their own writes three (row, height) pairs, not a
// height per row, and reads them back.
TEST(GridStreaming, RowHeightsAreStoredAsTheRowsThatDifferFromTheDefault) {
  TDrawGridEh grid(nullptr);
  grid.SetName(QStringLiteral("Grid1"));
  grid.SetRowCount(kMaxGridRowCount);
  grid.SetDefaultRowHeight(20);
  const std::pair<int, int> own[] = {{0, 30}, {12345, 0}, {kMaxGridRowCount - 1, 55}};
  for (const auto& [row, height] : own) grid.SetRowHeights(row, height);
  grid.SetRowHeights(7, 20);  // set, but the default height
  const QByteArray text = WriteComponentText(&grid);
  EXPECT_LT(text.size(), 1000) << text.constData();
  EXPECT_EQ(text.count("("), 1 + 3) << "the list and a pair for each row of its own\n" << text.constData();

  std::unique_ptr<TDrawGridEh> again = ReadGridText(text);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRowCount(), kMaxGridRowCount);
  for (const auto& [row, height] : own) EXPECT_EQ(again->GetRowHeights(row), height) << row;
  for (int row : {1, 7, 12344, 12346, kMaxGridRowCount - 2}) EXPECT_EQ(again->GetRowHeights(row), 20) << row;
}

// Resources written before hold one height per row: they are read as they were, and entries
// past the rows the grid has are passed over.
TEST(GridStreaming, RowHeightsOneForEachRowAsOlderResourcesHoldThemAreRead) {
  std::unique_ptr<TDrawGridEh> grid = ReadGridText(
      "object Grid1: TDrawGridEh\n  RowCount = 4\n  DefaultRowHeight = 20\n"
      "  RowHeights = (\n    20\n    33\n    0\n    20\n    99)\nend\n");
  ASSERT_NE(grid, nullptr);
  const int expected[] = {20, 33, 0, 20};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(grid->GetRowHeights(row), expected[row]) << row;
}

// A stored pair for a row the grid does not have is passed over; a hostile height is kept in a
// cell's range.
TEST(GridStreaming, StoredRowHeightsOfHostileRowsAndHeightsArePassedOverOrKeptInRange) {
  for (int value : {INT_MAX, INT_MIN, 2000000000, -2000000000}) {
    SCOPED_TRACE(value);
    const QByteArray v = QByteArray::number(value);
    std::unique_ptr<TDrawGridEh> grid = ReadGridText(
        "object Grid1: TDrawGridEh\n  RowCount = 10\n  DefaultRowHeight = 20\n  RowHeights = (\n"
        "    (\n      " +
        v + "\n      40)\n    (\n      -1\n      50)\n    (\n      3\n      " + v +
        ")\n    (\n      10\n      60))\nend\n");
    ASSERT_NE(grid, nullptr);
    for (int row = 0; row < 10; ++row) {
      if (row == 3) continue;
      EXPECT_EQ(grid->GetRowHeights(row), 20) << row;
    }
    EXPECT_GE(grid->GetRowHeights(3), -kMaxCellExtent);
    EXPECT_LE(grid->GetRowHeights(3), kMaxCellExtent);
    if (value > 0) EXPECT_EQ(grid->GetRowHeights(3), kMaxCellExtent);
  }
}

namespace {

// A draw grid that counts how often it recomputes its data width and height. Past a few it stops
// the read at once: a read that recomputes once for each entry would otherwise take minutes.
class TCountingGridEh : public TDrawGridEh {
public:
  using TDrawGridEh::TDrawGridEh;
  void UpdateGridDataWidth() override {
    Tally(Widths);
    TDrawGridEh::UpdateGridDataWidth();
  }
  void UpdateGridDataHeight() override {
    Tally(Heights);
    TDrawGridEh::UpdateGridDataHeight();
  }
  bool Counting = false;
  int Widths = 0, Heights = 0;

private:
  void Tally(int& count) {
    if (Counting && ++count > 100) throw Exception(QStringLiteral("recomputed once for each entry read"));
  }
};

}  // namespace

// 200,000 stored row heights and the column widths of the widest grid are read with one
// recomputation of the grid's height and one of its width, at the end of each list; every extent
// reads back, and the data height and width are the ones of the extents read.
TEST(GridStreaming, StoredExtentsAreReadWithOneRecomputationEach) {
  constexpr int kOwn = 200000, kRows = 3 * kOwn + 1, kCols = kMaxGridColCount;
  const auto heightOf = [](int i) { return i % 7 == 0 ? 0 : 30 + i % 50; };
  const auto widthOf = [](int i) { return i % 11 == 0 ? 0 : 10 + i % 90; };
  TDrawGridEh source(nullptr);
  source.SetRowCount(kRows);
  source.SetColCount(kCols);
  source.BeginExtentsUpdate();
  for (int i = 0; i < kOwn; ++i) source.SetRowHeights(3 * i + 1, heightOf(i));
  for (int i = 0; i < kCols; ++i) source.SetColWidths(i, widthOf(i));
  source.EndExtentsUpdate();
  const QByteArray bytes = WriteGrid(source);

  TCountingGridEh grid(nullptr);
  grid.SetRowCount(kRows);
  grid.SetColCount(kCols);
  grid.Counting = true;
  ReadGrid(bytes, grid);
  EXPECT_EQ(grid.Heights, 1);
  EXPECT_EQ(grid.Widths, 1);

  const int line = grid.GetGridLineWidth(), span = grid.GetDefaultRowHeight() + line;
  std::int64_t height = std::int64_t(kRows - grid.GetFixedRows()) * span;
  for (int i = 0; i < kOwn; ++i) {
    ASSERT_EQ(grid.GetRowHeights(3 * i + 1), heightOf(i)) << "row " << 3 * i + 1;
    ASSERT_EQ(grid.GetRowHeights(3 * i + 2), grid.GetDefaultRowHeight()) << "row " << 3 * i + 2;
    if (3 * i + 1 >= grid.GetFixedRows()) height += heightOf(i) + line - span;
  }
  std::int64_t width = 0;
  for (int i = 0; i < kCols; ++i) {
    ASSERT_EQ(grid.GetColWidths(i), widthOf(i)) << "column " << i;
    if (i >= grid.GetFixedCols()) width += widthOf(i) + line;
  }
  EXPECT_EQ(grid.GetVertDataExtent(), height);
  EXPECT_EQ(grid.GetHorzDataExtent(), width);
  EXPECT_EQ(grid.GetVertDataExtent(), source.GetVertDataExtent());
  EXPECT_EQ(grid.GetHorzDataExtent(), source.GetHorzDataExtent());
}

// The root of a form resource holding a draw grid, with handlers for its events.
class TGridHostForm : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGridHostForm(TComponent* aOwner) : TForm(aOwner) {}
  Q_INVOKABLE void Grid1ColumnMoved(TObject*, int from, int to) { Moves.push_back({from, to}); }
  Q_INVOKABLE void Grid1SelectCell(TObject*, int aCol, int, bool& canSelect) { canSelect = aCol != 3; }
  std::vector<std::pair<int, int>> Moves;
};

namespace {

const char* const kGridForm = R"(object GridHost: TGridHostForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object Grid1: TDrawGridEh
    Left = 0
    Top = 0
    Width = 380
    Height = 250
    BorderStyle = bsNone
    ColCount = 8
    DefaultRowHeight = 18
    FixedColor = clWindow
    FixedCols = 2
    RowCount = 20
    FixedRows = 0
    GridLineWidth = 2
    Options = [goFixedVertLine, goVertLine, goColSizing, goColMoving]
    ScrollBars = ssVertical
    OnColumnMoved = Grid1ColumnMoved
    OnSelectCell = Grid1SelectCell
    ColWidths = (
      30
      30
      64
      64
      100
      64
      64
      64)
  end
end
)";

}  // namespace

TEST(GridStreaming, DrawGridPublishesItsLayoutLookAndEvents) {
  RegisterGridsEhClasses();
  RegisterClass<TGridHostForm>();
  auto check = [](TGridHostForm& form, const char* pass) {
    SCOPED_TRACE(pass);
    auto* g = dynamic_cast<TDrawGridEh*>(form.FindComponent(QStringLiteral("Grid1")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetBorderStyle(), bsNone);
    EXPECT_EQ(g->GetColCount(), 8);
    EXPECT_EQ(g->GetRowCount(), 20);
    EXPECT_EQ(g->GetFixedCols(), 2);
    EXPECT_EQ(g->GetFixedRows(), 0);
    EXPECT_EQ(g->GetDefaultRowHeight(), 18);
    EXPECT_EQ(g->GetDefaultColWidth(), 64);
    EXPECT_EQ(g->GetFixedColor(), clWindow);
    EXPECT_EQ(g->GetGridLineWidth(), 2);
    EXPECT_EQ(g->GetOptions(), (TGridOptions{goFixedVertLine, goVertLine, goColSizing, goColMoving}));
    EXPECT_EQ(g->GetScrollBars(), ssVertical);
    EXPECT_EQ(g->GetColWidths(4), 100);
    EXPECT_TRUE(g->GetTabStop());
  };
  auto checkEvents = [](TGridHostForm& form, const char* pass) {
    SCOPED_TRACE(pass);
    auto* g = dynamic_cast<TDrawGridEh*>(form.FindComponent(QStringLiteral("Grid1")));
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->OnColumnMoved);
    g->MoveColumn(2, 5);
    EXPECT_EQ(form.Moves, (std::vector<std::pair<int, int>>{{2, 5}}));
    ASSERT_TRUE(g->OnSelectCell);
    g->SetRow(2);
    g->SetCol(3);  // refused by the handler
    EXPECT_NE(g->GetCol(), 3);
    g->SetCol(4);
    EXPECT_EQ(g->GetCol(), 4);
  };
  TGridHostForm form(nullptr);
  ReadComponentText(QByteArray(kGridForm), QStringLiteral("grid form"), &form);
  check(form, "read");

  const QByteArray text = WriteComponentText(&form);
  checkEvents(form, "read");
  for (const char* kept :
       {"ColCount = 8", "FixedCols = 2", "FixedRows = 0", "GridLineWidth = 2", "ScrollBars = ssVertical"})
    EXPECT_TRUE(text.contains(kept)) << kept << "\n" << text.constData();
  // Defaults and what the grid works out at run time are left out.
  for (const char* left : {"DefaultColWidth", "DefaultDrawing", "TabStop", "VisibleColCount", "VisibleRowCount"})
    EXPECT_FALSE(text.contains(left)) << left << "\n" << text.constData();

  // The bound events are written back by their handlers' names.
  for (const char* handler : {"OnColumnMoved = Grid1ColumnMoved", "OnSelectCell = Grid1SelectCell"})
    EXPECT_EQ(text.count(handler), 1) << handler << "\n" << text.constData();
  TGridHostForm again(nullptr);
  ReadComponentText(text, QStringLiteral("written"), &again);
  check(again, "written and read again");
  checkEvents(again, "written and read again");
}

#include "GridStreamingTest.moc"
