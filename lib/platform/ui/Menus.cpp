// Menu items and popup menus; a popup menu is shown with a Qt menu built from the items.
#include "ui/Menus.h"

#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"
#include "ui/Controls.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

// Empty by default, so Popup shows the Qt menu unless a test sets this hook.
std::function<TMenuItem*(TPopupMenu* menu)> TPopupMenu::ChooseHook;

TMenuItem::TMenuItem(TComponent* aOwner) : TComponent(aOwner) {}

TMenuItem::~TMenuItem() {
  // Children are detached before any is deleted, so their destructors skip Remove and FItems is
  // not changed mid-loop. Children with an owner survive without a parent.
  for (TMenuItem* i : FItems) i->FParentItem = nullptr;
  // Sub-items owned by nobody go with their parent item.
  for (TMenuItem* i : std::vector<TMenuItem*>(FItems))
    if (!i->GetOwner()) delete i;
  if (FParentItem) FParentItem->Remove(this);
}

void TMenuItem::SetChecked(bool v) {
  if (FChecked == v) return;
  FChecked = v;
  // Checking a radio item clears other radio siblings with the same GroupIndex directly, not
  // through their SetChecked. Unchecking touches no sibling, and an item without a parent has no
  // group.
  if (v && FRadioItem && FParentItem)
    for (TMenuItem* s : FParentItem->FItems)
      if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
}

void TMenuItem::Add(TMenuItem* item) { Insert(GetCount(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // An item has at most one parent. The index is clamped, so Insert(99, x) on three items appends
  // at 3.
  if (!item || item->FParentItem) throw EMenuError(SMenuReinserted);
  index = std::clamp(index, 0, GetCount());
  FItems.insert(FItems.begin() + index, item);
  item->FParentItem = this;
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= GetCount()) throw EMenuError(SMenuIndexError);
  // Detaches the item without deleting it; the caller keeps it.
  FItems[index]->FParentItem = nullptr;
  FItems.erase(FItems.begin() + index);
}

void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
  // Unlike the destructor, Clear deletes every child whether or not it has an owner.
  for (TMenuItem* i : std::vector<TMenuItem*>(FItems)) {
    Remove(i);
    delete i;
  }
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  for (int i = 0; i < GetCount(); ++i)
    if (FItems[i] == item) return i;
  return -1;
}

