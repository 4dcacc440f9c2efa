// Collation sort keys of the program's text order (AnsiCompareStr): a key is computed once per
// text, and two keys compare as plain bytes, so that sorting or searching many texts pays the
// collator once per text instead of once per comparison.
#pragma once

#include <QCollator>

#include "system/String.h"

class TTextSortKey {
public:
  /// The key of a text under the case-sensitive Russian collation that AnsiCompareStr uses.
  static TTextSortKey Of(const String& text);

  /// The collation's verdict (-1, 0, 1). Zero does not mean equal texts: AnsiCompareStr then
  /// decides by the characters' codes (see AnsiCompareStrByKeys).
  int Compare(const TTextSortKey& other) const {
    const int r = FKey.compare(other.FKey);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }

private:
  explicit TTextSortKey(QCollatorSortKey key) : FKey(std::move(key)) {}
  QCollatorSortKey FKey;
};

/// AnsiCompareStr(a, b) given the keys of both texts: the same result, without the collator.
int AnsiCompareStrByKeys(const TTextSortKey& keyA, const String& a, const TTextSortKey& keyB, const String& b);
