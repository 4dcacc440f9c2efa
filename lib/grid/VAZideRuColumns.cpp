// The data grid's column: field binding, the overridable settings that follow the grid, the
// column defaults or the field until assigned, the cell text (DisplayText, EditText), check-box
// states, stepping a value, editing rules and writing a value back into the field.
#include <cmath>

#include "classes/Filer.h"
#include "grid/VAZideRu.h"
#include "system/DateTime.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"
#include "db/DBErrors.h"

namespace {

bool IsMemoType(TFieldType T) { return T == ftMemo || T == ftOraClob; }

bool IsWordWrapType(TFieldType T) {
  return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftWideString || T == ftOraClob;
}

bool IsCheckNumericType(TFieldType T) {
  return T == ftSmallint || T == ftInteger || T == ftFloat || T == ftCurrency || T == ftBCD || T == ftFMTBcd;
}

}  // namespace

// ---- construction ----

TColumnEh::TColumnEh(TCollection* Collection) : TCollectionItem(nullptr) {
  // Columns is null when the item is built inside a collection that is not a TDBGridColumnsEh, so
  // Grid is null too and construction runs without any layout bracket.
  auto* Columns = dynamic_cast<TDBGridColumnsEh*>(Collection);
  TCustomVAZideRu* Grid = Columns ? Columns->GetGrid() : nullptr;
  if (Grid) Grid->BeginLayout();
  // The Finally guard makes EndLayout run even if one of the Create calls below throws, so the
  // grid never stays inside BeginLayout.
  auto EndLayout = Finally([&] {
    if (Grid) Grid->EndLayout();
  });
  FFont = std::make_unique<TFont>();
  // Every later change to FFont goes through FontChanged, which marks the font as assigned unless
  // FFontUpdating is set.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  FTitle.reset(CreateTitle());
  FFooter.reset(CreateFooter());
  FFooters.reset(CreateFooters());
  FEditButtons.reset(CreateEditButtons());
  // Any change to an edit button repaints the column through Changed(false).
  FEditButtons->OnChangedInternal = [this](TEditButtonEh*) { Changed(false); };
  FDropDownSpecRow = std::make_unique<TSpecRowEh>(nullptr);
  FDropDownBox = std::make_unique<TColumnDropDownBoxEh>(this);
  FMRUList = std::make_unique<TMRUListEh>(this);
  FSTFilter.reset(CreateSTFilter());
  // The collection must be set before the font is copied, because DefaultFont reaches the grid
  // through GetGrid, which reads the collection.
  SetCollection(Collection);
  {
    // FFontUpdating keeps the OnChange from this Assign from marking cvFont, so a new column's
    // font keeps following the grid font.
    FFontUpdating = true;
    auto Restore = Finally([&] { FFontUpdating = false; });
    if (TFont* D = DefaultFont()) FFont->Assign(D);
  }
  // The base width is taken after the font copy, because DefaultWidth measures text in the column
  // font; SetAutoFitColWidth later restores this width.
  FAutoFitBaseWidth = GetWidth();
}

TColumnEh::~TColumnEh() {
  // The grid keeps the column in its sort-marked and visible lists; removing it here means neither
  // list holds a pointer to a destroyed column.
  if (TCustomVAZideRu* Grid = GetGrid()) {
    Grid->GetSortMarkedColumns()->Remove(this);
    if (Grid->GetVisibleColumns()) Grid->GetVisibleColumns()->Remove(this);
  }
  if (auto* Columns = dynamic_cast<TDBGridColumnsEh*>(GetCollection()))
    if (Columns->GetCurrentColumnRef() == this) Columns->SetCurrentColumnRef(nullptr);
  // SetCollection(nullptr) comes after the grid cleanup, because GetGrid only works while the
  // column still belongs to its collection.
  SetCollection(nullptr);
  FFooters.reset();
  FFooter.reset();
}

// The constructor calls each of these factories once to build the column's sub-objects.
TColumnTitleEh* TColumnEh::CreateTitle() { return new TColumnTitleEh(this); }
TColumnFooterEh* TColumnEh::CreateFooter() { return new TColumnFooterEh(this); }
TColumnFootersEh* TColumnEh::CreateFooters() { return new TColumnFootersEh(this); }
TSTColumnFilterEh* TColumnEh::CreateSTFilter() { return new TSTColumnFilterEh(this); }
TEditButtonsEh* TColumnEh::CreateEditButtons() {
  return new TEditButtonsEh(this, TCollectionItemClass::Of<TVisibleEditButtonEh>());
}

// Every default getter falls back to a fixed value when this returns null, for example clWindow
// for the color and 64 for the width.
TCustomVAZideRu* TColumnEh::GetGrid() const {
  auto* Columns = dynamic_cast<TDBGridColumnsEh*>(GetCollection());
  return Columns ? Columns->GetGrid() : nullptr;
}

String TColumnEh::GetDisplayName() const {
  if (!FFieldName.isEmpty()) return FFieldName;
  return TCollectionItem::GetDisplayName();
}

// Index 2 bound to field "Price" gives "Column_2_Price"; with no field name the result is
// "Column_2_".
String TColumnEh::GetName() const { return QStringLiteral("Column_%1_%2").arg(GetIndex()).arg(FFieldName); }

void TColumnEh::SetIndex(int Value) {
  TCustomVAZideRu* Grid = GetGrid();
  // A default column moves the dataset's field along, so the field order stays the column order.
  if (SeenPassthrough() && Grid && Grid->GetDataLink()->GetActive() && GetField()) {
    auto* Columns = static_cast<TDBGridColumnsEh*>(GetCollection());
    if (Value >= 0 && Value < Columns->GetCount()) {
      TField* Other = Columns->GetColumn(Value)->GetField();
      // The field takes the dataset index of the field in the target column, so moving to column 0
      // gives this field the index of column 0's field.
      if (Other) GetField()->SetIndex(Other->GetIndex());
    }
  }
  TCollectionItem::SetIndex(Value);
}

void TColumnEh::DefineProperties(TFiler* Filer) {
  TCollectionItem::DefineProperties(Filer);
  // The value is written only when it differs from 0; for InRowLineHeight below the value is
  // written only when it differs from 1.
  Filer->DefineProperty(
      QStringLiteral("InRowLinePos"), [this](TReader* R) { FInRowLinePos = R->ReadInteger(); },
      [this](TWriter* W) { W->WriteInteger(FInRowLinePos); }, FInRowLinePos != 0);
  Filer->DefineProperty(
      QStringLiteral("InRowLineHeight"), [this](TReader* R) { FInRowLineHeight = R->ReadInteger(); },
      [this](TWriter* W) { W->WriteInteger(FInRowLineHeight); }, FInRowLineHeight != 1);
}

// ---- binding ----

