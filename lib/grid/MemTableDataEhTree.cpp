// MemTableDataEh, tree topic: the records tree of a records view. Each record's node hangs under
// the node of the record whose key equals its parent reference; records whose parent is not
// there yet wait at the top level until it arrives.
#include "grid/MemTableDataEh.h"

#include "grid/ToolCtrlsEhInterfaces.h"

// ---------------------------------------------------------------------------------------------
// TMemRecViewEh

TMemRecViewEh::~TMemRecViewEh() {
  // The root is freed by the base list's destructor, after the records tree is gone.
  if (Parent())
    if (TMemoryTreeListEh* Tree = NodeOwner())
      Tree->NodeDestroying(this);
}

// A node's owner is always taken to be the tree that created it.
TMemoryTreeListEh* TMemRecViewEh::NodeOwner() const { return static_cast<TMemoryTreeListEh*>(Owner()); }

// Sorts this node's direct children only, not deeper levels. It does nothing without a records
// view or a parser for the order string. The parsed order list is freed when the call ends.
void TMemRecViewEh::SortByFields(const String& OrderByStr) {
  TMemoryTreeListEh* Tree = NodeOwner();
  TRecordsViewEh* View = Tree ? Tree->RecordsView() : nullptr;
  if (!View || !View->OnParseOrderByStr)
    return;
  std::unique_ptr<TOrderByList> OrderBy(View->OnParseOrderByStr(OrderByStr));
  TCompareNodesEh Compare = [Tree](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* Param) {
    return Tree->CompareTreeNodes(A, B, Param);
  };
  SortData(Compare, OrderBy.get(), false);
  Tree->MarkRowsOutOfDate();
}

// ---------------------------------------------------------------------------------------------
// TMemoryTreeListEh

// Two records under the tree's sort order: the dataset's comparison when it gave one.
static int CompareUnderOrder(TRecordsViewEh* View, const TOrderByList* OrderBy, TMemoryRecordEh* A,
                             TMemoryRecordEh* B) {
  // The view's own comparison, when set, wins over comparing by the listed fields.
  if (View->OnCompareRecords)
    return View->OnCompareRecords(View->DataSet(), A, B, const_cast<TOrderByList*>(OrderBy));
  return CompareRecordsByOrderEh(A, B, OrderBy);
}

// Where Rec belongs among Parent's children under the tree's sort order (after its equals), the
// node Skip left out: the position counts the children without it.
static int SortedChildPosition(TRecordsViewEh* View, const TOrderByList* OrderBy, TMemRecViewEh* Parent,
                               TMemoryRecordEh* Rec, TMemRecViewEh* Skip) {
  // A binary search for the first child that sorts after Rec, so Rec goes after its equals.
  // Example: children keyed 1, 3, 3, 5 and Rec keyed 3 gives 3, just before the 5.
  std::vector<TMemRecViewEh*> Children;
  Children.reserve(Parent->NodesCount());
  for (int I = 0; I < Parent->NodesCount(); I++)
    if (Parent->NodeItems(I) != Skip)
      Children.push_back(Parent->NodeItems(I));
  int Lo = 0;
  int Hi = static_cast<int>(Children.size()) - 1;
  while (Lo <= Hi) {
    const int Mid = (Lo + Hi) >> 1;
    if (CompareUnderOrder(View, OrderBy, Children[Mid]->Rec(), Rec) <= 0)
      Lo = Mid + 1;
    else
      Hi = Mid - 1;
  }
  return Lo;
}

