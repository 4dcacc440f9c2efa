// Finally, the code base's try/finally: it runs on every way out of a scope, an exception it
// throws on a normal exit reaches the caller, and one it throws while another is on its way
// leaves the first one going.
#include "system/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

int RestoreOnReturn(int& value, bool early) {
  value = 1;
  auto restore = Finally([&] { value = 0; });
  if (early) return 10;
  return 20;
}

}  // namespace

TEST(ScopeGuard, RestoresOnEveryExit) {
  int value = 0;
  EXPECT_EQ(RestoreOnReturn(value, true), 10);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(RestoreOnReturn(value, false), 20);
  EXPECT_EQ(value, 0);

  EXPECT_THROW(
      {
        value = 1;
        auto restore = Finally([&] { value = 0; });
        throw std::runtime_error("work failed");
      },
      std::runtime_error);
  EXPECT_EQ(value, 0);
}

TEST(ScopeGuard, DismissKeepsTheChange) {
  int value = 0;
  {
    value = 1;
    auto restore = Finally([&] { value = 0; });
    restore.Dismiss();
  }
  EXPECT_EQ(value, 1);
}

TEST(ScopeGuard, ExceptionOfTheRestoreOnANormalExitReachesTheCaller) {
  try {
    auto restore = Finally([] { throw std::runtime_error("restore failed"); });
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "restore failed");
    return;
  }
  ADD_FAILURE() << "the restore's exception was lost";
}

TEST(ScopeGuard, ExceptionOfTheRestoreWhileUnwindingLeavesTheFirstOneGoing) {
  bool ran = false;
  try {
    auto restore = Finally([&] {
      ran = true;
      throw std::logic_error("restore failed");
    });
    throw std::runtime_error("work failed");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "work failed");
  }
  EXPECT_TRUE(ran);
}

TEST(ScopeGuard, GuardMadeInsideAHandlerRestoresNormally) {
  try {
    throw std::runtime_error("first");
  } catch (const std::runtime_error&) {
    // The first exception is caught here, so this guard's scope ends normally.
    EXPECT_THROW({ auto restore = Finally([] { throw std::logic_error("restore failed"); }); }, std::logic_error);
  }
}
