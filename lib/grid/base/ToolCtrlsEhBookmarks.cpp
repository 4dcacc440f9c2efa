// Data-aware helpers shared by the grids, lookup lists and the in-memory dataset: the sorted
// bookmark list behind multi-row selections, a data link that forwards its events, the special
// first row of lookup lists, and the field-list helpers.
#include "grid/base/ToolCtrlsEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/base/VeDizVCL.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"

#include <algorithm>

// ---- TBMListEh ----

TBMListEh::TBMListEh() = default;

TBMListEh::~TBMListEh() {
  FList.clear();
  // UpdateState is virtual: descendants are gone here, the base version does nothing.
}

void TBMListEh::RaiseBMListError(const String& s) { throw Exception(s); }

// Every change to the list ends here so that the one-entry lookup cache used by Find cannot hand
// back a position from before the change; an FCacheIndex of -1 marks the cache as empty.
void TBMListEh::DataChanged(TObject*) {
  FCacheKey.clear();
  FCacheIndex = -1;
  FCacheFound = false;
}

int TBMListEh::Compare(const TBookmark& item1, const TBookmark& item2) {
  return DataSetCompareBookmarks(GetDataSet(), item1, item2);
}

// Binary search over entries kept in dataset bookmark order. It returns true with index at a
// matching entry, or false with index at the place where the item would go to keep that order. For
// an empty list, l=0 and h=-1, so it returns false with index 0. On a match it sets l=i and h=i-1,
// which ends the loop at once: with three entries and a match at i=1, index is 1.
bool TBMListEh::Find(const TBookmark& item, int& index) {
  // A repeated lookup of the last key since the last change costs no comparisons. FCompareCalls
  // therefore counts only the searches that miss the cache.
  if (FCacheIndex >= 0 && item == FCacheKey) {
    index = FCacheIndex;
    return FCacheFound;
  }
  bool found = false;
  int l = 0, h = Count() - 1;
  while (l <= h) {
    int i = (l + h) / 2;
    ++FCompareCalls;
    int c = Compare(FList[i], item);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        l = i;
      }
    }
  }
  index = l;
  FCacheKey = item;
  FCacheIndex = l;
  FCacheFound = found;
  return found;
}

int TBMListEh::IndexOf(const TBookmark& item) {
  int i = -1;
  return Find(item, i) ? i : -1;
}

void TBMListEh::SetItem(int index, const TBookmark& value) {
  FList.at(index) = value;
  DataChanged(this);
}

// Find's binary search needs the entries in Compare order. SetCurrentRowSelected keeps that order
// by inserting at the index Find returned. Out-of-range indexes are clamped into 0..Count.
void TBMListEh::InsertItem(int index, const TBookmark& item) {
  FList.insert(FList.begin() + std::clamp(index, 0, Count()), item);
  DataChanged(this);
}

void TBMListEh::AppendItem(const TBookmark& item) {
  FList.push_back(item);
  DataChanged(this);
}

void TBMListEh::DeleteItem(int index) {
  FList.erase(FList.begin() + index);
  DataChanged(this);
}

// Raises the closed-dataset error while the link is inactive; otherwise returns the dataset's
// current bookmark.
TBookmark TBMListEh::CurrentRow() {
  if (!FLinkActive) RaiseBMListError(String::fromUtf8(DBConsts::SDataSetClosed));
  return GetDataSet()->GetBookmark();
}

bool TBMListEh::GetCurrentRowSelected() {
  int index = 0;
  return Find(CurrentRow(), index);
}

// One Find gives both cases: the entry's own position when the row is present, used to delete it,
// or the insertion point when it is absent, used to insert it. If the row is already in the
// requested state, nothing changes.
void TBMListEh::SetCurrentRowSelected(bool value) {
  int index = 0;
  TBookmark current = CurrentRow();
  if (Find(current, index) == value) return;
  if (value)
    InsertItem(index, current);
  else
    DeleteItem(index);
}

// An empty list returns early, so clearing it fires no UpdateState or Invalidate.
void TBMListEh::Clear() {
  if (FList.empty()) return;
  FList.clear();
  DataChanged(this);
  UpdateState();
  Invalidate();
}

TDataSet* TBMListEh::OpenDataSet() {
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->GetActive()) RaiseBMListError(String::fromUtf8(DBConsts::SDataSetClosed));
  return ds;
}

// Walks from the last entry to the first, so DeleteItem(i) never shifts an entry not yet visited.
// The Finally re-enables controls and updates state even if a dataset Delete throws.
void TBMListEh::Delete() {
  TDataSet* ds = OpenDataSet();
  ds->DisableControls();
  auto enable = Finally([&] {
    ds->EnableControls();
    UpdateState();
  });
  for (int i = Count() - 1; i >= 0; --i) {
    ds->GotoBookmark(FList[i]);
    ds->Delete();
    DeleteItem(i);
  }
}

