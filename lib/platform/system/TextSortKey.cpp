// TTextSortKey over ICU's collator, set up as QCollator sets up its case-sensitive Russian
// collation (String.cpp's AnsiCompareStr): locale ru_RU, normalisation on, default (tertiary)
// strength, no numeric ordering, punctuation not ignorable.
#include "system/TextSortKey.h"

#include "system/SysConst.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

std::uint64_t WholeKeyPrefix(const QByteArray& key) {
  std::uint64_t prefix = 0;
  const int n = static_cast<int>(std::min<qsizetype>(key.size(), 8));
  for (int i = 0; i < n; i++)
    prefix |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i])) << (8 * (7 - i));
  return prefix;
}

// One collator per thread: ICU collators are not to be shared between threads.
class TRussianCollator {
public:
  TRussianCollator() {
    UErrorCode status = U_ZERO_ERROR;
    FCollator = ucol_open("ru_RU", &status);
    if (U_FAILURE(status))
      throw std::runtime_error(SRussianCollationMissing);
    ucol_setAttribute(FCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(FCollator, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(FCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  }
  ~TRussianCollator() { ucol_close(FCollator); }
  TRussianCollator(const TRussianCollator&) = delete;
  TRussianCollator& operator=(const TRussianCollator&) = delete;

  // The key's bytes (ICU ends them with a zero byte, which is left out) into Buffer.
  const QByteArray& KeyOf(const String& text) { return KeyOf(text.constData(), text.size()); }

  const QByteArray& KeyOf(const QChar* text, qsizetype textLength) {
    const auto* chars = reinterpret_cast<const UChar*>(text);
    const auto length = static_cast<int32_t>(textLength);
    if (FBuffer.size() < 256)
      FBuffer.resize(256);
    int32_t size = ucol_getSortKey(FCollator, chars, length, reinterpret_cast<uint8_t*>(FBuffer.data()),
                                   static_cast<int32_t>(FBuffer.size()));
    if (size > FBuffer.size()) {
      FBuffer.resize(size);
      size = ucol_getSortKey(FCollator, chars, length, reinterpret_cast<uint8_t*>(FBuffer.data()), size);
    }
    FKey = QByteArray(FBuffer.constData(), size > 0 ? size - 1 : 0);
    return FKey;
  }

  // The first eight bytes of the key (absent ones zero), computed only as far as they reach:
  // the collator's partial key gives the very bytes the whole key starts with, at a fraction of
  // its cost (the other levels and the rest of a long text are never looked at). Should the
  // partial key fail, the whole key's first bytes are the answer.
  std::uint64_t PartialPrefix(const QChar* text, qsizetype length) {
    UCharIterator iterator;
    uiter_setString(&iterator, reinterpret_cast<const UChar*>(text), static_cast<int32_t>(length));
    uint32_t state[2] = {0, 0};
    uint8_t bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = ucol_nextSortKeyPart(FCollator, &iterator, state, bytes, 8, &status);
    if (U_FAILURE(status))
      return WholeKeyPrefix(KeyOf(text, length));
    std::uint64_t prefix = 0;
    for (int32_t i = 0; i < size && i < 8; i++)
      prefix |= static_cast<std::uint64_t>(bytes[i]) << (8 * (7 - i));
    return prefix;
  }

  // The collation's verdict on two UTF-8 texts, read in place.
  int CompareUtf8(const char* a, int lengthA, const char* b, int lengthB) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(FCollator, a, lengthA, b, lengthB, &status);
    if (U_FAILURE(status))
      throw std::runtime_error(SRussianCollationFailed);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }

private:
  UCollator* FCollator = nullptr;
  QByteArray FBuffer;
  QByteArray FKey;
};

TRussianCollator& Collator() {
  thread_local TRussianCollator collator;
  return collator;
}

}  // namespace

TTextSortKey TTextSortKey::Of(const String& text) {
  const QByteArray& key = Collator().KeyOf(text);
  return TTextSortKey(key, WholeKeyPrefix(key));
}

TTextSortKey TTextSortKey::Of(const QChar* chars, qsizetype length) {
  const QByteArray& key = Collator().KeyOf(chars, length);
  return TTextSortKey(key, WholeKeyPrefix(key));
}

std::uint64_t AnsiSortPrefix(const String& text) { return Collator().PartialPrefix(text.constData(), text.size()); }

std::uint64_t AnsiSortPrefix(const QChar* chars, qsizetype length) { return Collator().PartialPrefix(chars, length); }

int AnsiCompareUtf8(const char* a, int lengthA, const char* b, int lengthB) {
  const int r = Collator().CompareUtf8(a, lengthA, b, lengthB);
  if (r != 0 || (lengthA == lengthB && std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0))
    return r;
  // Texts the collation holds equal but that differ: the tie-break of AnsiCompareStr, on the
  // texts as it sees them (broken sequences replaced the way it replaces them).
  return AnsiCompareStr(String::fromUtf8(a, lengthA), String::fromUtf8(b, lengthB));
}

int AnsiCompareStrByKeys(const TTextSortKey& keyA, const String& a, const TTextSortKey& keyB, const String& b) {
  const int r = keyA.Compare(keyB);
  if (r != 0 || a == b)
    return r;
  const int c = CompareStr(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
