// The data grid's core: construction and destruction, the option sets and their couplings,
// the update and layout locks every relayout request goes through, the data link with its field
// map, following a plain dataset through the link's buffer window, the vertical scroll bar,
// writing the edit text back into the field and the editing rules the base grid asks for.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "grid/base/VeDizVCL.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// ---- construction ----

TCustomVAZideRu::TCustomVAZideRu(TComponent* aOwner) : TCustomGridEh(aOwner) { Construct(); }

TCustomVAZideRu::TCustomVAZideRu(TComponent* aOwner, int) : TCustomGridEh(aOwner) {
  FDummyConstructed = true;
  Construct();
}

void TCustomVAZideRu::Construct() {
  FRowPanel = std::make_unique<TGridRowPanelEh>(this);
  FIndicatorOffset = 1;
  FOptions = kDefaultDBGridOptions;
  TCustomGridEh::SetScrollBars(ssHorizontal);
  TCustomGridEh::SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                         goColMoving, goEditing, goTabs, goExtendVertLines});
  FColumnDefValues.reset(CreateColumnDefValues());
  FColumns.reset(CreateColumns());
  FVisibleColumns = std::make_unique<TColumnsEhList>();
  TCustomGridEh::SetRowCount(2);
  TCustomGridEh::SetColCount(2);
  FDataLink = std::make_unique<TGridDataLinkEh>(this);
  SetColor(clWindow);
  FFooterColor = clWindow;
  SetParentColor(false);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->Assign(GetFont());
  FTitleFont->OnChange = [this](TObject*) { TitleFontChanged(); };
  SetDefaultDrawing(true);
  FBookmarkList = std::make_unique<TBookmarkListEh>(this);
  FHeadTree = std::make_unique<THeadTreeNode>(QStringLiteral("Root"), 0, 10);
  FVTitleMargin = 10;
  FHTitleMargin = 0;
  FUseMultiTitle = false;
  FRowSizingAllowed = false;
  FSumList = std::make_unique<TVAZideRuSumList>(this);
  FHorzScrollBar.reset(CreateScrollBar(sbHorizontal));
  FVertScrollBar.reset(CreateScrollBar(sbVertical));
  FOptionsEh = kDefaultVAZideRuOptions;
  FSortMarkedColumns = std::make_unique<TColumnsEhList>();
  FSelection = std::make_unique<TVAZideRuSelection>(this);
  FFooterFont = std::make_unique<TFont>();
  FFooterFont->Assign(GetFont());
  FFooterFont->OnChange = [this](TObject*) { FooterFontChanged(); };
  FTitleTextExtraHeight = 4;
  FColCellParams = std::make_unique<TColCellParamsEh>();
  FSTFilter = std::make_unique<TSTVAZideRuFilter>(this);
  FIndicatorTitle = std::make_unique<TVAZideRuIndicatorTitle>(this);
  FIndicatorFont = std::make_unique<TFont>();
  FIndicatorFont->Assign(GetFont());
  FIndicatorWidth = CalcIndicatorColWidth();
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
  FStdDefaultRowHeight = CalcStdDefaultRowHeight();
  FDataGrouping = std::make_unique<TVAZideRuDataGroupsEh>(this);
  FRowDetailPanel = std::make_unique<TRowDetailPanelEh>(this, GetFixedColor());
  FRowDetailPanelControl = new TRowDetailPanelControlEh(this);
  FRowDetailPanelControl->SetName(QStringLiteral("RowDetailData"));
  FRowDetailPanelControl->SetVisible(false);
  FRowDetailPanelControl->SetParent(this);
  FRowDetailPanelControl->SetBounds(0, 0, 0, 0);
  UpdateGridDataWidth();
  UpdateGridDataHeight();
  // Every grid follows the shared style and centre until it is given its own.
  FStyle = VAZideRuDefaultStyle();
  FStyle->AddChangeNotification(this);
  FCenter = VAZideRuCenter();
  FCenter->AddChangeNotification(this);
}

TCustomVAZideRu::~TCustomVAZideRu() {
  Destroying();
  if (FStyle) FStyle->RemoveChangeNotification(this);
  if (FCenter) FCenter->RemoveChangeNotification(this);
  SetDataSource(nullptr);
  FIndicatorTitle.reset();
  if (FIntMemTable) {
    IMemTableEh* old = FIntMemTable;
    FIntMemTable = nullptr;
    FIntMemTableComponent = nullptr;
    old->UnregisterEventReceiver(this);
  }
  FColCellParams.reset();
  FSelection->Clear();
  FDataGrouping.reset();
  FColumns.reset();
  FColumnDefValues.reset();
  FVisibleColumns.reset();
  FSortMarkedColumns.reset();
  FDataLink.reset();
  FHorzScrollBar.reset();
  FVertScrollBar.reset();
  FBookmarkList.reset();
}

TDBGridColumnsEh* TCustomVAZideRu::CreateColumns() {
  return new TDBGridColumnsEh(this, TCollectionItemClass::Of<TDBGridColumnEh>());
}
TColumnDefValuesEh* TCustomVAZideRu::CreateColumnDefValues() { return new TVAZideRuColumnDefValuesEh(this); }
TVAZideRuScrollBar* TCustomVAZideRu::CreateScrollBar(TScrollBarKind kind) {
  if (kind == sbHorizontal) return new THorzVAZideRuScrollBar(this);
  return new TVertVAZideRuScrollBar(this);
}

TDataSet* TCustomVAZideRu::GetDataSet() const {
  return FDataLink && FDataLink->GetDataSource() ? FDataLink->GetDataSource()->GetDataSet() : nullptr;
}

