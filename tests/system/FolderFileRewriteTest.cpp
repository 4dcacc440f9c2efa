// Rewriting a file of the program's folder: the name holds the old bytes or the new ones and
// nothing between, whatever stops the write (a size limit, a full disk, the process killed
// half-way); the file keeps its owner, mode and hard links; links, FIFOs and read-only files are
// refused with their reason. Each case runs in a child process, so that limits, a dropped user
// and a private mount of a small file system touch nothing else.
#include "system/FolderFile.h"

#include "system/String.h"
#include "system/SysConst.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <iostream>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

// What stands under the file's name before the write.
enum class TPlace {
  Regular,       // the file itself, mode 0604
  Missing,       // nothing: the write creates it
  Link,          // a symbolic link to "outside.txt" of the folder, which holds the old text
  DanglingLink,  // a symbolic link to "absent.txt"
  Fifo,
  HardLink,     // the file, also named "second.txt"
  NobodysFile,  // the file owned by uid 65534, mode 0640 (the writer is root)
  RootsFile,    // the file owned by root, mode 0666 (the writer is uid 65534)
  ReadOnly,     // mode 0444 (the writer is uid 65534 when the tests run as root)
};

// What happens to the writing process.
enum class TStop {
  None,
  SizeLimit,     // RLIMIT_FSIZE of 23 bytes, SIGXFSZ ignored: the write gets EFBIG
  KilledByLimit, // the same limit with SIGXFSZ at its default: the process dies in the write
  FullDisk,      // the folder is an 8 KB tmpfs (private mount namespace)
  FullDiskFilled // the same, with a 4 KB file beside that leaves one page free
};

struct TRewriteCase {
  const char* What;
  TPlace Place;
  TStop Stop;
  std::string Old;
  std::string New;
  std::string Reason;  // expected; "%T" stands for the folder
  bool Written;        // the name then holds New, else Old
};

// What the child saw after the write.
struct TOutcome {
  bool Skipped = false;
  std::string SkipWhy;
  bool Killed = false;
  std::string Reason;
  std::string Bytes;        // under the file's name (through no link)
  std::string Outside;      // "outside.txt" or "second.txt"
  bool NameIsLink = false;  // the name is (still) a symbolic link
  bool NameIsFifo = false;
  unsigned Mode = 0;
  uid_t Owner = 0;
  nlink_t Links = 0;
  std::vector<std::string> Folder;  // names in the folder
};

std::string ReadAll(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "<" + std::to_string(errno) + ">";
  char buffer[8192];
  for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  ::close(fd);
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::_Exit(90);
  ::close(fd);
  if (::chmod(path.c_str(), mode) != 0) std::_Exit(91);
}

// Length-prefixed fields through a pipe.
void Put(std::string& out, const std::string& field) { out += std::to_string(field.size()) + ":" + field; }
std::string Take(const std::string& in, size_t& at) {
  const size_t colon = in.find(':', at);
  const size_t length = std::stoul(in.substr(at, colon - at));
  at = colon + 1 + length;
  return in.substr(colon + 1, length);
}

std::string Serialise(const TOutcome& o) {
  std::string out;
  for (const std::string& field : {std::string(o.Skipped ? "1" : "0"), o.SkipWhy, std::string(o.Killed ? "1" : "0"),
                                   o.Reason, o.Bytes, o.Outside, std::string(o.NameIsLink ? "1" : "0"),
                                   std::string(o.NameIsFifo ? "1" : "0"), std::to_string(o.Mode),
                                   std::to_string(o.Owner), std::to_string(o.Links)})
    Put(out, field);
  for (const std::string& name : o.Folder) Put(out, name);
  return out;
}

