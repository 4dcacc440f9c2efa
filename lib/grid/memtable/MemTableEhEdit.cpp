// MemTableEh, editing topic: navigation and bookmarks, the record editing flow through the
// records view, cached updates, sorting, key search and record filtering.
#include "grid/memtable/MemTableEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Reads the first 4 bytes of a bookmark as a row number in host byte order. A bookmark shorter
// than 4 bytes gives 0, which every range check in this file rejects because rows are numbered
// from 1.
std::int32_t BookmarkNumber(const TBookmark& bookmark) {
  if (bookmark.size() < 4)
    return 0;
  std::int32_t n;
  // memcpy reads the number without needing the byte array to be aligned for an int32.
  std::memcpy(&n, bookmark.constData(), 4);
  return n;
}

// The inverse of BookmarkNumber: a 4-byte bookmark holding n, so NumberBookmark(3) reads back as
// 3.
TBookmark NumberBookmark(std::int32_t n) { return TBookmark(reinterpret_cast<const char*>(&n), 4); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// View-update brackets

void TCustomMemTableEh::BeginRecordsViewUpdate() { FUpdateCount++; }

// The count never drops below 0, so an unbalanced close is harmless. Closing with resync false
// leaves FPendingResync set, and the caller is expected to resync itself.
void TCustomMemTableEh::EndRecordsViewUpdate(bool resync) {
  if (FUpdateCount > 0)
    FUpdateCount--;
  // Only the outermost close, and only when asked, runs the resync that was held back while the
  // bracket was open.
  if (resync && FUpdateCount == 0 && FPendingResync) {
    FPendingResync = false;
    this->Resync({});
  }
}

// While any view-update bracket is open, buffers are not rebuilt; the request is only noted for
// EndRecordsViewUpdate(true).
void TCustomMemTableEh::Resync(TResyncMode mode) {
  if (FUpdateCount > 0) {
    FPendingResync = true;
    return;
  }
  TDataSet::Resync(mode);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TCustomMemTableEh::InternalFirst() {
  // Position -1 is before row 0, and the instant-read row restarts at the first row.
  FRecordPos = -1;
  FInstantReadCurRowNum = 0;
}

void TCustomMemTableEh::InternalLast() {
  // With a data driver, the driver's records are fetched first so the last row is really the last.
  // Resyncs triggered by the fetch are held by the bracket.
  if (FDataDriver) {
    BeginRecordsViewUpdate();
    auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
    DoFetchRecords(-1);
  }
  const int n = FRecordsView->ViewItemsCount();
  // Position n is one past the last view row, for example 5 with five rows.
  FRecordPos = n;
  // In insert or edit state the pending row counts as a row of its own. With five rows, inserting
  // gives 5 and browsing gives 4.
  FInstantReadCurRowNum = dsEditModes.Contains(GetState()) ? n : n - 1;
}

int TCustomMemTableEh::GetRecordCount() const {
  // Counts the rows the records view shows, not every stored record.
  CheckActive();
  return FRecordsView->ViewItemsCount();
}

// The record number is the active buffer's 0-based RecIndex plus one. It is -1 when there is no
// active buffer, and 0 for a buffer whose RecIndex is -1.
int TCustomMemTableEh::GetRecNo() const {
  CheckActive();
  TRecBuf* b = nullptr;
  if (!const_cast<TCustomMemTableEh*>(this)->GetActiveRecBuf(b))
    return -1;
  return b->RecIndex + 1;
}

// Takes a 1-based number and quietly ignores values outside 1..count. For example, value 3 puts
// the cursor at view row 2, with the scroll events around the resync.
void TCustomMemTableEh::SetRecNo(int value) {
  CheckBrowseMode();
  if (value <= 0 || value > FRecordsView->ViewItemsCount())
    return;
  DoBeforeScroll();
  FRecordPos = value - 1;
  Resync({});
  DoAfterScroll();
}

// Returns null when there is no active buffer; otherwise it returns the record the buffer was
// filled from.
TMemoryRecordEh* TCustomMemTableEh::GetRec() {
  TRecBuf* b = nullptr;
  if (!GetActiveRecBuf(b))
    return nullptr;
  return b->MemRec;
}

// A record the view does not show (filtered out, or null) gives false and leaves the cursor alone.
// A shown record is reached through SetRecNo, so the scroll events fire.
bool TCustomMemTableEh::GotoRec(TMemoryRecordEh* rec) {
  CheckActive();
  const int i = FRecordsView->IndexOf(rec);
  if (i < 0)
    return false;
  SetRecNo(i + 1);
  return true;
}

// An object that is not a TMemoryRecordEh reaches GotoRec as null.
bool TCustomMemTableEh::SetToRec(TObject* rec) { return GotoRec(dynamic_cast<TMemoryRecordEh*>(rec)); }

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TCustomMemTableEh::GetBookmarkData(TRecordBuffer buffer) {
  // The bookmark is the buffer's BookmarkData, a 1-based view row number. A buffer that maps to no
  // TRecBuf gives row 0.
  TRecBuf* b = BufferToRecBuf(buffer);
  return NumberBookmark(b ? b->BookmarkData : 0);
}

void TCustomMemTableEh::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) {
  if (TRecBuf* b = BufferToRecBuf(buffer))
    b->BookmarkData = BookmarkNumber(data);
}

TBookmarkFlag TCustomMemTableEh::GetBookmarkFlag(TRecordBuffer buffer) {
  TRecBuf* b = BufferToRecBuf(buffer);
  return b ? b->BookmarkFlag : bfCurrent;
}

void TCustomMemTableEh::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  if (TRecBuf* b = BufferToRecBuf(buffer))
    b->BookmarkFlag = value;
}

