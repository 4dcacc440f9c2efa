// The data grid's core: defaults after construction, option couplings, the layout lock, the
// field map, default and stored columns, and following a plain dataset through the data link's
// buffer window with its scroll bar.
#include "VAZideRuTestSupport.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"
#include "system/ScopeGuard.h"
#include "system/ValueLimits.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <climits>

namespace {

// Checks the state a grid has right after construction with no owner and no dataset. The option
// sets are compared as whole masks, so adding or removing any default option changes these
// numbers.
TEST(VAZideRuDefaults, AfterConstruction) {
  // Forms are initialised before any grid is built; each test here without a fixture calls this
  // first.
  InitializeForms();
  TVAZideRu g(nullptr);
  EXPECT_EQ(g.GetOptions().Mask(), 3325u);
  EXPECT_EQ(g.GetOptionsEh().Mask(), 10027105u);
  // The cast reaches the base grid's own option set, which is kept apart from the data-grid
  // options that GetOptions on the grid returns.
  EXPECT_EQ(static_cast<TCustomGridEh&>(g).GetOptions().Mask(), 36495u);
  EXPECT_EQ(g.GetAllowedOperations().Mask(), 15u);
  EXPECT_EQ(g.GetAllowedSelections(),
            (TVAZideRuAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll}));
  EXPECT_TRUE(g.GetEditActions().Mask() == 0);
  EXPECT_EQ(g.GetFooterColor(), clWindow);
  EXPECT_EQ(g.GetColor(), clWindow);
  EXPECT_EQ(g.GetFixedColor(), clBtnFace);
  EXPECT_EQ(g.GetVTitleMargin(), 10);
  EXPECT_EQ(g.GetHTitleMargin(), 0);
  EXPECT_EQ(g.GetFooterRowCount(), 0);
  EXPECT_EQ(g.GetFrozenCols(), 0);
  EXPECT_FALSE(g.GetUseMultiTitle());
  EXPECT_FALSE(g.GetRowSizingAllowed());
  EXPECT_FALSE(g.GetAutoFitColWidths());
  EXPECT_EQ(g.GetIndicatorOffset(), 1);
  // With no data source the grid still reports two rows and two columns.
  EXPECT_EQ(g.GetRowCount(), 2);
  EXPECT_EQ(g.GetColCount(), 2);
  EXPECT_EQ(g.GetTitleTextExtraHeight(), 4);
  EXPECT_EQ(g.GetScrollBars(), ssHorizontal);
  EXPECT_FALSE(g.GetSumList()->GetActive()) << "the grid's sum list starts inactive";
  EXPECT_TRUE(g.GetSumList()->GetDesignTimeActive());
  EXPECT_EQ(g.GetHeadTreeRoot()->Text, QStringLiteral("Root"));
  EXPECT_EQ(g.GetHeadTreeRoot()->Height, 10);
  ASSERT_NE(g.GetRowDetailPanelControl(), nullptr);
  EXPECT_EQ(g.GetRowDetailPanelControl()->GetName(), QStringLiteral("RowDetailData"));
  EXPECT_FALSE(g.GetRowDetailPanelControl()->GetVisible());
  EXPECT_EQ(g.GetRowDetailPanelControl()->GetParent(), &g);
  EXPECT_EQ(g.GetRowDetailPanel()->GetHeight(), 120);
  // The panel's colour is compared with the grid's fixed colour, not with a constant, so it
  // follows whatever the fixed colour is.
  EXPECT_EQ(g.GetRowDetailPanel()->GetColor(), g.GetFixedColor());
  EXPECT_TRUE(g.GetHorzScrollBar()->GetSmoothStep());
  EXPECT_FALSE(g.GetVertScrollBar()->GetSmoothStep());
  EXPECT_TRUE(g.GetVertScrollBar()->GetTracking());
  EXPECT_EQ(g.GetVertScrollBar()->GetVisibleMode(), sbAutoShowEh);
  EXPECT_EQ(g.GetRowPanel()->GetTabNavigationType(), rpntUpToDownPriorityEh);
  EXPECT_EQ(g.GetRowPanel()->GetNavKeysNavigationType(), rpntRowToRowEh);
  // Read before Local is written; the next two lines show that the unwritten value tracks Local.
  EXPECT_FALSE(g.GetSTFilter()->GetInstantApply());
  g.GetSTFilter()->SetLocal(true);
  EXPECT_TRUE(g.GetSTFilter()->GetInstantApply()) << "follows Local until written";
  EXPECT_FALSE(g.GetRowPanel()->GetActive());
  EXPECT_TRUE(g.GetIndicatorTitle()->GetUseGlobalMenu());
  EXPECT_FALSE(g.GetSTFilter()->GetVisible());
  EXPECT_EQ(g.GetSelection()->GetSelectionType(), gstNon);
  EXPECT_TRUE(g.GetMemTableSwitch());
  EXPECT_GT(g.GetDefaultDataRowHeight(), 0);
}

