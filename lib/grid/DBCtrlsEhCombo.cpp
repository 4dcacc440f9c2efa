// TCustomDBComboBoxEh: the text-list mode (free text completed from Items) and the key-based
// mode (a stored key shown by the text of its row), stepping, incremental search, and the popup
// list with its drop-down box settings.
#include "grid/DBCtrlsEh.h"
#include "system/ScopeGuard.h"
#include "ui/Clipboard.h"

// Copies only the align, rows, width and sizable settings, and only from another TDropDownBoxEh.
// Any other source goes to the base Assign.
void TDropDownBoxEh::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TDropDownBoxEh*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  FAlign = other->FAlign;
  FRows = other->FRows;
  FWidth = other->FWidth;
  FSizable = other->FSizable;
}

// Linear, case-insensitive search that returns the first match or -1. It never looks past Count or
// the list's size. Partial compares only the item's first Text.size() characters, so "ap" finds
// "Apricot". An empty partial text matches the first item.
int LocateItemTextEh(TStrings* Items, int Count, const String& Text, bool Partial) {
  for (int i = 0; i < Count && i < Items->GetCount(); ++i) {
    const String item = Partial ? Items->Get(i).left(Text.size()) : Items->Get(i);
    if (AnsiCompareText(item, Text) == 0) return i;
  }
  return -1;
}

TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* AOwner)
    : TCustomDBEditEh(AOwner),
      FItems(std::make_unique<TStringList>()),
      FKeyItems(std::make_unique<TStringListEh>()),
      FDropDownBox(std::make_unique<TDropDownBoxEh>()) {
  // Builds the button through the CreateEditButton override.
  RecreateEditButton();
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
  FKeyItems->OnChange = [this](TObject*) { KeyItemsChanged(); };
}

TCustomDBComboBoxEh::~TCustomDBComboBoxEh() {
  // Detaches the list handlers so no event they raise from here on reaches this object.
  FItems->OnChange = nullptr;
  FKeyItems->OnChange = nullptr;
}

TEditButtonEh* TCustomDBComboBoxEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

TAlignment TCustomDBComboBoxEh::DefaultAlignment() {
  // Key mode always left-aligns the shown text, whatever the base alignment would be.
  if (FKeyBased) return taLeftJustify;
  return TCustomDBEditEh::DefaultAlignment();
}

// ---- modes ----

void TCustomDBComboBoxEh::UpdateItems() {
  // Key mode is on whenever KeyItems has entries. Rows pair Items and KeyItems by position, so 5
  // items with 3 keys gives 3 usable rows. The shown text is cleared in key mode until a value is
  // resolved again.
  FKeyBased = FKeyItems->GetCount() > 0;
  FItemsCount = FKeyBased ? std::min(FItems->GetCount(), FKeyItems->GetCount()) : FItems->GetCount();
  if (FKeyBased) SetControlText(String());
  UpdateControlReadOnly();
}

void TCustomDBComboBoxEh::ItemsChanged() {
  UpdateItems();
  UpdateItemIndex();
  ResetMaxLength();
}

void TCustomDBComboBoxEh::KeyItemsChanged() {
  UpdateItems();
  UpdateItemIndex();
  ResetMaxLength();
  // The key-to-text mapping changed, so the field value is shown again.
  DataChanged();
}