void TCustomVAZideRu::SetDataSource(TDataSource* value) {
  if (!FDataLink || value == FDataLink->GetDataSource()) return;
  FBookmarkList->Clear();
  FDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TCustomVAZideRu::Notification(TComponent* aComponent, TOperation operation) {
  TCustomGridEh::Notification(aComponent, operation);
  if (operation != opRemove) return;
  if (FDataLink && aComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
  for (TVAZideRuScrollBar* bar : {FHorzScrollBar.get(), FVertScrollBar.get()})
    if (bar && aComponent == bar->GetExtScrollBar()) bar->ExtScrollBarFreed();
  if (FIntMemTableComponent && aComponent == FIntMemTableComponent) {
    FIntMemTable = nullptr;
    FIntMemTableComponent = nullptr;
  }
  if (aComponent == FTitleImages) FTitleImages = nullptr;
  if (FRowDetailPanel && aComponent == FRowDetailPanel->GetActiveControl()) FRowDetailPanel->SetActiveControl(nullptr);
  if (!FColumns) return;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* c = FColumns->GetColumn(i);
    if (c->GetField() == aComponent) c->DropCachedField();
    if (c->GetImageList() == aComponent) c->SetImageList(nullptr);
    if (c->GetPopupMenu() == aComponent) c->SetPopupMenu(nullptr);
    if (c->GetDropDownBox()->GetListSource() == aComponent) c->GetDropDownBox()->SetListSource(nullptr);
  }
}

void TCustomVAZideRu::TitleFontChanged() {
  if (!FChangingFonts && !IsLoading()) SetParentFont(false);
  if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TCustomVAZideRu::FooterFontChanged() { LayoutChanged(); }

// ---- properties that store and relayout ----

void TCustomVAZideRu::WriteAutoFitColWidths(bool value) {
  if (value == FAutoFitColWidths) return;
  FAutoFitColWidths = value;
  if (InState(csDesigning)) return;
  if (!IsLoading()) {
    if (value) {
      for (int i = 0; i < FColumns->GetCount(); i++)
        FColumns->GetColumn(i)->SetAutoFitBaseWidth(FColumns->GetColumn(i)->GetWidth());
      TCustomGridEh::SetScrollBars(ssNone);
    } else {
      FColumns->BeginUpdate();
      auto end = Finally([&] { FColumns->EndUpdate(); });
      for (int i = 0; i < FColumns->GetCount(); i++)
        FColumns->GetColumn(i)->SetWidth(FColumns->GetColumn(i)->GetAutoFitBaseWidth());
      TCustomGridEh::SetScrollBars(ssHorizontal);
    }
  }
  if (value && GetColCount() > GetFixedCols()) SetLeftCol(GetFixedCols());
  LayoutChanged();
}

void TCustomVAZideRu::SetContraColCount(int value) {
  if (value < 0) return;
  value = ClampFixedCount(value);
  if (value == FContraColCountSetting) return;
  FContraColCountSetting = value;
  LayoutChanged();
}

void TCustomVAZideRu::SetDrawGraphicData(bool value) {
  if (value == FDrawGraphicData) return;
  FDrawGraphicData = value;
  Invalidate();
}
void TCustomVAZideRu::SetDrawMemoText(bool value) {
  if (value == FDrawMemoText) return;
  FDrawMemoText = value;
  Invalidate();
}
void TCustomVAZideRu::SetEditButtonsShowOptions(TEditButtonsShowOptionsEh value) {
  FEditButtonsShowOptions = value;
  Invalidate();
}
void TCustomVAZideRu::SetEvenRowColor(TColor value) {
  FEvenRowColor = value;
  FEvenRowColorAssigned = true;
  Invalidate();
}
void TCustomVAZideRu::SetOddRowColor(TColor value) {
  FOddRowColor = value;
  FOddRowColorAssigned = true;
  Invalidate();
}
void TCustomVAZideRu::SetFooterColor(TColor value) {
  if (value == FFooterColor) return;
  FFooterColor = value;
  Invalidate();
}

void TCustomVAZideRu::SetFooterRowCount(int value) {
  // A negative count is ignored. A footer row holds a value for each column: the rows are
  // bounded as the lines of a title are.
  if (value < 0) return;
  value = ClampLineCount(value);
  if (value == FFooterRowCount) return;
  FFooterRowCount = value;
  CheckIMemTable();
  LayoutChanged();
}

void TCustomVAZideRu::SetFrozenCols(int value) {
  if (value < 0) return;
  value = ClampFixedCount(value);
  if (value == FFrozenCols) return;
  FFrozenCols = value;
  LayoutChanged();
}

void TCustomVAZideRu::SetMinAutoFitWidth(int value) {
  FMinAutoFitWidth = ClampCellExtent(value);
  LayoutChanged();
}

void TCustomVAZideRu::SetReadOnly(bool value) {
  FReadOnly = value;
  Invalidate();
}

void TCustomVAZideRu::SetRowHeight(int value) {
  FRowHeight = ClampCellExtent(value);
  LayoutChanged();
  UpdateAllDataRowHeights();
}
void TCustomVAZideRu::SetRowLines(int value) {
  FRowLines = ClampLineCount(value);
  LayoutChanged();
  UpdateAllDataRowHeights();
}
void TCustomVAZideRu::SetRowSizingAllowed(bool value) {
  FRowSizingAllowed = value;
  TGridOptions o = TCustomGridEh::GetOptions();
  if (value)
    o.Include(goRowSizing);
  else
    o.Exclude(goRowSizing);
  TCustomGridEh::SetOptions(o);
}
void TCustomVAZideRu::SetTitleHeight(int value) {
  FTitleHeight = ClampCellExtent(value);
  LayoutChanged();
}
void TCustomVAZideRu::SetTitleLines(int value) {
  FTitleLines = ClampLineCount(value);
  LayoutChanged();
}
void TCustomVAZideRu::SetTitleImages(TCustomImageList* value) {
  if (FTitleImages) FTitleImages->UnRegisterChanges(FTitleImageChangeLink.get());
  FTitleImages = value;
  if (value) {
    if (!FTitleImageChangeLink) {
      FTitleImageChangeLink = std::make_unique<TChangeLink>();
      FTitleImageChangeLink->OnChange = [this](TObject*) { Invalidate(); };
    }
    value->RegisterChanges(FTitleImageChangeLink.get());
    value->FreeNotification(this);
  }
  LayoutChanged();
}
void TCustomVAZideRu::SetUseMultiTitle(bool value) {
  FUseMultiTitle = value;
  LayoutChanged();
}
void TCustomVAZideRu::SetVTitleMargin(int value) {
  FVTitleMargin = ClampCellExtent(value);
  LayoutChanged();
}
void TCustomVAZideRu::SetHTitleMargin(int value) {
  FHTitleMargin = ClampCellExtent(value);
  LayoutChanged();
}

// ---- option sets ----

void TCustomVAZideRu::SetOptions(TDBGridOptions value) {
  TDBGridOptions old = FOptions;
  if (value.Contains(dgRowSelect)) {
    value.Exclude(dgEditing);
    value.Exclude(dgAlwaysShowEditor);
  }
  TGridOptions g = TCustomGridEh::GetOptions();
  for (TGridOption o : {goFixedVertLine, goVertLine, goFixedHorzLine, goHorzLine, goTabs, goRowSelect, goEditing,
                        goAlwaysShowEditor, goRowSizing, goExtendVertLines})
    g.Exclude(o);
  if (FOptionsEh.Contains(dghExtendVertLines)) g.Include(goExtendVertLines);
  if (FRowSizingAllowed) g.Include(goRowSizing);
  if (value.Contains(dgColLines)) g += TGridOptions{goFixedVertLine, goVertLine};
  if (value.Contains(dgRowLines)) g += TGridOptions{goFixedHorzLine, goHorzLine};
  if (value.Contains(dgTabs)) g.Include(goTabs);
  if (value.Contains(dgRowSelect)) g.Include(goRowSelect);
  if (value.Contains(dgEditing)) g.Include(goEditing);
  if (value.Contains(dgAlwaysShowEditor)) g.Include(goAlwaysShowEditor);
  FOptions = value;
  TCustomGridEh::SetOptions(g);
  if (old.Contains(dgRowSelect) && !value.Contains(dgRowSelect)) FSelection->Clear();
  if (!IsLoading()) UpdateColumnResizeOptions(old);
  bool relayout = false;
  for (TDBGridOption o : {dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect,
                          dgAlwaysShowSelection})
    relayout = relayout || old.Contains(o) != FOptions.Contains(o);
  if (relayout) LayoutChanged();
  if (InplaceEditor()) InvalidateEditor();
}

void TCustomVAZideRu::SetOptionsEh(TVAZideRuOptions value) {
  TVAZideRuOptions old = FOptionsEh;
  FOptionsEh = value;
  if (old.Contains(dghMultiSortMarking) && !value.Contains(dghMultiSortMarking)) {
    // Only the first sort-marked column keeps its marker.
    std::vector<TColumnEh*> marked;
    for (int i = 1; i < FSortMarkedColumns->Count(); i++) marked.push_back(FSortMarkedColumns->GetColumn(i));
    FColumns->BeginUpdate();
    {
      auto end = Finally([&] { FColumns->EndUpdate(); });
      for (TColumnEh* c : marked) {
        c->GetTitle()->SetSortMarker(smNoneEh);
        c->GetTitle()->SetSortIndex(0);
      }
      if (FSortMarkedColumns->Count() > 0) FSortMarkedColumns->GetColumn(0)->GetTitle()->SetSortIndex(1);
    }
  }
  if (!IsLoading()) UpdateColumnResizeOptions(FOptions);
  TGridOptions g = TCustomGridEh::GetOptions();
  if (value.Contains(dghExtendVertLines))
    g.Include(goExtendVertLines);
  else
    g.Exclude(goExtendVertLines);
  TCustomGridEh::SetOptions(g);
  if (old.Contains(dghAutoFitRowHeight) != value.Contains(dghAutoFitRowHeight)) UpdateAllDataRowHeights();
  LayoutChanged();
}

void TCustomVAZideRu::UpdateColumnResizeOptions(TDBGridOptions oldOptions) {
  bool was = oldOptions.Contains(dgColumnResize), now = FOptions.Contains(dgColumnResize);
  if (now && !was) {
    FOptionsEh += TVAZideRuOptions{dghColumnResize, dghColumnMove};
  } else if (!now && was) {
    FOptionsEh -= TVAZideRuOptions{dghColumnResize, dghColumnMove};
  } else if (FOptionsEh.Contains(dghColumnResize) && FOptionsEh.Contains(dghColumnMove)) {
    FOptions.Include(dgColumnResize);
  } else {
    FOptions.Exclude(dgColumnResize);
  }
  TGridOptions g = TCustomGridEh::GetOptions();
  if (FOptionsEh.Contains(dghColumnResize))
    g.Include(goColSizing);
  else
    g.Exclude(goColSizing);
  if (FOptionsEh.Contains(dghColumnMove))
    g.Include(goColMoving);
  else
    g.Exclude(goColMoving);
  TCustomGridEh::SetOptions(g);
}

// ---- update and layout locks ----

void TCustomVAZideRu::BeginUpdate() { ++FUpdateLock; }

void TCustomVAZideRu::EndUpdate() {
  if (FUpdateLock > 0) --FUpdateLock;
  // A resize inside the update only noted itself: the grid follows it now.
  if (FUpdateLock == 0 && FIndicatorChanged && !IsDestroying()) DoAfterSizeChanged();
}

void TCustomVAZideRu::BeginLayout() {
  BeginUpdate();
  if (FLayoutLock == 0) FColumns->BeginUpdate();
  ++FLayoutLock;
}

void TCustomVAZideRu::EndLayout() {
  if (FLayoutLock == 0) return;
  // The counters drop and the columns' update ends also when the layout raises.
  auto unlock = Finally([&] {
    if (FLayoutLock == 1) FColumns->EndUpdate();
    if (FLayoutLock > 0) --FLayoutLock;
    EndUpdate();
  });
  if (FLayoutLock == 1) InternalLayout();
}

void TCustomVAZideRu::CancelLayout() {
  if (FLayoutLock == 0) return;
  if (FLayoutLock == 1) FColumns->EndUpdate();
  --FLayoutLock;
  EndUpdate();
}

bool TCustomVAZideRu::AcquireLayoutLock() {
  if (FUpdateLock > 0 || FLayoutLock > 0) return false;
  BeginLayout();
  return true;
}

void TCustomVAZideRu::LayoutChanged() {
  // A request made while an update or a layout runs is dropped: the running one covers it.
  if (AcquireLayoutLock()) EndLayout();
}

void TCustomVAZideRu::DeferLayout() {
  if (HandleAllocated() && !PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, false)) PostMessage(WM_DEFERLAYOUTEH, 0, 0);
  CancelLayout();
  EndUpdate();
}

void TCustomVAZideRu::Dispatch(TMessage& message) {
  if (message.Msg == WM_DEFERLAYOUTEH) {
    if (AcquireLayoutLock())
      EndLayout();
    else
      DeferLayout();
    return;
  }
  if (message.Msg == CM_HINTSHOWPAUSE) {
    CMHintsShowPause(message);
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kInplaceSearchTimerId) {
    StopInplaceSearch();  // the pause after the last character typed into the search
    return;
  }
  TCustomGridEh::Dispatch(message);
}

// ---- columns, rows and fields ----

int TCustomVAZideRu::RawToDataColumn(int aCol) const { return aCol - FIndicatorOffset; }

int TCustomVAZideRu::DataToRawColumn(int aCol) const {
  if (FRowPanel->GetActive()) return FIndicatorOffset;
  return aCol + FIndicatorOffset;
}

void TCustomVAZideRu::SetRowCount(int value) {
  if (GetRow() >= value && value > 0) MoveColRow(GetCol(), value - 1, false, false);
  TCustomGridEh::SetRowCount(value);
}

void TCustomVAZideRu::SetCol(int value) {
  if (value >= GetFixedCols() || value < FIndicatorOffset) {
    TCustomGridEh::SetCol(value);
    return;
  }
  // A frozen data column is reached without changing the left column.
  MoveColRow(value, GetRow(), true, false);
}

int TCustomVAZideRu::GetSelectedIndex() const {
  if (FRowPanel->GetActive()) return FColInRowPanel;
  return RawToDataColumn(GetCol());
}

void TCustomVAZideRu::SetSelectedIndex(int value) { MoveCol(value, 0, false); }

TColumnEh* TCustomVAZideRu::GetCurrentColumn() const {
  int i = GetSelectedIndex();
  if (i < 0 || i >= FColumns->GetCount()) return nullptr;
  return FColumns->GetColumn(i);
}

TField* TCustomVAZideRu::GetSelectedField() const {
  TColumnEh* c = GetCurrentColumn();
  return c ? c->GetField() : nullptr;
}

void TCustomVAZideRu::SetSelectedField(TField* value) {
  if (!value) return;
  for (int i = 0; i < FColumns->GetCount(); i++)
    if (FColumns->GetColumn(i)->GetField() == value) SetSelectedIndex(i);
}

void TCustomVAZideRu::GetDatasetFieldList(std::vector<TField*>& fieldList) {
  fieldList.clear();
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  for (TField* f : *ds->GetFields()) fieldList.push_back(f);
}

void TCustomVAZideRu::SetSortMarkedColumns() {
  // The marked columns in the order of their sort indexes, compacted on purpose: putting each at
  // place SortIndex - 1 would leave empty places where the indexes have gaps (the ORDER BY list
  // and switching multi-column marking off take every entry for a column), grow the list to the
  // size of any index a form or program gives (2^31 entries for one near the int limit), and
  // let two columns of one index push each other out of the sorting.
  std::vector<TColumnEh*> marked;
  for (int i = 0; i < FColumns->GetCount(); i++)
    if (FColumns->GetColumn(i)->GetTitle()->GetSortIndex() > 0) marked.push_back(FColumns->GetColumn(i));
  std::stable_sort(marked.begin(), marked.end(), [](TColumnEh* a, TColumnEh* b) {
    return a->GetTitle()->GetSortIndex() < b->GetTitle()->GetSortIndex();
  });
  FSortMarkedColumns->Clear();
  for (TColumnEh* c : marked) FSortMarkedColumns->Add(c);
}

void TCustomVAZideRu::SaveBookmark() {
  TDataSet* ds = GetDataSet();
  if (!ds || !FDataLink->GetActive()) return;
  if (ViewScroll()) {
    FSavedRec = FIntMemTable->GetRecObject();
    FSavedRecRow = FIntMemTable->GetInstantReadCurRowNum();
    FSavedRecViewCount = FIntMemTable->InstantReadRowCount();
    FSavedBookmark.clear();
    FSavedDistance = 0;
    return;
  }
  int rc = FDataLink->GetRecordCount();
  FSavedDistance = FDataLink->GetActiveRecord() - rc / 2 + (rc + 1) % 2;
  ds->MoveBy(-FSavedDistance);
  FSavedBookmark = ds->GetBookmark();
  ds->MoveBy(FSavedDistance);
}

void TCustomVAZideRu::RestoreBookmark() {
  if (ViewScroll()) {
    // Only the record itself: a record that went away leaves the current record where it is.
    if (FSavedRec) FIntMemTable->SetToRec(FSavedRec);
    return;
  }
  TDataSet* ds = GetDataSet();
  if (!ds || FSavedBookmark.isEmpty() || !ds->BookmarkValid(FSavedBookmark)) return;
  ds->GotoBookmark(FSavedBookmark);
  if (FSavedDistance != 0) ds->MoveBy(FSavedDistance);
}

// ---- following the dataset ----

void TCustomVAZideRu::LinkActive(bool value) {
  if (!value && FRowDetailPanel->GetVisible()) FRowDetailPanel->SetVisible(false);
  FRowEventsRepainted = false;
  CheckIMemTable();
  if (!value) HideEditor();
  FSelection->LinkActive(value);
  FSumList->SetDataSet(GetDataSource() ? GetDataSource()->GetDataSet() : nullptr);
  if (ViewScroll()) {
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
    UpdateRowCount();
  }
  if (IsDestroying()) return;
  LayoutChanged();
  if (value && CanEditorMode()) ShowEditor();
  UpdateScrollBar();
  CheckIMemTable();
  FColumns->ActiveChanged();
}

void TCustomVAZideRu::DataChanged() {
  FBookmarkList->NoteRecords();
  // After the table's row events (a post, an insert, a delete) every changed row is repainted
  // already; any other dataset change may have changed every row.
  const bool rowsOnly = TakeRowEventsRepainted();
  const bool postedAsShown = std::exchange(FPostedAsShown, false);
  // Set again for the next change: the first row event after it finds the rows as they are now.
  const bool inPlace = std::exchange(FRowEventsInPlace, true) && rowsOnly && postedAsShown;
  FEditEntered = false;
  if (!HandleAllocated() || FSumListRecalcing) return;
  if (FRowDetailPanel->GetVisible() && FDataLink->GetActive() && GetDataSet()) {
    // In the view a bookmark is a position: the record itself tells whether it is another one.
    bool other = ViewScroll() ? FIntMemTable->GetRecObject() != FDataLink->GetLastRecObject()
                              : GetDataSet()->GetBookmark() != FDataLink->GetLastBookmark();
    if (other) FRowDetailPanel->SetVisible(false);
  }
  int w = CalcIndicatorColWidth();
  if (w == FIndicatorWidth && inPlace) {
    // A post of the current record as its row showed it: no row, height or position changed.
    InvalidateEditor();
    InvalidateRecordFooter();
    return;
  }
  if (w == FIndicatorWidth) {
    FRepaintRecordRowsOnly = rowsOnly;
    auto restore = Finally([&] { FRepaintRecordRowsOnly = false; });
    UpdateRowCount();
  } else {
    FIndicatorWidth = w;
    FIndicatorChanged = true;
    LayoutChanged();
  }
  UpdateScrollBar();
  UpdateActive();
  InvalidateEditor();
  if (!rowsOnly) {
    Invalidate();
    return;
  }
  // The current record may have been re-read (a cancelled edit) and the footer's values
  // followed the change.
  if (!postedAsShown) InvalidateRecordRow(CurrentRecordRow());
  InvalidateRecordFooter();
}

void TCustomVAZideRu::EditingChanged() {
  FEditEntered = GetDataSet() && GetDataSet()->GetState() == dsEdit;
  // Whether the indicator changes is known once the state settles: an edit posted at once
  // leaves the arrow as it was. The check waits for the paint pass that this asks for (the
  // same pass as the repaint of the changed cells), not for a wake-up of its own.
  if (FIndicatorOffset > 0 && HandleAllocated() && !FIndicatorCheckPending) {
    FIndicatorCheckPending = true;
    // The cell with its lines, as the check invalidates it: the pass shows all it may repaint,
    // and a changed cell of the row beside it falls in the same band of the window's region.
    TRect r;
    GridRectToScreenRect(TGridRect(0, GetRow(), 0, GetRow()), r, true);
    if (!IsRectEmpty(r)) RequestPaintPass(r);
  }
  // The first key typed into an editor opened in browse state puts the record into edit; the
  // editor over the current cell already holds the record's text, the user's caret and any open
  // list, so it is kept as it is: reloading it would select the whole text under the key being
  // typed (which then replaced it) and close the list. Leaving edit state reloads it.
  TInplaceEdit* editor = InplaceEditor();
  if (editor && editor->EditorVisible() && FDataLink->GetEditing() && FInplaceCol == FCurrent) {
    editor->Invalidate();  // the required-value mark follows the edit state
    return;
  }
  InvalidateEditor();
}

void TCustomVAZideRu::PaintPassStarting() {
  if (std::exchange(FIndicatorCheckPending, false)) InvalidateIndicatorIfChanged();
}

void TCustomVAZideRu::InvalidateIndicatorIfChanged() {
  if (FIndicatorOffset <= 0) return;
  TDataSet* ds = GetDataSet();
  const int state = ds ? int(ds->GetState()) : -1;
  if (GetRow() == FIndicatorRow && state == FIndicatorShownState) return;
  InvalidateCell(0, GetRow());
}

void TCustomVAZideRu::UpdateRowCount() {
  if (ViewScroll()) {
    MTUpdateRowCount();
    return;
  }
  int oldRowCount = GetRowCount();
  int l = FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0;
  int h = FStdDefaultRowHeight + l;
  int offset = GetTopDataOffset();
  if (offset >= GetRowCount()) SetRowCount(offset + 1);
  SetFixedRows(offset);
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
  int fixed = 0;
  if (FOptions.Contains(dgTitles)) fixed += FTitleRowHeight + l;
  fixed += h * (offset - GetTitleRows());
  fixed += h * FFooterRowCount + (FFooterRowCount > 0 ? l : 0);
  SetDefaultRowHeight(FStdDefaultRowHeight);
  if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
  SetTopRow(GetFixedRows());
  if (FDataLink->GetActive() && FDataLink->GetRecordCount() > 0 && HandleAllocated()) {
    // One record buffer per row of the client area: all of it can come into view (a scrolled
    // parent shows any part). Past the tallest window nothing can show, however tall the grid is.
    const int shown = std::min(GetClientHeight(), kTallestWindow);
    FDataLink->SetBufferCount(std::max(1, (shown - fixed) / std::max(1, h)));
    SetRowCount(FDataLink->GetRecordCount() + offset);
    SetContraRowCount(FFooterRowCount >= 1 ? FFooterRowCount : 0);
    UpdateActive();
  } else {
    SetRowCount(offset + 1);
    SetContraRowCount(FFooterRowCount);
  }
  if (GetRowCount() != oldRowCount) Invalidate();
}

void TCustomVAZideRu::UpdateActive() {
  if (ViewScroll()) {
    MTScroll(0);
    return;
  }
  if (FDataLink->GetActive() && HandleAllocated() && !IsLoading()) {
    int target = FDataLink->GetActiveRecord() + GetTopDataOffset();
    if (target != GetRow() && target < GetRowCount()) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      MoveColRow(GetCol(), target, true, false);
      InvalidateEditor();
    }
    InvalidateEditorOnTextChange();
  }
}

