// Hot tracking of the data grid: the hot cell of a row panel is the panel cell under the mouse,
// the rows that show the hot tint are repainted when the mouse moves to another row, and inside
// one cell the edit button and the leaf band of a multi-level title under the mouse are
// remembered and repainted; over the group panel the level button under the mouse and its filter
// button are. Repaints are read from the region the window still has to paint.
#include "VAZideRuTestSupport.h"

namespace {

/// A grid whose hot tracking the test drives and whose data-cell painting it records.
class THotGridEh : public TVAZideRu {
public:
  explicit THotGridEh(TComponent* aOwner) : TVAZideRu(aOwner) {}
  // Calls UpdateHotTackInfo directly with client coordinates, so a test can set the hot cell,
  // button or title band without sending a mouse message.
  void HotAt(int x, int y) { UpdateHotTackInfo(x, y); }
  using TCustomVAZideRu::TitleFilterButtonTransparency;
  // Records column, row and draw state of every data cell before painting it as usual; a test
  // clears DataCells, paints, then counts the calls whose state holds gdHotTrack.
  void DrawDataCell(int aCol, int aRow, int areaCol, int areaRow, TCellAreaTypeEh areaType, TRect aRect,
                    TGridDrawState aState) override {
    DataCells.push_back({aCol, aRow, aState});
    TVAZideRu::DrawDataCell(aCol, aRow, areaCol, areaRow, areaType, aRect, aState);
  }
  struct TCall {
    int Col, Row;
    TGridDrawState State;
  };
  // Grows with each painted data cell and is never cleared by the grid itself.
  std::vector<TCall> DataCells;
};

// SetUp only opens a 500 by 300 window; each test builds its own columns and data before hot
// tracking anything.
struct HotTrackFixture : TGridWindowFixture<THotGridEh> {
  void SetUp() override { OpenWindow(500, 300); }
  void BuildPlainGrid() {
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(8));
    Settle();
  }
  /// Two columns side by side on the panel's one line, over three records.
  void BuildPanelGrid() {
    // The table is built here and handed to Attach, so N1 and Z1 exist before the columns below
    // name them.
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->GetFieldDefs()->Add(QStringLiteral("N1"), ftString, 40);
    t->GetFieldDefs()->Add(QStringLiteral("Z1"), ftFloat);
    t->CreateDataSet();
    for (int i = 0; i < 3; i++) {
      t->Append();
      t->FieldByName(QStringLiteral("N1"))->SetAsString(QStringLiteral("name %1").arg(i));
      t->FieldByName(QStringLiteral("Z1"))->SetAsFloat(i + 0.5);
      t->Post();
    }
    t->First();
    Grid->GetColumns()->BeginUpdate();
    for (const char* name : {"N1", "Z1"}) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(name));
      c->SetWidth(120);
      c->SetInRowLinePos(0);
    }
    Grid->GetColumns()->EndUpdate();
    Grid->GetRowPanel()->SetActive(true);
    Attach(std::move(t));
    // Hot tracking is added to the default options only after the data is attached; the plain grid
    // leaves it to each test.
    Grid->SetOptionsEh(kDefaultVAZideRuOptions + TVAZideRuOptions{dghHotTrack});
    Settle();
  }
  // Two event passes let layout and paint requests run, and the BackingImage read takes the region
  // still to paint. The tests rely on that read leaving nothing pending, so a later Pending shows
  // only what the next HotAt invalidated.
  void Settle() {
    QApplication::processEvents();
    QApplication::processEvents();
    QRegion pending;
    Grid->BackingImage(pending);
  }
  QRegion Pending() {
    QRegion pending;
    Grid->BackingImage(pending);
    return pending;
  }
  /// A point of a grid cell, in the grid's client coordinates.
  TPoint CellPoint(int col, int row, int dx = -1, int dy = -1) {
    // With no offsets the point is the cell's centre; for Left 30, Right 130 and dx 5 the x is 35,
    // and with dx -1 it is 80.
    TRect r = Grid->CellRect(col, row);
    return TPoint(dx < 0 ? (r.Left + r.Right) / 2 : r.Left + dx, dy < 0 ? (r.Top + r.Bottom) / 2 : r.Top + dy);
  }
  // Cell rectangles are in client coordinates, while the pending region is matched after adding
  // the non-client left and top, so every check goes through here.
  QPoint InWindow(TPoint p) { return QPoint(p.X + Grid->NonClientLeft(), p.Y + Grid->NonClientTop()); }
  /// The centre of a column's data cell in the panel of grid row Row.
  TPoint PanelDataCentre(int columnIndex, int row) {
    // The whole panel is the cell in the indicator offset's column of that row; a panel cell's
    // DataLeft and CellTop are measured from its top-left corner.
    const TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), row);
    const TRowPanelCellEh& cell = Grid->GetColumns()->GetColumn(columnIndex)->GetRowPanelCell();
    return TPoint(panel.Left + cell.DataLeft + cell.DataWidth / 2, panel.Top + cell.CellTop + cell.CellHeight / 2);
  }
  void HotAt(TPoint p) { Grid->HotAt(p.X, p.Y); }
};

