// Finally: runs a function when the enclosing scope ends, however it ends (normal exit, return
// or exception). It is this code base's try/finally: restoring a value, a state or a counter is
// written once, right after the change it undoes:
//
//   ++FUpdateCount;
//   auto restoreCount = Finally([&] { --FUpdateCount; });
//
// As in a finally block, an exception the function throws on a normal exit (or a return) goes
// on to the caller. While an exception is already propagating, one the function throws is
// dropped so that the first goes on: C++ cannot carry two at once, and ending the program
// would lose both.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

template <class TFunction>
class TScopeGuard {
public:
  explicit TScopeGuard(TFunction function) noexcept(std::is_nothrow_move_constructible_v<TFunction>)
      : FFunction(std::move(function)), FUncaughtAtStart(std::uncaught_exceptions()) {}
  TScopeGuard(TScopeGuard&& other) noexcept(std::is_nothrow_move_constructible_v<TFunction>)
      : FFunction(std::move(other.FFunction)),
        FActive(std::exchange(other.FActive, false)),
        FUncaughtAtStart(other.FUncaughtAtStart) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  TScopeGuard& operator=(TScopeGuard&&) = delete;
  ~TScopeGuard() noexcept(false) {
    if (!FActive) return;
    if (std::uncaught_exceptions() <= FUncaughtAtStart) {
      FFunction();
      return;
    }
    try {
      FFunction();
    } catch (...) {
    }
  }

  // Keeps the function from running (the change it would undo is to stay).
  void Dismiss() noexcept { FActive = false; }

private:
  TFunction FFunction;
  bool FActive = true;
  int FUncaughtAtStart;
};

template <class TFunction>
[[nodiscard]] TScopeGuard<std::decay_t<TFunction>> Finally(TFunction&& function) {
  return TScopeGuard<std::decay_t<TFunction>>(std::forward<TFunction>(function));
}
