// Recognising, checking and converting the database file: the real Jet file converts row for
// row, and files that are no usable database are refused with their name and reason and are
// never modified. Files the user may not change are tried as an unprivileged user, also when
// the tests run as root.

#include "sql/DatabaseFile.h"

#include "SqlTestSupport.h"
#include "db/Fields.h"
#include "sql/ADODB.h"
#include "system/ScopeGuard.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Tests the database-file layer from outside. DetectDatabaseFileFormat recognises a file;
// PrepareDatabaseFile checks it, converts a Jet file to SQLite in place and keeps the original
// under JetBackupFileName, or throws EDatabaseFileError naming the path and the reason;
// CreateSQLiteDatabaseFile and DatabaseFailureReason are called directly. Each test works on files
// in a temporary folder and compares bytes, fingerprints or folder listings taken before and
// after, so every refusal must leave the files as they were. Permission cases hand their folders
// to an unprivileged user and run the checks through RunUnprivileged or RunOnReadOnlyMount, which
// return the outcome as text. Other cases cover dates that cannot be shown, another connection's
// lock, journals left by a stopped writer, and the wording for each SQLite result code.
struct TDateRow {
  int Id;
  double DateTime, Date, Time;
  String LongText, ShortText;
};

// Every row of the converted "DateTest" table, dates as stored (days since 30.12.1899).
QList<TDateRow> ReadDateTest(const String& path) {
  // The converted file is opened read-only, so reading it cannot change what the conversion wrote.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT IDCol, DateTimeCol, DateCol, TimeCol, LongTextCol, ShortTextCol FROM DateTest "
                               "ORDER BY IDCol",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  QList<TDateRow> rows;
  // If the prepare failed, stmt stays null and the loop is skipped, so the caller gets an empty
  // list and its row-count assertion reports the failure.
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    TDateRow row;
    row.Id = sqlite3_column_int(stmt, 0);
    row.DateTime = sqlite3_column_double(stmt, 1);
    row.Date = sqlite3_column_double(stmt, 2);
    row.Time = sqlite3_column_double(stmt, 3);
    row.LongText = String::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)));
    row.ShortText = String::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 5)));
    rows << row;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// A stored day value in the form mdb-export prints with -T '%Y-%m-%d %H:%M:%S'.
String AsExportText(double days) {
  // floor keeps the fraction in [0, 1) even for negative days, so the time of day is always
  // counted forward from midnight of the floored day.
  const double whole = std::floor(days);
  const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
  // The fraction is turned into whole seconds, for example 44532.5 gives day 44532 (2021-12-02)
  // and 0.5 × 86400 = 43200 s, which prints as 2021-12-02 12:00:00.
  const int seconds = int(std::lround((days - whole) * 86400.0));
  return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:%3")
                                                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                           .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// mdb-export puts double quotes around text and date fields, and the expected lines are built the
// same way.
String Quoted(const String& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed; Path joins a file name onto it.
class DatabaseFileTest : public ::testing::Test {
protected:
  QTemporaryDir FDir;
  String Path(const char* name) const { return FDir.filePath(QString::fromUtf8(name)); }
};

TEST_F(DatabaseFileTest, JetFileConvertsRowForRowAsMdbExportPrintsIt) {
  const String original = DateTestDatabasePath();
  ASSERT_TRUE(QFile::exists(original)) << original.toStdString();
  const String path = CopyFile(original, Path("BD.mdb"));
  const QByteArray jetBytes = FileBytes(path);
  // The copy must be recognised as Jet before conversion, otherwise the Converted checks below
  // would prove nothing.
  ASSERT_EQ(DetectDatabaseFileFormat(path), dffJet);

  // The conversion replaces the file at the same path, so detection afterwards must report SQLite,
  // and the ".converting" scratch name must be gone.
  ASSERT_TRUE(PrepareDatabaseFile(path).Converted);
  EXPECT_EQ(DetectDatabaseFileFormat(path), dffSQLite);
  EXPECT_EQ(FileBytes(JetBackupFileName(path)), jetBytes) << "the original is kept beside it, unchanged";
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".converting")));
  EXPECT_FALSE(PrepareDatabaseFile(path).Converted) << "converted once only";

  QProcess exporter;
  // mdb-export reads the untouched original, because the copy at path is now SQLite.
  exporter.start(QStringLiteral("mdb-export"), {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), original,
                                                QStringLiteral("DateTest")});
  ASSERT_TRUE(exporter.waitForFinished(60000));
  const QStringList lines = String::fromUtf8(exporter.readAllStandardOutput()).split(QLatin1Char('\n'));

  const QList<TDateRow> rows = ReadDateTest(path);
  ASSERT_EQ(rows.size(), 6);
  // Rows 1, 5 and 6 as mdb-export prints them (row 6 has a line break inside its long text).
  String exported = lines.mid(1).join(QLatin1Char('\n'));
  for (const TDateRow& row : rows) {
    // Only rows 1, 5 and 6 are compared as text; rows 2 to 4 are checked by their stored numbers
    // below.
    if (row.Id != 1 && row.Id != 5 && row.Id != 6) continue;
    // The id is printed without quotes, and every other field is quoted and joined with commas, as
    // in the exporter's output.
    const String line = QStringList{String::number(row.Id), Quoted(AsExportText(row.DateTime)), Quoted(AsExportText(row.Date)),
                                    Quoted(AsExportText(row.Time)), Quoted(row.LongText), Quoted(row.ShortText)}
                            .join(QLatin1Char(','));
    EXPECT_TRUE(exported.contains(line)) << line.toStdString() << "\nnot in\n" << exported.toStdString();
  }
  // Rows 2 to 4 hold dates the exporter cannot print: the stored day values themselves.
  struct TExpected {
    int Id;
    double DateTime, Date, Time;
    int Year;
  };
  // These are whole day counts, so exact double comparison is used. For example, -728 days before
  // 30.12.1899 is 1898-01-01, which gives Year 1898.
  const TExpected expected[] = {{2, 2958101, 2958101, 2958101, 9999}, {3, -728, -363, 2, 1898}, {4, -463126, -462760, -462395, 632}};
  for (const TExpected& e : expected) {
    // rows is ordered by IDCol and the ids run from 1 to 6, so Id − 1 is the row's index.
    const TDateRow& row = rows[e.Id - 1];
    EXPECT_EQ(row.DateTime, e.DateTime) << e.Id;
    EXPECT_EQ(row.Date, e.Date) << e.Id;
    EXPECT_EQ(row.Time, e.Time) << e.Id;
    EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(row.DateTime)).year(), e.Year) << e.Id;
  }
  // rows[1] is Id 2 and rows[3] is Id 4, so the text columns of the rows with extreme dates are
  // also read back as stored.
  EXPECT_EQ(rows[1].ShortText, QStringLiteral("Year 1999"));
  EXPECT_EQ(rows[3].LongText, QStringLiteral("Pre-1000 years"));
}

