// Helpers shared by the windows-layer tests: running the event loop until a condition holds,
// and the fixture that sets the forms layer up.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

#include "ui/Forms.h"

/// Runs the event loop until `done` holds or `maxMs` passed (a generous bound, not a timing).
inline void SpinUntil(const std::function<bool()>& done, int maxMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < maxMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct UiFixture : ::testing::Test {
  void SetUp() override { InitializeForms(); }
};
