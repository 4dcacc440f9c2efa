// Edit buttons: default sizes, the pressed half of the up-down pair, auto-repeat driven by a
// fake clock, and the face cache of the painter.
#include "grid/base/ToolCtrlsEh.h"
#include "system/ValueLimits.h"
#include "ui/Graphics.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The existing comments imply a width of two thirds of the text height, made odd and capped. 16
// gives 10.67, rounded to 11. 15 gives exactly 10, raised to 11. 40 would give 26.67 but stops at
// 17. The height checks show that the flag matters: 13 with true gives 20, and 13 with false stays
// 13.
TEST(EditButton, Sizes) {
  EXPECT_EQ(FlatButtonWidthForTextHeight(16), 11);  // 10.67 rounds to 11, already odd
  EXPECT_EQ(FlatButtonWidthForTextHeight(15), 11);  // 10 is raised to be odd
  EXPECT_EQ(FlatButtonWidthForTextHeight(40), 17);  // never wider than the scroll bar
  EXPECT_EQ(DefaultEditButtonHeight(11, true), 16);
  EXPECT_EQ(DefaultEditButtonHeight(13, true), 20);
  EXPECT_EQ(DefaultEditButtonHeight(13, false), 13);
}

// FlatButtonWidth is a global filled once at start-up. Recomputing it now must give the same
// value, and that value keeps the two rules the pure function shows: it is odd, and it is no wider
// than the platform's vertical scroll bar.
TEST(EditButton, FlatWidthIsMeasuredWhenTheApplicationStarts) {
  // The application of the test run exists: the width follows the platform's screen font.
  EXPECT_EQ(FlatButtonWidth, GetDefaultFlatButtonWidth());
  EXPECT_EQ(FlatButtonWidth % 2, 1);
  EXPECT_LE(FlatButtonWidth, GetSystemMetrics(SM_CXVSCROLL));
}

// UpDownButtonHalf takes a row and the button's height. It returns 1 for the top half, 2 for the
// bottom half, and 0 for the rows these probes place between them.
TEST(EditButton, UpDownHalves) {
  // 21 rows: 10 top, one middle row, 10 bottom; 20 rows: two halves of 10.
  EXPECT_EQ(UpDownButtonHalf(9, 21), 1);
  EXPECT_EQ(UpDownButtonHalf(10, 21), 0);
  EXPECT_EQ(UpDownButtonHalf(11, 21), 0);
  EXPECT_EQ(UpDownButtonHalf(12, 21), 2);
  // With an even height, the probes just above and just below the centre fall straight into the
  // two halves.
  EXPECT_EQ(UpDownButtonHalf(9, 20), 1);
  EXPECT_EQ(UpDownButtonHalf(11, 20), 2);
}

// The repeater fires OnDown once on Press, then again on each tick while it runs. The interval
// starts long and shortens after the first tick, so a held spin button waits before it repeats
// quickly.
TEST(EditButton, HeldSpinButtonRepeats) {
  TEditButtonRepeaterEh r;
  std::vector<bool> fired;
  r.OnDown = [&](bool top, bool&) { fired.push_back(top); };
  r.Press(true, true);  // up-down styles repeat by default
  // Press alone fires, so there is one call before any tick.
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(r.Interval(), 400);
  r.Tick(true);
  EXPECT_EQ(r.Interval(), 100);
  r.Tick(true);
  r.Tick(true);
  // One press plus three ticks gives 1 + 3 = 4 calls.
  EXPECT_EQ(fired.size(), 4u);
  r.Tick(false);  // released look: no fire
  EXPECT_EQ(fired.size(), 4u);
  // After Release a tick is ignored and the repeater reports that it has stopped.
  r.Release();
  r.Tick(true);
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_FALSE(r.Running());
}

// With repeat off (second argument false), only the press fires and the first tick ends the
// repeater. The handler can still ask for more fires through its bool& argument.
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
  // Trace: the press makes m 1 and asks again, the first tick makes m 2 and asks again, and the
  // second tick makes m 3 and stops. The third tick therefore fires nothing.
  asks.Press(true, false);
  asks.Tick(true);
  asks.Tick(true);
  asks.Tick(true);
  EXPECT_EQ(m, 3);
  EXPECT_FALSE(asks.Running());
}

