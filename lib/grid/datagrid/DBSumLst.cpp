// The footer-sum producer: takes over a dataset's record events and keeps sums, averages and
// counts of its fields up to date (see DBSumLst.h).
#include "grid/datagrid/DBSumLst.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "db/Fields.h"
#include "grid/base/VeDizVCL.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"

// ---- checked arithmetic ----

Currency SumAddChecked(Currency t, Currency a) {
  // Adds the raw 64-bit values and throws EOverflow when the result would not fit, so a total that
  // runs past the Currency range fails loudly instead of wrapping round to a wrong amount.
  std::int64_t r = 0;
  if (__builtin_add_overflow(t.Raw(), a.Raw(), &r)) throw EOverflow();
  return Currency::FromRaw(r);
}

namespace {

// Subtraction with the same overflow check; the incremental updates use it to take a record's old
// share out of a total before its new value is added.
Currency SumSubChecked(Currency t, Currency a) {
  std::int64_t r = 0;
  if (__builtin_sub_overflow(t.Raw(), a.Raw(), &r)) throw EOverflow();
  return Currency::FromRaw(r);
}

/// A field value as an amount; null counts as 0.
Currency ValueAsCurrency(const Variant& v) {
  // Null and empty both give a zero amount, so such a record adds nothing to a sum or an average's
  // accumulator; any type other than currency is converted through a double first.
  if (v.IsNull() || v.IsEmpty()) return Currency();
  if (v.VarType() == varCurrency) return v.ToCurrency();
  return Currency(v.ToDouble());
}

// A count of zero gives 0 instead of dividing by zero. The count holds only non-null values, so
// for values 10, null and 20 the accumulator is 30, the count 2 and the average 15.
Currency Average(Currency accumulator, int count) {
  if (count == 0) return Currency();
  return accumulator / Currency(count);
}

}  // namespace

// ---- TDBSum ----

TDBSum::TDBSum(TCollection* collection) : TCollectionItem(collection) {}

// Operation and field name go through their setters, which call Changed only when a value differs;
// the record share and the result are copied directly.
void TDBSum::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TDBSum*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  SetGroupOperation(s->FGroupOperation);
  SetFieldName(s->FFieldName);
  FRecordShare = s->FRecordShare;
  FResultValue = s->FResultValue;
}

// An equal name returns early, so assigning the same value causes no Changed and no recalculation.
void TDBSum::SetFieldName(const String& value) {
  if (value == FFieldName) return;
  FFieldName = value;
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation value) {
  if (value == FGroupOperation) return;
  FGroupOperation = value;
  Changed(false);
}

// ---- TDBSumCollection ----

TDBSumCollection::TDBSumCollection(TDBSumListProducer* aOwner)
    : TCollection(TCollectionItemClass::Of<TDBSum>(), aOwner), FProducer(aOwner) {}

// Linear scan returning the first item whose operation matches exactly and whose field name
// matches case-insensitively through AnsiCompareText; with duplicates the earlier item wins, and
// no match gives nullptr.
TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation operation, const String& fieldName) const {
  for (int i = 0; i < GetCount(); i++) {
    TDBSum* s = GetItem(i);
    if (s->GetGroupOperation() == operation && AnsiCompareText(s->GetFieldName(), fieldName) == 0) return s;
  }
  return nullptr;
}

// Any item change leads to the producer's Update, which runs a full pass unless the owner is
// loading or being destroyed.
void TDBSumCollection::Update(TCollectionItem*) {
  if (FProducer) FProducer->Update();
}

// The bookmark list has no dataset of its own and always asks the producer for its current one.
TDataSet* TSLBookmarkListEh::GetDataSet() { return FProducer->GetDataSet(); }

// ---- the producer ----

/// The handler the producer installs in a dataset event: a typed callable, so that the
/// producer can tell whether the dataset still holds its own handler before giving the saved
/// one back.
struct TDBSumListProducer::THook {
  // The producer and member pointer let ReturnEvents find the handler through target<THook> and
  // check that it belongs to this very producer.
  TDBSumListProducer* Producer;
  void (TDBSumListProducer::*Method)(TDataSet*);
  void operator()(TDataSet* dataSet) const { (Producer->*Method)(dataSet); }
};

