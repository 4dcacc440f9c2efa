// TCustomDBCheckBoxEh: field values matched against the checked and unchecked text lists,
// toggling by click and Space (once each), posting through the field data link, and painting
// the box and its caption.
#include "db/DBConsts.h"
#include "grid/DBCtrlsEh.h"
#include "ui/Forms.h"
#include "system/ScopeGuard.h"

namespace {
// Private message that CMExit posts when writing the value fails. WndProc handles it by clearing
// FRefocusPending and taking focus back.
constexpr UINT CM_CHECKBOXREFOCUSEH = WM_USER + 105;
}

// Matches case-insensitively against a semicolon-separated list and skips empty entries. A
// trailing semicolon also lets an empty value match. So "Yes;Y;" matches "y" and "", while "Yes;Y"
// does not match "". An empty list matches nothing.
bool CheckBoxValueMatchEh(const String& List, const String& Value) {
  if (List.isEmpty()) return false;
  for (const String& item : List.split(';'))
    if (!item.isEmpty() && AnsiCompareText(item, Value) == 0) return true;
  return List.endsWith(';') && Value.isEmpty();
}

// The default texts set here also choose the Boolean shortcut in GetFieldState. That shortcut
// applies only while both texts still equal these defaults.
TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* AOwner)
    : TCustomControl(AOwner),
      FDataLink(std::make_unique<TFieldDataLinkEh>()),
      FValueChecked(String::fromUtf8(DBConsts::STextTrue)),
      FValueUnchecked(String::fromUtf8(DBConsts::STextFalse)) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  // With csDoubleClicks removed, a quick second click comes in as a normal click and toggles
  // again.
  FControlStyle.Exclude(csDoubleClicks);
  FControlStyle.Include(csReplicatable);
  FDataLink->SetControl(this);
  // Starts the data-independent value at false, so an unbound box reads as cbUnchecked.
  FDataLink->SetValue(Variant(false));
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh() {
  // Detaches the handlers first, so no event the link raises from here on can call back into this
  // control.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
}

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* Value) {
  // While loading, a data source the link reports as fixed is not replaced by a streamed value.
  if (FDataLink->GetDataSourceFixed() && InState(csLoading)) return;
  FDataLink->SetDataSource(Value);
  // Asks to be told when the source is freed, so Notification can drop the pointer.
  if (Value) Value->FreeNotification(this);
}

void TCustomDBCheckBoxEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
}

// Reads the state from one of three places. Without a data source, exactly true or false maps to
// checked or unchecked, and anything else (e.g. Null) is grayed. A Boolean field with the default
// texts uses its own value, and Null is grayed. Any other field compares its text against the
// lists. The checked list is tested first, so it wins when a text is in both.
TCheckBoxState TCustomDBCheckBoxEh::GetFieldState() {
  if (DataIndepended()) {
    const Variant value = FDataLink->GetDataIndependentValue();
    if (VarEquals(value, Variant(true))) return cbChecked;
    if (VarEquals(value, Variant(false))) return cbUnchecked;
    return cbGrayed;
  }
  TField* field = GetField();
  if (!field) return cbUnchecked;
  // Custom texts force text matching even on a Boolean field.
  const bool defaultTexts =
      FValueChecked == String::fromUtf8(DBConsts::STextTrue) && FValueUnchecked == String::fromUtf8(DBConsts::STextFalse);
  if (field->GetDataType() == ftBoolean && defaultTexts) {
    if (field->GetIsNull()) return cbGrayed;
    return field->GetAsBoolean() ? cbChecked : cbUnchecked;
  }
  const String text = field->GetText();
  if (CheckBoxValueMatchEh(FValueChecked, text)) return cbChecked;
  if (CheckBoxValueMatchEh(FValueUnchecked, text)) return cbUnchecked;
  return cbGrayed;
}

void TCustomDBCheckBoxEh::DataChange(TObject*) {
  InternalSetState(GetFieldState());
  // InternalSetState has just marked the control modified. A change that came from the data is not
  // a user edit, so the flag is cleared.
  FModified = false;
}

// Does nothing when the state is unchanged. OnClick is skipped while MouseDown is focusing the
// control. FModified lets CMWantSpecialKey claim Escape.
void TCustomDBCheckBoxEh::InternalSetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  if (!FClicksDisabled && OnClick) OnClick(this);
  Invalidate();
  FModified = true;
}

