// EDatabaseError and the helpers that raise it. A message raised on behalf of a named component
// is prefixed with "Name: ", as the class library does, so that the user sees which table failed.
#pragma once

#include "system/Exceptions.h"
#include "system/Variant.h"

#include <initializer_list>

class TComponent;

STATION_DECLARE_EXCEPTION(EDatabaseError, Exception, "")

/// Raises EDatabaseError with `message`, prefixed "Name: " when `component` has a name.
[[noreturn]] void DatabaseError(const String& message, const TComponent* component = nullptr);
/// Formats `format` (Format with %s %d ...) with `args`, then as DatabaseError.
[[noreturn]] void DatabaseErrorFmt(const char* format, std::initializer_list<Variant> args,
                                   const TComponent* component = nullptr);
/// The text DatabaseError would raise, for callers that collect messages.
String DatabaseErrorText(const String& message, const TComponent* component = nullptr);
