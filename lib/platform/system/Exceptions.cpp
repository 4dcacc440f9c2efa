// The exception base class: the message is kept as String, with a UTF-8 copy for what().
#include "system/Exceptions.h"

#include <cerrno>
#include <cstring>

#include "system/Object.h"

Exception::Exception() = default;

Exception::Exception(const String& message) { SetMessage(message); }

Exception::Exception(const char* message) { SetMessage(String::fromUtf8(message)); }

Exception::~Exception() = default;

void Exception::SetMessage(const String& message) {
  FMessage = message;
  FUtf8 = message.toUtf8();
}

String Exception::ClassName() const { return TypeNameOf(typeid(*this)); }

const char* Exception::what() const noexcept { return FUtf8.constData(); }

void Abort() { throw EAbort(); }

void RaiseLastOSError() {
  const int code = errno;
  throw EOSError(QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(String::fromLocal8Bit(std::strerror(code))));
}

void RaiseNotImplemented(const char* what) {
  throw Exception(QStringLiteral("not implemented: ") + String::fromUtf8(what));
}
