// Blocking work on a worker thread while the GUI thread serves paints: see BlockingWork.h.
#include "ui/BlockingWork.h"

#include "system/ScopeGuard.h"
#include "ui/LoopPoll.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

struct TJob {
  const std::function<void()>* Work = nullptr;
  QAbstractEventDispatcher* Dispatcher = nullptr;
  std::exception_ptr Error;
  std::atomic<bool> Done{false};
};

// One thread for every blocking work of the program: made once, as a thread a request would
// cost more than the program's own share of a monitoring tick. It ends with the application, so
// that no thread of ours outlives it (the leak check at exit, and a clean exit, want that).
class TWorker {
public:
  TWorker() : FThread([this] { Loop(); }) {}
  ~TWorker() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStopping = true;
    }
    FWake.notify_one();
    FThread.join();
  }
  void Submit(TJob* job) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FJobs.push_back(job);
    }
    FWake.notify_one();
  }

private:
  void Loop() {
    for (;;) {
      TJob* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FStopping || !FJobs.empty(); });
        if (FJobs.empty())
          return;
        job = FJobs.front();
        FJobs.pop_front();
      }
      try {
        (*job->Work)();
      } catch (...) {
        job->Error = std::current_exception();
      }
      // The job lives on the waiting thread's stack and may be gone once Done is seen.
      QAbstractEventDispatcher* dispatcher = job->Dispatcher;
      job->Done.store(true, std::memory_order_release);
      dispatcher->wakeUp();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<TJob*> FJobs;
  bool FStopping = false;
  std::thread FThread;
};

// Used from the GUI thread only (RunBlockingWork); the application's destructor ends it.
std::unique_ptr<TWorker> g_worker;

void EndWorker() { g_worker.reset(); }

TWorker& Worker() {
  if (!g_worker) {
    g_worker = std::make_unique<TWorker>();
    qAddPostRoutine(EndWorker);
  }
  return *g_worker;
}

std::unordered_set<QObject*>& HeldObjects() {
  static std::unordered_set<QObject*> held;
  return held;
}

int g_depth = 0;
// Depth of RunWaitingWork on the GUI thread: its waits serve the event loop.
int g_waitingDepth = 0;
// Whether waiting work has run since the event loop last ran outside it: works that a handler
// runs back to back (the requests of a tick) are one chain, whose repaints wait together.
bool g_chainOpen = false;

// The markers by which the gate after blocking work counts the passes of the event loop (see THold).
QEvent::Type GatePassEvent() {
  static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  return kType;
}

class TGatePass : public QEvent {
public:
  TGatePass(unsigned round, int pass) : QEvent(GatePassEvent()), Round(round), Pass(pass) {}
  unsigned Round;
  int Pass;
};

void EndChain();

// Holds back the timer and posted events of the marked objects while blocking work runs, and
// delivers them afterwards in their order; a timer that fired more than once is owed once.
//
// The user input that the work left queued comes before the program's timers: after the work
// the timers stay held (a gate) until the event loop has made a pass of its own, which serves
// that input, as a timer message comes only once no other message waits. Without the gate a
// timer owed or due when a long handler ends (a tick that waited out a silent station) would
// start the next long handler first, and the click made meanwhile would wait for ever.
//
// Two posted markers count that pass. They rest on two behaviours of Qt's event loop, under
// GLib's dispatcher and under Qt's own:
//  - in a pass, the posted events are sent first and the window system's input is served after
//    them;
//  - an event posted while posted events are being sent waits for the next pass: a pass sends
//    only what was posted before its sending began.
// The first marker, posted as the loop starts a pass outside the work, so comes before the input
// of that pass, and the second, which the first posts, comes only in the pass after it: once it
// arrives, the input held so far has been served. The check ui.gui.TimerInput.* (tests/ui/gui)
// pins both, with real input under both dispatchers: a click or key made while a tick waits is
// handled before the next tick, though the timer fell due long before.
class THold : public QObject {
public:
  // Whether the repaints the program's changes ask for wait (see ServeEventLoop).
  bool HoldsRepaints = false;

