// TCustomDBCheckBoxEh: field values matched against the checked and unchecked text lists,
// toggling by click and Space (once each), posting through the field data link, and painting
// the box and its caption.
#include "grid/edits/DBCtrlsEh.h"

#include "db/DBConsts.h"
#include "system/ScopeGuard.h"
#include "ui/DBActns.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

namespace {
// Posted to the control itself when posting on exit fails, so focus is taken back only after the
// exit has finished; WndProc handles it.
constexpr UINT CM_CHECKBOXREFOCUSEH = WM_USER + 105;
}

bool ValueMatch(const String& list, const String& value) {
  // Items as written, empty ones between two separators included; a separator at the end
  // opens no item of its own but accepts an empty value.
  QStringList items = list.split(';');
  // A trailing separator's empty last item is dropped, and so is the single empty item of an empty
  // list, which therefore matches nothing. For example, "Yes;Y;" splits to "Yes", "Y" and "",
  // keeps "Yes" and "Y", and still matches an empty value through the last line; matching ignores
  // case.
  if (list.isEmpty() || list.endsWith(';')) items.removeLast();
  for (const String& item : items)
    if (AnsiCompareText(item, value) == 0) return true;
  return list.endsWith(';') && value.isEmpty();
}

TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* aOwner)
    : TCustomControl(aOwner),
      FDataLink(std::make_unique<TFieldDataLinkEh>()),
      FValueChecked(String::fromUtf8(DBConsts::STextTrue)),
      FValueUnchecked(String::fromUtf8(DBConsts::STextFalse)) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  FControlStyle.Exclude(csDoubleClicks);
  FControlStyle.Include(csReplicatable);
  // The callbacks below send field changes to DataChange and the link's posting request to
  // UpdateData.
  FDataLink->SetControl(this);
  FDataLink->SetValue(Variant(false));
  FDataLink->OnDataChange = [this](TObject* sender) { DataChange(sender); };
  FDataLink->OnLinkUpdateData = [this](TObject*) { UpdateData(); };
}

TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh() {
  // The callbacks capture this, so they are cleared before the owned link is destroyed with the
  // other members.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnLinkUpdateData = nullptr;
}

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* value) {
  // While streaming in, a link whose source is fixed keeps that source and the loaded value is
  // dropped.
  if (FDataLink->GetDataSourceFixed() && InState(csLoading)) return;
  FDataLink->SetDataSource(value);
  // Registers for removal notices so that Notification can drop the source when it is destroyed.
  if (value) value->FreeNotification(this);
}

