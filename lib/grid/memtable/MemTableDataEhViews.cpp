// MemTableDataEh, views topic: parsed sort orders, record views (the ordered, filtered subset
// of records a dataset navigates) and the aggregates computed over a view.
#include "grid/memtable/MemTableDataEh.h"

#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/MemTableDataEhKeySort.h"
#include "grid/memtable/MemTableDataEhRowRead.h"
#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/ScopeGuard.h"
#include "system/TextSortKey.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <optional>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// Sort orders

TOrderByList::~TOrderByList() { Clear(); }

void TOrderByList::Clear() { FItems.clear(); }

int TOrderByList::FindFieldIndex(const String&) const { return -1; }

std::vector<String> OrderByTokensEh(const String& text) {
  std::vector<String> tokens;
  const int n = text.size();
  int i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c.isSpace()) {
      i++;
      continue;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
      tokens.push_back(String(c));
      i++;
      continue;
    }
    if (c == QLatin1Char('[')) {
      int j = text.indexOf(QLatin1Char(']'), i + 1);
      if (j < 0)
        j = n;
      tokens.push_back(text.mid(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    int j = i;
    while (j < n && !text[j].isSpace() && text[j] != QLatin1Char(',') && text[j] != QLatin1Char(';'))
      j++;
    tokens.push_back(text.mid(i, j - i));
    i = j;
  }
  return tokens;
}

void TOrderByList::ParseOrderByStr(const String& orderByStr) {
  std::vector<std::unique_ptr<TOrderByItemEh>> parsed;
  auto fail = [](const String& message) { throw Exception(message); };
  const std::vector<String> tokens = OrderByTokensEh(orderByStr);
  size_t i = 0;
  while (i < tokens.size()) {
    const String& name = tokens[i++];
    const int fieldIndex = FindFieldIndex(name);
    if (fieldIndex < 0)
      fail(QStringLiteral(" Field - \"") + name + QStringLiteral("\" not found."));
    // Any number of ASC / DESC words: DESC makes the item descending, ASC does not undo it.
    bool desc = false;
    while (i < tokens.size()) {
      if (tokens[i].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
        desc = true;
      else if (tokens[i].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
        break;
      i++;
    }
    parsed.push_back(std::make_unique<TOrderByItemEh>(fieldIndex, desc));
    if (i >= tokens.size())
      break;
    if (tokens[i] == QLatin1String(",") || tokens[i] == QLatin1String(";")) {
      i++;
      continue;
    }
    fail(QStringLiteral(" Invalid token - \"") + tokens[i] + QStringLiteral("\""));
  }
  Clear();
  FItems = std::move(parsed);
}

int TRecordsViewOrderByList::FindFieldIndex(const String& fieldName) const {
  TMTDataStructEh* s = FView->DataStruct();
  return s ? s->FieldIndex(fieldName) : -1;
}

// The value ordering of sorts: Null and Empty first, equal to each other; otherwise the
// variant ordering.
static int CompareSortValues(const Variant& a, const Variant& b) {
  const bool aClear = a.IsClear();
  const bool bClear = b.IsClear();
  if (aClear || bClear)
    return aClear == bClear ? 0 : (aClear ? -1 : 1);
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  if (ta == tb) {
    if (ta == varDouble || ta == varDate) {
      const double x = a.ToDouble();
      const double y = b.ToDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == varInteger || ta == varSmallint || ta == varInt64) {
      const long long x = a.ToInt64();
      const long long y = b.ToInt64();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == varString || ta == varUString || ta == varOleStr)
      return CompareTextValuesEh(a.ToString(), b.ToString());
  }
  switch (VarCompareValue(a, b)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
  }
}

// CompareSortValues of two records' values of one field, read from their rows where they allow.
static int CompareRecordValues(const TMemoryRecordEh* rec1, const TMemoryRecordEh* rec2, int field) {
  int r = 0;
  if (CompareSortRowValuesEh(TRowReaderEh::Read(rec1, field), TRowReaderEh::Read(rec2, field), r))
    return r;
  return CompareSortValues(rec1->Value(field), rec2->Value(field));
}

int CompareRecordsByOrderEh(TMemoryRecordEh* rec1, TMemoryRecordEh* rec2, const TOrderByList* orderBy) {
  if (!orderBy)
    return 0;
  for (int i = 0; i < orderBy->Count(); i++) {
    const TOrderByItemEh* item = orderBy->Items(i);
    int r = CompareRecordValues(rec1, rec2, item->FieldIndex);
    if (item->Desc)
      r = -r;
    if (r != 0)
      return r;
  }
  return 0;
}

int CompareSortValuesEh(const Variant& a, const Variant& b) { return CompareSortValues(a, b); }

// ---------------------------------------------------------------------------------------------
// TRecordsViewEh

TRecordsViewEh::TRecordsViewEh(TDataSet* dataSet) : TRecordsListNotificatorEh(nullptr), FDataSet(dataSet) {
  FAggregates = std::make_unique<TMTAggregatesEh>(this);
  FOrderByList = std::make_unique<TRecordsViewOrderByList>(this);
  FMemoryTreeList = std::make_unique<TMemoryTreeListEh>(this);
}

TRecordsViewEh::~TRecordsViewEh() {
  SetDataObject(nullptr);
  FFilteredRecsList.clear();
  const std::vector<TRecordsListNotificatorEh*> observers = FNotificators;
  for (TRecordsListNotificatorEh* n : observers)
    n->SetDataObject(nullptr);
  FNotificators.clear();
  FAggregates.reset();
  FMemoryTreeList.reset();
  FOrderByList.reset();
}

TRecordsListEh* TRecordsViewEh::RecordsList() const {
  return GetMemTableData() ? GetMemTableData()->GetRecordsList() : nullptr;
}

TMTDataStructEh* TRecordsViewEh::DataStruct() const {
  return GetMemTableData() ? GetMemTableData()->GetDataStruct() : nullptr;
}

void TRecordsViewEh::AddNotificator(TRecordsListNotificatorEh* n) { FNotificators.push_back(n); }

void TRecordsViewEh::RemoveNotificator(TRecordsListNotificatorEh* n) {
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), n), FNotificators.end());
}

bool TRecordsViewEh::FilterRecord(TMemoryRecordEh* rec, int index) {
  if (!FStatusFilter.Contains(rec->GetUpdateStatus()))
    return false;
  return OnRecordInFilter ? OnRecordInFilter(rec, index) : true;
}

int TRecordsViewEh::CompareRecords(TMemoryRecordEh* rec1, TMemoryRecordEh* rec2) {
  if (FOrderByList->Count() == 0)
    return rec1->GetIndex() - rec2->GetIndex();
  if (OnCompareRecords && !OrderByValuesOnly)
    return OnCompareRecords(FDataSet, rec1, rec2, FOrderByList.get());
  return CompareRecordsByOrderEh(rec1, rec2, FOrderByList.get());
}

int TRecordsViewEh::SearchRec(const std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec) {
  // A view in list order holds a record at its list position: asked first, before a search
  // through a million items.
  const int p = rec ? rec->GetIndex() : -1;
  if (p >= 0 && p < static_cast<int>(list.size()) && list[p] == rec)
    return p;
  auto it = std::find(list.begin(), list.end(), rec);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int TRecordsViewEh::SearchNewPos(const std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec, int hint) {
  return SearchNewPosWithout(list, rec, hint, -1);
}

// SearchNewPos in the list as it would be with the item at `skip` taken out (none when -1),
// read in place.
int TRecordsViewEh::SearchNewPosWithout(const std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec, int hint,
                                        int skip) {
  const int count = static_cast<int>(list.size()) - (skip >= 0 ? 1 : 0);
  auto at = [&](int i) { return list[skip >= 0 && i >= skip ? i + 1 : i]; };
  if (count == 0 || CompareRecords(at(0), rec) > 0)
    return 0;
  if (CompareRecords(at(count - 1), rec) < 0)
    return count;
  if (hint >= 0 && hint <= count) {
    const bool beforeOk = hint == 0 || CompareRecords(at(hint - 1), rec) <= 0;
    const bool atOk = hint == count || CompareRecords(at(hint), rec) >= 0;
    if (beforeOk && atOk)
      return hint;
  }
  int lo = 0;
  int hi = count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) >> 1;
    const int c = CompareRecords(at(mid), rec);
    if (c == 0)
      return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return lo;
}

