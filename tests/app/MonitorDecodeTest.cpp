// The decoding of the station's setpoint block and RAM into the main window's fields, and the
// encoding of edited setpoints, checked against known station memory.
#include "app/MonitorDecode.h"

#include "app/MonitorConsts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TT = TMonitorTable;

// The value a decode gave to a field; fails the test when the field was not written.
Variant ValueOf(const TMonitorDecode& d, TT table, const char* field) {
  // Find gives a pointer to the value written for that table and field, or null when the decode
  // never wrote it. On null the failure is recorded and an empty Variant is returned, so one
  // missing field does not stop the rest of the test.
  const Variant* v = d.Find(table, field);
  EXPECT_NE(v, nullptr) << field << " not written";
  return v ? *v : Variant();
}
double FloatOf(const TMonitorDecode& d, TT table, const char* field) { return ValueOf(d, table, field).ToDouble(); }
String TextOf(const TMonitorDecode& d, TT table, const char* field) { return ValueOf(d, table, field).ToString(); }

// This is the common margin for float comparisons. It is far below the 0.05 step of the shown
// values, so a wrong rounding still fails.
constexpr float kTolerance = 1e-4f;

TEST(MonitorDecodeTest, DisplayRoundingGoesToTheNearestHalfTenthUpwardsAndCutsNegativesToATenth) {
  const struct {
    float Value;
    float Shown;
  } cases[] = {
      {12.34f, 12.35f}, {12.32f, 12.3f},  {-1.27f, -1.2f}, {12.37f, 12.35f}, {12.38f, 12.4f},
      {0.025f, 0.05f},  {0.0f, 0.0f},     {9.99f, 10.0f},  {-0.04f, 0.0f},   {100.0f, 100.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DisplayRound(c.Value), c.Shown, kTolerance) << c.Value;
}

// Each field of the block is a little-endian word. 0xD2 0x04 is 1234, which times KfI 0.01 gives
// 12.34. 0x7B0A is 31498, which is 32768 - 1270, so the potential is -1.27 with factor 0.001.
// Flags 0x05 set bits 0 and 2, which are StbI and StbP.
TEST(MonitorDecodeTest, SetpointBlockGivesRoundedAndExactValuesAndFlags) {
  TScaleFactors s;
  s.KfI = 0.01f;
  s.KfU = 0.1f;
  s.PotentialFactor = 0.001f;
  // current 1234 -> 12.34 A, voltage 485 -> 48.5 V, potential 32768 - 1270 -> -1.27 V, flags StbI + StbP
  const uint8_t block[16] = {0xD2, 0x04, 0, 0, 0xE5, 0x01, 0, 0, 0x0A, 0x7B, 0, 0, 0x05, 0, 0, 0};
  // Each setpoint comes out twice. The plain name holds the DisplayRound value and the name ending
  // in T holds the exact scaled value.
  const TMonitorDecode d = DecodeSetpoints(block, s, kSyncSingle);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadI"), 12.35, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadIT"), 12.34, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadU"), 48.5, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadUT"), 48.5, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadP"), -1.2, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadPT"), -1.27, kTolerance);
  EXPECT_TRUE(ValueOf(d, TT::tMon, "StbI").ToBoolean());
  EXPECT_FALSE(ValueOf(d, TT::tMon, "StbU").ToBoolean());
  EXPECT_TRUE(ValueOf(d, TT::tMon, "StbP").ToBoolean());
  EXPECT_EQ(d.Find(TT::tMon, "StbPrR"), nullptr) << "bit 3 is not shown from the block";
}

// The raw 100 with KfI 0.1 is 10 A. Only kSyncLeading doubles it to 20, in both the shown and the
// exact field. The led mode and the unknown code 17 keep 10.
TEST(MonitorDecodeTest, LeadingStationShowsTwiceItsCurrentSetpoint) {
  TScaleFactors s;
  s.KfI = 0.1f;
  const uint8_t block[16] = {100, 0};
  const struct {
    int Sync;
    double ZadI;
  } cases[] = {{kSyncSingle, 10}, {kSyncLeading, 20}, {kSyncLed, 10}, {17, 10}};
  for (const auto& c : cases) {
    const TMonitorDecode d = DecodeSetpoints(block, s, c.Sync);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadI"), c.ZadI, kTolerance) << c.Sync;
    EXPECT_NEAR(FloatOf(d, TT::tMon, "ZadIT"), c.ZadI, kTolerance) << c.Sync;
  }
}

