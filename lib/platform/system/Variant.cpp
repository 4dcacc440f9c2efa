// Variant: construction, type tests and the conversions to native types, with the runtime's
// errors. Null converts to nothing (it raises); Empty converts to 0, "" and false.
#include "system/Variant.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/Math.h"
#include "system/VariantInternal.h"

using namespace variant_detail;

namespace variant_detail {

void RaiseCast(TVarType from, TVarType to) {
  throw EVariantTypeCastError(Format(QString::fromUtf8(SVarTypeCouldNotConvert), {VarTypeAsText(from), VarTypeAsText(to)}));
}

void RaiseOverflow(TVarType from, TVarType to) {
  throw EVariantOverflowError(Format(QString::fromUtf8(SVarTypeConvertOverflow), {VarTypeAsText(from), VarTypeAsText(to)}));
}

bool IsSignedIntType(TVarType t) { return t == varSmallint || t == varInteger || t == varShortInt || t == varInt64 || t == varError; }
bool IsUnsignedIntType(TVarType t) { return t == varByte || t == varWord || t == varLongWord || t == varUInt64; }
bool IsIntType(TVarType t) { return IsSignedIntType(t) || IsUnsignedIntType(t); }
bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varCurrency; }
bool IsStringType(TVarType t) { return t == varUString || t == varString || t == varOleStr; }

Variant DefaultOfType(TVarType t) {
  if (t == varVariant || t == varEmpty) return Variant();
  if (t == varNull) return Null();
  return Variant(0).AsType(t);
}

}  // namespace variant_detail

static_assert(sizeof(Variant) == 32, "a Variant is meant to take 32 bytes");

// ---- construction ----

Variant::Variant(bool value) : type_(varBoolean) { store_.scalar.b = value; }
Variant::Variant(signed char value) : type_(varShortInt) { store_.scalar.i = value; }
Variant::Variant(unsigned char value) : type_(varByte) { store_.scalar.u = value; }
Variant::Variant(short value) : type_(varSmallint) { store_.scalar.i = value; }
Variant::Variant(unsigned short value) : type_(varWord) { store_.scalar.u = value; }
Variant::Variant(int value) : type_(varInteger) { store_.scalar.i = value; }
Variant::Variant(unsigned int value) : type_(varLongWord) { store_.scalar.u = value; }
Variant::Variant(long value) : type_(varInt64) { store_.scalar.i = value; }
Variant::Variant(unsigned long value) : type_(varUInt64) { store_.scalar.u = value; }
Variant::Variant(long long value) : type_(varInt64) { store_.scalar.i = value; }
Variant::Variant(unsigned long long value) : type_(varUInt64) { store_.scalar.u = value; }
Variant::Variant(float value) : type_(varSingle) { store_.scalar.f = value; }
Variant::Variant(double value) : type_(varDouble) { store_.scalar.d = value; }
Variant::Variant(Currency value) : type_(varCurrency) { store_.scalar.i = value.Raw(); }
Variant::Variant(TDateTime value) : type_(varDate) { store_.scalar.d = value.Value(); }
Variant::Variant(const String& value) : type_(varUString) { SetString(value); }
Variant::Variant(const char* utf8) : type_(varUString) { SetString(String::fromUtf8(utf8)); }
Variant::Variant(QChar value) : type_(varUString) { SetString(String(value)); }
Variant::Variant(char value) : type_(varUString) { SetString(String(QChar::fromLatin1(value))); }
Variant::Variant(std::nullptr_t) { InitObject(nullptr); }

Variant::Variant(const Variant& other) { CopyFrom(other); }

Variant::Variant(Variant&& other) noexcept { MoveFrom(other); }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    DestroyPayload();
    MoveFrom(other);
  }
  return *this;
}

Variant::~Variant() { DestroyPayload(); }

// Ends the life of the string or array member, leaving a zero scalar.
void Variant::DestroyPayload() noexcept {
  if (kind_ == kString)
    store_.str.~String();
  else if (kind_ == kArray)
    store_.array.~shared_ptr<ArrayData>();
  kind_ = kScalar;
  new (&store_.scalar) Scalars{};
}

// Takes over other's payload; this holds no payload when called. other is left Empty.
void Variant::MoveFrom(Variant& other) noexcept {
  type_ = other.type_;
  isObject_ = other.isObject_;
  if (other.kind_ == kString)
    new (&store_.str) String(std::move(other.store_.str));
  else if (other.kind_ == kArray)
    new (&store_.array) std::shared_ptr<ArrayData>(std::move(other.store_.array));
  else
    store_.scalar = other.store_.scalar;
  kind_ = other.kind_;
  other.DestroyPayload();
  other.type_ = varEmpty;
  other.isObject_ = false;
}

void Variant::SetString(String value) {
  DestroyPayload();
  new (&store_.str) String(std::move(value));
  kind_ = kString;
}

void Variant::SetArray(std::shared_ptr<ArrayData> value) {
  DestroyPayload();
  new (&store_.array) std::shared_ptr<ArrayData>(std::move(value));
  kind_ = kArray;
}

