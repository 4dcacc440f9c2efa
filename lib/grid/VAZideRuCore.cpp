// The data grid's core: construction and destruction, the option sets and their couplings,
// the update and layout locks every relayout request goes through, the data link with its field
// map, following a plain dataset through the link's buffer window, the vertical scroll bar,
// writing the edit text back into the field and the editing rules the base grid asks for.
#include <algorithm>
#include <cstdlib>

#include "grid/LibConstsEh.h"
#include "grid/VAZideRu.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

// ---- construction ----

TCustomVAZideRu::TCustomVAZideRu(TComponent* AOwner) : TCustomGridEh(AOwner) { Construct(); }

// The int argument is not used; the flag is set before Construct runs, so it is already true
// during the shared setup.
TCustomVAZideRu::TCustomVAZideRu(TComponent* AOwner, int) : TCustomGridEh(AOwner) {
  FDummyConstructed = true;
  Construct();
}

// Members are set up in a fixed order: the title, footer and indicator fonts copy the grid font,
// and the indicator width, the remembered top-left cell and the standard row height are worked out
// only after everything before them exists. The row and data widths are updated last.
void TCustomVAZideRu::Construct() {
  FRowPanel = std::make_unique<TGridRowPanelEh>(this);
  FIndicatorOffset = 1;
  FOptions = kDefaultDBGridOptions;
  TCustomGridEh::SetScrollBars(ssHorizontal);
  // These base options are set directly. SetOptions later rebuilds only the line, tab, selection,
  // editing and sizing flags it manages from the grid's own option set.
  TCustomGridEh::SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                         goColMoving, goEditing, goTabs, goExtendVertLines});
  FColumnDefValues.reset(CreateColumnDefValues());
  FColumns.reset(CreateColumns());
  FVisibleColumns = std::make_unique<TColumnsEhList>();
  // Two rows and two columns leave room for one fixed row and one fixed column plus one data cell
  // before any dataset is linked.
  TCustomGridEh::SetRowCount(2);
  TCustomGridEh::SetColCount(2);
  FDataLink = std::make_unique<TGridDataLinkEh>(this);
  SetColor(clWindow);
  FFooterColor = clWindow;
  SetParentColor(false);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->Assign(GetFont());
  // Title font changes go to TitleFontChanged, which stops following the parent font and relayouts
  // when titles are shown.
  FTitleFont->OnChange = [this](TObject*) { TitleFontChanged(); };
  SetDefaultDrawing(true);
  FBookmarkList = std::make_unique<TBMListEh>();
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
  // Footer font changes always relayout, because footer rows are part of the fixed height that
  // UpdateRowCount computes.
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
  // The detail control starts hidden with empty bounds. GetChildren hands it to streaming as the
  // grid's only child.
  FRowDetailPanelControl = new TRowDetailPanelControlEh(this);
  FRowDetailPanelControl->SetName(QStringLiteral("RowDetailData"));
  FRowDetailPanelControl->SetVisible(false);
  FRowDetailPanelControl->SetParent(this);
  FRowDetailPanelControl->SetBounds(0, 0, 0, 0);
  UpdateGridDataWidth();
  UpdateGridDataHeight();
}

// Destroying() comes first, so that if detaching the data source reports the link inactive through
// LinkActive, its IsDestroying check returns before any relayout, scroll bar update or editor
// work.
TCustomVAZideRu::~TCustomVAZideRu() {
  Destroying();
  SetDataSource(nullptr);
  FIndicatorTitle.reset();
  // The members are cleared before the table is told, so the grid no longer refers to it while it
  // unregisters this receiver.
  if (FIntMemTable) {
    IMemTableEh* Old = FIntMemTable;
    FIntMemTable = nullptr;
    FIntMemTableComponent = nullptr;
    Old->UnregisterEventReceiver(this);
  }
  FColCellParams.reset();
  // The selection is cleared while the columns and data link it may refer to still exist; they are
  // released after it.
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
// Any kind other than sbHorizontal yields a vertical bar.
TVAZideRuScrollBar* TCustomVAZideRu::CreateScrollBar(TScrollBarKind Kind) {
  if (Kind == sbHorizontal) return new THorzVAZideRuScrollBar(this);
  return new TVertVAZideRuScrollBar(this);
}

// Returns nullptr when there is no link, no data source, or the source has no dataset.
TDataSet* TCustomVAZideRu::GetDataSet() const {
  return FDataLink && FDataLink->GetDataSource() ? FDataLink->GetDataSource()->GetDataSet() : nullptr;
}

// Setting the same source again does nothing. Any other change clears the bookmark list, because
// its bookmarks belong to the old dataset.
void TCustomVAZideRu::SetDataSource(TDataSource* Value) {
  if (!FDataLink || Value == FDataLink->GetDataSource()) return;
  FBookmarkList->Clear();
  FDataLink->SetDataSource(Value);
  // Asks to be told when the source is freed, so that Notification can detach it through
  // SetDataSource(nullptr).
  if (Value) Value->FreeNotification(this);
}

// On removal the grid drops every reference it holds to the freed component: the data source, the
// mem table, the title images, and each column's field, image list and popup menu.
void TCustomVAZideRu::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGridEh::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
  if (FIntMemTableComponent && AComponent == FIntMemTableComponent) {
    FIntMemTable = nullptr;
    FIntMemTableComponent = nullptr;
  }
  if (AComponent == FTitleImages) FTitleImages = nullptr;
  // Columns may already be gone during destruction, so the column sweep is skipped then.
  if (!FColumns) return;
  for (int I = 0; I < FColumns->GetCount(); I++) {
    TColumnEh* C = FColumns->GetColumn(I);
    if (C->GetField() == AComponent) C->DropCachedField();
    if (C->GetImageList() == AComponent) C->SetImageList(nullptr);
    if (C->GetPopupMenu() == AComponent) C->SetPopupMenu(nullptr);
  }
}

