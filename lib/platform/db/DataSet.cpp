// TDataSet: opening and closing, states, data events, controls and data sources.
// Navigation and the buffer window are in DataSetNavigation.cpp, editing in DataSetEdit.cpp,
// fields and field data in DataSetFields.cpp, search in DataSetSearch.cpp.
#include "db/DataSet.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DBRegister.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "system/ScopeGuard.h"

TDataSet::TDataSet(TComponent* aOwner) : TComponent(aOwner) {
  // Every dataset makes this call, and the once_flag inside it makes the repeats cheap.
  RegisterDBClasses();
  FFields = new TFields(this);
  FFieldList = new TFieldList(this);
  FFieldDefs = new TFieldDefs(this);
  FFieldDefList = new TFieldDefList(this);
  // A change to the field definitions first marks the flat definition list as out of date, then
  // passes the change on to DefChanged.
  FFieldDefs->OnUpdate = [this](TObject* sender) {
    FFieldDefList->SetUpdated(false);
    DefChanged(sender);
  };
  FProviderParams = new TParams(this);
}

TDataSet::~TDataSet() {
  Destroying();
  // The descendant's part is gone by now, so its cursor cannot be closed from here (that is
  // the descendant destructor's job); the sources still learn that the data went away.
  if (FState != dsInactive) SetState(dsInactive);
  while (!FDataSources.isEmpty()) FDataSources.last()->SetDataSet(nullptr);
  // Fields are destroyed while the collections that hold them still exist. The collections are
  // then deleted in the reverse order of their creation.
  DestroyFields();
  delete FProviderIndexDefs;
  delete FProviderParams;
  delete FFieldDefList;
  delete FFieldDefs;
  delete FFieldList;
  delete FFields;
}

// ---- opening and closing ----

void TDataSet::SetActive(bool value) {
  // While the dataset is being streamed, only the wish is stored, and Loaded opens the dataset
  // once all properties are read.
  if (InState(csReading) || InState(csLoading)) {
    FStreamedActive = value;
    return;
  }
  if (GetActive() == value) return;
  if (value) {
    DoBeforeOpen();
    FEnableEvent = deLayoutChange;
    // The guard runs on every way out of OpenCursor, including a throw. In OpenCursorComplete, a
    // half-done open then finds FInternalOpenComplete false and closes again. When a descendant
    // has left the state at dsOpening, completion waits for OpenCursorComplete to be called later.
    auto complete = Finally([&] {
      if (FState != dsOpening) OpenCursorComplete();
    });
    OpenCursor(false);
    return;
  }
  // During destruction neither BeforeClose nor AfterClose fires. The state still goes to inactive
  // before CloseCursor, so the sources see the closed state before the buffers go.
  if (!InState(csDestroying)) DoBeforeClose();
  SetState(dsInactive);
  CloseCursor();
  if (!InState(csDestroying)) DoAfterClose();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (!FStreamedActive) return;
  FStreamedActive = false;
  SetActive(true);
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) {
    InternalInitFieldDefs();
    return;
  }
  if (FState != dsOpening) DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  // This is true when no persistent fields existed before InternalOpen, which then has to create
  // default fields. CloseCursor clears it again.
  FDefaultFields = FieldCount() == 0;
  InternalOpen();
  FInternalOpenComplete = true;
  UpdateBufferCount();
  FBOF = true;
}

void TDataSet::OpenCursorComplete() {
  auto finish = Finally([this] {
    // The flag is set only after InternalOpen has returned. So if DoInternalOpen throws, this
    // guard resets the state and closes the cursor instead of reporting an open.
    if (FInternalOpenComplete) {
      SetState(dsBrowse);
      DoAfterOpen();
      // AfterScroll fires only when there is a record to be on.
      if (!IsEmpty()) DoAfterScroll();
    } else {
      SetState(dsInactive);
      CloseCursor();
    }
  });
  if (FState == dsOpening) DoInternalOpen();
}

