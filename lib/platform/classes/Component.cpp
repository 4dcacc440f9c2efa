// TComponent: ownership, names, component state and free notification.
#include "classes/Component.h"

#include "classes/Filer.h"
#include "classes/Lists.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/SysConst.h"

#include <algorithm>
#include <cstdint>

// Pending references of the form reader to a dying component are dropped here.
void ForgetReaderReferences(TComponent* component);

// Only ASCII letters count: "_Button1" passes, while "1Button" and "Bütton" fail.
bool IsValidIdent(const String& ident) {
  if (ident.isEmpty()) return false;
  auto alpha = [](QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_'); };
  if (!alpha(ident[0])) return false;
  for (QChar c : ident)
    if (!alpha(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return false;
  return true;
}

TComponent::TComponent(TComponent* aOwner) {
  if (aOwner != nullptr) aOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The whole owned tree is marked first, so destructors and notifications that run below can test
  // csDestroying.
  Destroying();
  // Tell everyone who asked; each entry is dropped before its call so that a Notification
  // override that does not call the base cannot loop.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& back = other->FFreeNotifies;
    // The reverse link goes before the call, so the other component's later destruction does not
    // call back into this one.
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // RemoveComponent sends opRemove through the owner's tree, so siblings drop their references.
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
  ForgetReaderReferences(this);
}

String TComponent::GetNamePath() const { return FName; }

void TComponent::SetName(const String& newName) {
  if (FName == newName) return;
  if (!newName.isEmpty() && !IsValidIdent(newName))
    throw EComponentError(Format(SInvalidName, {newName}));
  // Without an owner, the base ValidateRename gets a null component and returns at once; only an
  // override can refuse the name.
  if (FOwner != nullptr)
    FOwner->ValidateRename(this, FName, newName);
  else
    ValidateRename(nullptr, FName, newName);
  const String oldName = FName;
  ChangeName(newName);
  if (FOwner == nullptr) return;
  // The name index is updated after ChangeName, so a ChangeName that raises leaves the old entry
  // in place.
  if (!oldName.isEmpty()) FOwner->FNameIndex.remove(oldName.toCaseFolded());
  if (!FName.isEmpty()) FOwner->FNameIndex.insert(FName.toCaseFolded(), this);
}

void TComponent::ValidateRename(TComponent* aComponent, const String& curName, const String& newName) {
  if (aComponent == nullptr || newName.isEmpty()) return;
  // A rename that only changes case, such as "Button1" to "BUTTON1", needs no search, since the
  // name is still unique.
  if (curName.compare(newName, Qt::CaseInsensitive) == 0) return;
  TComponent* existing = FindComponent(newName);
  if (existing != nullptr && existing != aComponent)
    throw EComponentError(Format(SDuplicateName, {newName}));
}

TComponent* TComponent::GetComponent(int index) const {
  if (index < 0 || index >= int(FComponents.size()))
    TList::Error(SListIndexError, index);
  return FComponents[size_t(index)];
}

int TComponent::GetComponentIndex() const {
  if (FOwner == nullptr) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int value) {
  if (FOwner == nullptr) return;
  auto& list = FOwner->FComponents;
  int cur = GetComponentIndex();
  if (cur < 0) return;
  value = std::clamp(value, 0, int(list.size()) - 1);
  if (value == cur) return;
  list.erase(list.begin() + cur);
  list.insert(list.begin() + value, this);
}

void TComponent::SetDesigning(bool value) {
  if (value)
    FState.Include(csDesigning);
  else
    FState.Exclude(csDesigning);
  for (TComponent* c : FComponents) c->SetDesigning(value);
}

TComponent* TComponent::FindComponent(const String& aName) const {
  if (aName.isEmpty()) return nullptr;
  // The key is case-folded here as in Insert and SetName, which makes the lookup case-insensitive.
  return FNameIndex.value(aName.toCaseFolded(), nullptr);
}

void TComponent::InsertComponent(TComponent* aComponent) {
  if (aComponent == nullptr) return;
  // A component moving to a new owner leaves the old one first, with that owner's opRemove
  // notification.
  if (aComponent->FOwner != nullptr) aComponent->FOwner->RemoveComponent(aComponent);
  // CurName is empty, so a sibling with the same name raises before the insertion.
  ValidateRename(aComponent, String(), aComponent->FName);
  Insert(aComponent);
  // A component joining an owner that is being designed becomes designing too, together with its
  // own tree.
  if (FState.Contains(csDesigning)) aComponent->SetDesigning(true);
  Notification(aComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* aComponent) {
  if (aComponent == nullptr || aComponent->FOwner != this) return;
  Notification(aComponent, opRemove);
  Remove(aComponent);
}

void TComponent::Insert(TComponent* aComponent) {
  FComponents.push_back(aComponent);
  aComponent->FOwner = this;
  // Names are unique among the owned components (ValidateRename).
  if (!aComponent->FName.isEmpty()) FNameIndex.insert(aComponent->FName.toCaseFolded(), aComponent);
}

void TComponent::Remove(TComponent* aComponent) {
  // Searched from the back: components are freed last first.
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), aComponent);
  // std::next(it).base() turns the reverse iterator into the forward iterator of the element
  // found.
  if (it != FComponents.rend()) FComponents.erase(std::next(it).base());
  if (!aComponent->FName.isEmpty()) {
    const auto indexed = FNameIndex.constFind(aComponent->FName.toCaseFolded());
    // The entry is erased only when it points at this component, so another component indexed
    // under the same name keeps its entry.
    if (indexed != FNameIndex.constEnd() && *indexed == aComponent) FNameIndex.erase(indexed);
  }
  aComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    // Siblings holding references learn about it through the owner's notification.
    if (instance->FState.Contains(csFreeNotification))
      RemoveComponent(instance);
    else
      Remove(instance);
    // Remove has already cleared FOwner, so the destructor does not call RemoveComponent again.
    delete instance;
  }
}

void TComponent::Destroying() {
  // Without this guard a second call would mark the whole tree again.
  if (FState.Contains(csDestroying)) return;
  FState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* aComponent) {
  if (aComponent == nullptr || aComponent == this) return;
  // Siblings under one owner are not linked, since the owner's opRemove walk reaches them anyway.
  // Otherwise both sides record each other: the recursive call adds the reverse entry, and the
  // find check ends the recursion.
  if (FOwner == nullptr || aComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), aComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(aComponent);
      aComponent->FreeNotification(this);
    }
  }
  // The flag is set even for siblings, so DestroyComponents sends opRemove when this component is
  // freed.
  FState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* aComponent) {
  RemoveNotification(aComponent);
  if (aComponent != nullptr) aComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* aComponent) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), aComponent), FFreeNotifies.end());
}

