// The field data link of the edit controls (bound to fields, or keeping the value itself when
// data-independent) and the settings of an edit's left image.
#include <cassert>

#include "grid/DBCtrlsEh.h"

// The constructor marks the link as a visual control's link. The rest of this class keeps the
// field list that FFieldName resolves to. When there is no data source and no field name, the link
// becomes data-independent and stores its own value in FDataIndependentValue. Each change is
// reported through OnDataChange, OnEditingChange, OnUpdateData and OnActiveChange.
TFieldDataLinkEh::TFieldDataLinkEh() { SetVisualControl(true); }

TFieldDataLinkEh::~TFieldDataLinkEh() = default;

// Returns nullptr while no field is bound; otherwise at() throws std::out_of_range for an index
// outside FFields.
TField* TFieldDataLinkEh::GetFields(int Index) const {
  if (FFields.empty()) return nullptr;
  return FFields.at(Index);
}

// Setting the same name does nothing. A new name rebinds the fields first and then re-checks
// independence, because an empty name with no data source makes the link data-independent.
void TFieldDataLinkEh::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  UpdateField();
  UpdateDataIndepended();
}

void TFieldDataLinkEh::SetMultiFields(bool Value) {
  if (FMultiFields == Value) return;
  FMultiFields = Value;
  UpdateField();
}

void TFieldDataLinkEh::SetDataSource(TDataSource* Value) {
  if (TDataLink::GetDataSource() == Value) return;
  TDataLink::SetDataSource(Value);
  UpdateDataIndepended();
}

// A data-independent link always counts as active; a bound one also needs a resolved field.
bool TFieldDataLinkEh::GetActive() const {
  if (FDataIndepended) return true;
  return TDataLink::GetActive() && GetField() != nullptr;
}

bool TFieldDataLinkEh::GetDataSetActive() const {
  TDataSource* source = TDataLink::GetDataSource();
  return source && source->GetDataSet() && source->GetDataSet()->GetActive();
}

// A data-independent link is modifiable unless read-only; a bound one defers to its field, and has
// no field means not modifiable.
bool TFieldDataLinkEh::GetCanModify() const {
  if (FDataIndepended) return !GetReadOnly();
  return GetField() && GetField()->GetCanModify();
}

bool TFieldDataLinkEh::IsDataIndepended() const {
  return TDataLink::GetDataSource() == nullptr && FFieldName.isEmpty();
}

// This acts only when the independence state flips. It clears the held value to Null and rebinds.
// On becoming independent it also raises a data change, so the control shows the cleared value.
void TFieldDataLinkEh::UpdateDataIndepended() {
  if (IsDataIndepended() == FDataIndepended) return;
  FDataIndepended = IsDataIndepended();
  FDataIndependentValue = Null();
  LayoutChanged();
  if (FDataIndepended) RecordChanged(nullptr);
  assert(FDataIndepended == IsDataIndepended());
}

// The new list is built aside and stays empty while the link is inactive or the name is empty. It
// replaces FFields only after every lookup has succeeded, so a lookup that throws keeps the old
// fields. Editing state and display are then refreshed from the new list.
void TFieldDataLinkEh::UpdateField() {
  std::vector<TField*> fields;
  if (TDataLink::GetActive() && !FFieldName.isEmpty()) {
    TDataSet* dataSet = GetDataSet();
    if (FMultiFields) {
      if (FControl) {
        fields = GetFieldsProperty(dataSet, FControl, FFieldName);
      } else {
        QList<TField*> list;
        dataSet->GetFieldList(list, FFieldName);
        fields.assign(list.begin(), list.end());
      }
    } else if (FControl) {
      // Raises the field-not-found error naming the control; the previous fields stay.
      fields = GetFieldsProperty(dataSet, FControl, FFieldName);
      // A single-field link keeps at most the first match.
      fields.resize(std::min<size_t>(fields.size(), 1));
    } else {
      fields.push_back(dataSet->FieldByName(FFieldName));
    }
  }
  FFields = fields;
  EditingChanged();
  RecordChanged(nullptr);
}

// Data-independent: editing starts once, unless read-only, and is flagged locally. Bound: the
// dataset is asked to edit only when the field can change, and FEditing follows through
// EditingChanged. The result is the editing state after the call.
bool TFieldDataLinkEh::Edit() {
  if (FDataIndepended) {
    if (!FEditing && !GetReadOnly()) {
      FEditing = true;
      FModified = false;
      if (OnEditingChange) OnEditingChange(this);
    }
  } else if (GetCanModify()) {
    TDataLink::Edit();
  }
  return FEditing;
}