// Only a title font change made outside font synchronisation and loading stops the grid from
// following its parent font. A relayout is needed only when the title row is visible.
void TCustomVAZideRu::TitleFontChanged() {
  if (!FChangingFonts && !IsLoading()) SetParentFont(false);
  if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TCustomVAZideRu::FooterFontChanged() { LayoutChanged(); }

// ---- properties that store and relayout ----

void TCustomVAZideRu::SetAutoFitColWidths(bool Value) {
  // At design time only the flag is stored; widths and scroll bars are left as they are.
  if (Value == FAutoFitColWidths) return;
  FAutoFitColWidths = Value;
  if (InState(csDesigning)) return;
  if (!IsLoading()) {
    // Turning fitting on remembers each column's current width as its base, so that turning it off
    // can restore those widths. The horizontal bar is hidden because fitted columns fill the
    // client width.
    if (Value) {
      for (int I = 0; I < FColumns->GetCount(); I++)
        FColumns->GetColumn(I)->SetAutoFitBaseWidth(FColumns->GetColumn(I)->GetWidth());
      TCustomGridEh::SetScrollBars(ssNone);
    } else {
      // The widths are restored in one column update, so the columns are not relaid out once per
      // column.
      FColumns->BeginUpdate();
      auto End = Finally([&] { FColumns->EndUpdate(); });
      for (int I = 0; I < FColumns->GetCount(); I++)
        FColumns->GetColumn(I)->SetWidth(FColumns->GetColumn(I)->GetAutoFitBaseWidth());
      TCustomGridEh::SetScrollBars(ssHorizontal);
    }
  }
  // With fitting on, all columns fit, so the view scrolls back to the first non-fixed column.
  if (Value && GetColCount() > GetFixedCols()) SetLeftCol(GetFixedCols());
  LayoutChanged();
}

void TCustomVAZideRu::SetContraColCount(int Value) {
  // Negative counts and unchanged values leave the layout alone.
  if (Value < 0 || Value == FContraColCountSetting) return;
  FContraColCountSetting = Value;
  LayoutChanged();
}

void TCustomVAZideRu::SetDrawGraphicData(bool Value) {
  if (Value == FDrawGraphicData) return;
  FDrawGraphicData = Value;
  Invalidate();
}
void TCustomVAZideRu::SetDrawMemoText(bool Value) {
  if (Value == FDrawMemoText) return;
  FDrawMemoText = Value;
  Invalidate();
}
void TCustomVAZideRu::SetEditButtonsShowOptions(TEditButtonsShowOptionsEh Value) {
  FEditButtonsShowOptions = Value;
  Invalidate();
}
void TCustomVAZideRu::SetEvenRowColor(TColor Value) {
  FEvenRowColor = Value;
  // The assigned flag records that the colour was set explicitly, even when it equals the default
  // value.
  FEvenRowColorAssigned = true;
  Invalidate();
}
void TCustomVAZideRu::SetOddRowColor(TColor Value) {
  FOddRowColor = Value;
  FOddRowColorAssigned = true;
  Invalidate();
}
void TCustomVAZideRu::SetFooterColor(TColor Value) {
  if (Value == FFooterColor) return;
  FFooterColor = Value;
  Invalidate();
}

void TCustomVAZideRu::SetFooterRowCount(int Value) {
  // A negative count is ignored.
  if (Value < 0 || Value == FFooterRowCount) return;
  FFooterRowCount = Value;
  CheckIMemTable();
  LayoutChanged();
}

void TCustomVAZideRu::SetFrozenCols(int Value) {
  if (Value < 0 || Value == FFrozenCols) return;
  FFrozenCols = Value;
  LayoutChanged();
}

void TCustomVAZideRu::SetMinAutoFitWidth(int Value) {
  FMinAutoFitWidth = Value;
  LayoutChanged();
}

void TCustomVAZideRu::SetReadOnly(bool Value) {
  FReadOnly = Value;
  Invalidate();
}

void TCustomVAZideRu::SetRowHeight(int Value) {
  // Negative heights and line counts clamp to 0. Rows are remeasured after the relayout so that
  // they see the new layout.
  FRowHeight = std::max(0, Value);
  LayoutChanged();
  UpdateAllDataRowHeights();
}
void TCustomVAZideRu::SetRowLines(int Value) {
  FRowLines = std::max(0, Value);
  LayoutChanged();
  UpdateAllDataRowHeights();
}
void TCustomVAZideRu::SetRowSizingAllowed(bool Value) {
  // The flag is kept because SetOptions rebuilds goRowSizing from it each time it runs.
  FRowSizingAllowed = Value;
  TGridOptions O = TCustomGridEh::GetOptions();
  if (Value)
    O.Include(goRowSizing);
  else
    O.Exclude(goRowSizing);
  TCustomGridEh::SetOptions(O);
}
void TCustomVAZideRu::SetTitleHeight(int Value) {
  FTitleHeight = Value;
  LayoutChanged();
}
void TCustomVAZideRu::SetTitleLines(int Value) {
  FTitleLines = Value;
  LayoutChanged();
}
void TCustomVAZideRu::SetTitleImages(TCustomImageList* Value) {
  FTitleImages = Value;
  if (Value) Value->FreeNotification(this);
  LayoutChanged();
}
void TCustomVAZideRu::SetUseMultiTitle(bool Value) {
  FUseMultiTitle = Value;
  LayoutChanged();
}
void TCustomVAZideRu::SetVTitleMargin(int Value) {
  FVTitleMargin = Value;
  LayoutChanged();
}
void TCustomVAZideRu::SetHTitleMargin(int Value) {
  FHTitleMargin = Value;
  LayoutChanged();
}

// ---- option sets ----

void TCustomVAZideRu::SetOptions(TDBGridOptions Value) {
  TDBGridOptions Old = FOptions;
  // Row selection and editing exclude each other. For example, {dgRowSelect, dgEditing, dgTabs}
  // becomes {dgRowSelect, dgTabs}, so goEditing stays off below.
  if (Value.Contains(dgRowSelect)) {
    Value.Exclude(dgEditing);
    Value.Exclude(dgAlwaysShowEditor);
  }
  TGridOptions G = TCustomGridEh::GetOptions();
  // The managed base flags are cleared and rebuilt from Value, FOptionsEh and FRowSizingAllowed.
  // goColSizing and goColMoving are left for UpdateColumnResizeOptions.
  for (TGridOption O : {goFixedVertLine, goVertLine, goFixedHorzLine, goHorzLine, goTabs, goRowSelect, goEditing,
                        goAlwaysShowEditor, goRowSizing, goExtendVertLines})
    G.Exclude(O);
  if (FOptionsEh.Contains(dghExtendVertLines)) G.Include(goExtendVertLines);
  if (FRowSizingAllowed) G.Include(goRowSizing);
  if (Value.Contains(dgColLines)) G += TGridOptions{goFixedVertLine, goVertLine};
  if (Value.Contains(dgRowLines)) G += TGridOptions{goFixedHorzLine, goHorzLine};
  if (Value.Contains(dgTabs)) G.Include(goTabs);
  if (Value.Contains(dgRowSelect)) G.Include(goRowSelect);
  if (Value.Contains(dgEditing)) G.Include(goEditing);
  if (Value.Contains(dgAlwaysShowEditor)) G.Include(goAlwaysShowEditor);
  FOptions = Value;
  TCustomGridEh::SetOptions(G);
  // Leaving row-select mode clears whatever rows were selected.
  if (Old.Contains(dgRowSelect) && !Value.Contains(dgRowSelect)) FSelection->Clear();
  // Runs after FOptions is stored, so it can compare the old and new dgColumnResize.
  if (!IsLoading()) UpdateColumnResizeOptions(Old);
  bool Relayout = false;
  // Only changes to these display-affecting options relayout. For example, toggling dgTabs or
  // dgConfirmDelete alone does not.
  for (TDBGridOption O : {dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect,
                          dgAlwaysShowSelection})
    Relayout = Relayout || Old.Contains(O) != FOptions.Contains(O);
  if (Relayout) LayoutChanged();
  if (InplaceEditor()) InvalidateEditor();
}

void TCustomVAZideRu::SetOptionsEh(TVAZideRuOptions Value) {
  TVAZideRuOptions Old = FOptionsEh;
  FOptionsEh = Value;
  if (Old.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking)) {
    // Only the first sort-marked column keeps its marker.
    std::vector<TColumnEh*> Marked;
    // Starting at index 1 collects every marked column except the first, which keeps its marker.
    for (int I = 1; I < FSortMarkedColumns->Count(); I++) Marked.push_back(FSortMarkedColumns->GetColumn(I));
    FColumns->BeginUpdate();
    {
      auto End = Finally([&] { FColumns->EndUpdate(); });
      for (TColumnEh* C : Marked) {
        C->GetTitle()->SetSortMarker(smNoneEh);
        C->GetTitle()->SetSortIndex(0);
      }
      // The surviving marker is renumbered to 1, and the cleared ones get 0, so a single-sort
      // index sequence remains.
      if (FSortMarkedColumns->Count() > 0) FSortMarkedColumns->GetColumn(0)->GetTitle()->SetSortIndex(1);
    }
  }
  // Passing the current FOptions as the old set means dgColumnResize counts as unchanged. The
  // resize flag then follows the Eh options: it is set only when both dghColumnResize and
  // dghColumnMove are set.
  if (!IsLoading()) UpdateColumnResizeOptions(FOptions);
  TGridOptions G = TCustomGridEh::GetOptions();
  if (Value.Contains(dghExtendVertLines))
    G.Include(goExtendVertLines);
  else
    G.Exclude(goExtendVertLines);
  TCustomGridEh::SetOptions(G);
  // Rows are remeasured only when automatic row-height fitting was switched on or off.
  if (Old.Contains(dghAutoFitRowHeight) != Value.Contains(dghAutoFitRowHeight)) UpdateAllDataRowHeights();
  LayoutChanged();
}

