// TCustomDBEditEh: showing and posting a field's value (or the edit's own value when unbound),
// the two levels of setting content, the keyboard, leaving the control, the edit-button strip,
// the left image, the recent-values list, tool tips and in-place hosting.
#include "grid/edits/DBCtrlsEh.h"

#include "grid/edits/DBCtrlsEhConsts.h"
#include "system/Keys.h"
#include "system/ScopeGuard.h"
#include "ui/DBActns.h"
#include "ui/Forms.h"

#include <cassert>

namespace {

/// Posted to an edit that failed to post its text on exit: it takes the focus back.
constexpr UINT CM_REFOCUSEH = WM_USER + 103;
// Posted by the edit that took the focus back. Its arrival clears gRefocusPending, after the focus
// messages queued ahead of it have been handled.
constexpr UINT CM_REFOCUSDONEEH = WM_USER + 104;
/// One failed exit at a time takes the focus back, so that two failing edits cannot hand it to
/// each other for ever.
bool gRefocusPending = false;

/// The edit image, drawn over the edit's left edge (the edit window paints only its text).
class TEditImageControlEh : public TGraphicControl {
public:
  // Created as a child of the edit. UpdateDecorations sizes it to FImageWidth over the client
  // height.
  TEditImageControlEh(TCustomDBEditEh* aEdit) : TGraphicControl(aEdit), FEdit(aEdit) {}

protected:
  // The whole area is filled with the edit's colour first, so an edit without images, or with a
  // negative index, shows a blank strip.
  void Paint() override {
    TEditImageEh* image = FEdit->GetEditImage();
    TRect r = GetClientRect();
    GetCanvas()->GetBrush()->SetColor(FEdit->GetColor());
    GetCanvas()->FillRect(r);
    if (!image->GetImages() || image->GetImageIndex() < 0) return;
    // Two pixels in from the sides and one from the top and bottom.
    r = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
    DrawImage(GetCanvas(), r, image->GetImages(), image->GetImageIndex(), false);
  }

private:
  TCustomDBEditEh* FEdit;
};

/// The required-state mark: a red dotted line on the last row of the text area.
class TRequiredMarkEh : public TGraphicControl {
public:
  using TGraphicControl::TGraphicControl;

protected:
  // Draws along its own top row. UpdateDecorations gives it a height of 1 on the client's last
  // row.
  void Paint() override {
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetColor(clRed);
    canvas->GetPen()->SetStyle(psDot);
    canvas->MoveTo(0, 0);
    canvas->LineTo(GetWidth(), 0);
  }
};

/// The text of an edit that paints it itself, drawn over the edit's text area. It is disabled, so
/// that the mouse reaches the edit under it.
class TEditTextFaceEh : public TGraphicControl {
public:
  explicit TEditTextFaceEh(TCustomDBEditEh* aEdit) : TGraphicControl(aEdit), FEdit(aEdit) { SetEnabled(false); }

protected:
  // The face paints nothing itself. PaintOwnText draws with the edit's font, colour and alignment
  // into this control's client rectangle.
  void Paint() override { FEdit->PaintOwnText(GetCanvas(), GetClientRect()); }

private:
  TCustomDBEditEh* FEdit;
};

}  // namespace

// Each decoration is created only when first needed. After that it is kept and shown or hidden, so
// later calls only move and toggle it.
void TCustomDBEditEh::UpdateDecorations() {
  if (FImageWidth > 0 && !FImageControl) {
    FImageControl = new TEditImageControlEh(this);
    FImageControl->SetParent(this);
  }
  const TRect client = GetClientRect();
  if (FImageControl) {
    FImageControl->SetVisible(FImageWidth > 0);
    const int left = UseRightToLeftAlignment() ? client.Right - FImageWidth : client.Left;
    // The image strip sits at the left edge, or at the right edge in right-to-left layout, across
    // the full client height.
    FImageControl->SetBounds(left, client.Top, FImageWidth, client.Bottom - client.Top);
    FImageControl->Invalidate();
  }
  const bool mark = NeedsRequiredMark();
  if (mark && !FRequiredMark) {
    FRequiredMark = new TRequiredMarkEh(this);
    FRequiredMark->SetParent(this);
  }
  if (FRequiredMark) {
    const TRect edit = CalcEditRect();
    // The mark runs from two pixels inside the text area's left edge to three pixels before its
    // right edge, as PaintRequiredState draws it. For example, a text area from 20 to 120 gives a
    // left of 22 and a width of 95. The width is clipped at 0 for narrow edits.
    FRequiredMark->SetBounds(edit.Left + 2, client.Bottom - 1, std::max(0, edit.Right - 3 - edit.Left - 2), 1);
    FRequiredMark->SetVisible(mark);
  }
  UpdateTextFace();
}

void TCustomDBEditEh::UpdateTextFace() {
  // Own text needs a window handle and the conditions of PaintsOwnText.
  const bool own = HandleAllocated() && PaintsOwnText();
  if (own && !FTextFace) {
    FTextFace = new TEditTextFaceEh(this);
    FTextFace->SetParent(this);
  }
  if (!FTextFace) return;
  // Inside the window's frame, which stays the window's own.
  TRect r = CalcEditRect();
  // When the edit paints its own flat border, CalcEditRect has already taken 2 pixels off each
  // side, so no further frame inset is applied.
  const int inset = GetOwnFlatBorder() ? 0 : FrameInset();
  InflateRect(r, -inset, -inset);
  FTextFace->SetBounds(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top));
  FTextFace->SetVisible(own);
  if (own) FTextFace->Invalidate();
}

// Centred or right-aligned text is painted by the face only while the edit is unfocused and not
// word-wrapped. While focused, the window shows its own text.
bool TCustomDBEditEh::PaintsOwnText() const {
  return GetTextAlignment() != taLeftJustify && !FFocused && !FWordWrap;
}

// A single border counts 1 pixel with 3D and 2 without, and no border counts 0. The left margin
// (low word of EM_GETMARGINS) adds to X only. For example, a 3D single border with a margin of 3
// gives (4, 1).
TPoint TCustomDBEditEh::GetTextMargins() {
  int border = 0;
  if (GetBorderStyle() == bsSingle) border = GetCtl3D() ? 1 : 2;
  const int leftMargin = LOWORD(Perform(EM_GETMARGINS, 0, 0));
  return Point(border + leftMargin, border);
}

void TCustomDBEditEh::PaintOwnText(TCanvas* aCanvas, const TRect& r) {
  aCanvas->GetFont()->Assign(TCustomMaskEdit::GetFont());
  if (!GetEnabled()) aCanvas->GetFont()->SetColor(clGrayText);
  aCanvas->GetBrush()->SetColor(GetColor());
  aCanvas->GetBrush()->SetStyle(bsSolid);
  aCanvas->FillRect(r);
  String text = GetDisplayTextForPaintCopy();
  // A password character replaces every character, keeping the length of the text.
  if (!GetPasswordChar().isNull()) text.fill(GetPasswordChar());
  const TPoint margins = GetTextMargins();
  const int width = aCanvas->TextWidth(text);
  int x = r.Left + margins.X;
  // Left alignment indents by the X margin, and right alignment keeps that margin from the right
  // edge. Centring ignores the margin: a width of 40 in a rectangle from 0 to 100 starts at 30.
  if (GetTextAlignment() == taRightJustify)
    x = r.Right - width - margins.X;
  else if (GetTextAlignment() == taCenter)
    x = r.Left + (r.Right - r.Left - width) / 2;
  aCanvas->GetBrush()->SetStyle(bsClear);
  aCanvas->TextOut(x, r.Top + margins.Y, text);
}

