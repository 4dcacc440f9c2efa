// The footer-sum producer: takes over a dataset's record events and keeps sums, averages and
// counts of its fields up to date (see DBSumLst.h).
#include "grid/DBSumLst.h"

#include "classes/PropertyRegistry.h"
#include "classes/ClassRegistry.h"
#include "db/Fields.h"
#include "grid/VeDizVCL.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"

// ---- checked arithmetic ----

Currency SumAddChecked(Currency t, Currency a) {
  // Adds the raw 64-bit currency values and raises EOverflow when the sum does not fit, instead of
  // wrapping around.
  std::int64_t r = 0;
  if (__builtin_add_overflow(t.Raw(), a.Raw(), &r)) throw EOverflow();
  return Currency::FromRaw(r);
}

namespace {

Currency SumSubChecked(Currency t, Currency a) {
  std::int64_t r = 0;
  if (__builtin_sub_overflow(t.Raw(), a.Raw(), &r)) throw EOverflow();
  return Currency::FromRaw(r);
}

/// A field value as an amount; null counts as 0.
Currency ValueAsCurrency(const Variant& V) {
  // Null and empty count as 0. A currency value is taken exactly, and any other type goes through
  // a double.
  if (V.IsNull() || V.IsEmpty()) return Currency();
  if (V.VarType() == varCurrency) return V.ToCurrency();
  return Currency(V.ToDouble());
}

Currency Average(Currency Accumulator, int Count) {
  // No non-null values gives 0 instead of dividing by zero. Otherwise, an accumulator of 10 over 4
  // values gives 2.5.
  if (Count == 0) return Currency();
  return Accumulator / Currency(Count);
}

}  // namespace

// ---- TDBSum ----

TDBSum::TDBSum(TCollection* Collection) : TCollectionItem(Collection) {}

// Operation and field name go through their setters, so the copy is reported as a change. The
// current results are then copied directly.
void TDBSum::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBSum*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetGroupOperation(S->FGroupOperation);
  SetFieldName(S->FFieldName);
  FRecordShare = S->FRecordShare;
  FResultValue = S->FResultValue;
}

void TDBSum::SetFieldName(const String& Value) {
  // Only a real change calls Changed, so setting the same name does not start a recalculation.
  if (Value == FFieldName) return;
  FFieldName = Value;
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
  if (Value == FGroupOperation) return;
  FGroupOperation = Value;
  Changed(false);
}

// ---- TDBSumCollection ----

TDBSumCollection::TDBSumCollection(TDBSumListProducer* AOwner)
    : TCollection(TCollectionItemClass::Of<TDBSum>(), AOwner), FProducer(AOwner) {}

// Finds the first item with this operation whose field name matches ignoring case, or returns
// nullptr.
TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation Operation, const String& FieldName) const {
  for (int I = 0; I < GetCount(); I++) {
    TDBSum* S = GetItem(I);
    if (S->GetGroupOperation() == Operation && AnsiCompareText(S->GetFieldName(), FieldName) == 0) return S;
  }
  return nullptr;
}

void TDBSumCollection::Update(TCollectionItem*) {
  // A change to any item recalculates every aggregate, not just the changed one.
  if (FProducer) FProducer->Update();
}

TDataSet* TSLBookmarkListEh::GetDataSet() { return FProducer->GetDataSet(); }

// ---- the producer ----

/// The handler the producer installs in a dataset event: a typed callable, so that the
/// producer can tell whether the dataset still holds its own handler before giving the saved
/// one back.
struct TDBSumListProducer::THook {
  // The producer pointer lets ReturnEvents tell this producer's hooks from those of another
  // producer on the same dataset.
  TDBSumListProducer* Producer;
  void (TDBSumListProducer::*Method)(TDataSet*);
  void operator()(TDataSet* DataSet) const { (Producer->*Method)(DataSet); }
};

TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
    : FOwnerComponent(AOwner),
      FSumCollection(std::make_unique<TDBSumCollection>(this)),
      FRecordBookmarks(std::make_unique<TSLBookmarkListEh>(this)) {}

TDBSumListProducer::~TDBSumListProducer() {
  // Events are given back without clearing the results, before the bookmark list and the items are
  // destroyed.
  Deactivate(false);
  FRecordBookmarks.reset();
  auto Items = std::move(FSumCollection);
}

