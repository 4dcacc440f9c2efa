// Base grid input: the current cell and the range selection, keyboard navigation, opening and
// closing the in-place editor, mouse clicks, sizing columns and rows with the mouse, moving
// columns and rows by dragging, hot-tracking and cell-click reports.
#include "grid/base/GridsEh.h"

#include "system/ScopeGuard.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

#include <algorithm>

namespace {
// The timer that drives selecting and moving. MouseDown and StartColMoving start it at 60 ms, and
// it is killed on mouse up or cancel.
constexpr UINT kScrollTimerId = 1;
// Compared with the notification code in the high word of WM_COMMAND's WParam to catch text
// changes in the cell editor.
constexpr UINT EN_CHANGE_CODE = 768;
}  // namespace

// ---- current cell and selection ----

TGridRect TCustomGridEh::GetSelection() const { return GridRect(FCurrent, FAnchor); }

void TCustomGridEh::SetSelection(const TGridRect& value) {
  TGridRect old = GetSelection();
  // Both corners are cells of the grid, whatever the rectangle asked for.
  auto col = [this](int x) { return std::clamp(x, 0, FColCount - 1); };
  auto row = [this](int y) { return std::clamp(y, 0, FRowCount - 1); };
  // The rectangle's Left/Top become the anchor and its Right/Bottom the current cell, each
  // clamped. For example, with 5 columns a Right of 9 becomes 4. SelectCell is not consulted here,
  // unlike in MoveCurrent.
  FAnchor = GridCoord(col(value.Left), row(value.Top));
  FCurrent = GridCoord(col(value.Right), row(value.Bottom));
  SelectionMoved(old);
}

void TCustomGridEh::SelectionMoved(const TGridRect& oldSel) {
  if (!HandleAllocated()) return;
  TGridRect newSel = GetSelection();
  TRect a, b;
  // The old and new selections are turned into screen rectangles so that only the pixels that
  // changed are repainted.
  GridRectToScreenRect(oldSel, a, true);
  GridRectToScreenRect(newSel, b, true);
  TRect common;
  // When the two rectangles do not overlap, each is repainted whole.
  if (!IntersectRect(common, a, b)) {
    if (!IsRectEmpty(a)) InvalidateRect(&a, false);
    if (!IsRectEmpty(b)) InvalidateRect(&b, false);
    return;
  }
  // Only the strips where the two rectangles differ.
  for (const TRect& r : {a, b}) {
    // The four strips above, below, left and right of the common part. For example, a = (0, 0,
    // 100, 40) and b = (0, 20, 100, 60) overlap in (0, 20, 100, 40). Only a's top strip (0, 0,
    // 100, 20) and b's bottom strip (0, 40, 100, 60) are non-empty.
    TRect strips[4] = {TRect(r.Left, r.Top, r.Right, common.Top), TRect(r.Left, common.Bottom, r.Right, r.Bottom),
                       TRect(r.Left, common.Top, common.Left, common.Bottom),
                       TRect(common.Right, common.Top, r.Right, common.Bottom)};
    for (TRect& s : strips)
      if (!IsRectEmpty(s)) InvalidateRect(&s, false);
  }
}

