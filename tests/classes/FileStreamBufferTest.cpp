// A file stream gathers its writes in a buffer. What a caller sees stays as without one: a stream
// written in pieces, read back, sought and resized holds what a plain byte string given the same
// calls holds; a small write waits in the buffer until a call that flushes; a write the disk cannot
// take is raised by the call that flushes, once; and the destructor's failed flush reaches the
// application's exception handling.
#include "FileWriteTestSupport.h"
#include "classes/ApplicationException.h"
#include "classes/Streams.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "system/String.h"
#include "system/SysConst.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace FileWriteTest;

// What a reader that is not the stream finds in the file.
std::string FileBytes(const String& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<none>";
  return file.readAll().toStdString();
}

// Text as a user's: Russian and Latin in both cases, numbered so that pieces differ.
std::string Piece(int i, size_t size) {
  const std::string words = "Датчик Temp-" + std::to_string(i) + " давление Pressure ОК; ";
  std::string piece;
  while (piece.size() < size) piece += words;
  return piece.substr(0, size);
}

// One call on a stream, applied alike to a file stream and to a plain byte string.
struct TCall {
  enum TKind { Write, Seek, Read, SetSize } Kind;
  std::int64_t A = 0;  // Write: the piece's size; Seek: the offset; Read: the count; SetSize: the size
  TSeekOrigin Origin = soBeginning;
};

// The stream as a byte string and a position: what every call must give.
struct TModel {
  std::string Bytes;
  std::int64_t Position = 0;
};

std::string ApplyToModel(TModel& model, const TCall& call, const std::string& piece) {
  const std::int64_t size = std::int64_t(model.Bytes.size());
  switch (call.Kind) {
    case TCall::Write:
      if (model.Position > size) model.Bytes.resize(size_t(model.Position), '\0');
      model.Bytes.replace(size_t(model.Position), std::min(piece.size(), model.Bytes.size() - size_t(model.Position)),
                          piece);
      model.Position += std::int64_t(piece.size());
      return std::to_string(piece.size());
    case TCall::Seek:
      model.Position = call.Origin == soBeginning ? call.A : call.Origin == soCurrent ? model.Position + call.A : size + call.A;
      return std::to_string(model.Position);
    case TCall::Read: {
      const std::int64_t n = std::clamp<std::int64_t>(size - model.Position, 0, call.A);
      const std::string bytes = n > 0 ? model.Bytes.substr(size_t(model.Position), size_t(n)) : std::string();
      model.Position += n;
      return bytes;
    }
    case TCall::SetSize:
      model.Bytes.resize(size_t(call.A), '\0');
      model.Position = std::min(model.Position, call.A);
      return "";
  }
  return "";
}

std::string ApplyToStream(TFileStream& stream, const TCall& call, const std::string& piece) {
  switch (call.Kind) {
    case TCall::Write:
      return std::to_string(stream.Write(piece.data(), std::int64_t(piece.size())));
    case TCall::Seek:
      return std::to_string(stream.Seek(call.A, call.Origin));
    case TCall::Read: {
      std::string bytes(size_t(call.A), '\0');
      bytes.resize(size_t(stream.Read(bytes.data(), call.A)));
      return bytes;
    }
    case TCall::SetSize:
      stream.SetSize(call.A);
      return "";
  }
  return "";
}

TCall W(std::int64_t size) { return {TCall::Write, size}; }
TCall S(std::int64_t offset, TSeekOrigin origin = soBeginning) { return {TCall::Seek, offset, origin}; }
TCall R(std::int64_t count) { return {TCall::Read, count}; }
TCall Z(std::int64_t size) { return {TCall::SetSize, size}; }

std::vector<TCall> Repeat(const TCall& call, int times) { return std::vector<TCall>(size_t(times), call); }