bool TDBSumListProducer::OwnerLoading() const {
  return FOwnerComponent && FOwnerComponent->InState(csLoading);
}

bool TDBSumListProducer::OwnerAllowsWork() const {
  // Without an owner, work is always allowed. While the owner loads it is not, and at design time
  // it is allowed only with FDesignTimeActive.
  if (!FOwnerComponent) return true;
  if (FOwnerComponent->InState(csLoading)) return false;
  return !FOwnerComponent->InState(csDesigning) || FDesignTimeActive;
}

void TDBSumListProducer::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBSumListProducer*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Active is copied before the dataset. SetDataSet then re-activates on the new dataset when the
  // copy is active.
  SetActive(S->GetActive());
  SetDataSet(S->GetDataSet());
  SetExternalRecalc(S->GetExternalRecalc());
  FSumCollection->Assign(S->GetSumCollection());
  SumListChanged = S->SumListChanged;
  SetVirtualRecords(S->GetVirtualRecords());
  OnAfterRecalcAll = S->OnAfterRecalcAll;
  OnRecalcAll = S->OnRecalcAll;
}

void TDBSumListProducer::Activate(bool Recalc) {
  // FActive is set even when the owner forbids work. Loaded then hooks the dataset once loading
  // ends.
  FActive = true;
  if (!OwnerAllowsWork()) return;
  SetDataSetEvents();
  if (Recalc) RecalcAll();
}

void TDBSumListProducer::Deactivate(bool Clear) {
  FActive = false;
  if (!OwnerAllowsWork()) return;
  ReturnEvents();
  if (Clear) ClearSumValues();
}

void TDBSumListProducer::SetActive(bool Value) {
  if (Value == FActive) return;
  if (Value)
    Activate(true);
  else
    Deactivate(true);
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
  // A dataset being destroyed under the same pointer gets its handlers back and is forgotten
  // first. The comparison below then sees a change.
  if (Value == FDataSet && FDataSet && FDataSet->InState(csDestroying)) {
    ReturnEvents();
    FDataSet = nullptr;
  }
  if (Value == FDataSet) return;
  // While loading or forbidden, only the pointer is stored. Hooking waits for Loaded or Activate.
  if (!OwnerAllowsWork()) {
    FDataSet = Value;
    return;
  }
  bool WasActive = FActive;
  // The old dataset gets its handlers back and the sums are cleared before the new one is hooked
  // and recalculated.
  Deactivate(true);
  FDataSet = Value;
  if (WasActive) Activate(true);
}

void TDBSumListProducer::Loaded() {
  if (FDataSet && FActive) Activate(true);
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
  if (Value == FExternalRecalc) return;
  FExternalRecalc = Value;
  RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
  if (Value == FVirtualRecords) return;
  FVirtualRecords = Value;
  // Only switching virtual records on recalculates, because the bookmark list is filled during a
  // pass.
  if (Value) RecalcAll();
}

void TDBSumListProducer::SetSumCollection(TDBSumCollection* Value) { FSumCollection->Assign(Value); }

void TDBSumListProducer::Update() {
  if (FOwnerComponent && (FOwnerComponent->InState(csLoading) || FOwnerComponent->InState(csDestroying))) return;
  RecalcAll();
}

void TDBSumListProducer::DoSumListChanged() { Fire(SumListChanged); }

void TDBSumListProducer::ClearSumValues() {
  for (int I = 0; I < FSumCollection->GetCount(); I++) {
    TDBSum* S = FSumCollection->GetItem(I);
    S->FResultValue = Currency();
    S->FRecordShare = Currency();
    S->FAvgAccumulator = Currency();
    S->FNonNullCount = 0;
  }
  DoSumListChanged();
}

// ---- taking over the events ----

