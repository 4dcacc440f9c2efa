// TList and TObjectList.
#include "classes/Lists.h"

#include "system/Exceptions.h"
#include "system/SysConst.h"

#include <algorithm>

// Calling TList::Clear explicitly makes the choice plain: inside a base destructor the virtual
// Notify reaches only the no-op TList::Notify. Any owning behaviour must therefore come from a
// derived destructor that clears first, as TObjectList's does.
TList::~TList() { TList::Clear(); }

// Every "%d" in msg is replaced with data, and the call always throws. For example, data 5 in
// "List index out of bounds (%d)" gives "List index out of bounds (5)".
void TList::Error(const char* msg, int data) { throw EListError(String::fromLatin1(msg).replace(QLatin1String("%d"), QString::number(data))); }

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= int(FItems.size())) Error(SListIndexError, index);
}

// A null item is stored but not announced, so Notify only ever receives non-null pointers. The
// return value is the new last index.
int TList::Add(void* item) {
  FItems.push_back(item);
  if (item != nullptr) Notify(item, lnAdded);
  return int(FItems.size()) - 1;
}

void TList::Insert(int index, void* item) {
  // Unlike CheckIndex, this accepts an index equal to the count, which appends the item.
  if (index < 0 || index > int(FItems.size())) Error(SListIndexError, index);
  FItems.insert(FItems.begin() + index, item);
  if (item != nullptr) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  void* item = FItems[size_t(index)];
  // The entry is erased before Notify runs, so an owner that frees the item in Notify already sees
  // a list without it.
  FItems.erase(FItems.begin() + index);
  if (item != nullptr) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

// The item leaves with lnExtracted, which TObjectList does not free, so the caller gets it back
// alive. A nullptr result means either that the item was absent or that a null entry was removed.
void* TList::Extract(void* item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  Notify(item, lnExtracted);
  return item;
}

void TList::Clear() {
  // Notify one by one from the end so that owners may free each entry.
  while (!FItems.empty()) {
    // Each entry is popped before it is announced, so a Notify that frees the object never finds
    // it still stored.
    void* item = FItems.back();
    FItems.pop_back();
    if (item != nullptr) Notify(item, lnDeleted);
  }
  // shrink_to_fit asks the vector to release its storage, so an emptied list does not keep its old
  // capacity.
  FItems.shrink_to_fit();
}

int TList::IndexOf(void* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
}

// Both indexes must lie within the current count. The entry is erased and then inserted, so
// Move(0, 2) on [A,B,C] gives [B,C,A]. Moving sends no notifications.
void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void* item = FItems[size_t(curIndex)];
  FItems.erase(FItems.begin() + curIndex);
  FItems.insert(FItems.begin() + newIndex, item);
}

// On an empty list, Get(0) here and Get(-1) in Last both raise the index error rather than
// returning nullptr.
void* TList::First() const { return Get(0); }

void* TList::Last() const { return Get(int(FItems.size()) - 1); }

// The null entries are dropped without notification, since Notify is only called for non-null
// items.
void TList::Pack() { FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end()); }

void TList::Sort(const TListSortCompare& compare) {
  // The compare function returns below zero for "less"; stable_sort keeps items that compare equal
  // in their current order.
  std::stable_sort(FItems.begin(), FItems.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::SetCount(int value) {
  // Shrinking goes through Delete, so each dropped non-null entry is announced (and freed by an
  // owning TObjectList). Growing pads with nulls, which are not announced.
  if (value < 0) Error(SListCountError, value);
  while (int(FItems.size()) > value) Delete(int(FItems.size()) - 1);
  FItems.resize(size_t(value), nullptr);
}

void TList::SetCapacity(int value) {
  // Asking for less capacity than the count raises; reserve never shrinks the vector.
  if (value < int(FItems.size())) Error(SListCapacityError, value);
  FItems.reserve(size_t(value));
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return FItems[size_t(index)];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = FItems[size_t(index)];
  // Storing the same pointer again returns early, so an owning list does not delete an object that
  // stays stored in the slot.
  if (old == item) return;
  FItems[size_t(index)] = item;
  if (old != nullptr) Notify(old, lnDeleted);
  if (item != nullptr) Notify(item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* ptr, TListNotification action) {
  // Only lnDeleted frees the object; lnAdded and lnExtracted leave it with whoever holds it.
  if (FOwnsObjects && action == lnDeleted) delete static_cast<TObject*>(ptr);
  TList::Notify(ptr, action);
}
