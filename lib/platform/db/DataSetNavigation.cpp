// TDataSet: the window of record buffers and navigation.
//
// FBuffers holds BufferCount + 1 handles: the window 0 .. BufferCount - 1 and the spare one at
// BufferCount. A record is always read into FBuffers[FRecordCount] (the first unused buffer,
// which is the spare one when the window is full) and then rotated into place by MoveBuffer, so
// scrolling by one record costs one read. FCurrentRecord is the window row where the
// descendant's cursor stands (-1: unknown).
#include "db/DataSet.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

TRecordBuffer TDataSet::TempBuffer() const {
  if (FBuffers.empty() || FBufferCount >= int(FBuffers.size())) return 0;
  return FBuffers[size_t(FBufferCount)];
}

TRecordBuffer TDataSet::Buffers(int index) const {
  if (index < 0 || index >= int(FBuffers.size())) return 0;
  return FBuffers[size_t(index)];
}

void TDataSet::SetBufListSize(int value) {
  if (FBufListSize == value) return;
  if (FBufListSize > value) {
    for (int i = FBufListSize - 1; i >= value; --i) FreeRecordBuffer(FBuffers[size_t(i)]);
    FBuffers.resize(size_t(value));
  } else {
    FBuffers.resize(size_t(value), 0);
    for (int i = FBufListSize; i < value; ++i) {
      try {
        FBuffers[size_t(i)] = AllocRecordBuffer();
      } catch (...) {
        FBuffers.resize(size_t(i));
        FBufListSize = i;
        throw;
      }
    }
  }
  FBufListSize = value;
}

void TDataSet::SetBufferCount(int value) {
  if (FBufferCount == value) return;
  auto adjustFirstRecord = [this](int delta) {
    if (delta == 0) return;
    for (TDataLink* link = FFirstDataLink; link; link = link->FNext)
      if (link->FActive) link->FFirstRecord += delta;
  };
  if (FBufferCount > value && FRecordCount > 0) {
    // Keep the rows the links show: drop rows from the top only as far as every link allows.
    int delta = FActiveRecord;
    for (TDataLink* link = FFirstDataLink; link; link = link->FNext)
      if (link->FActive && link->FFirstRecord < delta) delta = link->FFirstRecord;
    // The active record must stay inside the smaller window, whatever the links showed.
    if (FActiveRecord - delta >= value) delta = FActiveRecord - value + 1;
    for (int i = 0; i < value; ++i) MoveBuffer(i + delta, i);
    FActiveRecord -= delta;
    if (FCurrentRecord != -1) FCurrentRecord -= delta;
    if (FRecordCount > value) FRecordCount = value;
    adjustFirstRecord(-delta);
  }
  SetBufListSize(value + 1);
  FBufferCount = value;
  if (InState(csDestroying)) return;
  GetNextRecords();
  adjustFirstRecord(GetPriorRecords());
  for (TDataLink* link = FFirstDataLink; link; link = link->FNext)
    if (link->FActive) link->UpdateRange();
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  int maxCount = 1;
  FFirstDataLink = nullptr;
  for (int i = FDataSources.size() - 1; i >= 0; --i) {
    TDataSource* source = FDataSources[i];
    for (int j = source->FDataLinks.size() - 1; j >= 0; --j) {
      TDataLink* link = source->FDataLinks[j];
      link->FNext = FFirstDataLink;
      FFirstDataLink = link;
      if (link->FBufferCount > maxCount) maxCount = link->FBufferCount;
    }
  }
  SetBufferCount(maxCount);
}

void TDataSet::MoveBuffer(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TRecordBuffer buffer = FBuffers[size_t(curIndex)];
  if (curIndex < newIndex) {
    for (int i = curIndex; i < newIndex; ++i) FBuffers[size_t(i)] = FBuffers[size_t(i + 1)];
  } else {
    for (int i = curIndex; i > newIndex; --i) FBuffers[size_t(i)] = FBuffers[size_t(i - 1)];
  }
  FBuffers[size_t(newIndex)] = buffer;
}

void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

void TDataSet::SetCurrentRecord(int index) {
  if (FCurrentRecord == index) return;
  TRecordBuffer buffer = FBuffers[size_t(index)];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  FCurrentRecord = index;
}

void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

void TDataSet::CursorPosChanged() { FCurrentRecord = -1; }

