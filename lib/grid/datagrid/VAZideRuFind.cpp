// The grid's side of the find dialog and the text search: both go to the features registered
// for the grid's dataset class, and fall back to the library's own dialog and search.
#include "grid/datagrid/VAZideRu.h"

#include "grid/datagrid/DbUtilsEh.h"

void TCustomVAZideRu::ExecuteFindDialog(const String& text, const String& columnName, bool modal) {
  if (TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(GetDataSet())) {
    features->ExecuteFindDialog(this, text, columnName, modal);
    return;
  }
  if (ExecuteVAZideRuFindDialogProc()) ExecuteVAZideRuFindDialogProc()(this, text, String(), {}, modal);
}

bool TCustomVAZideRu::LocateText(const String& fieldName, const String& text, TLocateTextOptionsEh options,
                                 TLocateTextDirectionEh direction, TLocateTextMatchingEh matching,
                                 TLocateTextTreeFindRangeEh treeFindRange) {
  if (TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(GetDataSet()))
    return features->LocateText(this, fieldName, text, options, direction, matching, treeFindRange);
  return LocateDatasetTextEh(this, fieldName, text, options, direction, matching, treeFindRange);
}
