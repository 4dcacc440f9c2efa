// TCustomDBEditEh: showing and posting a field's value (or the edit's own value when unbound),
// the two levels of setting content, the keyboard, leaving the control, the edit-button strip,
// the left image, the recent-values list, tool tips and in-place hosting.
#include <cassert>

#include "grid/DBCtrlsEh.h"
#include "grid/DBCtrlsEhConsts.h"
#include "system/Keys.h"
#include "system/ScopeGuard.h"
#include "ui/Forms.h"

namespace {

/// Posted to an edit that failed to post its text on exit: it takes the focus back.
constexpr UINT CM_REFOCUSEH = WM_USER + 103;
// Posted by the CM_REFOCUSEH handler after it sets focus; gRefocusPending is cleared only when
// this arrives, after the focus messages queued before it.
constexpr UINT CM_REFOCUSDONEEH = WM_USER + 104;
/// One failed exit at a time takes the focus back, so that two failing edits cannot hand it to
/// each other for ever.
bool gRefocusPending = false;

/// The edit image, drawn over the edit's left edge (the edit window paints only its text).
class TEditImageControlEh : public TGraphicControl {
public:
  TEditImageControlEh(TCustomDBEditEh* AEdit) : TGraphicControl(AEdit), FEdit(AEdit) {}

protected:
  // The whole strip is filled with the edit's color first, so a missing list or a negative index
  // still paints the background.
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
  // The line is drawn on row 0 across the full width; UpdateDecorations makes this control one
  // pixel high.
  void Paint() override {
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetColor(clRed);
    canvas->GetPen()->SetStyle(psDot);
    canvas->MoveTo(0, 0);
    canvas->LineTo(GetWidth(), 0);
  }
};

}  // namespace

// The image control is created on first need and then only shown or hidden, never destroyed. It is
// placed on the left, or on the right under RTL. The required mark likewise. Its span is
// edit.Left+2 to edit.Right-3, clamped at zero width: an edit rect of 20..120 gives left 22 and
// width 95.
void TCustomDBEditEh::UpdateDecorations() {
  if (FImageWidth > 0 && !FImageControl) {
    FImageControl = new TEditImageControlEh(this);
    FImageControl->SetParent(this);
  }
  const TRect client = GetClientRect();
  if (FImageControl) {
    FImageControl->SetVisible(FImageWidth > 0);
    const int left = UseRightToLeftAlignment() ? client.Right - FImageWidth : client.Left;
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
    FRequiredMark->SetBounds(edit.Left + 2, client.Bottom - 1, std::max(0, edit.Right - 3 - edit.Left - 2), 1);
    FRequiredMark->SetVisible(mark);
  }
}

bool TCustomDBEditEh::GetRequiredMarkShown() const { return FRequiredMark && FRequiredMark->GetVisible(); }

// Because these calls run inside the constructor, the Create* factories resolve to this class's
// own versions. The lambdas capture this; the destructor detaches them.
TCustomDBEditEh::TCustomDBEditEh(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  FDataLink = CreateDataLink();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { InternalUpdateData(Sender); };
  FDataLink->OnActiveChange = [this](TObject* Sender) { ActiveChange(Sender); };
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChangedInternal = [this](TEditButtonEh* Item) { EditButtonChanged(Item); };
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChangedInternal = [this](TEditButtonEh* Item) { EditButtonChanged(Item); };
  FEditImage.reset(CreateEditImage());
  FMRUList = std::make_unique<TMRUListEh>(this);
  FMRUList->OnSetDropDown = [this](TObject* Sender) { MRUListDropDown(Sender); };
  FMRUList->OnSetCloseUp = [this](TObject* Sender, bool Accept) { MRUListCloseUp(Sender, Accept); };
  UpdateControlReadOnly();
  UpdateImageIndex();
}

// All callbacks are detached before the members are destroyed, so nothing they fire during
// teardown reaches this half-destroyed edit.
TCustomDBEditEh::~TCustomDBEditEh() {
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  FEditButton->OnChangedInternal = nullptr;
  FEditButtons->OnChangedInternal = nullptr;
  FMRUList->OnSetDropDown = nullptr;
  FMRUList->OnSetCloseUp = nullptr;
}

// ---- virtual factories and defaults ----

bool TCustomDBEditEh::ButtonEnabled() { return GetEnabled() && FDataLink->GetActive(); }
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
Variant TCustomDBEditEh::GetVariantValue() { return Variant(GetText()); }

TAlignment TCustomDBEditEh::DefaultAlignment() {
  return GetField() ? GetField()->GetAlignment() : taLeftJustify;
}

// An explicitly set alignment wins; otherwise it follows the field. The const_cast is needed
// because DefaultAlignment is a non-const virtual.
TAlignment TCustomDBEditEh::GetAlignment() const {
  if (FAlignmentAssigned) return FAlignment;
  return const_cast<TCustomDBEditEh*>(this)->DefaultAlignment();
}