void TCustomGridEh::MoveCurrent(int aCol, int aRow, bool moveAnchor, bool showX, bool showY) {
  // An out-of-range cell raises an error, while a cell refused by SelectCell is silently ignored.
  if (aCol < 0 || aRow < 0 || aCol >= FColCount || aRow >= FRowCount) InvalidOpEh(SGridIndexOutOfRangeEh);
  if (!SelectCell(aCol, aRow)) return;
  TGridRect oldSel = GetSelection();
  TGridCoord oldCurrent = FCurrent;
  FCurrent = GridCoord(aCol, aRow);
  // The editor is closed on every move unless goAlwaysShowEditor is set. Callers such as FocusCell
  // reopen it through UpdateEdit.
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
  // The anchor follows the current cell unless range selection is on and the caller keeps the
  // anchor, which is how Shift extends a selection. In row-select mode the anchor sits in the last
  // column, so the selection spans the row.
  if (moveAnchor || !FOptions.Contains(goRangeSelect)) {
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  }
  // In row-select mode the current column is pinned to the first scrollable column in view.
  if (FOptions.Contains(goRowSelect)) FCurrent.X = std::max(FFixedCols, FTopLeft.X);
  // Horizontal scrolling into view is skipped in row-select mode, since the column is pinned.
  if (showX || showY) ClampInView(FCurrent, showX && !FOptions.Contains(goRowSelect), showY);
  SelectionMoved(oldSel);
  // Both the old and the new current cell are repainted, besides the changed selection strips.
  InvalidateCell(oldCurrent.X, oldCurrent.Y);
  InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TCustomGridEh::MoveColRow(int aCol, int aRow, bool moveAnchor, bool show) {
  MoveCurrent(aCol, aRow, moveAnchor, show, show);
}

void TCustomGridEh::MoveAnchor(const TGridCoord& newAnchor, bool show) {
  // The anchor moves on its own only with range selection while editing is off. In every other
  // case it is a plain move of the current cell that drags the anchor along.
  if (!(FOptions.Contains(goRangeSelect) && !FOptions.Contains(goEditing))) {
    MoveCurrent(newAnchor.X, newAnchor.Y, true, show, show);
    return;
  }
  TGridRect oldSel = GetSelection();
  FAnchor = newAnchor;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  ClampInView(newAnchor, true, true);
  SelectionMoved(oldSel);
}

// The current cell moves first, then the editor is reloaded for the new cell, then the Click event
// fires.
void TCustomGridEh::FocusCell(int aCol, int aRow, bool moveAnchor) {
  MoveCurrent(aCol, aRow, moveAnchor, true, true);
  UpdateEdit();
  Click();
}

void TCustomGridEh::SetCol(int value) {
  // Setting the column it already has does nothing. Otherwise it collapses any range, since the
  // anchor moves too.
  if (value != FCurrent.X) FocusCell(value, FCurrent.Y, true);
}

void TCustomGridEh::SetRow(int value) {
  if (value != FCurrent.Y) FocusCell(FCurrent.X, value, true);
}

// ---- the in-place editor ----

TInplaceEdit* TCustomGridEh::CreateEditor() { return new TInplaceEdit(this); }

bool TCustomGridEh::CanEditShow() {
  // The editor shows only when editing is on, row-select is off, editor mode is set, the grid is
  // not in design, a handle exists, and either goAlwaysShowEditor is set or the grid or its editor
  // is the active control.
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode && !InDesign() &&
         HandleAllocated() && (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGridEh::IsActiveControl() {
  if (TCustomForm* form = GetParentForm(this)) {
    TWinControl* active = form->GetActiveControl();
    return active == this || (FInplaceEdit && active == FInplaceEdit);
  }
  // Without a parent form, the grid counts as active when the focused window is the grid or lies
  // inside it.
  for (TWinControl* w = GetFocus(); w; w = w->GetParent())
    if (w == this) return true;
  return false;
}

void TCustomGridEh::EnsureInplaceEditCreated() {
  if (FInplaceEdit) return;
  FInplaceEdit = CreateEditor();
  FInplaceEdit->SetGrid(this);
  static_cast<TControl*>(FInplaceEdit)->SetParent(this);
}

void TCustomGridEh::UpdateEdit() {
  // Loading records which cell the editor holds, fills it from the grid and selects all of its
  // text.
  if (!CanEditShow()) return;
  auto load = [this] {
    FInplaceCol = FCurrent;
    FInplaceEdit->UpdateContents();
    // FCanEditModify is false exactly when the editor's maximum length reads back as -1 after
    // loading.
    FCanEditModify = FInplaceEdit->GetMaxLength() != -1;
    FInplaceEdit->SelectAll();
  };
  // The first show creates and loads the editor. A change of cell writes the old text back
  // (HideEdit) before loading the new one. The same cell keeps its text.
  if (!FInplaceEdit) {
    EnsureInplaceEditCreated();
    load();
  } else if (FInplaceCol != FCurrent) {
    HideEdit();
    load();
  }
  // Showing is checked again after loading, which runs the grid's text, mask and limit callbacks.
  // Only then is the editor placed over the cell's edit rectangle.
  if (CanEditShow()) FInplaceEdit->Move(CellEditRect(FCurrent.X, FCurrent.Y));
}

void TCustomGridEh::UpdateText() {
  // (-1, -1) marks that no cell is loaded. The text goes back to the cell that was loaded, which
  // may no longer be the current cell.
  if (FInplaceEdit && FInplaceCol.X != -1 && FInplaceCol.Y != -1)
    SetEditText(FInplaceCol.X, FInplaceCol.Y, FInplaceEdit->GetText());
}

void TCustomGridEh::HideEdit() {
  if (!FInplaceEdit) return;
  // The editor is hidden and unbound from its cell even if writing the text back throws, so the
  // next UpdateEdit reloads it.
  auto hide = Finally([&] {
    FInplaceCol = GridCoord(-1, -1);
    FInplaceEdit->HideEditor();
  });
  UpdateText();
}

void TCustomGridEh::ShowEditor() {
  FEditorMode = true;
  UpdateEdit();
}

void TCustomGridEh::HideEditor() {
  FEditorMode = false;
  HideEdit();
}

// Turning editor mode on also deselects the text, leaving the caret at the end.
void TCustomGridEh::SetEditorMode(bool value) {
  if (!value) {
    HideEditor();
    return;
  }
  ShowEditor();
  if (FInplaceEdit) FInplaceEdit->Deselect();
}

void TCustomGridEh::ShowEditorChar(Char ch) {
  ShowEditor();
  // The character is typed only when the editor really became visible; when CanEditShow refuses,
  // the character is lost.
  if (FInplaceEdit && FInplaceEdit->EditorVisible()) FInplaceEdit->TypeChar(ch);
}

// ---- keyboard ----

void TCustomGridEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A key cleared by the base handling goes no further.
  if (key == 0) return;
  if (!CanGridAcceptKey(key, shift)) {
    key = 0;
    return;
  }
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  TGridCoord newCurrent = FCurrent;
  TGridCoord newTopLeft = FTopLeft;
  // Ctrl routes the key to CtrlKeyTarget, which may also scroll. A plain key only moves the
  // current cell, and a false result from PlainKeyTarget means it was fully handled.
  if (shift.Contains(ssCtrl))
    CtrlKeyTarget(key, info, newCurrent, newTopLeft);
  else if (!PlainKeyTarget(key, shift, info, newCurrent))
    return;
  TGridCoord maxTL = CalcMaxTopLeft(GridCoord(FColCount - 1, FRowCount - 1), info);
  // Keeps the top-left between the first scrollable cell and the last useful top-left. For
  // example, with 1 fixed row and a maximum of 20, a top row of -1 becomes 1 and 25 becomes 20.
  newTopLeft.X = std::clamp(newTopLeft.X, FFixedCols, std::max(FFixedCols, maxTL.X));
  newTopLeft.Y = std::clamp(newTopLeft.Y, FFixedRows, std::max(FFixedRows, maxTL.Y));
  if (newTopLeft != FTopLeft) MoveTopLeft(newTopLeft.X, newTopLeft.Y);
  // The current cell may go into frozen fixed cells. For example, with 2 fixed columns of which 1
  // is frozen, the column is at least 1.
  newCurrent.X = std::clamp(newCurrent.X, std::max(0, FFixedCols - FFrozenColCount), FColCount - 1);
  newCurrent.Y = std::clamp(newCurrent.Y, std::max(0, FFixedRows - FFrozenRowCount), FRowCount - 1);
  // With Shift held the anchor stays put and the selection grows. Tab cleared the shift state
  // earlier, so its anchor always follows.
  if (newCurrent != FCurrent) FocusCell(newCurrent.X, newCurrent.Y, !shift.Contains(ssShift));
  // In right-to-left layout Ctrl+Home and Ctrl+End repaint the whole grid.
  if (UseRightToLeftAlignment() && shift.Contains(ssCtrl) && (key == VK_HOME || key == VK_END)) Invalidate();
}

// Ctrl with a navigation key: arrows up and down scroll the view by a row and leave the current
// cell, arrows left and right page sideways, Page Up/Down go to the first/last full row in view,
// Home/End to the first/last cell of the grid.
void TCustomGridEh::CtrlKeyTarget(WORD key, const TGridDrawInfoEh& info, TGridCoord& newCurrent,
                                  TGridCoord& newTopLeft) {
  // A page is the number of fully visible scrollable columns, at least 1. For example, the last
  // full column 12 with top-left 5 pages by 7.
  const int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - FTopLeft.X);
  // In right-to-left layout the left and right arrows swap direction.
  const int sign = UseRightToLeftAlignment() ? -1 : 1;
  const bool rowSelect = FOptions.Contains(goRowSelect);
  switch (key) {
    case VK_UP: --newTopLeft.Y; break;
    case VK_DOWN: ++newTopLeft.Y; break;
    case VK_LEFT:
      if (!rowSelect) {
        newCurrent.X -= pageWidth * sign;
        newTopLeft.X -= pageWidth * sign;
      }
      break;
    case VK_RIGHT:
      if (!rowSelect) {
        newCurrent.X += pageWidth * sign;
        newTopLeft.X += pageWidth * sign;
      }
      break;
    case VK_PRIOR: newCurrent.Y = FTopLeft.Y; break;
    case VK_NEXT: newCurrent.Y = info.Vert.LastFullVisibleCell; break;
    case VK_HOME:
      newCurrent.X = FFixedCols;
      newCurrent.Y = FFixedRows;
      break;
    case VK_END:
      newCurrent.X = FColCount - 1;
      newCurrent.Y = FRowCount - 1;
      break;
  }
}

// A navigation key without Ctrl. In row-select mode left and right scroll the rows sideways
// pixel by pixel and nothing else happens (false); Tab walks to the next tab stop and moves the
// anchor with it (shift is cleared); F2 opens the editor.
bool TCustomGridEh::PlainKeyTarget(WORD key, TShiftState& shift, const TGridDrawInfoEh& info,
                                   TGridCoord& newCurrent) {
  // A page is the number of fully visible rows after the top row, at least 1, so Page Up/Down
  // always move.
  const int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - FTopLeft.Y);
  const int sign = UseRightToLeftAlignment() ? -1 : 1;
  const bool rowSelect = FOptions.Contains(goRowSelect);
  switch (key) {
    case VK_UP: --newCurrent.Y; break;
    case VK_DOWN: ++newCurrent.Y; break;
    case VK_LEFT:
    case VK_RIGHT:
      if (rowSelect) {
        // Row select scrolls by the grid's horizontal step, negated for Left and for right-to-left
        // layout.
        int step = GetHorzScrollStep() * sign * (key == VK_LEFT ? -1 : 1);
        SafeSmoothScrollData(step, 0);
        return false;
      }
      newCurrent.X += (key == VK_LEFT ? -1 : 1) * sign;
      break;
    case VK_NEXT: newCurrent.Y += pageHeight; break;
    case VK_PRIOR: newCurrent.Y -= pageHeight; break;
    case VK_HOME:
      if (rowSelect)
        newCurrent.Y = FFixedRows;
      else
        newCurrent.X = FFixedCols;
      break;
    case VK_END:
      if (rowSelect)
        newCurrent.Y = FRowCount - 1;
      else
        newCurrent.X = FColCount - 1;
      break;
    case VK_TAB:
      if (!shift.Contains(ssAlt)) {
        newCurrent = NextTabStop(newCurrent, shift.Contains(ssShift));
        shift = TShiftState();  // the anchor follows the tab
      }
      break;
    case VK_F2: SetEditorMode(true); break;
  }
  return true;
}