TField* TColumnEh::GetField() const {
  // Binding is lazy. The field is looked up by name when the dataset is active or has no default
  // fields, and it is then cached in FField, so later calls return at once.
  TCustomVAZideRu* Grid = GetGrid();
  if (!FField && !FFieldName.isEmpty() && Grid) {
    TDataSet* DS = Grid->GetDataSet();
    if (DS && (DS->GetActive() || !DS->GetDefaultFields())) {
      TField* F = DS->FindField(FFieldName);
      if (F && F != FField) {
        FField = F;
        // The name is taken from the field itself. The const_cast is needed because this getter
        // caches its result.
        const_cast<TColumnEh*>(this)->FFieldName = F->GetFieldName();
        // Footers recompute their sums when the field is first resolved, the same as after
        // SetField.
        const_cast<TColumnEh*>(this)->EnsureSumValue();
      }
    }
  }
  return FField;
}

void TColumnEh::SetField(TField* Value) {
  // Setting the same field again does nothing, so no defaults are restored and nothing is
  // repainted.
  if (Value == FField) return;
  FField = Value;
  if (Value) FFieldName = Value->GetFieldName();
  // Only when SeenPassthrough() holds does a null field also clear the name and do all settings
  // reset, so they follow the new field. Otherwise the old name stays after a field is unbound.
  if (SeenPassthrough()) {
    if (!Value) FFieldName.clear();
    RestoreDefaults();
    FAutoFitBaseWidth = GetWidth();
  }
  EnsureSumValue();
  Changed(false);
}

void TColumnEh::SetFieldName(const String& Value) {
  TField* F = nullptr;
  TCustomVAZideRu* Grid = GetGrid();
  // The field is not looked up while the grid is loading or when the name is empty; in that case F
  // stays null and GetField binds the field lazily later.
  if (Grid && Grid->GetDataSet() && !Grid->IsLoading() && !Value.isEmpty()) F = Grid->GetDataSet()->FindField(Value);
  FFieldName = Value;
  // FField is cleared first, so SetField(F) does not return early when F equals the old field and
  // always takes the full path.
  FField = nullptr;
  SetField(F);
  // When F is null and FField was already null, SetField returns at once, so the footers must be
  // updated here.
  if (!F) EnsureSumValue();
  FAutoFitBaseWidth = GetWidth();
  Changed(false);
}

void TColumnEh::EnsureSumValue() {
  if (FFooter) FFooter->EnsureSumValue();
  if (FFooters)
    for (int I = 0; I < FFooters->GetCount(); I++) FFooters->GetItem(I)->EnsureSumValue();
}

// Rows inside the footer collection get their own footer, and any other row gets the single
// FFooter. With 2 footers, row 1 gets item 1, while row 2 or -1 gets FFooter.
TColumnFooterEh* TColumnEh::UsedFooter(int Row) const {
  if (Row >= 0 && Row < FFooters->GetCount()) return FFooters->GetItem(Row);
  return FFooter.get();
}

// ---- the overridable pattern ----

template <class T>
bool TColumnEh::SetAssigned(TColumnEhValue Member, T& Store, const T& Value, const T& Default) {
  (void)Default;
  // Only an already assigned, equal value is ignored. The first assignment always marks the
  // member, even when it equals the default, so the setting stops following its default.
  if (FAssignedValues.Contains(Member) && Store == Value) return false;
  Store = Value;
  FAssignedValues.Include(Member);
  Changed(false);
  return true;
}

TAlignment TColumnEh::DefaultAlignment() const {
  TField* F = GetField();
  return F ? F->GetAlignment() : taLeftJustify;
}
TAlignment TColumnEh::GetAlignment() const {
  return FAssignedValues.Contains(cvAlignment) ? FAlignment : DefaultAlignment();
}
void TColumnEh::SetAlignment(TAlignment Value) {
  TCustomVAZideRu* Grid = GetGrid();
  // While SeenPassthrough() holds and the link is active with a field, the alignment is written to
  // the field itself. The column value stays unassigned and keeps following the field.
  if (SeenPassthrough() && Grid && Grid->GetDataLink()->GetActive() && GetField()) {
    GetField()->SetAlignment(Value);
    return;
  }
  SetAssigned(cvAlignment, FAlignment, Value, DefaultAlignment());
}
bool TColumnEh::IsAlignmentStored() const {
  // A value is stored only when it is assigned and differs from the current default, so an
  // assigned value equal to the default is not written and follows the default again after
  // loading.
  return FAssignedValues.Contains(cvAlignment) && FAlignment != DefaultAlignment();
}

TColor TColumnEh::DefaultColor() const {
  TCustomVAZideRu* Grid = GetGrid();
  // The column color follows the grid color until a color is assigned.
  return Grid ? Grid->GetColor() : clWindow;
}
TColor TColumnEh::GetColor() const { return FAssignedValues.Contains(cvColor) ? FColor : DefaultColor(); }
void TColumnEh::SetColor(TColor Value) { SetAssigned(cvColor, FColor, Value, DefaultColor()); }
bool TColumnEh::IsColorStored() const { return FAssignedValues.Contains(cvColor) && FColor != DefaultColor(); }

bool TColumnEh::DefaultReadOnly() const {
  TCustomVAZideRu* Grid = GetGrid();
  TField* F = GetField();
  // The column is read-only by default when either the grid or the bound field is read-only.
  return (Grid && Grid->GetReadOnly()) || (F && F->GetReadOnly());
}
bool TColumnEh::GetReadOnly() const {
  return FAssignedValues.Contains(cvReadOnly) ? FReadOnly : DefaultReadOnly();
}
void TColumnEh::SetReadOnly(bool Value) {
  TCustomVAZideRu* Grid = GetGrid();
  // Uses the same pass-through as SetAlignment: the field's ReadOnly is changed and the column
  // flag stays unassigned.
  if (SeenPassthrough() && Grid && Grid->GetDataLink()->GetActive() && GetField()) {
    GetField()->SetReadOnly(Value);
    return;
  }
  SetAssigned(cvReadOnly, FReadOnly, Value, DefaultReadOnly());
}
bool TColumnEh::IsReadOnlyStored() const {
  return FAssignedValues.Contains(cvReadOnly) && FReadOnly != DefaultReadOnly();
}

// Each expansion reads the assigned value, or else the grid's ColumnDefValues, or else false when
// there is no grid. The value is stored only when it differs from that default.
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