TMenuItem* TMenuItem::Find(const String& aCaption) const {
  // Captions are compared without hotkey markers and in any case, so "&File" finds "file". The
  // first match wins.
  String want = StripHotkey(aCaption);
  for (TMenuItem* i : FItems)
    if (SameText(StripHotkey(i->FCaption), want)) return i;
  return nullptr;
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // Radio items are checked before OnClick, so the handler sees the new state.
  if (FRadioItem) SetChecked(true);
  if (OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const { return FParentItem; }

void TMenuItem::SetParentComponent(TComponent* value) {
  // A value that is neither a menu item nor a menu adds nothing.
  if (auto* m = dynamic_cast<TMenuItem*>(value)) m->Add(this);
  else if (auto* menu = dynamic_cast<TMenu*>(value)) menu->GetItems()->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TMenuItem* i : FItems) proc(i);
}

// "Save && E&xit" becomes "Save & Exit", and a lone trailing '&' is dropped.
String StripHotkey(const String& text) {
  String out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

String GetHotkey(const String& text) {
  // "Save && E&xit" gives "x". The loop stops one short of the end, so a trailing '&' yields an
  // empty string.
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return String(text[i + 1]);
  }
  return String();
}

bool IsAccel(WORD charCode, const String& caption) {
  const String hotkey = GetHotkey(caption);
  return !hotkey.isEmpty() && AnsiCompareText(String(QChar(charCode)), hotkey) == 0;
}

// ---- menus ----

TMenu::TMenu(TComponent* aOwner) : TComponent(aOwner), FItems(new TMenuItem(nullptr)) {}

// The root item belongs to the menu. Children are detached back to front, and only the ownerless
// ones are deleted.
TMenu::~TMenu() {
  // Items owned by the form are deleted by it; detach them so the root does not.
  for (int i = FItems->GetCount() - 1; i >= 0; --i) {
    TMenuItem* it = FItems->GetItem(i);
    FItems->Delete(i);
    if (!it->GetOwner()) delete it;
  }
  delete FItems;
}

// Searches depth-first in item order. Only the match itself must be enabled and visible, so
// children of a disabled item are still searched.
static TMenuItem* FindShortCutIn(TMenuItem* item, TShortCut sc) {
  for (int i = 0; i < item->GetCount(); ++i) {
    TMenuItem* c = item->GetItem(i);
    if (c->GetShortCut() == sc && c->GetEnabled() && c->GetVisible()) return c;
    if (TMenuItem* f = FindShortCutIn(c, sc)) return f;
  }
  return nullptr;
}

// Shortcut 0 never matches.
TMenuItem* TMenu::FindShortCut(TShortCut sc) const { return sc ? FindShortCutIn(FItems, sc) : nullptr; }

bool TMenu::IsShortCut(TShortCut sc) {
  TMenuItem* i = FindShortCut(sc);
  if (!i) return false;
  i->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { FItems->GetChildren(proc, root); }

// The static local registers the names once, when the first popup menu is built.
TPopupMenu::TPopupMenu(TComponent* aOwner) : TMenu(aOwner) {
  // Form text names the alignment; the names are known before the first menu reads its own.
  static const bool kNamed = (RegisterEnumNames<TPopupAlignment>({"paLeft", "paRight", "paCenter"}), true);
  (void)kNamed;
}

// A menu 120 wide at x = 300 gets its left edge at 180 for paRight and at 240 for paCenter.
TPoint AlignedPopupOrigin(TPopupAlignment alignment, int x, int y, int menuWidth) {
  switch (alignment) {
    case paRight: return TPoint(x - menuWidth, y);
    case paCenter: return TPoint(x - menuWidth / 2, y);
    case paLeft: break;
  }
  return TPoint(x, y);
}

// Hidden items are skipped and caption "-" becomes a separator. Items with children become
// submenus whose own Click is never mapped; leaf actions are mapped back to their items.
static void BuildQtMenu(QMenu* menu, TMenuItem* item, std::map<QAction*, TMenuItem*>& map) {
  for (int i = 0; i < item->GetCount(); ++i) {
    TMenuItem* c = item->GetItem(i);
    if (!c->GetVisible()) continue;
    if (c->IsLine()) {
      menu->addSeparator();
      continue;
    }
    if (c->GetCount() > 0) {
      QMenu* sub = menu->addMenu(c->GetCaption());
      sub->setEnabled(c->GetEnabled());
      BuildQtMenu(sub, c, map);
      continue;
    }
    QAction* a = menu->addAction(c->GetCaption());
    a->setEnabled(c->GetEnabled());
    // An action is checkable when its item is checked or is a radio item.
    a->setCheckable(c->GetChecked() || c->GetRadioItem());
    a->setChecked(c->GetChecked());
    if (c->GetShortCut()) a->setShortcut(QKeySequence(ShortCutToText(c->GetShortCut())));
    map[a] = c;
  }
}

void TPopupMenu::Popup(int x, int y) {
  FPopupPoint = TPoint(x, y);
  // OnPopup runs before the Qt menu is built, so changes it makes to the items show.
  if (OnPopup) OnPopup(this);
  if (ChooseHook) {
    if (TMenuItem* chosen = ChooseHook(this)) chosen->Click();
    return;
  }
  QMenu menu;
  std::map<QAction*, TMenuItem*> map;
  BuildQtMenu(&menu, GetItems(), map);
  const TPoint origin = AlignedPopupOrigin(FAlignment, x, y, menu.sizeHint().width());
  // exec blocks until the menu closes, so Click runs only after that. A dismissed menu returns
  // null and clicks nothing.
  QAction* a = menu.exec(QPoint(origin.X, origin.Y));
  if (a && map.count(a)) map[a]->Click();
}
