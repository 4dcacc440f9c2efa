// The grid's in-place editor: a borderless masked edit placed over the current cell. It forwards
// the keys that move between cells to the grid, asks the grid whether the text may change, and
// takes its mask, text and length limit from the grid.
#include <algorithm>

#include "grid/GridsEh.h"
#include "ui/Forms.h"

// The editor starts hidden, flat, borderless and outside the tab order; it only becomes visible
// when InternalMove gives it a non-empty rectangle.
TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
  SetVisible(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // ES_MULTILINE is needed for the EM_SETRECTNP call in BoundsChanged, because an edit control
  // only honours a formatting rectangle in multiline style.
  Params.Style |= ES_MULTILINE;
}

// An empty target rectangle hides the editor, which may hand focus back to the grid, instead of
// placing it.
void TInplaceEdit::InternalMove(const TRect& Loc, bool Redraw) {
  if (IsRectEmpty(Loc)) {
    HideEditor();
    return;
  }
  // The handle must exist before the bounds change, because BoundsChanged skips the text-rectangle
  // setup when no handle is allocated.
  HandleNeeded();
  bool wasHidden = !GetVisible();
  // The old area is invalidated before SetBounds, so the place the editor leaves is repainted.
  TCustomMaskEdit::Invalidate();
  SetBounds(Loc.Left, Loc.Top, Loc.Right - Loc.Left, Loc.Bottom - Loc.Top);
  SetVisible(true);
  BoundsChanged();
  // The new area is repainted only when the editor was hidden or the caller asks for a redraw.
  if (wasHidden || Redraw) Invalidate();
  // Focus follows the editor only while the grid itself is focused, so repositioning never pulls
  // focus from another control.
  if (grid_ && grid_->Focused()) SetFocus();
}

