// MemTableEh, grid topic: instant reading of any row, row events for registered grids, the tree
// state of rows and the tree-mode settings object.
#include "grid/memtable/MemTableEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "grid/base/ToolCtrlsEh.h"
#include "system/ScopeGuard.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Instant read

void TCustomMemTableEh::InstantReadEnter(int rowNum) {
  TRecordBuffer buffer = AllocRecordBuffer();
  FInstantBuffers.push_back(buffer);
  TRecBuf* b = BufferToRecBuf(buffer);
  try {
    if ((GetState() == dsEdit || GetState() == dsInsert) && rowNum == FInstantReadCurRowNum) {
      CopyBuffer(ActiveBuffer(), buffer);
      if (GetState() == dsInsert) {
        b->RecIndex = -1;
        b->TreeNode = nullptr;
        b->ShowNoRecord();
      }
      return;
    }
    if (FRecordsView->ViewItemsCount() == 0) {
      InternalInitRecord(buffer);
      return;
    }
    if (GetState() == dsInsert && rowNum > FInstantReadCurRowNum)
      rowNum--;
    TMemoryRecordEh* rec = FRecordsView->GetViewRecord(rowNum);
    if (!rec)
      DatabaseError(QString::fromLatin1(DBConsts::SRecordNotFound), this);
    RecordToBuffer(rec, dvvValueEh, rowNum, buffer);
    b->RecIndex = rowNum;
    if (FRecordsView->GetViewAsTreeList())
      b->TreeNode = FRecordsView->MemoryTreeList()->GetVisibleItem(rowNum);
  } catch (...) {
    FInstantBuffers.pop_back();
    FreeRecordBuffer(buffer);
    throw;
  }
}

void TCustomMemTableEh::InstantReadLeave() {
  if (FInstantBuffers.empty())
    throw Exception(MemTableEhConsts::SNotInInstantReadMode);
  TRecordBuffer buffer = FInstantBuffers.back();
  FInstantBuffers.pop_back();
  FreeRecordBuffer(buffer);
}

int TCustomMemTableEh::GetInstantReadCurRowNum() {
  UpdateCursorPos();
  return FInstantReadCurRowNum;
}

int TCustomMemTableEh::InstantReadRowCount() {
  UpdateCursorPos();
  return GetRecordCount() + (GetState() == dsInsert ? 1 : 0);
}

int TCustomMemTableEh::InstantReadIndexOfBookmark(const QByteArray& bookmark) { return IndexOfBookmark(bookmark); }

int TCustomMemTableEh::FetchRecords(int count) {
  // Records come from a data driver; a table without one has nothing more to fetch.
  return DoFetchRecords(count);
}

// ---------------------------------------------------------------------------------------------
// Row events

void TCustomMemTableEh::RegisterEventReceiver(TComponent* aComponent) {
  if (!aComponent || std::find(FEventReceivers.begin(), FEventReceivers.end(), aComponent) != FEventReceivers.end())
    return;
  FEventReceivers.push_back({aComponent, dynamic_cast<IMTEventReceiverEh*>(aComponent)});
  aComponent->FreeNotification(this);
}

void TCustomMemTableEh::UnregisterEventReceiver(TComponent* aComponent) { RemoveEventReceiver(aComponent); }

void TCustomMemTableEh::RemoveEventReceiver(TComponent* aComponent) {
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), aComponent),
                        FEventReceivers.end());
}

void TCustomMemTableEh::MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) {
  if (!GetActive())
    return;
  if (ControlsDisabled()) {
    if (FHeldEvents == 0) {
      FHeldRowNum = rowNum;
      FHeldEvent = event;
      FHeldOldRowNum = oldRowNum;
    }
    FHeldEvents = std::min(FHeldEvents + 1, 2);
    return;
  }
  SendViewDataEvent(rowNum, event, oldRowNum);
}

