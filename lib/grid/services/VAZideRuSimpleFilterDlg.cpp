// The simple-filter dialog: a form of the platform's controls read from the library's form
// resource "VAZideRuSimpleFilterDialog"; the value boxes take the places of its hidden edits.
// Its operator table maps each list entry to the operator written into the filter text and to
// the change it makes to the value (percent signs, brackets).
#include "grid/services/VAZideRuSimpleFilterDlg.h"

#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/base/LibConstsEh.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/services/VAZideRuDlgsConsts.h"
#include "system/Exceptions.h"
#include "system/Format.h"

using namespace VAZideRuDlgsConsts;

namespace {

enum TValueChange { vcNone, vcAppendPercent, vcPrependPercent, vcBothPercents, vcBrackets, vcDropped };

struct TOperatorItem {
  int Code;
  TResStringRecEh Text;
  const char* Written;
  TValueChange Change;
  TSTFilterOperatorEh Operator;  // as the filter text reads back
};

// Code 0 is the empty entry: a row showing it is left out of the filter.
const TOperatorItem kOperatorItems[] = {
    {0, {0}, "", vcDropped, foNon},
    {1, _SSimpFilter_equals, "=", vcNone, foEqual},
    {2, _SSimpFilter_does_not_equal, "<>", vcNone, foNotEqual},
    {3, _SSimpFilter_is_greate_than, ">", vcNone, foGreaterThan},
    {4, _SSimpFilter_is_greate_than_or_equall_to, ">=", vcNone, foGreaterOrEqual},
    {5, _SSimpFilter_is_less_than, "<", vcNone, foLessThan},
    {6, _SSimpFilter_is_less_than_or_equall_to, "<=", vcNone, foLessOrEqual},
    {7, _SSimpFilter_begins_with, "~", vcAppendPercent, foLike},
    {8, _SSimpFilter_does_not_begin_with, "!~", vcAppendPercent, foNotLike},
    {9, _SSimpFilter_ends_with, "~", vcPrependPercent, foLike},
    {10, _SSimpFilter_does_not_end_with, "!~", vcPrependPercent, foNotLike},
    {11, _SSimpFilter_contains, "~", vcBothPercents, foLike},
    {12, _SSimpFilter_does_not_contain, "!~", vcBothPercents, foNotLike},
    {13, _SSimpFilter_like, "~", vcNone, foLike},
    {14, _SSimpFilter_not_like, "!~", vcNone, foNotLike},
    {15, _SSimpFilter_in_list, "in", vcBrackets, foIn},
    {16, _SSimpFilter_not_in_list, "!in", vcBrackets, foNotIn},
    {17, _SSimpFilter_is_blank, "=Null", vcDropped, foNull},
    {18, _SSimpFilter_is_not_blank, "<>Null", vcDropped, foNotNull},
};

const TOperatorItem& ItemOfCode(int code) {
  for (const TOperatorItem& item : kOperatorItems)
    if (item.Code == code) return item;
  return kOperatorItems[0];
}

bool IsTextOperator(int code) { return code >= 7 && code <= 14; }

String Text(const char* utf8) { return String::fromUtf8(utf8); }

bool IsQuoted(const String& text) {
  return text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''));
}

