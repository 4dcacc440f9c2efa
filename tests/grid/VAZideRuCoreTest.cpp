// The data grid's core: defaults after construction, option couplings, the layout lock, the
// field map, default and stored columns, and following a plain dataset through the data link's
// buffer window with its scroll bar.
#include "VAZideRuTestSupport.h"

#include "system/ScopeGuard.h"

namespace {

TEST(VAZideRuDefaults, AfterConstruction) {
  InitializeForms();
  TVAZideRu G(nullptr);
  EXPECT_EQ(G.GetOptions().Mask(), 3325u);
  EXPECT_EQ(G.GetOptionsEh().Mask(), 10027105u);
  EXPECT_EQ(static_cast<TCustomGridEh&>(G).GetOptions().Mask(), 36495u);
  EXPECT_EQ(G.GetAllowedOperations().Mask(), 15u);
  EXPECT_EQ(G.GetAllowedSelections(),
            (TVAZideRuAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll}));
  EXPECT_TRUE(G.GetEditActions().Mask() == 0);
  EXPECT_EQ(G.GetFooterColor(), clWindow);
  EXPECT_EQ(G.GetColor(), clWindow);
  EXPECT_EQ(G.GetFixedColor(), clBtnFace);
  EXPECT_EQ(G.GetVTitleMargin(), 10);
  EXPECT_EQ(G.GetHTitleMargin(), 0);
  EXPECT_EQ(G.GetFooterRowCount(), 0);
  EXPECT_EQ(G.GetFrozenCols(), 0);
  EXPECT_FALSE(G.GetUseMultiTitle());
  EXPECT_FALSE(G.GetRowSizingAllowed());
  EXPECT_FALSE(G.GetAutoFitColWidths());
  EXPECT_EQ(G.GetIndicatorOffset(), 1);
  EXPECT_EQ(G.GetRowCount(), 2);
  EXPECT_EQ(G.GetColCount(), 2);
  EXPECT_EQ(G.GetTitleTextExtraHeight(), 4);
  EXPECT_EQ(G.GetScrollBars(), ssHorizontal);
  EXPECT_FALSE(G.GetSumList()->GetActive()) << "the grid's sum list starts inactive";
  EXPECT_TRUE(G.GetSumList()->GetDesignTimeActive());
  EXPECT_EQ(G.GetHeadTreeRoot()->Text, QStringLiteral("Root"));
  EXPECT_EQ(G.GetHeadTreeRoot()->Height, 10);
  ASSERT_NE(G.GetRowDetailPanelControl(), nullptr);
  EXPECT_EQ(G.GetRowDetailPanelControl()->GetName(), QStringLiteral("RowDetailData"));
  EXPECT_FALSE(G.GetRowDetailPanelControl()->GetVisible());
  EXPECT_EQ(G.GetRowDetailPanelControl()->GetParent(), &G);
  EXPECT_EQ(G.GetRowDetailPanel()->GetHeight(), 120);
  EXPECT_EQ(G.GetRowDetailPanel()->GetColor(), G.GetFixedColor());
  EXPECT_TRUE(G.GetHorzScrollBar()->GetSmoothStep());
  EXPECT_FALSE(G.GetVertScrollBar()->GetSmoothStep());
  EXPECT_TRUE(G.GetVertScrollBar()->GetTracking());
  EXPECT_EQ(G.GetVertScrollBar()->GetVisibleMode(), sbAutoShowEh);
  EXPECT_EQ(G.GetRowPanel()->GetTabNavigationType(), rpntUpToDownPriorityEh);
  EXPECT_EQ(G.GetRowPanel()->GetNavKeysNavigationType(), rpntRowToRowEh);
  EXPECT_FALSE(G.GetSTFilter()->GetInstantApply());
  G.GetSTFilter()->SetLocal(true);
  EXPECT_TRUE(G.GetSTFilter()->GetInstantApply()) << "follows Local until written";
  EXPECT_FALSE(G.GetRowPanel()->GetActive());
  EXPECT_TRUE(G.GetIndicatorTitle()->GetUseGlobalMenu());
  EXPECT_FALSE(G.GetSTFilter()->GetVisible());
  EXPECT_EQ(G.GetSelection()->GetSelectionType(), gstNon);
  EXPECT_TRUE(G.GetMemTableSwitch());
  EXPECT_GT(G.GetDefaultDataRowHeight(), 0);
}

