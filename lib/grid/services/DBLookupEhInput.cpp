// The lookup combo box's input: searching the list for the typed text and completing it, the
// keys, the wheel and the mouse, the clipboard, and dropping the lookup grid down and closing it.
#include "grid/services/DBLookupEh.h"

#include "system/ScopeGuard.h"
#include "ui/Clipboard.h"

#include <algorithm>

namespace {

const String kBackspace = String(QChar(8));

}  // namespace

// ---- searching ----

bool TCustomDBLookupComboboxEh::LocateStr(const String& text, bool partial) {
  // Searching needs an active list, a display field to search in and a control that may change its
  // value; in any other case the text is reported as not found and nothing changes.
  if (!FListActive || !FDisplayField || !CanModify(true)) return false;
  TDataSet* ds = ListDataSet();
  if (!ds) return false;
  bool found = false;
  try {
    // The match ignores case; with partial set, the typed text only has to begin the display
    // value, so "al" finds "Alpha".
    TLocateOptions options{loCaseInsensitive};
    if (partial) options.Include(loPartialKey);
    found = ds->Locate(FDisplayField->GetFieldName(), Variant(text), options);
  } catch (const Exception&) {
    // A text the list cannot search for is a text it does not hold.
    if (FStyle == csDropDownEh) {
      // In the free-text style an unsearchable text clears the key but keeps what was typed. In
      // the list style the shown text is written back and the caret and selection are put back
      // where they were, so the typed character is dropped.
      ChangeKeyValue(Null());
    } else {
      const int start = GetSelStart(), length = GetSelLength();
      SetEditText(GetText());
      SetSelStart(start);
      SetSelLength(length);
    }
    return false;
  }
  if (!found) {
    // The free-text style keeps the typed text without a key; the list style leaves key and text
    // as they were.
    if (FStyle == csDropDownEh) ChangeKeyValue(Null());
    return false;
  }
  // Key and display text are read from the list's current record, which Locate has just moved to.
  const Variant key = FieldsValue(FListKeyFields);
  const String display = GetDisplayText(FDisplayField);
  // The application hears of the change once, after the key and the text agree again.
  TNotifyEvent applicationOnChange = OnChange;
  FChangeSeen = false;
  // While the key and the text change, OnChange only notes that a change happened, so intermediate
  // states with a new key but the old text are not reported.
  OnChange = [this](TObject*) { FChangeSeen = true; };
  {
    // The application's handler is put back even if ChangeKeyValue or SetEditText throws.
    auto restore = Finally([&] { OnChange = applicationOnChange; });
    ChangeKeyValue(key);
    SetEditText(display);
    // The part of the found value beyond what was typed is left selected, so the next keystroke
    // replaces it. For typed "Al" and found "Alpha": selection start 2, length 3.
    const int typed = std::min(int(text.size()), int(display.size()));
    SetSelStart(typed);
    SetSelLength(int(display.size()) - typed);
  }
  if (FChangeSeen && OnChange) OnChange(this);
  return true;
}

// Only stored or internally calculated display fields are searched; with other field kinds the
// keystroke does nothing.
void TCustomDBLookupComboboxEh::ProcessSearchStr(const String& text) {
  if (!FDisplayField) return;
  const TFieldKind kind = FDisplayField->GetFieldKind();
  if (kind != fkData && kind != fkInternalCalc) return;
  if (!CanModify(true)) return;
  // Backspace moves the start of the selected tail back by one instead of deleting.
  if (text == kBackspace) {
    // The selection, taken from the end, grows by one character; no search.
    const int length = GetText().size();
    if (GetSelLength() == length) {
      // With the whole "Alpha" selected, only the last character is left selected: start 4, length
      // 1.
      SetSelStart(std::max(0, length - 1));
      SetSelLength(length > 0 ? 1 : 0);
    } else {
      // Otherwise, with start 3 in "Alpha", the selection becomes start 2, length 3; at start 0 it
      // stays at 0.
      const int from = std::max(0, GetSelStart() - 1);
      SetSelStart(from);
      SetSelLength(length - from);
    }
    return;
  }
  // The text before the selection plus the new input is searched partially, so the selected
  // completion tail is replaced by the input.
  LocateStr(GetText().left(GetSelStart()) + text, true);
}