// When dgColumnResize changes, both Eh flags are added or removed with it. When it stays the same,
// it is derived from the Eh pair instead. The base sizing and moving flags then mirror the Eh
// flags one for one.
void TCustomVAZideRu::UpdateColumnResizeOptions(TDBGridOptions OldOptions) {
  bool Was = OldOptions.Contains(dgColumnResize), Now = FOptions.Contains(dgColumnResize);
  if (Now && !Was) {
    FOptionsEh += TVAZideRuOptions{dghColumnResize, dghColumnMove};
  } else if (!Now && Was) {
    FOptionsEh -= TVAZideRuOptions{dghColumnResize, dghColumnMove};
  } else if (FOptionsEh.Contains(dghColumnResize) && FOptionsEh.Contains(dghColumnMove)) {
    FOptions.Include(dgColumnResize);
  } else {
    FOptions.Exclude(dgColumnResize);
  }
  TGridOptions G = TCustomGridEh::GetOptions();
  if (FOptionsEh.Contains(dghColumnResize))
    G.Include(goColSizing);
  else
    G.Exclude(goColSizing);
  if (FOptionsEh.Contains(dghColumnMove))
    G.Include(goColMoving);
  else
    G.Exclude(goColMoving);
  TCustomGridEh::SetOptions(G);
}

// ---- update and layout locks ----

void TCustomVAZideRu::BeginUpdate() { ++FUpdateLock; }

// Unmatched calls leave the count at 0 rather than making it negative.
void TCustomVAZideRu::EndUpdate() {
  if (FUpdateLock > 0) --FUpdateLock;
}

// Each layout level also holds an update level. Only the outermost level starts a column update,
// so nested layouts share one.
void TCustomVAZideRu::BeginLayout() {
  BeginUpdate();
  if (FLayoutLock == 0) FColumns->BeginUpdate();
  ++FLayoutLock;
}

void TCustomVAZideRu::EndLayout() {
  if (FLayoutLock == 0) return;
  // The counters drop and the columns' update ends also when the layout raises.
  auto Unlock = Finally([&] {
    // The checks come before the decrement, so only the outermost level ends the column update.
    // That is the level that began it.
    if (FLayoutLock == 1) FColumns->EndUpdate();
    if (FLayoutLock > 0) --FLayoutLock;
    EndUpdate();
  });
  // Only the outermost EndLayout runs the layout, while both locks are still held. Inner levels
  // just unwind.
  if (FLayoutLock == 1) InternalLayout();
}

// Unwinds a layout level exactly as EndLayout does, without running the layout.
void TCustomVAZideRu::CancelLayout() {
  if (FLayoutLock == 0) return;
  if (FLayoutLock == 1) FColumns->EndUpdate();
  --FLayoutLock;
  EndUpdate();
}

// Refused while any update or layout lock is held, so LayoutChanged never nests a layout inside a
// running one.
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
  // Posts the deferred-layout message only when none is already waiting, so repeated requests
  // collapse into one.
  if (HandleAllocated() && !PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, false)) PostMessage(WM_DEFERLAYOUTEH, 0, 0);
  // Then drops one layout level and one more update level. With no lock held, both calls change
  // nothing, because the counters stop at 0.
  CancelLayout();
  EndUpdate();
}

void TCustomVAZideRu::Dispatch(TMessage& Message) {
  // The deferred-layout message runs the layout if the locks are free; otherwise it posts itself
  // again to retry later.
  if (Message.Msg == WM_DEFERLAYOUTEH) {
    if (AcquireLayoutLock())
      EndLayout();
    else
      DeferLayout();
    return;
  }
  TCustomGridEh::Dispatch(Message);
}

