// The temperature-sensor window's read-back of a channel's code table against the station
// simulator: every byte that differs from the computed table is marked in the row's "Flash"
// column and counted in panel 0; a bad checksum marks the channel in BadBlockMask and marks
// no row; a good read clears the channel's bit; a failed read changes nothing.
#include "SettingsLinkSupport.h"

namespace {

class SensorCodesReadTest : public TSettingsLinkFixture {
protected:
  void SetUp() override {
    TSettingsLinkFixture::SetUp();
    Codes = std::make_unique<TMemTableEh>(nullptr);
    Codes->GetFieldDefs()->Add(QStringLiteral("Код"), ftInteger);
    Codes->GetFieldDefs()->Add(QStringLiteral("Температура"), ftInteger);
    Codes->GetFieldDefs()->Add(QStringLiteral("Датчик"), ftInteger);
    Codes->GetFieldDefs()->Add(QStringLiteral("Flash"), ftInteger);
    Codes->CreateDataSet();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Codes.get());
    W->DatT->gKodDatTem->SetDataSource(Source.get());
  }
  void TearDown() override {
    W->DatT->gKodDatTem->SetDataSource(nullptr);
    Source.reset();
    Codes.reset();
    TSettingsLinkFixture::TearDown();
  }
  // The code table rows of channel (1..4) as the station holds them (rows 0..count-1).
  void FillFromStation(int channel, int count = kSensorCodeCount) {
    const Bytes table = FlashBytes(SensorCodesAddress(channel - 1), kSensorCodeCount);
    Codes->DisableControls();
    auto enable = Finally([&] { Codes->EnableControls(); });
    for (int k = 0; k < count; ++k) {
      Codes->Append();
      Codes->FieldByName(QStringLiteral("Код"))->SetAsInteger(k);
      Codes->FieldByName(QStringLiteral("Температура"))->SetAsInteger(table[k]);
      Codes->FieldByName(QStringLiteral("Датчик"))->SetAsInteger(channel);
      Codes->Post();
    }
  }
  Variant FlashMark(int row) {
    Codes->First();
    Codes->MoveBy(row);
    return Codes->FieldByName(QStringLiteral("Flash"))->GetValue();
  }
  void SetTemperature(int row, int value) {
    Codes->First();
    Codes->MoveBy(row);
    Codes->Edit();
    Codes->FieldByName(QStringLiteral("Температура"))->SetAsInteger(value);
    Codes->Post();
  }
  std::unique_ptr<TMemTableEh> Codes;
  std::unique_ptr<TDataSource> Source;
};

TEST_F(SensorCodesReadTest, MatchingTableMarksNothing) {
  FillFromStation(2);
  FMain->BadBlockMask = 0x2000;
  EXPECT_EQ(W->DatT->ReadSensorCodes(1), 0);
  EXPECT_EQ(FMain->BadBlockMask, 0u) << "a good read clears the channel's bit";
  EXPECT_TRUE(W->DatT->PanelText(0).isEmpty());
  for (int row : {0, 100, 500, 1023})
    EXPECT_TRUE(FlashMark(row).IsNull()) << row;
}

TEST_F(SensorCodesReadTest, DifferingBytesAreMarkedWithTheStationsByteAndCounted) {
  FillFromStation(3);
  const Bytes station = FlashBytes(SensorCodesAddress(2), kSensorCodeCount);
  SetTemperature(0, 7);
  SetTemperature(500, station[500] + 1);
  SetTemperature(1023, 300);  // no byte holds it
  EXPECT_EQ(W->DatT->ReadSensorCodes(2), 0);
  EXPECT_EQ(W->DatT->PanelText(0), QString::fromUtf8("3 ошибок!"));
  EXPECT_EQ(FlashMark(0).ToInteger(), station[0]);
  EXPECT_EQ(FlashMark(500).ToInteger(), station[500]);
  EXPECT_EQ(FlashMark(1023).ToInteger(), station[1023]);
  EXPECT_TRUE(FlashMark(499).IsNull());
  EXPECT_TRUE(Codes->GetActive()) << "the code table is open again after the read";
}

TEST_F(SensorCodesReadTest, MissingRowsCountAsDifferences) {
  FillFromStation(1, 1000);
  EXPECT_EQ(W->DatT->ReadSensorCodes(0), 0);
  EXPECT_EQ(W->DatT->PanelText(0), QString::fromUtf8("24 ошибок!"));
  Codes->EmptyTable();
  EXPECT_EQ(W->DatT->ReadSensorCodes(0), 0);
  EXPECT_EQ(W->DatT->PanelText(0), QString::fromUtf8("1024 ошибок!")) << "a table never computed differs everywhere";
}

TEST_F(SensorCodesReadTest, BadChecksumMarksTheChannelAndNoRow) {
  for (int channel = 0; channel < 4; ++channel) {
    Codes->EmptyTable();
    FillFromStation(channel + 1);
    SetTemperature(10, 99);
    FMain->BadBlockMask = 0x01;
    FMain->BlockCheckEnabled = 0;
    ASSERT_EQ(Sim("corrupt codes" + std::to_string(channel + 1)), "ok");
    EXPECT_EQ(W->DatT->ReadSensorCodes(channel), 2) << channel;
    EXPECT_EQ(FMain->BadBlockMask, 0x01u | (0x1000u << channel)) << channel;
    EXPECT_EQ(FMain->BlockCheckEnabled, 1);
    EXPECT_TRUE(FlashMark(10).IsNull()) << channel;
  }
}

TEST_F(SensorCodesReadTest, FailedReadChangesNothing) {
  FillFromStation(4);
  SetTemperature(3, 1);
  FMain->BadBlockMask = 0x8000;
  ASSERT_EQ(Sim("fault bad-checksum"), "ok");
  EXPECT_EQ(W->DatT->ReadSensorCodes(3), 1);
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(FMain->BadBlockMask, 0x8000u);
  EXPECT_TRUE(FlashMark(3).IsNull());
}

TEST_F(SensorCodesReadTest, ReadButtonReportsInPanelsThreeAndFour) {
  FillFromStation(1);
  ASSERT_EQ(Sim("corrupt codes1"), "ok");
  // The current channel row says which channel: a one-row channel table for channel 1.
  TMemTableEh channels(nullptr);
  channels.GetFieldDefs()->Add(QStringLiteral("Датчик"), ftInteger);
  channels.CreateDataSet();
  channels.Append();
  channels.FieldByName(QStringLiteral("Датчик"))->SetAsInteger(1);
  channels.Post();
  TDataSource channelSource(nullptr);
  channelSource.SetDataSet(&channels);
  W->DatT->gParamDat->SetDataSource(&channelSource);
  auto detach = Finally([&] { W->DatT->gParamDat->SetDataSource(nullptr); });
  W->DatT->BitBtn13Click();
  EXPECT_EQ(W->DatT->PanelText(4), QString::fromUtf8("Ошибка контрольной суммы блока ТУ!"));
  EXPECT_TRUE(W->DatT->PanelText(3).isEmpty());
  ASSERT_EQ(Sim("fault bad-checksum"), "ok");
  W->DatT->BitBtn13Click();
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(W->DatT->PanelText(3), QString::fromUtf8("Ошибка чтения FLASH памяти!"));
  EXPECT_TRUE(W->DatT->PanelText(4).isEmpty());
}

}  // namespace