// Puts Node under Parent at its sorted place. A node that already sits between neighbours it
// sorts with stays where it is, so that equal records keep their order through unrelated edits.
static void MoveToSortedPlace(TMemoryTreeListEh* Tree, TRecordsViewEh* View, const TOrderByList* OrderBy,
                              TMemRecViewEh* Node, TMemRecViewEh* Parent, bool ReIndex) {
  // Only a node already under Parent can stay put. Example: siblings 1, 4, 9 with the node keyed 4
  // changed to 6 keeps its place, while a change to 12 moves it.
  TMemoryRecordEh* Rec = Node->Rec();
  if (Node->NodeParent() == Parent) {
    int Cur = -1;
    for (int I = 0; I < Parent->NodesCount() && Cur < 0; I++)
      if (Parent->NodeItems(I) == Node)
        Cur = I;
    // A node at the first or last position has no neighbour on that side, which counts as in
    // order.
    const bool PrevOk = Cur <= 0 || CompareUnderOrder(View, OrderBy, Parent->NodeItems(Cur - 1)->Rec(), Rec) <= 0;
    const bool NextOk = Cur < 0 || Cur + 1 >= Parent->NodesCount() ||
                        CompareUnderOrder(View, OrderBy, Parent->NodeItems(Cur + 1)->Rec(), Rec) >= 0;
    if (Cur >= 0 && PrevOk && NextOk)
      return;
  }
  // The position is counted without the node itself. The child found at that position becomes the
  // one to insert before; if none is found, the node is appended.
  const int Pos = SortedChildPosition(View, OrderBy, Parent, Rec, Node);
  TMemRecViewEh* Before = nullptr;
  for (int I = 0, K = 0; I < Parent->NodesCount(); I++) {
    if (Parent->NodeItems(I) == Node)
      continue;
    if (K++ == Pos) {
      Before = Parent->NodeItems(I);
      break;
    }
  }
  if (Before)
    Tree->MoveTo(Node, Before, ReIndex, naInsertEh);
  else
    Tree->MoveTo(Node, Parent, ReIndex, naAddChildEh);
}

// Field names are resolved through the records view's structure; with no view or structure the
// answer is -1.
int TMemoryTreeListOrderByList::FindFieldIndex(const String& FieldName) const {
  TMTDataStructEh* S = FTree->RecordsView() ? FTree->RecordsView()->DataStruct() : nullptr;
  return S ? S->FieldIndex(FieldName) : -1;
}

TMemoryTreeListEh::TMemoryTreeListEh(TRecordsViewEh* RecordsView)
    : TTreeListEh(&CreateTreeNodeOf<TMemRecViewEh>), FRecordsView(RecordsView) {
  FOrderByList = new TMemoryTreeListOrderByList(this);
}

// Nodes are cleared while the lookup and orphan lists still exist, because each node's destructor
// reports to NodeDestroying.
TMemoryTreeListEh::~TMemoryTreeListEh() {
  Clear();
  FDestroying = true;
  delete FOrderByList;
}

// The whole cached add path is dropped if it holds the node, since a shorter path would no longer
// be a chain. The record lookup is erased only if it still points at this node.
void TMemoryTreeListEh::NodeDestroying(TMemRecViewEh* Node) {
  FRowsOutOfDate = true;
  if (std::find(FLastPath.begin(), FLastPath.end(), Node) != FLastPath.end())
    FLastPath.clear();
  auto It = FNodeOfRec.find(Node->Rec());
  if (It != FNodeOfRec.end() && It->second == Node)
    FNodeOfRec.erase(It);
  FOrphans.erase(std::remove(FOrphans.begin(), FOrphans.end(), Node), FOrphans.end());
}

TMemRecViewEh* TMemoryTreeListEh::NodeOfRecord(TMemoryRecordEh* Rec) const {
  auto It = FNodeOfRec.find(Rec);
  return It == FNodeOfRec.end() ? nullptr : It->second;
}

// Yields Null when there is no structure, the names are empty, or a single name is unknown;
// otherwise it gives the record's values for those fields.
Variant TMemoryTreeListEh::KeyValuesOf(TMemoryRecordEh* Rec, const String& FieldNames) const {
  TMTDataStructEh* S = FRecordsView->DataStruct();
  if (!S || FieldNames.isEmpty())
    return Null();
  const std::vector<int> Idx = S->FieldsIndex(FieldNames);
  if (Idx.empty())
    return Null();
  return Rec->GetDataIndexValues(Idx, dvvValueEh);
}