// Each case builds a fresh grid, applies one option change, and checks how the data-grid options,
// the Eh options and the base grid options pull each other along.
TEST(VAZideRuOptions, Couplings) {
  InitializeForms();
  // Name labels failures through SCOPED_TRACE, Act changes the grid and Check asserts the coupled
  // result.
  struct TCase {
    const char* Name;
    std::function<void(TVAZideRu&)> Act;
    std::function<void(TVAZideRu&)> Check;
  } cases[] = {
      {"row select drops editing", [](TVAZideRu& g) { g.SetOptions(g.GetOptions() + TDBGridOptions{dgRowSelect, dgAlwaysShowEditor}); },
       [](TVAZideRu& g) {
         // dgRowSelect is added together with dgAlwaysShowEditor, yet neither editing option
         // survives: row selection clears both in the data options and goEditing in the base
         // options.
         EXPECT_FALSE(g.GetOptions().Contains(dgEditing));
         EXPECT_FALSE(g.GetOptions().Contains(dgAlwaysShowEditor));
         EXPECT_TRUE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goRowSelect));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goEditing));
       }},
      {"column resize off drops both", [](TVAZideRu& g) { g.SetOptions(g.GetOptions() - TDBGridOptions{dgColumnResize}); },
       [](TVAZideRu& g) {
         // Removing dgColumnResize clears both Eh options it pairs with, and both the base sizing
         // and moving flags.
         EXPECT_FALSE(g.GetOptionsEh().Contains(dghColumnResize));
         EXPECT_FALSE(g.GetOptionsEh().Contains(dghColumnMove));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goColSizing));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goColMoving));
       }},
      {"losing one Eh option drops dgColumnResize",
       [](TVAZideRu& g) { g.SetOptionsEh(g.GetOptionsEh() - TVAZideRuOptions{dghColumnMove}); },
       [](TVAZideRu& g) {
         // Only dghColumnMove is removed, which clears dgColumnResize, while base column sizing
         // stays because dghColumnResize is still set.
         EXPECT_FALSE(g.GetOptions().Contains(dgColumnResize));
         EXPECT_TRUE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goColSizing));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goColMoving));
       }},
      {"both Eh options bring dgColumnResize back",
       [](TVAZideRu& g) {
         // dgColumnResize is cleared first so the check shows the Eh pair restoring it, not the
         // default value.
         g.SetOptions(g.GetOptions() - TDBGridOptions{dgColumnResize});
         g.SetOptionsEh(g.GetOptionsEh() + TVAZideRuOptions{dghColumnResize, dghColumnMove});
       },
       [](TVAZideRu& g) { EXPECT_TRUE(g.GetOptions().Contains(dgColumnResize)); }},
      {"lines options map to base lines",
       [](TVAZideRu& g) { g.SetOptions(g.GetOptions() - TDBGridOptions{dgColLines, dgRowLines, dgTabs}); },
       [](TVAZideRu& g) {
         // Clearing dgColLines, dgRowLines and dgTabs must remove the fixed and non-fixed line
         // flags in both directions and goTabs from the base options.
         TGridOptions b = static_cast<TCustomGridEh&>(g).GetOptions();
         EXPECT_FALSE(b.Contains(goVertLine) || b.Contains(goFixedVertLine) || b.Contains(goHorzLine) ||
                      b.Contains(goFixedHorzLine) || b.Contains(goTabs));
       }},
      {"extend vert lines follows the Eh option",
       [](TVAZideRu& g) { g.SetOptionsEh(g.GetOptionsEh() - TVAZideRuOptions{dghExtendVertLines}); },
       [](TVAZideRu& g) { EXPECT_FALSE(static_cast<TCustomGridEh&>(g).GetOptions().Contains(goExtendVertLines)); }},
      {"negative footer rows are ignored, negative row height is 0",
       [](TVAZideRu& g) {
         // A valid count of 2 is set first so the negative write can be seen to leave it
         // unchanged; the negative row height and row lines are clamped to 0 instead of being
         // ignored.
         g.SetFooterRowCount(2);
         g.SetFooterRowCount(-1);
         g.SetRowHeight(-5);
         g.SetRowLines(-2);
       },
       [](TVAZideRu& g) {
         EXPECT_EQ(g.GetFooterRowCount(), 2);
         EXPECT_EQ(g.GetRowHeight(), 0);
         EXPECT_EQ(g.GetRowLines(), 0);
       }},
  };
  // A new grid for each case keeps one case's options out of the next.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVAZideRu g(nullptr);
    c.Act(g);
    c.Check(g);
  }
}

