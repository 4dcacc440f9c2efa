// The blocks the main window reads and writes itself, against station memory set up for each
// case: the block checksum, the damaged-block mask, the identity texts in code page 1251 with
// their stated lengths, and the user and terminal texts.
#include "MainTestSupport.h"
#include "system/Codec1251.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TBlocksTest : public TMainFixture {
protected:
  // Each case starts from a running simulator and an open port at full access, because the block
  // writers are full access's. The monitor tables are put into edit state first, which the readers
  // find and leave as they are.
  void SetUp() override {
    TMainFixture::SetUp();
    StartSim();
    FMain->AccessLevel = 0;  // the block writers are full access's
    FMain->Link().PortNumber = 9;
    ASSERT_EQ(FMain->Link().OpenPort(), 0);
    FMain->EditMonitorTables();
  }

  // Stores a record (and its checksum) as the station holds it.
  void Store(const char* block, const Bytes& record) {
    // The record goes in through the simulator's memory callback so the block lands at its own
    // address with its checksum. An unknown block name fails the assertion inside the callback.
    FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
      const TSimBlock* b = FindSimBlock(block);
      ASSERT_NE(b, nullptr);
      m.StoreBlock(*b, record);
    });
  }
  // Copies raw flash bytes from the simulated station, checksum bytes included when the size
  // covers them, so tests can check the exact stored layout.
  Bytes Flash(uint32_t address, size_t size) {
    return FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
      return Bytes(m.Flash.begin() + address, m.Flash.begin() + address + size);
    });
  }

  // An information record: type code, modules, serial, case type, date digits, designation, case code.
  static Bytes InfoRecord(int typeCode, int modules, const std::string& serial, const std::string& caseType,
                          const std::string& date, const std::string& designation, int caseCode) {
    // Layout traced by the offsets below: two 16-bit little-endian codes at 0 and 2, serial 8
    // bytes at 4, case type 8 at 12, date digits 8 at 20, designation 32 at 28, case code at 60.
    // All other bytes stay zero.
    Bytes r(78, 0);
    r[0] = uint8_t(typeCode), r[1] = uint8_t(typeCode >> 8);
    r[2] = uint8_t(modules), r[3] = uint8_t(modules >> 8);
    // Copies at most the field's size in code page 1251, so longer texts are cut and shorter ones
    // leave zeros behind them.
    auto put = [&](int at, int size, const std::string& utf8) {
      const QByteArray bytes = StringToCp1251(String::fromStdString(utf8));
      for (int i = 0; i < size && i < bytes.size(); ++i) r[size_t(at + i)] = uint8_t(bytes[i]);
    };
    put(4, 8, serial);
    put(12, 8, caseType);
    put(20, 8, date);
    put(28, 32, designation);
    r[60] = uint8_t(caseCode), r[61] = uint8_t(caseCode >> 8);
    return r;
  }
};

// The checksum is the 16-bit sum of the record bytes XORed with 0xA3E5. It is stored low byte
// first right after the record, as the sealed zeros show: twelve zeros sum to 0, giving 0xA3E5
// stored as E5 A3.
TEST(BlockChecksum, SumOfTheRecordBytesXorA3E5) {
  const uint8_t zeros[12] = {};
  EXPECT_EQ(BlockChecksum(zeros, 12), 0xA3E5);
  const uint8_t sealedZeros[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE5, 0xA3};
  EXPECT_TRUE(BlockChecksumMatches(sealedZeros, 12));
  // The sum wraps at 16 bits: 300 bytes of 0xFF sum to 0x12AD4.
  std::vector<uint8_t> ff(302, 0xFF);
  // 300 x 0xFF = 76500 = 0x12AD4; only 0x2AD4 survives the 16-bit wrap before the XOR.
  EXPECT_EQ(BlockChecksum(ff.data(), 300), uint16_t(0x2AD4 ^ 0xA3E5));
  ff[300] = uint8_t((0x2AD4 ^ 0xA3E5) & 0xFF);
  ff[301] = uint8_t((0x2AD4 ^ 0xA3E5) >> 8);
  EXPECT_TRUE(BlockChecksumMatches(ff.data(), 300));
  // Flipping one bit of the stored high byte must make the match fail.
  ff[301] ^= 1;
  EXPECT_FALSE(BlockChecksumMatches(ff.data(), 300));
}

