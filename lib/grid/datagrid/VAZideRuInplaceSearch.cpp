// The grid's in-place incremental search: typing (dghPreferIncSearch, or dghIncSearch in a column
// that cannot be edited) or Ctrl+F starts it, every character moves to the first record whose
// current-column text begins with what was typed, Ctrl+Enter and Ctrl+Shift+Enter go to the next
// and previous match, and a search started by typing ends after a pause (timer 2). While it runs
// the current cell shows the matched beginning in the search colours. Characters reach the grid
// through WM_CHAR, which also toggles check boxes with Space.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"
#include "ui/Clipboard.h"

#include <algorithm>

namespace {

bool IsBrowsing(TDataSet* ds) {
  if (!ds) return false;
  const TDataSetState state = ds->GetState();
  return state != dsEdit && state != dsInsert && state != dsSetKey;
}

}  // namespace

bool TCustomVAZideRu::InplaceEditorVisible() {
  TInplaceEdit* editor = InplaceEditor();
  return editor && editor->EditorVisible();
}

void TCustomVAZideRu::StartInplaceSearch(const String& text, int timeOut, TLocateTextDirectionEh direction) {
  if (!FDataLink->GetActive()) return;
  String newText = FInplaceSearchText + text;
  bool found = false;
  if (!newText.isEmpty()) {
    TColumnEh* column = GetCurrentColumn();
    const TLocateTextOptionsEh options{ltoCaseInsensitiveEh, ltoStopOnEscape, ltoMatchFormatEh};
    // A search the centre replaces is told which field the typed text is sought in.
    const String fieldName = column ? column->GetFieldName() : String();
    found = LocateText(fieldName, newText, options, direction, ltmFromBegingEh, lttInAllNodesEh);
    column = GetCurrentColumn();
    if (found && column) {
      // The search text takes the case of the record found.
      newText = column->DisplayText().left(newText.size());
      if (ViewScroll()) SafeMoveTop(GetRow() - GetVisibleRowCount() / 2, false);
    }
  }
  HideEditor();
  SetInplaceSearching(true);
  if (found) FInplaceSearchText = newText;  // a character that matches nothing is refused
  InvalidateRow(GetRow());
  FInplaceSearchTimeOut = timeOut;
  StopInplaceSearchTimer();
  StartInplaceSearchTimer();
}

void TCustomVAZideRu::StopInplaceSearch() {
  if (!FInplaceSearching) return;
  StopInplaceSearchTimer();
  SetInplaceSearching(false);
  FInplaceSearchText.clear();
  InvalidateRow(GetRow());
  if (FOptions.Contains(dgAlwaysShowEditor) && CanEditorMode()) ShowEditor();
}

void TCustomVAZideRu::StartInplaceSearchTimer() {
  if (FInplaceSearchTimeOut < 0) return;
  // A zero time-out would fire the timer back to back.
  FInplaceSearchTimerInterval = std::max(FInplaceSearchTimeOut, kInplaceSearchMinTimeOut);
  SetTimer(kInplaceSearchTimerId, UINT(FInplaceSearchTimerInterval));
  FInplaceSearchTimerActive = true;
}

void TCustomVAZideRu::StopInplaceSearchTimer() {
  if (!FInplaceSearchTimerActive) return;
  KillTimer(kInplaceSearchTimerId);
  FInplaceSearchTimerActive = false;
}

bool TCustomVAZideRu::InplaceSearchKeyDown(WORD& key, TShiftState shift) {
  const TShortCut shortCut = ShortCut(key, shift);
  const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
  if (shortCut == VAZideRuSetValueFromPrevRecordKey) {
    SetValueFromPrevRecord();
    key = 0;
    return true;
  }
  if (shortCut == VAZideRuInplaceSearchKey && FOptionsEh.Contains(dghIncSearch)) {
    // The same key pressed again during a search opens the find dialog.
    if (FInplaceSearching && FOptionsEh.Contains(dghDialogFind) && VAZideRuFindDialogKey == VAZideRuInplaceSearchKey) {
      StopInplaceSearch();
      ExecuteFindDialog(String(), String(), IsFindDialogShowAsModal());
    } else {
      StartInplaceSearch(String(), -1, ltdAllEh);
    }
    key = 0;
    return true;
  }
  if (shortCut == VAZideRuFindDialogKey && FOptionsEh.Contains(dghDialogFind)) {
    ExecuteFindDialog(String(), String(), IsFindDialogShowAsModal());
    key = 0;
    return true;
  }
  if (!FInplaceSearching) return false;
  if (plain && (key == VK_RETURN || key == VK_ESCAPE || key == VK_F2)) {
    StopInplaceSearch();
    key = 0;
    return true;
  }
  if (plain && key == VK_BACK) {
    // A character outside the basic plane is two code units: both go.
    int cut = 1;
    if (FInplaceSearchText.size() >= 2 && FInplaceSearchText.back().isLowSurrogate()) cut = 2;
    FInplaceSearchText.chop(std::min<int>(cut, int(FInplaceSearchText.size())));
    InvalidateRow(GetRow());
    StopInplaceSearchTimer();
    StartInplaceSearchTimer();
    key = 0;
    return true;
  }
  if (shortCut == VAZideRuInplaceSearchNextKey || shortCut == VAZideRuInplaceSearchPriorKey) {
    StartInplaceSearch(String(), FInplaceSearchTimeOut,
                       shortCut == VAZideRuInplaceSearchNextKey ? ltdDownEh : ltdUpEh);
    key = 0;
    return true;
  }
  const bool paste = (key == 'V' && shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) ||
                     (key == VK_INSERT && shift.Contains(ssShift) && !shift.Contains(ssCtrl));
  if (paste) {
    StartInplaceSearch(Clipboard()->GetAsText(), FInplaceSearchTimeOut, ltdAllEh);
    key = 0;
    return true;
  }
  return false;
}

