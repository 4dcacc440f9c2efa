// Variant: construction, type tests and the conversions to native types, with the runtime's
// errors. Null converts to nothing (it raises); Empty converts to 0, "" and false.
#include "system/Variant.h"

#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/Math.h"
#include "system/VariantInternal.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

using namespace variant_detail;

namespace variant_detail {

// RaiseCast and RaiseOverflow always throw. That is why the conversions below can end on one of
// them with no return after it.
void RaiseCast(TVarType from, TVarType to) {
  throw EVariantTypeCastError(Format(QString::fromUtf8(SVarTypeCouldNotConvert), {VarTypeAsText(from), VarTypeAsText(to)}));
}

void RaiseOverflow(TVarType from, TVarType to) {
  throw EVariantOverflowError(Format(QString::fromUtf8(SVarTypeConvertOverflow), {VarTypeAsText(from), VarTypeAsText(to)}));
}

// varError counts as signed because its code is kept in Scalar.I (AsType builds it from
// ToInteger).
bool IsSignedIntType(TVarType t) { return t == varSmallint || t == varInteger || t == varShortInt || t == varInt64 || t == varError; }
bool IsUnsignedIntType(TVarType t) { return t == varByte || t == varWord || t == varLongWord || t == varUInt64; }
bool IsIntType(TVarType t) { return IsSignedIntType(t) || IsUnsignedIntType(t); }
bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varCurrency; }
bool IsStringType(TVarType t) { return t == varUString || t == varString || t == varOleStr; }

// Zero converted to the asked type: "0" for a string type, false for varBoolean. A type AsType
// cannot make from an integer, such as varObject, raises EVariantTypeCastError.
Variant DefaultOfType(TVarType t) {
  if (t == varVariant || t == varEmpty) return Variant();
  if (t == varNull) return Null();
  return Variant(0).AsType(t);
}

}  // namespace variant_detail

// The payload union and its tags must fit 32 bytes, so widening a member of FStore breaks the
// build here.
static_assert(sizeof(Variant) == 32, "a Variant is meant to take 32 bytes");

// ---- construction ----

Variant::Variant(bool value) : FType(varBoolean) { FStore.Scalar.B = value; }
// Signed types are stored in Scalar.I and unsigned ones in Scalar.U; the conversions read the
// member that matches FType's group. long maps to varInt64 and unsigned long to varUInt64.
Variant::Variant(signed char value) : FType(varShortInt) { FStore.Scalar.I = value; }
Variant::Variant(unsigned char value) : FType(varByte) { FStore.Scalar.U = value; }
Variant::Variant(short value) : FType(varSmallint) { FStore.Scalar.I = value; }
Variant::Variant(unsigned short value) : FType(varWord) { FStore.Scalar.U = value; }
Variant::Variant(int value) : FType(varInteger) { FStore.Scalar.I = value; }
Variant::Variant(unsigned int value) : FType(varLongWord) { FStore.Scalar.U = value; }
Variant::Variant(long value) : FType(varInt64) { FStore.Scalar.I = value; }
Variant::Variant(unsigned long value) : FType(varUInt64) { FStore.Scalar.U = value; }
Variant::Variant(long long value) : FType(varInt64) { FStore.Scalar.I = value; }
Variant::Variant(unsigned long long value) : FType(varUInt64) { FStore.Scalar.U = value; }
Variant::Variant(float value) : FType(varSingle) { FStore.Scalar.F = value; }
Variant::Variant(double value) : FType(varDouble) { FStore.Scalar.D = value; }
Variant::Variant(Currency value) : FType(varCurrency) { FStore.Scalar.I = value.Raw(); }
Variant::Variant(TDateTime value) : FType(varDate) { FStore.Scalar.D = value.Value(); }
// This constructor sets FKind and constructs the String in place; the others go through SetString,
// which first destroys the default scalar payload.
Variant::Variant(const String& value) : FType(varUString), FKind(kString) { new (&FStore.Str) String(value); }
Variant::Variant(const char* utf8) : FType(varUString) { SetString(String::fromUtf8(utf8)); }
Variant::Variant(QChar value) : FType(varUString) { SetString(String(value)); }
Variant::Variant(char value) : FType(varUString) { SetString(String(QChar::fromLatin1(value))); }
// nullptr makes an object variant with a null pointer, which ToObject accepts.
Variant::Variant(std::nullptr_t) { InitObject(nullptr); }

