// The grouping model of the data grid: the settings with their levels, and the group tree that
// is built from the in-memory table's view and follows its inserts, changes and deletes.
#include "grid/datagrid/VAZideRuGrouping.h"

#include "grid/datagrid/VAZideRu.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <cassert>

namespace {

// The key is a one-dimensional array built by GetKeyValueForViewRecNo: elements 0 to n-1 hold the
// active levels' values and element n holds the view row.
Variant KeyPart(const Variant& key, int index) { return VarArrayGet(key, {index}); }

// Order of two keys in a level's sort order: negative when A comes first.
int OrderOf(const Variant& a, const Variant& b, TSortOrderEh order) {
  int r = 0;
  switch (DBVarCompareValue(a, b)) {
    case DBVarLessEh: r = -1; break;
    case DBVarGreaterEh: r = 1; break;
    default: r = 0; break;
  }
  // Negating flips the comparison for descending levels. For example, 3 against 7 gives -1
  // ascending and 1 with soDescEh; equal values stay 0 either way.
  return order == soDescEh ? -r : r;
}

// The record key with its last element (the view row) replaced.
// A level of the collection; none for an item still being constructed (the collection reports
// a new item before its level part exists).
TGridDataGroupLevelEh* LevelAt(TGridDataGroupLevelsEh* levels, int index) {
  // Returns null both for an out-of-range index and for an item that is not a
  // TGridDataGroupLevelEh; callers skip such items rather than treat them as levels.
  return dynamic_cast<TGridDataGroupLevelEh*>(levels->GetItem(index));
}

// A non-array key (for example an empty Variant) is left untouched. For an array such as [Country,
// City, 5], only the high-bound element is overwritten, so the grouping values stay as they were.
void SetKeyRow(Variant& key, int row) {
  if (!VarIsArray(key)) return;
  VarArrayPut(key, Variant(row), {VarArrayHighBound(key, 1)});
}

}  // namespace

// ---- nodes ----

TGroupDataTreeNodeEh* TGroupDataTreeNodeEh::GetDataItem(int index) const {
  // Callers only pass indexes below Count(). The cast holds because the tree's node factory
  // creates TGroupDataTreeNodeEh.
  return static_cast<TGroupDataTreeNodeEh*>(Items(index));
}

// Top-level groups return null here, so walks up the ancestors stop below the hidden root and
// never touch or delete it.
TGroupDataTreeNodeEh* TGroupDataTreeNodeEh::GetParentNode() const {
  TBaseTreeNodeEh* p = Parent();
  if (!p || !p->Parent()) return nullptr;  // the hidden root is no group
  return static_cast<TGroupDataTreeNodeEh*>(p);
}

// The height is cached until RowHeightStale is set again (presumably by RowDataChanged).
int TGroupDataTreeNodeEh::GetRowHeight() {
  if (!RowHeightStale) return RowHeight;
  auto* tree = static_cast<TGridGroupDataTreeEh*>(Owner());
  TCustomVAZideRu* grid = tree ? tree->GetOwner()->GetGrid() : nullptr;
  if (!grid) return RowHeight;
  if (IsGroup()) {
    RowHeight = grid->CalcHeightForGroupNode(this);
  } else {
    IMemTableEh* table = tree->GetOwner()->GetMemTable();
    // A row outside the view returns the old cached height and leaves the stale flag set, so the
    // next call tries again.
    if (!table || RecordViewNo < 0 || RecordViewNo >= table->InstantReadRowCount()) return RowHeight;
    table->InstantReadEnter(RecordViewNo);
    // The guard leaves instant reading even if the height calculation throws, so the table is
    // never left positioned on this row.
    auto leave = Finally([&] { table->InstantReadLeave(); });
    RowHeight = grid->CalcRowForCurRecordHeight();
  }
  RowHeightStale = false;
  return RowHeight;
}

// ---- the tree ----

TGridGroupDataTreeEh::TGridGroupDataTreeEh(TGridDataGroupsEh* owner)
    : TTreeListEh(&CreateTreeNodeOf<TGroupDataTreeNodeEh>), FOwner(owner) {}

// Only the counter drops; nothing is rebuilt here. Every batch in this tree closes its update
// scope and then calls RebuildFlatVisibleList itself.
void TGridGroupDataTreeEh::EndUpdate() {
  assert(FUpdateCount > 0);
  if (FUpdateCount > 0) --FUpdateCount;
}

