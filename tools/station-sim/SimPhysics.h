// Live behaviour of the simulated station: the regulator drives the output current towards
// the setpoint of the EEPROM block (limited by the voltage setpoint and the load), the pipe's
// potential follows the current, the temperatures drift towards a current-dependent level,
// the hour and energy counters count, and the fault flags switch on an overheat (with the
// hysteresis of the protection block's thresholds) and on a load break. A zero current setpoint
// is the emergency stop: the inverter switches off and the current falls to zero.
#pragma once

#include "SimMemory.h"

#include <cstdint>
#include <string>

// A fault flag of the station's RAM that the control socket raises by name ("flag NAME on"), laid
// over what the physics computes: the program shows it, the station keeps working.
struct TSimFlag {
  const char* Name;
  uint8_t Address;
  uint8_t Mask;
};
inline constexpr int kSimFlagCount = 16;
extern const TSimFlag kSimFlags[kSimFlagCount];
// Index of the flag in kSimFlags, or -1.
int FindSimFlag(const std::string& name);

struct TSimPhysics {
  double Current = 0;       // A
  double Voltage = 0;       // V
  double Potential = -0.55; // V
  double Temperature[5] = {25, 25, 25, 0, 0};
  double RunningHours = 1234.5;
  double ProtectionHours = 1100.2;
  double MeterPulses = 512000;
  double LoadResistance = 2.0;  // ohm
  bool LoadBreak = false;       // the load is cut off
  bool ForceOverheat = false;   // the inverter is heated beyond its threshold
  bool Overheat = false;
  uint32_t RaisedFlags = 0;     // bit i: kSimFlags[i] raised
  unsigned Ticks = 0;

  // Advances the station by dt seconds and writes the RAM image.
  void Step(TSimMemory& memory, double dt);
};
