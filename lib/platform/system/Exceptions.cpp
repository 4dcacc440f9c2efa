// The exception base class: the message is kept as String, with a UTF-8 copy for what().
#include "system/Exceptions.h"

#include "system/Object.h"

#include <cerrno>
#include <cstring>

Exception::Exception() = default;

Exception::Exception(const String& message) { SetMessage(message); }

Exception::Exception(const char* message) { SetMessage(String::fromUtf8(message)); }

Exception::~Exception() = default;

// The UTF-8 copy is refreshed with every message because what() returns a pointer into it, valid
// until the message changes or the exception is destroyed.
void Exception::SetMessage(const String& message) {
  FMessage = message;
  FUtf8 = message.toUtf8();
}

String Exception::ClassName() const { return TypeNameOf(typeid(*this)); }

const char* Exception::what() const noexcept { return FUtf8.constData(); }

void Abort() { throw EAbort(); }

void RaiseLastOSError() {
  // errno is read before building the message, which could change it.
  const int code = errno;
  throw EOSError(String::fromUtf8(SOSError).arg(code).arg(String::fromLocal8Bit(std::strerror(code))));
}

void RaiseNotImplemented(const char* what) {
  throw Exception(String::fromUtf8(SNotImplemented) + String::fromUtf8(what));
}
