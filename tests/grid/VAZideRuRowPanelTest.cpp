// Row-panel grids as the program's windows declare them: the settings form's parameter grids
// (a caption column beside a value column, parameter k on line k-1), the temperature-sensor grid
// (a caption column and four value columns, headings on line 0 and sensors on lines 1 to 5),
// checked for cell rectangles, line and row heights, hit tests, Tab order, width scaling and
// the painting of title, data and footer panels through the call recorder, and the window's
// pixels after the panel.
#include "VAZideRuTestSupport.h"
#include "grid/base/ToolCtrlsEh.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace {

/// A grid that keeps the cells its painters were asked for.
class TPanelGridEh : public TVAZideRu {
public:
  explicit TPanelGridEh(TComponent* aOwner) : TVAZideRu(aOwner) {}
  struct TCall {
    char Kind;  // 'T' title, 'D' data, 'F' footer
    int Col, Row;
    TRect Rect;
    TGridDrawState State;
  };
  std::vector<TCall> Calls;
  void DrawDataCell(int aCol, int aRow, int areaCol, int areaRow, TCellAreaTypeEh areaType, TRect aRect,
                    TGridDrawState aState) override {
    Calls.push_back({'D', aCol, aRow, aRect, aState});
    TVAZideRu::DrawDataCell(aCol, aRow, areaCol, areaRow, areaType, aRect, aState);
  }
  void DrawTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override {
    Calls.push_back({'T', aCol, aRow, aRect, aState});
    TVAZideRu::DrawTitleCell(aCol, aRow, aRect, aState);
  }
  void DrawFooterCell(int dataCol, int row, const TRect& aRect, TGridDrawState aState) override {
    Calls.push_back({'F', dataCol, row, aRect, aState});
    TVAZideRu::DrawFooterCell(dataCol, row, aRect, aState);
  }
};

/// The options of the program's row-panel grids: no titles, no indicator.
const TDBGridOptions kProgramOptions{dgEditing, dgColumnResize, dgColLines, dgRowLines,
                                     dgTabs,    dgConfirmDelete, dgCancelOnExit};

struct TColumnSpec {
  const char* Field;
  int Line;
  int Width;
  int Lines = 1;
};

struct RowPanelFixture : TGridWindowFixture<TPanelGridEh> {
  void SetUp() override { OpenWindow(740, 400); }