// The next cell with a tab stop after (or, going back, before) `from`, row by row, wrapping
// round the grid. A walk that comes back to the current column stops there.
TGridCoord TCustomGridEh::NextTabStop(TGridCoord from, bool back) {
  TGridCoord cell = from;
  // Bounds the walk to about two rows' worth of steps when no column has a tab stop.
  int guard = GetFullColCount() * 2 + 2;  // a row without any tab stop ends the walk
  do {
    if (back) {
      if (--cell.X < FFixedCols) {
        cell.X = FColCount - 1;
        if (--cell.Y < FFixedRows) cell.Y = FRowCount - 1;
      }
    } else {
      if (++cell.X >= FColCount) {
        cell.X = FFixedCols;
        if (++cell.Y >= FRowCount) cell.Y = FFixedRows;
      }
    }
  } while (!GetTabStops(cell.X) && cell.X != FCurrent.X && --guard > 0);
  return cell;
}

void TCustomGridEh::KeyPress(Char& key) {
  TCustomControl::KeyPress(key);
  // With goAlwaysShowEditor the editor stays open, so Enter is not used to toggle it.
  if (FOptions.Contains(goAlwaysShowEditor)) return;
  if (key == QChar(13)) {
    if (FEditorMode)
      HideEditor();
    else
      ShowEditor();
    key = QChar(0);
  }
}

