// Opening and reading files named from outside without ever waiting on them: whatever stands under
// the name when it is opened decides, so a FIFO or a device put there after an earlier look is
// refused, never opened for a writer that never comes. This is the one such open: readers, the
// file streams and the one whole-file writer all go through it.
#pragma once

#include "system/String.h"

#include <QByteArray>

#include <cstdint>
#include <sys/stat.h>

struct TRegularFileRead {
  QByteArray Bytes;
  /// Why the file was not read (the system's reason, or what stands there instead); empty when read.
  String Reason;
  /// There is no file of that name (Reason holds the system's text for it).
  bool Missing = false;
  /// Something other than a regular file stands under the name (Reason says what).
  bool NotRegular = false;
  /// The file is larger than the limit asked for.
  bool TooLarge = false;
  bool Read() const { return Reason.isEmpty(); }
};

/// What a file is opened for.
enum class TFileAccess {
  Read,       ///< reading; a link under the name is followed
  ReadWrite,  ///< reading and writing an existing file; a link under the name is followed
  Rewrite,    ///< writing an existing file, and reading it where that is allowed; never through a link
  Create,     ///< reading and writing a new or emptied file; never through a link
};

/// Opens fileName only as a regular file and without blocking, for `access`; -1 with the reason
/// in result when it cannot be opened or is no regular file (for Rewrite and Create a link, a FIFO,
/// a folder or a device under the name is named as what it is, and never opened through or waited
/// on). The descriptor is the caller's to close; info, when given, receives what the file is.
int OpenRegularFile(const String& fileName, TFileAccess access, TRegularFileRead& result, struct stat* info = nullptr);

/// Reads the whole of fileName when it is a regular file of at most maxBytes (-1: any size).
/// The kind and size are those of the file opened, taken from its descriptor.
TRegularFileRead ReadRegularFile(const String& fileName, std::int64_t maxBytes = -1);

/// Reads the whole of the regular file open as fd from its start into result (any size).
void ReadOpenFile(int fd, TRegularFileRead& result);