void TCustomDBComboBoxEh::UpdateItemIndex() {
  if (FKeyBased) {
    // The key decides the row.
    const int row = FValue.IsClear() ? -1 : FKeyItems->IndexOf(FValue.ToString());
    // A key found past the usable rows counts as no row.
    FItemIndex = row < FItemsCount ? row : -1;
  } else {
    // Text mode needs an exact, case-insensitive match of the whole text.
    FItemIndex = LocateItemTextEh(FItems.get(), FItemsCount, GetText(), false);
  }
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::ResetMaxLength() {
  if (FKeyBased) {
    // No length limit in key mode; the text always comes from Items.
    TCustomMaskEdit::SetMaxLength(0);
    return;
  }
  TCustomDBEditEh::ResetMaxLength();
}

void TCustomDBComboBoxEh::UpdateControlReadOnly() {
  TCustomDBEditEh::UpdateControlReadOnly();
  // Key mode keeps the editor read-only. Typed characters go through KeyPress as a search instead.
  if (FKeyBased) TCustomMaskEdit::SetReadOnly(true);
}

String TCustomDBComboBoxEh::ConvertDataText(const String& DataText) const {
  if (!FKeyBased) return DataText;
  const int row = FKeyItems->IndexOf(DataText);
  // Maps a stored key to its row text. An unknown key shows nothing.
  return row >= 0 && row < FItemsCount ? FItems->Get(row) : String();
}

void TCustomDBComboBoxEh::GetItemsList() {
  // Asks the handler for items only while the list is empty.
  if (FItems->GetCount() == 0 && OnGetItemsRequest) OnGetItemsRequest(this);
}

Variant TCustomDBComboBoxEh::GetVariantValue() {
  // Key mode returns the stored key, which may be Null; text mode returns the text.
  if (FKeyBased) return FValue;
  return Variant(GetText());
}

bool TCustomDBComboBoxEh::IsValidChar(QChar InputChar) {
  // All characters are allowed in key mode because KeyPress turns them into a search.
  if (FKeyBased) return true;
  return TCustomDBEditEh::IsValidChar(InputChar);
}

// ---- showing and setting ----

void TCustomDBComboBoxEh::DataChanged() {
  TField* field = GetField();
  if (field) {
    // A string field's size becomes the length limit only when no limit is set.
    if (!FKeyBased && !InState(csDesigning) &&
        (field->GetDataType() == ftString || field->GetDataType() == ftWideString) && GetMaxLength() == 0)
      TCustomMaskEdit::SetMaxLength(field->GetSize());
    // Key mode, or a focused editable field, loads the raw field text as the value. Otherwise the
    // field's display text is shown as it is.
    if (FKeyBased || (GetFocusedEh() && field->GetCanModify())) {
      InternalSetValue(field->GetIsNull() ? Null() : Variant(field->GetText()));
    } else {
      SetControlText(field->GetDisplayText());
      UpdateItemIndex();
    }
  } else if (DataIndepended()) {
    const Variant value = FDataLink->GetDataIndependentValue();
    if (FKeyBased) {
      InternalSetValue(value);
    } else {
      SetControlText(value.IsClear() || value.IsArray() ? String() : value.ToString());
      UpdateItemIndex();
    }
  } else {
    // With neither a field nor a data-independent value, the control shows empty.
    if (FKeyBased)
      InternalSetValue(Null());
    else
      SetControlText(String());
    UpdateItemIndex();
  }
  UpdateControlReadOnly();
  SetModified(false);
}

void TCustomDBComboBoxEh::InternalSetValue(const Variant& AValue) {
  if (!FKeyBased) {
    TCustomDBEditEh::InternalSetValue(AValue);
    UpdateItemIndex();
    return;
  }
  // An unset value becomes Null. With keys "1","2" and items "One","Two", the value "2" gives row
  // 1 and text "Two". An unknown key gives row -1 and empty text.
  FValue = AValue.IsClear() ? Null() : AValue;
  int row = FValue.IsNull() ? -1 : FKeyItems->IndexOf(FValue.ToString());
  if (row >= FItemsCount) row = -1;
  FItemIndex = row;
  SetControlText(row >= 0 ? FItems->Get(row) : String());
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::InternalSetText(const String& AText) {
  if (!FKeyBased) {
    TCustomDBEditEh::InternalSetText(AText);
    UpdateItemIndex();
    return;
  }
  // Only a text of the list is taken; any other is ignored.
  const int row = LocateItemTextEh(FItems.get(), FItemsCount, AText, false);
  if (row < 0) return;
  FItemIndex = row;
  // Selecting a row by its text stores that row's key.
  FValue = Variant(FKeyItems->Get(row));
  SetControlText(FItems->Get(row));
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::InternalSetItemIndex(int Value) {
  if (Value == FItemIndex) return;
  // Makes sure the items are loaded before checking the range.
  GetItemsList();
  // An out-of-range row clears the selection and, in key mode, the key. Nothing is posted here.
  if (Value < 0 || Value >= FItemsCount) {
    FItemIndex = -1;
    if (FKeyBased) FValue = Null();
  } else {
    FItemIndex = Value;
    if (FKeyBased) FValue = Variant(FKeyItems->Get(Value));
  }
  UpdateImageIndex();
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  SetControlText(FItemIndex >= 0 ? FItems->Get(FItemIndex) : String());
}

void TCustomDBComboBoxEh::SetItemIndex(int Value) {
  if (InState(csDesigning) && !DataIndepended()) return;
  // Puts the bound dataset into edit mode, then posts. If posting fails, the link is reset to the
  // stored value and the error is rethrown.
  if (IsBound()) GetDataSource()->GetDataSet()->Edit();
  InternalSetItemIndex(Value);
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBComboBoxEh::InternalUpdatePostData() {
  // Text mode without a field stores the text as it is.
  if (!FKeyBased && DataIndepended()) {
    FDataLink->SetText(GetText());
    return;
  }
  const Variant value = GetVariantValue();
  // A Null key posts an empty value, not the text of a Null.
  if (value.IsClear()) {
    if (DataIndepended())
      FDataLink->SetValue(Null());
    else
      FDataLink->SetText(String());
    return;
  }
  FDataLink->SetText(value.ToString());
}

void TCustomDBComboBoxEh::UpdateData() {
  // When no row matches, the handler sees the text before posting. Posting then goes ahead either
  // way.
  if (OnNotInList && FItemIndex == -1) {
    bool recheck = false;
    OnNotInList(this, GetText(), recheck);
  }
  TCustomDBEditEh::UpdateData();
}

void TCustomDBComboBoxEh::Change() {
  // Typing re-matches the row. Text set by the control itself is skipped.
  if (!FKeyBased && !InternalTextSetting()) {
    FItemIndex = LocateItemTextEh(FItems.get(), FItemsCount, GetText(), false);
    UpdateImageIndex();
  }
  TCustomDBEditEh::Change();
}

String TCustomDBComboBoxEh::GetDisplayTextForPaintCopy() {
  // Painted copies of a key-mode field show the row text, not the stored key.
  if (TField* field = GetField()) return FKeyBased ? ConvertDataText(field->GetText()) : field->GetDisplayText();
  return GetText();
}

// ---- searching and stepping ----

bool TCustomDBComboBoxEh::LocateStr(const String& Str, bool PartialKey) {
  // A match selects its row and selects the rest of its text, so the next key press replaces it.
  // For example, "ap" finding "Apple" selects characters 2 to 5. When nothing matches, text mode
  // clears the row and key mode keeps it. On an exception, the old row is restored. Returns
  // whether the row changed.
  if (!EditCanModify()) return false;
  const int old = FItemIndex;
  try {
    const int row = LocateItemTextEh(FItems.get(), FItemsCount, Str, PartialKey);
    if (row >= 0) {
      InternalSetItemIndex(row);
      const int length = GetText().size();
      SetSelStart(std::min(int(Str.size()), length));
      SetSelLength(length - std::min(int(Str.size()), length));
    } else if (!FKeyBased) {
      FItemIndex = -1;
    }
  } catch (const Exception&) {
    // A failed search leaves the previous row.
    InternalSetItemIndex(old);
    return false;
  }
  return FItemIndex != old;
}

void TCustomDBComboBoxEh::ProcessSearchStr(const String& Str) {
  if (!(GetField() || DataIndepended()) || !EditCanModify()) return;
  // Backspace only moves the selection start back one character. With "Apple" and characters 2 to
  // 5 selected, the selection becomes 1 to 5. When everything is selected, only the last character
  // stays selected.
  if (Str == QString(QChar(8))) {
    const int length = GetText().size();
    const int start = GetSelStart(), selected = GetSelLength();
    if (selected == length) {
      SetSelStart(std::max(0, length - 1));
      SetSelLength(length > 0 ? 1 : 0);
    } else {
      const int from = std::max(0, start - 1);
      SetSelStart(from);
      SetSelLength(length - from);
    }
    return;
  }
  // Searches for the text before the caret plus the typed text. With "Apple" and the caret at 2,
  // typing "r" searches for "Apr".
  LocateStr(GetText().left(GetSelStart()) + Str, true);
}

void TCustomDBComboBoxEh::SelectNextValue(bool Up) {
  if (!EditCanModify()) return;
  int row = FItemIndex;
  // Up from no row goes to the last row and stops at row 0. Down from no row goes to row 0 and
  // stops at the last row. At either end nothing changes.
  if (Up)
    row = row == -1 ? FItemsCount - 1 : std::max(0, row - 1);
  else if (row + 1 < FItemsCount)
    row = row + 1;
  if (row == FItemIndex) return;
  InternalSetItemIndex(row);
  SelectAll();
}

void TCustomDBComboBoxEh::CompleteText(QChar Typed, int CaretBefore) {
  const String text = GetText();
  // A character typed at the very end triggers a prefix search, which fills in the rest of the
  // matching item.
  const bool atEnd = GetSelStart() == text.size() && GetSelLength() == 0;
  if (atEnd && Typed != QChar(8)) {
    LocateStr(text, true);
    return;
  }
  const int old = FItemIndex;
  // Anywhere else, the text must match exactly. When that changes the row, the text after the
  // caret is selected.
  const int row = LocateItemTextEh(FItems.get(), FItemsCount, text, false);
  FItemIndex = row;
  if (row != old && row >= 0) {
    SetSelStart(CaretBefore);
    SetSelLength(int(GetText().size()) - CaretBefore);
  }
}

// ---- keys and mouse ----

void TCustomDBComboBoxEh::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (Key == 0) return;
  // Up and Down step through the values only while the list is closed and no modifier is held.
  if ((Key == VK_UP || Key == VK_DOWN) && Shift.Empty() && !GetReadOnly() && !FListVisible) {
    SelectNextValue(Key == VK_UP);
    Key = 0;
    return;
  }
  // Delete clears the key to Null, but only if the field doesn't require a value.
  if (Key == VK_DELETE && FKeyBased && !GetReadOnly() &&
      (DataIndepended() || (GetField() && !GetField()->GetRequired())) && EditCanModify()) {
    SetValue(Null());
    Key = 0;
  }
}

void TCustomDBComboBoxEh::KeyPress(Char& Key) {
  // While the list is open, Enter accepts the highlighted row and Escape cancels.
  if (FListVisible && (Key == QChar(13) || Key == QChar(27))) {
    CloseUp(Key == QChar(13));
    Key = QChar(0);
    return;
  }
  const ushort k = Key.unicode();
  if (FKeyBased && !GetReadOnly() && (k == 8 || k >= 32)) {
    // In key mode, a printable character opens the list first when AutoDrop is set. The character
    // is then searched and swallowed.
    if (k >= 32 && FDropDownBox->GetAutoDrop() && !FListVisible) DropDown();
    ProcessSearchStr(String(Key));
    Key = QChar(0);
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
}

void TCustomDBComboBoxEh::WMPaste(TWMPaste& Message) {
  if (!FKeyBased) {
    TCustomDBEditEh::WMPaste(Message);
    return;
  }
  // Pasting in key mode searches for the clipboard text instead of inserting it.
  if (!GetReadOnly()) ProcessSearchStr(Clipboard()->GetAsText());
}

bool TCustomDBComboBoxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The wheel scrolls the open list. Otherwise it steps the value. Returning true marks the wheel
  // event handled either way.
  if (FListVisible && FPopupList) return FPopupList->DoMouseWheelDown(Shift, MousePos);
  if (Shift.Empty() && !GetReadOnly() && FDataLink->Edit()) SelectNextValue(false);
  return true;
}

bool TCustomDBComboBoxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (FListVisible && FPopupList) return FPopupList->DoMouseWheelUp(Shift, MousePos);
  if (Shift.Empty() && !GetReadOnly() && FDataLink->Edit()) SelectNextValue(true);
  return true;
}

void TCustomDBComboBoxEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (FListVisible && FPopupList) {
        const WORD key = WORD(Message.WParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool alt = GetKeyState(VK_MENU) < 0;
        // While the list is open it takes page and arrow keys, but not with Alt. Home and End go
        // to it only with Ctrl, so plain Home and End still move the caret.
        if (!alt && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN ||
                     (ctrl && (key == VK_HOME || key == VK_END)))) {
          FPopupList->Perform(WM_KEYDOWN, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    case WM_CHAR: {
      const QChar typed(ushort(Message.WParam));
      const int caretBefore = GetSelStart();
      const String before = GetText();
      TCustomDBEditEh::WndProc(Message);
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      // caretBefore + 1 is the caret just after the typed character. Completion is skipped for
      // '.', with Ctrl held, when the text is unchanged, or without focus.
      if (!FKeyBased && typed != '.' && !ctrl && GetText() != before && GetFocusedEh()) CompleteText(typed, caretBefore + 1);
      return;
    }
    case CM_WANTSPECIALKEY:
      // Claims Enter and Escape while the list is open so the form doesn't act on them.
      if (FListVisible && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
      if (FKeyBased && ButtonEnabled()) {
        const TPoint pt(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        const TRect edit = CalcEditRect();
        // In key mode, a click in the text area opens or closes the list instead of placing a
        // caret.
        if (pt.X >= edit.Left && pt.X < edit.Right) {
          if (CanFocus() && !Focused()) SetFocus();
          if (FListVisible)
            CloseUp(false);
          else
            DropDown();
          return;
        }
      }
      break;
    case WM_KILLFOCUS:
      // Losing focus to anything but the list closes it without accepting.
      if (FListVisible && reinterpret_cast<TWinControl*>(Message.WParam) != FPopupList) CloseUp(false);
      break;
    case CM_CANCELMODE:
      if (FListVisible) {
        auto* sender = reinterpret_cast<TControl*>(Message.LParam);
        // A cancel-mode message from a control outside this control and its list closes the list.
        if (sender && sender != this && sender != FPopupList && !ContainsControl(sender) &&
            !FPopupList->ContainsControl(sender))
          CloseUp(false);
      }
      break;
    default: break;
  }
  TCustomDBEditEh::WndProc(Message);
}

// ---- the popup list ----

TPopupListboxEh* TCustomDBComboBoxEh::GetPopupList() {
  // The list is created on first use and starts hidden. A left-button release inside its client
  // area accepts the row.
  if (!FPopupList) {
    FPopupList = new TPopupListboxEh(this);
    FPopupList->SetVisible(false);
    FPopupList->OnGetImageIndex = [this](TObject*, int ItemIndex, int& ImageIndex) {
      if (OnGetItemImageIndex) OnGetItemImageIndex(this, ItemIndex, ImageIndex);
    };
    FPopupList->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
      if (Button != mbLeft) return;
      const TRect r = FPopupList->GetClientRect();
      if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) CloseUp(true);
    };
  }
  return FPopupList;
}

void TCustomDBComboBoxEh::ButtonDown(bool IsDownButton) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // Up-down button styles step the value; the up button steps up.
  if (style == ebsUpDownEh || style == ebsAltUpDownEh) {
    if (!GetReadOnly()) SelectNextValue(!IsDownButton);
    return;
  }
  TCustomDBEditEh::ButtonDown(IsDownButton);
}

void TCustomDBComboBoxEh::DropDown() {
  TCustomDBEditEh::DropDown();
  // Returns at once if the list is already showing.
  if (FListVisible) return;
  if (OnDropDown) OnDropDown(this);
  GetItemsList();
  TPopupListboxEh* list = GetPopupList();
  list->SetColor(GetColor());
  list->GetFont()->Assign(TCustomMaskEdit::GetFont());
  list->SetImageList(GetImages());
  int itemHeight = list->GetTextHeight();
  if (GetImages() && GetEditImage()->GetUseImageHeight() && itemHeight <= GetImages()->GetHeight())
    itemHeight = GetImages()->GetHeight();
  list->SetItemHeight(itemHeight);
  auto rows = std::make_unique<TStringList>();
  for (int i = 0; i < FItemsCount; ++i) rows->Add(FItems->Get(i));
  list->GetItems()->Assign(rows.get());
  list->SetItemIndex(FItemIndex);
  // Shows min(Rows, item count) rows, but at least one: Rows 7 with 3 items gives 3, and no items
  // gives 1.
  list->SetRowCount(std::max(1, std::min(FDropDownBox->GetRows(), FItemsCount)));
  int width = FDropDownBox->GetWidth();
  if (width == -1) {
    TCanvas canvas;
    canvas.GetFont()->Assign(TCustomMaskEdit::GetFont());
    int widest = 0;
    for (int i = 0; i < FItemsCount; ++i) widest = std::max(widest, canvas.TextWidth(FItems->Get(i)));
    // Width -1 sizes the list to the widest item plus padding, border, and image width plus 4. For
    // example, widest 80, border 2 and 16-pixel images give 80+5+2+20 = 107. The list is never
    // narrower than the control.
    width = widest + 5 + list->GetBorderSize() + (GetImages() ? GetImages()->GetWidth() + 4 : 0);
  } else if (width <= 0) {
    width = GetWidth();
  }
  list->SetWidth(std::max(width, GetWidth()));
  TDropDownAlign align = FDropDownBox->GetAlign();
  // Right-to-left layout swaps left and right alignment.
  if (UseRightToLeftAlignment() && align != daCenter) align = align == daLeft ? daRight : daLeft;
  list->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  const TPoint at = AlignDropDownWindowRect(host, list, align);
  list->SetSizeChanged(false);
  // Shows the list without activating it, so focus stays in the edit.
  SetWindowPos(list, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (list->GetSizeGrip()) list->GetSizeGrip()->SetWindowVisible(FDropDownBox->GetSizable());
  FListVisible = true;
  FDroppedDown = true;
}

void TCustomDBComboBoxEh::CloseUp(bool Accept) {
  if (!FListVisible || !FPopupList) {
    TCustomDBEditEh::CloseUp(Accept);
    return;
  }
  // Releases any mouse capture, such as from a resize in progress.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  ShowWindow(FPopupList, SW_HIDE);
  if (FPopupList->GetSizeChanged()) {
    // The user's size is used again for the next drop-down.
    FDropDownBox->SetRows(FPopupList->GetRowCount());
    FDropDownBox->SetWidth(FPopupList->GetWidth());
  }
  FListVisible = false;
  FDroppedDown = false;
  TCustomDBEditEh::CloseUp(Accept);
  if (OnClosingUp) OnClosingUp(this, Accept);
  // Accepting applies the highlighted row without posting. OnClosingUp runs before the row is
  // applied and OnCloseUp after.
  if (Accept && !GetReadOnly() && FDataLink->Edit()) {
    InternalSetItemIndex(FPopupList->GetItemIndex());
    if (GetFocusedEh()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
}
