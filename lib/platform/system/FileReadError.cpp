#include "system/FileReadError.h"

#include "system/RegularFile.h"

#include <unistd.h>

String FileReadError(const String& fileName) {
  // The one open that never waits: a FIFO put under the name must not stop the program here.
  // What stands there instead of a file is the caller's to name, not a reason it cannot be read.
  TRegularFileRead result;
  const int fd = OpenRegularFile(fileName, TFileAccess::Read, result);
  if (fd >= 0) ::close(fd);
  return result.Missing || result.NotRegular ? String() : result.Reason;
}