TEST(EditButton, FacesAreRenderedOnceAndCached) {
  // The cache is process-wide, so it is emptied first to make the counts below exact.
  ClearButtonsBitmapCache();
  TBitmap target(40, 40);
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clWindow, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  PaintButtonControlEh(target.GetCanvas(), TRect(20, 0, 37, 21), clWindow, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  // Two faces with the same style, size, colour and state at different places share one entry, so
  // the position is not part of what tells faces apart.
  EXPECT_EQ(ButtonsBitmapCacheCount(), 1);
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clWindow, bcsUpDownEh, 1, false, false, true,
                       cbUnchecked);
  // A held half (down 1) is a different face, so a second entry appears.
  EXPECT_EQ(ButtonsBitmapCacheCount(), 2);
  // The odd middle row of a raised up-down face is the host's colour.
  auto px = [&](int x, int y) { return TColor(ColorToRGB(target.GetCanvas()->GetPixel(x, y))); };
  // Another host colour gets its own face: the middle row shows that colour.
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clRed, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  // Pixel (8,10) lies on the middle row of a 21-row face whose left edge is at 0.
  EXPECT_EQ(px(8, 10), TColor(ColorToRGB(clRed)));
  // UseButtonsBitmapCache is a global switch, and the direct paint must show the host colour in
  // the same way. The switch is set back at once because the later checks and tests rely on the
  // cache being on.
  UseButtonsBitmapCache = false;
  PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, 21), clBlue, bcsUpDownEh, 0, false, false, true,
                       cbUnchecked);
  UseButtonsBitmapCache = true;
  EXPECT_EQ(px(8, 10), TColor(ColorToRGB(clBlue)));
  ClearButtonsBitmapCache();
  // Clearing the cache drops every face, whatever style or colour made it.
  EXPECT_EQ(ButtonsBitmapCacheCount(), 0);
}

// A face larger than a button usually is goes straight onto the canvas, as the faces painted
// without the cache do: the cache would keep its pixels for good.
TEST(EditButton, ALargeFaceIsPaintedStraightAndNotKept) {
  // Each style paints a 280 x 180 face twice, once with the cache on and once with it off. The
  // cache must stay empty, and the two bitmaps must match pixel for pixel.
  for (TDrawButtonControlStyleEh style : {bcsDropDownEh, bcsUpDownEh, bcsEllipsisEh, bcsCheckboxEh}) {
    SCOPED_TRACE(int(style));
    ClearButtonsBitmapCache();
    TBitmap cached(300, 200), direct(300, 200);
    PaintButtonControlEh(cached.GetCanvas(), TRect(10, 10, 290, 190), clWindow, style, 0, false, false, true,
                         cbUnchecked);
    EXPECT_EQ(ButtonsBitmapCacheCount(), 0);
    UseButtonsBitmapCache = false;
    PaintButtonControlEh(direct.GetCanvas(), TRect(10, 10, 290, 190), clWindow, style, 0, false, false, true,
                         cbUnchecked);
    UseButtonsBitmapCache = true;
    EXPECT_TRUE(cached.Image() == direct.Image());
  }
  // One at the largest size a window may have paints the part its canvas holds.
  TBitmap target(64, 64);
  // The rectangle spans kMaxControlExtent in both directions and starts off the canvas. Only its
  // overlap with the 64 x 64 bitmap is drawn, and (30,30), inside that overlap, shows the button
  // face colour.
  PaintButtonControlEh(target.GetCanvas(), TRect(-kMaxControlExtent / 2, -10, kMaxControlExtent / 2, kMaxControlExtent),
                       clWindow, bcsDropDownEh, 1, false, false, true, cbUnchecked);
  EXPECT_EQ(ButtonsBitmapCacheCount(), 0);
  EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixel(30, 30)), ColorToRGB(clBtnFace));
}

