// TList and TObjectList: the framework's plain pointer lists, with its index errors
// ("List index out of bounds (%d)") and its change notifications for descendants.
#pragma once

#include "system/Object.h"
#include "system/String.h"

#include <functional>
#include <vector>

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<int(void* item1, void* item2)>;

class TList : public TObject {
public:
  TList() = default;
  ~TList() override;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  /// Removes the first occurrence of Item; returns its former index or -1.
  int Remove(void* item);
  /// Removes Item without the deletion notice (lnExtracted); returns it or nullptr.
  void* Extract(void* item);
  virtual void Clear();
  int IndexOf(void* item) const;
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void* First() const;
  void* Last() const;
  /// Removes the null entries.
  void Pack();
  void Sort(const TListSortCompare& compare);

  int GetCount() const { return int(FItems.size()); }
  /// Grows with nulls or shrinks (deleting) to Value entries.
  void SetCount(int value);
  int GetCapacity() const { return int(FItems.capacity()); }
  void SetCapacity(int value);
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  void* const* List() const { return FItems.data(); }

  /// Raises EListError with Msg formatted with Data ("List index out of bounds (%d)").
  [[noreturn]] static void Error(const char* msg, int data);

protected:
  virtual void Notify(void* ptr, TListNotification action);

private:
  void CheckIndex(int index) const;
  std::vector<void*> FItems;
};

/// A list of objects that, when OwnsObjects is set (the default), deletes the objects it drops.
class TObjectList : public TList {
public:
  explicit TObjectList(bool aOwnsObjects = true) : FOwnsObjects(aOwnsObjects) {}
  ~TObjectList() override;

  int Add(TObject* object) { return TList::Add(object); }
  void Insert(int index, TObject* object) { TList::Insert(index, object); }
  int Remove(TObject* object) { return TList::Remove(object); }
  TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
  int IndexOf(TObject* object) const { return TList::IndexOf(object); }
  TObject* GetItem(int index) const { return static_cast<TObject*>(Get(index)); }
  void SetItem(int index, TObject* object) { Put(index, object); }
  TObject* operator[](int index) const { return GetItem(index); }
  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

protected:
  void Notify(void* ptr, TListNotification action) override;

private:
  bool FOwnsObjects;
};
