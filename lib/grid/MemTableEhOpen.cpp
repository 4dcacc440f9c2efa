// MemTableEh, opening topic: construction, opening and closing, the field structure, stored data
// in form resources and the class registration of the in-memory table.
#include "grid/MemTableEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterMemTableEhClasses() {
  // The static flag makes repeated calls do nothing.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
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
  // Gives the values of the field-type enums their names in the class registry.
  RegisterEnumNames<TStringDataFieldTypesEh>({"fdtStringEh", "fdtFixedCharEh", "fdtWideStringEh", "fdtGuidEh"});
  RegisterEnumNames<TNumericDataFieldTypesEh>({"fdtSmallintEh", "fdtIntegerEh", "fdtWordEh", "fdtFloatEh",
                                               "fdtCurrencyEh", "fdtBCDEh", "fdtAutoIncEh", "fdtLargeintEh",
                                               "fdtFMTBcdEh"});
  RegisterEnumNames<TDateTimeDataFieldTypesEh>({"fdtDateEh", "fdtTimeEh", "fdtDateTimeEh"});
  RegisterEnumNames<TInterfaceDataFieldTypesEh>({"fdtInterfaceEh", "fdtIDispatchEh"});
  RegisterEnumNames<TVariantDataFieldTypesEh>({"fdtVariant", "fdtBytes", "fdtVarBytes"});
  RegisterEnumNames<TSQLTimeStampDataFieldTypesEh>({"fdtTimeStampEh"});
  // TAlignment and TFieldType get names only if none are registered yet, so names registered
  // elsewhere stay.
  if (!FindEnumNames(QMetaType::fromType<TAlignment>()))
    RegisterEnumNames<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"});
  if (!FindEnumNames(QMetaType::fromType<TFieldType>()))
    RegisterEnumNames<TFieldType>(
        {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
         "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
         "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
         "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
         "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo"});
}

namespace {
// Registers the classes when the program starts, so that form resources can name them.
const bool GRegistered = (RegisterMemTableEhClasses(), true);
}  // namespace

TMTDataStructEh* MemTableStructOfEh(TDataSet* DataSet) {
  // Gives the structure of the data in use, which is the external table's when one is linked.
  // Datasets that are not memtables give null.
  auto* MT = dynamic_cast<TCustomMemTableEh*>(DataSet);
  return MT ? MT->ActiveMemTableData()->GetDataStruct() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction

TCustomMemTableEh::TCustomMemTableEh(TComponent* AOwner) : TDataSet(AOwner) {
  (void)GRegistered;
  FMemTableData = new TMemTableDataEh(this);
  FMemTableData->SetName(QStringLiteral("MemTableData"));
  FRecordsView = new TRecordsViewEh(this);
  // The view calls back into the dataset for filtering, order parsing, comparison and change
  // notices. So these hooks are set before AttachView connects the data.
  FRecordsView->OnRecordInFilter = [this](TMemoryRecordEh* Rec, int) { return IsRecordInFilter(Rec); };
  FRecordsView->OnParseOrderByStr = [this](const String& Text) -> TOrderByList* { return ParseOrderByStr(Text); };
  FRecordsView->OnCompareRecords = [this](TObject*, TMemoryRecordEh* A, TMemoryRecordEh* B, TOrderByList* OrderBy) {
    if (OrderBy && !dynamic_cast<TMTOrderByList*>(OrderBy))
      return CompareRecordsByOrderEh(A, B, OrderBy);  // positions are structure positions
    return CompareRecords(A, B, OrderBy);
  };
  FRecordsView->OrderByValuesOnly = true;  // view orders never name calculated fields
  FRecordsView->OnCompareTreeNodes = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* Param) {
    return CompareTreeNodes(A, B, Param);
  };
  FRecordsView->OnViewDataEvent = [this](TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
    ViewDataEvent(Rec, Index, Action);
  };
  FRecordsView->OnViewRecordMoved = [this](TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
    ViewRecordMovedEvent(Rec, OldIndex, NewIndex);
  };
  // A node expanded or collapsed straight on the tree changes which rows the dataset shows;
  // they are rebuilt when next asked for (a full expand would otherwise rebuild once a node).
  FRecordsView->MemoryTreeList()->OnExpandedChanged = [this](TBaseTreeNodeEh*) {
    FRecordsView->MemoryTreeList()->MarkRowsOutOfDate();
  };
  // Also passes the current cached-updates setting to the view.
  AttachView(FMemTableData);
  FFilterExpr = new TDataSetExprParserEh(this, dsptFilterEh);
  FTreeList = new TMemTableTreeListEh(this);
}