// Bookmarks are view row numbers, so after a sort or filter the same bookmark names whatever row
// now holds that place. Bookmark 4 puts the cursor on row 3, and 0 or a number past the count
// raises SRecordNotFound.
void TCustomMemTableEh::InternalGotoBookmark(const TBookmark& bookmark) {
  const int n = BookmarkNumber(bookmark);
  if (n < 1 || n > FRecordsView->ViewItemsCount())
    DatabaseError(QString::fromLatin1(DBConsts::SRecordNotFound), this);
  FRecordPos = n - 1;
  FInstantReadCurRowNum = FRecordPos;
}

void TCustomMemTableEh::InternalSetToRecord(TRecordBuffer buffer) {
  TRecBuf* b = BufferToRecBuf(buffer);
  // A buffer of a new record that names no row (appended, or inserted into an empty table)
  // leaves the cursor where it is.
  if (!b || b->BookmarkData == INT_MIN || b->BookmarkFlag == bfEOF || b->BookmarkFlag == bfBOF)
    return;
  // Unlike InternalGotoBookmark, a number outside the view here is ignored instead of raising.
  const int n = b->BookmarkData;
  if (n < 1 || n > FRecordsView->ViewItemsCount())
    return;
  InternalGotoBookmark(NumberBookmark(n));
}

TBookmark TCustomMemTableEh::GetBookmark() {
  // During instant read, the bookmark is that of the instant-read buffer, so a caller reading
  // another row gets that row's bookmark.
  if (!FInstantBuffers.empty())
    return GetBookmarkData(GetInstantBuffer());
  return TDataSet::GetBookmark();
}

bool TCustomMemTableEh::BookmarkValid(const TBookmark& bookmark) {
  // A closed cursor or an empty bookmark is never valid. Otherwise validity is only the range
  // check against the current view.
  if (!FCursorOpen || bookmark.isEmpty())
    return false;
  const int n = BookmarkNumber(bookmark);
  return n >= 1 && n <= FRecordsView->ViewItemsCount();
}

