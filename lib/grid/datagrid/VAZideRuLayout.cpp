// The data grid's layout: turning columns and options into the base grid's geometry (column
// count, fixed and frozen columns, contra columns, widths, row heights), the heights of data
// and title rows, automatic fitting of column widths, the multi-level title tree, and the
// cell-border and title-button decisions the base grid asks for.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "system/Math.h"
#include "system/ScopeGuard.h"

#include <algorithm>

// ---- row heights and the indicator ----

int TCustomVAZideRu::CalcStdDefaultRowHeight() {
  // Sets the canvas font to the grid font before measuring, so the height follows the grid's font;
  // the canvas keeps that font afterwards.
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  int h = c->TextHeight(QStringLiteral("Wg")) + (GetFlat() ? 1 : 3);
  if (FOptions.Contains(dgRowLines)) h += GetGridLineWidth();
  return h;
}

int TCustomVAZideRu::CalcIndicatorColWidth() {
  // The indicator alone is 11 pixels wide; without dgIndicator the base is 0.
  int base = FOptions.Contains(dgIndicator) ? 11 : 0;
  if (!FOptionsEh.Contains(dghShowRecNo) || !GetDataSet()) return base;
  // A closed link counts as 0 records, and a negative record count is raised to 0, so the digit
  // count below is always at least 1.
  int count = FDataLink->GetActive() ? std::max(0, GetDataSet()->GetRecordCount()) : 0;
  int digits = std::clamp(int(QString::number(count).size()), 1, 102);
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(GetFont());
  // The digits are measured in a font one size smaller than the grid's, and that smaller font
  // stays on the canvas.
  c->GetFont()->SetSize(GetFont()->GetSize() - 1);
  // Without the indicator, 2 pixels stand in for its base. For example, with 250 records the text
  // is "000"; if that measures 18 pixels and the indicator is on, the width is 18 + 11 + 2 = 31.
  // The result never drops below 11.
  int w = c->TextWidth(String(digits, QLatin1Char('0'))) + (base == 0 ? 2 : base) + 2;
  return std::max(11, w);
}

int TCustomVAZideRu::GetTitleRows() const { return FOptions.Contains(dgTitles) ? 1 : 0; }

int TCustomVAZideRu::GetSubTitleRows() const {
  // The sub-title row exists only while the filter row is visible and placed under the title.
  return (FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflUnderTitleFilterEh) ? 1 : 0;
}

bool TCustomVAZideRu::IndicatorColVisible() const {
  return FOptions.Contains(dgIndicator) || FOptionsEh.Contains(dghShowRecNo);
}

// An active row panel turns multi-level titles off, whatever FUseMultiTitle holds.
bool TCustomVAZideRu::IsUseMultiTitle() const { return FUseMultiTitle && !FRowPanel->GetActive(); }

int TCustomVAZideRu::ColWidthToCellWidth(TColumnEh* column, int width) const {
  // Only the first visible column carries the extra width, which SetColumnAttributes sets to the
  // group indent. For example, a width of 80 with an extra 20 gives a cell of 100, and
  // CellWidthToColWidth turns 100 back into 80.
  if (FVisibleColumns->Count() > 0 && FVisibleColumns->GetColumn(0) == column) return width + FExtraFirstColumnWidth;
  return width;
}

int TCustomVAZideRu::CellWidthToColWidth(TColumnEh* column, int width) const {
  if (FVisibleColumns->Count() > 0 && FVisibleColumns->GetColumn(0) == column) return width - FExtraFirstColumnWidth;
  return width;
}

TRect TCustomVAZideRu::DataRect() {
  TGridRect b = DataBox();
  return const_cast<TCustomVAZideRu*>(this)->BoxRect(b.Left, b.Top, b.Right, b.Bottom);
}

TGridRect TCustomVAZideRu::DataBox() {
  // The box runs from the first column after the indicator and the first data row to the last
  // column and the last row.
  return TGridRect(FIndicatorOffset, GetTopDataOffset(), GetFullColCount() - 1, GetRowCount() - 1);
}

// ---- InternalLayout ----