// Ends the life of the string or array member, leaving a zero scalar.
void Variant::DestroyPayload() noexcept {
  // FKind says which union member is alive. After it is destroyed, a zeroed scalar is built so the
  // union always has a live member and FKind stays true.
  if (FKind == kString)
    FStore.Str.~String();
  else if (FKind == kArray)
    FStore.Array.~shared_ptr<ArrayData>();
  FKind = kScalar;
  new (&FStore.Scalar) TScalars{};
}

// Takes over other's payload; this holds no payload when called. other is left Empty.
void Variant::MoveFrom(Variant& other) noexcept {
  // When this is called, this must hold no live string or array, or that payload leaks. Leaving
  // other Empty means its destructor frees nothing a second time.
  FType = other.FType;
  FIsObject = other.FIsObject;
  if (other.FKind == kString)
    new (&FStore.Str) String(std::move(other.FStore.Str));
  else if (other.FKind == kArray)
    new (&FStore.Array) std::shared_ptr<ArrayData>(std::move(other.FStore.Array));
  else
    FStore.Scalar = other.FStore.Scalar;
  FKind = other.FKind;
  other.DestroyPayload();
  other.FType = varEmpty;
  other.FIsObject = false;
}

// value is a by-value parameter, so it is copied before DestroyPayload runs, even when it came
// from this variant's own string.
void Variant::SetString(String value) {
  DestroyPayload();
  new (&FStore.Str) String(std::move(value));
  FKind = kString;
}

// As in SetString, the shared_ptr argument is taken before the old payload is released.
void Variant::SetArray(std::shared_ptr<ArrayData> value) {
  DestroyPayload();
  new (&FStore.Array) std::shared_ptr<ArrayData>(std::move(value));
  FKind = kArray;
}

// Between two string variants the existing String is assigned in place; in any other case the old
// payload is destroyed first.
void Variant::CopyFrom(const Variant& other) {
  // Read everything first: other may live inside the array this value is about to release.
  const TVarType type = other.FType;
  const bool isObject = other.FIsObject;
  if (other.FKind == kString) {
    if (FKind == kString)
      FStore.Str = other.FStore.Str;
    else
      SetString(other.FStore.Str);
  } else if (other.FKind == kArray) {
    SetArray(other.FStore.Array);  // shared until one side writes (copy on write)
  } else {
    // The scalar is copied out before DestroyPayload zeroes the union. Without the copy, a
    // self-copy or a source inside the released array would read zeros.
    const TScalars scalar = other.FStore.Scalar;
    DestroyPayload();
    FStore.Scalar = scalar;
  }
  FType = type;
  FIsObject = isObject;
}

void Variant::Clear() {
  DestroyPayload();
  FType = varEmpty;
  FIsObject = false;
}

// InitObject and InitPointer share varObject; FIsObject alone tells them apart, and only the first
// passes ToObject when non-null.
void Variant::InitObject(const TObject* object) {
  FType = varObject;
  FStore.Scalar.P = object;
  FIsObject = true;
}

void Variant::InitPointer(const void* pointer) {
  FType = varObject;
  FStore.Scalar.P = pointer;
  FIsObject = false;
}

Variant Variant::FromPointer(const void* pointer) {
  Variant v;
  v.InitPointer(pointer);
  return v;
}

// Only the type changes; the payload stays the zeroed scalar of the default construction.
Variant Variant::MakeNull() {
  Variant v;
  v.FType = varNull;
  return v;
}

// ---- type tests ----

bool Variant::IsNumeric() const { return IsIntType(FType) || IsFloatType(FType) || FType == varBoolean; }
bool Variant::IsStr() const { return IsStringType(FType); }
bool Variant::IsOrdinal() const { return IsIntType(FType) || FType == varBoolean; }
// Unlike IsFloatType, this also counts varDate.
bool Variant::IsFloat() const { return FType == varSingle || FType == varDouble || FType == varCurrency || FType == varDate; }

// ---- conversions ----

namespace {

// Tries, in order, an integer, then a float rounded by Round, then a boolean (true is -1). A float
// outside Int64 sets overflow, so the caller raises an overflow error rather than a cast error:
// "1e19" overflows, "True" gives -1.
bool TryStrToInt64Number(const String& s, long long& value, bool& overflow) {
  overflow = false;
  if (TryStrToInt64(s, value)) return true;
  double d = 0;
  if (TryStrToFloat(s, d)) {
    // 2^63 is exactly representable as a double. Values at or above it do not fit, while -2^63
    // does, hence the strict lower bound.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
      overflow = true;
      return false;
    }
    value = Round(d);
    return true;
  }
  bool b = false;
  if (TryStrToBool(s, b)) {
    value = b ? -1 : 0;
    return true;
  }
  return false;
}

}  // namespace

