// Message dispatch and order, posted messages, timers by id and paint coalescing.
#include "UiTestSupport.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Tests pass the literal values 1124 and 1125 to Perform and expect them in log strings, so moving
// either offset breaks those expectations.
constexpr UINT WM_PRIVATE_A = WM_USER + 100;  // 1124
constexpr UINT WM_PRIVATE_B = WM_USER + 101;  // 1125

// Records every message that reaches its handlers, in order.
class TRecordingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  // Entries in arrival order; tests compare the whole vector, so both the wording and the order of
  // each entry matter.
  std::vector<String> Log;
  int Paints = 0;

  // Both private ids end here with Result 42, which Perform hands back to its caller. They never
  // reach the base Dispatch, so DefaultHandler does not log them.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_PRIVATE_A || m.Msg == WM_PRIVATE_B) {
      Log.push_back(QString("private %1 %2").arg(m.Msg).arg(m.WParam));
      m.Result = 42;
      return;
    }
    TCustomControl::Dispatch(m);
  }
  void DefaultHandler(TMessage& m) override {
    // Only ids from WM_USER up to 0x7FFF are logged, so ordinary messages that fall through leave
    // no entry. The base call still runs, so default processing goes on for every message.
    if (m.Msg >= WM_USER && m.Msg < 0x8000) Log.push_back(QString("default %1").arg(m.Msg));
    TCustomControl::DefaultHandler(m);
  }

protected:
  // Logs only the id; the timer tests count "timer N" strings to tell the ids apart.
  void WMTimer(TWMTimer& m) override { Log.push_back(QString("timer %1").arg(m.TimerID())); }
  void Paint() override { ++Paints; }
  void MouseDown(TMouseButton, TShiftState s, int x, int y) override {
    // A double-click press carries ssDouble in its shift state, which adds " double" and makes
    // "down 1,2 double" distinct from a single press.
    Log.push_back(QString("down %1,%2%3").arg(x).arg(y).arg(s.Contains(ssDouble) ? " double" : ""));
  }
  void MouseUp(TMouseButton, TShiftState, int x, int y) override { Log.push_back(QString("up %1,%2").arg(x).arg(y)); }
  void Click() override { Log.push_back("click"); }
  void DblClick() override { Log.push_back("dblclick"); }
};

using Fixture = UiFixture;

// A control of type T on a shown 200 x 100 form, placed at the given bounds; the form owns it.
template <typename T>
T* ShowOnForm(TForm& form, int left, int top, int width, int height) {
  // The form is resized on each call, and Show creates the windows, so the returned control
  // already has a Widget() that can be grabbed and painted.
  form.SetBounds(0, 0, 200, 100);
  auto* c = new T(&form);
  c->SetParent(&form);
  c->SetBounds(left, top, width, height);
  form.Show();
  return c;
}

// A left-button press or release at a point of w, sent to it as Qt delivers the user's.
void SendLeftButton(QWidget* w, QEvent::Type type, QPointF at) {
  // A press reports the left button as held; a release reports no button held, because it has just
  // been let go. The global point comes from w's own mapping.
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

using MessageDispatch = Fixture;

// Perform returns the handler's Result. The id WM_USER + 5 is not one of the two private ids, so
// it passes through the base Dispatch to DefaultHandler.
TEST_F(MessageDispatch, PrivateIdsReachTheirHandlerAndOthersTheDefault) {
  TRecordingControl c(nullptr);
  EXPECT_EQ(c.Perform(1124, 7, 0), 42);
  EXPECT_EQ(c.Perform(1125, 1, 0), 42);
  c.Perform(WM_USER + 5, 0, 0);
  EXPECT_EQ(c.Log, (std::vector<String>{"private 1124 7", "private 1125 1", QString("default %1").arg(WM_USER + 5)}));
}

TEST_F(MessageDispatch, WindowProcReplacementSeesMessagesFirstAndCanPassThem) {
  TRecordingControl c(nullptr);
  std::vector<UINT> seen;
  // The replacement runs before WndProc for each message. Returning without calling WndProc drops
  // that message, so only the first private message reaches the log.
  c.WindowProc = [&](TMessage& m) {
    seen.push_back(m.Msg);
    if (m.Msg == WM_PRIVATE_B) return;  // swallowed
    c.WndProc(m);
  };
  c.Perform(WM_PRIVATE_A, 1, 0);
  c.Perform(WM_PRIVATE_B, 2, 0);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_PRIVATE_A, WM_PRIVATE_B}));
  EXPECT_EQ(c.Log, std::vector<String>{"private 1124 1"});
}