void Variant::CopyFrom(const Variant& other) {
  // Read everything first: other may live inside the array this value is about to release.
  const TVarType type = other.type_;
  const bool isObject = other.isObject_;
  if (other.kind_ == kString) {
    if (kind_ == kString)
      store_.str = other.store_.str;
    else
      SetString(other.store_.str);
  } else if (other.kind_ == kArray) {
    SetArray(other.store_.array);  // shared until one side writes (copy on write)
  } else {
    const Scalars scalar = other.store_.scalar;
    DestroyPayload();
    store_.scalar = scalar;
  }
  type_ = type;
  isObject_ = isObject;
}

void Variant::Clear() {
  DestroyPayload();
  type_ = varEmpty;
  isObject_ = false;
}

void Variant::InitObject(const TObject* object) {
  type_ = varObject;
  store_.scalar.p = object;
  isObject_ = true;
}

void Variant::InitPointer(const void* pointer) {
  type_ = varObject;
  store_.scalar.p = pointer;
  isObject_ = false;
}

Variant Variant::FromPointer(const void* pointer) {
  Variant v;
  v.InitPointer(pointer);
  return v;
}

Variant Variant::MakeNull() {
  Variant v;
  v.type_ = varNull;
  return v;
}

// ---- type tests ----

bool Variant::IsNumeric() const { return IsIntType(type_) || IsFloatType(type_) || type_ == varBoolean; }
bool Variant::IsStr() const { return IsStringType(type_); }
bool Variant::IsOrdinal() const { return IsIntType(type_) || type_ == varBoolean; }
bool Variant::IsFloat() const { return type_ == varSingle || type_ == varDouble || type_ == varCurrency || type_ == varDate; }

// ---- conversions ----

namespace {

bool TryStrToInt64Number(const String& s, long long& value, bool& overflow) {
  overflow = false;
  if (TryStrToInt64(s, value)) return true;
  double d = 0;
  if (TryStrToFloat(s, d)) {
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
  switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return store_.scalar.b ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varInt64:
    case varError: return store_.scalar.i;
    case varByte:
    case varWord:
    case varLongWord: return static_cast<long long>(store_.scalar.u);
    case varUInt64:
      if (store_.scalar.u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) RaiseOverflow(type_, varInt64);
      return static_cast<long long>(store_.scalar.u);
    case varSingle:
    case varDouble:
    case varDate: {
      const double d = type_ == varSingle ? double(store_.scalar.f) : store_.scalar.d;
      if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) RaiseOverflow(type_, varInt64);
      return Round(d);
    }
    case varCurrency: return Currency::FromRaw(store_.scalar.i).Round();
    default: break;
  }
  if (IsStr()) {
    long long value = 0;
    bool overflow = false;
    if (TryStrToInt64Number(Str(), value, overflow)) return value;
    if (overflow) RaiseOverflow(type_, varInt64);
  }
  RaiseCast(type_, varInt64);
}

int Variant::ToInteger() const {
  long long value = 0;
  try {
    value = ToInt64();
  } catch (const EVariantOverflowError&) {
    RaiseOverflow(type_, varInteger);
  } catch (const EVariantTypeCastError&) {
    RaiseCast(type_, varInteger);
  }
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) RaiseOverflow(type_, varInteger);
  return static_cast<int>(value);
}

unsigned long long Variant::ToUInt64() const {
  if (type_ == varUInt64) return store_.scalar.u;
  if (type_ == varSingle || type_ == varDouble || type_ == varDate) {
    const double d = type_ == varSingle ? double(store_.scalar.f) : store_.scalar.d;
    if (std::isnan(d) || d >= 18446744073709551616.0 || d <= -0.5) RaiseOverflow(type_, varUInt64);
    if (d >= 9223372036854775808.0) return static_cast<unsigned long long>(d);
  }
  long long value = 0;
  try {
    value = ToInt64();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(type_, varUInt64);
  }
  if (value < 0 && type_ != varBoolean) RaiseOverflow(type_, varUInt64);
  return static_cast<unsigned long long>(value);
}

double Variant::ToDouble() const {
  switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return store_.scalar.b ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varInt64:
    case varError: return double(store_.scalar.i);
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64: return double(store_.scalar.u);
    case varSingle: return double(store_.scalar.f);
    case varDouble:
    case varDate: return store_.scalar.d;
    case varCurrency: return Currency::FromRaw(store_.scalar.i).ToDouble();
    default: break;
  }
  if (IsStr()) {
    double d = 0;
    if (TryStrToFloat(Str(), d)) return d;
    bool b = false;
    if (TryStrToBool(Str(), b)) return b ? -1 : 0;
  }
  RaiseCast(type_, varDouble);
}

float Variant::ToSingle() const {
  double d = 0;
  try {
    d = ToDouble();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(type_, varSingle);
  }
  if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) RaiseOverflow(type_, varSingle);
  return static_cast<float>(d);
}