TEST_F(DatabaseFileTest, ConvertedTableKeepsColumnTypes) {
  const String path = CopyFile(DateTestDatabasePath(), Path("BD.mdb"));
  ASSERT_TRUE(PrepareDatabaseFile(path).Converted);
  EXPECT_EQ(Sqlite3Tool(path, QStringLiteral("SELECT name || ':' || type FROM pragma_table_info('DateTest')")),
            QStringLiteral("IDCol:INTEGER\nDateTimeCol:DATETIME\nDateCol:DATETIME\nTimeCol:DATETIME\n"
                           "LongTextCol:LONGTEXT\nShortTextCol:VARCHAR(255)"));
}

TEST_F(DatabaseFileTest, UnusableFilesAreRefusedAndLeftUntouched) {
  const QByteArray jet = FileBytes(DateTestDatabasePath());
  ASSERT_FALSE(jet.isEmpty());
  const String sqlitePath = Path("good.db");
  // Each row is 6000 hex characters and the two INSERT…SELECT statements double the rows twice, to
  // 4, so the file spans well over four 4096-byte pages.
  MakeSQLiteFile(sqlitePath, QStringLiteral("CREATE TABLE t(a TEXT); INSERT INTO t VALUES (hex(randomblob(3000)));"
                                            "INSERT INTO t SELECT a FROM t; INSERT INTO t SELECT a FROM t;"));
  const QByteArray sqlite = FileBytes(sqlitePath);
  // More than four pages are needed so that truncating and scrambling past the first page hit data
  // pages rather than only the header.
  ASSERT_GT(sqlite.size(), 4 * 4096);

  QByteArray corruptSqlite = sqlite;
  // Every byte from offset 4096 is overwritten and the first 4096 bytes are kept, so the file
  // still looks like its format at first and fails only when its pages are read.
  for (int i = 4096; i < corruptSqlite.size(); ++i) corruptSqlite[i] = char(i * 7);
  QByteArray corruptJet = jet;
  for (int i = 4096; i < corruptJet.size(); ++i) corruptJet[i] = char(0xA5 ^ (i * 13));

  struct TBad {
    const char* Name;
    QByteArray Bytes;
    const char* Reason;  // a piece of the message
  };
  // Each Reason is a fragment that must appear in the refusal; the empty and plain-text files must
  // be refused before either format is tried.
  const TBad cases[] = {
      {"text.mdb", QByteArray("Это не база данных, а текст.\n"), "не является базой данных"},
      {"empty.mdb", QByteArray(), "пуст"},
      {"short-sqlite.mdb", sqlite.left(40), "SQLite"},
      {"truncated-sqlite.mdb", sqlite.left(sqlite.size() / 2), "SQLite"},
      {"corrupt-sqlite.mdb", corruptSqlite, "SQLite"},
      {"truncated-jet.mdb", jet.left(jet.size() / 2 + 1000), "обрезан"},
      {"header-only-jet.mdb", jet.left(4096), "обрезан"},
      {"page-cut-jet.mdb", jet.left(10 * 4096), "Jet"},  // whole pages, but the catalog is cut
      {"corrupt-jet.mdb", corruptJet, "Jet"},
  };
  for (const TBad& bad : cases) {
    const String path = Path(bad.Name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bad.Bytes);
    file.close();
    try {
      // If the call returns, ADD_FAILURE records it and the loop goes on, so the byte and leftover
      // checks below run for every case.
      PrepareDatabaseFile(path);
      ADD_FAILURE() << bad.Name << " was accepted";
    } catch (const EDatabaseFileError& e) {
      const String message = e.GetMessage();
      EXPECT_TRUE(message.contains(path)) << message.toStdString();
      EXPECT_TRUE(message.contains(QString::fromUtf8(bad.Reason))) << bad.Name << ": " << message.toStdString();
    }
    // Whether the file was refused or wrongly accepted, its bytes must be unchanged and neither a
    // backup nor a ".converting" file may exist.
    EXPECT_EQ(FileBytes(path), bad.Bytes) << bad.Name << " was modified";
    EXPECT_FALSE(QFile::exists(JetBackupFileName(path))) << bad.Name;
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".converting"))) << bad.Name;
  }
}

