// The temperature-sensor window against the station simulator and a copy of the reference
// database, as the program runs it: the ADC codes of the characteristic points, a channel's code
// table computed from them, written into the simulated FLASH page by page, read back with the
// differing bytes marked, and the tables that must not be written or computed refused.
#include "../db/DataModuleTestSupport.h"
#include "SettingsLinkSupport.h"
#include "app/db/mdb.h"
#include "db/Fields.h"
#include "sql/ADODB.h"

#include <cmath>

namespace {

constexpr int kImageBytes = kSensorCodePages * 64;

String U(const char* text) { return String::fromUtf8(text); }

class DatTCodesTest : public TSettingsLinkFixture {
protected:
  void SetUp() override {
    FRun = std::make_unique<TRunFolder>();
    TSettingsLinkFixture::SetUp();
    ASSERT_EQ(CreateDataModule(FModule), -1);
    DM = FModule.get();
    // The window is created after the data module, as the start-up does, so that its grids
    // show the module's tables.
    FWindows->DatT.reset();
    FWindows->DatT = std::make_unique<TFDatT>(nullptr);
    FDatT = FWindows->DatT.get();
    FWin = FDatT;
  }
  void TearDown() override {
    TSettingsLinkFixture::TearDown();
    DM = nullptr;
    FModule.reset();
    FRun.reset();
  }