// Searches for the whole current text, then selects from the caret to the end. The caret is
// clipped, because the found display text may be shorter than the old one.
void TCustomDBLookupComboboxEh::SearchWholeTextFrom(int caret) {
  if (!LocateStr(GetText(), false)) return;
  const int length = GetText().size();
  caret = std::min(caret, length);
  SetSelStart(caret);
  SetSelLength(length - caret);
}

// The whole text is selected by giving the text length as one end and 0 as the other.
void TCustomDBLookupComboboxEh::SelectAll() { Perform(EM_SETSEL, WPARAM(GetText().size()), 0); }

void TCustomDBLookupComboboxEh::SelectNextValue(bool previous) {
  if (!CanModify(true) || !FListLink->GetActive()) return;
  TDataSet* ds = ListDataSet();
  if (!ds) return;
  // When the current key is found in the list, the next or previous record is taken; otherwise the
  // list starts at its first record.
  if (LocateKey())
    ds->MoveBy(previous ? -1 : 1);
  else
    ds->First();
  // An empty list leaves the key alone.
  if (ds->IsEmpty()) return;
  ChangeKeyValue(FieldsValue(FListKeyFields));
  if (GetFocusedEh()) SelectAll();
}

// ---- keys ----

void TCustomDBLookupComboboxEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomDBEditEh::KeyDown(key, shift);
  if (key == 0 || FPlainTextMode) return;
  TSpecRowEh* specRow = FDropDownBox->GetSpecRow();
  // The special row's shortcut works whether or not the list is dropped, as long as the list is
  // active, and it sets the special row's value and text.
  if (FListActive && specRow->GetVisible() && specRow->GetShortCut() != 0 && specRow->GetShortCut() == ShortCut(key, shift)) {
    ChangeKeyValue(specRow->GetValue());
    SetEditText(specRow->GetCellText(FListFieldIndex));
    SelectAll();
    key = 0;
    return;
  }
  // While the list is dropped, paging, arrow and Ctrl+Home/End keys, and Ctrl itself, move in the
  // grid instead of the edit. Every other key falls through to nothing here.
  if (FListDropped && FDropDownGrid) {
    const bool ctrl = shift.Contains(ssCtrl);
    if (key == VK_CONTROL || key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN ||
        (ctrl && (key == VK_HOME || key == VK_END))) {
      FDropDownGrid->KeyDown(key, shift);
      key = 0;
    }
    return;
  }
  // With the list closed, Up and Down step to the previous and next list value.
  if ((key == VK_UP || key == VK_DOWN) && FListActive && CanModify(true)) {
    SelectNextValue(key == VK_UP);
    key = 0;
    return;
  }
  if (key == VK_DELETE && FStyle == csDropDownListEh && CanModify(true)) {
    // The value counts as required when there are no target key fields or when any of them is
    // required. A required value is cleared by Delete only when the whole text is selected.
    bool required = FTargetKeyFields.isEmpty();
    for (TField* f : FTargetKeyFields) required = required || f->GetRequired();
    const bool wholeSelected = GetSelLength() == GetText().size();
    key = 0;
    if (required && !wholeSelected) return;
    ChangeKeyValue(Null());
    SetEditText(String());
  }
}

void TCustomDBLookupComboboxEh::KeyUp(WORD& key, TShiftState shift) {
  // Ctrl is passed to the dropped grid on release as well as on press, so the grid sees both
  // halves.
  if (key == VK_CONTROL && FListDropped && FDropDownGrid) FDropDownGrid->KeyUp(key, shift);
  TCustomDBEditEh::KeyUp(key, shift);
}