// ---- the row panel ----

TEST_F(HotTrackFixture, RowPanelHotCellIsThePanelCellUnderTheMouse) {
  BuildPanelGrid();
  const int offset = Grid->GetIndicatorOffset();
  const int row = Grid->GetTopDataOffset() + 1;
  HotAt(PanelDataCentre(1, row));
  // The hot cell is given as the column's own grid column, column index plus indicator offset,
  // although the panel occupies a single grid column.
  EXPECT_EQ(Grid->GetHotTrackCell(), GridCoord(1 + offset, row)) << "the second panel cell, not the panel's column";

  // Painted, the hot look lands on that cell alone.
  Grid->DataCells.clear();
  // Painting into a recording canvas drives the full paint path without a screen, so the DataCells
  // record is filled.
  TCanvasRecorder rec;
  TCanvas canvas;
  canvas.SetRecorder(&rec);
  Grid->PaintTo(&canvas);
  int hotCells = 0;
  for (const THotGridEh::TCall& call : Grid->DataCells) {
    if (!call.State.Contains(gdHotTrack)) continue;
    ++hotCells;
    EXPECT_EQ(call.Col, 1 + offset);
    EXPECT_EQ(call.Row, row);
  }
  EXPECT_EQ(hotCells, 1);

  // Moving to the first cell repaints the one left behind.
  Settle();
  HotAt(PanelDataCentre(0, row));
  EXPECT_EQ(Grid->GetHotTrackCell(), GridCoord(offset, row));
  const QRegion pending = Pending();
  EXPECT_TRUE(pending.contains(InWindow(PanelDataCentre(1, row)))) << "the old hot cell";
  EXPECT_TRUE(pending.contains(InWindow(PanelDataCentre(0, row)))) << "the new hot cell";
}

TEST_F(HotTrackFixture, RowPanelPointOutsideEveryPanelCellHasNoHotColumn) {
  BuildPanelGrid();
  // The second column alone on a second, shorter line: room is left right of it.
  TColumnEh* second = Grid->GetColumns()->GetColumn(1);
  second->SetInRowLinePos(1);
  second->SetWidth(50);
  Settle();
  const int row = Grid->GetTopDataOffset();
  const TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), row);
  const TRowPanelCellEh& last = second->GetRowPanelCell();
  // Five pixels right of the narrowed second cell is still on its line, yet on no cell; the assert
  // guards that the point lies inside the panel.
  const int pastCells = panel.Left + last.DataLeft + last.DataWidth + 5;
  ASSERT_LT(pastCells, panel.Right) << "the panel is wider than the second line";
  Grid->HotAt(pastCells, panel.Top + last.CellTop + last.CellHeight / 2);
  // An X of -1 is how the grid reports that no column is hot.
  EXPECT_EQ(Grid->GetHotTrackCell().X, -1);
}

// ---- the hot row ----

