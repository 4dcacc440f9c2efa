// The data grid's mouse: what a press, a move and a release do in each area of the grid (title
// buttons and sort marking, column selection on the titles, the indicator, data cells with
// their edit buttons and check boxes, row-panel cells), selections made by dragging over
// records, rectangles of cells or column titles, the wheel, and the grid's column change.
// Sizing, the row panel's title-cell dragging and the auto-scroll they share with selecting
// live in VAZideRuSizing.cpp.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"
#include "ui/Forms.h"
#include "ui/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {
/// Pixels the mouse must move away from the press before a title press turns into a drag.
constexpr int kDragThresholdEh = 3;
/// Height of the strip at the bottom of a data column's title that selects the column.
constexpr int kColSelectStripEh = 7;
/// Timer 1 while dragging a column selection over the titles.
constexpr int kColSelectTimerEh = 60;

// True when the mouse has moved more than kDragThresholdEh pixels on either axis; it is a square
// box, not a distance. A press at (10,10) and a mouse at (13,12) give 3 and 2, so false; at
// (14,10) the 4 makes it true.
bool BeyondDragThreshold(const TPoint& from, int x, int y) {
  return std::abs(x - from.X) > kDragThresholdEh || std::abs(y - from.Y) > kDragThresholdEh;
}

// The two column types whose value a click steps. This decides whether a double click or a release
// steps the field value, and whether MoveCol may open the editor under dgAlwaysShowEditor.
bool StepsValue(TColumnEh* column) {
  return column->GetColumnType() == ctKeyImageList || column->GetColumnType() == ctCheckboxes;
}
}  // namespace

// ---- small helpers ----

void TCustomVAZideRu::ReleaseRightCapture() {
  // Acts only after MouseDown captured the mouse for the right button. The flag is cleared first,
  // so a second call does nothing, and the capture is released only if the grid still holds it.
  if (!FRightCaptured) return;
  FRightCaptured = false;
  if (GetMouseCapture()) SetMouseCapture(false);
}

// Flips the selected state of the current record in the bookmark list.
void TCustomVAZideRu::ToggleCurrentRowSelected() {
  FBookmarkList->SetCurrentRowSelected(!FBookmarkList->GetCurrentRowSelected());
}

// Stops at the first column with HideDuplicates set; a grid with no columns gives false.
bool TCustomVAZideRu::HaveHideDuplicates() const {
  for (int i = 0; i < FColumns->GetCount(); ++i)
    if (FColumns->GetColumn(i)->GetHideDuplicates()) return true;
  return false;
}

void TCustomVAZideRu::DefaultCellMouseClick(const TGridCoord& cell, TMouseButton button, TShiftState shift, int x,
                                            int y) {
  // Without a center object a cell click does nothing here.
  if (FCenter) FCenter->CellMouseClick(this, cell, button, shift, x, y);
}

bool TCustomVAZideRu::InColumnSelectionZone(int x, int y) {
  // The strip exists only when column selection is allowed and the row panel is off.
  if (!CanSelectType(gstColumns) || FRowPanel->GetActive()) return false;
  TGridCoord cell = MouseCoord(x, y);
  // The press must be in the title rows and right of the indicator columns.
  if (cell.X < FIndicatorOffset || cell.Y < 0 || cell.Y >= GetTitleRows()) return false;
  const int dataCol = RawToDataColumn(cell.X);
  if (dataCol < 0 || dataCol >= FColumns->GetCount()) return false;
  TColumnEh* column = FColumns->GetColumn(dataCol);
  // A title that acts as a button, as its flag stands after CheckTitleButton, has no selection
  // strip; its press goes to the button instead.
  bool enabled = column->GetTitle()->GetTitleButton();
  CheckTitleButton(dataCol, enabled);
  if (enabled) return false;
  // The strip lies at the bottom of the titles, across the column's own (lowest) title.
  TRect r = CellRect(cell.X, GetTitleRows() - 1);
  // The strip is the bottom kColumnSelectBand-sized band of the lowest title cell, clipped to the
  // cell's top. For Top 40 and Bottom 58 it spans y 51..57; for Top 40 and Bottom 45 it spans the
  // whole cell, 40..44.
  return y >= std::max(r.Top, r.Bottom - kColSelectStripEh) && y < r.Bottom;
}

// The column's own title: with multi-level titles only the lowest level belongs to the column;
// a press on a caption shared with other columns clicks none of them.
static bool InOwnTitle(TCustomVAZideRu* grid, int rawCol, int y) {
  // With single-level titles the whole title cell belongs to the column.
  if (!grid->IsUseMultiTitle()) return true;
  THeadTreeNode* leaf = grid->GetColumnTitleNode(grid->RawToDataColumn(rawCol));
  // A column without a header-tree node is treated like a single-level title.
  if (!leaf) return true;
  TRect r = grid->CellRect(rawCol, 0);
  // The leaf takes the bottom leaf->Height pixels of the row-0 title cell. For a cell running
  // 0..60 with a 20-pixel leaf, only y 40 and below counts as the column's own title.
  return y >= r.Bottom - leaf->Height;
}

bool TCustomVAZideRu::DataCellInEditButtons(TColumnEh* column, const TRect& cellRect, int x) {
  // The column reports its edit-button strip width; zero or less means the cell has no buttons.
  const int strip = column->EditButtonsWidth();
  if (strip <= 0) return false;
  // Right-to-left puts the buttons at the cell's left edge. For Left 100 and a 16-pixel strip that
  // is x 100..115; left-to-right with Right 300 it is x 284..299.
  if (UseRightToLeftAlignment()) return x >= cellRect.Left && x < cellRect.Left + strip;
  return x >= cellRect.Right - strip && x < cellRect.Right;
}

// One press both opens the editor and presses the button under the mouse: the press is handed
// to the editor's control at that point.
void TCustomVAZideRu::PressEditButtonAt(int x, int y) {
  TInplaceEdit* editor = InplaceEditor();
  // Does nothing unless the editor is already shown, so callers call ShowEditor first.
  if (!editor || !editor->EditorVisible()) return;
  // Any title button being tracked is dropped before the press moves to the editor.
  StopTracking();
  // Screen coordinates let each child of the editor convert the point into its own client space.
  TPoint screen = ClientToScreen(TPoint(x, y));
  TWinControl* target = editor;
  // The first visible child whose client rectangle holds the point gets a synthetic left-button
  // press. The grid's capture is released before the press is sent.
  for (int i = 0; i < editor->GetControlCount(); ++i) {
    TControl* child = editor->GetControl(i);
    TPoint p = child->ScreenToClient(screen);
    if (child->GetVisible() && PtInRect(child->GetClientRect(), p)) {
      if (GetMouseCapture()) SetMouseCapture(false);
      child->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
      return;
    }
  }
  // No child was hit, so the editor itself receives the press in its own client coordinates.
  TPoint p = target->ScreenToClient(screen);
  if (GetMouseCapture()) SetMouseCapture(false);
  target->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
}

