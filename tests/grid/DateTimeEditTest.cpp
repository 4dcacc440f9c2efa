// The date-time edit: edit formats and the masks they make, reading and composing values
// (strict while typing, lenient on posting, the century window), stepping the element under the
// caret, and the control with its fixed dd.mm.yyyy text, posting and the drop-down calendar.
#include "EditTestSupport.h"
#include "ExceptionTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Format.h"

#include <gtest/gtest.h>

namespace {

// The date order comes from the order of the letters in either case. A format with no letters,
// such as "--", falls back to day-month-year. The built edit format always uses / and : as
// separators, with YY or YYYY as the year flag says.
TEST(DateTimeFormat, KindsFollowTheDateOrderAndYearLength) {
  EXPECT_EQ(DateOrderOfFormatEh("dd.mm.yyyy"), doDMYEh);
  EXPECT_EQ(DateOrderOfFormatEh("M/d/yy"), doMDYEh);
  EXPECT_EQ(DateOrderOfFormatEh("yyyy-MM-dd"), doYMDEh);
  EXPECT_EQ(DateOrderOfFormatEh("--"), doDMYEh);
  EXPECT_TRUE(FourDigitYearOfFormatEh("dd.mm.yyyy"));
  EXPECT_FALSE(FourDigitYearOfFormatEh("dd.mm.yy"));
  EXPECT_EQ(DateTimeEditFormatEh(dtkDateEh, doDMYEh, true), "DD/MM/YYYY");
  EXPECT_EQ(DateTimeEditFormatEh(dtkDateEh, doMDYEh, false), "MM/DD/YY");
  EXPECT_EQ(DateTimeEditFormatEh(dtkDateEh, doYMDEh, true), "YYYY/MM/DD");
  EXPECT_EQ(DateTimeEditFormatEh(dtkTimeEh, doDMYEh, true), "HH:NN:SS");
  EXPECT_EQ(DateTimeEditFormatEh(dtkDateTimeEh, doDMYEh, true), "DD/MM/YYYY HH:NN:SS");
}

// Element positions are 1-based and -1 marks an absent element. In yy-mm-dd the year is at 1, the
// month at 4 and the day at 7. Literals in the display format are quoted, as in YY'-'MM'-'DD.
TEST(DateTimeFormat, MasksAndElementPositions) {
  struct TCase {
    const char* Format;
    const char* Mask;
    const char* Display;
    int DayPos, MonthPos, YearPos, YearLen, HourPos;
  } cases[] = {
      {"DD/MM/YYYY", "!99/99/9999;1; ", "DD/MM/YYYY", 1, 4, 7, 4, -1},
      {"yy-mm-dd", "!99-99-99;1; ", "YY'-'MM'-'DD", 7, 4, 1, 2, -1},
      {"HH:NN", "!99:99;1; ", "HH:NN", -1, -1, -1, -1, 1},
      // Mask characters among the literals stay literals, escaped or not; an escaped element
      // letter is a literal of the text.
      {"DD.MM \\Y 9", "!99.99 Y \\9;1; ", "DD'.'MM' Y 9'", 1, 4, -1, -1, -1},
      {"DD \\9\\0 MM", "!99 \\9\\0 99;1; ", "DD' 90 'MM", 1, 7, -1, -1, -1},
  };
  for (const TCase& c : cases) {
    const TDateTimeLayoutEh l = BuildDateTimeLayoutEh(c.Format);
    EXPECT_EQ(l.EditMask, c.Mask) << c.Format;
    EXPECT_EQ(l.DisplayFormat, c.Display) << c.Format;
    EXPECT_EQ(l.Elements[dteDayEh].Pos, c.DayPos) << c.Format;
    EXPECT_EQ(l.Elements[dteMonthEh].Pos, c.MonthPos) << c.Format;
    EXPECT_EQ(l.Elements[dteYearEh].Pos, c.YearPos) << c.Format;
    EXPECT_EQ(l.Elements[dteYearEh].Length, c.YearLen) << c.Format;
    EXPECT_EQ(l.Elements[dteHourEh].Pos, c.HourPos) << c.Format;
  }
  // The escaped literal of the mask stays a literal: the edit accepts no digit there.
  TMaskParser parser(BuildDateTimeLayoutEh("DD \\9\\0 MM").EditMask);
  // These are zero-based text positions: in "DD 90 MM" positions 3 and 4 hold the 9 and the 0.
  EXPECT_TRUE(parser.IsLiteral(3));
  EXPECT_TRUE(parser.IsLiteral(4));
  // An empty format gives an empty mask instead of throwing.
  EXPECT_TRUE(BuildDateTimeLayoutEh("").EditMask.isEmpty());
}

// Refused are an element written at a length the format does not allow (three Y, a single D), an
// element given twice, and a run of letters longer than any element, reported with its position.
TEST(DateTimeFormat, BadFormatsAreRefusedWithTheirMessages) {
  EXPECT_EQ(MessageOf([] { BuildDateTimeLayoutEh("DD/MM/YYY"); }), "Invalid datetime format element length: \"Y\"");
  EXPECT_EQ(MessageOf([] { BuildDateTimeLayoutEh("DD/MM/DD"); }), "Duplicating datetime format element: \"D\"");
  EXPECT_EQ(MessageOf([] { BuildDateTimeLayoutEh("DDD"); }), "Element in EditFormat: \"DDD\" is too long. Pos: 3");
  EXPECT_EQ(MessageOf([] { BuildDateTimeLayoutEh("D/MM"); }), "Invalid datetime format element length: \"D\"");
}

// The current year 2026 sets the century window: 65 reads as 2065 and 66 as 1966. The text is read
// by element position, so '.' separators work in a '/' layout. An element that is blank or holds a
// non-digit reads as -1, while the other elements are still read.
TEST(DateTimeRead, ElementsAndTheCenturyWindow) {
  const TDateTimeLayoutEh dmy = BuildDateTimeLayoutEh("DD/MM/YY");
  struct TCase {
    const char* Text;
    int Day, Month, Year;
  } cases[] = {
      {"05.11.65", 5, 11, 2065},
      {"05.11.66", 5, 11, 1966},
      {"  .  .  ", -1, -1, -1},
      {" 5.1 .99", 5, 1, 1999},
      {"0x.11.20", -1, 11, 2020},
  };
  for (const TCase& c : cases) {
    const auto p = ReadDateTimeElementsEh(c.Text, dmy, 2026);
    EXPECT_EQ(p[dteDayEh], c.Day) << c.Text;
    EXPECT_EQ(p[dteMonthEh], c.Month) << c.Text;
    EXPECT_EQ(p[dteYearEh], c.Year) << c.Text;
    EXPECT_EQ(p[dteHourEh], -1) << c.Text;
  }
}

// Missing parts are -1, in the order y m d h n s. When lenient, out-of-range parts are clamped:
// the day to the month's length, the month to 12, the year to 9999. A missing day comes from
// today, and the time comes from the base.
TEST(DateTimeCompose, StrictAndLenient) {
  const TDateTimeLayoutEh date = BuildDateTimeLayoutEh("DD/MM/YYYY");
  const TDateTime today = EncodeDate(2026, 6, 15);
  const Variant base = Variant(EncodeDateTime(2020, 2, 29, 10, 30, 0, 0));
  struct TCase {
    const char* What;
    std::array<int, 6> Parts;  // y m d h n s
    bool Lenient, Ok;
    const char* Result;  // dd.mm.yyyy hh:nn:ss, or "" for Null
  } cases[] = {
      {"blank is Null", {-1, -1, -1, -1, -1, -1}, false, true, ""},
      {"a whole date keeps the base's time", {2026, 4, 30, -1, -1, -1}, false, true, "30.04.2026 10:30:00"},
      {"strict: 31 April is no date", {2026, 4, 31, -1, -1, -1}, false, false, ""},
      {"lenient: 31 April is cut to the 30th", {2026, 4, 31, -1, -1, -1}, true, true, "30.04.2026 10:30:00"},
      {"lenient: month 13 is 12", {2026, 13, 5, -1, -1, -1}, true, true, "05.12.2026 10:30:00"},
      {"strict: a missing day fails", {2026, 4, -1, -1, -1, -1}, false, false, ""},
      {"lenient: a missing day is today's", {2026, 4, -1, -1, -1, -1}, true, true, "15.04.2026 10:30:00"},
      {"lenient: year above 9999", {12000, 1, 1, -1, -1, -1}, true, true, "01.01.9999 10:30:00"},
  };
  for (const TCase& c : cases) {
    Variant v;
    EXPECT_EQ(ComposeDateTimeEh(c.Parts, date, base, c.Lenient, today, v), c.Ok) << c.What;
    const String got = v.IsNull() ? String() : FormatDateTime("dd.mm.yyyy hh:nn:ss", v.ToDateTime());
    EXPECT_EQ(got, c.Result) << c.What;
  }
  // A time edit: hour 25 is 23 when lenient; the date comes from the base.
  const TDateTimeLayoutEh time = BuildDateTimeLayoutEh("HH:NN:SS");
  Variant v;
  // Hour 25 is clamped to 23 and minute 70 to 59, while second 5 is kept. The date 29.02.2020
  // comes from the base.
  ASSERT_TRUE(ComposeDateTimeEh({-1, -1, -1, 25, 70, 5, }, time, base, true, today, v));
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", v.ToDateTime()), "29.02.2020 23:59:05");
  // A Null base starts from 1900-01-01.
  ASSERT_TRUE(ComposeDateTimeEh({-1, -1, -1, 8, 0, 0}, time, Null(), false, today, v));
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", v.ToDateTime()), "01.01.1900 08:00:00");
}

// The element under the caret is stepped with wrap-around, and start and length are set to select
// it. The day wraps within the month's days, so 01 May down gives 31, and the year 0001 down gives
// 9999. The returned start is zero-based: the year of DD/MM/YYYY selects 6,4.
TEST(DateTimeStep, TheElementUnderTheCaretWraps) {
  struct TCase {
    const char* Format;
    const char* Text;
    int Caret;
    bool Up;
    const char* Result;
    int SelStart, SelLength;
  } cases[] = {
      {"DD/MM/YYYY", "31.05.2026", 0, true, "01.05.2026", 0, 2},
      {"DD/MM/YYYY", "01.05.2026", 1, false, "31.05.2026", 0, 2},
      {"DD/MM/YYYY", "01.05.0001", 7, false, "01.05.9999", 6, 4},
      {"DD/MM/YYYY", "01.12.2026", 3, true, "01.01.2026", 3, 2},
      // On the separator the element to its right is stepped.
      {"DD/MM/YYYY", "01.12.2026", 2, false, "01.11.2026", 3, 2},
      // A two-digit year wraps within its digits.
      {"DD/MM/YY", "01.12.99", 6, true, "01.12.00", 6, 2},
      {"DD/MM/YY", "01.12.00", 6, false, "01.12.99", 6, 2},
      {"HH:NN:SS", "23:59:59", 0, true, "00:59:59", 0, 2},
      {"HH:NN:SS", "23:59:59", 4, true, "23:00:59", 3, 2},
      {"DD/MM/YYYY", "  .05.2026", 0, true, "01.05.2026", 0, 2},
  };
  for (const TCase& c : cases) {
    String text = c.Text;
    int start = c.Caret, length = 0;
    ASSERT_TRUE(IncrementDateTimeElementEh(c.Format, text, start, length, c.Up)) << c.Format << " " << c.Text;
    EXPECT_EQ(text, c.Result) << c.Format << " " << c.Text;
    EXPECT_EQ(start, c.SelStart) << c.Text;
    EXPECT_EQ(length, c.SelLength) << c.Text;
  }
  String text = "01.05.2026 x";
  int start = 11, length = 0;
  // Caret 11 is on the escaped literal x, so nothing is stepped and the text is unchanged.
  EXPECT_FALSE(IncrementDateTimeElementEh("DD/MM/YYYY \\x", text, start, length, true)) << "on a literal";
  EXPECT_EQ(text, "01.05.2026 x");
  // A caret at the very end steps the last element.
  text = "01.05.2026";
  start = 10;
  ASSERT_TRUE(IncrementDateTimeElementEh("DD/MM/YYYY", text, start, length, true));
  EXPECT_EQ(text, "01.05.2027");
}

// ---- the control ----

TEST(DateTimeEdit, ShowsAndGivesTheFixedDateText) {
  InitializeForms();
  TDBDateTimeEditEh edit(nullptr);
  EXPECT_EQ(edit.GetEditFormat(), "DD/MM/YYYY");
  EXPECT_TRUE(edit.GetValue().IsNull());
  edit.SetValue(Variant(EncodeDate(2026, 3, 9)));
  EXPECT_EQ(edit.GetText(), "09.03.2026");
  edit.SetText("31.12.2025");
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy", edit.GetValue().ToDateTime()), "31.12.2025");
  // With no data source, the value set through the text is read back from the data link's
  // data-independent value.
  EXPECT_EQ(edit.GetDataLink()->GetDataIndependentValue().ToDateTime(), EncodeDate(2025, 12, 31));
  // An impossible date given as text throws, rather than being cut to the month's end as a typed
  // date is on exit.
  EXPECT_EQ(MessageOf([&] { edit.SetText("31.02.2025"); }), "Invalid datetime: \"31.02.2025\"");
  edit.SetText("");
  EXPECT_TRUE(edit.GetValue().IsNull());
  EXPECT_TRUE(edit.GetDataLink()->GetDataIndependentValue().IsNull()) << "a blank text posts Null";
}

// The time edit shows only the stored time. Setting its text writes the field with no explicit
// Post, and the stored date 01.07.2024 survives.
TEST(DateTimeEdit, ATimeEditKeepsTheStoredDateWhenPosting) {
  InitializeForms();
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add("At", ftDateTime);
  t.CreateDataSet();
  t.Append();
  t.FieldByName("At")->SetAsVariant(Variant(EncodeDateTime(2024, 7, 1, 9, 15, 0, 0)));
  t.Post();
  TDataSource src(nullptr);
  src.SetDataSet(&t);
  TDBDateTimeEditEh edit(nullptr);
  edit.SetKind(dtkTimeEh);
  edit.SetDataSource(&src);
  edit.SetDataField("At");
  EXPECT_EQ(edit.GetText(), "09:15:00");
  edit.SetText("18:40:30");
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", t.FieldByName("At")->GetAsDateTime()), "01.07.2024 18:40:30");
}

// Today is fixed so that completion is predictable. Typing 3104 fills only the day and the month.
// On exit, 31 April is cut to the 30th and the year comes from Today.
TEST(DateTimeEdit, TypingAPartialDateIsCompletedOnExit) {
  TEditForm f;
  auto* edit = new TDBDateTimeEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->Today = [] { return EncodeDate(2026, 6, 15); };
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  // The second control sits below the edit and gives the focus somewhere to go, which triggers the
  // completion.
  other->SetTop(40);
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  edit->SetSelStart(0);
  TypeText(edit, "3104");
  EXPECT_EQ(edit->GetText(), "31.04.    ");
  EXPECT_TRUE(edit->GetValue().IsNull()) << "no date while typing";
  ASSERT_TRUE(f.Focus(other));
  EXPECT_EQ(edit->GetText(), "30.04.2026");
  EXPECT_EQ(edit->GetDataLink()->GetDataIndependentValue().ToDateTime(), EncodeDate(2026, 4, 30));
}

// Up at caret 0 steps the day from 31 to 01, and the value follows at once. Typing "." in the day
// jumps to the month and selects it, and Down then wraps January to December without changing the
// year.
TEST(DateTimeEdit, UpAndDownStepTheElementAndTheSeparatorJumps) {
  TEditForm f;
  auto* edit = new TDBDateTimeEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  f.Show();
  edit->SetValue(Variant(EncodeDate(2026, 1, 31)));
  ASSERT_TRUE(f.Focus(edit));
  edit->SetSelStart(0);
  SendKey(edit, Qt::Key_Up);
  EXPECT_EQ(edit->GetText(), "01.01.2026");
  EXPECT_EQ(edit->GetValue().ToDateTime(), EncodeDate(2026, 1, 1));
  edit->SetSelStart(0);
  TypeText(edit, ".");
  EXPECT_EQ(edit->GetSelStart(), 3) << "the month is selected";
  EXPECT_EQ(edit->GetSelLength(), 2);
  SendKey(edit, Qt::Key_Down);
  EXPECT_EQ(edit->GetText(), "01.12.2026");
}

// Alt+Down opens the calendar, on Today for a Null value. Right moves one day, from 15 to 16, and
// Enter accepts it. The closes vector records the accept flag of each close: true for Enter, then
// false for Escape and for the message.
TEST(DateTimeEdit, TheCalendarClosesWithAndWithoutAccepting) {
  TEditForm f;
  auto* edit = new TDBDateTimeEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetBounds(10, 10, 120, 22);
  edit->Today = [] { return EncodeDate(2026, 6, 15); };
  std::vector<bool> closes;
  edit->OnCloseUp = [&](TObject*, bool accept) { closes.push_back(accept); };
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  // A Null value: the calendar opens on today and an accepted day has no time of day.
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  ASSERT_TRUE(edit->GetDroppedDown());
  ASSERT_NE(edit->GetCalendar(), nullptr);
  EXPECT_EQ(edit->GetCalendar()->GetDate(), EncodeDate(2026, 6, 15));
  SendKey(edit, Qt::Key_Right);  // the arrows move the calendar's day
  PressEnter(edit);
  EXPECT_FALSE(edit->GetDroppedDown());
  EXPECT_EQ(edit->GetText(), "16.06.2026");
  // Escape closes without taking the day.
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  ASSERT_TRUE(edit->GetDroppedDown());
  SendKey(edit, Qt::Key_Right);
  PressEscape(edit);
  EXPECT_FALSE(edit->GetDroppedDown());
  EXPECT_EQ(edit->GetText(), "16.06.2026");
  // Message 1125 to the calendar closes it without accepting.
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  edit->GetCalendar()->Perform(WM_USER_CLOSEUP, 0, 0);
  EXPECT_FALSE(edit->GetDroppedDown());
  EXPECT_EQ(closes, (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(f.Focus(edit));
}

// Accepting a calendar day in a date-time edit replaces only the date: 20 February keeps 14:05:06.
// DropDown and CloseUp work without the form being shown.
TEST(DateTimeEdit, AnAcceptedDayKeepsTheTimeOfDay) {
  InitializeForms();
  TDBDateTimeEditEh edit(nullptr);
  edit.SetKind(dtkDateTimeEh);
  edit.SetValue(Variant(EncodeDateTime(2026, 2, 3, 14, 5, 6, 0)));
  edit.DropDown();
  edit.GetCalendar()->SetDate(EncodeDate(2026, 2, 20));
  edit.CloseUp(true);
  EXPECT_EQ(edit.GetText(), "20.02.2026 14:05:06");
}

// A press on the edit's own drop-down button leaves the calendar open, even when the release lands
// outside it at (-50,-50). A button-down on another control closes it.
TEST(DateTimeEdit, APressOnAnotherControlClosesTheCalendar) {
  TEditForm f;
  auto* edit = new TDBDateTimeEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  auto* panel = new TPanel(f.Form.get());
  panel->SetParent(f.Form.get());
  panel->SetBounds(200, 100, 50, 50);
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  edit->DropDown();
  ASSERT_TRUE(edit->GetDroppedDown());
  edit->GetButtonControl(0)->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));  // its own button: stays
  edit->GetButtonControl(0)->Perform(WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));
  EXPECT_TRUE(edit->GetDroppedDown());
  panel->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(edit->GetDroppedDown());
}

}  // namespace