// The owner may be null; OwnerAllowsWork then lets every operation go ahead.
TDBSumListProducer::TDBSumListProducer(TComponent* aOwner)
    : FOwnerComponent(aOwner),
      FSumCollection(std::make_unique<TDBSumCollection>(this)),
      FRecordBookmarks(std::make_unique<TSLBookmarkListEh>(this)) {}

// Deactivate(false) gives the dataset handlers back without clearing results; the bookmark list
// goes before the sum items, which are destroyed when the moved-out local leaves scope at the end
// of the body.
TDBSumListProducer::~TDBSumListProducer() {
  Deactivate(false);
  FRecordBookmarks.reset();
  auto items = std::move(FSumCollection);
}

bool TDBSumListProducer::OwnerLoading() const {
  return FOwnerComponent && FOwnerComponent->InState(csLoading);
}

// Without an owner work is always allowed; while the owner loads it never is; at design time only
// when FDesignTimeActive is set.
bool TDBSumListProducer::OwnerAllowsWork() const {
  if (!FOwnerComponent) return true;
  if (FOwnerComponent->InState(csLoading)) return false;
  return !FOwnerComponent->InState(csDesigning) || FDesignTimeActive;
}

// SetActive runs before SetDataSet, so when the source is active the new dataset is hooked by
// SetDataSet's reactivation; SetExternalRecalc then recalculates only if the flag changed.
void TDBSumListProducer::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TDBSumListProducer*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  SetActive(s->GetActive());
  SetDataSet(s->GetDataSet());
  SetExternalRecalc(s->GetExternalRecalc());
  FSumCollection->Assign(s->GetSumCollection());
  SumListChanged = s->SumListChanged;
  SetVirtualRecords(s->GetVirtualRecords());
  OnAfterRecalcAll = s->OnAfterRecalcAll;
  OnRecalcAll = s->OnRecalcAll;
}

// FActive is set even when the owner does not allow work yet, so Loaded can complete the take-over
// later.
void TDBSumListProducer::Activate(bool recalc) {
  FActive = true;
  if (!OwnerAllowsWork()) return;
  SetDataSetEvents();
  if (recalc) RecalcAll();
}

// Results are cleared only when clear is true; the destructor passes false so the last values stay
// as they were.
void TDBSumListProducer::Deactivate(bool clear) {
  FActive = false;
  if (!OwnerAllowsWork()) return;
  ReturnEvents();
  if (clear) ClearSumValues();
}

void TDBSumListProducer::SetActive(bool value) {
  if (value == FActive) return;
  if (value)
    Activate(true);
  else
    Deactivate(true);
}

// When asked for the same dataset while that dataset is being destroyed, its handlers are given
// back and the pointer dropped before anything else.
void TDBSumListProducer::SetDataSet(TDataSet* value) {
  if (value == FDataSet && FDataSet && FDataSet->InState(csDestroying)) {
    ReturnEvents();
    FDataSet = nullptr;
  }
  if (value == FDataSet) return;
  // While the owner loads (or is designed without FDesignTimeActive) only the pointer is stored;
  // nothing is hooked or cleared.
  if (!OwnerAllowsWork()) {
    FDataSet = value;
    return;
  }
  // The old dataset is unhooked and its results cleared, and the new one is hooked and fully
  // recalculated only if the producer was active.
  bool wasActive = FActive;
  Deactivate(true);
  FDataSet = value;
  if (wasActive) Activate(true);
}

// Completes an activation that Activate left half done while the owner was loading.
void TDBSumListProducer::Loaded() {
  if (FDataSet && FActive) Activate(true);
}

// Any change reruns RecalcAll; with the flag set, a pass stops after OnRecalcAll, leaving the
// values to that handler.
void TDBSumListProducer::SetExternalRecalc(bool value) {
  if (value == FExternalRecalc) return;
  FExternalRecalc = value;
  RecalcAll();
}