  /// A table with the given fields (names N*, H* text; EnbD*/EnbZ* boolean; the rest float),
  /// `rows` records, the grid over it with the program's options and one column per entry of `columns`.
  void Build(const std::vector<TColumnSpec>& columns, const std::vector<const char*>& extraFields, int rows = 1) {
    Table = std::make_unique<TMemTableEh>(nullptr);
    auto add = [&](const char* name) {
      String n = QString::fromLatin1(name);
      if (n.startsWith('N') || n.startsWith('H'))
        Table->GetFieldDefs()->Add(n, ftString, 200);
      else if (n.startsWith(QStringLiteral("Enb")))
        Table->GetFieldDefs()->Add(n, ftBoolean);
      else
        Table->GetFieldDefs()->Add(n, ftFloat);
    };
    for (const TColumnSpec& c : columns) add(c.Field);
    for (const char* f : extraFields) add(f);
    Table->CreateDataSet();
    for (int r = 0; r < rows; r++) {
      Table->Append();
      for (const TColumnSpec& c : columns) {
        TField* f = Table->FieldByName(QString::fromLatin1(c.Field));
        if (f->GetDataType() == ftString)
          f->SetAsString(QStringLiteral("%1 %2").arg(c.Field).arg(r));
        else if (f->GetDataType() == ftFloat)
          f->SetAsFloat(r + 0.5);
      }
      Table->Post();
    }
    Table->First();
    Grid->SetOptions(kProgramOptions);
    Grid->GetVertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->GetRowDetailPanel()->SetHeight(40);
    Grid->GetRowDetailPanel()->SetColor(clBtnFace);
    Grid->GetColumns()->BeginUpdate();
    for (const TColumnSpec& c : columns) {
      TColumnEh* col = Grid->GetColumns()->Add();
      col->SetFieldName(QString::fromLatin1(c.Field));
      col->SetWidth(c.Width);
      col->SetInRowLinePos(c.Line);
      col->SetInRowLineHeight(c.Lines);
      if (c.Field[0] == 'N') {
        col->SetColor(cl3DLight);
        col->SetReadOnly(true);
      } else if (c.Field[0] == 'Z') {
        col->SetDisplayFormat(QStringLiteral("0.#####"));
      }
    }
    Grid->GetColumns()->EndUpdate();
    Grid->GetRowPanel()->SetActive(true);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source);
    QApplication::processEvents();
  }

  /// The settings form's parameter grid over `count` parameters: Nk beside Zk on line k-1,
  /// declared pair by pair as the form resource lists them.
  void BuildParameterGrid(int count, int nameWidth = 200, int valueWidth = 100) {
    Names.clear();
    for (int k = 1; k <= count; k++) {
      Names.push_back("N" + std::to_string(k));
      Names.push_back("Z" + std::to_string(k));
    }
    std::vector<TColumnSpec> cols;
    for (int k = 1; k <= count; k++) {
      cols.push_back({Names[2 * (k - 1)].c_str(), k - 1, nameWidth});
      cols.push_back({Names[2 * (k - 1) + 1].c_str(), k - 1, valueWidth});
    }
    Build(cols, {});
  }
  std::vector<std::string> Names;

  TColumnEh* Column(const char* field) const {
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++)
      if (Grid->GetColumns()->GetColumn(i)->GetFieldName() == QString::fromLatin1(field))
        return Grid->GetColumns()->GetColumn(i);
    return nullptr;
  }
  /// The height of one panel line measured apart from the grid: title font "Wg" + 4 + 1.
  int LineHeight() const {
    TCanvas c;
    c.GetFont()->Assign(Grid->GetTitleFont());
    return c.TextHeight(QStringLiteral("Wg")) + 4 + (Grid->GetFlat() ? 0 : 1);
  }
  int Step() const { return LineHeight() + Grid->GetGridLineWidth(); }
  String Hit(int x, int y, bool title = false) const {
    TColumnEh* c = Grid->GetColumnInRowPanelAtPos(TPoint(x, y), title);
    return c ? c->GetFieldName() : QStringLiteral("-");
  }
  void Paint(TCanvasRecorder& rec) {
    TCanvas canvas;
    canvas.SetRecorder(&rec);
    Grid->Calls.clear();
    Grid->PaintTo(&canvas);
  }
};

TEST_F(RowPanelFixture, ParameterGridPlacesCaptionBesideValueOnOneLinePerParameter) {
  BuildParameterGrid(7);
  const int step = Step();
  ASSERT_EQ(Grid->InRowPanelLineHeight(), LineHeight());
  for (int k = 1; k <= 7; k++) {
    const TRowPanelCellEh& n = Column(Names[2 * (k - 1)].c_str())->GetRowPanelCell();
    const TRowPanelCellEh& z = Column(Names[2 * (k - 1) + 1].c_str())->GetRowPanelCell();
    EXPECT_EQ(TRect(n.CellLeft, n.CellTop, n.CellWidth, n.CellHeight), TRect(0, (k - 1) * step, 200, step - 1)) << k;
    EXPECT_EQ(TRect(z.CellLeft, z.CellTop, z.CellWidth, z.CellHeight), TRect(201, (k - 1) * step, 100, step - 1))
        << k;
    EXPECT_EQ(z.DataLeft, z.CellLeft);
    EXPECT_EQ(z.DataWidth, z.CellWidth);
  }
  EXPECT_EQ(Grid->GetRowPanel()->GetGridWidth(), 301);
  EXPECT_EQ(Grid->GetRowPanel()->GetGridHeight(), 7 * step - 1);
  // One wide grid column holds the panel and the record's row is as high as the panel.
  EXPECT_EQ(Grid->GetIndicatorOffset(), 0);
  EXPECT_EQ(Grid->GetColWidths(0), 301);
  EXPECT_EQ(Grid->GetDefaultDataRowHeight(), 7 * step - 1);
  EXPECT_EQ(Grid->GetRowHeights(Grid->GetTopDataOffset()), 7 * step - 1);
  EXPECT_EQ(Grid->DataRowCount(), 1);
}