// Apart from MTViewDataEvent, whose usual work (holding an event while controls are disabled)
// then needs no stack frame for the receivers' list.
// A receiver may unregister (or register another) while it handles the event: the event goes to
// the receivers registered when it was sent, each still registered when its turn comes.
void TCustomMemTableEh::SendViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) {
  const TObserverSnapshotEh<TEventReceiver> receivers(FEventReceivers);
  bool first = true;
  for (const TEventReceiver& r : receivers) {
    const bool stillRegistered =
        first || std::find(FEventReceivers.begin(), FEventReceivers.end(), r.Component) != FEventReceivers.end();
    first = false;
    if (r.Receiver && stillRegistered)
      r.Receiver->MTViewDataEvent(rowNum, event, oldRowNum);
  }
  FHeldEvents = 0;
}

int TCustomMemTableEh::ViewRecordIndexToViewRowNum(int viewRecordIndex) const {
  if (FPendingInsert && viewRecordIndex >= FInstantReadCurRowNum)
    return viewRecordIndex + 1;
  return viewRecordIndex;
}

void TCustomMemTableEh::ViewDataEvent(TMemoryRecordEh*, int index, TRecordsListNotification action) {
  if (!GetActive())
    return;
  switch (action) {
    case rlnRecAddedEh:
      MTViewDataEvent(ViewRecordIndexToViewRowNum(index), mtRowInsertedEh, -1);
      break;
    case rlnRecChangedEh:
      MTViewDataEvent(ViewRecordIndexToViewRowNum(index), mtRowChangedEh, -1);
      break;
    case rlnRecDeletedEh:
      MTViewDataEvent(ViewRecordIndexToViewRowNum(index), mtRowDeletedEh, -1);
      break;
    case rlnListChangedEh:
      MTViewDataEvent(-1, mtViewDataChangedEh, -1);
      break;
    default:
      return;
  }
  // Changes made behind the cursor's back (directly on the records) show at once; while the
  // dataset itself edits, its own post or cancel resyncs.
  if (GetState() == dsBrowse)
    Resync({});
}

void TCustomMemTableEh::ViewRecordMovedEvent(TMemoryRecordEh*, int oldIndex, int newIndex) {
  if (!GetActive() || ControlsDisabled())
    return;
  MTViewDataEvent(ViewRecordIndexToViewRowNum(newIndex), mtRowMovedEh, ViewRecordIndexToViewRowNum(oldIndex));
}

// The events the dataset's own handling below and the base class's leave to the data sources
// alone (the base class passes them on and does nothing else).
static bool IsSourcesOnlyEvent(TDataEvent event) {
  switch (event) {
    case deRecordChange: case deDataSetChange: case deDataSetScroll: case deUpdateRecord: case deCheckBrowseMode:
    case deFocusControl: case deParentScroll: case deConnectChange: case deReconcileError:
    case deDisabledStateChange:
      return true;
    default:
      return false;
  }
}

void TCustomMemTableEh::DataEvent(TDataEvent event, std::intptr_t info) {
  // With no change of activity or of the controls' state to catch up with (held grid events are
  // let go only when the controls come back), the events a record appended through the dataset
  // meets most take the short way: one for the data sources alone, with none attached, does
  // nothing at all; field and state changes go to CaughtUpDataEvent. Most events a record meets
  // end here, so this part calls nothing itself.
  if (FControlsWereDisabled == ControlsDisabled() && FWasActive == GetActive()) {
    if (IsSourcesOnlyEvent(event) && !HasDataSources())
      return;
    if (event == deFieldChange || event == deUpdateState)
      return CaughtUpDataEvent(event, info);
  }
  GeneralDataEvent(event, info);
}

// A field change needs only the base class's handling (only its own part of it when no data
// source is to hear it). A change of state while the controls stay disabled releases no held
// events and, with no data sources, tells nobody: what is left is the pending row and the base
// class's note.
void TCustomMemTableEh::CaughtUpDataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deFieldChange) {
    if (HasDataSources() && !ControlsDisabled())
      TDataSet::DataEvent(event, info);
    else
      FieldValueChanged(reinterpret_cast<TField*>(info));
  } else if (FControlsWereDisabled && !HasDataSources()) {
    FollowPendingInsert();
    NoteDisabledState();
  } else {
    GeneralDataEvent(event, info);
    return;
  }
  CatchUpActivity();
}

