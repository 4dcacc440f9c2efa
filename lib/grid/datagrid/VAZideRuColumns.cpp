// The data grid's column: field binding, the overridable settings that follow the grid, the
// column defaults or the field until assigned, the cell text (DisplayText, EditText), check-box
// states, stepping a value, editing rules and writing a value back into the field.
#include "grid/datagrid/VAZideRu.h"

#include "classes/Filer.h"
#include "db/DBErrors.h"
#include "system/DateTime.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

/// A memo's whole text as the editor holds it: every line break as CR LF.
String MemoEditText(const TField* f) {
  // The order matters: CR LF pairs become LF first, so the final LF to CR LF pass cannot double
  // them. For example "a\rb\r\nc" becomes "a\r\nb\r\nc".
  String text = f->GetAsString();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

bool IsWordWrapType(TFieldType t) {
  return t == ftString || t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftWideString || t == ftOraClob;
}

bool IsCheckNumericType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

// Steps a key column to the next (or previous) key of its list, wrapping at either end.
bool StepKeyListValue(TColumnEh* column, TField* f, bool forward) {
  TStrings* keys = column->GetKeyList();
  if (keys->GetCount() == 0) return false;
  // With three keys, forward from index 2 or from a text not in the list (-1) lands on 0; backward
  // from 0 or -1 lands on 2.
  int i = keys->IndexOf(f->GetText());
  if (forward)
    i = (i < 0 || i >= keys->GetCount() - 1) ? 0 : i + 1;
  else
    i = (i <= 0) ? keys->GetCount() - 1 : i - 1;
  column->UpdateDataValues(column->GetGrid()->GetGridEditText(), Variant(keys->Get(i)), false);
  return true;
}

// Steps a pick-list column to the neighbouring item; a wrap past either end writes the item's text
// straight into the field.
void StepPickListValue(TColumnEh* column, TField* f, bool forward) {
  TStrings* pick = column->GetPickList();
  int i = pick->IndexOf(f->GetText());
  bool wrap = false;
  if (forward) {
    // A wrap covers both running off an end and a current text not found in the list.
    wrap = i < 0 || i >= pick->GetCount() - 1;
    i = wrap ? 0 : i + 1;
  } else {
    wrap = i <= 0;
    i = wrap ? pick->GetCount() - 1 : i - 1;
  }
  if (wrap)
    f->SetText(pick->Get(i));
  else
    column->UpdateDataValues(pick->Get(i), Variant(pick->Get(i)), true);
}

// Steps a lookup column to the neighbouring record of its lookup dataset, wrapping at either end;
// a key not found there starts from the first record.
bool StepLookupValue(TColumnEh* column, TField* f, bool forward) {
  TDataSet* l = f->GetLookupDataSet();
  if (!l) return false;
  Variant key = f->GetDataSet()->GetFieldValue(f->GetKeyFields());
  // Locate puts the lookup dataset on the current key's record, so Next and Prior move from it; a
  // null key or a failed Locate starts from the first record.
  if (key.IsNull() || !l->Locate(f->GetLookupKeyFields(), key, {})) {
    l->First();
  } else if (forward) {
    l->Next();
    if (l->Eof()) l->First();
  } else {
    l->Prior();
    if (l->Bof()) l->Last();
  }
  // With useText false, UpdateDataValues writes the key into the key fields, as the field is a
  // lookup; the lookup's result text is then set on the field.
  column->UpdateDataValues(String(), l->GetFieldValue(f->GetLookupKeyFields()), false);
  f->SetText(l->FieldByName(f->GetLookupResultField())->GetText());
  return true;
}

// Adds the increment to a numeric field; a null one steps from zero. Other types take no step.
bool StepNumericValue(TField* f, double increment) {
  TFieldType t = f->GetDataType();
  // ftWord is stepped here though the check-box numeric types leave it out.
  if (!(t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
        t == ftFMTBcd))
    return false;
  // Starting a null at minus the increment makes it become exactly 0: increment 1 turns null into
  // 0 and 5 into 6.
  double old = f->IsNull() ? -increment : f->GetAsFloat();
  f->SetAsFloat(old + increment);
  return true;
}

}  // namespace

// ---- construction ----

TColumnEh::TColumnEh(TCollection* collection) : TCollectionItem(nullptr) {
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(collection);
  TCustomVAZideRu* grid = columns ? columns->GetGrid() : nullptr;
  // The grid's layout is held until the column is built; Finally ends it even if a constructor
  // below throws.
  if (grid) grid->BeginLayout();
  auto endLayout = Finally([&] {
    if (grid) grid->EndLayout();
  });
  FFont = std::make_unique<TFont>();
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  FTitle.reset(CreateTitle());
  FFooter.reset(CreateFooter());
  FFooters.reset(CreateFooters());
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChangedInternal = [this](TEditButtonEh*) { Changed(false); };
  FDropDownSpecRow = std::make_unique<TSpecRowEh>(nullptr);
  FDropDownBox = std::make_unique<TColumnDropDownBoxEh>(this);
  FMRUList = std::make_unique<TMRUListEh>(this);
  FSTFilter.reset(CreateSTFilter());
  // The collection is set only after the sub-objects exist, and before the default font and width
  // are read, as both reach the grid through the collection.
  SetCollection(collection);
  {
    // FFontUpdating makes FontChanged ignore this copy, so taking the grid's font does not mark
    // cvFont as assigned.
    FFontUpdating = true;
    auto restore = Finally([&] { FFontUpdating = false; });
    if (TFont* d = DefaultFont()) FFont->Assign(d);
  }
  // DefaultWidth needs the grid, so the base width for auto-fit is taken only now that the
  // collection is set.
  FAutoFitBaseWidth = GetWidth();
}

TColumnEh::~TColumnEh() {
  // The grid's sort-marked and visible column lists, and the collection's current-column
  // reference, drop this column so none keeps a pointer to it after destruction.
  if (TCustomVAZideRu* grid = GetGrid()) {
    grid->GetSortMarkedColumns()->Remove(this);
    if (grid->GetVisibleColumns()) grid->GetVisibleColumns()->Remove(this);
  }
  if (auto* columns = dynamic_cast<TDBGridColumnsEh*>(GetCollection()))
    if (columns->GetCurrentColumnRef() == this) columns->SetCurrentColumnRef(nullptr);
  SetCollection(nullptr);
  FFooters.reset();
  FFooter.reset();
}

TColumnTitleEh* TColumnEh::CreateTitle() { return new TColumnTitleEh(this); }
TColumnFooterEh* TColumnEh::CreateFooter() { return new TColumnFooterEh(this); }
TColumnFootersEh* TColumnEh::CreateFooters() { return new TColumnFootersEh(this); }
TSTColumnFilterEh* TColumnEh::CreateSTFilter() { return new TSTColumnFilterEh(this); }
TEditButtonsEh* TColumnEh::CreateEditButtons() {
  return new TEditButtonsEh(this, TCollectionItemClass::Of<TVisibleEditButtonEh>());
}

