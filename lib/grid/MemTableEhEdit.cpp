// MemTableEh, editing topic: navigation and bookmarks, the record editing flow through the
// records view, cached updates, sorting, key search and record filtering.
#include "grid/MemTableEh.h"

#include "db/DBErrors.h"

#include <climits>
#include <cstring>

namespace {

// A bookmark is the 4 bytes of an int32 view position counted from 1, as RecordToBuffer sets it.
// Shorter data reads as 0, which the range tests in this code reject.
std::int32_t BookmarkNumber(const TBookmark& Bookmark) {
  if (Bookmark.size() < 4)
    return 0;
  std::int32_t N;
  std::memcpy(&N, Bookmark.constData(), 4);
  return N;
}

TBookmark NumberBookmark(std::int32_t N) { return TBookmark(reinterpret_cast<const char*>(&N), 4); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// View-update brackets

void TCustomMemTableEh::BeginRecordsViewUpdate() { FUpdateCount++; }

// Brackets nest. Only an end with Resync true that closes the outermost bracket runs the Resync
// deferred inside; an end with false leaves it pending for a later end.
void TCustomMemTableEh::EndRecordsViewUpdate(bool Resync) {
  if (FUpdateCount > 0)
    FUpdateCount--;
  if (Resync && FUpdateCount == 0 && FPendingResync) {
    FPendingResync = false;
    this->Resync({});
  }
}

void TCustomMemTableEh::Resync(TResyncMode Mode) {
  if (FUpdateCount > 0) {
    FPendingResync = true;
    return;
  }
  TDataSet::Resync(Mode);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TCustomMemTableEh::InternalFirst() {
  FRecordPos = -1;
  FInstantReadCurRowNum = 0;
}

void TCustomMemTableEh::InternalLast() {
  const int N = FRecordsView->ViewItemsCount();
  FRecordPos = N;
  // In the edit modes the instant-read row is N, one past the last row; otherwise it is the last
  // row, N-1.
  FInstantReadCurRowNum = dsEditModes.Contains(State()) ? N : N - 1;
}

int TCustomMemTableEh::GetRecordCount() const {
  CheckActive();
  return FRecordsView->ViewItemsCount();
}

int TCustomMemTableEh::GetRecNo() const {
  CheckActive();
  TRecBuf* B = nullptr;
  // The result is the state buffer's RecIndex+1: 0 for a new record (RecIndex -1) and -1 when
  // there is no buffer.
  if (!const_cast<TCustomMemTableEh*>(this)->GetActiveRecBuf(B))
    return -1;
  return B->RecIndex + 1;
}

void TCustomMemTableEh::SetRecNo(int Value) {
  CheckBrowseMode();
  // An out-of-range number is ignored without raising, and no scroll events fire.
  if (Value <= 0 || Value > FRecordsView->ViewItemsCount())
    return;
  DoBeforeScroll();
  FRecordPos = Value - 1;
  Resync({});
  DoAfterScroll();
}

TMemoryRecordEh* TCustomMemTableEh::GetRec() {
  TRecBuf* B = nullptr;
  if (!GetActiveRecBuf(B))
    return nullptr;
  // MemRec stays set after a data write detaches the buffer, so a row being edited still gives its
  // record.
  return B->MemRec;
}

bool TCustomMemTableEh::GotoRec(TMemoryRecordEh* Rec) {
  CheckActive();
  const int I = FRecordsView->IndexOf(Rec);
  if (I < 0)
    return false;
  SetRecNo(I + 1);
  return true;
}

bool TCustomMemTableEh::SetToRec(TObject* Rec) { return GotoRec(dynamic_cast<TMemoryRecordEh*>(Rec)); }

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TCustomMemTableEh::GetBookmarkData(TRecordBuffer Buffer) {
  TRecBuf* B = BufferToRecBuf(Buffer);
  return NumberBookmark(B ? B->BookmarkData : 0);
}

void TCustomMemTableEh::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  if (TRecBuf* B = BufferToRecBuf(Buffer))
    B->BookmarkData = BookmarkNumber(Data);
}

TBookmarkFlag TCustomMemTableEh::GetBookmarkFlag(TRecordBuffer Buffer) {
  TRecBuf* B = BufferToRecBuf(Buffer);
  return B ? B->BookmarkFlag : bfCurrent;
}

void TCustomMemTableEh::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  if (TRecBuf* B = BufferToRecBuf(Buffer))
    B->BookmarkFlag = Value;
}

void TCustomMemTableEh::InternalGotoBookmark(const TBookmark& Bookmark) {
  const int N = BookmarkNumber(Bookmark);
  // A bookmark outside the current view raises, e.g. bookmark 6 in a view of 5 rows.
  if (N < 1 || N > FRecordsView->ViewItemsCount())
    DatabaseError(QStringLiteral("Record not found"), this);
  FRecordPos = N - 1;
  FInstantReadCurRowNum = FRecordPos;
}

void TCustomMemTableEh::InternalSetToRecord(TRecordBuffer Buffer) {
  TRecBuf* B = BufferToRecBuf(Buffer);
  // A buffer of a new record that names no row (appended, or inserted into an empty table)
  // leaves the cursor where it is.
  if (!B || B->BookmarkData == INT_MIN || B->BookmarkFlag == bfEOF || B->BookmarkFlag == bfBOF)
    return;
  // Rows may have gone since the bookmark was taken. Out of range leaves the cursor unmoved here,
  // where InternalGotoBookmark would raise.
  const int N = B->BookmarkData;
  if (N < 1 || N > FRecordsView->ViewItemsCount())
    return;
  InternalGotoBookmark(NumberBookmark(N));
}

TBookmark TCustomMemTableEh::GetBookmark() {
  // During an instant read this is the bookmark of the instant row, not of the active record.
  if (!FInstantBuffers.empty())
    return GetBookmarkData(FInstantBuffers.back());
  return TDataSet::GetBookmark();
}

bool TCustomMemTableEh::BookmarkValid(const TBookmark& Bookmark) {
  if (!FCursorOpen || Bookmark.isEmpty())
    return false;
  const int N = BookmarkNumber(Bookmark);
  return N >= 1 && N <= FRecordsView->ViewItemsCount();
}

int TCustomMemTableEh::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  // Empty bookmarks sort before non-empty ones and equal each other; otherwise rows are compared
  // by number, e.g. 3 against 7 gives -1.
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty())
    return Bookmark1.isEmpty() == Bookmark2.isEmpty() ? 0 : (Bookmark1.isEmpty() ? -1 : 1);
  const int A = BookmarkNumber(Bookmark1);
  const int B = BookmarkNumber(Bookmark2);
  return A < B ? -1 : (A > B ? 1 : 0);
}

