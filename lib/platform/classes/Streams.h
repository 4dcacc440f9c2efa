// Byte streams of the framework: TStream (abstract), TMemoryStream (growable buffer whose
// reallocation descendants may replace), TFileStream and TStringStream.
//
// Every stream has a name used in error messages (the file name for file streams); readers
// of form resources, INI files and binary values report "<name>, offset N: ...".
#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdio>

#include "system/Object.h"
#include "system/String.h"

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
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  /// Writes up to Count bytes; returns the number written.
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  /// Moves the position; returns the new position.
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  /// Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* Buffer, std::int64_t Count);
  /// Writes exactly Count bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, std::int64_t Count);
  /// Copies Count bytes from Source (0: all of Source from its start); returns the count.
  std::int64_t CopyFrom(TStream* Source, std::int64_t Count);

  std::int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Pos) { Seek(Pos, soBeginning); }
  virtual std::int64_t GetSize();
  virtual void SetSize(std::int64_t NewSize);

  /// The name shown in error messages; file streams start with their file name.
  String GetStreamName() const { return name_; }
  void SetStreamName(const String& Name) { name_ = Name; }

private:
  String name_;
};

class TCustomMemoryStream : public TStream {
public:
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  void SaveToStream(TStream* Stream);
  void SaveToFile(const String& FileName);
  void* Memory() const { return memory_; }
  std::int64_t GetSize() override { return size_; }
  /// The contents as a byte array (a copy).
  QByteArray ToByteArray() const;

protected:
  void SetPointer(void* Ptr, std::int64_t Size);

  void* memory_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  void SetSize(std::int64_t NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  /// Replaces the contents with Bytes and rewinds.
  void LoadFromBytes(const QByteArray& Bytes);
  std::int64_t GetCapacity() const { return capacity_; }
  void SetCapacity(std::int64_t NewCapacity);

protected:
  /// Grows or shrinks the buffer to at least NewCapacity bytes (the base rounds up to 8 KiB
  /// steps) and returns it; NewCapacity 0 frees it. Descendants may keep their own memory;
  /// failure raises EOutOfMemory / EStreamError "Out of memory while expanding memory stream".
  virtual void* Realloc(std::int64_t& NewCapacity);

private:
  std::int64_t capacity_ = 0;
};

class TFileStream : public TStream {
public:
  /// Opens or creates FileName. Raises EFCreateError "Cannot create file %s" or
  /// EFOpenError "Cannot open file %s" (with the system's reason appended).
  TFileStream(const String& FileName, unsigned Mode);
  ~TFileStream() override;

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(std::int64_t NewSize) override;
  String GetFileName() const { return fileName_; }

private:
  String fileName_;
  std::FILE* file_ = nullptr;
};

/// A memory stream over text: the bytes are the text in UTF-8.
class TStringStream : public TMemoryStream {
public:
  explicit TStringStream(const String& AString = String());
  explicit TStringStream(const QByteArray& Bytes);
  /// The whole contents decoded from UTF-8.
  String GetDataString() const;
  /// Reads Count bytes from the position as UTF-8 text.
  String ReadString(std::int64_t Count);
  void WriteString(const String& AString);
};

/// Reads a whole file into bytes; raises EFOpenError when it cannot be opened.
QByteArray ReadFileBytes(const String& FileName);