TCustomMemTableEh::~TCustomMemTableEh() {
  try {
    Close();
  } catch (...) {
    // A failing close must not stop the table from being freed.
  }
  // Tree mode is switched off while the view and tree-list object still exist.
  FRecordsView->SetViewAsTreeList(false);
  delete FTreeList;
  delete FRecordsView;
  // Nulled so that a Notification arriving later in teardown skips AttachView.
  FRecordsView = nullptr;
  delete FFilterExpr;
  delete FIndexDefs;
  // The pooled record buffers belong to the table and are deleted here.
  for (TRecBuf* B : FBufferPool)
    delete B;
  FBufferPool.clear();
  FEventReceivers.clear();
}

void TCustomMemTableEh::AttachView(TMemTableDataEh* Data) {
  FRecordsView->SetMemTableData(Data);
  FRecordsView->SetCachedUpdates(FCachedUpdates);
}

TMemTableDataEh* TCustomMemTableEh::ActiveMemTableData() const {
  // Linked external data takes precedence over the table's own data.
  return FExternalMemData ? FExternalMemData->GetMemTableData() : FMemTableData;
}

void TCustomMemTableEh::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), AComponent),
                        FEventReceivers.end());
  // When the linked table goes away, the view falls back to the table's own data.
  if (AComponent == FExternalMemData) {
    FExternalMemData = nullptr;
    if (FRecordsView)
      AttachView(FMemTableData);
  }
}

void TCustomMemTableEh::SetExternalMemData(TCustomMemTableEh* Value) {
  // Setting the same value does nothing, and linking to itself throws. The table closes before the
  // swap, unless it is loading, and reopens afterwards if it was open. The free notification moves
  // from the old link to the new one.
  if (Value == FExternalMemData)
    return;
  if (Value == this)
    throw Exception(QStringLiteral("Circular datalinks are not allowed"));
  const bool WasActive = GetActive();
  if (!InState(csLoading))
    Close();
  if (FExternalMemData)
    FExternalMemData->RemoveFreeNotification(this);
  FExternalMemData = Value;
  if (Value)
    Value->FreeNotification(this);
  AttachView(ActiveMemTableData());
  if (WasActive && !InState(csLoading))
    Open();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TCustomMemTableEh::OpenCursor(bool InfoQuery) {
  // Information-only opens skip the data check and index building. A real open needs at least one
  // structure field. FCursorOpen is set before the base open and reset if the open fails.
  if (!InfoQuery) {
    if (ActiveMemTableData()->GetDataStruct()->GetCount() == 0)
      DatabaseError(QStringLiteral("MemTable don't have data."), this);
    CreateIndexesFromDefs();
    FCursorOpen = true;
  }
  try {
    TDataSet::OpenCursor(InfoQuery);
  } catch (...) {
    if (!InfoQuery)
      FCursorOpen = false;
    throw;
  }
}

void TCustomMemTableEh::InternalInitFieldDefs() {
  ActiveMemTableData()->GetDataStruct()->BuildFieldDefsFromStruct(FieldDefs());
}

void TCustomMemTableEh::InternalOpen() {
  // Bookmarks are 4 bytes.
  SetBookmarkSize(4);
  InternalInitFieldDefs();
  if (GetDefaultFields()) {
    // Default fields come from field defs built from the data structure.
    CreateFields();
    // Default fields take the descriptor's caption. They stay visible: a descriptor that was
    // never given a visibility must not hide every column of a grid.
    TMTDataStructEh* Struct = ActiveMemTableData()->GetDataStruct();
    for (TField* F : *Fields())
      if (TMTDataFieldEh* D = Struct->FindField(F->GetFieldName()); D && !D->GetDisplayLabel().isEmpty())
        F->SetDisplayLabel(D->GetDisplayLabel());
  }
  BindFields(true);
  if (FieldCount() == 0)
    DatabaseError(QStringLiteral("No fields defined. Cannot create dataset."), this);
  // Buffers already in use are resized to the new field count.
  for (TRecBuf* B : FBufferPool)
    if (B->InUse)
      B->SetLength(FieldCount());
  InternalFirst();
  // The filter is rebuilt before the refresh, so the refreshed records list already applies it.
  // Aggregates are reset after the view has taken the fields.
  RebuildFilterExpression();
  InternalRefresh();
  FRecordsView->UpdateFields();
  FRecordsView->Aggregates()->SetActive(FAggregatesActive);
  FRecordsView->Aggregates()->Reset();
  FRecordsView->SetSortOrder(FSortOrder);
  FOpened = true;
}

void TCustomMemTableEh::InternalRefresh() {
  FRecordsView->RefreshFilteredRecsList();
  InternalFirst();
}

void TCustomMemTableEh::InternalClose() {
  FCursorOpen = false;
  // A fresh filter parser replaces the old one, so a reopen starts without the previous filter's
  // parse.
  delete FFilterExpr;
  FFilterExpr = new TDataSetExprParserEh(this, dsptFilterEh);
  FRecordsView->Aggregates()->Reset();
  BindFields(false);
  if (GetDefaultFields())
    DestroyFields();
  FRecordsView->SetSortOrder(String());
  // A close abandons a pending insert row, so the next open starts without one.
  FPendingInsert = false;
}

void TCustomMemTableEh::CreateDataSet() {
  CheckInactive();
  // With no field defs, they are derived from the data and internal-calc fields. Unsupported types
  // are rejected, and the auto-increment field's name is remembered for marking below.
  if (FieldDefs()->Count() == 0) {
    for (TField* F : *Fields()) {
      if (F->GetFieldKind() != fkData && F->GetFieldKind() != fkInternalCalc)
        continue;
      switch (F->GetDataType()) {
        case ftCursor: case ftArray: case ftReference: case ftDataSet: case ftTimeStamp: case ftFMTBcd:
          DatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(F->DisplayName()), this);
        default:
          break;
      }
      if (F->GetAutoGenerateValue() == arAutoInc)
        FAutoIncFieldName = F->GetFieldName();
    }
    InitFieldDefsFromFields();
  }
  TMemTableDataEh* Data = ActiveMemTableData();
  // Existing data is destroyed before the structure is rebuilt from the field defs.
  Data->DestroyTable();
  Data->GetDataStruct()->BuildStructFromFieldDefs(FieldDefs());
  if (!FAutoIncFieldName.isEmpty())
    if (TMTDataFieldEh* D = Data->GetDataStruct()->FindField(FAutoIncFieldName))
      D->SetAutoIncrement(true);
  CreateIndexesFromDefs();
  Open();
}

