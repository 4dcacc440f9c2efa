// What the monitoring cycle makes of the station's raw memory, kept apart from the window so that
// it can be checked byte by byte: the setpoint block of the EEPROM and the three RAM areas turned
// into the values, flags and texts of the main window's six tables, and the other way round the
// edited setpoints turned into the 16-byte block that is written back.
//
// Arithmetic is single precision, as the station's own firmware tools compute it. Nothing here
// divides by zero or converts a float into an integer that cannot hold it: the station's memory
// can hold anything, and a value that cannot be shown must not stop the cycle on every tick.
#pragma once

#include "app/MainServices.h"
#include "system/Colors.h"
#include "system/String.h"
#include "system/Variant.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The mode the cycle decodes by: a code other than the three known ones counts as a single station.
int EffectiveSyncMode(int syncMode);

// Scale factors read from the station's coefficient block (the defaults stand until it is read).
struct TScaleFactors {
  float KfI = 0.03515625f;                 // amperes per unit
  float KfU = 0.071899407f;                // volts per unit
  float PotentialFactor = 0.0003814697f;   // volts per unit, applied to the code minus 32768
};

// The value shown for x: positive values to the nearest 0.05 (a remainder of exactly 0.25 goes
// up), negative ones cut toward zero to 0.1.
float DisplayRound(float value);

// One value for one field, found by name in its table.
struct TFieldAssignment {
  TMonitorTable Table;
  const char* Field;
  Variant Value;
};

// The result of decoding one memory area: the field values in the order they are written, the
// texts for status panel 2 (the last one stands) and the colour of the SS column when it changes.
struct TMonitorDecode {
  std::vector<TFieldAssignment> Values;
  std::vector<String> Panel2;
  std::optional<TColor> SsColor;

  // The last value given to a field (field names compare case-insensitively), or null.
  const Variant* Find(TMonitorTable table, const char* field) const;
  void Set(TMonitorTable table, const char* field, const Variant& value);
};

// The EEPROM setpoint block as read: its three codes and the stabilisation flags.
struct TSetpointCodes {
  uint16_t Current = 0;
  uint16_t Voltage = 0;
  uint16_t Potential = 0;
  uint8_t Flags = 0;
};
TSetpointCodes SetpointCodesOf(const uint8_t* block16);

// The setpoints of a 16-byte EEPROM block (tMon's Zad* fields and their unrounded T twins, and
// the flags StbI, StbU, StbP); a leading station shows twice its own current.
TMonitorDecode DecodeSetpoints(const uint8_t* block16, const TScaleFactors& scales, int syncMode);

// What a monitoring tick reads, in its order: the EEPROM setpoint block (Count in bytes), then
// the three RAM areas (Count in words).
struct TMonitorArea {
  uint32_t Address;
  int Count;
};
inline constexpr TMonitorArea kSetpointBlock{0, 16};
inline constexpr TMonitorArea kMonitorRamAreas[3] = {{0x40, 32}, {0x80, 16}, {0x1A, 10}};

// The RAM the cycle reads (0x1A..0x2D, 0x40..0x9F), kept at its station addresses.
class TRamImage {
public:
  static constexpr uint32_t kSize = 0x100;
  // Copies count bytes read from the station at address into the image.
  void Store(uint32_t address, const uint8_t* bytes, size_t count);
  uint8_t Byte(uint32_t address) const { return FBytes[address]; }
  uint16_t Word(uint32_t address) const;
  uint32_t Word24(uint32_t address) const;
  uint32_t Word32(uint32_t address) const;
  bool Bit(uint32_t address, int bit) const { return (FBytes[address] >> bit) & 1; }
  void SetByte(uint32_t address, uint8_t value) { FBytes[address] = value; }
  void SetWord(uint32_t address, uint16_t value);

private:
  std::array<uint8_t, kSize> FBytes{};
};

// Everything the cycle writes after reading RAM: currents by synchronisation mode, measurements
// and states, power, energy and hour counters, temperature channels and their overheat flags, the
// station's fault flags, ADC values and PWM codes, regulator states, and the SS column colour.
// A meter constant of 0 (or below) leaves power at 0 and the energy counter at 0 with a panel-2 text.
TMonitorDecode DecodeRam(const TRamImage& ram, const TScaleFactors& scales, int syncMode, int meterConstant);

// ---- setpoint write ----

// One setpoint as the write sees it: code = trunc(value x Multiplier / Factor + Offset), and, when
// the block was read, the value the cycle showed for the code it read.
struct TSetpointChannel {
  const char* Name = "";
  float Factor = 0;
  float Offset = 0;
  float Multiplier = 1;
  bool HasRead = false;
  double Shown = 0;
  uint16_t ReadCode = 0;
};

struct TSetpointEncoding {
  bool Ok = false;
  uint16_t Code = 0;
  String Message;  // why the value was refused
};

// The code of one setpoint. A value equal to what the cycle showed for the code it read gives
// that code back, so writing unchanged setpoints never moves them; a value that needs a zero
// factor, or whose code falls outside 0..65535, is refused with the message to show.
TSetpointEncoding EncodeSetpoint(const TSetpointChannel& channel, double value);

// The 16-byte block: each code with its complement (low byte XOR 0xE5, high byte XOR 0xA3), the
// flags byte and its complement.
std::array<uint8_t, 16> BuildSetpointBlock(const TSetpointCodes& codes);

// Flags byte of the block: bit 0 StbI, bit 1 StbU, bit 2 StbP, bit 3 StbPrR.
uint8_t SetpointFlags(bool stbI, bool stbU, bool stbP, bool stbPrR);
