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
// The runtime's text, two blanks included: %1 the error code, %2 the system's reason.
constexpr const char* SOSError = "System Error.  Code: %1.\n%2";
// Followed by what is not implemented.
constexpr const char* SNotImplemented = "not implemented: ";
constexpr const char* SRussianCollationMissing = "The Russian collation is not available.";
constexpr const char* SRussianCollationFailed = "The Russian collation failed on a text.";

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
// Why a file of the program's folder is not written: what stands under its name instead.
constexpr const char* SReasonNotRegular = "это не обычный файл, а %1";
constexpr const char* SReasonSymbolicLink = "это символическая ссылка на \"%1\", а по ссылкам файлы не пишутся";
// Why a file is not written: another write of it held it longer than %1 seconds.
constexpr const char* SReasonFileBusy = "файл занят другой записью дольше %1 с";
// Why a file named from outside is not read: %1 the largest size read.
constexpr const char* SReasonFileTooLarge = "файл больше %1 байт";
// Why a form resource is not read: %1 the largest size read.
constexpr const char* SReasonTooLarge = "файл больше %1 байт, а ресурс формы не бывает таким большим";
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
constexpr const char* SPropertyNameTooLong = "property name too long";
constexpr const char* SUnterminatedString = "unterminated string";
constexpr const char* SBadCharacterCode = "invalid character code after '#'";
constexpr const char* SBadHexNumber = "invalid hexadecimal number";
constexpr const char* SBinaryDataUnclosed = "expected '}' to close binary data";
constexpr const char* SBinaryDataOddDigits = "binary data has an odd number of hexadecimal digits";
// The texts below are filled with arg(): %1, %2 in the order given.
constexpr const char* STagExpected = "expected %1, found %2";
constexpr const char* SIntegerExpected = "expected an integer, found %1";
constexpr const char* SNumberExpected = "expected a number, found %1";
constexpr const char* SStringExpected = "expected a string, found %1";
constexpr const char* SCharExpected = "expected a single character";
constexpr const char* SBadNumber = "invalid number %1";
constexpr const char* SBinaryDataDigitExpected = "expected hexadecimal digits in binary data, found '%1'";
constexpr const char* SBooleanExpected = "expected True or False, found %1";
constexpr const char* SIdentExpected = "expected an identifier, found %1";
constexpr const char* SValueExpectedAtListEnd = "expected a value, found end of list";
constexpr const char* SValueTagExpected = "expected a value, found tag 0x%1";
constexpr const char* SStringPastEnd = "string length %1 runs past the end of the stream";
constexpr const char* SBinaryPastEnd = "binary length %1 runs past the end of the stream";
constexpr const char* SSignatureExpected = "Invalid stream format: expected the signature TPF0";
constexpr const char* SNegativeLength = "negative length";
constexpr const char* SCollectionsTooDeep = "collections nested too deeply";
constexpr const char* SComponentsTooDeep = "components nested too deeply";
constexpr const char* SPropertyNotSet = "property %1 is no set";
constexpr const char* SNotSetMember = "Invalid property value: %1 is no member of the set";
constexpr const char* SUnknownIdentValue = "Invalid property value: unknown identifier %1";
constexpr const char* SNotEnumValue = "Invalid property value: %1 is no value of %2";
constexpr const char* SPropertyNotCollection = "property %1 holds no collection";
constexpr const char* SPropertyIsObject = "Invalid property value: %1 is an object; set its properties (%1.Name = ...)";
constexpr const char* SPropertyTypeUnknown = "property %1 has a type the reader does not know";
constexpr const char* SReadOnlyPropertyName = "Property %1 is read-only";
constexpr const char* SResourceClassMismatch = "the resource describes a %1, not a %2";
// Put before "<owner>.<property>: <reason>" of a property that could not be read.
constexpr const char* SErrorReadingPrefix = "Error reading ";
// The text form reader: %1 the source, %2 the line, then what was expected and what was found.
constexpr const char* SParserExpected = "%1, line %2: expected %3, found %4";
constexpr const char* SParserFailed = "%1, line %2: %3";
// What the text form reader expected.
constexpr const char* SExpectedIdentifier = "an identifier";
constexpr const char* SExpectedChildPosition = "a child position";
constexpr const char* SExpectedObject = "'object'";
constexpr const char* SExpectedEnd = "'end'";
constexpr const char* SExpectedObjectOrEnd = "'object' or 'end' (properties come before child objects)";
constexpr const char* SExpectedStringAfterPlus = "a string after '+'";
constexpr const char* SExpectedValue = "a value";
constexpr const char* SExpectedRightParen = "')'";
constexpr const char* SExpectedItemOrClose = "'item' or '>'";
constexpr const char* SExpectedItemIndex = "an item index";
constexpr const char* SExpectedEndOfText = "end of text after the last 'end'";

// Writers of streams and INI files, filled with arg().
constexpr const char* SWriteNoEnumName = "Stream write error: %1 has no name for value %2";
constexpr const char* SWriteVariantType = "Stream write error: a variant of type %1 cannot be written";
constexpr const char* SWriteNameTooLong = "Stream write error: name longer than 255 bytes";
// %1 the file, %2 the system's reason.
constexpr const char* SWriteFileError = "Stream write error: %1. %2";
constexpr const char* SReadFileError = "Stream read error: %1. %2";

// Classes, properties and collections, filled with arg().
constexpr const char* SAssignError = "Cannot assign a %1 to a %2";
constexpr const char* SNoItemClass = "Collection has no item class";
constexpr const char* SPropertyNotEvent = "Property %1 is no event";
constexpr const char* SMethodNotFound = "method %1 not found in %2";
constexpr const char* SMethodParamsMismatch = "method %1 does not take the parameters of %2";
constexpr const char* SClassNotCreatable = "Class %1 cannot be created by name";

// Controls, menus, pictures and the dialog hook of tests, filled with arg().
constexpr const char* SScrollBarRange = "Scroll bar property out of range";
constexpr const char* SControlParentSelf = "A control cannot have itself as its parent";
constexpr const char* SParentRequired = "Control '%1' has no parent window";
constexpr const char* SMenuReinserted = "Menu inserted twice";
constexpr const char* SMenuIndexError = "Menu index out of range";
// %1 the file, %2 the system's reason.
constexpr const char* SPictureOpenError = "Cannot open file \"%1\". %2";
constexpr const char* SPictureCreateError = "Cannot create file \"%1\"";
constexpr const char* SResNotFound = "Resource %1 not found";
// Captions of the message dialogs by their type, in the program's language.
constexpr const char* SMsgDlgWarning = "Предупреждение";
constexpr const char* SMsgDlgError = "Ошибка";
constexpr const char* SMsgDlgInformation = "Информация";
constexpr const char* SMsgDlgConfirm = "Подтверждение";
// %1 the kind of dialog, %2 its text.
constexpr const char* SNoAnswerQueued = "No answer queued for %1 \"%2\"";