// Drops every entry whose bookmark the dataset no longer accepts. It returns true, and repaints,
// only when at least one entry went.
bool TBMListEh::Refresh() {
  TDataSet* ds = OpenDataSet();
  bool result = false;
  auto finish = Finally([&] {
    UpdateState();
    ds->UpdateCursorPos();
    if (result) Invalidate();
  });
  ds->CheckBrowseMode();
  for (int i = Count() - 1; i >= 0; --i) {
    if (!DataSetBookmarkValid(ds, FList[i])) {
      result = true;
      DeleteItem(i);
    }
  }
  return result;
}

// Visits every record from First to Eof and adds each one not yet selected. Afterwards it goes
// back to the row that was current before.
void TBMListEh::SelectAll() {
  if (!FLinkActive) return;
  TDataSet* ds = OpenDataSet();
  ds->DisableControls();
  auto enable = Finally([&] { ds->EnableControls(); });
  TBookmark kept = ds->GetBookmark();
  ds->First();
  while (!ds->Eof()) {
    SetCurrentRowSelected(true);
    ds->Next();
  }
  ds->GotoBookmark(kept);
}

// Any change of link state, opening or closing, empties the selection first.
void TBMListEh::LinkActive(bool value) {
  Clear();
  UpdateState();
  FLinkActive = value;
}

// The compare callback gets list indexes, not bookmarks: it weighs the entry at i or j against the
// entry at the pivot index p. The closing DataChanged drops Find's cache, because sorting moves
// entries without the per-item calls.
void TBMListEh::CustomSort(TDataSet* dataSet, const TBMListSortCompare& compare) {
  if (Count() <= 1) return;
  // Quicksort whose pivot index follows the pivot entry when a swap moves it; the partition
  // steps I and J past every swapped pair, so each pass shrinks the range and the sort ends.
  std::function<void(int, int)> sort = [&](int l, int r) {
    int i;
    do {
      i = l;
      int j = r;
      int p = (l + r) / 2;
      do {
        while (i < r && compare(this, dataSet, i, p) < 0) ++i;
        while (j > l && compare(this, dataSet, j, p) > 0) --j;
        if (i <= j) {
          if (i != j) std::swap(FList[i], FList[j]);
          if (p == i)
            p = j;
          else if (p == j)
            p = i;
          ++i;
          --j;
        }
      } while (i <= j);
      // Only the left range recurses. The right range is handled by the next pass of the outer
      // loop, with l = i.
      if (l < j) sort(l, j);
      l = i;
    } while (i < r);
  };
  sort(0, Count() - 1);
  DataChanged(this);
}

// ---- TDataLinkEh ----

void TDataLinkEh::DataEvent(TDataEvent event, std::intptr_t info) {
  // The base link handles the event first, so the callback sees the link already updated.
  TDataLink::DataEvent(event, info);
  if (OnDataEvent) OnDataEvent(event, info);
}

// ---- TSpecRowEh ----

TSpecRowEh::TSpecRowEh(TControl* aOwner) : FOwner(aOwner), FFont(std::make_unique<TFont>()) {
  // A Null value makes IsValueStored false until a value is set.
  FValue = Null();
  // Any change to the font marks it as the row's own, except while GetFont is copying the owner's
  // font.
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
}

TSpecRowEh::~TSpecRowEh() = default;

// Changed is silent while an update is open; EndUpdate calls it again once the count is back to
// zero.
void TSpecRowEh::Changed() {
  if (FUpdateCount == 0 && OnChanged) OnChanged(this);
}