void TCustomDBLookupComboboxEh::KeyPress(Char& key) {
  // Enter accepts and Escape cancels the dropped list. The character is consumed before the base
  // class can handle it.
  if (FListDropped && (key == QChar(13) || key == QChar(27))) {
    CloseUp(key == QChar(13));
    key = QChar(0);
    return;
  }
  TCustomDBEditEh::KeyPress(key);
  const ushort k = key.unicode();
  if (k == 0 || FPlainTextMode) return;
  // In the list style, backspace only moves the selection (see ProcessSearchStr) and is not passed
  // on as an edit.
  if (k == 8 && FStyle == csDropDownListEh) {
    ProcessSearchStr(kBackspace);
    key = QChar(0);
    return;
  }
  // Other control characters go no further.
  if (k < 32) return;
  if (FDropDownBox->GetAutoDrop() && !FListDropped && FListActive) DropDown();
  // In the list style, typed characters never enter the text directly; they only search, and the
  // key char is cleared.
  if (FStyle == csDropDownListEh) {
    ProcessSearchStr(String(key));
    key = QChar(0);
  }
}

bool TCustomDBLookupComboboxEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  // A dropped list takes the wheel. Otherwise, when the base class does not use it and the record
  // can be put in edit mode, the wheel steps to the next value. The event is reported handled in
  // either case.
  if (FListDropped && FDropDownGrid) return FDropDownGrid->DoMouseWheelDown(shift, mousePos);
  if (TCustomDBEditEh::DoMouseWheelDown(shift, mousePos)) return true;
  if (!FPlainTextMode && shift.Empty() && !GetReadOnly() && FDataLink->Edit()) SelectNextValue(false);
  return true;
}

bool TCustomDBLookupComboboxEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (FListDropped && FDropDownGrid) return FDropDownGrid->DoMouseWheelUp(shift, mousePos);
  if (TCustomDBEditEh::DoMouseWheelUp(shift, mousePos)) return true;
  if (!FPlainTextMode && shift.Empty() && !GetReadOnly() && FDataLink->Edit()) SelectNextValue(true);
  return true;
}

void TCustomDBLookupComboboxEh::ButtonDown(bool isDownButton) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // Up/down button styles step through the list instead of the base button behaviour; the down
  // button moves to the next value.
  if (!FPlainTextMode && (style == ebsUpDownEh || style == ebsAltUpDownEh)) {
    if (CanModify(true)) SelectNextValue(!isDownButton);
    return;
  }
  TCustomDBEditEh::ButtonDown(isDownButton);
}

// ---- clipboard ----

void TCustomDBLookupComboboxEh::WMCut(TWMCut& message) {
  TCustomDBEditEh::WMCut(message);
  // After a cut in the free-text style, the remaining text is searched exactly.
  if (!FPlainTextMode && FStyle == csDropDownEh) SearchWholeTextFrom(GetSelStart());
}

void TCustomDBLookupComboboxEh::WMPaste(TWMPaste& message) {
  if (FPlainTextMode) {
    TCustomDBEditEh::WMPaste(message);
    return;
  }
  // In the list style a paste is not inserted; the clipboard text goes through ProcessSearchStr as
  // if it had been typed over the selection.
  if (GetReadOnly()) return;
  if (FStyle == csDropDownEh) {
    // The record is put in edit mode before the base paste changes the text.
    FDataLink->Edit();
    TCustomDBEditEh::WMPaste(message);
    SearchWholeTextFrom(GetSelStart());
    return;
  }
  ProcessSearchStr(Clipboard()->GetAsText());
}

// ---- window messages ----

