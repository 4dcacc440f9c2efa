// The monitoring cycle's second tick with the data module on a copy of the reference database:
// the code table of sensor 1 compared with the station, its marks committed before any box.
#include "AnotherConnection.h"
#include "CycleTestSupport.h"
#include "db/DataModuleTestSupport.h"
#include "settings/SettingsTestSupport.h"

#include <filesystem>
#include <memory>

namespace {

class CycleSecondTickTest : public CycleFixture {
protected:
  void SetUp() override {
    // The run folder first: the fixture's box hook goes over the folder's, and comes off first.
    FRun = std::make_unique<TRunFolder>();
    CycleFixture::SetUp();
    RegisterSettingsTestClasses();
    RegisterMdbClasses();
  }
  void TearDown() override {
    FDatT = nullptr;
    FSensors.reset();
    DM = nullptr;
    FModule.reset();
    FFlash = nullptr;
    FSettings.reset();
    CycleFixture::TearDown();
    FRun.reset();
  }
  // The main window on the station, then the windows and the data module in the start-up's order.
  void OpenWithDatabase() {
    Open();
    FSettings = std::make_unique<TFFlash>(nullptr);
    FFlash = FSettings.get();
    ASSERT_EQ(CreateDataModule(FModule), -1);
    DM = FModule.get();
    FSensors = std::make_unique<TFDatT>(nullptr);
    FDatT = FSensors.get();
  }
  std::string Database() const { return FRun->FilePath("BD.mdb").toStdString(); }

  std::unique_ptr<TRunFolder> FRun;
  std::unique_ptr<TFFlash> FSettings;
  std::unique_ptr<TDM> FModule;
  std::unique_ptr<TFDatT> FSensors;
};

// A value no byte holds in sensor 1's table: the second tick names it in a box. By then its
// marks are in the file and the database is free: another program writes it while the box
// waits, and no journal of an open transaction stands beside it.
TEST_F(CycleSecondTickTest, TheBadCodeValueBoxWaitsWithTheMarksCommittedAndTheDatabaseFree) {
  const std::string row = "FROM КодДатТемп WHERE Датчик=1 AND Код=500";
  std::string stationByte;
  ASSERT_EQ(ExecInAnotherConnection(Database(), "SELECT CAST(Температура AS INTEGER) " + row, &stationByte), "");
  ASSERT_EQ(ExecInAnotherConnection(Database(), "UPDATE КодДатТемп SET Температура=1e308 WHERE Датчик=1 AND Код=500"),
            "");
  OpenWithDatabase();
  if (HasFatalFailure()) return;
  std::string writeDuringBox = "no box";
  std::string markDuringBox;
  bool journalDuringBox = true;
  FOnBox = [&] {
    writeDuringBox = ExecInAnotherConnection(Database(), "UPDATE ПарамДат SET Имя='другая программа' WHERE Датчик=4");
    ExecInAnotherConnection(Database(), "SELECT Flash " + row, &markDuringBox);
    journalDuringBox = std::filesystem::exists(Database() + "-journal");
  };
  FForm->CycleCount = 1;
  Tick();
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].find("строка с кодом 500 датчика 1"), std::string::npos) << FBoxes[0];
  EXPECT_EQ(writeDuringBox, "") << "another program's write while the box waited";
  EXPECT_EQ(markDuringBox, stationByte) << "the row is marked with the station's byte before the box";
  EXPECT_FALSE(journalDuringBox);
  EXPECT_FALSE(DM->ADOCon->GetInTransaction());
  EXPECT_TRUE(FForm->Timer1->GetEnabled()) << "the tick went on to poll";
  std::string written;
  ASSERT_EQ(ExecInAnotherConnection(Database(), "SELECT Имя FROM ПарамДат WHERE Датчик=4", &written), "");
  EXPECT_EQ(written, "другая программа") << "the other program's write stays";
}

}  // namespace
