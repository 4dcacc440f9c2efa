// TADOConnection: the connection string, opening as the data module does (BeforeConnect setting
// the string, Connected streamed from the form resource), transactions and bad database files.

#include "SqlTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary directory holding an SQLite file named BD.mdb, with table Т of
// two rows whose keys the AUTOINCREMENT column makes 1 and 2.
class ADOConnectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPath = FDir.filePath(QStringLiteral("BD.mdb"));
    MakeSQLiteFile(FPath, QStringLiteral("CREATE TABLE \"Т\" (\"Ключ\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Имя\" VARCHAR(20));"
                                        "INSERT INTO \"Т\" (\"Имя\") VALUES ('один'), ('два');"));
  }
  // FDir is declared before FPath and owns the directory, so the file lives exactly as long as the
  // fixture.
  QTemporaryDir FDir;
  String FPath;
};

TEST_F(ADOConnectionTest, ConnectionStringValuesAreParsed) {
  TADOConnection connection(nullptr);
  // The string mixes an unquoted ';' inside Data Source, an empty quoted value and a quoted value
  // holding ';' and a doubled quote, so each parsing rule is checked at once.
  connection.SetConnectionString(
      QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/y;z/BD.mdb;Mode=Share Deny None;"
                     "Extended Properties=\"\";Jet OLEDB:Database Password=\"a;b\"\"c\";Jet OLEDB:SFP=False"));
  EXPECT_EQ(connection.GetProvider(), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
  EXPECT_EQ(connection.GetDataSource(), QStringLiteral("/x/y"));  // an unquoted ';' ends the value
  // The key is matched regardless of case; inside quotes the ';' is kept and the doubled quote
  // reads as one, giving a;b"c.
  EXPECT_EQ(connection.ConnectionStringValue(QStringLiteral("jet oledb:database password")), QStringLiteral("a;b\"c"));
  EXPECT_EQ(connection.ConnectionStringValue(QStringLiteral("Extended Properties")), QString());
  EXPECT_EQ(connection.ConnectionStringValue(QStringLiteral("Jet OLEDB:SFP")), QStringLiteral("False"));
  // Setting one key rewrites that value in the string, as the getter then shows.
  connection.SetProvider(QStringLiteral("Other"));
  EXPECT_EQ(connection.GetProvider(), QStringLiteral("Other"));
}

