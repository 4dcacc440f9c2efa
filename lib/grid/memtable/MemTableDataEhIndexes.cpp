// MemTableDataEh, indexes topic: key indexes over a records list.
//
// An active index holds one item per record that is not marked for deletion, sorted by key
// under DBVarCompareValue, each item knowing its record's list position. It follows the records
// list through its change notifications, which reach the indexes before anyone else. Items are
// located by key and then, among equal keys, by the notified record's list position, so that a
// non-unique index never moves or removes another record's item.
#include "grid/memtable/MemTableDataEh.h"

#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/MemTableDataEhRowRead.h"
#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/ScopeGuard.h"
#include "system/TextSortKey.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>
#include <utility>

namespace {

// Codes take 56 bits: an entry keeps its packed key's length in the other eight.
constexpr int kCodeBits = 56;
// A key without a code: anything but a text or Null (and the rare text whose code would be this
// value).
constexpr quint64 kNoKeyCode = (quint64(1) << kCodeBits) - 1;

// The code of a key: for a text, the first seven bytes of its collation key (TTextSortKey), so
// that a smaller code means a smaller key under DBVarCompareValue; equal codes say nothing.
// Null goes before every other key there, and takes the smallest code: a text field with empty
// values is searched and sorted by codes as well. The last text coded is remembered: a record
// filed under a key has that key's code asked for twice in a row (to find its place, then to
// file it), and a collation key costs far more than comparing two texts.
quint64 KeyCodeEh(const Variant& key) {
  if (key.IsNull())
    return 0;
  if (!key.IsStr())
    return kNoKeyCode;
  const auto memo = RecordScratchEh().KeyCode.Use();
  String& lastText = memo->Text;
  quint64& lastCode = memo->Code;
  const String& text = key.StrRef();
  if (lastCode != TKeyCodeMemoEh::kNoCode && text == lastText)
    return lastCode;
  lastCode = AnsiSortPrefix(text) >> (64 - kCodeBits);
  lastText = text;
  return lastCode;
}

// DBVarCompareValue(a, b) == 0, answered for two texts by their characters: the locale's order
// holds no two different texts equal, so that neighbours of a found key are told apart without
// the collator.
bool KeysEqualEh(const Variant& a, const Variant& b) {
  if (a.IsStr() && b.IsStr())
    return a.StrRef() == b.StrRef();
  return DBVarCompareValue(a, b) == DBVarEqualEh;
}

// FStepCodes holds every kCodeStep-th code and FTopCodes every kCodeStep-th of those: the top
// level is small enough to stay in cache, and a stretch of the level below between two of its
// codes is a few cache lines, loaded at once.
constexpr size_t kCodeStep = 16;

constexpr size_t StepsOf(size_t n) { return (n + kCodeStep - 1) / kCodeStep; }

// The most items sharing a key's code whose keys a lookup of one record reads one by one; past
// that the full search, which halves the run, reads fewer.
constexpr int kMostSharedCodeRead = 16;

// The first position in [lo, hi) of the sorted codes whose code does not go before `code`
// (goes before: is smaller, or for an upper bound not greater), or hi. CodeOf(i) reads code i.
template <bool Upper, class TCodeOf>
size_t FirstNotBefore(TCodeOf codeOf, size_t lo, size_t hi, quint64 code) {
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (Upper ? codeOf(mid) <= code : codeOf(mid) < code)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Asks for the cache lines of [first, last) to be loaded together rather than one by one.
template <class T>
void PrefetchRange(const T* first, const T* last) {
  const char* p = reinterpret_cast<const char*>(first);
  const char* end = reinterpret_cast<const char*>(last);
  for (; p < end; p += 64)
    __builtin_prefetch(p);
  if (first < last)
    __builtin_prefetch(reinterpret_cast<const char*>(last) - 1);
}

}  // namespace

TMTIndexEh::TMTIndexEh(TCollection* collection) : TCollectionItem(collection) {}

TMTIndexEh::TMTIndexEh(TRecordsListEh* recordsList) : TCollectionItem(nullptr), FRecordsList(recordsList) {}

TMTIndexEh::~TMTIndexEh() { ClearIndex(); }

TRecordsListEh* TMTIndexEh::RecordsList() const {
  if (FRecordsList)
    return FRecordsList;
  if (auto* indexes = dynamic_cast<TMTIndexesEh*>(GetCollection()))
    return indexes->RecordsList();
  return nullptr;
}

void TMTIndexEh::SetActive(bool value) {
  if (value == FActive)
    return;
  FActive = value;
  if (FActive)
    RebuildIndex();
  else
    ClearIndex();
}

void TMTIndexEh::SetFields(const String& value) {
  if (value == FFields)
    return;
  FFields = value;
  RebuildIndex();
}

void TMTIndexEh::SetPrimary(bool value) {
  if (value == FPrimary)
    return;
  FPrimary = value;
  RebuildIndex();
}

void TMTIndexEh::SetUnical(bool value) {
  if (value == FUnical)
    return;
  FUnical = value;
  RebuildIndex();
}

void TMTIndexEh::ClearIndex() {
  for (TIndexItemEh* item : FItems)
    delete item;
  FKeys.Clear();
  FItems.clear();
  FEntries.clear();
  FStepCodes.clear();
  FTopCodes.clear();
  FUncodedKeys = 0;
  FHandKeys = false;
  FIndexedList = nullptr;
}

TIndexSlotEh TMTIndexEh::SlotFor(const Variant& key, int place) {
  const TPackedKeyRefEh packed = FKeys.Pack(key);
  if (packed.Ref != 0)
    return {nullptr, packed};
  return {new TIndexItemEh(key, place), {}};
}

void TMTIndexEh::FreeSlot(TIndexSlotEh slot) noexcept {
  delete slot.Item;
  FKeys.Release(slot.Key);
}

// Writes the keys afresh, without the holes of keys given back.
void TMTIndexEh::CompactKeys() {
  TIndexKeyStoreEh fresh = TIndexKeyStoreEh::RoomFor(FKeys);
  for (TIndexEntryEh& entry : FEntries) {
    if (entry.KeyRef == 0)
      continue;
    const TPackedKeyRefEh copy = fresh.CopyFrom(FKeys, entry.Key());
    entry.KeyRef = copy.Ref;
  }
  FKeys = std::move(fresh);
}

void TMTIndexEh::HoldItems() const {
  if (FItems.empty())
    FItems.assign(FEntries.size(), nullptr);
}

TIndexItemEh* TMTIndexEh::Items(int i) const {
  if (TIndexItemEh* item = ItemAt(i))
    return item;
  HoldItems();
  TIndexEntryEh& entry = FEntries[i];
  FItems[i] = new TIndexItemEh(FKeys.Unpack(entry.Key()), entry.Place);
  FKeys.Release(entry.Key());
  entry.KeyRef = 0;
  entry.KeyLength = 0;
  return FItems[i];
}

Variant TMTIndexEh::KeyValue(int i) const { return KeyAt(i); }

Variant TMTIndexEh::KeyAt(int i) const {
  const TIndexItemEh* item = ItemAt(i);
  return item ? item->Key : FKeys.Unpack(FEntries[i].Key());
}

int TMTIndexEh::PlaceAt(int i) const {
  const TIndexItemEh* item = ItemAt(i);
  return item ? item->ListIndex : FEntries[i].Place;
}

bool TMTIndexEh::KeyTextIs(int i, const String& text) const {
  const TIndexItemEh* item = ItemAt(i);
  if (item)
    return item->Key.IsStr() && item->Key.StrRef() == text;
  return FKeys.Is(FEntries[i].Key(), text);
}

void TMTIndexEh::SwapPositions(int i, int j) {
  std::swap(FEntries[i], FEntries[j]);
  if (!FItems.empty())
    std::swap(FItems[i], FItems[j]);
}

void TMTIndexEh::SetKeyValue(int i, const Variant& value) {
  Items(i)->Key = value;
  const quint64 code = KeyCodeEh(value);
  FUncodedKeys += (code == kNoKeyCode) - (FEntries[i].Code == kNoKeyCode);
  FEntries[i].Code = code;
  FHandKeys = true;
  RefreshCodeSummary(i, i + 1);
}

// Puts Slot, which holds Key for the record at list position Place, at Position.
void TMTIndexEh::PutItem(int position, TIndexSlotEh slot, const Variant& key, int place) {
  const quint64 code = KeyCodeEh(key);
  position = std::min(position, Count());
  static_assert(sizeof(TIndexEntryEh) == 16, "an entry is its code, its key's length and offset, its place");
  TIndexEntryEh entry{};
  entry.Code = code;
  entry.KeyLength = slot.Key.Length;
  entry.Place = place;
  entry.KeyRef = slot.Key.Ref;
  if (slot.Item || !FItems.empty()) {
    HoldItems();
    FItems.insert(FItems.begin() + position, slot.Item);
  }
  FEntries.insert(FEntries.begin() + position, entry);
  if (code == kNoKeyCode)
    FUncodedKeys++;
  RefreshCodeSummary(position, FEntries.size());
}

// Takes position Position out, handing back what held its key.
TIndexSlotEh TMTIndexEh::TakeItem(int position) {
  const TIndexSlotEh slot{ItemAt(position), FEntries[position].Key()};
  if (FEntries[position].Code == kNoKeyCode)
    FUncodedKeys--;
  if (!FItems.empty())
    FItems.erase(FItems.begin() + position);
  FEntries.erase(FEntries.begin() + position);
  RefreshCodeSummary(position, FEntries.size());
  return slot;
}

// Item i moved to another list position (its record stays the same).
void TMTIndexEh::SetPlace(int i, int place) {
  if (TIndexItemEh* item = ItemAt(i))
    item->ListIndex = place;
  FEntries[i].Place = place;
}

// Brings the summary up to date after the codes at [from, to) changed (or moved, or came or
// went): only the summary entries of those positions are read again.
void TMTIndexEh::RefreshCodeSummary(size_t from, size_t to) {
  const size_t steps = StepsOf(FEntries.size());
  const size_t first = StepsOf(from);
  const size_t end = std::min(steps, StepsOf(to));
  FStepCodes.resize(steps);
  for (size_t j = first; j < end; j++)
    FStepCodes[j] = FEntries[j * kCodeStep].Code;
  const size_t tops = StepsOf(steps);
  const size_t topEnd = std::min(tops, StepsOf(end));
  FTopCodes.resize(tops);
  for (size_t j = StepsOf(first); j < topEnd; j++)
    FTopCodes[j] = FStepCodes[j * kCodeStep];
}

void TMTIndexEh::RecodeKeys() {
  FUncodedKeys = 0;
  for (int i = 0; i < Count(); i++) {
    FEntries[i].Code = KeyCodeEh(KeyAt(i));
    FEntries[i].Place = PlaceAt(i);
    if (FEntries[i].Code == kNoKeyCode)
      FUncodedKeys++;
  }
  RefreshCodeSummary(0, FEntries.size());
}

Variant TMTIndexEh::RecordKey(TMemoryRecordEh* rec, TDataValueVersionEh version) const {
  return rec->GetDataIndexValues(FFieldIndexes, version);
}

void TMTIndexEh::RebuildIndex() {
  ClearIndex();
  FFieldIndexes.clear();
  TRecordsListEh* list = RecordsList();
  if (!FActive || FFields.isEmpty() || !list || !list->GetDataStruct())
    return;
  FFieldIndexes = list->GetDataStruct()->FieldsIndex(FFields);
  if (FFieldIndexes.empty())
    return;
  FIndexedList = list;
  FEntries.reserve(list->GetCount());
  for (int i = 0; i < list->GetCount(); i++) {
    TMemoryRecordEh* rec = list->GetRec(i);
    if (!InIndex(rec))
      continue;
    const Variant key = RecordKey(rec, dvvValueEh);
    PutItem(Count(), SlotFor(key, i), key, i);
  }
  if (FEntries.size() < 2)
    return;
  if (FUncodedKeys > 0) {
    SortItems(0, Count() - 1);
    RecodeKeys();
    assert(ItemsInKeyOrder());
    return;
  }
  // Every key has a code: the codes order the items, the keys only where codes are equal.
  // Each item's entry goes along by its place in list order (the items themselves are not read
  // again in their new, scattered order).
  struct TSortedItem {
    quint64 Code;
    int From;
  };
  std::vector<TSortedItem> sorted(FEntries.size());
  for (size_t i = 0; i < FEntries.size(); i++)
    sorted[i] = {FEntries[i].Code, static_cast<int>(i)};
  std::sort(sorted.begin(), sorted.end(), [this](const TSortedItem& a, const TSortedItem& b) {
    if (a.Code != b.Code)
      return a.Code < b.Code;
    return DBVarCompareValue(KeyAt(a.From), KeyAt(b.From)) == DBVarLessEh;
  });
  std::vector<int> from(sorted.size());
  for (size_t i = 0; i < sorted.size(); i++)
    from[i] = sorted[i].From;
  Reorder(from);
  RefreshCodeSummary(0, FEntries.size());
  assert(ItemsInKeyOrder());
}

// Puts what position From[i] held at position i, for every i.
void TMTIndexEh::Reorder(const std::vector<int>& from) {
  decltype(FEntries) entries(from.size());
  for (size_t i = 0; i < from.size(); i++)
    entries[i] = FEntries[from[i]];
  FEntries.swap(entries);
  if (FItems.empty())
    return;
  std::vector<TIndexItemEh*> items(from.size());
  for (size_t i = 0; i < from.size(); i++)
    items[i] = FItems[from[i]];
  FItems.swap(items);
}

// True when no item's key is greater than the next one's (incomparable pairs aside).
bool TMTIndexEh::ItemsInKeyOrder() const {
  for (int i = 1; i < Count(); i++)
    if (DBVarCompareValue(KeyAt(i - 1), KeyAt(i)) == DBVarGreaterEh)
      return false;
  return true;
}

static bool KeyLess(const Variant& a, const Variant& b) { return DBVarCompareValue(a, b) == 1; }
static bool KeyGreater(const Variant& a, const Variant& b) { return DBVarCompareValue(a, b) == 2; }

void TMTIndexEh::QuickSort(int l, int r) {
  SortItems(l, r);
  RecodeKeys();
}

void TMTIndexEh::SortItems(int l, int r) {
  int i = 0;
  do {
    i = l;
    int j = r;
    int p = (l + r) >> 1;
    // The pivot's key, read once: it goes along with the pivot as that moves.
    const Variant pivot = KeyAt(p);
    do {
      while (KeyLess(KeyAt(i), pivot))
        i++;
      while (KeyGreater(KeyAt(j), pivot))
        j--;
      if (i <= j) {
        SwapPositions(i, j);
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        i++;
        j--;
      }
    } while (i <= j);
    if (l < j)
      SortItems(l, j);
    l = i;
  } while (i < r);
}

// The first position whose code is not less than `code` (with Upper, not greater): the top
// codes, one stretch of the summary, then one stretch of the entries.
template <bool Upper>
size_t TMTIndexEh::CodeBound(quint64 code) const {
  const size_t n = FEntries.size();
  const quint64* tops = FTopCodes.data();
  const size_t u = FirstNotBefore<Upper>([tops](size_t i) { return tops[i]; }, 0, FTopCodes.size(), code);
  if (u == 0)
    return 0;
  // The summary code at (u - 1) * kCodeStep goes before the code and the one at u * kCodeStep
  // does not; so for the entries below.
  const quint64* steps = FStepCodes.data();
  const size_t stepsLo = (u - 1) * kCodeStep + 1;
  const size_t stepsHi = std::min(u * kCodeStep, FStepCodes.size());
  PrefetchRange(steps + stepsLo, steps + stepsHi);
  const size_t t = FirstNotBefore<Upper>([steps](size_t i) { return steps[i]; }, stepsLo, stepsHi, code);
  const size_t lo = (t - 1) * kCodeStep + 1;
  const size_t hi = std::min(t * kCodeStep, n);
  // The entry after the stretch is read too: it ends a run of equal codes.
  const TIndexEntryEh* entries = FEntries.data();
  PrefetchRange(entries + lo, entries + std::min(hi + 1, n));
  return FirstNotBefore<Upper>([entries](size_t i) { return entries[i].Code; }, lo, hi, code);
}

// Narrows a search to the items whose codes equal the key's: [Lo, Hi] (empty when Lo > Hi, Lo
// then being where the key belongs), with the key's code. False when codes cannot decide.
bool TMTIndexEh::FindByCode(const Variant& key, int& lo, int& hi, quint64& code) const {
  if (FUncodedKeys != 0)
    return false;
  const quint64 keyCode = KeyCodeEh(key);
  if (keyCode == kNoKeyCode)
    return false;
  const size_t n = FEntries.size();
  size_t first = 0;
  size_t end = 0;
  if (FStepCodes.size() == StepsOf(n) && FTopCodes.size() == StepsOf(FStepCodes.size())) {
    first = CodeBound<false>(keyCode);
    end = first;
    // Mostly a code is one key's: the next code, on the same line, ends the run.
    while (end < n && end < first + 2 && FEntries[end].Code == keyCode)
      end++;
    if (end == first + 2)
      end = CodeBound<true>(keyCode);
  } else {
    const TIndexEntryEh* entries = FEntries.data();
    auto codeOf = [entries](size_t i) { return entries[i].Code; };
    first = FirstNotBefore<false>(codeOf, 0, n, keyCode);
    end = FirstNotBefore<true>(codeOf, first, n, keyCode);
  }
  lo = static_cast<int>(first);
  hi = static_cast<int>(end) - 1;
  code = keyCode;
  return true;
}

bool TMTIndexEh::FindKeyValueIndex(const Variant& key, int& index) const {
  quint64 code = kNoKeyCode;
  return FindKeyIndex(key, index, code);
}

// FindKeyValueIndex, also giving the key's code when the codes took part (kNoKeyCode if not).
bool TMTIndexEh::FindKeyIndex(const Variant& key, int& index, quint64& code) const {
  int lo = 0;
  int hi = Count() - 1;
  code = kNoKeyCode;
  if (lo <= hi && !FindByCode(key, lo, hi, code)) {
    lo = 0;
    hi = Count() - 1;
  }
  // The one item with a text key's code is the key's when its text is the same: the collator
  // need not be asked.
  if (code != kNoKeyCode && lo == hi && key.IsStr() && KeyTextIs(lo, key.StrRef())) {
    index = lo;
    return true;
  }
  bool result = false;
  while (lo <= hi) {
    const int mid = (lo + hi) >> 1;
    const int c = DBVarCompareValue(KeyAt(mid), key);
    if (c == 3)
      throw Exception(MemTableEhConsts::SIndexNotComparable);
    if (c == 1) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        result = true;
        lo = mid;
      }
    }
  }
  index = lo;
  return result;
}

