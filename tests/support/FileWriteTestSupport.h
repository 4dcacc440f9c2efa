// Rows of a whole-file write: what stands under the file's name, what stops the writing process
// (a size limit, a full disk, a kill at any system call), and what is there afterwards. Each row
// runs in a child process with a folder of its own, so that limits, a dropped user and private
// mounts (a small tmpfs, ramfs, a bound file) touch nothing else. A row needing what this machine
// does not allow (no root, no private mount) comes back Skipped with the reason.
//
// The write itself is the caller's: a function run in the writing process that returns the reason
// the write reported ("" when it reported the file written); any writer of whole files (settings,
// lists, exports) can be run over the same rows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace FileWriteTest {

constexpr uid_t kNobody = 65534;
// The extended attribute a row puts on the file to see whether the write keeps it.
constexpr const char* kAttribute = "user.kept";
constexpr const char* kForeignAttribute = "security.kept";

// What stands under the file's name before the write.
enum class TPlace {
  Regular,           // the file itself, mode 0604
  Missing,           // nothing: the write creates it
  Link,              // a symbolic link to "outside.txt" of the folder, which holds the old text
  DanglingLink,      // a symbolic link to "absent.txt"
  Fifo,              // a FIFO: refused at once (a writer still waiting after 10 s is killed)
  HardLink,          // the file, also named "second.txt"
  NobodysFile,       // the file owned by uid 65534, mode 0640 (the writer is root)
  RootsFile,         // the file owned by root, mode 0666 (the writer is uid 65534)
  ReadOnly,          // mode 0444 (the writer is uid 65534 when the tests run as root)
  BindMount,         // "outside.txt" bound onto the name (private mount namespace)
  Attributes,        // the file with the attribute user.kept = "old"
  ForeignAttribute,  // uid 65534's file with security.kept = "old", which only root may set (the writer is uid 65534)
};

// What happens to the writing process.
enum class TStop {
  None,
  SizeLimit,            // RLIMIT_FSIZE of 23 bytes, SIGXFSZ ignored
  SizeLimitKill,        // the same limit with SIGXFSZ at its default, which ends a process writing past it
  FullDisk,             // the folder is a 16 KB tmpfs filled up (private mount namespace)
  OneBlockFree,         // the same with one page free
  Ramfs,                // the folder is a ramfs, which reserves no blocks ahead (private mount namespace)
  Crash,                // killed at each system call in turn, then written again without a stop
  CrashNoTmpfile,       // the same where the system makes no nameless files (as on vfat or NFS)
  TwoWritersNoTmpfile,  // two processes write kWritesEach times each at once, with no nameless files
  TwoWritersNoLocks,    // the same where the system also has no file locks (flock fails with ENOLCK)
};

// The writes of each process in the TwoWriters rows.
constexpr int kWritesEach = 3000;

struct TRow {
  const char* What;
  TPlace Place;
  TStop Stop;
  std::string Old;
  std::string New;
  std::string Name = "Config.txt";  // the file's name in the row's folder
};

// What the child saw after the write.
struct TOutcome {
  bool Skipped = false;
  std::string SkipWhy;
  std::string Where;  // the row's folder
  bool Killed = false;
  std::string Reason;
  std::string Bytes;        // under the file's name (through no link)
  std::string Outside;      // "outside.txt" or "second.txt"
  bool NameIsLink = false;  // the name is (still) a symbolic link
  bool NameIsFifo = false;
  unsigned Mode = 0;
  uid_t Owner = 0;
  nlink_t Links = 0;
  std::string Attribute;            // kAttribute or kForeignAttribute of the name, "-" when none
  std::vector<std::string> Folder;  // names in the folder
  int Steps = 0;                    // Crash: the kills tried before the write ran to its end
  std::vector<std::string> Faults;  // Crash: what was wrong after a kill or the write after it
};

/// The write under test, run in the writing process: the reason it reported, "" when it reported
/// the file written.
using TWrite = std::function<std::string(const std::string& path)>;