TCustomVAZideRu* TColumnEh::GetGrid() const {
  TCollection* collection = GetCollection();
  if (!collection) return nullptr;
  // Every column property a cell's paint reads asks for the grid: the columns' own class is
  // checked first, a comparison where the cast walks the class tree.
  auto* columns = typeid(*collection) == typeid(TDBGridColumnsEh) ? static_cast<TDBGridColumnsEh*>(collection)
                                                                  : dynamic_cast<TDBGridColumnsEh*>(collection);
  return columns ? columns->GetGrid() : nullptr;
}

String TColumnEh::GetDisplayName() const {
  if (!FFieldName.isEmpty()) return FFieldName;
  return TCollectionItem::GetDisplayName();
}

// For example index 3 on field NAME gives "Column_3_NAME"; an empty field name leaves the name
// ending in an underscore.
String TColumnEh::GetName() const { return QStringLiteral("Column_%1_%2").arg(GetIndex()).arg(FFieldName); }

void TColumnEh::SetIndex(int value) {
  TCustomVAZideRu* grid = GetGrid();
  // A default column moves the dataset's field along, so the field order stays the column order.
  if (SeenPassthrough() && grid && grid->GetDataLink()->GetActive() && GetField()) {
    auto* columns = static_cast<TDBGridColumnsEh*>(GetCollection());
    if (value >= 0 && value < columns->GetCount()) {
      TField* other = columns->GetColumn(value)->GetField();
      if (other) GetField()->SetIndex(other->GetIndex());
    }
  }
  TCollectionItem::SetIndex(value);
}

void TColumnEh::DefineProperties(TFiler* filer) {
  TCollectionItem::DefineProperties(filer);
  // Each value is written only when it differs from its default (0 for the position, 1 for the
  // height); values read back are clamped, and the height is at least 1.
  filer->DefineProperty(
      QStringLiteral("InRowLinePos"), [this](TReader* r) { FInRowLinePos = ClampLineIndex(r->ReadInteger()); },
      [this](TWriter* w) { w->WriteInteger(FInRowLinePos); }, FInRowLinePos != 0);
  filer->DefineProperty(
      QStringLiteral("InRowLineHeight"),
      [this](TReader* r) { FInRowLineHeight = std::max(1, ClampLineCount(r->ReadInteger())); },
      [this](TWriter* w) { w->WriteInteger(FInRowLineHeight); }, FInRowLineHeight != 1);
}

// ---- binding ----

TField* TColumnEh::GetField() const {
  // A bound field, or an empty name, returns at once; only an unbound name looks the field up.
  if (FField || FFieldName.isEmpty()) return FField;  // asked for every cell painted: no grid lookup
  TCustomVAZideRu* grid = GetGrid();
  if (grid) {
    TDataSet* ds = grid->GetDataSet();
    // The lookup runs only on an active dataset or one with persistent fields; a found field is
    // cached, its own spelling replaces the column's name and footer sums are ensured.
    if (ds && (ds->GetActive() || !ds->GetDefaultFields())) {
      TField* f = ds->FindField(FFieldName);
      if (f && f != FField) {
        FField = f;
        const_cast<TColumnEh*>(this)->FFieldName = f->GetFieldName();
        const_cast<TColumnEh*>(this)->EnsureSumValue();
      }
    }
  }
  return FField;
}

void TColumnEh::SetField(TField* value) {
  // Setting the same field does nothing, so no defaults are restored and no change is signalled.
  if (value == FField) return;
  FField = value;
  if (value) FFieldName = value->GetFieldName();
  // When SeenPassthrough() holds, a new field resets the column to its defaults and re-bases the
  // auto-fit width; a null field also clears the name.
  if (SeenPassthrough()) {
    if (!value) FFieldName.clear();
    RestoreDefaults();
    FAutoFitBaseWidth = GetWidth();
  }
  EnsureSumValue();
  Changed(false);
}

void TColumnEh::SetFieldName(const String& value) {
  TField* f = nullptr;
  TCustomVAZideRu* grid = GetGrid();
  // No lookup is done while the grid loads, so a name read from a stream stays unbound until
  // GetField resolves it.
  if (grid && grid->GetDataSet() && !grid->IsLoading() && !value.isEmpty()) f = grid->GetDataSet()->FindField(value);
  FFieldName = value;
  // FField is cleared first so SetField does not return early when the same field is found again.
  FField = nullptr;
  SetField(f);
  // SetField(nullptr) on an already unbound column returns before it ensures sums, so they are
  // ensured here.
  if (!f) EnsureSumValue();
  FAutoFitBaseWidth = GetWidth();
  Changed(false);
}

void TColumnEh::EnsureSumValue() {
  if (FFooter) FFooter->EnsureSumValue();
  if (FFooters)
    for (int i = 0; i < FFooters->GetCount(); i++) FFooters->GetItem(i)->EnsureSumValue();
}

TColumnFooterEh* TColumnEh::UsedFooter(int row) const {
  // A row outside the footers collection falls back to the single FFooter.
  if (row >= 0 && row < FFooters->GetCount()) return FFooters->GetItem(row);
  return FFooter.get();
}

// ---- the overridable pattern ----

template <class T>
bool TColumnEh::SetAssigned(TColumnEhValue member, T& store, const T& value, const T& defaultValue) {
  (void)defaultValue;
  // A value equal to the default is still stored and marked assigned; only an assigned member set
  // to its current value returns false without signalling a change.
  if (FAssignedValues.Contains(member) && store == value) return false;
  store = value;
  FAssignedValues.Include(member);
  Changed(false);
  return true;
}

TAlignment TColumnEh::DefaultAlignment() const {
  TField* f = GetField();
  return f ? f->GetAlignment() : taLeftJustify;
}
TAlignment TColumnEh::GetAlignment() const {
  return FAssignedValues.Contains(cvAlignment) ? FAlignment : DefaultAlignment();
}
void TColumnEh::SetAlignment(TAlignment value) {
  TCustomVAZideRu* grid = GetGrid();
  // With SeenPassthrough() and an active link the alignment goes to the field instead; the column
  // stays unassigned and follows the field through DefaultAlignment.
  if (SeenPassthrough() && grid && grid->GetDataLink()->GetActive() && GetField()) {
    GetField()->SetAlignment(value);
    return;
  }
  SetAssigned(cvAlignment, FAlignment, value, DefaultAlignment());
}
bool TColumnEh::IsAlignmentStored() const {
  // A value counts as stored only while it is assigned and differs from the default as it is now;
  // an assigned value that later equals the default is not stored.
  return FAssignedValues.Contains(cvAlignment) && FAlignment != DefaultAlignment();
}