void TCustomGridEh::WMChar(TWMChar& message) {
  QChar ch(static_cast<char16_t>(message.CharCode()));
  // With editing on, Backspace or any printable character opens the editor and is typed into it;
  // other characters go to the base handling.
  if (FOptions.Contains(goEditing) && (ch.unicode() == 8 || ch.unicode() >= 32)) {
    ShowEditorChar(ch);
    message.Result = 0;
    return;
  }
  TCustomControl::WMChar(message);
}

void TCustomGridEh::WMGetDlgCode(TWMGetDlgCode& message) {
  // Arrows are always wanted. In row-select mode Tab and characters are left to the dialog
  // manager.
  message.Result = DLGC_WANTARROWS;
  if (!FOptions.Contains(goRowSelect)) {
    if (FOptions.Contains(goTabs)) message.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) message.Result |= DLGC_WANTCHARS;
  }
}

void TCustomGridEh::CMWantSpecialKey(TCMWantSpecialKey& message) {
  TCustomControl::CMWantSpecialKey(message);
  // With editing on, Enter is claimed by the grid, since KeyPress uses it to open and close the
  // editor.
  if (FOptions.Contains(goEditing) && message.CharCode() == VK_RETURN) message.Result = 1;
}

void TCustomGridEh::WMCommand(TWMCommand& message) {
  TCustomControl::WMCommand(message);
  // Every change notification from the editor writes its text back into the loaded cell at once.
  if (FInplaceEdit && reinterpret_cast<TWinControl*>(message.LParam) == FInplaceEdit &&
      HIWORD(message.WParam) == EN_CHANGE_CODE)
    UpdateText();
}

bool TCustomGridEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
  // Smooth vertical scrolling moves by pixels; otherwise the current row steps down. The wheel is
  // always reported as handled.
  if (IsSmoothVertScroll())
    SafeSmoothScrollData(0, GetVertScrollStep());
  else if (FCurrent.Y < FRowCount - 1)
    SetRow(FCurrent.Y + 1);
  return true;
}

bool TCustomGridEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
  if (IsSmoothVertScroll())
    SafeSmoothScrollData(0, -GetVertScrollStep());
  else if (FCurrent.Y > FFixedRows)
    SetRow(FCurrent.Y - 1);
  return true;
}

// ---- focus ----

void TCustomGridEh::WMSetFocus(TWMSetFocus& message) {
  TCustomControl::WMSetFocus(message);
  // Focus coming back from the grid's own editor needs no repaint or reload.
  if (FInplaceEdit && reinterpret_cast<TWinControl*>(message.WParam) == FInplaceEdit) return;
  // The selection is repainted on focus changes, both here and on losing focus.
  InvalidateGridRect(GetSelection());
  UpdateEdit();
}

void TCustomGridEh::WMKillFocus(TWMKillFocus& message) {
  TCustomControl::WMKillFocus(message);
  InvalidateGridRect(GetSelection());
  // The window that takes the focus: from the message when it names one, else the focus now.
  TWinControl* to = message.WParam ? reinterpret_cast<TWinControl*>(message.WParam) : GetFocus();
  // The editor is hidden unless it is the window taking the focus.
  if (FInplaceEdit && to != FInplaceEdit) FInplaceEdit->HideEditor();
}

void TCustomGridEh::CMExit(TCMExit& message) {
  TCustomControl::CMExit(message);
  DoExitGrid();
}

void TCustomGridEh::DoExitGrid() {
  // Leaving the grid closes the editor and writes its text back, unless goAlwaysShowEditor is set.
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
}

void TCustomGridEh::CMFontChanged(TMessage& message) {
  TCustomControl::CMFontChanged(message);
  if (FInplaceEdit) FInplaceEdit->SetFont(GetFont());
}

void TCustomGridEh::CMDesignHitTest(TCMDesignHitTest& message) {
  message.Result = Sizing(message.XPos(), message.YPos()) ? 1 : 0;
}

// ---- mouse ----

bool TCustomGridEh::CheckCellMouseClick(const TMessage& message) {
  // Cell clicks are reported only in the normal state and for points with non-negative client
  // coordinates.
  return FGridState == gsNormal && message.XPos() >= 0 && message.YPos() >= 0;
}

void TCustomGridEh::CellMouseClick(const TGridCoord& cell, TMouseButton button, TShiftState shift, int x, int y) {
  // An OnCellMouseClick handler replaces the default click handling rather than adding to it.
  if (OnCellMouseClick)
    OnCellMouseClick(this, cell, button, shift, x, y);
  else
    DefaultCellMouseClick(cell, button, shift, x, y);
}