// Each case paints a 17-pixel-wide face onto a bitmap of exactly that size, then checks chosen
// pixels: the frame or edge colours, and the middle row of the spin pair.
TEST(EditButton, FlatFacesKeepTheirBorderPixel) {
  // Host colour lime on a fuchsia canvas; a 17 x 21 face at the origin.
  const TColor host = clLime;
  struct TProbe {
    int X, Y;
    TColor Expected;
  };
  struct TCase {
    const char* What;
    TDrawButtonControlStyleEh Style;
    int Down;
    bool Flat, Active;
    int Height;
    std::vector<TProbe> Probes;
  } cases[] = {
      {"flat inactive drop-down: a frame in the host colour", bcsDropDownEh, 0, true, false, 21,
       {{0, 0, host}, {8, 0, host}, {0, 10, host}, {16, 10, host}, {8, 20, host}, {16, 20, host}}},
      {"flat inactive ellipsis", bcsEllipsisEh, 0, true, false, 21, {{0, 0, host}, {16, 10, host}, {8, 20, host}}},
      {"flat hot drop-down: raised edge", bcsDropDownEh, 0, true, true, 21,
       {{0, 0, clBtnHighlight}, {8, 0, clBtnHighlight}, {16, 20, clBtnShadow}, {8, 20, clBtnShadow}}},
      {"flat hot drop-down held: sunken edge", bcsDropDownEh, 1, true, true, 21,
       {{0, 0, clBtnShadow}, {8, 0, clBtnShadow}, {16, 20, clBtnHighlight}}},
      {"flat hot spin pair: an edge per half, the middle row in the host colour", bcsUpDownEh, 0, true, true, 21,
       {{0, 0, clBtnHighlight}, {8, 9, clBtnShadow}, {8, 10, host}, {0, 11, clBtnHighlight}, {8, 20, clBtnShadow}}},
      {"raised spin pair, odd height: one middle row", bcsUpDownEh, 0, false, false, 21,
       {{0, 10, host}, {16, 10, host}}},
      {"flat inactive check box: the square's ring in the host colour, a shadow frame inside", bcsCheckboxEh, 0,
       true, false, 21, {{0, 2, host}, {16, 18, host}, {8, 2, host}, {1, 3, clBtnShadow}, {15, 17, clBtnShadow}}},
      {"flat hot check box: sunken ring, a face-coloured frame inside", bcsCheckboxEh, 0, true, true, 21,
       {{0, 2, clBtnShadow}, {16, 18, clBtnHighlight}, {1, 3, clBtnFace}}},
  };
  // Every case runs once through the cache and once directly, so both paths must give the same
  // pixels.
  for (bool cached : {true, false}) {
    UseButtonsBitmapCache = cached;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (cached ? " (cached)" : " (direct)"));
      TBitmap target(17, c.Height);
      // Fuchsia differs from the host colour and from every system colour probed, so any pixel the
      // painter skipped fails its probe.
      target.GetCanvas()->FillRectColor(TRect(0, 0, 17, c.Height), clFuchsia);
      PaintButtonControlEh(target.GetCanvas(), TRect(0, 0, 17, c.Height), host, c.Style, c.Down, c.Flat, c.Active,
                           true, cbUnchecked);
      for (const TProbe& p : c.Probes)
        EXPECT_EQ(ColorToRGB(target.GetCanvas()->GetPixel(p.X, p.Y)), ColorToRGB(p.Expected))
            << "pixel " << p.X << "," << p.Y;
      // The painter must leave no clipping region on the caller's canvas, whichever path it took.
      EXPECT_FALSE(target.GetCanvas()->HasClip());
    }
  }
  // The switch is global, so it is put back on before the rest of this test and the tests that
  // follow.
  UseButtonsBitmapCache = true;
  // An even raised spin pair has no middle row: its halves meet.
  TBitmap even(17, 20);
  even.GetCanvas()->FillRectColor(TRect(0, 0, 17, 20), clFuchsia);
  PaintButtonControlEh(even.GetCanvas(), TRect(0, 0, 17, 20), host, bcsUpDownEh, 0, false, false, true, cbUnchecked);
  // Column 0 is checked on all 20 rows. None may be the host colour, so no row is left between the
  // two halves.
  for (int y = 0; y < 20; ++y) EXPECT_NE(ColorToRGB(even.GetCanvas()->GetPixel(0, y)), ColorToRGB(host)) << y;
}

}  // namespace

#include "classes/Collection.h"
#include "ui/Forms.h"

