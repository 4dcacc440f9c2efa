// Data-cell painting of the grid, its style and its tool tips: the highlight table, the order in
// which a data cell asks its events and paints, the edge cases of empty tables, hidden duplicates
// and narrow check boxes (drawing calls and a few pixels), the text writer's placement, the colour
// helpers, text over colours a palette screen would dither, the upward writer's font, the unit's
// start-up and the routing of data hints.
#include "VAZideRuTestSupport.h"
#include "ui/WinApi.h"

#include <QApplication>

namespace {

/// A grid whose focus the test decides (offscreen windows do not take the focus reliably).
class TCellsGridEh : public TVAZideRu {
public:
  explicit TCellsGridEh(TComponent* aOwner) : TVAZideRu(aOwner) {}
  // Returns FakeFocus instead of the window's focus, so each case picks focused or not.
  bool Focused() const override { return FakeFocus; }
  // Exposes UpdateHotTackInfo so a test can set the hot-tracked cell from a client point.
  void HotTrackAt(int x, int y) { UpdateHotTackInfo(x, y); }
  bool FakeFocus = false;
};

struct CellsFixture : TGridWindowFixture<TCellsGridEh> {
  void SetUp() override {
    // -1 is the screen colour count that the dithering cases below treat as true colour.
    TVAZideRuStyle::SetScreenColorCount(-1);
    OpenWindow(500, 300);
  }
  // The screen colour count and the default style's LuminateSelection are shared beyond this grid,
  // so both are put back after every test.
  void TearDown() override {
    TVAZideRuStyle::SetScreenColorCount(-1);
    VAZideRuDefaultStyle()->SetLuminateSelection(true);
    TGridWindowFixture::TearDown();
  }
  /// A table with one string column holding the given values.
  void AttachNames(const QStringList& names) {
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
    t->CreateDataSet();
    for (const QString& n : names) {
      t->Append();
      t->FieldByName(QStringLiteral("Name"))->SetAsString(n);
      t->Post();
    }
    // Goes back to the first record so painting and RowOf-style arithmetic start at record 1.
    t->First();
    Attach(std::move(t));
  }
  // Paints the whole grid onto a canvas with a recorder and returns the recorded drawing calls as
  // text.
  std::vector<String> Paint() {
    TCanvasRecorder rec;
    TCanvas canvas;
    canvas.SetRecorder(&rec);
    Grid->PaintTo(&canvas);
    return rec.Calls;
  }
  // Finds a column by field name and returns nullptr when no column has that field.
  TColumnEh* Column(const char* field) {
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++)
      if (Grid->GetColumns()->GetColumn(i)->GetFieldName() == QLatin1String(field)) return Grid->GetColumns()->GetColumn(i);
    return nullptr;
  }
};

int CountStartingWith(const std::vector<String>& calls, const String& prefix) {
  return int(std::count_if(calls.begin(), calls.end(), [&](const String& c) { return c.startsWith(prefix); }));
}

// ---- colour helpers ----

TEST(VAZideRuColors, LightenColorClampsEveryChannel) {
  InitializeForms();
  TVAZideRuStyle style;
  // White lightened darker on white: 255 -> 237 -> 265.75 without the clamp, which would carry
  // into the next byte of the packed colour.
  EXPECT_EQ(style.LightenColor(clWhite, clWhite, true), RGB(255, 255, 255));
  // Black: 0 -> 135 -> 138.25.
  EXPECT_EQ(style.LightenColor(clBlack, clBlack, true), RGB(138, 138, 138));
  // Between the midpoint of the two colours and 225 when not darker.
  TColor c = style.LightenColor(clWhite, clHighlight, false);
  // Channels are compared byte by byte: shifts 0, 8 and 16 pick red, green and blue out of the
  // packed colour.
  TColorRef hl = ColorToRGB(clHighlight);
  for (int shift : {0, 8, 16}) {
    int channel = (c >> shift) & 0xFF;
    // The midpoint of white's channel (255) and the highlight's channel, in integer division.
    int mid = (255 + int((hl >> shift) & 0xFF)) / 2;
    // The check holds whichever of the midpoint and 225 is the smaller.
    EXPECT_GE(channel, std::min(mid, 225));
    EXPECT_LE(channel, std::max(mid, 225));
  }
}

TEST(VAZideRuColors, ApproximateColorWeighsAndClamps) {
  struct TCase {
    TColor From, To;
    double Weight;
    TColor Expected;
  } cases[] = {
      {clBlack, clWhite, 255, clWhite},
      {clBlack, clWhite, 0, clBlack},
      {clBlack, clWhite, 127.5, RGB(128, 128, 128)},  // halves round to even
      {RGB(10, 200, 0), RGB(20, 100, 255), 510, RGB(30, 0, 255)},
      {clWhite, clBlack, -255, clWhite},
  };
  // The expected values follow From + (To - From) × Weight / 255 per channel, clamped. For
  // example, with weight 510: 10 + 10·2 = 30, 200 − 100·2 = 0, and 0 + 255·2 = 510 clamped to 255.
  // With -255 from white to black, 255 + 255 = 510 is clamped to 255.
  for (const TCase& c : cases)
    EXPECT_EQ(ApproximateColor(c.From, c.To, c.Weight), c.Expected) << c.Weight;
}

// ---- start-up ----