bool TCustomVAZideRu::InplaceSearchKeyPress(Char& key) {
  if (key.unicode() <= 31) return false;
  // A column that cannot be edited searches with dghIncSearch too (as WM_CHAR routes it here),
  // so a letter typed there is never lost.
  const bool wanted = FInplaceSearching ||
                      (FOptionsEh.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) &&
                       !InplaceEditorVisible()) ||
                      (FOptionsEh.Contains(dghIncSearch) && !CanEditModifyColumn(GetSelectedIndex()));
  if (!wanted || !FDataLink->GetActive() || !IsBrowsing(GetDataSet())) return false;
  StartInplaceSearch(String(key), FInplaceSearching ? FInplaceSearchTimeOut : VAZideRuInplaceSearchTimeOut,
                     ltdAllEh);
  key = QChar(0);
  return true;
}

void TCustomVAZideRu::WMChar(TWMChar& message) {
  const QChar ch(char16_t(message.CharCode()));
  FCompleteKeyText = String(ch);
  if (FFilterEditMode && (ch.unicode() >= 32 || ch.unicode() == 8)) {
    ShowFilterEditorChar(ch);
    message.Result = 0;
    return;
  }
  TColumnEh* column = GetCurrentColumn();
  const bool rowSelect = FOptions.Contains(dgRowSelect);
  if (column && !rowSelect && ch == QChar(' ') &&
      (column->GetColumnType() == ctKeyImageList || column->GetColumnType() == ctCheckboxes)) {
    Char key = ch;
    if (OnKeyPress) OnKeyPress(this, key);
    if (key == QChar(' ')) column->SetNextFieldValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    message.Result = 0;
    return;
  }
  const bool printable = ch.unicode() >= 32 || ch.unicode() == 8;
  const bool searchWanted =
      FInplaceSearching || (FOptionsEh.Contains(dghIncSearch) && !CanEditModifyColumn(GetSelectedIndex())) ||
      (FOptionsEh.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) && !InplaceEditorVisible());
  if (searchWanted && printable && FDataLink->GetActive() && IsBrowsing(GetDataSet())) {
    Char key = ch;
    KeyPress(key);  // the search; the editor is not opened
    message.Result = 0;
    return;
  }
  const bool treeView = ViewScroll() && GetMemTable()->MemTableIsTreeList();
  if ((treeView || FRowDetailPanel->GetActive()) && (ch == QChar('*') || ch == QChar('+') || ch == QChar('-'))) {
    Char key = ch;
    KeyPress(key);
    message.Result = 0;
    return;
  }
  TCustomGridEh::WMChar(message);
}

void TCustomVAZideRu::DrawInplaceSearchText(TColumnEh* column, TCanvas* aCanvas, const TRect& aRect, int dx, int dy,
                                            const String& text, TAlignment alignment) {
  if (!FInplaceSearching || FInplaceSearchText.isEmpty() || UseRightToLeftAlignment()) return;
  const String matched = text.left(FInplaceSearchText.size());
  if (matched.compare(FInplaceSearchText, Qt::CaseInsensitive) != 0) return;
  // The matched beginning is written again, over the text the cell wrote, at the same place.
  const int fullWidth = aCanvas->TextWidth(text);
  int x;
  switch (alignment) {
    case taRightJustify: x = aRect.Right - fullWidth - 3; break;
    case taCenter: x = aRect.Left + (aRect.Right - aRect.Left) / 2 - fullWidth / 2; break;
    default: x = aRect.Left + dx; break;
  }
  const int height = aCanvas->TextHeight(matched);
  int y = aRect.Top;
  if (height < aRect.Bottom - aRect.Top - dy) {
    if (column->GetLayout() == tlCenter) y = (aRect.Top + aRect.Bottom - height) / 2 - dy;
    if (column->GetLayout() == tlBottom) y = aRect.Bottom - height - dy;
  }
  TRect box;
  if (!IntersectRect(box, TRect(x, y + dy, x + aCanvas->TextWidth(matched), y + dy + height), aRect)) return;
  TBrush* brush = aCanvas->GetBrush();
  TFont* font = aCanvas->GetFont();
  const TColor brushColor = brush->GetColor(), fontColor = font->GetColor();
  const TBrushStyle brushStyle = brush->GetStyle();
  auto restore = Finally([&] {
    brush->SetColor(brushColor);
    brush->SetStyle(brushStyle);
    font->SetColor(fontColor);
  });
  brush->SetStyle(bsSolid);
  brush->SetColor(VAZideRuInplaceSearchColor);
  font->SetColor(VAZideRuInplaceSearchTextColor);
  aCanvas->TextRect(box, x, y + dy, matched);
}
