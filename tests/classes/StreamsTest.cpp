// Streams and pointer lists: memory streams with a replaced reallocation, file streams and
// their errors, string streams, TList and TObjectList.
#include "classes/Streams.h"

#include "TestComponents.h"
#include "classes/Lists.h"
#include "system/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Keeps its memory in a fixed arena and counts the reallocations asked for.
class TArenaStream : public TMemoryStream {
public:
  // Clear runs in the derived destructor, while FArena is still a live member.
  ~TArenaStream() override { Clear(); }
  // Calls counts every Realloc. LastRequest holds the capacity last asked for, and stays -1 until
  // the first request.
  int Calls = 0;
  std::int64_t LastRequest = -1;

protected:
  // Capacities up to 64 bytes all get the same arena, a request for zero gets null, and anything
  // larger throws.
  void* Realloc(std::int64_t& newCapacity) override {
    ++Calls;
    LastRequest = newCapacity;
    if (newCapacity > std::int64_t(sizeof FArena)) throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
    return newCapacity == 0 ? nullptr : FArena;
  }

private:
  char FArena[64];
};

TEST(StreamsTest, MemoryStreamUsesTheReplaceableRealloc) {
  TArenaStream s;
  s.WriteBuffer("hello", 5);
  // Writing 5 bytes into an empty stream takes exactly one request, for exactly 5 bytes.
  EXPECT_EQ(s.Calls, 1);
  EXPECT_EQ(s.LastRequest, 5);
  s.WriteBuffer(" world", 6);
  EXPECT_EQ(s.GetSize(), 11);
  EXPECT_EQ(s.ToByteArray(), QByteArray("hello world"));
  // The total would be 11 + 100 = 111 bytes, past the 64-byte arena, so Realloc throws.
  EXPECT_THROW(s.WriteBuffer(QByteArray(100, 'x').constData(), 100), EStreamError);
  EXPECT_EQ(s.GetSize(), 11) << "a failed growth leaves the contents alone";
}

TEST(StreamsTest, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetPosition(2);
  char buf[3] = {};
  // From position 2 of 6 bytes, three bytes are read: "cde".
  EXPECT_EQ(s.Read(buf, 3), 3);
  EXPECT_EQ(std::memcmp(buf, "cde", 3), 0);
  // Only 'f' is left: Read returns the count it got, while ReadBuffer throws when it gets fewer
  // bytes than asked, as at position 4 below.
  EXPECT_EQ(s.Read(buf, 3), 1);
  EXPECT_EQ(s.Seek(-2, soEnd), 4);
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
  // Shrinking to 2 bytes pulls the position back from 4 to 2.
  s.SetSize(2);
  EXPECT_EQ(s.GetPosition(), 2);
  EXPECT_EQ(s.ToByteArray(), QByteArray("ab"));
  TMemoryStream copy;
  // A count of 0 copies the whole source from its start, even though its position is at the end.
  copy.CopyFrom(&s, 0);
  EXPECT_EQ(copy.ToByteArray(), QByteArray("ab"));
}

TEST(StreamsTest, FileStreamCreatesOpensAndNamesFailures) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("data.bin"));
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("12345", 5);
    EXPECT_EQ(f.GetSize(), 5);
    EXPECT_EQ(f.GetStreamName(), path);
  }
  {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    char buf[5];
    f.ReadBuffer(buf, 5);
    EXPECT_EQ(std::memcmp(buf, "12345", 5), 0);
  }
  const String missing = dir.filePath(QStringLiteral("missing.bin"));
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("Cannot open file ") + missing)) << e.what();
  }
  // A missing folder raises EFCreateError on create, while a missing file raises EFOpenError on
  // read.
  EXPECT_THROW(TFileStream(dir.filePath(QStringLiteral("no/dir/x")), fmCreate), EFCreateError);
}

TEST(StreamsTest, StringStreamHoldsUtf8Text) {
  TStringStream s(QStringLiteral("Ток"));
  // The three Cyrillic letters take two UTF-8 bytes each.
  EXPECT_EQ(s.GetSize(), 6);
  EXPECT_EQ(s.ReadString(100), QStringLiteral("Ток"));
  s.WriteString(QStringLiteral("!"));
  EXPECT_EQ(s.GetDataString(), QStringLiteral("Ток!"));
}

TEST(StreamsTest, ListIndexErrorsAndMoves) {
  TList list;
  int a = 1, b = 2, c = 3;
  list.Add(&a);
  list.Add(&b);
  list.Insert(0, &c);
  // The list goes [c,a,b] → [a,b,c], then Exchange makes it [b,a,c]. Remove returns a's old index,
  // 1.
  list.Move(0, 2);
  EXPECT_EQ(list[2], &c);
  list.Exchange(0, 1);
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Remove(&a), 1);
  EXPECT_EQ(list.IndexOf(&a), -1);
  try {
    list.Get(7);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("List index out of bounds (7)"));
  }
  list.Add(nullptr);
  // Pack drops the nil entry: 3 entries become 2.
  list.Pack();
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(StreamsTest, ObjectListFreesWhatItOwns) {
  using Counted = TCountedObject;
  Counted::Alive = 0;
  {
    TObjectList owning;
    owning.Add(new Counted);
    owning.Add(new Counted);
    // Extract hands back the object without freeing it. Delete frees the other one, so only kept
    // is alive.
    TObject* kept = owning.Extract(owning[0]);
    owning.Delete(0);
    EXPECT_EQ(Counted::Alive, 1);
    delete kept;
    owning.Add(new Counted);
  }
  EXPECT_EQ(Counted::Alive, 0);
  Counted local;
  {
    // A list built with false owns nothing, so the local object outlives it.
    TObjectList borrowed(false);
    borrowed.Add(&local);
  }
  EXPECT_EQ(Counted::Alive, 1);
}

}  // namespace