TEST(VAZideRuUnit, StartUpLoadsCursorsFontAndShortcuts) {
  InitializeForms();
  // Initialization of the grid unit, which the cursor, font, bitmap and shortcut checks below rely
  // on.
  InitVAZideRuUnit();
  EXPECT_NE(VAZideRuDownCursor(), crDefault);
  EXPECT_NE(VAZideRuRightCursor(), VAZideRuDownCursor());
  EXPECT_NE(VAZideRuLeftCursor(), VAZideRuRightCursor());
  TBitmap marker;
  marker.LoadFromResourceName(QStringLiteral("DBSMDOWNEH"));
  ASSERT_GT(marker.GetHeight(), 0) << "the sort marker is compiled in";
  // The sort-marker font height is derived from the marker bitmap: a bitmap 8 pixels high gives
  // -7.
  EXPECT_EQ(SortMarkerFont()->GetHeight(), 1 - marker.GetHeight());
  EXPECT_EQ(SortMarkerFont()->GetName(), QStringLiteral("Arial"));
  // Each listed resource must load as a bitmap with a width greater than zero.
  for (const char* name : {"DBGARROWEH", "DBEDITEH", "DBINSERTEH", "DBMULTIDOTEH", "DBMULTIARROWEH", "DBGARROWEHW",
                           "DBSMUPEH", "DROPDOWNEH", "DBSMDOWNEH_1", "DBSMUPEH_1"}) {
    TBitmap b;
    b.LoadFromResourceName(QString::fromLatin1(name));
    EXPECT_GT(b.GetWidth(), 0) << name;
  }
  EXPECT_EQ(VAZideRuInplaceSearchKey, ShortCut('F', TShiftState{ssCtrl}));
  EXPECT_EQ(VAZideRuInplaceSearchPriorKey, ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift}));
  EXPECT_EQ(VAZideRuSetValueFromPrevRecordKey, ShortCut(0xDE, TShiftState{ssCtrl}));
  EXPECT_EQ(VAZideRuShowInTitleFilterBox, ShortCut('T', TShiftState{ssCtrl}));
  EXPECT_EQ(VAZideRuInplaceSearchTimeOut, 1500);
  EXPECT_EQ(VAZideRuInplaceSearchColor, TColor(0x00FFFF));
}

TEST(VAZideRuUnit, GridsFollowTheDefaultStyleAndLoseAStyleThatGoesAway) {
  InitializeForms();
  TVAZideRu grid(nullptr);
  // A grid made without a style gets the default style and is registered for that style's change
  // notifications.
  EXPECT_EQ(grid.GetStyle(), VAZideRuDefaultStyle());
  EXPECT_TRUE(VAZideRuDefaultStyle()->GridInChangeNotification(&grid));
  EXPECT_EQ(grid.GetCenter(), VAZideRuCenter());
  {
    TVAZideRuStyle own;
    grid.SetStyle(&own);
    EXPECT_TRUE(own.GridInChangeNotification(&grid));
    EXPECT_FALSE(VAZideRuDefaultStyle()->GridInChangeNotification(&grid));
  }
  // Destroying the style left the grid with no style at all, until RegetDefaultStyle takes the
  // default style again.
  EXPECT_EQ(grid.GetStyle(), nullptr) << "a destroyed style detaches its grids";
  grid.RegetDefaultStyle();
  EXPECT_EQ(grid.GetStyle(), VAZideRuDefaultStyle());
}

// ---- the highlight table ----

enum TCellKind { ckCurrent, ckSameRow, ckOther };

