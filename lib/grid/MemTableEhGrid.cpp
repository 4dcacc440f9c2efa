// MemTableEh, grid topic: instant reading of any row, row events for registered grids, the tree
// state of rows and the tree-mode settings object.
#include "grid/MemTableEh.h"

#include "db/DBErrors.h"

// ---------------------------------------------------------------------------------------------
// Instant read

void TCustomMemTableEh::InstantReadEnter(int rowNum) {
  // Each call pushes a freshly allocated buffer onto FInstantBuffers, and InstantReadLeave frees
  // the top one, so reads nest in stack order and each enter needs one leave. If any step throws,
  // the buffer is popped and freed before the exception goes on.
  TRecordBuffer buffer = AllocRecordBuffer();
  FInstantBuffers.push_back(buffer);
  TRecBuf* b = BufferToRecBuf(buffer);
  try {
    // The row under the cursor is read from the active buffer while editing, so values not yet
    // posted show. An inserted row has no stored record, so its index, tree node and memory record
    // are cleared.
    if ((GetState() == dsEdit || GetState() == dsInsert) && rowNum == FInstantReadCurRowNum) {
      CopyBuffer(ActiveBuffer(), buffer);
      if (GetState() == dsInsert) {
        b->RecIndex = -1;
        b->TreeNode = nullptr;
        b->MemRec = nullptr;
        b->UseMemRec = false;
      }
      return;
    }
    // An empty view yields an initialized blank record instead of a failed lookup.
    if (FRecordsView->ViewItemsCount() == 0) {
      InternalInitRecord(buffer);
      return;
    }
    // While inserting, the pending row takes the cursor's row number but is not in the view, so
    // later rows map one lower. With the insert at row 2, row 5 reads view record 4.
    if (GetState() == dsInsert && rowNum > FInstantReadCurRowNum)
      rowNum--;
    TMemoryRecordEh* rec = FRecordsView->GetViewRecord(rowNum);
    if (!rec)
      DatabaseError(QStringLiteral("Record not found"), this);
    RecordToBuffer(rec, dvvValueEh, rowNum, buffer);
    b->RecIndex = rowNum;
    // Only in tree mode does the buffer get the visible tree item at the same row number.
    if (FRecordsView->GetViewAsTreeList())
      b->TreeNode = FRecordsView->MemoryTreeList()->GetVisibleItem(rowNum);
  } catch (...) {
    FInstantBuffers.pop_back();
    FreeRecordBuffer(buffer);
    throw;
  }
}

void TCustomMemTableEh::InstantReadLeave() {
  // Throws when no InstantReadEnter is open.
  if (FInstantBuffers.empty())
    throw Exception(QStringLiteral("TCustomMemTableEh not in instant read mode."));
  TRecordBuffer buffer = FInstantBuffers.back();
  FInstantBuffers.pop_back();
  FreeRecordBuffer(buffer);
}

int TCustomMemTableEh::GetInstantReadCurRowNum() {
  // The cursor position is synced first, so the number matches the current record.
  UpdateCursorPos();
  return FInstantReadCurRowNum;
}

int TCustomMemTableEh::InstantReadRowCount() {
  UpdateCursorPos();
  // Counts the pending inserted row as one extra row, matching the numbering that InstantReadEnter
  // uses.
  return GetRecordCount() + (GetState() == dsInsert ? 1 : 0);
}

int TCustomMemTableEh::InstantReadIndexOfBookmark(const QByteArray& bookmark) { return IndexOfBookmark(bookmark); }

int TCustomMemTableEh::FetchRecords(int) {
  // Records come from a data driver; a table without one has nothing more to fetch.
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Row events

void TCustomMemTableEh::RegisterEventReceiver(TComponent* aComponent) {
  // Null and already registered components are ignored, so each receiver is held once.
  // FreeNotification lets Notification drop it when it is destroyed.
  if (!aComponent || std::find(FEventReceivers.begin(), FEventReceivers.end(), aComponent) != FEventReceivers.end())
    return;
  FEventReceivers.push_back(aComponent);
  aComponent->FreeNotification(this);
}

void TCustomMemTableEh::UnregisterEventReceiver(TComponent* aComponent) {
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), aComponent),
                        FEventReceivers.end());
}

