// MemTableDataEh, views topic: parsed sort orders, record views (the ordered, filtered subset
// of records a dataset navigates) and the aggregates computed over a view.
#include "grid/MemTableDataEh.h"

#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/ToolCtrlsEhInterfaces.h"

#include <algorithm>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// Sort orders

TOrderByList::~TOrderByList() { Clear(); }

// Deletes each item before emptying the vector, because the list owns its items; the destructor
// relies on this too.
void TOrderByList::Clear() {
  for (TOrderByItemEh* Item : FItems)
    delete Item;
  FItems.clear();
}

// Returns -1 for every name, so parsing fails on any non-empty text here; TRecordsViewOrderByList
// has its own lookup against the view's data structure.
int TOrderByList::FindFieldIndex(const String&) const { return -1; }

// Whitespace separates tokens, and each ',' or ';' becomes a token of its own. A bracketed name
// becomes one token without its brackets and may hold spaces. Example: "[Last Name] DESC, Id"
// gives "Last Name", "DESC", ",", "Id".
std::vector<String> OrderByTokensEh(const String& Text) {
  std::vector<String> Tokens;
  const int N = Text.size();
  int I = 0;
  while (I < N) {
    const QChar C = Text[I];
    if (C.isSpace()) {
      I++;
      continue;
    }
    if (C == QLatin1Char(',') || C == QLatin1Char(';')) {
      Tokens.push_back(String(C));
      I++;
      continue;
    }
    if (C == QLatin1Char('[')) {
      int J = Text.indexOf(QLatin1Char(']'), I + 1);
      if (J < 0)
        J = N;
      Tokens.push_back(Text.mid(I + 1, J - I - 1));
      I = J + 1;
      continue;
    }
    // Any other character starts a word that runs up to the next space, ',' or ';'.
    int J = I;
    while (J < N && !Text[J].isSpace() && Text[J] != QLatin1Char(',') && Text[J] != QLatin1Char(';'))
      J++;
    Tokens.push_back(Text.mid(I, J - I));
    I = J;
  }
  return Tokens;
}

// Items are built in a local vector and replace FItems only after the whole text has parsed, so a
// throw leaves the current order intact. The grammar is: name, then any ASC/DESC words, then a
// separator before the next name. Empty text gives no tokens and so clears the list.
void TOrderByList::ParseOrderByStr(const String& OrderByStr) {
  std::vector<TOrderByItemEh*> Parsed;
  // Items parsed so far are not yet owned by the list, so Fail frees them before throwing.
  auto Fail = [&Parsed](const String& Message) {
    for (TOrderByItemEh* Item : Parsed)
      delete Item;
    throw Exception(Message);
  };
  const std::vector<String> Tokens = OrderByTokensEh(OrderByStr);
  size_t I = 0;
  while (I < Tokens.size()) {
    // The token after a separator is always taken as a field name. A trailing separator, as in
    // "A,", simply ends the loop.
    const String& Name = Tokens[I++];
    const int FieldIndex = FindFieldIndex(Name);
    if (FieldIndex < 0)
      Fail(QStringLiteral(" Field - \"") + Name + QStringLiteral("\" not found."));
    // Any number of ASC / DESC words: DESC makes the item descending, ASC does not undo it.
    bool Desc = false;
    while (I < Tokens.size()) {
      if (Tokens[I].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
        Desc = true;
      else if (Tokens[I].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
        break;
      I++;
    }
    Parsed.push_back(new TOrderByItemEh(FieldIndex, Desc));
    // Running out of tokens right after a name and its keywords is a normal end.
    if (I >= Tokens.size())
      break;
    if (Tokens[I] == QLatin1String(",") || Tokens[I] == QLatin1String(";")) {
      I++;
      continue;
    }
    // A second word with no separator is rejected. For example, "A B" fails on "B".
    Fail(QStringLiteral(" Invalid token - \"") + Tokens[I] + QStringLiteral("\""));
  }
  Clear();
  FItems = std::move(Parsed);
}

// Names resolve through the view's data structure. With no data attached, every name gives -1 and
// parsing fails.
int TRecordsViewOrderByList::FindFieldIndex(const String& FieldName) const {
  TMTDataStructEh* S = FView->DataStruct();
  return S ? S->FieldIndex(FieldName) : -1;
}

// The value ordering of sorts: Null and Empty first, equal to each other; otherwise the
// variant ordering.
static int CompareSortValues(const Variant& A, const Variant& B) {
  // Example: Null against 5 gives -1, and Null against Empty gives 0.
  const bool AClear = A.IsClear();
  const bool BClear = B.IsClear();
  if (AClear || BClear)
    return AClear == BClear ? 0 : (AClear ? -1 : 1);
  const TVarType TA = A.VarType();
  const TVarType TB = B.VarType();
  // Values of the same numeric or text type are compared directly. Text goes through
  // CompareTextValuesEh, and mixed types fall through to VarCompareValue.
  if (TA == TB) {
    if (TA == varDouble || TA == varDate) {
      const double X = A.ToDouble();
      const double Y = B.ToDouble();
      return X < Y ? -1 : (X > Y ? 1 : 0);
    }
    if (TA == varInteger || TA == varSmallint || TA == varInt64) {
      const long long X = A.ToInt64();
      const long long Y = B.ToInt64();
      return X < Y ? -1 : (X > Y ? 1 : 0);
    }
    if (TA == varString || TA == varUString || TA == varOleStr)
      return CompareTextValuesEh(A.ToString(), B.ToString());
  }
  // Any result other than less or greater, including equality, counts as 0.
  switch (VarCompareValue(A, B)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
  }
}

// Items are tried in order, and the first non-zero result decides; DESC negates only that item's
// result. Example: for "A, B DESC" with equal A values and B values 3 and 5, the result is -1
// negated to 1, so Rec1 sorts after Rec2. A null list makes all records equal.
int CompareRecordsByOrderEh(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, const TOrderByList* OrderBy) {
  if (!OrderBy)
    return 0;
  for (int I = 0; I < OrderBy->Count(); I++) {
    const TOrderByItemEh* Item = OrderBy->Items(I);
    int R = CompareSortValues(Rec1->Value(Item->FieldIndex), Rec2->Value(Item->FieldIndex));
    if (Item->Desc)
      R = -R;
    if (R != 0)
      return R;
  }
  return 0;
}

// Exposes the file-local value ordering to other code.
int CompareSortValuesEh(const Variant& A, const Variant& B) { return CompareSortValues(A, B); }

// ---------------------------------------------------------------------------------------------
// TRecordsViewEh

TRecordsViewEh::TRecordsViewEh(TDataSet* DataSet) : TRecordsListNotificatorEh(nullptr), FDataSet(DataSet) {
  // Each helper gets the view as its owner. The destructor deletes them itself.
  FAggregates = new TMTAggregatesEh(this);
  FOrderByList = new TRecordsViewOrderByList(this);
  FMemoryTreeList = new TMemoryTreeListEh(this);
}

TRecordsViewEh::~TRecordsViewEh() {
  // Detaches from the data object first, so no further events arrive while the view is torn down.
  // Observers are detached through a copy of the vector, so the loop stays valid even if one
  // unregisters itself.
  SetDataObject(nullptr);
  FFilteredRecsList.clear();
  const std::vector<TRecordsListNotificatorEh*> Observers = FNotificators;
  for (TRecordsListNotificatorEh* N : Observers)
    N->SetDataObject(nullptr);
  FNotificators.clear();
  delete FAggregates;
  delete FMemoryTreeList;
  delete FOrderByList;
}

// Returns null while no table data is attached. DataStruct follows the same rule.
TRecordsListEh* TRecordsViewEh::RecordsList() const {
  return GetMemTableData() ? GetMemTableData()->GetRecordsList() : nullptr;
}

TMTDataStructEh* TRecordsViewEh::DataStruct() const {
  return GetMemTableData() ? GetMemTableData()->GetDataStruct() : nullptr;
}

// There is no duplicate check, so a notificator added twice gets each event twice.
// RemoveNotificator drops every copy of it.
void TRecordsViewEh::AddNotificator(TRecordsListNotificatorEh* N) { FNotificators.push_back(N); }

void TRecordsViewEh::RemoveNotificator(TRecordsListNotificatorEh* N) {
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), N), FNotificators.end());
}

