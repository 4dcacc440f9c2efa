// Base grid input: the current cell and the range selection, keyboard navigation, opening and
// closing the in-place editor, mouse clicks, sizing columns and rows with the mouse, moving
// columns and rows by dragging, hot-tracking and cell-click reports.
#include <algorithm>

#include "grid/GridsEh.h"
#include "ui/Forms.h"

namespace {
// The same timer id drives auto-scroll during mouse selection and during row and column dragging;
// every SetTimer and KillTimer here uses it.
constexpr UINT kScrollTimerId = 1;
// This is the EN_CHANGE notification code, compared with the high word of WM_COMMAND's WParam.
constexpr UINT EN_CHANGE_CODE = 768;
}  // namespace

// ---- current cell and selection ----

TGridRect TCustomGridEh::GetSelection() const { return GridRect(current_, anchor_); }

// The anchor takes the rectangle's Left/Top corner and the current cell its Right/Bottom corner.
void TCustomGridEh::SetSelection(const TGridRect& Value) {
  TGridRect old = GetSelection();
  anchor_ = GridCoord(Value.Left, Value.Top);
  current_ = GridCoord(Value.Right, Value.Bottom);
  SelectionMoved(old);
}

// Only what differs between the old and new selection is repainted. Disjoint rectangles are
// repainted whole; overlapping ones only outside their common part.
void TCustomGridEh::SelectionMoved(const TGridRect& OldSel) {
  if (!HandleAllocated()) return;
  TGridRect newSel = GetSelection();
  TRect a, b;
  GridRectToScreenRect(OldSel, a, true);
  GridRectToScreenRect(newSel, b, true);
  TRect common;
  if (!IntersectRect(common, a, b)) {
    if (!IsRectEmpty(a)) InvalidateRect(&a, false);
    if (!IsRectEmpty(b)) InvalidateRect(&b, false);
    return;
  }
  // Only the strips where the two rectangles differ.
  for (const TRect& r : {a, b}) {
    // Each rectangle is split into top, bottom, left and right strips around the common part. With
    // a=(0,0,100,50) and common=(0,20,100,50), only the top strip (0,0,100,20) is non-empty.
    TRect strips[4] = {TRect(r.Left, r.Top, r.Right, common.Top), TRect(r.Left, common.Bottom, r.Right, r.Bottom),
                       TRect(r.Left, common.Top, common.Left, common.Bottom),
                       TRect(common.Right, common.Top, r.Right, common.Bottom)};
    for (TRect& s : strips)
      if (!IsRectEmpty(s)) InvalidateRect(&s, false);
  }
}

void TCustomGridEh::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool ShowX, bool ShowY) {
  // Out-of-range coordinates go to InvalidOpEh; a cell refused by SelectCell leaves the current
  // cell and the selection unchanged.
  if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) InvalidOpEh(SGridIndexOutOfRangeEh);
  if (!SelectCell(ACol, ARow)) return;
  TGridRect oldSel = GetSelection();
  TGridCoord oldCurrent = current_;
  current_ = GridCoord(ACol, ARow);
  // Every move hides the editor unless it is always shown.
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  // Without range selection the anchor always follows the current cell. In row-select mode the
  // anchor stretches to the last column, so the selection spans whole rows.
  if (MoveAnchor || !options_.Contains(goRangeSelect)) {
    anchor_ = current_;
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
  }
  // In row-select mode the current column is pinned to the first scrollable visible column: with
  // fixedCols_ 1 and topLeft_.X 3 it becomes 3.
  if (options_.Contains(goRowSelect)) current_.X = std::max(fixedCols_, topLeft_.X);
  // Horizontal scrolling into view is skipped in row-select mode, since the whole row is selected
  // anyway.
  if (ShowX || ShowY) ClampInView(current_, ShowX && !options_.Contains(goRowSelect), ShowY);
  SelectionMoved(oldSel);
  InvalidateCell(oldCurrent.X, oldCurrent.Y);
  InvalidateCell(current_.X, current_.Y);
}

void TCustomGridEh::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
  MoveCurrent(ACol, ARow, MoveAnchor, Show, Show);
}

void TCustomGridEh::MoveAnchor(const TGridCoord& NewAnchor, bool Show) {
  // The anchor moves alone only with range selection and without editing; otherwise this is an
  // ordinary move of the current cell that carries the anchor along.
  if (!(options_.Contains(goRangeSelect) && !options_.Contains(goEditing))) {
    MoveCurrent(NewAnchor.X, NewAnchor.Y, true, Show, Show);
    return;
  }
  TGridRect oldSel = GetSelection();
  anchor_ = NewAnchor;
  if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
  // The anchor, not the current cell, is scrolled into view, so a selection dragged past the edge
  // follows the mouse.
  ClampInView(NewAnchor, true, true);
  SelectionMoved(oldSel);
}

void TCustomGridEh::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  // The editor reloads only after the current cell has moved, and Click fires last, when both are
  // settled.
  MoveCurrent(ACol, ARow, MoveAnchor, true, true);
  UpdateEdit();
  Click();
}