void TDBSumListProducer::SetDataSetEvents() {
  // FHooked guards against a second take-over, which would save the producer's own hooks as the
  // handlers to give back and chain each event to itself.
  if (!FDataSet || FHooked) return;
  // A dataset with a MasterSource property also has its master's scroll hooked, so the sums follow
  // master moves.
  FMasterSourceInfo = GetPropInfo(FDataSet, QStringLiteral("MasterSource"));
  FMaster = FMasterSourceInfo ? GetMasterDataSet(FDataSet, *FMasterSourceInfo) : nullptr;
  auto Hook = [this](void (TDBSumListProducer::*M)(TDataSet*)) { return TDataSetNotifyEvent(THook{this, M}); };
  // Every handler is saved before it is replaced, and each hook calls the saved one, so
  // application handlers keep running.
  FSavedAfterEdit = FDataSet->AfterEdit;
  FSavedAfterInsert = FDataSet->AfterInsert;
  FSavedAfterOpen = FDataSet->AfterOpen;
  FSavedAfterPost = FDataSet->AfterPost;
  FSavedAfterScroll = FDataSet->AfterScroll;
  FSavedBeforeDelete = FDataSet->BeforeDelete;
  FSavedAfterDelete = FDataSet->AfterDelete;
  FSavedAfterClose = FDataSet->AfterClose;
  FSavedAfterCancel = FDataSet->AfterCancel;
  FDataSet->AfterEdit = Hook(&TDBSumListProducer::DataSetAfterEdit);
  FDataSet->AfterInsert = Hook(&TDBSumListProducer::DataSetAfterInsert);
  FDataSet->AfterOpen = Hook(&TDBSumListProducer::DataSetAfterOpen);
  FDataSet->AfterPost = Hook(&TDBSumListProducer::DataSetAfterPost);
  FDataSet->AfterScroll = Hook(&TDBSumListProducer::DataSetAfterScroll);
  FDataSet->BeforeDelete = Hook(&TDBSumListProducer::DataSetBeforeDelete);
  FDataSet->AfterDelete = Hook(&TDBSumListProducer::DataSetAfterDelete);
  FDataSet->AfterClose = Hook(&TDBSumListProducer::DataSetAfterClose);
  FDataSet->AfterCancel = Hook(&TDBSumListProducer::DataSetAfterCancel);
  if (FMaster) {
    FSavedMasterAfterScroll = FMaster->AfterScroll;
    FMaster->AfterScroll = Hook(&TDBSumListProducer::MasterDataSetAfterScroll);
  }
  FHooked = true;
}

void TDBSumListProducer::ReturnEvents() {
  if (!FDataSet || !FHooked) return;
  // A handler is given back only while the dataset still holds the producer's own: one that
  // the application installed after the take-over stays where it is.
  auto GiveBack = [this](TDataSetNotifyEvent& Event, TDataSetNotifyEvent& Saved) {
    const THook* H = Event ? Event.target<THook>() : nullptr;
    if (H && H->Producer == this) Event = Saved;
    Saved = nullptr;
  };
  GiveBack(FDataSet->AfterEdit, FSavedAfterEdit);
  GiveBack(FDataSet->AfterInsert, FSavedAfterInsert);
  GiveBack(FDataSet->AfterOpen, FSavedAfterOpen);
  GiveBack(FDataSet->AfterPost, FSavedAfterPost);
  GiveBack(FDataSet->AfterScroll, FSavedAfterScroll);
  GiveBack(FDataSet->BeforeDelete, FSavedBeforeDelete);
  GiveBack(FDataSet->AfterDelete, FSavedAfterDelete);
  GiveBack(FDataSet->AfterClose, FSavedAfterClose);
  GiveBack(FDataSet->AfterCancel, FSavedAfterCancel);
  if (FMaster) GiveBack(FMaster->AfterScroll, FSavedMasterAfterScroll);
  // The saved master handler is dropped even when no master was hooked.
  FSavedMasterAfterScroll = nullptr;
  FMaster = nullptr;
  FMasterSourceInfo.reset();
  FHooked = false;
  // Unhooking forgets a pending delete and the virtual record list, because no later events will
  // keep them current.
  FDeletePending = false;
  FRecordBookmarks->Clear();
}