TEST_F(RowPanelFixture, TabOrderRunsDownEachPanelColumnThenToTheNext) {
  BuildParameterGrid(4);
  // Declared N1 Z1 N2 Z2 ...; the panel order is the caption column top to bottom, then the values.
  std::vector<String> order;
  for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) order.push_back(Grid->GetColumns()->GetColumn(i)->GetFieldName());
  EXPECT_EQ(order, (std::vector<String>{"N1", "N2", "N3", "N4", "Z1", "Z2", "Z3", "Z4"}));
  // The columns still show their own fields after the move.
  EXPECT_EQ(Column("Z2")->GetField()->GetFieldName(), QStringLiteral("Z2"));
  EXPECT_EQ(Column("Z2")->DisplayText(), QStringLiteral("0,5"));
  EXPECT_EQ(Column("N3")->DisplayText(), QStringLiteral("N3 0"));
}

TEST_F(RowPanelFixture, TemperatureGridPlacesFourValueColumnsOnFiveSensorLines) {
  // gParT: N1 and the headings on line 0, sensor s (0..4) on line s + 1.
  std::vector<TColumnSpec> cols{{"N1", 0, 170}, {"NOn", 0, 60}, {"NOff", 0, 60}, {"NEnb", 0, 60}, {"NEnbZ", 0, 60}};
  const char* names[] = {"N2", "N3", "N4", "N5", "N6"};
  const char* values[5][4] = {{"On", "Off", "EnbD", "EnbZ"},
                              {"On1", "Off1", "EnbD1", "EnbZ1"},
                              {"On2", "Off2", "EnbD2", "EnbZ2"},
                              {"On3", "Off3", "EnbD3", "EnbZ3"},
                              {"On4", "Off4", "EnbD4", "EnbZ4"}};
  for (int s = 0; s < 5; s++) {
    cols.push_back({names[s], s + 1, 170});
    for (int j = 0; j < 4; j++) cols.push_back({values[s][j], s + 1, 60});
  }
  Build(cols, {"H1", "H2", "H3", "H4", "H5", "H6"});
  const int step = Step();
  for (int s = 0; s < 5; s++)
    for (int j = 0; j < 4; j++) {
      const TRowPanelCellEh& c = Column(values[s][j])->GetRowPanelCell();
      EXPECT_EQ(TRect(c.CellLeft, c.CellTop, c.CellWidth, c.CellHeight),
                TRect(171 + j * 61, (s + 1) * step, 60, step - 1))
          << values[s][j];
    }
  EXPECT_EQ(Column("NEnbZ")->GetRowPanelCell().CellLeft, 171 + 3 * 61);
  EXPECT_EQ(Grid->GetRowPanel()->GetGridWidth(), 171 + 3 * 61 + 60);
  EXPECT_EQ(Grid->GetRowPanel()->GetGridHeight(), 6 * step - 1);
  // Tab order: the caption column, then each value column top to bottom.
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetFieldName(), QStringLiteral("N1"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(5)->GetFieldName(), QStringLiteral("N6"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(6)->GetFieldName(), QStringLiteral("NOn"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(7)->GetFieldName(), QStringLiteral("On"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(11)->GetFieldName(), QStringLiteral("On4"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(12)->GetFieldName(), QStringLiteral("NOff"));
  // Hit tests land on the sensor's cells.
  EXPECT_EQ(Hit(171 + 2 * 61 + 5, 3 * step + 2), QStringLiteral("EnbD2"));
  EXPECT_EQ(Hit(5, 5 * step + 2), QStringLiteral("N6"));
}

TEST_F(RowPanelFixture, LinesSpansAndOddPlacementsFollowTheEdgesOfTheLines) {
  struct TCase {
    const char* Name;
    std::vector<TColumnSpec> Columns;
    const char* Field;
    int Left, Top, Lines;
  };
  const std::vector<TCase> cases{
      {"second on line 0 starts after the first and its line", {{"Z1", 0, 100}, {"Z2", 0, 50}}, "Z2", 101, 0, 1},
      {"two-line column starts after the longer of its lines",
       {{"Z1", 0, 100}, {"Z2", 0, 50}, {"Z3", 0, 10, 2}},
       "Z3",
       152,
       0,
       2},
      {"negative line reads as line 0", {{"Z1", 0, 100}, {"Z2", -3, 50}}, "Z2", 101, 0, 1},
      {"zero span reads as one line", {{"Z1", 1, 100}, {"Z2", 1, 50, 0}}, "Z2", 101, 1, 1},
      {"hidden column takes no width", {{"Z1", 0, 100}, {"Z2", 0, 50}, {"Z3", 0, 40}}, "Z3", 101, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    Build(c.Columns, {});
    if (String(c.Name).startsWith(QStringLiteral("hidden"))) Column("Z2")->SetVisible(false);
    const TRowPanelCellEh& cell = Column(c.Field)->GetRowPanelCell();
    EXPECT_EQ(cell.CellLeft, c.Left);
    EXPECT_EQ(cell.CellTop, c.Top * Step());
    EXPECT_EQ(cell.CellHeight, c.Lines * Step() - 1);
  }
}

TEST_F(RowPanelFixture, HitTestsCountGridLinesToTheCellLeftOrAbove) {
  BuildParameterGrid(3);
  const int step = Step();
  struct TCase {
    int X, Y;
    const char* Field;
  };
  const TCase cases[] = {
      {5, 5, "N1"},              {250, 2 * step + 3, "Z3"},  {200, 3, "N1"},  // the line right of N1
      {100, step - 1, "N1"},     {100, step, "N2"},          {301, 3, "Z1"},  // Z1's right line
      {302, 3, "-"},             {5, 3 * step, "-"},         {-1, 3, "-"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Hit(c.X, c.Y), QString::fromLatin1(c.Field)) << c.X << "," << c.Y;
  TRect r;
  TColumnEh* col = Grid->GetCellRectInRowPanelAtPos(TPoint(250, step + 2), r, false);
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->GetFieldName(), QStringLiteral("Z2"));
  EXPECT_EQ(r, TRect(201, step, 301, 2 * step - 1));
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(200, 3), r, false), nullptr) << "lines not counted";
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(200, 3), r, true), Column("N1"));
}

TEST_F(RowPanelFixture, HitTestNeverAnswersAHiddenColumn) {
  BuildParameterGrid(3);
  Column("Z2")->SetVisible(false);
  Column("N3")->SetVisible(false);
  const int step = Step();
  // Z2 sits at 201 with no width: its line belongs to no cell. N3 takes no width, so Z3 moves
  // to the panel's left border and answers there.
  EXPECT_EQ(Hit(201, step + 2), QStringLiteral("-"));
  EXPECT_EQ(Hit(0, 2 * step + 2, true), QStringLiteral("Z3"));
  EXPECT_EQ(Column("Z3")->GetRowPanelCell().CellLeft, 0);
  TRect r;
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(201, step + 2), r, true), nullptr);
  for (int y = -1; y <= Grid->GetRowPanel()->GetGridHeight() + 2; y++)
    for (int x = -1; x <= Grid->GetRowPanel()->GetGridWidth() + 2; x++)
      for (bool title : {false, true}) {
        TColumnEh* c = Grid->GetColumnInRowPanelAtPos(TPoint(x, y), title);
        ASSERT_TRUE(!c || c->GetVisible()) << x << "," << y;
      }
}

