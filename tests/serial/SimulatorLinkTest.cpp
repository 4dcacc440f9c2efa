// The link against the simulator on a real pseudo-terminal: every block read and written, the
// setpoint block, and each injected fault as the program meets it.
#include "SerialTestSupport.h"

#include <functional>

namespace {

class SimulatorLinkTest : public TSimFixture {
protected:
  // Reads size bytes of FLASH from address in requests of at most 128 words.
  Bytes ReadFlashBytes(uint32_t address, size_t size) {
    Bytes out;
    while (out.size() < size) {
      int words = static_cast<int>(std::min<size_t>(128, (size - out.size() + 1) / 2));
      uint8_t buf[257];
      EXPECT_EQ(FLink->ReadFlash(address + out.size(), words, buf, 3), 0u);
      out.insert(out.end(), buf, buf + 2 * words);
    }
    out.resize(size);
    return out;
  }
  // The program's block writer: erase the pages, write pieces of 32 bytes.
  uint32_t WriteBlock(uint32_t address, const Bytes& image, int tries = 3) {
    for (uint32_t a = address; a < address + image.size(); a += 64)
      if (FLink->EraseFlash(a, tries) != 0)
        return 4;
    for (size_t off = 0; off < image.size(); off += 32) {
      int n = static_cast<int>(std::min<size_t>(32, image.size() - off));
      if (FLink->WriteFlash(address + off, n, image.data() + off, tries) != 0)
        return 8;
    }
    return 0;
  }
  // Puts a frame with a wrong header checksum on the line and waits until the station has
  // dropped it. The station serves the line in order, so by then it has sent or given up every
  // reply to an earlier request (a straggling one included), and the next request's purge
  // clears whatever of them is still unread.
  void WaitUntilEarlierRepliesAreOver() {
    const unsigned dropped = FServer->Counters().Dropped;
    const uint8_t wrongHeader[4] = {0x04, 0x00, 0x04, 0x00};  // the sum would be 0xED
    ASSERT_EQ(FLink->Port()->Write(wrongHeader, 4), 4);
    ASSERT_TRUE(WaitUntil([&] { return FServer->Counters().Dropped > dropped; }));
  }
  static bool ChecksumGood(const Bytes& block, size_t record) {
    uint16_t stored = block[record] | (block[record + 1] << 8);
    return stored == RecordChecksum(block.data(), record);
  }
};

TEST_F(SimulatorLinkTest, EveryBlockReadsValidAndTakesARewrite) {
  StartSim();
  for (const auto& b : SimBlocks()) {
    const size_t size = b.RecordSize + (b.Checksummed ? 2 : 0);
    Bytes block = ReadFlashBytes(b.Address, size);
    if (b.Checksummed)
      EXPECT_TRUE(ChecksumGood(block, b.RecordSize)) << b.Name;
    // Change the record, seal it again, write it and read it back.
    Bytes changed = block;
    changed[0] ^= 0x01;
    if (b.Checksummed) {
      uint16_t cs = RecordChecksum(changed.data(), b.RecordSize);
      changed[b.RecordSize] = cs & 0xFF;
      changed[b.RecordSize + 1] = cs >> 8;
    }
    ASSERT_EQ(WriteBlock(b.Address, changed), 0u) << b.Name;
    EXPECT_EQ(ReadFlashBytes(b.Address, size), changed) << b.Name;
  }
}

TEST_F(SimulatorLinkTest, FreshStationHoldsTheDefaultSettings) {
  TSimOptions options;
  options.SyncMode = 53;
  StartSim(options);
  Bytes kf = ReadFlashBytes(0x7480, 14);
  EXPECT_EQ(kf[0] | kf[1] << 8, 1152);
  EXPECT_EQ(kf[2] | kf[3] << 8, 9424);
  EXPECT_EQ(kf[4] | kf[5] << 8, 25000);
  EXPECT_EQ(kf[6] | kf[7] << 8, 859);
  Bytes sync = ReadFlashBytes(0x6140, 8);
  EXPECT_EQ(sync[0], 53);
  EXPECT_EQ(sync[1], 53 ^ 0xE5);
  Bytes meter = ReadFlashBytes(0x6100, 12);
  EXPECT_EQ(meter[0] | meter[1] << 8, 3200);
  Bytes info = ReadFlashBytes(0x7300, 80);
  EXPECT_EQ(Bytes(info.begin() + 28, info.begin() + 31), (Bytes{0xD1, 0xCA, 0xC7})) << "\"СКЗ\" in code page 1251";
  EXPECT_EQ(std::string(info.begin() + 4, info.begin() + 12), "00012345");

  uint8_t e[17];
  ASSERT_EQ(FLink->ReadEeprom(0, 16, e, 3), 0u);
  EXPECT_EQ(e[0] | e[1] << 8, 284) << "10 A";
  for (int i : {0, 4, 8}) {
    EXPECT_EQ(e[i + 2], e[i] ^ 0xE5);
    EXPECT_EQ(e[i + 3], e[i + 1] ^ 0xA3);
  }
  EXPECT_EQ(e[14], e[12] ^ 0xE5);
  EXPECT_EQ(e[15], 0xA3);
}

TEST_F(SimulatorLinkTest, MonitoringCycleReadsSucceed) {
  StartSim();
  uint8_t b[121];  // the last reply's checksum byte lands at 120
  EXPECT_EQ(FLink->ReadEeprom(0, 16, b, 3), 0u);
  EXPECT_EQ(FLink->ReadRam(0x40, 32, b, 3), 0u);
  EXPECT_EQ(FLink->ReadRam(0x80, 16, b + 64, 3), 0u);
  EXPECT_EQ(FLink->ReadRam(0x1A, 10, b + 100, 3), 0u);
  EXPECT_EQ(FLink->FailCount, -100);
}

// Fault flags raised on the control socket reach the program in the RAM it reads.
TEST_F(SimulatorLinkTest, RaisedFaultFlagsAreReadFromRam) {
  StartSim();
  uint8_t ram[0x81] = {};  // the last reply's checksum byte lands at 0x80
  auto read = [&] {
    ASSERT_EQ(FLink->ReadRam(0x40, 32, ram + 0x40, 3), 0u);
    ASSERT_EQ(FLink->ReadRam(0x1A, 10, ram + 0x1A, 3), 0u);
  };
  ASSERT_EQ(Sim("flag all on"), "ok");
  read();
  EXPECT_EQ(ram[0x4F] & 0x7F, 0x7F);
  EXPECT_EQ(ram[0x6E] & 0x3F, 0x3F);
  EXPECT_TRUE(ram[0x69] & 0x80);
  EXPECT_TRUE(ram[0x1B] & 0x20);
  EXPECT_NE(ram[0x21], 0);
  EXPECT_NE(Sim("status").find(" flag=safe-mode"), std::string::npos);

  ASSERT_EQ(Sim("flag sensor-fault off"), "ok");
  read();
  EXPECT_EQ(ram[0x4F] & 0x7F, 0x7E);
  ASSERT_EQ(Sim("clear"), "ok");
  read();
  EXPECT_EQ(ram[0x4F] & 0x7F, 0);
  EXPECT_EQ(ram[0x6E] & 0x01, 0);
  EXPECT_EQ(ram[0x21], 0);

  for (const char* wrong : {"flag", "flag nosuch on", "flag all maybe"})
    EXPECT_EQ(Sim(wrong).rfind("error: ", 0), 0u) << wrong;
}

TEST_F(SimulatorLinkTest, InjectedFaultsFailTheRequestTheyHit) {
  StartSim();
  uint8_t buf[40];
  const uint8_t data[4] = {0x00, 0x0F, 0xF0, 0x55};
  struct TCase {
    const char* Command;
    std::function<uint32_t()> Request;
  };
  const std::vector<TCase> cases = {
      {"fault silence", [&] { return FLink->ReadEeprom(0, 4, buf, 2); }},
      {"fault bad-checksum", [&] { return FLink->ReadRam(0x40, 4, buf, 2); }},
      {"fault slow", [&] { return FLink->ReadEeprom(0, 4, buf, 2); }},
      {"fault bad-ack", [&] { return FLink->WriteEeprom(0x40, 4, data, 2); }},
      {"fault write-fail", [&] { return FLink->WriteFlash(0x6200, 4, data, 2); }},
      {"fault erase-fail", [&] { return FLink->EraseFlash(0x7800, 2); }},
      {"disconnect", [&] { return FLink->ReadFlash(0x6000, 4, buf, 2); }},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Sim(c.Command), "ok");
    EXPECT_EQ(c.Request(), 0xFFFFu) << c.Command;
    ASSERT_EQ(Sim("clear"), "ok");
    WaitUntilEarlierRepliesAreOver();
    EXPECT_EQ(c.Request(), 0u) << c.Command << " cleared";
  }
}