void TCustomVAZideRu::TrackButton(int x, int y) {
  // Only runs while a title button is tracked, between the press and the release.
  if (!FTracking) return;
  TGridCoord cell = MouseCoord(x, y);
  // The button counts as held down only while the mouse is inside the client area, in row 0 and in
  // the raw column that was pressed.
  const bool over = PtInRect(GetClientRect(), TPoint(x, y)) && cell.Y == 0 && cell.X == FPressedCell.X;
  // A pressed indicator title uses its own down state; otherwise a data title shows pressed, or -1
  // shows every title released while the mouse is off the pressed one.
  if (FPressedCell.X >= 0 && FPressedCell.X < FIndicatorOffset) {
    SetIndicatorTitleDown(over);
    return;
  }
  SetPressedTitleCol(over ? FPressedCell.X : -1);
}

void TCustomVAZideRu::StopTracking() {
  // Calling it again is harmless: the flag check makes it return at once, and both pressed looks
  // are cleared only once.
  if (!FTracking) return;
  FTracking = false;
  SetPressedTitleCol(-1);
  SetIndicatorTitleDown(false);
}

// ---- MouseDown ----

void TCustomVAZideRu::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbRight) {
    // The right button captures the mouse itself and records it, so ReleaseRightCapture or MouseUp
    // can undo exactly this capture.
    SetMouseCapture(true);
    FRightCaptured = true;
  }
  // A right-button capture never outlives a press that fails: the release may never come here.
  const int exceptionsBefore = std::uncaught_exceptions();
  // The guard runs on every exit, but cleans up only while an exception started during this call
  // is unwinding: std::uncaught_exceptions rises above the saved count only then.
  auto failed = Finally([&] {
    if (std::uncaught_exceptions() > exceptionsBefore) {
      StopTracking();
      ReleaseRightCapture();
    }
  });
  // Every press starts from a clean state: pressed cell, drag fields, down point, time and shift.
  ResetPressState(shift, x, y);
  // When focus cannot be taken the press ends here, and any right-button capture is given back.
  if (!AcquireFocus()) {
    ReleaseRightCapture();
    return;
  }
  TGridCoord cell = MouseCoord(x, y);
  FPressedCell = cell;
  // Title rows include the indicator's title cell. Data cells exclude the indicator columns.
  const bool inTitles = cell.Y >= 0 && cell.Y < GetTopDataOffset();
  const bool inData = cell.X >= FIndicatorOffset && cell.Y >= GetTopDataOffset();
  // On the row panel's title row, a filter cell takes the press first; otherwise the row-panel
  // title handler does.
  if (FRowPanel->GetActive() && inTitles && cell.X >= FIndicatorOffset) {
    if (!MouseDownInFilterCell(button, shift, x, y, cell)) MouseDownInTitleRowPanel(button, shift, x, y);
    return;
  }
  if (FDataGrouping->IsGroupingWorks() && inData && MouseDownInGroupDataCell(button, shift, x, y)) return;
  if (MouseDownInOutBoundary(button, shift, x, y)) return;
  // A press on the data while a filter is being edited first ends that edit. If GuardFilterInput
  // reports failure, the press is dropped.
  if (inData && FFilterEditMode && !GuardFilterInput([&] { StopEditFilter(); })) return;
  if (MouseDownInFilterCell(button, shift, x, y, cell)) return;

  // A double click never reaches the grid's press logic: after MouseDownDouble only the basic
  // OnMouseDown is raised.
  if (button == mbLeft && shift.Contains(ssDouble)) {
    MouseDownDouble(shift, x, y, cell, inData);
    TCustomControl::MouseDown(button, shift, x, y);
    return;
  }
  // A press on a sizing edge has its own path, ahead of titles and data.
  if (Sizing(x, y)) {
    MouseDownOnSizingEdge(button, shift, x, y);
    return;
  }

  if (inTitles) {
    if (MouseDownInTitleRows(button, shift, x, y, cell)) return;
    TCustomControl::MouseDown(button, shift, x, y);
    return;
  }
  // Only data rows of an active link get this path. Row moving and tree signs get the first chance
  // at it.
  if (cell.Y >= GetTopDataOffset() && cell.Y < GetRowCount() && cell.X >= 0 && FDataLink->GetActive()) {
    if (CheckBeginRowMoving(x, y, false)) return;
    if (CellTreeElementMouseDown(x, y, false)) return;
    // Repaints are batched for the whole press; the guard calls EndUpdate even when a handler
    // throws.
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    if (FRowPanel->GetActive())
      MouseDownInDataRowPanel(button, shift, x, y);
    else
      MouseDownInDataRows(button, shift, x, y, cell);
    return;
  }
  // Anything else, such as the empty area below the rows, gets only the basic OnMouseDown.
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomVAZideRu::ResetPressState(TShiftState shift, int x, int y) {
  FPressedCell = GridCoord(-1, -1);
  FPressedDataCol = -1;
  FDraggedGroupLevel = -1;
  FGroupLevelDraggedOut = nullptr;
  FGroupPanelDraggedColumn = nullptr;
  FPossibleSelectionDrag = false;
  FRightButtonColMove = false;
  // The down point, tick time and shift are kept for drag thresholds and for the click test on
  // release.
  FDownPoint = TPoint(x, y);
  FMouseDownTime = GetTickCount();
  FDownShift = shift;
  // Seeding the last point means a WMCancelMode that arrives before any move still has a point to
  // end operations at.
  FLastMousePoint = FDownPoint;
  FLastMouseShift = shift;
}

void TCustomVAZideRu::MouseDownDouble(TShiftState shift, int x, int y, const TGridCoord& cell, bool inData) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridState state = gsNormal;
  int index = 0, pos = 0, ofs = 0;
  // CalcSizingState fills in state and the raw index of the edge under the mouse; a frozen
  // column's edge also counts as an edge.
  CalcSizingState(x, y, state, index, pos, ofs, info);
  const bool overEdge = state != gsNormal || CalcFrozenSizingState(x, y, index, pos, ofs);
  // A row's edge sizes rows: only a column's edge has a column to fit.
  const bool overColumnEdge = overEdge && state != gsRowSizing;
  // Fitting a column is what the double click on its edge means: it is no double click on the grid.
  if (overColumnEdge && FOptionsEh.Contains(dghDblClickOptimizeColWidth)) {
    // The edge's raw column is turned into a data column; an indicator or out-of-range index fits
    // nothing.
    const int dataCol = RawToDataColumn(index);
    if (dataCol >= 0 && dataCol < GetColumns()->GetCount()) OptimizeSelectedColsWidth(GetColumns()->GetColumn(dataCol));
    return;
  }
  // Stepping on a double click needs a data cell off any edge, within the row count, on an active
  // link.
  if (!overEdge && inData && cell.Y < GetRowCount() && FDataLink->GetActive()) {
    TColumnEh* column = GetCurrentColumn();
    // Only the current column's cell on the current row steps, and only for columns set to step on
    // a double click. Shift steps back (-1), otherwise forward (+1).
    if (column && StepsValue(column) && column->GetDblClickNextVal() && column->CanModify(true) &&
        cell.X == DataToRawColumn(column->GetIndex()) && cell.Y == GetRow())
      column->SetNextFieldValue(shift.Contains(ssShift) ? -1 : 1);
  }
  // Every double click that did not fit a column raises DblClick, a row edge included.
  DblClick();
}