TEST(VAZideRuOptions, Couplings) {
  InitializeForms();
  struct Case {
    const char* Name;
    std::function<void(TVAZideRu&)> Act;
    std::function<void(TVAZideRu&)> Check;
  } Cases[] = {
      {"row select drops editing", [](TVAZideRu& G) { G.SetOptions(G.GetOptions() + TDBGridOptions{dgRowSelect, dgAlwaysShowEditor}); },
       [](TVAZideRu& G) {
         EXPECT_FALSE(G.GetOptions().Contains(dgEditing));
         EXPECT_FALSE(G.GetOptions().Contains(dgAlwaysShowEditor));
         EXPECT_TRUE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goRowSelect));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goEditing));
       }},
      {"column resize off drops both", [](TVAZideRu& G) { G.SetOptions(G.GetOptions() - TDBGridOptions{dgColumnResize}); },
       [](TVAZideRu& G) {
         EXPECT_FALSE(G.GetOptionsEh().Contains(dghColumnResize));
         EXPECT_FALSE(G.GetOptionsEh().Contains(dghColumnMove));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goColSizing));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goColMoving));
       }},
      {"losing one Eh option drops dgColumnResize",
       [](TVAZideRu& G) { G.SetOptionsEh(G.GetOptionsEh() - TVAZideRuOptions{dghColumnMove}); },
       [](TVAZideRu& G) {
         EXPECT_FALSE(G.GetOptions().Contains(dgColumnResize));
         EXPECT_TRUE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goColSizing));
         EXPECT_FALSE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goColMoving));
       }},
      {"both Eh options bring dgColumnResize back",
       [](TVAZideRu& G) {
         G.SetOptions(G.GetOptions() - TDBGridOptions{dgColumnResize});
         G.SetOptionsEh(G.GetOptionsEh() + TVAZideRuOptions{dghColumnResize, dghColumnMove});
       },
       [](TVAZideRu& G) { EXPECT_TRUE(G.GetOptions().Contains(dgColumnResize)); }},
      {"lines options map to base lines",
       [](TVAZideRu& G) { G.SetOptions(G.GetOptions() - TDBGridOptions{dgColLines, dgRowLines, dgTabs}); },
       [](TVAZideRu& G) {
         TGridOptions B = static_cast<TCustomGridEh&>(G).GetOptions();
         EXPECT_FALSE(B.Contains(goVertLine) || B.Contains(goFixedVertLine) || B.Contains(goHorzLine) ||
                      B.Contains(goFixedHorzLine) || B.Contains(goTabs));
       }},
      {"extend vert lines follows the Eh option",
       [](TVAZideRu& G) { G.SetOptionsEh(G.GetOptionsEh() - TVAZideRuOptions{dghExtendVertLines}); },
       [](TVAZideRu& G) { EXPECT_FALSE(static_cast<TCustomGridEh&>(G).GetOptions().Contains(goExtendVertLines)); }},
      {"negative footer rows are ignored, negative row height is 0",
       [](TVAZideRu& G) {
         G.SetFooterRowCount(2);
         G.SetFooterRowCount(-1);
         G.SetRowHeight(-5);
         G.SetRowLines(-2);
       },
       [](TVAZideRu& G) {
         EXPECT_EQ(G.GetFooterRowCount(), 2);
         EXPECT_EQ(G.GetRowHeight(), 0);
         EXPECT_EQ(G.GetRowLines(), 0);
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TVAZideRu G(nullptr);
    C.Act(G);
    C.Check(G);
  }
}

TEST(VAZideRuOptions, RemovingMultiSortMarkingKeepsTheFirstMarker) {
  InitializeForms();
  TVAZideRu G(nullptr);
  G.SetOptionsEh(G.GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  for (int I = 0; I < 3; I++) G.GetColumns()->Add()->SetFieldName(QStringLiteral("F%1").arg(I));
  G.GetColumns()->GetColumn(1)->GetTitle()->SetSortMarker(smDownEh);
  G.GetColumns()->GetColumn(2)->GetTitle()->SetSortMarker(smUpEh);
  G.SetOptionsEh(G.GetOptionsEh() - TVAZideRuOptions{dghMultiSortMarking});
  EXPECT_EQ(G.GetColumns()->GetColumn(1)->GetTitle()->GetSortMarker(), smDownEh);
  EXPECT_EQ(G.GetColumns()->GetColumn(2)->GetTitle()->GetSortMarker(), smNoneEh);
  ASSERT_EQ(G.GetSortMarkedColumns()->Count(), 1);
  EXPECT_EQ(G.GetSortMarkedColumns()->GetColumn(0), G.GetColumns()->GetColumn(1));
}

// ---- the layout lock ----

TEST_F(GridFixture, LayoutRequestsDuringAnUpdateOrALayoutAreDropped) {
  Grid->AttributePasses = 0;
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->AttributePasses, 2) << "one layout runs two attribute passes";
  Grid->AttributePasses = 0;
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
  Grid->EndUpdate();
  EXPECT_EQ(Grid->GetUpdateLockCount(), 0) << "never below 0";
}

