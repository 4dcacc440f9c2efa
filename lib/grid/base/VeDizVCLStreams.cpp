// VeDizVCL, streams topic: hexadecimal text of byte arrays, byte transfers to and from streams,
// the memory stream with a fixed growth step, and collections compared by their stored image.
#include "grid/base/VeDizVCL.h"

#include "classes/Collection.h"
#include "classes/Filer.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/SysConst.h"

#include <cstdlib>

namespace {

int HexDigit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return -1;
}

}  // namespace

// Decodes pairs of hex digits into a buffer of count/2 zero bytes. Decoding stops at the first
// pair that is incomplete or not hex, and the bytes after it stay zero. The result is the number
// of bytes decoded: text "1Ag7" with count 4 gives {0x1A, 0} and returns 1.
int HexToBinEh(const String& text, TBytesEh& buffer, int count) {
  buffer.clear();
  buffer.resize(std::max(count, 0) / 2);
  buffer.fill('\0');
  int converted = 0;
  for (int i = 0; i < buffer.size(); i++) {
    const int pos = 2 * i;
    if (pos + 1 >= text.size())
      break;
    const int hi = HexDigit(text[pos]);
    const int lo = HexDigit(text[pos + 1]);
    if (hi < 0 || lo < 0)
      break;
    buffer[i] = static_cast<char>((hi << 4) | lo);
    converted++;
  }
  return converted;
}

void BinToHexEh(const TBytesEh& buffer, String& text, int count) {
  // Writes two uppercase hex digits for each of the first count bytes, so {0x1A, 0xFF} gives
  // "1AFF".
  text = QString::fromLatin1(buffer.left(std::max(count, 0)).toHex().toUpper());
}

void StreamWriteBytes(TStream* stream, const TBytesEh& bytes) {
  if (!bytes.isEmpty())
    stream->WriteBuffer(bytes.constData(), bytes.size());
}

void StreamReadBytes(TStream* stream, TBytesEh& bytes, int count) {
  bytes.resize(std::max(count, 0));
  // The buffer is zeroed, so bytes the stream does not supply stay zero; the count the read
  // returns is not checked.
  bytes.fill('\0');
  if (count > 0)
    stream->Read(bytes.data(), count);
}

// Encodes with the code page 1251 codec, so characters outside that page follow that codec's
// handling.
TBytesEh BytesOf(const String& s) { return StringToCp1251(s); }

// Capacity grows in steps of twice HalfMemoryDelta. Any request other than zero or the stream's
// current size is rounded up to a whole step: with a step of 8192, 10000 becomes 16384. A zero
// request frees the block. A failed realloc throws and leaves the old block in place.
void* TMemoryStreamEh::Realloc(std::int64_t& newCapacity) {
  const std::int64_t step = 2 * static_cast<std::int64_t>(HalfMemoryDelta);
  if (newCapacity > 0 && newCapacity != FSize && step > 0)
    newCapacity = (newCapacity + step - 1) / step * step;
  if (newCapacity == GetCapacity())
    return FMemory;
  if (newCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  void* result = std::realloc(FMemory, static_cast<size_t>(newCapacity));
  if (!result)
    throw EStreamError(SMemoryStreamError);
  return result;
}

namespace {

// The collection as the form writer would store it.
QByteArray CollectionImage(TCollection* collection) {
  TMemoryStream stream;
  {
    // The writer lives in its own scope, so it is destroyed before the stream's bytes are taken.
    TWriter writer(&stream);
    writer.WriteCollection(collection);
  }
  return stream.ToByteArray();
}

}  // namespace

// Two nulls count as equal, and one null against an object does not. The same object equals
// itself. Otherwise the class names and item counts are compared first, and only when both match
// are the full stored images built and compared.
bool CollectionsEqual(TCollection* c1, TCollection* c2) {
  if (!c1 || !c2) return c1 == c2;
  if (c1 == c2) return true;
  if (c1->ClassName() != c2->ClassName() || c1->GetCount() != c2->GetCount()) return false;
  return CollectionImage(c1) == CollectionImage(c2);
}
