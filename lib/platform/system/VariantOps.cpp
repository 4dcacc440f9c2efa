// Variant comparison and arithmetic as the runtime does them. Null propagates through
// arithmetic; in comparisons Null equals only Null and orders before every value. Texts compare
// with the Russian collation; a text meeting a number is read as a number.
#include <cmath>
#include <limits>

#include "system/Exceptions.h"
#include "system/VariantInternal.h"

using namespace variant_detail;

namespace {

enum class Kind { Empty, Null, Int, UInt, Float, Currency, Date, Bool, Str, Object, Array };

Kind KindOf(const Variant& v) {
  const TVarType t = v.VarType();
  if (v.IsArray()) return Kind::Array;
  if (t == varEmpty) return Kind::Empty;
  if (t == varNull) return Kind::Null;
  if (t == varUInt64) return Kind::UInt;
  if (IsIntType(t)) return Kind::Int;
  if (t == varSingle || t == varDouble) return Kind::Float;
  if (t == varCurrency) return Kind::Currency;
  if (t == varDate) return Kind::Date;
  if (t == varBoolean) return Kind::Bool;
  if (IsStringType(t)) return Kind::Str;
  if (t == varObject) return Kind::Object;
  throw EVariantInvalidOpError();
}

template <class T>
int Cmp(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Orders two values that are neither Null nor arrays; -1, 0 or 1.
int CompareValues(const Variant& a, const Variant& b) {
  // The common pairs first (filters and sorts compare them millions of times): two doubles, two
  // signed integers; the result is what the general rules below give for them.
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  if (ta == varDouble && tb == varDouble) return Cmp(a.ToDouble(), b.ToDouble());
  if (IsSignedIntType(ta) && IsSignedIntType(tb)) return Cmp(a.ToInt64(), b.ToInt64());
  Kind ka = KindOf(a);
  Kind kb = KindOf(b);
  if (ka == Kind::Array || kb == Kind::Array) throw EVariantInvalidOpError();
  if (ka == Kind::Object || kb == Kind::Object) {
    if (ka == Kind::Object && kb == Kind::Object) return Cmp(a.ToPointer(), b.ToPointer());
    if (ka == Kind::Empty || kb == Kind::Empty) return ka == Kind::Empty ? -1 : 1;
    throw EVariantInvalidOpError();
  }
  if (ka == Kind::Str && kb == Kind::Str) return AnsiCompareStr(a.ToString(), b.ToString());
  if (ka == Kind::Empty && kb == Kind::Empty) return 0;
  // Empty meets a text as "" and anything else as 0.
  if (ka == Kind::Empty) return kb == Kind::Str ? AnsiCompareStr(String(), b.ToString()) : -CompareValues(b, Variant(0));
  if (kb == Kind::Empty) return ka == Kind::Str ? AnsiCompareStr(a.ToString(), String()) : CompareValues(a, Variant(0));
  if (ka == Kind::Date || kb == Kind::Date) return Cmp(a.ToDateTime().Value(), b.ToDateTime().Value());
  if ((ka == Kind::Int || ka == Kind::Bool) && (kb == Kind::Int || kb == Kind::Bool)) return Cmp(a.ToInt64(), b.ToInt64());
  if (ka == Kind::UInt && kb == Kind::UInt) return Cmp(a.ToUInt64(), b.ToUInt64());
  if (ka == Kind::UInt && (kb == Kind::Int || kb == Kind::Bool)) {
    const long long y = b.ToInt64();
    return y < 0 ? 1 : Cmp(a.ToUInt64(), static_cast<unsigned long long>(y));
  }
  if (kb == Kind::UInt && (ka == Kind::Int || ka == Kind::Bool)) return -CompareValues(b, a);
  if (ka == Kind::Currency && kb == Kind::Currency) return Cmp(a.ToCurrency().Raw(), b.ToCurrency().Raw());
  return Cmp(a.ToDouble(), b.ToDouble());
}

// The result type of integer arithmetic: 32 bits while both operands are narrower than 64 bits
// and the result fits, 64 bits otherwise.
Variant IntResult(long long value, const Variant& a, const Variant& b) {
  const bool wide = a.VarType() == varInt64 || b.VarType() == varInt64 || a.VarType() == varUInt64 ||
                    b.VarType() == varUInt64 || a.VarType() == varLongWord || b.VarType() == varLongWord;
  if (!wide && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    return Variant(static_cast<int>(value));
  return Variant(value);
}

enum class Op { Add, Sub, Mul, Div };

Variant Arithmetic(const Variant& a, const Variant& b, Op op) {
  if (a.IsNull() || b.IsNull()) return Null();
  Kind ka = KindOf(a);
  Kind kb = KindOf(b);
  if (ka == Kind::Array || kb == Kind::Array || ka == Kind::Object || kb == Kind::Object) throw EVariantInvalidOpError();
  if (op == Op::Add && (ka == Kind::Str || ka == Kind::Empty) && (kb == Kind::Str || kb == Kind::Empty) &&
      !(ka == Kind::Empty && kb == Kind::Empty))
    return Variant(a.ToString() + b.ToString());
  if (ka == Kind::Empty && kb == Kind::Empty && op != Op::Div) return Variant(0);
  if (op == Op::Div) {
    const double y = b.ToDouble();
    if (y == 0) throw EZeroDivide();
    return Variant(a.ToDouble() / y);
  }
  const bool aInt = ka == Kind::Int || ka == Kind::Bool || ka == Kind::Empty;
  const bool bInt = kb == Kind::Int || kb == Kind::Bool || kb == Kind::Empty;
  if (aInt && bInt) {
    const long long x = a.ToInt64();
    const long long y = b.ToInt64();
    long long r = 0;
    bool overflow = false;
    switch (op) {
      case Op::Add: overflow = __builtin_add_overflow(x, y, &r); break;
      case Op::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
      default: overflow = __builtin_mul_overflow(x, y, &r); break;
    }
    if (overflow) throw EVariantOverflowError();
    return IntResult(r, a, b);
  }
  const bool anyFloat = ka == Kind::Float || kb == Kind::Float || ka == Kind::Str || kb == Kind::Str || ka == Kind::UInt || kb == Kind::UInt;
  if ((ka == Kind::Currency || kb == Kind::Currency) && !anyFloat && ka != Kind::Date && kb != Kind::Date) {
    const Currency x = a.ToCurrency();
    const Currency y = b.ToCurrency();
    switch (op) {
      case Op::Add: return Variant(x + y);
      case Op::Sub: return Variant(x - y);
      default: return Variant(x * y);
    }
  }
  const double x = a.ToDouble();
  const double y = b.ToDouble();
  double r = 0;
  switch (op) {
    case Op::Add: r = x + y; break;
    case Op::Sub: r = x - y; break;
    default: r = x * y; break;
  }
  // A date moved by a number of days stays a date; the distance of two dates is a number.
  if (op != Op::Mul && (ka == Kind::Date) != (kb == Kind::Date)) return Variant(TDateTime(r));
  return Variant(r);
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::Add); }
Variant operator-(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::Sub); }
Variant operator*(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::Mul); }
Variant operator/(const Variant& a, const Variant& b) { return Arithmetic(a, b, Op::Div); }