// ---- columns, rows and fields ----

int TCustomVAZideRu::RawToDataColumn(int ACol) const { return ACol - FIndicatorOffset; }

int TCustomVAZideRu::DataToRawColumn(int ACol) const {
  // While the row panel is active, every data column maps to raw column FIndicatorOffset. For
  // example, data column 3 gives raw column 4 normally and raw column 1 with the panel.
  if (FRowPanel->GetActive()) return FIndicatorOffset;
  return ACol + FIndicatorOffset;
}

void TCustomVAZideRu::SetRowCount(int Value) {
  // The current row is moved into range before the count shrinks. For example, row 7 with a new
  // count of 5 moves to row 4 first.
  if (GetRow() >= Value && Value > 0) MoveColRow(GetCol(), Value - 1, false, false);
  TCustomGridEh::SetRowCount(Value);
}

void TCustomVAZideRu::SetCol(int Value) {
  // Raw columns from FIndicatorOffset up to, but not including, the fixed-column count are frozen
  // data columns. Every other column goes through the base grid.
  if (Value >= GetFixedCols() || Value < FIndicatorOffset) {
    TCustomGridEh::SetCol(Value);
    return;
  }
  // A frozen data column is reached without changing the left column.
  MoveColRow(Value, GetRow(), true, false);
}

int TCustomVAZideRu::GetSelectedIndex() const { return RawToDataColumn(GetCol()); }

void TCustomVAZideRu::SetSelectedIndex(int Value) { SetCol(DataToRawColumn(Value)); }

// Returns nullptr for the indicator column (data index -1) and for any index past the last column.
TColumnEh* TCustomVAZideRu::GetCurrentColumn() const {
  int I = GetSelectedIndex();
  if (I < 0 || I >= FColumns->GetCount()) return nullptr;
  return FColumns->GetColumn(I);
}

TField* TCustomVAZideRu::GetSelectedField() const {
  TColumnEh* C = GetCurrentColumn();
  return C ? C->GetField() : nullptr;
}

void TCustomVAZideRu::SetSelectedField(TField* Value) {
  // A null field is ignored. If several columns show the field, the last one is selected, because
  // the loop does not stop at the first match.
  if (!Value) return;
  for (int I = 0; I < FColumns->GetCount(); I++)
    if (FColumns->GetColumn(I)->GetField() == Value) SetSelectedIndex(I);
}

void TCustomVAZideRu::GetDatasetFieldList(std::vector<TField*>& FieldList) {
  FieldList.clear();
  TDataSet* DS = GetDataSet();
  if (!DS) return;
  for (TField* F : *DS->GetFields()) FieldList.push_back(F);
}

// Collects every column with a sort marker and orders them by sort index. The stable sort keeps
// columns with equal indices in column order.
void TCustomVAZideRu::RebuildSortMarkedColumns() {
  std::vector<TColumnEh*> Marked;
  for (int I = 0; I < FColumns->GetCount(); I++)
    if (FColumns->GetColumn(I)->GetTitle()->GetSortMarker() != smNoneEh) Marked.push_back(FColumns->GetColumn(I));
  std::stable_sort(Marked.begin(), Marked.end(), [](TColumnEh* A, TColumnEh* B) {
    return A->GetTitle()->GetSortIndex() < B->GetTitle()->GetSortIndex();
  });
  FSortMarkedColumns->Clear();
  for (TColumnEh* C : Marked) FSortMarkedColumns->Add(C);
}

void TCustomVAZideRu::SaveBookmark() {
  TDataSet* DS = GetDataSet();
  if (!DS || !FDataLink->GetActive()) return;
  if (ViewScroll()) {
    FSavedRec = FIntMemTable->GetRecObject();
    FSavedRecRow = FIntMemTable->GetInstantReadCurRowNum();
    FSavedRecViewCount = FIntMemTable->InstantReadRowCount();
    FSavedBookmark.clear();
    FSavedDistance = 0;
    return;
  }
  int RC = FDataLink->GetRecordCount();
  // Picks the buffer row at RC/2 - (RC+1)%2. For example, RC=5 gives row 2, and RC=4 gives row 1.
  // With RC=5 and active record 4, the distance is 2. Moving back, reading the bookmark and moving
  // forward leaves the current record unchanged.
  FSavedDistance = FDataLink->GetActiveRecord() - RC / 2 + (RC + 1) % 2;
  DS->MoveBy(-FSavedDistance);
  FSavedBookmark = DS->GetBookmark();
  DS->MoveBy(FSavedDistance);
}

void TCustomVAZideRu::RestoreBookmark() {
  if (ViewScroll()) {
    // Only the record itself: a record that went away leaves the current record where it is.
    if (FSavedRec) FIntMemTable->SetToRec(FSavedRec);
    return;
  }
  TDataSet* DS = GetDataSet();
  // Nothing happens when there is no dataset, no saved bookmark, or the saved record no longer
  // exists.
  if (!DS || FSavedBookmark.isEmpty() || !DS->BookmarkValid(FSavedBookmark)) return;
  DS->GotoBookmark(FSavedBookmark);
  // After the middle record is found again, the same distance leads back to the record that was
  // current when the bookmark was saved.
  if (FSavedDistance != 0) DS->MoveBy(FSavedDistance);
}

// ---- following the dataset ----

void TCustomVAZideRu::LinkActive(bool Value) {
  if (!Value && FRowDetailPanel->GetVisible()) FRowDetailPanel->SetVisible(false);
  CheckIMemTable();
  if (!Value) HideEditor();
  FSelection->LinkActive(Value);
  FSumList->SetDataSet(GetDataSource() ? GetDataSource()->GetDataSet() : nullptr);
  if (ViewScroll()) {
    // In view scrolling the mem-table view is told its data changed and the row count is taken
    // from it before any relayout.
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
    UpdateRowCount();
  }
  // During destruction the grid stops here and skips relayout, editor display and scroll bar
  // updates.
  if (IsDestroying()) return;
  LayoutChanged();
  // An activated link shows the editor at once only when dgAlwaysShowEditor is set.
  if (Value && CanEditorMode()) ShowEditor();
  UpdateScrollBar();
  CheckIMemTable();
  FColumns->ActiveChanged();
}

