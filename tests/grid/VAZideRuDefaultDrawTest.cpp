// A program that paints cells itself through the grid's drawing events gets the standard look
// of a cell from DefaultDrawColumnCell and DefaultDrawDataCell.
#include "VAZideRuTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Each test attaches a two-row table with default drawing off, then paints and reads back the
// recorded canvas calls. Open must run before Texts, Find or Cell.
struct DefaultDrawFixture : GridFixture {
  /// The table's fields as the grid's own columns, or as columns of the program's.
  void Open(bool customColumns) {
    // With customColumns, three columns are added before the table is attached and drawing goes
    // through OnDrawColumnCell. The second test opens without them and uses OnDrawDataCell
    // instead.
    if (customColumns)
      for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(2));
    // Default drawing goes off after attaching, so the grid writes no cell text until a handler
    // calls a default routine. The first test checks that "r1" is absent at that point.
    Grid->SetDefaultDrawing(false);
    // Lets queued layout and repaint events run, so CellRect and the paint see the attached table.
    QApplication::processEvents();
  }
  std::vector<String> Texts() {
    // The recorder logs each canvas call as a string. Only the Text entries are kept, each
    // starting "Text x,y " as the tests compare.
    TCanvasRecorder rec;
    TCanvas canvas;
    canvas.SetRecorder(&rec);
    Grid->PaintTo(&canvas);
    return rec.Filter(QStringLiteral("Text"));
  }
  static const String* Find(const std::vector<String>& calls, const char* text) {
    // The text is matched inside double quotes, so "3" matches only a call writing exactly 3 and
    // not one whose coordinates hold the digit. The first match wins, or null when none.
    const String quoted = QStringLiteral("\"%1\"").arg(QString::fromUtf8(text));
    for (const String& c : calls)
      if (c.contains(quoted)) return &c;
    return nullptr;
  }
  TRect Cell(int dataCol, int dataRow) {
    // Turns data coordinates into raw cell coordinates: the column through DataToRawColumn and the
    // row by adding the top data offset. With an offset of 1, data row 1 is raw row 2.
    return Grid->CellRect(Grid->DataToRawColumn(dataCol), Grid->GetTopDataOffset() + dataRow);
  }
};

}  // namespace

TEST_F(DefaultDrawFixture, ADrawColumnHandlerGetsTheGridsTextOfTheCell) {
  Open(true);
  EXPECT_EQ(Find(Texts(), "r1"), nullptr) << "the grid leaves the cells to the program";
  Grid->OnDrawColumnCell = [&](TObject*, const TRect& r, int dataCol, TColumnEh* c, TGridDrawState s) {
    Grid->DefaultDrawColumnCell(r, dataCol, c, s);
  };
  const std::vector<String> texts = Texts();
  const String* r1 = Find(texts, "r1");
  ASSERT_NE(r1, nullptr);
  const TRect cell = Cell(1, 0);
  // Data column 1, data row 0 holds "r1". The default text starts 2 pixels right of and 2 below
  // the cell's top left corner.
  EXPECT_TRUE(r1->startsWith(QStringLiteral("Text %1,%2 ").arg(cell.Left + 2).arg(cell.Top + 2))) << r1->toStdString();
  EXPECT_NE(Find(texts, "r2"), nullptr);
  // A flat grid writes one pixel higher.
  Grid->SetFlat(true);
  QApplication::processEvents();
  // The rectangle is taken again after the switch, so the one-pixel check is made against the flat
  // layout's own cell.
  const TRect flatCell = Cell(1, 0);
  r1 = Find(Texts(), "r1");
  ASSERT_NE(r1, nullptr);
  EXPECT_TRUE(r1->startsWith(QStringLiteral("Text %1,%2 ").arg(flatCell.Left + 2).arg(flatCell.Top + 1)))
      << r1->toStdString();
}

TEST_F(DefaultDrawFixture, ADrawDataHandlerGetsTheFieldsTextOpaqueInItsAlignment) {
  Open(false);
  Grid->OnDrawDataCell = [&](TObject*, const TRect& r, TField* f, TGridDrawState s) { Grid->DefaultDrawDataCell(r, f, s); };
  const std::vector<String> texts = Texts();
  const String* name = Find(texts, "r2");
  const String* price = Find(texts, "3");  // 2 x 1.5, right-aligned
  ASSERT_NE(name, nullptr);
  ASSERT_NE(price, nullptr);
  // Data row 1 is the second record: column 1 holds its "r2" and column 2 its price.
  const TRect nameCell = Cell(1, 1), priceCell = Cell(2, 1);
  EXPECT_TRUE(name->startsWith(QStringLiteral("Text %1,%2 ").arg(nameCell.Left + 2).arg(nameCell.Top + 2)))
      << name->toStdString();
  // The cell is filled with the brush before the text goes on it.
  TCanvasRecorder rec;
  TCanvas canvas;
  canvas.SetRecorder(&rec);
  // This paint is logged unfiltered, so the call just before the text can be inspected.
  Grid->PaintTo(&canvas);
  auto at = std::find(rec.Calls.begin(), rec.Calls.end(), *name);
  ASSERT_NE(at, rec.Calls.end());
  // The text entry is searched by value in the full log. Ruling out the first position keeps at -
  // 1 valid.
  ASSERT_NE(at, rec.Calls.begin());
  EXPECT_TRUE((at - 1)->startsWith(QStringLiteral("FillRect %1,%2,%3,%4")
                                       .arg(nameCell.Left).arg(nameCell.Top).arg(nameCell.Right).arg(nameCell.Bottom)))
      << (at - 1)->toStdString();
  const int width = Grid->GetCanvas()->TextWidth(QStringLiteral("3"));
  // Right-aligned text ends 3 pixels inside the cell's right edge. Its x is Right - width - 3,
  // with width measured by the grid's own canvas.
  EXPECT_TRUE(price->startsWith(QStringLiteral("Text %1,").arg(priceCell.Right - width - 3))) << price->toStdString();
}
