// MemTreeEh: tree nodes and tree lists (see MemTreeEh.h).
//
// A node keeps a separate list of visible children only while some child is hidden, so the
// common all-visible case costs no second list. Re-indexing of siblings is left to callers
// (ReIndex flags, BuildChildrenIndex) so that bulk changes renumber once.
#include "grid/memtable/MemTreeEh.h"

#include "classes/Lists.h"
#include "grid/memtable/MemTableEhConsts.h"
#include "system/Exceptions.h"
#include "system/SysConst.h"

#include <algorithm>
#include <cassert>

// ---------------------------------------------------------------------------------------------
// TBaseTreeNodeEh

TBaseTreeNodeEh::TBaseTreeNodeEh() = default;

// Each child's destructor deletes its own children in turn, so destroying a node frees its whole
// subtree; a node that must outlive its parent has to be extracted from FItems first.
TBaseTreeNodeEh::~TBaseTreeNodeEh() {
  for (TBaseTreeNodeEh* child : FItems)
    delete child;
}

// Add and Insert call this before touching FItems, so a node from another tree list is refused and
// leaves this node's lists unchanged.
void TBaseTreeNodeEh::CheckSameOwner(TBaseTreeNodeEh* node) const {
  if (node->FOwner != FOwner)
    throw Exception(MemTableEhConsts::SNodesOfDifferentOwners);
}

// When every child was visible and the new one is too, the visible list is still FItems itself, so
// the new node's visible index equals its item index and only the count grows. Example: three
// visible children, adding a visible node returns 3, sets FVisibleIndex 3 and FVisibleCount 4;
// adding a hidden one instead rebuilds and leaves FVisibleCount 3 with a separate list. The caller
// stores the returned index in FIndex.
int TBaseTreeNodeEh::Add(TBaseTreeNodeEh* node) {
  CheckSameOwner(node);
  const bool wasAllVisible = AllChildrenVisible();
  FItems.push_back(node);
  const int result = Count() - 1;
  if (wasAllVisible && node->FVisible) {
    node->FVisibleIndex = result;
    FVisibleCount++;
  } else {
    BuildVisibleItems();
  }
  return result;
}

// The node's FIndex is set by the caller, and later siblings keep their old FIndex until
// BuildChildrenIndex runs.
void TBaseTreeNodeEh::Insert(int index, TBaseTreeNodeEh* node) {
  CheckSameOwner(node);
  const bool wasAllVisible = AllChildrenVisible();
  FItems.insert(FItems.begin() + index, node);
  if (wasAllVisible && node->FVisible)
    FVisibleCount++;
  else
    BuildVisibleItems();
}

// Only the pointer is removed; the node is not deleted, so ownership passes to the caller, as
// ExtractNode and DeleteNode expect.
void TBaseTreeNodeEh::Delete(int index) {
  const bool wasAllVisible = AllChildrenVisible();
  FItems.erase(FItems.begin() + index);
  if (wasAllVisible)
    FVisibleCount--;
  else
    BuildVisibleItems();
}

// Both FIndex values are rewritten so QuickSort keeps indices in step; the visible list is left to
// the rebuild at the end of QuickSort.
void TBaseTreeNodeEh::Exchange(int index1, int index2) {
  if (index1 == index2)
    return;
  std::swap(FItems[index1], FItems[index2]);
  FItems[index1]->FIndex = index1;
  FItems[index2]->FIndex = index2;
}

// Children are not deleted here; TTreeListEh::DeleteChildren deletes them before calling this.
void TBaseTreeNodeEh::Clear() {
  FItems.clear();
  FVisibleItems.clear();
  FVisibleCount = 0;
}

// Out-of-range indices give nullptr rather than an error, which GetPrevSibling and GetNextSibling
// rely on at the ends of a sibling list.
TBaseTreeNodeEh* TBaseTreeNodeEh::GetItem(int index) const {
  if (index < 0 || index >= Count())
    return nullptr;
  return FItems[index];
}

