// The settings window's writers of the working blocks against the station simulator: the bytes
// each block leaves in FLASH for known table values, the write-read round trip of the write
// buttons, erase and write failures with their panels and the damaged-block marks, values the
// blocks cannot hold refused before anything is erased, and the write of every working block.
#include "SettingsLinkSupport.h"
#include "grid/datagrid/VAZideRu.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <functional>
#include <optional>

namespace {

// A table value to set: a number, or an empty cell.
struct TSet {
  // Looked up by name through TableOf on the settings window, so each name must match one of its
  // table members.
  const char* Table;  // "mtParT" etc.; FMain's tables are not written here
  const char* Field;
  // An empty optional makes Set clear the cell instead of storing a number. The refused cases use
  // this to test empty values.
  std::optional<double> Value;
};

// Every test here starts from the fixture's connected station simulator. Any dialog box is
// captured instead of shown, so the tests can count the boxes and read their text.
class FlashWriteTest : public TSettingsLinkFixture {
protected:
  void SetUp() override {
    TSettingsLinkFixture::SetUp();
    // Each box is recorded as "caption: text" and answered with IDOK at once, so a write that
    // raises a box never waits for input.
    SetDialogHook([this](const TDialogRequest& r) {
      FBoxes.push_back((r.Caption + ": " + r.Text).toStdString());
      return TDialogAnswer{IDOK, String()};
    });
  }
  void TearDown() override {
    // The hook is removed before the fixture tears down, so no later code writes into FBoxes of a
    // finished test.
    SetDialogHook({});
    TSettingsLinkFixture::TearDown();
  }

  TFFlash* Flash() { return FWindows->Flash.get(); }

  // Each value gets its own Edit and Post, so values for different tables can be mixed in one list
  // in any order.
  void Set(const std::vector<TSet>& values) {
    for (const TSet& v : values) {
      TMemTableEh* t = TableOf(Flash(), v.Table);
      // ASSERT inside a void helper returns only from Set, not from the calling test. The test
      // goes on but is already marked failed.
      ASSERT_NE(t, nullptr) << v.Table;
      t->Edit();
      TField* f = t->FieldByName(QString::fromLatin1(v.Field));
      if (v.Value)
        f->SetAsFloat(*v.Value);
      else
        f->Clear();
      t->Post();
    }
  }
  // Only the mtParT check-box fields are set this way.
  void SetFlag(const char* field, bool value) {
    TMemTableEh* t = Flash()->mtParT;
    t->Edit();
    t->FieldByName(QString::fromLatin1(field))->SetAsBoolean(value);
    t->Post();
  }
  double Value(const char* table, const char* field) {
    return TableOf(Flash(), table)->FieldByName(QString::fromLatin1(field))->GetAsFloat();
  }
  // Every working table filled from the station, as the window shows it after a read.
  void ReadAll() {
    // BitBtn9Click reads every working block into the tables. A zero damaged-block mask afterwards
    // proves every block came back with a good checksum.
    Flash()->BitBtn9Click();
    ASSERT_EQ(FMain->BadBlockMask, 0u);
  }
  String Panel(int i) { return Flash()->PanelText(i); }
  // Finds a grid column by its field name.
  static TColumnEh* ColumnOf(TVAZideRu* grid, const char* field) {
    TDBGridColumnsEh* columns = grid->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i)
      if (columns->GetColumn(i)->GetFieldName() == QLatin1String(field))
        return columns->GetColumn(i);
    // After the failure it returns column 0 rather than null, so the caller can go on without a
    // null dereference.
    ADD_FAILURE() << "no column " << field;
    return columns->GetColumn(0);
  }

  std::vector<std::string> FBoxes;
};

// The record bytes with the block checksum after them.
Bytes WithChecksum(Bytes record) {
  // The bytes are summed in 16 bits, wrapping on overflow, then XORed with 0xA3E5 and appended low
  // byte first. For the sync-mode record {0xCA, 0x2F, 0, 0, 0, 0} the sum is 0x00F9, and XOR gives
  // 0xA31C, so the record gets 0x1C, 0xA3.
  uint16_t sum = 0;
  for (uint8_t b : record)
    sum = static_cast<uint16_t>(sum + b);
  sum ^= 0xA3E5;
  record.push_back(static_cast<uint8_t>(sum & 0xFF));
  record.push_back(static_cast<uint8_t>(sum >> 8));
  return record;
}

// One block writer, the table values and controls it reads, and the exact bytes it must leave at
// Address.
struct TLayoutCase {
  const char* Name;
  std::vector<TSet> Values;
  std::function<void(TFFlash*)> Prepare;  // check boxes and the radio group
  std::function<int(TFFlash*)> Write;
  uint32_t Address;
  Bytes Record;  // without its checksum
};