void TCustomDBCheckBoxEh::SetState(TCheckBoxState Value) {
  // At design time only a data-independent box can be changed.
  if (InState(csDesigning) && !DataIndepended()) return;
  TDataSource* source = FDataLink->GetDataSource();
  if (!DataIndepended() && source && source->GetDataSet() && GetField()) source->GetDataSet()->Edit();
  InternalSetState(Value);
  // Inside an OnUpdateData handler (FPosting), posting again would re-enter UpdateData, so the
  // state is only set. If posting fails, the link is reset to the stored value and the error is
  // rethrown.
  if (FPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

// Does nothing unless the link can enter edit mode. With AllowGrayed the cycle is unchecked →
// grayed → checked → unchecked; without it, the box flips between checked and unchecked. The value
// is only marked modified here. It is written later through OnUpdateData, for example by
// UpdateRecord in CMExit.
void TCustomDBCheckBoxEh::Toggle() {
  if (!FDataLink->Edit()) return;
  switch (FState) {
    case cbUnchecked: InternalSetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: InternalSetState(cbUnchecked); break;
    case cbGrayed: InternalSetState(cbChecked); break;
  }
  FDataLink->Modified();
  Invalidate();
}

// The handler can set handled to skip the default posting. Finally resets FPosting even if the
// handler throws.
void TCustomDBCheckBoxEh::UpdateData() {
  bool handled = false;
  if (OnUpdateData) {
    FPosting = true;
    auto restore = Finally([&] { FPosting = false; });
    OnUpdateData(this, handled);
  }
  if (!handled) InternalUpdatePostData();
}

void TCustomDBCheckBoxEh::InternalUpdatePostData() {
  if (DataIndepended()) {
    // Grayed becomes Null; otherwise a plain true or false.
    FDataLink->SetValue(FState == cbGrayed ? Null() : Variant(FState == cbChecked));
    return;
  }
  TField* field = GetField();
  if (!field) return;
  if (FState == cbGrayed) {
    field->Clear();
    return;
  }
  // A Boolean field takes the state directly, whatever the texts are.
  if (field->GetDataType() == ftBoolean) {
    field->SetAsBoolean(FState == cbChecked);
    return;
  }
  // Writes the first entry of the list: checked texts "Yes;Y" post "Yes".
  const String list = FState == cbChecked ? FValueChecked : FValueUnchecked;
  field->SetText(list.section(';', 0, 0));
}

void TCustomDBCheckBoxEh::SetValueChecked(const String& Value) {
  FValueChecked = Value;
  // Re-reads the field so the new texts take effect at once.
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const String& Value) {
  FValueUnchecked = Value;
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetAlwaysShowBorder(bool Value) {
  FAlwaysShowBorder = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

// ---- input ----

void TCustomDBCheckBoxEh::Click() { Toggle(); }

void TCustomDBCheckBoxEh::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // FSpaceDown ignores auto-repeated key-downs and drives the pressed look in Paint.
  if (Key == VK_SPACE && !FSpaceDown) {
    FSpaceDown = true;
    Invalidate();
  }
}

void TCustomDBCheckBoxEh::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  // The toggle happens on release, so one press of Space toggles once.
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    Toggle();
  }
}

void TCustomDBCheckBoxEh::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // Backspace and Space put the link into edit mode. Escape restores the stored value and is
  // swallowed.
  if (Key == QChar(8) || Key == QChar(' ')) {
    FDataLink->Edit();
  } else if (Key == QChar(27)) {
    FDataLink->Reset();
    Key = QChar(0);
  }
}

void TCustomDBCheckBoxEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && !Focused() && CanFocus() && !InState(csDesigning)) {
    // Suppresses OnClick for any state change that happens while focus moves in. Finally restores
    // it afterwards.
    FClicksDisabled = true;
    auto restore = Finally([&] { FClicksDisabled = false; });
    SetFocus();
  }
  Invalidate();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// DLGC_WANTCHARS makes the dialog manager pass character messages on to KeyPress.
void TCustomDBCheckBoxEh::WMGetDlgCode(TWMGetDlgCode& Message) { Message.Result = DLGC_WANTCHARS; }

void TCustomDBCheckBoxEh::CMWantSpecialKey(TCMWantSpecialKey& Message) {
  // Escape is claimed only while there is a change to undo. Otherwise the parent form may handle
  // it.
  if (Message.WParam == VK_ESCAPE && FModified) {
    Message.Result = 1;
    return;
  }
  TCustomControl::CMWantSpecialKey(Message);
}