// Two columns get sort markers while multi-sort marking is on; switching it off leaves only one
// marker. Column 1 is both the lower index and the one marked first.
TEST(VAZideRuOptions, RemovingMultiSortMarkingKeepsTheFirstMarker) {
  InitializeForms();
  TVAZideRu g(nullptr);
  // Marking is switched on before any marker is set, so the grid holds two markers when marking is
  // switched off.
  g.SetOptionsEh(g.GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  for (int i = 0; i < 3; i++) g.GetColumns()->Add()->SetFieldName(QStringLiteral("F%1").arg(i));
  g.GetColumns()->GetColumn(1)->GetTitle()->SetSortMarker(smDownEh);
  g.GetColumns()->GetColumn(2)->GetTitle()->SetSortMarker(smUpEh);
  g.SetOptionsEh(g.GetOptionsEh() - TVAZideRuOptions{dghMultiSortMarking});
  EXPECT_EQ(g.GetColumns()->GetColumn(1)->GetTitle()->GetSortMarker(), smDownEh);
  EXPECT_EQ(g.GetColumns()->GetColumn(2)->GetTitle()->GetSortMarker(), smNoneEh);
  // The sort-marked list shrinks to one entry, the column that kept its marker.
  ASSERT_EQ(g.GetSortMarkedColumns()->Count(), 1);
  EXPECT_EQ(g.GetSortMarkedColumns()->GetColumn(0), g.GetColumns()->GetColumn(1));
}

// ---- the layout lock ----

TEST_F(GridFixture, LayoutRequestsDuringAnUpdateOrALayoutAreDropped) {
  // The counter only grows, so it is reset before each measurement.
  Grid->AttributePasses = 0;
  // Outside any lock a layout request runs at once.
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->AttributePasses, 2) << "one layout runs two attribute passes";
  Grid->AttributePasses = 0;
  // Requests inside an update lock are dropped, not queued. The final count of 2 proves it: had
  // EndUpdate run them, it would add 2 before the layout lock adds its own 2, giving 4.
  Grid->BeginUpdate();
  Grid->LayoutChanged();
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->AttributePasses, 0);
  Grid->EndUpdate();
  Grid->BeginLayout();
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->AttributePasses, 0);
  Grid->EndLayout();
  EXPECT_EQ(Grid->AttributePasses, 2) << "the outermost EndLayout runs the layout once";
  EXPECT_EQ(Grid->GetLayoutLockCount(), 0);
  EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
  // An unbalanced EndUpdate with no matching BeginUpdate.
  Grid->EndUpdate();
  EXPECT_EQ(Grid->GetUpdateLockCount(), 0) << "never below 0";
}

// A layout that throws must unwind the layout lock, the update lock and the column collection's
// update count; a lock left behind would make every later request be dropped, as the previous test
// shows.
TEST_F(GridFixture, AFailingLayoutRestoresEveryCounter) {
  // The failure is one-shot: the request after the throw runs normally.
  Grid->FailNextLayout = true;
  EXPECT_THROW(Grid->LayoutChanged(), Exception);
  EXPECT_EQ(Grid->GetLayoutLockCount(), 0);
  EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
  EXPECT_EQ(Grid->GetColumns()->GetUpdateCount(), 0);
  Grid->AttributePasses = 0;
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->AttributePasses, 2) << "the next request runs again";
}