TEST_F(RowPanelFixture, ScaleWidthsKeepsThePanelInsideItsNewWidthAndNeverDividesByZero) {
  BuildParameterGrid(2);
  TDBGridColumnsEh* cols = Grid->GetColumns();
  cols->ScaleWidths(302, 604);
  EXPECT_EQ(Column("N1")->GetWidth(), 401);
  EXPECT_EQ(Column("Z1")->GetWidth(), 201);
  EXPECT_EQ(Grid->GetRowPanel()->GetGridWidth(), 603) << "relaid out at once";
  for (auto [oldWidth, newWidth] : {std::pair{0, 500}, std::pair{-5, 500}}) {
    cols->ScaleWidths(oldWidth, newWidth);
    EXPECT_EQ(Column("N1")->GetWidth(), 401) << "a panel of no width scales nothing";
  }
  for (int newWidth : {1, 0, -50}) {
    cols->ScaleWidths(Grid->GetRowPanel()->GetGridWidth() + 1, newWidth);
    for (int i = 0; i < cols->GetCount(); i++) EXPECT_GE(cols->GetColumn(i)->GetWidth(), 0) << newWidth;
  }
}

TEST_F(RowPanelFixture, AutoFitScalesThePanelToTheClientWidth) {
  BuildParameterGrid(3);
  Grid->WriteAutoFitColWidths(true);
  QApplication::processEvents();
  Grid->LayoutChanged();
  // Scaled from panel + line to client width - 1: the panel's last line meets the client edge.
  EXPECT_EQ(Grid->GetRowPanel()->GetGridWidth(), Grid->GetClientWidth() - 2);
  EXPECT_EQ(Grid->GetColWidths(0), Grid->GetRowPanel()->GetGridWidth());
  EXPECT_NEAR(double(Column("N1")->GetWidth()) / Column("Z1")->GetWidth(), 2.0, 0.05);
}