// False until the mark has been created, and false while it is hidden.
bool TCustomDBEditEh::GetRequiredMarkShown() const { return FRequiredMark && FRequiredMark->GetVisible(); }

// The link, button and recent-values callbacks all capture this, so the destructor clears each of
// them.
TCustomDBEditEh::TCustomDBEditEh(TComponent* aOwner) : TCustomMaskEdit(aOwner) {
  FDataLink = CreateDataLink();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* sender) { DataChange(sender); };
  FDataLink->OnEditingChange = [this](TObject* sender) { EditingChange(sender); };
  FDataLink->OnLinkUpdateData = [this](TObject* sender) { InternalUpdateData(sender); };
  FDataLink->OnActiveChange = [this](TObject* sender) { ActiveChange(sender); };
  // The virtual call made here reaches only this class's CreateEditButton. A derived class that
  // needs its own button type calls RecreateEditButton in its own constructor.
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChangedInternal = [this](TEditButtonEh* item) { EditButtonChanged(item); };
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChangedInternal = [this](TEditButtonEh* item) { EditButtonChanged(item); };
  FEditImage.reset(CreateEditImage());
  FMRUList = std::make_unique<TMRUListEh>(this);
  FMRUList->OnSetDropDown = [this](TObject* sender) { MRUListDropDown(sender); };
  FMRUList->OnSetCloseUp = [this](TObject* sender, bool accept) { MRUListCloseUp(sender, accept); };
  UpdateControlReadOnly();
  UpdateImageIndex();
}

// Clears every callback that captures this before the members are destroyed, so a member's
// destruction or a late notification cannot call into a partly destroyed edit.
TCustomDBEditEh::~TCustomDBEditEh() {
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnLinkUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  FEditButton->OnChangedInternal = nullptr;
  FEditButtons->OnChangedInternal = nullptr;
  FMRUList->OnSetDropDown = nullptr;
  FMRUList->OnSetCloseUp = nullptr;
}

// ---- virtual factories and defaults ----

bool TCustomDBEditEh::ButtonEnabled() { return GetEnabled() && FDataLink->GetActive(); }
// Virtual factories. The constructor, RecreateEditButton, RecreateDataLink,
// UpdateEditButtonControlList and GetMRUListControl create their parts through these, so a derived
// class supplies its own types by overriding them.
std::unique_ptr<TFieldDataLinkEh> TCustomDBEditEh::CreateDataLink() { return std::make_unique<TFieldDataLinkEh>(); }
TEditButtonEh* TCustomDBEditEh::CreateEditButton() { return new TEditButtonEh(static_cast<TWinControl*>(this)); }
TEditButtonControlEh* TCustomDBEditEh::CreateEditButtonControl() { return new TEditButtonControlEh(this); }
TEditButtonsEh* TCustomDBEditEh::CreateEditButtons() { return new TEditButtonsEh(this); }
TEditImageEh* TCustomDBEditEh::CreateEditImage() { return new TEditImageEh(this); }
TMRUListboxEh* TCustomDBEditEh::CreateMRUListControl() { return new TMRUListboxEh(this); }
bool TCustomDBEditEh::DataIndepended() const { return FDataLink->GetDataIndepended(); }
String TCustomDBEditEh::DefaultEditMask() { return GetField() ? GetField()->GetEditMask() : String(); }
String TCustomDBEditEh::GetDataFieldImpl() const { return FDataLink->GetFieldName(); }
TDataSource* TCustomDBEditEh::GetDataSourceImpl() const { return FDataLink->GetDataSource(); }
// The base value is always the text as a string, so UpdateImageIndex finds no numeric value here
// and falls back to DefaultImageIndex unless a derived class overrides this method.
Variant TCustomDBEditEh::GetVariantValue() { return Variant(GetText()); }

// Only a data-independent edit with text stores it. A bound edit takes its text from the field.
bool TCustomDBEditEh::IsTextStored() const { return DataIndepended() && !GetText().isEmpty(); }

// A data-independent value is stored unless it is Null or an empty string.
bool TCustomDBEditEh::IsValueStored() {
  if (!DataIndepended()) return false;
  const Variant value = GetValue();
  return !value.IsNull() && !(value.IsStr() && value.ToString().isEmpty());
}

TAlignment TCustomDBEditEh::DefaultAlignment() {
  return GetField() ? GetField()->GetAlignment() : taLeftJustify;
}

// An explicitly assigned alignment wins. Otherwise the bound field's alignment applies, or left
// alignment when there is no field. const_cast is needed because DefaultAlignment is not const.
TAlignment TCustomDBEditEh::GetAlignment() const {
  if (FAlignmentAssigned) return FAlignment;
  return const_cast<TCustomDBEditEh*>(this)->DefaultAlignment();
}

void TCustomDBEditEh::SetAlignment(TAlignment value) {
  // The alignment counts as assigned even when the value is unchanged, so from then on
  // FollowFieldSettings no longer takes the field's alignment.
  FAlignmentAssigned = true;
  SetTextAlignment(value);
  UpdateTextFace();
  if (FAlignment == value) return;
  FAlignment = value;
  Invalidate();
}

void TCustomDBEditEh::RecreateEditButton() {
  // The old button's callback is cleared before the button is destroyed, so its destruction cannot
  // notify this edit. EditButtonChanged then rebuilds the controls for the new button's style.
  FEditButton->OnChangedInternal = nullptr;
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChangedInternal = [this](TEditButtonEh* item) { EditButtonChanged(item); };
  EditButtonChanged(FEditButton.get());
}

// Detaches the old link's callbacks before the old link is replaced and destroyed, then wires the
// new one as the constructor does.
void TCustomDBEditEh::RecreateDataLink() {
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnLinkUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  FDataLink = CreateDataLink();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* sender) { DataChange(sender); };
  FDataLink->OnEditingChange = [this](TObject* sender) { EditingChange(sender); };
  FDataLink->OnLinkUpdateData = [this](TObject* sender) { InternalUpdateData(sender); };
  FDataLink->OnActiveChange = [this](TObject* sender) { ActiveChange(sender); };
  UpdateControlReadOnly();
}

bool TCustomDBEditEh::IsBound() const {
  if (DataIndepended()) return false;
  TDataSource* source = FDataLink->GetDataSource();
  // Bound means the link is not data-independent and has a data source, a dataset and a resolved
  // field.
  return source && source->GetDataSet() && FDataLink->GetField();
}

// ---- binding ----

void TCustomDBEditEh::SetDataSourceImpl(TDataSource* value) {
  // A fixed data source is not replaced while the component is loading. FreeNotification lets
  // Notification drop the source when it is destroyed. DataChange refreshes the text at once.
  if (FDataLink->GetDataSourceFixed() && InState(csLoading)) return;
  FDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  DataChange(FDataLink.get());
  Invalidate();
}

void TCustomDBEditEh::SetDataFieldImpl(const String& value) {
  // ResetMaxLength clears a maximum length that equals the old string field's size before the
  // field changes. For example, size 30 with MaxLength 30 resets to 0, while MaxLength 20 stays.
  if (!InState(csDesigning)) ResetMaxLength();
  FDataLink->SetFieldName(value);
  UpdateEditButtonControlsState();
  Invalidate();
}