namespace Detail {

inline std::string ReadAll(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "<" + std::to_string(errno) + ">";
  char buffer[8192];
  for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  ::close(fd);
  return bytes;
}

inline void WriteAll(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::_Exit(90);
  ::close(fd);
  if (::chmod(path.c_str(), mode) != 0) std::_Exit(91);
}

// Length-prefixed fields through a pipe.
inline void Put(std::string& out, const std::string& field) { out += std::to_string(field.size()) + ":" + field; }
inline std::string Take(const std::string& in, size_t& at) {
  const size_t colon = in.find(':', at);
  const size_t length = std::stoul(in.substr(at, colon - at));
  at = colon + 1 + length;
  return in.substr(colon + 1, length);
}

inline std::string Serialise(const TOutcome& o) {
  std::string out;
  for (const std::string& field :
       {std::string(o.Skipped ? "1" : "0"), o.SkipWhy, o.Where, std::string(o.Killed ? "1" : "0"), o.Reason, o.Bytes,
        o.Outside, std::string(o.NameIsLink ? "1" : "0"), std::string(o.NameIsFifo ? "1" : "0"), std::to_string(o.Mode),
        std::to_string(o.Owner), std::to_string(o.Links), o.Attribute, std::to_string(o.Steps),
        std::to_string(o.Folder.size())})
    Put(out, field);
  for (const std::string& name : o.Folder) Put(out, name);
  for (const std::string& fault : o.Faults) Put(out, fault);
  return out;
}

inline TOutcome Deserialise(const std::string& in) {
  TOutcome o;
  size_t at = 0;
  o.Skipped = Take(in, at) == "1";
  o.SkipWhy = Take(in, at);
  o.Where = Take(in, at);
  o.Killed = Take(in, at) == "1";
  o.Reason = Take(in, at);
  o.Bytes = Take(in, at);
  o.Outside = Take(in, at);
  o.NameIsLink = Take(in, at) == "1";
  o.NameIsFifo = Take(in, at) == "1";
  o.Mode = unsigned(std::stoul(Take(in, at)));
  o.Owner = uid_t(std::stoul(Take(in, at)));
  o.Links = nlink_t(std::stoul(Take(in, at)));
  o.Attribute = Take(in, at);
  o.Steps = std::stoi(Take(in, at));
  const size_t names = std::stoul(Take(in, at));
  for (size_t i = 0; i < names; ++i) o.Folder.push_back(Take(in, at));
  while (at < in.size()) o.Faults.push_back(Take(in, at));
  return o;
}

inline std::string ReadPipe(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  return bytes;
}

inline bool DropToNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

inline bool WriterIsNobody(TPlace place) {
  return place == TPlace::RootsFile || place == TPlace::ReadOnly || place == TPlace::ForeignAttribute;
}

// Mounts the folders of this process are its own; false where that is not allowed.
inline bool PrivateMounts(std::string& why) {
  if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
  why = std::string("no private mount namespace here: ") + std::strerror(errno);
  return false;
}

// Fills the mounted folder up, then frees `pages` pages again.
inline void Fill(const std::string& folder, int pages) {
  const std::string filler = folder + "/filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::_Exit(102);
  const std::string block(4096, 'f');
  off_t size = 0;
  for (ssize_t n = 0; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
  if (::ftruncate(fd, std::max<off_t>(0, size - off_t(pages) * 4096)) != 0) std::_Exit(103);
  ::close(fd);
}

inline std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("-") : std::string(value, size_t(n));
}

// Lays out what the row puts under the name; false (with why) where this machine cannot.
inline bool Place(const TRow& row, const std::string& folder, const std::string& name, std::string& why) {
  const bool root = ::geteuid() == 0;
  switch (row.Place) {
    case TPlace::Regular:
      WriteAll(name, row.Old, 0604);
      break;
    case TPlace::Missing:
      break;
    case TPlace::Link:
      WriteAll(folder + "/outside.txt", row.Old, 0644);
      if (::symlink((folder + "/outside.txt").c_str(), name.c_str()) != 0) std::_Exit(92);
      break;
    case TPlace::DanglingLink:
      if (::symlink((folder + "/absent.txt").c_str(), name.c_str()) != 0) std::_Exit(92);
      break;
    case TPlace::Fifo:
      if (::mkfifo(name.c_str(), 0644) != 0) std::_Exit(93);
      break;
    case TPlace::HardLink:
      WriteAll(name, row.Old, 0604);
      if (::link(name.c_str(), (folder + "/second.txt").c_str()) != 0) std::_Exit(94);
      break;
    case TPlace::NobodysFile:
      if (!root) return (why = "the owners cannot differ without root"), false;
      WriteAll(name, row.Old, 0640);
      if (::chown(name.c_str(), kNobody, kNobody) != 0) std::_Exit(95);
      break;
    case TPlace::RootsFile:
      if (!root) return (why = "the owners cannot differ without root"), false;
      WriteAll(name, row.Old, 0666);
      // A folder anyone may write into: the writer could make a new file there, but not give it
      // the owner of the old one.
      if (::chmod(folder.c_str(), 0777) != 0) std::_Exit(96);
      break;
    case TPlace::ReadOnly:
      WriteAll(name, row.Old, 0444);
      if (::chmod(folder.c_str(), 0777) != 0) std::_Exit(96);
      break;
    case TPlace::BindMount:
      WriteAll(folder + "/outside.txt", row.Old, 0644);
      WriteAll(name, "", 0644);
      if (!PrivateMounts(why)) return false;
      if (::mount((folder + "/outside.txt").c_str(), name.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return (why = std::string("no bind mount here: ") + std::strerror(errno)), false;
      break;
    case TPlace::Attributes:
      WriteAll(name, row.Old, 0604);
      if (::setxattr(name.c_str(), kAttribute, "old", 3, 0) != 0)
        return (why = std::string("no user attributes here: ") + std::strerror(errno)), false;
      break;
    case TPlace::ForeignAttribute:
      if (!root) return (why = "only root sets a security attribute"), false;
      WriteAll(name, row.Old, 0644);
      if (::chown(name.c_str(), kNobody, kNobody) != 0 || ::chmod(folder.c_str(), 0777) != 0) std::_Exit(95);
      if (::setxattr(name.c_str(), kForeignAttribute, "old", 3, 0) != 0)
        return (why = std::string("no security attributes here: ") + std::strerror(errno)), false;
      break;
  }
  return true;
}

// Makes the system refuse nameless files (O_TMPFILE) to this process, as file systems without them do.
inline bool RefuseNamelessFiles() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  constexpr unsigned kTmpfile = 020000000;  // __O_TMPFILE
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfile, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Makes flock fail with ENOLCK for this process, as on a file system without locks.
inline bool RefuseLocks() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Exit codes of a writing process that could not set itself up.
constexpr int kNoTrace = 120;

// The writing process: its user, its limit, then the write; the reason goes to `out`. With
// `traced` it stops first, for its parent to follow each system call.
[[noreturn]] inline void Write(const TRow& row, const TWrite& write, const std::string& name, int out, bool traced) {
  if (WriterIsNobody(row.Place) && ::geteuid() == 0 && !DropToNobody()) std::_Exit(97);
  if (row.Stop == TStop::SizeLimit || row.Stop == TStop::SizeLimitKill) {
    std::signal(SIGXFSZ, row.Stop == TStop::SizeLimit ? SIG_IGN : SIG_DFL);
    const rlimit limit{23, 23};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(98);
  }
  if (row.Stop == TStop::CrashNoTmpfile && !RefuseNamelessFiles()) std::_Exit(kNoTrace);
  if (traced) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) std::_Exit(kNoTrace);
    ::raise(SIGSTOP);
  }
  ::alarm(10);  // a write waiting on a FIFO ends here
  const std::string reason = write(name);
  if (::write(out, reason.data(), reason.size()) != ssize_t(reason.size())) std::_Exit(99);
  std::_Exit(0);
}

// Runs the write in a new process; killAt > 0 kills it on entering its killAt-th system call after
// it stopped for tracing. Killed tells whether it died; Reason is what it reported.
inline void RunWriter(const TRow& row, const TWrite& write, const std::string& name, int killAt, TOutcome& o) {
  int reasonPipe[2];
  if (::pipe(reasonPipe) != 0) std::_Exit(100);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(reasonPipe[0]);
    Write(row, write, name, reasonPipe[1], killAt > 0);
  }
  ::close(reasonPipe[1]);
  int status = 0;
  o.Killed = false;
  if (killAt > 0) {
    ::waitpid(writer, &status, 0);
    if (WIFSTOPPED(status)) {
      ::ptrace(PTRACE_SETOPTIONS, writer, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
      int entered = 0;
      int signal = 0;
      for (;;) {
        ::ptrace(PTRACE_SYSCALL, writer, nullptr, signal);
        signal = 0;
        if (::waitpid(writer, &status, 0) < 0 || !WIFSTOPPED(status)) break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
          signal = WSTOPSIG(status);  // passed on
          continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, writer, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY &&
            ++entered == killAt) {
          ::kill(writer, SIGKILL);
          ::waitpid(writer, &status, 0);
          break;
        }
      }
    }
  }
  o.Reason = ReadPipe(reasonPipe[0]);
  ::close(reasonPipe[0]);
  if (killAt <= 0) ::waitpid(writer, &status, 0);
  o.Killed = WIFSIGNALED(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) o.Reason = "writer exit " + std::to_string(WEXITSTATUS(status));
}

