// Variant comparison and arithmetic as the runtime does them. Null propagates through
// arithmetic; in comparisons Null equals only Null and orders before every value. Texts compare
// with the Russian collation; a text meeting a number is read as a number.
#include "system/Exceptions.h"
#include "system/VariantInternal.h"

#include <cmath>
#include <limits>

using namespace variant_detail;

namespace {

enum class TKind { Empty, Null, Int, UInt, Float, Currency, Date, Bool, Str, Object, Array };

TKind KindOf(const Variant& v) {
  const TVarType t = v.VarType();
  if (v.IsArray()) return TKind::Array;
  if (t == varEmpty) return TKind::Empty;
  if (t == varNull) return TKind::Null;
  if (t == varUInt64) return TKind::UInt;
  if (IsIntType(t)) return TKind::Int;
  if (t == varSingle || t == varDouble) return TKind::Float;
  if (t == varCurrency) return TKind::Currency;
  if (t == varDate) return TKind::Date;
  if (t == varBoolean) return TKind::Bool;
  if (IsStringType(t)) return TKind::Str;
  if (t == varObject) return TKind::Object;
  throw EVariantInvalidOpError();
}

template <class T>
int Cmp(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

int CompareValues(const Variant& a, const Variant& b);

// An object orders only against another object (by identity) and after Empty.
int CompareWithObject(const Variant& a, const Variant& b, TKind ka, TKind kb) {
  if (ka == TKind::Object && kb == TKind::Object) return Cmp(a.ToPointer(), b.ToPointer());
  if (ka == TKind::Empty || kb == TKind::Empty) return ka == TKind::Empty ? -1 : 1;
  throw EVariantInvalidOpError();
}

// Empty meets a text as "" and anything else as 0 (exactly one of the two is Empty).
int CompareWithEmpty(const Variant& a, const Variant& b, TKind ka, TKind kb) {
  if (ka == TKind::Empty)
    return kb == TKind::Str ? AnsiCompareStr(String(), b.ToString()) : -CompareValues(b, Variant(0));
  return ka == TKind::Str ? AnsiCompareStr(a.ToString(), String()) : CompareValues(a, Variant(0));
}

bool IsSignedOrdinal(TKind k) { return k == TKind::Int || k == TKind::Bool; }

// Two plain values, neither Empty nor both texts: dates as dates, integers exactly (an unsigned
// one above every negative), currencies by their scaled value, the rest as doubles.
int CompareScalars(const Variant& a, const Variant& b, TKind ka, TKind kb) {
  if (ka == TKind::Date || kb == TKind::Date) return Cmp(a.ToDateTime().Value(), b.ToDateTime().Value());
  if (IsSignedOrdinal(ka) && IsSignedOrdinal(kb)) return Cmp(a.ToInt64(), b.ToInt64());
  if (ka == TKind::UInt && kb == TKind::UInt) return Cmp(a.ToUInt64(), b.ToUInt64());
  if (ka == TKind::UInt && IsSignedOrdinal(kb)) {
    const long long y = b.ToInt64();
    return y < 0 ? 1 : Cmp(a.ToUInt64(), static_cast<unsigned long long>(y));
  }
  if (kb == TKind::UInt && IsSignedOrdinal(ka)) return -CompareValues(b, a);
  if (ka == TKind::Currency && kb == TKind::Currency) return Cmp(a.ToCurrency().Raw(), b.ToCurrency().Raw());
  return Cmp(a.ToDouble(), b.ToDouble());
}

// Orders two values that are neither Null nor arrays; -1, 0 or 1.
int CompareValues(const Variant& a, const Variant& b) {
  // The common pairs first (filters and sorts compare them millions of times): two doubles, two
  // signed integers; the result is what the general rules below give for them.
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  if (ta == varDouble && tb == varDouble) return Cmp(a.ToDouble(), b.ToDouble());
  if (IsSignedIntType(ta) && IsSignedIntType(tb)) return Cmp(a.ToInt64(), b.ToInt64());
  const TKind ka = KindOf(a);
  const TKind kb = KindOf(b);
  if (ka == TKind::Array || kb == TKind::Array) throw EVariantInvalidOpError();
  if (ka == TKind::Object || kb == TKind::Object) return CompareWithObject(a, b, ka, kb);
  if (ka == TKind::Str && kb == TKind::Str) return AnsiCompareStr(a.ToString(), b.ToString());
  if (ka == TKind::Empty && kb == TKind::Empty) return 0;
  if (ka == TKind::Empty || kb == TKind::Empty) return CompareWithEmpty(a, b, ka, kb);
  return CompareScalars(a, b, ka, kb);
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

enum class TOp { Add, Sub, Mul, Div };

Variant Arithmetic(const Variant& a, const Variant& b, TOp op) {
  if (a.IsNull() || b.IsNull()) return Null();
  TKind ka = KindOf(a);
  TKind kb = KindOf(b);
  if (ka == TKind::Array || kb == TKind::Array || ka == TKind::Object || kb == TKind::Object) throw EVariantInvalidOpError();
  if (op == TOp::Add && (ka == TKind::Str || ka == TKind::Empty) && (kb == TKind::Str || kb == TKind::Empty) &&
      !(ka == TKind::Empty && kb == TKind::Empty))
    return Variant(a.ToString() + b.ToString());
  if (ka == TKind::Empty && kb == TKind::Empty && op != TOp::Div) return Variant(0);
  if (op == TOp::Div) {
    const double y = b.ToDouble();
    if (y == 0) throw EZeroDivide();
    return Variant(a.ToDouble() / y);
  }
  const bool aInt = ka == TKind::Int || ka == TKind::Bool || ka == TKind::Empty;
  const bool bInt = kb == TKind::Int || kb == TKind::Bool || kb == TKind::Empty;
  if (aInt && bInt) {
    const long long x = a.ToInt64();
    const long long y = b.ToInt64();
    long long r = 0;
    bool overflow = false;
    switch (op) {
      case TOp::Add: overflow = __builtin_add_overflow(x, y, &r); break;
      case TOp::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
      default: overflow = __builtin_mul_overflow(x, y, &r); break;
    }
    if (overflow) throw EVariantOverflowError();
    return IntResult(r, a, b);
  }
  const bool anyFloat = ka == TKind::Float || kb == TKind::Float || ka == TKind::Str || kb == TKind::Str || ka == TKind::UInt || kb == TKind::UInt;
  if ((ka == TKind::Currency || kb == TKind::Currency) && !anyFloat && ka != TKind::Date && kb != TKind::Date) {
    const Currency x = a.ToCurrency();
    const Currency y = b.ToCurrency();
    switch (op) {
      case TOp::Add: return Variant(x + y);
      case TOp::Sub: return Variant(x - y);
      default: return Variant(x * y);
    }
  }
  const double x = a.ToDouble();
  const double y = b.ToDouble();
  double r = 0;
  switch (op) {
    case TOp::Add: r = x + y; break;
    case TOp::Sub: r = x - y; break;
    default: r = x * y; break;
  }
  // A date moved by a number of days stays a date; the distance of two dates is a number.
  if (op != TOp::Mul && (ka == TKind::Date) != (kb == TKind::Date)) return Variant(TDateTime(r));
  return Variant(r);
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) { return Arithmetic(a, b, TOp::Add); }
Variant operator-(const Variant& a, const Variant& b) { return Arithmetic(a, b, TOp::Sub); }
Variant operator*(const Variant& a, const Variant& b) { return Arithmetic(a, b, TOp::Mul); }
Variant operator/(const Variant& a, const Variant& b) { return Arithmetic(a, b, TOp::Div); }

Variant operator-(const Variant& a) {
  switch (KindOf(a)) {
    case TKind::Null: return Null();
    case TKind::Empty: return Variant(0);
    case TKind::Currency: return Variant(-a.ToCurrency());
    case TKind::Date: return Variant(TDateTime(-a.ToDouble()));
    case TKind::Int:
    case TKind::Bool: {
      const long long x = a.ToInt64();
      if (x == std::numeric_limits<long long>::min()) throw EVariantOverflowError();
      return IntResult(-x, a, a);
    }
    case TKind::UInt:
    case TKind::Float:
    case TKind::Str: return Variant(-a.ToDouble());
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