bool TMTIndexEh::FindRecordIndexByKey(const Variant& key, int& recIndex) const {
  int i = 0;
  if (!FindKeyValueIndex(key, i))
    return false;
  recIndex = PlaceAt(i);
  return true;
}

// KeysEqualEh for item i and the key; with a key code from FindKeyIndex (every key then being a
// text or Null) the codes answer for most items, without reading the item.
bool TMTIndexEh::SameKeyAt(int i, const Variant& key, quint64 code) const {
  if (code == kNoKeyCode || !key.IsStr())
    return KeysEqualEh(KeyAt(i), key);
  return FEntries[i].Code == code && KeyTextIs(i, key.StrRef());
}

// The positions of the items with the key: the one found, those before it (nearest first),
// then those after it.
void TMTIndexEh::MatchedPositions(const Variant& key, std::vector<int>& positions) const {
  int found = 0;
  quint64 code = kNoKeyCode;
  if (!FindKeyIndex(key, found, code))
    return;
  for (int i = found - 1; i >= 0 && SameKeyAt(i, key, code); i--)
    positions.push_back(i);
  for (int i = found; i < Count() && SameKeyAt(i, key, code); i++)
    positions.push_back(i);
}

void TMTIndexEh::FillMatchedKeyList(const Variant& key, std::vector<TIndexItemEh*>& list) const {
  std::vector<int> positions;
  MatchedPositions(key, positions);
  for (const int i : positions)
    list.push_back(Items(i));
}