int TRecordsViewEh::GetCount() { return ViewItemsCount(); }

int TRecordsViewEh::ViewItemsCount() {
  if (FViewAsTreeList)
    return FMemoryTreeList->VisibleCount();
  return static_cast<int>(FilteredRecs().size());
}

TMemoryRecordEh* TRecordsViewEh::GetViewRecord(int index) {
  if (FViewAsTreeList) {
    TMemRecViewEh* node = FMemoryTreeList->GetVisibleItem(index);
    return node ? node->Rec() : nullptr;
  }
  const TRecordsRangeEh recs = FilteredRecs();
  if (index < 0 || index >= static_cast<int>(recs.size()))
    return nullptr;
  return recs[index];
}

int TRecordsViewEh::AccountableItemsCount() {
  if (FViewAsTreeList)
    return FMemoryTreeList->AccountableCount();
  return static_cast<int>(FilteredRecs().size());
}

TMemoryRecordEh* TRecordsViewEh::GetAccountableRecord(int index) {
  if (FViewAsTreeList) {
    TMemRecViewEh* node = FMemoryTreeList->GetAccountableItem(index);
    return node ? node->Rec() : nullptr;
  }
  return FilteredRecs().at(index);
}

int TRecordsViewEh::IndexOf(TMemoryRecordEh* rec) {
  // A view reading the records list: the record's own index, checked, answers for nearly every
  // record asked for.
  if (!FViewAsTreeList && FWholeList && rec) {
    const int p = rec->GetIndex();
    if (p >= 0 && p < FWholeList->GetCount() && FWholeList->GetRec(p) == rec)
      return p;
  }
  return SearchIndexOf(rec);
}

int TRecordsViewEh::IndexOfListRecord(TMemoryRecordEh* rec, const TRecordsListEh* list, int listIndex) {
  // A view reading that very list shows the record at its list position: the list need not be
  // read to confirm it.
  if (!FViewAsTreeList && FWholeList && FWholeList == list && rec->GetIndex() == listIndex)
    return listIndex;
  return IndexOf(rec);
}

int TRecordsViewEh::SearchIndexOf(TMemoryRecordEh* rec) {
  if (!FViewAsTreeList && FWholeList)
    return RecordsList()->IndexOf(rec);
  if (!FViewAsTreeList) {
    // Cheap answers first: the last record (appends), and the record's list position while the
    // view holds every record in list order.
    const int n = static_cast<int>(FFilteredRecsList.size());
    if (n > 0 && FFilteredRecsList.back() == rec)
      return n - 1;
    const int p = rec ? rec->GetIndex() : -1;
    if (p >= 0 && p < n && FFilteredRecsList[p] == rec)
      return p;
    return SearchRec(FFilteredRecsList, rec);
  }
  const int n = ViewItemsCount();
  for (int i = 0; i < n; i++)
    if (GetViewRecord(i) == rec)
      return i;
  return -1;
}

void TRecordsViewEh::RecalcAggregates() {
  if (FAggregates->GetCount() > 0)
    FAggregates->Recalc();
}

// Makes the list of its own of a view that read the records list, as the view showed it before
// the change being told: without a record just added, with a record just deleted at its place.
void TRecordsViewEh::TakeOwnList(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  assert(FWholeList && FFilteredRecsList.empty());
  FWholeList = nullptr;
  TRecordsListEh* list = RecordsList();
  if (!list)
    return;
  const TRecordsRangeEh recs = list->Records();
  FFilteredRecsList.reserve(recs.size() + 1);
  if (action == rlnRecAddedEh) {
    for (TMemoryRecordEh* r : recs)
      if (r != rec)
        FFilteredRecsList.push_back(r);
    return;
  }
  FFilteredRecsList.assign(recs.begin(), recs.end());
  if (action == rlnRecDeletedEh && rec && rec->GetIndex() < 0 && index >= 0 &&
      index <= static_cast<int>(FFilteredRecsList.size()))
    FFilteredRecsList.insert(FFilteredRecsList.begin() + index, rec);
}

// Lets the view's own list go once it holds exactly the records list in its order and nothing
// (a sort order, a tree, a held filter) needs it.
void TRecordsViewEh::DropOwnListIfWhole() {
  if (FWholeList || FViewAsTreeList || FOrderByList->Count() > 0 || FFilterDisableCount > 0)
    return;
  TRecordsListEh* list = RecordsList();
  if (!list || !(list->Records() == FFilteredRecsList))  // sizes first: equal lists are rare here
    return;
  std::vector<TMemoryRecordEh*>().swap(FFilteredRecsList);
  FWholeList = list;
}

// A change to the records list told to a view that reads the records list itself. Returns false
// for a whole new list, and when the view could not answer the change so: it has then made its
// own list as it stood before the change, and the change is handled as for any view with a list.
bool TRecordsViewEh::WholeListDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  switch (action) {
    case rlnRecAddedEh: case rlnRecChangedEh: case rlnRecMarkedForDelEh: case rlnRecDeletedEh:
      break;
    case rlnListChangedEh:
      return false;
    default:
      return true;  // the others change nothing the view shows
  }
  // An order set straight on the order list (without SetSortOrder) takes a list to sort.
  if (FOrderByList->Count() > 0) {
    TakeOwnList(rec, index, action);
    return false;
  }
  const TRecordsRangeEh recs = FWholeList->Records();
  const int count = static_cast<int>(recs.size());
  if (action == rlnRecDeletedEh) {
    // A deleted record is out of the list (its index is gone) by the time this is told.
    if (index < 0 || index > count || !rec || rec->GetIndex() >= 0) {
      TakeOwnList(rec, index, action);
      return false;
    }
    Notify(rec, index, rlnRecDeletedEh);
    return true;
  }
  // The record's place in the records list, and so in the view: the index told, checked.
  const int pos = index >= 0 && index < count && recs[index] == rec ? index : RecordsList()->IndexOf(rec);
  if (pos < 0) {
    TakeOwnList(rec, index, action);
    return false;
  }
  if (FilterRecord(rec, index)) {
    Notify(rec, pos, action);
    return true;
  }
  TakeOwnList(rec, index, action);
  if (action != rlnRecAddedEh) {
    // Filtered out now (a record marked deleted, say): from here on the view keeps a list.
    FFilteredRecsList.erase(FFilteredRecsList.begin() + pos);
    Notify(rec, pos, rlnRecDeletedEh);
  }
  return true;
}

// The notices that may change the rows a view shows (the others come before a change).
static bool ChangesRows(TRecordsListNotification action) {
  switch (action) {
    case rlnRecAddedEh: case rlnRecChangedEh: case rlnRecDeletedEh: case rlnListChangedEh: case rlnRecMarkedForDelEh:
      return true;
    default:
      return false;
  }
}

void TRecordsViewEh::DataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  // A notice before a change concerns only a tree (which refuses a reference loop) and a handler;
  // told apart here, it costs a record added no more than a glance.
  if (!ChangesRows(action) && !FViewAsTreeList && !OnDataEvent)
    return;
  TakeDataEvent(rec, index, action);
}

void TRecordsViewEh::TakeDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  // A new container (or none) is told as a whole new list: the records list read is its own.
  if (action == rlnListChangedEh && FWholeList)
    FWholeList = RecordsList();
  TRecordsListNotificatorEh::DataEvent(rec, index, action);
  if (FFilterDisableCount > 0) {
    HeldFilterDataEvent(rec, action);
    return;
  }
  if (FViewAsTreeList)
    TreeDataEvent(rec, index, action);
  else if (ChangesRows(action) && (!FWholeList || !WholeListDataEvent(rec, index, action)))
    OwnListDataEvent(rec, index, action);
  if (ChangesRows(action))
    RecalcAggregates();
}

