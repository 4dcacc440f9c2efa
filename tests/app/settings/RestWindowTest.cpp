// The settings windows with the real data module: the module loads the reference database's
// names, values and hints into the settings window as its form resource declares it, and the
// restore window, when activated, shows the damaged blocks, the block-check switch and the
// connected station's prototype, with the buttons of where it was opened from.
#include "../db/DataModuleTestSupport.h"
#include "SettingsTestSupport.h"
#include "app/db/mdb.h"
#include "sql/ADODB.h"
#include "system/DateTime.h"
#include "ui/Buttons.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <functional>
#include <string>

namespace {

class RestWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSettingsTestClasses();
    FMainWindow = std::make_unique<TFMain>(Application);
    FMain = FMainWindow.get();
    FMain->AccessLevel = 0;
    FWindows = std::make_unique<TSettingsWindows>(Application);
    ASSERT_EQ(CreateDataModule(FModule), -1) << "the data module loads into the windows";
    DM = FModule.get();
  }
  void TearDown() override {
    DM = nullptr;
    FModule.reset();
    FWindows.reset();
    FMainWindow.reset();
    FMain = nullptr;
  }
  TRunFolder FFolder;
  std::unique_ptr<TFMain> FMainWindow;
  std::unique_ptr<TSettingsWindows> FWindows;
  std::unique_ptr<TDM> FModule;
};

TEST_F(RestWindowTest, DataModuleFillsTheSettingsWindowsTables) {
  TFFlash* f = FWindows->Flash.get();
  EXPECT_FALSE(f->mtKorIzm->FieldByName(QStringLiteral("N1"))->GetAsString().isEmpty());
  EXPECT_FALSE(f->mtParReg->FieldByName(QStringLiteral("N11"))->GetAsString().isEmpty());
  EXPECT_FALSE(f->mtParZ->FieldByName(QStringLiteral("H9"))->GetAsString().isEmpty());
  EXPECT_EQ(f->mtKfVU->FieldByName(QStringLiteral("N4"))->GetAsString(), QString::fromUtf8("Максимальный ток"));
  EXPECT_EQ(f->mtParT->FieldByName(QStringLiteral("NEnbZ"))->GetAsString(), QString::fromUtf8("Защита"));
  EXPECT_EQ(f->mtKorIzm->FieldByName(QStringLiteral("N3"))->GetAsString(),
            f->mtKorIzm2->FieldByName(QStringLiteral("N3"))->GetAsString());
  EXPECT_EQ(f->mtInf->FieldByName(QStringLiteral("N1"))->GetAsString(), QString::fromUtf8("Станция"))
      << "the headings set at creation stay";
}

TEST_F(RestWindowTest, ActivationShowsTheDamagedBlocksAndKeepsTheMask) {
  TFRest* r = FWindows->Rest.get();
  r->BlockBox(0x10)->SetChecked(true);  // left from an earlier showing
  FMain->Timer1->SetEnabled(true);
  FMain->BadBlockMask = 0x2081;
  FMain->BlockCheckEnabled = 0;
  r->FormActivate();
  EXPECT_FALSE(FMain->Timer1->GetEnabled());
  for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1)
    EXPECT_EQ(r->BlockBox(bit)->GetChecked(), (bit & (0x2081u | 0x10u)) != 0) << bit;
  EXPECT_FALSE(r->cbEn->GetChecked());
  EXPECT_EQ(FMain->BadBlockMask, 0x2081u) << "showing the switch does not clear the mask";
  EXPECT_EQ(FMain->BlockCheckEnabled, 0);
  FMain->BlockCheckEnabled = 1;
  r->FormActivate();
  EXPECT_TRUE(r->cbEn->GetChecked());
}

TEST_F(RestWindowTest, ActivationFindsTheConnectedStationsPrototype) {
  struct TCase {
    const char* Type;  // as the station's block holds it: padded with blanks
    int SyncMode;
  };
  for (const TCase& c : std::vector<TCase>{{"ВРНК-1,2-48-У1            ", 53}, {"врнд-1,2-48-у1", 0}, {"ВРНК-3,0-96-У1", 202}}) {
    FMain->lTyp->SetCaption(QString::fromUtf8(c.Type));
    FMain->SyncMode = c.SyncMode;
    FWindows->Rest->FormActivate();
    EXPECT_EQ(DM->tProt->FieldByName(QStringLiteral("Typ"))->GetAsString().toLower(),
              QString::fromUtf8(c.Type).trimmed().toLower());
    EXPECT_EQ(DM->tProt->FieldByName(QStringLiteral("FlMdSynhr"))->GetAsInteger(), c.SyncMode) << c.Type;
  }
  // No such prototype: the current row stays.
  const Variant before = DM->tProt->FieldByName(QStringLiteral("Typ"))->GetValue();
  FMain->lTyp->SetCaption(QString::fromUtf8("Неизвестная"));
  FWindows->Rest->FormActivate();
  EXPECT_EQ(DM->tProt->FieldByName(QStringLiteral("Typ"))->GetValue(), before);
}

