// TTextSortKey: the collator behind it is set up exactly like AnsiCompareStr's (String.cpp);
// TextSortKeyTest holds the two to the same order.
#include "system/TextSortKey.h"

namespace {

const QCollator& CaseSensitiveRussianCollator() {
  thread_local QCollator collator = [] {
    QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  return collator;
}

}  // namespace

TTextSortKey TTextSortKey::Of(const String& text) { return TTextSortKey(CaseSensitiveRussianCollator().sortKey(text)); }

int AnsiCompareStrByKeys(const TTextSortKey& keyA, const String& a, const TTextSortKey& keyB, const String& b) {
  const int r = keyA.Compare(keyB);
  if (r != 0 || a == b)
    return r;
  const int c = CompareStr(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