TOutcome Deserialise(const std::string& in) {
  TOutcome o;
  size_t at = 0;
  o.Skipped = Take(in, at) == "1";
  o.SkipWhy = Take(in, at);
  o.Killed = Take(in, at) == "1";
  o.Reason = Take(in, at);
  o.Bytes = Take(in, at);
  o.Outside = Take(in, at);
  o.NameIsLink = Take(in, at) == "1";
  o.NameIsFifo = Take(in, at) == "1";
  o.Mode = unsigned(std::stoul(Take(in, at)));
  o.Owner = uid_t(std::stoul(Take(in, at)));
  o.Links = nlink_t(std::stoul(Take(in, at)));
  while (at < in.size()) o.Folder.push_back(Take(in, at));
  return o;
}

bool DropToNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// The folder as a tmpfs of 8 KB seen by this process alone; false where that is not allowed.
bool MountSmallFileSystem(const std::string& folder, std::string& why) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k,mode=0777") != 0) {
    why = std::string("no private tmpfs here: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void PlaceFile(const TRewriteCase& c, const std::string& folder, const std::string& name) {
  const bool root = ::geteuid() == 0;
  switch (c.Place) {
    case TPlace::Regular: WriteAll(name, c.Old, 0604); break;
    case TPlace::Missing: break;
    case TPlace::Link:
      WriteAll(folder + "/outside.txt", c.Old, 0644);
      if (::symlink((folder + "/outside.txt").c_str(), name.c_str()) != 0) std::_Exit(92);
      break;
    case TPlace::DanglingLink:
      if (::symlink((folder + "/absent.txt").c_str(), name.c_str()) != 0) std::_Exit(92);
      break;
    case TPlace::Fifo:
      if (::mkfifo(name.c_str(), 0644) != 0) std::_Exit(93);
      break;
    case TPlace::HardLink:
      WriteAll(name, c.Old, 0604);
      if (::link(name.c_str(), (folder + "/second.txt").c_str()) != 0) std::_Exit(94);
      break;
    case TPlace::NobodysFile:
      WriteAll(name, c.Old, 0640);
      if (root && ::chown(name.c_str(), kNobody, kNobody) != 0) std::_Exit(95);
      break;
    case TPlace::RootsFile:
      WriteAll(name, c.Old, 0666);
      // A folder anyone may write into: the writer could make a new file there, but not give it
      // the owner of the old one.
      if (::chmod(folder.c_str(), 0777) != 0) std::_Exit(96);
      break;
    case TPlace::ReadOnly:
      WriteAll(name, c.Old, 0444);
      if (::chmod(folder.c_str(), 0777) != 0) std::_Exit(96);
      break;
  }
}

// The writing process: its stop, then the write; the reason goes to `out`.
[[noreturn]] void Write(const TRewriteCase& c, const std::string& name, int out) {
  const bool dropUser = c.Place == TPlace::RootsFile || c.Place == TPlace::ReadOnly;
  if (dropUser && ::geteuid() == 0 && !DropToNobody()) std::_Exit(97);
  if (c.Stop == TStop::SizeLimit || c.Stop == TStop::KilledByLimit) {
    std::signal(SIGXFSZ, c.Stop == TStop::SizeLimit ? SIG_IGN : SIG_DFL);
    const rlimit limit{23, 23};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(98);
  }
  const TFolderFileWrite written =
      RewriteFolderFile(QFile::decodeName(name.c_str()), QByteArray(c.New.data(), qsizetype(c.New.size())));
  const std::string reason = written.Reason.toStdString();
  if (::write(out, reason.data(), reason.size()) != ssize_t(reason.size())) std::_Exit(99);
  std::_Exit(0);
}

std::string ReadPipe(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  return bytes;
}