// The settings window shows from start-up on, so the buttons follow who opened the window:
// the settings window's "Считать прототип из БД" only loads a prototype into it, the main
// window's "Запись прототипов ТУ" offers the restore, the factory writes and the code tables.
TEST_F(RestWindowTest, TheOpenerChoosesTheButtonsWhileTheSettingsWindowIsOnTheScreen) {
  TFRest* r = FWindows->Rest.get();
  TDialogAnswerQueue answers;
  struct TCase {
    const char* Opener;
    std::function<void()> Open;
    uint32_t Mask;
    bool PrototypeEntry;
  };
  const auto fromMain = [] { FMain->BitBtn6Click(nullptr); };
  const auto fromSettings = [&answers] {
    answers.Push(IDYES);  // "Вы действительно хотите изменить действующие ТУ?"
    FFlash->BitBtn11Click();
  };
  // Each opens the window while the one before left it on the screen.
  const std::vector<TCase> cases = {
      {"main window", fromMain, 0, false},
      {"main window", fromMain, 0x0400, false},
      {"settings window", fromSettings, 0, true},
      {"settings window", fromSettings, 0x0400, true},
      {"main window", fromMain, 0, false},
  };
  FMain->AccessLevel = 0;
  FWindows->Flash->Show();
  for (const TCase& c : cases) {
    const std::string where = std::string(c.Opener) + " mask " + std::to_string(c.Mask);
    FMain->BadBlockMask = c.Mask;
    c.Open();
    ASSERT_TRUE(r->GetVisible()) << where;
    // Laid out when shown and again on every activation.
    for (int activations = 0; activations < 2; ++activations) {
      EXPECT_EQ(r->BitBtn2->GetVisible(), c.PrototypeEntry) << where;
      for (TBitBtn* b : {r->BitBtn1, r->BitBtn3, r->BitBtn19})
        EXPECT_EQ(b->GetVisible(), !c.PrototypeEntry) << where << " " << b->GetName().toStdString();
      r->FormActivate();
    }
  }
  r->Hide();
}

TEST_F(RestWindowTest, TheUsersSwitchClearsTheWholeMaskAndSetsTheBlockCheck) {
  TFRest* r = FWindows->Rest.get();
  struct TCase {
    uint8_t Enabled;          // BlockCheckEnabled when the window is shown
    uint8_t EnabledAfter;     // after the user's click
  };
  for (const TCase& c : std::vector<TCase>{{1, 0}, {0, 1}}) {
    FMain->BadBlockMask = 0x1C81;
    FMain->BlockCheckEnabled = c.Enabled;
    r->FormActivate();
    ASSERT_EQ(FMain->BadBlockMask, 0x1C81u) << "activation sets the switch without its handler";
    r->cbEn->Toggle();  // the user's click
    EXPECT_EQ(FMain->BadBlockMask, 0u);
    EXPECT_EQ(FMain->BlockCheckEnabled, c.EnabledAfter);
    EXPECT_EQ(r->cbEn->GetChecked(), c.EnabledAfter != 0);
  }
}

TEST_F(RestWindowTest, FactoryWriteAndPrototypeEntryPrepareTheStationInformationWindow) {
  TFRest* r = FWindows->Rest.get();
  TFNumDT* n = FWindows->NumDT.get();
  struct TCase {
    void (TFRest::*Button)(TObject*);
    bool FactoryWrite;
  };
  for (const TCase& c : std::vector<TCase>{{&TFRest::BitBtn1Click, true}, {&TFRest::BitBtn2Click, false}}) {
    // Left from an earlier entry.
    n->eNumSt->SetValue(77);
    n->eNumM2->SetValue(5);
    n->eDTM1->SetValue(Variant(EncodeDate(2001, 2, 3)));
    n->Hide();
    (r->*c.Button)(nullptr);
    EXPECT_TRUE(n->GetVisible());
    EXPECT_EQ(n->BitBtn9->GetVisible(), c.FactoryWrite);
    EXPECT_EQ(n->BitBtn2->GetVisible(), !c.FactoryWrite);
    for (TDBNumberEditEh* e : {n->eNumSt, n->eNumM1}) {
      ASSERT_FALSE(e->GetValue().IsClear()) << e->GetName().toStdString();
      EXPECT_EQ(e->GetValue().ToDouble(), 0.0) << e->GetName().toStdString();
    }
    EXPECT_TRUE(n->eNumM2->GetValue().IsClear());
    EXPECT_EQ(n->eDTSt->GetValue().ToDateTime(), Date());
    EXPECT_TRUE(n->eDTM1->GetValue().IsClear());
    EXPECT_TRUE(n->eDTM2->GetValue().IsClear());
  }
}

}  // namespace