TEST_F(TBlocksTest, CoefficientsAreScaledAndPutIntoTheMonitorTable) {
  // Little-endian pairs: 80 04 = 1152, D0 24 = 9424, A8 61 = 25000, 5B 03 = 859. KfI is
  // 1152/32768, KfU is 9424/131072, KfP is 25000/65536 x 0.001, and maxI is 859 x KfI.
  Store("kfvu", {0x80, 0x04, 0xD0, 0x24, 0xA8, 0x61, 0x5B, 0x03, 1, 2, 3, 4});  // 1152, 9424, 25000, 859
  // A value the read must overwrite, so the check does not pass on an untouched field.
  FMain->KfI = 1;
  ASSERT_EQ(FMain->ReadKfVU(0), kBlockDone);
  EXPECT_FLOAT_EQ(FMain->KfI, 0.03515625f);
  EXPECT_FLOAT_EQ(FMain->KfU, 9424.0f / 131072.0f);
  EXPECT_FLOAT_EQ(FMain->KfP, 25000.0f / 65536.0f * 0.001f);
  EXPECT_FLOAT_EQ(FMain->maxI, 859.0f * 0.03515625f);
  EXPECT_NEAR(FMain->tMon->FieldByName(U("KfU"))->GetAsFloat(), 0.0719, 1e-4);
  // The table holds KfP x 1000: 0.000381 shows as 0.3815.
  EXPECT_NEAR(FMain->tMon->FieldByName(U("KfP"))->GetAsFloat(), 0.3815, 1e-4);
  EXPECT_EQ(FMain->tMon->GetState(), dsEdit) << "left in edit state for the cycle";

  // Another block: the factors follow it; a bad checksum brings the defaults back.
  Store("kfvu", {0x00, 0x10, 0x00, 0x20, 0x00, 0x40, 0x64, 0x00, 0, 0, 0, 0});
  ASSERT_EQ(FMain->ReadKfVU(0), kBlockDone);
  EXPECT_FLOAT_EQ(FMain->KfI, 0.125f);
  EXPECT_FLOAT_EQ(FMain->maxI, 12.5f);
  Sim("corrupt kfvu");
  // Switched off on purpose: the corrupt block is still reported as bad, and the bad block
  // switches checking back on.
  FMain->BlockCheckEnabled = 0;
  EXPECT_EQ(FMain->ReadKfVU(0), kBlockChecksumBad);
  EXPECT_FLOAT_EQ(FMain->KfI, 0.03515625f);
  EXPECT_FLOAT_EQ(FMain->KfU, 0.071899407f);
  EXPECT_EQ(FMain->BadBlockMask, kBadUpperLevelCoefficients);
  EXPECT_EQ(FMain->BlockCheckEnabled, 1);
}

// A reader sets its bit on a bad checksum, clears it on a good one and leaves it on a failed read.
TEST_F(TBlocksTest, EachReaderKeepsItsOwnBitOfTheDamagedBlockMask) {
  const struct {
    const char* Block;
    uint32_t Bit;
    std::function<int()> Read;
  } cases[] = {
      {"kfvu", kBadUpperLevelCoefficients, [] { return FMain->ReadKfVU(0); }},
      {"regs", kBadSyncMode, [] { return FMain->ReadSyncMode(0); }},
      {"cee", kBadMeter, [] { return FMain->ReadMeterConstant(0); }},
      {"info0", 0x200, [] { return FMain->ReadStationInfo(0); }},
      {"info1", 0x400, [] { return FMain->ReadStationInfo(1); }},
      {"info2", 0x800, [] { return FMain->ReadStationInfo(2); }},
  };
  for (const auto& c : cases) {
    // A bit that belongs to no block here, to show each reader changes only its own bit.
    FMain->BadBlockMask = 0x10000;  // a bit of no block here: never touched
    // The intact record is saved before corruption so it can be stored again for the good-read
    // step.
    const Bytes good = Flash(FindSimBlock(c.Block)->Address, FindSimBlock(c.Block)->RecordSize);
    Sim(std::string("corrupt ") + c.Block);
    EXPECT_EQ(c.Read(), kBlockChecksumBad) << c.Block;
    EXPECT_EQ(FMain->BadBlockMask, 0x10000 | c.Bit) << c.Block;
    // One spoilt reply with a single try per request makes the read fail outright rather than read
    // a bad checksum.
    Sim("fault bad-checksum 1");
    FMain->Link().NumRp = 1;
    EXPECT_EQ(c.Read(), kBlockReadFailed) << c.Block;
    EXPECT_EQ(FMain->BadBlockMask, 0x10000 | c.Bit) << c.Block << ": a failed read leaves the bit";
    // Retries are restored so the good read below is not hit by the remaining fault setting.
    FMain->Link().NumRp = 3;
    Store(c.Block, good);
    EXPECT_EQ(c.Read(), kBlockDone) << c.Block;
    EXPECT_EQ(FMain->BadBlockMask, 0x10000u) << c.Block;
  }
}

