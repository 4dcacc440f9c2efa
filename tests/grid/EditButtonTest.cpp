// Edit buttons: default sizes, the pressed half of the up-down pair, auto-repeat driven by a
// fake clock, and the face cache of the painter.
#include <gtest/gtest.h>

#include "grid/ToolCtrlsEh.h"
#include "ui/Graphics.h"

namespace {

TEST(EditButton, Sizes) {
  EXPECT_EQ(FlatButtonWidthForTextHeight(16), 11);  // 10.67 rounds to 11, already odd
  EXPECT_EQ(FlatButtonWidthForTextHeight(15), 11);  // 10 is raised to be odd
  EXPECT_EQ(FlatButtonWidthForTextHeight(40), 17);  // never wider than the scroll bar
  EXPECT_EQ(DefaultEditButtonHeight(11, true), 16);
  EXPECT_EQ(DefaultEditButtonHeight(13, true), 20);
  EXPECT_EQ(DefaultEditButtonHeight(13, false), 13);
}

TEST(EditButton, UpDownHalves) {
  // 21 rows: 10 top, one middle row, 10 bottom; 20 rows: two halves of 10.
  EXPECT_EQ(UpDownButtonHalf(9, 21), 1);
  EXPECT_EQ(UpDownButtonHalf(10, 21), 0);
  EXPECT_EQ(UpDownButtonHalf(11, 21), 0);
  EXPECT_EQ(UpDownButtonHalf(12, 21), 2);
  EXPECT_EQ(UpDownButtonHalf(9, 20), 1);
  EXPECT_EQ(UpDownButtonHalf(11, 20), 2);
}

TEST(EditButton, HeldSpinButtonRepeats) {
  TEditButtonRepeaterEh r;
  std::vector<bool> fired;
  r.OnDown = [&](bool top, bool&) { fired.push_back(top); };
  r.Press(true, true);  // up-down styles repeat by default
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(r.Interval(), 400);
  r.Tick(true);
  EXPECT_EQ(r.Interval(), 100);
  r.Tick(true);
  r.Tick(true);
  EXPECT_EQ(fired.size(), 4u);
  r.Tick(false);  // released look: no fire
  EXPECT_EQ(fired.size(), 4u);
  r.Release();
  r.Tick(true);
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_FALSE(r.Running());
}

TEST(EditButton, DropDownFiresOnceUnlessAsked) {
  TEditButtonRepeaterEh r;
  int n = 0;
  r.OnDown = [&](bool, bool&) { ++n; };
  r.Press(true, false);
  r.Tick(true);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(r.Running());
  TEditButtonRepeaterEh asks;
  int m = 0;
  asks.OnDown = [&](bool, bool& ar) {
    ++m;
    ar = m < 3;  // asks for repeat twice, then stops
  };
  asks.Press(true, false);
  asks.Tick(true);
  asks.Tick(true);
  asks.Tick(true);
  EXPECT_EQ(m, 3);
  EXPECT_FALSE(asks.Running());
}

TEST(EditButton, FacesAreRenderedOnceAndCached) {
  ClearButtonsBitmapCache();
  TBitmap target(40, 40);
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clWindow, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  PaintButtonControlEh(target.GetCanvas(), TRect(20, 0, 37, 21), clWindow, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  EXPECT_EQ(ButtonsBitmapCacheCount(), 1);
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clWindow, bcsUpDownEh, 1, false, false, true,
                       cbUnchecked);
  EXPECT_EQ(ButtonsBitmapCacheCount(), 2);
  // The odd middle row of a raised up-down face is the host's colour.
  auto px = [&](int x, int y) { return TColor(ColorToRGB(target.GetCanvas()->GetPixel(x, y))); };
  // Another host colour gets its own face: the middle row shows that colour.
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clRed, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  EXPECT_EQ(px(8, 10), TColor(ColorToRGB(clRed)));
  UseButtonsBitmapCache = false;
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clBlue, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  UseButtonsBitmapCache = true;
  EXPECT_EQ(px(8, 10), TColor(ColorToRGB(clBlue)));
  ClearButtonsBitmapCache();
  EXPECT_EQ(ButtonsBitmapCacheCount(), 0);
}

}  // namespace

#include "classes/Collection.h"
#include "ui/Forms.h"

namespace {

TEST(EditButtonModel, NumGlyphsClampAndChangeNotification) {
  TEditButtonsEh buttons(nullptr);
  std::vector<TEditButtonEh*> changed;
  TEditButtonEh* b = buttons.Add();
  b->OnChangedInternal = [&](TEditButtonEh* item) { changed.push_back(item); };
  b->SetNumGlyphs(0);
  EXPECT_EQ(b->GetNumGlyphs(), 1);
  EXPECT_TRUE(changed.empty());  // 0 became 1: no change
  b->SetNumGlyphs(9);
  EXPECT_EQ(b->GetNumGlyphs(), 4);
  EXPECT_EQ(changed.size(), 1u);
  b->SetNumGlyphs(4);
  EXPECT_EQ(changed.size(), 1u);
  b->SetStyle(ebsEllipsisEh);
  EXPECT_EQ(changed.size(), 2u);
}

TEST(EditButtonModel, PresetKindsAndAssign) {
  TVisibleEditButtonEh v(static_cast<TWinControl*>(nullptr));
  EXPECT_TRUE(v.GetVisible());
  EXPECT_EQ(v.GetShortCut(), 32808);
  TDropDownEditButtonEh d(static_cast<TWinControl*>(nullptr));
  EXPECT_FALSE(d.GetVisible());
  EXPECT_EQ(d.GetShortCut(), 32808);
  TEditButtonEh plain(static_cast<TWinControl*>(nullptr));
  int clicks = 0;
  v.OnClick = [&](TObject*, bool& handled) {
    ++clicks;
    handled = true;
  };
  v.SetWidth(15);
  plain.Assign(&v);
  EXPECT_EQ(plain.GetWidth(), 15);
  EXPECT_TRUE(plain.GetVisible());
  bool handled = false;
  plain.Click(&plain, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(clicks, 1);
}

struct TestButton : TEditButtonControlEh {
  using TEditButtonControlEh::TEditButtonControlEh;
  using TEditButtonControlEh::MouseDown;
  using TEditButtonControlEh::MouseMove;
  using TEditButtonControlEh::MouseUp;
};

TEST(EditButtonControl, SpinPressRepeatsAndOtherHalfReleases) {
  InitializeForms();
  TForm form(nullptr);
  auto* b = new TestButton(&form);
  static_cast<TControl*>(b)->SetParent(&form);
  b->SetBounds(0, 0, 17, 21);
  b->SetStyle(ebsUpDownEh);
  std::vector<bool> downs;
  b->OnDown = [&](TObject*, bool top, bool&, bool&) { downs.push_back(top); };
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  b->MouseDown(mbLeft, TShiftState{ssLeft}, 5, 3);  // top half
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_TRUE(downs[0]);
  EXPECT_EQ(b->GetDownButtonNum(), 1);
  EXPECT_TRUE(b->Repeater().Running());
  b->RepeatTimerTick();
  b->RepeatTimerTick();
  EXPECT_EQ(downs.size(), 3u);
  b->MouseUp(mbLeft, TShiftState(), 5, 3);
  EXPECT_FALSE(b->Repeater().Running());
  b->RepeatTimerTick();
  EXPECT_EQ(downs.size(), 3u);
}

}  // namespace