void TCustomDBEditEh::Notification(TComponent* aComponent, TOperation operation) {
  // Drops references to components that are being removed (data source, image list, drop-down
  // menus), so none of them is used after it is freed.
  TCustomMaskEdit::Notification(aComponent, operation);
  if (operation != opRemove) return;
  if (FDataLink && aComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
  if (FEditImage && aComponent == FEditImage->GetImages()) FEditImage->SetImages(nullptr);
  if (FEditButton && aComponent == FEditButton->GetDropdownMenu()) FEditButton->SetDropdownMenu(nullptr);
  if (FEditButtons)
    for (int i = 0; i < FEditButtons->GetCount(); ++i)
      if (aComponent == FEditButtons->GetEditButton(i)->GetDropdownMenu())
        FEditButtons->GetEditButton(i)->SetDropdownMenu(nullptr);
}

void TCustomDBEditEh::SetReadOnly(bool value) {
  // The link's read-only flag and the window's read-only state are both derived from FReadOnly
  // here.
  FReadOnly = value;
  FDataLink->SetReadOnly(value);
  UpdateControlReadOnly();
}

void TCustomDBEditEh::ResetMaxLength() {
  TField* field = GetField();
  if (GetMaxLength() > 0 && field && (field->GetDataType() == ftString || field->GetDataType() == ftWideString) &&
      field->GetSize() == GetMaxLength())
    TCustomMaskEdit::SetMaxLength(0);
}

void TCustomDBEditEh::SetEditMaskEh(const String& value) {
  // Once a mask is assigned, FollowFieldSettings stops replacing it with the field's mask.
  FEditMaskAssigned = true;
  TCustomMaskEdit::SetEditMask(value);
  // A data-independent edit keeps its value under the new mask.
  if (DataIndepended() && !InState(csLoading)) FDataLink->SetText(GetEditText());
}

// ---- link callbacks ----

void TCustomDBEditEh::DataChange(TObject*) {
  // The text reloads first. The buttons' enabled state follows, because it depends on the link
  // being active.
  DataChanged();
  UpdateEditButtonControlsState();
}

void TCustomDBEditEh::EditingChange(TObject*) { EditingChanged(); }
void TCustomDBEditEh::EditingChanged() {
  UpdateControlReadOnly();
  UpdateDecorations();
}
void TCustomDBEditEh::InternalUpdateData(TObject*) { UpdateData(); }

void TCustomDBEditEh::ActiveChange(TObject*) { ActiveChanged(); }
void TCustomDBEditEh::ActiveChanged() {
  ResetMaxLength();
  UpdateEditButtonControlsState();
}

void TCustomDBEditEh::SetControlText(const String& aText) {
  // Finally clears the flag even if SetText throws, so later user typing is not taken for text set
  // by code.
  FInternalTextSetting = true;
  auto restore = Finally([&] { FInternalTextSetting = false; });
  TCustomMaskEdit::SetText(aText);
}

void TCustomDBEditEh::DataChanged() {
  // The field's alignment and mask are applied before the text, so the text is shown under the
  // field's mask.
  TField* field = GetField();
  FollowFieldSettings(field);
  if (field) {
    // A string field with no maximum length set gets its size as the limit. ResetMaxLength later
    // removes exactly this limit.
    if (!InState(csDesigning) && (field->GetDataType() == ftString || field->GetDataType() == ftWideString) &&
        GetMaxLength() == 0)
      TCustomMaskEdit::SetMaxLength(field->GetSize());
    const bool memo = field->GetDataType() == ftMemo;
    // A focused edit over a modifiable field shows the field's edit text through InternalSetText.
    // Otherwise the display text is set as control text. Memo fields use AsString in both cases.
    if (FFocused && field->GetCanModify())
      InternalSetText(memo ? field->GetAsString() : field->GetText());
    else
      SetControlText(memo ? field->GetAsString() : field->GetDisplayText());
  } else if (DataIndepended()) {
    String text;
    const Variant value = FDataLink->GetDataIndependentValue();
    // Array and Clear values give an empty text.
    if (!value.IsArray() && !value.IsClear()) {
      try {
        text = value.ToString();
      } catch (const Exception&) {
        text.clear();  // a value that has no text shows nothing
      }
    }
    SetControlText(text);
  } else {
    SetControlText(String());
  }
  UpdateControlReadOnly();
  SetModified(false);
  UpdateDecorations();
}

// Without a field, an unassigned mask is cleared. With a field, its alignment and mask are
// followed unless the edit's own were assigned.
void TCustomDBEditEh::FollowFieldSettings(TField* field) {
  if (!field) {
    if (!FEditMaskAssigned) TCustomMaskEdit::SetEditMask(String());
    return;
  }
  if (!FAlignmentAssigned && FAlignment != field->GetAlignment()) {
    FAlignment = field->GetAlignment();
    Invalidate();
  }
  SetTextAlignment(GetAlignment());
  UpdateTextFace();
  if (!FEditMaskAssigned) TCustomMaskEdit::SetEditMask(field->GetEditMask());
}

void TCustomDBEditEh::UpdateControlReadOnly() {
  // Examples: an unfocused edit whose link is not editing is read-only; a focused edit over a
  // modifiable field is writable; an OnUpdateData handler with its dataset in dsEdit keeps the
  // edit writable. After all these, an in-place holder can still veto writing.
  bool readOnly = FReadOnly;
  if (!readOnly) {
    // Entered over a field that can be changed, the window stays writable so that an input
    // method can compose in it; typed or composed text begins the edit (KeyPress).
    readOnly = !FDataLink->GetEditing() && !(FFocused && FDataLink->GetCanModify());
    if (readOnly && OnUpdateData && FDataLink->GetDataSource() && FDataLink->GetDataSource()->GetDataSet() &&
        FDataLink->GetDataSource()->GetDataSet()->GetState() == dsEdit)
      readOnly = false;
  }
  if (!readOnly && FInplaceEditHolderIntf) readOnly = !FInplaceEditHolderIntf->InplaceEditCanModify(this);
  TCustomMaskEdit::SetReadOnly(readOnly);
}

bool TCustomDBEditEh::EditCanModify() {
  // Asks the link to begin editing, and its result decides whether the masked edit may change the
  // text.
  if (FReadOnly) return false;
  return FDataLink->Edit();
}

// ---- the two levels of setting content ----

void TCustomDBEditEh::InternalSetText(const String& aText) { TCustomMaskEdit::SetText(aText); }

void TCustomDBEditEh::InternalSetValue(const Variant& aValue) {
  // A Clear value gives an empty text. Any other value uses its string form.
  InternalSetText(aValue.IsClear() ? String() : aValue.ToString());
}

void TCustomDBEditEh::SetText(const String& value) {
  // At design time only a data-independent edit takes text. A bound edit first puts its dataset
  // into Edit so the record can take the new text.
  if (InState(csDesigning) && !DataIndepended()) return;
  if (IsBound()) FDataLink->GetDataSource()->GetDataSet()->Edit();
  InternalSetText(value);
  // A write made from inside OnUpdateData only sets the text. The post that is already running
  // takes it.
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBEditEh::SetValue(const Variant& value) { SetVariantValue(value); }

// Same flow as SetText, but the value goes through InternalSetValue, so a derived class converts
// it its own way.
void TCustomDBEditEh::SetVariantValue(const Variant& value) {
  if (InState(csDesigning) && !DataIndepended()) return;
  if (IsBound()) FDataLink->GetDataSource()->GetDataSet()->Edit();
  InternalSetValue(value);
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

// Posts an empty text through SetText, as any code write does.
void TCustomDBEditEh::Clear() { SetText(String()); }

void TCustomDBEditEh::Reset() {
  FDataLink->Reset();
  SelectAll();
}

// A focused edit does not post after undoing. It posts on exit instead.
void TCustomDBEditEh::Undo() {
  if (IsBound()) FDataLink->GetDataSource()->GetDataSet()->Edit();
  TCustomMaskEdit::Undo();
  if (FDataPosting || FFocused) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

// EM_SETSEL with a start of -1 removes the selection and leaves the caret where it is.
void TCustomDBEditEh::Deselect() { Perform(EM_SETSEL, WPARAM(-1), -1); }

void TCustomDBEditEh::UpdateData() {
  // Validation runs only while focused. An unfocused edit's text was set by code.
  if (FFocused) ValidateEdit();
  bool handled = false;
  PostDataEvent(handled);
  if (!handled) InternalUpdatePostData();
  SetModified(false);
  // Posted text is added to the recent values only when auto-add is on, the list is active and the
  // control is showing.
  if (FMRUList->GetAutoAdd() && FMRUList->GetActive() && GetShowing()) FMRUList->Add(GetText());
}

void TCustomDBEditEh::PostDataEvent(bool& handled) {
  if (!OnUpdateData) return;
  // A write from inside the handler must not post again.
  FDataPosting = true;
  auto restore = Finally([&] { FDataPosting = false; });
  OnUpdateData(this, handled);
}

// A data-independent edit keeps the edit text with its mask literals. A bound edit passes GetText
// to the field.
void TCustomDBEditEh::InternalUpdatePostData() {
  if (DataIndepended())
    FDataLink->SetText(GetEditText());
  else
    FDataLink->SetText(GetText());
}

void TCustomDBEditEh::Change() {
  // The link is told of every change, including text set by code. Only the modified flag and the
  // recent values are limited to the user's changes.
  FDataLink->Modified();
  // Only the user's typing marks the edit modified and may open the recent values; text set
  // by code does not.
  const bool byUser = !FInternalTextSetting && !FCodeTextChange;
  if (byUser) SetModified(true);
  TCustomMaskEdit::Change();
  UpdateImageIndex();
  UpdateDecorations();
  if (byUser && FFocused) UserChange();
}

void TCustomDBEditEh::CMTextChanged(TMessage& message) {
  // Text changes that arrive through CM_TEXTCHANGED count as changes made by code. Finally clears
  // the flag when the handler returns or throws.
  FCodeTextChange = true;
  auto restore = Finally([&] { FCodeTextChange = false; });
  TCustomMaskEdit::CMTextChanged(message);
}

// ---- focus ----

void TCustomDBEditEh::SetFocused(bool value) {
  // The link is reset after FFocused changes, so any reload it causes goes through DataChanged
  // with the new focus state (edit text when focused, display text otherwise).
  if (FFocused == value) return;
  FFocused = value;
  if (GetAlignment() != taLeftJustify && !IsMasked()) Invalidate();
  FDataLink->Reset();
  UpdateTextFace();
}

void TCustomDBEditEh::CMEnter(TCMEnter& message) {
  // FFocused is set before the base handler runs and read-only is recomputed after it, because
  // UpdateControlReadOnly depends on the focus.
  SetFocused(true);
  UpdateBorder();
  TCustomMaskEdit::CMEnter(message);
  UpdateControlReadOnly();
}

void TCustomDBEditEh::CMExit(TCMExit&) {
  auto checkCursor = [this] {
    // With a mask and no selection, the caret moves back two characters, but not below 0.
    if (!IsMasked() || GetSelLength() != 0) return;
    SetSelStart(std::max(0, GetSelStart() - 2));
  };
  try {
    if (IsMasked() && !InState(csDesigning)) {
      ValidateEdit();
      checkCursor();
    }
    DoExit();
    // UpdateRecord writes the pending text through the link. It runs after DoExit.
    FDataLink->UpdateRecord();
  } catch (const std::exception& e) {
    // The text stays, all of it selected, and the control keeps (takes back) the focus.
    SelectAll();
    TakeFocusBack();
    // Without an Application object the exception is rethrown. Otherwise it is reported, and the
    // edit stays marked focused.
    if (!Application) throw;
    Application->HandleException(this, e);
    return;
  }
  SetFocused(false);
  UpdateControlReadOnly();
  UpdateBorder();
  checkCursor();
}

void TCustomDBEditEh::TakeFocusBack() {
  // Both flags must be clear. For example, if edit A fails on exit and the focus goes to edit B,
  // which also fails, B takes nothing back until A's refocus has finished.
  if (gRefocusPending || FRefocusPending) return;
  gRefocusPending = true;
  FRefocusPending = true;
  PostMessage(CM_REFOCUSEH, 0, 0);
}

void TCustomDBEditEh::SetFocus() {
  // In place, an edit that has no window handle or is hidden does not take the focus.
  if (GetInplaceMode() && !(HandleAllocated() && GetVisible())) return;
  TCustomMaskEdit::SetFocus();
}

void TCustomDBEditEh::WMKillFocus(TWMKillFocus& message) {
  TCustomMaskEdit::WMKillFocus(message);
  auto* to = reinterpret_cast<TWinControl*>(message.WParam);
  // The recent-values list closes unless the focus moved into the list itself.
  if (FMRUList->GetDroppedDown() && to != FMRUListControl) FMRUList->CloseUp(false);
}

void TCustomDBEditEh::CMCancelMode(TCMCancelMode& message) {
  TCustomMaskEdit::CMCancelMode(message);
  auto* sender = reinterpret_cast<TControl*>(message.LParam);
  // Only an open list is closed, and only for a sender outside both the edit and the list.
  if (!FMRUList->GetDroppedDown() || !sender) return;
  if (sender == this || ContainsControl(sender) || sender == FMRUListControl ||
      (FMRUListControl && FMRUListControl->ContainsControl(sender)))
    return;
  FMRUList->CloseUp(false);
}

// ---- keys ----

void TCustomDBEditEh::PressButtonShortCut(int index) {
  // at() throws for an index that has no button control. The press is replayed as a down and then
  // a click, as the mouse would deliver them.
  TEditButtonControlEh* control = FButtons.at(index).Button;
  bool autoRepeat = false;
  control->EditButtonDown(true, autoRepeat);
  control->Click();
}

void TCustomDBEditEh::KeyDown(WORD& key, TShiftState shift) {
  // The in-place holder sees every key first and consumes it by zeroing it.
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditKeyDown(this, key, shift);
    if (key == 0) return;
  }
  const bool beginsEdit = key == VK_DELETE || (key == VK_INSERT && shift == TShiftState{ssShift}) ||
                          (key == VK_RETURN && FWantReturns) || (key == VK_TAB && FWantTabs);
  // These keys change the text or the focus handling, so they start dataset editing before the
  // masked edit acts on them.
  if (beginsEdit && !FReadOnly) FDataLink->Edit();
  TCustomMaskEdit::KeyDown(key, shift);
  if (key == 0) return;
  // A shortcut presses the first visible, enabled button that owns it (not a hidden or disabled one).
  const TShortCut shortCut = ShortCut(key, shift);
  // The control list is rebuilt first, so index 0 is the main button and index i is FEditButtons
  // item i - 1.
  UpdateEditButtonControlList();
  for (int i = 0; i < int(FButtons.size()); ++i) {
    TEditButtonEh* button = i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(i - 1);
    if (button->GetShortCut() == 0 || button->GetShortCut() != shortCut) continue;
    if (!button->GetVisible() || !FButtons[i].Button->GetEnabled()) continue;
    PressButtonShortCut(i);
    key = 0;
    return;
  }
  // Ctrl+A selects all the text.
  if (key == 'A' && shift == TShiftState{ssCtrl}) {
    SelectAll();
    key = 0;
  }
}

void TCustomDBEditEh::KeyPress(Char& key) {
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditKeyPress(this, key);
    if (key.unicode() == 0) return;
  }
  const ushort k = key.unicode();
  // Printable characters, backspace and the other control codes listed here start dataset editing
  // before the text changes.
  if ((k >= 32 || k == 8 || k == 22 || k == 24) && !FReadOnly) FDataLink->Edit();
  if (k == 27) {
    // Escape brings the stored value back; it does not go to the masked edit's own undo.
    if (OnKeyPress) OnKeyPress(this, key);
    if (key.unicode() == 0) return;
    FDataLink->Reset();
    SelectAll();
    key = QChar(0);
    return;
  }
  // For a bound edit, printable characters the field rejects produce a beep and are dropped.
  if (k >= 32 && GetField() && !IsValidChar(key)) {
    MessageBeep(0);
    key = QChar(0);
    return;
  }
  TCustomMaskEdit::KeyPress(key);
  if (key.unicode() == 0) return;
  // Return and Tab are dropped unless they are wanted, and the character 10 is always dropped, so
  // the masked edit does not beep or insert them.
  if ((k == 13 && !FWantReturns) || (k == 9 && !FWantTabs) || k == 10) {
    key = QChar(0);
    return;
  }
  // A backspace that empties the text opens the recent values.
  if (k == 8 && GetText().isEmpty() && FMRUList->GetActive() && GetShowing() && !FDroppedDown) FMRUList->DropDown();
}

void TCustomDBEditEh::KeyUp(WORD& key, TShiftState shift) {
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditKeyUp(this, key, shift);
    if (key == 0) return;
  }
  TCustomMaskEdit::KeyUp(key, shift);
}

// An unbound edit accepts every character.
bool TCustomDBEditEh::IsValidChar(QChar inputChar) {
  TField* field = GetField();
  return !field || field->IsValidChar(inputChar);
}

// An in-place holder that wants Tab passes that on to its editor.
void TCustomDBEditEh::WMGetDlgCode(TWMGetDlgCode& message) {
  message.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  if (FWantTabs) message.Result |= DLGC_WANTTAB;
  if (FWantReturns) message.Result |= DLGC_WANTALLKEYS;
  if (FInplaceEditHolder && (FInplaceEditHolder->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB))
    message.Result |= DLGC_WANTTAB;
}

void TCustomDBEditEh::CMWantSpecialKey(TCMWantSpecialKey& message) {
  // With the recent-values list open and a row selected, Return and Escape go to the edit so that
  // WndProc can close the list.
  const WORD key = WORD(message.WParam);
  if ((key == VK_RETURN || key == VK_ESCAPE) && FMRUList->GetDroppedDown() && FMRUListControl &&
      FMRUListControl->GetItemIndex() >= 0) {
    message.Result = 1;
    return;
  }
  TCustomMaskEdit::CMWantSpecialKey(message);
  // Escape is taken while the text is modified, so KeyPress can restore the stored value. Return
  // is taken in place.
  if (key == VK_ESCAPE && GetModified()) message.Result = 1;
  if (key == VK_RETURN && GetInplaceMode()) message.Result = 1;
}

void TCustomDBEditEh::WMPaste(TWMPaste& message) {
  // Editing begins before the base pastes or cuts, so the record can take the change.
  if (!FReadOnly) FDataLink->Edit();
  TCustomMaskEdit::WMPaste(message);
}

void TCustomDBEditEh::WMCut(TWMCut& message) {
  if (!FReadOnly) FDataLink->Edit();
  TCustomMaskEdit::WMCut(message);
}

void TCustomDBEditEh::WndProc(TMessage& message) {
  // A nonzero result from the holder means it handled the message. On focus, the holder stays the
  // form's focused control; if the form refuses, the message is dropped.
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditWndProc(this, message);
    if (message.Result != 0) return;
    if (message.Msg == WM_SETFOCUS) {
      // The holder stays the form's focused control while its editor has the keyboard.
      TCustomForm* form = GetParentForm(this);
      if (form != nullptr && !form->SetFocusedControl(FInplaceEditHolder)) return;
      Dispatch(message);
      return;
    }
  }
  switch (message.Msg) {
    case CM_REFOCUSEH:
      // Exits that fail while the focus comes back here take nothing back themselves; the
      // guard ends once the focus change has been delivered.
      FRefocusPending = false;
      // Takes the focus back only if the edit can be focused. The done message is posted after
      // SetFocus, so it arrives after the focus messages.
      if (CanFocus()) SetFocus();
      PostMessage(CM_REFOCUSDONEEH, 0, 0);
      return;
    case CM_REFOCUSDONEEH:
      gRefocusPending = false;
      return;
    case CM_EDITIMAGECHANGEDEH:
      CMEditImageChangedEh(message);
      return;
    case CM_GETDATALINK:
      // Returns the link pointer, so others can find the edit's link through a message.
      message.Result = LRESULT(FDataLink.get());
      return;
    case CM_SYSCOLORCHANGE:
      // The cached button bitmaps are dropped, and the message still goes on to the base.
      ClearButtonsBitmapCache();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      if (FMRUList->GetDroppedDown() && FMRUListControl) {
        const WORD key = WORD(message.WParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool alt = GetKeyState(VK_MENU) < 0;
        // While the list is open it takes navigation keys without Alt, and Ctrl+Home/End. Return
        // and Escape characters close it, accepting on Return.
        if (message.Msg != WM_CHAR && ((!alt && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN)) ||
                                       (ctrl && (key == VK_HOME || key == VK_END)))) {
          FMRUListControl->Perform(message.Msg, message.WParam, message.LParam);
          return;
        }
        if (message.Msg == WM_CHAR && (key == 13 || key == 27)) {
          FMRUList->CloseUp(key == 13);
          return;
        }
      }
      break;
    case CM_MOUSEWHEEL:
      if (FMRUList->GetDroppedDown() && FMRUListControl) {
        FMRUListControl->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
        message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TCustomMaskEdit::WndProc(message);
}

// ---- drop-downs ----

void TCustomDBEditEh::DropDown() {
  // Holds the main button down while the drop-down is open. The recent-values list closes, so only
  // one pop-up is open at a time.
  if (!FButtons.empty()) FButtons[0].Button->SetAlwaysDown(true);
  if (FMRUList->GetDroppedDown()) FMRUList->CloseUp(false);
}

void TCustomDBEditEh::CloseUp(bool) {
  if (!FButtons.empty()) FButtons[0].Button->SetAlwaysDown(false);
}

void TCustomDBEditEh::ButtonDown(bool) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // Up-down styles step instead of dropping down. FNoClickCloseUp keeps the click that follows
  // this press from closing what it just opened.
  if (style == ebsUpDownEh || style == ebsAltUpDownEh || FDroppedDown) return;
  DropDown();
  FNoClickCloseUp = true;
}

// ---- edit buttons ----

void TCustomDBEditEh::EditButtonChanged(TEditButtonEh*) {
  // A button change can change the strip's width, so the edit rectangle is applied again after the
  // layout.
  UpdateEditButtonControlList();
  UpdateEditButtonControlsState();
  ApplyEditRect();
  Invalidate();
}

TEditButtonEh* TCustomDBEditEh::ButtonOfControl(TObject* sender) const {
  // Index 0 maps to the main button. Every later index maps to the collection item one below it.
  for (size_t i = 0; i < FButtons.size(); ++i)
    if (FButtons[i].Button == sender) return i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(int(i) - 1);
  return nullptr;
}

void TCustomDBEditEh::CMEditImageChangedEh(TMessage&) {
  AdjustHeight();
  // FImageWidth must be updated before ApplyEditRect, because CalcEditRect reads it.
  UpdateImageWidth();
  ApplyEditRect();
  UpdateDecorations();
  Invalidate();
}

void TCustomDBEditEh::EditButtonMouseUp(TObject* sender, TMouseButton, TShiftState, int x, int y) {
  auto* control = static_cast<TControl*>(sender);
  // A release outside the button gives no click, so the flag is cleared here. Otherwise it would
  // keep the next click from closing the drop-down.
  if (x < 0 || y < 0 || x >= control->GetWidth() || y >= control->GetHeight()) FNoClickCloseUp = false;
}

void TCustomDBEditEh::UpdateEditButtonControlList() {
  // One control (plus a separator) is needed for each collection item, and one more for the main
  // button. Extra controls are deleted from the end.
  const size_t need = size_t(FEditButtons->GetCount()) + 1;
  while (FButtons.size() < need) {
    TButtonPair pair;
    pair.Button = CreateEditButtonControl();
    pair.Button->SetBounds(0, 0, 10, 17);
    pair.Button->SetParent(this);
    pair.Button->OnDown = [this](TObject* sender, bool top, bool& autoRepeat, bool& handled) {
      EditButtonDown(sender, top, autoRepeat, handled);
    };
    pair.Button->OnClick = [this](TObject* sender) { EditButtonClick(sender); };
    // Only the main button's control reports mouse moves, for dragging a press into a drop-down.
    if (FButtons.empty())
      pair.Button->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
        EditButtonMouseMove(sender, shift, x, y);
      };
    pair.Button->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
      EditButtonMouseUp(sender, button, shift, x, y);
    };
    pair.Separator = new TShape(this);
    pair.Separator->SetParent(this);
    pair.Separator->SetVisible(false);
    FButtons.push_back(pair);
  }
  while (FButtons.size() > need) {
    delete FButtons.back().Button;
    delete FButtons.back().Separator;
    FButtons.pop_back();
  }
  const TRect client = GetClientRect();
  const int inset = FrameInset();
  const int stripHeight = client.Bottom - client.Top - 2 * inset;
  int commonHeight = stripHeight;
  std::vector<int> widths(FButtons.size(), 0);
  for (size_t i = 0; i < FButtons.size(); ++i) {
    TEditButtonEh* button = i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(int(i) - 1);
    TEditButtonControlEh* control = FButtons[i].Button;
    control->SetStyle(button->GetStyle());
    control->SetFlat(FFlat);
    control->SetGlyph(button->GetGlyph());
    control->SetNumGlyphs(button->GetNumGlyphs());
    control->SetHint(button->GetHint());
    control->SetTag(int(i));
    int width = button->GetWidth();
    // A width of 0 takes the default width (flat or scroll-bar width). A hidden button takes no
    // room.
    if (width == 0) width = FFlat ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
    if (!button->GetVisible()) width = 0;
    widths[i] = width;
    control->SetVisible(width > 0);
    if (width > 0) {
      int height = stripHeight;
      // A strip taller than 1.5 times the width takes a default height. For example, width 17
      // gives (51 + 1) / 2 = 26, so a strip of 30 uses DefaultEditButtonHeight. All buttons share
      // the smallest height found.
      if (stripHeight > (width * 3 + 1) / 2) height = DefaultEditButtonHeight(width, FFlat);
      commonHeight = std::min(commonHeight, height);
    }
  }
  FButtonHeight = commonHeight;
  const bool rtl = UseRightToLeftAlignment();
  int x = rtl ? client.Left + inset : client.Right - inset;
  int used = 0;
  // Buttons are placed from the last to the first, moving in from the inner right edge, or the
  // left edge in right-to-left layout. For example, with client right 100 and inset 2, flat and
  // unthemed, widths 17 then 15 place the second at 83, a separator at 82, the first at 65 and a
  // separator at 64, giving FButtonWidth 34.
  for (int i = int(FButtons.size()) - 1; i >= 0; --i) {
    const int width = widths[i];
    if (width == 0) {
      FButtons[i].Separator->SetVisible(false);
      continue;
    }
    if (!rtl) x -= width;
    FButtons[i].Button->SetBounds(x, client.Top + inset, width, commonHeight);
    if (rtl) x += width;
    used += width;
    const bool separator = FFlat && !ThemesEnabled();
    FButtons[i].Separator->SetVisible(separator);
    if (separator) {
      if (!rtl) x -= 1;
      FButtons[i].Separator->SetBounds(x, client.Top + inset, 1, commonHeight);
      if (rtl) x += 1;
      used += 1;
    }
  }
  FButtonWidth = used;
}