// A record must first have an update status in FStatusFilter. After that, the OnRecordInFilter
// handler decides, and with no handler every such record passes.
bool TRecordsViewEh::FilterRecord(TMemoryRecordEh* Rec, int Index) {
  if (!FStatusFilter.Contains(Rec->GetUpdateStatus()))
    return false;
  return OnRecordInFilter ? OnRecordInFilter(Rec, Index) : true;
}

// With no sort order, records compare by their records-list index, so the view keeps list order. A
// custom compare handler is used unless OrderByValuesOnly forces a comparison of stored values.
int TRecordsViewEh::CompareRecords(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2) {
  if (FOrderByList->Count() == 0)
    return Rec1->GetIndex() - Rec2->GetIndex();
  if (OnCompareRecords && !OrderByValuesOnly)
    return OnCompareRecords(FDataSet, Rec1, Rec2, FOrderByList);
  return CompareRecordsByOrderEh(Rec1, Rec2, FOrderByList);
}

// Searches by pointer identity with a linear scan, and returns -1 when the record is absent.
int TRecordsViewEh::SearchRec(const std::vector<TMemoryRecordEh*>& List, TMemoryRecordEh* Rec) {
  auto It = std::find(List.begin(), List.end(), Rec);
  return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

// Returns the insertion point that keeps List ordered by CompareRecords, and assumes List is
// already ordered. Both ends are checked first, then the hint, then a binary search. Example
// without a sort order, for list indexes [2,5,9] and a record at index 6: Mid 1 compares 5-6<0, so
// Lo becomes 2; Mid 2 compares 9-6>0, so Hi becomes 1; the result is 2.
int TRecordsViewEh::SearchNewPos(const std::vector<TMemoryRecordEh*>& List, TMemoryRecordEh* Rec, int Hint) {
  const int Count = static_cast<int>(List.size());
  if (Count == 0 || CompareRecords(List.front(), Rec) > 0)
    return 0;
  if (CompareRecords(List.back(), Rec) < 0)
    return Count;
  // The hint is taken when its neighbours bracket the record: the previous one is not greater and
  // the one at the hint is not smaller. Callers pass the record's old position, which often still
  // fits.
  if (Hint >= 0 && Hint <= Count) {
    const bool BeforeOk = Hint == 0 || CompareRecords(List[Hint - 1], Rec) <= 0;
    const bool AtOk = Hint == Count || CompareRecords(List[Hint], Rec) >= 0;
    if (BeforeOk && AtOk)
      return Hint;
  }
  int Lo = 0;
  int Hi = Count - 1;
  while (Lo <= Hi) {
    const int Mid = (Lo + Hi) >> 1;
    const int C = CompareRecords(List[Mid], Rec);
    // An equal record was found, so the new one goes in front of it.
    if (C == 0)
      return Mid;
    if (C < 0)
      Lo = Mid + 1;
    else
      Hi = Mid - 1;
  }
  return Lo;
}

int TRecordsViewEh::GetCount() { return ViewItemsCount(); }

// Tree mode counts visible tree rows; otherwise it counts the flat filtered list.
int TRecordsViewEh::ViewItemsCount() {
  if (FViewAsTreeList)
    return FMemoryTreeList->VisibleCount();
  return static_cast<int>(FFilteredRecsList.size());
}

// An out-of-range index gives null in list mode. In tree mode the result is whatever
// GetVisibleItem returns.
TMemoryRecordEh* TRecordsViewEh::GetViewRecord(int Index) {
  if (FViewAsTreeList) {
    TMemRecViewEh* Node = FMemoryTreeList->GetVisibleItem(Index);
    return Node ? Node->Rec() : nullptr;
  }
  if (Index < 0 || Index >= static_cast<int>(FFilteredRecsList.size()))
    return nullptr;
  return FFilteredRecsList[Index];
}

// In list mode this equals the view count. Tree mode asks the tree for its accountable nodes.
int TRecordsViewEh::AccountableItemsCount() {
  if (FViewAsTreeList)
    return FMemoryTreeList->AccountableCount();
  return static_cast<int>(FFilteredRecsList.size());
}

TMemoryRecordEh* TRecordsViewEh::GetAccountableRecord(int Index) {
  if (FViewAsTreeList) {
    TMemRecViewEh* Node = FMemoryTreeList->GetAccountableItem(Index);
    return Node ? Node->Rec() : nullptr;
  }
  // Unlike GetViewRecord, at() throws std::out_of_range for a bad index instead of returning null.
  return FFilteredRecsList.at(Index);
}

int TRecordsViewEh::IndexOf(TMemoryRecordEh* Rec) {
  if (!FViewAsTreeList) {
    // Cheap answers first: the last record (appends), and the record's list position while the
    // view holds every record in list order.
    const int N = static_cast<int>(FFilteredRecsList.size());
    if (N > 0 && FFilteredRecsList.back() == Rec)
      return N - 1;
    // The position test succeeds only when the view holds every record up to P in list order. A
    // null Rec gives P = -1 and goes straight to the linear search.
    const int P = Rec ? Rec->GetIndex() : -1;
    if (P >= 0 && P < N && FFilteredRecsList[P] == Rec)
      return P;
    return SearchRec(FFilteredRecsList, Rec);
  }
  // Tree mode scans the visible rows one by one, so a record hidden under a collapsed or filtered
  // node gives -1.
  const int N = ViewItemsCount();
  for (int I = 0; I < N; I++)
    if (GetViewRecord(I) == Rec)
      return I;
  return -1;
}

// Nothing is recalculated while the collection has no aggregates.
void TRecordsViewEh::RecalcAggregates() {
  if (FAggregates->Count() > 0)
    FAggregates->Recalc();
}

// The base notificator handles the event first. While FFilterDisableCount is above zero, the view
// ignores changes entirely, including aggregate recalculation. Otherwise it keeps
// FFilteredRecsList ordered and filtered in place and reports the change with view positions, not
// list indexes.
void TRecordsViewEh::DataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  TRecordsListNotificatorEh::DataEvent(Rec, Index, Action);
  if (FFilterDisableCount > 0)
    return;
  if (FViewAsTreeList) {
    TreeDataEvent(Rec, Index, Action);
  } else {
    switch (Action) {
      case rlnRecAddedEh:
        if (FilterRecord(Rec, Index)) {
          // A new record goes to its sorted place, or to its list-index place when there is no
          // sort order.
          const int Pos = SearchNewPos(FFilteredRecsList, Rec, -1);
          FFilteredRecsList.insert(FFilteredRecsList.begin() + Pos, Rec);
          Notify(Rec, Pos, rlnRecAddedEh);
        }
        break;
      case rlnRecChangedEh:
      case rlnRecMarkedForDelEh: {
        // A changed record is taken out and placed again, because its sort values or its filter
        // result may have changed. Its old position serves as the search hint.
        const int OldPos = SearchRec(FFilteredRecsList, Rec);
        if (OldPos >= 0)
          FFilteredRecsList.erase(FFilteredRecsList.begin() + OldPos);
        // NewPos is computed even for a record that no longer passes the filter, but it is used
        // only when In is true.
        const int NewPos = SearchNewPos(FFilteredRecsList, Rec, OldPos);
        const bool In = FilterRecord(Rec, Index);
        if (In)
          FFilteredRecsList.insert(FFilteredRecsList.begin() + NewPos, Rec);
        // There are four outcomes: the record stays (a move if needed, then a change), enters
        // (added), leaves (deleted), or stays out (no notification).
        if (OldPos >= 0 && In) {
          if (NewPos != OldPos)
            NotifyRecordMoved(Rec, OldPos, NewPos);
          Notify(Rec, NewPos, Action);
        } else if (In) {
          Notify(Rec, NewPos, rlnRecAddedEh);
        } else if (OldPos >= 0) {
          Notify(Rec, OldPos, rlnRecDeletedEh);
        }
        break;
      }
      case rlnRecDeletedEh: {
        const int OldPos = SearchRec(FFilteredRecsList, Rec);
        if (OldPos >= 0) {
          FFilteredRecsList.erase(FFilteredRecsList.begin() + OldPos);
          Notify(Rec, OldPos, rlnRecDeletedEh);
        }
        break;
      }
      // A whole-list change rebuilds the view from the records list.
      case rlnListChangedEh:
        RefreshFilteredRecsList();
        break;
      default:
        break;
    }
  }
  // Aggregates are recalculated for these actions in both modes, even when the record stayed
  // outside the filter and no Notify was sent.
  switch (Action) {
    case rlnRecAddedEh: case rlnRecChangedEh: case rlnRecDeletedEh: case rlnListChangedEh: case rlnRecMarkedForDelEh:
      RecalcAggregates();
      break;
    default:
      break;
  }
}