void TCustomDBLookupComboboxEh::SearchTypedChar(TMessage& message) {
  // The character is applied to the text first; the search works on the result.
  TCustomDBEditEh::WndProc(message);
  if (FStyle != csDropDownEh) return;
  const ushort typed = ushort(message.WParam);
  // Ctrl and Alt combinations, and the Enter or Escape that close a dropped list, start no search.
  if (typed == 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return;
  if (FListDropped && (typed == 13 || typed == 27)) return;
  // Every character searches, the point included.
  const int caret = GetSelStart();
  const bool atEnd = caret == GetText().size() && GetSelLength() == 0;
  // Typing at the end with nothing selected searches partially, so the text is completed. Typing
  // elsewhere or backspace needs the whole text to match exactly, and keeps the caret where it is.
  if (!atEnd || typed == 8)
    SearchWholeTextFrom(caret);
  else
    ProcessSearchStr(String());
}

bool TCustomDBLookupComboboxEh::DeleteKeySearched(TMessage& message) {
  // Only Delete in the free-text style of a writable control is handled here. It returns true when
  // the message has been consumed.
  if (FStyle != csDropDownEh || message.WParam != VK_DELETE || GetReadOnly()) return false;
  FDataLink->Edit();
  const String before = GetText();
  TCustomDBEditEh::WndProc(message);
  // A Delete that changed nothing, as at the end of the text, starts no search.
  if (GetText() != before) SearchWholeTextFrom(GetSelStart());
  return true;
}

void TCustomDBLookupComboboxEh::ReplaceSelSearched(TMessage& message) {
  const int caret = GetSelStart();
  // LParam, when not zero, points to the String to insert.
  const String inserted = message.LParam ? *reinterpret_cast<const String*>(message.LParam) : String();
  if (FStyle == csDropDownListEh) {
    const String text = GetText();
    // In the list style the replacement is never applied to the text itself; the text it would
    // produce is searched for exactly. If that text is not found, nothing changes.
    const String newText = text.left(caret) + inserted + text.mid(caret + GetSelLength());
    if (LocateStr(newText, false)) {
      SetSelStart(std::min(caret, int(GetText().size())));
      SetSelLength(int(GetText().size()) - GetSelStart());
    }
    return;
  }
  TCustomDBEditEh::WndProc(message);
  SearchWholeTextFrom(caret);
}

// A press in the list style toggles the list. FNoClickCloseUp is set so the click that opened the
// list does not close it again.
void TCustomDBLookupComboboxEh::ListStyleButtonDown() {
  if (CanFocus() && !Focused()) SetFocus();
  if (FListDropped)
    CloseUp(false);
  else if (ButtonEnabled()) {
    DropDown();
    FNoClickCloseUp = true;
  }
}

void TCustomDBLookupComboboxEh::ListStyleContextMenu(const TMessage& message) {
  // The click point comes in client coordinates and is turned into screen coordinates for
  // WM_CONTEXTMENU.
  const TPoint at = ClientToScreen(Point(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)));
  Perform(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(at.X, at.Y));
}

void TCustomDBLookupComboboxEh::CloseUpOnCancelMode(const TMessage& message) {
  if (!FListDropped || !FDropDownGrid) return;
  auto* sender = reinterpret_cast<TControl*>(message.LParam);
  // Cancel mode from the control itself, from the grid or from any of their children keeps the
  // list open; cancel mode from a control elsewhere closes it without accepting.
  if (sender && sender != this && sender != FDropDownGrid && !ContainsControl(sender) &&
      !FDropDownGrid->ContainsControl(sender))
    CloseUp(false);
}