// Repeated DeferLayout calls post a single WM_DEFERLAYOUTEH; the pending flag stops the second
// call from queueing another.
TEST_F(GridFixture, DeferredLayoutQueuesAtMostOneMessage) {
  Grid->DeferLayout();
  Grid->DeferLayout();
  EXPECT_TRUE(Grid->GetLayoutMessagePending());
  // Peeking with removal finds exactly one queued copy; the second peek finds none.
  EXPECT_TRUE(Grid->PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true));
  EXPECT_FALSE(Grid->PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true));
  // Queued again after the peeks took the first message out, so this time the event loop delivers
  // it.
  Grid->DeferLayout();
  Grid->AttributePasses = 0;
  QApplication::processEvents();
  EXPECT_EQ(Grid->AttributePasses, 2) << "the queued message runs the layout";
  EXPECT_FALSE(Grid->GetLayoutMessagePending());
  // A direct layout while a deferred one is queued takes the message out, so the layout does not
  // run a second time from the queue.
  Grid->DeferLayout();
  Grid->LayoutChanged();
  EXPECT_FALSE(Grid->PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true))
      << "a layout removes the queued message before it starts";
}

// ---- field map and columns ----

TEST_F(GridFixture, DefaultColumnsFollowTheVisibleFieldsInOrder) {
  // The table's four visible fields give four default columns; with the indicator column that
  // makes five grid columns.
  Attach(MakeGridTable(3));
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 4);
  EXPECT_EQ(Grid->GetColumns()->GetState(), csDefault);
  EXPECT_FALSE(Grid->GetDataLink()->GetSparseMap());
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetFieldName(), QStringLiteral("Price"));
  EXPECT_EQ(Grid->GetColCount(), 5);
  // LayoutChanged is called so the default columns are rebuilt from the visible fields; with Name
  // hidden, Price moves from index 2 to 1.
  Table->FieldByName(QStringLiteral("Name"))->SetVisible(false);
  Grid->LayoutChanged();
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 3);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetFieldName(), QStringLiteral("Price"));
}

TEST_F(GridFixture, CustomisedColumnsMapSparselyAndAMissingFieldShowsNothing) {
  // Columns added before a dataset is attached make the set customised; Nope names no field of the
  // table.
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Price"));
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Nope"));
  Attach(MakeGridTable(2));
  EXPECT_EQ(Grid->GetColumns()->GetState(), csCustomized);
  EXPECT_TRUE(Grid->GetDataLink()->GetSparseMap());
  // Price is field 2 of the table, so its column maps to 2; the unknown field maps to -1, and its
  // column shows an empty string instead of failing.
  EXPECT_EQ(Grid->GetDataLink()->GetMappedIndex(0), 2);
  EXPECT_EQ(Grid->GetDataLink()->GetMappedIndex(1), -1);
  EXPECT_FALSE(Grid->ValidFieldIndex(1));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->DisplayText(), String());
  EXPECT_FALSE(Grid->GetDataLink()->GetDefaultFields()) << "a sparse map with a hole";
}

// With the sparse map off, an unknown field name raises EDatabaseError instead of mapping to -1.
TEST_F(GridFixture, DenseMapRaisesForAMissingFieldAndTheMapHasALimit) {
  Attach(MakeGridTable(1));
  TGridDataLinkEh* l = Grid->GetDataLink();
  l->SetSparseMap(false);
  EXPECT_THROW(l->AddMapping(QStringLiteral("Nope")), EDatabaseError);
  l->ClearMapping();
  // MaxMapSize is static and shared by every link, so the Finally guard restores it even when FAIL
  // returns early.
  int saved = TGridDataLinkEh::MaxMapSize;
  auto restore = Finally([&] { TGridDataLinkEh::MaxMapSize = saved; });
  TGridDataLinkEh::MaxMapSize = 2;
  // The same name may be mapped repeatedly; only the count is limited, so two mappings fit a limit
  // of 2 and the third throws.
  l->AddMapping(QStringLiteral("Id"));
  l->AddMapping(QStringLiteral("Id"));
  try {
    l->AddMapping(QStringLiteral("Id"));
    FAIL() << "no error";
  } catch (const EInvalidGridOperationEh& e) {
    // The message does not carry the current limit: it names 256 while the limit is 2.
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Grid requested to display more than 256 columns"));
  }
}

