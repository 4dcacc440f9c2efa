// The texts of the in-memory dataset, its records store, indexes, expressions and trees. Most
// name the class and operation that raise them, as the library always has, and the given ones
// keep their spelling (marked below). Texts with %1 are filled with arg(); a text ending in ": "
// or " - " is followed by the value it names. The framework's own texts (field not found,
// duplicate name, ...) are DBConsts' and not repeated here.
#pragma once

namespace MemTableEhConsts {

// The dataset.
// Given text ("don't have" as the library has it).
inline constexpr const char* SMemTableHasNoData = "MemTable don't have data.";
inline constexpr const char* SNoFieldsDefined = "No fields defined. Cannot create dataset.";
inline constexpr const char* SNoDataFound = "No data found";
inline constexpr const char* SNoRecords = "There are no records.";
inline constexpr const char* SSortInInstantReadMode = "Sort data in InstantReadMode is not allowed.";
inline constexpr const char* SNotInInstantReadMode = "TCustomMemTableEh not in instant read mode.";
inline constexpr const char* SExternalMemDataWithDriver =
    "Assigning to ExternalMemData is not allowed if DataDriver is assigned";
inline constexpr const char* SDataDriverWithExternalMemData =
    "Assigning to DataDriver is not allowed if ExternalMemData is assigned";
// Intended: the constant's name itself (misspelt) is the text, as the library raises it.
inline constexpr const char* SUsupportedFieldType = "SUsupportedFieldType";

// The data structure and its fields.
// Intended: the constant's name itself is the text, not a field-name message.
inline constexpr const char* SFieldNameMissingLiteral = "SFieldNameMissing";
inline constexpr const char* SCannotAssignDataType = "Can not assign DataType from Field";
inline constexpr const char* SFieldParentNotStruct = "TMTDataFieldEh.SetParentComponent: parent must be a TMTDataStructEh";
inline constexpr const char* SStructOfNonEmptyRecords = "Can not assign struct for not empty list of records";
inline constexpr const char* SAlreadyInRestructMode = "MemTableData already in RestructMode.";
// %1 the most structures the row store can tell apart.
inline constexpr const char* STooManyStructures = "Too many table structures in use at once (at most %1).";
// %1 the most fields a record holds.
inline constexpr const char* STooManyRecordFields = "A record holds at most %1 fields.";

// Records and the records list ("is not accessible", "if it present": given texts).
inline constexpr const char* SOldValuesNotAccessible = "TMemoryRecordEh.GetDataValues: Old values is not accessible.";
inline constexpr const char* SEditValuesNotAccessible = "TMemoryRecordEh.GetDataValues: Edit values is not accessible.";
inline constexpr const char* SRecordsListNotSame = "Record.RecordsList is not the same.";
inline constexpr const char* SRecordAlreadyAttached = "The record already attached to RecordsList.";
inline constexpr const char* SMarkDelDeleted = "Can not MarkDel Deleted record";
inline constexpr const char* SDeleteInDeletedList = "Can not delete Record if it present in DeletedList.";
inline constexpr const char* SDeleteInPendingList = "Can not delete Record if it present in CachedUpdate pending list.";
inline constexpr const char* SDeleteInActiveList = "Can not delete Record if it present in active list.";
// Given text, the quotes and dashes included.
inline constexpr const char* SWriteDataVarEmpty = "\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty";
inline constexpr const char* SRecordsRange = "records range";

// Indexes and sorted lists ("values is not comparable", "Unical": given texts).
inline constexpr const char* SIndexNotComparable = "TMTIndexEh.FindKeyValueIndex: values is not comparable.";
inline constexpr const char* SVarlistNotComparable = "TSortedVarlistEh.FindKeyValueIndex: values is not comparable.";
// Followed by the key.
inline constexpr const char* SUniqueKeyViolation = "Unical key violation ";

// Aggregates and expressions ("aggrigate": given text). Followed by the name.
inline constexpr const char* SInvalidAggrFieldName = "Invalid field name: ";
inline constexpr const char* SUnsupportedAggrFunction = "Unsupported aggrigate function: ";
// %1 the node class, %2 the operator.
inline constexpr const char* SOperatorNotSupported = "Operator <%1:%2> not supported.";
// %1 the function's name.
inline constexpr const char* SUnsupportedFunction = "Unsupported function: %1";
inline constexpr const char* SIncorrectArgumentCount = "Incorrect number of arguments in function <%1>";

// Trees of records and nodes ("can not has", "Max level exceed": given texts).
inline constexpr const char* SReferenceLoop = "Reference-loop found";
inline constexpr const char* SNodesOfDifferentOwners = "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners";
// Followed by the highest level.
inline constexpr const char* SMaxLevelExceeded = "TBaseTreeNodeEh.SetLevel: Max level exceed - ";

}  // namespace MemTableEhConsts