TEST_F(ADOConnectionTest, StreamedConnectedOpensInLoadedAfterBeforeConnect) {
  TADOConnection connection(nullptr);
  QStringList events;
  connection.BeforeConnect = [&](TObject*) {
    events << QStringLiteral("before");
    connection.SetConnectionString(ConnectionStringFor(FPath));  // as the data module's handler does
  };
  connection.AfterConnect = [&](TObject*) { events << QStringLiteral("after"); };
  connection.SetLoginPrompt(false);
  connection.SetMode(cmShareDenyNone);
  // csLoading stands in for streaming the form resource: while it is set, SetConnected(true) only
  // records the wish and opens nothing.
  connection.IncludeState(csLoading);
  connection.SetConnected(true);
  EXPECT_FALSE(connection.GetConnected()) << "not before the whole resource is read";
  connection.ExcludeState(csLoading);
  // Loaded performs the deferred open, and BeforeConnect runs first, so the handler can supply the
  // connection string that was empty until then.
  connection.Loaded();
  EXPECT_TRUE(connection.GetConnected());
  EXPECT_EQ(events, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
  connection.Close();
  EXPECT_FALSE(connection.GetConnected());
}

TEST_F(ADOConnectionTest, ClosingTheConnectionClosesItsTables) {
  TADOConnection connection(nullptr);
  connection.SetConnectionString(ConnectionStringFor(FPath));
  TADOTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName(QStringLiteral("Т"));
  // The table had no open connection; opening it connects first, and the record count shows both
  // rows were read.
  table.Open();  // opens the connection on demand
  EXPECT_TRUE(connection.GetConnected());
  EXPECT_EQ(table.GetRecordCount(), 2);
  // Closing the connection must also deactivate every table bound to it.
  connection.Close();
  EXPECT_FALSE(table.GetActive());
}

TEST_F(ADOConnectionTest, TransactionsCommitAndRollBack) {
  TADOConnection connection(nullptr);
  connection.SetConnectionString(ConnectionStringFor(FPath));
  TADOTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName(QStringLiteral("Т"));
  table.Open();

  // BeginTrans returns the nesting level, here 1 and then 2 for the nested call.
  EXPECT_EQ(connection.BeginTrans(), 1);
  table.Edit();
  table.FieldByName(QStringLiteral("Имя"))->SetAsString(QStringLiteral("отменено"));
  table.Post();
  EXPECT_EQ(connection.BeginTrans(), 2);
  table.Append();
  table.FieldByName(QStringLiteral("Имя"))->SetAsString(QStringLiteral("вложенная"));
  table.Post();
  // Committing level 2 leaves level 1 open, so the following rollback undoes both the edit and the
  // appended row and the file still holds один,два.
  connection.CommitTrans();  // the inner one only
  connection.RollbackTrans();
  EXPECT_FALSE(connection.GetInTransaction());
  // Sqlite3Tool reads the file apart from this connection, so it sees only what was really
  // written.
  EXPECT_EQ(Sqlite3Tool(FPath, QStringLiteral("SELECT group_concat(\"Имя\", ',') FROM \"Т\"")), QStringLiteral("один,два"));
  // The open table shows the database again, not what was rolled back.
  EXPECT_EQ(table.GetRecordCount(), 2);
  // After the rollback the open table must show the database again: row 1 reads один, not the
  // rolled-back value.
  table.First();
  EXPECT_EQ(table.FieldByName(QStringLiteral("Имя"))->GetAsString(), QStringLiteral("один"));

  // A single-level transaction whose commit must reach the file for key 1.
  connection.BeginTrans();
  table.First();
  table.Edit();
  table.FieldByName(QStringLiteral("Имя"))->SetAsString(QStringLiteral("сохранено"));
  table.Post();
  connection.CommitTrans();
  EXPECT_EQ(Sqlite3Tool(FPath, QStringLiteral("SELECT \"Имя\" FROM \"Т\" WHERE \"Ключ\" = 1")), QStringLiteral("сохранено"));
  // With no transaction open, a further commit raises EDatabaseError.
  EXPECT_THROW(connection.CommitTrans(), EDatabaseError);
}

TEST_F(ADOConnectionTest, JetDataSourceIsConvertedOnConnect) {
  // The shared date test database is copied, so the conversion changes only the copy in the
  // temporary directory.
  const String jet = CopyFile(DateTestDatabasePath(), FDir.filePath(QStringLiteral("jet.mdb")));
  TADOConnection connection(nullptr);
  connection.SetConnectionString(ConnectionStringFor(jet));
  // Opening a Jet data source converts it and leaves a backup under the name JetBackupFileName
  // gives.
  connection.Open();
  EXPECT_TRUE(connection.GetJetConverted());
  EXPECT_TRUE(QFile::exists(JetBackupFileName(jet)));
  TADOTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName(QStringLiteral("DateTest"));
  table.Open();
  EXPECT_EQ(table.GetRecordCount(), 6);
  table.Locate(QStringLiteral("IDCol"), Variant(2), {});
  // The date-time field hands over the stored day value itself, year 9999 included.
  EXPECT_EQ(table.FieldByName(QStringLiteral("DateTimeCol"))->GetAsDateTime().Value(), 2958101.0);
  table.Close();
  connection.Close();
  // The reopened file is already converted, so no second conversion is reported.
  connection.Open();
  EXPECT_FALSE(connection.GetJetConverted()) << "the conversion happens once";
}

// Two names are tried, a file of plain text and a file that does not exist; both must fail with
// the name in the message.
TEST_F(ADOConnectionTest, UnusableDatabaseFileFailsToConnectNamingIt) {
  const String bad = FDir.filePath(QStringLiteral("bad.mdb"));
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a database at all");
  file.close();
  for (const String& name : {bad, FDir.filePath(QStringLiteral("missing.mdb"))}) {
    TADOConnection connection(nullptr);
    connection.SetConnectionString(ConnectionStringFor(name));
    try {
      connection.Open();
      // Reaching this line means Open did not throw, which counts as a failure.
      ADD_FAILURE() << "connected to " << name.toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.GetMessage().contains(name)) << e.GetMessage().toStdString();
    }
    EXPECT_FALSE(connection.GetConnected());
  }
  // The failed open must leave the unusable file's bytes untouched.
  EXPECT_EQ(FileBytes(bad), QByteArray("not a database at all"));
}