// A station's RAM with distinct currents so that each mode's choice shows.
TRamImage CurrentsRam() {
  // The secondary current is 50 + 256 = 306, which is 30.6 A with KfI 0.1. Bit 7 of 0x69 is
  // outside the current and is shown only as ObrivV.
  TRamImage ram;
  ram.SetWord(0x66, 200);       // main current
  ram.SetByte(0x68, 50);        // secondary, low byte
  ram.SetByte(0x69, 0x80 | 1);  // secondary high bits 1 (+256) and the led-station break flag
  ram.SetWord(0x48, 300);       // main setpoint
  ram.SetWord(0x29, 400);       // led station's setpoint
  ram.SetWord(0x64, 1000);      // voltage
  ram.SetByte(0x1E, 5);         // synchronisation waits
  return ram;
}

// Single mode shows only the main current: 20 A from 200, with setpoint 30 A from 300 at 0x48.
// Leading mode adds the secondary 30.6 A for a measured 50.6 A, with the led station's setpoint of
// 40 A from 0x29. Led mode shows the main word as the secondary current and leaves the main
// columns at zero.
TEST(MonitorDecodeTest, CurrentsFollowTheSynchronisationMode) {
  TScaleFactors s;
  s.KfI = 0.1f;
  s.KfU = 0.1f;
  const struct {
    int Sync;
    double MainI, SecI, MainIZad, SecIZad, Measured;
    const char* ObrivV;
    bool SsColoured;
    bool ModeShown;
  } cases[] = {
      {kSyncSingle, 20, 0, 30, 0, 20, "", false, false},
      {kSyncLeading, 20, 30.6, 30, 40, 50.6, "X", true, false},
      {kSyncLed, 0, 20, 0, 40, 20, "", true, false},
      // Unknown: as a single station, with the code in panel 2.
      {17, 20, 0, 30, 0, 20, "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sync);
    // The last argument is the meter constant. It is 3200 here, so no meter message reaches
    // Panel2, and Panel2 is empty except for the unknown mode.
    const TMonitorDecode d = DecodeRam(CurrentsRam(), s, c.Sync, 3200);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "MainI"), c.MainI, kTolerance);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "SecI"), c.SecI, kTolerance);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "MainIZad"), c.MainIZad, kTolerance);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "SecIZad"), c.SecIZad, kTolerance);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "IzmIT"), c.Measured, kTolerance);
    EXPECT_NEAR(FloatOf(d, TT::tMon, "IzmI"), DisplayRound(static_cast<float>(c.Measured)), kTolerance);
    // Power and resistance use the measured current of the mode.
    EXPECT_NEAR(FloatOf(d, TT::tDop, "MV"), c.Measured * 100.0, 1e-2);
    // The voltage is 1000 x 0.1 = 100 V. MV is the product of that voltage and the mode's measured
    // current, and R is their quotient, so leading mode gives 100 / 50.6.
    EXPECT_NEAR(FloatOf(d, TT::tDop, "R"), 100.0 / c.Measured, kTolerance);
    // Only leading mode turns the break bit of 0x69 into an X. In led mode that same bit stays
    // hidden.
    EXPECT_EQ(TextOf(d, TT::mtErr, "ObrivV"), c.ObrivV);
    // Only the two synchronised modes set the colour of the SS column. The single and unknown
    // modes leave it unset.
    EXPECT_EQ(d.SsColor.has_value(), c.SsColoured);
    if (c.SsColoured)
      EXPECT_EQ(*d.SsColor, clRed) << "5 waits";
    if (c.ModeShown) {
      ASSERT_EQ(d.Panel2.size(), 1u);
      EXPECT_EQ(d.Panel2.back(), "  Неизвестный режим синхронизации: 17");
    } else {
      EXPECT_TRUE(d.Panel2.empty());
    }
  }
}

