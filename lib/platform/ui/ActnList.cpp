// Actions and action links (see ActnList.h).
#include "ui/ActnList.h"

#include "classes/ClassRegistry.h"
#include "system/ScopeGuard.h"

#include <algorithm>

// ---- TBasicAction ----

TBasicAction::TBasicAction(TComponent* aOwner) : TComponent(aOwner) {}

// ActionDestroyed only clears the link's pointer and never calls back into UnRegisterChanges, so
// walking FClients directly is fine here, and each link's own destructor later finds no action to
// leave.
TBasicAction::~TBasicAction() {
  // The links outlive the action in their clients: they must not keep a dangling pointer.
  for (TBasicActionLink* link : FClients) link->ActionDestroyed();
  FClients.clear();
}

// An empty OnExecute means nothing ran, and callers such as TBasicActionLink::Execute pass this
// false on.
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

// Null links and links already in the list are ignored, so each link appears at most once and is
// told of each change once, in the order it registered.
void TBasicAction::RegisterChanges(TBasicActionLink* value) {
  if (value && std::find(FClients.begin(), FClients.end(), value) == FClients.end()) FClients.push_back(value);
}

// Removing a link that is not registered does nothing.
void TBasicAction::UnRegisterChanges(TBasicActionLink* value) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), value), FClients.end());
}

void TBasicAction::Change() {
  // A link's handler may drop its action (and so leave the list): walk a copy.
  std::vector<TBasicActionLink*> links = FClients;
  // A link that an earlier link's handler removed from the list during this pass is skipped,
  // because the copy still holds it; links added during the pass are not told until the next
  // change.
  for (TBasicActionLink* link : links)
    if (std::find(FClients.begin(), FClients.end(), link) != FClients.end()) link->Change();
  if (OnChange) OnChange(this);
}

// ---- TCustomAction ----

TCustomAction::TCustomAction(TComponent* aOwner) : TBasicAction(aOwner) {}

// OnUpdate runs first so it can switch Enabled off, and a disabled action then returns false
// without running OnExecute; the result of Update itself is ignored.
bool TCustomAction::Execute() {
  Update();
  if (!FEnabled) return false;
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
// An equal value returns at once, with no link calls and no Change: SetEnabled(true) on a new
// action does nothing. Only links that are TActionLink get the setter; plain links hear of the
// change only through Change.
CUSTOM_ACTION_SETTER(Caption, const String&, FCaption)
CUSTOM_ACTION_SETTER(Enabled, bool, FEnabled)
CUSTOM_ACTION_SETTER(Hint, const String&, FHint)
CUSTOM_ACTION_SETTER(Visible, bool, FVisible)
#undef CUSTOM_ACTION_SETTER

void TCustomAction::SetShortCut(int value) {
  // The int is converted to TShortCut first, so the comparison and the value the links get are
  // both of the stored type.
  const auto v = TShortCut(value);
  if (FShortCut == v) return;
  for (int i = 0; i < ClientCount(); ++i)
    if (auto* link = dynamic_cast<TActionLink*>(Client(i))) link->SetShortCut(v);
  FShortCut = v;
  Change();
}

// ---- TBasicActionLink ----

TBasicActionLink::TBasicActionLink(TObject* aClient) : FClient(aClient) {}

// After ActionDestroyed FAction is null, so a link that outlives its action does not touch it
// here.
TBasicActionLink::~TBasicActionLink() {
  if (FAction) FAction->UnRegisterChanges(this);
}

// Setting the same action again is a no-op; leaving the old action before joining the new one
// means a link is never registered with two actions.
void TBasicActionLink::SetAction(TBasicAction* value) {
  if (value == FAction) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = value;
  if (FAction) FAction->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* aComponent) {
  if (!FAction) return false;
  // The local copy makes sure the action component is cleared on the action it was set on, even if
  // a handler switches this link to another action during Execute.
  TBasicAction* action = FAction;
  action->SetActionComponent(aComponent);
  auto restore = Finally([&] { action->SetActionComponent(nullptr); });
  return action->Execute();
}


// Without an action this gives false and calls nothing.
bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(FAction);
}

// ---- TActionLink ----

TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(GetAction()); }

// ---- registration ----

void RegisterActnListClasses() {
  // The static flag makes every call after the first a no-op, so the start-up call below and any
  // explicit call register the classes only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TBasicAction>();
  RegisterClass<TCustomAction>();
  RegisterClass<TAction>();
}

namespace {
// The comma expression runs the registration while this file's statics are initialised, before
// main.
const bool kGActnListRegistered = (RegisterActnListClasses(), true);
}  // namespace
