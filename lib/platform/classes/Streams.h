// Byte streams of the framework: TStream (abstract), TMemoryStream (growable buffer whose
// reallocation descendants may replace), TFileStream and TStringStream.
//
// Every stream has a name used in error messages (the file name for file streams); readers
// of form resources, INI files and binary values report "<name>, offset N: ...".
#pragma once

#include "system/Object.h"
#include "system/String.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

// File open modes (TFileStream); a share mode may be or-ed in and is accepted as given.
constexpr unsigned fmCreate = 0xFFFF;
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;

class TStream : public TObject {
public:
  TStream() = default;
  ~TStream() override;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  /// Reads up to Count bytes into Buffer; returns the number read.
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  /// Writes up to Count bytes; returns the number written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  /// Moves the position; returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  /// Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, std::int64_t count);
  /// Writes exactly Count bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, std::int64_t count);
  /// Copies Count bytes from Source (0: all of Source from its start); returns the count.
  std::int64_t CopyFrom(TStream* source, std::int64_t count);

  std::int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t pos) { Seek(pos, soBeginning); }
  virtual std::int64_t GetSize();
  virtual void SetSize(std::int64_t newSize);

  /// The name shown in error messages; file streams start with their file name.
  String GetStreamName() const { return FName; }
  void SetStreamName(const String& name) { FName = name; }

private:
  String FName;
};

class TCustomMemoryStream : public TStream {
public:
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SaveToStream(TStream* stream);
  void SaveToFile(const String& fileName);
  void* Memory() const { return FMemory; }
  std::int64_t GetSize() override { return FSize; }
  /// The contents as a byte array (a copy).
  QByteArray ToByteArray() const;

protected:
  void SetPointer(void* ptr, std::int64_t size);

  void* FMemory = nullptr;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void SetSize(std::int64_t newSize) override;
  void Clear();
  void LoadFromStream(TStream* stream);
  void LoadFromFile(const String& fileName);
  /// Replaces the contents with Bytes and rewinds.
  void LoadFromBytes(const QByteArray& bytes);
  std::int64_t GetCapacity() const { return FCapacity; }
  void SetCapacity(std::int64_t newCapacity);

protected:
  /// Grows or shrinks the buffer to at least NewCapacity bytes (the base rounds up to 8 KiB
  /// steps) and returns it; NewCapacity 0 frees it. Descendants may keep their own memory;
  /// failure raises EOutOfMemory / EStreamError "Out of memory while expanding memory stream".
  virtual void* Realloc(std::int64_t& newCapacity);

private:
  std::int64_t FCapacity = 0;
};

/// A file read or written as a stream. Saving a whole file is WriteWholeFile's job (SaveToFile
/// writes that way); a stream is for callers that need one. Only a regular file is opened, without
/// waiting on a FIFO and never through a link made for fmCreate.
///
/// Reads and writes go through one buffer, so that a caller writing a few bytes at a time makes
/// one system call per buffer, not per Write. A write the disk cannot take still reaches the
/// caller: the call that flushes (a Write past the buffer, a Seek that moves, a Read, SetSize,
/// FlushBuffer) raises EWriteError with the system's reason, and the bytes that flush could not
/// write are dropped, so the failure is raised once. The destructor cannot raise: a flush that
/// fails there goes to the application's exception handling (HandleApplicationException).
class TFileStream : public TStream {
public:
  /// Opens or creates FileName. Raises EFCreateError "Cannot create file %s" or
  /// EFOpenError "Cannot open file %s" (with the system's reason appended).
  TFileStream(const String& fileName, unsigned mode);
  ~TFileStream() override;

  /// Raises EReadError with the system's reason when the system cannot read.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  /// Raises EWriteError with the system's reason when the stream is not open for writing or a
  /// flush this write makes fails.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  /// A seek to the current position (GetPosition) flushes nothing; one that moves flushes first.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  /// The file's size with the buffered bytes counted.
  std::int64_t GetSize() override;
  void SetSize(std::int64_t newSize) override;
  /// Writes the buffered bytes to the file now; raises EWriteError with the system's reason.
  void FlushBuffer();
  String GetFileName() const { return FFileName; }

private:
  /// Writes count bytes at offset, all of them or raises EWriteError.
  void WriteAt(const char* bytes, std::int64_t count, std::int64_t offset);
  /// Reads up to count bytes at offset; raises EReadError on a failure of the system.
  std::int64_t ReadAt(char* bytes, std::int64_t count, std::int64_t offset);
  char* Buffer();

  String FFileName;
  int FHandle = -1;
  bool FWritable = false;
  std::unique_ptr<char[]> FBuffer;  // made at the first read or write
  std::int64_t FPosition = 0;       // the stream's position
  std::int64_t FBufferStart = 0;    // the file offset of the buffer's first byte
  std::int64_t FBufferCount = 0;    // the bytes of the buffer in use
  bool FBufferWritten = false;      // they are written bytes the file does not have yet (they end at FPosition)
};

/// Writes Bytes as the whole of FileName through the one writer of whole files (FolderFile.h):
/// the file holds its old bytes or all the new ones. Raises EFCreateError when there is no file to
/// write into (a link, a FIFO or a folder under the name, a folder that takes no file), else
/// EWriteError, each with the system's reason; the old file then keeps its bytes.
void WriteWholeFile(const String& fileName, const QByteArray& bytes);

/// A memory stream over text: the bytes are the text in UTF-8.
class TStringStream : public TMemoryStream {
public:
  explicit TStringStream(const String& aString = String());
  explicit TStringStream(const QByteArray& bytes);
  /// The whole contents decoded from UTF-8.
  String GetDataString() const;
  /// Reads Count bytes from the position as UTF-8 text.
  String ReadString(std::int64_t count);
  void WriteString(const String& aString);
};

/// Reads a whole file into bytes; raises EFOpenError when it cannot be opened.
QByteArray ReadFileBytes(const String& fileName);
