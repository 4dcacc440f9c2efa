// MemTableEh, grid topic: instant reading of any row, row events for registered grids, the tree
// state of rows and the tree-mode settings object.
#include "grid/MemTableEh.h"

#include "db/DBErrors.h"

// ---------------------------------------------------------------------------------------------
// Instant read

void TCustomMemTableEh::InstantReadEnter(int RowNum) {
  TRecordBuffer Buffer = AllocRecordBuffer();
  FInstantBuffers.push_back(Buffer);
  TRecBuf* B = BufferToRecBuf(Buffer);
  try {
    if ((State() == dsEdit || State() == dsInsert) && RowNum == FInstantReadCurRowNum) {
      CopyBuffer(ActiveBuffer(), Buffer);
      if (State() == dsInsert) {
        B->RecIndex = -1;
        B->TreeNode = nullptr;
        B->MemRec = nullptr;
        B->UseMemRec = false;
      }
      return;
    }
    if (FRecordsView->ViewItemsCount() == 0) {
      InternalInitRecord(Buffer);
      return;
    }
    if (State() == dsInsert && RowNum > FInstantReadCurRowNum)
      RowNum--;
    TMemoryRecordEh* Rec = FRecordsView->GetViewRecord(RowNum);
    if (!Rec)
      DatabaseError(QStringLiteral("Record not found"), this);
    RecordToBuffer(Rec, dvvValueEh, RowNum, Buffer);
    B->RecIndex = RowNum;
    if (FRecordsView->GetViewAsTreeList())
      B->TreeNode = FRecordsView->MemoryTreeList()->GetVisibleItem(RowNum);
  } catch (...) {
    FInstantBuffers.pop_back();
    FreeRecordBuffer(Buffer);
    throw;
  }
}

void TCustomMemTableEh::InstantReadLeave() {
  if (FInstantBuffers.empty())
    throw Exception(QStringLiteral("TCustomMemTableEh not in instant read mode."));
  TRecordBuffer Buffer = FInstantBuffers.back();
  FInstantBuffers.pop_back();
  FreeRecordBuffer(Buffer);
}

int TCustomMemTableEh::GetInstantReadCurRowNum() {
  UpdateCursorPos();
  return FInstantReadCurRowNum;
}

int TCustomMemTableEh::InstantReadRowCount() {
  UpdateCursorPos();
  return GetRecordCount() + (State() == dsInsert ? 1 : 0);
}

int TCustomMemTableEh::InstantReadIndexOfBookmark(const QByteArray& Bookmark) { return IndexOfBookmark(Bookmark); }

int TCustomMemTableEh::FetchRecords(int) {
  // Records come from a data driver; a table without one has nothing more to fetch.
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Row events

void TCustomMemTableEh::RegisterEventReceiver(TComponent* AComponent) {
  if (!AComponent || std::find(FEventReceivers.begin(), FEventReceivers.end(), AComponent) != FEventReceivers.end())
    return;
  FEventReceivers.push_back(AComponent);
  AComponent->FreeNotification(this);
}

void TCustomMemTableEh::UnregisterEventReceiver(TComponent* AComponent) {
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), AComponent),
                        FEventReceivers.end());
}

void TCustomMemTableEh::MTViewDataEvent(int RowNum, TMTViewEventTypeEh Event, int OldRowNum) {
  if (!GetActive())
    return;
  if (ControlsDisabled()) {
    if (FHeldEvents == 0) {
      FHeldRowNum = RowNum;
      FHeldEvent = Event;
      FHeldOldRowNum = OldRowNum;
    }
    FHeldEvents = std::min(FHeldEvents + 1, 2);
    return;
  }
  const std::vector<TComponent*> Receivers = FEventReceivers;
  for (TComponent* C : Receivers)
    if (auto* R = dynamic_cast<IMTEventReceiverEh*>(C))
      R->MTViewDataEvent(RowNum, Event, OldRowNum);
  FHeldEvents = 0;
}

int TCustomMemTableEh::ViewRecordIndexToViewRowNum(int ViewRecordIndex) const {
  if (FPendingInsert && ViewRecordIndex >= FInstantReadCurRowNum)
    return ViewRecordIndex + 1;
  return ViewRecordIndex;
}

void TCustomMemTableEh::ViewDataEvent(TMemoryRecordEh*, int Index, TRecordsListNotification Action) {
  if (!GetActive())
    return;
  switch (Action) {
    case rlnRecAddedEh:
      MTViewDataEvent(ViewRecordIndexToViewRowNum(Index), mtRowInsertedEh, -1);
      break;
    case rlnRecChangedEh:
      MTViewDataEvent(ViewRecordIndexToViewRowNum(Index), mtRowChangedEh, -1);
      break;
    case rlnRecDeletedEh:
      MTViewDataEvent(ViewRecordIndexToViewRowNum(Index), mtRowDeletedEh, -1);
      break;
    case rlnListChangedEh:
      MTViewDataEvent(-1, mtViewDataChangedEh, -1);
      break;
    default:
      return;
  }
  // Changes made behind the cursor's back (directly on the records) show at once; while the
  // dataset itself edits, its own post or cancel resyncs.
  if (State() == dsBrowse)
    Resync({});
}

