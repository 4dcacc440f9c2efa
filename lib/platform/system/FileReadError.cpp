#include "system/FileReadError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

String FileReadError(const String& fileName) {
  std::FILE* file = std::fopen(QFile::encodeName(fileName).constData(), "rb");
  if (file != nullptr) {
    std::fclose(file);
    return String();
  }
  const int error = errno;
  if (error == ENOENT) return String();
  return String::fromLocal8Bit(std::strerror(error));
}