TColor TColumnEh::DefaultColor() const {
  TCustomVAZideRu* grid = GetGrid();
  return grid ? grid->GetColor() : clWindow;
}
TColor TColumnEh::GetColor() const { return FAssignedValues.Contains(cvColor) ? FColor : DefaultColor(); }
void TColumnEh::SetColor(TColor value) { SetAssigned(cvColor, FColor, value, DefaultColor()); }
bool TColumnEh::IsColorStored() const { return FAssignedValues.Contains(cvColor) && FColor != DefaultColor(); }

bool TColumnEh::DefaultReadOnly() const {
  TCustomVAZideRu* grid = GetGrid();
  TField* f = GetField();
  return (grid && grid->GetReadOnly()) || (f && f->GetReadOnly());
}
bool TColumnEh::GetReadOnly() const {
  return FAssignedValues.Contains(cvReadOnly) ? FReadOnly : DefaultReadOnly();
}
void TColumnEh::SetReadOnly(bool value) {
  TCustomVAZideRu* grid = GetGrid();
  // As with alignment, read-only is then written to the field and the column stays unassigned.
  if (SeenPassthrough() && grid && grid->GetDataLink()->GetActive() && GetField()) {
    GetField()->SetReadOnly(value);
    return;
  }
  SetAssigned(cvReadOnly, FReadOnly, value, DefaultReadOnly());
}
bool TColumnEh::IsReadOnlyStored() const {
  return FAssignedValues.Contains(cvReadOnly) && FReadOnly != DefaultReadOnly();
}

// Each expansion defines a getter that falls back to the grid's column defaults (false without a
// grid) and a stored test true only for an assigned value differing from that default.
#define EH_COLUMN_DEFAULT_BOOL(Name, Member)                                                   \
  bool TColumnEh::Get##Name() const {                                                         \
    if (FAssignedValues.Contains(Member)) return F##Name;                                     \
    TCustomVAZideRu* Grid = GetGrid();                                                        \
    return Grid ? Grid->GetColumnDefValues()->Get##Name() : false;                            \
  }                                                                                           \
  bool TColumnEh::Is##Name##Stored() const {                                                  \
    if (!FAssignedValues.Contains(Member)) return false;                                      \
    TCustomVAZideRu* Grid = GetGrid();                                                        \
    return F##Name != (Grid ? Grid->GetColumnDefValues()->Get##Name() : false);               \
  }

EH_COLUMN_DEFAULT_BOOL(AlwaysShowEditButton, cvAlwaysShowEditButton)
EH_COLUMN_DEFAULT_BOOL(AutoDropDown, cvAutoDropDown)
EH_COLUMN_DEFAULT_BOOL(DblClickNextVal, cvDblClickNextVal)
EH_COLUMN_DEFAULT_BOOL(DropDownShowTitles, cvDropDownShowTitles)
EH_COLUMN_DEFAULT_BOOL(DropDownSizing, cvDropDownSizing)
EH_COLUMN_DEFAULT_BOOL(EndEllipsis, cvEndEllipsis)
EH_COLUMN_DEFAULT_BOOL(HighlightRequired, cvHighlightRequired)
EH_COLUMN_DEFAULT_BOOL(ToolTips, cvToolTips)
#undef EH_COLUMN_DEFAULT_BOOL

void TColumnEh::SetAlwaysShowEditButton(bool value) {
  SetAssigned(cvAlwaysShowEditButton, FAlwaysShowEditButton, value, false);
}
void TColumnEh::SetEndEllipsis(bool value) { SetAssigned(cvEndEllipsis, FEndEllipsis, value, false); }
void TColumnEh::SetHighlightRequired(bool value) {
  SetAssigned(cvHighlightRequired, FHighlightRequired, value, false);
}
// These settings matter only when the cell is used; a new value needs no repaint.
void TColumnEh::SetAutoDropDown(bool value) {
  // Unlike SetAssigned, these setters call no Changed: the grid is not notified.
  if (!FAssignedValues.Contains(cvAutoDropDown) || value != FAutoDropDown) {
    FAutoDropDown = value;
    FAssignedValues.Include(cvAutoDropDown);
  }
}
void TColumnEh::SetDblClickNextVal(bool value) {
  if (!FAssignedValues.Contains(cvDblClickNextVal) || value != FDblClickNextVal) {
    FDblClickNextVal = value;
    FAssignedValues.Include(cvDblClickNextVal);
  }
}
void TColumnEh::SetToolTips(bool value) {
  if (!FAssignedValues.Contains(cvToolTips) || value != FToolTips) {
    FToolTips = value;
    FAssignedValues.Include(cvToolTips);
  }
}
void TColumnEh::SetDropDownSizing(bool value) {
  if (!FAssignedValues.Contains(cvDropDownSizing) || value != FDropDownSizing) {
    FDropDownSizing = value;
    FAssignedValues.Include(cvDropDownSizing);
  }
}
void TColumnEh::SetDropDownShowTitles(bool value) {
  if (!FAssignedValues.Contains(cvDropDownShowTitles) || value != FDropDownShowTitles) {
    FDropDownShowTitles = value;
    FAssignedValues.Include(cvDropDownShowTitles);
  }
}

TTextLayout TColumnEh::GetLayout() const {
  if (FAssignedValues.Contains(cvLayout)) return FLayout;
  TCustomVAZideRu* grid = GetGrid();
  return grid ? grid->GetColumnDefValues()->GetLayout() : tlTop;
}
void TColumnEh::SetLayout(TTextLayout value) { SetAssigned(cvLayout, FLayout, value, tlTop); }
bool TColumnEh::IsLayoutStored() const {
  if (!FAssignedValues.Contains(cvLayout)) return false;
  TCustomVAZideRu* grid = GetGrid();
  return FLayout != (grid ? grid->GetColumnDefValues()->GetLayout() : tlTop);
}

bool TColumnEh::GetCheckboxes() const {
  if (FAssignedValues.Contains(cvCheckboxes)) return FCheckboxes;
  TField* f = GetField();
  return f && f->GetDataType() == ftBoolean;
}
void TColumnEh::SetCheckboxes(bool value) { SetAssigned(cvCheckboxes, FCheckboxes, value, false); }