void TCustomMemTableEh::ViewRecordMovedEvent(TMemoryRecordEh*, int OldIndex, int NewIndex) {
  if (!GetActive() || ControlsDisabled())
    return;
  MTViewDataEvent(ViewRecordIndexToViewRowNum(NewIndex), mtRowMovedEh, ViewRecordIndexToViewRowNum(OldIndex));
}

void TCustomMemTableEh::DataEvent(TDataEvent Event, std::intptr_t Info) {
  const bool Active = GetActive();
  if (Active && FControlsWereDisabled && !ControlsDisabled() && FHeldEvents > 0) {
    const int Held = FHeldEvents;
    FHeldEvents = 0;
    if (Held == 1)
      MTViewDataEvent(FHeldRowNum, FHeldEvent, FHeldOldRowNum);
    else
      MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  }
  if (Event == deUpdateState) {
    if (State() == dsInsert && !FPendingInsert) {
      FPendingInsert = true;
      MTViewDataEvent(FInstantReadCurRowNum, mtRowInsertedEh, -1);
    } else if (State() == dsBrowse && FPendingInsert) {
      FPendingInsert = false;
      MTViewDataEvent(FInstantReadCurRowNum, mtRowDeletedEh, -1);
    }
  }
  if (Event == deFieldListChange && Active && !InState(csLoading)) {
    FRecordsView->Aggregates()->Reset();
  }
  TDataSet::DataEvent(Event, Info);
  const bool NowActive = GetActive();
  if (NowActive && !FWasActive) {
    // Aggregates are prepared only over an open dataset: now they can be.
    FWasActive = true;
    FRecordsView->Aggregates()->Reset();
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  }
  FWasActive = NowActive;
  FControlsWereDisabled = ControlsDisabled();
}

// ---------------------------------------------------------------------------------------------
// Tree state of rows

TMemRecViewEh* TCustomMemTableEh::GetTreeNode() {
  TRecBuf* B = nullptr;
  return GetActiveRecBuf(B) ? B->TreeNode : nullptr;
}

bool TCustomMemTableEh::MemTableIsTreeList() { return FRecordsView->GetViewAsTreeList(); }

bool TCustomMemTableEh::IMemTableGetTreeNodeExpanded(int) { return false; }

bool TCustomMemTableEh::GetTreeNodeExpanded() {
  CheckActive();
  TMemRecViewEh* Node = GetTreeNode();
  return Node && Node->NodeExpanded();
}

bool TCustomMemTableEh::GetTreeNodeHasChields() {
  CheckActive();
  TMemRecViewEh* Node = GetTreeNode();
  return Node && Node->NodeHasChildren();
}

int TCustomMemTableEh::GetTreeNodeLevel() {
  CheckActive();
  TMemRecViewEh* Node = GetTreeNode();
  return Node ? Node->NodeLevel() : -1;
}

int TCustomMemTableEh::GetPrevVisibleTreeNodeLevel() {
  CheckActive();
  if (!MemTableIsTreeList() || GetRecNo() <= 1)
    return -1;
  TMemRecViewEh* Node = FRecordsView->MemoryTreeList()->GetVisibleItem(GetRecNo() - 2);
  return Node ? Node->NodeLevel() : -1;
}

int TCustomMemTableEh::GetNextVisibleTreeNodeLevel() {
  CheckActive();
  if (!MemTableIsTreeList() || GetRecNo() >= GetRecordCount())
    return -1;
  TMemRecViewEh* Node = FRecordsView->MemoryTreeList()->GetVisibleItem(GetRecNo());
  return Node ? Node->NodeLevel() : -1;
}

bool TCustomMemTableEh::ParentHasNextSibling(int ParenLevel) {
  CheckActive();
  TMemRecViewEh* Node = GetTreeNode();
  if (ParenLevel <= 0 || !Node)
    return false;
  TBaseTreeNodeEh* Ancestor = Node;
  for (int I = Node->NodeLevel(); I > ParenLevel && Ancestor; I--)
    Ancestor = Ancestor->Parent();
  if (!Ancestor || !Ancestor->Parent())
    return false;
  return FRecordsView->MemoryTreeList()->GetNextVisibleSibling(Ancestor) != nullptr;
}