int TCustomMemTableEh::BookmarkToRecNo(const TBookmark& Bookmark) const { return BookmarkNumber(Bookmark); }

TBookmark TCustomMemTableEh::RecNoToBookmarkStr(int RecNo) const { return NumberBookmark(RecNo); }

int TCustomMemTableEh::IndexOfBookmark(const TBookmark& Bookmark) const {
  // The result counts from 0, and an empty bookmark gives -1.
  return Bookmark.isEmpty() ? -1 : BookmarkNumber(Bookmark) - 1;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TCustomMemTableEh::InternalInsert() {
  // Inserting at EOF sets the instant-read row past the last row, where the new record will go.
  if (GetBookmarkFlag(ActiveBuffer()) == bfEOF)
    FInstantReadCurRowNum = FRecordsView->ViewItemsCount();
}

void TCustomMemTableEh::DoOnNewRecord() {
  // Default expressions are assigned as text before the base handler runs, so OnNewRecord sees
  // them and can overwrite them; fields that cannot be modified are skipped.
  for (TField* F : *Fields())
    if (!F->GetDefaultExpression().isEmpty() && F->CanModify())
      F->SetAsString(F->GetDefaultExpression());
  TDataSet::DoOnNewRecord();
}

void TCustomMemTableEh::InternalPost() {
  // An edit is written into the view record inside the record's own Edit/Post, cancelled on
  // failure so the record does not stay in editing. An insert goes to InternalAddRecord and
  // appends when the buffer is at EOF. The bracket ends with false, so a Resync requested during
  // the post stays pending.
  TDataSet::InternalPost();
  BeginRecordsViewUpdate();
  try {
    // The cursor is first set to the active buffer's row, so FRecordPos names the edited record.
    UpdateCursorPos();
    if (State() == dsEdit) {
      TMemoryRecordEh* Rec = FRecordsView->GetViewRecord(FRecordPos);
      if (!Rec)
        DatabaseError(QStringLiteral("Record not found"), this);
      Rec->Edit();
      try {
        SetMemoryRecordData(ActiveBuffer(), Rec);
        Rec->Post();
      } catch (...) {
        if (Rec->EditState() == mesEditingEh)
          Rec->Cancel();
        throw;
      }
      if (!FCachedUpdates)
        InternalApplyUpdates(ActiveMemTableData(), -1);
      // The record can sit at another position after the post, so the cursor is re-derived from
      // the record.
      FRecordPos = FRecordsView->IndexOf(Rec);
    } else {
      InternalAddRecord(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
    }
  } catch (...) {
    EndRecordsViewUpdate(false);
    throw;
  }
  EndRecordsViewUpdate(false);
}

void TCustomMemTableEh::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  TMemoryRecordEh* Rec = FRecordsView->NewRecord();
  try {
    SetMemoryRecordData(Buffer, Rec);
    if (Append)
      FRecordsView->AddRecord(Rec);
    else
      FRecordsView->InsertRecord(FRecordPos < 0 ? 0 : FRecordPos, Rec);
  } catch (...) {
    // A record the view has not attached yet is deleted here; once attached, the view holds it.
    if (!Rec->GetAttached())
      delete Rec;
    throw;
  }
  // Updates are applied here for inserts without cached updates; if that fails, the view's pending
  // changes are cancelled.
  if (!Append && !FCachedUpdates) {
    try {
      InternalApplyUpdates(ActiveMemTableData(), -1);
    } catch (...) {
      FRecordsView->CancelUpdates();
      throw;
    }
  }
  FRecordPos = FRecordsView->IndexOf(Rec);
}

void TCustomMemTableEh::InternalCancel() {
  BeginRecordsViewUpdate();
  try {
    // A view record still in editing is cancelled. Without cached updates, any change still in the
    // log is cancelled as well.
    if (State() == dsEdit)
      if (TMemoryRecordEh* Rec = FRecordsView->GetViewRecord(FRecordPos); Rec && Rec->EditState() == mesEditingEh)
        Rec->Cancel();
    if (!FCachedUpdates && ActiveMemTableData()->GetRecordsList()->HasCachedChanges())
      CancelUpdates();
  } catch (...) {
    EndRecordsViewUpdate(false);
    throw;
  }
  EndRecordsViewUpdate(false);
}

void TCustomMemTableEh::InternalDelete() {
  BeginRecordsViewUpdate();
  try {
    FRecordsView->DeleteRecord(FRecordPos);
    if (!FCachedUpdates) {
      try {
        InternalApplyUpdates(ActiveMemTableData(), -1);
      } catch (...) {
        FRecordsView->CancelUpdates();
        throw;
      }
    }
    // The cursor keeps its index unless it pointed past the new end: deleting the last of 5 rows
    // (index 4) moves it to 3.
    if (FRecordPos >= FRecordsView->ViewItemsCount())
      FRecordPos--;
  } catch (...) {
    EndRecordsViewUpdate(false);
    throw;
  }
  EndRecordsViewUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// Cached updates

int TCustomMemTableEh::InternalApplyUpdates(TMemTableDataEh*, int) {
  // Without a data driver there is nobody to resolve to: applying merges the change log.
  FRecordsView->MergeChangeLog();
  return 0;
}

int TCustomMemTableEh::ApplyUpdates(int MaxErrors) {
  CheckActive();
  const int Result = InternalApplyUpdates(ActiveMemTableData(), MaxErrors);
  // After applying, the cursor is re-read from the active buffer and the buffers are refetched.
  UpdateCursorPos();
  Resync({});
  return Result;
}

void TCustomMemTableEh::MergeChangeLog() { FRecordsView->MergeChangeLog(); }

void TCustomMemTableEh::CancelUpdates() {
  FRecordsView->CancelUpdates();
  // Buffers are refetched only in browse state, so a record being edited keeps its buffer.
  if (GetActive() && State() == dsBrowse)
    Resync({});
}

void TCustomMemTableEh::RevertRecord() {
  // Any edit is ended first, and an empty dataset raises. Reverting by position runs only outside
  // tree-view mode, while Resync runs in both modes.
  Cancel();
  CheckBrowseMode();
  UpdateCursorPos();
  if (IsEmpty())
    throw Exception(QStringLiteral("There are no records."));
  if (!FRecordsView->GetViewAsTreeList())
    FRecordsView->RevertRecord(GetRecNo() - 1);
  Resync({});
}

TUpdateStatus TCustomMemTableEh::UpdateStatus() const {
  CheckActive();
  TRecBuf* B = nullptr;
  // No buffer, a new record (RecIndex below 0) or no record all give usUnmodified.
  if (!const_cast<TCustomMemTableEh*>(this)->GetActiveRecBuf(B) || B->RecIndex < 0 || !B->MemRec)
    return usUnmodified;
  return B->MemRec->GetUpdateStatus();
}

TUpdateErrorEh* TCustomMemTableEh::GetUpdateError() {
  CheckActive();
  TMemoryRecordEh* Rec = GetRec();
  return Rec ? Rec->UpdateError() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sorting

int TMTOrderByList::FindFieldIndex(const String& FieldName) const {
  // Order-by items hold dataset field positions, -1 for an unknown name.
  TField* F = FDataSet->FindField(FieldName);
  return F ? F->GetIndex() : -1;
}

void TCustomMemTableEh::SetSortOrder(const String& Value) {
  if (Value == FSortOrder)
    return;
  const String Old = FSortOrder;
  FSortOrder = Value;
  try {
    UpdateSortOrder();
  } catch (...) {
    FSortOrder = Old;  // a text that does not parse leaves the previous order in force
    throw;
  }
}

void TCustomMemTableEh::UpdateSortOrder() {
  // While inactive the view's order is cleared. While active, browse mode is required and the
  // cursor moves to the first row.
  if (!GetActive()) {
    FRecordsView->SetSortOrder(String());
    return;
  }
  CheckBrowseMode();
  FRecordsView->SetSortOrder(FSortOrder);
  First();
}

TMTOrderByList* TCustomMemTableEh::ParseOrderByStr(const String& OrderByStr) {
  // The caller owns the returned list; a text that does not parse deletes it and raises.
  auto* List = new TMTOrderByList(this);
  try {
    List->ParseOrderByStr(OrderByStr);
  } catch (...) {
    delete List;
    throw;
  }
  return List;
}

void TCustomMemTableEh::SortByFields(const String& OrderByStr) { DoOrderBy(OrderByStr); }

void TCustomMemTableEh::DoOrderBy(const String& OrderByStr) {
  std::unique_ptr<TMTOrderByList> List(ParseOrderByStr(OrderByStr));
  SortData(List.get());
}

void TCustomMemTableEh::SortData(TOrderByList* ParamSort) {
  // An inactive or empty dataset sorts nothing. Sorting during an instant read raises, because
  // comparisons of calculated fields use instant reads.
  if (!GetActive() || FRecordsView->ViewItemsCount() == 0)
    return;
  CheckBrowseMode();
  if (InstantReadMode())
    throw Exception(QStringLiteral("Sort data in InstantReadMode is not allowed."));
  if (FRecordsView->GetViewAsTreeList()) {
    TCompareNodesEh Compare = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) {
      return CompareTreeNodes(A, B, P);
    };
    FRecordsView->MemoryTreeList()->SortData(Compare, ParamSort, true);
  } else {
    TCompareRecordsProcEh Compare = [this](TObject*, TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) {
      return CompareRecords(A, B, P);
    };
    ActiveMemTableData()->GetRecordsList()->SortData(Compare, ParamSort, this);
  }
  Resync({});
}

int TCustomMemTableEh::CompareRecords(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TObject* ParamSort) {
  auto* OrderBy = dynamic_cast<TOrderByList*>(ParamSort);
  // With no order items, all records compare equal; order lists of another kind are compared by
  // CompareRecordsByOrderEh.
  if (!OrderBy || OrderBy->Count() == 0)
    return 0;
  if (!dynamic_cast<TMTOrderByList*>(OrderBy))
    return CompareRecordsByOrderEh(Rec1, Rec2, OrderBy);
  for (int I = 0; I < OrderBy->Count(); I++) {
    const TOrderByItemEh* Item = OrderBy->Items(I);
    TField* F = Fields()->Fields(Item->FieldIndex);
    int R = 0;
    if (F->GetFieldNo() > 0) {
      R = CompareSortValuesEh(Rec1->Value(F->GetFieldNo() - 1), Rec2->Value(F->GetFieldNo() - 1));
    } else {
      // Calculated and lookup values exist only in buffers: read them row by row.
      const int Row1 = FRecordsView->IndexOf(Rec1);
      const int Row2 = FRecordsView->IndexOf(Rec2);
      Variant V1, V2;
      // A record not in the view (IndexOf -1) compares with an empty Variant.
      if (Row1 >= 0) {
        InstantReadEnter(Row1);
        V1 = F->GetAsVariant();
        InstantReadLeave();
      }
      if (Row2 >= 0) {
        InstantReadEnter(Row2);
        V2 = F->GetAsVariant();
        InstantReadLeave();
      }
      R = CompareSortValuesEh(V1, V2);
    }
    // Desc reverses a field's result, and the first nonzero field decides: with equal first
    // fields, "A, B DESC" orders by B descending.
    if (Item->Desc)
      R = -R;
    if (R != 0)
      return R;
  }
  return 0;
}

int TCustomMemTableEh::CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) {
  // Tree nodes here are TMemRecViewEh, compared through their records.
  return CompareRecords(static_cast<TMemRecViewEh*>(Node1)->Rec(), static_cast<TMemRecViewEh*>(Node2)->Rec(),
                        ParamSort);
}

// ---------------------------------------------------------------------------------------------
// Search

bool TCustomMemTableEh::RowMatches(TMemoryRecordEh* Rec, const QList<TField*>& KeyFields, const Variant& KeyValues,
                                   TLocateOptions Options) {
  for (int I = 0; I < KeyFields.size(); I++) {
    TField* F = KeyFields[I];
    const Variant Key = KeyFields.size() == 1 ? KeyValues : KeyValues.GetElement(KeyValues.LowBound(1) + I);
    Variant Value;
    if (F->GetFieldNo() > 0) {
      Value = Rec->Value(F->GetFieldNo() - 1);
    } else {
      // Calculated and lookup values are read through an instant read of that row, left again even
      // when the read throws.
      const int Row = FRecordsView->IndexOf(Rec);
      InstantReadEnter(Row);
      try {
        Value = F->GetAsVariant();
      } catch (...) {
        InstantReadLeave();
        throw;
      }
      InstantReadLeave();
    }
    const TFieldType T = F->GetDataType();
    if (T == ftString || T == ftWideString || T == ftFixedChar || T == ftFixedWideChar) {
      // Null matches only null. With loPartialKey the value is cut to the key's length, so key
      // "Sm" matches "Smith"; loCaseInsensitive compares with AnsiCompareText.
      if (Value.IsClear() != Key.IsClear())
        return false;
      String Text = VarToStr(Value);
      const String KeyText = VarToStr(Key);
      if (Options.Contains(loPartialKey))
        Text = Text.left(KeyText.size());
      const bool Same = Options.Contains(loCaseInsensitive) ? AnsiCompareText(Text, KeyText) == 0 : Text == KeyText;
      if (!Same)
        return false;
      continue;
    }
    if (!VarEquals(Value, Key))
      return false;
  }
  return true;
}

int TCustomMemTableEh::FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  QList<TField*> Fields;
  GetFieldList(Fields, KeyFields);
  bool AllData = true;
  for (TField* F : Fields)
    AllData = AllData && F->GetFieldNo() > 0;
  // The index path is used only with no options, only data fields, and an active index for exactly
  // these fields; its hit maps to a view position, -1 if the record is not in the view. Otherwise
  // the first matching view row wins.
  if (Options.Empty() && AllData) {
    TRecordsListEh* List = ActiveMemTableData()->GetRecordsList();
    if (TMTIndexEh* Index = List->IndexesItems()->GetIndexForFields(KeyFields); Index && Index->GetActive()) {
      int RecIndex = -1;
      if (!Index->FindRecordIndexByKey(KeyValues, RecIndex))
        return -1;
      return FRecordsView->IndexOf(List->GetRec(RecIndex));
    }
  }
  const int N = FRecordsView->ViewItemsCount();
  for (int I = 0; I < N; I++)
    if (RowMatches(FRecordsView->GetViewRecord(I), Fields, KeyValues, Options))
      return I;
  return -1;
}