inline void Look(const TRow& row, const std::string& folder, const std::string& name, TOutcome& o) {
  struct stat info {};
  o.NameIsLink = o.NameIsFifo = false;
  if (::lstat(name.c_str(), &info) == 0) {
    o.NameIsLink = S_ISLNK(info.st_mode);
    o.NameIsFifo = S_ISFIFO(info.st_mode);
    o.Mode = info.st_mode & 07777;
    o.Owner = info.st_uid;
    o.Links = info.st_nlink;
  }
  o.Bytes = o.NameIsLink || o.NameIsFifo ? std::string() : ReadAll(name);
  o.Outside = ReadAll(folder + (row.Place == TPlace::HardLink ? "/second.txt" : "/outside.txt"));
  o.Attribute = Attribute(name, row.Place == TPlace::ForeignAttribute ? kForeignAttribute : kAttribute);
  o.Folder.clear();
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") o.Folder.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  std::sort(o.Folder.begin(), o.Folder.end());
}

// Kills the write at its 1st, 2nd, ... system call until it runs to its end. After each kill the
// name must hold the old bytes or the new ones, and a write after it (without a stop) must leave
// the new bytes and nothing else in the folder than before.
inline void CrashAtEachStep(const TRow& row, const TWrite& write, const std::string& folder, const std::string& name,
                            TOutcome& o) {
  Look(row, folder, name, o);
  const std::vector<std::string> names = o.Folder;
  for (int step = 1; step < 1000; ++step) {
    TOutcome killed;
    RunWriter(row, write, name, step, killed);
    if (killed.Reason.rfind("writer exit " + std::to_string(kNoTrace), 0) == 0) {
      o.Skipped = true;
      o.SkipWhy = "no tracing of a child process here";
      return;
    }
    Look(row, folder, name, killed);
    const std::string at = "killed at system call " + std::to_string(step) + ": ";
    // Where there was no file, the old state is none ("<2>": ENOENT).
    const std::string before = row.Place == TPlace::Missing ? "<" + std::to_string(ENOENT) + ">" : row.Old;
    if (killed.Bytes != before && killed.Bytes != row.New) o.Faults.push_back(at + "the file holds " + killed.Bytes);
    if (!killed.Killed) {
      o.Steps = step - 1;
      if (killed.Reason != "") o.Faults.push_back("the write ran through and reported " + killed.Reason);
      break;
    }
    if (row.Place == TPlace::Missing) ::unlink(name.c_str());
    TRow again = row;
    again.Stop = TStop::None;
    TOutcome next;
    RunWriter(again, write, name, 0, next);
    Look(row, folder, name, next);
    if (next.Reason != "" || next.Bytes != row.New)
      o.Faults.push_back(at + "the next write reported \"" + next.Reason + "\"");
    std::vector<std::string> expected = names;
    if (row.Place == TPlace::Missing) expected.push_back(name.substr(folder.size() + 1));
    std::sort(expected.begin(), expected.end());
    if (next.Folder != expected) {
      std::string names;
      for (const std::string& entry : next.Folder) names += " " + entry;
      o.Faults.push_back(at + "the next write left the folder with" + names);
    }
    // Back to the start for the next kill.
    if (row.Place == TPlace::Missing) {
      ::unlink(name.c_str());
    } else {
      const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 || ::write(fd, row.Old.data(), row.Old.size()) != ssize_t(row.Old.size())) std::_Exit(105);
      ::close(fd);
    }
  }
  Look(row, folder, name, o);
}

