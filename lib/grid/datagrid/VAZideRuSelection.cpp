// The data grid's selection: the list of selected records (TBookmarkListEh), the selected
// columns, the rectangle of cells and the one selection object that holds at most one of them
// (or everything). Painting asks DataCellSelected per cell; the input code starts selections;
// the clipboard and delete actions read the kind and the contents.
//
// A bookmark of an in-memory table is the record's position in the table's view, so a list of
// bookmarks alone would slide onto other records when rows are inserted, deleted, moved, sorted
// or filtered. The record list therefore notes the record object behind each bookmark and, on
// every row event of the table, puts each bookmark back on its own record (or drops it when
// the record left the view): a selection never silently changes records.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "grid/base/VeDizVCL.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

// ---- TBookmarkListEh ----

TBookmarkListEh::TBookmarkListEh(TCustomVAZideRu* grid) : FGrid(grid) {}

TBookmarkListEh::~TBookmarkListEh() = default;

// Points the record watcher at the memory data behind the grid's data set, or at nothing when the
// data set is not a memory table. The watcher is created once, on the first call, and forwards
// each row event of that data to RecordsEvent; later calls only re-point it when the data object
// changed.
void TBookmarkListEh::WatchRecords() {
  auto* table = dynamic_cast<TCustomMemTableEh*>(GetDataSet());
  TMemTableDataEh* data = table ? table->GetMemTableData() : nullptr;
  auto* watcher = static_cast<TRecordsListNotificatorEh*>(FWatcher.get());
  if (!watcher) {
    watcher = new TRecordsListNotificatorEh(nullptr);
    FWatcher.reset(watcher);
    watcher->OnDataEvent = [this](TMemoryRecordEh* rec, int, TRecordsListNotification action) {
      RecordsEvent(rec, int(action));
    };
  }
  if (watcher->GetMemTableData() != data) watcher->SetMemTableData(data);
}

// Keeps FRecs, which runs parallel to the bookmarks, free of records that left the table; while
// nothing is noted there is nothing to do.
void TBookmarkListEh::RecordsEvent(TObject* rec, int action) {
  if (FRecs.empty()) return;
  // A record about to be freed is replaced by null in every slot that noted it, so its address is
  // never matched later, not even by a new record placed at the same address.
  if (action == rlnRecDeletingEh) {
    std::replace(FRecs.begin(), FRecs.end(), rec, static_cast<TObject*>(nullptr));
    return;
  }
  // Every other action is ignored here.
  if (action != rlnListChangedEh) return;
  // The whole record list was rebuilt (emptied, reloaded or reordered): keep only the noted
  // records that are still in it. Records are compared by address only, never read.
  auto* table = dynamic_cast<TCustomMemTableEh*>(GetDataSet());
  TRecordsListEh* list = table && table->GetMemTableData() ? table->GetMemTableData()->GetRecordsList() : nullptr;
  // With no memory data the set stays empty, so every noted record is dropped.
  std::unordered_set<TObject*> present;
  for (int i = 0; list && i < list->GetCount(); ++i) present.insert(list->GetRec(i));
  for (TObject*& noted : FRecs)
    if (!present.count(noted)) noted = nullptr;
}

TDataSet* TBookmarkListEh::GetDataSet() { return FGrid->GetDataSet(); }

void TBookmarkListEh::Invalidate() { FGrid->Invalidate(); }

IMemTableEh* TBookmarkListEh::MemTable() const {
  if (!FGrid->ViewScroll() || !FGrid->GetDataLink()->GetActive()) return nullptr;
  return FGrid->GetMemTable();
}

// Reads the record at a view row without moving the data set: the table enters instant-read mode
// on that row, the bookmark (when asked for) and the record object are read there, and the guard
// leaves that mode even if a read throws. Each caller here reaches it only after MemTable()
// returned a table.
TObject* TBookmarkListEh::RecordAt(int rowNum, TBookmark* bookmark) const {
  IMemTableEh* mt = MemTable();
  mt->InstantReadEnter(rowNum);
  auto leave = Finally([&] { mt->InstantReadLeave(); });
  if (bookmark) *bookmark = FGrid->GetDataSet()->GetBookmark();
  return mt->GetRecObject();
}