TEST_F(TBlocksTest, SyncModeAndMeterConstantComeFromTheirBlocks) {
  // The sync mode is the first byte, 202. The meter constant is 10 27, little-endian 10000.
  Store("regs", {202, 1, 2, 3, 4, 5});
  Store("cee", {0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(FMain->ReadSyncMode(0), kBlockDone);
  ASSERT_EQ(FMain->ReadMeterConstant(0), kBlockDone);
  EXPECT_EQ(FMain->SyncMode, 202);
  EXPECT_EQ(FMain->MeterConstant, 10000);
  // Failed reads: the mode stays as it was, the meter constant falls back to 3200.
  Sim("fault bad-checksum on");
  FMain->Link().NumRp = 1;
  EXPECT_EQ(FMain->ReadSyncMode(0), kBlockReadFailed);
  EXPECT_EQ(FMain->ReadMeterConstant(0), kBlockReadFailed);
  EXPECT_EQ(FMain->SyncMode, 202);
  EXPECT_EQ(FMain->MeterConstant, 3200);
}

struct TInfoCase {
  const char* What;
  Bytes Record;
  const char* Description;
};

TEST_F(TBlocksTest, TheStationDescriptionShowsOnlyWhatIsSet) {
  // Zero, blank or "-1" serials, blank case types and zero codes are left out. Date digits
  // DDMMYYYY are shown as DD.MM.YYYY, and lines are joined by CR with a leading blank.
  const TInfoCase cases[] = {
      {"everything", InfoRecord(7, 2, "00012345", "IP54", "15032024", "СКЗ-ВЕРНОК-3,0-48-У1", 4),
       " Зав. №: 00012345\r Дата выпуска: 15.03.2024\r Тип корпуса: IP54\r Число модулей: 2\r Код типа станции: 7\r Код корпуса: 4"},
      {"blank serial", InfoRecord(0, 0, "        ", "", "01022023", "СКЗ", 0), " Дата выпуска: 01.02.2023"},
      {"serial -1", InfoRecord(0, 0, "-1", "", "", "СКЗ", 0), ""},
      {"serial 0", InfoRecord(0, 0, "00000000", "  ", "", "СКЗ", 0), ""},
      {"no date", InfoRecord(3, 0, "12", "", "", "СКЗ", 0), " Зав. №: 12\r Код типа станции: 3"},
      {"case type of blanks", InfoRecord(0, 1, "", "        ", "", "СКЗ", 9), " Число модулей: 1\r Код корпуса: 9"},
      {"Cyrillic case type", InfoRecord(0, 0, "", "Шкаф", "", "СКЗ", 0), " Тип корпуса: Шкаф"},
  };
  for (const TInfoCase& c : cases) {
    Store("info0", c.Record);
    ASSERT_EQ(FMain->ReadStationInfo(0), kBlockDone) << c.What;
    EXPECT_EQ(FMain->lInfSt->GetCaption(), U(c.Description)) << c.What;
  }
}

TEST_F(TBlocksTest, IdentityTextsKeepTheirStatedLengths) {
  // A designation of all 32 characters with no terminating zero, and an 8-character serial
  // followed directly by the case type.
  const std::string designation = "ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ";
  // 32 one-byte Cyrillic letters fill the designation with no zero, so the reader must stop at its
  // stated length. The serial runs straight into the case type.
  Store("info0", InfoRecord(1, 0, "87654321", "ABCDEFGH", "31122025", designation, 0));
  ASSERT_EQ(FMain->ReadStationInfo(0), kBlockDone);
  const TUnitInfo& info = FMain->UnitInfo[0];
  EXPECT_EQ(info.TypeName, U(designation.c_str()));
  EXPECT_EQ(FMain->lTyp->GetCaption(), U(designation.c_str()));
  EXPECT_EQ(info.SerialNumber, U("87654321"));
  EXPECT_EQ(info.CaseType, U("ABCDEFGH"));
  EXPECT_EQ(info.MadeDate, U("31.12.2025"));
}

TEST_F(TBlocksTest, TheStationTypeIsShownAndLookedUpWithoutItsPadding) {
  // The designation is stored padded with blanks. The record keeps the padding, while the shown
  // and looked-up type are trimmed.
  Store("info0", InfoRecord(7, 0, "", "", "", "СКЗ-ВЕРНОК-3,0-48-У1            ", 0));
  ASSERT_EQ(FMain->ReadStationInfo(0), kBlockDone);
  EXPECT_EQ(FMain->UnitInfo[0].TypeName, U("СКЗ-ВЕРНОК-3,0-48-У1            ")) << "kept as stored, for a rewrite";
  EXPECT_EQ(FMain->StationType(), U("СКЗ-ВЕРНОК-3,0-48-У1"));
  EXPECT_EQ(FMain->lTyp->GetCaption(), U("СКЗ-ВЕРНОК-3,0-48-У1"));
}

TEST_F(TBlocksTest, AModuleShowsItsDesignationAboveItsDescription) {
  Store("info1", InfoRecord(3, 0, "00000777", "", "", "МСКЗ-1,5-48   ", 0));
  ASSERT_EQ(FMain->ReadStationInfo(1), kBlockDone);
  EXPECT_EQ(FMain->lInfMod1->GetCaption(), U(" МСКЗ-1,5-48\r Зав. №: 00000777\r Код типа станции: 3"));
  // A module without a designation (blanks count as none) leaves the text as it was.
  for (const char* designation : {"", "        "}) {
    // A new serial and type code with no designation must not replace the module's earlier text.
    Store("info1", InfoRecord(5, 0, "1", "", "", designation, 0));
    ASSERT_EQ(FMain->ReadStationInfo(1), kBlockDone);
    EXPECT_EQ(FMain->lInfMod1->GetCaption(), U(" МСКЗ-1,5-48\r Зав. №: 00000777\r Код типа станции: 3"));
  }
  EXPECT_EQ(FMain->lInfSt->GetCaption(), String()) << "module blocks leave the station's text alone";
}

TEST_F(TBlocksTest, StationInfoWrittenIsReadBackTheSame) {
  for (int n = 0; n < 3; ++n) {
    TUnitInfo& info = FMain->UnitInfo[size_t(n)];
    info.TypeName = U("СКЗ-ВЕРНОК-5,0-96");
    info.SerialNumber = U("00099") + String::number(n);
    info.CaseType = U("Шкаф-1");
    info.MadeDate = U("07.11.2026");
    info.StationTypeCode = 12;
    info.ModuleCount = 2 - n;
    info.CaseCode = 300 + n;
    ASSERT_EQ(FMain->WriteStationInfo(n), kBlockDone);
    // Reads 80 bytes: the 78-byte record and its two checksum bytes. Each unit's block lies 128
    // bytes after the previous one.
    const Bytes block = Flash(0x7300 + 128u * uint32_t(n), 80);
    // The date "07.11.2026" is stored as digits without the dots.
    EXPECT_EQ(Bytes(block.begin() + 20, block.begin() + 28), (Bytes{'0', '7', '1', '1', '2', '0', '2', '6'}));
    // Bytes 62 to 77 are left as zeros by the writer.
    EXPECT_EQ(Bytes(block.begin() + 62, block.begin() + 78), Bytes(16, 0));
    EXPECT_TRUE(BlockChecksumMatches(block.data(), 78));
    // Clears the unit record so the read-back below has to fill every field itself.
    info = TUnitInfo();
    ASSERT_EQ(FMain->ReadStationInfo(n), kBlockDone);
    EXPECT_EQ(info.TypeName, U("СКЗ-ВЕРНОК-5,0-96"));
    EXPECT_EQ(info.SerialNumber, U("00099") + String::number(n));
    EXPECT_EQ(info.CaseType, U("Шкаф-1"));
    EXPECT_EQ(info.MadeDate, U("07.11.2026"));
    EXPECT_EQ(info.ModuleCount, 2 - n);
    EXPECT_EQ(info.CaseCode, 300 + n);
  }
  // Texts longer than their fields are cut to them.
  FMain->UnitInfo[0].SerialNumber = U("1234567890");
  ASSERT_EQ(FMain->WriteStationInfo(0), kBlockDone);
  ASSERT_EQ(FMain->ReadStationInfo(0), kBlockDone);
  EXPECT_EQ(FMain->UnitInfo[0].SerialNumber, U("12345678"));
}

TEST_F(TBlocksTest, AWriterStopsAtTheFirstFailedRequest) {
  FMain->Link().NumRp = 1;
  // With one try, a failed erase ends the write before any write request. The next writer fails at
  // its write step, and the counter shows no write reached the station.
  Sim("fault erase-fail 1");
  EXPECT_EQ(FMain->WriteStationInfo(0), kBlockEraseFailed);
  Sim("fault write-fail 1");
  EXPECT_EQ(FMain->WriteTerminalInfo(U("x")), kBlockWriteFailed);
  EXPECT_EQ(FServer->Counters().Writes, 0u);
}

TEST_F(TBlocksTest, TheUserTextIsShownInLinesOfTwenty) {
  const struct {
    std::string Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {std::string(45, 'a'), {std::string(20, 'a'), std::string(20, 'a'), "aaaaa"}},
      {"", {}},
      {"Привет", {"Привет"}},
      {std::string(2048, 'z'), std::vector<std::string>(103, std::string(20, 'z'))},
  };
  for (const auto& c : cases) {
    // Written and then read back, so the lines come from the station and not from the value just
    // set.
    ASSERT_EQ(FMain->WriteUserInfo(String::fromStdString(c.Text)), kBlockDone);
    // A stale line must be replaced, not appended to, by the read.
    FMain->mInfP->GetLines()->Add(U("stale"));
    ASSERT_EQ(FMain->ReadUserInfo(), kBlockDone);
    std::vector<std::string> lines;
    for (int i = 0; i < FMain->mInfP->GetLines()->GetCount(); ++i) lines.push_back(FMain->mInfP->GetLines()->Get(i).toStdString());
    std::vector<std::string> expected = c.Lines;
    // 2048 = 102 x 20 + 8, so the 103rd line holds 8 characters.
    if (c.Text.size() == 2048) expected.back() = std::string(8, 'z');  // 2048 = 102 x 20 + 8
    EXPECT_EQ(lines, expected) << c.Text.size();
    EXPECT_EQ(FMain->UserText.toStdString(), c.Text);
  }
}

TEST_F(TBlocksTest, AFailedTextReadKeepsTheTextItHad) {
  ASSERT_EQ(FMain->ReadUserInfo(), kBlockDone);
  ASSERT_EQ(FMain->ReadTerminalInfo(), kBlockDone);
  const String user = FMain->UserText;
  const String terminal = FMain->TerminalText;
  // The texts must be non-empty so that keeping them is shown, not merely an empty text staying
  // empty.
  ASSERT_FALSE(user.isEmpty());
  FMain->Link().NumRp = 1;
  Sim("fault bad-checksum on");
  EXPECT_EQ(FMain->ReadUserInfo(), kBlockReadFailed);
  EXPECT_EQ(FMain->ReadTerminalInfo(), kBlockReadFailed);
  EXPECT_EQ(FMain->UserText, user);
  EXPECT_EQ(FMain->TerminalText, terminal);
}

TEST_F(TBlocksTest, TheTerminalTextIsWrittenInCp1251AndCutAt160) {
  // The text runs past 160 bytes, so the cut is exercised. The 192 bytes read back cover the 160
  // text bytes and 32 more, which must be zero.
  const std::string text = "Служба эксплуатации, тел. 22-33-44 " + std::string(200, '.');
  ASSERT_EQ(FMain->WriteTerminalInfo(String::fromStdString(text)), kBlockDone);
  const Bytes stored = Flash(0x74C0, 192);
  const QByteArray expected = StringToCp1251(String::fromStdString(text)).left(160);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 160), Bytes(expected.begin(), expected.end()));
  EXPECT_EQ(Bytes(stored.begin() + 160, stored.end()), Bytes(32, 0));
  ASSERT_EQ(FMain->ReadTerminalInfo(), kBlockDone);
  EXPECT_EQ(FMain->TerminalText, Cp1251ToString(expected));
}

}  // namespace