TEST_F(CellsFixture, HighlightTable) {
  Attach(MakeGridTable(5));
  TVAZideRuStyle* style = VAZideRuDefaultStyle();
  // Expected colours are derived from the style itself, so the cases do not depend on the system
  // palette.
  const TColor lit = style->LightenColor(clWindow, clHighlight, true);
  const TColor shadowLit = style->LightenColor(clWindow, clBtnShadow, false);
  struct TCase {
    const char* Name;
    bool Focused;
    TDBGridOptions AddOptions;
    TVAZideRuOptions AddOptionsEh, RemoveOptionsEh;
    bool Luminate;
    int ColorCount;
    TCellKind Kind;
    bool StateSelected;
    bool Result;
    TColor Color;
    bool HighlightText;
  } cases[] = {
      {"unfocused current cell is plain", false, {}, {}, {}, true, -1, ckCurrent, true, false, clWindow, false},
      {"focused current cell", true, {}, {}, {}, true, -1, ckCurrent, true, true, clHighlight, true},
      {"focus without dghHighlightFocus", true, {}, {}, {dghHighlightFocus}, true, -1, ckCurrent, true, false,
       clWindow, false},
      {"row highlight lightens the row", true, {}, {dghRowHighlight}, {}, true, -1, ckSameRow, false, true, lit, false},
      {"row highlight without luminate", true, {}, {dghRowHighlight}, {}, false, -1, ckSameRow, false, true, clWindow,
       false},
      {"inactive selection, current cell", false, {dgAlwaysShowSelection}, {}, {}, true, -1, ckCurrent, true, true,
       clBtnShadow, true},
      {"inactive selection, other cell", false, {dgAlwaysShowSelection}, {}, {}, true, -1, ckOther, true, true,
       shadowLit, false},
      {"inactive selection on 256 colours", false, {dgAlwaysShowSelection}, {}, {}, true, 256, ckOther, true, true,
       clBtnFace, false},
      {"row select takes the whole row", true, {dgRowSelect}, {}, {}, true, -1, ckSameRow, false, true, clHighlight,
       true},
      {"unselected other cell", true, {}, {}, {}, true, -1, ckOther, false, false, clWindow, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetOptions(kDefaultDBGridOptions + c.AddOptions);
    Grid->SetOptionsEh((kDefaultVAZideRuOptions + c.AddOptionsEh) - c.RemoveOptionsEh);
    style->SetLuminateSelection(c.Luminate);
    TVAZideRuStyle::SetScreenColorCount(c.ColorCount);
    Grid->FakeFocus = c.Focused;
    // The current data column. The other two kinds use the next column, and ckOther also uses the
    // next data row.
    int curData = Grid->GetCol() - Grid->GetIndicatorOffset();
    int dataCol = c.Kind == ckCurrent ? curData : curData + 1;
    int dataRow = (Grid->GetRow() - Grid->GetTopDataOffset()) + (c.Kind == ckOther ? 1 : 0);
    TGridDrawState state;
    if (c.StateSelected) state.Include(gdSelected);
    TColor color = clWindow;
    TFont font;
    font.SetColor(clWindowText);
    // Returns whether the cell is highlighted, and may change the background colour and the font
    // colour passed in.
    bool result = Grid->HighlightDataCellColor(dataCol, dataRow, String(), state, color, &font);
    EXPECT_EQ(result, c.Result);
    // Both sides go through ColorToRGB, so a system colour constant and its RGB value compare
    // equal.
    EXPECT_EQ(ColorToRGB(color), ColorToRGB(c.Color));
    EXPECT_EQ(font.GetColor() == clHighlightText, c.HighlightText);
  }
}

TEST_F(CellsFixture, HotTrackLightensTheHotCellOnly) {
  Attach(MakeGridTable(5));
  Grid->SetOptionsEh(kDefaultVAZideRuOptions + TVAZideRuOptions{dghHotTrack});
  // Raw column 2, row 3 becomes the hot cell.
  TRect hot = Grid->CellRect(2, 3);
  Grid->HotTrackAt(hot.Left + 2, hot.Top + 2);
  ASSERT_EQ(Grid->GetHotTrackCell(), GridCoord(2, 3));
  TVAZideRuStyle* style = VAZideRuDefaultStyle();
  TColor color = clWindow;
  int dataRow = 3 - Grid->GetTopDataOffset();
  // Data column 1 is the hot raw column here. The result is false, but the colour still becomes
  // the lightened highlight.
  EXPECT_FALSE(Grid->HighlightDataCellColor(1, dataRow, String(), {}, color, nullptr));
  EXPECT_EQ(color, style->LightenColor(clWindow, clHighlight, true));
  color = clWindow;
  Grid->HighlightDataCellColor(2, dataRow, String(), {}, color, nullptr);
  EXPECT_EQ(color, clWindow) << "another cell of the hot row";
  // With row highlight the whole hot row gets a lighter tint, blended back towards the cell colour.
  Grid->SetOptionsEh(kDefaultVAZideRuOptions + TVAZideRuOptions{dghHotTrack, dghRowHighlight});
  color = clWindow;
  Grid->HighlightDataCellColor(2, dataRow, String(), {}, color, nullptr);
  // 170.67 is about two thirds of 255, so the row tint lies two thirds of the way from the lit
  // colour back to the window colour.
  EXPECT_EQ(color, ApproximateColor(style->LightenColor(clWindow, clHighlight, true), clWindow, 170.67));
}

TEST_F(CellsFixture, NoDataCellsHighlightOnlyInsideAMultiSelection) {
  Attach(MakeGridTable(3));
  TVAZideRuStyle* style = VAZideRuDefaultStyle();
  TColor color = clBtnFace;
  TCellAreaTypeEh title{hctDataEh, vctTitleEh};
  // The boolean before the colour decides this case: with false the title cell is not highlighted,
  // and with true it turns dark grey with white text.
  EXPECT_FALSE(style->HighlightNoDataCellColor(Grid, 1, 0, 0, 0, title, {}, false, color, nullptr));
  TFont font;
  EXPECT_TRUE(style->HighlightNoDataCellColor(Grid, 1, 0, 0, 0, title, {}, true, color, &font));
  EXPECT_EQ(color, RGB(64, 64, 64));
  EXPECT_EQ(font.GetColor(), clWhite);
  TCellAreaTypeEh footer{hctDataEh, vctFooterEh};
  Grid->SetFooterColor(clInfoBk);
  color = clInfoBk;
  Grid->FakeFocus = true;
  // With the focus on, the footer cell is lightened from the footer colour.
  EXPECT_TRUE(style->HighlightNoDataCellColor(Grid, 1, 9, 0, 0, footer, {}, true, color, &font));
  EXPECT_EQ(color, style->LightenColor(clInfoBk, clHighlight, true));
}

// ---- data cells ----

TEST_F(CellsFixture, DataCellAsksItsEventsInOrder) {
  Attach(MakeGridTable(1));
  std::vector<std::string> log;
  TColumnEh* name = Column("Name");
  ASSERT_NE(name, nullptr);
  // The grid handler runs first and sets yellow, which is how the column handler can see the
  // grid's background.
  Grid->OnGetCellParams = [&](TObject*, TColumnEh* c, TFont*, TColor& back, TGridDrawState) {
    if (c == name) {
      log.push_back("grid params");
      back = clYellow;
    }
  };
  name->OnGetCellParams = [&](TObject*, bool editMode, TColCellParamsEh* p) {
    if (editMode) return;  // the in-cell editor's question, not the painter's
    log.push_back("column params");
    EXPECT_EQ(p->Background, clYellow) << "the column sees the grid's background";
    p->Text = QStringLiteral("changed");
  };
  Grid->OnAdvDrawDataCell = [&](TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh* c, const TRect&,
                                TColCellParamsEh&, bool&) {
    if (c == name) log.push_back("grid adv draw");
  };
  name->OnAdvDrawDataCell = [&](TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                                TColCellParamsEh&, bool&) { log.push_back("column adv draw"); };
  Grid->OnDrawDataCell = [&](TObject*, const TRect&, TField* f, TGridDrawState) {
    if (f == name->GetField()) log.push_back("old draw");
  };
  Grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumnEh* c, TGridDrawState) {
    if (c == name) log.push_back("column cell");
  };
  // The log must show the grid's and the column's parameter events, then both advanced draws, then
  // the old per-field event, then OnDrawColumnCell.
  std::vector<String> calls = Paint();
  std::vector<std::string> expected{"grid params", "column params", "grid adv draw", "column adv draw",
                                    "old draw",    "column cell"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(CountStartingWith(calls, QStringLiteral("Text ")) > 0, true);
  // The recorder quotes the drawn text, so the changed value appears as "changed" in a Text call.
  bool changed = std::any_of(calls.begin(), calls.end(),
                             [](const String& c) { return c.contains(QStringLiteral("\"changed\"")); });
  EXPECT_TRUE(changed) << "the text the column event set is painted";
}

TEST_F(CellsFixture, AProcessedAdvancedDrawReplacesTheDefaultPainter) {
  Attach(MakeGridTable(1));
  TColumnEh* name = Column("Name");
  bool columnAsked = false;
  Grid->OnAdvDrawDataCell = [&](TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh* c, const TRect&,
                                TColCellParamsEh&, bool& processed) { processed = c == name; };
  name->OnAdvDrawDataCell = [&](TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                                TColCellParamsEh&, bool&) { columnAsked = true; };
  std::vector<String> calls = Paint();
  EXPECT_FALSE(columnAsked);
  // "r1" would be the first record's Name; no call contains it. The Id value "1" still appears.
  EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const String& c) { return c.contains("\"r1\""); }));
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const String& c) { return c.contains("\"1\""); }))
      << "other columns paint as usual";
}