void TBookmarkListEh::SetCurrentRowSelected(bool value) {
  TDataSet* ds = GetDataSet();
  // An active but empty data set has no current row to select.
  if (ds && ds->GetActive() && ds->IsEmpty()) return;
  int index = -1;
  // The index Find reports is used as the current row's slot in FRecs, both for inserting and for
  // erasing, so the two lists stay parallel.
  bool was = Find(CurrentRow(), index);
  {
    // FSelfChange marks the base class's change as the list's own, so DataChanged, if reached
    // during it, does not mark the noted records stale.
    ++FSelfChange;
    auto done = Finally([&] { --FSelfChange; });
    TBMListEh::SetCurrentRowSelected(value);
  }
  if (was != value) {
    // Unless stale, FRecs had one entry per bookmark before the change, and the bookmark count has
    // just moved by one.
    assert(FRecsStale || int(FRecs.size()) == Count() + (value ? -1 : 1));
    if (!FRecsStale) {
      IMemTableEh* mt = MemTable();
      if (value)
        FRecs.insert(FRecs.begin() + index, mt ? mt->GetRecObject() : nullptr);
      else
        FRecs.erase(FRecs.begin() + index);
    }
    // The selection's state and event are updated here only when this call is not nested inside
    // another of the list's own changes.
    if (FSelfChange == 0) {
      FGrid->GetSelection()->UpdateState();
      FGrid->GetSelection()->SelectionChanged();
    }
  }
  // Refreshes the watcher and the noted view row count, and rebuilds FRecs if it was stale.
  NoteRecords();
  FGrid->InvalidateRow(FGrid->GetRow());
  TVAZideRuSelection* sel = FGrid->GetSelection();
  // Selecting a record while another kind of selection is active drops that selection and switches
  // to record selection; Clear leaves the type at none first.
  if (sel->GetSelectionType() != gstRecordBookmarks && Count() > 0) {
    sel->Clear();
    sel->SetSelectionType(gstRecordBookmarks);
  }
}

void TBookmarkListEh::DataChanged(TObject* sender) {
  TBMListEh::DataChanged(sender);
  // The list's own changes keep FRecs in step themselves.
  if (FSelfChange > 0) return;
  // Changed from outside the grid's own paths: which record each bookmark stands for is read
  // again from the view the next time the two agree.
  FRecsStale = true;
  FGrid->GetSelection()->UpdateState();
  FGrid->GetSelection()->SelectionChanged();
}

void TBookmarkListEh::UpdateState() { FGrid->GetSelection()->UpdateState(); }

void TBookmarkListEh::Clear() {
  {
    ++FSelfChange;
    auto done = Finally([&] { --FSelfChange; });
    TBMListEh::Clear();
  }
  // Both lists are empty now, so FRecs is in step again whatever state it was in.
  FRecs.clear();
  FRecsStale = false;
  FGrid->GetSelection()->SelectionChanged();
}

void TBookmarkListEh::SelectAll() {
  {
    ++FSelfChange;
    auto done = Finally([&] { --FSelfChange; });
    TBMListEh::SelectAll();
  }
  // NoteRecords rebuilds FRecs only when it is stale; it also re-reads the view's row count.
  NoteRecords();
  FGrid->GetSelection()->UpdateState();
  FGrid->GetSelection()->SelectionChanged();
  Invalidate();
}

void TBookmarkListEh::NoteRecords() {
  WatchRecords();
  IMemTableEh* mt = MemTable();
  // FViewRows is -1 when no memory table is in view mode, which makes the next FollowViewEvent
  // search the view instead of guessing.
  FViewRows = mt ? mt->InstantReadRowCount() : -1;
  if (!FRecsStale) return;
  // Each bookmark is looked up in the view; one outside the view rows keeps a null record and is
  // dropped by the next followed event.
  FRecs.assign(Count(), nullptr);
  FRecsStale = false;
  if (!mt) return;
  for (int i = 0; i < Count(); ++i) {
    int row = mt->InstantReadIndexOfBookmark(GetItem(i));
    if (row >= 0 && row < FViewRows) FRecs[i] = RecordAt(row, nullptr);
  }
}

// Makes the bookmark list equal to the given bookmarks, in their order, touching only entries that
// differ, and makes FRecs the given records. Example: with 3 bookmarks and 2 items, the last
// bookmark is deleted and the first two are overwritten only where they differ. Only a change in
// the number of bookmarks raises UpdateState, SelectionChanged and a repaint.
void TBookmarkListEh::ReplaceAll(const std::vector<std::pair<TBookmark, TObject*>>& items) {
  bool changed = Count() != int(items.size());
  {
    // Inside the guard DataChanged leaves FRecs alone; it is rebuilt from the items just below.
    ++FSelfChange;
    auto done = Finally([&] { --FSelfChange; });
    while (Count() > int(items.size())) DeleteItem(Count() - 1);
    for (int i = 0; i < int(items.size()); ++i) {
      if (i < Count()) {
        if (GetItem(i) != items[i].first) SetItem(i, items[i].first);
      } else {
        AppendItem(items[i].first);
      }
    }
  }
  FRecs.clear();
  for (const auto& item : items) FRecs.push_back(item.second);
  FRecsStale = false;
  if (!changed) return;
  FGrid->GetSelection()->UpdateState();
  FGrid->GetSelection()->SelectionChanged();
  Invalidate();
}

