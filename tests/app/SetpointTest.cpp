// Setpoint editing, the setpoint write and the emergency stop of the main window, checked by the
// bytes that arrive in the station's EEPROM.
#include "CycleTestSupport.h"
#include "grid/datagrid/VAZideRu.h"

#include <algorithm>

namespace {

// Fixture on CycleFixture; each test opens the form, lets a Tick poll the station, then drives the
// edit, write and stop buttons and checks the EEPROM bytes, the timer, the grid and the status
// panels.
class SetpointTest : public CycleFixture {
protected:
  // Finds the gMon column bound to the field by name and returns its colour; an unknown field
  // records a non-fatal failure and returns 0, so the caller's expectation fails too instead of
  // crashing.
  TColor ColumnColor(const char* field) {
    TDBGridColumnsEh* columns = FForm->gMon->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i)
      if (columns->GetColumn(i)->GetFieldName() == field)
        return columns->GetColumn(i)->GetColor();
    ADD_FAILURE() << "gMon has no column " << field;
    return 0;
  }
  // What the operator types into the setpoint cells.
  void Type(const char* field, const Variant& value) {
    // Enters edit state only from browse, so typing several fields in a row keeps one pending edit
    // instead of restarting it.
    if (FForm->tMon->GetState() == dsBrowse)
      FForm->tMon->Edit();
    Field(FForm->tMon, field)->SetValue(value);
  }
  // True when command 5 is among the commands the station received; the failure tests spoil
  // command 5 to get "Ошибка записи EEPROM", so this file treats it as the setpoint write.
  bool StationWasWritten() {
    const std::vector<uint8_t> c = FStation->Commands();
    return std::find(c.begin(), c.end(), 5) != c.end();
  }
  // The three setpoints first, then the four flag fields; the write test types the flags through
  // entries 3 to 6 in exactly this order.
  static constexpr const char* kSetpointFields[7] = {"ZadI", "ZadU", "ZadP", "StbI", "StbU", "StbP", "StbPrR"};
};

// Only the seven setpoint columns turn yellow (a measured column such as IzmI does not), polling
// stops, and the monitor tables stay in browse state until a write.
TEST_F(SetpointTest, EditingStopsPollingAndOpensTheYellowSetpointCells) {
  Open();
  Tick();
  FForm->bEditClick(FForm->BitBtn1);
  EXPECT_FALSE(FForm->Timer1->GetEnabled());
  EXPECT_TRUE(FForm->gMon->GetEnabled());
  for (const char* field : kSetpointFields)
    EXPECT_EQ(ColumnColor(field), clYellow) << field;
  EXPECT_NE(ColumnColor("IzmI"), clYellow);
  EXPECT_EQ(Panel(3), "  Режим редактирования параметров отмеченных желтым цветом");
  EXPECT_EQ(Panel(2), "  Мониторинг остановлен");
  for (TMemTableEh* table : FForm->MonitorTables())
    EXPECT_EQ(table->GetState(), dsBrowse) << table->GetName().toStdString();
}