// While every child is visible FVisibleItems is kept empty, so its size would be wrong; the count
// comes from FItems instead.
int TBaseTreeNodeEh::VisibleCount() const {
  if (AllChildrenVisible())
    return Count();
  return static_cast<int>(FVisibleItems.size());
}

// Callers get one list in both states: FItems itself when nothing is hidden.
const std::vector<TBaseTreeNodeEh*>& TBaseTreeNodeEh::VisibleItems() const {
  return AllChildrenVisible() ? FItems : FVisibleItems;
}

// Unlike GetItem, a bad index raises the list index error instead of returning nullptr.
TBaseTreeNodeEh* TBaseTreeNodeEh::GetVisibleItem(int index) const {
  const std::vector<TBaseTreeNodeEh*>& list = VisibleItems();
  if (index < 0 || index >= static_cast<int>(list.size()))
    TList::Error(SListIndexError, index);
  return list[index];
}

// Visible children are numbered in FItems order. Example: A visible, B hidden, C visible gives
// A=0, C=1, FVisibleCount 2, and the list is kept. FHasChildren is only recomputed when there are
// items: it becomes true only if some child is visible, while an empty node keeps its flag.
void TBaseTreeNodeEh::BuildVisibleItems() {
  FVisibleItems.clear();
  for (TBaseTreeNodeEh* child : FItems) {
    if (!child->FVisible)
      continue;
    child->FVisibleIndex = static_cast<int>(FVisibleItems.size());
    FVisibleItems.push_back(child);
  }
  FVisibleCount = static_cast<int>(FVisibleItems.size());
  if (AllChildrenVisible())
    FVisibleItems.clear();  // not maintained while every child is visible
  if (!FItems.empty())
    FHasChildren = FVisibleCount > 0;
}

// A veto from the owner leaves FExpanded unchanged and sends no ExpandedChanged; a node without an
// owner always accepts.
void TBaseTreeNodeEh::SetExpanded(bool value) {
  if (value == FExpanded)
    return;
  if (!ExpandedChanging())
    return;
  FExpanded = value;
  ExpandedChanged();
}

bool TBaseTreeNodeEh::ExpandedChanging() { return FOwner ? FOwner->ExpandedChanging(this) : true; }

void TBaseTreeNodeEh::ExpandedChanged() {
  if (FOwner)
    FOwner->ExpandedChanged(this);
}

bool TBaseTreeNodeEh::VisibleChanging() { return true; }

// The parent rebuilds its visible list and indices so that visible-sibling navigation sees the
// change.
void TBaseTreeNodeEh::VisibleChanged() {
  if (FParent)
    FParent->ChildVisibleChanged(this);
}

void TBaseTreeNodeEh::ChildVisibleChanged(TBaseTreeNodeEh*) { BuildVisibleItems(); }

// The root and nodes created apart have no parent, so their visibility cannot be changed until
// they are attached.
void TBaseTreeNodeEh::SetVisible(bool value) {
  if (value == FVisible || !FParent)
    return;
  if (!VisibleChanging())
    return;
  FVisible = value;
  VisibleChanged();
}

// A level above the owner's MaxLevel throws, with the limit appended to the message. On success
// the subtree is renumbered downward: a node set to 3 gives its children 4 and their children 5.
void TBaseTreeNodeEh::SetLevel(int value) {
  if (value == FLevel)
    return;
  if (FOwner && value > FOwner->MaxLevel())
    throw Exception(String::fromUtf8(MemTableEhConsts::SMaxLevelExceeded) + QString::number(FOwner->MaxLevel()));
  FLevel = value;
  for (TBaseTreeNodeEh* child : FItems)
    child->SetLevel(value + 1);
}

