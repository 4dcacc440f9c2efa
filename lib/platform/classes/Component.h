// TComponent: named objects that own other components, tell each other when one goes away
// (free notification) and are built from form resources.
//
// Ownership: a component deletes every component it owns when it is destroyed. Any other
// reference between components is a plain pointer; the holder calls FreeNotification on the
// referenced component and clears its pointer in Notification(..., opRemove).
//
// Destruction order: C++ runs the derived destructors before ~TComponent, which frees the
// owned components. A class whose owned components still reach back into it while they die
// calls Destroying() and DestroyComponents() first in its own destructor.
#pragma once

#include <functional>
#include <vector>

#include "classes/Persistent.h"
#include "system/Set.h"

class TReader;
class TWriter;
class TComponent;

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

/// Receives the children a component streams (see GetChildren).
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Name READ GetName WRITE SetName STORED false)
  Q_PROPERTY(int Tag READ GetTag WRITE SetTag)
  Q_CLASSINFO("default:Tag", "0")

public:
  /// Creates the component; a non-null AOwner takes ownership (InsertComponent).
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* GetOwner() const override { return owner_; }
  String GetNamePath() const override;

  String GetName() const { return name_; }
  /// Renames the component; raises EComponentError for a name that is no identifier
  /// ("''%s'' is not a valid component name") or is taken among the owner's components
  /// ("A component named %s already exists").
  virtual void SetName(const String& NewName);
  int GetTag() const { return tag_; }
  void SetTag(int Value) { tag_ = Value; }

  int GetComponentCount() const { return int(components_.size()); }
  /// The owned component at Index; raises EListError "List index out of bounds (%d)".
  TComponent* GetComponent(int Index) const;
  TComponent* Components(int Index) const { return GetComponent(Index); }
  /// Position of this component in its owner's list (-1 without owner).
  int GetComponentIndex() const;
  void SetComponentIndex(int Value);

  TComponentState GetComponentState() const { return state_; }
  bool InState(TComponentStateItem Item) const { return state_.Contains(Item); }
  void IncludeState(TComponentStateItem Item) { state_.Include(Item); }
  void ExcludeState(TComponentStateItem Item) { state_.Exclude(Item); }
  /// Sets or clears csDesigning on this component and every owned component.
  void SetDesigning(bool Value);

  /// The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(const String& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  /// Deletes every owned component, last first.
  void DestroyComponents();
  /// Marks this component and its owned components as being destroyed.
  void Destroying();

  /// Asks AComponent to tell this component (Notification opRemove) when it is destroyed.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Streaming hooks of the form reader and writer.
  /// Hands Proc the children that are written inside this component's object block.
  /// The base hands over nothing; roots (forms, data modules) hand over the components they
  /// own that have no parent component, containers their parented children.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  /// The owner of the children read inside this component (nullptr: the reader's root).
  virtual TComponent* GetChildOwner() { return nullptr; }
  /// The parent handed (SetParentComponent) to the children read inside this component;
  /// the base gives the component itself.
  virtual TComponent* GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  /// The form reader calls it with the reader's parent before a child's properties are read.
  virtual void SetParentComponent(TComponent* Value);
  /// Reads this component's properties and children (the reader calls it).
  virtual void ReadState(TReader* Reader);
  /// Writes this component's properties and children (the writer calls it).
  virtual void WriteState(TWriter* Writer);
  virtual void SetChildOrder(TComponent* Child, int Order);
  /// Where a designer placed a non-visual component: Left in the low 16 bits, Top in the high
  /// ones. Streamed as the defined properties "Left" and "Top" (controls publish their own).
  int GetDesignInfo() const { return designInfo_; }
  void SetDesignInfo(int Value) { designInfo_ = Value; }
  void DefineProperties(TFiler* Filer) override;

  /// Called once for every component of a tree after the whole tree was read.
  virtual void Loaded();
  void CallLoaded() { Loaded(); }
  virtual void Updating() { state_.Include(csUpdating); }
  virtual void Updated() { state_.Exclude(csUpdating); }

  /// Tells this component and, for removals, every component it owns, that AComponent is
  /// being inserted into or removed from the system.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

protected:
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ChangeName(const String& NewName) { name_ = NewName; }

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);

  TComponent* owner_ = nullptr;
  String name_;
  int tag_ = 0;
  int designInfo_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};

/// True when Ident is a Pascal identifier (letter or underscore, then letters, digits, '_').
bool IsValidIdent(const String& Ident);