void TCustomDBLookupComboboxEh::WndProc(TMessage& message) {
  if (FPlainTextMode) {
    TCustomDBEditEh::WndProc(message);
    return;
  }
  // Cases that return skip the base window procedure; cases that break still pass the message to
  // it afterwards.
  switch (message.Msg) {
    case WM_CHAR:
      SearchTypedChar(message);
      return;
    case WM_KEYDOWN:
      if (DeleteKeySearched(message)) return;
      break;
    case EM_REPLACESEL:
      ReplaceSelSearched(message);
      return;
    case CM_WANTSPECIALKEY:
      // While dropped, Return and Escape are claimed as wanted keys, so they reach KeyPress and
      // close the list.
      if (FListDropped && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
        message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
      if (FStyle == csDropDownListEh) {
        ListStyleButtonDown();
        return;
      }
      break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      // The list style's window takes no selection by mouse.
      if (FStyle == csDropDownListEh) return;
      break;
    case WM_RBUTTONUP:
      if (FStyle == csDropDownListEh) {
        ListStyleContextMenu(message);
        return;
      }
      break;
    case WM_MOUSEMOVE:
      if (PassCapturedMoveToList(this, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam))) return;
      break;
    case WM_KILLFOCUS:
      // Focus moving into the dropped grid keeps it open; focus moving anywhere else closes it
      // without accepting.
      if (FListDropped && reinterpret_cast<TWinControl*>(message.WParam) != FDropDownGrid) CloseUp(false);
      break;
    case CM_CANCELMODE:
      CloseUpOnCancelMode(message);
      break;
    default: break;
  }
  TCustomDBEditEh::WndProc(message);
}

// ---- drop-down ----

bool TCustomDBLookupComboboxEh::PassCapturedMoveToList(TControl* source, int x, int y) {
  // Applies only while the list is dropped and the source control holds the mouse capture.
  if (!FListDropped || !FDropDownGrid || GetCaptureControl() != source) return false;
  // Pressing on the control (or its button) and dragging into the list chooses there.
  const TPoint at = FDropDownGrid->ScreenToClient(source->ClientToScreen(Point(x, y)));
  const TRect client = FDropDownGrid->GetClientRect();
  // The point is tested against the grid's client rectangle in the grid's own coordinates; points
  // outside it leave the capture alone.
  if (at.X < client.Left || at.X >= client.Right || at.Y < client.Top || at.Y >= client.Bottom) return false;
  // The capture is released before the grid gets the button-down, so the grid takes over the
  // press.
  ReleaseCapture();
  FDropDownGrid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
  return true;
}