// The view's rows stay as they are while its filter is held: one that reads the records list
// keeps them from here on in a list of its own. A deleted record is not kept: it is freed.
void TRecordsViewEh::HeldFilterDataEvent(TMemoryRecordEh* rec, TRecordsListNotification action) {
  if (!FViewAsTreeList && FWholeList && (action == rlnRecAddedEh || action == rlnRecDeletedEh))
    TakeOwnList(rec, -1, rlnRecAddedEh);
}

// A change told to a view that keeps a list of its own (filtered, sorted, or just left its
// reading of the records list).
void TRecordsViewEh::OwnListDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  switch (action) {
    case rlnRecAddedEh:
      if (FilterRecord(rec, index)) {
        // Without a sort order, a record added behind the view's last one is appended.
        const bool behindLast = FOrderByList->Count() == 0 &&
                                (FFilteredRecsList.empty() || FFilteredRecsList.back()->GetIndex() < rec->GetIndex());
        const int pos = behindLast ? static_cast<int>(FFilteredRecsList.size())
                                   : SearchNewPos(FFilteredRecsList, rec, -1);
        FFilteredRecsList.insert(FFilteredRecsList.begin() + pos, rec);
        Notify(rec, pos, rlnRecAddedEh);
      }
      break;
    case rlnRecChangedEh:
    case rlnRecMarkedForDelEh: {
      const int oldPos = SearchRec(FFilteredRecsList, rec);
      const int newPos = SearchNewPosWithout(FFilteredRecsList, rec, oldPos, oldPos);
      const bool in = FilterRecord(rec, index);
      // The record moves only across the items between its old and its new place: a record
      // that keeps its place moves nothing, whatever the length of the list.
      auto list = FFilteredRecsList.begin();
      if (oldPos >= 0 && in) {
        if (newPos < oldPos)
          std::rotate(list + newPos, list + oldPos, list + oldPos + 1);
        else if (newPos > oldPos)
          std::rotate(list + oldPos, list + oldPos + 1, list + newPos + 1);
      } else if (oldPos >= 0) {
        FFilteredRecsList.erase(list + oldPos);
      } else if (in) {
        FFilteredRecsList.insert(list + newPos, rec);
      }
      if (oldPos >= 0 && in) {
        if (newPos != oldPos)
          NotifyRecordMoved(rec, oldPos, newPos);
        Notify(rec, newPos, action);
      } else if (in) {
        Notify(rec, newPos, rlnRecAddedEh);
      } else if (oldPos >= 0) {
        Notify(rec, oldPos, rlnRecDeletedEh);
      }
      break;
    }
    case rlnRecDeletedEh: {
      const int oldPos = SearchRec(FFilteredRecsList, rec);
      if (oldPos >= 0) {
        FFilteredRecsList.erase(FFilteredRecsList.begin() + oldPos);
        Notify(rec, oldPos, rlnRecDeletedEh);
      }
      break;
    }
    case rlnListChangedEh:
      RefreshFilteredRecsList();
      return;
    default:
      return;
  }
  DropOwnListIfWhole();
}

void TRecordsViewEh::AddRecToTree(TMemoryRecordEh* rec) {
  FMemoryTreeList->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, rec);
}

void TRecordsViewEh::TreeDataEvent(TMemoryRecordEh* rec, int, TRecordsListNotification action) {
  TMemoryTreeListEh* tree = FMemoryTreeList.get();
  switch (action) {
    case rlnRecAddingEh:
    case rlnRecChangingEh:
      if (tree->CheckReferenceLoop(rec, Unassigned()))
        throw Exception(MemTableEhConsts::SReferenceLoop);
      return;
    case rlnRecAddedEh: {
      tree->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, rec);
      TMemRecViewEh* node = tree->GetNode(nullptr, rec);
      if (node)
        tree->UpdateNodeState(node, true);
      break;
    }
    case rlnRecChangedEh: {
      TMemRecViewEh* node = tree->GetNode(nullptr, rec);
      if (!node) {
        // A record whose deletion was reverted comes back into the tree.
        if (rec->GetUpdateStatus() == usDeleted)
          return;
        tree->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, rec);
        if (TMemRecViewEh* added = tree->GetNode(nullptr, rec))
          tree->UpdateNodeState(added, true);
        break;
      }
      tree->UpdateParent(node, FTreeViewKeyFieldName, FTreeViewRefParentFieldName, rec, true);
      tree->UpdateNodeState(node, true);
      break;
    }
    case rlnRecDeletedEh:
    case rlnRecMarkedForDelEh: {
      TMemRecViewEh* node = tree->GetNode(nullptr, rec);
      if (!node)
        return;
      std::vector<TMemoryRecordEh*> subRecs;
      tree->GetRecordsList(subRecs, node, true);
      TMemRecViewEh* oldParent = node->NodeParent();
      tree->DeleteNode(node, true);
      for (TMemoryRecordEh* child : subRecs)
        tree->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, child);
      if (oldParent)
        tree->UpdateNodeState(oldParent, true);
      break;
    }
    case rlnListChangedEh:
      tree->Clear();
      RebuildMemoryTreeList();
      RefreshFilteredRecsList();
      return;
    default:
      return;
  }
  tree->MarkRowsOutOfDate();
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsViewEh::Notify(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  RecalcAggregates();
  if (OnViewDataEvent)
    OnViewDataEvent(rec, index, action);
  if (!FNotificators.empty())
    NotifyObservers(rec, index, action);
}

void TRecordsViewEh::NotifyObservers(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
  const TObserverSnapshotEh<TRecordsListNotificatorEh*> observers(FNotificators);
  for (TRecordsListNotificatorEh* n : observers)
    n->DataEvent(rec, index, action);
}

void TRecordsViewEh::NotifyRecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  if (OnViewRecordMoved)
    OnViewRecordMoved(rec, oldIndex, newIndex);
  const TObserverSnapshotEh<TRecordsListNotificatorEh*> observers(FNotificators);
  for (TRecordsListNotificatorEh* n : observers)
    n->RecordMoved(rec, oldIndex, newIndex);
}

namespace {

// A tree node goes before the first of its siblings whose record now lies after the record's
// new place, or last among them.
void MoveTreeNodeToRecordPlace(TMemoryTreeListEh* tree, TMemoryRecordEh* rec, int newIndex) {
  TMemRecViewEh* node = tree->GetNode(nullptr, rec);
  if (!node)
    return;
  TMemRecViewEh* parent = node->NodeParent();
  for (int i = 0; i < parent->NodesCount(); i++) {
    TMemRecViewEh* sibling = parent->NodeItems(i);
    if (sibling != node && sibling->Rec()->GetIndex() > newIndex) {
      tree->MoveTo(node, sibling, true, naInsertEh);
      return;
    }
  }
  tree->MoveTo(node, parent, true, naAddChildEh);
}

// An order set straight on the order list: the record goes back to where the view showed it.
void RestoreShownPlace(std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  const int n = static_cast<int>(list.size());
  if (newIndex < 0 || newIndex >= n || oldIndex < 0 || oldIndex >= n || list[newIndex] != rec)
    return;
  list.erase(list.begin() + newIndex);
  list.insert(list.begin() + oldIndex, rec);
}

// In a view in records-list order, a record moved up to newIndex: where it stands (current) and
// the place of the first record after its new place (target).
void FindPlacesOfRecordMovedUp(const std::vector<TMemoryRecordEh*>& list, int newIndex, int& current, int& target) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; i++) {
    const int p = list[i]->GetIndex();
    if (p == newIndex) {
      current = i;
      break;
    }
    if (target < 0 && p > newIndex)
      target = i;
  }
  if (target < 0)
    target = 0;
}

// As above for a record moved down: target is the place of the last record before its new place.
void FindPlacesOfRecordMovedDown(const std::vector<TMemoryRecordEh*>& list, int newIndex, int& current, int& target) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; i++) {
    const int p = list[i]->GetIndex();
    if (p == newIndex)
      current = i;
    else if (p > newIndex) {
      target = i - 1;
      break;
    }
  }
  if (target < 0)
    target = n - 1;
}

}  // namespace