Variant operator-(const Variant& a) {
  switch (KindOf(a)) {
    case Kind::Null: return Null();
    case Kind::Empty: return Variant(0);
    case Kind::Currency: return Variant(-a.ToCurrency());
    case Kind::Date: return Variant(TDateTime(-a.ToDouble()));
    case Kind::Int:
    case Kind::Bool: {
      const long long x = a.ToInt64();
      if (x == std::numeric_limits<long long>::min()) throw EVariantOverflowError();
      return IntResult(-x, a, a);
    }
    case Kind::UInt:
    case Kind::Float:
    case Kind::Str: return Variant(-a.ToDouble());
    default: throw EVariantInvalidOpError();
  }
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return CompareValues(a, b) == 0;
}

bool operator<(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
  return CompareValues(a, b) < 0;
}

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? vrEqual : vrNotEqual;
  if (a.IsNull()) return b.IsNull() ? vrEqual : vrNotEqual;
  if (b.IsClear()) return vrNotEqual;
  const int r = CompareValues(a, b);
  return r == 0 ? vrEqual : (r < 0 ? vrLessThan : vrGreaterThan);
}

bool VarSameValue(const Variant& a, const Variant& b) {
  if (a.IsEmpty()) return b.IsEmpty();
  if (a.IsNull()) return b.IsNull();
  if (b.IsClear()) return false;
  return CompareValues(a, b) == 0;
}