// This is a linear search of the flat list. The position found is the node's data row index in the
// grid, or -1 when the node is hidden inside a collapsed group.
int TGridGroupDataTreeEh::IndexOfVisibleNode(TGroupDataTreeNodeEh* node) const {
  auto it = std::find(FFlatVisibleList.begin(), FFlatVisibleList.end(), node);
  return it == FFlatVisibleList.end() ? -1 : int(it - FFlatVisibleList.begin());
}

// This walks the whole tree in order and skips groups, so the lookup costs time proportional to
// the node count.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNodeByRecordViewNo(int row) const {
  for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n))
    if (!n->IsGroup() && n->RecordViewNo == row) return n;
  return nullptr;
}

int TGridGroupDataTreeEh::IndexOfVisibleRecordViewNo(int row) const {
  for (size_t i = 0; i < FFlatVisibleList.size(); i++)
    if (!FFlatVisibleList[i]->IsGroup() && FFlatVisibleList[i]->RecordViewNo == row) return int(i);
  return -1;
}

Variant TGridGroupDataTreeEh::GetKeyValueForViewRecNo(int row) {
  IMemTableEh* table = FOwner->GetMemTable();
  // Instant reading is entered only when the table is not already on this row. That lets
  // RecordInserted and AddRecordOfRow call this from inside their own InstantReadEnter without
  // nesting a second enter on the same row.
  const bool enter = table && table->GetInstantReadCurRowNum() != row;
  if (enter) table->InstantReadEnter(row);
  auto leave = Finally([&] {
    if (enter) table->InstantReadLeave();
  });
  QList<Variant> items;
  for (int i = 0; i < FOwner->ActiveGroupLevelsCount(); i++) items << FOwner->ActiveGroupLevels(i)->GetKeyValue();
  // The row goes last, so the key is unique per record. With levels Country and City and row 5,
  // the key is [Country, City, 5].
  items << Variant(row);
  return VarArrayOf(items);
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNodeToInsertForKey1(TGroupDataTreeNodeEh* parent,
                                                                   const Variant& keyPart, TNodeAttachModeEh& mode,
                                                                   TSortOrderEh order) {
  // Returns the child to attach to, and sets mode. naAddChildEh with a node means an equal key
  // exists, so descend into it. naInsertEh means the new group goes before the node. naAddEh means
  // it goes after the last child. A null result means the parent is empty.
  const int count = parent->Count();
  if (count == 0) {
    mode = naAddChildEh;
    return nullptr;
  }
  auto at = [&](int i) { return parent->GetDataItem(i); };
  // The two end checks let the common cases of a key before all or after all children skip the
  // search.
  if (OrderOf(at(0)->KeyValue, keyPart, order) > 0) {
    mode = naInsertEh;
    return at(0);
  }
  if (OrderOf(at(count - 1)->KeyValue, keyPart, order) < 0) {
    mode = naAddEh;
    return at(count - 1);
  }
  // Binary search among the children, which are in order: the first at or after the key.
  int low = 0, high = count - 1;
  while (low < high) {
    // Ascending children keyed 10, 20, 30 with key 25: probe 1 (20 < 25) sets low=2, and the loop
    // ends, so the new group is inserted before 30. With key 20: probe 1 is not less, so high=1;
    // probe 0 (10 < 20) sets low=1; 20 equals the key, so the caller descends.
    const int probe = (low + high) / 2;
    if (OrderOf(at(probe)->KeyValue, keyPart, order) < 0)
      low = probe + 1;
    else
      high = probe;
  }
  // The search only moves past keys that order strictly before the key, so at(low) is the first
  // child not before it. Equality here is therefore the only way an existing group matches.
  mode = OrderOf(at(low)->KeyValue, keyPart, order) == 0 ? naAddChildEh : naInsertEh;
  return at(low);
}

// This walks down the active levels, reusing every group whose key matches. From the first level
// without a match, it creates a new chain of groups, one per remaining level, and finally adds the
// record node under the deepest group.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::AddRecordNodeForKey(const Variant& key) {
  TGroupDataTreeNodeEh* parent = Root1();
  bool searching = true;
  for (int i = 0; i < FOwner->ActiveGroupLevelsCount(); i++) {
    TGridDataGroupLevelEh* level = FOwner->ActiveGroupLevels(i);
    const Variant part = KeyPart(key, i);
    TGroupDataTreeNodeEh* place = nullptr;
    TNodeAttachModeEh mode = naAddChildEh;
    // Once one group has been created, its new subtree cannot hold matching groups, so every
    // deeper level creates its group without searching.
    if (searching) {
      place = GetNodeToInsertForKey1(parent, part, mode, level->GetSortOrder());
      if (place && mode == naAddChildEh) {
        parent = place;
        continue;
      }
    }
    auto* group = static_cast<TGroupDataTreeNodeEh*>(CreateNodeApart(String(), nullptr));
    group->DataGroupLevel = level;
    group->NodeType = dntDataGroupEh;
    group->KeyValue = part;
    // New groups take the grouping's default expanded state and keep it across rebuilds, because
    // RebuildDataTreeEx keeps groups that still fit.
    group->InitState(FOwner->GetDefaultStateExpanded(), false);
    if (place)
      AddNode(group, place, true, mode);
    else
      AddNode(group, parent, true, naAddChildEh);
    // The text is taken after AddNode, so an overridden GetKeyValueAsText can already see the
    // node's place in the tree.
    group->KeyValueAsText = level->GetKeyValueAsText(group);
    group->RowDataChanged();
    searching = false;
    parent = group;
  }
  auto* record = static_cast<TGroupDataTreeNodeEh*>(CreateNodeApart(String(), nullptr));
  // The view row is the element right after the level values. With two active levels it is element
  // 2.
  const int row = KeyPart(key, FOwner->ActiveGroupLevelsCount()).ToInteger();
  TGroupDataTreeNodeEh* before = nullptr;
  // Rows are mostly added in view order: then the record goes last without a search.
  const bool last = parent->Count() == 0 || parent->GetDataItem(parent->Count() - 1)->RecordViewNo < row;
  // Records under a parent stay in view-row order. With children at rows 3, 7 and 9, row 5 goes
  // before 7, while row 12 takes the shortcut and is appended.
  for (int i = 0; i < parent->Count() && !before && !last; i++)
    if (!parent->GetDataItem(i)->IsGroup() && parent->GetDataItem(i)->RecordViewNo >= row)
      before = parent->GetDataItem(i);
  if (before)
    AddNode(record, before, true, naInsertEh);
  else
    AddNode(record, parent, true, naAddChildEh);
  return record;
}

