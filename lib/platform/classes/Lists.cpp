// TList and TObjectList.
#include "classes/Lists.h"

#include <algorithm>

#include "system/Exceptions.h"

TList::~TList() { TList::Clear(); }

void TList::Error(const char* Msg, int Data) { throw EListError(String::fromLatin1(Msg).replace(QLatin1String("%d"), QString::number(Data))); }

void TList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= int(items_.size())) Error("List index out of bounds (%d)", Index);
}

int TList::Add(void* Item) {
  items_.push_back(Item);
  if (Item != nullptr) Notify(Item, lnAdded);
  return int(items_.size()) - 1;
}

void TList::Insert(int Index, void* Item) {
  if (Index < 0 || Index > int(items_.size())) Error("List index out of bounds (%d)", Index);
  items_.insert(items_.begin() + Index, Item);
  if (Item != nullptr) Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
  CheckIndex(Index);
  void* item = items_[size_t(Index)];
  items_.erase(items_.begin() + Index);
  if (item != nullptr) Notify(item, lnDeleted);
}

int TList::Remove(void* Item) {
  int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* Item) {
  int index = IndexOf(Item);
  if (index < 0) return nullptr;
  items_.erase(items_.begin() + index);
  Notify(Item, lnExtracted);
  return Item;
}

void TList::Clear() {
  // Notify one by one from the end so that owners may free each entry.
  while (!items_.empty()) {
    void* item = items_.back();
    items_.pop_back();
    if (item != nullptr) Notify(item, lnDeleted);
  }
  items_.shrink_to_fit();
}

int TList::IndexOf(void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(items_[size_t(Index1)], items_[size_t(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* item = items_[size_t(CurIndex)];
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, item);
}

void* TList::First() const { return Get(0); }

void* TList::Last() const { return Get(int(items_.size()) - 1); }

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const TListSortCompare& Compare) {
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::SetCount(int Value) {
  if (Value < 0) Error("List count out of bounds (%d)", Value);
  while (int(items_.size()) > Value) Delete(int(items_.size()) - 1);
  items_.resize(size_t(Value), nullptr);
}

void TList::SetCapacity(int Value) {
  if (Value < int(items_.size())) Error("List capacity out of bounds (%d)", Value);
  items_.reserve(size_t(Value));
}

void* TList::Get(int Index) const {
  CheckIndex(Index);
  return items_[size_t(Index)];
}

void TList::Put(int Index, void* Item) {
  CheckIndex(Index);
  void* old = items_[size_t(Index)];
  if (old == Item) return;
  items_[size_t(Index)] = Item;
  if (old != nullptr) Notify(old, lnDeleted);
  if (Item != nullptr) Notify(Item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  if (ownsObjects_ && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
  TList::Notify(Ptr, Action);
}