std::vector<TCall> Join(std::initializer_list<std::vector<TCall>> parts) {
  std::vector<TCall> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(FileStreamBuffer, AStreamWrittenInPiecesReadsSeeksAndResizesAsItsBytes) {
  struct TScript {
    const char* What;
    std::vector<TCall> Calls;
  };
  const TScript scripts[] = {
      {"6,000 pieces of 16 bytes, read back whole and in pieces",
       Join({Repeat(W(16), 6000), {S(0), R(96000), S(0)}, Repeat(R(7), 50), {S(0, soCurrent), S(-5, soEnd), R(100)}})},
      {"a piece written over bytes still buffered, then read on without a seek",
       {W(100), S(10), W(5), R(20), S(0, soEnd), W(3), S(0), R(200)}},
      {"a write after a read ahead replaces what was read ahead",
       {W(200000), S(0), R(10), W(10), R(10), S(0), R(40), S(199990), W(30), S(-40, soEnd), R(100)}},
      {"resized smaller and larger while bytes are buffered", {W(50), Z(20), W(5), Z(100), S(0), R(200), W(4), Z(3)}},
      {"a seek past the end leaves zeros up to the next write", {W(5), S(70000), W(3), S(0), R(80000)}},
      {"large writes and reads beside small ones",
       {W(70000), W(16), W(150000), S(69990), R(30), W(100000), S(1), R(300000), S(-3, soCurrent), R(5)}},
      {"positions and sizes asked between writes", {W(16), S(0, soCurrent), W(16), S(0, soEnd), W(1), S(0), R(40)}},
  };
  for (const TScript& script : scripts) {
    SCOPED_TRACE(script.What);
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("Выгрузка data.txt"));
    TModel model;
    {
      TFileStream stream(path, fmCreate);
      int i = 0;
      for (const TCall& call : script.Calls) {
        const std::string piece = call.Kind == TCall::Write ? Piece(i, size_t(call.A)) : std::string();
        const std::string expected = ApplyToModel(model, call, piece);
        ASSERT_EQ(ApplyToStream(stream, call, piece), expected) << "call " << i;
        ASSERT_EQ(stream.GetPosition(), model.Position) << "call " << i;
        ASSERT_EQ(stream.GetSize(), std::int64_t(model.Bytes.size())) << "call " << i;
        ++i;
      }
      stream.FlushBuffer();
      EXPECT_EQ(FileBytes(path), model.Bytes) << "the file after FlushBuffer";
    }
    EXPECT_EQ(FileBytes(path), model.Bytes) << "the file after the stream is gone";
    // Read again through a stream of its own, in pieces.
    TFileStream again(path, fmOpenRead);
    std::string read;
    char chunk[1000];
    for (std::int64_t n = 0; (n = again.Read(chunk, sizeof chunk)) > 0;) read.append(chunk, size_t(n));
    EXPECT_EQ(read, model.Bytes);
  }
}

TEST(FileStreamBuffer, ASmallWriteWaitsInTheBufferUntilACallThatFlushes) {
  const std::string text = Piece(1, 16);
  struct TRow {
    const char* Call;
    std::function<void(TFileStream&)> Flushes;
  };
  const TRow rows[] = {
      {"FlushBuffer", [](TFileStream& s) { s.FlushBuffer(); }},
      {"a seek that moves", [](TFileStream& s) { s.Seek(0, soBeginning); }},
      {"a read", [](TFileStream& s) {
         char c;
         s.Read(&c, 1);
       }},
      {"SetSize", [&](TFileStream& s) { s.SetSize(std::int64_t(text.size())); }},
      {"a write past the buffer", [](TFileStream& s) {
         const std::string big(300000, 'x');
         s.Seek(0, soCurrent);
         s.Write(big.data(), std::int64_t(big.size()));
       }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Call);
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("log.txt"));
    TFileStream stream(path, fmCreate);
    stream.WriteBuffer(text.data(), std::int64_t(text.size()));
    EXPECT_EQ(stream.GetPosition(), std::int64_t(text.size()));
    EXPECT_EQ(stream.GetSize(), std::int64_t(text.size()));
    EXPECT_EQ(FileBytes(path), "") << "a small write is buffered; asking position and size flushes nothing";
    row.Flushes(stream);
    EXPECT_EQ(FileBytes(path).substr(0, text.size()), text);
  }
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("log.txt"));
  { TFileStream(path, fmCreate).WriteBuffer(text.data(), std::int64_t(text.size())); }
  EXPECT_EQ(FileBytes(path), text) << "the destructor flushes";
}

// The call that flushes, made on a stream holding 4,000 buffered bytes that the disk cannot take.
struct TFlushRow {
  const char* Call;
  std::function<void(TFileStream&)> Flushes;
  bool Raises;  // false: the failure is the destructor's
};