void TCustomVAZideRu::InternalLayout() {
  // No layout runs while the grid is loading or being destroyed; the flags below stay as they
  // were.
  if (IsLoading() || IsDestroying()) return;
  FAllDataRowHeightsNeedRecompute = false;
  FIndicatorChanged = false;  // the layout sizes everything for the window as it is now
  // Removes any queued WM_DEFERLAYOUTEH message, because this pass does the layout that message
  // asks for.
  if (HandleAllocated()) PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true);
  LockPaint();
  // The guard unlocks painting even when a step below throws, so a failed layout cannot leave the
  // grid unpainted.
  auto unlock = Finally([&] { UnlockPaint(); });

  // The order matters: surplus default columns go first, then the field map is rebuilt, and only
  // then are the columns matched against that map.
  DropDefaultColumnsAfterStored();
  FIndicatorOffset = IndicatorColVisible() ? 1 : 0;
  RemapFields();
  if (FColumns->GetState() == csCustomized) {
    // Customised columns keep their own list; only their cached fields are dropped, so each column
    // finds its field again through the new map.
    for (int i = 0; i < FColumns->GetCount(); i++) FColumns->GetColumn(i)->DropCachedField();
  } else {
    DropColumnsOffFieldMap();
    AddColumnsForFieldMap();
  }
  // Placing the panel cells needs a window handle; without one the panel keeps its old places.
  if (HandleAllocated()) LayoutRowPanelColumns();
  LayoutColumnCounts();

  // The title fonts measured below never stay on the canvas.
  TCanvas* cv = GetCanvas();
  cv->GetFont()->Assign(GetFont());
  auto restoreGridFont = Finally([&] { cv->GetFont()->Assign(GetFont()); });
  const int titleExtra = GetFlat() ? 2 : FTitleTextExtraHeight;
  LayoutDataRowHeight(cv, titleExtra);
  // A single-level title takes the tallest of the column title fonts. With multi-level titles the
  // height comes from the tree in LayoutTitleRowHeight instead.
  if (FOptions.Contains(dgTitles) && !IsUseMultiTitle()) FTitleRowHeight = MeasureTitleRowHeight(cv, titleExtra);

  // Sets FExtraFirstColumnWidth and the cell widths before AutoFitColumns reads them when it
  // shares out the width.
  SetColumnAttributes();
  AutoFitColumns();
  // Runs after the auto-fit, because the multi-level title heights wrap each caption within its
  // column's final width.
  if (FOptions.Contains(dgTitles)) LayoutTitleRowHeight(cv);

  SetColumnAttributes();
  // The row count follows the new row heights.
  UpdateRowCountKeepingLeftCol();
  // Decided with the rows at their new heights: whether a scroll bar would fit below the panel.
  if (FitRowPanelWithoutScrollBar()) SetColumnAttributes();
  if (FRowDetailPanel->GetVisible()) UpdateRowDetailPanel();
  UpdateHorzExtScrollBar();
  UpdateActive();
  Invalidate();
  if (FFilterEditMode) UpdateFilterEdit(false);  // the edited filter cell may have moved
  GridLineColors()->DarkColor = GetFlat() ? clGray : clBlack;
}

// The default columns are dropped only when a stored column follows one. For example, [default,
// stored] loses the default column, while [stored, default] keeps both.
void TCustomVAZideRu::DropDefaultColumnsAfterStored() {
  // Stored columns after default ones: the default ones go.
  bool seenDefault = false, storedAfterDefault = false;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    if (!FColumns->GetColumn(i)->GetStored())
      seenDefault = true;
    else if (seenDefault)
      storedAfterDefault = true;
  }
  if (!storedAfterDefault) return;
  // The walk goes from the end, so positions not yet visited do not shift if a deletion shrinks
  // the collection.
  for (int i = FColumns->GetCount() - 1; i >= 0; i--)
    if (!FColumns->GetColumn(i)->GetStored()) delete FColumns->GetColumn(i);
}

void TCustomVAZideRu::RemapFields() {
  // The map is cleared every time, so a closed link leaves it empty.
  FDataLink->ClearMapping();
  if (FDataLink->GetActive()) DefineFieldMap();
}

void TCustomVAZideRu::DropColumnsOffFieldMap() {
  TDataSet* ds = GetDataSet();
  // With a closed link and no dataset, or a dataset on default fields, every column goes.
  // Otherwise each column whose field is missing or outside the map is deleted.
  if (!FDataLink->GetActive() && !(ds && !ds->GetDefaultFields())) {
    FColumns->Clear();
    return;
  }
  for (int i = FColumns->GetCount() - 1; i >= 0; i--) {
    TColumnEh* c = FColumns->GetColumn(i);
    TField* f = c->GetField();
    bool inMap = false;
    // A linear search; once inMap is true it stays true.
    for (int j = 0; j < FDataLink->GetFieldCount(); j++) inMap = inMap || FDataLink->GetFields(j) == f;
    if (!f || !inMap) delete c;
  }
}

// Makes column i belong to map slot i. The search starts at i because positions before i already
// hold earlier slots. For example, with the map [A, B] and the columns [B, A], slot 0 finds A at
// position 1 and SetIndex(0) moves it up, so slot 1 then finds B at position 1.
void TCustomVAZideRu::AddColumnsForFieldMap() {
  int n = FDataLink->GetFieldCount();
  for (int i = 0; i < n; i++) {
    TField* f = FDataLink->GetFields(i);
    TColumnEh* c = nullptr;
    if (f) {
      for (int j = i; j < FColumns->GetCount() && !c; j++)
        if (FColumns->GetColumn(j)->GetField() == f) c = FColumns->GetColumn(j);
      if (!c) {
        c = FColumns->InternalAdd();
        c->SetField(f);
      }
    } else {
      // An unmapped slot (null field) still gets a blank column, so columns and slots stay the
      // same in number.
      c = FColumns->InternalAdd();
    }
    c->SetIndex(i);
  }
}

void TCustomVAZideRu::LayoutRowPanelColumns() {
  // Place the columns in the panel and keep the collection in panel order (the field map
  // follows the collection, so a reordering maps the fields again).
  FColumns->RelayoutCellsInRowPanel();
  // Takes a snapshot of the order before ResetTabIndexedColumns, so any change of position can be
  // detected afterwards.
  std::vector<TColumnEh*> before;
  for (int i = 0; i < FColumns->GetCount(); i++) before.push_back(FColumns->GetColumn(i));
  ResetTabIndexedColumns();
  bool moved = false;
  for (int i = 0; i < FColumns->GetCount(); i++) moved = moved || before[i] != FColumns->GetColumn(i);
  // The fields are remapped only when some position changed, which keeps the map in step with the
  // collection.
  if (moved) RemapFields();
}