// The main window's sensor grid: a caption column and five headings of 90 on line 0, the caption
// and ten thresholds of 45 on line 1, in a grid 582 wide whose lines leave the panel 590 wide.
// Where the grid's height leaves no room for a scroll bar below the panel, the panel is placed
// narrowed to the client area as auto-fit narrows it; with room for the bar, or when the panel
// fits, it is placed as designed. The columns keep their widths in every case.
TEST_F(RowPanelFixture, PanelWiderThanAGridWithNoRoomForAScrollBarIsFittedToTheClientArea) {
  std::vector<std::string> names;
  std::vector<TColumnSpec> cols;
  auto add = [&](const std::string& name, int line, int width) {
    names.push_back(name);
    cols.push_back({nullptr, line, width});
  };
  const struct {
    const char* Name;
    int HeadingWidth, ValueWidth, RoomBelow;  // RoomBelow: pixels under the panel's two lines
    bool Fitted;
  } cases[] = {
      {"no room for a bar", 90, 45, 2, true},
      {"room for a bar", 90, 45, 40, false},
      {"panel that fits", 80, 40, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetDataSource(nullptr);
    Source->SetDataSet(nullptr);
    Grid->GetColumns()->Clear();
    names.clear();
    cols.clear();
    names.reserve(32);
    add("N0", 0, 130);
    for (int k = 1; k <= 5; k++) add("H" + std::to_string(k), 0, c.HeadingWidth);
    add("N1", 1, 130);
    for (int k = 1; k <= 10; k++) add("Z" + std::to_string(k), 1, c.ValueWidth);
    for (size_t i = 0; i < cols.size(); i++) cols[i].Field = names[i].c_str();
    Grid->SetBounds(8, 8, 582, 2 * Step() + c.RoomBelow + 4);
    Build(cols, {});
    const int clientWidth = Grid->GetClientWidth();
    ASSERT_EQ(clientWidth, 578) << "a grid that is not flat has a two-pixel sunken edge";
    Grid->UpdateScrollRange();  // as the first paint on a screen does
    QApplication::processEvents();
    EXPECT_EQ(Column("N1")->GetWidth(), 130) << "the columns keep the widths they were given";
    EXPECT_EQ(Column("Z10")->GetWidth(), c.ValueWidth);
    const int designed = 131 + 9 * (c.ValueWidth + Grid->GetGridLineWidth()) + c.ValueWidth;
    if (!c.Fitted) {
      EXPECT_EQ(Column("Z10")->GetRowPanelCell().DataWidth, c.ValueWidth);
      EXPECT_EQ(Grid->GetRowPanel()->GetGridWidth(), designed);
      EXPECT_EQ(Grid->HorzOverflowNeedsScrollBar(clientWidth), designed > clientWidth)
          << "a bar reaches what is out of sight";
      continue;
    }
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) {
      const TRowPanelCellEh& cell = Grid->GetColumns()->GetColumn(i)->GetRowPanelCell();
      EXPECT_LE(cell.DataLeft + cell.DataWidth, clientWidth) << i;
    }
    // Placed as auto-fit scales a panel: its closing line meets the client edge.
    EXPECT_EQ(Grid->GetRowPanel()->GetGridWidth(), clientWidth - 2);
    EXPECT_EQ(Grid->GetColWidths(0), Grid->GetRowPanel()->GetGridWidth());
    EXPECT_NEAR(double(Column("N0")->GetRowPanelCell().DataWidth) / Column("H1")->GetRowPanelCell().DataWidth,
                130.0 / 90, 0.05);
    // Laid out again (as any change of the grid does), the panel is placed the same way.
    const TRowPanelCellEh last = Column("Z10")->GetRowPanelCell();
    Grid->LayoutChanged();
    EXPECT_EQ(Column("Z10")->GetRowPanelCell().DataLeft, last.DataLeft);
    EXPECT_EQ(Column("Z10")->GetRowPanelCell().DataWidth, last.DataWidth);

    // On the screen the last threshold shows as many text pixels as the first: none is cut off.
    QWidget* w = Grid->Widget();
    QImage shown(w->size(), QImage::Format_RGB32);
    w->render(&shown);
    const TRect row = Grid->CellRect(Grid->GetIndicatorOffset(), Grid->GetTopDataOffset());
    auto textPixels = [&](const char* field) {
      const TRowPanelCellEh& cell = Column(field)->GetRowPanelCell();
      int n = 0;
      for (int y = row.Top + cell.CellTop; y < row.Top + cell.CellTop + cell.CellHeight; y++)
        for (int x = row.Left + cell.DataLeft; x < row.Left + cell.DataLeft + cell.DataWidth; x++)
          if (x < clientWidth && qGray(shown.pixel(Grid->NonClientLeft() + x, Grid->NonClientTop() + y)) < 100) n++;
      return n;
    };
    EXPECT_GT(textPixels("Z1"), 10);
    EXPECT_EQ(textPixels("Z10"), textPixels("Z1"));
  }
}