long long Variant::ToInt64() const {
  switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FStore.Scalar.B ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varInt64:
    case varError: return FStore.Scalar.I;
    case varByte:
    case varWord:
    // Unsigned types narrower than 64 bits always fit a long long.
    case varLongWord: return static_cast<long long>(FStore.Scalar.U);
    case varUInt64:
      // A varUInt64 above 9223372036854775807 cannot be held as Int64.
      if (FStore.Scalar.U > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) RaiseOverflow(FType, varInt64);
      return static_cast<long long>(FStore.Scalar.U);
    case varSingle:
    case varDouble:
    case varDate: {
      const double d = FType == varSingle ? double(FStore.Scalar.F) : FStore.Scalar.D;
      // NaN fails every comparison, so it is tested on its own before the range check.
      if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) RaiseOverflow(FType, varInt64);
      return Round(d);
    }
    case varCurrency: return Currency::FromRaw(FStore.Scalar.I).Round();
    default: break;
  }
  // The three string types leave the switch and parse here. Text that is no number, float or
  // boolean ends in a cast error.
  if (IsStr()) {
    long long value = 0;
    bool overflow = false;
    if (TryStrToInt64Number(Str(), value, overflow)) return value;
    if (overflow) RaiseOverflow(FType, varInt64);
  }
  RaiseCast(FType, varInt64);
}

// Errors from ToInt64 are raised again with varInteger as the target, so the message names the
// type asked for; the int range is checked afterwards.
int Variant::ToInteger() const {
  long long value = 0;
  try {
    value = ToInt64();
  } catch (const EVariantOverflowError&) {
    RaiseOverflow(FType, varInteger);
  } catch (const EVariantTypeCastError&) {
    RaiseCast(FType, varInteger);
  }
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) RaiseOverflow(FType, varInteger);
  return static_cast<int>(value);
}

unsigned long long Variant::ToUInt64() const {
  if (FType == varUInt64) return FStore.Scalar.U;
  // Floats from 2^63 up to just below 2^64 are converted directly, because ToInt64 would overflow
  // on them. Anything at or below -0.5 overflows, while values in (-0.5, 0) reach ToInt64 and
  // round to zero.
  if (FType == varSingle || FType == varDouble || FType == varDate) {
    const double d = FType == varSingle ? double(FStore.Scalar.F) : FStore.Scalar.D;
    if (std::isnan(d) || d >= 18446744073709551616.0 || d <= -0.5) RaiseOverflow(FType, varUInt64);
    if (d >= 9223372036854775808.0) return static_cast<unsigned long long>(d);
  }
  long long value = 0;
  try {
    value = ToInt64();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(FType, varUInt64);
  }
  // Boolean true (-1) is let through and becomes 18446744073709551615 rather than raising.
  if (value < 0 && FType != varBoolean) RaiseOverflow(FType, varUInt64);
  return static_cast<unsigned long long>(value);
}

double Variant::ToDouble() const {
  switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FStore.Scalar.B ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varInt64:
    case varError: return double(FStore.Scalar.I);
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64: return double(FStore.Scalar.U);
    case varSingle: return double(FStore.Scalar.F);
    case varDouble:
    case varDate: return FStore.Scalar.D;
    case varCurrency: return Currency::FromRaw(FStore.Scalar.I).ToDouble();
    default: break;
  }
  // Strings try a float first, then a boolean, which gives -1 or 0.
  if (IsStr()) {
    double d = 0;
    if (TryStrToFloat(Str(), d)) return d;
    bool b = false;
    if (TryStrToBool(Str(), b)) return b ? -1 : 0;
  }
  RaiseCast(FType, varDouble);
}

float Variant::ToSingle() const {
  double d = 0;
  try {
    d = ToDouble();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(FType, varSingle);
  }
  // Only finite doubles beyond FLT_MAX raise; infinities and NaN pass to the cast unchanged.
  if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) RaiseOverflow(FType, varSingle);
  return static_cast<float>(d);
}

