// The drop-down lists of the in-title filter: what they offer (sort entries, commands, the
// column's distinct values with check boxes), how the entries draw and act, the filter-row
// editor's list, and the list that opens under a title when the filter lives in the titles.
#include "grid/datagrid/VAZideRuSTFilter.h"

#include "grid/base/LibConstsEh.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "grid/datagrid/VAZideRuAddOns.h"
#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// Pen colour of the horizontal rule that the separator entry draws across the middle of its row.
constexpr TColor kFilterListLineColor = TColor(0xC0C0C0);

// The column is found through the list's owner, so this yields the in-title column's filter for a
// grid-owned list and the editor column's filter for an editor-owned list; a null result makes
// every data-entry handler below do nothing.
TSTColumnFilterEh* FilterOf(TPopupListboxEh* listbox) {
  TColumnEh* column = TDBGridFilterPopupListboxItemEh::GetColumn(listbox);
  return column ? column->GetSTFilter() : nullptr;
}

// The highlight colours are used only when the row is both focusable and selected; the brush and
// font colours stay set afterwards, so the text drawn next uses them.
void FillItemBackground(TPopupListboxEh* sender, const TRect& aRect, TOwnerDrawState state, bool focusable) {
  TCanvas* canvas = sender->GetCanvas();
  const bool selected = focusable && state.Contains(odSelected);
  canvas->GetBrush()->SetColor(selected ? clHighlight : sender->GetColor());
  canvas->GetFont()->SetColor(selected ? clHighlightText : sender->GetFont()->GetColor());
  canvas->FillRect(aRect);
}

// The text of an entry after a box of DefaultCheckBoxWidth at its left (right in right-to-left).
void DrawTextAfterBox(TPopupListboxEh* sender, int itemIndex, const TRect& aRect) {
  TCanvas* canvas = sender->GetCanvas();
  const String text = sender->GetItems()->Get(itemIndex);
  // The gap between box and text is two pixels: with a box width of 13, for example, left-to-right
  // text starts at aRect.Left + 15.
  const int indent = DefaultCheckBoxWidth + 2;
  if (sender->UseRightToLeftAlignment()) {
    TRect r = aRect;
    r.Right -= indent;
    // In right-to-left layout the text is right-aligned to the shortened rectangle: it starts at
    // r.Right minus its own width.
    canvas->TextRect(r, r.Right - canvas->TextWidth(text), r.Top, text);
    return;
  }
  TRect r = aRect;
  r.Left += indent;
  canvas->TextRect(r, r.Left, r.Top, text);
}

// A full-height strip of DefaultCheckBoxWidth on the leading side of the row: the left edge
// normally, the right edge in right-to-left layout.
TRect BoxRect(TPopupListboxEh* sender, const TRect& aRect) {
  if (sender->UseRightToLeftAlignment()) return TRect(aRect.Right - DefaultCheckBoxWidth, aRect.Top, aRect.Right, aRect.Bottom);
  return TRect(aRect.Left, aRect.Top, aRect.Left + DefaultCheckBoxWidth, aRect.Bottom);
}

// inItemPos is relative to the item, so only X matters; a negative X is never inside the box, and
// in right-to-left layout the box is measured back from the list's client width.
bool InCheckBox(TPopupListboxEh* sender, TPoint inItemPos) {
  if (inItemPos.X < 0) return false;
  if (sender->UseRightToLeftAlignment()) return inItemPos.X >= sender->GetClientWidth() - DefaultCheckBoxWidth;
  return inItemPos.X < DefaultCheckBoxWidth;
}

// After a command: the filter goes to the dataset when the grid applies at once.
void ApplyAfterCommand(TCustomVAZideRu* grid) {
  if (!grid) return;
  TVAZideRuCenter* center = grid->GetCenter();
  if ((center && center->GetFilterEditCloseUpApplyFilter()) || grid->GetSTFilter()->GetInstantApply())
    grid->SetDataFilter();
}

}  // namespace

// ---- the shared entries ----

TPopupListboxItemEhLine* FilterListLineItem() {
  // One shared instance serves every list, so the entry keeps no per-list state; pressed row and
  // checks live in the column's filter instead.
  static TPopupListboxItemEhLine item;
  return &item;
}

TPopupListboxItemEhSort* FilterListSortItem(TSortMarkerEh marker) {
  // Two shared instances; any marker other than smUpEh yields the descending entry.
  static TPopupListboxItemEhSort descending(smDownEh), ascending(smUpEh);
  return marker == smUpEh ? &ascending : &descending;
}

TPopupListboxItemEhSpec* FilterListSpecItem(TPopupListboxItemEhSpecType type) {
  // The type itself is the index, so each element's position must equal the value of the type it
  // is built with, and only those six types may be asked for.
  static TPopupListboxItemEhSpec items[] = {
      TPopupListboxItemEhSpec(ptFilterSpecItemClearFilter), TPopupListboxItemEhSpec(ptFilterSpecItemAll),
      TPopupListboxItemEhSpec(ptFilterSpecItemEmpties),     TPopupListboxItemEhSpec(ptFilterSpecItemNotEmties),
      TPopupListboxItemEhSpec(ptFilterSpecItemDialog),      TPopupListboxItemEhSpec(ptFilterApply)};
  return &items[type];
}

TPopupListboxItemEhData* FilterListDataItem() {
  // The shared marker object that LoadInplaceFilterValues attaches to every row left without an
  // entry, which makes those rows the checkable values.
  static TPopupListboxItemEhData item;
  return &item;
}

// A grid owner means the list under a title, so its in-title filter column is used; an editor
// owner gives the editor's column; a null list or any other owner gives null.
TColumnEh* TDBGridFilterPopupListboxItemEh::GetColumn(TPopupListboxEh* listbox) {
  if (!listbox) return nullptr;
  TComponent* owner = listbox->GetOwner();
  if (auto* grid = dynamic_cast<TCustomVAZideRu*>(owner)) return grid->GetInTitleFilterColumn();
  if (auto* editor = dynamic_cast<TInplaceFilterEditEh*>(owner)) return editor->GetColumn();
  return nullptr;
}

