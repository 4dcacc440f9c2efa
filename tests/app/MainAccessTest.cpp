// What each access level may reach: the settings window narrowed below level 0 with its hidden
// side hidden and disabled (and not to be widened into view), the factory writes of level 1, and
// the main window's buttons that open the other windows, which refuse at the levels that hide them.
#include "MainTestSupport.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"

#include <QWidget>

namespace {

class TAccessTest : public TMainFixture {
protected:
  void SetUp() override {
    TMainFixture::SetUp();
    RegisterFFlashClass();
    RegisterFDatTClass();
    RegisterFRestClass();
    FFlash = new TFFlash(nullptr);
    FDatT = new TFDatT(nullptr);
    FRest = new TFRest(nullptr);
  }
  void TearDown() override {
    delete FRest;
    delete FDatT;
    delete FFlash;
    TMainFixture::TearDown();
  }

  // Start-up up to the access level: the port behind COM9 does not exist, so it ends there.
  void StartAtLevel(const char* config, const char* code) {
    RegisterPort(9, File("no-such-device"));
    WriteConfig(std::string("[Options]\r\nPort=9\r\n") + config);
    if (code) FDialogs->Push(1, U(code));
    RunStartUp();
  }

  static std::vector<TControl*> FactorySide() {
    std::vector<TControl*> side;
    for (int i = 0; i < FFlash->GetControlCount(); ++i)
      if (FFlash->Controls(i)->GetLeft() >= 757) side.push_back(FFlash->Controls(i));
    return side;
  }
};

TEST_F(TAccessTest, TheSettingsWindowShowsItsFactorySideOnlyAtLevelZero) {
  const struct {
    const char* Config;
    const char* Code;
    int Level;
    int Width;
  } cases[] = {{"Pas=0\r\n", nullptr, 0, 1015}, {"", "dwam", 0, 1015}, {"", "4729", 1, 757}, {"", "x", 2, 757}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    StartAtLevel(c.Config, c.Code);
    ASSERT_EQ(FMain->AccessLevel, c.Level);
    EXPECT_EQ(FFlash->GetWidth(), c.Width) << c.Level;
    const std::vector<TControl*> side = FactorySide();
    ASSERT_FALSE(side.empty());
    for (TControl* control : side) {
      EXPECT_EQ(control->GetVisible(), c.Level == 0) << control->GetName().toStdString() << " at level " << c.Level;
      EXPECT_EQ(control->GetEnabled(), c.Level == 0) << control->GetName().toStdString() << " at level " << c.Level;
    }
    // The working side stays as it was.
    EXPECT_TRUE(FFlash->BitBtn9->GetVisible() && FFlash->BitBtn9->GetEnabled());
    FFlash->Show();
    EXPECT_EQ(FFlash->Widget()->width(), c.Width) << c.Level;
    EXPECT_LE(FFlash->Widget()->maximumWidth(), c.Width) << "the window cannot be widened into the hidden side";
  }
}

TEST_F(TAccessTest, LevelOneLosesTheFactoryWritesByName) {
  StartAtLevel("", "4729");
  ASSERT_EQ(FMain->AccessLevel, 1);
  for (TBitBtn* b : {FFlash->BitBtn19, FFlash->BitBtn25, FFlash->BitBtn30, FFlash->BitBtn20, FFlash->BitBtn12,
                     FFlash->BitBtn24}) {
    EXPECT_FALSE(b->GetVisible()) << b->GetName().toStdString();
    EXPECT_FALSE(b->GetEnabled()) << b->GetName().toStdString();
  }
}

// A handler called some other way than by its (hidden) button does nothing at a level that hides it.
TEST_F(TAccessTest, WindowButtonsRefuseAtTheLevelsThatHideThem) {
  const struct {
    int Level;
    bool Settings;  // BitBtn3: settings window
    bool Others;    // BitBtn4, BitBtn6: sensor and restore windows
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
  for (const auto& c : cases) {
    FMain->AccessLevel = c.Level;
    FMain->EditMonitorTables();
    FMain->Timer1->SetEnabled(true);
    FMain->BitBtn6Click(nullptr);
    EXPECT_EQ(FRest->GetVisible(), c.Others) << c.Level;
    EXPECT_EQ(FMain->Timer1->GetEnabled(), !c.Others) << c.Level;
    FRest->Hide();

    FMain->EditMonitorTables();
    FMain->Timer1->SetEnabled(true);
    FMain->BitBtn4Click(nullptr);
    EXPECT_EQ(FDatT->GetVisible(), c.Others) << c.Level;
    EXPECT_EQ(FMain->Timer1->GetEnabled(), !c.Others) << c.Level;
    EXPECT_EQ(FMain->tMon->GetState() == dsBrowse, c.Others) << "the tables are posted before the window opens";
    FDatT->Hide();

    FMain->EditMonitorTables();
    FMain->Timer1->SetEnabled(true);
    FMain->BitBtn3Click(nullptr);
    EXPECT_EQ(FMain->Timer1->GetEnabled(), !c.Settings) << c.Level;
    EXPECT_EQ(FMain->tReg->GetState() == dsBrowse, c.Settings) << c.Level;
  }
}

}  // namespace
