// The data grid's reactions to its window: a resize made during an update, the outside
// horizontal scroll bar, the focus, the parent's font, the dialog keys it wants and its flat
// inner border.
#include "grid/datagrid/VAZideRu.h"

#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"

#include <algorithm>

// ---- size ----

void TCustomVAZideRu::DoAfterSizeChanged() {
  // The flag is cleared before the layout is checked. The indicator column is out of step when its
  // width differs from the width it should have. Auto-fitted columns or such an indicator need a
  // full layout, and that only outside design time. Otherwise only the row count, the scroll bar
  // and an open filter editor follow the new size.
  FIndicatorChanged = false;
  const bool indicatorOff = FIndicatorOffset > 0 && GetColWidths(0) != CalcIndicatorColWidth();
  if ((FAutoFitColWidths || indicatorOff) && !InState(csDesigning)) {
    LayoutChanged();
    InvalidateEditor();
  } else {
    UpdateRowCount();
    UpdateScrollBar();
    if (FFilterEditMode) UpdateFilterEdit(false);
  }
  UpdateHorzExtScrollBar();
  if (FRowDetailPanel->GetVisible()) UpdateRowDetailPanel();
}

void TCustomVAZideRu::UpdateHorzExtScrollBar() {
  TScrollBar* bar = FHorzScrollBar ? FHorzScrollBar->GetExtScrollBar() : nullptr;
  // Nothing is done without an outside bar or before the window has a handle.
  if (!bar || !HandleAllocated()) return;
  int max = 0, pos = 0;
  if (IsSmoothHorzScroll()) {
    // Pixel scrolling takes the thumb's position in pixels: the bar counts pixels too.
    max = std::max(0, GetHorzDataExtent() - GetHorzScrollPage());
    pos = std::clamp(GetHorzScrollPos(), 0, max);
  } else {
    // Column scrolling maps the left column onto a fixed 0..127 range. For example, with 1 fixed
    // column and a greatest left column of 11, left column 1 gives 0 and left column 11 gives 127.
    // When every column fits, max and pos stay 0.
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    const int fixed = GetFixedCols();
    const int maxLeft = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), info).X;
    if (maxLeft > fixed && GetVisibleColCount() + fixed < GetColCount()) {
      max = 127;
      pos = std::clamp(MulDiv(GetLeftCol() - fixed, 127, maxLeft - fixed), 0, 127);
    }
  }
  // An unchanged range and position are not set again.
  if (bar->GetMin() == 0 && bar->GetMax() == max && bar->GetPosition() == pos) return;
  // The page size is cleared before the new range is set, so an old page size cannot clash with a
  // smaller range.
  bar->SetPageSize(0);
  bar->SetParams(pos, 0, max);
}

void TCustomVAZideRu::WMHScroll(TWMHScroll& message) {
  // While the thumb is dragged with tracking on, the low word of WParam becomes a thumb position.
  // The grid then scrolls during the drag and keeps the position in the high word.
  if (message.ScrollCode() == SB_THUMBTRACK && FHorzScrollBar && FHorzScrollBar->GetTracking()) {
    TWMHScroll position = message;
    position.WParam = WPARAM((message.WParam & ~WPARAM(0xFFFF)) | SB_THUMBPOSITION);
    TCustomGridEh::WMHScroll(position);
  } else {
    TCustomGridEh::WMHScroll(message);
  }
  // Every horizontal scroll, by any code, brings the outside bar up to date.
  UpdateHorzExtScrollBar();
}

// ---- the right button and timed scrolling ----

void TCustomVAZideRu::DefaultHandler(TMessage& message) {
  TCustomGridEh::DefaultHandler(message);
  if (message.Msg != WM_RBUTTONUP) return;
  const TWMRButtonUp& mouse = message;
  const TGridCoord cell = MouseCoord(mouse.XPos(), mouse.YPos());
  TColumnEh* column = nullptr;
  if (cell.X >= FIndicatorOffset && cell.Y >= 0) {
    // With the row panel, the column is found from the point inside the cell. The title rows are
    // searched when the cell lies above GetTitleRows().
    if (FRowPanel->GetActive()) {
      const TRect row = CellRect(cell.X, cell.Y);
      column = GetColumnInRowPanelAtPos(TPoint(mouse.XPos() - row.Left, mouse.YPos() - row.Top),
                                        cell.Y < GetTitleRows());
    } else {
      const int dataCol = RawToDataColumn(cell.X);
      if (dataCol >= 0 && dataCol < FColumns->GetCount()) column = FColumns->GetColumn(dataCol);
    }
  }
  if (!column || !column->GetPopupMenu() || !column->GetPopupMenu()->GetAutoPopup()) return;
  CancelMode();
  TPopupMenu* menu = column->GetPopupMenu();
  menu->SetPopupComponent(this);
  const TPoint screen = ClientToScreen(TPoint(mouse.XPos(), mouse.YPos()));
  menu->Popup(screen.X, screen.Y);
  // A nonzero result marks the right-button release as handled by the column's menu.
  message.Result = 1;
}