// Two processes write the file at once, kWritesEach times each; Reason says how many of the writes
// failed and why (empty when none did).
inline void TwoWriters(const TRow& row, const TWrite& write, const std::string& name, TOutcome& o) {
  int start[2];
  if (::pipe(start) != 0) std::_Exit(100);
  int reports[2];
  pid_t writers[2];
  for (int i = 0; i < 2; ++i) {
    int report[2];
    if (::pipe(report) != 0) std::_Exit(100);
    writers[i] = ::fork();
    if (writers[i] == 0) {
      ::close(start[1]);
      ::close(report[0]);
      if (!RefuseNamelessFiles() || (row.Stop == TStop::TwoWritersNoLocks && !RefuseLocks())) std::_Exit(kNoTrace);
      char go = 0;
      [[maybe_unused]] const ssize_t got = ::read(start[0], &go, 1);  // both begin together
      int failed = 0;
      std::string first;
      for (int n = 0; n < kWritesEach; ++n) {
        const std::string reason = write(name);
        if (!reason.empty() && failed++ == 0) first = reason;
      }
      const std::string told = failed == 0 ? "" : std::to_string(failed) + " writes failed, the first: " + first + "; ";
      std::_Exit(::write(report[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 99);
    }
    ::close(report[1]);
    reports[i] = report[0];
  }
  ::close(start[0]);
  ::close(start[1]);
  o.Reason.clear();
  for (int i = 0; i < 2; ++i) {
    o.Reason += ReadPipe(reports[i]);
    ::close(reports[i]);
    int status = 0;
    ::waitpid(writers[i], &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoTrace) {
      o.Skipped = true;
      o.SkipWhy = "no system call filter here";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      o.Reason += "a writer ended with status " + std::to_string(status) + "; ";
    }
  }
}

// The row in this (child) process: the folder, the file, the writer, then what is there.
inline TOutcome RunRowHere(const TRow& row, const TWrite& write, const std::string& folder) {
  TOutcome o;
  o.Where = folder;
  const bool mounted = row.Stop == TStop::FullDisk || row.Stop == TStop::OneBlockFree || row.Stop == TStop::Ramfs;
  if (mounted) {
    if (!PrivateMounts(o.SkipWhy)) return (o.Skipped = true), o;
    const bool ramfs = row.Stop == TStop::Ramfs;
    if (::mount(ramfs ? "ramfs" : "tmpfs", folder.c_str(), ramfs ? "ramfs" : "tmpfs", 0,
                ramfs ? "mode=0755" : "size=16k,mode=0755") != 0) {
      o.SkipWhy = std::string("no small file system here: ") + std::strerror(errno);
      return (o.Skipped = true), o;
    }
  }
  // Two writers run on a tmpfs where the machine allows one: the same race, without waiting for a
  // disk's syncs 12,000 times.
  const bool twoWriters = row.Stop == TStop::TwoWritersNoTmpfile || row.Stop == TStop::TwoWritersNoLocks;
  if (twoWriters && PrivateMounts(o.SkipWhy)) ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m,mode=0755");
  o.SkipWhy.clear();
  const std::string name = folder + "/" + row.Name;
  if (!Place(row, folder, name, o.SkipWhy)) return (o.Skipped = true), o;
  if (row.Stop == TStop::FullDisk) Fill(folder, 0);
  if (row.Stop == TStop::OneBlockFree) Fill(folder, 1);
  if (row.Stop == TStop::Crash || row.Stop == TStop::CrashNoTmpfile) {
    CrashAtEachStep(row, write, folder, name, o);
    return o;
  }
  if (twoWriters) {
    TwoWriters(row, write, name, o);
    Look(row, folder, name, o);
    return o;
  }
  RunWriter(row, write, name, 0, o);
  Look(row, folder, name, o);
  return o;
}

}  // namespace Detail

/// Runs the row in a child process with a new folder under /tmp, removed afterwards.
inline TOutcome RunRow(const TRow& row, const TWrite& write) {
  TOutcome failed;
  char folderName[] = "/tmp/file-write-XXXXXX";
  if (::mkdtemp(folderName) == nullptr) {
    failed.Reason = "no folder";
    return failed;
  }
  const std::string folder = folderName;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    failed.Reason = "no pipe";
    return failed;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    const std::string bytes = Detail::Serialise(Detail::RunRowHere(row, write, folder));
    std::_Exit(::write(pipeFds[1], bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : 101);
  }
  ::close(pipeFds[1]);
  const std::string bytes = Detail::ReadPipe(pipeFds[0]);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::system(("rm -rf '" + folder + "'").c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failed.Reason = "the row's process ended with status " + std::to_string(status);
    return failed;
  }
  return Detail::Deserialise(bytes);
}

/// The rows every whole-file write must pass, for a writer of `old` replaced by `longer`: the
/// disk full (no page free, one page free) and a size limit (SIGXFSZ ignored and at its default).
/// Each ends with the old bytes and the system's reason.
inline std::vector<TRow> FullDiskAndSizeLimitRows(const std::string& old, const std::string& longer) {
  return {
      {"a full disk", TPlace::Regular, TStop::FullDisk, old, longer},
      {"a full disk with one page free", TPlace::Regular, TStop::OneBlockFree, old, longer},
      {"a size limit, SIGXFSZ ignored", TPlace::Regular, TStop::SizeLimit, old, longer},
      {"a size limit, SIGXFSZ at its default", TPlace::Regular, TStop::SizeLimitKill, old, longer},
  };
}

}  // namespace FileWriteTest