void TCustomVAZideRu::MouseDownOnSizingEdge(TMouseButton button, TShiftState shift, int x, int y) {
  // Pending edits are posted before any sizing starts.
  FDataLink->UpdateRecord();
  // With traced sizing the grid records the sizing itself and skips the base grid's press.
  // MouseMove then resizes the column live, and MouseUp only resets the state.
  if (button == mbLeft && FOptionsEh.Contains(dghTraceColSizing)) {
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    TGridState state = gsNormal;
    int index = 0, pos = 0, ofs = 0;
    CalcSizingState(x, y, state, index, pos, ofs, info);
    if (state == gsColSizing) {
      FGridState = state;
      FSizingIndex = index;
      FSizingOfs = ofs;
      FSizingPos = pos;
      TCustomControl::MouseDown(button, shift, x, y);
      return;
    }
  }
  // Untraced sizing, row sizing and non-left buttons are left to the base grid.
  TCustomGridEh::MouseDown(button, shift, x, y);
}

// Title rows: a column selection on the strip at the bottom of a title, a title button, or the
// base grid's column move. True when the press was taken completely (no OnMouseDown).
bool TCustomVAZideRu::MouseDownInTitleRows(TMouseButton button, TShiftState shift, int x, int y,
                                           const TGridCoord& cell) {
  const int dataCol = RawToDataColumn(cell.X);
  const bool dataColumn = dataCol >= 0 && dataCol < FColumns->GetCount();
  // A left press on the selection strip starts column selecting instead of a title action.
  if (dataColumn && button == mbLeft && InColumnSelectionZone(x, y)) {
    TColumnEh* column = FColumns->GetColumn(dataCol);
    InvalidateCol(cell.X);
    // The state makes MouseMove extend the column selection, and timer 1 scrolls it while the
    // mouse is outside the data area.
    FVAZideRuState = dgsColSelecting;
    ResetTimer(kColSelectTimerEh);
    TVAZideRuSelectionCols* cols = FSelection->GetColumns();
    // Shift extends the selection to this column and Ctrl inverts it. A plain press repaints the
    // whole grid and selects only this column.
    if (shift.Contains(ssShift)) {
      cols->SelectShift(column);
    } else if (shift.Contains(ssCtrl)) {
      cols->InvertSelect(column);
    } else {
      Invalidate();
      cols->Select(column, false);
    }
    TCustomControl::MouseDown(button, shift, x, y);
    return true;
  }
  // At design time titles are not buttons, so the press goes straight on to the base grid.
  if (dataColumn && InOwnTitle(this, cell.X, y) && !InState(csDesigning)) {
    TColumnEh* column = FColumns->GetColumn(dataCol);
    FPressedDataCol = dataCol;
    if (MouseDownInTitleFilterButton(button, shift, x, y, column)) return true;
    // A right press with dghColumnMove is handled as a left one, so the base grid starts a column
    // move. The flag tells MouseUp to give back the right capture.
    if (button == mbRight && FOptionsEh.Contains(dghColumnMove)) {
      button = mbLeft;
      FRightButtonColMove = true;
    }
    bool enabled = column->GetTitle()->GetTitleButton();
    CheckTitleButton(dataCol, enabled);
    // Tracking needs the mouse capture, so the release comes back to this grid.
    if (button == mbLeft && enabled && GetMouseCapture()) {
      FTracking = true;
      TrackButton(x, y);
      return true;
    }
  }
  // The indicator gets the press in coordinates relative to its title cell, e.g. x 8 in a cell
  // starting at 3 becomes 5.
  if (cell.X >= 0 && cell.X < FIndicatorOffset && cell.Y == 0 && FOptions.Contains(dgTitles)) {
    // The indicator's title cell: what a press does there is the centre's to say.
    const TRect r = CellRect(cell.X, cell.Y);
    if (FCenter)
      FCenter->IndicatorTitleMouseDown(this, cell, button, shift, x - r.Left, y - r.Top);
    else
      IndicatorTitleMouseDown(cell, button, shift, x - r.Left, y - r.Top);
    InvalidateEditor();
  }
  // Every title press that was not taken above reaches the base grid, which may start a column
  // move; the same pen colour is set where MouseMove starts a delayed move.
  FDataLink->UpdateRecord();
  GetCanvas()->GetPen()->SetColor(TColor(0xC0C0C0));
  TCustomGridEh::MouseDown(button, shift, x, y);
  return true;
}

void TCustomVAZideRu::MouseDownInDataRows(TMouseButton button, TShiftState shift, int x, int y,
                                          const TGridCoord& cell) {
  // The dataset is used without a null check; MouseDown calls this only while the data link is
  // active.
  TDataSet* ds = GetDataSet();
  FDataLink->UpdateRecord();
  HideEditor();
  // The old cell and bookmark are read before any move: a Shift rectangle anchors at them, and a
  // second press on the same cell opens the editor.
  const int oldCol = GetCol(), oldRow = GetRow();
  const TBookmark oldBookmark = ds->GetBookmark();
  const int oldDataCol = GetSelectedIndex();
  const bool inIndicator = cell.X < FIndicatorOffset;
  // The detail-panel sign is tested before the row moves, at the pressed position.
  const bool onDetailSign = FRowDetailPanel->GetActive() && CheckMouseDownInRowDetailSign(button, shift, x, y);
  // Shift with multi-select in the indicator or with row select leaves the current row alone here;
  // DoSelection moves it while marking rows.
  const bool multiShift = shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect) &&
                          (inIndicator || FOptions.Contains(dgRowSelect));
  // The move is relative: with row 5 current and row 8 pressed, MoveBy(3).
  if (cell.Y != GetRow() && !multiShift) MoveBy(cell.Y - GetRow());
  // A press on the detail sign only shows or hides the panel; it starts no selection and no
  // editing.
  if (onDetailSign) {
    FRowDetailPanel->SetVisible(!FRowDetailPanel->GetVisible());
    return;
  }
  // A press in the indicator keeps the current column.
  if (!inIndicator) MoveCol(RawToDataColumn(cell.X), 0, false);

  // A press on a cell of the selection, with DragMode automatic, may drag the selection: the
  // selection stays as it is until the mouse moves or comes up.
  FPossibleSelectionDrag = GetMouseCapture() && button == mbLeft && !shift.Contains(ssShift) && !inIndicator &&
                           FPressWithAutomaticDrag && DataCellSelected(GetSelectedIndex());
  // Cell selecting starts unless a selection drag may follow, the press is in the indicator, or
  // multi-select and row select are both on.
  if (!FPossibleSelectionDrag && GetMouseCapture() && !inIndicator &&
      (!FOptions.Contains(dgMultiSelect) || !FOptions.Contains(dgRowSelect)))
    MouseDownStartCellSelecting(button, shift, oldDataCol, oldBookmark);
  // Row selecting follows in row-select mode, in the indicator, or when rectangles are not
  // allowed.
  if (!FPossibleSelectionDrag && CanSelectType(gstRecordBookmarks) &&
      (FOptions.Contains(dgRowSelect) || inIndicator || !CanSelectType(gstRectangle)))
    MouseDownStartRowSelecting(button, shift, cell, inIndicator);
  // The editor decision compares the pressed cell with the cell that was current before the move.
  MouseDownOpenEditor(button, x, y, cell, TGridCoord{oldCol, oldRow}, inIndicator);
  TCustomControl::MouseDown(button, shift, x, y);
}