void TComponent::Notification(TComponent* aComponent, TOperation operation) {
  // Only removals go on to the owned components (an insertion concerns the owner alone); telling
  // every sibling of every inserted component would make loading a form grow with its square.
  if (operation != opRemove) return;
  // Both directions of any link to the removed component are dropped before the owned components
  // hear of it.
  if (aComponent != nullptr) RemoveFreeNotification(aComponent);
  // Iterate by index: a notified component may free others.
  for (int i = int(FComponents.size()) - 1; i >= 0; --i) {
    // If a notified component freed others, i can pass the end; setting it to the size lets the
    // loop's --i resume at the last remaining component.
    if (i >= int(FComponents.size())) {
      i = int(FComponents.size());
      continue;
    }
    FComponents[size_t(i)]->Notification(aComponent, operation);
  }
}

void TComponent::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  // Left 10 and Top 20 are stored as (20 << 16) | 10 = 1310730. Each half reads as signed 16 bits,
  // so 0xFFFF gives -1.
  const auto lo = std::int16_t(FDesignInfo & 0xFFFF);
  const auto hi = std::int16_t((FDesignInfo >> 16) & 0xFFFF);
  // Each setter replaces its own 16 bits and keeps the other half.
  auto setLo = [this](int v) { FDesignInfo = int((unsigned(FDesignInfo) & 0xFFFF0000u) | (unsigned(v) & 0xFFFFu)); };
  auto setHi = [this](int v) { FDesignInfo = int((unsigned(FDesignInfo) & 0x0000FFFFu) | (unsigned(v) << 16)); };
  filer->DefineProperty(
      QStringLiteral("Left"), [setLo](TReader* r) { setLo(r->ReadInteger()); },
      [lo](TWriter* w) { w->WriteInteger(lo); }, lo != 0);
  filer->DefineProperty(
      QStringLiteral("Top"), [setHi](TReader* r) { setHi(r->ReadInteger()); },
      [hi](TWriter* w) { w->WriteInteger(hi); }, hi != 0);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::ReadState(TReader* reader) { reader->ReadData(this); }

void TComponent::WriteState(TWriter* writer) { writer->WriteData(this); }

void TComponent::SetChildOrder(TComponent*, int) {}

// Clearing csLoading is the base's whole part; overrides that call it end their component's
// loading state here.
void TComponent::Loaded() { FState.Exclude(csLoading); }