TCustomVAZideRu* TDBGridFilterPopupListboxItemEh::GetGrid(TPopupListboxEh* listbox) {
  TColumnEh* column = GetColumn(listbox);
  return column ? column->GetGrid() : nullptr;
}

// ---- entry kinds ----

void TPopupListboxItemEhLine::DrawItem(TPopupListboxEh* sender, int, TRect aRect, TOwnerDrawState) {
  // Separator rows never show selection: the whole row is filled with the list colour, then a
  // one-pixel line runs at the vertical midpoint, e.g. y = 28 for a row from 20 to 36.
  TCanvas* canvas = sender->GetCanvas();
  canvas->GetBrush()->SetColor(sender->GetColor());
  canvas->FillRect(aRect);
  const int y = (aRect.Top + aRect.Bottom) / 2;
  canvas->GetPen()->SetColor(kFilterListLineColor);
  canvas->GetPen()->SetWidth(1);
  canvas->MoveTo(aRect.Left, y);
  canvas->LineTo(aRect.Right, y);
}

void TPopupListboxItemEhLine::MouseUp(TPopupListboxEh*, int, TPoint, TMouseButton, TShiftState, bool& isCloseListbox) {
  // Releasing the mouse on a separator keeps the list open, so the rule cannot be chosen.
  isCloseListbox = false;
}

void TPopupListboxItemEhSort::DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) {
  FillItemBackground(sender, aRect, state, true);
  // The sort marker: a small triangle pointing up (ascending entry) or down, centred in the box.
  TCanvas* canvas = sender->GetCanvas();
  const TRect box = BoxRect(sender, aRect);
  // Centre of the marker box; the triangle's rows are placed around cy.
  const int cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
  canvas->GetPen()->SetColor(canvas->GetFont()->GetColor());
  canvas->GetPen()->SetWidth(1);
  // Four rows of growing width: row i covers cx - i to cx + i, the + 1 is there because LineTo
  // leaves out its end point, so the widest row (i = 3) is seven pixels. For the up marker the
  // rows go down from cy - 2 to cy + 1, widening, which makes the apex point up; for the down
  // marker they go up from cy + 1, so it points down.
  for (int i = 0; i < 4; ++i) {
    const int y = FMarker == smUpEh ? cy - 2 + i : cy + 1 - i;
    canvas->MoveTo(cx - i, y);
    canvas->LineTo(cx + i + 1, y);
  }
  DrawTextAfterBox(sender, itemIndex, aRect);
}

void TPopupListboxItemEhSort::Execute(TPopupListboxEh* sender, int, TPoint, TShiftState) {
  // Without a column or grid the entry does nothing.
  TColumnEh* column = GetColumn(sender);
  TCustomVAZideRu* grid = column ? column->GetGrid() : nullptr;
  if (!grid) return;
  // The list of a group-panel button sorts that level's groups, not the records.
  if (TGridDataGroupLevelEh* level = grid->GetInTitleFilterGroupLevel();
      level && sender == grid->GetInTitleFilterListbox()) {
    // Group ordering is changed only when a group level is set and this very list is the grid's
    // in-title list; the editor's list always sorts the column.
    grid->FilterListSortGroupLevel(level, FMarker == smUpEh ? soAscEh : soDescEh);
  } else {
    // The ascending entry (smUpEh) sorts ascending, which the title shows as smDownEh.
    column->GetTitle()->SetSortMarker(FMarker == smUpEh ? smDownEh : smUpEh);
  }
  // Called after either branch so the grid reacts to the changed marking or group order.
  grid->FilterListSortMarkingChanged();
}

void TPopupListboxItemEhSpec::DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) {
  // Command rows draw an empty box area in the list colour, so a selected row's highlight does not
  // run under the box.
  FillItemBackground(sender, aRect, state, true);
  TCanvas* canvas = sender->GetCanvas();
  const TColor text = canvas->GetFont()->GetColor();
  const TColor brush = canvas->GetBrush()->GetColor();
  canvas->GetBrush()->SetColor(sender->GetColor());
  canvas->FillRect(BoxRect(sender, aRect));
  // The highlight brush and font colour are restored after filling the box so the text is drawn in
  // the row's selection colours.
  canvas->GetBrush()->SetColor(brush);
  canvas->GetFont()->SetColor(text);
  DrawTextAfterBox(sender, itemIndex, aRect);
}

// Each command acts on the column's filter; without a column or grid nothing happens.
void TPopupListboxItemEhSpec::Execute(TPopupListboxEh* sender, int, TPoint, TShiftState) {
  TColumnEh* column = GetColumn(sender);
  TCustomVAZideRu* grid = column ? column->GetGrid() : nullptr;
  if (!grid) return;
  TSTColumnFilterEh* filter = column->GetSTFilter();
  switch (FType) {
    case ptFilterSpecItemClearFilter:
      // Clearing resets the grid's filters and applies at once, which is why this case is left out
      // of ApplyAfterCommand below.
      grid->ClearFilter();
      grid->SetDataFilter();
      break;
    // The empty expression drops the condition, =Null keeps empty values and <>Null keeps
    // non-empty ones; the data is filtered afterwards only if ApplyAfterCommand allows it.
    case ptFilterSpecItemAll: filter->SetExpressionStr(String()); break;
    case ptFilterSpecItemEmpties: filter->SetExpressionStr(QStringLiteral("=Null")); break;
    case ptFilterSpecItemNotEmties: filter->SetExpressionStr(QStringLiteral("<>Null")); break;
    case ptFilterSpecItemDialog: {
      TInplaceFilterEditEh* editor = grid->GetFilterEditor();
      // A visible filter-row editor first has its text taken into the column's filter with
      // SetFilterValue, before the dialog opens.
      if (editor && editor->GetVisible()) grid->SetFilterValue(column->GetIndex());
      // The dialog path returns early: the data is filtered only when the dialog reports true and
      // the grid applies instantly, and the center's close-up setting plays no part here.
      if (VAZideRuAddOns().StartColumnFilterDialog(column) && grid->GetSTFilter()->GetInstantApply())
        grid->SetDataFilter();
      return;
    }
    case ptFilterApply: grid->SetDataFilter(); break;
  }
  // The clear and apply commands have just applied.
  if (FType != ptFilterSpecItemClearFilter && FType != ptFilterApply) ApplyAfterCommand(grid);
}

