// TDataSource, TDataLink and the master-detail link.
#include "db/DataSource.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DBRegister.h"
#include "db/DataSet.h"
#include "db/Fields.h"

// ==== TDataSource ====

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) { RegisterDBClasses(); }

TDataSource::~TDataSource() {
  Destroying();
  while (!FDataLinks.isEmpty()) FDataLinks.last()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == FDataSet) return;
  if (IsLinkedTo(ADataSet)) DatabaseError(String::fromUtf8(DBConsts::SCircularDataLink), this);
  if (FDataSet) {
    TDataSet* old = FDataSet;
    FDataSet = nullptr;
    old->RemoveDataSource(this);
    RemoveFreeNotification(old);
  }
  if (ADataSet) {
    FDataSet = ADataSet;
    ADataSet->AddDataSource(this);
    FreeNotification(ADataSet);
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateState();
}

void TDataSource::Edit() {
  if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* ADataSet) const {
  // Walks up the master sources of ADataSet; meeting this source would close a loop.
  for (TDataSet* ds = ADataSet; ds;) {
    TDataSource* master = ds->GetDataSource();
    if (!master) return false;
    if (master == this) return true;
    ds = master->DataSet();
  }
  return false;
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* DataLink) {
  FDataLinks.append(DataLink);
  DataLink->FDataSource = this;
  if (FDataSet) FDataSet->UpdateBufferCount();
  DataLink->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink) {
  DataLink->FDataSource = nullptr;
  FDataLinks.removeAll(DataLink);
  DataLink->UpdateState();
  if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::SetState(TDataSetState Value) {
  if (FState == Value) return;
  TDataSetState prior = FState;
  FState = Value;
  NotifyDataLinks(deUpdateState, 0);
  if (InState(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::UpdateState() {
  SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::NotifyLinkTypes(TDataEvent Event, std::intptr_t Info, bool LinkType) {
  // Links may leave while being notified (a control freeing itself).
  const QList<TDataLink*> links = FDataLinks;
  for (TDataLink* link : links)
    if (FDataLinks.contains(link) && link->IsDetailLink() == LinkType) link->DataEvent(Event, Info);
}

void TDataSource::NotifyDataLinks(TDataEvent Event, std::intptr_t Info) {
  // Detail datasets follow their master before the controls repaint.
  NotifyLinkTypes(Event, Info, true);
  NotifyLinkTypes(Event, Info, false);
}

void TDataSource::DoDataChange(TField* Field) {
  if (OnDataChange) OnDataChange(this, Field);
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (Event == deDisabledStateChange) {
    // While the dataset's controls are disabled only the state is followed.
    FState = FEnabled && FDataSet ? FDataSet->State() : dsInactive;
    NotifyDataLinks(Event, Info);
    return;
  }
  if (FState == dsInactive) return;
  NotifyDataLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      DoDataChange(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      DoDataChange(nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

// ==== TDataLink ====

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  if (FDataSource) FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* ADataSource) {
  if (FDataSource == ADataSource) return;
  if (FDataSourceFixed) DatabaseError(String::fromUtf8(DBConsts::SDataSourceChange));
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (ADataSource) ADataSource->AddDataLink(this);
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  UpdateState();
}

void TDataLink::SetBufferCount(int Value) {
  if (Value < 1) Value = 1;
  if (FBufferCount == Value) return;
  FBufferCount = Value;
  if (!FActive) return;
  GetDataSet()->UpdateBufferCount();
  UpdateRange();
}

int TDataLink::GetActiveRecord() const {
  if (!FDataSource || !GetDataSet()) return 0;
  if (FDataSource->State() == dsSetKey) return 0;
  return GetDataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
  if (!FDataSource || !GetDataSet()) return;
  if (FDataSource->State() == dsSetKey) return;
  GetDataSet()->FActiveRecord = Value + FFirstRecord;
}

int TDataLink::GetRecordCount() const {
  if (!FDataSource || !GetDataSet()) return 0;
  if (FDataSource->State() == dsSetKey) return 1;
  int count = GetDataSet()->FRecordCount - FFirstRecord;
  if (count > FBufferCount) count = FBufferCount;
  return count < 0 ? 0 : count;
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  return FEditing;
}

void TDataLink::UpdateRecord() {
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

int TDataLink::MoveBy(int Distance) { return GetDataSet()->MoveBy(Distance); }

bool TDataLink::GetBOF() const { return GetDataSet() && GetDataSet()->Bof(); }

bool TDataLink::GetEOF() const { return GetDataSet() && GetDataSet()->Eof(); }

void TDataLink::UpdateState() {
  bool active = FDataSource && FDataSource->State() != dsInactive;
  SetActive(active);
  SetEditing(active && dsEditModes.Contains(FDataSource->State()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value) {
    GetDataSet()->UpdateBufferCount();
    UpdateRange();
  } else {
    FFirstRecord = 0;
  }
  ActiveChanged();
}

void TDataLink::SetActiveState(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (!Value) FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (FEditing == Value) return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  // The active record must stay inside the link's window, and the window inside the buffers.
  int minFirst = ds->FActiveRecord - FBufferCount + 1;
  if (minFirst < 0) minFirst = 0;
  int maxFirst = ds->FBufferCount - FBufferCount;
  if (maxFirst > ds->FActiveRecord) maxFirst = ds->FActiveRecord;
  if (FFirstRecord < minFirst) FFirstRecord = minFirst;
  if (FFirstRecord > maxFirst) FFirstRecord = maxFirst;
  // A window that reaches past the filled buffers moves up to show as many records as it can.
  if (FFirstRecord > 0 && ds->FRecordCount - FFirstRecord < FBufferCount) {
    FFirstRecord = ds->FRecordCount - FBufferCount;
    if (FFirstRecord < minFirst) FFirstRecord = minFirst;
    if (FFirstRecord < 0) FFirstRecord = 0;
  }
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (Event == deDisabledStateChange) {
    if (Info != 0) UpdateState();
    else SetActiveState(false);
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int count = 0;
      if (FDataSource->State() != dsSetKey) {
        // Info is the dataset's buffer shift; the distance a control sees is how far the
        // link's window moved over the records.
        int first = FFirstRecord + int(Info);
        FFirstRecord = first;
        UpdateRange();
        count = FFirstRecord - first;
      }
      if (Event == deDataSetChange) DataSetChanged();
      else if (Event == deDataSetScroll) DataSetScrolled(count);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField**>(Info));
      break;
    default:
      break;
  }
}

// ==== TMasterDataLink ====

TMasterDataLink::TMasterDataLink(TDataSet* ADataSet) : FDataSet(ADataSet) {}

TMasterDataLink::~TMasterDataLink() = default;

void TMasterDataLink::SetFieldNames(const String& Value) {
  if (FFieldNames == Value) return;
  FFieldNames = Value;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  FFields.clear();
  if (GetActive()) {
    try {
      GetDataSet()->GetFieldList(FFields, FFieldNames);
    } catch (const EDatabaseError&) {
      FFields.clear();
      throw;
    }
  }
  if (FDataSet && FDataSet->InState(csDestroying)) return;
  if (GetActive() && !FFields.isEmpty()) {
    if (OnMasterChange) OnMasterChange(this);
  } else if (OnMasterDisable) {
    OnMasterDisable(this);
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (FDataSet && FDataSet->GetActive()) FDataSet->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

void TMasterDataLink::RecordChanged(TField* Field) {
  if (!OnMasterChange || !FDataSet || !FDataSet->GetActive()) return;
  if (GetDataSource()->State() == dsSetKey || FFields.isEmpty()) return;
  if (Field && !FFields.contains(Field)) return;
  OnMasterChange(this);
}