void TCustomVAZideRu::LayoutColumnCounts() {
  // visible columns and the frozen area
  FVisibleColumns->Clear();
  for (int i = 0; i < FColumns->GetCount(); i++)
    if (FColumns->GetColumn(i)->GetVisible()) FVisibleColumns->Add(FColumns->GetColumn(i));
  int visible = FVisibleColumns->Count();
  // Counts the hidden columns that lie among the first FFrozenCols visible columns. For example,
  // with FFrozenCols = 2 and the visibility [V, H, V, H, V], the walk stops at the fifth column
  // with 2 hidden columns counted.
  int invisibleInFrozen = 0;
  {
    int seen = 0;
    for (int i = 0; i < FColumns->GetCount(); i++) {
      bool v = FColumns->GetColumn(i)->GetVisible();
      if (v && seen >= FFrozenCols) break;
      if (v)
        seen++;
      else
        invisibleInFrozen++;
    }
  }
  int cols = FColumns->GetCount();
  // Counts raw columns, indicator included. When FFrozenCols reaches the visible count, one
  // visible column is left unfrozen. For example, an offset of 1 with FFrozenCols = 5 and 3
  // visible columns gives 1 + 2 = 3.
  int frozen = FFrozenCols < visible ? FIndicatorOffset + FFrozenCols : FIndicatorOffset + visible - 1;
  // Every customised column hidden: the frozen area never goes below the indicator.
  frozen = std::max(FIndicatorOffset, frozen);
  if (FDataLink->GetActive() || FColumns->GetState() == csCustomized) {
    // The contra count is kept no lower than 0 and no higher than visible minus frozen.
    int contra = std::max(0, std::min(FContraColCountSetting, visible - frozen));
    // There is always at least one column after the indicator, even with no columns at all.
    int colCount = std::max(FIndicatorOffset + 1, cols + FIndicatorOffset - contra);
    TCustomGridEh::SetContraColCount(0);
    TCustomGridEh::SetColCount(colCount);
    TCustomGridEh::SetContraColCount(contra);
    // Fixed columns stop before the last column, so one column can still scroll.
    int fixed = std::min(frozen, colCount - 1);
    TCustomGridEh::SetFixedCols(fixed);
    // The base grid's frozen count leaves out the indicator column.
    TCustomGridEh::SetFrozenColCount(std::max(0, fixed - FIndicatorOffset));
  } else {
    TCustomGridEh::SetContraColCount(0);
    int colCount = std::max(FIndicatorOffset + 1, cols + FIndicatorOffset);
    TCustomGridEh::SetColCount(colCount);
    // With a closed link and uncustomised columns, the hidden columns in the frozen area become
    // fixed. One fewer is fixed when nothing is visible, and the result is kept within [0,
    // colCount - 1].
    int fixed = FIndicatorOffset + invisibleInFrozen - (visible == 0 ? 1 : 0);
    TCustomGridEh::SetFrozenColCount(0);
    TCustomGridEh::SetFixedCols(std::clamp(fixed, 0, colCount - 1));
  }
}

void TCustomVAZideRu::LayoutDataRowHeight(TCanvas* cv, int titleExtra) {
  // The padding is 1 pixel for a flat grid or 3 for a 3D one, plus the line width when row lines
  // are shown.
  int p = (GetFlat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0);
  // The text height is held at least 1, so the divisions in the fit below never divide by zero.
  int t = std::max(1, cv->TextHeight(QStringLiteral("Wg")));
  int h = 0;
  // An explicit height or line count gives FRowHeight plus whole text lines. Otherwise the row is
  // one line plus the padding.
  if (FRowHeight > 0 || FRowLines > 0)
    h = FRowHeight + t * FRowLines;
  else
    h = p + t;
  if (FOptionsEh.Contains(dghFitRowHeightToText)) {
    // Rounds the text part to whole lines: a remainder up to half a line is dropped, a larger one
    // adds a line, and a row always keeps at least one line. For example, with p = 4 and t = 13, h
    // = 24 becomes 30 and h = 20 becomes 17.
    int n = (h - p) / t, r = (h - p) % t;
    h = (r <= t / 2 && n > 0) ? p + n * t : p + (n + 1) * t;
    // The rounded result is written back as lines plus padding, so the next layout reproduces the
    // same height.
    FRowLines = (h - p) / t;
    FRowHeight = p;
  }
  if (FRowPanel->GetActive() && FRowPanel->GetGridHeight() > 0) {
    // A row panel with a height of its own decides the row height, and every data row's height
    // must then be worked out again.
    h = FRowPanel->GetGridHeight();
    FAllDataRowHeightsNeedRecompute = true;
  }
  // Many text lines, or a tall row panel, make a row no taller than a cell may be.
  h = ClampCellExtent(h);
  FStdDefaultRowHeight = h;
  FEditButtonWidth = GetFlat() ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
  // When one and a half times the button width reaches the row height, the button fills the row.
  // For example, a width of 17 gives (51 + 1) / 2 = 26, and a 17-pixel row then gets a 17-pixel
  // button.
  FEditButtonHeight = (FEditButtonWidth * 3 + 1) / 2 >= h ? h : DefaultEditButtonHeight(FEditButtonWidth, GetFlat());
  // Rows count as multi-line when they are taller than one text line plus the title extra.
  FMultiLineRows = t + titleExtra < h;
}