// The record is placed under the node whose key fields match its parent-reference fields.
void TRecordsViewEh::AddRecToTree(TMemoryRecordEh* Rec) {
  FMemoryTreeList->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, Rec);
}

// The "-ing" actions arrive before the change happens; a throw there aborts an add or change that
// would make a record its own ancestor. The other handled actions edit the tree, then mark its
// rows out of date and send one list-changed notification rather than per-row positions.
void TRecordsViewEh::TreeDataEvent(TMemoryRecordEh* Rec, int, TRecordsListNotification Action) {
  TMemoryTreeListEh* Tree = FMemoryTreeList;
  switch (Action) {
    case rlnRecAddingEh:
    case rlnRecChangingEh:
      if (Tree->CheckReferenceLoop(Rec, Unassigned()))
        throw Exception(QStringLiteral("Reference-loop found"));
      return;
    case rlnRecAddedEh: {
      // After the record is hung into the tree, its node state is refreshed.
      Tree->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, Rec);
      TMemRecViewEh* Node = Tree->GetNode(nullptr, Rec);
      if (Node)
        Tree->UpdateNodeState(Node, true);
      break;
    }
    case rlnRecChangedEh: {
      TMemRecViewEh* Node = Tree->GetNode(nullptr, Rec);
      if (!Node) {
        // A record whose deletion was reverted comes back into the tree.
        if (Rec->GetUpdateStatus() == usDeleted)
          return;
        Tree->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, Rec);
        if (TMemRecViewEh* Added = Tree->GetNode(nullptr, Rec))
          Tree->UpdateNodeState(Added, true);
        break;
      }
      // The parent-reference value may have changed, so the node is re-hung under the matching
      // parent before its state is refreshed.
      Tree->UpdateParent(Node, FTreeViewKeyFieldName, FTreeViewRefParentFieldName, Rec, true);
      Tree->UpdateNodeState(Node, true);
      break;
    }
    case rlnRecDeletedEh:
    case rlnRecMarkedForDelEh: {
      TMemRecViewEh* Node = Tree->GetNode(nullptr, Rec);
      if (!Node)
        return;
      // The records below the node are gathered before DeleteNode. Each is then added back by its
      // key fields, so they are placed again instead of leaving with their parent.
      std::vector<TMemoryRecordEh*> SubRecs;
      Tree->GetRecordsList(SubRecs, Node, true);
      TMemRecViewEh* OldParent = Node->NodeParent();
      Tree->DeleteNode(Node, true);
      for (TMemoryRecordEh* Child : SubRecs)
        Tree->AddChildAtKey(String(), FTreeViewKeyFieldName, FTreeViewRefParentFieldName, Child);
      // The former parent lost a child, so its state is refreshed.
      if (OldParent)
        Tree->UpdateNodeState(OldParent, true);
      break;
    }
    // RefreshFilteredRecsList sends its own list-changed notification, which is why this returns
    // instead of reaching the shared notify below.
    case rlnListChangedEh:
      Tree->Clear();
      RebuildMemoryTreeList();
      RefreshFilteredRecsList();
      return;
    default:
      return;
  }
  Tree->MarkRowsOutOfDate();
  Notify(nullptr, -1, rlnListChangedEh);
}