void TColumnEh::SetAlwaysShowEditButton(bool Value) {
  SetAssigned(cvAlwaysShowEditButton, FAlwaysShowEditButton, Value, false);
}
void TColumnEh::SetEndEllipsis(bool Value) { SetAssigned(cvEndEllipsis, FEndEllipsis, Value, false); }
void TColumnEh::SetHighlightRequired(bool Value) {
  SetAssigned(cvHighlightRequired, FHighlightRequired, Value, false);
}
// These settings matter only when the cell is used; a new value needs no repaint.
void TColumnEh::SetAutoDropDown(bool Value) {
  // Unlike SetAssigned, these setters never call Changed.
  if (!FAssignedValues.Contains(cvAutoDropDown) || Value != FAutoDropDown) {
    FAutoDropDown = Value;
    FAssignedValues.Include(cvAutoDropDown);
  }
}
void TColumnEh::SetDblClickNextVal(bool Value) {
  if (!FAssignedValues.Contains(cvDblClickNextVal) || Value != FDblClickNextVal) {
    FDblClickNextVal = Value;
    FAssignedValues.Include(cvDblClickNextVal);
  }
}
void TColumnEh::SetToolTips(bool Value) {
  if (!FAssignedValues.Contains(cvToolTips) || Value != FToolTips) {
    FToolTips = Value;
    FAssignedValues.Include(cvToolTips);
  }
}
void TColumnEh::SetDropDownSizing(bool Value) {
  if (!FAssignedValues.Contains(cvDropDownSizing) || Value != FDropDownSizing) {
    FDropDownSizing = Value;
    FAssignedValues.Include(cvDropDownSizing);
  }
}
void TColumnEh::SetDropDownShowTitles(bool Value) {
  if (!FAssignedValues.Contains(cvDropDownShowTitles) || Value != FDropDownShowTitles) {
    FDropDownShowTitles = Value;
    FAssignedValues.Include(cvDropDownShowTitles);
  }
}

TTextLayout TColumnEh::GetLayout() const {
  if (FAssignedValues.Contains(cvLayout)) return FLayout;
  TCustomVAZideRu* Grid = GetGrid();
  // Without a grid the layout is tlTop.
  return Grid ? Grid->GetColumnDefValues()->GetLayout() : tlTop;
}
void TColumnEh::SetLayout(TTextLayout Value) { SetAssigned(cvLayout, FLayout, Value, tlTop); }
bool TColumnEh::IsLayoutStored() const {
  if (!FAssignedValues.Contains(cvLayout)) return false;
  TCustomVAZideRu* Grid = GetGrid();
  return FLayout != (Grid ? Grid->GetColumnDefValues()->GetLayout() : tlTop);
}

bool TColumnEh::GetCheckboxes() const {
  if (FAssignedValues.Contains(cvCheckboxes)) return FCheckboxes;
  TField* F = GetField();
  // Check boxes are shown by default only for a boolean field.
  return F && F->GetDataType() == ftBoolean;
}
void TColumnEh::SetCheckboxes(bool Value) { SetAssigned(cvCheckboxes, FCheckboxes, Value, false); }

bool TColumnEh::GetWordWrap() const {
  if (FAssignedValues.Contains(cvWordWrap)) return FWordWrap;
  TField* F = GetField();
  // Word wrap is on by default only inside a grid and for string, memo-like and clob fields.
  return GetGrid() && F && IsWordWrapType(F->GetDataType());
}
void TColumnEh::SetWordWrap(bool Value) {
  TCustomVAZideRu* Grid = GetGrid();
  bool Loading = Grid && Grid->IsLoading();
  // While the grid is loading, the value is always marked assigned, so a stored value comes back
  // as set. Otherwise, when the column is unassigned, a value equal to the current default is not
  // assigned. Changed runs in either case.
  if (FAssignedValues.Contains(cvWordWrap) || Value != GetWordWrap() || Loading) {
    FWordWrap = Value;
    FAssignedValues.Include(cvWordWrap);
  }
  Changed(false);
}
bool TColumnEh::IsWordWrapStored() const {
  if (!FAssignedValues.Contains(cvWordWrap)) return false;
  TField* F = GetField();
  return FWordWrap != (GetGrid() && F && IsWordWrapType(F->GetDataType()));
}

bool TColumnEh::GetTextEditing() const {
  if (FAssignedValues.Contains(cvTextEditing)) return FTextEditing;
  // Text editing is off by default only for image-list and check-box columns.
  TColumnEhType T = GetColumnType();
  return T != ctKeyImageList && T != ctCheckboxes;
}
void TColumnEh::SetTextEditing(bool Value) {
  TCustomVAZideRu* Grid = GetGrid();
  bool Loading = Grid && Grid->IsLoading();
  // Follows the same loading rule as SetWordWrap.
  if (FAssignedValues.Contains(cvTextEditing) || Value != GetTextEditing() || Loading) {
    FTextEditing = Value;
    FAssignedValues.Include(cvTextEditing);
  }
  Changed(false);
}
bool TColumnEh::IsTextEditingStored() const {
  if (!FAssignedValues.Contains(cvTextEditing)) return false;
  TColumnEhType T = GetColumnType();
  return FTextEditing != (T != ctKeyImageList && T != ctCheckboxes);
}

String TColumnEh::GetLookupDisplayFields() const {
  if (FAssignedValues.Contains(cvLookupDisplayFields)) return FLookupDisplayFields;
  TField* F = GetField();
  // The default is the lookup result field of the bound field, or an empty string when no field is
  // bound.
  return F ? F->GetLookupResultField() : String();
}
void TColumnEh::SetLookupDisplayFields(const String& Value) {
  // Unlike the two setters above, there is no loading exception here, so a value equal to the
  // default is not assigned.
  if (FAssignedValues.Contains(cvLookupDisplayFields) || Value != GetLookupDisplayFields()) {
    FLookupDisplayFields = Value;
    FAssignedValues.Include(cvLookupDisplayFields);
  }
  Changed(false);
}
bool TColumnEh::IsLookupDisplayFieldsStored() const {
  if (!FAssignedValues.Contains(cvLookupDisplayFields)) return false;
  TField* F = GetField();
  return FLookupDisplayFields != (F ? F->GetLookupResultField() : String());
}

// ---- font ----

TFont* TColumnEh::DefaultFont() const {
  TCustomVAZideRu* Grid = GetGrid();
  return Grid ? Grid->GetFont() : nullptr;
}

TFont* TColumnEh::GetFont() const {
  // An unassigned font is synced lazily to the grid font when its name, size, color or style
  // differ; no other font attribute is compared.
  if (!FAssignedValues.Contains(cvFont)) {
    TFont* D = DefaultFont();
    if (D && (FFont->GetName() != D->GetName() || FFont->GetSize() != D->GetSize() ||
              FFont->GetColor() != D->GetColor() || FFont->GetStyle() != D->GetStyle())) {
      auto* Self = const_cast<TColumnEh*>(this);
      // The guard keeps this resync from reaching FontChanged and marking the font as assigned.
      Self->FFontUpdating = true;
      auto Restore = Finally([&] { Self->FFontUpdating = false; });
      FFont->Assign(D);
    }
  }
  return FFont.get();
}

void TColumnEh::SetFont(TFont* Value) {
  FFontUpdating = true;
  {
    auto Restore = Finally([&] { FFontUpdating = false; });
    FFont->Assign(Value);
  }
  // The font is marked explicitly, because the guard above keeps FontChanged from doing it.
  FAssignedValues.Include(cvFont);
  Changed(false);
}