// Re-reads the master after the MasterSource may have changed. The old master's scroll is given
// back, then the current master is hooked.
void TDBSumListProducer::ResetMasterInfo() {
  if (FMaster) {
    const THook* H = FMaster->AfterScroll ? FMaster->AfterScroll.target<THook>() : nullptr;
    if (H && H->Producer == this) FMaster->AfterScroll = FSavedMasterAfterScroll;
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

Variant TDBSumListProducer::FieldValue(const TDBSum* Item) const {
  // Reads the item's field on the dataset's current record.
  return FDataSet->FieldByName(Item->FFieldName)->GetAsVariant();
}

void TDBSumListProducer::RecalcAll() {
  // A pass needs an allowed owner, an active producer, an open dataset and the hooks in place.
  // Otherwise it does nothing.
  if (!OwnerAllowsWork() || !FActive || !FDataSet || !FDataSet->GetActive() || !FHooked) return;
  // A pass moves through the dataset, which would post or cancel a record being edited: it
  // waits for the edit to end instead.
  if (FDataSet->GetState() == dsEdit || FDataSet->GetState() == dsInsert) {
    FRecalcPending = true;
    return;
  }
  FRecalcPending = false;
  // The filter snapshot, the FInRecalc reset and the change notice run on every exit after this
  // point, including the external-recalc return and exceptions.
  auto Snapshot = Finally([&] {
    FLastFiltered = FDataSet->GetFiltered();
    FLastFilter = FDataSet->GetFilter();
    FInRecalc = false;
    DoSumListChanged();
  });
  ClearSumValues();
  FLastIndex = -1;
  // OnRecalcAll runs after the clearing. With ExternalRecalc, that handler alone fills the values,
  // and OnAfterRecalcAll is not fired.
  Fire(OnRecalcAll);
  if (FExternalRecalc) return;

  // A pass is needed when any item is working, or when virtual records need their bookmark list
  // rebuilt.
  bool NeedPass = !FDataSet->IsSequenced() && FVirtualRecords;
  for (int I = 0; I < FSumCollection->GetCount(); I++)
    NeedPass = NeedPass || FSumCollection->GetItem(I)->IsWorking();
  if (NeedPass) {
    std::vector<TField*> Fields(FSumCollection->GetCount(), nullptr);
    for (int I = 0; I < FSumCollection->GetCount(); I++) {
      TDBSum* S = FSumCollection->GetItem(I);
      // Fields are looked up once per pass. An item with no field name keeps nullptr, and goCount
      // then counts every record.
      if (!S->FFieldName.isEmpty()) Fields[I] = FDataSet->FieldByName(S->FFieldName);
    }
    TBookmark Saved = FDataSet->GetBookmark();
    bool KeepList = !FDataSet->IsSequenced() && FVirtualRecords;
    // Controls are disabled during the walk and re-enabled on every exit.
    FDataSet->DisableControls();
    auto Enable = Finally([&] { FDataSet->EnableControls(); });
    FRecordBookmarks->Clear();
    // FInRecalc stops DataSetAfterScroll from starting another pass on each First and Next below.
    FInRecalc = true;
    FDataSet->First();
    while (!FDataSet->Eof()) {
      for (int I = 0; I < FSumCollection->GetCount(); I++) {
        TDBSum* S = FSumCollection->GetItem(I);
        TField* F = Fields[I];
        switch (S->FGroupOperation) {
          case goSum:
            if (F && !F->IsNull()) S->FResultValue = SumAddChecked(S->FResultValue, ValueAsCurrency(F->GetAsVariant()));
            break;
          case goAvg:
            if (!F) break;
            // For goAvg a null adds 0 to the accumulator but is not counted, so nulls do not pull
            // the average down.
            if (!F->IsNull()) S->FNonNullCount++;
            S->FAvgAccumulator = SumAddChecked(S->FAvgAccumulator, ValueAsCurrency(F->GetAsVariant()));
            break;
          case goCount:
            if (!F || !F->IsNull()) S->FResultValue = SumAddChecked(S->FResultValue, Currency(1));
            break;
        }
      }
      // Bookmarks are appended in dataset order, which keeps the list sorted for the searches
      // below.
      if (KeepList) FRecordBookmarks->AppendItem(FDataSet->GetBookmark());
      FDataSet->Next();
    }
    // The record that was current before the pass is restored when its bookmark is still valid.
    // Otherwise the dataset stays at the first record.
    if (!Saved.isEmpty() && FDataSet->BookmarkValid(Saved))
      FDataSet->GotoBookmark(Saved);
    else
      FDataSet->First();
    for (int I = 0; I < FSumCollection->GetCount(); I++) {
      TDBSum* S = FSumCollection->GetItem(I);
      // Averages are computed once after the walk, from the accumulated total and the non-null
      // count.
      if (S->FGroupOperation == goAvg) S->FResultValue = Average(S->FAvgAccumulator, S->FNonNullCount);
    }
  }
  Fire(OnAfterRecalcAll);
}

// ---- incremental updates ----

void TDBSumListProducer::DataSetAfterEdit(TDataSet* DataSet) {
  // Remembers the record's current share before the change: 1 or 0 for goCount, otherwise its
  // value as an amount plus the raw value, whose nullness goAvg needs at post.
  if (FActive) {
    for (int I = 0; I < FSumCollection->GetCount(); I++) {
      TDBSum* S = FSumCollection->GetItem(I);
      if (!S->IsWorking()) continue;
      if (S->FGroupOperation == goCount) {
        S->FRecordShare = (!S->FFieldName.isEmpty() && FieldValue(S).IsNull()) ? Currency() : Currency(1);
      } else {
        Variant V = FieldValue(S);
        S->FRecordShare = ValueAsCurrency(V);
        S->FRecordOldValue = V;
      }
    }
  }
  if (FSavedAfterEdit) FSavedAfterEdit(DataSet);
}

void TDBSumListProducer::DataSetAfterInsert(TDataSet* DataSet) {
  if (FActive) {
    for (int I = 0; I < FSumCollection->GetCount(); I++) {
      TDBSum* S = FSumCollection->GetItem(I);
      if (!S->IsWorking()) continue;
      // A new record has no share yet. A Null old value makes the first post count it as a new
      // non-null value for goAvg.
      S->FRecordShare = Currency();
      if (S->FGroupOperation != goCount) S->FRecordOldValue = Null();
    }
    if (!FDataSet->IsSequenced() && FVirtualRecords) {
      TBookmark B = FDataSet->GetBookmark();
      // An unposted new record may have no bookmark yet. Its place in the list is then found after
      // the post.
      if (!B.isEmpty())
        FRecordBookmarks->AppendItem(B);
      else
        FInsertPending = true;
    }
  }
  if (FSavedAfterInsert) FSavedAfterInsert(DataSet);
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* DataSet) {
  // A pass put off during the edit runs now instead of the incremental update.
  if (FActive && FRecalcPending) {
    FInsertPending = false;
    RecalcAll();
  } else if (FActive) {
    for (int I = 0; I < FSumCollection->GetCount(); I++) {
      TDBSum* S = FSumCollection->GetItem(I);
      if (!S->IsWorking()) continue;
      switch (S->FGroupOperation) {
        case goSum: {
          Variant V = FieldValue(S);
          // The old share is replaced by the new value. With a result of 100, an old share of 30
          // and a posted value of 45, the result becomes 115.
          S->FResultValue = SumAddChecked(SumSubChecked(S->FResultValue, S->FRecordShare), ValueAsCurrency(V));
          break;
        }
        case goAvg: {
          Variant V = FieldValue(S);
          bool OldNull = S->FRecordOldValue.IsNull() || S->FRecordOldValue.IsEmpty();
          // The non-null count moves only when the value changes between null and non-null.
          if (V.IsNull() && !OldNull) S->FNonNullCount--;
          if (!V.IsNull() && OldNull) S->FNonNullCount++;
          S->FAvgAccumulator = SumAddChecked(SumSubChecked(S->FAvgAccumulator, S->FRecordShare), ValueAsCurrency(V));
          S->FResultValue = Average(S->FAvgAccumulator, S->FNonNullCount);
          break;
        }
        case goCount: {
          Currency One = (!S->FFieldName.isEmpty() && FieldValue(S).IsNull()) ? Currency() : Currency(1);
          S->FResultValue = SumAddChecked(SumSubChecked(S->FResultValue, S->FRecordShare), One);
          break;
        }
      }
      // The record's share is now part of the result; a second post without a new edit
      // must not take it away again.
      S->FRecordShare = Currency();
    }
    if (!FDataSet->IsSequenced() && FVirtualRecords && FInsertPending) InsertPendingBookmark();
    DoSumListChanged();
  }
  if (FSavedAfterPost) FSavedAfterPost(DataSet);
}

// Places the posted record's bookmark in the sorted list. The walk starts at FLastIndex and goes
// backward when the entry there sorts after the bookmark, forward otherwise. The bookmark is
// inserted where it keeps the list ordered.
void TDBSumListProducer::InsertPendingBookmark() {
  FInsertPending = false;
  TBookmark B = FDataSet->GetBookmark();
  if (B.isEmpty()) return;
  int N = FRecordBookmarks->Count();
  int I = (FLastIndex < 0 || FLastIndex >= N) ? 0 : FLastIndex;
  if (N > 0 && DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(I), B) > 0) {
    while (I > 0 && DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(I - 1), B) > 0) I--;
  } else {
    while (I < N && DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(I), B) < 0) I++;
  }
  FRecordBookmarks->InsertItem(I, B);
}