void TMTIndexEh::FillMatchedRecsList(const Variant& key, std::vector<TMemoryRecordEh*>& list) const {
  std::vector<int> positions;
  MatchedPositions(key, positions);
  TRecordsListEh* rl = RecordsList();
  for (const int i : positions)
    list.push_back(rl->GetRec(PlaceAt(i)));
}

// The record's row stands in for its item's key while the index follows every change of it:
// the records list passes changes on (no update in progress), the record is not being edited
// (its row may hold values its item has not heard of) and no key was given by hand. The row is
// read anyway by whoever moves to the record, so that beside the codes a lookup touches the
// item's key, the list's slot and the record alone.
bool TMTIndexEh::FindSoleRecord(const Variant& key, TMemoryRecordEh*& rec, int& listIndex) const {
  if (!key.IsStr() || FHandKeys || FFieldIndexes.size() != 1 || !FIndexedList ||
      FIndexedList->UpdateCount() > 0 || FIndexedList != RecordsList())
    return false;
  int lo = 0;
  int hi = -1;
  quint64 code = kNoKeyCode;
  if (FEntries.empty() || !FindByCode(key, lo, hi, code) || lo > hi)
    return false;
  const String& text = key.StrRef();
  int at = lo;
  bool textChecked = false;
  if (lo < hi) {
    // Keys that share a code (texts alike in their first letters and case-blind: in a million
    // texts about a tenth of those looked up) are told apart by their characters: the one item
    // filed under the very text is the key's, several are left to the full search.
    if (hi - lo >= kMostSharedCodeRead)
      return false;
    for (int i = lo; i <= hi; i++)
      if (FEntries[i].KeyRef != 0)
        FKeys.Prefetch(FEntries[i].Key());
    at = -1;
    for (int i = lo; i <= hi; i++) {
      if (!KeyTextIs(i, text))
        continue;
      if (at >= 0)
        return false;
      at = i;
    }
    if (at < 0)
      return false;
    textChecked = true;
  }
  const int place = PlaceAt(at);
  if (place < 0 || place >= FIndexedList->GetCount())
    return false;
  // The item's key and the list's slot are asked for at once.
  const TIndexEntryEh& entry = FEntries[at];
  if (!textChecked && entry.KeyRef != 0)
    FKeys.Prefetch(entry.Key());
  FIndexedList->PrefetchRef(place);
  // The item must have been filed under the text itself: a record put in the list without a
  // notice may hold the text while the item's key, of the same code, is another.
  if (!textChecked && !KeyTextIs(at, text))
    return false;
  TMemoryRecordEh* found = FIndexedList->GetRec(place);
  if (found->EditState() != mesNotEditingEh || found->GetIndex() != place)
    return false;
  const TRowValueEh value = TRowReaderEh::Read(found, FFieldIndexes.front());
  if (value.Kind != rvTextEh || !RowTextEqualsEh(value, text))
    return false;
  rec = found;
  listIndex = place;
  return true;
}

