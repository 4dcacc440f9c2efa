// The data grid's fixed cells as painted: title captions with sort markers and sort index
// numbers (and what a narrow title gives up first), pressed titles, multi-level captions centred
// over their columns and written once a pass, upward titles (recorded and in pixels), indicator
// kinds and record numbers, footer texts and their hooks (also in the window's pixels, under a
// half-shown data row), and the canvas font left behind by a layout.
#include "VAZideRuTestSupport.h"
#include "ui/Graphics.h"

#include <QImage>
#include <QWidget>

#include <algorithm>

namespace {

/// Records the indicator kinds the grid asks for.
class TIndicatorGridEh : public TCountingGridEh {
public:
  using TCountingGridEh::TCountingGridEh;
  // Records the row and kind of each indicator request, then hands it to the base class so
  // painting still takes place. Kinds therefore lists every indicator drawn in a pass, in drawing
  // order.
  void DrawRowIndicator(int aCol, int aRow, const TRect& aRect, int dx, int dy,
                        TVAZideRuRowIndicatorTypeEh kind) override {
    Kinds.push_back({aRow, kind});
    TCountingGridEh::DrawRowIndicator(aCol, aRow, aRect, dx, dy, kind);
  }
  // Pairs of grid row and indicator kind. The fixture's Paint clears the list before each pass, so
  // it holds one pass at a time.
  std::vector<std::pair<int, TVAZideRuRowIndicatorTypeEh>> Kinds;
};

// Swaps the base fixture's grid for a TIndicatorGridEh so that indicator requests are recorded.
// Paint draws the grid onto a recording canvas, and the helpers pick recorded lines by their text
// and position.
struct TitlePaintFixture : GridFixture {
  TCanvasRecorder Rec;
  void SetUp() override {
    GridFixture::SetUp();
    // Detaches the data source before deleting the old grid. The replacement is parented to the
    // same form and gets the 500 by 300 area that the coordinate checks below rely on.
    Grid->SetDataSource(nullptr);
    delete Grid;
    Indicator = new TIndicatorGridEh(Form);
    Grid = Indicator;
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, 500, 300);
  }
  // Adds a column bound to `field`, 90 pixels wide unless another width is given.
  TColumnEh* Col(const char* field, int width = 90) {
    TColumnEh* c = Grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(field));
    c->SetWidth(width);
    return c;
  }
  // Runs pending events first so that layout changes reach the grid before recording starts. The
  // recorder and Kinds are then cleared, so each check sees this pass only.
  void Paint() {
    QApplication::processEvents();
    Rec.Clear();
    Indicator->Kinds.clear();
    TCanvas canvas;
    canvas.SetRecorder(&Rec);
    Grid->PaintTo(&canvas);
  }
  /// Recorded text runs whose text is exactly `text`.
  std::vector<String> Texts(const String& text) const {
    std::vector<String> out;
    for (const String& l : Rec.Filter(QStringLiteral("Text")))
      if (l.contains(QStringLiteral(" \"") + text + QStringLiteral("\""))) out.push_back(l);
    return out;
  }
  /// The same, inside the title row only.
  std::vector<String> TitleTexts(const String& text) const {
    std::vector<String> out;
    for (const String& l : Texts(text))
      if (YOf(l) < Grid->CellRect(1, 0).Bottom) out.push_back(l);
    return out;
  }
  /// Sort-marker images drawn in the title row: image draws of the marker list's size.
  std::vector<String> TitleMarkers() const {
    const TImageList* markers = VAZideRuSortMarkerImages();
    std::vector<String> out;
    for (const String& l : Rec.Filter(QStringLiteral("Draw"))) {
      // The second space-separated field of a Draw line is read as left,top,right,bottom. A draw
      // counts as a marker only when its width and height equal those of the marker list and it
      // lies in the title row.
      const QStringList r = l.section(' ', 1, 1).split(',');
      if (r.size() == 4 && r[2].toInt() - r[0].toInt() == markers->GetWidth() &&
          r[3].toInt() - r[1].toInt() == markers->GetHeight() && YOf(l) < Grid->CellRect(1, 0).Bottom)
        out.push_back(l);
    }
    return out;
  }
  // XOf and YOf read the first two comma fields of the second space-separated token, which are the
  // recorded left and top.
  static int XOf(const String& line) { return line.section(' ', 1, 1).section(',', 0, 0).toInt(); }
  static int YOf(const String& line) { return line.section(' ', 1, 1).section(',', 1, 1).toInt(); }
  TIndicatorGridEh* Indicator = nullptr;
};