bool TDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  (void)buffer;
  return false;
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    // The record being inserted sits at the cursor but is not in the descendant yet: the
    // record after it is the one the cursor stands on.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  bool ok = GetRecord(FBuffers[size_t(FRecordCount)], mode, true) == grOK;
  if (!ok) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else if (FRecordCount < FBufferCount) {
    ++FRecordCount;
  } else {
    MoveBuffer(0, FRecordCount);
  }
  FCurrentRecord = FRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0) SetCurrentRecord(0);
  bool ok = GetRecord(FBuffers[size_t(FRecordCount)], gmPrior, true) == grOK;
  if (!ok) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(FRecordCount, 0);
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
      ++FActiveRecord;
    }
  }
  FCurrentRecord = 0;
  return true;
}

int TDataSet::GetNextRecords() {
  int result = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++result;
  return result;
}

int TDataSet::GetPriorRecords() {
  int result = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++result;
  return result;
}

void TDataSet::Resync(TResyncMode mode) {
  TRecordBuffer spare = FBuffers[size_t(FRecordCount)];
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError(String::fromUtf8(DBConsts::SRecordNotFound), this);
  } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
             GetRecord(spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  int count = mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  // The sources learn of the change however the reads end. Written out rather than with Finally,
  // which asks for the exceptions in flight twice on every resync (each post runs one); a
  // failure of the event itself while a read's failure goes on is dropped, as Finally drops it.
  try {
    while (count > 0 && GetPriorRecord()) --count;
    // A full window (always so with one buffer) has no room for more.
    if (FRecordCount < FBufferCount) {
      GetNextRecords();
      GetPriorRecords();
    }
  } catch (...) {
    try {
      DataEvent(deDataSetChange, 0);
    } catch (...) {
    }
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

// ---- navigation ----

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  auto finish = Finally([this] {
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  });
  InternalFirst();
  GetNextRecord();
  GetNextRecords();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  auto finish = Finally([this] {
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  });
  InternalLast();
  GetPriorRecord();
  GetPriorRecords();
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  if (!((distance > 0 && !FEOF) || (distance < 0 && !FBOF))) return 0;
  FBOF = false;
  FEOF = false;
  // The buffer shift the links need: each read that pushes a row out of a full window moves
  // every row up by one (-1), each prior read into a full window moves them down (+1).
  int scrollCount = 0;
  auto finish = Finally([&] {
    DataEvent(deDataSetScroll, scrollCount);
    DoAfterScroll();
  });
  while (distance > 0) {
    if (FActiveRecord < FRecordCount - 1) {
      ++FActiveRecord;
    } else {
      int shift = FRecordCount < FBufferCount ? 0 : 1;
      if (!GetNextRecord()) {
        FEOF = true;
        break;
      }
      scrollCount -= shift;
      // A window that was not full grows instead of scrolling; the active row follows.
      if (shift == 0) FActiveRecord = FRecordCount - 1;
    }
    --distance;
    ++result;
  }
  while (distance < 0) {
    if (FActiveRecord > 0) {
      --FActiveRecord;
    } else {
      int shift = FRecordCount < FBufferCount ? 0 : 1;
      if (!GetPriorRecord()) {
        FBOF = true;
        break;
      }
      scrollCount += shift;
      // GetPriorRecord moved the old rows down; the new record is row 0.
      FActiveRecord = 0;
    }
    ++distance;
    --result;
  }
  return result;
}

bool TDataSet::IsEmpty() const { return FActiveRecord >= FRecordCount; }

int TDataSet::GetRecordCount() const { return -1; }

int TDataSet::GetRecNo() const { return -1; }

void TDataSet::SetRecNo(int value) { (void)value; }

bool TDataSet::IsSequenced() const { return true; }

int TDataSet::GetRecordSize() const { return 0; }

void TDataSet::Refresh() {
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  InternalRefresh();
  Resync({});
  DoAfterRefresh();
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmarkStr() {
  if (FState == dsInactive || FActiveRecord >= FRecordCount) return TBookmark();
  TRecordBuffer buffer = ActiveBuffer();
  if (GetBookmarkFlag(buffer) != bfCurrent) return TBookmark();
  return GetBookmarkData(buffer);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.isEmpty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark);
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
  (void)bookmark;
  return false;
}

int TDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.isEmpty() && bookmark2.isEmpty()) return 0;
  if (bookmark1.isEmpty()) return -1;
  if (bookmark2.isEmpty()) return 1;
  int c = bookmark1.compare(bookmark2);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