// The editor shows the column's edit text (a memo's whole text under DrawMemoText, not the
// field's "(MEMO)"): only a change of that text reloads it, else typing is lost to the reload.
void TCustomVAZideRu::InvalidateEditorOnTextChange() {
  TColumnEh* c = GetCurrentColumn();
  if (c && c->GetField() && GetEditorMode() && c->EditText() != FEditText) InvalidateEditor();
}

void TCustomVAZideRu::Scroll(int distance) {
  if (ViewScroll()) {
    MTScroll(distance);
    return;
  }
  if (FRowDetailPanel->GetVisible()) FRowDetailPanel->SetVisible(false);
  if (!HandleAllocated()) return;
  int oldRow = GetRow();
  if (FDataLink->GetActiveRecord() >= DataRowCount()) UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  InvalidateRow(oldRow);
  InvalidateRow(GetRow());
  if (distance != 0) {
    HideEditor();
    // Rows the window can move are moved by the base grid's repaint of the data area; a jump
    // of more than the visible rows repaints everything.
    Invalidate();
    if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
  }
}

bool TCustomVAZideRu::ExtendedScrolling() { return ViewScroll(); }

void TCustomVAZideRu::SetVertScrollInfo(int min, int max, int page, int pos) {
  if (max < min) max = min;  // an empty dataset never gives a range below its start
  FVertBar = {min, max, page, pos};
  if (!HandleAllocated()) return;
  if (FVertScrollBar->GetVisibleMode() != sbNeverShowEh) SetGridScrollInfo(SB_VERT, min, pos, page, max);
  ApplyScrollBarModes();
}

