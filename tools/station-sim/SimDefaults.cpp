// The memory of a freshly commissioned station: every FLASH block valid and holding sound
// settings, the setpoint block of a station regulating 10 A, and RAM at rest.
#include "SimMemory.h"

#include <algorithm>
#include <cmath>

namespace {

// Scale factors the coefficient block below sets (the program's defaults).
constexpr double kKfI = 1152.0 / 32768.0;     // A per unit
constexpr double kKfU = 9424.0 / 131072.0;    // V per unit
constexpr double kKfP = 25000.0 / 65536.0 * 0.001;  // V per unit

struct TRecord {
  std::vector<uint8_t> Bytes;
  explicit TRecord(size_t size) : Bytes(size, 0) {}
  void Word(size_t at, int value) {
    Bytes[at] = static_cast<uint8_t>(value & 0xFF);
    Bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  // A text padded with blanks (or cut) to size bytes, in code page 1251.
  void Text(size_t at, const std::string& utf8, size_t size, char pad = ' ') {
    std::string t = SimToCp1251(utf8);
    t.resize(size, pad);
    std::copy(t.begin(), t.end(), Bytes.begin() + static_cast<long>(at));
  }
};

void Store(TSimMemory& m, const char* name, const TRecord& r) { m.StoreBlock(*FindSimBlock(name), r.Bytes); }

int Code(double value, double factor) { return static_cast<int>(std::lround(value / factor)); }

TRecord MeasurerCorrection() {
  TRecord r(18);
  r.Word(0, 0);      // additive current correction
  r.Word(2, 32768);  // current gain 1.0
  r.Word(4, 0);
  r.Word(6, 32768);  // voltage gain
  r.Word(8, 32768);  // potential gain
  r.Word(10, 0);     // temperature offset
  r.Word(12, 32768); // temperature gain
  return r;
}

TRecord Regulators() {
  TRecord r(26);
  r.Word(0, 1000);                  // maximum PWM
  r.Word(2, Code(30.0, kKfI));       // maximum current setpoint
  r.Word(4, 16384);                 // proportional part of the current regulator, 0.5
  r.Word(6, 8192);                  // its integral part, 0.25
  r.Word(8, 20);                    // maximum current error
  r.Word(10, 8192);                 // voltage regulator, 0.25
  r.Word(12, 20);                   // maximum voltage error
  r.Word(14, 32768);                // potential regulator, 0.5
  r.Word(16, 100);                  // maximum potential error
  r.Word(18, 128);                  // fast current filter, 0.125
  r.Word(20, 128);                  // additive part, 0.5
  return r;
}

TRecord ProtectionsAndSensors() {
  TRecord r(42);
  // Sensor 0 (inverter, bias 50): off at 85, on again at 70. Sensors 1 and 2 (bias 56): off at
  // 85, on at 70. Sensors 3 and 4 are not fitted: their pairs carry the disabled mark.
  const int off0 = 85 + 50, on0 = 70 + 50, off = 85 + 56, on = 70 + 56;
  uint8_t sensors[20] = {off0, off0, on0, on0, off, off, on, on, off, off, on, on, 0, off, 0, on, 0, off, 0, on};
  std::copy(std::begin(sensors), std::end(sensors), r.Bytes.begin());
  r.Word(20, Code(5.0, kKfU));    // load break: voltage on
  r.Word(22, Code(3.0, kKfU));    // voltage off
  r.Word(24, Code(0.5, kKfI));    // current off
  r.Word(26, Code(48.0, kKfU));   // voltage limit
  r.Word(28, Code(1.0, kKfI));    // current change
  r.Word(30, Code(0.5, kKfI));
  r.Word(32, Code(0.1, kKfP));
  r.Word(34, Code(0.5, kKfI));
  r.Bytes[36] = 2;               // protection class 12.5
  return r;
}

TRecord Intermittent() {
  TRecord r(14);
  r.Word(0, 100);   // on 1000 ms, in tens of ms
  r.Word(2, 200);   // off 2000 ms
  r.Word(4, 1000);  // scan 10000 ms
  return r;
}

TRecord Meter() {
  TRecord r(10);
  r.Word(0, 3200);  // pulses per kWh
  return r;
}

TRecord SyncModeRecord(int syncMode) {
  TRecord r(6);
  r.Bytes[0] = static_cast<uint8_t>(syncMode);
  r.Bytes[1] = static_cast<uint8_t>(syncMode ^ 0xE5);
  return r;
}

// Code table of a temperature channel (0 to 3): what the reference database "BD.mdb" computes
// for it, so that a healthy station and the program's database agree byte for byte.
TRecord CodeTable(int channel) {
  static const uint8_t kTables[4][1024] = {
#include "SimCodeTables.inc"
  };
  TRecord r(1024);
  std::copy(std::begin(kTables[channel]), std::end(kTables[channel]), r.Bytes.begin());
  return r;
}

TRecord Identity(int unit) {
  TRecord r(78);
  static const char* types[] = {"СКЗ-ВЕРНОК-3,0-48-У1", "МСКЗ-1,5-48", "МСКЗ-1,5-48"};
  static const char* serials[] = {"00012345", "00012346", "00012347"};
  r.Word(0, unit == 0 ? 7 : 3);  // station type code
  r.Word(2, unit == 0 ? 2 : 0);  // number of modules
  r.Text(4, serials[unit], 8);
  r.Text(12, "IP54", 8);
  r.Text(20, "15032024", 8);
  r.Text(28, types[unit], 32);
  r.Word(60, 4);  // case code
  return r;
}

TRecord Coefficients() {
  TRecord r(12);
  r.Word(0, 1152);
  r.Word(2, 9424);
  r.Word(4, 25000);
  r.Word(6, 859);
  return r;
}

TRecord TerminalText() {
  TRecord r(160);
  const char* lines[] = {"СКЗ типа ВЕРНОК:", "СКЗ-ВЕРНОК-3,0-48-У1", "Зав. № 12345", "Дата изг. 15.03.2024",
                         "Тип корпуса: IP54", "ООО НПП ВЕЛК", "тел. (000) 000-00-00"};
  for (size_t i = 0; i < std::size(lines); ++i)
    r.Text(20 * i, lines[i], 20);
  return r;
}

TRecord UserText() {
  TRecord r(2048);
  const char* lines[] = {"Информация", "       пользователя:", "Производитель:", "        ООО НПП ВЕЛК",
                         "Дата изг. 15.03.2024", "Дата программирова-", "ния: 15.03.2024"};
  std::string text;
  for (const char* l : lines) {
    std::string line = SimToCp1251(l);
    line.resize(20, ' ');
    text += line;
  }
  text.resize(text.size() - 5);  // the last line ends with its date
  std::copy(text.begin(), text.end(), r.Bytes.begin());
  return r;
}

void Setpoints(TSimMemory& m) {
  auto put = [&](int at, int code) {
    m.Eeprom[at] = code & 0xFF;
    m.Eeprom[at + 1] = (code >> 8) & 0xFF;
    m.Eeprom[at + 2] = m.Eeprom[at] ^ 0xE5;
    m.Eeprom[at + 3] = m.Eeprom[at + 1] ^ 0xA3;
  };
  put(0, Code(10.0, kKfI));                 // 10 A
  put(4, Code(40.0, kKfU));                 // 40 V
  put(8, Code(-1.2, kKfP) + 32768);         // -1.2 V
  m.Eeprom[12] = 0x01;                     // current stabilisation
  m.Eeprom[13] = 0;
  m.Eeprom[14] = m.Eeprom[12] ^ 0xE5;
  m.Eeprom[15] = 0xA3;
}

}  // namespace

void SimFillDefaults(TSimMemory& m, int syncMode) {
  m.Flash.assign(kSimFlashSize, 0xFF);
  Store(m, "korizm", MeasurerCorrection());
  Store(m, "parreg", Regulators());
  Store(m, "parzt", ProtectionsAndSensors());
  Store(m, "prr", Intermittent());
  Store(m, "cee", Meter());
  Store(m, "regs", SyncModeRecord(syncMode));
  for (int n = 0; n < 4; ++n)
    Store(m, ("codes" + std::to_string(n + 1)).c_str(), CodeTable(n));
  Store(m, "korizm2", MeasurerCorrection());
  for (int n = 0; n < 3; ++n)
    Store(m, ("info" + std::to_string(n)).c_str(), Identity(n));
  Store(m, "kfvu", Coefficients());
  Store(m, "terminal", TerminalText());
  Store(m, "user", UserText());
  m.Eeprom.fill(0xFF);
  Setpoints(m);
  m.Ram.fill(0);
  m.SetRamWord(0x44, 32768);
  m.Ram[0x46] = 25 + 50;
  for (int a = 0x6A; a <= 0x6B; ++a)
    m.Ram[a] = 25 + 56;
  m.Ram[0x4F] = 0x80;  // inverter off until the regulator starts
}