// With dghMultiSortMarking on, a single sorted column gets a marker but no number. After a second
// column is sorted, Name shows "1" and Id shows "2". The "2" must start within the last 16 pixels
// of Id's title.
TEST_F(TitlePaintFixture, SortMarkersShowTheirIndexOnlyWhenSeveralColumnsAreSorted) {
  TColumnEh* id = Col("Id");
  TColumnEh* name = Col("Name");
  name->GetTitle()->SetCaption(QStringLiteral("Name"));
  Attach(MakeGridTable(3));
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  name->GetTitle()->SetSortMarker(smDownEh);
  Paint();
  EXPECT_EQ(TitleTexts(QStringLiteral("Name")).size(), 1u);
  EXPECT_EQ(TitleMarkers().size(), 1u) << Rec.Joined().toStdString();
  EXPECT_TRUE(TitleTexts(QStringLiteral("1")).empty()) << "one sorted column shows no number";

  id->GetTitle()->SetSortMarker(smUpEh);
  Paint();
  EXPECT_EQ(TitleMarkers().size(), 2u);
  ASSERT_EQ(TitleTexts(QStringLiteral("1")).size(), 1u);
  ASSERT_EQ(TitleTexts(QStringLiteral("2")).size(), 1u);
  // The number sits right of its marker, inside the title of its column.
  const TRect idRect = Grid->CellRect(1, 0);
  const int x = XOf(TitleTexts(QStringLiteral("2"))[0]);
  EXPECT_GT(x, idRect.Right - 16);
  EXPECT_LT(x, idRect.Right);
}

// Runs once with the down marker, expecting list image 0, and once with the up marker, expecting
// image 1. Each time the marker is compared with what the window itself shows.
TEST_F(TitlePaintFixture, SortMarkersAreTheMarkerListsImagesInTheWindowsPixels) {
  Col("Id");
  TColumnEh* name = Col("Name");
  Attach(MakeGridTable(3));
  const TImageList* markers = VAZideRuSortMarkerImages();
  for (const auto& [marker, index] : {std::pair{smDownEh, 0}, std::pair{smUpEh, 1}}) {
    SCOPED_TRACE(index);
    name->GetTitle()->SetSortMarker(marker);
    Paint();
    const std::vector<String> drawn = TitleMarkers();
    ASSERT_EQ(drawn.size(), 1u);
    Grid->Invalidate();
    QApplication::processEvents();
    QRegion none;
    const QImage window = Grid->BackingImage(none).copy();
    TBitmap image;
    markers->GetBitmap(index, &image);
    const QImage expected = image.Image().convertToFormat(QImage::Format_ARGB32);
    // Recorded positions are in client coordinates, but the backing image includes the frame, so
    // the non-client offsets are added.
    const int x0 = XOf(drawn[0]) + Grid->NonClientLeft(), y0 = YOf(drawn[0]) + Grid->NonClientTop();
    int opaque = 0;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) {
        const QRgb want = expected.pixel(x, y);
        if (qAlpha(want) != 255 || (want & 0xFFFFFF) == 0xFFFFFF) continue;  // the list's mask colour
        opaque++;
        EXPECT_EQ(window.pixel(x0 + x, y0 + y) & 0xFFFFFF, want & 0xFFFFFF) << "pixel " << x << "," << y;
      }
    // Requiring more than four compared pixels stops a blank image from passing with nothing
    // checked.
    EXPECT_GT(opaque, 4) << "the marker image has a shape";
  }
}