void TCustomVAZideRu::UpdateScrollBar() {
  if (ExtendedScrolling()) {
    MTUpdateVertScrollBar();
    return;
  }
  if (!FDataLink->GetActive()) {
    SetVertScrollInfo(0, 1, 2, 0);
    return;
  }
  TDataSet* ds = GetDataSet();
  if (FSumList->IsSequenced()) {
    int page = std::max(1, DataRowCount());
    int count = FSumList->RecordCount();
    int pos = (ds->GetState() >= dsInsert) ? FVertBar.Pos : FSumList->GetRecNo();
    SetVertScrollInfo(1, count + page - 1, page, pos);
    return;
  }
  int pos = ds->Bof() ? 0 : (ds->Eof() ? 4 : 2);
  SetVertScrollInfo(0, 4, 0, pos);
}

void TCustomVAZideRu::TopLeftChanged() {
  TCustomGridEh::TopLeftChanged();
  if (ViewScroll()) {
    FetchRecordsInView();
    MTUpdateVertScrollBar();
  }
  // The filter editor follows a column scroll and, in a row panel, a scroll by pixels.
  const int horzOffset = GetInCellScrollOffset().X;
  if (FFilterEditMode && (GetLeftCol() != FOldTopLeft.X || horzOffset != FOldHorzInCellOffset)) UpdateFilterEdit(false);
  UpdateHorzExtScrollBar();
  if (FRowDetailPanel->GetVisible()) UpdateRowDetailPanel();
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
  FOldHorzInCellOffset = horzOffset;
}

