// The dataset-side services of the data grid: the parser of the conditions typed into a column's
// in-title filter cell, the builders that turn conditions into a dataset filter text or an SQL
// WHERE condition (with bound parameters), and the date literals of the SQL dialects.
#pragma once

#include "VAZideRu.h"  // TSTFilterDefaultOperatorEh, the grid the search walks
#include "db/DBTypes.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "system/String.h"
#include "system/Variant.h"

#include <functional>
#include <vector>

class TDataSet;
class TParams;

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

// ---- the grid's whole filter, query rewriting and sorting (DbUtilsEhSQL.cpp) ----

class TBMListEh;
class TColumnEh;
class TStrings;

/// The condition of one column, as its in-title filter text reads for the column's field type
/// (the centre's default operator for bare values is automatic). Raises the parser's errors.
TSTFilterExpressionEh GetColumnSTFilterExpressionEh(TColumnEh* column);

/// One condition of a column: appends (operator, value) for the named field to a text.
using TOneExpressionAsFilterStringProcEh =
    std::function<String(TSTFilterOperatorEh op, const Variant& value, const String& fieldName, TDataSet* dataSet,
                         const TDateValueToSQLStringProcEh& dateValueToSQLString, bool supportsLocalLike)>;

/// The grid's whole filter condition: each filtering column's condition(s), an OR pair in
/// brackets, joined by AND. Empty when the grid has no dataset or nothing is filtered.
String GetExpressionAsFilterString(TCustomVAZideRu* grid, const TOneExpressionAsFilterStringProcEh& oneExpression,
                                   const TDateValueToSQLStringProcEh& dateValueToSQLString, bool useFieldOrigin,
                                   bool supportsLocalLike);
/// The builder of GetExpressionAsFilterString that writes SQL conditions whose values go into
/// `params` as bound parameters.
TOneExpressionAsFilterStringProcEh SQLWhereStringBuilderEh(TParams& params);

/// Reads a published text property (string or string list) of that name; false without one.
bool IsDataSetHaveSQLLikeProp(TDataSet* dataSet, const String& sqlPropName, String& sqlText);
/// True when the dataset has a published "SQL" string list; its text goes to `sqlText`.
bool IsSQLBasedDataSet(TDataSet* dataSet, String& sqlText);

/// Writes the grid's filter condition into the dataset's SQL text at the marker line
/// ("/*FILTER*/ (condition)", "1=1" when nothing is filtered) with its values bound as the
/// dataset's parameters; reopens when asked. A text without marker line is left alone.
void ApplyFilterSQLBasedDataSet(TCustomVAZideRu* grid, const TDateValueToSQLStringProcEh& dateValueToSQLString,
                                bool isReopen, const String& sqlPropName);
/// The ORDER BY list of the grid's sort-marked columns, in marking order ("Name, Id DESC");
/// empty when nothing is marked.
String GetSortingOrderByListEh(TCustomVAZideRu* grid, bool useFieldName);
/// Writes "ORDER BY <list>" over the first ORDER BY line of the dataset's SQL text (an empty
/// line appended when there is none; an empty list writes an empty line); reopens when asked.
void ApplySortingForSQLBasedDataSet(TCustomVAZideRu* grid, TDataSet* dataSet, bool useFieldName, bool isReopen,
                                    const String& sqlPropName);

// ---- the dataset-features registry (DbUtilsEhFeatures.cpp) ----

/// Dataset-class-specific filtering, sorting, text search, record moving and find dialog that
/// the grid's centre uses. The base leaves filter and sort alone and searches record by record.
class TDatasetFeaturesEh : public TObject {
public:
  TDatasetFeaturesEh() = default;
  virtual bool LocateText(TCustomVAZideRu* sender, const String& fieldName, const String& text,
                          TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                          TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange);
  /// Moves the records of the bookmark list before record number toRecNo (1-based; past the
  /// last record appends). The copies are put in place before any original is deleted; when a
  /// copy fails, the copies made so far are removed and the originals stay.
  virtual bool MoveRecords(TCustomVAZideRu* sender, TBMListEh* bookmarkList, int toRecNo, bool checkOnly);
  virtual void ApplySorting(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen);
  virtual void ApplyFilter(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen);
  virtual void ExecuteFindDialog(TCustomVAZideRu* sender, const String& text, const String& fieldName, bool modal);
  /// The values of a column's filter list: the standard fill (the column's distinct values).
  virtual void FillSTFilterListDataValues(TCustomVAZideRu* sender, TColumnEh* column, TStrings* items);
  const QMetaObject* GetDataSetClass() const { return FDataSetClass; }
  void SetDataSetClass(const QMetaObject* value) { FDataSetClass = value; }

private:
  const QMetaObject* FDataSetClass = nullptr;
};