// Gains appear stored as value × 32768: 0.5 becomes 0x4000, 1.5 becomes 0xC000 and 1.0 becomes
// 0x8000. Multi-byte fields are little-endian, as in -28 becoming 0xE4, 0xFF. In the
// intermittent-mode block 10000 becomes 1000 (0xE8, 0x03), a division by ten.
std::vector<TLayoutCase> LayoutCases() {
  return {
      {"measurer correction",
       // Z1 -1 A / KfI = -28.44 -> -28; Z3 1 V / KfU = 13.9 -> 14; Z6 2.5 -> 2 (ties to even).
       {{"mtKorIzm", "Z1", -1.0}, {"mtKorIzm", "Z2", 0.5}, {"mtKorIzm", "Z3", 1.0}, {"mtKorIzm", "Z4", 1.5},
        {"mtKorIzm", "Z5", 1.0}, {"mtKorIzm", "Z6", 2.5}, {"mtKorIzm", "Z7", 0.25}},
       nullptr,
       [](TFFlash* f) { return f->WriteKorIzm(0); },
       0x6000,
       {0xE4, 0xFF, 0x00, 0x40, 0x0E, 0x00, 0x00, 0xC0, 0x00, 0x80, 0x02, 0x00, 0x00, 0x20, 0, 0, 0, 0}},
      {"factory measurer correction from its own table",
       {{"mtKorIzm2", "Z1", 1.0}, {"mtKorIzm2", "Z2", 1.0}, {"mtKorIzm2", "Z3", -1.0}, {"mtKorIzm2", "Z4", 1.0},
        {"mtKorIzm2", "Z5", 1.0}, {"mtKorIzm2", "Z6", -3.0}, {"mtKorIzm2", "Z7", 1.0},
        {"mtKorIzm", "Z1", 5.0}},
       nullptr,
       [](TFFlash* f) { return f->WriteKorIzm(kFactoryCopyOffset); },
       0x7280,
       {0x1C, 0x00, 0x00, 0x80, 0xF2, 0xFF, 0x00, 0x80, 0x00, 0x80, 0xFD, 0xFF, 0x00, 0x80, 0, 0, 0, 0}},
      {"regulators, clamped to the station's limits",
       // Z1 5000 -> 1023; Z2 10 A -> 284; Z3 2 -> 65535; Z4 -1 -> 0; Z5 20.5 -> 20; Z8 1 -> 65535;
       // Z9 0 -> 1; Z10 0.5 -> 0.25 -> 256; Z11 0.5 -> 128.
       {{"mtParReg", "Z1", 5000}, {"mtParReg", "Z2", 10}, {"mtParReg", "Z3", 2}, {"mtParReg", "Z4", -1},
        {"mtParReg", "Z5", 20.5}, {"mtParReg", "Z6", 0.25}, {"mtParReg", "Z7", 30}, {"mtParReg", "Z8", 1},
        {"mtParReg", "Z9", 0}, {"mtParReg", "Z10", 0.5}, {"mtParReg", "Z11", 0.5}},
       nullptr,
       [](TFFlash* f) { return f->WriteParReg(0); },
       0x6040,
       {0xFF, 0x03, 0x1C, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x14, 0x00, 0x00, 0x20, 0x1E, 0x00,
        0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01, 0x80, 0x00, 0, 0, 0, 0}},
      {"protections and sensors",
       // Sensor 0 (bias 50) 205 / -49; sensor 1 (bias 56) 199 / -55; sensor 2 protection off;
       // sensor 3 not connected; sensor 4 enabled. Z1 5 V -> 70; Z3 1 A -> 28; Z7 0.1 V / KfP
       // -> 262; Z9 3.2 -> class 1.
       {{"mtParT", "Off", 205}, {"mtParT", "On", -49}, {"mtParT", "Off1", 199}, {"mtParT", "On1", -55},
        {"mtParT", "Off2", 80}, {"mtParT", "On2", 70}, {"mtParT", "Off3", 44}, {"mtParT", "On3", 34},
        {"mtParT", "Off4", 0}, {"mtParT", "On4", 1}, {"mtParZ", "Z1", 5}, {"mtParZ", "Z2", 3},
        {"mtParZ", "Z3", 1}, {"mtParZ", "Z4", 48}, {"mtParZ", "Z5", 1}, {"mtParZ", "Z6", 0.5},
        {"mtParZ", "Z7", 0.1}, {"mtParZ", "Z8", 0.5}, {"mtParZ", "Z9", 3.2}},
       [](TFFlash* f) {
         // Each flag goes in its own Edit/Post on mtParT before WriteParZT reads the check boxes.
         const std::vector<std::pair<const char*, bool>> flags = {
             {"EnbZ", true}, {"EnbD", false}, {"EnbZ1", true}, {"EnbD1", true}, {"EnbZ2", false}, {"EnbD2", true},
             {"EnbZ3", true}, {"EnbD3", false}, {"EnbZ4", true}, {"EnbD4", true}};
         for (const auto& [field, value] : flags) {
           f->mtParT->Edit();
           f->mtParT->FieldByName(QString::fromLatin1(field))->SetAsBoolean(value);
           f->mtParT->Post();
         }
       },
       [](TFFlash* f) { return f->WriteParZT(0); },
       0x6080,
       {255, 255, 1, 1, 255, 255, 1, 1, 0, 136, 0, 126, 0, 100, 0, 90, 56, 56, 57, 57,
        70, 0, 42, 0, 28, 0, 0x9C, 0x02, 28, 0, 14, 0, 0x06, 0x01, 14, 0, 1, 0, 0, 0, 0, 0}},
      {"intermittent mode",
       // 50 -> 10 (the minimum); 700000 -> 65535; 10000 -> 1000.
       {{"mtPrr", "Z1", 50}, {"mtPrr", "Z2", 700000}, {"mtPrr", "Z3", 10000}},
       nullptr,
       [](TFFlash* f) { return f->WritePrr(0); },
       0x60C0,
       {10, 0, 0xFF, 0xFF, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"electricity meter",
       {{"mtCEE", "Z1", 70000}},
       nullptr,
       [](TFFlash* f) { return f->WriteCEE(0); },
       0x6100,
       {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"electricity meter at its minimum",
       {{"mtCEE", "Z1", 0}},
       nullptr,
       [](TFFlash* f) { return f->WriteCEE(0); },
       0x6100,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"synchronisation mode",
       {},
       [](TFFlash* f) { f->gRegS->SetItemIndex(2); },
       [](TFFlash* f) { return f->WriteRegS(0); },
       0x6140,
       {0xCA, 0x2F, 0, 0, 0, 0}},
  };
}

TEST_F(FlashWriteTest, EveryBlockIsStoredAsItsLayoutSays) {
  // ReadAll first fills every table from the station, so the fields a case does not set hold the
  // station's own values. The cases then run in order against one simulator, each overwriting only
  // its block.
  ReadAll();
  for (const TLayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.Name);
    Set(c.Values);
    if (c.Prepare)
      c.Prepare(Flash());
    ASSERT_EQ(c.Write(Flash()), kBlockDone);
    // The read covers the record plus its two checksum bytes.
    EXPECT_EQ(FlashBytes(c.Address, c.Record.size() + 2), WithChecksum(c.Record));
  }
  // No case raised a box, so no value in the layout cases was refused.
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(FlashWriteTest, WriteButtonsReadTheBlockBackAndSayDone) {
  ReadAll();
  struct TCase {
    std::function<void()> Click;
    std::vector<TSet> Values;
    const char* Table;
    const char* Field;
    double ReadBack;
    const char* Done;
  };
  // Read-back values show the block's rounding. mtParReg Z3 2 is clamped to 65535 and reads back
  // as 65535/32768. mtParZ Z9 3.2 is stored as class 1 and reads back as 6.25, while 100 reads
  // back as 50. mtPrr Z1 50 is raised to 10 and reads back as 100.
  const std::vector<TCase> cases = {
      {[&] { Flash()->BitBtn1Click(); }, {{"mtKorIzm", "Z1", -1.0}}, "mtKorIzm", "Z1", -0.984375,
       "Запись и чтение ТУ коррекции изм. окончены!"},
      {[&] { Flash()->BitBtn2Click(); }, {{"mtParReg", "Z3", 2}}, "mtParReg", "Z3", double(65535.0f / 32768.0f),
       "Запись и чтение ТУ регуляторов окончены!"},
      {[&] { Flash()->BitBtn3Click(); }, {{"mtParT", "On2", 199}}, "mtParT", "On2", 199,
       "Запись и чтение ТУ дат. температур окончены!"},
      {[&] { Flash()->BitBtn4Click(); }, {{"mtParZ", "Z9", 3.2}}, "mtParZ", "Z9", 6.25,
       "Запись и чтение ТУ пар. защит окончены!"},
      {[&] { Flash()->BitBtn4Click(); }, {{"mtParZ", "Z9", 100}}, "mtParZ", "Z9", 50,
       "Запись и чтение ТУ пар. защит окончены!"},
      {[&] { Flash()->BitBtn5Click(); }, {{"mtPrr", "Z1", 50}}, "mtPrr", "Z1", 100,
       "Запись и чтение ТУ пар. прер. режима окончены!"},
      {[&] { Flash()->BitBtn7Click(); }, {{"mtCEE", "Z1", 1600}}, "mtCEE", "Z1", 1600,
       "Запись и чтение ТУ счетчика эл. энергии окончены!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Done);
    Set(c.Values);
    c.Click();
    // The value is read from the table after the button's own read-back, not from what Set stored.
    EXPECT_EQ(Value(c.Table, c.Field), c.ReadBack);
    EXPECT_EQ(Panel(4), String::fromUtf8(c.Done));
  }
  EXPECT_EQ(FMain->MeterConstant, 1600) << "the meter's read-back goes through the main window";
  // The synchronisation mode: the station's code is what the main window reads back.
  Flash()->gRegS->SetItemIndex(0);
  // Item 0 of gRegS reads back as kSyncSingle and item 2 as kSyncLed. The sync block is checked
  // through the main window because it has no table of its own here.
  Flash()->BitBtn6Click();
  EXPECT_EQ(FMain->SyncMode, kSyncSingle);
  EXPECT_EQ(Panel(4), String::fromUtf8("Запись и чтение ТУ режима синхр. окончены!"));
  Flash()->gRegS->SetItemIndex(2);
  Flash()->BitBtn6Click();
  EXPECT_EQ(FMain->SyncMode, kSyncLed);
  // Panels 1 and 2 carry the erase and write error texts in the failure tests. Empty panels mean
  // no case hit either fault.
  EXPECT_EQ(FMain->BadBlockMask, 0u);
  EXPECT_TRUE(Panel(1).isEmpty());
  EXPECT_TRUE(Panel(2).isEmpty());
}

// The protection flag is set but the sensor is not connected. After the write and read-back, both
// the window's and the main window's flag for sensor 3 come back false.
TEST_F(FlashWriteTest, DisconnectedSensorReadsBackWithoutItsProtection) {
  ReadAll();
  SetFlag("EnbZ3", true);
  SetFlag("EnbD3", false);
  Flash()->BitBtn3Click();
  EXPECT_FALSE(Flash()->mtParT->FieldByName(QStringLiteral("EnbZ3"))->GetAsBoolean());
  EXPECT_FALSE(FMain->mtDT->FieldByName(QStringLiteral("Enb3"))->GetAsBoolean());
  // Offsets 12 and 14 of the 0x6080 block hold 0, as in the layout case where sensor 3 is not
  // connected.
  EXPECT_EQ(FlashBytes(0x6080 + 12, 4)[0], 0);
  EXPECT_EQ(FlashBytes(0x6080 + 12, 4)[2], 0);
}

// The write buttons with their block's damaged-block bit and a value to change.
struct TButtonCase {
  const char* Name;
  std::function<void(TFFlash*)> Click;
  uint32_t Address;
  // The block's bit or bits in FMain->BadBlockMask. Temperatures and protections share the 0x6080
  // block and both use 0x0C.
  uint32_t Bit;
  TSet Change;
  // The meter's read shows the constant in force whatever it read (3200 for a damaged block).
  bool DamagedReadKeepsTable = true;
};

std::vector<TButtonCase> ButtonCases() {
  return {
      {"ТУ коррекции изм.", [](TFFlash* f) { f->BitBtn1Click(); }, 0x6000, 0x01, {"mtKorIzm", "Z2", 0.75}},
      {"ТУ регуляторов", [](TFFlash* f) { f->BitBtn2Click(); }, 0x6040, 0x02, {"mtParReg", "Z7", 40}},
      {"ТУ дат. температур", [](TFFlash* f) { f->BitBtn3Click(); }, 0x6080, 0x0C, {"mtParT", "Off1", 60}},
      {"ТУ пар. защит", [](TFFlash* f) { f->BitBtn4Click(); }, 0x6080, 0x0C, {"mtParZ", "Z1", 7}},
      {"ТУ пар. прер. режима", [](TFFlash* f) { f->BitBtn5Click(); }, 0x60C0, 0x10, {"mtPrr", "Z2", 2000}},
      {"ТУ режима синхр.", [](TFFlash* f) { f->BitBtn6Click(); }, 0x6140, 0x20, {"mtPrr", "Z1", 3000}},
      {"ТУ счетчика эл. энергии", [](TFFlash* f) { f->BitBtn7Click(); }, 0x6100, 0x40, {"mtCEE", "Z1", 1000}, false},
  };
}

TEST_F(FlashWriteTest, EraseFailureKeepsTheBlockAndIsNamedInsteadOfDone) {
  ReadAll();
  for (const TButtonCase& c : ButtonCases()) {
    SCOPED_TRACE(c.Name);
    Set({c.Change});
    // The 64 bytes from the block's start are kept to prove a failed erase changed nothing.
    const Bytes before = FlashBytes(c.Address, 64);
    // The fault is on only around the click and cleared at once, so ReadAll and later cases run
    // without it.
    ASSERT_EQ(Sim("fault erase-fail on"), "ok");
    c.Click(Flash());
    ASSERT_EQ(Sim("clear"), "ok");
    EXPECT_EQ(Panel(1), String::fromUtf8("Ошибка стирания FLASH!"));
    EXPECT_EQ(Panel(4), String::fromUtf8("Запись %1 не выполнена: ошибка стирания FLASH!").arg(String::fromUtf8(c.Name)));
    EXPECT_EQ(FlashBytes(c.Address, 64), before);
    // An erase that fails leaves the old block whole, so the read-back finds its checksum good and
    // no damaged bit is set.
    EXPECT_EQ(FMain->BadBlockMask, 0u) << "the block was never touched and reads back good";
  }
}

TEST_F(FlashWriteTest, WriteFailureLeavesTheBlockMarkedDamagedAndTheTableAsTyped) {
  ReadAll();
  for (const TButtonCase& c : ButtonCases()) {
    SCOPED_TRACE(c.Name);
    Set({c.Change});
    ASSERT_EQ(Sim("fault write-fail on"), "ok");
    c.Click(Flash());
    ASSERT_EQ(Sim("clear"), "ok");
    EXPECT_EQ(Panel(2), String::fromUtf8("Ошибка записи FLASH памяти!"));
    EXPECT_EQ(Panel(4), String::fromUtf8("Запись %1 не выполнена: ошибка записи FLASH памяти!").arg(String::fromUtf8(c.Name)));
    // The erase succeeded and the write failed, so the block is left erased. Its read-back fails
    // the checksum and sets the block's bit.
    EXPECT_EQ(FMain->BadBlockMask & c.Bit, c.Bit) << "the erased block reads back damaged";
    if (c.DamagedReadKeepsTable)
      EXPECT_EQ(Value(c.Change.Table, c.Change.Field), *c.Change.Value) << "a damaged read-back changes no table";
    // The mask is cleared so the next case's check sees only its own block's bit.
    FMain->BadBlockMask = 0;
  }
}

TEST_F(FlashWriteTest, WriteCutOffMidBlockIsCaughtByTheReadBack) {
  ReadAll();
  // The protection block goes in two pieces; the power fails inside the first one.
  Set({{"mtParZ", "Z1", 10}});
  // NumRp set to 1 leaves the write a single try, so the cut is not repaired by a retry.
  FMain->Link().NumRp = 1;
  ASSERT_EQ(Sim("cut 10"), "ok");
  Flash()->BitBtn4Click();
  EXPECT_EQ(Panel(2), String::fromUtf8("Ошибка записи FLASH памяти!"));
  // Both shared bits are set, because the protection and temperature block is the one cut off.
  EXPECT_EQ(FMain->BadBlockMask, 0x0Cu);
  EXPECT_TRUE(Panel(4).startsWith(String::fromUtf8("Запись ТУ пар. защит не выполнена")));
}

// A write cut off by the station leaves its block erased: reading it afterwards says the block
// is damaged, and the values typed for the write stay (nothing typed is lost) but are marked as
// not the station's until a good read.
TEST_F(FlashWriteTest, AFailedWriteNeverLooksReadAfterwards) {
  ReadAll();
  TVAZideRu* grid = Flash()->gParReg;
  TColumnEh* name = ColumnOf(grid, "N7");
  TColumnEh* value = ColumnOf(grid, "Z7");
  // The name column's color is kept to show that only the value column changes between unread and
  // read.
  const TColor nameColor = name->GetColor();
  EXPECT_EQ(value->GetColor(), clWindow);
  Set({{"mtParReg", "Z7", 40}});
  FMain->Link().NumRp = 1;
  ASSERT_EQ(Sim("cut 5"), "ok");
  // The repeated write failures outlast the retries, so the erased block is left damaged.
  ASSERT_EQ(Sim("fault write-fail 3"), "ok");
  Flash()->BitBtn2Click();
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(Panel(2), String::fromUtf8("Ошибка записи FLASH памяти!"));

  // The read finds the erased block's checksum bad and sets bit 0x02. It keeps the typed 40 in the
  // table but paints the value column kUnreadValueColor.
  Flash()->BitBtn15Click();  // its "Считать"
  EXPECT_EQ(Panel(4), String::fromUtf8("Ошибка контрольной суммы блока ТУ!"));
  EXPECT_EQ(FMain->BadBlockMask & 0x02u, 0x02u);
  EXPECT_EQ(Value("mtParReg", "Z7"), 40);
  EXPECT_EQ(value->GetColor(), kUnreadValueColor);
  EXPECT_EQ(name->GetColor(), nameColor);

  // Written and read back whole, the values are the station's again.
  Flash()->BitBtn2Click();
  EXPECT_EQ(Panel(4), String::fromUtf8("Запись и чтение ТУ регуляторов окончены!"));
  EXPECT_EQ(value->GetColor(), clWindow);
  EXPECT_EQ(name->GetColor(), nameColor);
}

TEST_F(FlashWriteTest, ReadBackFailureIsNotReportedAsDone) {
  ReadAll();
  Set({{"mtParReg", "Z7", 40}});
  // The write goes through; every reply to the read-back is garbled.
  ASSERT_EQ(Sim("fault bad-checksum on"), "ok");
  Flash()->BitBtn2Click();
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(Panel(4), String::fromUtf8("Запись ТУ регуляторов не выполнена: ошибка чтения FLASH памяти при проверке!"));
  // Offset 12 of the regulators block holds Z7, as in the layout case where 30 became 0x1E. The
  // write itself landed even though the read-back failed.
  EXPECT_EQ(FlashBytes(0x6040 + 12, 2), (Bytes{40, 0})) << "the block itself was written";
}

struct TRefusedCase {
  const char* Why;
  TSet Value;
  std::function<int(TFFlash*)> Write;
  const char* Parameter;  // as the box names it (the designation: the tables have no names here)
};

// Several edges of sensor temperatures can be read from the layout case. With bias 50, sensor 0's
// 205 and -49 are accepted and 250 and -60 are refused. With bias 56, sensor 1's 199 is accepted
// and 200 refused, and sensor 2's -56 is refused. A correction gain of 2 is refused here, while
// the regulators' Z3 of 2 is clamped in the layout case.
std::vector<TRefusedCase> RefusedCases() {
  const auto korIzm = [](TFFlash* f) { return f->WriteKorIzm(0); };
  const auto parZT = [](TFFlash* f) { return f->WriteParZT(0); };
  return {
      {"negative protection", {"mtParZ", "Z1", -1}, parZT, "FlBrkUon"},
      {"protection past its word", {"mtParZ", "Z3", 3000}, parZT, "FlBrkIoff"},
      {"empty protection", {"mtParZ", "Z8", std::nullopt}, parZT, "FlBrkPSI"},
      {"protection past a float", {"mtParZ", "Z7", 1e300}, parZT, "FlBrkPU"},
      {"temperature past a float", {"mtParT", "On3", -1e300}, parZT, "On3"},
      {"empty protection class", {"mtParZ", "Z9", std::nullopt}, parZT, "FlCntPr"},
      {"sensor 1 above 199", {"mtParT", "Off1", 200}, parZT, "Off1"},
      {"sensor 2 below -55", {"mtParT", "On2", -56}, parZT, "On2"},
      {"sensor 0 above its byte", {"mtParT", "Off", 250}, parZT, "Off"},
      {"sensor 0 below its byte", {"mtParT", "On", -60}, parZT, "On"},
      {"empty temperature", {"mtParT", "On4", std::nullopt}, parZT, "On4"},
      {"current offset past a signed word", {"mtKorIzm", "Z1", 2000}, korIzm, "FlCorAddI"},
      {"negative gain", {"mtKorIzm", "Z2", -0.5}, korIzm, "FlCorMulI"},
      {"gain of 2", {"mtKorIzm", "Z5", 2}, korIzm, "FlCorMulP"},
      {"temperature offset past a signed word", {"mtKorIzm", "Z6", 40000}, korIzm, "FlCorAddT"},
      {"empty regulator", {"mtParReg", "Z2", std::nullopt}, [](TFFlash* f) { return f->WriteParReg(0); },
       "FlMaxSetI"},
      {"empty intermittent time", {"mtPrr", "Z3", std::nullopt}, [](TFFlash* f) { return f->WritePrr(0); },
       "FLTmScan"},
      {"empty meter constant", {"mtCEE", "Z1", std::nullopt}, [](TFFlash* f) { return f->WriteCEE(0); },
       "FlCfExWt"},
  };
}

TEST_F(FlashWriteTest, ValuesABlockCannotHoldAreRefusedBeforeAnythingIsErased) {
  ReadAll();
  // Snapshot of 0x180 bytes from 0x6000, covering every working block up to the sync block at
  // 0x6140.
  const Bytes station = FlashBytes(0x6000, 0x180);
  for (const TRefusedCase& c : RefusedCases()) {
    SCOPED_TRACE(c.Why);
    // Reading again before each case restores the tables from the station. A refused value stays
    // in its table, so without this the last case's bad value would trip the next one.
    ReadAll();
    Set({c.Value});
    FBoxes.clear();
    // Erase and write counters of the simulator. Equal counts before and after show the refusal
    // came before any FLASH command.
    const TSimCounters before = FServer->Counters();
    EXPECT_EQ(c.Write(Flash()), kBlockValueRefused);
    const TSimCounters after = FServer->Counters();
    EXPECT_EQ(after.Erases, before.Erases);
    EXPECT_EQ(after.Writes, before.Writes);
    ASSERT_EQ(FBoxes.size(), 1u);
    // rfind with position 0 is a starts-with test: the box must be an error box.
    EXPECT_EQ(FBoxes[0].rfind("Ошибка: ", 0), 0u) << FBoxes[0];
    // The box quotes the parameter's designation, shown between double quotes.
    EXPECT_NE(FBoxes[0].find(std::string("\"") + c.Parameter + "\""), std::string::npos) << FBoxes[0];
  }
  EXPECT_EQ(FlashBytes(0x6000, 0x180), station);
}

// With a name in the grid's name column, the box quotes that name instead of the designation.
TEST_F(FlashWriteTest, BoxNamesTheParameterAsTheGridShowsIt) {
  ReadAll();
  TMemTableEh* parZ = Flash()->mtParZ;
  parZ->Edit();
  parZ->FieldByName(QStringLiteral("N2"))->SetAsString(String::fromUtf8("Порог отключения по напряжению"));
  // A negative protection threshold, refused like mtParZ Z1 -1 in the refused cases.
  parZ->FieldByName(QStringLiteral("Z2"))->SetAsFloat(-3);
  parZ->Post();
  TMemTableEh* parT = Flash()->mtParT;
  parT->Edit();
  parT->FieldByName(QStringLiteral("N3"))->SetAsString(String::fromUtf8("Датчик 1"));
  parT->FieldByName(QStringLiteral("NOff"))->SetAsString(String::fromUtf8("Выкл."));
  parT->Post();
  EXPECT_EQ(Flash()->WriteParZT(0), kBlockValueRefused);
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].find("\"Порог отключения по напряжению\""), std::string::npos) << FBoxes[0];
  EXPECT_NE(FBoxes[0].find("-3"), std::string::npos) << FBoxes[0];
  // Z2 is put back to a valid 3 so that only the sensor value, 300 above sensor 1's 199, is
  // refused. That box names the row as "N3, NOff" and gives the limits -55 and 199.
  Set({{"mtParZ", "Z2", 3}, {"mtParT", "Off1", 300}});
  EXPECT_EQ(Flash()->WriteParZT(0), kBlockValueRefused);
  ASSERT_EQ(FBoxes.size(), 2u);
  EXPECT_NE(FBoxes[1].find("\"Датчик 1, Выкл.\""), std::string::npos) << FBoxes[1];
  EXPECT_NE(FBoxes[1].find("-55"), std::string::npos) << FBoxes[1];
  EXPECT_NE(FBoxes[1].find("199"), std::string::npos) << FBoxes[1];
}

// A sensor flag the reference database left empty is no "off": the block write is refused,
// naming the table, row and column it was to come from, before anything is erased.
TEST_F(FlashWriteTest, SensorFlagTheDatabaseLeftEmptyIsRefusedNamingItsSource) {
  ReadAll();
  const Bytes station = FlashBytes(0x6080, 44);
  struct TCase {
    const char* Field;
    const char* Row;
    const char* Column;
  } cases[] = {{"EnbD1", "FlPrT1", "Подключение"},
               {"EnbD2", "FlPrT2", "Подключение"},
               {"EnbZ", "FlPrT", "Защита"},
               {"EnbZ4", "FlPrT4", "Защита"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    TMemTableEh* parT = Flash()->mtParT;
    // The flag's value is kept and restored at the end of the case, so later cases and the final
    // write see a set flag again.
    const bool was = parT->FieldByName(QString::fromLatin1(c.Field))->GetAsBoolean();
    parT->Edit();
    parT->FieldByName(QString::fromLatin1(c.Field))->Clear();
    parT->Post();
    FBoxes.clear();
    const TSimCounters before = FServer->Counters();
    Flash()->BitBtn3Click();
    EXPECT_EQ(FServer->Counters().Erases, before.Erases);
    EXPECT_EQ(FServer->Counters().Writes, before.Writes);
    ASSERT_EQ(FBoxes.size(), 1u);
    // The box names the source as table "ПарамЗащит2", the row's designation and the column's
    // title.
    EXPECT_NE(FBoxes[0].find("\"ПарамЗащит2\", строка " + std::string(c.Row) + ", поле \"" + c.Column + "\""),
              std::string::npos)
        << FBoxes[0];
    EXPECT_EQ(Panel(4), String::fromUtf8("Запись ТУ дат. температур не выполнена: недопустимое значение параметра!"));
    // A refused write does no read-back, so the field keeps its null.
    EXPECT_TRUE(parT->FieldByName(QString::fromLatin1(c.Field))->IsNull()) << "nothing was read back over it";
    SetFlag(c.Field, was);
  }
  // None of the refused writes touched the 44 bytes of the block.
  EXPECT_EQ(FlashBytes(0x6080, 44), station);
  // Set in the window, the flags are written as usual.
  FBoxes.clear();
  Flash()->BitBtn3Click();
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_EQ(Panel(4), String::fromUtf8("Запись и чтение ТУ дат. температур окончены!"));
}

TEST_F(FlashWriteTest, RefusedValueStaysInTheTableAndIsNotReadBack) {
  ReadAll();
  Set({{"mtParZ", "Z4", -10}});
  Flash()->BitBtn4Click();
  // Without a read-back after the refusal, the table still holds the typed -10.
  EXPECT_EQ(Value("mtParZ", "Z4"), -10) << "what the operator typed stays to be corrected";
  EXPECT_EQ(Panel(4), String::fromUtf8("Запись ТУ пар. защит не выполнена: недопустимое значение параметра!"));
  ASSERT_EQ(FBoxes.size(), 1u);
  // No synchronisation mode chosen is refused the same way.
  Flash()->gRegS->SetItemIndex(-1);
  const TSimCounters before = FServer->Counters();
  EXPECT_EQ(Flash()->WriteRegS(0), kBlockValueRefused);
  EXPECT_EQ(FServer->Counters().Erases, before.Erases);
}

TEST_F(FlashWriteTest, ZeroScaleFactorIsRefusedNotDividedBy) {
  // Every writer that divides by one of the station's scale factors, with that factor 0: the
  // value it cannot convert is named and nothing is erased or written. The regulators' value is
  // clamped, not refused, once it is converted: 0 / 0 would have become a setting of 0.
  struct TCase {
    const char* Why;
    float TFMain::*Factor;
    std::function<int(TFFlash*)> Write;
    const char* Parameter;
  };
  const std::vector<TCase> cases = {
      {"correction by the current factor", &TFMain::KfI, [](TFFlash* f) { return f->WriteKorIzm(0); }, "FlCorAddI"},
      {"correction by the voltage factor", &TFMain::KfU, [](TFFlash* f) { return f->WriteKorIzm(0); }, "FlCorAddU"},
      {"factory correction", &TFMain::KfI, [](TFFlash* f) { return f->WriteKorIzm(kFactoryCopyOffset); },
       "FlCorAddI"},
      {"regulators' maximum current setpoint", &TFMain::KfI, [](TFFlash* f) { return f->WriteParReg(0); },
       "FlMaxSetI"},
      {"protections by the voltage factor", &TFMain::KfU, [](TFFlash* f) { return f->WriteParZT(0); }, "FlBrkUon"},
      {"protections by the current factor", &TFMain::KfI, [](TFFlash* f) { return f->WriteParZT(0); }, "FlBrkIoff"},
      {"protections by the potential factor", &TFMain::KfP, [](TFFlash* f) { return f->WriteParZT(0); }, "FlBrkPU"},
  };
  ReadAll();
  // Zero values too: 0 / 0 is no number either.
  Set({{"mtKorIzm", "Z1", 0}, {"mtKorIzm2", "Z1", 0}, {"mtParReg", "Z2", 0}});
  // Snapshot of 0x1500 bytes from 0x6000, reaching past the factory copy at 0x7280 and the block
  // at 0x7480.
  const Bytes station = FlashBytes(0x6000, 0x1500);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // The factor is zeroed only for this case and restored at the end. Later cases then zero one
    // factor at a time while the others keep the station's values.
    const float kept = FMain->*c.Factor;
    FMain->*c.Factor = 0;
    FBoxes.clear();
    const TSimCounters before = FServer->Counters();
    EXPECT_EQ(c.Write(Flash()), kBlockValueRefused);
    EXPECT_EQ(FServer->Counters().Erases, before.Erases);
    EXPECT_EQ(FServer->Counters().Writes, before.Writes);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_NE(FBoxes[0].find(std::string("\"") + c.Parameter + "\""), std::string::npos) << FBoxes[0];
    EXPECT_NE(FBoxes[0].find("равен 0"), std::string::npos) << FBoxes[0];
    FMain->*c.Factor = kept;
  }
  EXPECT_EQ(FlashBytes(0x6000, 0x1500), station);
}

TEST_F(FlashWriteTest, RegulatorsOfAStationWithoutCoefficientsAreNotOverwritten) {
  // The station's coefficient block holds zeros with a good checksum: no current scale, and the
  // window shows the maximum current setpoint as 0. "Записать" with nothing typed must not store
  // that 0 over the station's value.
  ReadAll();
  // The zero current factor stands for a coefficient block of zeros. A typed 0 for Z2 must then be
  // refused instead of overwriting the station's 28 bytes.
  FMain->KfI = 0;
  Set({{"mtParReg", "Z2", 0}});
  const Bytes regulators = FlashBytes(0x6040, 28);
  Flash()->BitBtn2Click();
  EXPECT_EQ(FlashBytes(0x6040, 28), regulators);
  EXPECT_EQ(Panel(4), String::fromUtf8("Запись ТУ регуляторов не выполнена: недопустимое значение параметра!"));
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].find("\"FlMaxSetI\""), std::string::npos) << FBoxes[0];
}

