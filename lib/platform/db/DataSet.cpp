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

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {
  RegisterDBClasses();
  FFields = new TFields(this);
  FFieldList = new TFieldList(this);
  FFieldDefs = new TFieldDefs(this);
  FFieldDefList = new TFieldDefList(this);
  FFieldDefs->OnUpdate = [this](TObject* Sender) {
    FFieldDefList->SetUpdated(false);
    DefChanged(Sender);
  };
  FProviderParams = new TParams(this);
}

TDataSet::~TDataSet() {
  Destroying();
  // The descendant's part is gone by now, so its cursor cannot be closed from here (that is
  // the descendant destructor's job); the sources still learn that the data went away.
  if (FState != dsInactive) SetState(dsInactive);
  while (!FDataSources.isEmpty()) FDataSources.last()->SetDataSet(nullptr);
  DestroyFields();
  delete FProviderIndexDefs;
  delete FProviderParams;
  delete FFieldDefList;
  delete FFieldDefs;
  delete FFieldList;
  delete FFields;
}

// ---- opening and closing ----

bool TDataSet::GetActive() const { return FState != dsInactive && FState != dsOpening; }

void TDataSet::SetActive(bool Value) {
  if (InState(csReading) || InState(csLoading)) {
    FStreamedActive = Value;
    return;
  }
  if (GetActive() == Value) return;
  if (Value) {
    DoBeforeOpen();
    FEnableEvent = deLayoutChange;
    try {
      OpenCursor(false);
    } catch (...) {
      if (FState != dsOpening) OpenCursorComplete();
      throw;
    }
    if (FState != dsOpening) OpenCursorComplete();
    return;
  }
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

void TDataSet::OpenCursor(bool InfoQuery) {
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  if (FState != dsOpening) DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  FDefaultFields = FieldCount() == 0;
  InternalOpen();
  FInternalOpenComplete = true;
  UpdateBufferCount();
  FBOF = true;
}

void TDataSet::OpenCursorComplete() {
  auto finish = [this] {
    if (FInternalOpenComplete) {
      SetState(dsBrowse);
      DoAfterOpen();
      if (!IsEmpty()) DoAfterScroll();
    } else {
      SetState(dsInactive);
      CloseCursor();
    }
  };
  try {
    if (FState == dsOpening) DoInternalOpen();
  } catch (...) {
    finish();
    throw;
  }
  finish();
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
  if (FState == dsInactive || FState == dsOpening) return;
  DatabaseError(String::fromUtf8(DBConsts::SDataSetOpen), this);
}

// ---- states ----

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  TDataSetState old = FState;
  FState = Value;
  ++FDisableCount;
  return old;
}

void TDataSet::RestoreState(TDataSetState Value) {
  FState = Value;
  --FDisableCount;
}

// ---- data events ----

void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info) {
  bool notifySources = !(ControlsDisabled() || FState == dsBlockRead);
  switch (Event) {
    case deFieldChange: {
      auto* field = reinterpret_cast<TField*>(Info);
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) SetModified(true);
      if (FState != dsSetKey) {
        if (FCalcFieldsCount != 0 && FAutoCalcFields && field->FieldKind() == fkData)
          GetCalcFields(ActiveBuffer());
        field->Change();
      }
      break;
    }
    case deFieldListChange:
    case deLayoutChange:
      if (Event == deLayoutChange && ControlsDisabled()) FEnableEvent = deLayoutChange;
      break;
    case dePropertyChange:
      FFieldDefs->SetUpdated(false);
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        Event = deDisabledStateChange;
        Info = FState != dsInactive ? 1 : 0;
        notifySources = true;
        FDisableState = FState;
      }
      break;
    default:
      break;
  }
  if (!notifySources || FDataSources.isEmpty()) return;
  // A source may leave the list while being notified (a control closing its form).
  const QList<TDataSource*> sources = FDataSources;
  for (TDataSource* source : sources)
    if (FDataSources.contains(source)) source->DataEvent(Event, Info);
}

void TDataSet::DisableControls() {
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount != 0) return;
  if (FDisableState != FState) DataEvent(deUpdateState, 0);
  if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// ---- data sources ----

void TDataSet::AddDataSource(TDataSource* DataSource) {
  if (FDataSources.contains(DataSource)) return;
  FDataSources.append(DataSource);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
  FDataSources.removeAll(DataSource);
  // A dying dataset has no descendant part left to size buffers with (its cursor calls are gone).
  if (InState(csDestroying)) return;
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* DataSource) const {
  for (const TDataSet* ds = DataSource ? DataSource->DataSet() : nullptr; ds;) {
    if (ds == this) return true;
    TDataSource* master = ds->GetDataSource();
    ds = master ? master->DataSet() : nullptr;
  }
  return false;
}

void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TField* field : *FFields)
    if (field->GetOwner() == Root) Proc(field);
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (auto* source = dynamic_cast<TDataSource*>(AComponent)) RemoveDataSource(source);
}

// ---- filtering and provider support ----

void TDataSet::SetFiltered(bool Value) { FFiltered = Value; }

void TDataSet::SetFilterText(const String& Value) { FFilterText = Value; }

void TDataSet::SetFilterOptions(TFilterOptions Value) { FFilterOptions = Value; }

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) { FOnFilterRecord = Value; }

bool TDataSet::RecordFilterAccepts(TRecordBuffer Buffer) {
  if (!FOnFilterRecord) return true;
  (void)Buffer;
  bool accept = true;
  TDataSetState saved = SetTempState(dsFilter);
  try {
    FOnFilterRecord(this, accept);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return accept;
}

void TDataSet::PSSetParams(TParams* Params) {
  if (Params) FProviderParams->Assign(Params);
  else FProviderParams->Clear();
}

String TDataSet::PSGetKeyFields() {
  if (!FProviderKeyFields.isEmpty()) return FProviderKeyFields;
  QStringList names;
  for (TField* field : *FFields)
    if (field->GetProviderFlags().Contains(pfInKey)) names << field->FieldName();
  return names.join(QLatin1Char(';'));
}

TIndexDefs* TDataSet::PSGetIndexDefs(TIndexOptions IndexTypes) {
  (void)IndexTypes;
  return nullptr;
}

TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  (void)Field;
  (void)Mode;
  return nullptr;
}

Variant TDataSet::GetAggregateValue(TField* Field) {
  (void)Field;
  return Null();
}

void TDataSet::InternalHandleException() {}

void TDataSet::InternalRefresh() {}