// Led mode is used because a single station never sets SsColor. The boundary is at 4: 3 waits give
// white and 4 give red. 200 shows that a large byte keeps red and is copied unchanged into SS.
TEST(MonitorDecodeTest, SsColumnIsWhiteBelowFourWaitsAndRedFromFour) {
  for (int waits : {0, 3, 4, 200}) {
    TRamImage ram;
    ram.SetByte(0x1E, static_cast<uint8_t>(waits));
    const TMonitorDecode d = DecodeRam(ram, {}, kSyncLed, 3200);
    ASSERT_TRUE(d.SsColor.has_value());
    EXPECT_EQ(*d.SsColor, waits < 4 ? clWhite : clRed) << waits;
    EXPECT_EQ(ValueOf(d, TT::tACP, "SS").ToInteger(), waits);
  }
}

// The meter period of 1000 and the little-endian pulse count 0x0007D000 = 512000 give both the
// power and the energy. The running counter 12345 is in tenths, so it shows 1234.5. The protection
// counter 100 shows 10.
TEST(MonitorDecodeTest, MeasurementsCountersAndPower) {
  TScaleFactors s;
  s.KfI = 0.1f;
  s.KfU = 0.05f;
  s.PotentialFactor = 0.001f;
  TRamImage ram;
  ram.SetWord(0x66, 100);        // 10 A
  ram.SetWord(0x64, 400);        // 20 V
  ram.SetWord(0x44, 32768 - 850);  // -0.85 V
  ram.SetByte(0x4E, 0x0A);       // StbU, StbPrR
  ram.SetByte(0x4F, 0x80);       // inverter off
  ram.SetWord(0x62, 1000);       // meter period
  const uint8_t pulses[4] = {0x00, 0xD0, 0x07, 0x00};  // 512000
  ram.Store(0x5B, pulses, 4);
  const uint8_t running[3] = {0x39, 0x30, 0x00};  // 12345
  ram.Store(0x51, running, 3);
  const uint8_t protection[3] = {0x64, 0x00, 0x00};  // 100
  ram.Store(0x54, protection, 3);

  // 0x4E = 0x0A sets bits 1 and 3 (StbU and StbPrR), and 0x4F = 0x80 sets InvY.
  const TMonitorDecode d = DecodeRam(ram, s, kSyncSingle, 3200);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "IzmU"), 20, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tMon, "IzmPT"), -0.85, kTolerance);
  // IzmPT keeps the exact -0.85. IzmP goes through DisplayRound, which cuts a negative value to
  // -0.8.
  EXPECT_NEAR(FloatOf(d, TT::tMon, "IzmP"), -0.8, kTolerance);
  EXPECT_FALSE(ValueOf(d, TT::tMon, "StbI").ToBoolean());
  EXPECT_TRUE(ValueOf(d, TT::tMon, "StbU").ToBoolean());
  EXPECT_FALSE(ValueOf(d, TT::tMon, "StbP").ToBoolean());
  EXPECT_TRUE(ValueOf(d, TT::tMon, "StbPrR").ToBoolean());
  EXPECT_TRUE(ValueOf(d, TT::tMon, "InvY").ToBoolean());
  // The power is 10 A x 20 V.
  EXPECT_NEAR(FloatOf(d, TT::tDop, "MV"), 200, 1e-3);
  // 3600 / 3200 x 1000 / (1000 x 0.1562) x 1000 = 7202.3
  EXPECT_EQ(FloatOf(d, TT::tDop, "MP"), 7202);
  // The efficiency is the output power as a percentage of the meter power. Here 200 / 7202.3 x 100
  // is about 2.78.
  EXPECT_NEAR(FloatOf(d, TT::tDop, "KPD"), 10 * 100.0 * 20 / 7202.3, 1e-2);
  EXPECT_NEAR(FloatOf(d, TT::tDop, "R"), 2, kTolerance);
  // The energy is the pulse count over the meter constant: 512000 / 3200 = 160, as text.
  EXPECT_EQ(TextOf(d, TT::tDop, "CEE"), "160");
  EXPECT_NEAR(FloatOf(d, TT::tDop, "SVR"), 1234.5, 1e-2);
  EXPECT_NEAR(FloatOf(d, TT::tDop, "SVZ"), 10, kTolerance);

  ram.SetByte(0x4F, 0x40);  // protection running: its hours are not shown
  // With bit 6 of 0x4F set, SVZ is still written, but its value is 0 instead of 10.
  EXPECT_EQ(FloatOf(DecodeRam(ram, s, kSyncSingle, 3200), TT::tDop, "SVZ"), 0);
}

