// VeDizVCL, text topic: character sets, locale comparisons and case mapping for the library.
#include "grid/VeDizVCL.h"

// Each byte of the null-terminated text becomes a member of the set; a null pointer gives an empty
// set.
TSysCharSetEh CharSetEh(const char* Chars) {
  TSysCharSetEh Set;
  for (const char* P = Chars; P && *P; ++P)
    Set.set(static_cast<unsigned char>(*P));
  return Set;
}

// Characters at 256 or above are never members.
bool CharInSetEh(QChar C, const TSysCharSetEh& Set) { return C.unicode() < 256 && Set.test(C.unicode()); }

String VarToAnsiStr(const Variant& V) { return V.IsClear() ? String() : V.ToString(); }

// A Length of 0 or less compares the whole strings. Any locale result is reduced to -1, 0 or 1.
int WideStringCompare(const String& S1, const String& S2, int Length, bool IgnoreCase) {
  const String A = Length > 0 ? S1.left(Length) : S1;
  const String B = Length > 0 ? S2.left(Length) : S2;
  const int R = IgnoreCase ? AnsiCompareText(A, B) : AnsiCompareStr(A, B);
  return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

int AnsiStringCompare(const String& S1, const String& S2, int Length, bool IgnoreCase) {
  return WideStringCompare(S1, S2, Length, IgnoreCase);
}

String NlsUpperCase(const String& S) { return AnsiUpperCase(S); }
String NlsLowerCase(const String& S) { return AnsiLowerCase(S); }
int NlsCompareStr(const String& S1, const String& S2) { return AnsiCompareStr(S1, S2); }
int NlsCompareText(const String& S1, const String& S2) { return AnsiCompareText(S1, S2); }

// P is taken as the address of a null-terminated UTF-16 text; 0 gives an empty string.
String IntPtrToString(std::intptr_t P) {
  if (P == 0)
    return String();
  return String::fromUtf16(reinterpret_cast<const char16_t*>(P));
}

// Copies up to and including the terminator and returns Dest, which must have room for all of it.
char16_t* WStrCopy(char16_t* Dest, const char16_t* Source) {
  char16_t* D = Dest;
  while ((*D++ = *Source++) != 0) {
  }
  return Dest;
}