// Record nodes use the view row as their KeyValue. This is also why CompareNodes treats records as
// equal during a resort instead of ordering them by this value.
void TGridGroupDataTreeEh::FillRecordNode(TGroupDataTreeNodeEh* node, int row, const Variant& key) {
  node->DataGroupLevel = nullptr;
  node->NodeType = dntDataSetRecordEh;
  node->RecordViewNo = row;
  node->RecordKey = key;
  node->KeyValue = Variant(row);
  node->RowDataChanged();
}

void TGridGroupDataTreeEh::AddRecordOfRow(IMemTableEh* memTable, int row) {
  // The table must sit on the row while each level reads its field value for the key.
  memTable->InstantReadEnter(row);
  auto leave = Finally([&] { memTable->InstantReadLeave(); });
  const Variant key = GetKeyValueForViewRecNo(row);
  FillRecordNode(AddRecordNodeForKey(key), row, key);
}

// After a deletion the walk resumes at the preceding node. When that node is the deleted group's
// parent, which has just become empty, it is checked again, so empty chains vanish upward.
void TGridGroupDataTreeEh::DeleteEmptyGroups() {
  TGroupDataTreeNodeEh* n = GetFirstNode();
  while (n) {
    if (n->IsGroup() && n->Count() == 0) {
      auto* previous = static_cast<TGroupDataTreeNodeEh*>(GetPrevious(n));
      DeleteNode(n, true);
      n = previous ? previous : GetFirstNode();
      continue;
    }
    n = GetNextNode(n);
  }
}

// Clear drops every group, so all expanded states are lost; RebuildDataTreeEx alone keeps the
// groups that still fit.
void TGridGroupDataTreeEh::RebuildDataTree(IMemTableEh* memTable) {
  Clear();
  RebuildDataTreeEx(memTable);
}

