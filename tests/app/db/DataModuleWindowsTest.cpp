// The data module created between the windows as the start-up creates them: it loads into the
// real main and settings windows' tables, and the sensor and restore windows reach its data
// sources and tables through their form resources.
#include "DataModuleTestSupport.h"
#include "app/Main1.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"
#include "db/Fields.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"

#include <gtest/gtest.h>

namespace {

class DataModuleWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterMainClasses();
    RegisterDBCtrlsEhClasses();
    RegisterFFlashClass();
    RegisterFDatTClass();
    RegisterFRestClass();
    RegisterMdbClasses();
  }
  void TearDown() override {
    FRest = nullptr;
    FDatT = nullptr;
    FFlash = nullptr;
    FMain = nullptr;
    DM = nullptr;
  }
  String Text(TMemTableEh* table, const char* name) { return table->FieldByName(String::fromUtf8(name))->GetAsString(); }
  double Number(TMemTableEh* table, const char* name) { return table->FieldByName(String::fromUtf8(name))->GetAsFloat(); }
};

TEST_F(DataModuleWindowsTest, ModuleLoadsIntoTheWindowsCreatedBeforeItAndServesThoseCreatedAfter) {
  TRunFolder run;
  auto mainWindow = std::make_unique<TFMain>(nullptr);
  FMain = mainWindow.get();
  auto settings = std::make_unique<TFFlash>(nullptr);
  FFlash = settings.get();
  std::unique_ptr<TDM> module;
  ASSERT_EQ(CreateDataModule(module), -1);
  DM = module.get();
  auto sensors = std::make_unique<TFDatT>(nullptr);
  FDatT = sensors.get();
  auto restore = std::make_unique<TFRest>(nullptr);
  FRest = restore.get();

  // Names, values and hints of the settings window's tables.
  EXPECT_EQ(Text(settings->mtKorIzm, "N1"), String::fromUtf8("Смещение нуля тока, А"));
  EXPECT_EQ(Text(settings->mtKorIzm2, "N1"), String::fromUtf8("Смещение нуля тока, А"));
  EXPECT_DOUBLE_EQ(Number(settings->mtParReg, "Z1"), 1000);
  EXPECT_EQ(Text(settings->mtParReg, "H11"),
            String::fromUtf8("Доля добавки к интегратору регулятора при смене режима стабилизации"));
  EXPECT_DOUBLE_EQ(Number(settings->mtParZ, "Z9"), 12.5);
  EXPECT_DOUBLE_EQ(Number(settings->mtCEE, "Z1"), 1600);
  EXPECT_DOUBLE_EQ(Number(settings->mtPrr, "Z2"), 3000);
  EXPECT_EQ(Text(settings->mtParT, "N3"), String::fromUtf8("Датчик 1 (ККМ)"));
  EXPECT_EQ(settings->mtParT->FieldByName("On")->GetAsInteger(), 70);
  EXPECT_EQ(Text(settings->mtParT, "NEnbZ"), String::fromUtf8("Защита"));
  EXPECT_EQ(Text(settings->mtKfVU, "N3"), String::fromUtf8("Коэффициент потенциала"));
  EXPECT_EQ(Text(settings->mtInf, "H1"), String());
  // The station's own headings of the information table stay as the window set them.
  EXPECT_FALSE(Text(settings->mtInf, "N1").isEmpty());
  EXPECT_EQ(settings->gRegS->GetItemIndex(), 0);

  // The main window's sensor limits, its table left in edit state for the monitoring cycle.
  EXPECT_DOUBLE_EQ(Number(mainWindow->mtDT, "minD1"), 70);
  EXPECT_DOUBLE_EQ(Number(mainWindow->mtDT, "maxD2"), 95);
  EXPECT_TRUE(mainWindow->mtDT->FieldByName("Enb")->GetAsBoolean());
  EXPECT_FALSE(mainWindow->mtDT->FieldByName("Enb3")->GetAsBoolean());
  EXPECT_EQ(mainWindow->mtDT->GetState(), dsEdit);

  // Windows created after the module show its datasets.
  EXPECT_EQ(sensors->gParamDat->GetDataSource(), module->dsParamDat);
  EXPECT_EQ(sensors->gDatchik->GetDataSource(), module->dsDatchik);
  EXPECT_EQ(sensors->gKodDatTem->GetDataSource(), module->dsKodDatTem);
  EXPECT_EQ(sensors->gKodDatTem->GetDataSource()->GetDataSet()->GetRecordCount(), 1024);
}

}  // namespace
