// MemTableDataEh, indexes topic: key indexes over a records list.
//
// An active index holds one item per record that is not marked for deletion, sorted by key
// under DBVarCompareValue, each item knowing its record's list position. It follows the records
// list through its change notifications, which reach the indexes before anyone else. Items are
// located by key and then, among equal keys, by the notified record's list position, so that a
// non-unique index never moves or removes another record's item.
#include "grid/MemTableDataEh.h"

#include "grid/ToolCtrlsEhInterfaces.h"

#include <algorithm>

namespace {

// A key without a code: anything but a text of digits and small Latin letters.
constexpr quint64 NoKeyCode = ~quint64(0);

// The code of a key: for a text of digits and small Latin letters only (whose order under
// DBVarCompareValue is the code order of its characters), its first eight characters, one byte
// each, the first in the highest byte and absent ones zero. A smaller code means a smaller key;
// equal codes say nothing.
quint64 KeyCodeEh(const Variant& Key) {
  const TVarType T = Key.VarType();
  if (T != varString && T != varUString && T != varOleStr)
    return NoKeyCode;
  const String& Text = Key.StrRef();
  quint64 Code = 0;
  const qsizetype N = Text.size();
  const QChar* P = Text.constData();
  for (qsizetype I = 0; I < N; I++) {
    const ushort U = P[I].unicode();
    if (!((U >= 'a' && U <= 'z') || (U >= '0' && U <= '9')))
      return NoKeyCode;
    if (I < 8)
      Code |= static_cast<quint64>(U) << (8 * (7 - I));
  }
  return Code;
}

}  // namespace

TMTIndexEh::TMTIndexEh(TCollection* Collection) : TCollectionItem(Collection) {}

TMTIndexEh::TMTIndexEh(TRecordsListEh* RecordsList) : TCollectionItem(nullptr), FRecordsList(RecordsList) {}

TMTIndexEh::~TMTIndexEh() { ClearIndex(); }

TRecordsListEh* TMTIndexEh::RecordsList() const {
  if (FRecordsList)
    return FRecordsList;
  if (auto* Indexes = dynamic_cast<TMTIndexesEh*>(GetCollection()))
    return Indexes->RecordsList();
  return nullptr;
}

void TMTIndexEh::SetActive(bool Value) {
  if (Value == FActive)
    return;
  FActive = Value;
  if (FActive)
    RebuildIndex();
  else
    ClearIndex();
}

void TMTIndexEh::SetFields(const String& Value) {
  if (Value == FFields)
    return;
  FFields = Value;
  RebuildIndex();
}

void TMTIndexEh::SetPrimary(bool Value) {
  if (Value == FPrimary)
    return;
  FPrimary = Value;
  RebuildIndex();
}

void TMTIndexEh::SetUnical(bool Value) {
  if (Value == FUnical)
    return;
  FUnical = Value;
  RebuildIndex();
}

void TMTIndexEh::ClearIndex() {
  for (TIndexItemEh* Item : FItems)
    delete Item;
  FItems.clear();
  FCodes.clear();
  FUncodedKeys = 0;
}

void TMTIndexEh::SetKeyValue(int I, const Variant& Value) {
  FItems[I]->Key = Value;
  const quint64 Code = KeyCodeEh(Value);
  FUncodedKeys += (Code == NoKeyCode) - (FCodes[I] == NoKeyCode);
  FCodes[I] = Code;
}

void TMTIndexEh::PutItem(int Position, TIndexItemEh* Item) {
  const quint64 Code = KeyCodeEh(Item->Key);
  if (Position >= Count()) {
    FItems.push_back(Item);
    FCodes.push_back(Code);
  } else {
    FItems.insert(FItems.begin() + Position, Item);
    FCodes.insert(FCodes.begin() + Position, Code);
  }
  if (Code == NoKeyCode)
    FUncodedKeys++;
}

void TMTIndexEh::TakeItem(int Position) {
  if (FCodes[Position] == NoKeyCode)
    FUncodedKeys--;
  FItems.erase(FItems.begin() + Position);
  FCodes.erase(FCodes.begin() + Position);
}