void TCustomGridEh::SetCol(int Value) {
  if (Value != current_.X) FocusCell(Value, current_.Y, true);
}

void TCustomGridEh::SetRow(int Value) {
  if (Value != current_.Y) FocusCell(current_.X, Value, true);
}

// ---- the in-place editor ----

TInplaceEdit* TCustomGridEh::CreateEditor() { return new TInplaceEdit(this); }

// editorMode_ comes from ShowEditor and HideEditor; the other conditions can still keep the editor
// hidden while the mode is on.
bool TCustomGridEh::CanEditShow() {
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editorMode_ && !InDesign() &&
         HandleAllocated() && (options_.Contains(goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGridEh::IsActiveControl() {
  // With a parent form the form's active control decides; otherwise the parents of the focused
  // window are walked up to this grid.
  if (TCustomForm* form = GetParentForm(this)) {
    TWinControl* active = form->GetActiveControl();
    return active == this || (inplaceEdit_ && active == inplaceEdit_);
  }
  for (TWinControl* w = GetFocus(); w; w = w->GetParent())
    if (w == this) return true;
  return false;
}

void TCustomGridEh::EnsureInplaceEditCreated() {
  // The editor is created lazily the first time it is needed and is parented to the grid.
  if (inplaceEdit_) return;
  inplaceEdit_ = CreateEditor();
  inplaceEdit_->SetGrid(this);
  static_cast<TControl*>(inplaceEdit_)->SetParent(this);
}

void TCustomGridEh::UpdateEdit() {
  // The editor loads a cell only when it is first created or when the current cell differs from
  // the one it holds; HideEdit first writes the old text back to its own cell. A MaxLength of -1
  // after loading marks the cell read-only.
  if (!CanEditShow()) return;
  auto load = [this] {
    inplaceCol_ = current_;
    inplaceEdit_->UpdateContents();
    canEditModify_ = inplaceEdit_->GetMaxLength() != -1;
    inplaceEdit_->SelectAll();
  };
  if (!inplaceEdit_) {
    EnsureInplaceEditCreated();
    load();
  } else if (inplaceCol_ != current_) {
    HideEdit();
    load();
  }
  // CanEditShow is checked again after loading before the editor is placed over the current cell's
  // edit rectangle.
  if (CanEditShow()) inplaceEdit_->Move(CellEditRect(current_.X, current_.Y));
}

void TCustomGridEh::UpdateText() {
  // An inplaceCol_ of (-1,-1) means the editor holds no cell's text, so nothing is written back.
  if (inplaceEdit_ && inplaceCol_.X != -1 && inplaceCol_.Y != -1)
    SetEditText(inplaceCol_.X, inplaceCol_.Y, inplaceEdit_->GetText());
}

void TCustomGridEh::HideEdit() {
  if (!inplaceEdit_) return;
  // The text is written back before hiding. If writing throws, the editor still drops its cell and
  // hides, and the exception continues.
  try {
    UpdateText();
  } catch (...) {
    inplaceCol_ = GridCoord(-1, -1);
    inplaceEdit_->HideEditor();
    throw;
  }
  inplaceCol_ = GridCoord(-1, -1);
  inplaceEdit_->HideEditor();
}

void TCustomGridEh::ShowEditor() {
  editorMode_ = true;
  UpdateEdit();
}

void TCustomGridEh::HideEditor() {
  editorMode_ = false;
  HideEdit();
}

void TCustomGridEh::SetEditorMode(bool Value) {
  if (!Value) {
    HideEditor();
    return;
  }
  // Turning the mode on leaves the caret at the end, instead of the full selection that loading
  // sets.
  ShowEditor();
  if (inplaceEdit_) inplaceEdit_->Deselect();
}

void TCustomGridEh::ShowEditorChar(Char Ch) {
  ShowEditor();
  // Typing into a closed cell opens the editor and feeds it the typed character as its first key.
  if (inplaceEdit_ && inplaceEdit_->EditorVisible()) inplaceEdit_->TypeChar(Ch);
}

// ---- keyboard ----

void TCustomGridEh::KeyDown(WORD& Key, TShiftState Shift) {
  // The base handler runs first, so an OnKeyDown handler can consume the key.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (!CanGridAcceptKey(Key, Shift)) {
    Key = 0;
    return;
  }
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  // A page is the count of fully visible cells past the top-left one, at least 1: top 10 and last
  // full visible 25 give 15.
  int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - topLeft_.X);
  int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - topLeft_.Y);
  // In right-to-left layout Left and Right move the opposite way.
  int sign = UseRightToLeftAlignment() ? -1 : 1;
  bool rowSelect = options_.Contains(goRowSelect);
  TGridCoord nc = current_;
  TGridCoord ntl = topLeft_;
  // With Ctrl, Up/Down scroll without moving the current cell, Left/Right jump a page and scroll
  // with it, PgUp/PgDn go to the first or last visible row, and Home/End go to the grid's corners.
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      case VK_UP: --ntl.Y; break;
      case VK_DOWN: ++ntl.Y; break;
      case VK_LEFT:
        if (!rowSelect) {
          nc.X -= pageWidth * sign;
          ntl.X -= pageWidth * sign;
        }
        break;
      case VK_RIGHT:
        if (!rowSelect) {
          nc.X += pageWidth * sign;
          ntl.X += pageWidth * sign;
        }
        break;
      case VK_PRIOR: nc.Y = topLeft_.Y; break;
      case VK_NEXT: nc.Y = info.Vert.LastFullVisibleCell; break;
      case VK_HOME:
        nc.X = fixedCols_;
        nc.Y = fixedRows_;
        break;
      case VK_END:
        nc.X = colCount_ - 1;
        nc.Y = rowCount_ - 1;
        break;
    }
  } else {
    switch (Key) {
      case VK_UP: --nc.Y; break;
      case VK_DOWN: ++nc.Y; break;
      case VK_LEFT:
      case VK_RIGHT:
        if (rowSelect) {
          // In row-select mode Left and Right scroll the view horizontally instead of moving a
          // cell.
          int step = GetHorzScrollStep() * sign * (Key == VK_LEFT ? -1 : 1);
          SafeSmoothScrollData(step, 0);
          return;
        }
        nc.X += (Key == VK_LEFT ? -1 : 1) * sign;
        break;
      case VK_NEXT: nc.Y += pageHeight; break;
      case VK_PRIOR: nc.Y -= pageHeight; break;
      case VK_HOME:
        if (rowSelect)
          nc.Y = fixedRows_;
        else
          nc.X = fixedCols_;
        break;
      case VK_END:
        if (rowSelect)
          nc.Y = rowCount_ - 1;
        else
          nc.X = colCount_ - 1;
        break;
      case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
          bool back = Shift.Contains(ssShift);
          int guard = GetFullColCount() * 2 + 2;  // a row without any tab stop ends the walk
          // Tab walks through columns, wrapping to the next row and from the last row back to
          // fixedRows_, and skips columns without a tab stop. With 5 columns and 1 fixed, forward
          // from column 4 goes to column 1 of the next row.
          do {
            if (back) {
              if (--nc.X < fixedCols_) {
                nc.X = colCount_ - 1;
                if (--nc.Y < fixedRows_) nc.Y = rowCount_ - 1;
              }
            } else {
              if (++nc.X >= colCount_) {
                nc.X = fixedCols_;
                if (++nc.Y >= rowCount_) nc.Y = fixedRows_;
              }
            }
          } while (!GetTabStops(nc.X) && nc.X != current_.X && --guard > 0);
          Shift = TShiftState();  // the anchor follows the tab
        }
        break;
      case VK_F2: SetEditorMode(true); break;
    }
  }
  // The top-left cell is kept between the fixed count and the furthest position that still shows
  // the last cell.
  TGridCoord maxTL = CalcMaxTopLeft(GridCoord(colCount_ - 1, rowCount_ - 1), info);
  ntl.X = std::clamp(ntl.X, fixedCols_, std::max(fixedCols_, maxTL.X));
  ntl.Y = std::clamp(ntl.Y, fixedRows_, std::max(fixedRows_, maxTL.Y));
  if (ntl != topLeft_) MoveTopLeft(ntl.X, ntl.Y);
  // Frozen columns and rows lie inside the fixed count yet stay reachable: fixedCols_ 3 and
  // frozenColCount_ 2 allow column 1.
  nc.X = std::clamp(nc.X, std::max(0, fixedCols_ - frozenColCount_), colCount_ - 1);
  nc.Y = std::clamp(nc.Y, std::max(0, fixedRows_ - frozenRowCount_), rowCount_ - 1);
  // Shift keeps the anchor, so the selection grows.
  if (nc != current_) FocusCell(nc.X, nc.Y, !Shift.Contains(ssShift));
  if (UseRightToLeftAlignment() && Shift.Contains(ssCtrl) && (Key == VK_HOME || Key == VK_END)) Invalidate();
}

