// The station's regulator and sensors as RAM values.
#include "SimPhysics.h"

#include <algorithm>
#include <cmath>

// A flag's index is its bit in RaisedFlags (RaiseFlags tests 1u << i); Address and Mask give the
// RAM bit it sets.
const TSimFlag kSimFlags[kSimFlagCount] = {
    {"sensor-fault", 0x4F, 0x01},        {"potential-controller", 0x4F, 0x02},
    {"overheat", 0x4F, 0x04},            {"load-break", 0x4F, 0x08},
    {"overload", 0x4F, 0x10},            {"potential-break", 0x4F, 0x20},
    {"svz-protection", 0x4F, 0x40},      {"temperature-controller", 0x6E, 0x01},
    {"inverter-overheat", 0x6E, 0x02},   {"pfc-overheat", 0x6E, 0x04},
    {"rectifier-overheat", 0x6E, 0x08},  {"sensor3-overheat", 0x6E, 0x10},
    {"sensor4-overheat", 0x6E, 0x20},    {"led-break", 0x69, 0x80},
    {"checksum", 0x1B, 0x20},            {"safe-mode", 0x21, 0x01},
};

int FindSimFlag(const std::string& name) {
  // Returns the flag's index, or -1 for an unknown name.
  for (int i = 0; i < kSimFlagCount; ++i)
    if (name == kSimFlags[i].Name)
      return i;
  return -1;
}

namespace {

// Temperature byte of a sensor 3 or 4 that is not fitted but has its overheat flag raised: 90
// degrees, so that the program sees the channel and its flag.
constexpr uint8_t kHotSensorByte = 90 + 56;

// Meter pulses per kWh.
constexpr double kMeterConstant = 3200;

struct TScales {
  // These defaults equal the factors the coefficient words 1152, 9424, 25000 and 859 give. MaxI is
  // 859 × 1152 / 32768 ≈ 30.2 A.
  double KfI = 1152.0 / 32768.0;
  double KfU = 9424.0 / 131072.0;
  double KfP = 25000.0 / 65536.0 * 0.001;
  double MaxI = 859 * 1152.0 / 32768.0;
};

// The station works with the scale factors of its own coefficient block while it is valid.
TScales ReadScales(const TSimMemory& m) {
  TScales s;
  const TSimBlock* b = FindSimBlock("kfvu");
  // A zero current word would make every division by KfI blow up, so it is treated like a damaged
  // block.
  if (!m.BlockValid(*b) || m.FlashWord(b->Address) == 0)
    return s;
  s.KfI = m.FlashWord(b->Address) / 32768.0;
  s.KfU = m.FlashWord(b->Address + 2) / 131072.0;
  s.KfP = m.FlashWord(b->Address + 4) / 65536.0 * 0.001;
  s.MaxI = m.FlashWord(b->Address + 6) * s.KfI;
  return s;
}

int SyncMode(const TSimMemory& m) {
  const TSimBlock* b = FindSimBlock("regs");
  // The sync mode is byte 0 of regs, or 0 while that block is damaged.
  return m.BlockValid(*b) ? m.Flash[b->Address] : 0;
}

// Inverter thresholds of the protection block (bias 50), with sound defaults when it is damaged.
void InverterThresholds(const TSimMemory& m, double& off, double& on, bool& enabled) {
  const TSimBlock* b = FindSimBlock("parzt");
  off = 85;
  on = 70;
  enabled = true;
  if (!m.BlockValid(*b))
    return;
  const uint8_t* p = m.Flash.data() + b->Address;
  // A zero in byte 0 marks the inverter sensor disabled. Bytes 1 and 3 carry off and on with the
  // 50 bias, so the defaults 135 and 120 give 85 and 70.
  enabled = p[0] != 0;
  off = p[1] - 50;
  on = p[3] - 50;
}

// Clamping before the cast makes negative or huge values saturate at 0 or 65535 instead of
// wrapping.
uint16_t ClampWord(double v) { return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0)); }

double Approach(double value, double target, double dt, double tau) {
  // A first-order lag that closes the share dt/tau of the gap, capped at 1 so a long step lands on
  // target without overshoot. With dt 0.1 and tau 0.4, it closes a quarter.
  return value + (target - value) * std::min(1.0, dt / tau);
}