void TCustomVAZideRu::WMVScroll(TWMVScroll& message) {
  if (ViewScroll() && FDataLink->GetActive()) {
    MTWMVScroll(message);
    return;
  }
  if (!FDataLink->GetActive()) return;
  TDataSet* ds = GetDataSet();
  switch (message.ScrollCode()) {
    case SB_LINEUP: FDataLink->MoveBy(-FDataLink->GetActiveRecord() - 1); break;
    case SB_LINEDOWN: FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord()); break;
    case SB_PAGEUP: FDataLink->MoveBy(-FDataLink->GetActiveRecord() - DataRowCount()); break;
    case SB_PAGEDOWN:
      FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord() + DataRowCount() - 1);
      break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBPOSITION:
      if (FSumList->IsSequenced()) FSumList->SetRecNo(message.ScrollPos());
      break;
    default: break;
  }
  UpdateScrollBar();
}

void TCustomVAZideRu::WMSize(TWMSize& message) {
  TCustomGridEh::WMSize(message);
  if (FUpdateLock > 0) {
    FIndicatorChanged = true;
    return;
  }
  if ((FAutoFitColWidths && !InState(csDesigning)) || FRowPanel->GetActive()) {
    LayoutChanged();
    InvalidateEditor();
  } else {
    UpdateRowCount();
    if (FFilterEditMode) UpdateFilterEdit(false);
  }
  UpdateScrollBar();
  UpdateHorzExtScrollBar();
  if (FRowDetailPanel->GetVisible()) UpdateRowDetailPanel();
}