void TCustomDBEditEh::UpdateEditButtonControlsState() {
  for (size_t i = 0; i < FButtons.size(); ++i) {
    TEditButtonEh* button = i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(int(i) - 1);
    // ButtonEnabled already includes the edit's enabled state, so every button of a disabled edit
    // is disabled. An enabled edit also needs the button's own flag.
    FButtons[i].Button->SetEnabled(GetEnabled() ? button->GetEnabled() && ButtonEnabled() : ButtonEnabled());
    FButtons[i].Button->SetActive(FFocused || FAlwaysShowBorder);
    FButtons[i].Separator->GetPen()->SetColor(FFocused ? clBtnFace : GetColor());
  }
}

void TCustomDBEditEh::EditButtonDown(TObject* sender, bool topButton, bool& autoRepeat, bool& handled) {
  // A button press focuses the edit first, so the edit has the keyboard when the drop-down opens.
  if (CanFocus() && !Focused() && GetShowing()) SetFocus();
  TEditButtonEh* button = ButtonOfControl(sender);
  if (!button) return;
  if (button == FEditButton.get()) {
    if (OnButtonDown) OnButtonDown(this, topButton, autoRepeat, handled);
    if (handled) return;
    // For the main button, OnButtonDown goes first, then a drop-down menu, then ButtonDown unless
    // an action is set. Other buttons run their own OnDown and then their menu.
    if (button->GetDropdownMenu()) {
      PopupEditButtonDropdownMenuEh(static_cast<TControl*>(sender), button->GetDropdownMenu());
      handled = true;
      return;
    }
    if (!button->GetAction()) {
      const bool upDown = button->GetStyle() == ebsUpDownEh || button->GetStyle() == ebsAltUpDownEh;
      // Up-down styles report the lower half as the down button. Other styles always pass false.
      ButtonDown(upDown ? !topButton : false);
    }
    return;
  }
  if (button->OnDown) button->OnDown(button, topButton, autoRepeat, handled);
  if (!handled && button->GetDropdownMenu()) {
    PopupEditButtonDropdownMenuEh(static_cast<TControl*>(sender), button->GetDropdownMenu());
    handled = true;
  }
}

