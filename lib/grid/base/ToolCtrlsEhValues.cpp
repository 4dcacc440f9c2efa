// ToolCtrlsEh, value comparison: key equality (VarEquals) and the database ordering of field
// values (DBVarCompareValue) that indexes, lookups and sorted lists of the library rely on.
#include "grid/base/ToolCtrlsEhInterfaces.h"

#include <algorithm>

namespace {

bool IsDigitOrSmallLatin(ushort u) { return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'); }

bool DigitsAndSmallLatinOnly(const QChar* s, qsizetype from, qsizetype size) {
  for (qsizetype i = from; i < size; i++)
    if (!IsDigitOrSmallLatin(s[i].unicode()))
      return false;
  return true;
}

bool IsTextVariant(const Variant& v) {
  const TVarType t = v.VarType();
  return t == varString || t == varUString || t == varOleStr;
}

// Both arrays with the same number of dimensions and the same bounds of dimension 1.
bool SameShape(const Variant& a, const Variant& b) {
  return a.IsArray() && b.IsArray() && a.DimCount() == b.DimCount() && a.LowBound(1) == b.LowBound(1) &&
         a.HighBound(1) == b.HighBound(1);
}

int ScalarCompare(const Variant& a, const Variant& b) {
  if (a.IsNull() && b.IsNull())
    return DBVarEqualEh;
  if (a.IsNull())
    return DBVarLessEh;
  if (b.IsNull())
    return DBVarGreaterEh;
  if (a.IsEmpty())
    return b.IsEmpty() ? DBVarEqualEh : DBVarNotEqualEh;
  if (b.IsEmpty())
    return DBVarNotEqualEh;
  if (IsTextVariant(a) && IsTextVariant(b)) {
    const int c = CompareTextValuesEh(a.StrRef(), b.StrRef());
    return c == 0 ? DBVarEqualEh : (c < 0 ? DBVarLessEh : DBVarGreaterEh);
  }
  switch (VarCompareValue(a, b)) {
    case vrEqual: return DBVarEqualEh;
    case vrLessThan: return DBVarLessEh;
    case vrGreaterThan: return DBVarGreaterEh;
    default: return DBVarNotEqualEh;
  }
}

}  // namespace

// Texts of digits and small Latin letters only compare by code (the locale agrees with it for
// them); any other text goes to the locale. Equal texts are equal without asking the locale
// (which holds no two different texts equal). The common start, then the rests.
int CompareTextValuesEh(const String& a, const String& b) {
  const QChar* pa = a.constData();
  const QChar* pb = b.constData();
  const qsizetype na = a.size();
  const qsizetype nb = b.size();
  const qsizetype n = std::min(na, nb);
  qsizetype i = 0;
  while (i < n && pa[i] == pb[i])
    i++;
  if (i == na && i == nb)
    return 0;
  if (!DigitsAndSmallLatinOnly(pa, 0, na) || !DigitsAndSmallLatinOnly(pb, i, nb))
    return AnsiCompareStr(a, b);
  if (i < n)
    return pa[i].unicode() < pb[i].unicode() ? -1 : 1;
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

bool VarEquals(const Variant& v1, const Variant& v2) {
  if (v1.IsArray() != v2.IsArray())
    return false;
  try {
    if (SameShape(v1, v2)) {
      const int low = v1.LowBound(1);
      const int high = v1.HighBound(1);
      if (high < low)
        return false;
      for (int i = low; i <= high; i++)
        if (!(v1.GetElement(i) == v2.GetElement(i)))
          return false;
      return true;
    }
    if (v1.IsEmpty() != v2.IsEmpty())
      return false;
    return v1 == v2;
  } catch (...) {
    return false;
  }
}

int DBVarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsArray() != b.IsArray())
    return DBVarNotEqualEh;
  if (SameShape(a, b)) {
    const int low = a.LowBound(1);
    const int high = a.HighBound(1);
    if (high < low)
      return DBVarNotEqualEh;
    for (int i = low; i <= high; i++) {
      const int c = ScalarCompare(a.GetElement(i), b.GetElement(i));
      if (c != DBVarEqualEh)
        return c;
    }
    return DBVarEqualEh;
  }
  if (a.IsArray())
    return DBVarNotEqualEh;  // arrays of different shapes are not ordered
  return ScalarCompare(a, b);
}

bool IsFieldTypeNumeric(TFieldType fieldType) {
  switch (fieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

TDesignControlerEh* DesignControlerEh() { return nullptr; }