TEST_F(CellsFixture, RowsPastTheRecordsPaintOnlyTheColumnColour) {
  Attach(MakeGridTable(2));
  TColumnEh* name = Column("Name");
  name->SetColor(clAqua);
  int asked = 0;
  name->OnGetCellParams = [&](TObject*, bool editMode, TColCellParamsEh*) { asked += editMode ? 0 : 1; };
  TCanvasRecorder rec;
  Grid->GetCanvas()->SetRecorder(&rec);
  TRect r(10, 40, 70, 57);
  // DrawDataCell takes both the raw column and the column index.
  int aCol = Grid->GetIndicatorOffset() + name->GetIndex();
  // The table has 2 records, at rows 0 and 1, so area rows 2, 5 and -1 all lie outside the
  // records.
  for (int areaRow : {2, 5, -1})
    Grid->DrawDataCell(aCol, Grid->GetTopDataOffset() + areaRow, name->GetIndex(), areaRow,
                       TCellAreaTypeEh{hctDataEh, vctDataEh}, r, {});
  Grid->GetCanvas()->SetRecorder(nullptr);
  // Each out-of-range row yields exactly one fill of the given rectangle in the column colour, and
  // no other call.
  std::vector<String> expected(3, QStringLiteral("FillRect 10,40,70,57 color=%1").arg(ColorHexText(clAqua)));
  EXPECT_EQ(rec.Calls, expected);
  EXPECT_EQ(asked, 0);
}

TEST_F(CellsFixture, AnEmptyTableReadsNoRecordUnlessAnInsertIsPending) {
  Attach(MakeGridTable(0));
  TColumnEh* name = Column("Name");
  int asked = 0;
  name->OnGetCellParams = [&](TObject*, bool editMode, TColCellParamsEh*) { asked += editMode ? 0 : 1; };
  Paint();
  EXPECT_EQ(asked, 0) << "no record to read";
  // An insert makes a row to paint in the empty table; Cancel removes it again at the end.
  Table->Insert();
  Paint();
  EXPECT_GT(asked, 0) << "the row being inserted is painted";
  Table->Cancel();
}

TEST_F(CellsFixture, HideDuplicatesShowsARunOnceAndJoinsItsLines) {
  AttachNames({"a", "a", "a", "b"});
  TColumnEh* name = Column("Name");
  name->SetHideDuplicates(true);
  name->SetColor(clAqua);
  std::vector<String> calls = Paint();
  // Of three equal "a" values only one is drawn, and "b" is drawn once.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const String& c) { return c.contains("\"a\""); }), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const String& c) { return c.contains("\"b\""); }), 1);
  // The lines between the three equal cells take the column's colour.
  int col = Grid->GetIndicatorOffset() + name->GetIndex();
  // Under rows 0 and 1 the 1-pixel line from Bottom to Bottom + 1 is filled in the column colour,
  // joining each "a" to the next "a".
  for (int r = 0; r < 2; r++) {
    TRect cell = Grid->CellRect(col, Grid->GetTopDataOffset() + r);
    String join = QStringLiteral("FillRect %1,%2,%3,%4 color=%5")
                      .arg(cell.Left)
                      .arg(cell.Bottom)
                      .arg(cell.Right)
                      .arg(cell.Bottom + 1)
                      .arg(ColorHexText(clAqua));
    EXPECT_NE(std::find(calls.begin(), calls.end(), join), calls.end()) << "below row " << r;
  }
  // Row 2, the last "a", is followed by "b", so the line under it is not filled in the column
  // colour.
  TRect last = Grid->CellRect(col, Grid->GetTopDataOffset() + 2);
  String notJoined = QStringLiteral("FillRect %1,%2,%3,%4 color=%5")
                         .arg(last.Left)
                         .arg(last.Bottom)
                         .arg(last.Right)
                         .arg(last.Bottom + 1)
                         .arg(ColorHexText(clAqua));
  EXPECT_EQ(std::find(calls.begin(), calls.end(), notJoined), calls.end()) << "\"a\" and \"b\" stay apart";
}

TEST_F(CellsFixture, HideDuplicatesHasNoNeighbourOutsideTheRows) {
  AttachNames({"x"});
  TColumnEh* name = Column("Name");
  name->SetHideDuplicates(true);
  int asked = 0;
  name->OnGetCellParams = [&](TObject*, bool editMode, TColCellParamsEh*) { asked += editMode ? 0 : 1; };
  std::vector<String> calls = Paint();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const String& c) { return c.contains("\"x\""); }), 1);
  // A single row has no neighbour above or below, so its parameters are asked only once.
  EXPECT_EQ(asked, 1) << "a single row reads no neighbour";
}

// Counts the pixels darker than grey 64 inside r, with Right and Bottom excluded.
int DarkPixels(const QImage& img, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; y++)
    for (int x = r.Left; x < r.Right; x++)
      if (qGray(img.pixel(x, y)) < 64) ++n;
  return n;
}

TEST_F(CellsFixture, CheckBoxesArePaintedCentredAndClippedToNarrowCells) {
  // Record 1 is checked and record 2 unchecked.
  auto t = MakeGridTable(2);
  t->First();
  t->Edit();
  t->FieldByName(QStringLiteral("Flag"))->SetAsBoolean(true);
  t->Post();
  t->Next();
  t->Edit();
  t->FieldByName(QStringLiteral("Flag"))->SetAsBoolean(false);
  t->Post();
  t->First();
  Attach(std::move(t));
  TColumnEh* flag = Column("Flag");
  ASSERT_EQ(flag->GetColumnType(), ctCheckboxes);
  flag->SetWidth(40);
  QApplication::processEvents();
  TBitmap bmp;
  bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
  Grid->PaintTo(bmp.GetCanvas());
  const QImage& img = bmp.Image();
  int col = Grid->GetIndicatorOffset() + flag->GetIndex();
  // The box is centred in the cell and shrunk by 2 pixels on each side, so only its inside is
  // sampled and not its frame. For example, a 40-pixel cell with a 13-pixel box starts the box at
  // Left + 13.
  auto box = [&](int dataRow) {
    TRect cell = Grid->CellRect(col, Grid->GetTopDataOffset() + dataRow);
    int x = cell.Left + (cell.Right - cell.Left - DefaultCheckBoxWidth) / 2;
    int y = cell.Top + (cell.Bottom - cell.Top - DefaultCheckBoxHeight) / 2;
    return TRect(x + 2, y + 2, x + DefaultCheckBoxWidth - 2, y + DefaultCheckBoxHeight - 2);
  };
  EXPECT_GT(DarkPixels(img, box(0)), 4) << "the checked box shows its mark";
  EXPECT_EQ(DarkPixels(img, box(1)), 0) << "the unchecked box is empty inside";

  // A cell narrower than the box: the box is cut to the cell.
  flag->SetWidth(8);
  QApplication::processEvents();
  std::vector<String> calls = Paint();
  TRect narrow = Grid->CellRect(col, Grid->GetTopDataOffset());
  // The box (a cached face, stretched, or a frame control) is exactly as wide as the cell.
  String expected = QStringLiteral("%1,%2,%3,%4")
                        .arg(narrow.Left)
                        .arg(narrow.Top + (narrow.Bottom - narrow.Top - DefaultCheckBoxHeight) / 2)
                        .arg(narrow.Right)
                        .arg(narrow.Top + (narrow.Bottom - narrow.Top - DefaultCheckBoxHeight) / 2 +
                             DefaultCheckBoxHeight);
  // The rectangle is the second space-separated field of a StretchDraw or DrawFrameControl call.
  bool clipped = std::any_of(calls.begin(), calls.end(), [&](const String& c) {
    return (c.startsWith("StretchDraw ") || c.startsWith("DrawFrameControl ")) && c.section(' ', 1, 1) == expected;
  });
  EXPECT_TRUE(clipped) << expected.toStdString();
}