// The case in this (child) process: the folder, the file, the writer, then what is there.
TOutcome RunCase(const TRewriteCase& c, const std::string& folder) {
  TOutcome o;
  const bool fullDisk = c.Stop == TStop::FullDisk || c.Stop == TStop::FullDiskFilled;
  if (fullDisk && !MountSmallFileSystem(folder, o.SkipWhy)) {
    o.Skipped = true;
    return o;
  }
  const std::string name = folder + "/Config.txt";
  PlaceFile(c, folder, name);
  if (c.Stop == TStop::FullDiskFilled) WriteAll(folder + "/filler", std::string(4096, 'f'), 0644);
  int reasonPipe[2];
  if (::pipe(reasonPipe) != 0) std::_Exit(100);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(reasonPipe[0]);
    Write(c, name, reasonPipe[1]);
  }
  ::close(reasonPipe[1]);
  o.Reason = ReadPipe(reasonPipe[0]);
  ::close(reasonPipe[0]);
  int status = 0;
  ::waitpid(writer, &status, 0);
  o.Killed = WIFSIGNALED(status);
  if (!o.Killed && WEXITSTATUS(status) != 0) o.Reason = "writer exit " + std::to_string(WEXITSTATUS(status));
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    o.NameIsLink = S_ISLNK(info.st_mode);
    o.NameIsFifo = S_ISFIFO(info.st_mode);
    o.Mode = info.st_mode & 07777;
    o.Owner = info.st_uid;
    o.Links = info.st_nlink;
  }
  if (!o.NameIsLink && !o.NameIsFifo) o.Bytes = ReadAll(name);
  o.Outside = ReadAll(folder + (c.Place == TPlace::HardLink ? "/second.txt" : "/outside.txt"));
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") o.Folder.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  std::sort(o.Folder.begin(), o.Folder.end());
  return o;
}

TOutcome RunInChild(const TRewriteCase& c, const std::string& folder) {
  int pipeFds[2];
  TOutcome failed;
  if (::pipe(pipeFds) != 0) {
    failed.Reason = "no pipe";
    return failed;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    const std::string bytes = Serialise(RunCase(c, folder));
    std::_Exit(::write(pipeFds[1], bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : 101);
  }
  ::close(pipeFds[1]);
  const std::string bytes = ReadPipe(pipeFds[0]);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failed.Reason = "case runner ended with status " + std::to_string(status);
    return failed;
  }
  return Deserialise(bytes);
}

std::string Replaced(std::string text, const std::string& folder) {
  for (size_t at = 0; (at = text.find("%T", at)) != std::string::npos;) text.replace(at, 2, folder);
  return text;
}

std::string Utf8(const char* text) { return text; }
std::string Arg(const char* pattern, const std::string& value) {
  return String::fromUtf8(pattern).arg(String::fromStdString(value)).toStdString();
}

