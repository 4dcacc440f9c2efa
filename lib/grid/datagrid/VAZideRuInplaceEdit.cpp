// The data grid's in-cell editor: the edit style each column gives its cell, the pick list,
// month calendar and calculator drop-downs, and how a choice reaches the grid's edit text and
// the record. The grid reuses one editor for every cell; UpdateContents re-targets it.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/DBLookupGridsEh.h"
#include "grid/edits/CalculatorEh.h"
#include "system/DateTime.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsDateType(TField* field) {
  if (!field) return false;
  TFieldType t = field->GetDataType();
  return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}

bool IsNumericField(TField* field) { return dynamic_cast<TNumericField*>(field) != nullptr; }

// The pick list's highlighted entry as the value to take: its key where the column has a key
// list, else its text. The user's size of the list is kept for the next drop-down.
Variant TakePickListChoice(TPopupListboxEh* pickList, TColumnEh* column) {
  Variant chosen = Null();
  if (!column) return chosen;
  int index = pickList->GetItemIndex();
  if (index >= 0) {
    TStrings* keys = column->GetKeyList();
    chosen = keys->GetCount() > 0 ? Variant(keys->Get(index)) : Variant(pickList->GetItems()->Get(index));
  }
  if (pickList->GetSizeChanged()) {
    column->SetDropDownRows(pickList->GetClientHeight() / std::max(1, pickList->GetItemHeight()));
    column->SetDropDownWidth(pickList->GetWidth());
  }
  return chosen;
}

// The accepted pick-list entry becomes the editor's text and the grid's edit text.
void AcceptPickListChoice(TDBGridInplaceEdit& edit, TCustomVAZideRu* grid, TColumnEh* column, const Variant& chosen) {
  if (chosen.IsNull() || !grid->CanEditModifyText()) return;
  TPopupListboxEh* pickList = edit.GetPickListBox();
  String text =
      column->GetKeyList()->GetCount() > 0 ? pickList->GetItems()->Get(pickList->GetItemIndex()) : chosen.ToString();
  edit.SetText(text);
  grid->SetEditText(grid->GetCol(), grid->GetRow(), text);
  edit.UpdateImageIndex();
  edit.SelectAll();
}

// The accepted calendar day goes into the field; the field's time of day is kept.
void AcceptCalendarDate(TDBGridInplaceEdit& edit, TCustomVAZideRu* grid, TColumnEh* column) {
  if (!column->CanModify(true) || !grid->CanEditModifyText()) return;
  TPopupMonthCalendarEh* calendar = edit.GetCalendar();
  TDateTime old = 0;
  // A field text that is no date-time keeps no time of day.
  if (!TryStrToDateTime(column->GetEditText(), old)) old = 0;
  double day = std::trunc(double(calendar->GetDate()));
  double timeOfDay = std::fabs(double(old) - std::trunc(double(old)));
  TDateTime value = day >= 0 ? day + timeOfDay : day - timeOfDay;
  String text = DateToStr(calendar->GetDate());
  column->UpdateDataValues(text, Variant(value), false);
  edit.SetText(column->GetEditText());
  grid->SetGridEditText(edit.GetText());
  edit.SelectAll();
}

// The accepted calculator result becomes the editor's text and the grid's edit text.
void AcceptCalculatorValue(TDBGridInplaceEdit& edit, TCustomVAZideRu* grid, TColumnEh* column) {
  if (!column->CanModify(true) || !grid->CanEditModifyText()) return;
  Variant value = edit.GetCalculator()->GetValue();
  // A calculator in its error state has no value to write back.
  if (!value.IsNumeric()) return;
  String text = FloatToStr(value.ToDouble());
  edit.SetText(text);
  grid->SetEditText(grid->GetCol(), grid->GetRow(), text);
  edit.SelectAll();
}

// A key the step below used is not passed on.
bool KeyUsed(WORD& key) {
  key = 0;
  return true;
}