void TPopupListboxItemEhData::DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) {
  FillItemBackground(sender, aRect, state, true);
  TSTColumnFilterEh* filter = FilterOf(sender);
  // Checked, pressed and hot state all come from outside the shared entry: checks and the pressed
  // row from the column's filter, hot from the list's hover row, which is ignored while any
  // control holds the mouse capture.
  const bool checked = filter && filter->GetChecked(itemIndex);
  const bool pressed = filter && filter->GetPressedIndex() == itemIndex;
  const bool hot = sender->GetHotItemIndex() == itemIndex && !GetCaptureControl();
  const TColor text = sender->GetCanvas()->GetFont()->GetColor();
  const TColor brush = sender->GetCanvas()->GetBrush()->GetColor();
  TRect box = BoxRect(sender, aRect);
  // The pressed state is passed as 1 only for the row whose box is being held down.
  PaintButtonControlEh(sender->GetCanvas(), box, sender->GetColor(), bcsCheckboxEh, pressed ? 1 : 0, true, hot, true,
                       checked ? cbChecked : cbUnchecked);
  // Brush and font colours are put back after painting the check box so the text uses the row's
  // own colours.
  sender->GetCanvas()->GetBrush()->SetColor(brush);
  sender->GetCanvas()->GetFont()->SetColor(text);
  DrawTextAfterBox(sender, itemIndex, aRect);
}

void TPopupListboxItemEhData::MouseDown(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TMouseButton button,
                                        TShiftState) {
  TSTColumnFilterEh* filter = FilterOf(sender);
  // Only a left press inside the box marks a row as pressed; a press on the text leaves the
  // pressed row at -1, which MouseUp reads as a plain choice.
  if (!filter || button != mbLeft || !InCheckBox(sender, inItemPos)) return;
  filter->SetPressedIndex(itemIndex);
  sender->InvalidateIndex(itemIndex);
}

void TPopupListboxItemEhData::MouseMove(TPopupListboxEh* sender, int itemIndex, TPoint, TShiftState) {
  TSTColumnFilterEh* filter = FilterOf(sender);
  // Leaving the pressed row drops the press and repaints that row; coming back does not press it
  // again, so releasing afterwards changes nothing.
  if (!filter || filter->GetPressedIndex() < 0 || filter->GetPressedIndex() == itemIndex) return;
  const int pressed = filter->GetPressedIndex();
  filter->SetPressedIndex(-1);
  sender->InvalidateIndex(pressed);
}

void TPopupListboxItemEhData::MouseUp(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TMouseButton button,
                                      TShiftState shift, bool& isCloseListbox) {
  TSTColumnFilterEh* filter = FilterOf(sender);
  // With no row pressed the release counts as choosing the entry, and the list's close path then
  // runs it.
  if (!filter || filter->GetPressedIndex() < 0) {
    // A click on the text is a plain choice: the list closes with it.
    isCloseListbox = true;
    return;
  }
  const bool onPressed = filter->GetPressedIndex() == itemIndex;
  filter->SetPressedIndex(-1);
  sender->InvalidateIndex(itemIndex);
  isCloseListbox = false;
  // After a box press the list stays open in every case, but the check is toggled only when the
  // left button is released on the same row that was pressed.
  if (!onPressed || button != mbLeft) return;
  // With other checks kept, Execute adds to or removes from the checked set instead of replacing
  // it; the guard resets the flag when MouseUp returns.
  filter->SetKeepOtherChecks(true);
  auto plainAgain = Finally([&] { filter->SetKeepOtherChecks(false); });  // Enter still replaces
  Execute(sender, itemIndex, inItemPos, shift);
  // The toggled row becomes the selected one, so the keyboard continues from it.
  sender->SetItemIndex(itemIndex);
}

void TPopupListboxItemEhData::Execute(TPopupListboxEh* sender, int itemIndex, TPoint, TShiftState) {
  TSTColumnFilterEh* filter = FilterOf(sender);
  // Out-of-range rows, including -1 for no selection, are ignored.
  if (!filter || itemIndex < 0 || itemIndex >= sender->GetItems()->GetCount()) return;
  // While this flag is set, both close-up paths return early, so the list cannot close in the
  // middle of a toggle.
  filter->SetExecuting(true);
  auto done = Finally([&] { filter->SetExecuting(false); });
  std::vector<std::uint8_t>& states = filter->CheckStates();
  // The states grow to the row count with zeros if they are short; they are never shrunk here.
  if (int(states.size()) < sender->GetItems()->GetCount()) states.resize(sender->GetItems()->GetCount(), 0);
  // A plain choice replaces the values checked before.
  if (!filter->GetKeepOtherChecks()) std::fill(states.begin(), states.end(), 0);
  // Example: with rows 2 and 5 checked, a plain choice of 5 clears all and leaves only 5 checked,
  // while a kept toggle of 5 unchecks it and leaves 2.
  states[itemIndex] = states[itemIndex] ? 0 : 1;
  // The column's condition is then rebuilt from the check states over the list's rows.
  filter->UpdateFilterFromValuesCheckingState(sender->GetItems());
  sender->InvalidateIndex(itemIndex);
}

// ---- the filter-row editor ----

TInplaceFilterEditEh::TInplaceFilterEditEh(TComponent* aOwner) : TDBComboBoxEh(aOwner) {}

void TInplaceFilterEditEh::SetValueAndText(const Variant& value, const String& text) {
  // The text is set after the value, so the given text is what the box ends with.
  SetValue(value);
  SetText(text);
}