TEST_F(SimulatorLinkTest, FailedProgrammingLeavesMemoryAsItWas) {
  StartSim();
  Bytes before = ReadFlashBytes(0x7800, 64);
  ASSERT_EQ(Sim("fault erase-fail"), "ok");
  EXPECT_EQ(FLink->EraseFlash(0x7800, 1), 0xFFFFu);
  ASSERT_EQ(Sim("fault write-fail"), "ok");
  const uint8_t zeros[32] = {};
  EXPECT_EQ(FLink->WriteFlash(0x7800, 32, zeros, 1), 0xFFFFu);
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(ReadFlashBytes(0x7800, 64), before);
}

TEST_F(SimulatorLinkTest, CountedFaultIsOutlastedByTheTries) {
  StartSim();
  uint8_t buf[8];
  ASSERT_EQ(Sim("fault bad-checksum 2"), "ok");
  EXPECT_EQ(FLink->ReadEeprom(0, 4, buf, 3), 0u);
  ASSERT_EQ(Sim("fault silence 3"), "ok");
  EXPECT_EQ(FLink->ReadEeprom(0, 4, buf, 3), 0xFFFFu);
  EXPECT_EQ(FLink->ReadEeprom(0, 4, buf, 3), 0u) << "the fault is used up";
}

TEST_F(SimulatorLinkTest, ReconnectedStationAnswersAgain) {
  StartSim();
  uint8_t buf[8];
  ASSERT_EQ(Sim("disconnect"), "ok");
  EXPECT_EQ(FLink->ReadEeprom(0, 2, buf, 2), 0xFFFFu);
  ASSERT_EQ(Sim("reconnect"), "ok");
  EXPECT_EQ(FLink->ReadEeprom(0, 2, buf, 1), 0u);
}