void TCustomGridEh::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  if (options_.Contains(goAlwaysShowEditor)) return;
  // Unless the editor is always shown, Enter toggles it and is consumed.
  if (Key == QChar(13)) {
    if (editorMode_)
      HideEditor();
    else
      ShowEditor();
    Key = QChar(0);
  }
}

void TCustomGridEh::WMChar(TWMChar& Message) {
  QChar ch(static_cast<char16_t>(Message.CharCode()));
  // When editing is allowed, Backspace and printable characters open the editor and are typed into
  // it.
  if (options_.Contains(goEditing) && (ch.unicode() == 8 || ch.unicode() >= 32)) {
    ShowEditorChar(ch);
    Message.Result = 0;
    return;
  }
  TCustomControl::WMChar(Message);
}

void TCustomGridEh::WMGetDlgCode(TWMGetDlgCode& Message) {
  // Arrows are always claimed; tabs and characters only outside row-select mode.
  Message.Result = DLGC_WANTARROWS;
  if (!options_.Contains(goRowSelect)) {
    if (options_.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (options_.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
  }
}

void TCustomGridEh::CMWantSpecialKey(TCMWantSpecialKey& Message) {
  TCustomControl::CMWantSpecialKey(Message);
  // While editing, Enter is claimed as a special key, so it reaches KeyPress and toggles the
  // editor.
  if (options_.Contains(goEditing) && Message.CharCode() == VK_RETURN) Message.Result = 1;
}

void TCustomGridEh::WMCommand(TWMCommand& Message) {
  TCustomControl::WMCommand(Message);
  // Every change in the editor is written to its cell at once.
  if (inplaceEdit_ && reinterpret_cast<TWinControl*>(Message.LParam) == inplaceEdit_ &&
      HIWORD(Message.WParam) == EN_CHANGE_CODE)
    UpdateText();
}

bool TCustomGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // An OnMouseWheel handler goes first. Otherwise the view scrolls smoothly by one step, or the
  // current row moves by one, and the wheel is always reported as handled.
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  if (IsSmoothVertScroll())
    SafeSmoothScrollData(0, GetVertScrollStep());
  else if (current_.Y < rowCount_ - 1)
    SetRow(current_.Y + 1);
  return true;
}

bool TCustomGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  if (IsSmoothVertScroll())
    SafeSmoothScrollData(0, -GetVertScrollStep());
  else if (current_.Y > fixedRows_)
    SetRow(current_.Y - 1);
  return true;
}