String Quote(const String& text) {
  if (IsQuoted(text)) return text;
  String doubled = text;
  doubled.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

/// The text of one operand as a filter text would hold it: quoted where the parser would
/// otherwise read it differently (blanks at an end, a comma in a list, a lone AND or OR).
String OperandText(TSTFilterOperatorEh op, const Variant& value) {
  QStringList texts;
  if (VarIsArray(value)) {
    for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
      texts.append(VarToStr(VarArrayGet(value, {i})));
  } else if (!value.IsNull()) {
    texts.append(VarToStr(value));
  }
  for (String& text : texts) {
    const String upper = text.toUpper();
    const bool quote =
        ((op == foIn || op == foNotIn) && text.contains(QLatin1Char(','))) || text.startsWith(QLatin1Char(' ')) ||
        text.startsWith(QLatin1Char('\'')) || text.endsWith(QLatin1Char(' ')) || upper == QLatin1String("OR") ||
        upper == QLatin1String("AND") || upper.endsWith(QLatin1String(" OR")) || upper.endsWith(QLatin1String(" AND"));
    if (quote)
      text = QLatin1Char('\'') + String(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
  }
  return texts.join(QLatin1Char(','));
}

/// A control the form resource must hold, by name and class.
template <class T>
T* ControlOf(TComponent* form, const char* name) {
  auto* control = dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
  if (control == nullptr)
    throw EComponentError(
        Format(SFormResourceMissing, {QStringLiteral("VAZideRuSimpleFilterDialog"), QString::fromLatin1(name)}));
  return control;
}

/// The value box of a row, in the place of the row's hidden edit.
TDBComboBoxEh* NewValueBox(TForm* form, const TEdit* place) {
  auto* box = new TDBComboBoxEh(form);
  box->SetParent(form);
  box->SetBoundsRect(place->GetBoundsRect());
  box->SetTabOrder(place->GetTabOrder());
  return box;
}

TVAZideRuSimpleFilterDialog*& DialogSlot() {
  static TVAZideRuSimpleFilterDialog* dialog = nullptr;
  return dialog;
}

}  // namespace

TVAZideRuSimpleFilterDialog::TVAZideRuSimpleFilterDialog(TComponent* aOwner) : TForm(aOwner) {
  LoadFromResource(QStringLiteral(":/forms/VAZideRuSimpleFilterDialog.dfm"));
  ComboBox1 = ControlOf<TComboBox>(this, "ComboBox1");
  ComboBox2 = ControlOf<TComboBox>(this, "ComboBox2");
  AndRadio = ControlOf<TRadioButton>(this, "rbAnd");
  OrRadio = ControlOf<TRadioButton>(this, "rbOr");
  DBComboBoxEh1 = NewValueBox(this, ControlOf<TEdit>(this, "Edit1"));
  DBComboBoxEh2 = NewValueBox(this, ControlOf<TEdit>(this, "Edit2"));
}

TSTOperandTypeEh TVAZideRuSimpleFilterDialog::ExpressionType() const {
  TField* field = FColumn ? FColumn->GetField() : nullptr;
  if (FColumn && FColumn->GetKeyList()->GetCount() > 0 && FColumn->GetPickList()->GetCount() > 0) return botString;
  return field ? STFldTypeMapEh(field->GetDataType()) : botNon;
}

int TVAZideRuSimpleFilterDialog::SelectedCode(const TComboBox* box) const {
  const int index = box->GetItemIndex();
  return index >= 0 && index < int(FCodes.size()) ? FCodes[index] : 0;
}

bool TVAZideRuSimpleFilterDialog::SelectCode(TComboBox* box, int code) {
  for (int i = 0; i < int(FCodes.size()); ++i) {
    if (FCodes[i] != code) continue;
    box->SetItemIndex(i);
    return true;
  }
  return false;
}

void TVAZideRuSimpleFilterDialog::Init() {
  TField* field = FColumn ? FColumn->GetField() : nullptr;
  const TSTOperandTypeEh fieldType = field ? STFldTypeMapEh(field->GetDataType()) : botNon;
  const bool textOperators = !field || (fieldType != botNumber && fieldType != botDateTime && fieldType != botBoolean);
  FCodes.clear();
  for (TComboBox* box : {ComboBox1, ComboBox2}) box->GetItems()->Clear();
  for (const TOperatorItem& item : kOperatorItems) {
    if (IsTextOperator(item.Code) && !textOperators) continue;
    FCodes.push_back(item.Code);
    const String text = item.Code == 0 ? String() : LoadResStringEh(item.Text);
    for (TComboBox* box : {ComboBox1, ComboBox2}) box->GetItems()->Add(text);
  }
  for (TComboBox* box : {ComboBox1, ComboBox2}) box->SetDropDownCount(int(FCodes.size()));

  // The value boxes offer the values the column's field holds (its filter's list source's, when
  // it has one).
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  IMemTableDataFieldValueListEhPtr values;
  if (grid && grid->GetDataSet() && grid->GetDataSet()->GetActive() && !FColumn->GetFieldName().isEmpty())
    values = FColumn->GetCurrentFieldValueList();
  // The kept list may still be narrowed by the other columns' conditions of a filter list shown
  // before; the dialog offers every value.
  if (values) values->SetFilter(String());
  for (TDBComboBoxEh* box : {DBComboBoxEh1, DBComboBoxEh2}) {
    box->GetItems()->Clear();
    if (values) box->GetItems()->Assign(values->GetValues());
    box->SetText(String());
  }

  TSTFilterExpressionEh expression;
  expression.ExpressionType = ExpressionType();
  if (FColumn) {
    try {
      expression = GetColumnSTFilterExpressionEh(FColumn);
    } catch (const Exception&) {
      // A filter text that no longer reads opens as empty rows; the text itself is kept.
      ClearSTFilterExpression(expression);
    }
  }
  FillRow(ComboBox1, DBComboBoxEh1, expression.Operator1, expression.Operand1);
  FillRow(ComboBox2, DBComboBoxEh2, expression.Operator2, expression.Operand2);
  if (expression.Relation == foOR)
    OrRadio->SetChecked(true);
  else
    AndRadio->SetChecked(true);
}

void TVAZideRuSimpleFilterDialog::FillRow(TComboBox* box, TDBComboBoxEh* valueBox, TSTFilterOperatorEh op,
                                          const Variant& operand) {
  String value = OperandText(op, operand);
  // The list entry of each operator; LIKE is refined below by the value's percent signs.
  static const std::pair<TSTFilterOperatorEh, int> kCodes[] = {
      {foEqual, 1},       {foNotEqual, 2}, {foGreaterThan, 3}, {foGreaterOrEqual, 4}, {foLessThan, 5},
      {foLessOrEqual, 6}, {foIn, 15},      {foNotIn, 16},      {foNull, 17},          {foNotNull, 18}};
  int code = 0;
  for (const auto& [codeOp, codeValue] : kCodes)
    if (codeOp == op) code = codeValue;
  if (op == foLike || op == foNotLike) {
    const bool negated = op == foNotLike;
    // A "%%" at an end is a literal percent sign, not a wildcard of "begins" or "ends".
    const bool starts = CharAtPos(value, 1) == QLatin1Char('%') && CharAtPos(value, 2) != QLatin1Char('%');
    const bool ends = CharAtPos(value, int(value.size())) == QLatin1Char('%') &&
                      CharAtPos(value, int(value.size()) - 1) != QLatin1Char('%') && value.size() > 1;
    if (starts && ends) {
      code = negated ? 12 : 11;
      value = value.mid(1, value.size() - 2);
    } else if (starts) {
      code = negated ? 10 : 9;
      value = value.mid(1);
    } else if (ends) {
      code = negated ? 8 : 7;
      value.chop(1);
    } else {
      code = negated ? 14 : 13;
    }
  }
  if (!SelectCode(box, code)) SelectCode(box, 0);
  valueBox->SetText(code == 0 || code == 17 || code == 18 ? String() : value);
}

String TVAZideRuSimpleFilterDialog::BuildRowText(const TComboBox* box, const TDBComboBoxEh* valueBox) const {
  const TOperatorItem& item = ItemOfCode(SelectedCode(box));
  if (item.Code == 0) return String();
  String value = valueBox->GetText();
  if (item.Change == vcDropped || value.isEmpty()) return Text(item.Written);
  const bool textValues = ExpressionType() == botString;
  if (!textValues && (value.contains(QLatin1Char('(')) || value.contains(QLatin1Char(')')))) value = Quote(value);
  if (item.Change == vcAppendPercent) value += QLatin1Char('%');
  if (item.Change == vcPrependPercent) value.prepend(QLatin1Char('%'));
  if (item.Change == vcBothPercents) value = QLatin1Char('%') + value + QLatin1Char('%');
  const auto written = [&](const String& v) {
    return Text(item.Written) + (item.Change == vcBrackets ? QLatin1Char('(') + v + QLatin1Char(')') : v);
  };
  if (!textValues) return written(value);
  // A text value is written as typed when it reads back as the same condition; otherwise (a
  // blank at an end, a quote, a bracket, a separator, a word like AND or Null) it goes in
  // quotes, each one of a list.
  QStringList parts{value};
  if (item.Change == vcBrackets) {
    parts = value.split(QLatin1Char(','));
    for (String& part : parts) part = part.trimmed();
  }
  if (ReadsBackAs(written(value), item.Operator, parts)) return written(value);
  for (String& part : parts) part = Quote(part);
  return written(parts.join(QLatin1Char(',')));
}

bool TVAZideRuSimpleFilterDialog::ReadsBackAs(const String& text, TSTFilterOperatorEh op,
                                              const QStringList& values) const {
  TSTFilterExpressionEh read;
  read.ExpressionType = ExpressionType();
  try {
    ParseSTFilterExpressionEh(text, read, fdoAuto);
  } catch (const Exception&) {
    return false;  // the plain text does not parse: it is quoted instead
  }
  if (read.Operator1 != op || read.Operator2 != foNon) return false;
  QStringList readValues;
  if (VarIsArray(read.Operand1)) {
    for (int i = VarArrayLowBound(read.Operand1, 1); i <= VarArrayHighBound(read.Operand1, 1); ++i)
      readValues.append(VarToStr(VarArrayGet(read.Operand1, {i})));
  } else if (!read.Operand1.IsNull()) {
    readValues.append(VarToStr(read.Operand1));
  }
  return readValues == values;
}

String TVAZideRuSimpleFilterDialog::BuildFilterText() const {
  const String row1 = BuildRowText(ComboBox1, DBComboBoxEh1);
  const String row2 = BuildRowText(ComboBox2, DBComboBoxEh2);
  // An empty first row leaves the second condition alone rather than a dangling AND or OR.
  if (row1.isEmpty()) return row2;
  if (row2.isEmpty()) return row1;
  return row1 + (OrRadio->GetChecked() ? QLatin1String(" OR ") : QLatin1String(" AND ")) + row2;
}

void TVAZideRuSimpleFilterDialog::AcceptFilter() {
  if (!FColumn) return;
  const String text = BuildFilterText();
  TSTFilterExpressionEh check;
  check.ExpressionType = ExpressionType();
  ParseSTFilterExpressionEh(text, check, fdoAuto);
  FColumn->GetSTFilter()->SetExpressionStr(text);
}

void TVAZideRuSimpleFilterDialog::FormCloseQuery(TObject*, bool& canClose) {
  if (GetModalResult() != mrOk) return;
  try {
    AcceptFilter();
  } catch (const Exception& e) {
    canClose = false;
    Application->ShowException(e);
  }
}

bool StartVAZideRuColumnFilterDialog(TColumnEh* column) {
  if (!DialogSlot()) DialogSlot() = new TVAZideRuSimpleFilterDialog(Application);
  TVAZideRuSimpleFilterDialog* dialog = DialogSlot();
  dialog->SetColumn(column);
  dialog->Init();
  const bool accepted = dialog->ShowModal() == mrOk;
  // The dialog outlives the grids it served; it keeps no column between uses.
  dialog->SetColumn(nullptr);
  return accepted;
}