TEST_F(GridFixture, AFailingLayoutRestoresEveryCounter) {
  Grid->FailNextLayout = true;
  EXPECT_THROW(Grid->LayoutChanged(), Exception);
  EXPECT_EQ(Grid->GetLayoutLockCount(), 0);
  EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
  EXPECT_EQ(Grid->GetColumns()->GetUpdateCount(), 0);
  Grid->AttributePasses = 0;
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->AttributePasses, 2) << "the next request runs again";
}

TEST_F(GridFixture, DeferredLayoutQueuesAtMostOneMessage) {
  Grid->DeferLayout();
  Grid->DeferLayout();
  EXPECT_TRUE(Grid->GetLayoutMessagePending());
  EXPECT_TRUE(Grid->PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true));
  EXPECT_FALSE(Grid->PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true));
  Grid->DeferLayout();
  Grid->AttributePasses = 0;
  QApplication::processEvents();
  EXPECT_EQ(Grid->AttributePasses, 2) << "the queued message runs the layout";
  EXPECT_FALSE(Grid->GetLayoutMessagePending());
  Grid->DeferLayout();
  Grid->LayoutChanged();
  EXPECT_FALSE(Grid->PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true))
      << "a layout removes the queued message before it starts";
}

// ---- field map and columns ----

TEST_F(GridFixture, DefaultColumnsFollowTheVisibleFieldsInOrder) {
  Attach(MakeGridTable(3));
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 4);
  EXPECT_EQ(Grid->GetColumns()->GetState(), csDefault);
  EXPECT_FALSE(Grid->GetDataLink()->GetSparseMap());
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetFieldName(), QStringLiteral("Price"));
  EXPECT_EQ(Grid->GetColCount(), 5);
  Table->FieldByName(QStringLiteral("Name"))->SetVisible(false);
  Grid->LayoutChanged();
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 3);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetFieldName(), QStringLiteral("Price"));
}

TEST_F(GridFixture, CustomisedColumnsMapSparselyAndAMissingFieldShowsNothing) {
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Price"));
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Nope"));
  Attach(MakeGridTable(2));
  EXPECT_EQ(Grid->GetColumns()->GetState(), csCustomized);
  EXPECT_TRUE(Grid->GetDataLink()->GetSparseMap());
  EXPECT_EQ(Grid->GetDataLink()->GetMappedIndex(0), 2);
  EXPECT_EQ(Grid->GetDataLink()->GetMappedIndex(1), -1);
  EXPECT_FALSE(Grid->ValidFieldIndex(1));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->DisplayText(), String());
  EXPECT_FALSE(Grid->GetDataLink()->GetDefaultFields()) << "a sparse map with a hole";
}

TEST_F(GridFixture, DenseMapRaisesForAMissingFieldAndTheMapHasALimit) {
  Attach(MakeGridTable(1));
  TGridDataLinkEh* L = Grid->GetDataLink();
  L->SetSparseMap(false);
  EXPECT_THROW(L->AddMapping(QStringLiteral("Nope")), EDatabaseError);
  L->ClearMapping();
  int Saved = TGridDataLinkEh::MaxMapSize;
  auto Restore = Finally([&] { TGridDataLinkEh::MaxMapSize = Saved; });
  TGridDataLinkEh::MaxMapSize = 2;
  L->AddMapping(QStringLiteral("Id"));
  L->AddMapping(QStringLiteral("Id"));
  try {
    L->AddMapping(QStringLiteral("Id"));
    FAIL() << "no error";
  } catch (const EInvalidGridOperationEh& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Grid requested to display more than 256 columns"));
  }
}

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