void TCustomMemTableEh::MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) {
  if (!GetActive())
    return;
  if (ControlsDisabled()) {
    // While controls are disabled, events are held. The first one is kept whole, and the count
    // stops at 2, meaning "more than one". DataEvent later replays a single held event, or sends
    // one whole-view change for two or more.
    if (FHeldEvents == 0) {
      FHeldRowNum = rowNum;
      FHeldEvent = event;
      FHeldOldRowNum = oldRowNum;
    }
    FHeldEvents = std::min(FHeldEvents + 1, 2);
    return;
  }
  // Receivers are walked over a copy, so one that unregisters during its callback does not disturb
  // the loop. Components that do not implement IMTEventReceiverEh are skipped.
  const std::vector<TComponent*> receivers = FEventReceivers;
  for (TComponent* c : receivers)
    if (auto* r = dynamic_cast<IMTEventReceiverEh*>(c))
      r->MTViewDataEvent(rowNum, event, oldRowNum);
  FHeldEvents = 0;
}

int TCustomMemTableEh::ViewRecordIndexToViewRowNum(int viewRecordIndex) const {
  // While an insert is pending, view records at or after the insert row move down one row. With
  // the insert at row 3, view record 3 becomes row 4.
  if (FPendingInsert && viewRecordIndex >= FInstantReadCurRowNum)
    return viewRecordIndex + 1;
  return viewRecordIndex;
}

void TCustomMemTableEh::ViewDataEvent(TMemoryRecordEh*, int index, TRecordsListNotification action) {
  if (!GetActive())
    return;
  // Record-list notifications become row events. Unknown actions return here, without the resync
  // below.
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
  // Moves are dropped rather than held while controls are disabled. Both indices are mapped to row
  // numbers.
  if (!GetActive() || ControlsDisabled())
    return;
  MTViewDataEvent(ViewRecordIndexToViewRowNum(newIndex), mtRowMovedEh, ViewRecordIndexToViewRowNum(oldIndex));
}

void TCustomMemTableEh::DataEvent(TDataEvent event, std::intptr_t info) {
  const bool active = GetActive();
  // FControlsWereDisabled holds the value saved at the end of the previous call. Held events are
  // therefore flushed once, on the first event after controls are enabled again.
  if (active && FControlsWereDisabled && !ControlsDisabled() && FHeldEvents > 0) {
    const int held = FHeldEvents;
    FHeldEvents = 0;
    if (held == 1)
      MTViewDataEvent(FHeldRowNum, FHeldEvent, FHeldOldRowNum);
    else
      MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  }
  // Entering dsInsert shows the pending row to receivers as an inserted row at the cursor.
  // Returning to browse with it still pending removes it again as a deleted row.
  if (event == deUpdateState) {
    if (GetState() == dsInsert && !FPendingInsert) {
      FPendingInsert = true;
      MTViewDataEvent(FInstantReadCurRowNum, mtRowInsertedEh, -1);
    } else if (GetState() == dsBrowse && FPendingInsert) {
      FPendingInsert = false;
      MTViewDataEvent(FInstantReadCurRowNum, mtRowDeletedEh, -1);
    }
  }
  if (event == deFieldListChange && active && !InState(csLoading)) {
    FRecordsView->Aggregates()->Reset();
  }
  TDataSet::DataEvent(event, info);
  const bool nowActive = GetActive();
  // Runs only on the call where the dataset becomes active.
  if (nowActive && !FWasActive) {
    // Aggregates are prepared only over an open dataset: now they can be.
    FWasActive = true;
    FRecordsView->Aggregates()->Reset();
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  }
  // Records the state after this event so the next call can detect changes.
  FWasActive = nowActive;
  FControlsWereDisabled = ControlsDisabled();
}

// ---------------------------------------------------------------------------------------------
// Tree state of rows

TMemRecViewEh* TCustomMemTableEh::GetTreeNode() {
  TRecBuf* b = nullptr;
  // GetActiveRecBuf fills b. Without an active record buffer the node is null.
  return GetActiveRecBuf(b) ? b->TreeNode : nullptr;
}

bool TCustomMemTableEh::MemTableIsTreeList() { return FRecordsView->GetViewAsTreeList(); }

// Returns false for every row.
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
  // GetRecNo counts from 1 and visible items count from 0, so the previous row is item RecNo-2. At
  // RecNo 3 that is item 1. The first row has no previous row and gives -1.
  if (!MemTableIsTreeList() || GetRecNo() <= 1)
    return -1;
  TMemRecViewEh* node = FRecordsView->MemoryTreeList()->GetVisibleItem(GetRecNo() - 2);
  return node ? node->NodeLevel() : -1;
}

