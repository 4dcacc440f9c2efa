// The simulator's station model without a line: live values following the setpoints, the
// emergency stop, overheat and load-break flags, FLASH semantics and the memory image.
#include "SerialTestSupport.h"

namespace {

// Scale from the RAM word at 0x66 to amperes: the 10 A the default setpoint gives is a word of
// about 284 (284 × 1152 / 32768 ≈ 9.98).
constexpr double kKfI = 1152.0 / 32768.0;

// Each test starts from the memory that SimFillDefaults builds with 0, and drives it only through
// TSimPhysics steps and direct byte writes.
struct TStationModel : ::testing::Test {
  TStationModel() { SimFillDefaults(Memory, 0); }
  // Steps the physics in fixed 0.05 s increments until t reaches `seconds`, so Run(5) is about 100
  // steps and Run(0.1) only a couple.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.05)
      Physics.Step(Memory, 0.05);
  }
  // The setpoint code is stored little-endian in the first two EEPROM bytes: 569 = 0x0239 puts
  // 0x39 in byte 0 and 0x02 in byte 1.
  void SetCurrentCode(uint16_t code) {
    Memory.Eeprom[0] = code & 0xFF;
    Memory.Eeprom[1] = code >> 8;
  }
  double Current() const { return Memory.RamWord(0x66) * kKfI; }
  TSimMemory Memory;
  TSimPhysics Physics;
};

TEST_F(TStationModel, CurrentFollowsTheSetpointAndCountersCount) {
  Run(5);
  EXPECT_NEAR(Current(), 10.0, 0.2);
  EXPECT_FALSE(Memory.Ram[0x4F] & 0x80) << "inverter on";
  // The RAM word at 0x64 is scaled by 9424 / 131072, so 20 V is a word of about 278.
  EXPECT_NEAR(Memory.RamWord(0x64) * 9424.0 / 131072.0, 20.0, 0.5) << "U = I x 2 ohm";
  // A 24-bit counter assembled little-endian from RAM 0x5B..0x5D; it must grow across the second
  // Run.
  uint32_t pulses = Memory.Ram[0x5B] | Memory.Ram[0x5C] << 8 | Memory.Ram[0x5D] << 16;
  SetCurrentCode(569);  // 20 A
  Run(5);
  EXPECT_NEAR(Current(), 20.0, 0.3);
  uint32_t later = Memory.Ram[0x5B] | Memory.Ram[0x5C] << 8 | Memory.Ram[0x5D] << 16;
  EXPECT_GT(later, pulses);
  EXPECT_NE(Memory.RamWord(0x62), 0) << "the meter period shows power";
  // The potential moves with the current: more current, more negative.
  EXPECT_LT(Memory.RamWord(0x44), 32768 - static_cast<int>(0.9 / (25000.0 / 65536 * 0.001)));
}

// Three seconds of running first, so the stop is seen from a running station rather than from the
// start.
TEST_F(TStationModel, ZeroSetpointStopsTheStation) {
  Run(3);
  SetCurrentCode(0);
  Run(3);
  EXPECT_LT(Current(), 0.1);
  EXPECT_TRUE(Memory.Ram[0x4F] & 0x80) << "inverter off";
  EXPECT_EQ(Memory.Ram[0x5F], 0) << "no PWM";
}

// Thirty seconds of forced heat raise both the station flag at 0x4F and the channel flag at 0x6E
// and bring the current to zero; sixty seconds without it must let it cool and restart at the
// default 10 A.
TEST_F(TStationModel, OverheatSwitchesTheInverterOffWithHysteresis) {
  Run(2);
  Physics.ForceOverheat = true;
  Run(30);
  EXPECT_TRUE(Memory.Ram[0x4F] & 0x04) << "Peregrev";
  EXPECT_TRUE(Memory.Ram[0x6E] & 0x02) << "inverter channel overheat";
  EXPECT_LT(Current(), 0.1);
  Physics.ForceOverheat = false;
  Run(60);
  EXPECT_FALSE(Memory.Ram[0x4F] & 0x04);
  // The temperature byte is checked as its value minus 50, at most 75, so the raw byte may be at
  // most 125.
  EXPECT_LE(Memory.Ram[0x46] - 50, 70 + 5) << "cooled below the switch-on threshold";
  EXPECT_NEAR(Current(), 10.0, 0.3);
}

// A break zeroes the measured current word within one second, and the flag clears within three
// once the break is lifted.
TEST_F(TStationModel, LoadBreakRaisesItsFlag) {
  Run(2);
  Physics.LoadBreak = true;
  Run(1);
  EXPECT_TRUE(Memory.Ram[0x4F] & 0x08);
  EXPECT_EQ(Memory.RamWord(0x66), 0);
  Physics.LoadBreak = false;
  Run(3);
  EXPECT_FALSE(Memory.Ram[0x4F] & 0x08);
}