// Cell selecting: the mouse drags a rectangle of cells (or just moves the current cell).
void TCustomVAZideRu::MouseDownStartCellSelecting(TMouseButton button, TShiftState shift, int oldDataCol,
                                                  const TBookmark& oldBookmark) {
  // Set even when no rectangle starts, so MouseMove still moves the current cell while the button
  // is held.
  FCellSelectingByMouse = true;
  // A plain press with dghClearSelection clears the selection.
  if (!shift.Contains(ssCtrl) && !shift.Contains(ssShift) && FOptionsEh.Contains(dghClearSelection)) {
    // Another button keeps a selection it was pressed on.
    if (button == mbLeft || !DataCellSelected(GetSelectedIndex())) ClearSelection();
  }
  TDataSet* ds = GetDataSet();
  // A rectangle starts only for a left press, when rectangles are allowed and the dataset has
  // records.
  if (!CanSelectType(gstRectangle) || button != mbLeft || ds->IsEmpty()) return;
  TVAZideRuSelectionRect* rect = FSelection->GetRect();
  if (shift.Contains(ssShift)) {
    // Shift first anchors a new rectangle at the previous cell, then extends it to the pressed
    // one. Old cell at column 1 of record A and a press at column 3 of record D select from 1/A to
    // 3/D.
    if (FSelection->GetSelectionType() != gstRectangle) rect->Select(oldDataCol, oldBookmark, false);
    rect->Select(GetSelectedIndex(), ds->GetBookmark(), true);
  } else {
    rect->Select(GetSelectedIndex(), ds->GetBookmark(), false);
  }
  FVAZideRuState = dgsRectSelecting;
}

// Row selecting: Shift marks the rows up to the pressed one, Ctrl (or dghClearSelection off)
// toggles the pressed row, a plain press selects just it.
void TCustomVAZideRu::MouseDownStartRowSelecting(TMouseButton button, TShiftState shift, const TGridCoord& cell,
                                                 bool inIndicator) {
  // Ctrl, or dghClearSelection turned off, makes a press toggle the row instead of replacing the
  // selection.
  const bool toggle = shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
  if (shift.Contains(ssShift) && cell.Y != GetRow()) {
    FSelectionToggle = true;
    // Shift marks every row from the current one to the pressed one; DoSelection gets the row
    // distance.
    DoSelection(true, cell.Y - GetRow(), true, false);
  } else if (toggle && button == mbLeft) {
    ToggleCurrentRowSelected();
  } else if (button == mbLeft) {
    // A plain left press clears the selection, then marks only the current row.
    CheckClearSelection();
    FBookmarkList->SetCurrentRowSelected(true);
  }
  // When data cells use rectangle selection, a press outside the indicator only marks rows and
  // starts no row drag.
  if (!FOptions.Contains(dgRowSelect) && CanSelectType(gstRectangle) && !inIndicator) return;
  FSelectionToggle = toggle;
  // The anchor keeps the row's new selected state, so rows crossed by the drag get that same
  // state.
  SetRowSelectionAnchor(GetDataSet()->GetBookmark(), FBookmarkList->GetCurrentRowSelected());
  FRowSelectingByMouse = true;
  FVAZideRuState = dgsRowSelecting;
}

// A second press on the current cell (or any press with dgAlwaysShowEditor) opens the editor; a
// press on a cell's edit button opens it and presses the button.
void TCustomVAZideRu::MouseDownOpenEditor(TMouseButton button, int x, int y, const TGridCoord& cell,
                                          const TGridCoord& oldCell, bool inIndicator) {
  // cell == oldCell means the press hit the cell that was already current.
  if (button == mbLeft && (cell == oldCell || FOptions.Contains(dgAlwaysShowEditor))) {
    ShowEditor();
    return;
  }
  // A right press or an indicator press opens nothing; the editor is only repainted.
  if (button == mbRight || inIndicator) {
    InvalidateEditor();
    return;
  }
  const int dataCol = RawToDataColumn(cell.X);
  TColumnEh* column = dataCol >= 0 && dataCol < FColumns->GetCount() ? FColumns->GetColumn(dataCol) : nullptr;
  // A press on a cell's edit buttons opens the editor and forwards the press, so one click both
  // opens the editor and presses the button.
  if (column && DataCellInEditButtons(column, CellRect(cell.X, cell.Y), x)) {
    ShowEditor();
    PressEditButtonAt(x, y);
  }
}