namespace {

// SetNumGlyphs holds 0 up to 1 and 9 down to 4. It notifies OnChangedInternal only when the stored
// value really changes, and a style change notifies too.
TEST(EditButtonModel, NumGlyphsClampAndChangeNotification) {
  TEditButtonsEh buttons(nullptr);
  std::vector<TEditButtonEh*> changed;
  TEditButtonEh* b = buttons.Add();
  b->OnChangedInternal = [&](TEditButtonEh* item) { changed.push_back(item); };
  b->SetNumGlyphs(0);
  EXPECT_EQ(b->GetNumGlyphs(), 1);
  EXPECT_TRUE(changed.empty());  // 0 became 1: no change
  // 9 is held to 4, which differs from the starting 1, so one notice follows.
  b->SetNumGlyphs(9);
  EXPECT_EQ(b->GetNumGlyphs(), 4);
  EXPECT_EQ(changed.size(), 1u);
  // Setting the value it already holds sends no notice.
  b->SetNumGlyphs(4);
  EXPECT_EQ(changed.size(), 1u);
  b->SetStyle(ebsEllipsisEh);
  EXPECT_EQ(changed.size(), 2u);
}

// The collection's OnChangedInternal fires once per Add. It fires only after the new item is
// counted and already carries the preset of the item class given to the collection: visible, with
// shortcut 32808.
TEST(EditButtonModel, TheCollectionHearsOfANewItemOnlyWhenItIsComplete) {
  TEditButtonsEh buttons(nullptr, TCollectionItemClass::Of<TVisibleEditButtonEh>());
  struct TSeen {
    int Count;
    bool Visible;
    int ShortCut;
  };
  std::vector<TSeen> seen;
  buttons.OnChangedInternal = [&](TEditButtonEh*) {
    // The handler reads the last item, so a notice sent too early would show a stale count or an
    // item not yet set up.
    TEditButtonEh* last = buttons.GetEditButton(buttons.GetCount() - 1);
    seen.push_back({buttons.GetCount(), last->GetVisible(), last->GetShortCut()});
  };
  buttons.Add();
  buttons.Add();
  ASSERT_EQ(seen.size(), 2u);  // one notice per item
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Count, int(i) + 1);
    EXPECT_TRUE(seen[i].Visible);
    EXPECT_EQ(seen[i].ShortCut, 32808);
  }
}

// Among the checked values, the two preset classes differ only in Visible. Assign copies the
// width, the visibility and the OnClick handler, so clicking the plain copy runs the handler set
// on v.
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

// Re-exports the protected mouse and paint methods so the tests can call them directly, without
// real input.
struct TTestButton : TEditButtonControlEh {
  using TEditButtonControlEh::TEditButtonControlEh;
  using TEditButtonControlEh::MouseDown;
  using TEditButtonControlEh::MouseMove;
  using TEditButtonControlEh::MouseUp;
  using TEditButtonControlEh::Paint;
};

// A press in the top half fires OnDown with top set to true, marks button 1 as down and starts the
// repeater. Each RepeatTimerTick adds one fire (1 + 2 = 3). MouseUp stops the repeater, so a later
// tick adds none.
TEST(EditButtonControl, SpinPressRepeatsAndOtherHalfReleases) {
  InitializeForms();
  TForm form(nullptr);
  auto* b = new TTestButton(&form);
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

// A canvas recorder captures the drawing calls of one Paint. Flat buttons clip to the inner
// rectangle 1,1,16,20 and draw their own border last, over the whole 17 x 21 bounds. A raised
// button leaves its border to its own face.
TEST(EditButtonControl, FlatGlyphButtonDrawsItsOwnBorder) {
  InitializeForms();
  struct TCase {
    const char* What;
    bool Flat, Active, Down;
    const char* Border;  // the last call, over the whole button
  } cases[] = {
      {"flat, inactive: a frame in the host colour", true, false, false, "FrameRect 0,0,17,21"},
      {"flat, hot: raised", true, true, false, "DrawEdge 0,0,17,21 edge=4 "},
      {"flat, hot and held down: sunken", true, true, true, "DrawEdge 0,0,17,21 edge=2 "},
      {"raised button: the speed button's own face", false, false, false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TForm form(nullptr);
    // Yellow is the host colour an inactive flat frame must use; it appears as #FFFF00 in the
    // recorded call.
    form.SetColor(clYellow);
    auto* b = new TTestButton(&form);
    static_cast<TControl*>(b)->SetParent(&form);
    b->SetBounds(0, 0, 17, 21);
    b->SetStyle(ebsGlyphEh);
    b->SetFlat(c.Flat);
    b->SetActive(c.Active);
    // SetAlwaysDown makes the button paint as held down.
    if (c.Down) b->SetAlwaysDown(true);
    TCanvasRecorder rec;
    b->GetCanvas()->SetRecorder(&rec);
    b->Paint();
    // The recorder is detached before the checks, so the canvas keeps no pointer to the local
    // recorder.
    b->GetCanvas()->SetRecorder(nullptr);
    ASSERT_FALSE(rec.Calls.empty());
    const String calls = rec.Joined();
    // The inner clip appears exactly when the button is flat.
    EXPECT_EQ(calls.contains(QStringLiteral("IntersectClipRect 1,1,16,20")), c.Flat) << calls.toStdString();
    if (c.Border) {
      EXPECT_TRUE(rec.Calls.back().startsWith(QString::fromLatin1(c.Border))) << calls.toStdString();
      if (!c.Active) {
        EXPECT_TRUE(rec.Calls.back().contains(QStringLiteral("color=#FFFF00"))) << calls.toStdString();
      }
    }
    // The clip set for the border must be gone once Paint returns.
    EXPECT_FALSE(b->GetCanvas()->HasClip());
  }
}

}  // namespace

// ---- actions, the drop-down menu and form resources ----

#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "ui/ActnList.h"
#include "ui/Menus.h"

/// A single button and a collection of buttons owned by a component, as edits hold them (outside
/// the unnamed namespace: form text names its class).
class TEditButtonsTestHost : public TComponent {
  // Form text reads and writes the two properties. The setters Assign into the owned members, so
  // the objects the getters return stay the same for the host's whole life.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TVisibleEditButtonEh* EditButton READ GetEditButton WRITE SetEditButton)
  Q_PROPERTY(TEditButtonsEh* EditButtons READ GetEditButtons WRITE SetEditButtons)
public:
  // The single button gets no control. The collection gets the host as its owner, which the action
  // test below relies on when an item's action runs.
  explicit TEditButtonsTestHost(TComponent* aOwner)
      : TComponent(aOwner), FButton(static_cast<TWinControl*>(nullptr)), FButtons(this) {}
  TVisibleEditButtonEh* GetEditButton() const { return const_cast<TVisibleEditButtonEh*>(&FButton); }
  TEditButtonsEh* GetEditButtons() const { return const_cast<TEditButtonsEh*>(&FButtons); }
  void SetEditButton(TVisibleEditButtonEh* value) { FButton.Assign(value); }
  void SetEditButtons(TEditButtonsEh* value) { FButtons.Assign(value); }
  // Reports every owned component as a child. The writer then emits Menu1 and Act1 inside the
  // host's block, and the reader can resolve the names the buttons refer to.
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (int i = 0; i < GetComponentCount(); ++i) proc(GetComponent(i));
  }
  // Handlers that form text binds to the buttons' events.
  Q_INVOKABLE void ButtonClick(TObject*, bool& handled) {
    ++Clicks;
    handled = true;
  }
  // Clears autoRepeat so the streaming test can see that the handler ran through the bound event.
  Q_INVOKABLE void ButtonDown(TObject*, bool topButton, bool& autoRepeat, bool&) {
    Downs.push_back(topButton);
    autoRepeat = false;
  }
  int Clicks = 0;
  std::vector<bool> Downs;

private:
  TVisibleEditButtonEh FButton;
  TEditButtonsEh FButtons;
};