// Each flag raised by name sets its own bit and no other fault bit, over a station that keeps
// running; dropped, it is gone at the next step.
TEST_F(TStationModel, RaisedFlagsSetTheirBitsOnly) {
  struct TCase {
    const char* Name;
    uint8_t Address;
    uint8_t Mask;
  };
  const TCase cases[] = {
      {"sensor-fault", 0x4F, 0x01},       {"potential-controller", 0x4F, 0x02}, {"overheat", 0x4F, 0x04},
      {"load-break", 0x4F, 0x08},         {"overload", 0x4F, 0x10},             {"potential-break", 0x4F, 0x20},
      {"svz-protection", 0x4F, 0x40},     {"temperature-controller", 0x6E, 0x01},
      {"inverter-overheat", 0x6E, 0x02},  {"pfc-overheat", 0x6E, 0x04},         {"rectifier-overheat", 0x6E, 0x08},
      {"sensor3-overheat", 0x6E, 0x10},   {"sensor4-overheat", 0x6E, 0x20},     {"led-break", 0x69, 0x80},
      {"checksum", 0x1B, 0x20},           {"safe-mode", 0x21, 0x01},
  };
  static_assert(std::size(cases) == kSimFlagCount);
  // The bytes that hold fault bits; every raised flag is checked against all five, so a flag
  // leaking into another byte fails.
  const uint8_t faultBytes[] = {0x4F, 0x6E, 0x69, 0x1B, 0x21};
  Run(5);
  const double running = Current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int index = FindSimFlag(c.Name);
    ASSERT_GE(index, 0);
    // One flag at a time: its bit index is the position FindSimFlag returns, so the mask has
    // exactly one bit set.
    Physics.RaisedFlags = 1u << index;
    Run(0.1);
    for (uint8_t address : faultBytes) {
      // Only the fault bits of each byte are compared: at 0x69 just 0x80, at 0x4F everything but
      // 0x80, which follows the inverter state in the earlier tests, and the whole byte elsewhere.
      const uint8_t faultBits = address == 0x69 ? 0x80 : address == 0x4F ? 0x7F : 0xFF;
      EXPECT_EQ(Memory.Ram[address] & faultBits, address == c.Address ? c.Mask : 0) << "byte " << int(address);
    }
    EXPECT_NEAR(Current(), running, 0.3) << "the station keeps working";
    Physics.RaisedFlags = 0;
    Run(0.1);
    EXPECT_FALSE(Memory.Ram[c.Address] & c.Mask);
  }
  // Only single flag names are known; "all" is not one of them.
  EXPECT_EQ(FindSimFlag("all"), -1);
}

// A sensor that is not fitted reads 0; its overheat flag makes it a fitted, hot one.
TEST_F(TStationModel, OverheatFlagOfAnAbsentSensorFitsIt) {
  Run(1);
  ASSERT_EQ(Memory.Ram[0x6C], 0);
  ASSERT_EQ(Memory.Ram[0x6D], 0);
  Physics.RaisedFlags = 1u << FindSimFlag("sensor4-overheat");
  Run(0.1);
  EXPECT_EQ(Memory.Ram[0x6C], 0) << "sensor 3 stays absent";
  // The fitted, hot sensor reads 146 in its byte, that is 56 + 90.
  EXPECT_EQ(Memory.Ram[0x6D] - 56, 90);
  Physics.RaisedFlags = 0;
  Run(0.1);
  EXPECT_EQ(Memory.Ram[0x6D], 0);
}

TEST_F(TStationModel, LeadingStationReportsItsLedStation) {
  SimFillDefaults(Memory, 53);
  Run(5);
  // The top bit of the word is masked off before the value is compared with 200.
  EXPECT_GT(Memory.RamWord(0x68) & 0x7FFF, 200);
  EXPECT_EQ(Memory.RamWord(0x29), Memory.EepromWord(0));
}

// Programming only clears bits: 0xF0 then 0x3C leaves 0xF0 & 0x3C = 0x30, and 0x0F then 0xFF
// leaves 0x0F. Erasing at 0x603F resets the whole 64-byte page 0x6000..0x603F to 0xFF.
TEST(SimFlash, WritesOnlyClearBitsAndEraseRestoresAPage) {
  TSimMemory m;
  const uint8_t a[2] = {0xF0, 0x0F};
  const uint8_t b[2] = {0x3C, 0xFF};
  m.ProgramFlash(0x6000, a, 2);
  m.ProgramFlash(0x6000, b, 2);
  EXPECT_EQ(m.Flash[0x6000], 0x30);
  EXPECT_EQ(m.Flash[0x6001], 0x0F);
  m.ErasePage(0x603F);
  EXPECT_EQ(m.Flash[0x6000], 0xFF);
  EXPECT_EQ(m.Flash[0x6040 - 1], 0xFF);
}

