// Request frames of the station protocol and their checksums, apart from any port so that the
// exact bytes can be checked on their own.
//
// Frame checksum: the byte sum of the covered bytes modulo 256, XOR 0xE5. RAM and FLASH are
// addressed by word (byte address shifted right by one); EEPROM by byte.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint8_t kLinkAck = 0xAE;  // the station's acknowledgement of a write or erase

enum class TLinkOp { Hello, ReadRam, ReadEeprom, WriteEeprom, ReadFlash, WriteFlash, EraseFlash };

uint8_t LinkChecksum(const uint8_t* data, int count);

// Header frame of a request; count is words for ReadRam/ReadFlash, bytes otherwise.
std::vector<uint8_t> BuildRequestFrame(TLinkOp op, uint32_t address, int count);
// Data frame that follows a write request: the data bytes and their checksum.
std::vector<uint8_t> BuildDataFrame(const uint8_t* data, int count);
// Length of the reply a request expects (data and checksum, or the acknowledgement byte).
int ExpectedReplyLength(TLinkOp op, int count);
// Whether count is within what the frame can carry for op.
bool IsValidCount(TLinkOp op, int count);
bool IsReadOp(TLinkOp op);
bool IsFlashOp(TLinkOp op);
