// MemTreeEh: tree nodes and tree lists (see MemTreeEh.h).
//
// A node keeps a separate list of visible children only while some child is hidden, so the
// common all-visible case costs no second list. Re-indexing of siblings is left to callers
// (ReIndex flags, BuildChildrenIndex) so that bulk changes renumber once.
#include "grid/MemTreeEh.h"

#include "system/Exceptions.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TBaseTreeNodeEh

TBaseTreeNodeEh::TBaseTreeNodeEh() = default;

// Each child's destructor frees its own children in turn, so deleting a node frees its whole
// subtree. Nodes already taken out with Delete or Clear are no longer in FItems and are not freed
// here.
TBaseTreeNodeEh::~TBaseTreeNodeEh() {
  for (TBaseTreeNodeEh* Child : FItems)
    delete Child;
}

// Add and Insert call this before touching either list, so a node made by a different list throws
// and leaves this node unchanged.
void TBaseTreeNodeEh::CheckSameOwner(TBaseTreeNodeEh* Node) const {
  if (Node->FOwner != FOwner)
    throw Exception(QStringLiteral("TBaseTreeNodeEh.Add: Tree nodes can not has different Owners"));
}

int TBaseTreeNodeEh::Add(TBaseTreeNodeEh* Node) {
  CheckSameOwner(Node);
  // The state must be read before push_back, because afterwards Count() exceeds FVisibleCount.
  // Example: three visible children with FVisibleCount 3; adding a visible fourth gives it
  // FVisibleIndex 3 and makes the count 4, so no second list is built. A hidden new child, or any
  // add while some child is hidden, rebuilds the visible list instead.
  const bool WasAllVisible = AllChildrenVisible();
  FItems.push_back(Node);
  const int Result = Count() - 1;
  if (WasAllVisible && Node->FVisible) {
    Node->FVisibleIndex = Result;
    FVisibleCount++;
  } else {
    BuildVisibleItems();
  }
  return Result;
}

void TBaseTreeNodeEh::Insert(int Index, TBaseTreeNodeEh* Node) {
  CheckSameOwner(Node);
  // Visible bookkeeping follows the same rule as Add. FIndex of the new node and of the siblings
  // after it is left to the caller: AddNode sets the node's own, and BuildChildrenIndex renumbers
  // the rest.
  const bool WasAllVisible = AllChildrenVisible();
  FItems.insert(FItems.begin() + Index, Node);
  if (WasAllVisible && Node->FVisible)
    FVisibleCount++;
  else
    BuildVisibleItems();
}

void TBaseTreeNodeEh::Delete(int Index) {
  // While every child is visible the removed one was visible too, so a decrement keeps the count
  // equal to the list size. Otherwise the visible list is rebuilt without it.
  const bool WasAllVisible = AllChildrenVisible();
  FItems.erase(FItems.begin() + Index);
  if (WasAllVisible)
    FVisibleCount--;
  else
    BuildVisibleItems();
}

// Only FIndex of the two swapped nodes is renumbered. Visible indexes are left alone, which is why
// QuickSort rebuilds the visible list when it finishes.
void TBaseTreeNodeEh::Exchange(int Index1, int Index2) {
  if (Index1 == Index2)
    return;
  std::swap(FItems[Index1], FItems[Index2]);
  FItems[Index1]->FIndex = Index1;
  FItems[Index2]->FIndex = Index2;
}

// The child pointers are dropped without being freed; DeleteChildren frees them first. With a
// count of zero, AllChildrenVisible is true for the now empty list.
void TBaseTreeNodeEh::Clear() {
  FItems.clear();
  FVisibleItems.clear();
  FVisibleCount = 0;
}

// Returns null when the index is out of range, where GetVisibleItem throws. GetPrevSibling and
// GetNextSibling rely on the null.
TBaseTreeNodeEh* TBaseTreeNodeEh::GetItem(int Index) const {
  if (Index < 0 || Index >= Count())
    return nullptr;
  return FItems[Index];
}

