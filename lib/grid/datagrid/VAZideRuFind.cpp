// Text search, record moving and the find dialog: the grid hands each to its centre, whose
// defaults go to the features registered for the grid's dataset class and fall back to the
// library's own search and dialog, so that a program can replace them for every grid at once.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/DbUtilsEh.h"

// ---- the centre ----

bool TVAZideRuCenter::DefaultLocateText(TCustomVAZideRu* grid, const String& fieldName, const String& text,
                                        TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                                        TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange) {
  // Features registered for the dataset's class replace the search completely; only without them
  // does the library's own text search run.
  if (TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(grid->GetDataSet()))
    return features->LocateText(grid, fieldName, text, options, direction, matching, treeFindRange);
  return LocateDatasetTextEh(grid, fieldName, text, options, direction, matching, treeFindRange);
}

bool TVAZideRuCenter::DefaultMoveRecords(TCustomVAZideRu* grid, TBMListEh* bookmarkList, int toRecNo,
                                         bool checkOnly) {
  // With no data source or dataset there is nothing to move, and false tells the caller the move
  // was refused or not possible.
  if (!grid->GetDataSource() || !grid->GetDataSet()) return false;
  TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(grid->GetDataSet());
  // Unlike text search there is no library fallback: a dataset class with no registered features
  // cannot move records.
  return features && features->MoveRecords(grid, bookmarkList, toRecNo, checkOnly);
}

bool TVAZideRuCenter::LocateText(TCustomVAZideRu* grid, const String& fieldName, const String& text,
                                 TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                                 TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange) {
  // The handler declines by leaving processed false; its return value is then ignored and the
  // default search runs.
  bool processed = false;
  if (OnLocateText) {
    const bool found = OnLocateText(grid, fieldName, text, options, direction, matching, treeFindRange, processed);
    if (processed) return found;
  }
  return DefaultLocateText(grid, fieldName, text, options, direction, matching, treeFindRange);
}

bool TVAZideRuCenter::MoveRecords(TCustomVAZideRu* grid, TBMListEh* bookmarkList, int toRecNo, bool checkOnly) {
  // Moves have no event hook, so every call goes straight to the default.
  return DefaultMoveRecords(grid, bookmarkList, toRecNo, checkOnly);
}

void TVAZideRuCenter::ExecuteFindDialog(TCustomVAZideRu* grid, const String& text, const String& columnName,
                                        bool modal) {
  // The features' dialog replaces the library dialog entirely; the library procedure is not called
  // afterwards.
  if (TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(grid->GetDataSet())) {
    features->ExecuteFindDialog(grid, text, columnName, modal);
    return;
  }
  // Without features the library dialog runs only when a dialog procedure is set; otherwise the
  // call does nothing.
  if (ExecuteVAZideRuFindDialogProc()) ExecuteVAZideRuFindDialogProc()(grid, text, String(), {}, modal);
}

// ---- the grid ----

void TCustomVAZideRu::ExecuteFindDialog(const String& text, const String& columnName, bool modal) {
  // A grid without a centre skips registered features and goes straight to the library dialog
  // procedure.
  if (FCenter) {
    FCenter->ExecuteFindDialog(this, text, columnName, modal);
    return;
  }
  if (ExecuteVAZideRuFindDialogProc()) ExecuteVAZideRuFindDialogProc()(this, text, String(), {}, modal);
}

bool TCustomVAZideRu::LocateText(const String& fieldName, const String& text, TLocateTextOptionsEh options,
                                 TLocateTextDirectionEh direction, TLocateTextMatchingEh matching,
                                 TLocateTextTreeFindRangeEh treeFindRange) {
  // Without a centre both the OnLocateText hook and dataset features are bypassed, and the library
  // search answers directly.
  if (FCenter) return FCenter->LocateText(this, fieldName, text, options, direction, matching, treeFindRange);
  return LocateDatasetTextEh(this, fieldName, text, options, direction, matching, treeFindRange);
}