int TCustomVAZideRu::MeasureTitleRowHeight(TCanvas* cv, int titleExtra) {
  // With no columns the grid's title font sets the height; otherwise the tallest column title font
  // does. Either way the measuring font stays on the canvas until the guard in InternalLayout puts
  // the grid font back.
  if (FColumns->GetCount() == 0) {
    cv->GetFont()->Assign(FTitleFont.get());
    return cv->TextHeight(QStringLiteral("Wg")) + titleExtra;
  }
  int th = 0;
  for (int i = 0; i < FColumns->GetCount(); i++) {
    cv->GetFont()->Assign(FColumns->GetColumn(i)->GetTitle()->GetFont());
    th = std::max(th, cv->TextHeight(QStringLiteral("Wg")) + titleExtra);
  }
  return th;
}

void TCustomVAZideRu::LayoutTitleRowHeight(TCanvas* cv) {
  if (FTitleHeight > 0 || FTitleLines > 0) {
    cv->GetFont()->Assign(FTitleFont.get());
    int tt = cv->TextHeight(QStringLiteral("Wg"));
    // For example, 2 title lines of 13 pixels with FTitleHeight 0 and row lines shown give 26 + 0
    // + 2 + 1 = 29.
    FTitleRowHeight = FTitleLines * tt + FTitleHeight + 2 + (FOptions.Contains(dgRowLines) ? 1 : 0);
  }
  if (IsUseMultiTitle()) {
    CreateFieldTree();
    // The tree is rebuilt from the current captions, and its total height, less 1 with dghFixed3D
    // or 3 otherwise, replaces any height set above.
    FTitleRowHeight = SetChildTreeHeight(FHeadTree.get()) - (FOptionsEh.Contains(dghFixed3D) ? 1 : 3);
  }
  // An active row panel overrides every earlier title height.
  if (FRowPanel->GetActive()) FTitleRowHeight = FRowPanel->GetGridHeight();
  FTitleRowHeight = ClampCellExtent(FTitleRowHeight);
}

void TCustomVAZideRu::UpdateRowCountKeepingLeftCol() {
  int left = GetLeftCol();
  // The left column is restored only in row-select mode and only if it still exists after the row
  // count changes.
  auto restoreLeft = Finally([&] {
    if (FOptions.Contains(dgRowSelect) && left < GetColCount()) SetLeftCol(left);
  });
  UpdateRowCount();
}

void TCustomVAZideRu::DefineFieldMap() {
  // Customised columns get a sparse map with one entry per column, in column order, by field name.
  if (FColumns->GetState() == csCustomized) {
    FDataLink->SetSparseMap(true);
    for (int i = 0; i < FColumns->GetCount(); i++) FDataLink->AddMapping(FColumns->GetColumn(i)->GetFieldName());
    return;
  }
  // Otherwise only the dataset's visible fields are mapped. This path is reached only through
  // RemapFields with an open link.
  FDataLink->SetSparseMap(false);
  TDataSet* ds = GetDataSet();
  for (TField* f : *ds->GetFields())
    if (f->GetVisible()) FDataLink->AddMapping(f->GetFieldName());
}

void TCustomVAZideRu::SetColumnAttributes() {
  // The group indent widens the first column only when there is no row panel.
  FExtraFirstColumnWidth = FRowPanel->GetActive() ? 0 : GroupIndentForLayout();
  if (FRowPanel->GetActive()) {
    // In a row panel the first data column carries the whole panel's width. The others are
    // collapsed, to -1 when column lines are drawn and to 0 otherwise.
    for (int i = FIndicatorOffset; i < GetColCount(); i++)
      SetColWidths(i, i == FIndicatorOffset ? FRowPanel->GetGridWidth()
                                            : (FOptions.Contains(dgColLines) ? -1 : 0));
  } else {
    for (int i = 0; i < FColumns->GetCount(); i++) {
      int raw = i + FIndicatorOffset;
      if (raw >= GetFullColCount()) break;
      TColumnEh* c = FColumns->GetColumn(i);
      SetTabStops(raw, c->IsTabStop());
      int w = c->GetVisible() ? ColWidthToCellWidth(c, c->GetWidth()) : (FOptions.Contains(dgColLines) ? -1 : 0);
      // A width is written only when it differs, so unchanged columns do not set off another
      // resize.
      if (GetColWidths(raw) != w) SetColWidths(raw, w);
    }
  }
  // The indicator is measured on the canvas, so its width is only worked out once a handle exists.
  if (FIndicatorOffset > 0 && HandleAllocated()) SetColWidths(0, CalcIndicatorColWidth());
  // Records the last raw column with a positive width, or 0 when there is none.
  FLastVisibleRawColumn = 0;
  for (int i = GetFullColCount() - 1; i >= 0; i--)
    if (GetColWidths(i) > 0) {
      FLastVisibleRawColumn = i;
      break;
    }
}