TRect TInplaceFilterEditEh::CalcEditRect() {
  TRect r = TDBComboBoxEh::CalcEditRect();
  // The editing area starts one pixel lower than the base combo box's.
  ++r.Top;
  return r;
}

void TInplaceFilterEditEh::TypeChar(Char ch) {
  Char key = ch;
  // The character first goes through KeyPress, so handlers can change it or cancel it by setting
  // it to zero.
  KeyPress(key);
  if (key.unicode() == 0) return;
  // This code deletes the selection, or with nothing selected the single character before the
  // caret; at the start of the text with no selection it deletes nothing.
  if (key.unicode() == 8) {
    if (GetSelLength() == 0 && GetSelStart() > 0) {
      SetSelStart(GetSelStart() - 1);
      SetSelLength(1);
    }
    SetSelText(String());
    return;
  }
  // Any other character replaces the selection.
  SetSelText(String(key));
}

void TInplaceFilterEditEh::DropDown() {
  // Opening an already open list does nothing, so its rows and checks are not reset.
  if (GetListVisible()) return;
  // The commands and values are read afresh each time: the other columns' conditions change them.
  GetItems()->Clear();
  TDBComboBoxEh::DropDown();
  // If the base class did not open the list, there is nothing to copy.
  if (!GetListVisible()) return;
  TPopupListboxEh* list = GetPopupList();
  // The selected row is saved before Assign and put back after it.
  const int index = list->GetItemIndex();
  // The rows are copied together with their entry objects, and UseItemObjects makes the list draw
  // and act through those objects.
  list->GetItems()->Assign(GetItems());
  list->SetUseItemObjects(true);
  list->SetItemIndex(index);
  // A left release closes with accept only when the entry allows closing and the pointer is still
  // inside the list's client area.
  list->OnMouseUp = [this, list](TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft || !list->GetIsCloseListbox()) return;
    if (PtInRect(list->GetClientRect(), TPoint(x, y))) CloseUp(true);
  };
}

void TInplaceFilterEditEh::CloseUp(bool accept) {
  // Closing is refused while the column's filter is running an entry, so the editor stays open
  // through a toggle.
  if (FColumn && FColumn->GetSTFilter()->GetExecuting()) return;
  TDBComboBoxEh::CloseUp(accept);
}

void TCustomVAZideRu::OnFilterGetItemsList(TObject*) {
  if (!FFilterEdit || !FFilterEdit->GetColumn()) return;
  TSTColumnFilterEh* filter = FFilterEdit->GetColumn()->GetSTFilter();
  // The checks follow the text in the editor, also when it was typed and not yet taken.
  if (FFilterEdit->GetText() != filter->GetExpressionStr()) SetFilterValue(FFilterEdit->GetColumn()->GetIndex());
  // The drop-down width goes in as a minimum, LoadInplaceFilterValues may widen it for long
  // command texts, and the result is written back.
  int width = FFilterEdit->GetDropDownBox()->GetWidth();
  LoadInplaceFilterValues(filter, FFilterEdit->GetItems(), width, FFilterEdit->GetPopupList());
  FFilterEdit->GetDropDownBox()->SetWidth(width);
  filter->UpdateValuesCheckingStateFromFilter(FFilterEdit->GetItems());
}

void TCustomVAZideRu::OnFilterClosingUp(TObject*, bool& accept) {
  if (!FFilterEdit || !FFilterEdit->GetColumn()) return;
  TColumnEh* column = FFilterEdit->GetColumn();
  TSTColumnFilterEh* filter = column->GetSTFilter();
  TPopupListboxEh* list = FFilterEdit->GetPopupList();
  // The pressed row is reset and the list's size is stored on the filter, so the next opening,
  // including the list under a title, starts from it.
  filter->SetPressedIndex(-1);
  filter->SetDropDownWidth(list->GetWidth());
  filter->SetDropDownRows(list->GetRowCount());
  // The keep-other-checks flag is cleared on every way out, accepted or not.
  auto clearKeep = Finally([&] { filter->SetKeepOtherChecks(false); });
  if (!accept) return;
  // The entry acts; its text does not replace the editor's.
  accept = false;
  const int index = list->GetItemIndex();
  // The selected row's entry runs as if chosen from the keyboard, with the position (-1, -1).
  if (TPopupListboxItemEh* item = list->SpecialItem(index)) item->Execute(list, index, TPoint(-1, -1), TShiftState());
}

void TCustomVAZideRu::OnFilterCloseUp(TObject*, bool accept) {
  // Closing applies the filter to the data only when accepted and the center asks for it.
  if (accept && FCenter && FCenter->GetFilterEditCloseUpApplyFilter()) SetDataFilter();
}

// ---- filling a list ----

void TCustomVAZideRu::DefaultFillSTFilterListValues(TColumnEh* column, TStrings* items) {
  // The grid's own center is used, otherwise the global one; with neither, nothing is added.
  TVAZideRuCenter* center = FCenter ? FCenter : VAZideRuCenter();
  if (!center) return;
  // Commands are added before the data values, so they stay at the top of the list.
  center->DefaultFillSTFilterListCommandValues(this, column, items);
  center->DefaultFillSTFilterListDataValues(this, column, items);
}

