// The in-cell editor's own keys: which keys it keeps, which it hands to the grid, Delete and
// Backspace in lookup and key-list cells, word-wrapped text, the edit buttons' shortcuts, and
// the typed character's way through completion into the text.
#include "grid/datagrid/VAZideRu.h"

#include "grid/edits/CalculatorEh.h"
#include "system/Format.h"
#include "system/Keys.h"
#include "system/ScopeGuard.h"

#include <algorithm>

bool TDBGridInplaceEdit::KeyColumnDelete(WORD& key, TShiftState shift) {
  if ((key != VK_DELETE && key != VK_BACK) || !shift.Empty()) return false;
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) return false;
  const TColumnEhType type = column->GetColumnType();
  if (type != ctLookupField && type != ctKeyPickList) return false;
  if (!column->CanModify(false)) return false;
  TGridDataLinkEh* link = grid->GetDataLink();
  const bool notInList = bool(column->OnNotInList);
  const int length = int(GetText().length());

  if (key == VK_DELETE && GetSelStart() == 0 && GetSelLength() == length && column->CanModify(true)) {
    if (FEditStyle == esLookupList && LookupKeyFieldsModifiable(column->GetField())) {
      link->Edit();
      link->Modified();
      grid->SetGridEditValue(Null());
      SetText(String());
      grid->SetGridEditText(String());
      LookupGridFollowEditValue();
    } else if (FEditStyle == esPickList && type == ctKeyPickList) {
      SetText(String());
      grid->SetGridEditText(String());
    }
    key = 0;
    return true;
  }
  if (!notInList) {
    // Without a handler for unknown entries the text changes only through the list; Backspace
    // then only moves the caret.
    if (key == VK_BACK) {
      SetSelStart(std::max(0, GetSelStart() - 1));
      SetSelLength(0);
    }
    key = 0;
    return true;
  }
  String text = GetText();
  int caret = GetSelStart();
  text.remove(caret, GetSelLength());
  if (key == VK_BACK && GetSelLength() == 0 && caret > 0) text.remove(--caret, 1);
  if (key == VK_BACK) link->Edit();
  SetText(text);
  SetSelStart(caret);
  SetSelLength(0);
  RecomputeEditValue();
  if (FEditStyle == esLookupList) {
    LookupGridFollowEditValue();
  } else if (FDroppedDown && FActivePopup == FPickList) {
    const String edit = grid->GetGridEditText();
    int index = -1;
    for (int i = 0; i < FPickList->GetItems()->GetCount() && index < 0; ++i)
      if (FPickList->GetItems()->Get(i).startsWith(edit, Qt::CaseInsensitive)) index = i;
    FPickList->SetItemIndex(index);
  }
  key = 0;
  return true;
}