bool TColumnEh::GetWordWrap() const {
  if (FAssignedValues.Contains(cvWordWrap)) return FWordWrap;
  TField* f = GetField();
  return GetGrid() && f && IsWordWrapType(f->GetDataType());
}
void TColumnEh::SetWordWrap(bool value) {
  TCustomVAZideRu* grid = GetGrid();
  bool loading = grid && grid->IsLoading();
  // While the grid loads, the value is always marked assigned, even when it equals the default;
  // otherwise a value equal to the current default stays unassigned unless already assigned.
  // Changed is signalled in every case.
  if (FAssignedValues.Contains(cvWordWrap) || value != GetWordWrap() || loading) {
    FWordWrap = value;
    FAssignedValues.Include(cvWordWrap);
  }
  Changed(false);
}
bool TColumnEh::IsWordWrapStored() const {
  if (!FAssignedValues.Contains(cvWordWrap)) return false;
  TField* f = GetField();
  return FWordWrap != (GetGrid() && f && IsWordWrapType(f->GetDataType()));
}

bool TColumnEh::GetTextEditing() const {
  if (FAssignedValues.Contains(cvTextEditing)) return FTextEditing;
  TColumnEhType t = GetColumnType();
  // Without an assigned value, only key image-list and check-box columns refuse text editing.
  return t != ctKeyImageList && t != ctCheckboxes;
}
void TColumnEh::SetTextEditing(bool value) {
  TCustomVAZideRu* grid = GetGrid();
  bool loading = grid && grid->IsLoading();
  if (FAssignedValues.Contains(cvTextEditing) || value != GetTextEditing() || loading) {
    FTextEditing = value;
    FAssignedValues.Include(cvTextEditing);
  }
  Changed(false);
}
bool TColumnEh::IsTextEditingStored() const {
  if (!FAssignedValues.Contains(cvTextEditing)) return false;
  TColumnEhType t = GetColumnType();
  return FTextEditing != (t != ctKeyImageList && t != ctCheckboxes);
}

String TColumnEh::GetLookupDisplayFields() const {
  if (FAssignedValues.Contains(cvLookupDisplayFields)) return FLookupDisplayFields;
  TField* f = GetField();
  return f ? f->GetLookupResultField() : String();
}
void TColumnEh::SetLookupDisplayFields(const String& value) {
  // Equal to the default and not yet assigned, the value stays unassigned, so it keeps following
  // the field's lookup result field.
  if (FAssignedValues.Contains(cvLookupDisplayFields) || value != GetLookupDisplayFields()) {
    FLookupDisplayFields = value;
    FAssignedValues.Include(cvLookupDisplayFields);
  }
  Changed(false);
}
bool TColumnEh::IsLookupDisplayFieldsStored() const {
  if (!FAssignedValues.Contains(cvLookupDisplayFields)) return false;
  TField* f = GetField();
  return FLookupDisplayFields != (f ? f->GetLookupResultField() : String());
}

// ---- font ----

TFont* TColumnEh::DefaultFont() const {
  TCustomVAZideRu* grid = GetGrid();
  return grid ? grid->GetFont() : nullptr;
}

TFont* TColumnEh::GetFont() const {
  // An unassigned font is brought back in line with the grid font whenever its name, size, colour
  // or style differs, so a changed grid font shows on the next read.
  if (!FAssignedValues.Contains(cvFont)) {
    TFont* d = DefaultFont();
    if (d && (FFont->GetName() != d->GetName() || FFont->GetSize() != d->GetSize() ||
              FFont->GetColor() != d->GetColor() || FFont->GetStyle() != d->GetStyle())) {
      auto* self = const_cast<TColumnEh*>(this);
      self->FFontUpdating = true;
      auto restore = Finally([&] { self->FFontUpdating = false; });
      FFont->Assign(d);
    }
  }
  return FFont.get();
}

void TColumnEh::SetFont(TFont* value) {
  // FFontUpdating keeps FontChanged from marking the font assigned in the middle of the copy; the
  // flag is set explicitly afterwards.
  FFontUpdating = true;
  {
    auto restore = Finally([&] { FFontUpdating = false; });
    FFont->Assign(value);
  }
  FAssignedValues.Include(cvFont);
  Changed(false);
}

void TColumnEh::FontChanged() {
  // Any change made through the pointer GetFont returns marks the font as the column's own and
  // refreshes the title's default font; copies made by the column itself are skipped by the flag.
  if (FFontUpdating) return;
  FAssignedValues.Include(cvFont);
  FTitle->RefreshDefaultFont();
  Changed(false);
}

// ---- width ----

int TColumnEh::DefaultWidth() const {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid) return 64;
  TField* f = GetField();
  if (!f) return grid->GetDefaultColWidth();
  TCanvas* canvas = grid->GetCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  // The canvas font is put back by Finally, so measuring with the column's font leaves the canvas
  // unchanged even on an exception.
  auto restore = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(GetFont());
  // For example a "0" 7 pixels wide and a display width of 10 give 7 * 10 + 4 = 74.
  return canvas->TextWidth(QStringLiteral("0")) * f->GetDisplayWidth() + 4;
}

int TColumnEh::GetWidth() const { return FAssignedValues.Contains(cvWidth) ? FWidth : DefaultWidth(); }

bool TColumnEh::IsWidthStored() const { return FAssignedValues.Contains(cvWidth) && FWidth != DefaultWidth(); }

void TColumnEh::SetWidth(int value) {
  // -1 asks for no width of the column's own; any other width is a cell's.
  if (value != -1) value = ClampCellExtent(value);
  TCustomVAZideRu* grid = GetGrid();
  bool keep = true;
  if (SeenPassthrough()) {
    TField* f = GetField();
    if (f && grid) {
      TCanvas* c = grid->GetCanvas();
      int zero = std::max(1, c->TextWidth(QStringLiteral("0")));
      int aveChar = zero;
      // This inverts DefaultWidth: with "0" at 7 pixels, a width of 74 gives (74 + 3 - 3) / 7 = 10
      // characters. The max(1, ...) keeps the division from being by zero.
      if (value >= 0) f->SetDisplayWidth((value + aveChar / 2 - 3) / zero);
    }
    // Widths computed for default columns inside the link's layout pass do not become
    // assigned values.
    keep = FAssignedValues.Contains(cvWidth) || !(grid && grid->GetLinkLayoutRunning());
  }
  // A width equal to the default and not yet assigned is left unassigned; an assigned width is
  // clamped to the limits, a maximum of 0 setting no cap.
  if (keep && (FAssignedValues.Contains(cvWidth) || value != DefaultWidth()) && value != -1) {
    int w = value;
    if (FMaxWidth > 0 && w > FMaxWidth) w = FMaxWidth;
    if (w < FMinWidth) w = FMinWidth;
    FWidth = w;
    FAssignedValues.Include(cvWidth);
  }
  // Changed gets true only when the grid's row panel is active.
  Changed(grid && grid->GetRowPanel()->GetActive());
}

