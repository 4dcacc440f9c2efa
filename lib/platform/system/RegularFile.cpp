// The one open of files named from outside (see RegularFile.h).
#include "system/RegularFile.h"

#include "system/FolderFile.h"
#include "system/SysConst.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlags(TFileAccess access) {
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; O_NOCTTY: a
  // terminal never becomes the program's own.
  constexpr int kAlways = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case TFileAccess::Read:
      return O_RDONLY | kAlways;
    case TFileAccess::ReadWrite:
      return O_RDWR | kAlways;
    case TFileAccess::Rewrite:
      return O_RDWR | O_NOFOLLOW | kAlways;
    case TFileAccess::Create:
      return O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | kAlways;
  }
  return O_RDONLY | kAlways;
}

void Refuse(TRegularFileRead& result, const String& reason, bool notRegular) {
  result.Reason = reason;
  result.NotRegular = notRegular;
}

}  // namespace

int OpenRegularFile(const String& fileName, TFileAccess access, TRegularFileRead& result, struct stat* info) {
  const bool noLink = access == TFileAccess::Rewrite || access == TFileAccess::Create;
  // A name that is plainly no regular file is named before anything is opened (a device is never
  // opened at all); the flags below close the gap after this look.
  if (noLink) {
    if (const String obstacle = FolderFileObstacle(fileName); !obstacle.isEmpty()) {
      Refuse(result, obstacle, true);
      return -1;
    }
  }
  const QByteArray path = QFile::encodeName(fileName);
  int flags = OpenFlags(access);
  int fd = ::open(path.constData(), flags, 0666);
  // A file that may be written but not read is still written in place.
  if (fd < 0 && errno == EACCES && access == TFileAccess::Rewrite) {
    flags = (flags & ~O_RDWR) | O_WRONLY;
    fd = ::open(path.constData(), flags);
  }
  if (fd < 0) {
    const int error = errno;
    result.Missing = error == ENOENT || error == ENOTDIR;
    const String late = noLink ? FolderFileObstacle(fileName) : String();
    Refuse(result, late.isEmpty() ? SystemErrorReason(error) : late, !late.isEmpty());
    return -1;
  }
  struct stat own {};
  struct stat& kind = info != nullptr ? *info : own;
  if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
    Refuse(result, String::fromUtf8(SReasonNotRegular).arg(FileKindText(kind.st_mode)), true);
    ::close(fd);
    return -1;
  }
  // A regular file never blocks; the flag is dropped so that the descriptor behaves as usual (the
  // other flags of the open are no status flags, and F_SETFL leaves them).
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

namespace {

// Reads up to limit + 1 bytes (limit -1: all), so that a file grown since it was sized shows.
int ReadAll(int fd, std::int64_t limit, QByteArray& bytes) {
  constexpr qsizetype kChunk = 64 * 1024;
  for (;;) {
    qsizetype want = kChunk;
    if (limit >= 0) want = qsizetype(std::min<std::int64_t>(kChunk, limit + 1 - bytes.size()));
    if (want <= 0) return 0;
    const qsizetype at = bytes.size();
    bytes.resize(at + want);
    const ssize_t n = ::pread(fd, bytes.data() + at, size_t(want), off_t(at));
    bytes.resize(at + std::max<qsizetype>(n, 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
  }
}

void ReadInto(int fd, std::int64_t maxBytes, TRegularFileRead& result) {
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && maxBytes >= 0 && info.st_size > maxBytes) {
    result.TooLarge = true;
  } else if (error == 0) {
    if (info.st_size > 0) result.Bytes.reserve(qsizetype(info.st_size));
    error = ReadAll(fd, maxBytes, result.Bytes);
    result.TooLarge = maxBytes >= 0 && result.Bytes.size() > maxBytes;
  }
  if (error != 0) result.Reason = SystemErrorReason(error);
  if (result.TooLarge) {
    result.Bytes.clear();
    result.Reason = String::fromUtf8(SReasonFileTooLarge).arg(maxBytes);
  }
}

}  // namespace

TRegularFileRead ReadRegularFile(const String& fileName, std::int64_t maxBytes) {
  TRegularFileRead result;
  const int fd = OpenRegularFile(fileName, TFileAccess::Read, result);
  if (fd < 0) return result;
  ReadInto(fd, maxBytes, result);
  ::close(fd);
  return result;
}

void ReadOpenFile(int fd, TRegularFileRead& result) { ReadInto(fd, -1, result); }