// True when node is this node or one of its ancestors; the root itself is never tested. MoveTo
// uses it to refuse a loop: with A > B > C, moving A under C throws because C->HasParentOf(A)
// holds.
bool TBaseTreeNodeEh::HasParentOf(TBaseTreeNodeEh* node) const {
  const TBaseTreeNodeEh* root = FOwner ? FOwner->Root() : nullptr;
  for (const TBaseTreeNodeEh* p = this; p && p != root; p = p->FParent)
    if (p == node)
      return true;
  return false;
}

// The partition uses the middle element as pivot and recurses on the left part, while the outer
// loop takes the right part, so recursion depth follows only one side. The compare callback
// returns negative, zero or positive. The visible list follows FItems order, so it is rebuilt
// afterwards whenever some child is hidden.
void TBaseTreeNodeEh::QuickSort(int l, int r, const TCompareNodesEh& compare, TObject* paramSort) {
  int i = 0;
  do {
    i = l;
    int j = r;
    // The shift halves l + r: for l = 0 and r = 4 the pivot is FItems[2].
    TBaseTreeNodeEh* pivot = FItems[static_cast<unsigned>(l + r) >> 1];
    do {
      while (compare(FItems[i], pivot, paramSort) < 0)
        i++;
      while (compare(FItems[j], pivot, paramSort) > 0)
        j--;
      if (i <= j) {
        if (i != j)
          Exchange(i, j);
        else
          FItems[i]->FIndex = i;
        i++;
        j--;
      }
    } while (i <= j);
    if (l < j)
      QuickSort(l, j, compare, paramSort);
    l = i;
  } while (i < r);
  if (!AllChildrenVisible())
    BuildVisibleItems();
}

// QuickSort needs at least one item: on an empty node r would be -1. Children are sorted before
// their own children, each level with the same callback.
void TBaseTreeNodeEh::SortData(const TCompareNodesEh& compare, TObject* paramSort, bool recurse) {
  if (FItems.empty())
    return;
  QuickSort(0, Count() - 1, compare, paramSort);
  if (!recurse)
    return;
  for (TBaseTreeNodeEh* child : FItems)
    child->SortData(compare, paramSort, recurse);
}

// ---------------------------------------------------------------------------------------------
// TTreeListEh

TTreeListEh::TTreeListEh(TTreeNodeClassEh itemClass) : FItemClass(itemClass) {
  // The root is an ordinary node at level 0, so top-level nodes get level 1 from AddChild.
  FRoot = NewNode();
  FRoot->FLevel = 0;
}

// Deleting the root frees every node through the destructor chain.
TTreeListEh::~TTreeListEh() { delete FRoot; }

// FItemClass lets the list create node subclasses; without it a base node is made. Setting the
// owner lets CheckSameOwner accept the node and routes its expand events to this list.
TBaseTreeNodeEh* TTreeListEh::NewNode() const {
  TBaseTreeNodeEh* node = FItemClass ? FItemClass() : new TBaseTreeNodeEh();
  node->FOwner = const_cast<TTreeListEh*>(this);
  return node;
}

// A null parent means the root. The index comes from Add, and the level is derived from the
// parent: under the root a new node gets level 1 and index equal to the former child count.
TBaseTreeNodeEh* TTreeListEh::AddChild(const String& text, TBaseTreeNodeEh* parent, TObject* data) {
  if (!parent)
    parent = FRoot;
  TBaseTreeNodeEh* node = NewNode();
  node->FParent = parent;
  parent->FHasChildren = true;
  node->FData = data;
  const int pos = parent->Add(node);
  node->FText = text;
  node->FIndex = pos;
  node->SetLevel(parent->FLevel + 1);
  return node;
}

// The node has an owner but no parent and index -1, so ChildPosition finds no place for it and
// ExtractNode ignores it; it joins the tree only through AddNode in a child mode.
TBaseTreeNodeEh* TTreeListEh::CreateNodeApart(const String& text, TObject* data) {
  TBaseTreeNodeEh* node = NewNode();
  node->FText = text;
  node->FData = data;
  node->FLevel = 0;
  node->FIndex = -1;
  return node;
}

