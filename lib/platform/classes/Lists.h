// TList and TObjectList: the framework's plain pointer lists, with its index errors
// ("List index out of bounds (%d)") and its change notifications for descendants.
#pragma once

#include <functional>
#include <vector>

#include "system/Object.h"
#include "system/String.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TList : public TObject {
public:
  TList() = default;
  ~TList() override;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  /// Removes the first occurrence of Item; returns its former index or -1.
  int Remove(void* Item);
  /// Removes Item without the deletion notice (lnExtracted); returns it or nullptr.
  void* Extract(void* Item);
  virtual void Clear();
  int IndexOf(void* Item) const;
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void* First() const;
  void* Last() const;
  /// Removes the null entries.
  void Pack();
  void Sort(const TListSortCompare& Compare);

  int GetCount() const { return int(items_.size()); }
  int Count() const { return GetCount(); }
  /// Grows with nulls or shrinks (deleting) to Value entries.
  void SetCount(int Value);
  int GetCapacity() const { return int(items_.capacity()); }
  void SetCapacity(int Value);
  void* Get(int Index) const;
  void Put(int Index, void* Item);
  void* operator[](int Index) const { return Get(Index); }
  void* const* List() const { return items_.data(); }

  /// Raises EListError with Msg formatted with Data ("List index out of bounds (%d)").
  [[noreturn]] static void Error(const char* Msg, int Data);

protected:
  virtual void Notify(void* Ptr, TListNotification Action);

private:
  void CheckIndex(int Index) const;
  std::vector<void*> items_;
};

/// A list of objects that, when OwnsObjects is set (the default), deletes the objects it drops.
class TObjectList : public TList {
public:
  explicit TObjectList(bool AOwnsObjects = true) : ownsObjects_(AOwnsObjects) {}
  ~TObjectList() override;

  int Add(TObject* Object) { return TList::Add(Object); }
  void Insert(int Index, TObject* Object) { TList::Insert(Index, Object); }
  int Remove(TObject* Object) { return TList::Remove(Object); }
  TObject* Extract(TObject* Object) { return static_cast<TObject*>(TList::Extract(Object)); }
  int IndexOf(TObject* Object) const { return TList::IndexOf(Object); }
  TObject* GetItem(int Index) const { return static_cast<TObject*>(Get(Index)); }
  void SetItem(int Index, TObject* Object) { Put(Index, Object); }
  TObject* operator[](int Index) const { return GetItem(Index); }
  bool GetOwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }

protected:
  void Notify(void* Ptr, TListNotification Action) override;

private:
  bool ownsObjects_;
};