TEST(FolderFileRewrite, HoldsTheOldBytesOrTheNewOnesAndKeepsWhatTheFileIs) {
  const std::string old = "[Options]\r\nPort=1\r\nPas=0\r\nLev0=abcd\r\n";
  const std::string longer = "[Options]\r\nPort=10\r\nPas=0\r\nLev0=abcd\r\n";
  const std::string shorter = "[Options]\r\nPas=0\r\n";
  const std::string equal = "[Options]\r\nPort=2\r\nPas=0\r\nLev0=abcd\r\n";
  // One page of a small file system, and a byte more.
  const std::string page = "[Options]\r\nPort=1\r\n;" + std::string(4096 - 22, 'x') + "\r\n";
  const std::string pageAndMore = "[Options]\r\nPort=10\r\n;" + std::string(4096 - 22, 'x') + "\r\n";
  const std::string denied = SystemErrorReason(EACCES).toStdString();
  const std::string tooLarge = SystemErrorReason(EFBIG).toStdString();
  const std::string noSpace = Utf8(SNoSpaceLeft);
  const std::string linkReason = Arg(SReasonSymbolicLink, "%T/outside.txt");
  const std::string danglingReason = Arg(SReasonSymbolicLink, "%T/absent.txt");
  const std::string fifoReason = Arg(SReasonNotRegular, Utf8(SKindFifo));
  const TRewriteCase cases[] = {
      {"a longer text", TPlace::Regular, TStop::None, old, longer, "", true},
      {"a shorter text", TPlace::Regular, TStop::None, old, shorter, "", true},
      {"a text of equal length", TPlace::Regular, TStop::None, old, equal, "", true},
      {"no file yet", TPlace::Missing, TStop::None, "", longer, "", true},
      {"a link", TPlace::Link, TStop::None, old, longer, linkReason, false},
      {"a dangling link", TPlace::DanglingLink, TStop::None, old, longer, danglingReason, false},
      {"a FIFO", TPlace::Fifo, TStop::None, old, longer, fifoReason, false},
      {"a read-only file", TPlace::ReadOnly, TStop::None, old, longer, denied, false},
      {"a hard link", TPlace::HardLink, TStop::None, old, longer, "", true},
      {"another user's file, written by root", TPlace::NobodysFile, TStop::None, old, shorter, "", true},
      {"root's file, writable by all", TPlace::RootsFile, TStop::None, old, longer, "", true},
      {"a size limit in the new text", TPlace::Regular, TStop::SizeLimit, old, longer, tooLarge, false},
      {"a size limit, hard link", TPlace::HardLink, TStop::SizeLimit, old, longer, tooLarge, false},
      {"a size limit, root's file", TPlace::RootsFile, TStop::SizeLimit, old, longer, tooLarge, false},
      {"killed by a size limit in the write", TPlace::Regular, TStop::KilledByLimit, old, longer, "", false},
      {"a full disk", TPlace::Regular, TStop::FullDisk, page, pageAndMore, noSpace, false},
      {"a full disk, hard link", TPlace::HardLink, TStop::FullDiskFilled, page, pageAndMore, noSpace, false},
  };
  const bool root = ::geteuid() == 0;
  for (const TRewriteCase& c : cases) {
    SCOPED_TRACE(c.What);
    const bool needsRoot = c.Place == TPlace::NobodysFile || c.Place == TPlace::RootsFile;
    if (needsRoot && !root) continue;  // the owners cannot differ without root
    char folderName[] = "/tmp/folder-file-XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const TOutcome o = RunInChild(c, folder);
    if (o.Skipped) {
      std::cout << "[  SKIPPED ] " << c.What << ": " << o.SkipWhy << "\n";
    } else {
      EXPECT_EQ(o.Reason, Replaced(c.Reason, folder));
      EXPECT_EQ(o.Killed, c.Stop == TStop::KilledByLimit);
      const bool file = c.Place != TPlace::Link && c.Place != TPlace::DanglingLink && c.Place != TPlace::Fifo;
      if (file) EXPECT_EQ(o.Bytes, c.Written ? c.New : c.Old);
      // What stood there stays what it was, and nothing is left beside it.
      EXPECT_EQ(o.NameIsLink, c.Place == TPlace::Link || c.Place == TPlace::DanglingLink);
      EXPECT_EQ(o.NameIsFifo, c.Place == TPlace::Fifo);
      std::vector<std::string> expected{"Config.txt"};
      if (c.Place == TPlace::Link) expected.push_back("outside.txt");
      if (c.Place == TPlace::HardLink) expected.push_back("second.txt");
      if (c.Stop == TStop::FullDiskFilled) expected.insert(expected.begin() + 1, "filler");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(o.Folder, expected);
      if (c.Place == TPlace::Link) EXPECT_EQ(o.Outside, c.Old) << "the file the link names is untouched";
      if (c.Place == TPlace::HardLink) {
        EXPECT_EQ(o.Outside, o.Bytes) << "both names still share one file";
        EXPECT_EQ(o.Links, 2u);
      }
      const std::map<TPlace, std::pair<unsigned, uid_t>> kept{{TPlace::Regular, {0604, 0}},
                                                              {TPlace::HardLink, {0604, 0}},
                                                              {TPlace::NobodysFile, {0640, kNobody}},
                                                              {TPlace::RootsFile, {0666, 0}},
                                                              {TPlace::ReadOnly, {0444, 0}}};
      if (const auto it = kept.find(c.Place); it != kept.end()) {
        EXPECT_EQ(o.Mode, it->second.first) << "the mode stays";
        if (root) EXPECT_EQ(o.Owner, it->second.second) << "the owner stays";
      }
    }
    std::system(("rm -rf '" + folder + "'").c_str());
  }
}

}  // namespace
