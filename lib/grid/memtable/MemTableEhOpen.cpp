// MemTableEh, opening topic: construction, opening and closing, the field structure, stored data
// in form resources and the class registration of the in-memory table.
#include "grid/memtable/MemTableEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DBRegister.h"
#include "system/ScopeGuard.h"

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterMemTableEhClasses() {
  // The static flag makes every call after the first do nothing, so the module-level call and any
  // later calls register once.
  static bool done = false;
  if (done)
    return;
  done = true;
  RegisterClass<TMemTableDataEh>();
  RegisterClass<TMTDataStructEh>();
  RegisterClass<TRecordsListEh>();
  RegisterClass<TMTDataFieldEh>();
  RegisterClass<TMTStringDataFieldEh>();
  RegisterClass<TMTNumericDataFieldEh>();
  RegisterClass<TMTDateTimeDataFieldEh>();
  RegisterClass<TMTBlobDataFieldEh>();
  RegisterClass<TMTBooleanDataFieldEh>();
  RegisterClass<TMTInterfaceDataFieldEh>();
  RegisterClass<TMTVariantDataFieldEh>();
  RegisterClass<TMTRefObjectFieldEh>();
  RegisterClass<TMTSQLTimeStampDataFieldEh>();
  RegisterClass<TCustomMemTableEh>();
  RegisterClass<TMemTableEh>();
  RegisterEnumNames<TStringDataFieldTypesEh>({"fdtStringEh", "fdtFixedCharEh", "fdtWideStringEh", "fdtGuidEh"});
  RegisterEnumNames<TNumericDataFieldTypesEh>({"fdtSmallintEh", "fdtIntegerEh", "fdtWordEh", "fdtFloatEh",
                                               "fdtCurrencyEh", "fdtBCDEh", "fdtAutoIncEh", "fdtLargeintEh",
                                               "fdtFMTBcdEh"});
  RegisterEnumNames<TDateTimeDataFieldTypesEh>({"fdtDateEh", "fdtTimeEh", "fdtDateTimeEh"});
  RegisterEnumNames<TInterfaceDataFieldTypesEh>({"fdtInterfaceEh", "fdtIDispatchEh"});
  RegisterEnumNames<TVariantDataFieldTypesEh>({"fdtVariant", "fdtBytes", "fdtVarBytes"});
  RegisterEnumNames<TSQLTimeStampDataFieldTypesEh>({"fdtTimeStampEh"});
  // The table's field-value hooks, so that a form resource can name their handlers.
  RegisterEventType<TCustomMemTableEh*, TField*, Variant&>();
  RegisterEnumNames<TMasterDetailSideEh>({"mdsOnSelfEh", "mdsOnProviderEh", "mdsOnSelfAfterProviderEh"});
  RegisterDBClasses();  // the data-access names: alignments, field types
}

namespace {
// Registers the classes when the program starts, so that form resources can name them.
const bool kGRegistered = (RegisterMemTableEhClasses(), true);
}  // namespace

