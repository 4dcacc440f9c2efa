// Drop-down placement against a given work area, and the recent-values list model.
#include "StreamingTestSupport.h"
#include "classes/Strings.h"
#include "grid/base/ToolCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupPlacement, AboveOrBelowTheHost) {
  // TRect takes left, top, right, bottom here, since the first case expects the popup at Y 120,
  // the host's bottom. The room below a host is 800 minus its bottom, and the room above is its
  // top.
  const TRect work(0, 0, 1000, 800);
  struct TCase {
    const char* What;
    TRect Host;
    int Height;
    // Top and FinalHeight are what the call must leave in the returned point's Y and in the height
    // passed to it; Grip is the expected vertical grip side.
    int Top, FinalHeight;
    TSizeGripChangePosition Grip;
  } cases[] = {
      {"fits below", TRect(100, 100, 200, 120), 300, 120, 300, sgcpToBottom},
      {"200 below, 500 above: above at full height", TRect(100, 580, 200, 600), 300, 280, 300, sgcpToTop},
      {"100 below, 150 above: above, shrunk", TRect(100, 150, 200, 700), 300, 0, 150, sgcpToTop},
      {"150 below, 100 above: below, shrunk", TRect(100, 100, 200, 650), 300, 650, 150, sgcpToBottom},
  };
  // Case two: bottom 600 leaves 200 below but 580 above, so the popup goes above at 580 − 300 =
  // 280. Case three: host 150..700 has 100 below and 150 above, so it goes above at Y 0, cut to
  // 150. Case four: 150 below beats 100 above, so it stays below at 650, cut to 150.
  for (const TCase& c : cases) {
    // The width is fixed here. h is passed by reference so the call can shrink it, and the shrunk
    // value is checked against FinalHeight.
    int w = 150, h = c.Height;
    TSizeGripChangePosition vg, hg;
    // hg is filled as well, but it is only checked in the horizontal test.
    TPoint p = AlignDropDownRectInWorkArea(c.Host, work, w, h, daLeft, vg, hg);
    EXPECT_EQ(p.Y, c.Top) << c.What;
    EXPECT_EQ(h, c.FinalHeight) << c.What;
    EXPECT_EQ(vg, c.Grip) << c.What;
  }
}

TEST(PopupPlacement, Horizontally) {
  const TRect work(0, 0, 1000, 800);
  struct TCase {
    const char* What;
    TRect Host;
    int Width;
    TDropDownAlign Align;
    int X, FinalWidth;
    TSizeGripChangePosition Grip;
  } cases[] = {
      {"left aligned", TRect(100, 100, 200, 120), 150, daLeft, 100, 150, sgcpToRight},
      {"right aligned", TRect(100, 100, 200, 120), 150, daRight, 50, 150, sgcpToLeft},
      {"centred", TRect(100, 100, 200, 120), 150, daCenter, 75, 150, sgcpToRight},
      {"pushed in from the right edge", TRect(900, 100, 990, 120), 150, daLeft, 850, 150, sgcpToLeft},
      {"pushed in from the left edge", TRect(10, 100, 60, 120), 150, daRight, 0, 150, sgcpToRight},
      {"wider than the work area", TRect(100, 100, 200, 120), 1200, daLeft, 0, 1000, sgcpToLeft},
  };
  // For host 100..200, left aligned starts at 100 and right aligned ends at 200, so it starts at
  // 50. Centred puts the middle on 150, at 75. At host 900, left aligned would end at 1050, so it
  // moves to 1000 − 150 = 850. Right aligned to 60 would start at −90, so it moves to 0. A width
  // of 1200 is cut to 1000 at X 0.
  for (const TCase& c : cases) {
    // w is in-out: the call may cut it to the work area's width.
    int w = c.Width, h = 100;
    TSizeGripChangePosition vg, hg;
    TPoint p = AlignDropDownRectInWorkArea(c.Host, work, w, h, c.Align, vg, hg);
    EXPECT_EQ(p.X, c.X) << c.What;
    EXPECT_EQ(w, c.FinalWidth) << c.What;
    // The grip is expected on the left for right alignment and for a popup pushed left or cut. It
    // is on the right otherwise, centred included.
    EXPECT_EQ(hg, c.Grip) << c.What;
  }
}