// Only switching the flag on forces a pass, because the bookmark list for record numbering is
// built only during a pass.
void TDBSumListProducer::SetVirtualRecords(bool value) {
  if (value == FVirtualRecords) return;
  FVirtualRecords = value;
  if (value) RecalcAll();
}

// The items of value are copied into the own collection; value itself is not kept.
void TDBSumListProducer::SetSumCollection(TDBSumCollection* value) { FSumCollection->Assign(value); }

void TDBSumListProducer::Update() {
  if (FOwnerComponent && (FOwnerComponent->InState(csLoading) || FOwnerComponent->InState(csDestroying))) return;
  RecalcAll();
}

void TDBSumListProducer::DoSumListChanged() { Fire(SumListChanged); }

// All four accumulators of each item are reset before the change event fires once.
void TDBSumListProducer::ClearSumValues() {
  for (int i = 0; i < FSumCollection->GetCount(); i++) {
    TDBSum* s = FSumCollection->GetItem(i);
    s->FResultValue = Currency();
    s->FRecordShare = Currency();
    s->FAvgAccumulator = Currency();
    s->FNonNullCount = 0;
  }
  DoSumListChanged();
}

// ---- taking over the events ----

void TDBSumListProducer::SetDataSetEvents() {
  // FHooked makes the take-over happen once per hook-up, and it needs a dataset.
  if (!FDataSet || FHooked) return;
  // The master is found through a property named MasterSource; a dataset without that property
  // gets no master and no master hook.
  FMasterSourceInfo = GetPropInfo(FDataSet, QStringLiteral("MasterSource"));
  FMaster = FMasterSourceInfo ? GetMasterDataSet(FDataSet, *FMasterSourceInfo) : nullptr;
  auto hook = [this](void (TDBSumListProducer::*m)(TDataSet*)) { return TDataSetNotifyEvent(THook{this, m}); };
  // The application's handlers are saved first, so every producer handler can still call them.
  FSavedAfterEdit = FDataSet->AfterEdit;
  FSavedAfterInsert = FDataSet->AfterInsert;
  FSavedAfterOpen = FDataSet->AfterOpen;
  FSavedAfterPost = FDataSet->AfterPost;
  FSavedAfterScroll = FDataSet->AfterScroll;
  FSavedBeforeDelete = FDataSet->BeforeDelete;
  FSavedAfterDelete = FDataSet->AfterDelete;
  FSavedAfterClose = FDataSet->AfterClose;
  FSavedAfterCancel = FDataSet->AfterCancel;
  FDataSet->AfterEdit = hook(&TDBSumListProducer::DataSetAfterEdit);
  FDataSet->AfterInsert = hook(&TDBSumListProducer::DataSetAfterInsert);
  FDataSet->AfterOpen = hook(&TDBSumListProducer::DataSetAfterOpen);
  FDataSet->AfterPost = hook(&TDBSumListProducer::DataSetAfterPost);
  FDataSet->AfterScroll = hook(&TDBSumListProducer::DataSetAfterScroll);
  FDataSet->BeforeDelete = hook(&TDBSumListProducer::DataSetBeforeDelete);
  FDataSet->AfterDelete = hook(&TDBSumListProducer::DataSetAfterDelete);
  FDataSet->AfterClose = hook(&TDBSumListProducer::DataSetAfterClose);
  FDataSet->AfterCancel = hook(&TDBSumListProducer::DataSetAfterCancel);
  // A scroll in the master changes which detail records exist, so the master's AfterScroll is
  // taken over as well.
  if (FMaster) {
    FSavedMasterAfterScroll = FMaster->AfterScroll;
    FMaster->AfterScroll = hook(&TDBSumListProducer::MasterDataSetAfterScroll);
  }
  FHooked = true;
}