// While all children are visible FVisibleItems is kept empty, so the child count is the answer.
int TBaseTreeNodeEh::VisibleCount() const {
  if (AllChildrenVisible())
    return Count();
  return static_cast<int>(FVisibleItems.size());
}

// In the all-visible case the reference is to FItems itself, so it shows whichever list is current
// only until the next change of children or visibility.
const std::vector<TBaseTreeNodeEh*>& TBaseTreeNodeEh::VisibleItems() const {
  return AllChildrenVisible() ? FItems : FVisibleItems;
}

TBaseTreeNodeEh* TBaseTreeNodeEh::GetVisibleItem(int Index) const {
  const std::vector<TBaseTreeNodeEh*>& List = VisibleItems();
  if (Index < 0 || Index >= static_cast<int>(List.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return List[Index];
}

// Numbers the visible children 0..n-1 in child order. Example: A visible, B hidden, C visible
// gives A 0 and C 1, with FVisibleCount 2; the list is kept because 2 differs from 3. Hidden
// children keep their old FVisibleIndex. FHasChildren is recomputed only when there are children,
// so it turns false when all of them are hidden, while an empty node keeps whatever was set by
// SetHasChildren or InitState.
void TBaseTreeNodeEh::BuildVisibleItems() {
  FVisibleItems.clear();
  for (TBaseTreeNodeEh* Child : FItems) {
    if (!Child->FVisible)
      continue;
    Child->FVisibleIndex = static_cast<int>(FVisibleItems.size());
    FVisibleItems.push_back(Child);
  }
  FVisibleCount = static_cast<int>(FVisibleItems.size());
  if (AllChildrenVisible())
    FVisibleItems.clear();  // not maintained while every child is visible
  if (!FItems.empty())
    FHasChildren = FVisibleCount > 0;
}

// Unchanged values send no notification. When the owner's OnExpandedChanging returns false, the
// flag stays as it was and ExpandedChanged is not sent.
void TBaseTreeNodeEh::SetExpanded(bool Value) {
  if (Value == FExpanded)
    return;
  if (!ExpandedChanging())
    return;
  FExpanded = Value;
  ExpandedChanged();
}

bool TBaseTreeNodeEh::ExpandedChanging() { return FOwner ? FOwner->ExpandedChanging(this) : true; }

void TBaseTreeNodeEh::ExpandedChanged() {
  if (FOwner)
    FOwner->ExpandedChanged(this);
}

// The base allows every change; a derived node can override this to veto one.
bool TBaseTreeNodeEh::VisibleChanging() { return true; }

// The parent rebuilds its visible list and indexes (ChildVisibleChanged), so the visible-list rule
// above holds again.
void TBaseTreeNodeEh::VisibleChanged() {
  if (FParent)
    FParent->ChildVisibleChanged(this);
}

void TBaseTreeNodeEh::ChildVisibleChanged(TBaseTreeNodeEh*) { BuildVisibleItems(); }

// A node without a parent, such as the root or a node created apart, ignores the call.
void TBaseTreeNodeEh::SetVisible(bool Value) {
  if (Value == FVisible || !FParent)
    return;
  if (!VisibleChanging())
    return;
  FVisible = Value;
  VisibleChanged();
}

// Throws before changing anything when Value exceeds the owner's MaxLevel (1000 by default). The
// recursion puts each descendant one level deeper: a node set to 3 gets children at 4 and
// grandchildren at 5. A throw deep in the subtree leaves the levels already set above it.
void TBaseTreeNodeEh::SetLevel(int Value) {
  if (Value == FLevel)
    return;
  if (FOwner && Value > FOwner->MaxLevel())
    throw Exception(QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - ") + QString::number(FOwner->MaxLevel()));
  FLevel = Value;
  for (TBaseTreeNodeEh* Child : FItems)
    Child->SetLevel(Value + 1);
}

// Checks this node and then each ancestor, stopping before the owner's root, so the root never
// matches. MoveTo uses this to refuse putting a node inside its own subtree.
bool TBaseTreeNodeEh::HasParentOf(TBaseTreeNodeEh* Node) const {
  const TBaseTreeNodeEh* Root = FOwner ? FOwner->Root() : nullptr;
  for (const TBaseTreeNodeEh* P = this; P && P != Root; P = P->FParent)
    if (P == Node)
      return true;
  return false;
}

// This is Hoare-style partitioning around the middle element. The outer loop handles the right
// part in place, and recursion is used only for the left part. Exchange renumbers swapped nodes,
// and the I == J branch numbers an element that stays where it is. Compare receives ParamSort
// unchanged.
void TBaseTreeNodeEh::QuickSort(int L, int R, const TCompareNodesEh& Compare, TObject* ParamSort) {
  int I = 0;
  do {
    I = L;
    int J = R;
    TBaseTreeNodeEh* Pivot = FItems[static_cast<unsigned>(L + R) >> 1];
    do {
      while (Compare(FItems[I], Pivot, ParamSort) < 0)
        I++;
      while (Compare(FItems[J], Pivot, ParamSort) > 0)
        J--;
      if (I <= J) {
        if (I != J)
          Exchange(I, J);
        else
          FItems[I]->FIndex = I;
        I++;
        J--;
      }
    } while (I <= J);
    if (L < J)
      QuickSort(L, J, Compare, ParamSort);
    L = I;
  } while (I < R);
  // When the separate visible list is kept, its order must follow the new child order. In the
  // all-visible case VisibleItems already is FItems.
  if (!AllChildrenVisible())
    BuildVisibleItems();
}

// Sorts this node's children first, then, with Recurse, each child's children.
void TBaseTreeNodeEh::SortData(const TCompareNodesEh& Compare, TObject* ParamSort, bool Recurse) {
  if (FItems.empty())
    return;
  QuickSort(0, Count() - 1, Compare, ParamSort);
  if (!Recurse)
    return;
  for (TBaseTreeNodeEh* Child : FItems)
    Child->SortData(Compare, ParamSort, Recurse);
}

// ---------------------------------------------------------------------------------------------
// TTreeListEh

TTreeListEh::TTreeListEh(TTreeNodeClassEh ItemClass) : FItemClass(ItemClass) {
  // The root comes from NewNode, so it has the list's node class and owner. Its level 0 puts
  // top-level nodes at level 1.
  FRoot = NewNode();
  FRoot->FLevel = 0;
}

// Frees every node reachable from the root; a node created apart and never attached is not
// reached.
TTreeListEh::~TTreeListEh() { delete FRoot; }

// FItemClass (for example CreateTreeNodeOf<T>) lets a derived list create derived nodes; without
// it a base node is created. Setting the owner here is what lets CheckSameOwner accept only this
// list's nodes.
TBaseTreeNodeEh* TTreeListEh::NewNode() const {
  TBaseTreeNodeEh* Node = FItemClass ? FItemClass() : new TBaseTreeNodeEh();
  Node->FOwner = const_cast<TTreeListEh*>(this);
  return Node;
}

// A null Parent means the root. FHasChildren is set before Add, because a rebuild inside Add may
// overwrite it. The level is set last, so a MaxLevel throw comes after the node is already
// attached.
TBaseTreeNodeEh* TTreeListEh::AddChild(const String& Text, TBaseTreeNodeEh* Parent, TObject* Data) {
  if (!Parent)
    Parent = FRoot;
  TBaseTreeNodeEh* Node = NewNode();
  Node->FParent = Parent;
  Parent->FHasChildren = true;
  Node->FData = Data;
  const int Pos = Parent->Add(Node);
  Node->FText = Text;
  Node->FIndex = Pos;
  Node->SetLevel(Parent->FLevel + 1);
  return Node;
}

// The node has an owner but no parent, index -1 and level 0. The list does not free it until
// AddNode attaches it to the tree.
TBaseTreeNodeEh* TTreeListEh::CreateNodeApart(const String& Text, TObject* Data) {
  TBaseTreeNodeEh* Node = NewNode();
  Node->FText = Text;
  Node->FData = Data;
  Node->FLevel = 0;
  Node->FIndex = -1;
  return Node;
}

// The sibling modes need a destination that sits in the tree; a node created apart has no
// siblings to join.
static bool IsChildMode(TNodeAttachModeEh Mode) { return Mode == naAddChildEh || Mode == naAddChildFirstEh; }

// FIndex is trusted only while it still points at the node; otherwise a linear search finds it.
// The result is -1 when Node is not a child of Parent.
int TTreeListEh::ChildPosition(TBaseTreeNodeEh* Parent, TBaseTreeNodeEh* Node) {
  // Index is stale after attaching or extracting without re-indexing: trust it only when it
  // still points at the node, otherwise look the node up so that the wrong sibling is never hit.
  const int I = Node->FIndex;
  if (I >= 0 && I < Parent->Count() && Parent->FItems[I] == Node)
    return I;
  auto It = std::find(Parent->FItems.begin(), Parent->FItems.end(), Node);
  return It == Parent->FItems.end() ? -1 : static_cast<int>(It - Parent->FItems.begin());
}

// A null node or the root is ignored, and a null Destination means the root. The sibling modes
// (naAddEh, naAddFirstEh, naInsertEh) silently do nothing when Destination is the root or has no
// parent. The node is not detached from an old parent here; MoveTo extracts it first.
void TTreeListEh::AddNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, TNodeAttachModeEh Mode) {
  if (!Node || Node == FRoot)
    return;
  if (!Destination)
    Destination = FRoot;
  if (!IsChildMode(Mode) && (Destination == FRoot || !Destination->FParent))
    return;
  switch (Mode) {
    case naAddEh:
      // Appending as the last sibling shifts no other index, so ReIndex is passed as false.
      AddNode(Node, Destination->FParent, false, naAddChildEh);
      break;
    case naAddFirstEh:
      AddNode(Node, Destination->FParent, ReIndex, naAddChildFirstEh);
      break;
    // The new child is last, so its index from Add is final and no sibling moves.
    case naAddChildEh:
      Node->FParent = Destination;
      Destination->FHasChildren = true;
      Node->FIndex = Destination->Add(Node);
      Node->SetLevel(Destination->FLevel + 1);
      break;
    // Inserting at 0 shifts every sibling one place, and their FIndex stays stale unless ReIndex
    // renumbers them. Example: siblings at 0 and 1 become 1 and 2.
    case naAddChildFirstEh:
      Node->FParent = Destination;
      Destination->FHasChildren = true;
      Destination->Insert(0, Node);
      Node->FIndex = 0;
      Node->SetLevel(Destination->FLevel + 1);
      if (ReIndex)
        BuildChildrenIndex(Destination, false);
      break;
    // Puts the node before Destination at Destination's position. Example: a destination at 2
    // gives the node 2, and after re-indexing the destination is at 3.
    case naInsertEh: {
      TBaseTreeNodeEh* Parent = Destination->FParent;
      const int At = ChildPosition(Parent, Destination);
      if (At < 0)
        return;  // the destination was extracted: there is no place to insert before
      Node->FParent = Parent;
      Parent->FHasChildren = true;
      Parent->Insert(At, Node);
      Node->FIndex = At;
      Node->SetLevel(Parent->FLevel + 1);
      if (ReIndex)
        BuildChildrenIndex(Parent, false);
      break;
    }
  }
}

// Every refusal (null node, root, sibling mode without a placed destination, or a stale insert
// position) returns before extraction. A destination inside the node's own subtree throws. ReIndex
// applies to both the old parent and the new one.
void TTreeListEh::MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, TNodeAttachModeEh Mode) {
  if (!Node || Node == FRoot)
    return;
  if (!Destination)
    Destination = FRoot;
  if (!IsChildMode(Mode) && (Destination == FRoot || !Destination->FParent))
    return;
  if (Destination->HasParentOf(Node))
    throw Exception(QStringLiteral("Reference-loop found"));
  // Checked before the node leaves its place, so that a refused move loses nothing.
  if (Mode == naInsertEh && ChildPosition(Destination->FParent, Destination) < 0)
    return;
  ExtractNode(Node, ReIndex);
  AddNode(Node, Destination, ReIndex, Mode);
}

// Frees each child with its subtree, then empties the lists; the node itself stays. A null node
// does nothing.
void TTreeListEh::DeleteChildren(TBaseTreeNodeEh* Node) {
  if (!Node)
    return;
  for (TBaseTreeNodeEh* Child : Node->FItems)
    delete Child;
  Node->Clear();
}

// Empties the tree; the root itself lives on.
void TTreeListEh::Clear() { DeleteChildren(FRoot); }

// Detaches the node without freeing it, and it keeps its FParent and FIndex. The parent's
// FHasChildren is then set from the remaining count, overriding whatever a rebuild inside Delete
// set.
void TTreeListEh::ExtractNode(TBaseTreeNodeEh* Node, bool ReIndex) {
  TBaseTreeNodeEh* Parent = Node ? Node->FParent : nullptr;
  if (!Parent)
    return;
  // An extracted node keeps its Parent value; extracting it again must not remove a sibling.
  const int At = ChildPosition(Parent, Node);
  if (At < 0)
    return;
  Parent->Delete(At);
  Parent->FHasChildren = Parent->Count() > 0;
  if (ReIndex)
    BuildChildrenIndex(Parent, false);
}

// Children are freed first, so the root is emptied but kept. Any other node is detached and freed,
// and callers must not use it afterwards.
void TTreeListEh::DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex) {
  if (!Node)
    return;
  DeleteChildren(Node);
  if (Node == FRoot)
    return;  // the root lives as long as the list
  ExtractNode(Node, ReIndex);
  delete Node;
}