void TRecordsViewEh::RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) {
  TRecordsListNotificatorEh::RecordMoved(rec, oldIndex, newIndex);
  if (FViewAsTreeList) {
    MoveTreeNodeToRecordPlace(FMemoryTreeList.get(), rec, newIndex);
    return;
  }
  if (FWholeList) {
    if (FOrderByList->Count() == 0) {
      // The records list itself is the view: it already shows the record at its new place.
      Notify(nullptr, -1, rlnListChangingEh);
      return;
    }
    // An order set straight on the order list: the view keeps the order it showed.
    TakeOwnList(nullptr, -1, rlnListChangingEh);
    RestoreShownPlace(FFilteredRecsList, rec, oldIndex, newIndex);
    return;
  }
  // Keeps an unsorted view in records-list order.
  if (FOrderByList->Count() > 0)
    return;
  int current = -1;
  int target = -1;
  if (newIndex < oldIndex)
    FindPlacesOfRecordMovedUp(FFilteredRecsList, newIndex, current, target);
  else
    FindPlacesOfRecordMovedDown(FFilteredRecsList, newIndex, current, target);
  if (current < 0 || current == target)
    return;
  TMemoryRecordEh* moved = FFilteredRecsList[current];
  FFilteredRecsList.erase(FFilteredRecsList.begin() + current);
  FFilteredRecsList.insert(FFilteredRecsList.begin() + target, moved);
  Notify(nullptr, -1, rlnListChangingEh);
}

void TRecordsViewEh::SortData(TOrderByList* orderBy, const TCompareRecordsProcEh& compare, TObject* context) {
  if (FWholeList && !FViewAsTreeList)
    TakeOwnList(nullptr, -1, rlnListChangingEh);
  if (FFilteredRecsList.size() >= 2)
    QuickSortRecordsEh(FFilteredRecsList, 0, static_cast<int>(FFilteredRecsList.size()) - 1, compare, orderBy, context);
}

// The text of a record's value of a text field, for the rare pair of texts whose collation keys
// are equal (AnsiCompareStr then orders them by their characters' codes).
static String RecordTextEh(const TMemoryRecordEh* rec, int field) { return rec->Value(field).ToString(); }

// The rows of a large table lie all over memory (in any order once a view has been sorted):
// while the records are read one by one, the row of the record Ahead places on is asked for, and
// that record's own chunk (which tells where its row is) twice as far ahead.
template <class TRecs>
static void PrefetchRowsAheadEh(const TRecs& recs, std::size_t i, std::size_t n, std::size_t ahead) {
  if (i + 2 * ahead < n)
    __builtin_prefetch(recs[i + 2 * ahead]);
  if (i + ahead < n)
    TRowReaderEh::PrefetchRow(recs[i + ahead]);
}

// The first bytes of the collation key of a record's text as read from its row (see
// AnsiSortPrefix): false for a value that is no text.
static bool RecordTextPrefixEh(const TMemoryRecordEh* rec, int field, const TRowValueEh& v, std::uint64_t& prefix) {
  if (v.Kind == rvTextEh) {
    const auto buffer = RecordScratchEh().PrefixChars.Use();
    qsizetype length = 0;
    const QChar* chars = TRowReaderEh::Chars(v, *buffer, length);
    prefix = AnsiSortPrefix(chars, length);
    return true;
  }
  if (v.Kind != rvOtherEh)
    return false;
  const Variant value = rec->Value(field);
  if (!value.IsStr())
    return false;
  prefix = AnsiSortPrefix(value.StrRef());
  return true;
}

// The whole collation key of a record's text (one RecordTextPrefixEh took).
static TTextSortKey RecordTextSortKeyEh(const TMemoryRecordEh* rec, int field) {
  const TRowValueEh v = TRowReaderEh::Read(rec, field);
  return v.Kind == rvTextEh ? RowTextSortKeyEh(v) : TTextSortKey::Of(rec->Value(field).StrRef());
}

// The collation keys of the texts of one field of many records, each made on first need. A
// sort settles most comparisons on the keys' first bytes (made for every record, far cheaper
// than a whole key), and only records whose first bytes equal another's need their whole key.
class TRecordTextKeysEh {
public:
  explicit TRecordTextKeysEh(int field) : FField(field) {}

  // Takes a record's text: false for a value that is no text (nothing taken).
  bool Add(const TMemoryRecordEh* rec, const TRowValueEh& v) {
    std::uint64_t prefix = 0;
    if (!RecordTextPrefixEh(rec, FField, v, prefix))
      return false;
    FRecs.push_back(rec);
    FPrefixes.push_back(prefix);
    return true;
  }
  int Count() const { return static_cast<int>(FRecs.size()); }
  std::uint64_t Prefix(int item) const { return FPrefixes[static_cast<size_t>(item)]; }

  // AnsiCompareStr of two items' texts (-1, 0, 1), by their keys.
  int Compare(int a, int b) {
    if (FPrefixes[static_cast<size_t>(a)] != FPrefixes[static_cast<size_t>(b)])
      return FPrefixes[static_cast<size_t>(a)] < FPrefixes[static_cast<size_t>(b)] ? -1 : 1;
    // Room for the whole keys is made at the first need of one (a sort whose texts all differ
    // in their first bytes needs none), before either is looked at.
    if (FKeys.size() < FRecs.size())
      FKeys.resize(FRecs.size());
    const int r = Key(a).Compare(Key(b));
    if (r != 0)
      return r;
    const String textA = RecordTextEh(FRecs[static_cast<size_t>(a)], FField);
    const String textB = RecordTextEh(FRecs[static_cast<size_t>(b)], FField);
    if (textA == textB)
      return 0;
    return CompareStr(textA, textB) < 0 ? -1 : 1;
  }

private:
  const TTextSortKey& Key(int item) {
    std::optional<TTextSortKey>& key = FKeys[static_cast<size_t>(item)];
    if (!key) {
      key = RecordTextSortKeyEh(FRecs[static_cast<size_t>(item)], FField);
      assert(key->Prefix() == FPrefixes[static_cast<size_t>(item)] && "a prefix made alone is the key's first bytes");
    }
    return *key;
  }

  int FField;
  std::vector<const TMemoryRecordEh*> FRecs;
  std::vector<std::uint64_t> FPrefixes;
  std::vector<std::optional<TTextSortKey>> FKeys;
};

// Puts in order N records whose texts share the first bytes of their collation keys, by their
// whole keys and, where those are equal, by the texts' characters (AnsiCompareStr); records
// with the very same text keep their order.
static void SortTiedTextsEh(TKeyedRecordEh* items, std::size_t n, int field, bool desc) {
  struct TTied {
    TTextSortKey Key;
    TMemoryRecordEh* Rec;
  };
  std::vector<TTied> tied;
  tied.reserve(n);
  for (std::size_t i = 0; i < n; i++)
    tied.push_back({RecordTextSortKeyEh(items[i].Rec, field), items[i].Rec});
  std::stable_sort(tied.begin(), tied.end(), [&](const TTied& a, const TTied& b) {
    int c = a.Key.Compare(b.Key);
    if (c == 0) {
      const String textA = RecordTextEh(a.Rec, field);
      const String textB = RecordTextEh(b.Rec, field);
      if (textA == textB)
        return false;
      c = CompareStr(textA, textB) < 0 ? -1 : 1;
    }
    return desc ? c > 0 : c < 0;
  });
  for (std::size_t i = 0; i < n; i++)
    items[i].Rec = tied[i].Rec;
}

