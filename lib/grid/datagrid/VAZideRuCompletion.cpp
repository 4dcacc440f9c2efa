// The in-cell editor's completion: a typed or pasted text is looked up as a prefix in the
// lookup dataset or the column's pick list, the editor shows the whole entry with the part the
// user did not type selected, and the grid's edit text and edit value follow the choice.
#include "grid/datagrid/VAZideRu.h"

#include "classes/Lists.h"
#include "ui/Clipboard.h"

namespace {

/// Longest text a lookup search takes; the rest of a longer typed or pasted text is ignored.
constexpr int kLookupSearchTextLimit = 31;

// Null unless the field is a lookup field whose dataset exists and is active and whose result and
// key field names are both non-empty; callers treat null as "not a lookup cell".
TDataSet* LookupDataSetOf(TField* field) {
  if (!field || field->GetFieldKind() != fkLookup) return nullptr;
  TDataSet* lookup = field->GetLookupDataSet();
  if (!lookup || !lookup->GetActive()) return nullptr;
  if (field->GetLookupResultField().isEmpty() || field->GetLookupKeyFields().isEmpty()) return nullptr;
  return lookup;
}

// The pasted text up to its first line break: the cell's editor holds no line breaks.
String FirstLineOf(const String& pasted) {
  // Stops at the first carriage return or line feed, whichever comes first: "ab\r\ncd" gives "ab".
  String text = pasted;
  for (int i = 0; i < int(text.length()); ++i) {
    if (text.at(i) != QLatin1Char('\r') && text.at(i) != QLatin1Char('\n')) continue;
    text.truncate(i);
    break;
  }
  return text;
}

// Puts the record into edit mode and marks it modified; false when the dataset would not edit.
bool StartLinkEdit(TGridDataLinkEh* link) {
  // The dataset may refuse to enter edit mode, so GetEditing is checked before anything is marked
  // modified.
  link->Edit();
  if (!link->GetEditing()) return false;
  link->Modified();
  return true;
}

}  // namespace

TMRUListEh* TDBGridInplaceEdit::RecentValues() const {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  return column ? column->GetMRUList() : nullptr;
}

// With full "Berlin" and typedLength 3 the caret lands at 3 and "lin" is selected; a typedLength
// past the end is clamped, leaving nothing selected.
void TDBGridInplaceEdit::SetCompletedText(const String& full, int typedLength) {
  SetText(full);
  const int typed = std::min<int>(typedLength, int(full.length()));
  SetSelStart(typed);
  SetSelLength(int(full.length()) - typed);
}

// A linear, case-insensitive scan that returns the first item starting with the text, so earlier
// items win; an empty text matches item 0, and no column or no match gives -1.
int TDBGridInplaceEdit::PickListPrefixIndex(const String& text) const {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) return -1;
  TStrings* pick = column->GetPickList();
  for (int i = 0; i < pick->GetCount(); ++i)
    if (pick->Get(i).startsWith(text, Qt::CaseInsensitive)) return i;
  return -1;
}

// A partial, case-insensitive Locate on the result field moves the lookup dataset to the first
// match; found is read from the result field and key from the key fields of that record.
bool TDBGridInplaceEdit::LocateLookupPrefix(const String& text, String& found, Variant& key) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  TField* field = column ? column->GetField() : nullptr;
  TDataSet* lookup = LookupDataSetOf(field);
  if (!lookup) return false;
  // A 40-character text is searched by its first 31 characters only.
  const String search = text.left(kLookupSearchTextLimit);
  if (!lookup->Locate(field->GetLookupResultField(), Variant(search), TLocateOptions{loCaseInsensitive, loPartialKey}))
    return false;
  TField* result = lookup->FieldByName(field->GetLookupResultField());
  found = result ? result->GetText() : String();
  key = lookup->GetFieldValue(field->GetLookupKeyFields());
  return true;
}