// An empty meter period gives MP 0 rather than a division by it. With MP 0, or with no current,
// the decode does not write KPD or R at all, so the fields keep whatever they showed before.
TEST(MonitorDecodeTest, NoPowerOrNoCurrentLeavesEfficiencyAndResistanceAlone) {
  TRamImage ram;  // no meter period and no current
  ram.SetWord(0x64, 400);
  const TMonitorDecode d = DecodeRam(ram, {}, kSyncSingle, 3200);
  EXPECT_EQ(FloatOf(d, TT::tDop, "MP"), 0);
  EXPECT_EQ(d.Find(TT::tDop, "KPD"), nullptr);
  EXPECT_EQ(d.Find(TT::tDop, "R"), nullptr);
}

TEST(MonitorDecodeTest, MeterConstantZeroAndHugeCountersNeitherDivideByZeroNorOverflow) {
  TRamImage ram;
  ram.SetWord(0x62, 1000);
  const uint8_t allPulses[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ram.Store(0x5B, allPulses, 4);
  ram.SetWord(0x66, 100);
  ram.SetWord(0x64, 100);

  // A meter constant of 0 neither divides nor faults. CEE reads "0", MP reads 0, and
  // SMeterConstantZero is the last line in Panel2.
  const TMonitorDecode zero = DecodeRam(ram, {}, kSyncSingle, 0);
  EXPECT_EQ(TextOf(zero, TT::tDop, "CEE"), "0");
  EXPECT_EQ(FloatOf(zero, TT::tDop, "MP"), 0);
  EXPECT_EQ(zero.Find(TT::tDop, "KPD"), nullptr) << "no power, no efficiency";
  ASSERT_FALSE(zero.Panel2.empty());
  EXPECT_EQ(zero.Panel2.back(), SMeterConstantZero);

  // 4294967295 kWh do not fit the table's 32-bit counter: shown empty, not wrapped.
  const TMonitorDecode one = DecodeRam(ram, {}, kSyncSingle, 1);
  // A constant of 1 makes CEE null rather than a wrapped number, while MP stays finite.
  EXPECT_TRUE(ValueOf(one, TT::tDop, "CEE").IsNull());
  EXPECT_TRUE(std::isfinite(FloatOf(one, TT::tDop, "MP")));
  // A constant of 4 gives 1073741823.75, which is shown as 1073741824. That is below the 32-bit
  // limit, and the count is rounded rather than cut.
  EXPECT_EQ(TextOf(DecodeRam(ram, {}, kSyncSingle, 4), TT::tDop, "CEE"), "1073741824");
}

// The inverter channel is 0x46 less 50 (75 gives 25, 150 gives 100). It is present only while bit
// 0 of 0x4F is clear. Channels 1 to 4 are 0x6A to 0x6D less 56 (80 gives 24, 1 gives -55, 255
// gives 199), and a raw 0 marks the channel absent. The overheat flag of channel k is bit k+1 of
// 0x6E, so 0x12 marks channels 0 and 3.
TEST(MonitorDecodeTest, TemperatureChannelsAbsentPresentAndOverheated) {
  const struct {
    const char* Name;
    std::vector<std::pair<uint32_t, uint8_t>> Bytes;
    // per channel 0..4: value, enabled, overheat flag
    double Value[5];
    bool Enabled[5];
    bool Overheat[5];
    const char* DatT;
  } cases[] = {
      {"inverter sensor missing", {{0x4F, 0x01}}, {0, 0, 0, 0, 0}, {false, false, false, false, false},
       {false, false, false, false, false}, "X"},
      {"all present, none hot",
       {{0x46, 75}, {0x6A, 80}, {0x6B, 56}, {0x6C, 1}, {0x6D, 255}},
       {25, 24, 0, -55, 199},
       {true, true, true, true, true},
       {false, false, false, false, false},
       ""},
      {"inverter and sensor 3 hot",
       {{0x46, 150}, {0x6A, 90}, {0x6C, 130}, {0x6E, 0x02 | 0x10}},
       {100, 34, 0, 74, 0},
       {true, true, false, true, false},
       {true, false, false, true, false},
       ""},
      // An overheat bit of an absent channel is not shown.
      {"absent channel's overheat bit", {{0x4F, 0x01}, {0x46, 150}, {0x6E, 0x3E}}, {0, 0, 0, 0, 0},
       {false, false, false, false, false}, {false, false, false, false, false}, "X"},
  };
  // Absent channels are still written: their value is 0 and their flags are empty, so ValueOf
  // never fails here.
  const char* values[5] = {"IzmD", "IzmD1", "IzmD2", "IzmD3", "IzmD4"};
  const char* enabled[5] = {"EnbD", "EnbD1", "EnbD2", "EnbD3", "EnbD4"};  // found whatever the case
  const char* errors[5] = {"errD", "errD1", "errD2", "errD3", "errD4"};
  const char* flags[5] = {"Prr", "Prr1", "Prr2", "Prr3", "Prr4"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRamImage ram;
    for (const auto& [address, value] : c.Bytes)
      ram.SetByte(address, value);
    const TMonitorDecode d = DecodeRam(ram, {}, kSyncSingle, 3200);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      // Exact equality holds because every temperature is a whole number of degrees.
      EXPECT_EQ(FloatOf(d, TT::mtDT, values[k]), c.Value[k]);
      EXPECT_EQ(ValueOf(d, TT::mtDT, enabled[k]).ToBoolean(), c.Enabled[k]);
      // Overheat shows in two places, the channel's error column in mtDT and its Prr flag in
      // mtErr. The case of 0x6E = 0x3E proves that both stay empty for an absent channel.
      EXPECT_EQ(TextOf(d, TT::mtDT, errors[k]), c.Overheat[k] ? "X" : "");
      EXPECT_EQ(TextOf(d, TT::mtErr, flags[k]), c.Overheat[k] ? "X" : "");
    }
    // After the channels, the station's own sensor flag (bit 0 of 0x4F) decides DatT.
    EXPECT_EQ(TextOf(d, TT::mtErr, "DatT"), c.DatT);
  }
}