// Sorts by one text field with each text taken out of its record once; false (nothing done)
// when the field holds anything but texts and Nulls.
bool TRecordsViewEh::SortBySingleText() {
  const int field = FOrderByList->Items(0)->FieldIndex;
  const bool desc = FOrderByList->Items(0)->Desc;
  // A field of numbers shows it at its first value, before any work is done.
  for (TMemoryRecordEh* rec : FFilteredRecsList) {
    const TRowValueEh v = TRowReaderEh::Read(rec, field);
    if (v.IsClear())
      continue;
    if (v.Kind != rvTextEh && v.Kind != rvOtherEh)
      return false;
    break;
  }
  // The collator runs once per record, for the first bytes of its text's collation key (far
  // cheaper than the whole key); the records are ordered by those bytes with a radix sort, whose
  // cost per record does not grow with their count as a comparison sort's does. Only records
  // whose first bytes equal another's are then put in order by their whole keys and texts.
  // Null and Empty values come first (last when descending) in no defined order, as records
  // with the very same text do.
  std::vector<TMemoryRecordEh*>& list = FFilteredRecsList;
  const std::size_t n = list.size();
  TKeySortBufferEh buffer(n);
  TKeyedRecordEh* items = buffer.Items();
  std::size_t count = 0;
  TKeyBitsEh bits;
  std::vector<TMemoryRecordEh*> clear;
  for (std::size_t i = 0; i < n; i++) {
    PrefetchRowsAheadEh(list, i, n, 4);
    TMemoryRecordEh* rec = list[i];
    const TRowValueEh v = TRowReaderEh::Read(rec, field);
    if (v.IsClear()) {
      clear.push_back(rec);
      continue;
    }
    std::uint64_t prefix = 0;
    if (!RecordTextPrefixEh(rec, field, v, prefix))
      return false;
    const std::uint64_t key = desc ? ~prefix : prefix;
    bits.Add(key);
    items[count++] = {key, rec};
  }
  StableSortByKeyEh(items, count, buffer.Scratch(), bits);
  for (std::size_t i = 0; i < count;) {
    std::size_t end = i + 1;
    while (end < count && items[end].Key == items[i].Key)
      end++;
    if (end - i > 1)
      SortTiedTextsEh(items + i, end - i, field, desc);
    i = end;
  }
  auto out = list.begin();
  if (!desc)
    out = std::copy(clear.begin(), clear.end(), out);
  for (std::size_t i = 0; i < count; i++)
    *out++ = items[i].Rec;
  if (desc)
    std::copy(clear.begin(), clear.end(), out);
  return true;
}

// A record's value of one field as a number of the given type: false for a value of any other
// type. Clear tells a Null or Empty value.
template <class TNumber>
static bool RecordNumberEh(const TMemoryRecordEh* rec, int field, TVarType type, TNumber& number, bool& clear) {
  TRowValueEh v;
  if (!TRowReaderEh::ReadNumber(rec, field, v))
    v = TRowReaderEh::Read(rec, field);
  clear = v.IsClear();
  if (clear)
    return true;
  if (v.Kind == rvOtherEh) {
    const Variant value = rec->Value(field);
    clear = value.IsClear();
    if (clear)
      return true;
    if (value.VarType() != type)
      return false;
    if constexpr (std::is_same_v<TNumber, double>)
      number = value.ToDouble();
    else
      number = value.ToInt64();
    return true;
  }
  if (v.Type != type || (v.Kind != rvRealEh && v.Kind != rvIntegerEh))
    return false;
  if constexpr (std::is_same_v<TNumber, double>)
    number = v.AsReal();
  else
    number = v.Integer;
  return true;
}

// The records of keyed records, for a list to take them at once: a vector inserts a range it
// can measure in one go, where records pushed one by one are each checked against its room.
struct TKeyedRecsIteratorEh {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = TMemoryRecordEh*;
  using difference_type = std::ptrdiff_t;
  using pointer = TMemoryRecordEh* const*;
  using reference = TMemoryRecordEh* const&;
  const TKeyedRecordEh* Item;
  reference operator*() const { return Item->Rec; }
  TKeyedRecsIteratorEh& operator++() {
    ++Item;
    return *this;
  }
  TKeyedRecsIteratorEh& operator--() {
    --Item;
    return *this;
  }
  TKeyedRecsIteratorEh& operator+=(difference_type n) {
    Item += n;
    return *this;
  }
  difference_type operator-(const TKeyedRecsIteratorEh& other) const { return Item - other.Item; }
  bool operator==(const TKeyedRecsIteratorEh& other) const { return Item == other.Item; }
};

// Sorts by one field whose values all have the same numeric type (doubles and dates, or
// integers), with each value taken out of its record once: the records of Source end in List
// in their new order (Source may be List itself). False (nothing done) for anything else. The
// order is that of the value comparison for these types, Nulls first (last when descending);
// records with equal values keep their order.
template <class TNumber>
static bool SortBySingleNumberEh(const TRecordsRangeEh& source, std::vector<TMemoryRecordEh*>& list, int field,
                                 bool desc, TVarType type) {
  const std::size_t n = source.size();
  // The list's room is taken first (an empty list given room stays as it shows, should the
  // sort not be done): the heap hands out its freed blocks the way a list and a buffer of the
  // last sort left them, instead of fresh pages.
  if (list.capacity() < n)
    list.reserve(n + 1);  // and one more: a record added to the sorted view is common
  TKeySortBufferEh buffer(n);
  TKeyedRecordEh* keys = buffer.Items();
  std::size_t count = 0;
  TKeyBitsEh bits;
  std::vector<TMemoryRecordEh*> clearRecs;
  for (std::size_t i = 0; i < n; i++) {
    PrefetchRowsAheadEh(source, i, n, 8);
    TMemoryRecordEh* rec = source[i];
    TNumber number = TNumber();
    bool clear = false;
    if (!RecordNumberEh(rec, field, type, number, clear))
      return false;
    if (clear) {
      clearRecs.push_back(rec);
      continue;
    }
    std::uint64_t key = OrderedKeyEh(number);
    if (desc)
      key = ~key;
    bits.Add(key);
    keys[count++] = {key, rec};
  }
  StableSortByKeyEh(keys, count, buffer.Scratch(), bits);
  // Every record is in Keys or ClearRecs now: List is written afresh, without first being
  // filled with anything else.
  list.clear();
  if (!desc)
    list.insert(list.end(), clearRecs.begin(), clearRecs.end());
  list.insert(list.end(), TKeyedRecsIteratorEh{keys}, TKeyedRecsIteratorEh{keys + count});
  if (desc)
    list.insert(list.end(), clearRecs.begin(), clearRecs.end());
  return true;
}

// Reads the records where the view finds them (the records list itself while the view has no
// list of its own) and leaves them sorted in the view's own list.
bool TRecordsViewEh::SortBySingleNumber() {
  const int field = FOrderByList->Items(0)->FieldIndex;
  const bool desc = FOrderByList->Items(0)->Desc;
  const TRecordsRangeEh source = FilteredRecs();
  TVarType type = varEmpty;
  for (TMemoryRecordEh* rec : source) {
    const TRowValueEh v = TRowReaderEh::Read(rec, field);
    if (v.IsClear())
      continue;
    if (v.Kind != rvOtherEh) {
      type = v.Type;
      break;
    }
    const Variant value = rec->Value(field);
    if (!value.IsClear()) {
      type = value.VarType();
      break;
    }
  }
  bool sorted = false;
  if (type == varDouble || type == varDate)
    sorted = SortBySingleNumberEh<double>(source, FFilteredRecsList, field, desc, type);
  else if (type == varInteger || type == varSmallint || type == varInt64)
    sorted = SortBySingleNumberEh<long long>(source, FFilteredRecsList, field, desc, type);
  if (sorted)
    FWholeList = nullptr;
  return sorted;
}

