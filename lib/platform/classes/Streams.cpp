// Streams: memory buffers with a replaceable reallocation, files and texts.
#include "classes/Streams.h"

#include "classes/ApplicationException.h"
#include "system/Exceptions.h"
#include "system/FolderFile.h"
#include "system/Format.h"
#include "system/RegularFile.h"
#include "system/SysConst.h"

#include <QFile>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- TStream ----------------------------------------------------------------------------

TStream::~TStream() = default;

// A count of 0 never calls Read; a short read, such as 10 bytes asked for and 4 left, raises
// EReadError.
void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
  // A count of 0 means the whole source: it is rewound and its full size copied, whatever its
  // position was.
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  const std::int64_t result = count;
  // Copies go through 8 KiB steps, e.g. 20000 bytes as 8192, 8192 and 3616, each raising on a
  // short read or write.
  char buffer[8192];
  while (count > 0) {
    std::int64_t n = count > std::int64_t(sizeof buffer) ? std::int64_t(sizeof buffer) : count;
    source->ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    count -= n;
  }
  return result;
}

std::int64_t TStream::GetSize() {
  // Measures by seeking to the end and back, so it relies on Seek returning the new position; the
  // position is left where it was.
  std::int64_t pos = Seek(0, soCurrent);
  std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {}

// ---- TCustomMemoryStream ------------------------------------------------------------------

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
  // A negative position, reached through Seek, reads nothing rather than memory before the buffer.
  if (FPosition < 0 || count <= 0) return 0;
  std::int64_t available = FSize - FPosition;
  if (available <= 0) return 0;
  if (count > available) count = available;
  std::memcpy(buffer, static_cast<const char*>(FMemory) + FPosition, size_t(count));
  FPosition += count;
  return count;
}

// Seek does not check its range: a position before 0 or past the size is kept, and Read and Write
// treat it as described there.
std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
  if (FSize != 0) stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& fileName) { WriteWholeFile(fileName, ToByteArray()); }

QByteArray TCustomMemoryStream::ToByteArray() const {
  return FSize > 0 ? QByteArray(static_cast<const char*>(FMemory), qsizetype(FSize)) : QByteArray();
}

void TCustomMemoryStream::SetPointer(void* ptr, std::int64_t size) {
  FMemory = ptr;
  FSize = size;
}

// ---- TMemoryStream ------------------------------------------------------------------------

namespace {
constexpr std::int64_t kMemoryDelta = 0x2000;  // growth step, a power of two
}