int TCustomMemTableEh::IMemTableSetTreeNodeExpanded(int RowNum, bool Value) {
  CheckActive();
  TMemRecViewEh* Current = GetTreeNode();
  InstantReadEnter(RowNum);
  TMemRecViewEh* Node = nullptr;
  {
    TRecBuf* B = BufferToRecBuf(FInstantBuffers.back());
    Node = B ? B->TreeNode : nullptr;
  }
  InstantReadLeave();
  if (!Node)
    return -1;
  Node->SetNodeExpanded(Value);
  TMemoryTreeListEh* Tree = FRecordsView->MemoryTreeList();
  Tree->BuildVisibleItems();
  int Result = -1;
  TMemRecViewEh* N = Current;
  bool Stepped = false;
  while (N && N->NodeLevel() > 1 && FRecordsView->IndexOf(N->Rec()) < 0) {
    N = N->NodeParent();
    Stepped = true;
  }
  if (Stepped && N) {
    const int I = FRecordsView->IndexOf(N->Rec());
    if (I >= 0)
      Result = I + 1;
  }
  Resync({});
  return Result;
}

IMemTableDataFieldValueListEhPtr TCustomMemTableEh::GetFieldValueList(const String&) {
  RaiseNotImplemented("TCustomMemTableEh.GetFieldValueList (distinct field values)");
}

bool TCustomMemTableEh::MoveRecords(TBMListEh*, int, int, bool) {
  RaiseNotImplemented("TCustomMemTableEh.MoveRecords (row moving)");
}

// ---------------------------------------------------------------------------------------------
// TMemTableTreeListEh

TMemTableTreeListEh::TMemTableTreeListEh(TCustomMemTableEh* DataSet) : FDataSet(DataSet) { SetFullBuildCheck(true); }

TPersistent* TMemTableTreeListEh::GetOwner() const { return FDataSet; }

TMemoryTreeListEh* TMemTableTreeListEh::Tree() const { return FDataSet->RecordsView()->MemoryTreeList(); }

bool TMemTableTreeListEh::GetActive() const {
  if (FDataSet->InState(csLoading))
    return FActive;
  return FDataSet->RecordsView()->GetViewAsTreeList();
}

void TMemTableTreeListEh::SetActive(bool Value) {
  FActive = Value;
  if (FDataSet->InState(csLoading))
    return;
  FDataSet->RecordsView()->SetViewAsTreeList(Value);
  if (FDataSet->GetActive()) {
    FDataSet->UpdateCursorPos();
    FDataSet->Resync({});
  }
}

String TMemTableTreeListEh::GetKeyFieldName() const { return FDataSet->RecordsView()->GetTreeViewKeyFieldName(); }

void TMemTableTreeListEh::SetKeyFieldName(const String& Value) { FDataSet->RecordsView()->SetTreeViewKeyFieldName(Value); }

String TMemTableTreeListEh::GetRefParentFieldName() const {
  return FDataSet->RecordsView()->GetTreeViewRefParentFieldName();
}

void TMemTableTreeListEh::SetRefParentFieldName(const String& Value) {
  FDataSet->RecordsView()->SetTreeViewRefParentFieldName(Value);
}

bool TMemTableTreeListEh::GetDefaultNodeExpanded() const { return Tree()->DefaultNodeExpanded; }
void TMemTableTreeListEh::SetDefaultNodeExpanded(bool Value) { Tree()->DefaultNodeExpanded = Value; }
bool TMemTableTreeListEh::GetDefaultNodeHasChildren() const { return Tree()->DefaultNodeHasChildren; }
void TMemTableTreeListEh::SetDefaultNodeHasChildren(bool Value) { Tree()->DefaultNodeHasChildren = Value; }
bool TMemTableTreeListEh::GetFullBuildCheck() const { return Tree()->FullBuildCheck; }
void TMemTableTreeListEh::SetFullBuildCheck(bool Value) { Tree()->FullBuildCheck = Value; }
bool TMemTableTreeListEh::GetFilterNodeIfParentVisible() const { return Tree()->FilterNodeIfParentVisible; }
void TMemTableTreeListEh::SetFilterNodeIfParentVisible(bool Value) { Tree()->FilterNodeIfParentVisible = Value; }

// Expands or collapses the whole records tree with the dataset's controls held back.
static void ChangeWholeTree(TCustomMemTableEh* DataSet, TMemoryTreeListEh* Tree, bool Expand) {
  DataSet->DisableControls();
  try {
    if (Expand)
      Tree->Expand(nullptr, true);
    else
      Tree->Collapse(nullptr, true);
    Tree->BuildVisibleItems();
    DataSet->Resync({});
  } catch (...) {
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
}

void TMemTableTreeListEh::FullExpand() { ChangeWholeTree(FDataSet, Tree(), true); }

void TMemTableTreeListEh::FullCollapse() { ChangeWholeTree(FDataSet, Tree(), false); }