// The open recent values take the arrows and page keys (not with Alt), Ctrl+Home and Ctrl+End.
bool RecentValuesKey(TDBGridInplaceEdit& edit, WORD& key, TShiftState shift) {
  TMRUListboxEh* list = edit.GetMRUListControl();
  if (!edit.GetMRUListDroppedDown() || !list) return false;
  const bool paging = !shift.Contains(ssAlt) && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN);
  const bool ends = shift.Contains(ssCtrl) && (key == VK_HOME || key == VK_END);
  if (!paging && !ends) return false;
  list->Perform(WM_KEYDOWN, key, 0);
  return KeyUsed(key);
}

// Ctrl+Enter with the popup closed opens it, or runs the grid's button click for the ellipsis and
// drop-down styles.
bool CtrlEnterKey(TDBGridInplaceEdit& edit, WORD& key, TShiftState shift) {
  if (edit.GetDroppedDown() || key != VK_RETURN || shift != TShiftState(ssCtrl)) return false;
  if (edit.GetActivePopup()) {
    edit.DropDown();
    return KeyUsed(key);
  }
  if (edit.GetEditStyle() != esEllipsis && edit.GetEditStyle() != esDropDown) return false;
  if (TCustomVAZideRu* grid = edit.GetDataGrid()) grid->EditButtonClick();
  return KeyUsed(key);
}

// The open calculator takes Enter and Backspace as its own keys; Esc closes it.
bool CalculatorPopupKey(TDBGridInplaceEdit& edit, WORD& key) {
  if (!edit.GetDroppedDown() || edit.GetActivePopup() != edit.GetCalculator()) return false;
  if (key == VK_RETURN || key == VK_BACK) {
    edit.GetCalculator()->ProcessKey(QChar(key == VK_RETURN ? 13 : 8));
    return KeyUsed(key);
  }
  if (key != VK_ESCAPE) return false;
  edit.CloseUp(false);
  return KeyUsed(key);
}

// The open pick list takes the arrows and page keys (not with Shift), Ctrl+Home and Ctrl+End; the
// editor shows the entry it moves to.
bool PickListPopupKey(TDBGridInplaceEdit& edit, WORD& key, TShiftState shift) {
  TPopupListboxEh* pickList = edit.GetPickListBox();
  if (!edit.GetDroppedDown() || edit.GetActivePopup() != pickList) return false;
  const bool paging = !shift.Contains(ssShift) && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT);
  const bool ends = shift.Contains(ssCtrl) && (key == VK_HOME || key == VK_END);
  if (!paging && !ends) return false;
  pickList->Perform(WM_KEYDOWN, key, 0);
  int index = pickList->GetItemIndex();
  if (index >= 0 && pickList->GetItems()->Get(index) != edit.GetText()) edit.SetText(pickList->GetItems()->Get(index));
  return KeyUsed(key);
}

// The open calendar moves its date by the arrow and page keys.
bool CalendarPopupKey(TDBGridInplaceEdit& edit, WORD& key) {
  TPopupMonthCalendarEh* calendar = edit.GetCalendar();
  if (!edit.GetDroppedDown() || edit.GetActivePopup() != calendar) return false;
  TDateTime date = calendar->GetDate();
  if (!CalendarDateForKey(key, false, date)) return false;
  calendar->SetDate(date);
  return KeyUsed(key);
}

}  // namespace

bool LookupKeyFieldsModifiable(TField* lookupField) {
  if (!lookupField || lookupField->GetKeyFields().isEmpty() || !lookupField->GetDataSet()) return false;
  QList<TField*> keys;
  lookupField->GetDataSet()->GetFieldList(keys, lookupField->GetKeyFields());
  if (keys.isEmpty()) return false;
  for (TField* k : keys)
    if (!k->GetCanModify()) return false;
  return true;
}

bool TDBGridInplaceEdit::ColumnWordWrap(TCustomVAZideRu* grid, TColumnEh* column, int cellHeight) {
  if (!column->GetWordWrap()) return false;
  if (grid->GetRowPanel()->GetActive()) return column->GetInRowLineHeight() > 1;
  // A row tall enough for a second line of the column's font wraps its text.
  TCanvas canvas;
  canvas.GetFont()->Assign(column->GetFont());
  return cellHeight >= 2 * canvas.TextHeight(QStringLiteral("Wg"));
}

