// Writing the program's files without following links (see FolderFile.h).
#include "system/FolderFile.h"

#include "system/SysConst.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += n;
  }
  return 0;
}

}  // namespace

String FolderFileObstacle(const String& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return String();
  return ObstacleOf(path, info.st_mode);
}

namespace {

// Opens fileName for writing (flags beside the common ones) only as a regular file of that
// name; -1 with the reason in result otherwise. result.Created tells that it was opened.
int OpenFolderFile(const String& fileName, int flags, TFolderFileWrite& result) {
  const String obstacle = FolderFileObstacle(fileName);
  if (!obstacle.isEmpty()) {
    result.Reason = obstacle;
    return -1;
  }
  const QByteArray path = QFile::encodeName(fileName);
  // O_NOFOLLOW and O_NONBLOCK close the gap after the check above: a link put there meanwhile
  // fails the open, and a FIFO cannot block it.
  const int fd =
      ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags, 0666);
  if (fd < 0) {
    const int error = errno;
    // A link that appeared after the check is named as such, not as "too many levels of links".
    const String late = FolderFileObstacle(fileName);
    result.Reason = late.isEmpty() ? SystemErrorReason(error) : late;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.Reason = String::fromUtf8(SReasonNotRegular).arg(FileKindText(info.st_mode));
    return -1;
  }
  result.Created = true;
  return fd;
}

}  // namespace

TFolderFileWrite WriteFolderFile(const String& fileName, const QByteArray& bytes, bool mustBeNew) {
  TFolderFileWrite result;
  const int fd = OpenFolderFile(fileName, mustBeNew ? O_EXCL : O_TRUNC, result);
  if (fd < 0) return result;
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(QFile::encodeName(fileName).constData());
    result.Reason = SystemErrorReason(error);
  }
  return result;
}

namespace {

// An outcome of writing the new text beside the file and renaming it over the file.
enum class TRenamed { Done, Failed, NotKept };

// A new file of the folder for the new text: nameless where the file system allows it (a process
// that dies while writing leaves nothing behind), else under a hidden name made exclusively.
// Neither way ever opens what stands under a name. -1 when the folder takes no new file.
int NewFileBeside(const QByteArray& folder, const QByteArray& baseName, QByteArray& temporary) {
  // The nameless file gets its name through /proc, which a chroot may lack.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
  }
  temporary = folder + "/." + baseName + ".XXXXXX";
  return ::mkostemp(temporary.data(), O_CLOEXEC);
}

// Gives the nameless file fd a hidden name beside the file, made exclusively.
int NameFile(int fd, const QByteArray& folder, const QByteArray& baseName, QByteArray& temporary) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  for (int n = 0;; ++n) {
    temporary = folder + "/." + baseName + "." + QByteArray::number(::getpid()) + "-" + QByteArray::number(n);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) {
      const int error = errno;
      temporary.clear();
      return error;
    }
  }
}

// The new text as a new file of the folder that takes the old file's owner and mode, synced,
// then renamed over the old file, and the folder synced: the name holds either the old bytes or
// the new ones, also after a crash, a full disk or a size limit. NotKept when the file cannot
// stay what it was that way: another name shares it (a hard link would keep the old text), its
// owner cannot be given to a new file, or the folder takes no new file; nothing has changed then.
TRenamed WriteBesideAndRename(const QByteArray& path, const struct stat& old, const QByteArray& bytes, int& error) {
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
  const QByteArray baseName = path.mid(slash + 1);
  if (old.st_nlink > 1) return TRenamed::NotKept;
  QByteArray temporary;
  const int fd = NewFileBeside(folder, baseName, temporary);
  if (fd < 0) return TRenamed::NotKept;
  // Anything that fails leaves the old file as it was and takes the new one away.
  const auto drop = [&](TRenamed outcome, int reason) {
    error = reason;
    ::close(fd);
    if (!temporary.isEmpty()) ::unlink(temporary.constData());
    return outcome;
  };
  struct stat made {};
  if (::fstat(fd, &made) != 0) return drop(TRenamed::Failed, errno);
  // The owner first: a change of owner would clear the set-id bits of the mode.
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return drop(TRenamed::NotKept, 0);
  if (::fchmod(fd, old.st_mode & 07777) != 0) return drop(TRenamed::Failed, errno);
  if (const int written = WriteAll(fd, bytes); written != 0) return drop(TRenamed::Failed, written);
  if (::fsync(fd) != 0) return drop(TRenamed::Failed, errno);
  if (temporary.isEmpty())
    if (const int named = NameFile(fd, folder, baseName, temporary); named != 0) return drop(TRenamed::Failed, named);
  if (::close(fd) != 0 || ::rename(temporary.constData(), path.constData()) != 0) {
    error = errno;
    ::unlink(temporary.constData());
    return TRenamed::Failed;
  }
  // The new name is in place; syncing the folder only makes it last through a power cut, and a
  // folder that cannot be synced (some file systems refuse it) does not undo the write.
  const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return TRenamed::Done;
}

// The new text over the old bytes, for a file that a rename would change. The space and the size
// limit are settled before the first byte: the blocks are reserved, and a text longer than the
// process may write is refused, so that a full disk or a limit cannot stop the write part-way.
int RewriteInPlace(int fd, const struct stat& old, const QByteArray& bytes) {
  rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      rlim_t(bytes.size()) > limit.rlim_cur)
    return EFBIG;
  if (bytes.size() > old.st_size) {
    int error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0 ? 0 : errno;
    // Where the file system reserves no blocks, the system writes them out instead; a reservation
    // that failed half-way is cut off again.
    if (error == EOPNOTSUPP) error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (error != 0) {
      if (::ftruncate(fd, old.st_size) != 0) return errno;
      return error;
    }
  }
  if (const int error = WriteAll(fd, bytes); error != 0) return error;
  if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

TFolderFileWrite RewriteFolderFile(const String& fileName, const QByteArray& bytes) {
  TFolderFileWrite result;
  // Opened for writing, not to write through it but to learn whether the file may be written at
  // all (a read-only file stops here with the system's reason) and what it is.
  const int fd = OpenFolderFile(fileName, 0, result);
  if (fd < 0) return result;
  struct stat old {};
  int error = ::fstat(fd, &old) == 0 ? 0 : errno;
  if (error == 0) {
    switch (WriteBesideAndRename(QFile::encodeName(fileName), old, bytes, error)) {
      case TRenamed::Done:
      case TRenamed::Failed: break;
      case TRenamed::NotKept: error = RewriteInPlace(fd, old, bytes); break;
    }
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) result.Reason = SystemErrorReason(error);
  return result;
}

bool RemoveFolderFile(const String& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(path.constData()) == 0 || errno == ENOENT;
}
