// MemTreeEh: a small general-purpose tree of nodes under a hidden root.
//
// TTreeListEh owns a root node, creates nodes of a chosen node class, attaches, moves, sorts and
// deletes them and walks them depth first or in display ("visible") order. It knows nothing of
// datasets: the records tree of the in-memory table and the grid's row-grouping tree derive from
// these two classes and give nodes their meaning.
#pragma once

#include "system/Object.h"
#include "system/String.h"

#include <functional>
#include <vector>

class TTreeListEh;
class TBaseTreeNodeEh;

// How a node is attached relative to a destination node.
enum TNodeAttachModeEh { naAddEh, naAddFirstEh, naAddChildEh, naAddChildFirstEh, naInsertEh };

// Sort callback: negative when Node1 sorts before Node2, zero when equal, positive after.
using TCompareNodesEh = std::function<int(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort)>;

// The "class of TBaseTreeNodeEh": a virtual constructor producing a node of the derived class.
using TTreeNodeClassEh = TBaseTreeNodeEh* (*)();

template <class T>
TBaseTreeNodeEh* CreateTreeNodeOf() { return new T(); }

class TBaseTreeNodeEh : public TObject {
public:
  TBaseTreeNodeEh();
  ~TBaseTreeNodeEh() override;

  // Appends a child (of the same owner list) and returns its index; does not set its parent,
  // index or level (the list does).
  int Add(TBaseTreeNodeEh* Node);
  void Insert(int Index, TBaseTreeNodeEh* Node);
  // Removes the child at Index from the list without freeing it.
  void Delete(int Index);
  void Exchange(int Index1, int Index2);
  // Empties both child lists without freeing the children.
  virtual void Clear();
  virtual TBaseTreeNodeEh* GetItem(int Index) const;
  TBaseTreeNodeEh* GetVisibleItem(int Index) const;
  virtual void BuildVisibleItems();

  int Count() const { return static_cast<int>(FItems.size()); }
  TBaseTreeNodeEh* Items(int Index) const { return GetItem(Index); }
  int VisibleCount() const;
  const std::vector<TBaseTreeNodeEh*>& VisibleItems() const;
  const std::vector<TBaseTreeNodeEh*>& Children() const { return FItems; }

  TTreeListEh* Owner() const { return FOwner; }
  TBaseTreeNodeEh* Parent() const { return FParent; }
  int Level() const { return FLevel; }
  int Index() const { return FIndex; }
  int VisibleIndex() const { return FVisibleIndex; }
  bool Expanded() const { return FExpanded; }
  bool Visible() const { return FVisible; }
  bool HasChildren() const { return FHasChildren; }
  void SetHasChildren(bool Value) { FHasChildren = Value; }
  const String& Text() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  TObject* Data() const { return FData; }
  void SetData(TObject* Value) { FData = Value; }

  void SetExpanded(bool Value);
  // Sets the initial expanded and has-children flags of a new node without asking the list.
  void InitState(bool AExpanded, bool AHasChildren) {
    FExpanded = AExpanded;
    FHasChildren = AHasChildren;
  }
  void SetVisible(bool Value);
  void SetLevel(int Value);
  bool HasParentOf(TBaseTreeNodeEh* Node) const;

  void QuickSort(int L, int R, const TCompareNodesEh& Compare, TObject* ParamSort);
  void SortData(const TCompareNodesEh& Compare, TObject* ParamSort, bool Recurse);

protected:
  virtual bool ExpandedChanging();
  virtual void ExpandedChanged();
  virtual bool VisibleChanging();
  virtual void VisibleChanged();
  virtual void ChildVisibleChanged(TBaseTreeNodeEh* ChildNode);

private:
  friend class TTreeListEh;
  bool AllChildrenVisible() const { return FItems.size() == static_cast<size_t>(FVisibleCount); }
  void CheckSameOwner(TBaseTreeNodeEh* Node) const;

  TTreeListEh* FOwner = nullptr;
  String FText;
  TObject* FData = nullptr;
  bool FExpanded = false;
  bool FHasChildren = false;
  bool FVisible = true;
  int FIndex = 0;
  int FLevel = 0;
  int FVisibleCount = 0;
  int FVisibleIndex = 0;
  TBaseTreeNodeEh* FParent = nullptr;
  std::vector<TBaseTreeNodeEh*> FItems;
  std::vector<TBaseTreeNodeEh*> FVisibleItems;
};

class TTreeListEh : public TObject {
public:
  explicit TTreeListEh(TTreeNodeClassEh ItemClass);
  ~TTreeListEh() override;

  TBaseTreeNodeEh* Root() const { return FRoot; }
  int MaxLevel() const { return FMaxLevel; }
  void SetMaxLevel(int Value) { FMaxLevel = Value; }
  TTreeNodeClassEh ItemClass() const { return FItemClass; }

  std::function<void(TBaseTreeNodeEh* Node)> OnExpandedChanged;
  std::function<bool(TBaseTreeNodeEh* Node)> OnExpandedChanging;

  TBaseTreeNodeEh* AddChild(const String& Text, TBaseTreeNodeEh* Parent, TObject* Data);
  TBaseTreeNodeEh* CreateNodeApart(const String& Text, TObject* Data);
  void AddNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, TNodeAttachModeEh Mode);
  virtual void MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, TNodeAttachModeEh Mode);
  void DeleteChildren(TBaseTreeNodeEh* Node);
  void Clear();
  void ExtractNode(TBaseTreeNodeEh* Node, bool ReIndex);
  void DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex);
  void BuildChildrenIndex(TBaseTreeNodeEh* Node, bool Recurse);
  void Expand(TBaseTreeNodeEh* Node, bool Recurse);
  void Collapse(TBaseTreeNodeEh* Node, bool Recurse);

  virtual bool ExpandedChanging(TBaseTreeNodeEh* Node);
  virtual void ExpandedChanged(TBaseTreeNodeEh* Node);
  virtual int CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort);
  virtual void SortData(const TCompareNodesEh& Compare, TObject* ParamSort, bool Recurse);

  TBaseTreeNodeEh* GetFirstChild(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetLastChild(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetNextSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetFirst() const;
  TBaseTreeNodeEh* GetNext(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevious(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetLast(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetNode(TBaseTreeNodeEh* Node, TObject* Data) const;
  bool IsHasChildren(TBaseTreeNodeEh* Node) const;
  int CountChildren(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetParentAtLevel(TBaseTreeNodeEh* Node, int Level) const;
  TBaseTreeNodeEh* GetNextVisibleSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevVisibleSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetFirstVisible() const;
  bool GetPathVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const;
  TBaseTreeNodeEh* GetParentVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const;
  TBaseTreeNodeEh* GetNextVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const;

private:
  TBaseTreeNodeEh* NewNode() const;
  static int ChildPosition(TBaseTreeNodeEh* Parent, TBaseTreeNodeEh* Node);

  TTreeNodeClassEh FItemClass;
  int FMaxLevel = 1000;
  TBaseTreeNodeEh* FRoot = nullptr;
};
