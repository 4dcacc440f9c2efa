// The field data link of the edit controls (bound to fields, or keeping the value itself when
// data-independent) and the settings of an edit's left image.
#include "grid/edits/DBCtrlsEh.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"

#include <cassert>

// Marks the link as a visual control from the start, before any field name or data source is set.
TFieldDataLinkEh::TFieldDataLinkEh() { SetVisualControl(true); }

TFieldDataLinkEh::~TFieldDataLinkEh() = default;

// With no resolved fields this gives null for any index; otherwise at() throws on an index outside
// the list.
TField* TFieldDataLinkEh::GetFields(int index) const {
  if (FFields.empty()) return nullptr;
  return FFields.at(index);
}

// Fields are re-resolved first, then data-independence is re-checked. A change of mode resolves
// the fields a second time through LayoutChanged.
void TFieldDataLinkEh::SetFieldName(const String& value) {
  if (FFieldName == value) return;
  FFieldName = value;
  UpdateField();
  UpdateDataIndepended();
}

void TFieldDataLinkEh::SetMultiFields(bool value) {
  if (FMultiFields == value) return;
  FMultiFields = value;
  UpdateField();
}

void TFieldDataLinkEh::SetDataSource(TDataSource* value) {
  if (TDataLink::GetDataSource() == value) return;
  TDataLink::SetDataSource(value);
  UpdateDataIndepended();
}

// A data-independent link always counts as active. A bound link also needs a resolved field, so a
// link to an active dataset with an unknown field name is inactive.
bool TFieldDataLinkEh::GetActive() const {
  if (FDataIndepended) return true;
  return TDataLink::GetActive() && GetField() != nullptr;
}

bool TFieldDataLinkEh::GetDataSetActive() const {
  TDataSource* source = TDataLink::GetDataSource();
  return source && source->GetDataSet() && source->GetDataSet()->GetActive();
}

bool TFieldDataLinkEh::GetCanModify() const {
  if (FDataIndepended) return true;  // ReadOnly is the control's business, checked by Edit
  return GetField() && GetField()->GetCanModify();
}

// The link is data-independent only with no data source and an empty field name. Naming a field
// "Price" with no source still makes the link bound, and inactive.
bool TFieldDataLinkEh::IsDataIndepended() const {
  return TDataLink::GetDataSource() == nullptr && FFieldName.isEmpty();
}

// On a change of mode the kept value is cleared and the fields are re-resolved. Entering
// data-independence also sends a data change, so the control shows the Null value.
void TFieldDataLinkEh::UpdateDataIndepended() {
  if (IsDataIndepended() == FDataIndepended) return;
  FDataIndepended = IsDataIndepended();
  FDataIndependentValue = Null();
  LayoutChanged();
  if (FDataIndepended) RecordChanged(nullptr);
  assert(FDataIndepended == IsDataIndepended());
}

void TFieldDataLinkEh::UpdateField() {
  std::vector<TField*> fields;
  // Fields are resolved only for an active link with a non-empty name; otherwise FFields ends up
  // empty.
  if (TDataLink::GetActive() && !FFieldName.isEmpty()) {
    TDataSet* dataSet = GetDataSet();
    // With several fields, the control's own lookup is used when there is a control; otherwise the
    // dataset splits the name into its field list.
    if (FMultiFields) {
      if (FControl) {
        fields = GetFieldsProperty(dataSet, FControl, FFieldName);
      } else {
        QList<TField*> list;
        dataSet->GetFieldList(list, FFieldName);
        fields.assign(list.begin(), list.end());
      }
    } else if (FControl) {
      // One field of exactly that name: "A;B" is no field. Raises the field-not-found error
      // naming the control; the previous fields stay.
      TField* field = dataSet->FindField(FFieldName);
      if (!field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {Variant(FFieldName)}, FControl);
      fields.push_back(field);
    } else {
      fields.push_back(dataSet->FieldByName(FFieldName));
    }
  }
  // Once the new fields are in place, the editing flag is recomputed and the control is told to
  // reload its data.
  FFields = fields;
  EditingChanged();
  RecordChanged(nullptr);
}

// Without a dataset, editing starts only when not read-only and fires OnEditingChange once. When
// bound, the dataset is asked to edit only if the field can be modified. The result is the flag as
// it stands afterwards.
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

// The editing flag follows the dataset's editing state only while the field can be modified.
void TFieldDataLinkEh::EditingChanged() { SetEditing(TDataLink::GetEditing() && GetCanModify()); }

