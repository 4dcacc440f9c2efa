// Clicks delivered as the desktop delivers them, to the widget under the mouse (a text view's
// viewport, a combo box's line edit): one double click reports one OnClick then one OnDblClick on
// the controls that take click events, windowed or not; a triple click one more OnClick. Push
// buttons, check boxes and speed buttons take the second press as a second click; the radio
// button and a speed button held down in its group report the double click (the radio button's
// second press checks it again: a second click). A control whose
// double click began with a press on another control gets the second press as a plain one, and
// a press that follows that one soon makes its double click.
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
#include <initializer_list>

namespace {

struct TDblClickCase {
  const char* Name;
  std::function<TControl*(TForm*)> Make;
  int DblClicks;  // of one double click
  int Clicks;     // of one double click
  bool Inner;     // the mouse arrives on an inner widget of the control's window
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

TControl* FilledTree(TForm* form) {
  auto* tree = PlaceSized<TTreeView>(form, 120, 40);
  tree->GetItems()->Add(nullptr, QStringLiteral("root"));
  return tree;
}

const TDblClickCase kCases[] = {
    {"TEdit", Place<TEdit>, 1, 1, false},
    {"TMaskEdit", Place<TMaskEdit>, 1, 1, false},
    {"TMemo", Place<TMemo>, 1, 1, true},
    {"TComboBox", Place<TComboBox>, 1, 1, true},
    {"TListBox", Place<TListBox>, 1, 1, false},
    {"TTreeView", FilledTree, 1, 1, true},
    {"TPanel", Place<TPanel>, 1, 1, false},
    {"TGroupBox", Place<TGroupBox>, 1, 1, false},
    {"TStaticText", Place<TStaticText>, 1, 1, false},
    {"TStatusBar", Place<TStatusBar>, 1, 1, false},
    {"TLabel", Place<TLabel>, 1, 1, false},
    {"TPaintBox", Place<TPaintBox>, 1, 1, false},
    {"TImage", Place<TImage>, 1, 1, false},
    {"TRadioButton", Place<TRadioButton>, 1, 2, false},
    {"TSpeedButton held down in its group", GroupedSpeedButton, 1, 2, false},
    {"TButton", Place<TButton>, 0, 2, false},
    {"TBitBtn", Place<TBitBtn>, 0, 2, false},
    {"TCheckBox", Place<TCheckBox>, 0, 2, false},
    {"TSpeedButton", [](TForm* f) -> TControl* { return PlaceSized<TSpeedButton>(f, 40, 30); }, 0, 2, false},
};

/// The screen point over the control's middle (a check or radio button's box at its left).
QPoint ScreenPointOf(TControl* c) {
  const int x = dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c) ? 6 : c->GetWidth() / 2;
  const TPoint screen = c->ClientToScreen(Point(x, c->GetHeight() / 2));
  return {screen.X, screen.Y};
}

/// The window control whose mouse the control hears: its own, or its parent's when it has none.
TWinControl* WindowOf(TControl* c) {
  auto* window = dynamic_cast<TWinControl*>(c);
  return window ? window : c->GetParent();
}

struct TCounts {
  int Clicks = 0, DblClicks = 0;
};

/// What the control reports while `send` runs.
TCounts CountWhile(TControl* control, const std::function<void()>& send) {
  TCounts counts;
  control->SetOnDblClick([&](TObject* sender) {
    EXPECT_EQ(sender, control);
    ++counts.DblClicks;
  });
  control->SetOnClick([&](TObject*) { ++counts.Clicks; });
  send();
  DrainPostedEvents();
  control->SetOnDblClick(nullptr);
  control->SetOnClick(nullptr);
  return counts;
}

struct ClickCountFixture : UiFixture {
  /// A shown form holding the case's control and, at its right, a panel pressed first where a
  /// double click begins elsewhere.
  TControl* Show(const TDblClickCase& c) {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    Other = new TPanel(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(200, 120, 60, 40);
    Form->Show();
    TControl* control = c.Make(Form.get());
    TWinControl* window = WindowOf(control);
    EXPECT_TRUE(SpinUntil([&] { return window->Widget()->isVisible() && Other->Widget()->isVisible(); }));
    return control;
  }
  /// What the control reports for a click on the other panel and then `presses` on the control,
  /// each with its release, as Qt delivers them there; the other panel reports no double click.
  TCounts CountAfterAPressElsewhere(TControl* control, std::initializer_list<QEvent::Type> presses) {
    int otherDblClicks = 0;
    Other->SetOnDblClick([&](TObject*) { ++otherDblClicks; });
    const TCounts counts = CountWhile(control, [&] {
      SendClicksAt(ScreenPointOf(Other), 1);
      for (QEvent::Type press : presses) {
        QPoint local;
        QWidget* under = WidgetUnderMouse(ScreenPointOf(control), local);
        ASSERT_NE(under, nullptr);
        SendLeftMouse(under, press, local);
        SendLeftMouse(under, QEvent::MouseButtonRelease, local);
      }
    });
    Other->SetOnDblClick(nullptr);
    EXPECT_EQ(otherDblClicks, 0);
    return counts;
  }
  std::unique_ptr<TForm> Form;
  TPanel* Other = nullptr;
};

using PlatformClickCount = ClickCountFixture;

}  // namespace

// The mouse reaches each control through the widget under it: for the native controls that is an
// inner widget (a viewport, a line edit), which the control hears as its own window.
TEST_F(PlatformClickCount, TheWidgetUnderTheMouseIsTheControls) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TControl* control = Show(c);
    QPoint local;
    QWidget* under = WidgetUnderMouse(ScreenPointOf(control), local);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(TWinControl::FromWidget(under), WindowOf(control));
    EXPECT_EQ(under != WindowOf(control)->Widget(), c.Inner);
  }
}