// Returns the field structure of the data the table actually uses (external data when set), or
// null for a dataset that is not a memtable.
TMTDataStructEh* MemTableStructOfEh(TDataSet* dataSet) {
  auto* mt = dynamic_cast<TCustomMemTableEh*>(dataSet);
  return mt ? mt->ActiveMemTableData()->GetDataStruct() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction

TCustomMemTableEh::TCustomMemTableEh(TComponent* aOwner) : TDataSet(aOwner) {
  (void)kGRegistered;
  // The table's own data is always created, even if external data is attached later, because the
  // view falls back to it when the external data goes away.
  FMemTableData = new TMemTableDataEh(this);
  FMemTableData->SetName(QStringLiteral("MemTableData"));
  FRecordsView = new TRecordsViewEh(this);
  // The view's hooks send filtering, ordering, comparing and data events back to this table, so
  // its records are judged by the table's own rules.
  FRecordsView->OnRecordInFilter = [this](TMemoryRecordEh* rec, int) { return IsRecordInFilter(rec); };
  FRecordsView->OnParseOrderByStr = [this](const String& text) -> TOrderByList* { return ParseOrderByStr(text); };
  FRecordsView->OnCompareRecords = [this](TObject*, TMemoryRecordEh* a, TMemoryRecordEh* b, TOrderByList* orderBy) {
    if (orderBy && !dynamic_cast<TMTOrderByList*>(orderBy))
      return CompareRecordsByOrderEh(a, b, orderBy);  // positions are structure positions
    return CompareRecords(a, b, orderBy);
  };
  FRecordsView->OrderByValuesOnly = true;  // view orders never name calculated fields
  FRecordsView->OnCompareTreeNodes = [this](TBaseTreeNodeEh* a, TBaseTreeNodeEh* b, TObject* param) {
    return CompareTreeNodes(a, b, param);
  };
  FRecordsView->OnViewDataEvent = [this](TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
    ViewDataEvent(rec, index, action);
  };
  FRecordsView->OnViewRecordMoved = [this](TMemoryRecordEh* rec, int oldIndex, int newIndex) {
    ViewRecordMovedEvent(rec, oldIndex, newIndex);
  };
  // A node expanded or collapsed straight on the tree changes which rows the dataset shows;
  // they are rebuilt when next asked for (a full expand would otherwise rebuild once a node).
  FRecordsView->MemoryTreeList()->OnExpandedChanged = [this](TBaseTreeNodeEh* node) {
    FRecordsView->MemoryTreeList()->MarkRowsOutOfDate();
    TreeViewNodeExpanded(static_cast<TMemRecViewEh*>(node));
  };
  FRecordsView->MemoryTreeList()->OnExpandedChanging = [this](TBaseTreeNodeEh* node) {
    return TreeViewNodeExpanding(static_cast<TMemRecViewEh*>(node));
  };
  // The view asks through this hook for the subset built by FillPrefilteredList during
  // InternalRefresh.
  FRecordsView->OnGetPrefilteredList = [this]() { return GetPrefilteredList(); };
  // The view starts on the table's own data.
  AttachView(FMemTableData);
  FFilterExpr = new TDataSetExprParserEh(this, dsptFilterEh);
  FTreeList = new TMemTableTreeListEh(this);
  FMasterDataLink = new TMasterDataLinkEh(this);
  // Both link events run the same handler, which re-derives detail mode from the link's state.
  FMasterDataLink->OnMasterChange = [this] { MasterChange(); };
  FMasterDataLink->OnMasterDisable = [this] { MasterChange(); };
  // Holds the master values whose records have already been read under mdsOnSelfAfterProviderEh;
  // InternalClose clears it.
  FFetchedMasterValues = new TSortedVarlistEh();
  FParams = new TParams(this);
}

TCustomMemTableEh::~TCustomMemTableEh() {
  try {
    Close();
  } catch (...) {
    // A failing close must not stop the table from being freed.
  }
  // The driver is detached before the objects it might call back into are deleted.
  SetDataDriver(nullptr);
  // The link is detached from its source before deletion, so the master no longer reaches this
  // table.
  FMasterDataLink->SetDataSource(nullptr);
  delete FMasterDataLink;
  FMasterDataLink = nullptr;
  delete FFetchedMasterValues;
  delete FParams;
  // The tree view is turned off before the tree list and the view are deleted.
  FRecordsView->SetViewAsTreeList(false);
  delete FTreeList;
  delete FRecordsView;
  FRecordsView = nullptr;
  delete FFilterExpr;
  delete FIndexDefs;
  // Pooled record buffers belong to the table and are deleted here.
  for (TRecBuf* b : FBufferPool)
    delete b;
  FBufferPool.clear();
  FEventReceivers.clear();
}

void TCustomMemTableEh::AttachView(TMemTableDataEh* data) {
  // The cached-updates setting is passed on after every reattach, so the view matches the table
  // whichever data it shows.
  FRecordsView->SetMemTableData(data);
  FRecordsView->SetCachedUpdates(FCachedUpdates);
}

TMemTableDataEh* TCustomMemTableEh::ActiveMemTableData() const {
  // When external data is set, it replaces the table's own data for every structure and record
  // access.
  return FExternalMemData ? FExternalMemData->GetMemTableData() : FMemTableData;
}

void TCustomMemTableEh::Notification(TComponent* aComponent, TOperation operation) {
  TDataSet::Notification(aComponent, operation);
  if (operation != opRemove)
    return;
  // On removal the component is dropped as an event receiver, and a driver or external data being
  // freed is unlinked.
  RemoveEventReceiver(aComponent);
  if (aComponent == FDataDriver)
    SetDataDriver(nullptr);
  if (aComponent == FExternalMemData) {
    FExternalMemData = nullptr;
    // Losing the external data puts the view back on the table's own data; the check on
    // FRecordsView covers the destructor, which sets it to null.
    if (FRecordsView)
      AttachView(FMemTableData);
  }
}

void TCustomMemTableEh::SetExternalMemData(TCustomMemTableEh* value) {
  if (value == FExternalMemData)
    return;
  // The table cannot use its own data as external data, and external data cannot be combined with
  // a driver.
  if (value == this)
    throw Exception(DBConsts::SCircularDataLink);
  if (value && FDataDriver)
    throw Exception(MemTableEhConsts::SExternalMemDataWithDriver);
  const bool wasActive = GetActive();
  // While loading, the open state is left alone; otherwise the table closes, moves its free
  // notification to the new data, reattaches the view and reopens if it was open.
  if (!InState(csLoading))
    Close();
  if (FExternalMemData)
    FExternalMemData->RemoveFreeNotification(this);
  FExternalMemData = value;
  if (value)
    value->FreeNotification(this);
  AttachView(ActiveMemTableData());
  if (wasActive && !InState(csLoading))
    Open();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TCustomMemTableEh::OpenCursor(bool infoQuery) {
  // Only a real open (not an info query) prepares the driver, refuses an empty structure, builds
  // indexes from the definitions and marks the cursor open.
  if (!infoQuery) {
    if (FDataDriver)
      PrepareDriverForOpen();
    if (ActiveMemTableData()->GetDataStruct()->GetCount() == 0)
      DatabaseError(String::fromUtf8(MemTableEhConsts::SMemTableHasNoData), this);
    CreateIndexesFromDefs();
    FCursorOpen = true;
  }
  try {
    TDataSet::OpenCursor(infoQuery);
  } catch (...) {
    // If the base open fails, the cursor flag is reset so the table is not left marked open.
    if (!infoQuery)
      FCursorOpen = false;
    throw;
  }
}

void TCustomMemTableEh::InternalInitFieldDefs() {
  ActiveMemTableData()->GetDataStruct()->BuildFieldDefsFromStruct(GetFieldDefs());
}

void TCustomMemTableEh::InternalOpen() {
  SetBookmarkSize(4);
  InternalInitFieldDefs();
  if (GetDefaultFields()) {
    CreateFields();
    // Default fields take the descriptor's caption. They stay visible: a descriptor that was
    // never given a visibility must not hide every column of a grid.
    TMTDataStructEh* dataStruct = ActiveMemTableData()->GetDataStruct();
    for (TField* f : *GetFields())
      if (TMTDataFieldEh* d = dataStruct->FindField(f->GetFieldName()); d && !d->GetDisplayLabel().isEmpty())
        f->SetDisplayLabel(d->GetDisplayLabel());
  }
  BindFields(true);
  // A table without fields raises a database error instead of opening.
  if (FieldCount() == 0)
    DatabaseError(String::fromUtf8(MemTableEhConsts::SNoFieldsDefined), this);
  // A field's kind may have changed since the list last did (a form sets it after adding it).
  BindCalFields();
  // Buffers in use are resized to the new field count.
  for (TRecBuf* b : FBufferPool)
    if (b->InUse)
      b->SetLength(FieldCount());
  InternalFirst();
  // Detail mode and the filter expression are set before InternalRefresh, so the first record list
  // is built with the master selection and the filter applied.
  UpdateDetailMode(false);
  RebuildFilterExpression();
  InternalRefresh();
  FRecordsView->UpdateFields();
  // Aggregates take the table's setting and start from a reset state; the stored sort order is
  // applied last.
  FRecordsView->Aggregates()->SetActive(FAggregatesActive);
  FRecordsView->Aggregates()->Reset();
  FRecordsView->SetSortOrder(FSortOrder);
  FOpened = true;
}

void TCustomMemTableEh::InternalRefresh() {
  // The prefiltered list exists only while RefreshFilteredRecsList runs. The guard clears it even
  // if the rebuild throws, so GetPrefilteredList returns null at any other time.
  FillPrefilteredList();
  auto dropList = Finally([this] {
    FPrefilteredListInUse = false;
    FPrefilteredList.clear();
  });
  FRecordsView->RefreshFilteredRecsList();
  InternalFirst();
}

void TCustomMemTableEh::InternalClose() {
  // Forgetting the fetched master values means the next open under mdsOnSelfAfterProviderEh reads
  // the driver again.
  FFetchedMasterValues->Clear();
  FCursorOpen = false;
  if (FDataDriver)
    FDataDriver->ConsumerClosed(this);
  // A fresh filter parser replaces the old one; default fields are destroyed and the sort order is
  // cleared, so the next open rebuilds them.
  delete FFilterExpr;
  FFilterExpr = new TDataSetExprParserEh(this, dsptFilterEh);
  FRecordsView->Aggregates()->Reset();
  BindFields(false);
  if (GetDefaultFields())
    DestroyFields();
  FRecordsView->SetSortOrder(String());
  FPendingInsert = false;
}

void TCustomMemTableEh::CreateDataSet() {
  CheckInactive();
  // Field definitions are built from the persistent data and internal-calculated fields only when
  // none exist. The listed types raise an error.
  if (GetFieldDefs()->GetCount() == 0) {
    for (TField* f : *GetFields()) {
      if (f->GetFieldKind() != fkData && f->GetFieldKind() != fkInternalCalc)
        continue;
      switch (f->GetDataType()) {
        case ftCursor: case ftArray: case ftReference: case ftDataSet: case ftTimeStamp: case ftFMTBcd:
          DatabaseErrorFmt(DBConsts::SUnknownFieldType, {f->GetDisplayName()}, this);
        default:
          break;
      }
      if (f->GetAutoGenerateValue() == arAutoInc)
        FAutoIncFieldName = f->GetFieldName();
    }
    InitFieldDefsFromFields();
  }
  TMemTableDataEh* data = ActiveMemTableData();
  // The data's existing table is destroyed and the structure is rebuilt from the definitions
  // before the auto-increment flag, the indexes and the open are applied.
  data->DestroyTable();
  data->GetDataStruct()->BuildStructFromFieldDefs(GetFieldDefs());
  if (!FAutoIncFieldName.isEmpty())
    if (TMTDataFieldEh* d = data->GetDataStruct()->FindField(FAutoIncFieldName))
      d->SetAutoIncrement(true);
  CreateIndexesFromDefs();
  Open();
}

void TCustomMemTableEh::DestroyTable() {
  Close();
  ActiveMemTableData()->DestroyTable();
}

void TCustomMemTableEh::EmptyTable() {
  CheckActive();
  // The view update is ended with EndRecordsViewUpdate(true) on both the normal and the error
  // path.
  BeginRecordsViewUpdate();
  try {
    CheckBrowseMode();
    // The records are cleared, the auto-increment counter is reset, and both cursor positions go
    // to -1 before the buffers are resynced.
    ActiveMemTableData()->GetRecordsList()->Clear();
    ActiveMemTableData()->GetAutoIncrement()->Reset();
    FRecordPos = -1;
    FInstantReadCurRowNum = -1;
    ClearBuffers();
    Resync({});
  } catch (...) {
    EndRecordsViewUpdate(true);
    throw;
  }
  EndRecordsViewUpdate(true);
}

void TCustomMemTableEh::CopyStructure(TDataSet* source) {
  CheckInactive();
  GetFields()->Clear();
  // A null source leaves the table with no fields.
  if (!source)
    return;
  source->GetFieldDefs()->Update();
  GetFieldDefs()->Assign(source->GetFieldDefs());
  // The loop runs backwards so that deleting a definition does not shift ones not yet visited. The
  // dropped types are the ones CreateDataSet refuses.
  for (int i = GetFieldDefs()->GetCount() - 1; i >= 0; i--) {
    switch (GetFieldDefs()->Items(i)->GetDataType()) {
      case ftCursor: case ftArray: case ftReference: case ftDataSet: case ftTimeStamp: case ftFMTBcd:
        GetFieldDefs()->Delete(i);
        break;
      default:
        break;
    }
  }
  CreateFields();
}

int TCustomMemTableEh::GetDataFieldsCount() const {
  int n = 0;
  // Only fields with a positive FieldNo are counted.
  for (TField* f : *GetFields())
    if (f->GetFieldNo() > 0)
      n++;
  return n;
}

void TCustomMemTableEh::DefChanged(TObject* sender) {
  TDataSet::DefChanged(sender);
  // Any change to the definitions marks them to be stored.
  FStoreDefs = true;
}

// ---------------------------------------------------------------------------------------------
// Stored data in form resources

void TCustomMemTableEh::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TDataSet::GetChildren(proc, root);  // the persistent fields
  // The table's own data is written as a child only when there is no driver, no external data and
  // a non-empty structure.
  if (!FDataDriver && !FExternalMemData && FMemTableData->GetDataStruct()->GetCount() > 0)
    proc(FMemTableData);
}

void TCustomMemTableEh::ReadState(TReader* reader) {
  TCreateComponentEvent oldHook = reader->OnCreateComponent;
  // While reading, a TMemTableDataEh entry in the resource is loaded into the existing own-data
  // object instead of a new one. Other classes go to the previous hook, which is restored on both
  // paths.
  reader->OnCreateComponent = [this, oldHook](TReader* r, const String& className, TComponent*& component) {
    if (::InheritsFrom(className, QStringLiteral("TMemTableDataEh"))) {
      component = FMemTableData;
      return;
    }
    if (oldHook)
      oldHook(r, className, component);
  };
  try {
    TDataSet::ReadState(reader);
  } catch (...) {
    reader->OnCreateComponent = oldHook;
    throw;
  }
  reader->OnCreateComponent = oldHook;
}

void TCustomMemTableEh::Loaded() {
  TDataSet::Loaded();
  // The tree view is switched on after loading if it was stored as active.
  if (FTreeList->StoredActive())
    FTreeList->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// Index definitions, aggregates, settings

TIndexDefs* TCustomMemTableEh::GetIndexDefs() {
  // The definitions are created on first use, so a table that never asks for them keeps none.
  if (!FIndexDefs)
    FIndexDefs = new TIndexDefs(this);
  return FIndexDefs;
}

void TCustomMemTableEh::CreateIndexesFromDefs() {
  if (!FIndexDefs)
    return;
  TMTIndexesEh* indexes = ActiveMemTableData()->GetRecordsList()->IndexesItems();
  std::vector<TMTIndexEh*> made;
  for (int i = 0; i < FIndexDefs->GetCount(); i++) {
    TIndexDef* def = FIndexDefs->Items(i);
    // A definition whose field list already has an index is skipped.
    if (indexes->GetIndexForFields(def->GetFields()))
      continue;  // made at an earlier opening
    TMTIndexEh* index = indexes->Add();
    index->SetFields(def->GetFields());
    // Each new index takes unique and primary from the definition's options; none is activated
    // until all have been added.
    index->SetUnical(def->GetOptions().Contains(ixUnique));
    index->SetPrimary(def->GetOptions().Contains(ixPrimary));
    made.push_back(index);
  }
  for (TMTIndexEh* index : made)
    index->SetActive(true);
}

void TCustomMemTableEh::SetAggregatesActive(bool value) {
  if (value == FAggregatesActive)
    return;
  FAggregatesActive = value;
  FRecordsView->Aggregates()->SetActive(value);
  if (GetActive()) {
    // Toggling aggregates on an open table re-reads the cursor position and resyncs, so the shown
    // values follow the change.
    UpdateCursorPos();
    Resync({});
  }
}

Variant TCustomMemTableEh::GetAggregateValue(TField* field) {
  auto* agg = dynamic_cast<TAggregateField*>(field);
  // The result is null when aggregates are off, the field is not an aggregate, or there is no
  // active buffer; the field's Handle holds its TMTAggregateEh.
  if (!FAggregatesActive || !agg || !ActiveBuffer())
    return Null();
  auto* item = static_cast<TMTAggregateEh*>(agg->Handle);
  return item ? item->Value() : Null();
}

TAutoIncrementEh* TCustomMemTableEh::GetAutoIncrement() const { return ActiveMemTableData()->GetAutoIncrement(); }

void TCustomMemTableEh::SetAutoIncrement(TAutoIncrementEh* value) { ActiveMemTableData()->SetAutoIncrement(value); }

void TCustomMemTableEh::SetReadOnly(bool value) {
  if (value == FReadOnly)
    return;
  FReadOnly = value;
  // A dataset-change event tells attached controls about the new read-only state.
  DataEvent(deDataSetChange, 0);
}

void TCustomMemTableEh::SetCachedUpdates(bool value) {
  if (value == FCachedUpdates)
    return;
  FCachedUpdates = value;
  // The view keeps its own copy of the setting, so it is passed on whenever the setting changes.
  FRecordsView->SetCachedUpdates(value);
}

TUpdateStatusSet TCustomMemTableEh::GetStatusFilter() const { return FRecordsView->GetStatusFilter(); }

void TCustomMemTableEh::SetStatusFilter(TUpdateStatusSet value) {
  FRecordsView->SetStatusFilter(value);
  // An open table resyncs so that the new status set takes effect in the shown records.
  if (GetActive())
    Resync({});
}