TEST_F(GridFixture, FrozenColumnsAndHiddenColumns) {
  for (int I = 0; I < 2; I++) Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("F%1").arg(I));
  Grid->SetFrozenCols(1);
  EXPECT_EQ(Grid->GetFixedCols(), 2) << "indicator + one frozen column";
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("F2"));
  Grid->SetFrozenCols(5);
  EXPECT_EQ(Grid->GetFixedCols(), 3) << "1 + 3 visible - 1";
  for (int I = 0; I < 3; I++) Grid->GetColumns()->GetColumn(I)->SetVisible(false);
  EXPECT_GE(Grid->GetFixedCols(), 1) << "never below the indicator when every column is hidden";
  EXPECT_LT(Grid->GetFixedCols(), Grid->GetColCount());
}

// ---- the buffer road of a plain dataset ----

struct BufferGrid : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    Grid->SetMemTableSwitch(false);  // the table is read through the link's buffer like any dataset
  }
};

TEST_F(BufferGrid, BufferFollowsTheClientHeightAndTheCurrentRowTheActiveRecord) {
  Attach(MakeGridTable(50));
  ASSERT_FALSE(Grid->MemTableSupport());
  FitRows(8);
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->GetDataLink()->GetBufferCount(), 8);
  EXPECT_EQ(Grid->DataRowCount(), 8);
  EXPECT_EQ(Grid->GetRow(), Offset());
  Table->MoveBy(3);
  EXPECT_EQ(Grid->GetRow(), Offset() + 3);
  Table->MoveBy(20);
  EXPECT_EQ(Grid->GetRow(), Offset() + 7) << "the window scrolled; the record sits at the bottom";
  EXPECT_EQ(Grid->GetTopRow(), Grid->GetFixedRows()) << "the grid itself never scrolls on this road";
}

TEST_F(BufferGrid, SequencedScrollBarAndFiveStepBar) {
  Attach(MakeGridTable(30));
  FitRows(10);
  Grid->LayoutChanged();
  Table->SetRecNo(12);
  Grid->UpdateScrollBar();
  auto Bar = Grid->GetVertBarState();
  EXPECT_EQ(Bar.Min, 1);
  EXPECT_EQ(Bar.Page, 10);
  EXPECT_EQ(Bar.Max, 30 + 10 - 1);
  EXPECT_EQ(Bar.Pos, 12);
  Source->SetDataSet(nullptr);
  Bar = Grid->GetVertBarState();
  EXPECT_EQ(Bar.Min, 0);
  EXPECT_EQ(Bar.Max, 1);
  EXPECT_EQ(Bar.Page, 2);
}

TEST_F(BufferGrid, EmptySequencedDatasetKeepsTheRangeAboveItsStart) {
  Attach(MakeGridTable(0));
  FitRows(1);
  Grid->LayoutChanged();
  Grid->UpdateScrollBar();
  auto Bar = Grid->GetVertBarState();
  EXPECT_GE(Bar.Max, Bar.Min);
  EXPECT_EQ(Grid->DataRowCount(), 1) << "an empty dataset keeps one empty data row";
}

TEST_F(BufferGrid, ClosingHidesTheEditorAndKeepsOneEmptyRow) {
  Attach(MakeGridTable(5));
  Grid->SetFooterRowCount(2);
  Table->Close();
  EXPECT_EQ(Grid->GetRowCount(), Offset() + 1);
  EXPECT_EQ(Grid->GetContraRowCount(), 2);
  EXPECT_FALSE(Grid->GetEditorMode());
}

// ---- writing edits back ----

TEST_F(GridFixture, UpdateDataWritesTheEditTextThroughTheColumn) {
  Attach(MakeGridTable(3));
  Grid->SetSelectedIndex(1);
  ASSERT_EQ(Grid->GetSelectedField()->GetFieldName(), QStringLiteral("Name"));
  ASSERT_TRUE(Grid->CanEditModify());
  Grid->SetEditText(Grid->GetCol(), Grid->GetRow(), QStringLiteral("new"));
  Grid->GetDataLink()->UpdateRecord();
  Table->Post();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("new"));
  Grid->SetReadOnly(true);
  EXPECT_FALSE(Grid->CanEditModify());
  Grid->SetReadOnly(false);
  Grid->SetSelectedIndex(3);
  EXPECT_FALSE(Grid->CanEditModify()) << "a check-box column is never text-edited";
}

TEST_F(GridFixture, DeletePromptWithoutConfirmationSaysYes) {
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgConfirmDelete});
  EXPECT_TRUE(Grid->DeletePrompt());
}

}  // namespace