void TCustomVAZideRu::DataChanged() {
  // Skipped before the window exists and while the sum list is recalculating, which would
  // otherwise repaint on every recalculated record.
  if (!HandleAllocated() || FSumListRecalcing) return;
  if (FRowDetailPanel->GetVisible() && FDataLink->GetActive() && GetDataSet()) {
    // In the view a bookmark is a position: the record itself tells whether it is another one.
    bool Other = ViewScroll() ? FIntMemTable->GetRecObject() != FDataLink->GetLastRecObject()
                              : GetDataSet()->GetBookmark() != FDataLink->GetLastBookmark();
    if (Other) FRowDetailPanel->SetVisible(false);
  }
  // A changed indicator width needs a full relayout. Otherwise only the row count is brought up to
  // date with the buffer.
  int W = CalcIndicatorColWidth();
  if (W == FIndicatorWidth) {
    UpdateRowCount();
  } else {
    FIndicatorWidth = W;
    FIndicatorChanged = true;
    LayoutChanged();
  }
  UpdateScrollBar();
  UpdateActive();
  InvalidateEditor();
  Invalidate();
}

void TCustomVAZideRu::RecordChanged(TField*) {
  if (!HandleAllocated()) return;
  if (ViewScroll()) {
    // In the view, R is the current row within the fetched rows, and the grid row lies R plus the
    // top data offset lower. A negative R means no current row, so nothing is redrawn.
    int R = FIntMemTable->GetInstantReadCurRowNum();
    if (R >= 0) InvalidateRow(R + GetTopDataOffset());
  } else {
    InvalidateRow(GetRow());
  }
  TField* F = GetSelectedField();
  // The editor is refreshed only when the field's text differs from what is being edited.
  if (F && GetEditorMode() && F->GetText() != FEditText) InvalidateEditor();
  Invalidate();
}

void TCustomVAZideRu::EditingChanged() {
  // The indicator cell of the current row is redrawn only when an indicator column exists.
  if (FIndicatorOffset > 0) InvalidateCell(0, GetRow());
  InvalidateEditor();
}

void TCustomVAZideRu::UpdateRowCount() {
  if (ViewScroll()) {
    MTUpdateRowCount();
    return;
  }
  int OldRowCount = GetRowCount();
  // L is the grid line width, counted only when row lines are drawn. Each data row then takes H =
  // FStdDefaultRowHeight + L pixels.
  int L = FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0;
  int H = FStdDefaultRowHeight + L;
  int Offset = GetTopDataOffset();
  // Keeps at least one row below the fixed rows before they are set.
  if (Offset >= GetRowCount()) SetRowCount(Offset + 1);
  SetFixedRows(Offset);
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
  // Fixed is the height used by the title row, the other top rows and the footers. For example,
  // with title height 24, L=1, H=18, one top row that is the title and no footers, Fixed is 25.
  int Fixed = 0;
  if (FOptions.Contains(dgTitles)) Fixed += FTitleRowHeight + L;
  Fixed += H * (Offset - GetTitleRows());
  Fixed += H * FFooterRowCount + (FFooterRowCount > 0 ? L : 0);
  SetDefaultRowHeight(FStdDefaultRowHeight);
  if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
  SetTopRow(GetFixedRows());
  if (FDataLink->GetActive() && FDataLink->GetRecordCount() > 0 && HandleAllocated()) {
    // The buffer holds as many records as fit in the rest of the client area, at least 1. For
    // example, a client height of 400 with Fixed=25 and H=18 gives (400-25)/18 = 20.
    FDataLink->SetBufferCount(std::max(1, (GetClientHeight() - Fixed) / std::max(1, H)));
    // One grid row for each buffered record, below the top rows.
    SetRowCount(FDataLink->GetRecordCount() + Offset);
    SetContraRowCount(FFooterRowCount >= 1 ? FFooterRowCount : 0);
    UpdateActive();
  } else {
    // With no records, one empty data row remains and the footers stay visible.
    SetRowCount(Offset + 1);
    SetContraRowCount(FFooterRowCount);
  }
  if (GetRowCount() != OldRowCount) Invalidate();
}

void TCustomVAZideRu::UpdateActive() {
  if (ViewScroll()) {
    MTScroll(0);
    return;
  }
  if (FDataLink->GetActive() && HandleAllocated() && !IsLoading()) {
    // The grid row of the active record lies the top data offset lower. For example, active record
    // 3 with offset 1 is row 4. Targets beyond the row count are not moved to.
    int Target = FDataLink->GetActiveRecord() + GetTopDataOffset();
    if (Target != GetRow() && Target < GetRowCount()) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      MoveColRow(GetCol(), Target, true, false);
      InvalidateEditor();
    }
    TField* F = GetSelectedField();
    if (F && GetEditorMode() && F->GetText() != FEditText) InvalidateEditor();
  }
}

void TCustomVAZideRu::Scroll(int Distance) {
  if (ViewScroll()) {
    MTScroll(Distance);
    return;
  }
  if (FRowDetailPanel->GetVisible()) FRowDetailPanel->SetVisible(false);
  if (!HandleAllocated()) return;
  int OldRow = GetRow();
  // When the active record lies past the rows shown, the buffer outgrew the rows and they are
  // recounted.
  if (FDataLink->GetActiveRecord() >= DataRowCount()) UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  InvalidateRow(OldRow);
  InvalidateRow(GetRow());
  if (Distance != 0) {
    HideEditor();
    // Rows the window can move are moved by the base grid's repaint of the data area; a jump
    // of more than the visible rows repaints everything.
    Invalidate();
    if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
  }
}

bool TCustomVAZideRu::ExtendedScrolling() { return ViewScroll(); }

void TCustomVAZideRu::SetVertScrollInfo(int Min, int Max, int Page, int Pos) {
  if (Max < Min) Max = Min;  // an empty dataset never gives a range below its start
  FVertBar = {Min, Max, Page, Pos};
  // The values are stored even when the bar is not shown, so UpdateScrollBar can reuse the last
  // position.
  if (!HandleAllocated() || !FVertScrollBar->GetVisible() || FVertScrollBar->GetVisibleMode() == sbNeverShowEh)
    return;
  TScrollInfo Si;
  Si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  Si.nMin = Min;
  Si.nMax = Max;
  Si.nPage = UINT(std::max(0, Page));
  Si.nPos = Pos;
  SetScrollInfo(SB_VERT, Si, true);
}