// ---- the grid's side ----

TInplaceEdit* TCustomVAZideRu::CreateEditor() {
  auto* editor = new TDBGridInplaceEdit(this);
  // The editor composes with the grid's input method, set for the current column (SetIme).
  editor->SetImeName(GetImeName());
  editor->SetImeMode(GetImeMode());
  return editor;
}

void TCustomVAZideRu::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}

// ---- the editor ----

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* aOwner) : TInplaceEdit(aOwner) {}

TCustomVAZideRu* TDBGridInplaceEdit::GetDataGrid() const { return dynamic_cast<TCustomVAZideRu*>(Grid()); }

TDBGridInplaceEditStyleEh TDBGridInplaceEdit::ColumnEditStyle(TCustomVAZideRu* grid, TColumnEh* column) {
  if (!column) return esSimple;
  TField* field = column->GetField();
  switch (column->GetButtonStyle()) {
    case cbsNone: return esSimple;
    case cbsEllipsis: return esEllipsis;
    case cbsUpDown: return esUpDown;
    case cbsDropDown: return esDropDown;
    case cbsAltUpDown: return esAltUpDown;
    case cbsAltDropDown: return IsDateType(field) ? esAltCalendar : esAltDropDown;
    case cbsAuto: break;
  }
  if (!field) return esSimple;
  if (field->GetFieldKind() == fkLookup) {
    TGridDataLinkEh* link = grid->GetDataLink();
    bool editable = LookupKeyFieldsModifiable(field) && !column->GetReadOnly() && !grid->GetReadOnly() &&
                    link->GetActive() && !link->GetReadOnly();
    return editable ? esLookupList : esSimple;
  }
  if (column->GetPickList()->GetCount() > 0 && !column->GetReadOnly()) return esPickList;
  if (IsDateType(field) && !column->GetReadOnly()) return esCalendar;
  return esSimple;
}

TDBGridInplaceEditStyleEh TDBGridInplaceEdit::ColumnImplicitEditStyle(TCustomVAZideRu* grid, TColumnEh* column) {
  if (!grid || !column) return esSimple;
  // A cell nothing may be typed into shows no button that promises a choice.
  const bool columnReadOnly = column->GetAssignedValues().Contains(cvReadOnly) && column->GetReadOnly();
  TGridDataLinkEh* link = grid->GetDataLink();
  if (columnReadOnly || grid->GetReadOnly() || !link->GetActive() || link->GetReadOnly()) return esSimple;
  TField* field = column->GetField();
  if (column->GetButtonStyle() != cbsAuto || !field || field->GetFieldKind() != fkLookup)
    return ColumnEditStyle(grid, column);
  // The designer sees the lookup button before the key fields are in place.
  TDataSet* dataSet = field->GetDataSet();
  const bool keysEditable = LookupKeyFieldsModifiable(field) || grid->InState(csDesigning);
  return dataSet && dataSet->GetActive() && !field->GetKeyFields().isEmpty() && keysEditable ? esLookupList : esSimple;
}

bool TDBGridInplaceEdit::IsCalculatorStyle() const {
  if (FEditStyle != esDropDown && FEditStyle != esAltDropDown) return false;
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  return column && IsNumericField(column->GetField());
}

void TDBGridInplaceEdit::SetEditStyle(TDBGridInplaceEditStyleEh value) {
  FEditStyle = value;
  FActivePopup = nullptr;
  switch (value) {
    case esPickList:
      if (!FPickList) {
        FPickList = new TPopupListboxEh(this);
        FPickList->SetVisible(false);
        FPickList->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
          if (button != mbLeft) return;
          const TRect r = FPickList->GetClientRect();
          CloseUp(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
        };
      }
      FActivePopup = FPickList;
      break;
    case esCalendar:
    case esAltCalendar:
      if (!FCalendar) {
        FCalendar = new TPopupMonthCalendarEh(this);
        FCalendar->SetVisible(false);
      }
      FActivePopup = FCalendar;
      break;
    case esLookupList:
      if (TColumnEh* column = GetDataGrid() ? GetDataGrid()->GetCurrentColumn() : nullptr)
        FActivePopup = LookupListPopup(column);
      break;
    default:
      if (!IsCalculatorStyle()) break;
      FActivePopup = GetPopupCalculator();
      break;
  }
}