bool Variant::ToBoolean() const {
  switch (type_) {
    case varEmpty: return false;
    case varBoolean: return store_.scalar.b;
    default: break;
  }
  if (IsStr()) {
    bool b = false;
    if (TryStrToBool(Str(), b)) return b;
    RaiseCast(type_, varBoolean);
  }
  if (IsIntType(type_)) return store_.scalar.u != 0;
  if (type_ == varSingle) return store_.scalar.f != 0;
  if (type_ == varDouble || type_ == varDate) return store_.scalar.d != 0;
  if (type_ == varCurrency) return store_.scalar.i != 0;
  RaiseCast(type_, varBoolean);
}

String Variant::ToString() const {
  switch (type_) {
    case varEmpty: return String();
    case varBoolean: return store_.scalar.b ? QStringLiteral("True") : QStringLiteral("False");
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varInt64:
    case varError: return String::number(qlonglong(store_.scalar.i));
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64: return String::number(qulonglong(store_.scalar.u));
    // A single keeps the digits it was given (7 significant), not the noise of its widening.
    case varSingle: return FloatToStrF(double(store_.scalar.f), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(store_.scalar.d);
    case varDate: return DateTimeToStr(TDateTime(store_.scalar.d));
    case varCurrency: return CurrToStr(Currency::FromRaw(store_.scalar.i));
    default: break;
  }
  if (IsStr()) return Str();
  RaiseCast(type_, varUString);
}

const String& Variant::StrRef() const {
  static const String kEmpty;
  return kind_ == kString ? store_.str : kEmpty;
}

Currency Variant::ToCurrency() const {
  if (type_ == varCurrency) return Currency::FromRaw(store_.scalar.i);
  if (IsIntType(type_) || type_ == varBoolean) {
    long long value = 0;
    try {
      value = ToInt64();
    } catch (const EVariantOverflowError&) {
      RaiseOverflow(type_, varCurrency);
    }
    if (value > 922337203685477LL || value < -922337203685477LL) RaiseOverflow(type_, varCurrency);
    return Currency(value);
  }
  if (IsStr()) {
    Currency c;
    if (TryStrToCurr(Str(), c)) return c;
    double d = 0;
    if (TryStrToFloat(Str(), d)) RaiseOverflow(type_, varCurrency);
    RaiseCast(type_, varCurrency);
  }
  double d = 0;
  try {
    d = ToDouble();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(type_, varCurrency);
  }
  Currency c;
  if (!TryFloatToCurr(d, c)) RaiseOverflow(type_, varCurrency);
  return c;
}

TDateTime Variant::ToDateTime() const {
  if (type_ == varDate) return TDateTime(store_.scalar.d);
  if (IsStr()) {
    TDateTime value;
    if (TryStrToDateTime(Str(), value)) return value;
    double d = 0;
    if (TryStrToFloat(Str(), d)) return TDateTime(d);
    RaiseCast(type_, varDate);
  }
  try {
    return TDateTime(ToDouble());
  } catch (const EVariantTypeCastError&) {
    RaiseCast(type_, varDate);
  }
}

TObject* Variant::ToObject() const {
  if (type_ == varEmpty || type_ == varNull) return nullptr;
  if (type_ == varObject && (isObject_ || store_.scalar.p == nullptr)) return const_cast<TObject*>(static_cast<const TObject*>(store_.scalar.p));
  RaiseCast(type_, varObject);
}

void* Variant::ToPointer() const {
  if (type_ == varEmpty || type_ == varNull) return nullptr;
  if (type_ == varObject) return const_cast<void*>(store_.scalar.p);
  RaiseCast(type_, varObject);
}

Variant Variant::AsType(TVarType type) const {
  if (type == type_ || type == varVariant) return *this;
  if (type_ == varNull && type != varEmpty) RaiseCast(varNull, type);
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: {
      const int v = ToInteger();
      if (v < -32768 || v > 32767) RaiseOverflow(type_, type);
      return Variant(static_cast<short>(v));
    }
    case varShortInt: {
      const int v = ToInteger();
      if (v < -128 || v > 127) RaiseOverflow(type_, type);
      return Variant(static_cast<signed char>(v));
    }
    case varByte: {
      const int v = ToInteger();
      if (v < 0 || v > 255) RaiseOverflow(type_, type);
      return Variant(static_cast<unsigned char>(v));
    }
    case varWord: {
      const int v = ToInteger();
      if (v < 0 || v > 65535) RaiseOverflow(type_, type);
      return Variant(static_cast<unsigned short>(v));
    }
    case varLongWord: {
      const long long v = ToInt64();
      if (v < 0 || v > 4294967295LL) RaiseOverflow(type_, type);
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
      Variant v(ToString());
      v.type_ = type;
      return v;
    }
    case varObject: return ToObject() ? Variant(ToObject()) : Variant::FromPointer(ToPointer());
    default: break;
  }
  RaiseCast(type_, type);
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
  if (v.IsClear()) return defaultValue;
  return v.ToString();
}

Variant VarToNull(const Variant& v) { return v.IsClear() ? Null() : v; }

Variant VarIfNull(const Variant& v, const Variant& ifNull) { return v.IsClear() ? ifNull : v; }