// Three ranges are possible. An inactive link gets a page that covers the whole range. A sequenced
// sum list gives a true record scale. Otherwise there is a five-step bar: 0 at the start, 4 at the
// end and 2 in between.
void TCustomVAZideRu::UpdateScrollBar() {
  if (ExtendedScrolling()) {
    MTUpdateVertScrollBar();
    return;
  }
  if (!FDataLink->GetActive()) {
    SetVertScrollInfo(0, 1, 2, 0);
    return;
  }
  TDataSet* DS = GetDataSet();
  if (FSumList->IsSequenced()) {
    int Page = std::max(1, DataRowCount());
    int Count = FSumList->RecordCount();
    // In dataset states ordered at or after dsInsert, the bar keeps its last position instead of
    // asking for a record number.
    int Pos = (DS->GetState() >= dsInsert) ? FVertBar.Pos : FSumList->GetRecNo();
    // The range ends one page past the last record, so the thumb can reach it. For example, 100
    // records with 20 rows visible give range 1..119 with page 20.
    SetVertScrollInfo(1, Count + Page - 1, Page, Pos);
    return;
  }
  int Pos = DS->Bof() ? 0 : (DS->Eof() ? 4 : 2);
  SetVertScrollInfo(0, 4, 0, Pos);
}

void TCustomVAZideRu::TopLeftChanged() {
  TCustomGridEh::TopLeftChanged();
  if (ViewScroll()) {
    // In view scrolling a new top row may reveal rows not yet fetched, so they are fetched before
    // the bar is updated.
    FetchRecordsInView();
    MTUpdateVertScrollBar();
  }
  FOldTopLeft = GridCoord(GetLeftCol(), GetTopRow());
}

void TCustomVAZideRu::WMVScroll(TWMVScroll& Message) {
  if (ViewScroll() && FDataLink->GetActive()) {
    MTWMVScroll(Message);
    return;
  }
  if (!FDataLink->GetActive()) return;
  TDataSet* DS = GetDataSet();
  switch (Message.ScrollCode()) {
    // Moves to the record just above the buffer. For example, with active record 3, MoveBy(-4)
    // reaches one row above buffer row 0.
    case SB_LINEUP: FDataLink->MoveBy(-FDataLink->GetActiveRecord() - 1); break;
    // Moves to the record just past the last buffered one. For example, 20 buffered records with
    // active record 3 give MoveBy(17).
    case SB_LINEDOWN: FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord()); break;
    case SB_PAGEUP: FDataLink->MoveBy(-FDataLink->GetActiveRecord() - DataRowCount()); break;
    case SB_PAGEDOWN:
      // For example, with 20 records, active record 3 and 20 visible rows, MoveBy(36) reaches the
      // last row of the next page.
      FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord() + DataRowCount() - 1);
      break;
    case SB_TOP: DS->First(); break;
    case SB_BOTTOM: DS->Last(); break;
    case SB_THUMBPOSITION:
      // Thumb positions are honoured only with a sequenced sum list; other bars have no record
      // scale. Tracking codes are ignored.
      if (FSumList->IsSequenced()) FSumList->SetRecNo(Message.ScrollPos());
      break;
    default: break;
  }
  UpdateScrollBar();
}

void TCustomVAZideRu::WMSize(TWMSize& Message) {
  TCustomGridEh::WMSize(Message);
  // While an update is held, the resize is only flagged and the row recount waits.
  if (FUpdateLock > 0) {
    FIndicatorChanged = true;
    return;
  }
  // Fitted widths and the row panel depend on client width, so they need a full relayout. A plain
  // resize only recounts rows.
  if (FAutoFitColWidths || FRowPanel->GetActive())
    LayoutChanged();
  else
    UpdateRowCount();
  UpdateScrollBar();
}

// ---- the data link ----

int TGridDataLinkEh::MaxMapSize = 0x0FFFFFFF;

// Marks the link as serving a visual control.
TGridDataLinkEh::TGridDataLinkEh(TCustomVAZideRu* Grid) : FGrid(Grid) { SetVisualControl(true); }

TGridDataLinkEh::~TGridDataLinkEh() = default;

void TGridDataLinkEh::AddMapping(const String& FieldName) {
  // Throws once the map holds MaxMapSize entries.
  if (int(FFieldMap.size()) >= MaxMapSize) throw EInvalidGridOperationEh(String::fromUtf8(kSTooManyColumnsEh));
  TDataSet* DS = GetDataSet();
  // A sparse map looks names up with FindField and stores -1 for names it cannot find; otherwise
  // FieldByName is used.
  TField* F = FSparseMap ? DS->FindField(FieldName) : DS->FieldByName(FieldName);
  // Capacity doubles when full, starting at 8.
  if (FFieldMap.capacity() == FFieldMap.size()) FFieldMap.reserve(std::max<size_t>(8, FFieldMap.size() * 2));
  FFieldMap.push_back(F ? F->GetIndex() : -1);
  // The grid asks to be told when each mapped field is freed, so Notification can drop the
  // columns' cached fields.
  if (F) F->FreeNotification(FGrid);
}

void TGridDataLinkEh::ClearMapping() { FFieldMap.clear(); }

int TGridDataLinkEh::GetMappedIndex(int ColIndex) const {
  // Columns outside the map give -1, meaning no field.
  if (ColIndex < 0 || ColIndex >= int(FFieldMap.size())) return -1;
  return FFieldMap[ColIndex];
}

TField* TGridDataLinkEh::GetFields(int ColIndex) const {
  int I = GetMappedIndex(ColIndex);
  TDataSet* DS = GetDataSet();
  // Unmapped columns, a missing dataset and indices beyond the current field count all give
  // nullptr.
  if (I < 0 || !DS || I >= DS->GetFields()->GetCount()) return nullptr;
  return DS->GetFields()->Fields(I);
}

// True only when the dataset uses default fields and, for a sparse map, every column found its
// field.
bool TGridDataLinkEh::GetDefaultFields() const {
  TDataSet* DS = GetDataSet();
  if (!DS || !DS->GetDefaultFields()) return false;
  if (FSparseMap)
    for (int I : FFieldMap)
      if (I == -1) return false;
  return true;
}

// Pending edits are redrawn from the record and the modified flag is cleared. Without pending
// edits, the dataset's edit is cancelled.
void TGridDataLinkEh::Reset() {
  if (FModified)
    RecordChanged(nullptr);
  else if (GetDataSet())
    GetDataSet()->Cancel();
}

// Remembers the current bookmark and mem-table record. DataChanged compares against these to tell
// whether the current record changed.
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

void TGridDataLinkEh::DataSetScrolled(int Distance) {
  FGrid->Scroll(Distance);
  StoreBookmark();
}

