// The data grid's published events and control properties in form text: a form that names every
// event the grid publishes is read, each event reaches the root's handler through the grid's own
// paths, and the form is written back as it was read.
#include "GridFormTestSupport.h"
#include "PublishedFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "grid/datagrid/VAZideRuGrouping.h"

#include <gtest/gtest.h>

// The root of the form: one handler for each signature of the grid's events, each noting its name.
class TVAZideRuEventsHostForm : public TForm {
  // Q_GADGET gives the class a static meta-object, generated into the .moc file included at the
  // end, so the Q_INVOKABLE handlers below can be looked up by name.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TVAZideRuEventsHostForm(TComponent* aOwner) : TForm(aOwner) {}
  // Handlers that note their call append a label to Calls as they run. The last test compares the
  // whole list, so a handler called twice or out of turn shows up there.
  Q_INVOKABLE void GridNotify(TObject*) { Calls << QStringLiteral("Notify"); }
  Q_INVOKABLE void GridGridNotify(TCustomVAZideRu*) { Calls << QStringLiteral("GridNotify"); }
  Q_INVOKABLE void GridGridBool(TCustomVAZideRu*, bool& value) {
    Calls << QStringLiteral("GridBool");
    // Clearing the flag is what the last test sees: with the detail panel active,
    // RowHaveDetailPanel comes back false.
    value = false;
  }
  Q_INVOKABLE void GridAdvDraw(TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh*, const TRect&, TColCellParamsEh&,
                               bool&) {}
  Q_INVOKABLE void GridGroupRowText(TCustomVAZideRu*, TGroupDataTreeNodeEh*, String& text) {
    text = QStringLiteral("g");
  }
  Q_INVOKABLE void GridDataHint(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, TVAZideRuDataHintParams&,
                                bool&) {}
  Q_INVOKABLE void GridHintPause(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, int& pause, bool& done) {
    pause = 1234;
    done = true;
  }
  Q_INVOKABLE void GridFillFilterList(TCustomVAZideRu*, TColumnEh*, TStrings*, bool&) {}
  // Both OnCellMouseClick and OnIndicatorTitleMouseDown use this handler. The label carries the
  // grid's name and the cell, so "CellMouse Grid1 0 0" comes from the indicator title and
  // "CellMouse Grid1 1 2" from the direct call.
  Q_INVOKABLE void GridCellMouse(TCustomGridEh* grid, TGridCoord cell, TMouseButton, TShiftState, int, int) {
    Calls << QStringLiteral("CellMouse %1 %2 %3").arg(grid->GetName()).arg(cell.X).arg(cell.Y);
  }
  Q_INVOKABLE void GridBuildMenu(TObject*, TPopupMenu*&) {}
  // OnCellClick and OnTitleClick both use this handler, so one click through each gives
  // "ColumnClick Код" twice.
  Q_INVOKABLE void GridColumnClick(TColumnEh* column) {
    Calls << QStringLiteral("ColumnClick %1").arg(column->GetFieldName());
  }
  Q_INVOKABLE void GridCheckButton(TObject*, int, TColumnEh*, bool& enabled) { enabled = true; }
  Q_INVOKABLE void GridTitleButton(TObject*, int aCol, TColumnEh*) { Calls << QStringLiteral("TitleBtn %1").arg(aCol); }
  Q_INVOKABLE void GridMoved(TObject*, int, int) {}
  Q_INVOKABLE void GridContextPopup(TObject*, TPoint, bool&) {}
  Q_INVOKABLE void GridDragDrop(TObject*, TDragObject*, int, int) {}
  Q_INVOKABLE void GridDragOver(TObject*, TDragObject*, int, int, TDragState, bool&) {}
  Q_INVOKABLE void GridEndDrag(TObject*, TObject*, int, int) {}
  Q_INVOKABLE void GridStartDock(TObject*, TDragObject*&) {}
  Q_INVOKABLE void GridStartDrag(TObject*, TDragObject*) {}
  Q_INVOKABLE void GridDrawColumnCell(TObject*, const TRect&, int, TColumnEh*, TGridDrawState) {}
  Q_INVOKABLE void GridDrawDataCell(TObject*, const TRect&, TField*, TGridDrawState) {}
  Q_INVOKABLE void GridDrawFooterCell(TObject*, int, int, TColumnEh*, const TRect&, TGridDrawState) {}
  Q_INVOKABLE void GridBtnParams(TObject*, TColumnEh*, TFont*, TColor&, TSortMarkerEh&, bool) {}
  // The handler sets both outputs so the test can tell it ran: background goes from clWindow to
  // clYellow, and the font colour becomes clRed.
  Q_INVOKABLE void GridCellParams(TObject*, TColumnEh*, TFont* font, TColor& background, TGridDrawState) {
    background = clYellow;
    font->SetColor(clRed);
  }
  Q_INVOKABLE void GridFooterParams(TObject*, int, int, TColumnEh*, TFont*, TColor&, TAlignment&, TGridDrawState,
                                    String&) {}
  // The fixed 40 is what CalcRowForCurRecordHeight is expected to return.
  Q_INVOKABLE void GridRowHeight(TCustomVAZideRu*, int& height) { height = 40; }
  Q_INVOKABLE void GridWheel(TObject*, TShiftState, int, TPoint, bool&) {}
  Q_INVOKABLE void GridWheelUpDown(TObject*, TShiftState, TPoint, bool&) {}
  // The answer depends only on the target, and checkOnly shows as 1 or 0 in the label. Targets 2
  // and 5 give true and false, logged as "MoveRecords 2 1" and "MoveRecords 5 0".
  Q_INVOKABLE bool GridMoveRecords(TObject*, TBMListEh*, int toRecNo, int, bool checkOnly) {
    Calls << QStringLiteral("MoveRecords %1 %2").arg(toRecNo).arg(checkOnly);
    return toRecNo == 2;
  }
  QStringList Calls;
};

