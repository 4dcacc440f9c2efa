// The grid's in-place editor: a borderless masked edit placed over the current cell. It forwards
// the keys that move between cells to the grid, asks the grid whether the text may change, and
// takes its mask, text and length limit from the grid.
#include "grid/base/GridsEh.h"

#include "ui/Forms.h"

#include <algorithm>

TInplaceEdit::TInplaceEdit(TComponent* aOwner) : TCustomMaskEdit(aOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
  SetVisible(false);
}

void TInplaceEdit::CreateParams(TCreateParams& params) {
  TCustomMaskEdit::CreateParams(params);
  params.Style |= ES_MULTILINE;
}

void TInplaceEdit::InternalMove(const TRect& loc, bool redraw) {
  // An empty rectangle hides the editor instead of placing it, so nothing ever shows at zero size.
  if (IsRectEmpty(loc)) {
    HideEditor();
    return;
  }
  // The handle is made first: BoundsChanged sets the text rectangle only once a handle exists, and
  // HideEditor and EditorVisible treat a missing handle as hidden.
  HandleNeeded();
  bool wasHidden = !GetVisible();
  // The base invalidate runs while the editor is still at its old bounds, before SetBounds moves
  // it.
  TCustomMaskEdit::Invalidate();
  SetBounds(loc.Left, loc.Top, loc.Right - loc.Left, loc.Bottom - loc.Top);
  SetVisible(true);
  BoundsChanged();
  // A visible editor that only moves is not repainted as a whole unless the caller asks for it;
  // one that was hidden always is.
  if (wasHidden || redraw) Invalidate();
  // Focus is taken only when the grid itself has it, so placing the editor does not pull focus
  // away from another control.
  if (FGrid && FGrid->Focused()) SetFocus();
}