void TGridGroupDataTreeEh::RebuildDataTreeEx(IMemTableEh* memTable) {
  {
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    // Records go; groups that still fit the active levels stay with their expanded state.
    std::vector<TGroupDataTreeNodeEh*> doomed;
    for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n))
      if (!n->IsGroup()) doomed.push_back(n);
    for (auto* n : doomed) DeleteNode(n, false);
    // The children index is rebuilt after the records leave, before the group walk relies on
    // positions.
    BuildChildrenIndex(Root(), true);
    for (TGroupDataTreeNodeEh* n = GetFirstNode(); n;) {
      const int depth = n->Level();
      // A group fits when its depth is within the active level count and its level is the active
      // level at that depth. Depth 1 is a top-level group and matches ActiveGroupLevels(0).
      const bool fits = n->IsGroup() && depth <= FOwner->ActiveGroupLevelsCount() &&
                        FOwner->ActiveGroupLevels(depth - 1) == n->DataGroupLevel;
      if (!fits) {
        auto* previous = static_cast<TGroupDataTreeNodeEh*>(GetPrevious(n));
        DeleteNode(n, true);
        // The deleted subtree is skipped by continuing after the preceding node, or from the start
        // when the deleted group was first.
        n = previous ? GetNextNode(previous) : GetFirstNode();
        continue;
      }
      n = GetNextNode(n);
    }
    // Every view row is re-added in order, so AddRecordNodeForKey mostly appends. Kept groups are
    // found by search and reused together with their expanded state.
    if (memTable)
      for (int row = 0; row < memTable->InstantReadRowCount(); row++) AddRecordOfRow(memTable, row);
    DeleteEmptyGroups();
    // Every node is marked changed, so kept groups recompute their heights and texts for the new
    // records.
    for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n)) n->RowDataChanged();
  }
  RebuildFlatVisibleList();
}

// Both the row and the row element of RecordKey move together. RecordChanged compares the whole
// key, so a shifted node whose key kept its old row would look changed.
void TGridGroupDataTreeEh::ShiftRecordNodes(int fromRow, int delta) {
  for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n)) {
    if (n->IsGroup() || n->RecordViewNo < fromRow) continue;
    n->RecordViewNo += delta;
    n->KeyValue = Variant(n->RecordViewNo);
    SetKeyRow(n->RecordKey, n->RecordViewNo);
  }
}

// The limit keeps the climb from passing the number of active levels. Above a top-level group
// GetParentNode is null, so the hidden root is never reached.
void TGridGroupDataTreeEh::DeleteWithEmptyAncestors(TGroupDataTreeNodeEh* node, int limit) {
  TGroupDataTreeNodeEh* parent = node->GetParentNode();
  DeleteNode(node, true);
  for (int i = 0; i < limit && parent && parent->Count() == 0; i++) {
    TGroupDataTreeNodeEh* up = parent->GetParentNode();
    DeleteNode(parent, true);
    parent = up;
  }
}

