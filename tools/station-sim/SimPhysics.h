// Live behaviour of the simulated station: the regulator drives the output current towards
// the setpoint of the EEPROM block (limited by the voltage setpoint and the load), the pipe's
// potential follows the current, the temperatures drift towards a current-dependent level,
// the hour and energy counters count, and the fault flags switch on an overheat (with the
// hysteresis of the protection block's thresholds) and on a load break. A zero current setpoint
// is the emergency stop: the inverter switches off and the current falls to zero.
#pragma once

#include "SimMemory.h"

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
  unsigned Ticks = 0;

  // Advances the station by dt seconds and writes the RAM image.
  void Step(TSimMemory& memory, double dt);
};