// The link is editing only while the dataset edits and the field is modifiable.
void TFieldDataLinkEh::EditingChanged() { SetEditing(TDataLink::GetEditing() && GetCanModify()); }

void TFieldDataLinkEh::SetEditing(bool Value) {
  if (FEditing == Value) return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

// A change to a field this link does not hold is ignored; nullptr stands for the whole record.
// FModified is cleared after the handler has run.
void TFieldDataLinkEh::RecordChanged(TField* Field) {
  if (Field && std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) return;
  if (OnDataChange) OnDataChange(this);
  FModified = false;
}

void TFieldDataLinkEh::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLinkEh::LayoutChanged() { UpdateField(); }

// Data-independent: the value is posted only if modified, but editing always ends. Bound: nothing
// happens unless modified, and the handler runs only with a field.
void TFieldDataLinkEh::UpdateData() {
  if (FDataIndepended) {
    if (FModified && OnUpdateData) OnUpdateData(this);
    FEditing = false;
    FModified = false;
    return;
  }
  if (!FModified) return;
  if (GetField() && OnUpdateData) OnUpdateData(this);
  FModified = false;
}

void TFieldDataLinkEh::SetText(const String& Text) {
  if (FDataIndepended) {
    FDataIndependentValue = Variant(Text);
    RecordChanged(nullptr);
    return;
  }
  TField* field = GetField();
  if (!field) return;
  // Memo fields take the raw string; other fields go through their own text conversion.
  if (field->GetDataType() == ftMemo)
    field->SetAsString(Text);
  else
    field->SetText(Text);
}

void TFieldDataLinkEh::SetValue(const Variant& Value) {
  if (FDataIndepended) {
    FDataIndependentValue = Value;
    RecordChanged(nullptr);
    return;
  }
  // With several fields, element i of an array value goes to field i, and a null value clears them
  // all. Example: two fields and [5, "x"] give field0 = 5 and field1 = "x".
  if (FFields.size() > 1) {
    for (size_t i = 0; i < FFields.size(); ++i)
      FFields[i]->SetAsVariant(Value.IsNull() ? Null() : Value.GetElement(int(i)));
    return;
  }
  if (TField* field = GetField()) field->SetAsVariant(Value);
}

void TFieldDataLinkEh::Reset() { RecordChanged(nullptr); }

// This runs only when the field is one of ours and the control can take focus. *Field is set to
// nullptr before focusing, to report the request as handled.
void TFieldDataLinkEh::FocusControl(TField** Field) {
  if (!Field || !*Field) return;
  if (std::find(FFields.begin(), FFields.end(), *Field) == FFields.end()) return;
  auto* control = dynamic_cast<TWinControl*>(FControl);
  if (!control || !control->CanFocus()) return;
  *Field = nullptr;
  control->SetFocus();
}

// ---- TEditImageEh ----

TEditImageEh::TEditImageEh(TWinControl* EditControl) : FEditControl(EditControl) {}

TEditImageEh::~TEditImageEh() = default;

// These are copied through the setters, so each change fires its own notification. A source that
// is not a TEditImageEh goes to the base class.
void TEditImageEh::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TEditImageEh*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  SetImages(other->FImages);
  SetImageIndex(other->FImageIndex);
  SetVisible(other->FVisible);
  SetWidth(other->FWidth);
}

void TEditImageEh::Changed() {
  // The edit answers this message by recomputing the image width, the text rectangle and the
  // decorations.
  if (FEditControl) FEditControl->Perform(CM_EDITIMAGECHANGEDEH, WPARAM(this), 0);
}

// A new index only repaints, because the image width does not depend on it.
void TEditImageEh::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FEditControl) FEditControl->Invalidate();
}

void TEditImageEh::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  // This registers the edit so that freeing the list reaches its Notification, which clears the
  // reference.
  if (FImages && FEditControl) FImages->FreeNotification(FEditControl);
  Changed();
}

void TEditImageEh::SetUseImageHeight(bool Value) {
  if (FUseImageHeight == Value) return;
  FUseImageHeight = Value;
  Changed();
}

void TEditImageEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}

void TEditImageEh::SetWidth(int Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Changed();
}