// ---- the data link ----

int TGridDataLinkEh::MaxMapSize = 0x0FFFFFFF;

TGridDataLinkEh::TGridDataLinkEh(TCustomVAZideRu* grid) : FGrid(grid) { SetVisualControl(true); }

TGridDataLinkEh::~TGridDataLinkEh() = default;

void TGridDataLinkEh::AddMapping(const String& fieldName) {
  if (int(FFieldMap.size()) >= MaxMapSize) throw EInvalidGridOperationEh(String::fromUtf8(kSTooManyColumnsEh));
  TDataSet* ds = GetDataSet();
  TField* f = FSparseMap ? ds->FindField(fieldName) : ds->FieldByName(fieldName);
  if (FFieldMap.capacity() == FFieldMap.size()) FFieldMap.reserve(std::max<size_t>(8, FFieldMap.size() * 2));
  FFieldMap.push_back(f ? f->GetIndex() : -1);
  if (f) f->FreeNotification(FGrid);
}

void TGridDataLinkEh::ClearMapping() { FFieldMap.clear(); }

int TGridDataLinkEh::GetMappedIndex(int colIndex) const {
  if (colIndex < 0 || colIndex >= int(FFieldMap.size())) return -1;
  return FFieldMap[colIndex];
}

TField* TGridDataLinkEh::GetFields(int colIndex) const {
  int i = GetMappedIndex(colIndex);
  TDataSet* ds = GetDataSet();
  if (i < 0 || !ds || i >= ds->GetFields()->GetCount()) return nullptr;
  return ds->GetFields()->Fields(i);
}

bool TGridDataLinkEh::GetDefaultFields() const {
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->GetDefaultFields()) return false;
  if (FSparseMap)
    for (int i : FFieldMap)
      if (i == -1) return false;
  return true;
}

void TGridDataLinkEh::Reset() {
  if (FModified)
    RecordChanged(nullptr);
  else if (GetDataSet())
    GetDataSet()->Cancel();
}

void TGridDataLinkEh::StoreBookmark() {
  if (!GetActive() || !GetDataSet()) return;
  FLastBookmark = GetDataSet()->GetBookmark();
  FLastRecObject = FGrid->GetMemTable() ? FGrid->GetMemTable()->GetRecObject() : nullptr;
}

void TGridDataLinkEh::ActiveChanged() {
  FGrid->LinkActive(GetActive());
  FModified = false;
  StoreBookmark();
}

void TGridDataLinkEh::DataSetChanged() {
  FGrid->DataChanged();
  FModified = false;
  StoreBookmark();
}

void TGridDataLinkEh::DataSetScrolled(int distance) {
  FGrid->Scroll(distance);
  StoreBookmark();
}

void TGridDataLinkEh::LayoutChanged() {
  {
    bool saved = FGrid->FInLinkLayout;
    FGrid->FInLinkLayout = true;
    auto restore = Finally([&] { FGrid->FInLinkLayout = saved; });
    FGrid->LayoutChanged();
  }
  TDataLink::LayoutChanged();
}

