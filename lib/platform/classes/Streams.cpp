// Streams: memory buffers with a replaceable reallocation, files and texts.
#include "classes/Streams.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "system/Exceptions.h"

// ---- TStream ----------------------------------------------------------------------------

TStream::~TStream() = default;

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(QStringLiteral("Stream write error"));
}

std::int64_t TStream::CopyFrom(TStream* Source, std::int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  const std::int64_t result = Count;
  char buffer[8192];
  while (Count > 0) {
    std::int64_t n = Count > std::int64_t(sizeof buffer) ? std::int64_t(sizeof buffer) : Count;
    Source->ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    Count -= n;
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

std::int64_t TCustomMemoryStream::Read(void* Buffer, std::int64_t Count) {
  if (position_ < 0 || Count <= 0) return 0;
  std::int64_t available = size_ - position_;
  if (available <= 0) return 0;
  if (Count > available) Count = available;
  std::memcpy(Buffer, static_cast<const char*>(memory_) + position_, size_t(Count));
  position_ += Count;
  return Count;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: position_ = Offset; break;
    case soCurrent: position_ += Offset; break;
    case soEnd: position_ = size_ + Offset; break;
  }
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (size_ != 0) Stream->WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(&stream);
}

QByteArray TCustomMemoryStream::ToByteArray() const {
  return size_ > 0 ? QByteArray(static_cast<const char*>(memory_), qsizetype(size_)) : QByteArray();
}

void TCustomMemoryStream::SetPointer(void* Ptr, std::int64_t Size) {
  memory_ = Ptr;
  size_ = Size;
}

// ---- TMemoryStream ------------------------------------------------------------------------

namespace {
constexpr std::int64_t kMemoryDelta = 0x2000;  // growth step, a power of two
}

TMemoryStream::~TMemoryStream() { Clear(); }

void TMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

void* TMemoryStream::Realloc(std::int64_t& NewCapacity) {
  if (NewCapacity > 0 && NewCapacity != size_) NewCapacity = (NewCapacity + (kMemoryDelta - 1)) & ~(kMemoryDelta - 1);
  void* result = memory_;
  if (NewCapacity == capacity_) return result;
  if (NewCapacity == 0) {
    std::free(memory_);
    return nullptr;
  }
  result = std::realloc(memory_, size_t(NewCapacity));
  if (result == nullptr) throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
  return result;
}

void TMemoryStream::SetCapacity(std::int64_t NewCapacity) {
  if (NewCapacity < 0) NewCapacity = 0;
  void* memory = Realloc(NewCapacity);
  SetPointer(memory, size_);
  capacity_ = NewCapacity;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0) NewSize = 0;
  std::int64_t oldPosition = position_;
  SetCapacity(NewSize);
  size_ = NewSize;
  if (oldPosition > NewSize) Seek(0, soEnd);
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
  if (position_ < 0 || Count <= 0) return 0;
  std::int64_t pos = position_ + Count;
  if (pos > size_) {
    if (pos > capacity_) SetCapacity(pos);
    size_ = pos;
  }
  std::memcpy(static_cast<char*>(memory_) + position_, Buffer, size_t(Count));
  position_ = pos;
  return Count;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  std::int64_t count = Stream->GetSize();
  SetSize(count);
  if (count != 0) Stream->ReadBuffer(memory_, count);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TMemoryStream::LoadFromBytes(const QByteArray& Bytes) {
  SetSize(Bytes.size());
  if (!Bytes.isEmpty()) std::memcpy(memory_, Bytes.constData(), size_t(Bytes.size()));
  position_ = 0;
}

// ---- TFileStream ------------------------------------------------------------------------

TFileStream::TFileStream(const String& FileName, unsigned Mode) : fileName_(FileName) {
  SetStreamName(FileName);
  const QByteArray path = QFile::encodeName(FileName);
  if ((Mode & 0xFFFF) == fmCreate) {
    file_ = std::fopen(path.constData(), "w+b");
    if (file_ == nullptr)
      throw EFCreateError(QStringLiteral("Cannot create file %1. %2").arg(FileName, String::fromLocal8Bit(std::strerror(errno))));
    return;
  }
  const char* mode = "rb";
  if ((Mode & 3) == fmOpenWrite || (Mode & 3) == fmOpenReadWrite) mode = "r+b";
  file_ = std::fopen(path.constData(), mode);
  if (file_ == nullptr)
    throw EFOpenError(QStringLiteral("Cannot open file %1. %2").arg(FileName, String::fromLocal8Bit(std::strerror(errno))));
}

TFileStream::~TFileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  if (Count <= 0) return 0;
  return std::int64_t(std::fread(Buffer, 1, size_t(Count), file_));
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0) return 0;
  std::int64_t n = std::int64_t(std::fwrite(Buffer, 1, size_t(Count), file_));
  return n;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(file_, off_t(Offset), whence) != 0) return -1;
  return std::int64_t(ftello(file_));
}

void TFileStream::SetSize(std::int64_t NewSize) {
  std::fflush(file_);
  if (ftruncate(fileno(file_), off_t(NewSize)) != 0) throw EStreamError(QStringLiteral("Stream write error"));
  if (GetPosition() > NewSize) Seek(0, soEnd);
}

// ---- TStringStream ----------------------------------------------------------------------

TStringStream::TStringStream(const String& AString) { LoadFromBytes(AString.toUtf8()); }

TStringStream::TStringStream(const QByteArray& Bytes) { LoadFromBytes(Bytes); }

String TStringStream::GetDataString() const { return String::fromUtf8(ToByteArray()); }

String TStringStream::ReadString(std::int64_t Count) {
  std::int64_t available = GetSize() - GetPosition();
  if (Count > available) Count = available;
  if (Count <= 0) return String();
  QByteArray bytes(qsizetype(Count), '\0');
  Read(bytes.data(), Count);
  return String::fromUtf8(bytes);
}

void TStringStream::WriteString(const String& AString) {
  QByteArray bytes = AString.toUtf8();
  Write(bytes.constData(), bytes.size());
}

QByteArray ReadFileBytes(const String& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file %1. %2").arg(FileName, file.errorString()));
  return file.readAll();
}
