// Frame layouts of the six requests and the hello frame.
#include "app/StationLinkFrames.h"

// Example: the hello bytes 01 00 sum to 1, and 1 XOR 0xE5 gives 0xE4; only the low byte of the
// unsigned total is kept, so sums past 255 wrap.
uint8_t LinkChecksum(const uint8_t* data, int count) {
  unsigned sum = 0;
  for (int i = 0; i < count; ++i)
    sum += data[i];
  return static_cast<uint8_t>((sum & 0xFF) ^ 0xE5);
}

std::vector<uint8_t> BuildRequestFrame(TLinkOp op, uint32_t address, int count) {
  std::vector<uint8_t> f;
  // The word address is split into two bytes: byte address 0x1234 is word 0x91A, giving lo 0x1A
  // and hi 0x09.
  auto lo = static_cast<uint8_t>((address >> 1) & 0xFF);
  auto hi = static_cast<uint8_t>((address >> 9) & 0xFF);
  switch (op) {
    case TLinkOp::Hello:
      f = {0x01, 0x00};
      break;
    // Example: count 5 at byte address 0x1234 gives the bytes 02 1A 29, as 0x09 & 7 is 1 and 5 <<
    // 3 is 0x28.
    case TLinkOp::ReadRam:
      // 11-bit word address; the word count (1..32, 32 sent as 0) in the upper five bits.
      f = {0x02, lo, static_cast<uint8_t>(((address >> 9) & 0x07) | ((static_cast<unsigned>(count) << 3) & 0xF8))};
      break;
    case TLinkOp::ReadEeprom:
      f = {0x04, static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(count)};
      break;
    case TLinkOp::WriteEeprom:
      f = {0x05, static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(count)};
      break;
    case TLinkOp::ReadFlash:
      f = {0x06, lo, hi, static_cast<uint8_t>(count)};
      break;
    case TLinkOp::WriteFlash:
      f = {0x07, lo, hi, static_cast<uint8_t>(count)};
      break;
    case TLinkOp::EraseFlash:
      f = {0x08, lo, hi};
      break;
  }
  // The checksum covers the opcode and every header byte, and is appended last.
  f.push_back(LinkChecksum(f.data(), static_cast<int>(f.size())));
  return f;
}

std::vector<uint8_t> BuildDataFrame(const uint8_t* data, int count) {
  std::vector<uint8_t> f(data, data + count);
  f.push_back(LinkChecksum(data, count));
  return f;
}

int ExpectedReplyLength(TLinkOp op, int count) {
  switch (op) {
    case TLinkOp::ReadRam:
    case TLinkOp::ReadFlash:
      // Two bytes a word plus the checksum: 32 words expect 65 bytes and 255 words 511, both
      // within the request buffer.
      return 2 * count + 1;
    case TLinkOp::ReadEeprom:
      return count + 1;
    default:
      return 1;
  }
}

bool IsValidCount(TLinkOp op, int count) {
  switch (op) {
    case TLinkOp::ReadRam:
      return count >= 1 && count <= 32;
    case TLinkOp::ReadEeprom:
    case TLinkOp::WriteEeprom:
    case TLinkOp::ReadFlash:
    case TLinkOp::WriteFlash:
      return count >= 1 && count <= 255;
    default:
      // Hello and EraseFlash send no count, so any value passes.
      return true;
  }
}

bool IsReadOp(TLinkOp op) {
  return op == TLinkOp::ReadRam || op == TLinkOp::ReadEeprom || op == TLinkOp::ReadFlash;
}

bool IsFlashOp(TLinkOp op) {
  return op == TLinkOp::ReadFlash || op == TLinkOp::WriteFlash || op == TLinkOp::EraseFlash;
}
