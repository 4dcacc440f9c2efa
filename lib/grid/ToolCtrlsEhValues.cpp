// ToolCtrlsEh, value comparison: key equality (VarEquals) and the database ordering of field
// values (DBVarCompareValue) that indexes, lookups and sorted lists of the library rely on.
#include "grid/ToolCtrlsEhInterfaces.h"

#include <algorithm>

namespace {

bool IsDigitOrSmallLatin(ushort U) { return (U >= 'a' && U <= 'z') || (U >= '0' && U <= '9'); }

bool DigitsAndSmallLatinOnly(const QChar* S, qsizetype From, qsizetype Size) {
  for (qsizetype I = From; I < Size; I++)
    if (!IsDigitOrSmallLatin(S[I].unicode()))
      return false;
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
    const int C = CompareTextValuesEh(A.StrRef(), B.StrRef());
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

// Texts of digits and small Latin letters only compare by code (the locale agrees with it for
// them); any other text goes to the locale. One pass: the common start, then the rests.
int CompareTextValuesEh(const String& A, const String& B) {
  const QChar* PA = A.constData();
  const QChar* PB = B.constData();
  const qsizetype NA = A.size();
  const qsizetype NB = B.size();
  const qsizetype N = std::min(NA, NB);
  qsizetype I = 0;
  while (I < N && PA[I] == PB[I]) {
    if (!IsDigitOrSmallLatin(PA[I].unicode()))
      return AnsiCompareStr(A, B);
    I++;
  }
  if (!DigitsAndSmallLatinOnly(PA, I, NA) || !DigitsAndSmallLatinOnly(PB, I, NB))
    return AnsiCompareStr(A, B);
  if (I < N)
    return PA[I].unicode() < PB[I].unicode() ? -1 : 1;
  return NA == NB ? 0 : (NA < NB ? -1 : 1);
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