void TCustomVAZideRu::AutoFitColumns() {
  // Auto-fit is skipped at design time and before the window exists.
  if (!FAutoFitColWidths || InState(csDesigning) || !HandleAllocated()) return;
  if (FRowPanel->GetActive())
    AutoFitRowPanel();
  else
    AutoFitVisibleColumns();
  SetColumnAttributes();
}

// The whole panel is scaled to the width left beside the indicator.
void TCustomVAZideRu::AutoFitRowPanel() {
  // The width left beside the indicator, less 1 pixel for column lines, is never negative when it
  // reaches ScaleWidths.
  int available =
      GetClientWidth() - (FIndicatorOffset > 0 ? CalcIndicatorColWidth() : 0) - (FOptions.Contains(dgColLines) ? 1 : 0);
  FColumns->ScaleWidths(FRowPanel->GetGridWidth() + GetGridLineWidth(), std::max(0, available));
}

// A column that does not take its share (a width limit) is fixed at what it took and the rest
// share again; each round fixes at least one more column.
void TCustomVAZideRu::AutoFitVisibleColumns() {
  std::vector<TColumnEh*> vis;
  for (int i = 0; i < FVisibleColumns->Count(); i++) vis.push_back(FVisibleColumns->GetColumn(i));
  // Every column is released at the start; ShareAutoFitWidth fixes again the ones that reach a
  // limit.
  for (TColumnEh* c : vis) c->SetWidthFixed(false);
  // Each round that asks for another fixes at least one more column, so at most vis.size() + 1
  // rounds can run.
  for (size_t round = 0; round <= vis.size(); round++)
    if (!ShareAutoFitWidth(vis)) break;
}

// One round: the width left by the fixed columns is shared out by the others' base widths.
// True when a column did not take its share and the round must be made again.
bool TCustomVAZideRu::ShareAutoFitWidth(const std::vector<TColumnEh*>& vis) {
  // Columns that are not auto-fitted, or already fixed, keep their widths. The base widths of the
  // others decide their shares.
  int fixed = 0, base = 0;
  for (TColumnEh* c : vis) {
    if (!c->GetAutoFitColWidth() || c->GetWidthFixed())
      fixed += c->GetWidth();
    else
      base += c->GetAutoFitBaseWidth();
  }
  // The grid is fitted to at least FMinAutoFitWidth, even when the window is narrower.
  int w = std::max(GetClientWidth(), FMinAutoFitWidth) - fixed;
  if (FIndicatorOffset > 0) w -= CalcIndicatorColWidth();
  // Column lines take 1 pixel per visible column, plus 1 for the indicator.
  if (FOptions.Contains(dgColLines)) w -= int(vis.size()) + (FIndicatorOffset > 0 ? 1 : 0);
  w -= FExtraFirstColumnWidth;
  w = std::max(0, w);
  // No base width to share out: nothing to scale (a division by zero otherwise).
  if (base <= 0) return false;
  bool again = false;
  int sum = 0;
  TColumnEh* last = nullptr;
  for (TColumnEh* c : vis) {
    if (!c->GetAutoFitColWidth() || c->GetWidthFixed()) continue;
    // Each share is in proportion to the column's base width. For example, with w = 300 and bases
    // 100 and 200, the shares are 100 and 200. If the first column can only take 80, it is fixed
    // there and the next round gives the second column 220.
    int want = MulDiv(c->GetAutoFitBaseWidth(), w, base);
    if (want < 0) want = 0;  // MulDiv's -1 never becomes a width
    c->SetWidth(want);
    // A width that differs from what was asked means the column hit a limit, so the width is
    // shared out again without it.
    if (c->GetWidth() != want) {
      c->SetWidthFixed(true);
      again = true;
    }
    sum += c->GetWidth();
    last = c;
  }
  if (again) return true;
  // The rounding leftover goes to the last column. For example, w = 100 over three equal bases
  // gives 33, 33 and 34.
  if (last && sum != w) last->SetWidth(std::max(0, last->GetWidth() + w - sum));
  return false;
}

