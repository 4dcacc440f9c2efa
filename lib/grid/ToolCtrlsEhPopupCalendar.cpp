// The popup month calendar of the date edits. It never decides about its value itself: every
// way of leaving it (Enter, a date click, Escape, a click outside, focus moving elsewhere) goes
// to the owner's IComboEditEh::CloseUp, with Accept true only for Enter and a date click.
#include "grid/ToolCtrlsEh.h"
#include "ui/WinApi.h"

TPopupMonthCalendarEh::TPopupMonthCalendarEh(TComponent* AOwner) : TMonthCalendar(AOwner) {
  ctl3D_ = true;
  parentCtl3D_ = false;
  tabStop_ = false;
  borderWidth_ = 2;
}

void TPopupMonthCalendarEh::CreateParams(TCreateParams& Params) {
  TMonthCalendar::CreateParams(Params);
  ApplyPopupWindowParamsEh(Params, ctl3D_);
}

TSize TPopupMonthCalendarEh::PopupSize() {
  TRect r = GetMinimumSize();
  return TSize{r.Right - r.Left + 2 * borderWidth_, r.Bottom - r.Top + 2 * borderWidth_};
}

void TPopupMonthCalendarEh::CreateWnd() {
  TMonthCalendar::CreateWnd();
  // Sized to its content: a whole month inside the frame.
  TSize s = PopupSize();
  SetBounds(left_, top_, s.cx, s.cy);
}

void TPopupMonthCalendarEh::PaintNonClient(TCanvas* Canvas) {
  if (ctl3D_)
    PaintPopupBorderEh(Canvas, width_, height_);
  else
    TMonthCalendar::PaintNonClient(Canvas);
}

bool TPopupMonthCalendarEh::CloseUpOwner(bool Accept) {
  auto* combo = dynamic_cast<IComboEditEh*>(GetOwner());
  if (!combo) return false;
  combo->CloseUp(Accept);
  return true;
}

void TPopupMonthCalendarEh::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    CloseUpOwner(Key == VK_RETURN);
    Key = 0;
    return;
  }
  TMonthCalendar::KeyDown(Key, Shift);
}

void TPopupMonthCalendarEh::CMWantSpecialKey(TCMWantSpecialKey& Message) {
  // Enter and Escape must reach KeyDown rather than the form's default and cancel buttons;
  // KeyDown then closes up, so the owner hears about the key once.
  const WPARAM key = Message.WParam;
  if ((key == VK_RETURN || key == VK_ESCAPE) && dynamic_cast<IComboEditEh*>(GetOwner())) {
    Message.Result = 1;
    return;
  }
  TMonthCalendar::CMWantSpecialKey(Message);
}

void TPopupMonthCalendarEh::WMGetDlgCode(TWMGetDlgCode& Message) {
  TMonthCalendar::WMGetDlgCode(Message);
  Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

void TPopupMonthCalendarEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  mouseDownView_ = CurrentView();
  if (!PtInRect(GetClientRect(), TPoint(X, Y))) {
    CloseUpOwner(false);
    return;
  }
  TMonthCalendar::MouseDown(Button, Shift, X, Y);
}

bool TPopupMonthCalendarEh::IsDateHit(UINT HitCode) {
  if (!(HitCode & MCHT_CALENDAR) && !(HitCode & 0x00000001)) return false;
  return HitCode != MCHT_CALENDARDAY && HitCode != MCHT_TITLEBTNNEXT && HitCode != MCHT_TITLEBTNPREV;
}

void TPopupMonthCalendarEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TMonthCalendar::MouseUp(Button, Shift, X, Y);
  if (!PtInRect(GetClientRect(), TPoint(X, Y)) || !dynamic_cast<IComboEditEh*>(GetOwner())) return;
  TMCHitTestInfo info;
  info.pt = TPoint(X, Y);
  UINT hit = HitTest(info);
  if (IsDateHit(hit) && mouseDownView_ == mcvMonthEh) CloseUpOwner(true);
}

bool TPopupMonthCalendarEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (TMonthCalendar::DoMouseWheelDown(Shift, MousePos)) return true;
  SetDate(TDateTime(double(GetDate()) + 1));
  return true;
}

bool TPopupMonthCalendarEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TMonthCalendar::DoMouseWheelUp(Shift, MousePos)) return true;
  SetDate(TDateTime(double(GetDate()) - 1));
  return true;
}

void TPopupMonthCalendarEh::WMKillFocus(TWMKillFocus& Message) {
  TMonthCalendar::WMKillFocus(Message);
  // Closing from inside the focus change would destroy windows the change still uses; the
  // close-up waits for the event loop.
  auto* next = reinterpret_cast<TWinControl*>(Message.WParam);
  if (next && (next == this || IsChild(this, next))) return;
  PostMessage(WM_USER_CLOSEUP, 0, 0);
}

void TPopupMonthCalendarEh::CMCtl3DChanged(TMessage& Message) {
  TMonthCalendar::CMCtl3DChanged(Message);
  borderWidth_ = ctl3D_ ? 2 : 0;
  RecreateWnd();
}

void TPopupMonthCalendarEh::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_USER_CLOSEUP) {
    CMCloseUpEh(Message);
    return;
  }
  TMonthCalendar::Dispatch(Message);
}

void TPopupMonthCalendarEh::CMCloseUpEh(TMessage&) { CloseUpOwner(false); }