void TCustomDBCheckBoxEh::Notification(TComponent* aComponent, TOperation operation) {
  TCustomControl::Notification(aComponent, operation);
  if (operation == opRemove && FDataLink && aComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
}

TCheckBoxState TCustomDBCheckBoxEh::GetFieldState() {
  // Without a field the stored value decides: true is checked, false is unchecked, and anything
  // else, Null included, is grayed.
  if (DataIndepended()) {
    const Variant value = FDataLink->GetDataIndependentValue();
    if (VarEquals(value, Variant(true))) return cbChecked;
    if (VarEquals(value, Variant(false))) return cbUnchecked;
    return cbGrayed;
  }
  TField* field = GetField();
  if (!field) return cbUnchecked;
  // A boolean field is read directly only while both texts are the defaults; after ValueChecked
  // becomes "T;Yes", a boolean field is matched by its text like any other field.
  const bool defaultTexts =
      FValueChecked == String::fromUtf8(DBConsts::STextTrue) && FValueUnchecked == String::fromUtf8(DBConsts::STextFalse);
  if (field->GetDataType() == ftBoolean && defaultTexts) {
    if (field->IsNull()) return cbGrayed;
    return field->GetAsBoolean() ? cbChecked : cbUnchecked;
  }
  const String text = field->GetText();
  // The checked list is tried first, so a text found in both lists reads as checked.
  if (ValueMatch(FValueChecked, text)) return cbChecked;
  if (ValueMatch(FValueUnchecked, text)) return cbUnchecked;
  return cbGrayed;
}

void TCustomDBCheckBoxEh::DataChange(TObject*) {
  InternalSetState(GetFieldState());
  // Cleared after InternalSetState has set it, so a state that comes from the data does not count
  // as a user change for Escape handling.
  FModified = false;
}

void TCustomDBCheckBoxEh::InternalSetState(TCheckBoxState value) {
  // Equal states return early, so OnClick fires only on a real change, and never while MouseDown
  // is taking focus.
  if (FState == value) return;
  FState = value;
  if (!FClicksDisabled && OnClick) OnClick(this);
  Invalidate();
  FModified = true;
}

void TCustomDBCheckBoxEh::SetState(TCheckBoxState value) {
  // At design time only a data-independent box takes a state. The dataset is put into edit mode
  // before the change, and the state is posted at once unless OnUpdateData is already running; if
  // posting throws, the link goes back to the field's value and the error is passed on.
  if (InState(csDesigning) && !DataIndepended()) return;
  TDataSource* source = FDataLink->GetDataSource();
  if (!DataIndepended() && source && source->GetDataSet() && GetField()) source->GetDataSet()->Edit();
  InternalSetState(value);
  if (FPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBCheckBoxEh::Toggle() {
  // Nothing changes unless the link can enter edit mode. The cycle is unchecked, grayed (only with
  // AllowGrayed), checked, unchecked. Nothing is posted here: the link is only marked modified,
  // and its later update request reaches UpdateData.
  if (!FDataLink->Edit()) return;
  switch (FState) {
    case cbUnchecked: InternalSetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: InternalSetState(cbUnchecked); break;
    case cbGrayed: InternalSetState(cbChecked); break;
  }
  FDataLink->Modified();
  Invalidate();
}

void TCustomDBCheckBoxEh::UpdateData() {
  bool handled = false;
  // A handler may post on its own and set handled. FPosting stays true during the call so that
  // SetState inside the handler does not post again, and the guard clears it even if the handler
  // throws.
  if (OnUpdateData) {
    FPosting = true;
    auto restore = Finally([&] { FPosting = false; });
    OnUpdateData(this, handled);
  }
  if (!handled) InternalUpdatePostData();
}

void TCustomDBCheckBoxEh::InternalUpdatePostData() {
  if (DataIndepended()) {
    // Grayed posts Null (a cleared field), and boolean fields take the bool no matter what the
    // text lists hold.
    FDataLink->SetValue(FState == cbGrayed ? Null() : Variant(FState == cbChecked));
    return;
  }
  TField* field = GetField();
  if (!field) return;
  if (FState == cbGrayed) {
    field->Clear();
    return;
  }
  if (field->GetDataType() == ftBoolean) {
    field->SetAsBoolean(FState == cbChecked);
    return;
  }
  const String list = FState == cbChecked ? FValueChecked : FValueUnchecked;
  // Other fields get the first item of the list: "Yes;Y" posts "Yes", and a list that starts with
  // ";" posts an empty text.
  field->SetText(list.section(';', 0, 0));
}

// The text is stored only when it differs from the default.
bool TDBCheckBoxEh::IsValueCheckedStored() const { return GetValueChecked() != String::fromUtf8(DBConsts::STextTrue); }

bool TDBCheckBoxEh::IsValueUncheckedStored() const {
  return GetValueUnchecked() != String::fromUtf8(DBConsts::STextFalse);
}

void TCustomDBCheckBoxEh::SetValueChecked(const String& value) {
  FValueChecked = value;
  // The same field text may now map to another state, so the state is read again.
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const String& value) {
  FValueUnchecked = value;
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetAlignment(TLeftRight value) {
  if (FAlignment == value) return;
  FAlignment = value;
  // The window is recreated because CreateParams reads the alignment.
  RecreateWnd();
  Invalidate();
}

TAlignment TCustomDBCheckBoxEh::GetControlsAlignment() const {
  // Left to right this always answers taRightJustify; right to left it mirrors FAlignment.
  if (!UseRightToLeftAlignment()) return taRightJustify;
  return FAlignment == taRightJustify ? taLeftJustify : taRightJustify;
}

void TCustomDBCheckBoxEh::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (UseRightToLeftAlignment() && GetControlsAlignment() == taLeftJustify) params.ExStyle |= WS_EX_RIGHT;
}

void TCustomDBCheckBoxEh::SetAlwaysShowBorder(bool value) {
  FAlwaysShowBorder = value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  Invalidate();
}

// ---- input ----

void TCustomDBCheckBoxEh::Click() { Toggle(); }

void TCustomDBCheckBoxEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Auto-repeat key downs find FSpaceDown already set and are ignored.
  if (key == VK_SPACE && !FSpaceDown) {
    FSpaceDown = true;
    Invalidate();
  }
}

void TCustomDBCheckBoxEh::KeyUp(WORD& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  // Toggles once per press, and only for a press this control saw, so a Space released after focus
  // arrived does nothing.
  if (key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    Toggle();
  }
}

void TCustomDBCheckBoxEh::KeyPress(Char& key) {
  TCustomControl::KeyPress(key);
  // Backspace and Space start editing. Escape restores the field's value and is swallowed;
  // CMWantSpecialKey claims Escape only while the box is modified, so otherwise it reaches the
  // form.
  if (key == QChar(8) || key == QChar(' ')) {
    FDataLink->Edit();
  } else if (key == QChar(27)) {
    FDataLink->Reset();
    key = QChar(0);
  }
}

void TCustomDBCheckBoxEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Focus is taken with clicks disabled, so a state change during the focus move, such as data
  // reloaded on another control's exit, raises no OnClick.
  if (button == mbLeft && !Focused() && CanFocus() && !InState(csDesigning)) {
    FClicksDisabled = true;
    auto restore = Finally([&] { FClicksDisabled = false; });
    SetFocus();
  }
  Invalidate();
  TCustomControl::MouseDown(button, shift, x, y);
}

// A check box takes Space through its key handlers; letters stay the form's accelerators.
void TCustomDBCheckBoxEh::WMGetDlgCode(TWMGetDlgCode& message) { message.Result = DLGC_BUTTON; }

void TCustomDBCheckBoxEh::CMDialogChar(TCMDialogChar& message) {
  // The caption's access key focuses the box and toggles it only if focus really arrived; Result 1
  // marks the key as used.
  if (!IsAccel(WORD(message.WParam), GetCaption()) || !CanFocus()) {
    TCustomControl::CMDialogChar(message);
    return;
  }
  SetFocus();
  if (Focused()) Toggle();
  message.Result = 1;
}

void TCustomDBCheckBoxEh::CMWantSpecialKey(TCMWantSpecialKey& message) {
  if (message.WParam == VK_ESCAPE && FModified) {
    message.Result = 1;
    return;
  }
  TCustomControl::CMWantSpecialKey(message);
}

void TCustomDBCheckBoxEh::CMEnter(TCMEnter& message) {
  TCustomControl::CMEnter(message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMExit(TCMExit& message) {
  try {
    // If posting throws a std::exception, one refocus message is queued (FRefocusPending stops
    // duplicates) and the error goes to Application, or is rethrown when there is none. After a
    // handled error the base exit and repaint still run.
    FDataLink->UpdateRecord();
  } catch (const std::exception& e) {
    if (!FRefocusPending) {
      FRefocusPending = true;
      PostMessage(CM_CHECKBOXREFOCUSEH, 0, 0);
    }
    if (!Application) throw;
    Application->HandleException(this, e);
  }
  TCustomControl::CMExit(message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMMouseEnter(TMessage& message) {
  TCustomControl::CMMouseEnter(message);
  FMouseAbove = true;
  Invalidate();
}

void TCustomDBCheckBoxEh::CMMouseLeave(TMessage& message) {
  TCustomControl::CMMouseLeave(message);
  FMouseAbove = false;
  Invalidate();
}

void TCustomDBCheckBoxEh::CMTextChanged(TMessage& message) {
  TCustomControl::CMTextChanged(message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMEnabledChanged(TMessage& message) {
  TCustomControl::CMEnabledChanged(message);
  Invalidate();
}

void TCustomDBCheckBoxEh::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_CHECKBOXREFOCUSEH:
      // The flag is cleared first so that a later failed exit can queue another refocus.
      FRefocusPending = false;
      if (CanFocus()) SetFocus();
      return;
    case CM_GETDATALINK: message.Result = LRESULT(FDataLink.get()); return;
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN:
      // Repaints for the pressed look, then lets the base handle the press.
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

// ---- painting ----

void TCustomDBCheckBoxEh::Paint() {
  TCanvas* canvas = GetCanvas();
  const TRect client = GetClientRect();
  const bool hot = FMouseAbove;
  // Pressed means the mouse is over the box while clicked, or Space is held down.
  const bool pressed = (hot && FControlState.Contains(csClicked)) || FSpaceDown;
  const bool focused = Focused();
  // Right to left the window's own alignment places the box (at the right when it aligns left).
  const bool boxRight =
      UseRightToLeftAlignment() ? GetControlsAlignment() == taLeftJustify : FAlignment == taLeftJustify;
  const TRect box = AdjustCheckBoxRect(client, boxRight ? taRightJustify : taLeftJustify, tlCenter);
  TRect text = client;
  // The caption keeps a 5 pixel gap from the box on whichever side the box is.
  if (boxRight)
    text.Right = box.Left - 5;
  else
    text.Left = box.Right + 5;
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(client);
  canvas->GetFont()->Assign(GetFont());
  canvas->GetBrush()->SetStyle(bsClear);
  // The caption marks its access key with "&" (drawn as the underlined letter; "&&" is an
  // ampersand), as every control caption does.
  const String caption = GetCaption();
  TRect measured = Rect(0, 0, 0, 0);
  canvas->DrawText(caption, measured, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
  // The height is at least that of a sample line, so an empty caption still centers like a filled
  // one.
  const TSize size{measured.Right - measured.Left, std::max(measured.Bottom - measured.Top, canvas->TextHeight(QStringLiteral("Wg")))};
  const int y = (client.Bottom - size.Cy) / 2;
  auto drawCaption = [&](int dx, int dy) {
    // The right edge never falls left of the left edge; DT_NOCLIP lets a long caption run past it.
    TRect r = Rect(text.Left + dx, y + dy, std::max(text.Left, text.Right) + dx, y + dy + size.Cy);
    canvas->DrawText(caption, r, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
  };
  if (GetEnabled()) {
    drawCaption(0, 0);
  } else {
    // Disabled text is drawn twice: a highlight copy one pixel down and right, then gray text on
    // top, for an etched look.
    canvas->GetFont()->SetColor(clBtnHighlight);
    drawCaption(1, 1);
    canvas->GetFont()->SetColor(clGrayText);
    drawCaption(0, 0);
  }
  if (focused && !caption.isEmpty()) {
    // The focus frame surrounds the measured text with a 1 pixel margin and is clamped to the
    // client area.
    TRect r = Rect(text.Left - 1, y - 1, text.Left + size.Cx + 1, y + size.Cy + 2);
    r.Left = std::max(r.Left, client.Left);
    r.Top = std::max(r.Top, client.Top);
    r.Right = std::min(r.Right, client.Right);
    r.Bottom = std::min(r.Bottom, client.Bottom);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->DrawFocusRect(r);
  }
  canvas->GetBrush()->SetStyle(bsSolid);
  // The border shows while the box is hot or focused, or always with AlwaysShowBorder.
  PaintButtonControlEh(canvas, box, GetColor(), bcsCheckboxEh, pressed ? 1 : 0, FFlat,
                       hot || focused || FAlwaysShowBorder, GetEnabled(), FState);
}

bool TCustomDBCheckBoxEh::ExecuteAction(TBasicAction* action) {
  // Actions aimed at the control itself come first; anything else is tried against the data link.
  if (action->HandlesTarget(this)) {
    action->ExecuteTarget(this);
    return true;
  }
  return DataLinkExecuteAction(FDataLink.get(), action);
}

bool TCustomDBCheckBoxEh::UpdateAction(TBasicAction* action) {
  if (action->HandlesTarget(this)) {
    action->UpdateTarget(this);
    return true;
  }
  return DataLinkUpdateAction(FDataLink.get(), action);
}