TEST_F(FlashWriteTest, FieldsWithStationLimitsTakeTheLimitEvenForHugeValues) {
  ReadAll();
  // Each writer here clamps to its limits. mtParReg Z1 and Z2 take 1023 (0xFF, 0x03) and Z3 takes
  // 0. mtPrr Z1 takes 65535, mtCEE Z1 takes the minimum 1, and the protection period takes the top
  // class 4. No box is raised.
  Set({{"mtParReg", "Z1", 1e300}, {"mtParReg", "Z2", 1e300}, {"mtParReg", "Z3", -1e300}, {"mtPrr", "Z1", 1e300},
       {"mtCEE", "Z1", -1e300}, {"mtParZ", "Z9", 1e300}});
  ASSERT_EQ(Flash()->WriteParReg(0), kBlockDone);
  EXPECT_EQ(FlashBytes(0x6040, 6), (Bytes{0xFF, 0x03, 0xFF, 0x03, 0x00, 0x00}));
  ASSERT_EQ(Flash()->WritePrr(0), kBlockDone);
  EXPECT_EQ(FlashBytes(0x60C0, 2), (Bytes{0xFF, 0xFF}));
  ASSERT_EQ(Flash()->WriteCEE(0), kBlockDone);
  EXPECT_EQ(FlashBytes(0x6100, 2), (Bytes{0x01, 0x00}));
  ASSERT_EQ(Flash()->WriteParZT(0), kBlockDone);
  EXPECT_EQ(FlashBytes(0x6080 + 36, 1), Bytes{4});
  EXPECT_TRUE(FBoxes.empty());
}

