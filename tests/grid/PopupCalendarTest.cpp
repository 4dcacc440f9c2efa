// The popup month calendar closes up through its owner: Enter and a date click accept;
// Escape, a click outside, focus loss and message 1125 do not.
#include "CalendarHitSupport.h"
#include "EventLoopTestSupport.h"
#include "grid/base/ToolCtrlsEh.h"
#include "ui/WinApi.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The owner of the calendar, as a date edit is.
class TComboOwner : public TComponent, public IComboEditEh {
public:
  TComboOwner() : TComponent(nullptr) {}
  std::vector<bool> Calls;
  void CloseUp(bool accept) override { Calls.push_back(accept); }
};

class TTestCalendar : public TPopupMonthCalendarEh {
public:
  using TPopupMonthCalendarEh::TPopupMonthCalendarEh;
  using TPopupMonthCalendarEh::WMKillFocus;
};

}  // namespace

TEST(PopupCalendar, EnterAcceptsEscapeCancelsAndBothKeysAreConsumed) {
  TComboOwner owner;
  auto* cal = new TTestCalendar(&owner);
  struct TCase {
    WORD Key;
    std::vector<bool> Calls;
    WORD KeyAfter;
  } cases[] = {{VK_RETURN, {true}, 0}, {VK_ESCAPE, {false}, 0}, {VK_TAB, {}, VK_TAB}};
  for (const TCase& c : cases) {
    owner.Calls.clear();
    WORD k = c.Key;
    cal->KeyDown(k, TShiftState());
    EXPECT_EQ(owner.Calls, c.Calls) << c.Key;
    EXPECT_EQ(k, c.KeyAfter) << c.Key;
  }
  // The calendar asks for Enter and Escape so that the form's buttons do not take them.
  owner.Calls.clear();
  EXPECT_NE(cal->Perform(CM_WANTSPECIALKEY, VK_RETURN, 0), 0);
  EXPECT_TRUE(owner.Calls.empty()) << "the key-down that follows closes up, once";
}

TEST(PopupCalendar, WithoutAComboOwnerKeysAreStillConsumed) {
  TComponent plainOwner(nullptr);
  auto* cal = new TTestCalendar(&plainOwner);
  WORD k = VK_RETURN;
  cal->KeyDown(k, TShiftState());
  EXPECT_EQ(k, 0);
  cal->Perform(WM_USER_CLOSEUP, 0, 0);  // nothing to tell, nothing fails
}

TEST(PopupCalendar, CloseMessageAndFocusLossCancel) {
  TComboOwner owner;
  auto* cal = new TTestCalendar(&owner);
  cal->Perform(WM_USER_CLOSEUP, 0, 0);
  EXPECT_EQ(owner.Calls, std::vector<bool>{false});

  owner.Calls.clear();
  cal->HandleNeeded();
  TMessage kill(WM_KILLFOCUS, 0, 0);
  cal->WMKillFocus(kill);
  EXPECT_TRUE(owner.Calls.empty()) << "the close-up waits for the event loop";
  SpinUntil([&] { return !owner.Calls.empty(); });
  DrainPostedEvents();
  EXPECT_EQ(owner.Calls, std::vector<bool>{false});

  // Focus moving to the calendar itself is no reason to close.
  owner.Calls.clear();
  TMessage self(WM_KILLFOCUS, WPARAM(static_cast<TWinControl*>(cal)), 0);
  cal->WMKillFocus(self);
  DrainPostedEvents();
  EXPECT_TRUE(owner.Calls.empty());
}

TEST(PopupCalendar, ClickOutsideCancelsAndADateClickAccepts) {
  TComboOwner owner;
  auto* cal = new TTestCalendar(&owner);
  cal->SetDate(TDateTime(46000));
  cal->Show();  // laid out, so that the hit test finds the day cells
  DrainPostedEvents();
  TSize size = cal->PopupSize();
  EXPECT_EQ(cal->GetWidth(), size.Cx);
  EXPECT_EQ(cal->GetHeight(), size.Cy);

  cal->MouseDown(mbLeft, TShiftState{ssLeft}, -5, -5);
  EXPECT_EQ(owner.Calls, std::vector<bool>{false});

  owner.Calls.clear();
  TPoint day = FirstCalendarHit(cal, {MCHT_CALENDARDATE, MCHT_CALENDARDATEPREV, MCHT_CALENDARDATENEXT});
  ASSERT_NE(day.X, -1) << "the month view shows dates";
  cal->MouseDown(mbLeft, TShiftState{ssLeft}, day.X, day.Y);
  cal->MouseUp(mbLeft, TShiftState(), day.X, day.Y);
  EXPECT_EQ(owner.Calls, std::vector<bool>{true});

  owner.Calls.clear();
  TPoint dayName = FirstCalendarHit(cal, {MCHT_CALENDARDAY});
  if (dayName.X != -1) {
    cal->MouseDown(mbLeft, TShiftState{ssLeft}, dayName.X, dayName.Y);
    cal->MouseUp(mbLeft, TShiftState(), dayName.X, dayName.Y);
    EXPECT_TRUE(owner.Calls.empty()) << "the day-name row does not close";
  }
}

TEST(PopupCalendar, DateHitCodes) {
  struct TCase {
    UINT Hit;
    bool Closes;
  } cases[] = {
      {MCHT_CALENDARDATE, true},     {MCHT_CALENDARDATENEXT, true}, {MCHT_CALENDARDATEPREV, true},
      {MCHT_CALENDARBK, true},       {MCHT_CALENDARWEEKNUM, true},  {MCHT_CALENDARDAY, false},
      {MCHT_TITLEBTNNEXT, false},    {MCHT_TITLEBTNPREV, false},    {MCHT_TITLEBK, false},
      {MCHT_TITLEYEAR, false},       {MCHT_NOWHERE, false},         {MCHT_TODAYLINK, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(TPopupMonthCalendarEh::IsDateHit(c.Hit), c.Closes) << std::hex << c.Hit;
}

TEST(PopupCalendar, WheelMovesTheDateByADay) {
  TComboOwner owner;
  auto* cal = new TTestCalendar(&owner);
  cal->SetDate(TDateTime(46000));
  cal->DoMouseWheelDown(TShiftState(), TPoint());
  EXPECT_EQ(double(cal->GetDate()), 46001);
  cal->DoMouseWheelUp(TShiftState(), TPoint());
  cal->DoMouseWheelUp(TShiftState(), TPoint());
  EXPECT_EQ(double(cal->GetDate()), 45999);
}

TEST(PopupCalendar, ADateClickedInTheDayGridAccepts) {
  TComboOwner owner;
  auto* cal = new TTestCalendar(&owner);
  cal->Click();  // what the native calendar reports for a click on a date cell
  EXPECT_EQ(owner.Calls, std::vector<bool>{true});
}
