// The standard English texts of the data-access layer's errors and captions. Callers format the
// ones with placeholders through Format (system/Format.h) or DatabaseErrorFmt (db/DBErrors.h).
#pragma once

namespace DBConsts {

// Texts with no placeholders go to DatabaseError after String::fromUtf8, as TDataSet::CheckActive
// does with SDataSetClosed. Texts with %s or %d go through DatabaseErrorFmt, and their arguments
// follow the order in which the placeholders appear.
inline constexpr const char* SInvalidFieldSize = "Invalid field size";
inline constexpr const char* SInvalidFieldKind = "Invalid FieldKind";
// The one %s is the field's name. The same holds for every single-%s field text below, such as
// SDuplicateFieldName, SFieldNotFound and SFieldRequired.
inline constexpr const char* SUnknownFieldType = "Field '%s' is of an unknown type";
inline constexpr const char* SFieldNameMissing = "Field name missing";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
// Takes two strings: the field name first, then the name of the type that was asked for.
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
inline constexpr const char* SFieldValueError = "Invalid value for field '%s'";
// Takes four strings, in this order: the offending value, the field name, the lower bound and the
// upper bound. For example ("150", "Qty", "0", "100") gives "150 is not a valid value for field
// 'Qty'. The allowed range is 0 to 100".
inline constexpr const char* SFieldRangeError = "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// These conversion texts put the rejected text first and the field name second, the reverse of
// SFieldAccessError.
inline constexpr const char* SInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* SInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* SInvalidDateTimeValue = "'%s' is not a valid date and time for field '%s'";
// Takes three strings: the field name, the expected type and the actual type.
inline constexpr const char* SFieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
// The field name is a %s, but the two sizes are %d, so they must be passed as integers. The
// expected size comes first.
inline constexpr const char* SFieldSizeMismatch = "Size mismatch for field '%s', expecting: %d actual: %d";
inline constexpr const char* SInvalidVarByteArray = "Invalid variant type or size for field '%s'";
inline constexpr const char* SFieldOutOfRange = "Value of field '%s' is out of range";
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SDataSetMissing = "Field '%s' has no dataset";
inline constexpr const char* SInvalidCalcType = "Field '%s' cannot be a calculated or lookup field";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SFieldIndexError = "Field index out of range";
inline constexpr const char* SNoFieldIndexes = "No index currently active";
inline constexpr const char* SIndexFieldMissing = "Cannot access index field '%s'";
inline constexpr const char* SDuplicateIndexName = "Duplicate index name '%s'";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
inline constexpr const char* SNoIndexForFields = "No index for fields '%s'";
// Takes the duplicated name first, then the name of the collection that already holds it.
inline constexpr const char* SDBDuplicateName = "Duplicate name '%s' in %s";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* SPropDefByLookup = "Property already defined by lookup field";
inline constexpr const char* SDataSourceFixed = "Operation not allowed in a DBCtrlGrid";
inline constexpr const char* SLookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr const char* SDataSourceChange = "DataSource cannot be changed";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SDataSetUnidirectional = "Operation not allowed on a unidirectional dataset";
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SRecordChanged = "Record not found or changed by another user";
inline constexpr const char* SBadFieldType = "Field '%s' is of an unsupported type";
// Takes the field name as %s, then the character limit as %d.
inline constexpr const char* SFieldNameTooLarge = "Fieldname %s exceeds %d chars";
inline constexpr const char* SAggActive = "Property cannot be modified while aggregate is active";
inline constexpr const char* SInvalidSqlTimeStamp = "Invalid SQL date/time values";
inline constexpr const char* SNoDataSet = "Missing DataSet property";
inline constexpr const char* SNotBrowsing = "Dataset not in browse mode";

// A stored date no calendar date stands for (1e300 in a date column, or a damaged file): the
// field shows the first text in its place, so that the rest of the record and table stay
// readable; what cannot be done with it raises the second, naming where it is stored. These two
// are this layer's own texts, in the program's language.
inline constexpr const char* SUnshowableDateTime = "#Ошибка: %s не является датой";
// The only text in this file with four placeholders. The value, the field name, the row and the
// table fill them in that order. Its text is not ASCII, so it depends on being read as UTF-8.
inline constexpr const char* SUnshowableDateTimeAt =
    "Значение %s поля \"%s\" в строке %s таблицы \"%s\" не является датой";

// Parameters.
inline constexpr const char* SParameterNotFound = "Parameter '%s' not found";
// Takes the parameter name, then the byte limit as %d.
inline constexpr const char* SParamTooBig = "Parameter '%s', cannot save data larger than %d bytes";
inline constexpr const char* SNoParameterValue = "No value for parameter '%s'";
inline constexpr const char* SNoParameterType = "No parameter type for parameter '%s'";

// Filter and aggregate expressions.
inline constexpr const char* SExprTermination = "Filter expression incorrectly terminated";
inline constexpr const char* SExprNameError = "Unterminated field name";
inline constexpr const char* SExprStringError = "Unterminated string constant";
// The %s holds the offending character, given as a string.
inline constexpr const char* SExprInvalidChar = "Invalid filter expression character: '%s'";
// The %s in this text and the next three holds the token that was found in place of the expected
// one.
inline constexpr const char* SExprNoLParen = "'(' expected but %s found";
inline constexpr const char* SExprNoRParen = "')' expected but %s found";
inline constexpr const char* SExprNoRParenOrComma = "')' or ',' expected but %s found";
inline constexpr const char* SExprExpected = "Expression expected but %s found";
inline constexpr const char* SExprBadField = "Field '%s' cannot be used in a filter expression";
// This text, and most of the expression texts around it, has no placeholder and is raised as it
// stands.
inline constexpr const char* SExprBadNullTest = "NULL only allowed with '=' and '<>'";
inline constexpr const char* SExprRangeError = "Constant out of range";
inline constexpr const char* SExprIncorrect = "Incorrectly formed filter expression";
inline constexpr const char* SExprNothing = "nothing";
inline constexpr const char* SExprTypeMis = "Type mismatch in expression";
inline constexpr const char* SExprNotAgg = "Expression is not an aggregate expression";
inline constexpr const char* SExprNoAggFilter = "Aggregate expressions not allowed in filters";
inline constexpr const char* SExprEmptyInList = "IN predicate list may not be empty";
inline constexpr const char* SInvalidKeywordUse = "Invalid use of keyword";

// Texts of Boolean fields and the delete confirmations of data-aware controls.
inline constexpr const char* STextTrue = "True";
inline constexpr const char* STextFalse = "False";
inline constexpr const char* SDeleteRecordQuestion = "Delete record?";
inline constexpr const char* SDeleteMultipleRecordsQuestion = "Delete all selected records?";

}  // namespace DBConsts
