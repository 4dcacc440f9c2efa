// The monitoring cycle's first tick and its diversion to the restore window, with the settings
// and service windows in place, against a station whose memory holds still.
#include "CycleTestSupport.h"
#include "settings/SettingsTestSupport.h"

#include <algorithm>

namespace {

// Adds the settings windows to the fixture's main window, so that the first tick's one-time work
// has windows to fill.
class CycleFirstTicksTest : public CycleFixture {
protected:
  void SetUp() override {
    CycleFixture::SetUp();
    RegisterSettingsTestClasses();
    FWindows = std::make_unique<TSettingsWindows>();
  }
  // The fixture's teardown deletes the main window first; the settings windows go only after it.
  void TearDown() override {
    CycleFixture::TearDown();
    FWindows.reset();
  }
  // Counts the station's recorded frames whose first byte is command, over every tick so far.
  size_t CountOf(uint8_t command) {
    const std::vector<uint8_t> c = FStation->Commands();
    return static_cast<size_t>(std::count(c.begin(), c.end(), command));
  }
  std::unique_ptr<TSettingsWindows> FWindows;
};

TEST_F(CycleFirstTicksTest, FirstTickReadsTheProtectionsBlockThenPolls) {
  Open();
  // The fixture leaves the count at 2; zero makes this tick run the first tick's work, which shows
  // as "Цикл: 1".
  FForm->CycleCount = 0;
  Tick();
  EXPECT_EQ(Panel(4), "Цикл: 1");
  const std::vector<uint8_t> c = FStation->Commands();
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[1], 6) << "the settings window's block comes first";
  // The last four frames are the setpoint block (4) and then three RAM reads (2).
  EXPECT_EQ(std::vector<uint8_t>(c.end() - 4, c.end()), (std::vector<uint8_t>{4, 2, 2, 2}));
  EXPECT_EQ(Panel(3), "");
  EXPECT_EQ(FForm->mtDT->GetState(), dsEdit);
  EXPECT_TRUE(FForm->Timer1->GetEnabled()) << "a complete tick switches polling on";
}

TEST_F(CycleFirstTicksTest, FirstTickWithoutTheStationStaysStopped) {
  Open();
  FForm->CycleCount = 0;
  FForm->Timer1->SetEnabled(true);
  // Command(n) is 1u << n, so this mask is 64 | 16 = 80: replies to both the block read (6) and
  // the EEPROM read (4) come back spoiled.
  FStation->SpoiledCommands = TFrozenStation::Command(6) | TFrozenStation::Command(4);
  Tick();
  EXPECT_EQ(Panel(3), "Ошибка чтения FLASH памяти!");
  EXPECT_EQ(Panel(1), "Ошибка чтения EEPROM");
  EXPECT_FALSE(FForm->Timer1->GetEnabled()) << "ticks 1 and 2 leave polling off when they fail";
}

TEST_F(CycleFirstTicksTest, FirstTickHidesTheFactoryWritesFromLevelOne) {
  Open();
  FForm->CycleCount = 0;
  FForm->AccessLevel = 1;
  Tick();
  for (TBitBtn* button : {FFlash->BitBtn19, FFlash->BitBtn20, FFlash->BitBtn24, FFlash->BitBtn25, FFlash->BitBtn12,
                          FFlash->BitBtn30, FForm->BitBtn4, FForm->BitBtn6}) {
    EXPECT_FALSE(button->GetVisible()) << button->GetName().toStdString();
    EXPECT_FALSE(button->GetEnabled()) << button->GetName().toStdString();
  }
  EXPECT_TRUE(FFlash->BitBtn1->GetVisible()) << "the working blocks stay writable";
  EXPECT_TRUE(FForm->BitBtn3->GetVisible());
}

TEST_F(CycleFirstTicksTest, DamagedBlockStopsPollingReadsEveryBlockAndShowsTheRestoreWindow) {
  Open();
  FFlash->Show();  // as from start-up on
  FForm->Timer1->SetEnabled(true);
  // The count stays at 2 from the fixture, so the damaged block is met by a later tick, not the
  // first.
  FForm->BadBlockMask = kBadRegulators;
  Tick();
  EXPECT_FALSE(FForm->Timer1->GetEnabled());
  EXPECT_TRUE(FRest->GetVisible());
  EXPECT_TRUE(FRest->BitBtn19->GetVisible()) << "the restore is offered beside the settings window";
  EXPECT_FALSE(FRest->BitBtn2->GetVisible());
  EXPECT_EQ(CountOf(4), 0u) << "no polling";
  EXPECT_GT(CountOf(6), 10u) << "every block read into the settings window";
  // On failure, the first box's text is printed to show what was asked.
  EXPECT_TRUE(FBoxes.empty()) << (FBoxes.empty() ? "" : FBoxes[0]);
}

}  // namespace