TEST_F(MessageDispatch, MouseMessagesGiveDownUpAndClickWithCapture) {
  TForm f(nullptr);
  auto* c = new TRecordingControl(&f);
  c->SetParent(&f);
  c->SetBounds(10, 10, 50, 20);
  // MAKELPARAM packs x and y into one value. A left press takes the mouse capture and the matching
  // release gives it up.
  c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  EXPECT_EQ(GetCaptureControl(), c);
  c->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  EXPECT_EQ(GetCaptureControl(), nullptr);
  c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  // x = 100 lies outside the control's 50-pixel width, so this release logs "up" without "click".
  // The expected log shows that a release inside the control logs "click" before "up".
  c->Perform(WM_LBUTTONUP, 0, MAKELPARAM(100, 6));  // released outside: no click
  // A double-click message yields DblClick first and then a MouseDown that carries ssDouble.
  c->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 2));
  EXPECT_EQ(c->Log, (std::vector<String>{"down 5,6", "click", "up 5,6", "down 5,6", "up 100,6", "dblclick",
                                         "down 1,2 double"}));
}

TEST_F(MessageDispatch, QtMouseEventsBecomeMessagesForWindowlessChildrenToo) {
  TForm f(nullptr);
  auto* c = ShowOnForm<TRecordingControl>(f, 10, 10, 100, 50);
  // Real Qt events sent to the child's widget take the same path as Perform and give the same
  // down, click, up order.
  SendLeftButton(c->Widget(), QEvent::MouseButtonPress, QPointF(3, 4));
  SendLeftButton(c->Widget(), QEvent::MouseButtonRelease, QPointF(3, 4));
  EXPECT_EQ(c->Log, (std::vector<String>{"down 3,4", "click", "up 3,4"}));
}

// A control whose handlers fail, as a handler that meets bad input or a lost resource does.
class TFailingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  void Dispatch(TMessage& m) override {
    // Throws for the first private id only; every other message goes on to the base Dispatch as
    // usual.
    if (m.Msg == WM_PRIVATE_A) throw Exception("posted handler failed");
    TCustomControl::Dispatch(m);
  }

protected:
  void MouseDown(TMouseButton, TShiftState, int, int) override { throw Exception("mouse handler failed"); }
};

// Qt cannot carry an exception through its event loop: one that left a handler ended the
// program. It goes to the application's exception box instead, and the program goes on.
TEST_F(MessageDispatch, AHandlersExceptionIsShownAndTheProgramGoesOn) {
  // Three IDOK answers are queued, one for each exception box. Requests records every box that is
  // shown, in order.
  TDialogAnswerQueue answers;
  for (int i = 0; i < 3; i++) answers.Push(IDOK);
  TForm f(nullptr);
  auto* c = ShowOnForm<TFailingControl>(f, 10, 10, 100, 50);
  // The exception from MouseDown does not leave sendEvent; it becomes the first box.
  EXPECT_NO_THROW(SendLeftButton(c->Widget(), QEvent::MouseButtonPress, QPointF(3, 4)));

  PostMessage(c, WM_PRIVATE_A, 0, 0);
  // The posted message's exception only surfaces once the event loop delivers it, so the test
  // waits for the second box.
  SpinUntil([&] { return answers.Requests.size() == 2; });

  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject*) {
    // The timer is disabled before throwing so that it fails only once and leaves exactly three
    // boxes.
    timer.SetEnabled(false);
    throw Exception("timer handler failed");
  };
  SpinUntil([&] { return answers.Requests.size() == 3; });

  std::vector<String> texts;
  for (const TDialogRequest& r : answers.Requests) texts.push_back(r.Text);
  // Each box's text is the exception message with a full stop added.
  EXPECT_EQ(texts, (std::vector<String>{"mouse handler failed.", "posted handler failed.", "timer handler failed."}));
}