void TMTIndexEh::RecodeKeys() {
  FCodes.resize(FItems.size());
  FUncodedKeys = 0;
  for (size_t I = 0; I < FItems.size(); I++) {
    FCodes[I] = KeyCodeEh(FItems[I]->Key);
    if (FCodes[I] == NoKeyCode)
      FUncodedKeys++;
  }
}

Variant TMTIndexEh::RecordKey(TMemoryRecordEh* Rec, TDataValueVersionEh Version) const {
  return Rec->GetDataIndexValues(FFieldIndexes, Version);
}

void TMTIndexEh::RebuildIndex() {
  ClearIndex();
  FFieldIndexes.clear();
  TRecordsListEh* List = RecordsList();
  if (!FActive || FFields.isEmpty() || !List || !List->GetDataStruct())
    return;
  FFieldIndexes = List->GetDataStruct()->FieldsIndex(FFields);
  if (FFieldIndexes.empty())
    return;
  FItems.reserve(List->GetCount());
  for (int I = 0; I < List->GetCount(); I++) {
    TMemoryRecordEh* Rec = List->GetRec(I);
    if (InIndex(Rec))
      FItems.push_back(new TIndexItemEh(RecordKey(Rec, dvvValueEh), I));
  }
  RecodeKeys();
  if (FItems.size() < 2)
    return;
  if (FUncodedKeys > 0) {
    SortItems(0, Count() - 1);
    RecodeKeys();
    return;
  }
  // Every key has a code: the codes order the items, the keys only where codes are equal.
  std::vector<std::pair<quint64, TIndexItemEh*>> Sorted(FItems.size());
  for (size_t I = 0; I < FItems.size(); I++)
    Sorted[I] = {FCodes[I], FItems[I]};
  std::sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) {
    if (A.first != B.first)
      return A.first < B.first;
    return DBVarCompareValue(A.second->Key, B.second->Key) == DBVarLessEh;
  });
  for (size_t I = 0; I < Sorted.size(); I++) {
    FCodes[I] = Sorted[I].first;
    FItems[I] = Sorted[I].second;
  }
}

static bool KeyLess(const Variant& A, const Variant& B) { return DBVarCompareValue(A, B) == 1; }
static bool KeyGreater(const Variant& A, const Variant& B) { return DBVarCompareValue(A, B) == 2; }

void TMTIndexEh::QuickSort(int L, int R) {
  SortItems(L, R);
  RecodeKeys();
}

void TMTIndexEh::SortItems(int L, int R) {
  int I = 0;
  do {
    I = L;
    int J = R;
    int P = (L + R) >> 1;
    do {
      while (KeyLess(FItems[I]->Key, FItems[P]->Key))
        I++;
      while (KeyGreater(FItems[J]->Key, FItems[P]->Key))
        J--;
      if (I <= J) {
        std::swap(FItems[I], FItems[J]);
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        I++;
        J--;
      }
    } while (I <= J);
    if (L < J)
      SortItems(L, J);
    L = I;
  } while (I < R);
}

// Narrows a search to the items whose codes equal the key's: [Lo, Hi] (empty when Lo > Hi, Lo
// then being where the key belongs). False when codes cannot decide.
bool TMTIndexEh::FindByCode(const Variant& Key, int& Lo, int& Hi) const {
  if (FUncodedKeys != 0 || FCodes.size() != FItems.size())
    return false;
  const quint64 Code = KeyCodeEh(Key);
  if (Code == NoKeyCode)
    return false;
  const auto Range = std::equal_range(FCodes.begin(), FCodes.end(), Code);
  Lo = static_cast<int>(Range.first - FCodes.begin());
  Hi = static_cast<int>(Range.second - FCodes.begin()) - 1;
  return true;
}

