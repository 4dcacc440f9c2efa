// TCustomDBComboBoxEh: the text-list mode (free text completed from Items) and the key-based
// mode (a stored key shown by the text of its row), stepping, incremental search, and the popup
// list with its drop-down box settings.
#include "grid/edits/DBCtrlsEh.h"

#include "system/ScopeGuard.h"
#include "ui/Clipboard.h"
#include "ui/Forms.h"

void TDropDownBoxEh::Assign(TPersistent* source) {
  // Only align, rows, width and sizable are copied from another drop-down box; other sources go to
  // the base.
  auto* other = dynamic_cast<TDropDownBoxEh*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FAlign = other->FAlign;
  FRows = other->FRows;
  FWidth = other->FWidth;
  FSizable = other->FSizable;
}

// Returns the first of the first count items (never past the list's end) equal to text ignoring
// case, or -1. With partial, only the item's first text.size() characters are compared: "Apricot"
// matches "ap", and an empty text matches row 0.
int LocateItemTextEh(TStrings* items, int count, const String& text, bool partial) {
  for (int i = 0; i < count && i < items->GetCount(); ++i) {
    const String item = partial ? items->Get(i).left(text.size()) : items->Get(i);
    if (AnsiCompareText(item, text) == 0) return i;
  }
  return -1;
}

TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* aOwner)
    : TCustomDBEditEh(aOwner),
      FItems(std::make_unique<TStringList>()),
      FKeyItems(std::make_unique<TStringListEh>()),
      FDropDownBox(CreateDropDownBox()) {
  RecreateEditButton();
  // Both lists report changes, which rebuild the mode, row and maximum length.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
  FKeyItems->OnChange = [this](TObject*) { KeyItemsChanged(); };
}

std::unique_ptr<TDropDownBoxEh> TCustomDBComboBoxEh::CreateDropDownBox() {
  auto box = std::make_unique<TDropDownBoxEh>();
  // New boxes show 7 rows.
  box->SetRows(7);
  return box;
}

TCustomDBComboBoxEh::~TCustomDBComboBoxEh() {
  // The handlers capture this, so they are cleared before the lists are destroyed.
  FItems->OnChange = nullptr;
  FKeyItems->OnChange = nullptr;
}

TEditButtonEh* TCustomDBComboBoxEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

TAlignment TCustomDBComboBoxEh::DefaultAlignment() {
  // Key-based mode shows item texts and aligns them left.
  if (FKeyBased) return taLeftJustify;
  return TCustomDBEditEh::DefaultAlignment();
}

// ---- modes ----

void TCustomDBComboBoxEh::UpdateItems() {
  // Key-based mode is on whenever KeyItems has any entry. The row count is the shorter list, so
  // each row has both a key and a text: 5 Items with 3 keys give 3 rows, and Items 4 and 5 are
  // never shown.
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
  // A changed key list can map the stored value to another row, so the data is shown again.
  DataChanged();
}