using PostedMessages = Fixture;

TEST_F(PostedMessages, ArriveInOrderThroughTheEventLoopAfterSentOnes) {
  TRecordingControl a(nullptr), b(nullptr);
  // Posted messages wait for the event loop, while SendMessage runs at once, so the sent entry is
  // first in a's log. The posted ones then follow in the order they were posted for each target.
  PostMessage(&a, WM_PRIVATE_A, 1, 0);
  PostMessage(&b, WM_PRIVATE_A, 2, 0);
  PostMessage(&a, WM_PRIVATE_B, 3, 0);
  SendMessage(&a, WM_PRIVATE_A, 0, 0);
  EXPECT_EQ(a.Log, std::vector<String>{"private 1124 0"});
  SpinUntil([&] { return a.Log.size() == 3; });
  EXPECT_EQ(a.Log, (std::vector<String>{"private 1124 0", "private 1124 1", "private 1125 3"}));
  EXPECT_EQ(b.Log, std::vector<String>{"private 1124 2"});
}

TEST_F(PostedMessages, PeekMessageRemovesQueuedOnesAndDestroyedTargetsLoseTheirs) {
  TRecordingControl a(nullptr);
  auto* gone = new TRecordingControl(nullptr);
  PostMessage(&a, WM_PRIVATE_A, 1, 0);
  PostMessage(&a, WM_PRIVATE_B, 2, 0);
  PostMessage(gone, WM_PRIVATE_A, 3, 0);
  TMessage m;
  // The range B..B with PM_REMOVE takes the message with WParam 2 off the queue. A second peek
  // with PM_NOREMOVE then finds no B message left.
  EXPECT_TRUE(PeekMessage(&m, &a, WM_PRIVATE_B, WM_PRIVATE_B, PM_REMOVE));
  EXPECT_EQ(m.WParam, 2u);
  EXPECT_FALSE(PeekMessage(&m, &a, WM_PRIVATE_B, WM_PRIVATE_B, PM_NOREMOVE));
  // The target is deleted while its message is still queued. Draining must drop that message, and
  // a receives only its A message, because its B message was removed.
  delete gone;
  DrainPostedEvents();
  EXPECT_EQ(a.Log, std::vector<String>{"private 1124 1"});
}

using Timers = Fixture;

TEST_F(Timers, EachIdTicksItsOwnWayAndKillStopsOnlyThatOne) {
  TRecordingControl c(nullptr);
  // Two ids on the same control with equal 10 ms intervals; each tick logs its own id.
  SetTimer(&c, 1, 10);
  SetTimer(&c, 2, 10);
  SpinUntil([&] {
    return std::count(c.Log.begin(), c.Log.end(), "timer 1") >= 2 && std::count(c.Log.begin(), c.Log.end(), "timer 2") >= 2;
  });
  EXPECT_GE(std::count(c.Log.begin(), c.Log.end(), "timer 2"), 2);
  // KillTimer returns true for a live id and false once that id is gone.
  EXPECT_TRUE(KillTimer(&c, 2));
  EXPECT_FALSE(KillTimer(&c, 2));
  // The log is cleared so that three further ticks of id 1 can show that id 2 sends nothing more.
  c.Log.clear();
  SpinUntil([&] { return std::count(c.Log.begin(), c.Log.end(), "timer 1") >= 3; });
  EXPECT_EQ(std::count(c.Log.begin(), c.Log.end(), "timer 2"), 0);
  EXPECT_TRUE(c.HasTimer(1));
  KillTimer(&c, 1);
}

TEST_F(Timers, SettingAnIdAgainRestartsItInsteadOfAddingOne) {
  TRecordingControl c(nullptr);
  SetTimer(&c, 5, 10000);
  // Setting id 5 again replaces its 10 s interval with 10 ms, so the first tick comes soon rather
  // than after 10 s.
  SetTimer(&c, 5, 10);
  SpinUntil([&] { return !c.Log.empty(); });
  ASSERT_FALSE(c.Log.empty());
  EXPECT_EQ(c.Log.front(), "timer 5");
  KillTimer(&c, 5);
}

