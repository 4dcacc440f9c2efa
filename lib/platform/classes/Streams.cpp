// Streams: memory buffers with a replaceable reallocation, files and texts.
#include "classes/Streams.h"

#include "system/Exceptions.h"
#include "system/FolderFile.h"
#include "system/Format.h"
#include "system/RegularFile.h"
#include "system/SysConst.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- TStream ----------------------------------------------------------------------------

TStream::~TStream() = default;

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  const std::int64_t result = count;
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
  std::int64_t pos = Seek(0, soCurrent);
  std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {}

// ---- TCustomMemoryStream ------------------------------------------------------------------

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  std::int64_t available = FSize - FPosition;
  if (available <= 0) return 0;
  if (count > available) count = available;
  std::memcpy(buffer, static_cast<const char*>(FMemory) + FPosition, size_t(count));
  FPosition += count;
  return count;
}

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
  if (newCapacity > 0 && newCapacity != FSize) newCapacity = (newCapacity + (kMemoryDelta - 1)) & ~(kMemoryDelta - 1);
  void* result = FMemory;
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
  if (oldPosition > newSize) Seek(0, soEnd);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (FPosition < 0 || count <= 0) return 0;
  std::int64_t pos = FPosition + count;
  if (pos > FSize) {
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
  const bool creating = (mode & 0xFFFF) == fmCreate;
  const bool writing = creating || (mode & 3) == fmOpenWrite || (mode & 3) == fmOpenReadWrite;
  // Only a regular file, and without waiting on whatever else stands under the name (a FIFO would
  // block the open for good); a new file is never made through a link.
  TRegularFileRead opened;
  const TFileAccess access = creating ? TFileAccess::Create : writing ? TFileAccess::ReadWrite : TFileAccess::Read;
  const int fd = OpenRegularFile(fileName, access, opened);
  if (fd < 0 && creating) throw EFCreateError(Format(SFCreateErrorEx, {fileName, opened.Reason}));
  if (fd < 0) throw EFOpenError(Format(SFOpenErrorEx, {fileName, opened.Reason}));
  FFile = ::fdopen(fd, writing ? "r+b" : "rb");
  if (FFile == nullptr) {
    const int error = errno;
    ::close(fd);
    throw EFOpenError(Format(SFOpenErrorEx, {fileName, String::fromLocal8Bit(std::strerror(error))}));
  }
  // Reads keep their buffer (readers take a byte at a time); writes go straight to the system.
  if (writing) std::setvbuf(FFile, nullptr, _IONBF, 0);
}

TFileStream::~TFileStream() {
  if (FFile != nullptr) std::fclose(FFile);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  return std::int64_t(std::fread(buffer, 1, size_t(count), FFile));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  errno = 0;
  const std::int64_t n = std::int64_t(std::fwrite(buffer, 1, size_t(count), FFile));
  if (n != count)
    throw EWriteError(String::fromUtf8(SWriteFileError).arg(FFileName, SystemErrorReason(errno != 0 ? errno : EIO)));
  return n;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(FFile, off_t(offset), whence) != 0) return -1;
  return std::int64_t(ftello(FFile));
}

void TFileStream::SetSize(std::int64_t newSize) {
  std::fflush(FFile);
  if (ftruncate(fileno(FFile), off_t(newSize)) != 0) throw EStreamError(SWriteError);
  if (GetPosition() > newSize) Seek(0, soEnd);
}

void WriteWholeFile(const String& fileName, const QByteArray& bytes) {
  const TFolderFileWrite written = RewriteFolderFile(fileName, bytes);
  if (written.Reason.isEmpty()) return;
  if (!written.Created) throw EFCreateError(Format(SFCreateErrorEx, {fileName, written.Reason}));
  throw EWriteError(String::fromUtf8(SWriteFileError).arg(fileName, written.Reason));
}

// ---- TStringStream ----------------------------------------------------------------------

TStringStream::TStringStream(const String& aString) { LoadFromBytes(aString.toUtf8()); }

TStringStream::TStringStream(const QByteArray& bytes) { LoadFromBytes(bytes); }

String TStringStream::GetDataString() const { return String::fromUtf8(ToByteArray()); }

String TStringStream::ReadString(std::int64_t count) {
  std::int64_t available = GetSize() - GetPosition();
  if (count > available) count = available;
  if (count <= 0) return String();
  QByteArray bytes(qsizetype(count), '\0');
  Read(bytes.data(), count);
  return String::fromUtf8(bytes);
}

void TStringStream::WriteString(const String& aString) {
  QByteArray bytes = aString.toUtf8();
  Write(bytes.constData(), bytes.size());
}

QByteArray ReadFileBytes(const String& fileName) {
  const TRegularFileRead file = ReadRegularFile(fileName);
  if (!file.Read()) throw EFOpenError(Format(SFOpenErrorEx, {fileName, file.Reason}));
  return file.Bytes;
}