void TCustomDBEditEh::SetAlignment(TAlignment Value) {
  // The flag is set even when the value is unchanged, so explicitly choosing taLeftJustify still
  // stops DataChanged from copying the field's alignment.
  FAlignmentAssigned = true;
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomDBEditEh::RecreateEditButton() {
  // The old button's callback is detached before it is destroyed, so its destruction cannot call
  // back; the layout is then rebuilt.
  FEditButton->OnChangedInternal = nullptr;
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChangedInternal = [this](TEditButtonEh* Item) { EditButtonChanged(Item); };
  EditButtonChanged(FEditButton.get());
}

// Bound means not data-independent and having a source, a dataset and a resolved field.
bool TCustomDBEditEh::IsBound() const {
  if (DataIndepended()) return false;
  TDataSource* source = FDataLink->GetDataSource();
  return source && source->GetDataSet() && FDataLink->GetField();
}

// ---- binding ----

void TCustomDBEditEh::SetDataSourceImpl(TDataSource* Value) {
  // While loading, a fixed data source is not replaced.
  if (FDataLink->GetDataSourceFixed() && InState(csLoading)) return;
  FDataLink->SetDataSource(Value);
  // This registers the edit so that freeing the source reaches Notification, which unbinds it.
  if (Value) Value->FreeNotification(this);
  DataChange(FDataLink.get());
  Invalidate();
}

void TCustomDBEditEh::SetDataFieldImpl(const String& Value) {
  // A MaxLength copied from the old field is cleared first, so DataChanged can copy the new
  // field's size. Example: old size 30 with MaxLength 30 gives 0, and a new size 50 then gives 50.
  if (!InState(csDesigning)) ResetMaxLength();
  FDataLink->SetFieldName(Value);
  UpdateEditButtonControlsState();
  Invalidate();
}

// On removal this clears the edit's references to the data source, the image list and every
// button's dropdown menu.
void TCustomDBEditEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
  if (FEditImage && AComponent == FEditImage->GetImages()) FEditImage->SetImages(nullptr);
  if (FEditButton && AComponent == FEditButton->GetDropdownMenu()) FEditButton->SetDropdownMenu(nullptr);
  if (FEditButtons)
    for (int i = 0; i < FEditButtons->Count(); ++i)
      if (AComponent == FEditButtons->GetEditButton(i)->GetDropdownMenu())
        FEditButtons->GetEditButton(i)->SetDropdownMenu(nullptr);
}

void TCustomDBEditEh::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FDataLink->SetReadOnly(Value);
  UpdateControlReadOnly();
}

// Only a MaxLength equal to a string field's size is reset; a different length set by hand stays.
void TCustomDBEditEh::ResetMaxLength() {
  TField* field = GetField();
  if (GetMaxLength() > 0 && field && (field->GetDataType() == ftString || field->GetDataType() == ftWideString) &&
      field->GetSize() == GetMaxLength())
    TCustomMaskEdit::SetMaxLength(0);
}

void TCustomDBEditEh::SetEditMaskEh(const String& Value) {
  // The flag stops DataChanged from replacing this mask with the field's.
  FEditMaskAssigned = true;
  TCustomMaskEdit::SetEditMask(Value);
  // A data-independent edit keeps its value under the new mask.
  if (DataIndepended() && !InState(csLoading)) FDataLink->SetText(GetEditText());
}

// ---- link callbacks ----