void TDBSumListProducer::DataSetBeforeDelete(TDataSet* DataSet) {
  // The saved handler runs before the share is taken.
  if (FSavedBeforeDelete) FSavedBeforeDelete(DataSet);
  if (!FActive) return;
  // The record's contribution is taken away only once the delete went through (AfterDelete),
  // so a delete that fails leaves every aggregate as it was.
  for (int I = 0; I < FSumCollection->GetCount(); I++) {
    TDBSum* S = FSumCollection->GetItem(I);
    if (!S->IsWorking()) continue;
    if (S->FGroupOperation == goCount) {
      S->FPendingDeleteShare = (S->FFieldName.isEmpty() || !FieldValue(S).IsNull()) ? Currency(1) : Currency();
    } else {
      Variant V = FieldValue(S);
      S->FPendingDeleteShare = ValueAsCurrency(V);
      S->FPendingDeleteNonNull = !V.IsNull();
    }
  }
  // The deleted record's bookmark is kept only in virtual mode, to remove its list entry later.
  FDeletedBookmark = VirtualMode() ? FDataSet->GetBookmark() : TBookmark();
  FDeletePending = true;
}

void TDBSumListProducer::DataSetAfterDelete(TDataSet* DataSet) {
  // Only a delete announced by BeforeDelete is subtracted. A stray AfterDelete changes nothing.
  if (FDeletePending && FActive) {
    FDeletePending = false;
    for (int I = 0; I < FSumCollection->GetCount(); I++) {
      TDBSum* S = FSumCollection->GetItem(I);
      if (!S->IsWorking()) continue;
      switch (S->FGroupOperation) {
        case goSum:
          S->FResultValue = SumSubChecked(S->FResultValue, S->FPendingDeleteShare);
          break;
        case goAvg:
          S->FAvgAccumulator = SumSubChecked(S->FAvgAccumulator, S->FPendingDeleteShare);
          // A deleted non-null value also leaves the non-null count.
          if (S->FPendingDeleteNonNull) S->FNonNullCount--;
          S->FResultValue = Average(S->FAvgAccumulator, S->FNonNullCount);
          break;
        case goCount:
          S->FResultValue = SumSubChecked(S->FResultValue, S->FPendingDeleteShare);
          break;
      }
    }
    // The list entry is looked up by bookmark. A record not in the list leaves the list as it is.
    if (VirtualMode() && !FDeletedBookmark.isEmpty()) {
      int Pos = FindVirtualRecord(FDeletedBookmark);
      if (Pos >= 0) FRecordBookmarks->DeleteItem(Pos);
    }
    FDeletedBookmark.clear();
    DoSumListChanged();
  }
  FDeletePending = false;
  if (FSavedAfterDelete) FSavedAfterDelete(DataSet);
}