namespace {

/// A popup menu that remembers where it was asked to show instead of showing.
class TRecordingMenu : public TPopupMenu {
public:
  using TPopupMenu::TPopupMenu;
  // Records the screen point instead of opening a real popup, so no event loop is needed.
  void Popup(int x, int y) override {
    Shown.push_back(TPoint(x, y));
  }
  std::vector<TPoint> Shown;
};

// Setting the action copies its enabled, hint, shortcut and visible state onto the button at once.
// The steps below then prove that later changes follow.
TEST(EditButtonAction, ButtonFollowsTheActionsState) {
  TAction action(nullptr);
  TEditButtonsEh buttons(nullptr);
  TEditButtonEh* b = buttons.Add();
  action.SetEnabled(false);
  action.SetHint(QStringLiteral("Найти"));
  action.SetShortCut(16454);  // Ctrl+F
  action.SetVisible(true);
  b->SetAction(&action);
  EXPECT_FALSE(b->GetEnabled());
  EXPECT_EQ(b->GetHint(), QStringLiteral("Найти"));
  EXPECT_EQ(b->GetShortCut(), 16454);
  EXPECT_TRUE(b->GetVisible());

  // Each later change of the action reaches the button.
  struct TStep {
    const char* What;
    std::function<void()> Change;
    std::function<bool()> Followed;
  } steps[] = {
      {"enabled", [&] { action.SetEnabled(true); }, [&] { return b->GetEnabled(); }},
      {"hint", [&] { action.SetHint(QStringLiteral("Искать")); },
       [&] { return b->GetHint() == QStringLiteral("Искать"); }},
      {"shortcut", [&] { action.SetShortCut(0); }, [&] { return b->GetShortCut() == 0; }},
      {"visible", [&] { action.SetVisible(false); }, [&] { return !b->GetVisible(); }},
  };
  for (const TStep& s : steps) {
    s.Change();
    EXPECT_TRUE(s.Followed()) << s.What;
  }
}

// While the action carries csLoading, a button whose hint and shortcut were already set keeps
// them. A fresh button takes the action's hint, shortcut, enabled and visible values.
TEST(EditButtonAction, ActionStillLoadingKeepsTheButtonsOwnValues) {
  TAction action(nullptr);
  action.SetHint(QStringLiteral("action"));
  action.SetShortCut(16454);
  action.SetEnabled(false);
  action.SetVisible(false);
  action.IncludeState(csLoading);
  TEditButtonEh own(static_cast<TWinControl*>(nullptr));
  own.SetHint(QStringLiteral("own"));
  own.SetShortCut(32808);
  own.SetEnabled(false);  // not the default: kept
  own.SetAction(&action);
  EXPECT_EQ(own.GetHint(), QStringLiteral("own"));
  EXPECT_EQ(own.GetShortCut(), 32808);
  EXPECT_FALSE(own.GetVisible());  // default false is not true: kept as it is

  TEditButtonEh fresh(static_cast<TWinControl*>(nullptr));
  fresh.SetVisible(true);
  fresh.SetAction(&action);
  EXPECT_EQ(fresh.GetHint(), QStringLiteral("action"));
  EXPECT_EQ(fresh.GetShortCut(), 16454);
  EXPECT_FALSE(fresh.GetEnabled());
  EXPECT_FALSE(fresh.GetVisible());
}

// A linked property is not stored, because the action supplies it. Once the button's own value
// differs from the action's, that one property is stored again while the others stay linked.
TEST(EditButtonAction, LinkedPropertiesAreNotStored) {
  TAction action(nullptr);
  action.SetHint(QStringLiteral("a"));
  TEditButtonEh b(static_cast<TWinControl*>(nullptr));
  EXPECT_TRUE(b.IsHintStored());
  b.SetAction(&action);
  EXPECT_FALSE(b.IsEnabledStored());
  EXPECT_FALSE(b.IsHintStored());
  EXPECT_FALSE(b.IsShortCutStored());
  EXPECT_FALSE(b.IsVisibleStored());
  b.SetHint(QStringLiteral("b"));  // the button now differs: its own value is stored
  EXPECT_TRUE(b.IsHintStored());
  EXPECT_FALSE(b.IsEnabledStored());
}

// Click runs the linked action with the edit control as its action component, then clears that
// component. For a collection item, the collection's owner takes that place. An assigned OnClick
// replaces the action and sets handled itself.
TEST(EditButtonAction, ClickRunsTheActionUnlessOnClickIsAssigned) {
  InitializeForms();
  TForm edit(nullptr);
  TAction action(nullptr);
  std::vector<TComponent*> runBy;
  action.OnExecute = [&](TObject* sender) {
    runBy.push_back(static_cast<TBasicAction*>(sender)->GetActionComponent());
  };

  TEditButtonEh single(&edit);
  single.SetAction(&action);
  bool handled = false;
  single.Click(&single, handled);
  EXPECT_TRUE(handled);
  ASSERT_EQ(runBy.size(), 1u);
  EXPECT_EQ(runBy[0], &edit);  // the edit control runs it
  // The action component lasts only for the duration of the run.
  EXPECT_EQ(action.GetActionComponent(), nullptr);

  TEditButtonsTestHost host(nullptr);
  TEditButtonEh* item = host.GetEditButtons()->Add();
  item->SetAction(&action);
  handled = false;
  item->Click(item, handled);
  EXPECT_TRUE(handled);
  ASSERT_EQ(runBy.size(), 2u);
  EXPECT_EQ(runBy[1], &host);  // the collection's owner runs it

  int clicks = 0;
  item->OnClick = [&](TObject*, bool&) { ++clicks; };
  handled = false;
  item->Click(item, handled);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(handled);  // OnClick decides
  EXPECT_EQ(runBy.size(), 2u);

  // With neither an action nor an OnClick handler, handled stays false.
  TEditButtonEh none(static_cast<TWinControl*>(nullptr));
  handled = false;
  none.Click(&none, handled);
  EXPECT_FALSE(handled);
}

// Click asks the action to update before running it, so OnUpdate decides here. Disabled, the
// action does not run and the button shows as disabled; enabled, it runs once.
TEST(EditButtonAction, ADisabledActionDoesNotRun) {
  TAction action(nullptr);
  int runs = 0;
  action.OnExecute = [&](TObject*) { ++runs; };
  bool enableOnUpdate = false;
  action.OnUpdate = [&](TObject*) { action.SetEnabled(enableOnUpdate); };
  TEditButtonEh b(static_cast<TWinControl*>(nullptr));
  b.SetAction(&action);
  bool handled = false;
  b.Click(&b, handled);  // OnUpdate disables it just before it would run
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(b.GetEnabled());
  enableOnUpdate = true;
  b.Click(&b, handled);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(b.GetEnabled());
}

// ClientCount counts the buttons linked to the action. Assign adds the copy's link and
// SetAction(nullptr) removes one. Destroying the action clears the copy's pointer, so Click and
// InitiateAction on the copy find no action.
TEST(EditButtonAction, InitiateActionUpdatesAndTheLinkEndsCleanly) {
  auto action = std::make_unique<TAction>(nullptr);
  int updates = 0;
  action->OnUpdate = [&](TObject*) { ++updates; };
  TEditButtonEh b(static_cast<TWinControl*>(nullptr));
  b.InitiateAction();  // no action: nothing
  b.SetAction(action.get());
  EXPECT_EQ(action->ClientCount(), 1);
  b.InitiateAction();
  EXPECT_EQ(updates, 1);

  TEditButtonEh copy(static_cast<TWinControl*>(nullptr));
  copy.Assign(&b);
  EXPECT_EQ(copy.GetAction(), action.get());
  EXPECT_EQ(action->ClientCount(), 2);

  b.SetAction(nullptr);
  EXPECT_EQ(b.GetAction(), nullptr);
  EXPECT_EQ(action->ClientCount(), 1);

  action.reset();  // a destroyed action leaves no dangling link behind
  EXPECT_EQ(copy.GetAction(), nullptr);
  bool handled = false;
  copy.Click(&copy, handled);
  EXPECT_FALSE(handled);
  // Must return quietly now that the link is gone.
  copy.InitiateAction();
}

/// A 17 x 21 button control on a form away from the screen's corner.
struct TButtonOnForm {
  // Form and button are placed away from the screen origin, so a mix-up between client and screen
  // coordinates would show in the popup points.
  TButtonOnForm() {
    Form.SetBounds(100, 50, 200, 100);
    static_cast<TControl*>(Button)->SetParent(&Form);
    Button->SetBounds(30, 10, 17, 21);
  }
  // Members initialise in declaration order. This line runs InitializeForms before Form is built,
  // and Form exists before Button is created with it as owner.
  bool FormsReady = (InitializeForms(), true);
  TForm Form{nullptr};
  TEditButtonControlEh* Button = new TEditButtonControlEh(&Form);
};

// The drop-down menu pointer survives Assign. Popping the menu up places its corner at the
// button's bottom-left (0,21 in client coordinates) in screen coordinates and records the button
// as the popup component. A null menu returns false and shows nothing.
TEST(EditButtonMenu, AssignCopiesTheMenuAndItShowsBelowTheButton) {
  TButtonOnForm host;
  TEditButtonControlEh* button = host.Button;
  TRecordingMenu menu(nullptr);

  TEditButtonEh b(static_cast<TWinControl*>(nullptr));
  b.SetDropdownMenu(&menu);
  TEditButtonEh copy(static_cast<TWinControl*>(nullptr));
  copy.Assign(&b);
  ASSERT_EQ(copy.GetDropdownMenu(), &menu);

  EXPECT_TRUE(PopupEditButtonDropdownMenuEh(button, copy.GetDropdownMenu()));
  ASSERT_EQ(menu.Shown.size(), 1u);
  EXPECT_EQ(menu.Shown[0], button->ClientToScreen(TPoint(0, 21)));
  EXPECT_EQ(menu.GetPopupComponent(), button);
  EXPECT_FALSE(PopupEditButtonDropdownMenuEh(button, nullptr));
  EXPECT_EQ(menu.Shown.size(), 1u);
}

// Right alignment anchors the menu at the button's bottom-right corner (17,21). Left and centre
// alignment both use the bottom-left corner (0,21).
TEST(EditButtonMenu, ARightAlignedMenuEndsAtTheButtonsRightEdge) {
  TButtonOnForm host;
  TEditButtonControlEh* button = host.Button;
  struct TCase {
    TPopupAlignment Alignment;
    TPoint Corner;  // in the button's client coordinates
  } cases[] = {{paLeft, TPoint(0, 21)}, {paRight, TPoint(17, 21)}, {paCenter, TPoint(0, 21)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Alignment));
    TPopupMenu menu(nullptr);
    menu.SetAlignment(c.Alignment);
    // The hook is set only around the call and cleared right after it, so no later test sees it.
    TPopupMenu::ChooseHook = [](TPopupMenu*) { return nullptr; };
    EXPECT_TRUE(PopupEditButtonDropdownMenuEh(button, &menu));
    TPopupMenu::ChooseHook = nullptr;
    EXPECT_EQ(menu.GetPopupPoint(), button->ClientToScreen(c.Corner));
  }
}