bool TCustomMemTableEh::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  // An empty dataset finds nothing.
  if (Bof() && Eof())
    return false;
  BeginRecordsViewUpdate();
  int Found = -1;
  try {
    Found = FindRec(KeyFields, KeyValues, Options);
    if (Found >= 0) {
      DoBeforeScroll();
      FRecordPos = Found;
      // Inside the bracket this Resync is deferred; EndRecordsViewUpdate(true) runs it before
      // AfterScroll fires.
      Resync({});
    }
  } catch (...) {
    EndRecordsViewUpdate(false);
    throw;
  }
  EndRecordsViewUpdate(true);
  if (Found >= 0)
    DoAfterScroll();
  return Found >= 0;
}

Variant TCustomMemTableEh::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
  Variant Result;
  // No match gives an unassigned Variant. The result fields are read through an instant read, so
  // the cursor does not move.
  const int Row = FindRec(KeyFields, KeyValues, {});
  if (Row < 0)
    return Result;
  InstantReadEnter(Row);
  try {
    Result = GetFieldValue(ResultFields);
  } catch (...) {
    InstantReadLeave();
    throw;
  }
  InstantReadLeave();
  return Result;
}

// ---------------------------------------------------------------------------------------------
// Filtering

void TCustomMemTableEh::RebuildFilterExpression() {
  // The expression is reparsed only when filtering is on and the text is not empty; otherwise a
  // freshly built parser replaces it.
  if (GetFiltered() && !GetFilter().isEmpty()) {
    FFilterExpr->ParseExpression(GetFilter());
    return;
  }
  delete FFilterExpr;
  FFilterExpr = new TDataSetExprParserEh(this, dsptFilterEh);
}

