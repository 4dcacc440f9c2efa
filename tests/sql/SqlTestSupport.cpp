// Helpers of the database-layer tests (see SqlTestSupport.h).

#include "SqlTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

String RunUnprivileged(const std::function<String()>& work) {
  if (::geteuid() != 0) return work();
  int channel[2];
  if (::pipe(channel) != 0) return QStringLiteral("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) return QStringLiteral("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    int status = 0;
    QByteArray result;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
        ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 || ::geteuid() == 0) {
      result = "cannot drop privileges";
      status = 3;
    } else {
      result = work().toUtf8();
    }
    for (qsizetype done = 0; done < result.size();) {
      const ssize_t n = ::write(channel[1], result.constData() + done, size_t(result.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::_exit(status);
  }
  ::close(channel[1]);
  QByteArray result;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(channel[0], chunk, sizeof chunk);
    if (n > 0) {
      result.append(chunk, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return QStringLiteral("the unprivileged child died: ") + String::fromUtf8(result);
  return String::fromUtf8(result);
}

void GiveToUnprivilegedUser(const String& path) {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId), 0) << path.toStdString();
  if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return;
  for (const QString& name :
       QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    GiveToUnprivilegedUser(QDir(path).filePath(name));
}

String FileFingerprint(const String& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return QStringLiteral("missing");
  const String mode = String::number(info.st_mode, 8);
  if (!S_ISREG(info.st_mode)) return mode;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return mode + QStringLiteral(" unreadable");
  return mode + QLatin1Char(' ') +
         String::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}
