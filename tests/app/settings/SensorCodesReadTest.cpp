// The temperature-sensor window's read-back of a channel's code table against the station
// simulator: every byte that differs from the computed table is marked in the row's "Flash"
// column and counted in panel 0; a bad checksum marks the channel in BadBlockMask and marks
// no row; a good read clears the channel's bit; a failed read changes nothing.
#include "SettingsLinkSupport.h"
#include "db/DBErrors.h"
#include "sql/ADODB.h"
#include "system/Exceptions.h"
#include "ui/Dialogs.h"

namespace {

class SensorCodesReadTest : public TSettingsLinkFixture {
protected:
  void SetUp() override {
    TSettingsLinkFixture::SetUp();
    FCodes = std::make_unique<TMemTableEh>(nullptr);
    FCodes->GetFieldDefs()->Add(QStringLiteral("Код"), ftInteger);
    FCodes->GetFieldDefs()->Add(QStringLiteral("Температура"), ftInteger);
    FCodes->GetFieldDefs()->Add(QStringLiteral("Датчик"), ftInteger);
    FCodes->GetFieldDefs()->Add(QStringLiteral("Flash"), ftInteger);
    FCodes->CreateDataSet();
    FSource = std::make_unique<TDataSource>(nullptr);
    FSource->SetDataSet(FCodes.get());
    FWindows->DatT->gKodDatTem->SetDataSource(FSource.get());
    SetDialogHook([this](const TDialogRequest& r) {
      FBoxes.push_back((r.Caption + ": " + r.Text).toStdString());
      return TDialogAnswer{IDOK, String()};
    });
  }
  void TearDown() override {
    SetDialogHook({});
    FWindows->DatT->gKodDatTem->SetDataSource(nullptr);
    FSource.reset();
    FCodes.reset();
    TSettingsLinkFixture::TearDown();
  }
  // The code table rows of channel (1..4) as the station holds them (rows 0..count-1).
  void FillFromStation(int channel, int count = kSensorCodeCount) {
    const Bytes table = FlashBytes(SensorCodesAddress(channel - 1), kSensorCodeCount);
    FCodes->DisableControls();
    auto enable = Finally([&] { FCodes->EnableControls(); });
    for (int k = 0; k < count; ++k) {
      FCodes->Append();
      FCodes->FieldByName(QStringLiteral("Код"))->SetAsInteger(k);
      FCodes->FieldByName(QStringLiteral("Температура"))->SetAsInteger(table[k]);
      FCodes->FieldByName(QStringLiteral("Датчик"))->SetAsInteger(channel);
      FCodes->Post();
    }
  }
  Variant FlashMark(int row) {
    FCodes->First();
    FCodes->MoveBy(row);
    return FCodes->FieldByName(QStringLiteral("Flash"))->GetValue();
  }
  void SetTemperature(int row, int value) {
    FCodes->First();
    FCodes->MoveBy(row);
    FCodes->Edit();
    FCodes->FieldByName(QStringLiteral("Температура"))->SetAsInteger(value);
    FCodes->Post();
  }
  // A copy of the reference database in the test's folder and a connection to it.
  std::unique_ptr<TADOConnection> ConnectToReferenceCopy() {
    const std::string path = FDir + "/BD.mdb";
    std::filesystem::copy_file(STATION_REFERENCE_DB, path, std::filesystem::copy_options::overwrite_existing);
    auto connection = std::make_unique<TADOConnection>(nullptr);
    connection->SetLoginPrompt(false);
    connection->SetConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(QString::fromStdString(path)));
    return connection;
  }
  // The rows of one channel's code table in the order of their codes.
  static std::unique_ptr<TADOQuery> ChannelTable(TADOConnection* connection, int channel) {
    auto query = std::make_unique<TADOQuery>(nullptr);
    query->SetConnection(connection);
    query->GetSQL()->Add(QString::fromUtf8("SELECT * FROM КодДатТемп WHERE Датчик=%1 ORDER BY Код").arg(channel));
    query->Open();
    return query;
  }
  // The SQL with its parameter :Value set when value is given.
  static void Exec(TADOConnection* connection, const String& sql, const Variant* value = nullptr) {
    TADOQuery query(nullptr);
    query.SetConnection(connection);
    query.GetSQL()->Add(sql);
    if (value != nullptr)
      query.GetParameters()->ParamByName(QStringLiteral("Value"))->SetValue(*value);
    query.ExecSQL();
  }
  std::unique_ptr<TMemTableEh> FCodes;
  std::unique_ptr<TDataSource> FSource;
  std::vector<std::string> FBoxes;
};

