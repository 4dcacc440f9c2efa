// Block table, FLASH semantics and the memory image file of the simulator.
#include "SimMemory.h"

#include "system/FolderFile.h"
#include "system/RegularFile.h"

#include <QFile>

#include <cstring>

namespace {

// LoadImage compares the header without its terminating zero (sizeof minus 1).
const char kImageHeader[] = "station-sim image 1\n";

}  // namespace

const std::vector<TSimBlock>& SimBlocks() {
  // Every block starts on a 64-byte page boundary and ends before the next one. For example,
  // codes1 takes 1024 + 2 checksum bytes from 0x6180 to 0x6581, and codes2 starts at 0x65C0, so
  // erasing one block's pages never touches another block.
  static const std::vector<TSimBlock> kBlocks = {
      {"korizm", 0x6000, 18, true, 0x01},      {"parreg", 0x6040, 26, true, 0x02},
      {"parzt", 0x6080, 42, true, 0x0C},       {"prr", 0x60C0, 14, true, 0x10},
      {"cee", 0x6100, 10, true, 0x40},         {"regs", 0x6140, 6, true, 0x20},
      {"codes1", 0x6180, 1024, true, 0x1000},  {"codes2", 0x65C0, 1024, true, 0x2000},
      {"codes3", 0x6A00, 1024, true, 0x4000},  {"codes4", 0x6E40, 1024, true, 0x8000},
      {"korizm2", 0x7280, 18, true, 0x80},     {"info0", 0x7300, 78, true, 0x200},
      {"info1", 0x7380, 78, true, 0x400},      {"info2", 0x7400, 78, true, 0x800},
      {"kfvu", 0x7480, 12, true, 0x100},       {"terminal", 0x74C0, 160, false, 0},
      {"user", 0x7800, 2048, false, 0},
  };
  return kBlocks;
}

const TSimBlock* FindSimBlock(const std::string& name) {
  // Linear search by name; returns nullptr for an unknown name.
  for (const auto& b : SimBlocks())
    if (name == b.Name)
      return &b;
  return nullptr;
}

uint16_t SimBlockChecksum(const uint8_t* record, uint32_t size) {
  unsigned sum = 0;
  for (uint32_t i = 0; i < size; ++i)
    sum += record[i];
  // The sum is truncated to 16 bits before the XOR. An erased 18-byte record (all 0xFF) sums to
  // 0x11EE and gives 0xB20B, while its erased checksum word reads 0xFFFF, so an erased block fails
  // the check.
  return static_cast<uint16_t>((sum & 0xFFFF) ^ 0xA3E5);
}

void TSimMemory::SetRamWord(uint32_t address, uint16_t value) {
  Ram[address] = value & 0xFF;
  // Stores the word little-endian, low byte first; address + 1 must lie within RAM.
  Ram[address + 1] = value >> 8;
}

void TSimMemory::SetRam24(uint32_t address, uint32_t value) {
  for (int i = 0; i < 3; ++i)
    Ram[address + i] = (value >> (8 * i)) & 0xFF;
}

void TSimMemory::SetRam32(uint32_t address, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    Ram[address + i] = (value >> (8 * i)) & 0xFF;
}

void TSimMemory::ErasePage(uint32_t address) {
  // The address wraps modulo the FLASH size and is rounded down to its page start, so 0x6085
  // erases 0x6080 to 0x60BF.
  uint32_t page = (address % kSimFlashSize) / kSimFlashPage * kSimFlashPage;
  std::memset(Flash.data() + page, 0xFF, kSimFlashPage);
}

void TSimMemory::ProgramFlash(uint32_t address, const uint8_t* data, uint32_t count) {
  // AND models the part: writing 0x0F over 0xF0 leaves 0x00 until the page is erased again.
  for (uint32_t i = 0; i < count; ++i)
    Flash[(address + i) % kSimFlashSize] &= data[i];
}