void TColumnEh::FontChanged() {
  // Direct edits on the font returned by GetFont reach this point and make it assigned. The title
  // refreshes because its default font may come from the column.
  if (FFontUpdating) return;
  FAssignedValues.Include(cvFont);
  FTitle->RefreshDefaultFont();
  Changed(false);
}

// ---- width ----

int TColumnEh::DefaultWidth() const {
  TCustomVAZideRu* Grid = GetGrid();
  // Without a grid the width is 64, and without a field it is the grid's default column width.
  if (!Grid) return 64;
  TField* F = GetField();
  if (!F) return Grid->GetDefaultColWidth();
  TCanvas* C = Grid->GetCanvas();
  // The canvas font is saved and restored, so measuring in the column font does not change the
  // font the grid draws with.
  TFont Saved;
  Saved.Assign(C->GetFont());
  auto Restore = Finally([&] { C->GetFont()->Assign(&Saved); });
  C->GetFont()->Assign(GetFont());
  // The width is the width of "0" times DisplayWidth plus 4; with "0" 7 pixels wide and
  // DisplayWidth 10, the result is 74.
  return C->TextWidth(QStringLiteral("0")) * F->GetDisplayWidth() + 4;
}

int TColumnEh::GetWidth() const { return FAssignedValues.Contains(cvWidth) ? FWidth : DefaultWidth(); }

bool TColumnEh::IsWidthStored() const { return FAssignedValues.Contains(cvWidth) && FWidth != DefaultWidth(); }

void TColumnEh::SetWidth(int Value) {
  TCustomVAZideRu* Grid = GetGrid();
  bool Keep = true;
  if (SeenPassthrough()) {
    TField* F = GetField();
    if (F && Grid) {
      TCanvas* C = Grid->GetCanvas();
      // The max(1, ...) keeps the division below from dividing by zero when the canvas measures
      // nothing.
      int Zero = std::max(1, C->TextWidth(QStringLiteral("0")));
      int AveChar = Zero;
      // The field's DisplayWidth becomes the pixel width in characters; with Value 74 and Zero 7
      // this gives (74+3-3)/7 = 10. Negative values leave the field alone.
      if (Value >= 0) F->SetDisplayWidth((Value + AveChar / 2 - 3) / Zero);
    }
    // Widths computed for default columns inside the link's layout pass do not become
    // assigned values.
    Keep = FAssignedValues.Contains(cvWidth) || !(Grid && Grid->GetLinkLayoutRunning());
  }
  // -1 is never stored. When the column is unassigned, a width equal to the default is not
  // assigned either and keeps following the field.
  if (Keep && (FAssignedValues.Contains(cvWidth) || Value != DefaultWidth()) && Value != -1) {
    int W = Value;
    // The width is capped by FMaxWidth only when FMaxWidth is positive, and the minimum is applied
    // last, so the minimum wins if the limits cross.
    if (FMaxWidth > 0 && W > FMaxWidth) W = FMaxWidth;
    if (W < FMinWidth) W = FMinWidth;
    FWidth = W;
    FAssignedValues.Include(cvWidth);
  }
  Changed(Grid && Grid->GetRowPanel()->GetActive());
}

void TColumnEh::SetMaxWidth(int Value) {
  FMaxWidth = Value;
  // A value of zero or less means no maximum. A tighter limit trims the current width at once
  // through SetWidth, which also applies the clamp.
  if (Value > 0 && GetWidth() > Value) SetWidth(Value);
}

void TColumnEh::SetMinWidth(int Value) {
  FMinWidth = Value;
  // A value of zero or less means no minimum; a larger minimum widens the column at once.
  if (Value > 0 && GetWidth() < Value) SetWidth(Value);
}

int TColumnEh::AllowableWidth(int Width) const {
  // The minimum is checked before the maximum. With min 20 and max 100, a width of 10 gives 20,
  // 150 gives 100 and 50 stays 50.
  if (FMinWidth > 0 && Width < FMinWidth) return FMinWidth;
  if (FMaxWidth > 0 && FMaxWidth < Width) return FMaxWidth;
  return Width;
}

int TColumnEh::FullWidth() const { return GetWidth(); }

void TColumnEh::SetAutoFitColWidth(bool Value) {
  if (Value == FAutoFitColWidth) return;
  FAutoFitColWidth = Value;
  TCustomVAZideRu* Grid = GetGrid();
  // Only at run time, with grid auto-fit on and not while loading, is the width reset to the base
  // width captured at binding.
  if (Grid && Grid->GetAutoFitColWidths() && !Grid->IsLoading() && !Grid->InState(csDesigning))
    SetWidth(FAutoFitBaseWidth);
  Changed(false);
}

// ---- plain settings ----

void TColumnEh::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // Visibility calls Changed(true), while the other plain setters below pass false.
  Changed(true);
}
void TColumnEh::SetButtonStyle(TColumnButtonStyleEh Value) {
  if (Value == FButtonStyle) return;
  FButtonStyle = Value;
  Changed(false);
}
void TColumnEh::SetDropDownWidth(int Value) {
  if (Value == FDropDownWidth) return;
  FDropDownWidth = Value;
  Changed(false);
}
void TColumnEh::SetShowImageAndText(bool Value) {
  if (Value == FShowImageAndText) return;
  FShowImageAndText = Value;
  Changed(false);
}
void TColumnEh::SetHideDuplicates(bool Value) {
  if (Value == FHideDuplicates) return;
  FHideDuplicates = Value;
  Changed(false);
}
void TColumnEh::SetDisplayFormat(const String& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  Changed(false);
}
void TColumnEh::SetEditMask(const String& Value) {
  if (Value == FEditMask) return;
  FEditMask = Value;
  Changed(false);
}
void TColumnEh::SetNotInKeyListIndex(int Value) {
  FNotInKeyListIndex = Value;
  // There is no equality check, so every call triggers a grid relayout.
  if (TCustomVAZideRu* Grid = GetGrid()) Grid->LayoutChanged();
}
void TColumnEh::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  if (TCustomVAZideRu* Grid = GetGrid()) Grid->LayoutChanged();
}

TStrings* TColumnEh::GetPickList() const {
  // The list is created on first read, so code that only tests for entries checks FPickList
  // directly to avoid creating it.
  if (!FPickList) FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}
void TColumnEh::SetPickList(TStrings* Value) {
  // Passing null drops the list, so GetColumnType no longer sees a pick list.
  if (!Value) {
    FPickList.reset();
    return;
  }
  GetPickList()->Assign(Value);
}
TStrings* TColumnEh::GetKeyList() const {
  if (!FKeyList) FKeyList = std::make_unique<TStringList>();
  return FKeyList.get();
}
void TColumnEh::SetKeyList(TStrings* Value) {
  if (!Value)
    FKeyList.reset();
  else
    GetKeyList()->Assign(Value);
  // Unlike SetPickList, a key-list change always relayouts the grid, because it decides the column
  // kind and the image indexes.
  if (TCustomVAZideRu* Grid = GetGrid()) Grid->LayoutChanged();
}

