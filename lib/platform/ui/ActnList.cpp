// Actions and action links (see ActnList.h).
#include "ui/ActnList.h"

#include <algorithm>

#include "classes/ClassRegistry.h"

// ---- TBasicAction ----

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
  // The links outlive the action in their clients: they must not keep a dangling pointer.
  for (TBasicActionLink* link : clients_) link->ActionDestroyed();
  clients_.clear();
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  if (Value && std::find(clients_.begin(), clients_.end(), Value) == clients_.end()) clients_.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), Value), clients_.end());
}

void TBasicAction::Change() {
  // A link's handler may drop its action (and so leave the list): walk a copy.
  std::vector<TBasicActionLink*> links = clients_;
  for (TBasicActionLink* link : links)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
  if (OnChange) OnChange(this);
}

// ---- TCustomAction ----

TCustomAction::TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}

bool TCustomAction::Execute() {
  Update();
  if (!enabled_) return false;
  return TBasicAction::Execute();
}

// Each setter first offers the new value to the links (they compare it with the client's
// current value against the old one), then stores it and reports the change.
#define CUSTOM_ACTION_SETTER(Name, Type, field)                                         \
  void TCustomAction::Set##Name(Type Value) {                                           \
    if (field == Value) return;                                                         \
    for (int i = 0; i < ClientCount(); ++i)                                             \
      if (auto* link = dynamic_cast<TActionLink*>(Client(i))) link->Set##Name(Value);   \
    field = Value;                                                                      \
    Change();                                                                           \
  }
CUSTOM_ACTION_SETTER(Caption, const String&, caption_)
CUSTOM_ACTION_SETTER(Enabled, bool, enabled_)
CUSTOM_ACTION_SETTER(Hint, const String&, hint_)
CUSTOM_ACTION_SETTER(Visible, bool, visible_)
#undef CUSTOM_ACTION_SETTER

void TCustomAction::SetShortCut(int Value) {
  const auto v = TShortCut(Value);
  if (shortCut_ == v) return;
  for (int i = 0; i < ClientCount(); ++i)
    if (auto* link = dynamic_cast<TActionLink*>(Client(i))) link->SetShortCut(v);
  shortCut_ = v;
  Change();
}

// ---- TBasicActionLink ----

TBasicActionLink::TBasicActionLink(TObject* AClient) : client_(AClient) {}

TBasicActionLink::~TBasicActionLink() {
  if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (Value == action_) return;
  if (action_) action_->UnRegisterChanges(this);
  action_ = Value;
  if (action_) action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!action_) return false;
  TBasicAction* action = action_;
  action->SetActionComponent(AComponent);
  try {
    const bool done = action->Execute();
    action->SetActionComponent(nullptr);
    return done;
  } catch (...) {
    action->SetActionComponent(nullptr);
    throw;
  }
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(action_);
}

// ---- TActionLink ----

TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(GetAction()); }

// ---- registration ----

void RegisterActnListClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TBasicAction>();
  RegisterClass<TCustomAction>();
  RegisterClass<TAction>();
}

namespace {
const bool GActnListRegistered = (RegisterActnListClasses(), true);
}  // namespace
