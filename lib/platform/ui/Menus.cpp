// Menu items and popup menus; a popup menu is shown with a Qt menu built from the items.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"
#include "ui/Controls.h"
#include "ui/Menus.h"

std::function<TMenuItem*(TPopupMenu* Menu)> TPopupMenu::ChooseHook;

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  for (TMenuItem* i : items_) i->parentItem_ = nullptr;
  // Sub-items owned by nobody go with their parent item.
  for (TMenuItem* i : std::vector<TMenuItem*>(items_))
    if (!i->GetOwner()) delete i;
  if (parentItem_) parentItem_->Remove(this);
}

void TMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  if (v && radioItem_ && parentItem_)
    for (TMenuItem* s : parentItem_->items_)
      if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->checked_ = false;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item || Item->parentItem_) throw EMenuError("Menu inserted twice");
  Index = std::clamp(Index, 0, GetCount());
  items_.insert(items_.begin() + Index, Item);
  Item->parentItem_ = this;
}

void TMenuItem::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) throw EMenuError("Menu index out of range");
  items_[Index]->parentItem_ = nullptr;
  items_.erase(items_.begin() + Index);
}

void TMenuItem::Remove(TMenuItem* Item) {
  int i = IndexOf(Item);
  if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
  for (TMenuItem* i : std::vector<TMenuItem*>(items_)) {
    Remove(i);
    delete i;
  }
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[i] == Item) return i;
  return -1;
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
  String want = StripHotkey(ACaption);
  for (TMenuItem* i : items_)
    if (SameText(StripHotkey(i->caption_), want)) return i;
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  if (radioItem_) SetChecked(true);
  if (OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const { return parentItem_; }

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* m = dynamic_cast<TMenuItem*>(Value)) m->Add(this);
  else if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->GetItems()->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TMenuItem* i : items_) Proc(i);
}

String StripHotkey(const String& Text) {
  String out;
  for (int i = 0; i < Text.size(); ++i) {
    if (Text[i] == '&') {
      if (i + 1 < Text.size() && Text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += Text[i];
  }
  return out;
}

// ---- menus ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {}

TMenu::~TMenu() {
  // Items owned by the form are deleted by it; detach them so the root does not.
  for (int i = items_->GetCount() - 1; i >= 0; --i) {
    TMenuItem* it = items_->GetItem(i);
    items_->Delete(i);
    if (!it->GetOwner()) delete it;
  }
  delete items_;
}

static TMenuItem* FindShortCutIn(TMenuItem* item, TShortCut sc) {
  for (int i = 0; i < item->GetCount(); ++i) {
    TMenuItem* c = item->GetItem(i);
    if (c->GetShortCut() == sc && c->GetEnabled() && c->GetVisible()) return c;
    if (TMenuItem* f = FindShortCutIn(c, sc)) return f;
  }
  return nullptr;
}

TMenuItem* TMenu::FindShortCut(TShortCut sc) const { return sc ? FindShortCutIn(items_, sc) : nullptr; }

bool TMenu::IsShortCut(TShortCut sc) {
  TMenuItem* i = FindShortCut(sc);
  if (!i) return false;
  i->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { items_->GetChildren(Proc, Root); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
  // Form text names the alignment; the names are known before the first menu reads its own.
  static const bool named = (RegisterEnumNames<TPopupAlignment>({"paLeft", "paRight", "paCenter"}), true);
  (void)named;
}

TPoint AlignedPopupOrigin(TPopupAlignment Alignment, int X, int Y, int MenuWidth) {
  switch (Alignment) {
    case paRight: return TPoint(X - MenuWidth, Y);
    case paCenter: return TPoint(X - MenuWidth / 2, Y);
    case paLeft: break;
  }
  return TPoint(X, Y);
}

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
    a->setCheckable(c->GetChecked() || c->GetRadioItem());
    a->setChecked(c->GetChecked());
    if (c->GetShortCut()) a->setShortcut(QKeySequence(ShortCutToText(c->GetShortCut())));
    map[a] = c;
  }
}

void TPopupMenu::Popup(int X, int Y) {
  popupPoint_ = TPoint(X, Y);
  if (OnPopup) OnPopup(this);
  if (ChooseHook) {
    if (TMenuItem* chosen = ChooseHook(this)) chosen->Click();
    return;
  }
  QMenu menu;
  std::map<QAction*, TMenuItem*> map;
  BuildQtMenu(&menu, GetItems(), map);
  const TPoint origin = AlignedPopupOrigin(alignment_, X, Y, menu.sizeHint().width());
  QAction* a = menu.exec(QPoint(origin.X, origin.Y));
  if (a && map.count(a)) map[a]->Click();
}
