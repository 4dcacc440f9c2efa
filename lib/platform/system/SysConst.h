// The runtime's standard message texts. Callers format them with Format() where they have
// placeholders; exception classes use them as their default messages.
#pragma once

constexpr const char* SOperationAborted = "Operation aborted";
constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
constexpr const char* SInvalidCurrency = "'%s' is not a valid currency value";
constexpr const char* SInvalidDate = "'%s' is not a valid date";
constexpr const char* SInvalidTime = "'%s' is not a valid time";
constexpr const char* SInvalidDateTime = "'%s' is not a valid date and time";
constexpr const char* SInvalidBoolean = "'%s' is not a valid boolean value";
constexpr const char* SDateEncodeError = "Invalid argument to date encode";
constexpr const char* STimeEncodeError = "Invalid argument to time encode";
constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";
constexpr const char* SArgumentMissing = "No argument for format '%s'";

constexpr const char* SVarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
constexpr const char* SVarTypeConvertOverflow = "Overflow while converting variant of type (%s) into type (%s)";
constexpr const char* SVarOverflow = "Variant overflow";
constexpr const char* SVarInvalid = "Invalid argument";
constexpr const char* SVarBadType = "Invalid variant type";
constexpr const char* SVarNotArray = "Variant is not an array";
constexpr const char* SVarArrayBounds = "Variant or safe array index out of bounds";
constexpr const char* SVarArrayCreate = "Error creating variant or safe array";
constexpr const char* SInvalidVarOp = "Invalid variant operation";
constexpr const char* SInvalidVarCast = "Invalid variant type conversion";

constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
constexpr const char* SListCountError = "List count out of bounds (%d)";
constexpr const char* SDuplicateString = "String list does not allow duplicates";
constexpr const char* SSortedListError = "Operation not allowed on sorted list";

constexpr const char* SDivByZero = "Division by zero";
constexpr const char* SRangeError = "Range check error";
constexpr const char* SIntOverflow = "Integer overflow";
constexpr const char* SInvalidOp = "Invalid floating point operation";
constexpr const char* SZeroDivide = "Floating point division by zero";
constexpr const char* SOverflow = "Floating point overflow";
constexpr const char* SUnderflow = "Floating point underflow";
constexpr const char* SCurrencyOverflow = "Currency overflow: the amount is beyond ±922337203685477,5807";
constexpr const char* SInvalidPointer = "Invalid pointer operation";
constexpr const char* SInvalidCast = "Invalid class typecast";
constexpr const char* SOutOfMemory = "Out of memory";
constexpr const char* SAssertionFailed = "Assertion failed";
constexpr const char* SAbstractError = "Abstract Error";
constexpr const char* SAccessViolation = "Access violation";

constexpr const char* SFCreateError = "Cannot create file %s";
constexpr const char* SFOpenError = "Cannot open file %s";
constexpr const char* SFCreateErrorEx = "Cannot create file %s. %s";  // with the system's reason
constexpr const char* SFOpenErrorEx = "Cannot open file %s. %s";
constexpr const char* SMemoryStreamError = "Out of memory while expanding memory stream";
constexpr const char* SReadError = "Stream read error";
constexpr const char* SWriteError = "Stream write error";
// What a file that is no regular file is, and the reason of a write the disk could not hold.
constexpr const char* SKindFifo = "именованный канал (FIFO)";
constexpr const char* SKindDirectory = "папка";
constexpr const char* SKindDevice = "устройство";
constexpr const char* SKindSocket = "сокет";
constexpr const char* SKindOther = "специальный файл";
constexpr const char* SNoSpaceLeft = "на диске не осталось места";
constexpr const char* SClassNotFound = "Class %s not found";
constexpr const char* SInvalidImage = "Invalid stream format";
constexpr const char* SInvalidPropertyValue = "Invalid property value";
constexpr const char* SUnknownProperty = "Property does not exist";
constexpr const char* SUnknownPropertyName = "Property %s does not exist";
constexpr const char* SInvalidPropertyPath = "Invalid property path";
constexpr const char* SReadOnlyProperty = "Property is read-only";
constexpr const char* SDuplicateName = "A component named %s already exists";
constexpr const char* SInvalidName = "''%s'' is not a valid component name";
constexpr const char* SUnknownGraphicFormat = "Unknown picture file extension (.%s)";
constexpr const char* SInvalidGraphic = "Invalid graphic format";
constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
constexpr const char* SCannotShowModal = "Cannot make a visible window modal";
constexpr const char* SImageIndexError = "Invalid ImageList Index";

// The form readers' own texts (binary and text resources); the position is added by the reader.
constexpr const char* SReadPastEnd = "unexpected end of stream";
constexpr const char* SCurrencyOutOfRange = "currency value out of range";
constexpr const char* SValuesTooDeep = "values nested too deeply";
constexpr const char* SObjectsTooDeep = "objects nested too deeply";
constexpr const char* SValueExpected = "expected a value, found %s";
constexpr const char* SEventNeedsRoot = "event %s needs a root component";
constexpr const char* SPropertyNameExpected = "expected a property name";
constexpr const char* SClassNameExpected = "expected a class name";
constexpr const char* SIdentifierTooLong = "identifier too long";