// A record being inserted shows as a row of its own from Insert or Append until it is posted
// or cancelled.
void TCustomMemTableEh::FollowPendingInsert() {
  if (GetState() == dsInsert && !FPendingInsert) {
    FPendingInsert = true;
    MTViewDataEvent(FInstantReadCurRowNum, mtRowInsertedEh, -1);
  } else if (GetState() == dsBrowse && FPendingInsert) {
    FPendingInsert = false;
    MTViewDataEvent(FInstantReadCurRowNum, mtRowDeletedEh, -1);
  }
}

void TCustomMemTableEh::GeneralDataEvent(TDataEvent event, std::intptr_t info) {
  const bool active = GetActive();
  if (active && FControlsWereDisabled && !ControlsDisabled() && FHeldEvents > 0) {
    const int held = FHeldEvents;
    FHeldEvents = 0;
    if (held == 1)
      MTViewDataEvent(FHeldRowNum, FHeldEvent, FHeldOldRowNum);
    else
      MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  }
  if (event == deUpdateState)
    FollowPendingInsert();
  if (event == deFieldListChange) {
    BindCalFields();
    if (active && !InState(csLoading)) FRecordsView->Aggregates()->Reset();
  }
  TDataSet::DataEvent(event, info);
  CatchUpActivity();
}

// Takes note of the activity and the controls' state an event left (a handler may open, close
// or disable controls).
void TCustomMemTableEh::CatchUpActivity() {
  const bool nowActive = GetActive();
  if (nowActive && !FWasActive) {
    // Aggregates are prepared only over an open dataset: now they can be.
    FWasActive = true;
    FRecordsView->Aggregates()->Reset();
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  }
  FWasActive = nowActive;
  FControlsWereDisabled = ControlsDisabled();
}

// ---------------------------------------------------------------------------------------------
// Tree state of rows

TMemRecViewEh* TCustomMemTableEh::GetTreeNode() {
  TRecBuf* b = nullptr;
  return GetActiveRecBuf(b) ? b->TreeNode : nullptr;
}

bool TCustomMemTableEh::MemTableIsTreeList() { return FRecordsView->GetViewAsTreeList(); }

bool TCustomMemTableEh::IMemTableGetTreeNodeExpanded(int) { return false; }

bool TCustomMemTableEh::GetTreeNodeExpanded() {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  return node && node->NodeExpanded();
}

bool TCustomMemTableEh::GetTreeNodeHasChields() {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  return node && node->NodeHasChildren();
}

int TCustomMemTableEh::GetTreeNodeLevel() {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  return node ? node->NodeLevel() : -1;
}

int TCustomMemTableEh::GetPrevVisibleTreeNodeLevel() {
  CheckActive();
  if (!MemTableIsTreeList() || GetRecNo() <= 1)
    return -1;
  TMemRecViewEh* node = FRecordsView->MemoryTreeList()->GetVisibleItem(GetRecNo() - 2);
  return node ? node->NodeLevel() : -1;
}

int TCustomMemTableEh::GetNextVisibleTreeNodeLevel() {
  CheckActive();
  if (!MemTableIsTreeList() || GetRecNo() >= GetRecordCount())
    return -1;
  TMemRecViewEh* node = FRecordsView->MemoryTreeList()->GetVisibleItem(GetRecNo());
  return node ? node->NodeLevel() : -1;
}

bool TCustomMemTableEh::ParentHasNextSibling(int parenLevel) {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  if (parenLevel <= 0 || !node)
    return false;
  TBaseTreeNodeEh* ancestor = node;
  for (int i = node->NodeLevel(); i > parenLevel && ancestor; i--)
    ancestor = ancestor->Parent();
  if (!ancestor || !ancestor->Parent())
    return false;
  return FRecordsView->MemoryTreeList()->GetNextVisibleSibling(ancestor) != nullptr;
}