TEST_F(SensorCodesReadTest, MatchingTableMarksNothing) {
  FillFromStation(2);
  FMain->BadBlockMask = 0x2000;
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(1), 0);
  EXPECT_EQ(FMain->BadBlockMask, 0u) << "a good read clears the channel's bit";
  EXPECT_TRUE(FWindows->DatT->PanelText(0).isEmpty());
  for (int row : {0, 100, 500, 1023})
    EXPECT_TRUE(FlashMark(row).IsNull()) << row;
}

TEST_F(SensorCodesReadTest, DifferingBytesAreMarkedWithTheStationsByteAndCounted) {
  FillFromStation(3);
  const Bytes station = FlashBytes(SensorCodesAddress(2), kSensorCodeCount);
  SetTemperature(0, 7);
  SetTemperature(500, station[500] + 1);
  SetTemperature(1023, 300);  // no byte holds it
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(2), 0);
  EXPECT_EQ(FWindows->DatT->PanelText(0), QString::fromUtf8("3 ошибок!"));
  EXPECT_EQ(FlashMark(0).ToInteger(), station[0]);
  EXPECT_EQ(FlashMark(500).ToInteger(), station[500]);
  EXPECT_EQ(FlashMark(1023).ToInteger(), station[1023]);
  EXPECT_TRUE(FlashMark(499).IsNull());
  EXPECT_TRUE(FCodes->GetActive()) << "the code table is open again after the read";
}

TEST_F(SensorCodesReadTest, MissingRowsCountAsDifferences) {
  FillFromStation(1, 1000);
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(0), 0);
  EXPECT_EQ(FWindows->DatT->PanelText(0), QString::fromUtf8("24 ошибок!"));
  FCodes->EmptyTable();
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(0), 0);
  EXPECT_EQ(FWindows->DatT->PanelText(0), QString::fromUtf8("1024 ошибок!")) << "a table never computed differs everywhere";
}

TEST_F(SensorCodesReadTest, BadChecksumMarksTheChannelAndNoRow) {
  for (int channel = 0; channel < 4; ++channel) {
    FCodes->EmptyTable();
    FillFromStation(channel + 1);
    SetTemperature(10, 99);
    FMain->BadBlockMask = 0x01;
    FMain->BlockCheckEnabled = 0;
    ASSERT_EQ(Sim("corrupt codes" + std::to_string(channel + 1)), "ok");
    EXPECT_EQ(FWindows->DatT->ReadSensorCodes(channel), 2) << channel;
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
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(3), 1);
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
  FWindows->DatT->gParamDat->SetDataSource(&channelSource);
  auto detach = Finally([&] { FWindows->DatT->gParamDat->SetDataSource(nullptr); });
  FWindows->DatT->BitBtn13Click();
  EXPECT_EQ(FWindows->DatT->PanelText(4), QString::fromUtf8("Ошибка контрольной суммы блока ТУ!"));
  EXPECT_TRUE(FWindows->DatT->PanelText(3).isEmpty());
  ASSERT_EQ(Sim("fault bad-checksum"), "ok");
  FWindows->DatT->BitBtn13Click();
  ASSERT_EQ(Sim("clear"), "ok");
  EXPECT_EQ(FWindows->DatT->PanelText(3), QString::fromUtf8("Ошибка чтения FLASH памяти!"));
  EXPECT_TRUE(FWindows->DatT->PanelText(4).isEmpty());
}