TPopupCalculatorEh* TDBGridInplaceEdit::GetPopupCalculator() {
  if (!FCalculator) {
    FCalculator = new TPopupCalculatorEh(this);
    FCalculator->SetVisible(false);
  }
  return FCalculator;
}

void TDBGridInplaceEdit::UpdateContents() {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) {
    SetEditStyle(esSimple);
    TInplaceEdit::UpdateContents();
    return;
  }
  FLoading = true;
  auto loaded = Finally([&] { FLoading = false; });
  SetEditStyle(ColumnEditStyle(grid, column));
  GetFont()->Assign(column->GetFont());
  // The cell-parameter events may give the editor its colour, text, image and read-only state.
  TColCellParamsEh* params = grid->GetCellParams();
  const bool readOnly = !column->CanModify(false);
  params->Background = column->GetColor();
  params->Font = GetFont();
  params->State = TGridDrawState{gdFocused};
  params->Text = column->GetEditText();
  params->ReadOnly = readOnly;
  params->ImageIndex = column->GetImageIndex();
  grid->GetCellParams(column, params->Font, params->Background, params->State);
  if (!grid->IsLoading()) column->GetColCellParams(true, params);
  SetColor(params->Background);
  FImageIndex = params->ImageIndex;
  // A cell the grid will not write (a read-only field or dataset, a large object that is not
  // shown as memo text) opens read-only, and so does one the column's parameter event makes
  // read-only: no cell takes typing that is then dropped. The event's word decides.
  SetReadOnly(params->ReadOnly);
  const String text = params->Text;
  SetText(String());
  SetEditMask(column->GetEditMask());
  SetText(text);
  SetMaxLength(grid->GetEditLimit());
  grid->SetGridEditText(GetText());
  if (FMRUDroppedDown) MRUListCloseUp(false);
  // The current cell's height decides, not the editor's: a one-line editor is sized to its text.
  FWordWrap = ColumnWordWrap(grid, column, grid->CellRect(grid->GetCol(), grid->GetRow()).Height());
  SetMultiLine(FWordWrap);
  UpdateDecorations();
}

void TDBGridInplaceEdit::Change() {
  TInplaceEdit::Change();
  if (FLoading) return;
  UpdateDecorations();
  TCustomVAZideRu* grid = GetDataGrid();
  if (grid && GetText() != grid->GetGridEditText()) grid->SetEditText(grid->GetCol(), grid->GetRow(), GetText());
  if (!FCodeTextChange) UserChange();
}

double TDBGridInplaceEdit::CalculatorStartValue(const String& text) {
  double value = 0;
  // An empty text or one that is no number starts the calculator at 0.
  if (!TryStrToFloat(text.trimmed(), value)) return 0;
  return value;
}

