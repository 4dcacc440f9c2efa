// MemTableDataEh, tree topic: the records tree of a records view. Each record's node hangs under
// the node of the record whose key equals its parent reference; records whose parent is not
// there yet wait at the top level until it arrives.
#include "grid/memtable/MemTableDataEh.h"

#include "grid/base/ToolCtrlsEhInterfaces.h"

// ---------------------------------------------------------------------------------------------
// TMemRecViewEh

TMemRecViewEh::~TMemRecViewEh() {
  // The root is freed by the base list's destructor, after the records tree is gone.
  if (Parent())
    if (TMemoryTreeListEh* tree = NodeOwner())
      tree->NodeDestroying(this);
}

TMemoryTreeListEh* TMemRecViewEh::NodeOwner() const { return static_cast<TMemoryTreeListEh*>(Owner()); }

// Parses the sort string with the view's OnParseOrderByStr handler and reorders only this node's
// direct children, since SortData gets recurse = false. It returns without change when the node
// has no owner tree, the tree has no records view, or the view has no parser.
void TMemRecViewEh::SortByFields(const String& orderByStr) {
  TMemoryTreeListEh* tree = NodeOwner();
  TRecordsViewEh* view = tree ? tree->RecordsView() : nullptr;
  if (!view || !view->OnParseOrderByStr)
    return;
  // The parsed order list is owned here and freed when the method returns, so it only needs to
  // last through the SortData call.
  std::unique_ptr<TOrderByList> orderBy(view->OnParseOrderByStr(orderByStr));
  TCompareNodesEh compare = [tree](TBaseTreeNodeEh* a, TBaseTreeNodeEh* b, TObject* param) {
    return tree->CompareTreeNodes(a, b, param);
  };
  SortData(compare, orderBy.get(), false);
  // The tree's cached row lists no longer match the new child order, so the next row access
  // rebuilds them.
  tree->MarkRowsOutOfDate();
}

// ---------------------------------------------------------------------------------------------
// TMemoryTreeListEh

// Two records under the tree's sort order: the dataset's comparison when it gave one.
static int CompareUnderOrder(TRecordsViewEh* view, const TOrderByList* orderBy, TMemoryRecordEh* a,
                             TMemoryRecordEh* b) {
  // The dataset's OnCompareRecords handler takes priority over the default field-order comparison;
  // the const_cast exists only because that handler takes a non-const list.
  if (view->OnCompareRecords)
    return view->OnCompareRecords(view->DataSet(), a, b, const_cast<TOrderByList*>(orderBy));
  return CompareRecordsByOrderEh(a, b, orderBy);
}

