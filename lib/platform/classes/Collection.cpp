// TCollection and TCollectionItem: item ownership, ordering, IDs and change reporting.
#include "classes/Collection.h"

#include <algorithm>

#include "system/Exceptions.h"

// ---- TCollectionItem ------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (collection_ != nullptr) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  if (collection_ != nullptr) collection_->RemoveItem(this);
  if (Value != nullptr) Value->InsertItem(this);
}

int TCollectionItem::GetIndex() const {
  if (collection_ == nullptr) return -1;
  auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int cur = GetIndex();
  if (cur < 0 || cur == Value) return;
  collection_->MoveItem(cur, Value);
  Changed(true);
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

String TCollectionItem::GetNamePath() const {
  if (collection_ == nullptr) return ClassName();
  return QStringLiteral("%1[%2]").arg(collection_->GetNamePath()).arg(GetIndex());
}

void TCollectionItem::Changed(bool AllItems) {
  if (collection_ == nullptr || collection_->updateCount_ != 0) return;
  collection_->Update(AllItems ? nullptr : this);
}

// ---- TCollection ------------------------------------------------------------------------

TCollection::TCollection(TCollectionItemClass ItemClass, TPersistent* Owner)
    : itemClass_(std::move(ItemClass)), owner_(Owner) {}

TCollection::~TCollection() {
  // Items leave without telling a half-destroyed owner about each change.
  updateCount_ = 1;
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Add() {
  if (!itemClass_.Create) throw EInvalidOperation(QStringLiteral("Collection has no item class"));
  TCollectionItem* item = itemClass_.Create(this);
  if (item->collection_ != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  BeginUpdate();
  TCollectionItem* item = nullptr;
  try {
    item = Add();
    item->SetIndex(Index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = GetItem(Index);
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) delete items_.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : src->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == ID) return item;
  return nullptr;
}

void TCollection::Exchange(int Index1, int Index2) {
  GetItem(Index1);
  GetItem(Index2);
  std::swap(items_[size_t(Index1)], items_[size_t(Index2)]);
  Changed();
}

TCollectionItem* TCollection::GetItem(int Index) const {
  if (Index < 0 || Index >= int(items_.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return items_[size_t(Index)];
}

void TCollection::SetItem(int Index, TCollectionItem* Value) { GetItem(Index)->Assign(Value); }

String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (owner == nullptr) return ClassName();
  String ownerPath = owner->GetNamePath();
  if (ownerPath.isEmpty() || propName_.isEmpty()) return ClassName();
  return ownerPath + QLatin1Char('.') + propName_;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  // No item-class check here: items join while their constructors run, before their own
  // meta-object is in place.
  items_.push_back(Item);
  Item->collection_ = this;
  Item->id_ = nextID_++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it != items_.end()) items_.erase(it);
  Item->collection_ = nullptr;
  Changed();
}

void TCollection::MoveItem(int CurIndex, int NewIndex) {
  NewIndex = std::clamp(NewIndex, 0, int(items_.size()) - 1);
  TCollectionItem* item = items_[size_t(CurIndex)];
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, item);
}
