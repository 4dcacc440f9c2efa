// The one writer of whole files (see FolderFile.h).
#include "system/FolderFile.h"

#include "system/SysConst.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

String LinkTarget(const QByteArray& path) {
  std::vector<char> target(4096);
  const ssize_t length = ::readlink(path.constData(), target.data(), target.size() - 1);
  return length < 0 ? String() : QFile::decodeName(QByteArray(target.data(), qsizetype(length)));
}

String ObstacleOf(const QByteArray& path, mode_t mode) {
  if (S_ISLNK(mode)) return String::fromUtf8(SReasonSymbolicLink).arg(LinkTarget(path));
  if (!S_ISREG(mode)) return String::fromUtf8(SReasonNotRegular).arg(FileKindText(mode));
  return String();
}

int WriteAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += n;
  }
  return 0;
}

// The new file beside "name" is ".name.rewrite-" and eight letters or digits: a name the writer
// recognises as its own when a crash left it behind, and no one else's file looks like.
constexpr char kTemporaryMark[] = ".rewrite-";
constexpr int kTemporaryLetters = 8;
constexpr int kHashLetters = 16;

// Where ".name.rewrite-XXXXXXXX" would be longer than the folder takes (nameMax bytes), the name in
// it is cut at a character and followed by "~" and a hash of the whole name: the prefix stays one
// of this file alone, the same at every write (so leftovers are still found), and fits.
QByteArray TemporaryPrefix(const QByteArray& baseName, long nameMax) {
  const QByteArray whole = "." + baseName + kTemporaryMark;
  if (whole.size() + kTemporaryLetters <= nameMax) return whole;
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : baseName) hash = (hash ^ (unsigned char)c) * 1099511628211ULL;
  const qsizetype fixed = 2 + kHashLetters + qsizetype(sizeof kTemporaryMark - 1) + kTemporaryLetters;
  qsizetype kept = std::clamp<qsizetype>(qsizetype(nameMax) - fixed, 0, baseName.size());
  // Never half a UTF-8 sequence: a file system that checks names would refuse it.
  while (kept > 0 && kept < baseName.size() && (uchar(baseName[kept]) & 0xC0) == 0x80) --kept;
  return "." + baseName.left(kept) + "~" + QByteArray::number(qulonglong(hash), 16).rightJustified(kHashLetters, '0') +
         kTemporaryMark;
}

QByteArray TemporaryName(const QByteArray& prefix) {
  static constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char raw[kTemporaryLetters];
  if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != ssize_t(sizeof raw)) {
    // Only unlikely to repeat is needed: the name is made exclusively and another is tried.
    static unsigned counter = 0;
    std::uint64_t seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (std::uint64_t(::getpid()) << 32) ^ ++counter;
    for (unsigned char& byte : raw) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = (unsigned char)(seed >> 56);
    }
  }
  QByteArray name = prefix;
  for (const unsigned char byte : raw) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