int TCustomMemTableEh::IMemTableSetTreeNodeExpanded(int rowNum, bool value) {
  CheckActive();
  TMemRecViewEh* current = GetTreeNode();
  {
    // Only the row's node is wanted: none of its calculated or lookup values.
    const TCalcDemandScope demand(this, {});
    InstantReadEnter(rowNum);
  }
  TMemRecViewEh* node = nullptr;
  {
    TRecBuf* b = BufferToRecBuf(GetInstantBuffer());
    node = b ? b->TreeNode : nullptr;
  }
  InstantReadLeave();
  if (!node)
    return -1;
  BeginRecordsViewUpdate();
  {
    auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
    node->SetNodeExpanded(value);
  }
  TMemoryTreeListEh* tree = FRecordsView->MemoryTreeList();
  tree->BuildVisibleItems();
  int result = -1;
  TMemRecViewEh* n = current;
  bool stepped = false;
  while (n && n->NodeLevel() > 1 && FRecordsView->IndexOf(n->Rec()) < 0) {
    n = n->NodeParent();
    stepped = true;
  }
  if (stepped && n) {
    const int i = FRecordsView->IndexOf(n->Rec());
    if (i >= 0)
      result = i + 1;
  }
  Resync({});
  return result;
}

IMemTableDataFieldValueListEhPtr TCustomMemTableEh::GetFieldValueList(const String& fieldName) {
  TField* field = FindField(fieldName);
  if (!field)
    return nullptr;
  if (field->GetFieldKind() == fkLookup) {
    auto list = std::make_shared<TDatasetFieldValueListEh>();
    list->SetFieldName(field->GetLookupResultField());
    list->SetDataSet(field->GetLookupDataSet());
    return list;
  }
  auto list = std::make_shared<TMemTableDataFieldValueListEh>(this);
  list->SetFieldName(fieldName);
  list->SetDataObject(ActiveMemTableData());
  return list;
}

// ---------------------------------------------------------------------------------------------
// Expanding tree nodes

bool TCustomMemTableEh::TreeViewNodeExpanding(TMemRecViewEh* node) {
  bool allow = true;
  if (!node->NodeExpanded() && OnRecordsViewTreeNodeExpanding)
    OnRecordsViewTreeNodeExpanding(this, node, allow);
  if (!allow || !GetActive() || node->NodeExpanded() || !OnTreeNodeExpanding)
    return allow;
  if (node == GetTreeNode()) {
    OnTreeNodeExpanding(this, GetRecNo(), allow);
    return allow;
  }
  const int row = node->Rec() ? FRecordsView->IndexOf(node->Rec()) : -1;
  if (row < 0) {
    OnTreeNodeExpanding(this, 0, allow);
    return allow;
  }
  // The handler reads the fields of the node's own row.
  InstantReadEnter(row);
  auto leave = Finally([this] { InstantReadLeave(); });
  OnTreeNodeExpanding(this, row + 1, allow);
  return allow;
}

void TCustomMemTableEh::TreeViewNodeExpanded(TMemRecViewEh*) {
  if (GetActive() && !ControlsDisabled() && GetState() == dsBrowse)
    Resync({});
}

void TCustomMemTableEh::SetTreeNodeExpanded(bool value) {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  if (!node) {
    TRecBuf* b = nullptr;
    if (GetActiveRecBuf(b))
      b->TreeNodeExpanded = value;
    return;
  }
  BeginRecordsViewUpdate();
  {
    auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
    node->SetNodeExpanded(value);  // the expanding handlers may refuse
  }
  Resync({});
}

bool TCustomMemTableEh::GetTreeNodeHasChildren() {
  CheckActive();
  if (TMemRecViewEh* node = GetTreeNode()) return node->NodeHasChildren();
  TRecBuf* b = nullptr;
  return GetActiveRecBuf(b) && b->TreeNodeHasChildren;
}

