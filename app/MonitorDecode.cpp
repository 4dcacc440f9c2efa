// Decoding of the station's setpoint block and RAM areas into the main window's fields, and the
// encoding of edited setpoints into the block the station takes back.
#include "app/MonitorDecode.h"

#include "app/MonitorConsts.h"
#include "system/Format.h"
#include "system/String.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

using TT = TMonitorTable;

// Room for every value a RAM decode gives (resets included), so that the list grows once a tick.
constexpr size_t kRamValuesReserved = 96;

// A set flag shows SFlagSet and a clear one an empty text, which is how the fault columns read.
Variant Flag(bool set) { return Variant(String(set ? SFlagSet : "")); }

// trunc(x + 0.5) for a value that is known to be small and not negative.
int RoundUpHalf(float value) {
  // Example: PWM code 128 gives 128 x 100 / 255 = 50.196, plus 0.5 is 50.696, truncated to 50. The
  // assert bounds the value before it is converted to int.
  const float rounded = std::trunc(value + 0.5f);
  assert(rounded >= 0 && rounded <= 1e9f);
  return static_cast<int>(rounded);
}

// The code is offset by 32768, so 32768 reads as 0 V. Code 33768 with the default factor gives
// 1000 x 0.00038147 = 0.381 V, and code 0 gives about -12.5 V.
float Potential(uint16_t code, float factor) { return static_cast<float>(static_cast<int>(code) - 32768) * factor; }

// A value and its rounded display twin: Name shows DisplayRound, NameT the exact value.
void SetRounded(TMonitorDecode& d, const char* field, const char* exactField, float value) {
  // Both go to tMon: the rounded value for display and the exact one for its T twin.
  d.Set(TT::tMon, field, Variant(DisplayRound(value)));
  d.Set(TT::tMon, exactField, Variant(value));
}

// The five temperature channels: inverter first, then the four further sensors.
struct TChannel {
  const char* Value;
  const char* Enabled;
  const char* Error;
  const char* Overheat;
};
constexpr TChannel kChannels[5] = {
    {"IzmD", "enbD", "errD", "Prr"},    {"IzmD1", "enbD1", "errD1", "Prr1"}, {"IzmD2", "enbD2", "errD2", "Prr2"},
    {"IzmD3", "enbD3", "errD3", "Prr3"}, {"IzmD4", "enbD4", "errD4", "Prr4"},
};

// Secondary current takes 0x68 and only the low 7 bits of 0x69, because bit 7 of 0x69 is the
// ObrivV flag. A leading station measures its own plus the secondary current. A led station shows
// its own current in the secondary column and zeroes the main one. A single station shows no
// secondary. The measured current is passed out for DecodeMeasurements.
void DecodeCurrents(TMonitorDecode& d, const TRamImage& ram, const TScaleFactors& s, int sync, float& measured) {
  const float mainI = static_cast<float>(ram.Word(0x66)) * s.KfI;
  const float secondary = static_cast<float>(ram.Byte(0x68) + (ram.Byte(0x69) & 0x7F) * 256) * s.KfI;
  const float mainSet = static_cast<float>(ram.Word(0x48)) * s.KfI;
  const float secondarySet = static_cast<float>(ram.Word(0x29)) * s.KfI;
  float mainShown = mainI, secShown = 0, mainSetShown = mainSet, secSetShown = 0;
  measured = mainI;
  if (sync == kSyncLeading) {
    secShown = secondary;
    secSetShown = secondarySet;
    measured = mainI + secondary;
  } else if (sync == kSyncLed) {
    mainShown = 0;
    secShown = mainI;
    mainSetShown = 0;
    secSetShown = secondarySet;
  }
  d.Set(TT::tMon, "MainI", Variant(mainShown));
  d.Set(TT::tMon, "SecI", Variant(secShown));
  d.Set(TT::tMon, "MainIZad", Variant(mainSetShown));
  d.Set(TT::tMon, "SecIZad", Variant(secSetShown));
  SetRounded(d, "IzmI", "IzmIT", measured);
}