TEST_F(HotTrackFixture, HotRowTintIsRepaintedWhereTheRowTakesIt) {
  // WholeRows says whether the cells beside the hot one, in both the old and new row, must be
  // repainted for the option set.
  struct TCase {
    const char* Name;
    TVAZideRuOptions Eh;
    bool RowSelect;
    bool WholeRows;
  } const cases[] = {
      {"row highlight", TVAZideRuOptions{dghHotTrack, dghRowHighlight}, false, true},
      {"row select", TVAZideRuOptions{dghHotTrack}, true, true},
      {"cell only", TVAZideRuOptions{dghHotTrack}, false, false},
  };
  BuildPlainGrid();
  // The two rows are two apart, so a repaint of one row cannot be mistaken for the other.
  const int first = Grid->GetTopDataOffset() + 1, second = first + 2;
  const int offset = Grid->GetIndicatorOffset();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBGridOptions options = Grid->GetOptions();
    if (c.RowSelect)
      options.Include(dgRowSelect);
    else
      options.Exclude(dgRowSelect);
    Grid->SetOptions(options);
    Grid->SetOptionsEh(kDefaultVAZideRuOptions + c.Eh);
    HotAt(CellPoint(offset + 1, first));
    Settle();
    HotAt(CellPoint(offset + 1, second));
    const QRegion pending = Pending();
    EXPECT_TRUE(pending.contains(InWindow(CellPoint(offset + 1, first)))) << "the old hot cell";
    EXPECT_TRUE(pending.contains(InWindow(CellPoint(offset + 1, second)))) << "the new hot cell";
    // Columns offset and offset + 2 flank the hot column offset + 1; they change look only when
    // the whole row is tinted.
    for (int col : {offset, offset + 2}) {
      EXPECT_EQ(pending.contains(InWindow(CellPoint(col, first))), c.WholeRows) << "old row, column " << col;
      EXPECT_EQ(pending.contains(InWindow(CellPoint(col, second))), c.WholeRows) << "new row, column " << col;
    }
    // A point outside the grid clears the hot cell, and Settle drops its repaint, so the next case
    // starts with nothing hot and nothing pending.
    Grid->HotAt(-5, -5);
    Settle();
  }
}

TEST_F(HotTrackFixture, MovingAlongTheHotRowRepaintsOnlyTheCells) {
  BuildPlainGrid();
  Grid->SetOptionsEh(kDefaultVAZideRuOptions + TVAZideRuOptions{dghHotTrack, dghRowHighlight});
  const int row = Grid->GetTopDataOffset() + 1, offset = Grid->GetIndicatorOffset();
  HotAt(CellPoint(offset, row));
  Settle();
  HotAt(CellPoint(offset + 1, row));
  // With the row highlight, the tint stays on the same row, so only the old and new hot cells need
  // painting, not the third column.
  EXPECT_FALSE(Pending().contains(InWindow(CellPoint(offset + 2, row)))) << "the row's tint did not move";
}

// ---- edit buttons ----

TEST_F(HotTrackFixture, EditButtonIndexAtPointsOfTheCell) {
  BuildPlainGrid();
  TColumnEh* name = Grid->GetColumns()->GetColumn(1);
  name->SetWidth(150);
  name->SetButtonStyle(cbsEllipsis);
  name->SetAlwaysShowEditButton(true);
  TEditButtonEh* own = name->GetEditButtons()->Add();
  own->SetWidth(20);
  TEditButtonEh* hidden = name->GetEditButtons()->Add();
  hidden->SetVisible(false);
  TEditButtonEh* last = name->GetEditButtons()->Add();
  last->SetWidth(10);
  Settle();
  const int col = Grid->GetIndicatorOffset() + 1, row = Grid->GetTopDataOffset();
  const TRect cell = Grid->CellRect(col, row);
  // On a flat grid each button is followed by a one-pixel gap. For a main width of 16 and gap 1
  // the total is 17 + 20 + 1 + 10 + 1 = 49, with the hidden button adding nothing.
  const int gap = Grid->GetFlat() ? 1 : 0;
  const int mainWidth = Grid->GetEditButtonWidth() + gap;
  const int buttons = mainWidth + 20 + gap + 10 + gap;
  ASSERT_EQ(name->EditButtonsWidth(), buttons);
  // The buttons are right-aligned in the cell, so they start at the cell width less their total;
  // the cases use coordinates relative to the cell.
  const int start = cell.Width() - buttons;
  struct TCase {
    int X, Y, Expected;
  } const cases[] = {
      {2, 2, -1},                                    // the text
      {start - 1, 2, -1},                            // just left of the buttons
      {start, 2, 0},                                 // the main button
      {start + mainWidth - 1, 2, 0},                 //
      {start + mainWidth, 2, 1},                     // the column's button 0
      {start + mainWidth + 20 + gap, 2, 3},          // the hidden one takes no room: button 2 follows
      {start + mainWidth, Grid->GetEditButtonHeight(), -1},  // below the buttons
  };
  // Indexes follow the column's edit buttons offset by one for the main button, so the hidden
  // button keeps index 2 although it takes no room.
  for (const TCase& c : cases)
    EXPECT_EQ(Grid->GetEditButtonIndexAt(col, row, c.X, c.Y, name), c.Expected) << c.X << "," << c.Y;
}