// The limits are widths as well: a width raised to the least stays a width a column may have.
void TColumnEh::SetMaxWidth(int value) {
  value = ClampCellExtent(value);
  FMaxWidth = value;
  // A maximum of 0 sets no cap, so no width is narrowed for it.
  if (value > 0 && GetWidth() > value) SetWidth(value);
}

void TColumnEh::SetMinWidth(int value) {
  value = ClampCellExtent(value);
  FMinWidth = value;
  if (value > 0 && GetWidth() < value) SetWidth(value);
}

int TColumnEh::AllowableWidth(int width) const {
  // For example with limits 20 and 100, a width of 10 gives 20 and 150 gives 100; a limit of 0 is
  // not applied.
  if (FMinWidth > 0 && width < FMinWidth) return FMinWidth;
  if (FMaxWidth > 0 && FMaxWidth < width) return FMaxWidth;
  return width;
}

int TColumnEh::FullWidth() const {
  TCustomVAZideRu* grid = GetGrid();
  // The first visible column also holds the group indent.
  return grid ? grid->ColWidthToCellWidth(const_cast<TColumnEh*>(this), GetWidth()) : GetWidth();
}

void TColumnEh::SetAutoFitColWidth(bool value) {
  if (value == FAutoFitColWidth) return;
  FAutoFitColWidth = value;
  TCustomVAZideRu* grid = GetGrid();
  // Toggling auto-fit on a grid that auto-fits returns the column to the width it had before
  // fitting, except while loading or at design time.
  if (grid && grid->GetAutoFitColWidths() && !grid->IsLoading() && !grid->InState(csDesigning))
    SetWidth(FAutoFitBaseWidth);
  Changed(false);
}

// ---- plain settings ----

void TColumnEh::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  Changed(true);
}
void TColumnEh::SetButtonStyle(TColumnButtonStyleEh value) {
  if (value == FButtonStyle) return;
  FButtonStyle = value;
  Changed(false);
}
void TColumnEh::SetDropDownWidth(int value) {
  value = ClampDropDownWidth(value);
  if (value == FDropDownWidth) return;
  FDropDownWidth = value;
  Changed(false);
}
void TColumnEh::SetShowImageAndText(bool value) {
  if (value == FShowImageAndText) return;
  FShowImageAndText = value;
  Changed(false);
}
void TColumnEh::SetHideDuplicates(bool value) {
  if (value == FHideDuplicates) return;
  FHideDuplicates = value;
  Changed(false);
}
void TColumnEh::SetDisplayFormat(const String& value) {
  if (value == FDisplayFormat) return;
  FDisplayFormat = value;
  Changed(false);
}
void TColumnEh::SetEditMask(const String& value) {
  if (value == FEditMask) return;
  FEditMask = value;
  Changed(false);
}
void TColumnEh::SetNotInKeyListIndex(int value) {
  FNotInKeyListIndex = value;
  // These settings call the grid's LayoutChanged rather than the column's Changed.
  if (TCustomVAZideRu* grid = GetGrid()) grid->LayoutChanged();
}
void TColumnEh::SetImageList(TCustomImageList* value) {
  FImageList = value;
  if (TCustomVAZideRu* grid = GetGrid()) grid->LayoutChanged();
}

TStrings* TColumnEh::GetPickList() const {
  // The list is made on first read, so GetPickList never returns nullptr.
  if (!FPickList) FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}
void TColumnEh::SetPickList(TStrings* value) {
  // A null source frees the list instead of emptying it; GetColumnType then sees no pick list.
  if (!value) {
    FPickList.reset();
    return;
  }
  GetPickList()->Assign(value);
}
TStrings* TColumnEh::GetKeyList() const {
  if (!FKeyList) FKeyList = std::make_unique<TStringList>();
  return FKeyList.get();
}
void TColumnEh::SetKeyList(TStrings* value) {
  if (!value)
    FKeyList.reset();
  else
    GetKeyList()->Assign(value);
  if (TCustomVAZideRu* grid = GetGrid()) grid->LayoutChanged();
}

void TDBGridColumnEh::SetOnGetCellParams(const TGetColCellParamsEventEh& value) {
  OnGetCellParams = value;
  if (TCustomVAZideRu* grid = GetGrid()) grid->LayoutChanged();
}

// ---- defaults and copying ----

void TColumnEh::RestoreDefaults() {
  // Recorded before the assigned set is cleared, so Changed learns whether the reset font differs
  // from a font of the column's own.
  bool fontWasSet = FAssignedValues.Contains(cvFont);
  FTitle->RestoreDefaults();
  FAssignedValues = TColumnEhValues();
  {
    FFontUpdating = true;
    auto restore = Finally([&] { FFontUpdating = false; });
    if (TFont* d = DefaultFont()) FFont->Assign(d);
  }
  FPickList.reset();
  FButtonStyle = cbsAuto;
  Changed(fontWasSet);
  FKeyList.reset();
}

void TColumnEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnEh*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  // The collection's update bracket is ended by Finally, also when a setter throws.
  if (GetCollection()) GetCollection()->BeginUpdate();
  auto end = Finally([&] {
    if (GetCollection()) GetCollection()->EndUpdate();
  });
  // Resetting first drops values the target had assigned and the source has not; only values
  // assigned in the source are then copied through their setters, so the rest keep following the
  // grid and field.
  RestoreDefaults();
  // The field name is set before the other values, as defaults such as width, alignment and word
  // wrap depend on the bound field.
  SetFieldName(s->GetFieldName());
  TColumnEhValues a = s->GetAssignedValues();
  if (a.Contains(cvColor)) SetColor(s->GetColor());
  if (a.Contains(cvWidth)) SetWidth(s->GetWidth());
  if (a.Contains(cvFont)) SetFont(s->GetFont());
  if (a.Contains(cvAlignment)) SetAlignment(s->GetAlignment());
  if (a.Contains(cvReadOnly)) SetReadOnly(s->GetReadOnly());
  if (a.Contains(cvImeMode)) SetImeMode(s->GetImeMode());
  if (a.Contains(cvImeName)) SetImeName(s->GetImeName());
  FTitle->Assign(s->GetTitle());
  FDropDownRows = s->FDropDownRows;
  FButtonStyle = s->FButtonStyle;
  if (s->FPickList) SetPickList(s->FPickList.get());
  FPopupMenu = s->FPopupMenu;
  FAutoFitBaseWidth = s->FAutoFitBaseWidth;
  FAutoFitColWidth = s->FAutoFitColWidth;
  if (a.Contains(cvWordWrap)) SetWordWrap(s->GetWordWrap());
  if (a.Contains(cvEndEllipsis)) SetEndEllipsis(s->GetEndEllipsis());
  FDropDownWidth = s->FDropDownWidth;
  if (a.Contains(cvLookupDisplayFields)) SetLookupDisplayFields(s->GetLookupDisplayFields());
  if (a.Contains(cvAutoDropDown)) SetAutoDropDown(s->GetAutoDropDown());
  if (a.Contains(cvAlwaysShowEditButton)) SetAlwaysShowEditButton(s->GetAlwaysShowEditButton());
  FFooter->Assign(s->GetFooter());
  if (s->FKeyList) GetKeyList()->Assign(s->FKeyList.get());
  if (a.Contains(cvCheckboxes)) SetCheckboxes(s->GetCheckboxes());
  FIncrement = s->FIncrement;
  if (a.Contains(cvToolTips)) SetToolTips(s->GetToolTips());
  FFooters->Assign(s->GetFooters());
  FTag = s->FTag;
  FVisible = s->FVisible;
  FImageList = s->FImageList;
  FNotInKeyListIndex = s->FNotInKeyListIndex;
  FMinWidth = s->FMinWidth;
  FMaxWidth = s->FMaxWidth;
  if (a.Contains(cvDblClickNextVal)) SetDblClickNextVal(s->GetDblClickNextVal());
  if (a.Contains(cvDropDownSizing)) SetDropDownSizing(s->GetDropDownSizing());
  if (a.Contains(cvDropDownShowTitles)) SetDropDownShowTitles(s->GetDropDownShowTitles());
  OnGetCellParams = s->OnGetCellParams;
  OnNotInList = s->OnNotInList;
  OnUpdateData = s->OnUpdateData;
  OnEditButtonClick = s->OnEditButtonClick;
  OnEditButtonDown = s->OnEditButtonDown;
  FEditButtons->Assign(s->GetEditButtons());
  FDropDownBox->Assign(s->GetDropDownBox());
  FMRUList->Assign(s->GetMRUList());
  FDisplayFormat = s->FDisplayFormat;
  FEditMask = s->FEditMask;
  FShowImageAndText = s->FShowImageAndText;
  FHideDuplicates = s->FHideDuplicates;
  if (a.Contains(cvLayout)) SetLayout(s->GetLayout());
  FInRowLinePos = s->FInRowLinePos;
  FInRowLineHeight = s->FInRowLineHeight;
}

// ---- the cell kind and its text ----

TColumnEhType TColumnEh::GetColumnType() const {
  // The order decides: check boxes win over everything, then graphic blobs, lookups, a pick list
  // alone, an image list without text, then key plus pick list. A key list without pick list or
  // image list gives ctCommon.
  if (GetCheckboxes()) return ctCheckboxes;
  TField* f = GetField();
  TCustomVAZideRu* grid = GetGrid();
  if (f && f->IsBlob() && dynamic_cast<TBlobField*>(f) && static_cast<TBlobField*>(f)->GetBlobType() == ftGraphic &&
      grid && grid->GetDrawGraphicData())
    return ctGraphicData;
  if (f && f->GetFieldKind() == fkLookup) return ctLookupField;
  bool hasPick = FPickList && FPickList->GetCount() > 0;
  bool hasKey = FKeyList && FKeyList->GetCount() > 0;
  if (hasPick && !hasKey) return ctPickList;
  if (FImageList && !FShowImageAndText) return ctKeyImageList;
  if (hasKey && hasPick) return ctKeyPickList;
  return ctCommon;
}

String TColumnEh::FieldEditText() const {
  TField* f = GetField();
  return f ? f->GetText() : String();
}

String TColumnEh::DisplayText() const {
  TField* f = GetField();
  if (!f || GetColumnType() == ctKeyImageList) return String();
  // The key list maps field text to the pick item at the same index: keys "1","2" with picks
  // "One","Two" show "Two" for "2". A text not in the keys shows the pick at FNotInKeyListIndex,
  // or empty.
  if (FKeyList && FKeyList->GetCount() > 0) {
    int i = FKeyList->IndexOf(FieldEditText());
    TStrings* pick = GetPickList();
    if (i >= 0 && i < pick->GetCount()) return pick->Get(i);
    if (FNotInKeyListIndex >= 0 && FNotInKeyListIndex < pick->GetCount()) return pick->Get(FNotInKeyListIndex);
    return String();
  }
  TCustomVAZideRu* grid = GetGrid();
  if (grid && grid->ShowsMemoText(f)) return f->GetAsString();
  // A visible special row replaces the text when the key equals its value, or, if it is set to
  // show for values not in the list, when the lookup dataset is missing, inactive or the field is
  // null.
  if (GetColumnType() == ctLookupField && FDropDownSpecRow->GetVisible()) {
    TDataSet* ds = f->GetDataSet();
    Variant key = ds ? ds->GetFieldValue(f->GetKeyFields()) : Variant();
    TDataSet* l = f->GetLookupDataSet();
    bool notFound = !l || !l->GetActive() || f->IsNull();
    if (VarEquals(key, FDropDownSpecRow->GetValue()) || (FDropDownSpecRow->GetShowIfNotInKeyList() && notFound))
      return FDropDownSpecRow->GetCellText(0);
  }
  // An empty display format leaves the text to the field; a null field with a format shows empty.
  if (FDisplayFormat.isEmpty()) return f->GetDisplayText();
  if (f->IsNull()) return String();
  if (dynamic_cast<TNumericField*>(f)) return FormatFloat(FDisplayFormat, f->GetAsFloat());
  if (dynamic_cast<TDateTimeField*>(f) || dynamic_cast<TSQLTimeStampField*>(f)) {
    // A stored value no calendar date stands for shows the field's own error text in this cell.
    const TDateTime value = f->GetAsDateTime();
    return IsDecodableDateTime(value) ? FormatDateTime(FDisplayFormat, value) : f->GetDisplayText();
  }
  if (auto* a = dynamic_cast<TAggregateField*>(f)) {
    TFieldType r = a->GetResultType();
    if (r == ftFloat || r == ftCurrency) return FormatFloat(FDisplayFormat, a->GetAsFloat());
    if (r == ftDate || r == ftTime || r == ftDateTime) {
      const TDateTime value = a->GetAsDateTime();
      return IsDecodableDateTime(value) ? FormatDateTime(FDisplayFormat, value) : f->GetDisplayText();
    }
  }
  // Intended: a display format on a field it cannot format shows empty text.
  return String();
}

String TColumnEh::EditText() const {
  TField* f = GetField();
  if (!f || GetColumnType() == ctKeyImageList) return String();
  // A key-list column edits its pick text, and a lookup column its display text, both through
  // DisplayText; memo text gets CR LF breaks.
  if (!(FKeyList && FKeyList->GetCount() > 0)) {
    TCustomVAZideRu* grid = GetGrid();
    if (grid && grid->ShowsMemoText(f)) return MemoEditText(f);
    if (GetColumnType() != ctLookupField) return f->GetText();
  }
  return DisplayText();
}

