// Collation sort keys of the program's text order (AnsiCompareStr): a key is computed once per
// text and two keys compare as plain bytes, so that sorting or searching many texts pays the
// collator once per text instead of once per comparison. The first eight bytes of a key, read
// as one number, order texts on their own wherever they differ.
//
// The keys come from ICU, the library behind Qt's collator, opened with the settings QCollator
// gives the case-sensitive Russian collation (TextSortKeyTest holds the two to the same order).
#pragma once

#include "system/String.h"

#include <QByteArray>

#include <cstdint>

class TTextSortKey {
public:
  /// The key of a text under the case-sensitive Russian collation that AnsiCompareStr uses.
  static TTextSortKey Of(const String& text);
  /// The key of a text given as its UTF-16 units.
  static TTextSortKey Of(const QChar* chars, qsizetype length);

  /// The collation's verdict (-1, 0, 1). Zero does not mean equal texts: AnsiCompareStr then
  /// decides by the characters' codes (see AnsiCompareStrByKeys).
  int Compare(const TTextSortKey& other) const {
    if (FPrefix != other.FPrefix)
      return FPrefix < other.FPrefix ? -1 : 1;
    const int r = FBytes.compare(other.FBytes);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }

  /// The key's first eight bytes, the first in the highest byte (absent ones zero): a smaller
  /// prefix means a smaller text; equal prefixes say nothing.
  std::uint64_t Prefix() const { return FPrefix; }

private:
  TTextSortKey(QByteArray bytes, std::uint64_t prefix) : FBytes(std::move(bytes)), FPrefix(prefix) {}
  QByteArray FBytes;
  std::uint64_t FPrefix;
};

/// AnsiCompareStr(a, b) given the keys of both texts: the same result, without the collator.
int AnsiCompareStrByKeys(const TTextSortKey& keyA, const String& a, const TTextSortKey& keyB, const String& b);

/// AnsiCompareStr of two texts given as UTF-8 bytes, compared in place by the same collator (no
/// Strings made unless the collator holds two different texts equal).
int AnsiCompareUtf8(const char* a, int lengthA, const char* b, int lengthB);

/// The Prefix of a text's key, made without keeping the key.
std::uint64_t AnsiSortPrefix(const String& text);
std::uint64_t AnsiSortPrefix(const QChar* chars, qsizetype length);
