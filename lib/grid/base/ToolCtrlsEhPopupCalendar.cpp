// The popup month calendar of the date edits. It never decides about its value itself: every
// way of leaving it (Enter, a date click, Escape, a click outside, focus moving elsewhere) goes
// to the owner's IComboEditEh::CloseUp, with Accept true only for Enter and a date click.
#include "grid/base/ToolCtrlsEh.h"

#include "ui/WinApi.h"

TPopupMonthCalendarEh::TPopupMonthCalendarEh(TComponent* aOwner) : TMonthCalendar(aOwner) {
  FCtl3D = true;
  FParentCtl3D = false;
  FTabStop = false;
  FBorderWidth = 2;
}

void TPopupMonthCalendarEh::CreateParams(TCreateParams& params) {
  TMonthCalendar::CreateParams(params);
  ApplyPopupWindowParamsEh(params, FCtl3D);
}

TSize TPopupMonthCalendarEh::PopupSize() {
  TRect r = GetMinimumSize();
  return TSize{r.Right - r.Left + 2 * FBorderWidth, r.Bottom - r.Top + 2 * FBorderWidth};
}

void TPopupMonthCalendarEh::CreateWnd() {
  TMonthCalendar::CreateWnd();
  // Sized to its content: a whole month inside the frame.
  TSize s = PopupSize();
  SetBounds(FLeft, FTop, s.Cx, s.Cy);
}

void TPopupMonthCalendarEh::PaintNonClient(TCanvas* canvas) {
  if (FCtl3D)
    PaintPopupBorderEh(canvas, FWidth, FHeight);
  else
    TMonthCalendar::PaintNonClient(canvas);
}

bool TPopupMonthCalendarEh::CloseUpOwner(bool accept) {
  auto* combo = dynamic_cast<IComboEditEh*>(GetOwner());
  if (!combo) return false;
  combo->CloseUp(accept);
  return true;
}

void TPopupMonthCalendarEh::KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_RETURN || key == VK_ESCAPE) {
    CloseUpOwner(key == VK_RETURN);
    key = 0;
    return;
  }
  TMonthCalendar::KeyDown(key, shift);
}

void TPopupMonthCalendarEh::CMWantSpecialKey(TCMWantSpecialKey& message) {
  // Enter and Escape must reach KeyDown rather than the form's default and cancel buttons;
  // KeyDown then closes up, so the owner hears about the key once.
  const WPARAM key = message.WParam;
  if ((key == VK_RETURN || key == VK_ESCAPE) && dynamic_cast<IComboEditEh*>(GetOwner())) {
    message.Result = 1;
    return;
  }
  TMonthCalendar::CMWantSpecialKey(message);
}

void TPopupMonthCalendarEh::WMGetDlgCode(TWMGetDlgCode& message) {
  TMonthCalendar::WMGetDlgCode(message);
  message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

void TPopupMonthCalendarEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  FMouseDownView = CurrentView();
  FClosedByClick = false;
  if (!PtInRect(GetClientRect(), TPoint(x, y))) {
    CloseUpOwner(false);
    return;
  }
  TMonthCalendar::MouseDown(button, shift, x, y);
}

bool TPopupMonthCalendarEh::IsDateHit(UINT hitCode) {
  if (!(hitCode & MCHT_CALENDAR) && !(hitCode & 0x00000001)) return false;
  return hitCode != MCHT_CALENDARDAY && hitCode != MCHT_TITLEBTNNEXT && hitCode != MCHT_TITLEBTNPREV;
}

void TPopupMonthCalendarEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TMonthCalendar::MouseUp(button, shift, x, y);
  // The native calendar reports a date clicked (Click) before the release reaches here: one
  // click closes once.
  if (FClosedByClick) return;
  if (!PtInRect(GetClientRect(), TPoint(x, y)) || !dynamic_cast<IComboEditEh*>(GetOwner())) return;
  TMCHitTestInfo info;
  info.Pt = TPoint(x, y);
  UINT hit = HitTest(info);
  if (IsDateHit(hit) && FMouseDownView == mcvMonthEh) CloseUpOwner(true);
}

void TPopupMonthCalendarEh::Click() {
  TMonthCalendar::Click();
  if (CurrentView() == mcvMonthEh) FClosedByClick = CloseUpOwner(true);
}

bool TPopupMonthCalendarEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  if (TMonthCalendar::DoMouseWheelDown(shift, mousePos)) return true;
  SetDate(TDateTime(double(GetDate()) + 1));
  return true;
}

bool TPopupMonthCalendarEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (TMonthCalendar::DoMouseWheelUp(shift, mousePos)) return true;
  SetDate(TDateTime(double(GetDate()) - 1));
  return true;
}

void TPopupMonthCalendarEh::WMKillFocus(TWMKillFocus& message) {
  TMonthCalendar::WMKillFocus(message);
  // Closing from inside the focus change would destroy windows the change still uses; the
  // close-up waits for the event loop.
  auto* next = reinterpret_cast<TWinControl*>(message.WParam);
  if (next && (next == this || IsChild(this, next))) return;
  PostMessage(WM_USER_CLOSEUP, 0, 0);
}

void TPopupMonthCalendarEh::CMCtl3DChanged(TMessage& message) {
  TMonthCalendar::CMCtl3DChanged(message);
  FBorderWidth = FCtl3D ? 2 : 0;
  RecreateWnd();
}

void TPopupMonthCalendarEh::Dispatch(TMessage& message) {
  if (message.Msg == WM_USER_CLOSEUP) {
    CMCloseUpEh(message);
    return;
  }
  TMonthCalendar::Dispatch(message);
}

void TPopupMonthCalendarEh::CMCloseUpEh(TMessage&) { CloseUpOwner(false); }

bool CalendarDateForKey(WORD key, bool withCtrl, TDateTime& date) {
  switch (key) {
    case VK_LEFT: date -= 1; return true;
    case VK_RIGHT: date += 1; return true;
    case VK_UP: date -= 7; return true;
    case VK_DOWN: date += 7; return true;
    case VK_PRIOR: date = IncMonth(date, -1); return true;
    case VK_NEXT: date = IncMonth(date, 1); return true;
    case VK_HOME:
      if (!withCtrl) return false;
      date = date - (DayOf(date) - 1);
      return true;
    case VK_END:
      if (!withCtrl) return false;
      date = date + (DaysInAMonth(YearOf(date), MonthOf(date)) - DayOf(date));
      return true;
    default: return false;
  }
}