void TDBSumListProducer::ReturnEvents() {
  if (!FDataSet || !FHooked) return;
  // A handler is given back only while the dataset still holds the producer's own: one that
  // the application installed after the take-over stays where it is.
  auto giveBack = [this](TDataSetNotifyEvent& event, TDataSetNotifyEvent& saved) {
    const THook* h = event ? event.target<THook>() : nullptr;
    if (h && h->Producer == this) event = saved;
    // The saved handler is dropped in both cases so nothing keeps calling it after the hook-up
    // ends.
    saved = nullptr;
  };
  giveBack(FDataSet->AfterEdit, FSavedAfterEdit);
  giveBack(FDataSet->AfterInsert, FSavedAfterInsert);
  giveBack(FDataSet->AfterOpen, FSavedAfterOpen);
  giveBack(FDataSet->AfterPost, FSavedAfterPost);
  giveBack(FDataSet->AfterScroll, FSavedAfterScroll);
  giveBack(FDataSet->BeforeDelete, FSavedBeforeDelete);
  giveBack(FDataSet->AfterDelete, FSavedAfterDelete);
  giveBack(FDataSet->AfterClose, FSavedAfterClose);
  giveBack(FDataSet->AfterCancel, FSavedAfterCancel);
  if (FMaster) giveBack(FMaster->AfterScroll, FSavedMasterAfterScroll);
  FSavedMasterAfterScroll = nullptr;
  FMaster = nullptr;
  FMasterSourceInfo.reset();
  FHooked = false;
  // A pending delete and the bookmark list belong to this hook-up and must not carry over to the
  // next one.
  FDeletePending = false;
  FRecordBookmarks->Clear();
}

// Unhooks the old master only if it still holds the producer's handler, then looks MasterSource up
// again and hooks whatever master it now names.
void TDBSumListProducer::ResetMasterInfo() {
  if (FMaster) {
    const THook* h = FMaster->AfterScroll ? FMaster->AfterScroll.target<THook>() : nullptr;
    if (h && h->Producer == this) FMaster->AfterScroll = FSavedMasterAfterScroll;
    FSavedMasterAfterScroll = nullptr;
    FMaster = nullptr;
  }
  if (!FDataSet) return;
  FMasterSourceInfo = GetPropInfo(FDataSet, QStringLiteral("MasterSource"));
  FMaster = FMasterSourceInfo ? GetMasterDataSet(FDataSet, *FMasterSourceInfo) : nullptr;
  if (FMaster) {
    FSavedMasterAfterScroll = FMaster->AfterScroll;
    FMaster->AfterScroll = TDataSetNotifyEvent(THook{this, &TDBSumListProducer::MasterDataSetAfterScroll});
  }
}

// ---- the complete pass ----

Variant TDBSumListProducer::FieldValue(const TDBSum* item) const {
  return FDataSet->FieldByName(item->FFieldName)->GetAsVariant();
}

// Nothing happens unless the producer is active, hooked, allowed to work and its dataset is open.
void TDBSumListProducer::RecalcAll() {
  if (!OwnerAllowsWork() || !FActive || !FDataSet || !FDataSet->GetActive() || !FHooked) return;
  // A pass moves through the dataset, which would post or cancel a record being edited: it
  // waits for the edit to end instead.
  if (FDataSet->GetState() == dsEdit || FDataSet->GetState() == dsInsert) {
    FRecalcPending = true;
    return;
  }
  // Finally runs even when a pass throws, for example EOverflow, so the filter snapshot, FInRecalc
  // and the change event are always brought up to date.
  FRecalcPending = false;
  auto snapshot = Finally([&] {
    // The snapshot lets DataSetAfterScroll recognise a later change of filter.
    FLastFiltered = FDataSet->GetFiltered();
    FLastFilter = FDataSet->GetFilter();
    FInRecalc = false;
    DoSumListChanged();
  });
  ClearSumValues();
  // The cached search position is reset because the bookmark list is about to be rebuilt.
  FLastIndex = -1;
  Fire(OnRecalcAll);
  // With external recalculation, OnRecalcAll has to fill the values itself and OnAfterRecalcAll is
  // not fired.
  if (FExternalRecalc) return;
  // When no item is working and no bookmark list is needed, the dataset is not walked and all
  // values stay cleared.
  if (NeedsRecordPass()) RecalcByRecordPass();
  Fire(OnAfterRecalcAll);
}

