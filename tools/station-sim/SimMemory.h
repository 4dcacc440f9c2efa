// Memory model of the simulated station: RAM (live values), EEPROM (the setpoint block) and
// FLASH (the stored settings), with the table of the FLASH blocks the program reads and writes.
//
// FLASH behaves like the real part: an erase sets a 64-byte page to 0xFF and a write can only
// clear bits, so a write without an erase, or a write cut short, leaves a block whose checksum
// fails.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kSimRamSize = 0x1000;     // 11-bit word address
inline constexpr uint32_t kSimEepromSize = 0x100;   // 8-bit byte address
inline constexpr uint32_t kSimFlashSize = 0x20000;  // 16-bit word address
inline constexpr uint32_t kSimFlashPage = 64;

// One stored-settings block in FLASH.
struct TSimBlock {
  const char* Name;     // short name used by the fault options ("kfvu", "codes2", ...)
  uint32_t Address;     // FLASH byte address
  uint32_t RecordSize;  // record bytes before the checksum word (the whole text for unguarded blocks)
  bool Checksummed;     // guarded by the block checksum
  uint32_t MaskBit;     // the program's damaged-block bit
};

const std::vector<TSimBlock>& SimBlocks();
const TSimBlock* FindSimBlock(const std::string& name);

// 16-bit sum of the record bytes XOR 0xA3E5.
uint16_t SimBlockChecksum(const uint8_t* record, uint32_t size);

struct TSimMemory {
  std::array<uint8_t, kSimRamSize> Ram{};
  std::array<uint8_t, kSimEepromSize> Eeprom{};
  std::vector<uint8_t> Flash = std::vector<uint8_t>(kSimFlashSize, 0xFF);

  uint16_t RamWord(uint32_t address) const { return Ram[address] | (Ram[address + 1] << 8); }
  void SetRamWord(uint32_t address, uint16_t value);
  void SetRam24(uint32_t address, uint32_t value);
  void SetRam32(uint32_t address, uint32_t value);
  uint16_t FlashWord(uint32_t address) const { return Flash[address] | (Flash[address + 1] << 8); }
  uint16_t EepromWord(uint32_t address) const { return Eeprom[address] | (Eeprom[address + 1] << 8); }

  // Erases the page that holds address.
  void ErasePage(uint32_t address);
  // Programs bytes: each byte can only clear bits of what the FLASH holds.
  void ProgramFlash(uint32_t address, const uint8_t* data, uint32_t count);
  // Writes a record and its checksum word (after erasing the pages it covers).
  void StoreBlock(const TSimBlock& block, const std::vector<uint8_t>& record);
  bool BlockValid(const TSimBlock& block) const;

  // Raw image: a header line followed by RAM, EEPROM and FLASH. Load returns false with a reason.
  bool SaveImage(const std::string& path, std::string& error) const;
  bool LoadImage(const std::string& path, std::string& error);
};

// Fills FLASH with valid blocks of a commissioned station, the EEPROM with its setpoint block
// and RAM with a resting station. syncMode is 0, 53 or 202.
void SimFillDefaults(TSimMemory& memory, int syncMode);

// UTF-8 text to code page 1251 (the station's texts); characters outside it become '?'.
std::string SimToCp1251(const std::string& utf8);