void TCustomDBEditEh::EditButtonClick(TObject* sender) {
  TEditButtonEh* button = ButtonOfControl(sender);
  if (!button) return;
  bool handled = false;
  // The main button's click runs the button's own handler, then OnButtonClick. If neither handles
  // it, an open drop-down closes, unless this click ended the press that opened it.
  if (button == FEditButton.get()) {
    button->Click(this, handled);
    if (!handled && OnButtonClick) OnButtonClick(this, handled);
    if (!handled && FDroppedDown && !FNoClickCloseUp) CloseUp(false);
    FNoClickCloseUp = false;
    return;
  }
  button->Click(this, handled);
}

// ---- geometry ----

void TCustomDBEditEh::UpdateImageWidth() {
  // The image list's width (or the image's own width) plus 4 leaves two pixels on each side for
  // Paint. For example, a list width of 16 gives 20.
  FImageWidth = 0;
  if (!FEditImage->GetVisible() || !FEditImage->GetImages()) return;
  FImageWidth = (FEditImage->GetWidth() > 0 ? FEditImage->GetWidth() : FEditImage->GetImages()->GetWidth()) + 4;
}

TRect TCustomDBEditEh::CalcEditRect() {
  TRect client = GetClientRect();
  // The window's own frame keeps the text off its edge; a frame painted here needs the room.
  if (GetOwnFlatBorder()) InflateRect(client, -2, -2);
  TRect r = client;
  // Buttons take the right side and the image the left side. In right-to-left layout the sides are
  // swapped.
  if (UseRightToLeftAlignment()) {
    r.Left = client.Left + FButtonWidth;
    r.Right = client.Right - FImageWidth;
  } else {
    r.Left = client.Left + FImageWidth;
    r.Right = client.Right - FButtonWidth;
  }
  return r;
}