TEST_F(TitlePaintFixture, NarrowTitleLosesTheNumberFirstThenTheMarker) {
  TColumnEh* a = Col("Id");
  TColumnEh* b = Col("Name");
  Attach(MakeGridTable(3));
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  a->GetTitle()->SetSortMarker(smDownEh);
  b->GetTitle()->SetSortMarker(smDownEh);
  // Widths in the table are built from the width of "2" in the sort marker font, so the cases
  // follow that font's metrics.
  TFont* f = SortMarkerFont();
  TCanvas measure;
  measure.GetFont()->Assign(f);
  const int numberWidth = measure.TextWidth(QStringLiteral("2"));
  struct TCase {
    int Width;
    size_t Markers, Numbers;
  } cases[] = {
      {90, 2, 2},                    // room for all
      {18 + numberWidth + 4, 2, 2},  // text area still a few pixels wide
      {18 + numberWidth / 2, 2, 1},  // the number goes
      {10, 1, 1},                    // then the marker (the wide column keeps both)
  };
  // Only column b is narrowed, and a stays 90 wide. In the third case b loses its number while a
  // keeps both, giving 2 markers and 1 number. In the last case b also loses its marker, giving 1
  // and 1.
  for (const TCase& c : cases) {
    b->SetWidth(c.Width);
    Paint();
    EXPECT_EQ(TitleMarkers().size(), c.Markers) << "width " << c.Width;
    EXPECT_EQ(TitleTexts(QStringLiteral("1")).size() + TitleTexts(QStringLiteral("2")).size(), c.Numbers)
        << "width " << c.Width;
  }
}

// A pressed single-line title shifts its caption one pixel right and one down. The second half
// checks the multi-line layout.
TEST_F(TitlePaintFixture, PressedTitleMovesTheCaption) {
  TColumnEh* a = Col("Id");
  a->GetTitle()->SetCaption(QStringLiteral("Caption"));
  Attach(MakeGridTable(2));
  Paint();
  ASSERT_EQ(Texts(QStringLiteral("Caption")).size(), 1u);
  const String up = Texts(QStringLiteral("Caption"))[0];
  Grid->SetPressedTitleCol(1);
  Paint();
  const String down = Texts(QStringLiteral("Caption"))[0];
  EXPECT_EQ(XOf(down), XOf(up) + 1);
  EXPECT_EQ(YOf(down), YOf(up) + 1);

  Grid->SetTitleLines(2);  // multi-line titles move by two
  // Releases the pressed state so the reference position is taken unpressed.
  Grid->SetPressedTitleCol(-1);
  Paint();
  const String upMulti = Texts(QStringLiteral("Caption"))[0];
  Grid->SetPressedTitleCol(1);
  Paint();
  const String downMulti = Texts(QStringLiteral("Caption"))[0];
  EXPECT_EQ(XOf(downMulti), XOf(upMulti) + 2);
  // The text area's top moves by two; a caption centred in it moves by half of that.
  EXPECT_EQ(YOf(downMulti), YOf(upMulti) + 1);
}

// With multi-titles, the part before '|' becomes a band over all three columns (60 + 80 + 100
// pixels). Its text must be centred within 3 pixels of the midpoint between column 1's left edge
// and column 3's right edge.
TEST_F(TitlePaintFixture, ParentCaptionIsCentredOverAllItsColumns) {
  TColumnEh* a = Col("Id", 60);
  TColumnEh* b = Col("Name", 80);
  TColumnEh* c = Col("Price", 100);
  a->GetTitle()->SetCaption(QStringLiteral("Group|A"));
  b->GetTitle()->SetCaption(QStringLiteral("Group|B"));
  c->GetTitle()->SetCaption(QStringLiteral("Group|C"));
  Grid->SetUseMultiTitle(true);
  Attach(MakeGridTable(2));
  Paint();
  auto group = Texts(QStringLiteral("Group"));
  ASSERT_EQ(group.size(), 1u) << "the caption is written once for the whole band";
  TCanvas measure;
  measure.GetFont()->Assign(Grid->GetTitleFont());
  const int w = measure.TextWidth(QStringLiteral("Group"));
  const int left = Grid->CellRect(1, 0).Left, right = Grid->CellRect(3, 0).Right;
  EXPECT_NEAR(XOf(group[0]) + w / 2, (left + right) / 2, 3);
  EXPECT_EQ(Texts(QStringLiteral("A")).size(), 1u);
  EXPECT_EQ(Texts(QStringLiteral("C")).size(), 1u);

  // A pass that repaints one column shows the caption once more, cut to that column.
  Rec.Clear();
  TCanvas canvas;
  canvas.SetRecorder(&Rec);
  // The clip leaves only column 2's title. The band caption is still written once in this pass.
  canvas.IntersectClipRect(Grid->CellRect(2, 0));
  Grid->PaintTo(&canvas);
  EXPECT_EQ(Texts(QStringLiteral("Group")).size(), 1u);
}