bool IsTemporaryName(const char* name, const QByteArray& prefix) {
  const QByteArray entry(name);
  if (entry.size() != prefix.size() + kTemporaryLetters || !entry.startsWith(prefix)) return false;
  return std::all_of(entry.begin() + prefix.size(), entry.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Removes the new files of earlier writes of this file that a crash left in the folder. Run only
// under the writers' lock of the file, so no other write of it is making one; a new file is
// locked all the same while it is made, and only a file whose lock could be taken is removed (where
// the system has no locks, nothing is).
void RemoveLeftovers(int folderFd, const QByteArray& prefix) {
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  std::vector<QByteArray> found;
  while (const dirent* entry = ::readdir(dir))
    if (IsTemporaryName(entry->d_name, prefix)) found.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const QByteArray& name : found) {
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    const bool free = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the file that was found free under that name, not one made there since.
    if (free && ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlinkat(folderFd, name.constData(), 0);
    ::close(fd);
  }
}

// How long a write waits for another write of the same file before it gives up.
constexpr int kLockSeconds = 30;

using TDeadline = std::chrono::steady_clock::time_point;

TDeadline LockDeadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(kLockSeconds); }

// Takes an exclusive lock of fd, waiting for another holder until the deadline; 0, EWOULDBLOCK
// when the wait ran out, or the system's reason where it has no locks (ENOLCK, EBADF...). Polled,
// not blocked on: a lock held for good must not hang the program.
int Lock(int fd, TDeadline deadline) {
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (std::chrono::steady_clock::now() > deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(pause);
    pause = std::min(2 * pause, std::chrono::microseconds(5000));
  }
}

// Whether the name still holds the file `held` (nullptr: still holds nothing).
bool StillNamed(int folderFd, const QByteArray& name, const struct stat* held) {
  struct stat named {};
  if (::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return held == nullptr && errno == ENOENT;
  return held != nullptr && held->st_dev == named.st_dev && held->st_ino == named.st_ino;
}

// A new file for the new text, made exclusively under a name of the writer's own and locked; -1
// with errno. Between the make and the lock another cleanup of leftovers may take it for one (a
// writer that could not take the file's lock); it is then made again under another name.
int NewNamedFile(int folderFd, const QByteArray& prefix, QByteArray& name) {
  for (int tries = 0; tries < 100; ++tries) {
    name = TemporaryName(prefix);
    const int fd =
        ::openat(folderFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      name.clear();
      return fd;
    }
    // A cleanup holds the lock only for the moment it takes to remove the file. Where there are
    // no locks, no cleanup removes anything either.
    const int locked = Lock(fd, LockDeadline());
    if (locked != 0 && locked != EWOULDBLOCK) return fd;
    struct stat made {};
    if (locked == 0 && ::fstat(fd, &made) == 0 && StillNamed(folderFd, name, &made)) return fd;
    ::close(fd);
  }
  name.clear();
  errno = EEXIST;
  return -1;
}

// Gives the nameless file fd the name `name` in the folder; 0 or the system's reason.
int NameFile(int fd, int folderFd, const QByteArray& name) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  return ::linkat(AT_FDCWD, self.constData(), folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the nameless file fd a name of the writer's own; 0 or the system's reason.
int NameTemporary(int fd, int folderFd, const QByteArray& prefix, QByteArray& name) {
  for (int tries = 0; tries < 100; ++tries) {
    name = TemporaryName(prefix);
    const int error = NameFile(fd, folderFd, name);
    if (error != EEXIST) {
      if (error != 0) name.clear();
      return error;
    }
  }
  name.clear();
  return EEXIST;
}

// The names of the extended attributes of fd; false when they cannot be listed.
bool AttributeNames(int fd, std::vector<QByteArray>& names) {
  names.clear();
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    QByteArray list(qsizetype(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), size_t(list.size()));
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    for (const QByteArray& name : list.left(got).split('\0'))
      if (!name.isEmpty()) names.push_back(name);
    return true;
  }
}

// Gives the new file `to` exactly the extended attributes of `from` (ACLs and security labels
// are attributes too); false when that is not allowed.
bool CopyAttributes(int from, int to) {
  std::vector<QByteArray> kept;
  std::vector<QByteArray> made;
  if (!AttributeNames(from, kept) || !AttributeNames(to, made)) return false;
  for (const QByteArray& name : made)
    if (std::find(kept.begin(), kept.end(), name) == kept.end() && ::fremovexattr(to, name.constData()) != 0)
      return false;
  for (const QByteArray& name : kept) {
    const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
    if (size < 0) return false;
    QByteArray value(qsizetype(size), '\0');
    const ssize_t got = ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
    if (got < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0) return false;
  }
  return true;
}

// An outcome of writing the new text beside the file and renaming it over the file.
enum class TRenamed { Done, Failed, NotKept };

// The writing of one file: its folder, its name there and, when it exists, the file opened. What
// it holds is closed (and its lock let go) on every way out.
struct TTarget {
  TTarget() = default;
  TTarget(const TTarget&) = delete;
  TTarget& operator=(const TTarget&) = delete;
  ~TTarget() {
    if (OldFd >= 0) ::close(OldFd);
    if (FolderFd >= 0) ::close(FolderFd);
  }
  int FolderFd = -1;
  QByteArray BaseName;
  QByteArray Prefix;
  int OldFd = -1;  // -1: there is no file yet
  struct stat Old {};
  bool MustBeNew = false;
  bool Locked = false;  // the writers' lock of the file is held (on OldFd, or on FolderFd while there is no file)
};

// Gives the new file fd what the old file is beside its bytes: owner, attributes, mode. NotKept
// when the new file may not take them.
TRenamed TakeWhatTheFileIs(const TTarget& target, int fd, int& error) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return (error = errno), TRenamed::Failed;
  // The owner first: a change of owner would clear the set-id bits of the mode.
  if ((made.st_uid != target.Old.st_uid || made.st_gid != target.Old.st_gid) &&
      ::fchown(fd, target.Old.st_uid, target.Old.st_gid) != 0)
    return (error = errno), TRenamed::NotKept;
  if (!CopyAttributes(target.OldFd, fd)) return (error = errno), TRenamed::NotKept;
  if (::fchmod(fd, target.Old.st_mode & 07777) != 0) return (error = errno), TRenamed::Failed;
  return TRenamed::Done;
}

// Puts the new file `temporary` under the file's name; 0 or the system's reason.
int PutUnderName(const TTarget& target, const QByteArray& temporary) {
  const int folder = target.FolderFd;
  if (!target.MustBeNew)
    return ::renameat(folder, temporary.constData(), folder, target.BaseName.constData()) == 0 ? 0 : errno;
  if (::renameat2(folder, temporary.constData(), folder, target.BaseName.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Where the file system cannot rename without replacing, a second name is made instead.
  if (::linkat(folder, temporary.constData(), folder, target.BaseName.constData(), 0) != 0) return errno;
  ::unlinkat(folder, temporary.constData(), 0);
  return 0;
}

// The new text as a new file of the folder that takes the old file's owner, attributes and mode,
// synced, then renamed over the old file, and the folder synced: the name holds either the old
// bytes or the new ones, also after a crash, a full disk or a size limit. NotKept when the file
// cannot stay what it was that way: another name shares it (a hard link would keep the old text),
// its owner or attributes cannot be given to a new file, the folder takes no new file, or the
// name cannot be replaced (a mount point); nothing has changed then.
TRenamed WriteBesideAndRename(const TTarget& target, const QByteArray& bytes, int& error) {
  const bool exists = target.OldFd >= 0;
  if (exists && target.Old.st_nlink > 1) return TRenamed::NotKept;
  QByteArray temporary;
  // Nameless where the file system allows it, so that a crash while writing leaves nothing; it
  // gets its name through /proc, which a chroot may lack.
  int fd =
      ::access("/proc/self/fd", X_OK) == 0 ? ::openat(target.FolderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
  const bool nameless = fd >= 0;
  if (!nameless) fd = NewNamedFile(target.FolderFd, target.Prefix, temporary);
  if (fd < 0) return (error = errno), TRenamed::NotKept;
  // Held until the rename: a later write of the same file leaves a file in the making alone. The
  // nameless file is locked before it has a name; the named one is locked by NewNamedFile.
  if (nameless) ::flock(fd, LOCK_EX | LOCK_NB);
  // Anything that fails leaves the old file as it was and takes the new one away.
  const auto drop = [&](TRenamed outcome, int reason) {
    error = reason;
    if (fd >= 0) ::close(fd);
    if (!temporary.isEmpty()) ::unlinkat(target.FolderFd, temporary.constData(), 0);
    return outcome;
  };
  if (exists)
    if (const TRenamed taken = TakeWhatTheFileIs(target, fd, error); taken != TRenamed::Done) return drop(taken, error);
  if (const int written = WriteAll(fd, bytes); written != 0) return drop(TRenamed::Failed, written);
  if (::fsync(fd) != 0) return drop(TRenamed::Failed, errno);
  // A nameless file asked to be new gets the name itself, with all its bytes, and only if no
  // file has it.
  if (nameless) {
    const int named = target.MustBeNew ? NameFile(fd, target.FolderFd, target.BaseName)
                                       : NameTemporary(fd, target.FolderFd, target.Prefix, temporary);
    if (named != 0) return drop(named == ENAMETOOLONG && exists ? TRenamed::NotKept : TRenamed::Failed, named);
  }
  // Closed (and its close checked) before the rename; the copy keeps the lock.
  const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  const int closed = ::close(fd);
  fd = lockFd;
  if (closed != 0) return drop(TRenamed::Failed, errno);
  if (!temporary.isEmpty()) {
    if (const int reason = PutUnderName(target, temporary); reason != 0) {
      // A mount point, another file system or a folder that lets no one replace this name: the
      // file itself can still be written.
      const bool keepable = exists && (reason == EBUSY || reason == EXDEV || reason == EPERM || reason == EACCES);
      return drop(keepable ? TRenamed::NotKept : TRenamed::Failed, reason);
    }
  }
  if (fd >= 0) ::close(fd);
  // The new name lasts through a power cut once the folder is synced; a file system that cannot
  // sync a folder says EINVAL, and the name is in place all the same.
  if (::fsync(target.FolderFd) != 0 && errno != EINVAL && errno != EBADF) return (error = errno), TRenamed::Failed;
  return TRenamed::Done;
}

// The new text over the old bytes, for a file that a rename would change. The space is settled
// before the first byte: the blocks are reserved, so that a full disk cannot stop the write
// part-way. The file is open for reading too: where the file system reserves no blocks, the system
// reads and writes each one instead.
int RewriteInPlace(int fd, const struct stat& old, const QByteArray& bytes) {
  if (bytes.size() > old.st_size) {
    int error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0 ? 0 : errno;
    if (error == EOPNOTSUPP) error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    // A reservation that failed half-way is cut off again.
    if (error != 0) return ::ftruncate(fd, old.st_size) == 0 ? error : errno;
  }
  if (const int error = WriteAll(fd, bytes); error != 0) return error;
  if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

// A text longer than the process may write is refused before the first byte, so that a size limit
// neither cuts a file nor ends the process in the middle of a write.
bool BeyondSizeLimit(const QByteArray& bytes) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
         rlim_t(bytes.size()) > limit.rlim_cur;
}

// Opens the file to write and takes the writers' lock: on the file itself, or while there is none,
// on its folder. A write before may have renamed a new file over the one locked, so the lock counts
// only once the name is seen to hold what it locks; else the file is opened again. Returns why the
// file cannot be written; with no locks on this file system it is written without one.
String TakeFile(const String& fileName, TTarget& target) {
  const TDeadline deadline = LockDeadline();
  for (;;) {
    if (target.MustBeNew) {
      if (const String obstacle = FolderFileObstacle(fileName); !obstacle.isEmpty()) return obstacle;
      struct stat named {};
      if (::fstatat(target.FolderFd, target.BaseName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0)
        return SystemErrorReason(EEXIST);
    } else {
      // Opened to learn that the file may be written at all (a read-only file stops here with the
      // system's reason), for the lock and for a write in place.
      TRegularFileRead opened;
      target.OldFd = OpenRegularFile(fileName, TFileAccess::Rewrite, opened, &target.Old);
      if (target.OldFd < 0 && !opened.Missing) return opened.Reason;
    }
    const int error = Lock(target.OldFd >= 0 ? target.OldFd : target.FolderFd, deadline);
    if (error == EWOULDBLOCK) return String::fromUtf8(SReasonFileBusy).arg(kLockSeconds);
    target.Locked = error == 0;
    if (!target.Locked || StillNamed(target.FolderFd, target.BaseName, target.OldFd >= 0 ? &target.Old : nullptr))
      return String();
    target.Locked = false;
    if (target.OldFd >= 0) {
      ::close(target.OldFd);
      target.OldFd = -1;
    } else {
      ::flock(target.FolderFd, LOCK_UN);
    }
  }
}

// The bytes to write: those given, or the edit's of the file as it is now (under the lock).
std::optional<QByteArray> NewBytes(const String& fileName, const TTarget& target, const TFolderFileEdit* edit,
                                   const QByteArray& bytes) {
  if (edit == nullptr) return bytes;
  TRegularFileRead current;
  if (target.OldFd >= 0 && (::fcntl(target.OldFd, F_GETFL) & O_ACCMODE) == O_RDWR)
    ReadOpenFile(target.OldFd, current);
  else
    current = ReadRegularFile(fileName);  // none, or one this writer cannot hold: read as any reader does
  return (*edit)(current);
}

TFolderFileWrite WriteFile(const String& fileName, const TFolderFileEdit* edit, const QByteArray& given,
                           bool mustBeNew) {
  TFolderFileWrite result;
  const QByteArray path = QFile::encodeName(fileName);
  TTarget target;
  target.MustBeNew = mustBeNew;
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
  target.BaseName = path.mid(slash + 1);
  target.FolderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (target.FolderFd < 0) target.FolderFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  int error = target.FolderFd < 0 ? errno : 0;
  const String refusal = error == 0 ? TakeFile(fileName, target) : String();
  const std::optional<QByteArray> bytes = NewBytes(fileName, target, edit, given);
  if (!bytes) return result;
  if (!refusal.isEmpty()) {
    result.Reason = refusal;
    return result;
  }
  if (error == 0) {
    const long nameMax = ::fpathconf(target.FolderFd, _PC_NAME_MAX);
    target.Prefix = TemporaryPrefix(target.BaseName, nameMax > 0 ? nameMax : NAME_MAX);
    if (target.Locked) RemoveLeftovers(target.FolderFd, target.Prefix);
  }
  if (error == 0 && BeyondSizeLimit(*bytes)) error = EFBIG;
  result.Created = target.OldFd >= 0;
  if (error == 0) {
    switch (WriteBesideAndRename(target, *bytes, error)) {
      case TRenamed::Done:
        result.Created = true;
        break;
      case TRenamed::Failed:
        result.Created = error != EEXIST;
        break;
      case TRenamed::NotKept:
        // Without a file of that name the folder simply takes no new file.
        if (target.OldFd >= 0) error = RewriteInPlace(target.OldFd, target.Old, *bytes);
        break;
    }
  }
  if (target.OldFd >= 0) {
    const int fd = std::exchange(target.OldFd, -1);
    if (::close(fd) != 0 && error == 0) error = errno;
  }
  if (error != 0) result.Reason = SystemErrorReason(error);
  return result;
}

}  // namespace

String FolderFileObstacle(const String& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return String();
  return ObstacleOf(path, info.st_mode);
}

TFolderFileWrite WriteFolderFile(const String& fileName, const QByteArray& bytes, bool mustBeNew) {
  return WriteFile(fileName, nullptr, bytes, mustBeNew);
}

TFolderFileWrite RewriteFolderFile(const String& fileName, const QByteArray& bytes) {
  return WriteFile(fileName, nullptr, bytes, false);
}

TFolderFileWrite EditFolderFile(const String& fileName, const TFolderFileEdit& edit) {
  return WriteFile(fileName, &edit, QByteArray(), false);
}

bool RemoveFolderFile(const String& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(path.constData()) == 0 || errno == ENOENT;
}
