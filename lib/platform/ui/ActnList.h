// Actions and action links: an action holds a command (OnExecute) together with the state the
// controls that run it show (enabled, visible, hint, shortcut, caption). A control follows an
// action through an action link; the action tells its links about every change, and the link
// passes a value on to its client only while the client still shows the action's value.
#pragma once

#include <vector>

#include "classes/Component.h"
#include "system/Keys.h"
#include "ui/EventAccessors.h"

class TBasicActionLink;

/// The command part of an action: OnExecute, OnUpdate and the links that follow it.
class TBasicAction : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TNotifyEvent OnExecute READ GetOnExecute WRITE SetOnExecute)
  Q_PROPERTY(TNotifyEvent OnUpdate READ GetOnUpdate WRITE SetOnUpdate)
public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  /// Runs OnExecute; false when there is none.
  virtual bool Execute();
  /// Runs OnUpdate; false when there is none.
  virtual bool Update();
  /// The component that runs the action right now (set by the link around Execute).
  TComponent* GetActionComponent() const { return actionComponent_; }
  void SetActionComponent(TComponent* Value) { actionComponent_ = Value; }

  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  int ClientCount() const { return int(clients_.size()); }
  TBasicActionLink* Client(int Index) const { return clients_.at(size_t(Index)); }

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
  std::vector<TBasicActionLink*> clients_;
  TComponent* actionComponent_ = nullptr;
};

/// An action with the state its controls show.
class TCustomAction : public TBasicAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomAction(TComponent* AOwner);
  /// Lets OnUpdate set the state first; a disabled action does not run (false).
  bool Execute() override;

  String GetCaption() const { return caption_; }
  void SetCaption(const String& Value);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool Value);
  String GetHint() const { return hint_; }
  void SetHint(const String& Value);
  int GetShortCut() const { return shortCut_; }
  void SetShortCut(int Value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool Value);

private:
  String caption_;
  bool enabled_ = true;
  String hint_;
  TShortCut shortCut_ = 0;
  bool visible_ = true;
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
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

/// Binds one client to one action: registers with the action and hears its changes.
class TBasicActionLink : public TObject {
public:
  explicit TBasicActionLink(TObject* AClient);
  ~TBasicActionLink() override;

  TBasicAction* GetAction() const { return action_; }
  /// Leaves the old action's list of links and joins the new one's.
  virtual void SetAction(TBasicAction* Value);
  TObject* GetClient() const { return client_; }
  /// Runs the action with AComponent as the component that runs it; false when nothing ran.
  virtual bool Execute(TComponent* AComponent = nullptr);
  /// The action's OnUpdate; false when there is no action or no handler.
  virtual bool Update();
  /// Called by the action after each of its changes; fires OnChange.
  virtual void Change();
  /// Called by an action that is being destroyed: the link forgets it without notifying it.
  void ActionDestroyed() { action_ = nullptr; }

  TNotifyEvent OnChange;

private:
  TObject* client_;
  TBasicAction* action_ = nullptr;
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