// Runs the row in a process of its own: what raised (or "-") and what reached the application's
// exception handling, as "raised: <text> | reported: <texts>".
std::string FlushOutcome(const TFlushRow& row, const std::string& path) {
  std::string reported;
  ApplicationHandleException = [&](TObject* sender, const std::exception& e) {
    reported += std::string(sender != nullptr && dynamic_cast<TFileStream*>(sender) ? "[stream] " : "[?] ") + e.what();
  };
  std::string raised = "-";
  try {
    TFileStream stream(QFile::decodeName(path.c_str()), fmCreate);
    const std::string piece = Piece(7, 4000);
    stream.WriteBuffer(piece.data(), std::int64_t(piece.size()));
    raised = "";
    row.Flushes(stream);
  } catch (const Exception& e) {
    raised = "raised at " + std::string(raised == "-" ? "the first write" : row.Call) + ": " + e.what();
  }
  ApplicationHandleException = nullptr;
  return raised + " | reported: " + reported;
}

const TFlushRow kFlushRows[] = {
    {"a write past the buffer", [](TFileStream& s) {
       const std::string big(300000, 'x');
       s.Write(big.data(), std::int64_t(big.size()));
     }, true},
    {"a seek that moves", [](TFileStream& s) { s.Seek(0, soBeginning); }, true},
    {"a read", [](TFileStream& s) {
       char c;
       s.Read(&c, 1);
     }, true},
    {"SetSize", [](TFileStream& s) { s.SetSize(10); }, true},
    {"FlushBuffer", [](TFileStream& s) { s.FlushBuffer(); }, true},
    {"the destructor (after position and size, which flush nothing)", [](TFileStream& s) {
       s.Seek(0, soCurrent);
       s.GetSize();
     }, false},
};

TEST(FileStreamBuffer, AFullDiskIsRaisedOnceByTheCallThatFlushes) {
  for (const TFlushRow& row : kFlushRows) {
    SCOPED_TRACE(row.Call);
    const TOutcome o = RunRow({"a full disk", TPlace::Missing, TStop::FullDisk, "", ""},
                              [&](const std::string& path) { return FlushOutcome(row, path); });
    if (o.Skipped) GTEST_SKIP() << o.SkipWhy;
    const std::string noSpace = SNoSpaceLeft;
    const std::string& outcome = o.Reason;
    if (row.Raises) {
      EXPECT_EQ(outcome.rfind("raised at " + std::string(row.Call) + ": Stream write error: ", 0), 0u) << outcome;
      EXPECT_NE(outcome.find(noSpace), std::string::npos) << outcome;
      EXPECT_NE(outcome.find("Config.txt"), std::string::npos) << outcome;
      EXPECT_EQ(outcome.substr(outcome.find(" | ")), " | reported: ") << "the destructor reports nothing again";
    } else {
      EXPECT_EQ(outcome.substr(0, outcome.find(" | ")), "") << "nothing raised before the destructor";
      EXPECT_NE(outcome.find(" | reported: [stream] Stream write error: "), std::string::npos) << outcome;
      EXPECT_NE(outcome.find(noSpace), std::string::npos) << outcome;
    }
  }
}

TEST(FileStreamBuffer, TheDestructorsFailedFlushReachesTheApplicationsExceptionHandling) {
  const std::string tooLarge = SystemErrorReason(EFBIG).toStdString();
  const TFlushRow& destructor = kFlushRows[std::size(kFlushRows) - 1];
  // A size limit stops the flush wherever the folder is; a full disk needs a mount of its own.
  for (const TStop stop : {TStop::SizeLimit, TStop::FullDisk}) {
    const TOutcome o = RunRow({"a stream left to its destructor", TPlace::Missing, stop, "", ""},
                              [&](const std::string& path) { return FlushOutcome(destructor, path); });
    if (o.Skipped) {
      std::cout << "[  SKIPPED ] " << o.SkipWhy << "\n";
      continue;
    }
    SCOPED_TRACE(stop == TStop::SizeLimit ? "a size limit" : "a full disk");
    EXPECT_EQ(o.Reason.rfind(" | reported: [stream] Stream write error: ", 0), 0u) << o.Reason;
    EXPECT_NE(o.Reason.find(stop == TStop::SizeLimit ? tooLarge : std::string(SNoSpaceLeft)), std::string::npos)
        << o.Reason;
  }
  // Without an application the report goes to the standard error output.
  ApplicationHandleException = nullptr;
  testing::internal::CaptureStderr();
  HandleApplicationException(nullptr, EWriteError(QStringLiteral("Stream write error: x. No space left on device")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Stream write error: x. No space left on device\n");
}

}  // namespace