void TSpecRowEh::EndUpdate() {
  // The count never goes below zero. An unmatched EndUpdate still calls Changed.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

namespace {
// Splits on ';'. A cell starting with '"' runs to the next lone quote, where "" stands for one
// quote, and an unclosed quote runs to the end of the text. Characters 1..31 around separators are
// skipped, but spaces are kept. For example, One;"Two;2";Three gives One, Two;2 and Three, and a;
// b gives a and " b".
std::vector<String> ParseCellsText(const String& s) {
  std::vector<String> cells;
  int n = int(s.length()), i = 0;
  auto isCtl = [&](int k) { return s[k].unicode() >= 1 && s[k].unicode() < 32; };
  while (i < n && s[i].unicode() >= 1 && s[i].unicode() <= 32) ++i;
  while (i < n) {
    String item;
    if (s[i] == QChar('"')) {
      ++i;
      while (i < n) {
        if (s[i] == QChar('"')) {
          if (i + 1 < n && s[i + 1] == QChar('"')) {
            item += QChar('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += s[i++];
      }
    } else {
      while (i < n && s[i] != QChar(';') && !isCtl(i)) item += s[i++];
    }
    cells.push_back(item);
    while (i < n && isCtl(i)) ++i;
    if (i < n && s[i] == QChar(';')) {
      ++i;
      while (i < n && isCtl(i)) ++i;
    }
  }
  return cells;
}
}  // namespace

void TSpecRowEh::SetCellsText(const String& value) {
  // The same text again causes no reparse and no Changed.
  if (value == FCellsText) return;
  FCellsText = value;
  FCells = ParseCellsText(value);
  Changed();
}

String TSpecRowEh::GetCellText(int index) const {
  // An index outside the parsed cells yields an empty string.
  if (index < 0 || index >= int(FCells.size())) return String();
  return FCells[index];
}

// The row's own colour counts only once SetColor has run. Until then it follows the owner, and
// without an owner it uses FColor's initial value.
TColor TSpecRowEh::GetColor() const {
  if (FColorAssigned) return FColor;
  if (FOwner) return FOwner->GetColor();
  return FColor;
}

void TSpecRowEh::SetColor(TColor value) {
  // The first SetColor always marks the colour as assigned, even when the value is unchanged.
  if (FColorAssigned && value == FColor) return;
  FColor = value;
  FColorAssigned = true;
  Changed();
}

TFont* TSpecRowEh::GetFont() {
  // Until a font is set explicitly, the copy is refreshed from the owner's font whenever they
  // differ. FSettingFont keeps that refresh from counting as an explicit setting in FontChanged.
  if (!FFontAssigned && FOwner && !FFont->Equals(*FOwner->GetFont())) {
    FSettingFont = true;
    FFont->Assign(FOwner->GetFont());
    FSettingFont = false;
  }
  return FFont.get();
}

// Marking the font as assigned, and firing Changed, is left to FontChanged through the OnChange
// handler the constructor installs.
void TSpecRowEh::SetFont(TFont* value) { FFont->Assign(value); }

void TSpecRowEh::FontChanged(TObject*) {
  if (FSettingFont) return;
  FFontAssigned = true;
  Changed();
}

void TSpecRowEh::SetShortCut(int value) {
  if (value == FShortCut) return;
  FShortCut = value;
  Changed();
}

void TSpecRowEh::SetShowIfNotInKeyList(bool value) {
  if (value == FShowIfNotInKeyList) return;
  FShowIfNotInKeyList = value;
  Changed();
}

void TSpecRowEh::SetValue(const Variant& value) {
  if (VarEquals(FValue, value)) return;
  FValue = value;
  Changed();
}

void TSpecRowEh::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  Changed();
}

bool TSpecRowEh::IsValueStored() const { return !VarIsNull(FValue); }

// A hidden row never matches a key.
bool TSpecRowEh::LocateKey(const Variant& keyValue) const { return FVisible && VarEquals(FValue, keyValue); }

void TSpecRowEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TSpecRowEh*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // The copy runs inside one update bracket, so OnChanged fires at most once, at the EndUpdate the
  // Finally guarantees even if a setter throws. The colour is read through GetColor, so an
  // owner-inherited colour becomes the target's own. The font is copied only when the source set
  // one.
  BeginUpdate();
  auto endUpdate = Finally([&] { EndUpdate(); });
  SetCellsText(src->FCellsText);
  SetColor(src->GetColor());
  if (src->FFontAssigned) SetFont(src->FFont.get());
  SetShortCut(src->FShortCut);
  SetShowIfNotInKeyList(src->FShowIfNotInKeyList);
  SetValue(src->FValue);
  SetVisible(src->FVisible);
}

// ---- field-list helpers ----

namespace {
// Example: "A; ;B;" gives A and B, because parts are trimmed and empty parts are dropped.
std::vector<String> SplitFieldNames(const String& fieldNames) {
  std::vector<String> names;
  for (const String& part : fieldNames.split(QChar(';'))) {
    String n = Trim(part);
    if (!n.isEmpty()) names.push_back(n);
  }
  return names;
}
}  // namespace

// Each missing name is reported through DatabaseErrorFmt against control. With a null list the
// call only checks the names.
void GetFieldsProperty(std::vector<TField*>* list, TDataSet* dataSet, TComponent* control, const String& fieldNames) {
  for (const String& name : SplitFieldNames(fieldNames)) {
    TField* f = dataSet->FindField(name);
    if (!f) DatabaseErrorFmt(DBConsts::SFieldNotFound, {Variant(name)}, control);
    if (list) list->push_back(f);
  }
}

TFieldsArrEh GetFieldsProperty(TDataSet* dataSet, TComponent* control, const String& fieldNames) {
  TFieldsArrEh fields;
  GetFieldsProperty(&fields, dataSet, control, fieldNames);
  return fields;
}

void DataSetSetFieldValues(TDataSet* dataSet, const String& fieldNames, const Variant& value) {
  TFieldsArrEh fields = GetFieldsProperty(dataSet, nullptr, fieldNames);
  // Null clears every listed field one by one. The names are checked before either branch runs.
  if (VarEquals(value, Null())) {
    for (TField* f : fields) f->Clear();
    return;
  }
  // The dataset's own multi-field assignment: one value for one field, or an array whose
  // elements, from its low bound on, go to the fields in list order.
  dataSet->SetFieldValue(fieldNames, value);
}
