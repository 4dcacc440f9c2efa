// Reading files named from outside (form resources, settings, lists of ports) without ever
// waiting on them: whatever stands under the name when it is opened decides, so a FIFO or a
// device put there after an earlier look is refused, never opened for a writer that never comes.
#pragma once

#include "system/String.h"

#include <QByteArray>

#include <cstdint>

struct TRegularFileRead {
  QByteArray Bytes;
  /// Why the file was not read (the system's reason, or what stands there instead); empty when read.
  String Reason;
  /// There is no file of that name (Reason holds the system's text for it).
  bool Missing = false;
  /// The file is larger than the limit asked for.
  bool TooLarge = false;
  bool Read() const { return Reason.isEmpty(); }
};

/// Opens fileName without blocking, for reading (or with access O_RDWR for both); -1 with the
/// reason in result when it cannot be opened or is no regular file. The descriptor is the
/// caller's to close.
int OpenRegularFile(const String& fileName, TRegularFileRead& result, int access = 0);

/// Reads the whole of fileName when it is a regular file of at most maxBytes (-1: any size).
/// The kind and size are those of the file opened, taken from its descriptor.
TRegularFileRead ReadRegularFile(const String& fileName, std::int64_t maxBytes = -1);