// Each case sets one bit and checks that only its own field gets the X. BezopR answers to both bit
// 0 and bit 7 of 0x21. Bit 0 of 0x6E is KontrT, below the overheat bits of the channels.
TEST(MonitorDecodeTest, EachFaultFlagComesFromItsOwnBit) {
  const struct {
    uint32_t Address;
    uint8_t Value;
    const char* Field;
  } cases[] = {
      {0x4F, 0x02, "KontrP"}, {0x4F, 0x04, "Peregrev"}, {0x4F, 0x08, "ObrivN"}, {0x4F, 0x10, "Peregruzka"},
      {0x4F, 0x20, "ObrivP"}, {0x4F, 0x40, "ZSVZ"},     {0x4F, 0x01, "DatT"},   {0x6E, 0x01, "KontrT"},
      {0x1B, 0x20, "KSTU"},   {0x21, 0x01, "BezopR"},   {0x21, 0x80, "BezopR"},
  };
  const char* all[] = {"KontrP", "Peregrev", "ObrivN", "Peregruzka", "ObrivP", "ZSVZ",
                       "DatT",   "KontrT",   "ObrivV", "KSTU",       "BezopR"};
  for (const auto& c : cases) {
    TRamImage ram;
    // The inverter sensor byte is set so that an inverter channel is present. Without it, no fault
    // field other than the case's own is expected to show.
    ram.SetByte(0x46, 75);
    ram.SetByte(c.Address, c.Value);
    // Leading mode makes ObrivV one of the decoded flags. Its byte 0x69 stays zero, so ObrivV must
    // read empty in every case.
    const TMonitorDecode d = DecodeRam(ram, {}, kSyncLeading, 3200);
    for (const char* field : all)
      EXPECT_EQ(TextOf(d, TT::mtErr, field), std::string(field) == c.Field ? "X" : "")
          << field << " with byte " << c.Address << " = " << int(c.Value);
  }
}