bool TMTIndexEh::FindKeyValueIndex(const Variant& Key, int& Index) const {
  int Lo = 0;
  int Hi = Count() - 1;
  if (Lo <= Hi && !FindByCode(Key, Lo, Hi)) {
    Lo = 0;
    Hi = Count() - 1;
  }
  bool Result = false;
  while (Lo <= Hi) {
    const int Mid = (Lo + Hi) >> 1;
    const int C = DBVarCompareValue(FItems[Mid]->Key, Key);
    if (C == 3)
      throw Exception(QStringLiteral("TMTIndexEh.FindKeyValueIndex: values is not comparable."));
    if (C == 1) {
      Lo = Mid + 1;
    } else {
      Hi = Mid - 1;
      if (C == 0) {
        Result = true;
        Lo = Mid;
      }
    }
  }
  Index = Lo;
  return Result;
}

bool TMTIndexEh::FindRecordIndexByKey(const Variant& Key, int& RecIndex) const {
  int I = 0;
  if (!FindKeyValueIndex(Key, I))
    return false;
  RecIndex = FItems[I]->ListIndex;
  return true;
}

void TMTIndexEh::FillMatchedKeyList(const Variant& Key, std::vector<TIndexItemEh*>& List) const {
  int Found = 0;
  if (!FindKeyValueIndex(Key, Found))
    return;
  for (int I = Found - 1; I >= 0 && DBVarCompareValue(FItems[I]->Key, Key) == 0; I--)
    List.push_back(FItems[I]);
  for (int I = Found; I < Count() && DBVarCompareValue(FItems[I]->Key, Key) == 0; I++)
    List.push_back(FItems[I]);
}

void TMTIndexEh::FillMatchedRecsList(const Variant& Key, std::vector<TMemoryRecordEh*>& List) const {
  std::vector<TIndexItemEh*> Items;
  FillMatchedKeyList(Key, Items);
  TRecordsListEh* RL = RecordsList();
  for (TIndexItemEh* Item : Items)
    List.push_back(RL->GetRec(Item->ListIndex));
}

int TMTIndexEh::FindItemForRecord(const Variant& Key, int ListIndex) const {
  int Found = -1;
  bool Comparable = true;
  try {
    if (!FindKeyValueIndex(Key, Found))
      Found = -1;
  } catch (const Exception&) {
    Comparable = false;
  }
  if (Comparable && Found >= 0) {
    for (int I = Found; I >= 0 && DBVarCompareValue(FItems[I]->Key, Key) == 0; I--)
      if (FItems[I]->ListIndex == ListIndex)
        return I;
    for (int I = Found + 1; I < Count() && DBVarCompareValue(FItems[I]->Key, Key) == 0; I++)
      if (FItems[I]->ListIndex == ListIndex)
        return I;
  }
  // The key the item was filed under is not the one given (a value stored without a change
  // notification): fall back to the record's position.
  for (int I = 0; I < Count(); I++)
    if (FItems[I]->ListIndex == ListIndex)
      return I;
  return -1;
}

void TMTIndexEh::CheckUnique(const Variant& Key, int ExceptListIndex) const {
  if (!FUnical && !FPrimary)
    return;
  std::vector<TIndexItemEh*> Same;
  FillMatchedKeyList(Key, Same);
  for (TIndexItemEh* Item : Same)
    if (Item->ListIndex != ExceptListIndex)
      throw Exception(QStringLiteral("Unical key violation ") + VarToStr(Key));
}

void TMTIndexEh::RemoveItemAt(int Position) {
  delete FItems[Position];
  TakeItem(Position);
}

void TMTIndexEh::InsertIndexItemForValue(int Position, const Variant&, TIndexItemEh* Item) { PutItem(Position, Item); }