int TMTIndexEh::FindItemForRecord(const Variant& key, int listIndex) const {
  int found = -1;
  quint64 code = kNoKeyCode;
  bool comparable = true;
  try {
    if (!FindKeyIndex(key, found, code))
      found = -1;
  } catch (const Exception&) {
    comparable = false;
  }
  if (comparable && found >= 0) {
    for (int i = found; i >= 0 && SameKeyAt(i, key, code); i--)
      if (PlaceAt(i) == listIndex)
        return i;
    for (int i = found + 1; i < Count() && SameKeyAt(i, key, code); i++)
      if (PlaceAt(i) == listIndex)
        return i;
  }
  // The key the item was filed under is not the one given (a value stored without a change
  // notification): fall back to the record's position.
  for (int i = 0; i < Count(); i++)
    if (PlaceAt(i) == listIndex)
      return i;
  return -1;
}

void TMTIndexEh::CheckUnique(const Variant& key, int exceptListIndex) const {
  if (!FUnical && !FPrimary)
    return;
  std::vector<int> same;
  MatchedPositions(key, same);
  for (const int i : same)
    if (PlaceAt(i) != exceptListIndex)
      throw Exception(String::fromUtf8(MemTableEhConsts::SUniqueKeyViolation) + VarToStr(key));
}