// Both PWM bytes are also shown as a percentage of 255, rounded to the nearest whole number. 0x1C
// = 0x12 sets bits 1 and 4.
TEST(MonitorDecodeTest, AdcValuesPwmCodesAndRegulatorStates) {
  TScaleFactors s;
  s.KfI = 0.1f;
  s.PotentialFactor = 0.001f;
  TRamImage ram;
  ram.SetWord(0x80, 55);          // BT 5.5
  ram.SetWord(0x86, 32768 + 500);  // BP 0.5
  ram.SetByte(0x1C, 0x12);        // R_SH, SCEE
  ram.SetByte(0x50, 128);         // 50.2 % -> 50
  ram.SetByte(0x5F, 2);           // 0.78 % -> 1
  ram.SetWord(0x60, 7);           // KorT 0.7
  ram.SetWord(0x82, 120);         // ZT 12
  ram.SetWord(0x84, 4321);
  ram.SetWord(0x90, 65535);       // IRRT 100 %
  ram.SetWord(0x92, 30);          // ZTRT 3
  ram.SetWord(0x98, 40);          // IN = 40 x 0.1 x 0.25 = 1
  const uint8_t integral[3] = {0x00, 0x00, 0x01};  // 65536 -> IP = 65536 x 0.1 / 1024 = 6.4
  ram.Store(0x9A, integral, 3);
  const TMonitorDecode d = DecodeRam(ram, s, kSyncSingle, 3200);
  EXPECT_NEAR(FloatOf(d, TT::tACP, "BT"), 5.5, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tACP, "BP"), 0.5, kTolerance);
  EXPECT_TRUE(ValueOf(d, TT::tACP, "R_SH").ToBoolean());
  EXPECT_TRUE(ValueOf(d, TT::tACP, "SCEE").ToBoolean());
  EXPECT_EQ(ValueOf(d, TT::tACP, "ShimRRk").ToInteger(), 128);
  EXPECT_EQ(ValueOf(d, TT::tACP, "ShimRRp").ToInteger(), 50);
  EXPECT_EQ(ValueOf(d, TT::tACP, "ShimInk").ToInteger(), 2);
  EXPECT_EQ(ValueOf(d, TT::tACP, "ShimInp").ToInteger(), 1);
  EXPECT_NEAR(FloatOf(d, TT::tACP, "KorT"), 0.7, kTolerance);
  // With a single station, the SS column keeps its colour even when the waits byte is zero.
  EXPECT_FALSE(d.SsColor.has_value()) << "a single station leaves the SS colour alone";
  EXPECT_NEAR(FloatOf(d, TT::tReg, "ZT"), 12, kTolerance);
  EXPECT_EQ(FloatOf(d, TT::tReg, "IBRT"), 4321);
  EXPECT_EQ(ValueOf(d, TT::tReg, "IRRT1").ToInteger(), 65535);
  EXPECT_NEAR(FloatOf(d, TT::tReg, "IRRT"), 100, kTolerance);
  EXPECT_NEAR(FloatOf(d, TT::tReg, "ZTRT"), 3, kTolerance);
  EXPECT_EQ(ValueOf(d, TT::tReg, "IN1").ToInteger(), 40);
  EXPECT_NEAR(FloatOf(d, TT::tReg, "IN"), 1, kTolerance);
  EXPECT_EQ(ValueOf(d, TT::tReg, "IP1").ToInteger(), 65536);
  EXPECT_NEAR(FloatOf(d, TT::tReg, "IP"), 6.4, kTolerance);
}

