// The dataset-features registry: per dataset class, the object the grid's centre asks to filter,
// sort, search and move records. The in-memory table's features are registered when the registry
// is first used; SQL datasets get theirs only when a program registers them.
#include "DbUtilsEh.h"

#include "DbUtilsEhConsts.h"
#include "VAZideRu.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <QMetaObject>

#include <algorithm>
#include <map>
#include <memory>

using namespace DbUtilsEhConsts;

namespace {

/// One entry per dataset class name (names compared ignoring case, as class names are).
struct TRegistry {
  // Keys are upper-cased class names, so registering a second class with the same name replaces
  // the first entry. The map owns each features object, so replacing or erasing an entry destroys
  // it.
  std::map<String, std::unique_ptr<TDatasetFeaturesEh>> Entries;
};

// Expects a non-null meta object. Upper-casing makes lookups ignore case: "TMyQuery" and
// "TMYQUERY" share one entry.
String ClassKey(const QMetaObject* meta) { return String::fromLatin1(meta->className()).toUpper(); }

TRegistry& Registry() {
  // The function-local static is built once, on first use, and seeded with the in-memory table's
  // features. Every registry function goes through Registry(), so a registration made before any
  // lookup still finds that seed entry in place.
  static TRegistry registry = [] {
    TRegistry initial;
    auto memTable = std::make_unique<TMemTableDatasetFeaturesEh>();
    memTable->SetDataSetClass(&TCustomMemTableEh::staticMetaObject);
    initial.Entries[ClassKey(&TCustomMemTableEh::staticMetaObject)] = std::move(memTable);
    return initial;
  }();
  return registry;
}

/// Steps from a class up to an ancestor; -1 when it is none.
int InheritanceDistance(const QMetaObject* meta, const QMetaObject* ancestor) {
  // Classes are matched by name rather than by meta-object pointer. Walking superClass() gives 0
  // for the class itself, 1 for a direct subclass, and so on; a null `meta` returns -1 at once.
  const String key = ClassKey(ancestor);
  for (int steps = 0; meta; meta = meta->superClass(), ++steps)
    if (ClassKey(meta) == key) return steps;
  return -1;
}

struct TMovedRecord {
  int RecNo = 0;
  QList<Variant> Values;
  bool Selected = false;
};

void CopyInto(TDataSet* dataSet, const TMovedRecord& record) {
  TFields* fields = dataSet->GetFields();
  for (int i = 0; i < fields->GetCount() && i < record.Values.size(); ++i) {
    TField* field = fields->GetField(i);
    if (field->GetCanModify()) field->SetValue(record.Values[i]);
  }
}

}  // namespace

// ---- the registry ----

TDatasetFeaturesEh* RegisterDatasetFeaturesEh(const TDatasetFeaturesFactoryEh& create,
                                              const QMetaObject* dataSetClass) {
  // The factory's object is owned here until it is either handed out or stored.
  std::unique_ptr<TDatasetFeaturesEh> features(create());
  features->SetDataSetClass(dataSetClass);
  // With no class, nothing is registered and the caller takes ownership of the returned object.
  if (!dataSetClass) return features.release();
  TDatasetFeaturesEh* result = features.get();
  // An earlier object under the same key is destroyed here, so pointers obtained for it before no
  // longer refer to a live object.
  Registry().Entries[ClassKey(dataSetClass)] = std::move(features);
  return result;
}

void UnregisterDatasetFeaturesEh(const QMetaObject* dataSetClass) {
  // Erasing the entry also deletes its features object.
  if (dataSetClass) Registry().Entries.erase(ClassKey(dataSetClass));
}

TDatasetFeaturesEh* GetDatasetFeaturesForDataSetClass(const QMetaObject* dataSetClass) {
  TDatasetFeaturesEh* best = nullptr;
  // Stored entries always carry a non-null class, because of the early return in
  // RegisterDatasetFeaturesEh.
  int bestDistance = -1;
  for (const auto& [key, features] : Registry().Entries) {
    if (!features) continue;
    const int distance = InheritanceDistance(dataSetClass, features->GetDataSetClass());
    // The nearest ancestor wins. For example, if one class is 2 steps up and another registered
    // class is 1 step up, the 1-step one is chosen. On equal distances the strict "<" keeps the
    // first entry in key order.
    if (distance >= 0 && (bestDistance < 0 || distance < bestDistance)) {
      best = features.get();
      bestDistance = distance;
    }
  }
  return best;
}