// ---- the text writer ----

// Right to left the text of a column is mirrored to the cell's far side, but a field that keeps
// its alignment (a number) is not: its digits stay right-aligned on the screen.
TEST_F(CellsFixture, RightToLeftMirrorsTextButNotTheAlignmentOfNumbers) {
  Attach(MakeGridTable(2));
  TColumnEh* name = Column("Name");
  TColumnEh* id = Column("Id");
  ASSERT_TRUE(name && id);
  name->SetWidth(120);
  id->SetWidth(120);
  Grid->SetBiDiMode(bdRightToLeft);
  QApplication::processEvents();
  // The premise: the Id column runs right to left but does not use right-to-left alignment.
  ASSERT_TRUE(id->GetBiDiMode() == bdRightToLeft && !id->UseRightToLeftAlignment());
  TBitmap bmp;
  bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
  Grid->PaintTo(bmp.GetCanvas());
  const QImage& img = bmp.Image();
  // Text pixels (darker than the grid's lines) in the left and the right half of a column's first
  // data cell (the cell's rectangle is where the screen shows it).
  auto inked = [&](const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; y++)
      for (int x = r.Left; x < r.Right; x++)
        if (qGray(img.pixel(x, y)) < 160) ++n;
    return n;
  };
  auto halves = [&](TColumnEh* c) {
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset() + c->GetIndex(), Grid->GetTopDataOffset());
    const int mid = (cell.Left + cell.Right) / 2;
    // Splits the cell at its midpoint and leaves out a 1-pixel border all round.
    return std::pair(inked(TRect(cell.Left + 1, cell.Top + 1, mid, cell.Bottom - 1)),
                     inked(TRect(mid, cell.Top + 1, cell.Right - 1, cell.Bottom - 1)));
  };
  const auto [nameLeft, nameRight] = halves(name);
  EXPECT_EQ(nameLeft, 0) << "a left-aligned text starts at the cell's right edge";
  EXPECT_GT(nameRight, 0);
  const auto [idLeft, idRight] = halves(id);
  EXPECT_EQ(idLeft, 0) << "a right-aligned number stays at the cell's right edge";
  EXPECT_GT(idRight, 0);
}

// A changed value repaints one cell of a row panel: that cell's text and lines are drawn, no
// other cell's, and the pixels are those of a whole repaint, on the current row and another.
TEST_F(CellsFixture, ARowPanelCellRepaintedAloneDrawsItselfOnlyAndLooksAsAWholeRepaint) {
  for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
  Attach(MakeGridTable(6));
  // The row panel lays the columns out inside a single row cell.
  Grid->GetRowPanel()->SetActive(true);
  Table->SetRecNo(2);
  QApplication::processEvents();
  const int width = Grid->GetClientWidth(), height = Grid->GetClientHeight();
  // Fuchsia is filled first, so any pixel the grid leaves unpainted would show in the comparison.
  auto paintWhole = [&](TBitmap& bmp) {
    bmp.GetCanvas()->FillRectColor(Rect(0, 0, width, height), clFuchsia);
    Grid->PaintTo(bmp.GetCanvas());
  };
  // Record 2 is the current record and record 4 is another one.
  for (int recNo : {2, 4}) {
    SCOPED_TRACE(recNo);
    TBitmap before(width, height);
    paintWhole(before);
    // The record's Name cell gets a new value; its cell (with its lines, a pixel past it) is painted.
    Table->SetRecNo(recNo);
    // Reads the row while the edited record is current; the current record then goes back to 2.
    const int row = Grid->CurrentRecordRow();
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Новое имя %1").arg(recNo));
    Table->Post();
    Table->SetRecNo(2);
    QApplication::processEvents();
    const TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), row);
    const TRowPanelCellEh& cell = Grid->GetColumns()->GetColumn(1)->GetRowPanelCell();
    // The clip is the Name cell's data area inside the panel, plus 1 pixel to the right and below
    // for its lines.
    const TRect clip(panel.Left + cell.DataLeft, panel.Top + cell.CellTop, panel.Left + cell.DataLeft + cell.DataWidth + 1,
                     panel.Top + cell.CellTop + cell.CellHeight + 1);
    TBitmap partly(width, height);
    // The partial repaint starts from the old picture, so only the clipped pixels can change.
    partly.Assign(&before);
    TCanvasRecorder rec;
    TCanvas* c = partly.GetCanvas();
    c->SetRecorder(&rec);
    const int saved = c->SaveDC();
    c->IntersectClipRect(clip);
    Grid->PaintTo(c);
    c->RestoreDC(saved);
    c->SetRecorder(nullptr);
    const std::vector<String> texts = rec.Filter("Text");
    // Exactly one Text call inside the clip shows that no other cell's text was drawn.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Новое имя"))) << texts[0].toStdString();

    TBitmap whole(width, height);
    paintWhole(whole);
    // The old picture with the clipped part repainted must equal a fresh whole repaint.
    EXPECT_EQ(partly.Image(), whole.Image());
    EXPECT_NE(before.Image(), whole.Image());
  }
}

