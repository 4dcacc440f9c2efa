// The settings window's block readers against the station simulator's memory: each block's
// decoding of known bytes, the damaged-block bits (a bad checksum sets them and
// BlockCheckEnabled, a good read clears them, a failed read leaves them), the status panels
// of the read buttons, and the read of everything.
#include "SettingsLinkSupport.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <cmath>

namespace {

// The link fixture provides the windows, the simulator commands (Sim) and the helpers that store
// blocks and texts in the simulator's memory.
class FlashReadTest : public TSettingsLinkFixture {};

// A record of size bytes with the given little-endian words and bytes.
struct TRecordBuilder {
  // Bytes start at zero, so any word not set reads as 0.
  explicit TRecordBuilder(size_t size) : Bytes(size, 0) {}
  // Writes the low byte first. A negative value keeps its low 16 bits in two's complement, so -5
  // becomes 0xFB 0xFF. at + 1 must lie inside the record.
  TRecordBuilder& Word(size_t at, int value) {
    Bytes[at] = static_cast<uint8_t>(value & 0xFF);
    Bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    return *this;
  }
  TRecordBuilder& Byte(size_t at, uint8_t value) {
    Bytes[at] = value;
    return *this;
  }
  Bytes Bytes;
};

// Reads a memory-table field as a double.
double Value(TMemTableEh* t, const char* field) { return t->FieldByName(QString::fromLatin1(field))->GetAsFloat(); }

TEST_F(FlashReadTest, MeasurerCorrectionDecodesBothCopiesThroughTheCurrentAndVoltageFactors) {
  // -28 x KfI = -0.984375; gains in 1/32768; the temperature offset is a plain signed word.
  StoreBlock("korizm", TRecordBuilder(18).Word(0, 0xFFE4).Word(2, 16384).Word(4, 100).Word(6, 65535)
                           .Word(8, 32768).Word(10, -5).Word(12, 1).Bytes);
  // The factory copy: 28 x KfI = 0.984375, and 32768 gives a gain of 1.
  StoreBlock("korizm2", TRecordBuilder(18).Word(0, 28).Word(2, 32768).Bytes);
  TMemTableEh* working = FWindows->Flash->mtKorIzm;
  TMemTableEh* factory = FWindows->Flash->mtKorIzm2;
  ASSERT_EQ(FWindows->Flash->ReadKorIzm(0), kBlockDone);
  const float kfU = FMain->KfU;
  struct TCase {
    const char* Field;
    double Expected;
  };
  for (const TCase& c : std::vector<TCase>{{"Z1", -0.984375}, {"Z2", 0.5}, {"Z3", double(100.0f * kfU)},
                                           {"Z4", double(65535.0f / 32768.0f)}, {"Z5", 1.0}, {"Z6", -5.0},
                                           {"Z7", double(1.0f / 32768.0f)}})
    EXPECT_EQ(Value(working, c.Field), c.Expected) << c.Field;
  // Reading the working copy leaves the factory table untouched.
  EXPECT_TRUE(factory->FieldByName(QStringLiteral("Z1"))->IsNull()) << "only the selected copy changes";
  ASSERT_EQ(FWindows->Flash->ReadKorIzm(kFactoryCopyOffset), kBlockDone);
  EXPECT_EQ(Value(factory, "Z1"), 0.984375);
  EXPECT_EQ(Value(factory, "Z2"), 1.0);
  EXPECT_EQ(Value(working, "Z1"), -0.984375);
  // Both readers leave their tables posted.
  EXPECT_EQ(working->GetState(), dsBrowse);
  EXPECT_EQ(factory->GetState(), dsBrowse);
}

TEST_F(FlashReadTest, RegulatorsDecodeEveryWordWithItsScale) {
  // Raw words: Z1, Z5, Z7 and Z9. Z2 is scaled by KfI. Z3, Z4 and Z6 are in 1/32768 (8192 gives
  // 0.25), Z8 is in 1/65536, Z10 in 1/1024 (256 gives 0.25) and Z11 in 1/256 (128 gives 0.5).
  StoreBlock("parreg", TRecordBuilder(26).Word(0, 1023).Word(2, 284).Word(4, 65535).Word(6, 16384).Word(8, 20)
                           .Word(10, 8192).Word(12, 30).Word(14, 65535).Word(16, 32767).Word(18, 256).Word(20, 128).Bytes);
  ASSERT_EQ(FWindows->Flash->ReadParReg(0), kBlockDone);
  TMemTableEh* t = FWindows->Flash->mtParReg;
  const float kfI = FMain->KfI;
  struct TCase {
    const char* Field;
    double Expected;
  };
  for (const TCase& c : std::vector<TCase>{{"Z1", 1023}, {"Z2", double(284.0f * kfI)}, {"Z3", double(65535.0f / 32768.0f)},
                                           {"Z4", 0.5}, {"Z5", 20}, {"Z6", 0.25}, {"Z7", 30},
                                           {"Z8", double(65535.0f / 65536.0f)}, {"Z9", 32767}, {"Z10", 0.25},
                                           {"Z11", 0.5}})
    EXPECT_EQ(Value(t, c.Field), c.Expected) << c.Field;
  // 65535/32768 is 1.999969, a gain just under 2, so the word is read unsigned.
  EXPECT_NEAR(Value(t, "Z3"), 1.999969, 1e-6);
}

TEST_F(FlashReadTest, ProtectionBlockDecodesSensorsIntoBothTablesAndTheProtections) {
  // Sensor 0 (bias 50): off byte 255 -> 205, on byte 1 -> -49. Sensor 1: off 141 -> 85,
  // on 126 -> 70. Sensor 3: disabled mark in its first bytes, values still decoded.
  TRecordBuilder r(42);
  const uint8_t sensors[20] = {255, 255, 1, 1, 141, 141, 126, 126, 255, 255, 255, 255, 0, 100, 0, 90, 1, 56, 1, 57};
  for (int i = 0; i < 20; ++i)
    r.Byte(i, sensors[i]);
  // Words at 20 to 34 become Z1 to Z8 of mtParZ, scaled as listed below; byte 36 is the class
  // code, and 1 reads as 6.25.
  r.Word(20, 70).Word(22, 42).Word(24, 14).Word(26, 668).Word(28, 28).Word(30, 14).Word(32, 262).Word(34, 14);
  r.Byte(36, 1);
  StoreBlock("parzt", r.Bytes);
  ASSERT_EQ(FWindows->Flash->ReadParZT(0), kBlockDone);
  TMemTableEh* parT = FWindows->Flash->mtParT;
  TMemTableEh* dt = FMain->mtDT;
  struct TSensor {
    const char* Suffix;
    int Off;
    int On;
    bool Protection;
  };
  for (const TSensor& s : std::vector<TSensor>{{"", 205, -49, true}, {"1", 85, 70, true}, {"2", 199, 199, true},
                                               {"3", 44, 34, false}, {"4", 0, 1, true}}) {
    const String x = QString::fromLatin1(s.Suffix);
    EXPECT_EQ(parT->FieldByName(QStringLiteral("Off") + x)->GetAsInteger(), s.Off) << "sensor " << s.Suffix;
    EXPECT_EQ(parT->FieldByName(QStringLiteral("On") + x)->GetAsInteger(), s.On) << "sensor " << s.Suffix;
    EXPECT_EQ(parT->FieldByName(QStringLiteral("EnbZ") + x)->GetAsBoolean(), s.Protection) << "sensor " << s.Suffix;
    // Each sensor also reaches the main window's mtDT: maxD takes Off, minD takes On and Enb takes
    // the protection flag.
    EXPECT_EQ(dt->FieldByName(QStringLiteral("maxD") + x)->GetAsInteger(), s.Off) << "sensor " << s.Suffix;
    EXPECT_EQ(dt->FieldByName(QStringLiteral("minD") + x)->GetAsInteger(), s.On) << "sensor " << s.Suffix;
    EXPECT_EQ(dt->FieldByName(QStringLiteral("Enb") + x)->GetAsBoolean(), s.Protection) << "sensor " << s.Suffix;
  }
  EXPECT_EQ(dt->GetState(), dsEdit) << "the monitoring cycle writes into the sensor table in edit state";
  EXPECT_EQ(parT->GetState(), dsBrowse);
  TMemTableEh* parZ = FWindows->Flash->mtParZ;
  const float kfI = FMain->KfI, kfU = FMain->KfU, kfP = FMain->KfP;
  struct TCase {
    const char* Field;
    double Expected;
  };
  for (const TCase& c : std::vector<TCase>{{"Z1", double(70.0f * kfU)}, {"Z2", double(42.0f * kfU)},
                                           {"Z3", double(14.0f * kfI)}, {"Z4", double(668.0f * kfU)},
                                           {"Z5", double(28.0f * kfI)}, {"Z6", double(14.0f * kfI)},
                                           {"Z7", double(262.0f * kfP)}, {"Z8", double(14.0f * kfI)}, {"Z9", 6.25}})
    EXPECT_EQ(Value(parZ, c.Field), c.Expected) << c.Field;
}

TEST_F(FlashReadTest, ProtectionClassBytesReadAsTheirValues) {
  // Codes 0 to 4 double from 3.125 to 50, and any larger code, such as 200, also reads as 50.
  const std::vector<std::pair<uint8_t, double>> cases = {{0, 3.125}, {1, 6.25}, {2, 12.5}, {3, 25}, {4, 50}, {200, 50}};
  for (const auto& [code, value] : cases) {
    StoreBlock("parzt", TRecordBuilder(42).Byte(36, code).Bytes);
    ASSERT_EQ(FWindows->Flash->ReadParZT(0), kBlockDone);
    EXPECT_EQ(Value(FWindows->Flash->mtParZ, "Z9"), value) << int(code);
  }
}

TEST_F(FlashReadTest, IntermittentModeReadsTensOfMilliseconds) {
  // Words are tens of milliseconds, read unsigned: 10 gives 100, 65535 gives 655350 and 1000 gives
  // 10000.
  StoreBlock("prr", TRecordBuilder(14).Word(0, 10).Word(2, 65535).Word(4, 1000).Bytes);
  ASSERT_EQ(FWindows->Flash->ReadPrr(0), kBlockDone);
  TMemTableEh* t = FWindows->Flash->mtPrr;
  EXPECT_EQ(Value(t, "Z1"), 100);
  EXPECT_EQ(Value(t, "Z2"), 655350);
  EXPECT_EQ(Value(t, "Z3"), 10000);
}

TEST_F(FlashReadTest, MeterAndSynchronisationShowWhatTheMainWindowRead) {
  // The meter constant is shown as the raw word, 1600.
  StoreBlock("cee", TRecordBuilder(10).Word(0, 1600).Bytes);
  ASSERT_EQ(FWindows->Flash->ReadCEE(), kBlockDone);
  EXPECT_EQ(Value(FWindows->Flash->mtCEE, "Z1"), 1600);
  // The same mode-to-item mapping as in the prototypes. Mode 53 is read last so that the unknown
  // code below has item 1 to keep.
  for (const auto& [code, item] : std::vector<std::pair<int, int>>{{202, 2}, {0, 0}, {53, 1}}) {
    StoreBlock("regs", TRecordBuilder(6).Byte(0, uint8_t(code)).Byte(1, uint8_t(code ^ 0xE5)).Bytes);
    ASSERT_EQ(FWindows->Flash->ReadRegS(), kBlockDone);
    EXPECT_EQ(FWindows->Flash->gRegS->GetItemIndex(), item) << code;
  }
  // An unknown code leaves the selection.
  StoreBlock("regs", TRecordBuilder(6).Byte(0, 7).Bytes);
  ASSERT_EQ(FWindows->Flash->ReadRegS(), kBlockDone);
  EXPECT_EQ(FWindows->Flash->gRegS->GetItemIndex(), 1);
}

// Every reader of the window with its simulator block and its BadBlockMask bits.
struct TReaderCase {
  // Simulator name of the block that the reader reads.
  const char* Block;
  // BadBlockMask bits that the reader sets on a bad checksum; the temperature and protection block
  // owns two bits.
  uint32_t Bits;
  // Runs the reader on the form and returns its block status.
  std::function<int(TFFlash*)> Read;
};

std::vector<TReaderCase> ReaderCases() {
  return {
      {"korizm", 0x01, [](TFFlash* f) { return f->ReadKorIzm(0); }},
      {"korizm2", 0x80, [](TFFlash* f) { return f->ReadKorIzm(kFactoryCopyOffset); }},
      {"parreg", 0x02, [](TFFlash* f) { return f->ReadParReg(0); }},
      {"parzt", 0x0C, [](TFFlash* f) { return f->ReadParZT(0); }},
      {"prr", 0x10, [](TFFlash* f) { return f->ReadPrr(0); }},
      {"cee", 0x40, [](TFFlash* f) { return f->ReadCEE(); }},
      {"regs", 0x20, [](TFFlash* f) { return f->ReadRegS(); }},
  };
}

// For each reader, a bad checksum adds exactly the block's bits and sets BlockCheckEnabled to 1.
// After the default block is restored, a good read removes those bits and no others.
TEST_F(FlashReadTest, BadChecksumMarksTheBlockAndAGoodReadClearsIt) {
  for (const TReaderCase& c : ReaderCases()) {
    FMain->BadBlockMask = 0x10000;  // a bit no reader owns, to see that only the block's bits change
    FMain->BlockCheckEnabled = 0;
    ASSERT_EQ(Sim(std::string("corrupt ") + c.Block), "ok") << c.Block;
    EXPECT_EQ(c.Read(FWindows->Flash.get()), kBlockChecksumBad) << c.Block;
    EXPECT_EQ(FMain->BadBlockMask, 0x10000u | c.Bits) << c.Block;
    EXPECT_EQ(FMain->BlockCheckEnabled, 1) << c.Block;
    RestoreDefaultBlock(c.Block);
    EXPECT_EQ(c.Read(FWindows->Flash.get()), kBlockDone) << c.Block;
    EXPECT_EQ(FMain->BadBlockMask, 0x10000u) << c.Block;
  }
}

TEST_F(FlashReadTest, DamagedBlockLeavesTheTableAsItWas) {
  ASSERT_EQ(FWindows->Flash->ReadParReg(0), kBlockDone);
  TMemTableEh* t = FWindows->Flash->mtParReg;
  const double before = Value(t, "Z1");
  // If this block were decoded, Z1 would become 5, so an unchanged Z1 shows the damaged block was
  // never decoded.
  StoreBlock("parreg", TRecordBuilder(26).Word(0, 5).Bytes);
  ASSERT_EQ(Sim("corrupt parreg"), "ok");
  EXPECT_EQ(FWindows->Flash->ReadParReg(0), kBlockChecksumBad);
  EXPECT_EQ(Value(t, "Z1"), before);
}

// An injected read error gives kBlockReadFailed, not a checksum result. The mask is left as it was
// whether the block's bit was set or clear, and the table keeps its earlier value.
TEST_F(FlashReadTest, FailedReadLeavesTheMaskAndTheTables) {
  ASSERT_EQ(FWindows->Flash->ReadKorIzm(0), kBlockDone);
  TMemTableEh* t = FWindows->Flash->mtKorIzm;
  const double before = Value(t, "Z2");
  StoreBlock("korizm", TRecordBuilder(18).Word(2, 1).Bytes);
  for (uint32_t mask : {0x00u, 0x01u}) {
    FMain->BadBlockMask = mask;
    ASSERT_EQ(Sim("fault bad-checksum"), "ok");
    EXPECT_EQ(FWindows->Flash->ReadKorIzm(0), kBlockReadFailed);
    // Clears the injected error before the checks, so later reads work again.
    ASSERT_EQ(Sim("clear"), "ok");
    EXPECT_EQ(FMain->BadBlockMask, mask);
    EXPECT_EQ(Value(t, "Z2"), before);
  }
}

TEST_F(FlashReadTest, ReadButtonsReportInTheirPanels) {
  // A checksum failure says so; the completion text is not shown.
  ASSERT_EQ(Sim("corrupt prr"), "ok");
  // Reads the intermittent-mode block, whose bit is 0x10.
  FWindows->Flash->BitBtn17Click();
  EXPECT_EQ(FWindows->Flash->PanelText(4), QString::fromUtf8("Ошибка контрольной суммы блока ТУ!"));
  EXPECT_EQ(FMain->BadBlockMask & 0x10u, 0x10u);
  EXPECT_TRUE(FWindows->Flash->PanelText(3).isEmpty());
  // A failed read: the error in panel 3 and, instead of the completion text, in panel 4.
  ASSERT_EQ(Sim("fault bad-checksum"), "ok");
  // Any read that fails writes the same error text to panel 3 and to panel 4.
  FWindows->Flash->BitBtn10Click();
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(FWindows->Flash->PanelText(3), QString::fromUtf8("Ошибка чтения FLASH памяти!"));
  EXPECT_EQ(FWindows->Flash->PanelText(4), QString::fromUtf8("Ошибка чтения FLASH памяти!"));
  struct TCase {
    std::function<void()> Click;
    const char* Done;
  };
  const std::vector<TCase> cases = {
      {[&] { FWindows->Flash->BitBtn15Click(); }, "Чтение ТУ регуляторов окончено!"},
      {[&] { FWindows->Flash->BitBtn13Click(); }, "Чтение ТУ дат. температур окончено!"},
      {[&] { FWindows->Flash->BitBtn16Click(); }, "Чтение ТУ счетчика эл. энергии окончено!"},
      {[&] { FWindows->Flash->BitBtn18Click(); }, "Чтение ТУ режима синхр. окончено!"},
      {[&] { FWindows->Flash->BitBtn22Click(); }, "Чтение зав. ТУ коррекции изм. окончено!"},
      {[&] { FWindows->Flash->BitBtn21Click(); }, "Чтение коэфф. ВУ окончено!"},
      {[&] { FWindows->Flash->BitBtn26Click(); }, "Чтение инф. о станции окончено!"},
      {[&] { FWindows->Flash->BitBtn27Click(); }, "Чтение инф. пользователя окончено!"},
      {[&] { FWindows->Flash->BitBtn29Click(); }, "Чтение инф. терминала окончено!"},
  };
  // Each read button reports its own completion text in panel 4.
  for (const TCase& c : cases) {
    c.Click();
    EXPECT_EQ(FWindows->Flash->PanelText(4), QString::fromUtf8(c.Done));
  }
}

TEST_F(FlashReadTest, CoefficientsShowTheMainWindowsFactors) {
  // Z1 is in 1/32768 (2304 gives 0.0703125). Z2 and Z3 must equal the main window's KfU and KfP
  // after the read, so the read also sets those factors.
  StoreBlock("kfvu", TRecordBuilder(12).Word(0, 2304).Word(2, 9424).Word(4, 25000).Word(6, 859).Bytes);
  FWindows->Flash->BitBtn21Click();
  TMemTableEh* t = FWindows->Flash->mtKfVU;
  EXPECT_EQ(Value(t, "Z1"), 0.0703125);
  EXPECT_EQ(Value(t, "Z2"), double(FMain->KfU));
  EXPECT_EQ(Value(t, "Z3"), double(FMain->KfP));
  EXPECT_NEAR(Value(t, "Z3"), 0.0003815, 1e-7);
  EXPECT_NEAR(Value(t, "Z4"), 60.398, 1e-3);
  // A damaged block is reported with the read-failure text and the defaults stay in force.
  ASSERT_EQ(Sim("corrupt kfvu"), "ok");
  FWindows->Flash->BitBtn21Click();
  EXPECT_EQ(FWindows->Flash->PanelText(3), QString::fromUtf8("Ошибка чтения FLASH памяти!"));
  // Unlike the damaged regulator block, which keeps the earlier value, the coefficients fall back
  // to 0.03515625.
  EXPECT_EQ(Value(t, "Z1"), 0.03515625);
}

// Reads the simulator's default identity block into the single row of mtInf.
TEST_F(FlashReadTest, IdentityFillsTheInformationTable) {
  FWindows->Flash->BitBtn26Click();
  TMemTableEh* inf = FWindows->Flash->mtInf;
  struct TCase {
    const char* Field;
    const char* Text;
  };
  // The simulator's commissioned station (its defaults).
  for (const TCase& c : std::vector<TCase>{{"F1", "СКЗ-ВЕРНОК-3,0-48-У1"}, {"F2", "МСКЗ-1,5-48"},
                                           {"Z1", "12345"}, {"Z3", "12347"}, {"S1", "15.03.2024"},
                                           {"S2", "15.03.2024"}, {"Kod1", "7"}, {"Kod2", "3"}, {"numM1", "2"},
                                           {"numM2", "0"}, {"kodK1", "4"}, {"N1", "Станция"}})
    EXPECT_EQ(inf->FieldByName(QString::fromLatin1(c.Field))->GetAsString(), QString::fromUtf8(c.Text)) << c.Field;
  EXPECT_EQ(inf->FieldByName(QStringLiteral("IP1"))->GetAsString(), QStringLiteral("IP54")) << "without its padding";
  EXPECT_EQ(inf->GetRecordCount(), 1);
}

TEST_F(FlashReadTest, UnprogrammedIdentityReadsAsZerosAndNoDate) {
  // Blank serial numbers and a zero date: no number, no date, and the read does not fail.
  TRecordBuilder r(78);
  for (int i = 4; i < 12; ++i)
    r.Byte(i, ' ');
  StoreBlock("info1", r.Bytes);
  FWindows->Flash->BitBtn26Click();
  TMemTableEh* inf = FWindows->Flash->mtInf;
  EXPECT_EQ(inf->FieldByName(QStringLiteral("Z2"))->GetAsInteger(), 0);
  EXPECT_TRUE(inf->FieldByName(QStringLiteral("S2"))->IsNull());
  EXPECT_EQ(inf->FieldByName(QStringLiteral("F2"))->GetAsString(), String());
  // The 12345 serial comes from another block that this store leaves intact.
  EXPECT_EQ(inf->FieldByName(QStringLiteral("Z1"))->GetAsInteger(), 12345) << "the station's own block is intact";
}

// User text goes to mInfP and terminal text to mInfT, 20 characters per line even for Cyrillic
// text. The zero after the terminal word hides everything after it.
TEST_F(FlashReadTest, TextsAreShownInLinesOfTwentyCharacters) {
  // 45 characters: lines of 20, 20 and 5. A zero inside a line ends it; the first zero ends
  // the text.
  const std::string user = std::string(20, 'A') + "Текст пользователя!!" + "конец";
  StoreText(0x7800, 2048, user);
  std::string terminal = "Терминал" + std::string(1, '\0') + "скрытый текст";
  StoreText(0x74C0, 160, terminal);
  FWindows->Flash->BitBtn27Click();
  FWindows->Flash->BitBtn29Click();
  TStrings* p = FWindows->Flash->mInfP->GetLines();
  ASSERT_EQ(p->GetCount(), 3);
  EXPECT_EQ(p->Get(0), QString(20, QLatin1Char('A')));
  EXPECT_EQ(p->Get(1), QString::fromUtf8("Текст пользователя!!"));
  EXPECT_EQ(p->Get(2), QString::fromUtf8("конец"));
  TStrings* t = FWindows->Flash->mInfT->GetLines();
  ASSERT_EQ(t->GetCount(), 1);
  EXPECT_EQ(t->Get(0), QString::fromUtf8("Терминал"));
}

// Texts that fill their whole area have no zero: 2048 characters make 102 full lines and one of 8
// (103 lines), and 160 make exactly 8 lines with no empty line after them.
TEST_F(FlashReadTest, FullTextsStopAtTheirLengths) {
  StoreText(0x7800, 2048, std::string(2048, 'u'));
  StoreText(0x74C0, 160, std::string(160, 't'));
  FWindows->Flash->BitBtn27Click();
  FWindows->Flash->BitBtn29Click();
  EXPECT_EQ(FWindows->Flash->mInfP->GetLines()->GetCount(), 2048 / 20 + 1);
  EXPECT_EQ(FWindows->Flash->mInfP->GetLines()->Get(102), QStringLiteral("uuuuuuuu"));
  EXPECT_EQ(FWindows->Flash->mInfT->GetLines()->GetCount(), 8);
}

// The full read goes on past two damaged blocks. It sets only their bits (0x02 and 0x80), still
// shows the completion text, and fills the other tables with the simulator's values.
TEST_F(FlashReadTest, ReadAllFillsEveryTableAndGoesOnPastDamagedBlocks) {
  ASSERT_EQ(Sim("corrupt parreg"), "ok");
  ASSERT_EQ(Sim("corrupt korizm2"), "ok");
  FMain->BadBlockMask = 0;
  FWindows->Flash->BitBtn9Click();
  EXPECT_EQ(FMain->BadBlockMask, 0x02u | 0x80u);
  EXPECT_EQ(FWindows->Flash->PanelText(4), QString::fromUtf8("Чтение  FLASH окончено!"));
  // The simulator's commissioned settings.
  EXPECT_EQ(Value(FWindows->Flash->mtKorIzm, "Z2"), 1.0);
  EXPECT_EQ(Value(FWindows->Flash->mtParZ, "Z9"), 12.5);
  EXPECT_EQ(FWindows->Flash->mtParT->FieldByName(QStringLiteral("Off"))->GetAsInteger(), 85);
  EXPECT_EQ(Value(FWindows->Flash->mtPrr, "Z3"), 10000);
  EXPECT_EQ(Value(FWindows->Flash->mtCEE, "Z1"), 3200);
  EXPECT_EQ(Value(FWindows->Flash->mtKfVU, "Z1"), 0.03515625);
  // This fixture never decoded the regulators, so Z1 is still null.
  EXPECT_TRUE(FWindows->Flash->mtParReg->FieldByName(QStringLiteral("Z1"))->IsNull())
      << "the damaged block is not decoded";
  EXPECT_EQ(FWindows->Flash->mtInf->FieldByName(QStringLiteral("Z1"))->GetAsInteger(), 12345);
  EXPECT_EQ(FWindows->Flash->mInfT->GetLines()->Get(0).trimmed(), QString::fromUtf8("СКЗ типа ВЕРНОК:"));
  EXPECT_GT(FWindows->Flash->mInfP->GetLines()->GetCount(), 0);
}

}  // namespace