// ---- focus ----

void TCustomGridEh::WMSetFocus(TWMSetFocus& Message) {
  TCustomControl::WMSetFocus(Message);
  // Focus coming back from the grid's own editor causes no repaint or reload.
  if (inplaceEdit_ && reinterpret_cast<TWinControl*>(Message.WParam) == inplaceEdit_) return;
  InvalidateGridRect(GetSelection());
  UpdateEdit();
}

void TCustomGridEh::WMKillFocus(TWMKillFocus& Message) {
  TCustomControl::WMKillFocus(Message);
  InvalidateGridRect(GetSelection());
  // The window that takes the focus: from the message when it names one, else the focus now.
  TWinControl* to = Message.WParam ? reinterpret_cast<TWinControl*>(Message.WParam) : GetFocus();
  // The editor hides on focus loss unless the focus goes to the editor itself.
  if (inplaceEdit_ && to != inplaceEdit_) inplaceEdit_->HideEditor();
}

void TCustomGridEh::CMExit(TCMExit& Message) {
  TCustomControl::CMExit(Message);
  DoExitGrid();
}

void TCustomGridEh::DoExitGrid() {
  // Leaving the grid closes the editor, writing its text back, unless the editor is always shown.
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
}

void TCustomGridEh::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  if (inplaceEdit_) inplaceEdit_->SetFont(GetFont());
}

void TCustomGridEh::CMDesignHitTest(TCMDesignHitTest& Message) {
  // In the designer, clicks on a sizing border go to the grid.
  Message.Result = Sizing(Message.XPos(), Message.YPos()) ? 1 : 0;
}

// ---- mouse ----

bool TCustomGridEh::CheckCellMouseClick(const TMessage& Message) {
  // Cell clicks are reported only in the normal state and at non-negative client positions.
  return gridState_ == gsNormal && Message.XPos() >= 0 && Message.YPos() >= 0;
}

void TCustomGridEh::CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
  // An OnCellMouseClick handler replaces the default click handling.
  if (OnCellMouseClick)
    OnCellMouseClick(this, Cell, Button, Shift, X, Y);
  else
    DefaultCellMouseClick(Cell, Button, Shift, X, Y);
}


void TCustomGridEh::WMLButtonDown(TWMLButtonDown& Message) {
  // The cell under button-down is recorded, so button-up reports a click only when released over
  // the same cell. The editor gets the time to detect a quick second click.
  buttonDownCell_ = MouseCoord(Message.XPos(), Message.YPos());
  if (inplaceEdit_) inplaceEdit_->SetClickTime(GetTickCount());
  TCustomControl::WMLButtonDown(Message);
}

void TCustomGridEh::WMRButtonDown(TWMRButtonDown& Message) {
  buttonDownCell_ = MouseCoord(Message.XPos(), Message.YPos());
  TCustomControl::WMRButtonDown(Message);
}

void TCustomGridEh::WMMButtonDown(TWMMouse& Message) {
  buttonDownCell_ = MouseCoord(Message.XPos(), Message.YPos());
  TCustomControl::WMMButtonDown(Message);
}

void TCustomGridEh::WMMButtonUp(TWMMouse& Message) {
  TCustomControl::WMMButtonUp(Message);
  ReportCellClick(Message, mbMiddle, false);
}

void TCustomGridEh::ReportCellClick(const TMessage& Message, TMouseButton Button, bool DoubleClick) {
  if (!CheckCellMouseClick(Message)) return;
  TGridCoord cell = MouseCoord(Message.XPos(), Message.YPos());
  // The position is made relative to the cell's top-left: a click at (130,45) in a cell starting
  // at (100,40) gives (30,5).
  if (cell.X < 0 || cell != buttonDownCell_) return;
  TRect r = CellRect(cell.X, cell.Y);
  TShiftState shift = KeysToShiftState(Message.WParam);
  if (DoubleClick) shift.Include(ssDouble);
  CellMouseClick(cell, Button, shift, Message.XPos() - r.Left, Message.YPos() - r.Top);
}