bool TDBSumListProducer::NeedsRecordPass() {
  // A pass is needed to build the bookmark list in virtual mode, or for any working item.
  bool needPass = !FDataSet->IsSequenced() && FVirtualRecords;
  for (int i = 0; i < FSumCollection->GetCount(); i++)
    needPass = needPass || FSumCollection->GetItem(i)->IsWorking();
  return needPass;
}

void TDBSumListProducer::RecalcByRecordPass() {
  // Fields are looked up once per pass; an empty field name leaves nullptr, which counting treats
  // as count every record and sum or average skip.
  std::vector<TField*> fields(FSumCollection->GetCount(), nullptr);
  for (int i = 0; i < FSumCollection->GetCount(); i++) {
    TDBSum* s = FSumCollection->GetItem(i);
    if (!s->FFieldName.isEmpty()) fields[i] = FDataSet->FieldByName(s->FFieldName);
  }
  // The current position is restored after the walk; if the bookmark is empty or no longer valid,
  // the dataset ends on its first record.
  TBookmark saved = FDataSet->GetBookmark();
  bool keepList = !FDataSet->IsSequenced() && FVirtualRecords;
  // Controls are disabled so the walk is not shown, and Finally re-enables them even when a step
  // throws.
  FDataSet->DisableControls();
  auto enable = Finally([&] { FDataSet->EnableControls(); });
  FRecordBookmarks->Clear();
  // Set so that the AfterScroll events raised by First and Next do not start a nested RecalcAll.
  FInRecalc = true;
  FDataSet->First();
  while (!FDataSet->Eof()) {
    for (int i = 0; i < FSumCollection->GetCount(); i++) AddRecordToSum(FSumCollection->GetItem(i), fields[i]);
    // Bookmarks are appended in dataset order, so the list stays sorted; FindVirtualRecord and
    // InsertPendingBookmark rely on that order.
    if (keepList) FRecordBookmarks->AppendItem(FDataSet->GetBookmark());
    FDataSet->Next();
  }
  if (!saved.isEmpty() && FDataSet->BookmarkValid(saved))
    FDataSet->GotoBookmark(saved);
  else
    FDataSet->First();
  // Averages are divided only once, after every record was added.
  for (int i = 0; i < FSumCollection->GetCount(); i++) {
    TDBSum* s = FSumCollection->GetItem(i);
    if (s->FGroupOperation == goAvg) s->FResultValue = Average(s->FAvgAccumulator, s->FNonNullCount);
  }
}

// Null leaves a sum unchanged; for an average a null adds 0 to the accumulator but not to the
// count; counting counts non-null values, or every record when no field is set.
void TDBSumListProducer::AddRecordToSum(TDBSum* s, TField* f) {
  switch (s->FGroupOperation) {
    case goSum:
      if (f && !f->IsNull()) s->FResultValue = SumAddChecked(s->FResultValue, ValueAsCurrency(f->GetAsVariant()));
      break;
    case goAvg:
      if (!f) break;
      if (!f->IsNull()) s->FNonNullCount++;
      s->FAvgAccumulator = SumAddChecked(s->FAvgAccumulator, ValueAsCurrency(f->GetAsVariant()));
      break;
    case goCount:
      if (!f || !f->IsNull()) s->FResultValue = SumAddChecked(s->FResultValue, Currency(1));
      break;
  }
}

// ---- incremental updates ----

void TDBSumListProducer::DataSetAfterEdit(TDataSet* dataSet) {
  // The current value is stored as the record's share before it changes, so AfterPost can take it
  // out again; for counting the share is 1 or 0.
  if (FActive) {
    for (int i = 0; i < FSumCollection->GetCount(); i++) {
      TDBSum* s = FSumCollection->GetItem(i);
      if (!s->IsWorking()) continue;
      if (s->FGroupOperation == goCount) {
        s->FRecordShare = (!s->FFieldName.isEmpty() && FieldValue(s).IsNull()) ? Currency() : Currency(1);
      } else {
        Variant v = FieldValue(s);
        s->FRecordShare = ValueAsCurrency(v);
        s->FRecordOldValue = v;
      }
    }
  }
  if (FSavedAfterEdit) FSavedAfterEdit(dataSet);
}