void TDataSet::CloseCursor() {
  FInternalOpenComplete = false;
  ClearBuffers();
  SetBufListSize(0);
  InternalClose();
  FBufferCount = 0;
  FDefaultFields = false;
}

void TDataSet::CheckActive() const {
  if (FState == dsInactive) DatabaseError(String::fromUtf8(DBConsts::SDataSetClosed), this);
}

void TDataSet::CheckInactive() const {
  // dsOpening passes here as if inactive, while CheckActive treats it as active. Settings can
  // still change during a deferred open.
  if (FState == dsInactive || FState == dsOpening) return;
  DatabaseError(String::fromUtf8(DBConsts::SDataSetOpen), this);
}

// ---- states ----

void TDataSet::SetState(TDataSetState value) {
  if (FState == value) return;
  const bool wasActive = GetActive();
  FState = value;
  // Opened or closed: lookup plans that look into it see it as it is now.
  if (GetActive() != wasActive) FieldSetupChanged();
  // Any real change of state clears FModified. For example, dsEdit turning to dsBrowse after Post
  // leaves the dataset unmodified.
  FModified = false;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
  // Unlike SetState, this sends no event and leaves FModified alone. It raises FDisableCount, the
  // counter DisableControls also raises, so each call must be paired with RestoreState, as
  // RecordFilterAccepts does through Finally.
  TDataSetState old = FState;
  FState = value;
  ++FDisableCount;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  FState = value;
  --FDisableCount;
}

// ---- data events ----

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  // Controls hear nothing while they are disabled or during a block read. The one exception is a
  // state change, which the deUpdateState case re-enables below.
  bool notifySources = !(ControlsDisabled() || FState == dsBlockRead);
  switch (event) {
    case deFieldChange:
      FieldValueChanged(reinterpret_cast<TField*>(info));
      break;
    case deFieldListChange:
      FieldSetupChanged();
      [[fallthrough]];
    case deLayoutChange:
      // A layout change made while controls are disabled is kept, so EnableControls can send it. A
      // deFieldListChange falls through here but does not set FEnableEvent.
      if (event == deLayoutChange && ControlsDisabled()) FEnableEvent = deLayoutChange;
      break;
    case dePropertyChange:
      FFieldDefs->SetUpdated(false);
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        // The change reaches sources as deDisabledStateChange even while disabled. Info is 1 when
        // the new state is active and 0 when it is dsInactive.
        event = deDisabledStateChange;
        info = FState != dsInactive ? 1 : 0;
        notifySources = true;
        NoteDisabledState();
      }
      break;
    default:
      break;
  }
  if (!notifySources || FDataSources.isEmpty()) return;
  NotifyDataSources(event, info);
}

void TDataSet::FieldValueChanged(TField* field) {
  // Only data and internal calculation fields mark the record modified. Calculated and lookup
  // fields do not.
  if (field->GetFieldKind() == fkData || field->GetFieldKind() == fkInternalCalc) SetModified(true);
  // In dsSetKey, key values skip both recalculation and the field's Change.
  if (FState == dsSetKey) return;
  if (FCalcFieldsCount != 0 && FAutoCalcFields && field->GetFieldKind() == fkData) GetCalcFields(ActiveBuffer());
  field->Change();
}

// Kept apart from DataEvent, which runs for every value a dataset with no sources takes.
void TDataSet::NotifyDataSources(TDataEvent event, std::intptr_t info) {
  // A source may leave the list while being notified (a control closing its form).
  const QList<TDataSource*> sources = FDataSources;
  // The loop works on a copy, and the contains check skips any source removed by an earlier
  // source's handler.
  for (TDataSource* source : sources)
    if (FDataSources.contains(source)) source->DataEvent(event, info);
}

