// Blocking work on the worker thread: the windows are painted and the library's timers run
// while it waits, the program's timers and posted messages wait until it is over, and a timer
// handler that runs blocking work never runs inside itself.
#include "ui/BlockingWork.h"

#include "UiTestSupport.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr UINT WM_PRIVATE_A = WM_USER + 100;

class TCountingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::atomic<int> Paints{0};
  std::atomic<int> Posted{0};
  std::atomic<int> WindowTicks{0};
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_PRIVATE_A) {
      ++Posted;
      return;
    }
    TCustomControl::Dispatch(m);
  }

protected:
  void Paint() override { ++Paints; }
  void WMTimer(TWMTimer&) override { ++WindowTicks; }
};

// Waits on the worker until held() holds (a generous bound for a loaded machine, not a timing).
bool WaitOnWorker(const std::function<bool()>& held) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!held()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct BlockingWorkTest : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 200, 100);
    Control = new TCountingControl(Form);
    Control->SetParent(Form);
    Control->SetBounds(0, 0, 100, 50);
    Form->Show();
    SpinUntil([&] { return Control->Paints > 0; });
  }
  void TearDown() override { delete Form; }
  TForm* Form = nullptr;
  TCountingControl* Control = nullptr;
};

TEST_F(BlockingWorkTest, PaintsAndLibraryTimersAreServedWhileItWaits) {
  // The work ends only once the window has repainted and a timer has fired: a wait that served
  // neither would run into the bound and report it.
  const int paintsBefore = Control->Paints;
  Control->Invalidate();
  std::atomic<bool> timerFired{false};
  QTimer::singleShot(0, [&] { timerFired = true; });
  bool servedInside = false;
  RunBlockingWork([&] { servedInside = WaitOnWorker([&] { return Control->Paints > paintsBefore && timerFired; }); });
  EXPECT_TRUE(servedInside);
}

TEST_F(BlockingWorkTest, ProgramTimersAndPostedMessagesWaitUntilItIsOver) {
  TTimer timer(nullptr);
  std::atomic<int> ticks{0};
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject*) { ++ticks; };
  SetTimer(Control, 7, 1);
  PostMessage(Control, WM_PRIVATE_A, 0, 0);
  PostMessage(Control, WM_PRIVATE_A, 0, 0);
  // Both timers are due long before this one: once it fires, they have come and been held.
  std::atomic<bool> later{false};
  QTimer::singleShot(30, [&] { later = true; });
  int ticksInside = -1, windowTicksInside = -1, postedInside = -1;
  RunBlockingWork([&] {
    if (!WaitOnWorker([&] { return later.load(); })) return;
    ticksInside = ticks;
    windowTicksInside = Control->WindowTicks;
    postedInside = Control->Posted;
  });
  EXPECT_EQ(ticksInside, 0);
  EXPECT_EQ(windowTicksInside, 0);
  EXPECT_EQ(postedInside, 0);
  // Afterwards they are delivered: each posted message once, the owed ticks at once.
  EXPECT_TRUE(SpinUntil([&] { return ticks > 0 && Control->WindowTicks > 0 && Control->Posted == 2; }));
  DrainPostedEvents();
  EXPECT_EQ(Control->Posted, 2);
  KillTimer(Control, 7);
}

TEST_F(BlockingWorkTest, AWindowActivatedMeanwhileRunsItsOnActivateAfterwards) {
  TForm other(nullptr);
  other.SetBounds(300, 0, 100, 100);
  std::atomic<int> activations{0};
  other.OnActivate = [&](TObject*) { ++activations; };
  other.Show();
  SpinUntil([&] { return activations > 0; }, 1000);
  Form->Widget()->activateWindow();
  ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == Form->Widget(); }));
  activations = 0;
  QObject context;
  // The activation is asked for on the GUI thread while the work waits; the work ends once the
  // window system has made the other window the active one.
  std::atomic<bool> otherActive{false};
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &context,
                   [&](QWindow* window) { otherActive = window && window == other.Widget()->windowHandle(); });
  QTimer::singleShot(0, [&] { other.Widget()->activateWindow(); });
  int activationsInside = -1;
  RunBlockingWork([&] {
    if (WaitOnWorker([&] { return otherActive.load(); })) activationsInside = activations;
  });
  EXPECT_EQ(activationsInside, 0);
  EXPECT_TRUE(SpinUntil([&] { return activations == 1; }));
}

TEST_F(BlockingWorkTest, ATickThatWaitsNeverRunsInsideItself) {
  // Every tick runs blocking work longer than the interval, so the timer comes due inside it.
  TTimer timer(nullptr);
  timer.SetInterval(1);
  int depth = 0, deepest = 0, ticks = 0;
  timer.OnTimer = [&](TObject*) {
    ++depth;
    deepest = std::max(deepest, depth);
    RunBlockingWork([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    ++ticks;
    --depth;
  };
  EXPECT_TRUE(SpinUntil([&] { return ticks >= 5; }));
  timer.SetEnabled(false);
  EXPECT_EQ(deepest, 1);
}

TEST_F(BlockingWorkTest, AnExceptionOfTheWorkComesOutToTheCaller) {
  EXPECT_THROW(RunBlockingWork([] { throw std::runtime_error("line gone"); }), std::runtime_error);
  // The worker goes on with the next work.
  bool ran = false;
  RunBlockingWork([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