void TCustomMemTableEh::SetTreeNodeHasChildren(bool value) {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  if (!node) {
    TRecBuf* b = nullptr;
    if (GetActiveRecBuf(b))
      b->TreeNodeHasChildren = value;
    return;
  }
  node->SetNodeHasChildren(value);
  Resync({});
}

int TCustomMemTableEh::GetTreeNodeChildCount() {
  CheckActive();
  TMemRecViewEh* node = GetTreeNode();
  return node ? node->VisibleNodesCount() : -1;
}

// ---------------------------------------------------------------------------------------------
// Row moving

namespace {

enum class TTreeDropKind { SiblingAfter, SiblingBefore, Child };

// Where a node dropped into the gap at toRowNum lands at treeLevel: next to the node of that
// level above or below the gap, as a child of a shallower node above, or after the ancestor of a
// deeper node above. No target: the drop moves nothing.
struct TTreeDrop {
  TTreeDropKind How = TTreeDropKind::SiblingAfter;
  TMemRecViewEh* Target = nullptr;
};

TTreeDrop FindTreeDrop(TMemoryTreeListEh* tree, int fromRowNum, int toRowNum, int count, int treeLevel) {
  TMemRecViewEh* before = nullptr;
  TMemRecViewEh* after = nullptr;
  if (fromRowNum < toRowNum) {
    before = toRowNum < count ? tree->GetVisibleItem(toRowNum) : nullptr;
    after = toRowNum + 1 < count - 1 ? tree->GetVisibleItem(toRowNum + 1) : nullptr;
  } else {
    before = toRowNum > 0 ? tree->GetVisibleItem(toRowNum - 1) : nullptr;
    after = toRowNum < count ? tree->GetVisibleItem(toRowNum) : nullptr;
  }
  if (before && before->NodeLevel() == treeLevel) return {TTreeDropKind::SiblingAfter, before};
  if (after && after->NodeLevel() == treeLevel) return {TTreeDropKind::SiblingBefore, after};
  if (before && before->NodeLevel() < treeLevel) return {TTreeDropKind::Child, before};
  if (!before) return {};
  TMemRecViewEh* target = before;
  while (target->NodeLevel() > treeLevel) {
    if (target->NodeLevel() <= 1) return {};
    target = target->NodeParent();
  }
  return {TTreeDropKind::SiblingAfter, target};
}

// The index under parent the moved node takes, as OnRecordsViewCheckMoveNode is told it.
int DropNodeIndex(TMemRecViewEh* source, const TTreeDrop& drop, TMemRecViewEh* parent) {
  TMemRecViewEh* target = drop.Target;
  const bool sameParent = source->NodeParent() == parent;
  if (drop.How == TTreeDropKind::SiblingAfter)
    return target->NodeIndex() + (sameParent && source->NodeIndex() >= target->NodeIndex() ? 1 : 0);
  if (drop.How == TTreeDropKind::SiblingBefore)
    return target->NodeIndex() - (sameParent && source->NodeIndex() < target->NodeIndex() ? 1 : 0);
  return 0;
}

// The place in the records list a record at `from` moves to, next to the record at targetIndex.
int SiblingListIndex(int from, int targetIndex, TTreeDropKind how) {
  if (how == TTreeDropKind::SiblingAfter) return from < targetIndex ? targetIndex : targetIndex + 1;
  return from < targetIndex ? targetIndex - 1 : targetIndex;
}

}  // namespace

