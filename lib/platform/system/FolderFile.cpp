// Writing the program's files without following links (see FolderFile.h).
#include "system/FolderFile.h"

#include "system/SysConst.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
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

TFolderFileWrite RewriteFolderFile(const String& fileName, const QByteArray& bytes) {
  TFolderFileWrite result;
  const int fd = OpenFolderFile(fileName, 0, result);
  if (fd < 0) return result;
  int error = WriteAll(fd, bytes);
  if (error == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0) error = errno;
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
