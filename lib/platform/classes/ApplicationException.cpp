// The hook to the application's exception handling (see the header).
#include "classes/ApplicationException.h"

#include <cstdio>

TApplicationExceptionHandler ApplicationHandleException;

void HandleApplicationException(TObject* sender, const std::exception& e) noexcept {
  try {
    if (ApplicationHandleException) {
      ApplicationHandleException(sender, e);
      return;
    }
  } catch (...) {
    // The handler failed too: the first failure still gets out below.
  }
  std::fprintf(stderr, "%s\n", e.what());
}