// Each case sets the sync mode, KfI and KfP before the first tick, so the encoded block depends on
// them; Expected is the whole 16-byte block read back from EEPROM.
TEST_F(SetpointTest, WriteSendsTheEncodedBlockAndPollingResumes) {
  const struct {
    const char* Name;
    int Sync;
    float KfI, KfP;
    double ZadI, ZadU, ZadP;
    bool Flags[4];
    std::vector<uint8_t> Expected;
  } cases[] = {
      {"10 A, all flags", kSyncSingle, 0.03515625f, 0.0003814697f, 10, 0, 0, {true, true, true, true},
       {0x1C, 0x01, 0xF9, 0xA2, 0x00, 0x00, 0xE5, 0xA3, 0x00, 0x80, 0xE5, 0x23, 0x0F, 0x00, 0xEA, 0xA3}},
      // Code 100 for a leading station's 20 A; -1.5 V is code 28835 (0x70A3).
      {"leading station, -1.5 V", kSyncLeading, 0.1f, 0.00038147f, 20, 0, -1.5, {false, false, true, false},
       {0x64, 0x00, 0x81, 0xA3, 0x00, 0x00, 0xE5, 0xA3, 0xA3, 0x70, 0x46, 0xD3, 0x04, 0x00, 0xE1, 0xA3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Sync);
    FForm->KfI = c.KfI;
    FForm->KfP = c.KfP;
    // A known starting block keeps every byte the form leaves unchanged the same in each case.
    SetEeprom(SetpointBlock(1, 1, 1, 0));
    Tick();
    FForm->bEditClick(FForm->BitBtn1);
    Type("ZadI", c.ZadI);
    Type("ZadU", c.ZadU);
    Type("ZadP", c.ZadP);
    for (int i = 0; i < 4; ++i)
      Type(kSetpointFields[3 + i], c.Flags[i]);
    FForm->bWriteClick(FForm->BitBtn2);
    EXPECT_EQ(Eeprom(), c.Expected);
    EXPECT_TRUE(FBoxes.empty());
    EXPECT_TRUE(FForm->Timer1->GetEnabled());
    EXPECT_FALSE(FForm->gMon->GetEnabled());
    EXPECT_FALSE(FForm->IsEditingSetpoints());
    EXPECT_EQ(ColumnColor("ZadI"), TColor(clWindow));
    EXPECT_EQ(ColumnColor("StbPrR"), TColor(clWindow));
    EXPECT_EQ(Panel(3), "");
    for (TMemTableEh* table : FForm->MonitorTables())
      EXPECT_EQ(table->GetState(), dsEdit) << table->GetName().toStdString();
    // The next tick reads the block back.
    Tick();
    // The shown value is rebuilt from the stored code and factor, not the typed number, hence the
    // 0.05 tolerance.
    EXPECT_NEAR(Number(FForm->tMon, "ZadI"), c.ZadI, 0.05);
    // Each case opens its own form and station, so both are freed before the next Open.
    delete FForm;
    FForm = nullptr;
    FStation.reset();
  }
}

// The shown values are rounded; written back unchanged they must not move the station's codes.
TEST_F(SetpointTest, UnchangedSetpointsAreWrittenBackExactlyEveryTime) {
  Open();
  const std::vector<uint8_t> block = SetpointBlock(285, 1001, 30001, 0x09);
  SetEeprom(block);
  SetRam(0x4E, 0x09);  // the flags the table shows are the station's running state
  // Three rounds show rounding cannot creep: each tick reads back what the previous write stored,
  // and writing it again must give the same block.
  for (int round = 0; round < 3; ++round) {
    Tick();
    FForm->bEditClick(FForm->BitBtn1);
    FForm->bWriteClick(FForm->BitBtn2);
    ASSERT_TRUE(StationWasWritten());
    EXPECT_EQ(Eeprom(), block) << "round " << round;
  }
}

// Each case types one value its code cannot hold, or a voltage under a zero KfU; the write shows
// one box naming the field, sends nothing, keeps editing, and typing 0 lets it through.
TEST_F(SetpointTest, SetpointsTheirCodesCannotHoldAreRefusedAndEditingStaysOn) {
  const struct {
    const char* Name;
    const char* Field;
    double Value;
    float KfU;
    const char* InBox;
  } cases[] = {
      {"current beyond its code", "ZadI", 5000, 0.071899407f, "Ток"},
      {"negative voltage", "ZadU", -5, 0.071899407f, "Напряжение"},
      {"potential beyond its code", "ZadP", 20, 0.071899407f, "Потенциал"},
      {"voltage with a zero factor", "ZadU", 12, 0.0f, "равен нулю"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Boxes gather across the whole loop, so each case starts with an empty list to count exactly
    // one.
    FBoxes.clear();
    Open();
    FForm->KfU = c.KfU;
    const std::vector<uint8_t> before = Eeprom();
    Tick();
    FForm->bEditClick(FForm->BitBtn1);
    Type(c.Field, c.Value);
    FForm->bWriteClick(FForm->BitBtn2);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_NE(FBoxes[0].find(c.InBox), std::string::npos) << FBoxes[0];
    EXPECT_FALSE(StationWasWritten());
    EXPECT_EQ(Eeprom(), before);
    EXPECT_TRUE(FForm->IsEditingSetpoints());
    EXPECT_TRUE(FForm->gMon->GetEnabled());
    EXPECT_FALSE(FForm->Timer1->GetEnabled());
    EXPECT_EQ(ColumnColor("ZadI"), clYellow);

    // Corrected, it goes out.
    Type(c.Field, 0);
    FForm->bWriteClick(FForm->BitBtn2);
    EXPECT_TRUE(StationWasWritten());
    EXPECT_TRUE(FForm->Timer1->GetEnabled());
    delete FForm;
    FForm = nullptr;
    FStation.reset();
  }
}

// Write acts only in editing mode: neither while polling runs nor when the timer was stopped for
// another reason.
TEST_F(SetpointTest, WriteDoesNothingOutsideEditingMode) {
  Open();
  Tick();
  ASSERT_TRUE(FForm->Timer1->GetEnabled());
  FForm->bWriteClick(FForm->BitBtn2);  // polling runs
  FForm->Timer1->SetEnabled(false);   // polling stopped by another window, not for editing
  FForm->bWriteClick(FForm->BitBtn2);
  EXPECT_FALSE(StationWasWritten());
}

// After a failed write the form stays in editing mode with polling off, so a second click, once
// the station accepts commands again, writes and resumes polling.
TEST_F(SetpointTest, FailedWriteKeepsPollingStoppedAndAFurtherClickWritesAgain) {
  Open();
  Tick();
  FForm->bEditClick(FForm->BitBtn1);
  FStation->SpoiledCommands = TFrozenStation::Command(5);
  FForm->bWriteClick(FForm->BitBtn2);
  EXPECT_EQ(Panel(1), "  Ошибка записи EEPROM");
  EXPECT_FALSE(FForm->Timer1->GetEnabled());
  EXPECT_FALSE(FForm->gMon->GetEnabled());
  FStation->SpoiledCommands = 0;
  FForm->bWriteClick(FForm->BitBtn2);
  EXPECT_TRUE(FForm->Timer1->GetEnabled());
}

// Stop keeps the voltage and potential codes, puts current code 0 and flags 0x01; the two slices
// pin the raw bytes at offsets 0 to 3 and 12 to 15 apart from SetpointBlock.
TEST_F(SetpointTest, EmergencyStopWritesZeroCurrentWithCurrentStabilisation) {
  Open();
  SetEeprom(SetpointBlock(284, 1000, 30000, 0x06));
  Tick();
  FForm->BitBtn5Click(FForm->BitBtn5);
  EXPECT_EQ(Eeprom(), SetpointBlock(0, 1000, 30000, 0x01));
  const std::vector<uint8_t> e = Eeprom();
  EXPECT_EQ(std::vector<uint8_t>(e.begin(), e.begin() + 4), (std::vector<uint8_t>{0x00, 0x00, 0xE5, 0xA3}));
  EXPECT_EQ(std::vector<uint8_t>(e.begin() + 12, e.end()), (std::vector<uint8_t>{0x01, 0x00, 0xE4, 0xA3}));
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_TRUE(FForm->Timer1->GetEnabled());
}

// A stop pressed in the middle of editing goes out even when a typed voltage cannot be encoded,
// and a current shown as 0 that is not code 0 is still stopped at code 0.
TEST_F(SetpointTest, EmergencyStopGoesOutWhateverTheTableHolds) {
  Open();
  FForm->KfI = 0.001f;  // code 2 is shown as 0
  SetEeprom(SetpointBlock(2, 1000, 30000, 0x00));
  Tick();
  // Asserted, so the rest runs only when the shown current really reads 0 while its code is 2.
  ASSERT_EQ(Number(FForm->tMon, "ZadI"), 0);
  FForm->bEditClick(FForm->BitBtn1);
  // 1e9 is a voltage no code can hold; the stop must not depend on what the table holds.
  Type("ZadU", 1e9);
  FForm->BitBtn5Click(FForm->BitBtn5);
  EXPECT_EQ(Eeprom(), SetpointBlock(0, 1000, 30000, 0x01));
  EXPECT_TRUE(FBoxes.empty());
}

// Unlike a failed setpoint write, a failed stop also raises a box saying the station keeps
// running; the panel shows the write error and polling stays off.
TEST_F(SetpointTest, FailedEmergencyStopShowsAnErrorBox) {
  Open();
  Tick();
  FStation->SpoiledCommands = TFrozenStation::Command(5);
  FForm->BitBtn5Click(FForm->BitBtn5);
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(FBoxes[0], "Ошибка: АВАРИЙНЫЙ СТОП не выполнен: ошибка записи EEPROM! Станция продолжает работу.");
  EXPECT_EQ(Panel(1), "  Ошибка записи EEPROM");
  EXPECT_FALSE(FForm->Timer1->GetEnabled());
}

}  // namespace