// Moves each selected bookmark onto the view position its noted record has after a view event, or
// drops it when the record is gone from the view.
void TBookmarkListEh::FollowViewEvent(TMTViewEventTypeEh event, int rowNum, int oldRowNum) {
  IMemTableEh* mt = MemTable();
  TDataSet* ds = GetDataSet();
  // A change of the current row moves no record.
  if (event == mtRowChangedEh || !mt || !ds) return;
  // While a new record waits for its post, only its own empty row comes and goes: the records
  // keep their view positions. The post itself is followed by the event that ends the insert.
  if (ds->GetState() == dsInsert) return;
  // The row count is noted even when nothing is selected, so the next event has a correct count to
  // compare with.
  int rows = mt->InstantReadRowCount();
  int rowsBefore = FViewRows;
  FViewRows = rows;
  if (Count() == 0) return;
  // A list changed from outside since the records were last noted cannot be followed: it is
  // dropped rather than left on whatever records now have its positions.
  if (FRecsStale) {
    ReplaceAll({});
    return;
  }
  assert(int(FRecs.size()) == Count());

  // First guess: the positions shift as the event says, when the row count agrees with it.
  // Every guess is checked against the noted record; one miss sends the whole list through a
  // search of the view.
  int expected = event == mtRowInsertedEh ? rowsBefore + 1 : event == mtRowDeletedEh ? rowsBefore - 1 : rowsBefore;
  std::vector<std::pair<int, TObject*>> guess;
  const bool exact = event != mtViewDataChangedEh && rowsBefore >= 0 && rows == expected &&
                     GuessRowsAfterEvent(event, rowNum, oldRowNum, rows, guess);
  // Either way ReplaceAll receives the bookmarks in view order, each read fresh at its record's
  // current row.
  ReplaceAll(exact ? ItemsAtGuessedRows(std::move(guess)) : ItemsFoundInView(rows));
}

namespace {

// Where a row of the view is after the event; nothing for the deleted row.
std::optional<int> RowAfterEvent(TMTViewEventTypeEh event, int row, int rowNum, int oldRowNum) {
  // Examples with rowNum 3: after an insert row 3 becomes 4 and row 2 stays; after a delete row 3
  // yields nothing and row 5 becomes 4. A move from oldRowNum 2 to rowNum 5 takes row 2 to 5 and
  // rows 3 to 5 up to 2 to 4; a move from 5 to 2 takes rows 2 to 4 down to 3 to 5. Other events
  // keep the row.
  switch (event) {
    case mtRowInsertedEh:
      if (row >= rowNum) ++row;
      break;
    case mtRowDeletedEh:
      if (row == rowNum) return std::nullopt;
      if (row > rowNum) --row;
      break;
    case mtRowMovedEh:
      if (row == oldRowNum)
        row = rowNum;
      else if (oldRowNum < row && row <= rowNum)
        --row;
      else if (rowNum <= row && row < oldRowNum)
        ++row;
      break;
    default:
      break;
  }
  return row;
}

}  // namespace

// Returns false at the first bookmark whose guessed row is out of range or holds another record,
// and the guess is then not used. Bookmarks with no noted record, and the deleted one, are left
// out of guess and so dropped.
bool TBookmarkListEh::GuessRowsAfterEvent(TMTViewEventTypeEh event, int rowNum, int oldRowNum, int rows,
                                          std::vector<std::pair<int, TObject*>>& guess) {
  IMemTableEh* mt = MemTable();
  for (int i = 0; i < Count(); ++i) {
    TObject* rec = FRecs[i];
    // The row the bookmark names is taken as its record's row before the event.
    const int oldRow = mt->InstantReadIndexOfBookmark(GetItem(i));
    if (!rec) continue;  // its record was freed (or never noted): the bookmark goes
    const std::optional<int> row = RowAfterEvent(event, oldRow, rowNum, oldRowNum);
    if (!row) continue;  // its record is the deleted one
    if (*row < 0 || *row >= rows || RecordAt(*row, nullptr) != rec) return false;
    guess.emplace_back(*row, rec);
  }
  return true;
}

// Sorting by row puts the bookmarks in view order; each row's bookmark is read anew, since after
// the event the old bookmark names another position.
std::vector<std::pair<TBookmark, TObject*>> TBookmarkListEh::ItemsAtGuessedRows(
    std::vector<std::pair<int, TObject*>> guess) const {
  std::vector<std::pair<TBookmark, TObject*>> items;
  std::sort(guess.begin(), guess.end());
  for (const auto& [row, rec] : guess) {
    TBookmark bm;
    RecordAt(row, &bm);
    items.emplace_back(bm, rec);
  }
  return items;
}

// Walks the view from the top and keeps each row whose record was noted, stopping once as many
// rows were found as there are distinct noted records. The map serves only as a set, so a record
// noted twice yields one bookmark.
std::vector<std::pair<TBookmark, TObject*>> TBookmarkListEh::ItemsFoundInView(int rows) const {
  std::vector<std::pair<TBookmark, TObject*>> items;
  // Only identity is compared: a noted record that was freed is simply not found.
  std::unordered_map<TObject*, int> wanted;
  for (TObject* rec : FRecs)
    if (rec) wanted.emplace(rec, 0);
  for (int row = 0; row < rows && items.size() < wanted.size(); ++row) {
    TBookmark bm;
    TObject* rec = RecordAt(row, &bm);
    if (rec && wanted.count(rec)) items.emplace_back(bm, rec);
  }
  return items;
}