void TCustomDBEditEh::ApplyEditRect() {
  // Needs a window handle. EM_SETRECT keeps the text clear of the image and the buttons, and
  // EM_SCROLLCARET brings the caret back into view.
  if (!HandleAllocated()) return;
  TRect r = CalcEditRect();
  Perform(EM_SETRECT, 0, LPARAM(&r));
  Perform(EM_SCROLLCARET, 0, 0);
}

void TCustomDBEditEh::WidgetCreated() {
  // The button list comes before the image width and the edit rectangle, because CalcEditRect uses
  // FButtonWidth and FImageWidth.
  TCustomMaskEdit::WidgetCreated();
  UpdateHeight();
  UpdateBorder();
  UpdateEditButtonControlList();
  UpdateEditButtonControlsState();
  UpdateImageWidth();
  UpdateImageIndex();
  ApplyEditRect();
  UpdateDecorations();
}

void TCustomDBEditEh::BoundsChanged() {
  TCustomMaskEdit::BoundsChanged();
  UpdateBorder();
  UpdateEditButtonControlList();
  ApplyEditRect();
  UpdateDecorations();
}

void TCustomDBEditEh::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  AdjustHeight();
  UpdateBorder();
  EditButtonChanged(FEditButton.get());
}

// Assigning a list makes the image visible. Clearing the list does not hide it.
void TCustomDBEditEh::SetImages(TCustomImageList* value) {
  FEditImage->SetImages(value);
  if (value) FEditImage->SetVisible(true);
}

