// One double click, delivered as the desktop delivers it (press, release, double-click press,
// release), reports OnDblClick once on the controls that take click events, windowed or not.
// Push buttons, check boxes and speed buttons take it as a second click; the radio button and a
// speed button held down in its group report it once.
#include "DoubleClickTestSupport.h"
#include "UiTestSupport.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Mask.h"
#include "ui/StdCtrls.h"
#include "ui/TreeView.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct TDblClickCase {
  const char* Name;
  std::function<TControl*(TForm*)> Make;
  int DblClicks;
  int Clicks;  // -1: not counted
};

template <class T>
T* PlaceSized(TForm* form, int width, int height) {
  auto* c = new T(form);
  c->SetParent(form);
  c->SetBounds(10, 10, width, height);
  return c;
}

template <class T>
TControl* Place(TForm* form) {
  return PlaceSized<T>(form, 120, 40);
}

TControl* GroupedSpeedButton(TForm* form) {
  auto* b = PlaceSized<TSpeedButton>(form, 40, 30);
  b->SetGroupIndex(1);
  b->SetAllowAllUp(true);
  return b;
}

const TDblClickCase kCases[] = {
    {"TEdit", Place<TEdit>, 1, -1},
    {"TMaskEdit", Place<TMaskEdit>, 1, -1},
    {"TMemo", Place<TMemo>, 1, -1},
    {"TComboBox", Place<TComboBox>, 1, -1},
    {"TListBox", Place<TListBox>, 1, -1},
    {"TTreeView", Place<TTreeView>, 1, -1},
    {"TPanel", Place<TPanel>, 1, 2},
    {"TGroupBox", Place<TGroupBox>, 1, 2},
    {"TStaticText", Place<TStaticText>, 1, 2},
    {"TStatusBar", Place<TStatusBar>, 1, 2},
    {"TLabel", Place<TLabel>, 1, 2},
    {"TPaintBox", Place<TPaintBox>, 1, 2},
    {"TImage", Place<TImage>, 1, 2},
    {"TRadioButton", Place<TRadioButton>, 1, -1},
    {"TSpeedButton held down in its group", GroupedSpeedButton, 1, 2},
    {"TButton", Place<TButton>, 0, 2},
    {"TBitBtn", Place<TBitBtn>, 0, 2},
    {"TCheckBox", Place<TCheckBox>, 0, 2},
    {"TSpeedButton", [](TForm* f) -> TControl* { return PlaceSized<TSpeedButton>(f, 40, 30); }, 0, 2},
};

/// The window that gets the mouse over the control's middle (a check or radio button's box at
/// its left), and the point in it.
QWidget* WindowAt(TControl* c, QPoint& at) {
  auto* window = dynamic_cast<TWinControl*>(c);
  if (!window) window = c->GetParent();
  const int x = dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c) ? 6 : c->GetWidth() / 2;
  const TPoint screen = c->ClientToScreen(Point(x, c->GetHeight() / 2));
  at = window->Widget()->mapFromGlobal(QPoint(screen.X, screen.Y));
  return window->Widget();
}

using DoubleClickCount = UiFixture;

}  // namespace

TEST_F(DoubleClickCount, EachControlReportsADoubleClickAsItsKindDoes) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.Show();
    TControl* control = c.Make(&form);
    QPoint at;
    QWidget* window = WindowAt(control, at);
    ASSERT_TRUE(SpinUntil([&] { return window->isVisible(); }));
    int dblClicks = 0, clicks = 0;
    control->SetOnDblClick([&](TObject* sender) {
      EXPECT_EQ(sender, control);
      ++dblClicks;
    });
    control->SetOnClick([&](TObject*) { ++clicks; });
    SendDoubleClick(window, at);
    DrainPostedEvents();
    EXPECT_EQ(dblClicks, c.DblClicks);
    if (c.Clicks >= 0) EXPECT_EQ(clicks, c.Clicks);
    control->SetOnDblClick(nullptr);
    control->SetOnClick(nullptr);
  }
}

// The form itself, pressed where no control stands.
TEST_F(DoubleClickCount, TheFormReportsOneDoubleClick) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  ASSERT_TRUE(SpinUntil([&] { return form.Widget()->isVisible(); }));
  int dblClicks = 0;
  form.SetOnDblClick([&](TObject*) { ++dblClicks; });
  SendDoubleClick(form.Widget(), QPoint(150, 100));
  DrainPostedEvents();
  EXPECT_EQ(dblClicks, 1);
  form.SetOnDblClick(nullptr);
}