// A new record has no earlier contribution: share 0 and old value Null, so AfterPost adds the full
// new value and an average counts it if it is non-null.
void TDBSumListProducer::DataSetAfterInsert(TDataSet* dataSet) {
  if (FActive) {
    for (int i = 0; i < FSumCollection->GetCount(); i++) {
      TDBSum* s = FSumCollection->GetItem(i);
      if (!s->IsWorking()) continue;
      s->FRecordShare = Currency();
      if (s->FGroupOperation != goCount) s->FRecordOldValue = Null();
    }
    // In virtual mode the bookmark is appended now, or, when the new record has none yet, placed
    // in order after the post.
    if (!FDataSet->IsSequenced() && FVirtualRecords) {
      TBookmark b = FDataSet->GetBookmark();
      if (!b.isEmpty())
        FRecordBookmarks->AppendItem(b);
      else
        FInsertPending = true;
    }
  }
  if (FSavedAfterInsert) FSavedAfterInsert(dataSet);
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* dataSet) {
  // A pass that was refused during the edit runs now as a full pass instead of the incremental
  // step; the pass rebuilds the list, so the pending insert is dropped.
  if (FActive && FRecalcPending) {
    FInsertPending = false;
    RecalcAll();
  } else if (FActive) {
    for (int i = 0; i < FSumCollection->GetCount(); i++) {
      TDBSum* s = FSumCollection->GetItem(i);
      if (!s->IsWorking()) continue;
      switch (s->FGroupOperation) {
        case goSum: {
          Variant v = FieldValue(s);
          // Example: total 100, old share 30, new value 45 gives 100 - 30 + 45 = 115.
          s->FResultValue = SumAddChecked(SumSubChecked(s->FResultValue, s->FRecordShare), ValueAsCurrency(v));
          break;
        }
        case goAvg: {
          Variant v = FieldValue(s);
          bool oldNull = s->FRecordOldValue.IsNull() || s->FRecordOldValue.IsEmpty();
          // The non-null count changes only when the value's nullness changes: old null and new 5
          // adds one, old 5 and new null takes one away.
          if (v.IsNull() && !oldNull) s->FNonNullCount--;
          if (!v.IsNull() && oldNull) s->FNonNullCount++;
          s->FAvgAccumulator = SumAddChecked(SumSubChecked(s->FAvgAccumulator, s->FRecordShare), ValueAsCurrency(v));
          s->FResultValue = Average(s->FAvgAccumulator, s->FNonNullCount);
          break;
        }
        case goCount: {
          Currency one = (!s->FFieldName.isEmpty() && FieldValue(s).IsNull()) ? Currency() : Currency(1);
          s->FResultValue = SumAddChecked(SumSubChecked(s->FResultValue, s->FRecordShare), one);
          break;
        }
      }
      // The record's share is now part of the result; a second post without a new edit
      // must not take it away again.
      s->FRecordShare = Currency();
    }
    if (!FDataSet->IsSequenced() && FVirtualRecords && FInsertPending) InsertPendingBookmark();
    DoSumListChanged();
  }
  if (FSavedAfterPost) FSavedAfterPost(dataSet);
}

// Starts at the last found index and walks back while the entry before is later than b, else
// forward past entries earlier than b. Example: list A, C, E, start 0, b = D: moves past A and C
// and inserts at 2.
void TDBSumListProducer::InsertPendingBookmark() {
  FInsertPending = false;
  TBookmark b = FDataSet->GetBookmark();
  if (b.isEmpty()) return;
  int n = FRecordBookmarks->Count();
  int i = (FLastIndex < 0 || FLastIndex >= n) ? 0 : FLastIndex;
  if (n > 0 && DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(i), b) > 0) {
    while (i > 0 && DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(i - 1), b) > 0) i--;
  } else {
    while (i < n && DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(i), b) < 0) i++;
  }
  FRecordBookmarks->InsertItem(i, b);
}