// Clearing keyText means the key was handled here; a non-empty keyText left on return goes on to
// normal processing.
void TDBGridInplaceEdit::ProcessTypedText(String& keyText) {
  if (keyText.isEmpty()) return;
  const ushort k = keyText.at(0).unicode();
  // Control characters other than backspace (8) pass through untouched.
  if (k < 32 && k != 8) return;
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) return;
  TField* field = column->GetField();
  TGridDataLinkEh* link = grid->GetDataLink();
  // Only the text before the selection counts, so a key replaces the completed tail the editor had
  // selected.
  const String before = GetText().left(GetSelStart());

  if (FEditStyle == esLookupList && LookupDataSetOf(field)) {
    if (!grid->CanEditModifyText() || !grid->AllowedOperationUpdate()) return;
    // A backspace is swallowed in a lookup cell, so it can't shorten the entry.
    if (k == 8) {
      keyText.clear();
      return;
    }
    // With "Ber" typed, "lin" selected and key "l", the search text is "Berl".
    const String typed = before + keyText;
    String found;
    Variant key;
    if (LocateLookupPrefix(typed, found, key)) {
      keyText.clear();
      link->Edit();
      if (!link->GetEditing()) return;
      link->Modified();
      SetCompletedText(found, int(typed.length()));
      grid->SetGridEditValue(key);
      grid->SetEditText(grid->GetCol(), grid->GetRow(), found);
      LookupGridFollowEditValue();
      return;
    }
    keyText.clear();
    // Without an OnNotInList handler an unknown entry is refused: the key is swallowed and the
    // text is left as it was.
    if (!column->OnNotInList) return;  // an unknown entry is refused
    SetText(typed);
    SetSelStart(int(typed.length()));
    // A free text that names no entry carries a null key.
    grid->SetGridEditValue(Null());
    grid->SetEditText(grid->GetCol(), grid->GetRow(), typed);
    return;
  }

  // Only key pick lists and pick-list editors complete; other cells take the key unchanged.
  const bool keyPickList = column->GetColumnType() == ctKeyPickList;
  if (!keyPickList && FEditStyle != esPickList) return;
  if (!grid->CanEditModifyText()) return;
  if (k == 8) {
    // A key-list cell changes only through its list.
    if (keyPickList) keyText.clear();
    return;
  }
  const String typed = before + keyText;
  const int index = PickListPrefixIndex(typed);
  if (index >= 0) {
    keyText.clear();
    link->Edit();
    if (!link->GetEditing()) return;
    link->Modified();
    const String item = column->GetPickList()->Get(index);
    SetCompletedText(item, int(typed.length()));
    grid->SetEditText(grid->GetCol(), grid->GetRow(), item);
    // Keeps an open pick list's highlighted row on the completed item.
    if (FDroppedDown && FActivePopup == FPickList) FPickList->SetItemIndex(index);
    return;
  }
  if (!keyPickList) return;  // a plain pick list takes any text
  keyText.clear();
  if (!column->OnNotInList) return;
  SetText(typed);
  SetSelStart(int(typed.length()));
  grid->SetGridEditValue(Null());
  grid->SetEditText(grid->GetCol(), grid->GetRow(), typed);
  if (FDroppedDown && FActivePopup == FPickList) FPickList->SetItemIndex(-1);
}

// Pushes the whole editor text to the grid; in a lookup-list editor the key is then recomputed,
// and it is null unless the text exactly names an entry.
void TDBGridInplaceEdit::RecomputeEditValue() {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column || !column->CanModify(true)) return;
  const String text = GetText();
  grid->SetEditText(grid->GetCol(), grid->GetRow(), text);
  if (FEditStyle != esLookupList) return;
  Variant key = Null();
  TField* field = column->GetField();
  if (TDataSet* lookup = LookupDataSetOf(field)) {
    // The whole text must name an entry; a prefix is no key.
    if (lookup->Locate(field->GetLookupResultField(), Variant(text), TLocateOptions{loCaseInsensitive}))
      key = lookup->GetFieldValue(field->GetLookupKeyFields());
  }
  grid->SetGridEditValue(key);
}