// The RAM image of the station's state after a step.
void WriteRamImage(const TSimPhysics& p, TSimMemory& m, const TScales& s, bool running, double target, double power) {
  const int sync = SyncMode(m);
  const uint8_t flags = m.Eeprom[12];
  bool damaged = false;
  for (const auto& b : SimBlocks())
    damaged = damaged || !m.BlockValid(b);
  m.Ram[0x1B] = damaged ? 0x20 : 0;
  // Bit 0x02 toggles every five steps, since (Ticks / 5) % 2 alternates.
  m.Ram[0x1C] = (flags & 0x08 ? 0x10 : 0) | ((p.Ticks / 5) % 2 ? 0x02 : 0);
  m.Ram[0x1E] = sync != 0 ? static_cast<uint8_t>(p.Ticks / 5 % 4) : 0;
  m.Ram[0x21] = 0;
  const uint16_t currentCode = ClampWord(p.Current / s.KfI);
  const uint16_t setCode = m.EepromWord(0);
  m.SetRamWord(0x29, sync != 0 ? setCode : 0);

  // The potential is offset by 32768 so negative values fit. With the default KfP, -1.2 V is about
  // -3146 units, which gives 29622.
  m.SetRamWord(0x44, ClampWord(p.Potential / s.KfP + 32768));
  // Temperature is biased by 50 and clamped to 1..255, so 25 °C reads 75.
  m.Ram[0x46] = static_cast<uint8_t>(std::clamp(p.Temperature[0] + 50, 1.0, 255.0));
  m.SetRamWord(0x48, setCode);
  m.Ram[0x4E] = flags & 0x0F;
  // 0x40 accompanies either protection; 0x80 marks the inverter not running.
  m.Ram[0x4F] = (p.Overheat ? 0x04 : 0) | (p.LoadBreak ? 0x08 : 0) | (p.Overheat || p.LoadBreak ? 0x40 : 0) |
                (running ? 0 : 0x80);
  m.Ram[0x50] = running ? 128 : 0;
  // Hours are stored in tenths as 24-bit values.
  m.SetRam24(0x51, static_cast<uint32_t>(p.RunningHours * 10));
  m.SetRam24(0x54, static_cast<uint32_t>(p.ProtectionHours * 10));
  m.SetRam32(0x5B, static_cast<uint32_t>(p.MeterPulses));
  m.Ram[0x5F] = static_cast<uint8_t>(std::clamp(p.Current / s.MaxI * 255, 0.0, 255.0));
  m.SetRamWord(0x60, 0);
  // For 500 W this gives 1.125e6 / 78.1 ≈ 14405. At 1 W or less, the period is 0.
  double period = power > 1 ? 3600.0 / kMeterConstant * 1000.0 * 1000.0 / (power * 0.1562) : 0;
  m.SetRamWord(0x62, ClampWord(period));
  m.SetRamWord(0x64, ClampWord(p.Voltage / s.KfU));
  m.SetRamWord(0x66, currentCode);
  // The led station of a leading one follows the same setpoint, a little behind.
  uint16_t secondary = sync == 53 ? ClampWord(p.Current * 0.98 / s.KfI) & 0x7FFF : 0;
  m.SetRamWord(0x68, secondary);
  m.Ram[0x6A] = static_cast<uint8_t>(std::clamp(p.Temperature[1] + 56, 1.0, 255.0));
  m.Ram[0x6B] = static_cast<uint8_t>(std::clamp(p.Temperature[2] + 56, 1.0, 255.0));
  m.Ram[0x6C] = 0;  // sensors 3 and 4 are not fitted
  m.Ram[0x6D] = 0;
  // 0x04 and 0x08 are set for sensors 1 and 2 at 85 °C or more.
  m.Ram[0x6E] = (p.Overheat ? 0x02 : 0) | (p.Temperature[1] >= 85 ? 0x04 : 0) | (p.Temperature[2] >= 85 ? 0x08 : 0);

  m.SetRamWord(0x80, currentCode);
  m.SetRamWord(0x82, running ? ClampWord(target / s.KfI) : 0);
  m.SetRamWord(0x84, ClampWord(p.Current / std::max(s.MaxI, 1e-6) * 30000));
  m.SetRamWord(0x86, ClampWord(p.Potential / s.KfP + 32768));
  m.SetRamWord(0x90, ClampWord(p.Current / std::max(s.MaxI, 1e-6) * 65535));
  m.SetRamWord(0x92, running ? ClampWord(target / s.KfI) : 0);
  m.SetRamWord(0x98, ClampWord(p.Current / s.KfI * 4 / 10));
  m.SetRam24(0x9A, static_cast<uint32_t>(std::clamp(p.Current / s.KfI * 1024 / 10, 0.0, 16777215.0)));
}