  ~THold() override {
    if (FWatching && QCoreApplication::instance())
      QCoreApplication::instance()->removeEventFilter(this);
  }

  // From the first blocking work on.
  void Watch() {
    WatchLoop();
    if (FWatching)
      return;
    QCoreApplication::instance()->installEventFilter(this);
    FWatching = true;
  }

  // The outermost work is over: what is owed comes, but for the program's timers, which the gate
  // holds until the loop has made a pass outside the work. Work that begins meanwhile counts anew
  // at its end.
  void EndWork(bool keepRepaints) {
    Deliver(keepRepaints, false);
    ++FRound;
    FMarkerDue = true;
  }

  // Lets the repaints held so far come in the next pass of the event loop, and no more are held;
  // the checks kept for them run first.
  void ReleaseRepaints() {
    HoldsRepaints = false;
    std::vector<TCheck> checks;
    checks.swap(FChecks);
    for (const TCheck& c : checks)
      if (c.Context)
        c.Run();
    auto repaint = [](const TOwed& o) { return o.Type == QEvent::UpdateRequest; };
    for (const TOwed& o : FOwed)
      if (repaint(o) && o.Receiver)
        QCoreApplication::postEvent(o.Receiver, new QEvent(o.Type));
    FOwed.erase(std::remove_if(FOwed.begin(), FOwed.end(), repaint), FOwed.end());
  }

  // Keeps a check to run right before the held repaints come.
  void KeepCheck(QObject* context, std::function<void()> check) { FChecks.push_back({context, std::move(check)}); }

protected:
  bool event(QEvent* e) override {
    if (e->type() != GatePassEvent())
      return QObject::event(e);
    const auto* pass = static_cast<const TGatePass*>(e);
    // A marker of an earlier round, or one that a wait of later work serves: that work's end
    // counts anew.
    if (pass->Round != FRound || g_depth > 0)
      return true;
    if (pass->Pass == 1)
      QCoreApplication::postEvent(this, new TGatePass(FRound, 2));
    else
      OpenGate();
    return true;
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    const QEvent::Type type = e->type();
    // Between the work and the opening of the gate only the program's timers are held.
    if (g_depth == 0)
      return type == QEvent::Timer && OweTimer(receiver, static_cast<QTimerEvent*>(e));
    // A window activated meanwhile (by the window system) runs its form's OnActivate afterwards.
    if (type == QEvent::WindowActivate && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
      FOwed.push_back({receiver, type, 0});
      return true;
    }
    if (type == QEvent::UpdateRequest)
      return HoldRepaint(receiver);
    if (type == QEvent::Timer)
      return OweTimer(receiver, static_cast<QTimerEvent*>(e));
    if (type < QEvent::User || !HeldObjects().count(receiver))
      return false;
    // A posted event stands for one queued message each: every one is owed.
    FOwed.push_back({receiver, type, 0});
    return true;
  }

private:
  struct TOwed {
    QPointer<QObject> Receiver;
    QEvent::Type Type;
    int TimerId;
  };
  struct TCheck {
    QPointer<QObject> Context;
    std::function<void()> Run;
  };

  // A timer of the program is owed once, however often it falls due.
  bool OweTimer(QObject* receiver, const QTimerEvent* e) {
    if (!HeldObjects().count(receiver))
      return false;
    const int id = e->timerId();
    auto same = [&](const TOwed& o) { return o.Receiver == receiver && o.Type == QEvent::Timer && o.TimerId == id; };
    if (std::find_if(FOwed.begin(), FOwed.end(), same) == FOwed.end())
      FOwed.push_back({receiver, QEvent::Timer, id});
    return true;
  }

