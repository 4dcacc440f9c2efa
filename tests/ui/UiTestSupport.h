// Helpers shared by the windows-layer tests: the fixture that sets the forms layer up, and (from
// tests/support) running the event loop until a condition holds.
#pragma once

#include "EventLoopTestSupport.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

struct UiFixture : ::testing::Test {
  void SetUp() override { InitializeForms(); }
};