void TCustomGridEh::WMLButtonUp(TWMLButtonUp& Message) {
  TCustomControl::WMLButtonUp(Message);
  ReportCellClick(Message, mbLeft, false);
}

void TCustomGridEh::WMRButtonUp(TWMRButtonUp& Message) {
  TCustomControl::WMRButtonUp(Message);
  ReportCellClick(Message, mbRight, false);
}

void TCustomGridEh::WMLButtonDblClk(TWMLButtonDblClk& Message) {
  // A double click records its own cell, so it is reported with ssDouble for the cell under it.
  buttonDownCell_ = MouseCoord(Message.XPos(), Message.YPos());
  TCustomControl::WMLButtonDblClk(Message);
  ReportCellClick(Message, mbLeft, true);
}

void TCustomGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Any click first closes the editor, writing its text back. If the grid cannot become the active
  // control, mouse capture is released and the click ends.
  HideEdit();
  if (!InDesign() && (CanFocus() || !GetParentForm(this))) {
    if (!Focused()) SetFocus();
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return;
    }
  }
  bool moveBegun = false;
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
  } else if (Button == mbLeft) {
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    TGridState state;
    int index = 0, pos = 0, ofs = 0;
    // A press on a cell border starts sizing; the drawn line and the final size come from
    // MouseMove and MouseUp.
    CalcSizingState(X, Y, state, index, pos, ofs, info);
    if (state != gsNormal) {
      gridState_ = state;
      sizingIndex_ = index;
      sizingOfs_ = ofs;
      // Kept unmirrored, as the moves set it: the line is painted on the mirrored canvas and
      // ResizeLine measures from the unmirrored cell edges.
      sizingPos_ = pos;
      Invalidate();  // the sizing line is painted with the grid
      return;
    }
    TGridCoord cell = CalcCoordFromPoint(X, Y, info);
    // Data cells begin inside the fixed area by the frozen count.
    int dataCol0 = std::max(0, fixedCols_ - frozenColCount_), dataRow0 = std::max(0, fixedRows_ - frozenRowCount_);
    bool dataCell = cell.X >= dataCol0 && cell.Y >= dataRow0 && cell.X < colCount_ && cell.Y < rowCount_;
    TGridOptions opts = EffectiveOptions();
    if (!dataCell) {
      // Dragging a non-fixed row's header in the fixed columns starts a row move, unless
      // BeginRowDrag refuses it.
      if (opts.Contains(goRowMoving) && cell.X >= 0 && cell.X < fixedCols_ && cell.Y >= fixedRows_ &&
          cell.Y < rowCount_) {
        moveIndex_ = cell.Y;
        movePos_ = cell.Y;
        dropAfter_ = false;
        if (BeginRowDrag(moveIndex_, movePos_, TPoint(X, Y))) {
          gridState_ = gsRowMoving;
          moveBegun = true;
          Update();
          DrawMove();
          SetTimer(kScrollTimerId, 60);
        }
      } else if (opts.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fixedRows_ && cell.X >= fixedCols_ &&
                 cell.X < colCount_) {
        StartColMoving(cell.X, X, info, Y);
        moveBegun = gridState_ == gsColMoving;
      }
    } else if (options_.Contains(goEditing)) {
      if (cell == current_)
        ShowEditor();
      else {
        MoveCurrent(cell.X, cell.Y, true, true, true);
        UpdateEdit();
      }
      Click();
    } else {
      // Without editing, a click starts mouse selection with the auto-scroll timer, and Shift
      // extends the existing selection.
      gridState_ = gsSelecting;
      SetTimer(kScrollTimerId, 60);
      if (Shift.Contains(ssShift))
        MoveAnchor(cell, true);
      else
        MoveCurrent(cell.X, cell.Y, true, true, true);
    }
  }
  try {
    TCustomControl::MouseDown(Button, Shift, X, Y);
  } catch (const Exception&) {
    // A failing mouse-down handler leaves the grid usable; a move in progress is dropped.
    if (moveBegun) {
      HideMove();
      KillTimer(kScrollTimerId);
      gridState_ = gsNormal;
    }
  }
}

void TCustomGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  switch (gridState_) {
    case gsColSizing:
    case gsRowSizing: {
      // The sizing line follows the mouse; in right-to-left layout it is measured from the right
      // edge, and sizingOfs_ keeps the grab offset.
      int p = gridState_ == gsRowSizing ? Y : (UseRightToLeftAlignment() ? GetClientWidth() - X : X);
      sizingPos_ = p + sizingOfs_;
      Invalidate();
      break;
    }
    case gsNormal: {
      UpdateHotTackInfo(X, Y);
      TGridState state;
      int index = 0, pos = 0, ofs = 0;
      CalcSizingState(X, Y, state, index, pos, ofs, info);
      ::SetCursor(state == gsColSizing ? crHSplit : state == gsRowSizing ? crVSplit : GetCursor());
      break;
    }
    default: {
      TGridCoord cell = CalcCoordFromPoint(X, Y, info);
      int col0 = std::max(0, fixedCols_ - frozenColCount_), row0 = std::max(0, fixedRows_ - frozenRowCount_);
      // The drag may reach one cell beyond the last fully visible one, so a partly visible cell
      // counts.
      int colMax = std::min(info.Horz.LastFullVisibleCell + 1, colCount_ - 1);
      int rowMax = std::min(info.Vert.LastFullVisibleCell + 1, rowCount_ - 1);
      bool inside = InDesign() || (cell.X >= col0 && cell.X <= colMax && cell.Y >= row0 && cell.Y <= rowMax);
      if (gridState_ == gsColMoving) {
        int x = UseRightToLeftAlignment() ? GetClientWidth() - X : X;
        // A position outside the cells becomes -1, so MoveAndScroll scrolls or keeps its position.
        MoveAndScroll(x, inside ? cell.X : -1, info, info.Horz, SB_HORZ, TPoint(X, Y));
      } else if (gridState_ == gsRowMoving) {
        MoveAndScroll(Y, inside ? cell.Y : -1, info, info.Vert, SB_VERT, TPoint(X, Y));
      } else if (gridState_ == gsSelecting && inside && cell != anchor_) {
        MoveAnchor(cell, true);
      }
      break;
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The state read on entry decides the ending; gridState_ is normal afterwards in every case,
  // including when a handler throws.
  TGridState state = gridState_;
  try {
    switch (state) {
      case gsSelecting:
        // A final MouseMove applies the release position.
        MouseMove(Shift, X, Y);
        KillTimer(kScrollTimerId);
        UpdateEdit();
        Click();
        break;
      case gsColSizing:
      case gsRowSizing: {
        TGridDrawInfoEh info;
        CalcDrawInfo(info);
        int ext = ResizeLine(state == gsColSizing ? info.Horz : info.Vert);
        gridState_ = gsNormal;
        Invalidate();
        // The new extent is applied only if it is over 1 pixel.
        if (ext > 1) {
          if (state == gsColSizing)
            SetColWidths(sizingIndex_, ext);
          else
            SetRowHeights(sizingIndex_, ext);
          UpdateDesigner();
        }
        break;
      }
      case gsRowMoving: {
        Invalidate();
        KillTimer(kScrollTimerId);
        // The indices are copied before the reset, because EndRowDrag may change them.
        int origin = moveIndex_, dest = movePos_;
        gridState_ = gsNormal;
        if (EndRowDrag(origin, dest, TPoint(X, Y)) && origin != dest) {
          MoveRow(origin, dest);
          UpdateDesigner();
        }
        UpdateEdit();
        break;
      }
      case gsColMoving: {
        gridState_ = gsNormal;
        HideMove();
        KillTimer(kScrollTimerId);
        int origin = moveIndex_, dest = movePos_;
        if (EndColumnDrag(origin, dest, TPoint(X, Y)) && origin != dest) {
          MoveColumn(origin, dest);
          UpdateDesigner();
        }
        UpdateEdit();
        break;
      }
      default: UpdateEdit(); break;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
  } catch (...) {
    gridState_ = gsNormal;
    throw;
  }
  gridState_ = gsNormal;
}

int TCustomGridEh::ResizeLine(const TGridAxisDrawInfoEh& A) {
  int i = sizingIndex_;
  if (i >= A.GridCellCount) {
    int edge = A.ContraStart - A.EffectiveLineWidth;
    for (int j = A.GridCellCount; j <= i; ++j) edge += std::max(0, A.GetExtent(j) + A.EffectiveLineWidth);
    return edge - sizingPos_;
  }
  int lead;
  // A fixed cell's edge is summed from FrozenBoundary across the frozen cells before it.
  if (i < A.FixedCellCount) {
    lead = A.FrozenBoundary;
    for (int j = A.FixedCellCount - A.FrozenCellCount; j < i; ++j)
      lead += std::max(0, A.GetExtent(j) + A.EffectiveLineWidth);
  } else {
    lead = A.FirstCellStart;
    for (int j = A.FirstGridCell; j < i; ++j) lead += std::max(0, A.GetExtent(j) + A.EffectiveLineWidth);
  }
  return sizingPos_ - lead;
}

bool TCustomGridEh::DropAfterFor(int Mouse, int Destination, const TGridAxisDrawInfoEh& Axis, bool Columns) {
  // Dragging backward never drops after the destination; dragging forward does, except in the
  // hidden-column case below.
  if (moveIndex_ >= Destination) return false;
  // A hidden column dragged over the left half of the first visible column after it stays
  // where it is (before that column) instead of jumping behind it.
  if (!Columns || Axis.GetExtent(moveIndex_) > 0 || Destination < Axis.FirstGridCell) return true;
  for (int i = moveIndex_ + 1; i < Destination; ++i)
    if (Axis.GetExtent(i) > 0) return true;
  const int extent = Axis.GetExtent(Destination);
  if (extent <= 0) return true;
  int start = Axis.FirstCellStart;
  for (int i = Axis.FirstGridCell; i < Destination; ++i)
    start += std::max(0, Axis.GetExtent(i) + Axis.EffectiveLineWidth);
  // In that case the mouse must pass the destination's middle: start 200 and extent 60 need a
  // position of 230 or more.
  return Mouse >= start + extent / 2;
}

bool TCustomGridEh::EndColumnDrag(int& Origin, int& Destination, const TPoint&) {
  // A forward drop before the destination lands one index earlier: moving 2 before 5 gives 4.
  if (Origin < Destination && !dropAfter_) --Destination;
  return true;
}

void TCustomGridEh::StartColMoving(int Origin, int X, TGridDrawInfoEh& DrawInfo, int Y) {
  moveIndex_ = Origin;
  TGridCoord cell = CalcCoordFromPoint(X, Y, DrawInfo);
  // The destination is never left of the first scrolled column.
  movePos_ = std::max(cell.X, topLeft_.X);
  dropAfter_ = DropAfterFor(UseRightToLeftAlignment() ? GetClientWidth() - X : X, movePos_, DrawInfo.Horz, true);
  if (!BeginColumnDrag(moveIndex_, movePos_, TPoint(X, Y))) return;
  gridState_ = gsColMoving;
  Update();
  DrawMove();
  SetTimer(kScrollTimerId, 60);
}

void TCustomGridEh::MoveAndScroll(int Mouse, int CellHit, TGridDrawInfoEh& DrawInfo, TGridAxisDrawInfoEh& Axis,
                                  int ScrollBar, const TPoint& MousePt) {
  bool horz = ScrollBar == SB_HORZ;
  // A position over the fixed cells but past the fixed boundary counts as the first movable cell.
  if (CellHit >= 0 && CellHit < Axis.FixedCellCount && Mouse >= Axis.FixedBoundary) CellHit = Axis.FixedCellCount;
  bool after = DropAfterFor(Mouse, CellHit, Axis, horz);
  // Nothing is redrawn when the destination and side are unchanged and the mouse is inside the
  // scrollable area.
  if (CellHit == movePos_ && after == dropAfter_ && Mouse >= Axis.FixedBoundary && Mouse < Axis.FullVisBoundary)
    return;
  if (Mouse < Axis.FixedBoundary && movePos_ == Axis.FixedCellCount && Axis.InCellOffset == 0) return;
  if (Mouse > Axis.GridBoundary && movePos_ == Axis.GridCellCount - 1) return;
  if (!horz) Invalidate();  // the row marker is erased by the repaint
  // Before the fixed boundary the view scrolls back one line; at or past the full-visible
  // boundary, with the marker on the last full cell, it scrolls forward. CheckColumnDrag or
  // CheckRowDrag may change or refuse the clamped destination.
  if (Mouse < Axis.FixedBoundary) {
    if (movePos_ > Axis.FixedCellCount || Axis.InCellOffset > 0) {
      ModifyScrollBar(ScrollBar, SB_LINEUP, 0, false);
      Update();
      CalcDrawInfo(DrawInfo);
    }
    CellHit = horz ? topLeft_.X : topLeft_.Y;
  } else if (Mouse >= Axis.FullVisBoundary) {
    if (movePos_ == Axis.LastFullVisibleCell && movePos_ < Axis.GridCellCount - 1) {
      ModifyScrollBar(ScrollBar, SB_LINEDOWN, 0, false);
      Update();
      CalcDrawInfo(DrawInfo);
      lastMoveScrolledForward_ = true;
    }
    CellHit = Axis.LastFullVisibleCell;
  } else if (CellHit < 0) {
    CellHit = movePos_;
  }
  CellHit = std::clamp(CellHit, Axis.FixedCellCount, Axis.GridCellCount - 1);
  int origin = moveIndex_, dest = CellHit;
  bool ok = horz ? CheckColumnDrag(origin, dest, MousePt) : CheckRowDrag(origin, dest, MousePt);
  if (ok) {
    movePos_ = dest;
    dropAfter_ = DropAfterFor(Mouse, movePos_, Axis, horz);
  }
  DrawMove();
}

// ---- move markers ----

void TCustomGridEh::DrawMove() {
  if (gridState_ == gsRowMoving) {
    // The row marker is drawn with the grid: outside a paint it asks for one.
    TCanvas* c = paintCanvas_;
    if (!c) {
      Invalidate();
      return;
    }
    TRect r = CellRect(0, movePos_);
    // The line sits at the bottom of the destination row when moving down or dropping after it,
    // else at the top.
    int y = (moveIndex_ < movePos_ || dropAfter_) ? r.Bottom : r.Top;
    // An XOR dotted pen 5 pixels wide is used, then restored to a solid 1-pixel copy pen.
    c->GetPen()->SetStyle(psDot);
    c->GetPen()->SetMode(pmXor);
    c->GetPen()->SetColor(clWhite);
    c->GetPen()->SetWidth(5);
    DrawMarkerLine(c, TPoint(0, y), TPoint(GetClientWidth(), y));
    c->GetPen()->SetMode(pmCopy);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    return;
  }
  if (gridState_ != gsColMoving || !HandleAllocated()) return;
  // The column marker is the shared move-line window, standing on the grid line after the
  // destination column (drop after) or before it, from the top indent over the data rows.
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  int x = ColMoveMarkerX();
  int top = outBoundaryData_->GetTopIndent();
  TGridMoveLineEh* line = GetMoveLineEh();
  if (line->Visible())
    line->MoveToFor(this, TPoint(x, top));
  else
    line->StartShow(this, TPoint(x, top), true, info.Vert.DataEnd - top);
}

int TCustomGridEh::ColMoveMarkerX() {
  TRect r = CellRect(movePos_, 0);
  const bool rtl = UseRightToLeftAlignment();
  const int cw = GetClientWidth();
  // Work on the unmirrored cell, then mirror the line's pixel column.
  if (rtl) r = TRect(cw - r.Right, r.Top, cw - r.Left, r.Bottom);
  // E.g. with an unmirrored cell from 100 to 160, dropping after gives 160 and dropping before
  // gives 99; in right-to-left layout with width 500, 160 becomes 339.
  int x = dropAfter_ ? r.Right : r.Left - 1;
  return rtl ? cw - 1 - x : x;
}

void TCustomGridEh::HideMove() {
  if (gridState_ == gsRowMoving) Invalidate();
  GetMoveLineEh()->Hide();
}

void TCustomGridEh::CancelMode() {
  // Any mouse mode is cancelled: its timer stops, its sizing line or move marker is cleared, and
  // the state returns to normal.
  switch (gridState_) {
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
  gridState_ = gsNormal;
}

void TCustomGridEh::WMCancelMode(TWMCancelMode& Message) {
  TCustomControl::WMCancelMode(Message);
  CancelMode();
}

void TCustomGridEh::CMCancelMode(TCMCancelMode& Message) {
  // The editor is cancelled first as well.
  if (inplaceEdit_) inplaceEdit_->Perform(CM_CANCELMODE, Message.WParam, Message.LParam);
  TCustomControl::CMCancelMode(Message);
  CancelMode();
}

void TCustomGridEh::UpdateDesigner() {
  // The program has no form designer: nothing is told about modifications.
}

// ---- hot tracking and cursor ----

void TCustomGridEh::UpdateHotTackInfo(int X, int Y) {
  TGridCoord cell = MouseCoord(X, Y);
  // A cell that cannot be hot-tracked counts as no cell. The old and new hot cells are repainted,
  // and the in-cell pointer position is stored, or (-1,-1) when there is none.
  if (cell.X >= 0 && !CanHotTackCell(cell.X, cell.Y)) cell = GridCoord(-1, -1);
  if (cell == hotTrackCell_) return;
  if (hotTrackCell_.X >= 0) InvalidateCell(hotTrackCell_.X, hotTrackCell_.Y);
  hotTrackCell_ = cell;
  if (cell.X >= 0) {
    TRect r = CellRect(cell.X, cell.Y);
    hotTrackInCellPos_ = TPoint(X - r.Left, Y - r.Top);
    InvalidateCell(cell.X, cell.Y);
  } else {
    hotTrackInCellPos_ = TPoint(-1, -1);
  }
}

void TCustomGridEh::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  // On leaving, the hot cell is recomputed from the cursor's current position.
  TPoint p = ScreenToClient(Mouse_CursorPos());
  UpdateHotTackInfo(p.X, p.Y);
}

void TCustomGridEh::TopLeftChanged() {
  // After a scroll the open editor follows its cell, and the hot cell is re-evaluated because
  // other content is now under the pointer.
  if (editorMode_ && inplaceEdit_) inplaceEdit_->UpdateLoc(CellEditRect(current_.X, current_.Y));
  if (HandleAllocated()) {
    TPoint p = ScreenToClient(Mouse_CursorPos());
    UpdateHotTackInfo(p.X, p.Y);
  }
}

void TCustomGridEh::WMNCHitTest(TWMNCHitTest& Message) {
  TCustomControl::WMNCHitTest(Message);
  // The hit point is stored in client coordinates for WM_SETCURSOR, which carries no position.
  hitTest_ = ScreenToClient(TPoint(Message.XPos(), Message.YPos()));
}

void TCustomGridEh::WMSetCursor(TWMSetCursor& Message) {
  TGridState state = gridState_;
  // Split cursors show while sizing, or in the normal state over a border; a Result of 1 stops the
  // default cursor.
  if (Message.HitTest() == HTCLIENT) {
    if (state == gsNormal) {
      TGridDrawInfoEh info;
      CalcDrawInfo(info);
      int index = 0, pos = 0, ofs = 0;
      CalcSizingState(hitTest_.X, hitTest_.Y, state, index, pos, ofs, info);
    }
    if (state == gsRowSizing || state == gsColSizing) {
      ::SetCursor(state == gsRowSizing ? crVSplit : crHSplit);
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::WMSetCursor(Message);
}