// The sibling modes need a destination that sits in the tree; a node created apart has no
// siblings to join.
static bool IsChildMode(TNodeAttachModeEh mode) { return mode == naAddChildEh || mode == naAddChildFirstEh; }

int TTreeListEh::ChildPosition(TBaseTreeNodeEh* parent, TBaseTreeNodeEh* node) {
  // Index is stale after attaching or extracting without re-indexing: trust it only when it
  // still points at the node, otherwise look the node up so that the wrong sibling is never hit.
  const int i = node->FIndex;
  if (i >= 0 && i < parent->Count() && parent->FItems[i] == node)
    return i;
  // Example: after Delete(0) without re-indexing, the node whose FIndex is 2 sits at position 1;
  // FItems[2] is not it, so the search returns 1.
  auto it = std::find(parent->FItems.begin(), parent->FItems.end(), node);
  return it == parent->FItems.end() ? -1 : static_cast<int>(it - parent->FItems.begin());
}

// The node must not be in any child list yet (fresh, created apart or extracted). naAddEh appends
// as the destination's last sibling, naAddFirstEh makes it the first sibling, naInsertEh places it
// before the destination, and the child modes put it under the destination. Sibling modes do
// nothing when the destination is the root or parentless.
void TTreeListEh::AddNode(TBaseTreeNodeEh* node, TBaseTreeNodeEh* destination, bool reIndex, TNodeAttachModeEh mode) {
  if (!node || node == FRoot)
    return;
  if (!destination)
    destination = FRoot;
  if (!IsChildMode(mode) && (destination == FRoot || !destination->FParent))
    return;
  switch (mode) {
    case naAddEh:
      // Appending at the end shifts no sibling, so no renumbering is asked for.
      AddNode(node, destination->FParent, false, naAddChildEh);
      break;
    case naAddFirstEh:
      AddNode(node, destination->FParent, reIndex, naAddChildFirstEh);
      break;
    case naAddChildEh:
      node->FParent = destination;
      destination->FHasChildren = true;
      node->FIndex = destination->Add(node);
      node->SetLevel(destination->FLevel + 1);
      break;
    case naAddChildFirstEh:
      node->FParent = destination;
      destination->FHasChildren = true;
      // Inserting at position 0 shifts every existing child by one; their FIndex stays stale
      // unless reIndex renumbers them.
      destination->Insert(0, node);
      node->FIndex = 0;
      node->SetLevel(destination->FLevel + 1);
      if (reIndex)
        BuildChildrenIndex(destination, false);
      break;
    case naInsertEh: {
      TBaseTreeNodeEh* parent = destination->FParent;
      const int at = ChildPosition(parent, destination);
      if (at < 0)
        return;  // the destination was extracted: there is no place to insert before
      node->FParent = parent;
      parent->FHasChildren = true;
      parent->Insert(at, node);
      node->FIndex = at;
      node->SetLevel(parent->FLevel + 1);
      if (reIndex)
        BuildChildrenIndex(parent, false);
      break;
    }
  }
}

// The checks run in the same order as in AddNode, but before ExtractNode, so a refused move leaves
// the node where it was. Example: moving A under its grandchild C throws the reference-loop error.
void TTreeListEh::MoveTo(TBaseTreeNodeEh* node, TBaseTreeNodeEh* destination, bool reIndex, TNodeAttachModeEh mode) {
  if (!node || node == FRoot)
    return;
  if (!destination)
    destination = FRoot;
  if (!IsChildMode(mode) && (destination == FRoot || !destination->FParent))
    return;
  if (destination->HasParentOf(node))
    throw Exception(MemTableEhConsts::SReferenceLoop);
  // Checked before the node leaves its place, so that a refused move loses nothing.
  if (mode == naInsertEh && ChildPosition(destination->FParent, destination) < 0)
    return;
  ExtractNode(node, reIndex);
  AddNode(node, destination, reIndex, mode);
}