void TCustomVAZideRu::MouseDownInDataRowPanel(TMouseButton button, TShiftState shift, int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  TRect rowRect = CellRect(cell.X, cell.Y);
  // Panel coordinates add the horizontal scroll. With rowRect.Left 20, x 150 and scroll 30,
  // inPanel.X is 160; right-to-left measures from the row's right edge instead.
  const int scroll = GetHorzScrollPos();
  TPoint inPanel(x - rowRect.Left + scroll, y - rowRect.Top);
  if (UseRightToLeftAlignment()) inPanel.X = rowRect.Right - x + scroll;
  // Only the data area of a visible column's panel cell counts. The first hit gets the press in
  // coordinates relative to that cell, and OnMouseDown is raised in any case.
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TColumnEh* column = FColumns->GetColumn(i);
    if (!column->GetVisible()) continue;
    const TRowPanelCellEh& pc = column->GetRowPanelCell();
    TRect r(pc.DataLeft, pc.CellTop, pc.DataLeft + pc.DataWidth, pc.CellTop + pc.CellHeight);
    if (!PtInRect(r, inPanel)) continue;
    // The hit cell's rectangle goes back to client coordinates: the panel offsets are added to the
    // row's corner and the scroll is taken off.
    TRect cellRect(rowRect.Left + pc.DataLeft - scroll, rowRect.Top + pc.CellTop,
                   rowRect.Left + pc.DataLeft - scroll + pc.DataWidth, rowRect.Top + pc.CellTop + pc.CellHeight);
    MouseDownInDataCell(button, shift, x - cellRect.Left, y - cellRect.Top, column, cellRect);
    break;
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomVAZideRu::MouseDownInDataCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column,
                                          const TRect& cellRect) {
  // Pending edits are posted and the editor hidden before the current cell moves.
  FDataLink->UpdateRecord();
  HideEditor();
  FPressedDataCol = column->GetIndex();
  const int oldRow = GetRow(), oldIndex = GetSelectedIndex();
  TGridCoord cell = MouseCoord(cellRect.Left + x, cellRect.Top + y);
  // The row moves only when the press is on a data row; the column always moves to the pressed
  // panel cell.
  if (cell.Y != GetRow() && cell.Y >= GetTopDataOffset()) MoveBy(cell.Y - GetRow());
  MoveCol(column->GetIndex(), 0, false);
  // With multi-select and row select together, Ctrl toggles the record and a plain press selects
  // it alone.
  if (button == mbLeft && FOptions.Contains(dgMultiSelect) && FOptions.Contains(dgRowSelect)) {
    if (shift.Contains(ssCtrl)) {
      ToggleCurrentRowSelected();
    } else {
      FBookmarkList->Clear();
      FBookmarkList->SetCurrentRowSelected(true);
    }
  }
  // A press on the detail sign toggles the panel and stops there.
  if (button == mbLeft && FRowDetailPanel->GetActive() &&
      CheckDataCellMouseDownInRowDetailSign(button, shift, x, y, cellRect, column)) {
    FRowDetailPanel->SetVisible(!FRowDetailPanel->GetVisible());
    return;
  }
  // Same cell means the row and the column are unchanged by the moves above.
  const bool sameCell = oldRow == GetRow() && oldIndex == column->GetIndex();
  if (button == mbLeft && (sameCell || FOptions.Contains(dgAlwaysShowEditor))) {
    ShowEditor();
    return;
  }
  InvalidateEditor();
  // Here x is relative to the cell, so the strip test and the forwarded press use it as client
  // coordinates again.
  if (button == mbLeft && DataCellInEditButtons(column, cellRect, cellRect.Left + x)) {
    ShowEditor();
    PressEditButtonAt(cellRect.Left + x, cellRect.Top + y);
  }
}

