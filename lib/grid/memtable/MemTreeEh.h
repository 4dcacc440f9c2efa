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

class TTreeView;
class TTreeNode;
class TTreeListEh;
class TBaseTreeNodeEh;

// How a node is attached relative to a destination node.
enum TNodeAttachModeEh { naAddEh, naAddFirstEh, naAddChildEh, naAddChildFirstEh, naInsertEh };

// Sort callback: negative when Node1 sorts before Node2, zero when equal, positive after.
using TCompareNodesEh = std::function<int(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort)>;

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
  int Add(TBaseTreeNodeEh* node);
  void Insert(int index, TBaseTreeNodeEh* node);
  // Removes the child at Index from the list without freeing it.
  void Delete(int index);
  void Exchange(int index1, int index2);
  // Empties both child lists without freeing the children.
  virtual void Clear();
  virtual TBaseTreeNodeEh* GetItem(int index) const;
  TBaseTreeNodeEh* GetVisibleItem(int index) const;
  virtual void BuildVisibleItems();

  int Count() const { return static_cast<int>(FItems.size()); }
  TBaseTreeNodeEh* Items(int index) const { return GetItem(index); }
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
  void SetHasChildren(bool value) { FHasChildren = value; }
  const String& Text() const { return FText; }
  void SetText(const String& value) { FText = value; }
  TObject* Data() const { return FData; }
  void SetData(TObject* value) { FData = value; }

  void SetExpanded(bool value);
  // Sets the initial expanded and has-children flags of a new node without asking the list.
  void InitState(bool aExpanded, bool aHasChildren) {
    FExpanded = aExpanded;
    FHasChildren = aHasChildren;
  }
  void SetVisible(bool value);
  void SetLevel(int value);
  bool HasParentOf(TBaseTreeNodeEh* node) const;

  void QuickSort(int l, int r, const TCompareNodesEh& compare, TObject* paramSort);
  void SortData(const TCompareNodesEh& compare, TObject* paramSort, bool recurse);

protected:
  virtual bool ExpandedChanging();
  virtual void ExpandedChanged();
  virtual bool VisibleChanging();
  virtual void VisibleChanged();
  virtual void ChildVisibleChanged(TBaseTreeNodeEh* childNode);

private:
  friend class TTreeListEh;
  bool AllChildrenVisible() const { return FItems.size() == static_cast<size_t>(FVisibleCount); }
  void CheckSameOwner(TBaseTreeNodeEh* node) const;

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
  explicit TTreeListEh(TTreeNodeClassEh itemClass);
  ~TTreeListEh() override;

  TBaseTreeNodeEh* Root() const { return FRoot; }
  int MaxLevel() const { return FMaxLevel; }
  void SetMaxLevel(int value) { FMaxLevel = value; }
  TTreeNodeClassEh ItemClass() const { return FItemClass; }

  std::function<void(TBaseTreeNodeEh* node)> OnExpandedChanged;
  std::function<bool(TBaseTreeNodeEh* node)> OnExpandedChanging;

  TBaseTreeNodeEh* AddChild(const String& text, TBaseTreeNodeEh* parent, TObject* data);
  TBaseTreeNodeEh* CreateNodeApart(const String& text, TObject* data);
  void AddNode(TBaseTreeNodeEh* node, TBaseTreeNodeEh* destination, bool reIndex, TNodeAttachModeEh mode);
  virtual void MoveTo(TBaseTreeNodeEh* node, TBaseTreeNodeEh* destination, bool reIndex, TNodeAttachModeEh mode);
  void DeleteChildren(TBaseTreeNodeEh* node);
  void Clear();
  void ExtractNode(TBaseTreeNodeEh* node, bool reIndex);
  void DeleteNode(TBaseTreeNodeEh* node, bool reIndex);
  void BuildChildrenIndex(TBaseTreeNodeEh* node, bool recurse);
  void Expand(TBaseTreeNodeEh* node, bool recurse);
  void Collapse(TBaseTreeNodeEh* node, bool recurse);

  virtual bool ExpandedChanging(TBaseTreeNodeEh* node);
  virtual void ExpandedChanged(TBaseTreeNodeEh* node);
  virtual int CompareTreeNodes(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort);
  virtual void SortData(const TCompareNodesEh& compare, TObject* paramSort, bool recurse);

  TBaseTreeNodeEh* GetFirstChild(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetLastChild(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetPrevSibling(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetNextSibling(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetFirst() const;
  TBaseTreeNodeEh* GetNext(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetPrevious(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetLast(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetNode(TBaseTreeNodeEh* node, TObject* data) const;
  bool IsHasChildren(TBaseTreeNodeEh* node) const;
  int CountChildren(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetParentAtLevel(TBaseTreeNodeEh* node, int level) const;
  TBaseTreeNodeEh* GetNextVisibleSibling(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetPrevVisibleSibling(TBaseTreeNodeEh* node) const;
  TBaseTreeNodeEh* GetFirstVisible() const;
  bool GetPathVisible(TBaseTreeNodeEh* node, bool considerCollapsed) const;
  TBaseTreeNodeEh* GetParentVisible(TBaseTreeNodeEh* node, bool considerCollapsed) const;
  TBaseTreeNodeEh* GetNextVisible(TBaseTreeNodeEh* node, bool considerCollapsed) const;

  /// Copies Node, its following siblings and everything below them into a tree view: as
  /// children of TreeNode when AsChild, else as siblings after it (top items for none).
  void ExportToTreeView(TTreeView* treeView, TBaseTreeNodeEh* node, bool asChild, TTreeNode* treeNode);

private:
  TBaseTreeNodeEh* NewNode() const;
  static int ChildPosition(TBaseTreeNodeEh* parent, TBaseTreeNodeEh* node);

  TTreeNodeClassEh FItemClass;
  int FMaxLevel = 1000;
  TBaseTreeNodeEh* FRoot = nullptr;
};
