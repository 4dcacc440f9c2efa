// TComponent: ownership, names, component state and free notification.
#include "classes/Component.h"

#include <algorithm>
#include <cstdint>

#include "classes/Filer.h"
#include "system/Exceptions.h"
#include "system/SysConst.h"

// Pending references of the form reader to a dying component are dropped here.
void ForgetReaderReferences(TComponent* Component);

bool IsValidIdent(const String& Ident) {
  if (Ident.isEmpty()) return false;
  auto alpha = [](QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_'); };
  if (!alpha(Ident[0])) return false;
  for (QChar c : Ident)
    if (!alpha(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell everyone who asked; each entry is dropped before its call so that a Notification
  // override that does not call the base cannot loop.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& back = other->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
  ForgetReaderReferences(this);
}

String TComponent::GetNamePath() const { return name_; }

void TComponent::SetName(const String& NewName) {
  if (name_ == NewName) return;
  if (!NewName.isEmpty() && !IsValidIdent(NewName))
    throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(NewName));
  if (owner_ != nullptr)
    owner_->ValidateRename(this, name_, NewName);
  else
    ValidateRename(nullptr, name_, NewName);
  ChangeName(NewName);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (AComponent == nullptr || NewName.isEmpty()) return;
  if (CurName.compare(NewName, Qt::CaseInsensitive) == 0) return;
  TComponent* existing = FindComponent(NewName);
  if (existing != nullptr && existing != AComponent)
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

TComponent* TComponent::GetComponent(int Index) const {
  if (Index < 0 || Index >= int(components_.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return components_[size_t(Index)];
}

int TComponent::GetComponentIndex() const {
  if (owner_ == nullptr) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int Value) {
  if (owner_ == nullptr) return;
  auto& list = owner_->components_;
  int cur = GetComponentIndex();
  if (cur < 0) return;
  Value = std::clamp(Value, 0, int(list.size()) - 1);
  if (Value == cur) return;
  list.erase(list.begin() + cur);
  list.insert(list.begin() + Value, this);
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  for (TComponent* c : components_) c->SetDesigning(Value);
}

TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.isEmpty()) return nullptr;
  for (TComponent* c : components_)
    if (c->name_.compare(AName, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  if (AComponent->owner_ != nullptr) AComponent->owner_->RemoveComponent(AComponent);
  ValidateRename(AComponent, String(), AComponent->name_);
  Insert(AComponent);
  if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->owner_ != this) return;
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  components_.push_back(AComponent);
  AComponent->owner_ = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(components_.begin(), components_.end(), AComponent);
  if (it != components_.end()) components_.erase(it);
  AComponent->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* instance = components_.back();
    // Siblings holding references learn about it through the owner's notification.
    if (instance->state_.Contains(csFreeNotification))
      RemoveComponent(instance);
    else
      Remove(instance);
    delete instance;
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  if (owner_ == nullptr || AComponent->owner_ != owner_) {
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end()) {
      freeNotifies_.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  if (AComponent != nullptr) AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent), freeNotifies_.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
  // Iterate by index: a notified component may free others.
  for (int i = int(components_.size()) - 1; i >= 0; --i) {
    if (i >= int(components_.size())) {
      i = int(components_.size());
      continue;
    }
    components_[size_t(i)]->Notification(AComponent, Operation);
  }
}

void TComponent::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  const auto lo = std::int16_t(designInfo_ & 0xFFFF);
  const auto hi = std::int16_t((designInfo_ >> 16) & 0xFFFF);
  auto setLo = [this](int v) { designInfo_ = int((unsigned(designInfo_) & 0xFFFF0000u) | (unsigned(v) & 0xFFFFu)); };
  auto setHi = [this](int v) { designInfo_ = int((unsigned(designInfo_) & 0x0000FFFFu) | (unsigned(v) << 16)); };
  Filer->DefineProperty(
      QStringLiteral("Left"), [setLo](TReader* r) { setLo(r->ReadInteger()); },
      [lo](TWriter* w) { w->WriteInteger(lo); }, lo != 0);
  Filer->DefineProperty(
      QStringLiteral("Top"), [setHi](TReader* r) { setHi(r->ReadInteger()); },
      [hi](TWriter* w) { w->WriteInteger(hi); }, hi != 0);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::SetChildOrder(TComponent*, int) {}

void TComponent::Loaded() { state_.Exclude(csLoading); }