void TCustomVAZideRu::MouseDownInTitleRowPanel(TMouseButton button, TShiftState shift, int x, int y) {
  // On a sizing edge, a left double click widens the cell to fill empty space. Any other press
  // there goes to the base grid's sizing after pending edits are posted.
  if (Sizing(x, y)) {
    if (button == mbLeft && shift.Contains(ssDouble)) {
      TGridState state = gsNormal;
      int index = 0, pos = 0, ofs = 0;
      CalcSizingStateForRowPanel(x, y, state, index, pos, ofs);
      if (state == gsColSizing) ExpandCellWidthForEmptySpace(index);
      TCustomControl::MouseDown(button, shift, x, y);
      return;
    }
    FDataLink->UpdateRecord();
    TCustomGridEh::MouseDown(button, shift, x, y);
    return;
  }
  // Right-button column move works here too; the flag lets MouseMove and MouseUp treat the press
  // as a left one.
  if (button == mbRight && FOptionsEh.Contains(dghColumnMove)) FRightButtonColMove = true;
  if (button == mbLeft || FRightButtonColMove) {
    TGridCoord cell = MouseCoord(x, y);
    TRect rowRect = CellRect(cell.X, cell.Y);
    TPoint inPanel(x - rowRect.Left + GetHorzScrollPos(), y - rowRect.Top);
    if (UseRightToLeftAlignment()) inPanel.X = rowRect.Right - x + GetHorzScrollPos();
    // The hit title cell always receives a left press, whatever button went down.
    if (TColumnEh* column = GetColumnInRowPanelAtPos(inPanel, true))
      MouseDownInTitleCell(mbLeft, shift, x, y, column);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomVAZideRu::MouseDownInTitleCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column) {
  FPressedDataCol = column->GetIndex();
  // The filter button wins over the title button, except at design time.
  if (!InState(csDesigning) && MouseDownInTitleFilterButton(button, shift, x, y, column)) {
    InvalidateTitle();
    return;
  }
  bool enabled = column->GetTitle()->GetTitleButton();
  CheckTitleButton(column->GetIndex(), enabled);
  // Tracking shows the pressed look on the raw column saved by MouseDown.
  if (enabled && GetMouseCapture()) {
    FTracking = true;
    SetPressedTitleCol(FPressedCell.X);
  }
}

// ---- MouseMove ----

void TCustomVAZideRu::MouseMove(TShiftState shift, int x, int y) {
  // The last point and shift let WMCancelMode end an operation where the mouse last was.
  FLastMousePoint = TPoint(x, y);
  FLastMouseShift = shift;
  // Once a selection drag begins, this move does nothing else.
  if (MouseMoveStartsSelectionDrag(x, y)) {
    TCustomControl::MouseMove(shift, x, y);
    return;
  }
  // A hot title's filter button shows whole while the mouse is over it (TitleFilterButtonTransparency).
  if (FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflInTitleFilterEh && FHotTrackCell.X >= 0 &&
      FHotTrackCell.Y >= 0 && FHotTrackCell.Y < GetTitleRows())
    InvalidateHotCell(FHotTrackCell);
  // A row-panel title cell starts dragging only when a column move is allowed and nothing else is
  // in progress. The mouse must have moved beyond the threshold from a press on a title row; the
  // drag starts at the press point.
  const bool captured = GetMouseCapture();
  if (FRowPanel->GetActive() && captured && FPressedDataCol >= 0 && !FTracking && FColumns->GetCount() > 0 &&
      FOptionsEh.Contains(dghColumnMove) && FGridState == gsNormal && FVAZideRuState == dgsNormal &&
      FPressedCell.Y >= 0 && FPressedCell.Y < GetTopDataOffset() && BeyondDragThreshold(FDownPoint, x, y)) {
    StartRowPanelTitleCellDrag(shift, FDownPoint.X, FColumns->GetColumn(FPressedDataCol), FDownPoint.Y);
  }
  // During a row-panel drag, every move only moves the dragged cell.
  if (FGridState == gsColMoving && FRowPanel->GetActive()) {
    GoRowPanelTitleCellDrag(shift, x, y);
    TCustomControl::MouseMove(shift, x, y);
    return;
  }
  // Leaving the threshold with dghColumnMove (no row panel, no title or filter-button press state)
  // drops the title button. The original press is then replayed to the base grid from the down
  // point, so the column move starts where the button went down.
  if (FTracking) {
    TrackButton(x, y);
    if (FVAZideRuState != dgsTitleDown && FVAZideRuState != dgsTitleFilterButtonDown &&
        FOptionsEh.Contains(dghColumnMove) && BeyondDragThreshold(FDownPoint, x, y) && !FRowPanel->GetActive()) {
      StopTracking();
      SetMouseCapture(true);
      GetCanvas()->GetPen()->SetColor(TColor(0xC0C0C0));
      TCustomGridEh::MouseDown(mbLeft, FDownShift, FDownPoint.X, FDownPoint.Y);
    }
  }
  // Row, cell and rectangle selecting all share one handler.
  if (FRowSelectingByMouse || FCellSelectingByMouse || FVAZideRuState == dgsRectSelecting) {
    MouseMoveSelecting(shift, x, y);
  } else if (FVAZideRuState == dgsColSelecting) {
    TRect data = DataRect();
    TGridCoord cell = MouseCoord(x, y);
    const int dataCol = RawToDataColumn(cell.X);
    if (x >= data.Left && x < data.Right && dataCol >= 0 && dataCol < FColumns->GetCount())
      FSelection->GetColumns()->SelectShift(FColumns->GetColumn(dataCol));
    else
      TimerScroll();
  } else if (FGridState == gsColSizing && FOptionsEh.Contains(dghTraceColSizing) && !FRowPanel->GetActive()) {
    // The sizing line's position mirrors for right-to-left. x 200 with FSizingOfs -3 gives 197.
    const int pos = (UseRightToLeftAlignment() ? GetClientWidth() - x : x) + FSizingOfs;
    FSizingPos = pos;
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    // ResizeLine turns the line's position into a width, never below 1.
    const int width = std::max(1, ResizeLine(info.Horz));
    bool apply = true;
    // With auto-fit, the line must leave room for a grid line per column to its right. Client
    // width 500, two columns right and line width 1 allow pos up to 497, exclusive.
    if (FAutoFitColWidths && !InState(csDesigning)) {
      const int rightCols = GetColCount() - 1 - FSizingIndex;
      apply = pos < GetClientWidth() - 1 - rightCols * GetGridLineWidth();
    }
    if (apply && width != GetColWidths(FSizingIndex)) SetColWidths(FSizingIndex, width);
    TCustomControl::MouseMove(shift, x, y);
    return;
  } else if (FVAZideRuState == dgsColSizing) {
    FSizingPos = (UseRightToLeftAlignment() ? GetClientWidth() - x : x) + FSizingOfs;
    DrawSizingLineEx(GetClientWidth(), GetClientHeight());
  } else if (FVAZideRuState == dgsRowMoving) {
    TGridCoord cell = MouseCoord(x, y);
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    // Rows move only over data rows up to one past the last fully visible row.
    if (cell.Y >= GetTopDataOffset() && cell.Y <= info.Vert.LastFullVisibleCell + 1)
      MoveDataRowAndScroll(x, y, cell.Y, TPoint(x, y));
  }
  // The group panel takes the move when it reports handling it.
  if (GroupPanelMouseMove(shift, x, y)) {
    TCustomControl::MouseMove(shift, x, y);
    return;
  }
  TCustomGridEh::MouseMove(shift, x, y);
}

void TCustomVAZideRu::MouseMoveSelecting(TShiftState shift, int x, int y) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // The point is clamped into the client area, so a drag outside still picks the edge cell.
  TPoint p(std::clamp(x, 0, std::max(0, GetClientWidth() - 1)), std::clamp(y, 0, std::max(0, GetClientHeight() - 1)));
  TGridCoord cell = MouseCoord(p.X, p.Y);
  TRect data = DataRect();
  // Rows follow only while the unclamped y is within the data rows, and only when the row under
  // the mouse differs from the current one.
  if (y >= data.Top && y < data.Bottom && cell.Y >= GetTopDataOffset() && cell.Y != GetRow()) {
    // A move counts as moved only away from the press point with the left button held.
    const bool moved = !(x == FDownPoint.X && y == FDownPoint.Y) && shift.Contains(ssLeft);
    // The third argument is true for row selecting and false for a rectangle.
    DoSelection(moved, cell.Y - GetRow(), FVAZideRuState != dgsRectSelecting, false);
  }
  // The current column steps by one per move toward the column under the mouse. Selected 2 with
  // the mouse on 5 calls MoveCol(3, 1), and the direction lets MoveCol skip hidden columns.
  if (FCellSelectingByMouse && x >= data.Left && x < data.Right && cell.X >= FIndicatorOffset &&
      cell.X != GetCol()) {
    const int target = RawToDataColumn(cell.X);
    const int direction = target > GetSelectedIndex() ? 1 : -1;
    MoveCol(GetSelectedIndex() + direction, direction, false);
  }
  // The rectangle's far corner follows the current cell after both moves.
  if (FVAZideRuState == dgsRectSelecting && GetDataSet())
    FSelection->GetRect()->Select(GetSelectedIndex(), GetDataSet()->GetBookmark(), true);
  // TimerScroll runs on every selecting move, so the view can scroll while the mouse is outside
  // the data area.
  TimerScroll();
}

// ---- MouseUp ----

void TCustomVAZideRu::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The right button's capture ends with its release, whatever the release leads to.
  auto release = Finally([&] {
    // Runs on every exit path, exceptions included.
    if (button == mbRight) ReleaseRightCapture();
  });
  // Row-panel sizing and dragging end first; they skip the rest of the release.
  if (MouseUpEndsRowPanelTitleSizingOrMove(button, shift, x, y)) {
    TCustomControl::MouseUp(button, shift, x, y);
    return;
  }
  // A row move is completed, or a frozen column gets its width from the sizing line.
  if (FVAZideRuState == dgsRowMoving)
    EndRowMoving(x, y, true);
  else if (FVAZideRuState == dgsColSizing)
    MouseUpEndFrozenColSizing();
  if (FPossibleSelectionDrag) MouseUpAfterPossibleSelectionDrag(shift);
  // Traced sizing has already set the width during the moves; the release only resets the state
  // and skips the base grid.
  if (FGridState == gsColSizing && FOptionsEh.Contains(dghTraceColSizing)) {
    FGridState = gsNormal;
    TCustomControl::MouseUp(button, shift, x, y);
    return;
  }
  // The old state is kept, so the branches below still act on it after the reset.
  const TVAZideRuState oldState = FVAZideRuState;
  FVAZideRuState = dgsNormal;
  FRowSelectionInProgress = false;
  if (oldState == dgsTitleFilterButtonDown) ReleaseFilterButton();
  if (oldState == dgsGroupPanelTitleDown || oldState == dgsGroupPanelTitleMoving) {
    if (oldState == dgsGroupPanelTitleMoving)
      StopGroupPanelTitleMovingMode(shift, x, y, true);
    else
      GroupPanelTitleUp(button, shift, x, y);
    TCustomControl::MouseUp(button, shift, x, y);
    return;
  }

  if (FTracking) MouseUpEndTitleTracking(shift, x, y);
  // The right release of a column move is handled as the left release the base grid expects.
  if (FRightButtonColMove) {
    FRightButtonColMove = false;
    ReleaseRightCapture();
    button = mbLeft;
  }

  const bool selecting = FRowSelectingByMouse || FCellSelectingByMouse;
  FRowSelectingByMouse = false;
  FCellSelectingByMouse = false;
  // The timer is stopped only when a drag that may have started it ends.
  if (selecting || oldState != dgsNormal) StopTimer();
  // Read before the base grid's release, so a release that ends a sizing is still seen and raises
  // no click.
  const TGridState baseState = FGridState;
  TCustomGridEh::MouseUp(button, shift, x, y);
  if (baseState == gsColSizing || baseState == gsRowSizing) return;
  MouseUpClick(button, shift, x, y);
}

