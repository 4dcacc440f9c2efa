// The lookup combo box's modes and fields: plain text, bound to key fields, or bound to a field
// of lookup kind; resolving the key, list and display fields; showing the key of the current
// record and writing the chosen key (or, data-independent, a free text) back.
#include "grid/services/DBLookupEh.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <cassert>

namespace {

// Keys are equal when both are arrays of the same bounds with equal elements, or both single
// and equal; a comparison that fails counts as different.
bool SameKey(const Variant& a, const Variant& b) {
  // Variant calls that fail, such as reading bounds of a non-array, land in the catch and count as
  // different keys.
  try {
    // An array against a single value is never equal, e.g. [1,2] against 1 gives false here.
    if (VarIsArray(a) != VarIsArray(b)) return false;
    if (!VarIsArray(a)) return VarEquals(a, b);
    // Only the upper bound of the first dimension is compared, and the loop reads elements from
    // index 0; [1,2] against [1,3] passes this line and fails at element 1.
    if (VarArrayHighBound(a, 1) != VarArrayHighBound(b, 1)) return false;
    for (int i = 0; i <= VarArrayHighBound(a, 1); ++i)
      if (!VarEquals(a.GetElement(i), b.GetElement(i))) return false;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

// ---- links ----

TDataSourceLinkEh::TDataSourceLinkEh(TCustomDBLookupComboboxEh* control) : FDBLookupControl(control) {
  // The link has to carry a list of target key fields, because UpdateDataFields gives it the
  // joined key names as its field name.
  SetMultiFields(true);
}

// After the base handles the layout change, the control resolves its data fields again, because
// the field objects it holds may no longer match the dataset.
void TDataSourceLinkEh::LayoutChanged() {
  TFieldDataLinkEh::LayoutChanged();
  if (FDBLookupControl) FDBLookupControl->UpdateDataFields();
}

TListSourceLinkEh::TListSourceLinkEh(TCustomDBLookupComboboxEh* control) : FDBLookupControl(control) {
  SetVisualControl(true);
}

// Any activation or deactivation of the list dataset resolves the list fields again and refreshes
// the shown text.
void TListSourceLinkEh::ActiveChanged() {
  if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

void TListSourceLinkEh::LayoutChanged() {
  if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

// The base control's ListLinkDataChanged does nothing, so this hook only matters to a class that
// overrides it.
void TListSourceLinkEh::DataSetChanged() {
  if (FDBLookupControl) FDBLookupControl->ListLinkDataChanged();
}

// ---- construction ----

TCustomDBLookupComboboxEh::TCustomDBLookupComboboxEh(TComponent* aOwner)
    : TCustomDBEditEh(aOwner),
      FListLink(std::make_unique<TListSourceLinkEh>(this)),
      FLookupSource(std::make_unique<TDataSource>(nullptr)) {
  // UpdateDataFields and UpdateListFields use FDropDownGrid and FDropDownBox, so both exist before
  // the data link that calls back into UpdateDataFields.
  FDropDownGrid = new TPopupDataGridEh(this);
  FDropDownGrid->SetVisible(false);
  FDropDownGrid->SetParent(this);
  FDropDownGrid->SetCtl3D(true);
  FDropDownGrid->SetParentCtl3D(false);
  // Grid events go to private members: a mouse close-up closes the list, and a grid key change is
  // ignored.
  FDropDownGrid->OnMouseCloseUp = [this](TObject*, bool accept) { ListMouseCloseUp(accept); };
  FDropDownGrid->OnKeyValueChanged = [this](TObject*) { DataListKeyValueChanged(); };
  FDropDownBox = std::make_unique<TLookupComboboxDropDownBoxEh>(this);
  // Seven rows matches the published default of the Rows property.
  FDropDownBox->SetRows(7);
  // Any change to the special row reruns SpecRowChanged, which re-reads the key and refreshes the
  // text.
  FDropDownBox->GetSpecRow()->OnChanged = [this](TObject*) { SpecRowChanged(); };
  RecreateDataLink();
  RecreateEditButton();
  // With nothing bound yet, this sets plain-text mode, so a new control behaves as an ordinary
  // edit.
  UpdatePlainTextMode();
}

TCustomDBLookupComboboxEh::~TCustomDBLookupComboboxEh() {
  // Callbacks are cut first, so that tearing down the links and grid cannot call back into a
  // half-destroyed control.
  FDropDownBox->GetSpecRow()->OnChanged = nullptr;
  // The list link is detached from its source before it is freed.
  FListLink->SetDataSource(nullptr);
  FListLink.reset();
  // The box reaches the grid's columns; it goes before the grid (freed with the owned components).
  FDropDownBox.reset();
  if (FDropDownGrid) {
    FDropDownGrid->OnMouseCloseUp = nullptr;
    FDropDownGrid->OnKeyValueChanged = nullptr;
    FDropDownGrid->OnColumnMoved = nullptr;
    // An open list may read the lookup source, which goes with this control before the grid.
    FDropDownGrid->SetListSource(nullptr);
  }
}

// The constructor's RecreateDataLink gets this multi-field link instead of the plain edit's link.
std::unique_ptr<TFieldDataLinkEh> TCustomDBLookupComboboxEh::CreateDataLink() {
  return std::make_unique<TDataSourceLinkEh>(this);
}

TEditButtonEh* TCustomDBLookupComboboxEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

TAlignment TCustomDBLookupComboboxEh::DefaultAlignment() {
  // Only a plain-text control follows the edit's alignment rule; a bound one always aligns left.
  if (FPlainTextMode) return TCustomDBEditEh::DefaultAlignment();
  return taLeftJustify;
}

bool TCustomDBLookupComboboxEh::ButtonEnabled() {
  // Even when the base allows the button, it stays disabled unless there is an active list or a
  // button handler.
  if (!TCustomDBEditEh::ButtonEnabled()) return false;
  return FListActive || OnButtonClick || OnButtonDown;
}

void TCustomDBLookupComboboxEh::SetOnButtonClick(const TButtonClickEventEh& value) {
  OnButtonClick = value;
  // ButtonEnabled depends on the handlers, so the button state is refreshed whenever one is
  // assigned.
  UpdateEditButtonControlsState();
}

void TCustomDBLookupComboboxEh::SetOnButtonDown(const TButtonDownEventEh& value) {
  OnButtonDown = value;
  UpdateEditButtonControlsState();
}

void TCustomDBLookupComboboxEh::Loaded() {
  TCustomDBEditEh::Loaded();
  // SpecRowChanged returns at once while the form loads, so the grid receives the loaded special
  // row here instead.
  FDropDownGrid->SetSpecRow(FDropDownBox->GetSpecRow());
}

void TCustomDBLookupComboboxEh::Notification(TComponent* aComponent, TOperation operation) {
  TCustomDBEditEh::Notification(aComponent, operation);
  if (operation != opRemove) return;
  // When the grid is freed, the pointer is dropped and the list counts as closed, so no later call
  // reaches the freed grid.
  if (aComponent == FDropDownGrid) {
    FDropDownGrid = nullptr;
    FListDropped = false;
    return;
  }
  // Clearing ListSource through its setter also re-points the list link and resolves the list
  // fields again.
  if (FListSource && aComponent == FListSource) SetListSource(nullptr);
  // When the drop-down box's narrower list is removed, the link falls back to the complete list.
  if (FDropDownBox && aComponent == FDropDownBox->GetListSource()) {
    FDropDownBox->SetListSource(nullptr);
    UpdateListLinkDataSource();
  }
}

// ---- the list ----

TDataSource* TCustomDBLookupComboboxEh::FullListSource() const {
  // In lookup mode the complete list is the internal source whose dataset is the lookup field's
  // lookup dataset.
  return FLookupMode ? FLookupSource.get() : FListSource;
}

TDataSource* TCustomDBLookupComboboxEh::UsedListSource() const {
  // The narrower list is used only while focused, never at design time, and only when the box has
  // one.
  if (GetFocusedEh() && !InState(csDesigning) && FDropDownBox && FDropDownBox->GetListSource())
    return FDropDownBox->GetListSource();
  return FullListSource();
}

bool TCustomDBLookupComboboxEh::SpecListMode() {
  // True only while the box's own list is the one in use, which in practice means the control has
  // the focus.
  return FDropDownBox->GetListSource() && UsedListSource() == FDropDownBox->GetListSource();
}

void TCustomDBLookupComboboxEh::UpdateListLinkDataSource() {
  // This runs on focus changes too, so gaining or losing the focus switches the link between the
  // two lists.
  if (FListLink) FListLink->SetDataSource(UsedListSource());
}

void TCustomDBLookupComboboxEh::SetDropDownBoxListSource(TDataSource* source) {
  // Only a free notification is registered, so that Notification can clear the box's list when
  // that source is removed.
  if (source) source->FreeNotification(this);
}

TDataSet* TCustomDBLookupComboboxEh::ListDataSet() const {
  // Null when the link is inactive; every caller treats that case as having no list.
  return FListLink && FListLink->GetActive() ? FListLink->GetDataSet() : nullptr;
}

// ---- setters ----

void TCustomDBLookupComboboxEh::CheckNotCircular() {
  TDataSet* list = ListDataSet();
  // Raises when the list dataset reports a link to the control's own data source.
  if (list && GetDataSource() && list->IsLinkedTo(GetDataSource()))
    DatabaseError(QString::fromLatin1(DBConsts::SCircularDataLink), this);
}

void TCustomDBLookupComboboxEh::CheckNotLookup() {
  // In lookup mode the key field and the list come from the lookup field, so setting them directly
  // raises.
  if (FLookupMode) DatabaseError(QString::fromLatin1(DBConsts::SPropDefByLookup), this);
  if (FDataLink->GetDataSourceFixed()) DatabaseError(QString::fromLatin1(DBConsts::SDataSourceFixed), this);
}

void TCustomDBLookupComboboxEh::SetDataFieldImpl(const String& value) {
  // An unchanged name returns early, which avoids resolving the fields again for nothing.
  if (value == FDataFieldName) return;
  FDataFieldName = value;
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::SetDataSourceImpl(TDataSource* value) {
  // The base setter runs first, so that UpdateDataFields already sees the new source.
  TCustomDBEditEh::SetDataSourceImpl(value);
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::SetKeyField(const String& value) {
  CheckNotLookup();
  FKeyFieldName = value;
  // The grid keeps its own copy of the key field, so the drop-down locates records with the same
  // key.
  FDropDownGrid->SetKeyField(value);
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListField(const String& value) {
  FListFieldName = value;
  FDropDownGrid->SetListField(value);
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListFieldIndex(int value) {
  if (value == FListFieldIndex) return;
  FListFieldIndex = value;
  // An index outside the list fields is not rejected here; UpdateListFields then falls back to
  // index 0.
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListSource(TDataSource* value) {
  CheckNotLookup();
  FListSource = value;
  UpdateListLinkDataSource();
  // Only at design time does the grid receive the source directly.
  if (InState(csDesigning)) FDropDownGrid->SetListSource(value);
  // The free notification lets Notification clear ListSource when that source component is
  // removed.
  if (value) value->FreeNotification(this);
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetStyle(TDBLookupComboboxEhStyle value) {
  FStyle = value;
  // The style decides both whether the window takes typing and which cursor it shows.
  UpdateReadOnly();
}

void TCustomDBLookupComboboxEh::ChangeKeyValue(const Variant& value) {
  // Setting an equal key does nothing at all: no modified flag and no OnKeyValueChanged.
  if (SameKey(value, FKeyValue)) return;
  FKeyValue = value;
  KeyValueChanged();
}

void TCustomDBLookupComboboxEh::SetKeyValue(const Variant& value) {
  ChangeKeyValue(value);
  // A control without a dataset keeps the key in its link, so that a refresh (gaining the
  // focus, a list change) shows it again instead of the key from before.
  if (FPlainTextMode || !DataIndepended() || FSettingKeyValue) return;
  // The flag stops nested calls while the link takes the value; the Finally lowers it even if
  // SetValue throws.
  FSettingKeyValue = true;
  auto restore = Finally([&] { FSettingKeyValue = false; });
  // From now on the link holds a key, so DataChanged reads it as a key and not as free text.
  FLinkHoldsText = false;
  FDataLink->SetValue(FKeyValue);
}

void TCustomDBLookupComboboxEh::ClearDataProps() {
  // While the flag is up, each setter's UpdatePlainTextMode does nothing, so the mode cannot flip
  // back and forth half-way through.
  FSuppressModeUpdate = true;
  auto restore = Finally([&] { FSuppressModeUpdate = false; });
  FPlainTextMode = true;
  SetDataSource(nullptr);
  SetDataField(String());
  FLookupMode = false;
  FLookupSource->SetDataSet(nullptr);
  FKeyFieldName.clear();
  FDropDownGrid->SetKeyField(String());
  FListFieldName.clear();
  FDropDownGrid->SetListField(String());
  FListSource = nullptr;
  UpdateListLinkDataSource();
  // The flag is lowered before UpdateListFields, so its UpdatePlainTextMode really recomputes the
  // mode from the now empty bindings.
  FSuppressModeUpdate = false;
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::UpdatePlainTextMode() {
  if (FSuppressModeUpdate) return;
  // Plain-text mode needs every one of the five bindings to be empty; for example, a ListSource
  // alone makes the control bound.
  FPlainTextMode = !GetDataSource() && FDataFieldName.isEmpty() && !FListSource && FListFieldName.isEmpty() &&
                   FKeyFieldName.isEmpty();
}

bool TDBLookupComboboxEh::IsTextStored() const { return GetPlainTextMode() && TCustomDBEditEh::IsTextStored(); }

// ---- fields ----

void TCustomDBLookupComboboxEh::UpdateDataFields() {
  // Guards against nested runs, e.g. through the link's LayoutChanged, which calls back here.
  if (FBusyDataFields) return;
  FBusyDataFields = true;
  auto done = Finally([&] { FBusyDataFields = false; });
  FDataFields.clear();
  FTargetKeyFields.clear();
  FTargetKeyNames.clear();
  TField* lookupField = nullptr;
  TDataSource* source = GetDataSource();
  TDataSet* ds = source ? source->GetDataSet() : nullptr;
  // Fields are resolved only on an active dataset with a DataField; otherwise both target lists
  // stay empty.
  if (ds && ds->GetActive() && !FDataFieldName.isEmpty()) {
    CheckNotCircular();
    ds->GetFieldList(FDataFields, FDataFieldName);
    // A single field of lookup kind switches to lookup mode; its KeyFields in the control's own
    // dataset become the target keys.
    if (FDataFields.size() == 1 && FDataFields.first()->GetFieldKind() == fkLookup) {
      lookupField = FDataFields.first();
      ds->GetFieldList(FTargetKeyFields, lookupField->GetKeyFields());
    } else {
      // Otherwise DataField itself names the key fields that receive the chosen key.
      FTargetKeyFields = FDataFields;
    }
    // The joined names serve as the link's field name and as the field list that SelectKeyValue
    // writes to.
    FTargetKeyNames = JoinFieldNames(FTargetKeyFields);
  }
  if (lookupField) {
    FLookupMode = true;
    FLookupSource->SetDataSet(lookupField->GetLookupDataSet());
    // In lookup mode the list's key field comes from the lookup field, replacing any KeyField that
    // was set.
    FKeyFieldName = lookupField->GetLookupKeyFields();
    FDropDownGrid->SetKeyField(FKeyFieldName);
    if (InState(csDesigning)) FDropDownGrid->SetListSource(FLookupSource.get());
  } else if (FLookupMode) {
    FLookupMode = false;
    FLookupSource->SetDataSet(nullptr);
    FKeyFieldName.clear();
    FDropDownGrid->SetKeyField(String());
  }
  UpdateListLinkDataSource();
  // When no key fields were resolved, the link is still bound to DataField exactly as it was
  // given.
  FDataLink->SetFieldName(FTargetKeyNames.isEmpty() ? FDataFieldName : FTargetKeyNames);
  UpdatePlainTextMode();
  UpdateReadOnly();
  UpdateEditButtonControlsState();
  UpdateListFields();
  // For a bound control, the link is reset so that DataChanged shows the key of the current
  // record.
  if (!FPlainTextMode) FDataLink->Reset();
}

void TCustomDBLookupComboboxEh::UpdateListFields() {
  // While the list is open, the grid uses these fields, so they are not rebuilt under it.
  if (FListDropped) return;
  FListActive = false;
  FDisplayField = nullptr;
  FListKeyFields.clear();
  FListFields.clear();
  TDataSet* ds = ListDataSet();
  // A list needs both an active list dataset and a key field name; without either, the control has
  // no active list.
  if (ds && !FKeyFieldName.isEmpty()) {
    CheckNotCircular();
    ds->GetFieldList(FListKeyFields, FKeyFieldName);
    ds->GetFieldList(FListFields, FListFieldName);
    if (FLookupMode) {
      // Lookup mode implies FDataFields holds the single lookup field, whose result field is
      // always shown and always placed first in the list.
      TField* result = ds->FieldByName(FDataFields.first()->GetLookupResultField());
      if (!FListFields.contains(result)) FListFields.prepend(result);
      FDisplayField = result;
    } else {
      // With no list fields named, the key fields themselves are what gets shown.
      if (FListFields.isEmpty()) FListFields = FListKeyFields;
      // For example, index 3 with two list fields falls back to field 0.
      const int index = FListFieldIndex >= 0 && FListFieldIndex < FListFields.size() ? FListFieldIndex : 0;
      FDisplayField = FListFields.value(index, nullptr);
    }
    FListActive = FDisplayField != nullptr;
  }
  UpdatePlainTextMode();
  UpdateReadOnly();
  UpdateEditButtonControlsState();
  // A plain-text control keeps its own text, so nothing is shown from a list here.
  if (FPlainTextMode) return;
  // A refresh of the text is no edit: both modified flags stay as they were.
  const bool editModified = GetModified();
  const bool linkModified = FDataLink->GetModified();
  auto restore = Finally([&] {
    SetModified(editModified);
    FDataLink->SetModified(linkModified);
  });
  if (FListActive)
    ShowKeyText(false);
  else
    SetEditText(InState(csDesigning) ? GetName() : String());
}

// ---- the key ----

bool TCustomDBLookupComboboxEh::CompatibleVarValue(const Variant& value) {
  // A single key field accepts any value; two key fields need an array with upper bound 1, so a
  // single value fails here.
  if (FListKeyFields.size() < 2) return true;
  return VarIsArray(value) && VarArrayHighBound(value, 1) == FListKeyFields.size() - 1;
}

bool TCustomDBLookupComboboxEh::LocateKey() {
  // A Null or unassigned key is never in the list, and no search is made for it.
  if (VarIsNull(FKeyValue) || FKeyValue.IsClear()) return false;
  TDataSet* ds = ListDataSet();
  if (!ds || !ds->GetActive() || FKeyFieldName.isEmpty() || !CompatibleVarValue(FKeyValue)) return false;
  try {
    // A successful Locate also moves the list dataset to the found record, which later reads of
    // FDisplayField rely on.
    return ds->Locate(FKeyFieldName, FKeyValue, TLocateOptions());
  } catch (const Exception&) {
    return false;  // a key the list cannot search for is a key it does not hold
  }
}

bool TCustomDBLookupComboboxEh::LocateDataSourceKey() {
  // Searches the complete list rather than the box's narrower one, so that a key outside the
  // narrow list can still be shown.
  TDataSource* full = FullListSource();
  TDataSet* ds = full ? full->GetDataSet() : nullptr;
  if (VarIsNull(FKeyValue) || !ds || !ds->GetActive() || FKeyFieldName.isEmpty() || !CompatibleVarValue(FKeyValue))
    return false;
  try {
    return ds->Locate(FKeyFieldName, FKeyValue, TLocateOptions());
  } catch (const Exception&) {
    return false;
  }
}

bool TCustomDBLookupComboboxEh::SpecRowShowsKey(const Variant& key) {
  TSpecRowEh* specRow = FDropDownBox->GetSpecRow();
  if (!specRow->GetVisible()) return false;
  if (specRow->LocateKey(key)) return true;
  if (!specRow->GetShowIfNotInKeyList()) return false;
  // LocateKey reads FKeyValue, so Key is swapped in and restored afterwards; this also moves the
  // used list's cursor.
  const Variant saved = FKeyValue;
  FKeyValue = key;
  auto restore = Finally([&] { FKeyValue = saved; });
  return !LocateKey();
}

String TCustomDBLookupComboboxEh::GetDisplayText(TField* field) {
  if (!field) return String();
  // A memo's display text is a placeholder; the control shows what it holds.
  if (field->GetDataType() == ftMemo) return field->GetAsString();
  return field->GetDisplayText();
}

void TCustomDBLookupComboboxEh::SetEditText(const String& text) {
  FSettingText = true;
  auto restore = Finally([&] { FSettingText = false; });
  SetControlText(text);
}

void TCustomDBLookupComboboxEh::ShowKeyText(bool keepFoundText) {
  TSpecRowEh* specRow = FDropDownBox->GetSpecRow();
  if (GetFocusedEh() && SpecListMode() && LocateDataSourceKey()) {
    TDataSet* full = FullListSource()->GetDataSet();
    // FDisplayField belongs to the narrower list, so the field of the same name is looked up in
    // the complete list; when none is found, the text is empty.
    TField* field = full->FindField(FDisplayField->GetFieldName());
    SetEditText(GetDisplayText(field));
  } else if (SpecRowShowsKey(FKeyValue)) {
    // The special row's text comes from the cell at ListFieldIndex.
    SetEditText(specRow->GetCellText(FListFieldIndex));
  } else if (LocateKey()) {
    // With keepFoundText, a key that is in the list leaves the current text as it is.
    if (!keepFoundText) SetEditText(GetDisplayText(FDisplayField));
  } else {
    SetEditText(String());
  }
}

void TCustomDBLookupComboboxEh::KeyValueChanged() {
  // Both the link and the edit are marked modified before anything is shown.
  FDataLink->Modified();
  SetModified(true);
  if (!FPlainTextMode && FListActive) {
    // When the special row also holds the key, the special row's text wins over the list record's
    // text.
    if (LocateKey() && !FDropDownBox->GetSpecRow()->LocateKey(FKeyValue))
      SetEditText(GetDisplayText(FDisplayField));
    else if (SpecRowShowsKey(FKeyValue))
      SetEditText(FDropDownBox->GetSpecRow()->GetCellText(FListFieldIndex));
    else if (!VarIsNull(FKeyValue) || FStyle == csDropDownListEh)
      // A key outside the list shows nothing; a Null key of the free-text style keeps the
      // typed text.
      SetEditText(String());
    // An open grid follows the new key.
    if (FListDropped && FDropDownGrid) FDropDownGrid->SetKeyValue(FKeyValue);
    // In the list style, a focused control selects the new text so that the next keystroke
    // replaces it.
    if (FStyle == csDropDownListEh && GetFocusedEh()) SelectAll();
  } else if (!FPlainTextMode && InState(csDesigning)) {
    SetEditText(GetName());
  }
  // The handler runs in every mode, after the text has been updated.
  if (OnKeyValueChanged) OnKeyValueChanged(this);
}

void TCustomDBLookupComboboxEh::DataChanged() {
  if (FPlainTextMode) {
    TCustomDBEditEh::DataChanged();
    return;
  }
  // A data-independent link that holds free text shows that text and tries to find it in the list.
  if (DataIndepended() && FLinkHoldsText) {
    const Variant value = FDataLink->GetDataIndependentValue();
    // An unassigned value or an array gives an empty text.
    const String text = value.IsClear() || VarIsArray(value) ? String() : value.ToString();
    SetEditText(text);
    LocateStr(text, false);
  } else {
    Variant key = Null();
    TDataSource* source = GetDataSource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    // The key comes from the link's own value, or from the target key fields of the current
    // record.
    if (DataIndepended())
      key = FDataLink->GetDataIndependentValue();
    else if (ds && ds->GetActive() && !FTargetKeyFields.isEmpty())
      key = FieldsValue(FTargetKeyFields);
    // An unassigned key becomes Null, so SameKey compares Null against Null.
    ChangeKeyValue(key.IsClear() ? Variant(Null()) : key);
    if (FListActive) ShowKeyText(true);
  }
  UpdateReadOnly();
  // Data just read from the source is never counted as a user edit.
  SetModified(false);
}

void TCustomDBLookupComboboxEh::ActiveChanged() {
  TCustomDBEditEh::ActiveChanged();
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::SetFocused(bool value) {
  TCustomDBEditEh::SetFocused(value);
  // While the list is open, the link stays on the list the grid is showing.
  if (!FListDropped) UpdateListLinkDataSource();
}

void TCustomDBLookupComboboxEh::SpecRowChanged() {
  // During loading the grid gets the special row in Loaded instead of here.
  if (InState(csLoading)) return;
  DataChanged();
  // DataChanged re-reads the key before UpdateListFields refreshes the text from it.
  UpdateListFields();
  if (FDropDownGrid) FDropDownGrid->SetSpecRow(FDropDownBox->GetSpecRow());
}

// ---- the two levels of content ----

Variant TCustomDBLookupComboboxEh::GetVariantValue() {
  if (FPlainTextMode) return TCustomDBEditEh::GetVariantValue();
  // A bound control's value is its key, not the text it shows.
  return FKeyValue;
}

void TCustomDBLookupComboboxEh::InternalSetText(const String& aText) {
  if (FPlainTextMode) {
    TCustomDBEditEh::InternalSetText(aText);
    return;
  }
  // Only the free-text style writes the text itself; both styles then search the list for it.
  if (FStyle == csDropDownEh) SetEditText(aText);
  LocateStr(aText, false);
}

void TCustomDBLookupComboboxEh::InternalSetValue(const Variant& aValue) {
  if (FPlainTextMode) {
    TCustomDBEditEh::InternalSetValue(aValue);
    return;
  }
  // An unassigned value becomes Null.
  ChangeKeyValue(aValue.IsClear() ? Variant(Null()) : aValue);
}

bool TCustomDBLookupComboboxEh::IsValidChar(QChar inputChar) {
  // Typed characters are checked against the display field instead of the edit's own rules.
  if (FListActive && FDisplayField) return FDisplayField->IsValidChar(inputChar);
  return TCustomDBEditEh::IsValidChar(inputChar);
}

// The edit family's read-only refresh runs the combo box's own rule.
void TCustomDBLookupComboboxEh::UpdateControlReadOnly() { UpdateReadOnly(); }

void TCustomDBLookupComboboxEh::UpdateReadOnly() {
  if (FPlainTextMode) {
    TCustomDBEditEh::UpdateControlReadOnly();
    SetCursor(crDefault);
    return;
  }
  // Only the free-text style types into the window, and only while the link edits.
  const bool writable = FStyle == csDropDownEh && FDataLink->GetEditing() && !GetReadOnly();
  // This sets the window's read-only state directly; the control's ReadOnly property is left as it
  // is.
  TCustomMaskEdit::SetReadOnly(!writable);
  // The list style's text is chosen, not edited: it shows the arrow.
  SetCursor(FStyle == csDropDownListEh ? crArrow : crDefault);
}

bool TCustomDBLookupComboboxEh::CanModify(bool edit) {
  // A bound control without an active list can never be modified.
  if (!FPlainTextMode && !FListActive) return false;
  if (GetReadOnly()) return false;
  if (GetDataSource()) {
    // With a dataset, every target key field must exist and be modifiable.
    if (FTargetKeyFields.isEmpty()) return false;
    for (TField* f : FTargetKeyFields)
      if (!f->GetCanModify()) return false;
  }
  if (!edit) return true;
  // A data-independent control enters its own edit state too, so the window takes typing.
  return FDataLink->Edit();
}

bool TCustomDBLookupComboboxEh::TextInList(const String& text) {
  TDataSet* ds = ListDataSet();
  if (!ds || !FDisplayField) return false;
  try {
    // Matches the whole text without regard to case; when found, the list sits on that record,
    // which the accepted branch below reads the key from.
    return ds->Locate(FDisplayField->GetFieldName(), Variant(text), TLocateOptions{loCaseInsensitive});
  } catch (const Exception&) {
    return false;
  }
}

void TCustomDBLookupComboboxEh::UpdateData() {
  // OnNotInList fires only for a bound control with an active list and a handler, and only when
  // the text matches no list record; when declined, the key stays as it was.
  if (!FPlainTextMode && FListActive && OnNotInList && !TextInList(GetText())) {
    bool accepted = false;
    OnNotInList(this, GetText(), accepted);
    if (accepted) {
      // The handler may have added the text; when it is still missing the key is Null, never
      // the key chosen before.
      if (TextInList(GetText()))
        ChangeKeyValue(FieldsValue(FListKeyFields));
      else
        ChangeKeyValue(Null());
    }
  }
  // The base UpdateData always runs afterwards, whatever the handler decided.
  TCustomDBEditEh::UpdateData();
}

void TCustomDBLookupComboboxEh::InternalUpdatePostData() {
  if (FPlainTextMode) {
    TCustomDBEditEh::InternalUpdatePostData();
    return;
  }
  // Free text is stored only when the control is data-independent, has an active list, uses the
  // free-text style, has a non-empty text, shows no special row, and its key is not in the list.
  if (DataIndepended() && FListActive && FStyle == csDropDownEh && !GetText().isEmpty() &&
      !FDropDownBox->GetSpecRow()->GetVisible() && !LocateKey()) {
    FLinkHoldsText = true;
    FDataLink->SetText(GetText());
    return;
  }
  FLinkHoldsText = false;
  FDataLink->SetValue(FKeyValue);
}

void TCustomDBLookupComboboxEh::SelectKeyValue(const Variant& value) {
  // Without target keys, the key is set here and posted at once unless a post is already running;
  // if posting fails, the link is reset and the error is passed on.
  if (FTargetKeyFields.isEmpty()) {
    ChangeKeyValue(value);
    if (!DataPosting()) {
      try {
        UpdateData();
      } catch (...) {
        FDataLink->Reset();
        throw;
      }
    }
  } else if (FDataLink->Edit()) {
    // With target keys, the value goes to those dataset fields by their joined names, once the
    // link is in edit state; FKeyValue itself is not set here.
    GetDataSource()->GetDataSet()->SetFieldValue(FTargetKeyNames, value);
  }
  // When the key is neither in the list nor on the special row, the text is cleared.
  if (!LocateKey() && !SpecRowShowsKey(FKeyValue)) SetEditText(String());
}

String TCustomDBLookupComboboxEh::GetDisplayTextForPaintCopy() {
  if (InState(csDesigning) && !FListActive) return GetName();
  if (FTargetKeyFields.isEmpty() || !FListActive) return GetText();
  // The key is read from the current record rather than from FKeyValue, so a paint copy shows what
  // the record holds.
  const Variant key = FieldsValue(FTargetKeyFields);
  TDataSet* ds = ListDataSet();
  if (!ds || VarIsNull(key) || !CompatibleVarValue(key)) return String();
  try {
    // Locate moves the list dataset's cursor as a side effect of painting.
    if (ds->Locate(FKeyFieldName, key, TLocateOptions())) return GetDisplayText(FDisplayField);
  } catch (const Exception&) {
    // not found
  }
  return String();
}

int TCustomDBLookupComboboxEh::GetListFieldsWidth() {
  TCanvas canvas;
  canvas.GetFont()->Assign(TCustomMaskEdit::GetFont());
  const int digit = canvas.TextWidth(QStringLiteral("0"));
  int width = 0;
  // Each field adds its display width in characters times the width of a digit, plus 4; for
  // example, widths 10 and 5 with a 7-pixel digit give 74 + 39 = 113.
  for (TField* f : FListFields) width += f->GetDisplayWidth() * digit + 4;
  return width;
}

// ---- registration ----

void RegisterDBLookupEhClasses() {
  // The static flag makes repeated calls, start-up included, register everything only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDBCtrlsEhClasses();
  RegisterVAZideRuClasses();  // the drop-down grid's options and columns
  RegisterEnumNames<TDBLookupComboboxEhStyle>({"csDropDownListEh", "csDropDownEh"});
  RegisterEnumNames<TDropDownAlign>({"daLeft", "daRight", "daCenter"});
  // Event signatures used by this control, e.g. (TObject*, const String&, bool&) for OnNotInList
  // and (TObject*, bool) for the grid's close-up.
  RegisterEventType<TObject*, bool>();
  RegisterEventType<TObject*, const String&, bool&>();
  RegisterEventType<TObject*, int, TColumnEh*, bool&>();
  RegisterEventType<TObject*, int, TColumnEh*>();
  RegisterEventType<TObject*, const TRect&, int, TColumnEh*, TGridDrawState>();
  RegisterEventType<TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState>();
  RegisterClass<TDBLookupComboboxEh>();
}

namespace {
// The comma expression runs the registration during static initialisation of this unit.
const bool kDBLookupEhRegistered = (RegisterDBLookupEhClasses(), true);
}  // namespace