TEST_F(SensorCodesReadTest, MarksInTheDatabaseTableReachTheFileTogether) {
  // The reference database's code table of channel 1, as the data module shows it.
  const std::string path = FDir + "/BD.mdb";
  std::filesystem::copy_file(STATION_REFERENCE_DB, path);
  const String connectionString =
      QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(QString::fromStdString(path));
  TADOConnection connection(nullptr);
  connection.SetLoginPrompt(false);
  connection.SetConnectionString(connectionString);
  TADOQuery otherChannels(nullptr);
  otherChannels.SetConnection(&connection);
  otherChannels.GetSQL()->Add(QString::fromUtf8("DELETE FROM КодДатТемп WHERE Датчик<>1"));
  otherChannels.ExecSQL();
  TADOTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName(QString::fromUtf8("КодДатТемп"));
  table.Open();
  ASSERT_EQ(table.GetRecordCount(), kSensorCodeCount);
  FSource->SetDataSet(&table);
  // Bytes of the station that the database's table does not hold.
  StoreBlock("codes1", Bytes(kSensorCodeCount, 77));
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(0), 0);
  EXPECT_FALSE(connection.GetInTransaction());
  const String panel = FWindows->DatT->PanelText(0);
  ASSERT_FALSE(panel.isEmpty());
  const int differences = panel.section(QLatin1Char(' '), 0, 0).toInt();
  EXPECT_GT(differences, 0);
  // Read back through a connection of its own: every mark is in the file.
  TADOConnection check(nullptr);
  check.SetLoginPrompt(false);
  check.SetConnectionString(connectionString);
  TADOQuery marked(nullptr);
  marked.SetConnection(&check);
  marked.GetSQL()->Add(QString::fromUtf8("SELECT COUNT(*) AS N FROM КодДатТемп WHERE Датчик=1 AND Flash=77"));
  marked.Open();
  EXPECT_EQ(marked.FieldByName(QStringLiteral("N"))->GetAsInteger(), differences);
  FSource->SetDataSet(FCodes.get());
}

// A fresh station holds the code tables the reference database computes: the first read of a
// demo's sensor window finds no difference on any channel.
TEST_F(SensorCodesReadTest, AFreshStationHoldsTheReferenceDatabasesTables) {
  std::unique_ptr<TADOConnection> connection = ConnectToReferenceCopy();
  for (int channel = 1; channel <= 4; ++channel) {
    SCOPED_TRACE(channel);
    std::unique_ptr<TADOQuery> table = ChannelTable(connection.get(), channel);
    ASSERT_EQ(table->GetRecordCount(), kSensorCodeCount);
    FSource->SetDataSet(table.get());
    EXPECT_EQ(FWindows->DatT->ReadSensorCodes(channel - 1), 0);
    EXPECT_EQ(FWindows->DatT->PanelText(0), String());
    FSource->SetDataSet(FCodes.get());
  }
  EXPECT_TRUE(FBoxes.empty());
}

// A temperature no byte holds (past any integer, below 0) neither stops the read nor the cycle
// that runs it: each counts as a difference and is marked, and one box names the first by table,
// row and value and counts the others. A text with a zero byte is a text, not a number, and is
// named with the others.
TEST_F(SensorCodesReadTest, BadDatabaseValuesAreNamedCountedAndMarked) {
  std::unique_ptr<TADOConnection> connection = ConnectToReferenceCopy();
  // Channel 1's rows alone, in a table the read can mark.
  Exec(connection.get(), QString::fromUtf8("DELETE FROM КодДатТемп WHERE Датчик<>1"));
  const auto channelTable = [&] {
    auto table = std::make_unique<TADOTable>(nullptr);
    table->SetConnection(connection.get());
    table->SetTableName(QString::fromUtf8("КодДатТемп"));
    table->Open();
    return table;
  };
  Exec(connection.get(), QString::fromUtf8("UPDATE КодДатТемп SET Температура=1e308 WHERE Датчик=1 AND Код=500"));
  const Variant zeroByteText(String::fromUtf8("7\0x", 3));
  Exec(connection.get(), QString::fromUtf8("UPDATE КодДатТемп SET Температура=:Value WHERE Датчик=1 AND Код=501"),
       &zeroByteText);
  Exec(connection.get(), QString::fromUtf8("UPDATE КодДатТемп SET Температура=-3 WHERE Датчик=1 AND Код=502"));
  std::unique_ptr<TADOTable> table = channelTable();
  FSource->SetDataSet(table.get());
  auto detach = Finally([&] { FSource->SetDataSet(FCodes.get()); });
  EXPECT_EQ(FWindows->DatT->ReadSensorCodes(0), 0);
  EXPECT_EQ(FWindows->DatT->PanelText(0), QString::fromUtf8("3 ошибок!"));
  ASSERT_EQ(FBoxes.size(), 1u);
  const std::string& box = FBoxes[0];
  EXPECT_NE(box.find("\"КодДатТемп\", строка с кодом 500 датчика 1"), std::string::npos) << box;
  EXPECT_NE(box.find("308"), std::string::npos) << box;
  EXPECT_NE(box.find("ещё 2"), std::string::npos) << box;
  EXPECT_EQ(box.find('\0'), std::string::npos) << "no zero byte reaches the box";
  // The rows are marked with the station's bytes.
  const Bytes station = FlashBytes(SensorCodesAddress(0), kSensorCodeCount);
  std::unique_ptr<TADOQuery> marked = ChannelTable(connection.get(), 1);
  for (int code : {500, 501, 502}) {
    marked->First();
    marked->MoveBy(code);
    EXPECT_EQ(marked->FieldByName(QStringLiteral("Flash"))->GetAsInteger(), station[code]) << code;
  }
}

