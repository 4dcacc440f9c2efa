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
    menu = new TPopupMenu(Screen);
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

/// One of the six standard entries, made on first use and owned by the screen object.
TVAZideRuMenuItem* StandardItem(TVAZideRuMenuItem*& slot, TResStringRecEh caption, int actionKind) {
  if (!slot) {
    slot = new TVAZideRuMenuItem(Screen);
    slot->SetCaption(LoadResStringEh(caption));
    slot->SetActionKind(actionKind);
  }
  return slot;
}

/// The visible-columns entry with one entry per titled column.
TMenuItem* VisibleColumnsItem(TCustomVAZideRu* grid) {
  TVAZideRuMenuItem* parent =
      StandardItem(VAZideRuVisibleColumnsIndicatorMenuItem, _SVisibleColumnsEh, TVAZideRuMenuItem::kNoAction);
  parent->SetGrid(grid);
  parent->Clear();
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    TColumnEh* column = columns->GetColumn(i);
    if (column->GetTitle()->GetCaption().isEmpty()) continue;
    auto* item = new TColumnEhMenuItem(nullptr);
    item->SetCaption(column->GetTitle()->GetCaption());
    item->SetChecked(column->GetVisible());
    item->SetColumn(column);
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
  TMenuItem* items = menu->GetItems();
  // The standard entries are kept for the next menu; the copies made for this one go.
  while (items->GetCount() > 0) {
    TMenuItem* item = items->GetItem(items->GetCount() - 1);
    items->Remove(item);
    if (item->GetOwner() == menu) delete item;
  }
  popupMenu = menu;
  TVAZideRuIndicatorTitle* title = grid->GetIndicatorTitle();
  if (title->GetUseGlobalMenu()) {
    if (FMenuItems.Contains(imiVisibleColumnsEh)) items->Add(VisibleColumnsItem(grid));
    struct TActionEntry {
      TIndicatorMenuItemEh Item;
      TVAZideRuMenuItem*& Slot;
      TResStringRecEh Caption;
      int Kind;
      TVAZideRuEditAction Action;
      bool (TCustomVAZideRu::*Check)();
    } const entries[] = {
        {imiCutEh, VAZideRuCutIndicatorMenuItem, _SCutEh, TVAZideRuMenuItem::kCutAction, geaCutEh,
         &TCustomVAZideRu::CheckCutAction},
        {imiCopyEh, VAZideRuCopyIndicatorMenuItem, _SCopyEh, TVAZideRuMenuItem::kCopyAction, geaCopyEh,
         &TCustomVAZideRu::CheckCopyAction},
        {imiPasteEh, VAZideRuPasteIndicatorMenuItem, _SPasteEh, TVAZideRuMenuItem::kPasteAction, geaPasteEh,
         &TCustomVAZideRu::CheckPasteAction},
        {imiDeleteEh, VAZideRuDeleteIndicatorMenuItem, _SDeleteEh, TVAZideRuMenuItem::kDeleteAction, geaDeleteEh,
         &TCustomVAZideRu::CheckDeleteAction},
        {imiSelectAllEh, VAZideRuSelectAllIndicatorMenuItem, _SSelectAllEh, TVAZideRuMenuItem::kSelectAllAction,
         geaSelectAllEh, &TCustomVAZideRu::CheckSelectAllAction},
    };
    for (const TActionEntry& entry : entries) {
      if (!FMenuItems.Contains(entry.Item)) continue;
      TVAZideRuMenuItem* item = StandardItem(entry.Slot, entry.Caption, entry.Kind);
      item->SetGrid(grid);
      item->SetEnabled(grid->GetEditActions().Contains(entry.Action) && (grid->*entry.Check)());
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

// ---- the menu's entries ----

TVAZideRuMenuItem* VAZideRuVisibleColumnsIndicatorMenuItem = nullptr;
TVAZideRuMenuItem* VAZideRuCutIndicatorMenuItem = nullptr;
TVAZideRuMenuItem* VAZideRuCopyIndicatorMenuItem = nullptr;
TVAZideRuMenuItem* VAZideRuPasteIndicatorMenuItem = nullptr;
TVAZideRuMenuItem* VAZideRuDeleteIndicatorMenuItem = nullptr;
TVAZideRuMenuItem* VAZideRuSelectAllIndicatorMenuItem = nullptr;

void TColumnEhMenuItem::Click() {
  TMenuItem::Click();
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (!grid) return;
  int visible = 0;
  for (int k = 0; k < grid->GetColumns()->GetCount(); ++k)
    if (grid->GetColumns()->GetColumn(k)->GetVisible()) ++visible;
  // The last visible column stays: a grid without columns could not be given them back here.
  if (FColumn->GetVisible() && visible <= 1) return;
  FColumn->SetVisible(!FColumn->GetVisible());
}

void TVAZideRuMenuItem::Click() {
  TMenuItem::Click();
  if (!FGrid) return;
  switch (FActionKind) {
    case kCutAction: VAZideRuAddOns().CutAction(FGrid, false); break;
    case kCopyAction: VAZideRuAddOns().CopyAction(FGrid, false); break;
    case kPasteAction: VAZideRuAddOns().PasteAction(FGrid, false); break;
    case kDeleteAction: VAZideRuAddOns().DeleteAction(FGrid, false); break;
    case kSelectAllAction: FGrid->GetSelection()->SelectAll(); break;
    default: break;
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
