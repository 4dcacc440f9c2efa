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
#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a whole script, possibly several statements, against a new or existing SQLite file. The
// error text is copied before it is freed, and the handle is closed before the assertion, so a
// failure does not leave it open.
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

// Runs the sqlite3 command-line tool with the file and the SQL as arguments. It waits up to 60
// seconds and returns the trimmed standard output.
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

// An environment variable set to an empty value counts as unset, and the built-in folder is used.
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

// The target is removed first because QFile::copy does not overwrite an existing file. Giving the
// owner read and write access keeps a copy of a read-only source writable.
String CopyFile(const String& from, const String& to) {
  QFile::remove(to);
  EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
  QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
  return to;
}

QByteArray FileBytes(const String& path) {
  QFile file(path);
  // An unreadable file gives the same empty result as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Runs work in a forked child and returns the child's result text through a pipe. The parent reads
// until end of file, then reaps the child. A child that did not exit normally, for example one
// killed by a signal, gets its partial output prefixed with "the child died: ". The exit code
// itself is not checked.
String RunInChild(const std::function<String()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return QStringLiteral("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) return QStringLiteral("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    const QByteArray result = work().toUtf8();
    for (qsizetype done = 0; done < result.size();) {
      const ssize_t n = ::write(channel[1], result.constData() + done, size_t(result.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::_exit(0);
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
  if (!WIFEXITED(status)) return QStringLiteral("the child died: ") + String::fromUtf8(result);
  return String::fromUtf8(result);
}

String RunUnprivileged(const std::function<String()>& work) {
  // Without root there is nothing to drop, and work runs in this process. As root, the child drops
  // the supplementary groups, then the group, then the user. The user comes last because after
  // that the group could no longer be changed.
  if (::geteuid() != 0) return work();
  return RunInChild([&work] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
        ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 || ::geteuid() == 0)
      return QStringLiteral("cannot drop privileges");
    return work();
  });
}

namespace {

bool WriteWhole(const char* path, const QByteArray& bytes) {
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

const char* const kNoReadOnlyMount = "no private mount namespace here";

String RunOnReadOnlyMount(const String& folder, const std::function<String()>& work) {
  return RunInChild([&] {
    // Root makes a namespace of its own; anyone else needs one of a user namespace, as root in it.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // A failure here is reported through kNoReadOnlyMount instead of failing a test, so callers
    // can tell an unsupported environment from a real failure.
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return String::fromUtf8(kNoReadOnlyMount);
    // For a user namespace, setgroups must be denied before gid_map can be written. Each map
    // places the caller's own id on itself.
    if (uid != 0 &&
        (!WriteWhole("/proc/self/setgroups", "deny") ||
         !WriteWhole("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
         !WriteWhole("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")))
      return String::fromUtf8(kNoReadOnlyMount);
    const QByteArray path = QFile::encodeName(folder);
    // Making the whole tree private keeps these mounts from reaching the host. Binding the folder
    // onto itself makes it a mount point that can then be remounted read-only, in the child only.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return String::fromUtf8(kNoReadOnlyMount);
    return work();
  });
}

namespace {

// SQLite's own file system, but the removal of a file kills the process: a commit's pages are
// in the file then, and its journal is still there to undo them.
sqlite3_vfs gKillAtRemoval;
// Holds the default file system's delete function, taken from the copy below.
int (*gRemove)(sqlite3_vfs*, const char*, int) = nullptr;

int KillAtRemoval(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  ::raise(SIGKILL);
  return gRemove(vfs, name, syncFolder);
}

}  // namespace

// The child opens an existing file, begins a transaction, runs the SQL and kills itself. With
// PagesSpilled it dies before COMMIT, after pages have spilled into the file. With JournalRemoval
// it dies during COMMIT, when the journal is deleted. With any other stop value it dies before
// COMMIT.
void LeaveWriteHalfDone(const String& path, const String& sql, TWriterStop stop) {
  RunInChild([&] {
    const char* vfs = nullptr;
    if (stop == TWriterStop::JournalRemoval) {
      // A copy of the default file system is registered under a new name and not as the default
      // (0), so only this open uses it.
      gKillAtRemoval = *sqlite3_vfs_find(nullptr);
      gRemove = gKillAtRemoval.xDelete;
      gKillAtRemoval.zName = "kill-at-removal";
      gKillAtRemoval.xDelete = KillAtRemoval;
      sqlite3_vfs_register(&gKillAtRemoval, 0);
      vfs = gKillAtRemoval.zName;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK)
      return QStringLiteral("not opened");
    // A cache of a few pages makes SQLite write changed pages into the file before the commit.
    if (stop == TWriterStop::PagesSpilled) sqlite3_exec(db, "PRAGMA cache_size=4", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (stop == TWriterStop::JournalRemoval) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ::raise(SIGKILL);
    return QString();
  });
}

// Does nothing unless running as root. lchown changes a link itself, not its target. The recursion
// enters directories, including hidden and system entries, but never follows a link to a
// directory.
void GiveToUnprivilegedUser(const String& path) {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId), 0) << path.toStdString();
  if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return;
  for (const QString& name :
       QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    GiveToUnprivilegedUser(QDir(path).filePath(name));
}

// lstat describes a link as a link and does not follow it. A missing path gives "missing", and
// anything that is not a regular file gives only its octal mode. A regular file adds the SHA-256
// of its content, so comparing two fingerprints shows a change in mode or content but not in
// timestamps.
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