TEST_F(FlashWriteTest, ProtectionPeriodIsStoredAsTheClassThatHoldsIt) {
  ReadAll();
  // Each class holds periods up to a bound that doubles: 3.125 for class 0, then 6.25, 12.5 and
  // 25. Anything above 25 is class 4. So 3.2 falls in class 1 and 25.1 in class 4.
  const std::vector<std::pair<double, uint8_t>> cases = {{0, 0},    {3.125, 0}, {3.2, 1},  {6.25, 1}, {6.3, 2},
                                                         {12.5, 2}, {25, 3},    {25.1, 4}, {100, 4}};
  for (const auto& [period, code] : cases) {
    Set({{"mtParZ", "Z9", period}});
    ASSERT_EQ(Flash()->WriteParZT(0), kBlockDone) << period;
    EXPECT_EQ(FlashBytes(0x6080 + 36, 1), Bytes{code}) << period;
  }
}

TEST_F(FlashWriteTest, WriteEverythingStoresEveryWorkingBlockAndTheUserText) {
  ReadAll();
  Set({{"mtKorIzm", "Z7", 0.5}, {"mtParReg", "Z1", 100}, {"mtParZ", "Z9", 25}, {"mtParT", "Off2", 90},
       {"mtPrr", "Z1", 2000}, {"mtCEE", "Z1", 1600}});
  Flash()->gRegS->SetItemIndex(1);
  Flash()->mInfP->GetLines()->Clear();
  Flash()->mInfP->GetLines()->Add(String::fromUtf8("Первая строка"));
  Flash()->mInfP->GetLines()->Add(QStringLiteral("second"));
  // The factory correction copy and the block at 0x7480 are kept to prove that writing everything
  // leaves them as they were.
  const Bytes korIzm2 = FlashBytes(0x7280, 20);
  const Bytes kfVU = FlashBytes(0x7480, 14);
  Flash()->BitBtn8Click();
  // Exactly one box, the done message, so no block was refused or failed.
  ASSERT_EQ(FBoxes, std::vector<std::string>{"Сообщение: Запись FLASH окончена!"});
  // Every block is whole, with the new values.
  for (const char* block : {"korizm", "parreg", "parzt", "prr", "cee", "regs"}) {
    const TSimBlock& b = *FindSimBlock(block);
    // BlockValid is checked inside WithMemory, on the simulator's own memory of each block.
    EXPECT_TRUE(FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) { return m.BlockValid(b); })) << block;
  }
  // Worked values for the new settings. Z7 0.5 becomes 0x4000 at offset 12. Period 25 becomes
  // class 3. Sensor 2's Off2 90 plus bias 56 becomes 146. mtPrr 2000 becomes 200, and the meter's
  // 1600 becomes 0x0640. The second sync byte is the first XORed with 0xE5.
  EXPECT_EQ(FlashBytes(0x6000 + 12, 2), (Bytes{0x00, 0x40}));
  EXPECT_EQ(FlashBytes(0x6040, 2), (Bytes{100, 0}));
  EXPECT_EQ(FlashBytes(0x6080 + 36, 1), (Bytes{3}));
  EXPECT_EQ(FlashBytes(0x6080 + 9, 1), (Bytes{90 + 56}));
  EXPECT_EQ(FlashBytes(0x60C0, 2), (Bytes{200, 0}));
  EXPECT_EQ(FlashBytes(0x6100, 2), (Bytes{0x40, 0x06}));
  EXPECT_EQ(FlashBytes(0x6140, 2), (Bytes{53, 53 ^ 0xE5}));
  // The user text is stored as the memo lines joined with no separator, in code page 1251. The
  // rest of its 2048 bytes must be zero.
  const std::string text = SimToCp1251("Первая строкаsecond");
  Bytes user = FlashBytes(0x7800, 2048);
  EXPECT_EQ(std::string(user.begin(), user.begin() + long(text.size())), text);
  EXPECT_TRUE(std::all_of(user.begin() + long(text.size()), user.end(), [](uint8_t b) { return b == 0; }));
  // The factory copy and the upper-level coefficients are not written.
  EXPECT_EQ(FlashBytes(0x7280, 20), korIzm2);
  EXPECT_EQ(FlashBytes(0x7480, 14), kfVU);
}