void TCustomVAZideRu::LoadInplaceFilterValues(TSTColumnFilterEh* filter, TStrings* items, int& width,
                                              TPopupListboxEh* listbox) {
  TColumnEh* column = filter->GetColumn();
  bool processed = false;
  // Grid event, column event and center are asked in that order; the first one that sets processed
  // stops the rest, and the default fill runs only if none did.
  if (OnFillSTFilterListValues) OnFillSTFilterListValues(this, column, items, processed);
  if (!processed && column->OnFillSTFilterListValues) column->OnFillSTFilterListValues(this, column, items, processed);
  if (!processed && FCenter) FCenter->FillSTFilterListValues(this, column, items, processed);
  if (!processed) DefaultFillSTFilterListValues(column, items);

  TPopupListboxItemEhData* data = FilterListDataItem();
  TCanvas canvas;
  canvas.GetFont()->Assign(listbox ? listbox->GetFont() : GetFont());
  const int border = listbox ? listbox->GetBorderSize() : 4;
  // Only rows that already carry an entry object other than the data entry widen the list, so
  // plain value rows are not measured; the width only grows. Example: text 80 + box 13 + scroll
  // bar 17 + border 2 + 4 gives 116.
  for (int i = 0; i < items->GetCount(); ++i) {
    TObject* object = items->GetObject(i);
    if (!object || object == data) continue;
    const int need = canvas.TextWidth(items->Get(i)) + DefaultCheckBoxWidth + GetSystemMetrics(SM_CXVSCROLL) +
                     border + 4;
    width = std::max(width, need);
  }
  filter->SetPressedIndex(-1);
  // Every row still without an object becomes a checkable value row.
  for (int i = 0; i < items->GetCount(); ++i)
    if (!items->GetObject(i)) items->PutObject(i, data);
  // Checks start all clear, with one slot per row; UpdateValuesCheckingStateFromFilter is called
  // afterwards by both callers.
  filter->CheckStates().assign(items->GetCount(), 0);
}

TSTFilterDefaultOperatorEh TVAZideRuCenter::GetSTFilterDefaultOperator(TCustomVAZideRu*, TColumnEh*,
                                                                       TSTOperandTypeEh type) {
  // Each operand type has its own stored default operator; botNon and any unlisted type get
  // fdoAuto.
  switch (type) {
    case botString: return FStringOperator;
    case botNumber: return FNumberOperator;
    case botDateTime: return FDateTimeOperator;
    case botBoolean: return FBooleanOperator;
    case botNon: break;
  }
  return fdoAuto;
}

void TVAZideRuCenter::FillSTFilterListValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items,
                                             bool& processed) {
  // Without a handler, processed stays as the caller set it.
  if (OnFillSTFilterListValues) OnFillSTFilterListValues(grid, column, items, processed);
}

void TVAZideRuCenter::DefaultFillSTFilterListValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items) {
  // This hands the work back to the grid, which calls the center's command and data fills, so
  // there is no loop.
  grid->DefaultFillSTFilterListValues(column, items);
}

void TVAZideRuCenter::DefaultFillSTFilterListCommandValues(TCustomVAZideRu* grid, TColumnEh* column,
                                                           TStrings* items) {
  // Sort entries and their separator appear only when the grid marks sorting itself and the title
  // works as a button.
  if (grid->GetOptionsEh().Contains(dghAutoSortMarking) && column->GetTitle()->GetTitleButton()) {
    items->AddObject(LoadResStringEh(_SSTFilterListItem_SortingByAscend), FilterListSortItem(smUpEh));
    items->AddObject(LoadResStringEh(_SSTFilterListItem_SortingByDescend), FilterListSortItem(smDownEh));
    items->AddObject(QStringLiteral("-"), FilterListLineItem());
  }
  items->AddObject(LoadResStringEh(_SSTFilterListItem_ClearFilter), FilterListSpecItem(ptFilterSpecItemClearFilter));
  // The apply command is offered only when the grid does not apply instantly.
  if (!grid->GetSTFilter()->GetInstantApply())
    items->AddObject(LoadResStringEh(_SSTFilterListItem_ApplyFilter), FilterListSpecItem(ptFilterApply));
  items->AddObject(LoadResStringEh(_SSTFilterListItem_CustomFilter), FilterListSpecItem(ptFilterSpecItemDialog));
  items->AddObject(LoadResStringEh(_SSTFilterListItem_All), FilterListSpecItem(ptFilterSpecItemAll));
  items->AddObject(LoadResStringEh(_SSTFilterListItem_NotEmpties), FilterListSpecItem(ptFilterSpecItemNotEmties));
  items->AddObject(LoadResStringEh(_SSTFilterListItem_Empties), FilterListSpecItem(ptFilterSpecItemEmpties));
}

void TVAZideRuCenter::DefaultFillSTFilterListDataValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items) {
  TDataSet* dataSet = grid->GetDataSet();
  // A dataset with registered features fills the values its own way; a grid without a dataset, or
  // a dataset without features, gets the standard fill.
  TDatasetFeaturesEh* features = dataSet ? GetDatasetFeaturesForDataSet(dataSet) : nullptr;
  if (features)
    features->FillSTFilterListDataValues(grid, column, items);
  else
    StandardFillSTFilterListDataValues(grid, column, items);
}

IMemTableDataFieldValueListEhPtr TColumnEh::GetCurrentFieldValueList() {
  // Kept in the filter, which drops it when its list source changes.
  TSTColumnFilterEh* filter = GetSTFilter();
  // A cached list is returned as is.
  if (IMemTableDataFieldValueListEhPtr kept = filter->GetCachedValueList()) return kept;
  IMemTableDataFieldValueListEhPtr values;
  TCustomVAZideRu* grid = GetGrid();
  // The filter's own list source takes precedence over the grid's memory table; with neither,
  // values stays null.
  if (filter->GetListSource())
    values = filter->GetFieldValueList();
  else if (IMemTableEh* table = grid ? grid->GetMemTable() : nullptr)
    values = table->GetFieldValueList(GetFieldName());
  // A null result is stored as well, but being null it is looked up again on the next call.
  filter->SetCachedValueList(values);
  return values;
}

void StandardFillSTFilterListDataValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items) {
  TSTColumnFilterEh* filter = column->GetSTFilter();
  IMemTableDataFieldValueListEhPtr values = column->GetCurrentFieldValueList();
  if (!values) return;
  // The list offers the values present under the other columns' conditions only.
  String otherConditions;
  {
    // The column's own condition is cleared so the expression below is built from the other
    // columns alone; the guard puts it back even if building throws.
    const String own = filter->GetExpressionStr();
    filter->InternalSetExpressionStr(String());
    auto restore = Finally([&] { filter->InternalSetExpressionStr(own); });
    otherConditions =
        GetExpressionAsFilterString(grid, GetOneExpressionAsLocalFilterString, nullptr, false, true).trimmed();
  }
  values->SetFilter(otherConditions);
  // New values are appended after the rows already present, such as the commands, and only those
  // new rows are translated below.
  const int first = items->GetCount();
  items->AddStrings(values->GetValues());
  TStrings* keys = column->GetKeyList();
  TStrings* picks = column->GetPickList();
  // Translation needs both the key list and the pick list; if either is empty the raw values stay.
  if (keys->GetCount() == 0 || picks->GetCount() == 0) return;
  for (int i = first; i < items->GetCount(); ++i) {
    // Example: keys "1", "2" with picks "Open", "Closed" show the value 2 as Closed; a key with no
    // pick at the same position stays untranslated.
    const int at = keys->IndexOf(items->Get(i));
    if (at >= 0 && at < picks->GetCount()) items->Put(i, picks->Get(at));
  }
}

// ---- the list under a title ----

TColumnEh* TCustomVAZideRu::FilterListColumn(TPopupListboxEh* listbox) {
  return TDBGridFilterPopupListboxItemEh::GetColumn(listbox);
}

TPopupListboxEh* TCustomVAZideRu::GetInTitleFilterListbox() {
  // The list is created on first use and then reused, owned by and parented to the grid, and stays
  // hidden until it drops down.
  if (FInTitleFilterListbox) return FInTitleFilterListbox;
  FInTitleFilterListbox = new TPopupListboxEh(this);
  FInTitleFilterListbox->SetVisible(false);
  FInTitleFilterListbox->SetParent(this);
  FInTitleFilterListbox->SetCtl3D(true);
  FInTitleFilterListbox->SetUseItemObjects(true);
  TPopupListboxEh* list = FInTitleFilterListbox;
  list->OnMouseUp = [this, list](TObject*, TMouseButton button, TShiftState, int x, int y) {
    // The release counts only for a left press that started inside the list; the flag is reset so
    // one press acts only once.
    if (button != mbLeft || !list->GetMouseDownInside()) return;
    list->SetMouseDownInside(false);
    if (!list->GetIsCloseListbox()) return;
    // Releasing outside the client area closes without running the entry.
    InTitleFilterListboxCloseUp(PtInRect(list->GetClientRect(), TPoint(x, y)));
  };
  list->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
    // The key is zeroed so the list does not also handle it; Escape closes without running the
    // selected entry and Return closes and runs it.
    if (key == VK_ESCAPE) {
      key = 0;
      InTitleFilterListboxCloseUp(false);
    } else if (key == VK_RETURN) {
      key = 0;
      InTitleFilterListboxCloseUp(true);
    }
  };
  list->OnKeyPress = [this, list](TObject*, Char& key) {
    // Space works like clicking the box: the current row toggles while the others keep their
    // checks.
    if (key != QChar(' ')) return;
    key = QChar(0);
    const int index = list->GetItemIndex();
    TPopupListboxItemEh* item = list->SpecialItem(index);
    if (!item) return;
    if (TColumnEh* column = FInTitleFilterColumn) column->GetSTFilter()->SetKeepOtherChecks(true);
    // Entries that want to close on execution close the list with accept instead, which runs them
    // through InTitleFilterListboxCloseUp.
    if (item->CloseOnExecute(list, index)) {
      InTitleFilterListboxCloseUp(true);
      return;
    }
    // Otherwise the entry runs and the list stays open; the keep flag stays set until an accepted
    // close-up or the next drop-down clears it.
    item->Execute(list, index, TPoint(-1, -1), TShiftState());
  };
  return FInTitleFilterListbox;
}

void TCustomVAZideRu::InTitleFilterListboxDropDown(TColumnEh* column) {
  if (!column) return;
  // An open list is closed without running its entry before the new one opens.
  if (FInTitleFilterListboxVisible) InTitleFilterListboxCloseUp(false);
  TRect r = FilterTitleCellRect(column);
  // When grid lines are shown the cell rectangle is extended by the line width, so the list aligns
  // with the outer edge of the line.
  if (FOptions.Contains(dgColLines)) r.Right += GetGridLineWidth();
  if (FOptions.Contains(dgRowLines)) r.Bottom += GetGridLineWidth();
  InTitleFilterListboxDropDownForRect(column, r);
  // The title is repainted so its filter button shows pressed.
  InvalidateTitle();
}

void TCustomVAZideRu::InTitleFilterListboxDropDownForGroupLevel(TGridDataGroupLevelEh* level) {
  TColumnEh* column = level ? level->GetColumn() : nullptr;
  if (!column) return;
  if (FInTitleFilterListboxVisible) InTitleFilterListboxCloseUp(false);
  InTitleFilterListboxDropDownForRect(column, level->GetGroupPanelRect());
  // The level is set only after the list has opened, because the close-up above clears it.
  FInTitleFilterGroupLevel = level;
  Invalidate();  // the level's button in the group panel shows pressed
}

bool TCustomVAZideRu::GroupPanelFilterButtonAt(int levelIndex, int x, int y) {
  // False in design mode, when the grid filter is hidden or not placed in the titles, or for a
  // level index outside the active levels.
  if (InState(csDesigning) || !FSTFilter->GetVisible() || FSTFilter->GetLocation() != stflInTitleFilterEh ||
      levelIndex < 0 || levelIndex >= FDataGrouping->ActiveGroupLevelsCount())
    return false;
  TGridDataGroupLevelEh* level = FDataGrouping->ActiveGroupLevels(levelIndex);
  TColumnEh* column = level->GetColumn();
  if (!column || !column->GetSTFilter()->GetVisible()) return false;
  // The button is the right strip of the level's button, as its title face draws it.
  TRect r = level->GetGroupPanelRect();
  // The level's rectangle is shrunk by one pixel, and by one more in fixed 3D style.
  InflateRect(r, -1, -1);
  if (FOptionsEh.Contains(dghFixed3D)) InflateRect(r, -1, -1);
  // The button never takes more than half the level's width. Example: a rectangle 98 wide with a
  // 16-pixel area has its button at x from r.Right - 16 up to r.Right; in right-to-left layout it
  // is the left strip, and an area of zero is never hit.
  const int width = std::min(column->GetTitle()->GetFilterButtonAreaWidth(), r.Width() / 2);
  const bool hit = UseRightToLeftAlignment() ? x < r.Left + width : x >= r.Right - width;
  return width > 0 && hit && y >= r.Top && y < r.Bottom;
}

