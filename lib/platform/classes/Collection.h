// TCollection and TCollectionItem: an ordered, owned list of like items (grid columns, edit
// buttons, index definitions) that streams as `< item ... end >` in form resources.
//
// Items report their changes to the collection (Changed), which passes them to its owner
// through the virtual Update unless an update bracket (BeginUpdate/EndUpdate) is open; the
// bracket's closing call reports one change for the whole collection.
#pragma once

#include "classes/Persistent.h"

#include <functional>
#include <vector>

class TCollection;
class TCollectionItem;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

/// The class of a collection's items: its meta-object and how to create one in a collection.
struct TCollectionItemClass {
  const QMetaObject* Meta = nullptr;
  std::function<TCollectionItem*(TCollection*)> Create;

  /// The item class T (T derives from TCollectionItem and has a constructor taking TCollection*).
  template <class T>
  static TCollectionItemClass Of() {
    return TCollectionItemClass{&T::staticMetaObject, [](TCollection* c) -> TCollectionItem* { return new T(c); }};
  }
};

class TCollectionItem : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  /// Creates the item and, for a non-null collection, appends it there.
  explicit TCollectionItem(TCollection* collection);
  /// Removes the item from its collection.
  ~TCollectionItem() override;

  TCollection* GetCollection() const { return FCollection; }
  /// Moves the item into another collection (nullptr: out of any collection).
  virtual void SetCollection(TCollection* value);
  int GetID() const { return FId; }
  int GetIndex() const;
  /// Moves the item to position Value inside its collection and reports a change of all items.
  virtual void SetIndex(int value);
  /// The name an editor shows; the base gives the class name.
  virtual String GetDisplayName() const;
  virtual void SetDisplayName(const String& value);
  String GetDisplayNameText() const { return GetDisplayName(); }
  TPersistent* GetOwner() const override;
  String GetNamePath() const override;
  /// True while the form reader reads the item's properties.
  bool GetReading() const { return FReading; }

protected:
  /// Reports a change of this item (AllItems false) or of every item to the collection.
  void Changed(bool allItems);
  /// Called by the form reader once every property of the item is read: an item whose values
  /// depend on one another (a value on its type) settles them here, whatever order their lines
  /// came in. Before it raises for a value that does not fit, it puts the property's name in
  /// PropName, which the reader's error names.
  virtual void EndRead(String& propName) { (void)propName; }

private:
  friend class TCollection;
  friend class TReader;
  TCollection* FCollection = nullptr;
  int FId = 0;
  bool FReading = false;
};

class TCollection : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCollection(TCollectionItemClass itemClass, TPersistent* owner = nullptr);
  ~TCollection() override;

  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  /// Deletes the item at Index (Notify cnDeleting first); raises EListError outside the list.
  void Delete(int index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  int GetUpdateCount() const { return FUpdateCount; }
  /// Copies the items of another collection (same item class or assignable items).
  void Assign(TPersistent* source) override;
  TCollectionItem* FindItemID(int id) const;
  /// Swaps two items.
  void Exchange(int index1, int index2);

  int GetCount() const { return int(FItems.size()); }
  /// The item at Index; raises EListError "List index out of bounds (%d)".
  TCollectionItem* GetItem(int index) const;
  TCollectionItem* Items(int index) const { return GetItem(index); }
  /// Assigns Value to the item at Index.
  void SetItem(int index, TCollectionItem* value);
  const TCollectionItemClass& ItemClass() const { return FItemClass; }
  TPersistent* GetOwner() const override { return FOwner; }
  String GetNamePath() const override;
  /// The name of the owner's property that holds this collection (for GetNamePath).
  String GetPropName() const { return FPropName; }
  void SetPropName(const String& value) { FPropName = value; }

protected:
  /// Called when items change; Item is the changed item or nullptr for all of them.
  virtual void Update(TCollectionItem* item);
  /// Called when an item joins (cnAdded), leaves (cnExtracting) or is about to be deleted.
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  /// Reports a change of the whole collection unless an update bracket is open.
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void MoveItem(int curIndex, int newIndex);

  TCollectionItemClass FItemClass;
  TPersistent* FOwner = nullptr;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextId = 0;
  String FPropName;
};

/// A collection that reports its owner (kept for the framework's name).
class TOwnedCollection : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  TOwnedCollection(TPersistent* aOwner, TCollectionItemClass itemClass) : TCollection(std::move(itemClass), aOwner) {}
};