TEST_F(RowPanelFixture, LineHeightMeasureLeavesTheCanvasFont) {
  BuildParameterGrid(1);
  Grid->GetTitleFont()->SetSize(20);
  Grid->GetCanvas()->GetFont()->SetSize(7);
  Grid->InRowPanelLineHeight();
  EXPECT_EQ(Grid->GetCanvas()->GetFont()->GetSize(), 7);
}

TEST_F(RowPanelFixture, DataPanelPaintsEachVisibleCellInCollectionOrder) {
  BuildParameterGrid(3);
  Column("Z3")->SetVisible(false);
  TCanvasRecorder rec;
  Paint(rec);
  const int step = Step();
  const int row = Grid->GetTopDataOffset();
  const TRect rowRect = Grid->CellRect(0, row);
  std::vector<String> painted;
  for (const auto& c : Grid->Calls) {
    ASSERT_EQ(c.Kind, 'D');
    ASSERT_EQ(c.Row, row);
    TColumnEh* col = Grid->GetColumns()->GetColumn(c.Col - Grid->GetIndicatorOffset());
    painted.push_back(col->GetFieldName());
    const TRowPanelCellEh& p = col->GetRowPanelCell();
    EXPECT_EQ(c.Rect, TRect(rowRect.Left + p.DataLeft, rowRect.Top + p.CellTop, rowRect.Left + p.DataLeft + p.DataWidth,
                            rowRect.Top + p.CellTop + p.CellHeight));
  }
  EXPECT_EQ(painted, (std::vector<String>{"N1", "N2", "N3", "Z1", "Z2"}));
  // The current cell is the selected one; the others are plain cells of the current row.
  EXPECT_TRUE(Grid->Calls[0].State.Contains(gdSelected));
  EXPECT_FALSE(Grid->Calls[1].State.Contains(gdSelected));
  Grid->SetSelectedIndex(3);
  EXPECT_EQ(Grid->GetSelectedIndex(), 3);
  Paint(rec);
  EXPECT_TRUE(Grid->Calls[3].State.Contains(gdSelected)) << "Z1";
  EXPECT_FALSE(Grid->Calls[0].State.Contains(gdSelected));
  // Inner lines of the current row in the bright line colour: right of N1, under N1.
  const String bright = ColorHexText(Grid->GridLineColors()->GetBrightColor());
  auto line = [&](int x1, int y1, int x2, int y2) {
    return QStringLiteral("Polyline %1,%2 %3,%4 pen=%5/1").arg(x1).arg(y1).arg(x2).arg(y2).arg(bright);
  };
  const String calls = rec.Joined();
  EXPECT_NE(calls.indexOf(line(rowRect.Left + 200, rowRect.Top, rowRect.Left + 200, rowRect.Top + step)), -1)
      << calls.toStdString();
  EXPECT_NE(calls.indexOf(line(rowRect.Left, rowRect.Top + step - 1, rowRect.Left + 201, rowRect.Top + step - 1)), -1);
}