TEST_F(HotTrackFixture, HotEditButtonIsRememberedAndItsCellRepainted) {
  BuildPlainGrid();
  Grid->SetOptionsEh(kDefaultVAZideRuOptions + TVAZideRuOptions{dghHotTrack});
  TColumnEh* name = Grid->GetColumns()->GetColumn(1);
  name->SetWidth(150);
  name->SetButtonStyle(cbsEllipsis);
  name->SetAlwaysShowEditButton(true);
  Settle();
  const int col = Grid->GetIndicatorOffset() + 1, row = Grid->GetTopDataOffset() + 1;
  const TRect cell = Grid->CellRect(col, row);
  // Two pixels in from the left is the cell's text, so the cell turns hot with no hot button.
  HotAt(TPoint(cell.Left + 2, cell.Top + 2));
  EXPECT_EQ(Grid->GetHotTrackEditButton(), -1);
  Settle();
  // Three pixels in from the right lies on the main ellipsis button, the only one this column has.
  HotAt(TPoint(cell.Right - 3, cell.Top + 2));
  EXPECT_EQ(Grid->GetHotTrackCell(), GridCoord(col, row)) << "the same cell";
  EXPECT_EQ(Grid->GetHotTrackEditButton(), 0);
  EXPECT_TRUE(Pending().contains(InWindow(CellPoint(col, row)))) << "the button turned hot";
  Settle();
  // A different point on the same button must not invalidate anything, as the remembered button
  // did not change.
  HotAt(TPoint(cell.Right - 4, cell.Top + 3));
  EXPECT_TRUE(Pending().isEmpty()) << "still on the same button";
}

// ---- multi-level titles ----

TEST_F(HotTrackFixture, LeafBandOfAMultiLevelTitleIsRemembered) {
  BuildPlainGrid();
  Grid->SetOptionsEh(kDefaultVAZideRuOptions + TVAZideRuOptions{dghHotTrack});
  // Both captions share the part before the bar, which becomes a parent band above the two leaf
  // bands.
  Grid->GetColumns()->GetColumn(1)->GetTitle()->SetCaption(QStringLiteral("Товар|Имя"));
  Grid->GetColumns()->GetColumn(2)->GetTitle()->SetCaption(QStringLiteral("Товар|Цена"));
  Grid->SetUseMultiTitle(true);
  Settle();
  const int col = Grid->GetIndicatorOffset() + 1;
  const TRect title = Grid->CellRect(col, 0);
  THeadTreeNode* leaf = Grid->GetColumnTitleNode(1);
  ASSERT_NE(leaf, nullptr);
  ASSERT_LT(leaf->Height, title.Height() - 2) << "the parent caption stands above the leaf";
  // Two pixels below the title's top lies in the parent band, so the title cell is hot but not its
  // leaf.
  HotAt(TPoint((title.Left + title.Right) / 2, title.Top + 2));
  ASSERT_EQ(Grid->GetHotTrackCell(), GridCoord(col, 0));
  EXPECT_FALSE(Grid->GetHotTrackInTitleLeaf());
  Settle();
  HotAt(TPoint((title.Left + title.Right) / 2, title.Bottom - 2));
  EXPECT_TRUE(Grid->GetHotTrackInTitleLeaf());
  // A point two pixels above the title's bottom, inside the leaf band, must be in the repainted
  // region.
  EXPECT_TRUE(Pending().contains(InWindow(CellPoint(col, 0, -1, title.Height() - 2)))) << "the title repainted";
}

}  // namespace

// ---- the group panel ----