// ---- setpoint write ----

TSetpointChannel Channel(float factor, float offset = 0, float multiplier = 1) {
  // The channel describes one setpoint. The code is the value times Multiplier, divided by Factor,
  // plus Offset.
  TSetpointChannel c;
  c.Name = "test";
  c.Factor = factor;
  c.Offset = offset;
  c.Multiplier = multiplier;
  return c;
}

// The fraction is cut, not rounded: 10 / 0.03515625 = 284.44 gives 284, and 32768 - 1.5 /
// 0.00038147 = 28835.85 gives 28835. The leading case gives 20 x 0.5 / 0.1 = 100.
TEST(MonitorDecodeTest, SetpointCodesOfTheExamples) {
  const struct {
    const char* Name;
    TSetpointChannel Channel;
    double Value;
    uint16_t Code;
  } cases[] = {
      {"10 A", Channel(0.03515625f), 10, 284},
      {"leading station's 20 A is halved", Channel(0.1f, 0, 0.5f), 20, 100},
      {"-1.5 V potential", Channel(0.00038147f, 32768), -1.5, 28835},
      {"zero current", Channel(0.03515625f), 0, 0},
      {"largest code", Channel(1.0f), 65535.9, 65535},
  };
  for (const auto& c : cases) {
    const TSetpointEncoding e = EncodeSetpoint(c.Channel, c.Value);
    EXPECT_TRUE(e.Ok) << c.Name;
    EXPECT_EQ(e.Code, c.Code) << c.Name;
  }
  TSetpointCodes codes;
  codes.Current = 284;
  // Code 284 is written low byte first, 0x1C then 0x01, followed by two check bytes that the test
  // fixes.
  EXPECT_EQ(BuildSetpointBlock(codes)[0], 0x1C);
  EXPECT_EQ(BuildSetpointBlock(codes)[1], 0x01);
  EXPECT_EQ(BuildSetpointBlock(codes)[2], 0xF9);
  EXPECT_EQ(BuildSetpointBlock(codes)[3], 0xA2);
}

TEST(MonitorDecodeTest, SetpointBlockCarriesEachCodeWithItsComplementAndTheFlags) {
  TSetpointCodes codes;
  codes.Current = 0x011C;
  codes.Voltage = 0x1234;
  codes.Potential = 0x70A3;
  // Argument k of SetpointFlags sets bit k, so all four give 0x0F. In the block that value fills
  // byte 12 and leaves byte 13 at 0.
  codes.Flags = SetpointFlags(true, true, true, true);
  const std::array<uint8_t, 16> expected = {0x1C, 0x01, 0xF9, 0xA2, 0x34, 0x12, 0xD1, 0xB1,
                                            0xA3, 0x70, 0x46, 0xD3, 0x0F, 0x00, 0xEA, 0xA3};
  EXPECT_EQ(BuildSetpointBlock(codes), expected);
  EXPECT_EQ(SetpointFlags(true, false, false, false), 0x01);
  EXPECT_EQ(SetpointFlags(false, true, false, true), 0x0A);
  // The block read back decodes to the same codes.
  const TSetpointCodes back = SetpointCodesOf(BuildSetpointBlock(codes).data());
  EXPECT_EQ(back.Current, codes.Current);
  EXPECT_EQ(back.Voltage, codes.Voltage);
  EXPECT_EQ(back.Potential, codes.Potential);
  EXPECT_EQ(back.Flags, codes.Flags);
}