void TInplaceEdit::BoundsChanged() {
  TCustomMaskEdit::BoundsChanged();
  if (!HandleAllocated()) return;
  // Insets the text 2 pixels on the left, top and right, with the bottom at full height. For
  // example, a 100 by 20 editor gets the text rectangle (2, 2, 98, 20).
  TRect r(2, 2, GetWidth() - 2, GetHeight());
  // EM_SETRECTNP applies the rectangle without a redraw; EM_SCROLLCARET then scrolls so the caret
  // stays inside the narrower area.
  Perform(EM_SETRECTNP, 0, LPARAM(&r));
  Perform(EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::HideEditor() {
  // Calling it again on a hidden editor, or before a handle exists, does nothing.
  if (!HandleAllocated() || !GetVisible()) return;
  Invalidate();
  // The grid keeps its pixels: the cell under the editor is painted again with its new text.
  if (FGrid) {
    TRect under = GetBoundsRect();
    FGrid->InvalidateRect(&under, false);
  }
  // Focus is read before the editor is hidden. Only an editor that held focus hands it back to the
  // grid, and only when the grid can take it.
  bool hadFocus = Focused();
  SetVisible(false);
  if (hadFocus && FGrid && FGrid->CanFocus()) FGrid->SetFocus();
}

bool TInplaceEdit::EditorVisible() const { return HandleAllocated() && GetVisible(); }

void TInplaceEdit::SetFocus() {
  if (EditorVisible()) TCustomMaskEdit::SetFocus();
}

bool TInplaceEdit::PosEqual(const TRect& rect) const { return GetBoundsRect() == rect; }

void TInplaceEdit::Deselect() {
  // Puts the caret after the last character and leaves nothing selected.
  SetSelStart(int(GetText().length()));
  SetSelLength(0);
}

void TInplaceEdit::Invalidate() { TCustomMaskEdit::Invalidate(); }

void TInplaceEdit::UpdateContents() {
  // The text is cleared first, so an editor without a grid stays empty. The mask is set before the
  // text, so the cell's text is taken under this cell's mask rather than the previous one.
  SetText(String());
  if (!FGrid) return;
  SetEditMask(FGrid->GetEditMask(FGrid->GetCol(), FGrid->GetRow()));
  SetText(FGrid->GetEditText(FGrid->GetCol(), FGrid->GetRow()));
  SetMaxLength(FGrid->GetEditLimit());
}

// With no grid attached, editing is allowed.
bool TInplaceEdit::EditCanModify() { return FGrid ? FGrid->CanEditModify() : true; }

void TInplaceEdit::WMPaste(TWMPaste& message) {
  // Paste, cut and clear are dropped whenever the grid reports that the cell cannot be modified.
  if (EditCanModify()) TCustomMaskEdit::WMPaste(message);
}
void TInplaceEdit::WMCut(TWMCut& message) {
  if (EditCanModify()) TCustomMaskEdit::WMCut(message);
}
void TInplaceEdit::WMClear(TWMClear& message) {
  if (EditCanModify()) TCustomMaskEdit::WMClear(message);
}

void TInplaceEdit::WMGetDlgCode(TWMGetDlgCode& message) {
  TCustomMaskEdit::WMGetDlgCode(message);
  // With goTabs, Tab is requested from the dialog manager, so it reaches KeyDown, which sends it
  // to the grid.
  if (FGrid && FGrid->GetOptions().Contains(goTabs)) message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::DblClick() {
  if (FGrid) FGrid->DblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  return FGrid ? FGrid->DoMouseWheel(shift, wheelDelta, mousePos) : false;
}

void TInplaceEdit::WndProc(TMessage& message) {
  // When the editor gets focus but neither it nor the grid is the form's active control, the form
  // is asked to make the grid active. If that fails, the focus message is swallowed and never
  // reaches the edit.
  if (message.Msg == WM_SETFOCUS) {
    TCustomForm* form = GetParentForm(this);
    if (form && FGrid && form->GetActiveControl() != FGrid && form->GetActiveControl() != this &&
        !form->SetFocusedControl(FGrid))
      return;
  }
  TCustomMaskEdit::WndProc(message);
}

// Clearing the key stops the editor's own key handling after the grid has acted on it.
void TInplaceEdit::SendToGrid(WORD& key, TShiftState shift) {
  if (FGrid) FGrid->KeyDown(key, shift);
  key = 0;
}

// True when the selection ends at the end of the text and is either empty or the whole text. With
// text of length 5: start 5, length 0 gives true; start 0, length 5 gives true; start 2, length 3
// gives false.
bool TInplaceEdit::CaretAtRightSide() const {
  int len = int(GetText().length());
  int selStart = GetSelStart(), selStop = selStart + GetSelLength();
  return selStop == len && (selStart == 0 || selStart == selStop);
}

// The left-side mirror: the selection starts at 0 and is either empty or the whole text.
bool TInplaceEdit::CaretAtLeftSide() const {
  int len = int(GetText().length());
  int selStart = GetSelStart(), selStop = selStart + GetSelLength();
  return selStart == 0 && (selStop == 0 || selStop == len);
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
  // With goAlwaysShowEditor, End, Right, Home and Left leave the cell when Ctrl is held or the
  // caret is already at that edge. Otherwise they move only inside the text.
  bool always = FGrid && FGrid->GetOptions().Contains(goAlwaysShowEditor);
  bool ctrl = shift.Contains(ssCtrl);
  switch (key) {
    case VK_TAB:
      if (!shift.Contains(ssAlt)) SendToGrid(key, shift);
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: SendToGrid(key, shift); break;
    case VK_END:
    case VK_RIGHT:
      if (always && (ctrl || CaretAtRightSide())) SendToGrid(key, shift);
      break;
    case VK_HOME:
    case VK_LEFT:
      if (always && (ctrl || CaretAtLeftSide())) SendToGrid(key, shift);
      break;
    case VK_INSERT:
      // Insert alone goes to the grid. Shift+Insert, a paste, is swallowed when the cell is
      // read-only.
      if (shift.Empty())
        SendToGrid(key, shift);
      else if (shift == TShiftState(ssShift) && !EditCanModify())
        key = 0;
      break;
    case VK_DELETE:
      // Ctrl+Delete goes to the grid. A plain Delete is swallowed when the cell is read-only.
      if (ctrl)
        SendToGrid(key, shift);
      else if (!EditCanModify())
        key = 0;
      break;
    case VK_F2:
      // The grid's OnKeyDown sees F2 first. If the handler leaves the key as F2, only the caret
      // moves to the end. If the handler changes the key to another value, that value goes on to
      // the general handling below.
      if (FGrid && FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, key, shift);
      if (key == VK_F2) {
        Deselect();
        return;
      }
      break;
  }
  if (key == 0) return;
  // Every key left by the switch also reaches the grid's OnKeyDown, which can cancel it by setting
  // the key to 0 before the edit acts on it.
  if (FGrid && FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, key, shift);
  if (key != 0) TCustomMaskEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(Char& key) {
  // The grid's KeyPress runs first. When goAlwaysShowEditor is off, it takes Enter to toggle the
  // editor and clears the key.
  if (FGrid) FGrid->KeyPress(key);
  ushort k = key.unicode();
  // A printable character that the grid refuses is dropped with a beep.
  if (k > 31 && FGrid && !FGrid->CanEditAcceptKey(key)) {
    key = QChar(0);
    MessageBeep(0);
    return;
  }
  switch (k) {
    case 0: return;
    // Backspace, Ctrl+V (22) and Ctrl+X (24) change the text, so they are dropped when the cell is
    // read-only.
    case 8:
    case 22:
    case 24:
      if (!EditCanModify()) key = QChar(0);
      break;
    case 13: {
      // Enter toggles the selection. When the whole text is selected, the caret moves to the end;
      // otherwise everything is selected.
      int len = int(GetText().length());
      if (GetSelStart() == 0 && GetSelLength() == len)
        Deselect();
      else
        SelectAll();
      key = QChar(0);
      break;
    }
    case 9:
    // Tab and Escape characters are dropped so they never reach the edit as text.
    case 27: key = QChar(0); break;
    default:
      if (k > 31 && !EditCanModify()) key = QChar(0);
      break;
  }
  if (key.unicode() != 0) TCustomMaskEdit::KeyPress(key);
}

void TInplaceEdit::KeyUp(WORD& key, TShiftState shift) {
  if (FGrid) FGrid->KeyUp(key, shift);
}

// Feeds one character as if it were typed. The grid uses it for the key that opened the editor.
// The character passes through the KeyPress filters first, so a refused or read-only character
// does nothing.
void TInplaceEdit::TypeChar(Char ch) {
  Char k = ch;
  KeyPress(k);
  if (k.unicode() == 0) return;
  if (IsMasked()) {
    // A masked editor handles the character through its mask: Backspace deletes and anything else
    // is inserted at the mask position.
    if (k.unicode() == 8)
      DeleteMasked(false);
    else
      InsertMaskedChar(k);
    return;
  }
  if (k.unicode() == 8) {
    // Without a mask and with nothing selected, Backspace first selects the character before the
    // caret, so replacing the selection deletes it. At position 0 nothing is selected and nothing
    // changes.
    if (GetSelLength() == 0 && GetSelStart() > 0) {
      SetSelStart(GetSelStart() - 1);
      SetSelLength(1);
    }
    SetSelText(String());
    return;
  }
  int max = GetMaxLength();
  // The selection is replaced, so it does not count toward the limit. For example, with a maximum
  // of 5, a text of 5 and 2 selected characters: 5 - 2 = 3 is below 5, so the character is
  // inserted.
  if (max > 0 && int(GetText().length()) - GetSelLength() >= max) return;
  SetSelText(String(k));
}
