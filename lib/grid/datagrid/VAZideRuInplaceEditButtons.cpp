// The in-cell editor's buttons: the main button its edit style implies and the column's own
// edit buttons, laid from the cell's right edge inwards (the main button leftmost), each with a
// one-pixel separator in a flat grid, and what a press or click on a column button does.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/DBLookupGridsEh.h"
#include "ui/ExtCtrls.h"

#include <algorithm>

TEditButtonStyleEh TDBGridInplaceEdit::MainButtonStyle(TDBGridInplaceEditStyleEh style) {
  switch (style) {
    case esEllipsis: return ebsEllipsisEh;
    case esUpDown: return ebsUpDownEh;
    case esAltUpDown: return ebsAltUpDownEh;
    case esAltDropDown:
    case esAltCalendar: return ebsAltDropDownEh;
    default: return ebsDropDownEh;
  }
}

TEditButtonControlEh* TDBGridInplaceEdit::CreateEditButtonControl() {
  auto* button = new TEditButtonControlEh(this);
  button->SetBounds(0, 0, 10, 17);
  button->SetParent(this);
  return button;
}

void TDBGridInplaceEdit::LayoutEditButtons() {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  const bool flat = grid && grid->GetFlat();
  const int defaultWidth = flat ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
  TEditButtonsEh* columnButtons = column ? column->GetEditButtons() : nullptr;
  const size_t count = 1 + (columnButtons ? size_t(columnButtons->GetCount()) : 0);

  while (FEditButtonPairs.size() > count) {
    // Surplus pairs go with their controls.
    delete FEditButtonPairs.back().Button;
    delete FEditButtonPairs.back().Separator;
    FEditButtonPairs.pop_back();
  }
  while (FEditButtonPairs.size() < count) {
    TEditButtonPairEh pair;
    pair.Button = CreateEditButtonControl();
    pair.Separator = new TShape(this);
    pair.Separator->SetParent(this);
    const size_t index = FEditButtonPairs.size();
    pair.Button->OnDown = [this, index](TObject*, bool top, bool& autoRepeat, bool& handled) {
      if (index == 0) {
        EditButtonDown(top);
        return;
      }
      ColumnEditButtonDown(int(index) - 1, top, autoRepeat, handled);
    };
    pair.Button->OnClick = [this, index](TObject*) {
      if (index == 0) {
        EditButtonClick();
        return;
      }
      ColumnEditButtonClick(int(index) - 1);
    };
    pair.Button->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
      EditButtonMouseUp(sender, button, shift, x, y);
    };
    if (index == 0)
      pair.Button->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
        EditButtonMouseMove(sender, shift, x, y);
      };
    FEditButtonPairs.push_back(pair);
  }
  FMainButton = FEditButtonPairs[0].Button;

  std::vector<int> widths(count, 0);
  TEditButtonControlEh* main = FEditButtonPairs[0].Button;
  main->SetVisible(FEditStyle != esSimple);
  if (FEditStyle != esSimple) {
    main->SetStyle(MainButtonStyle(FEditStyle));
    main->SetGlyph(nullptr);
    main->SetFlat(flat);
    widths[0] = defaultWidth;
  }
  for (size_t i = 1; i < count; ++i) {
    TEditButtonEh* item = columnButtons->GetEditButton(int(i) - 1);
    TEditButtonControlEh* b = FEditButtonPairs[i].Button;
    b->SetVisible(item->GetVisible());
    b->SetEnabled(item->GetEnabled());
    b->SetStyle(item->GetStyle());
    b->SetGlyph(item->GetGlyph());
    b->SetNumGlyphs(item->GetNumGlyphs());
    b->SetHint(item->GetHint());
    b->SetFlat(flat);
    if (item->GetVisible()) widths[i] = item->GetWidth() > 0 ? item->GetWidth() : defaultWidth;
  }

  const int clientWidth = GetClientWidth(), clientHeight = GetClientHeight();
  int height = clientHeight;
  for (size_t i = 0; i < count; ++i) {
    if (widths[i] == 0) continue;
    const int own = (widths[i] * 3 + 1) / 2 < clientHeight ? DefaultEditButtonHeight(widths[i], flat) : clientHeight;
    height = std::min(height, own);
  }

  // From the right edge inwards (left edge outwards for right-to-left), the last column button
  // first, so that the main button is the leftmost of the group.
  const bool rtl = UseRightToLeftAlignment();
  int used = 0;
  for (size_t n = count; n-- > 0;) {
    TEditButtonPairEh& pair = FEditButtonPairs[n];
    const int w = widths[n];
    pair.Button->SetBounds(rtl ? used : clientWidth - used - w, 0, w, height);
    used += w;
    const int separatorWidth = flat && w > 0 ? 1 : 0;
    pair.Separator->SetVisible(separatorWidth > 0);
    pair.Separator->GetPen()->SetColor(clBtnFace);
    pair.Separator->SetBounds(rtl ? used : clientWidth - used - separatorWidth, 0, separatorWidth, clientHeight);
    used += separatorWidth;
    pair.Button->SetEnabled(n == 0 || columnButtons->GetEditButton(int(n) - 1)->GetEnabled());
    pair.Button->SetActive(true);
  }
  FButtonsWidth = used;
}

void TDBGridInplaceEdit::ColumnEditButtonDown(int index, bool topButton, bool& autoRepeat, bool& handled) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column || index < 0 || index >= column->GetEditButtons()->GetCount()) return;
  TEditButtonEh* item = column->GetEditButtons()->GetEditButton(index);
  if (item->OnDown) item->OnDown(item, topButton, autoRepeat, handled);
  if (handled || !item->GetDropdownMenu()) return;
  TEditButtonControlEh* control = FEditButtonPairs[size_t(index) + 1].Button;
  if (PopupEditButtonDropdownMenuEh(control, item->GetDropdownMenu())) handled = true;
}

void TDBGridInplaceEdit::ColumnEditButtonClick(int index) {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column || index < 0 || index >= column->GetEditButtons()->GetCount()) return;
  TEditButtonEh* item = column->GetEditButtons()->GetEditButton(index);
  bool handled = false;
  if (item->OnClick) item->OnClick(item, handled);
  FNoClickCloseUp = false;
}

void TDBGridInplaceEdit::DblClick() {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  // A double click steps the value as the up-down buttons do: back with Shift.
  if (column && column->GetDblClickNextVal()) column->SetNextFieldValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
  TInplaceEdit::DblClick();
}

void TDBGridInplaceEdit::EditButtonMouseMove(TObject* sender, TShiftState, int x, int y) {
  // The press that opened the list may go on into it: once the mouse, still held on the button,
  // enters the list's rows, the press becomes the list's own, so the release over an entry
  // chooses it.
  auto* button = dynamic_cast<TControl*>(sender);
  if (!button || !button->GetMouseCapture() || !FDroppedDown || !FActivePopup) return;
  const TPoint at = FActivePopup->ScreenToClient(button->ClientToScreen(Point(x, y)));
  TRect area = FActivePopup->GetClientRect();
  if (FActivePopup == FDataList) {
    area = FDataList->DataRect();
    area.Top -= FDataList->GetSpecRowHeight();
  }
  if (!PtInRect(area, at)) return;
  button->Perform(WM_CANCELMODE, 0, 0);
  FActivePopup->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
}

void TDBGridInplaceEdit::EditButtonMouseUp(TObject* sender, TMouseButton, TShiftState, int x, int y) {
  auto* button = dynamic_cast<TControl*>(sender);
  if (!button) return;
  if (x < 0 || y < 0 || x >= button->GetWidth() || y >= button->GetHeight()) FNoClickCloseUp = false;
}