void TDBGridColumnEh::SetOnGetCellParams(const TGetColCellParamsEventEh& Value) {
  OnGetCellParams = Value;
  if (TCustomVAZideRu* Grid = GetGrid()) Grid->LayoutChanged();
}

// ---- defaults and copying ----

void TColumnEh::RestoreDefaults() {
  // The flag is read before the reset below clears it, so Changed can report whether an assigned
  // font was dropped.
  bool FontWasSet = FAssignedValues.Contains(cvFont);
  FTitle->RestoreDefaults();
  // Clearing all flags makes every overridable setting follow the grid or the field again.
  FAssignedValues = TColumnEhValues();
  {
    FFontUpdating = true;
    auto Restore = Finally([&] { FFontUpdating = false; });
    // The font is resynced under the guard, so the copy does not mark it assigned again.
    if (TFont* D = DefaultFont()) FFont->Assign(D);
  }
  FPickList.reset();
  FButtonStyle = cbsAuto;
  Changed(FontWasSet);
  FKeyList.reset();
}

void TColumnEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnEh*>(Source);
  // A source that is not a column goes to the base Assign.
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  // BeginUpdate and EndUpdate bracket the many setter calls below, and Finally ends the update
  // even if one of them throws.
  if (GetCollection()) GetCollection()->BeginUpdate();
  auto End = Finally([&] {
    if (GetCollection()) GetCollection()->EndUpdate();
  });
  // Defaults are restored first, so only the source's assigned values are copied through setters,
  // which mark them assigned again; unassigned ones keep following this column's own defaults.
  RestoreDefaults();
  // The field name is set before the settings, because their defaults and the pass-through setters
  // depend on the bound field.
  SetFieldName(S->GetFieldName());
  TColumnEhValues A = S->GetAssignedValues();
  if (A.Contains(cvColor)) SetColor(S->GetColor());
  if (A.Contains(cvWidth)) SetWidth(S->GetWidth());
  if (A.Contains(cvFont)) SetFont(S->GetFont());
  if (A.Contains(cvAlignment)) SetAlignment(S->GetAlignment());
  if (A.Contains(cvReadOnly)) SetReadOnly(S->GetReadOnly());
  FTitle->Assign(S->GetTitle());
  FDropDownRows = S->FDropDownRows;
  FButtonStyle = S->FButtonStyle;
  if (S->FPickList) SetPickList(S->FPickList.get());
  FPopupMenu = S->FPopupMenu;
  FAutoFitBaseWidth = S->FAutoFitBaseWidth;
  FAutoFitColWidth = S->FAutoFitColWidth;
  if (A.Contains(cvWordWrap)) SetWordWrap(S->GetWordWrap());
  if (A.Contains(cvEndEllipsis)) SetEndEllipsis(S->GetEndEllipsis());
  FDropDownWidth = S->FDropDownWidth;
  if (A.Contains(cvLookupDisplayFields)) SetLookupDisplayFields(S->GetLookupDisplayFields());
  if (A.Contains(cvAutoDropDown)) SetAutoDropDown(S->GetAutoDropDown());
  if (A.Contains(cvAlwaysShowEditButton)) SetAlwaysShowEditButton(S->GetAlwaysShowEditButton());
  FFooter->Assign(S->GetFooter());
  if (S->FKeyList) GetKeyList()->Assign(S->FKeyList.get());
  if (A.Contains(cvCheckboxes)) SetCheckboxes(S->GetCheckboxes());
  FIncrement = S->FIncrement;
  if (A.Contains(cvToolTips)) SetToolTips(S->GetToolTips());
  FFooters->Assign(S->GetFooters());
  FTag = S->FTag;
  FVisible = S->FVisible;
  FImageList = S->FImageList;
  FNotInKeyListIndex = S->FNotInKeyListIndex;
  FMinWidth = S->FMinWidth;
  FMaxWidth = S->FMaxWidth;
  if (A.Contains(cvDblClickNextVal)) SetDblClickNextVal(S->GetDblClickNextVal());
  if (A.Contains(cvDropDownSizing)) SetDropDownSizing(S->GetDropDownSizing());
  if (A.Contains(cvDropDownShowTitles)) SetDropDownShowTitles(S->GetDropDownShowTitles());
  OnGetCellParams = S->OnGetCellParams;
  OnNotInList = S->OnNotInList;
  OnUpdateData = S->OnUpdateData;
  OnEditButtonClick = S->OnEditButtonClick;
  OnEditButtonDown = S->OnEditButtonDown;
  FEditButtons->Assign(S->GetEditButtons());
  FDropDownBox->Assign(S->GetDropDownBox());
  FMRUList->Assign(S->GetMRUList());
  FDisplayFormat = S->FDisplayFormat;
  FEditMask = S->FEditMask;
  FShowImageAndText = S->FShowImageAndText;
  FHideDuplicates = S->FHideDuplicates;
  if (A.Contains(cvLayout)) SetLayout(S->GetLayout());
  FInRowLinePos = S->FInRowLinePos;
  FInRowLineHeight = S->FInRowLineHeight;
}

// ---- the cell kind and its text ----

TColumnEhType TColumnEh::GetColumnType() const {
  // The checks run in a fixed priority order. With both key and pick lists plus an image list
  // without ShowImageAndText, the result is ctKeyImageList, because the image check comes before
  // the key-and-pick check.
  if (GetCheckboxes()) return ctCheckboxes;
  TField* F = GetField();
  TCustomVAZideRu* Grid = GetGrid();
  if (F && F->IsBlob() && dynamic_cast<TBlobField*>(F) && static_cast<TBlobField*>(F)->GetBlobType() == ftGraphic &&
      Grid && Grid->GetDrawGraphicData())
    return ctGraphicData;
  if (F && F->GetFieldKind() == fkLookup) return ctLookupField;
  // FPickList and FKeyList are tested directly, so computing the kind never creates an empty list.
  bool HasPick = FPickList && FPickList->Count() > 0;
  bool HasKey = FKeyList && FKeyList->Count() > 0;
  if (HasPick && !HasKey) return ctPickList;
  if (FImageList && !FShowImageAndText) return ctKeyImageList;
  if (HasKey && HasPick) return ctKeyPickList;
  return ctCommon;
}

String TColumnEh::FieldEditText() const {
  TField* F = GetField();
  return F ? F->GetText() : String();
}