void TDBSumListProducer::DataSetAfterOpen(TDataSet* DataSet) {
  // Each open starts with a full pass.
  if (FActive) RecalcAll();
  if (FSavedAfterOpen) FSavedAfterOpen(DataSet);
}

void TDBSumListProducer::DataSetAfterClose(TDataSet* DataSet) {
  // The results are cleared only while active, but the list and the pending delete are dropped in
  // every case, because bookmarks of a closed dataset are no longer valid.
  if (FActive) {
    ClearSumValues();
    DoSumListChanged();
    FInRecalc = false;
  }
  FDeletePending = false;
  FRecordBookmarks->Clear();
  if (FSavedAfterClose) FSavedAfterClose(DataSet);
}

void TDBSumListProducer::DataSetAfterCancel(TDataSet* DataSet) {
  if (FSavedAfterCancel) FSavedAfterCancel(DataSet);
  // A cancelled insert has no record to place. A pass put off during the edit runs now.
  FInsertPending = false;
  if (FActive && FRecalcPending) RecalcAll();
}

void TDBSumListProducer::DataSetAfterScroll(TDataSet* DataSet) {
  if (FSavedAfterScroll) FSavedAfterScroll(DataSet);
  if (!FActive || FInRecalc) return;
  bool Filtered = FDataSet->GetFiltered();
  // Scrolling alone changes no aggregate. A pass runs only when filtering was switched on or off,
  // or when the filter text changed since the last pass.
  if (Filtered != FLastFiltered || (Filtered && FDataSet->GetFilter() != FLastFilter)) RecalcAll();
}