TEST(SimImage, RefusesForeignAndTruncatedFiles) {
  TTempDir dir;
  TSimMemory m;
  SimFillDefaults(m, 202);
  std::string error;
  ASSERT_TRUE(m.SaveImage(dir.File("a.img"), error));
  TSimMemory loaded;
  ASSERT_TRUE(loaded.LoadImage(dir.File("a.img"), error));
  EXPECT_EQ(loaded.Flash, m.Flash);
  EXPECT_EQ(loaded.Flash[0x6140], 202);

  // Truncating a valid image to 1000 bytes must be refused with an error that mentions the size;
  // the "hello" file is refused as well.
  std::filesystem::resize_file(dir.File("a.img"), 1000);
  EXPECT_FALSE(loaded.LoadImage(dir.File("a.img"), error));
  EXPECT_NE(error.find("size"), std::string::npos);
  std::ofstream(dir.File("b.img").c_str()) << "hello";
  EXPECT_FALSE(loaded.LoadImage(dir.File("b.img"), error));
  EXPECT_EQ(loaded.Flash[0x6140], 202) << "a refused image changes nothing";
}

TEST(SimBlocksTable, BlocksDoNotShareAPage) {
  const auto& blocks = SimBlocks();
  TSimMemory m;
  SimFillDefaults(m, 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(m.BlockValid(blocks[i])) << blocks[i].Name;
    // Every block must start on a 64-byte page boundary.
    EXPECT_EQ(blocks[i].Address % 64, 0u) << blocks[i].Name;
    if (i + 1 < blocks.size()) {
      // The end of a block includes 2 checksum bytes where it has them. For example, a record of
      // 100 bytes at 0 with a checksum ends at 102, which rounds up to 128, so the next block may
      // start no earlier than 128.
      uint32_t end = blocks[i].Address + blocks[i].RecordSize + (blocks[i].Checksummed ? 2 : 0);
      EXPECT_LE((end + 63) / 64 * 64, blocks[i + 1].Address) << blocks[i].Name;
    }
  }
}

}  // namespace

namespace {

// The station's receiver: a frame is answered only when whole, in time and with its checksum;
// anything else is dropped and the next frame is recognised all the same.
TEST(SimReceiver, AnswersWholeFramesAndResynchronises) {
  TSimMemory m;
  SimFillDefaults(m, 0);
  const Bytes eeprom = {0x04, 0x00, 0x02, 0xE3};  // read 2 EEPROM bytes at 0
  struct TCase {
    const char* Name;
    Bytes Stream;
    std::vector<double> Times;  // arrival of each byte; empty: all at 0
    int Answers;
  };
  // Takes `a` by value and returns it extended, so the shared `eeprom` frame is never modified.
  auto join = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<TCase> cases = {
      {"plain", eeprom, {}, 1},
      {"noise before", join({0x00, 0xFF, 0x99}, eeprom), {}, 1},
      {"bad header checksum, then a good frame", join({0x04, 0x00, 0x02, 0xE4}, eeprom), {}, 1},
      {"half a frame, a pause, a whole frame", join({0x04, 0x00}, eeprom), {0, 1, 200, 201, 202, 203}, 1},
      {"bytes too far apart", eeprom, {0, 100, 200, 300}, 0},
      {"write with a bad data checksum", {0x05, 0x10, 0x01, 0xF3, 0x42, 0x00}, {}, 0},
      {"write with a good data checksum", {0x05, 0x11, 0x01, 0xF2, 0x42, 0xA7}, {}, 1},
  };
  for (const auto& c : cases) {
    // A fresh station for each case keeps the receiver state separate, but all of them write into
    // the same memory `m`, which the checks after the loop rely on.
    TSimStation station(m);
    int answers = 0;
    for (size_t i = 0; i < c.Stream.size(); ++i) {
      TSimReply reply;
      // Without times every byte arrives at 0, so only the timed cases can test the gap between
      // bytes.
      if (station.Receive(c.Stream[i], c.Times.empty() ? 0 : c.Times[i], reply))
        ++answers;
    }
    EXPECT_EQ(answers, c.Answers) << c.Name;
  }
  // The write at 0x10 carries a bad data checksum and must leave the byte alone; the one at 0x11
  // is answered and programmed.
  EXPECT_NE(m.Eeprom[0x10], 0x42) << "a garbled write is not programmed";
  EXPECT_EQ(m.Eeprom[0x11], 0x42);
}

}  // namespace