// The flags raised through the control socket, laid over the RAM image.
void RaiseFlags(uint32_t raisedFlags, TSimMemory& m) {
  for (int i = 0; i < kSimFlagCount; ++i) {
    if (!(raisedFlags & (1u << i)))
      continue;
    const TSimFlag& f = kSimFlags[i];
    // Each flag address is rewritten by WriteRamImage on every step, so a flag dropped from
    // RaisedFlags clears on the next step. The inner loop matches sensor3 (0x10, k = 3) and
    // sensor4 (0x20, k = 4) and puts a hot reading into their temperature bytes 0x6C and 0x6D,
    // which WriteRamImage leaves at 0.
    m.Ram[f.Address] |= f.Mask;
    // A flag of a channel stands for a fitted sensor.
    for (int k = 3; k <= 4; ++k)
      if (f.Address == 0x6E && f.Mask == (0x01 << (k + 1)) && m.Ram[0x69 + k] == 0)
        m.Ram[0x69 + k] = kHotSensorByte;
  }
}

}  // namespace

void TSimPhysics::Step(TSimMemory& m, double dt) {
  // Ticks drives the blinking bits and the potential ripple.
  ++Ticks;
  const TScales s = ReadScales(m);
  const double setI = m.EepromWord(0) * s.KfI;
  const double setU = m.EepromWord(4) * s.KfU;
  // The potential setpoint is decoded from its offset code, so code 29622 gives about -1.2 V.
  const double setP = (static_cast<int>(m.EepromWord(8)) - 32768) * s.KfP;
  const uint8_t flags = m.Eeprom[12];

  double off, on;
  bool protect;
  InverterThresholds(m, off, on, protect);
  // Hysteresis: overheat trips at off and clears only at on, or when protection is disabled;
  // between the two it keeps its state.
  if (protect && Temperature[0] >= off)
    Overheat = true;
  else if (Overheat && (!protect || Temperature[0] <= on))
    Overheat = false;

  // A zero current setpoint, overheat or a load break stops the regulator.
  const bool running = m.EepromWord(0) != 0 && !Overheat && !LoadBreak;
  double target = 0;
  if (running) {
    if (flags & 0x01)
      target = std::min(setI, setU / LoadResistance);
    else if (flags & 0x02)
      target = std::min(setU / LoadResistance, setI);
    else if (flags & 0x04)
      target = std::clamp((-0.55 - setP) / 0.04, 0.0, setI);
    else
      target = setI;
    // Every mode's target is capped at the station's MaxI.
    target = std::min(target, s.MaxI);
  }
  Current = Approach(Current, target, dt, 0.4);
  if (LoadBreak)
    Current = 0;
  // On a load break, the voltage shows setU while a current setpoint exists, and 0 otherwise;
  // without a break it follows Ohm's law.
  Voltage = LoadBreak ? (running || m.EepromWord(0) != 0 ? setU : 0) : Current * LoadResistance;
  // The potential falls 0.04 V per ampere, with a ±0.002 V ripple.
  Potential = -0.55 - 0.04 * Current + 0.002 * std::sin(Ticks * 0.7);

  const double heat[3] = {2.4, 1.5, 1.8};
  for (int k = 0; k < 3; ++k) {
    // Each sensor settles at 25 + heat × I, so the inverter reaches 49 °C at 10 A. ForceOverheat
    // aims it 25 degrees past the off threshold, so it trips.
    double level = 25 + heat[k] * Current;
    if (k == 0 && ForceOverheat)
      level = off + 25;
    Temperature[k] = Approach(Temperature[k], level, dt, 4.0);
  }

  const double power = Voltage * Current / 0.9;  // W drawn from the mains
  if (running) {
    RunningHours += dt / 3600.0;
    // Meter pulses accumulate at 3200 per kWh: 400 W for 1 s adds about 0.356 pulses.
    MeterPulses += power * dt / 3600.0 / 1000.0 * kMeterConstant;
  }
  if (Overheat || LoadBreak)
    ProtectionHours += dt / 3600.0;

  // The RAM image is built from this step's state first; the raised flags are laid over it last so
  // they win.
  WriteRamImage(*this, m, s, running, target, power);
  RaiseFlags(RaisedFlags, m);
}
