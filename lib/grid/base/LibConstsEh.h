// The component library's own user-visible texts: menu captions of the indicator menu, the
// command items of the in-title filter list, the operator names of the simple-filter dialog,
// the grouping panel's prompt and the messages of clipboard import. Each text is a string-table
// entry read by its identifier at the moment it is used, so a translated table replaces every
// text without touching the code that shows it.
#pragma once

#include "db/DBConsts.h"
#include "system/String.h"

/// One string-table entry: the identifier a text is read by.
struct TResStringRecEh {
  int Identifier;
};

/// The text of a string-table entry; an identifier the table lacks gives empty text.
String LoadResStringEh(TResStringRecEh rec);

// The names (with their spelling) are those the library's callers use.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr TResStringRecEh _SClearSelectedCellsEh{65498};
inline constexpr TResStringRecEh _SInvalidTextFormatEh{65499};
inline constexpr TResStringRecEh _SInvalidVCLDBIFFormatEh{65500};
inline constexpr TResStringRecEh _SErrorDuringInsertValueEh{65501};
inline constexpr TResStringRecEh _SIgnoreErrorEh{65502};
inline constexpr TResStringRecEh _SFieldNameNotFoundEh{65474};  // %s: the field name
inline constexpr TResStringRecEh _SVisibleColumnsEh{65476};
inline constexpr TResStringRecEh _SCutEh{65477};
inline constexpr TResStringRecEh _SCopyEh{65478};
inline constexpr TResStringRecEh _SPasteEh{65479};
inline constexpr TResStringRecEh _SDeleteEh{65480};
inline constexpr TResStringRecEh _SSelectAllEh{65481};
inline constexpr TResStringRecEh _SSTFilterListItem_Empties{65482};
inline constexpr TResStringRecEh _SSTFilterListItem_NotEmpties{65483};
inline constexpr TResStringRecEh _SSTFilterListItem_All{65484};
inline constexpr TResStringRecEh _SSTFilterListItem_ClearFilter{65485};
inline constexpr TResStringRecEh _SSTFilterListItem_SortingByDescend{65486};
inline constexpr TResStringRecEh _SSTFilterListItem_SortingByAscend{65487};
inline constexpr TResStringRecEh _SSTFilterListItem_ApplyFilter{65456};
inline constexpr TResStringRecEh _SSTFilterListItem_CustomFilter{65457};
inline constexpr TResStringRecEh _SSimpFilter_equals{65458};
inline constexpr TResStringRecEh _SSimpFilter_does_not_equal{65459};
inline constexpr TResStringRecEh _SSimpFilter_is_greate_than{65460};
inline constexpr TResStringRecEh _SSimpFilter_is_greate_than_or_equall_to{65461};
inline constexpr TResStringRecEh _SSimpFilter_is_less_than{65462};
inline constexpr TResStringRecEh _SSimpFilter_is_less_than_or_equall_to{65463};
inline constexpr TResStringRecEh _SSimpFilter_begins_with{65464};
inline constexpr TResStringRecEh _SSimpFilter_does_not_begin_with{65465};
inline constexpr TResStringRecEh _SSimpFilter_ends_with{65466};
inline constexpr TResStringRecEh _SSimpFilter_does_not_end_with{65467};
inline constexpr TResStringRecEh _SSimpFilter_contains{65468};
inline constexpr TResStringRecEh _SSimpFilter_does_not_contain{65469};
inline constexpr TResStringRecEh _SSimpFilter_like{65470};
inline constexpr TResStringRecEh _SSimpFilter_not_like{65471};
inline constexpr TResStringRecEh _SSimpFilter_in_list{65440};
inline constexpr TResStringRecEh _SSimpFilter_not_in_list{65441};
inline constexpr TResStringRecEh _SSimpFilter_is_blank{65442};
inline constexpr TResStringRecEh _SSimpFilter_is_not_blank{65443};
inline constexpr TResStringRecEh _SGroupingPanelText{65444};
// NOLINTEND(readability-identifier-naming)

// Texts of the data grid that carry no string-table identifier.
inline constexpr const char* kSDeleteRecordQuestionEh = DBConsts::SDeleteRecordQuestion;
inline constexpr const char* kSDeleteMultipleRecordsQuestionEh = DBConsts::SDeleteMultipleRecordsQuestion;
inline constexpr const char* kSTooManyColumnsEh = "Grid requested to display more than 256 columns";
inline constexpr const char* kSNodeNotInTreeEh = "Node not in Tree";
inline constexpr const char* kSToNotInLevelEh = "ATo not in level";
// Shown at design time when grouping is switched on over a dataset that cannot be grouped (the
// misspelling is the text's own).
inline constexpr const char* kSDataSetNotMemTableForGroupingEh =
    "DataSet doesn't support IMemTableEh interface. Groupoing won't work.";
// Start-up and painting of the data grid.
inline constexpr const char* kSCannotLoadCursorResourceEh = "Cannot load cursor resource";
inline constexpr const char* kSAlgorithmErrorGetCellTypeEh = "Algorithm error in TCustomVAZideRu.GetCellType";

// The rectangle selection's errors name the function as the library always has (the "cell" text
// names an older function name; callers match on these texts).
inline constexpr const char* kSSelectionRectCellSelectedEh = "Error in function TVAZideRuSelectionRect.CellSelected";
inline constexpr const char* kSSelectionRectCornerEh = "Error in TVAZideRuSelectionRect.GetBottomRow";
// %s: the name of the scroll bar control.
inline constexpr const char* kSScrollBarAttachedEh = "Possible %s already attached to the other control.";
