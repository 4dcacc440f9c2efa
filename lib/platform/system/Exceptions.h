// The exception classes of the runtime and the class library, with their standard texts.
// Every error the platform raises is an Exception; Message is the text the user sees.
#pragma once

#include "system/String.h"
#include "system/SysConst.h"

#include <QByteArray>

#include <exception>

class Exception : public std::exception {
public:
  Exception();
  explicit Exception(const String& message);
  explicit Exception(const char* message);
  ~Exception() override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  String GetMessage() const { return FMessage; }
  void SetMessage(const String& message);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int context) { FHelpContext = context; }

  /// The class name of the most derived exception class, e.g. "EConvertError".
  virtual String ClassName() const;
  /// The message in UTF-8.
  const char* what() const noexcept override;

private:
  String FMessage;
  QByteArray FUtf8;
  int FHelpContext = 0;
};

// Declares an exception class whose default message is `defaultText` (may be "").
#define STATION_DECLARE_EXCEPTION(Name, Base, defaultText)            \
  class Name : public Base {                                          \
  public:                                                             \
    Name() : Base(String::fromUtf8(defaultText)) {}                   \
    explicit Name(const String& message) : Base(message) {}           \
    explicit Name(const char* message) : Base(message) {}             \
  };

// ---- the runtime ----
STATION_DECLARE_EXCEPTION(EAbort, Exception, SOperationAborted)
STATION_DECLARE_EXCEPTION(EConvertError, Exception, "")
STATION_DECLARE_EXCEPTION(EAssertionFailed, Exception, SAssertionFailed)
STATION_DECLARE_EXCEPTION(EAbstractError, Exception, SAbstractError)
STATION_DECLARE_EXCEPTION(EInvalidCast, Exception, SInvalidCast)
STATION_DECLARE_EXCEPTION(EInvalidOperation, Exception, "")
STATION_DECLARE_EXCEPTION(EInvalidArgument, Exception, SVarInvalid)
STATION_DECLARE_EXCEPTION(ENotImplemented, Exception, "")
STATION_DECLARE_EXCEPTION(EOSError, Exception, "")
STATION_DECLARE_EXCEPTION(EInOutError, Exception, "")
STATION_DECLARE_EXCEPTION(EHeapException, Exception, "")
STATION_DECLARE_EXCEPTION(EOutOfMemory, EHeapException, SOutOfMemory)
STATION_DECLARE_EXCEPTION(EInvalidPointer, EHeapException, SInvalidPointer)
STATION_DECLARE_EXCEPTION(EExternal, Exception, "")
STATION_DECLARE_EXCEPTION(EAccessViolation, EExternal, SAccessViolation)
STATION_DECLARE_EXCEPTION(EIntError, EExternal, "")
STATION_DECLARE_EXCEPTION(EDivByZero, EIntError, SDivByZero)
STATION_DECLARE_EXCEPTION(ERangeError, EIntError, SRangeError)
STATION_DECLARE_EXCEPTION(EIntOverflow, EIntError, SIntOverflow)
STATION_DECLARE_EXCEPTION(EMathError, EExternal, "")
STATION_DECLARE_EXCEPTION(EInvalidOp, EMathError, SInvalidOp)
STATION_DECLARE_EXCEPTION(EZeroDivide, EMathError, SZeroDivide)
STATION_DECLARE_EXCEPTION(EOverflow, EMathError, SOverflow)
STATION_DECLARE_EXCEPTION(EUnderflow, EMathError, SUnderflow)

// ---- variants ----
STATION_DECLARE_EXCEPTION(EVariantError, Exception, "")
STATION_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError, SInvalidVarCast)
STATION_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError, SVarOverflow)
STATION_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError, SVarInvalid)
STATION_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError, SVarBadType)
STATION_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError, SInvalidVarOp)
STATION_DECLARE_EXCEPTION(EVariantArrayBoundsError, EVariantError, SVarArrayBounds)
STATION_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError, SVarArrayCreate)
STATION_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError, SVarNotArray)

// ---- the class library ----
STATION_DECLARE_EXCEPTION(EListError, Exception, "")
STATION_DECLARE_EXCEPTION(EStringListError, Exception, "")
STATION_DECLARE_EXCEPTION(EStreamError, Exception, "")
STATION_DECLARE_EXCEPTION(EFCreateError, EStreamError, "")
STATION_DECLARE_EXCEPTION(EFOpenError, EStreamError, "")
STATION_DECLARE_EXCEPTION(EFilerError, EStreamError, "")
STATION_DECLARE_EXCEPTION(EReadError, EFilerError, SReadError)
STATION_DECLARE_EXCEPTION(EWriteError, EFilerError, SWriteError)
STATION_DECLARE_EXCEPTION(EClassNotFound, EFilerError, "")
STATION_DECLARE_EXCEPTION(EMethodNotFound, EFilerError, "")
STATION_DECLARE_EXCEPTION(EInvalidImage, EFilerError, SInvalidImage)
STATION_DECLARE_EXCEPTION(EParserError, Exception, "")
STATION_DECLARE_EXCEPTION(EComponentError, Exception, "")
STATION_DECLARE_EXCEPTION(EPropertyError, Exception, "")
STATION_DECLARE_EXCEPTION(EResNotFound, Exception, "")
STATION_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory, "")
STATION_DECLARE_EXCEPTION(EInvalidGraphic, Exception, SInvalidGraphic)
STATION_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception, "")
STATION_DECLARE_EXCEPTION(EMenuError, Exception, "")

/// Raises the silent exception (EAbort) that unwinds without a message box.
[[noreturn]] void Abort();
/// Raises EOSError for the last system error (errno), with the system's text.
[[noreturn]] void RaiseLastOSError();
/// Raises Exception("not implemented: <what>"): for paths that are knowingly unfinished.
[[noreturn]] void RaiseNotImplemented(const char* what);