TEST(VAZideRuWriteText, PlacesSingleLineTextByAlignment) {
  InitializeForms();
  TCanvasRecorder rec;
  TCanvas canvas;
  canvas.SetRecorder(&rec);
  const String text = QStringLiteral("Текст");
  int width = canvas.TextWidth(text);
  WriteTextEh(&canvas, TRect(10, 5, 110, 25), true, 2, 2, text, taRightJustify, tlTop, false, false, 0, 0, false);
  WriteTextEh(&canvas, TRect(10, 5, 110, 25), true, 2, 2, text, taLeftJustify, tlTop, false, false, 0, 0, false);
  WriteTextEh(&canvas, TRect(10, 5, 10, 25), true, 2, 2, text, taCenter, tlTop, false, false, 0, 0, false);
  std::vector<String> texts = rec.Filter(QStringLiteral("Text"));
  ASSERT_EQ(texts.size(), 3u);
  // Right-justified: the text starts at 110 − width − 3. Left-justified: 12 = 10 + 2. Both are
  // written at y 7 = 5 + 2.
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Text %1,7 ").arg(110 - width - 3))) << texts[0].toStdString();
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Text 12,7 "))) << texts[1].toStdString();
  EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Text 0,7 "))) << "centred in an empty rectangle: " << texts[2].toStdString();
}

TEST(VAZideRuWriteText, WrappedTextTallerThanTheCellIsClippedToIt) {
  InitializeForms();
  TCanvasRecorder rec;
  TCanvas canvas;
  canvas.SetRecorder(&rec);
  String text = QStringLiteral("один два три четыре пять шесть семь восемь");
  WriteTextEh(&canvas, TRect(0, 0, 40, 20), true, 2, 2, text, taLeftJustify, tlCenter, true, false, 0, 0, false);
  std::vector<String> clips = rec.Filter(QStringLiteral("IntersectClipRect"));
  ASSERT_EQ(clips.size(), 1u);
  // The clip is the rectangle shrunk by 2 on each side: 0,0,40,20 gives 2,2,38,18.
  EXPECT_EQ(clips[0], QStringLiteral("IntersectClipRect 2,2,38,18"));
}

TEST(VAZideRuWriteText, EllipsisShortensUntilItFits) {
  InitializeForms();
  TCanvas canvas;
  String fitted = FitTextWithEllipsis(QStringLiteral("Длинный текст ячейки"), &canvas, 60);
  EXPECT_TRUE(fitted.endsWith(QStringLiteral("..."))) << fitted.toStdString();
  EXPECT_LE(canvas.TextWidth(fitted), 60);
  // A text that fits comes back unchanged, with no ellipsis.
  EXPECT_EQ(FitTextWithEllipsis(QStringLiteral("ok"), &canvas, 60), QStringLiteral("ok"));
}

// ---- data hints ----

THintInfo HintAt(TCustomVAZideRu* grid, int col, int row) {
  TRect r = grid->CellRect(col, row);
  THintInfo info;
  info.HintControl = grid;
  // 3 pixels inside the cell's top-left corner. HintStr is preset, so it can be seen whether the
  // grid keeps, replaces or clears it.
  info.CursorPos = TPoint(r.Left + 3, r.Top + 3);
  info.HintStr = QStringLiteral("plain hint");
  grid->Perform(CM_HINTSHOW, 0, LPARAM(&info));
  return info;
}

// The pause before a hint over a data cell: the application's, none for a column with tool
// tips, or what the grid's handler (then the column's) decides.
TEST_F(CellsFixture, HintPauseOverADataCellIsNoneWithToolTipsOrTheHandlers) {
  AttachNames({QStringLiteral("короткий")});
  TColumnEh* name = Column("Name");
  QApplication::processEvents();
  const TRect r = Grid->CellRect(Grid->GetIndicatorOffset() + name->GetIndex(), Grid->GetTopDataOffset());
  const TPoint screen = Grid->ClientToScreen(TPoint(r.Left + 3, r.Top + 3));
  // CM_HINTSHOWPAUSE passes no point, so the real cursor is placed over the cell first.
  SetCursorPos(screen.X, screen.Y);
  auto pauseNow = [&] {
    int pause = -1;
    Grid->Perform(CM_HINTSHOWPAUSE, 0, LPARAM(&pause));
    return pause;
  };
  EXPECT_EQ(pauseNow(), Application->HintPause);
  name->SetToolTips(true);
  EXPECT_EQ(pauseNow(), 0);
  // The handler answers only for the Name column and sets the pause to 1234.
  Grid->OnHintShowPause = [&](TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column, int& hintPause,
                              bool& processed) {
    processed = column == name;
    hintPause = 1234;
  };
  EXPECT_EQ(pauseNow(), 1234);
}

TEST_F(CellsFixture, DataHintsAskTheGridThenTheColumnThenToolTips) {
  AttachNames({QStringLiteral("короткий"), QStringLiteral("очень длинный текст")});
  TColumnEh* name = Column("Name");
  name->SetWidth(60);
  QApplication::processEvents();
  int col = Grid->GetIndicatorOffset() + name->GetIndex();
  int row0 = Grid->GetTopDataOffset();
  std::vector<std::string> log;
  bool gridProcesses = true;
  Grid->OnDataHintShow = [&](TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, TVAZideRuDataHintParams& p,
                             bool& processed) {
    log.push_back("grid");
    processed = gridProcesses;
    if (processed) p.HintStr = QStringLiteral("from grid");
  };
  name->OnDataHintShow = [&](TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, TVAZideRuDataHintParams&,
                             bool&) { log.push_back("column"); };

  THintInfo info = HintAt(Grid, col, row0);
  EXPECT_EQ(info.HintStr, QStringLiteral("from grid"));
  EXPECT_EQ(log, (std::vector<std::string>{"grid"}));
  // A processed data hint still uses the grid's hint window class and passes its tool-tips font as
  // HintData.
  EXPECT_NE(info.HintWindowClass, nullptr) << "tool tips use the grid's hint window";
  EXPECT_EQ(info.HintData, static_cast<void*>(Grid->GetToolTipsFont()));

  gridProcesses = false;
  log.clear();
  info = HintAt(Grid, col, row0);
  // When the grid does not process the hint, the column's handler is asked next.
  EXPECT_EQ(log, (std::vector<std::string>{"grid", "column"}));
  EXPECT_TRUE(info.HintStr.isEmpty()) << "no ToolTips: no hint";

  name->SetToolTips(true);
  info = HintAt(Grid, col, row0);
  EXPECT_TRUE(info.HintStr.isEmpty()) << "a text that fits gets no tool tip";
  info = HintAt(Grid, col, row0 + 1);
  EXPECT_EQ(info.HintStr, QStringLiteral("очень длинный текст"));
  TRect cell = Grid->CellRect(col, row0 + 1);
  // The tool tip is placed 1 pixel up and left of the cell, in screen coordinates, and the cursor
  // rectangle is the whole cell.
  EXPECT_EQ(info.HintPos, Grid->ClientToScreen(TPoint(cell.Left - 1, cell.Top - 1)));
  EXPECT_EQ(info.CursorRect, cell);
}

