// VeDizVCL, streams topic: hexadecimal text of byte arrays, byte transfers to and from streams,
// and the memory stream with a fixed growth step.
#include "grid/VeDizVCL.h"

#include "system/Codec1251.h"
#include "system/Exceptions.h"

#include <cstdlib>

namespace {

int HexDigit(QChar C) {
  const ushort U = C.unicode();
  if (U >= '0' && U <= '9')
    return U - '0';
  if (U >= 'a' && U <= 'f')
    return U - 'a' + 10;
  if (U >= 'A' && U <= 'F')
    return U - 'A' + 10;
  return -1;
}

}  // namespace

// Buffer becomes Count / 2 zero bytes, so a Count of 5 gives 2. Digit pairs are read from the
// start, and conversion stops at the first non-hex character or the end of the text, leaving the
// rest zero. "1Fz0" with Count 4 stores 0x1F and returns 1.
int HexToBinEh(const String& Text, TBytesEh& Buffer, int Count) {
  Buffer.clear();
  Buffer.resize(std::max(Count, 0) / 2);
  Buffer.fill('\0');
  int Converted = 0;
  for (int I = 0; I < Buffer.size(); I++) {
    const int Pos = 2 * I;
    if (Pos + 1 >= Text.size())
      break;
    const int Hi = HexDigit(Text[Pos]);
    const int Lo = HexDigit(Text[Pos + 1]);
    if (Hi < 0 || Lo < 0)
      break;
    Buffer[I] = static_cast<char>((Hi << 4) | Lo);
    Converted++;
  }
  return Converted;
}

void BinToHexEh(const TBytesEh& Buffer, String& Text, int Count) {
  // Takes at most the first Count bytes and writes each as two upper-case hex digits.
  Text = QString::fromLatin1(Buffer.left(std::max(Count, 0)).toHex().toUpper());
}

void StreamWriteBytes(TStream* Stream, const TBytesEh& Bytes) {
  if (!Bytes.isEmpty())
    Stream->WriteBuffer(Bytes.constData(), Bytes.size());
}

// Bytes is always resized to Count zeros. The result of Read is not looked at, so a short read
// leaves zeros at the end.
void StreamReadBytes(TStream* Stream, TBytesEh& Bytes, int Count) {
  Bytes.resize(std::max(Count, 0));
  Bytes.fill('\0');
  if (Count > 0)
    Stream->Read(Bytes.data(), Count);
}

TBytesEh BytesOf(const String& S) { return StringToCp1251(S); }

void* TMemoryStreamEh::Realloc(std::int64_t& NewCapacity) {
  // The capacity is rounded up to a multiple of twice HalfMemoryDelta unless it equals the current
  // size. With a step of 8192, a request of 10000 becomes 16384. A capacity of 0 frees the block,
  // and a failed realloc throws while the old block stays in place.
  const std::int64_t Step = 2 * static_cast<std::int64_t>(HalfMemoryDelta);
  if (NewCapacity > 0 && NewCapacity != size_ && Step > 0)
    NewCapacity = (NewCapacity + Step - 1) / Step * Step;
  if (NewCapacity == GetCapacity())
    return memory_;
  if (NewCapacity == 0) {
    std::free(memory_);
    return nullptr;
  }
  void* Result = std::realloc(memory_, static_cast<size_t>(NewCapacity));
  if (!Result)
    throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
  return Result;
}
