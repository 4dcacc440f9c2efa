// TDataSource, TDataLink and the master-detail link.
#include "db/DataSource.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DBRegister.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

// ==== TDataSource ====

TDataSource::TDataSource(TComponent* aOwner) : TComponent(aOwner) { RegisterDBClasses(); }

// Links are detached from the last one back; each SetDataSource(nullptr) reaches RemoveDataLink,
// which takes the link out of FDataLinks, so the loop ends once the list is empty. The dataset
// goes last, and its state change reaches no links.
TDataSource::~TDataSource() {
  Destroying();
  while (!FDataLinks.isEmpty()) FDataLinks.last()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

// Example: dataset D has source S as its DataSource. S->SetDataSet(D) finds master == S at the
// first step and raises before anything changes.
void TDataSource::SetDataSet(TDataSet* aDataSet) {
  if (aDataSet == FDataSet) return;
  if (IsLinkedTo(aDataSet)) DatabaseError(String::fromUtf8(DBConsts::SCircularDataLink), this);
  if (FDataSet) {
    TDataSet* old = FDataSet;
    FDataSet = nullptr;
    old->RemoveDataSource(this);
    RemoveFreeNotification(old);
    // The links see the old dataset go before the new one comes, so that they let go of it.
    UpdateState();
  }
  if (aDataSet) {
    FDataSet = aDataSet;
    aDataSet->AddDataSource(this);
    FreeNotification(aDataSet);
  }
  UpdateState();
}

// Needs no equality check: SetState returns early when the computed state is unchanged.
void TDataSource::SetEnabled(bool value) {
  FEnabled = value;
  UpdateState();
}

// FState is dsInactive while disabled or detached, so FDataSet is only used here when it is set
// and the source is enabled.
void TDataSource::Edit() {
  if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* aDataSet) const {
  // Walks up the master sources of ADataSet; meeting this source would close a loop.
  for (TDataSet* ds = aDataSet; ds;) {
    TDataSource* master = ds->GetDataSource();
    // A dataset without a master source ends the chain, and so does a null ADataSet.
    if (!master) return false;
    if (master == this) return true;
    ds = master->GetDataSet();
  }
  return false;
}

// Pairs with FreeNotification above, so FDataSet is dropped when its dataset is removed.
void TDataSource::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  if (operation == opRemove && aComponent == FDataSet) SetDataSet(nullptr);
}

// The link is appended before UpdateBufferCount, so its FBufferCount counts toward the dataset's
// buffer count before the link turns active.
void TDataSource::AddDataLink(TDataLink* dataLink) {
  FDataLinks.append(dataLink);
  dataLink->FDataSource = this;
  if (FDataSet) FDataSet->UpdateBufferCount();
  dataLink->UpdateState();
}

// FDataSource is cleared first so UpdateState makes the link inactive (FFirstRecord back to 0).
// The buffer count then shrinks to the largest of the remaining links, at least 1.
void TDataSource::RemoveDataLink(TDataLink* dataLink) {
  dataLink->FDataSource = nullptr;
  FDataLinks.removeAll(dataLink);
  dataLink->UpdateState();
  if (FDataSet) FDataSet->UpdateBufferCount();
}