void TCustomMemTableEh::RefreshView() {
  if (!GetActive())
    return;
  // The filtered list is rebuilt and the cursor returns to the first row.
  FRecordsView->RefreshFilteredRecsList();
  First();
}

void TCustomMemTableEh::SetFiltered(bool Value) {
  if (Value == GetFiltered())
    return;
  if (GetActive())
    CheckBrowseMode();
  TDataSet::SetFiltered(Value);
  if (!GetActive())
    return;
  RebuildFilterExpression();
  RefreshView();
}

void TCustomMemTableEh::SetFilterText(const String& Value) {
  if (Value == GetFilter())
    return;
  if (GetActive() && GetFiltered() && !Value.isEmpty()) {
    // Parse first: a text that does not parse leaves the filter in force.
    TDataSetExprParserEh Probe(this, dsptFilterEh);
    Probe.ParseExpression(Value);
  }
  TDataSet::SetFilterText(Value);
  if (!GetActive())
    return;
  RebuildFilterExpression();
  RefreshView();
}

void TCustomMemTableEh::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  if (GetActive())
    CheckBrowseMode();
  TDataSet::SetOnFilterRecord(Value);
  if (GetActive() && GetFiltered())
    RefreshView();
}

bool TCustomMemTableEh::IsRecordInFilter(TMemoryRecordEh* Rec) {
  if (!FCursorOpen)
    return true;
  // A closed cursor accepts every record; so does an unfiltered dataset, or one with neither a
  // handler nor filter text.
  const bool HasHandler = static_cast<bool>(GetOnFilterRecord());
  if (!GetFiltered() || (!HasHandler && GetFilter().isEmpty()))
    return true;
  bool Accept = true;
  TDataSetState Saved = State();
  bool InFilterState = false;
  try {
    // The handler reads fields through the dataset, so the record is put into the temp buffer
    // under dsFilter, the buffer GetActiveRecBuf picks in that state. The expression tests the
    // record directly, and the handler may then change Accept.
    if (HasHandler) {
      Saved = SetTempState(dsFilter);
      InFilterState = true;
      RecordToBuffer(Rec, dvvValueEh, Rec->GetIndex(), TempBuffer());
    }
    if (FFilterExpr->HasData())
      Accept = FFilterExpr->IsCurRecordInFilter(Rec);
    if (HasHandler)
      GetOnFilterRecord()(this, Accept);
  } catch (...) {
    if (InFilterState)
      RestoreState(Saved);
    InFilterState = false;
    InternalHandleException();
  }
  if (InFilterState)
    RestoreState(Saved);
  return Accept;
}