bool TDBGridInplaceEdit::EditorKeyDown(WORD& key, TShiftState shift) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!grid || !column) return false;
  if (KeyColumnDelete(key, shift)) return true;

  if (FWordWrap && shift.Empty() && (key == VK_UP || key == VK_DOWN)) {
    // Wrapped text keeps the caret keys unless the editor stays up while the grid moves and the
    // caret has nowhere to go.
    const bool always = grid->GetOptions().Contains(dgAlwaysShowEditor);
    const int length = int(GetText().length());
    const bool allSelected = GetSelStart() == 0 && GetSelLength() == length;
    const int caret = GetSelStart();
    // The wrapped window knows its screen lines; without one the text's own line breaks count.
    const bool wrapped = GetMultiLine() && HandleAllocated();
    const bool firstLine = wrapped ? GetCaretLine() == 0 : !GetText().left(caret).contains(QLatin1Char('\n'));
    const bool lastLine = wrapped ? GetCaretLine() >= GetVisibleLineCount() - 1
                                  : !GetText().mid(caret).contains(QLatin1Char('\n'));
    const bool leave = always && (allSelected || (key == VK_UP ? firstLine : lastLine));
    if (!leave && wrapped) {
      MoveCaretLine(key == VK_DOWN);
      key = 0;
      return true;
    }
    if (!leave) {
      int target = caret;
      if (key == VK_UP) {
        const int lineStart = int(GetText().lastIndexOf(QLatin1Char('\n'), caret - 1));
        target = lineStart < 0 ? 0 : lineStart;
      } else {
        const int lineEnd = int(GetText().indexOf(QLatin1Char('\n'), caret));
        target = lineEnd < 0 ? length : lineEnd + 1;
      }
      SetSelStart(target);
      SetSelLength(0);
      key = 0;
      return true;
    }
    return false;
  }

  const TShortCut pressed = ShortCut(key, shift);
  if ((key == VK_RETURN && shift.Empty() && grid->GetOptionsEh().Contains(dghEnterAsTab) && !FMRUDroppedDown) ||
      (VAZideRuSetValueFromPrevRecordKey != 0 && pressed == VAZideRuSetValueFromPrevRecordKey)) {
    grid->KeyDown(key, shift);
    key = 0;
    return true;
  }
  // The in-place search is the grid's (its key-down starts it); the find dialog opens with the
  // text selected here.
  const TVAZideRuOptions optionsEh = grid->GetOptionsEh();
  const bool findKey = pressed != 0 && pressed == VAZideRuFindDialogKey && optionsEh.Contains(dghDialogFind);
  if (pressed != 0 && pressed == VAZideRuInplaceSearchKey && optionsEh.Contains(dghIncSearch)) {
    if (!(grid->GetInplaceSearching() && findKey)) {
      grid->KeyDown(key, shift);
      key = 0;
      return true;
    }
    grid->SetInplaceSearching(false);
  }
  if (findKey) {
    grid->ExecuteFindDialog(GetSelText(), String(), grid->IsFindDialogShowAsModal());
    key = 0;
    return true;
  }

  TSpecRowEh* specRow = column->GetDropDownSpecRow();
  if (FEditStyle == esLookupList && specRow->GetVisible() && pressed != 0 && pressed == specRow->GetShortCut() &&
      column->CanModify(false) && column->CanModify(true)) {
    const String text = specRow->GetCellText(0);
    SetText(text);
    grid->SetGridEditText(text);
    grid->SetGridEditValue(specRow->GetValue());
    LookupGridFollowEditValue();
    SelectAll();
    key = 0;
    return true;
  }

  TEditButtonsEh* buttons = column->GetEditButtons();
  for (int i = 0; pressed != 0 && i < buttons->GetCount(); ++i) {
    TEditButtonEh* button = buttons->GetEditButton(i);
    if (!button->GetVisible() || !button->GetEnabled() || button->GetShortCut() != pressed) continue;
    bool autoRepeat = false, handled = false;
    if (button->OnDown) button->OnDown(button, true, autoRepeat, handled);
    handled = false;
    if (button->OnClick) button->OnClick(button, handled);
    key = 0;
    return true;
  }
  return false;
}

void TDBGridInplaceEdit::KeyUp(WORD& key, TShiftState shift) {
  // The open lookup grid hears Ctrl released (its own keys; the lookup grid is built apart).
  TInplaceEdit::KeyUp(key, shift);
}

void TDBGridInplaceEdit::KeyPress(Char& key) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  const ushort k = key.unicode();
  if (FDropNextChar) {
    FDropNextChar = false;
    if (k == 13 || k == 27 || k == 10) {
      key = QChar(0);
      return;
    }
  }
  if (k >= 32 && !FDroppedDown && FActivePopup && column && column->GetAutoDropDown()) {
    // The record goes into edit before the list opens, as the typed character will put it anyway.
    if (!GetReadOnly() && grid->CanEditModifyText()) column->CanModify(true);
    DropDown();
  }
  if (FDroppedDown && FActivePopup == FCalculator && k > 31 && k < 127) {
    // Typing goes to the open calculator, not into the cell.
    FCalculator->ProcessKey(key);
    key = QChar(0);
    return;
  }
  if (FMRUDroppedDown && (k == 13 || k == 27)) {
    MRUListCloseUp(k == 13);
    key = QChar(0);
    return;
  }
  TField* field = column ? column->GetField() : nullptr;
  if ((key == QLatin1Char(',') || key == QLatin1Char('.')) && dynamic_cast<TNumericField*>(field))
    key = FormatSettings().DecimalSeparator;
  if (k == 10 && !FWordWrap) {
    // Ctrl+Enter's line feed: one line only.
    key = QChar(0);
    return;
  }
  if (GetReadOnly() && (k >= 32 || k == 8 || k == 22 || k == 24)) {
    // A read-only cell takes no typing, however the character reaches it.
    key = QChar(0);
    return;
  }
  String keyText(key);
  ProcessTypedText(keyText);
  if (keyText.isEmpty()) {
    key = QChar(0);
    return;
  }
  FBackspaceTyped = k == 8;
  TInplaceEdit::KeyPress(key);
  if (key.unicode() == 0) FBackspaceTyped = false;
}