TEST_F(SimulatorLinkTest, PowerCutDuringAWriteLeavesABlockWhoseChecksumFails) {
  StartSim();
  const uint32_t regulators = 0x6040;
  Bytes good = ReadFlashBytes(regulators, 28);
  ASSERT_TRUE(ChecksumGood(good, 26));
  Bytes image = good;
  image.resize(32, 0);  // the write piece carries filler after the record
  image[0] ^= 0x03;
  uint16_t cs = RecordChecksum(image.data(), 26);
  image[26] = cs & 0xFF;
  image[27] = cs >> 8;

  ASSERT_EQ(FLink->EraseFlash(regulators, 1), 0u);
  ASSERT_EQ(Sim("cut 12"), "ok");
  EXPECT_EQ(FLink->WriteFlash(regulators, 32, image.data(), 1), 0xFFFFu) << "the station died before acknowledging";
  Bytes after = ReadFlashBytes(regulators, 28);
  EXPECT_FALSE(ChecksumGood(after, 26));
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 12), Bytes(image.begin(), image.begin() + 12));
  EXPECT_EQ(after[12], 0xFF) << "the rest stays erased";

  // The station reports the damaged settings in RAM (byte 0x1B, bit 5) once it has looked.
  ASSERT_TRUE(WaitUntil([&] {
    return FServer->WithMemory([](TSimMemory& m, TSimPhysics&) { return (m.Ram[0x1B] & 0x20) != 0; });
  }));
  uint8_t ram[21];
  ASSERT_EQ(FLink->ReadRam(0x1A, 10, ram, 3), 0u);
  EXPECT_TRUE(ram[1] & 0x20);

  // A complete rewrite repairs it.
  ASSERT_EQ(WriteBlock(regulators, image), 0u);
  EXPECT_TRUE(ChecksumGood(ReadFlashBytes(regulators, 28), 26));
}

