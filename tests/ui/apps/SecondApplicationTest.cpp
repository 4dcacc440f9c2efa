// Applications one after another in one process: the second starts with blocking work and posted
// messages as clean as the first, whatever the first left (a gate closed after its last work, a
// chain of waiting work open, a message queued). This executable's main makes no application:
// each case makes its own.
#include "EventLoopTestSupport.h"
#include "ui/BlockingWork.h"
#include "ui/Controls.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <poll.h>
#include <vector>

namespace {

// A timer of the program: held during blocking work.
class TTicker : public QObject {
public:
  int Ticks = 0;
  TTicker() {
    HoldDuringBlockingWork(this);
    startTimer(1);
  }

protected:
  void timerEvent(QTimerEvent*) override { ++Ticks; }
};

// A window that outlives the application: it logs the messages posted to it.
class TMessageLog : public TWinControl {
public:
  using TWinControl::TWinControl;
  std::vector<UINT> Got;
  void Dispatch(TMessage& m) override {
    if (m.Msg < WM_USER) {
      TWinControl::Dispatch(m);
      return;
    }
    Got.push_back(m.Msg);
  }
};

void PauseInPlace(int ms) {
  pollfd none{-1, 0, 0};
  WaitForDescriptor(none, ms);
}

// Waits in place, each wait serving the event loop, until `done` (a bound only a broken hold
// meets).
bool WaitInPlace(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) PauseInPlace(1);
  return done();
}

TEST(SecondApplicationTest, StartsWithTheHoldClean) {
  int argc = 1;
  char name[] = "tests-ui-apps";
  char* argv[] = {name, nullptr};
  std::unique_ptr<TMessageLog> log;
  {
    QApplication first(argc, argv);
    log = std::make_unique<TMessageLog>(nullptr);
    TTicker ticker;
    // The application ends right after the work: its gate never opened, its chain never ended,
    // and the message posted meanwhile was never delivered.
    RunWaitingWork([&] {
      PostMessage(log.get(), WM_USER + 1, 0, 0);
      PauseInPlace(5);
    });
    ASSERT_FALSE(InBlockingWork());
  }
  QApplication second(argc, argv);
  // No chain of waiting work is open: nothing holds repaints.
  QObject context;
  EXPECT_FALSE(RunBeforeHeldRepaints(&context, [] {}));
  // The first work of this application holds the program's timer, which ticks afterwards.
  TTicker ticker;
  bool later = false;
  QTimer::singleShot(30, [&] { later = true; });
  int ticksInside = -1;
  RunWaitingWork([&] {
    if (WaitInPlace([&] { return later; })) ticksInside = ticker.Ticks;
  });
  EXPECT_EQ(ticksInside, 0);
  EXPECT_TRUE(SpinUntil([&] { return ticker.Ticks > 0; }));
  // A message posted now is the one delivered: the first application's went with it.
  PostMessage(log.get(), WM_USER + 2, 0, 0);
  DrainPostedEvents();
  EXPECT_EQ(log->Got, std::vector<UINT>{WM_USER + 2});
  log.reset();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