TEST_F(DatabaseFileTest, MissingFileIsNamed) {
  const String path = Path("absent.mdb");
  try {
    PrepareDatabaseFile(path);
    FAIL() << "a missing file was accepted";
  } catch (const EDatabaseFileError& e) {
    EXPECT_TRUE(e.GetMessage().contains(path));
  }
  // The check must not create the missing file.
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DatabaseFileTest, EarlierBackupIsNeverOverwritten) {
  const String path = CopyFile(DateTestDatabasePath(), Path("BD.mdb"));
  QFile earlier(JetBackupFileName(path));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("the original of an earlier conversion");
  earlier.close();
  const QByteArray jet = FileBytes(path);
  ASSERT_TRUE(PrepareDatabaseFile(path).Converted);
  // An existing backup keeps its content, and the new backup goes to the same name with ".1"
  // added.
  EXPECT_EQ(FileBytes(JetBackupFileName(path)), QByteArray("the original of an earlier conversion"));
  EXPECT_EQ(FileBytes(JetBackupFileName(path) + QStringLiteral(".1")), jet);
}

TEST_F(DatabaseFileTest, EarlierConvertingFileIsKeptAsideAndPermissionsCarryOver) {
  const String path = CopyFile(DateTestDatabasePath(), Path("BD.mdb"));
  // These flags give mode 0640, which the converted file must keep.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  const String earlier = path + QStringLiteral(".converting");
  QFile file(earlier);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("left by an earlier run, or the user's own");
  file.close();
  ASSERT_TRUE(PrepareDatabaseFile(path).Converted);
  EXPECT_EQ(DetectDatabaseFileFormat(path), dffSQLite);
  // A ".converting" file that is already there is moved to ".1" rather than overwritten, and after
  // the conversion nothing is left under the original scratch name.
  EXPECT_EQ(FileBytes(earlier + QStringLiteral(".1")), QByteArray("left by an earlier run, or the user's own"));
  EXPECT_FALSE(QFile::exists(earlier));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the converted file keeps the original's permissions";
}

// One database file case: how BD.mdb is made, the permissions it and its folder get afterwards,
// and what opening it (and, when it opens, writing to it) must say.
struct TFileCase {
  const char* Name;
  std::function<void(const String& path)> Make;
  int FileMode;    // -1: as made
  int FolderMode;  // -1: as made
  // True when the file should open but both writes should fail with Reason. False when opening
  // itself must be refused.
  bool Opens;
  const char* Reason;  // a piece of the refusal, or of the failed write when it opens
};

// What the unprivileged child saw for one case: "refused", "opened" or "written", and the message.
String TryDatabase(const String& path) {
  // Each outcome is one line: "refused\t" with the message, "opened N rows\t" with the write
  // refusals, or "written\t" when both writes went through.
  TADOConnection connection(nullptr);
  connection.SetConnectionString(ConnectionStringFor(path));
  try {
    connection.Open();
  } catch (const Exception& e) {
    return QStringLiteral("refused\t") + e.GetMessage();
  }
  sqlite3_stmt* count = nullptr;
  String rows = QStringLiteral("?");
  // The row count goes through the raw SQLite handle and shows "?" when the query fails, so a case
  // that opens must also prove it can read the one row.
  if (sqlite3_prepare_v2(connection.Handle(), "SELECT count(*) FROM t", -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW)
    rows = String::number(sqlite3_column_int(count, 0));
  sqlite3_finalize(count);
  // Both ways the program writes: a statement, and a table's posted edit.
  String refusals;
  try {
    connection.Execute(QStringLiteral("INSERT INTO t VALUES ('more')"));
  } catch (const Exception& e) {
    refusals += e.GetMessage();
  }
  try {
    TADOTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName(QStringLiteral("t"));
    table.Open();
    table.Edit();
    table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("changed"));
    table.Post();
  } catch (const Exception& e) {
    refusals += QStringLiteral(" | ") + e.GetMessage();
  }
  if (refusals.isEmpty()) return QStringLiteral("written\t");
  // rows is the count read above; each opening case expects "1" because every maker inserts the
  // single row 'x'.
  return QStringLiteral("opened %1 rows\t").arg(rows) + refusals;
}

