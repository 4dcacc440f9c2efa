// Actions and action links: an action holds a command (OnExecute) together with the state the
// controls that run it show (enabled, visible, hint, shortcut, caption). A control follows an
// action through an action link; the action tells its links about every change, and the link
// passes a value on to its client only while the client still shows the action's value.
#pragma once

#include "classes/Component.h"
#include "system/Keys.h"
#include "ui/EventAccessors.h"

#include <vector>

class TBasicActionLink;

/// The command part of an action: OnExecute, OnUpdate and the links that follow it.
class TBasicAction : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TNotifyEvent OnExecute READ GetOnExecute WRITE SetOnExecute)
  Q_PROPERTY(TNotifyEvent OnUpdate READ GetOnUpdate WRITE SetOnUpdate)
public:
  explicit TBasicAction(TComponent* aOwner);
  ~TBasicAction() override;

  /// Runs OnExecute; false when there is none.
  virtual bool Execute();
  /// Runs OnUpdate; false when there is none.
  virtual bool Update();
  /// Whether the action can work on Target (a control or a data source offered it); the
  /// plain action works on nothing.
  virtual bool HandlesTarget(TObject* target) { (void)target; return false; }
  /// Runs the action on a target it handles.
  virtual void ExecuteTarget(TObject* target) { (void)target; }
  /// Sets the action's state for a target it handles.
  virtual void UpdateTarget(TObject* target) { (void)target; }
  /// The component that runs the action right now (set by the link around Execute).
  TComponent* GetActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* value) { FActionComponent = value; }

  void RegisterChanges(TBasicActionLink* value);
  void UnRegisterChanges(TBasicActionLink* value);
  int ClientCount() const { return int(FClients.size()); }
  TBasicActionLink* Client(int index) const { return FClients.at(size_t(index)); }

  TNotifyEvent OnExecute;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnExecute)
  TNotifyEvent OnUpdate;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnUpdate)
  /// Fired after every change of the action (besides the links).
  TNotifyEvent OnChange;

protected:
  /// Tells every link and OnChange that the action changed.
  virtual void Change();

private:
  std::vector<TBasicActionLink*> FClients;
  TComponent* FActionComponent = nullptr;
};

/// An action with the state its controls show.
class TCustomAction : public TBasicAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomAction(TComponent* aOwner);
  /// Lets OnUpdate set the state first; a disabled action does not run (false).
  bool Execute() override;

  String GetCaption() const { return FCaption; }
  void SetCaption(const String& value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool value);
  String GetHint() const { return FHint; }
  void SetHint(const String& value);
  int GetShortCut() const { return FShortCut; }
  void SetShortCut(int value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);

private:
  String FCaption;
  bool FEnabled = true;
  String FHint;
  TShortCut FShortCut = 0;
  bool FVisible = true;
};

/// The action of form resources: publishes the state of TCustomAction.
class TAction : public TCustomAction {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(String Hint READ GetHint WRITE SetHint)
  Q_PROPERTY(int ShortCut READ GetShortCut WRITE SetShortCut)
  Q_CLASSINFO("default:ShortCut", "0")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
public:
  explicit TAction(TComponent* aOwner) : TCustomAction(aOwner) {}
};

/// Binds one client to one action: registers with the action and hears its changes.
class TBasicActionLink : public TObject {
public:
  explicit TBasicActionLink(TObject* aClient);
  ~TBasicActionLink() override;

  TBasicAction* GetAction() const { return FAction; }
  /// Leaves the old action's list of links and joins the new one's.
  virtual void SetAction(TBasicAction* value);
  TObject* GetClient() const { return FClient; }
  /// Runs the action with AComponent as the component that runs it; false when nothing ran.
  virtual bool Execute(TComponent* aComponent = nullptr);
  /// The action's OnUpdate; false when there is no action or no handler.
  virtual bool Update();
  /// Called by the action after each of its changes; fires OnChange.
  virtual void Change();
  /// Called by an action that is being destroyed: the link forgets it without notifying it.
  void ActionDestroyed() { FAction = nullptr; }

  TNotifyEvent OnChange;

private:
  TObject* FClient;
  TBasicAction* FAction = nullptr;
};

/// The link of a control-like client to a TCustomAction: the action's setters call the
/// setters here before they store the new value; a client-specific link overrides them and
/// passes the value on only while the property is linked (the client shows the action's value).
class TActionLink : public TBasicActionLink {
public:
  using TBasicActionLink::TBasicActionLink;

  /// The action as a TCustomAction, or nullptr.
  TCustomAction* CustomAction() const;
  virtual bool IsCaptionLinked() const { return CustomAction() != nullptr; }
  virtual bool IsEnabledLinked() const { return CustomAction() != nullptr; }
  virtual bool IsHintLinked() const { return CustomAction() != nullptr; }
  virtual bool IsShortCutLinked() const { return CustomAction() != nullptr; }
  virtual bool IsVisibleLinked() const { return CustomAction() != nullptr; }
  virtual void SetCaption(const String&) {}
  virtual void SetEnabled(bool) {}
  virtual void SetHint(const String&) {}
  virtual void SetShortCut(int) {}
  virtual void SetVisible(bool) {}
};

/// Registers the action classes with the class registry (done at start-up as well).
void RegisterActnListClasses();