// Each child is deleted with its subtree before the lists are emptied, so no pointer to a freed
// node remains in FItems.
void TTreeListEh::DeleteChildren(TBaseTreeNodeEh* node) {
  if (!node)
    return;
  for (TBaseTreeNodeEh* child : node->FItems)
    delete child;
  node->Clear();
}

void TTreeListEh::Clear() { DeleteChildren(FRoot); }

// The node is not deleted; FHasChildren is reset from the remaining count, so a parent that loses
// its last child reports no children.
void TTreeListEh::ExtractNode(TBaseTreeNodeEh* node, bool reIndex) {
  TBaseTreeNodeEh* parent = node ? node->FParent : nullptr;
  if (!parent)
    return;
  // An extracted node keeps its Parent value; extracting it again must not remove a sibling.
  const int at = ChildPosition(parent, node);
  if (at < 0)
    return;
  assert(parent->FItems[at] == node);
  parent->Delete(at);
  parent->FHasChildren = parent->Count() > 0;
  if (reIndex)
    BuildChildrenIndex(parent, false);
}

// Deleting the root only empties it.
void TTreeListEh::DeleteNode(TBaseTreeNodeEh* node, bool reIndex) {
  if (!node)
    return;
  DeleteChildren(node);
  if (node == FRoot)
    return;  // the root lives as long as the list
  ExtractNode(node, reIndex);
  delete node;
}

// FIndex is renumbered 0 to n-1 in FItems order, through the whole subtree when recurse is set,
// and then the visible indices are rebuilt.
void TTreeListEh::BuildChildrenIndex(TBaseTreeNodeEh* node, bool recurse) {
  if (!node)
    node = FRoot;
  node->FVisibleItems.clear();
  for (int i = 0; i < node->Count(); i++) {
    node->FItems[i]->FIndex = i;
    if (recurse)
      BuildChildrenIndex(node->FItems[i], true);
  }
  node->BuildVisibleItems();
}

// Childless nodes return first, so a leaf is never marked expanded; the root's flag is not set
// here.
void TTreeListEh::Expand(TBaseTreeNodeEh* node, bool recurse) {
  if (!node)
    node = FRoot;
  if (node->Count() == 0)
    return;
  if (node != FRoot)
    node->SetExpanded(true);
  if (!recurse)
    return;
  for (TBaseTreeNodeEh* child : node->FItems)
    Expand(child, true);
}

void TTreeListEh::Collapse(TBaseTreeNodeEh* node, bool recurse) {
  if (!node)
    node = FRoot;
  node->SetExpanded(false);
  if (!recurse)
    return;
  for (TBaseTreeNodeEh* child : node->FItems)
    Collapse(child, true);
}

// Without a handler every change is allowed.
bool TTreeListEh::ExpandedChanging(TBaseTreeNodeEh* node) {
  return OnExpandedChanging ? OnExpandedChanging(node) : true;
}

void TTreeListEh::ExpandedChanged(TBaseTreeNodeEh* node) {
  if (OnExpandedChanged)
    OnExpandedChanged(node);
}

int TTreeListEh::CompareTreeNodes(TBaseTreeNodeEh*, TBaseTreeNodeEh*, TObject*) { return 0; }

void TTreeListEh::SortData(const TCompareNodesEh& compare, TObject* paramSort, bool recurse) {
  FRoot->SortData(compare, paramSort, recurse);
}

TBaseTreeNodeEh* TTreeListEh::GetFirstChild(TBaseTreeNodeEh* node) const {
  if (!node || node->FItems.empty())
    return nullptr;
  return node->FItems.front();
}