// Links are told even while destroying; only the handlers are skipped. OnDataChange with no field
// fires only on leaving dsInactive.
void TDataSource::SetState(TDataSetState value) {
  if (FState == value) return;
  TDataSetState prior = FState;
  FState = value;
  NotifyDataLinks(deUpdateState, 0);
  if (InState(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::UpdateState() {
  SetState(FEnabled && FDataSet ? FDataSet->GetState() : dsInactive);
}

// The copy keeps the loop valid, and contains() skips links removed by an earlier callback.
void TDataSource::NotifyLinkTypes(TDataEvent event, std::intptr_t info, bool linkType) {
  // Links may leave while being notified (a control freeing itself).
  const QList<TDataLink*> links = FDataLinks;
  for (TDataLink* link : links)
    if (FDataLinks.contains(link) && link->IsDetailLink() == linkType) link->DataEvent(event, info);
}

void TDataSource::NotifyDataLinks(TDataEvent event, std::intptr_t info) {
  // Detail datasets follow their master before the controls repaint.
  NotifyLinkTypes(event, info, true);
  NotifyLinkTypes(event, info, false);
}

void TDataSource::DoDataChange(TField* field) {
  if (OnDataChange) OnDataChange(this, field);
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // FState is set directly rather than through SetState, so no OnStateChange fires and links get
  // deDisabledStateChange instead of deUpdateState.
  if (event == deDisabledStateChange) {
    // While the dataset's controls are disabled only the state is followed.
    FState = FEnabled && FDataSet ? FDataSet->GetState() : dsInactive;
    NotifyDataLinks(event, info);
    return;
  }
  // Apart from the two state events above, nothing passes an inactive source.
  if (FState == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      // For these events info carries the changed TField*, or 0.
      DoDataChange(reinterpret_cast<TField*>(info));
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

// Detaches from the old source before attaching to the new one, so the link is never in two lists.
void TDataLink::SetDataSource(TDataSource* aDataSource) {
  if (FDataSource == aDataSource) return;
  if (FDataSourceFixed) DatabaseError(String::fromUtf8(DBConsts::SDataSourceChange));
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (aDataSource) aDataSource->AddDataLink(this);
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
  if (FReadOnly == value) return;
  FReadOnly = value;
  UpdateState();
}

// Values below 1 become 1. While inactive the count is only stored; SetActive applies it later.
void TDataLink::SetBufferCount(int value) {
  if (value < 1) value = 1;
  if (FBufferCount == value) return;
  FBufferCount = value;
  if (!FActive) return;
  GetDataSet()->UpdateBufferCount();
  UpdateRange();
}

// Example: dataset FActiveRecord 5 and FFirstRecord 3 give row 2.
int TDataLink::GetActiveRecord() const {
  if (!FDataSource || !GetDataSet()) return 0;
  if (FDataSource->GetState() == dsSetKey) return 0;
  return GetDataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int value) {
  if (!FDataSource || !GetDataSet()) return;
  if (FDataSource->GetState() == dsSetKey) return;
  GetDataSet()->FActiveRecord = value + FFirstRecord;
}

// Example: FRecordCount 10, FFirstRecord 3, FBufferCount 5 give 7, clipped to 5. With FFirstRecord
// 12 the negative count becomes 0.
int TDataLink::GetRecordCount() const {
  if (!FDataSource || !GetDataSet()) return 0;
  if (FDataSource->GetState() == dsSetKey) return 1;
  int count = GetDataSet()->FRecordCount - FFirstRecord;
  if (count > FBufferCount) count = FBufferCount;
  return count < 0 ? 0 : count;
}

// The result is FEditing, which changes only when the state event reaches UpdateState.
bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  return FEditing;
}

// FUpdating keeps DataEvent from calling RecordChanged while UpdateData writes fields. Finally
// clears it even when UpdateData throws.
void TDataLink::UpdateRecord() {
  FUpdating = true;
  auto restore = Finally([&] { FUpdating = false; });
  UpdateData();
}

int TDataLink::MoveBy(int distance) { return GetDataSet()->MoveBy(distance); }

bool TDataLink::GetBOF() const { return GetDataSet() && GetDataSet()->Bof(); }

bool TDataLink::GetEOF() const { return GetDataSet() && GetDataSet()->Eof(); }

// Editing needs an active link, an edit-mode state and no ReadOnly.
void TDataLink::UpdateState() {
  bool active = FDataSource && FDataSource->GetState() != dsInactive;
  SetActive(active);
  SetEditing(active && dsEditModes.Contains(FDataSource->GetState()) && !FReadOnly);
}

void TDataLink::SetActive(bool value) {
  if (FActive == value) return;
  FActive = value;
  if (value) {
    GetDataSet()->UpdateBufferCount();
    UpdateRange();
  } else {
    FFirstRecord = 0;
  }
  ActiveChanged();
}

// Unlike SetActive, this neither recomputes buffers nor moves the window. DataEvent uses it when
// controls are disabled.
void TDataLink::SetActiveState(bool value) {
  if (FActive == value) return;
  FActive = value;
  if (!value) FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (FEditing == value) return;
  FEditing = value;
  EditingChanged();
}

// Example: dataset buffers 10, FActiveRecord 7, link FBufferCount 3. minFirst is 5 and maxFirst is
// 7, so FFirstRecord 0 becomes 5. With FRecordCount 4, FActiveRecord 2 and FFirstRecord 2, only 2
// rows remain, so the window moves up to 1.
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

// Example: a full 10-buffer window with the active row 9 and the link's first row 7 (3 rows). Next
// sends info -1, first becomes 6, UpdateRange puts it back to 7, and the control is told it moved
// 1 record.
void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (event == deDisabledStateChange) {
    if (info != 0) UpdateState();
    else SetActiveState(false);
    return;
  }
  if (!FActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int count = 0;
      if (FDataSource->GetState() != dsSetKey) {
        // Info is the dataset's buffer shift; the distance a control sees is how far the
        // link's window moved over the records.
        int first = FFirstRecord + int(info);
        FFirstRecord = first;
        UpdateRange();
        count = FFirstRecord - first;
      }
      if (event == deDataSetChange) DataSetChanged();
      else if (event == deDataSetScroll) DataSetScrolled(count);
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
      FocusControl(reinterpret_cast<TField**>(info));
      break;
    default:
      break;
  }
}

// ==== TMasterDataLink ====

TMasterDataLink::TMasterDataLink(TDataSet* aDataSet) : FDataSet(aDataSet) {}

TMasterDataLink::~TMasterDataLink() = default;

void TMasterDataLink::SetFieldNames(const String& value) {
  if (FFieldNames == value) return;
  FFieldNames = value;
  ActiveChanged();
}

// FFields is rebuilt from the master dataset on every call. OnMasterChange fires only when active
// with key fields found; otherwise OnMasterDisable fires.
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

// FDataSet is the detail dataset, so the master's browse-mode check reaches the detail.
void TMasterDataLink::CheckBrowseMode() {
  if (FDataSet && FDataSet->GetActive()) FDataSet->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

// A change to a non-key field is ignored. A null field, from a scroll or dataset change through
// DataSetChanged, always counts.
void TMasterDataLink::RecordChanged(TField* field) {
  if (!OnMasterChange || !FDataSet || !FDataSet->GetActive()) return;
  if (GetDataSource()->GetState() == dsSetKey || FFields.isEmpty()) return;
  if (field && !FFields.contains(field)) return;
  OnMasterChange(this);
}
