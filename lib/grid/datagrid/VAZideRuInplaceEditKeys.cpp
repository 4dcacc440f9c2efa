// The in-cell editor's own keys: which keys it keeps, which it hands to the grid, Delete and
// Backspace in lookup and key-list cells, word-wrapped text, the edit buttons' shortcuts, and
// the typed character's way through completion into the text.
#include "grid/datagrid/VAZideRu.h"

#include "grid/edits/CalculatorEh.h"
#include "system/Format.h"
#include "system/Keys.h"
#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// A key the step below used is not passed on.
bool KeyUsed(WORD& key) {
  key = 0;
  return true;
}

// Where Up or Down puts the caret in text with its own line breaks: the start of its line (Up)
// or of the next one (Down).
int LineBreakCaretTarget(const String& text, int caret, bool up) {
  if (up) {
    const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), caret - 1));
    return lineStart < 0 ? 0 : lineStart;
  }
  const int lineEnd = int(text.indexOf(QLatin1Char('\n'), caret));
  return lineEnd < 0 ? int(text.length()) : lineEnd + 1;
}

// Up and Down in wrapped text: the caret keys stay the editor's unless the editor stays up while
// the grid moves and the caret has nowhere to go; false hands the key on.
bool WrappedTextCaretKey(TDBGridInplaceEdit& edit, TCustomVAZideRu* grid, WORD& key) {
  const bool always = grid->GetOptions().Contains(dgAlwaysShowEditor);
  const String text = edit.GetText();
  const bool allSelected = edit.GetSelStart() == 0 && edit.GetSelLength() == int(text.length());
  const int caret = edit.GetSelStart();
  // The wrapped window knows its screen lines; without one the text's own line breaks count.
  const bool wrapped = edit.GetMultiLine() && edit.HandleAllocated();
  const bool firstLine = wrapped ? edit.GetCaretLine() == 0 : !text.left(caret).contains(QLatin1Char('\n'));
  const bool lastLine =
      wrapped ? edit.GetCaretLine() >= edit.GetVisibleLineCount() - 1 : !text.mid(caret).contains(QLatin1Char('\n'));
  const bool leave = always && (allSelected || (key == VK_UP ? firstLine : lastLine));
  if (leave) return false;
  if (wrapped) {
    edit.MoveCaretLine(key == VK_DOWN);
    return KeyUsed(key);
  }
  edit.SetSelStart(LineBreakCaretTarget(text, caret, key == VK_UP));
  edit.SetSelLength(0);
  return KeyUsed(key);
}

// The grid's own keys typed in the editor: Enter as Tab, the previous record's value, the in-place
// search (the grid's key-down starts it) and the find dialog, which opens with the text selected here.
bool GridShortcutKey(TDBGridInplaceEdit& edit, TCustomVAZideRu* grid, WORD& key, TShiftState shift, TShortCut pressed) {
  if ((key == VK_RETURN && shift.Empty() && grid->GetOptionsEh().Contains(dghEnterAsTab) &&
       !edit.GetMRUListDroppedDown()) ||
      (VAZideRuSetValueFromPrevRecordKey != 0 && pressed == VAZideRuSetValueFromPrevRecordKey)) {
    grid->KeyDown(key, shift);
    return KeyUsed(key);
  }
  const TVAZideRuOptions optionsEh = grid->GetOptionsEh();
  const bool findKey = pressed != 0 && pressed == VAZideRuFindDialogKey && optionsEh.Contains(dghDialogFind);
  if (pressed != 0 && pressed == VAZideRuInplaceSearchKey && optionsEh.Contains(dghIncSearch)) {
    if (!(grid->GetInplaceSearching() && findKey)) {
      grid->KeyDown(key, shift);
      return KeyUsed(key);
    }
    grid->SetInplaceSearching(false);
  }
  if (!findKey) return false;
  grid->ExecuteFindDialog(edit.GetSelText(), String(), grid->IsFindDialogShowAsModal());
  return KeyUsed(key);
}

// The lookup list's special row by its shortcut: its text and value become the cell's.
bool SpecRowShortcutKey(TDBGridInplaceEdit& edit, TCustomVAZideRu* grid, TColumnEh* column, WORD& key,
                        TShortCut pressed) {
  TSpecRowEh* specRow = column->GetDropDownSpecRow();
  if (edit.GetEditStyle() != esLookupList || !specRow->GetVisible() || pressed == 0 ||
      pressed != specRow->GetShortCut() || !column->CanModify(false) || !column->CanModify(true))
    return false;
  const String text = specRow->GetCellText(0);
  edit.SetText(text);
  grid->SetGridEditText(text);
  grid->SetGridEditValue(specRow->GetValue());
  edit.LookupGridFollowEditValue();
  edit.SelectAll();
  return KeyUsed(key);
}

// A visible, enabled edit button of the column by its shortcut: pressed and clicked.
bool EditButtonShortcutKey(TColumnEh* column, WORD& key, TShortCut pressed) {
  TEditButtonsEh* buttons = column->GetEditButtons();
  for (int i = 0; pressed != 0 && i < buttons->GetCount(); ++i) {
    TEditButtonEh* button = buttons->GetEditButton(i);
    if (!button->GetVisible() || !button->GetEnabled() || button->GetShortCut() != pressed) continue;
    bool autoRepeat = false, handled = false;
    if (button->OnDown) button->OnDown(button, true, autoRepeat, handled);
    handled = false;
    if (button->OnClick) button->OnClick(button, handled);
    return KeyUsed(key);
  }
  return false;
}

}  // namespace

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
  if (FWordWrap && shift.Empty() && (key == VK_UP || key == VK_DOWN)) return WrappedTextCaretKey(*this, grid, key);
  const TShortCut pressed = ShortCut(key, shift);
  return GridShortcutKey(*this, grid, key, shift, pressed) || SpecRowShortcutKey(*this, grid, column, key, pressed) ||
         EditButtonShortcutKey(column, key, pressed);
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