// A null Node means the root. Children are renumbered 0..n-1 in their current order (with Recurse,
// through the whole subtree), then the visible list and visible indexes are rebuilt.
void TTreeListEh::BuildChildrenIndex(TBaseTreeNodeEh* Node, bool Recurse) {
  if (!Node)
    Node = FRoot;
  Node->FVisibleItems.clear();
  for (int I = 0; I < Node->Count(); I++) {
    Node->FItems[I]->FIndex = I;
    if (Recurse)
      BuildChildrenIndex(Node->FItems[I], true);
  }
  Node->BuildVisibleItems();
}

// A node without children is skipped, and the root's own flag is never set. Each node goes through
// SetExpanded, so OnExpandedChanging may veto single nodes while Recurse still reaches their
// children.
void TTreeListEh::Expand(TBaseTreeNodeEh* Node, bool Recurse) {
  if (!Node)
    Node = FRoot;
  if (Node->Count() == 0)
    return;
  if (Node != FRoot)
    Node->SetExpanded(true);
  if (!Recurse)
    return;
  for (TBaseTreeNodeEh* Child : Node->FItems)
    Expand(Child, true);
}

// Unlike Expand, there is no child-count test, and the root is passed to SetExpanded too.
void TTreeListEh::Collapse(TBaseTreeNodeEh* Node, bool Recurse) {
  if (!Node)
    Node = FRoot;
  Node->SetExpanded(false);
  if (!Recurse)
    return;
  for (TBaseTreeNodeEh* Child : Node->FItems)
    Collapse(Child, true);
}