void TDBGridInplaceEdit::ShowPopup(TWinControl* popup) {
  popup->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  const TPoint at = AlignDropDownWindowRect(host, popup, UseRightToLeftAlignment() ? daRight : daLeft);
  SetWindowPos(popup, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TDBGridInplaceEdit::DropDown() {
  if (FDroppedDown || !FActivePopup) return;
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) return;
  if (FActivePopup == FPickList) {
    FPickList->SetColor(GetColor());
    FPickList->GetFont()->Assign(GetFont());
    TStrings* pick = column->GetPickList();
    int count = pick->GetCount();
    if (column->GetKeyList()->GetCount() > 0) count = std::min(count, column->GetKeyList()->GetCount());
    auto rows = std::make_unique<TStringList>();
    for (int i = 0; i < count; ++i) rows->Add(pick->Get(i));
    FPickList->GetItems()->Assign(rows.get());
    FPickList->SetItemHeight(FPickList->GetTextHeight());
    FPickList->SetRowCount(std::max(1, std::min(count, column->GetDropDownRows())));
    TField* field = column->GetField();
    FPickList->SetItemIndex(field && field->IsNull() ? -1 : rows->IndexOf(GetText()));
    TCanvas canvas;
    canvas.GetFont()->Assign(GetFont());
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, canvas.TextWidth(rows->Get(i)));
    FPickList->SetWidth(std::max(GetWidth(), widest + 4 + FPickList->GetBorderSize()));
    FPickList->SetSizeChanged(false);
  } else if (FActivePopup == FCalendar) {
    TDateTime date = Date();
    TDateTime typed = 0;
    TField* field = column->GetField();
    if (GetText().trimmed().isEmpty())
      date = Date();
    else if (TryStrToDateTime(GetText(), typed))
      date = typed;
    else if (field && !field->IsNull() && double(field->GetAsDateTime()) != 0)
      date = field->GetAsDateTime();
    FCalendar->SetDate(DateOf(date));
  } else if (FActivePopup == FCalculator) {
    FCalculator->SetFlat(grid->GetFlat());
    FCalculator->SetValue(Variant(CalculatorStartValue(GetText())));
    SetSelLength(0);
  } else if (FActivePopup == FDataList && !PrepareLookupList(column)) {
    return;
  }
  if (FMRUDroppedDown) MRUListCloseUp(false);
  ShowPopup(FActivePopup);
  FDroppedDown = true;
  if (FMainButton) FMainButton->SetAlwaysDown(true);
  Invalidate();
}

void TDBGridInplaceEdit::CloseUp(bool accept) {
  if (!FDroppedDown || !FActivePopup) return;
  if (FActivePopup->Focused()) SetFocus();
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  Variant chosen = Null();
  if (FActivePopup == FPickList) chosen = TakePickListChoice(FPickList, column);
  if (FActivePopup == FDataList) chosen = TakeLookupChoice(column);
  ShowWindow(FActivePopup, SW_HIDE);
  FDroppedDown = false;
  if (FMainButton) FMainButton->SetAlwaysDown(false);
  Invalidate();
  if (FActivePopup == FDataList) {
    auto release = Finally([&] { ReleaseLookupList(); });
    if (!grid || !column) return;
    if (accept)
      AcceptLookupChoice(grid, column, chosen);
    else
      SetText(grid->GetGridEditText());
    return;
  }
  if (!grid || !column) return;
  if (!accept) {
    // Escape gives the editor back the text it had before the drop-down.
    if (FActivePopup == FPickList) SetText(grid->GetGridEditText());
    return;
  }
  if (FActivePopup == FPickList)
    AcceptPickListChoice(*this, grid, column, chosen);
  else if (FActivePopup == FCalendar)
    AcceptCalendarDate(*this, grid, column);
  else if (FActivePopup == FCalculator)
    AcceptCalculatorValue(*this, grid, column);
}

// ---- the main button ----

void TDBGridInplaceEdit::BoundsChanged() {
  TInplaceEdit::BoundsChanged();
  TCustomVAZideRu* grid = GetDataGrid();
  if (grid && grid->GetCurrentColumn()) {
    FWordWrap = ColumnWordWrap(grid, grid->GetCurrentColumn(), grid->CellRect(grid->GetCol(), grid->GetRow()).Height());
    SetMultiLine(FWordWrap);
  }
  LayoutEditButtons();
  UpdateDecorations();
  if (!HandleAllocated()) return;
  TRect r = CalcEditRect();
  Perform(EM_SETRECTNP, 0, LPARAM(&r));
  Perform(EM_SCROLLCARET, 0, 0);
  // The input method composes where the text is, not over the buttons or the image.
  ImmSetCompositionWindow(this, r);
}

void TDBGridInplaceEdit::EditButtonDown(bool topButton) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) return;
  if (column->OnEditButtonDown) {
    bool autoRepeat = false, handled = false;
    column->OnEditButtonDown(FMainButton, topButton, autoRepeat, handled);
    if (handled) return;
  }
  if (FEditStyle == esUpDown || FEditStyle == esAltUpDown) {
    if (!column->CanModify(true)) return;
    if (column->GetEditText() != GetText()) {
      column->SetEditText(GetText());
      grid->UpdateData();
    }
    double step = topButton ? column->GetIncrement() : -column->GetIncrement();
    if (column->GetColumnType() != ctCommon) step = -step;
    column->SetNextFieldValue(step);
    return;
  }
  if (FDroppedDown) return;
  DropDown();
  FNoClickCloseUp = FDroppedDown;
}

