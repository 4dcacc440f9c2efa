// Variant: the runtime's dynamically typed value. Empty (unassigned) and Null are distinct;
// integers keep their width; object references are held as full 64-bit pointers. Arrays have
// bounds per dimension and value semantics (a copy is independent of the original).
// Conversions raise the runtime's errors; text is read as numbers with the decimal comma.
#pragma once

#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Object.h"
#include "system/String.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

using TVarType = std::uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
/// A reference to a TObject (or any pointer), held in full 64 bits.
constexpr TVarType varObject = 0x0048;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

/// The result of VarCompareValue.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
  Variant() = default;
  Variant(bool value);
  Variant(signed char value);
  Variant(unsigned char value);
  Variant(short value);
  Variant(unsigned short value);
  Variant(int value);
  Variant(unsigned int value);
  Variant(long value);
  Variant(unsigned long value);
  Variant(long long value);
  Variant(unsigned long long value);
  Variant(float value);
  Variant(double value);
  Variant(Currency value);
  Variant(TDateTime value);
  Variant(const String& value);
  Variant(const char* utf8);
  Variant(QChar value);
  /// A one-character text, as a Pascal Char is (use signed/unsigned char for small numbers).
  Variant(char value);
  /// A nil object reference (varObject holding no object).
  Variant(std::nullptr_t);
  /// An object reference (varObject); pointers to other types are held as plain pointers.
  /// Character pointers other than UTF-8 text are refused (see the deleted constructors below)
  /// rather than stored as addresses.
  template <class T, class = std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char> &&
                                              !std::is_same_v<std::remove_cv_t<T>, char16_t> &&
                                              !std::is_same_v<std::remove_cv_t<T>, wchar_t> &&
                                              !std::is_same_v<std::remove_cv_t<T>, char32_t>>>
  Variant(T* pointer) {
    if constexpr (std::is_base_of_v<TObject, T>)
      InitObject(static_cast<const TObject*>(pointer));
    else
      InitPointer(static_cast<const void*>(pointer));
  }
  Variant(const char16_t*) = delete;
  Variant(const wchar_t*) = delete;
  Variant(const char32_t*) = delete;
  // Copies, moves and ends of plain scalar values (most of a table's traffic) are done here
  // inline; strings and arrays go the general way.
  Variant(const Variant& other) {
    if (other.FKind == kScalar)
      TakeScalar(other);
    else
      CopyFrom(other);
  }
  Variant(Variant&& other) noexcept {
    if (other.FKind == kScalar) {
      TakeScalar(other);
      other.ResetToEmpty();
    } else {
      MoveFrom(other);
    }
  }
  Variant& operator=(const Variant& other) {
    if (FKind == kScalar && other.FKind == kScalar)
      TakeScalar(other);
    else if (this != &other)
      CopyFrom(other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (FKind == kScalar && other.FKind == kScalar) {
      if (this != &other) {
        TakeScalar(other);
        other.ResetToEmpty();
      }
    } else if (this != &other) {
      DestroyPayload();
      MoveFrom(other);
    }
    return *this;
  }
  ~Variant() {
    if (FKind != kScalar)
      DestroyPayload();
  }

  /// A reference to any object or memory, kept as a full pointer (varObject).
  static Variant FromPointer(const void* pointer);
  static Variant MakeNull();

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  /// Empty or Null.
  bool IsClear() const { return FType == varEmpty || FType == varNull; }
  bool IsArray() const { return (FType & varArray) != 0; }
  bool IsNumeric() const;
  bool IsStr() const;
  bool IsOrdinal() const;
  bool IsFloat() const;

  // Conversions: Empty gives 0 / "" / false; Null and unconvertible values raise
  // EVariantTypeCastError "Could not convert variant of type (%s) into type (%s)";
  // values out of the target's range raise EVariantOverflowError.
  int ToInteger() const;
  long long ToInt64() const;
  unsigned long long ToUInt64() const;
  double ToDouble() const;
  float ToSingle() const;
  bool ToBoolean() const;
  String ToString() const;
  /// The held text of a text value without copying it (valid while the value is unchanged);
  /// an empty text for any other value.
  const String& StrRef() const;
  Currency ToCurrency() const;
  TDateTime ToDateTime() const;
  /// The held object of a varObject (nullptr for Empty and Null); raises EVariantTypeCastError
  /// for any other value, a plain pointer included.
  TObject* ToObject() const;
  /// The held pointer of a varObject, objects included (nullptr for Empty and Null).
  void* ToPointer() const;
  /// Converts to the given type code (VarAsType).
  Variant AsType(TVarType type) const;

  // Arrays.
  int DimCount() const;
  int LowBound(int dim = 1) const;
  int HighBound(int dim = 1) const;
  /// One element of a one-dimensional array; raises EVariantArrayBoundsError outside the bounds.
  Variant GetElement(int index) const;
  void PutElement(int index, const Variant& value);
  Variant GetElement(const std::vector<int>& indices) const;
  void PutElement(const std::vector<int>& indices, const Variant& value);
  /// Changes the high bound of the last dimension, keeping the elements that remain.
  void Redim(int highBound);
  /// Read-only element access (const, so that "a[i] = x" cannot silently write to a copy).
  const Variant operator[](int index) const { return GetElement(index); }

  // Arithmetic as the runtime does it: Null propagates, text is read as a number when the other
  // operand is a number, two texts concatenate with "+". Invalid pairs raise EVariantTypeCastError.
  friend Variant operator+(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a, const Variant& b);
  friend Variant operator*(const Variant& a, const Variant& b);
  friend Variant operator/(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a);

  /// Equality of the runtime's "=" with a boolean result: Null equals only Null, Empty equals
  /// Empty, 0 and ""; numbers compare as numbers; texts compare with the locale
  /// (case-sensitive); a text and a number compare as numbers (raising when the text is no number).
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
  /// Ordering of the runtime's "<": Null and Empty come before everything else.
  friend bool operator<(const Variant& a, const Variant& b);
  friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
  friend bool operator<=(const Variant& a, const Variant& b) { return !(b < a); }
  friend bool operator>=(const Variant& a, const Variant& b) { return !(a < b); }

  struct ArrayData;

private:
  void InitObject(const TObject* object);
  void InitPointer(const void* pointer);
  void Clear();
  void CopyFrom(const Variant& other);
  ArrayData& MutableArray();
  const ArrayData& Array() const;

  // The payload lives in one union so that a value takes 32 bytes: records of the in-memory
  // table hold one Variant per field. kind_ says which union member is alive.
  enum TKind : std::uint8_t { kScalar, kString, kArray };
  const String& Str() const { return FStore.Str; }
  std::shared_ptr<ArrayData>& ArrayPtr() { return FStore.Array; }
  const std::shared_ptr<ArrayData>& ArrayPtr() const { return FStore.Array; }
  void SetString(String value);
  void SetArray(std::shared_ptr<ArrayData> value);
  void DestroyPayload() noexcept;
  void MoveFrom(Variant& other) noexcept;
  // Both for a scalar other while this holds no payload.
  void TakeScalar(const Variant& other) noexcept {
    FStore.Scalar = other.FStore.Scalar;
    FType = other.FType;
    FIsObject = other.FIsObject;
  }
  void ResetToEmpty() noexcept {
    FStore.Scalar = TScalars{};
    FType = varEmpty;
    FIsObject = false;
  }

  struct TScalars {
    union {
      bool B;
      std::int64_t I;
      std::uint64_t U;
      double D;
      float F;
      const void* P;
    };
  };
  union TStore {
    TStore() : Scalar{} {}
    ~TStore() {}
    TScalars Scalar;
    String Str;
    std::shared_ptr<ArrayData> Array;
  };

  TVarType FType = varEmpty;
  TKind FKind = kScalar;
  bool FIsObject = false;
  TStore FStore;

  friend Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
  friend Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType);
};