String TColumnEh::DisplayText() const {
  TField* F = GetField();
  if (!F || GetColumnType() == ctKeyImageList) return String();
  // The field text is matched against the key list and the pick line at the same position is
  // shown. With keys "A","B" and picks "Alpha","Beta", "B" shows "Beta", and "C" with
  // FNotInKeyListIndex 0 shows "Alpha".
  if (FKeyList && FKeyList->Count() > 0) {
    int I = FKeyList->IndexOf(FieldEditText());
    TStrings* Pick = GetPickList();
    if (I >= 0 && I < Pick->Count()) return Pick->Get(I);
    if (FNotInKeyListIndex >= 0 && FNotInKeyListIndex < Pick->Count()) return Pick->Get(FNotInKeyListIndex);
    return String();
  }
  TCustomVAZideRu* Grid = GetGrid();
  // With memo text drawing on, memo and clob fields show their full string.
  if (Grid && Grid->GetDrawMemoText() && IsMemoType(F->GetDataType())) return F->GetAsString();
  if (GetColumnType() == ctLookupField && FDropDownSpecRow->GetVisible()) {
    TDataSet* DS = F->GetDataSet();
    Variant Key = DS ? DS->GetFieldValue(F->GetKeyFields()) : Variant();
    TDataSet* L = F->GetLookupDataSet();
    bool NotFound = !L || !L->GetActive() || F->IsNull();
    // The spec row's text replaces the value when the key equals the spec row value, or when
    // ShowIfNotInKeyList is set and the lookup dataset is missing or closed or the field is null.
    if (VarEquals(Key, FDropDownSpecRow->GetValue()) || (FDropDownSpecRow->GetShowIfNotInKeyList() && NotFound))
      return FDropDownSpecRow->GetCellText(0);
  }
  if (FDisplayFormat.isEmpty()) return F->GetDisplayText();
  // With a display format set, a null field shows empty text.
  if (F->IsNull()) return String();
  // Numeric fields format as floats and date-time fields as dates; aggregate fields choose by
  // their result type.
  if (dynamic_cast<TNumericField*>(F)) return FormatFloat(FDisplayFormat, F->GetAsFloat());
  if (dynamic_cast<TDateTimeField*>(F) || dynamic_cast<TSQLTimeStampField*>(F))
    return FormatDateTime(FDisplayFormat, F->GetAsDateTime());
  if (auto* A = dynamic_cast<TAggregateField*>(F)) {
    TFieldType R = A->GetResultType();
    if (R == ftFloat || R == ftCurrency) return FormatFloat(FDisplayFormat, A->GetAsFloat());
    if (R == ftDate || R == ftTime || R == ftDateTime) return FormatDateTime(FDisplayFormat, A->GetAsDateTime());
  }
  // Intended: a display format on a field it cannot format shows empty text.
  return String();
}

String TColumnEh::EditText() const {
  TField* F = GetField();
  if (!F || GetColumnType() == ctKeyImageList) return String();
  // Without key lists, memo fields edit their full string and ordinary fields edit the field's
  // edit text; key-list and lookup columns edit what DisplayText shows.
  if (!(FKeyList && FKeyList->Count() > 0)) {
    TCustomVAZideRu* Grid = GetGrid();
    if (Grid && Grid->GetDrawMemoText() && IsMemoType(F->GetDataType())) return F->GetAsString();
    if (GetColumnType() != ctLookupField) return F->GetText();
  }
  return DisplayText();
}

String TColumnEh::GetEditText() {
  TCustomVAZideRu* Grid = GetGrid();
  // There is no edit text unless the data link is active.
  if (!Grid || !Grid->GetDataLink()->GetActive()) return String();
  String Text;
  TField* F = GetField();
  if (F) {
    if (!(FKeyList && FKeyList->Count() > 0)) {
      if (Grid->GetDrawMemoText() && IsMemoType(F->GetDataType())) {
        Text = F->GetAsString();
        // The order matters: CRLF becomes LF first, then a lone CR becomes LF, then every LF
        // becomes CRLF, so "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd" with no doubled breaks.
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        Text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      } else {
        Text = F->GetText();
      }
    } else {
      int I = FKeyList->IndexOf(F->GetText());
      Text = (I >= 0 && I < GetPickList()->Count()) ? GetPickList()->Get(I) : String();
    }
    // For a lookup field with key fields, the grid's edit value becomes the key, or the spec row
    // value when the spec row applies. Every other column sets the edit value to Null.
    if (F->GetFieldKind() == fkLookup && !F->GetKeyFields().isEmpty()) {
      TDataSet* DS = F->GetDataSet();
      Variant Key = DS->GetFieldValue(F->GetKeyFields());
      Grid->SetGridEditValue(Key);
      TDataSet* L = F->GetLookupDataSet();
      bool NotFound = !L || !L->GetActive() || F->IsNull();
      if (FDropDownSpecRow->GetVisible() &&
          (VarEquals(Key, FDropDownSpecRow->GetValue()) || (FDropDownSpecRow->GetShowIfNotInKeyList() && NotFound))) {
        Grid->SetGridEditValue(FDropDownSpecRow->GetValue());
        Text = FDropDownSpecRow->GetCellText(0);
      }
    } else {
      Grid->SetGridEditValue(Null());
    }
  }
  TColCellParamsEh Params;
  Params.Text = Text;
  Params.Font = Grid->GetCanvas()->GetFont();
  // OnGetCellParams may change the text in edit mode, and the grid's edit text takes the final
  // value.
  GetColCellParams(true, &Params);
  Grid->SetGridEditText(Params.Text);
  return Params.Text;
}

void TColumnEh::SetEditText(const String& Value) {
  if (TCustomVAZideRu* Grid = GetGrid()) Grid->SetGridEditText(Value);
}

String TColumnEh::GetEditMask() const {
  TCustomVAZideRu* Grid = GetGrid();
  if (!Grid || !Grid->GetDataLink()->GetActive()) return String();
  // A mask set on the column wins over the field's own mask. Key-list columns get no field mask,
  // because their editor shows pick-list text.
  if (!FEditMask.isEmpty()) return FEditMask;
  TField* F = GetField();
  if (!F || (FKeyList && FKeyList->Count() > 0)) return String();
  return F->GetEditMask();
}

// ---- check boxes and images ----