TEST_F(DatabaseFileTest, FilesTheUserMayNotChangeAreRefusedOrReadOnlyAndStayAsTheyWere) {
  // Each maker builds BD.mdb in a different way; modes are applied afterwards, so the makers run
  // with full access.
  const auto sqliteFile = [](const String& path) {
    MakeSQLiteFile(path, QStringLiteral("CREATE TABLE t(a TEXT); INSERT INTO t VALUES ('x');"));
  };
  const auto walFile = [](const String& path) {
    MakeSQLiteFile(path,
                   QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE t(a TEXT); INSERT INTO t VALUES ('x');"));
  };
  const auto jetFile = [](const String& path) { CopyFile(DateTestDatabasePath(), path); };
  const TFileCase cases[] = {
      {"unreadable-sqlite", sqliteFile, 0000, -1, false, "нет доступа"},
      {"unreadable-jet", jetFile, 0000, -1, false, "нет доступа"},
      {"closed-folder", sqliteFile, -1, 0000, false, "нет доступа"},
      {"read-only-jet", jetFile, 0444, -1, false,
       "не преобразован в SQLite, потому что файл доступен только для чтения"},
      {"jet-in-read-only-folder", jetFile, -1, 0555, false, "не преобразован в SQLite, потому что папка"},
      {"read-only-sqlite", sqliteFile, 0444, -1, true, "открыт только для чтения (файл доступен только для чтения)"},
      {"sqlite-in-read-only-folder", sqliteFile, -1, 0555, true, "открыт только для чтения (папка"},
      {"wal-in-read-only-folder", walFile, -1, 0555, true, "открыт только для чтения (папка"},
      {"read-only-wal", walFile, 0444, -1, true, "открыт только для чтения (файл доступен только для чтения)"},
      {"fifo", [](const String& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }, -1, -1,
       false, "именованный канал"},
      {"device", [](const String& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); }, -1, -1, false,
       "устройство"},
      {"folder", [](const String& path) { ASSERT_TRUE(QDir().mkpath(path)); }, -1, -1, false, "папка"},
  };
  // Per-case state that is prepared as root before the unprivileged run and compared afterwards.
  struct TSetUp {
    String Folder, Path, Before;
    QStringList Listing;
  };
  std::vector<TSetUp> setUps;
  for (const TFileCase& c : cases) {
    TSetUp s;
    s.Folder = Path(c.Name);
    s.Path = s.Folder + QStringLiteral("/BD.mdb");
    ASSERT_TRUE(QDir().mkpath(s.Folder));
    c.Make(s.Path);
    // Ownership is handed over before the modes are set. The fingerprint and listing are taken
    // before the folder mode is set, because a folder with mode 0000 or 0555 could no longer be
    // listed by a non-root run.
    GiveToUnprivilegedUser(s.Folder);
    if (c.FileMode >= 0) ASSERT_EQ(::chmod(QFile::encodeName(s.Path).constData(), mode_t(c.FileMode)), 0);
    s.Before = FileFingerprint(s.Path);
    s.Listing = QDir(s.Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (c.FolderMode >= 0) ASSERT_EQ(::chmod(QFile::encodeName(s.Folder).constData(), mode_t(c.FolderMode)), 0);
    setUps.push_back(s);
  }
  // Mode 0755 on the top folder lets the unprivileged child enter it and reach each case folder,
  // whose own mode decides the case.
  GiveToUnprivilegedUser(FDir.path());  // only the top folder: the cases hold their own modes
  ASSERT_EQ(::chmod(QFile::encodeName(FDir.path()).constData(), 0755), 0);

  // Outcomes come back as one string joined by newlines, so the size check below also catches a
  // message that contains a line break.
  const String outcome = RunUnprivileged([&] {
    QStringList results;
    for (const TSetUp& s : setUps) results << TryDatabase(s.Path);
    return results.join(QLatin1Char('\n'));
  });
  const QStringList results = outcome.split(QLatin1Char('\n'));
  ASSERT_EQ(results.size(), qsizetype(std::size(cases))) << outcome.toStdString();

  for (size_t i = 0; i < std::size(cases); ++i) {
    const TFileCase& c = cases[i];
    const TSetUp& s = setUps[i];
    const String result = results[qsizetype(i)];
    ::chmod(QFile::encodeName(s.Folder).constData(), 0755);
    // An opening case must have read exactly the one row 'x'.
    EXPECT_TRUE(result.startsWith(c.Opens ? QStringLiteral("opened 1 rows\t") : QStringLiteral("refused\t")))
        << c.Name << ": " << result.toStdString();
    EXPECT_TRUE(result.contains(s.Path)) << c.Name << ": the message names the file: " << result.toStdString();
    EXPECT_TRUE(result.contains(QString::fromUtf8(c.Reason))) << c.Name << ": " << result.toStdString();
    // Both the INSERT statement and the posted edit must be refused for the same read-only reason.
    if (c.Opens)
      EXPECT_EQ(result.count(QString::fromUtf8(c.Reason)), 2)
          << c.Name << ": a statement and a posted edit both name it: " << result.toStdString();
    // The fingerprint and the listing must match what was recorded before the folder mode was set:
    // nothing written, created or removed.
    EXPECT_EQ(FileFingerprint(s.Path), s.Before) << c.Name << ": the file was changed";
    EXPECT_EQ(QDir(s.Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              s.Listing)
        << c.Name << ": files appeared or vanished beside it";
  }
}

// A stored date no calendar date stands for, in a file made by another program or damaged:
// the table opens with all its rows, that one field shows an error text with the stored value,
// the rest of its row and the other rows read as stored, and the file stays as it was.
TEST_F(DatabaseFileTest, DatesThatCannotBeShownShowAnErrorInTheirFieldOnly) {
  const auto sqliteFile = [](const char* value) {
    // Each maker inserts value literally as the date of the middle row "она", between two rows
    // with ordinary dates.
    return [value](const String& path) {
      MakeSQLiteFile(path, QStringLiteral("CREATE TABLE t (\"Ключ\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "\"Имя\" VARCHAR(10), \"Дата\" DATETIME, \"Ток\" DOUBLE);"
                                          "INSERT INTO t (\"Имя\", \"Дата\", \"Ток\") VALUES "
                                          "('до', 1, 1.5), ('она', %1, 2.5), ('после', 44532, 3.5);")
                               .arg(QString::fromLatin1(value)));
    };
  };
  // The real Jet file with the date-time of its second row overwritten by 1e300.
  const auto damagedJetFile = [](const String& path) {
    QByteArray bytes = FileBytes(DateTestDatabasePath());
    // The first 8 bytes in the file that match the native double 2958101 are taken for row 2's
    // DateTimeCol; at must be greater than 0, so a match at offset 0 also fails.
    const double stored = 2958101, damaged = 1e300;
    const qsizetype at = bytes.indexOf(QByteArray(reinterpret_cast<const char*>(&stored), sizeof stored));
    ASSERT_GT(at, 0);
    bytes.replace(at, sizeof damaged, QByteArray(reinterpret_cast<const char*>(&damaged), sizeof damaged));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  struct TCase {
    const char* Name;
    std::function<void(const String& path)> Make;
    const char* Table;
    const char* Field;
    QStringList Rows;  // each row's fields' display texts, '|' between them
  };
  // The error text that replaces the display of a date that cannot be shown, with the stored value
  // filled in.
  const String error = QStringLiteral("#Ошибка: %1 не является датой");
  const TCase cases[] = {
      {"huge",
       sqliteFile("1e300"),
       "t",
       "Дата",
       {"1|до|31.12.1899|1,5", "2|она|" + error.arg("1E300") + "|2,5", "3|после|02.12.2021|3,5"}},
      {"infinite",
       sqliteFile("9e999"),
       "t",
       "Дата",
       {"1|до|31.12.1899|1,5", "2|она|" + error.arg("INF") + "|2,5", "3|после|02.12.2021|3,5"}},
      {"minus-infinite",
       sqliteFile("-9e999"),
       "t",
       "Дата",
       {"1|до|31.12.1899|1,5", "2|она|" + error.arg("-INF") + "|2,5", "3|после|02.12.2021|3,5"}},
      {"beyond-decoding",
       sqliteFile("1e11"),
       "t",
       "Дата",
       {"1|до|31.12.1899|1,5", "2|она|" + error.arg("100000000000") + "|2,5", "3|после|02.12.2021|3,5"}},
      {"damaged-jet", damagedJetFile, "DateTest", "DateTimeCol", {}},
  };
  for (const TCase& c : cases) {
    const String folder = Path(c.Name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const String path = folder + QStringLiteral("/BD.mdb");
    c.Make(path);
    const QByteArray before = FileBytes(path);
    // The format is taken before opening, because opening converts a Jet file and its original
    // bytes then move to the backup.
    const bool jet = DetectDatabaseFileFormat(path) == dffJet;

    TADOConnection connection(nullptr);
    connection.SetConnectionString(ConnectionStringFor(path));
    TADOTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName(QString::fromUtf8(c.Table));
    QStringList rows;
    try {
      connection.Open();
      table.Open();
      for (table.First(); !table.Eof(); table.Next()) {
        QStringList texts;
        for (int i = 0; i < table.GetFields()->GetCount(); ++i) texts << table.GetFields()->Fields(i)->GetDisplayText();
        rows << texts.join(QLatin1Char('|'));
      }
    } catch (const Exception& e) {
      // A failure to open is recorded and the loop goes on; rows may then be short, and the checks
      // below report it.
      ADD_FAILURE() << c.Name << ": " << e.GetMessage().toStdString();
    }
    if (jet) {
      ASSERT_EQ(rows.size(), 6) << c.Name;
      // Only DateTimeCol shows the error; DateCol and TimeCol of the same row still hold 2958101
      // and show 01.01.9999.
      EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2|") + error.arg(QStringLiteral("1E300")) +
                                     QStringLiteral("|01.01.9999|01.01.9999|")))
          << "the date of the same row read as stored: " << rows[1].toStdString();
      EXPECT_TRUE(rows[1].endsWith(QStringLiteral("|Year 1999"))) << rows[1].toStdString();
      EXPECT_TRUE(rows[2].startsWith(QStringLiteral("3|"))) << rows[2].toStdString();
      EXPECT_EQ(FileBytes(JetBackupFileName(path)), before) << "the damaged original is kept as it was";
    } else {
      EXPECT_EQ(rows, c.Rows) << c.Name;
      EXPECT_EQ(FileBytes(path), before) << c.Name << ": the file was changed";
    }
    // The table may be closed if opening threw, so the field checks run only when it is active.
    if (table.GetActive()) {
      table.First();
      // The cursor moves to the second row, the one with the date that cannot be shown.
      table.Next();
      TField* field = table.FieldByName(QString::fromUtf8(c.Field));
      // GetText and GetAsString must give the same error text, not only the display.
      EXPECT_EQ(field->GetText(), field->GetDisplayText()) << c.Name << ": the edit text is the error text too";
      EXPECT_EQ(field->GetAsString(), field->GetDisplayText()) << c.Name;
    }
  }
}

TEST_F(DatabaseFileTest, NewDatabaseFileHoldsItsSchemaAndNeverReplacesAFile) {
  const String path = Path("new.db");
  CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE T (ID INTEGER, NAME TEXT); INSERT INTO T VALUES (1, 'a');"));
  EXPECT_EQ(DetectDatabaseFileFormat(path), dffSQLite);
  // A file made this way is already SQLite, so preparing it converts nothing.
  EXPECT_FALSE(PrepareDatabaseFile(path).Converted);
  EXPECT_EQ(Sqlite3Tool(path, QStringLiteral("SELECT ID, NAME FROM T;")), QStringLiteral("1|a"));

  const QByteArray before = FileBytes(path);
  // An existing file is never replaced, and its bytes must be the same after the refusal.
  EXPECT_THROW(CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE U (X);")), EDatabaseFileError);
  EXPECT_EQ(FileBytes(path), before);

  const String broken = Path("broken.db");
  EXPECT_THROW(CreateSQLiteDatabaseFile(broken, QStringLiteral("CREATE TABLE (")), EDatabaseFileError);
  // The schema error is raised and no file is left under the name.
  EXPECT_FALSE(QFile::exists(broken)) << "a schema that fails leaves no file";
}

}  // namespace

TEST_F(DatabaseFileTest, AJetFileThatMakesTheReaderLoopIsStoppedAtTheTimeLimitAndLeftAsItWas) {
  const String fixture = QFileInfo(DateTestDatabasePath()).dir().filePath(QStringLiteral("LoopingJet.mdb"));
  const String path = CopyFile(fixture, Path("BD.mdb"));
  const QByteArray before = FileBytes(path);
  // The limit is in seconds, as the expected message "2 с" shows. Finally sets it back to 600 when
  // the test leaves the scope, even after a failed assertion.
  SetJetConversionTimeLimit(2);
  auto restoreLimit = Finally([] { SetJetConversionTimeLimit(600); });
  try {
    PrepareDatabaseFile(path);
    FAIL() << "a looping conversion was reported as done";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("преобразование не закончилось за 2 с"))) << e.GetMessage().toStdString();
    EXPECT_TRUE(e.GetMessage().contains(path)) << e.GetMessage().toStdString();
  }
  EXPECT_EQ(FileBytes(path), before);
  // Only BD.mdb may remain in the folder: no backup, no ".converting" file and no other leftover.
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("BD.mdb")});
}

