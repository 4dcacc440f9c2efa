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

#include "classes/Persistent.h"
#include "system/Set.h"

#include <QHash>

#include <functional>
#include <vector>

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
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Name READ GetName WRITE SetName STORED false)
  Q_PROPERTY(int Tag READ GetTag WRITE SetTag)
  Q_CLASSINFO("default:Tag", "0")

public:
  /// Creates the component; a non-null AOwner takes ownership (InsertComponent).
  explicit TComponent(TComponent* aOwner);
  ~TComponent() override;

  TComponent* GetOwner() const override { return FOwner; }
  String GetNamePath() const override;

  String GetName() const { return FName; }
  /// Renames the component; raises EComponentError for a name that is no identifier
  /// ("''%s'' is not a valid component name") or is taken among the owner's components
  /// ("A component named %s already exists").
  virtual void SetName(const String& newName);
  int GetTag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  int GetComponentCount() const { return int(FComponents.size()); }
  /// The owned component at Index; raises EListError "List index out of bounds (%d)".
  TComponent* GetComponent(int index) const;
  TComponent* Components(int index) const { return GetComponent(index); }
  /// Position of this component in its owner's list (-1 without owner).
  int GetComponentIndex() const;
  void SetComponentIndex(int value);

  TComponentState GetComponentState() const { return FState; }
  bool InState(TComponentStateItem item) const { return FState.Contains(item); }
  void IncludeState(TComponentStateItem item) { FState.Include(item); }
  void ExcludeState(TComponentStateItem item) { FState.Exclude(item); }
  /// Sets or clears csDesigning on this component and every owned component.
  void SetDesigning(bool value);

  /// The owned component of that name (case-insensitive), or nullptr.
  TComponent* FindComponent(const String& aName) const;
  void InsertComponent(TComponent* aComponent);
  void RemoveComponent(TComponent* aComponent);
  /// Deletes every owned component, last first.
  void DestroyComponents();
  /// Marks this component and its owned components as being destroyed.
  void Destroying();

  /// Asks AComponent to tell this component (Notification opRemove) when it is destroyed.
  void FreeNotification(TComponent* aComponent);
  void RemoveFreeNotification(TComponent* aComponent);

  // Streaming hooks of the form reader and writer.
  /// Hands Proc the children that are written inside this component's object block.
  /// The base hands over nothing; roots (forms, data modules) hand over the components they
  /// own that have no parent component, containers their parented children.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  /// The owner of the children read inside this component (nullptr: the reader's root).
  virtual TComponent* GetChildOwner() { return nullptr; }
  /// The parent handed (SetParentComponent) to the children read inside this component;
  /// the base gives the component itself.
  virtual TComponent* GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  /// The form reader calls it with the reader's parent before a child's properties are read.
  virtual void SetParentComponent(TComponent* value);
  /// Reads this component's properties and children (the reader calls it).
  virtual void ReadState(TReader* reader);
  /// Writes this component's properties and children (the writer calls it).
  virtual void WriteState(TWriter* writer);
  virtual void SetChildOrder(TComponent* child, int order);
  /// Where a designer placed a non-visual component: Left in the low 16 bits, Top in the high
  /// ones. Streamed as the defined properties "Left" and "Top" (controls publish their own).
  int GetDesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(int value) { FDesignInfo = value; }
  void DefineProperties(TFiler* filer) override;

  /// Called once for every component of a tree after the whole tree was read.
  virtual void Loaded();
  void CallLoaded() { Loaded(); }
  virtual void Updating() { FState.Include(csUpdating); }
  virtual void Updated() { FState.Exclude(csUpdating); }

  /// Tells this component and, for removals, every component it owns, that AComponent is
  /// being inserted into or removed from the system.
  virtual void Notification(TComponent* aComponent, TOperation operation);

protected:
  virtual void ValidateRename(TComponent* aComponent, const String& curName, const String& newName);
  virtual void ChangeName(const String& newName) { FName = newName; }

private:
  void Insert(TComponent* aComponent);
  void Remove(TComponent* aComponent);
  void RemoveNotification(TComponent* aComponent);

  TComponent* FOwner = nullptr;
  String FName;
  int FTag = 0;
  int FDesignInfo = 0;
  TComponentState FState;
  std::vector<TComponent*> FComponents;
  // Owned components by case-folded name, so that naming and finding one does not scan the
  // list (a form of many components loads in time in proportion to its size).
  QHash<String, TComponent*> FNameIndex;
  std::vector<TComponent*> FFreeNotifies;
};

/// True when Ident is a Pascal identifier (letter or underscore, then letters, digits, '_').
bool IsValidIdent(const String& ident);
