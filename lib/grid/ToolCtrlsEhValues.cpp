// ToolCtrlsEh, value comparison: key equality (VarEquals) and the database ordering of field
// values (DBVarCompareValue) that indexes, lookups and sorted lists of the library rely on.
#include "grid/ToolCtrlsEhInterfaces.h"

namespace {

bool DigitsAndSmallLatinOnly(const String& S) {
  for (QChar C : S) {
    const ushort U = C.unicode();
    if (!((U >= 'a' && U <= 'z') || (U >= '0' && U <= '9')))
      return false;
  }
  return true;
}

bool IsTextVariant(const Variant& V) {
  const TVarType T = V.VarType();
  return T == varString || T == varUString || T == varOleStr;
}

// Both arrays with the same number of dimensions and the same bounds of dimension 1.
bool SameShape(const Variant& A, const Variant& B) {
  return A.IsArray() && B.IsArray() && A.DimCount() == B.DimCount() && A.LowBound(1) == B.LowBound(1) &&
         A.HighBound(1) == B.HighBound(1);
}

int ScalarCompare(const Variant& A, const Variant& B) {
  if (A.IsNull() && B.IsNull())
    return DBVarEqualEh;
  if (A.IsNull())
    return DBVarLessEh;
  if (B.IsNull())
    return DBVarGreaterEh;
  if (A.IsEmpty())
    return B.IsEmpty() ? DBVarEqualEh : DBVarNotEqualEh;
  if (B.IsEmpty())
    return DBVarNotEqualEh;
  if (IsTextVariant(A) && IsTextVariant(B)) {
    const int C = CompareTextValuesEh(A.ToString(), B.ToString());
    return C == 0 ? DBVarEqualEh : (C < 0 ? DBVarLessEh : DBVarGreaterEh);
  }
  switch (VarCompareValue(A, B)) {
    case vrEqual: return DBVarEqualEh;
    case vrLessThan: return DBVarLessEh;
    case vrGreaterThan: return DBVarGreaterEh;
    default: return DBVarNotEqualEh;
  }
}

}  // namespace

int CompareTextValuesEh(const String& A, const String& B) {
  if (DigitsAndSmallLatinOnly(A) && DigitsAndSmallLatinOnly(B)) {
    const int C = A.compare(B);
    return C < 0 ? -1 : (C > 0 ? 1 : 0);
  }
  return AnsiCompareStr(A, B);
}

bool VarEquals(const Variant& V1, const Variant& V2) {
  if (V1.IsArray() != V2.IsArray())
    return false;
  try {
    if (SameShape(V1, V2)) {
      const int Low = V1.LowBound(1);
      const int High = V1.HighBound(1);
      if (High < Low)
        return false;
      for (int I = Low; I <= High; I++)
        if (!(V1.GetElement(I) == V2.GetElement(I)))
          return false;
      return true;
    }
    if (V1.IsEmpty() != V2.IsEmpty())
      return false;
    return V1 == V2;
  } catch (...) {
    return false;
  }
}

int DBVarCompareValue(const Variant& A, const Variant& B) {
  if (A.IsArray() != B.IsArray())
    return DBVarNotEqualEh;
  if (SameShape(A, B)) {
    const int Low = A.LowBound(1);
    const int High = A.HighBound(1);
    if (High < Low)
      return DBVarNotEqualEh;
    for (int I = Low; I <= High; I++) {
      const int C = ScalarCompare(A.GetElement(I), B.GetElement(I));
      if (C != DBVarEqualEh)
        return C;
    }
    return DBVarEqualEh;
  }
  if (A.IsArray())
    return DBVarNotEqualEh;  // arrays of different shapes are not ordered
  return ScalarCompare(A, B);
}

bool IsFieldTypeNumeric(TFieldType FieldType) {
  switch (FieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

TDesignControlerEh* DesignControlerEh() { return nullptr; }