void TDBGridInplaceEdit::EditButtonClick() {
  TCustomVAZideRu* grid = GetDataGrid();
  if (grid && (FEditStyle == esEllipsis || FEditStyle == esDropDown || FEditStyle == esAltDropDown))
    grid->EditButtonClick();
  bool handled = false;
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (column && column->OnEditButtonClick) column->OnEditButtonClick(FMainButton, handled);
  if (!handled && FDroppedDown && !FNoClickCloseUp) CloseUp(false);
  FNoClickCloseUp = false;
}

// ---- keys ----

void TDBGridInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
  const bool alt = shift.Contains(ssAlt);
  // An Enter or Esc used here is not typed as well: its character is dropped.
  const WORD pressed = key;
  auto dropChar = Finally([&] { FDropNextChar = (pressed == VK_RETURN || pressed == VK_ESCAPE) && key == 0; });
  // Enter and Esc over the open recent values are theirs: the character that follows closes them.
  if (FMRUDroppedDown && (key == VK_RETURN || key == VK_ESCAPE)) return;
  if (RecentValuesKey(*this, key, shift)) return;
  if (alt && (key == VK_DOWN || key == VK_UP)) {
    if (FDroppedDown)
      CloseUp(true);
    else
      DropDown();
    key = 0;
    return;
  }
  if (CtrlEnterKey(*this, key, shift)) return;
  if (CalculatorPopupKey(*this, key)) return;
  if (FDroppedDown && !alt && (key == VK_ESCAPE || key == VK_RETURN)) {
    CloseUp(key == VK_RETURN);
    key = 0;
    return;
  }
  if (LookupListKey(key, shift)) return;
  if (PickListPopupKey(*this, key, shift)) return;
  if (CalendarPopupKey(*this, key)) return;
  if (EditorKeyDown(key, shift) || key == 0) return;
  TInplaceEdit::KeyDown(key, shift);
}

bool TDBGridInplaceEdit::DropDownMessage(TMessage& message, TWinControl* dropDown, void (TDBGridInplaceEdit::*close)()) {
  switch (message.Msg) {
    case WM_KILLFOCUS: {
      auto* to = reinterpret_cast<TWinControl*>(message.WParam);
      if (to != dropDown && !(to && dropDown->ContainsControl(to))) (this->*close)();
      return false;
    }
    case CM_CANCELMODE: {
      // A press on another control (LParam) closes the list; one on the editor or in the list does not.
      auto* sender = reinterpret_cast<TControl*>(message.LParam);
      if (sender && sender != this && !ContainsControl(sender) && sender != dropDown && !dropDown->ContainsControl(sender))
        (this->*close)();
      return false;
    }
    case CM_WANTSPECIALKEY:
      if (message.WParam != VK_RETURN && message.WParam != VK_ESCAPE) return false;
      message.Result = 1;
      return true;
    default: return false;
  }
}

void TDBGridInplaceEdit::CancelRecentValues() { MRUListCloseUp(false); }
void TDBGridInplaceEdit::CancelDropDown() { CloseUp(false); }

void TDBGridInplaceEdit::WndProc(TMessage& message) {
  if (FMRUDroppedDown && FMRUListControl &&
      DropDownMessage(message, FMRUListControl, &TDBGridInplaceEdit::CancelRecentValues))
    return;
  if (FDroppedDown && FActivePopup) {
    if (message.Msg == WM_MOUSEWHEEL || message.Msg == CM_MOUSEWHEEL) {
      // The wheel scrolls the open list, not the grid under it.
      FActivePopup->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
      message.Result = 1;
      return;
    }
    if (DropDownMessage(message, FActivePopup, &TDBGridInplaceEdit::CancelDropDown)) return;
  }
  TInplaceEdit::WndProc(message);
}
