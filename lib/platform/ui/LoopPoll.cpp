// The event loop's sources looked into through GLib's main context: its prepare step says whether
// anything is due now and until when the loop would sleep, its query step gives the descriptors
// the loop sleeps on (its wake-up, the window system's, any notifier's). One poll() then waits for
// them and the caller's descriptor together. Nothing is dispatched here: when the loop has
// something to do, the caller runs a pass of it, which prepares, polls and checks the sources anew.
#include "ui/LoopPoll.h"

#include "system/ScopeGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from now until `at`, rounded up so that a poll never ends before it; -1 for never.
int MillisecondsUntil(Clock::time_point at, Clock::time_point now) {
  if (at == Clock::time_point::max())
    return -1;
  if (at <= now)
    return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(at - now).count());
}

// The loop's descriptors and one place more for the caller's; kept, as the GUI thread polls often.
std::vector<GPollFD>& PollSet() {
  static std::vector<GPollFD> fds(8);
  return fds;
}

}  // namespace

bool CanPollBesideLoop() {
  QCoreApplication* app = QCoreApplication::instance();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!app || !dispatcher || QThread::currentThread() != app->thread())
    return false;
  // Qt's GLib dispatcher runs the GUI thread's loop on the default main context.
  static QPointer<QAbstractEventDispatcher> known;
  static bool glib = false;
  if (known != dispatcher) {
    known = dispatcher;
    glib = dispatcher->inherits("QEventDispatcherGlib");
  }
  return glib;
}

TLoopPoll PollBesideLoop(pollfd& descriptor, Clock::time_point until) {
  descriptor.revents = 0;
  GMainContext* context = g_main_context_default();
  // Another thread running this context would be a loop of its own: let a pass sort it out.
  if (!g_main_context_acquire(context))
    return TLoopPoll::LoopReady;
  auto release = Finally([context] { g_main_context_release(context); });
  gint priority = 0;
  if (g_main_context_prepare(context, &priority))
    return TLoopPoll::LoopReady;
  std::vector<GPollFD>& fds = PollSet();
  gint loopTimeout = -1;
  gint count = 0;
  for (;;) {
    const gint room = static_cast<gint>(fds.size()) - 1;
    count = g_main_context_query(context, priority, &loopTimeout, fds.data(), room);
    if (count <= room)
      break;
    fds.resize(static_cast<size_t>(count) + 1);
  }
  const bool watched = descriptor.events != 0;
  if (watched)
    fds[static_cast<size_t>(count)] = {descriptor.fd, static_cast<gushort>(descriptor.events), 0};
  const Clock::time_point now = Clock::now();
  const Clock::time_point loopDue =
      loopTimeout < 0 ? Clock::time_point::max() : now + std::chrono::milliseconds(loopTimeout);
  const int timeout = MillisecondsUntil(std::min(until, loopDue), now);
  const int ready = g_poll(fds.data(), static_cast<guint>(count + (watched ? 1 : 0)), timeout);
  if (ready < 0)
    return TLoopPoll::Nothing;  // a signal: the caller looks at its time and waits again
  if (watched && fds[static_cast<size_t>(count)].revents != 0) {
    descriptor.revents = static_cast<short>(fds[static_cast<size_t>(count)].revents);
    return TLoopPoll::DescriptorReady;
  }
  const bool loopWoken =
      std::any_of(fds.begin(), fds.begin() + count, [](const GPollFD& fd) { return fd.revents != 0; });
  return loopWoken || Clock::now() >= loopDue ? TLoopPoll::LoopReady : TLoopPoll::Nothing;
}
