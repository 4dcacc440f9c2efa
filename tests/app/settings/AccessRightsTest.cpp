// The access levels against every action that erases or writes the station's FLASH or writes
// "BD.mdb", whichever window it belongs to: at the view-only level each refuses with a box and
// nothing reaches the station or the database; at the restricted level the factory side does
// the same and the working settings are written as at full access.
#include "RestTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "sql/ADODB.h"
#include "system/DateTime.h"
#include "ui/ExtCtrls.h"

#include <functional>

namespace {

const std::string kViewOnlyRefused =
    "Ошибка: Уровень доступа \"только просмотр\": запись и стирание FLASH памяти станции и запись в БД запрещены!";
const std::string kFactoryRefused =
    "Ошибка: Запись заводских установок, информации о станции, коэффициентов верхнего уровня, информации для "
    "терминала, кодов датчиков температур и прототипов ТУ разрешена только при полном доступе!";

enum class TSide { Working, Factory };

struct TWriteAction {
  const char* Name;
  TSide Side;
  std::function<void()> Run;
};

class AccessRightsTest : public TRestFixture {
protected:
  void SetUp() override {
    TRestFixture::SetUp();
    // What the settings window shows after the main window's settings button.
    FWindows->Flash->BitBtn9Click();
    ASSERT_EQ(FMain->BadBlockMask, 0u);
  }

  std::vector<TWriteAction> Actions() {
    TFFlash* flash = FWindows->Flash.get();
    TFRest* rest = FWindows->Rest.get();
    TFDatT* datT = FWindows->DatT.get();
    TFNumDT* numDT = FWindows->NumDT.get();
    return {
        {"settings: measurer correction", TSide::Working, [=] { flash->BitBtn1Click(); }},
        {"settings: regulators", TSide::Working, [=] { flash->BitBtn2Click(); }},
        {"settings: temperature sensors", TSide::Working, [=] { flash->BitBtn3Click(); }},
        {"settings: protections", TSide::Working, [=] { flash->BitBtn4Click(); }},
        {"settings: intermittent mode", TSide::Working, [=] { flash->BitBtn5Click(); }},
        {"settings: synchronisation mode", TSide::Working, [=] { flash->BitBtn6Click(); }},
        {"settings: electricity meter", TSide::Working, [=] { flash->BitBtn7Click(); }},
        {"settings: Записать  FLASH", TSide::Working, [=] { flash->BitBtn8Click(); }},
        {"settings: user text", TSide::Working, [=] { flash->BitBtn28Click(); }},
        {"restore: damaged regulators", TSide::Working,
         [=] {
           FMain->BadBlockMask = kBadRegulators;
           rest->BitBtn19Click();
         }},
        {"settings: factory measurer correction", TSide::Factory, [=] { flash->BitBtn19Click(); }},
        {"settings: upper-level coefficients", TSide::Factory, [=] { flash->BitBtn20Click(); }},
        {"settings: station information", TSide::Factory, [=] { flash->BitBtn25Click(); }},
        {"settings: terminal text", TSide::Factory, [=] { flash->BitBtn30Click(); }},
        {"settings: Записать зав. уст.", TSide::Factory, [=] { flash->BitBtn24Click(); }},
        {"settings: Записать в БД", TSide::Factory, [=] { flash->BitBtn12Click(); }},
        {"settings: prototype save", TSide::Factory, [=] { flash->SavePrototype(); }},
        {"restore: factory write", TSide::Factory, [=] { rest->BitBtn1Click(); }},
        {"restore: factory code tables", TSide::Factory, [=] { rest->BitBtn3Click(); }},
        {"station information: factory write", TSide::Factory,
         [=] {
           numDT->eNumSt->SetValue(42);
           numDT->eDTSt->SetValue(Variant(Date()));
           numDT->BitBtn9Click();
         }},
        {"sensors: write current", TSide::Factory, [=] { datT->BitBtn20Click(); }},
        {"sensors: write all", TSide::Factory, [=] { datT->BitBtn2Click(); }},
        {"sensors: compute codes", TSide::Factory, [=] { datT->BitBtn1Click(); }},
        {"sensors: compute ADC codes", TSide::Factory, [=] { datT->BitBtn4Click(); }},
    };
  }

  // The prototype row's values and the code table as the database holds them.
  std::string DatabaseState() {
    std::string state;
    for (TDataSet* table : {static_cast<TDataSet*>(DM->tProt), static_cast<TDataSet*>(DM->tKodDatTem),
                            static_cast<TDataSet*>(DM->tDatchik)}) {
      for (table->First(); !table->GetEOF(); table->Next())
        for (int i = 0; i < table->GetFields()->GetCount(); ++i)
          state += table->GetFields()->Fields(i)->GetAsString().toStdString() + "|";
      table->First();
    }
    return state;
  }