// The row panel's titles: a sizing or a column move among them ends with the release.
bool TCustomVAZideRu::MouseUpEndsRowPanelTitleSizingOrMove(TMouseButton button, TShiftState shift, int x, int y) {
  if (!FRowPanel->GetActive()) return false;
  // Only while the row panel is on do these states belong to its titles.
  if (FGridState == gsRowSizing || FGridState == gsColSizing) {
    MouseUpInTitleRowPanel(button, shift, x, y);
    return true;
  }
  if (FGridState == gsColMoving) {
    StopRowPanelTitleCellDrag(shift, x, y, true);
    return true;
  }
  return false;
}

// The sizing of a frozen column ends: its width runs from its left edge to the sizing line.
void TCustomVAZideRu::MouseUpEndFrozenColSizing() {
  // The sizing line is drawn once more before the new width is set.
  DrawSizingLineEx(GetClientWidth(), GetClientHeight());
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int lead = info.Horz.FrozenBoundary;
  for (int i = info.Horz.FixedCellCount - info.Horz.FrozenCellCount; i < FSizingIndex; ++i)
    lead += GetColWidths(i) + info.Horz.EffectiveLineWidth;
  const int width = FSizingPos - lead;
  // Widths of 1 pixel or less are ignored.
  if (width > 1) SetColWidths(FSizingIndex, width);
}

// A pressed title button comes up: a release over the same title is its click.
void TCustomVAZideRu::MouseUpEndTitleTracking(TShiftState shift, int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  // A click needs the release inside the client area, on row 0, in the pressed raw column and
  // within its own title.
  const bool click =
      PtInRect(GetClientRect(), TPoint(x, y)) && cell.Y == 0 && cell.X == FPressedCell.X && InOwnTitle(this, cell.X, y);
  StopTracking();
  const int dataCol = RawToDataColumn(cell.X);
  // Tracking stops before TitleButtonClick runs, so the button looks released when the click is
  // handled.
  if (click && dataCol >= 0 && dataCol < FColumns->GetCount()) TitleButtonClick(shift, FColumns->GetColumn(dataCol));
}

// A left click that ended no sizing: a title click, a tree sign, or a cell click (which may
// step a check box's value). A release over the open editor is the editor's.
void TCustomVAZideRu::MouseUpClick(TMouseButton button, TShiftState shift, int x, int y) {
  // A release over the open editor's bounds belongs to the editor, and the grid raises no click.
  if (InplaceEditor() && InplaceEditor()->EditorVisible()) {
    TRect r = InplaceEditor()->GetBoundsRect();
    if (PtInRect(r, TPoint(x, y))) return;
  }
  TGridCoord cell = MouseCoord(x, y);
  const int dataCol = RawToDataColumn(cell.X);
  // Only left releases over data columns make a click.
  if (button != mbLeft || dataCol < 0 || cell.Y < 0) return;
  if (FRowPanel->GetActive()) {
    // In the row panel only data rows click; its title clicks come through tracking.
    if (cell.Y >= GetTopDataOffset()) MouseUpInDataRowPanel(button, shift, x, y);
    return;
  }
  if (dataCol >= FColumns->GetCount()) return;
  TColumnEh* column = FColumns->GetColumn(dataCol);
  // A release on a title row is a title click.
  if (cell.Y < GetTopDataOffset()) {
    TitleClick(column);
    return;
  }
  // A tree sign hit on release takes the click before CellClick.
  if (CellTreeElementMouseDown(x, y, true)) return;
  CellClick(column);
  MouseUpCheckCell(button, shift, cell, column);
}

// A check box or image-list cell steps its value when the button comes up on the very cell it
// went down on; a press on one check box and a release on another changes nothing.
bool TCustomVAZideRu::MouseUpCheckCell(TMouseButton button, TShiftState shift, const TGridCoord& cell,
                                       TColumnEh* column) {
  // The value steps only when the button comes up on the very cell it went down on.
  if (button != mbLeft || cell != FPressedCell || !StepsValue(column)) return false;
  // A double-click press, or a column that steps on double click, leaves the single click alone.
  if (FDownShift.Contains(ssDouble) || column->GetDblClickNextVal()) return false;
  if (FRowDetailPanel->GetActive()) {
    TRect r = CellRect(cell.X, cell.Y);
    // A press that hit the detail sign, tested at the press point, steps nothing.
    if (CheckDataCellMouseDownInRowDetailSign(button, shift, FDownPoint.X - r.Left, FDownPoint.Y - r.Top, r, column))
      return false;
  }
  // Steps only the current row's cell on an active link, when the column can be modified. The
  // result is whatever SetNextFieldValue reports.
  if (!FDataLink->GetActive() || cell.Y != GetRow() || !column->CanModify(true)) return false;
  return column->SetNextFieldValue(shift.Contains(ssShift) ? -1 : 1);
}

void TCustomVAZideRu::MouseUpInDataRowPanel(TMouseButton button, TShiftState shift, int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  TRect rowRect = CellRect(cell.X, cell.Y);
  TPoint inPanel(x - rowRect.Left + GetHorzScrollPos(), y - rowRect.Top);
  if (UseRightToLeftAlignment()) inPanel.X = rowRect.Right - x + GetHorzScrollPos();
  // The panel cell under the release is found with the same coordinate conversion as on the press.
  if (TColumnEh* column = GetColumnInRowPanelAtPos(inPanel, false)) MouseUpInDataCell(button, shift, x, y, column);
}

void TCustomVAZideRu::MouseUpInDataCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column) {
  TGridCoord cell = MouseCoord(x, y);
  // CellClick is raised for any release on a cell. Stepping also needs the press to have been on
  // the same column.
  CellClick(column);
  if (column->GetIndex() != FPressedDataCol) return;
  if (button != mbLeft || cell != FPressedCell || !StepsValue(column)) return;
  if (FDownShift.Contains(ssDouble) || column->GetDblClickNextVal()) return;
  if (!FDataLink->GetActive() || cell.Y != GetRow() || !column->CanModify(true)) return;
  column->SetNextFieldValue(shift.Contains(ssShift) ? -1 : 1);
}