void TCustomDBCheckBoxEh::CMEnter(TCMEnter& Message) {
  TCustomControl::CMEnter(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMExit(TCMExit& Message) {
  try {
    // Writes any pending change before focus leaves.
    FDataLink->UpdateRecord();
  } catch (const std::exception& E) {
    // If writing fails, one refocus is queued, so repeated failures don't stack messages. The
    // error goes to Application, or is rethrown when there is none.
    if (!FRefocusPending) {
      FRefocusPending = true;
      PostMessage(CM_CHECKBOXREFOCUSEH, 0, 0);
    }
    if (!Application) throw;
    Application->HandleException(this, E);
  }
  TCustomControl::CMExit(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMMouseEnter(TMessage& Message) {
  TCustomControl::CMMouseEnter(Message);
  FMouseAbove = true;
  Invalidate();
}

void TCustomDBCheckBoxEh::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  FMouseAbove = false;
  Invalidate();
}

void TCustomDBCheckBoxEh::CMTextChanged(TMessage& Message) {
  TCustomControl::CMTextChanged(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMEnabledChanged(TMessage& Message) {
  TCustomControl::CMEnabledChanged(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // The refocus that CMExit queues after a failed write.
    case CM_CHECKBOXREFOCUSEH:
      FRefocusPending = false;
      if (CanFocus()) SetFocus();
      return;
    // Hands out the link pointer to whoever asks with CM_GETDATALINK.
    case CM_GETDATALINK: Message.Result = LRESULT(FDataLink.get()); return;
    // Repaints so the pressed look follows the left button.
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN:
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

// ---- painting ----

void TCustomDBCheckBoxEh::Paint() {
  TCanvas* canvas = GetCanvas();
  const TRect client = GetClientRect();
  const bool hot = FMouseAbove;
  // The box looks pressed while the mouse is held down over it, or while Space is held.
  const bool pressed = (hot && FControlState.Contains(csClicked)) || FSpaceDown;
  const bool focused = Focused();
  // In left-to-right layout, taLeftJustify puts the box on the right with the caption to its left.
  // Right-to-left layout reverses this. The caption keeps a 5-pixel gap from the box.
  const bool boxRight = (FAlignment == taLeftJustify) != UseRightToLeftAlignment();
  const TRect box = AdjustCheckBoxRect(client, boxRight ? taRightJustify : taLeftJustify, tlCenter);
  TRect text = client;
  if (boxRight)
    text.Right = box.Left - 5;
  else
    text.Left = box.Right + 5;
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(client);
  canvas->GetFont()->Assign(GetFont());
  canvas->GetBrush()->SetStyle(bsClear);
  const String caption = GetCaption();
  const TSize size = canvas->TextExtent(caption);
  // Centers the caption vertically: a 17-pixel client with 13-pixel text gives y = 2.
  const int y = (client.Bottom - size.Cy) / 2;
  if (GetEnabled()) {
    canvas->TextOut(text.Left, y, caption);
  } else {
    // A disabled caption is drawn twice: a highlight copy offset by one pixel, then gray text on
    // top, for an embossed look.
    canvas->GetFont()->SetColor(clBtnHighlight);
    canvas->TextOut(text.Left + 1, y + 1, caption);
    canvas->GetFont()->SetColor(clGrayText);
    canvas->TextOut(text.Left, y, caption);
  }
  if (focused && !caption.isEmpty()) {
    // The focus rectangle surrounds the caption by about one pixel and is clipped to the client
    // area.
    TRect r = Rect(text.Left - 1, y - 1, text.Left + size.Cx + 1, y + size.Cy + 2);
    r.Left = std::max(r.Left, client.Left);
    r.Top = std::max(r.Top, client.Top);
    r.Right = std::min(r.Right, client.Right);
    r.Bottom = std::min(r.Bottom, client.Bottom);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->DrawFocusRect(r);
  }
  canvas->GetBrush()->SetStyle(bsSolid);
  // The box border shows when the mouse is over it, it has focus, or AlwaysShowBorder is set.
  PaintButtonControlEh(canvas, box, GetColor(), bcsCheckboxEh, pressed ? 1 : 0, FFlat,
                       hot || focused || FAlwaysShowBorder, GetEnabled(), FState);
}