bool Variant::ToBoolean() const {
  switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FStore.Scalar.B;
    default: break;
  }
  // A string must read as a boolean; a string that holds a number still raises a cast error here.
  if (IsStr()) {
    bool b = false;
    if (TryStrToBool(Str(), b)) return b;
    RaiseCast(FType, varBoolean);
  }
  if (IsIntType(FType)) return FStore.Scalar.U != 0;
  if (FType == varSingle) return FStore.Scalar.F != 0;
  if (FType == varDouble || FType == varDate) return FStore.Scalar.D != 0;
  if (FType == varCurrency) return FStore.Scalar.I != 0;
  RaiseCast(FType, varBoolean);
}

// Empty gives an empty string and a boolean gives "True" or "False"; Null and other unlisted types
// raise.
String Variant::ToString() const {
  switch (FType) {
    case varEmpty: return String();
    case varBoolean: return FStore.Scalar.B ? QStringLiteral("True") : QStringLiteral("False");
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varInt64:
    case varError: return String::number(qlonglong(FStore.Scalar.I));
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64: return String::number(qulonglong(FStore.Scalar.U));
    // A single keeps the digits it was given (7 significant), not the noise of its widening.
    case varSingle: return FloatToStrF(double(FStore.Scalar.F), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(FStore.Scalar.D);
    case varDate: return DateTimeToStr(TDateTime(FStore.Scalar.D));
    case varCurrency: return CurrToStr(Currency::FromRaw(FStore.Scalar.I));
    default: break;
  }
  if (IsStr()) return Str();
  RaiseCast(FType, varUString);
}

// Non-strings get a static empty String, so the returned reference stays valid; no number is
// converted to text.
const String& Variant::StrRef() const {
  static const String kEmpty;
  return FKind == kString ? FStore.Str : kEmpty;
}

Currency Variant::ToCurrency() const {
  if (FType == varCurrency) return Currency::FromRaw(FStore.Scalar.I);
  // Integers and booleans are range-checked against plus or minus 922337203685477 before
  // Currency(value) is built.
  if (IsIntType(FType) || FType == varBoolean) {
    long long value = 0;
    try {
      value = ToInt64();
    } catch (const EVariantOverflowError&) {
      RaiseOverflow(FType, varCurrency);
    }
    if (value > 922337203685477LL || value < -922337203685477LL) RaiseOverflow(FType, varCurrency);
    return Currency(value);
  }
  if (IsStr()) {
    Currency c;
    if (TryStrToCurr(Str(), c)) return c;
    double d = 0;
    // Text that reads as a float but not as currency is reported as an overflow; any other text is
    // a cast error.
    if (TryStrToFloat(Str(), d)) RaiseOverflow(FType, varCurrency);
    RaiseCast(FType, varCurrency);
  }
  double d = 0;
  try {
    d = ToDouble();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(FType, varCurrency);
  }
  Currency c;
  if (!TryFloatToCurr(d, c)) RaiseOverflow(FType, varCurrency);
  return c;
}

TDateTime Variant::ToDateTime() const {
  if (FType == varDate) return TDateTime(FStore.Scalar.D);
  // A string is read as date text first, then as a plain number.
  if (IsStr()) {
    TDateTime value;
    if (TryStrToDateTime(Str(), value)) return value;
    double d = 0;
    if (TryStrToFloat(Str(), d)) return TDateTime(d);
    RaiseCast(FType, varDate);
  }
  try {
    return TDateTime(ToDouble());
  } catch (const EVariantTypeCastError&) {
    RaiseCast(FType, varDate);
  }
}

TObject* Variant::ToObject() const {
  if (FType == varEmpty || FType == varNull) return nullptr;
  // A raw pointer from InitPointer is refused unless it is null.
  if (FType == varObject && (FIsObject || FStore.Scalar.P == nullptr)) return const_cast<TObject*>(static_cast<const TObject*>(FStore.Scalar.P));
  RaiseCast(FType, varObject);
}

void* Variant::ToPointer() const {
  if (FType == varEmpty || FType == varNull) return nullptr;
  if (FType == varObject) return const_cast<void*>(FStore.Scalar.P);
  RaiseCast(FType, varObject);
}

Variant Variant::AsType(TVarType type) const {
  // The same type, or varVariant, returns a copy. Null converts only to Empty.
  if (type == FType || type == varVariant) return *this;
  if (FType == varNull && type != varEmpty) RaiseCast(varNull, type);
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: {
      // Narrow types go through ToInteger and a range check: 300 to varByte raises an overflow
      // error.
      const int v = ToInteger();
      if (v < -32768 || v > 32767) RaiseOverflow(FType, type);
      return Variant(static_cast<short>(v));
    }
    case varShortInt: {
      const int v = ToInteger();
      if (v < -128 || v > 127) RaiseOverflow(FType, type);
      return Variant(static_cast<signed char>(v));
    }
    case varByte: {
      const int v = ToInteger();
      if (v < 0 || v > 255) RaiseOverflow(FType, type);
      return Variant(static_cast<unsigned char>(v));
    }
    case varWord: {
      const int v = ToInteger();
      if (v < 0 || v > 65535) RaiseOverflow(FType, type);
      return Variant(static_cast<unsigned short>(v));
    }
    case varLongWord: {
      // ToInt64 is used because 4294967295 exceeds int.
      const long long v = ToInt64();
      if (v < 0 || v > 4294967295LL) RaiseOverflow(FType, type);
      return Variant(static_cast<unsigned int>(v));
    }
    case varInteger: return Variant(ToInteger());
    case varInt64: return Variant(ToInt64());
    case varUInt64: return Variant(ToUInt64());
    case varSingle: return Variant(ToSingle());
    case varDouble: return Variant(ToDouble());
    case varCurrency: return Variant(ToCurrency());
    case varDate: return Variant(ToDateTime());
    case varBoolean: return Variant(ToBoolean());
    case varString:
    case varUString:
    case varOleStr: {
      // The string types share one conversion and differ only in the tag written on the result.
      Variant v(ToString());
      v.FType = type;
      return v;
    }
    // Only reached from a type other than varObject. Empty gives a null pointer with FIsObject
    // false, and a type ToObject refuses raises a cast error.
    case varObject: return ToObject() ? Variant(ToObject()) : Variant::FromPointer(ToPointer());
    case varError: {
      // An error code (the calculator's "no value"), held as a signed integer.
      Variant v(ToInteger());
      v.FType = varError;
      return v;
    }
    default: break;
  }
  RaiseCast(FType, type);
}

