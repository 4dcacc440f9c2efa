// MemTableEh, master/detail topic: a table that follows the current record of a master source,
// selecting its own records by the master's values (mdsOnSelfEh), re-reading its driver with the
// master's values as parameters (mdsOnProviderEh), or reading the driver once per master value
// and selecting from its own records after that (mdsOnSelfAfterProviderEh).
#include "grid/memtable/MemTableEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// The master link

TDataSet* TMasterDataLinkEh::GetDetailDataSet() const { return FDataSet; }

void TMasterDataLinkEh::SetFieldNames(const String& value) {
  // Setting new names re-runs ActiveChanged, which rebuilds the field list and notifies an open
  // detail table; an unchanged value does nothing.
  if (value == FFieldNames) return;
  FFieldNames = value;
  ActiveChanged();
}

void TMasterDataLinkEh::ActiveChanged() {
  // Rebuilds the list of master fields named by FFieldNames. If the lookup throws, the list is
  // left empty before the error passes on, so no half-built list remains.
  FFields.clear();
  if (GetActive()) {
    try {
      GetDataSet()->GetFieldList(FFields, FFieldNames);
    } catch (...) {
      FFields.clear();
      throw;
    }
  }
  // The detail is told only while it is open and not being destroyed. An active link reports a
  // master change, an inactive one a disable; the table's constructor routes both to MasterChange.
  if (!FDataSet->GetActive() || FDataSet->InState(csDestroying)) return;
  if (GetActive()) {
    if (OnMasterChange) OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLinkEh::CheckBrowseMode() {
  if (FDataSet->GetActive()) FDataSet->CheckBrowseMode();
}

void TMasterDataLinkEh::RecordChanged(TField* field) {
  // Changes are ignored while the master is in set-key state or the detail is closed.
  if (!GetDataSource() || GetDataSource()->GetState() == dsSetKey || !FDataSet->GetActive()) return;
  // A null field means the whole record changed and always counts; a single changed field counts
  // only if it is one of the master fields.
  if (field && !FFields.contains(field)) return;
  if (OnMasterChange) OnMasterChange();
}

// ---------------------------------------------------------------------------------------------
// Properties

TDataSource* TCustomMemTableEh::GetMasterSource() const { return FMasterDataLink->GetDataSource(); }

bool TCustomMemTableEh::CreatesMasterCycle(TDataSource* source) const {
  // Follows the chain of masters upwards from the proposed source; meeting this table again
  // would make it its own master.
  std::vector<const TDataSet*> seen;
  for (TDataSource* s = source; s;) {
    TDataSet* d = s->GetDataSet();
    // A source with no dataset ends the chain without a cycle.
    if (!d) return false;
    if (d == this) return true;
    // A dataset met twice is a loop above this table that does not include it, so the walk stops
    // here instead of going round forever. Example: source gives A, A's source gives B, and B's
    // source gives this table, so the result is true.
    if (std::find(seen.begin(), seen.end(), d) != seen.end()) return false;
    seen.push_back(d);
    s = d->GetDataSource();
  }
  return false;
}

void TCustomMemTableEh::SetMasterSource(TDataSource* value) {
  if (value == GetMasterSource()) return;
  // A source whose chain of masters leads back to this table is refused before the link changes.
  if (CreatesMasterCycle(value)) DatabaseError(QString::fromLatin1(DBConsts::SCircularDataLink), this);
  FMasterDataLink->SetDataSource(value);
  UpdateDetailMode(true);
}

String TCustomMemTableEh::GetMasterFields() const { return FMasterDataLink->GetFieldNames(); }

void TCustomMemTableEh::SetMasterFields(const String& value) {
  // The link ignores names that have not changed, but detail mode is still re-evaluated and
  // refreshed.
  FMasterDataLink->SetFieldNames(value);
  UpdateDetailMode(true);
}

void TCustomMemTableEh::SetDetailFields(const String& value) {
  if (value == FDetailFields) return;
  FDetailFields = value;
  UpdateDetailMode(true);
}

void TCustomMemTableEh::SetMasterDetailSide(TMasterDetailSideEh value) {
  if (value == FMasterDetailSide) return;
  FMasterDetailSide = value;
  // The mode is re-derived for the new side without refreshing, because the step below chooses
  // between reopening and refreshing.
  UpdateDetailMode(false);
  if (!FDetailMode || !GetActive()) return;
  // Provider mode must read the driver again with the master's values as parameters, so the table
  // is closed and reopened; the self sides only refresh.
  if (value == mdsOnProviderEh) {
    Close();
    Open();
  } else {
    Refresh();
  }
}

// ---------------------------------------------------------------------------------------------
// Detail mode

Variant TCustomMemTableEh::CurrentMasterValues() const {
  const QList<TField*>& fields = FMasterDataLink->GetFields();
  // With no master fields the result is an empty Variant, with one field it is that field's plain
  // value, and with several it is a variant array in field order, e.g. CustId and Year give
  // [CustId, Year].
  if (fields.isEmpty()) return Variant();
  if (fields.size() == 1) return fields.front()->GetAsVariant();
  QList<Variant> values;
  for (TField* f : fields) values << f->GetAsVariant();
  return VarArrayOf(values);
}

namespace {

bool MasterValuesEqual(const Variant& a, const Variant& b) {
  // A scalar never equals an array, so a one-field value never matches a one-element array.
  if (a.IsArray() != b.IsArray()) return false;
  if (!a.IsArray()) return VarEquals(a, b);
  // Arrays match only if they have the same bounds in dimension 1 and each pair of elements is
  // equal under VarEquals.
  if (a.LowBound(1) != b.LowBound(1) || a.HighBound(1) != b.HighBound(1)) return false;
  for (int i = a.LowBound(1); i <= a.HighBound(1); i++)
    if (!VarEquals(a.GetElement(i), b.GetElement(i))) return false;
  return true;
}

}  // namespace

bool TCustomMemTableEh::RecordMatchesMaster(TMemoryRecordEh* rec) const {
  // Compares the record's detail-field values with the master values cached by the last mode
  // update.
  const Variant values = rec->GetDataValues(FDetailFields, dvvValueEh);
  return MasterValuesEqual(values, FMasterValues);
}

void TCustomMemTableEh::UpdateDetailMode(bool refresh) {
  bool on = false;
  // The provider side needs only an active link because the driver does the selecting. The self
  // sides also need non-blank detail fields and at least one resolved master field.
  if (FMasterDetailSide == mdsOnProviderEh)
    on = FMasterDataLink->GetActive();
  else
    on = !FDetailFields.trimmed().isEmpty() && FMasterDataLink->GetActive() && !FMasterDataLink->GetFields().isEmpty();
  const bool changed = on != FDetailMode;
  FDetailMode = on;
  // Master values are cached only for the self sides, and leaving detail mode clears them.
  if (on && FMasterDetailSide != mdsOnProviderEh)
    FMasterValues = CurrentMasterValues();
  else if (!on)
    FMasterValues = Variant();
  // Nothing more happens when no refresh was asked for, the table is closed, or the mode stayed
  // off; a mode that stays on still refreshes. mdsOnSelfEh reselects its own records, and the
  // other sides go through RefreshParams.
  if (!refresh || !GetActive() || (!changed && !on)) return;
  if (FMasterDetailSide == mdsOnSelfEh)
    Refresh();
  else
    RefreshParams();
}

void TCustomMemTableEh::MasterChange() {
  // The old mode and values are saved first because UpdateDetailMode overwrites FMasterValues, and
  // the comparison below needs the previous values.
  const bool wasOn = FDetailMode;
  const Variant oldValues = FMasterValues;
  UpdateDetailMode(false);
  if (!GetActive()) return;
  if (FMasterDetailSide == mdsOnProviderEh) {
    // The provider side always goes to RefreshParams, which reopens only when the driver reports
    // that its parameters changed.
    RefreshParams();
    return;
  }
  const Variant values = CurrentMasterValues();
  const bool differs = FDetailMode && !MasterValuesEqual(values, oldValues);
  // Nothing happens when the mode is unchanged and the values are equal, e.g. when the master
  // moves between two records with the same key.
  if (wasOn == FDetailMode && !differs) return;
  FMasterValues = FDetailMode ? values : Variant();
  if (FMasterDetailSide == mdsOnSelfAfterProviderEh)
    RefreshParams();
  else
    Refresh();
}

const std::vector<TMemoryRecordEh*>* TCustomMemTableEh::GetPrefilteredList() const {
  // The view's OnGetPrefilteredList hook gets the index-matched subset only while
  // FPrefilteredListInUse is set, and null otherwise.
  return FPrefilteredListInUse ? &FPrefilteredList : nullptr;
}

void TCustomMemTableEh::FillPrefilteredList() {
  FPrefilteredList.clear();
  FPrefilteredListInUse = false;
  // A prefilter is built only in self-side detail mode and only when an active index exists for
  // exactly the detail fields; otherwise the flag stays false.
  if (!FDetailMode || FMasterDetailSide == mdsOnProviderEh) return;
  TRecordsListEh* list = ActiveMemTableData()->GetRecordsList();
  TMTIndexEh* index = list->IndexesItems()->GetIndexForFields(FDetailFields);
  if (!index || !index->GetActive()) return;
  index->FillMatchedRecsList(FMasterValues, FPrefilteredList);
  // The view keeps the records list's order.
  std::sort(FPrefilteredList.begin(), FPrefilteredList.end(),
            [](TMemoryRecordEh* a, TMemoryRecordEh* b) { return a->GetIndex() < b->GetIndex(); });
  FPrefilteredListInUse = true;
}

// ---------------------------------------------------------------------------------------------
// Parameters of the driver

void TCustomMemTableEh::SetParams(TParams* value) { FParams->Assign(value); }

void TCustomMemTableEh::SetParamsFromCursor() {
  TDataSource* source = GetMasterSource();
  TDataSet* master = source ? source->GetDataSet() : nullptr;
  // This needs an open master that is not in set-key state, and a driver.
  if (!master || !master->GetActive() || master->GetState() == dsSetKey || !FDataDriver) return;
  FDataDriver->SetReaderParamsFromCursor(master);
  // Under mdsOnSelfAfterProviderEh the master value is recorded, so RefreshParams does not read
  // the driver again for it.
  if (FMasterDetailSide == mdsOnSelfAfterProviderEh)
    FFetchedMasterValues->Add(new TSortedVarItemEh(CurrentMasterValues()));
}

void TCustomMemTableEh::RefreshParams() {
  TDataSource* source = GetMasterSource();
  TDataSet* master = source ? source->GetDataSet() : nullptr;
  if (!master || !master->GetActive() || master->GetState() == dsSetKey || !FDataDriver) return;
  // Controls stay disabled for the whole step; the guard re-enables them even if a step throws.
  DisableControls();
  auto enable = Finally([this] { EnableControls(); });
  if (FMasterDetailSide == mdsOnProviderEh) {
    // The table reopens only when the driver reports that the new master values changed its
    // parameters.
    if (FDataDriver->RefreshReaderParamsFromCursor(master)) {
      Close();
      Open();
    }
    return;
  }
  // mdsOnSelfEh neither reads the driver nor refreshes here.
  if (FMasterDetailSide != mdsOnSelfAfterProviderEh) return;
  // For a master value not fetched before, the remaining records of the current reader are read,
  // the reader is closed, the parameters are set and recorded, and a new reader is taken.
  // EndRecordsViewUpdate(false) runs even on error.
  if (!FFetchedMasterValues->VarInList(CurrentMasterValues())) {
    // The records of the previous master value are all taken before the reader is replaced.
    BeginRecordsViewUpdate();
    {
      auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
      DoFetchRecords(-1);
      FDataDriver->ConsumerClosed(this);
      SetParamsFromCursor();
      FDataDriver->GetDataReader();
    }
  }
  // The selection is then rebuilt from the table's own records, which now hold the records of
  // every master value fetched so far.
  Refresh();
}