void TCustomGridEh::WMLButtonDown(TWMLButtonDown& message) {
  // The cell under the press is kept; on release, a click is reported only if the mouse is still
  // over this cell.
  FButtonDownCell = MouseCoord(message.XPos(), message.YPos());
  TCustomControl::WMLButtonDown(message);
  // The press may have shown a window of the grid's under the mouse (the cell editor, made by this
  // press or shown again): the next press lands there and still makes a double click with this one.
  if (auto* shown = dynamic_cast<TWinControl*>(ControlAtPos(TPoint(message.XPos(), message.YPos()), false, true))) ContinuePressIn(shown);
}

void TCustomGridEh::WMRButtonDown(TWMRButtonDown& message) {
  FButtonDownCell = MouseCoord(message.XPos(), message.YPos());
  TCustomControl::WMRButtonDown(message);
}

void TCustomGridEh::WMMButtonDown(TWMMouse& message) {
  FButtonDownCell = MouseCoord(message.XPos(), message.YPos());
  TCustomControl::WMMButtonDown(message);
}

void TCustomGridEh::WMMButtonUp(TWMMouse& message) {
  TCustomControl::WMMButtonUp(message);
  ReportCellClick(message, mbMiddle, false);
}

void TCustomGridEh::ReportCellClick(const TMessage& message, TMouseButton button, bool doubleClick) {
  if (!CheckCellMouseClick(message)) return;
  TGridCoord cell = MouseCoord(message.XPos(), message.YPos());
  // A negative column means no cell. For example, a press on (2, 3) released on (2, 4) reports
  // nothing.
  if (cell.X < 0 || cell != FButtonDownCell) return;
  TRect r = CellRect(cell.X, cell.Y);
  TShiftState shift = KeysToShiftState(message.WParam);
  if (doubleClick) shift.Include(ssDouble);
  // The position passed on is relative to the cell's top-left corner.
  CellMouseClick(cell, button, shift, message.XPos() - r.Left, message.YPos() - r.Top);
}

void TCustomGridEh::WMLButtonUp(TWMLButtonUp& message) {
  TCustomControl::WMLButtonUp(message);
  ReportCellClick(message, mbLeft, false);
}

void TCustomGridEh::WMRButtonUp(TWMRButtonUp& message) {
  TCustomControl::WMRButtonUp(message);
  ReportCellClick(message, mbRight, false);
}

void TCustomGridEh::WMLButtonDblClk(TWMLButtonDblClk& message) {
  // A double click is also a press, so the cell is recorded again before the report.
  FButtonDownCell = MouseCoord(message.XPos(), message.YPos());
  TCustomControl::WMLButtonDblClk(message);
  ReportCellClick(message, mbLeft, true);
}

void TCustomGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Any open editor writes its text back and closes before the click is handled.
  HideEdit();
  if (!InDesign() && (CanFocus() || !GetParentForm(this))) {
    if (!Focused()) SetFocus();
    // If the grid could not become the active control, the mouse capture is released and the press
    // is ignored.
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return;
    }
  }
  bool moveBegun = false;
  if (button == mbLeft && shift.Contains(ssDouble)) {
    DblClick();
  } else if (button == mbLeft) {
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    TGridState state;
    int index = 0, pos = 0, ofs = 0;
    // A press on a column or row dividing line starts sizing rather than selecting.
    CalcSizingState(x, y, state, index, pos, ofs, info);
    if (state != gsNormal) {
      FGridState = state;
      FSizingIndex = index;
      FSizingOfs = ofs;
      // Kept unmirrored, as the moves set it: the line is painted on the mirrored canvas and
      // ResizeLine measures from the unmirrored cell edges.
      FSizingPos = pos;
      Invalidate();  // the sizing line is painted with the grid
      return;
    }
    TGridCoord cell = CalcCoordFromPoint(x, y, info);
    // Data cells begin at the first frozen fixed cell, matching the range keyboard moves allow.
    int dataCol0 = std::max(0, FFixedCols - FFrozenColCount), dataRow0 = std::max(0, FFixedRows - FFrozenRowCount);
    bool dataCell = cell.X >= dataCol0 && cell.Y >= dataRow0 && cell.X < FColCount && cell.Y < FRowCount;
    TGridOptions opts = EffectiveOptions();
    if (!dataCell) {
      // Rows are dragged by their fixed-column header cell and columns by their fixed-row header
      // cell.
      if (opts.Contains(goRowMoving) && cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows &&
          cell.Y < FRowCount) {
        FMoveIndex = cell.Y;
        FMovePos = cell.Y;
        FDropAfter = false;
        if (BeginRowDrag(FMoveIndex, FMovePos, TPoint(x, y))) {
          FGridState = gsRowMoving;
          moveBegun = true;
          Update();
          DrawMove();
          SetTimer(kScrollTimerId, 60);
        }
      } else if (opts.Contains(goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols &&
                 cell.X < FColCount) {
        StartColMoving(cell.X, x, info, y);
        moveBegun = FGridState == gsColMoving;
      }
    } else if (FOptions.Contains(goEditing)) {
      // A click on the current cell opens the editor; a click elsewhere moves to that cell and
      // loads the editor there.
      if (cell == FCurrent)
        ShowEditor();
      else {
        MoveCurrent(cell.X, cell.Y, true, true, true);
        UpdateEdit();
      }
      Click();
    } else {
      // Without editing, a press starts a drag selection with the scroll timer. Shift extends from
      // the anchor.
      FGridState = gsSelecting;
      SetTimer(kScrollTimerId, 60);
      if (shift.Contains(ssShift))
        MoveAnchor(cell, true);
      else
        MoveCurrent(cell.X, cell.Y, true, true, true);
    }
  }
  try {
    TCustomControl::MouseDown(button, shift, x, y);
  } catch (const Exception&) {
    // A failing mouse-down handler leaves the grid usable; a move in progress is dropped.
    if (moveBegun) {
      HideMove();
      KillTimer(kScrollTimerId);
      FGridState = gsNormal;
    }
  }
}