Variant Unassigned();
Variant Null();

TVarType VarType(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
/// Empty or Null.
bool VarIsClear(const Variant& v);
bool VarIsArray(const Variant& v);
bool VarIsNumeric(const Variant& v);
bool VarIsOrdinal(const Variant& v);
bool VarIsFloat(const Variant& v);
bool VarIsStr(const Variant& v);
/// The type's name as the runtime writes it in messages: "Null", "Integer", "UnicodeString", "Array Variant".
String VarTypeAsText(TVarType type);
Variant VarAsType(const Variant& v, TVarType type);

/// "" for Null and Empty, otherwise the value as text (numbers with the decimal comma).
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& defaultValue);
/// Empty or Null -> Null, otherwise the value.
Variant VarToNull(const Variant& v);
/// `ifNull` for Empty and Null, otherwise the value.
Variant VarIfNull(const Variant& v, const Variant& ifNull);

/// Compares two values: Empty equals only Empty, Null only Null, and neither is ordered against
/// other values (vrNotEqual); otherwise vrEqual, vrLessThan or vrGreaterThan.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
/// True for two Empties, two Nulls, or equal values; Null and Empty differ from every value
/// and from each other (the comparison to use where Null = Null must hold).
bool VarSameValue(const Variant& a, const Variant& b);

/// Arrays with the given bounds pairs (low, high per dimension) and element type.
Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType);
/// A one-dimensional array of variants with bounds 0 .. count - 1.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const QList<Variant>& values);
int VarArrayDimCount(const Variant& v);
int VarArrayLowBound(const Variant& v, int dim);
int VarArrayHighBound(const Variant& v, int dim);
void VarArrayRedim(Variant& v, int highBound);
Variant VarArrayGet(const Variant& v, std::initializer_list<int> indices);
void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<int> indices);

/// A one-dimensional varByte array 0 .. size - 1 holding the bytes (how bookmarks and blobs
/// travel in variants), and back; VarArrayToBytes raises EVariantTypeCastError for a non-array.
Variant BytesToVarArray(const QByteArray& bytes);
QByteArray VarArrayToBytes(const Variant& v);