String TColumnEh::GetEditText() {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid || !grid->GetDataLink()->GetActive()) return String();
  String text;
  TField* f = GetField();
  if (f) {
    if (!(FKeyList && FKeyList->GetCount() > 0)) {
      text = grid->ShowsMemoText(f) ? MemoEditText(f) : f->GetText();
    } else {
      int i = FKeyList->IndexOf(f->GetText());
      text = (i >= 0 && i < GetPickList()->GetCount()) ? GetPickList()->Get(i) : String();
    }
    // A lookup edit keeps its key as the grid's edit value; a matching special row swaps in its
    // own value and text. Other fields clear the edit value to Null.
    if (f->GetFieldKind() == fkLookup && !f->GetKeyFields().isEmpty()) {
      TDataSet* ds = f->GetDataSet();
      Variant key = ds->GetFieldValue(f->GetKeyFields());
      grid->SetGridEditValue(key);
      TDataSet* l = f->GetLookupDataSet();
      bool notFound = !l || !l->GetActive() || f->IsNull();
      if (FDropDownSpecRow->GetVisible() &&
          (VarEquals(key, FDropDownSpecRow->GetValue()) || (FDropDownSpecRow->GetShowIfNotInKeyList() && notFound))) {
        grid->SetGridEditValue(FDropDownSpecRow->GetValue());
        text = FDropDownSpecRow->GetCellText(0);
      }
    } else {
      grid->SetGridEditValue(Null());
    }
  }
  TColCellParamsEh params;
  params.Text = text;
  params.Font = grid->GetCanvas()->GetFont();
  // OnGetCellParams may still change the text; whatever it leaves becomes the grid's edit text and
  // the result.
  GetColCellParams(true, &params);
  grid->SetGridEditText(params.Text);
  return params.Text;
}

void TColumnEh::SetEditText(const String& value) {
  if (TCustomVAZideRu* grid = GetGrid()) grid->SetGridEditText(value);
}

String TColumnEh::GetEditMask() const {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid || !grid->GetDataLink()->GetActive()) return String();
  // The column's own mask wins; otherwise a key-list column has no mask and others use the
  // field's.
  if (!FEditMask.isEmpty()) return FEditMask;
  TField* f = GetField();
  if (!f || (FKeyList && FKeyList->GetCount() > 0)) return String();
  return f->GetEditMask();
}

// ---- check boxes and images ----