TEST_F(RowPanelFixture, InnerLinesOfOtherRecordsAreLighterThanOnTheCurrentOne) {
  std::vector<TColumnSpec> cols{{"N1", 0, 80}, {"Z1", 0, 60}, {"N2", 1, 80}, {"Z2", 1, 60}};
  Build(cols, {}, 3);
  TCanvasRecorder rec;
  Paint(rec);
  const int step = Step();
  const TColor bright = Grid->GridLineColors()->GetBrightColor();
  const String light = ColorHexText(ApproachToColorEh(bright, clWindow, 66));
  const TRect second = Grid->CellRect(0, Grid->GetTopDataOffset() + 1);
  const String line = QStringLiteral("Polyline %1,%2 %1,%3 pen=%4/1")
                          .arg(second.Left + 80)
                          .arg(second.Top)
                          .arg(second.Top + step)
                          .arg(light);
  EXPECT_NE(rec.Joined().indexOf(line), -1) << rec.Joined().toStdString();
}

TEST_F(RowPanelFixture, TitleAndFooterRowsRepeatThePanel) {
  BuildParameterGrid(2);
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgTitles});
  Grid->SetFooterRowCount(1);
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetRowHeights(0), Grid->GetRowPanel()->GetGridHeight()) << "the title row is a panel too";
  TCanvasRecorder rec;
  Paint(rec);
  std::vector<String> titles, footers;
  const TRect titleRow = Grid->CellRect(0, 0);
  for (const auto& c : Grid->Calls) {
    if (c.Kind == 'T') {
      TColumnEh* col = Grid->GetColumns()->GetColumn(c.Col);
      titles.push_back(col->GetFieldName());
      const TRowPanelCellEh& p = col->GetRowPanelCell();
      EXPECT_EQ(c.Rect.TopLeft(), TPoint(titleRow.Left + p.CellLeft, titleRow.Top + p.CellTop));
      EXPECT_FALSE(c.State.Contains(gdSelected)) << "the title row is never the current row";
    }
    if (c.Kind == 'F') {
      EXPECT_EQ(c.Row, 0);
      footers.push_back(Grid->GetColumns()->GetColumn(c.Col)->GetFieldName());
    }
  }
  const std::vector<String> order{"N1", "N2", "Z1", "Z2"};
  EXPECT_EQ(titles, order);
  EXPECT_EQ(footers, order);
}

// A hint in a panel is about the column under the mouse, with that column's place in the row as
// its rectangle; outside every panel cell there is none. Titles use the cells' geometry.
TEST_F(RowPanelFixture, HintsAskForTheColumnUnderTheMouseInThePanel) {
  BuildParameterGrid(3);
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgTitles});
  // The third line keeps only its name: the panel has a gap there.
  const TRowPanelCellEh gap = Column("Z3")->GetRowPanelCell();
  Column("Z3")->SetVisible(false);
  QApplication::processEvents();
  TColumnEh* asked = nullptr;
  TRect askedRect;
  Grid->OnDataHintShow = [&](TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                             TVAZideRuDataHintParams& p, bool& processed) {
    asked = column;
    askedRect = p.CursorRect;
    p.HintStr = column->GetFieldName();
    processed = true;
  };
  auto hintAt = [&](int row, TPoint inPanel) {
    const TRect r = Grid->CellRect(0, row);
    THintInfo info;
    info.HintControl = Grid;
    info.CursorPos = TPoint(r.Left + inPanel.X, r.Top + inPanel.Y);
    info.HintStr = QStringLiteral("plain hint");
    asked = nullptr;
    Grid->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    return info;
  };
  const int dataRow = Grid->GetTopDataOffset();
  const TRect row = Grid->CellRect(0, dataRow);
  for (const char* field : {"N1", "N3", "Z1", "Z2"}) {
    SCOPED_TRACE(field);
    const TRowPanelCellEh& place = Column(field)->GetRowPanelCell();
    const THintInfo info = hintAt(dataRow, TPoint(place.DataLeft + 3, place.CellTop + 3));
    EXPECT_EQ(asked, Column(field));
    EXPECT_EQ(info.HintStr, QString::fromLatin1(field));
    const TRect expected(row.Left + place.DataLeft, row.Top + place.CellTop, row.Left + place.DataLeft + place.DataWidth,
                         row.Top + place.CellTop + place.CellHeight);
    EXPECT_EQ(askedRect, expected);
    EXPECT_EQ(info.CursorRect, expected);
  }
  // In the gap: no column, no hint and no question.
  const THintInfo outside = hintAt(dataRow, TPoint(gap.CellLeft + 3, gap.CellTop + 3));
  EXPECT_EQ(asked, nullptr);
  EXPECT_TRUE(outside.HintStr.isEmpty());

  // A title that does not fit shows its own caption over its own cell.
  TColumnEh* z2 = Column("Z2");
  z2->GetTitle()->SetToolTips(true);
  z2->GetTitle()->SetCaption(QStringLiteral("Заголовок, который никак не поместится в ячейку"));
  const TRowPanelCellEh& place = z2->GetRowPanelCell();
  const THintInfo title = hintAt(0, TPoint(place.CellLeft + 3, place.CellTop + 3));
  EXPECT_EQ(title.HintStr, z2->GetTitle()->GetCaption());
  const TRect titleRow = Grid->CellRect(0, 0);
  EXPECT_EQ(title.CursorRect, RowPanelCellRectEh(titleRow, place));
}