TEST_F(PlatformClickCount, ADoubleClickIsOneClickThenOneDoubleClick) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TControl* control = Show(c);
    const TCounts counts = CountWhile(control, [&] { SendClicksAt(ScreenPointOf(control), 2); });
    EXPECT_EQ(counts.DblClicks, c.DblClicks);
    EXPECT_EQ(counts.Clicks, c.Clicks);
  }
}

// The third press is a plain press again: one more click, no second double click.
TEST_F(PlatformClickCount, ATripleClickAddsOneClick) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TControl* control = Show(c);
    const TCounts counts = CountWhile(control, [&] { SendClicksAt(ScreenPointOf(control), 3); });
    EXPECT_EQ(counts.DblClicks, c.DblClicks);
    EXPECT_EQ(counts.Clicks, c.Clicks + 1);
  }
}

// Qt pairs two presses into a double click wherever they land; a control that did not get the
// first one takes the second as a plain press: one click, no double click.
TEST_F(PlatformClickCount, ADoubleClickBegunElsewhereIsAPress) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TControl* control = Show(c);
    const TCounts counts = CountAfterAPressElsewhere(control, {QEvent::MouseButtonDblClick});
    EXPECT_EQ(counts.DblClicks, 0);
    EXPECT_EQ(counts.Clicks, 1);
  }
}

// Qt pairs a press elsewhere (the entry of a list that the press closes) with the first of two
// presses on a control, and takes the second for the first of a new pair. The control's two
// presses are still its double click: the first a plain press, the second its double click.
TEST_F(PlatformClickCount, ADoubleClickRightAfterAPressElsewhereIsOneClickThenOneDoubleClick) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TControl* control = Show(c);
    const TCounts counts =
        CountAfterAPressElsewhere(control, {QEvent::MouseButtonDblClick, QEvent::MouseButtonPress});
    EXPECT_EQ(counts.DblClicks, c.DblClicks);
    EXPECT_EQ(counts.Clicks, c.Clicks);
  }
}

// The form itself, pressed where no control stands.
TEST_F(PlatformClickCount, TheFormReportsOneClickThenOneDoubleClick) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  ASSERT_TRUE(SpinUntil([&] { return form.Widget()->isVisible(); }));
  const TCounts counts = CountWhile(&form, [&] { SendClicksAt(form.Widget()->mapToGlobal(QPoint(150, 100)), 2); });
  EXPECT_EQ(counts.DblClicks, 1);
  EXPECT_EQ(counts.Clicks, 1);
}
