// MemTableEh, companions topic: the sorted value list behind master/detail fetching and the
// distinct-value lists of a field that the grid's in-title filters show.
#include "grid/MemTableEh.h"

#include "system/ScopeGuard.h"

// ---------------------------------------------------------------------------------------------
// Sorted value list

bool TSortedVarlistEh::FindValueIndex(const Variant& value, int& index) const {
  // This is a binary search that keeps going left after a match, so index ends at the first equal
  // item, and without a match at the insertion point. For 1,3,3,5: searching 3 gives 1 and true,
  // searching 4 gives 3 and false. Values that cannot be compared raise.
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    // Adding as unsigned before halving keeps a large low+high from overflowing int.
    const int middle = static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
    const int order = DBVarCompareValue(FItems[middle]->Value, value);
    if (order == DBVarNotEqualEh)
      throw Exception(QStringLiteral("TSortedVarlistEh.FindKeyValueIndex: values is not comparable."));
    if (order == DBVarLessEh) {
      low = middle + 1;
      continue;
    }
    high = middle - 1;
    if (order == DBVarEqualEh) {
      found = true;
      low = middle;
    }
  }
  index = low;
  return found;
}

bool TSortedVarlistEh::VarInList(const Variant& value) const {
  int index = 0;
  return FindValueIndex(value, index);
}

int TSortedVarlistEh::Add(TSortedVarItemEh* item) {
  int index = 0;
  FindValueIndex(item->Value, index);
  // A value equal to existing items is inserted before the first of them, which keeps the list
  // sorted.
  FItems.insert(FItems.begin() + index, item);
  return index;
}

// The position argument is ignored: the sorted order decides where the item goes.
int TSortedVarlistEh::Insert(int, TSortedVarItemEh* item) { return Add(item); }

void TSortedVarlistEh::Clear() {
  // The list owns its items and deletes them on Clear.
  for (TSortedVarItemEh* item : FItems)
    delete item;
  FItems.clear();
}

// ---------------------------------------------------------------------------------------------
// Field value lists

TMemTableDataFieldValueListEh::TMemTableDataFieldValueListEh(TDataSet* dataSet)
    : FValues(std::make_unique<TStringList>()),
      FNotificator(std::make_unique<TRecordsListNotificatorEh>()),
      FFilterExpr(std::make_unique<TDataSetExprParserEh>(dataSet, dsptFilterEh)) {
  FValues->SetDuplicates(dupIgnore);
  // Every records-list notification from the watched data object goes to RecordListChanged.
  FNotificator->OnDataEvent = [this](TMemoryRecordEh*, int, TRecordsListNotification) { RecordListChanged(); };
}

TMemTableDataFieldValueListEh::~TMemTableDataFieldValueListEh() = default;

TStrings* TMemTableDataFieldValueListEh::GetValues() {
  // The values are rebuilt lazily, on the first read after a change of filter or data object.
  if (FNeedRefresh)
    RefreshValues();
  return FValues.get();
}

void TMemTableDataFieldValueListEh::SetFieldName(const String& value) {
  if (value == FFieldName)
    return;
  // A new field name rebuilds the values at once, whereas SetFilter and SetDataObject only mark
  // them for rebuilding.
  FNeedRefresh = true;
  FFieldName = value;
  RefreshValues();
}

void TMemTableDataFieldValueListEh::SetFilter(const String& filter) {
  if (filter == FFilter)
    return;
  FFilterExpr->ParseExpression(filter);
  FNeedRefresh = true;
  FFilter = filter;
}

void TMemTableDataFieldValueListEh::SetDataObject(TComponent* value) {
  FNotificator->SetDataObject(value);
  FNeedRefresh = true;
}

bool TMemTableDataFieldValueListEh::PassesFilter(TMemoryRecordEh* rec) {
  // A record deleted under cached updates is no value of the table any more.
  if (rec->GetUpdateStatus() == usDeleted)
    return false;
  // An empty filter text, or a parser holding no parsed expression, lets every record that is not
  // deleted through.
  return FFilter.isEmpty() || !FFilterExpr->HasData() || FFilterExpr->IsCurRecordInFilter(rec);
}

void TMemTableDataFieldValueListEh::RefreshValues() {
  FValues->Clear();
  TComponent* object = FNotificator->GetDataObject();
  if (!object)
    return;
  // For table data, string fields go into a sorted, case-insensitive list. Other types are read in
  // the order of a temporary index on the field, and a value whose text equals the previous one is
  // skipped.
  if (auto* data = dynamic_cast<TMemTableDataEh*>(object)) {
    TMTDataStructEh* s = data->GetDataStruct();
    const int fieldIndex = s->FieldIndex(FFieldName);
    // An unknown field returns before FNeedRefresh is cleared, so the next GetValues tries again;
    // the same happens with no data object.
    if (fieldIndex < 0)
      return;
    TRecordsListEh* list = data->GetRecordsList();
    const TFieldType type = s->GetDataField(fieldIndex)->GetDataType();
    if (type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar) {
      FValues->SetCaseSensitive(false);
      FValues->SetSorted(true);
      for (TMemoryRecordEh* rec : list->Records())
        if (PassesFilter(rec))
          FValues->Add(VarToStr(rec->Value(fieldIndex)));
    } else {
      FValues->SetSorted(false);
      TMTIndexEh index(list);
      index.SetFields(FFieldName);
      index.SetActive(true);
      bool any = false;
      String last;
      for (int i = 0; i < index.Count(); i++) {
        TMemoryRecordEh* rec = list->GetRec(index.Items(i)->ListIndex);
        if (!PassesFilter(rec))
          continue;
        const String text = VarToStr(index.KeyValue(i));
        if (any && text == last)
          continue;
        FValues->Add(text);
        last = text;
        any = true;
      }
    }
    FNeedRefresh = false;
    return;
  }
  // For a records view, the texts of its filtered records are sorted and consecutive equal texts
  // are dropped. This comparison is case-sensitive, and PassesFilter is not applied.
  if (auto* view = dynamic_cast<TRecordsViewEh*>(object)) {
    const int fieldIndex = view->DataStruct() ? view->DataStruct()->FieldIndex(FFieldName) : -1;
    QStringList texts;
    if (fieldIndex >= 0)
      for (TMemoryRecordEh* rec : view->FilteredRecs())
        texts << VarToStr(rec->Value(fieldIndex));
    texts.sort();
    FValues->SetSorted(false);
    for (int i = 0; i < texts.size(); i++)
      if (i == 0 || texts[i] != texts[i - 1])
        FValues->Add(texts[i]);
  }
  // This is also reached for a data object of neither kind, which leaves the list empty.
  FNeedRefresh = false;
}
