// The class library's way to the application's exception handling. Code of this layer that has
// no caller to raise to (a destructor that must not throw) hands its failure here; the
// application object, a layer above, installs itself while it exists, so the failure is shown
// or goes to its OnException as any other unhandled one.
#pragma once

#include "system/Object.h"

#include <exception>
#include <functional>

using TApplicationExceptionHandler = std::function<void(TObject* sender, const std::exception& e)>;

/// The application's HandleException while an application object exists; empty otherwise.
extern TApplicationExceptionHandler ApplicationHandleException;

/// Hands E to ApplicationHandleException. Without one, or when it raises in turn, the message
/// goes to the standard error output: a failure is never dropped.
void HandleApplicationException(TObject* sender, const std::exception& e) noexcept;