TMemoryStream::~TMemoryStream() { Clear(); }

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void* TMemoryStream::Realloc(std::int64_t& newCapacity) {
  // Capacity is rounded up to a multiple of 8 KiB, e.g. 100 to 8192 and 10000 to 16384, unless it
  // equals the current size.
  if (newCapacity > 0 && newCapacity != FSize) newCapacity = (newCapacity + (kMemoryDelta - 1)) & ~(kMemoryDelta - 1);
  void* result = FMemory;
  // Returning early keeps the block when the rounded capacity is unchanged, so small writes do not
  // call realloc.
  if (newCapacity == FCapacity) return result;
  if (newCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  result = std::realloc(FMemory, size_t(newCapacity));
  if (result == nullptr) throw EStreamError(SMemoryStreamError);
  return result;
}

void TMemoryStream::SetCapacity(std::int64_t newCapacity) {
  // SetCapacity is called before FSize changes, so Realloc compares the request with the old size.
  if (newCapacity < 0) newCapacity = 0;
  void* memory = Realloc(newCapacity);
  SetPointer(memory, FSize);
  FCapacity = newCapacity;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) newSize = 0;
  std::int64_t oldPosition = FPosition;
  SetCapacity(newSize);
  FSize = newSize;
  // A position past the new end is moved to the end, so a shrunk stream never points beyond its
  // data.
  if (oldPosition > newSize) Seek(0, soEnd);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  std::int64_t pos = FPosition + count;
  if (pos > FSize) {
    // Capacity grows only when the write passes it; with 8 KiB rounding most small writes need no
    // reallocation.
    if (pos > FCapacity) SetCapacity(pos);
    FSize = pos;
  }
  std::memcpy(static_cast<char*>(FMemory) + FPosition, buffer, size_t(count));
  FPosition = pos;
  return count;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  std::int64_t count = stream->GetSize();
  SetSize(count);
  // Reads straight into the block just sized by SetSize, then rewinds so the copy can be read from
  // the start.
  if (count != 0) stream->ReadBuffer(FMemory, count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TMemoryStream::LoadFromBytes(const QByteArray& bytes) {
  SetSize(bytes.size());
  if (!bytes.isEmpty()) std::memcpy(FMemory, bytes.constData(), size_t(bytes.size()));
  FPosition = 0;
}

// ---- TFileStream ------------------------------------------------------------------------

TFileStream::TFileStream(const String& fileName, unsigned mode) : FFileName(fileName) {
  SetStreamName(fileName);
  // fmCreate is compared on the low 16 bits as a whole, while the access mode is taken from the
  // low two bits.
  const bool creating = (mode & 0xFFFF) == fmCreate;
  const bool writing = creating || (mode & 3) == fmOpenWrite || (mode & 3) == fmOpenReadWrite;
  // Only a regular file, and without waiting on whatever else stands under the name (a FIFO would
  // block the open for good); a new file is never made through a link.
  TRegularFileRead opened;
  const TFileAccess access = creating ? TFileAccess::Create : writing ? TFileAccess::ReadWrite : TFileAccess::Read;
  const int fd = OpenRegularFile(fileName, access, opened);
  // Failing to create and failing to open raise different exceptions, each naming the file and the
  // reason OpenRegularFile gave.
  if (fd < 0 && creating) throw EFCreateError(Format(SFCreateErrorEx, {fileName, opened.Reason}));
  if (fd < 0) throw EFOpenError(Format(SFOpenErrorEx, {fileName, opened.Reason}));
  FHandle = fd;
  FWritable = writing;
}

namespace {

// Bytes gathered before a write reaches the system, and read ahead of a reader.
constexpr std::int64_t kFileBufferSize = 0x10000;

String FileErrorText(const char* text, const String& fileName, int error) {
  return String::fromUtf8(text).arg(fileName, SystemErrorReason(error != 0 ? error : EIO));
}

}  // namespace

TFileStream::~TFileStream() {
  if (FHandle < 0) return;
  try {
    // Bytes still in the write buffer reach the file here; any failure goes to
    // HandleApplicationException, since a destructor must not throw.
    FlushBuffer();
  } catch (const std::exception& e) {
    HandleApplicationException(this, e);
  }
  // An interrupted close is not reported, and failures of read-only streams are ignored.
  if (::close(FHandle) != 0 && FWritable && errno != EINTR) {
    // A file system that writes at the close (a network one) reports its failure here.
    HandleApplicationException(this, EWriteError(FileErrorText(SWriteFileError, FFileName, errno)));
  }
}

char* TFileStream::Buffer() {
  // The 64 KiB buffer is allocated on first use, so a stream that is opened and never read or
  // written costs no buffer.
  if (!FBuffer) FBuffer = std::make_unique<char[]>(size_t(kFileBufferSize));
  return FBuffer.get();
}

void TFileStream::WriteAt(const char* bytes, std::int64_t count, std::int64_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(FHandle, bytes, size_t(count), off_t(offset));
    // An interrupted call is retried; a partial write continues from where it stopped until all
    // bytes are out.
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing and names no reason is a full disk's.
    if (n <= 0) throw EWriteError(FileErrorText(SWriteFileError, FFileName, n < 0 ? errno : ENOSPC));
    bytes += n;
    offset += n;
    count -= n;
  }
}

std::int64_t TFileStream::ReadAt(char* bytes, std::int64_t count, std::int64_t offset) {
  for (;;) {
    // Returns the count the system gave, which may be short; 0 means end of file. Interrupted
    // calls are retried.
    const ssize_t n = ::pread(FHandle, bytes, size_t(count), off_t(offset));
    if (n >= 0) return n;
    if (errno != EINTR) throw EReadError(FileErrorText(SReadFileError, FFileName, errno));
  }
}

void TFileStream::FlushBuffer() {
  if (!FBufferWritten) return;
  assert(FBufferStart + FBufferCount == FPosition && "written bytes end at the position");
  // Taken out of the buffer first: a flush that fails raises once, and the destructor does not
  // report the same bytes again.
  const std::int64_t count = FBufferCount;
  const std::int64_t start = FBufferStart;
  // The buffer is emptied before WriteAt, so if WriteAt throws, a later flush or the destructor
  // finds nothing to write.
  FBufferWritten = false;
  FBufferStart = FPosition;
  FBufferCount = 0;
  WriteAt(FBuffer.get(), count, start);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0 || FPosition < 0) return 0;
  // Pending written bytes go out first, so a read never sees the file older than what this stream
  // wrote.
  FlushBuffer();
  char* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t ahead = FBufferStart + FBufferCount - FPosition;
    // Serves bytes from the read-ahead when the position lies inside it; e.g. with 0..65536
    // buffered and position 65000, a 1000-byte read takes 536 from it and refills for the rest.
    if (FPosition >= FBufferStart && ahead > 0) {
      const std::int64_t n = std::min(ahead, count - done);
      std::memcpy(out + done, Buffer() + (FPosition - FBufferStart), size_t(n));
      FPosition += n;
      done += n;
      continue;
    }
    // When at least 64 KiB is still wanted, it is read directly, skipping a copy through the
    // buffer.
    if (count - done >= kFileBufferSize) {  // a large read goes straight into the caller's memory
      const std::int64_t n = ReadAt(out + done, count - done, FPosition);
      if (n == 0) break;
      FPosition += n;
      done += n;
      continue;
    }
    FBufferStart = FPosition;
    // The count is cleared before ReadAt, so a read that throws leaves no stale bytes marked as
    // buffered.
    FBufferCount = 0;
    FBufferCount = ReadAt(Buffer(), kFileBufferSize, FPosition);
    // A refill of 0 bytes means end of file, and the read returns what it has so far.
    if (FBufferCount == 0) break;
  }
  return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  // A stream opened only for reading raises on any write, even at a negative position.
  if (!FWritable) throw EWriteError(FileErrorText(SWriteFileError, FFileName, EBADF));
  if (FPosition < 0) return 0;
  // Read-ahead bytes are dropped, and the buffer restarts at the position to hold written bytes.
  if (!FBufferWritten) {  // bytes read ahead are stale once the file changes
    FBufferStart = FPosition;
    FBufferCount = 0;
  }
  // Flushes when the new bytes would not fit, so the buffer always holds one contiguous run ending
  // at the position.
  if (FBufferCount + count > kFileBufferSize) FlushBuffer();
  const char* bytes = static_cast<const char*>(buffer);
  // The buffer is empty here, since any pending bytes were flushed just above, so the new start is
  // the new position.
  if (count >= kFileBufferSize) {  // a large write goes straight to the file
    WriteAt(bytes, count, FPosition);
    FPosition += count;
    FBufferStart = FPosition;
    return count;
  }
  std::memcpy(Buffer() + FBufferCount, bytes, size_t(count));
  FBufferCount += count;
  FBufferWritten = true;
  FPosition += count;
  return count;
}