// Copies the entries in list order so whole lists can be compared; index 0 is the oldest entry.
std::vector<String> Items(const TMRUListEh& l) {
  std::vector<String> r;
  for (int i = 0; i < l.GetItems()->GetCount(); ++i) r.push_back(l.GetItems()->Strings(i));
  return r;
}

TEST(RecentValues, AddMovesAndTrims) {
  TMRUListEh l;
  // With a limit of 3, the fourth Add drops "a" from the front: entries run from oldest first to
  // newest last.
  l.SetLimit(3);
  for (const char* s : {"a", "b", "c"}) l.Add(s);
  l.Add("d");
  EXPECT_EQ(Items(l), (std::vector<String>{"b", "c", "d"}));
  TMRUListEh m;
  m.SetLimit(3);
  for (const char* s : {"a", "b", "c"}) m.Add(s);
  m.Add("B");  // the stored spelling moves to the end
  EXPECT_EQ(Items(m), (std::vector<String>{"a", "c", "b"}));
  // A value made only of spaces is not added, so the count stays at 3.
  m.Add("  ");
  EXPECT_EQ(Items(m).size(), 3u);
  // Once the list is case sensitive, "B" no longer matches "b". It is appended, and the limit
  // pushes "a" out.
  m.SetCaseSensitive(true);
  m.Add("B");
  EXPECT_EQ(Items(m), (std::vector<String>{"c", "b", "B"}));
}

TEST(RecentValues, FilterByPrefix) {
  TMRUListEh l;
  for (const char* s : {"Москва", "мост", "Омск", "abc"}) l.Add(String::fromUtf8(s));
  TStringList dest;
  // The two entries starting with "мо" in either case match; "Омск" and "abc" do not.
  EXPECT_TRUE(l.FilterItemsTo(&dest, String::fromUtf8("мо")));
  EXPECT_EQ(dest.GetCount(), 2);
  // dest is refilled, not appended to: 2, then all 4, then 0, then 1.
  EXPECT_TRUE(l.FilterItemsTo(&dest, String()));
  EXPECT_EQ(dest.GetCount(), 4);
  l.OnFilterItem = [](TObject*, bool& accept) { accept = false; };
  l.FilterItemsTo(&dest, String());
  EXPECT_EQ(dest.GetCount(), 0);
  l.OnFilterItem = nullptr;
  l.KeyInQueue = [] { return true; };  // a key waits: stop after the first entry
  EXPECT_FALSE(l.FilterItemsTo(&dest, String()));
  EXPECT_EQ(dest.GetCount(), 1);
}

TEST(RecentValues, AssignCopiesAllButAutoAdd) {
  TMRUListEh a, b;
  a.Add("x");
  a.SetLimit(5);
  a.SetRows(3);
  a.SetAutoAdd(false);
  a.SetActive(true);
  b.Assign(&a);
  EXPECT_EQ(Items(b), std::vector<String>{"x"});
  EXPECT_EQ(b.GetLimit(), 5);
  EXPECT_EQ(b.GetRows(), 3);
  EXPECT_TRUE(b.GetActive());
  // b keeps its own AutoAdd of true even though a's is false.
  EXPECT_TRUE(b.GetAutoAdd());
}