// Without a handler every change is allowed.
bool TTreeListEh::ExpandedChanging(TBaseTreeNodeEh* Node) {
  return OnExpandedChanging ? OnExpandedChanging(Node) : true;
}

void TTreeListEh::ExpandedChanged(TBaseTreeNodeEh* Node) {
  if (OnExpandedChanged)
    OnExpandedChanged(Node);
}

// The base treats every pair as equal; SortData takes its comparison as an argument.
int TTreeListEh::CompareTreeNodes(TBaseTreeNodeEh*, TBaseTreeNodeEh*, TObject*) { return 0; }

void TTreeListEh::SortData(const TCompareNodesEh& Compare, TObject* ParamSort, bool Recurse) {
  FRoot->SortData(Compare, ParamSort, Recurse);
}

TBaseTreeNodeEh* TTreeListEh::GetFirstChild(TBaseTreeNodeEh* Node) const {
  if (!Node || Node->FItems.empty())
    return nullptr;
  return Node->FItems.front();
}

TBaseTreeNodeEh* TTreeListEh::GetLastChild(TBaseTreeNodeEh* Node) const {
  if (!Node || Node->FItems.empty())
    return nullptr;
  return Node->FItems.back();
}

// Both sibling lookups trust FIndex, so they are exact only after re-indexing. An index of 0, or
// -1 for a node created apart, gives null.
TBaseTreeNodeEh* TTreeListEh::GetPrevSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || Node->FIndex <= 0 || !Node->FParent)
    return nullptr;
  return Node->FParent->GetItem(Node->FIndex - 1);
}