void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet* DataSet) {
  if (FSavedMasterAfterScroll) FSavedMasterAfterScroll(DataSet);
  // A master move changes the detail records, so every aggregate is recalculated.
  if (FActive && !FInRecalc) RecalcAll();
}

// ---- record numbering ----

bool TDBSumListProducer::VirtualMode() const {
  // Virtual numbering is used only for an active producer on a dataset that cannot number its own
  // records.
  return FDataSet && !FDataSet->IsSequenced() && FVirtualRecords && FActive;
}

int TDBSumListProducer::RecordCount() {
  if (VirtualMode()) return FRecordBookmarks->Count();
  return FDataSet ? FDataSet->GetRecordCount() : 0;
}

int TDBSumListProducer::GetRecNo() {
  // Gives a 1-based position. A record not found in the list gives 0.
  if (VirtualMode()) return FindVirtualRecord(FDataSet->GetBookmark()) + 1;
  return FDataSet ? FDataSet->GetRecNo() : 0;
}

void TDBSumListProducer::SetRecNo(int Value) {
  if (!FDataSet) return;
  if (VirtualMode()) {
    // In virtual mode a number outside 1..Count is ignored.
    if (Value >= 1 && Value <= FRecordBookmarks->Count()) FDataSet->GotoBookmark(FRecordBookmarks->GetItem(Value - 1));
    return;
  }
  FDataSet->SetRecNo(Value);
}

bool TDBSumListProducer::IsSequenced() {
  if (FDataSet && FDataSet->IsSequenced()) return true;
  if (FDataSet && FVirtualRecords && FActive)
    return FRecordBookmarks->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof());
  return false;
}

// Walks the list from the last found index toward the bookmark, one step at a time. Lookups near
// the previous record therefore take few comparisons. FLastIndex ends at the last index checked,
// and -1 comes back when there is no match.
int TDBSumListProducer::FindVirtualRecord(const TBookmark& Bookmark) {
  int N = FRecordBookmarks->Count();
  if (N == 0 || Bookmark.isEmpty()) return -1;
  int I = (FLastIndex < 0 || FLastIndex >= N) ? 0 : FLastIndex;
  int C = DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(I), Bookmark);
  // An entry that sorts after the bookmark means the match lies before it, so the walk goes
  // backward.
  int Step = C > 0 ? -1 : 1;
  while (I >= 0 && I < N) {
    FLastIndex = I;
    if (DataSetCompareBookmarks(FDataSet, FRecordBookmarks->GetItem(I), Bookmark) == 0) return I;
    I += Step;
  }
  return -1;
}

// ---- TDBSumList ----

TDBSumList::TDBSumList(TComponent* AOwner)
    : TComponent(AOwner), FProducer(std::make_unique<TDBSumListProducer>(this)) {}

TDBSumList::~TDBSumList() { FProducer.reset(); }

void TDBSumList::SetDataSet(TDataSet* Value) {
  FProducer->SetDataSet(Value);
  // Free notification lets Notification detach the producer before the dataset is destroyed.
  if (Value) Value->FreeNotification(this);
}

void TDBSumList::Loaded() {
  TComponent::Loaded();
  FProducer->Loaded();
}

void TDBSumList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FProducer && AComponent == FProducer->GetDataSet()) FProducer->SetDataSet(nullptr);
}

void RegisterDBSumLstClasses() {
  // The guard makes repeated calls register nothing twice.
  static bool Done = false;
  if (Done) return;
  Done = true;
  RegisterEnumNames<TGroupOperation>({"goSum", "goAvg", "goCount"});
  RegisterClass<TDBSum>();
  RegisterClass<TDBSumList>();
}

namespace {
// Running the registration while this variable is initialized makes the classes and enum names
// available at startup.
const bool GDBSumLstRegistered = (RegisterDBSumLstClasses(), true);
}  // namespace