void TDataSet::DisableControls() {
  // Only the outermost call takes the snapshot. From then on the pending event is a full
  // deDataSetChange, unless a layout change replaces it.
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  // An EnableControls with no matching DisableControls is ignored. Only the call that brings the
  // count back to zero sends anything.
  if (FDisableCount == 0) return;
  if (--FDisableCount != 0) return;
  if (FDisableState != FState) DataEvent(deUpdateState, 0);
  // For example, DisableControls in dsBrowse, then a scroll, then EnableControls sends a single
  // deDataSetChange. Closing in between sends deUpdateState and nothing else.
  if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// ---- data sources ----

void TDataSet::AddDataSource(TDataSource* dataSource) {
  // Adding the same source twice has no effect. Each new source can change how many buffers are
  // needed.
  if (FDataSources.contains(dataSource)) return;
  FDataSources.append(dataSource);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  FDataSources.removeAll(dataSource);
  // A dying dataset has no descendant part left to size buffers with (its cursor calls are gone).
  if (InState(csDestroying)) return;
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const {
  // The loop walks up the master chain, from dataSource's dataset through each dataset's own data
  // source, and answers true when it reaches this dataset. A null source answers false.
  for (const TDataSet* ds = dataSource ? dataSource->GetDataSet() : nullptr; ds;) {
    if (ds == this) return true;
    TDataSource* master = ds->GetDataSource();
    ds = master ? master->GetDataSet() : nullptr;
  }
  return false;
}

void TDataSet::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Only fields owned by root are reported, so fields owned by other components are left out.
  for (TField* field : *FFields)
    if (field->GetOwner() == root) proc(field);
}

void TDataSet::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  if (operation != opRemove) return;
  // Removal matters only for data sources. Other components that go away need nothing from the
  // dataset.
  if (auto* source = dynamic_cast<TDataSource*>(aComponent)) RemoveDataSource(source);
}

// ---- filtering and provider support ----

void TDataSet::SetFiltered(bool value) { FFiltered = value; }

void TDataSet::SetFilterText(const String& value) { FFilterText = value; }

void TDataSet::SetFilterOptions(TFilterOptions value) { FFilterOptions = value; }

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) { FOnFilterRecord = value; }

bool TDataSet::RecordFilterAccepts(TRecordBuffer buffer) {
  // Without a handler every record is accepted. The buffer is not consulted. The handler sees the
  // dataset in dsFilter, and the saved state comes back even if the handler throws.
  if (!FOnFilterRecord) return true;
  (void)buffer;
  bool accept = true;
  TDataSetState saved = SetTempState(dsFilter);
  auto restore = Finally([&] { RestoreState(saved); });
  FOnFilterRecord(this, accept);
  return accept;
}

void TDataSet::PSSetParams(TParams* params) {
  if (params) FProviderParams->Assign(params);
  else FProviderParams->Clear();
}

String TDataSet::PSGetKeyFields() {
  // Key fields that were set explicitly win. Otherwise the names of the fields flagged pfInKey are
  // joined with ';', for example "ID;Code", and no flagged field gives an empty text.
  if (!FProviderKeyFields.isEmpty()) return FProviderKeyFields;
  QStringList names;
  for (TField* field : *FFields)
    if (field->GetProviderFlags().Contains(pfInKey)) names << field->GetFieldName();
  return names.join(QLatin1Char(';'));
}

TIndexDefs* TDataSet::PSGetIndexDefs(TIndexOptions indexTypes) {
  (void)indexTypes;
  // The base class gives no index definitions, so callers get nullptr.
  return nullptr;
}

TStream* TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  (void)field;
  (void)mode;
  // The base class opens no blob stream and returns nullptr, whatever field and mode are asked
  // for.
  return nullptr;
}

Variant TDataSet::GetAggregateValue(TField* field) {
  (void)field;
  // The base class gives Null for any aggregate field.
  return Null();
}

void TDataSet::InternalHandleException() {}

void TDataSet::InternalRefresh() {}