  // Delivers what is owed; the repaints stay owed while `keepRepaints` (until the chain of work
  // is over or has run long), the timers unless `timers`.
  void Deliver(bool keepRepaints, bool timers) {
    std::vector<TOwed> owed;
    owed.swap(FOwed);
    for (const TOwed& o : owed) {
      if (!o.Receiver)
        continue;
      if ((keepRepaints && o.Type == QEvent::UpdateRequest) || (!timers && o.Type == QEvent::Timer)) {
        FOwed.push_back(o);
        continue;
      }
      if (o.Type == QEvent::Timer)
        QCoreApplication::postEvent(o.Receiver, new QTimerEvent(o.TimerId));
      else
        QCoreApplication::postEvent(o.Receiver, new QEvent(o.Type));
    }
  }

  // The loop has served the input the work left: the timers come, in their order.
  void OpenGate() {
    QCoreApplication::instance()->removeEventFilter(this);
    FWatching = false;
    Deliver(g_chainOpen && HoldsRepaints, true);
  }

  // A window's repaint asked for while a pass of a wait serves the loop is owed, once a window.
  bool HoldRepaint(QObject* receiver);

  // Hears the event loop of the GUI thread start its passes (its dispatcher's signals).
  void WatchLoop() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (FDispatcher == dispatcher)
      return;
    FDispatcher = dispatcher;
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &THold::LoopRuns);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &THold::LoopRuns);
  }

  // The event loop starts a pass. Outside the work it ends the chain, and the gate's first
  // marker goes out: posted here, and not at the end of each work, it wakes none of the waits of
  // the works a handler runs back to back (a tick's requests), and it wakes the loop, which then
  // looks at the input the waits left queued.
  void LoopRuns() {
    EndChain();
    if (!FMarkerDue || g_depth > 0)
      return;
    FMarkerDue = false;
    QCoreApplication::postEvent(this, new TGatePass(FRound, 1));
  }

  std::vector<TOwed> FOwed;
  std::vector<TCheck> FChecks;
  bool FWatching = false;
  bool FMarkerDue = false;
  unsigned FRound = 0;
  QPointer<QAbstractEventDispatcher> FDispatcher;
};

// The hold of the running application, made at its first blocking work.
THold* g_hold = nullptr;

// The hold ends with the application, so that the next application in the process starts clean:
// no gate left closed, no chain of waiting work left open, nothing owed or kept.
void EndHold() {
  delete std::exchange(g_hold, nullptr);
  g_chainOpen = false;
}

THold& Hold() {
  if (!g_hold) {
    g_hold = new THold;
    qAddPostRoutine(EndHold);
  }
  return *g_hold;
}

bool OnGuiThread(QCoreApplication* app) {
  return app && QAbstractEventDispatcher::instance() && QThread::currentThread() == app->thread();
}

// Holds the program's events back from the first blocking work on and delivers them after the
// last (the program's timers once the gate opens).
class THoldScope {
public:
  THoldScope() {
    if (g_depth++ == 0)
      Hold().Watch();
  }
  ~THoldScope() {
    if (--g_depth == 0)
      Hold().EndWork(g_chainOpen && Hold().HoldsRepaints);
  }
  THoldScope(const THoldScope&) = delete;
  THoldScope& operator=(const THoldScope&) = delete;
};

using Clock = std::chrono::steady_clock;

// How long waiting work runs before the repaints of the program's own changes come while it
// waits. A request at the line's speed ends sooner: the window then repaints once, with its
// outcome, as when the request held the thread. A slow or silent station shows the operation
// under way.
constexpr auto kRepaintsHeldFor = std::chrono::milliseconds(80);
// The same for a chain of works: a tick's four requests at the line's speed run about 95 ms and
// repaint once, at their end; a longer chain of short requests (the start-up's reads, the
// settings window's) shows its progress.
constexpr auto kChainRepaintsHeldFor = std::chrono::milliseconds(150);

// When the outermost waiting work and the chain of them began.
Clock::time_point g_waitingSince;
Clock::time_point g_chainSince;

// When the held repaints are due.
Clock::time_point RepaintsDue() {
  return std::min(g_waitingSince + kRepaintsHeldFor, g_chainSince + kChainRepaintsHeldFor);
}
// Whether a wait serves the event loop (and not work run from inside it).
bool g_inPass = false;