void TInplaceEdit::BoundsChanged() {
  TCustomMaskEdit::BoundsChanged();
  if (!HandleAllocated()) return;
  // The text is inset by 2 pixels on the left, top and right; an 80x20 editor gets the text
  // rectangle (2,2,78,20).
  TRect r(2, 2, GetWidth() - 2, GetHeight());
  Perform(EM_SETRECTNP, 0, LPARAM(&r));
  // Scrolling to the caret after the rectangle changes keeps the insertion point in view.
  Perform(EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::HideEditor() {
  // This does nothing without a handle or when the editor is already hidden.
  if (!HandleAllocated() || !GetVisible()) return;
  Invalidate();
  // Focus is read before hiding, because hiding takes it away; if the editor had it, the grid gets
  // it so keyboard input keeps reaching the grid.
  bool hadFocus = Focused();
  SetVisible(false);
  if (hadFocus && grid_ && grid_->CanFocus()) grid_->SetFocus();
}

bool TInplaceEdit::EditorVisible() const { return HandleAllocated() && GetVisible(); }

// Focus requests are ignored while the editor is hidden or has no handle.
void TInplaceEdit::SetFocus() {
  if (EditorVisible()) TCustomMaskEdit::SetFocus();
}

bool TInplaceEdit::PosEqual(const TRect& Rect) const { return GetBoundsRect() == Rect; }

// The caret goes to the end with nothing selected; for "abc" that gives SelStart 3 and length 0.
void TInplaceEdit::Deselect() {
  SetSelStart(int(GetText().length()));
  SetSelLength(0);
}

void TInplaceEdit::Invalidate() { TCustomMaskEdit::Invalidate(); }

// The text is cleared first, so without a grid the editor stays empty. The mask is set before the
// text, so the new text is applied under the current cell's mask. A limit of -1 makes the grid
// treat the cell as read-only in UpdateEdit.
void TInplaceEdit::UpdateContents() {
  SetText(String());
  if (!grid_) return;
  SetEditMask(grid_->GetEditMask(grid_->GetCol(), grid_->GetRow()));
  SetText(grid_->GetEditText(grid_->GetCol(), grid_->GetRow()));
  SetMaxLength(grid_->GetEditLimit());
}

// Without a grid every change is allowed.
bool TInplaceEdit::EditCanModify() { return grid_ ? grid_->CanEditModify() : true; }

// Paste, cut and clear are dropped whenever the grid refuses changes to the text.
void TInplaceEdit::WMPaste(TWMPaste& Message) {
  if (EditCanModify()) TCustomMaskEdit::WMPaste(Message);
}
void TInplaceEdit::WMCut(TWMCut& Message) {
  if (EditCanModify()) TCustomMaskEdit::WMCut(Message);
}
void TInplaceEdit::WMClear(TWMClear& Message) {
  if (EditCanModify()) TCustomMaskEdit::WMClear(Message);
}

// With goTabs, Tab is claimed from the dialog manager so that it reaches KeyDown and is passed on
// to the grid.
void TInplaceEdit::WMGetDlgCode(TWMGetDlgCode& Message) {
  TCustomMaskEdit::WMGetDlgCode(Message);
  if (grid_ && grid_->GetOptions().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::DblClick() {
  if (grid_) grid_->DblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  return grid_ ? grid_->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

// If another control is active and the form will not make the grid the focused control,
// WM_SETFOCUS is swallowed and the editor does not take focus.
void TInplaceEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SETFOCUS) {
    TCustomForm* form = GetParentForm(this);
    if (form && grid_ && form->GetActiveControl() != grid_ && form->GetActiveControl() != this &&
        !form->SetFocusedControl(grid_))
      return;
  } else if (Message.Msg == WM_LBUTTONDOWN) {
    // A second click soon after the one that opened the editor is a double click.
    if (clickTime_ != 0 && GetTickCount() - clickTime_ < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
    // The time is reset after every button-down, so only the first click after the grid records a
    // time can become a double click.
    clickTime_ = 0;
  }
  TCustomMaskEdit::WndProc(Message);
}

// Zeroing the key marks it as handled, so the edit control never processes it.
void TInplaceEdit::SendToGrid(WORD& Key, TShiftState Shift) {
  if (grid_) grid_->KeyDown(Key, Shift);
  Key = 0;
}

// This is true when the caret is at the end with nothing selected, or when all text is selected.
// For "abc": start 3, length 0 gives true; start 0, length 3 gives true; start 1, length 2 gives
// false. Empty text is always true.
bool TInplaceEdit::CaretAtRightSide() const {
  int len = int(GetText().length());
  int selStart = GetSelStart(), selStop = selStart + GetSelLength();
  return selStop == len && (selStart == 0 || selStart == selStop);
}

// This is the mirror of CaretAtRightSide: the selection starts at 0 and is either empty or covers
// all text.
bool TInplaceEdit::CaretAtLeftSide() const {
  int len = int(GetText().length());
  int selStart = GetSelStart(), selStop = selStart + GetSelLength();
  return selStart == 0 && (selStop == 0 || selStop == len);
}

void TInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // Left, Right, Home and End leave the editor only when it is always shown and the caret is
  // already at that edge, or Ctrl is held; otherwise they just move the caret.
  bool always = grid_ && grid_->GetOptions().Contains(goAlwaysShowEditor);
  bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_TAB:
      // Alt+Tab is left alone.
      if (!Shift.Contains(ssAlt)) SendToGrid(Key, Shift);
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: SendToGrid(Key, Shift); break;
    case VK_END:
    case VK_RIGHT:
      if (always && (ctrl || CaretAtRightSide())) SendToGrid(Key, Shift);
      break;
    case VK_HOME:
    case VK_LEFT:
      if (always && (ctrl || CaretAtLeftSide())) SendToGrid(Key, Shift);
      break;
    case VK_INSERT:
      // Plain Insert goes to the grid; Shift+Insert (paste) is dropped when the text may not
      // change.
      if (Shift.Empty())
        SendToGrid(Key, Shift);
      else if (Shift == TShiftState(ssShift) && !EditCanModify())
        Key = 0;
      break;
    case VK_DELETE:
      // Ctrl+Delete goes to the grid; plain Delete is dropped when the text may not change.
      if (ctrl)
        SendToGrid(Key, Shift);
      else if (!EditCanModify())
        Key = 0;
      break;
    case VK_F2:
      // The grid's OnKeyDown gets F2 first. If it leaves the key as F2, the caret just moves to
      // the end and the method returns, so the handler is not called twice and the edit never sees
      // F2.
      if (grid_ && grid_->OnKeyDown) grid_->OnKeyDown(grid_, Key, Shift);
      if (Key == VK_F2) {
        Deselect();
        return;
      }
      break;
  }
  if (Key == 0) return;
  // Every other surviving key passes through the grid's OnKeyDown, which may zero it, before the
  // edit handles it.
  if (grid_ && grid_->OnKeyDown) grid_->OnKeyDown(grid_, Key, Shift);
  if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(Char& Key) {
  // The grid sees each character first.
  if (grid_) grid_->KeyPress(Key);
  ushort k = Key.unicode();
  // A printable character the grid rejects beeps and is dropped.
  if (k > 31 && grid_ && !grid_->CanEditAcceptKey(Key)) {
    Key = QChar(0);
    MessageBeep(0);
    return;
  }
  switch (k) {
    case 0: return;
    // Backspace (8), Ctrl+V (22) and Ctrl+X (24) change the text, so they are dropped when
    // modification is refused.
    case 8:
    case 22:
    case 24:
      if (!EditCanModify()) Key = QChar(0);
      break;
    // Enter toggles between all text selected and the caret at the end: a fully selected "abc"
    // gets the caret at 3; any other state selects all.
    case 13: {
      int len = int(GetText().length());
      if (GetSelStart() == 0 && GetSelLength() == len)
        Deselect();
      else
        SelectAll();
      Key = QChar(0);
      break;
    }
    // Tab (9) and Escape (27) were handled as keys in KeyDown, so their characters are discarded.
    case 9:
    case 27: Key = QChar(0); break;
    default:
      if (k > 31 && !EditCanModify()) Key = QChar(0);
      break;
  }
  if (Key.unicode() != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(WORD& Key, TShiftState Shift) {
  if (grid_) grid_->KeyUp(Key, Shift);
}

// A character typed here goes through KeyPress filtering first, so a grid rejection or a read-only
// cell cancels it.
void TInplaceEdit::TypeChar(Char Ch) {
  Char k = Ch;
  KeyPress(k);
  if (k.unicode() == 0) return;
  if (IsMasked()) {
    // A masked editor uses mask-aware delete and insert instead of replacing the selection.
    if (k.unicode() == 8)
      DeleteMasked(false);
    else
      InsertMaskedChar(k);
    return;
  }
  if (k.unicode() == 8) {
    // Backspace with no selection selects the character before the caret, so that SetSelText
    // deletes it. At position 0 nothing is selected and nothing changes.
    if (GetSelLength() == 0 && GetSelStart() > 0) {
      SetSelStart(GetSelStart() - 1);
      SetSelLength(1);
    }
    SetSelText(String());
    return;
  }
  int max = GetMaxLength();
  // The remaining text after replacing the selection must be under the limit: with max 5, "abcde"
  // and 2 chars selected gives 3 < 5, so the char replaces them. Max 0 means no limit.
  if (max > 0 && int(GetText().length()) - GetSelLength() >= max) return;
  SetSelText(String(k));
}