// Here the application's handler runs first; the shares are read now because the record's values
// are gone after the delete.
void TDBSumListProducer::DataSetBeforeDelete(TDataSet* dataSet) {
  if (FSavedBeforeDelete) FSavedBeforeDelete(dataSet);
  if (!FActive) return;
  // The record's contribution is taken away only once the delete went through (AfterDelete),
  // so a delete that fails leaves every aggregate as it was.
  for (int i = 0; i < FSumCollection->GetCount(); i++) {
    TDBSum* s = FSumCollection->GetItem(i);
    if (!s->IsWorking()) continue;
    if (s->FGroupOperation == goCount) {
      s->FPendingDeleteShare = (s->FFieldName.isEmpty() || !FieldValue(s).IsNull()) ? Currency(1) : Currency();
    } else {
      Variant v = FieldValue(s);
      s->FPendingDeleteShare = ValueAsCurrency(v);
      s->FPendingDeleteNonNull = !v.IsNull();
    }
  }
  // Only in virtual mode is the bookmark kept, to remove the record from the list afterwards.
  FDeletedBookmark = VirtualMode() ? FDataSet->GetBookmark() : TBookmark();
  FDeletePending = true;
}

void TDBSumListProducer::DataSetAfterDelete(TDataSet* dataSet) {
  // Shares are applied only when BeforeDelete recorded them while active.
  if (FDeletePending && FActive) {
    FDeletePending = false;
    for (int i = 0; i < FSumCollection->GetCount(); i++) {
      TDBSum* s = FSumCollection->GetItem(i);
      if (!s->IsWorking()) continue;
      switch (s->FGroupOperation) {
        case goSum:
          s->FResultValue = SumSubChecked(s->FResultValue, s->FPendingDeleteShare);
          break;
        case goAvg:
          s->FAvgAccumulator = SumSubChecked(s->FAvgAccumulator, s->FPendingDeleteShare);
          if (s->FPendingDeleteNonNull) s->FNonNullCount--;
          s->FResultValue = Average(s->FAvgAccumulator, s->FNonNullCount);
          break;
        case goCount:
          s->FResultValue = SumSubChecked(s->FResultValue, s->FPendingDeleteShare);
          break;
      }
    }
    if (VirtualMode() && !FDeletedBookmark.isEmpty()) {
      int pos = FindVirtualRecord(FDeletedBookmark);
      if (pos >= 0) FRecordBookmarks->DeleteItem(pos);
    }
    FDeletedBookmark.clear();
    DoSumListChanged();
  }
  // Cleared in every case, so stale shares never reach the next delete.
  FDeletePending = false;
  if (FSavedAfterDelete) FSavedAfterDelete(dataSet);
}

// A newly opened dataset gets a full pass.
void TDBSumListProducer::DataSetAfterOpen(TDataSet* dataSet) {
  if (FActive) RecalcAll();
  if (FSavedAfterOpen) FSavedAfterOpen(dataSet);
}

// The bookmark list and a pending delete are dropped on close even while inactive.
void TDBSumListProducer::DataSetAfterClose(TDataSet* dataSet) {
  if (FActive) {
    ClearSumValues();
    DoSumListChanged();
    FInRecalc = false;
  }
  FDeletePending = false;
  FRecordBookmarks->Clear();
  if (FSavedAfterClose) FSavedAfterClose(dataSet);
}

// The abandoned edit's shares are not used; a pass that waited for the edit to end runs now.
void TDBSumListProducer::DataSetAfterCancel(TDataSet* dataSet) {
  if (FSavedAfterCancel) FSavedAfterCancel(dataSet);
  FInsertPending = false;
  if (FActive && FRecalcPending) RecalcAll();
}

// Scrolling alone leaves totals as they are; only a change of filter flag or filter text since the
// last pass forces a new one.
void TDBSumListProducer::DataSetAfterScroll(TDataSet* dataSet) {
  if (FSavedAfterScroll) FSavedAfterScroll(dataSet);
  if (!FActive || FInRecalc) return;
  bool filtered = FDataSet->GetFiltered();
  if (filtered != FLastFiltered || (filtered && FDataSet->GetFilter() != FLastFilter)) RecalcAll();
}