// Aggregates are recalculated first, so handlers see current totals. Then the OnViewDataEvent
// handler runs, followed by every notificator from a snapshot, so registration changes during
// dispatch do not affect this round.
void TRecordsViewEh::Notify(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  RecalcAggregates();
  if (OnViewDataEvent)
    OnViewDataEvent(Rec, Index, Action);
  const TObserverSnapshotEh<TRecordsListNotificatorEh> Observers(FNotificators);
  for (TRecordsListNotificatorEh* N : Observers)
    N->DataEvent(Rec, Index, Action);
}

// Uses the same dispatch order as Notify but without recalculating aggregates.
void TRecordsViewEh::NotifyRecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
  if (OnViewRecordMoved)
    OnViewRecordMoved(Rec, OldIndex, NewIndex);
  const TObserverSnapshotEh<TRecordsListNotificatorEh> Observers(FNotificators);
  for (TRecordsListNotificatorEh* N : Observers)
    N->RecordMoved(Rec, OldIndex, NewIndex);
}

// Reacts to a record moving in the records list, where it now sits at NewIndex. In tree mode the
// node is placed before the first sibling whose list index exceeds NewIndex, or last under its
// parent.
void TRecordsViewEh::RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
  TRecordsListNotificatorEh::RecordMoved(Rec, OldIndex, NewIndex);
  if (FViewAsTreeList) {
    TMemRecViewEh* Node = FMemoryTreeList->GetNode(nullptr, Rec);
    if (!Node)
      return;
    TMemRecViewEh* Parent = Node->NodeParent();
    TMemRecViewEh* Before = nullptr;
    for (int I = 0; I < Parent->NodesCount(); I++) {
      TMemRecViewEh* Sibling = Parent->NodeItems(I);
      if (Sibling != Node && Sibling->Rec()->GetIndex() > NewIndex) {
        Before = Sibling;
        break;
      }
    }
    if (Before)
      FMemoryTreeList->MoveTo(Node, Before, true, naInsertEh);
    else
      FMemoryTreeList->MoveTo(Node, Parent, true, naAddChildEh);
    return;
  }
  // Keeps an unsorted view in records-list order.
  if (FOrderByList->Count() > 0)
    return;
  // In list mode the moved record already reports NewIndex. The scan finds its view slot (Current)
  // and the slot it should take (Target).
  int Current = -1;
  int Target = -1;
  const int N = static_cast<int>(FFilteredRecsList.size());
  // Moving up: the target is the first entry after NewIndex that appears before the record.
  // Example: view indexes [1,3,5,7] with 7 moved to 2 read [1,4,6,2]; Target is 1 and Current is
  // 3, giving [1,2,4,6].
  if (NewIndex < OldIndex) {
    for (int I = 0; I < N; I++) {
      const int P = FFilteredRecsList[I]->GetIndex();
      if (P == NewIndex) {
        Current = I;
        break;
      }
      if (Target < 0 && P > NewIndex)
        Target = I;
    }
    if (Target < 0)
      Target = 0;
  } else {
    // Moving down: the target is the slot before the first entry above NewIndex, or the last slot.
    // Example: [1,3,5,7] with 3 moved to 6 read [1,6,4,7]; Current is 1 and Target is 2, giving
    // [1,4,6,7].
    for (int I = 0; I < N; I++) {
      const int P = FFilteredRecsList[I]->GetIndex();
      if (P == NewIndex)
        Current = I;
      else if (P > NewIndex) {
        Target = I - 1;
        break;
      }
    }
    if (Target < 0)
      Target = N - 1;
  }
  // Nothing happens when the record is not in the view or already sits in place.
  if (Current < 0 || Current == Target)
    return;
  TMemoryRecordEh* Moved = FFilteredRecsList[Current];
  FFilteredRecsList.erase(FFilteredRecsList.begin() + Current);
  FFilteredRecsList.insert(FFilteredRecsList.begin() + Target, Moved);
  Notify(nullptr, -1, rlnListChangingEh);
}

// The whole filtered list is quicksorted with the given compare. A list of fewer than two records
// is already in order.
void TRecordsViewEh::SortData(TOrderByList* OrderBy, const TCompareRecordsProcEh& Compare, TObject* Context) {
  if (FFilteredRecsList.size() >= 2)
    QuickSortRecordsEh(FFilteredRecsList, 0, static_cast<int>(FFilteredRecsList.size()) - 1, Compare, OrderBy, Context);
}

