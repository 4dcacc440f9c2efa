#include "system/FileReadError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

String FileReadError(const String& fileName) {
  // Opened without blocking: a FIFO put under the name must not stop the program here.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    ::close(fd);
    return String();
  }
  const int error = errno;
  if (error == ENOENT) return String();
  return String::fromLocal8Bit(std::strerror(error));
}
