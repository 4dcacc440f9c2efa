// The in-title filter: each column's condition (the text as typed, its parsed form, the key
// translations of key-list and lookup columns) and the grid's filter row under the titles, edited
// one cell at a time by a hosted combo box, with its keys and the applying of all conditions to
// the dataset. The drop-down lists and their entries are in VAZideRuSTFilterList.cpp.
#include "grid/datagrid/VAZideRuSTFilter.h"

#include "grid/datagrid/DbUtilsEh.h"
#include "system/DateTime.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// A Variant array gives its first-dimension items from low to high bound; any other value, a null
// included, is a one-item list. Callers treat single values and lists alike this way.
QList<Variant> Elements(const Variant& value) {
  QList<Variant> items;
  if (!VarIsArray(value)) {
    items.append(value);
    return items;
  }
  for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
    items.append(VarArrayGet(value, {i}));
  return items;
}

// Inner single quotes are doubled before the text is wrapped, so O'Neil becomes 'O''Neil'.
String Quoted(const String& text) {
  String doubled = text;
  doubled.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A value in a condition text, as the parser reads it back: numbers plainly (quoted inside a
// list, where a decimal comma would split them), dates in the short date format, texts quoted.
String ConditionValueText(const Variant& value, bool inList) {
  // Only varDouble takes the number branch: any other type except a date, integers included, goes
  // through VarToStr and is quoted.
  const TVarType type = VarType(value);
  if (type == varDouble) {
    const String text = FloatToStr(value.ToDouble());
    return inList ? Quoted(text) : text;
  }
  if (type == varDate) return FormatDateTime(FormatSettings().ShortDateFormat, value.ToDateTime());
  return Quoted(VarToStr(value));
}

// Left and Right swap in a right-to-left grid.
WORD MirroredArrowKey(WORD key) {
  if (key == VK_LEFT) return VK_RIGHT;
  if (key == VK_RIGHT) return VK_LEFT;
  return key;
}

// Whether the filter editor's caret (or its whole-text selection) is at the text's left or right end.
struct TFilterTextEnds {
  bool AtLeft = false;
  bool AtRight = false;
};

// AtLeft holds with the caret at 0 and nothing selected, or with the whole text selected. AtRight
// holds when the selection ends at the text's end and is either empty or the whole text. Text
// "abc" selected whole, or an empty text, is at both ends.
TFilterTextEnds FilterTextEnds(const TInplaceFilterEditEh& edit) {
  const int textLength = edit.GetText().size();
  const int selStart = edit.GetSelStart(), selLength = edit.GetSelLength();
  TFilterTextEnds ends;
  ends.AtLeft = (selStart == 0 && selLength == 0) || (selStart == 0 && selLength == textLength);
  ends.AtRight = selStart + selLength == textLength && (selLength == 0 || selStart == 0);
  return ends;
}

// Where Home, End, Left or Right takes the filter editor: the search for the next filterable
// column starts at From and goes in Direction. Ctrl goes to the first or last column; without it
// Home and End do so, and the arrows step to the neighbour, only from the text's end that way.
struct TFilterColStep {
  bool Moves = false;
  int From = 0;
  int Direction = 0;
};

// From is skipped by NextFilterCol, which steps before testing. first starts at -1 so column 0 is
// tried first, and last starts at count, so with 5 columns column 4 is tried first.
TFilterColStep FilterColStepForKey(WORD key, bool ctrl, const TFilterTextEnds& ends, int filterCol, int count) {
  const TFilterColStep none;
  const TFilterColStep first{true, -1, 1};
  const TFilterColStep last{true, count, -1};
  switch (key) {
    case VK_HOME: return ctrl || ends.AtLeft ? first : none;
    case VK_END: return ctrl || ends.AtRight ? last : none;
    case VK_LEFT:
      if (ctrl) return first;
      return ends.AtLeft ? TFilterColStep{true, filterCol, -1} : none;
    case VK_RIGHT:
      if (ctrl) return last;
      return ends.AtRight ? TFilterColStep{true, filterCol, 1} : none;
    default: return none;
  }
}

}  // namespace

// ---- TSTColumnFilterEh ----

TSTColumnFilterEh::TSTColumnFilterEh(TColumnEh* column)
    : FColumn(column), FExpression(std::make_unique<TSTFilterExpressionEh>()) {}

TSTColumnFilterEh::~TSTColumnFilterEh() = default;

void TSTColumnFilterEh::SetListSource(TDataSource* value) {
  // The cached value list belongs to the old source and is dropped so it is built again for the
  // new one.
  if (value == FListSource) return;
  FListSource = value;
  FValueList.reset();
}

// Gives the column's field only when it is a lookup field of the grid's active dataset, otherwise
// null.
TField* TSTColumnFilterEh::LookupField() {
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (!grid || !grid->GetDataLink()->GetActive() || !grid->GetDataSet()) return nullptr;
  TField* field = grid->GetDataSet()->FindField(FColumn->GetFieldName());
  return field && field->GetFieldKind() == fkLookup ? field : nullptr;
}

// An explicit data field wins, then the lookup field's key fields, then the column's own field
// name.
String TSTColumnFilterEh::GetCurrentDataField() {
  if (!FDataField.isEmpty()) return FDataField;
  if (TField* lookup = LookupField()) return lookup->GetKeyFields();
  return FColumn ? FColumn->GetFieldName() : String();
}

// An explicit key field wins; otherwise the lookup field's key fields in the list dataset, or
// empty.
String TSTColumnFilterEh::GetCurrentKeyField() {
  if (!FKeyField.isEmpty()) return FKeyField;
  TField* lookup = LookupField();
  return lookup ? lookup->GetLookupKeyFields() : String();
}

String TSTColumnFilterEh::GetCurrentListField() {
  if (!FListField.isEmpty()) return FListField;
  TField* lookup = LookupField();
  return lookup ? lookup->GetLookupResultField() : String();
}

// The list source's dataset wins over the lookup field's dataset; with neither the result is null.
TDataSet* TSTColumnFilterEh::GetCurrentListDataSet() {
  if (FListSource && FListSource->GetDataSet()) return FListSource->GetDataSet();
  TField* lookup = LookupField();
  return lookup ? lookup->GetLookupDataSet() : nullptr;
}

Variant TSTColumnFilterEh::GetOperand1() {
  // Keys chosen from a list stand for the first operand when a key field is known.
  if (!GetCurrentKeyField().isEmpty() && !FKeyValues.IsNull()) return FKeyValues;
  return FExpression->Operand1;
}

Variant TSTColumnFilterEh::GetOperand2() { return FExpression->Operand2; }

// keyToText maps a key to its list text, otherwise a list text to its key, each through Lookup on
// the list dataset. Without both field names or an active list dataset the value comes back
// unchanged, and an array is translated item by item into a new array.
Variant TSTColumnFilterEh::TranslateThroughList(const Variant& value, bool keyToText) {
  const String keyField = GetCurrentKeyField(), listField = GetCurrentListField();
  TDataSet* list = GetCurrentListDataSet();
  if (keyField.isEmpty() || listField.isEmpty() || !list || !list->GetActive()) return value;
  if (VarIsArray(value)) {
    QList<Variant> items;
    for (const Variant& item : Elements(value)) items.append(TranslateThroughList(item, keyToText));
    return VarArrayOf(items);
  }
  return keyToText ? list->Lookup(keyField, value, listField) : list->Lookup(listField, value, keyField);
}

void TSTColumnFilterEh::TranslateOperands(TSTFilterExpressionEh& expression, bool keyToText) {
  // An operand whose operator is foNon has nothing to translate.
  if (expression.Operator1 != foNon) expression.Operand1 = TranslateThroughList(expression.Operand1, keyToText);
  if (expression.Operator2 != foNon) expression.Operand2 = TranslateThroughList(expression.Operand2, keyToText);
}

// The expression's type comes from the field's data type. A column with both a key list and a pick
// list is parsed as strings, since its texts are pick texts. The centre chooses the default
// operator for the column and type (fdoAuto without a centre), and pick texts are recoded to keys
// after parsing.
TSTFilterExpressionEh TSTColumnFilterEh::Parsed(const String& text) {
  TSTFilterExpressionEh expression;
  TField* field = FColumn ? FColumn->GetField() : nullptr;
  expression.ExpressionType = field ? STFldTypeMapEh(field->GetDataType()) : botNon;
  if (FColumn && FColumn->GetKeyList()->GetCount() > 0 && FColumn->GetPickList()->GetCount() > 0)
    expression.ExpressionType = botString;
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  TVAZideRuCenter* center = grid ? grid->GetCenter() : nullptr;
  const TSTFilterDefaultOperatorEh defaultOperator =
      center ? center->GetSTFilterDefaultOperator(grid, FColumn, expression.ExpressionType) : fdoAuto;
  ParseSTFilterExpressionEh(text, expression, defaultOperator);
  CheckRecodeKeyList(expression);
  return expression;
}

void TSTColumnFilterEh::ParseExpression(const String& text) { *FExpression = Parsed(text); }

void TSTColumnFilterEh::InternalSetExpressionStr(const String& value) {
  // Parsed first: a text the parser refuses leaves the filter as it was.
  TSTFilterExpressionEh expression = Parsed(value);
  // The typed operands are list texts; they are stored as keys.
  TranslateOperands(expression, false);
  *FExpression = expression;
  // The text is kept only once its parse has succeeded.
  FExpressionStr = value;
}

void TSTColumnFilterEh::SetExpressionStr(const String& value) {
  // Beyond storing, the grid is repainted and a visible filter editor reloads its text.
  InternalSetExpressionStr(value);
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (!grid) return;
  grid->Invalidate();
  TInplaceFilterEditEh* editor = grid->GetFilterEditor();
  if (editor && editor->GetVisible()) grid->UpdateFilterEdit(true);
}

TSTFilterExpressionEh TSTColumnFilterEh::GetExpression() const { return *FExpression; }

void TSTColumnFilterEh::SetExpression(const TSTFilterExpressionEh& value) {
  *FExpression = value;
  // The text is rebuilt from the expression so the two agree.
  FExpressionStr = GetExpressionAsString();
}

// Built again from the stored text, not from the held expression, with chosen keys in place of the
// first operand.
TSTFilterExpressionEh TSTColumnFilterEh::CurrentExpression() {
  TSTFilterExpressionEh expression = Parsed(FExpressionStr);
  TranslateOperands(expression, false);
  if (expression.Operator1 != foNon && !GetCurrentKeyField().isEmpty() && !FKeyValues.IsNull())
    expression.Operand1 = FKeyValues;
  return expression;
}

void TSTColumnFilterEh::CheckRecodeKeyList(TSTFilterExpressionEh& expression) {
  if (!FColumn) return;
  TStrings* keys = FColumn->GetKeyList();
  TStrings* picks = FColumn->GetPickList();
  if (keys->GetCount() == 0 || picks->GetCount() == 0) return;
  const auto recode = [&](TSTFilterOperatorEh op, Variant& operand) {
    // Only operators in the enumeration's range from foEqual to foNotIn compare with values that
    // can be recoded.
    if (op < foEqual || op > foNotIn) return;
    QList<Variant> items = Elements(operand);
    for (Variant& item : items) {
      // A value found in the pick list is replaced by the key at the same index; values not found
      // stay as typed. With picks Yes, No and keys 1, 0, "= No" ends with the operand "0", a
      // string from the key list.
      const int i = picks->IndexOf(VarToStr(item));
      if (i >= 0 && i < keys->GetCount()) item = Variant(keys->Get(i));
    }
    // An array operand stays an array and a single one stays single.
    operand = VarIsArray(operand) ? VarArrayOf(items) : items.first();
  };
  recode(expression.Operator1, expression.Operand1);
  recode(expression.Operator2, expression.Operand2);
}

// Empty when there is no type or no first operator. With a list source the text is only the first
// operand's values joined by commas. Otherwise each condition is its operator's text and value:
// the Null tests use the equal and not-equal symbols, and In lists put their quoted values in
// parentheses. The relation joins a second condition.
String TSTColumnFilterEh::GetExpressionAsString() {
  const TSTFilterExpressionEh& e = *FExpression;
  if (e.ExpressionType == botNon || e.Operator1 == foNon) return String();
  if (FListSource) {
    QStringList texts;
    for (const Variant& item : Elements(e.Operand1)) texts << VarToStr(item);
    return texts.join(QLatin1Char(','));
  }
  const auto condition = [](TSTFilterOperatorEh op, const Variant& operand) -> String {
    if (op == foNull) return STFilterOperatorsStrMapEh(foEqual) + QLatin1String("Null");
    if (op == foNotNull) return STFilterOperatorsStrMapEh(foNotEqual) + QLatin1String("Null");
    if (op == foIn || op == foNotIn) {
      QStringList values;
      for (const Variant& item : Elements(operand)) values << ConditionValueText(item, true);
      return STFilterOperatorsStrMapEh(op) + QLatin1String(" (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return STFilterOperatorsStrMapEh(op) + QLatin1Char(' ') + ConditionValueText(operand, false);
  };
  String result = condition(e.Operator1, e.Operand1);
  if (e.Relation != foNon)
    result += QLatin1Char(' ') + STFilterOperatorsStrMapEh(e.Relation) + QLatin1Char(' ') +
              condition(e.Operator2, e.Operand2);
  return result;
}

// Values are turned into their list texts first. A text is quoted where the parser would read it
// otherwise: a leading or trailing space, a leading quote, a comma inside an In list, or the word
// OR or AND alone or at its end. So "Rock and" comes out as 'Rock and'.
String TSTColumnFilterEh::GetOperandAsString(TSTFilterOperatorEh op, const Variant& value) {
  QStringList texts;
  for (const Variant& item : Elements(TranslateThroughList(value, true))) {
    const String text = VarToStr(item);
    const String upper = text.toUpper();
    const bool quote = ((op == foIn || op == foNotIn) && text.contains(QLatin1Char(','))) ||
                       text.startsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char('\'')) ||
                       text.endsWith(QLatin1Char(' ')) || upper == QLatin1String("OR") ||
                       upper == QLatin1String("AND") || upper.endsWith(QLatin1String(" OR")) ||
                       upper.endsWith(QLatin1String(" AND"));
    texts << (quote ? Quoted(text) : text);
  }
  return texts.join(QLatin1Char(','));
}

void TSTColumnFilterEh::SetKeyListValues(const String& text, const Variant& keys) {
  // The old condition is cleared first, which also repaints; null keys then leave no condition.
  SetExpressionStr(String());
  if (keys.IsNull()) {
    FKeyValues = Null();
    return;
  }
  TSTFilterExpressionEh expression;
  expression.ExpressionType = botString;
  expression.Operator1 = foIn;
  expression.Operand1 = text;
  // The whole text is a single In operand, and the keys are kept beside it; they are stored after
  // SetExpression so the text is rebuilt from the operand alone.
  SetExpression(expression);
  FKeyValues = keys;
}

void TSTColumnFilterEh::SetKeysFromListValues(const QList<Variant>& values) {
  TDataSet* list = FListSource ? FListSource->GetDataSet() : nullptr;
  if (!list || !list->GetActive() || FListField.isEmpty()) return;
  // Without a key field the list field's own values are the keys.
  const String keyField = FKeyField.isEmpty() ? FListField : FKeyField;
  Variant keys = VarArrayCreate({0, int(values.size()) - 1}, varVariant);
  QStringList texts;
  for (int i = 0; i < values.size(); ++i) {
    VarArrayPut(keys, list->Lookup(FListField, values[i], keyField), {i});
    texts << QLatin1Char('\'') + VarToStr(values[i]) + QLatin1Char('\'');
  }
  SetKeyListValues(texts.join(QLatin1Char(',')), keys);
}

// Each call builds a new value list bound to the list dataset's field. It is null when the grid is
// inactive, the list dataset is missing or closed, or the field is not found.
IMemTableDataFieldValueListEhPtr TSTColumnFilterEh::GetFieldValueList() {
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (!grid || !grid->GetDataLink()->GetActive()) return nullptr;
  TDataSet* list = FListSource ? FListSource->GetDataSet() : nullptr;
  if (!list || !list->GetActive()) return nullptr;
  const String fieldName = FListField.isEmpty() ? FColumn->GetFieldName() : FListField;
  if (!list->FindField(fieldName)) return nullptr;
  auto values = std::make_shared<TDatasetFieldValueListEh>();
  values->SetFieldName(fieldName);
  values->SetDataSet(list);
  return values;
}

void TSTColumnFilterEh::Clear() {
  // The keys go before the text, so the editor reloaded by SetExpressionStr shows a plain empty
  // text.
  FKeyValues = Null();
  SetExpressionStr(String());
}

// Values come from an In condition, or from one equality or two joined by OR; any other condition
// leaves the checks alone. Check states grow with zeros to the item count, and entries are only
// ever set, never cleared.
void TSTColumnFilterEh::UpdateValuesCheckingStateFromFilter(TStrings* items) {
  const TSTFilterExpressionEh& e = *FExpression;
  QList<Variant> values;
  if (e.Operator1 == foIn) {
    values = Elements(e.Operand1);
  } else if (e.Operator1 == foEqual) {
    values.append(e.Operand1);
    if (e.Relation == foOR && e.Operator2 == foEqual) values.append(e.Operand2);
  } else {
    return;
  }
  const bool listed = !GetCurrentKeyField().isEmpty() && GetCurrentListDataSet() && !GetCurrentListField().isEmpty();
  QStringList texts;
  // Values are compared as list texts when the column shows a list.
  for (const Variant& value : values) texts << VarToStr(listed ? TranslateThroughList(value, true) : value);
  // A key-list column stores keys; its list shows the pick-list texts.
  if (FColumn && FColumn->GetKeyList()->GetCount() > 0 && FColumn->GetPickList()->GetCount() > 0) {
    for (String& text : texts) {
      const int i = FColumn->GetKeyList()->IndexOf(text);
      if (i >= 0 && i < FColumn->GetPickList()->GetCount()) text = FColumn->GetPickList()->Get(i);
    }
  }
  // Only items carrying the value-entry marker object can be checked; command items are left out.
  if (int(FCheckStates.size()) < items->GetCount()) FCheckStates.resize(items->GetCount(), 0);
  TPopupListboxItemEhData* data = FilterListDataItem();
  for (int i = 0; i < items->GetCount(); ++i)
    if (items->GetObject(i) == data && texts.contains(items->Get(i))) FCheckStates[i] = 1;
}

// Checked value entries become a condition: one gives = 'A', two give in ('A','B'), none give an
// empty text that clears the filter.
void TSTColumnFilterEh::UpdateFilterFromValuesCheckingState(TStrings* items) {
  TPopupListboxItemEhData* data = FilterListDataItem();
  QStringList values;
  for (int i = 0; i < items->GetCount() && i < int(FCheckStates.size()); ++i)
    if (FCheckStates[i] == 1 && items->GetObject(i) == data) values << Quoted(items->Get(i));
  String text;
  if (values.size() == 1)
    text = QLatin1Char('=') + values.first();
  else if (values.size() > 1)
    text = QLatin1String("in (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
  InternalSetExpressionStr(text);
  TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (!grid) return;
  grid->Invalidate();
  TInplaceFilterEditEh* editor = grid->GetFilterEditor();
  // The editor's text is replaced only when it edits this column; with instant apply the filter
  // reaches the dataset at once.
  if (editor && editor->GetVisible() && editor->GetColumn() == FColumn) editor->SetText(FExpressionStr);
  if (grid->GetSTFilter()->GetInstantApply()) grid->SetDataFilter();
}

// ---- the grid's filter row ----

bool TCustomVAZideRu::CanFilterCol(int dataCol) {
  // Filterable means the column and its filter are visible and the filter row lies under the
  // titles.
  if (dataCol < 0 || dataCol >= FColumns->GetCount()) return false;
  TColumnEh* column = FColumns->GetColumn(dataCol);
  return column->GetVisible() && column->GetSTFilter()->GetVisible() &&
         FSTFilter->GetLocation() == stflUnderTitleFilterEh;
}

String TCustomVAZideRu::GetFilterValue(int dataCol) {
  if (dataCol < 0 || dataCol >= FColumns->GetCount()) return String();
  TColumnEh* column = FColumns->GetColumn(dataCol);
  // A column with no field shows no condition.
  return column->GetFieldName().isEmpty() ? String() : column->GetSTFilter()->GetExpressionStr();
}

void TCustomVAZideRu::SetFilterValue(int dataCol) {
  // Copies the editor's text into the column's condition; without an editor or a field nothing is
  // stored.
  if (dataCol < 0 || dataCol >= FColumns->GetCount() || !FFilterEdit) return;
  TColumnEh* column = FColumns->GetColumn(dataCol);
  if (column->GetFieldName().isEmpty()) return;
  TSTColumnFilterEh* filter = column->GetSTFilter();
  // A key-list choice keeps its keys while the text is the one the choice wrote.
  if (!filter->GetKeyValues().IsNull() && FFilterEdit->GetText() == filter->GetExpressionStr()) return;
  filter->InternalSetExpressionStr(FFilterEdit->GetText());
}

void TCustomVAZideRu::SetFilterEditMode(bool value) {
  if (value)
    StartEditFilter(GetSelectedIndex());
  else
    StopEditFilter();
}

// The editor shows only in filter mode while no selection exists.
bool TCustomVAZideRu::CanFilterEditShow() { return FFilterEditMode && FSelection->GetSelectionType() == gstNon; }

// The filter row is the row just above the first data row: with two top rows before the data it is
// row 1.
bool TCustomVAZideRu::CheckCellFilter(TColumnEh*, int row, TPoint) { return row + 1 == GetTopDataOffset(); }

TInplaceFilterEditEh* TCustomVAZideRu::CreateFilterEditor() { return new TInplaceFilterEditEh(this); }

TRect TCustomVAZideRu::FilterCellRect(int dataCol) {
  const int filterRow = GetTopDataOffset() - 1;
  TRect r = FRowPanel->GetActive() ? ScrolledRowPanelCellRect(filterRow, FColumns->GetColumn(dataCol))
                                   : CellRect(DataToRawColumn(dataCol), filterRow);
  // One pixel in from the left grid line.
  ++r.Left;
  return r;
}

TRect TCustomVAZideRu::FilterTitleCellRect(TColumnEh* column) {
  if (!FRowPanel->GetActive()) return CellRect(DataToRawColumn(column->GetIndex()), 0);
  return ScrolledRowPanelCellRect(0, column);
}

// The column's panel cell is placed inside the row's one wide cell and then shifted left by the
// horizontal scroll position.
TRect TCustomVAZideRu::ScrolledRowPanelCellRect(int aRow, TColumnEh* column) {
  // The panel scrolls by pixels inside its one wide cell.
  TRect r = RowPanelCellRectEh(CellRect(FIndicatorOffset, aRow), column->GetRowPanelCell());
  OffsetRect(r, -GetHorzScrollPos(), 0);
  return r;
}

void TCustomVAZideRu::DrawSubTitleAsRowPanel(int aRow, const TRect& aRect, TGridDrawState aState) {
  DrawTitlePanelRow(aRect, [&](int i, const TRect& r) { DrawSubTitleCell(i + FIndicatorOffset, aRow, r, aState); });
}

// Creates the editor once, posts a pending record edit, scrolls the column into view and shows the
// editor loaded for it. A grid that selects rows scrolls by its left column; any other grid makes
// the column current.
void TCustomVAZideRu::StartEditFilter(int dataCol) {
  if (!FSTFilter->GetVisible() || !CanFilterCol(dataCol)) return;
  if (FDataLink->GetActive() && GetDataSet()) GetDataSet()->CheckBrowseMode();
  if (!FFilterEdit) {
    FFilterEdit = CreateFilterEditor();
    FFilterEdit->SetVisible(false);
    FFilterEdit->SetParent(this);
    IInplaceEditEh* inplace = FFilterEdit;
    inplace->SetInplaceEditHolder(this);
    inplace->SetBorderStyle(bsNone);
    inplace->SetFont(GetFont());
    inplace->GetFont()->SetColor(TColor(0xFF0000));
    inplace->SetColor(ApproximateColor(clWindow, GetFixedColor(), 8));
    inplace->SetOnKeyPress([this](TObject* sender, Char& key) { OnFilterKeyPress(sender, key); });
    inplace->SetOnExit([this](TObject* sender) { FilterExit(sender); });
    FFilterEdit->SetFlat(GetFlat());
  }
  // The old column's text is stored while FFilterCol still names it.
  if (FFilterCol != dataCol && FFilterEdit->GetVisible()) HideFilterEdit();
  FFilterCol = dataCol;
  FLastFilterCol = dataCol;
  FFilterEditMode = true;
  HideEditor();
  const int rawCol = DataToRawColumn(dataCol);
  if (FOptions.Contains(dgRowSelect)) {
    if (rawCol < GetLeftCol()) {
      // Scrolling left never goes past the fixed columns.
      SetLeftCol(std::max(rawCol, GetFixedCols()));
    } else {
      while (rawCol >= GetLeftCol() + GetVisibleColCount() && GetLeftCol() < rawCol) SetLeftCol(GetLeftCol() + 1);
    }
  } else if (GetSelectedIndex() != dataCol) {
    MoveCol(dataCol, 0, false);
  }
  InvalidateRow(GetTopDataOffset() - 1);
  UpdateFilterEdit(true);
}

// Skipped while filter updates are held. When filtering here is no longer possible, filter mode
// ends. While the column's filter is executing the editor is only moved. With reset it is
// reloaded, focused and fully selected.
void TCustomVAZideRu::UpdateFilterEdit(bool reset) {
  if (FSTFilter->GetUpdateCount() > 0 || !FFilterEdit) return;
  if (!FSTFilter->GetVisible() || FSTFilter->GetLocation() != stflUnderTitleFilterEh || !CanFilterCol(FFilterCol) ||
      !FFilterEditMode) {
    SetFilterEditMode(false);
    return;
  }
  const TRect rect = FilterCellRect(FFilterCol);
  TColumnEh* column = FColumns->GetColumn(FFilterCol);
  if (column->GetSTFilter()->GetExecuting()) {
    FFilterEdit->Move(rect);
    return;
  }
  if (!CanFilterEditShow()) {
    HideFilterEdit();
    return;
  }
  if (reset) {
    UpdateFilterEditProps(FFilterCol);
    FFilterEdit->Move(rect);
    // The focus is taken when the grid holds it or the editor does not.
    if (Focused() || !FFilterEdit->Focused()) FFilterEdit->SetFocus();
    FFilterEdit->SelectAll();
    FFilterEdit->Perform(EM_SCROLLCARET, 0, 0);
    return;
  }
  FFilterEdit->Move(rect);
}

// A drop-down width or row count of zero or less gives 100 pixels and 17 rows.
void TCustomVAZideRu::UpdateFilterEditProps(int dataCol) {
  if (!FFilterEdit || dataCol < 0 || dataCol >= FColumns->GetCount()) return;
  TColumnEh* column = FColumns->GetColumn(dataCol);
  TSTColumnFilterEh* filter = column->GetSTFilter();
  FFilterEdit->SetColumn(column);
  FFilterEdit->GetItems()->Clear();
  FFilterEdit->OnCloseUp = [this](TObject* sender, bool accept) { OnFilterCloseUp(sender, accept); };
  FFilterEdit->OnClosingUp = [this](TObject* sender, bool& accept) { OnFilterClosingUp(sender, accept); };
  FFilterEdit->OnGetItemsRequest = [this](TObject* sender) { OnFilterGetItemsList(sender); };
  FFilterEdit->OnButtonClick = nullptr;
  FFilterEdit->GetEditButton()->SetVisible(true);
  FFilterEdit->GetDropDownBox()->SetSizable(true);
  // With chosen keys the editor holds the keys and shows their text.
  if (!filter->GetCurrentKeyField().isEmpty() && !filter->GetKeyValues().IsNull())
    FFilterEdit->SetValueAndText(filter->GetKeyValues(), filter->GetExpressionStr());
  else
    FFilterEdit->SetText(filter->GetExpressionStr());
  FFilterEdit->GetDropDownBox()->SetWidth(filter->GetDropDownWidth() > 0 ? filter->GetDropDownWidth() : 100);
  FFilterEdit->GetDropDownBox()->SetRows(filter->GetDropDownRows() > 0 ? filter->GetDropDownRows() : 17);
}

void TCustomVAZideRu::StopEditFilter() {
  // Nothing stops while filter updates are held; hiding stores the typed text.
  if (FSTFilter->GetUpdateCount() > 0) return;
  HideFilterEdit();
  if (FFilterEditMode) {
    FFilterEditMode = false;
    InvalidateRow(GetTopDataOffset() - 1);
  }
  // Once the grid is being destroyed, its own editor is left alone.
  if (IsDestroying()) return;
  UpdateEditorMode();
}

void TCustomVAZideRu::UpdateEditorMode() {
  if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode)
    ShowEditor();
  else
    HideEditor();
}

void TCustomVAZideRu::HideFilterEdit() {
  if (!FFilterEdit || !FFilterEdit->GetVisible()) return;
  // The text is taken first: a text the parser refuses stays in the visible editor.
  const int dataCol = FFilterCol;
  SetFilterValue(dataCol);
  // The focus returns to the grid before the editor hides.
  if (FFilterEdit->Focused() && GetVisible() && CanFocus()) SetFocus();
  FFilterEdit->Hide();
  FFilterEdit->SetColumn(nullptr);
  if (dataCol >= 0 && dataCol < FColumns->GetCount())
    InvalidateCell(DataToRawColumn(dataCol), GetTopDataOffset() - 1);
}

// The typed text is stored first so the applied conditions include it. The guard restores the left
// column, reloads the editor, recalculates the sums and repaints even when applying throws.
void TCustomVAZideRu::SetDataFilter() {
  if (FFilterEditMode && FFilterEdit && FFilterEdit->GetVisible()) SetFilterValue(FFilterCol);
  const int leftCol = GetLeftCol();
  auto restore = Finally([&] {
    if (leftCol < GetColCount() && leftCol != GetLeftCol()) SetLeftCol(leftCol);
    UpdateFilterEdit(true);
    if (FSumList->GetActive()) FSumList->RecalcAll();
    Invalidate();
  });
  if (OnApplyFilter)
    OnApplyFilter(this);
  else
    DefaultApplyFilter();
}

void TCustomVAZideRu::DefaultApplyFilter() {
  // Without a centre no filter reaches the dataset.
  if (FCenter) FCenter->ApplyFilter(this);
}

void TCustomVAZideRu::ClearFilter() {
  // The conditions are cleared but not applied to the dataset.
  StopEditFilter();
  for (int i = 0; i < FColumns->GetCount(); ++i) FColumns->GetColumn(i)->GetSTFilter()->Clear();
  Invalidate();
}

void TCustomVAZideRu::OnFilterChange(TObject*) {
  if (FFilterCol >= 0) SetFilterValue(FFilterCol);
}

void TCustomVAZideRu::ShowFilterEditorChar(Char ch) {
  // A visible editor keeps what was typed so far.
  if (!FFilterEdit || !FFilterEdit->GetVisible()) UpdateFilterEdit(true);
  if (FFilterEdit && FFilterEdit->GetVisible()) FFilterEdit->TypeChar(ch);
}

// Clears the text of a DB edit sender; every click is marked handled.
void TCustomVAZideRu::FilterButtonClick(TObject* sender, bool& handled) {
  if (auto* edit = dynamic_cast<TCustomDBEditEh*>(sender)) {
    edit->Clear();
    edit->SetText(String());
  }
  handled = true;
}

void TCustomVAZideRu::OnFilterEditButtonClick(TObject*, bool&) {}

void TCustomVAZideRu::FilterExit(TObject*) {}

// Returns true when the action finishes and false after its error was shown. Without an
// Application the error is thrown on, and only std::exception is caught.
bool TCustomVAZideRu::GuardFilterInput(const std::function<void()>& action) {
  // A key or a click is the end of the road for an error: past the grid's handlers it would
  // leave the message loop, so it goes to the application's handler here.
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    if (!Application) throw;
    // The refused text stays in the editor, which keeps the input.
    if (FFilterEdit && FFilterEdit->GetVisible()) {
      FFilterEdit->SetFocus();
      FFilterEdit->SelectAll();
    }
    Application->HandleException(this, e);
    return false;
  }
}

void TCustomVAZideRu::GetMouseDownInfo(TPoint& pt, DWORD& time) {
  pt = ClientToScreen(FDownPoint);
  time = FMouseDownTime;
  // The time is reset so a press is reported once.
  FMouseDownTime = 0;
}

// ---- keys of the filter editor ----

int TCustomVAZideRu::NextFilterCol(int from, int direction, bool wrap) {
  // Returns the next filterable column after from in the given direction, or -1. With wrap the
  // search passes the end once: from 3 of 4 columns it tries 0, 1 and 2, and gives -1 on coming
  // back to 3.
  const int count = FColumns->GetCount();
  int i = from;
  bool wrapped = false;
  for (;;) {
    i += direction;
    if (i < 0 || i >= count) {
      if (!wrap || wrapped) return -1;
      wrapped = true;
      i = direction > 0 ? -1 : count;
      continue;
    }
    if (i == from) return -1;
    if (CanFilterCol(i)) return i;
  }
}

// Keys for a column move are zeroed so the editor does not handle them too; keys go to the open
// list untouched.
void TCustomVAZideRu::InplaceEditKeyDown(TControl* control, WORD& key, TShiftState shift) {
  if (control != FFilterEdit || !FFilterEdit) return;
  if (FFilterEdit->GetListVisible()) return;
  // Mirrored first, so Left and Right follow the screen.
  if (UseRightToLeftAlignment()) key = MirroredArrowKey(key);
  const auto moveTo = [&](int dataCol) {
    key = 0;
    if (dataCol >= 0) GuardFilterInput([&] { StartEditFilter(dataCol); });
  };
  switch (key) {
    case VK_TAB:
      // Without dgTabs, Tab is left to the default handling.
      if (!FOptions.Contains(dgTabs)) return;
      moveTo(NextFilterCol(FFilterCol, shift.Contains(ssShift) ? -1 : 1, true));
      return;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT: {
      const TFilterColStep step = FilterColStepForKey(key, shift.Contains(ssCtrl), FilterTextEnds(*FFilterEdit),
                                                      FFilterCol, FColumns->GetCount());
      if (step.Moves) moveTo(NextFilterCol(step.From, step.Direction, false));
      return;
    }
    case VK_UP:
      // Up without modifiers is swallowed: the filter row is the top.
      if (shift.Empty()) key = 0;
      return;
    case VK_DOWN:
      // Only plain Down or Ctrl+Down, and only with an active data link.
      if (!(shift.Empty() || shift == TShiftState{ssCtrl}) || !FDataLink->GetActive()) return;
      {
        // Down leaves the filter row for the data: the edited column, and the top row without Ctrl.
        const int dataCol = FFilterCol;
        key = 0;
        if (!GuardFilterInput([&] { StopEditFilter(); })) return;
        if (dataCol >= 0 && dataCol < FColumns->GetCount() && !FOptions.Contains(dgRowSelect))
          MoveCol(dataCol, 0, false);
        // Plain Down lands on the first data row on screen.
        if (shift.Empty() && GetRow() != GetTopRow()) MoveBy(GetTopRow() - GetRow());
        if (CanFocus()) SetFocus();
      }
      return;
    case VK_F2:
      // F2 drops the selection, leaving the caret for editing.
      FFilterEdit->Deselect();
      key = 0;
      return;
    default: return;
  }
}

void TCustomVAZideRu::InplaceEditKeyPress(TControl* control, Char& key) {
  // The Tab character is dropped so it is not typed into the text.
  if (control == FFilterEdit && key == QChar(9)) key = QChar(0);
}

void TCustomVAZideRu::OnFilterKeyPress(TObject*, Char& key) {
  // Enter applies all conditions to the dataset.
  if (key == QChar(13)) {
    key = QChar(0);
    GuardFilterInput([&] { SetDataFilter(); });
    return;
  }
  // Ctrl+Space on a command of the open list runs it (a value entry toggles, keeping the others).
  if (key == QChar(' ') && GetKeyState(VK_CONTROL) < 0 && FFilterEdit && FFilterEdit->GetListVisible()) {
    TPopupListboxEh* list = FFilterEdit->GetPopupList();
    const int index = list->GetItemIndex();
    TPopupListboxItemEh* item = list->SpecialItem(index);
    if (!item) return;
    key = QChar(0);
    // Set before the command runs so checks of other entries stay.
    if (TColumnEh* column = FFilterEdit->GetColumn()) column->GetSTFilter()->SetKeepOtherChecks(true);
    if (item->CloseOnExecute(list, index)) {
      FFilterEdit->CloseUp(true);
      return;
    }
    item->Execute(list, index, TPoint(-1, -1), TShiftState());
    list->SetItemIndex(index);
  }
}

// ---- keys and clicks of the grid that reach the filter row ----

bool TCustomVAZideRu::FilterKeyDown(WORD& key, TShiftState shift) {
  // Returns true when the key was used by the filter list or led into the filter row.
  if (FInTitleFilterListboxVisible && FInTitleFilterListbox) {
    // The list does not take the focus: the grid hands it the keys while it is open.
    switch (key) {
      case VK_ESCAPE:
      case VK_RETURN: {
        const bool accept = key == VK_RETURN;
        key = 0;
        InTitleFilterListboxCloseUp(accept);
        return true;
      }
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_HOME:
      case VK_END:
        FInTitleFilterListbox->Perform(WM_KEYDOWN, key, 0);
        key = 0;
        return true;
      case VK_SPACE: {
        key = 0;
        Char space = QChar(' ');
        if (FInTitleFilterListbox->OnKeyPress) FInTitleFilterListbox->OnKeyPress(FInTitleFilterListbox, space);
        return true;
      }
      default: break;
    }
  }
  if (key != VK_UP || !FSTFilter->GetVisible() || FSTFilter->GetLocation() != stflUnderTitleFilterEh ||
      !FDataLink->GetActive() || !GetDataSet())
    return false;
  // Grouped rows are not in the dataset's order: the first row of the grid is the top there.
  const bool atTop = FDataGrouping->IsGroupingWorks() ? GetRow() == GetTopDataOffset() : GetDataSet()->Bof();
  // Up enters the filter row only from the top row, or with Ctrl from any row.
  if (!atTop && !shift.Contains(ssCtrl)) return false;
  key = 0;
  if (!FOptions.Contains(dgRowSelect)) {
    StartEditFilter(GetSelectedIndex());
    return true;
  }
  // A row-selecting grid has no current column: the last filter column edited, when on screen.
  const int firstVisible = RawToDataColumn(GetLeftCol());
  const int lastVisible = RawToDataColumn(GetLeftCol() + GetVisibleColCount() - 1);
  int from = FLastFilterCol;
  // A last column off screen gives way to the first visible one.
  if (from < firstVisible || from > lastVisible) from = firstVisible;
  // A column that cannot be filtered hands over to the next one to the right, without wrapping.
  const int dataCol = CanFilterCol(from) ? from : NextFilterCol(from, 1, false);
  if (dataCol >= 0) StartEditFilter(dataCol);
  return true;
}

// A left press in the filter row opens the editor for the column under the point, and a press on
// the button area also drops the list down. Once the cell is taken the press counts as handled,
// even if opening failed.
bool TCustomVAZideRu::MouseDownInFilterCell(TMouseButton button, TShiftState, int x, int y, const TGridCoord& cell) {
  if (button != mbLeft || !FSTFilter->GetVisible() || FSTFilter->GetLocation() != stflUnderTitleFilterEh ||
      cell.X < FIndicatorOffset || cell.Y != GetTopDataOffset() - 1)
    return false;
  int dataCol = RawToDataColumn(cell.X);
  TRect r;
  if (FRowPanel->GetActive()) {
    // The filter row of a panel grid is a panel too: the column is the panel cell under the point.
    const TRect row = CellRect(cell.X, cell.Y);
    TColumnEh* column = GetColumnInRowPanelAtPos(TPoint(x - row.Left, y - row.Top), true);
    if (!column) return false;
    dataCol = column->GetIndex();
    r = RowPanelCellRectEh(row, column->GetRowPanelCell());
  } else {
    r = CellRect(cell.X, cell.Y);
  }
  if (dataCol < 0 || dataCol >= FColumns->GetCount()) return false;
  TColumnEh* column = FColumns->GetColumn(dataCol);
  if (!CheckCellFilter(column, cell.Y, TPoint(x, y)) || !CanFilterCol(dataCol) || Sizing(x, y)) return false;
  const int buttonWidth = GetFlat() ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
  // The button sits at the cell's right edge, or at its left edge in a right-to-left grid.
  const bool onButton = UseRightToLeftAlignment() ? x < r.Left + buttonWidth : x >= r.Right - buttonWidth;
  if (!GuardFilterInput([&] { StartEditFilter(dataCol); })) return true;
  if (onButton && FFilterEdit && FFilterEdit->GetVisible()) FFilterEdit->DropDown();
  return true;
}

bool TCustomVAZideRu::MouseDownInTitleFilterButton(TMouseButton button, TShiftState, int x, int y,
                                                   TColumnEh* column) {
  if (button != mbLeft || !column || !FSTFilter->GetVisible() || FSTFilter->GetLocation() != stflInTitleFilterEh ||
      !column->GetSTFilter()->GetVisible() || !FOptions.Contains(dgTitles))
    return false;
  const TRect r = FilterTitleCellRect(column);
  // The button area is at most half the title cell's width.
  const int width = std::min(column->GetTitle()->GetFilterButtonAreaWidth(), r.Width() / 2);
  const bool hit = UseRightToLeftAlignment() ? x < r.Left + width : x >= r.Right - width;
  if (width <= 0 || !hit || y < r.Top || y >= r.Bottom) return false;
  // A press on the button of the list that is open, or that this press just closed, closes it; any
  // other press opens the list.
  const bool wasOpen = (FInTitleFilterListboxVisible && FInTitleFilterColumn == column && !FInTitleFilterGroupLevel) ||
                       (FFilterListClosedByPressColumn == column && !FFilterListClosedByPressLevel);
  // Cleared so the next press opens the list again.
  FFilterListClosedByPressColumn = nullptr;
  if (wasOpen)
    InTitleFilterListboxCloseUp(false);
  else
    InTitleFilterListboxDropDown(column);
  // Held after closing the list: closing cancels the grid's mouse state.
  FVAZideRuState = dgsTitleFilterButtonDown;
  FFilterButtonDownCol = column->GetIndex();
  FFilterButtonDownLevel = nullptr;
  InvalidateTitle();
  return true;
}

// The drop-down button takes at most half the cell's width and at most the cell's height, and the
// text fills the rest. The button is painted solid for the column being edited, faint otherwise,
// and fainter still at design time.
void TCustomVAZideRu::DrawFilterRowCell(TColumnEh* column, const TRect& aRect, TColor background) {
  TCanvas* canvas = CellCanvas();
  TRect textRect = aRect;
  if (column->GetSTFilter()->DropDownButtonVisible()) {
    const int buttonWidth = std::min(GetFlat() ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL), aRect.Width() / 2);
    const int buttonHeight = std::min(GetEditButtonHeight() > 0 ? GetEditButtonHeight() : aRect.Height(), aRect.Height());
    TRect button(aRect.Right - buttonWidth, aRect.Top, aRect.Right, aRect.Top + buttonHeight);
    if (UseRightToLeftAlignment()) button = TRect(aRect.Left, aRect.Top, aRect.Left + buttonWidth, aRect.Top + buttonHeight);
    const bool editing = FFilterEditMode && FFilterCol == column->GetIndex();
    const int transparency = InState(csDesigning) ? 30 : editing ? 0 : 80;
    PaintInplaceButton(column, canvas, ebsDropDownEh, button, aRect, 0, false, GetFlat(), true, background, nullptr,
                       transparency);
    if (UseRightToLeftAlignment())
      textRect.Left = button.Right;
    else
      textRect.Right = button.Left;
  }
  canvas->GetBrush()->SetColor(background);
  // The shown text is the column's stored condition text.
  WriteTextEh(canvas, textRect, false, 1, 1, GetFilterValue(column->GetIndex()), taLeftJustify, column->GetLayout(),
              false, false, 0, 0, UseRightToLeftAlignment());
}
