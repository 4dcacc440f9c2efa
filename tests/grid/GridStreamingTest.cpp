// Column widths and row heights of the base grid in a form stream: written only once set,
// one entry per regular column or row, and read back through the grid's setters.
#include <gtest/gtest.h>

#include "classes/Filer.h"
#include "classes/Streams.h"
#include "grid/GridsEh.h"

namespace {

QByteArray WriteGrid(TCustomGridEh& Grid) {
  TMemoryStream out;
  {
    TWriter w(&out);
    w.WriteProperties(&Grid);
    w.WriteListEnd();
  }
  return out.ToByteArray();
}

void ReadGrid(const QByteArray& Bytes, TCustomGridEh& Grid) {
  TMemoryStream in;
  in.Write(Bytes.constData(), Bytes.size());
  in.SetPosition(0);
  TReader r(&in);
  while (!r.EndOfList()) r.ReadProperty(&Grid);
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