// The limits come from the 16-bit code. 2304 / 0.03515625 is exactly 65536, one past the top. The
// potentials of plus or minus 13 V fall about 34078 units from the offset, off either end. A zero
// factor is refused before any division.
TEST(MonitorDecodeTest, SetpointsItsCodeCannotHoldAreRefusedWithAMessage) {
  const struct {
    const char* Name;
    TSetpointChannel Channel;
    double Value;
  } cases[] = {
      {"current beyond 65535 units", Channel(0.03515625f), 2304},
      {"negative current", Channel(0.03515625f), -1},
      {"potential far below", Channel(0.00038147f, 32768), -13},
      {"potential far above", Channel(0.00038147f, 32768), 13},
      {"beyond any float", Channel(0.03515625f), 1e300},
      {"infinite", Channel(0.1f), INFINITY},
      {"not a number", Channel(0.1f), NAN},
      {"zero factor", Channel(0.0f), 5},
      {"zero factor with offset", Channel(0.0f, 32768), 0},
  };
  for (const auto& c : cases) {
    const TSetpointEncoding e = EncodeSetpoint(c.Channel, c.Value);
    EXPECT_FALSE(e.Ok) << c.Name;
    EXPECT_FALSE(e.Message.isEmpty()) << c.Name;
  }
  const TSetpointEncoding e = EncodeSetpoint(Channel(0.03515625f), 2304);
  EXPECT_TRUE(e.Message.contains("2304")) << e.Message.toStdString();
  // The message names the largest value that can be held, 65535 x 0.03515625 = 2303.96484, written
  // with three decimals and a decimal comma.
  EXPECT_TRUE(e.Message.contains("2303,965")) << e.Message.toStdString();
}

// Every code the station can hold, shown by the cycle and written back unchanged, stays the code.
TEST(MonitorDecodeTest, UnchangedSetpointsAreWrittenBackWithTheCodeThatWasRead) {
  // These are the default scale factors. The test does not depend on their values, only on the
  // shown value of each code being encoded back.
  const TScaleFactors s;
  int drifted = 0;
  for (int sync : {kSyncSingle, kSyncLeading}) {
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
      uint8_t block[16] = {};
      // The same code is placed in the current, voltage and potential fields, so one decode covers
      // all three channels.
      for (int i : {0, 4, 8}) {
        block[i] = code & 0xFF;
        block[i + 1] = code >> 8;
      }
      const TMonitorDecode d = DecodeSetpoints(block, s, sync);
      const struct {
        const char* Field;
        float Factor, Offset, Multiplier;
      } fields[] = {{"ZadI", s.KfI, 0, sync == kSyncLeading ? 0.5f : 1.0f},
                    {"ZadU", s.KfU, 0, 1},
                    {"ZadP", s.PotentialFactor, 32768, 1}};
      for (const auto& f : fields) {
        TSetpointChannel channel = Channel(f.Factor, f.Offset, f.Multiplier);
        // HasRead together with Shown lets EncodeSetpoint return ReadCode when the value is the
        // one that was shown. That holds for all 65536 codes in both modes, including leading
        // mode's halved current.
        channel.HasRead = true;
        channel.ReadCode = static_cast<uint16_t>(code);
        channel.Shown = d.Find(TT::tMon, f.Field)->ToDouble();
        const TSetpointEncoding e = EncodeSetpoint(channel, channel.Shown);
        ASSERT_TRUE(e.Ok);
        ASSERT_EQ(e.Code, code) << f.Field;
        // Without the read code, the shown value is encoded afresh, and that can differ from the
        // code because the shown value was rounded.
        channel.HasRead = false;
        drifted += EncodeSetpoint(channel, channel.Shown).Code != code;
      }
    }
  }
  EXPECT_GT(drifted, 0) << "the shown values are rounded, so encoding them afresh would move codes";
}

// The channel was read as code 285 and shown as 10.0. Passing 10.0 keeps 285, even though a fresh
// encode of 10 A gives 284. Any other value is encoded afresh: 12 / 0.03515625 = 341.33 gives 341,
// and 0 gives 0.
TEST(MonitorDecodeTest, ChangedSetpointIsEncodedAfresh) {
  TSetpointChannel channel = Channel(0.03515625f);
  channel.HasRead = true;
  channel.ReadCode = 285;
  channel.Shown = 10.0;
  EXPECT_EQ(EncodeSetpoint(channel, 10.0).Code, 285);
  EXPECT_EQ(EncodeSetpoint(channel, 12.0).Code, 341);
  EXPECT_EQ(EncodeSetpoint(channel, 0.0).Code, 0);
}

}  // namespace