void TCustomDBEditEh::DataChange(TObject*) {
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

void TCustomDBEditEh::SetControlText(const String& AText) {
  // The flag marks the text as set by code, so Change neither sets Modified nor opens the recent
  // list. Finally clears it even if SetText throws.
  FInternalTextSetting = true;
  auto restore = Finally([&] { FInternalTextSetting = false; });
  TCustomMaskEdit::SetText(AText);
}

// This takes alignment, mask and length from a bound field. A focused, modifiable field shows its
// edit text; otherwise it shows display text (memos use the raw string). An independent edit shows
// its held value, with arrays and clear values as empty. Modified is cleared at the end.
void TCustomDBEditEh::DataChanged() {
  TField* field = GetField();
  if (field) {
    if (!FAlignmentAssigned && FAlignment != field->GetAlignment()) {
      FAlignment = field->GetAlignment();
      Invalidate();
    }
    if (!FEditMaskAssigned) TCustomMaskEdit::SetEditMask(field->GetEditMask());
    if (!InState(csDesigning) && (field->GetDataType() == ftString || field->GetDataType() == ftWideString) &&
        GetMaxLength() == 0)
      TCustomMaskEdit::SetMaxLength(field->GetSize());
    const bool memo = field->GetDataType() == ftMemo;
    if (FFocused && field->GetCanModify())
      InternalSetText(memo ? field->GetAsString() : field->GetText());
    else
      SetControlText(memo ? field->GetAsString() : field->GetDisplayText());
  } else if (DataIndepended()) {
    if (!FEditMaskAssigned) TCustomMaskEdit::SetEditMask(String());
    String text;
    const Variant value = FDataLink->GetDataIndependentValue();
    // Array and unassigned values have no text and show empty.
    if (!value.IsArray() && !value.IsClear()) {
      try {
        text = value.ToString();
      } catch (const Exception&) {
        text.clear();  // a value that has no text shows nothing
      }
    }
    SetControlText(text);
  } else {
    if (!FEditMaskAssigned) TCustomMaskEdit::SetEditMask(String());
    SetControlText(String());
  }
  UpdateControlReadOnly();
  SetModified(false);
  UpdateDecorations();
}

// The inner control is writable only while the link edits. It is also writable when an
// OnUpdateData handler exists and the dataset is in dsEdit. An in-place holder may still veto
// writing.
void TCustomDBEditEh::UpdateControlReadOnly() {
  bool readOnly = FReadOnly;
  if (!readOnly) {
    readOnly = !FDataLink->GetEditing();
    if (readOnly && OnUpdateData && FDataLink->GetDataSource() && FDataLink->GetDataSource()->GetDataSet() &&
        FDataLink->GetDataSource()->GetDataSet()->GetState() == dsEdit)
      readOnly = false;
  }
  if (!readOnly && FInplaceEditHolderIntf) readOnly = !FInplaceEditHolderIntf->InplaceEditCanModify(this);
  TCustomMaskEdit::SetReadOnly(readOnly);
}

// The result is whether the link is editing after asking it to start.
bool TCustomDBEditEh::EditCanModify() {
  if (FReadOnly) return false;
  return FDataLink->Edit();
}

// ---- the two levels of setting content ----

void TCustomDBEditEh::InternalSetText(const String& AText) { TCustomMaskEdit::SetText(AText); }

void TCustomDBEditEh::InternalSetValue(const Variant& AValue) {
  InternalSetText(AValue.IsClear() ? String() : AValue.ToString());
}

// At design time only an independent edit accepts text. A bound dataset enters edit first. Inside
// an OnUpdateData handler (FDataPosting) the text is only set, with no nested posting. If posting
// fails, the stored value is redisplayed and the error rethrown.
void TCustomDBEditEh::SetText(const String& Value) {
  if (InState(csDesigning) && !DataIndepended()) return;
  if (IsBound()) FDataLink->GetDataSource()->GetDataSet()->Edit();
  InternalSetText(Value);
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBEditEh::SetValue(const Variant& Value) { SetVariantValue(Value); }

// Follows the same steps as SetText, but converts the value through InternalSetValue.
void TCustomDBEditEh::SetVariantValue(const Variant& Value) {
  if (InState(csDesigning) && !DataIndepended()) return;
  if (IsBound()) FDataLink->GetDataSource()->GetDataSet()->Edit();
  InternalSetValue(Value);
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBEditEh::Clear() { SetText(String()); }

void TCustomDBEditEh::Reset() {
  FDataLink->Reset();
  SelectAll();
}

// While focused, the undone text is not posted here; the exit will post it.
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

// A start of -1 removes the selection and leaves the caret in place.
void TCustomDBEditEh::Deselect() { Perform(EM_SETSEL, WPARAM(-1), -1); }

// The mask is validated only while focused. The handler may set handled to skip the default post.
// FDataPosting stops SetText or SetValue inside the handler from posting again. Afterwards the
// text may be added to the recent values.
void TCustomDBEditEh::UpdateData() {
  if (FFocused) ValidateEdit();
  bool handled = false;
  if (OnUpdateData) {
    FDataPosting = true;
    auto restore = Finally([&] { FDataPosting = false; });
    OnUpdateData(this, handled);
  }
  if (!handled) InternalUpdatePostData();
  SetModified(false);
  if (FMRUList->GetAutoAdd() && FMRUList->GetActive() && GetShowing()) FMRUList->Add(GetText());
}

// An independent edit stores the edit text, and a bound one the Text value.
void TCustomDBEditEh::InternalUpdatePostData() {
  if (DataIndepended())
    FDataLink->SetText(GetEditText());
  else
    FDataLink->SetText(GetText());
}

// The link is marked modified on every change; the image index is refreshed because it may follow
// the value.
void TCustomDBEditEh::Change() {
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

void TCustomDBEditEh::CMTextChanged(TMessage& Message) {
  // The base handler's Change is flagged as code-driven, so it does not count as typing.
  FCodeTextChange = true;
  auto restore = Finally([&] { FCodeTextChange = false; });
  TCustomMaskEdit::CMTextChanged(Message);
}

// ---- focus ----

void TCustomDBEditEh::SetFocused(bool Value) {
  if (FFocused == Value) return;
  FFocused = Value;
  if (GetAlignment() != taLeftJustify && !IsMasked()) Invalidate();
  FDataLink->Reset();
}

void TCustomDBEditEh::CMEnter(TCMEnter& Message) {
  SetFocused(true);
  TCustomMaskEdit::CMEnter(Message);
}

// The edit validates the mask, runs OnExit and posts the record. On failure it selects all and
// queues a focus return. It reports the error through Application, or rethrows without one, and
// stays marked focused.
void TCustomDBEditEh::CMExit(TCMExit&) {
  auto checkCursor = [this] {
    // For a masked edit with no selection, the caret moves back two places, clamped at 0: 5
    // becomes 3, and 1 becomes 0.
    if (!IsMasked() || GetSelLength() != 0) return;
    SetSelStart(std::max(0, GetSelStart() - 2));
  };
  try {
    if (IsMasked() && !InState(csDesigning)) {
      ValidateEdit();
      checkCursor();
    }
    DoExit();
    FDataLink->UpdateRecord();
  } catch (const std::exception& E) {
    // The text stays, all of it selected, and the control keeps (takes back) the focus.
    SelectAll();
    TakeFocusBack();
    if (!Application) throw;
    Application->HandleException(this, E);
    return;
  }
  SetFocused(false);
  checkCursor();
}

// The return is posted, not done now, because we are inside exit handling. The global flag stops
// other edits from also taking focus back until CM_REFOCUSDONEEH arrives; the member flag stops a
// second post from this edit.
void TCustomDBEditEh::TakeFocusBack() {
  if (gRefocusPending || FRefocusPending) return;
  gRefocusPending = true;
  FRefocusPending = true;
  PostMessage(CM_REFOCUSEH, 0, 0);
}

void TCustomDBEditEh::SetFocus() {
  // An in-place edit without a handle, or hidden, is not focused.
  if (GetInplaceMode() && !(HandleAllocated() && GetVisible())) return;
  TCustomMaskEdit::SetFocus();
}

void TCustomDBEditEh::WMKillFocus(TWMKillFocus& Message) {
  TCustomMaskEdit::WMKillFocus(Message);
  // WParam carries the window receiving focus. The recent list stays open only when focus moves
  // into it.
  auto* to = reinterpret_cast<TWinControl*>(Message.WParam);
  if (FMRUList->GetDroppedDown() && to != FMRUListControl) FMRUList->CloseUp(false);
}

void TCustomDBEditEh::CMCancelMode(TCMCancelMode& Message) {
  TCustomMaskEdit::CMCancelMode(Message);
  auto* sender = reinterpret_cast<TControl*>(Message.LParam);
  // The recent list closes unless the sender is this edit, one of its children, or the list
  // itself.
  if (!FMRUList->GetDroppedDown() || !sender) return;
  if (sender == this || ContainsControl(sender) || sender == FMRUListControl ||
      (FMRUListControl && FMRUListControl->ContainsControl(sender)))
    return;
  FMRUList->CloseUp(false);
}

// ---- keys ----

void TCustomDBEditEh::PressButtonShortCut(int Index) {
  // Index 0 is the main button, and index i is collection button i-1.
  TEditButtonControlEh* control = FButtons.at(Index).Button;
  bool autoRepeat = false;
  control->EditButtonDown(true, autoRepeat);
  control->Click();
}

void TCustomDBEditEh::KeyDown(WORD& Key, TShiftState Shift) {
  // The holder sees keys first and consumes one by zeroing it.
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditKeyDown(this, Key, Shift);
    if (Key == 0) return;
  }
  // These keys change the text, so editing starts before the base handles them: Shift+Insert
  // pastes, and Return or Tab only when wanted.
  const bool beginsEdit = Key == VK_DELETE || (Key == VK_INSERT && Shift == TShiftState{ssShift}) ||
                          (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
  if (beginsEdit && !FReadOnly) FDataLink->Edit();
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  // A shortcut presses the first visible, enabled button that owns it (not a hidden or disabled one).
  const TShortCut shortCut = ShortCut(Key, Shift);
  UpdateEditButtonControlList();
  for (int i = 0; i < int(FButtons.size()); ++i) {
    // The same index mapping as in ButtonOfControl and the layout code: slot 0 is FEditButton and
    // slot i is FEditButtons item i-1.
    TEditButtonEh* button = i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(i - 1);
    // A shortcut of 0 means none.
    if (button->GetShortCut() == 0 || button->GetShortCut() != shortCut) continue;
    if (!button->GetVisible() || !FButtons[i].Button->GetEnabled()) continue;
    PressButtonShortCut(i);
    Key = 0;
    return;
  }
  if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
    SelectAll();
    Key = 0;
  }
}

void TCustomDBEditEh::KeyPress(Char& Key) {
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditKeyPress(this, Key);
    if (Key.unicode() == 0) return;
  }
  const ushort k = Key.unicode();
  if ((k >= 32 || k == 8 || k == 22 || k == 24) && !FReadOnly) FDataLink->Edit();
  // The key first goes to OnKeyPress, which can cancel the revert by zeroing it.
  if (k == 27) {
    // Escape brings the stored value back; it does not go to the masked edit's own undo.
    if (OnKeyPress) OnKeyPress(this, Key);
    if (Key.unicode() == 0) return;
    FDataLink->Reset();
    SelectAll();
    Key = QChar(0);
    return;
  }
  // A printable character the field rejects beeps and is dropped.
  if (k >= 32 && GetField() && !IsValidChar(Key)) {
    MessageBeep(0);
    Key = QChar(0);
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
  if (Key.unicode() == 0) return;
  // Return and Tab that are not wanted are swallowed after the base has seen them, so they never
  // enter the text.
  if ((k == 13 && !FWantReturns) || (k == 9 && !FWantTabs) || k == 10) {
    Key = QChar(0);
    return;
  }
  // Erasing to an empty text opens the recent list.
  if (k == 8 && GetText().isEmpty() && FMRUList->GetActive() && GetShowing() && !FDroppedDown) FMRUList->DropDown();
}

void TCustomDBEditEh::KeyUp(WORD& Key, TShiftState Shift) {
  if (FInplaceEditHolderIntf) {
    FInplaceEditHolderIntf->InplaceEditKeyUp(this, Key, Shift);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyUp(Key, Shift);
}

bool TCustomDBEditEh::IsValidChar(QChar InputChar) {
  TField* field = GetField();
  return !field || field->IsValidChar(InputChar);
}

void TCustomDBEditEh::WMGetDlgCode(TWMGetDlgCode& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
  // Tab is requested whenever the in-place holder requests it.
  if (FInplaceEditHolder && (FInplaceEditHolder->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB))
    Message.Result |= DLGC_WANTTAB;
}

void TCustomDBEditEh::CMWantSpecialKey(TCMWantSpecialKey& Message) {
  const WORD key = WORD(Message.WParam);
  // With a list item selected, Return and Escape must reach WndProc to close the list. Escape is
  // also wanted while modified, for the revert, and Return in in-place mode.
  if ((key == VK_RETURN || key == VK_ESCAPE) && FMRUList->GetDroppedDown() && FMRUListControl &&
      FMRUListControl->GetItemIndex() >= 0) {
    Message.Result = 1;
    return;
  }
  TCustomMaskEdit::CMWantSpecialKey(Message);
  if (key == VK_ESCAPE && GetModified()) Message.Result = 1;
  if (key == VK_RETURN && GetInplaceMode()) Message.Result = 1;
}

void TCustomDBEditEh::WMPaste(TWMPaste& Message) {
  // Editing starts before the base changes the text.
  if (!FReadOnly) FDataLink->Edit();
  TCustomMaskEdit::WMPaste(Message);
}

void TCustomDBEditEh::WMCut(TWMCut& Message) {
  if (!FReadOnly) FDataLink->Edit();
  TCustomMaskEdit::WMCut(Message);
}

void TCustomDBEditEh::WndProc(TMessage& Message) {
  if (FInplaceEditHolderIntf) {
    // The holder sees each message first; a nonzero result consumes it.
    FInplaceEditHolderIntf->InplaceEditWndProc(this, Message);
    if (Message.Result != 0) return;
    if (Message.Msg == WM_LBUTTONDOWN) {
      TPoint holderPt;
      DWORD holderTime = 0;
      FInplaceEditHolderIntf->GetMouseDownInfo(holderPt, holderTime);
      const TPoint pt = ClientToScreen(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
      // A press close, in place and time, to the holder's recorded mouse-down becomes a double
      // click. So the click that opened the in-place edit and this one pair up.
      if (IsDoubleClickMessage(holderPt, pt, int(GetTickCount() - holderTime))) Message.Msg = WM_LBUTTONDBLCLK;
    }
  }
  switch (Message.Msg) {
    case CM_REFOCUSEH:
      // Exits that fail while the focus comes back here take nothing back themselves; the
      // guard ends once the focus change has been delivered.
      FRefocusPending = false;
      if (CanFocus()) SetFocus();
      PostMessage(CM_REFOCUSDONEEH, 0, 0);
      return;
    case CM_REFOCUSDONEEH:
      gRefocusPending = false;
      return;
    case CM_EDITIMAGECHANGEDEH:
      UpdateImageWidth();
      ApplyEditRect();
      UpdateDecorations();
      Invalidate();
      return;
    case CM_GETDATALINK:
      Message.Result = LRESULT(FDataLink.get());
      return;
    case CM_SYSCOLORCHANGE:
      // The button bitmaps are rebuilt on the next paint; base handling still follows.
      ClearButtonsBitmapCache();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      if (FMRUList->GetDroppedDown() && FMRUListControl) {
        const WORD key = WORD(Message.WParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool alt = GetKeyState(VK_MENU) < 0;
        if (Message.Msg != WM_CHAR && ((!alt && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN)) ||
                                       (ctrl && (key == VK_HOME || key == VK_END)))) {
          FMRUListControl->Perform(Message.Msg, Message.WParam, Message.LParam);
          return;
        }
        if (Message.Msg == WM_CHAR && (key == 13 || key == 27)) {
          // Enter accepts the list item and Escape cancels.
          FMRUList->CloseUp(key == 13);
          return;
        }
      }
      break;
    case CM_MOUSEWHEEL:
      if (FMRUList->GetDroppedDown() && FMRUListControl) {
        FMRUListControl->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TCustomMaskEdit::WndProc(Message);
}

// ---- drop-downs ----

void TCustomDBEditEh::DropDown() {
  // The main button is held down while the drop-down is open, and the recent list is closed so the
  // two are not shown together.
  if (!FButtons.empty()) FButtons[0].Button->SetAlwaysDown(true);
  if (FMRUList->GetDroppedDown()) FMRUList->CloseUp(false);
}

void TCustomDBEditEh::CloseUp(bool) {
  if (!FButtons.empty()) FButtons[0].Button->SetAlwaysDown(false);
}

void TCustomDBEditEh::ButtonDown(bool) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // Up-down styles never drop down, and an open drop-down is not reopened.
  if (style == ebsUpDownEh || style == ebsAltUpDownEh || FDroppedDown) return;
  DropDown();
  // This flag stops the click that follows this press from closing the drop-down it just opened; a
  // mouse-up outside the button clears it.
  FNoClickCloseUp = true;
}

// ---- edit buttons ----

void TCustomDBEditEh::EditButtonChanged(TEditButtonEh*) {
  UpdateEditButtonControlList();
  UpdateEditButtonControlsState();
  ApplyEditRect();
  Invalidate();
}

TEditButtonEh* TCustomDBEditEh::ButtonOfControl(TObject* Sender) const {
  for (size_t i = 0; i < FButtons.size(); ++i)
    if (FButtons[i].Button == Sender) return i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(int(i) - 1);
  return nullptr;
}

void TCustomDBEditEh::UpdateEditButtonControlList() {
  // One control and one separator are kept per button: the main button plus the collection.
  const size_t need = size_t(FEditButtons->Count()) + 1;
  while (FButtons.size() < need) {
    TButtonPair pair;
    pair.Button = CreateEditButtonControl();
    pair.Button->SetBounds(0, 0, 10, 17);
    pair.Button->SetParent(this);
    pair.Button->OnDown = [this](TObject* Sender, bool Top, bool& AutoRepeat, bool& Handled) {
      EditButtonDown(Sender, Top, AutoRepeat, Handled);
    };
    pair.Button->OnClick = [this](TObject* Sender) { EditButtonClick(Sender); };
    pair.Button->OnMouseUp = [this](TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
      auto* control = static_cast<TControl*>(Sender);
      // Releasing outside the button cancels the click guard, so a later click closes the
      // drop-down.
      if (X < 0 || Y < 0 || X >= control->GetWidth() || Y >= control->GetHeight()) FNoClickCloseUp = false;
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
  const int inset = GetBorderStyle() == bsSingle ? 1 : 0;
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
    // A width of 0 means the default: the flat width, or the system scrollbar width.
    if (width == 0) width = FFlat ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
    if (!button->GetVisible()) width = 0;
    widths[i] = width;
    control->SetVisible(width > 0);
    if (width > 0) {
      int height = stripHeight;
      // A strip taller than about 1.5 times the width uses the default height. Example: width 17
      // gives (17*3+1)/2 = 26, so a 21-pixel strip keeps 21 and a 30-pixel one gets the default.
      if (stripHeight > (width * 3 + 1) / 2) height = DefaultEditButtonHeight(width, FFlat);
      commonHeight = std::min(commonHeight, height);
    }
  }
  FButtonHeight = commonHeight;
  const bool rtl = UseRightToLeftAlignment();
  // Buttons are placed from last to first, from the inner right edge (or left under RTL), so slot
  // 0 ends nearest the text. Flat unthemed buttons get a 1-pixel separator on their inner side.
  // Example: two buttons of width 17 with the right edge at 99 take 82..99, then 81, then 64..81,
  // then 63; used is 36.
  int x = rtl ? client.Left + inset : client.Right - inset;
  int used = 0;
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
  // CalcEditRect removes this width from the text area.
  FButtonWidth = used;
}

void TCustomDBEditEh::UpdateEditButtonControlsState() {
  for (size_t i = 0; i < FButtons.size(); ++i) {
    TEditButtonEh* button = i == 0 ? FEditButton.get() : FEditButtons->GetEditButton(int(i) - 1);
    // Inside an enabled edit, a button needs its own flag and ButtonEnabled. Inside a disabled
    // edit, ButtonEnabled alone decides, and in this class it is false then.
    FButtons[i].Button->SetEnabled(GetEnabled() ? button->GetEnabled() && ButtonEnabled() : ButtonEnabled());
    FButtons[i].Button->SetActive(FFocused || FAlwaysShowBorder);
    FButtons[i].Separator->GetPen()->SetColor(FFocused ? clBtnFace : GetColor());
  }
}

void TCustomDBEditEh::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  // The edit takes focus before any button action.
  if (CanFocus() && !Focused() && GetShowing()) SetFocus();
  TEditButtonEh* button = ButtonOfControl(Sender);
  if (!button) return;
  // For the main button, OnButtonDown, then the dropdown menu, then (when there is no action)
  // ButtonDown, in that order. An up-down style passes !TopButton. Other buttons use their own
  // OnDown, then their menu.
  if (button == FEditButton.get()) {
    if (OnButtonDown) OnButtonDown(this, TopButton, AutoRepeat, Handled);
    if (Handled) return;
    if (button->GetDropdownMenu()) {
      PopupEditButtonDropdownMenuEh(static_cast<TControl*>(Sender), button->GetDropdownMenu());
      Handled = true;
      return;
    }
    if (!button->GetAction()) {
      const bool upDown = button->GetStyle() == ebsUpDownEh || button->GetStyle() == ebsAltUpDownEh;
      ButtonDown(upDown ? !TopButton : false);
    }
    return;
  }
  if (button->OnDown) button->OnDown(button, TopButton, AutoRepeat, Handled);
  if (!Handled && button->GetDropdownMenu()) {
    PopupEditButtonDropdownMenuEh(static_cast<TControl*>(Sender), button->GetDropdownMenu());
    Handled = true;
  }
}

void TCustomDBEditEh::EditButtonClick(TObject* Sender) {
  TEditButtonEh* button = ButtonOfControl(Sender);
  if (!button) return;
  bool handled = false;
  // A handled click stops the chain. An unhandled main-button click closes an open drop-down
  // unless this press just opened it, and the guard is cleared every time.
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
  FImageWidth = 0;
  if (!FEditImage->GetVisible() || !FEditImage->GetImages()) return;
  // The extra 4 pixels are the two-pixel side margins Paint leaves: a 16-pixel image takes 20.
  FImageWidth = (FEditImage->GetWidth() > 0 ? FEditImage->GetWidth() : FEditImage->GetImages()->GetWidth()) + 4;
}

// The image is on the left and the buttons on the right, swapped under RTL. Example: client
// 0..200, image 20, buttons 36 give 20..164.
TRect TCustomDBEditEh::CalcEditRect() {
  const TRect client = GetClientRect();
  TRect r = client;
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
  // Without a handle there is nothing to apply; WidgetCreated applies it later.
  if (!HandleAllocated()) return;
  TRect r = CalcEditRect();
  Perform(EM_SETRECT, 0, LPARAM(&r));
  Perform(EM_SCROLLCARET, 0, 0);
}

void TCustomDBEditEh::WidgetCreated() {
  // The order matters: the button layout sets FButtonWidth and the image width sets FImageWidth,
  // and both feed the text rectangle and the decorations.
  TCustomMaskEdit::WidgetCreated();
  UpdateEditButtonControlList();
  UpdateEditButtonControlsState();
  UpdateImageWidth();
  UpdateImageIndex();
  ApplyEditRect();
  UpdateDecorations();
}

void TCustomDBEditEh::BoundsChanged() {
  TCustomMaskEdit::BoundsChanged();
  // Button heights depend on the client height, so the buttons are laid out again on every resize.
  UpdateEditButtonControlList();
  ApplyEditRect();
  UpdateDecorations();
}

void TCustomDBEditEh::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  EditButtonChanged(FEditButton.get());
}

void TCustomDBEditEh::SetImages(TCustomImageList* Value) {
  FEditImage->SetImages(Value);
  // Assigning a list also shows the image; clearing it leaves visibility as it was.
  if (Value) FEditImage->SetVisible(true);
}

void TCustomDBEditEh::UpdateImageIndex() {
  // A numeric value, rounded, becomes the index (2.6 gives 3), and OnGetImageIndex has the last
  // word. Hidden images and an empty list are skipped.
  if (!FEditImage || !FEditImage->GetVisible() || !FEditImage->GetImages()) return;
  int index = DefaultImageIndex();
  const Variant value = GetVariantValue();
  switch (value.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency: index = int(std::lround(value.ToDouble())); break;
    default: break;
  }
  if (OnGetImageIndex) OnGetImageIndex(this, index);
  FEditImage->SetImageIndex(index);
  if (FImageControl) FImageControl->Invalidate();
}

// Independent: shown while the value or text is empty. Bound: shown while the dataset edits or
// inserts and a required field is null. The handler decides last.
bool TCustomDBEditEh::NeedsRequiredMark() {
  if (!FHighlightRequired || !FDataLink->GetActive()) return false;
  bool draw = false;
  if (DataIndepended()) {
    draw = GetValue().IsNull() || GetText().isEmpty();
  } else if (TField* field = GetField()) {
    TDataSet* dataSet = field->GetDataSet();
    draw = dataSet && (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert) && field->GetRequired() &&
           field->GetIsNull();
  }
  if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
  return draw;
}

// This paints the same dotted line as TRequiredMarkEh, on the given canvas, on the last client
// row.
void TCustomDBEditEh::PaintRequiredState(TCanvas* ACanvas) {
  if (!ACanvas || !NeedsRequiredMark()) return;
  const TRect r = CalcEditRect();
  const int y = GetClientRect().Bottom - 1;
  ACanvas->GetPen()->SetColor(clRed);
  ACanvas->GetPen()->SetStyle(psDot);
  ACanvas->MoveTo(r.Left + 2, y);
  ACanvas->LineTo(r.Right - 3, y);
}

String TCustomDBEditEh::GetDisplayTextForPaintCopy() {
  if (TField* field = GetField()) return field->GetDisplayText();
  return GetText();
}

void TCustomDBEditEh::SetTooltips(bool Value) {
  FTooltips = Value;
  SetShowHint(FTooltips || FShowHintEh);
}

void TCustomDBEditEh::SetShowHintEh(bool Value) {
  FShowHintEh = Value;
  SetShowHint(FTooltips || FShowHintEh);
}

// The full text is returned only when it does not fit. Example: a 100-pixel area with 99-pixel
// text exceeds 98 and gets a tip. Otherwise AllowHint stays as ShowHintEh.
String TCustomDBEditEh::ToolTipText(bool& AllowHint) {
  AllowHint = FShowHintEh;
  if (!FTooltips) return String();
  const TRect r = CalcEditRect();
  const int width = std::max(1, r.Right - r.Left);
  TCanvas canvas;
  canvas.GetFont()->Assign(TCustomMaskEdit::GetFont());
  const TSize size = canvas.TextExtent(GetText());
  if (size.Cx <= width - 2 && size.Cy <= r.Bottom - r.Top) return String();
  AllowHint = true;
  return GetText();
}

void TCustomDBEditEh::CMHintShow(TCMHintShow& Message) {
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  bool allow = false;
  const String tip = ToolTipText(allow);
  // The tip is shown under the edit's bottom-left corner; a result of 1 suppresses the hint.
  if (!tip.isEmpty() && info) {
    info->HintStr = tip;
    info->HintPos = ClientToScreen(Point(0, GetHeight()));
    Message.Result = 0;
    return;
  }
  if (!allow) {
    Message.Result = 1;
    return;
  }
  TCustomMaskEdit::CMHintShow(Message);
}

// ---- recent values ----

TMRUListboxEh* TCustomDBEditEh::GetMRUListControl() {
  // The list control is created hidden on first use.
  if (!FMRUListControl) {
    FMRUListControl = CreateMRUListControl();
    FMRUListControl->SetVisible(false);
    FMRUListControl->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
      MRUListControlMouseUp(Sender, Button, Shift, X, Y);
    };
  }
  return FMRUListControl;
}

// An item is accepted when it starts with the current text. Example: "ab" against "Abc" is
// accepted without case sensitivity and rejected with it.
void TCustomDBEditEh::FilterMRUItem(const String& AText, bool& Accept) {
  const String text = GetText();
  const String head = AText.left(text.size());
  Accept = FMRUList->GetCaseSensitive() ? AnsiCompareStr(head, text) == 0 : AnsiCompareText(head, text) == 0;
}

void TCustomDBEditEh::MRUListDropDown(TObject*) {
  TMRUListboxEh* list = GetMRUListControl();
  // The list's own filter event is detached while FilterItemsTo runs and is restored by Finally
  // even on throw. It is then called below for each item, after the edit's own filter.
  const auto saved = FMRUList->OnFilterItem;
  // The edit's own filter first, then the list's event may change each decision.
  auto filtered = std::make_unique<TStringList>();
  bool complete = true;
  {
    FMRUList->OnFilterItem = nullptr;
    auto restore = Finally([&] { FMRUList->OnFilterItem = saved; });
    complete = FMRUList->FilterItemsTo(filtered.get(), String());
    // The loop runs backwards so that Delete does not shift items not yet visited.
    for (int i = filtered->GetCount() - 1; i >= 0; --i) {
      bool accept = true;
      FilterMRUItem(filtered->Get(i), accept);
      if (saved) saved(this, accept);
      if (!accept) filtered->Delete(i);
    }
  }
  list->GetItems()->Assign(filtered.get());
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
  if (!FMRUList->GetDroppedDown()) {
    list->SetItemIndex(-1);
    // The width is set only when the list first opens; the list is placed under the edit's text
    // area.
    list->SetWidth(FMRUList->GetWidth() > 0 ? FMRUList->GetWidth() : host.Right - host.Left);
  }
  const TPoint at = AlignDropDownWindowRect(host, list, daLeft);
  SetWindowPos(list, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  list->UpdateScrollBar();
  FMRUList->SetDroppedDown(true);
}

void TCustomDBEditEh::MRUListCloseUp(TObject*, bool Accept) { DoMRUListCloseUp(Accept); }

// This releases mouse capture and hides the list. The selected item is then applied only when
// accepted, not read-only, editable and selected. It is set without posting; UpdateData posts it
// later.
void TCustomDBEditEh::DoMRUListCloseUp(bool Accept) {
  if (!FMRUList->GetDroppedDown() || !FMRUListControl) return;
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  ShowWindow(FMRUListControl, SW_HIDE);
  FMRUList->SetDroppedDown(false);
  const int index = FMRUListControl->GetItemIndex();
  if (!Accept || FReadOnly || !FDataLink->Edit() || index < 0) return;
  InternalSetText(FMRUListControl->GetItems()->Get(index));
  if (FFocused) SelectAll();
}

void TCustomDBEditEh::MRUListControlMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !FMRUListControl) return;
  const TRect r = FMRUListControl->GetClientRect();
  // A left-button release inside the list accepts the item; one outside cancels.
  FMRUList->CloseUp(X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom);
}

void TCustomDBEditEh::UserChange() {
  // For a masked edit, blank is the mask applied to empty text. Returning to it closes the list,
  // and any other typed text may open it.
  const String blank = IsMasked() ? FormatMaskText(GetEditMask(), String()) : String();
  if (FMRUList->GetDroppedDown() && GetText() == blank) {
    FMRUList->CloseUp(false);
    return;
  }
  if (FMRUList->GetActive() && GetShowing() && !FDroppedDown && FFocused && GetText() != blank) FMRUList->DropDown();
}

// ---- in-place hosting ----

void TCustomDBEditEh::SetInplaceEditHolder(TWinControl* AInplaceEditHolder) {
  if (FInplaceEditHolder == AInplaceEditHolder) return;
  if (!AInplaceEditHolder) {
    FInplaceEditHolder = nullptr;
    FInplaceEditHolderIntf = nullptr;
    UpdateControlReadOnly();
    return;
  }
  // A holder must implement IInplaceEditHolderEh or this throws; nullptr detaches. Read-only is
  // recomputed because the holder can veto writing.
  auto* intf = dynamic_cast<IInplaceEditHolderEh*>(AInplaceEditHolder);
  if (!intf) throw Exception(DBCtrlsEhConsts::SInplaceHolderRequired);
  FInplaceEditHolder = AInplaceEditHolder;
  FInplaceEditHolderIntf = intf;
  UpdateControlReadOnly();
}

void TCustomDBEditEh::Move(const TRect& Loc) { UpdateLoc(Loc); }

void TCustomDBEditEh::UpdateLoc(const TRect& Loc) {
  // Outside in-place mode this only moves the edit. An empty rectangle hides it.
  if (!GetInplaceMode()) {
    SetBounds(Loc.Left, Loc.Top, Loc.Right - Loc.Left, Loc.Bottom - Loc.Top);
    return;
  }
  if (Loc.Right <= Loc.Left || Loc.Bottom <= Loc.Top) {
    Hide();
    return;
  }
  HandleNeeded();
  Invalidate();
  // The holder as sender is not the edit, its child or its list, so CMCancelMode closes an open
  // recent list.
  Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(FInplaceEditHolder)));
  SetBounds(Loc.Left, Loc.Top, Loc.Right - Loc.Left, Loc.Bottom - Loc.Top);
  SetVisible(true);
  // The edit takes focus when the holder has it.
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
  // Focus goes back to the holder when the hidden edit had it.
  if (hadFocus && FInplaceEditHolder->CanFocus()) FInplaceEditHolder->SetFocus();
}