void TMTIndexEh::RLDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  if (!FActive || FFields.isEmpty() || FFieldIndexes.empty())
    return;
  switch (Action) {
    case rlnRecAddingEh:
      CheckUnique(RecordKey(Rec, dvvValueEh), -1);
      break;
    case rlnRecAddedEh: {
      // An appended record moves nobody; an inserted one moves the records after it.
      TRecordsListEh* List = RecordsList();
      if (!List || Index < List->GetCount() - 1)
        for (TIndexItemEh* Item : FItems)
          if (Item->ListIndex >= Index)
            Item->ListIndex++;
      if (!InIndex(Rec))
        break;
      const Variant Key = RecordKey(Rec, dvvValueEh);
      int Pos = 0;
      FindKeyValueIndex(Key, Pos);
      InsertIndexItemForValue(Pos, Key, new TIndexItemEh(Key, Index));
      break;
    }
    case rlnRecChangingEh: {
      FOldKey = RecordKey(Rec, dvvCurValueEh);
      const Variant NewKey = RecordKey(Rec, dvvValueEh);
      if (InIndex(Rec) && DBVarCompareValue(NewKey, FOldKey) != 0)
        CheckUnique(NewKey, Index);
      break;
    }
    case rlnRecChangedEh: {
      const int P = FindItemForRecord(FOldKey, Index);
      const Variant NewKey = RecordKey(Rec, dvvValueEh);
      if (P < 0) {
        // A record that comes back from being marked for deletion is filed again.
        if (InIndex(Rec)) {
          int Q = 0;
          FindKeyValueIndex(NewKey, Q);
          InsertIndexItemForValue(Q, NewKey, new TIndexItemEh(NewKey, Index));
        }
        break;
      }
      TIndexItemEh* Item = FItems[P];
      TakeItem(P);
      Item->Key = NewKey;
      int Q = 0;
      FindKeyValueIndex(NewKey, Q);
      PutItem(Q, Item);
      break;
    }
    case rlnRecDeletedEh: {
      const int P = FindItemForRecord(RecordKey(Rec, dvvValueEh), Index);
      if (P >= 0)
        RemoveItemAt(P);
      for (TIndexItemEh* Item : FItems)
        if (Item->ListIndex > Index)
          Item->ListIndex--;
      break;
    }
    case rlnRecMarkedForDelEh: {
      // The record stays in the list (and keeps its position) but leaves the index, so that
      // unique keys may be reused by new records before the change log is applied.
      const int P = FindItemForRecord(RecordKey(Rec, dvvValueEh), Index);
      if (P >= 0)
        RemoveItemAt(P);
      break;
    }
    case rlnListChangedEh:
      RebuildIndex();
      break;
    default:
      break;
  }
}

void TMTIndexEh::RecordMoved(TMemoryRecordEh*, int OldIndex, int NewIndex) {
  if (!FActive)
    return;
  TIndexItemEh* Moved = nullptr;
  for (TIndexItemEh* Item : FItems)
    if (Item->ListIndex == OldIndex) {
      Moved = Item;
      break;
    }
  for (TIndexItemEh* Item : FItems) {
    if (Item == Moved)
      continue;
    if (NewIndex < OldIndex && Item->ListIndex >= NewIndex && Item->ListIndex < OldIndex)
      Item->ListIndex++;
    else if (NewIndex > OldIndex && Item->ListIndex > OldIndex && Item->ListIndex <= NewIndex)
      Item->ListIndex--;
  }
  if (Moved)
    Moved->ListIndex = NewIndex;
}

// ---------------------------------------------------------------------------------------------
// TMTIndexesEh

TMTIndexesEh::TMTIndexesEh(TRecordsListEh* RecordsList)
    : TCollection(TCollectionItemClass::Of<TMTIndexEh>(), RecordsList),
      FRecordsList(RecordsList) {}

TMTIndexEh* TMTIndexesEh::Add() { return static_cast<TMTIndexEh*>(TCollection::Add()); }

TMTIndexEh* TMTIndexesEh::Items(int I) const { return static_cast<TMTIndexEh*>(GetItem(I)); }

void TMTIndexesEh::RLDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) {
  for (int I = 0; I < Count(); I++)
    Items(I)->RLDataEvent(Rec, Index, Action);
}

void TMTIndexesEh::RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) {
  for (int I = 0; I < Count(); I++)
    Items(I)->RecordMoved(Rec, OldIndex, NewIndex);
}

TMTIndexEh* TMTIndexesEh::GetIndexForFields(const String& Fields) const {
  for (int I = 0; I < Count(); I++)
    if (Items(I)->GetFields().compare(Fields, Qt::CaseInsensitive) == 0)
      return Items(I);
  return nullptr;
}