namespace {

// Every event the grid publishes, as a form names it: the grid's own and the control's.
const char* const kEvents[] = {
    "OnActiveGroupingStructChanged = GridGridNotify",
    "OnAdvDrawDataCell = GridAdvDraw",
    "OnApplyFilter = GridNotify",
    "OnBuildIndicatorTitleMenu = GridBuildMenu",
    "OnCellClick = GridColumnClick",
    "OnCellMouseClick = GridCellMouse",
    "OnCheckButton = GridCheckButton",
    "OnCheckRowHaveDetailPanel = GridGridBool",
    "OnClick = GridNotify",
    "OnColEnter = GridNotify",
    "OnColExit = GridNotify",
    "OnColumnMoved = GridMoved",
    "OnColWidthsChanged = GridNotify",
    "OnContextPopup = GridContextPopup",
    "OnDataGroupGetRowText = GridGroupRowText",
    "OnDataHintShow = GridDataHint",
    "OnDblClick = GridNotify",
    "OnDragDrop = GridDragDrop",
    "OnDragOver = GridDragOver",
    "OnDrawColumnCell = GridDrawColumnCell",
    "OnDrawDataCell = GridDrawDataCell",
    "OnDrawFooterCell = GridDrawFooterCell",
    "OnEditButtonClick = GridNotify",
    "OnEndDock = GridEndDrag",
    "OnEndDrag = GridEndDrag",
    "OnEnter = GridNotify",
    "OnExit = GridNotify",
    "OnFillSTFilterListValues = GridFillFilterList",
    "OnGetBtnParams = GridBtnParams",
    "OnGetCellParams = GridCellParams",
    "OnGetFooterParams = GridFooterParams",
    "OnGetRowHeight = GridRowHeight",
    "OnHintShowPause = GridHintPause",
    "OnIndicatorTitleMouseDown = GridCellMouse",
    "OnMouseWheel = GridWheel",
    "OnMouseWheelDown = GridWheelUpDown",
    "OnMouseWheelUp = GridWheelUpDown",
    "OnMoveRecords = GridMoveRecords",
    "OnRowDetailPanelHide = GridGridBool",
    "OnRowDetailPanelShow = GridGridBool",
    "OnSelectionChanged = GridNotify",
    "OnSortMarkingChanged = GridNotify",
    "OnStartDock = GridStartDock",
    "OnStartDrag = GridStartDrag",
    "OnSumListAfterRecalcAll = GridNotify",
    "OnSumListRecalcAll = GridNotify",
    "OnTitleBtnClick = GridTitleButton",
    "OnTitleClick = GridColumnClick",
};

// The control properties the grid publishes besides its own, each off its default.
const char* const kControlProperties[] = {
    "BorderStyle = bsNone",
    "Constraints.MinWidth = 150",
    "Constraints.MaxHeight = 400",
    "DefaultDrawing = False",
    "DragCursor = crHandPoint",
    "DragKind = dkDock",
    "DragMode = dmAutomatic",
};

// Builds the host at 640 by 480 holding Grid1 at 300 by 200, with each given line indented as a
// property of Grid1. An empty list gives a grid with only its size.
QByteArray FormText(const QList<QByteArray>& gridLines) {
  QByteArray text = "object Host: TVAZideRuEventsHostForm\n  Width = 640\n  Height = 480\n"
                    "  object Grid1: TVAZideRu\n    Width = 300\n    Height = 200\n";
  for (const QByteArray& line : gridLines) text += "    " + line + "\n";
  return text + "  end\nend\n";
}

QList<QByteArray> EventLines() { return Lines(kEvents); }
// AllLines adds the control properties to the events, so a form built from it sets everything off
// its default.
QList<QByteArray> AllLines() { return Lines(kEvents) + Lines(kControlProperties); }

// Load is also handed to ExpectWrittenBackAsRead, so the written text is read back through the
// same registration steps.
std::unique_ptr<TVAZideRuEventsHostForm> Load(const QByteArray& text) {
  InitializeForms();
  RegisterMemTableEhClasses();
  RegisterVAZideRuClasses();
  return ReadHostForm<TVAZideRuEventsHostForm>(text, QStringLiteral("grid events"));
}

// Finds the grid by the name FormText gives it. The tests treat a null result as a failed read and
// stop there.
TVAZideRu* GridOf(TForm* form) { return FindOnForm<TVAZideRu>(form, "Grid1"); }

QList<QByteArray> WrittenGridLines(const QByteArray& written) { return OwnLinesOf(written, "Grid1"); }

}  // namespace

