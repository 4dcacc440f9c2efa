// The message of the exception a piece of code raises, or "<no exception>": lets a test compare
// the exact text an operation fails with in one expectation.
#pragma once

#include "system/Exceptions.h"

#include <functional>

inline String MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.GetMessage();
  }
  return QStringLiteral("<no exception>");
}