// Sorts by one text field with each text taken out of its record once; false (nothing done)
// when the field holds anything but texts and Nulls.
bool TRecordsViewEh::SortBySingleText() {
  // Only the first order item is read; Resort calls this only when the order has exactly one item.
  const int Field = FOrderByList->Items(0)->FieldIndex;
  const bool Desc = FOrderByList->Items(0)->Desc;
  // Texts are referred to where they are stored (nothing changes records during the sort). A
  // plain text also carries its first eight characters packed into one number, so that most
  // comparisons settle without reading the texts themselves.
  struct Key {
    quint64 Prefix;
    const String* Text;
    TMemoryRecordEh* Rec;
    bool Null;
    bool Plain;  // digits and small Latin letters only: code order is the locale order
  };
  std::vector<Key> Keys;
  Keys.reserve(FFilteredRecsList.size());
  for (TMemoryRecordEh* Rec : FFilteredRecsList) {
    const Variant& V = Rec->Value(Field);
    const TVarType T = V.VarType();
    if (V.IsClear()) {
      // Nulls get no text and sort first, or last when descending.
      Keys.push_back({0, nullptr, Rec, true, true});
      continue;
    }
    // Any value that is neither text nor Null abandons the sort before the list is touched.
    if (T != varString && T != varUString && T != varOleStr)
      return false;
    Key K{0, &V.StrRef(), Rec, false, true};
    const String& Text = *K.Text;
    const int Size = static_cast<int>(Text.size());
    for (int I = 0; I < Size; I++) {
      const ushort U = Text[I].unicode();
      if (!((U >= 'a' && U <= 'z') || (U >= '0' && U <= '9'))) {
        K.Plain = false;
        break;
      }
      // Only the first eight characters go into the prefix; the rest of the loop just checks that
      // the text is plain.
      if (I < 8)
        K.Prefix |= static_cast<quint64>(U) << (8 * (7 - I));
    }
    Keys.push_back(K);
  }
  // Equal prefixes, from equal or longer texts, fall back to a full code-order comparison. A pair
  // with any non-plain text uses AnsiCompareStr.
  auto Less = [Desc](const Key& A, const Key& B) {
    int C;
    if (A.Null || B.Null)
      C = A.Null == B.Null ? 0 : (A.Null ? -1 : 1);
    else if (A.Plain && B.Plain)
      C = A.Prefix != B.Prefix ? (A.Prefix < B.Prefix ? -1 : 1) : A.Text->compare(*B.Text);
    else
      C = AnsiCompareStr(*A.Text, *B.Text);
    return Desc ? C > 0 : C < 0;
  };
  // std::sort is not stable, so equal texts end up in no defined order. The sorted records are
  // then written back over the filtered list.
  std::sort(Keys.begin(), Keys.end(), Less);
  for (size_t I = 0; I < Keys.size(); I++)
    FFilteredRecsList[I] = Keys[I].Rec;
  return true;
}

// Sorts by one field whose values all have the same numeric type (doubles and dates, or
// integers), Nulls aside, with each value taken out of its record once; false (nothing done) for
// anything else. The order is that of the value comparison for these types.
template <class TNumber>
static bool SortBySingleNumberEh(std::vector<TMemoryRecordEh*>& List, int Field, bool Desc, TVarType Type) {
  // Type is the type of the first non-Null value. Any later value of another type aborts, even
  // varDate among varDouble or varInteger among varSmallint.
  struct Key {
    TNumber Value;
    TMemoryRecordEh* Rec;
    bool Null;
  };
  std::vector<Key> Keys;
  Keys.reserve(List.size());
  for (TMemoryRecordEh* Rec : List) {
    const Variant& V = Rec->Value(Field);
    if (V.IsClear()) {
      // Nulls sort first when ascending and last when descending.
      Keys.push_back({TNumber(), Rec, true});
      continue;
    }
    if (V.VarType() != Type)
      return false;
    if constexpr (std::is_same_v<TNumber, double>)
      Keys.push_back({V.ToDouble(), Rec, false});
    else
      Keys.push_back({V.ToInt64(), Rec, false});
  }
  auto Less = [Desc](const Key& A, const Key& B) {
    int C;
    if (A.Null || B.Null)
      C = A.Null == B.Null ? 0 : (A.Null ? -1 : 1);
    else
      C = A.Value < B.Value ? -1 : (A.Value > B.Value ? 1 : 0);
    return Desc ? C > 0 : C < 0;
  };
  std::sort(Keys.begin(), Keys.end(), Less);
  for (size_t I = 0; I < Keys.size(); I++)
    List[I] = Keys[I].Rec;
  return true;
}

// The field's type is taken from its first non-Null value. An all-Null field leaves varEmpty, so
// this returns false and Resort uses the general sort.
bool TRecordsViewEh::SortBySingleNumber() {
  const int Field = FOrderByList->Items(0)->FieldIndex;
  const bool Desc = FOrderByList->Items(0)->Desc;
  TVarType Type = varEmpty;
  for (TMemoryRecordEh* Rec : FFilteredRecsList)
    if (!Rec->Value(Field).IsClear()) {
      Type = Rec->Value(Field).VarType();
      break;
    }
  if (Type == varDouble || Type == varDate)
    return SortBySingleNumberEh<double>(FFilteredRecsList, Field, Desc, Type);
  if (Type == varInteger || Type == varSmallint || Type == varInt64)
    return SortBySingleNumberEh<long long>(FFilteredRecsList, Field, Desc, Type);
  return false;
}

