// The builders that turn one column condition into a dataset filter text or an SQL condition,
// and the date literals of the SQL dialects. The local text is read back by the dataset's own
// filter parser, so numbers go with "." and quotes in texts are doubled; the SQL condition
// carries its values as bound parameters, never as text spliced into the statement.
#include "DbUtilsEh.h"

#include "DbUtilsEhConsts.h"
#include "db/DataSet.h"
#include "db/Params.h"
#include "system/DateTime.h"
#include "system/Exceptions.h"
#include "system/Format.h"

using namespace DbUtilsEhConsts;

namespace {

String Quoted(const String& text) {
  String doubled = text;
  doubled.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

/// A number as the filter parser and SQL read it: "." before the fraction, whatever the locale.
String FloatText(double value) {
  String text = FloatToStr(value);
  text.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
  return text;
}

String LocalValueText(const Variant& value, TDataSet* dataSet, const TDateValueToSQLStringProcEh& dateToSQL) {
  if (value.VarType() == varDate) {
    if (dateToSQL) return dateToSQL(dataSet, value);
    return Quoted(DateTimeToStr(value.ToDateTime()));
  }
  if (VarIsNumeric(value) && value.VarType() != varBoolean) return FloatText(value.ToDouble());
  return Quoted(VarToStr(value));
}

QList<Variant> ValueList(const Variant& value) {
  QList<Variant> values;
  if (!VarIsArray(value)) {
    values.append(value);
    return values;
  }
  for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
    values.append(VarArrayGet(value, {i}));
  return values;
}

String DataSetName(TDataSet* dataSet) { return dataSet ? dataSet->GetName() : String(); }

}  // namespace

String GetOneExpressionAsLocalFilterString(TSTFilterOperatorEh op, const Variant& value,
                                           const String& fieldName, TDataSet* dataSet,
                                           const TDateValueToSQLStringProcEh& dateValueToSQLString,
                                           bool supportsLocalLike) {
  const String field = QLatin1Char('[') + fieldName + QLatin1Char(']');
  if (op == foIn || op == foNotIn) {
    QStringList parts;
    for (const Variant& item : ValueList(value))
      parts.append(field + QLatin1String(" = ") + LocalValueText(item, dataSet, dateValueToSQLString));
    // "not in" must exclude the listed values, so the alternatives are negated as a whole.
    const String prefix = op == foNotIn ? QStringLiteral(" NOT (") : QStringLiteral(" (");
    return prefix + parts.join(QLatin1String(" OR ")) + QLatin1Char(')');
  }
  if (op == foLike || op == foNotLike) {
    // Comparing for equality instead would silently filter out what the user asked to see.
    if (!supportsLocalLike)
      throw Exception(Format(String::fromUtf8(SLocalFilterLikeUnsupported), {DataSetName(dataSet)}));
    return QLatin1Char(' ') + field + (op == foLike ? QLatin1String(" Like ") : QLatin1String(" Not Like ")) +
           LocalValueText(value, dataSet, dateValueToSQLString);
  }
  String result = QLatin1Char(' ') + field + QLatin1Char(' ') + STFilterOperatorsSQLStrMapEh(op);
  if (op != foNull && op != foNotNull)
    result += QLatin1Char(' ') + LocalValueText(value, dataSet, dateValueToSQLString);
  return result;
}

String GetOneExpressionAsSQLWhereString(TSTFilterOperatorEh op, const Variant& value,
                                        const String& fieldName, TDataSet* dataSet,
                                        const TDateValueToSQLStringProcEh& dateValueToSQLString,
                                        TParams& params) {
  const auto bind = [&](const Variant& item) -> String {
    if (item.VarType() == varDate && dateValueToSQLString) return dateValueToSQLString(dataSet, item);
    TParam* param = params.AddParameter();
    param->SetName(QStringLiteral("STFilter%1").arg(params.GetCount()));
    param->SetParamType(ptInput);
    // Numbers travel as numbers whatever their variant kind, so the database compares them as such.
    param->SetValue(VarIsNumeric(item) && item.VarType() != varBoolean ? Variant(item.ToDouble()) : item);
    return QLatin1Char(':') + param->GetName();
  };
  if (op == foIn || op == foNotIn) {
    QStringList parts;
    for (const Variant& item : ValueList(value)) parts.append(bind(item));
    return fieldName + (op == foNotIn ? QLatin1String(" NOT") : QLatin1String("")) + QLatin1String(" IN (") +
           parts.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  String result = QLatin1Char(' ') + fieldName + QLatin1Char(' ') + STFilterOperatorsSQLStrMapEh(op);
  if (op != foNull && op != foNotNull) result += QLatin1Char(' ') + bind(value);
  return result;
}

String DateValueToDataBaseSQLString(const String& dataBaseName, const Variant& value) {
  const String kind = dataBaseName.toUpper();
  if (kind == QLatin1String("ORACLE")) {
    const String format = FormatSettings().ShortDateFormat;
    return QStringLiteral("TO_DATE('") + FormatDateTime(format, value.ToDateTime()) + QStringLiteral("','") +
           format + QStringLiteral("')");
  }
  if (kind == QLatin1String("MSACCESS")) {
    // The date separator "/" is written literally so that the fixed locale's "." is not used.
    return QLatin1Char('#') + FormatDateTime(QStringLiteral("mm'/'dd'/'yyyy"), value.ToDateTime()) +
           QLatin1Char('#');
  }
  return Quoted(VarToStr(value));
}