bool TCustomVAZideRu::MouseDownInGroupPanelFilterButton(TMouseButton button, int levelIndex, int x, int y) {
  if (button != mbLeft || !GroupPanelFilterButtonAt(levelIndex, x, y)) return false;
  TGridDataGroupLevelEh* level = FDataGrouping->ActiveGroupLevels(levelIndex);
  TColumnEh* column = level->GetColumn();
  // A list that is open for this level, or was just closed by this same press, is closed;
  // otherwise the list opens, so the button toggles.
  const bool wasOpen = (FInTitleFilterListboxVisible && FInTitleFilterGroupLevel == level) ||
                       FFilterListClosedByPressLevel == level;
  // The closed-by-press mark serves one press only.
  FFilterListClosedByPressLevel = nullptr;
  if (wasOpen)
    InTitleFilterListboxCloseUp(false);
  else
    InTitleFilterListboxDropDownForGroupLevel(level);
  // Held after closing the list: closing cancels the grid's mouse state.
  FVAZideRuState = dgsTitleFilterButtonDown;
  // The column and level are stored so FilterButtonShownDown draws this button pressed while the
  // mouse is held.
  FFilterButtonDownCol = column->GetIndex();
  FFilterButtonDownLevel = level;
  Invalidate();
  return true;
}

bool TCustomVAZideRu::FilterButtonShownDown(TColumnEh* column, TGridDataGroupLevelEh* level) const {
  if (!column) return false;
  // A null level stands for the title button, so a title button and a group-panel button for the
  // same column are told apart.
  if (FInTitleFilterListboxVisible && FInTitleFilterColumn == column && FInTitleFilterGroupLevel == level) return true;
  return FVAZideRuState == dgsTitleFilterButtonDown && FFilterButtonDownCol == column->GetIndex() &&
         FFilterButtonDownLevel == level;
}

void TCustomVAZideRu::ReleaseFilterButton() {
  // A group-panel button needs the whole grid repainted; a title button needs only the titles.
  const bool panel = FFilterButtonDownLevel != nullptr;
  FFilterButtonDownCol = -1;
  FFilterButtonDownLevel = nullptr;
  if (panel)
    Invalidate();
  else
    InvalidateTitle();
}

void TCustomVAZideRu::FilterListSortGroupLevel(TGridDataGroupLevelEh* level, TSortOrderEh order) {
  // The level may have left the panel while its list was open.
  bool active = false;
  // Sorting applies only to a level still among the active ones, and only when its order actually
  // changes.
  for (int i = 0; i < FDataGrouping->ActiveGroupLevelsCount(); i++) active = active || FDataGrouping->ActiveGroupLevels(i) == level;
  if (!active || level->GetSortOrder() == order) return;
  // The current group node is taken before sorting and made current again afterwards, so the
  // selection stays on the same group.
  TGroupDataTreeNodeEh* current = GetCurGroupDataNode();
  level->SetSortOrder(order);
  if (current) CheckSetCurGroupDataNode(current, false);
  Invalidate();
}

// ---- the wheel, cancel mode and focus while a list is open ----

bool TCustomVAZideRu::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  // The cell editor's open drop-down list takes the wheel first.
  auto* editor = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
  if (editor && editor->GetVisible() && editor->GetDroppedDown()) {
    // The Shift and Ctrl state is passed as key flags and the delta in the high word, the layout
    // of a wheel message; a non-zero reply means the editor took the wheel.
    WPARAM keys = 0;
    if (shift.Contains(ssShift)) keys |= MK_SHIFT;
    if (shift.Contains(ssCtrl)) keys |= MK_CONTROL;
    if (editor->Perform(CM_MOUSEWHEEL, MAKEWPARAM(int(keys), wheelDelta), MAKELPARAM(mousePos.X, mousePos.Y)) != 0)
      return true;
  }
  if (FInTitleFilterListboxVisible && FInTitleFilterListbox) {
    // While the title list is open it gets the wheel, negative moving down, positive moving up; a
    // zero delta is swallowed.
    if (wheelDelta < 0) return FInTitleFilterListbox->DoMouseWheelDown(shift, mousePos);
    if (wheelDelta > 0) return FInTitleFilterListbox->DoMouseWheelUp(shift, mousePos);
    return true;
  }
  // A visible filter-row editor comes next, and the grid scrolls only when none of these takes the
  // wheel.
  if (FFilterEdit && FFilterEdit->GetVisible()) return FFilterEdit->WheelFromGrid(shift, wheelDelta, mousePos);
  return TCustomGridEh::DoMouseWheel(shift, wheelDelta, mousePos);
}

void TCustomVAZideRu::CMCancelMode(TCMCancelMode& message) {
  if (FFilterEdit) FFilterEdit->Perform(CM_CANCELMODE, message.WParam, message.LParam);
  TCustomGridEh::CMCancelMode(message);
  // The closed-by-press marks are cleared on every cancel, so they only ever describe the latest
  // one.
  FFilterListClosedByPressColumn = nullptr;
  FFilterListClosedByPressLevel = nullptr;
  if (!FInTitleFilterListboxVisible || !FInTitleFilterListbox) return;
  // LParam carries the control that caused the cancel; a cancel from the list or one of its
  // children leaves the list open.
  auto* sender = reinterpret_cast<TControl*>(message.LParam);
  TPopupListboxEh* list = FInTitleFilterListbox;
  if (sender && (sender == list || list->ContainsControl(sender))) return;
  if (sender == this) {
    TPoint cursor(0, 0);
    GetCursorPos(&cursor);
    const TPoint topLeft = list->ClientToScreen(TPoint(0, 0));
    const TRect onScreen(topLeft.X, topLeft.Y, topLeft.X + list->GetWidth(), topLeft.Y + list->GetHeight());
    // A press on the grid whose cursor lies over the list's screen rectangle is not outside the
    // list.
    if (PtInRect(onScreen, cursor)) return;
    // The press on the grid that closes the list may be on the button that opened it: that
    // press leaves the list closed instead of opening it again.
    FFilterListClosedByPressColumn = FInTitleFilterColumn;
    FFilterListClosedByPressLevel = FInTitleFilterGroupLevel;
  }
  // Any other cancel closes the list without running its entry.
  InTitleFilterListboxCloseUp(false);
}