void TGridDataLinkEh::RecordChanged(TField* field) {
  FGrid->RecordChanged(field);
  FModified = false;
}

void TGridDataLinkEh::EditingChanged() { FGrid->EditingChanged(); }

void TGridDataLinkEh::FocusControl(TField** field) {
  if (!field || !*field) return;
  FGrid->SetSelectedField(*field);
  if (FGrid->GetSelectedField() == *field && FGrid->AcquireFocus()) {
    *field = nullptr;
    FGrid->ShowEditor();
  }
}

void TGridDataLinkEh::UpdateData() {
  if (FInUpdateData) return;
  FInUpdateData = true;
  auto restore = Finally([&] { FInUpdateData = false; });
  if (FModified) FGrid->UpdateData();
  FModified = false;
}

// ---- writing the edit text back ----

void TCustomVAZideRu::UpdateData() {
  TColumnEh* c = GetCurrentColumn();
  if (!c) return;
  TField* f = c->GetField();
  String text = FEditText;
  if (!f) {
    c->UpdateDataValues(text, Variant(text), true);
    return;
  }
  switch (c->GetColumnType()) {
    case ctPickList: {
      bool found = false;
      for (int i = 0; i < c->GetPickList()->GetCount(); i++)
        found = found || c->GetPickList()->Get(i).compare(text, Qt::CaseInsensitive) == 0;
      if (!found && c->OnNotInList) {
        bool recheck = false;
        c->OnNotInList(c, text, recheck);
      }
      c->UpdateDataValues(text, Variant(text), true);
      return;
    }
    case ctKeyPickList: {
      TStrings* pick = c->GetPickList();
      TStrings* keys = c->GetKeyList();
      int i = pick->IndexOf(text);
      if (i < 0 && !text.isEmpty() && c->OnNotInList) {
        bool recheck = false;
        c->OnNotInList(c, text, recheck);
        if (recheck) i = pick->IndexOf(text);
      }
      Variant value = (i >= 0 && i < keys->GetCount()) ? Variant(keys->Get(i)) : Variant(Null());
      c->UpdateDataValues(text, value, false);
      return;
    }
    default: break;
  }
  if (f->GetFieldKind() == fkLookup && !f->GetKeyFields().isEmpty()) {
    Variant value = FEditValue;
    TDataSet* l = f->GetLookupDataSet();
    if (value.IsNull() && !text.isEmpty() && c->OnNotInList && l) {
      if (!l->Locate(f->GetLookupResultField(), Variant(text), {loCaseInsensitive})) {
        bool recheck = false;
        c->OnNotInList(c, text, recheck);
        if (recheck && l->Locate(f->GetLookupResultField(), Variant(text), {loCaseInsensitive}))
          value = l->GetFieldValue(f->GetLookupKeyFields());
      } else {
        value = l->GetFieldValue(f->GetLookupKeyFields());
      }
    }
    QList<TField*> keys;
    f->GetDataSet()->GetFieldList(keys, f->GetKeyFields());
    bool allModifiable = true;
    for (TField* k : keys) allModifiable = allModifiable && k->GetCanModify();
    if (allModifiable) {
      f->GetDataSet()->Edit();
      c->UpdateDataValues(text, value, false);
    }
    return;
  }
  c->UpdateDataValues(text, Variant(text), true);
}

// ---- editing rules ----

bool TCustomVAZideRu::CanEditorMode() { return FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode; }

bool TCustomVAZideRu::CanEditAcceptKey(Char key) {
  TColumnEh* c = GetCurrentColumn();
  if (!FDataLink->GetActive() || !c) return false;
  return c->CanEditAcceptKey(key);
}

bool TCustomVAZideRu::CanEditModifyText() {
  if (FReadOnly || !FDataLink->GetActive() || FDataLink->GetReadOnly()) return false;
  TColumnEh* c = GetCurrentColumn();
  if (!c || c->GetReadOnly()) return false;
  TField* f = c->GetField();
  if (!f) return false;
  bool modifiable = f->GetCanModify();
  if (f->GetFieldKind() == fkLookup) {
    QList<TField*> keys;
    if (!f->GetKeyFields().isEmpty()) f->GetDataSet()->GetFieldList(keys, f->GetKeyFields());
    modifiable = !keys.isEmpty();
    for (TField* k : keys) modifiable = modifiable && k->GetCanModify();
  }
  if (!modifiable) return false;
  // The column's rule also refuses a large object that is not shown as memo text.
  if (!c->CanModify(false)) return false;
  FDataLink->Edit();
  bool editing = FDataLink->GetEditing();
  if (editing) FDataLink->Modified();
  return editing;
}

bool TCustomVAZideRu::CanEditModify() {
  TColumnEh* c = GetCurrentColumn();
  if ((c && c->GetColumnType() == ctCheckboxes) || FFilterEditMode) return false;
  return CanEditModifyText();
}

bool TCustomVAZideRu::CanEditShow() {
  if (FLayoutLock > 0 || FFilterEditMode) return false;
  if (!TCustomGridEh::CanEditShow()) return false;
  TColumnEh* c = GetCurrentColumn();
  if (!c || !c->CanEditShow()) return false;
  // A group row has no field of its own to edit.
  if (TGroupDataTreeNodeEh* node = GroupNodeOfDataRow(GetRow() - GetTopDataOffset()); node && node->IsGroup())
    return false;
  if (FSelection->GetSelectionType() != gstNon && FOptionsEh.Contains(dghClearSelection) &&
      FAllowedSelections.Contains(gstRectangle))
    return false;
  return true;
}

bool TCustomVAZideRu::CanEditModifyColumn(int index) {
  if (index < 0 || index >= FColumns->GetCount()) return false;
  return FColumns->GetColumn(index)->CanModify(false) && FOptions.Contains(dgEditing);
}

String TCustomVAZideRu::GetEditText(int, int) {
  TColumnEh* c = GetCurrentColumn();
  if (!c) return String();
  return c->GetEditText();
}

// The data link counts as modified only when the editor was allowed to change the text
// (CanEditModifyText); storing the editor's text, as hiding it does, modifies nothing.
void TCustomVAZideRu::SetEditText(int, int, const String& value) { FEditText = value; }