bool TColumnEh::KeyListContainsText(int line, const String& text) const {
  if (!FKeyList || line >= FKeyList->GetCount()) return false;
  // A key-list line holds texts separated by semicolons, matched case-insensitively: a line
  // "Y;yes" matches "YES".
  const QStringList items = FKeyList->Get(line).split(QLatin1Char(';'));
  for (const QString& item : items)
    if (item.compare(text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

TCheckBoxState TColumnEh::GetCheckboxState() const {
  TField* f = GetField();
  if (!f) return cbGrayed;
  bool noKeys = !(FKeyList && FKeyList->GetCount() > 0);
  // Boolean fields, and numeric ones without a key list, map null to grayed; a numeric value is
  // checked only when exactly 1.
  if (f->GetDataType() == ftBoolean && noKeys) {
    if (f->IsNull()) return cbGrayed;
    return f->GetAsBoolean() ? cbChecked : cbUnchecked;
  }
  if (IsCheckNumericType(f->GetDataType()) && noKeys) {
    if (f->IsNull()) return cbGrayed;
    return f->GetAsFloat() == 1.0 ? cbChecked : cbUnchecked;
  }
  String text = f->GetText();
  if (KeyListContainsText(0, text)) return cbChecked;
  if (KeyListContainsText(1, text)) return cbUnchecked;
  return cbGrayed;
}

void TColumnEh::SetCheckboxState(TCheckBoxState value) {
  TField* f = GetField();
  if (!f) return;
  if (value == cbGrayed) {
    UpdateDataValues(String(), Null(), false);
    return;
  }
  bool checked = value == cbChecked;
  if (f->GetDataType() == ftBoolean) {
    UpdateDataValues(String(), Variant(checked), false);
    return;
  }
  if (IsCheckNumericType(f->GetDataType())) {
    UpdateDataValues(String(), Variant(checked ? 1 : 0), false);
    return;
  }
  int line = checked ? 0 : 1;
  String text;
  // The first text on the line is written: "Y;yes" writes "Y". A missing line writes an empty
  // text.
  if (FKeyList && line < FKeyList->GetCount()) text = FKeyList->Get(line).section(QLatin1Char(';'), 0, 0);
  UpdateDataValues(text, Variant(text), true);
}

int TColumnEh::GetImageIndex() const {
  TField* f = GetField();
  if (!f) return -1;
  int result = -1;
  if (FKeyList && FKeyList->GetCount() > 0)
    result = FKeyList->IndexOf(f->GetText());
  else if (FPickList && FPickList->GetCount() > 0)
    result = FPickList->IndexOf(f->GetText());
  else if (IsFieldTypeNumeric(f->GetDataType()) && !f->IsNull()) {
    double v = f->GetAsFloat();
    // A numeric value is truncated to an index (3.7 gives 3); one outside the int range counts as
    // not found.
    result = (v >= -2147483648.0 && v <= 2147483647.0) ? int(v) : -1;
  }
  // Not found, and also a value of exactly -1, gives FNotInKeyListIndex.
  return result == -1 ? FNotInKeyListIndex : result;
}

// ---- writing back ----

void TColumnEh::UpdateDataValues(const String& text, const Variant& value, bool useText) {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid) return;
  String t = text;
  Variant v = value;
  bool use = useText;
  bool handled = false;
  // OnUpdateData may change the text, value and text-or-value choice, and setting handled skips
  // the write to the field.
  if (OnUpdateData) OnUpdateData(this, t, v, use, handled);
  TField* f = GetField();
  if (!handled && f) {
    if (use) {
      if (grid->ShowsMemoText(f))
        f->SetAsString(t);
      else
        f->SetText(t);
    } else if (f->GetFieldKind() == fkLookup && !f->GetKeyFields().isEmpty()) {
      f->GetDataSet()->SetFieldValue(f->GetKeyFields(), v);
    } else {
      f->SetAsVariant(v);
    }
  }
  // The text, as OnUpdateData left it, joins the MRU list only while the inplace editor is shown.
  if (FMRUList->GetActive() && FMRUList->GetAutoAdd() && grid->InplaceEditor() &&
      grid->InplaceEditor()->EditorVisible())
    FMRUList->Add(t);
}

TField* TColumnEh::TargetField(bool& editable) const {
  TField* f = GetField();
  editable = f != nullptr;
  if (!f) return nullptr;
  // For a lookup the first key field is the target; any key field that cannot be modified makes
  // the column not editable.
  if (f->GetFieldKind() != fkLookup) return f;
  if (f->GetKeyFields().isEmpty()) {
    editable = false;
    return nullptr;
  }
  QList<TField*> keys;
  f->GetDataSet()->GetFieldList(keys, f->GetKeyFields());
  for (TField* k : keys)
    if (!k->GetCanModify()) editable = false;
  return keys.isEmpty() ? nullptr : keys.first();
}

bool TColumnEh::CanModify(bool explicitEdit) {
  TCustomVAZideRu* grid = GetGrid();
  if (grid && (grid->GetReadOnly() || !grid->GetDataLink()->GetActive() || grid->GetDataLink()->GetReadOnly()))
    return false;
  if (GetReadOnly()) return false;
  bool editable = false;
  TField* target = TargetField(editable);
  if (!editable || !target) return false;
  bool memoOk = grid && grid->ShowsMemoText(target);
  if (!target->GetCanModify()) return false;
  // A blob is editable only through an OnSetText handler or as memo text the grid shows.
  if (target->IsBlob() && !target->OnSetText && !memoOk) return false;
  if (grid && !grid->GetAllowedOperations().Contains(alopUpdateEh)) return false;
  TColCellParamsEh params;
  params.ReadOnly = GetReadOnly();
  GetColCellParams(true, &params);
  if (params.ReadOnly) return false;
  // Without explicitEdit the checks alone decide; with it the dataset is put into edit and the
  // result is whether it entered edit mode.
  if (!explicitEdit || !grid) return true;
  grid->GetDataLink()->Edit();
  bool editing = grid->GetDataLink()->GetEditing();
  if (editing) grid->GetDataLink()->Modified();
  return editing;
}

bool TColumnEh::CanEditAcceptKey(Char key) const {
  TField* f = GetField();
  // Without a field a key is accepted only when OnUpdateData is set; a key list accepts any key.
  if (!f) return bool(OnUpdateData);
  if (FKeyList && FKeyList->GetCount() > 0) return true;
  return f->IsValidChar(key);
}

String TColumnEh::GetAcceptableEditText(const String& text) const {
  String out;
  for (QChar c : text)
    if (CanEditAcceptKey(c)) out.append(c);
  return out;
}

bool TColumnEh::CanEditShow() {
  TCustomVAZideRu* grid = GetGrid();
  // The grid's shared parameter block is filled when there is one, else a local one;
  // OnGetCellParams is skipped while the grid loads.
  TColCellParamsEh* p = grid ? grid->GetCellParams() : nullptr;
  TColCellParamsEh local;
  if (!p) p = &local;
  FillColCellParams(p);
  if (!grid || !grid->IsLoading()) GetColCellParams(true, p);
  return p->TextEditing;
}

bool TColumnEh::IsTabStop() const {
  TCustomVAZideRu* grid = GetGrid();
  if (!FVisible || GetReadOnly() || !grid || !grid->GetDataLink()->GetActive()) return false;
  TField* f = GetField();
  if (!f || f->GetFieldKind() == fkCalculated) return false;
  if (f->GetReadOnly()) return false;
  // A lookup column is a tab stop if at least one of its key fields is writable.
  if (f->GetFieldKind() == fkLookup && !f->GetKeyFields().isEmpty()) {
    TDataSet* ds = f->GetDataSet();
    if (!ds) return false;
    QList<TField*> keys;
    ds->GetFieldList(keys, f->GetKeyFields());
    bool allReadOnly = true;
    for (TField* k : keys) allReadOnly = allReadOnly && k->GetReadOnly();
    if (allReadOnly) return false;
  }
  return true;
}

void TColumnEh::FillColCellParams(TColCellParamsEh* p) {
  // Column and row of -1 mark the parameters as not tied to any grid cell.
  p->Col = -1;
  p->Row = -1;
  p->State = TGridDrawState();
  TCustomVAZideRu* grid = GetGrid();
  p->Font = grid ? grid->GetCanvas()->GetFont() : GetFont();
  p->Background = GetColor();
  p->Alignment = GetAlignment();
  p->ImageIndex = GetImageIndex();
  p->Text = DisplayText();
  p->CheckboxState = GetCheckboxState();
  p->ReadOnly = GetReadOnly();
  p->TextEditing = GetTextEditing();
  p->Blank = false;
}

void TColumnEh::GetColCellParams(bool editMode, TColCellParamsEh* params) {
  if (OnGetCellParams) OnGetCellParams(this, editMode, params);
}

// ---- stepping a value ----

bool TColumnEh::SetNextFieldValue(double increment) {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid || grid->GetReadOnly() || !grid->GetDataLink()->GetActive() || grid->GetDataLink()->GetReadOnly() ||
      GetReadOnly())
    return false;
  bool editable = false;
  TField* target = TargetField(editable);
  if (!editable || !target || !target->GetCanModify()) return false;
  if (target->IsBlob() && !target->OnSetText) return false;
  if (!grid->GetAllowedOperations().Contains(alopUpdateEh)) return false;
  TColCellParamsEh params;
  // The event sees CanModify's result as ReadOnly and may override it either way before the step.
  params.ReadOnly = !CanModify(false);
  GetColCellParams(true, &params);
  if (params.ReadOnly) return false;
  grid->GetDataLink()->Edit();
  // The step goes ahead only if Edit left the dataset in edit or insert state.
  if (!grid->GetDataSet() || !(grid->GetDataSet()->GetState() == dsEdit || grid->GetDataSet()->GetState() == dsInsert))
    return false;
  grid->GetDataLink()->Modified();
  // The step's direction follows the sign of the increment (a negative one steps backward).
  bool forward = increment >= 0;
  TField* f = GetField();
  try {
    switch (GetColumnType()) {
      case ctCheckboxes:
        // A grayed box, like an unchecked one, becomes checked.
        SetCheckboxState(GetCheckboxState() == cbChecked ? cbUnchecked : cbChecked);
        return true;
      case ctKeyPickList:
      case ctKeyImageList:
        return StepKeyListValue(this, f, forward);
      case ctPickList:
        StepPickListValue(this, f, forward);
        return true;
      case ctLookupField:
        return StepLookupValue(this, f, forward);
      default:
        // Common, graphic and other column types fall through to the numeric step, which leaves
        // non-numeric fields unchanged and returns false.
        return StepNumericValue(f, increment);
    }
  } catch (const EDatabaseError&) {
    // A value the dataset refuses leaves the cell as it was; the caller learns of it.
    return false;
  }
}