// Sorts by several fields (or one field of mixed value types) with the first field's value read
// from each record's row once and, for a text, its collation key made at most once (see
// TRecordTextKeysEh), so that the collator does not run for every comparison the sort makes.
// The later fields are compared only where the ones before them tie; their values are read from
// the rows as they stand (for a few comparisons per text the collator costs less than a key). Each pair of values is ordered exactly as
// CompareSortValues orders it: the pairs it settles by number or by text are settled here from
// the values taken out; any other pair (values of different types, say) goes to
// CompareSortValues itself. The records are sorted through their places in the list, by the
// same algorithm as before, so that even equal records end where a direct sort would leave them.
namespace {

enum class TSortCellKind : quint8 { Clear, Real, Integer, Text, Other };

// The first sort field's value of one record, as the sort compares it.
struct TSortCell {
  TSortCellKind Kind;
  TVarType Type;
  union {
    double Real;
    long long Integer;
    quint64 Prefix;
  };
  int Text;  // the text's place in keys
};

void SetTextSortCell(TSortCell& cell, TRecordTextKeysEh& keys, TMemoryRecordEh* rec, const TRowValueEh& v) {
  cell.Kind = TSortCellKind::Text;
  cell.Text = keys.Count();
  keys.Add(rec, v);
  cell.Prefix = keys.Prefix(cell.Text);
}

// A value the row holds in another form, read as a Variant.
void SetVariantSortCell(TSortCell& cell, TRecordTextKeysEh& keys, TMemoryRecordEh* rec, int field,
                        const TRowValueEh& v) {
  const Variant value = rec->Value(field);
  cell.Type = value.VarType();
  if (value.IsClear()) {
    cell.Kind = TSortCellKind::Clear;
  } else if (cell.Type == varDouble || cell.Type == varDate) {
    cell.Kind = TSortCellKind::Real;
    cell.Real = value.ToDouble();
  } else if (cell.Type == varInteger || cell.Type == varSmallint || cell.Type == varInt64) {
    cell.Kind = TSortCellKind::Integer;
    cell.Integer = value.ToInt64();
  } else if (cell.Type == varString || cell.Type == varUString || cell.Type == varOleStr) {
    SetTextSortCell(cell, keys, rec, v);
  } else {
    cell.Kind = TSortCellKind::Other;
  }
}

std::vector<TSortCell> ReadSortCells(const std::vector<TMemoryRecordEh*>& list, int field, TRecordTextKeysEh& keys) {
  std::vector<TSortCell> cells(list.size());
  for (size_t r = 0; r < list.size(); r++) {
    TSortCell& cell = cells[r];
    const TRowValueEh v = TRowReaderEh::Read(list[r], field);
    cell.Text = -1;
    cell.Integer = 0;
    cell.Type = v.Type;
    switch (v.Kind) {
      case rvNullEh:
      case rvEmptyEh: cell.Kind = TSortCellKind::Clear; break;
      case rvRealEh:
        cell.Kind = TSortCellKind::Real;
        cell.Real = v.Real;
        break;
      case rvIntegerEh:
        cell.Kind = TSortCellKind::Integer;
        cell.Integer = v.Integer;
        break;
      case rvTextEh: SetTextSortCell(cell, keys, list[r], v); break;
      case rvOtherEh: SetVariantSortCell(cell, keys, list[r], field, v); break;
      default: cell.Kind = TSortCellKind::Other; break;
    }
  }
  return cells;
}

// Orders two first-field cells of one value type; false for a pair the cells do not settle
// (CompareSortValues orders it from the records' values).
inline bool CompareCellsOfOneType(const TSortCell& a, const TSortCell& b, TRecordTextKeysEh& keys, int& result) {
  switch (a.Kind) {
    case TSortCellKind::Real:
      result = a.Real < b.Real ? -1 : (a.Real > b.Real ? 1 : 0);
      return true;
    case TSortCellKind::Integer:
      result = a.Integer < b.Integer ? -1 : (a.Integer > b.Integer ? 1 : 0);
      return true;
    case TSortCellKind::Text:
      result = a.Prefix != b.Prefix ? (a.Prefix < b.Prefix ? -1 : 1) : keys.Compare(a.Text, b.Text);
      return true;
    default: return false;
  }
}

// The order of two records (by their places in the list) by the first sort field's cells.
struct TFirstSortFieldOrder {
  const std::vector<TSortCell>& Cells;
  TRecordTextKeysEh& Keys;
  const std::vector<TMemoryRecordEh*>& List;
  int Field;

  int operator()(quint32 ra, quint32 rb) const {
    const TSortCell& a = Cells[ra];
    const TSortCell& b = Cells[rb];
    if (a.Kind == TSortCellKind::Clear || b.Kind == TSortCellKind::Clear)
      return a.Kind == b.Kind ? 0 : (a.Kind == TSortCellKind::Clear ? -1 : 1);
    int result = 0;
    if (a.Type == b.Type && CompareCellsOfOneType(a, b, Keys, result))
      return result;
    return CompareSortValues(List[ra]->Value(Field), List[rb]->Value(Field));
  }
};

// The order of two records the first sort field ties, by the fields after it.
inline int CompareLaterSortFields(const TMemoryRecordEh* a, const TMemoryRecordEh* b, const TOrderByList* orderBy) {
  int c = 0;
  for (int i = 1; c == 0 && i < orderBy->Count(); i++) {
    const TOrderByItemEh* item = orderBy->Items(i);
    c = CompareRecordValues(a, b, item->FieldIndex);
    if (item->Desc)
      c = -c;
  }
  return c;
}

}  // namespace

static void SortByOrderKeysEh(std::vector<TMemoryRecordEh*>& list, const TOrderByList* orderBy) {
  const TOrderByItemEh* first = orderBy->Items(0);
  const int field = first->FieldIndex;
  const size_t n = list.size();
  TRecordTextKeysEh keys(field);
  const std::vector<TSortCell> cells = ReadSortCells(list, field, keys);
  const TFirstSortFieldOrder compareFirst{cells, keys, list, field};
  std::vector<quint32> order(n);
  for (size_t r = 0; r < n; r++)
    order[r] = static_cast<quint32>(r);
  std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
    int c = compareFirst(a, b);
    if (first->Desc)
      c = -c;
    if (c == 0)
      c = CompareLaterSortFields(list[a], list[b], orderBy);
    return c < 0;
  });
  std::vector<TMemoryRecordEh*> sorted(n);
  for (size_t r = 0; r < n; r++)
    sorted[r] = list[order[r]];
  list.swap(sorted);
}

void TRecordsViewEh::Resort() {
  if (FViewAsTreeList) {
    FMemoryTreeList->SetSortOrder(FSortOrder);
    Notify(nullptr, -1, rlnListChangedEh);
    return;
  }
  if (FOrderByList->Count() == 0)
    return;
  const bool single = (OrderByValuesOnly || !OnCompareRecords) && FOrderByList->Count() == 1;
  // A number sort makes the view's own list itself, from its result: a copy of the records
  // list made first would be written over.
  if (single && SortBySingleNumber()) {
    Notify(nullptr, -1, rlnListChangedEh);
    return;
  }
  if (FWholeList)
    TakeOwnList(nullptr, -1, rlnListChangingEh);
  if (single && SortBySingleText())
    ;  // sorted by the texts of one field
  else if (OrderByValuesOnly || !OnCompareRecords) {
    // The order compares stored values only: sort the records directly by them. The order of
    // equal records is not defined either way.
    SortByOrderKeysEh(FFilteredRecsList, FOrderByList.get());
  } else {
    TCompareRecordsProcEh compare = [this](TObject*, TMemoryRecordEh* a, TMemoryRecordEh* b, TObject*) {
      return CompareRecords(a, b);
    };
    SortData(FOrderByList.get(), compare, FDataSet);
  }
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsViewEh::SetSortOrder(const String& value) {
  if (value == FSortOrder)
    return;
  FOrderByList->ParseOrderByStr(value);  // a failing text leaves everything unchanged
  FSortOrder = value;
  if (FOrderByList->Count() == 0 && !FViewAsTreeList) {
    // Back to records-list order.
    RefreshFilteredRecsList();
    return;
  }
  Resort();
}

void TRecordsViewEh::RefreshFilteredRecsList() {
  FFilteredRecsList.clear();
  FWholeList = nullptr;
  TRecordsListEh* list = RecordsList();
  if (list && !FViewAsTreeList) {
    const std::vector<TMemoryRecordEh*>* prefiltered = OnGetPrefilteredList ? OnGetPrefilteredList() : nullptr;
    const TRecordsRangeEh source = prefiltered ? TRecordsRangeEh(*prefiltered) : list->Records();
    // The list is made from the first record the filter leaves out: while every record passes,
    // nothing is copied, and a view without a sort order then reads the records list itself.
    const size_t n = source.size();
    // A row kept apart from its record lies in a block of rows of its size, not in list order,
    // and the memory's own read-ahead stops at each page of each block: every row is asked for
    // a few records before it is judged.
    constexpr size_t kAhead = 16;
    auto passes = [&](size_t i) {
      if (i + kAhead < n)
        TRowReaderEh::PrefetchRow(source[i + kAhead]);
      TMemoryRecordEh* rec = source[i];
      return FilterRecord(rec, rec->GetIndex());
    };
    size_t i = 0;
    while (i < n && passes(i))
      i++;
    if (i < n) {
      FFilteredRecsList.reserve(n);
      FFilteredRecsList.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(i));
      for (i++; i < n; i++)
        if (passes(i))
          FFilteredRecsList.push_back(source[i]);
    } else {
      const bool whole = !prefiltered || list->Records() == *prefiltered;
      if (whole && FOrderByList->Count() == 0) {
        std::vector<TMemoryRecordEh*>().swap(FFilteredRecsList);
        FWholeList = list;
      } else {
        FFilteredRecsList = source;
      }
    }
  }
  if (FViewAsTreeList) {
    FMemoryTreeList->UpdateNodesState(FMemoryTreeList->RootNode());
    if (!FMemoryTreeList->FilterNodeIfParentVisible)
      FMemoryTreeList->SetChieldVisibleForVisibleParents(FMemoryTreeList->RootNode());
    FMemoryTreeList->MarkRowsOutOfDate();
  }
  if (FOrderByList->Count() > 0)
    Resort();
  else
    Notify(nullptr, -1, rlnListChangedEh);
}

