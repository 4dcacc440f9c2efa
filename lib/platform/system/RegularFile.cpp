// Reading files named from outside without blocking (see RegularFile.h).
#include "system/RegularFile.h"

#include "system/SysConst.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const String& fileName, TRegularFileRead& result, int access) {
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; O_NOCTTY: a
  // terminal never becomes the program's own.
  const int mode = access == O_RDWR ? O_RDWR : O_RDONLY;
  const int fd = ::open(QFile::encodeName(fileName).constData(), mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    result.Missing = error == ENOENT || error == ENOTDIR;
    result.Reason = SystemErrorReason(error);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.Reason = String::fromUtf8(SReasonNotRegular).arg(FileKindText(info.st_mode));
    ::close(fd);
    return -1;
  }
  // A regular file never blocks; the flag is dropped so that the descriptor behaves as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
    const ssize_t n = ::read(fd, bytes.data() + at, size_t(want));
    bytes.resize(at + std::max<qsizetype>(n, 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
  }
}

}  // namespace

TRegularFileRead ReadRegularFile(const String& fileName, std::int64_t maxBytes) {
  TRegularFileRead result;
  const int fd = OpenRegularFile(fileName, result);
  if (fd < 0) return result;
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && maxBytes >= 0 && info.st_size > maxBytes) {
    result.TooLarge = true;
  } else if (error == 0) {
    if (info.st_size > 0) result.Bytes.reserve(qsizetype(info.st_size));
    error = ReadAll(fd, maxBytes, result.Bytes);
    result.TooLarge = maxBytes >= 0 && result.Bytes.size() > maxBytes;
  }
  ::close(fd);
  if (error != 0) result.Reason = SystemErrorReason(error);
  if (result.TooLarge) {
    result.Bytes.clear();
    result.Reason = String::fromUtf8(SReasonFileTooLarge).arg(maxBytes);
  }
  return result;
}
