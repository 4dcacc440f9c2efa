// Helpers of the database-layer tests (see SqlTestSupport.h).

#include "SqlTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>

void MakeSQLiteFile(const String& path, const String& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

String Sqlite3Tool(const String& path, const String& sql) {
  QProcess tool;
  tool.start(QStringLiteral("sqlite3"), {path, sql});
  EXPECT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  return String::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

String ConnectionStringFor(const String& path) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Mode=Share Deny None;Extended Properties=\"\";"
                        "Persist Security Info=False")
      .arg(path);
}

namespace {

String Folder(const char* variable, const char* builtIn) {
  const String value = qEnvironmentVariable(variable);
  return value.isEmpty() ? String::fromUtf8(builtIn) : value;
}

}  // namespace

String ReferenceDatabasePath() {
  return QDir(Folder("STATION_BINARY_DIR", STATION_SQL_BINARY_DIR)).filePath(QStringLiteral("data/BD.mdb"));
}

String DateTestDatabasePath() {
  return QDir(Folder("STATION_SOURCE_DIR", STATION_SQL_SOURCE_DIR)).filePath(QStringLiteral("tests/sql/fixtures/DateTestDatabase.mdb"));
}

String CopyFile(const String& from, const String& to) {
  QFile::remove(to);
  EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
  QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
  return to;
}

QByteArray FileBytes(const String& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}