void TCustomMemTableEh::DestroyTable() {
  // Closes first, so no open cursor points into the destroyed data.
  Close();
  ActiveMemTableData()->DestroyTable();
}

void TCustomMemTableEh::EmptyTable() {
  CheckActive();
  // The update bracket is closed on both normal and failing exit. The records are cleared, the
  // auto-increment counter is reset, and both cursor positions go to -1 before the buffers are
  // cleared and the table is resynced.
  BeginRecordsViewUpdate();
  try {
    CheckBrowseMode();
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

void TCustomMemTableEh::CopyStructure(TDataSet* Source) {
  CheckInactive();
  // A null source leaves the table with no fields.
  Fields()->Clear();
  if (!Source)
    return;
  Source->FieldDefs()->Update();
  FieldDefs()->Assign(Source->FieldDefs());
  // Defs of unsupported types are removed. The loop runs backward, so a deletion never shifts an
  // index still to be visited.
  for (int I = FieldDefs()->Count() - 1; I >= 0; I--) {
    switch (FieldDefs()->Items(I)->GetDataType()) {
      case ftCursor: case ftArray: case ftReference: case ftDataSet: case ftTimeStamp: case ftFMTBcd:
        FieldDefs()->Delete(I);
        break;
      default:
        break;
    }
  }
  CreateFields();
}

int TCustomMemTableEh::GetDataFieldsCount() const {
  // Counts only fields whose FieldNo is positive.
  int N = 0;
  for (TField* F : *Fields())
    if (F->GetFieldNo() > 0)
      N++;
  return N;
}

void TCustomMemTableEh::DefChanged(TObject* Sender) {
  TDataSet::DefChanged(Sender);
  // Marks the field definitions to be stored.
  FStoreDefs = true;
}

// ---------------------------------------------------------------------------------------------
// Stored data in form resources

void TCustomMemTableEh::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TDataSet::GetChildren(Proc, Root);  // the persistent fields
  // The table's own data is streamed as a child only when no external data is linked and the
  // structure has fields.
  if (!FExternalMemData && FMemTableData->GetDataStruct()->GetCount() > 0)
    Proc(FMemTableData);
}

void TCustomMemTableEh::ReadState(TReader* Reader) {
  TCreateComponentEvent OldHook = Reader->OnCreateComponent;
  // A stored TMemTableDataEh child loads into the existing FMemTableData instead of a new object.
  // Other classes go to the earlier hook, which is restored on both exit paths.
  Reader->OnCreateComponent = [this, OldHook](TReader* R, const String& ClassName, TComponent*& Component) {
    if (::InheritsFrom(ClassName, QStringLiteral("TMemTableDataEh"))) {
      Component = FMemTableData;
      return;
    }
    if (OldHook)
      OldHook(R, ClassName, Component);
  };
  try {
    TDataSet::ReadState(Reader);
  } catch (...) {
    Reader->OnCreateComponent = OldHook;
    throw;
  }
  Reader->OnCreateComponent = OldHook;
}

void TCustomMemTableEh::Loaded() {
  TDataSet::Loaded();
  // Applies the tree mode that SetActive only recorded while loading.
  if (FTreeList->StoredActive())
    FTreeList->SetActive(true);
}

// ---------------------------------------------------------------------------------------------
// Index definitions, aggregates, settings

TIndexDefs* TCustomMemTableEh::GetIndexDefs() {
  // Created on first use.
  if (!FIndexDefs)
    FIndexDefs = new TIndexDefs(this);
  return FIndexDefs;
}

void TCustomMemTableEh::CreateIndexesFromDefs() {
  if (!FIndexDefs)
    return;
  TMTIndexesEh* Indexes = ActiveMemTableData()->GetRecordsList()->IndexesItems();
  std::vector<TMTIndexEh*> Made;
  for (int I = 0; I < FIndexDefs->Count(); I++) {
    TIndexDef* Def = FIndexDefs->Items(I);
    // Defs whose fields already have an index are skipped, so reopening does not duplicate
    // indexes. New indexes are activated only after all of them are added.
    if (Indexes->GetIndexForFields(Def->GetFields()))
      continue;  // made at an earlier opening
    TMTIndexEh* Index = Indexes->Add();
    Index->SetFields(Def->GetFields());
    Index->SetUnical(Def->GetOptions().Contains(ixUnique));
    Index->SetPrimary(Def->GetOptions().Contains(ixPrimary));
    Made.push_back(Index);
  }
  for (TMTIndexEh* Index : Made)
    Index->SetActive(true);
}

void TCustomMemTableEh::SetAggregatesActive(bool Value) {
  // When open, the table resyncs so the aggregate values shown match the new setting.
  if (Value == FAggregatesActive)
    return;
  FAggregatesActive = Value;
  FRecordsView->Aggregates()->SetActive(Value);
  if (GetActive()) {
    UpdateCursorPos();
    Resync({});
  }
}

Variant TCustomMemTableEh::GetAggregateValue(TField* Field) {
  auto* Agg = dynamic_cast<TAggregateField*>(Field);
  // Gives Null when aggregates are off, the field is not an aggregate field, or there is no active
  // buffer. The field's Handle holds its aggregate item.
  if (!FAggregatesActive || !Agg || !ActiveBuffer())
    return Null();
  auto* Item = static_cast<TMTAggregateEh*>(Agg->Handle);
  return Item ? Item->Value() : Null();
}

TAutoIncrementEh* TCustomMemTableEh::GetAutoIncrement() const { return ActiveMemTableData()->GetAutoIncrement(); }

void TCustomMemTableEh::SetAutoIncrement(TAutoIncrementEh* Value) { ActiveMemTableData()->SetAutoIncrement(Value); }

void TCustomMemTableEh::SetReadOnly(bool Value) {
  if (Value == FReadOnly)
    return;
  FReadOnly = Value;
  // Sends a dataset change so linked controls pick up the new read-only state.
  DataEvent(deDataSetChange, 0);
}

void TCustomMemTableEh::SetCachedUpdates(bool Value) {
  if (Value == FCachedUpdates)
    return;
  FCachedUpdates = Value;
  // Passed on to the view, as AttachView does for each newly attached data.
  FRecordsView->SetCachedUpdates(Value);
}

TUpdateStatusSet TCustomMemTableEh::GetStatusFilter() const { return FRecordsView->GetStatusFilter(); }

void TCustomMemTableEh::SetStatusFilter(TUpdateStatusSet Value) {
  FRecordsView->SetStatusFilter(Value);
  // Resyncs when open, so rows the new filter changes show at once.
  if (GetActive())
    Resync({});
}
