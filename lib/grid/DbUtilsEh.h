// The dataset-side services of the data grid: the parser of the conditions typed into a column's
// in-title filter cell, the builders that turn conditions into a dataset filter text or an SQL
// WHERE condition (with bound parameters), and the date literals of the SQL dialects.
#pragma once

#include <functional>

#include "ToolCtrlsEhInterfaces.h"
#include "VAZideRu.h"  // TSTFilterDefaultOperatorEh, the grid the search walks
#include "db/DBTypes.h"
#include "system/String.h"
#include "system/Variant.h"

class TDataSet;
class TParams;

enum TSTOperandTypeEh { botNon, botString, botNumber, botDateTime, botBoolean };

enum TSTFilterOperatorEh {
  foNon, foEqual, foNotEqual, foGreaterThan, foLessThan, foGreaterOrEqual, foLessOrEqual,
  foLike, foNotLike, foIn, foNotIn, foNull, foNotNull, foAND, foOR, foValue
};


/// A parsed column condition: one or two comparisons joined by AND or OR. Operands are texts,
/// floats or date-times by ExpressionType; a list (In) is a zero-based variant array.
struct TSTFilterExpressionEh {
  TSTOperandTypeEh ExpressionType = botNon;
  TSTFilterOperatorEh Operator1 = foNon;
  Variant Operand1 = Null();
  TSTFilterOperatorEh Relation = foNon;
  TSTFilterOperatorEh Operator2 = foNon;
  Variant Operand2 = Null();
};

/// The operand type of a field's data type.
TSTOperandTypeEh STFldTypeMapEh(TFieldType dataType);
/// Display words, one per operator in enumeration order ("", "=", "<>", ... "~", "!~", "In" ...).
String STFilterOperatorsStrMapEh(TSTFilterOperatorEh op);
/// SQL words, one per operator in enumeration order ("LIKE", "NOT IN", "IS NULL" ...).
String STFilterOperatorsSQLStrMapEh(TSTFilterOperatorEh op);
/// Replaces the display words by the unit's texts ("Not " prefix, "In", "Null", "AND", "OR").
void InitSTFilterOperatorsStrMap();

/// The marker line of a query's SQL text where the grid's filter condition is written.
String& SQLFilterMarker();

/// The character at a 1-based position; code 0 outside the string.
QChar CharAtPos(const String& text, int pos);
/// Both operators and the relation foNon, both operands Null; the type is kept.
void ClearSTFilterExpression(TSTFilterExpressionEh& expression);
/// Parses a filter text into the expression (ExpressionType is read, the rest written). True only
/// when two conditions were read. Errors raise Exception with the message followed by the text.
bool ParseSTFilterExpressionEh(const String& text, TSTFilterExpressionEh& expression,
                               TSTFilterDefaultOperatorEh defaultOperator);

/// Turns a date value into the literal of a database dialect.
using TDateValueToSQLStringProcEh = std::function<String(TDataSet* dataSet, const Variant& value)>;

/// Appends one condition for a dataset's Filter: " [Field] = 1.5", " [Name] Like '%a''b%'",
/// " NOT ([F] = 1 OR [F] = 2)". Numbers are written with "." (as the filter parser reads them),
/// quotes in texts are doubled; without LIKE support a LIKE condition raises.
String GetOneExpressionAsLocalFilterString(TSTFilterOperatorEh op, const Variant& value,
                                           const String& fieldName, TDataSet* dataSet,
                                           const TDateValueToSQLStringProcEh& dateValueToSQLString,
                                           bool supportsLocalLike);

/// Appends one SQL condition: " Field = :STFilter1". Every value is a parameter added to `params`
/// (named STFilter1, STFilter2 ... in order) rather than written into the text; a date with a
/// date callback is written as the callback's literal.
String GetOneExpressionAsSQLWhereString(TSTFilterOperatorEh op, const Variant& value,
                                        const String& fieldName, TDataSet* dataSet,
                                        const TDateValueToSQLStringProcEh& dateValueToSQLString,
                                        TParams& params);

/// A date literal: "ORACLE" TO_DATE('...','fmt'), "MSACCESS" #MM/DD/YYYY#, others the quoted text
/// (kind names compared ignoring case).
String DateValueToDataBaseSQLString(const String& dataBaseName, const Variant& value);

/// Searches the grid's records for a text in one column (the named field's first column, else
/// the selected one) or, with ltoAllFieldsEh, in every visible column cell by cell. On a match
/// the dataset stays on the found record, the found column becomes the selected column and the
/// result is true; otherwise the position is restored.
bool LocateDatasetTextEh(TCustomVAZideRu* vaZideRu, const String& fieldName, const String& text,
                         TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                         TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange);