// Switching to csCustomized keeps the four generated columns. Switching back to csDefault discards
// that set, including the hidden flag on column 3, and the grid generates the columns again.
TEST_F(GridFixture, DefaultColumnsComeBackAfterAStoredColumnSetIsDropped) {
  Attach(MakeGridTable(1));
  Grid->GetColumns()->SetState(csCustomized);
  EXPECT_EQ(Grid->GetColumns()->GetState(), csCustomized);
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 4);
  Grid->GetColumns()->GetColumn(3)->SetVisible(false);
  Grid->GetColumns()->SetState(csDefault);
  EXPECT_EQ(Grid->GetColumns()->GetState(), csDefault);
  EXPECT_EQ(Grid->GetColumns()->GetCount(), 4) << "the grid builds default columns again";
  EXPECT_TRUE(Grid->GetColumns()->GetColumn(3)->GetVisible());
}

// Columns count as stored when the grid has customised columns and, against an ancestor, when the
// column count or a width differs from the ancestor's.
TEST_F(GridFixture, ColumnsAreStoredWhereTheyDifferFromTheAncestors) {
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Price"));
  EXPECT_TRUE(Grid->IsColumnsStored()) << "customised, without an ancestor";
  // The ancestor is built on the fixture's Form and has no columns of its own yet.
  TVAZideRu ancestor(Form);
  EXPECT_TRUE(Grid->IsColumnsStoredAgainst(&ancestor)) << "the ancestor's columns are its defaults";
  ancestor.GetColumns()->Add()->SetFieldName(QStringLiteral("Price"));
  EXPECT_FALSE(Grid->IsColumnsStoredAgainst(&ancestor)) << "the same columns";
  ancestor.GetColumns()->GetColumn(0)->SetWidth(33);
  EXPECT_TRUE(Grid->IsColumnsStoredAgainst(&ancestor)) << "a width differs";
  Grid->GetColumns()->GetColumn(0)->SetWidth(33);
  EXPECT_FALSE(Grid->IsColumnsStoredAgainst(&ancestor));
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
  EXPECT_TRUE(Grid->IsColumnsStoredAgainst(&ancestor)) << "one column more";
}

// FixedCols is the indicator plus the frozen columns, and the frozen count is capped so at least
// one visible column can scroll.
TEST_F(GridFixture, FrozenColumnsAndHiddenColumns) {
  for (int i = 0; i < 2; i++) Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("F%1").arg(i));
  Grid->SetFrozenCols(1);
  EXPECT_EQ(Grid->GetFixedCols(), 2) << "indicator + one frozen column";
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("F2"));
  // With 3 visible columns a request for 5 frozen is capped at 2; the indicator adds 1, giving 3.
  Grid->SetFrozenCols(5);
  EXPECT_EQ(Grid->GetFixedCols(), 3) << "1 + 3 visible - 1";
  // With every column hidden the cap has no visible column left to keep.
  for (int i = 0; i < 3; i++) Grid->GetColumns()->GetColumn(i)->SetVisible(false);
  EXPECT_GE(Grid->GetFixedCols(), 1) << "never below the indicator when every column is hidden";
  EXPECT_LT(Grid->GetFixedCols(), Grid->GetColCount());
}

// ---- the buffer road of a plain dataset ----

struct BufferGridFixture : GridFixture {
  // The memory-table switch is turned off so MemTableSupport is false and the grid gets its rows
  // from the data link's record buffers.
  void SetUp() override {
    GridFixture::SetUp();
    Grid->SetMemTableSwitch(false);  // the table is read through the link's buffer like any dataset
  }
};