// An index over these fields is used only while it is active.
TMTIndexEh* TMemoryTreeListEh::ActiveIndexFor(const String& FieldNames) const {
  TRecordsListEh* List = FRecordsView->RecordsList();
  if (!List)
    return nullptr;
  TMTIndexEh* Index = List->IndexesItems()->GetIndexForFields(FieldNames);
  return Index && Index->GetActive() ? Index : nullptr;
}

// A node is an orphan while it sits at the top level but refers to a parent, meaning its parent
// has not been found yet.
void TMemoryTreeListEh::UpdateOrphan(TMemRecViewEh* Node) {
  FOrphans.erase(std::remove(FOrphans.begin(), FOrphans.end(), Node), FOrphans.end());
  if (Node->NodeParent() == RootNode() &&
      !KeyValuesOf(Node->Rec(), FRecordsView->GetTreeViewRefParentFieldName()).IsClear())
    FOrphans.push_back(Node);
}

// Without a sort order, children stay in record-list order. A record that is not last in the list
// goes after the last child with a smaller list index. Example: children at indices 2, 7, 9 and
// Rec at 5 gives position 1.
TMemRecViewEh* TMemoryTreeListEh::AddChild(const String& Name, TMemRecViewEh* Parent, TMemoryRecordEh* Rec) {
  TMemRecViewEh* P = Parent ? Parent : RootNode();
  const int N = P->NodesCount();
  int InsertAt = N;  // append
  TRecordsListEh* List = FRecordsView->RecordsList();
  const bool LastOfList = List && Rec->GetIndex() == List->GetCount() - 1;
  if (N > 0 && !LastOfList && P->NodeItems(N - 1)->Rec()->GetIndex() > Rec->GetIndex()) {
    if (FOrderByList->Count() == 0) {
      InsertAt = 0;
      for (int I = N - 1; I >= 0; I--)
        if (P->NodeItems(I)->Rec()->GetIndex() < Rec->GetIndex()) {
          InsertAt = I + 1;
          break;
        }
    }
  }
  // With a sort order, the sorted position replaces the list-order one.
  if (N > 0 && FOrderByList->Count() > 0)
    InsertAt = SortedChildPosition(FRecordsView, FOrderByList, P, Rec, nullptr);
  TMemRecViewEh* Node;
  if (InsertAt >= N) {
    Node = static_cast<TMemRecViewEh*>(TTreeListEh::AddChild(Name, P, Rec));
  } else {
    Node = static_cast<TMemRecViewEh*>(CreateNodeApart(Name, Rec));
    AddNode(Node, P->NodeItems(InsertAt), true, naInsertEh);
  }
  Node->InitState(DefaultNodeExpanded, DefaultNodeHasChildren);
  // The lookup lets GetNode and NodeOfRecord find the node without walking the tree.
  FNodeOfRec[Rec] = Node;
  FRowsOutOfDate = true;
  return Node;
}

