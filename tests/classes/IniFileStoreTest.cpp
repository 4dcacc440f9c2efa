// What TIniFile and the per-user store (TRegIniFile, which is one) write is in the file: a long
// value into a new, a small and a large file is read back by a fresh read, and two processes that
// write, delete and erase different entries of one file at once find every change there afterwards.
#include "classes/IniFile.h"

#include "classes/RegIniFile.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets the state of the file before the write: no file, SmallFile's 49 bytes, or LargeFile's
// bytes.
enum class TStart { NoFile, SmallFile, LargeFile };
// Sets the writer: a TIniFile on a path in the temporary directory, or a TRegIniFile whose file is
// found by TRegIniFile::FileNameForKey.
enum class TWriter { IniFile, RegIniFile };

// A file that cannot be opened reads as "<unreadable>". For TStart::NoFile this marker goes into
// `before` but is never compared.
QByteArray ReadBytes(const String& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The ASSERTs return only from this helper, so the test goes on after a failed write, with the
// failure recorded.
void WriteBytes(const String& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A value as a user's settings hold one: mixed-case Russian, or Latin with digits, `length`
// characters long.
String LongValue(int length, bool cyrillic) {
  // The Latin pattern is 15 characters and the Cyrillic one 18. Whole copies are added until the
  // length is reached, then the value is cut. For 4000 Latin characters, 267 copies give 4005, cut
  // to 4000. The read-back therefore covers values holding '=' and ';'.
  const String pattern = cyrillic ? QStringLiteral("ДатчикТемпературы;") : QStringLiteral("Column17=Width,");
  String value;
  while (value.size() < length) value += pattern;
  value.truncate(length);
  return value;
}

// A file that already holds the key (49 bytes), and one of some 40,000 bytes that holds it too.
QByteArray SmallFile() { return "[Options]\r\nPort=1\r\nKey=old value\r\nPas=0\r\nLev=12\r\n"; }
// The key stays in the first section near the start. Grid sections follow until the size first
// reaches 40,000, so the last block may pass it.
QByteArray LargeFile() {
  QByteArray bytes = "[Options]\r\nPort=1\r\nKey=old value\r\n";
  for (int i = 0; bytes.size() < 40000; ++i) bytes += "[Grid" + QByteArray::number(i) + "]\r\nWidth=120\r\n";
  return bytes;
}

TEST(IniFileStore, ALongValueIsWrittenAndReadBackFresh) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // XDG_CONFIG_HOME is pointed at the temporary directory so TRegIniFile's file lands there.
  // Finally puts the old value back when the test leaves, even through a failed ASSERT.
  const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  auto restoreHome = Finally([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
  // Keeps SmallFile's size in step with the comment above it.
  ASSERT_EQ(SmallFile().size(), 49);
  const struct {
    int Length;
    bool Cyrillic;
    TStart Start;
  } cases[] = {
      {4000, false, TStart::NoFile},     {5000, false, TStart::NoFile},     {5000, true, TStart::NoFile},
      {10000, true, TStart::NoFile},     {4000, true, TStart::SmallFile},   {5000, false, TStart::SmallFile},
      {5000, true, TStart::SmallFile},   {10000, false, TStart::SmallFile}, {5000, true, TStart::LargeFile},
      {10000, false, TStart::LargeFile}, {10000, true, TStart::LargeFile},
  };
  // Shared by both writers, so each of the 22 runs (11 cases times 2 writers) gets its own key and
  // file.
  int row = 0;
  for (const TWriter writer : {TWriter::IniFile, TWriter::RegIniFile}) {
    for (const auto& c : cases) {
      const String what =
          QStringLiteral("%1 characters%2 into %3 through %4")
              .arg(c.Length)
              .arg(c.Cyrillic ? QStringLiteral(" of Cyrillic") : String())
              .arg(c.Start == TStart::NoFile      ? QStringLiteral("a new file")
                   : c.Start == TStart::SmallFile ? QStringLiteral("a small file holding the key")
                                                  : QStringLiteral("a large file"))
              .arg(writer == TWriter::IniFile ? QStringLiteral("TIniFile") : QStringLiteral("TRegIniFile"));
      SCOPED_TRACE(what.toStdString());
      const String key = QStringLiteral("Settings\\Station\\Store%1").arg(++row);
      const String path = writer == TWriter::IniFile ? dir.filePath(QStringLiteral("store%1.ini").arg(row))
                                                     : TRegIniFile::FileNameForKey(key);
      // mkpath is needed because the TRegIniFile's directory under the temporary home may not
      // exist yet.
      if (c.Start != TStart::NoFile) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        WriteBytes(path, c.Start == TStart::SmallFile ? SmallFile() : LargeFile());
      }
      const QByteArray before = ReadBytes(path);
      const String value = LongValue(c.Length, c.Cyrillic);
      {
        // Both writers are held as TIniFile. The block ends before the fresh read, so the writer
        // is destroyed first.
        std::unique_ptr<TIniFile> ini =
            writer == TWriter::IniFile ? std::make_unique<TIniFile>(path) : std::make_unique<TRegIniFile>(key);
        // Ties the key to the file checked below. Without this, a TRegIniFile writing elsewhere
        // would go unseen.
        ASSERT_EQ(ini->GetFileName(), path);
        ini->WriteString(QStringLiteral("Options"), QStringLiteral("Key"), value);
        EXPECT_EQ(ini->ReadString(QStringLiteral("Options"), QStringLiteral("Key"), QStringLiteral("-")), value);
      }
      if (!QFileInfo::exists(path)) {
        ADD_FAILURE() << "the file is not made";
        continue;
      }
      // A new TMemIniFile parses the bytes on disk, so the value is not taken from the writer's
      // memory.
      TMemIniFile fresh(path);
      EXPECT_EQ(fresh.ReadString(QStringLiteral("Options"), QStringLiteral("Key"), QStringLiteral("-")), value);
      // Every other entry reads as before, byte for byte: only the value's line changed.
      if (c.Start != TStart::NoFile) {
        EXPECT_EQ(fresh.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()), QStringLiteral("1"));
        // "Key=old value" appears once in both the small and the large file. The expected bytes
        // are therefore the old bytes with only that line's value replaced by its UTF-8.
        QByteArray expected = before;
        expected.replace("Key=old value", "Key=" + value.toUtf8());
        EXPECT_EQ(ReadBytes(path), expected);
      }
      // Written again unchanged, nothing changes and nothing is said.
      TIniFile again(path);
      const QByteArray written = ReadBytes(path);
      again.WriteString(QStringLiteral("Options"), QStringLiteral("Key"), value);
      EXPECT_EQ(ReadBytes(path), written);
    }
  }
}

// Each process writes 100 keys, so 200 are expected in the end.
constexpr int kEntriesEach = 100;

// One process's writes: its entries, each an entry of its own, half of them as numbers; now and
// then a scratch entry and a scratch section of its own, written and removed again. The count of
// calls that raised, with the first message.
std::string WriteEntries(const String& path, char process) {
  // Each call of the write-through TIniFile changes the file on disk. The two processes therefore
  // race on one file for every call.
  TIniFile ini(path);
  int failed = 0;
  std::string first;
  const String sensors = QStringLiteral("Датчики");
  // Scratch names carry the process letter, so the two processes never touch each other's scratch
  // entries.
  const String scratchSection = QStringLiteral("Черновик%1").arg(QLatin1Char(process));
  const String scratchKey = QStringLiteral("%1scratch").arg(QLatin1Char(process));
  for (int i = 0; i < kEntriesEach; ++i) {
    const String key = QStringLiteral("%1%2").arg(QLatin1Char(process)).arg(i);
    try {
      if (i % 2 == 0)
        ini.WriteString(sensors, key, QStringLiteral("Канал %1 процесса %2").arg(i).arg(QLatin1Char(process)));
      else
        ini.WriteInteger(sensors, key, i);
      // For i = 0, 10, …, 90 a scratch section is written and erased. For i = 5, 15, …, 95 a
      // scratch key is added and deleted. That is ten of each per process.
      if (i % 10 == 0) {
        ini.WriteString(scratchSection, QStringLiteral("K"), key);
        ini.EraseSection(scratchSection);
      }
      if (i % 10 == 5) {
        ini.WriteBool(sensors, scratchKey, true);
        ini.DeleteKey(sensors, scratchKey);
      }
    } catch (const Exception& e) {
      // Counts every exception but keeps only the message of the first.
      if (failed++ == 0) first = e.GetMessage().toStdString();
    }
  }
  // An empty string means no call raised. The parent expects exactly that from each report pipe.
  return failed == 0 ? std::string() : std::to_string(failed) + " calls raised, the first: " + first;
}

TEST(IniFileStore, TwoProcessesWritingDifferentEntriesLoseNone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const String path = dir.filePath(QStringLiteral("Config.txt"));
  WriteBytes(path, "[Options]\r\nPort=1\r\n");
  // Both children block reading this pipe. They wake together on EOF once every write end is
  // closed. The child closes its own copy of the write end for the same reason.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t writers[2];
  int reports[2];
  for (int i = 0; i < 2; ++i) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    writers[i] = ::fork();
    ASSERT_GE(writers[i], 0);
    if (writers[i] == 0) {
      ::close(start[1]);
      ::close(report[0]);
      char go = 0;
      // The read returns 0 at EOF, and `go` is never used.
      [[maybe_unused]] const ssize_t got = ::read(start[0], &go, 1);  // both begin together
      const std::string told = WriteEntries(path, i == 0 ? 'A' : 'B');
      // _Exit ends the child without destructors or atexit handlers, so the copied test state does
      // not run on in the child. Exit code 99 marks a report that was written short.
      std::_Exit(::write(report[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 99);
    }
    ::close(report[1]);
    // The parent closed the report's write end before the next fork. Otherwise the second child
    // would inherit it and delay the first report's EOF until it exited.
    reports[i] = report[0];
  }
  ::close(start[0]);
  ::close(start[1]);
  for (int i = 0; i < 2; ++i) {
    std::string told;
    char buffer[512];
    // Reads until EOF, which comes when the child exits and its write end closes.
    for (ssize_t n; (n = ::read(reports[i], buffer, sizeof buffer)) > 0;) told.append(buffer, size_t(n));
    ::close(reports[i]);
    int status = 0;
    ASSERT_EQ(::waitpid(writers[i], &status, 0), writers[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(told, std::string()) << "process " << i;
  }
  TMemIniFile fresh(path);
  int missing = 0;
  for (const char process : {'A', 'B'}) {
    for (int i = 0; i < kEntriesEach; ++i) {
      const String key = QStringLiteral("%1%2").arg(QLatin1Char(process)).arg(i);
      const String expected =
          i % 2 == 0 ? QStringLiteral("Канал %1 процесса %2").arg(i).arg(QLatin1Char(process)) : QString::number(i);
      // A key that is absent, or holds another value, counts as lost.
      if (fresh.ReadString(QStringLiteral("Датчики"), key, String()) != expected) ++missing;
    }
  }
  EXPECT_EQ(missing, 0) << "entries lost of " << 2 * kEntriesEach;
  TStringList sections;
  fresh.ReadSections(&sections);
  // The order Options, Датчики holds only if every Черновик section was erased.
  EXPECT_EQ(sections.GetCommaText(), QStringLiteral("Options,Датчики")) << "every scratch section erased";
  TStringList keys;
  fresh.ReadSection(QStringLiteral("Датчики"), &keys);
  // Exactly 200 keys means no scratch key and no duplicate key was left.
  EXPECT_EQ(keys.GetCount(), 2 * kEntriesEach) << "every scratch key deleted";
  EXPECT_EQ(fresh.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()), QStringLiteral("1"));
  // No temporary or lock file written next to Config.txt may remain.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Config.txt")})
      << "nothing is left beside the file";
}

}  // namespace