TEST_F(SimulatorLinkTest, CorruptedBlockFailsItsChecksum) {
  StartSim();
  for (const char* name : {"kfvu", "codes3", "info2"}) {
    const TSimBlock* b = FindSimBlock(name);
    ASSERT_EQ(Sim(std::string("corrupt ") + name), "ok");
    EXPECT_FALSE(ChecksumGood(ReadFlashBytes(b->Address, b->RecordSize + 2), b->RecordSize)) << name;
  }
  EXPECT_NE(Sim("corrupt user").rfind("error", 0), std::string::npos) << "the user text has no checksum";
}

TEST_F(SimulatorLinkTest, WritesReachTheImageFile) {
  TSimOptions options;
  options.ImagePath = FDir.File("station.img");
  StartSim(options);
  const uint8_t setpoint[4] = {0x00, 0x01, 0xE5, 0xA2};
  ASSERT_EQ(FLink->WriteEeprom(0, 4, setpoint, 3), 0u);
  TSimMemory saved;
  std::string error;
  ASSERT_TRUE(saved.LoadImage(options.ImagePath, error)) << error;
  EXPECT_EQ(saved.EepromWord(0), 0x0100);

  // A restarted simulator starts from the image.
  StopSim();
  StartSim(options);
  uint8_t e[5];
  ASSERT_EQ(FLink->ReadEeprom(0, 4, e, 3), 0u);
  EXPECT_EQ(Bytes(e, e + 4), Bytes(setpoint, setpoint + 4));
}

TEST_F(SimulatorLinkTest, PacedRepliesTakeAtLeastTheirWireTime) {
  TSimOptions options;
  options.Paced = true;
  StartSim(options);
  uint8_t buf[65];
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(FLink->ReadRam(0x40, 32, buf, 3), 0u);
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(us, static_cast<long>(69 * kSimByteTimeMs * 1000 * 0.95));  // 4 request + 65 reply bytes
}

TEST_F(SimulatorLinkTest, PacedMonitoringRepliesCostAFewReadCallsEach) {
  // The station sends its replies byte by byte at the line speed (136 bytes for the cycle's
  // four reads); the port gathers them instead of waking for each. The station answers from its
  // own thread here, which a loaded machine may hold back past a time-out: such a try is not
  // counted, only the calls of the one that took its reply in.
  TSimOptions options;
  options.Paced = true;
  StartSim(options, /*onOwnThread=*/true);
  auto* port = dynamic_cast<TSerialPort*>(FLink->Port());
  ASSERT_NE(port, nullptr);
  uint8_t buf[65];
  const std::function<uint16_t()> reads[] = {
      [&] { return FLink->ReadEeprom(0, 16, buf, 1); }, [&] { return FLink->ReadRam(0x40, 32, buf, 1); },
      [&] { return FLink->ReadRam(0x80, 16, buf, 1); }, [&] { return FLink->ReadRam(0x1A, 10, buf, 1); }};
  uint64_t calls = 0;
  for (const auto& read : reads) {
    bool taken = false;
    for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
      FLink->FailCount = 0;  // a try lost to the machine's load must not lock the link out
      const uint64_t mark = port->ReadSystemCalls();
      taken = read() == 0;
      if (taken) calls += port->ReadSystemCalls() - mark;
    }
    ASSERT_TRUE(taken);
  }
  EXPECT_LE(calls, 32u);
}

}  // namespace
