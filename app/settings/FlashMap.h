// Where the station keeps each settings block in its FLASH: one list for the windows that read
// and write them, so that a block's address is written down once.
#pragma once

#include <cstdint>

inline constexpr uint32_t kKorIzmAddress = 0x6000;   // measurement corrections
inline constexpr uint32_t kParRegAddress = 0x6040;   // regulators
inline constexpr uint32_t kParZTAddress = 0x6080;    // protections and temperature sensors
inline constexpr uint32_t kPrrAddress = 0x60C0;      // interrupted mode
inline constexpr uint32_t kCEEAddress = 0x6100;      // the electricity meter
inline constexpr uint32_t kRegSAddress = 0x6140;     // synchronisation mode
inline constexpr uint32_t kUnitInfoAddress = 0x7300; // unit records, one per kUnitInfoStride bytes
inline constexpr uint32_t kUnitInfoStride = 128;
inline constexpr uint32_t kKfVUAddress = 0x7480;     // input amplifier coefficients
inline constexpr uint32_t kTerminalAddress = 0x74C0;
inline constexpr uint32_t kUserAddress = 0x7800;
