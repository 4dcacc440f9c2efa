// INI writes stopped by a full disk or a file-size limit: TIniFile's write of one entry and
// TMemIniFile::UpdateFile either leave the file's old bytes and say so (an exception naming the
// file), or the file holds the new bytes; never a cut or emptied file behind a call that
// returned. Each case runs in a child process, so that the limit and a private mount of a small
// file system touch nothing else.
#include "classes/IniFile.h"

#include "system/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class TCaller { IniWrite, MemUpdateFile };

enum class TStop {
  FullDisk,       // the folder is a 16 KB tmpfs with no page left beside the old file
  OneBlockFree,   // the same with one page left
  SizeLimit,      // RLIMIT_FSIZE of 2,000 bytes, SIGXFSZ ignored: the write gets EFBIG
  LimitAtDefault  // the same limit with SIGXFSZ at its default: refused before the first byte
};

struct TStopCase {
  const char* What;
  TCaller Caller;
  TStop Stop;
};

// A layout file of 4,103 bytes, as a grid writes it.
QByteArray OldLayout() {
  QByteArray bytes = "[Grid]\r\n";
  for (int i = 0; bytes.size() < 4103 - 20; ++i) bytes += "gMon.Field" + QByteArray::number(i) + "=1,40,0,1\r\n";
  while (bytes.size() < 4103) bytes += ";";
  return bytes;
}

bool WriteWhole(const std::string& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ReadWhole(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// In the child: sets the stop up, makes the call, and tells the parent on fd what came of it:
// "skip: why", or "raised|returned" and "old|new|other" for the bytes under the name.
[[noreturn]] void RunChild(const TStopCase& c, const std::string& folder, int fd) {
  const auto tell = [fd](const std::string& text) {
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    std::_Exit(0);
  };
  const bool disk = c.Stop == TStop::FullDisk || c.Stop == TStop::OneBlockFree;
  if (disk && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k,mode=0777") != 0))
    tell(std::string("skip: no private tmpfs here: ") + std::strerror(errno));
  const std::string path = folder + "/layout.ini";
  const QByteArray old = OldLayout();
  if (!WriteWhole(path, old)) tell("skip: the old file could not be written");
  // The old file takes two pages of four; the filler leaves none or one.
  if (disk && !WriteWhole(folder + "/filler", QByteArray(c.Stop == TStop::FullDisk ? 8192 : 4096, 'x')))
    tell("skip: the filler could not be written");
  if (c.Stop == TStop::SizeLimit || c.Stop == TStop::LimitAtDefault) {
    if (c.Stop == TStop::SizeLimit) ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2000, 2000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) tell("skip: no size limit");
  }
  std::string outcome;
  const String name = QString::fromStdString(path);
  try {
    if (c.Caller == TCaller::IniWrite) {
      TIniFile ini(name);
      ini.WriteString(QStringLiteral("Grid"), QStringLiteral("A"), QStringLiteral("9"));
    } else {
      TMemIniFile ini(name);
      ini.WriteString(QStringLiteral("Grid"), QStringLiteral("A"), QStringLiteral("9"));
      ini.UpdateFile();
    }
    outcome = "returned";
  } catch (const Exception& e) {
    outcome = e.GetMessage().contains(name) ? "raised" : "raised without the name: " + e.GetMessage().toStdString();
  }
  const QByteArray now = ReadWhole(path);
  QByteArray expected = old;
  expected.insert(old.indexOf(";"), "A=9\r\n");
  tell(outcome + (now == old ? " old" : now == expected ? " new" : " other: " + std::to_string(now.size()) + " bytes"));
  std::_Exit(0);
}

TEST(IniFileWriteStop, AStoppedWriteLeavesTheOldBytesAndSaysSo) {
  const TStopCase cases[] = {
      {"TIniFile, full disk", TCaller::IniWrite, TStop::FullDisk},
      {"TIniFile, one page free", TCaller::IniWrite, TStop::OneBlockFree},
      {"TIniFile, size limit", TCaller::IniWrite, TStop::SizeLimit},
      {"TIniFile, size limit with its signal at the default", TCaller::IniWrite, TStop::LimitAtDefault},
      {"TMemIniFile::UpdateFile, full disk", TCaller::MemUpdateFile, TStop::FullDisk},
      {"TMemIniFile::UpdateFile, one page free", TCaller::MemUpdateFile, TStop::OneBlockFree},
      {"TMemIniFile::UpdateFile, size limit", TCaller::MemUpdateFile, TStop::SizeLimit},
      {"TMemIniFile::UpdateFile, size limit with its signal at the default", TCaller::MemUpdateFile,
       TStop::LimitAtDefault},
  };
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(c.What);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      RunChild(c, folder, fds[1]);
    }
    ::close(fds[1]);
    std::string told;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (told.rfind("skip:", 0) == 0) {
      std::cout << c.What << ": " << told << "\n";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(told, "raised old");
  }
}

}  // namespace
