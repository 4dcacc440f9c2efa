// The temperature-sensor form's round trip through the layer: the channel's code rows are
// deleted with the scratch query, 1024 new rows are inserted into the detail table of the
// channel, the table is reopened, and the read-back pass marks differing bytes in "Flash".

#include "SqlTestSupport.h"
#include "classes/Strings.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "sql/ADODB.h"

#include <gtest/gtest.h>

namespace {

// Rebuilds one channel's temperature code rows through the ADO-style table and query classes,
// working on a copy of the reference database. The code table is a detail of the channel table
// through the master field "Датчик", so it shows only the current channel's rows. The scratch
// query deletes those rows, 1024 new rows are posted, and the table is reopened and walked in
// order while every hundredth row gets its Flash field set. The sqlite3 tool then reads the file
// directly to check the stored count and sum.
TEST(CodeTableWorkflow, RebuildReopenAndMarkDifferences) {
  QTemporaryDir dir;
  const String path = CopyFile(ReferenceDatabasePath(), dir.filePath(QStringLiteral("BD.mdb")));
  TADOConnection connection(nullptr);
  connection.SetConnectionString(ConnectionStringFor(path));
  TADOTable channels(nullptr);
  channels.SetConnection(&connection);
  channels.SetTableName(QStringLiteral("ПарамДат"));
  TDataSource source(nullptr);
  source.SetDataSet(&channels);
  TADOTable codes(nullptr);
  codes.SetConnection(&connection);
  codes.SetTableName(QStringLiteral("КодДатТемп"));
  codes.SetCursorType(ctStatic);
  codes.SetMasterFields(QStringLiteral("Датчик"));
  codes.SetMasterSource(&source);
  TADOQuery scratch(nullptr);
  scratch.SetConnection(&connection);
  channels.Open();
  codes.Open();
  // The code table follows the master, so after this move its rows and the channel number read
  // below belong to the second channel.
  channels.Next();  // channel 2
  const int channel = channels.FieldByName(QStringLiteral("Датчик"))->GetAsInteger();

  scratch.GetSQL()->SetText(QStringLiteral("DELETE FROM КодДатТемп\n WHERE Датчик=") + String::number(channel));
  EXPECT_EQ(scratch.ExecSQL(), 1024);
  // The delete went through the scratch query, not through the table, so the table is reopened so
  // that it reads the channel's rows again before its count is checked.
  codes.Close();
  codes.Open();
  EXPECT_EQ(codes.GetRecordCount(), 0);
  for (int i = 0; i < 1024; ++i) {
    codes.Insert();
    codes.FieldByName(QStringLiteral("Код"))->SetAsInteger(i);
    // Temperatures repeat 0..255 four times over the 1024 codes, for example code 300 gets 44.
    codes.FieldByName(QStringLiteral("Температура"))->SetAsFloat(i % 256);
    codes.Post();
  }
  // No row sets "Датчик", so the value read from the last posted row must come from the master
  // link.
  EXPECT_EQ(codes.FieldByName(QStringLiteral("Датчик"))->GetAsInteger(), channel) << "filled from the master";
  codes.Close();
  codes.Open();
  int k = 0;
  for (codes.First(); !codes.Eof(); codes.Next(), ++k) {
    ASSERT_EQ(codes.FieldByName(QStringLiteral("Код"))->GetAsInteger(), k) << "rows in the order inserted";
    // k = 0, 100, …, 1000 marks 11 rows, so the sum checked below is 11 × 255 = 2805.
    if (k % 100 == 0) {
      codes.Edit();
      codes.FieldByName(QStringLiteral("Flash"))->SetAsInteger(255);
      codes.Post();
    }
  }
  EXPECT_EQ(k, 1024);
  EXPECT_EQ(Sqlite3Tool(path, QStringLiteral("SELECT count(*), sum(Flash) FROM КодДатТемп WHERE Датчик = %1").arg(channel)),
            QStringLiteral("1024|2805"));
  // The total over all channels must still be 4096, which shows the delete and the inserts touched
  // only this channel.
  EXPECT_EQ(Sqlite3Tool(path, QStringLiteral("SELECT count(*) FROM КодДатТемп")), QStringLiteral("4096"));
}

}  // namespace
