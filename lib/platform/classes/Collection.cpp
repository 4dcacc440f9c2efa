// TCollection and TCollectionItem: item ownership, ordering, IDs and change reporting.
#include "classes/Collection.h"

#include "classes/Lists.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"

#include <algorithm>

// ---- TCollectionItem ------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
  // RemoveItem erases the item from the list and clears FCollection, so a collection that deletes
  // its items sees each one leave through this call.
  if (FCollection != nullptr) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* value) {
  if (FCollection == value) return;
  // The item leaves the old collection before it joins the new one, so it gets a fresh ID from the
  // new collection's counter.
  if (FCollection != nullptr) FCollection->RemoveItem(this);
  if (value != nullptr) value->InsertItem(this);
}

int TCollectionItem::GetIndex() const {
  if (FCollection == nullptr) return -1;
  auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
  int cur = GetIndex();
  // An item outside any collection stays put; a target outside the list is clamped in MoveItem.
  if (cur < 0 || cur == value) return;
  FCollection->MoveItem(cur, value);
  Changed(true);
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

String TCollectionItem::GetNamePath() const {
  if (FCollection == nullptr) return ClassName();
  return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath(), String::number(GetIndex()));
}

void TCollectionItem::Changed(bool allItems) {
  // While an update bracket is open the report is dropped; the closing EndUpdate reports one
  // change for all items.
  if (FCollection == nullptr || FCollection->FUpdateCount != 0) return;
  FCollection->Update(allItems ? nullptr : this);
}

// ---- TCollection ------------------------------------------------------------------------

TCollection::TCollection(TCollectionItemClass itemClass, TPersistent* owner)
    : FItemClass(std::move(itemClass)), FOwner(owner) {}

TCollection::~TCollection() {
  // Items leave without telling a half-destroyed owner about each change.
  FUpdateCount = 1;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass.Create) throw EInvalidOperation(SNoItemClass);
  TCollectionItem* item = FItemClass.Create(this);
  // This covers a factory that built the item without passing it this collection.
  if (item->FCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  BeginUpdate();
  // Finally closes the bracket even when Add or SetIndex raises, and EndUpdate then reports the
  // insertion once.
  auto endUpdate = Finally([this] { EndUpdate(); });
  TCollectionItem* item = Add();
  // Add appends; SetIndex then moves the item. Insert(0) on three items appends at 3 and moves it
  // to 0.
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = GetItem(index);
  // The item hears cnDeleting here and cnExtracting from RemoveItem when its destructor runs.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  auto endUpdate = Finally([this] { EndUpdate(); });
  while (!FItems.empty()) delete FItems.back();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TCollection*>(source);
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  auto endUpdate = Finally([this] { EndUpdate(); });
  Clear();
  // Each source item's values go into a new item of this collection's own class, which gets a new
  // ID.
  for (TCollectionItem* item : src->FItems) Add()->Assign(item);

}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : FItems)
    if (item->FId == id) return item;
  return nullptr;
}

void TCollection::Exchange(int index1, int index2) {
  // Both indices are checked first, so a bad index raises before anything is swapped.
  GetItem(index1);
  GetItem(index2);
  std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
  Changed();
}

TCollectionItem* TCollection::GetItem(int index) const {
  if (index < 0 || index >= int(FItems.size()))
    TList::Error(SListIndexError, index);
  return FItems[size_t(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value) { GetItem(index)->Assign(value); }

String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (owner == nullptr) return ClassName();
  String ownerPath = owner->GetNamePath();
  if (ownerPath.isEmpty() || FPropName.isEmpty()) return ClassName();
  return ownerPath + QLatin1Char('.') + FPropName;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* item) {
  // No item-class check here: items join while their constructors run, before their own
  // meta-object is in place.
  FItems.push_back(item);
  item->FCollection = this;
  // IDs are never reused: with items 0, 1 and 2, deleting item 1 and adding one gives ID 3.
  item->FId = FNextId++;
  Notify(item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  Notify(item, cnExtracting);
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  Changed();
}

void TCollection::MoveItem(int curIndex, int newIndex) {
  // With 4 items, a target of 10 becomes 3 and a target of -2 becomes 0.
  newIndex = std::clamp(newIndex, 0, int(FItems.size()) - 1);
  TCollectionItem* item = FItems[size_t(curIndex)];
  FItems.erase(FItems.begin() + curIndex);
  // After the erase the clamped index is at most the shortened size, so it can still insert at the
  // end.
  FItems.insert(FItems.begin() + newIndex, item);
}
