// The texts of the grid's dataset services: the keywords of the in-title filter syntax, the
// filter parser's messages (each followed directly by the whole filter text) and the errors of
// the filter and sort builders.
#pragma once

namespace DbUtilsEhConsts {

// Keywords the filter parser accepts beside the English ones, and the display words.
inline constexpr const char* SInOperation = "In";
inline constexpr const char* SNullConst = "Null";
inline constexpr const char* SNotOperation = "Not";
inline constexpr const char* SAndOperation = "AND";
inline constexpr const char* SOrOperation = "OR";
// Empty on purpose: no localised LIKE word, so only "LIKE" and "~" are read as LIKE.
inline constexpr const char* SLikePredicat = "";

inline constexpr const char* SQuoteIsAbsent = "Quote is absent: ";
inline constexpr const char* SLeftBracketExpected = "'(' expected: ";
inline constexpr const char* SRightBracketExpected = "')' expected: ";
inline constexpr const char* SErrorInExpression = "Error in expression: ";
inline constexpr const char* SUnexpectedExpressionBeforeNull = "Unexpected expression before Null: ";
inline constexpr const char* SUnexpectedExpressionAfterOperator = "Unexpected expression after operator: ";
inline constexpr const char* SIncorrectExpression = "Incorrect expression: ";
inline constexpr const char* SUnexpectedANDorOR = "Unexpected AND or OR: ";

// A local filter without LIKE cannot say "contains"; it refuses rather than compare for equality.
inline constexpr const char* SLocalFilterLikeUnsupported =
    "The local filter of dataset \"%s\" does not support LIKE";

// The SQL text rewriting needs a text property; the class name comes first.
inline constexpr const char* SNotSQLBasedDataSet = " is not SQL based dataset";
// Filter values travel only as bound parameters, so a dataset without parameters cannot take them.
inline constexpr const char* SDataSetHasNoParams = "Dataset \"%s\" cannot take the filter values as parameters";
inline constexpr const char* SCanNotSortInLocalMode =
    "TSQLDatasetFeaturesEh can not sort data in dataset \"%s\" in local mode";

}  // namespace DbUtilsEhConsts