void TCustomVAZideRu::ColWidthsChanged() {
  // The layout lock keeps a layout, started by the widths written below, from running inside this
  // one; EndLayout releases it even when a step throws.
  if ((FDataLink->GetActive() || FColumns->GetState() == csCustomized) && AcquireLayoutLock()) {
    auto end = Finally([&] { EndLayout(); });
    TCustomGridEh::ColWidthsChanged();
    for (int i = 0; i < FColumns->GetCount(); i++) {
      int raw = i + FIndicatorOffset;
      if (raw >= GetFullColCount()) break;
      TColumnEh* c = FColumns->GetColumn(i);
      if (!c->GetVisible()) continue;
      int cell = GetColWidths(raw);
      // The column's width is its cell width less the first column's extra, limited by
      // AllowableWidth.
      int newW = c->AllowableWidth(CellWidthToColWidth(c, cell));
      if (!FAutoFitColWidths || InState(csDesigning)) {
        c->SetWidth(newW);
        continue;
      }
      int oldW = c->GetWidth();
      if (newW == oldW) continue;
      // A column of no width gives no scale: its base stays (no division by zero or -1).
      if (c->GetAutoFitColWidth() && oldW > 0) {
        // Scales the base width by new over old, and the next visible column's base takes the
        // difference, so the total of the bases stays. For example, with a base of 150 going from
        // 100 to 120, the base becomes 180 and the next column's base loses 30, but never goes
        // below 0.
        int oldBase = c->GetAutoFitBaseWidth();
        int newBase = std::max(0, MulDiv(oldBase, newW, oldW));
        c->SetAutoFitBaseWidth(newBase);
        int next = FVisibleColumns->IndexOf(c) + 1;
        if (next > 0 && next < FVisibleColumns->Count()) {
          TColumnEh* n = FVisibleColumns->GetColumn(next);
          n->SetAutoFitBaseWidth(std::max(0, n->GetAutoFitBaseWidth() + oldBase - newBase));
        }
      } else if (!c->GetAutoFitColWidth()) {
        c->SetWidth(newW);
      }
    }
  } else {
    TCustomGridEh::ColWidthsChanged();
  }
  InvalidateEditor();
  UpdateHorzExtScrollBar();
  // Row heights are worked out now only when no layout is running; otherwise they are flagged for
  // later.
  if (ViewScroll() && FLayoutLock == 0)
    UpdateAllDataRowHeights();
  else
    FAllDataRowHeightsNeedRecompute = true;
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TCustomVAZideRu::RowHeightsChanged() { TCustomGridEh::RowHeightsChanged(); }

void TCustomVAZideRu::CheckDrawCellBorder(int aCol, int aRow, TGridCellBorderTypeEh borderType, bool& isDraw,
                                          TColor& borderColor, bool& isExtent) {
  TCustomGridEh::CheckDrawCellBorder(aCol, aRow, borderType, isDraw, borderColor, isExtent);
  // In a multi-level title, the base grid does not draw the left and right borders of the title
  // cells.
  if (aRow < GetTitleRows() && aCol >= FIndicatorOffset && IsUseMultiTitle() &&
      (borderType == cbtLeftEh || borderType == cbtRightEh))
    isDraw = false;
  CheckGroupRowBorder(aCol, aRow, borderType, isDraw);
}

// ---- the multi-level title tree ----

THeadTreeNode::THeadTreeNode() { Next = this; }

// Siblings form a ring through Next: a lone node points to itself, Host is the node above, and
// Child points to the first node of the ring below.
THeadTreeNode::THeadTreeNode(const String& aText, int aWidth, int aHeight)
    : Text(aText), Height(aHeight), Width(aWidth) {
  Next = this;
}

THeadTreeNode::~THeadTreeNode() {
  // Only a node with no Host frees its subtree; the nodes below it are freed by FreeAllChild's
  // recursion.
  if (!Host) FreeAllChild();
}

// Searches depth-first through each ring of children, stopping where the ring closes.
bool THeadTreeNode::Find(THeadTreeNode* node) {
  if (node == this) return true;
  if (Child) {
    THeadTreeNode* c = Child;
    do {
      if (c->Find(node)) return true;
      c = c->Next;
    } while (c != Child);
  }
  return false;
}

THeadTreeNode* THeadTreeNode::Add(THeadTreeNode* after, const String& aText, int aWidth, int aHeight) {
  // Throws when after is not in this tree. The new node is linked in right after it and takes the
  // same host.
  if (!Find(after)) throw Exception(String::fromUtf8(kSNodeNotInTreeEh));
  auto* n = new THeadTreeNode(aText, aWidth, aHeight);
  n->Host = after->Host;
  n->Next = after->Next;
  after->Next = n;
  return n;
}

THeadTreeNode* THeadTreeNode::AddChild(THeadTreeNode* node, const String& aText, int aWidth, int aHeight) {
  if (!Find(node)) throw Exception(String::fromUtf8(kSNodeNotInTreeEh));
  if (!node->Child) {
    auto* n = new THeadTreeNode(aText, aWidth, aHeight);
    n->Host = node;
    node->Child = n;
    return n;
  }
  // Appends at the end of the ring, which is the node whose Next is the first child.
  THeadTreeNode* last = node->Child;
  while (last->Next != node->Child) last = last->Next;
  return Add(last, aText, aWidth, aHeight);
}

int THeadTreeNode::GetLevel(THeadTreeNode* node) {
  int l = 0;
  // Counts the hosts above the node: the root is 0 and its children are 1.
  for (THeadTreeNode* h = node->Host; h; h = h->Host) l++;
  return l;
}

void THeadTreeNode::FreeAllChild() {
  if (!Child) return;
  THeadTreeNode* c = Child;
  // The whole ring is collected before anything is deleted, because the Next link of a deleted
  // node cannot be followed.
  std::vector<THeadTreeNode*> ring;
  do {
    ring.push_back(c);
    c = c->Next;
  } while (c != Child);
  // Child is cleared first, so the node no longer points at children that are about to be deleted.
  Child = nullptr;
  for (THeadTreeNode* n : ring) {
    n->FreeAllChild();
    delete n;
  }
}

// Puts the siblings from from through to under a new node that takes their place in the ring. The
// group node is aHeight high, and each grouped node is that much lower.
void THeadTreeNode::Union(THeadTreeNode* from, THeadTreeNode* to, int aHeight, const String& aText) {
  if (!Find(from) || !Find(to)) throw Exception(String::fromUtf8(kSNodeNotInTreeEh));
  THeadTreeNode* hostNode = from->Host;
  // To must be a later sibling of From on the same level.
  bool later = false;
  THeadTreeNode* walk = from;
  // Under the root host (null), the walk starts from from itself, so to must follow from before
  // the ring closes.
  THeadTreeNode* first = hostNode ? hostNode->Child : from;
  do {
    if (walk == to) later = true;
    walk = walk->Next;
  } while (!later && walk != first);
  if (!later || to->Host != hostNode) throw Exception(String::fromUtf8(kSToNotInLevelEh));
  auto* n = new THeadTreeNode(aText, 0, aHeight);
  n->Host = hostNode;
  n->VLineWidth = to->VLineWidth;
  THeadTreeNode* before = from;
  while (before->Next != from) before = before->Next;
  THeadTreeNode* afterTo = to->Next;
  // When the group spans the whole ring, the new node becomes a ring of its own.
  bool wholeRing = afterTo == from;
  if (wholeRing) {
    n->Next = n;
  } else {
    before->Next = n;
    n->Next = afterTo;
  }
  // The host's Child moves to the new node if it pointed at from, or if the whole ring was
  // grouped.
  if (hostNode && hostNode->Child == from) hostNode->Child = n;
  if (hostNode && wholeRing) hostNode->Child = n;
  n->Child = from;
  int w = 0;
  THeadTreeNode* r = from;
  while (true) {
    r->Height -= aHeight;
    r->Host = n;
    // The group's width is the members' widths plus their line widths, less the group's own line.
    // For example, widths 50 and 60 with 1-pixel lines give 51 + 61 - 1 = 111.
    w += r->Width + r->VLineWidth;
    if (r == to) break;
    r = r->Next;
  }
  // Closes the grouped siblings into a ring of their own.
  to->Next = from;
  if (n->VLineWidth >= 1) w -= n->VLineWidth;
  n->Width = w;
}

// Visits in pre-order and leaves out the node it is called on.
void THeadTreeNode::DoForAllNode(const std::function<void(THeadTreeNode*)>& proc) {
  if (!Child) return;
  THeadTreeNode* c = Child;
  do {
    proc(c);
    c->DoForAllNode(proc);
    c = c->Next;
  } while (c != Child);
}

void TCustomVAZideRu::ClearPainted() {
  // Clears the painted marks before the next pass; the bands go too.
  if (FHeadTree) FHeadTree->DoForAllNode([](THeadTreeNode* node) { node->Painted = false; });
  FTitleBands.clear();
}

THeadTreeNode* TCustomVAZideRu::GetColumnTitleNode(int index) const {
  return (index >= 0 && index < int(FLeafFieldArr.size())) ? FLeafFieldArr[index] : nullptr;
}

namespace {

/// The caption's first part and where the rest begins ('|' separates levels).
bool SplitCaption(const String& text, String& head, String& rest) {
  // Splits off the text before the first '|' and skips a whole run of '|' characters. For example,
  // "Sales||Q1|Jan" gives "Sales" and "Q1|Jan". Without a '|' it returns false and leaves head and
  // rest untouched.
  int p = text.indexOf(QLatin1Char('|'));
  if (p < 0) return false;
  head = text.left(p);
  int s = p;
  while (s < text.size() && text[s] == QLatin1Char('|')) s++;
  rest = text.mid(s);
  return true;
}

}  // namespace

void TCustomVAZideRu::CreateFieldTree() {
  // The bands a broken-off paint pass left name nodes that go now.
  FTitleBands.clear();
  // The tree is rebuilt from scratch each time, with one leaf per column under the root.
  FHeadTree->FreeAllChild();
  FLeafFieldArr.assign(FColumns->GetCount(), nullptr);
  bool lines = FOptions.Contains(dgColLines);
  for (int i = 0; i < FColumns->GetCount(); i++) {
    TColumnEh* c = FColumns->GetColumn(i);
    // A hidden column's leaf is -1 wide with column lines and 0 wide without.
    int w = c->GetVisible() ? c->FullWidth() : (lines ? -1 : 0);
    THeadTreeNode* n = FHeadTree->AddChild(FHeadTree.get(), c->GetTitle()->GetCaption(), w, FTitleRowHeight);
    n->Column = c;
    // A sort marker reserves 16 pixels that the caption does not wrap into.
    n->SortMarkerIndent = c->GetTitle()->GetSortMarker() != smNoneEh ? 16 : 0;
    n->VLineWidth = lines ? 1 : 0;
    FLeafFieldArr[i] = n;
  }
  bool changed = true;
  while (changed) {
    changed = false;
    // Starts again after every union, because the union changes the hosts and levels the test
    // below depends on.
    for (int i = 0; i < int(FLeafFieldArr.size()) && !changed; i++) {
      // the node of column I on the level where its caption still has a group part
      THeadTreeNode* node = FLeafFieldArr[i];
      String head, rest;
      if (!SplitCaption(node->Text, head, rest)) continue;
      int depth = FHeadTree->GetLevel(node);
      int j = i + 1;
      while (j < int(FLeafFieldArr.size())) {
        String h2, r2;
        THeadTreeNode* other = FLeafFieldArr[j];
        // Only neighbours with the same first part, the same level and the same host join the
        // group. For example, "A|x", "A|y", "z" group "x" and "y" under "A". A leaf with a '|'
        // forms a group even when it is alone.
        if (!SplitCaption(other->Text, h2, r2) || h2 != head || FHeadTree->GetLevel(other) != depth ||
            other->Host != node->Host)
          break;
        j++;
      }
      THeadTreeNode* first = FLeafFieldArr[i];
      THeadTreeNode* last = FLeafFieldArr[j - 1];
      for (int k = i; k < j; k++) {
        String h2, r2;
        SplitCaption(FLeafFieldArr[k]->Text, h2, r2);
        FLeafFieldArr[k]->Text = r2;
      }
      // The group node is 20 high. Each pass strips one level from the captions, so the loop ends
      // once no caption holds a '|'.
      FHeadTree->Union(first, last, 20, head);
      changed = true;
    }
  }
}

// Works bottom-up. Every node in a ring ends at the same total height, which the function returns.
int TCustomVAZideRu::SetChildTreeHeight(THeadTreeNode* node) {
  if (!node->Child) return 0;
  std::vector<std::pair<THeadTreeNode*, int>> needs;
  TCanvas* cv = GetCanvas();
  int a = 0;
  THeadTreeNode* c = node->Child;
  do {
    int s = SetChildTreeHeight(c);
    int textH = 0;
    if (c->Width > 0) {
      cv->GetFont()->Assign(c->Column ? c->Column->GetTitle()->GetFont() : FTitleFont.get());
      // A blank caption is measured as a single space, so it still counts as one line of text.
      String text = c->Text.isEmpty() ? QStringLiteral(" ") : c->Text;
      // Only nodes of positive width take text height. The caption wraps within the width less the
      // sort marker and 4 pixels, and never within less than 1.
      TRect r(0, 0, std::max(1, c->Width - c->SortMarkerIndent - 4), 0);
      cv->DrawText(text, r, DT_CALCRECT | DT_WORDBREAK);
      textH = r.Height() + FVTitleMargin;
    }
    needs.push_back({c, s});
    a = std::max(a, s + textH);
    c = c->Next;
  } while (c != node->Child);
  // A leaf takes the full height, while a group node keeps only what its children leave. For
  // example, a leaf needing 15 beside a group needing 15 over a subtree of 18 gives a = 33: the
  // leaf is 33 high and the group 15.
  for (auto& [N, S] : needs) N->Height = N->Child ? a - S : a;
  node->Height = a;
  return a;
}

// ---- form scaling ----

void TCustomVAZideRu::ChangeScale(int m, int d) {
  // A factor of one, or a zero divisor, leaves everything as it is.
  if (m == d || d == 0) return;
  if (!GetParentFont()) {
    FChangingFonts = true;
    auto restore = Finally([&] { FChangingFonts = false; });
    // The title font takes the grid font's size, scaled; the footer font scales its own size.
    FTitleFont->SetSize(ScaleFontSize(GetFont()->GetSize(), m, d));
    FFooterFont->SetSize(ScaleFontSize(FFooterFont->GetSize(), m, d));
  }
  {
    FColumns->BeginUpdate();
    auto end = Finally([&] { FColumns->EndUpdate(); });
    long long sum = 0, scaledSum = 0;
    for (int i = 0; i < FColumns->GetCount(); i++) {
      TColumnEh* c = FColumns->GetColumn(i);
      TColumnEhValues a = c->GetAssignedValues();
      // Only fonts the column itself assigns are scaled here.
      if (a.Contains(cvFont)) c->GetFont()->SetSize(ScaleFontSize(c->GetFont()->GetSize(), m, d));
      if (a.Contains(cvTitleFont))
        c->GetTitle()->GetFont()->SetSize(ScaleFontSize(c->GetTitle()->GetFont()->GetSize(), m, d));
      if (c->GetFooter()->GetAssignedValues().Contains(cvFooterFont))
        c->GetFooter()->GetFont()->SetSize(ScaleFontSize(c->GetFooter()->GetFont()->GetSize(), m, d));
      for (int j = 0; j < c->GetFooters()->GetCount(); j++) {
        TColumnFooterEh* f = c->GetFooters()->GetItem(j);
        if (f->GetAssignedValues().Contains(cvFooterFont))
          f->GetFont()->SetSize(ScaleFontSize(f->GetFont()->GetSize(), m, d));
      }
      // Running sums: each width is the scaled total so far minus what the columns before took,
      // in 64 bits, so that a total past int leaves the columns after it their widths.
      sum += c->GetWidth();
      // For example, with m = 2, d = 1 and widths 15 and 25, the running sums 15 and 40 scale to
      // 30 and 80, giving widths of 30 and 50.
      const long long scaled = ScaleExact(sum, m, d);
      c->SetWidth(ClampCellExtent(scaled - scaledSum));
      scaledSum = scaled;
    }
  }
  TCustomGridEh::ChangeScale(m, d);
}