void TCustomDBComboBoxEh::UpdateItemIndex() {
  if (FKeyBased) {
    // The key decides the row.
    const int row = FValue.IsClear() ? -1 : FKeyItems->IndexOf(FValue.ToString());
    // In key-based mode the stored key picks the row; a key found past the usable rows gives -1.
    // Otherwise the exact text does.
    FItemIndex = row < FItemsCount ? row : -1;
  } else {
    FItemIndex = LocateItemTextEh(FItems.get(), FItemsCount, GetText(), false);
  }
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::UpdateImageIndex() {
  // Without a visible edit image that has an image list, there is nothing to update.
  if (!FEditImage || !FEditImage->GetVisible() || !FEditImage->GetImages()) return;
  int index = DefaultImageIndex();
  // The item handler sees the row and may change the default index, and the general handler may
  // change it after that.
  if (OnGetItemImageIndex) OnGetItemImageIndex(this, FItemIndex, index);
  if (OnGetImageIndex) OnGetImageIndex(this, index);
  ShowImageIndex(index);
}

void TCustomDBComboBoxEh::SetOnGetItemImageIndex(const TListGetImageIndexEventEh& value) {
  OnGetItemImageIndex = value;
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::ResetMaxLength() {
  if (FKeyBased) {
    // In key-based mode the text is never typed, so there is no length limit.
    TCustomMaskEdit::SetMaxLength(0);
    return;
  }
  TCustomDBEditEh::ResetMaxLength();
}

void TCustomDBComboBoxEh::UpdateControlReadOnly() {
  TCustomDBEditEh::UpdateControlReadOnly();
  // In key-based mode the edit text is always read only; typing reaches the incremental search
  // through KeyPress.
  if (FKeyBased) TCustomMaskEdit::SetReadOnly(true);
}

String TCustomDBComboBoxEh::ConvertDataText(const String& dataText) const {
  if (!FKeyBased) return dataText;
  const int row = FKeyItems->IndexOf(dataText);
  // Maps a stored key to its row's text; an unknown key, or one past the usable rows, shows as
  // empty.
  return row >= 0 && row < FItemsCount ? FItems->Get(row) : String();
}

void TCustomDBComboBoxEh::GetItemsList() {
  // The request is raised only while Items is empty, so the list is filled lazily once.
  if (FItems->GetCount() == 0 && OnGetItemsRequest) OnGetItemsRequest(this);
}

Variant TCustomDBComboBoxEh::GetVariantValue() {
  if (FKeyBased) return FValue;
  return Variant(GetText());
}

bool TCustomDBComboBoxEh::IsValidChar(QChar inputChar) {
  if (FKeyBased) return true;
  return TCustomDBEditEh::IsValidChar(inputChar);
}

// ---- showing and setting ----

void TCustomDBComboBoxEh::DataChanged() {
  TField* field = GetField();
  FollowFieldSettings(field);
  if (field) {
    // A string field's size becomes the maximum length, but only in text mode, outside design
    // time, and when no limit is set.
    if (!FKeyBased && !InState(csDesigning) &&
        (field->GetDataType() == ftString || field->GetDataType() == ftWideString) && GetMaxLength() == 0)
      TCustomMaskEdit::SetMaxLength(field->GetSize());
    // Key-based mode always loads the key as the value. In text mode, a focused editable control
    // loads the field's edit text, and other cases show its display text.
    if (FKeyBased || (GetFocusedEh() && field->GetCanModify())) {
      InternalSetValue(field->IsNull() ? Null() : Variant(field->GetText()));
    } else {
      SetControlText(field->GetDisplayText());
      UpdateItemIndex();
    }
  } else if (DataIndepended()) {
    const Variant value = FDataLink->GetDataIndependentValue();
    if (FKeyBased) {
      InternalSetValue(value);
    } else {
      // Clear and array values show as empty text.
      SetControlText(value.IsClear() || value.IsArray() ? String() : value.ToString());
      UpdateItemIndex();
    }
  } else {
    if (FKeyBased)
      InternalSetValue(Null());
    else
      SetControlText(String());
    UpdateItemIndex();
  }
  UpdateControlReadOnly();
  // A value loaded from the data is not a user edit.
  SetModified(false);
}

void TCustomDBComboBoxEh::InternalSetValue(const Variant& aValue) {
  if (!FKeyBased) {
    TCustomDBEditEh::InternalSetValue(aValue);
    UpdateItemIndex();
    return;
  }
  // A key that matches no usable row is still kept: for value "X" missing from KeyItems, FValue
  // stays "X" while the row is -1 and the text is empty.
  FValue = aValue.IsClear() ? Null() : aValue;
  int row = FValue.IsNull() ? -1 : FKeyItems->IndexOf(FValue.ToString());
  if (row >= FItemsCount) row = -1;
  FItemIndex = row;
  SetControlText(row >= 0 ? FItems->Get(row) : String());
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::InternalSetText(const String& aText) {
  if (!FKeyBased) {
    TCustomDBEditEh::InternalSetText(aText);
    UpdateItemIndex();
    return;
  }
  // Only a text of the list is taken; any other is ignored.
  const int row = LocateItemTextEh(FItems.get(), FItemsCount, aText, false);
  if (row < 0) return;
  FItemIndex = row;
  FValue = Variant(FKeyItems->Get(row));
  SetControlText(FItems->Get(row));
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::InternalSetItemIndex(int value) {
  // An unchanged index returns before the items request and before any display update.
  if (value == FItemIndex) return;
  GetItemsList();
  // An index out of range gives row -1 and, in key-based mode, a Null key.
  if (value < 0 || value >= FItemsCount) {
    FItemIndex = -1;
    if (FKeyBased) FValue = Null();
  } else {
    FItemIndex = value;
    if (FKeyBased) FValue = Variant(FKeyItems->Get(value));
  }
  UpdateImageIndex();
  if (FListVisible && FPopupList) FPopupList->SetItemIndex(FItemIndex);
  SetControlText(FItemIndex >= 0 ? FItems->Get(FItemIndex) : String());
}

void TCustomDBComboBoxEh::SetItemIndex(int value) {
  // This follows SetState: at design time only data-independent controls take a row, the bound
  // dataset is put into edit mode first, and a failed post resets the link and rethrows.
  if (InState(csDesigning) && !DataIndepended()) return;
  if (IsBound()) GetDataSource()->GetDataSet()->Edit();
  InternalSetItemIndex(value);
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBComboBoxEh::InternalUpdatePostData() {
  // Data-independent text mode stores the typed text as is.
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
  // Before posting, OnNotInList is raised whenever no row matches.
  if (OnNotInList && FItemIndex == -1) {
    bool recheck = false;
    OnNotInList(this, GetText(), recheck);
  }
  TCustomDBEditEh::UpdateData();
}

void TCustomDBComboBoxEh::Change() {
  // Typing in text mode finds the row again; text set by the code is skipped, since its callers
  // set the row themselves.
  if (!FKeyBased && !InternalTextSetting()) {
    FItemIndex = LocateItemTextEh(FItems.get(), FItemsCount, GetText(), false);
    UpdateImageIndex();
  }
  TCustomDBEditEh::Change();
}

String TCustomDBComboBoxEh::GetDisplayTextForPaintCopy() {
  // A paint copy of a key-based control shows the text of the field's key.
  if (TField* field = GetField()) return FKeyBased ? ConvertDataText(field->GetText()) : field->GetDisplayText();
  return GetText();
}

// ---- searching and stepping ----

bool TCustomDBComboBoxEh::LocateStr(const String& str, bool partialKey) {
  // A successful match selects its row and highlights the part not typed: "ap" finding "Apricot"
  // sets selection start 2 and length 5. A failed match clears the row in text mode, while
  // key-based mode keeps the old one. The result tells whether the row changed.
  if (!EditCanModify()) return false;
  const int old = FItemIndex;
  try {
    const int row = LocateItemTextEh(FItems.get(), FItemsCount, str, partialKey);
    if (row >= 0) {
      InternalSetItemIndex(row);
      const int length = GetText().size();
      SetSelStart(std::min(int(str.size()), length));
      SetSelLength(length - std::min(int(str.size()), length));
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

void TCustomDBComboBoxEh::ProcessSearchStr(const String& str) {
  if (!(GetField() || DataIndepended()) || !EditCanModify()) return;
  // Backspace moves the search prefix back by one character without searching. A fully selected
  // text selects its last character; otherwise the selection starts one earlier and runs to the
  // end, so "Apricot" with its start at 2 becomes start 1 and length 6.
  if (str == QString(QChar(8))) {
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
  // The search string is the text before the selection plus the new characters, matched as a
  // prefix.
  LocateStr(GetText().left(GetSelStart()) + str, true);
}

void TCustomDBComboBoxEh::SelectNextValue(bool up) {
  if (!EditCanModify()) return;
  int row = FItemIndex;
  // Up from no row goes to the last row and stops at row 0. Down from no row goes to row 0 and
  // stops at the last row. With 3 rows, Down at row 2 changes nothing, and with no rows neither
  // key does anything.
  if (up)
    row = row == -1 ? FItemsCount - 1 : std::max(0, row - 1);
  else if (row + 1 < FItemsCount)
    row = row + 1;
  if (row == FItemIndex) return;
  InternalSetItemIndex(row);
  SelectAll();
}

void TCustomDBComboBoxEh::CompleteText(QChar typed, int caretBefore) {
  const String text = GetText();
  const bool atEnd = GetSelStart() == text.size() && GetSelLength() == 0;
  // A character typed at the very end is completed by a prefix search, which fills in and selects
  // the rest of the item.
  if (atEnd && typed != QChar(8)) {
    LocateStr(text, true);
    return;
  }
  const int old = FItemIndex;
  // Elsewhere only an exact match counts; a newly matched row selects from caretBefore to the end.
  const int row = LocateItemTextEh(FItems.get(), FItemsCount, text, false);
  FItemIndex = row;
  if (row != old && row >= 0) {
    SetSelStart(caretBefore);
    SetSelLength(int(GetText().size()) - caretBefore);
  }
}

// ---- keys and mouse ----

void TCustomDBComboBoxEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomDBEditEh::KeyDown(key, shift);
  if (key == 0) return;
  // A wrapped text moves the caret between its lines unless the whole text is selected.
  const bool wholeTextSelected = GetSelStart() == 0 && GetSelLength() == GetText().length();
  // Up and Down step through the rows while the list is closed and the control is not read only.
  if ((key == VK_UP || key == VK_DOWN) && !GetReadOnly() && !FListVisible && (!GetWordWrap() || wholeTextSelected)) {
    SelectNextValue(key == VK_UP);
    key = 0;
    return;
  }
  // Delete clears the key when the control is data-independent or its field is not required.
  if (key == VK_DELETE && FKeyBased && !GetReadOnly() &&
      (DataIndepended() || (GetField() && !GetField()->GetRequired())) && EditCanModify()) {
    SetValue(Null());
    key = 0;
  }
}

void TCustomDBComboBoxEh::KeyPress(Char& key) {
  // While the list is open, Enter accepts its row and Escape cancels it.
  if (FListVisible && (key == QChar(13) || key == QChar(27))) {
    CloseUp(key == QChar(13));
    key = QChar(0);
    return;
  }
  const ushort k = key.unicode();
  // In key-based mode, Backspace and printable characters feed the incremental search, and a
  // printable one first drops the list when AutoDrop is set.
  if (FKeyBased && !GetReadOnly() && (k == 8 || k >= 32)) {
    if (k >= 32 && FDropDownBox->GetAutoDrop() && !FListVisible) DropDown();
    ProcessSearchStr(String(key));
    key = QChar(0);
    return;
  }
  TCustomDBEditEh::KeyPress(key);
}

void TCustomDBComboBoxEh::WMPaste(TWMPaste& message) {
  if (!FKeyBased) {
    TCustomDBEditEh::WMPaste(message);
    return;
  }
  // In key-based mode the pasted text is added to the search string instead of being inserted.
  if (!GetReadOnly()) ProcessSearchStr(Clipboard()->GetAsText());
}

bool TCustomDBComboBoxEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  if (FListVisible && FPopupList) return FPopupList->DoMouseWheelDown(shift, mousePos);
  // With the list closed, only an unmodified wheel steps rows, and only when the link can edit;
  // true is returned either way, so the wheel is consumed.
  if (shift.Empty() && !GetReadOnly() && FDataLink->Edit()) SelectNextValue(false);
  return true;
}

bool TCustomDBComboBoxEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (FListVisible && FPopupList) return FPopupList->DoMouseWheelUp(shift, mousePos);
  if (shift.Empty() && !GetReadOnly() && FDataLink->Edit()) SelectNextValue(true);
  return true;
}

void TCustomDBComboBoxEh::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (KeyDownToList(message)) return;
      break;
    // The character is handled whole, including the base call, inside CharWithCompletion.
    case WM_CHAR: CharWithCompletion(message); return;
    case CM_WANTSPECIALKEY:
      // Enter and Escape are claimed while the list is open, so they reach KeyPress instead of the
      // form.
      if (FListVisible && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
        message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDOWN: LeftButtonDownOnText(message); return;
    case WM_MOUSEMOVE:
      if ((message.WParam & MK_LBUTTON) != 0 &&
          PassPressToDropDown(this, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam), FPopupList))
        return;
      break;
    case WM_LBUTTONUP:
      // Releasing the press that dropped the list down leaves it open.
      if (GetMouseCapture()) SetMouseCapture(false);
      if (FKeyBased) return;
      break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      // A chosen text is not selected by mouse.
      if (FKeyBased) return;
      break;
    case WM_RBUTTONUP:
      if (FKeyBased) {
        const TPoint at = ClientToScreen(Point(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)));
        Perform(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(at.X, at.Y));
        return;
      }
      break;
    case WM_SETCURSOR:
      // No caret to place: the text shows the arrow (a busy screen cursor still wins).
      if (FKeyBased && message.HitTest() == HTCLIENT) {
        ::SetCursor(Screen && Screen->GetCursor() != crDefault ? Screen->GetCursor() : crArrow);
        message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // Focus moving anywhere except into the list closes it unaccepted.
      if (FListVisible && reinterpret_cast<TWinControl*>(message.WParam) != FPopupList) CloseUp(false);
      break;
    case CM_CANCELMODE:
      if (FListVisible) {
        auto* sender = reinterpret_cast<TControl*>(message.LParam);
        // A cancel-mode request from a control outside both this control and the list closes it.
        if (sender && sender != this && sender != FPopupList && !ContainsControl(sender) &&
            !FPopupList->ContainsControl(sender))
          CloseUp(false);
      }
      break;
    default: break;
  }
  TCustomDBEditEh::WndProc(message);
}

bool TCustomDBComboBoxEh::KeyDownToList(const TMessage& message) {
  if (!FListVisible || !FPopupList) return false;
  const WORD key = WORD(message.WParam);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  // Page Up, Page Down, Up, Down and Ctrl+Home or Ctrl+End are passed to the open list; any Alt
  // combination stays with the control.
  if (alt || !(key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN ||
               (ctrl && (key == VK_HOME || key == VK_END))))
    return false;
  FPopupList->Perform(WM_KEYDOWN, message.WParam, message.LParam);
  return true;
}

void TCustomDBComboBoxEh::CharWithCompletion(TMessage& message) {
  const QChar typed(ushort(message.WParam));
  const int caretBefore = GetSelStart();
  const String before = GetText();
  // The base inserts the character first; completion runs only if the text changed, the key was
  // not "." or a Ctrl combination, and the control is focused. caretBefore + 1 is the caret just
  // after the typed character.
  TCustomDBEditEh::WndProc(message);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (!FKeyBased && typed != '.' && !ctrl && GetText() != before && GetFocusedEh()) CompleteText(typed, caretBefore + 1);
}

void TCustomDBComboBoxEh::LeftButtonDownOnText(TMessage& message) {
  const TPoint pt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
  const TRect edit = CalcEditRect();
  // Only the horizontal position is tested against the edit area.
  const bool onText = pt.X >= edit.Left && pt.X < edit.Right;
  // In key-based mode, a press on the text opens or closes the list like the button does.
  if (FKeyBased && ButtonEnabled() && onText) {
    if (CanFocus() && !Focused()) SetFocus();
    if (FListVisible)
      CloseUp(false);
    else
      DropDown();
    // The press is held so that dragging it into the list picks there.
    if (FListVisible) SetMouseCapture(true);
    return;
  }
  TCustomDBEditEh::WndProc(message);
  // In text mode the press is also held while the list is open, so it can be dragged into the
  // list.
  if (FListVisible && onText) SetMouseCapture(true);
}

// ---- the popup list ----

TPopupListboxEh* TCustomDBComboBoxEh::GetPopupList() {
  // The list is made on first use with this control as its owner, and its image handler is the
  // item handler.
  if (!FPopupList) {
    FPopupList = new TPopupListboxEh(this);
    FPopupList->SetVisible(false);
    FPopupList->OnGetImageIndex = [this](TObject*, int itemIndex, int& imageIndex) {
      if (OnGetItemImageIndex) OnGetItemImageIndex(this, itemIndex, imageIndex);
    };
    FPopupList->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      if (button != mbLeft) return;
      const TRect r = FPopupList->GetClientRect();
      // A left release inside the list's client area accepts the row under it.
      if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) CloseUp(true);
    };
  }
  return FPopupList;
}

void TCustomDBComboBoxEh::ButtonDown(bool isDownButton) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // Up-down button styles step through the rows instead of dropping a list.
  if (style == ebsUpDownEh || style == ebsAltUpDownEh) {
    if (!GetReadOnly()) SelectNextValue(!isDownButton);
    return;
  }
  TCustomDBEditEh::ButtonDown(isDownButton);
}

void TCustomDBComboBoxEh::DropDown() {
  TCustomDBEditEh::DropDown();
  // Returns if the list is already open, so showing it twice does nothing.
  if (FListVisible) return;
  if (OnDropDown) OnDropDown(this);
  GetItemsList();
  TPopupListboxEh* list = GetPopupList();
  list->SetColor(GetColor());
  list->GetFont()->Assign(TCustomMaskEdit::GetFont());
  list->SetImageList(GetImages());
  int itemHeight = list->GetTextHeight();
  // With UseImageHeight, rows grow to the image height when it is larger than the text.
  if (GetImages() && GetEditImage()->GetUseImageHeight() && itemHeight <= GetImages()->GetHeight())
    itemHeight = GetImages()->GetHeight();
  list->SetItemHeight(itemHeight);
  auto rows = std::make_unique<TStringList>();
  // Only the usable rows are shown.
  for (int i = 0; i < FItemsCount; ++i) rows->Add(FItems->Get(i));
  list->GetItems()->Assign(rows.get());
  list->SetItemIndex(FItemIndex);
  // The row count is clamped: 7 rows with 3 items shows 3, and an empty list still gets 1.
  list->SetRowCount(std::max(1, std::min(FDropDownBox->GetRows(), FItemsCount)));
  int width = FDropDownBox->GetWidth();
  // Width -1 sizes to the widest text plus a 5 pixel pad, the list border and any image with a 4
  // pixel gap. Zero or another negative width uses the control's width, and the list is never
  // narrower than the control.
  if (width == -1) {
    TCanvas canvas;
    canvas.GetFont()->Assign(TCustomMaskEdit::GetFont());
    int widest = 0;
    for (int i = 0; i < FItemsCount; ++i) widest = std::max(widest, canvas.TextWidth(FItems->Get(i)));
    width = widest + 5 + list->GetBorderSize() + (GetImages() ? GetImages()->GetWidth() + 4 : 0);
  } else if (width <= 0) {
    width = GetWidth();
  }
  list->SetWidth(std::max(width, GetWidth()));
  TDropDownAlign align = FDropDownBox->GetAlign();
  // Right to left, the left and right alignments swap.
  if (UseRightToLeftAlignment() && align != daCenter) align = align == daLeft ? daRight : daLeft;
  list->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  const TPoint at = AlignDropDownWindowRect(host, list, align);
  SetWindowPos(list, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (list->GetSizeGrip()) list->GetSizeGrip()->SetWindowVisible(FDropDownBox->GetSizable());
  // Showing delivers the size set above; only a size the user gives the list counts.
  list->SetSizeChanged(false);
  FListVisible = true;
  FDroppedDown = true;
}

void TCustomDBComboBoxEh::CloseUp(bool accept) {
  if (!FListVisible || !FPopupList) {
    TCustomDBEditEh::CloseUp(accept);
    return;
  }
  // Capture is cancelled first so that a press held over the list ends.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  ShowWindow(FPopupList, SW_HIDE);
  // The size the user gave the list is kept for the next drop-down.
  if (FPopupList->GetSizeChanged()) {
    // The user's size is used again for the next drop-down.
    FDropDownBox->SetRows(FPopupList->GetRowCount());
    FDropDownBox->SetWidth(FPopupList->GetWidth());
  }
  FListVisible = false;
  FDroppedDown = false;
  TCustomDBEditEh::CloseUp(accept);
  if (OnClosingUp) OnClosingUp(this, accept);
  // The list's row is taken only when accepting, when the control is not read only and when the
  // link can edit. OnClosingUp comes before it and OnCloseUp after it.
  if (accept && !GetReadOnly() && FDataLink->Edit()) {
    InternalSetItemIndex(FPopupList->GetItemIndex());
    if (GetFocusedEh()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, accept);
}

// A press dragged from the main button into the list picks there.
void TCustomDBComboBoxEh::EditButtonMouseMove(TObject* sender, TShiftState, int x, int y) {
  PassPressToDropDown(sender, x, y, FPopupList);
}