// Tree mode hands the order text to the tree. In list mode, the single-field fast paths apply only
// when stored values decide the order. If neither fits, std::sort compares by values; otherwise
// the quicksort goes through CompareRecords with the custom handler. Each path ends with one
// list-changed notification.
void TRecordsViewEh::Resort() {
  if (FViewAsTreeList) {
    FMemoryTreeList->SetSortOrder(FSortOrder);
    Notify(nullptr, -1, rlnListChangedEh);
    return;
  }
  if (FOrderByList->Count() == 0)
    return;
  // The text sort is tried first; when it declines because the field is not text, the number sort
  // gets its turn.
  if ((OrderByValuesOnly || !OnCompareRecords) && FOrderByList->Count() == 1 &&
      (SortBySingleText() || SortBySingleNumber()))
    ;  // sorted by the texts or numbers of one field
  else if (OrderByValuesOnly || !OnCompareRecords) {
    // The order compares stored values only: sort the records directly by them. The order of
    // equal records is not defined either way.
    const TOrderByList* OrderBy = FOrderByList;
    std::sort(FFilteredRecsList.begin(), FFilteredRecsList.end(), [OrderBy](TMemoryRecordEh* A, TMemoryRecordEh* B) {
      return CompareRecordsByOrderEh(A, B, OrderBy) < 0;
    });
  } else {
    // The compare ignores its context arguments, because CompareRecords reads the view's own order
    // and dataset.
    TCompareRecordsProcEh Compare = [this](TObject*, TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
      return CompareRecords(A, B);
    };
    SortData(FOrderByList, Compare, FDataSet);
  }
  Notify(nullptr, -1, rlnListChangedEh);
}

// Parsing comes first, so a rejected text leaves both FSortOrder and the item list unchanged. An
// empty order in list mode restores records-list order; in tree mode it still goes to the tree
// through Resort.
void TRecordsViewEh::SetSortOrder(const String& Value) {
  if (Value == FSortOrder)
    return;
  FOrderByList->ParseOrderByStr(Value);  // a failing text leaves everything unchanged
  FSortOrder = Value;
  if (FOrderByList->Count() == 0 && !FViewAsTreeList) {
    // Back to records-list order.
    RefreshFilteredRecsList();
    return;
  }
  Resort();
}

// Rebuilds the flat view from scratch. The source is the list returned by OnGetPrefilteredList
// when it returns one, otherwise all records. In tree mode the flat list stays empty and tree node
// states are refreshed instead. Exactly one list-changed notification follows, sent either by
// Resort or directly.
void TRecordsViewEh::RefreshFilteredRecsList() {
  FFilteredRecsList.clear();
  TRecordsListEh* List = RecordsList();
  if (List && !FViewAsTreeList) {
    const std::vector<TMemoryRecordEh*>* Source = OnGetPrefilteredList ? OnGetPrefilteredList() : nullptr;
    if (!Source)
      Source = &List->Records();
    FFilteredRecsList.reserve(Source->size());
    for (TMemoryRecordEh* Rec : *Source)
      if (FilterRecord(Rec, Rec->GetIndex()))
        FFilteredRecsList.push_back(Rec);
  }
  if (FViewAsTreeList) {
    FMemoryTreeList->UpdateNodesState(FMemoryTreeList->RootNode());
    // Unless FilterNodeIfParentVisible is set, children of visible parents are made visible as
    // well.
    if (!FMemoryTreeList->FilterNodeIfParentVisible)
      FMemoryTreeList->SetChieldVisibleForVisibleParents(FMemoryTreeList->RootNode());
    FMemoryTreeList->MarkRowsOutOfDate();
  }
  if (FOrderByList->Count() > 0)
    Resort();
  else
    Notify(nullptr, -1, rlnListChangedEh);
}

// The records list is changed directly. The view's own list changes only when the event comes back
// through DataEvent.
TMemoryRecordEh* TRecordsViewEh::NewRecord() { return RecordsList()->NewRecord(); }

int TRecordsViewEh::AddRecord(TMemoryRecordEh* Rec) { return RecordsList()->AddRecord(Rec); }

// Maps a view position to a records-list position, so the new record lands before the record shown
// at Index. Example: with view indexes [2,5,9], Index 1 inserts at list index 5. An empty view
// inserts at 0, an index past the end appends, and a negative index is clamped to the first view
// record.
int TRecordsViewEh::InsertRecord(int Index, TMemoryRecordEh* Rec) {
  if (FViewAsTreeList) {
    // In tree mode the record goes right after the previous visible row in list order.
    if (Index <= 0)
      return RecordsList()->InsertRecord(0, Rec);
    TMemoryRecordEh* Prev = GetViewRecord(Index - 1);
    return RecordsList()->InsertRecord(Prev ? Prev->GetIndex() + 1 : 0, Rec);
  }
  if (FFilteredRecsList.empty())
    return RecordsList()->InsertRecord(0, Rec);
  if (Index >= static_cast<int>(FFilteredRecsList.size()))
    return RecordsList()->AddRecord(Rec);
  return RecordsList()->InsertRecord(FFilteredRecsList[std::max(Index, 0)]->GetIndex(), Rec);
}

// Row numbers are view positions, translated to records-list indexes through the record shown at
// that row.
void TRecordsViewEh::DeleteRecord(int Index) { RecordsList()->DeleteRecord(GetViewRecord(Index)->GetIndex()); }

// The value is read from the record itself, not through the records list.
Variant TRecordsViewEh::GetValue(int RecNo, int ValNo) { return GetViewRecord(RecNo)->GetDataValue(ValNo, dvvValueEh); }

void TRecordsViewEh::SetValue(int RecNo, int ValNo, const Variant& Value) {
  RecordsList()->SetValue(GetViewRecord(RecNo)->GetIndex(), ValNo, Value);
}

void TRecordsViewEh::SetRec(int Index, TMemoryRecordEh* Rec) { RecordsList()->SetRec(GetViewRecord(Index)->GetIndex(), Rec); }

const std::vector<Variant>* TRecordsViewEh::GetOldRecVals(int Index) { return GetViewRecord(Index)->OldData(); }

void TRecordsViewEh::RevertRecord(int Index) { RecordsList()->RevertRecord(GetViewRecord(Index)->GetIndex()); }

void TRecordsViewEh::RefreshRecord(int Index, TMemoryRecordEh* Rec) {
  RecordsList()->RefreshRecord(GetViewRecord(Index)->GetIndex(), Rec);
}

void TRecordsViewEh::MergeChangeLog() { RecordsList()->MergeChangeLog(); }

void TRecordsViewEh::CancelUpdates() { RecordsList()->CancelUpdates(); }

// While any lock is held, the records list runs without cached updates. The last Unlock restores
// the setting stored in FCachedUpdates.
void TRecordsViewEh::LockCachedUpdates() {
  FCachedUpdatesLockCount++;
  if (RecordsList())
    RecordsList()->SetCachedUpdates(false);
}