TBaseTreeNodeEh* TTreeListEh::GetNextSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || !Node->FParent || Node->FIndex + 1 >= Node->FParent->Count())
    return nullptr;
  return Node->FParent->GetItem(Node->FIndex + 1);
}

TBaseTreeNodeEh* TTreeListEh::GetFirst() const { return GetFirstChild(FRoot); }

// Pre-order walk: the first child, else the next sibling of the node or of its nearest ancestor
// that has one. Example: A with child A1, then B, gives A, A1, B. A null node or the root is
// returned unchanged.
TBaseTreeNodeEh* TTreeListEh::GetNext(TBaseTreeNodeEh* Node) const {
  if (!Node || Node == FRoot)
    return Node;
  if (!Node->FItems.empty())
    return Node->FItems.front();
  for (TBaseTreeNodeEh* N = Node; N && N != FRoot; N = N->FParent) {
    if (TBaseTreeNodeEh* Sibling = GetNextSibling(N))
      return Sibling;
  }
  return nullptr;
}

// Reverse pre-order: the deepest last descendant of the previous sibling, that sibling itself when
// it is a leaf, or else the parent. A first top-level node gives null.
TBaseTreeNodeEh* TTreeListEh::GetPrevious(TBaseTreeNodeEh* Node) const {
  if (!Node || Node == FRoot)
    return Node;
  if (TBaseTreeNodeEh* Sibling = GetPrevSibling(Node)) {
    TBaseTreeNodeEh* Last = GetLast(Sibling);
    return Last ? Last : Sibling;
  }
  return Node->FParent == FRoot ? nullptr : Node->FParent;
}