TEST_F(CellsFixture, TitleHintWinsAndCtrlOrCaptureSuppressToolTips) {
  Attach(MakeGridTable(2));
  TColumnEh* name = Column("Name");
  name->GetTitle()->SetHint(QStringLiteral("Имя|Полное описание"));
  int col = Grid->GetIndicatorOffset() + name->GetIndex();
  THintInfo info = HintAt(Grid, col, 0);
  // Only the part of the title hint before "|" is shown.
  EXPECT_EQ(info.HintStr, QStringLiteral("Имя"));
  EXPECT_EQ(info.HintWindowClass, nullptr) << "a plain hint keeps the plain window";
  name->GetTitle()->SetHint(String());
  name->GetTitle()->SetToolTips(true);
  name->GetTitle()->SetCaption(QStringLiteral("Заголовок, который никак не поместится в столбец"));
  info = HintAt(Grid, col, 0);
  EXPECT_EQ(info.HintStr, name->GetTitle()->GetCaption());
}

// Under a multi-level title a column's tool tip is its leaf's text over the leaf's band; the
// mouse on the band above it (the parent's caption) gets no hint.
TEST_F(CellsFixture, MultiLevelTitleToolTipIsTheLeafsText) {
  Attach(MakeGridTable(2));
  TColumnEh* name = Column("Name");
  Grid->SetUseMultiTitle(true);
  name->GetTitle()->SetToolTips(true);
  name->GetTitle()->SetCaption(QStringLiteral("Группа|Наименование, которое не поместится"));
  name->SetWidth(50);
  QApplication::processEvents();
  const int col = Grid->GetIndicatorOffset() + name->GetIndex();
  const TRect cell = Grid->CellRect(col, 0);
  const THeadTreeNode* leaf = Grid->GetColumnTitleNode(name->GetIndex());
  ASSERT_NE(leaf, nullptr);
  // A leaf shorter than the title cell means the title has a parent band above it.
  ASSERT_LT(leaf->Height, cell.Bottom - cell.Top) << "two bands";
  auto hintAt = [&](int y) {
    THintInfo info;
    info.HintControl = Grid;
    info.CursorPos = TPoint(cell.Left + 3, y);
    Grid->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    return info;
  };
  // 3 pixels above the bottom of the title lies on the leaf's band.
  const THintInfo onLeaf = hintAt(cell.Bottom - 3);
  EXPECT_EQ(onLeaf.HintStr, QStringLiteral("Наименование, которое не поместится"));
  // The cursor rectangle covers only the leaf's band, at the bottom of the title.
  EXPECT_EQ(onLeaf.CursorRect, TRect(cell.Left, cell.Bottom - leaf->Height, cell.Right, cell.Bottom));
  EXPECT_TRUE(hintAt(cell.Top + 2).HintStr.isEmpty());
}

TEST_F(CellsFixture, ToolTipShowsInTheGridsHintWindow) {
  AttachNames({QStringLiteral("очень длинный текст")});
  TColumnEh* name = Column("Name");
  name->SetWidth(50);
  name->SetToolTips(true);
  Grid->SetShowHint(true);
  QApplication::processEvents();
  TRect cell = Grid->CellRect(Grid->GetIndicatorOffset() + name->GetIndex(), Grid->GetTopDataOffset());
  // ActivateHintFor goes through the application's real hint path rather than a single message.
  ASSERT_TRUE(Application->ActivateHintFor(Grid, TPoint(cell.Left + 3, cell.Top + 3)));
  EXPECT_NE(dynamic_cast<TToolTipsWindow*>(Application->GetHintWindow()), nullptr);
  Application->CancelHint();
  // The point (2,2) lies in the indicator column.
  ASSERT_FALSE(Application->ActivateHintFor(Grid, TPoint(2, 2))) << "the indicator has no tool tip";
}

}  // namespace

// ---- selected records ----

TEST_F(CellsFixture, SelectedRecordsArePaintedHighlightedWithAndWithoutFocus) {
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  AttachNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
  // Records b and c are marked; the current record goes back to a, which stays unmarked.
  for (int recNo : {2, 3}) {
    Table->SetRecNo(recNo);
    Grid->GetBookmarkList()->SetCurrentRowSelected(true);
  }
  Table->First();
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstRecordBookmarks);
  QApplication::processEvents();
  const int dataTop = Grid->GetTopDataOffset();
  // A point in the cell's blank right part, clear of the text, the lines and the focus frame.
  auto colourAt = [&](int dataRow) {
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), dataTop + dataRow);
    // Samples 4 pixels left of the right edge of the first data column, at mid height.
    return bmp.Image().pixel(cell.Right - 4, (cell.Top + cell.Bottom) / 2);
  };
  struct TCase {
    const char* Name;
    bool Focus;
  };
  const TCase cases[] = {{"focused", true}, {"not focused", false}};
  QRgb selectedColours[2] = {};
  int i = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->FakeFocus = c.Focus;
    // Data row 3 is record d.
    const QRgb plain = colourAt(3);  // record d: neither current nor marked
    EXPECT_EQ(plain, ColorToQColor(Grid->GetColumns()->GetColumn(0)->GetColor()).rgb());
    EXPECT_NE(colourAt(1), plain) << "a marked record is highlighted";
    EXPECT_EQ(colourAt(2), colourAt(1)) << "both marked records look alike";
    selectedColours[i++] = colourAt(1);
  }
  // The marked colour sampled with the focus and the one sampled without it must differ.
  EXPECT_NE(selectedColours[0], selectedColours[1]) << "the highlight shows whether the grid has the focus";
  // Unmarking a record takes its highlight away.
  Table->SetRecNo(2);
  // Unmarking record 2 must make it look like the plain record d.
  Grid->GetBookmarkList()->SetCurrentRowSelected(false);
  Table->First();
  QApplication::processEvents();
  EXPECT_EQ(colourAt(1), colourAt(3));
}

