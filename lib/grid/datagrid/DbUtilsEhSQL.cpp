// The grid's whole filter condition, and the rewriting of a query's SQL text for filtering (the
// marker line) and sorting (the ORDER BY line). Filter values reach the database only as bound
// parameters of the query; nothing a user typed is spliced into the statement.
#include "DbUtilsEh.h"

#include "DbUtilsEhConsts.h"
#include "VAZideRu.h"
#include "classes/PropertyRegistry.h"
#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "sql/ADODB.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <QMetaObject>

using namespace DbUtilsEhConsts;

namespace {

// The field's origin is used only when asked for, when the field has one, and when the filter
// names no data field of its own. Otherwise the filter's field name is used.
String FilterFieldName(TColumnEh* column, bool useFieldOrigin) {
  const String dataField = column->GetSTFilter()->GetDataField();
  TField* field = column->GetField();
  if (useFieldOrigin && field && !field->GetOrigin().isEmpty() && dataField.isEmpty()) return field->GetOrigin();
  return column->GetSTFilter()->GetFilterFieldName();
}

/// The text property of a dataset: a published string or a published string list.
struct TSQLProp {
  // Empty when the dataset has no usable property of that name.
  std::optional<TPropInfo> Info;
  // Set for a string-list property, null for a plain string property.
  TStrings* Strings = nullptr;
};

// A null dataset, a missing property, a property of another kind, or an object that is not a
// string list all give an empty Info, so callers test only Info.
TSQLProp FindSQLProp(TDataSet* dataSet, const String& sqlPropName) {
  TSQLProp prop;
  if (!dataSet) return prop;
  prop.Info = GetPropInfo(dataSet, sqlPropName);
  if (!prop.Info) return prop;
  if (prop.Info->Kind == TPropKind::String) return prop;
  if (prop.Info->Kind == TPropKind::Object)
    prop.Strings = dynamic_cast<TStrings*>(GetObjectProp(dataSet, prop.Info->Name));
  if (!prop.Strings) prop.Info.reset();
  return prop;
}

TSQLProp CheckSQLProp(TDataSet* dataSet, const String& sqlPropName) {
  TSQLProp prop = FindSQLProp(dataSet, sqlPropName);
  // The message starts with the dataset's class name.
  if (!prop.Info) throw Exception((dataSet ? dataSet->ClassName() : String()) + String::fromUtf8(SNotSQLBasedDataSet));
  return prop;
}

// Requires Info to be set, as after a successful FindSQLProp or any return from CheckSQLProp.
String ReadSQLProp(TDataSet* dataSet, const TSQLProp& prop) {
  if (prop.Strings) return prop.Strings->GetText();
  return GetPropValue(dataSet, prop.Info->Name).ToString();
}

void WriteSQLProp(TDataSet* dataSet, const TSQLProp& prop, const String& text) {
  if (prop.Strings) {
    prop.Strings->SetText(text);
    return;
  }
  SetPropValue(dataSet, prop.Info->Name, Variant(text));
}

/// The parameters a dataset runs its SQL with; none for datasets that have no such list.
TParams* DataSetParams(TDataSet* dataSet) {
  // ADO queries hand out their parameter list here; other datasets answer through PSGetParams,
  // which may give none.
  if (auto* query = dynamic_cast<TADOQuery*>(dataSet)) return query->GetParameters();
  return dataSet->PSGetParams();
}

QStringList SplitLines(const String& text) {
  // Splitting on LF and dropping a trailing CR handles CRLF text: "a\r\nb\r\n" gives "a" and "b",
  // and the empty final piece is removed. The text is written back with LF only.
  QStringList lines = text.split(QLatin1Char('\n'));
  for (String& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

/// Closes the dataset, writes the new text, carries the bound values over and reopens.
void RewriteSQL(TDataSet* dataSet, const TSQLProp& prop, const QStringList& lines, const TParams* values,
                bool isReopen) {
  // Controls stay disabled until the guard re-enables them, also when an exception leaves this
  // function.
  dataSet->DisableControls();
  auto enable = Finally([&] { dataSet->EnableControls(); });
  if (dataSet->GetActive()) dataSet->Close();
  WriteSQLProp(dataSet, prop, lines.join(QLatin1Char('\n')));
  // Values are copied by name after the new text is written. A name the dataset lacks is added as
  // an input parameter; a dataset with no parameter list raises an error.
  if (values && values->GetCount() > 0) {
    TParams* target = DataSetParams(dataSet);
    if (!target) throw Exception(Format(String::fromUtf8(SDataSetHasNoParams), {dataSet->GetName()}));
    for (int i = 0; i < values->GetCount(); ++i) {
      const TParam* value = values->Items(i);
      TParam* param = target->FindParam(value->GetName());
      if (!param) {
        param = target->AddParameter();
        param->SetName(value->GetName());
        param->SetParamType(ptInput);
      }
      param->SetValue(value->GetValue());
    }
  }
  // Without isReopen the dataset stays closed.
  if (isReopen) dataSet->Open();
}

}  // namespace

TSTFilterExpressionEh GetColumnSTFilterExpressionEh(TColumnEh* column) {
  return column->GetSTFilter()->CurrentExpression();
}

String GetExpressionAsFilterString(TCustomVAZideRu* grid, const TOneExpressionAsFilterStringProcEh& oneExpression,
                                   const TDateValueToSQLStringProcEh& dateValueToSQLString, bool useFieldOrigin,
                                   bool supportsLocalLike) {
  TDataSet* dataSet = grid->GetDataSet();
  if (!dataSet) return String();
  String result;
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    TColumnEh* column = columns->GetColumn(i);
    // Skipped are columns without a field or with blank filter text, and expressions of unknown
    // type or with no first operator.
    if (!column->GetField() || column->GetSTFilter()->GetExpressionStr().trimmed().isEmpty()) continue;
    const TSTFilterExpressionEh e = GetColumnSTFilterExpressionEh(column);
    if (e.ExpressionType == botNon || e.Operator1 == foNon) continue;
    const String fieldName = FilterFieldName(column, useFieldOrigin);
    // An SQL "IN" condition comes without its leading blank; the joined text needs one.
    const auto one = [&](TSTFilterOperatorEh op, const Variant& value) {
      String part = oneExpression(op, value, fieldName, dataSet, dateValueToSQLString, supportsLocalLike);
      return part.startsWith(QLatin1Char(' ')) ? part : QLatin1Char(' ') + part;
    };
    String condition = one(e.Operator1, e.Operand1);
    if (e.Relation != foNon) {
      condition += QLatin1Char(' ') + STFilterOperatorsSQLStrMapEh(e.Relation) + one(e.Operator2, e.Operand2);
      // The OR pair is bracketed so the AND that joins columns does not split it: " [A] = 1 OR [A]
      // = 2" becomes "( [A] = 1 OR [A] = 2)".
      if (e.Relation == foOR) condition = QLatin1Char('(') + condition + QLatin1Char(')');
    }
    result += condition + QLatin1String(" AND ");
  }
  // The joiner's last "AND " goes; one trailing blank stays, as callers of this text expect.
  if (!result.isEmpty()) result.chop(4);
  return result;
}

TOneExpressionAsFilterStringProcEh SQLWhereStringBuilderEh(TParams& params) {
  // The builder holds params by reference and adds every bound value to it, so params must outlive
  // it. The LIKE-support flag is ignored.
  return [&params](TSTFilterOperatorEh op, const Variant& value, const String& fieldName, TDataSet* dataSet,
                   const TDateValueToSQLStringProcEh& dateValueToSQLString, bool) {
    return GetOneExpressionAsSQLWhereString(op, value, fieldName, dataSet, dateValueToSQLString, params);
  };
}

// True for a string or string-list property; the text comes back through sqlText.
bool IsDataSetHaveSQLLikeProp(TDataSet* dataSet, const String& sqlPropName, String& sqlText) {
  const TSQLProp prop = FindSQLProp(dataSet, sqlPropName);
  if (!prop.Info) return false;
  sqlText = ReadSQLProp(dataSet, prop);
  return true;
}

bool IsSQLBasedDataSet(TDataSet* dataSet, String& sqlText) {
  // Only a string-list property named SQL counts; a plain string property gives false.
  const TSQLProp prop = FindSQLProp(dataSet, QStringLiteral("SQL"));
  if (!prop.Strings) return false;
  sqlText = prop.Strings->GetText();
  return true;
}

void ApplyFilterSQLBasedDataSet(TCustomVAZideRu* grid, const TDateValueToSQLStringProcEh& dateValueToSQLString,
                                bool isReopen, const String& sqlPropName) {
  TDataSet* dataSet = grid->GetDataSet();
  const TSQLProp prop = CheckSQLProp(dataSet, sqlPropName);
  QStringList lines = SplitLines(ReadSQLProp(dataSet, prop));
  const String& marker = SQLFilterMarker();
  int markerLine = -1;
  // Only the first line that starts with the marker, in any case, is used.
  for (int i = 0; i < lines.size() && markerLine < 0; ++i)
    if (lines[i].left(marker.size()).compare(marker, Qt::CaseInsensitive) == 0) markerLine = i;

  TParams values;
  String condition =
      GetExpressionAsFilterString(grid, SQLWhereStringBuilderEh(values), dateValueToSQLString, true, false);
  // An empty filter becomes "1=1", so the marker line still holds a valid condition when no column
  // filters.
  if (condition.isEmpty()) condition = QStringLiteral("1=1");
  // Without a marker line the SQL text and the parameters are left unchanged.
  if (markerLine < 0) return;
  lines[markerLine] = marker + QLatin1String(" (") + condition + QLatin1Char(')');
  RewriteSQL(dataSet, prop, lines, &values, isReopen);
}

String GetSortingOrderByListEh(TCustomVAZideRu* grid, bool useFieldName) {
  QStringList items;
  TColumnsEhList* marked = grid->GetSortMarkedColumns();
  for (int i = 0; i < marked->Count(); ++i) {
    TColumnEh* column = marked->GetColumn(i);
    TField* field = column->GetField();
    // Without field names the field number is used; a column with no field always uses its field
    // name.
    const String name = useFieldName || !field ? column->GetFieldName() : String::number(field->GetFieldNo());
    // smDownEh is the ascending order everywhere (see TSortMarkerEh), so only smUpEh says DESC.
    items.append(column->GetTitle()->GetSortMarker() == smUpEh ? name + QLatin1String(" DESC") : name);
  }
  return items.join(QLatin1String(", "));
}

void ApplySortingForSQLBasedDataSet(TCustomVAZideRu* grid, TDataSet* dataSet, bool useFieldName, bool isReopen,
                                    const String& sqlPropName) {
  const TSQLProp prop = CheckSQLProp(dataSet, sqlPropName);
  QStringList lines = SplitLines(ReadSQLProp(dataSet, prop));
  const String list = GetSortingOrderByListEh(grid, useFieldName);
  int orderLine = -1;
  // ORDER BY must begin its line, in any case; leading blanks hide it.
  for (int i = 0; i < lines.size() && orderLine < 0; ++i)
    if (lines[i].left(8).toUpper() == QLatin1String("ORDER BY")) orderLine = i;
  // Without an ORDER BY line, a new line is appended at the end.
  if (orderLine < 0) {
    lines.append(String());
    orderLine = int(lines.size()) - 1;
  }
  // Only that one line is replaced; an empty sort list blanks it.
  lines[orderLine] = list.isEmpty() ? String() : QStringLiteral("ORDER BY ") + list;
  // No values are passed, so the dataset's parameters are left as they are.
  RewriteSQL(dataSet, prop, lines, nullptr, isReopen);
}