bool TCustomMemTableEh::MoveRecord(int fromRowNum, int toRowNum, int treeLevel, bool checkOnly) {
  if (!GetActive())
    return true;
  const int count = FRecordsView->ViewItemsCount();
  if (fromRowNum < 0 || toRowNum < 0 || fromRowNum > count || toRowNum > count || fromRowNum >= count)
    return true;
  // A pending edit is posted, never dropped, before records change places.
  CheckBrowseMode();
  TRecordsListEh* list = ActiveMemTableData()->GetRecordsList();
  TMemoryRecordEh* current = GetRec();
  if (!FRecordsView->GetViewAsTreeList()) {
    if (checkOnly)
      return true;
    TMemoryRecordEh* source = FRecordsView->GetViewRecord(fromRowNum);
    TMemoryRecordEh* target = toRowNum < count ? FRecordsView->GetViewRecord(toRowNum) : nullptr;
    const int newIndex = target ? target->GetIndex() : list->GetCount() - 1;
    BeginRecordsViewUpdate();
    {
      auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
      list->Move(source->GetIndex(), newIndex);
      if (current && FRecordsView->IndexOf(current) >= 0)
        FRecordPos = FRecordsView->IndexOf(current);
    }
    Resync({});
    return true;
  }

  TMemoryTreeListEh* tree = FRecordsView->MemoryTreeList();
  TMemRecViewEh* source = tree->GetVisibleItem(fromRowNum);
  if (!source)
    return true;
  const TTreeDrop drop = FindTreeDrop(tree, fromRowNum, toRowNum, count, treeLevel);
  TMemRecViewEh* target = drop.Target;
  if (!target || target == source)
    return true;
  const TTreeDropKind how = drop.How;
  const String keyFields = FRecordsView->GetTreeViewKeyFieldName();
  const String refFields = FRecordsView->GetTreeViewRefParentFieldName();
  const Variant refValue = how == TTreeDropKind::Child ? target->Rec()->GetDataValues(keyFields, dvvValueEh)
                                         : target->Rec()->GetDataValues(refFields, dvvValueEh);
  if (OnRecordsViewCheckMoveNode) {
    TMemRecViewEh* parent = how == TTreeDropKind::Child ? target : target->NodeParent();
    const int index = DropNodeIndex(source, drop, parent);
    bool accept = true;
    OnRecordsViewCheckMoveNode(this, source, parent, index, accept);
    if (!accept)
      return false;
  }
  if (checkOnly)
    return !tree->CheckReferenceLoop(source->Rec(), refValue.IsEmpty() ? Null() : refValue);
  // A move that would put a node under itself changes nothing.
  if (tree->CheckReferenceLoop(source->Rec(), refValue.IsEmpty() ? Null() : refValue))
    return false;
  BeginRecordsViewUpdate();
  {
    auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
    TMemoryRecordEh* rec = source->Rec();
    rec->Edit();
    try {
      rec->SetDataValues(refFields, dvvValueEh, refValue);
      rec->Post();
    } catch (...) {
      if (rec->EditState() == mesEditingEh)
        rec->Cancel();
      throw;
    }
    if (how != TTreeDropKind::Child) {
      const int from = rec->GetIndex();
      const int to = SiblingListIndex(from, target->Rec()->GetIndex(), how);
      if (to != from && to >= 0 && to < list->GetCount())
        list->Move(from, to);
    }
    if (current && FRecordsView->IndexOf(current) >= 0)
      FRecordPos = FRecordsView->IndexOf(current);
  }
  Resync({});
  return true;
}

bool TCustomMemTableEh::MoveRecords(TBMListEh* bookmarkList, int toRecNo, int treeLevel, bool checkOnly) {
  CheckActive();
  CheckBrowseMode();
  std::vector<TMemoryRecordEh*> recs;
  for (int i = 0; i < bookmarkList->Count(); i++) {
    const int row = IndexOfBookmark(bookmarkList->GetItem(i));
    if (TMemoryRecordEh* rec = FRecordsView->GetViewRecord(row))
      recs.push_back(rec);
  }
  bool result = true;
  int target = toRecNo - 1;
  if (!checkOnly)
    BeginRecordsViewUpdate();
  {
    auto endUpdate = Finally([&] {
      if (!checkOnly)
        EndRecordsViewUpdate(false);
    });
    for (int i = static_cast<int>(recs.size()) - 1; i >= 0 && result; i--) {
      const int from = FRecordsView->IndexOf(recs[i]);
      if (from < 0)
        continue;
      if (i < static_cast<int>(recs.size()) - 1 && from < target)
        target--;
      result = MoveRecord(from, target, treeLevel, checkOnly);
    }
    if (!checkOnly) {
      std::vector<TBookmark> marks;
      for (TMemoryRecordEh* rec : recs) {
        const int row = FRecordsView->IndexOf(rec);
        if (row >= 0)
          marks.push_back(RecNoToBookmarkStr(row + 1));
      }
      std::sort(marks.begin(), marks.end(),
                [this](const TBookmark& a, const TBookmark& b) { return CompareBookmarks(a, b) < 0; });
      bookmarkList->Clear();
      for (const TBookmark& mark : marks)
        bookmarkList->AppendItem(mark);
    }
  }
  if (!checkOnly)
    Resync({});
  return result;
}