void TSimMemory::StoreBlock(const TSimBlock& block, const std::vector<uint8_t>& record) {
  std::vector<uint8_t> image(record);
  // The record is padded with zeros, or cut, to RecordSize before the checksum is taken over it.
  image.resize(block.RecordSize, 0);
  if (block.Checksummed) {
    uint16_t cs = SimBlockChecksum(image.data(), block.RecordSize);
    image.push_back(cs & 0xFF);
    image.push_back(cs >> 8);
  }
  // Erases each page from the block's start through its last byte. For codes1 (1026 bytes from
  // 0x6180), that is 17 pages, up to 0x65BF.
  for (uint32_t a = block.Address; a < block.Address + image.size(); a += kSimFlashPage)
    ErasePage(a);
  // The pages were just erased to 0xFF, so ANDing in the image leaves exactly its bytes.
  ProgramFlash(block.Address, image.data(), static_cast<uint32_t>(image.size()));
}

bool TSimMemory::BlockValid(const TSimBlock& block) const {
  // Unguarded text blocks always count as valid.
  if (!block.Checksummed)
    return true;
  const uint8_t* p = Flash.data() + block.Address;
  // The checksum word follows the record, low byte first.
  uint16_t stored = p[block.RecordSize] | (p[block.RecordSize + 1] << 8);
  return stored == SimBlockChecksum(p, block.RecordSize);
}

bool TSimMemory::SaveImage(const std::string& path, std::string& error) const {
  QByteArray image(kImageHeader, sizeof kImageHeader - 1);
  image.append(reinterpret_cast<const char*>(Ram.data()), qsizetype(Ram.size()));
  image.append(reinterpret_cast<const char*>(Eeprom.data()), qsizetype(Eeprom.size()));
  image.append(reinterpret_cast<const char*>(Flash.data()), qsizetype(Flash.size()));
  // An empty Reason means the write succeeded.
  const TFolderFileWrite written = RewriteFolderFile(QFile::decodeName(path.c_str()), image);
  if (written.Reason.isEmpty())
    return true;
  error = "cannot write " + path + ": " + written.Reason.toStdString();
  return false;
}

bool TSimMemory::LoadImage(const std::string& path, std::string& error) {
  const TRegularFileRead file = ReadRegularFile(QFile::decodeName(path.c_str()));
  if (!file.Read()) {
    error = "cannot open " + path + ": " + file.Reason.toStdString();
    return false;
  }
  const QByteArray& bytes = file.Bytes;
  const qsizetype header = sizeof kImageHeader - 1;
  // The header is checked before the size, so any file without the header gets the "not an image"
  // message.
  if (bytes.size() < header || std::memcmp(bytes.constData(), kImageHeader, size_t(header)) != 0) {
    error = path + " is not a station-sim memory image";
    return false;
  }
  // The image is decoded into a fresh memory, so *this is left unchanged on every failure. Its
  // arrays also give the expected sizes.
  TSimMemory loaded;
  // The size must be exact: the header plus 0x1000 + 0x100 + 0x20000 bytes.
  if (bytes.size() != header + qsizetype(loaded.Ram.size() + loaded.Eeprom.size() + loaded.Flash.size())) {
    error = path + " has the wrong size for a station-sim memory image";
    return false;
  }
  const char* at = bytes.constData() + header;
  std::memcpy(loaded.Ram.data(), at, loaded.Ram.size());
  at += loaded.Ram.size();
  std::memcpy(loaded.Eeprom.data(), at, loaded.Eeprom.size());
  at += loaded.Eeprom.size();
  std::memcpy(loaded.Flash.data(), at, loaded.Flash.size());
  *this = std::move(loaded);
  return true;
}

std::string SimToCp1251(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // Handles one- to three-byte UTF-8 sequences. Any other lead byte, or a sequence cut off by
    // the end of the text, yields '?' and consumes one byte, so a four-byte character becomes four
    // '?'.
    unsigned char c = utf8[i];
    uint32_t cp = 0;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      len = 3;
    } else {
      cp = '?';
    }
    i += len;
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp >= 0x410 && cp <= 0x44F)
      out += static_cast<char>(0xC0 + (cp - 0x410));
    else if (cp == 0x401)
      out += static_cast<char>(0xA8);
    else if (cp == 0x451)
      out += static_cast<char>(0xB8);
    else if (cp == 0x2116)
      out += static_cast<char>(0xB9);
    else
      out += '?';
  }
  return out;
}