// FLastPath caches the chain of recently added nodes, deepest last. Records arriving in
// parent-then-children order are placed by comparing with the path instead of searching the tree.
TMemRecViewEh* TMemoryTreeListEh::AddChildAtKey(const String& Name, const String& KeyFieldNames,
                                                const String& RefParentFieldNames, TMemoryRecordEh* Rec) {
  const Variant RefValue = KeyValuesOf(Rec, RefParentFieldNames);
  TMemRecViewEh* Parent = nullptr;
  bool Matched = false;
  bool ReplaceTop = false;
  if (!RefValue.IsClear() && FLastPath.size() >= 2) {
    TMemRecViewEh* Second = FLastPath[FLastPath.size() - 2];
    TMemRecViewEh* Top = FLastPath.back();
    // Matching the second-deepest node means the new record is a sibling of the deepest one, which
    // it later replaces on the path.
    if (VarEquals(RefValue, KeyValuesOf(Second->Rec(), KeyFieldNames))) {
      Parent = Second;
      Matched = ReplaceTop = true;
    } else if (VarEquals(RefValue, KeyValuesOf(Top->Rec(), KeyFieldNames))) {
      Parent = Top;
      Matched = true;
    } else {
      // The two deepest entries did not match, so the path is popped until an ancestor does. An
      // empty path falls through to a full search.
      FLastPath.resize(FLastPath.size() - 2);
      while (!FLastPath.empty()) {
        if (VarEquals(RefValue, KeyValuesOf(FLastPath.back()->Rec(), KeyFieldNames))) {
          Parent = FLastPath.back();
          Matched = true;
          break;
        }
        FLastPath.pop_back();
      }
    }
  }
  if (!Matched) {
    if (RefValue.IsClear())
      Parent = RootNode();  // a Null reference never names a parent
    else
      Parent = GetParentNodeAtKeyValue(nullptr, KeyFieldNames, RefValue, RefParentFieldNames);
    if (RefValue.IsClear())
      FLastPath.clear();
  }
  TMemRecViewEh* Node = AddChild(Name, Parent, Rec);
  UpdateOrphan(Node);

  // With full checking, top-level orphans that refer to the new record's key are adopted as its
  // children. Ancestors of the new node are skipped so that no loop forms, and the adopted nodes
  // are attached in record-list order.
  if (FullBuildCheck && !FOrphans.empty()) {
    const Variant Key = KeyValuesOf(Rec, KeyFieldNames);
    if (!Key.IsClear()) {
      std::vector<TMemRecViewEh*> Children;
      for (TMemRecViewEh* Orphan : FOrphans)
        if (Orphan != Node && VarEquals(KeyValuesOf(Orphan->Rec(), RefParentFieldNames), Key) &&
            !Node->HasParentOf(Orphan))
          Children.push_back(Orphan);
      std::sort(Children.begin(), Children.end(),
                [](TMemRecViewEh* A, TMemRecViewEh* B) { return A->Rec()->GetIndex() < B->Rec()->GetIndex(); });
      for (TMemRecViewEh* Child : Children) {
        MoveTo(Child, Node, true, naAddChildEh);
        UpdateOrphan(Child);
      }
    }
  }

  // The new node becomes the deepest path entry, either in place of a sibling or one level below
  // its parent.
  if (ReplaceTop && !FLastPath.empty())
    FLastPath.back() = Node;
  else
    FLastPath.push_back(Node);
  return Node;
}

// Returns -1 when Rec goes last (append). Otherwise it returns the position just after the last
// child with a smaller list index, or 0.
int TMemoryTreeListEh::GetIndexForNode(TMemoryRecordEh* Rec, TMemRecViewEh* Parent) const {
  TMemRecViewEh* P = Parent ? Parent : RootNode();
  const int N = P->NodesCount();
  if (N == 0 || P->NodeItems(N - 1)->Rec()->GetIndex() < Rec->GetIndex())
    return -1;
  for (int I = N - 1; I >= 0; I--)
    if (P->NodeItems(I)->Rec()->GetIndex() < Rec->GetIndex())
      return I + 1;
  return 0;
}

// Reattaches a node after its parent reference changed. A parent that lies under the node itself
// is refused, because moving there would make a loop. Without a sort order, a node that keeps its
// parent is not moved.
TMemRecViewEh* TMemoryTreeListEh::UpdateParent(TMemRecViewEh* Node, const String& KeyFieldNames,
                                               const String& RefParentFieldNames, TMemoryRecordEh* Rec, bool ReIndex) {
  TMemRecViewEh* Parent = GetParentNodeAtKey(nullptr, KeyFieldNames, Rec, RefParentFieldNames);
  if (FOrderByList->Count() > 0) {
    // A sorted tree stays sorted: the node takes its sorted place among its (new) siblings,
    // also when only the values it is sorted by changed.
    if (!Parent->HasParentOf(Node))
      MoveToSortedPlace(this, FRecordsView, FOrderByList, Node, Parent, ReIndex);
  } else if (Parent != Node->NodeParent() && !Parent->HasParentOf(Node)) {
    const int At = GetIndexForNode(Rec, Parent);
    if (At >= 0)
      MoveTo(Node, Parent->NodeItems(At), ReIndex, naInsertEh);
    else
      MoveTo(Node, Parent, ReIndex, naAddChildEh);
  }
  UpdateOrphan(Node);
  FRowsOutOfDate = true;
  return Parent;
}