// Paints into a bitmap and looks for dark pixels in the top 24 rows of the title, 11 columns on
// each side of the column boundary. Dark pixels on the second side show the second column's
// background did not cover the caption.
TEST_F(TitlePaintFixture, ParentCaptionIsNotCoveredByTheColumnsPaintedAfterIt) {
  TColumnEh* a = Col("Id", 60);
  TColumnEh* b = Col("Name", 60);
  a->GetTitle()->SetCaption(QStringLiteral("WWWWWWWW|A"));
  b->GetTitle()->SetCaption(QStringLiteral("WWWWWWWW|B"));
  a->GetTitle()->GetFont()->SetColor(clBlack);
  Grid->GetTitleFont()->SetColor(clBlack);
  Grid->SetUseMultiTitle(true);
  Attach(MakeGridTable(1));
  QApplication::processEvents();
  TBitmap bmp(500, 300);
  Grid->PaintTo(bmp.GetCanvas());
  // The wide caption crosses the line between the two columns: dark pixels on both sides.
  const TRect first = Grid->CellRect(1, 0), second = Grid->CellRect(2, 0);
  auto darkIn = [&](int fromX, int toX) {
    int n = 0;
    for (int y = first.Top; y < first.Top + 24; y++)
      for (int x = fromX; x < toX; x++) {
        const TColor c = TColor(ColorToRGB(bmp.GetCanvas()->GetPixel(x, y)));
        // A pixel is dark when all three bytes are below 0x60, so the byte order of TColor does
        // not affect the result.
        if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) n++;
      }
    return n;
  };
  EXPECT_GT(darkIn(first.Right - 12, first.Right - 1), 0) << "the caption at the end of the first column";
  EXPECT_GT(darkIn(second.Left + 1, second.Left + 12), 0) << "and on at the start of the second";
}

// A vertical title is recorded as a RotatedText run with escapement 900 and no plain Text run.
TEST_F(TitlePaintFixture, VerticalTitleIsWrittenUpwards) {
  TColumnEh* a = Col("Id", 40);
  a->GetTitle()->SetCaption(QStringLiteral("Upwards"));
  a->GetTitle()->SetOrientation(tohVertical);
  Grid->SetTitleHeight(70);
  Attach(MakeGridTable(2));
  Paint();
  auto rotated = Rec.Filter(QStringLiteral("RotatedText"));
  ASSERT_EQ(rotated.size(), 1u) << Rec.Joined().toStdString();
  EXPECT_TRUE(rotated[0].contains(QStringLiteral("esc=900 \"Upwards\"")));
  EXPECT_TRUE(Texts(QStringLiteral("Upwards")).empty());
}