void TDBGridInplaceEdit::WMPaste(TWMPaste& message) {
  // Clipboard content with no text format goes to the base editor's paste.
  if (!Clipboard()->HasFormat(CF_TEXT) && !Clipboard()->HasFormat(CF_UNICODETEXT)) {
    TInplaceEdit::WMPaste(message);
    return;
  }
  PasteText(Clipboard()->GetAsText());
}

void TDBGridInplaceEdit::PasteText(const String& pasted) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  // Paste needs a current column, the update operation allowed by the grid and a column that can
  // be modified.
  if (!column || !grid->GetAllowedOperations().Contains(alopUpdateEh) || !column->CanModify(false)) return;
  const String text = FirstLineOf(pasted);
  TGridDataLinkEh* link = grid->GetDataLink();
  TField* field = column->GetField();
  const bool lookup = FEditStyle == esLookupList && LookupDataSetOf(field);
  const bool keyPickList = column->GetColumnType() == ctKeyPickList;
  // The pasted line replaces the selection: text "abcdef" with start 2, length 2 and paste "XY"
  // gives "abXYef".
  const String combined = GetText().left(GetSelStart()) + text + GetText().mid(GetSelStart() + GetSelLength());

  // A cell with neither a lookup nor a key list inserts the pasted text after the column filters
  // it with GetAcceptableEditText.
  if (!lookup && !keyPickList) {
    if (!EditCanModify()) return;
    const String accepted = column->GetAcceptableEditText(text);
    if (IsMasked()) {
      // A mask places each character itself.
      if (!StartLinkEdit(link)) return;
      for (QChar c : accepted) InsertMaskedChar(c);
      grid->SetEditText(grid->GetCol(), grid->GetRow(), GetText());
      return;
    }
    // The caret is computed before SetSelText, from the old start plus the inserted length, so it
    // ends just after the pasted text.
    const int caret = GetSelStart() + int(accepted.length());
    if (!StartLinkEdit(link)) return;
    SetSelText(accepted);
    SetSelStart(caret);
    SetSelLength(0);
    grid->SetEditText(grid->GetCol(), grid->GetRow(), GetText());
    return;
  }

  if (lookup) {
    // A lookup paste needs the lookup key fields to be modifiable.
    if (!LookupKeyFieldsModifiable(field)) return;
    String found;
    Variant key;
    if (LocateLookupPrefix(combined, found, key)) {
      if (!StartLinkEdit(link)) return;
      SetCompletedText(found, int(combined.length()));
      grid->SetGridEditValue(key);
      grid->SetEditText(grid->GetCol(), grid->GetRow(), found);
      LookupGridFollowEditValue();
      return;
    }
    if (!column->OnNotInList) return;
    if (!StartLinkEdit(link)) return;
    SetText(combined);
    SetSelStart(int(combined.length()));
    grid->SetGridEditValue(Null());
    grid->SetEditText(grid->GetCol(), grid->GetRow(), combined);
    return;
  }

  // When the grid does not allow editing the text, no pick-list item is matched, so the paste then
  // goes through only with an OnNotInList handler.
  const int index = grid->CanEditModifyText() ? PickListPrefixIndex(combined) : -1;
  if (index < 0 && !column->OnNotInList) return;
  if (!StartLinkEdit(link)) return;
  if (index >= 0) {
    const String item = column->GetPickList()->Get(index);
    SetCompletedText(item, int(combined.length()));
    grid->SetEditText(grid->GetCol(), grid->GetRow(), item);
  } else {
    SetText(combined);
    SetSelStart(int(combined.length()));
    grid->SetGridEditValue(Null());
    grid->SetEditText(grid->GetCol(), grid->GetRow(), combined);
  }
  // Index -1 clears the open pick list's highlight after a free-text paste.
  if (FDroppedDown && FActivePopup == FPickList) FPickList->SetItemIndex(index);
}