void TRecordsViewEh::UnlockCachedUpdates() {
  // Extra unlocks stop at zero instead of going negative.
  if (FCachedUpdatesLockCount > 0)
    FCachedUpdatesLockCount--;
  if (FCachedUpdatesLockCount == 0 && RecordsList())
    RecordsList()->SetCachedUpdates(FCachedUpdates);
}

// The requested value is always remembered, but it reaches the records list only while no lock is
// held.
void TRecordsViewEh::SetCachedUpdates(bool Value) {
  FCachedUpdates = Value;
  if (FCachedUpdatesLockCount == 0 && RecordsList())
    RecordsList()->SetCachedUpdates(Value);
}

// Lowers the disable count without rebuilding, so records changed while filtering was off are not
// reconsidered here.
void TRecordsViewEh::InstantEnableFilter() {
  if (FFilterDisableCount > 0)
    FFilterDisableCount--;
}

// A new status set changes which records pass FilterRecord, so the view is rebuilt.
void TRecordsViewEh::SetStatusFilter(TUpdateStatusSet Value) {
  if (Value == FStatusFilter)
    return;
  FStatusFilter = Value;
  RefreshFilteredRecsList();
}

// The tree is built or cleared before the refresh, since RefreshFilteredRecsList reads the mode
// and the tree's nodes.
void TRecordsViewEh::SetViewAsTreeList(bool Value) {
  if (Value == FViewAsTreeList)
    return;
  FViewAsTreeList = Value;
  if (Value)
    RebuildMemoryTreeList();
  else
    ClearMemoryTreeList();
  RefreshFilteredRecsList();
}

void TRecordsViewEh::SetTreeViewKeyFieldName(const String& Value) {
  if (Value == FTreeViewKeyFieldName)
    return;
  FTreeViewKeyFieldName = Value;
  UpdateFields();
}

void TRecordsViewEh::SetTreeViewRefParentFieldName(const String& Value) {
  if (Value == FTreeViewRefParentFieldName)
    return;
  FTreeViewRefParentFieldName = Value;
  UpdateFields();
}

// Field names resolve to possibly several indexes. A missing structure or an empty name gives an
// empty vector. The setters only refresh these indexes and do not rebuild the tree.
void TRecordsViewEh::UpdateFields() {
  TMTDataStructEh* S = DataStruct();
  FTreeViewKeyFields = (S && !FTreeViewKeyFieldName.isEmpty()) ? S->FieldsIndex(FTreeViewKeyFieldName) : std::vector<int>();
  FTreeViewRefParentFields =
      (S && !FTreeViewRefParentFieldName.isEmpty()) ? S->FieldsIndex(FTreeViewRefParentFieldName) : std::vector<int>();
}

void TRecordsViewEh::ClearMemoryTreeList() { FMemoryTreeList->Clear(); }

// Every record is added, filtered or not; visibility is applied afterwards through node states in
// RefreshFilteredRecsList.
void TRecordsViewEh::RebuildMemoryTreeList() {
  FMemoryTreeList->Clear();
  if (!FViewAsTreeList || !RecordsList())
    return;
  UpdateFields();
  for (TMemoryRecordEh* Rec : RecordsList()->Records())
    AddRecToTree(Rec);
}

// ---------------------------------------------------------------------------------------------
// Aggregates

TMTAggregatesEh::TMTAggregatesEh(TRecordsViewEh* AOwner)
    : TCollection(TCollectionItemClass::Of<TMTAggregateEh>()), FOwnerView(AOwner) {}

// The cast holds because the collection was created with TMTAggregateEh as its item class.
TMTAggregateEh* TMTAggregatesEh::Add() { return static_cast<TMTAggregateEh*>(TCollection::Add()); }

TMTAggregateEh* TMTAggregatesEh::GetItem(int I) const { return static_cast<TMTAggregateEh*>(TCollection::GetItem(I)); }

TDataSet* TMTAggregatesEh::DataSet() const { return FOwnerView ? FOwnerView->DataSet() : nullptr; }

// Switching the collection on or off rebuilds its items.
void TMTAggregatesEh::SetActive(bool Value) {
  if (Value == FActive)
    return;
  FActive = Value;
  Reset();
}