TBaseTreeNodeEh* TTreeListEh::GetLastChild(TBaseTreeNodeEh* node) const {
  if (!node || node->FItems.empty())
    return nullptr;
  return node->FItems.back();
}

// The stored FIndex is used, so the result is right only while indices are current.
TBaseTreeNodeEh* TTreeListEh::GetPrevSibling(TBaseTreeNodeEh* node) const {
  if (!node || node->FIndex <= 0 || !node->FParent)
    return nullptr;
  return node->FParent->GetItem(node->FIndex - 1);
}

TBaseTreeNodeEh* TTreeListEh::GetNextSibling(TBaseTreeNodeEh* node) const {
  if (!node || !node->FParent || node->FIndex + 1 >= node->FParent->Count())
    return nullptr;
  return node->FParent->GetItem(node->FIndex + 1);
}

TBaseTreeNodeEh* TTreeListEh::GetFirst() const { return GetFirstChild(FRoot); }

// Pre-order step: the first child, else the next sibling of the nearest ancestor that has one.
// With A(B, C), D: A gives B, B gives C, C gives D, D gives nullptr.
TBaseTreeNodeEh* TTreeListEh::GetNext(TBaseTreeNodeEh* node) const {
  if (!node || node == FRoot)
    return node;
  if (!node->FItems.empty())
    return node->FItems.front();
  for (TBaseTreeNodeEh* n = node; n && n != FRoot; n = n->FParent) {
    if (TBaseTreeNodeEh* sibling = GetNextSibling(n))
      return sibling;
  }
  return nullptr;
}

// Reverse of GetNext: the previous sibling's deepest last descendant, else the parent. In the same
// tree D gives C, C gives B, B gives A, and A gives nullptr.
TBaseTreeNodeEh* TTreeListEh::GetPrevious(TBaseTreeNodeEh* node) const {
  if (!node || node == FRoot)
    return node;
  if (TBaseTreeNodeEh* sibling = GetPrevSibling(node)) {
    TBaseTreeNodeEh* last = GetLast(sibling);
    return last ? last : sibling;
  }
  return node->FParent == FRoot ? nullptr : node->FParent;
}

// Returns nullptr for a childless node, which is why GetPrevious falls back to the sibling itself;
// a null node means the root, giving the last node of the whole tree.
TBaseTreeNodeEh* TTreeListEh::GetLast(TBaseTreeNodeEh* node) const {
  if (!node)
    node = FRoot;
  TBaseTreeNodeEh* result = nullptr;
  while (!node->FItems.empty()) {
    node = node->FItems.back();
    result = node;
  }
  return result;
}

// Depth-first search comparing FData pointers; the first match in pre-order wins.
TBaseTreeNodeEh* TTreeListEh::GetNode(TBaseTreeNodeEh* node, TObject* data) const {
  if (!node)
    node = FRoot;
  for (TBaseTreeNodeEh* child : node->FItems) {
    if (child->FData == data)
      return child;
    if (TBaseTreeNodeEh* found = GetNode(child, data))
      return found;
  }
  return nullptr;
}

bool TTreeListEh::IsHasChildren(TBaseTreeNodeEh* node) const {
  return (node ? node : FRoot)->Count() > 0;
}

int TTreeListEh::CountChildren(TBaseTreeNodeEh* node) const { return (node ? node : FRoot)->Count(); }

// Only levels above the node are answered. Example: for a node at level 3, level 0 gives the root
// and level 1 its top-level ancestor.
TBaseTreeNodeEh* TTreeListEh::GetParentAtLevel(TBaseTreeNodeEh* node, int level) const {
  if (!node || node == FRoot || level < 0 || level >= node->FLevel)
    return nullptr;
  if (level == 0)
    return FRoot;
  TBaseTreeNodeEh* result = node;
  while (result && result->FLevel != level)
    result = result->FParent;
  return result;
}

