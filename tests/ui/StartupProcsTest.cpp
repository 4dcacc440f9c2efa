// Start-up procedures: one registered while the program loads runs when the test main creates
// its application, and one registered later runs at once. (The console case, where they never
// run, needs a program without a window system and is not covered here.)
#include "ui/StartupProcs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

int gLoadTimeRuns = 0;
void CountLoadTimeRun() { ++gLoadTimeRuns; }
// Registered from a static initializer, before main creates the application.
[[maybe_unused]] const bool kLoadTimeRegistered = RegisterScreenStartupProc(CountLoadTimeRun);

int gLateRuns = 0;
void CountLateRun() { ++gLateRuns; }

int gOrder = 0;
int gFirstAt = 0;
int gSecondAt = 0;
void First() { gFirstAt = ++gOrder; }
void Second() { gSecondAt = ++gOrder; }

TEST(ScreenStartupProcs, RegisteredAtLoadRunsOnceTheApplicationExists) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(gLoadTimeRuns, 1);
}

TEST(ScreenStartupProcs, RegisteredAfterStartUpRunsAtOnceAndOnlyOnce) {
  EXPECT_TRUE(RegisterScreenStartupProc(CountLateRun));
  EXPECT_EQ(gLateRuns, 1);
  EXPECT_EQ(gLoadTimeRuns, 1);  // the earlier procedure does not run a second time
  RegisterScreenStartupProc(First);
  RegisterScreenStartupProc(Second);
  EXPECT_EQ(gFirstAt, 1);
  EXPECT_EQ(gSecondAt, 2);
}

}  // namespace