void DecodeMeasurements(TMonitorDecode& d, const TRamImage& ram, const TScaleFactors& s, float current,
                        int meterConstant) {
  const float voltage = static_cast<float>(ram.Word(0x64)) * s.KfU;
  SetRounded(d, "IzmU", "IzmUT", voltage);
  SetRounded(d, "IzmP", "IzmPT", Potential(ram.Word(0x44), s.PotentialFactor));
  d.Set(TT::tMon, "StbI", Variant(ram.Bit(0x4E, 0)));
  d.Set(TT::tMon, "StbU", Variant(ram.Bit(0x4E, 1)));
  d.Set(TT::tMon, "StbP", Variant(ram.Bit(0x4E, 2)));
  d.Set(TT::tMon, "StbPrR", Variant(ram.Bit(0x4E, 3)));
  d.Set(TT::tMon, "InvY", Variant(ram.Bit(0x4F, 7)));
  d.Set(TT::tDop, "MV", Variant(current * voltage));

  // Drawn power from the meter's pulse period; without a meter constant there is none to compute.
  const uint16_t period = ram.Word(0x62);
  // Example: meter constant 3200 and period 1000 give 3600 / 3200 x 1000 = 1125, divided by 156.2
  // is 7.2023, times 1000 is 7202.3, so MP shows 7202. A zero period or constant leaves the power
  // at 0.
  float power = 0;
  if (period != 0 && meterConstant > 0)
    power = 3600.0f / static_cast<float>(meterConstant) * 1000.0f / (static_cast<float>(period) * 0.1562f) * 1000.0f;
  d.Set(TT::tDop, "MP", Variant(std::trunc(power + 0.5f)));

  if (meterConstant <= 0) {
    d.Set(TT::tDop, "CEE", Variant(String("0")));
    d.Panel2.push_back(String(SMeterConstantZero));
  } else {
    // Pulses are divided by the meter constant and rounded. Example: 6400 pulses at 3200 give 2.
    const float kwh = std::trunc(static_cast<float>(ram.Word32(0x5B)) / static_cast<float>(meterConstant) + 0.5f);
    // The table's counter is a 32-bit integer: a pulse count beyond it (meter constant 1 and a
    // counter past two thousand million) cannot be shown, and is left empty rather than wrong.
    if (kwh <= static_cast<float>(std::numeric_limits<int32_t>::max() - 127))
      d.Set(TT::tDop, "CEE", Variant(IntToStr(static_cast<long long>(kwh))));
    else
      d.Set(TT::tDop, "CEE", Variant::MakeNull());
  }
  // Both counters are 24-bit counts in tenths.
  d.Set(TT::tDop, "SVR", Variant(static_cast<float>(ram.Word24(0x51)) * 0.1f));
  // While bit 6 of 0x4F is set (the ZSVZ fault), SVZ shows 0 whatever the counter holds.
  d.Set(TT::tDop, "SVZ", Variant(ram.Bit(0x4F, 6) ? 0.0f : static_cast<float>(ram.Word24(0x54)) * 0.1f));
  // KPD is given only for positive power and R only for a nonzero current, so neither divides by
  // zero; otherwise the decode carries no value for them.
  if (power > 0)
    d.Set(TT::tDop, "KPD", Variant(current * 100.0f * voltage / power));
  if (current != 0)
    d.Set(TT::tDop, "R", Variant(voltage / current));
}

// Every channel first gets default values. The later Set calls outrank them because Find returns
// the last value. Channel 0 is absent by bit 0 of 0x4F and channels 1 to 4 by a zero byte at
// 0x6A..0x6D. Overheat is read from bits 1 to 5 of 0x6E.
void DecodeTemperatures(TMonitorDecode& d, const TRamImage& ram) {
  for (const auto& c : kChannels) {
    d.Set(TT::mtDT, c.Value, Variant(0.0f));
    d.Set(TT::mtDT, c.Enabled, Variant(true));
  }
  d.Set(TT::mtErr, "Prr", Flag(false));
  d.Set(TT::mtErr, "DatT", Flag(false));
  for (int k = 1; k < 5; ++k) {
    d.Set(TT::mtDT, kChannels[k].Error, Flag(false));
    d.Set(TT::mtErr, kChannels[k].Overheat, Flag(false));
  }
  for (int k = 0; k < 5; ++k) {
    const TChannel& c = kChannels[k];
    const bool absent = k == 0 ? ram.Bit(0x4F, 0) : ram.Byte(0x69 + k) == 0;
    if (absent) {
      d.Set(TT::mtDT, c.Enabled, Variant(false));
      d.Set(TT::mtDT, c.Error, Flag(false));
      d.Set(TT::mtErr, c.Overheat, Flag(false));
      continue;
    }
    // Example: a byte of 81 at 0x6A gives 81 - 56 = 25 degrees for channel 1, and a byte of 75 at
    // 0x46 gives 25 degrees for channel 0.
    const int degrees = k == 0 ? ram.Byte(0x46) - 50 : ram.Byte(0x69 + k) - 56;
    const bool overheat = ram.Bit(0x6E, k + 1);
    d.Set(TT::mtDT, c.Value, Variant(static_cast<float>(degrees)));
    d.Set(TT::mtDT, c.Error, Flag(overheat));
    d.Set(TT::mtErr, c.Overheat, Flag(overheat));
    if (k == 0)
      d.Set(TT::mtErr, "DatT", Flag(overheat));
  }
}