void TMTIndexEh::RemoveItemAt(int position) {
  FreeSlot(TakeItem(position));
}

void TMTIndexEh::InsertIndexItemForValue(int position, const Variant&, TIndexItemEh* item) {
  if (!FFilingRecord)
    FHandKeys = true;
  PutItem(position, {item, {}}, item->Key, item->ListIndex);
}

// Files a new item for the record at the list position under its key, through the overridable
// InsertIndexItemForValue.
void TMTIndexEh::FileRecordItem(int position, const Variant& key, int listIndex) {
  // A plain index files the key packed; one that overrides the hook is handed an item, as the
  // hook promises.
  if (typeid(*this) == typeid(TMTIndexEh)) {
    PutItem(position, SlotFor(key, listIndex), key, listIndex);
    return;
  }
  FFilingRecord = true;
  auto done = Finally([this] { FFilingRecord = false; });
  InsertIndexItemForValue(position, key, new TIndexItemEh(key, listIndex));
}

void TMTIndexEh::RLDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  if (!FActive || FFields.isEmpty() || FFieldIndexes.empty())
    return;
  switch (action) {
    case rlnRecAddingEh:
      CheckUnique(RecordKey(rec, dvvValueEh), -1);
      break;
    case rlnRecAddedEh: {
      // An appended record moves nobody; an inserted one moves the records after it.
      TRecordsListEh* list = RecordsList();
      if (!list || index < list->GetCount() - 1)
        for (int i = 0; i < Count(); i++)
          if (PlaceAt(i) >= index)
            SetPlace(i, PlaceAt(i) + 1);
      if (!InIndex(rec))
        break;
      const Variant key = RecordKey(rec, dvvValueEh);
      int pos = 0;
      FindKeyValueIndex(key, pos);
      FileRecordItem(pos, key, index);
      break;
    }
    case rlnRecChangingEh: {
      FOldKey = RecordKey(rec, dvvCurValueEh);
      const Variant newKey = RecordKey(rec, dvvValueEh);
      if (InIndex(rec) && DBVarCompareValue(newKey, FOldKey) != 0)
        CheckUnique(newKey, index);
      break;
    }
    case rlnRecChangedEh: {
      const int p = FindItemForRecord(FOldKey, index);
      const Variant newKey = RecordKey(rec, dvvValueEh);
      if (p < 0) {
        // A record that comes back from being marked for deletion is filed again.
        if (InIndex(rec)) {
          int q = 0;
          FindKeyValueIndex(newKey, q);
          FileRecordItem(q, newKey, index);
        }
        break;
      }
      // An item made already keeps serving as the record's; a packed key is packed anew.
      const int place = PlaceAt(p);
      TIndexSlotEh slot = TakeItem(p);
      if (slot.Item) {
        slot.Item->Key = newKey;
      } else {
        FKeys.Release(slot.Key);
        slot = SlotFor(newKey, place);
      }
      int q = 0;
      FindKeyValueIndex(newKey, q);
      PutItem(q, slot, newKey, place);
      break;
    }
    case rlnRecDeletedEh: {
      const int p = FindItemForRecord(RecordKey(rec, dvvValueEh), index);
      if (p >= 0)
        RemoveItemAt(p);
      for (int i = 0; i < Count(); i++)
        if (PlaceAt(i) > index)
          SetPlace(i, PlaceAt(i) - 1);
      break;
    }
    case rlnRecMarkedForDelEh: {
      // The record stays in the list (and keeps its position) but leaves the index, so that
      // unique keys may be reused by new records before the change log is applied.
      const int p = FindItemForRecord(RecordKey(rec, dvvValueEh), index);
      if (p >= 0)
        RemoveItemAt(p);
      break;
    }
    case rlnListChangedEh:
      RebuildIndex();
      break;
    default:
      break;
  }
  if (FKeys.WantsCompacting())
    CompactKeys();
}