void TCustomVAZideRu::TitleButtonClick(TShiftState shift, TColumnEh* column) {
  // DoTitleClick runs for every title button click, with or without sort marking.
  DoTitleClick(column->GetIndex(), column);
  if (!FOptionsEh.Contains(dghAutoSortMarking)) return;
  const bool keepMulti = shift.Contains(ssCtrl);
  // Ctrl keeps the other titles' sort markers while this one steps to its next value.
  column->GetTitle()->SetNextSortMarkerValue(keepMulti);
  InvalidateTitle();
  // With Ctrl several titles are marked in a row: the sorting is applied once, when Ctrl is
  // released (KeyUp).
  if (keepMulti)
    FSortMarkingPending = true;
  else {
    FSortMarkingPending = false;
    DoSortMarkingChanged();
  }
}

void TCustomVAZideRu::KeyUp(WORD& key, TShiftState shift) {
  TCustomGridEh::KeyUp(key, shift);
  // A Ctrl release applies sort markers collected during the Ctrl clicks, once.
  if (key == VK_CONTROL && FSortMarkingPending) {
    FSortMarkingPending = false;
    DoSortMarkingChanged();
  }
}

// ---- the wheel ----

bool TCustomVAZideRu::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  // Extended scrolling gives the base handler the wheel first; if it takes the step, nothing else
  // moves.
  if (ViewScroll() && FDataLink->GetActive() && ExtendedScrolling()) {
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    // A page is the visible row count, at least 1.
    const int page = std::max(1, GetVisibleRowCount());
    // Shift moves the current record, one row or a page with Ctrl. Ctrl alone scrolls the view a
    // page. Otherwise the view scrolls smoothly by a step, or by one row.
    if (shift.Contains(ssShift)) {
      MoveBy(shift.Contains(ssCtrl) ? page : 1);
    } else if (shift.Contains(ssCtrl)) {
      // Records are fetched when the new top would be within two pages of the last row.
      if (GetTopRow() + 2 * page > GetRowCount()) FetchRecordsInView();
      SafeMoveTop(GetTopRow() + page, false);
    } else if (IsSmoothVertScroll()) {
      SafeSmoothScrollData(0, GetVertScrollStep());
    } else {
      SafeMoveTop(GetTopRow() + 1, false);
    }
    return true;
  }
  // Without extended scrolling the wheel moves the current record by one. Both handlers report the
  // wheel as handled.
  if (FDataLink->GetActive()) MoveBy(1);
  return true;
}

bool TCustomVAZideRu::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  // Mirrors DoMouseWheelDown upward, without fetching records.
  if (ViewScroll() && FDataLink->GetActive() && ExtendedScrolling()) {
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    const int page = std::max(1, GetVisibleRowCount());
    if (shift.Contains(ssShift)) {
      MoveBy(shift.Contains(ssCtrl) ? -page : -1);
    } else if (shift.Contains(ssCtrl)) {
      SafeMoveTop(GetTopRow() - page, false);
    } else if (IsSmoothVertScroll()) {
      SafeSmoothScrollData(0, -GetVertScrollStep());
    } else {
      SafeMoveTop(GetTopRow() - 1, false);
    }
    return true;
  }
  if (FDataLink->GetActive()) MoveBy(-1);
  return true;
}

// ---- the current column ----

void TCustomVAZideRu::MoveCol(int dataCol, int direction, bool select) {
  // Selecting a move starts a rectangle at the current cell when none exists yet.
  if (select && !FOptions.Contains(dgRowSelect) && CanSelectType(gstRectangle) &&
      FSelection->GetSelectionType() != gstRectangle && GetDataSet())
    FSelection->GetRect()->Select(GetSelectedIndex(), GetDataSet()->GetBookmark(), false);
  // Pending edits are posted even when the column does not change.
  FDataLink->UpdateRecord();
  const int count = FColumns->GetCount();
  if (count == 0) return;
  // Out-of-range targets are clamped: -2 becomes 0, and 9 with four columns becomes 3.
  dataCol = std::clamp(dataCol, 0, count - 1);
  if (direction != 0) {
    while (dataCol >= 0 && dataCol < count && !FColumns->GetColumn(dataCol)->GetVisible()) dataCol += direction;
    if (dataCol < 0 || dataCol >= count) return;
  }
  // Contra columns stay pinned to the far edge: neither a step nor a click nor a call from code
  // makes one current.
  if (IsContraDataColumn(dataCol)) return;
  // ColExit and ColEnter run only when the column actually changes.
  if (dataCol != GetSelectedIndex()) {
    const int before = GetSelectedIndex();
    ColExit();
    // The exit handler moved the column itself: its move stands.
    if (GetSelectedIndex() != before) return;
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    // The row panel keeps its own current column. With row select the base grid's column is not
    // moved.
    if (FRowPanel->GetActive())
      SetColInRowPanel(dataCol);
    else if (!FOptions.Contains(dgRowSelect))
      TCustomGridEh::SetCol(DataToRawColumn(dataCol));
    TColumnEh* column = FColumns->GetColumn(dataCol);
    // Under dgAlwaysShowEditor the editor opens again, except on columns whose value a click
    // steps.
    if (FOptions.Contains(dgAlwaysShowEditor) && !StepsValue(column)) ShowEditor();
    ColEnter();
  }
  // The rectangle extends to the new current cell.
  if (select && CanSelectType(gstRectangle) && GetDataSet())
    FSelection->GetRect()->Select(GetSelectedIndex(), GetDataSet()->GetBookmark(), true);
}

// ---- cancelling ----

void TCustomVAZideRu::WMCancelMode(TWMCancelMode& message) {
  // Each mouse operation still going ends at the last known mouse point. The false argument makes
  // row moves and drags end without taking effect.
  StopTracking();
  StopTimer();
  if (FVAZideRuState == dgsRowMoving) EndRowMoving(FLastMousePoint.X, FLastMousePoint.Y, false);
  if (FGridState == gsColMoving && FRowPanel->GetActive())
    StopRowPanelTitleCellDrag(FLastMouseShift, FLastMousePoint.X, FLastMousePoint.Y, false);
  if (FVAZideRuState == dgsGroupPanelTitleMoving)
    StopGroupPanelTitleMovingMode(FLastMouseShift, FLastMousePoint.X, FLastMousePoint.Y, false);
  // Every selection and move flag is reset before the base grid's cancel handling.
  FVAZideRuState = dgsNormal;
  FRowSelectingByMouse = FCellSelectingByMouse = false;
  FRightButtonColMove = false;
  // Only the flag is cleared; any capture itself is left to the base grid's cancel handling.
  FRightCaptured = false;
  TCustomGridEh::WMCancelMode(message);
}
