// Finally: runs a function when the enclosing scope ends, however it ends (normal exit, return
// or exception). It is this code base's try/finally: restoring a value, a state or a counter is
// written once, right after the change it undoes:
//
//   ++FUpdateCount;
//   auto restoreCount = Finally([&] { --FUpdateCount; });
//
// The function must not throw: it may run while an exception is already propagating.
#pragma once

#include <type_traits>
#include <utility>

template <class TFunction>
class TScopeGuard {
public:
  explicit TScopeGuard(TFunction function) noexcept(std::is_nothrow_move_constructible_v<TFunction>)
      : FFunction(std::move(function)) {}
  TScopeGuard(TScopeGuard&& other) noexcept(std::is_nothrow_move_constructible_v<TFunction>)
      : FFunction(std::move(other.FFunction)), FActive(std::exchange(other.FActive, false)) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  TScopeGuard& operator=(TScopeGuard&&) = delete;
  ~TScopeGuard() {
    if (FActive)
      FFunction();
  }

  // Keeps the function from running (the change it would undo is to stay).
  void Dismiss() noexcept { FActive = false; }

private:
  TFunction FFunction;
  bool FActive = true;
};

template <class TFunction>
[[nodiscard]] TScopeGuard<std::decay_t<TFunction>> Finally(TFunction&& function) {
  return TScopeGuard<std::decay_t<TFunction>>(std::forward<TFunction>(function));
}