namespace {

// Another program's connection holding the file's exclusive lock (same file, own connection).
class TLockHolder {
public:
  // A separate sqlite3 connection takes BEGIN EXCLUSIVE, so in rollback-journal mode no other
  // connection can read the file until Release.
  explicit TLockHolder(const String& path) {
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &FDb), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(FDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~TLockHolder() { Release(); }
  TLockHolder(const TLockHolder&) = delete;
  TLockHolder& operator=(const TLockHolder&) = delete;
  // Commits and closes once. Later calls do nothing, so the release thread and the destructor can
  // both call it.
  void Release() {
    if (FDb == nullptr) return;
    sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(FDb);
    FDb = nullptr;
  }

private:
  sqlite3* FDb = nullptr;
};

// A lock another program holds is waited for as the connection waits; one held past that wait is
// named as the file being in use, never as damage.
TEST_F(DatabaseFileTest, ALockedFileIsWaitedForAndThenNamedAsInUse) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("BD.mdb"));
  MakeSQLiteFile(path, QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);"));
  {
    TLockHolder holder(path);
    // The holder is captured by reference, so the thread is joined before the holder leaves its
    // scope.
    std::thread release([&holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      holder.Release();
    });
    // PrepareDatabaseFile must keep retrying for at least the 300 ms the lock is held, instead of
    // failing on the first busy result.
    EXPECT_NO_THROW(PrepareDatabaseFile(path)) << "the lock was let go within the wait";
    release.join();
  }
  // This holder is never released during the check, so the wait runs out and the exact "in use"
  // wording is required, with "database is locked" as the detail.
  TLockHolder holder(path);
  try {
    PrepareDatabaseFile(path);
    ADD_FAILURE() << "a locked file passed the check";
  } catch (const EDatabaseFileError& e) {
    EXPECT_EQ(e.GetMessage(), QString::fromUtf8("Файл базы данных \"%1\" не может быть открыт: файл занят другой "
                                                "программой (database is locked)")
                                  .arg(path));
  }
}

