// TDataSet: the editing flow (Edit, Insert, Append, Post, Cancel, Delete) and the error events
// that let the application retry or abort a failed operation.
#include "db/DataSet.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/Fields.h"

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DatabaseError(String::fromUtf8(DBConsts::SDataSetReadOnly), this);
}

// Runs the operation until it succeeds or the error event stops it, resyncing the cursor before
// each attempt. The action starts as daFail, so with no handler, or a handler that leaves it
// alone, the original error is rethrown. daAbort turns it into the silent EAbort, and any other
// action loops again.
void TDataSet::CheckOperation(TDataOperation operation, const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
      // daRetry: run the operation again.
    }
  }
}

void TDataSet::UpdateRecord() {
  if (!dsWriteModes.Contains(FState)) DatabaseError(String::fromUtf8(DBConsts::SNotEditing), this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (FModified) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// On an empty dataset there is no record to edit, so Edit becomes Insert. Calculated fields are
// recalculated after InternalEdit, so the active buffer shows them for the record as it is being
// edited.
void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

// If OnNewRecord throws, the new row is dropped by going back to browse and resyncing, and then
// the error goes on. FModified is cleared after the handler, so defaults set there do not count as
// changes: CheckBrowseMode cancels such a record instead of posting it.
void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

// The bookmark is read before MoveBuffer shifts the rows, so the new record carries the bookmark
// of the row it was inserted before. The count grows only until the window is full: with 10
// buffers and 10 rows it stays 10.
void TDataSet::Insert() {
  BeginInsertAppend();
  TBookmark oldCurrent = GetBookmarkStr();
  // The new record takes the active row; the rows below it move down (the last one drops out
  // into the spare buffer when the window is full).
  MoveBuffer(FRecordCount, FActiveRecord);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (FRecordCount == 0) SetBookmarkFlag(buffer, bfBOF);
  else SetBookmarkData(buffer, oldCurrent);
  if (FRecordCount < FBufferCount) ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

// The window is cleared and the new record sits alone in buffer 0, flagged EOF.
void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = FBuffers[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  FRecordCount = 1;
  FBOF = false;
  // Rows above the new one fill a window of more than one row (a window of one is full).
  if (FRecordCount < FBufferCount) GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

// UpdateRecord rejects states outside the write modes. In any write mode other than edit or
// insert, Post stops after it.
void TDataSet::Post() {
  UpdateRecord();
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation(&TDataSet::InternalPost, OnPostError);
  SetState(dsBrowse);
  Resync({});
  DoAfterPost();
}

// Only a cancelled insert fires the scroll events, because only then does the row under the cursor
// disappear.
void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  bool scrollEvents = FState == dsInsert;
  if (scrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (scrollEvents) DoAfterScroll();
}

// In insert or set-key state there is no stored record to delete, so the unposted one is
// cancelled.
void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(String::fromUtf8(DBConsts::SDataSetEmpty), this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::AppendRecord(const QList<Variant>& values) {
  Append();
  PostValues(values);
}

void TDataSet::InsertRecord(const QList<Variant>& values) {
  Insert();
  PostValues(values);
}

// A value that fails to be set cancels the new record before the error goes on. A failure in Post
// itself leaves the record in its editing state.
void TDataSet::PostValues(const QList<Variant>& values) {
  try {
    SetFields(values);
  } catch (...) {
    Cancel();
    throw;
  }
  Post();
}

// Values match fields by position, and values beyond the field count are ignored. An Empty value
// leaves its field as it is, while Null is written.
void TDataSet::SetFields(const QList<Variant>& values) {
  for (int i = 0; i < values.size() && i < FieldCount(); ++i) {
    if (VarIsEmpty(values[i])) continue;
    FFields->Fields(i)->SetAsVariant(values[i]);
  }
}

// Reinitialises the active buffer in place. Calculated fields are recalculated except in set-key
// state.
void TDataSet::ClearFields() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(String::fromUtf8(DBConsts::SNotEditing), this);
  DataEvent(deCheckBrowseMode, 0);
  TRecordBuffer buffer = ActiveBuffer();
  InternalInitRecord(buffer);
  if (FState != dsSetKey) GetCalcFields(buffer);
  DataEvent(deRecordChange, 0);
}

// ---- the descendant's defaults ----

void TDataSet::InternalEdit() {}

void TDataSet::InternalInsert() {}

void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::InternalCancel() {}

void TDataSet::InternalInitRecord(TRecordBuffer buffer) { (void)buffer; }

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::ClearCalcFields(TRecordBuffer buffer) { (void)buffer; }

void TDataSet::DoOnNewRecord() {
  if (OnNewRecord) OnNewRecord(this);
}

// Only writable, required data fields are checked. The first Null one takes the focus and raises
// the error, so later fields go unchecked.
void TDataSet::CheckRequiredFields() {
  for (TField* field : *FFields) {
    if (!field->GetRequired() || field->GetReadOnly()) continue;
    if (field->GetFieldKind() != fkData || !field->IsNull()) continue;
    field->FocusControl();
    DatabaseErrorFmt(DBConsts::SFieldRequired, {field->GetDisplayName()});
  }
}