/// Datasets whose rows come from an SQL text: the filter goes into the text at the marker line
/// (or into the dataset's Filter when the grid's filter is local), the sorting into its ORDER BY.
class TSQLDatasetFeaturesEh : public TDatasetFeaturesEh {
public:
  TSQLDatasetFeaturesEh();
  void ApplySorting(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen) override;
  void ApplyFilter(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen) override;
  String GetSQLPropName() const { return FSQLPropName; }
  void SetSQLPropName(const String& value) { FSQLPropName = value; }
  TDateValueToSQLStringProcEh GetDateValueToSQLString() const { return FDateValueToSQLString; }
  void SetDateValueToSQLString(const TDateValueToSQLStringProcEh& value) { FDateValueToSQLString = value; }
  bool GetSupportsLocalLike() const { return FSupportsLocalLike; }
  void SetSupportsLocalLike(bool value) { FSupportsLocalLike = value; }
  bool GetSortUsingFieldName() const { return FSortUsingFieldName; }
  void SetSortUsingFieldName(bool value) { FSortUsingFieldName = value; }

private:
  String FSQLPropName;
  TDateValueToSQLStringProcEh FDateValueToSQLString;
  bool FSupportsLocalLike = false;
  bool FSortUsingFieldName = false;
};

/// SQL datasets whose text is the "CommandText" property.
class TCommandTextDatasetFeaturesEh : public TSQLDatasetFeaturesEh {
public:
  TCommandTextDatasetFeaturesEh();
};

/// The in-memory table: filters with its own Filter text (LIKE included), sorts with its
/// SortOrder and moves records inside its records view.
class TMemTableDatasetFeaturesEh : public TDatasetFeaturesEh {
public:
  bool MoveRecords(TCustomVAZideRu* sender, TBMListEh* bookmarkList, int toRecNo, bool checkOnly) override;
  void ApplySorting(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen) override;
  void ApplyFilter(TCustomVAZideRu* sender, TDataSet* dataSet, bool isReopen) override;
};

using TDatasetFeaturesFactoryEh = std::function<TDatasetFeaturesEh*()>;
/// Creates a features object and registers it for the dataset class (replacing an earlier one).
TDatasetFeaturesEh* RegisterDatasetFeaturesEh(const TDatasetFeaturesFactoryEh& create, const QMetaObject* dataSetClass);
template <class TFeatures, class TDataSetClass>
TDatasetFeaturesEh* RegisterDatasetFeaturesEh() {
  return RegisterDatasetFeaturesEh([] { return new TFeatures(); }, &TDataSetClass::staticMetaObject);
}
void UnregisterDatasetFeaturesEh(const QMetaObject* dataSetClass);
/// The features of the nearest registered ancestor class (or the class itself); none without.
TDatasetFeaturesEh* GetDatasetFeaturesForDataSetClass(const QMetaObject* dataSetClass);
TDatasetFeaturesEh* GetDatasetFeaturesForDataSet(TDataSet* dataSet);

/// The find dialog's entry: (grid, text, unused text, column-field items, modal). Set by the
/// find dialog's unit; empty until then.
struct TColumnFieldItemEh {
  String Caption;
  TColumnEh* Column = nullptr;
};
using TColumnFieldItemsEh = std::vector<TColumnFieldItemEh>;
using TExecuteVAZideRuFindDialogProcEh = std::function<void(
    TCustomVAZideRu* grid, const String& text, const String& fieldName, const TColumnFieldItemsEh& items, bool modal)>;
TExecuteVAZideRuFindDialogProcEh& ExecuteVAZideRuFindDialogProc();