// The rows of table t in order, read by the sqlite3 tool (which would itself roll back a journal
// left beside the file: read before one is left, or after the check).
String RowsOfT(const String& path) { return Sqlite3Tool(path, QStringLiteral("SELECT group_concat(a, ',') FROM t")); }

// A file of some 40 pages of committed rows.
void MakeRowsFile(const String& path) {
  // printf('%03d') puts 001 to 200 in front of each row, so the rows read in order can be compared
  // as one string.
  MakeSQLiteFile(path, QStringLiteral("CREATE TABLE t(a TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 200) INSERT INTO t SELECT printf('%03d', i) || "
                                      "hex(randomblob(300)) FROM n;"));
}

// The changes of a writer stopped half-way: every row rewritten, and as many added.
const char* const kHalfDoneChanges = "UPDATE t SET a = hex(randomblob(310)); INSERT INTO t SELECT a FROM t;";

QByteArray JournalFileBytes(const String& path) { return FileBytes(path + QStringLiteral("-journal")); }

// A journal left beside a file that can be written is rolled back by SQLite when the file is
// opened: the file opens, holds what was committed byte for byte, and the journal is gone.
TEST_F(DatabaseFileTest, AJournalLeftByAStoppedWriterIsRolledBackAndTheFileOpens) {
  // One way a writer can leave a journal beside the file.
  struct TLeftover {
    const char* Name;
    std::function<void(const String& path)> Leave;
    bool ReachedTheFile;  // the writer had written changed pages into the file itself
  };
  const TLeftover cases[] = {
      {"a writer killed after its pages spilled into the file",
       [](const String& path) {
         LeaveWriteHalfDone(path, QString::fromUtf8(kHalfDoneChanges), TWriterStop::PagesSpilled);
       },
       true},
      {"a writer killed in its commit, before it removed the journal",
       [](const String& path) {
         LeaveWriteHalfDone(path, QStringLiteral("UPDATE t SET a = 'changed' WHERE rowid = 7"),
                            TWriterStop::JournalRemoval);
       },
       true},
      {"ten bytes of a journal's start",
       [](const String& path) {
         QFile journal(path + QStringLiteral("-journal"));
         ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
         // The third case writes only a short journal; the database file itself is not touched, so
         // ReachedTheFile is false for it.
         journal.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7\x00\x00", 10));
       },
       false},
  };
  for (const TLeftover& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("BD.mdb"));
    MakeRowsFile(path);
    const String rows = RowsOfT(path);
    const QByteArray committed = FileBytes(path);
    c.Leave(path);
    ASSERT_FALSE(JournalFileBytes(path).isEmpty()) << "no journal was left";
    // For the first two cases the file must really differ from the committed bytes, otherwise the
    // rollback check below would pass without a rollback.
    if (c.ReachedTheFile) ASSERT_NE(FileBytes(path), committed) << "the writer's pages never reached the file";

    TADOConnection connection(nullptr);
    connection.SetConnectionString(ConnectionStringFor(path));
    try {
      // Opening the connection is what makes SQLite roll the journal back; after a failure the
      // remaining checks for that case are skipped.
      connection.Open();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.GetMessage().toStdString();
      continue;
    }
    // The connection is closed before the file is read, so the bytes compared are the settled
    // ones.
    connection.Close();
    EXPECT_TRUE(FileBytes(path) == committed) << "the file does not hold what was committed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_EQ(Sqlite3Tool(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(RowsOfT(path), rows);
  }
}