void DecodeFaults(TMonitorDecode& d, const TRamImage& ram, int sync) {
  d.Set(TT::mtErr, "KontrP", Flag(ram.Bit(0x4F, 1)));
  d.Set(TT::mtErr, "Peregrev", Flag(ram.Bit(0x4F, 2)));
  d.Set(TT::mtErr, "ObrivN", Flag(ram.Bit(0x4F, 3)));
  d.Set(TT::mtErr, "Peregruzka", Flag(ram.Bit(0x4F, 4)));
  d.Set(TT::mtErr, "ObrivP", Flag(ram.Bit(0x4F, 5)));
  d.Set(TT::mtErr, "ZSVZ", Flag(ram.Bit(0x4F, 6)));
  // DecodeRam runs this after DecodeTemperatures, so this DatT is the value Find returns.
  d.Set(TT::mtErr, "DatT", Flag(ram.Bit(0x4F, 0)));
  d.Set(TT::mtErr, "KontrT", Flag(ram.Bit(0x6E, 0)));
  // The ObrivV bit is read only for a leading station.
  d.Set(TT::mtErr, "ObrivV", Flag(sync == kSyncLeading && ram.Bit(0x69, 7)));
  d.Set(TT::mtErr, "KSTU", Flag(ram.Bit(0x1B, 5)));
  d.Set(TT::mtErr, "BezopR", Flag(ram.Byte(0x21) != 0));
}

// PWM codes 0..255 are shown raw and as percent (255 gives 100). SsColor is left empty for a
// single station, so the column's colour is not changed. Otherwise fewer than 4 waits shows white
// and 4 or more red.
void DecodeAdc(TMonitorDecode& d, const TRamImage& ram, const TScaleFactors& s, int sync) {
  d.Set(TT::tACP, "BT", Variant(static_cast<float>(ram.Word(0x80)) * s.KfI));
  d.Set(TT::tACP, "BP", Variant(Potential(ram.Word(0x86), s.PotentialFactor)));
  d.Set(TT::tACP, "R_SH", Variant(ram.Bit(0x1C, 4)));
  d.Set(TT::tACP, "SCEE", Variant(ram.Bit(0x1C, 1)));
  const int waits = ram.Byte(0x1E);
  d.Set(TT::tACP, "SS", Variant(waits));
  const int relayPwm = ram.Byte(0x50), inverterPwm = ram.Byte(0x5F);
  d.Set(TT::tACP, "ShimRRk", Variant(relayPwm));
  d.Set(TT::tACP, "ShimRRp", Variant(RoundUpHalf(static_cast<float>(relayPwm) * 100.0f / 255.0f)));
  d.Set(TT::tACP, "ShimInk", Variant(inverterPwm));
  d.Set(TT::tACP, "ShimInp", Variant(RoundUpHalf(static_cast<float>(inverterPwm) * 100.0f / 255.0f)));
  d.Set(TT::tACP, "KorT", Variant(static_cast<float>(ram.Word(0x60)) * s.KfI));
  if (sync != kSyncSingle)
    d.SsColor = waits < 4 ? clWhite : clRed;
}