// The buffer count tracks how many rows fit the client area, and the active record moves the
// current row inside that window. Past the window, the data link scrolls instead of the grid.
TEST_F(BufferGridFixture, BufferFollowsTheClientHeightAndTheCurrentRowTheActiveRecord) {
  Attach(MakeGridTable(50));
  ASSERT_FALSE(Grid->MemTableSupport());
  // Eight rows are fitted, and the layout that follows asks the link for eight buffers.
  FitRows(8);
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->GetDataLink()->GetBufferCount(), 8);
  EXPECT_EQ(Grid->DataRowCount(), 8);
  EXPECT_EQ(Grid->GetRow(), Offset());
  // Offset() is the row of the first record shown; three moves down stay inside the eight-row
  // window.
  Table->MoveBy(3);
  EXPECT_EQ(Grid->GetRow(), Offset() + 3);
  // Twenty more moves overshoot the eight-row window, so the link scrolls and the record lands on
  // the last row, Offset() + 7.
  Table->MoveBy(20);
  EXPECT_EQ(Grid->GetRow(), Offset() + 7) << "the window scrolled; the record sits at the bottom";
  EXPECT_EQ(Grid->GetTopRow(), Grid->GetFixedRows()) << "the grid itself never scrolls on this road";
}

// A tall grid over a query shows records down to its bottom: one record buffer for each row of
// its client area, as far as a window can be tall. A grid past that (the largest size a control
// keeps) asks for no more buffers than the tallest window shows rows. The rows drawn are read
// from the grid painted whole.
TEST_F(BufferGridFixture, ATallGridOverAQueryShowsRowsDownToItsBottom) {
  // The directory and the database file in it are removed when dir is destroyed at the end of the
  // test, after the query has finished reading.
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("tall.db"));
  // 3000 rows are generated, each Name holding its Id, so any drawn text tells which record that
  // row shows.
  CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name VARCHAR(40));"
                                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                "WHERE i < 3000) INSERT INTO T SELECT i, 'Запись ' || i || ' Row' FROM n;"));
  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Data Source=") + path);
  TADOQuery query(nullptr);
  query.SetConnection(&connection);
  query.GetSQL()->SetText(QStringLiteral("SELECT Id, Name FROM T ORDER BY Id"));
  query.Open();
  // Only Name gets a column, so every drawn record text can be matched to its record number.
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Name"));
  Source->SetDataSet(&query);
  Grid->SetDataSource(Source);
  const struct {
    const char* Height;
    int Value;
    bool ToTheBottom;
  } cases[] = {{"2000", 2000, true}, {"3000", 3000, true}, {"2147483647", INT_MAX, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Height);
    // Pending events are processed before the layout, so the new height is in place when the
    // layout counts buffers.
    Grid->SetHeight(c.Value);
    QApplication::processEvents();
    Grid->LayoutChanged();
    // Each row takes the data row height plus one grid line; this is the slack allowed between the
    // last row's bottom and the client bottom.
    const int rowHeight = Grid->GetDefaultDataRowHeight() + Grid->GetGridLineWidth();
    const int buffers = Grid->GetDataLink()->GetBufferCount();
    EXPECT_EQ(Grid->DataRowCount(), buffers) << "every buffer holds a record";
    if (!c.ToTheBottom) {
      ASSERT_EQ(Grid->GetHeight(), kMaxControlExtent);
      EXPECT_GT(buffers, 1);
      // No window is taller than X11's 16-bit coordinates reach.
      EXPECT_LE(buffers, 32767 / Grid->GetDefaultDataRowHeight());
      continue;
    }
    ASSERT_EQ(Grid->GetHeight(), c.Value);
    // The whole grid is painted into a recording canvas, and each recorded call is a text line
    // that the pattern below parses.
    TCanvasRecorder recorder;
    TCanvas canvas;
    canvas.SetRecorder(&recorder);
    Grid->PaintTo(&canvas);
    // The lowest record text drawn, and the record it is.
    int lowest = -1;
    String lowestText;
    // Captures the y coordinate and the record text of each drawn Name cell; the match with the
    // largest y is the lowest row.
    static const QRegularExpression kRecordText(QStringLiteral("^Text \\d+,(\\d+) \"(Запись \\d+ Row)\""));
    for (const String& call : recorder.Calls) {
      const QRegularExpressionMatch m = kRecordText.match(call);
      if (m.hasMatch() && m.captured(1).toInt() > lowest) {
        lowest = m.captured(1).toInt();
        lowestText = m.captured(2);
      }
    }
    // Records are ordered by Id from 1 and every buffer holds one, so the lowest row shows the
    // record whose number equals the buffer count, for example 40 buffers end at record 40.
    EXPECT_EQ(lowestText, QStringLiteral("Запись %1 Row").arg(buffers));
    // The last grid row's rectangle in the first data column bounds where the lowest text may lie.
    const TRect last = Grid->CellRect(Grid->DataToRawColumn(0), Grid->GetRowCount() - 1);
    EXPECT_LE(last.Top, lowest) << "the text is the last row's";
    EXPECT_GT(last.Bottom + rowHeight, Grid->GetClientHeight()) << "the last row ends within a row of the bottom";
    EXPECT_LE(last.Bottom, Grid->GetClientHeight());
  }
  // Detached before the query and connection are destroyed at scope end, while the fixture's grid
  // lives on.
  Grid->SetDataSource(nullptr);
}