// Opening for writing changes nothing of a sound file: its bytes, and no file left beside it, in
// either journal mode.
TEST_F(DatabaseFileTest, ASoundFileKeepsItsBytesAndGetsNoFileBeside) {
  for (const char* mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(mode);
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("BD.mdb"));
    MakeRowsFile(path);
    // The second call sets the journal mode on the existing file; WAL mode stays in the file, so
    // the check then opens a WAL file.
    MakeSQLiteFile(path, QStringLiteral("PRAGMA journal_mode=%1").arg(QString::fromLatin1(mode)));
    const QByteArray before = FileBytes(path);
    EXPECT_NO_THROW(PrepareDatabaseFile(path));
    EXPECT_TRUE(FileBytes(path) == before) << "the file was changed";
    // No -journal, -wal or -shm file may be left beside the file in either mode.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("BD.mdb")});
  }
}

// Where the file cannot be written, SQLite cannot roll such a journal back: the file is refused
// naming the journal and why the file cannot be written, never as damaged, and the file and the
// journal stay as they are, so that the file opens with what was committed once it can be
// written again.
TEST_F(DatabaseFileTest, AJournalThatCannotBeRolledBackIsNamedAndLeftAsItIs) {
  // Where the file with its journal is placed so that it cannot be written.
  struct TPlace {
    const char* Name;
    int FileMode;    // -1: as made
    int FolderMode;  // -1: as made
    bool Mount;      // the folder on a read-only mount
  };
  const TPlace cases[] = {
      {"read-only-file", 0444, -1, false},
      {"read-only-folder", -1, 0555, false},
      {"read-only-medium", -1, -1, true},
  };
  // The top folder is opened to the unprivileged user so that it can reach each case folder.
  GiveToUnprivilegedUser(FDir.path());
  ASSERT_EQ(::chmod(QFile::encodeName(FDir.path()).constData(), 0755), 0);
  bool skipped = false;
  for (const TPlace& c : cases) {
    SCOPED_TRACE(c.Name);
    const String folder = Path(c.Name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const String path = folder + QStringLiteral("/BD.mdb");
    MakeRowsFile(path);
    const String rows = RowsOfT(path);
    LeaveWriteHalfDone(path, QString::fromUtf8(kHalfDoneChanges), TWriterStop::PagesSpilled);
    ASSERT_FALSE(JournalFileBytes(path).isEmpty()) << "no journal was left";
    GiveToUnprivilegedUser(folder);
    if (c.FileMode >= 0) ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.FileMode)), 0);
    // Both fingerprints are taken before the folder is made read-only and before the run, as the
    // reference for "left as it is".
    const String fileBefore = FileFingerprint(path);
    const String journalBefore = FileFingerprint(path + QStringLiteral("-journal"));
    if (c.FolderMode >= 0) ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode_t(c.FolderMode)), 0);

    const auto open = [&path]() -> String {
      try {
        PrepareDatabaseFile(path);
        return QStringLiteral("opened");
      } catch (const Exception& e) {
        return e.GetMessage();
      }
    };
    // Each run returns the message, or "opened". The read-only-medium case runs on a read-only
    // mount instead of as the unprivileged user.
    const String message = c.Mount ? RunOnReadOnlyMount(folder, open) : RunUnprivileged(open);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // With no read-only mount available, the case is noted and the other cases still run; the test
    // is marked skipped at the end.
    if (message == QString::fromUtf8(kNoReadOnlyMount)) {
      skipped = true;
      continue;
    }
    // Only a read-only folder is named as the reason. The read-only file and the read-only medium
    // both expect the file wording, because their FolderMode is -1.
    const String why = c.FolderMode >= 0 ? QStringLiteral("папка \"%1\" доступна только для чтения").arg(folder)
                                         : QStringLiteral("файл доступен только для чтения");
    EXPECT_EQ(message.toStdString(),
              QStringLiteral("Файл базы данных \"%1\" не может быть открыт: незавершенную запись в файл нужно "
                             "откатить по журналу \"%1-journal\", а %2")
                  .arg(path, why)
                  .toStdString());
    EXPECT_FALSE(message.contains(QStringLiteral("поврежден"))) << message.toStdString();
    EXPECT_EQ(FileFingerprint(path), fileBefore) << "the file was changed";
    EXPECT_EQ(FileFingerprint(path + QStringLiteral("-journal")), journalBefore) << "the journal was changed";

    ::chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_NO_THROW(PrepareDatabaseFile(path));
    EXPECT_EQ(Sqlite3Tool(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(RowsOfT(path), rows);
  }
  if (skipped) GTEST_SKIP() << "no private mount namespace here: the read-only medium was not tried";
}