void TCustomDBLookupComboboxEh::DropDown() {
  if (FListDropped || !FListActive || !FDropDownGrid) return;
  if (CanFocus() && !Focused()) SetFocus();
  // Setting focus can fail, and the list only drops for a focused control.
  if (!Focused()) return;
  if (OnDropDown) OnDropDown(this);
  TPopupDataGridEh* grid = FDropDownGrid;
  grid->SetKeyValue(Null());
  grid->SetSpecRow(FDropDownBox->GetSpecRow());
  grid->SetColor(GetColor());
  grid->GetFont()->Assign(TCustomMaskEdit::GetFont());
  grid->SetShowTitles(FDropDownBox->GetShowTitles());
  grid->SetUseMultiTitle(FDropDownBox->GetUseMultiTitle());
  grid->SetReadOnly(!CanModify(false));
  TDataSet* ds = ListDataSet();
  int rows = FDropDownBox->GetRows();
  // The row count shrinks to the record count for small sequenced lists: 3 records with 7 rows
  // configured gives 3.
  if (ds && ds->IsSequenced() && ds->GetRecordCount() > 0) rows = std::min(ds->GetRecordCount(), rows);
  grid->SetKeyField(FKeyFieldName);
  QStringList names;
  for (TField* f : FListFields) names << f->GetFieldName();
  grid->SetListField(names.join(QLatin1Char(';')));
  grid->SetDisplayFieldIndex(std::max(0, int(FListFields.indexOf(FDisplayField))));
  // Auto-fitting of column widths stays off while the width is worked out and set, and is switched
  // to the box's setting afterwards.
  grid->WriteAutoFitColWidths(false);
  grid->SetListSource(FListLink->GetDataSource());
  grid->SetRowCount(rows);
  int width = FDropDownBox->GetWidth();
  // A width of -1 means the columns' fitted width plus the frame, and any other value up to 0
  // means the control's width. The grid is never narrower than the control: a box width of 100 on
  // a 150-wide control gives 150.
  if (width == -1) {
    // The width the columns need, plus the frame.
    width = grid->GetWidth() - grid->GetClientWidth() + grid->GetColumnsWidthToFit();
  } else if (width <= 0) {
    width = GetWidth();
  }
  grid->SetWidth(std::max(width, GetWidth()));
  grid->WriteAutoFitColWidths(FDropDownBox->GetAutoFitColWidths());
  grid->SetKeyValue(FKeyValue);
  grid->SetReadOnly(!CanModify(false));
  FColumnsMoved = false;
  grid->OnColumnMoved = [this](TObject*, int, int) { FColumnsMoved = true; };
  TDropDownAlign align = FDropDownBox->GetAlign();
  // With right-to-left alignment, left and right alignment are swapped; centre stays.
  if (UseRightToLeftAlignment() && align != daCenter) align = align == daLeft ? daRight : daLeft;
  // The grid's window must exist before it is positioned and shown.
  grid->HandleNeeded();
  const TPoint at = AlignDropDownWindow(this, grid, align);
  SetWindowPos(grid, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  grid->SetVisible(true);
  if (grid->GetSizeGrip()) grid->GetSizeGrip()->SetWindowVisible(FDropDownBox->GetSizable());
  grid->SetRowCount(rows);
  Invalidate();
  grid->SetSizeChanged(false);
  // The first button forwards captured mouse moves, so a press on the button can be dragged into
  // the list.
  if (GetButtonControlCount() > 0)
    GetButtonControl(0)->OnMouseMove = [this](TObject* sender, TShiftState, int x, int y) {
      PassCapturedMoveToList(static_cast<TControl*>(sender), x, y);
    };
  TCustomDBEditEh::DropDown();
  FListDropped = true;
  FDroppedDown = true;
}

void TCustomDBLookupComboboxEh::CloseUp(bool accept) {
  if (!FListDropped || !FDropDownGrid) {
    TCustomDBEditEh::CloseUp(accept);
    return;
  }
  // Any control holding the mouse capture is told to cancel before the grid is hidden.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  TPopupDataGridEh* grid = FDropDownGrid;
  // The grid's key is read before the grid is changed, and it is applied only when the close is
  // accepted.
  const Variant listKey = grid->GetKeyValue();
  ShowWindow(grid, SW_HIDE);
  grid->SetVisible(false);
  if (grid->GetSizeChanged()) {
    // The user's size is used again for the next drop-down.
    FDropDownBox->SetRows(grid->GetRowCount());
    FDropDownBox->SetWidth(grid->GetWidth());
  }
  grid->OnColumnMoved = nullptr;
  if (GetButtonControlCount() > 0) GetButtonControl(0)->OnMouseMove = nullptr;
  grid->WriteAutoFitColWidths(false);
  const bool columnsMoved = FColumnsMoved;
  if (columnsMoved) {
    // Moved columns change the display field index and list field only when the grid's columns are
    // in their default state. The special row's cell texts are copied back whenever columns moved.
    if (grid->GetColumns()->GetState() == csDefault) {
      FListFieldIndex = grid->GetDisplayFieldIndex();
      FListFieldName = grid->GetListField();
    }
    FDropDownBox->GetSpecRow()->SetCellsText(grid->GetSpecRow()->GetCellsText());
  }
  // The grid is detached from the list source while it is closed; DropDown attaches it again.
  grid->SetListSource(nullptr);
  FListDropped = false;
  FDroppedDown = false;
  if (columnsMoved) UpdateListFields();
  Invalidate();
  TCustomDBEditEh::CloseUp(accept);
  if (accept && CanModify(true)) {
    ChangeKeyValue(listKey);
    // When the chosen key is the special row's, the edit shows the special row's text for the
    // display column.
    if (SpecRowShowsKey(FKeyValue)) SetEditText(FDropDownBox->GetSpecRow()->GetCellText(FListFieldIndex));
    SelectAll();
  }
  // The free-text style selects its text even after a cancel.
  if (FStyle == csDropDownEh) SelectAll();
  if (OnCloseUp) OnCloseUp(this, accept);
}