  // Runs statements on the database file and shows the data module what it now holds.
  void Sql(const char* statements) {
    FRun->ExecSql(U(statements));
    Reload();
  }
  void Reload() {
    DM->tParamDat->Close();
    DM->tParamDat->Open();
    DM->tDatchik->Close();
    DM->tDatchik->Open();
    DM->tKodDatTem->Close();
    DM->tKodDatTem->Open();
  }
  // Makes the row of channel (1..4) current; its points and code table follow it.
  void SelectChannel(int channel) {
    TDataSet* channels = DM->tParamDat;
    for (channels->First(); !channels->GetEOF(); channels->Next())
      if (channels->FieldByName(U("Датчик"))->GetAsInteger() == channel)
        return;
    FAIL() << "no channel " << channel;
  }
  // The 1024 bytes of channel's table as the database holds them (by code), read through a
  // connection of its own.
  Bytes DatabaseTable(int channel) {
    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(U("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FRun->FilePath("BD.mdb"));
    TADOQuery rows(nullptr);
    rows.SetConnection(&connection);
    rows.GetSQL()->Add(U("SELECT Код, Температура FROM КодДатТемп WHERE Датчик=:Sensor ORDER BY Код"));
    rows.GetParameters()->ParamByName(U("Sensor"))->SetValue(Variant(channel));
    rows.Open();
    Bytes table;
    for (; !rows.GetEOF(); rows.Next()) {
      EXPECT_EQ(rows.GetFields()->Fields(0)->GetAsInteger(), static_cast<int>(table.size()));
      table.push_back(static_cast<uint8_t>(rows.GetFields()->Fields(1)->GetAsInteger()));
    }
    return table;
  }
  int DatabaseCount(const char* select) {
    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(U("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FRun->FilePath("BD.mdb"));
    TADOQuery query(nullptr);
    query.SetConnection(&connection);
    query.GetSQL()->Add(U(select));
    query.Open();
    return query.GetFields()->Fields(0)->GetAsInteger();
  }
  // What the station must hold after channel's table was written: the table, its checksum, zeros.
  static Bytes ExpectedImage(const Bytes& table) {
    Bytes image(table);
    image.resize(kImageBytes, 0);
    const uint16_t checksum = BlockChecksum(table.data(), kSensorCodeCount);
    image[1024] = static_cast<uint8_t>(checksum & 0xFF);
    image[1025] = static_cast<uint8_t>(checksum >> 8);
    return image;
  }
  Bytes StationImage(int channel) { return FlashBytes(SensorCodesAddress(channel - 1), kImageBytes); }
  // The "Flash" mark of channel's row for code (null when unmarked), from the file.
  Variant FlashMark(int channel, int code) {
    DM->tKodDatTem->Close();
    DM->tKodDatTem->Open();
    for (DM->tKodDatTem->First(); !DM->tKodDatTem->GetEOF(); DM->tKodDatTem->Next())
      if (DM->tKodDatTem->FieldByName(U("Код"))->GetAsInteger() == code)
        return DM->tKodDatTem->FieldByName(U("Flash"))->GetValue();
    ADD_FAILURE() << "no row for code " << code << " of channel " << channel;
    return Variant();
  }
  String LastBox() const { return FRun->Boxes().empty() ? String() : FRun->Boxes().back().Text; }

  std::unique_ptr<TRunFolder> FRun;
  std::unique_ptr<TDM> FModule;
  TFDatT* FWin = nullptr;
};

// Points given by their ADC codes, between them halves, exact hits and the ends without data.
// Expected bytes worked out by hand from t + 56 + 0.5 truncated, t interpolated linearly.
TEST_F(DatTCodesTest, CodeTableIsInterpolatedBetweenThePointsOfTheChannelsType) {
  struct TCase {
    const char* Code;
    int Byte;
  };
  // (100.4, -10), (300, 20), (500, 21), (900.7, 150)
  const TCase cases[] = {{"0", 0},     {"100", 0},   {"101", 46},  {"200", 61},   {"300", 76}, {"400", 77},
                         {"700", 141}, {"900", 206}, {"901", 0},   {"1023", 0}};
  // The same points under a plain type name and under one with an apostrophe.
  for (const char* type : {"Тест", "Д'Арк"}) {
    SCOPED_TRACE(type);
    String quoted = U(type);
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    FRun->ExecSql(U("UPDATE ПарамДат SET Тип='%1' WHERE Датчик=3").arg(quoted));
    FRun->ExecSql(U("DELETE FROM Датчик WHERE Тип='%1'").arg(quoted));
    for (const char* point : {"100.4,-10", "300,20", "500,21", "900.7,150"})
      FRun->ExecSql(U("INSERT INTO Датчик (\"Код АЦП\", Температура, Тип) VALUES (%1, '%2')").arg(U(point), quoted));
    Reload();
    SelectChannel(3);
    FWin->BitBtn1Click();
    const Bytes table = DatabaseTable(3);
    ASSERT_EQ(table.size(), 1024u) << "the old rows are gone, one row per code";
    for (const TCase& c : cases)
      EXPECT_EQ(table[static_cast<size_t>(U(c.Code).toInt())], c.Byte) << "code " << c.Code;
    EXPECT_EQ(DM->tKodDatTem->FieldByName(U("Код"))->GetAsInteger(), 0) << "the window shows the table from its start";
    EXPECT_EQ(DatabaseCount("SELECT COUNT(*) FROM КодДатТемп WHERE Датчик=1"), 1024) << "other channels stay";
    // And it goes into the station as computed.
    FWin->BitBtn20Click();
    EXPECT_EQ(StationImage(3), ExpectedImage(table));
    for (int panel = 0; panel <= 4; ++panel)
      EXPECT_TRUE(FWin->PanelText(panel).isEmpty()) << panel;
  }
}

TEST_F(DatTCodesTest, AdcCodesOfThePointsFollowTheDividerResistor) {
  Sql("UPDATE Датчик SET \"Код АЦП\"=NULL; UPDATE ПарамДат SET Сопр=2000 WHERE Датчик=1");
  SelectChannel(1);
  const String type = DM->tParamDat->FieldByName(U("Тип"))->GetAsString();
  FWin->BitBtn4Click();
  int points = 0;
  for (DM->tDatchik->First(); !DM->tDatchik->GetEOF(); DM->tDatchik->Next(), ++points) {
    const float rt = static_cast<float>(DM->tDatchik->FieldByName(U("Rt, Ом"))->GetAsFloat());
    EXPECT_EQ(static_cast<float>(DM->tDatchik->FieldByName(U("Код АЦП"))->GetAsFloat()), rt * 1023.0f / (rt + 2000.0f)) << rt;
  }
  EXPECT_GT(points, 5);
  // Written to the file, and only for this type.
  EXPECT_GT(DatabaseCount("SELECT COUNT(*) FROM Датчик WHERE Тип='Pt1000' AND \"Код АЦП\" IS NOT NULL"), 5);
  EXPECT_EQ(DatabaseCount("SELECT COUNT(*) FROM Датчик WHERE Тип<>'Pt1000' AND \"Код АЦП\" IS NOT NULL"), 0);

  // Without a divider resistor there are no codes to compute: the user is told, nothing changes.
  Sql("UPDATE Датчик SET \"Код АЦП\"=NULL; UPDATE ПарамДат SET Сопр=NULL WHERE Датчик=1");
  SelectChannel(1);
  const size_t boxes = FRun->Boxes().size();
  FWin->BitBtn4Click();
  ASSERT_EQ(FRun->Boxes().size(), boxes + 1);
  EXPECT_TRUE(LastBox().contains(U("датчика 1"))) << LastBox().toStdString();
  EXPECT_EQ(DatabaseCount("SELECT COUNT(*) FROM Датчик WHERE \"Код АЦП\" IS NOT NULL"), 0);
}

TEST_F(DatTCodesTest, TemperatureABytesCannotHoldIsRefusedAndTheTableKept) {
  const Bytes before = DatabaseTable(1);
  for (const char* temperature : {"-60", "210"}) {
    Sql("DELETE FROM Датчик WHERE \"Код АЦП\"=700");
    FRun->ExecSql(U("INSERT INTO Датчик (Температура, \"Код АЦП\", Тип) VALUES (%1, 700, 'Pt1000')").arg(U(temperature)));
    Reload();
    SelectChannel(1);
    const size_t boxes = FRun->Boxes().size();
    FWin->BitBtn1Click();
    ASSERT_EQ(FRun->Boxes().size(), boxes + 1) << temperature;
    EXPECT_TRUE(LastBox().contains(U(temperature))) << LastBox().toStdString();
    EXPECT_EQ(DatabaseTable(1), before) << temperature;
  }
}

TEST_F(DatTCodesTest, TableDeleteAndInsertsAreOneTransaction) {
  const Bytes before = DatabaseTable(2);
  ASSERT_EQ(before.size(), 1024u);
  {
    // An insert that fails half-way through the new table.
    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(U("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FRun->FilePath("BD.mdb"));
    connection.Open();
    connection.Execute(U("CREATE TRIGGER fail_half BEFORE INSERT ON КодДатТемп WHEN NEW.Код=600 "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  }
  SelectChannel(2);
  EXPECT_ANY_THROW(FWin->BitBtn1Click());
  EXPECT_EQ(DatabaseTable(2), before) << "the old table is all there";
  EXPECT_FALSE(DM->ADOCon->GetInTransaction());
  EXPECT_EQ(DM->tKodDatTem->GetState(), dsBrowse);
  EXPECT_EQ(DM->tKodDatTem->GetRecordCount(), 1024) << "the window shows what the file holds";
}

TEST_F(DatTCodesTest, WriteGoesPageByPageAndAFailureLeavesTheTableMarkedDamaged) {
  SelectChannel(2);
  const Bytes table = DatabaseTable(2);
  const Bytes old = StationImage(2);
  // The first write fails: only the first page has been erased by then.
  ASSERT_EQ(Sim("fault write-fail " + std::to_string(FMain->Link().NumRp)), "ok");
  FWin->BitBtn20Click();
  EXPECT_EQ(FWin->PanelText(2), U("Ошибка записи FLASH памяти!"));
  EXPECT_TRUE(FWin->PanelText(1).isEmpty());
  const Bytes station = StationImage(2);
  EXPECT_EQ(Bytes(station.begin(), station.begin() + 64), Bytes(64, 0xFF));
  EXPECT_EQ(Bytes(station.begin() + 64, station.end()), Bytes(old.begin() + 64, old.end())) << "later pages untouched";
  // The read-back tells the user the table is damaged.
  EXPECT_EQ(FWin->PanelText(4), U("Ошибка контрольной суммы блока ТУ!"));
  EXPECT_EQ(FMain->BadBlockMask & 0x2000u, 0x2000u);

  FWin->BitBtn20Click();
  EXPECT_EQ(StationImage(2), ExpectedImage(table));
  for (int panel = 0; panel <= 4; ++panel)
    EXPECT_TRUE(FWin->PanelText(panel).isEmpty()) << panel;
  EXPECT_EQ(FMain->BadBlockMask & 0x2000u, 0u) << "the good read-back clears the channel's bit";
}

TEST_F(DatTCodesTest, ReadBackMarksTheDifferingByteAndALaterMatchingReadClearsIt) {
  SelectChannel(1);
  const Bytes table = DatabaseTable(1);
  FWin->BitBtn20Click();
  ASSERT_EQ(StationImage(1), ExpectedImage(table));
  // One byte of the station's table changed, its checksum kept valid.
  Bytes changed = table;
  changed[500] = static_cast<uint8_t>(table[500] + 3);
  StoreBlock("codes1", changed);
  FWin->BitBtn13Click();
  EXPECT_EQ(FWin->PanelText(0), U("1 ошибок!"));
  EXPECT_EQ(FlashMark(1, 500).ToInteger(), changed[500]);
  EXPECT_TRUE(FlashMark(1, 499).IsNull());
  // The station holds the table again: the mark goes.
  StoreBlock("codes1", table);
  FWin->BitBtn13Click();
  EXPECT_TRUE(FWin->PanelText(0).isEmpty());
  EXPECT_TRUE(FlashMark(1, 500).IsNull());
}

TEST_F(DatTCodesTest, WriteAllKeepsAnEarlierChannelsFailureInItsPanel) {
  // Spoil the station's tables 2 to 4 (valid checksums) so that the writes show.
  for (const char* block : {"codes2", "codes3", "codes4"})
    StoreBlock(block, Bytes(kSensorCodeCount, 9));
  const Bytes channel1 = StationImage(1);
  // Every try of channel 1's first erase.
  ASSERT_EQ(Sim("fault erase-fail " + std::to_string(FMain->Link().NumRp)), "ok");
  FWin->BitBtn2Click();
  EXPECT_EQ(FWin->PanelText(1), U("Ошибка стирания FLASH!")) << "channels 2 to 4 went well, channel 1 did not";
  EXPECT_TRUE(FWin->PanelText(2).isEmpty());
  // The panel is narrower than its text: the bar's hint shows it whole.
  EXPECT_TRUE(FWin->StatusBar1->GetShowHint());
  EXPECT_TRUE(FWin->StatusBar1->GetHint().split(QLatin1Char('\n')).contains(U("Ошибка стирания FLASH!")))
      << FWin->StatusBar1->GetHint().toStdString();
  EXPECT_EQ(StationImage(1), channel1) << "nothing of channel 1 was erased";
  for (int channel = 2; channel <= 4; ++channel)
    EXPECT_EQ(StationImage(channel), ExpectedImage(DatabaseTable(channel))) << channel;
  EXPECT_EQ(FMain->BadBlockMask & 0xF000u, 0u);
}

// Monitoring does not need the marks its second tick writes: a database that refuses them (a
// trigger that aborts every change of the code table) is named in one box, its rows stay as they
// were, and the tick polls the station as any other does, at every access level.
TEST_F(DatTCodesTest, SecondTickNamesRefusedMarksAndPollsOn) {
  {
    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(U("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FRun->FilePath("BD.mdb"));
    connection.Execute(
        U("CREATE TRIGGER refuse BEFORE UPDATE ON КодДатТемп BEGIN SELECT RAISE(ABORT, 'изменения запрещены'); END"));
  }
  StoreBlock("codes1", Bytes(kSensorCodeCount, 77));
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    FMain->AccessLevel = level;
    FMain->CycleCount = 1;
    FMain->Timer1->SetEnabled(false);
    const size_t boxes = FRun->Boxes().size();
    FMain->Timer1Timer(FMain->Timer1);
    ASSERT_EQ(FRun->Boxes().size(), boxes + 1);
    const std::string box = LastBox().toStdString();
    EXPECT_EQ(box.find("опрос остановлен"), std::string::npos) << box;
    EXPECT_NE(box.find("Опрос станции продолжается"), std::string::npos) << box;
    EXPECT_NE(box.find("\"КодДатТемп\""), std::string::npos) << box;
    EXPECT_NE(box.find("изменения запрещены"), std::string::npos) << box;
    EXPECT_EQ(FMain->CycleCount, 2);
    EXPECT_TRUE(FMain->Timer1->GetEnabled()) << "the tick polled the station and switched polling on";
    EXPECT_EQ(DM->tKodDatTem->GetState(), dsBrowse) << "no refused mark is left pending";
  }
  FMain->Timer1->SetEnabled(false);
  EXPECT_EQ(DatabaseCount("SELECT COUNT(*) FROM КодДатТемп WHERE Flash IS NOT NULL"), 0);
}

TEST_F(DatTCodesTest, ReadOfAChannelAgainstAnotherChannelsTableMarksNoRow) {
  ASSERT_EQ(DatabaseCount("SELECT COUNT(*) FROM КодДатТемп WHERE Flash IS NOT NULL"), 0);
  SelectChannel(1);
  StoreBlock("codes2", Bytes(kSensorCodeCount, 200));
  EXPECT_EQ(FWin->ReadSensorCodes(1), 0);
  EXPECT_EQ(FWin->PanelText(0), U("1024 ошибок!")) << "channel 2 has no table here to agree with";
  EXPECT_EQ(DatabaseCount("SELECT COUNT(*) FROM КодДатТемп WHERE Flash IS NOT NULL"), 0) << "channel 1's rows keep no mark of channel 2";
}

TEST_F(DatTCodesTest, ReadAllReportsTheFailuresAndDifferencesOfEveryChannel) {
  FWin->BitBtn2Click();
  for (int panel = 0; panel <= 4; ++panel)
    ASSERT_TRUE(FWin->PanelText(panel).isEmpty()) << panel;
  // Channel 2 damaged, channel 3 with two bytes of its own, channel 4 as written.
  ASSERT_EQ(Sim("corrupt codes2"), "ok");
  Bytes changed = DatabaseTable(3);
  changed[10] = static_cast<uint8_t>(changed[10] + 1);
  changed[900] = static_cast<uint8_t>(changed[900] + 1);
  StoreBlock("codes3", changed);
  FMain->BadBlockMask = 0;
  FWin->BitBtn3Click();
  EXPECT_EQ(FWin->PanelText(4), U("Ошибка контрольной суммы блока ТУ!")) << "channel 2's damage outlives the good channels after it";
  EXPECT_TRUE(FWin->PanelText(3).isEmpty());
  EXPECT_EQ(FWin->PanelText(0), U("2 ошибок!"));
  EXPECT_EQ(FMain->BadBlockMask, 0x2000u);
}

TEST_F(DatTCodesTest, TableThatIsNotCompleteOrHoldsABadByteIsNotWritten) {
  struct TCase {
    const char* Change;
    const char* Named;  // what the box names
  };
  const TCase cases[] = {
      {"DELETE FROM КодДатТемп WHERE Датчик=4 AND Код>=1000", "1000 из 1024"},
      {"DELETE FROM КодДатТемп WHERE Датчик=4", "0 из 1024"},
      {"UPDATE КодДатТемп SET Температура=NULL WHERE Датчик=4 AND Код=7", "1023 из 1024"},
      {"UPDATE КодДатТемп SET Температура=300 WHERE Датчик=4 AND Код=7", "код 300"},
      {"UPDATE КодДатТемп SET Температура=-1 WHERE Датчик=4 AND Код=7", "код -1"},
  };
  const Bytes station = StationImage(4);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Change);
    FRun->ExecSql(U("DELETE FROM КодДатТемп WHERE Датчик=4"));
    FRun->ExecSql(U("INSERT INTO КодДатТемп (Код, Температура, Датчик) SELECT Код, Температура, 4 FROM КодДатТемп WHERE Датчик=1"));
    Sql(c.Change);
    SelectChannel(4);
    const TSimCounters counters = FServer->Counters();
    const size_t boxes = FRun->Boxes().size();
    FWin->BitBtn20Click();
    ASSERT_EQ(FRun->Boxes().size(), boxes + 1);
    EXPECT_TRUE(LastBox().contains(U(c.Named))) << LastBox().toStdString();
    EXPECT_TRUE(LastBox().contains(U("датчика 4"))) << LastBox().toStdString();
    EXPECT_EQ(FServer->Counters().Erases, counters.Erases) << "not a page erased";
    EXPECT_EQ(FServer->Counters().Writes, counters.Writes);
    EXPECT_EQ(StationImage(4), station);
  }
}

}  // namespace
