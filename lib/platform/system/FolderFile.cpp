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

TFolderFileWrite WriteFolderFile(const String& fileName, const QByteArray& bytes, bool mustBeNew) {
  TFolderFileWrite result;
  const String obstacle = FolderFileObstacle(fileName);
  if (!obstacle.isEmpty()) {
    result.Reason = obstacle;
    return result;
  }
  const QByteArray path = QFile::encodeName(fileName);
  // O_NOFOLLOW and O_NONBLOCK close the gap after the check above: a link put there meanwhile
  // fails the open, and a FIFO cannot block it.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (mustBeNew ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.constData(), flags, 0666);
  if (fd < 0) {
    const int error = errno;
    // A link that appeared after the check is named as such, not as "too many levels of links".
    const String late = FolderFileObstacle(fileName);
    result.Reason = late.isEmpty() ? SystemErrorReason(error) : late;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.Reason = String::fromUtf8(SReasonNotRegular).arg(FileKindText(info.st_mode));
    return result;
  }
  result.Created = true;
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.constData());
    result.Reason = SystemErrorReason(error);
  }
  return result;
}

bool RemoveFolderFile(const String& fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(path.constData()) == 0 || errno == ENOENT;
}