TMemoryRecordEh* TRecordsViewEh::NewRecord() { return RecordsList()->NewRecord(); }

int TRecordsViewEh::AddRecord(TMemoryRecordEh* rec) { return RecordsList()->AddRecord(rec); }

int TRecordsViewEh::InsertRecord(int index, TMemoryRecordEh* rec) {
  if (FViewAsTreeList) {
    if (index <= 0)
      return RecordsList()->InsertRecord(0, rec);
    TMemoryRecordEh* prev = GetViewRecord(index - 1);
    return RecordsList()->InsertRecord(prev ? prev->GetIndex() + 1 : 0, rec);
  }
  const TRecordsRangeEh recs = FilteredRecs();
  if (recs.empty())
    return RecordsList()->InsertRecord(0, rec);
  if (index >= static_cast<int>(recs.size()))
    return RecordsList()->AddRecord(rec);
  return RecordsList()->InsertRecord(recs[std::max(index, 0)]->GetIndex(), rec);
}

void TRecordsViewEh::DeleteRecord(int index) { RecordsList()->DeleteRecord(GetViewRecord(index)->GetIndex()); }

Variant TRecordsViewEh::GetValue(int recNo, int valNo) { return GetViewRecord(recNo)->GetDataValue(valNo, dvvValueEh); }

void TRecordsViewEh::SetValue(int recNo, int valNo, const Variant& value) {
  RecordsList()->SetValue(GetViewRecord(recNo)->GetIndex(), valNo, value);
}

void TRecordsViewEh::SetRec(int index, TMemoryRecordEh* rec) { RecordsList()->SetRec(GetViewRecord(index)->GetIndex(), rec); }

const std::vector<Variant>* TRecordsViewEh::GetOldRecVals(int index) { return GetViewRecord(index)->OldData(); }

void TRecordsViewEh::RevertRecord(int index) { RecordsList()->RevertRecord(GetViewRecord(index)->GetIndex()); }

void TRecordsViewEh::RefreshRecord(int index, TMemoryRecordEh* rec) {
  RecordsList()->RefreshRecord(GetViewRecord(index)->GetIndex(), rec);
}

void TRecordsViewEh::MergeChangeLog() { RecordsList()->MergeChangeLog(); }

void TRecordsViewEh::CancelUpdates() { RecordsList()->CancelUpdates(); }

void TRecordsViewEh::LockCachedUpdates() {
  FCachedUpdatesLockCount++;
  if (RecordsList())
    RecordsList()->SetCachedUpdates(false);
}

void TRecordsViewEh::UnlockCachedUpdates() {
  if (FCachedUpdatesLockCount > 0)
    FCachedUpdatesLockCount--;
  if (FCachedUpdatesLockCount == 0 && RecordsList())
    RecordsList()->SetCachedUpdates(FCachedUpdates);
}

void TRecordsViewEh::SetCachedUpdates(bool value) {
  FCachedUpdates = value;
  if (FCachedUpdatesLockCount == 0 && RecordsList())
    RecordsList()->SetCachedUpdates(value);
}

void TRecordsViewEh::InstantEnableFilter() {
  if (FFilterDisableCount > 0)
    FFilterDisableCount--;
}

void TRecordsViewEh::SetStatusFilter(TUpdateStatusSet value) {
  if (value == FStatusFilter)
    return;
  FStatusFilter = value;
  RefreshFilteredRecsList();
}

void TRecordsViewEh::SetViewAsTreeList(bool value) {
  if (value == FViewAsTreeList)
    return;
  FViewAsTreeList = value;
  if (value)
    RebuildMemoryTreeList();
  else
    ClearMemoryTreeList();
  RefreshFilteredRecsList();
}

void TRecordsViewEh::SetTreeViewKeyFieldName(const String& value) {
  if (value == FTreeViewKeyFieldName)
    return;
  FTreeViewKeyFieldName = value;
  UpdateFields();
}

void TRecordsViewEh::SetTreeViewRefParentFieldName(const String& value) {
  if (value == FTreeViewRefParentFieldName)
    return;
  FTreeViewRefParentFieldName = value;
  UpdateFields();
}

void TRecordsViewEh::UpdateFields() {
  TMTDataStructEh* s = DataStruct();
  FTreeViewKeyFields = (s && !FTreeViewKeyFieldName.isEmpty()) ? s->FieldsIndex(FTreeViewKeyFieldName) : std::vector<int>();
  FTreeViewRefParentFields =
      (s && !FTreeViewRefParentFieldName.isEmpty()) ? s->FieldsIndex(FTreeViewRefParentFieldName) : std::vector<int>();
}

void TRecordsViewEh::ClearMemoryTreeList() { FMemoryTreeList->Clear(); }

void TRecordsViewEh::RebuildMemoryTreeList() {
  FMemoryTreeList->Clear();
  if (!FViewAsTreeList || !RecordsList())
    return;
  UpdateFields();
  for (TMemoryRecordEh* rec : RecordsList()->Records())
    AddRecToTree(rec);
}

// ---------------------------------------------------------------------------------------------
// Aggregates

TMTAggregatesEh::TMTAggregatesEh(TRecordsViewEh* aOwner)
    : TCollection(TCollectionItemClass::Of<TMTAggregateEh>()), FOwnerView(aOwner) {}

TMTAggregateEh* TMTAggregatesEh::Add() { return static_cast<TMTAggregateEh*>(TCollection::Add()); }

TMTAggregateEh* TMTAggregatesEh::GetItem(int i) const { return static_cast<TMTAggregateEh*>(TCollection::GetItem(i)); }

TDataSet* TMTAggregatesEh::DataSet() const { return FOwnerView ? FOwnerView->DataSet() : nullptr; }

void TMTAggregatesEh::SetActive(bool value) {
  if (value == FActive)
    return;
  FActive = value;
  Reset();
}

void TMTAggregatesEh::Reset() {
  {
    BeginUpdate();
    auto endUpdate = Finally([this] { EndUpdate(); });
    Clear();
    if (TDataSet* ds = DataSet()) {
      for (TField* f : *ds->GetFields()) {
        auto* agg = dynamic_cast<TAggregateField*>(f);
        if (!agg)
          continue;
        TMTAggregateEh* item = Add();
        item->SetActive(agg->GetActive());
        item->SetExpression(agg->GetExpression());
        item->Reset();
        agg->Handle = item;
        agg->SetResultType(item->ResultType());
      }
    }
  }
  Recalc();
}