TEST_F(TitlePaintFixture, VerticalTitlePixelsRunUpTheCell) {
  TColumnEh* a = Col("Id", 40);
  a->GetTitle()->SetCaption(QStringLiteral("WWWWWW"));
  a->GetTitle()->SetOrientation(tohVertical);
  a->GetTitle()->GetFont()->SetColor(clBlack);
  Grid->SetTitleHeight(90);
  Attach(MakeGridTable(1));
  QApplication::processEvents();
  TBitmap bmp(500, 300);
  Grid->PaintTo(bmp.GetCanvas());
  const TRect cell = Grid->CellRect(1, 0);
  // The 1 << 20 and -1 starting values mark the box as empty. maxX staying at -1 means no dark
  // pixel was found.
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
  for (int y = cell.Top; y < cell.Bottom; y++)
    for (int x = cell.Left + 2; x < cell.Right - 2; x++) {
      const TColor c = TColor(ColorToRGB(bmp.GetCanvas()->GetPixel(x, y)));
      if ((c & 0xFF) > 0x60 || ((c >> 8) & 0xFF) > 0x60 || ((c >> 16) & 0xFF) > 0x60) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  ASSERT_GE(maxX, 0) << "no dark text pixels in the title";
  TCanvas measure;
  measure.GetFont()->Assign(a->GetTitle()->GetFont());
  const int textWidth = measure.TextWidth(QStringLiteral("WWWWWW"));
  // The box of dark pixels must be more than twice as tall as it is wide, within 4 pixels as tall
  // as the measured text width, and reach within 8 pixels of the cell bottom.
  EXPECT_GT(maxY - minY, 2 * (maxX - minX)) << "the text runs up, not across";
  EXPECT_NEAR(maxY - minY, textWidth, 4);
  EXPECT_GT(maxY, cell.Bottom - 8) << "written from the bottom";
}

// Each pass draws exactly one indicator, at row Offset() plus the current record's position. The
// pass order is: normal arrow on the first record, edit arrow on the second, then insert, selected
// arrow (with every row selected under dgMultiSelect), and inplace search.
TEST_F(TitlePaintFixture, IndicatorKindFollowsTheDataSetState) {
  Col("Id");
  Col("Name");
  Attach(MakeGridTable(5));
  Paint();
  ASSERT_EQ(Indicator->Kinds.size(), 1u);
  EXPECT_EQ(Indicator->Kinds[0].first, Offset());
  EXPECT_EQ(Indicator->Kinds[0].second, giNormalArrowEh);

  Table->Next();
  Table->Edit();
  Paint();
  ASSERT_EQ(Indicator->Kinds.size(), 1u);
  EXPECT_EQ(Indicator->Kinds[0].first, Offset() + 1);
  EXPECT_EQ(Indicator->Kinds[0].second, giEditEh);
  // Cancel returns the table to browsing so that the next state starts from a plain record.
  Table->Cancel();

  Table->Insert();
  Paint();
  ASSERT_EQ(Indicator->Kinds.size(), 1u);
  EXPECT_EQ(Indicator->Kinds[0].second, giInsertEh);
  Table->Cancel();

  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  Grid->GetSelection()->SetSelectionType(gstAll);
  Paint();
  ASSERT_EQ(Indicator->Kinds.size(), 1u);
  EXPECT_EQ(Indicator->Kinds[0].second, giSelectedArrowEh);
  Grid->GetSelection()->Clear();

  Grid->SetInplaceSearching(true);
  Paint();
  ASSERT_EQ(Indicator->Kinds.size(), 1u);
  EXPECT_EQ(Indicator->Kinds[0].second, giInplaceSearch);
}

// Only the current row shows the arrow, whether the grid reads rows through the memory table's
// view or through the data link's buffer window (as over a database query).
TEST_F(TitlePaintFixture, OnlyTheCurrentRowShowsTheArrowInBothRowReadings) {
  Col("Id");
  Attach(MakeGridTable(5));
  // Both row readings run with the third record current (First, Next, Next), so the arrow is
  // expected at Offset() + 2.
  for (const bool memTableView : {true, false}) {
    SCOPED_TRACE(memTableView ? "memory-table view" : "data link");
    Grid->SetMemTableSwitch(memTableView);
    Table->First();
    Table->Next();
    Table->Next();
    Paint();
    ASSERT_EQ(Indicator->Kinds.size(), 1u);
    EXPECT_EQ(Indicator->Kinds[0].first, Offset() + 2);
    EXPECT_EQ(Indicator->Kinds[0].second, giNormalArrowEh);
  }
}

TEST_F(TitlePaintFixture, RecordNumbersAndTheRecordCount) {
  Col("Id");
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghShowRecNo});
  Grid->SetFooterRowCount(1);
  Attach(MakeGridTable(3));
  Paint();
  // Records 1..3 and the count 3 in the indicator footer; Id texts are 1..3 in the data area.
  const int indicatorRight = Grid->CellRect(0, Offset()).Right;
  // Counts the runs of `text` that start left of the indicator column's right edge, which takes in
  // the indicator cells and the indicator footer.
  auto inIndicator = [&](const String& text) {
    int n = 0;
    for (const String& l : Texts(text))
      if (XOf(l) < indicatorRight) n++;
    return n;
  };
  EXPECT_EQ(inIndicator(QStringLiteral("1")), 1);
  EXPECT_EQ(inIndicator(QStringLiteral("2")), 1);
  // Three records give "3" twice: once as record 3's number and once as the count in the indicator
  // footer.
  EXPECT_EQ(inIndicator(QStringLiteral("3")), 2) << "record 3 and the record count";

  // Inserting before the first record: the new row has no number, the others move down one.
  Table->Insert();
  Paint();
  EXPECT_EQ(inIndicator(QStringLiteral("1")), 0) << "no number on the inserted row";
  EXPECT_EQ(inIndicator(QStringLiteral("3")), 1) << "no count while inserting";
  EXPECT_EQ(inIndicator(QStringLiteral("4")), 1);
  Table->Cancel();
}