// ---------------------------------------------------------------------------------------------
// TMemTableTreeListEh

TMemTableTreeListEh::TMemTableTreeListEh(TCustomMemTableEh* dataSet) : FDataSet(dataSet) { SetFullBuildCheck(true); }

TPersistent* TMemTableTreeListEh::GetOwner() const { return FDataSet; }

TMemoryTreeListEh* TMemTableTreeListEh::Tree() const { return FDataSet->RecordsView()->MemoryTreeList(); }

bool TMemTableTreeListEh::GetActive() const {
  if (FDataSet->InState(csLoading))
    return FActive;
  return FDataSet->RecordsView()->GetViewAsTreeList();
}

void TMemTableTreeListEh::SetActive(bool value) {
  FActive = value;
  if (FDataSet->InState(csLoading))
    return;
  FDataSet->RecordsView()->SetViewAsTreeList(value);
  if (FDataSet->GetActive()) {
    FDataSet->UpdateCursorPos();
    FDataSet->Resync({});
  }
}

String TMemTableTreeListEh::GetKeyFieldName() const { return FDataSet->RecordsView()->GetTreeViewKeyFieldName(); }

void TMemTableTreeListEh::SetKeyFieldName(const String& value) { FDataSet->RecordsView()->SetTreeViewKeyFieldName(value); }

String TMemTableTreeListEh::GetRefParentFieldName() const {
  return FDataSet->RecordsView()->GetTreeViewRefParentFieldName();
}

void TMemTableTreeListEh::SetRefParentFieldName(const String& value) {
  FDataSet->RecordsView()->SetTreeViewRefParentFieldName(value);
}

bool TMemTableTreeListEh::GetDefaultNodeExpanded() const { return Tree()->DefaultNodeExpanded; }
void TMemTableTreeListEh::SetDefaultNodeExpanded(bool value) { Tree()->DefaultNodeExpanded = value; }
bool TMemTableTreeListEh::GetDefaultNodeHasChildren() const { return Tree()->DefaultNodeHasChildren; }
void TMemTableTreeListEh::SetDefaultNodeHasChildren(bool value) { Tree()->DefaultNodeHasChildren = value; }
bool TMemTableTreeListEh::GetFullBuildCheck() const { return Tree()->FullBuildCheck; }
void TMemTableTreeListEh::SetFullBuildCheck(bool value) { Tree()->FullBuildCheck = value; }
bool TMemTableTreeListEh::GetFilterNodeIfParentVisible() const { return Tree()->FilterNodeIfParentVisible; }
void TMemTableTreeListEh::SetFilterNodeIfParentVisible(bool value) { Tree()->FilterNodeIfParentVisible = value; }

// Expands or collapses the whole records tree with the dataset's controls held back.
static void ChangeWholeTree(TCustomMemTableEh* dataSet, TMemoryTreeListEh* tree, bool expand) {
  dataSet->DisableControls();
  auto enable = Finally([dataSet] { dataSet->EnableControls(); });
  if (expand)
    tree->Expand(nullptr, true);
  else
    tree->Collapse(nullptr, true);
  tree->BuildVisibleItems();
  dataSet->Resync({});
}

void TMemTableTreeListEh::FullExpand() { ChangeWholeTree(FDataSet, Tree(), true); }

void TMemTableTreeListEh::FullCollapse() { ChangeWholeTree(FDataSet, Tree(), false); }