int TCustomMemTableEh::GetNextVisibleTreeNodeLevel() {
  CheckActive();
  // The next row is item RecNo. The last row gives -1.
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
  // Walks up from the current node to its ancestor at parenLevel. From level 4 with parenLevel 2
  // that takes two Parent steps. An ancestor without a parent gives false.
  TBaseTreeNodeEh* ancestor = node;
  for (int i = node->NodeLevel(); i > parenLevel && ancestor; i--)
    ancestor = ancestor->Parent();
  if (!ancestor || !ancestor->Parent())
    return false;
  return FRecordsView->MemoryTreeList()->GetNextVisibleSibling(ancestor) != nullptr;
}

int TCustomMemTableEh::IMemTableSetTreeNodeExpanded(int rowNum, bool value) {
  CheckActive();
  // The node of rowNum is read through a nested instant read and then toggled, and the visible
  // items are rebuilt at once. If the current node is no longer in the view, the return value is
  // the 1-based index of its nearest visible ancestor, so the caller can move the cursor there.
  // Otherwise it is -1.
  TMemRecViewEh* current = GetTreeNode();
  InstantReadEnter(rowNum);
  TMemRecViewEh* node = nullptr;
  {
    TRecBuf* b = BufferToRecBuf(FInstantBuffers.back());
    node = b ? b->TreeNode : nullptr;
  }
  InstantReadLeave();
  if (!node)
    return -1;
  node->SetNodeExpanded(value);
  TMemoryTreeListEh* tree = FRecordsView->MemoryTreeList();
  tree->BuildVisibleItems();
  int result = -1;
  TMemRecViewEh* n = current;
  bool stepped = false;
  // The walk stops at level 1 even when that node is not in the view either, and then no position
  // is returned.
  while (n && n->NodeLevel() > 1 && FRecordsView->IndexOf(n->Rec()) < 0) {
    n = n->NodeParent();
    stepped = true;
  }
  if (stepped && n) {
    const int i = FRecordsView->IndexOf(n->Rec());
    if (i >= 0)
      result = i + 1;
  }
  // Returns -1 without a resync when rowNum has no tree node.
  Resync({});
  return result;
}

IMemTableDataFieldValueListEhPtr TCustomMemTableEh::GetFieldValueList(const String&) {
  RaiseNotImplemented("TCustomMemTableEh.GetFieldValueList (distinct field values)");
}

bool TCustomMemTableEh::MoveRecords(TBMListEh*, int, int, bool) {
  RaiseNotImplemented("TCustomMemTableEh.MoveRecords (row moving)");
}

// ---------------------------------------------------------------------------------------------
// TMemTableTreeListEh

TMemTableTreeListEh::TMemTableTreeListEh(TCustomMemTableEh* dataSet) : FDataSet(dataSet) { SetFullBuildCheck(true); }

TPersistent* TMemTableTreeListEh::GetOwner() const { return FDataSet; }

TMemoryTreeListEh* TMemTableTreeListEh::Tree() const { return FDataSet->RecordsView()->MemoryTreeList(); }

bool TMemTableTreeListEh::GetActive() const {
  // During loading, the view is not switched yet, so the stored flag is reported. Afterwards the
  // view itself answers.
  if (FDataSet->InState(csLoading))
    return FActive;
  return FDataSet->RecordsView()->GetViewAsTreeList();
}

void TMemTableTreeListEh::SetActive(bool value) {
  FActive = value;
  // During loading only the flag is recorded. Loaded applies it.
  if (FDataSet->InState(csLoading))
    return;
  FDataSet->RecordsView()->SetViewAsTreeList(value);
  if (FDataSet->GetActive()) {
    // The internal cursor is synced before the resync because switching tree mode changes the
    // view's rows.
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

// These settings are read and written directly on the records view's tree.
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
  // The per-node handler only marks rows out of date. Controls are held back so grids get the
  // whole change as held events, replayed when controls are enabled again. EnableControls runs on
  // both normal and failing exit.
  dataSet->DisableControls();
  try {
    if (expand)
      tree->Expand(nullptr, true);
    else
      tree->Collapse(nullptr, true);
    // The visible rows are rebuilt once, after the whole tree has changed.
    tree->BuildVisibleItems();
    dataSet->Resync({});
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}

void TMemTableTreeListEh::FullExpand() { ChangeWholeTree(FDataSet, Tree(), true); }

void TMemTableTreeListEh::FullCollapse() { ChangeWholeTree(FDataSet, Tree(), false); }
