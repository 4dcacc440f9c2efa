// VeDizVCL, text topic: character sets, locale comparisons and case mapping for the library.
#include "grid/base/VeDizVCL.h"

// Builds a set from the 8-bit codes of a null-terminated string; a null pointer gives an empty
// set.
TSysCharSetEh CharSetEh(const char* chars) {
  TSysCharSetEh set;
  for (const char* p = chars; p && *p; ++p)
    set.set(static_cast<unsigned char>(*p));
  return set;
}

// Characters at code 256 or above are never members, so the test never indexes outside the
// 256-entry set.
bool CharInSetEh(QChar c, const TSysCharSetEh& set) { return c.unicode() < 256 && set.test(c.unicode()); }

String VarToAnsiStr(const Variant& v) { return v.IsClear() ? String() : v.ToString(); }

// A length of zero or below compares the whole strings. The locale result is reduced to -1, 0 or
// 1.
int WideStringCompare(const String& s1, const String& s2, int length, bool ignoreCase) {
  const String a = length > 0 ? s1.left(length) : s1;
  const String b = length > 0 ? s2.left(length) : s2;
  const int r = ignoreCase ? AnsiCompareText(a, b) : AnsiCompareStr(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int AnsiStringCompare(const String& s1, const String& s2, int length, bool ignoreCase) {
  return WideStringCompare(s1, s2, length, ignoreCase);
}

String NlsUpperCase(const String& s) { return AnsiUpperCase(s); }
String NlsLowerCase(const String& s) { return AnsiLowerCase(s); }
int NlsCompareStr(const String& s1, const String& s2) { return AnsiCompareStr(s1, s2); }
int NlsCompareText(const String& s1, const String& s2) { return AnsiCompareText(s1, s2); }

// Reads a null-terminated UTF-16 string at address p; zero gives an empty string.
String IntPtrToString(std::intptr_t p) {
  if (p == 0)
    return String();
  return String::fromUtf16(reinterpret_cast<const char16_t*>(p));
}

// Copies up to and including the terminating zero and returns dest, which must have room for all
// of it.
char16_t* WStrCopy(char16_t* dest, const char16_t* source) {
  char16_t* d = dest;
  while ((*d++ = *source++) != 0) {
  }
  return dest;
}