// The waits of RunWaitingWork: one object on the GUI thread for all of them (made once, as an
// object a wait would cost a good part of the wait); a wait ends when the descriptor's notifier
// or its time-out fires. While the program's repaints are held, the wait also wakes when they are
// due: one timer serves both, set for the earlier, so a wait arms and kills a single timer.
class TDescriptorWait : public QObject {
public:
  bool Ready = false;
  bool Expired = false;
  bool Busy = false;

  void Start(int timeoutMs, Clock::duration repaintsDueIn) {
    Ready = false;
    Expired = false;
    const Clock::time_point now = Clock::now();
    FDeadline = timeoutMs > 0 ? now + std::chrono::milliseconds(timeoutMs) : Clock::time_point::max();
    FRepaintsDue = repaintsDueIn > Clock::duration::zero() ? now + repaintsDueIn : Clock::time_point::max();
    Arm(now);
  }
  void Stop() { Kill(); }

protected:
  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() != FTimer)
      return;
    Kill();
    const Clock::time_point now = Clock::now();
    if (now >= FDeadline) {
      Expired = true;
      return;
    }
    // The held repaints are due: the pass that follows lets them come; the wait goes on.
    if (now >= FRepaintsDue)
      FRepaintsDue = Clock::time_point::max();
    Arm(now);
  }

private:
  void Arm(Clock::time_point now) {
    const Clock::time_point next = std::min(FDeadline, FRepaintsDue);
    if (next == Clock::time_point::max())
      return;
    // Whole milliseconds, rounded up: the timer never fires before its moment.
    const auto in = std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration::zero()));
    FTimer = startTimer(in, Qt::PreciseTimer);
  }
  void Kill() {
    if (FTimer != 0)
      killTimer(FTimer);
    FTimer = 0;
  }
  int FTimer = 0;
  Clock::time_point FDeadline = Clock::time_point::max();
  Clock::time_point FRepaintsDue = Clock::time_point::max();
};

TDescriptorWait& DescriptorWait() {
  static TDescriptorWait* wait = new TDescriptorWait;
  return *wait;
}

// Serves the event loop in the restricted form, until an event comes when `wait`; the program's
// repaints stay held until they are due.
void ServeEventLoop(bool wait = true) {
  if (Hold().HoldsRepaints && Clock::now() >= RepaintsDue())
    Hold().ReleaseRepaints();
  const bool outer = std::exchange(g_inPass, true);
  auto leave = Finally([outer] { g_inPass = outer; });
  QCoreApplication::processEvents(wait ? QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents
                                       : QEventLoop::ExcludeUserInputEvents);
}

int PollOnce(pollfd& descriptor, int timeoutMs) {
  if (descriptor.events != 0)
    return ::poll(&descriptor, 1, timeoutMs);
  pollfd none{-1, 0, 0};
  return ::poll(&none, 1, timeoutMs);
}

bool THold::HoldRepaint(QObject* receiver) {
  if (!HoldsRepaints || !g_inPass || !receiver->isWidgetType())
    return false;
  auto same = [&](const TOwed& o) { return o.Receiver == receiver && o.Type == QEvent::UpdateRequest; };
  if (std::find_if(FOwed.begin(), FOwed.end(), same) == FOwed.end())
    FOwed.push_back({receiver, QEvent::UpdateRequest, 0});
  return true;
}

// The event loop runs outside waiting work: the chain is over, and its repaints come.
void EndChain() {
  if (!g_chainOpen || g_waitingDepth > 0)
    return;
  g_chainOpen = false;
  Hold().ReleaseRepaints();
}

// Begins a chain unless one is open; the event loop's next pass outside the work ends it.
void ContinueChain() {
  if (g_chainOpen)
    return;
  // The hold hears the loop from the work's start on (THoldScope).
  g_chainOpen = true;
  g_chainSince = Clock::now();
  Hold().HoldsRepaints = true;
}

}  // namespace

bool InBlockingWork() { return g_depth > 0; }

bool RunBeforeHeldRepaints(QObject* context, std::function<void()> check) {
  if (!g_chainOpen || !Hold().HoldsRepaints)
    return false;
  Hold().KeepCheck(context, std::move(check));
  return true;
}