TEST_F(CellsFixture, TextOverAColourTheScreenWouldDitherIsWrittenOffScreen) {
  const struct {
    const char* Name;
    int ScreenColors;
    TColor Brush;
    bool OffScreen;
  } cases[] = {
      {"true colour writes straight", -1, TColor(0x123456), false},
      {"a basic colour on 16 colours writes straight", 16, TColor(0xC0C0C0), false},
      {"any other colour on 16 colours goes off-screen", 16, TColor(0x123456), true},
      {"a 256-colour static colour writes straight", 256, TColor(0xF0FBFF), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TVAZideRuStyle::SetScreenColorCount(c.ScreenColors);
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(vertical ? "upwards" : "across");
      TCanvasRecorder rec;
      TCanvas canvas;
      canvas.SetRecorder(&rec);
      canvas.GetBrush()->SetColor(c.Brush);
      const TRect cell(10, 10, 90, 70);
      if (vertical)
        WriteTextVerticalEh(&canvas, cell, true, 2, 2, QStringLiteral("Abc"), taCenter, tlBottom, false);
      else
        WriteTextEh(&canvas, cell, true, 2, 2, QStringLiteral("Abc"), taLeftJustify, tlTop, false, false, 0, 0, false);
      // A CopyRect call means the text went through an off-screen bitmap; a direct Text or
      // RotatedText call means it was written straight onto the canvas.
      const bool copied = !rec.Filter(QStringLiteral("CopyRect")).empty();
      const bool written = !rec.Filter(vertical ? QStringLiteral("RotatedText") : QStringLiteral("Text")).empty();
      EXPECT_EQ(copied, c.OffScreen);
      EXPECT_EQ(written, !c.OffScreen);
    }
  }
}

// An upward line of italic text reaches beyond its advance by the lean of its characters: the
// height above the baseline and below (less the internal leading) times the face's caret slope.
TEST_F(CellsFixture, UpwardItalicTextIsLongerByTheSlantOfItsFace) {
  TCanvas canvas;
  canvas.GetFont()->SetName(QStringLiteral("Arial"));
  canvas.GetFont()->SetHeight(-40);
  const String text = QStringLiteral("Напряжение U, В");
  const auto length = [&] {
    // With the last argument true the call returns the length the upward line needs.
    return WriteTextVerticalEh(&canvas, TRect(0, 0, 60, 400), false, 2, 2, text, taCenter, tlBottom, true);
  };
  const int upright = length();
  EXPECT_EQ(upright, canvas.TextWidth(text)) << "an upright font reaches no further than its advance";

  canvas.GetFont()->SetStyle(TFontStyles{fsItalic});
  const TTextMetric tm = canvas.GetTextMetrics();
  const TOutlineTextMetric outline = canvas.GetOutlineTextMetrics();
  ASSERT_EQ(outline.otmsCharSlopeRise, 100) << "Liberation Sans Italic leans 21 over 100";
  ASSERT_EQ(outline.otmsCharSlopeRun, 21);
  // Height -40 gives a character height of 40 (tmHeight − tmInternalLeading), so the slant is 40 ×
  // 21 / 100 = 8 in integer division.
  const int slant = (tm.tmHeight - tm.tmInternalLeading) * 21 / 100;
  EXPECT_GE(slant, 8) << "a 40-pixel font leans by some 8 pixels";
  EXPECT_EQ(length(), canvas.TextWidth(text) + slant);
}

TEST_F(CellsFixture, UpwardTextIsWrittenInTheRotatedFontAndTheCanvasFontComesBack) {
  TFont font;
  font.SetName(QStringLiteral("Default"));
  font.SetHeight(-15);
  font.SetStyle(TFontStyles{fsBold, fsItalic});
  font.SetPitch(fpFixed);
  font.SetColor(clRed);
  TRotatedFontEh rotated = CreateRotatedFont(&font);
  ASSERT_NE(rotated.Font, nullptr);
  // Escapement and orientation are in tenths of a degree, so 900 turns the text 90 degrees.
  EXPECT_EQ(rotated.Escapement, 900);
  EXPECT_EQ(rotated.Orientation, 900);
  // The face named "Default" becomes the face a new TFont has by default.
  EXPECT_EQ(rotated.Font->GetName(), TFont().GetName()) << "the default face by name";
  EXPECT_EQ(rotated.Font->GetHeight(), -15);
  EXPECT_EQ(rotated.Font->GetStyle(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(rotated.Font->GetPitch(), fpFixed);
  font.SetName(QStringLiteral("Arial"));
  EXPECT_EQ(CreateRotatedFont(&font).Font->GetName(), QStringLiteral("Arial"));

  TCanvas canvas;
  TCanvasRecorder rec;
  canvas.SetRecorder(&rec);
  canvas.GetFont()->SetName(QStringLiteral("Arial"));
  canvas.GetFont()->SetHeight(-13);
  const int length = WriteTextVerticalEh(&canvas, TRect(0, 0, 30, 80), false, 2, 2, QStringLiteral("Up"), taCenter,
                                         tlBottom, false);
  EXPECT_GT(length, 0);
  ASSERT_EQ(rec.Filter(QStringLiteral("RotatedText")).size(), 1u);
  EXPECT_TRUE(rec.Filter(QStringLiteral("RotatedText"))[0].contains(QStringLiteral("esc=900")));
  // After writing in the rotated font, the canvas is left with its own font name and height.
  EXPECT_EQ(canvas.GetFont()->GetHeight(), -13) << "the canvas font is given back";
  EXPECT_EQ(canvas.GetFont()->GetName(), QStringLiteral("Arial"));
}