TEST_F(TitlePaintFixture, FootersPaintTheComputedValuesAndRaiseTheirHooks) {
  TColumnEh* price = Col("Price");
  TColumnEh* name = Col("Name");
  price->GetFooter()->SetValueType(fvtSum);
  name->GetFooter()->SetValueType(fvtStaticText);
  name->GetFooter()->SetValue(QString::fromUtf8("Итого"));
  Grid->SetFooterRowCount(1);
  Grid->GetSumList()->SetActive(true);
  Attach(MakeGridTable(4));
  QApplication::processEvents();  // the window's own paint would count too
  // `drawn` counts hook calls made during the recorded pass only. Both columns have footers, so
  // two calls are expected, each for footer row 0.
  int drawn = 0;
  Grid->OnDrawFooterCell = [&](TObject*, int, int row, TColumnEh*, const TRect&, TGridDrawState) {
    EXPECT_EQ(row, 0);
    drawn++;
  };
  Paint();
  EXPECT_EQ(Texts(QStringLiteral("15")).size(), 1u) << Rec.Joined().toStdString();
  ASSERT_EQ(Texts(QString::fromUtf8("Итого")).size(), 1u);
  // The footer row's index equals GetRowCount(), so the static text must start at or below that
  // row's top.
  EXPECT_GE(YOf(Texts(QString::fromUtf8("Итого"))[0]), Grid->CellRect(1, Grid->GetRowCount()).Top);
  EXPECT_EQ(drawn, 2);

  // The hook prefixes only the Price footer's text, but sets a yellow background for every footer
  // cell. The FillRect check below relies on that background being filled.
  Grid->OnGetFooterParams = [](TObject*, int, int, TColumnEh* column, TFont*, TColor& background, TAlignment&,
                               TGridDrawState, String& text) {
    if (column->GetFieldName() == QStringLiteral("Price")) text = QStringLiteral("sum=") + text;
    background = clYellow;
  };
  Table->Edit();
  Table->FieldByName(QStringLiteral("Price"))->SetAsVariant(Variant(10.0));
  Table->Post();
  Paint();
  EXPECT_EQ(Texts(QStringLiteral("sum=23,5")).size(), 1u) << Rec.Joined().toStdString();
  EXPECT_FALSE(Rec.Filter(QStringLiteral("FillRect")).empty());
}

/// Dark (text) pixels of a rendered window inside a client rectangle shrunk by 2 (no lines, no edges).
int DarkTextPixels(const QImage& img, TPoint origin, const TRect& r) {
  int n = 0;
  for (int y = r.Top + 2; y < r.Bottom - 2; y++)
    for (int x = r.Left + 2; x < r.Right - 2; x++)
      if (qGray(img.pixel(origin.X + x, origin.Y + y)) < 100) ++n;
  return n;
}

