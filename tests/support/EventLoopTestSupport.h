// Waiting on the Qt event loop in tests of any layer: run it until a condition holds, or until
// everything posted so far has been delivered. Tests wait on conditions, never on fixed sleeps.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

/// Runs the event loop until `done` holds or `maxMs` passed (a generous bound, not a timing:
/// only a condition that will never hold meets it, however busy the machine); returns whether
/// it holds.
inline bool SpinUntil(const std::function<bool()>& done, int maxMs = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < maxMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

/// Runs the event loop until everything posted so far has been delivered: posted messages and
/// repaint requests (which Qt posts at low priority). A marker
/// posted below every priority arrives only after all of them, so a check made afterwards for
/// "nothing more happened" is not at the mercy of how busy the machine is.
inline void DrainPostedEvents() {
  struct TMarker : QObject {
    bool Arrived = false;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      Arrived = true;
      return true;
    }
  } marker;
  QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), std::numeric_limits<int>::min());
  SpinUntil([&] { return marker.Arrived; });
  EXPECT_TRUE(marker.Arrived) << "the event loop did not get through its posted events";
}