using Painting = Fixture;

TEST_F(Painting, ManyInvalidatesBeforeTheLoopRunsGiveOnePaint) {
  TForm f(nullptr);
  auto* c = ShowOnForm<TRecordingControl>(f, 0, 0, 100, 50);
  SpinUntil([&] { return c->Paints > 0; });
  c->Paints = 0;
  // Twenty invalidations before the loop runs merge into one paint. Draining afterwards shows that
  // no second paint is still pending.
  for (int i = 0; i < 20; ++i) c->Invalidate();
  SpinUntil([&] { return c->Paints > 0; });
  DrainPostedEvents();
  EXPECT_EQ(c->Paints, 1);
}

// Paints itself white; drawing outside the paint event goes on its kept pixels.
class TWhiteControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;

protected:
  void Paint() override { GetCanvas()->FillRectColor(GetClientRect(), clWhite); }
};

TEST_F(Painting, XorDrawingOutsidePaintShowsUntilTheAreaIsInvalidated) {
  TForm f(nullptr);
  auto* c = ShowOnForm<TWhiteControl>(f, 0, 0, 100, 50);
  QImage img = c->Widget()->grab().toImage();
  // The mask drops the alpha byte, so only RGB is compared.
  EXPECT_EQ(img.pixel(20, 10) & 0xFFFFFF, 0xFFFFFFu);
  // A sizing line as the grids draw it while the mouse moves.
  c->GetCanvas()->GetPen()->SetMode(pmXor);
  c->GetCanvas()->GetPen()->SetColor(clWhite);
  c->GetCanvas()->MoveTo(20, 0);
  c->GetCanvas()->LineTo(20, 50);
  img = c->Widget()->grab().toImage();
  EXPECT_EQ(img.pixel(20, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(21, 10) & 0xFFFFFF, 0xFFFFFFu);
  // grab renders the widget again, so after Invalidate the repaint covers the XOR line with white.
  c->Invalidate();
  img = c->Widget()->grab().toImage();
  EXPECT_EQ(img.pixel(20, 10) & 0xFFFFFF, 0xFFFFFFu);
}

// A window with its own vertical scroll bar, as the grids create it.
class TScrollingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<String> Log;

protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    // The added WS_VSCROLL style gives the window its own vertical bar, found below as a
    // QScrollBar child.
    p.Style |= WS_VSCROLL;
  }
  void WMVScroll(TWMVScroll& m) override { Log.push_back(QString("vscroll %1 %2").arg(m.ScrollCode()).arg(m.ScrollPos())); }
};

TEST_F(Painting, WindowScrollBarTakesClientRoomAndReportsScrollCodes) {
  TForm f(nullptr);
  auto* c = new TScrollingControl(&f);
  c->SetParent(&f);
  c->SetBounds(0, 0, 120, 80);
  c->HandleNeeded();
  // With no range set the bar stays hidden, so the client keeps the full width of 120.
  EXPECT_EQ(c->GetClientRect().Right, 120);  // no range yet: no bar
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  // The largest position is nMax - nPage + 1 = 99 - 10 + 1 = 90, so 95 becomes 90; the call
  // returns the new position.
  EXPECT_EQ(SetScrollInfo(c, SB_VERT, &si, true), 90);  // clamped to max - page + 1
  // Once shown, the bar takes SM_CXVSCROLL pixels off the client width.
  EXPECT_EQ(c->GetClientRect().Right, 120 - GetSystemMetrics(SM_CXVSCROLL));
  TScrollInfo out;
  out.fMask = SIF_ALL;
  GetScrollInfo(c, SB_VERT, &out);
  EXPECT_EQ(out.nPos, 90);
  EXPECT_EQ(out.nPage, 10u);
  auto* bar = c->Widget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  // SliderSingleStepSub arrives as scroll code 0 and SliderPageStepAdd as code 3, each with
  // position 0. This handler only logs, so the position stays at 90.
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(c->Log, (std::vector<String>{"vscroll 0 0", "vscroll 3 0"}));
  // The window moves the thumb itself, as on the original.
  EXPECT_EQ(GetScrollPos(c, SB_VERT), 90);
}

}  // namespace