void TGridDataLinkEh::LayoutChanged() {
  {
    // The flag is raised only for the grid's relayout and is restored even if it throws, before
    // the base link's handler runs.
    bool Saved = FGrid->FInLinkLayout;
    FGrid->FInLinkLayout = true;
    auto Restore = Finally([&] { FGrid->FInLinkLayout = Saved; });
    FGrid->LayoutChanged();
  }
  TDataLink::LayoutChanged();
}

void TGridDataLinkEh::RecordChanged(TField* Field) {
  FGrid->RecordChanged(Field);
  FModified = false;
}

void TGridDataLinkEh::EditingChanged() { FGrid->EditingChanged(); }

void TGridDataLinkEh::FocusControl(TField** Field) {
  // Field is cleared only when the grid selected it and took focus, which tells the caller the
  // focus request was handled.
  if (!Field || !*Field) return;
  FGrid->SetSelectedField(*Field);
  if (FGrid->GetSelectedField() == *Field && FGrid->AcquireFocus()) {
    *Field = nullptr;
    FGrid->ShowEditor();
  }
}

void TGridDataLinkEh::UpdateData() {
  // Reentrant calls return at once. The modified flag is cleared whether or not a write was
  // needed.
  if (FInUpdateData) return;
  FInUpdateData = true;
  auto Restore = Finally([&] { FInUpdateData = false; });
  if (FModified) FGrid->UpdateData();
  FModified = false;
}

// ---- writing the edit text back ----

void TCustomVAZideRu::UpdateData() {
  TColumnEh* C = GetCurrentColumn();
  if (!C) return;
  TField* F = C->GetField();
  String Text = FEditText;
  // Columns without a field receive the text as both display text and value.
  if (!F) {
    C->UpdateDataValues(Text, Variant(Text), true);
    return;
  }
  switch (C->GetColumnType()) {
    case ctPickList: {
      bool Found = false;
      // Searches the pick list without case. Unlisted text is offered to OnNotInList, and the text
      // is written either way.
      for (int I = 0; I < C->GetPickList()->Count(); I++)
        Found = Found || C->GetPickList()->Get(I).compare(Text, Qt::CaseInsensitive) == 0;
      if (!Found && C->OnNotInList) {
        bool Recheck = false;
        C->OnNotInList(C, Text, Recheck);
      }
      C->UpdateDataValues(Text, Variant(Text), true);
      return;
    }
    case ctKeyPickList: {
      TStrings* Pick = C->GetPickList();
      TStrings* Keys = C->GetKeyList();
      // The key at the pick list's matching index becomes the value. When there is no match or the
      // key list is shorter, the value is Null. Empty text is not offered to the handler.
      int I = Pick->IndexOf(Text);
      if (I < 0 && !Text.isEmpty() && C->OnNotInList) {
        bool Recheck = false;
        C->OnNotInList(C, Text, Recheck);
        if (Recheck) I = Pick->IndexOf(Text);
      }
      Variant Value = (I >= 0 && I < Keys->Count()) ? Variant(Keys->Get(I)) : Variant(Null());
      C->UpdateDataValues(Text, Value, false);
      return;
    }
    default: break;
  }
  // For a lookup field with key fields, the value comes from the edit value. When that is Null but
  // text is present, the lookup dataset is searched by result field without case, and the key
  // values of the match are used.
  if (F->GetFieldKind() == fkLookup && !F->GetKeyFields().isEmpty()) {
    Variant Value = FEditValue;
    TDataSet* L = F->GetLookupDataSet();
    if (Value.IsNull() && !Text.isEmpty() && C->OnNotInList && L) {
      if (!L->Locate(F->GetLookupResultField(), Variant(Text), {loCaseInsensitive})) {
        bool Recheck = false;
        C->OnNotInList(C, Text, Recheck);
        if (Recheck && L->Locate(F->GetLookupResultField(), Variant(Text), {loCaseInsensitive}))
          Value = L->GetFieldValue(F->GetLookupKeyFields());
      } else {
        Value = L->GetFieldValue(F->GetLookupKeyFields());
      }
    }
    QList<TField*> Keys;
    F->GetDataSet()->GetFieldList(Keys, F->GetKeyFields());
    // The write is made only when every key field can be changed, after the field's dataset is put
    // into edit mode.
    bool AllModifiable = true;
    for (TField* K : Keys) AllModifiable = AllModifiable && K->GetCanModify();
    if (AllModifiable) {
      F->GetDataSet()->Edit();
      C->UpdateDataValues(Text, Value, false);
    }
    return;
  }
  C->UpdateDataValues(Text, Variant(Text), true);
}

// ---- editing rules ----

bool TCustomVAZideRu::CanEditorMode() { return FOptions.Contains(dgAlwaysShowEditor); }

bool TCustomVAZideRu::CanEditAcceptKey(Char Key) {
  TColumnEh* C = GetCurrentColumn();
  // An inactive link or the indicator column accepts no key.
  if (!FDataLink->GetActive() || !C) return false;
  return C->CanEditAcceptKey(Key);
}

bool TCustomVAZideRu::CanEditModifyText() {
  if (FReadOnly || !FDataLink->GetActive() || FDataLink->GetReadOnly()) return false;
  TColumnEh* C = GetCurrentColumn();
  if (!C || C->GetReadOnly()) return false;
  TField* F = C->GetField();
  if (!F) return false;
  bool Modifiable = F->GetCanModify();
  // A lookup field is changeable only through its key fields. It needs at least one, and all of
  // them must be changeable.
  if (F->GetFieldKind() == fkLookup) {
    QList<TField*> Keys;
    if (!F->GetKeyFields().isEmpty()) F->GetDataSet()->GetFieldList(Keys, F->GetKeyFields());
    Modifiable = !Keys.isEmpty();
    for (TField* K : Keys) Modifiable = Modifiable && K->GetCanModify();
  }
  if (!Modifiable) return false;
  // Blob fields are edited only with an OnSetText handler, or as memo or CLOB text when memo text
  // drawing is on.
  if (F->IsBlob() && !F->OnSetText && !(FDrawMemoText && (F->GetDataType() == ftMemo || F->GetDataType() == ftOraClob)))
    return false;
  if (!C->CanModify(false)) return false;
  // Checking has a side effect: the link is put into edit mode, marked modified when that
  // succeeds, and the result tells whether editing began.
  FDataLink->Edit();
  bool Editing = FDataLink->GetEditing();
  if (Editing) FDataLink->Modified();
  return Editing;
}

bool TCustomVAZideRu::CanEditModify() {
  TColumnEh* C = GetCurrentColumn();
  // Checkbox columns are changed by clicks, never by edited text.
  if (C && C->GetColumnType() == ctCheckboxes) return false;
  return CanEditModifyText();
}