// The relay integral shows raw and as percent of 65535, the voltage part as code x KfI / 4, and
// the 24-bit potential part as code x KfI / 1024.
void DecodeRegulators(TMonitorDecode& d, const TRamImage& ram, const TScaleFactors& s) {
  d.Set(TT::tReg, "ZT", Variant(static_cast<float>(ram.Word(0x82)) * s.KfI));
  d.Set(TT::tReg, "IBRT", Variant(static_cast<float>(ram.Word(0x84))));
  const uint16_t relay = ram.Word(0x90);
  d.Set(TT::tReg, "IRRT1", Variant(static_cast<int>(relay)));
  d.Set(TT::tReg, "IRRT", Variant(static_cast<float>(relay) * 100.0f / 65535.0f));
  d.Set(TT::tReg, "ZTRT", Variant(static_cast<float>(ram.Word(0x92)) * s.KfI));
  const uint16_t voltagePart = ram.Word(0x98);
  d.Set(TT::tReg, "IN1", Variant(static_cast<int>(voltagePart)));
  d.Set(TT::tReg, "IN", Variant(static_cast<float>(voltagePart) * s.KfI * 0.25f));
  const uint32_t potentialPart = ram.Word24(0x9A);
  d.Set(TT::tReg, "IP1", Variant(static_cast<int>(potentialPart)));
  d.Set(TT::tReg, "IP", Variant(static_cast<float>(potentialPart) * s.KfI / 1024.0f));
}

}  // namespace

// Example: mode 7 decodes as kSyncSingle, while 53 and 202 pass through unchanged.
int EffectiveSyncMode(int syncMode) {
  return syncMode == kSyncLeading || syncMode == kSyncLed ? syncMode : kSyncSingle;
}

// Example: 1.23 gives tenfold 12.3 with a rest of 0.3, so the result is 1.25. 1.28 has a rest of
// 0.8 and gives 1.3. -1.23 has a rest of -0.3, below 0.25, and gives -1.2.
float DisplayRound(float value) {
  const float tenfold = 10.0f * value;
  const float whole = std::trunc(tenfold);
  const float rest = tenfold - whole;
  if (rest < 0.25f)
    return whole * 0.1f;
  if (rest < 0.75f)
    return (whole + 0.5f) * 0.1f;
  return (whole + 1.0f) * 0.1f;
}

// The scan runs from the back, so when a field was set several times the last value wins.
const Variant* TMonitorDecode::Find(TMonitorTable table, const char* field) const {
  for (auto it = Values.rbegin(); it != Values.rend(); ++it)
    if (it->Table == table && strcasecmp(it->Field, field) == 0)
      return &it->Value;
  return nullptr;
}

// Set only appends and keeps duplicates. The field pointer is stored as is; every caller here
// passes a string literal.
void TMonitorDecode::Set(TMonitorTable table, const char* field, const Variant& value) {
  Values.push_back({table, field, value});
}

// Codes sit at bytes 0, 4 and 8, low byte first, and the flags at byte 12. The complement bytes
// between them are not checked here.
TSetpointCodes SetpointCodesOf(const uint8_t* block16) {
  TSetpointCodes c;
  c.Current = static_cast<uint16_t>(block16[0] | block16[1] << 8);
  c.Voltage = static_cast<uint16_t>(block16[4] | block16[5] << 8);
  c.Potential = static_cast<uint16_t>(block16[8] | block16[9] << 8);
  c.Flags = block16[12];
  return c;
}

// Example: current code 1000 gives 35.15625 A; a leading station shows 70.3125, and the display
// shows 70.3.
TMonitorDecode DecodeSetpoints(const uint8_t* block16, const TScaleFactors& scales, int syncMode) {
  const TSetpointCodes codes = SetpointCodesOf(block16);
  TMonitorDecode d;
  float current = static_cast<float>(codes.Current) * scales.KfI;
  if (EffectiveSyncMode(syncMode) == kSyncLeading)
    current *= 2.0f;
  SetRounded(d, "ZadI", "ZadIT", current);
  SetRounded(d, "ZadU", "ZadUT", static_cast<float>(codes.Voltage) * scales.KfU);
  SetRounded(d, "ZadP", "ZadPT", Potential(codes.Potential, scales.PotentialFactor));
  d.Set(TT::tMon, "StbI", Variant(static_cast<bool>(codes.Flags & 0x01)));
  d.Set(TT::tMon, "StbU", Variant(static_cast<bool>(codes.Flags & 0x02)));
  d.Set(TT::tMon, "StbP", Variant(static_cast<bool>(codes.Flags & 0x04)));
  return d;
}

void TRamImage::Store(uint32_t address, const uint8_t* bytes, size_t count) {
  assert(address + count <= kSize);
  std::memcpy(FBytes.data() + address, bytes, count);
}

uint16_t TRamImage::Word(uint32_t address) const {
  return static_cast<uint16_t>(FBytes[address] | FBytes[address + 1] << 8);
}

uint32_t TRamImage::Word24(uint32_t address) const {
  return Word(address) | static_cast<uint32_t>(FBytes[address + 2]) << 16;
}