void TCustomVAZideRu::TimedScroll(TGridScrollDirection direction) {
  if (FDataLink->GetActive() && ViewScroll()) {
    // The view's rows are the table's rows: the rows shown take the place of the link's buffer.
    if (direction.Contains(sdUp) && GetTopRow() > GetTopDataOffset()) MoveBy(GetTopRow() - 1 - GetRow());
    const int below = GetTopRow() + GetVisibleRowCount();
    // Row 5 at the top with 10 visible rows gives 15, the first row below the view.
    if (direction.Contains(sdDown) && below < GetRowCount()) MoveBy(below - GetRow());
    direction.Exclude(sdUp);
    direction.Exclude(sdDown);
  } else if (FDataLink->GetActive()) {
    // With active record 3, MoveBy(-4) moves one record before the first buffered one.
    if (direction.Contains(sdUp)) FDataLink->MoveBy(-(FDataLink->GetActiveRecord() + 1));
    if (direction.Contains(sdDown)) FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord());
    direction.Exclude(sdUp);
    direction.Exclude(sdDown);
  }
  // Vertical directions are taken out above, so the base class only scrolls what is left.
  if (!direction.Empty()) TCustomGridEh::TimedScroll(direction);
}

// ---- focus ----

void TCustomVAZideRu::SelectionActiveChanged() {
  if (FSelection->GetSelectionType() != gstNon) Invalidate();
  if (GetRow() < GetRowCount()) InvalidateRow(GetRow());
  // The stored state is what GridFocusChanged compares against later.
  FSelectionActive = IsSelectionActive();
}

void TCustomVAZideRu::WMSetFocus(TWMSetFocus& message) {
  TWinControl* editor = InplaceEditor();
  // The IME is set up unless the focus comes from the grid's own inplace editor.
  if (!editor || reinterpret_cast<TWinControl*>(message.WParam) != editor) SetIme();
  // Selected rows change colour with the focus: they are repainted.
  if (FOptions.Contains(dgRowSelect) && GetRow() < GetRowCount()) {
    InvalidateRow(GetRow());
    if (FBookmarkList->Count() > 0) Invalidate();
  }
  TCustomGridEh::WMSetFocus(message);
  GridFocusChanged(true, reinterpret_cast<TWinControl*>(message.WParam));
  FilterEditTakeFocusBack(reinterpret_cast<TWinControl*>(message.WParam));
}

void TCustomVAZideRu::GridFocusChanged(bool gained, TWinControl* other) {
  if (IsDestroying()) return;
  // Losing the focus repaints the current row, and all rows when bookmarks are selected.
  if (!gained && FOptions.Contains(dgRowSelect) && GetRow() < GetRowCount()) {
    InvalidateRow(GetRow());
    if (FBookmarkList->Count() > 0) Invalidate();
  }
  if (IsSelectionActive() != FSelectionActive) {
    SelectionActiveChanged();
    // Edit buttons shown only in an active grid appear or vanish with the selection state.
    if (FEditButtonsShowOptions == TEditButtonsShowOptionsEh{sebShowOnlyWhenGridActiveEh}) Invalidate();
  }
  // Titles marked with Ctrl held are sorted when Ctrl is released; a focus lost before that
  // sorts them now.
  if (!gained && FSortMarkingPending && (!other || other != InplaceEditor())) {
    // Focus going to the grid's own inplace editor leaves the marking pending.
    FSortMarkingPending = false;
    DoSortMarkingChanged();
  }
}

// ---- fonts and dialog keys ----

void TCustomVAZideRu::CMParentFontChanged(TMessage& message) {
  TCustomGridEh::CMParentFontChanged(message);
  // Title and footer fonts follow only while the grid uses its parent's font.
  if (!GetParentFont()) return;
  {
    // The flag is set only while both fonts take the grid font. It is cleared even if an
    // assignment throws.
    FChangingFonts = true;
    auto restore = Finally([&] { FChangingFonts = false; });
    FTitleFont->Assign(GetFont());
    FFooterFont->Assign(GetFont());
  }
  LayoutChanged();
}

void TCustomVAZideRu::WMGetDlgCode(TWMGetDlgCode& message) {
  TCustomGridEh::WMGetDlgCode(message);
  // With incremental search preferred, typed characters are asked for so they reach the grid
  // instead of the dialog.
  if (FOptionsEh.Contains(dghPreferIncSearch)) message.Result |= DLGC_WANTCHARS;
}