// A file that is damaged is still called so, whatever its journal.
TEST_F(DatabaseFileTest, ADamagedFileIsStillCalledDamaged) {
  const String sound = Path("sound.mdb");
  MakeRowsFile(sound);
  const QByteArray bytes = FileBytes(sound);
  QByteArray scrambled = bytes;
  // The first page is kept and the rest is filled with a pattern, so the file still opens as
  // SQLite and fails only on its pages.
  for (qsizetype i = 4096; i < scrambled.size(); ++i) scrambled[i] = char(i * 7);
  QByteArray foreignHeader = bytes;
  foreignHeader[16] = 0x7F;  // no page size SQLite knows
  const struct {
    const char* Name;
    QByteArray Bytes;
    bool Journal;
  } cases[] = {
      {"scrambled pages", scrambled, false},
      {"scrambled pages, a journal left beside", scrambled, true},
      {"a header SQLite does not take", foreignHeader, false},
      {"cut in the middle of its pages", bytes.left(bytes.size() / 2 + 100), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("BD.mdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Bytes);
    file.close();
    if (c.Journal) {
      QFile journal(path + QStringLiteral("-journal"));
      ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
      // The same short journal as in the rollback test, so damage must still be reported as damage
      // when a journal is present.
      journal.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7\x00\x00", 10));
    }
    try {
      PrepareDatabaseFile(path);
      ADD_FAILURE() << "a damaged file passed the check";
    } catch (const EDatabaseFileError& e) {
      // Only the prefix is fixed; the SQLite detail in brackets after it may vary.
      EXPECT_TRUE(e.GetMessage().startsWith(
          QStringLiteral("Файл базы данных \"%1\" не может быть открыт: файл SQLite поврежден или обрезан (")
              .arg(path)))
          << e.GetMessage().toStdString();
    }
    EXPECT_EQ(FileBytes(path), c.Bytes) << "the file was changed";
  }
}

// Each result SQLite gives is worded by what it means; only damage is called damage.
TEST_F(DatabaseFileTest, EachSQLiteResultIsNamedByWhatItMeans) {
  const String path = Path("BD.mdb");
  MakeRowsFile(path);
  // Every expected reason carries the detail passed in, here "why", in brackets, except the
  // journal and WAL cases, which name the file beside it instead.
  const String damaged = QStringLiteral("файл SQLite поврежден или обрезан (why)");
  const String inUse = QStringLiteral("файл занят другой программой (why)");
  const String readOnly = QStringLiteral("файл нельзя записать, а SQLite нужно писать в него или рядом с ним (why)");
  const String cannotOpen = QStringLiteral("SQLite не может открыть файл или его журнал (why)");
  const String ioError = QStringLiteral("ошибка ввода-вывода при работе с файлом (why)");
  const struct {
    int Code;
    String Reason;
  } cases[] = {
      {SQLITE_CORRUPT, damaged},
      {SQLITE_CORRUPT_INDEX, damaged},
      {SQLITE_CORRUPT_SEQUENCE, damaged},
      {SQLITE_NOTADB, damaged},
      {SQLITE_BUSY, inUse},
      {SQLITE_BUSY_RECOVERY, inUse},
      {SQLITE_LOCKED, inUse},
      {SQLITE_READONLY_ROLLBACK,
       QStringLiteral("незавершенную запись в файл нужно откатить по журналу \"%1-journal\", а файл нельзя записать")
           .arg(path)},
      {SQLITE_READONLY_RECOVERY,
       QStringLiteral("файл SQLite в режиме WAL с незавершенным журналом \"%1-wal\" нельзя прочитать: файл нельзя "
                      "записать")
           .arg(path)},
      {SQLITE_READONLY, readOnly},
      {SQLITE_READONLY_CANTLOCK, readOnly},
      {SQLITE_READONLY_CANTINIT, readOnly},
      {SQLITE_READONLY_DIRECTORY, readOnly},
      {SQLITE_READONLY_DBMOVED, QStringLiteral("файл заменен или удален другой программой (why)")},
      {SQLITE_CANTOPEN, cannotOpen},
      {SQLITE_CANTOPEN_ISDIR, cannotOpen},
      {SQLITE_IOERR, ioError},
      {SQLITE_IOERR_READ, ioError},
      {SQLITE_IOERR_SHORT_READ, ioError},
      {SQLITE_IOERR_WRITE, ioError},
      {SQLITE_IOERR_FSYNC, ioError},
      {SQLITE_IOERR_TRUNCATE, ioError},
      {SQLITE_IOERR_DELETE, ioError},
      {SQLITE_FULL, QStringLiteral("на диске нет места (why)")},
      {SQLITE_PERM, QStringLiteral("нет доступа к файлу (why)")},
      {SQLITE_NOMEM, QStringLiteral("не хватает памяти (why)")},
      {SQLITE_ERROR, QStringLiteral("SQLite не может работать с файлом (why)")},
  };
  // Extended codes must map to the same wording as their primary code. A failure prints SQLite's
  // own text and the number of the code.
  for (const auto& c : cases)
    EXPECT_EQ(DatabaseFailureReason(path, c.Code, QStringLiteral("why")).toStdString(), c.Reason.toStdString())
        << sqlite3_errstr(c.Code) << " " << c.Code;
}

}  // namespace