String TCustomVAZideRu::GetEditMask(int, int) {
  TColumnEh* c = GetCurrentColumn();
  return c ? c->GetEditMask() : String();
}

int TCustomVAZideRu::GetEditLimit() {
  // The editor of a key list shows the pick text, not the key: the key field's size says nothing of it.
  if (TColumnEh* c = GetCurrentColumn(); c && c->GetKeyList()->GetCount() > 0) return 0;
  TField* f = GetSelectedField();
  if (f && f->GetDataType() == ftString) return f->GetSize();
  return 0;
}

void TCustomVAZideRu::ShowEditor() {
  if (FFilterEditMode) StopEditFilter();
  TCustomGridEh::ShowEditor();
}

void TCustomVAZideRu::HideEditor() { TCustomGridEh::HideEditor(); }

bool TCustomVAZideRu::DeletePrompt() {
  if (!FOptions.Contains(dgConfirmDelete)) return true;
  String text = String::fromUtf8(FBookmarkList->Count() < 2 ? kSDeleteRecordQuestionEh
                                                            : kSDeleteMultipleRecordsQuestionEh);
  return MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel;
}

bool TCustomVAZideRu::AcquireFocus() {
  if (CanFocus() && !InState(csDesigning)) SetFocus();
  return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TCustomVAZideRu::CellClick(TColumnEh* column) {
  if (OnCellClick) OnCellClick(column);
}
void TCustomVAZideRu::TitleClick(TColumnEh* column) {
  if (OnTitleClick) OnTitleClick(column);
}
void TCustomVAZideRu::ColEnter() {
  SetIme();
  if (OnColEnter) OnColEnter(this);
}
void TCustomVAZideRu::ColExit() {
  if (OnColExit) OnColExit(this);
}
void TCustomVAZideRu::DoSortMarkingChanged() {
  if (OnSortMarkingChanged) OnSortMarkingChanged(this);
}
bool TCustomVAZideRu::CheckTitleButton(int aCol, bool& enabled) {
  if (!OnCheckButton) return false;
  if (aCol < 0 || aCol >= FColumns->GetCount()) {
    enabled = false;
    return true;
  }
  OnCheckButton(this, aCol, FColumns->GetColumn(aCol), enabled);
  return true;
}
void TCustomVAZideRu::DoTitleClick(int aCol, TColumnEh* column) {
  if (OnTitleBtnClick) OnTitleBtnClick(this, aCol, column);
}

void TCustomVAZideRu::ColumnMoved(int fromIndex, int toIndex) {
  int from = RawToDataColumn(fromIndex), to = RawToDataColumn(toIndex);
  if (from >= 0 && from < FColumns->GetCount() && to >= 0 && to < FColumns->GetCount()) {
    FColumns->GetColumn(from)->SetIndex(to);
    if (OnColumnMoved) OnColumnMoved(this, from, to);
  }
}

// ---- the sum list ----

TVAZideRuSumList::TVAZideRuSumList(TCustomVAZideRu* grid) : TDBSumListProducer(grid), FGrid(grid) {
  SetDesignTimeActive(true);
  SumListChanged = [this](TObject*) { FGrid->SumListChanged(); };
  OnRecalcAll = [this](TObject*) { FGrid->SumListRecalcAll(); };
  OnAfterRecalcAll = [this](TObject*) { FGrid->SumListAfterRecalcAll(); };
  Deactivate(false);
}

void TVAZideRuSumList::SetDataSetEvents() {
  // A designed grid only marks the events taken and leaves the dataset's handlers alone.
  if (FGrid->InState(csDesigning)) {
    SetHooked(true);
    return;
  }
  TDBSumListProducer::SetDataSetEvents();
}

void TVAZideRuSumList::ReturnEvents() {
  if (FGrid->InState(csDesigning)) {
    SetHooked(false);
    return;
  }
  TDBSumListProducer::ReturnEvents();
}

void TCustomVAZideRu::SumListChanged() {
  if (HandleAllocated() && FFooterRowCount > 0) InvalidateFooter();
}
void TCustomVAZideRu::SumListRecalcAll() {
  if (OnSumListRecalcAll) OnSumListRecalcAll(this);
}
void TCustomVAZideRu::SumListAfterRecalcAll() {
  if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(this);
}

// ---- streaming ----

void TCustomVAZideRu::DefineProperties(TFiler* filer) { TCustomGridEh::DefineProperties(filer); }

bool TCustomVAZideRu::IsColumnsStoredAgainst(const TCustomVAZideRu* ancestor) const {
  if (!ancestor) return FColumns->GetState() == csCustomized;
  return FColumns->GetState() != ancestor->FColumns->GetState() ||
         !CollectionsEqual(FColumns.get(), ancestor->FColumns.get());
}

void TCustomVAZideRu::GetChildren(const TGetChildProc& proc, TComponent*) {
  if (FRowDetailPanelControl) proc(FRowDetailPanelControl);
}

void TCustomVAZideRu::CreateWnd() {
  TCustomGridEh::CreateWnd();
  if (FAutoFitColWidths || FRowPanel->GetActive()) {
    LayoutChanged();
  } else if (!InState(csLoading)) {
    SetColumnAttributes();
    UpdateRowCount();
    UpdateActive();
  }
  UpdateScrollBar();
  FOriginalImeName = GetImeName();
  FOriginalImeMode = GetImeMode();
}

void TCustomVAZideRu::Loaded() {
  TCustomGridEh::Loaded();
  FDataGrouping->ResetGroupLevelNames();
  UpdateColumnResizeOptions(FOptions);
  if (FColumns->GetCount() > 0) {
    TCustomGridEh::SetColCount(FColumns->GetCount() + FIndicatorOffset);
    if (FAutoFitColWidths && !InState(csDesigning)) {
      FColumns->BeginUpdate();
      auto end = Finally([&] { FColumns->EndUpdate(); });
      for (int i = 0; i < FColumns->GetCount(); i++)
        FColumns->GetColumn(i)->SetAutoFitBaseWidth(FColumns->GetColumn(i)->GetWidth());
      TCustomGridEh::SetScrollBars(ssNone);
    }
  }
  SetSortMarkedColumns();
  if (GetDataSource()) FSumList->Loaded();
  LayoutChanged();
  DeferLayout();
}