// Spans the shown rows holding selected bookmarks, across all grid columns, or -1s when none is
// found; unselected rows between the first and the last lie inside the span.
TGridRect TBookmarkListEh::SelectionToGridRect() {
  TGridRect none{-1, -1, -1, -1};
  TDataSet* ds = GetDataSet();
  if (!ds || !FGrid->GetDataLink()->GetActive() || Count() == 0) return none;
  int first = -1, last = -1;
  int index = 0;
  if (IMemTableEh* mt = MemTable()) {
    // Grid rows count the title rows first; subtracting TopDataOffset gives the view row. Example:
    // top grid row 3 with offset 1 starts at view row 2, and with 10 visible rows the walk ends at
    // view row 12, or at the view's last row if it is shorter.
    int top = FGrid->GetTopRow() - FGrid->GetTopDataOffset();
    int end = std::min(top + FGrid->GetVisibleRowCount(), mt->InstantReadRowCount() - 1);
    for (int row = std::max(0, top); row <= end; ++row) {
      TBookmark bm;
      RecordAt(row, &bm);
      if (!Find(bm, index)) continue;
      if (first < 0) first = row;
      last = row;
    }
  } else {
    // Without view scrolling only the data link's buffered records can be read; the guard puts the
    // active record back afterwards, even on an exception.
    TGridDataLinkEh* link = FGrid->GetDataLink();
    int kept = link->GetActiveRecord();
    auto restore = Finally([&] { link->SetActiveRecord(kept); });
    for (int i = 0; i < link->GetRecordCount(); ++i) {
      link->SetActiveRecord(i);
      if (!Find(ds->GetBookmark(), index)) continue;
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) return none;
  int offset = FGrid->GetTopDataOffset();
  return TGridRect{0, first + offset, FGrid->GetColCount() - 1, last + offset};
}

// ---- TVAZideRuSelectionCols ----

TVAZideRuSelectionCols::TVAZideRuSelectionCols(TCustomVAZideRu* grid)
    : FGrid(grid), FShiftSelectedCols(std::make_unique<TColumnsEhList>()) {}

TVAZideRuSelectionCols::~TVAZideRuSelectionCols() = default;

TVAZideRuSelection* TVAZideRuSelectionCols::Selection() const { return FGrid->GetSelection(); }

void TVAZideRuSelectionCols::InvalidateColumn(TColumnEh* column) {
  FGrid->InvalidateCol(FGrid->DataToRawColumn(column->GetIndex()));
}

// Keeps the list sorted by column index: the new column is appended and swapped left past each
// larger index. Example: [1, 4, 6] plus 3 becomes [1, 4, 6, 3], then [1, 3, 4, 6].
void TVAZideRuSelectionCols::Add(TColumnEh* column) {
  TColumnsEhList::Add(column);
  for (int i = Count() - 1; i > 0 && GetColumn(i - 1)->GetIndex() > column->GetIndex(); --i) Exchange(i - 1, i);
}

// Repaints the columns before they leave the list. The anchor is cleared, so the next Shift+click
// starts a new one; the last shift column is kept.
void TVAZideRuSelectionCols::Clear() {
  for (int i = 0; i < Count(); ++i) InvalidateColumn(GetColumn(i));
  TColumnsEhList::Clear();
  FAnchor = nullptr;
  Selection()->SelectionChanged();
}

// A selection of another kind is cleared first, and without add the previous columns go too. The
// column becomes both anchor and shift column, and the record of Shift-changed columns is emptied,
// so a later Shift+click measures from here.
void TVAZideRuSelectionCols::Select(TColumnEh* column, bool add) {
  if (Selection()->GetSelectionType() != gstColumns) Selection()->Clear();
  if (!add) Clear();
  if (IndexOf(column) < 0) {
    Add(column);
    InvalidateColumn(column);
  }
  FAnchor = FShiftCol = column;
  Selection()->SetSelectionType(gstColumns);
  FShiftSelectedCols->Clear();
  Selection()->SelectionChanged();
}

// Toggles the column in the list; the selection falls to none when the list becomes empty.
void TVAZideRuSelectionCols::InvertSelect(TColumnEh* column) {
  if (Selection()->GetSelectionType() != gstColumns) Selection()->Clear();
  if (IndexOf(column) >= 0)
    Remove(column);
  else
    Add(column);
  InvalidateColumn(column);
  FAnchor = FShiftCol = column;
  Selection()->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
  FShiftSelectedCols->Clear();
  Selection()->SelectionChanged();
}

namespace {

// The columns a Shift+click walks from the last shift column s towards the target t, given the
// anchor a: moving back towards the anchor undoes the earlier extension, up to the anchor
// (Cross) where it starts extending again on the other side.
struct TShiftWalk {
  int From = 0, To = 0;
  int Cross = -1;
  bool Undo = false;
};

// Examples with anchor a = 2 and last shift column s = 5: t = 7 walks 5 to 7 extending; t = 3
// walks 5 to 4 undoing and leaves 3 as it is; t = 1 walks 5 to 1, undoing down to 2 and extending
// from 2 on to 1. With s equal to a the walk runs from the anchor to t, extending; with t equal to
// s only that column is walked.
TShiftWalk ShiftWalk(int a, int s, int t) {
  TShiftWalk w;
  w.From = s;
  w.To = t;
  if (s > a) {
    if (t < s) {
      w.Undo = true;
      if (t < a) w.Cross = a;
      else w.To = t + 1;  // the target keeps its state
    }
    if (t == s) w.From = w.To = t;
  } else if (s < a) {
    if (t > s) {
      w.Undo = true;
      if (t > a) w.Cross = a;
      else w.To = t - 1;
    }
    if (t == s) w.From = w.To = t;
  } else {
    w.From = a;
  }
  return w;
}

}  // namespace

// With no anchor the click acts as an adding plain select. Otherwise the ShiftWalk range is
// applied column by column: a selected anchor makes walked columns join, an unselected one makes
// them leave, and undo steps reverse only columns noted in FShiftSelectedCols, so columns chosen
// by other clicks keep their state.
void TVAZideRuSelectionCols::SelectShift(TColumnEh* column) {
  if (Selection()->GetSelectionType() != gstColumns) Selection()->Clear();
  if (!FAnchor) {
    Select(column, true);
    FAnchor = column;
  } else {
    int a = FAnchor->GetIndex();
    const TShiftWalk walk = ShiftWalk(a, FShiftCol ? FShiftCol->GetIndex() : a, column->GetIndex());
    bool undo = walk.Undo;
    const int cross = walk.Cross, from = walk.From, to = walk.To;
    bool anchorSelected = IndexOf(FAnchor) >= 0;
    TDBGridColumnsEh* cols = FGrid->GetColumns();
    int step = to >= from ? 1 : -1;
    for (int i = from;; i += step) {
      // Undo ends on reaching the anchor, before that column is handled; the walk never changes
      // the anchor itself.
      if (i == cross) undo = false;
      TColumnEh* c = cols->GetColumn(i);
      bool listed = IndexOf(c) >= 0;
      bool changed = false;
      // Hidden columns are never added.
      if (!undo && anchorSelected && !listed && c->GetVisible()) {
        Add(c);
        FShiftSelectedCols->Add(c);
        changed = true;
      } else if (!undo && !anchorSelected && listed && i != a) {
        Remove(c);
        FShiftSelectedCols->Add(c);
        changed = true;
      } else if (undo && anchorSelected && listed && i != a) {
        if (FShiftSelectedCols->IndexOf(c) >= 0) {
          Remove(c);
          FShiftSelectedCols->Remove(c);
          changed = true;
        }
      } else if (undo && !anchorSelected && !listed && c->GetVisible()) {
        if (FShiftSelectedCols->IndexOf(c) >= 0) {
          Add(c);
          FShiftSelectedCols->Remove(c);
          changed = true;
        }
      }
      if (changed) {
        InvalidateColumn(c);
        Selection()->SelectionChanged();
      }
      // Both ends are included and the step points towards to, so a from above to walks backwards.
      if (i == to) break;
    }
  }
  FShiftCol = column;
  Selection()->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
}

// Drops listed columns that left the grid's collection, re-sorts the rest by their current index,
// since moving columns changes indexes, and forgets anchor and shift column when the anchor left
// the collection.
void TVAZideRuSelectionCols::Refresh() {
  TDBGridColumnsEh* cols = FGrid->GetColumns();
  for (int i = Count() - 1; i >= 0; --i) {
    TColumnEh* c = GetColumn(i);
    bool present = false;
    for (int k = 0; k < cols->GetCount() && !present; ++k) present = cols->GetColumn(k) == c;
    if (!present) Remove(c);
  }
  for (int i = 1; i < Count(); ++i)
    for (int k = i; k > 0 && GetColumn(k - 1)->GetIndex() > GetColumn(k)->GetIndex(); --k) Exchange(k - 1, k);
  if (FAnchor && IndexOf(FAnchor) < 0) {
    bool present = false;
    for (int k = 0; k < cols->GetCount() && !present; ++k) present = cols->GetColumn(k) == FAnchor;
    if (!present) FAnchor = FShiftCol = nullptr;
  }
}

// Spans the lowest to the highest selected column index, across all rows; unselected columns
// between them lie inside.
TGridRect TVAZideRuSelectionCols::SelectionToGridRect() {
  int lo = -1, hi = -1;
  if (Count() > 0) {
    lo = GetColumn(0)->GetIndex();
    hi = GetColumn(0)->GetIndex();
    for (int i = 1; i < Count(); ++i) {
      lo = std::min(lo, GetColumn(i)->GetIndex());
      hi = std::max(hi, GetColumn(i)->GetIndex());
    }
  }
  return TGridRect{FGrid->DataToRawColumn(lo), 0, FGrid->DataToRawColumn(hi), FGrid->GetRowCount()};
}

// ---- TVAZideRuSelectionRect ----

bool TVAZideRuSelectionRect::CheckState() {
  // The rectangle's corners are bookmarks, so they can only be compared while the grid is linked
  // to an active data set; the corner getters throw otherwise.
  return FGrid->GetDataSource() && FGrid->GetDataSet() && FGrid->GetDataLink()->GetActive();
}

int TVAZideRuSelectionRect::CompareRows(const TBookmark& a, const TBookmark& b) {
  return DataSetCompareBookmarks(FGrid->GetDataSet(), a, b);
}

TBookmark TVAZideRuSelectionRect::GetTopRow() {
  if (!CheckState()) throw EInvalidGridOperationEh(String::fromUtf8(kSSelectionRectCornerEh));
  // Corners are ordered by the data set's bookmark order, not by which was clicked first; on equal
  // rows both the top and the bottom getter return the anchor.
  return CompareRows(FAnchorRow, FShiftRow) <= 0 ? FAnchorRow : FShiftRow;
}

TBookmark TVAZideRuSelectionRect::GetBottomRow() {
  if (!CheckState()) throw EInvalidGridOperationEh(String::fromUtf8(kSSelectionRectCornerEh));
  return CompareRows(FAnchorRow, FShiftRow) < 0 ? FShiftRow : FAnchorRow;
}

int TVAZideRuSelectionRect::GetLeftCol() {
  if (!CheckState()) throw EInvalidGridOperationEh(String::fromUtf8(kSSelectionRectCornerEh));
  return std::min(FAnchorCol, FShiftCol);
}

int TVAZideRuSelectionRect::GetRightCol() {
  if (!CheckState()) throw EInvalidGridOperationEh(String::fromUtf8(kSSelectionRectCornerEh));
  return std::max(FAnchorCol, FShiftCol);
}

bool TVAZideRuSelectionRect::DataCellSelected(int dataCol, const TBookmark& dataRow) {
  if (!CheckState()) throw EInvalidGridOperationEh(String::fromUtf8(kSSelectionRectCellSelectedEh));
  // Inclusive on all four sides: cells on a corner row or column are selected.
  if (dataCol < GetLeftCol() || dataCol > GetRightCol()) return false;
  return CompareRows(GetTopRow(), dataRow) <= 0 && CompareRows(dataRow, GetBottomRow()) <= 0;
}

void TVAZideRuSelectionRect::Clear() {
  // -1 in the anchor column marks no rectangle, and Select then starts a new anchor even when
  // asked to extend.
  FAnchorCol = FShiftCol = -1;
  FAnchorRow.clear();
  FShiftRow.clear();
  FGrid->Invalidate();
  FGrid->GetSelection()->SelectionChanged();
}

void TVAZideRuSelectionRect::Select(int aCol, const TBookmark& aRow, bool extend) {
  TVAZideRuSelection* sel = FGrid->GetSelection();
  if (sel->GetSelectionType() != gstRectangle) sel->Clear();
  // The previous corners are kept so only the cells whose state changed are repainted.
  int oldAnchorCol = FAnchorCol, oldShiftCol = FShiftCol;
  TBookmark oldAnchorRow = FAnchorRow, oldShiftRow = FShiftRow;
  // The first click, or one without extend, sets the anchor; every click moves the shift corner.
  if (FAnchorCol == -1 || !extend) {
    FAnchorCol = aCol;
    FAnchorRow = aRow;
  }
  FShiftCol = aCol;
  FShiftRow = aRow;
  // One cell is no rectangle.
  bool oneCell = FAnchorCol == FShiftCol && CompareRows(FAnchorRow, FShiftRow) == 0;
  sel->SetSelectionType(oneCell ? gstNon : gstRectangle);

  if (FGrid->HandleAllocated()) {
    bool oldOneRow = oldAnchorRow == oldShiftRow, newOneRow = FAnchorRow == FShiftRow;
    bool oldOneCol = oldAnchorCol == oldShiftCol, newOneCol = FAnchorCol == FShiftCol;
    // When the selection stays on one row but goes from one column to several or back, the old box
    // is widened to every column, so the whole row is repainted.
    if (oldOneRow && newOneRow && oldOneCol != newOneCol) {
      oldAnchorCol = 0;
      oldShiftCol = FGrid->GetColumns()->GetCount() - 1;
    }
    // With no previous anchor there is no old box.
    TRect oldBox = oldAnchorCol < 0 ? TRect{} : BoxRect(oldAnchorCol, oldAnchorRow, oldShiftCol, oldShiftRow);
    TRect newBox = BoxRect(FAnchorCol, FAnchorRow, FShiftCol, FShiftRow);
    TRect both;
    // When the boxes overlap, only the union outside their common part is repainted: full-height
    // strips left and right of it and the parts above and below it, skipping empty strips.
    // Example: old 0..100 by 0..50 and new 0..100 by 0..80 leave only the bottom strip 50..80.
    if (IntersectRect(both, oldBox, newBox)) {
      TRect all;
      UnionRect(all, oldBox, newBox);
      // The four strips of the union around the common part.
      TRect strips[4] = {{all.Left, all.Top, both.Left, all.Bottom},
                         {both.Left, all.Top, both.Right, both.Top},
                         {both.Right, all.Top, all.Right, all.Bottom},
                         {both.Left, both.Bottom, both.Right, all.Bottom}};
      for (const TRect& r : strips)
        if (r.Right > r.Left && r.Bottom > r.Top) FGrid->InvalidateRect(&r, false);
    } else {
      if (!IsRectEmpty(oldBox)) FGrid->InvalidateRect(&oldBox, false);
      FGrid->InvalidateRect(&newBox, false);
    }
  }
  sel->SelectionChanged();
}

// Turns two corners into the pixel box of the cells they span. With view scrolling the rows come
// from the view; otherwise only buffered records are known, and a corner outside them is clamped
// to the buffer's edges.
TRect TVAZideRuSelectionRect::BoxRect(int col1, const TBookmark& row1, int col2, const TBookmark& row2) {
  int left = std::min(col1, col2), right = std::max(col1, col2);
  TBookmark top = row1, bottom = row2;
  if (CompareRows(top, bottom) > 0) std::swap(top, bottom);
  int offset = FGrid->GetTopDataOffset();
  int topRow = 0, bottomRow = 0;
  if (FGrid->ViewScroll()) {
    topRow = FGrid->GetMemTable()->InstantReadIndexOfBookmark(top);
    bottomRow = FGrid->GetMemTable()->InstantReadIndexOfBookmark(bottom);
  } else {
    TGridDataLinkEh* link = FGrid->GetDataLink();
    TDataSet* ds = FGrid->GetDataSet();
    int kept = link->GetActiveRecord();
    auto restore = Finally([&] { link->SetActiveRecord(kept); });
    int count = link->GetRecordCount();
    auto markAt = [&](int i) {
      link->SetActiveRecord(i);
      return ds->GetBookmark();
    };
    // A top above the first buffered record starts at row 0; a top within the buffer's range but
    // not found there is placed at count, just below it.
    if (count == 0 || CompareRows(top, markAt(0)) < 0) {
      topRow = 0;
    } else {
      topRow = count;
      for (int i = 0; i < count; ++i)
        if (CompareRows(markAt(i), top) == 0) {
          topRow = i;
          break;
        }
    }
    // A bottom past the last buffered record reaches the visible row count; one within the range
    // but not found gives -1. Example: with 5 buffered records and a bottom after all of them,
    // bottomRow is the visible row count.
    if (count > 0 && CompareRows(bottom, markAt(count - 1)) <= 0) {
      bottomRow = -1;
      for (int i = 0; i < count; ++i)
        if (CompareRows(markAt(i), bottom) == 0) {
          bottomRow = i;
          break;
        }
    } else {
      bottomRow = FGrid->GetVisibleRowCount();
    }
  }
  // Data rows and columns become grid rows and raw columns before the grid computes the pixel box.
  return FGrid->BoxRect(FGrid->DataToRawColumn(left), topRow + offset, FGrid->DataToRawColumn(right),
                        bottomRow + offset);
}

TGridRect TVAZideRuSelectionRect::SelectionToGridRect() {
  TGridRect none{-1, -1, -1, -1};
  if (!CheckState()) return none;
  int left = FGrid->DataToRawColumn(GetLeftCol()), right = FGrid->DataToRawColumn(GetRightCol());
  TBookmark top = GetTopRow(), bottom = GetBottomRow();
  int offset = FGrid->GetTopDataOffset();
  int first = -1, last = -1;
  if (FGrid->ViewScroll()) {
    first = FGrid->GetMemTable()->InstantReadIndexOfBookmark(top);
    last = FGrid->GetMemTable()->InstantReadIndexOfBookmark(bottom);
  } else {
    TGridDataLinkEh* link = FGrid->GetDataLink();
    TDataSet* ds = FGrid->GetDataSet();
    int kept = link->GetActiveRecord();
    auto restore = Finally([&] { link->SetActiveRecord(kept); });
    // Clips to the buffered records: first is the first record at or after the top corner, last
    // the last one at or before the bottom. A rectangle wholly above the buffer sets first to 0
    // but no last, one wholly below sets neither; both return -1s.
    for (int i = 0; i < link->GetRecordCount(); ++i) {
      link->SetActiveRecord(i);
      TBookmark bm = ds->GetBookmark();
      if (first < 0 && CompareRows(bm, top) >= 0) first = i;
      if (CompareRows(bm, bottom) <= 0) last = i;
    }
  }
  if (first < 0 || last < 0) return none;
  return TGridRect{left, first + offset, right, last + offset};
}

// ---- TVAZideRuSelection ----

TVAZideRuSelection::TVAZideRuSelection(TCustomVAZideRu* grid)
    : FColumns(std::make_unique<TVAZideRuSelectionCols>(grid)),
      FGrid(grid),
      FRect(std::make_unique<TVAZideRuSelectionRect>(grid)) {}

TVAZideRuSelection::~TVAZideRuSelection() = default;

TBookmarkListEh* TVAZideRuSelection::GetRows() const { return FGrid->GetBookmarkList(); }

void TVAZideRuSelection::SetSelectionType(TVAZideRuSelectionType value) {
  if (value == FSelectionType) return;
  FSelectionType = value;
  // Only a real change of type repaints the editor.
  FGrid->InvalidateEditor();
}

bool TVAZideRuSelection::DataCellSelected(int dataCol, const TBookmark& bookmark) {
  switch (FSelectionType) {
    case gstRecordBookmarks: {
      int index = 0;
      return GetRows()->Find(bookmark, index);
    }
    // Rectangle and column selections hold no cell for a negative column.
    case gstRectangle: return dataCol >= 0 && FRect->DataCellSelected(dataCol, bookmark);
    case gstColumns:
      return dataCol >= 0 && dataCol < FGrid->GetColumns()->GetCount() &&
             FColumns->IndexOf(FGrid->GetColumns()->GetColumn(dataCol)) >= 0;
    case gstAll: return true;
    case gstNon: return false;
  }
  return false;
}

void TVAZideRuSelection::Clear() {
  // The guard resets the type and may show the editor again even when clearing the current kind
  // throws.
  auto done = Finally([&] {
    FSelectionType = gstNon;
    // A grid being freed clears its selection too; it must not bring its editor back then.
    if (FGrid->InState(csDestroying)) return;
    if (FGrid->GetOptions().Contains(dgAlwaysShowEditor) && FGrid->CanEditorMode()) FGrid->ShowEditor();
  });
  // The record, rectangle and column Clear methods each raise SelectionChanged; select-all holds
  // nothing to clear and is only repainted.
  switch (FSelectionType) {
    case gstRecordBookmarks: GetRows()->Clear(); break;
    case gstRectangle: FRect->Clear(); break;
    case gstColumns: FColumns->Clear(); break;
    case gstAll: FGrid->Invalidate(); break;
    case gstNon: break;
  }
}

void TVAZideRuSelection::SelectAll() {
  // Already selecting all: no change and no event.
  if (FSelectionType == gstAll) return;
  if (FSelectionType != gstNon) Clear();
  SetSelectionType(gstAll);
  FGrid->Invalidate();
  SelectionChanged();
}

void TVAZideRuSelection::UpdateState() {
  // A record or column selection that became empty falls back to none; rectangles and select-all
  // are left as they are.
  bool empty = (FSelectionType == gstRecordBookmarks && GetRows()->Count() == 0) ||
               (FSelectionType == gstColumns && FColumns->Count() == 0);
  if (!empty) return;
  SetSelectionType(gstNon);
  FGrid->Invalidate();
}

void TVAZideRuSelection::Refresh() {
  if (FSelectionType == gstRecordBookmarks) {
    GetRows()->Refresh();
    return;
  }
  if (FSelectionType == gstColumns && FColumns->Count() == 0) {
    SetSelectionType(gstNon);
    FGrid->Invalidate();
  }
}

void TVAZideRuSelection::LinkActive(bool active) {
  // The bookmark list hears of the link's change first; then the whole selection is cleared,
  // whether the link became active or inactive.
  GetRows()->LinkActive(active);
  Clear();
}

TGridRect TVAZideRuSelection::SelectionToGridRect() {
  switch (FSelectionType) {
    case gstRecordBookmarks: return GetRows()->SelectionToGridRect();
    case gstRectangle: return FRect->SelectionToGridRect();
    case gstColumns: return FColumns->SelectionToGridRect();
    case gstAll: return TGridRect{0, 0, FGrid->GetColCount(), FGrid->GetRowCount()};
    case gstNon: break;
  }
  return TGridRect{-1, -1, -1, -1};
}

void TVAZideRuSelection::SelectionChanged() {
  // No event while the grid is being destroyed or when no handler is set.
  if (FGrid->IsDestroying() || !FGrid->OnSelectionChanged) return;
  FGrid->OnSelectionChanged(FGrid);
}