void TGridGroupDataTreeEh::VisibleChanged() {
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::RecordInserted(int row) {
  IMemTableEh* table = FOwner->GetMemTable();
  if (!table) return;
  // Existing rows at or after the new row move up first. For example, when inserting at row 2,
  // rows 2, 3 and 4 become 3, 4 and 5, so row 2 is free for the new node.
  ShiftRecordNodes(row, 1);
  Variant key;
  bool byGrid = false;
  // Outside instant reading this is the dataset's own row: the pending insert's when it is this.
  const int currentRow = table->GetInstantReadCurRowNum();
  {
    table->InstantReadEnter(row);
    auto leave = Finally([&] { table->InstantReadLeave(); });
    key = GetKeyValueForViewRecNo(row);
    TDataSet* ds = FOwner->GetGrid() ? FOwner->GetGrid()->GetDataSet() : nullptr;
    // The insert counts as the grid's own only when the dataset is in insert state and was
    // positioned on this very row.
    byGrid = ds && ds->GetState() == dsInsert && currentRow == row;
  }
  const Variant inserting = FOwner->GetInsertingKeyValue();
  if (byGrid && !VarIsEmpty(inserting)) {
    // The new record (the dataset's current one) takes the grouping values of the record the
    // insert started on, so it joins that record's groups.
    FOwner->SetInsertingKeyValue(Variant());
    for (int i = 0; i < FOwner->ActiveGroupLevelsCount(); i++) {
      TColumnEh* column = FOwner->ActiveGroupLevels(i)->GetColumn();
      TField* field = column ? column->GetField() : nullptr;
      if (field && field->GetCanModify()) field->SetAsVariant(KeyPart(inserting, i));
    }
    // The key is used with its row element corrected, since the inserting key was taken from
    // another record's row.
    key = inserting;
    SetKeyRow(key, row);
  }
  TGroupDataTreeNodeEh* node = nullptr;
  {
    table->InstantReadEnter(row);
    auto leave = Finally([&] { table->InstantReadLeave(); });
    node = AddRecordNodeForKey(key);
    FillRecordNode(node, row, key);
  }
  // Ancestors are expanded inside an update scope, so ExpandedChanged does not rebuild on each
  // one; a single rebuild follows.
  if (byGrid) {
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    for (TGroupDataTreeNodeEh* p = node->GetParentNode(); p; p = p->GetParentNode()) p->SetExpanded(true);
  }
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::RecordChanged(int row) {
  TGroupDataTreeNodeEh* node = GetNodeByRecordViewNo(row);
  if (!node) return;
  const Variant key = GetKeyValueForViewRecNo(row);
  // The whole key, including the row, is compared. Equal keys mean the record stays in its groups
  // and only its height is refreshed, in place, when visible.
  if (DBVarCompareValue(key, node->RecordKey) == DBVarEqualEh) {
    const int index = IndexOfVisibleNode(node);
    node->RowDataChanged();
    if (index >= 0 && FOwner->GetGrid()) FOwner->GetGrid()->UpdateDataRowHeight(index);
    return;
  }
  UpdateRecordNodePosInTree(node, row, key);
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::UpdateRecordNodePosInTree(TGroupDataTreeNodeEh* node, int row, const Variant& key) {
  // The node is removed first, along with any groups it leaves empty. Then it is re-added along
  // the path of its new key, possibly in groups created anew.
  DeleteWithEmptyAncestors(node, FOwner->ActiveGroupLevelsCount());
  IMemTableEh* table = FOwner->GetMemTable();
  // This is the same guard as in GetKeyValueForViewRecNo: instant reading is entered only if the
  // table is on another row.
  const bool enter = table && table->GetInstantReadCurRowNum() != row;
  if (enter) table->InstantReadEnter(row);
  auto leave = Finally([&] {
    if (enter) table->InstantReadLeave();
  });
  FillRecordNode(AddRecordNodeForKey(key), row, key);
}

void TGridGroupDataTreeEh::RecordDeleted(int row) {
  // A row that has no node still shifts the rows after it.
  if (TGroupDataTreeNodeEh* node = GetNodeByRecordViewNo(row))
    DeleteWithEmptyAncestors(node, FOwner->ActiveGroupLevelsCount());
  // Rows after the deleted one move down. For example, deleting row 2 of rows 0 to 4 turns rows 3
  // and 4 into 2 and 3.
  ShiftRecordNodes(row + 1, -1);
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::ResortLevel(int index, TSortOrderEh order) {
  {
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    std::vector<TGroupDataTreeNodeEh*> parents;
    // Children of the groups at tree level index belong to active level index. For index 0, those
    // are the top-level groups under the hidden root.
    if (index == 0) parents.push_back(Root1());
    for (TGroupDataTreeNodeEh* n = GetFirstNode(); n && index > 0; n = GetNextNode(n))
      if (n->Level() == index) parents.push_back(n);
    for (TGroupDataTreeNodeEh* parent : parents) {
      std::vector<TGroupDataTreeNodeEh*> children;
      for (int i = 0; i < parent->Count(); i++) children.push_back(parent->GetDataItem(i));
      // Stable: records compare equal and keep their order.
      std::stable_sort(children.begin(), children.end(), [&](TGroupDataTreeNodeEh* a, TGroupDataTreeNodeEh* b) {
        return CompareNodes(a, b, order) < 0;
      });
      // All children are extracted before any is re-added, so they are then appended in sorted
      // order.
      for (auto* child : children) ExtractNode(child, false);
      for (auto* child : children) AddNode(child, parent, false, naAddChildEh);
    }
  }
  RebuildFlatVisibleList();
}

// Only two groups compare by key. Any pair involving a record compares equal, which keeps records
// in their view order under the stable sort.
int TGridGroupDataTreeEh::CompareNodes(TGroupDataTreeNodeEh* a, TGroupDataTreeNodeEh* b, TSortOrderEh order) {
  if (!a->IsGroup() || !b->IsGroup()) return 0;
  return OrderOf(a->KeyValue, b->KeyValue, order);
}

void TGridGroupDataTreeEh::CollapseLevel(int level) {
  {
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n))
      if (n->Level() == level) n->SetExpanded(false);
  }
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::ExpandLevel(int level) {
  {
    BeginUpdate();
    auto end = Finally([&] { EndUpdate(); });
    for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n))
      if (n->Level() == level) n->SetExpanded(true);
  }
  RebuildFlatVisibleList();
}

// The given level is the tree depth of the first group level that changed. Groups at that depth go
// together with their subtrees, while shallower groups stay. For level 1 or less nothing survives,
// so the tree is cleared.
void TGridGroupDataTreeEh::DeleteRecordNodesUpToLevel(int level) {
  if (level <= 1) {
    Clear();
    return;
  }
  std::vector<TGroupDataTreeNodeEh*> doomed;
  for (TGroupDataTreeNodeEh* n = GetFirstNode(); n; n = GetNextNode(n))
    if (n->IsGroup() && n->Level() == level) doomed.push_back(n);
  for (auto* n : doomed) DeleteNode(n, true);
}

// The list is the pre-order of visible nodes: each child is listed, and its own children follow
// only when it is expanded. Positions in this list are the grid's data row indexes.
void TGridGroupDataTreeEh::RebuildFlatVisibleList() {
  FFlatVisibleList.clear();
  std::function<void(TGroupDataTreeNodeEh*)> walk = [&](TGroupDataTreeNodeEh* parent) {
    for (int i = 0; i < parent->Count(); i++) {
      TGroupDataTreeNodeEh* child = parent->GetDataItem(i);
      FFlatVisibleList.push_back(child);
      if (child->Expanded()) walk(child);
    }
  };
  walk(Root1());
  if (FOwner->GetGrid()) FOwner->GetGrid()->DataGroupsVisibleChanged();
}

void TGridGroupDataTreeEh::ExpandedChanged(TBaseTreeNodeEh* node) {
  TTreeListEh::ExpandedChanged(node);
  // During a batch the list is left as is, and the batch's caller rebuilds it once at the end.
  if (FUpdateCount == 0) RebuildFlatVisibleList();
}

// ---- inherited looks ----

TInheritedLookEh::TInheritedLookEh(std::function<void()> changed)
    : FChanged(std::move(changed)), FFont(std::make_unique<TFont>()) {
  // Each change of the font, whether set from outside or copied in, reaches FontChanged, which
  // tells the two apart by FFontChanging.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
}

// The handler captures this, so it is detached before the font is destroyed.
TInheritedLookEh::~TInheritedLookEh() { FFont->OnChange = nullptr; }

TColor TInheritedLookEh::GetColor(std::optional<TColor> parentColor) const {
  // The parent's color is used only when inheriting and a parent exists. Otherwise the own color
  // is returned, even while inheriting.
  return FParentColor && parentColor ? *parentColor : FColor;
}

void TInheritedLookEh::SetColor(TColor value) {
  // Setting a color always ends inheritance, even when it equals the current one. Only a real
  // change notifies.
  FParentColor = false;
  if (value == FColor) return;
  FColor = value;
  FChanged();
}

TFont* TInheritedLookEh::GetFont(TFont* parentFont) {
  // An inherited font is copied from the parent on every read, so parent changes show without any
  // notification.
  if (FParentFont && parentFont) CopyFont(parentFont);
  return FFont.get();
}

void TInheritedLookEh::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  FChanged();
}

