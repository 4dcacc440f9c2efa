// The indicator's title cell (the top-left corner of a grid with an indicator): a press there
// either drops down the indicator title menu (visible columns, the clipboard actions, the grid's
// own entries) or, without a title button, selects the whole grid or clears its selection. The
// centre decides what a press does and builds the menu, so a program can replace both at once.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "grid/datagrid/VAZideRuAddOns.h"
#include "ui/Forms.h"

#include <memory>

namespace {

/// The menu all grids share, made on first use.
TPopupMenu* SharedIndicatorTitleMenu() {
  static TPopupMenu* menu = nullptr;
  if (!menu) {
    menu = new TPopupMenu(Application);
    menu->SetName(QStringLiteral("VAZideRuIndicatorTitlePopupMenu"));
  }
  return menu;
}

/// A copy of Source (and of its submenu) owned by Owner.
TMenuItem* CopyMenuItem(const TMenuItem* source, TComponent* owner) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(source->GetCaption());
  item->SetChecked(source->GetChecked());
  item->SetEnabled(source->GetEnabled());
  item->SetVisible(source->GetVisible());
  item->SetShortCut(source->GetShortCut());
  item->SetRadioItem(source->GetRadioItem());
  item->SetGroupIndex(source->GetGroupIndex());
  item->SetImageIndex(source->GetImageIndex());
  item->OnClick = source->OnClick;
  for (int i = 0; i < source->GetCount(); ++i) item->Add(CopyMenuItem(source->GetItem(i), owner));
  return item;
}

TMenuItem* VisibleColumnsItem(TCustomVAZideRu* grid, TComponent* owner) {
  auto* parent = new TMenuItem(owner);
  parent->SetCaption(LoadResStringEh(_SVisibleColumnsEh));
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    TColumnEh* column = columns->GetColumn(i);
    if (column->GetTitle()->GetCaption().isEmpty()) continue;
    auto* item = new TMenuItem(owner);
    item->SetCaption(column->GetTitle()->GetCaption());
    item->SetChecked(column->GetVisible());
    item->OnClick = [grid, column](TObject*) {
      int visible = 0;
      for (int k = 0; k < grid->GetColumns()->GetCount(); ++k)
        if (grid->GetColumns()->GetColumn(k)->GetVisible()) ++visible;
      // The last visible column stays: a grid without columns could not be given them back here.
      if (column->GetVisible() && visible <= 1) return;
      column->SetVisible(!column->GetVisible());
    };
    parent->Add(item);
  }
  return parent;
}

}  // namespace

// ---- the centre ----

void TVAZideRuCenter::IndicatorTitleMouseDown(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button,
                                              TShiftState shift, int x, int y) {
  bool processed = false;
  if (OnIndicatorTitleMouseDown) OnIndicatorTitleMouseDown(grid, cell, button, shift, x, y, processed);
  if (!processed) DefaultIndicatorTitleMouseDown(grid, cell, button, shift, x, y);
}

void TVAZideRuCenter::DefaultIndicatorTitleMouseDown(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button,
                                                     TShiftState shift, int x, int y) {
  grid->IndicatorTitleMouseDown(cell, button, shift, x, y);
}

void TVAZideRuCenter::BuildIndicatorTitleMenu(TCustomVAZideRu* grid, TPopupMenu*& popupMenu) {
  bool processed = false;
  if (OnBuildIndicatorTitleMenu) OnBuildIndicatorTitleMenu(grid, popupMenu, processed);
  if (!processed) DefaultBuildIndicatorTitleMenu(grid, popupMenu);
}