TDatasetFeaturesEh* GetDatasetFeaturesForDataSet(TDataSet* dataSet) {
  return dataSet ? GetDatasetFeaturesForDataSetClass(dataSet->MetaObject()) : nullptr;
}

TExecuteVAZideRuFindDialogProcEh& ExecuteVAZideRuFindDialogProc() {
  // Empty until the find dialog's unit assigns it; callers test it before calling.
  static TExecuteVAZideRuFindDialogProcEh proc;
  return proc;
}

// ---- the base features ----

bool TDatasetFeaturesEh::LocateText(TCustomVAZideRu* sender, const String& fieldName, const String& text,
                                    TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                                    TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange) {
  return LocateDatasetTextEh(sender, fieldName, text, options, direction, matching, treeFindRange);
}

bool TDatasetFeaturesEh::MoveRecords(TCustomVAZideRu* sender, TBMListEh* bookmarkList, int toRecNo, bool checkOnly) {
  TDataSet* dataSet = sender ? sender->GetDataSet() : nullptr;
  if (!dataSet || !dataSet->GetActive()) return false;
  const bool canModify = dataSet->GetCanModify();
  // checkOnly, a read-only dataset or an empty list answer canModify without touching any record.
  // A missing or closed dataset answers false.
  if (checkOnly || !canModify || bookmarkList->Count() == 0) return canModify;
  dataSet->CheckBrowseMode();

  dataSet->DisableControls();
  // Runs on every exit, including the rethrow below, so the grid's controls are always re-enabled.
  auto enable = Finally([&] { dataSet->EnableControls(); });
  TBookmarkListEh* selection = sender->GetBookmarkList();
  std::vector<TMovedRecord> moved;
  // Each record's values are captured by field index together with its record number and selection
  // mark, before any record is changed.
  for (int i = 0; i < bookmarkList->Count(); ++i) {
    dataSet->GotoBookmark(bookmarkList->GetItem(i));
    TMovedRecord record;
    record.RecNo = dataSet->GetRecNo();
    for (int f = 0; f < dataSet->GetFields()->GetCount(); ++f)
      record.Values.append(dataSet->GetFields()->GetField(f)->GetValue());
    record.Selected = selection->GetCurrentRowSelected();
    moved.push_back(std::move(record));
  }
  // Bookmarks can come in any order; sorting by record number keeps the moved records in dataset
  // order.
  std::sort(moved.begin(), moved.end(), [](const TMovedRecord& a, const TMovedRecord& b) { return a.RecNo < b.RecNo; });

  // The copies go in first, before the record now at toRecNo (appended past the last record),
  // so a failing copy never costs an original: the copies made so far are taken out again.
  const bool append = toRecNo > dataSet->GetRecordCount() || toRecNo < 1;
  // With 10 records, toRecNo 11 (or 0) appends and firstCopy is 11; toRecNo 3 gives firstCopy 3.
  const int firstCopy = append ? dataSet->GetRecordCount() + 1 : toRecNo;
  int copied = 0;
  try {
    for (const TMovedRecord& record : moved) {
      if (append) {
        dataSet->Append();
      } else {
        // Insert places the new record before the current one, so the copies land at firstCopy,
        // firstCopy+1, … in sorted order.
        dataSet->SetRecNo(firstCopy + copied);
        dataSet->Insert();
      }
      CopyInto(dataSet, record);
      dataSet->Post();
      ++copied;
    }
  } catch (...) {
    // The half-made copy is cancelled first. The posted copies are then deleted from the last to
    // the first, so the positions still to be deleted do not shift.
    if (dataSet->GetState() != dsBrowse) dataSet->Cancel();
    for (int i = copied - 1; i >= 0; --i) {
      dataSet->SetRecNo(firstCopy + i);
      dataSet->Delete();
    }
    throw;
  }

  // The originals behind the copies moved down by the number of copies; delete from the end.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    // Example: moving records 2 and 5 to 4 puts copies at 4 and 5. The old 5 is now at 7 (5+2),
    // while the old 2 stays at 2. Deleting from the end keeps each computed position valid.
    const int recNo = it->RecNo >= firstCopy ? it->RecNo + copied : it->RecNo;
    dataSet->SetRecNo(recNo);
    if (it->Selected) selection->SetCurrentRowSelected(false);
    dataSet->Delete();
  }
  // Originals deleted above the copies pull the copies up. In the example, before is 1, so the
  // copies end at 3 and 4. moved[i] matches copy i because both follow the sorted order.
  int before = 0;
  for (const TMovedRecord& record : moved)
    if (record.RecNo < firstCopy) ++before;
  for (int i = 0; i < copied; ++i) {
    dataSet->SetRecNo(firstCopy - before + i);
    if (moved[i].Selected) selection->SetCurrentRowSelected(true);
  }
  return true;
}