void TInheritedLookEh::SetParentFont(bool value) {
  if (value == FParentFont) return;
  FParentFont = value;
  FChanged();
}

void TInheritedLookEh::StartFrom(TFont* parentFont) { CopyFont(parentFont); }

// The font is copied under the guard, so assigning does not reset FParentFont to false after it
// was taken from the source.
void TInheritedLookEh::Assign(const TInheritedLookEh& source) {
  FParentColor = source.FParentColor;
  FParentFont = source.FParentFont;
  FColor = source.FColor;
  CopyFont(source.FFont.get());
}

// A font set from outside becomes the own one; copies of the parent's do not.
void TInheritedLookEh::FontChanged() {
  if (FFontChanging) return;
  FParentFont = false;
  FChanged();
}

// The guard stays up even if Assign throws, so later outside changes are still noticed.
void TInheritedLookEh::CopyFont(TFont* source) {
  FFontChanging = true;
  auto done = Finally([&] { FFontChanging = false; });
  FFont->Assign(source);
}

// ---- levels ----

TGridDataGroupLevelEh::TGridDataGroupLevelEh(TCollection* collection)
    : TCollectionItem(collection), FLook([this] { DrawFormatChanged(); }) {
  // Without a collection owned by groups, the font keeps its defaults.
  if (TGridDataGroupsEh* groups = GetDataGroups()) FLook.StartFrom(groups->GetFont());
}

TGridDataGroupLevelEh::~TGridDataGroupLevelEh() = default;

void TGridDataGroupLevelEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TGridDataGroupLevelEh*>(source);
  if (!s) return TCollectionItem::Assign(source);
  FColumn = s->FColumn;
  FSortOrder = s->FSortOrder;
  FLook.Assign(s->FLook);
  FRowHeight = s->FRowHeight;
  FRowLines = s->FRowLines;
  // Changed ends in the collection's Update, which rechecks the active levels, because the column
  // may have changed.
  Changed(false);
}

TGridDataGroupsEh* TGridDataGroupLevelEh::GetDataGroups() const {
  auto* levels = dynamic_cast<TGridDataGroupLevelsEh*>(GetCollection());
  return levels ? levels->GetDataGroups() : nullptr;
}