// Over 30 records in 10 rows, the vertical bar works in record numbers: Min 1, Page 10, and Max 30
// + 10 - 1 = 39, so the highest thumb position, 39 - 10 + 1, is record 30. Pos is the current
// RecNo, 12.
TEST_F(BufferGridFixture, SequencedScrollBarAndFiveStepBar) {
  Attach(MakeGridTable(30));
  FitRows(10);
  Grid->LayoutChanged();
  Table->SetRecNo(12);
  Grid->UpdateScrollBar();
  auto bar = Grid->GetVertBarState();
  EXPECT_EQ(bar.Min, 1);
  EXPECT_EQ(bar.Page, 10);
  EXPECT_EQ(bar.Max, 30 + 10 - 1);
  EXPECT_EQ(bar.Pos, 12);
  // Without a dataset the bar falls back to Min 0, Max 1 and Page 2, a page covering the whole
  // range.
  Source->SetDataSet(nullptr);
  bar = Grid->GetVertBarState();
  EXPECT_EQ(bar.Min, 0);
  EXPECT_EQ(bar.Max, 1);
  EXPECT_EQ(bar.Page, 2);
}

// An empty sequenced table must not leave Max below Min, and the grid still shows one data row.
TEST_F(BufferGridFixture, EmptySequencedDatasetKeepsTheRangeAboveItsStart) {
  Attach(MakeGridTable(0));
  FitRows(1);
  Grid->LayoutChanged();
  Grid->UpdateScrollBar();
  auto bar = Grid->GetVertBarState();
  EXPECT_GE(bar.Max, bar.Min);
  EXPECT_EQ(Grid->DataRowCount(), 1) << "an empty dataset keeps one empty data row";
}

TEST_F(BufferGridFixture, ClosingHidesTheEditorAndKeepsOneEmptyRow) {
  Attach(MakeGridTable(5));
  // Footers are set before closing, to show they survive the close as contra rows.
  Grid->SetFooterRowCount(2);
  Table->Close();
  // After the close only the fixed rows and one empty data row remain, and the editor is no longer
  // shown.
  EXPECT_EQ(Grid->GetRowCount(), Offset() + 1);
  EXPECT_EQ(Grid->GetContraRowCount(), 2);
  EXPECT_FALSE(Grid->GetEditorMode());
}

// ---- writing edits back ----

TEST_F(GridFixture, UpdateDataWritesTheEditTextThroughTheColumn) {
  // The text goes through SetEditText into the column; UpdateRecord moves it into the field, and
  // Post stores it.
  Attach(MakeGridTable(3));
  // Index 1 is checked to be Name before editing, so a change in field order fails here and not at
  // the final comparison.
  Grid->SetSelectedIndex(1);
  ASSERT_EQ(Grid->GetSelectedField()->GetFieldName(), QStringLiteral("Name"));
  ASSERT_TRUE(Grid->CanEditModify());
  Grid->SetEditText(Grid->GetCol(), Grid->GetRow(), QStringLiteral("new"));
  Grid->GetDataLink()->UpdateRecord();
  Table->Post();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("new"));
  // ReadOnly is reset so that the check-box case below is tested on its own.
  Grid->SetReadOnly(true);
  EXPECT_FALSE(Grid->CanEditModify());
  Grid->SetReadOnly(false);
  Grid->SetSelectedIndex(3);
  EXPECT_FALSE(Grid->CanEditModify()) << "a check-box column is never text-edited";
}

// With dgConfirmDelete removed, DeletePrompt returns true without asking.
TEST_F(GridFixture, DeletePromptWithoutConfirmationSaysYes) {
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgConfirmDelete});
  EXPECT_TRUE(Grid->DeletePrompt());
}

}  // namespace