void TDatasetFeaturesEh::ApplySorting(TCustomVAZideRu*, TDataSet*, bool) {}

void TDatasetFeaturesEh::ApplyFilter(TCustomVAZideRu*, TDataSet*, bool) {}

void TDatasetFeaturesEh::ExecuteFindDialog(TCustomVAZideRu* sender, const String& text, const String& fieldName,
                                           bool modal) {
  if (!sender || !ExecuteVAZideRuFindDialogProc()) return;
  ExecuteVAZideRuFindDialogProc()(sender, text, fieldName, {}, modal);
}

// Datasets without features of their own still offer their distinct values in the filter list;
// a features object that knows better overrides this.
void TDatasetFeaturesEh::FillSTFilterListDataValues(TCustomVAZideRu* sender, TColumnEh* column, TStrings* items) {
  if (sender && column) StandardFillSTFilterListDataValues(sender, column, items);
}

// ---- SQL datasets ----

TSQLDatasetFeaturesEh::TSQLDatasetFeaturesEh() : FSQLPropName(QStringLiteral("SQL")) {}

void TSQLDatasetFeaturesEh::ApplySorting(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen) {
  if (!sender) return;
  // Local sorting is refused with an exception naming the dataset, since this class only rewrites
  // the SQL text.
  if (sender->GetSortLocal())
    throw Exception(Format(String::fromUtf8(SCanNotSortInLocalMode), {dataSet ? dataSet->GetName() : String()}));
  ApplySortingForSQLBasedDataSet(sender, dataSet, FSortUsingFieldName, isReopen, FSQLPropName);
}

void TSQLDatasetFeaturesEh::ApplyFilter(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen) {
  if (!sender || !dataSet) return;
  // Local mode writes the condition into the dataset's Filter, with no date callback and with
  // field names, and always sets Filtered, even for an empty text.
  if (sender->GetSTFilter()->GetLocal()) {
    dataSet->SetFilter(
        GetExpressionAsFilterString(sender, GetOneExpressionAsLocalFilterString, nullptr, false, FSupportsLocalLike));
    dataSet->SetFiltered(true);
    return;
  }
  // Otherwise the condition goes into the SQL text through the dialect's date callback and the
  // configured property name.
  ApplyFilterSQLBasedDataSet(sender, FDateValueToSQLString, isReopen, FSQLPropName);
}

// Differs from its base only in which text property is read and rewritten.
TCommandTextDatasetFeaturesEh::TCommandTextDatasetFeaturesEh() { SetSQLPropName(QStringLiteral("CommandText")); }

// ---- the in-memory table ----

bool TMemTableDatasetFeaturesEh::MoveRecords(TCustomVAZideRu* sender, TBMListEh* bookmarkList, int toRecNo,
                                             bool checkOnly) {
  auto* table = dynamic_cast<TCustomMemTableEh*>(sender ? sender->GetDataSet() : nullptr);
  // A grid whose dataset is not an in-memory table falls back to the copy-then-delete move.
  if (!table) return TDatasetFeaturesEh::MoveRecords(sender, bookmarkList, toRecNo, checkOnly);
  // The table moves its record objects inside the view: nothing is deleted or copied.
  return table->MoveRecords(bookmarkList, toRecNo, 0, checkOnly);
}

void TMemTableDatasetFeaturesEh::ApplySorting(TCustomVAZideRu* sender, TDataSet* dataSet, bool) {
  auto* table = dynamic_cast<TCustomMemTableEh*>(dataSet);
  if (!sender || !table) return;
  // The table's sort order is built from the field names of the sort-marked columns.
  table->SetSortOrder(GetSortingOrderByListEh(sender, true));
}

void TMemTableDatasetFeaturesEh::ApplyFilter(TCustomVAZideRu* sender, TDataSet* dataSet, bool) {
  if (!sender || !dataSet) return;
  // LIKE is always allowed here. Trimming means an all-blank condition counts as empty and turns
  // filtering off.
  const String filter =
      GetExpressionAsFilterString(sender, GetOneExpressionAsLocalFilterString, nullptr, false, true).trimmed();
  dataSet->SetFilter(filter);
  dataSet->SetFiltered(!filter.isEmpty());
}