// Reads a form naming every event and control property, checks the bindings and values, then
// writes the form and compares the grid's written lines with those read.
TEST(VAZideRuPublishedEvents, AFormNamingEveryEventIsReadAndWrittenBack) {
  auto form = Load(FormText(AllLines()));
  TVAZideRu* grid = GridOf(form.get());
  ASSERT_NE(grid, nullptr);
  ExpectHandlersNamed(grid, EventLines(), form.get());
  EXPECT_EQ(grid->GetBorderStyle(), bsNone);
  EXPECT_EQ(grid->GetConstraints()->GetMinWidth(), 150);
  // Width is checked beside the constraints: 300 lies above MinWidth 150, so the read width
  // stands.
  EXPECT_EQ(grid->GetWidth(), 300);
  EXPECT_FALSE(grid->GetDefaultDrawing());
  EXPECT_EQ(grid->GetDragCursor(), crHandPoint);
  EXPECT_EQ(grid->GetDragKind(), dkDock);
  EXPECT_EQ(grid->GetDragMode(), dmAutomatic);

  const QByteArray written = WriteComponentText(form.get());
  // AllLines is the expected set, so every event and property must be written out again.
  ExpectWrittenBackAsRead(written, WrittenGridLines(written), AllLines(), Load);
}

TEST(VAZideRuPublishedEvents, TheControlsDefaultsAreNotWritten) {
  // An empty line list leaves every control property at its default, which the reads below confirm
  // before writing.
  auto form = Load(FormText({}));
  TVAZideRu* grid = GridOf(form.get());
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->GetDefaultDrawing());
  EXPECT_EQ(grid->GetBorderStyle(), bsSingle);
  const QByteArray written = WriteComponentText(form.get());
  // No written grid line may start with any of these prefixes. "Color " keeps its space so it
  // matches the Color property alone, and "On" rules out every event, since none is bound.
  for (const QByteArray& line : WrittenGridLines(written))
    for (const char* left : {"Drag", "Constraints", "BorderStyle", "DefaultDrawing", "Color ", "ParentColor", "TabStop",
                             "On"})
      EXPECT_FALSE(line.startsWith(left)) << written.constData();
}

// The handlers a form binds are called by the grid's own paths, with the values they give back.
TEST(VAZideRuPublishedEvents, BoundHandlersAnswerThroughTheGrid) {
  auto form = Load(FormText(EventLines()));
  TVAZideRu* grid = GridOf(form.get());
  ASSERT_NE(grid, nullptr);
  // The form defines no columns, so one is added here; its field name is what the column-click
  // handler reports.
  TColumnEh* column = grid->GetColumns()->Add();
  column->SetFieldName(QStringLiteral("Код"));

  // CellClick, TitleClick and IndicatorTitleMouseDown go through the grid's methods, while
  // OnCellMouseClick calls the bound event directly.
  grid->CellClick(column);
  grid->TitleClick(column);
  grid->IndicatorTitleMouseDown(GridCoord(0, 0), mbLeft, TShiftState(), 3, 4);
  grid->OnCellMouseClick(grid, GridCoord(1, 2), mbLeft, TShiftState(), 5, 6);

  TBMListEh bookmarks;
  // Target 2 matches the handler's check and 5 does not, so the returned value shows the handler's
  // answer passes through unchanged.
  EXPECT_TRUE(grid->OnMoveRecords(grid, &bookmarks, 2, 0, true)) << "the handler's answer comes back";
  EXPECT_FALSE(grid->OnMoveRecords(grid, &bookmarks, 5, 0, false));

  TFont font;
  TColor background = clWindow;
  // background starts at clWindow, so a change to clYellow can only come from the handler.
  grid->GetCellParams(column, &font, background, TGridDrawState());
  EXPECT_EQ(background, clYellow);
  EXPECT_EQ(font.GetColor(), clRed);

  EXPECT_EQ(grid->CalcRowForCurRecordHeight(), 40) << "OnGetRowHeight gives the row height";
  // The panel is activated before asking, and the bound handler then turns the answer to false.
  grid->GetRowDetailPanel()->SetActive(true);
  EXPECT_FALSE(grid->RowHaveDetailPanel()) << "OnCheckRowHaveDetailPanel answers";

  // The list follows the calls above in order. GetCellParams and CalcRowForCurRecordHeight add
  // nothing, since their handlers note no call; only the detail-panel check adds GridBool.
  EXPECT_EQ(form->Calls, (QStringList{"ColumnClick Код", "ColumnClick Код", "CellMouse Grid1 0 0",
                                      "CellMouse Grid1 1 2", "MoveRecords 2 1", "MoveRecords 5 0", "GridBool"}));
}

#include "VAZideRuPublishedEventsTest.moc"
