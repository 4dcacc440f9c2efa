// Data-aware helpers shared by the grids, lookup lists and the in-memory dataset: the sorted
// bookmark list behind multi-row selections, a data link that forwards its events, the special
// first row of lookup lists, and the field-list helpers.
#include <algorithm>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/ToolCtrlsEh.h"
#include "grid/VeDizVCL.h"
#include "system/Exceptions.h"

// ---- TBMListEh ----

TBMListEh::TBMListEh() = default;

TBMListEh::~TBMListEh() {
  list_.clear();
  // UpdateState is virtual: descendants are gone here, the base version does nothing.
}

void TBMListEh::RaiseBMListError(const String& S) { throw Exception(S); }

// Every change to the list calls this, so the one-entry cache that Find keeps is dropped before it
// could point at a moved or removed entry; cacheIndex_ set to -1 marks the cache as empty.
void TBMListEh::DataChanged(TObject*) {
  cacheKey_.clear();
  cacheIndex_ = -1;
  cacheFound_ = false;
}

int TBMListEh::Compare(const TBookmark& Item1, const TBookmark& Item2) {
  return DataSetCompareBookmarks(GetDataSet(), Item1, Item2);
}

// A binary search over list_, which must stay ordered by Compare. On a match, h = i - 1 and l = i
// end the loop at once with Index on that entry. On a miss, Index is where Item would have to be
// inserted. For example, with entries A, C, E, Find(D) compares C (l becomes 2), then E (h becomes
// 1), and returns false with Index 2.
bool TBMListEh::Find(const TBookmark& Item, int& Index) {
  // A repeated lookup of the same bookmark returns the stored result and makes no comparisons.
  if (cacheIndex_ >= 0 && Item == cacheKey_) {
    Index = cacheIndex_;
    return cacheFound_;
  }
  bool found = false;
  int l = 0, h = Count() - 1;
  while (l <= h) {
    int i = (l + h) / 2;
    ++compareCalls_;
    int c = Compare(list_[i], Item);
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
  Index = l;
  // The result is cached for both a hit and a miss, so the next lookup of this key skips the
  // search.
  cacheKey_ = Item;
  cacheIndex_ = l;
  cacheFound_ = found;
  return found;
}

// Returns -1 for a bookmark that is not in the list.
int TBMListEh::IndexOf(const TBookmark& Item) {
  int i = -1;
  return Find(Item, i) ? i : -1;
}

// at() throws for an index outside the list. The new value is not re-sorted into place, so the
// caller must keep the order that Find depends on.
void TBMListEh::SetItem(int Index, const TBookmark& Value) {
  list_.at(Index) = Value;
  DataChanged(this);
}

void TBMListEh::InsertItem(int Index, const TBookmark& Item) {
  // The index is clamped to 0..Count(). With four entries, -3 inserts at the front and 10 appends.
  list_.insert(list_.begin() + std::clamp(Index, 0, Count()), Item);
  DataChanged(this);
}

void TBMListEh::AppendItem(const TBookmark& Item) {
  list_.push_back(Item);
  DataChanged(this);
}

void TBMListEh::DeleteItem(int Index) {
  // There is no bounds check here, unlike SetItem.
  list_.erase(list_.begin() + Index);
  DataChanged(this);
}

TBookmark TBMListEh::CurrentRow() {
  // The same closed-dataset error is raised when the link is inactive, before the dataset is
  // touched.
  if (!linkActive_) RaiseBMListError(String("Cannot perform this operation on a closed dataset"));
  return GetDataSet()->GetBookmark();
}

bool TBMListEh::GetCurrentRowSelected() {
  int index = 0;
  return Find(CurrentRow(), index);
}

// Find gives the insertion point on a miss, so inserting there keeps the list sorted. If the row
// is already in the wanted state, nothing changes and no notification is sent.
void TBMListEh::SetCurrentRowSelected(bool Value) {
  int index = 0;
  TBookmark current = CurrentRow();
  if (Find(current, index) == Value) return;
  if (Value)
    InsertItem(index, current);
  else
    DeleteItem(index);
}

void TBMListEh::Clear() {
  // Clearing an empty list sends no notification, no state update and no repaint.
  if (list_.empty()) return;
  list_.clear();
  DataChanged(this);
  UpdateState();
  Invalidate();
}

TDataSet* TBMListEh::OpenDataSet() {
  TDataSet* ds = GetDataSet();
  // A missing dataset and a closed dataset raise the same error.
  if (!ds || !ds->GetActive()) RaiseBMListError(String("Cannot perform this operation on a closed dataset"));
  return ds;
}

void TBMListEh::Delete() {
  TDataSet* ds = OpenDataSet();
  ds->DisableControls();
  try {
    // The walk runs from the last entry down, so DeleteItem(i) never shifts an entry that is still
    // to be visited. If a row delete throws, that entry stays in the list.
    for (int i = Count() - 1; i >= 0; --i) {
      ds->GotoBookmark(list_[i]);
      ds->Delete();
      DeleteItem(i);
    }
  } catch (...) {
    ds->EnableControls();
    UpdateState();
    throw;
  }
  ds->EnableControls();
  UpdateState();
}

// Drops every bookmark the dataset no longer accepts and returns true if any were dropped. finish
// runs on both the normal and the failing path, and repaints only when something was removed.
bool TBMListEh::Refresh() {
  TDataSet* ds = OpenDataSet();
  bool result = false;
  auto finish = [&] {
    UpdateState();
    ds->UpdateCursorPos();
    if (result) Invalidate();
  };
  try {
    ds->CheckBrowseMode();
    for (int i = Count() - 1; i >= 0; --i) {
      if (!DataSetBookmarkValid(ds, list_[i])) {
        result = true;
        DeleteItem(i);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return result;
}

void TBMListEh::SelectAll() {
  // With the link inactive this returns quietly, unlike the other operations, which raise.
  if (!linkActive_) return;
  TDataSet* ds = OpenDataSet();
  ds->DisableControls();
  try {
    TBookmark kept = ds->GetBookmark();
    ds->First();
    // Each row goes through SetCurrentRowSelected, so rows already selected are skipped and every
    // insertion lands at its sorted position.
    while (!ds->Eof()) {
      SetCurrentRowSelected(true);
      ds->Next();
    }
    // The cursor goes back to the starting row only on success; after an exception the dataset is
    // left on whatever row the walk had reached.
    ds->GotoBookmark(kept);
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

void TBMListEh::LinkActive(bool Value) {
  // Any change of activation empties the selection before the new state is recorded.
  Clear();
  UpdateState();
  linkActive_ = Value;
}

// Compare receives indices into list_, not bookmarks, which is why the pivot is tracked as an
// index.
void TBMListEh::CustomSort(TDataSet* DataSet, const TBMListSortCompare& Compare) {
  if (Count() <= 1) return;
  // Quicksort whose pivot index follows the pivot entry when a swap moves it; the partition
  // steps I and J past every swapped pair, so each pass shrinks the range and the sort ends.
  std::function<void(int, int)> sort = [&](int L, int R) {
    int I;
    do {
      I = L;
      int J = R;
      int P = (L + R) / 2;
      do {
        while (I < R && Compare(this, DataSet, I, P) < 0) ++I;
        while (J > L && Compare(this, DataSet, J, P) > 0) --J;
        if (I <= J) {
          if (I != J) std::swap(list_[I], list_[J]);
          if (P == I)
            P = J;
          else if (P == J)
            P = I;
          ++I;
          --J;
        }
      } while (I <= J);
      // Only the left part recurses; the right part is handled by the outer loop with L = I, which
      // keeps the recursion depth down.
      if (L < J) sort(L, J);
      L = I;
    } while (I < R);
  };
  sort(0, Count() - 1);
  // Entries have moved, so any cached Find result is stale.
  DataChanged(this);
}

// ---- TDataLinkEh ----

void TDataLinkEh::DataEvent(TDataEvent Event, std::intptr_t Info) {
  // The base link handles the event first; the callback then sees the same event and info.
  TDataLink::DataEvent(Event, Info);
  if (OnDataEvent) OnDataEvent(Event, Info);
}

// ---- TSpecRowEh ----

TSpecRowEh::TSpecRowEh(TControl* AOwner) : owner_(AOwner), font_(std::make_unique<TFont>()) {
  // A null value means the row has no key: IsValueStored is false and LocateKey matches no key
  // that differs from it.
  value_ = Null();
  // Font edits go through FontChanged, which marks the font as explicitly set unless GetFont is
  // copying the owner's font.
  font_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TSpecRowEh::~TSpecRowEh() = default;

void TSpecRowEh::Changed() {
  // While an update is open, change notifications are swallowed; EndUpdate sends one when it
  // closes.
  if (updateCount_ == 0 && OnChanged) OnChanged(this);
}

void TSpecRowEh::EndUpdate() {
  // The count never drops below zero, and Changed is called even for an unbalanced EndUpdate.
  if (updateCount_ > 0) --updateCount_;
  Changed();
}

namespace {
std::vector<String> ParseCellsText(const String& s) {
  std::vector<String> cells;
  int n = int(s.length()), i = 0;
  // Control means codes 1..31; NUL and space do not count.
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

void TSpecRowEh::SetCellsText(const String& Value) {
  // Unchanged text is neither re-parsed nor reported.
  if (Value == cellsText_) return;
  cellsText_ = Value;
  cells_ = ParseCellsText(Value);
  Changed();
}

String TSpecRowEh::GetCellText(int Index) const {
  // An index outside the parsed cells yields an empty string.
  if (Index < 0 || Index >= int(cells_.size())) return String();
  return cells_[Index];
}

TColor TSpecRowEh::GetColor() const {
  // An explicitly set colour wins. Otherwise the owner's current colour is used, and only without
  // an owner does the stored default show.
  if (colorAssigned_) return color_;
  if (owner_) return owner_->GetColor();
  return color_;
}

void TSpecRowEh::SetColor(TColor Value) {
  // The first SetColor always pins the colour, even when the value equals the current one, so the
  // row stops following its owner.
  if (colorAssigned_ && Value == color_) return;
  color_ = Value;
  colorAssigned_ = true;
  Changed();
}

TFont* TSpecRowEh::GetFont() {
  // Until a font has been set explicitly, the owner's font is copied each time it differs.
  // settingFont_ keeps that copy from being taken as an explicit assignment in FontChanged.
  if (!fontAssigned_ && owner_ && !font_->Equals(*owner_->GetFont())) {
    settingFont_ = true;
    font_->Assign(owner_->GetFont());
    settingFont_ = false;
  }
  return font_.get();
}

// Assign fires the font's OnChange, so FontChanged marks the font as explicitly set.
void TSpecRowEh::SetFont(TFont* Value) { font_->Assign(Value); }

void TSpecRowEh::FontChanged(TObject*) {
  if (settingFont_) return;
  fontAssigned_ = true;
  Changed();
}

void TSpecRowEh::SetShortCut(int Value) {
  if (Value == shortCut_) return;
  shortCut_ = Value;
  Changed();
}

void TSpecRowEh::SetShowIfNotInKeyList(bool Value) {
  if (Value == showIfNotInKeyList_) return;
  showIfNotInKeyList_ = Value;
  Changed();
}

void TSpecRowEh::SetValue(const Variant& Value) {
  if (VarEquals(value_, Value)) return;
  value_ = Value;
  Changed();
}

void TSpecRowEh::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  Changed();
}

bool TSpecRowEh::IsValueStored() const { return !VarIsNull(value_); }

// A hidden row never matches a key.
bool TSpecRowEh::LocateKey(const Variant& KeyValue) const { return visible_ && VarEquals(value_, KeyValue); }

void TSpecRowEh::Assign(TPersistent* Source) {
  // Any other source class falls back to the base Assign.
  auto* src = dynamic_cast<TSpecRowEh*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // The bracket turns the setters' individual notifications into the single one sent by EndUpdate.
  BeginUpdate();
  try {
    SetCellsText(src->cellsText_);
    // GetColor is read from the source, so a colour the source only inherits from its owner
    // becomes an explicit colour here.
    SetColor(src->GetColor());
    // The font is copied only if the source's font was set explicitly; an inherited font is left
    // to this row's own owner.
    if (src->fontAssigned_) SetFont(src->font_.get());
    SetShortCut(src->shortCut_);
    SetShowIfNotInKeyList(src->showIfNotInKeyList_);
    SetValue(src->value_);
    SetVisible(src->visible_);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- field-list helpers ----

namespace {
// Splits on ';', trims each part and drops empty ones: "A; ;B;" gives A and B.
std::vector<String> SplitFieldNames(const String& FieldNames) {
  std::vector<String> names;
  for (const String& part : FieldNames.split(QChar(';'))) {
    String n = Trim(part);
    if (!n.isEmpty()) names.push_back(n);
  }
  return names;
}
}  // namespace

// Names are looked up in order and duplicates are kept. An unknown name raises through
// DatabaseErrorFmt, naming Control. With a null List, the names are only checked.
void GetFieldsProperty(std::vector<TField*>* List, TDataSet* DataSet, TComponent* Control, const String& FieldNames) {
  for (const String& name : SplitFieldNames(FieldNames)) {
    TField* f = DataSet->FindField(name);
    if (!f) DatabaseErrorFmt(DBConsts::SFieldNotFound, {Variant(name)}, Control);
    if (List) List->push_back(f);
  }
}

TFieldsArrEh GetFieldsProperty(TDataSet* DataSet, TComponent* Control, const String& FieldNames) {
  TFieldsArrEh fields;
  GetFieldsProperty(&fields, DataSet, Control, FieldNames);
  return fields;
}

void DataSetSetFieldValues(TDataSet* DataSet, const String& FieldNames, const Variant& Value) {
  // The field list is built first, so a bad name raises before any field is changed.
  TFieldsArrEh fields = GetFieldsProperty(DataSet, nullptr, FieldNames);
  // A null value clears each listed field one by one instead of going through the dataset.
  if (VarEquals(Value, Null())) {
    for (TField* f : fields) f->Clear();
    return;
  }
  // The dataset's own multi-field assignment: one value for one field, or an array whose
  // elements, from its low bound on, go to the fields in list order.
  DataSet->SetFieldValue(FieldNames, Value);
}