// Follows last children downward and returns null when Node has no children; it never returns Node
// itself.
TBaseTreeNodeEh* TTreeListEh::GetLast(TBaseTreeNodeEh* Node) const {
  if (!Node)
    Node = FRoot;
  TBaseTreeNodeEh* Result = nullptr;
  while (!Node->FItems.empty()) {
    Node = Node->FItems.back();
    Result = Node;
  }
  return Result;
}

// Searches depth first below Node, not Node itself, and returns the first node whose Data pointer
// is equal; a null Data matches the first node without data.
TBaseTreeNodeEh* TTreeListEh::GetNode(TBaseTreeNodeEh* Node, TObject* Data) const {
  if (!Node)
    Node = FRoot;
  for (TBaseTreeNodeEh* Child : Node->FItems) {
    if (Child->FData == Data)
      return Child;
    if (TBaseTreeNodeEh* Found = GetNode(Child, Data))
      return Found;
  }
  return nullptr;
}

bool TTreeListEh::IsHasChildren(TBaseTreeNodeEh* Node) const {
  return (Node ? Node : FRoot)->Count() > 0;
}

int TTreeListEh::CountChildren(TBaseTreeNodeEh* Node) const { return (Node ? Node : FRoot)->Count(); }

// Returns only ancestors strictly above Node; Level 0 gives the root. Example: for a node at level
// 3, Level 1 gives its top-level ancestor, while Level 3 or more gives null.
TBaseTreeNodeEh* TTreeListEh::GetParentAtLevel(TBaseTreeNodeEh* Node, int Level) const {
  if (!Node || Node == FRoot || Level < 0 || Level >= Node->FLevel)
    return nullptr;
  if (Level == 0)
    return FRoot;
  TBaseTreeNodeEh* Result = Node;
  while (Result && Result->FLevel != Level)
    Result = Result->FParent;
  return Result;
}