void TMTIndexEh::RecordMoved(TMemoryRecordEh*, int oldIndex, int newIndex) {
  if (!FActive)
    return;
  const int n = Count();
  int moved = 0;
  while (moved < n && PlaceAt(moved) != oldIndex)
    moved++;
  for (int i = 0; i < n; i++) {
    if (i == moved)
      continue;
    const int place = PlaceAt(i);
    if (newIndex < oldIndex && place >= newIndex && place < oldIndex)
      SetPlace(i, place + 1);
    else if (newIndex > oldIndex && place > oldIndex && place <= newIndex)
      SetPlace(i, place - 1);
  }
  if (moved < n)
    SetPlace(moved, newIndex);
}

// ---------------------------------------------------------------------------------------------
// TMTIndexesEh

TMTIndexesEh::TMTIndexesEh(TRecordsListEh* recordsList)
    : TCollection(TCollectionItemClass::Of<TMTIndexEh>(), recordsList),
      FRecordsList(recordsList) {}

TMTIndexEh* TMTIndexesEh::Add() { return static_cast<TMTIndexEh*>(TCollection::Add()); }

TMTIndexEh* TMTIndexesEh::Items(int i) const { return static_cast<TMTIndexEh*>(GetItem(i)); }

void TMTIndexesEh::RLDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  for (int i = 0; i < GetCount(); i++)
    Items(i)->RLDataEvent(rec, index, action);
}

void TMTIndexesEh::RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  for (int i = 0; i < GetCount(); i++)
    Items(i)->RecordMoved(rec, oldIndex, newIndex);
}

TMTIndexEh* TMTIndexesEh::GetIndexForFields(const String& fields) const {
  for (int i = 0; i < GetCount(); i++)
    if (Items(i)->GetFields().compare(fields, Qt::CaseInsensitive) == 0)
      return Items(i);
  return nullptr;
}