void TGridDataGroupLevelEh::SetColumn(TColumnEh* value) {
  if (value == FColumn) return;
  FColumn = value;
  Changed(false);
}

void TGridDataGroupLevelEh::SetSortOrder(TSortOrderEh value) {
  if (value == FSortOrder) return;
  FSortOrder = value;
  // A level without a column has no active index, so changing its order does not resort anything.
  if (auto* levels = dynamic_cast<TGridDataGroupLevelsEh*>(GetCollection())) levels->OrderChanged(this);
}

TColor TGridDataGroupLevelEh::GetColor() {
  TGridDataGroupsEh* groups = GetDataGroups();
  return FLook.GetColor(groups ? std::optional<TColor>(groups->GetColor()) : std::nullopt);
}

TFont* TGridDataGroupLevelEh::GetFont() {
  TGridDataGroupsEh* groups = GetDataGroups();
  // The parent font is offered only while inheriting, so a level with its own font never has it
  // overwritten.
  return FLook.GetFont(groups && FLook.GetParentFont() ? groups->GetFont() : nullptr);
}

void TGridDataGroupLevelEh::SetRowHeight(int value) {
  // The value is clamped before comparing, so out-of-range values that clamp to the current height
  // do not redraw.
  value = ClampCellExtent(value);
  if (value == FRowHeight) return;
  FRowHeight = value;
  DrawFormatChanged();
}

void TGridDataGroupLevelEh::SetRowLines(int value) {
  value = ClampLineCount(value);
  if (value == FRowLines) return;
  FRowLines = value;
  DrawFormatChanged();
}

void TGridDataGroupLevelEh::DrawFormatChanged() {
  if (TGridDataGroupsEh* groups = GetDataGroups()) groups->DrawFormatChanged();
}

// The index counts only levels that have a column. For example, with levels A (no column), B and
// C, B is active index 0.
int TGridDataGroupLevelEh::GetActiveIndex() const {
  TGridDataGroupsEh* groups = GetDataGroups();
  if (!groups) return -1;
  for (int i = 0; i < groups->ActiveGroupLevelsCount(); i++)
    if (groups->ActiveGroupLevels(i) == this) return i;
  return -1;
}

Variant TGridDataGroupLevelEh::GetKeyValue() {
  Variant value;
  // A hook replaces the field value entirely, even when it leaves the value empty.
  if (OnGetKeyValueHook) {
    OnGetKeyValueHook(this, value);
    return value;
  }
  TField* field = FColumn ? FColumn->GetField() : nullptr;
  // An inactive dataset, or a level without a field, yields an empty Variant, and such records all
  // share one group.
  if (field && field->GetDataSet() && field->GetDataSet()->GetActive()) value = field->GetAsVariant();
  return value;
}

String TGridDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* node) { return VarToStr(node->KeyValue); }

String TGridDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh*) { return String(); }

void TGridDataGroupLevelEh::CollapseNodes() {
  TGridDataGroupsEh* groups = GetDataGroups();
  const int index = GetActiveIndex();
  // Tree depth is the active index plus one, because top-level groups have depth 1.
  if (groups && index >= 0) groups->GetGroupDataTree()->CollapseLevel(index + 1);
}

void TGridDataGroupLevelEh::ExtractNodes() {
  TGridDataGroupsEh* groups = GetDataGroups();
  const int index = GetActiveIndex();
  if (groups && index >= 0) groups->GetGroupDataTree()->ExpandLevel(index + 1);
}

TGridDataGroupLevelsEh::TGridDataGroupLevelsEh(TGridDataGroupsEh* owner, TCollectionItemClass itemClass)
    : TCollection(std::move(itemClass), owner), FDataGroups(owner) {}

void TGridDataGroupLevelsEh::OrderChanged(TGridDataGroupLevelEh* level) {
  const int index = level->GetActiveIndex();
  if (index >= 0) FDataGroups->ResortActiveLevel(index, level->GetSortOrder());
}

// Any change of a level or of the collection recomputes the active levels and cuts the tree back
// to the first changed one.
void TGridDataGroupLevelsEh::Update(TCollectionItem* item) {
  TCollection::Update(item);
  FDataGroups->CheckActiveGroupLevels();
}

// ---- settings ----

TGridDataGroupsEh::TGridDataGroupsEh(TCustomVAZideRu* grid, TCollectionItemClass levelClass)
    : FGrid(grid), FLook([this] { DrawFormatChanged(); }) {
  if (grid) FLook.StartFrom(grid->GetFont());
  FGroupLevels = CreateGroupLevels(std::move(levelClass));
  // The tree comes after the levels, since it reads the active levels through its owner.
  FGroupDataTree = std::make_unique<TGridGroupDataTreeEh>(this);
}