void TMTAggregatesEh::Recalc() {
  TDataSet* ds = DataSet();
  for (int i = 0; i < GetCount(); i++) {
    TMTAggregateEh* item = GetItem(i);
    if (!ds || !ds->GetActive() || ds->InState(csLoading) || GetUpdateCount() > 0) {
      item->Reset();
      continue;
    }
    // Totals follow each change of the records: one that cannot be worked out (a sum past the
    // range of its type) holds no value rather than stopping the change half way, with the
    // record already stored and the dataset still in edit.
    try {
      item->Recalc();
    } catch (const Exception&) {
      item->ClearValue();
    }
  }
}

TMTAggregateEh::TMTAggregateEh(TCollection* collection) : TCollectionItem(collection) {
  if (auto* aggs = dynamic_cast<TMTAggregatesEh*>(collection))
    FDataSet = aggs->DataSet();
  FValue = Null();
}

TMTAggregateEh::~TMTAggregateEh() {
  if (FDataSet)
    for (TField* f : *FDataSet->GetFields())
      if (auto* agg = dynamic_cast<TAggregateField*>(f); agg && agg->Handle == this)
        agg->Handle = nullptr;
}

TMTAggregatesEh* TMTAggregateEh::Aggregates() const { return dynamic_cast<TMTAggregatesEh*>(GetCollection()); }

void TMTAggregateEh::Assign(TPersistent* source) {
  if (auto* src = dynamic_cast<TMTAggregateEh*>(source)) {
    SetActive(src->FActive);
    SetExpression(src->FExpression);
    return;
  }
  if (auto* agg = dynamic_cast<TAggregateField*>(source)) {
    SetActive(agg->GetActive());
    SetExpression(agg->GetExpression());
    return;
  }
  TCollectionItem::Assign(source);
}

String TMTAggregateEh::GetDisplayName() const {
  return FExpression.isEmpty() ? TCollectionItem::GetDisplayName() : FExpression;
}

void TMTAggregateEh::Reset() {
  FPrepared = false;
  TMTAggregatesEh* aggs = Aggregates();
  if (FDataSet && FDataSet->GetActive() && FActive && !FExpression.isEmpty() && aggs && aggs->GetActive()) {
    if (!FExprParser)
      FExprParser = std::make_unique<TDataSetExprParserEh>(FDataSet, dsptAggregateEh);
    FExprParser->ParseExpression(FExpression);
    FResultType = ftFloat;
    FPrepared = true;
    return;
  }
  FValue = Null();
}

void TMTAggregateEh::Recalc() {
  TMTAggregatesEh* aggs = Aggregates();
  if (FPrepared && FExprParser && aggs)
    FValue = FExprParser->CalcAggregateValue(aggs->GetOwnerView());
  else
    FValue = Null();
}

void TMTAggregateEh::SetActive(bool value) {
  if (value == FActive)
    return;
  FActive = value;
  TMTAggregatesEh* aggs = Aggregates();
  if (!FDataSet || !aggs || aggs->GetUpdateCount() > 0)
    return;
  // An aggregate that cannot be prepared or worked out stays inactive.
  auto deactivate = Finally([this] { FActive = false; });
  Reset();
  Recalc();
  deactivate.Dismiss();
}

void TMTAggregateEh::SetExpression(const String& value) {
  if (value == FExpression)
    return;
  FExpression = value;
  Reset();
  TMTAggregatesEh* aggs = Aggregates();
  if (aggs && aggs->GetUpdateCount() == 0)
    Recalc();
}

// An aggregate over the values of one field read from the records' rows: COUNT of a field
// without values kept aside, SUM and AVG of a field of doubles, MIN and MAX of a field of numbers of one type (Nulls and
// Empties aside). The steps and results are those of the variant rules for such values: a sum
// starts from the integer 0 and adds each double in turn, the least or greatest value is the
// very value of its record. False (nothing set) for any other field.
static bool AggregateRowValuesEh(const std::vector<TMemoryRecordEh*>& recs, int field, const String& func,
                                 Variant& result, Variant& extreme) {
  const TRowFoldKindEh kind = func == QLatin1String("COUNT")                                 ? rfCountEh
                              : func == QLatin1String("SUM") || func == QLatin1String("AVG") ? rfSumEh
                              : func == QLatin1String("MIN")                                 ? rfMinEh
                                                                                             : rfMaxEh;
  TRowFoldEh fold;
  if (!FoldRowValuesEh(recs, field, kind, fold))
    return false;
  if (kind == rfCountEh)
    result = Variant(fold.Count);
  else if (kind == rfSumEh)
    result = fold.Count == 0 ? Variant(0) : Variant(0.0 + fold.Sum);  // the sum starts from 0
  else
    extreme = fold.Held ? fold.Held->Value(field) : Null();
  return true;
}

Variant TRecordsViewEh::CalcAggrFieldFunc(const String& fieldName, const String& aggrFuncName) {
  Variant result(0);
  const TRecordsRangeEh recs = FilteredRecs();
  const int count = static_cast<int>(recs.size());
  if (aggrFuncName == QLatin1String("COUNT") && fieldName == QLatin1String("*"))
    return Variant(count);
  TMTDataStructEh* s = DataStruct();
  const int fieldIndex = s ? s->FieldIndex(fieldName) : -1;
  if (fieldIndex < 0)
    throw Exception(String::fromUtf8(MemTableEhConsts::SInvalidAggrFieldName) + fieldName);
  static const char* const kFuncs[] = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
  bool known = false;
  for (const char* f : kFuncs)
    known = known || aggrFuncName == QLatin1String(f);
  if (!known)
    throw Exception(String::fromUtf8(MemTableEhConsts::SUnsupportedAggrFunction) + aggrFuncName);
  bool held = false;
  Variant extreme = Null();
  if (AggregateRowValuesEh(recs, fieldIndex, aggrFuncName, result, extreme)) {
    if (aggrFuncName == QLatin1String("MIN") || aggrFuncName == QLatin1String("MAX"))
      return extreme;
    if (aggrFuncName == QLatin1String("AVG"))
      return count == 0 ? Null() : result / Variant(count);
    return result;
  }
  for (TMemoryRecordEh* rec : recs) {
    const Variant v = rec->Value(fieldIndex);
    if (v.IsClear())
      continue;
    if (aggrFuncName == QLatin1String("SUM") || aggrFuncName == QLatin1String("AVG")) {
      result = result + v;
    } else if (aggrFuncName == QLatin1String("COUNT")) {
      result = result + Variant(1);
    } else if (aggrFuncName == QLatin1String("MIN")) {
      if (!held || v < extreme) {
        extreme = v;
        held = true;
      }
    } else if (!held || v > extreme) {
      extreme = v;
      held = true;
    }
  }
  if (aggrFuncName == QLatin1String("MIN") || aggrFuncName == QLatin1String("MAX"))
    return extreme;
  if (aggrFuncName == QLatin1String("AVG"))
    return count == 0 ? Null() : result / Variant(count);  // no rows: no average
  return result;
}

Variant CalcAggregateValue(TMTAggregateEh* aggregate, TDataSet*, TRecordsViewEh* recordsView) {
  String expr = aggregate->GetExpression();
  expr.remove(QLatin1Char(' '));
  expr = expr.toUpper();
  static const char* const kHeads[] = {"COUNT(", "SUM(", "MIN(", "MAX(", "AVG("};
  for (const char* head : kHeads) {
    const String h = QLatin1String(head);
    if (!expr.startsWith(h))
      continue;
    String arg = expr.mid(h.size());
    if (arg.endsWith(QLatin1Char(')')))
      arg.chop(1);
    else
      arg.clear();
    return recordsView->CalcAggrFieldFunc(arg, h.left(h.size() - 1));
  }
  return Null();
}