TEST_F(RowPanelFixture, SwitchingThePanelOnMakesTheFirstDataColumnCurrent) {
  std::vector<TColumnSpec> cols{{"N1", 0, 80}, {"Z1", 0, 60}};
  Build(cols, {});
  Grid->GetRowPanel()->SetActive(false);
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgIndicator});
  Grid->SetCol(2);
  ASSERT_EQ(Grid->GetCol(), 2);
  Grid->GetRowPanel()->SetActive(true);
  EXPECT_EQ(Grid->GetCol(), Grid->GetIndicatorOffset());
  EXPECT_EQ(Grid->GetColWidths(1), Grid->GetRowPanel()->GetGridWidth());
  EXPECT_LE(Grid->GetColWidths(2), 0) << "the other grid columns take no room";
}

TEST_F(RowPanelFixture, AreaAfterThePanelShowsTheGridColourInTheWindow) {
  // The demo's parameter grid: five caption/value lines and a check box line in a wider, higher window.
  Grid->SetBounds(8, 8, 420, 150);
  BuildParameterGrid(5, 220, 120);
  QApplication::processEvents();
  const TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), Grid->GetTopDataOffset());
  ASSERT_LT(panel.Right + 2, Grid->GetClientWidth());
  ASSERT_LT(panel.Bottom + 2, Grid->GetClientHeight());

  QWidget* w = Grid->Widget();
  QImage shown(w->size(), QImage::Format_RGB32);
  shown.fill(Qt::black);
  w->render(&shown);
  const QRgb color = ColorToQColor(Grid->GetColor()).rgb();
  const int left = Grid->NonClientLeft(), top = Grid->NonClientTop();
  int right = 0, below = 0;
  for (int y = 0; y < Grid->GetClientHeight(); y++)
    for (int x = 0; x < Grid->GetClientWidth(); x++) {
      // Only the panel's right line fades on below the data.
      if (x <= panel.Right && y <= panel.Bottom) continue;
      if (x == panel.Right) continue;
      if (shown.pixel(left + x, top + y) == color) continue;
      (x > panel.Right ? right : below)++;
    }
  EXPECT_EQ(right, 0) << "pixels right of the panel not in the grid colour";
  EXPECT_EQ(below, 0) << "pixels below the panel not in the grid colour";
}

}  // namespace

// A grid read from a form resource is laid out before it has a window; its panel has to be laid
// out once the window exists, or the panel shows nothing until some other change comes along.
TEST(RowPanelWindow, PanelMadeBeforeTheWindowIsLaidOutWhenTheWindowIsCreated) {
  InitializeForms();
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBounds(0, 0, 400, 200);
  auto* grid = new TVAZideRu(form.get());
  grid->GetColumns()->BeginUpdate();
  for (int width : {100, 60}) grid->GetColumns()->Add()->SetWidth(width);
  grid->GetColumns()->EndUpdate();
  grid->GetRowPanel()->SetActive(true);
  ASSERT_FALSE(grid->HandleAllocated());
  ASSERT_EQ(grid->GetRowPanel()->GetGridWidth(), 0);

  static_cast<TControl*>(grid)->SetParent(form.get());
  grid->SetBounds(0, 0, 380, 180);
  form->Show();
  QApplication::processEvents();

  ASSERT_TRUE(grid->HandleAllocated());
  EXPECT_EQ(grid->GetRowPanel()->GetGridWidth(), 100 + grid->GetGridLineWidth() + 60);
}