TEST(MRUList, PublishedSettingsRoundTripAndDefaultsAreNotWritten) {
  RegisterToolCtrlsEhClasses();
  TMRUListEh plain;
  // A fresh list writes none of these names, so values left at their defaults are not stored.
  const QByteArray none = WritePropsOf(&plain);
  for (const char* name : {"AutoAdd", "Active", "CaseSensitive", "Limit", "Rows", "Items"})
    EXPECT_FALSE(none.contains(name)) << name;

  TMRUListEh list;
  list.SetAutoAdd(false);
  list.SetActive(true);
  list.SetCaseSensitive(true);
  list.SetLimit(3);
  list.SetRows(5);
  // A non-ASCII entry checks that item text survives the write and read unchanged.
  list.Add(QStringLiteral("Уставка"));
  list.Add(QStringLiteral("b"));
  TMRUListEh copy;
  ReadPropsInto(WritePropsOf(&list), &copy);
  EXPECT_FALSE(copy.GetAutoAdd());
  EXPECT_TRUE(copy.GetActive());
  EXPECT_TRUE(copy.GetCaseSensitive());
  EXPECT_EQ(copy.GetLimit(), 3);
  EXPECT_EQ(copy.GetRows(), 5);
  ASSERT_EQ(copy.GetItems()->GetCount(), 2);
  EXPECT_EQ(copy.GetItems()->Strings(0), QStringLiteral("Уставка"));
  EXPECT_EQ(copy.GetItems()->Strings(1), QStringLiteral("b"));
}

TEST(KeyItemsList, TellsTextsApartByCaseAndReportsChanges) {
  TStringListEh keys;
  int changes = 0;
  keys.OnChange = [&](TObject*) { ++changes; };
  keys.Add(QStringLiteral("Ab"));
  // Both spellings are kept as separate entries, and IndexOf tells them apart by case.
  keys.Add(QStringLiteral("ab"));
  EXPECT_EQ(keys.IndexOf(QStringLiteral("ab")), 1);
  EXPECT_EQ(keys.IndexOf(QStringLiteral("AB")), -1);
  // One change is reported for each Add.
  EXPECT_EQ(changes, 2);
}

// ---- swallowing the click that closed a popup ----

TEST(KillMouseUp, RemovesOnlyAPendingLeftPressOnTheControl) {
  InitializeForms();
  struct TPosted {
    UINT Msg;
    int X, Y;
  };
  struct TCase {
    const char* What;
    std::vector<TPosted> Queue;
    bool WindowItself;  // the two-argument form on the window itself
    bool Killed;
  } cases[] = {
      {"left press on the button", {{WM_LBUTTONDOWN, 35, 15}}, false, true},
      {"double click on the button", {{WM_LBUTTONDBLCLK, 40, 20}}, false, true},
      {"left press beside the button", {{WM_LBUTTONDOWN, 5, 5}}, false, false},
      {"a release in front stops the search", {{WM_LBUTTONUP, 35, 15}, {WM_LBUTTONDOWN, 35, 15}}, false, false},
      {"right press", {{WM_RBUTTONDOWN, 35, 15}}, false, false},
      {"nothing waiting", {}, false, false},
      {"the window itself, inside its client area", {{WM_LBUTTONDOWN, 5, 5}}, true, true},
      {"the window itself, outside its client area", {{WM_LBUTTONDOWN, 500, 5}}, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case builds its own form. The button is placed at 30,10 with size 17 by 21, so it spans
    // x 30..46 and y 10..30 in the form's client coordinates. Points 35,15 and 40,20 hit it; 5,5
    // misses.
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 120);
    auto* button = new TEditButtonControlEh(&form);
    static_cast<TControl*>(button)->SetParent(&form);
    button->SetBounds(30, 10, 17, 21);
    // The mouse messages are posted to the form, the button's parent, with client coordinates
    // packed in lParam.
    for (const TPosted& p : c.Queue) form.PostMessage(p.Msg, 0, MAKELPARAM(p.X, p.Y));
    const bool killed = c.WindowItself ? KillMouseUp(&form, form.GetClientRect()) : KillMouseUp(button);
    EXPECT_EQ(killed, c.Killed);
    int left = 0;
    TMessage m;
    while (PeekMessage(&m, &form, 0, 0, PM_REMOVE)) ++left;
    // A kill removes exactly one message. When a release comes first, both messages stay.
    EXPECT_EQ(left, int(c.Queue.size()) - (c.Killed ? 1 : 0));
  }
}

}  // namespace