void TFieldDataLinkEh::SetEditing(bool value) {
  if (FEditing == value) return;
  FEditing = value;
  FModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

// A change to a field outside this link is ignored; null means the whole record. FModified is
// cleared after the handler runs, so loading the value does not count as a user edit.
void TFieldDataLinkEh::RecordChanged(TField* field) {
  if (field && std::find(FFields.begin(), FFields.end(), field) == FFields.end()) return;
  if (OnDataChange) OnDataChange(this);
  FModified = false;
}

void TFieldDataLinkEh::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLinkEh::LayoutChanged() { UpdateField(); }

// Without a dataset, the value is pushed only when modified, but editing always ends. A bound link
// skips unmodified data.
void TFieldDataLinkEh::UpdateData() {
  if (FDataIndepended) {
    if (FModified && OnLinkUpdateData) OnLinkUpdateData(this);
    FEditing = false;
    FModified = false;
    return;
  }
  if (!FModified) return;
  if (GetField() && OnLinkUpdateData) OnLinkUpdateData(this);
  FModified = false;
}

// Memo fields take the text as it is; other fields parse it through SetText.
void TFieldDataLinkEh::SetText(const String& text) {
  if (FDataIndepended) {
    FDataIndependentValue = Variant(text);
    RecordChanged(nullptr);
    return;
  }
  TField* field = GetField();
  if (!field) return;
  if (field->GetDataType() == ftMemo)
    field->SetAsString(text);
  else
    field->SetText(text);
}

void TFieldDataLinkEh::SetValue(const Variant& value) {
  if (FDataIndepended) {
    FDataIndependentValue = value;
    RecordChanged(nullptr);
    return;
  }
  // With several fields the value holds one element per field, in order. With fields A;B, the
  // value [1, "x"] sets A to 1 and B to "x"; Null clears both.
  if (FFields.size() > 1) {
    for (size_t i = 0; i < FFields.size(); ++i)
      FFields[i]->SetAsVariant(value.IsNull() ? Null() : value.GetElement(int(i)));
    return;
  }
  if (TField* field = GetField()) field->SetAsVariant(value);
}

void TFieldDataLinkEh::Reset() { RecordChanged(nullptr); }

// When the field belongs to this link and the control can take focus, *field is set to null before
// focusing the control.
void TFieldDataLinkEh::FocusControl(TField** field) {
  if (!field || !*field) return;
  if (std::find(FFields.begin(), FFields.end(), *field) == FFields.end()) return;
  auto* control = dynamic_cast<TWinControl*>(FControl);
  if (!control || !control->CanFocus()) return;
  *field = nullptr;
  control->SetFocus();
}

// ---- TEditImageEh ----

TEditImageEh::TEditImageEh(TWinControl* editControl) : FEditControl(editControl) {}

TEditImageEh::~TEditImageEh() = default;

// Copying through the setters lets each change notify the edit control; any other source is handed
// to the base class.
void TEditImageEh::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TEditImageEh*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  SetImages(other->FImages);
  SetImageIndex(other->FImageIndex);
  SetVisible(other->FVisible);
  SetWidth(other->FWidth);
}

void TEditImageEh::Changed() {
  if (FEditControl) FEditControl->Perform(CM_EDITIMAGECHANGEDEH, WPARAM(this), 0);
}

// A new index only repaints the control; the other setters send the image-changed message instead.
void TEditImageEh::SetImageIndex(int value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  if (FEditControl) FEditControl->Invalidate();
}

void TEditImageEh::SetImages(TCustomImageList* value) {
  if (FImages == value) return;
  FImages = value;
  // The control asks for notice when the image list is freed.
  if (FImages && FEditControl) FImages->FreeNotification(FEditControl);
  Changed();
}

void TEditImageEh::SetUseImageHeight(bool value) {
  if (FUseImageHeight == value) return;
  FUseImageHeight = value;
  Changed();
}

void TEditImageEh::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed();
}

// Clamping comes before the equality check, so values that clamp to the current width change
// nothing.
void TEditImageEh::SetWidth(int value) {
  value = ClampCellExtent(value);
  if (FWidth == value) return;
  FWidth = value;
  Changed();
}

// ---- registration ----

void RegisterDBCtrlsEhClasses() {
  // The static flag makes registration run once, however many times this function is called.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterToolCtrlsEhClasses();
  RegisterEnumNames<TDateTimeKindEh>({"dtkDateEh", "dtkTimeEh", "dtkDateTimeEh", "dtkCustomEh"});
  RegisterEnumNames<TDropDownAlign>({"daLeft", "daRight", "daCenter"});
  RegisterEventType<TObject*, int&>();
  RegisterEventType<TObject*, bool>();
  RegisterEventType<TObject*, int, int&>();
  RegisterEventType<TObject*, const String&, bool&>();
  RegisterClass<TDBEditEh>();
  RegisterClass<TDBDateTimeEditEh>();
  RegisterClass<TDBNumberEditEh>();
  RegisterClass<TDBComboBoxEh>();
  RegisterClass<TDBCheckBoxEh>();
}

namespace {
// Runs the registration during static initialization of this unit.
const bool kDbCtrlsEhRegistered = (RegisterDBCtrlsEhClasses(), true);
}  // namespace