// ---- free functions ----

Variant Unassigned() { return Variant(); }
Variant Null() { return Variant::MakeNull(); }

TVarType VarType(const Variant& v) { return v.VarType(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) { return v.IsClear(); }
bool VarIsArray(const Variant& v) { return v.IsArray(); }
bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }
bool VarIsOrdinal(const Variant& v) { return v.IsOrdinal(); }
bool VarIsFloat(const Variant& v) { return v.IsFloat(); }
bool VarIsStr(const Variant& v) { return v.IsStr(); }
Variant VarAsType(const Variant& v, TVarType type) { return v.AsType(type); }

String VarTypeAsText(TVarType type) {
  static const char* const kNames[] = {"Empty",   "Null",     "Smallint", "Integer", "Single",  "Double",
                                       "Currency", "Date",    "OleStr",   "Dispatch", "Error",  "Boolean",
                                       "Variant", "Unknown",  "Decimal",  "$000F",   "ShortInt", "Byte",
                                       "Word",    "LongWord", "Int64",    "UInt64"};
  // Base codes within the table index it directly; others get a name or a four-digit hex code, and
  // the array and by-ref flags add prefixes: varArray|varInteger gives "Array Integer".
  const TVarType base = type & varTypeMask;
  String name;
  if (base < sizeof(kNames) / sizeof(kNames[0])) name = String::fromLatin1(kNames[base]);
  else if (base == varObject) name = QStringLiteral("Object");
  else if (base == varString) name = QStringLiteral("String");
  else if (base == varUString) name = QStringLiteral("UnicodeString");
  else name = QLatin1Char('$') + IntToHex(base, 4);
  if (type & varArray) name = QStringLiteral("Array ") + name;
  if (type & varByRef) name = QStringLiteral("ByRef ") + name;
  return name;
}

String VarToStr(const Variant& v) { return VarToStrDef(v, String()); }

String VarToStrDef(const Variant& v, const String& defaultValue) {
  // IsClear is tested first, so a clear value yields the default without reaching ToString.
  if (v.IsClear()) return defaultValue;
  return v.ToString();
}

Variant VarToNull(const Variant& v) { return v.IsClear() ? Null() : v; }

Variant VarIfNull(const Variant& v, const Variant& ifNull) { return v.IsClear() ? ifNull : v; }
