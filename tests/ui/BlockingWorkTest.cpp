// Blocking work, on the worker thread or in place with its waits serving the event loop: the
// windows are painted and the library's timers run while it waits, the program's timers and
// posted messages wait until it is over, and a timer handler that runs blocking work never runs
// inside itself.
#include "ui/BlockingWork.h"

#include "UiTestSupport.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/LoopPoll.h"
#include "ui/WinApi.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

constexpr UINT WM_PRIVATE_A = WM_USER + 100;

class TCountingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::atomic<int> Paints{0};
  std::atomic<int> Posted{0};
  std::atomic<int> WindowTicks{0};
  int PostedAtFirstWindowTick = -1;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_PRIVATE_A) {
      ++Posted;
      return;
    }
    TCustomControl::Dispatch(m);
  }

protected:
  void Paint() override { ++Paints; }
  void WMTimer(TWMTimer&) override {
    if (WindowTicks++ == 0) PostedAtFirstWindowTick = Posted;
  }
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

struct DescriptorWaitTest : UiFixture {};

// Waits in place until held() holds, each wait serving the event loop for a millisecond.
bool WaitInPlace(const std::function<bool()>& held) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!held()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd none{-1, 0, 0};
    WaitForDescriptor(none, 1);
  }
  return true;
}

void PauseOnWorker(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void PauseInPlace(int ms) {
  pollfd none{-1, 0, 0};
  WaitForDescriptor(none, ms);
}

// The two ways to run blocking work: on the worker thread, or in place with every wait made
// through WaitForDescriptor.
struct TWay {
  const char* Name;
  void (*Run)(const std::function<void()>&);
  bool (*WaitInside)(const std::function<bool()>&);
  void (*Pause)(int ms);
};

void PrintTo(const TWay& way, std::ostream* out) { *out << way.Name; }

const TWay kWays[] = {
    {"OnTheWorker", RunBlockingWork, WaitOnWorker, PauseOnWorker},
    {"InPlace", RunWaitingWork, WaitInPlace, PauseInPlace},
};

// A shown window with a control that counts its paints.
struct PaintCountingFixture : UiFixture {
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

struct BlockingWorkTest : PaintCountingFixture, ::testing::WithParamInterface<TWay> {};

TEST_P(BlockingWorkTest, PaintsAndLibraryTimersAreServedWhileItWaits) {
  // The work ends only once the window has repainted and a timer has fired: a wait that served
  // neither would run into the bound and report it.
  const int paintsBefore = Control->Paints;
  Control->Invalidate();
  std::atomic<bool> timerFired{false};
  QTimer::singleShot(0, [&] { timerFired = true; });
  bool servedInside = false;
  GetParam().Run(
      [&] { servedInside = GetParam().WaitInside([&] { return Control->Paints > paintsBefore && timerFired; }); });
  EXPECT_TRUE(servedInside);
}

TEST_P(BlockingWorkTest, ProgramTimersAndPostedMessagesWaitUntilItIsOver) {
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
  GetParam().Run([&] {
    if (!GetParam().WaitInside([&] { return later.load(); })) return;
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

TEST_P(BlockingWorkTest, AWindowActivatedMeanwhileRunsItsOnActivateAfterwards) {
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
  GetParam().Run([&] {
    if (GetParam().WaitInside([&] { return otherActive.load(); })) activationsInside = activations;
  });
  EXPECT_EQ(activationsInside, 0);
  EXPECT_TRUE(SpinUntil([&] { return activations == 1; }));
}

TEST_P(BlockingWorkTest, ATickThatWaitsNeverRunsInsideItself) {
  // Every tick runs blocking work longer than the interval, so the timer comes due inside it.
  TTimer timer(nullptr);
  timer.SetInterval(1);
  int depth = 0, deepest = 0, ticks = 0;
  timer.OnTimer = [&](TObject*) {
    ++depth;
    deepest = std::max(deepest, depth);
    GetParam().Run([] { GetParam().Pause(5); });
    ++ticks;
    --depth;
  };
  EXPECT_TRUE(SpinUntil([&] { return ticks >= 5; }));
  timer.SetEnabled(false);
  EXPECT_EQ(deepest, 1);
}

// A timer that fell due while another one's tick waited (a window's SetTimer during a TTimer's
// tick) does not tick before what waited meanwhile: a message posted during the tick, after that
// timer fell due, is handled first, as a timer message comes only once no other message waits.
// (The input left queued comes first as well: tests/ui/gui shows it with real input.)
TEST_P(BlockingWorkTest, WhatWaitedWhileATickRanComesBeforeATimerDueMeanwhile) {
  TTimer timer(nullptr);
  timer.SetInterval(1);
  bool ticked = false;
  timer.OnTimer = [&](TObject*) {
    timer.SetEnabled(false);
    SetTimer(Control, 7, 1);
    // The message is posted by a timer of the library, long after the window's timer fell due,
    // and has reached the event loop (which holds it) before the work ends.
    std::atomic<bool> posted{false};
    QTimer::singleShot(30, [&] {
      PostMessage(Control, WM_PRIVATE_A, 0, 0);
      QTimer::singleShot(0, [&] { posted = true; });
    });
    GetParam().Run([&] { GetParam().WaitInside([&] { return posted.load(); }); });
    ticked = true;
  };
  ASSERT_TRUE(SpinUntil([&] { return ticked && Control->WindowTicks > 0; }));
  KillTimer(Control, 7);
  EXPECT_EQ(Control->PostedAtFirstWindowTick, 1);
}

TEST_P(BlockingWorkTest, AnExceptionOfTheWorkComesOutToTheCaller) {
  EXPECT_THROW(GetParam().Run([] { throw std::runtime_error("line gone"); }), std::runtime_error);
  // The next work runs, and the program's events are no longer held.
  EXPECT_FALSE(InBlockingWork());
  bool ran = false;
  GetParam().Run([&] { ran = true; });
  EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Ways, BlockingWorkTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<TWay>& info) { return std::string(info.param.Name); });

// Waiting work in place: the window's own changes repaint once the work is over, or meanwhile
// once it has run long (a slow station shows the operation under way); what the window system
// asks for and what other threads post are served within a wait.
struct WaitingWorkTest : PaintCountingFixture {
  void SetUp() override {
    PaintCountingFixture::SetUp();
    DrainPostedEvents();
  }
};

TEST_F(WaitingWorkTest, ShortWorkRepaintsItsChangesOnceItIsOver) {
  // Waits of 15 ms in all: the loop is served meanwhile (the timer), the repaint is not.
  const int paintsBefore = Control->Paints;
  bool timerFired = false;
  bool timerFiredInside = false;
  int paintsInside = -1;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration ran{};
  RunWaitingWork([&] {
    Control->Invalidate();
    QTimer::singleShot(0, [&] { timerFired = true; });
    for (int i = 0; i < 3; ++i) PauseInPlace(5);
    timerFiredInside = timerFired;
    paintsInside = Control->Paints;
    ran = std::chrono::steady_clock::now() - start;
  });
  EXPECT_TRUE(timerFiredInside);
  // A busy machine may stretch the work past 80 ms: it is then long work, which shows its change.
  if (ran < std::chrono::milliseconds(75))
    EXPECT_EQ(paintsInside, paintsBefore);
  EXPECT_TRUE(SpinUntil([&] { return Control->Paints > paintsBefore; }));
}

TEST_F(WaitingWorkTest, LongWorkShowsItsChangesWhileItWaits) {
  const int paintsBefore = Control->Paints;
  bool paintedInside = false;
  std::chrono::steady_clock::duration paintedAfter{};
  const auto start = std::chrono::steady_clock::now();
  RunWaitingWork([&] {
    Control->Invalidate();
    paintedInside = WaitInPlace([&] { return Control->Paints > paintsBefore; });
    paintedAfter = std::chrono::steady_clock::now() - start;
  });
  EXPECT_TRUE(paintedInside);
  // Not before the work has run long: a request at the line's speed is over by then.
  EXPECT_GE(paintedAfter, std::chrono::milliseconds(80));
}

// Works run back to back by one handler (a tick's requests) are one chain: a tick of four short
// requests repaints once, at its end, though it runs longer than one request may, and a long
// chain of short works (the start-up's reads) shows its progress while it runs (after 150 ms).
TEST_F(WaitingWorkTest, AChainOfShortWorksRepaintsOnceItIsOver) {
  const int paintsBefore = Control->Paints;
  int paintsInside = -1;
  const auto start = std::chrono::steady_clock::now();
  for (int work = 0; work < 4; ++work)
    RunWaitingWork([&] {
      Control->Invalidate();
      PauseInPlace(25);
    });
  paintsInside = Control->Paints;
  const auto ran = std::chrono::steady_clock::now() - start;
  DrainPostedEvents();
  // A busy machine may stretch the chain past 150 ms: it then shows its progress meanwhile.
  if (ran < std::chrono::milliseconds(140)) {
    EXPECT_EQ(paintsInside, paintsBefore);
    EXPECT_EQ(Control->Paints, paintsBefore + 1);
  }
  EXPECT_GT(Control->Paints, paintsBefore);
}

TEST_F(WaitingWorkTest, ALongChainOfShortWorksShowsItsProgress) {
  const int paintsBefore = Control->Paints;
  int firstPaintInWork = -1;
  std::chrono::steady_clock::duration paintedAfter{};
  const auto start = std::chrono::steady_clock::now();
  // Each work is short (30 ms); the chain runs 300 ms.
  for (int work = 0; work < 10; ++work)
    RunWaitingWork([&] {
      Control->Invalidate();
      for (int i = 0; i < 3; ++i) {
        PauseInPlace(10);
        if (firstPaintInWork < 0 && Control->Paints > paintsBefore) {
          firstPaintInWork = work;
          paintedAfter = std::chrono::steady_clock::now() - start;
        }
      }
    });
  EXPECT_GE(firstPaintInWork, 0) << "nothing was painted while the chain ran";
  EXPECT_GE(paintedAfter, std::chrono::milliseconds(150));
}

// A status bar's texts set around each request of a tick (the operation under way, then cleared)
// are looked at once, right before the tick's repaint, not in a pass of the loop for every request:
// nothing more is posted for them once the chain runs, and the bar shows the tick's last texts.
TEST_F(WaitingWorkTest, StatusPanelsChangedByAChainAreLookedAtBeforeItsRepaint) {
  auto* bar = new TStatusBar(Form);
  bar->SetParent(Form);
  for (int width : {80, 80}) bar->GetPanels()->Add()->SetWidth(width);
  DrainPostedEvents();
  struct TMetaCalls : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MetaCall) ++Count;
      return false;
    }
  } metaCalls;
  qApp->installEventFilter(&metaCalls);
  const auto start = std::chrono::steady_clock::now();
  for (int work = 0; work < 4; ++work) {
    bar->GetPanels()->GetItem(0)->SetText(QStringLiteral("  Чтение RAM"));
    RunWaitingWork([&] { PauseInPlace(10); });
    bar->GetPanels()->GetItem(0)->SetText(String());
    bar->GetPanels()->GetItem(1)->SetText(QStringLiteral("Цикл: %1").arg(work));
  }
  const auto ran = std::chrono::steady_clock::now() - start;
  const int postedDuringChain = metaCalls.Count;
  qApp->removeEventFilter(&metaCalls);
  DrainPostedEvents();
  // One check was posted before the chain began (the first text); a busy machine may stretch the
  // chain until its repaints come meanwhile, with a check each.
  if (ran < std::chrono::milliseconds(140)) EXPECT_LE(postedDuringChain, 1);
  QRegion pending;
  const QImage afterChain = bar->BackingImage(pending).copy();
  bar->Invalidate();
  DrainPostedEvents();
  EXPECT_EQ(afterChain, bar->BackingImage(pending));
  EXPECT_EQ(bar->GetPanels()->GetItem(1)->GetText(), QStringLiteral("Цикл: 3"));
}

// A tick puts its counter in a panel right before its requests, which set and clear the operation
// panel each: the counter's check comes in the first request's wait and waits for the tick's
// repaint as well, so the operation panel, the same as before the tick, is not repainted.
TEST_F(WaitingWorkTest, AStatusTextSetBeforeAChainIsLookedAtWithTheChainsOwn) {
  struct TWatchedBar : TStatusBar {
    using TStatusBar::TStatusBar;
    int OperationPaints = 0;
    int CounterPaints = 0;
    void Paint() override {
      if (GetCanvas()->RectVisible(PanelRect(0))) ++OperationPaints;
      if (GetCanvas()->RectVisible(PanelRect(1))) ++CounterPaints;
      TStatusBar::Paint();
    }
  };
  auto* bar = new TWatchedBar(Form);
  bar->SetParent(Form);
  bar->SetBounds(0, 0, 200, 19);
  for (int width : {80, 80}) bar->GetPanels()->Add()->SetWidth(width);
  DrainPostedEvents();
  bar->OperationPaints = bar->CounterPaints = 0;
  const auto start = std::chrono::steady_clock::now();
  bar->GetPanels()->GetItem(1)->SetText(QStringLiteral("Цикл: 7"));
  for (int work = 0; work < 4; ++work) {
    bar->GetPanels()->GetItem(0)->SetText(QStringLiteral("  Чтение RAM"));
    RunWaitingWork([&] { PauseInPlace(10); });
    bar->GetPanels()->GetItem(0)->SetText(String());
  }
  const auto ran = std::chrono::steady_clock::now() - start;
  DrainPostedEvents();
  EXPECT_GE(bar->CounterPaints, 1);
  // A busy machine may stretch the chain until its repaints come meanwhile, the operation's text
  // with them.
  if (ran < std::chrono::milliseconds(140)) EXPECT_EQ(bar->OperationPaints, 0);
}

TEST_F(WaitingWorkTest, AWindowResizedDuringShortWorkIsPaintedMeanwhile) {
  // The control fills the window: the window system's resize of it comes with an expose.
  Control->SetAlign(alClient);
  DrainPostedEvents();
  const int paintsBefore = Control->Paints;
  int paintsInside = -1;
  Form->SetBounds(0, 0, 300, 150);
  RunWaitingWork([&] {
    for (int i = 0; i < 4; ++i) PauseInPlace(10);
    paintsInside = Control->Paints;
  });
  EXPECT_EQ(Form->GetWidth(), 300);
  EXPECT_GT(paintsInside, paintsBefore);
}

TEST_F(WaitingWorkTest, AnEventPostedFromAnotherThreadArrivesWithinOneWait) {
  // As a probe of the GUI thread's responsiveness posts it: it does not wait for the work.
  static const auto kProbe = static_cast<QEvent::Type>(QEvent::registerEventType());
  struct TProbe : QObject {
    bool Waiting = false;
    bool ArrivedWaiting = false;
    bool event(QEvent* e) override {
      if (e->type() != kProbe) return QObject::event(e);
      ArrivedWaiting = Waiting;
      return true;
    }
  } probe;
  RunWaitingWork([&] {
    std::thread([&] { QCoreApplication::postEvent(&probe, new QEvent(kProbe)); }).join();
    probe.Waiting = true;
    PauseInPlace(200);
    probe.Waiting = false;
  });
  EXPECT_TRUE(probe.ArrivedWaiting);
}

// A wait in place ends when its descriptor is ready, whatever else the event loop serves
// meanwhile, or when its time is up; outside waiting work it is a plain poll().
TEST_F(DescriptorWaitTest, EndsWhenReadyOrWhenTheTimeIsUp) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // Written by a library timer while the wait runs, after other timers have come and gone.
  int fired = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (++fired == 3) [[maybe_unused]] ssize_t w = ::write(pipeEnds[1], "x", 1);
  });
  ticker.start(1);
  int ready = -1;
  short revents = 0;
  RunWaitingWork([&] {
    pollfd p{pipeEnds[0], POLLIN, 0};
    ready = WaitForDescriptor(p, 10000);
    revents = p.revents;
  });
  ticker.stop();
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(revents & POLLIN);
  EXPECT_GE(fired, 3);

  // Read empty again: the wait runs out its time and says so, in place and outside.
  char c;
  ASSERT_EQ(::read(pipeEnds[0], &c, 1), 1);
  for (bool inPlace : {true, false}) {
    int result = -1;
    const auto start = std::chrono::steady_clock::now();
    auto wait = [&] {
      pollfd p{pipeEnds[0], POLLIN, 0};
      result = WaitForDescriptor(p, 20);
    };
    if (inPlace)
      RunWaitingWork(wait);
    else
      wait();
    const char* where = inPlace ? "in place" : "outside";
    EXPECT_EQ(result, 0) << where;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20)) << where;
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A wait in place that only its descriptor or its time ends runs no pass of the event loop (a
// request at the line's speed costs its waits and no more), and gives the descriptor's state as
// poll() does; what comes for the loop meanwhile gets its pass within the wait.
TEST_F(DescriptorWaitTest, OnlyWhatComesForTheLoopRunsAPassOfIt) {
  if (!CanPollBesideLoop()) GTEST_SKIP() << "Qt's own dispatcher: a wait serves it pass by pass";
  DrainPostedEvents();
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  static const auto kProbe = static_cast<QEvent::Type>(QEvent::registerEventType());
  struct TProbe : QObject {
    bool Arrived = false;
    bool event(QEvent* e) override {
      if (e->type() != kProbe) return QObject::event(e);
      Arrived = true;
      return true;
    }
  } probe;
  int passes = 0;
  const QMetaObject::Connection counting =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++passes; });
  int ready = -1, passesWhileQuiet = -1;
  short revents = 0;
  bool arrivedWaiting = false;
  RunWaitingWork([&] {
    PauseInPlace(20);
    // The other end writes while the wait sleeps, or before it began: either way the descriptor ends it.
    std::thread writer([&] { [[maybe_unused]] ssize_t w = ::write(pipeEnds[1], "x", 1); });
    pollfd p{pipeEnds[0], POLLIN, 0};
    ready = WaitForDescriptor(p, 10000);
    revents = p.revents;
    writer.join();
    passesWhileQuiet = passes;
    // The other end goes: the wait says so as poll() does.
    ::close(pipeEnds[1]);
    char c;
    [[maybe_unused]] ssize_t r = ::read(pipeEnds[0], &c, 1);
    pollfd hungUp{pipeEnds[0], POLLIN, 0};
    WaitForDescriptor(hungUp, 10000);
    revents = static_cast<short>(revents | (hungUp.revents & POLLHUP));
    std::thread([&] { QCoreApplication::postEvent(&probe, new QEvent(kProbe)); }).join();
    arrivedWaiting = WaitInPlace([&] { return probe.Arrived; });
  });
  QObject::disconnect(counting);
  ::close(pipeEnds[0]);
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(revents & POLLIN);
  EXPECT_TRUE(revents & POLLHUP);
  EXPECT_EQ(passesWhileQuiet, 0);
  EXPECT_TRUE(arrivedWaiting);
  EXPECT_GT(passes, 0);
}

}  // namespace