uint32_t TRamImage::Word32(uint32_t address) const {
  return Word24(address) | static_cast<uint32_t>(FBytes[address + 3]) << 24;
}

void TRamImage::SetWord(uint32_t address, uint16_t value) {
  FBytes[address] = value & 0xFF;
  FBytes[address + 1] = value >> 8;
}

// The order of the steps matters. DecodeCurrents hands the measured current to DecodeMeasurements,
// and DecodeFaults runs after DecodeTemperatures, so its DatT stands. The unknown-mode text is
// queued before any other panel-2 text.
TMonitorDecode DecodeRam(const TRamImage& ram, const TScaleFactors& scales, int syncMode, int meterConstant) {
  TMonitorDecode d;
  d.Values.reserve(kRamValuesReserved);
  const int sync = EffectiveSyncMode(syncMode);
  if (sync != syncMode)
    d.Panel2.push_back(Format(SUnknownSyncMode, {syncMode}));
  float current = 0;
  DecodeCurrents(d, ram, scales, sync, current);
  DecodeMeasurements(d, ram, scales, current, meterConstant);
  DecodeTemperatures(d, ram);
  DecodeFaults(d, ram, sync);
  DecodeAdc(d, ram, scales, sync);
  DecodeRegulators(d, ram, scales);
  return d;
}

// ---- setpoint write ----

TSetpointEncoding EncodeSetpoint(const TSetpointChannel& channel, double value) {
  // The shortcut keeps unchanged setpoints still. Code 1000 reads as 35.15625 and shows as 35.15.
  // Re-encoding 35.15 / 0.03515625 = 999.82 would truncate to 999.
  TSetpointEncoding result;
  // The value the cycle showed for the code it read: that very code goes back.
  if (channel.HasRead && value == channel.Shown) {
    result.Ok = true;
    result.Code = channel.ReadCode;
    return result;
  }
  const float scaled = static_cast<float>(value) * channel.Multiplier;
  // A zero value of a setpoint without offset needs no factor (the emergency stop's current).
  if (scaled == 0.0f && channel.Offset == 0.0f) {
    result.Ok = true;
    return result;
  }
  if (channel.Factor == 0.0f || !std::isfinite(channel.Factor)) {
    result.Message = Format(SSetpointZeroFactor, {String(channel.Name)});
    return result;
  }
  const float code = std::trunc(scaled / channel.Factor + channel.Offset);
  // The finiteness and range test comes before the cast, so the conversion to uint16_t always
  // fits.
  if (std::isfinite(code) && code >= 0.0f && code <= 65535.0f) {
    result.Ok = true;
    result.Code = static_cast<uint16_t>(code);
    return result;
  }
  // The range is the inverse of the encoding. Example: with KfI and no offset it runs from 0 to
  // 65535 x 0.03515625 = 2303.965, so a value of 3000 (code 85333) is refused.
  const float low = (0.0f - channel.Offset) * channel.Factor / channel.Multiplier;
  const float high = (65535.0f - channel.Offset) * channel.Factor / channel.Multiplier;
  result.Message = Format(SSetpointOutOfRange, {String(channel.Name), FormatFloat("0.###", value),
                                                FormatFloat("0.###", low), FormatFloat("0.###", high)});
  return result;
}

uint8_t SetpointFlags(bool stbI, bool stbU, bool stbP, bool stbPrR) {
  // Example: StbI and StbP set give 0x05.
  return static_cast<uint8_t>((stbI ? 0x01 : 0) | (stbU ? 0x02 : 0) | (stbP ? 0x04 : 0) | (stbPrR ? 0x08 : 0));
}

// Example: current code 0x03E8 is stored as E8 03 0D A0. Byte 13 is always 0, so byte 15 is always
// 0xA3.
std::array<uint8_t, 16> BuildSetpointBlock(const TSetpointCodes& codes) {
  std::array<uint8_t, 16> block{};
  const uint16_t words[3] = {codes.Current, codes.Voltage, codes.Potential};
  for (int i = 0; i < 3; ++i) {
    block[4 * i] = words[i] & 0xFF;
    block[4 * i + 1] = words[i] >> 8;
    block[4 * i + 2] = block[4 * i] ^ 0xE5;
    block[4 * i + 3] = block[4 * i + 1] ^ 0xA3;
  }
  block[12] = codes.Flags;
  block[13] = 0;
  block[14] = block[12] ^ 0xE5;
  block[15] = block[13] ^ 0xA3;
  return block;
}