// FVisibleIndex is meaningful only for a visible node, because hidden children keep stale values.
// In the all-visible case plain siblings are used.
TBaseTreeNodeEh* TTreeListEh::GetNextVisibleSibling(TBaseTreeNodeEh* Node) const {
  TBaseTreeNodeEh* Parent = Node ? Node->FParent : nullptr;
  if (!Parent)
    return nullptr;
  if (Parent->AllChildrenVisible())
    return GetNextSibling(Node);
  const int I = Node->FVisibleIndex + 1;
  if (I >= static_cast<int>(Parent->FVisibleItems.size()))
    return nullptr;
  return Parent->FVisibleItems[I];
}

TBaseTreeNodeEh* TTreeListEh::GetPrevVisibleSibling(TBaseTreeNodeEh* Node) const {
  TBaseTreeNodeEh* Parent = Node ? Node->FParent : nullptr;
  if (!Parent)
    return nullptr;
  if (Parent->AllChildrenVisible())
    return GetPrevSibling(Node);
  const int I = Node->FVisibleIndex - 1;
  if (I < 0)
    return nullptr;
  return Parent->FVisibleItems[I];
}

// Looks only at top-level nodes and does not descend.
TBaseTreeNodeEh* TTreeListEh::GetFirstVisible() const {
  for (TBaseTreeNodeEh* Child : FRoot->FItems)
    if (Child->FVisible)
      return Child;
  return nullptr;
}

// Tests the ancestors between Node and the root, not Node itself. The result is false when the
// chain of parents does not end at the root, as for an extracted subtree. With ConsiderCollapsed,
// every such ancestor must also be expanded.
bool TTreeListEh::GetPathVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const {
  if (!Node || Node == FRoot)
    return false;
  TBaseTreeNodeEh* P = Node->FParent;
  while (P && P != FRoot) {
    if (!P->FVisible || (ConsiderCollapsed && !P->FExpanded))
      return false;
    P = P->FParent;
  }
  return P == FRoot;
}

// Only moves to parents, and returns either an ancestor that is visible and passes GetPathVisible
// or, when none is found, the root.
TBaseTreeNodeEh* TTreeListEh::GetParentVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const {
  TBaseTreeNodeEh* Current = Node;
  for (;;) {
    // (a) step up, past collapsed ancestors when asked; never past the root
    if (Current != FRoot && Current->FParent)
      Current = Current->FParent;
    if (ConsiderCollapsed)
      while (Current != FRoot && Current->FParent && !Current->FExpanded)
        Current = Current->FParent;
    if (Current == FRoot || !Current->FParent)
      return FRoot;
    if (Current->FVisible && GetPathVisible(Current, ConsiderCollapsed))
      return Current;
    // (d) climb while the parent is expanded (or collapse is not considered)
    while (Current != FRoot && Current->FParent && (Current->FParent->FExpanded || !ConsiderCollapsed) &&
           Current->FParent != FRoot)
      Current = Current->FParent;
    if (Current == FRoot || !Current->FParent)
      return FRoot;
  }
}

// A hidden node, or one whose path is not shown, is first replaced by the ancestor from
// GetParentVisible. After that come its first child (when expanded or collapse is ignored, and
// that child is visible), then the following siblings that are visible, climbing to the parent
// when siblings run out. The result is null once the walk reaches the root.
TBaseTreeNodeEh* TTreeListEh::GetNextVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const {
  if (!Node || Node == FRoot)
    return nullptr;
  if (!Node->FVisible || !GetPathVisible(Node, ConsiderCollapsed))
    Node = GetParentVisible(Node, ConsiderCollapsed);
  TBaseTreeNodeEh* Current = Node;
  if (!Node->FItems.empty() && (Node->FExpanded || !ConsiderCollapsed)) {
    Current = Node->FItems.front();
    if (Current->FVisible)
      return Current;
  }
  for (;;) {
    if (Current == FRoot || !Current->FParent)
      return nullptr;
    TBaseTreeNodeEh* Sibling = GetNextSibling(Current);
    if (Sibling) {
      if (Sibling->FVisible)
        return Sibling;
      Current = Sibling;
      continue;
    }
    Current = Current->FParent;
  }
}