void HoldDuringBlockingWork(QObject* object) {
  assert(object);
  if (!HeldObjects().insert(object).second)
    return;
  QObject::connect(object, &QObject::destroyed, [object] { HeldObjects().erase(object); });
}

void RunBlockingWork(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!OnGuiThread(app)) {
    work();
    return;
  }
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  THoldScope hold;
  TJob job;
  job.Work = &work;
  job.Dispatcher = dispatcher;
  // Whatever ends the wait, the worker must be done with the job before it goes out of scope.
  auto finish = Finally([&] {
    while (!job.Done.load(std::memory_order_acquire))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  Worker().Submit(&job);
  while (!job.Done.load(std::memory_order_acquire))
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  if (job.Error)
    std::rethrow_exception(job.Error);
}

void RunWaitingWork(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!OnGuiThread(app)) {
    work();
    return;
  }
  if (g_waitingDepth == 0) {
    ContinueChain();
    g_waitingSince = Clock::now();
  }
  THoldScope hold;
  ++g_waitingDepth;
  // Work run by a handler that a pass serves is work of its own: its repaints are its own affair.
  const bool inPass = std::exchange(g_inPass, false);
  auto leave = Finally([inPass] {
    g_inPass = inPass;
    --g_waitingDepth;
  });
  work();
}

namespace {

// A wait in place that polls the descriptor beside the event loop's own sources: the loop gets a
// pass only when something has come for it, a timer of its own is due or the held repaints are.
int WaitBesideLoop(pollfd& descriptor, int timeoutMs) {
  const Clock::time_point deadline =
      timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Hold().HoldsRepaints && Clock::now() >= RepaintsDue())
      Hold().ReleaseRepaints();
    const Clock::time_point until = Hold().HoldsRepaints ? std::min(deadline, RepaintsDue()) : deadline;
    switch (PollBesideLoop(descriptor, until)) {
      case TLoopPoll::DescriptorReady: return 1;
      case TLoopPoll::LoopReady: ServeEventLoop(false); break;
      case TLoopPoll::Nothing: break;
    }
    if (Clock::now() >= deadline)
      return 0;
  }
}

}  // namespace

int WaitForDescriptor(pollfd& descriptor, int timeoutMs) {
  descriptor.revents = 0;
  if (timeoutMs == 0 || !OnGuiThread(QCoreApplication::instance()) || g_waitingDepth == 0)
    return PollOnce(descriptor, timeoutMs);
  if (CanPollBesideLoop())
    return WaitBesideLoop(descriptor, timeoutMs);
  // A wait inside a wait (waiting work run by a handler served meanwhile) has an object of its own.
  std::optional<TDescriptorWait> own;
  TDescriptorWait* shared = &DescriptorWait();
  TDescriptorWait& wait = shared->Busy ? own.emplace() : *shared;
  wait.Busy = true;
  std::optional<QSocketNotifier> notifier;
  if (descriptor.events & (POLLIN | POLLOUT)) {
    notifier.emplace(descriptor.fd, (descriptor.events & POLLIN) ? QSocketNotifier::Read : QSocketNotifier::Write);
    QObject::connect(&*notifier, &QSocketNotifier::activated, &wait, [&] {
      wait.Ready = true;
      notifier->setEnabled(false);
    });
  }
  const Clock::duration repaintsDueIn =
      Hold().HoldsRepaints ? RepaintsDue() - Clock::now() : Clock::duration::zero();
  wait.Start(timeoutMs, repaintsDueIn);
  auto stop = Finally([&] {
    wait.Stop();
    wait.Busy = false;
  });
  while (!wait.Ready && !wait.Expired)
    ServeEventLoop();
  if (!wait.Ready)
    return 0;
  // The notifier fires for data, for room and for a hung-up line alike: the transfer that follows
  // tells them apart.
  descriptor.revents = static_cast<short>(descriptor.events & (POLLIN | POLLOUT));
  return 1;
}