// Where Rec belongs among Parent's children under the tree's sort order (after its equals), the
// node Skip left out: the position counts the children without it.
static int SortedChildPosition(TRecordsViewEh* view, const TOrderByList* orderBy, TMemRecViewEh* parent,
                               TMemoryRecordEh* rec, TMemRecViewEh* skip) {
  // Copies the children without Skip so that the returned position is an index among the siblings
  // the node will have once it has moved.
  std::vector<TMemRecViewEh*> children;
  children.reserve(parent->NodesCount());
  for (int i = 0; i < parent->NodesCount(); i++)
    if (parent->NodeItems(i) != skip)
      children.push_back(parent->NodeItems(i));
  int lo = 0;
  int hi = static_cast<int>(children.size()) - 1;
  // This is an upper-bound binary search: lo stops at the first child that sorts after Rec. For
  // example, child keys 1,3,3,5 and a record key of 3 give mid=1 (lo=2), mid=2 (lo=3), mid=3
  // (hi=2), so the result is 3, after both 3s. With no children the result is 0.
  while (lo <= hi) {
    const int mid = (lo + hi) >> 1;
    if (CompareUnderOrder(view, orderBy, children[mid]->Rec(), rec) <= 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo;
}

// Puts Node under Parent at its sorted place. A node that already sits between neighbours it
// sorts with stays where it is, so that equal records keep their order through unrelated edits.
static void MoveToSortedPlace(TMemoryTreeListEh* tree, TRecordsViewEh* view, const TOrderByList* orderBy,
                              TMemRecViewEh* node, TMemRecViewEh* parent, bool reIndex) {
  TMemoryRecordEh* rec = node->Rec();
  // This applies only when the node is already under Parent: it stays in place if the previous
  // sibling sorts at or before it and the next sibling sorts at or after it.
  if (node->NodeParent() == parent) {
    // cur stays -1 if the node is not found among Parent's children, and then the node is
    // repositioned below.
    int cur = -1;
    for (int i = 0; i < parent->NodesCount() && cur < 0; i++)
      if (parent->NodeItems(i) == node)
        cur = i;
    // Short-circuiting means the cur-1 sibling is read only when cur > 0, so the first child
    // counts as correctly placed on its left.
    const bool prevOk = cur <= 0 || CompareUnderOrder(view, orderBy, parent->NodeItems(cur - 1)->Rec(), rec) <= 0;
    const bool nextOk = cur < 0 || cur + 1 >= parent->NodesCount() ||
                        CompareUnderOrder(view, orderBy, parent->NodeItems(cur + 1)->Rec(), rec) >= 0;
    if (cur >= 0 && prevOk && nextOk)
      return;
  }
  const int pos = SortedChildPosition(view, orderBy, parent, rec, node);
  TMemRecViewEh* before = nullptr;
  // Maps pos back onto the real child list by counting only siblings other than Node. For example,
  // children [A, node, B, C] with pos 2 count A as 0, B as 1 and C as 2, so the node goes before
  // C.
  for (int i = 0, k = 0; i < parent->NodesCount(); i++) {
    if (parent->NodeItems(i) == node)
      continue;
    if (k++ == pos) {
      before = parent->NodeItems(i);
      break;
    }
  }
  // When no sibling is left at pos, the node belongs at the end, so it is attached as Parent's
  // last child.
  if (before)
    tree->MoveTo(node, before, reIndex, naInsertEh);
  else
    tree->MoveTo(node, parent, reIndex, naAddChildEh);
}

// Field names resolve through the records view's data structure, giving -1 when there is no view
// or no structure.
int TMemoryTreeListOrderByList::FindFieldIndex(const String& fieldName) const {
  TMTDataStructEh* s = FTree->RecordsView() ? FTree->RecordsView()->DataStruct() : nullptr;
  return s ? s->FieldIndex(fieldName) : -1;
}

// The node factory makes every node a TMemRecViewEh, and the static_casts throughout this class
// rely on that.
TMemoryTreeListEh::TMemoryTreeListEh(TRecordsViewEh* recordsView)
    : TTreeListEh(&CreateTreeNodeOf<TMemRecViewEh>), FRecordsView(recordsView) {
  FOrderByList = std::make_unique<TMemoryTreeListOrderByList>(this);
}

// Clear runs before the order list is released.
TMemoryTreeListEh::~TMemoryTreeListEh() {
  Clear();
  FDestroying = true;
  FOrderByList.reset();
}

// Runs from each node's destructor and removes every reference the tree keeps to the node. The
// whole last-added path is dropped if it contains the node, because a path with a gap could no
// longer serve as an ancestor chain.
void TMemoryTreeListEh::NodeDestroying(TMemRecViewEh* node) {
  FRowsOutOfDate = true;
  if (std::find(FLastPath.begin(), FLastPath.end(), node) != FLastPath.end())
    FLastPath.clear();
  auto it = FNodeOfRec.find(node->Rec());
  // A later AddChild for the same record overwrites the map entry, so the entry is erased only
  // while it still points at the dying node.
  if (it != FNodeOfRec.end() && it->second == node)
    FNodeOfRec.erase(it);
  FOrphans.erase(std::remove(FOrphans.begin(), FOrphans.end(), node), FOrphans.end());
}

TMemRecViewEh* TMemoryTreeListEh::NodeOfRecord(TMemoryRecordEh* rec) const {
  auto it = FNodeOfRec.find(rec);
  return it == FNodeOfRec.end() ? nullptr : it->second;
}

// Returns Null when there is no data structure, no field names, or no matching fields. Otherwise
// it returns the record's values for those fields, read with dvvValueEh.
Variant TMemoryTreeListEh::KeyValuesOf(TMemoryRecordEh* rec, const String& fieldNames) const {
  TMTDataStructEh* s = FRecordsView->DataStruct();
  if (!s || fieldNames.isEmpty())
    return Null();
  const std::vector<int> idx = s->FieldsIndex(fieldNames);
  if (idx.empty())
    return Null();
  return rec->GetDataIndexValues(idx, dvvValueEh);
}

// Only an active index is returned. Callers fall back to walking the tree when this gives nullptr.
TMTIndexEh* TMemoryTreeListEh::ActiveIndexFor(const String& fieldNames) const {
  TRecordsListEh* list = FRecordsView->RecordsList();
  if (!list)
    return nullptr;
  TMTIndexEh* index = list->IndexesItems()->GetIndexForFields(fieldNames);
  return index && index->GetActive() ? index : nullptr;
}

// An orphan is a top-level node whose parent reference is not Null. It is removed first so that it
// is never listed twice.
void TMemoryTreeListEh::UpdateOrphan(TMemRecViewEh* node) {
  FOrphans.erase(std::remove(FOrphans.begin(), FOrphans.end(), node), FOrphans.end());
  if (node->NodeParent() == RootNode() &&
      !KeyValuesOf(node->Rec(), FRecordsView->GetTreeViewRefParentFieldName()).IsClear())
    FOrphans.push_back(node);
}

// Chooses the insert position. Without a sort order, children keep the records-list order by
// GetIndex; with one, they take their sorted position.
TMemRecViewEh* TMemoryTreeListEh::AddChild(const String& name, TMemRecViewEh* parent, TMemoryRecordEh* rec) {
  TMemRecViewEh* p = parent ? parent : RootNode();
  const int n = p->NodesCount();
  int insertAt = n;  // append
  TRecordsListEh* list = FRecordsView->RecordsList();
  // A record at the end of the records list is appended without scanning the siblings.
  const bool lastOfList = list && rec->GetIndex() == list->GetCount() - 1;
  // The scan runs only when the last child's record comes later in the list. For example, children
  // with indexes 2, 5, 9 and a record at 6 stop at 5, giving insertAt 2; if no child has a smaller
  // index, insertAt is 0.
  if (n > 0 && !lastOfList && p->NodeItems(n - 1)->Rec()->GetIndex() > rec->GetIndex()) {
    if (FOrderByList->Count() == 0) {
      insertAt = 0;
      for (int i = n - 1; i >= 0; i--)
        if (p->NodeItems(i)->Rec()->GetIndex() < rec->GetIndex()) {
          insertAt = i + 1;
          break;
        }
    }
  }
  // In a sorted tree the binary-search position replaces any index-based choice.
  if (n > 0 && FOrderByList->Count() > 0)
    insertAt = SortedChildPosition(FRecordsView, FOrderByList.get(), p, rec, nullptr);
  TMemRecViewEh* node;
  // A position past the last child appends; otherwise the node is created detached and inserted
  // before the child now at insertAt.
  if (insertAt >= n) {
    node = static_cast<TMemRecViewEh*>(TTreeListEh::AddChild(name, p, rec));
  } else {
    node = static_cast<TMemRecViewEh*>(CreateNodeApart(name, rec));
    AddNode(node, p->NodeItems(insertAt), true, naInsertEh);
  }
  node->InitState(DefaultNodeExpanded, DefaultNodeHasChildren);
  // The map keeps one node per record, and the newest one wins.
  FNodeOfRec[rec] = node;
  FRowsOutOfDate = true;
  return node;
}

// FLastPath is the ancestor chain ending at the last added node, so records that arrive
// parent-before-children find their parent without a search.
TMemRecViewEh* TMemoryTreeListEh::AddChildAtKey(const String& name, const String& keyFieldNames,
                                                const String& refParentFieldNames, TMemoryRecordEh* rec) {
  const Variant refValue = KeyValuesOf(rec, refParentFieldNames);
  TMemRecViewEh* parent = nullptr;
  bool matched = false;
  bool replaceTop = false;
  if (!refValue.IsClear() && FLastPath.size() >= 2) {
    TMemRecViewEh* second = FLastPath[FLastPath.size() - 2];
    TMemRecViewEh* top = FLastPath.back();
    // A reference equal to the second-to-last key makes the record a sibling of the last added
    // node, which it then replaces at the end of the path.
    if (VarEquals(refValue, KeyValuesOf(second->Rec(), keyFieldNames))) {
      parent = second;
      matched = replaceTop = true;
    } else if (VarEquals(refValue, KeyValuesOf(top->Rec(), keyFieldNames))) {
      parent = top;
      matched = true;
    } else {
      // Neither matches, so both entries are dropped and the remaining ancestors are tried from
      // the deepest up. If none matches, the path ends empty and the full search below is used.
      FLastPath.resize(FLastPath.size() - 2);
      while (!FLastPath.empty()) {
        if (VarEquals(refValue, KeyValuesOf(FLastPath.back()->Rec(), keyFieldNames))) {
          parent = FLastPath.back();
          matched = true;
          break;
        }
        FLastPath.pop_back();
      }
    }
  }
  // If the search finds no parent, GetParentNodeAtKeyValue returns the root, so the record sits at
  // the top level and UpdateOrphan lists it as waiting.
  if (!matched) {
    if (refValue.IsClear())
      parent = RootNode();  // a Null reference never names a parent
    else
      parent = GetParentNodeAtKeyValue(nullptr, keyFieldNames, refValue, refParentFieldNames);
    // A Null-reference record starts a new top-level chain, so the old path no longer applies.
    if (refValue.IsClear())
      FLastPath.clear();
  }
  TMemRecViewEh* node = AddChild(name, parent, rec);
  UpdateOrphan(node);

  // With FullBuildCheck on, orphans whose reference equals the new record's key are moved under
  // it. The node itself and any orphan that node->HasParentOf reports as its ancestor are skipped.
  if (FullBuildCheck && !FOrphans.empty()) {
    const Variant key = KeyValuesOf(rec, keyFieldNames);
    if (!key.IsClear()) {
      std::vector<TMemRecViewEh*> children;
      for (TMemRecViewEh* orphan : FOrphans)
        if (orphan != node && VarEquals(KeyValuesOf(orphan->Rec(), refParentFieldNames), key) &&
            !node->HasParentOf(orphan))
          children.push_back(orphan);
      // Adopted children are attached in record-list order.
      std::sort(children.begin(), children.end(),
                [](TMemRecViewEh* a, TMemRecViewEh* b) { return a->Rec()->GetIndex() < b->Rec()->GetIndex(); });
      for (TMemRecViewEh* child : children) {
        MoveTo(child, node, true, naAddChildEh);
        // Once moved, the child is no longer at the top level, so this drops it from the orphans.
        UpdateOrphan(child);
      }
    }
  }

  if (replaceTop && !FLastPath.empty())
    FLastPath.back() = node;
  else
    FLastPath.push_back(node);
  return node;
}

// Returns -1 to mean "append": either there are no children, or the last child's record comes
// earlier in the list. Otherwise it returns the slot after the last child with a smaller index, or
// 0 if there is none.
int TMemoryTreeListEh::GetIndexForNode(TMemoryRecordEh* rec, TMemRecViewEh* parent) const {
  TMemRecViewEh* p = parent ? parent : RootNode();
  const int n = p->NodesCount();
  if (n == 0 || p->NodeItems(n - 1)->Rec()->GetIndex() < rec->GetIndex())
    return -1;
  for (int i = n - 1; i >= 0; i--)
    if (p->NodeItems(i)->Rec()->GetIndex() < rec->GetIndex())
      return i + 1;
  return 0;
}

// Re-places a node after its record's parent reference, or its sort values, changed; it looks up
// the parent afresh.
TMemRecViewEh* TMemoryTreeListEh::UpdateParent(TMemRecViewEh* node, const String& keyFieldNames,
                                               const String& refParentFieldNames, TMemoryRecordEh* rec, bool reIndex) {
  TMemRecViewEh* parent = GetParentNodeAtKey(nullptr, keyFieldNames, rec, refParentFieldNames);
  if (FOrderByList->Count() > 0) {
    // A sorted tree stays sorted: the node takes its sorted place among its (new) siblings,
    // also when only the values it is sorted by changed.
    if (!parent->HasParentOf(node))
      MoveToSortedPlace(this, FRecordsView, FOrderByList.get(), node, parent, reIndex);
  } else if (parent != node->NodeParent() && !parent->HasParentOf(node)) {
    const int at = GetIndexForNode(rec, parent);
    if (at >= 0)
      MoveTo(node, parent->NodeItems(at), reIndex, naInsertEh);
    else
      MoveTo(node, parent, reIndex, naAddChildEh);
  }
  UpdateOrphan(node);
  FRowsOutOfDate = true;
  return parent;
}

// For a null or root parent, the record map is used; it finds the record's node at any depth
// rather than only among the root's children.
TMemRecViewEh* TMemoryTreeListEh::GetNode(TMemRecViewEh* parent, TMemoryRecordEh* rec) const {
  if (!parent || parent == RootNode())
    return NodeOfRecord(rec);
  return static_cast<TMemRecViewEh*>(TTreeListEh::GetNode(parent, rec));
}

// Searches depth-first in preorder and returns the first node whose fields equal the value, so a
// parent is found before its descendants.
TMemRecViewEh* TMemoryTreeListEh::GetNodeAtValue(TMemRecViewEh* start, const String& fieldNames,
                                                 const Variant& value) const {
  TMemRecViewEh* s = start ? start : RootNode();
  for (int i = 0; i < s->NodesCount(); i++) {
    TMemRecViewEh* child = s->NodeItems(i);
    if (VarEquals(KeyValuesOf(child->Rec(), fieldNames), value))
      return child;
    if (TMemRecViewEh* found = GetNodeAtValue(child, fieldNames, value))
      return found;
  }
  return nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetParentNodeAtKey(TMemRecViewEh* start, const String& keyFieldNames,
                                                     TMemoryRecordEh* rec, const String& refParentFieldNames) const {
  return GetParentNodeAtKeyValue(start, keyFieldNames, KeyValuesOf(rec, refParentFieldNames), refParentFieldNames);
}

// Without a start node, an active key index finds the record directly. In both that path and the
// tree scan, a miss yields the root, so the record goes to the top level.
TMemRecViewEh* TMemoryTreeListEh::GetParentNodeAtKeyValue(TMemRecViewEh* start, const String& keyFieldNames,
                                                          const Variant& value, const String&) const {
  if (value.IsClear())
    return RootNode();
  if (!start || start == RootNode()) {
    if (TMTIndexEh* index = ActiveIndexFor(keyFieldNames)) {
      int recIndex = -1;
      if (index->FindRecordIndexByKey(value, recIndex))
        if (TMemRecViewEh* node = NodeOfRecord(FRecordsView->RecordsList()->GetRec(recIndex)))
          return node;
      return RootNode();
    }
  }
  TMemRecViewEh* found = GetNodeAtValue(start, keyFieldNames, value);
  return found ? found : RootNode();
}

// Unlike GetParentNodeAtKey, an index miss here returns nullptr rather than the root.
TMemRecViewEh* TMemoryTreeListEh::GetParentNodeForRec(TMemoryRecordEh* rec) const {
  if (FLastPath.empty())
    return nullptr;
  const String key = FRecordsView->GetTreeViewKeyFieldName();
  const String ref = FRecordsView->GetTreeViewRefParentFieldName();
  if (TMTIndexEh* index = ActiveIndexFor(key)) {
    int recIndex = -1;
    if (!index->FindRecordIndexByKey(KeyValuesOf(rec, ref), recIndex))
      return nullptr;
    return NodeOfRecord(FRecordsView->RecordsList()->GetRec(recIndex));
  }
  return GetParentNodeAtKey(nullptr, key, rec, ref);
}

// Returns nullptr on an index miss but the root when the tree scan misses.
TMemRecViewEh* TMemoryTreeListEh::GetParentNodeForRefValue(const Variant& value) const {
  const String key = FRecordsView->GetTreeViewKeyFieldName();
  if (TMTIndexEh* index = ActiveIndexFor(key)) {
    int recIndex = -1;
    if (!index->FindRecordIndexByKey(value, recIndex))
      return nullptr;
    return NodeOfRecord(FRecordsView->RecordsList()->GetRec(recIndex));
  }
  return GetParentNodeAtKeyValue(nullptr, key, value, FRecordsView->GetTreeViewRefParentFieldName());
}

// Collects the nodes whose parent reference equals rec's key. The search does not descend into a
// matching child, so only the first match on each branch is collected.
void TMemoryTreeListEh::GetChildNodesForKey(TMemRecViewEh* start, const String& keyFieldNames,
                                            std::vector<TMemRecViewEh*>& list, TMemoryRecordEh* rec,
                                            const String& refParentFieldNames) const {
  const Variant key = KeyValuesOf(rec, keyFieldNames);
  TMemRecViewEh* s = start ? start : RootNode();
  for (int i = 0; i < s->NodesCount(); i++) {
    TMemRecViewEh* child = s->NodeItems(i);
    if (VarEquals(KeyValuesOf(child->Rec(), refParentFieldNames), key))
      list.push_back(child);
    else
      GetChildNodesForKey(child, keyFieldNames, list, rec, refParentFieldNames);
  }
}

// Answers whether giving rec the reference value would make rec its own ancestor. An empty
// refValue means rec's current reference is checked instead.
bool TMemoryTreeListEh::CheckReferenceLoop(TMemoryRecordEh* rec, const Variant& refValue) const {
  const String key = FRecordsView->GetTreeViewKeyFieldName();
  const String ref = FRecordsView->GetTreeViewRefParentFieldName();
  if (key.isEmpty() || ref.isEmpty())
    return false;
  const Variant value = refValue.IsEmpty() ? KeyValuesOf(rec, ref) : refValue;
  if (value.IsNull() || value.IsEmpty())
    return false;
  // A record that refers to its own key is a loop of length one.
  if (DBVarCompareValue(value, KeyValuesOf(rec, key)) == 0)
    return true;
  TMemRecViewEh* node = GetParentNodeForRefValue(value);
  TMemRecViewEh* self = NodeOfRecord(rec);
  // Walks up from the would-be parent. Reaching rec's own node before the root means rec would sit
  // beneath itself.
  while (node && node != RootNode()) {
    if (node == self)
      return true;
    node = node->NodeParent();
  }
  return false;
}

// Appends records in preorder, so each parent comes before its children.
void TMemoryTreeListEh::GetRecordsList(std::vector<TMemoryRecordEh*>& list, TMemRecViewEh* node, bool recurse) const {
  TMemRecViewEh* n = node ? node : RootNode();
  for (int i = 0; i < n->NodesCount(); i++) {
    list.push_back(n->NodeItems(i)->Rec());
    if (recurse)
      GetRecordsList(list, n->NodeItems(i), true);
  }
}

// A node is visible if any child is visible, or else if its own record passes the view's filter.
void TMemoryTreeListEh::UpdateNodeState(TMemRecViewEh* node, bool recurse) {
  FRowsOutOfDate = true;
  if (!node || node == RootNode())
    return;
  bool visible = node->VisibleNodesCount() > 0;
  if (!visible && node->Rec())
    visible = FRecordsView->FilterRecord(node->Rec(), node->Rec()->GetIndex());
  node->SetVisible(visible);
  TMemRecViewEh* parent = node->NodeParent();
  // When the node's visibility now differs from its parent's, the change is pushed up the
  // ancestors.
  if (recurse && parent && parent != RootNode() && parent->NodeVisible() != node->NodeVisible())
    UpdateNodeState(parent, true);
}

// Updates children before their parent so that the parent's VisibleNodesCount already reflects
// them.
void TMemoryTreeListEh::UpdateNodesState(TMemRecViewEh* node) {
  TMemRecViewEh* n = node ? node : RootNode();
  for (int i = 0; i < n->NodesCount(); i++) {
    TMemRecViewEh* child = n->NodeItems(i);
    UpdateNodesState(child);
    UpdateNodeState(child, false);
  }
}

void TMemoryTreeListEh::SetChieldsVisible(TMemRecViewEh* node, bool visible, bool recurse) {
  TMemRecViewEh* n = node ? node : RootNode();
  for (int i = 0; i < n->NodesCount(); i++) {
    n->NodeItems(i)->SetVisible(visible);
    if (recurse)
      SetChieldsVisible(n->NodeItems(i), visible, true);
  }
  FRowsOutOfDate = true;
}

// A visible node without visible children gets its whole subtree made visible. After
// UpdateNodeState, such a node is visible because its own record passed the filter.
void TMemoryTreeListEh::SetChieldVisibleForVisibleParents(TMemRecViewEh* node) {
  TMemRecViewEh* n = node ? node : RootNode();
  for (int i = 0; i < n->NodesCount(); i++) {
    TMemRecViewEh* child = n->NodeItems(i);
    if (!child->NodeVisible())
      continue;
    if (child->VisibleNodesCount() == 0)
      SetChieldsVisible(child, true, true);
    else
      SetChieldVisibleForVisibleParents(child);
  }
}

// Both lists walk the visible nodes with GetNextVisible, the first passing true and the second
// false. They stay cached until something sets FRowsOutOfDate.
void TMemoryTreeListEh::BuildVisibleItems() {
  FRowsList.clear();
  FAccountableList.clear();
  for (TBaseTreeNodeEh* n = GetFirstVisible(); n; n = GetNextVisible(n, true))
    FRowsList.push_back(static_cast<TMemRecViewEh*>(n));
  for (TBaseTreeNodeEh* n = GetFirstVisible(); n; n = GetNextVisible(n, false))
    FAccountableList.push_back(static_cast<TMemRecViewEh*>(n));
  FRowsOutOfDate = false;
}

// Rebuilds the cached rows lazily, then returns nullptr for any index out of range.
TMemRecViewEh* TMemoryTreeListEh::GetVisibleItem(int index) {
  if (FRowsOutOfDate)
    BuildVisibleItems();
  if (index < 0 || index >= static_cast<int>(FRowsList.size()))
    return nullptr;
  return FRowsList[index];
}

TMemRecViewEh* TMemoryTreeListEh::GetAccountableItem(int index) {
  if (FRowsOutOfDate)
    BuildVisibleItems();
  if (index < 0 || index >= static_cast<int>(FAccountableList.size()))
    return nullptr;
  return FAccountableList[index];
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

// An unchanged sort string skips both the re-parse and the resort.
void TMemoryTreeListEh::SetSortOrder(const String& value) {
  if (value == FSortOrder)
    return;
  FOrderByList->ParseOrderByStr(value);
  FSortOrder = value;
  Resort();
}

// Sorts the whole tree recursively; with an empty order list, nothing is reordered but the rows
// are still marked out of date.
void TMemoryTreeListEh::Resort() {
  TCompareNodesEh compare = [this](TBaseTreeNodeEh* a, TBaseTreeNodeEh* b, TObject* param) {
    return CompareTreeNodes(a, b, param);
  };
  if (FOrderByList->Count() > 0)
    SortData(compare, FOrderByList.get(), true);
  FRowsOutOfDate = true;
}

void TMemoryTreeListEh::SortData(const TCompareNodesEh& compare, TObject* paramSort, bool recurse) {
  TTreeListEh::SortData(compare, paramSort, recurse);
  FRowsOutOfDate = true;
}

int TMemoryTreeListEh::CompareTreeNodes(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort) {
  auto* a = static_cast<TMemRecViewEh*>(node1)->Rec();
  auto* b = static_cast<TMemRecViewEh*>(node2)->Rec();
  // dynamic_cast gives nullptr when the sort parameter is not an order list, and that null is
  // passed straight to the comparison.
  auto* orderBy = dynamic_cast<TOrderByList*>(paramSort);
  if (FRecordsView->OnCompareRecords)
    return FRecordsView->OnCompareRecords(FRecordsView->DataSet(), a, b, orderBy);
  return CompareRecordsByOrderEh(a, b, orderBy);
}

// Every move invalidates the cached row lists.
void TMemoryTreeListEh::MoveTo(TBaseTreeNodeEh* node, TBaseTreeNodeEh* destination, bool reIndex,
                               TNodeAttachModeEh mode) {
  TTreeListEh::MoveTo(node, destination, reIndex, mode);
  FRowsOutOfDate = true;
}