bool TCustomVAZideRu::CanEditShow() {
  // No editor appears while a layout is in progress.
  if (FLayoutLock > 0) return false;
  if (!TCustomGridEh::CanEditShow()) return false;
  TColumnEh* C = GetCurrentColumn();
  if (!C || !C->CanEditShow()) return false;
  // With selection clearing on and rectangle selection allowed, an existing selection keeps the
  // editor hidden.
  if (FSelection->GetSelectionType() != gstNon && FOptionsEh.Contains(dghClearSelection) &&
      FAllowedSelections.Contains(gstRectangle))
    return false;
  return true;
}

bool TCustomVAZideRu::CanEditModifyColumn(int Index) {
  // Out-of-range indices are refused. Otherwise both the column and the dgEditing option must
  // allow changes.
  if (Index < 0 || Index >= FColumns->GetCount()) return false;
  return FColumns->GetColumn(Index)->CanModify(false) && FOptions.Contains(dgEditing);
}

String TCustomVAZideRu::GetEditText(int, int) {
  TColumnEh* C = GetCurrentColumn();
  if (!C) return String();
  return C->GetEditText();
}

void TCustomVAZideRu::SetEditText(int, int, const String& Value) {
  // Marking the link modified is what later makes the link's UpdateData write this text back.
  FEditText = Value;
  FDataLink->Modified();
}

String TCustomVAZideRu::GetEditMask(int, int) {
  TColumnEh* C = GetCurrentColumn();
  return C ? C->GetEditMask() : String();
}

int TCustomVAZideRu::GetEditLimit() {
  TField* F = GetSelectedField();
  // String fields limit input to their size; every other field gives 0.
  if (F && F->GetDataType() == ftString) return F->GetSize();
  return 0;
}

void TCustomVAZideRu::ShowEditor() { TCustomGridEh::ShowEditor(); }

void TCustomVAZideRu::HideEditor() { TCustomGridEh::HideEditor(); }

bool TCustomVAZideRu::DeletePrompt() {
  if (!FOptions.Contains(dgConfirmDelete)) return true;
  // The multiple-records question is used when two or more bookmarks are held. Any answer other
  // than Cancel confirms.
  String Text = String::fromUtf8(FBookmarkList->Count() < 2 ? kSDeleteRecordQuestionEh
                                                            : kSDeleteMultipleRecordsQuestionEh);
  return MessageDlg(Text, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel;
}

bool TCustomVAZideRu::AcquireFocus() {
  // At design time no focus is taken. The result is still true when the grid or its in-place
  // editor already has focus.
  if (CanFocus() && !InState(csDesigning)) SetFocus();
  return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TCustomVAZideRu::CellClick(TColumnEh* Column) {
  if (OnCellClick) OnCellClick(Column);
}
void TCustomVAZideRu::TitleClick(TColumnEh* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}
void TCustomVAZideRu::ColEnter() {
  if (OnColEnter) OnColEnter(this);
}
void TCustomVAZideRu::ColExit() {
  if (OnColExit) OnColExit(this);
}
void TCustomVAZideRu::DoSortMarkingChanged() {
  if (OnSortMarkingChanged) OnSortMarkingChanged(this);
}
bool TCustomVAZideRu::CheckTitleButton(int ACol, bool& Enabled) {
  // False means no handler exists. Otherwise, out-of-range columns are reported as disabled
  // without asking the handler.
  if (!OnCheckButton) return false;
  if (ACol < 0 || ACol >= FColumns->GetCount()) {
    Enabled = false;
    return true;
  }
  OnCheckButton(this, ACol, FColumns->GetColumn(ACol), Enabled);
  return true;
}
void TCustomVAZideRu::DoTitleClick(int ACol, TColumnEh* Column) {
  if (OnTitleBtnClick) OnTitleBtnClick(this, ACol, Column);
}

void TCustomVAZideRu::ColumnMoved(int FromIndex, int ToIndex) {
  // Raw indices are converted to data indices. A move involving the indicator or any position
  // outside the columns is ignored.
  int From = RawToDataColumn(FromIndex), To = RawToDataColumn(ToIndex);
  if (From >= 0 && From < FColumns->GetCount() && To >= 0 && To < FColumns->GetCount()) {
    FColumns->GetColumn(From)->SetIndex(To);
    if (OnColumnMoved) OnColumnMoved(this, From, To);
  }
}

// ---- the sum list ----

TVAZideRuSumList::TVAZideRuSumList(TCustomVAZideRu* Grid) : TDBSumListProducer(Grid), FGrid(Grid) {
  // Grid events are wired to the grid's handlers and the producer starts inactive.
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
  // Sum changes repaint only when footer rows show them.
  if (HandleAllocated() && FFooterRowCount > 0) Invalidate();
}
void TCustomVAZideRu::SumListRecalcAll() {
  if (OnSumListRecalcAll) OnSumListRecalcAll(this);
}
void TCustomVAZideRu::SumListAfterRecalcAll() {
  if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(this);
}

// ---- streaming ----

void TCustomVAZideRu::DefineProperties(TFiler* Filer) { TCustomGridEh::DefineProperties(Filer); }

void TCustomVAZideRu::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (FRowDetailPanelControl) Proc(FRowDetailPanelControl);
}

void TCustomVAZideRu::Loaded() {
  // After streaming, the resize flags are synchronised, the column count follows the streamed
  // columns, and autofit base widths are taken from the loaded widths.
  TCustomGridEh::Loaded();
  UpdateColumnResizeOptions(FOptions);
  if (FColumns->GetCount() > 0) {
    TCustomGridEh::SetColCount(FColumns->GetCount() + FIndicatorOffset);
    if (FAutoFitColWidths && !InState(csDesigning)) {
      FColumns->BeginUpdate();
      auto End = Finally([&] { FColumns->EndUpdate(); });
      for (int I = 0; I < FColumns->GetCount(); I++)
        FColumns->GetColumn(I)->SetAutoFitBaseWidth(FColumns->GetColumn(I)->GetWidth());
      TCustomGridEh::SetScrollBars(ssNone);
    }
  }
  // The sort list is rebuilt from the streamed markers, then the sum list loads when a source is
  // set.
  RebuildSortMarkedColumns();
  if (GetDataSource()) FSumList->Loaded();
  LayoutChanged();
  // A second layout is queued to run after pending messages, in addition to the immediate one.
  DeferLayout();
}