TEST_F(TitlePaintFixture, FooterTextsReachTheWindowAndDataRowsStopAboveThem) {
  Col("Id", 60);
  TColumnEh* name = Col("Name");
  TColumnEh* price = Col("Price");
  name->GetFooter()->SetValueType(fvtStaticText);
  name->GetFooter()->SetValue(QString::fromUtf8("Итого"));
  price->GetFooter()->SetValueType(fvtSum);
  Grid->SetFooterRowCount(1);
  Grid->GetSumList()->SetActive(true);
  Attach(MakeGridTable(40));
  QApplication::processEvents();
  const int footerRow = Grid->GetRowCount();
  const int col = Grid->GetIndicatorOffset();
  // The footer moves with the window's height, the rows stay: make it cut a row in half.
  const int lastRow = Grid->GetTopRow() + Grid->GetVisibleRowCount();
  const int rowTop = Grid->CellRect(col, lastRow - 1).Bottom + Grid->GetGridLineWidth();
  const int rowHeight = Grid->GetRowHeights(lastRow);
  // Moves the footer's top to the middle of lastRow. For example, with rowTop 200, rowHeight 18
  // and a footer at 205, the shift is 4 and the footer lands at 209. A negative shift is raised by
  // one row height plus one grid line.
  int shift = rowTop + rowHeight / 2 - Grid->CellRect(col, footerRow).Top;
  if (shift < 0) shift += rowHeight + Grid->GetGridLineWidth();
  Grid->SetHeight(Grid->GetHeight() + shift);
  QApplication::processEvents();
  ASSERT_EQ(Grid->GetTopRow() + Grid->GetVisibleRowCount(), lastRow);
  const int footerTop = Grid->CellRect(col, footerRow).Top;
  ASSERT_EQ(footerTop, rowTop + rowHeight / 2);

  // Both the window's own paint (render) and a paint onto an image of the client area.
  QWidget* w = Grid->Widget();
  // The image is filled with black before rendering, so any area the widget leaves unpainted reads
  // as dark and would fail the zero count for the Id footer cell.
  QImage shown(w->size(), QImage::Format_RGB32);
  shown.fill(Qt::black);
  w->render(&shown);
  // render covers the whole widget including its frame, so that shot is offset by the non-client
  // size. The client-sized bitmap uses origin 0,0.
  const TPoint nonClient(Grid->NonClientLeft(), Grid->NonClientTop());
  TBitmap bmp(Grid->GetClientWidth(), Grid->GetClientHeight());
  Grid->PaintTo(bmp.GetCanvas());
  const QImage painted = bmp.Image().convertToFormat(QImage::Format_RGB32);
  struct TShot {
    const char* Name;
    const QImage& Image;
    TPoint Origin;
  };
  // TShot holds each image by reference. Both images outlive the loop.
  for (const TShot& shot : {TShot{"window", shown, nonClient}, TShot{"image", painted, TPoint(0, 0)}}) {
    SCOPED_TRACE(shot.Name);
    EXPECT_GT(DarkTextPixels(shot.Image, shot.Origin, Grid->CellRect(col + 1, footerRow)), 10) << "Итого";
    EXPECT_GT(DarkTextPixels(shot.Image, shot.Origin, Grid->CellRect(col + 2, footerRow)), 10) << "the sum";
    // Id has no footer: the half row above must not show its number there.
    EXPECT_EQ(DarkTextPixels(shot.Image, shot.Origin, Grid->CellRect(col, footerRow)), 0);
    // Takes Id's horizontal span from row 1. The strip from rowTop to footerTop is the visible
    // upper half of the cut row, which must still show some of its number.
    const TRect idColumn = Grid->CellRect(col, 1);
    EXPECT_GT(DarkTextPixels(shot.Image, shot.Origin, TRect(idColumn.Left, rowTop, idColumn.Right, footerTop)), 0)
        << "the half row shows its upper part";
  }
}

// A bold 14-point title font together with two title lines and multi-titles sets up a layout that
// measures titles. After LayoutChanged, the grid's canvas must hold the grid's own font again.
TEST_F(TitlePaintFixture, TitleFontDoesNotStayOnTheCanvasAfterALayout) {
  TColumnEh* a = Col("Id");
  a->GetTitle()->GetFont()->SetStyle(TFontStyles{fsBold});
  a->GetTitle()->GetFont()->SetSize(14);
  Grid->SetTitleLines(2);
  Grid->SetUseMultiTitle(true);
  Attach(MakeGridTable(2));
  Grid->LayoutChanged();
  EXPECT_TRUE(Grid->GetCanvas()->GetFont()->Equals(*Grid->GetFont()));
}

}  // namespace