void TCustomDBEditEh::UpdateImageIndex() {
  if (!FEditImage || !FEditImage->GetVisible() || !FEditImage->GetImages()) return;
  int index = DefaultImageIndex();
  const Variant value = GetVariantValue();
  // A numeric value picks the image by rounding. For example, 2.6 shows image 3. Other value types
  // keep DefaultImageIndex, and OnGetImageIndex may still change the result.
  switch (value.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency: index = int(std::lround(value.ToDouble())); break;
    default: break;
  }
  if (OnGetImageIndex) OnGetImageIndex(this, index);
  ShowImageIndex(index);
}

void TCustomDBEditEh::ShowImageIndex(int index) {
  FEditImage->SetImageIndex(index);
  if (FImageControl) FImageControl->Invalidate();
}

void TCustomDBEditEh::SetOnGetImageIndex(const TGetImageIndexEventEh& value) {
  OnGetImageIndex = value;
  UpdateImageIndex();
}

bool TCustomDBEditEh::NeedsRequiredMark() {
  // Unbound, the mark shows while the value is Null or the text is empty. Bound, it shows when the
  // dataset is editing or inserting and a required field is Null. The handler has the last word.
  if (!FHighlightRequired || !FDataLink->GetActive()) return false;
  bool draw = false;
  if (DataIndepended()) {
    draw = GetValue().IsNull() || GetText().isEmpty();
  } else if (TField* field = GetField()) {
    TDataSet* dataSet = field->GetDataSet();
    draw = dataSet && (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert) && field->GetRequired() &&
           field->IsNull();
  }
  if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
  return draw;
}

void TCustomDBEditEh::PaintRequiredState(TCanvas* aCanvas) {
  // Draws the same line as TRequiredMarkEh onto the given canvas, with the same geometry.
  if (!aCanvas || !NeedsRequiredMark()) return;
  const TRect r = CalcEditRect();
  const int y = GetClientRect().Bottom - 1;
  aCanvas->GetPen()->SetColor(clRed);
  aCanvas->GetPen()->SetStyle(psDot);
  aCanvas->MoveTo(r.Left + 2, y);
  aCanvas->LineTo(r.Right - 3, y);
}

String TCustomDBEditEh::GetDisplayTextForPaintCopy() {
  if (TField* field = GetField()) return field->GetDisplayText();
  return GetText();
}

// ---- recent values ----

TMRUListboxEh* TCustomDBEditEh::GetMRUListControl() {
  // The list control is created once, hidden, and reused. A release over it is handled by
  // MRUListControlMouseUp.
  if (!FMRUListControl) {
    FMRUListControl = CreateMRUListControl();
    FMRUListControl->SetVisible(false);
    FMRUListControl->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
      MRUListControlMouseUp(sender, button, shift, x, y);
    };
  }
  return FMRUListControl;
}

void TCustomDBEditEh::FilterMRUItem(const String& aText, bool& accept) {
  const String text = GetText();
  // Compares the item's first characters, as many as the text has, with the text. For example,
  // "ab" accepts "Abc" unless the comparison is case-sensitive, and an item shorter than the text
  // is rejected.
  const String head = aText.left(text.size());
  accept = FMRUList->GetCaseSensitive() ? AnsiCompareStr(head, text) == 0 : AnsiCompareText(head, text) == 0;
}