// A database that refuses the marks (a trigger that aborts every change of the table) keeps its
// rows as they were: the read says why, and no refused mark stays pending in the table's row,
// where a later post or close of the table would try it again.
TEST_F(SensorCodesReadTest, MarksTheDatabaseRefusesLeaveItsRowsAndTheTableAsTheyWere) {
  std::unique_ptr<TADOConnection> connection = ConnectToReferenceCopy();
  Exec(connection.get(), QString::fromUtf8("DELETE FROM КодДатТемп WHERE Датчик<>1"));
  Exec(connection.get(), QString::fromUtf8("CREATE TRIGGER refuse BEFORE UPDATE ON КодДатТемп "
                                           "BEGIN SELECT RAISE(ABORT, 'marks refused here'); END"));
  TADOTable table(nullptr);
  table.SetConnection(connection.get());
  table.SetTableName(QString::fromUtf8("КодДатТемп"));
  table.Open();
  FSource->SetDataSet(&table);
  auto detach = Finally([&] { FSource->SetDataSet(FCodes.get()); });
  StoreBlock("codes1", Bytes(kSensorCodeCount, 77));
  try {
    FWindows->DatT->ReadSensorCodes(0);
    ADD_FAILURE() << "the refused marks went unnoticed";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.GetMessage().toStdString().find("marks refused here"), std::string::npos) << e.GetMessage().toStdString();
  }
  EXPECT_EQ(table.GetState(), dsBrowse) << "no refused mark is left pending";
  EXPECT_FALSE(connection->GetInTransaction());
  EXPECT_NO_THROW(table.Close());
  std::unique_ptr<TADOQuery> marked = ChannelTable(connection.get(), 1);
  EXPECT_EQ(marked->GetRecordCount(), kSensorCodeCount);
  for (marked->First(); !marked->GetEOF(); marked->Next())
    ASSERT_NE(marked->FieldByName(QStringLiteral("Flash"))->GetAsInteger(), 77) << "a mark reached the file";
}

// A value an integer column cannot hold stops the table's opening with the database's error:
// a zero byte in it is shown escaped, so the field, row and table after it are not cut off.
TEST_F(SensorCodesReadTest, AZeroByteInAStoredValueDoesNotCutTheErrorShort) {
  std::unique_ptr<TADOConnection> connection = ConnectToReferenceCopy();
  const Variant zeroByteText(String::fromUtf8("7\0x", 3));
  Exec(connection.get(), QString::fromUtf8("UPDATE КодДатТемп SET Код=:Value WHERE Датчик=2 AND Код=7"), &zeroByteText);
  try {
    ChannelTable(connection.get(), 2);
    ADD_FAILURE() << "the table opened";
  } catch (const Exception& e) {
    const std::string text = e.GetMessage().toStdString();
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_NE(text.find("Значение 7\\0x поля \"Код\" в строке"), std::string::npos) << text;
    EXPECT_NE(text.find("КодДатТемп"), std::string::npos) << text;
  }
}

}  // namespace