// Creates one item for each TAggregateField of the dataset and links them through the field's
// Handle and result type. Inside BeginUpdate the item setters skip their own recalculation.
// EndUpdate also runs on failure before rethrowing, and a single Recalc follows success.
void TMTAggregatesEh::Reset() {
  BeginUpdate();
  try {
    Clear();
    if (TDataSet* DS = DataSet()) {
      for (TField* F : *DS->Fields()) {
        auto* Agg = dynamic_cast<TAggregateField*>(F);
        if (!Agg)
          continue;
        TMTAggregateEh* Item = Add();
        Item->SetActive(Agg->GetActive());
        Item->SetExpression(Agg->GetExpression());
        Item->Reset();
        Agg->Handle = Item;
        Agg->SetResultType(Item->ResultType());
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Recalc();
}

// Items are reset instead of computed while there is no dataset, it is inactive or loading, or a
// batch update is open.
void TMTAggregatesEh::Recalc() {
  TDataSet* DS = DataSet();
  for (int I = 0; I < Count(); I++) {
    TMTAggregateEh* Item = GetItem(I);
    if (!DS || !DS->GetActive() || DS->InState(csLoading) || GetUpdateCount() > 0)
      Item->Reset();
    else
      Item->Recalc();
  }
}

// The dataset is taken from the owning collection when it is a TMTAggregatesEh.
TMTAggregateEh::TMTAggregateEh(TCollection* Collection) : TCollectionItem(Collection) {
  if (auto* Aggs = dynamic_cast<TMTAggregatesEh*>(Collection))
    FDataSet = Aggs->DataSet();
  FValue = Null();
}

// Clears the Handle of any aggregate field that points at this item, so no field keeps referring
// to a deleted item.
TMTAggregateEh::~TMTAggregateEh() {
  if (FDataSet)
    for (TField* F : *FDataSet->Fields())
      if (auto* Agg = dynamic_cast<TAggregateField*>(F); Agg && Agg->Handle == this)
        Agg->Handle = nullptr;
  delete FExprParser;
}

TMTAggregatesEh* TMTAggregateEh::Aggregates() const { return dynamic_cast<TMTAggregatesEh*>(GetCollection()); }

// Copies only the active flag and the expression, from another item or from an aggregate field.
// Other sources go to the base class.
void TMTAggregateEh::Assign(TPersistent* Source) {
  if (auto* Src = dynamic_cast<TMTAggregateEh*>(Source)) {
    SetActive(Src->FActive);
    SetExpression(Src->FExpression);
    return;
  }
  if (auto* Agg = dynamic_cast<TAggregateField*>(Source)) {
    SetActive(Agg->GetActive());
    SetExpression(Agg->GetExpression());
    return;
  }
  TCollectionItem::Assign(Source);
}

String TMTAggregateEh::GetDisplayName() const {
  return FExpression.isEmpty() ? TCollectionItem::GetDisplayName() : FExpression;
}

// The expression is parsed only when the dataset, this item and the collection are all active and
// the expression is non-empty; the parser is created once and reused. Otherwise the item is left
// unprepared with a Null value.
void TMTAggregateEh::Reset() {
  FPrepared = false;
  TMTAggregatesEh* Aggs = Aggregates();
  if (FDataSet && FDataSet->GetActive() && FActive && !FExpression.isEmpty() && Aggs && Aggs->GetActive()) {
    if (!FExprParser)
      FExprParser = new TDataSetExprParserEh(FDataSet, dsptAggregateEh);
    FExprParser->ParseExpression(FExpression);
    FResultType = ftFloat;
    FPrepared = true;
    return;
  }
  FValue = Null();
}

// An unprepared item yields Null. A prepared one is computed by its parser over the owning view.
void TMTAggregateEh::Recalc() {
  TMTAggregatesEh* Aggs = Aggregates();
  if (FPrepared && FExprParser && Aggs)
    FValue = FExprParser->CalcAggregateValue(Aggs->GetOwnerView());
  else
    FValue = Null();
}

// Outside batch updates the change is applied at once. If Reset or Recalc throws, the item is left
// inactive and the exception passes on.
void TMTAggregateEh::SetActive(bool Value) {
  if (Value == FActive)
    return;
  FActive = Value;
  TMTAggregatesEh* Aggs = Aggregates();
  if (!FDataSet || !Aggs || Aggs->GetUpdateCount() > 0)
    return;
  try {
    Reset();
    Recalc();
  } catch (...) {
    FActive = false;
    throw;
  }
}

// The item is always reset for the new expression, but it is recalculated only outside batch
// updates.
void TMTAggregateEh::SetExpression(const String& Value) {
  if (Value == FExpression)
    return;
  FExpression = Value;
  Reset();
  TMTAggregatesEh* Aggs = Aggregates();
  if (Aggs && Aggs->GetUpdateCount() == 0)
    Recalc();
}

// Computes over the flat filtered list. Names must be upper case, as CalcAggregateValue supplies
// them. COUNT(*) counts every row, while other functions skip Null values. Example: values 2,
// Null, 4 give SUM 6, COUNT 2, MIN 2 and MAX 4. With no non-Null values, MIN and MAX give Null and
// SUM and COUNT give 0.
Variant TRecordsViewEh::CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName) {
  Variant Result(0);
  const int Count = static_cast<int>(FFilteredRecsList.size());
  if (AggrFuncName == QLatin1String("COUNT") && FieldName == QLatin1String("*"))
    return Variant(Count);
  TMTDataStructEh* S = DataStruct();
  const int FieldIndex = S ? S->FieldIndex(FieldName) : -1;
  if (FieldIndex < 0)
    throw Exception(QStringLiteral("Invalid field name: ") + FieldName);
  // The function name is checked before the loop, so an unknown name throws even when the view is
  // empty.
  static const char* const Funcs[] = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
  bool Known = false;
  for (const char* F : Funcs)
    Known = Known || AggrFuncName == QLatin1String(F);
  if (!Known)
    throw Exception(QStringLiteral("Unsupported aggrigate function: ") + AggrFuncName);
  bool Held = false;
  Variant Extreme = Null();
  for (TMemoryRecordEh* Rec : FFilteredRecsList) {
    const Variant& V = Rec->Value(FieldIndex);
    if (V.IsClear())
      continue;
    if (AggrFuncName == QLatin1String("SUM") || AggrFuncName == QLatin1String("AVG")) {
      Result = Result + V;
    } else if (AggrFuncName == QLatin1String("COUNT")) {
      Result = Result + Variant(1);
    } else if (AggrFuncName == QLatin1String("MIN")) {
      // MIN and MAX keep the first value found and replace it only with a strictly smaller or
      // larger one.
      if (!Held || V < Extreme) {
        Extreme = V;
        Held = true;
      }
    } else if (!Held || V > Extreme) {
      Extreme = V;
      Held = true;
    }
  }
  if (AggrFuncName == QLatin1String("MIN") || AggrFuncName == QLatin1String("MAX"))
    return Extreme;
  if (AggrFuncName == QLatin1String("AVG"))
    return Count == 0 ? Null() : Result / Variant(Count);  // no rows: no average
  return Result;
}

// Spaces are removed and the expression is upper-cased; the first matching head picks the
// function, and the text up to a final ')' is the field. Example: "sum( Price )" becomes
// "SUM(PRICE)", giving field "PRICE" and function "SUM". A missing ')' empties the field name, and
// an unknown head gives Null.
Variant CalcAggregateValue(TMTAggregateEh* Aggregate, TDataSet*, TRecordsViewEh* RecordsView) {
  String Expr = Aggregate->GetExpression();
  Expr.remove(QLatin1Char(' '));
  Expr = Expr.toUpper();
  static const char* const Heads[] = {"COUNT(", "SUM(", "MIN(", "MAX(", "AVG("};
  for (const char* Head : Heads) {
    const String H = QLatin1String(Head);
    if (!Expr.startsWith(H))
      continue;
    String Arg = Expr.mid(H.size());
    if (Arg.endsWith(QLatin1Char(')')))
      Arg.chop(1);
    else
      Arg.clear();
    return RecordsView->CalcAggrFieldFunc(Arg, H.left(H.size() - 1));
  }
  return Null();
}