int TCustomMemTableEh::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  // An empty bookmark sorts before any other, and two empty bookmarks are equal. Otherwise the
  // rows compare as numbers, for example 2 against 7 gives -1.
  if (bookmark1.isEmpty() || bookmark2.isEmpty())
    return bookmark1.isEmpty() == bookmark2.isEmpty() ? 0 : (bookmark1.isEmpty() ? -1 : 1);
  const int a = BookmarkNumber(bookmark1);
  const int b = BookmarkNumber(bookmark2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

int TCustomMemTableEh::BookmarkToRecNo(const TBookmark& bookmark) const { return BookmarkNumber(bookmark); }

TBookmark TCustomMemTableEh::RecNoToBookmarkStr(int recNo) const { return NumberBookmark(recNo); }

// Converts to a 0-based row, for example bookmark 1 gives 0. An empty bookmark gives -1, and so
// does a non-empty one shorter than 4 bytes (0 - 1).
int TCustomMemTableEh::IndexOfBookmark(const TBookmark& bookmark) const {
  return bookmark.isEmpty() ? -1 : BookmarkNumber(bookmark) - 1;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TCustomMemTableEh::InternalInsert() {
  // Only an append (buffer at EOF) moves the instant-read row past the last row. A plain insert
  // keeps the new row at the current one.
  if (const TRecBuf* b = BufferToRecBuf(ActiveBuffer()); b && b->BookmarkFlag == bfEOF)
    FInstantReadCurRowNum = FRecordsView->ViewItemsCount();
}

void TCustomMemTableEh::DoOnNewRecord() {
  // Defaults are set from their text through SetAsString.
  for (TField* f : *GetFields())
    if (!f->GetDefaultExpression().isEmpty() && f->GetCanModify())
      f->SetAsString(f->GetDefaultExpression());
  // A detail table fills its link fields from the master's fields pairwise by position. Fields
  // beyond the shorter list are left unset.
  if (FDetailMode && FMasterDetailSide != mdsOnProviderEh) {
    QList<TField*> detailFields;
    GetFieldList(detailFields, FDetailFields);
    const QList<TField*>& masterFields = FMasterDataLink->GetFields();
    for (int i = 0; i < detailFields.size() && i < masterFields.size(); i++)
      detailFields[i]->SetAsVariant(masterFields[i]->GetAsVariant());
  }
  // The base call comes last, so handlers it reaches see, and can overwrite, the defaults and
  // master values.
  TDataSet::DoOnNewRecord();
}

void TCustomMemTableEh::InternalPost() {
  // A bracket with false: resyncs raised while the record is stored are held, and the cursor is
  // synced to the active buffer first.
  TDataSet::InternalPost();
  BeginRecordsViewUpdate();
  auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
  UpdateCursorPos();
  // Anything but dsEdit is a new record, appended when its buffer sat at EOF and inserted at the
  // cursor otherwise.
  if (GetState() != dsEdit) {
    const TRecBuf* b = BufferToRecBuf(ActiveBuffer());
    InternalAddRecord(ActiveBuffer(), b && b->BookmarkFlag == bfEOF);
    return;
  }
  // An edit changes the stored record in place between its own Edit and Post.
  TMemoryRecordEh* rec = FRecordsView->GetViewRecord(FRecordPos);
  if (!rec)
    DatabaseError(QString::fromLatin1(DBConsts::SRecordNotFound), this);
  rec->Edit();
  try {
    SetMemoryRecordData(ActiveBuffer(), rec);
    rec->Post();
  } catch (...) {
    // Only a failed post takes the record back to its values before the edit.
    if (rec->EditState() == mesEditingEh)
      rec->Cancel();
    throw;
  }
  // Without cached updates the change goes to the driver at once; -1 is passed as the error limit.
  if (!FCachedUpdates)
    InternalApplyUpdates(ActiveMemTableData(), -1);
  // After the post, a sorted or filtered view may have moved the record, so the cursor follows it.
  // It becomes -1 if the record no longer shows.
  FRecordPos = FRecordsView->IndexOf(rec);
}

// Inserts at the cursor, clamped to row 0 when the cursor is before the first row.
void TCustomMemTableEh::InternalAddRecord(TRecordBuffer buffer, bool append) {
  TMemoryRecordEh* rec = NewRecordOfBuffer(buffer);
  try {
    if (append)
      FRecordsView->AddRecord(rec);
    else
      FRecordsView->InsertRecord(FRecordPos < 0 ? 0 : FRecordPos, rec);
  } catch (...) {
    // Once the view has attached the record, the list holds it; only an unattached record is freed
    // here.
    if (!rec->GetAttached())
      delete rec;
    throw;
  }
  // Only an insert is applied to the driver here. If that fails, the view's pending changes are
  // cancelled, taking the inserted record out again.
  if (!append && !FCachedUpdates) {
    try {
      InternalApplyUpdates(ActiveMemTableData(), -1);
    } catch (...) {
      FRecordsView->CancelUpdates();
      throw;
    }
  }
  FRecordPos = FRecordsView->IndexOf(rec);
}

void TCustomMemTableEh::InternalCancel() {
  BeginRecordsViewUpdate();
  auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
  // Restores the record's values from before the edit, but only if the record is still editing.
  if (GetState() == dsEdit)
    if (TMemoryRecordEh* rec = FRecordsView->GetViewRecord(FRecordPos); rec && rec->EditState() == mesEditingEh)
      rec->Cancel();
  // Without cached updates, no change may stay logged after a cancel.
  if (!FCachedUpdates && ActiveMemTableData()->GetRecordsList()->HasCachedChanges())
    CancelUpdates();
}

void TCustomMemTableEh::InternalDelete() {
  BeginRecordsViewUpdate();
  auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
  FRecordsView->DeleteRecord(FRecordPos);
  if (!FCachedUpdates) {
    try {
      InternalApplyUpdates(ActiveMemTableData(), -1);
    } catch (...) {
      // A delete the driver refused is taken back; a delete it took stays.
      FRecordsView->CancelUpdates();
      throw;
    }
  }
  // Deleting the last row moves the cursor to the new last row. For example, with 5 rows, deleting
  // row 4 leaves pos 3; emptying the table leaves -1.
  if (FRecordPos >= FRecordsView->ViewItemsCount())
    FRecordPos--;
}

// ---------------------------------------------------------------------------------------------
// Cached updates

int TCustomMemTableEh::ApplyUpdates(int maxErrors) {
  CheckActive();
  // Applying can change or remove records, so the cursor is re-synced and the buffers are rebuilt
  // afterwards.
  const int result = InternalApplyUpdates(ActiveMemTableData(), maxErrors);
  UpdateCursorPos();
  Resync({});
  return result;
}

void TCustomMemTableEh::MergeChangeLog() { FRecordsView->MergeChangeLog(); }

// Buffers are rebuilt only in browse state, so a pending edit's buffer is not overwritten.
void TCustomMemTableEh::CancelUpdates() {
  FRecordsView->CancelUpdates();
  if (GetActive() && GetState() == dsBrowse)
    Resync({});
}

// Any edit is cancelled first. An empty table raises SNoRecords, and in tree view nothing is
// reverted; the rows are only refreshed.
void TCustomMemTableEh::RevertRecord() {
  Cancel();
  CheckBrowseMode();
  UpdateCursorPos();
  if (IsEmpty())
    throw Exception(MemTableEhConsts::SNoRecords);
  if (!FRecordsView->GetViewAsTreeList())
    FRecordsView->RevertRecord(GetRecNo() - 1);
  Resync({});
}

TUpdateStatus TCustomMemTableEh::UpdateStatus() const {
  CheckActive();
  TRecBuf* b = nullptr;
  // A buffer with no stored record behind it (a new, unposted row) reports unmodified.
  if (!const_cast<TCustomMemTableEh*>(this)->GetActiveRecBuf(b) || b->RecIndex < 0 || !b->MemRec)
    return usUnmodified;
  return b->MemRec->GetUpdateStatus();
}

TUpdateErrorEh* TCustomMemTableEh::GetUpdateError() {
  CheckActive();
  TMemoryRecordEh* rec = GetRec();
  return rec ? rec->UpdateError() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sorting

int TMTOrderByList::FindFieldIndex(const String& fieldName) const {
  // Returns the field's position in Fields, which CompareRecords uses as FieldIndex, or -1 for an
  // unknown name.
  TField* f = FDataSet->FindField(fieldName);
  return f ? f->GetIndex() : -1;
}

// Setting the same text does nothing. Otherwise the text is stored first because UpdateSortOrder
// reads it from FSortOrder.
void TCustomMemTableEh::SetSortOrder(const String& value) {
  if (value == FSortOrder)
    return;
  const String old = FSortOrder;
  FSortOrder = value;
  try {
    UpdateSortOrder();
  } catch (...) {
    FSortOrder = old;  // a text that does not parse leaves the previous order in force
    throw;
  }
}

void TCustomMemTableEh::UpdateSortOrder() {
  // While closed, the view gets no ordering, but the text stays in FSortOrder.
  if (!GetActive()) {
    FRecordsView->SetSortOrder(String());
    return;
  }
  CheckBrowseMode();
  FRecordsView->SetSortOrder(FSortOrder);
  // After the view reorders, the cursor goes to the first row.
  First();
}

// The caller owns the returned list; a text that fails to parse frees it before the exception goes
// on.
TMTOrderByList* TCustomMemTableEh::ParseOrderByStr(const String& orderByStr) {
  auto* list = new TMTOrderByList(this);
  try {
    list->ParseOrderByStr(orderByStr);
  } catch (...) {
    delete list;
    throw;
  }
  return list;
}

void TCustomMemTableEh::SortByFields(const String& orderByStr) { DoOrderBy(orderByStr); }

void TCustomMemTableEh::DoOrderBy(const String& orderByStr) {
  // The list is freed when the sort returns, so SortData must not keep it.
  std::unique_ptr<TMTOrderByList> list(ParseOrderByStr(orderByStr));
  SortData(list.get());
}

// A closed or empty view is a no-op. The flat view sorts the stored records list itself, and the
// tree sorts its nodes.
void TCustomMemTableEh::SortData(TOrderByList* paramSort) {
  if (!GetActive() || FRecordsView->ViewItemsCount() == 0)
    return;
  CheckBrowseMode();
  if (InstantReadMode())
    throw Exception(MemTableEhConsts::SSortInInstantReadMode);
  if (FRecordsView->GetViewAsTreeList()) {
    TCompareNodesEh compare = [this](TBaseTreeNodeEh* a, TBaseTreeNodeEh* b, TObject* p) {
      return CompareTreeNodes(a, b, p);
    };
    FRecordsView->MemoryTreeList()->SortData(compare, paramSort, true);
  } else {
    TCompareRecordsProcEh compare = [this](TObject*, TMemoryRecordEh* a, TMemoryRecordEh* b, TObject* p) {
      return CompareRecords(a, b, p);
    };
    ActiveMemTableData()->GetRecordsList()->SortData(compare, paramSort, this);
  }
  Resync({});
}

int TCustomMemTableEh::CompareRecords(TMemoryRecordEh* rec1, TMemoryRecordEh* rec2, TObject* paramSort) {
  auto* orderBy = dynamic_cast<TOrderByList*>(paramSort);
  // A missing or empty order calls every pair equal.
  if (!orderBy || orderBy->Count() == 0)
    return 0;
  if (!dynamic_cast<TMTOrderByList*>(orderBy))
    return CompareRecordsByOrderEh(rec1, rec2, orderBy);
  // Items are compared in order and the first difference decides. For example, with "A, B DESC" a
  // tie on A falls to B with its sign flipped.
  for (int i = 0; i < orderBy->Count(); i++) {
    const TOrderByItemEh* item = orderBy->Items(i);
    TField* f = GetFields()->Fields(item->FieldIndex);
    int r = 0;
    // Data fields (FieldNo above 0) are read straight from the record at FieldNo - 1.
    if (f->GetFieldNo() > 0) {
      r = CompareSortValuesEh(rec1->Value(f->GetFieldNo() - 1), rec2->Value(f->GetFieldNo() - 1));
    } else {
      // Calculated and lookup values exist only in buffers: read them row by row.
      r = CompareSortValuesEh(CalcFieldValue(f, FRecordsView->IndexOf(rec1)),
                              CalcFieldValue(f, FRecordsView->IndexOf(rec2)));
    }
    if (item->Desc)
      r = -r;
    if (r != 0)
      return r;
  }
  return 0;
}

int TCustomMemTableEh::CompareTreeNodes(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort) {
  // Tree nodes here are taken to be TMemRecViewEh, and each is compared by its record.
  return CompareRecords(static_cast<TMemRecViewEh*>(node1)->Rec(), static_cast<TMemRecViewEh*>(node2)->Rec(),
                        paramSort);
}

// ---------------------------------------------------------------------------------------------
// Search

Variant TCustomMemTableEh::CalcFieldValue(TField* field, int row) {
  // A record the view does not show has no row, and gives an empty variant.
  if (row < 0)
    return Variant();
  {
    // The row calculates this value and what it reads, not the others.
    const TCalcDemandScope demand(this, {field});
    InstantReadEnter(row);
  }
  // The instant buffer is left when the function returns, after the value has been read from it.
  auto leave = Finally([this] { InstantReadLeave(); });
  return field->GetAsVariant();
}

bool TCustomMemTableEh::RowMatches(TMemoryRecordEh* rec, const QList<TField*>& keyFields, const Variant& keyValues,
                                   TLocateOptions options) {
  for (int i = 0; i < keyFields.size(); i++) {
    TField* f = keyFields[i];
    // A single key field takes keyValues whole. With several fields, the i-th element counts from
    // the array's low bound.
    const Variant key = keyFields.size() == 1 ? keyValues : keyValues.GetElement(keyValues.LowBound(1) + i);
    Variant value;
    if (f->GetFieldNo() > 0)
      value = rec->Value(f->GetFieldNo() - 1);
    else
      value = CalcFieldValue(f, FRecordsView->IndexOf(rec));
    const TFieldType t = f->GetDataType();
    if (t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar) {
      // For strings, one side null and the other not is never a match.
      if (value.IsClear() != key.IsClear())
        return false;
      String text = VarToStr(value);
      const String keyText = VarToStr(key);
      // A partial key compares only the key's length, so "Sm" matches "Smith".
      if (options.Contains(loPartialKey))
        text = text.left(keyText.size());
      const bool same = options.Contains(loCaseInsensitive) ? AnsiCompareText(text, keyText) == 0 : text == keyText;
      if (!same)
        return false;
      continue;
    }
    // Other types compare with VarEquals, and the locate options do not apply to them.
    if (!VarEquals(value, key))
      return false;
  }
  return true;
}

int TCustomMemTableEh::FindRec(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  QList<TField*> fields;
  GetFieldList(fields, keyFields);
  bool allData = true;
  for (TField* f : fields)
    allData = allData && f->GetFieldNo() > 0;
  // The index is used only for an exact search on stored fields, with an active index on exactly
  // those key fields.
  if (options.Empty() && allData) {
    TRecordsListEh* list = ActiveMemTableData()->GetRecordsList();
    if (TMTIndexEh* index = list->IndexesItems()->GetIndexForFields(keyFields); index && index->GetActive()) {
      TMemoryRecordEh* sole = nullptr;
      int place = -1;
      if (index->FindSoleRecord(keyValues, sole, place))
        return FRecordsView->IndexOfListRecord(sole, list, place);
      // The first record with the key may be filtered out while another one is shown.
      std::vector<TMemoryRecordEh*> matches;
      index->FillMatchedRecsList(keyValues, matches);
      int best = -1;
      for (TMemoryRecordEh* rec : matches) {
        const int row = FRecordsView->IndexOf(rec);
        if (row >= 0 && (best < 0 || row < best))
          best = row;
      }
      // With an index, the answer is the lowest shown row among the matches, or -1; the scan below
      // is not tried.
      return best;
    }
  }
  int n = FRecordsView->ViewItemsCount();
  for (int i = 0; i < n; i++)
    if (RowMatches(FRecordsView->GetViewRecord(i), fields, keyValues, options))
      return i;
  // Records the driver has not delivered yet are read one at a time until one matches.
  while (FDataDriver && !FDataDriver->GetProviderEOF()) {
    BeginRecordsViewUpdate();
    {
      auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
      FDataDriver->ReadData(ActiveMemTableData(), 1);
    }
    const int now = FRecordsView->ViewItemsCount();
    // Only the rows the last read added are checked.
    for (int i = n; i < now; i++)
      if (RowMatches(FRecordsView->GetViewRecord(i), fields, keyValues, options))
        return i;
    n = now;
  }
  return -1;
}

bool TCustomMemTableEh::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  // An empty dataset finds nothing and does not search.
  if (Bof() && Eof())
    return false;
  BeginRecordsViewUpdate();
  auto endUpdate = Finally([this] { EndRecordsViewUpdate(false); });
  const int found = FindRec(keyFields, keyValues, options);
  if (found >= 0) {
    DoBeforeScroll();
    // This resync is held by the open bracket, which sets FPendingResync.
    FRecordPos = found;
    Resync({});
  }
  // Done without a failure: the bracket closes with the resync it may have held back.
  endUpdate.Dismiss();
  EndRecordsViewUpdate(true);
  // AfterScroll fires only after the held-back resync has rebuilt the buffers.
  if (found >= 0)
    DoAfterScroll();
  return found >= 0;
}

Variant TCustomMemTableEh::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) {
  Variant result;
  // Searches with no options. No row gives an empty variant, and the cursor never moves.
  const int row = FindRec(keyFields, keyValues, {});
  if (row < 0)
    return result;
  if (!HasCalcFields()) {
    InstantReadEnter(row);
  } else {
    // The row found calculates the result asked for and what it reads, not the other values.
    QList<TField*> wanted;
    GetFieldList(wanted, resultFields);
    const TCalcDemandScope demand(this, std::move(wanted));
    InstantReadEnter(row);
  }
  auto leave = Finally([this] { InstantReadLeave(); });
  result = GetFieldValue(resultFields);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Filtering

void TCustomMemTableEh::RebuildFilterExpression() {
  // Filtered with a text: the text is parsed into the existing parser. Otherwise the parser is
  // replaced by a fresh one holding no expression.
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
  // The filtered records list is rebuilt, then the cursor goes to the first row.
  FRecordsView->RefreshFilteredRecsList();
  First();
}

void TCustomMemTableEh::SetFiltered(bool value) {
  if (value == GetFiltered())
    return;
  if (GetActive())
    CheckBrowseMode();
  TDataSet::SetFiltered(value);
  // While closed, only the flag is stored.
  if (!GetActive())
    return;
  RebuildFilterExpression();
  RefreshView();
}

void TCustomMemTableEh::SetFilterText(const String& value) {
  if (value == GetFilter())
    return;
  // Only an active, filtered table checks the text now. Other texts are stored unchecked and
  // parsed when RebuildFilterExpression runs.
  if (GetActive() && GetFiltered() && !value.isEmpty()) {
    // Parse first: a text that does not parse leaves the filter in force.
    TDataSetExprParserEh probe(this, dsptFilterEh);
    probe.ParseExpression(value);
  }
  TDataSet::SetFilterText(value);
  if (!GetActive())
    return;
  RebuildFilterExpression();
  RefreshView();
}

void TCustomMemTableEh::SetOnFilterRecord(const TFilterRecordEvent& value) {
  if (GetActive())
    CheckBrowseMode();
  TDataSet::SetOnFilterRecord(value);
  // A new handler changes the rows only while the table is filtered.
  if (GetActive() && GetFiltered())
    RefreshView();
}

// Asked for every record added or changed: the usual answer (no filter, no master to match) is
// given here, and judging a record is left to FilterAndMasterAccept.
bool TCustomMemTableEh::IsRecordInFilter(TMemoryRecordEh* rec) {
  if (!FCursorOpen)
    return true;
  // Filtered with neither a handler nor a text filters nothing.
  const bool filtering = GetFiltered() && (GetOnFilterRecord() || !GetFilter().isEmpty());
  const bool detail = FDetailMode && FMasterDetailSide != mdsOnProviderEh;
  if (!filtering && !detail)
    return true;
  return FilterAndMasterAccept(rec, filtering, detail);
}

bool TCustomMemTableEh::FilterAndMasterAccept(TMemoryRecordEh* rec, bool filtering, bool detail) {
  const bool hasHandler = GetFiltered() && static_cast<bool>(GetOnFilterRecord());
  bool accept = true;
  try {
    if (hasHandler) {
      // The record is copied into the temp buffer under dsFilter, so the handler's field reads see
      // this record. The state is restored even if the handler throws.
      const TDataSetState saved = SetTempState(dsFilter);
      auto restore = Finally([&] { RestoreState(saved); });
      RecordToBuffer(rec, dvvValueEh, rec->GetIndex(), TempBuffer());
      // The expression's answer is the starting value the handler receives and may change.
      if (filtering && FFilterExpr->HasData())
        accept = FFilterExpr->IsCurRecordInFilter(rec);
      GetOnFilterRecord()(this, accept);
    } else if (filtering && FFilterExpr->HasData()) {
      // Asked for every record of a filtered table: without a handler the state stays as it is,
      // and no guard is made for it.
      accept = FFilterExpr->IsCurRecordInFilter(rec);
    }
  } catch (...) {
    // A failing filter is reported and the record is judged by what was decided so far.
    InternalHandleException();
  }
  // A detail table tests the master link only for records the filter accepted.
  if (accept && detail) {
    // binary_search needs FPrefilteredList sorted by record index, matching the comparison used
    // here.
    if (FPrefilteredListInUse)
      accept = std::binary_search(FPrefilteredList.begin(), FPrefilteredList.end(), rec,
                                  [](TMemoryRecordEh* a, TMemoryRecordEh* b) { return a->GetIndex() < b->GetIndex(); });
    else
      accept = RecordMatchesMaster(rec);
  }
  return accept;
}