// FVisibleIndex is valid here because BuildVisibleItems numbers only visible children.
TBaseTreeNodeEh* TTreeListEh::GetNextVisibleSibling(TBaseTreeNodeEh* node) const {
  TBaseTreeNodeEh* parent = node ? node->FParent : nullptr;
  if (!parent)
    return nullptr;
  if (parent->AllChildrenVisible())
    return GetNextSibling(node);
  const int i = node->FVisibleIndex + 1;
  if (i >= static_cast<int>(parent->FVisibleItems.size()))
    return nullptr;
  return parent->FVisibleItems[i];
}

TBaseTreeNodeEh* TTreeListEh::GetPrevVisibleSibling(TBaseTreeNodeEh* node) const {
  TBaseTreeNodeEh* parent = node ? node->FParent : nullptr;
  if (!parent)
    return nullptr;
  if (parent->AllChildrenVisible())
    return GetPrevSibling(node);
  const int i = node->FVisibleIndex - 1;
  if (i < 0)
    return nullptr;
  return parent->FVisibleItems[i];
}

// Only top-level nodes are checked.
TBaseTreeNodeEh* TTreeListEh::GetFirstVisible() const {
  for (TBaseTreeNodeEh* child : FRoot->FItems)
    if (child->FVisible)
      return child;
  return nullptr;
}

// The node's own visibility is not checked, only its ancestors'. An ancestor chain that ends
// before the root, as for an extracted node, gives false.
bool TTreeListEh::GetPathVisible(TBaseTreeNodeEh* node, bool considerCollapsed) const {
  if (!node || node == FRoot)
    return false;
  TBaseTreeNodeEh* p = node->FParent;
  while (p && p != FRoot) {
    if (!p->FVisible || (considerCollapsed && !p->FExpanded))
      return false;
    p = p->FParent;
  }
  return p == FRoot;
}

// Looks for the nearest ancestor that is visible and whose own path is shown, and falls back to
// the root when none is found.
TBaseTreeNodeEh* TTreeListEh::GetParentVisible(TBaseTreeNodeEh* node, bool considerCollapsed) const {
  TBaseTreeNodeEh* current = node;
  for (;;) {
    // (a) step up, past collapsed ancestors when asked; never past the root
    if (current != FRoot && current->FParent)
      current = current->FParent;
    if (considerCollapsed)
      while (current != FRoot && current->FParent && !current->FExpanded)
        current = current->FParent;
    if (current == FRoot || !current->FParent)
      return FRoot;
    if (current->FVisible && GetPathVisible(current, considerCollapsed))
      return current;
    // (d) climb while the parent is expanded (or collapse is not considered)
    while (current != FRoot && current->FParent && (current->FParent->FExpanded || !considerCollapsed) &&
           current->FParent != FRoot)
      current = current->FParent;
    if (current == FRoot || !current->FParent)
      return FRoot;
  }
}

// A node that is not shown is replaced by its nearest shown ancestor. Its first child is taken
// when it can be opened. Otherwise the walk moves forward over siblings, skipping hidden ones, and
// climbs to the parent when siblings run out; nullptr marks the end.
TBaseTreeNodeEh* TTreeListEh::GetNextVisible(TBaseTreeNodeEh* node, bool considerCollapsed) const {
  if (!node || node == FRoot)
    return nullptr;
  if (!node->FVisible || !GetPathVisible(node, considerCollapsed))
    node = GetParentVisible(node, considerCollapsed);
  TBaseTreeNodeEh* current = node;
  if (!node->FItems.empty() && (node->FExpanded || !considerCollapsed)) {
    current = node->FItems.front();
    if (current->FVisible)
      return current;
  }
  for (;;) {
    if (current == FRoot || !current->FParent)
      return nullptr;
    TBaseTreeNodeEh* sibling = GetNextSibling(current);
    if (sibling) {
      if (sibling->FVisible)
        return sibling;
      current = sibling;
      continue;
    }
    current = current->FParent;
  }
}