void TVAZideRuCenter::DefaultBuildIndicatorTitleMenu(TCustomVAZideRu* grid, TPopupMenu*& popupMenu) {
  TPopupMenu* menu = SharedIndicatorTitleMenu();
  menu->GetItems()->Clear();
  popupMenu = menu;
  TMenuItem* items = menu->GetItems();
  TVAZideRuIndicatorTitle* title = grid->GetIndicatorTitle();
  if (title->GetUseGlobalMenu()) {
    if (FMenuItems.Contains(imiVisibleColumnsEh)) items->Add(VisibleColumnsItem(grid, menu));
    struct TActionEntry {
      TIndicatorMenuItemEh Item;
      TResStringRecEh Caption;
      TVAZideRuEditAction Action;
      bool (TCustomVAZideRu::*Check)();
      std::function<void()> Run;
    } const entries[] = {
        {imiCutEh, _SCutEh, geaCutEh, &TCustomVAZideRu::CheckCutAction,
         [grid] { VAZideRuAddOns().CutAction(grid, false); }},
        {imiCopyEh, _SCopyEh, geaCopyEh, &TCustomVAZideRu::CheckCopyAction,
         [grid] { VAZideRuAddOns().CopyAction(grid, false); }},
        {imiPasteEh, _SPasteEh, geaPasteEh, &TCustomVAZideRu::CheckPasteAction,
         [grid] { VAZideRuAddOns().PasteAction(grid, false); }},
        {imiDeleteEh, _SDeleteEh, geaDeleteEh, &TCustomVAZideRu::CheckDeleteAction,
         [grid] { VAZideRuAddOns().DeleteAction(grid, false); }},
        {imiSelectAllEh, _SSelectAllEh, geaSelectAllEh, &TCustomVAZideRu::CheckSelectAllAction,
         [grid] { grid->GetSelection()->SelectAll(); }},
    };
    for (const TActionEntry& entry : entries) {
      if (!FMenuItems.Contains(entry.Item)) continue;
      auto* item = new TMenuItem(menu);
      item->SetCaption(LoadResStringEh(entry.Caption));
      item->SetEnabled(grid->GetEditActions().Contains(entry.Action) && (grid->*entry.Check)());
      item->OnClick = [run = entry.Run](TObject*) { run(); };
      items->Add(item);
    }
  }
  if (TPopupMenu* own = title->GetDropdownMenu()) {
    if (items->GetCount() > 0) {
      auto* line = new TMenuItem(menu);
      line->SetCaption(QStringLiteral("-"));
      items->Add(line);
    }
    for (int i = 0; i < own->GetItems()->GetCount(); ++i) items->Add(CopyMenuItem(own->GetItems()->GetItem(i), menu));
  }
}

// ---- the grid ----

void TCustomVAZideRu::IndicatorTitleMouseDown(TGridCoord cell, TMouseButton button, TShiftState shift, int x, int y) {
  if (OnIndicatorTitleMouseDown) {
    OnIndicatorTitleMouseDown(this, cell, button, shift, x, y);
    return;
  }
  DefaultIndicatorTitleMouseDown(cell, button, shift, x, y);
}

void TCustomVAZideRu::DefaultBuildIndicatorTitleMenu(TPopupMenu*& popupMenu) {
  if (FCenter) FCenter->BuildIndicatorTitleMenu(this, popupMenu);
}

void TCustomVAZideRu::DefaultIndicatorTitleMouseDown(TGridCoord cell, TMouseButton, TShiftState, int, int) {
  if (!FIndicatorTitle->GetTitleButton()) {
    if (!FOptions.Contains(dgMultiSelect) || !FDataLink->GetActive() || !FAllowedSelections.Contains(gstAll)) return;
    if (FSelection->GetSelectionType() == gstNon)
      FSelection->SelectAll();
    else
      ClearSelection();
    return;
  }
  SetIndicatorTitleDown(true);
  TPopupMenu* menu = nullptr;
  if (OnBuildIndicatorTitleMenu)
    OnBuildIndicatorTitleMenu(this, menu);
  else
    DefaultBuildIndicatorTitleMenu(menu);
  // A menu that nobody owns was made for this press alone.
  std::unique_ptr<TPopupMenu> transient(menu && !menu->GetOwner() ? menu : nullptr);
  if (menu && menu->GetItems()->GetCount() > 0) {
    const TRect r = CellRect(cell.X, cell.Y);
    const TPoint at = ClientToScreen(Point(r.Left, r.Bottom));
    // The menu took the press; its release is not the grid's.
    if (GetMouseCapture()) SetMouseCapture(false);
    menu->Popup(at.X, at.Y);
    SetIndicatorTitleDown(false);
    return;
  }
  if (!GetMouseCapture()) {
    SetIndicatorTitleDown(false);
    return;
  }
  FVAZideRuState = dgsTitleDown;
  FTracking = true;
}