  // Runs the action at the level; whether it wrote (erased or wrote FLASH, or changed the
  // database), and the boxes it showed.
  bool Wrote(const TWriteAction& action, int level, std::vector<std::string>& boxes) {
    FMain->AccessLevel = level;
    FBoxes.clear();
    const std::string database = DatabaseState();
    const TSimCounters before = FServer->Counters();
    action.Run();
    const TSimCounters after = FServer->Counters();
    boxes = FBoxes;
    FMain->AccessLevel = 0;
    FWindows->NumDT->Hide();
    // A window hidden by the action handed the polling back: no tick runs inside the test.
    FMain->Timer1->SetEnabled(false);
    return after.Erases != before.Erases || after.Writes != before.Writes || DatabaseState() != database;
  }
};

TEST_F(AccessRightsTest, ViewOnlyRefusesEveryWriteWithABox) {
  const Bytes station = FlashBytes(0x6000, 0x2000);
  for (const TWriteAction& action : Actions()) {
    SCOPED_TRACE(action.Name);
    std::vector<std::string> boxes;
    EXPECT_FALSE(Wrote(action, 2, boxes));
    EXPECT_EQ(boxes, std::vector<std::string>{kViewOnlyRefused});
  }
  EXPECT_EQ(FlashBytes(0x6000, 0x2000), station);
  EXPECT_FALSE(FWindows->NumDT->GetVisible()) << "the factory write's window is not even offered";
}

TEST_F(AccessRightsTest, RestrictedLevelRefusesTheFactorySideAndWritesTheWorkingSettings) {
  for (const TWriteAction& action : Actions()) {
    SCOPED_TRACE(action.Name);
    std::vector<std::string> boxes;
    const bool wrote = Wrote(action, 1, boxes);
    if (action.Side == TSide::Factory) {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(boxes, std::vector<std::string>{kFactoryRefused});
    } else {
      EXPECT_TRUE(wrote);
      for (const std::string& box : boxes)
        EXPECT_EQ(box.find("доступ"), std::string::npos) << box;
    }
  }
}

TEST_F(AccessRightsTest, FullAccessRefusesNothing) {
  for (const TWriteAction& action : Actions()) {
    SCOPED_TRACE(action.Name);
    // A code table's computation takes thousands of queries; its check is the one above.
    if (std::string(action.Name).rfind("sensors: compute", 0) == 0)
      continue;
    std::vector<std::string> boxes;
    Wrote(action, 0, boxes);
    for (const std::string& box : boxes)
      EXPECT_EQ(box.find("доступ"), std::string::npos) << box;
  }
}

TEST_F(AccessRightsTest, RestrictedRestoreLeavesTheFactorySideDamagedAndSaysWhy) {
  ASSERT_EQ(Sim("corrupt parreg").rfind("ok", 0), 0u);
  ASSERT_EQ(Sim("corrupt kfvu").rfind("ok", 0), 0u);
  FMain->AccessLevel = 1;
  FMain->BadBlockMask = kBadRegulators | kBadUpperLevelCoefficients;
  FBoxes.clear();
  FWindows->Rest->BitBtn19Click();
  EXPECT_EQ(CountRequests("erase-flash", 0x6040), 1);
  EXPECT_EQ(CountRequests("erase-flash", 0x7480), 0);
  EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{"kfvu"});
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(FBoxes[0],
            "Ошибка: Восстановление поврежденных блоков ТУ не выполнено. Остались поврежденными:\n"
            "Коэффициенты верхнего уровня\n"
            "Заводские блоки и информация о станции восстанавливаются только при полном доступе.");
}

TEST_F(AccessRightsTest, ViewOnlyLinkSendsNoFlashWriteOrErase) {
  // Whatever calls them: the requests fail before the line is used.
  FMain->AccessLevel = 2;
  const uint8_t data[2] = {1, 2};
  const size_t before = Requests().size();
  EXPECT_EQ(FMain->EraseFlash(0x6040, 3), 0xFFFFu);
  EXPECT_EQ(FMain->WriteFlash(0x6040, 2, data, 3), 0xFFFFu);
  EXPECT_EQ(Requests().size(), before);
  EXPECT_EQ(FMain->StatusBar1->GetPanels()->GetItem(1)->GetText(), U("  Запись запрещена"));
  // The setpoints stay every level's.
  const uint8_t block[16] = {};
  EXPECT_EQ(FMain->WriteEeprom(0, 16, block, 3), 0u);
}

}  // namespace