// At the top level the record lookup is used; below it the base class searches Parent.
TMemRecViewEh* TMemoryTreeListEh::GetNode(TMemRecViewEh* Parent, TMemoryRecordEh* Rec) const {
  if (!Parent || Parent == RootNode())
    return NodeOfRecord(Rec);
  return static_cast<TMemRecViewEh*>(TTreeListEh::GetNode(Parent, Rec));
}

// Depth-first, checking each child before its descendants; the first match wins.
TMemRecViewEh* TMemoryTreeListEh::GetNodeAtValue(TMemRecViewEh* Start, const String& FieldNames,
                                                 const Variant& Value) const {
  TMemRecViewEh* S = Start ? Start : RootNode();
  for (int I = 0; I < S->NodesCount(); I++) {
    TMemRecViewEh* Child = S->NodeItems(I);
    if (VarEquals(KeyValuesOf(Child->Rec(), FieldNames), Value))
      return Child;
    if (TMemRecViewEh* Found = GetNodeAtValue(Child, FieldNames, Value))
      return Found;
  }
  return nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetParentNodeAtKey(TMemRecViewEh* Start, const String& KeyFieldNames,
                                                     TMemoryRecordEh* Rec, const String& RefParentFieldNames) const {
  return GetParentNodeAtKeyValue(Start, KeyFieldNames, KeyValuesOf(Rec, RefParentFieldNames), RefParentFieldNames);
}

// A Null reference, a key missing from an active index, or a key found nowhere in the tree all
// give the root. That is how records whose parent has not arrived end up at the top level as
// orphans.
TMemRecViewEh* TMemoryTreeListEh::GetParentNodeAtKeyValue(TMemRecViewEh* Start, const String& KeyFieldNames,
                                                          const Variant& Value, const String&) const {
  if (Value.IsClear())
    return RootNode();
  if (!Start || Start == RootNode()) {
    if (TMTIndexEh* Index = ActiveIndexFor(KeyFieldNames)) {
      int RecIndex = -1;
      if (Index->FindRecordIndexByKey(Value, RecIndex))
        if (TMemRecViewEh* Node = NodeOfRecord(FRecordsView->RecordsList()->GetRec(RecIndex)))
          return Node;
      return RootNode();
    }
  }
  TMemRecViewEh* Found = GetNodeAtValue(Start, KeyFieldNames, Value);
  return Found ? Found : RootNode();
}

// Unlike GetParentNodeAtKey, a key the active index lacks gives null rather than the root. With no
// cached path it also gives null.
TMemRecViewEh* TMemoryTreeListEh::GetParentNodeForRec(TMemoryRecordEh* Rec) const {
  if (FLastPath.empty())
    return nullptr;
  const String Key = FRecordsView->GetTreeViewKeyFieldName();
  const String Ref = FRecordsView->GetTreeViewRefParentFieldName();
  if (TMTIndexEh* Index = ActiveIndexFor(Key)) {
    int RecIndex = -1;
    if (!Index->FindRecordIndexByKey(KeyValuesOf(Rec, Ref), RecIndex))
      return nullptr;
    return NodeOfRecord(FRecordsView->RecordsList()->GetRec(RecIndex));
  }
  return GetParentNodeAtKey(nullptr, Key, Rec, Ref);
}

// An active index that lacks the value gives null; without an index the search falls back to the
// root when nothing matches.
TMemRecViewEh* TMemoryTreeListEh::GetParentNodeForRefValue(const Variant& Value) const {
  const String Key = FRecordsView->GetTreeViewKeyFieldName();
  if (TMTIndexEh* Index = ActiveIndexFor(Key)) {
    int RecIndex = -1;
    if (!Index->FindRecordIndexByKey(Value, RecIndex))
      return nullptr;
    return NodeOfRecord(FRecordsView->RecordsList()->GetRec(RecIndex));
  }
  return GetParentNodeAtKeyValue(nullptr, Key, Value, FRecordsView->GetTreeViewRefParentFieldName());
}

// Collects the nodes whose reference equals Rec's key. It does not search beneath a node that
// matched.
void TMemoryTreeListEh::GetChildNodesForKey(TMemRecViewEh* Start, const String& KeyFieldNames,
                                            std::vector<TMemRecViewEh*>& List, TMemoryRecordEh* Rec,
                                            const String& RefParentFieldNames) const {
  const Variant Key = KeyValuesOf(Rec, KeyFieldNames);
  TMemRecViewEh* S = Start ? Start : RootNode();
  for (int I = 0; I < S->NodesCount(); I++) {
    TMemRecViewEh* Child = S->NodeItems(I);
    if (VarEquals(KeyValuesOf(Child->Rec(), RefParentFieldNames), Key))
      List.push_back(Child);
    else
      GetChildNodesForKey(Child, KeyFieldNames, List, Rec, RefParentFieldNames);
  }
}

// A reference to the record's own key is a loop. So is a referenced node whose chain of parents
// reaches the record's own node. Example: A under B, and B set to refer to A: walking up from A
// meets B.
bool TMemoryTreeListEh::CheckReferenceLoop(TMemoryRecordEh* Rec, const Variant& RefValue) const {
  const String Key = FRecordsView->GetTreeViewKeyFieldName();
  const String Ref = FRecordsView->GetTreeViewRefParentFieldName();
  if (Key.isEmpty() || Ref.isEmpty())
    return false;
  // An empty RefValue means the record's stored reference is used.
  const Variant Value = RefValue.IsEmpty() ? KeyValuesOf(Rec, Ref) : RefValue;
  if (Value.IsNull() || Value.IsEmpty())
    return false;
  if (DBVarCompareValue(Value, KeyValuesOf(Rec, Key)) == 0)
    return true;
  TMemRecViewEh* Node = GetParentNodeForRefValue(Value);
  TMemRecViewEh* Self = NodeOfRecord(Rec);
  while (Node && Node != RootNode()) {
    if (Node == Self)
      return true;
    Node = Node->NodeParent();
  }
  return false;
}

void TMemoryTreeListEh::GetRecordsList(std::vector<TMemoryRecordEh*>& List, TMemRecViewEh* Node, bool Recurse) const {
  TMemRecViewEh* N = Node ? Node : RootNode();
  for (int I = 0; I < N->NodesCount(); I++) {
    List.push_back(N->NodeItems(I)->Rec());
    if (Recurse)
      GetRecordsList(List, N->NodeItems(I), true);
  }
}

// A node stays visible while any child is visible or its own record passes the filter. Parents are
// updated only while the visibility change actually differs from theirs.
void TMemoryTreeListEh::UpdateNodeState(TMemRecViewEh* Node, bool Recurse) {
  FRowsOutOfDate = true;
  if (!Node || Node == RootNode())
    return;
  bool Visible = Node->VisibleNodesCount() > 0;
  if (!Visible && Node->Rec())
    Visible = FRecordsView->FilterRecord(Node->Rec(), Node->Rec()->GetIndex());
  Node->SetVisible(Visible);
  TMemRecViewEh* Parent = Node->NodeParent();
  if (Recurse && Parent && Parent != RootNode() && Parent->NodeVisible() != Node->NodeVisible())
    UpdateNodeState(Parent, true);
}

// Children are handled before their parent, so each parent sees its children's new state.
void TMemoryTreeListEh::UpdateNodesState(TMemRecViewEh* Node) {
  TMemRecViewEh* N = Node ? Node : RootNode();
  for (int I = 0; I < N->NodesCount(); I++) {
    TMemRecViewEh* Child = N->NodeItems(I);
    UpdateNodesState(Child);
    UpdateNodeState(Child, false);
  }
}

void TMemoryTreeListEh::SetChieldsVisible(TMemRecViewEh* Node, bool Visible, bool Recurse) {
  TMemRecViewEh* N = Node ? Node : RootNode();
  for (int I = 0; I < N->NodesCount(); I++) {
    N->NodeItems(I)->SetVisible(Visible);
    if (Recurse)
      SetChieldsVisible(N->NodeItems(I), Visible, true);
  }
  FRowsOutOfDate = true;
}

void TMemoryTreeListEh::SetChieldVisibleForVisibleParents(TMemRecViewEh* Node) {
  TMemRecViewEh* N = Node ? Node : RootNode();
  for (int I = 0; I < N->NodesCount(); I++) {
    TMemRecViewEh* Child = N->NodeItems(I);
    if (!Child->NodeVisible())
      continue;
    if (Child->VisibleNodesCount() == 0)
      SetChieldsVisible(Child, true, true);
    else
      SetChieldVisibleForVisibleParents(Child);
  }
}

// Both lists walk the visible nodes and differ only in the second argument passed to
// GetNextVisible.
void TMemoryTreeListEh::BuildVisibleItems() {
  FRowsList.clear();
  FAccountableList.clear();
  for (TBaseTreeNodeEh* N = GetFirstVisible(); N; N = GetNextVisible(N, true))
    FRowsList.push_back(static_cast<TMemRecViewEh*>(N));
  for (TBaseTreeNodeEh* N = GetFirstVisible(); N; N = GetNextVisible(N, false))
    FAccountableList.push_back(static_cast<TMemRecViewEh*>(N));
  FRowsOutOfDate = false;
}

// The lists are rebuilt lazily on the first read after any change marked them out of date.
TMemRecViewEh* TMemoryTreeListEh::GetVisibleItem(int Index) {
  if (FRowsOutOfDate)
    BuildVisibleItems();
  if (Index < 0 || Index >= static_cast<int>(FRowsList.size()))
    return nullptr;
  return FRowsList[Index];
}

TMemRecViewEh* TMemoryTreeListEh::GetAccountableItem(int Index) {
  if (FRowsOutOfDate)
    BuildVisibleItems();
  if (Index < 0 || Index >= static_cast<int>(FAccountableList.size()))
    return nullptr;
  return FAccountableList[Index];
}

int TMemoryTreeListEh::VisibleCount() {
  if (FRowsOutOfDate)
    BuildVisibleItems();
  return static_cast<int>(FRowsList.size());
}

int TMemoryTreeListEh::AccountableCount() {
  if (FRowsOutOfDate)
    BuildVisibleItems();
  return static_cast<int>(FAccountableList.size());
}

// The same string is a no-op; otherwise the string is parsed and the whole tree resorted.
void TMemoryTreeListEh::SetSortOrder(const String& Value) {
  if (Value == FSortOrder)
    return;
  FOrderByList->ParseOrderByStr(Value);
  FSortOrder = Value;
  Resort();
}

void TMemoryTreeListEh::Resort() {
  TCompareNodesEh Compare = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* Param) {
    return CompareTreeNodes(A, B, Param);
  };
  // An empty order leaves the current arrangement in place.
  if (FOrderByList->Count() > 0)
    SortData(Compare, FOrderByList, true);
  FRowsOutOfDate = true;
}

void TMemoryTreeListEh::SortData(const TCompareNodesEh& Compare, TObject* ParamSort, bool Recurse) {
  TTreeListEh::SortData(Compare, ParamSort, Recurse);
  FRowsOutOfDate = true;
}

int TMemoryTreeListEh::CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) {
  auto* A = static_cast<TMemRecViewEh*>(Node1)->Rec();
  auto* B = static_cast<TMemRecViewEh*>(Node2)->Rec();
  // A sort parameter that is not an order list gives a null list to the comparison.
  auto* OrderBy = dynamic_cast<TOrderByList*>(ParamSort);
  if (FRecordsView->OnCompareRecords)
    return FRecordsView->OnCompareRecords(FRecordsView->DataSet(), A, B, OrderBy);
  return CompareRecordsByOrderEh(A, B, OrderBy);
}

void TMemoryTreeListEh::MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex,
                               TNodeAttachModeEh Mode) {
  // Any move invalidates the cached row lists.
  TTreeListEh::MoveTo(Node, Destination, ReIndex, Mode);
  FRowsOutOfDate = true;
}