TEST_F(HotTrackFixture, GroupPanelButtonUnderTheMouseAndItsFilterButtonAreHot) {
  BuildPlainGrid();
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  Grid->GetSTFilter()->SetVisible(true);
  TVAZideRuDataGroupsEh* groups = Grid->GetDataGrouping();
  groups->SetActive(true);
  groups->SetGroupPanelVisible(true);
  // Levels are added for columns 1 and 2, and GroupPanelVisibleChanged is called so the panel and
  // its level buttons get laid out before their rectangles are read.
  for (int i : {1, 2}) groups->AddLevel()->SetColumn(Grid->GetColumns()->GetColumn(i));
  Grid->GroupPanelVisibleChanged();
  Settle();
  ASSERT_EQ(groups->ActiveGroupLevelsCount(), 2);
  const TRect first = groups->ActiveGroupLevels(0)->GetGroupPanelRect();
  const TRect second = groups->ActiveGroupLevels(1)->GetGroupPanelRect();
  auto middle = [](const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); };
  // Six pixels from the left edge is the level button's text; five pixels from the right edge is
  // its filter button.
  const TPoint firstText(first.Left + 6, middle(first).Y), firstFilter(first.Right - 5, middle(first).Y);
  const TPoint dataCell = CellPoint(Grid->GetIndicatorOffset() + 1, Grid->GetTopDataOffset() + 1);

  HotAt(firstText);
  EXPECT_EQ(groups->GetHotTitleIndex(), 0);
  EXPECT_EQ(groups->GetHotButtonIndex(), -1);
  QRegion pending = Pending();
  EXPECT_TRUE(pending.contains(InWindow(middle(first)))) << "the new hot button";
  EXPECT_FALSE(pending.contains(InWindow(middle(second)))) << "another button";
  EXPECT_FALSE(pending.contains(InWindow(dataCell))) << "the data";

  Settle();
  HotAt(firstFilter);
  EXPECT_EQ(groups->GetHotTitleIndex(), 0);
  EXPECT_EQ(groups->GetHotButtonIndex(), 0) << "on the button's filter button";
  EXPECT_TRUE(Pending().contains(InWindow(middle(first))));

  Settle();
  // The same point again changes neither index, so no repaint is asked for.
  HotAt(firstFilter);
  EXPECT_TRUE(Pending().isEmpty()) << "nothing changed";

  HotAt(middle(second));
  EXPECT_EQ(groups->GetHotTitleIndex(), 1);
  EXPECT_EQ(groups->GetHotButtonIndex(), -1);
  pending = Pending();
  EXPECT_TRUE(pending.contains(InWindow(middle(first)))) << "the old hot button";
  EXPECT_TRUE(pending.contains(InWindow(middle(second)))) << "the new hot button";

  Settle();
  // Leaving the panel for a data cell resets the hot level to -1 and repaints the button that was
  // hot.
  HotAt(dataCell);
  EXPECT_EQ(groups->GetHotTitleIndex(), -1) << "the mouse left the panel";
  EXPECT_TRUE(Pending().contains(InWindow(middle(second))));
}

// ---- sizing ----

TEST_F(HotTrackFixture, SizingAColumnShowsNoHotFilterButton) {
  BuildPlainGrid();
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  Grid->GetSTFilter()->SetVisible(true);
  Settle();
  const TRect title = Grid->CellRect(Grid->GetIndicatorOffset(), 0);
  const int y = (title.Top + title.Bottom) / 2;
  // The title's filter button is taken as the last 17 pixels of the cell plus 2 past its right
  // edge, the rectangle given to the transparency query.
  const TRect button(title.Right - 17, title.Top, title.Right + 2, title.Bottom);
  // Eight pixels left of the edge is on the filter button but still makes the title cell hot, so
  // the button is shown fully opaque.
  Grid->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(title.Right - 8, y));
  ASSERT_EQ(Grid->GetHotTrackCell(), GridCoord(Grid->GetIndicatorOffset(), 0));
  EXPECT_TRUE(Grid->CanMouseTrackMode());
  EXPECT_EQ(Grid->TitleFilterButtonTransparency(button, false, TGridDrawState{gdHotTrack}), 0)
      << "the mouse is over the hot title's button";

  // Pressing on the column's right edge starts column sizing, and while it lasts mouse tracking is
  // off and the button is drawn at transparency 80.
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(title.Right, y));
  ASSERT_EQ(Grid->GetGridState(), gsColSizing);
  EXPECT_FALSE(Grid->CanMouseTrackMode());
  EXPECT_EQ(Grid->TitleFilterButtonTransparency(button, false, TGridDrawState{gdHotTrack}), 80)
      << "while sizing the button is not aimed at";
  // Releasing the button ends sizing and mouse tracking is possible again.
  Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(title.Right, y));
  EXPECT_TRUE(Grid->CanMouseTrackMode());
}
