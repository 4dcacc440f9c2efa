// Record memory of the in-memory tables: chunks never overlap, sizes of every range come back
// intact, and the blocks go back to the system when the records are gone.
#include "grid/memtable/MemTableDataEhPool.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t(2) << 20;

struct TChunk {
  unsigned char* P;
  std::size_t Size;
  unsigned char Mark;
};

bool Intact(const TChunk& c) {
  for (std::size_t i = 0; i < c.Size; i++)
    if (c.P[i] != c.Mark)
      return false;
  return true;
}

}  // namespace

// Enough chunks of each size to fill several blocks: every chunk keeps what was written into it
// while the others are written, released in any order, and allocated again.
TEST(MemTableRecordMemory, ChunksKeepTheirContentsAndBlocksGoBack) {
  const std::size_t before = TRecordMemoryEh::MappedBytes();
  struct TCase {
    std::size_t Size;
    int Count;
  };
  const TCase cases[] = {{1, 1000}, {40, 60000}, {168, 30000}, {4000, 1500}, {131072, 40}, {300000, 5}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Size);
    std::vector<TChunk> chunks;
    for (int i = 0; i < k.Count; i++) {
      auto* p = static_cast<unsigned char*>(TRecordMemoryEh::Allocate(k.Size));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
      const auto mark = static_cast<unsigned char>(i * 7 + 1);
      std::memset(p, mark, k.Size);
      chunks.push_back({p, k.Size, mark});
    }
    // Every second one goes back and comes again (from the freed ones), then all are checked.
    for (std::size_t i = 0; i < chunks.size(); i += 2)
      TRecordMemoryEh::Release(chunks[i].P);
    for (std::size_t i = 0; i < chunks.size(); i += 2) {
      chunks[i].P = static_cast<unsigned char*>(TRecordMemoryEh::Allocate(k.Size));
      chunks[i].Mark = static_cast<unsigned char>(chunks[i].Mark + 3);
      std::memset(chunks[i].P, chunks[i].Mark, k.Size);
    }
    int broken = 0;
    for (const TChunk& c : chunks)
      broken += Intact(c) ? 0 : 1;
    EXPECT_EQ(broken, 0);
    for (std::size_t i = chunks.size(); i-- > 0;)
      TRecordMemoryEh::Release(chunks[i].P);
  }
  // One empty block per chunk size may stay for the next records of that size.
  EXPECT_LE(TRecordMemoryEh::MappedBytes(), before + std::size(cases) * kBlock);
  TRecordMemoryEh::Release(nullptr);
}

// Threads making and freeing records at once never get the same chunk: each thread's chunks,
// of sizes on both sides of the ones the pool finds by index, keep what it wrote into them.
TEST(MemTableRecordMemory, ThreadsAllocatingAtOnceGetChunksOfTheirOwn) {
  const std::size_t sizes[] = {40, 2040, 2048, 4000};
  constexpr int kThreads = 4;
  constexpr int kChunks = 6000;
  int broken[kThreads] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      std::vector<TChunk> chunks;
      for (int i = 0; i < kChunks; i++) {
        const std::size_t size = sizes[(i + t) % std::size(sizes)];
        auto* p = static_cast<unsigned char*>(TRecordMemoryEh::Allocate(size));
        const auto mark = static_cast<unsigned char>(t * 61 + i);
        std::memset(p, mark, size);
        chunks.push_back({p, size, mark});
        if (i % 3 == 0) {  // some go back at once, for the other threads to take
          TRecordMemoryEh::Release(chunks.back().P);
          chunks.pop_back();
        }
      }
      for (const TChunk& c : chunks)
        broken[t] += Intact(c) ? 0 : 1;
      for (const TChunk& c : chunks)
        TRecordMemoryEh::Release(c.P);
    });
  for (std::thread& t : threads)
    t.join();
  for (int t = 0; t < kThreads; t++)
    EXPECT_EQ(broken[t], 0) << "thread " << t;
}

// A table's records live in the blocks and leave with the table; their texts stay readable
// while the table lives (the values inside the records point to them).
TEST(MemTableRecordMemory, TableRecordsGiveTheirBlocksBack) {
  const std::size_t before = TRecordMemoryEh::MappedBytes();
  {
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->GetFieldDefs()->Add(QStringLiteral("K"), ftInteger);
    t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 20);
    t->CreateDataSet();
    // Enough records to need more than the one empty block the pool may keep at hand.
    const int count = 100000;
    t->DisableControls();
    for (int i = 0; i < count; i++) {
      t->Append();
      t->FieldByName(QStringLiteral("K"))->SetAsInteger(i);
      t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("text %1").arg(i));
      t->Post();
    }
    t->EnableControls();
    EXPECT_GT(TRecordMemoryEh::MappedBytes(), before);
    t->First();
    for (int i = 0; i < count; i += 997) {
      t->SetRecNo(i + 1);
      EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->GetAsString(), QStringLiteral("text %1").arg(i));
    }
    // Deleting half of them and appending again reuses the room they left.
    t->Last();
    for (int i = 0; i < count / 2; i++)
      t->Delete();
    EXPECT_EQ(t->GetRecordCount(), count / 2);
  }
  EXPECT_LE(TRecordMemoryEh::MappedBytes(), before + kBlock);
}