std::int64_t TFileStream::GetSize() {
  struct stat info {};
  if (::fstat(FHandle, &info) != 0) throw EReadError(FileErrorText(SReadFileError, FFileName, errno));
  // Unflushed bytes may reach past the file's end, e.g. a 100-byte file with 50 bytes buffered at
  // 100 gives 150.
  const std::int64_t written = FBufferWritten ? FBufferStart + FBufferCount : 0;
  return std::max(std::int64_t(info.st_size), written);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t target = offset;
  if (origin == soCurrent) target = FPosition + offset;
  if (origin == soEnd) target = GetSize() + offset;
  // A target before 0 returns -1 and leaves the position unchanged.
  if (target < 0) return -1;
  // The buffer is kept on a seek, so read-ahead still serves a later position inside it.
  if (target != FPosition) {
    FlushBuffer();
    FPosition = target;
  }
  return FPosition;
}

void TFileStream::SetSize(std::int64_t newSize) {
  FlushBuffer();
  // Read-ahead is dropped because truncation may remove bytes it holds.
  FBufferCount = 0;  // what was read ahead may be cut off
  if (newSize < 0 || ::ftruncate(FHandle, off_t(newSize)) != 0)
    throw EWriteError(FileErrorText(SWriteFileError, FFileName, newSize < 0 ? EINVAL : errno));
  // A position past the new end is pulled back to it, as TMemoryStream::SetSize does.
  if (FPosition > newSize) FPosition = newSize;
}

void WriteWholeFile(const String& fileName, const QByteArray& bytes) {
  const TFolderFileWrite written = RewriteFolderFile(fileName, bytes);
  if (written.Reason.isEmpty()) return;
  // A file that was never created raises EFCreateError; one created but not fully written raises
  // EWriteError.
  if (!written.Created) throw EFCreateError(Format(SFCreateErrorEx, {fileName, written.Reason}));
  throw EWriteError(String::fromUtf8(SWriteFileError).arg(fileName, written.Reason));
}

// ---- TStringStream ----------------------------------------------------------------------

TStringStream::TStringStream(const String& aString) { LoadFromBytes(aString.toUtf8()); }

TStringStream::TStringStream(const QByteArray& bytes) { LoadFromBytes(bytes); }

String TStringStream::GetDataString() const { return String::fromUtf8(ToByteArray()); }

String TStringStream::ReadString(std::int64_t count) {
  // The count is in bytes and is clamped to what remains, so asking past the end returns the rest.
  std::int64_t available = GetSize() - GetPosition();
  if (count > available) count = available;
  if (count <= 0) return String();
  QByteArray bytes(qsizetype(count), '\0');
  Read(bytes.data(), count);
  return String::fromUtf8(bytes);
}

void TStringStream::WriteString(const String& aString) {
  QByteArray bytes = aString.toUtf8();
  // Written as UTF-8 bytes at the position, growing the stream as TMemoryStream::Write does.
  Write(bytes.constData(), bytes.size());
}

QByteArray ReadFileBytes(const String& fileName) {
  const TRegularFileRead file = ReadRegularFile(fileName);
  // Any failure, opening or reading, is raised as EFOpenError with the reason ReadRegularFile
  // gave.
  if (!file.Read()) throw EFOpenError(Format(SFOpenErrorEx, {fileName, file.Reason}));
  return file.Bytes;
}