std::unique_ptr<TGridDataGroupLevelsEh> TGridDataGroupsEh::CreateGroupLevels(TCollectionItemClass levelClass) {
  return std::make_unique<TGridDataGroupLevelsEh>(this, std::move(levelClass));
}

TGridDataGroupsEh::~TGridDataGroupsEh() {
  // Tree nodes refer to levels through DataGroupLevel, so the tree is emptied while the levels
  // still exist.
  FGroupDataTree->Clear();
  FActiveGroupLevels.clear();
  FActiveColumns.clear();
  // Levels leaving now must not rebuild anything.
  FGroupLevels.reset();
}

TPersistent* TGridDataGroupsEh::GetOwner() const { return FGrid; }

void TGridDataGroupsEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TGridDataGroupsEh*>(source);
  if (!s) return TPersistent::Assign(source);
  // The levels are assigned before activation, so switching on works with the new levels.
  FGroupLevels->Assign(s->FGroupLevels.get());
  SetGroupPanelVisible(s->FGroupPanelVisible);
  SetActive(s->FActive);
}

void TGridDataGroupsEh::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  ActiveChanged();
}

void TGridDataGroupsEh::SetGroupPanelVisible(bool value) {
  if (value == FGroupPanelVisible) return;
  FGroupPanelVisible = value;
  if (FGrid) FGrid->GroupPanelVisibleChanged();
}

TColor TGridDataGroupsEh::GetColor() {
  return FLook.GetColor(FGrid ? std::optional<TColor>(FGrid->GetColor()) : std::nullopt);
}

TFont* TGridDataGroupsEh::GetFont() { return FLook.GetFont(FGrid ? FGrid->GetFont() : nullptr); }

void TGridDataGroupsEh::ParentFontColorChanged() {
  // Only inherited color or font depend on the grid's, so an entirely own look needs no redraw.
  if (FLook.InheritsAny()) DrawFormatChanged();
}

IMemTableEh* TGridDataGroupsEh::GetMemTable() const { return FGrid ? FGrid->GetMemTable() : nullptr; }

bool TGridDataGroupsEh::IsGroupingWorks() { return FActive; }

// The two vectors are kept parallel: entry i of FActiveColumns is the column of entry i of
// FActiveGroupLevels. Levels without a column are left out.
void TGridDataGroupsEh::RebuildActiveGroupLevels() {
  FActiveGroupLevels.clear();
  FActiveColumns.clear();
  if (!FGroupLevels) return;
  for (int i = 0; i < FGroupLevels->GetCount(); i++) {
    TGridDataGroupLevelEh* level = LevelAt(FGroupLevels.get(), i);
    if (!level || !level->GetColumn()) continue;
    FActiveGroupLevels.push_back(level);
    FActiveColumns.push_back(level->GetColumn());
  }
}

void TGridDataGroupsEh::CheckActiveGroupLevels() {
  if (!FGroupLevels) return;
  size_t position = 0;
  bool differs = false;
  // The loop stops at the first level that differs from the cached list, leaving position at the
  // first changed active index.
  for (int i = 0; i < FGroupLevels->GetCount() && !differs; i++) {
    TGridDataGroupLevelEh* level = LevelAt(FGroupLevels.get(), i);
    if (!level || !level->GetColumn()) continue;
    if (position >= FActiveGroupLevels.size() || FActiveGroupLevels[position] != level ||
        FActiveColumns[position] != level->GetColumn()) {
      differs = true;
      break;
    }
    position++;
  }
  // When the collection has fewer column-bearing levels than the cache, position ends short of the
  // size. For example, cached A, B, C against current A, B gives position 2, so the level-3 groups
  // are removed.
  if (!differs && position == FActiveGroupLevels.size()) return;
  // Groups above the first changed level keep their nodes and expanded state.
  FGroupDataTree->DeleteRecordNodesUpToLevel(int(position) + 1);
  RebuildActiveGroupLevels();
  // Presumably the structural rebuild runs only while grouping is on; otherwise the cut tree waits
  // for activation.
  if (FActive) ActiveGroupingStructChanged();
}

void TGridDataGroupsEh::ResortActiveLevel(int index, TSortOrderEh order) { FGroupDataTree->ResortLevel(index, order); }

void TGridDataGroupsEh::DrawFormatChanged() {
  if (FGrid) FGrid->Invalidate();
}