void TCustomVAZideRu::WMKillFocus(TWMKillFocus& message) {
  TCustomGridEh::WMKillFocus(message);
  GridFocusChanged(false, reinterpret_cast<TWinControl*>(message.WParam));
  if (!FInTitleFilterListboxVisible || !FInTitleFilterListbox) return;
  auto* to = reinterpret_cast<TWinControl*>(message.WParam);
  // Focus moving into the list, one of its children or the cell editor keeps the list open; any
  // other focus loss closes it without running the entry.
  if (to && (to == FInTitleFilterListbox || FInTitleFilterListbox->ContainsControl(to))) return;
  if (to && to == InplaceEditor()) return;
  InTitleFilterListboxCloseUp(false);
}

// While the filter row is being edited its editor takes back the focus the grid gains; the
// editor itself hands the focus over when it is hidden.
void TCustomVAZideRu::FilterEditTakeFocusBack(TWinControl* from) {
  // Nothing happens outside filter-row edit mode, when focus came from the editor itself, or when
  // the editor is hidden, cannot take focus or already has it.
  if (!FFilterEditMode || !FFilterEdit || (from && (from == FFilterEdit || FFilterEdit->ContainsControl(from))) ||
      !FFilterEdit->GetVisible() || !FFilterEdit->CanFocus() || FFilterEdit->Focused())
    return;
  FFilterEdit->SetFocus();
}

void TCustomVAZideRu::InTitleFilterListboxDropDownForRect(TColumnEh* column, const TRect& cellRect) {
  TSTColumnFilterEh* filter = column->GetSTFilter();
  TPopupListboxEh* list = GetInTitleFilterListbox();
  // Each opening starts in plain-choice mode with an empty list and the width saved on the filter.
  filter->SetKeepOtherChecks(false);
  list->GetItems()->Clear();
  int width = filter->GetDropDownWidth();
  // The column is set before loading, because entries in a grid-owned list find their column
  // through the grid's in-title filter column.
  FInTitleFilterColumn = column;
  LoadInplaceFilterValues(filter, list->GetItems(), width, list);
  filter->UpdateValuesCheckingStateFromFilter(list->GetItems());
  list->SetColor(GetColor());
  list->GetFont()->Assign(GetFont());
  list->SetItemHeight(list->GetTextHeight());
  list->SetRowCount(filter->GetDropDownRows());
  // The list is never narrower than the column.
  list->SetWidth(std::max(width, column->GetWidth()));
  list->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(cellRect.Left, cellRect.Top));
  const TRect host(topLeft.X, topLeft.Y, topLeft.X + cellRect.Width(), topLeft.Y + cellRect.Height());
  const TPoint at = AlignDropDownWindowRect(host, list, daLeft);
  // The list is shown without being activated, so the grid keeps the focus.
  SetWindowPos(list, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (list->GetSizeGrip()) list->GetSizeGrip()->SetWindowVisible(true);
  FInTitleFilterListboxVisible = true;
  // The size-changed flag is reset so closing stores the size only if the list is resized while
  // open.
  list->SetSizeChanged(false);
}

void TCustomVAZideRu::InTitleFilterListboxCloseUp(bool accept) {
  TColumnEh* column = FInTitleFilterColumn;
  // Closing is refused while an entry runs, and that refusal leaves the level in place.
  if (column && column->GetSTFilter()->GetExecuting()) return;
  // The level is forgotten in every case, after the chosen entry has acted for it.
  auto forgetLevel = Finally([&] { FInTitleFilterGroupLevel = nullptr; });
  if (!FInTitleFilterListboxVisible || !FInTitleFilterListbox) return;
  TPopupListboxEh* list = FInTitleFilterListbox;
  // Any control holding the mouse capture gets a cancel, so no press stays half-done after the
  // list hides.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  const bool listFocused = list->Focused();
  ShowWindow(list, SW_HIDE);
  if (column && list->GetSizeChanged()) {
    column->GetSTFilter()->SetDropDownRows(list->GetRowCount());
    column->GetSTFilter()->SetDropDownWidth(list->GetWidth());
  }
  // Focus goes back to the grid only if the list had it.
  if (listFocused && GetVisible() && CanFocus()) SetFocus();
  FInTitleFilterListboxVisible = false;
  // The title under the mouse when the list opened is hot no more; the next move finds it again.
  FDataGrouping->SetHotTitle(-1, -1);
  // A hot cell in the title rows is forgotten as well.
  if (FHotTrackCell.X >= 0 && FHotTrackCell.Y < GetTitleRows()) {
    FHotTrackCell = GridCoord(-1, -1);
    FHotTrackInCellPos = TPoint(-1, -1);
  }
  if (FInTitleFilterGroupLevel)
    Invalidate();  // the group panel lies outside the cells
  else
    InvalidateTitle();
  // Without accept, or without a column, no entry runs.
  if (!accept || !column) return;
  const int index = list->GetItemIndex();
  TPopupListboxItemEh* item = list->SpecialItem(index);
  // Declared after the level guard, so the keep flag is cleared after the entry runs and just
  // before the level is forgotten.
  auto clearKeep = Finally([&] { column->GetSTFilter()->SetKeepOtherChecks(false); });
  if (item) item->Execute(list, index, TPoint(-1, -1), TShiftState());
}