// Each master scroll means a new detail set, so a full pass follows unless a pass is already
// running.
void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet* dataSet) {
  if (FSavedMasterAfterScroll) FSavedMasterAfterScroll(dataSet);
  if (FActive && !FInRecalc) RecalcAll();
}

// ---- record numbering ----

bool TDBSumListProducer::VirtualMode() const {
  // Virtual numbering needs an unsequenced dataset, the flag and an active producer.
  return FDataSet && !FDataSet->IsSequenced() && FVirtualRecords && FActive;
}

int TDBSumListProducer::RecordCount() {
  if (VirtualMode()) return FRecordBookmarks->Count();
  return FDataSet ? FDataSet->GetRecordCount() : 0;
}

int TDBSumListProducer::GetRecNo() {
  // Record numbers are 1-based; a record missing from the list gives -1 + 1 = 0.
  if (VirtualMode()) return FindVirtualRecord(FDataSet->GetBookmark()) + 1;
  return FDataSet ? FDataSet->GetRecNo() : 0;
}

void TDBSumListProducer::SetRecNo(int value) {
  if (!FDataSet) return;
  if (VirtualMode()) {
    // Numbers outside 1 to the list's count are ignored.
    if (value >= 1 && value <= FRecordBookmarks->Count()) FDataSet->GotoBookmark(FRecordBookmarks->GetItem(value - 1));
    return;
  }
  FDataSet->SetRecNo(value);
}

bool TDBSumListProducer::IsSequenced() {
  if (FDataSet && FDataSet->IsSequenced()) return true;
  // In virtual mode numbering is offered once the list has entries or the dataset is empty, both
  // Bof and Eof.
  if (FDataSet && FVirtualRecords && FActive)
    return FRecordBookmarks->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof());
  return false;
}

// Compares at the cached index, then walks one way only, updating the cache at each step. Example:
// five entries, cache 3, target at 1: the entry at 3 is later, so it checks 3, 2, 1 and returns 1;
// walking off either end gives -1.
int TDBSumListProducer::FindVirtualRecord(const TBookmark& bookmark) {
  int n = FRecordBookmarks->Count();
  if (n == 0 || bookmark.isEmpty()) return -1;
  int i = (FLastIndex < 0 || FLastIndex >= n) ? 0 : FLastIndex;
  int c = DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(i), bookmark);
  int step = c > 0 ? -1 : 1;
  while (i >= 0 && i < n) {
    FLastIndex = i;
    if (DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(i), bookmark) == 0) return i;
    i += step;
  }
  return -1;
}

// ---- TDBSumList ----

TDBSumList::TDBSumList(TComponent* aOwner)
    : TComponent(aOwner), FProducer(std::make_unique<TDBSumListProducer>(this)) {}

// The producer, which holds a pointer to this component as its owner, gives its handlers back
// while the component still exists.
TDBSumList::~TDBSumList() { FProducer.reset(); }

void TDBSumList::SetDataSet(TDataSet* value) {
  FProducer->SetDataSet(value);
  // FreeNotification makes Notification arrive with opRemove when the dataset is destroyed, which
  // then unhooks it.
  if (value) value->FreeNotification(this);
}

// The producer's Loaded runs after the base's, completing an activation deferred during loading.
void TDBSumList::Loaded() {
  TComponent::Loaded();
  FProducer->Loaded();
}

void TDBSumList::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  if (operation == opRemove && FProducer && aComponent == FProducer->GetDataSet()) FProducer->SetDataSet(nullptr);
}

void RegisterDBSumLstClasses() {
  // The static flag makes a second call do nothing, so classes and enum names are registered once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEnumNames<TGroupOperation>({"goSum", "goAvg", "goCount"});
  RegisterClass<TDBSum>();
  RegisterClass<TDBSumList>();
}

namespace {
// The initializer calls the registration during static initialization of this unit.
const bool kGdbSumLstRegistered = (RegisterDBSumLstClasses(), true);
}  // namespace