TEST_F(ADOConnectionTest, ReadModeMakesTablesReadOnly) {
  TADOConnection connection(nullptr);
  connection.SetConnectionString(ConnectionStringFor(FPath));
  // The mode is set before anything opens, so the table that opens the connection on demand is
  // read-only.
  connection.SetMode(cmRead);
  TADOTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName(QStringLiteral("Т"));
  table.Open();
  EXPECT_FALSE(table.GetCanModify());
  EXPECT_THROW(table.Edit(), EDatabaseError);
}

TEST_F(ADOConnectionTest, ClassesAreRegisteredForFormResources) {
  // Registration lets CreateComponent find each class by its name; with no owner, the test deletes
  // each component itself.
  RegisterADOClasses();
  for (const char* name : {"TADOConnection", "TADOTable", "TADOQuery"}) {
    TComponent* component = CreateComponent(QString::fromLatin1(name), nullptr);
    ASSERT_NE(component, nullptr) << name;
    EXPECT_EQ(component->ClassName(), QString::fromLatin1(name));
    delete component;
  }
}

// The data module declares its connection and tables in its form resource: the connection opens
// once the whole resource is read, and the tables take their settings by name.
TEST_F(ADOConnectionTest, FormResourceDeclaresConnectionAndTables) {
  // Without registration ReadComponentText could not create the TADOConnection, TADOTable and
  // TADOQuery objects the text names.
  RegisterADOClasses();
  const QByteArray text = QStringLiteral(R"(object DM: TComponent
  object ADOCon: TADOConnection
    ConnectionString = '%1'
    LoginPrompt = False
    Mode = cmShareDenyNone
    Connected = True
  end
  object tNames: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    IndexFieldNames = 'Имя'
    TableName = 'Т'
  end
  object tRest: TADOTable
    Connection = ADOCon
    CursorType = ctStatic
    LockType = ltReadOnly
    TableName = 'Т'
  end
  object qTest: TADOQuery
    Connection = ADOCon
  end
end
)").arg(ConnectionStringFor(FPath)).toUtf8();
  TComponent root(nullptr);
  // Streaming sets each property as read and resolves Connection = ADOCon by name; Connected =
  // True takes effect only once the whole resource is read.
  ReadComponentText(text, QStringLiteral("DM"), &root);
  auto* connection = dynamic_cast<TADOConnection*>(root.FindComponent(QStringLiteral("ADOCon")));
  auto* names = dynamic_cast<TADOTable*>(root.FindComponent(QStringLiteral("tNames")));
  auto* rest = dynamic_cast<TADOTable*>(root.FindComponent(QStringLiteral("tRest")));
  ASSERT_TRUE(connection && names && rest);
  EXPECT_TRUE(connection->GetConnected());
  EXPECT_FALSE(connection->GetLoginPrompt());
  EXPECT_EQ(connection->GetMode(), cmShareDenyNone);
  // The table's Connection must be the very connection object streamed from the same resource.
  EXPECT_EQ(names->GetConnection(), connection);
  EXPECT_EQ(names->GetCursorType(), ctStatic);
  EXPECT_EQ(rest->GetLockType(), ltReadOnly);
  names->Open();
  names->First();
  // IndexFieldNames orders the rows by Имя, so the first row is два, whose Cyrillic д sorts before
  // the о of один.
  EXPECT_EQ(names->FieldByName(QStringLiteral("Имя"))->GetAsString(), QStringLiteral("два"));
  // The resource gives tRest no Active setting, so it stays closed even though its connection is
  // open.
  EXPECT_FALSE(rest->GetActive());
}

}  // namespace