void TCustomDBEditEh::MRUListDropDown(TObject*) {
  TMRUListboxEh* list = GetMRUListControl();
  const auto saved = FMRUList->OnFilterItem;
  // The edit's own filter first, then the list's event may change each decision.
  auto filtered = std::make_unique<TStringList>();
  bool complete = true;
  {
    FMRUList->OnFilterItem = nullptr;
    auto restore = Finally([&] { FMRUList->OnFilterItem = saved; });
    complete = FMRUList->FilterItemsTo(filtered.get(), String());
    // Walks backwards, so deleting an item does not shift the ones still to be checked.
    for (int i = filtered->GetCount() - 1; i >= 0; --i) {
      bool accept = true;
      FilterMRUItem(filtered->Get(i), accept);
      if (saved) saved(this, accept);
      if (!accept) filtered->Delete(i);
    }
  }
  list->GetItems()->Assign(filtered.get());
  // An incomplete filter or an empty result closes the list instead of showing it.
  if (!complete) {
    FMRUList->CloseUp(false);
    return;
  }
  const int rows = std::min(list->GetItems()->GetCount(), FMRUList->GetRows());
  if (list->GetItems()->GetCount() == 0) {
    if (FMRUList->GetDroppedDown()) FMRUList->CloseUp(false);
    return;
  }
  list->SetColor(GetColor());
  list->GetFont()->Assign(TCustomMaskEdit::GetFont());
  list->SetItemHeight(list->GetTextHeight());
  list->SetRowCount(rows);
  const TRect edit = CalcEditRect();
  const TPoint topLeft = ClientToScreen(Point(edit.Left, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + edit.Right - edit.Left, topLeft.Y + GetHeight());
  // Width and selection are set only when the list opens. While it is already open, filtering
  // again keeps them and only moves and refills it.
  if (!FMRUList->GetDroppedDown()) {
    list->SetItemIndex(-1);
    list->SetWidth(FMRUList->GetWidth() > 0 ? FMRUList->GetWidth() : host.Right - host.Left);
  }
  const TPoint at = AlignDropDownWindowRect(host, list, daLeft);
  SetWindowPos(list, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  list->UpdateScrollBar();
  FMRUList->SetDroppedDown(true);
}

void TCustomDBEditEh::MRUListCloseUp(TObject*, bool accept) { DoMRUListCloseUp(accept); }

void TCustomDBEditEh::DoMRUListCloseUp(bool accept) {
  if (!FMRUList->GetDroppedDown() || !FMRUListControl) return;
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  ShowWindow(FMRUListControl, SW_HIDE);
  FMRUList->SetDroppedDown(false);
  const int index = FMRUListControl->GetItemIndex();
  // The list hides on every close, but text is taken only when the close is accepted, the edit is
  // writable, editing starts and a row is selected.
  if (!accept || FReadOnly || !FDataLink->Edit() || index < 0) return;
  InternalSetText(FMRUListControl->GetItems()->Get(index));
  if (FFocused) SelectAll();
}

void TCustomDBEditEh::MRUListControlMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft || !FMRUListControl) return;
  const TRect r = FMRUListControl->GetClientRect();
  // A left-button release inside the list accepts the selected row. A release outside it cancels.
  FMRUList->CloseUp(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
}

void TCustomDBEditEh::UserChange() {
  // Blank means the mask applied to an empty text (only its literals), or an empty text without a
  // mask. Returning to blank closes the list, and any other text opens it.
  const String blank = IsMasked() ? FormatMaskText(GetEditMask(), String()) : String();
  if (FMRUList->GetDroppedDown() && GetText() == blank) {
    FMRUList->CloseUp(false);
    return;
  }
  if (FMRUList->GetActive() && GetShowing() && !FDroppedDown && FFocused && GetText() != blank) FMRUList->DropDown();
}

// ---- in-place hosting ----

void TCustomDBEditEh::SetInplaceEditHolder(TWinControl* aInplaceEditHolder) {
  if (FInplaceEditHolder == aInplaceEditHolder) return;
  // Removing the holder clears both pointers. A new holder must implement IInplaceEditHolderEh, or
  // an exception is thrown and nothing changes.
  if (!aInplaceEditHolder) {
    FInplaceEditHolder = nullptr;
    FInplaceEditHolderIntf = nullptr;
    UpdateControlReadOnly();
    return;
  }
  auto* intf = dynamic_cast<IInplaceEditHolderEh*>(aInplaceEditHolder);
  if (!intf) throw Exception(DBCtrlsEhConsts::SInplaceHolderRequired);
  FInplaceEditHolder = aInplaceEditHolder;
  FInplaceEditHolderIntf = intf;
  UpdateControlReadOnly();
}

void TCustomDBEditEh::Move(const TRect& loc) { UpdateLoc(loc); }

void TCustomDBEditEh::UpdateLoc(const TRect& loc) {
  if (!GetInplaceMode()) {
    SetBounds(loc.Left, loc.Top, loc.Right - loc.Left, loc.Bottom - loc.Top);
    return;
  }
  // An empty rectangle hides the in-place editor instead of moving it.
  if (loc.Right <= loc.Left || loc.Bottom <= loc.Top) {
    Hide();
    return;
  }
  HandleNeeded();
  Invalidate();
  // The cancel-mode message names the holder as sender, which lies outside the edit, so an open
  // drop-down closes before the move.
  Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(FInplaceEditHolder)));
  SetBounds(loc.Left, loc.Top, loc.Right - loc.Left, loc.Bottom - loc.Top);
  SetVisible(true);
  if (FInplaceEditHolder->Focused()) SetFocus();
}

void TCustomDBEditEh::Hide() {
  if (!GetInplaceMode()) {
    SetVisible(false);
    return;
  }
  if (!GetVisible()) return;
  const bool hadFocus = Focused();
  Invalidate();
  SetVisible(false);
  // An editor hidden while it had the focus hands the focus back to its holder.
  if (hadFocus && FInplaceEditHolder->CanFocus()) FInplaceEditHolder->SetFocus();
}

bool TCustomDBEditEh::ExecuteAction(TBasicAction* action) {
  // The action acts on the edit itself first. Otherwise the data link is given the chance to
  // handle it.
  if (action->HandlesTarget(this)) {
    action->ExecuteTarget(this);
    return true;
  }
  return DataLinkExecuteAction(FDataLink.get(), action);
}

bool TCustomDBEditEh::UpdateAction(TBasicAction* action) {
  if (action->HandlesTarget(this)) {
    action->UpdateTarget(this);
    return true;
  }
  return DataLinkUpdateAction(FDataLink.get(), action);
}

void TCustomDBEditEh::EditButtonMouseMove(TObject*, TShiftState, int, int) {}

bool TCustomDBEditEh::PassPressToDropDown(TObject* sender, int x, int y, TWinControl* dropDown) {
  auto* button = dynamic_cast<TControl*>(sender);
  // Passes the press on only while a drop-down is open and visible and the button still holds the
  // mouse capture.
  if (button == nullptr || dropDown == nullptr || !FDroppedDown || !IsWindowVisible(dropDown) ||
      !button->GetMouseCapture())
    return false;
  const TPoint at = dropDown->ScreenToClient(button->ClientToScreen(Point(x, y)));
  if (!PtInRect(dropDown->GetClientRect(), at)) return false;
  // The button's capture is cancelled, then a left-button press is sent at the same screen point
  // in the drop-down's client coordinates.
  button->Perform(WM_CANCELMODE, 0, 0);
  dropDown->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
  return true;
}