void TCustomGridEh::MouseMove(TShiftState shift, int x, int y) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  switch (FGridState) {
    case gsColSizing:
    case gsRowSizing: {
      // In right-to-left layout the column line is measured from the right edge, matching the
      // unmirrored position stored on press.
      int p = FGridState == gsRowSizing ? y : (UseRightToLeftAlignment() ? GetClientWidth() - x : x);
      // The stored offset keeps the line where it was grabbed relative to the mouse.
      FSizingPos = p + FSizingOfs;
      Invalidate();
      break;
    }
    case gsNormal: {
      UpdateHotTackInfo(x, y);
      TGridState state;
      int index = 0, pos = 0, ofs = 0;
      CalcSizingState(x, y, state, index, pos, ofs, info);
      ::SetCursor(state == gsColSizing ? crHSplit : state == gsRowSizing ? crVSplit : GetCursor());
      break;
    }
    default: {
      TGridCoord cell = CalcCoordFromPoint(x, y, info);
      int col0 = std::max(0, FFixedCols - FFrozenColCount), row0 = std::max(0, FFixedRows - FFrozenRowCount);
      // Hits are accepted up to one cell past the last fully visible one, never beyond the last
      // cell.
      int colMax = std::min(info.Horz.LastFullVisibleCell + 1, FColCount - 1);
      int rowMax = std::min(info.Vert.LastFullVisibleCell + 1, FRowCount - 1);
      bool inside = InDesign() || (cell.X >= col0 && cell.X <= colMax && cell.Y >= row0 && cell.Y <= rowMax);
      if (FGridState == gsColMoving) {
        int movedX = UseRightToLeftAlignment() ? GetClientWidth() - x : x;
        // A hit outside the data area is passed as -1, so MoveAndScroll keeps the position or
        // scrolls.
        MoveAndScroll(movedX, inside ? cell.X : -1, info, info.Horz, SB_HORZ, TPoint(x, y));
      } else if (FGridState == gsRowMoving) {
        MoveAndScroll(y, inside ? cell.Y : -1, info, info.Vert, SB_VERT, TPoint(x, y));
      } else if (FGridState == gsSelecting && inside && cell != FAnchor) {
        MoveAnchor(cell, true);
      }
      break;
    }
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TCustomGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGridState state = FGridState;
  // The grid returns to the normal state even if a handler below throws.
  auto restore = Finally([&] { FGridState = gsNormal; });
  switch (state) {
    case gsSelecting:
      // The last mouse position is applied before the selection ends.
      MouseMove(shift, x, y);
      KillTimer(kScrollTimerId);
      UpdateEdit();
      Click();
      break;
    case gsColSizing:
    case gsRowSizing: {
      TGridDrawInfoEh info;
      CalcDrawInfo(info);
      int ext = ResizeLine(state == gsColSizing ? info.Horz : info.Vert);
      FGridState = gsNormal;
      Invalidate();
      // Only an extent above 1 pixel is stored. For example, a column dragged to width 1 or less
      // keeps its old width.
      if (ext > 1) {
        if (state == gsColSizing)
          SetColWidths(FSizingIndex, ext);
        else
          SetRowHeights(FSizingIndex, ext);
        UpdateDesigner();
      }
      break;
    }
    case gsRowMoving: {
      Invalidate();
      KillTimer(kScrollTimerId);
      // Origin and destination are copied, since EndRowDrag can change them before the move.
      int origin = FMoveIndex, dest = FMovePos;
      FGridState = gsNormal;
      if (EndRowDrag(origin, dest, TPoint(x, y)) && origin != dest) {
        MoveRow(origin, dest);
        UpdateDesigner();
      }
      UpdateEdit();
      break;
    }
    case gsColMoving: {
      FGridState = gsNormal;
      HideMove();
      KillTimer(kScrollTimerId);
      int origin = FMoveIndex, dest = FMovePos;
      if (EndColumnDrag(origin, dest, TPoint(x, y)) && origin != dest) {
        MoveColumn(origin, dest);
        UpdateDesigner();
      }
      UpdateEdit();
      break;
    }
    default: UpdateEdit(); break;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

int TCustomGridEh::ResizeLine(const TGridAxisDrawInfoEh& a) {
  // Returns the new extent as the distance from the cell's leading edge to the sizing line. For
  // example, an edge at 100 and a line at 160 give 60.
  int i = FSizingIndex;
  if (i >= a.GridCellCount) {
    // Cells past the grid cells are measured backwards, from the far edge to the line.
    int edge = a.ContraStart - a.EffectiveLineWidth;
    for (int j = a.GridCellCount; j <= i; ++j) edge += std::max(0, a.GetExtent(j) + a.EffectiveLineWidth);
    return edge - FSizingPos;
  }
  int lead;
  if (i < a.FixedCellCount) {
    // A fixed cell's edge is summed from the frozen boundary over the frozen cells before it.
    lead = a.FrozenBoundary;
    for (int j = a.FixedCellCount - a.FrozenCellCount; j < i; ++j)
      lead += std::max(0, a.GetExtent(j) + a.EffectiveLineWidth);
  } else {
    // A scrolling cell's edge is summed from the first visible cell's start, adding each extent
    // and line width.
    lead = a.FirstCellStart;
    for (int j = a.FirstGridCell; j < i; ++j) lead += std::max(0, a.GetExtent(j) + a.EffectiveLineWidth);
  }
  return FSizingPos - lead;
}

bool TCustomGridEh::DropAfterFor(int mouse, int destination, const TGridAxisDrawInfoEh& axis, bool columns) {
  // A destination at or before the origin never drops after.
  if (FMoveIndex >= destination) return false;
  // A hidden column dragged over the left half of the first visible column after it stays
  // where it is (before that column) instead of jumping behind it.
  if (!columns || axis.GetExtent(FMoveIndex) > 0 || destination < axis.FirstGridCell) return true;
  for (int i = FMoveIndex + 1; i < destination; ++i)
    if (axis.GetExtent(i) > 0) return true;
  const int extent = axis.GetExtent(destination);
  if (extent <= 0) return true;
  int start = axis.FirstCellStart;
  for (int i = axis.FirstGridCell; i < destination; ++i)
    start += std::max(0, axis.GetExtent(i) + axis.EffectiveLineWidth);
  // Drops after once the mouse passes the middle of the destination. For example, a start of 200
  // and an extent of 80 drop after from 240.
  return mouse >= start + extent / 2;
}

bool TCustomGridEh::EndColumnDrag(int& origin, int& destination, const TPoint&) {
  // Moving toward higher indexes without drop-after inserts before the destination. For example,
  // origin 2 and destination 5 become 4.
  if (origin < destination && !FDropAfter) --destination;
  return true;
}

void TCustomGridEh::StartColMoving(int origin, int x, TGridDrawInfoEh& drawInfo, int y) {
  FMoveIndex = origin;
  TGridCoord cell = CalcCoordFromPoint(x, y, drawInfo);
  // The drop position is never before the top-left column.
  FMovePos = std::max(cell.X, FTopLeft.X);
  FDropAfter = DropAfterFor(UseRightToLeftAlignment() ? GetClientWidth() - x : x, FMovePos, drawInfo.Horz, true);
  if (!BeginColumnDrag(FMoveIndex, FMovePos, TPoint(x, y))) return;
  FGridState = gsColMoving;
  Update();
  DrawMove();
  SetTimer(kScrollTimerId, 60);
}

void TCustomGridEh::MoveAndScroll(int mouse, int cellHit, TGridDrawInfoEh& drawInfo, TGridAxisDrawInfoEh& axis,
                                  int scrollBar, const TPoint& mousePt) {
  bool horz = scrollBar == SB_HORZ;
  // A mouse past the fixed area while over a fixed cell counts as the first scrollable cell.
  if (cellHit >= 0 && cellHit < axis.FixedCellCount && mouse >= axis.FixedBoundary) cellHit = axis.FixedCellCount;
  bool after = DropAfterFor(mouse, cellHit, axis, horz);
  // Nothing is redrawn when the target and side are unchanged and the mouse is inside the
  // scrollable visible area.
  if (cellHit == FMovePos && after == FDropAfter && mouse >= axis.FixedBoundary && mouse < axis.FullVisBoundary)
    return;
  // At either end of the scrollable range there is nothing more to scroll or move.
  if (mouse < axis.FixedBoundary && FMovePos == axis.FixedCellCount && axis.InCellOffset == 0) return;
  if (mouse > axis.GridBoundary && FMovePos == axis.GridCellCount - 1) return;
  if (!horz) Invalidate();  // the row marker is erased by the repaint
  if (mouse < axis.FixedBoundary) {
    // Scrolls back one line while more lies before the view, then recomputes the layout for the
    // new scroll position.
    if (FMovePos > axis.FixedCellCount || axis.InCellOffset > 0) {
      ModifyScrollBar(scrollBar, SB_LINEUP, 0, false);
      Update();
      CalcDrawInfo(drawInfo);
    }
    cellHit = horz ? FTopLeft.X : FTopLeft.Y;
  } else if (mouse >= axis.FullVisBoundary) {
    // Scrolls forward only once the marker reaches the last fully visible cell.
    if (FMovePos == axis.LastFullVisibleCell && FMovePos < axis.GridCellCount - 1) {
      ModifyScrollBar(scrollBar, SB_LINEDOWN, 0, false);
      Update();
      CalcDrawInfo(drawInfo);
      FLastMoveScrolledForward = true;
    }
    cellHit = axis.LastFullVisibleCell;
  } else if (cellHit < 0) {
    cellHit = FMovePos;
  }
  // The destination is kept within the scrollable cells.
  cellHit = std::clamp(cellHit, axis.FixedCellCount, axis.GridCellCount - 1);
  int origin = FMoveIndex, dest = cellHit;
  // CheckColumnDrag or CheckRowDrag may refuse or change the destination. A refusal leaves the
  // marker where it was.
  bool ok = horz ? CheckColumnDrag(origin, dest, mousePt) : CheckRowDrag(origin, dest, mousePt);
  if (ok) {
    FMovePos = dest;
    FDropAfter = DropAfterFor(mouse, FMovePos, axis, horz);
  }
  DrawMove();
}

// ---- move markers ----

void TCustomGridEh::DrawMove() {
  if (FGridState == gsRowMoving) {
    // The row marker is drawn with the grid: outside a paint it asks for one.
    TCanvas* c = FPaintCanvas;
    if (!c) {
      Invalidate();
      return;
    }
    TRect r = CellRect(0, FMovePos);
    // The line goes under the row when moving down or dropping after, above it otherwise.
    int y = (FMoveIndex < FMovePos || FDropAfter) ? r.Bottom : r.Top;
    c->GetPen()->SetStyle(psDot);
    // XOR with white inverts the pixels under the line so it shows on any background.
    c->GetPen()->SetMode(pmXor);
    c->GetPen()->SetColor(clWhite);
    c->GetPen()->SetWidth(5);
    DrawMarkerLine(c, TPoint(0, y), TPoint(GetClientWidth(), y));
    // The pen is put back for the rest of the paint.
    c->GetPen()->SetMode(pmCopy);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    return;
  }
  if (FGridState != gsColMoving || !HandleAllocated()) return;
  // The column marker is the shared move-line window, standing on the grid line after the
  // destination column (drop after) or before it, from the top indent over the data rows.
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int x = ColMoveMarkerX();
  int top = FOutBoundaryData->GetTopIndent();
  TGridMoveLineEh* line = GetMoveLineEh();
  if (line->GetVisible())
    line->MoveToFor(this, TPoint(x, top));
  else
    line->StartShow(this, TPoint(x, top), true, info.Vert.DataEnd - top);
}

int TCustomGridEh::ColMoveMarkerX() {
  TRect r = CellRect(FMovePos, 0);
  const bool rtl = UseRightToLeftAlignment();
  const int cw = GetClientWidth();
  // Work on the unmirrored cell, then mirror the line's pixel column.
  if (rtl) r = TRect(cw - r.Right, r.Top, cw - r.Left, r.Bottom);
  // Drop-after uses the cell's right edge, otherwise the pixel before its left edge. For example,
  // a cell starting at 120 gives 119.
  int x = FDropAfter ? r.Right : r.Left - 1;
  // Mirrors the pixel column. For example, 119 with a client width of 500 becomes 380.
  return rtl ? cw - 1 - x : x;
}

void TCustomGridEh::HideMove() {
  // The row marker is erased by a repaint; the column marker window is hidden.
  if (FGridState == gsRowMoving) Invalidate();
  GetMoveLineEh()->Hide();
}

void TCustomGridEh::CancelMode() {
  switch (FGridState) {
    case gsSelecting: KillTimer(kScrollTimerId); break;
    case gsColSizing:
    case gsRowSizing: Invalidate(); break;
    case gsColMoving:
    case gsRowMoving:
      HideMove();
      KillTimer(kScrollTimerId);
      break;
    default: break;
  }
  // Every state ends in normal, whatever was in progress.
  FGridState = gsNormal;
}

void TCustomGridEh::WMCancelMode(TWMCancelMode& message) {
  TCustomControl::WMCancelMode(message);
  CancelMode();
}

void TCustomGridEh::CMCancelMode(TCMCancelMode& message) {
  // The editor is told to cancel its own mode before the grid cancels.
  if (FInplaceEdit) FInplaceEdit->Perform(CM_CANCELMODE, message.WParam, message.LParam);
  TCustomControl::CMCancelMode(message);
  CancelMode();
}

void TCustomGridEh::UpdateDesigner() {
  // The program has no form designer: nothing is told about modifications.
}

// ---- hot tracking and cursor ----

void TCustomGridEh::UpdateHotTackInfo(int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  // A cell that may not be hot-tracked counts as no cell.
  if (cell.X >= 0 && !CanHotTackCell(cell.X, cell.Y)) cell = GridCoord(-1, -1);
  if (cell == FHotTrackCell) return;
  if (FHotTrackCell.X >= 0) InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
  FHotTrackCell = cell;
  if (cell.X >= 0) {
    TRect r = CellRect(cell.X, cell.Y);
    // The hot position is stored relative to the cell's top-left corner.
    FHotTrackInCellPos = TPoint(x - r.Left, y - r.Top);
    InvalidateCell(cell.X, cell.Y);
  } else {
    FHotTrackInCellPos = TPoint(-1, -1);
  }
}

void TCustomGridEh::CMMouseLeave(TMessage& message) {
  TCustomControl::CMMouseLeave(message);
  // The hot cell is recomputed from where the cursor really is now.
  TPoint p = ScreenToClient(Mouse_CursorPos());
  UpdateHotTackInfo(p.X, p.Y);
}

void TCustomGridEh::TopLeftChanged() {
  // After a scroll the open editor follows its cell.
  if (FEditorMode && FInplaceEdit) FInplaceEdit->UpdateLoc(CellEditRect(FCurrent.X, FCurrent.Y));
  if (HandleAllocated()) {
    TPoint p = ScreenToClient(Mouse_CursorPos());
    UpdateHotTackInfo(p.X, p.Y);
  }
}

void TCustomGridEh::WMNCHitTest(TWMNCHitTest& message) {
  TCustomControl::WMNCHitTest(message);
  // WM_SETCURSOR carries no coordinates, so the last hit-test point is kept for WMSetCursor.
  FHitTest = ScreenToClient(TPoint(message.XPos(), message.YPos()));
}

void TCustomGridEh::WMSetCursor(TWMSetCursor& message) {
  TGridState state = FGridState;
  if (message.HitTest() == HTCLIENT) {
    // In the normal state the sizing cursor depends on whether the last hit point lies on a
    // dividing line; during sizing the state is already set.
    if (state == gsNormal) {
      TGridDrawInfoEh info;
      CalcDrawInfo(info);
      int index = 0, pos = 0, ofs = 0;
      CalcSizingState(FHitTest.X, FHitTest.Y, state, index, pos, ofs, info);
    }
    if (state == gsRowSizing || state == gsColSizing) {
      ::SetCursor(state == gsRowSizing ? crVSplit : crHSplit);
      message.Result = 1;
      return;
    }
  }
  TCustomControl::WMSetCursor(message);
}