TEST_F(FlashWriteTest, WriteEverythingGoesOnPastFailuresAndNamesThem) {
  ReadAll();
  // The regulators are refused; the first piece of the measurer correction fails on every try.
  Set({{"mtParReg", "Z5", std::nullopt}, {"mtPrr", "Z3", 3000}});
  // Failing as many times as NumRp allows tries makes the first write fail on every retry.
  ASSERT_EQ(Sim("fault write-fail " + std::to_string(FMain->Link().NumRp)), "ok");
  Flash()->BitBtn8Click();
  // The first box is the refusal naming FlMaxErrI. The second lists the unwritten blocks in the
  // order they were tried.
  ASSERT_EQ(FBoxes.size(), 2u);
  EXPECT_NE(FBoxes[0].find("FlMaxErrI"), std::string::npos) << FBoxes[0];
  EXPECT_EQ(FBoxes[1], "Ошибка: Запись FLASH окончена с ошибками! Не записаны: ТУ коррекции изм., ТУ регуляторов.");
  EXPECT_EQ(Panel(2), String::fromUtf8("Ошибка записи FLASH памяти!"));
  // Only the correction block is left erased. The refused regulators block was never erased, so
  // its bit stays clear.
  EXPECT_EQ(FMain->BadBlockMask, 0x01u) << "the block left erased is marked for the restore";
  EXPECT_EQ(FlashBytes(0x60C0 + 4, 2), (Bytes{0x2C, 0x01})) << "the blocks after a failure are written";
}

}  // namespace