// The first item states no Style, so reading leaves its default. The second item takes its hint
// and shortcut from Act1 and does not state them itself.
const char* const kEditHost = R"(object Host: TEditButtonsTestHost
  EditButton.ShortCut = 0
  EditButton.Style = ebsEllipsisEh
  EditButton.Visible = False
  EditButton.Width = 15
  EditButtons = <
    item
      DropdownMenu = Menu1
      Hint = 'Список'
      Width = 12
      OnClick = ButtonClick
      OnDown = ButtonDown
    end
    item
      Action = Act1
      Style = ebsUpDownEh
    end>
  object Menu1: TPopupMenu
  end
  object Act1: TAction
    Hint = 'Run'
    ShortCut = 16466
  end
end
)";

// The same checks run on the host read from kEditHost and on a host read from the text written
// back out. Writing must therefore keep every value the reader set.
TEST(EditButtonStreaming, ButtonsRoundTripThroughFormText) {
  RegisterToolCtrlsEhClasses();
  RegisterClass<TEditButtonsTestHost>();
  auto check = [](TEditButtonsTestHost& host, const char* pass) {
    SCOPED_TRACE(pass);
    TVisibleEditButtonEh* single = host.GetEditButton();
    EXPECT_EQ(single->GetStyle(), ebsEllipsisEh);
    EXPECT_EQ(single->GetWidth(), 15);
    EXPECT_FALSE(single->GetVisible());
    EXPECT_EQ(single->GetShortCut(), 0);
    TEditButtonsEh* items = host.GetEditButtons();
    ASSERT_EQ(items->GetCount(), 2);
    TEditButtonEh* first = items->GetEditButton(0);
    EXPECT_EQ(first->GetDropdownMenu(), host.FindComponent(QStringLiteral("Menu1")));
    EXPECT_NE(first->GetDropdownMenu(), nullptr);
    EXPECT_EQ(first->GetHint(), QStringLiteral("Список"));
    EXPECT_EQ(first->GetWidth(), 12);
    EXPECT_EQ(first->GetStyle(), ebsDropDownEh);
    TEditButtonEh* second = items->GetEditButton(1);
    EXPECT_EQ(second->GetAction(), host.FindComponent(QStringLiteral("Act1")));
    EXPECT_NE(second->GetAction(), nullptr);
    EXPECT_EQ(second->GetStyle(), ebsUpDownEh);
    EXPECT_EQ(second->GetHint(), QStringLiteral("Run"));  // from the action
    EXPECT_EQ(second->GetShortCut(), 16466);
    ASSERT_TRUE(first->OnClick);
    ASSERT_TRUE(first->OnDown);
    bool handled = false;
    first->Click(first, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(host.Clicks, 1);
    bool autoRepeat = true;
    // OnDown is called directly. ButtonDown clears autoRepeat, which proves the handler was bound
    // by name.
    first->OnDown(first, true, autoRepeat, handled);
    EXPECT_FALSE(autoRepeat);
    EXPECT_EQ(host.Downs, std::vector<bool>{true});
  };

  TEditButtonsTestHost host(nullptr);
  ReadComponentText(QByteArray(kEditHost), QStringLiteral("host"), &host);
  check(host, "read");

  const QByteArray text = WriteComponentText(&host);
  // What the action supplies is not written with the button; the defaults are not written.
  EXPECT_EQ(text.count("Hint = 'Run'"), 1) << text.constData();
  EXPECT_EQ(text.count("ShortCut = 16466"), 1) << text.constData();
  // The first item's style is its default, so it is left out.
  EXPECT_FALSE(text.contains("Style = ebsDropDownEh")) << text.constData();

  // A button with its preset defaults (visible, Alt+Down) writes nothing at all.
  TEditButtonsTestHost fresh(nullptr);
  fresh.SetName(QStringLiteral("Fresh"));
  // A fresh host's single button holds only its preset defaults, so no EditButton. line is
  // written.
  EXPECT_FALSE(WriteComponentText(&fresh).contains("EditButton.")) << WriteComponentText(&fresh).constData();

  TEditButtonsTestHost again(nullptr);
  ReadComponentText(text, QStringLiteral("written"), &again);
  check(again, "written and read again");
}

}  // namespace

#include "EditButtonTest.moc"