bool TColumnEh::KeyListContainsText(int Line, const String& Text) const {
  if (!FKeyList || Line >= FKeyList->Count()) return false;
  // Each key line holds alternatives separated by ';', matched without regard to case, so the line
  // "Y;Yes;1" matches "yes".
  const QStringList Items = FKeyList->Get(Line).split(QLatin1Char(';'));
  for (const QString& Item : Items)
    if (Item.compare(Text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

TCheckBoxState TColumnEh::GetCheckboxState() const {
  TField* F = GetField();
  if (!F) return cbGrayed;
  bool NoKeys = !(FKeyList && FKeyList->Count() > 0);
  // Boolean and numeric fields without a key list map null to grayed. For numeric fields only
  // exactly 1 is checked, so 2 counts as unchecked.
  if (F->GetDataType() == ftBoolean && NoKeys) {
    if (F->IsNull()) return cbGrayed;
    return F->GetAsBoolean() ? cbChecked : cbUnchecked;
  }
  if (IsCheckNumericType(F->GetDataType()) && NoKeys) {
    if (F->IsNull()) return cbGrayed;
    return F->GetAsFloat() == 1.0 ? cbChecked : cbUnchecked;
  }
  String Text = F->GetText();
  if (KeyListContainsText(0, Text)) return cbChecked;
  if (KeyListContainsText(1, Text)) return cbUnchecked;
  return cbGrayed;
}

void TColumnEh::SetCheckboxState(TCheckBoxState Value) {
  TField* F = GetField();
  if (!F) return;
  if (Value == cbGrayed) {
    // Grayed writes Null through UpdateDataValues, so OnUpdateData still sees the change.
    UpdateDataValues(String(), Null(), false);
    return;
  }
  bool Checked = Value == cbChecked;
  if (F->GetDataType() == ftBoolean) {
    UpdateDataValues(String(), Variant(Checked), false);
    return;
  }
  if (IsCheckNumericType(F->GetDataType())) {
    UpdateDataValues(String(), Variant(Checked ? 1 : 0), false);
    return;
  }
  int Line = Checked ? 0 : 1;
  String Text;
  if (FKeyList && Line < FKeyList->Count()) Text = FKeyList->Get(Line).section(QLatin1Char(';'), 0, 0);
  UpdateDataValues(Text, Variant(Text), true);
}

int TColumnEh::GetImageIndex() const {
  TField* F = GetField();
  if (!F) return -1;
  int Result = -1;
  // The image index is the key-list position of the field text, or else its pick-list position, or
  // else the numeric value truncated, so 3.7 gives 3.
  if (FKeyList && FKeyList->Count() > 0)
    Result = FKeyList->IndexOf(F->GetText());
  else if (FPickList && FPickList->Count() > 0)
    Result = FPickList->IndexOf(F->GetText());
  else if (IsFieldTypeNumeric(F->GetDataType()) && !F->IsNull()) {
    double V = F->GetAsFloat();
    // Values outside the int range give -1 instead of overflowing the conversion.
    Result = (V >= -2147483648.0 && V <= 2147483647.0) ? int(V) : -1;
  }
  // Every -1, including a field that is literally -1, maps to FNotInKeyListIndex.
  return Result == -1 ? FNotInKeyListIndex : Result;
}

// ---- writing back ----

void TColumnEh::UpdateDataValues(const String& Text, const Variant& Value, bool UseText) {
  TCustomVAZideRu* Grid = GetGrid();
  if (!Grid) return;
  String T = Text;
  Variant V = Value;
  bool Use = UseText;
  bool Handled = false;
  // The handler may change the text, the value or the text/value choice, or set Handled to skip
  // the field write.
  if (OnUpdateData) OnUpdateData(this, T, V, Use, Handled);
  TField* F = GetField();
  if (!Handled && F) {
    if (Use) {
      if (Grid->GetDrawMemoText() && IsMemoType(F->GetDataType()))
        F->SetAsString(T);
      else
        F->SetText(T);
    } else if (F->GetFieldKind() == fkLookup && !F->GetKeyFields().isEmpty()) {
      // Lookup fields write the value to the dataset's key fields, not to the lookup field itself.
      F->GetDataSet()->SetFieldValue(F->GetKeyFields(), V);
    } else {
      F->SetAsVariant(V);
    }
  }
  // The MRU list gets the possibly changed text only while the inplace editor is visible; for
  // value-only writes that text may be empty.
  if (FMRUList->GetActive() && FMRUList->GetAutoAdd() && Grid->InplaceEditor() &&
      Grid->InplaceEditor()->EditorVisible())
    FMRUList->Add(T);
}

TField* TColumnEh::TargetField(bool& Editable) const {
  TField* F = GetField();
  Editable = F != nullptr;
  if (!F) return nullptr;
  // A non-lookup field is its own target.
  if (F->GetFieldKind() != fkLookup) return F;
  if (F->GetKeyFields().isEmpty()) {
    Editable = false;
    return nullptr;
  }
  QList<TField*> Keys;
  // For a lookup field, the target is the first key field, and it is editable only if every key
  // field can be modified.
  F->GetDataSet()->GetFieldList(Keys, F->GetKeyFields());
  for (TField* K : Keys)
    if (!K->GetCanModify()) Editable = false;
  return Keys.isEmpty() ? nullptr : Keys.first();
}

bool TColumnEh::CanModify(bool Explicit) {
  TCustomVAZideRu* Grid = GetGrid();
  // The checks run from cheapest to most specific. Grid, link, column and field read-only states
  // come first, and then blobs need an OnSetText handler unless they are memos drawn as text.
  if (Grid && (Grid->GetReadOnly() || !Grid->GetDataLink()->GetActive() || Grid->GetDataLink()->GetReadOnly()))
    return false;
  if (GetReadOnly()) return false;
  bool Editable = false;
  TField* Target = TargetField(Editable);
  if (!Editable || !Target) return false;
  bool MemoOk = Grid && Grid->GetDrawMemoText() && IsMemoType(Target->GetDataType());
  if (!Target->GetCanModify()) return false;
  if (Target->IsBlob() && !Target->OnSetText && !MemoOk) return false;
  if (Grid && !Grid->GetAllowedOperations().Contains(alopUpdateEh)) return false;
  TColCellParamsEh Params;
  Params.ReadOnly = GetReadOnly();
  // OnGetCellParams gets the final say and can set ReadOnly in either direction.
  GetColCellParams(true, &Params);
  if (Params.ReadOnly) return false;
  // With Explicit, the link is put into edit and marked modified, and the result is whether
  // editing actually started.
  if (!Explicit || !Grid) return true;
  Grid->GetDataLink()->Edit();
  bool Editing = Grid->GetDataLink()->GetEditing();
  if (Editing) Grid->GetDataLink()->Modified();
  return Editing;
}

bool TColumnEh::CanEditAcceptKey(Char Key) const {
  TField* F = GetField();
  // With no field, keys are accepted only when OnUpdateData exists to take the text.
  if (!F) return bool(OnUpdateData);
  // Key-list columns accept any character, because the text is matched against the list rather
  // than parsed by the field.
  if (FKeyList && FKeyList->Count() > 0) return true;
  return F->IsValidChar(Key);
}

String TColumnEh::GetAcceptableEditText(const String& Text) const {
  String Out;
  for (QChar C : Text)
    if (CanEditAcceptKey(C)) Out.append(C);
  return Out;
}

bool TColumnEh::CanEditShow() {
  TCustomVAZideRu* Grid = GetGrid();
  // The grid's shared cell params are filled when the grid has them, so the grid sees the values
  // this check used.
  TColCellParamsEh* P = Grid ? Grid->GetCellParams() : nullptr;
  TColCellParamsEh Local;
  if (!P) P = &Local;
  FillColCellParams(P);
  // OnGetCellParams is not called while the grid is loading.
  if (!Grid || !Grid->IsLoading()) GetColCellParams(true, P);
  return P->TextEditing;
}

bool TColumnEh::IsTabStop() const {
  TCustomVAZideRu* Grid = GetGrid();
  if (!FVisible || GetReadOnly() || !Grid || !Grid->GetDataLink()->GetActive()) return false;
  TField* F = GetField();
  // Calculated, read-only and unbound fields are never tab stops.
  if (!F || F->GetFieldKind() == fkCalculated) return false;
  if (F->GetReadOnly()) return false;
  // A lookup column is skipped only when every one of its key fields is read-only.
  if (F->GetFieldKind() == fkLookup && !F->GetKeyFields().isEmpty()) {
    TDataSet* DS = F->GetDataSet();
    if (!DS) return false;
    QList<TField*> Keys;
    DS->GetFieldList(Keys, F->GetKeyFields());
    bool AllReadOnly = true;
    for (TField* K : Keys) AllReadOnly = AllReadOnly && K->GetReadOnly();
    if (AllReadOnly) return false;
  }
  return true;
}

void TColumnEh::FillColCellParams(TColCellParamsEh* P) {
  // Col and Row are -1 because the params are not tied to a particular cell.
  P->Col = -1;
  P->Row = -1;
  P->State = TGridDrawState();
  TCustomVAZideRu* Grid = GetGrid();
  P->Font = Grid ? Grid->GetCanvas()->GetFont() : GetFont();
  P->Background = GetColor();
  P->Alignment = GetAlignment();
  P->ImageIndex = GetImageIndex();
  P->Text = DisplayText();
  P->CheckboxState = GetCheckboxState();
  P->ReadOnly = GetReadOnly();
  P->TextEditing = GetTextEditing();
  P->Blank = false;
}

void TColumnEh::GetColCellParams(bool EditMode, TColCellParamsEh* Params) {
  if (OnGetCellParams) OnGetCellParams(this, EditMode, Params);
}

// ---- stepping a value ----

bool TColumnEh::SetNextFieldValue(double Increment) {
  TCustomVAZideRu* Grid = GetGrid();
  // The read-only checks repeat those in CanModify. CanModify(false) then seeds ReadOnly, so
  // OnGetCellParams sees the same answer it would see in editing.
  if (!Grid || Grid->GetReadOnly() || !Grid->GetDataLink()->GetActive() || Grid->GetDataLink()->GetReadOnly() ||
      GetReadOnly())
    return false;
  bool Editable = false;
  TField* Target = TargetField(Editable);
  if (!Editable || !Target || !Target->GetCanModify()) return false;
  if (Target->IsBlob() && !Target->OnSetText) return false;
  if (!Grid->GetAllowedOperations().Contains(alopUpdateEh)) return false;
  TColCellParamsEh Params;
  Params.ReadOnly = !CanModify(false);
  GetColCellParams(true, &Params);
  if (Params.ReadOnly) return false;
  Grid->GetDataLink()->Edit();
  // Stepping needs the dataset in edit or insert state after Edit; otherwise nothing is written.
  if (!Grid->GetDataSet() || !(Grid->GetDataSet()->GetState() == dsEdit || Grid->GetDataSet()->GetState() == dsInsert))
    return false;
  Grid->GetDataLink()->Modified();
  // The step's direction follows the sign of the increment (a negative one steps backward).
  bool Forward = Increment >= 0;
  TField* F = GetField();
  try {
    switch (GetColumnType()) {
      case ctCheckboxes:
        // A check box toggles, and a grayed box becomes checked.
        SetCheckboxState(GetCheckboxState() == cbChecked ? cbUnchecked : cbChecked);
        return true;
      case ctKeyPickList:
      case ctKeyImageList: {
        TStrings* Keys = GetKeyList();
        if (Keys->Count() == 0) return false;
        int I = Keys->IndexOf(F->GetText());
        // Forward stepping moves from the last key or an unknown key to index 0, and backward
        // stepping moves from the first or an unknown key to the last; with 3 keys, forward from
        // index 2 gives 0.
        if (Forward)
          I = (I < 0 || I >= Keys->Count() - 1) ? 0 : I + 1;
        else
          I = (I <= 0) ? Keys->Count() - 1 : I - 1;
        UpdateDataValues(Grid->GetGridEditText(), Variant(Keys->Get(I)), false);
        return true;
      }
      case ctPickList: {
        TStrings* Pick = GetPickList();
        int I = Pick->IndexOf(F->GetText());
        bool Wrap = false;
        if (Forward) {
          Wrap = I < 0 || I >= Pick->Count() - 1;
          I = Wrap ? 0 : I + 1;
        } else {
          Wrap = I <= 0;
          I = Wrap ? Pick->Count() - 1 : I - 1;
        }
        // On a wrap the pick text is set on the field directly, so OnUpdateData is not called;
        // other steps go through UpdateDataValues.
        if (Wrap)
          F->SetText(Pick->Get(I));
        else
          UpdateDataValues(Pick->Get(I), Variant(Pick->Get(I)), true);
        return true;
      }
      case ctLookupField: {
        TDataSet* L = F->GetLookupDataSet();
        if (!L) return false;
        Variant Key = F->GetDataSet()->GetFieldValue(F->GetKeyFields());
        // A null key, or a key not found in the lookup dataset, starts at the first lookup record;
        // otherwise the record steps and wraps at Eof or Bof.
        if (Key.IsNull() || !L->Locate(F->GetLookupKeyFields(), Key, {})) {
          L->First();
        } else if (Forward) {
          L->Next();
          if (L->Eof()) L->First();
        } else {
          L->Prior();
          if (L->Bof()) L->Last();
        }
        UpdateDataValues(String(), L->GetFieldValue(F->GetLookupKeyFields()), false);
        // The field text is then set to the lookup result of the new record.
        F->SetText(L->FieldByName(F->GetLookupResultField())->GetText());
        return true;
      }
      default:
        break;
    }
    TFieldType T = F->GetDataType();
    if (T == ftSmallint || T == ftInteger || T == ftWord || T == ftFloat || T == ftCurrency || T == ftBCD ||
        T == ftFMTBcd) {
      // A null value counts as -Increment, so the first step gives 0; with Increment 1, the value
      // 5 becomes 6. Other field types are not stepped.
      double Old = F->IsNull() ? -Increment : F->GetAsFloat();
      F->SetAsFloat(Old + Increment);
      return true;
    }
  } catch (const EDatabaseError&) {
    // A value the dataset refuses leaves the cell as it was; the caller learns of it.
    return false;
  }
  return false;
}
